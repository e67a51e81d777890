// The item labels of the main menu, run through the label-print window.
#include "RegisterLabelPrinting.h"

#include "MainFormModules.h"
#include "TLabelPrnForm.h"

void RegisterLabelPrinting()
{
    RegisterReportRunner(ReportKind::TLabelPrnForm,
                         [](const ReportRequest& request) { TLabelPrnForm::PrintItemLabels(request.mainForm); });
}
