// Saving a report's pages: as a report file of our own, or exported as PDF, CSV, HTML, an Excel
// worksheet, RTF, SVG pictures or plain text. Every export reads the finished pages (ReportDocument.h).
//
// Export rules:
//  (1) PDF and SVG are the pages as painted (ReportPageRenderer); fonts are embedded in the PDF; SVG
//      writes one file per page: the name chosen, then name-2.svg, name-3.svg, ...;
//  (2) CSV and Excel hold rows: the column captions once (the first column-header band), then one row
//      per detail, group header, group footer and summary band, one cell per item in the order the
//      report defines them (the lines of a memo joined by blanks), each with its whole value even where
//      the page shows it cut to its column. CSV separates with "," and is UTF-8;
//      Excel keeps the numbers of numeric fields as numbers and leaves out rows past 65,534;
//  (3) HTML is one page with every text in place, escaped; text puts each page on a character grid,
//      pages separated by form feeds; RTF holds the same lines with a page break per page;
//  (4) every file goes through QSaveFile: an existing file is replaced only when the whole file was
//      written; a failure raises Exception "Unable to write to <file>".
#pragma once

#include "ReportDocument.h"

#include <QString>
#include <QStringList>

#include <span>

enum class ReportFormat { ReportFile, Pdf, Csv, Html, Excel, Rtf, Svg, Text };

struct ReportSaveType {
    ReportFormat format;
    const char* description; // the file type as the save dialog lists it (translated when shown)
    const char* extension; // without the dot
};

// In the order the save dialog offers them: the report file first.
std::span<const ReportSaveType> ReportSaveTypes();
// "Report file (*.QRP)" for the dialog, translated.
QString SaveTypeFilter(const ReportSaveType& type);

// Saves the pages as `format`. Answers a note for the user (the Excel rows left out), empty when there is
// none. Raises Exception when the file cannot be written.
QString SaveReportAs(const ReportDocument& document, ReportFormat format, const QString& fileName);

void ExportPdf(const ReportDocument& document, const QString& fileName);
void ExportCsv(const ReportDocument& document, const QString& fileName);
void ExportHtml(const ReportDocument& document, const QString& fileName);
// Answers the note about rows left out, or nothing.
QString ExportExcel(const ReportDocument& document, const QString& fileName);
void ExportRtf(const ReportDocument& document, const QString& fileName);
// Answers the files written.
QStringList ExportSvg(const ReportDocument& document, const QString& fileName);
void ExportText(const ReportDocument& document, const QString& fileName);

// The rows of rule 2, for the exports that keep rows.
struct ReportRowCell {
    QString text;
    bool hasNumber = false;
    double number = 0.0;
};
struct ReportRows {
    QList<ReportRowCell> captions;
    QList<QList<ReportRowCell>> rows;
};
ReportRows CollectReportRows(const ReportDocument& document);

// Each page as lines of a character grid (rule 3).
QList<QStringList> ReportTextPages(const ReportDocument& document);
