// The fields read for a list of columns and the values of computed columns (rules in the header).
#include "GridColumn.h"

#include "CellText.h"

// Works out once which fields a page of rows must read for a list of columns, then picks the
// columns' values out of each row. The values are right only for rows read with exactly the
// reader's field list, in its order.
QString ColumnText(const GridColumn& column, const QVariant& value)
{
    return column.display ? column.display(value) : CellText(value, column.type);
}

GridRowReader::GridRowReader(const QList<GridColumn>& columns)
    : m_columns(columns)
{
    // Adds a field only when it is new, so one that several columns share is read once. Column Qty
    // and a column computed from Price and qty give fields Qty, Price and positions [0] and [1,
    // 0].
    const auto place = [this](const QString& field) {
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
                return i;
        m_fields << field;
        return int(m_fields.size() - 1);
    };
    for (const GridColumn& c : m_columns) {
        QList<int> at;
        if (c.computed()) {
            for (const QString& f : c.sourceFields)
                at << place(f);
        } else {
            at << place(c.field);
        }
        m_at << at;
    }
}

QVariant GridRowReader::value(const QVariantList& row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const GridColumn& c = m_columns.at(column);
    const QList<int>& at = m_at.at(column);
    if (!c.computed())
        return row.value(at.first());
    QVariantList sources;
    sources.reserve(at.size());
    for (int i : at)
        sources << row.value(i);
    return c.compute(sources);
}

QVariantList GridRowReader::values(const QVariantList& row) const
{
    QVariantList out;
    out.reserve(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c)
        out << value(row, c);
    return out;
}
