// The "Remote" window of the item window, on the program's databases and settings.
#include "RegisterRemoteItemForm.h"

#include "ItemWindowLinks.h"
#include "ProgramSettings.h"
#include "TData.h"
#include "Translation.h"

namespace {

// Supplies the "Remote" window with the program's own databases, settings and language switch, and
// registers the function that opens it for an item code.
RemItemFormContext programContext()
{
    return {
        .db = Data()->dbKvel.get(),
        .memoryDb = Data()->dbTmp.get(),
        .settings = &Settings(),
        .gridSettingsFile = GridSettingsFile,
        .selectLanguage
        = [](int language) { SetupTranslation(LanguageForSetting(language), CatalogueFolder(ProgramFolder)); },
    };
}

} // namespace

void RegisterRemoteItemForm(std::function<RemItemFormContext()> context)
{
    if (!context)
        context = programContext;
    // The context is asked for at each opening, not at registration. ShowStock() is modal, so the
    // local form lives until it is closed.
    RegisterRemoteInquiry([context](QWidget* owner, const QString& itemCode) {
        TRemItemForm form(context(), owner);
        form.ShowStock(itemCode);
    });
}
