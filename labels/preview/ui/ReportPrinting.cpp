// Reports on the printer.
#include "ReportPrinting.h"

#include "Dialogs.h"
#include "PrintJob.h"
#include "Report.h"
#include "ReportPageRenderer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>

namespace {

// Sends report pages to a printer, either from a finished document or while a report is still
// running. Both routes feed 0-based pages to a ReportJob, which drops those outside the chosen
// range, and both succeed only if finish() does. PrintReportRun() turns the report's signals into
// a blocking call with a local event loop. Failures are shown here, so callers need only the
// returned bool. setupDialog, while set, stands in for the system's print dialog.
PrintSetupDialog setupDialog;

// A start of 0 or less means no limit, and an end of 0 or less leaves the range open: from 2 to 0
// prints page 2 and all after it.
bool pageWanted(const QPrinter& printer, int pageNumber)
{
    if (printer.printRange() != QPrinter::PageRange || printer.fromPage() <= 0)
        return true;
    return pageNumber >= printer.fromPage() && (printer.toPage() <= 0 || pageNumber <= printer.toPage());
}

// A report's pages on one print job.
class ReportJob {
public:
    ReportJob(QPrinter& printer, const QString& title)
        : m_printer(printer)
        , m_job(printer, title)
    {
        m_printer.setFullPage(true);
    }

    bool print(const ReportDocument& document, int page)
    {
        // A page outside the range counts as success, so the caller goes on to the next.
        if (!pageWanted(m_printer, page + 1))
            return true;
        // The paper is set before the first page that is really printed, which is page 3 for a
        // range from 3.
        if (m_job.pagesStarted() == 0)
            m_printer.setPageLayout(document.pageLayout());
        if (!m_job.beginPage())
            return false;
        m_job.painter().setTransform(ReportPageRenderer::pageTransform(m_printer.resolution()));
        ReportPageRenderer(document).paintPage(m_job.painter(), page);
        return true;
    }
    void abort() { m_job.abort(); }
    bool finish() { return m_job.finish(); }
    // A failed job's text with its reason; empty for one that did not fail.
    QString errorText() const { return m_job.errorText(); }

private:
    QPrinter& m_printer;
    PrintJob m_job;
};

void showFailure(const QString& text)
{
    ShowDialog(QCoreApplication::translate("Kvel", "Error"), QStringLiteral("!"), text, QString());
}

} // namespace

void SetPrintSetupDialog(PrintSetupDialog dialog)
{
    setupDialog = std::move(dialog);
}

bool RunPrintSetup(QPrinter& printer, QWidget* parent)
{
    if (setupDialog)
        return setupDialog(printer, parent);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted;
}

bool PrintDocument(const ReportDocument& document, QPrinter& printer)
{
    ReportJob job(printer, document.title());
    for (int page = 0; page < document.pageCount(); ++page) {
        if (!job.print(document, page)) {
            showFailure(job.errorText());
            return false;
        }
    }
    if (!job.finish()) {
        showFailure(job.errorText());
        return false;
    }
    return true;
}

bool PrintReportRun(Report& report, QPrinter& printer, QWidget* parent)
{
    report.setPaper(printer.pageLayout());
    ReportJob job(printer, report.title());

    QProgressDialog progress(QCoreApplication::translate("Kvel", "Printing %1").arg(report.title()),
        QCoreApplication::translate("Kvel", "Cancel"), 0, 100, parent);
    progress.setWindowTitle(report.title());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);

    QEventLoop loop;
    bool failed = false;
    int printed = 0;
    const auto pages = QObject::connect(&report, &Report::pageReady, &loop, [&] {
        const auto document = report.document();
        // The counter catches up with whatever pages the document holds by now, so no page is sent
        // twice however the signals fall.
        while (printed < document->pageCount()) {
            if (!job.print(*document, printed++)) {
                failed = true;
                report.cancel();
                return;
            }
        }
    });
    const auto percent = QObject::connect(&report, &Report::progressChanged, &progress, &QProgressDialog::setValue);
    const auto cancel = QObject::connect(&progress, &QProgressDialog::canceled, &report, &Report::cancel);
    const auto end = QObject::connect(&report, &Report::finished, &loop, &QEventLoop::quit);
    report.start();
    // A run that ended inside start() has already called quit(), which has no effect before
    // exec(); entering the loop then would wait forever.
    if (report.running())
        loop.exec();
    // The report outlives this call, while the handlers refer to local objects.
    QObject::disconnect(pages);
    QObject::disconnect(percent);
    QObject::disconnect(cancel);
    QObject::disconnect(end);
    progress.reset();

    // Tested before the report's state, because a printer failure cancels the run and would
    // otherwise pass for the user's own cancel.
    if (failed) {
        showFailure(job.errorText());
        return false;
    }
    if (report.state() != Report::State::Finished) {
        job.abort();
        if (report.state() == Report::State::Failed)
            showFailure(report.errorText());
        return false;
    }
    if (!job.finish()) {
        showFailure(job.errorText());
        return false;
    }
    return true;
}
