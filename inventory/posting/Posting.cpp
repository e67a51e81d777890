// The posting engine: purchase cost history, purchases, adjustments, physical counts and the removal
// of a purchase, on TData's shared cursors.
#include "Posting.h"
#include "PostingSupport.h"

#include "ExactMoney.h"
#include "FormatSettings.h"
#include "ItemTransactionTypes.h"
#include "ProgramSettings.h"
#include "RecordRules.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "TData.h"
#include "Table.h"
#include "Tracker.h"
#include "KvelText.h"

#include <QCoreApplication>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

using ExactMoney::Int128;

constexpr int Slots = 5;

using Kvel::tr;
using namespace PostingSupport;

// The refresh asked for by the routines, run by PostingTransaction after its commit.
std::function<void()>& refreshHook()
{
    static std::function<void()> hook;
    return hook;
}
int postingDepth = 0;        // PostingTransaction frames running
bool refreshPending = false; // a routine of the running frame asked for a refresh

// The purchases of one posting transaction, by supplier: a receipt of many lines from one supplier
// changes its record once, just before the commit, instead of once a line (on a server every change of
// a row in a transaction leaves a version of it that the later changes walk past). The suppliers are
// found (and locked) together then too: a receipt from many suppliers pays one search for all.
struct SupplierPurchases {
    Currency total;                  // TotalInvoice
    std::map<int, Currency> byMonth; // MPurchases1 by month
    QDate lastDate;                  // LastInvDate and LastInvAmt: those of the last purchase
    Currency lastAmount;
    qint64 lastLine = 0;             // the number of that purchase in the transaction
};
struct PendingSuppliers {
    QStringList order;                           // the codes as given, in the order first met
    QHash<QString, SupplierPurchases> purchases; // by code as given
    qint64 lines = 0;                            // purchases so far
};
// Set while a PostingTransaction that owns its transaction runs its work; null elsewhere (a routine
// then writes the supplier at once).
PendingSuppliers* pendingSuppliers = nullptr;

void requestRefresh()
{
    if (postingDepth > 0)
        refreshPending = true;
    else if (refreshHook())
        refreshHook()();
}

// SaveConfirmed and AutoPosting as they were when the routine began, given back when it ends.
class PostingFlags {
public:
    PostingFlags() : m_saveConfirmed(SaveConfirmed), m_autoPosting(AutoPosting) {}
    ~PostingFlags()
    {
        SaveConfirmed = m_saveConfirmed;
        AutoPosting = m_autoPosting;
    }
    PostingFlags(const PostingFlags&) = delete;
    PostingFlags& operator=(const PostingFlags&) = delete;

    // A post of a master record from code: the windows' save handlers ask nothing and check no right.
    static void post(Table& table)
    {
        SaveConfirmed = true;
        AutoPosting = true;
        table.post();
        AutoPosting = false;
    }

private:
    bool m_saveConfirmed;
    bool m_autoPosting;
};

void ensureOpen(Table* table)
{
    if (!table->active())
        table->open();
}

// Finds the item of a row (code, store 0) to edit it; raises "<code> - Item does not exist." when it
// is not there.
void findItem(Table& items, const QString& code)
{
    ensureOpen(&items);
    if (!items.findKeyToEdit({code, 0}))
        throw Exception(code + tr(" - Item does not exist."));
}

// The row's date; a movement without one has no month and no place in the history.
QDate requiredDate(Table& row)
{
    const QDate date = row.fieldByName(KvelItr::Date).asDate();
    if (!date.isValid())
        throw Exception(tr("Transaction date is required"));
    return date;
}

// A quantity as an exact decimal brought to the scale given (a power of ten at least its own).
struct Quantities {
    // The common scale of the quantities given and each one's digits at it.
    explicit Quantities(std::initializer_list<double> values)
    {
        for (double v : values) {
            const ExactMoney::Decimal d = ExactMoney::decimalOf(v);
            decimals.push_back(d);
            if (d.scale > scale)
                scale = d.scale;
        }
    }
    Int128 at(size_t i) const { return ExactMoney::mul(decimals[i].digits, scale / decimals[i].scale); }

    std::vector<ExactMoney::Decimal> decimals;
    Int128 scale = 1;
};

// The double nearest digits / scale.
double toDouble(Int128 digits, Int128 scale)
{
    return double(digits) / double(scale);
}

