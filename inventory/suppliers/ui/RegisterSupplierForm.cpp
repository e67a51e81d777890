// The supplier window on the program's database, for the active user.
#include "RegisterSupplierForm.h"

#include "FormUtils.h"
#include "ItemTables.h"
#include "MainFormModules.h"
#include "ProgramSettings.h"
#include "TData.h"
#include "TLabelPrnForm.h"
#include "TMainForm.h"

// Ties the supplier window to the running program: it gathers the tables, variant, rights and
// links, and registers the factory that builds the window. The factory calls both providers each
// time it runs, so a new window gets the rights and handlers in force at that moment. Handlers for
// transactions and orders are kept in function-local statics until the links are built.
SupplierFileSetup ProgramSupplierFileSetup()
{
    TData* data = Data();
    return {.db = data->dbKvel.get(),
        .variant = ProgramVariant,
        .rights = ReadSupplierRights(*data->UsrFile),
        .tracker = {.defaults = data->DefFile, .users = data->UsrFile, .tracker = data->VYRTrk},
        .userName = Settings().userName};
}

namespace {

std::function<void(Table& transactions)>& supplierTransactionViewer()
{
    // Created on the first call, so a handler can be registered at any point of start-up.
    static std::function<void(Table& transactions)> viewer;
    return viewer;
}

std::function<bool(const QVariant& poNumber)>& supplierOrderOpener()
{
    static std::function<bool(const QVariant& poNumber)> opener;
    return opener;
}

} // namespace

void SetSupplierOrderOpener(std::function<bool(const QVariant& poNumber)> opener)
{
    supplierOrderOpener() = std::move(opener);
}

void SetSupplierTransactionViewer(std::function<void(Table& transactions)> viewer)
{
    supplierTransactionViewer() = std::move(viewer);
}

VendorFormLinks ProgramVendorFormLinks()
{
    return {.labelQueue = Data()->LblTmp,
        .printQueuedLabels = [](int labelKind, QWidget* owner) { TLabelPrnForm::PrintQueuedLabels(labelKind, owner); },
        .showTransaction = supplierTransactionViewer(),
        .openOrder = supplierOrderOpener()};
}

void RegisterSupplierForm(std::function<SupplierFileSetup()> setup, std::function<VendorFormLinks()> links)
{
    RegisterFormFactory(FormKind::VendorForm, [setup, links](QWidget*) -> QWidget* {
        auto file = std::make_unique<SupplierFile>(setup());
        // The tables are opened before the window is built on them; the window then takes
        // ownership of the file.
        file->open();
        return new TVendorForm(std::move(file), links());
    });
}

TVendorForm* ShowSupplierForm(const QString& code)
{
    auto* main = qobject_cast<TMainForm*>(MainForm());
    if (!main)
        return nullptr;
    auto* form = qobject_cast<TVendorForm*>(main->openForm(FormKind::VendorForm));
    // The cursor moves only once the pending edit has been left.
    if (form && form->suppliers().leaveRecord())
        form->suppliers().VenFile().locate(QString::fromLatin1(KvelSup::Code), {code});
    return form;
}
