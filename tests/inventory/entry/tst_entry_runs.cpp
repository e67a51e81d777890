// The entry windows' posting sequence in a workstation killed with SIGKILL at random moments, many times
// over, on SQLite and on the test command's PostgreSQL cluster: purchases, revisions of them, adjustments
// and physical counts entered as the windows enter them (confirmation answered Yes). After each kill the
// database passes its integrity check, the stock checker finds the books in step, and every posting is
// whole or absent.
//
// The same executable is the workstation when started with "--worker".
#include "AdjustmentEntry.h"
#include "EntryPosting.h"
#include "Exceptions.h"
#include "KilledChildRuns.h"
#include "PhysicalCountEntry.h"
#include "PostingFixture.h"
#include "ProgramSettings.h"
#include "PurchaseEntry.h"
#include "ScriptedDialogAnswerer.h"

#include <QRegularExpression>
#include <cstdio>
#include <random>

using DbTest::from;
using PostingTest::q;

namespace {

const QStringList ItemCodes{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
const QStringList SupplierCodes{QStringLiteral("S1"), QStringLiteral("S2")};

// Where the workstation finds the test's database: "sqlite:<data folder>" or "pg:<database>".
QString locationOf(const DbTest::Fixture& fixture)
{
    return DbTest::Engine == DatabaseEngine::SQLite ? QStringLiteral("sqlite:") + fixture.dataFolder()
                                                    : QStringLiteral("pg:") + DbTest::pgDatabaseName();
}

ConnectionSpec specOf(const QString& location)
{
    const QString where = location.section(QLatin1Char(':'), 1);
    if (location.startsWith(QLatin1String("sqlite:")))
        return ConnectionSpec::embedded(where);
    return ConnectionSpec::server(TestCluster::host(), TestCluster::port(), where);
}

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

Currency cents(int n)
{
    return Currency::fromCents(n);
}

// One entry of the workstation's sequence, through the entry classes the windows bind. Each entry
// confirms with Yes; a refusal (a revision after a count) is acknowledged and writes nothing. Entry n is
// dated a day after entry n - 1, as a shop's days follow each other: a count refuses the revision of the
// purchases dated on or before its day, and a purchase made after it can still be revised.
class EntrySequence {
public:
    EntrySequence(TData& data, quint64 seed)
        : m_data(data)
        , m_rnd(seed)
    {
        m_user.setAcknowledgeMessages(true);
    }

    void step(int n)
    {
        const QString code = ItemCodes.at(pick(int(ItemCodes.size())));
        switch (pick(4)) {
        case 0:
            purchase(code, n);
            break;
        case 1:
            if (!revise(code, n))
                purchase(code, n);
            break;
        case 2:
            adjust(code, n);
            break;
        default:
            count(code, n);
            break;
        }
    }

private:
    static QString dayOf(int n) { return EntryDateText(QDate(2020, 1, 1).addDays(n)); }

    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(m_rnd); }

    Table& item(const QString& code)
    {
        if (!m_data.ItmFile->findKey({code, 0}))
            throw Exception(code + QStringLiteral(" missing"));
        return *m_data.ItmFile;
    }

    void posted(EntryPostResult result)
    {
        if (result != EntryPostResult::Posted)
            throw Exception(QStringLiteral("not posted: %1").arg(int(result)));
    }

    void purchase(const QString& code, int n)
    {
        PurchaseEntry entry(m_data);
        entry.enterPurchase(item(code));
        entry.dateText = dayOf(n);
        entry.quantity = 1 + pick(9);
        entry.price = cents(100 + pick(400));
        entry.reference = QStringLiteral("P%1").arg(n);
        entry.setSupplier(SupplierCodes.at(pick(int(SupplierCodes.size()))));
        m_user.press(u'Y');
        posted(entry.post({}));
    }

    // False when the item has no purchase to revise.
    bool revise(const QString& code, int n)
    {
        const auto rows = OpenTable(*m_data.dbKvel, QString::fromLatin1(KvelItr::TableName),
                                    QString::fromLatin1(KvelItr::ByItemCode), true);
        // The item's newest purchase: an older one has often been counted since, and its revision refused.
        rows->setRange({code}, {code});
        rows->last();
        while (!rows->bof() && rows->value(QString::fromLatin1(KvelItr::Type)).toInt() != 1)
            rows->prior();
        if (rows->isEmpty() || rows->value(QString::fromLatin1(KvelItr::Type)).toInt() != 1)
            return false;
        PurchaseEntry entry(m_data);
        if (!entry.revisePurchase(*rows))
            return true; // a count since: refused, shown, nothing written
        entry.quantity = 1 + pick(9);
        entry.reference = QStringLiteral("R%1").arg(n);
        m_user.press(u'Y');
        posted(entry.post({}));
        return true;
    }

    void adjust(const QString& code, int n)
    {
        AdjustmentEntry entry(m_data);
        entry.enterAdjustment(item(code));
        entry.dateText = dayOf(n);
        const int slot = pick(2);
        entry.adjQty[size_t(slot)] = 1 + pick(6);
        entry.adjCost[size_t(slot)] = cents(50 + pick(300));
        entry.reference = QStringLiteral("J%1").arg(n);
        m_user.press(u'Y');
        posted(entry.post({}));
    }

    void count(const QString& code, int n)
    {
        PhysicalCountEntry entry(m_data);
        entry.enterPhysicalCount(item(code));
        entry.dateText = dayOf(n);
        entry.adjTotalQty = pick(12);
        entry.adjUnitCost = cents(100 + pick(200));
        entry.reference = QStringLiteral("K%1").arg(n);
        m_user.press(u'Y');
        posted(entry.post({}));
    }

    TData& m_data;
    std::mt19937_64 m_rnd;
    ScriptedDialogAnswerer m_user;
};

// The workstation: posts entries until killed, saying where it is.
int worker(const QStringList& args)
{
    ProgramVariant = 3;
    TData data;
    try {
        PostingTest::openDatabase(data, specOf(args.value(0)));
        EntrySequence entries(data, args.value(1).toULongLong());
        for (int n = args.value(2).toInt();; ++n) {
            say(QStringLiteral("posting %1").arg(n));
            entries.step(n);
            say(QStringLiteral("posted %1").arg(n));
        }
    } catch (const Exception& e) {
        say(QStringLiteral("failed: ") + e.message());
    }
    return 1;
}

} // namespace

