// Reports on the printer.
#include "ReportPrinting.h"

#include "Dialogs.h"
#include "Report.h"
#include "ReportPageRenderer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>

namespace {

PrintSetupDialog setupDialog;

bool pageWanted(const QPrinter& printer, int pageNumber)
{
    if (printer.printRange() != QPrinter::PageRange || printer.fromPage() <= 0)
        return true;
    return pageNumber >= printer.fromPage() && (printer.toPage() <= 0 || pageNumber <= printer.toPage());
}

// One job: opened at the first page it prints.
class PrintJob {
public:
    PrintJob(QPrinter& printer, const QString& title)
        : m_printer(printer)
    {
        m_printer.setFullPage(true);
        m_printer.setDocName(title);
    }
    ~PrintJob()
    {
        if (m_painter.isActive())
            m_painter.end();
    }

    bool print(const ReportDocument& document, int page)
    {
        if (!pageWanted(m_printer, page + 1))
            return true;
        if (!m_painter.isActive()) {
            m_printer.setPageLayout(document.pageLayout());
            if (!m_painter.begin(&m_printer))
                return false;
        } else if (!m_printer.newPage()) {
            return false;
        }
        m_painter.setTransform(ReportPageRenderer::pageTransform(m_printer.resolution()));
        ReportPageRenderer(document).paintPage(m_painter, page);
        return true;
    }
    void abort()
    {
        if (m_painter.isActive())
            m_printer.abort();
    }
    bool finish()
    {
        return !m_painter.isActive() || m_painter.end();
    }

private:
    QPrinter& m_printer;
    QPainter m_painter;
};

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
    PrintJob job(printer, document.title());
    for (int page = 0; page < document.pageCount(); ++page) {
        if (!job.print(document, page)) {
            job.abort();
            return false;
        }
    }
    return job.finish();
}

bool PrintReportRun(Report& report, QPrinter& printer, QWidget* parent)
{
    report.setPaper(printer.pageLayout());
    PrintJob job(printer, report.title());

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
    if (report.running())
        loop.exec();
    QObject::disconnect(pages);
    QObject::disconnect(percent);
    QObject::disconnect(cancel);
    QObject::disconnect(end);
    progress.reset();

    if (failed || report.state() != Report::State::Finished) {
        job.abort();
        if (report.state() == Report::State::Failed)
            ShowDialog(QCoreApplication::translate("Kvel", "Error"), QStringLiteral("!"), report.errorText(), QString());
        return false;
    }
    return job.finish();
}
