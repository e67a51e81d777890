// Rows in memory as an export source.
#include "ExportRowSource.h"

MemoryRowSource::MemoryRowSource(QList<FieldDef> fields, QList<QVariantList> rows)
    : m_fields(std::move(fields))
    , m_rows(std::move(rows))
{
}

// Names are resolved to column indexes once here, so that nextRecord only has to index. Case is
// ignored and the first match wins. An unknown name keeps its place as -1, so that the later
// values stay in the requested order.
void MemoryRowSource::start(const QStringList& fieldNames)
{
    m_columns.clear();
    for (const QString& name : fieldNames) {
        int column = -1;
        for (int i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0) {
                column = i;
                break;
            }
        }
        m_columns.append(column);
    }
    m_next = 0;
}

bool MemoryRowSource::nextRecord(QVariantList& values)
{
    if (m_next >= m_rows.size())
        return false;
    const QVariantList& row = m_rows[m_next++];
    values.resize(m_columns.size());
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const int column = m_columns[i];
        // An unknown column, or a row too short for it, gives a null value.
        values[i] = column >= 0 && column < row.size() ? row[column] : QVariant();
    }
    return true;
}
