// The category and description windows on the program's database, for the active user.
#include "RegisterCategoryForms.h"

#include "MainFormModules.h"
#include "ProgramSettings.h"
#include "TCatForm.h"
#include "TData.h"
#include "TDesForm.h"

CategoryFileSetup ProgramCategoryFileSetup()
{
    TData* data = Data();
    return {.db = data->dbKvel.get(),
        .rights = ReadCategoryRights(*data->UsrFile),
        .tracker = {.defaults = data->DefFile, .users = data->UsrFile, .tracker = data->VYRTrk},
        .userName = Settings().userName};
}

void RegisterCategoryForms(std::function<CategoryFileSetup()> setup)
{
    RegisterFormFactory(FormKind::CatForm, [setup](QWidget*) -> QWidget* {
        auto file = std::make_unique<CategoryFile>(setup());
        file->open();
        return new TCatForm(std::move(file));
    });
    RegisterFormFactory(FormKind::DesForm, [setup](QWidget*) -> QWidget* {
        auto file = std::make_unique<DescriptionFile>(setup());
        file->open();
        return new TDesForm(std::move(file));
    });
}
