// The production of an item (the product) from other items (its components): the components' stock is
// taken from their purchase cost history, oldest lot first, and the product is received like a purchase
// without a supplier at the unit cost the production window worked out.
//
// Production rules:
//  (1) every movement is an item transaction of type 5: one per component line with a code and a
//      quantity other than 0 (Quantity minus the line's, Amount minus the cost taken, Price that cost
//      per unit), then one for the product (Price its unit cost, Amount Price x Quantity);
//  (2) a component is taken from its slots only, slot 5 up to slot 1; a lot of a negative quantity is
//      taken whole, so the need grows by it. What the slots do not cover makes the production fail
//      ("<code> - Not enough quantity."), even when the item shows stock held outside the slots;
//  (3) the cost taken from a component is kept in whole currency units: rounded after each lot's
//      addition, an exact half to the even unit;
//  (4) a component's QtyOnHand, TotalQtyBought and bought quantity of the date's month fall by the
//      line's quantity, as its slots do together;
//  (5) a component's quantity is a whole number of 0 or more, and the date is required: otherwise
//      nothing is written;
//  (6) it runs inside the caller's PostingTransaction, with the engine's locking, flags and refresh.
#pragma once

#include "Currency.h"

#include <QDate>
#include <QString>
#include <array>
#include <vector>

class TData;

// A component line of a production.
struct ProductionLine {
    QString code;
    QString description;
    double quantity = 0;
};

struct Production {
    QDate date;
    QString reference;
    QString productCode;
    QString productDescription;
    double quantity = 0;    // of the product
    Currency unitCost;      // of the product
    std::vector<ProductionLine> lines;
};

// The five slots of an item's purchase cost history as far as a taking needs them (slot 1 first).
struct SlotStock {
    std::array<double, 5> qty {};
    std::array<Currency, 5> cost {};
};

enum class SlotCostRounding {
    Exact,      // the cost of everything taken, rounded once to four decimals
    WholeUnits, // rule (3)
};

// What taking a quantity from the slots leaves and costs.
struct SlotTaking {
    std::array<double, 5> qty {}; // the slots' quantities after the taking
    Currency cost;                // what was taken, at the slots' costs
    double shortfall = 0;         // what the slots did not cover
};

// Takes quantity (0 or more) from the slots, slot 5 first, as rule (2) says; touches no table.
SlotTaking TakeFromSlots(const SlotStock& slots, double quantity, SlotCostRounding rounding);

// Writes the production into TData's shared cursors (ItmFile, IcTrn), inside the caller's
// PostingTransaction. Raises the component's message, or "Transaction date is required".
void PostProduction(const Production& production, TData& data);
