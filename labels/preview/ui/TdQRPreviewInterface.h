// How reports reach the preview window: TdQRPreviewInterface shows a report in a new preview window, and
// linking this library installs it as the report engine's presenter (previews, the print set-up and
// printing with progress), so every report of the program previews and prints through it.
#pragma once

#include "ReportPresenter.h"

#include <memory>

class Report;
class TdQRPreview;

class TdQRPreviewInterface : public ReportPresenter {
public:
    // A window (owned by the main window) for the report, shown at once while the report runs.
    static TdQRPreview* Show(std::unique_ptr<Report> report);
    // The same, modal: returns when the window has closed.
    static void ShowModal(std::unique_ptr<Report> report);

    void preview(std::unique_ptr<Report> report) override;
    bool printSetup(Report& report) override;
    void print(Report& report) override;
};
