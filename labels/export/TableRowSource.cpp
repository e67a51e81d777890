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
    const TableDictionary& dictionary = m_table.dictionary();
    m_columns.clear();
    for (const QString& name : fieldNames)
        m_columns.append(dictionary.fieldIndex(name));
    m_table.first();
    m_started = true;
}

bool TableRowSource::nextRecord(QVariantList& values)
{
    if (!m_started)
        m_table.next();
    m_started = false;
    if (m_table.eof())
        return false;
    values.resize(m_columns.size());
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        values[i] = m_columns[i] >= 0 ? m_table.field(m_columns[i]).value() : QVariant();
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
