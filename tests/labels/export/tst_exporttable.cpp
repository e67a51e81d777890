// The table export through the table cursor, on SQLite and on the test command's PostgreSQL cluster:
// the fixture's records stored and exported give the golden files byte for byte; records come in order
// across pages; a stop leaves a complete file; empty and missing tables; on SQLite, the one-pass reading
// with values as stored writes what the cursor's typed values write, whatever form a value is stored in.
#include "DbTestFixture.h"
#include "Exceptions.h"
#include "ExportFixture.h"
#include "FormatSettings.h"
#include "Schema.h"
#include "Table.h"
#include "TExportDataSource.h"
#include "TableRowSource.h"
#include "TestEngine.h"

#include <QFile>
#include <QTest>
#include "TestTools.h"

namespace {

// A fixed date is passed to the exports whose bytes are compared, so that a date written into a
// file does not change with the day the tests run.
const QDate FixtureFileDate(2026, 3, 4);

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TableDictionary itemsDictionary()
{
    TableDictionary d;
    d.tableName = QStringLiteral("Items");
    d.fields = ExportFixture::fields();
    d.indexes = {IndexDef{.name = "By Code", .keys = {IndexKeyField{.field = "Code"}}}};
    return d;
}

// As text, C10 sorts before C2, while the tests expect the records in the order they were stored;
// an export sorted by Code would differ from the second record on.
const TableDictionary NumberedDictionary = [] {
    TableDictionary d;
    d.tableName = QStringLiteral("Numbered");
    d.fields = {{.name = "Code", .type = FieldType::ShortString, .size = 10},
                {.name = "Number", .type = FieldType::Int32, .size = 10}};
    return d;
}();

// One field of every exported type, stored with plain SQL in the forms the program writes and in others
// a file may hold (SQLite keeps what it is given): texts in number and date fields, numbers in date
// fields, impossible dates and times, a time in the hour skipped in spring, texts beyond ASCII or longer
// than a value's text.
const TableDictionary OddDictionary = [] {
    TableDictionary d;
    d.tableName = QStringLiteral("Odd");
    d.fields = {{.name = "Text", .type = FieldType::ShortString, .size = 250},
                {.name = "Memo", .type = FieldType::BlobMemo},
                {.name = "Flag", .type = FieldType::Boolean},
                {.name = "Small", .type = FieldType::Int16, .size = 5},
                {.name = "Whole", .type = FieldType::Int32, .size = 10},
                {.name = "Money", .type = FieldType::Currency, .size = 16},
                {.name = "Real", .type = FieldType::Double, .size = 12, .decimals = 2},
                {.name = "Day", .type = FieldType::Date},
                {.name = "At", .type = FieldType::Time},
                {.name = "Stamp", .type = FieldType::DateTime}};
    return d;
}();

// The values stand in the order of OddDictionary's fields and are bound by position, so a field
// added there needs a value in all five rows.
QList<QVariantList> oddRows()
{
    const QVariant null;
    return {
        {"Plain", "memo", 1, 5, 1234, 125000, 1.25, "2026-03-04", "13:05:09.000", "2026-03-04 13:05:09.000"},
        {QString::fromUtf8("Caf\u00e9 \"cr\u00e8me\"\t\u2713"), "x\r\ny", 0, -7, 2.5, 1.5, "x", "2024-02-30", "25:61:00",
         "2024-03-10 02:30:00.000"},
        {QString(1500, QLatin1Char('a')), null, 2, "12abc", "12abc", "12.5", null, 20240101, "7:05", "2024-05-06"},
        {QByteArray("A\"B"), null, "yes", null, null, null, 1e300, "2024-01-05junk", "23:59:59.999xyz",
         "2024-05-06T07:08"},
        {null, null, null, null, null, null, null, null, null, null},
    };
}

}  // namespace

// init resets just the format settings; each test makes its own fresh database, because the tables
// they need differ. The helpers store records in two ways: storeFixture through the table cursor,
// storeNumbered through insertRow in one transaction.
class TstExportTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void goldenThroughCursor_data();
    void goldenThroughCursor();
    void pagesInOrder();
    void stoppedExportIsComplete();
    void emptyAndMissingTables();
    void itemsTableBeyondDbase();
    void storedValuesWriteAsTypedValues_data();
    void storedValuesWriteAsTypedValues();
    void scanHoldsPageCacheSmall_data();
    void scanHoldsPageCacheSmall();

