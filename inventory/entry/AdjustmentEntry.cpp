// The adjustment entry.
#include "AdjustmentEntry.h"

#include "ItemTransactionTypes.h"
#include "Posting.h"
#include "RecordEditor.h"
#include "SaveQuestion.h"
#include "Schema.h"
#include "TData.h"
#include "Table.h"

// Holds an item's five quantity and cost slots twice, as read and as adjusted, and posts the
// adjusted ones. enterAdjustment must come first: it takes the code and both copies from the item
// record. The totals are computed on each call from the copy they belong to, so nothing has to be
// refreshed after an edit. post compares the stored slots with the copy read at the start, and on
// a difference lets the user choose between writing over them and taking them in.
SlotValues ReadSlotValues(Table& items)
{
    SlotValues slots;
    for (int n = 1; n <= 5; ++n) {
        slots.qty[size_t(n - 1)] = items.fieldByName(KvelItm::LastQty(n)).asFloat();
        slots.cost[size_t(n - 1)] = items.fieldByName(KvelItm::LastCost(n)).asCurrency();
    }
    slots.onHand = items.fieldByName(KvelItm::QtyOnHand).asFloat();
    return slots;
}

AdjustmentEntry::AdjustmentEntry(TData& data)
    : m_data(data)
    , m_defaults(ReadEntryDefaults(data))
{
}

void AdjustmentEntry::enterAdjustment(Table& items)
{
    m_code = items.fieldByName(KvelItm::Code).asString();
    description = items.fieldByName(KvelItm::Description1).asString();
    dateText = EntryDateText(QDate::currentDate());
    reference.clear();
    takeSlots(ReadSlotValues(items));
}

// Both copies are set together, so edits made in adjQty and adjCost are replaced; post relies on
// this when the user declines.
void AdjustmentEntry::takeSlots(const SlotValues& slots)
{
    m_current = slots;
    adjQty = slots.qty;
    adjCost = slots.cost;
}

QString AdjustmentEntry::shownCode() const
{
    return EntryItemCode(m_code, m_defaults.catLength);
}

Currency SlotValues::costTotal(int slot) const
{
    return EntryExtension(qty[size_t(slot)], cost[size_t(slot)]);
}

double SlotValues::totalQty() const
{
    return EntryQuantitySum({qty[0], qty[1], qty[2], qty[3], qty[4]});
}

Currency SlotValues::totalCost() const
{
    Currency sum;
    for (int i = 0; i < 5; ++i)
        sum += costTotal(i);
    return sum;
}

Currency AdjustmentEntry::costTotal(int slot) const
{
    return m_current.costTotal(slot);
}

double AdjustmentEntry::totalQty() const
{
    return m_current.totalQty();
}

Currency AdjustmentEntry::totalCost() const
{
    return m_current.totalCost();
}

Currency AdjustmentEntry::adjCostTotal(int slot) const
{
    return EntryExtension(adjQty[size_t(slot)], adjCost[size_t(slot)]);
}

double AdjustmentEntry::adjTotalQty() const
{
    return EntryQuantitySum({adjQty[0], adjQty[1], adjQty[2], adjQty[3], adjQty[4]});
}

Currency AdjustmentEntry::adjTotalCost() const
{
    Currency sum;
    for (int i = 0; i < 5; ++i)
        sum += adjCostTotal(i);
    return sum;
}

EntryPostResult AdjustmentEntry::post(const PostingNotice& notice)
{
    // The lambda holds these locals by reference: the first run fills stored and conflict for use
    // after it, and setting writeOver later changes what the second run does.
    bool writeOver = false;
    SlotValues stored;
    SaveConflict conflict;
    EntryPosting posting{.dateText = dateText, .notice = notice};
    posting.work = [&](const QDate& date) {
        Table& items = *m_data.ItmFile;
        if (!items.active())
            items.open();
        // Read under the posting's lock, so that nothing moves the stock between the check and the write.
        if (items.findKey({m_code.trimmed(), 0})) {
            items.refresh();
            stored = ReadSlotValues(items);
            // onHand counts in the comparison too: equal slots with 10 on hand as read and 8 now
            // are a conflict. The throw comes before the append, so no row has been begun.
            if (!writeOver && stored != m_current) {
                conflict.stored.insert(QStringLiteral("UserName"), items.value(KvelItm::UserName));
                conflict.stored.insert(QStringLiteral("DateModified"), items.value(KvelItm::DateModified));
                throw EntryConflict();
            }
        }
        Table& row = *m_data.IcTrn;
        if (!row.active())
            row.open();
        // The row is filled but not posted here; it is still pending when PostAdjustment is called
        // with the adjusted slots.
        row.append();
        row.setValue(KvelItr::Code, m_code.trimmed());
        row.setValue(KvelItr::StoreNo, 0);
        row.setValue(KvelItr::Description, description);
        row.setValue(KvelItr::Date, date);
        row.setValue(KvelItr::Reference, reference);
        row.setValue(KvelItr::Type, ItemTransactionType::Adjustment);
        PostAdjustment(adjQty, adjCost, m_data);
    };
    EntryPostResult result = RunEntryPosting(m_data, posting);
    if (result != EntryPostResult::Conflict)
        return result;
    // Asked with no transaction open.
    if (!AskWriteOverQuestion(conflict)) {
        takeSlots(stored);
        return EntryPostResult::Conflict;
    }
    writeOver = true;
    // The user has already confirmed, so the second run does not ask again.
    posting.confirm = false;
    return RunEntryPosting(m_data, posting);
}