// A quantity rounded to four decimals, for comparisons free of binary noise.
qint64 quantityKey(double q)
{
    return qint64(std::nearbyint(q * 10000.0));
}

QString wholeQuantity(double q)
{
    return QString::number(qint64(std::nearbyint(q)));
}

// The shortest decimal text of a quantity.
QString plainQuantity(double q)
{
    return QString::number(q, 'g', 15);
}

// The names of the fields of slot n, made once: a purchase reads and writes every slot.
struct LotFields {
    QString qty, cost, purchasedQty, date, reference, supplier;
};
const LotFields& lotFields(int n)
{
    static const std::array<LotFields, Slots> fields = [] {
        std::array<LotFields, Slots> names;
        for (int i = 1; i <= Slots; ++i)
            names[i - 1] = {KvelItm::LastQty(i), KvelItm::LastCost(i), KvelItm::LastPurQty(i), KvelItm::LastDate(i),
                KvelItm::LastRefer(i), KvelItm::LastSupplier(i)};
        return names;
    }();
    return fields[n - 1];
}

PurchaseLot readLot(Table& items, int n)
{
    const LotFields& f = lotFields(n);
    return {
        .qty = items.fieldByName(f.qty).asFloat(),
        .cost = items.fieldByName(f.cost).asCurrency(),
        .purchasedQty = items.fieldByName(f.purchasedQty).asFloat(),
        .date = items.fieldByName(f.date).asDate(),
        .reference = items.fieldByName(f.reference).asString(),
        .supplier = items.fieldByName(f.supplier).asString(),
    };
}

void writeLot(Table& items, int n, const PurchaseLot& lot)
{
    const LotFields& f = lotFields(n);
    items.fieldByName(f.qty).setAsFloat(lot.qty);
    items.fieldByName(f.cost).setAsCurrency(lot.cost);
    items.fieldByName(f.purchasedQty).setAsFloat(lot.purchasedQty);
    if (lot.date.isValid())
        items.fieldByName(f.date).setValue(lot.date);
    else
        items.fieldByName(f.date).clear();
    items.fieldByName(f.reference).setAsString(lot.reference);
    items.fieldByName(f.supplier).setAsString(lot.supplier);
}

// A slot left with nothing at all: every field null.
void clearLot(Table& items, int n)
{
    for (const auto* field : {&KvelItm::LastQty, &KvelItm::LastCost, &KvelItm::LastPurQty, &KvelItm::LastDate,
             &KvelItm::LastRefer, &KvelItm::LastSupplier})
        items.fieldByName((*field)(n)).clear();
}

void addToFloat(Table& table, const QString& field, double delta)
{
    const Quantities q{table.fieldByName(field).asFloat(), delta};
    table.fieldByName(field).setAsFloat(toDouble(ExactMoney::add(q.at(0), q.at(1)), q.scale));
}

// The item's rows from the day given on (all of them for no day), in date order, through the index
// (Code, StoreNo, Date): the rows before that day are never read.
std::unique_ptr<Table> rowsFrom(TData& data, const QString& code, const QDate& day)
{
    auto rows = OpenTable(*data.dbKvel, KvelItr::TableName, KvelItr::ByItemCode, true);
    if (day.isValid())
        rows->setRange({code, 0, day}, {code, 0});
    else
        rows->setRange({code, 0}, {code, 0});
    return rows;
}

} // namespace

void SetPostingRefresh(std::function<void()> refresh)
{
    refreshHook() = std::move(refresh);
}

void CompactPurchaseHistory(Table& items)
{
    std::array<PurchaseLot, Slots> lots;
    for (int n = 1; n <= Slots; ++n)
        lots[n - 1] = readLot(items, n);
    int next = 1;
    for (const PurchaseLot& lot : lots) {
        if (lot.qty != 0)
            writeLot(items, next++, lot);
    }
    for (; next <= Slots; ++next)
        writeLot(items, next, PurchaseLot{});
}

void CompactPurchaseHistory()
{
    CompactPurchaseHistory(*Data()->ItmFile);
}

