// The table cursor as an export source.
#include "TableRowSource.h"

#include "Table.h"
#include "dUtils06.h"

TableRowSource::TableRowSource(Table& table)
    : m_table(table)
{
}

QList<FieldDef> TableRowSource::fields() const
{
    return m_table.dictionary().fields;
}

qint64 TableRowSource::recordCount()
{
    return m_table.recordCount();
}

void TableRowSource::start(const QStringList& fieldNames)
{
    m_fieldNames = fieldNames;
    m_block.clear();
    m_inBlock = 0;
    m_nextRow = 0;
    m_atEnd = false;
}

bool TableRowSource::nextRecord(QVariantList& values)
{
    if (m_inBlock >= m_block.size()) {
        if (m_atEnd)
            return false;
        m_block = m_table.readRows(m_nextRow, BlockSize, m_fieldNames);
        m_inBlock = 0;
        m_nextRow += m_block.size();
        m_atEnd = m_block.size() < BlockSize;
        if (m_block.isEmpty())
            return false;
    }
    values = std::move(m_block[m_inBlock++]);
    return true;
}

ExportSummary ExportTable(Database& db, const QString& tableName, ExportFormat format, const QString& exportFile,
                          const ExportProgressFn& progress, QDate fileDate)
{
    std::unique_ptr<Table> table = OpenTable(db, tableName, QString(), true);
    TableRowSource source(*table);
    TExportDataSource exporter;
    exporter.DataSet = &source;
    exporter.ExportFile = exportFile;
    exporter.ExportType = format;
    exporter.OnExportProgress = progress;
    exporter.FileDate = fileDate;
    exporter.ExportExecute();
    return exporter.summary();
}

QString ExportFileName(const QString& exportDir, const QString& tableName, ExportFormat format)
{
    return DirStr(exportDir) + tableName + ExportFileExtension(format);
}
