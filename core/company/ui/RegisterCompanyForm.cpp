// The company window on the program's data.
#include "RegisterCompanyForm.h"

#include "MainFormModules.h"
#include "TCompanyForm.h"
#include "TData.h"

void RegisterCompanyForm()
{
    RegisterFormFactory(FormKind::CompanyForm, [](QWidget*) -> QWidget* { return new TCompanyForm(*Data()); });
}
