// The program's registrations, in the order the program has always made them.
#include "ProgramWindows.h"

#include "ExchangeFolderChooser.h"
#include "ListReportForms.h"
#include "RegisterCategoryForms.h"
#include "RegisterClientForm.h"
#include "RegisterCompanyForm.h"
#include "RegisterExportForm.h"
#include "RegisterItemUtilities.h"
#include "RegisterLabelFmtForm.h"
#include "RegisterLabelPrinting.h"
#include "RegisterLayawayForm.h"
#include "RegisterPurchaseOrders.h"
#include "RegisterSaleCheckout.h"
#include "RegisterRemoteItemForm.h"
#include "RegisterSaleForm.h"
#include "RegisterSupplierForm.h"
#include "RegisterRepairForm.h"
#include "RegisterTransactionEntries.h"
#include "TAboutForm.h"
#include "TBackupRestoreForm.h"
#include "TInvTransaction.h"
#include "TItemForm.h"
#include "TSysForm.h"
#include "TSysSetupForm.h"

// Calls the setup function of each subsystem straight through, with no condition between the calls
// and no result looked at. The entry point runs it after the application object and the format
// settings exist and before it hands CreateMainForm to RunProgram, so whatever these calls set up
// is in place by the time a main window can be made. An exception from one call would leave the
// later ones undone.
void RegisterProgramWindows()
{
    RegisterExportForm();
    RegisterCategoryForms();
    RegisterSupplierForm();
    RegisterLabelFmtForm();
    RegisterItemUtilities();
    RegisterRemoteItemForm();
    RegisterLabelPrinting();
    RegisterCompanyForm();
    RegisterListReports();
    RegisterItemForm();
    RegisterLayawayForm();
    RegisterTransactionEntries();
    RegisterSaleForm();
    RegisterRepairForm();
    RegisterSaleCheckout();
    InstallExchangeFolderChooser();
    RegisterTransferOutForm();
    RegisterSysSetupForm();
    RegisterBackupDataFiles();
    RegisterAboutForm();
    RegisterSysForm();
    RegisterClientForm();
    RegisterPurchaseOrders();
}
