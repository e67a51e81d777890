// Wires the main window to the program's settings and services.
#include "CreateMainForm.h"

#include "ProgramSettings.h"
#include "SettingsFile.h"
#include "TDataStyle.h"
#include "TMainForm.h"
#include "Translation.h"

#include <QCoreApplication>

// Builds the main window from the program's globals, handing over pointers and callbacks so that
// later changes to the settings reach it.
QWidget* CreateMainForm()
{
    FormStore store = DataStyle() ? DataStyle()->FormStore : FormStore();
    // A missing data style and a store without a file name both end up with KvelStore.ini.
    if (store.iniFileName().isEmpty())
        store.setIniFileName(ProgramFolder + QStringLiteral("KvelStore.ini"));
    return new TMainForm({
        .settings = SettingsOf(&Settings()),
        .companyDisplayName = &CompanyDisplayName,
        .saveSettings = &SaveSettings,
        .formStore = store,
        .helpFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/help"),
        .selectLanguage
        = [](int language) { SetupTranslation(LanguageForSetting(language), CatalogueFolder(ProgramFolder)); },
    });
}
