// The report range on the item table, on SQLite and on the test command's PostgreSQL cluster: codes in
// lower case, with accents or led by symbols, descriptions in mixed case, empty descriptions and several
// stores; each count is checked against the engine's own client.
#include "DbTestFixture.h"
#include "Exceptions.h"
#include "ItemTables.h"
#include "ReportLimits.h"
#include "ReportRange.h"
#include "Table.h"

#include <QTest>

namespace {

// Fills one item table and checks that a report range set on it holds exactly the rows a separate
// client selects with an equivalent WHERE clause. The rows below go in once, in initTestCase(),
// and the tests share that open table, so a range or index left by one data row is still there
// when the next begins. Each data-driven test therefore cancels the range, picks the index and
// only then sets or probes the new range. Values that do not fit the key must leave the table as
// it was, and an order without a key must take no range.
struct FixtureItem {
    // UTF-8 text. Codes compare byte by byte, so "BANANA" lies within B..C while "banana" comes
    // after every code that starts with a capital.
    const char* code;
    // 99 and 100 stand on either side of the end used by the "stores up to 99" row, which
    // therefore counts nine of the ten items.
    int storeNo;
    const char* description;  // nullptr: none
};

// Descriptions are plain ASCII, so that the clients' lower() orders them as the index does.
constexpr FixtureItem Items[] = {
    {.code = "APPLE", .storeNo = 0, .description = "Apple"},
    {.code = "BANANA", .storeNo = 1, .description = "banana"},
    {.code = "banana", .storeNo = 0, .description = "Banana split"},
    {.code = "\u00c9CLAIR", .storeNo = 2, .description = "eclair"},
    {.code = "#12", .storeNo = 5, .description = "BOLT"},
    {.code = "CHERRY", .storeNo = 100, .description = "cherry"},
    {.code = "ZZZZZZZZZZZZZZZ", .storeNo = 3, .description = ""},
    {.code = "zebra", .storeNo = 7, .description = nullptr},
    {.code = "B", .storeNo = 99, .description = "C"},
    {.code = "C", .storeNo = 0, .description = "c"},
};

}  // namespace

class TstReportRange : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the data rows; the tests read the items and never write them, so the counts
    // hold in whatever order they run.
    void initTestCase();
    void cleanupTestCase();
    void rangeHoldsWhatTheClientCounts_data();
    void rangeHoldsWhatTheClientCounts();
    void valuesTheKeyCannotTakeAreRefused_data();
    void valuesTheKeyCannotTakeAreRefused();
    void sequentialOrderHasNoRange();

private:
    // The client's count of items matching where, codes compared byte by byte.
    int clientCount(const QString& where) const;

    // Declared before the database and the table, so it is destroyed after both.
    DbTest::Fixture m_fixture;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Table> m_items;
};

void TstReportRange::initTestCase()
{
    // The fixture has to be fresh before open(), since the table is created and filled from
    // nothing here.
    KVEL_FRESH_DATABASE(m_fixture);
    m_db = m_fixture.open();
    const TableDictionary dictionary = KvelItm::dictionary();
    m_db->createTable(dictionary);
    for (const FixtureItem& item : Items) {
        QVariantMap row{{KvelItm::Code, QString::fromUtf8(item.code)}, {KvelItm::StoreNo, item.storeNo}};
        // A null description leaves the column out of the row, which is different from storing "".
        // The "descriptions up to BOLT" row needs both kinds below its end.
        if (item.description)
            row.insert(KvelItm::Description1, QString::fromUtf8(item.description));
        QVERIFY(DbTest::insertRow(*m_db, dictionary, KvelItm::TableName, row));
    }
    m_items = OpenTable(*m_db, KvelItm::TableName, KvelItm::ByItemCode, true);
    QVERIFY(m_items->active());
}

void TstReportRange::cleanupTestCase()
{
    // The table was opened on *m_db, so it is released before the database.
    m_items.reset();
    m_db.reset();
}

int TstReportRange::clientCount(const QString& where) const
{
    // The condition goes in as written in the data row. It must put a space after "Code" for the
    // collation below to find it.
    QString sql = QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(DbTest::from(KvelItm::TableName), where);
    // PostgreSQL may order text by the database's locale, which would put "banana" beside
    // "BANANA". The "C" collation compares bytes, as the code index is expected to; the
    // descriptions go through lower() and are left alone.
    if (DbTest::Engine == DatabaseEngine::PostgreSQL)
        sql.replace(QStringLiteral("\"Code\" "), QStringLiteral("\"Code\" COLLATE \"C\" "));
    const QStringList rows = m_fixture.client(sql);
    // Anything but a single line of output gives -1, which the caller's check for a positive count
    // turns into a failure.
    return rows.size() == 1 ? rows[0].toInt() : -1;
}

