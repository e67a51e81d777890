// The production posting on a database of its own (SQLite, or the test command's PostgreSQL cluster):
// a table of productions whose rows, slots and totals are read back with the engine's own client and
// held against a separate reckoning in Python's decimal module (whole units after each lot, halves to
// even); refused productions that leave the dump as it was; and the slot walk the window's line cost
// uses.
#include "Exceptions.h"
#include "Posting.h"
#include "PostingFixture.h"
#include "ProductionPosting.h"
#include "ProgramSettings.h"
#include "Schema.h"
#include "TData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

using DbTest::from;
using PostingTest::q;

Currency money(const QString& text)
{
    return *Currency::parse(text);
}

// Items as "A:10@2 0@0 0@0 0@0 4@1.5+3;B:..." (slot 1 first; "+n" stock held outside the slots).
struct ItemSetUp {
    QString code;
    std::array<double, 5> qty {};
    std::array<Currency, 5> cost {};
    double outside = 0;
};

// Cuts the text at ";", ":", "+", spaces and "@". "A:2@1+8" gives code A, 2 at cost 1 in slot 1
// and 8 outside the slots. The "+" tail comes off before the slots are split, or it would end up
// in the last cost as "1+8". No more than five slots may be given, as n indexes arrays of five.
QList<ItemSetUp> itemsOf(const QString& text)
{
    QList<ItemSetUp> items;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        ItemSetUp item;
        item.code = part.section(QLatin1Char(':'), 0, 0);
        QString slots = part.section(QLatin1Char(':'), 1);
        if (const qsizetype plus = slots.indexOf(QLatin1Char('+')); plus >= 0) {
            item.outside = slots.mid(plus + 1).toDouble();
            slots.truncate(plus);
        }
        int n = 0;
        for (const QString& slot : slots.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            item.qty[size_t(n)] = slot.section(QLatin1Char('@'), 0, 0).toDouble();
            item.cost[size_t(n)] = money(slot.section(QLatin1Char('@'), 1));
            ++n;
        }
        items << item;
    }
    return items;
}

// Lines as "A 6;B 0;A 2".
std::vector<ProductionLine> linesOf(const QString& text)
{
    std::vector<ProductionLine> lines;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        lines.push_back({.code = part.section(QLatin1Char(' '), 0, 0),
            .description = QStringLiteral("Line ") + part.section(QLatin1Char(' '), 0, 0),
            .quantity = part.section(QLatin1Char(' '), 1).toDouble()});
    return lines;
}

// The reckoning in Python's decimal module: the rows the production writes ("code|quantity|amount|price",
// money in ten-thousandths) and each item's slot quantities after it, compacted; or "ERR <message>".
const char* const Reckoning = R"(
import sys, json
from decimal import Decimal as D, ROUND_HALF_EVEN, getcontext
getcontext().prec = 80
s = json.loads(sys.argv[1])
items = {k: [[D(q), D(c)] for q, c in v] for k, v in s['items'].items()}
out = []
for code, qty in s['lines']:
    qty = D(qty)
    if qty == 0:
        continue
    if code not in items:
        print('ERR ' + code + ' - Item does not exist.'); sys.exit(0)
    slots = items[code]
    need, cost = qty, D(0)
    for i in range(4, -1, -1):
        if need <= 0:
            break
        q, c = slots[i]
        if q == 0:
            continue
        take = q if q <= need else need
        slots[i][0] = q - take
        need -= take
        cost = (cost + take * c).quantize(D(1), rounding=ROUND_HALF_EVEN)
    if need > 0:
        print('ERR ' + code + ' - Not enough quantity.'); sys.exit(0)
    price = (cost / qty).quantize(D('0.0001'), rounding=ROUND_HALF_EVEN)
    out.append('%s|%s|%d|%d' % (code, -qty, -cost * 10000, price * 10000))
made, unit = D(s['quantity']), D(s['unitCost'])
out.append('%s|%s|%d|%d' % (s['product'], made, (made * unit).quantize(D('0.0001'), rounding=ROUND_HALF_EVEN) * 10000, unit * 10000))
for k in sorted(items):
    out.append('slots %s|%s' % (k, ' '.join(str(q) for q, c in items[k] if q != 0)))
