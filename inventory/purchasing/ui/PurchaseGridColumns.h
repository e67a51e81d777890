// The item columns of the purchase windows' line grids: the item code with its look-up list (its "Add"
// button and the question for a code the list does not hold), the picture cell, and whether a line's
// item is found (quantity and prices take the focus only then).
//
// The quick item entry the purchase windows open for a code the item list does not hold is here too.
//
// The lines hold the fields "Code", "ItemCode" and "Picture".
#pragma once

#include "GridColumn.h"

#include <QString>
#include <functional>
#include <optional>

class CursorSource;
class QWidget;
class TData;
class Table;
class TdcxGrid;

// Answers the code entered in the quick item entry, or nothing.
using QuickEntryHook = std::function<std::optional<QString>(const QString& code)>;

struct ItemCodeLookup {
    CursorSource* itemList = nullptr;  // the items, by item code
    QString priceField;                // the list's price column and its caption
    QString priceCaption;
    int dropDownWidth = 0;             // before scaling to the screen
    // "Add": the quick entry with the box's text; the code entered, or nothing.
    std::function<std::optional<QString>(const QString& text)> addNewItem;
    // A typed code the list does not hold: the code to store, or "" to give the input up.
    std::function<QString(const QString& code)> addUnknownCode;
};

// The item code cell: shown formatted by the defaults record, typed in capitals, chosen from the list.
GridColumn ItemCodeColumn(const ItemCodeLookup& lookup, Table& defaults);
// The picture cell of the line's item.
GridColumn ItemPictureColumn(const Table& lines);
// True when the line at row holds a found item.
std::function<bool(qint64 row)> LineItemFound(const Table& lines);

// The quick entry under the grid's current cell with the code typed (grid answers the window's grid when
// the entry opens); nothing when cancelled or left empty.
QuickEntryHook QuickEntryUnderCell(TData& data, QWidget* parent, std::function<TdcxGrid*()> grid);
// The quick entry as a dialog for a code read from a file: the code as the dialog leaves it.
QuickEntryHook QuickEntryForFileCode(TData& data, QWidget* parent);
