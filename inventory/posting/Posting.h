// The posting engine: every movement of stock applied to the shared cursors of TData (ItmFile, IcTrn,
// VenFile, with UsrFile's current record as the active user), and the transaction frame the entry
// windows hand their postings to.
//
// Posting rules:
//  (1) the caller holds the new row of IcTrn in insert state (Code, Date, Quantity, Price, Reference,
//      Supplier, Type ...); the routine completes it, stamps the active user and posts it. The cursors
//      are left on the rows posted;
//  (2) a routine runs inside one database transaction on dbKvel (PostingTransaction opens it); a
//      failure is an exception whose text names the record, and nothing the routine wrote survives
//      the rollback. Database errors pass through unchanged;
//  (3) a value is read only after its record is locked for the edit (Table::edit re-reads the record
//      FOR UPDATE on a server), so two workstations posting to one item never lose a movement;
//  (4) an item's QtyOnHand and the sum of its five LastQty move together: each routine changes both by
//      the same amount or sets both to the same value;
//  (5) money is exact: products and quotients of quantities (taken as their shortest decimal) and
//      currency amounts are rounded once to four decimals, an exact half to the even digit. Null
//      numbers count as 0; a quantity rounded to a whole number goes to the even one on a half;
//  (6) SaveConfirmed and AutoPosting are set around each post of an item or supplier record and get
//      back the values they had before the routine, whether it succeeds or fails;
//  (7) the refresh of the open windows runs once per posting transaction, after its commit, never
//      after a rollback.
#pragma once

#include "Currency.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>

class TData;
class Table;

// One lot of the purchase cost history (slot 1 the newest, slot 5 the oldest).
struct PurchaseLot {
    double qty = 0;          // LastQty: what is still held
    Currency cost;           // LastCost: unit cost
    double purchasedQty = 0; // LastPurQty: what was received
    QDate date;              // LastDate: invalid for none
    QString reference;       // LastRefer
    QString supplier;        // LastSupplier
};

// Compacts the purchase history of the current ItmFile row (in edit state): the lots with a quantity
// other than 0 move up in their order, the empty slots follow.
void CompactPurchaseHistory(Table& items);
void CompactPurchaseHistory();

// Pushes a new newest lot into the current item row (in edit state): slot 4 is merged into slot 5 at
// the quantity-weighted cost, slots 1 to 3 move down one place and slot 1 takes the lot.
void PushPurchaseLot(Table& items, const PurchaseLot& lot);

// A receipt of goods (a negative quantity a return to the supplier), posted to the item and, when
// updateSupplier is set and the row names a supplier, to the supplier; tracker event 411.
void PostPurchase(bool updateSupplier, TData& data);
void PostPurchase(bool updateSupplier);

// Sets the quantities and costs of the item's five slots; the row receives the change of the stock
// (Quantity), of its value (Amount) and the unit price (Price); tracker event 431.
void PostAdjustment(const std::array<double, 5>& qty, const std::array<Currency, 5>& cost, TData& data);
void PostAdjustment(const std::array<double, 5>& qty, const std::array<Currency, 5>& cost);

// Sets the stock to the counted quantity plus what moved after the count's day. A count that changes
// nothing cancels the row and writes nothing; tracker event 441.
void PostPhysicalCount(TData& data);
void PostPhysicalCount();

// Undoes the posted purchase on which transaction stands (a cursor on "KvelItr"); refused when a
// physical count of the item is dated on or after the purchase. Tracker event 416.
void RemovePurchase(Table& transaction, TData& data);
void RemovePurchase(Table& transaction);

// Takes a saved purchase order out: the supplier's open orders, the header, its lines and their
// quantities on order. An order number that is not a whole number other than 0 does nothing; a
// missing header, supplier or item is skipped. No tracker event, no refresh.
void RemovePurchaseOrder(const QString& orderNo, const QString& storeNo, TData& data);
void RemovePurchaseOrder(const QString& orderNo, const QString& storeNo);

// The refresh of the open windows that the routines ask for (the program sets BroadcastRefresh at
// start-up); none when unset.
void SetPostingRefresh(std::function<void()> refresh);

// Runs one posting: starts a transaction on dbKvel (on a server, the posting lock first, so that
// postings run one at a time as they do on SQLite), runs work, commits and then refreshes the windows
// once when the work asked for it. On any exception the pending edits of ItmFile, IcTrn, VenFile, PosFile, PodFile and
// of the extra cursors given are cancelled, the transaction rolled back, those cursors re-read, and
// the exception goes on to the caller (who shows it in its "Error" dialog). Inside a transaction the
// caller already runs, the work joins it and the commit, the rollback and the refresh are the caller's.
// A routine called outside this frame refreshes the windows as soon as it is done.
void PostingTransaction(TData& data, const std::function<void()>& work, std::initializer_list<Table*> extraCursors = {});
