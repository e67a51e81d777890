// The item-file utilities of the main menu, on the program's database and settings.
#include "RegisterItemUtilities.h"

#include "MainFormModules.h"
#include "ProgramSettings.h"
#include "TData.h"
#include "TReviseItmFileForm.h"
#include "Translation.h"

namespace {

// Registers factories for the two item utility windows, with the program's own database, settings
// and language switch as the context unless the caller supplies another.
ItemUtilityContext programContext()
{
    return {
        .db = Data()->dbKvel.get(),
        .settings = &Settings(),
        .programVariant = ProgramVariant,
        .selectLanguage
        = [](int language) { SetupTranslation(LanguageForSetting(language), CatalogueFolder(ProgramFolder)); },
    };
}

} // namespace

void RegisterItemUtilities(std::function<ItemUtilityContext()> context)
{
    if (!context)
        context = programContext;
    // The context is asked for each time a window is made, not at registration, so it reflects the
    // program's state at that moment.
    RegisterFormFactory(FormKind::ModifyItmCodeForm,
                        [context](QWidget* mainForm) -> QWidget* { return new TModifyItmCodeForm(context(), mainForm); });
    RegisterFormFactory(FormKind::ReviseItmFileForm,
                        [context](QWidget* mainForm) -> QWidget* { return new TReviseItmFileForm(context(), mainForm); });
}