print('\n'.join(out))
)";

// Packs the case into one JSON argument, runs the script on it and returns its output lines: a row
// for each line with a quantity, the product's row, then a "slots" line per item. For a shortage
// or an unknown code the list is the single "ERR" line.
QStringList reckon(const QList<ItemSetUp>& items, const std::vector<ProductionLine>& lines, double quantity,
    const QString& unitCost)
{
    QJsonObject spec;
    QJsonObject slots;
    for (const ItemSetUp& item : items) {
        QJsonArray lots;
        // All five slots are sent, empty ones too, because the script walks the indexes 4 down to
        // 0. Quantities travel as text of up to 15 digits, so 0.1 reaches Decimal as exactly 0.1
        // and not as its binary neighbour.
        for (int n = 0; n < 5; ++n)
            lots.append(QJsonArray{QString::number(item.qty[size_t(n)], 'g', 15), item.cost[size_t(n)].toString()});
        slots.insert(item.code, lots);
    }
    spec.insert(QStringLiteral("items"), slots);
    QJsonArray lineList;
    for (const ProductionLine& line : lines)
        lineList.append(QJsonArray{line.code, QString::number(line.quantity, 'g', 15)});
    spec.insert(QStringLiteral("lines"), lineList);
    spec.insert(QStringLiteral("quantity"), QString::number(quantity, 'g', 15));
    spec.insert(QStringLiteral("unitCost"), unitCost);
    spec.insert(QStringLiteral("product"), QStringLiteral("P"));
    QProcess python;
    python.start(QStringLiteral("python3"),
        {QStringLiteral("-c"), QString::fromLatin1(Reckoning), QString::fromUtf8(QJsonDocument(spec).toJson(QJsonDocument::Compact))});
    // Covers a python3 that does not start, runs over 30 seconds or exits with an error. qFail
    // marks the test as failed without leaving it, so an empty list is returned for the caller to
    // go on with.
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        QTest::qFail(qPrintable(QStringLiteral("python3 failed: ") + QString::fromUtf8(python.readAllStandardError())),
            __FILE__, __LINE__);
        return {};
    }
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
}

// "code|quantity|amount|price" with the quantity as a plain number, whichever client printed it.
QString rowText(const QString& line)
{
    // "A|-6.0|-100000|16667" and "A|-6|-100000|16667" both become the latter. An absent field
    // reads as 0, so an "ERR" line passes through here and fails in the comparison.
    const QStringList v = line.split(QLatin1Char('|'));
    return QStringLiteral("%1|%2|%3|%4")
        .arg(v.value(0), QString::number(v.value(1).toDouble(), 'g', 15), QString::number(v.value(2).toLongLong()),
            QString::number(v.value(3).toLongLong()));
}

} // namespace

// The posting tests build their items with addItems, post through post() and read the result with
// the database client rather than through m_data, so that uncommitted values cannot pass for
// stored ones. Qt runs init and cleanup around every row of a "_data" table, so the rows share no
// stock. slotWalk calls TakeFromSlots directly and adds no items.
class TstProduction : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void production_data();
    void production();
    void refusedProductionWritesNothing_data();
    void refusedProductionWritesNothing();
    void flagsAreGivenBack();
    void slotWalk_data();
    void slotWalk();

private:
    void addItems(const QList<ItemSetUp>& items);
    QStringList productionRows() const;
    QString storedSlots(const QString& code) const;
    double stored(const char* field, const QString& code) const;
    void post(const QString& lines, double quantity, const QString& unitCost, const QDate& date = QDate(2024, 5, 20));

    DbTest::Fixture m_fixture;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TData> m_data;
    // Raised by the callback that init registers: 1 is expected after a posted production, 0 after
    // a refused one.
    int m_refreshes = 0;
};

void TstProduction::initTestCase()
{
    ProgramVariant = 3;
}

void TstProduction::init()
{
    KVEL_FRESH_DATABASE(m_fixture);
    m_db = m_fixture.open();
    m_data = std::make_unique<TData>();
    PostingTest::prepareDatabase(*m_db, *m_data, m_fixture.spec());
    // These two are globals that outlive a test. refusedProductionWritesNothing and
    // flagsAreGivenBack leave SaveConfirmed true, while production expects both to be false at its
    // end, so they are set again before every test.
    SaveConfirmed = false;
    AutoPosting = false;
    m_refreshes = 0;
    SetPostingRefresh([this] { ++m_refreshes; });
}

