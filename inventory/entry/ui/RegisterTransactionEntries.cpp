// The entry dialogs and the transaction details on the program's data and settings.
#include "RegisterTransactionEntries.h"

#include "ItemWindowLinks.h"
#include "ProgramSettings.h"
#include "RegisterSupplierForm.h"
#include "Schema.h"
#include "TData.h"
#include "TInvTranForm.h"
#include "TItmAdjForm.h"
#include "TItmPhyForm.h"
#include "TItmProdForm.h"
#include "TItmTrnForm.h"
#include "Table.h"
#include "Translation.h"

#include <QApplication>

namespace {

// Every window translates itself in the language of the settings when it is created.
void selectLanguage()
{
    // The settings are read on each call, so a language changed while the program runs takes
    // effect with the next dialog opened.
    SetupTranslation(LanguageForSetting(Settings().language), CatalogueFolder(ProgramFolder));
}

// The language comes first because the dialog's constructor translates its captions at once. The
// form lives on the stack, which is enough since ShowTransaction returns only after the dialog has
// closed.
void showTransaction(QWidget* owner, int storeNo, qint64 invTransNo)
{
    selectLanguage();
    TInvTranForm form(*Data(), &Settings(), owner);
    form.ShowTransaction(storeNo, invTransNo);
}

} // namespace

void RegisterTransactionEntries()
{
    // The callbacks capture nothing and fetch Data() and Settings() when a dialog opens, not at
    // registration. Data() is dereferenced without a check, so it must be set by then.
    RegisterTransactionEntry(ItemEntry::Purchase, [](QWidget* owner, Table& items) {
        selectLanguage();
        TItmTrnForm form(*Data(), &Settings(), owner);
        form.EnterPurchase(items);
    });
    RegisterTransactionEntry(ItemEntry::Adjustment, [](QWidget* owner, Table& items) {
        selectLanguage();
        TItmAdjForm form(*Data(), &Settings(), owner);
        form.EnterAdjustment(items);
    });
    RegisterTransactionEntry(ItemEntry::PhysicalInventory, [](QWidget* owner, Table& items) {
        selectLanguage();
        TItmPhyForm form(*Data(), &Settings(), owner);
        form.EnterPhysicalCount(items);
    });
    RegisterTransactionEntry(ItemEntry::Production, [](QWidget* owner, Table& items) {
        selectLanguage();
        TItmProdForm form(*Data(), &Settings(), owner);
        form.EnterProduction(items);
    });
    RegisterTransactionViewer(showTransaction);
    SetSupplierTransactionViewer([](Table& transactions) {
        // This callback gets only the table, so the active window serves as owner; with no active
        // window the owner is null and the dialog opens without a parent.
        showTransaction(QApplication::activeWindow(), int(transactions.fieldByName(KvelItr::StoreNo).asInteger()),
            transactions.fieldByName(KvelItr::InvTransNo).asInteger());
    });
}
