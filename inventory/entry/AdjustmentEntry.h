// The adjustment of an item's purchase cost history ("Enter Adjustment"): the five slots as they are and
// as the user sets them, with their totals.
//
// Rules:
//  (1) each row's total is its quantity x its unit cost and the sums add those exactly (four decimals);
//  (2) the adjustment sets the slots absolutely, so it is made on the values the window showed: when the
//      item's slots or stock changed since (a sale or purchase posted meanwhile), the user is asked whether
//      to write over them; No writes nothing and shows the item's current values.
#pragma once

#include "EntryPosting.h"

#include <array>

struct SlotValues {
    std::array<double, 5> qty {};
    std::array<Currency, 5> cost {};
    double onHand = 0;
    bool operator==(const SlotValues&) const = default;

    // A slot's quantity x cost, the quantities' exact sum and the total cost, as the entry windows show them.
    Currency costTotal(int slot) const;
    double totalQty() const;
    Currency totalCost() const;
};

class AdjustmentEntry {
public:
    explicit AdjustmentEntry(TData& data);

    // Today, and the slots of the item on which items stands (also as the adjusted values).
    void enterAdjustment(Table& items);

    const QString& code() const { return m_code; }
    QString shownCode() const;
    QString description;
    QString dateText;
    QString reference;

    // The slots read (the left column).
    const SlotValues& current() const { return m_current; }
    Currency costTotal(int slot) const;
    double totalQty() const;
    Currency totalCost() const;

    // The adjusted values (the right column), slot 0 to 4.
    std::array<double, 5> adjQty {};
    std::array<Currency, 5> adjCost {};
    Currency adjCostTotal(int slot) const;
    double adjTotalQty() const;
    Currency adjTotalCost() const;

    // Answers Conflict when the user declined to write over a change made meanwhile; the values then
    // are the item's current ones.
    EntryPostResult post(const PostingNotice& notice);

private:
    SlotValues readSlots(Table& items) const;
    void takeSlots(const SlotValues& slots);

    TData& m_data;
    EntryDefaults m_defaults;
    QString m_code;
    SlotValues m_current;
};

// The slots and stock of an item record.
SlotValues ReadSlotValues(Table& items);
