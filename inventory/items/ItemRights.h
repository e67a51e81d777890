// What the item window offers, by program variant and the active user's rights: its tabs, groups,
// buttons, menu items and grid columns, and the two editing modes. Pure functions, so the window only
// applies what they answer.
//
// Policy rules:
//  (1) the General tab is always shown;
//  (2) in variant 4 (labels) the Purchases, Statistics, Monthly Sales, Transactions, Layaways and
//      Purchase Orders tabs, the transactions button and menu, the report button and the item-list
//      reports menu are never offered, whatever the rights;
//  (3) in browse mode the four editing panels follow the modify right and the item code and type are
//      locked; in entry mode (a new item) everything is open and the code editor has the focus.
#pragma once

#include <array>
#include <cstddef>

class Table;

// The rights of the active user that the item window reads (Boolean fields of "KvelUsr").
struct ItemUserRights {
    std::array<bool, 9> itmFile = {}; // ItmFile01 .. ItmFile09
    bool itmModify = false;
    bool itmAdd = false;
    bool itmDelete = false;
    bool itmReports = false;
    bool itmLabels = false;
    std::array<bool, 4> itmTrans = {}; // ItmTrans01 .. ItmTrans04

    static ItemUserRights all();
};

// The rights of the current record of the users table; none when it is closed or empty.
ItemUserRights ReadItemRights(Table& users);

enum class ItemTab { General, Information, Descriptions, Purchases, Statistics, MonthlySales, Transactions, Layaways, PurchaseOrders };
inline constexpr int ItemTabCount = 9;

// The four transaction entries of the transactions button and menu.
enum class ItemEntry { Purchase, Adjustment, PhysicalInventory, Production };

struct ItemWindowPolicy {
    std::array<bool, ItemTabCount> tabs = {}; // shown, by ItemTab
    bool retailPricesGroup = false;
    bool duplicateButton = false;
    bool reportButton = false;
    bool reportsMenu = false;
    bool labelButton = false;
    bool labelMenuItem = false;
    bool transactionsButton = false;
    bool transactionsMenu = false;
    std::array<bool, 4> entries = {}; // enabled, by ItemEntry
    bool recentCostValues = false;    // the grid's Recent Cost column shows its values
    bool costAndSupplierEditors = false; // Recent Cost and Supplier on the General tab
    bool onHandColumns = false;       // the grid's "On Hand" and "Available" columns may show
    bool storeNumber = false;         // the "Store No." group, and the grid's column in the chooser
    bool shipmentCaptions = false;    // "Supp./Store", "Monthly Shipments", "Shipped:"
    bool supplierList = false;        // the Supplier box's list is read
    bool orderTables = false;         // the layaway and purchase-order lines are read

    bool tab(ItemTab t) const { return tabs[std::size_t(t)]; }
    bool entry(ItemEntry e) const { return entries[std::size_t(e)]; }
};

ItemWindowPolicy ApplyItemRights(int variant, const ItemUserRights& rights);

// The "Quantity" group (on hand, reserved, ordered): a product item outside variant 4.
bool ShowsQuantityGroup(int variant, int itemType);

struct ItemEditMode {
    bool entry = false;              // a new item is being entered
    bool panelsEnabled = false;      // General, Retail Prices, Information, Descriptions
    bool transactionsEnabled = false;
    bool codeEditorEnabled = false;
    bool typeEditorEnabled = false;
    bool focusCodeEditor = false;
};

// Browse mode: the panels follow the modify right.
ItemEditMode ApplyModifyRight(const ItemUserRights& rights);
// Entry mode, for a new item.
ItemEditMode EnableItemEditing();
