// The physical count entry.
#include "PhysicalCountEntry.h"

#include "ItemTransactionTypes.h"
#include "Posting.h"
#include "Schema.h"
#include "TData.h"
#include "Table.h"

// Enters a counted quantity and unit cost for an item and posts them as one transaction row.
// enterPhysicalCount has to run before post, since it supplies the code and starts the adjusted
// values from the item's current totals. adjTotalCost is worked out on each call, so the posted
// amount follows the quantity and cost as they stand then.
PhysicalCountEntry::PhysicalCountEntry(TData& data)
    : m_data(data)
    , m_defaults(ReadEntryDefaults(data))
{
}

void PhysicalCountEntry::enterPhysicalCount(Table& items)
{
    m_code = items.fieldByName(KvelItm::Code).asString();
    description = items.fieldByName(KvelItm::Description1).asString();
    dateText = EntryDateText(QDate::currentDate());
    reference.clear();
    m_current = ReadSlotValues(items);
    adjTotalQty = totalQty();
    // The average cost is the starting value: 10 pieces costing 25.00 in all give 2.5000. With no
    // quantity it is 0.
    adjUnitCost = EntryUnitCost(totalCost(), adjTotalQty);
}

QString PhysicalCountEntry::shownCode() const
{
    return EntryItemCode(m_code, m_defaults.catLength);
}

Currency PhysicalCountEntry::costTotal(int slot) const
{
    return m_current.costTotal(slot);
}

double PhysicalCountEntry::totalQty() const
{
    return m_current.totalQty();
}

Currency PhysicalCountEntry::totalCost() const
{
    return m_current.totalCost();
}

Currency PhysicalCountEntry::adjTotalCost() const
{
    return EntryExtension(adjTotalQty, adjUnitCost);
}

EntryPostResult PhysicalCountEntry::post(const PostingNotice& notice)
{
    EntryPosting posting{.dateText = dateText, .notice = notice};
    posting.work = [this](const QDate& date) {
        Table& row = *m_data.IcTrn;
        if (!row.active())
            row.open();
        row.append();
        row.setValue(KvelItr::Code, m_code.trimmed());
        row.setValue(KvelItr::StoreNo, 0);
        row.setValue(KvelItr::Description, description);
        row.setValue(KvelItr::Date, date);
        row.setValue(KvelItr::Reference, reference);
        row.setValue(KvelItr::Quantity, adjTotalQty);
        row.setValue(KvelItr::Price, QVariant::fromValue(adjUnitCost));
        row.setValue(KvelItr::Amount, QVariant::fromValue(adjTotalCost()));
        row.setValue(KvelItr::Type, ItemTransactionType::PhysicalInventory);
        // PostPhysicalCount is given nothing but m_data, so the count has to be in the pending row
        // before this call.
        PostPhysicalCount(m_data);
    };
    return RunEntryPosting(m_data, posting);
}