class TstEntryRuns : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void killedWorkstationLeavesWholePostings();

private:
    // Every posting whole or absent: the references of the tracker's added events (less the removed
    // ones) are those of the rows of purchases, adjustments and counts.
    void checkPostingsWhole();

    DbTest::Fixture m_fixture;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TData> m_data;
};

void TstEntryRuns::initTestCase()
{
    ProgramVariant = 3;
}

void TstEntryRuns::init()
{
    KVEL_FRESH_DATABASE(m_fixture);
    m_db = m_fixture.open();
    m_data = std::make_unique<TData>();
    PostingTest::prepareDatabase(*m_db, *m_data, m_fixture.spec());
    for (const QString& code : SupplierCodes) {
        m_data->VenFile->append();
        m_data->VenFile->setValue(KvelSup::Code, code);
        m_data->VenFile->setValue(KvelSup::StoreNo, 0);
        m_data->VenFile->setValue(KvelSup::Name, QString(QStringLiteral("Supplier ") + code));
        m_data->VenFile->post();
    }
    for (const QString& code : ItemCodes) {
        m_data->ItmFile->append();
        m_data->ItmFile->setValue(KvelItm::Code, code);
        m_data->ItmFile->setValue(KvelItm::StoreNo, 0);
        m_data->ItmFile->setValue(KvelItm::Description1, QString(QStringLiteral("Item ") + code));
        m_data->ItmFile->setValue(KvelItm::Supplier, SupplierCodes.first());
        m_data->ItmFile->setValue(KvelItm::RecentCost, QVariant::fromValue(cents(200)));
        m_data->ItmFile->post();
    }
    SaveConfirmed = false;
    AutoPosting = false;
}

void TstEntryRuns::cleanup()
{
    m_data.reset();
    m_db.reset();
}

