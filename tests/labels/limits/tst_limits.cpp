// What each limits dialog shows by report kind, item mode and program variant, and the choices its
// results give.
#include "ItemTables.h"
#include "ReportLimits.h"

#include <QTest>

// Checks the plain functions behind the limits dialogs by their return values, without opening a
// dialog or a database. Three of the tests are table-driven: Qt Test runs the slot ending in _data
// first, then calls the slot of the same name once for each row it added. A row's values reach the
// test by column name, through QFETCH for the inputs and QTEST for the expected results. The last
// test has no table and compares a few range ends directly. The slots share no state, so they can
// run in any order or alone.
class TstLimits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void choiceFollowsTheResult_data();
    void choiceFollowsTheResult();
    void printDialog10ByKind_data();
    void printDialog10ByKind();
    void itemDialogByModeAndVariant_data();
    void itemDialogByModeAndVariant();
    void rangeEnds();
};

void TstLimits::choiceFollowsTheResult_data()
{
    // QFETCH and QTEST look a column up by this string and by its type, so renaming or retyping a
    // column here means changing the test below as well.
    QTest::addColumn<int>("result");
    QTest::addColumn<QChar>("choice");
    // The results that carry a choice are character codes: 97 is the code of 'a', 98 of 'b' and 99
    // of 'c'.
    QTest::newRow("OK") << 97 << QChar(u'a');
    QTest::newRow("View") << 98 << QChar(u'b');
    QTest::newRow("Print") << 99 << QChar(u'c');
    // A null QChar means that nothing was chosen. Qt's own Accepted, 1, also belongs here, so a
    // dialog closed by a plain accept() would count as cancelled.
    QTest::newRow("Cancel") << 2 << QChar();
    QTest::newRow("Escape or close box") << 0 << QChar();
    QTest::newRow("Accepted") << 1 << QChar();
}

void TstLimits::choiceFollowsTheResult()
{
    QFETCH(int, result);
    QFETCH(QChar, choice);
    QCOMPARE(ChoiceForModalResult(result), choice);
}

void TstLimits::printDialog10ByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("view");
    QTest::addColumn<bool>("print");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("end");
    // The two possible range ends: reports keyed by a code run to fifteen Z, those keyed by a
    // number to eight nines.
    const QString letters = QString(15, u'Z');
    const QString numbers = QStringLiteral("99999999");
    QTest::newRow("2 clients") << 2 << true << true << false << "Client Limits:" << letters;
    QTest::newRow("3 suppliers") << 3 << true << true << false << "Supplier Limits:" << letters;
    QTest::newRow("4 items") << 4 << true << true << false << "Item Limits:" << letters;
    QTest::newRow("5 categories") << 5 << true << true << false << "Category Limits:" << letters;
    QTest::newRow("6 descriptions") << 6 << true << true << false << "Description Limits:" << letters;
    QTest::newRow("7 repairs") << 7 << true << true << false << "Repair Limits:" << numbers;
    QTest::newRow("8 credit notes") << 8 << true << true << false << "Credit Note Limits:" << numbers;
    // Kinds without a caption of their own expect "Category Limits" with no colon, while kind 5
    // expects one. The comparison is exact, so the two must not be merged.
    QTest::newRow("10 no caption of its own") << 10 << true << true << false << "Category Limits" << letters;
    QTest::newRow("13 OK only") << 13 << false << false << true << "Supplier Limits:" << letters;
    QTest::newRow("17 repairs, OK") << 17 << false << false << true << "Repair Limits:" << numbers;
    QTest::newRow("19 OK, own caption") << 19 << false << false << true << "Category Limits" << letters;
    // Kinds 20 and 31 switch off all three buttons. In the other rows OK never appears together
    // with View or Print.
    QTest::newRow("20 Cancel only") << 20 << false << false << false << "Category Limits" << letters;
    QTest::newRow("23 Print only") << 23 << false << true << false << "Supplier Limits:" << letters;
    QTest::newRow("28 credit notes, Print") << 28 << false << true << false << "Credit Note Limits:" << numbers;
    QTest::newRow("30 Print only") << 30 << false << true << false << "Category Limits" << letters;
    QTest::newRow("31 Cancel only") << 31 << false << false << false << "Category Limits" << letters;
}

void TstLimits::printDialog10ByKind()
{
    QFETCH(int, kind);
    const PrintDialog10Setup setup = PrintDialog10SetupFor(kind);
    QTEST(setup.viewButton, "view");
    QTEST(setup.printButton, "print");
    QTEST(setup.okButton, "ok");
    // QTEST needs the same type as the column, so the caption is turned into a QString before it
    // is compared.
    QTEST(QString::fromLatin1(setup.groupCaption), "caption");
    QTEST(setup.end, "end");
}

