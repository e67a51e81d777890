// The category and description windows on the program's database, for the active user.
#include "RegisterCategoryForms.h"

#include "MainFormModules.h"
#include "ProgramSettings.h"
#include "TCatForm.h"
#include "TData.h"
#include "TDesForm.h"

// Registers factories that build each window on request, collecting the setup anew every time, so
// a window gets the rights and user name in force when it is created.
CategoryFileSetup ProgramCategoryFileSetup()
{
    TData* data = Data();
    return {.db = data->dbKvel.get(),
        .rights = ReadCategoryRights(*data->UsrFile),
        .tracker = {.defaults = data->DefFile, .users = data->UsrFile, .tracker = data->VYRTrk},
        .userName = Settings().userName};
}

void RegisterCategoryForms()
{
    RegisterFormFactory(FormKind::CatForm, [](QWidget*) -> QWidget* {
        auto file = std::make_unique<CategoryFile>(ProgramCategoryFileSetup());
        // Opened here because the category window does not call open() itself; it then takes
        // ownership of the file.
        file->open();
        return new TCatForm(std::move(file));
    });
    RegisterFormFactory(FormKind::DesForm, [](QWidget*) -> QWidget* {
        auto file = std::make_unique<DescriptionFile>(ProgramCategoryFileSetup());
        file->open();
        return new TDesForm(std::move(file));
    });
}