void TstProduction::cleanup()
{
    // The callback holds the test object, so it is emptied before the data is taken down. m_data
    // then goes ahead of the database it was prepared with.
    SetPostingRefresh({});
    m_data.reset();
    m_db.reset();
}

// The items with their slots, and the product "P" with none; each stock brought in by a row of long
// ago, so that it replays from the item's rows.
void TstProduction::addItems(const QList<ItemSetUp>& items)
{
    Table& table = *m_data->ItmFile;
    QList<ItemSetUp> all = items;
    all << ItemSetUp{.code = QStringLiteral("P")};
    for (const ItemSetUp& item : std::as_const(all)) {
        table.append();
        table.setValue(KvelItm::Code, item.code);
        table.setValue(KvelItm::StoreNo, 0);
        table.setValue(KvelItm::Description1, QString(QStringLiteral("Item ") + item.code));
        table.setValue(KvelItm::RecentCost, QVariant::fromValue(money(QStringLiteral("9"))));
        double stock = item.outside;
        for (int n = 1; n <= 5; ++n) {
            const double qty = item.qty[size_t(n - 1)];
            table.setValue(KvelItm::LastQty(n), qty);
            table.setValue(KvelItm::LastCost(n), QVariant::fromValue(item.cost[size_t(n - 1)]));
            table.setValue(KvelItm::LastPurQty(n), qty);
            if (qty != 0) {
                table.setValue(KvelItm::LastDate(n), QDate(2020, 1, n));
                table.setValue(KvelItm::LastRefer(n), QStringLiteral("R%1").arg(n));
            }
            stock += qty;
        }
        table.setValue(KvelItm::QtyOnHand, stock);
        table.post();
        // The row carries the whole stock, including the part outside the slots, and is dated
        // before the productions of 2024. Its type is 3, so productionRows, which selects type 5,
        // leaves it out. An item without stock, such as P, gets no row.
        if (stock != 0) {
            Table& rows = *m_data->IcTrn;
            rows.append();
            rows.setValue(KvelItr::Code, item.code);
            rows.setValue(KvelItr::Date, QDate(2020, 1, 1));
            rows.setValue(KvelItr::Type, 3);
            rows.setValue(KvelItr::Quantity, stock);
            rows.post();
        }
    }
}

QStringList TstProduction::productionRows() const
{
    QStringList rows;
    for (const QString& line : m_fixture.client(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 = 5 ORDER BY %7")
                                                    .arg(q("Code"), q("Quantity"), q("Amount"), q("Price"),
                                                        from(KvelItr::TableName), q("Type"), q("InvTransNo"))))
        rows << rowText(line);
    return rows;
}

// The slot quantities other than 0, slot 1 first.
QString TstProduction::storedSlots(const QString& code) const
{
    QStringList columns;
    for (int n = 1; n <= 5; ++n)
        columns << QStringLiteral("COALESCE(%1, 0)").arg(SqlDialect::quote(KvelItm::LastQty(n)));
    const QStringList v = m_fixture.client(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '%4'")
                                               .arg(columns.join(u','), from(KvelItm::TableName), q("Code"), code))
                              .value(0)
                              .split(QLatin1Char('|'));
    // Zeros are left out, so 8 in slot 1 and 8 in slot 3 read the same; only the filled quantities
    // and their order are compared. An unknown code gives an empty text.
    QStringList held;
    for (const QString& qty : v) {
        if (qty.toDouble() != 0)
            held << QString::number(qty.toDouble(), 'g', 15);
    }
    return held.join(QLatin1Char(' '));
}

// Gives 0 for a null field and also for an item that is not there, so an expected 0 does not show
// that the record exists.
double TstProduction::stored(const char* field, const QString& code) const
{
    return m_fixture
        .client(QStringLiteral("SELECT COALESCE(%1, 0) FROM %2 WHERE %3 = '%4'")
                    .arg(SqlDialect::quote(QString::fromLatin1(field)), from(KvelItm::TableName), q("Code"), code))
        .value(0)
        .toDouble();
}

