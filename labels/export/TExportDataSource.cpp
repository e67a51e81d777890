// The export's walk through the records.
#include "TExportDataSource.h"

#include "ExportRowSource.h"
#include "TTableExport.h"

bool TExportDataSource::ExportExecute()
{
    // Cleared first, so that an early false does not leave the figures of the last export.
    m_summary = {};
    if (!DataSet)
        return false;
    m_summary.recordCount = DataSet->recordCount();
    if (m_summary.recordCount <= 0)
        return false;

    const QList<FieldDef> fields = ExportedFields(DataSet->fields(), ExportType);
    QStringList names;
    for (const FieldDef& f : fields)
        names.append(f.name);

    // The writer opens its file here. When a later step throws, its destructor gives that file up.
    std::unique_ptr<TTableExport> writer = CreateTableExport(ExportType, ExportFile, fields, FileDate);
    DataSet->start(names);
    writer->WriteHeader();
    bool full = false;
    // After each record: false stops the walk.
    auto written = [&](bool fitted) {
        if (!fitted) {
            full = true;
            return false;
        }
        const qint64 count = ++m_summary.recordsWritten;
        if (OnExportProgress) {
            // The count was taken before the walk, so more records may arrive than were counted;
            // the percentage stops at 100. Record 50 of 200 gives 25.
            const int percent = int(qMin<qint64>(100, count * 100 / m_summary.recordCount));
            if (!OnExportProgress(percent, count)) {
                m_summary.stopped = true;
                return false;
            }
        }
        return true;
    };
    if (DataSet->givesStoredValues()) {
        QList<StoredValue> record;
        while (DataSet->nextStoredRecord(record) && written(writer->WriteStoredRecord(record))) {
        }
    } else {
        QVariantList record;
        while (DataSet->nextRecord(record) && written(writer->WriteRecord(record))) {
        }
    }
    if (full)
        m_summary.recordsLeftOut = qMax<qint64>(0, m_summary.recordCount - m_summary.recordsWritten);
    // Reached also after a stop or a full worksheet: without the footer and Close the records
    // written so far would be discarded.
    writer->WriteFooter();
    writer->Close();
    return true;
}
