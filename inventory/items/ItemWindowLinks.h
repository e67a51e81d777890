// The windows of other parts of the program that the item window opens: the remote stock inquiry, the
// transaction viewer, the layaway and purchase-order windows and the four transaction entries. Each
// library registers its maker once at start-up (its Register... routine, called from the program's
// entry); the item window answers "Module Not Available." for any that is not registered.
//
//     RegisterRemoteInquiry([](QWidget* owner, const QString& itemCode) {
//         TRemoteForm form(owner);
//         form.ShowForItem(itemCode);   // shown modally, freed on return
//     });
#pragma once

#include "ItemRights.h"

#include <QString>
#include <functional>

class QWidget;
class Table;

// "Remote" on the General tab: shown modally for the item code, freed afterwards.
using RemoteInquiryMaker = std::function<void(QWidget* owner, const QString& itemCode)>;
// A row of the Transactions tab: the viewer shows the transaction (store, number), modally.
using TransactionViewerMaker = std::function<void(QWidget* owner, int storeNo, qint64 invTransNo)>;
// A row of the Layaways tab: the layaway window is brought forward (or created) and locates the layaway.
using LayawayLocator = std::function<void(QWidget* owner, qint64 controlNo, int storeNo, bool completed)>;
// A row of the Purchase Orders tab, once the order is known to exist: the purchase-order window for it.
using PurchaseOrderOpener = std::function<void(QWidget* owner, double poNumber, int storeNo)>;
// "Enter Purchase" and the three other entries: created, given the item window's item cursor (on the
// item), shown modally and freed.
using TransactionEntryMaker = std::function<void(QWidget* owner, Table& itmFile)>;

void RegisterRemoteInquiry(RemoteInquiryMaker maker);
RemoteInquiryMaker RemoteInquiry();
void RegisterTransactionViewer(TransactionViewerMaker maker);
TransactionViewerMaker TransactionViewer();
void RegisterLayawayLocator(LayawayLocator locator);
LayawayLocator LayawayWindow();
void RegisterPurchaseOrderOpener(PurchaseOrderOpener opener);
PurchaseOrderOpener PurchaseOrderWindow();
void RegisterTransactionEntry(ItemEntry entry, TransactionEntryMaker maker);
TransactionEntryMaker TransactionEntry(ItemEntry entry);
// Forgets every registration (tests).
void ClearItemWindowLinks();