// Builds the production with P as product and PR1 as reference, then runs PostProduction inside
// PostingTransaction. An exception goes on to the caller, which the refusal test relies on. The
// default date lies in May, matching the month column that production() reads; changing one means
// changing the other.
void TstProduction::post(const QString& lines, double quantity, const QString& unitCost, const QDate& date)
{
    const Production production{.date = date,
        .reference = QStringLiteral("PR1"),
        .productCode = QStringLiteral("P"),
        .productDescription = QStringLiteral("Item P"),
        .quantity = quantity,
        .unitCost = money(unitCost),
        .lines = linesOf(lines)};
    PostingTransaction(*m_data, [&] { PostProduction(production, *m_data); });
}

// Components with their slots, the lines, the production's quantity and unit cost; the first line's
// cost taken as the hand reckons it ("" for none); the slots then held, by the reckoning in Python.
void TstProduction::production_data()
{
    // firstCost is worked out by hand and so checks the posting apart from the Python reckoning.
    // It belongs to the first row written, so a skipped line passes the place on to the next.
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("unitCost");
    QTest::addColumn<QString>("firstCost");

    // The walk starts at slot 5: 4 x 1.5 = 6, then 2 of slot 1 at 2 = 4, together 10. Slot 1 keeps
    // 8, and the price is 10 / 6 = 1.6667.
    QTest::newRow("oldest slot first, then the newest") << "A:10@2 0@0 0@0 0@0 4@1.5" << "A 6" << 4.0 << "2.5" << "10";
    QTest::newRow("the cost taken in whole units") << "A:3@1.25" << "A 3" << 1.0 << "4" << "4";
    // Slot 2 gives 0.5, which goes to 0; slot 1 adds 2.5, which goes to 2. Rounding halves up
    // would give 1, then 3.5 and so 4.
    QTest::newRow("a half unit goes to the even one") << "A:1@2.5 1@0.5" << "A 2" << 1.0 << "3" << "2";
    // The running cost goes from 1.5 to 2, from 3.5 to 4 and from 5.5 to 6. Rounding once at the
    // end would turn 4.5 into 4.
    QTest::newRow("rounded after each lot") << "A:1@1.5 1@1.5 1@1.5" << "A 3" << 1.0 << "6" << "6";
    QTest::newRow("unit cost of a third") << "A:5@2 5@2" << "A 5" << 3.0 << "3.3333" << "10";
    QTest::newRow("a zero line is skipped") << "A:5@1;B:5@2" << "A 0;B 2" << 2.0 << "2" << "4";
    // Taking -2 from slot 5 raises the need from 6 to 8 and brings the cost to -3. Slot 1 then
    // gives 8 at 2 = 16, which makes 13 and leaves 2.
    QTest::newRow("a negative lot is taken whole") << "A:10@2 0@0 0@0 0@0 -2@1.5" << "A 6" << 1.0 << "13" << "13";
    QTest::newRow("a component on two lines") << "A:4@1 4@3" << "A 3;A 3" << 2.0 << "5.5" << "9";
    QTest::newRow("the lot a line leaves is the next one's") << "A:4@1 1@2" << "A 2;A 3" << 1.0 << "7" << "3";
    QTest::newRow("two components and a fractional lot") << "A:2.5@1 1.5@2;B:7@0.3333" << "A 3;B 7" << 5.0 << "1.2" << "4";
    // The component is used although nothing is made, and the product still gets its row, with
    // quantity and amount 0.
    QTest::newRow("nothing made is posted") << "A:5@1" << "A 2" << 0.0 << "0" << "2";
}

