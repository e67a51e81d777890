// Long runs of productions among the other postings, on SQLite and on the test command's PostgreSQL
// cluster: a seeded random sequence of purchases, adjustments, counts and productions with the stock
// checker and the production rules after every step; a workstation killed with SIGKILL while it posts,
// after which every production is whole or absent; and a trigger that refuses each write of a
// production in turn, shown to the user as "Transaction not posted." with nothing left behind.
//
// The same executable is the killed workstation when started with "--worker".
// KVEL_POSTING_SEED replays a sequence (the seed is printed at the start of each run).
#include "Exceptions.h"
#include "KilledChildRuns.h"
#include "Posting.h"
#include "PostingFixture.h"
#include "ProductionEntry.h"
#include "ProductionPosting.h"
#include "ProgramSettings.h"
#include "ScriptedDialogAnswerer.h"

#include <QRegularExpression>
#include <cstdio>
#include <random>

using DbTest::from;
using PostingTest::q;

namespace {

const QStringList Components{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
const QString Product = QStringLiteral("P");

Currency money(const QString& text)
{
    return *Currency::parse(text);
}

// Packs engine and place into one word for the worker's command line: "sqlite:" with the data
// folder or "pg:" with the database name. specOf takes it apart again, so the two have to change
// together.
QString locationOf(const DbTest::Fixture& fixture)
{
    return DbTest::Engine == DatabaseEngine::SQLite ? QStringLiteral("sqlite:") + fixture.dataFolder()
                                                    : QStringLiteral("pg:") + DbTest::pgDatabaseName();
}

ConnectionSpec specOf(const QString& location)
{
    // Everything after the first colon is kept, so a folder path that itself holds a colon stays
    // whole. For PostgreSQL the word has no host or port; the worker process asks TestCluster for
    // them.
    const QString where = location.section(QLatin1Char(':'), 1);
    if (location.startsWith(QLatin1String("sqlite:")))
        return ConnectionSpec::embedded(where);
    return ConnectionSpec::server(TestCluster::host(), TestCluster::port(), where);
}

// The flush is needed because stdout to a pipe is normally buffered in blocks: the parent waits
// for these lines, and a line still in the buffer would be lost with the SIGKILL.
void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Opens a new IcTrn record and fills it but does not post it; the Post function called next works
// on that open record, so both belong in the same PostingTransaction. The callers pass type 1 for
// purchases, 3 for adjustments and 4 for counts. The amount follows the sign of qty.
void fillRow(TData& data, const QString& code, const QDate& date, double qty, Currency price, const QString& reference, int type)
{
    Table& row = *data.IcTrn;
    row.append();
    row.setValue(KvelItr::Code, code);
    row.setValue(KvelItr::StoreNo, 0);
    row.setValue(KvelItr::Date, date);
    row.setValue(KvelItr::Quantity, qty);
    row.setValue(KvelItr::Price, QVariant::fromValue(price));
    row.setValue(KvelItr::Amount, QVariant::fromValue(Currency::fromDouble(qty * price.toDouble())));
    row.setValue(KvelItr::Reference, reference);
    row.setValue(KvelItr::Type, type);
}

// What a step did, for the checks after it.
struct Step {
    QString kind; // "purchase", "adjustment", "count", "production"
    QString refused;
    // Set before the posting starts, so that a refused step can be named too.
    QString text;
    Production production;
};

// Draws all postings from one generator, so the same seed and the same order of calls give the
// same sequence; an added or dropped draw shifts what follows. A seed is only sure to replay with
// the same standard library, as the C++ standard does not fix the algorithm of
// uniform_int_distribution. References are K plus the step number, so callers must not use a
// number twice on one database.
class RandomPostings {
public:
    RandomPostings(TData& data, quint64 seed)
        : m_data(data)
        , m_random(seed)
    {
    }

    // The step's kind is drawn before it runs, so that the caller can read the books first.
    QString nextKind()
    {
        // Out of 100, 0 to 34 are purchases, 35 to 44 adjustments, 45 to 51 counts and the other
        // 48 productions.
        const int k = pick(100);
        m_next = k < 35 ? QStringLiteral("purchase")
            : k < 45   ? QStringLiteral("adjustment")
            : k < 52   ? QStringLiteral("count")
                       : QStringLiteral("production");
        return m_next;
    }

    // Runs the kind drawn by nextKind, or draws one if none is waiting, and clears it so that it
    // is used once. An Exception is caught and handed back in refused; the caller judges whether
    // that refusal was allowed.
    Step step(int number)
    {
        Step s;
        s.kind = m_next.isEmpty() ? nextKind() : m_next;
        m_next.clear();
        const QString reference = QStringLiteral("K%1").arg(number);
        // The dates run from 1 January to 25 December 2024 in random order, so a posting can be
        // dated before ones already made. All stay within one year, so the month alone tells which
        // monthly figure moves.
        const QDate date = QDate(2024, 1, 1).addDays(pick(360));
        const QString code = (Components + QStringList{Product})[pick(4)];
        try {
            if (s.kind == QLatin1String("purchase")) {
                static const double Quantities[] = {1, 2, 3, 5, 10, 12, 0.5, -1};
                const double qty = Quantities[pick(std::size(Quantities))];
                const Currency p = price();
                s.text = QStringLiteral("purchase %1 %2 x %3").arg(code).arg(qty).arg(p.toString());
                PostingTransaction(m_data, [&] {
                    fillRow(m_data, code, date, qty, p, reference, 1);
                    PostPurchase(false, m_data);
                });
            } else if (s.kind == QLatin1String("adjustment")) {
                std::array<double, 5> qty;
                std::array<Currency, 5> cost;
                for (int n = 0; n < 5; ++n) {
                    // One slot in three is set to 0. The others draw 0 to 7, less 3 one time in
                    // eight, so a slot lies between -3 and 7.
                    qty[size_t(n)] = pick(3) == 0 ? 0 : double(pick(8)) - (pick(8) == 0 ? 3 : 0);
                    cost[size_t(n)] = price();
                }
                s.text = QStringLiteral("adjustment %1 %2 %3 %4 %5 %6").arg(code).arg(qty[0]).arg(qty[1]).arg(qty[2]).arg(qty[3]).arg(qty[4]);
                PostingTransaction(m_data, [&] {
                    fillRow(m_data, code, date, 0, {}, reference, 3);
                    PostAdjustment(qty, cost, m_data);
                });
            } else if (s.kind == QLatin1String("count")) {
                const double counted = pick(12);
                s.text = QStringLiteral("count %1 %2 on %3").arg(code).arg(counted).arg(date.toString(Qt::ISODate));
                PostingTransaction(m_data, [&] {
                    fillRow(m_data, code, date, counted, price(), reference, 4);
                    PostPhysicalCount(m_data);
                });
            } else {
                // Filled in place in the result, so that the checks after the step know what was
                // asked for. A component may be drawn for several lines, and a quantity of 0 makes
                // a line that is to leave no row.
                Production& p = s.production;
                p.date = date;
                p.reference = reference;
                p.productCode = Product;
                p.productDescription = QStringLiteral("Product");
                static const double Made[] = {0, 1, 2, 4};
                p.quantity = Made[pick(std::size(Made))];
                p.unitCost = price();
                const int count = 1 + pick(3);
                QStringList parts;
                for (int i = 0; i < count; ++i) {
                    static const double Used[] = {0, 1, 2, 3, 5};
                    p.lines.push_back({.code = Components[pick(Components.size())], .description = QStringLiteral("Part"),
                        .quantity = Used[pick(std::size(Used))]});
                    parts << QStringLiteral("%1 %2").arg(p.lines.back().code).arg(p.lines.back().quantity);
                }
                s.text = QStringLiteral("production %1 of %2 from %3").arg(reference).arg(p.quantity).arg(parts.join(u','));
                PostingTransaction(m_data, [&] { PostProduction(p, m_data); });
            }
        } catch (const Exception& e) {
            s.refused = e.message();
        }
        return s;
    }

private:
    int pick(qsizetype n) { return int(std::uniform_int_distribution<qsizetype>(0, n - 1)(m_random)); }
    Currency price()
    {
        static const char* Prices[] = {"1", "2", "2.5", "3.3333", "0.0001", "7.77", "1.25"};
        return money(QString::fromLatin1(Prices[pick(std::size(Prices))]));
    }

    TData& m_data;
    std::mt19937_64 m_random;
    QString m_next;
};

// Each item's QtyOnHand, slot sum, TotalQtyBought and bought quantities by month, as the client reads them.
struct Figures {
    double onHand = 0, slots = 0, bought = 0;
    std::array<double, 12> month {};
};

QMap<QString, Figures> figures(const DbTest::Fixture& fixture)
{
    QMap<QString, Figures> all;
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("COALESCE(%1, 0)").arg(SqlDialect::quote(KvelItm::MQtyBought1(m)));
    for (const QString& line : fixture.client(QStringLiteral("SELECT %1, COALESCE(%2, 0), %3, COALESCE(%4, 0), %5 FROM %6")
                                                  .arg(q("Code"), q("QtyOnHand"), PostingTest::sumOf(QStringLiteral("LastQty"), 1, 5),
                                                      q("TotalQtyBought"), months.join(u','), from(KvelItm::TableName) + QStringLiteral(" i")))) {
        // Field 0 is the code, 1 to 3 are the totals and 4 to 15 the months, so March is field 6
        // and lands in month[2].
        const QStringList v = line.split(QLatin1Char('|'));
        Figures f{.onHand = v.value(1).toDouble(), .slots = v.value(2).toDouble(), .bought = v.value(3).toDouble()};
        for (int m = 0; m < 12; ++m)
            f.month[size_t(m)] = v.value(4 + m).toDouble();
        all.insert(v.value(0), f);
    }
    return all;
}

// A given seed is raised by the run number, so the runs of one test differ: with 100, run 3 gets
// 103. To make run 3 repeat a printed 103, the variable therefore has to be 100. Without a
// readable number, two random values are joined into a 64-bit seed.
quint64 seedFor(int run)
{
    bool given = false;
    const quint64 seed = qEnvironmentVariable("KVEL_POSTING_SEED").toULongLong(&given);
    return given ? seed + quint64(run) : std::random_device{}() ^ (quint64(std::random_device{}()) << 32);
}

// The items begin with no stock and no rows, so early productions can be refused as short until
// other postings have brought something in.
void addStartingRecords(TData& data)
{
    Table& items = *data.ItmFile;
    for (const QString& code : Components + QStringList{Product}) {
        items.append();
        items.setValue(KvelItm::Code, code);
        items.setValue(KvelItm::StoreNo, 0);
        items.setValue(KvelItm::Description1, QString(QStringLiteral("Item ") + code));
        items.setValue(KvelItm::Active, true);
        items.post();
    }
}

// Opens the database named by the first argument, seeds the sequence with the second and numbers
// the steps from the third. The loop has no end of its own: it stops with the SIGKILL, or with an
// Exception from outside step(), which is printed and gives exit code 1.
int worker(const QStringList& args)
{
    // The worker does not pass through initTestCase, so it sets the variant itself.
    ProgramVariant = 3;
    TData data;
    try {
        PostingTest::openDatabase(data, specOf(args.value(0)));
        RandomPostings postings(data, args.value(1).toULongLong());
        for (int n = args.value(2).toInt();; ++n) {
            postings.nextKind();
            // Told before and after the step, so that a last line "posting n" means step n was
            // begun and not reported done. A refused step is reported as posted too, since step()
            // returns normally.
            say(QStringLiteral("posting %1").arg(n));
            postings.step(n);
            say(QStringLiteral("posted %1").arg(n));
        }
    } catch (const Exception& e) {
        say(QStringLiteral("failed: ") + e.message());
    }
    return 1;
}

} // namespace

// init gives every test a prepared database with the three components and the product, all without
// stock. The tests change it through m_data, a worker process or the entry, and the checks read it
// with the engine's client. The check helpers use QVERIFY2, which on failure leaves only the
// helper: the test is marked failed, but its remaining lines still run.
class TstProductionRuns : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void randomSequenceKeepsTheBooks();
    void killedWorkstationLeavesWholeProductions();
    void everyWriteOfAProductionRollsBack();

private:
    // The stock checker, and the histories of the items given compacted.
    void checkBooks(const QString& where, const QStringList& compacted = {});
    // Every production whole or absent: each reference of a production row has its product's row.
    void checkProductionsWhole();

