// The grid's type-ahead after "Load All Records" over a real cursor, on SQLite (tst_typeaheadsql) and on
// the test cluster's PostgreSQL (tst_typeaheadsql_pg): the first row of the order in force whose item
// code begins with the typed text, under sorts on other columns (ascending, descending, with nulls),
// under filters, with codes in both cases and with pattern characters, and with more matching rows than
// the index search compares. Each answer is checked against the rows read in that order one by one.
#include "../db/DbTestFixture.h"
#include "Table.h"
#include "TableCursorSource.h"
#include "TypeAheadSearch.h"

#include <QRandomGenerator>

namespace {

TableDictionary itemsDict()
{
    TableDictionary d;
    d.tableName = QStringLiteral("Items");
    d.fields = {
        { .name = "Code", .type = FieldType::ShortString, .size = 15, .required = true },
        { .name = "Description", .type = FieldType::ShortString, .size = 30 },
        { .name = "Barcode", .type = FieldType::ShortString, .size = 20 },
        { .name = "Qty", .type = FieldType::Int32, .size = 10 },
    };
    d.indexes = {
        { .name = "By Item Code", .unique = true, .keys = { { .field = "Code" } } },
        { .name = "By Description", .keys = { { .field = "Description", .compare = KeyCompare::NoCaseStringSort } } },
        { .name = "By Barcode", .keys = { { .field = "Barcode" } } },
    };
    return d;
}

// Codes in both cases, with the characters a LIKE pattern treats specially, sharing beginnings.
const char* const Codes[] = { "SH001", "sh002", "Sh003", "sH004", "SHOVEL", "SHOVEL2", "shovel3", "SI100", "S", "A~B",
    "AB~", "AB_1", "ABX1", "A%C", "A_C", "ab%", "CAB1", "cab2", "C-1", "C 1", "Z9", "z8", "ZA" };

// The first of rows (codes in the cursor's order) that begins with text, ignoring the case of ASCII
// letters; -1 when none does.
qint64 firstBeginningWith(const QList<QVariantList>& rows, const QString& text)
{
    auto fold = [](QString s) {
        for (QChar& ch : s)
            if (ch >= u'a' && ch <= u'z')
                ch = QChar(ch.unicode() - 32);
        return s;
    };
    for (qint64 i = 0; i < rows.size(); ++i)
        if (fold(rows[i].value(0).toString()).startsWith(fold(text)))
            return i;
    return -1;
}

} // namespace

class TstTypeAheadSql : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void firstInTheOrder_data();
    void firstInTheOrder();
    void typedOverTheGrid();

private:
    DbTest::Fixture m_fixture;
    std::unique_ptr<Database> m_db;
    QString m_table;
};

void TstTypeAheadSql::initTestCase()
{
    KVEL_FRESH_DATABASE(m_fixture);
    m_db = m_fixture.open();
    const TableDictionary dict = itemsDict();
    m_db->createTable(dict);
    m_table = dict.tableName;
    QRandomGenerator rnd(7);
    const QStringList words
        = { "apple", "Bolt", "cable", "Drill", "écrou", "Filter", "glove", "Hinge", "ink", "Jar", "knife" };
    auto word = [&] { return words.at(rnd.bounded(int(words.size()))); };
    m_db->startTransaction();
    QStringList codes;
    for (const char* c : Codes)
        codes << QString::fromLatin1(c);
    // Many items of one beginning, more than the index search compares, their descriptions near the
    // end of the alphabet; a few of another beginning.
    for (int i = 0; i < 5200; ++i)
        codes << QStringLiteral("MX%1").arg(i, 5, 10, QLatin1Char('0'));
    for (int i = 0; i < 40; ++i)
        codes << QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
    for (const QString& code : std::as_const(codes)) {
        QVariantMap row { { "Code", code }, { "Qty", rnd.bounded(100) } };
        // Some descriptions and barcodes are missing; equal descriptions fall back to the row order.
        if (code.startsWith(u"MX"))
            row.insert("Description", QString(QStringLiteral("zz ") + word()));
        else if (rnd.bounded(5) != 0)
            row.insert("Description", QString(word() + u' ' + word()));
        if (rnd.bounded(3) != 0)
            row.insert("Barcode", QString::number(rnd.bounded(1000, 9999)));
        QVERIFY(DbTest::insertRow(*m_db, dict, m_table, row));
    }
    m_db->commit();
}

