// The windows of the till that open one another: the sale screen, the client file, the layaway file and
// the repairs window. Each library registers what it opens once at start-up (called from the program's
// entry); a caller whose opener is not registered tells the user "Module Not Available." through
// ModuleNotAvailable() instead of opening anything.
//
//     RegisterPostedSaleOpener([](const QString& receiptNo, int storeNo) {
//         return OpenPostedSale(receiptNo, storeNo);
//     });
#pragma once

#include <QString>
#include <functional>

class QWidget;

// A posted sale shown in view mode (or its open window brought forward); false when it is not found.
using PostedSaleOpener = std::function<bool(const QString& receiptNo, int storeNo)>;
// The pickup sale of a completed repair: the sale log-in, a new sale window, the repair preset.
// False when the log-in was refused or the repair was not found (no window is left open then).
using RepairSaleStarter = std::function<bool(QWidget* owner, const QString& repairNo)>;
// A handler of the sale window acting on the window that asks (posting, printing the receipt, revising
// the sale, opening the drawer).
using SaleAction = std::function<void(QWidget* saleWindow)>;
// The client file brought forward (or created) on the client of a telephone number at a store (clients
// are kept per store); an empty telephone: no client.
using ClientOpener = std::function<void(QWidget* owner, const QString& telephone, int storeNo)>;
// The layaway file brought forward (or created) on a layaway.
using LayawayOpener = std::function<void(QWidget* owner, qint64 controlNo, int storeNo)>;
// The repairs window brought forward (or created) on a repair.
using RepairOpener = std::function<void(QWidget* owner, const QString& repairNo, int storeNo)>;

// The sale window's own handlers that later parts of the till supply.
enum class SaleActionKind { Post, PrintReceipt, Revise, OpenDrawer };

void RegisterPostedSaleOpener(PostedSaleOpener opener);
PostedSaleOpener PostedSaleWindow();
void RegisterRepairSaleStarter(RepairSaleStarter starter);
RepairSaleStarter RepairSaleWindow();
void RegisterSaleAction(SaleActionKind kind, SaleAction action);
SaleAction SaleActionFor(SaleActionKind kind);
void RegisterClientOpener(ClientOpener opener);
ClientOpener ClientWindow();
void RegisterLayawayOpener(LayawayOpener opener);
LayawayOpener LayawayFileWindow();
void RegisterRepairOpener(RepairOpener opener);
RepairOpener RepairWindow();

// The text shown when a window that is not part of this program is asked for.
QString ModuleNotAvailableText();
// Shows ModuleNotAvailableText() through the dialog seam.
void ModuleNotAvailable();

// Forgets every registration (tests).
void ClearSaleWindowLinks();
