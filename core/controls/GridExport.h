// The grid's exports: every record the grid sees (not only the screen's), its shown columns in their
// order, written as text, as an HTML table or as an Excel worksheet. Records are read a page at a time,
// so a large table is written without being held in memory.
//
// Export rules:
//  (1) the file written takes the format's extension ("txt", "xls", "html") in place of the one chosen;
//  (2) text: one line per record, each column padded to the width of its longest text (caption
//      included) and one blank between columns; UTF-8 with CR LF line ends;
//  (3) HTML: one table with the captions as header cells, texts escaped, UTF-8;
//  (4) Excel: a worksheet holds the caption row and at most ExcelRecordLimit records; the caller asks
//      before exporting more (ExcelOverflowMessage), and the writer then stops at the limit;
//  (5) the file is written whole to a temporary file and renamed, so a failure leaves no half file;
//      a failure raises Exception "Unable to write to <file>".
#pragma once

#include "CursorSource.h"
#include "GridColumn.h"

#include <QList>
#include <QString>
#include <functional>

// A worksheet holds 65,535 rows: the caption row and 65,534 records.
inline constexpr qint64 ExcelRecordLimit = 65534;

// fileName with its extension replaced (or added).
QString ExportFileName(const QString& fileName, const QString& extension);

// Each returns the name of the file written.
QString ExportGridToText(CursorSource& source, const QList<GridExportColumn>& columns, const QString& fileName);
QString ExportGridToHtml(CursorSource& source, const QList<GridExportColumn>& columns, const QString& fileName);
QString ExportGridToExcel(CursorSource& source, const QList<GridExportColumn>& columns, const QString& fileName);

// The question asked before an Excel export of more records than a worksheet holds.
QString ExcelOverflowMessage(qint64 recordCount);

// The worksheet writer: the file, the columns, and a pull of the next record's values (false at the
// end). The built-in writer makes a BIFF worksheet of LABEL and NUMBER cells; the table export engine
// may put its own in place.
using GridExcelWriter = std::function<void(const QString& fileName, const QList<GridExportColumn>& columns,
    const std::function<bool(QVariantList& record)>& nextRecord)>;
void SetGridExcelWriter(GridExcelWriter writer);
