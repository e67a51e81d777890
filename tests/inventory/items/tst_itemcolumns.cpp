// The item list's computed columns on rows as a page reads them: the type by name, a service's
// quantities left blank, the available quantity, the retail price by level with its shown form and the
// field its filter works on, and the code with its category dash.
#include "Currency.h"
#include "GridColumn.h"
#include "ItemGridColumns.h"

#include <QtTest>

namespace {

// One item row as the page reads it for the columns.
QVariantList rowFor(const GridRowReader& reader, const QVariantMap& values)
{
    // The reader finds values by position, so the row must follow the order of reader.fields(). A
    // field missing from the map becomes an invalid QVariant.
    QVariantList row;
    for (const QString& field : reader.fields())
        row << values.value(field);
    return row;
}

QVariant money(qint64 cents)
{
    return QVariant::fromValue(Currency::fromCents(cents));
}

} // namespace

// No database is needed: ItemGridColumns gives the columns, GridRowReader says which fields they
// read and computes a cell from such a row, and ColumnText turns the cell into the text shown.
class TstItemColumns : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shownTexts_data();
    void shownTexts();
    void retailPriceFiltersItsLevel_data();
    void retailPriceFiltersItsLevel();
    void columnsOfTheVariant();
};

void TstItemColumns::shownTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("shown");
    QTest::newRow("product type") << 0 << "Type" << "Product";
    QTest::newRow("service type") << 1 << "Type" << "Service";
    QTest::newRow("product on hand") << 0 << "QtyOnHand" << "12.5";
    // The service row carries the same 12.5 as the product, so the blank comes from its type and
    // not from a missing quantity.
    QTest::newRow("service on hand blank") << 1 << "QtyOnHand" << "";
    QTest::newRow("product available") << 0 << "Available" << "9.5"; // 12.5 - 5 + 2
    QTest::newRow("service available blank") << 1 << "Available" << "";
    QTest::newRow("service counted blank") << 1 << "QtyCounted" << "";
    QTest::newRow("product counted") << 0 << "QtyCounted" << "3";
    // The stored code has no dash. With catLength 3 it is put in after the third character of
    // "BEV123".
    QTest::newRow("code with its category dash") << 0 << "Code" << "BEV-123";
    QTest::newRow("retail price") << 0 << "RetailPrice" << "$1,234.50";
}

void TstItemColumns::shownTexts()
{
    QFETCH(int, type);
    QFETCH(QString, column);
    QFETCH(QString, shown);
    const QList<GridColumn> columns = ItemGridColumns({ .variant = 1, .retailPriceLevel = 0, .catLength = 3 });
    const GridRowReader reader(columns);
    const QVariantList row = rowFor(reader,
        { { "Code", "BEV123" }, { "Type", type }, { "QtyOnHand", 12.5 }, { "QtyLayAway", 5.0 }, { "QtyOrdered", 2.0 },
            { "QtyCounted", 3.0 }, { "RegularPrice", money(123450) } });
    int at = -1;
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).field == column)
            at = c;
    // A column that is not found leaves -1, and the check ends the test before that is used as an
    // index.
    QVERIFY(at >= 0);
    QCOMPARE(ColumnText(columns.at(at), reader.value(row, at)), shown);
}

void TstItemColumns::retailPriceFiltersItsLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");
    QTest::newRow("regular") << 0 << "RegularPrice" << "$1.00";
    QTest::newRow("MSR") << 1 << "MSRPrice" << "$2.00";
    QTest::newRow("wholesale") << 2 << "WholesalePrice" << "$3.00";
    // A level other than 1 or 2 falls back to the regular price.
    QTest::newRow("any other level") << 7 << "RegularPrice" << "$1.00";
}

void TstItemColumns::retailPriceFiltersItsLevel()
{
    QFETCH(int, level);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    const QList<GridColumn> columns = ItemGridColumns({ .variant = 4, .retailPriceLevel = level });
    const GridRowReader reader(columns);
    int at = -1;
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).field == "RetailPrice")
            at = c;
    // The three prices differ, so the shown amount tells which field was read.
    const QVariantList row
        = rowFor(reader, { { "RegularPrice", money(100) }, { "MSRPrice", money(200) }, { "WholesalePrice", money(300) } });
    // RetailPrice is computed and not stored, so a filter on it has to work on the stored price of
    // the level.
    QCOMPARE(columns.at(at).dataField(), field);
    QCOMPARE(ColumnText(columns.at(at), reader.value(row, at)), shown);
    // Only that price is read for the column.
    QVERIFY(reader.fields().contains(field));
}

void TstItemColumns::columnsOfTheVariant()
{
    const auto names = [](const QList<GridColumn>& columns) {
        QStringList n;
        for (const GridColumn& c : columns)
            n << c.field;
        return n;
    };
    QVERIFY(names(ItemGridColumns({ .variant = 3 })).contains("StoreNo"));
    QVERIFY(!names(ItemGridColumns({ .variant = 4 })).contains("StoreNo"));
    // Variant 4 keeps the two quantity columns in its list but forces them hidden; variant 1 hides
    // none.
    QCOMPARE(ItemGridForcedHidden(4), (QStringList { "QtyOnHand", "Available" }));
    QVERIFY(ItemGridForcedHidden(1).isEmpty());
    // Without the right, the recent cost shows nothing and reads nothing.
    const QList<GridColumn> hidden = ItemGridColumns({ .variant = 1, .recentCostValues = false });
    const GridRowReader reader(hidden);
    // The column itself may stay, but its field is not requested, so the cost never gets into the
    // row.
    QVERIFY(!reader.fields().contains("RecentCost"));
    // Both variants have the same number of transaction columns, so position 6 is the same column
    // under two captions.
    QCOMPARE(names(ItemTransactionColumns(3)).size(), names(ItemTransactionColumns(1)).size());
    QCOMPARE(ItemTransactionColumns(3).at(6).caption, QStringLiteral("Supp./Store"));
    QCOMPARE(ItemTransactionColumns(1).at(6).caption, QStringLiteral("Supplier"));
    const GridRowReader lines(ItemTransactionColumns(1));
    // The second value of the row is the transaction type, and its number 4 is shown in words.
    QCOMPARE(lines.value(QVariantList { QVariant(), 4 }, 1).toString(), QStringLiteral("Phy. Inv."));
}

QTEST_GUILESS_MAIN(TstItemColumns)
#include "tst_itemcolumns.moc"
