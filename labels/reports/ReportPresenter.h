// How a report reaches the screen and the printer. The report engine has no windows: the preview
// window's library installs itself here when it is linked, and tests install their own.
//
//     PreviewReport(std::move(report));     // 'b': the preview takes the report over
//     PrintReport(*report);                 // 'c': the print set-up, then the run to the printer
#pragma once

#include <memory>

class Report;

class ReportPresenter {
public:
    virtual ~ReportPresenter();
    // Shows the report in a preview window of its own, which takes the report over, runs it while it
    // shows the pages that are ready, and frees it when the window closes. Returns at once.
    virtual void preview(std::unique_ptr<Report> report) = 0;
    // The print set-up on the application's printer; false when the user cancels it.
    virtual bool printSetup(Report& report) = 0;
    // Runs the report to the application's printer with its progress and a way to cancel.
    virtual void print(Report& report) = 0;
};

// nullptr removes the presenter; answers the one it replaces.
ReportPresenter* SetReportPresenter(ReportPresenter* presenter);
ReportPresenter* InstalledReportPresenter();

// Through the installed presenter; without one, nothing is shown (and a warning is logged).
void PreviewReport(std::unique_ptr<Report> report);
// The print set-up, then printing unless it was cancelled. False when nothing was printed.
bool PrintReport(Report& report);
