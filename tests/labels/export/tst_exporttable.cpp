// The table export through the table cursor, on SQLite and on the test command's PostgreSQL cluster:
// the fixture's records stored and exported give the golden files byte for byte; records come in order
// across pages; a stop leaves a complete file; empty and missing tables.
#include "DbTestFixture.h"
#include "Exceptions.h"
#include "ExportFixture.h"
#include "FormatSettings.h"
#include "Table.h"
#include "TableRowSource.h"

#include <QFile>
#include <QTest>

namespace {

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

const TableDictionary NumberedDictionary = [] {
    TableDictionary d;
    d.tableName = QStringLiteral("Numbered");
    d.fields = {{.name = "Code", .type = FieldType::ShortString, .size = 10},
                {.name = "Number", .type = FieldType::Int32, .size = 10}};
    return d;
}();

}  // namespace

class TstExportTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void goldenThroughCursor_data();
    void goldenThroughCursor();
    void pagesInOrder();
    void stoppedExportIsComplete();
    void emptyAndMissingTables();

private:
    void storeFixture(Database& db);
    void storeNumbered(Database& db, int count);
    DbTest::Fixture m_fixture;
};

void TstExportTable::init()
{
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
            if (fields[i].type != FieldType::AutoInc && !row[i].isNull())
                table->setValue(fields[i].name, row[i]);
        }
        table->post();
    }
}

void TstExportTable::storeNumbered(Database& db, int count)
{
    db.createTable(NumberedDictionary);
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
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QString>("golden");
    QTest::newRow("csv") << ExportFormat::Csv << "items.csv";
    QTest::newRow("fixed") << ExportFormat::FixedText << "items_fixed.txt";
    QTest::newRow("tab") << ExportFormat::TabText << "items_tab.txt";
    QTest::newRow("dbase") << ExportFormat::Dbase << "items.dbf";
    QTest::newRow("excel") << ExportFormat::Excel << "items.xls";
}

void TstExportTable::goldenThroughCursor()
{
    QFETCH(ExportFormat, format);
    QFETCH(QString, golden);
    KVEL_FRESH_DATABASE(m_fixture);
    std::unique_ptr<Database> db = m_fixture.open();
    storeFixture(*db);
    const QString file = m_fixture.scratch(golden);
    const ExportSummary summary = ExportTable(*db, QStringLiteral("Items"), format, file, {}, FixtureFileDate);
    QCOMPARE(summary.recordsWritten, 4);
    QCOMPARE(readFile(file), readFile(QStringLiteral(KVEL_SOURCE_DIR "/tests/labels/export/fixtures/") + golden));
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
    const ExportSummary summary = ExportTable(*db, QStringLiteral("Numbered"), ExportFormat::Dbase, file,
                                              [](int, qint64 recordNo) { return recordNo < 1500; });
    QVERIFY(summary.stopped);
    QCOMPARE(summary.recordsWritten, 1500);
    const QStringList lines = ExportFixture::readBack(QStringLiteral("dbf"), file);
    QCOMPARE(lines.value(1), QStringLiteral("count: 1500"));
    QCOMPARE(lines.size(), 2 + 1500);
    QCOMPARE(lines.last(), QStringLiteral("['C1500', 1500]"));
}

void TstExportTable::emptyAndMissingTables()
{
    KVEL_FRESH_DATABASE(m_fixture);
    std::unique_ptr<Database> db = m_fixture.open();
    db->createTable(NumberedDictionary);
    const QString file = m_fixture.scratch(QStringLiteral("Numbered.xls"));
    const ExportSummary summary = ExportTable(*db, QStringLiteral("Numbered"), ExportFormat::Excel, file);
    QCOMPARE(summary.recordCount, 0);
    QCOMPARE(summary.recordsWritten, 0);
    QVERIFY(!QFile::exists(file));

    QVERIFY_THROWS_EXCEPTION(Exception, ExportTable(*db, QStringLiteral("Nowhere"), ExportFormat::Csv,
                                                    m_fixture.scratch(QStringLiteral("Nowhere.csv"))));
    QVERIFY(!QFile::exists(m_fixture.scratch(QStringLiteral("Nowhere.csv"))));
}

QTEST_GUILESS_MAIN(TstExportTable)
#include "tst_exporttable.moc"
