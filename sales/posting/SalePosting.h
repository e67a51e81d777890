// The sale side of the posting engine: one sold item against its purchase cost history, and a whole
// sale document (the client's totals, the layaway with its lines and deposits, the sale lines with one
// item transaction each, the credit notes and the repair that the sale collects).
//
// Sale posting rules:
//  (1) the sale screen saves the header first and keeps it current in SalFile (a new layaway also saved
//      and current in LayFile), then hands PostSale to SalePostingTransaction: the whole sale is posted
//      or nothing of it is;
//  (2) the lines are read from a copy made on dbTmp, freed on every way out; the caller's cursor on
//      them stays where it was;
//  (3) a total or counter is read only after its record is locked for the edit;
//  (4) the items are posted with SaveConfirmed and AutoPosting set, every other record without them;
//      both flags get back the values they had before, whether the posting succeeds or fails;
//  (5) a sold stock item consumes its lots oldest first; what the history did not hold becomes a lot
//      of the negative rest at the item's RecentCost, so QtyOnHand and the sum of the lots stay in
//      step. Services leave the history and the stock alone;
//  (6) an item sold below its stock is refused or listed in ShortStockItems by the defaults record's
//      QtyVerification (0 allow, 1 list, 2 list for users with AllowOversell and refuse the others,
//      3 refuse; any other value allows); an item whose Oversell is set is always allowed.
#pragma once

#include "Currency.h"

class TData;
class Table;

// Sale kinds (the header's TransType).
namespace SaleKind {
inline constexpr int Sale = 0;
inline constexpr int NewLayaway = 1;
inline constexpr int LayawayPayment = 2;
inline constexpr int LayawayPickup = 3;
} // namespace SaleKind

// The amounts of the sale screen that the posting takes as they are.
struct SaleAmounts {
    Currency subTotal;
    Currency totalGst;
    Currency totalPst;
    Currency orderTotal;
    Currency changeDue;
    Currency deposit;
};

// Posts the row that the caller holds in IcTrn's insert state (Code, Description, Date, Reference,
// Supplier, SuppName, Quantity, Price, Amount, ReceiptNo) as a sale: the item's history, stock and
// totals, then the row with Type 2, the user and its cost of goods; tracker event 421.
// layawayPickup: the sale completes a layaway, whose goods were already held.
void PostItemSale(bool layawayPickup, TData& data);
void PostItemSale(bool layawayPickup);

// Posts the sale whose header is current in SalFile, with its lines in `lines` (see SaleLines.h).
void PostSale(int kind, Table& lines, const SaleAmounts& amounts, TData& data);
void PostSale(int kind, Table& lines, Currency subTotal, Currency totalGst, Currency totalPst, Currency orderTotal,
    Currency changeDue, Currency deposit);

// The steps of PostSale, each on its own; `lines` is the copy the posting reads.
// The client's totals by kind; gives the client's name (empty without a client).
QString PostClientTotals(int kind, const SaleAmounts& amounts, TData& data);
void PostLayawayLines(Table& lines, TData& data);
void PostLayawayDeposit(Currency deposit, TData& data);
void PostSaleLines(int kind, Table& lines, const QString& clientName, TData& data);
void CompleteLayawayLines(TData& data);
void PostCreditNotes(int kind, const SaleAmounts& amounts, TData& data);
void PostSaleRepair(TData& data);
