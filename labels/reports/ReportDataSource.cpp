// The record sources of a report.
#include "ReportDataSource.h"

#include "Table.h"

ReportDataSource::~ReportDataSource() = default;

bool TableDataSource::first()
{
    m_table.first();
    return !m_table.eof();
}

bool TableDataSource::next()
{
    m_table.next();
    return !m_table.eof();
}

qint64 TableDataSource::count()
{
    return m_table.recordCount();
}

bool ListDataSource::first()
{
    // Row 0 is set even when the count is 0, so row() means something only after first() or next()
    // has answered true.
    m_row = 0;
    return m_row < m_count;
}

bool ListDataSource::next()
{
    ++m_row;
    return m_row < m_count;
}