void TstReportRange::rangeHoldsWhatTheClientCounts_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("where");
    const QString all = QStringLiteral("1 = 1");
    // The default ends stand for "no end", not for their own text: "zebra" and the accented code
    // sort after a run of capital Zs and must still be counted, giving all ten.
    QTest::newRow("codes, default end") << KvelItm::ByItemCode << "" << DefaultTextEnd() << all;
    QTest::newRow("codes, numbered default end") << KvelItm::ByItemCode << "" << DefaultNumberEnd() << all;
    QTest::newRow("codes, supplier default end") << KvelItm::ByItemCode << "" << DefaultSupplierEnd() << all;
    // Three items: "B", "BANANA" and "C". "CHERRY" is longer than the end "C" and so sorts after
    // it.
    QTest::newRow("codes B..C") << KvelItm::ByItemCode << "B" << "C" << "\"Code\" >= 'B' AND \"Code\" <= 'C'";
    // A typed run of Zs is an ordinary end, unlike the defaults above: the longer run of Zs, the
    // lower-case codes and the accented one fall outside, which leaves six.
    QTest::newRow("codes, typed end") << KvelItm::ByItemCode << "" << "ZZZZZ" << "\"Code\" <= 'ZZZZZ'";
    // Five items: banana, Banana split, BOLT, C and c. This row and the next differ only in the
    // case of the limits and must count the same.
    QTest::newRow("descriptions B..C") << KvelItm::ByItemDescription << "B" << "C"
                                       << "lower(\"Description1\") BETWEEN 'b' AND 'c'";
    QTest::newRow("descriptions b..c") << KvelItm::ByItemDescription << "b" << "c"
                                       << "lower(\"Description1\") BETWEEN 'b' AND 'c'";
    QTest::newRow("descriptions, default end") << KvelItm::ByItemDescription << "" << DefaultTextEnd() << all;
    // The missing and the empty description sort before any text, so they belong to a range with
    // no start: with Apple, the two bananas and BOLT that makes six.
    QTest::newRow("descriptions up to BOLT")
        << KvelItm::ByItemDescription << "" << "BOLT"
        << "\"Description1\" IS NULL OR lower(\"Description1\") <= 'bolt'";
    QTest::newRow("stores up to 99") << KvelItm::ByStore << "" << StoreRangeEnd() << "\"StoreNo\" <= 99";
    // The blank before the 5 is deliberate: it must be read as the number 5. Stores 1, 2, 3 and 5
    // match.
    QTest::newRow("stores 1..5") << KvelItm::ByStore << "1" << " 5" << "\"StoreNo\" BETWEEN 1 AND 5";
    // On a number key the text default means an open end as well, so store 100 is counted.
    QTest::newRow("stores, default end") << KvelItm::ByStore << "" << DefaultTextEnd() << all;
}

void TstReportRange::rangeHoldsWhatTheClientCounts()
{
    QFETCH(QString, index);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, where);
    // The previous row's range belongs to the previous index, so it is dropped before the index
    // changes.
    m_items->cancelRange();
    m_items->setIndexName(index);
    SetReportRange(*m_items, start, end);
    const int expected = clientCount(where);
    // Stops a row from passing because both sides found nothing, and catches the -1 of a failed
    // client call.
    QVERIFY(expected > 0);
    QCOMPARE(m_items->recordCount(), expected);
    // Walking the records checks the range a second way: recordCount() could be right while
    // first() and next() ran past its ends.
    int walked = 0;
    for (m_items->first(); !m_items->eof(); m_items->next())
        ++walked;
    QCOMPARE(walked, expected);
}

void TstReportRange::valuesTheKeyCannotTakeAreRefused_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("problem");
    QTest::newRow("text start on stores") << KvelItm::ByStore << "A1" << "99" << "Start: \"A1\" is not a whole number.";
    // The empty start is accepted and the message names the end alone; the next row shows that an
    // empty end is refused on the same key.
    QTest::newRow("fraction end on stores") << KvelItm::ByStore << "" << "1.5" << "End: \"1.5\" is not a whole number.";
    QTest::newRow("empty end on stores") << KvelItm::ByStore << "1" << "" << "End: \"\" is not a whole number.";
    // An empty problem means the values are accepted. The text default passes on a number key
    // although it is no number.
    QTest::newRow("default end on stores") << KvelItm::ByStore << "3" << DefaultTextEnd() << "";
    QTest::newRow("any text on codes") << KvelItm::ByItemCode << "A1" << "1.5" << "";
}

void TstReportRange::valuesTheKeyCannotTakeAreRefused()
{
    QFETCH(QString, index);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, problem);
    m_items->cancelRange();
    m_items->setIndexName(index);
    // The question and the refusal must agree: ReportRangeProblem() returns the text that
    // SetReportRange() throws below.
    QCOMPARE(ReportRangeProblem(*m_items, start, end), problem);
    if (problem.isEmpty())
        return;
    // Taken with no range set, so a range applied in part before the exception would show as a
    // smaller count afterwards.
    const qint64 before = m_items->recordCount();
    try {
        SetReportRange(*m_items, start, end);
        QFAIL("the range was accepted");
    } catch (const EConvertError& e) {
        QCOMPARE(e.message(), problem);
    }
    QCOMPARE(m_items->recordCount(), before);
}

void TstReportRange::sequentialOrderHasNoRange()
{
    m_items->setIndexName(KvelItm::ByItemCode);
    // A real range first, so that the full count further down proves it is gone and not merely
    // that none was ever set.
    SetReportRange(*m_items, QStringLiteral("B"), QStringLiteral("C"));
    QCOMPARE(m_items->recordCount(), 3);
    m_items->setIndexName(QString::fromLatin1(SequentialAccessIndex));
    QCOMPARE(ReportRangeKeyKind(*m_items), RangeKeyKind::None);
    // The same limits that gave three records now change nothing: all ten are there, and no
    // exception is thrown.
    SetReportRange(*m_items, QStringLiteral("B"), QStringLiteral("C"));
    QCOMPARE(m_items->recordCount(), qint64(std::size(Items)));
}

QTEST_MAIN(TstReportRange)
#include "tst_reportrange.moc"