private:
    void storeFixture(Database& db);
    void storeNumbered(Database& db, int count);
    DbTest::Fixture m_fixture;
};

void TstExportTable::init()
{
    // The format settings are shared by the whole process, so a value left by an earlier test
    // could change how dates and numbers are written.
    FormatSettings() = TFormatSettings{};
}

void TstExportTable::storeFixture(Database& db)
{
    db.createTable(itemsDictionary());
    std::unique_ptr<Table> table = OpenTable(db, QStringLiteral("Items"), QString(), true);
    const QList<FieldDef> fields = ExportFixture::fields();
    for (const QVariantList& row : ExportFixture::rows()) {
        table->append();
        for (int i = 0; i < fields.size(); ++i) {
            // AutoInc fields are left for the table to number and nulls are left unset, so the
            // record keeps what append gave those fields.
            if (fields[i].type != FieldType::AutoInc && !row[i].isNull())
                table->setValue(fields[i].name, row[i]);
        }
        table->post();
    }
}

void TstExportTable::storeNumbered(Database& db, int count)
{
    db.createTable(NumberedDictionary);
    // Outside a transaction SQLite commits each INSERT by itself, and 2500 commits would make
    // these tests slow.
    db.startTransaction();
    for (int i = 1; i <= count; ++i) {
        QVERIFY(DbTest::insertRow(db, NumberedDictionary, QStringLiteral("Numbered"),
                                  {{QStringLiteral("Code"), QStringLiteral("C%1").arg(i)},
                                   {QStringLiteral("Number"), i}}));
    }
    db.commit();
}

void TstExportTable::goldenThroughCursor_data()
{
    ExportFixture::addGoldenFormats();
}

void TstExportTable::goldenThroughCursor()
{
    QFETCH(ExportFormat, format);
    QFETCH(QString, golden);
    KVEL_FRESH_DATABASE(m_fixture);
    std::unique_ptr<Database> db = m_fixture.open();
    storeFixture(*db);
    const QString file = m_fixture.scratch(golden);
    // The empty braces mean no progress callback, so nothing asks the export to stop. The name in
    // golden serves twice, for the scratch file and for the fixture it is compared with.
    const ExportSummary summary = ExportTable(*db, QStringLiteral("Items"), format, file, {}, FixtureFileDate);
    QCOMPARE(summary.recordsWritten, 4);
    QCOMPARE(readFile(file), readFile(TestTools::sourcePath("/tests/labels/export/fixtures/") + golden));
}

void TstExportTable::pagesInOrder()
{
    // More records than one page of the export and many pages of the cursor.
    KVEL_FRESH_DATABASE(m_fixture);
    std::unique_ptr<Database> db = m_fixture.open();
    storeNumbered(*db, 2500);
    const QString file = m_fixture.scratch(QStringLiteral("Numbered.csv"));
    qint64 lastRecordNo = 0;
    int lastPercent = 0;
    const ExportSummary summary
        = ExportTable(*db, QStringLiteral("Numbered"), ExportFormat::Csv, file, [&](int percent, qint64 recordNo) {
              lastPercent = percent;
              // The callback counts its own calls and answers false when the record number is not
              // the next one, which stops the export. A skipped or repeated number therefore shows
              // up as a recordsWritten below 2500.
              return ++lastRecordNo == recordNo;
          });
    QCOMPARE(summary.recordsWritten, 2500);
    QCOMPARE(lastPercent, 100);
    const QStringList rows = ExportFixture::readBack(QStringLiteral("csv"), file);
    QCOMPARE(rows.size(), 2501);
    for (int i = 1; i <= 2500; ++i)
        QCOMPARE(rows[i], QStringLiteral("['C%1', '%1']").arg(i));
}

