// The log-in step of the start-up.
#include "RunLogin.h"

#include "ProgramSettings.h"
#include "TCopyrightForm.h"

bool RunLogin(TData& data)
{
    TCopyrightForm form(data, ProgramVariant);
    return form.Execute() == TCopyrightForm::ResultOk;
}