    DbTest::Fixture m_fixture;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TData> m_data;
};

void TstProductionRuns::initTestCase()
{
    ProgramVariant = 3;
}

void TstProductionRuns::init()
{
    KVEL_FRESH_DATABASE(m_fixture);
    m_db = m_fixture.open();
    m_data = std::make_unique<TData>();
    PostingTest::prepareDatabase(*m_db, *m_data, m_fixture.spec());
    addStartingRecords(*m_data);
    SaveConfirmed = false;
    AutoPosting = false;
}

void TstProductionRuns::cleanup()
{
    m_data.reset();
    m_db.reset();
}

void TstProductionRuns::checkBooks(const QString& where, const QStringList& compacted)
{
    QStringList faults = PostingTest::stockFaults(m_fixture);
    for (const QString& code : compacted)
        faults << PostingTest::historyFaults(m_fixture, code);
    QVERIFY2(faults.isEmpty(), qPrintable(where + QLatin1Char('\n') + faults.join(QLatin1Char('\n'))));
}

void TstProductionRuns::checkProductionsWhole()
{
    // Counted by reference: a production K7 with two lines of A gives parts 2 and products 1. The
    // first loop finds components whose product is absent. The second also reaches productions
    // whose lines were all 0, and finds a number posted twice.
    QMap<QString, int> products, parts;
    for (const QString& line : m_fixture.client(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = 5")
                                                    .arg(q("Reference"), q("Code"), from(KvelItr::TableName), q("Type")))) {
        const QStringList v = line.split(QLatin1Char('|'));
        ++(v.value(1) == Product ? products : parts)[v.value(0)];
    }
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        QVERIFY2(products.value(it.key()) == 1, qPrintable(QStringLiteral("production %1 without its product").arg(it.key())));
    for (auto it = products.cbegin(); it != products.cend(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("production %1 posted twice").arg(it.key())));
}

