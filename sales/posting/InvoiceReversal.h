// The reversal of a posted sale, so that the sale screen can change it and post it again into the same
// header: the client's sales, every line's item movement and item transaction, and the collected repair
// are taken back, the lines deleted and the header's money and links blanked.
//
// Reversal rules:
//  (1) the sale is the current row of SalFile and its lines the rows of SldFile; the caller hands the
//      reversal to SalePostingTransaction, so that all of it or none of it is written;
//  (2) layaways, deposits, credit notes, the client's TotalOrders, LastInvAmt and LastInvDate and the
//      items' QtyLayAway are left as they are;
//  (3) each line brings its quantity back as a newest lot "Revision" at the line's unit cost, dated by
//      the sale, whatever the item's type; the history is not compacted;
//  (4) an item's sales total loses exactly what the sale added for the line (its amount net of the
//      added discount);
//  (5) a line's item transaction is sought by item code, store and the sale's date, not by scanning
//      the item's transactions.
#pragma once

#include "Currency.h"

class TData;

void ReverseInvoice(Currency orderTotal, TData& data);
void ReverseInvoice(Currency orderTotal);
