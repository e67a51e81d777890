// The label format editor of the main menu, on the program's database and settings.
#include "RegisterLabelFmtForm.h"

#include "MainFormModules.h"
#include "ProgramSettings.h"
#include "TData.h"
#include "TDataStyle.h"
#include "TLabelFmtForm.h"
#include "Translation.h"

#include <memory>

LabelFmtFormContext ProgramLabelFmtContext()
{
    QString formStore = DataStyle() ? DataStyle()->FormStore.iniFileName() : QString();
    if (formStore.isEmpty())
        formStore = ProgramFolder + QStringLiteral("KvelStore.ini");
    return {
        .db = Data()->dbKvel.get(),
        .settings = &Settings(),
        .formStoreFile = formStore,
        .gridSettingsFile = GridSettingsFile,
        .selectLanguage
        = [](int language) { SetupTranslation(LanguageForSetting(language), CatalogueFolder(ProgramFolder)); },
    };
}

namespace {
std::function<LabelFmtFormContext()> g_context;
} // namespace

LabelFmtFormContext LabelFmtContext()
{
    return g_context ? g_context() : ProgramLabelFmtContext();
}

void RegisterLabelFmtForm(std::function<LabelFmtFormContext()> context)
{
    g_context = std::move(context);
    // The menu opens the editor of item label formats; the main window brings an open one forward.
    RegisterFormFactory(FormKind::LabelFmtForm, [](QWidget*) -> QWidget* {
        auto form = std::make_unique<TLabelFmtForm>(LabelFmtContext());
        form->SetupItemLabelFormats();
        return form.release();
    });
}
