// The production posting and the taking of stock from the purchase cost history (rules in the header).
#include "ProductionPosting.h"
#include "Posting.h"
#include "PostingSupport.h"

#include "ExactMoney.h"
#include "ItemTransactionTypes.h"
#include "KvelText.h"
#include "ProgramSettings.h"
#include "Schema.h"
#include "TData.h"
#include "Table.h"

#include <cmath>

namespace {

using ExactMoney::Int128;
using Kvel::tr;
using namespace PostingSupport;

// Components are taken out of stock by walking their five purchase lots from the oldest to the
// newest, and the product made from them is then received as a purchase. PostProduction checks the
// whole input first, then handles one component at a time: it locks the item, lets TakeFromSlots
// work out the new slots and the cost on plain values, and posts the transaction row before the
// item. The product's row is left in insert state for PostPurchase to complete. Quantities are
// computed as integer digits over a scale, so binary fractions leave no residue.
constexpr int Slots = 5;

// SaveConfirmed and AutoPosting as they were when the posting began, given back when it ends.
class FlagsKept {
public:
    FlagsKept() : m_saveConfirmed(SaveConfirmed), m_autoPosting(AutoPosting) {}
    // Runs on an exception as well, so a failed production also gives the flags back.
    ~FlagsKept()
    {
        SaveConfirmed = m_saveConfirmed;
        AutoPosting = m_autoPosting;
    }
    // A copy would write the flags back a second time, at the end of its own life.
    FlagsKept(const FlagsKept&) = delete;
    FlagsKept& operator=(const FlagsKept&) = delete;

private:
    bool m_saveConfirmed;
    bool m_autoPosting;
};

// Gives the factor that lifts digits from scale of to the larger scale: 100 and 10 give 10. The
// division must leave no remainder, so scale has to be a multiple of of.
Int128 pow10(Int128 scale, Int128 of)
{
    return scale / of;
}

// field := field - quantity, exactly at the decimals of both.
void subtractQuantity(Table& table, const QString& field, double quantity)
{
    const ExactMoney::Decimal a = ExactMoney::decimalOf(table.fieldByName(field).asFloat());
    const ExactMoney::Decimal b = ExactMoney::decimalOf(quantity);
    const Int128 scale = std::max(a.scale, b.scale);
    // For 10.5 less 3 the common scale is 10, and 105 - 30 = 75 gives 7.5. Subtracting the doubles
    // directly would turn 0.3 less 0.1 into slightly less than 0.2.
    const Int128 left = ExactMoney::add(ExactMoney::mul(a.digits, pow10(scale, a.scale)),
        -ExactMoney::mul(b.digits, pow10(scale, b.scale)));
    table.fieldByName(field).setAsFloat(double(left) / double(scale));
}

// Infinity equals its own rounding, so it needs the isfinite test to be refused; NaN fails there
// too.
bool wholeAndNotNegative(double quantity)
{
    return std::isfinite(quantity) && quantity >= 0 && quantity == std::nearbyint(quantity);
}

} // namespace

// Taking 5 from slot 5 (3 at 1.25) and slot 4 (4 at 2.10) empties slot 5 and leaves 2 in slot 4.
// Exact costs 3.75 + 4.20 = 7.95; WholeUnits rounds 3.75 to 4, then 8.20 to 8. The caller's slots
// stay untouched, since the result works on a copy.
SlotTaking TakeFromSlots(const SlotStock& slots, double quantity, SlotCostRounding rounding)
{
    std::array<ExactMoney::Decimal, Slots> lots;
    const ExactMoney::Decimal wanted = ExactMoney::decimalOf(quantity);
    // The finest scale among the wanted quantity and the five lots serves them all, so every lot
    // converts to whole digits.
    Int128 scale = wanted.scale;
    for (int i = 0; i < Slots; ++i) {
        lots[size_t(i)] = ExactMoney::decimalOf(slots.qty[size_t(i)]);
        scale = std::max(scale, lots[size_t(i)].scale);
    }
    // Quantities as digits at the common scale; the cost taken as raw currency x scale, or whole units.
    Int128 need = ExactMoney::mul(wanted.digits, pow10(scale, wanted.scale));
    Int128 exactCost = 0;
    Int128 units = 0;
    // A value below is digits at scale times raw currency, so one whole currency unit equals scale
    // x Currency::Scale.
    const Int128 unitDen = ExactMoney::mul(scale, Currency::Scale);
    SlotTaking taking;
    taking.qty = slots.qty;
    for (int i = Slots - 1; i >= 0 && need > 0; --i) {
        const Int128 lot = ExactMoney::mul(lots[size_t(i)].digits, pow10(scale, lots[size_t(i)].scale));
        if (lot == 0)
            continue;
        Int128 taken = need;
        // A negative lot always lands here: with 5 needed, a lot of -2 is cleared, need becomes 7
        // and its value lowers the cost.
        if (lot <= need) {
            taken = lot;
            taking.qty[size_t(i)] = 0;
        } else {
            taking.qty[size_t(i)] = double(lot - need) / double(scale);
        }
        need -= taken;
        const Int128 value = ExactMoney::mul(taken, slots.cost[size_t(i)].raw());
        // The running total is rounded after each lot, not once at the end, so the order of the
        // lots can change the result. A half goes to the even unit: 2.50 becomes 2, 3.50 becomes
        // 4.
        if (rounding == SlotCostRounding::WholeUnits)
            units = ExactMoney::roundHalfEven(ExactMoney::add(ExactMoney::mul(units, unitDen), value), unitDen);
        else
            exactCost = ExactMoney::add(exactCost, value);
    }
    taking.cost = rounding == SlotCostRounding::WholeUnits
        ? Currency::fromRaw(qint64(ExactMoney::mul(units, Currency::Scale)))
        : ExactMoney::currencyOf(exactCost, scale);
    taking.shortfall = double(need) / double(scale);
    return taking;
}

