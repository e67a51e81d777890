// Printing reports on the application's printer: the print set-up dialog, the finished pages of a
// report, and a report run straight to the printer with its progress and a Cancel button. Pages are
// painted whole (the printer's full page) by the report engine's one renderer.
#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QWidget;
class Report;
class ReportDocument;

// The print set-up (printer, pages, copies, ...) on `printer`; false when cancelled. Tests replace the
// dialog with SetPrintSetupDialog.
using PrintSetupDialog = std::function<bool(QPrinter& printer, QWidget* parent)>;
void SetPrintSetupDialog(PrintSetupDialog dialog);
bool RunPrintSetup(QPrinter& printer, QWidget* parent);

// Prints the pages (within the printer's page range) as one job named by the document's title (through
// PrintJob, so a printer that fails never passes for printed). False when the job failed; its text, with
// the printer's reason, is shown through the dialog seam.
bool PrintDocument(const ReportDocument& document, QPrinter& printer);

// Runs the report again on the printer's paper and prints each page as it is finished, showing the
// progress with a Cancel button (which stops the run and abandons the job: nothing is printed). False
// when cancelled or failed; a failure's text (the report's, or the printer's with its reason) is shown
// through the dialog seam.
bool PrintReportRun(Report& report, QPrinter& printer, QWidget* parent);
