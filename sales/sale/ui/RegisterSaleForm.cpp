// The sale screen on the program's data and settings, and its registrations.
#include "RegisterSaleForm.h"

#include "FormUtils.h"
#include "ProgramSettings.h"
#include "SaleLogin.h"
#include "SaleModes.h"
#include "SaleTables.h"
#include "SaleWindowLinks.h"
#include "TData.h"
#include "TPasswordForm.h"
#include "TSaleForm.h"
#include "Table.h"
#include "TransactionDetails.h"
#include "Translation.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// Connects the sale window to the program's shared data, settings and links. A new sale passes the
// log-in before its window is built, while a posted sale is looked up first and gets a window only
// when none already shows it. Both paths set the language before constructing the form, and the
// registered callbacks lead into these same two paths.
void selectLanguage()
{
    SetupTranslation(LanguageForSetting(Settings().language), CatalogueFolder(ProgramFolder));
}

// Shows the window as an MDI child when the main window is an MDI frame, else as a window of its own.
void place(TSaleForm* form)
{
    if (QMdiArea* area = MainMdiArea()) {
        QMdiSubWindow* sub = area->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // The scaled 900 by 600 is cut down to the MDI area, so the window does not start larger
        // than its frame.
        sub->resize(std::min(int(ScaleToScreen(900)), area->width()), std::min(int(ScaleToScreen(600)), area->height()));
        sub->move(0, 0);
        sub->show();
    } else if (!form->shown().modal) {
        form->show();
    }
}

} // namespace

void ShowSaleForm(TSaleForm* form)
{
    place(form);
}

TSaleForm* CreateSaleForm(QWidget* owner)
{
    TData& data = *Data();
    const bool allowed = SaleScreenLogin([&] {
        TPasswordForm login(*data.UsrFile, owner);
        return login.ExecuteSaleLogin();
    });
    if (!allowed)
        return nullptr;
    selectLanguage();
    return new TSaleForm(data, Settings(), ProgramVariant);
}

bool OpenPostedSale(const QString& receiptNo, int storeNo)
{
    TData& data = *Data();
    auto salFile = OpenTable(*data.dbKvel, QString::fromLatin1(KvelSal::TableName),
        QString::fromLatin1(KvelSal::ByTransactionNo), true);
    // The callback runs only once the table stands on the sale, and the form loads from it there,
    // while salFile is still open.
    return ::OpenPostedSale(receiptNo, storeNo, *salFile, ActivateFormByCaption, [&](Table& found) {
        selectLanguage();
        auto* form = new TSaleForm(data, Settings(), ProgramVariant);
        form->ShowPostedSale(found);
        if (form->shown().modal) {
            // Modality has to be set before show, because Qt does not apply it to a window already
            // visible. place leaves a modal form unshown when there is no MDI area.
            form->setWindowModality(Qt::ApplicationModal);
            form->show();
        } else {
            place(form);
        }
    });
}

void RegisterSaleForm()
{
    auto opener = [](const QString& receiptNo, int storeNo) { return OpenPostedSale(receiptNo, storeNo); };
    RegisterPostedSaleOpener(opener);
    SetPostedSaleOpener(opener);
    RegisterRepairSaleStarter([](QWidget* owner, const QString& repairNo) {
        // Forces the log-in for a repair pickup. The flag is lowered again before the result is
        // tested, so a refused log-in does not leave it set.
        SaleLoginRequired = true;
        TSaleForm* form = CreateSaleForm(owner);
        SaleLoginRequired = false;
        if (!form)
            return false;
        place(form);
        // The window is already on screen when the repair is loaded, and false here reports a
        // repair that could not be started.
        return form->StartRepairSale(repairNo);
    });
}