void TstExportTable::stoppedExportIsComplete()
{
    KVEL_FRESH_DATABASE(m_fixture);
    std::unique_ptr<Database> db = m_fixture.open();
    storeNumbered(*db, 2500);
    const QString file = m_fixture.scratch(QStringLiteral("Numbered.dbf"));
    // The callback runs once a record is written: it answers false for record 1500, and that
    // record is still in the file.
    const ExportSummary summary = ExportTable(*db, QStringLiteral("Numbered"), ExportFormat::Dbase, file,
                                              [](int, qint64 recordNo) { return recordNo < 1500; });
    QVERIFY(summary.stopped);
    QCOMPARE(summary.recordsWritten, 1500);
    const QStringList lines = ExportFixture::readBack(QStringLiteral("dbf"), file);
    QCOMPARE(lines.value(1), QStringLiteral("count: 1500"));
    QCOMPARE(lines.size(), 2 + 1500);
    QCOMPARE(lines.last(), QStringLiteral("['C1500', 1500]"));
}

void TstExportTable::itemsTableBeyondDbase()
{
    // The items table has more fields than a dBase file holds: refused with the reason, no file made.
    KVEL_FRESH_DATABASE(m_fixture);
    std::unique_ptr<Database> db = m_fixture.open();
    db->createTable(KvelItm::dictionary());
    Table items(db.get());
    items.setTableName(QLatin1String(KvelItm::TableName));
    items.open();
    // One record is stored so that the missing file at the end is due to the refusal and not to an
    // empty table.
    items.insert();
    items.setValue(KvelItm::Code, QStringLiteral("A1"));
    items.post();
    const QString file = m_fixture.scratch(QStringLiteral("KvelItm.dbf"));
    try {
        ExportTable(*db, QLatin1String(KvelItm::TableName), ExportFormat::Dbase, file);
        QFAIL("no refusal");
    } catch (const Exception& e) {
        // The compared text ends with the first digit of the field count, so fields may be added
        // to the table, up to 199, without a change here.
        QVERIFY2(e.message().startsWith(QLatin1String("A dBase file holds at most 128 fields; this table has 1")),
                 qPrintable(e.message()));
    }
    QVERIFY(!QFile::exists(file));
}

void TstExportTable::emptyAndMissingTables()
{
    KVEL_FRESH_DATABASE(m_fixture);
    std::unique_ptr<Database> db = m_fixture.open();
    db->createTable(NumberedDictionary);
    const QString file = m_fixture.scratch(QStringLiteral("Numbered.xls"));
    // An empty table is not an error at this level: the summary comes back with zeros and no file
    // is made. A missing table throws.
    const ExportSummary summary = ExportTable(*db, QStringLiteral("Numbered"), ExportFormat::Excel, file);
    QCOMPARE(summary.recordCount, 0);
    QCOMPARE(summary.recordsWritten, 0);
    QVERIFY(!QFile::exists(file));

    QVERIFY_THROWS_EXCEPTION(Exception, ExportTable(*db, QStringLiteral("Nowhere"), ExportFormat::Csv,
                                                    m_fixture.scratch(QStringLiteral("Nowhere.csv"))));
    QVERIFY(!QFile::exists(m_fixture.scratch(QStringLiteral("Nowhere.csv"))));
}

void TstExportTable::storedValuesWriteAsTypedValues_data()
{
    goldenThroughCursor_data();
}

