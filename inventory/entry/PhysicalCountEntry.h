// The physical count of an item ("Enter Physical Inventory"): the five slots of its purchase cost history
// beside the counted quantity, its unit cost and their total.
//
// Rules:
//  (1) the unit cost starts as the slots' total cost / their total quantity, 0 for no quantity;
//  (2) the counted total is the counted quantity x the unit cost, exact to four decimals.
#pragma once

#include "AdjustmentEntry.h"

class PhysicalCountEntry {
public:
    explicit PhysicalCountEntry(TData& data);

    void enterPhysicalCount(Table& items);

    const QString& code() const { return m_code; }
    QString shownCode() const;
    QString description;
    QString dateText;
    QString reference;

    const SlotValues& current() const { return m_current; }
    Currency costTotal(int slot) const;
    double totalQty() const;
    Currency totalCost() const;

    double adjTotalQty = 0;
    Currency adjUnitCost;
    Currency adjTotalCost() const;

    EntryPostResult post(const PostingNotice& notice);

private:
    TData& m_data;
    EntryDefaults m_defaults;
    QString m_code;
    SlotValues m_current;
};