void PushPurchaseLot(Table& items, const PurchaseLot& lot)
{
    // The two oldest lots become one at their quantity-weighted cost; it keeps the older one's papers,
    // unless the oldest slot holds nothing: the lot then only moves down, with its own date, reference
    // and supplier (else the fifth lot of a history would lose them, and its removal could not find it).
    PurchaseLot oldest = readLot(items, 5);
    const PurchaseLot older = readLot(items, 4);
    if (oldest.qty == 0) {
        oldest.date = older.date;
        oldest.reference = older.reference;
        oldest.supplier = older.supplier;
    }
    const Quantities q{older.qty, oldest.qty, older.purchasedQty, oldest.purchasedQty};
    const Int128 merged = ExactMoney::add(q.at(0), q.at(1));
    if (merged != 0) {
        const Int128 value = ExactMoney::add(
            ExactMoney::mul(q.at(1), oldest.cost.raw()), ExactMoney::mul(q.at(0), older.cost.raw()));
        oldest.cost = ExactMoney::currencyOf(value, merged);
        oldest.purchasedQty = toDouble(ExactMoney::add(q.at(2), q.at(3)), q.scale);
    } else {
        oldest.cost = Currency();
        oldest.purchasedQty = older.purchasedQty;
    }
    oldest.qty = toDouble(merged, q.scale);
    writeLot(items, 5, oldest);
    for (int n = 4; n >= 2; --n)
        writeLot(items, n, readLot(items, n - 1));
    writeLot(items, 1, lot);
}

void PostPurchase(bool updateSupplier, TData& data)
{
    PostingFlags flags;
    Table& row = *data.IcTrn;
    Table& items = *data.ItmFile;
    const QString code = row.fieldByName(KvelItr::Code).asString();
    const QDate date = requiredDate(row);
    const double q = row.fieldByName(KvelItr::Quantity).asFloat();
    const Currency p = row.fieldByName(KvelItr::Price).asCurrency();
    const Currency amount = row.fieldByName(KvelItr::Amount).asCurrency();
    const QString reference = row.fieldByName(KvelItr::Reference).asString();
    const QString supplier = row.fieldByName(KvelItr::Supplier).asString();

    dropPendingChange(items, userMay(data, KvelUsr::ItmModify));
    findItem(items, code);
    items.edit();

    const double onHand = items.fieldByName(KvelItm::QtyOnHand).asFloat();
    if (q < 0 && onHand >= q) {
        // A return taken back from the lots bought at its price, newest first.
        const ExactMoney::Decimal back = ExactMoney::decimalOf(-q);
        Int128 scale = back.scale;
        std::array<ExactMoney::Decimal, Slots> held;
        for (int n = 1; n <= Slots; ++n) {
            held[n - 1] = ExactMoney::decimalOf(items.fieldByName(KvelItm::LastQty(n)).asFloat());
            scale = std::max(scale, held[n - 1].scale);
        }
        Int128 rest = ExactMoney::mul(back.digits, scale / back.scale);
        for (int n = 1; n <= Slots && rest > 0; ++n) {
            if (items.fieldByName(KvelItm::LastCost(n)).asCurrency() != p)
                continue;
            const Int128 lot = ExactMoney::mul(held[n - 1].digits, scale / held[n - 1].scale);
            if (lot > rest) {
                items.fieldByName(KvelItm::LastQty(n)).setAsFloat(toDouble(lot - rest, scale));
                rest = 0;
            } else {
                rest -= lot;
                items.fieldByName(KvelItm::LastQty(n)).setAsFloat(0.0);
            }
        }
        if (rest > 0) {
            // What the history did not hold at that price leaves the oldest lot at the purchase price.
            const ExactMoney::Decimal q5 = ExactMoney::decimalOf(items.fieldByName(KvelItm::LastQty(5)).asFloat());
            const Int128 lot = ExactMoney::mul(q5.digits, scale / q5.scale);
            const Int128 left = lot - rest;
            const Currency c5 = items.fieldByName(KvelItm::LastCost(5)).asCurrency();
            const Currency cost = left == 0 ? Currency()
                                            : ExactMoney::currencyOf(
                                                  ExactMoney::mul(lot, c5.raw()) - ExactMoney::mul(p.raw(), rest), left);
            items.fieldByName(KvelItm::LastCost(5)).setAsCurrency(cost);
            items.fieldByName(KvelItm::LastQty(5)).setAsFloat(toDouble(left, scale));
            items.fieldByName(KvelItm::LastPurQty(5)).setAsFloat(toDouble(left, scale));
        }
    } else {
        PushPurchaseLot(items,
            {.qty = q, .cost = p, .purchasedQty = q, .date = date, .reference = reference, .supplier = supplier});
    }
    CompactPurchaseHistory(items);

    items.fieldByName(KvelItm::RecentCost).setAsCurrency(p);
    addToFloat(items, KvelItm::TotalQtyBought, q);
    addToFloat(items, KvelItm::QtyOnHand, q);
    items.fieldByName(KvelItm::LastDateBought).setValue(date);
    items.fieldByName(KvelItm::Supplier).setAsString(supplier);
    addToFloat(items, KvelItm::MQtyBought1(date.month()), q);
    items.fieldByName(KvelItm::Active).setAsBoolean(true);
    PostingFlags::post(items);

    if (updateSupplier && !supplier.isEmpty() && pendingSuppliers) {
        // The supplier is found and written at the end of the transaction.
        if (!pendingSuppliers->purchases.contains(supplier)) {
            Table& suppliers = *data.VenFile;
            ensureOpen(&suppliers);
            dropPendingChange(suppliers, userMay(data, KvelUsr::SupModify));
            pendingSuppliers->order.append(supplier);
        }
        SupplierPurchases& sums = pendingSuppliers->purchases[supplier];
        sums.total = ExactMoney::currencyOf(ExactMoney::add(sums.total.raw(), amount.raw()), 1);
        Currency& month = sums.byMonth[date.month()];
        month = ExactMoney::currencyOf(ExactMoney::add(month.raw(), amount.raw()), 1);
        sums.lastDate = date;
        sums.lastAmount = amount;
        sums.lastLine = ++pendingSuppliers->lines;
    } else if (updateSupplier && !supplier.isEmpty()) {
        Table& suppliers = *data.VenFile;
        ensureOpen(&suppliers);
        dropPendingChange(suppliers, userMay(data, KvelUsr::SupModify));
        if (!suppliers.findKeyToEdit({supplier, 0}))
            throw Exception(supplier + tr(" - Vendor does not exist."));
        suppliers.edit();
        addToCurrency(suppliers, KvelSup::TotalInvoice, amount);
        suppliers.fieldByName(KvelSup::LastInvDate).setValue(date);
        suppliers.fieldByName(KvelSup::LastInvAmt).setAsCurrency(amount);
        addToCurrency(suppliers, KvelSup::MPurchases1(date.month()), amount);
        suppliers.fieldByName(KvelSup::Active).setAsBoolean(true);
        PostingFlags::post(suppliers);
    }

    row.fieldByName(KvelItr::UserName).setAsString(activeUserName(data));
    row.post();

    requestRefresh();
    writeTracker(data, code, movementText(reference, wholeQuantity(q), p), TrackerEvent::ItemPurchaseAdded);
}