// After every step the books are in step; after a production each component fell by its lines in stock,
// slots, bought quantity and its month, the product rose by what was made, and the production's rows
// are one per line posted and one for the product at Price x Quantity. A refused production changed
// nothing.
void TstProductionRuns::randomSequenceKeepsTheBooks()
{
    const quint64 seed = seedFor(0);
    const int steps = qEnvironmentVariableIsSet("KVEL_POSTING_STEPS") ? qEnvironmentVariableIntValue("KVEL_POSTING_STEPS")
                                                                       : (DbTest::Engine == DatabaseEngine::SQLite ? 200 : 120);
    qInfo("seed %llu (KVEL_POSTING_SEED=%llu replays it), %d steps", seed, seed, steps);
    RandomPostings postings(*m_data, seed);
    QMap<QString, int> kinds;
    for (int n = 1; n <= steps; ++n) {
        // The kind is drawn first so that figures and dump are read only for productions, and
        // still before the step changes anything.
        const bool production = postings.nextKind() == QLatin1String("production");
        const QMap<QString, Figures> before = production ? figures(m_fixture) : QMap<QString, Figures>();
        const QStringList dumpBefore = production ? PostingTest::dump(m_fixture) : QStringList();
        const Step s = postings.step(n);
        const QString where = QStringLiteral("step %1 (seed %2): %3").arg(n).arg(seed).arg(s.text);
        if (!s.refused.isEmpty()) {
            // The only refusal allowed is a production short of a component. A refused purchase,
            // adjustment or count fails the test, as does a production refused with another
            // message.
            QVERIFY2(production && s.refused.endsWith(QLatin1String(" - Not enough quantity.")),
                qPrintable(where + QStringLiteral(" refused: ") + s.refused));
            QVERIFY2(PostingTest::dump(m_fixture) == dumpBefore, qPrintable(where + QStringLiteral(" changed the data")));
            ++kinds[QStringLiteral("production refused")];
            continue;
        }
        ++kinds[s.kind];
        if (!production) {
            checkBooks(where);
            continue;
        }
        const Production& p = s.production;
        QStringList touched{Product};
        for (const ProductionLine& line : p.lines) {
            if (line.quantity != 0)
                touched << line.code;
        }
        checkBooks(where, touched);
        const QMap<QString, Figures> after = figures(m_fixture);
        QMap<QString, double> change;
        QStringList expectedRows;
        // The same lines are reckoned two ways: change adds them up per item, while expectedRows
        // keeps one entry per line. "A 2" and "A 3" lower A by 5 but have to show as two rows.
        for (const ProductionLine& line : p.lines) {
            change[line.code] -= line.quantity;
            if (line.quantity != 0)
                expectedRows << QStringLiteral("%1 %2").arg(line.code).arg(-line.quantity);
        }
        change[Product] += p.quantity;
        const int month = p.date.month() - 1;
        for (const QString& code : Components + QStringList{Product}) {
            const Figures& b = before[code];
            const Figures& a = after[code];
            const double d = change.value(code);
            const auto near = [](double x, double y) { return std::fabs(x - y) < 1e-6; };
            // All four figures have to move by the same d. For an item the production does not
            // name d is 0, so it must not have moved.
            QVERIFY2(near(a.onHand - b.onHand, d) && near(a.slots - b.slots, d) && near(a.bought - b.bought, d)
                    && near(a.month[size_t(month)] - b.month[size_t(month)], d),
                qPrintable(where + QStringLiteral(": %1 moved by %2 %3 %4 %5, not %6")
                                       .arg(code)
                                       .arg(a.onHand - b.onHand)
                                       .arg(a.slots - b.slots)
                                       .arg(a.bought - b.bought)
                                       .arg(a.month[size_t(month)] - b.month[size_t(month)])
                                       .arg(d)));
        }
        expectedRows << QStringLiteral("%1 %2").arg(Product).arg(p.quantity);
        QStringList rows;
        for (const QString& line : m_fixture.client(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 = '%7' ORDER BY %8")
                                                        .arg(q("Code"), q("Quantity"), q("Amount"), q("Price"),
                                                            from(KvelItr::TableName), q("Reference"), p.reference, q("InvTransNo")))) {
            const QStringList v = line.split(QLatin1Char('|'));
            rows << QStringLiteral("%1 %2").arg(v.value(0)).arg(v.value(1).toDouble());
            if (v.value(0) == Product) {
                const qint64 amount = v.value(2).toLongLong();
                const qint64 price = v.value(3).toLongLong();
                // Both sides are in ten-thousandths: 4 pieces at 3.3333 give 33333 x 4 = 133332.
                // The quantities made are whole, so llround has no fraction to settle.
                QVERIFY2(price == p.unitCost.raw() && amount == qint64(std::llround(double(price) * p.quantity)),
                    qPrintable(where + QStringLiteral(": product row ") + line));
            } else {
                // The cost taken is whole units.
                QVERIFY2(v.value(2).toLongLong() % 10000 == 0, qPrintable(where + QStringLiteral(": component row ") + line));
            }
        }
        QVERIFY2(rows == expectedRows, qPrintable(where + QStringLiteral(": rows ") + rows.join(u',')));
    }
    qInfo() << "steps by kind:" << kinds;
    // Fails a sequence in which some kind did not occur, as it would prove nothing about that
    // kind. A very small KVEL_POSTING_STEPS can therefore fail here.
    for (const char* kind : {"purchase", "adjustment", "count", "production", "production refused"})
        QVERIFY2(kinds.value(QString::fromLatin1(kind)) > 0, kind);
    checkProductionsWhole();
}

