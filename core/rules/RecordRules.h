// The business rules on the records they are kept in: the company record ("KvelCmp"), the defaults
// record ("KvelDef"), an item, a sale header or a layaway header as the current record of a cursor.
// Each routine reads the record where it stands; a settings cursor that is closed or empty counts as
// a record of empty fields. The forms without a settings cursor read TData's (ProgramRules.h).
#pragma once

#include "ItemRules.h"
#include "SaleTaxes.h"

#include <QDateTime>
#include <QString>

class Database;
class Table;

// "FedTaxRate", "ProvTaxRate" and "GSTPSTTaxable" of the company record.
TaxRates CompanyTaxRates(Table& company);

// "SubTotal" + "TotalGST" + "TotalPST" of the current sale header, rounded to cents.
Currency SaleGrandTotal(Table& sale);
// "Deposit1" to "Deposit9" and "Deposit0" of the current layaway header added up, rounded to cents.
Currency LayawayDepositTotal(Table& layaway);

// The current item's retail price by the defaults record's "RetailPrice".
Currency ItemRetailPrice(Table& item, Table& defaults);
// The average of the current item's last purchase costs ("LastQty1".."5", "LastCost1".."5").
Currency AverageLastCost(Table& item);

// The item-code form and mask by the defaults record's "CatLength".
QString FormatItemCode(const QString& code, Table& defaults);
QString ItemCodeEditMask(Table& defaults);

// The report line of the current item's n-th additional description (n from 1 to 12); an empty text
// for any other n or when the caption or the item's text is empty.
QString DescriptionLabel(int n, Table& item, Table& defaults);
// The defaults record's name of a payment type; an empty text for a code that is none.
QString PaymentTypeName(int code, Table& defaults);

// Whether the current record of table (its "StoreNo") passes an item report's store choice in the
// program's variant.
bool CheckStoreLimit(Table& table, bool allStores, bool includeStoreZero, int storeNo);

// The movement of one item (by code and store) after a moment: purchases (type 1), adjustments (3),
// production (5) and transfers (6) add their quantity and amount, sales (2) take off their quantity
// and cost; corrections (0) and physical counts (4) leave it. Only transactions whose day lies after
// `after` count. The cursors are the routine's own, on db, so the callers' cursors stay where they are.
struct ItemMovement {
    bool itemFound = false;
    double quantity = 0;
    Currency amount = {};
};
ItemMovement ItemMovementSince(Database& db, const QString& code, int storeNo, const QDateTime& after);