void TstProduction::production()
{
    QFETCH(QString, items);
    QFETCH(QString, lines);
    QFETCH(double, quantity);
    QFETCH(QString, unitCost);
    QFETCH(QString, firstCost);
    const QList<ItemSetUp> setUp = itemsOf(items);
    addItems(setUp);
    QMap<QString, double> stockBefore;
    for (const ItemSetUp& item : setUp)
        stockBefore[item.code] = stored(KvelItm::QtyOnHand, item.code);

    post(lines, quantity, unitCost);

    const QStringList expected = reckon(setUp, linesOf(lines), quantity, unitCost);
    QStringList rows, slots;
    for (const QString& line : expected)
        (line.startsWith(QLatin1String("slots ")) ? slots : rows) << line;
    QStringList expectedRows;
    for (const QString& line : std::as_const(rows))
        expectedRows << rowText(line);
    QCOMPARE(productionRows(), expectedRows);
    // The first row is a component's, whose amount is negative, so the sign is turned before the
    // comparison: -100000 ten-thousandths give "10".
    QCOMPARE(QString::number(-productionRows().value(0).section(QLatin1Char('|'), 2, 2).toLongLong() / 10000.0),
        firstCost);
    for (const QString& line : std::as_const(slots)) {
        const QString code = line.section(QLatin1Char('|'), 0, 0).mid(6);
        QStringList held;
        for (const QString& qty : line.section(QLatin1Char('|'), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            held << QString::number(qty.toDouble(), 'g', 15);
        QCOMPARE(storedSlots(code), held.join(QLatin1Char(' ')));
    }

    // Each component fell by its lines, the product rose by what was made.
    QMap<QString, double> used;
    // Summed by code, since stock is checked once per item: "A 3;A 3" has to lower A by 6.
    for (const ProductionLine& line : linesOf(lines))
        used[line.code] += line.quantity;
    for (const ItemSetUp& item : setUp) {
        const double fall = used.value(item.code);
        QCOMPARE(stored(KvelItm::QtyOnHand, item.code), stockBefore[item.code] - fall);
        // addItems leaves this field unset, so the value after the posting is the whole change. A
        // component's use counts as a negative purchase.
        QCOMPARE(stored(KvelItm::TotalQtyBought, item.code), -fall);
        QCOMPARE(stored("MQtyBought105", item.code), -fall);
    }
    QCOMPARE(stored(KvelItm::QtyOnHand, QStringLiteral("P")), quantity);
    QCOMPARE(stored(KvelItm::TotalQtyBought, QStringLiteral("P")), quantity);
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = 5 ORDER BY %5")
                                  .arg(q("UserName"), q("Reference"), from(KvelItr::TableName), q("Type"), q("InvTransNo")))
                 .value(0),
        QStringLiteral("ADMIN|PR1"));
    // One refresh for the whole production, however many components it posted.
    QCOMPARE(m_refreshes, 1);
    QVERIFY(!SaveConfirmed);
    QVERIFY(!AutoPosting);
    const QStringList faults = PostingTest::stockFaults(m_fixture);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    for (const ItemSetUp& item : setUp) {
        const QStringList history = PostingTest::historyFaults(m_fixture, item.code);
        QVERIFY2(history.isEmpty(), qPrintable(history.join(QLatin1Char('\n'))));
    }
}

// A production that cannot be made leaves every table as it was, whatever it wrote before.
void TstProduction::refusedProductionWritesNothing_data()
{
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<bool>("dated");
    QTest::addColumn<QString>("message");

    QTest::newRow("a missing component") << "A:5@1" << "A 2;Z 1" << true << "Z - Item does not exist.";
    // B's 5 cover either line alone but not both: after 2 are taken, 3 are left for 4.
    QTest::newRow("short after others were taken")
        << "A:5@1;B:5@2" << "A 3;B 2;B 4" << true << "B - Not enough quantity.";
    // QtyOnHand is 10, yet the slots hold only 2 of the 5 wanted, and the slots decide.
    QTest::newRow("stock held outside the slots is short") << "A:2@1+8" << "A 5" << true << "A - Not enough quantity.";
    // The -1 in slot 2 raises the need from 4 to 5, and slot 1 has 4.
    QTest::newRow("the slots less a negative lot are short")
        << "A:4@1 -1@1" << "A 4" << true << "A - Not enough quantity.";
    QTest::newRow("a negative component quantity")
        << "A:5@1;B:5@1" << "A 1;B -2" << true << "B - Quantity must be a whole number, not below 0.";
    QTest::newRow("a fractional component quantity")
        << "A:5@1" << "A 1.5" << true << "A - Quantity must be a whole number, not below 0.";
    QTest::newRow("no date") << "A:5@1" << "A 1" << false << "Transaction date is required";
}

