// The tables behind a window that enters item lines (a receipt, a transfer out): the lines in a memory
// table of dbTmp, and the item list they are chosen from, opened by item code and by barcode.
//
//  - a new line starts with quantity 1 (the lines' fields must hold a "Quantity" field);
//  - once the owner says the entry is locked (posted), a line can no longer be added, edited or deleted;
//  - the item lists hold only what the filter lets through, by default the products (type 0) of store 0;
//  - the lines' fields hold "Code" (the code as typed) and "ItemCode" (the code of the item found); a line
//    whose code is empty is never kept pending, and only a line whose item is found lets its other cells
//    take the focus.
//
// The owner sets its own beforePost and afterPost on lines(); both are cleared before the memory table
// is closed and deleted with this object.
#pragma once

#include "Table.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class TData;

class LineEntryTable {
public:
    // The products (type 0) of store 0: what a receipt or a transfer line can hold.
    static QString productFilter();
    // The field a new line gets its quantity 1 in.
    static constexpr char QuantityField[] = "Quantity";
    // The line's code as typed, and the code of the item it found.
    static constexpr char CodeField[] = "Code";
    static constexpr char ItemCodeField[] = "ItemCode";
    // The quick item entry opened for a code: the code of the item entered, or nothing.
    using QuickEntry = std::function<std::optional<QString>(const QString& code)>;

    // The memory table is created from linesDictionary on data.dbTmp and opened; the two item cursors are
    // opened on data.dbKvel, filtered by itemFilter. locked answers true once the entry is posted.
    LineEntryTable(TData& data, const TableDictionary& linesDictionary, std::function<bool()> locked,
                   const QString& itemFilter = productFilter());
    ~LineEntryTable();
    LineEntryTable(const LineEntryTable&) = delete;
    LineEntryTable& operator=(const LineEntryTable&) = delete;

    Table& lines() const { return *m_lines; }
    Table& items() const { return *m_items; }
    Table& itemsByBarcode() const { return *m_itemsByBarcode; }

    // The line rules of the entry windows; open says whether the entry takes changes at the moment (the
    // owner's own answer: it may differ from the lock while the owner loads its lines).
    //
    // Entering the grid of an open entry without lines appends one.
    void enterLines(bool open);
    // The current line's item is found in the item list: its quantity and price cells take the focus.
    bool lineFocusable() const;
    // A new line still without a code is given up (before a save, a posting, a close).
    void dropEmptyPendingLine();
    // Both item lists read again (after an item was added or changed elsewhere).
    void refreshItems();
    // "Add" of the item code cell: quickEntry with the cell's text, the item lists read again, then the
    // code entered put into the current line by fill (the line in edit or insert state; a first line
    // appended on an empty entry). The code, or nothing when the entry is not open, there is no quick
    // entry, or it was closed without an item.
    std::optional<QString> addNewItem(bool open, const QString& text, const QuickEntry& quickEntry,
                                      const std::function<void(const QString& code)>& fill);

private:
    std::unique_ptr<Table> m_lines;
    std::unique_ptr<Table> m_items;
    std::unique_ptr<Table> m_itemsByBarcode;
};
