// The tables behind a window that enters item lines (a receipt, a transfer out): the lines in a memory
// table of dbTmp, and the item list they are chosen from, opened by item code and by barcode.
//
//  - a new line starts with quantity 1 (the lines' fields must hold a "Quantity" field);
//  - once the owner says the entry is locked (posted), a line can no longer be added, edited or deleted;
//  - the item lists hold only what the filter lets through, by default the products (type 0) of store 0.
//
// The owner sets its own beforePost and afterPost on lines(); both are cleared before the memory table
// is closed and deleted with this object.
#pragma once

#include "Table.h"

#include <QString>
#include <functional>
#include <memory>

class TData;

class LineEntryTable {
public:
    // The products (type 0) of store 0: what a receipt or a transfer line can hold.
    static QString productFilter();
    // The field a new line gets its quantity 1 in.
    static constexpr char QuantityField[] = "Quantity";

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

private:
    std::unique_ptr<Table> m_lines;
    std::unique_ptr<Table> m_items;
    std::unique_ptr<Table> m_itemsByBarcode;
};