void TstEntryRuns::checkPostingsWhole()
{
    static const QRegularExpression referenceText(QStringLiteral("Reference (\\S+),"));
    QStringList added, removed;
    for (const QString& line : m_fixture.client(QStringLiteral("SELECT %1, %2, %3 FROM %4")
                                                    .arg(q("Code"), q("Reference"), q("Description"), from(KvelTrk::TableName)))) {
        const QStringList v = line.split(QLatin1Char('|'));
        const QString posting = v.value(1) + QLatin1Char(' ') + referenceText.match(v.value(2)).captured(1);
        (v.value(0) == QLatin1String("416") ? removed : added) << posting;
    }
    for (const QString& posting : std::as_const(removed))
        QVERIFY2(added.removeOne(posting), qPrintable(QStringLiteral("removed %1, never added").arg(posting)));
    QStringList rows;
    for (const QString& line : m_fixture.client(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 IN (1, 3, 4)")
                                                    .arg(q("Code"), q("Reference"), from(KvelItr::TableName), q("Type"))))
        rows << QString(line).replace(QLatin1Char('|'), QLatin1Char(' '));
    added.sort();
    rows.sort();
    QCOMPARE(added, rows);
}

void TstEntryRuns::killedWorkstationLeavesWholePostings()
{
    const int runCount = DbTest::Engine == DatabaseEngine::SQLite ? 12 : 8;
    KilledChildRuns runs;
    m_data->disconnect();
    int next = 1;
    int inFlight = 0; // runs killed between "posting" and "posted"
    QSet<QString> kinds;
    const auto allKinds = [&kinds] {
        for (const char* kind : {"1", "3", "4", "revision"})
            if (!kinds.contains(QString::fromLatin1(kind)))
                return false;
        return true;
    };
    // The kinds are drawn at random: a run of few postings can miss one, so more runs follow (up to three
    // times as many) until every kind has been posted and killed around.
    int run = 1;
    for (; run <= runCount || (!allKinds() && run <= 3 * runCount); ++run) {
        const quint64 seed = runs.random().generate64();
        const int postingsBefore = runs.between(1, 12);
        const auto delay = runs.us(0, 20000);
        qInfo("run %d: seed %llu, killed %lld us after entry %d", run, seed, qint64(delay.count()), next + postingsBefore - 1);
        KilledChild child;
        QVERIFY2(child.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--worker"), locationOf(m_fixture), QString::number(seed), QString::number(next)}),
            child.told());
        QVERIFY2(child.waitForOutput(QStringLiteral("posted %1\n").arg(next + postingsBefore - 1).toLatin1(), std::chrono::minutes(1)),
            child.told());
        QVERIFY2(child.killAfter(delay), child.told());
        const QByteArray said = child.said();
        QVERIFY2(!said.contains("failed"), said.constData());
        if (said.trimmed().split('\n').last().startsWith("posting "))
            ++inFlight;
        static const QRegularExpression started(QStringLiteral("^posting (\\d+)$"), QRegularExpression::MultilineOption);
        for (auto it = started.globalMatch(QString::fromLatin1(said)); it.hasNext();)
            next = std::max(next, it.next().captured(1).toInt() + 1);

        if (DbTest::Engine == DatabaseEngine::SQLite)
            QCOMPARE(m_fixture.client(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
        const QStringList faults = PostingTest::stockFaults(m_fixture);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        checkPostingsWhole();
        for (const QString& line : m_fixture.client(QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(q("Type"), from(KvelItr::TableName))))
            kinds.insert(line);
        if (!m_fixture.client(QStringLiteral("SELECT %1 FROM %2 WHERE %1 LIKE 'R%' AND %3 = 1")
                                  .arg(q("Reference"), from(KvelItr::TableName), q("Type"))).isEmpty())
            kinds.insert(QStringLiteral("revision"));
    }
    qInfo("%d of %d runs killed with an entry in flight", inFlight, run - 1);
    QVERIFY(inFlight > 0);
    // The runs reached purchases, revisions, adjustments and counts.
    for (const char* kind : {"1", "3", "4", "revision"})
        QVERIFY2(kinds.contains(QString::fromLatin1(kind)), kind);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--worker") == 0)
        return worker(app.arguments().mid(2));
    TstEntryRuns test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_entry_runs.moc"