void PostPurchase(bool updateSupplier)
{
    PostPurchase(updateSupplier, *Data());
}

void PostAdjustment(const std::array<double, 5>& qty, const std::array<Currency, 5>& givenCost, TData& data)
{
    PostingFlags flags;
    Table& row = *data.IcTrn;
    Table& items = *data.ItmFile;
    std::array<Currency, Slots> cost = givenCost;
    for (int i = 0; i < Slots; ++i) {
        if (qty[i] == 0)
            cost[i] = Currency();
    }
    const QString code = row.fieldByName(KvelItr::Code).asString();
    requiredDate(row);

    dropPendingChange(items, userMay(data, KvelUsr::ItmModify));
    findItem(items, code);
    items.edit();

    // The change of the stock and of the history's value, exactly.
    Quantities q{qty[0], qty[1], qty[2], qty[3], qty[4], items.fieldByName(KvelItm::LastQty(1)).asFloat(),
        items.fieldByName(KvelItm::LastQty(2)).asFloat(), items.fieldByName(KvelItm::LastQty(3)).asFloat(),
        items.fieldByName(KvelItm::LastQty(4)).asFloat(), items.fieldByName(KvelItm::LastQty(5)).asFloat(),
        items.fieldByName(KvelItm::QtyOnHand).asFloat()};
    Int128 newStock = 0, value = 0;
    for (int i = 0; i < Slots; ++i) {
        newStock = ExactMoney::add(newStock, q.at(i));
        value = ExactMoney::add(value, ExactMoney::mul(q.at(i), cost[i].raw()));
        value -= ExactMoney::mul(q.at(Slots + i), items.fieldByName(KvelItm::LastCost(i + 1)).asCurrency().raw());
    }
    const Int128 change = newStock - q.at(2 * Slots);
    const Currency amount = ExactMoney::currencyOf(value, q.scale);
    const double quantity = toDouble(change, q.scale);

    for (int n = 1; n <= Slots; ++n) {
        items.fieldByName(KvelItm::LastQty(n)).setAsFloat(qty[n - 1]);
        items.fieldByName(KvelItm::LastCost(n)).setAsCurrency(cost[n - 1]);
    }
    items.fieldByName(KvelItm::QtyOnHand).setAsFloat(toDouble(newStock, q.scale));
    items.fieldByName(KvelItm::Active).setAsBoolean(true);
    PostingFlags::post(items);

    const Currency price = change != 0 ? ExactMoney::currencyOf(ExactMoney::mul(amount.raw(), q.scale), change) : amount;
    row.fieldByName(KvelItr::Quantity).setAsFloat(quantity);
    row.fieldByName(KvelItr::Amount).setAsCurrency(amount);
    row.fieldByName(KvelItr::Price).setAsCurrency(price);
    row.fieldByName(KvelItr::Type).setAsInteger(ItemTransactionType::Adjustment);
    row.fieldByName(KvelItr::UserName).setAsString(activeUserName(data));
    const QString reference = row.fieldByName(KvelItr::Reference).asString();
    row.post();

    requestRefresh();
    writeTracker(data, code, movementText(reference, wholeQuantity(quantity), price), TrackerEvent::ItemAdjustmentAdded);
}

