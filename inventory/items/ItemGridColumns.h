// The columns of the item window's list and of its three line lists, with the shown forms the item
// file uses: the item code with its category dash, the item type by name, the quantities of a service
// left blank, the available quantity, and the retail price by the shop's price level.
#pragma once

#include "GridColumn.h"

#include <QStringList>

struct ItemGridSettings {
    int variant = 4;
    int retailPriceLevel = 0;        // the defaults record's RetailPrice
    int catLength = 0;               // the defaults record's CatLength
    QStringList priceCaptions = {};  // DescPrice1..3
    QStringList descriptionCaptions = {}; // Description1..12
    bool recentCostValues = true;    // the user may see the recent cost
};

// The list of items ("ItmGridView"), in its designed order. The Store No column exists only in
// variant 3.
QList<GridColumn> ItemGridColumns(const ItemGridSettings& settings);
// The columns hidden when the window opens, before the user's stored layout is applied.
QStringList ItemGridHiddenColumns();
// The columns that stay hidden whatever the stored layout says ("On Hand" and "Available" in variant 4).
QStringList ItemGridForcedHidden(int variant);

// The item's transactions, its layaway lines and its purchase-order lines.
QList<GridColumn> ItemTransactionColumns(int variant);
QList<GridColumn> ItemLayawayColumns();
QList<GridColumn> ItemOrderColumns();
