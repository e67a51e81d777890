// The client window on the program's database, for the active user.
#include "RegisterClientForm.h"

#include "FormUtils.h"
#include "GuardedHandler.h"
#include "ProgramSettings.h"
#include "SaleWindowLinks.h"
#include "TData.h"
#include "TLabelPrnForm.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

struct ClientFormMakers {
    std::function<ClientFileSetup()> setup = ProgramClientFileSetup;
    std::function<CusFormLinks()> links = ProgramCusFormLinks;
};

// The static is built on the first call, so the program's own setup and links are in place even
// before RegisterClientForm replaces them.
ClientFormMakers& makers()
{
    static ClientFormMakers m;
    return m;
}

// Inside the document area the frame around the form is what gets restored and activated; outside
// it the form has no such parent and is its own top-level window.
void bringForward(QWidget* form)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) {
        if (sub->isMinimized())
            sub->showNormal();
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        sub->raise();
    } else {
        form->show();
        form->raise();
        form->activateWindow();
    }
}

TCusForm* createClientForm()
{
    auto file = std::make_unique<ClientFile>(makers().setup());
    file->open();
    auto* form = new TCusForm(std::move(file), makers().links());
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (QMdiArea* area = MainMdiArea()) {
        QMdiSubWindow* sub = area->addSubWindow(form);
        // Without this a closed frame would be hidden rather than deleted, and the area would not
        // activate the next window.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        area->setActiveSubWindow(sub);
    } else {
        form->show();
    }
    return form;
}

} // namespace

ClientFileSetup ProgramClientFileSetup()
{
    TData* data = Data();
    return {.db = data->dbKvel.get(),
        .variant = ProgramVariant,
        .rights = ReadClientRights(*data->UsrFile),
        .tracker = {.defaults = data->DefFile, .users = data->UsrFile, .tracker = data->VYRTrk},
        .userName = Settings().userName};
}

CusFormLinks ProgramCusFormLinks()
{
    return {.labelQueue = Data()->LblTmp,
        .printQueuedLabels = [](int labelKind, QWidget* owner) { TLabelPrnForm::PrintQueuedLabels(labelKind, owner); }};
}

TCusForm* ShowClientForm(const QString& telephone, int storeNo)
{
    // Set by the window's constructor and null again once the window is deleted, so a closed
    // window is made anew.
    TCusForm* form = CusForm;
    Guarded([&] {
        if (!form)
            form = createClientForm();
        else
            bringForward(form);
    });
    // LocateClient guards itself, so it runs outside the block above; a telephone of blanks leaves
    // the window where it is.
    if (form && !telephone.trimmed().isEmpty())
        form->LocateClient(telephone, storeNo);
    return form;
}

void RegisterClientForm(std::function<ClientFileSetup()> setup, std::function<CusFormLinks()> links)
{
    // A window already open keeps the setup and links it was made with.
    makers() = {std::move(setup), std::move(links)};
    RegisterClientOpener([](QWidget*, const QString& telephone, int storeNo) { ShowClientForm(telephone, storeNo); });
}
