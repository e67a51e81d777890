// The report engine's presenter on screen.
#include "TdQRPreviewInterface.h"

#include "FormUtils.h"
#include "PrinterSetup.h"
#include "Report.h"
#include "ReportPrinting.h"
#include "TdQRPreview.h"

#include <QEventLoop>
#include <QPointer>

// Named by the link options of labels_preview_ui, so that this file, and the registration below, are
// always part of a program that links it.
extern "C" {
int kvelReportPreviewAnchor = 0;
}

namespace {
TdQRPreviewInterface screenPresenter;
const bool registered = (SetReportPresenter(&screenPresenter), true);
} // namespace

TdQRPreview* TdQRPreviewInterface::Show(std::unique_ptr<Report> report)
{
    Q_UNUSED(registered);
    TdQRPreview* window = TdQRPreview::CreatePreview(MainForm(), std::move(report));
    window->show();
    window->startRun();
    return window;
}

void TdQRPreviewInterface::ShowModal(std::unique_ptr<Report> report)
{
    QPointer<TdQRPreview> window = TdQRPreview::CreatePreview(MainForm(), std::move(report));
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    window->startRun();
    if (window)
        loop.exec();
}

void TdQRPreviewInterface::preview(std::unique_ptr<Report> report)
{
    Show(std::move(report));
}

bool TdQRPreviewInterface::printSetup(Report&)
{
    return RunPrintSetup(Printer(), MainForm());
}

void TdQRPreviewInterface::print(Report& report)
{
    PrintReportRun(report, Printer(), MainForm());
}
