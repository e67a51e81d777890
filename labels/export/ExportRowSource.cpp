// Rows in memory as an export source.
#include "ExportRowSource.h"

MemoryRowSource::MemoryRowSource(QList<FieldDef> fields, QList<QVariantList> rows)
    : m_fields(std::move(fields))
    , m_rows(std::move(rows))
{
}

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

QList<QVariantList> MemoryRowSource::nextPage(int maxRows)
{
    QList<QVariantList> page;
    for (; m_next < m_rows.size() && page.size() < maxRows; ++m_next) {
        const QVariantList& row = m_rows[m_next];
        QVariantList values;
        values.reserve(m_columns.size());
        for (int column : m_columns)
            values.append(column >= 0 && column < row.size() ? row[column] : QVariant());
        page.append(std::move(values));
    }
    return page;
}