void PostAdjustment(const std::array<double, 5>& qty, const std::array<Currency, 5>& cost)
{
    PostAdjustment(qty, cost, *Data());
}

void PostPhysicalCount(TData& data)
{
    PostingFlags flags;
    Table& row = *data.IcTrn;
    Table& items = *data.ItmFile;
    const QString code = row.fieldByName(KvelItr::Code).asString();
    const QDate date = requiredDate(row);
    const double counted = row.fieldByName(KvelItr::Quantity).asFloat();
    const Currency price = row.fieldByName(KvelItr::Price).asCurrency();
    const QString reference = row.fieldByName(KvelItr::Reference).asString();
    const QString supplier = row.fieldByName(KvelItr::Supplier).asString();

    dropPendingChange(items, userMay(data, KvelUsr::ItmModify));
    findItem(items, code);
    // The item is locked before its movement is summed, so no posting slips in between.
    items.edit();
    // What moved on the days after the count's (as ItemMovementSince sums it), read from the day after.
    double moved = 0;
    {
        const auto later = rowsFrom(data, code, date.addDays(1));
        for (later->first(); !later->eof(); later->next()) {
            const QDate day = later->fieldByName(KvelItr::Date).asDate();
            if (!day.isValid() || day <= date)
                continue;
            switch (later->fieldByName(KvelItr::Type).asInteger()) {
            case ItemTransactionType::Purchase:
            case ItemTransactionType::Adjustment:
            case ItemTransactionType::Production:
            case ItemTransactionType::Transfer:
                moved += later->fieldByName(KvelItr::Quantity).asFloat();
                break;
            case ItemTransactionType::Sale:
                moved -= later->fieldByName(KvelItr::Quantity).asFloat();
                break;
            default:
                break;
            }
        }
    }
    const Quantities q{counted, moved};
    const double stock = toDouble(ExactMoney::add(q.at(0), q.at(1)), q.scale);
    if (quantityKey(stock) == quantityKey(items.fieldByName(KvelItm::QtyOnHand).asFloat())) {
        items.cancel();
        row.cancel();
        return;
    }

    row.fieldByName(KvelItr::UserName).setAsString(activeUserName(data));
    row.post();

    items.fieldByName(KvelItm::QtyOnHand).setAsFloat(stock);
    writeLot(items, 1,
        {.qty = stock, .cost = price, .purchasedQty = counted, .date = date, .reference = reference, .supplier = supplier});
    for (int n = 2; n <= Slots; ++n)
        writeLot(items, n, PurchaseLot{});
    items.fieldByName(KvelItm::Active).setAsBoolean(true);
    PostingFlags::post(items);

    requestRefresh();
    writeTracker(data, code, movementText(reference, wholeQuantity(counted), price), TrackerEvent::ItemPhyInventoryAdded);
}

void PostPhysicalCount()
{
    PostPhysicalCount(*Data());
}