void TstTypeAheadSql::cleanupTestCase()
{
    m_db.reset();
}

void TstTypeAheadSql::firstInTheOrder_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QList<SortField>>("sort");
    QTest::addColumn<QString>("filter");
    using S = QList<SortField>;
    const S description { { .field = "Description" } };
    const S descriptionDown { { .field = "Description", .descending = true } };
    const S barcode { { .field = "Barcode" } };
    const S barcodeDown { { .field = "Barcode", .descending = true } };
    const S qtyThenDescription { { .field = "Qty" }, { .field = "Description", .descending = true } };
    QTest::newRow("code index") << "By Item Code" << S {} << QString();
    QTest::newRow("description index") << "By Description" << S {} << QString();
    QTest::newRow("row order") << QString::fromLatin1(SequentialAccessIndex) << S {} << QString();
    QTest::newRow("sorted on description") << "By Item Code" << description << QString();
    QTest::newRow("description descending") << "By Item Code" << descriptionDown << QString();
    QTest::newRow("barcode, nulls first") << "By Item Code" << barcode << QString();
    QTest::newRow("barcode descending") << "By Item Code" << barcodeDown << QString();
    QTest::newRow("quantity, then description down") << "By Item Code" << qtyThenDescription << QString();
    QTest::newRow("filtered quantity") << "By Item Code" << description << "Qty > 50";
    QTest::newRow("filtered no description") << "By Item Code" << barcode << "Description Is Null";
    QTest::newRow("filtered nothing") << "By Item Code" << description << "Qty > 1000";
}

// Every text is looked up through the grid's source and compared with the rows read in the order.
void TstTypeAheadSql::firstInTheOrder()
{
    QFETCH(QString, index);
    QFETCH(QList<SortField>, sort);
    QFETCH(QString, filter);
    Table table(m_db.get());
    table.setTableName(m_table);
    table.setIndexName(index);
    table.open();
    TableCursorSource source(&table);
    source.setSortOrder(sort);
    source.setFilterExpression(filter);
    const QList<QVariantList> rows = table.readRows(0, int(table.recordCount()), { "Code" });
    QCOMPARE(qint64(rows.size()), table.recordCount());

    const QStringList texts = { "SH", "SH0", "SHOVEL", "SHOVEL3", "S", "SHX", "A~", "AB~", "AB_", "A%", "A_C", "AB%",
        "C", "C-", "C ", "CAB", "Z", "ZA", "MX", "MX0", "MX051", "MX05199", "P0", "P039", "Q", "" };
    for (const QString& text : texts) {
        table.first();
        const qint64 expected = firstBeginningWith(rows, text);
        const bool found = source.locatePrefix("Code", text);
        const QByteArray what = "typed \"" + text.toUtf8() + '"';
        QVERIFY2(found == (expected >= 0), what.constData());
        if (!found)
            continue;
        QVERIFY2(table.value("Code").toString() == rows[expected].value(0).toString(),
            QByteArray(what + " landed on " + table.value("Code").toString().toUtf8() + ", the order has "
                + rows[expected].value(0).toString().toUtf8())
                .constData());
        QVERIFY2(table.currentRow() == expected, what.constData());
    }
}

// Typed over the grid: a character after which nothing matches is dropped and the record stays.
void TstTypeAheadSql::typedOverTheGrid()
{
    Table table(m_db.get());
    table.setTableName(m_table);
    table.setIndexName("By Item Code");
    table.open();
    TableCursorSource source(&table);
    source.setSortOrder({ { .field = "Description", .descending = true } });
    const QList<QVariantList> rows = table.readRows(0, int(table.recordCount()), { "Code" });
    TypeAheadSearch search(&source);
    search.setKeyField("Code");
    search.setAllLoaded(true);
    for (QChar ch : QStringLiteral("shq"))
        search.typeChar(ch);
    QCOMPARE(search.searchText(), QStringLiteral("SH"));
    QCOMPARE(table.currentRow(), firstBeginningWith(rows, "SH"));
    QVERIFY(table.value("Code").toString().startsWith(u"SH", Qt::CaseInsensitive));
}

QTEST_GUILESS_MAIN(TstTypeAheadSql)
#include "tst_typeaheadsql.moc"
