// The table export: walks a row source from its first record to its last and hands every record to
// the writer of the chosen format, reporting progress as it goes.
//
// Export rules:
//  (1) a source without records writes no file, and ExportExecute answers false;
//  (2) the source is read a record at a time, never whole;
//  (3) OnExportProgress is called after every record; answering false stops the export, and the file
//      then holds, complete and readable, the records written so far;
//  (4) records that a worksheet cannot hold are left out and counted;
//  (5) a failure raises Exception (the user's text) and leaves no file of its own behind.
#pragma once

#include "ExportFields.h"

#include <QDate>
#include <QString>
#include <functional>

class ExportRowSource;

// Percent of the records done and the number of the record just written; false stops the export.
using ExportProgressFn = std::function<bool(int percent, qint64 recordNo)>;

// What the last export did.
struct ExportSummary {
    qint64 recordCount = 0;    // records in the source
    qint64 recordsWritten = 0;
    qint64 recordsLeftOut = 0; // past the last row of a worksheet
    bool stopped = false;      // stopped through OnExportProgress
};

class TExportDataSource {
public:
    ExportRowSource* DataSet = nullptr;
    QString ExportFile;
    ExportFormat ExportType = ExportFormat::Csv;
    ExportProgressFn OnExportProgress;
    QDate FileDate;  // date in a dBase header; today when not set

    bool ExportExecute();
    const ExportSummary& summary() const { return m_summary; }

private:
    ExportSummary m_summary;
};