void RemovePurchase(Table& transaction, TData& data)
{
    PostingFlags flags;
    Table& items = *data.ItmFile;
    const qint64 number = transaction.fieldByName(KvelItr::InvTransNo).asInteger();
    const double q = transaction.fieldByName(KvelItr::Quantity).asFloat();
    const QDate date = transaction.fieldByName(KvelItr::Date).asDate();
    const Currency p = transaction.fieldByName(KvelItr::Price).asCurrency();
    const QString reference = transaction.fieldByName(KvelItr::Reference).asString();
    const QString code = transaction.fieldByName(KvelItr::Code).asString();
    const QString supplier = transaction.fieldByName(KvelItr::Supplier).asString();
    const Currency amount = transaction.fieldByName(KvelItr::Amount).asCurrency();

    dropPendingChange(items, userMay(data, KvelUsr::ItmModify));
    findItem(items, code);
    items.edit();

    {
        // A physical count on or after the purchase took the stock as it was: the purchase stays.
        const auto history = rowsFrom(data, code, date);
        for (history->first(); !history->eof(); history->next()) {
            const QDate day = history->fieldByName(KvelItr::Date).asDate();
            if (history->fieldByName(KvelItr::Type).asInteger() == ItemTransactionType::PhysicalInventory
                && (!date.isValid() || (day.isValid() && day >= date)))
                throw Exception(code + tr(" - Correction Exist."));
        }
    }

    int found = 0;
    for (int n = 1; n <= Slots && found == 0; ++n) {
        const PurchaseLot lot = readLot(items, n);
        if (lot.date == date && lot.reference == reference && lot.supplier == supplier && lot.cost == p
            && lot.purchasedQty == q)
            found = n;
    }
    if (found > 0 && items.fieldByName(KvelItm::LastQty(found)).asFloat() == q) {
        for (int n = found; n < Slots; ++n)
            writeLot(items, n, readLot(items, n + 1));
        clearLot(items, Slots);
    } else if (found > 0) {
        addToFloat(items, KvelItm::LastQty(found), -q);
    } else {
        // The lot is gone from the history: a lot of what is taken back keeps stock and history in step.
        PushPurchaseLot(items,
            {.qty = -q, .cost = p, .purchasedQty = -q, .date = date, .reference = reference, .supplier = supplier});
    }

    addToFloat(items, KvelItm::TotalQtyBought, -q);
    addToFloat(items, KvelItm::QtyOnHand, -q);
    if (date.isValid())
        addToFloat(items, KvelItm::MQtyBought1(date.month()), -q);
    items.fieldByName(KvelItm::Active).setAsBoolean(true);
    PostingFlags::post(items);

    if (!supplier.isEmpty()) {
        Table& suppliers = *data.VenFile;
        ensureOpen(&suppliers);
        dropPendingChange(suppliers, userMay(data, KvelUsr::SupModify));
        if (suppliers.findKey({supplier, 0})) {
            suppliers.edit();
            addToCurrency(suppliers, KvelSup::TotalInvoice, -amount);
            if (date.isValid())
                addToCurrency(suppliers, KvelSup::MPurchases1(date.month()), -amount);
            suppliers.fieldByName(KvelSup::Active).setAsBoolean(true);
            PostingFlags::post(suppliers);
        }
    }

    // The row is looked for among the item's rows of its day first, then (its date changed since it
    // was read) among all rows.
    Table& rows = *data.IcTrn;
    ensureOpen(&rows);
    bool deleted = false;
    if (date.isValid()) {
        auto sameDay = OpenTable(*data.dbKvel, KvelItr::TableName, KvelItr::ByItemCode, true);
        sameDay->setRange({code, 0, date}, {code, 0, date});
        if (sameDay->locate(KvelItr::InvTransNo, {number})) {
            sameDay->deleteRecord();
            deleted = true;
            if (rows.state() == TableState::Browse)
                rows.refresh();
        }
    }
    if (!deleted) {
        if (!rows.locate(KvelItr::InvTransNo, {number}))
            throw Exception(tr("Transaction No - ") + QString::number(number) + QLatin1Char('\r')
                + tr("Inventory Transaction does not exist."));
        rows.deleteRecord();
    }

    requestRefresh();
    writeTracker(data, code, movementText(reference, plainQuantity(q), p), TrackerEvent::ItemPurchaseRemoved);
}

void RemovePurchase(Table& transaction)
{
    RemovePurchase(transaction, *Data());
}

