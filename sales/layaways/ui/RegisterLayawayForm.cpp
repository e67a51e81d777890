// The layaway window in the program.
#include "RegisterLayawayForm.h"

#include "FormUtils.h"
#include "ItemWindowLinks.h"
#include "ProgramSettings.h"
#include "SaleWindowLinks.h"
#include "TData.h"

// Connects the layaway window to the running program: it supplies the database, the active user's
// rights and the program-wide refresh, and links the window to the sale, client and item windows.
// RegisterLayawayForm must run before other windows can open a layaway through the registered
// callbacks, which both end in ShowLayawayForm.
LayawayFileSetup ProgramLayawayFileSetup()
{
    TData* data = Data();
    return {.data = data, .variant = ProgramVariant, .rights = ReadLayawayRights(*data->UsrFile), .refresh = BroadcastRefresh};
}

LayawayFormLinks ProgramLayawayFormLinks()
{
    // The till's windows are looked up when asked for: a window registered after this one is found.
    return {.openPostedSale =
                [](const QString& receiptNo, int storeNo) {
                    const PostedSaleOpener opener = PostedSaleWindow();
                    if (!opener) {
                        ModuleNotAvailable();
                        return false;
                    }
                    return opener(receiptNo, storeNo);
                },
        .showClient =
            [](QWidget* owner, const QString& telephone, int storeNo) {
                const ClientOpener opener = ClientWindow();
                if (!opener) {
                    ModuleNotAvailable();
                    return;
                }
                opener(owner, telephone, storeNo);
            },
        .showItem = ShowItemWindow};
}

TLayawayForm* ShowLayawayForm(qint64 controlNo, int storeNo, bool clearFilter)
{
    // The file and the links are passed as functions, so no tables are opened when the window
    // already exists.
    return ShowLayawayForm(
        [] {
            auto file = std::make_unique<LayawayFile>(ProgramLayawayFileSetup());
            file->open();
            return file;
        },
        ProgramLayawayFormLinks, controlNo, storeNo, clearFilter);
}

void RegisterLayawayForm()
{
    // A completed layaway is hidden by the active filter, so the completed flag serves as the
    // request to clear it; the opener below always clears it.
    RegisterLayawayLocator([](QWidget*, qint64 controlNo, int storeNo, bool completed) {
        ShowLayawayForm(controlNo, storeNo, completed);
    });
    RegisterLayawayOpener([](QWidget*, qint64 controlNo, int storeNo) { ShowLayawayForm(controlNo, storeNo, true); });
}
