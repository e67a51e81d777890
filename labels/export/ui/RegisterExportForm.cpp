// The export window of the main menu, on the program's database and with the settings in force.
#include "RegisterExportForm.h"

#include "MainFormModules.h"
#include "ProgramSettings.h"
#include "TData.h"
#include "TExportForm.h"

void RegisterExportForm()
{
    RegisterFormFactory(FormKind::ExportForm, [](QWidget* mainForm) -> QWidget* {
        const ProgramSettings& s = Settings();
        return new TExportForm(*Data()->dbKvel,
                               {.exportDir = s.exportDir,
                                .windowsColours = s.windowsColours,
                                .formBackground = s.formBackground,
                                .formText = s.formText},
                               mainForm);
    });
}
