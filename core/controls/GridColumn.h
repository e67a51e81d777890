// A column of the grid and of its exports: a field of the cursor, or a value computed from other fields
// of the same row (a type's name, a quantity left blank for a service, a price chosen by level).
//
// Column rules:
//  (1) a computed column's fields are read with the page of rows, like every other field, so it costs
//      no reading of its own, whatever the table's size;
//  (2) filtering, sorting and summing a computed column work on its filter field, a stored field, so
//      the database still does them; a computed column without one offers none of them;
//  (3) a column's name in the layouts is its field, or a computed column's own name;
//  (4) a column may show its values in a form of its own (a code with its dash, a price with its
//      currency sign); the value itself stays what the Excel export writes.
#pragma once

#include "Dictionary.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

enum class FooterSummary { None, Count, Sum };

struct GridLookup; // GridModel.h

// A computed column's value from the values of its source fields, in their order.
using ComputedCell = std::function<QVariant(const QVariantList& sourceValues)>;
// The text a column shows for a value.
using CellDisplay = std::function<QString(const QVariant& value)>;

struct GridColumn {
    QString field = {};
    QString caption = {};
    FieldType type = FieldType::ShortString;
    int width = 100; // pixels
    FooterSummary summary = FooterSummary::None;
    QStringList sourceFields = {};
    ComputedCell compute = {};
    QString filterField = {};
    // In a grid that edits in its cells:
    bool editable = false; // the cell takes typing
    bool focusable = true; // the cell can be the current one; the keys pass over one that cannot
    bool upperCase = false; // letters typed become capitals
    int maxLength = 0; // characters the cell takes; 0 no limit
    std::shared_ptr<const GridLookup> lookup = {}; // the value is chosen from a drop-down list
    // The cell's text in place of the value's own; also the footer's text of its sum.
    CellDisplay display = {};
    bool checkBox = false; // a Boolean shown as a check box rather than as a text
    // Whether the cell of a row can be current, asked again on every move; unset: as focusable says.
    std::function<bool(qint64 row)> focusableAt = {};
    // A picture cell: the picture file of a row ("" for none); its editor shows the picture in a pop-up.
    std::function<QString(qint64 row)> pictureFile = {};

    // The cell of row can be current (a row below 0: the column as a whole).
    bool focusableIn(qint64 row) const { return focusable && (!focusableAt || row < 0 || focusableAt(row)); }

    bool computed() const { return bool(compute); }
    // The stored field that filters, sorts and sums work on; empty for a computed column without one.
    QString dataField() const { return computed() ? filterField : field; }
};

// The text the column shows for a value: its own form, else the value's text (CellText).
QString ColumnText(const GridColumn& column, const QVariant& value);

// The grid's exports write the same columns.
using GridExportColumn = GridColumn;

// The fields a page of rows reads for a list of columns, and each column's value in a row so read.
class GridRowReader {
public:
    explicit GridRowReader(const QList<GridColumn>& columns = {});

    const QStringList& fields() const { return m_fields; }
    QVariant value(const QVariantList& row, int column) const;
    QVariantList values(const QVariantList& row) const;

private:
    QList<GridColumn> m_columns;
    QStringList m_fields;
    QList<QList<int>> m_at; // by column: where its field (or each source field) is in a row read
};