void TstProduction::refusedProductionWritesNothing()
{
    QFETCH(QString, items);
    QFETCH(QString, lines);
    QFETCH(bool, dated);
    QFETCH(QString, message);
    addItems(itemsOf(items));
    const QStringList before = PostingTest::dump(m_fixture);
    // The opposite of the value init sets, so that a refused posting which clears the flag on its
    // way out is noticed.
    SaveConfirmed = true;
    // The production is tried twice, once for the type of the exception and once for its text. The
    // dump taken before both still has to match afterwards, so the second refusal may add nothing
    // either.
    QVERIFY_THROWS_EXCEPTION(Exception, post(lines, 2, QStringLiteral("1"), dated ? QDate(2024, 5, 20) : QDate()));
    try {
        post(lines, 2, QStringLiteral("1"), dated ? QDate(2024, 5, 20) : QDate());
    } catch (const Exception& e) {
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(PostingTest::dump(m_fixture), before);
    QCOMPARE(m_refreshes, 0);
    QVERIFY(SaveConfirmed);
    QVERIFY(!AutoPosting);
    for (Table* t : {m_data->ItmFile, m_data->IcTrn})
        QCOMPARE(t->state(), TableState::Browse);
}

// The flags the components' posts set are given back as they were, set or not.
void TstProduction::flagsAreGivenBack()
{
    addItems(itemsOf(QStringLiteral("A:9@1")));
    // Both values are tried, since a posting that merely cleared the flags would pass with false.
    for (const bool was : {false, true}) {
        SaveConfirmed = was;
        AutoPosting = was;
        post(QStringLiteral("A 2"), 1, QStringLiteral("2"));
        QCOMPARE(SaveConfirmed, was);
        QCOMPARE(AutoPosting, was);
    }
}

// The walk alone: the slots it leaves, the cost (exact or in whole units) and what it could not cover.
void TstProduction::slotWalk_data()
{
    QTest::addColumn<QString>("slots");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<bool>("wholeUnits");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<double>("shortfall");

    QTest::newRow("exact cost for the window") << "A:3@1.25" << 3.0 << false << "0 0 0 0 0" << "3.75" << 0.0;
    QTest::newRow("whole units for the posting") << "A:3@1.25" << 3.0 << true << "0 0 0 0 0" << "4" << 0.0;
    // 1 from slot 5 at 3 and 2 from slot 1 at 1 make a cost of 5 for the 3 pieces found. The
    // missing 2 are reported and add no cost.
    QTest::newRow("short by what the slots lack") << "A:2@1 0@0 0@0 0@0 1@3" << 5.0 << false << "0 0 0 0 0" << "5" << 2.0;
    QTest::newRow("part of the oldest lot") << "A:2@1 0@0 0@0 0@0 4@0.3333" << 3.0 << false << "2 0 0 0 1" << "0.9999" << 0.0;
    QTest::newRow("nothing wanted") << "A:2@1" << 0.0 << true << "2 0 0 0 0" << "0" << 0.0;
    // In binary doubles 0.3 - 0.2 falls just short of 0.1, which would leave a crumb in slot 1;
    // the walk is expected to leave 0 there.
    QTest::newRow("fractional lots exactly") << "A:0.1@1 0.2@1" << 0.3 << false << "0 0 0 0 0" << "0.3" << 0.0;
}

void TstProduction::slotWalk()
{
    QFETCH(QString, slots);
    QFETCH(double, quantity);
    QFETCH(bool, wholeUnits);
    QFETCH(QString, left);
    QFETCH(QString, cost);
    QFETCH(double, shortfall);
    const ItemSetUp item = itemsOf(slots).value(0);
    const SlotTaking taking = TakeFromSlots({.qty = item.qty, .cost = item.cost}, quantity,
        wholeUnits ? SlotCostRounding::WholeUnits : SlotCostRounding::Exact);
    QStringList held;
    for (double q : taking.qty)
        held << QString::number(q, 'g', 15);
    QCOMPARE(held.join(QLatin1Char(' ')), left);
    QCOMPARE(taking.cost, money(cost));
    // QCOMPARE's tolerance for doubles is relative, so an expected 0 is met only by an exact 0.
    QCOMPARE(taking.shortfall, shortfall);
}

QTEST_GUILESS_MAIN(TstProduction)

#include "tst_production.moc"
