// What the item window offers by program variant and the user's rights, as a table of cases: tabs,
// groups, buttons, menus and columns, and the browse and entry modes.
#include "ItemRights.h"

#include <QtTest>

namespace {

// Rights from a list of names: "ItmFile01".."ItmFile09", "ItmTrans01".."ItmTrans04", "Modify", "Add",
// "Delete", "Reports", "Labels", or "all".
ItemUserRights rightsOf(const QStringList& names)
{
    // Only a list holding exactly the one name "all" grants everything. Beside other names, "all"
    // matches no branch below and adds nothing.
    if (names == QStringList { "all" })
        return ItemUserRights::all();
    ItemUserRights r;
    for (const QString& name : names) {
        // The last digit counts from one and the array from zero, so "ItmFile07" sets itmFile[6].
        // A name given here must end in 1 to 9, and an ItmTrans name in 1 to 4.
        if (name.startsWith(u"ItmFile0"))
            r.itmFile[size_t(name.right(1).toInt() - 1)] = true;
        else if (name.startsWith(u"ItmTrans0"))
            r.itmTrans[size_t(name.right(1).toInt() - 1)] = true;
        else if (name == u"Modify")
            r.itmModify = true;
        else if (name == u"Add")
            r.itmAdd = true;
        else if (name == u"Delete")
            r.itmDelete = true;
        else if (name == u"Reports")
            r.itmReports = true;
        else if (name == u"Labels")
            r.itmLabels = true;
    }
    return r;
}

// The tabs shown, one letter each: General, Information, Descriptions, Purchases, Statistics, Monthly
// sales, Transactions, Layaways, purchase Orders.
QString tabsOf(const ItemWindowPolicy& p)
{
    // Position in this string is the tab index, so the letters must stay in the order of the
    // policy's tabs array, with one letter for each of the ItemTabCount tabs. With only indexes 0
    // and 6 on, the result is "GT".
    const char letters[] = "GIDPSMTLO";
    QString shown;
    for (int t = 0; t < ItemTabCount; ++t)
        if (p.tabs[size_t(t)])
            shown += QLatin1Char(letters[t]);
    return shown;
}

// What else is offered, by name.
QStringList offersOf(const ItemWindowPolicy& p)
{
    QStringList offers;
    // An offer reached by both a button and a menu gets its name only when both flags are on, so a
    // row that expects "reports" fails if either one is missing.
    const struct {
        bool on;
        const char* name;
    } flags[] = {
        { p.retailPricesGroup, "retail prices" },
        { p.duplicateButton, "duplicate" },
        { p.reportButton && p.reportsMenu, "reports" },
        { p.labelButton && p.labelMenuItem, "label" },
        { p.transactionsButton && p.transactionsMenu, "transactions" },
        { p.entry(ItemEntry::Purchase), "purchase" },
        { p.entry(ItemEntry::Adjustment), "adjustment" },
        { p.entry(ItemEntry::PhysicalInventory), "count" },
        { p.entry(ItemEntry::Production), "production" },
        { p.recentCostValues, "recent cost values" },
        { p.costAndSupplierEditors, "cost and supplier editors" },
        { p.onHandColumns, "on hand columns" },
        { p.storeNumber, "store number" },
        { p.shipmentCaptions, "shipments" },
        { p.supplierList, "supplier list" },
        { p.orderTables, "order lines" },
    };
    // Names come out in table order, and policy() compares whole lists, order included. The
    // expected lists in policy_data() must therefore follow the order of the table above, and a
    // new flag needs its name at the matching place in those rows.
    for (const auto& f : flags)
        if (f.on)
            offers << QLatin1String(f.name);
    return offers;
}

} // namespace

class TstItemRights : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a slot with its data by name: policy_data() runs first, then policy() once for
    // each row. Renaming one means renaming the other.
    void policy_data();
    void policy();
    void modes();
    void quantityGroup_data();
    void quantityGroup();
};

