// The registry of the windows the till's windows open for one another.
#include "SaleWindowLinks.h"

#include "Dialogs.h"

#include <QCoreApplication>
#include <array>

namespace {

// Keeps one slot per opener in a single registry shared by the whole process. A Register call
// overwrites its slot, so the last registration wins, and the matching getter returns a copy that
// later registrations don't affect. A slot nobody filled comes back as an empty std::function;
// callers must test it first, because calling it throws std::bad_function_call.
struct Links {
    PostedSaleOpener postedSale;
    RepairSaleStarter repairSale;
    std::array<SaleAction, 4> actions;
    ClientOpener client;
    LayawayOpener layaway;
    RepairOpener repair;
};

// Built on first use, so registering works even during static initialization of another source
// file.
Links& links()
{
    static Links l;
    return l;
}

} // namespace

void RegisterPostedSaleOpener(PostedSaleOpener opener) { links().postedSale = std::move(opener); }
PostedSaleOpener PostedSaleWindow() { return links().postedSale; }
void RegisterRepairSaleStarter(RepairSaleStarter starter) { links().repairSale = std::move(starter); }
RepairSaleStarter RepairSaleWindow() { return links().repairSale; }

void RegisterSaleAction(SaleActionKind kind, SaleAction action)
{
    // The enum value is the unchecked array index, Post 0 to OpenDrawer 3; a fifth kind needs a
    // larger array.
    links().actions[size_t(kind)] = std::move(action);
}

SaleAction SaleActionFor(SaleActionKind kind)
{
    return links().actions[size_t(kind)];
}

void RegisterClientOpener(ClientOpener opener) { links().client = std::move(opener); }
ClientOpener ClientWindow() { return links().client; }
void RegisterLayawayOpener(LayawayOpener opener) { links().layaway = std::move(opener); }
LayawayOpener LayawayFileWindow() { return links().layaway; }
void RegisterRepairOpener(RepairOpener opener) { links().repair = std::move(opener); }
RepairOpener RepairWindow() { return links().repair; }

QString ModuleNotAvailableText()
{
    return QCoreApplication::translate("Kvel", "Module Not Available.");
}

void ModuleNotAvailable()
{
    ShowInfo(ModuleNotAvailableText());
}

void ClearSaleWindowLinks()
{
    links() = Links {};
}