void TstLimits::itemDialogByModeAndVariant_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("buttons");  // of OK, View and Print, those shown
    QTest::addColumn<bool>("printBarcodes");
    QTest::addColumn<QString>("fourthBox");  // empty: hidden
    QTest::addColumn<bool>("storeGroup");
    QTest::addColumn<int>("height");
    QTest::addColumn<QStringList>("sortOrders");
    const QStringList withoutStore{KvelItm::ByItemCode, KvelItm::ByItemDescription, KvelItm::ByBarcode};
    // The list comparison is sensitive to order, so the store order has to come last.
    const QStringList all = withoutStore + QStringList{KvelItm::ByStore};
    // In these rows the mode decides the buttons, the barcode box and the fourth box. The variant
    // decides the store group, the height and the store order: mode 1 goes from 280 to 325 high
    // between variants 4 and 3, with the same buttons.
    QTest::newRow("item list, variant 4") << 1 << 4 << "View Print" << false << "" << false << 280 << withoutStore;
    QTest::newRow("worksheet, variant 4") << 2 << 4 << "View Print" << true << "Add. Descriptions" << false << 280
                                          << withoutStore;
    QTest::newRow("mode 3, variant 4") << 3 << 4 << "View Print" << false << "Add. Descriptions" << false << 280
                                       << withoutStore;
    QTest::newRow("mode 5, variant 4") << 5 << 4 << "View Print" << false << "Different Qty. Only" << false << 280
                                       << withoutStore;
    QTest::newRow("labels, variant 4") << 9 << 4 << "OK" << false << "" << false << 280 << withoutStore;
    QTest::newRow("item list, variant 3") << 1 << 3 << "View Print" << false << "" << true << 325 << all;
    QTest::newRow("worksheet, variant 3") << 2 << 3 << "View Print" << true << "Add. Descriptions" << true << 325 << all;
    QTest::newRow("labels, variant 3") << 9 << 3 << "OK" << false << "" << true << 325 << all;
}

void TstLimits::itemDialogByModeAndVariant()
{
    QFETCH(int, mode);
    QFETCH(int, variant);
    const ItemPrintDialogSetup setup = ItemPrintDialogSetupFor(mode, variant);
    // The three flags become one string in a fixed order, so an extra button fails too: OK shown
    // by mistake in mode 1 would give "OK View Print".
    QStringList buttons;
    if (setup.okButton)
        buttons << QStringLiteral("OK");
    if (setup.viewButton)
        buttons << QStringLiteral("View");
    if (setup.printButton)
        buttons << QStringLiteral("Print");
    QTEST(buttons.join(u' '), "buttons");
    QTEST(setup.printBarcodesBox, "printBarcodes");
    QTEST(QString::fromLatin1(setup.detailedCaption), "fourthBox");
    QTEST(setup.storeGroup, "storeGroup");
    QTEST(setup.heightAt96Dpi, "height");
    // The index names come from the table's dictionary, which spares this test a database.
    QStringList indexNames;
    for (const IndexDef& index : KvelItm::dictionary().indexes)
        indexNames << index.name;
    QTEST(ItemSortOrders(indexNames, setup), "sortOrders");
}

void TstLimits::rangeEnds()
{
    // Choosing the store order offers stores up to 99; any other order all codes.
    QCOMPARE(ItemRangeEndFor(QStringLiteral("By Store")), QStringLiteral("99"));
    QCOMPARE(ItemRangeEndFor(QStringLiteral("By Item Description")), QString(15, u'Z'));
    // An empty end is replaced by twelve Z, not the fifteen used for items; an end that was given
    // is kept.
    QCOMPARE(SupplierDialogEnd(QString()), QString(12, u'Z'));
    QCOMPARE(SupplierDialogEnd(QStringLiteral("ACME")), QStringLiteral("ACME"));
    QCOMPARE(PrintDialog00HeightAt96Dpi(QString()), 90);
    // Only the three defaults stand for "to the last record"; the store end is a real one.
    QVERIFY(IsDefaultRangeEnd(QString(15, u'Z')));
    QVERIFY(IsDefaultRangeEnd(QString(12, u'Z')));
    QVERIFY(IsDefaultRangeEnd(QStringLiteral("99999999")));
    QVERIFY(!IsDefaultRangeEnd(QStringLiteral("99")));
    // One Z short of a default is an ordinary end, so the length counts and not just the letter.
    QVERIFY(!IsDefaultRangeEnd(QString(14, u'Z')));
    QVERIFY(!IsDefaultRangeEnd(QString()));
}

QTEST_MAIN(TstLimits)
#include "tst_limits.moc"
