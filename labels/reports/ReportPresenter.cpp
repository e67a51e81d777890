// The presenter seam of the report engine.
#include "ReportPresenter.h"

#include "Report.h"

#include <QLoggingCategory>

// Keeps one process-wide presenter and forwards preview and print requests to it, logging a
// warning when none is installed.
Q_LOGGING_CATEGORY(lcReports, "kvel.reports")

namespace {
// Not owned: nothing here deletes it, so an installed presenter must outlive its use or be
// replaced first.
ReportPresenter* presenter = nullptr;
}

ReportPresenter::~ReportPresenter() = default;

ReportPresenter* SetReportPresenter(ReportPresenter* replacement)
{
    ReportPresenter* previous = presenter;
    presenter = replacement;
    return previous;
}

ReportPresenter* InstalledReportPresenter()
{
    return presenter;
}

void PreviewReport(std::unique_ptr<Report> report)
{
    if (!presenter) {
        qCWarning(lcReports) << "no report preview is installed; the report" << report->title() << "is not shown";
        // The report, held by value, is freed on this return.
        return;
    }
    presenter->preview(std::move(report));
}

bool PrintReport(Report& report)
{
    if (!presenter) {
        qCWarning(lcReports) << "no report printer is installed; the report" << report.title() << "is not printed";
        return false;
    }
    if (!presenter->printSetup(report))
        return false;
    presenter->print(report);
    // print() returns nothing, so a cancel during the run still gives true.
    return true;
}
