// A column of the grid and of its exports: a field of the cursor, or a value computed from other fields
// of the same row (a type's name, a quantity left blank for a service, a price chosen by level).
//
// Column rules:
//  (1) a computed column's fields are read with the page of rows, like every other field, so it costs
//      no reading of its own, whatever the table's size;
//  (2) filtering, sorting and summing a computed column work on its filter field, a stored field, so
//      the database still does them; a computed column without one offers none of them;
//  (3) a column's name in the layouts is its field, or a computed column's own name.
#pragma once

#include "Dictionary.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>

enum class FooterSummary { None, Count, Sum };

// A computed column's value from the values of its source fields, in their order.
using ComputedCell = std::function<QVariant(const QVariantList& sourceValues)>;

struct GridColumn {
    QString field = {};
    QString caption = {};
    FieldType type = FieldType::ShortString;
    int width = 100; // pixels
    FooterSummary summary = FooterSummary::None;
    QStringList sourceFields = {};
    ComputedCell compute = {};
    QString filterField = {};
    bool checkBox = false; // a Boolean shown as a check box rather than as a text

    bool computed() const { return bool(compute); }
    // The stored field that filters, sorts and sums work on; empty for a computed column without one.
    QString dataField() const { return computed() ? filterField : field; }
};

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