void TstExportTable::storedValuesWriteAsTypedValues()
{
    // oddRows puts texts into number and date columns, which PostgreSQL would refuse; returning
    // early makes the test pass there.
    if (TestOnPostgres())
        return; // the embedded engine only
    QFETCH(ExportFormat, format);
    KVEL_FRESH_DATABASE(m_fixture);
    std::unique_ptr<Database> db = m_fixture.open();
    db->createTable(OddDictionary);
    // names and marks grow together, so the nth placeholder belongs to the nth quoted field and
    // takes the nth value of a row.
    QStringList names, marks;
    for (const FieldDef& f : OddDictionary.fields) {
        names << SqlDialect::quote(f.name);
        marks << QStringLiteral("?");
    }
    for (const QVariantList& row : oddRows()) {
        QVERIFY(DbTest::run(*db, QStringLiteral("INSERT INTO \"Odd\" (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')),
                            row));
    }

    const QString fast = m_fixture.scratch(QStringLiteral("fast") + ExportFileExtension(format));
    QCOMPARE(ExportTable(*db, QStringLiteral("Odd"), format, fast, {}, FixtureFileDate).recordsWritten, 5);

    // The second run reads the same table through the typed cursor. Table, row source and exporter
    // are declared in this order because each is handed the one before it, and locals are
    // destroyed in reverse.
    std::unique_ptr<Table> table = OpenTable(*db, QStringLiteral("Odd"), QString(), true);
    TableRowSource cursor(*table);
    TExportDataSource exporter;
    exporter.DataSet = &cursor;
    exporter.ExportFile = m_fixture.scratch(QStringLiteral("typed") + ExportFileExtension(format));
    exporter.ExportType = format;
    exporter.FileDate = FixtureFileDate;
    QVERIFY(exporter.ExportExecute());
    QCOMPARE(exporter.summary().recordsWritten, 5);

    const QByteArray written = readFile(fast);
    // Equal files prove just that both ways agree, so the text formats are also checked for one
    // stored value.
    QCOMPARE(written, readFile(exporter.ExportFile));
    // The time that does not exist in Toronto is written as stored.
    if (format != ExportFormat::Excel && format != ExportFormat::Dbase)
        QVERIFY(written.contains(" 02:30:00"));
}

void TstExportTable::scanHoldsPageCacheSmall_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("whole") << QStringLiteral("whole");
    QTest::newRow("stopped") << QStringLiteral("stopped");
    QTest::newRow("refused") << QStringLiteral("refused");
}

void TstExportTable::scanHoldsPageCacheSmall()
{
    if (TestOnPostgres())
        return; // the embedded engine only
    // The scan reads each page once: it runs with a small page cache and gives the connection its own
    // cache back however it ends.
    QFETCH(QString, ending);
    KVEL_FRESH_DATABASE(m_fixture);
    std::unique_ptr<Database> db = m_fixture.open();
    storeNumbered(*db, 2500);
    // The cache size belongs to a connection, so it has to be asked on the one the export uses. A
    // failed query gives 0, which the check of before rejects.
    const auto cacheSize = [&db] {
        QSqlQuery q(db->connection());
        return q.exec(QStringLiteral("PRAGMA cache_size")) && q.next() ? q.value(0).toLongLong() : 0;
    };
    const qint64 before = cacheSize();
    // SQLite gives a cache set in KiB as a negative number, so the lower value is the larger
    // cache. The connection's own cache must be larger than the scan's, or the switch could not be
    // seen.
    QVERIFY(before < -SqliteTableScan::ScanCacheKb);
    QList<qint64> during;
    const auto progress = [&](int, qint64 recordNo) {
        // The sizes are collected here and compared after the run, because the check macros return
        // without a value and cannot be used in a lambda that returns bool.
        during << cacheSize();
        return ending != QLatin1String("stopped") || recordNo < 1000;
    };
    const QString file = m_fixture.scratch(QStringLiteral("Numbered.csv"));
    // Here during may stay empty, since the export may fail before its first record, and the loop
    // below then has nothing to compare. What counts is the size after the exception.
    if (ending == QLatin1String("refused")) {
        // A file that cannot be made: refused.
        QVERIFY_THROWS_EXCEPTION(Exception, ExportTable(*db, QStringLiteral("Numbered"), ExportFormat::Csv,
                                                        QStringLiteral("/no/such/folder/Numbered.csv"), progress));
    } else {
        const ExportSummary summary = ExportTable(*db, QStringLiteral("Numbered"), ExportFormat::Csv, file, progress);
        QCOMPARE(summary.stopped, ending == QLatin1String("stopped"));
        QVERIFY(!during.isEmpty());
    }
    for (qint64 size : during)
        QCOMPARE(size, qint64(-SqliteTableScan::ScanCacheKb));
    QCOMPARE(cacheSize(), before);
}

QTEST_GUILESS_MAIN(TstExportTable)
#include "tst_exporttable.moc"