void PostProduction(const Production& production, TData& data)
{
    FlagsKept flags;
    if (!production.date.isValid())
        throw Exception(tr("Transaction date is required"));
    // All lines are checked before the first append, so a bad last line stops the production with
    // nothing written.
    for (const ProductionLine& line : production.lines) {
        if (!wholeAndNotNegative(line.quantity))
            throw Exception(line.code.trimmed() + tr(" - Quantity must be a whole number, not below 0."));
    }
    const QString user = activeUserName(data);
    const int month = production.date.month();
    Table& row = *data.IcTrn;
    Table& items = *data.ItmFile;
    if (!row.active())
        row.open();
    if (!items.active())
        items.open();
    dropPendingChange(items, userMay(data, KvelUsr::ItmModify));

    // Two lines may name the same item: the second reads the slots as the first one's post left
    // them.
    for (const ProductionLine& line : production.lines) {
        const QString code = line.code.trimmed();
        // Skipping a zero quantity also keeps the price division further down from dividing by 0.
        if (line.quantity == 0 || code.isEmpty())
            continue;
        row.append();
        row.setValue(KvelItr::Code, code);
        row.setValue(KvelItr::StoreNo, 0);
        row.setValue(KvelItr::Description, line.description);
        row.setValue(KvelItr::Date, production.date);
        row.setValue(KvelItr::Reference, production.reference);
        row.setValue(KvelItr::Quantity, -line.quantity);
        row.setValue(KvelItr::UserName, user);
        row.setValue(KvelItr::Type, ItemTransactionType::Production);

        if (!items.findKey({code, 0}))
            throw Exception(code + tr(" - Item does not exist."));
        // Locked and read again before its slots are read.
        items.edit();
        SlotStock slots;
        for (int n = 1; n <= Slots; ++n) {
            slots.qty[size_t(n - 1)] = items.fieldByName(KvelItm::LastQty(n)).asFloat();
            slots.cost[size_t(n - 1)] = items.fieldByName(KvelItm::LastCost(n)).asCurrency();
        }
        const SlotTaking taking = TakeFromSlots(slots, line.quantity, SlotCostRounding::WholeUnits);
        // Components posted earlier in this loop are undone by the rollback of the caller's
        // transaction.
        if (taking.shortfall > 0)
            throw Exception(code + tr(" - Not enough quantity."));
        for (int n = 1; n <= Slots; ++n)
            items.fieldByName(KvelItm::LastQty(n)).setAsFloat(taking.qty[size_t(n - 1)]);
        CompactPurchaseHistory(items);

        row.setValue(KvelItr::Amount, QVariant::fromValue(-taking.cost));
        // A cost of 7 for 3 pieces gives a price of 2.3333. The price comes from the rounded cost,
        // so price times quantity can differ slightly from Amount.
        row.setValue(KvelItr::Price,
            QVariant::fromValue(ExactMoney::currencyOf(taking.cost.raw(), Int128(std::llround(line.quantity)))));
        row.post();

        subtractQuantity(items, KvelItm::TotalQtyBought, line.quantity);
        subtractQuantity(items, KvelItm::QtyOnHand, line.quantity);
        // The month is that of the production date, not of the day of posting.
        subtractQuantity(items, KvelItm::MQtyBought1(month), line.quantity);
        items.fieldByName(KvelItm::Active).setAsBoolean(true);
        SaveConfirmed = true;
        AutoPosting = true;
        items.post();
        AutoPosting = false;
    }

    // The amount is digits x raw cost / scale, rounded once: 2.5 at 1.2345 is 25 x 12345 / 10 =
    // 30862.5, which goes to the even 3.0862.
    const ExactMoney::Decimal made = ExactMoney::decimalOf(production.quantity);
    row.append();
    row.setValue(KvelItr::Code, production.productCode.trimmed());
    row.setValue(KvelItr::StoreNo, 0);
    row.setValue(KvelItr::Description, production.productDescription);
    row.setValue(KvelItr::Date, production.date);
    row.setValue(KvelItr::Reference, production.reference);
    row.setValue(KvelItr::Quantity, production.quantity);
    row.setValue(KvelItr::Type, ItemTransactionType::Production);
    row.setValue(KvelItr::UserName, user);
    row.setValue(KvelItr::Price, QVariant::fromValue(production.unitCost));
    row.setValue(KvelItr::Amount,
        QVariant::fromValue(ExactMoney::currencyOf(ExactMoney::mul(made.digits, production.unitCost.raw()), made.scale)));
    // The row must still be in insert state here, because PostPurchase stamps and posts it; false
    // leaves suppliers out.
    PostPurchase(false, data);
}
