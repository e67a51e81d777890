/*
 * Installs ShowRepairForm as the repair opener, dropping the widget argument and result.
 */
#include "RegisterRepairForm.h"

#include "SaleWindowLinks.h"
#include "TfrmRepair.h"

void RegisterRepairForm()
{
    RegisterRepairOpener([](QWidget*, const QString& repairNo, int storeNo) { ShowRepairForm(repairNo, storeNo); });
}