void RemovePurchaseOrder(const QString& orderNo, const QString& storeNo, TData& data)
{
    bool isNumber = false;
    const qint64 order = orderNo.trimmed().toLongLong(&isNumber);
    if (!isNumber || order == 0)
        return;
    const int store = storeNo.trimmed().toInt();
    PostingFlags flags;

    Table& headers = *data.PosFile;
    ensureOpen(&headers);
    if (headers.findKey({double(order), store})) {
        const QString supplier = headers.fieldByName(KvelPos::SuppCode).asString();
        const Currency amount = headers.fieldByName(KvelPos::Amount).asCurrency();
        Table& suppliers = *data.VenFile;
        ensureOpen(&suppliers);
        dropPendingChange(suppliers, userMay(data, KvelUsr::SupModify));
        if (!supplier.isEmpty() && suppliers.findKey({supplier, store})) {
            suppliers.edit();
            addToCurrency(suppliers, KvelSup::TotalOrders, -amount);
            AutoPosting = true;
            suppliers.post();
            AutoPosting = false;
        }
        headers.deleteRecord();
    }

    Table& lines = *data.PodFile;
    Table& items = *data.ItmFile;
    ensureOpen(&lines);
    ensureOpen(&items);
    // The range is lifted also when a failure leaves the routine. Lifting it re-reads the lines, which a
    // server refuses once a statement of the transaction failed; the range is gone all the same, and the
    // caller's rollback re-reads the cursor, so the first failure is the one that goes on.
    struct RangeLift {
        Table& lines;
        bool done = false;
        ~RangeLift()
        {
            if (done)
                return;
            try {
                lines.cancelRange();
            } catch (const std::exception&) {
            }
        }
    } lift{lines};
    lines.setRange({double(order), store, 0.0}, {double(order), store, 999999.0});
    for (lines.first(); !lines.eof(); lines.first()) {
        if (items.findKey({lines.fieldByName(KvelPod::ItemCode).asString(), store})) {
            items.edit();
            addToFloat(items, KvelItm::QtyOrdered, -lines.fieldByName(KvelPod::Quantity).asFloat());
            items.post();
        }
        lines.deleteRecord();
    }
    lift.done = true;
    lines.cancelRange();
}

void RemovePurchaseOrder(const QString& orderNo, const QString& storeNo)
{
    RemovePurchaseOrder(orderNo, storeNo, *Data());
}

namespace {

// Writes the suppliers' purchases of the transaction, each supplier once (codes given that find the
// same record are one supplier); the supplier cursor is left on the supplier of the last purchase,
// showing its totals, as a purchase posted alone leaves it. A code that finds no supplier fails the
// posting as its purchase would have, the first one met first.
void postSupplierPurchases(TData& data, const PendingSuppliers& pending)
{
    if (pending.order.isEmpty())
        return;
    PostingFlags flags;
    Table& suppliers = *data.VenFile;
    ensureOpen(&suppliers);
    dropPendingChange(suppliers, userMay(data, KvelUsr::SupModify));
    QList<QVariantList> keys;
    keys.reserve(pending.order.size());
    for (const QString& code : pending.order)
        keys.append({code, 0});
    const QList<HeldRecord> records = suppliers.findKeysToEdit(keys);

    struct Supplier {
        HeldRecord record;
        SupplierPurchases sums;
    };
    std::vector<Supplier> found;           // in the order first met
    std::map<qint64, size_t> byRow;        // record -> its place in found
    for (qsizetype i = 0; i < pending.order.size(); ++i) {
        const QString& code = pending.order[i];
        if (!records[i].isValid())
            throw Exception(code + tr(" - Vendor does not exist."));
        const SupplierPurchases& sums = pending.purchases[code];
        const auto [place, added] = byRow.try_emplace(records[i].rowId(), found.size());
        if (added) {
            found.push_back({records[i], sums});
            continue;
        }
        SupplierPurchases& into = found[place->second].sums;
        into.total = ExactMoney::currencyOf(ExactMoney::add(into.total.raw(), sums.total.raw()), 1);
        for (const auto& [month, amount] : sums.byMonth) {
            Currency& sum = into.byMonth[month];
            sum = ExactMoney::currencyOf(ExactMoney::add(sum.raw(), amount.raw()), 1);
        }
        if (sums.lastLine > into.lastLine) {
            into.lastDate = sums.lastDate;
            into.lastAmount = sums.lastAmount;
            into.lastLine = sums.lastLine;
        }
    }
    const auto last = std::max_element(found.begin(), found.end(),
        [](const Supplier& a, const Supplier& b) { return a.sums.lastLine < b.sums.lastLine; });
    std::rotate(last, last + 1, found.end());
    for (const Supplier& supplier : found) {
        const SupplierPurchases& sums = supplier.sums;
        // The record as the lock read it, unless something wrote it since: it is then read again.
        if (!suppliers.gotoHeldRecord(supplier.record))
            throw Exception(tr("The record of table '%1' was deleted by another user.").arg(QString::fromLatin1(KvelSup::TableName)));
        suppliers.edit();
        addToCurrency(suppliers, KvelSup::TotalInvoice, sums.total);
        suppliers.fieldByName(KvelSup::LastInvDate).setValue(sums.lastDate);
        suppliers.fieldByName(KvelSup::LastInvAmt).setAsCurrency(sums.lastAmount);
        for (const auto& [month, amount] : sums.byMonth)
            addToCurrency(suppliers, KvelSup::MPurchases1(month), amount);
        suppliers.fieldByName(KvelSup::Active).setAsBoolean(true);
        PostingFlags::post(suppliers);
    }
}

} // namespace