void TstItemRights::policy_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<QStringList>("rights");
    QTest::addColumn<QString>("tabs");
    QTest::addColumn<QStringList>("offers");

    // Used for the row with every right. Reports, transactions, on hand columns and order lines
    // are absent even then, because variant 4 withholds them whatever the user may do.
    const QStringList labelsVariant { "retail prices", "duplicate", "label", "purchase", "adjustment", "count",
        "production", "recent cost values", "cost and supplier editors", "supplier list" };
    QTest::newRow("labels, every right") << 4 << QStringList { "all" } << "GID" << labelsVariant;
    // What is left without any right: the General tab and the two offers that variant 4 gives to
    // everyone.
    QTest::newRow("labels, no right") << 4 << QStringList() << "G" << QStringList { "cost and supplier editors",
        "supplier list" };
    // Reports and ItmFile07 add nothing in this variant, neither the reports offer nor the T tab,
    // while ItmTrans01 still adds purchase.
    QTest::newRow("labels, reports and entries granted stay hidden")
        << 4 << QStringList { "Reports", "ItmTrans01", "ItmFile07" } << "G"
        << QStringList { "purchase", "cost and supplier editors", "supplier list" };
    QTest::newRow("labels, descriptions only") << 4 << QStringList { "ItmFile03", "Labels" } << "GD"
                                               << QStringList { "label", "cost and supplier editors", "supplier list" };
    // Variant 3 offers what variant 1 does, plus the store number and the shipment captions.
    // Neither has the cost and supplier editors or the supplier list of variant 4.
    QTest::newRow("stores, every right")
        << 3 << QStringList { "all" } << "GIDPSMTLO"
        << QStringList { "retail prices", "duplicate", "reports", "label", "transactions", "purchase", "adjustment",
               "count", "production", "recent cost values", "on hand columns", "store number", "shipments",
               "order lines" };
    QTest::newRow("full, every right")
        << 1 << QStringList { "all" } << "GIDPSMTLO"
        << QStringList { "retail prices", "duplicate", "reports", "label", "transactions", "purchase", "adjustment",
               "count", "production", "recent cost values", "on hand columns", "order lines" };
    QTest::newRow("full, no right") << 1 << QStringList() << "G" << QStringList { "on hand columns", "order lines" };
    // ItmFile07 brings both the T tab and the transactions offer, and ItmTrans03 brings count. The
    // last two offers come with the variant, as the row without rights shows.
    QTest::newRow("full, one tab and one entry")
        << 1 << QStringList { "ItmFile07", "ItmTrans03" } << "GT"
        << QStringList { "transactions", "count", "on hand columns", "order lines" };
    // Rights 4, 6, 8 and 9 open P, M, L and O, the letters at those places in "GIDPSMTLO". G needs
    // no right. Without ItmFile05 there is no S tab and no recent cost values.
    QTest::newRow("full, statistics without cost column")
        << 1 << QStringList { "ItmFile04", "ItmFile06", "ItmFile08", "ItmFile09" } << "GPMLO"
        << QStringList { "on hand columns", "order lines" };
    QTest::newRow("full, recent cost right") << 1 << QStringList { "ItmFile05", "ItmFile01" } << "GS"
                                             << QStringList { "retail prices", "recent cost values", "on hand columns",
                                                    "order lines" };
}

void TstItemRights::policy()
{
    // Each QFETCH must repeat the name and type of a column added in policy_data(), or the test
    // stops at run time.
    QFETCH(int, variant);
    QFETCH(QStringList, rights);
    QFETCH(QString, tabs);
    QFETCH(QStringList, offers);
    const ItemWindowPolicy p = ApplyItemRights(variant, rightsOf(rights));
    QCOMPARE(tabsOf(p), tabs);
    QCOMPARE(offersOf(p), offers);
}

void TstItemRights::modes()
{
    ItemUserRights reader;
    ItemUserRights writer;
    writer.itmModify = true;
    const ItemEditMode browseReader = ApplyModifyRight(reader);
    const ItemEditMode browseWriter = ApplyModifyRight(writer);
    // Entry mode is built without any rights, so one check covers both users.
    const ItemEditMode entry = EnableItemEditing();

    // Without the Modify right the panels are locked, but the transactions stay usable while
    // browsing.
    QVERIFY(!browseReader.entry && !browseReader.panelsEnabled && browseReader.transactionsEnabled);
    QVERIFY(!browseReader.codeEditorEnabled && !browseReader.typeEditorEnabled && !browseReader.focusCodeEditor);
    // The Modify right opens the panels only. Code and type stay locked in browsing for the writer
    // too, and open in entry mode.
    QVERIFY(browseWriter.panelsEnabled && !browseWriter.codeEditorEnabled && !browseWriter.typeEditorEnabled);
    // Entry mode reverses browsing: transactions are switched off while the code and type editors
    // open and the code editor takes the focus.
    QVERIFY(entry.entry && entry.panelsEnabled && !entry.transactionsEnabled);
    QVERIFY(entry.codeEditorEnabled && entry.typeEditorEnabled && entry.focusCodeEditor);
}

void TstItemRights::quantityGroup_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("shown");
    // The group needs both a fitting variant and a fitting type: type 0 is shown in variants 1 and
    // 3 but not in 4, and type 1 is hidden even in variant 1.
    QTest::newRow("product, labels") << 4 << 0 << false;
    QTest::newRow("product, full") << 1 << 0 << true;
    QTest::newRow("service, full") << 1 << 1 << false;
    QTest::newRow("product, stores") << 3 << 0 << true;
}

void TstItemRights::quantityGroup()
{
    QFETCH(int, variant);
    QFETCH(int, type);
    QFETCH(bool, shown);
    QCOMPARE(ShowsQuantityGroup(variant, type), shown);
}

QTEST_GUILESS_MAIN(TstItemRights)
#include "tst_itemrights.moc"
