// The item window's rights and variant policy (rules in the header).
#include "ItemRights.h"

#include "Schema.h"
#include "Table.h"

namespace {

// Turns a user's rights and the program variant into plain flags for the window. ReadItemRights
// copies the rights out of the users table, and ApplyItemRights combines them with the variant to
// decide which tabs, buttons and lists appear. The last two functions give the editor states for
// browsing and for entering a new item. Nothing is stored between calls, so a change of user or
// variant needs the policy computed again.
constexpr int LabelsVariant = 4;
constexpr int StoresVariant = 3;

bool right(Table& users, const QString& field)
{
    return users.value(field).toBool();
}

} // namespace

ItemUserRights ItemUserRights::all()
{
    ItemUserRights r;
    r.itmFile.fill(true);
    r.itmTrans.fill(true);
    r.itmModify = r.itmAdd = r.itmDelete = r.itmReports = r.itmLabels = true;
    return r;
}

ItemUserRights ReadItemRights(Table& users)
{
    ItemUserRights r;
    // A closed or empty table returns the default rights without reading any field.
    if (!users.active() || users.isEmpty())
        return r;
    // Position matters: ApplyItemRights uses these rights by index, so a name moved here would
    // give its right to another tab.
    const char* const files[] = { KvelUsr::ItmFile01, KvelUsr::ItmFile02, KvelUsr::ItmFile03, KvelUsr::ItmFile04,
        KvelUsr::ItmFile05, KvelUsr::ItmFile06, KvelUsr::ItmFile07, KvelUsr::ItmFile08, KvelUsr::ItmFile09 };
    for (size_t i = 0; i < r.itmFile.size(); ++i)
        r.itmFile[i] = right(users, QLatin1String(files[i]));
    const char* const trans[] = { KvelUsr::ItmTrans01, KvelUsr::ItmTrans02, KvelUsr::ItmTrans03, KvelUsr::ItmTrans04 };
    for (size_t i = 0; i < r.itmTrans.size(); ++i)
        r.itmTrans[i] = right(users, QLatin1String(trans[i]));
    r.itmModify = right(users, QLatin1String(KvelUsr::ItmModify));
    r.itmAdd = right(users, QLatin1String(KvelUsr::ItmAdd));
    r.itmDelete = right(users, QLatin1String(KvelUsr::ItmDelete));
    r.itmReports = right(users, QLatin1String(KvelUsr::ItmReports));
    r.itmLabels = right(users, QLatin1String(KvelUsr::ItmLabels));
    return r;
}

ItemWindowPolicy ApplyItemRights(int variant, const ItemUserRights& rights)
{
    const bool labels = variant == LabelsVariant;
    ItemWindowPolicy p;
    auto setTab = [&p](ItemTab t, bool shown) { p.tabs[size_t(t)] = shown; };
    setTab(ItemTab::General, true);
    setTab(ItemTab::Information, rights.itmFile[1]);
    setTab(ItemTab::Descriptions, rights.itmFile[2]);
    // The order follows the rights from index 3: Purchases uses 3, Statistics 4, and so on to
    // PurchaseOrders at 8. Variant 4 hides all six whatever the rights say.
    const ItemTab others[] = { ItemTab::Purchases, ItemTab::Statistics, ItemTab::MonthlySales, ItemTab::Transactions,
        ItemTab::Layaways, ItemTab::PurchaseOrders };
    for (size_t i = 0; i < std::size(others); ++i)
        setTab(others[i], !labels && rights.itmFile[3 + i]);
    p.retailPricesGroup = rights.itmFile[0];
    p.duplicateButton = rights.itmAdd;
    p.reportButton = p.reportsMenu = !labels && rights.itmReports;
    p.labelButton = p.labelMenuItem = rights.itmLabels;
    bool anyEntry = false;
    for (size_t i = 0; i < p.entries.size(); ++i) {
        p.entries[i] = rights.itmTrans[i];
        anyEntry = anyEntry || rights.itmTrans[i];
    }
    // One permitted entry is enough to show the button and menu; the individual entries keep their
    // own flags.
    p.transactionsButton = p.transactionsMenu = !labels && anyEntry;
    // Shares its right with the Statistics tab, but is not switched off in variant 4.
    p.recentCostValues = rights.itmFile[4];
    p.costAndSupplierEditors = labels;
    p.onHandColumns = !labels;
    p.storeNumber = variant == StoresVariant;
    p.shipmentCaptions = variant == StoresVariant;
    // Matches the cursors ItemFileLogic opens: suppliers in variant 4, layaway and purchase-order
    // lines in the others.
    p.supplierList = labels;
    p.orderTables = !labels;
    return p;
}

// Only type 0 qualifies, so a service (type 1) never shows the group.
bool ShowsQuantityGroup(int variant, int itemType)
{
    return variant != LabelsVariant && itemType == 0;
}

// The code and type editors stay closed even with the modify right, which opens only the panels.
ItemEditMode ApplyModifyRight(const ItemUserRights& rights)
{
    return ItemEditMode { .entry = false,
        .panelsEnabled = rights.itmModify,
        .transactionsEnabled = true,
        .codeEditorEnabled = false,
        .typeEditorEnabled = false,
        .focusCodeEditor = false };
}

// Takes no rights, so a user who may add but not modify still gets open panels for a new item.
// Transactions stay off during entry.
ItemEditMode EnableItemEditing()
{
    return ItemEditMode { .entry = true,
        .panelsEnabled = true,
        .transactionsEnabled = false,
        .codeEditorEnabled = true,
        .typeEditorEnabled = true,
        .focusCodeEditor = true };
}