void PostingTransaction(TData& data, const std::function<void()>& work, std::initializer_list<Table*> extraCursors)
{
    Database& db = *data.dbKvel;
    std::vector<Table*> touched = {data.ItmFile, data.IcTrn, data.VenFile, data.PosFile, data.PodFile};
    touched.insert(touched.end(), extraCursors.begin(), extraCursors.end());
    const bool own = !db.inTransaction();
    if (own) {
        db.startTransaction();
        // Whatever fails, the whole posting is rolled back below: its writes need no save points.
        db.setUndoneWhole();
    }
    struct Depth {
        Depth() { ++postingDepth; }
        ~Depth() { --postingDepth; }
    };
    std::optional<Depth> depth(std::in_place);
    if (own)
        refreshPending = false;
    try {
        if (own && db.dialect().isPostgres()) {
            // One posting at a time on a server, as BEGIN IMMEDIATE makes it on SQLite.
            QSqlQuery lock(db.connection());
            if (!lock.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7340001)")))
                throw EDatabaseError(lock.lastError().text());
        }
        if (own) {
            PendingSuppliers pending;
            struct Collect {
                explicit Collect(PendingSuppliers* p) { pendingSuppliers = p; }
                ~Collect() { pendingSuppliers = nullptr; }
            } collect(&pending);
            // The movements and the tracker's rows are only added by a posting, and the items and the
            // suppliers changed many at a time: on a server the rows and the changes go in batches, sent
            // before anything else reads their tables and before the commit.
            struct Queue {
                Queue(std::initializer_list<Table*> appending, std::initializer_list<Table*> updating)
                {
                    for (Table* t : appending) {
                        if (t && !t->queuedAppends()) {
                            t->setQueuedAppends(true);
                            appends.push_back(t);
                        }
                    }
                    for (Table* t : updating) {
                        if (t && !t->queuedUpdates()) {
                            t->setQueuedUpdates(true);
                            updates.push_back(t);
                        }
                    }
                }
                ~Queue()
                {
                    for (Table* t : appends)
                        t->setQueuedAppends(false);
                    for (Table* t : updates)
                        t->setQueuedUpdates(false);
                }
                std::vector<Table*> appends, updates;
            } queue{{data.IcTrn, data.VYRTrk}, {data.ItmFile, data.VenFile}};
            work();
            pendingSuppliers = nullptr;
            postSupplierPurchases(data, pending);
            // A refused row fails here, inside the frame, as its own write would have.
            db.sendQueuedWrites();
        } else {
            work();
        }
        depth.reset();
        if (own) {
            db.commit();
            if (std::exchange(refreshPending, false) && refreshHook())
                refreshHook()();
        }
    } catch (...) {
        depth.reset();
        if (own)
            refreshPending = false;
        for (Table* t : touched) {
            if (t && t->active() && (t->state() == TableState::Edit || t->state() == TableState::Insert))
                t->cancel();
        }
        if (own) {
            db.rollback();
            for (Table* t : touched) {
                if (t && t->active())
                    t->refresh();
            }
        }
        throw;
    }
}