// A workstation posting the random sequence is killed at a random moment, many times over: the
// database passes its integrity check, the books are in step and every production is whole or absent.
void TstProductionRuns::killedWorkstationLeavesWholeProductions()
{
    const int runCount = DbTest::Engine == DatabaseEngine::SQLite ? 12 : 8;
    KilledChildRuns runs;
    m_data->disconnect();
    int next = 1;
    int inFlight = 0;
    for (int run = 1; run <= runCount; ++run) {
        const quint64 seed = seedFor(run);
        const int postingsBefore = runs.between(1, 25);
        const auto delay = runs.us(0, 20000);
        qInfo("run %d: seed %llu, killed %lld us after posting %d", run, seed, qint64(delay.count()), next + postingsBefore - 1);
        KilledChild child;
        QVERIFY2(child.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--worker"), locationOf(m_fixture), QString::number(seed), QString::number(next)}),
            child.told());
        // With next at 26 and 5 postings to wait for, this waits for "posted 30". The line break
        // is part of the text, so that "posted 3" is not found in "posted 30".
        QVERIFY2(child.waitForOutput(QStringLiteral("posted %1\n").arg(next + postingsBefore - 1).toLatin1()), child.told());
        QVERIFY2(child.killAfter(delay), child.told());
        const QByteArray said = child.said();
        if (said.trimmed().split('\n').last().startsWith("posting "))
            ++inFlight;
        static const QRegularExpression started(QStringLiteral("^posting (\\d+)$"), QRegularExpression::MultilineOption);
        // next goes past the highest number begun, not the highest reported done. The step in
        // flight may have been committed before the kill, and using its number again could make a
        // whole production look posted twice.
        for (auto it = started.globalMatch(QString::fromLatin1(said)); it.hasNext();)
            next = std::max(next, it.next().captured(1).toInt() + 1);

        if (DbTest::Engine == DatabaseEngine::SQLite)
            QCOMPARE(m_fixture.client(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
        checkBooks(QStringLiteral("run %1").arg(run));
        checkProductionsWhole();
    }
    qInfo("%d of %d runs killed with a posting in flight", inFlight, runCount);
    // Had no kill met a posting in flight, the runs would have shown nothing about interrupted
    // ones.
    QVERIFY(inFlight > 0);
    QVERIFY(!m_fixture.client(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = 5 AND %3 = 'P'")
                                  .arg(from(KvelItr::TableName), q("Type"), q("Code")))
                 .isEmpty());
}

// A trigger made with the engine's own client refuses the Nth write of a production posted from the
// entry, for N = 1, 2, ... until it gets through: each time the user is shown the error with
// "Transaction not posted.", the dump is as before and the lines are kept.
void TstProductionRuns::everyWriteOfAProductionRollsBack()
{
    // 10 of each component cover the 2, 3 and 1 used below, so a shortage cannot be what refuses
    // the production.
    PostingTransaction(*m_data, [&] {
        for (const QString& code : Components) {
            fillRow(*m_data, code, QDate(2024, 2, 2), 10, money(QStringLiteral("1.25")), QStringLiteral("IN"), 1);
            PostPurchase(false, *m_data);
        }
    });
    const QStringList tables{QString::fromLatin1(KvelItm::TableName), QString::fromLatin1(KvelItr::TableName),
        QString::fromLatin1(KvelSup::TableName), QString::fromLatin1(KvelTrk::TableName)};
    // The table has one row: n counts the writes and fail_at names the one to refuse. As n is
    // raised before the comparison, a fail_at of 0 refuses nothing.
    QStringList setUp{QStringLiteral("CREATE TABLE write_count (n INTEGER, fail_at INTEGER)"),
        QStringLiteral("INSERT INTO write_count VALUES (0, 0)")};
    if (DbTest::Engine == DatabaseEngine::SQLite) {
        for (const QString& table : tables) {
            // A SQLite trigger takes a single event, so each table gets three. The count is raised
            // inside the posting's own transaction and goes back when that is rolled back.
            for (const char* event : {"INSERT", "UPDATE", "DELETE"})
                setUp << QStringLiteral("CREATE TRIGGER \"fail_%1_%2\" BEFORE %2 ON %3 BEGIN "
                                        "UPDATE write_count SET n = n + 1; "
                                        "SELECT RAISE(ABORT, 'write refused') WHERE (SELECT n = fail_at FROM write_count); END")
                             .arg(table, QLatin1String(event), SqlDialect::quote(table));
        }
        QCOMPARE(m_fixture.client(setUp.join(QLatin1String(";\n")) + QLatin1Char(';')), QStringList());
    } else {
        // A BEFORE row trigger that returns null makes PostgreSQL skip the row without an error.
        // NEW is null for a delete, so OLD is returned there to let the delete go on.
        setUp << QStringLiteral("CREATE FUNCTION fail_write() RETURNS trigger AS $$ DECLARE c write_count; BEGIN "
                                "UPDATE write_count SET n = n + 1 RETURNING * INTO c; "
                                "IF c.n = c.fail_at THEN RAISE EXCEPTION 'write refused'; END IF; "
                                "RETURN COALESCE(NEW, OLD); END $$ LANGUAGE plpgsql");
        for (const QString& table : tables)
            setUp << QStringLiteral("CREATE TRIGGER fail_write BEFORE INSERT OR UPDATE OR DELETE ON %1 FOR EACH ROW EXECUTE FUNCTION fail_write()")
                         .arg(SqlDialect::quote(table));
        QVERIFY(DatabaseClients::runPsql(DbTest::pgDatabaseName(), setUp).ok);
    }

    QVERIFY(m_data->ItmFile->findKey({Product, 0}));
    ProductionEntry entry(*m_data);
    entry.enterProduction(*m_data->ItmFile);
    entry.dateText = EntryDateText(QDate(2024, 3, 3));
    entry.reference = QStringLiteral("MADE");
    for (const auto& [code, qty] : {std::pair{Components[0], 2}, std::pair{Components[1], 3}, std::pair{Components[2], 1}}) {
        entry.ProData().append();
        entry.ProData().setValue(ProDataFields::Item, code);
        entry.ProData().setValue(ProDataFields::Quantity, qty);
        entry.ProData().post();
    }
    entry.quantity = 4;
    int failAt = 1;
    for (;; ++failAt) {
        // Ends the loop should the production not get through at all.
        QVERIFY(failAt < 60);
        // The count starts from 0 for each attempt, so fail_at numbers the writes of one
        // production. It is set before the dump is taken, which keeps this change out of the
        // comparison.
        m_fixture.client(QStringLiteral("UPDATE write_count SET n = 0, fail_at = %1").arg(failAt));
        const QStringList before = PostingTest::dump(m_fixture);
        SaveConfirmed = false;
        ScriptedDialogAnswerer user;
        user.setAcknowledgeMessages(true);
        user.press('Y');
        const EntryPostResult result = entry.post({});
        // Once the production gets through, failAt is one more than its number of writes, so
        // failAt - 1 of them have been refused in turn.
        if (result == EntryPostResult::Posted)
            break;
        const QString where = QStringLiteral("write %1: ").arg(failAt);
        QCOMPARE(result, EntryPostResult::Refused);
        // The refusal has to come as the second request, and its text has to carry both the
        // trigger's own message and the ending.
        QVERIFY2(user.requests().size() == 2 && user.requests().at(1).caption == QLatin1String("Error")
                && user.requests().at(1).text.contains(QLatin1String("write refused"))
                && user.requests().at(1).text.endsWith(QLatin1String(";Transaction not posted.")),
            qPrintable(where + (user.requests().isEmpty() ? QString() : user.requests().last().text)));
        QVERIFY2(PostingTest::dump(m_fixture) == before, qPrintable(where + QStringLiteral("changed the data")));
        QVERIFY(!SaveConfirmed);
        QVERIFY(!m_data->dbKvel->inTransaction());
        // The next pass posts the same entry again, so its three lines have to outlast the
        // refusal.
        QCOMPARE(entry.ProData().recordCount(), 3);
    }
    // Three component rows and items, the product's row, item and tracker event: every one was refused.
    QVERIFY2(failAt - 1 >= 9, qPrintable(QStringLiteral("%1 writes").arg(failAt - 1)));
    checkBooks(QStringLiteral("after the production"), Components + QStringList{Product});
    checkProductionsWhole();
    // 4 and not more: the refused attempts left none of their quantity behind.
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT COALESCE(%1, 0) FROM %2 WHERE %3 = 'P'")
                                  .arg(q("QtyOnHand"), from(KvelItm::TableName), q("Code")))
                 .value(0)
                 .toDouble(),
        4.0);
}

// The executable is also the worker, so it has a main of its own that branches off before the test
// object exists. mid(2) drops the program name and "--worker", leaving the location, the seed and
// the first step number.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--worker") == 0)
        return worker(app.arguments().mid(2));
    TstProductionRuns test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_production_runs.moc"
