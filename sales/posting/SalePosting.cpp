// The posting of a sale: a sold item against its lots, and the steps of a sale document.
#include "SalePosting.h"
#include "KvelText.h"

#include "Exceptions.h"
#include "ExactMoney.h"
#include "ItemRules.h"
#include "ItemTransactionTypes.h"
#include "Posting.h"
#include "ProgramSettings.h"
#include "RecordRules.h"
#include "SaleLines.h"
#include "SalePostingSupport.h"
#include "Schema.h"
#include "TData.h"
#include "Table.h"
#include "Tracker.h"
#include "dUtils06.h"

#include <QCoreApplication>
#include <cmath>
#include <memory>

using namespace SalePosting;

namespace {

using ExactMoney::Int128;

constexpr int Slots = 5;
// Further deposits are added together in Deposit0, as PostLayawayDeposit does when slots 1 to 9
// are taken.
constexpr int DepositSlots = 9;

using Kvel::tr;

// The row's date; a sale without one has no month and no place in the history.
QDate requiredDate(Table& row)
{
    // PostItemSale calls this before it touches the item, so a missing date stops the posting with
    // nothing changed for that line. It also makes the later date.month() a real month from 1 to
    // 12.
    const QDate date = row.fieldByName(KvelItr::Date).asDate();
    if (!date.isValid())
        throw Exception(tr("Transaction date is required"));
    return date;
}

// Receipt numbers are kept as floating-point values. Going through a whole number keeps all the
// digits, where QString::number on the double 1234567 would give 1.23457e+06.
QString receiptText(double receiptNo)
{
    return QString::number(qint64(std::llround(receiptNo)));
}

// The defaults record, positioned on its one record.
Table& defaultsRecord(TData& data)
{
    Table& defaults = *data.DefFile;
    ensureOpen(defaults);
    // The cursor is moved in Browse state alone, so a change already begun on the record is not
    // disturbed.
    if (defaults.state() == TableState::Browse)
        defaults.first();
    return defaults;
}

// The copy of the sale screen's lines on dbTmp; the table is dropped when the copy goes.
class LinesCopy {
public:
    // Gives the posting steps lines they can walk with first() and next() while the screen's table
    // keeps its place. The layout comes from the source table itself, so extra fields are carried
    // along.
    LinesCopy(Table& lines, TData& data)
    {
        TableDictionary defs = lines.dictionary();
        const QString name = TmpFileName();
        defs.tableName = name;
        m_table = std::make_unique<Table>(data.dbTmp.get());
        m_table->setTableName(name);
        m_table->setFieldDefs(defs);
        m_table->createTable();
        m_created = true;
        m_table->open();
        QStringList names;
        for (const FieldDef& f : defs.fields) {
            // AutoInc fields are left out of the list, so the copy never writes to them. The order
            // of names is also the order of the values in each row read below.
            if (f.type != FieldType::AutoInc)
                names << f.name;
        }
        // Read in pages without moving the caller's cursor.
        constexpr int Page = 500;
        const qint64 count = lines.recordCount();
        // With 1200 lines the reads start at 0, 500 and 1000, and the last page is a short one.
        for (qint64 first = 0; first < count; first += Page) {
            const QList<QVariantList> rows = lines.readRows(first, Page, names);
            for (const QVariantList& row : rows) {
                m_table->append();
                for (int i = 0; i < names.size(); ++i)
                    m_table->fieldByName(names.at(i)).setValue(row.at(i));
                m_table->post();
            }
        }
    }
    ~LinesCopy()
    {
        if (!m_table)
            return;
        // An exception leaving a destructor while another is on its way would end the program, so
        // failures to close or drop the table stop here.
        try {
            m_table->close();
            if (m_created)
                m_table->deleteTable();
        } catch (const std::exception&) {
            // A copy left behind on the in-memory database goes with the program; the posting's own
            // outcome is what the caller must see.
        }
    }
    // Two objects for one table would both try to drop it.
    LinesCopy(const LinesCopy&) = delete;
    LinesCopy& operator=(const LinesCopy&) = delete;

    Table& table() { return *m_table; }

private:
    std::unique_ptr<Table> m_table;
    bool m_created = false;
};

// The line fields that a layaway line and a sale line copy alike.
void copyLineFields(Table& from, Table& to, const char* itemCodeField, const char* regularPriceField)
{
    // The item code and the regular price have other field names in the target tables, so the
    // caller passes those; the nine fields in the list below are named alike on both sides.
    to.fieldByName(itemCodeField).setValue(from.fieldByName(SaleLines::Code).value());
    to.fieldByName(regularPriceField).setValue(from.fieldByName(SaleLines::RetailPrice).value());
    for (const char* field : {SaleLines::Description, SaleLines::MaxDiscount, SaleLines::Commission,
             SaleLines::Quantity, SaleLines::DiscountRate, SaleLines::Price, SaleLines::AddDiscount,
             SaleLines::GSTTaxable, SaleLines::PSTTaxable})
        to.fieldByName(field).setValue(from.fieldByName(field).value());
}

// Takes the quantity q (q >= 0) from the lots, slot 5 to slot 1; gives the cost of goods and leaves
// in *rest what the lots did not hold.
Currency consumeLots(Table& items, double q, double* rest)
{
    // Quantities are turned into whole numbers over one common scale, so that repeated subtraction
    // leaves no floating-point crumbs and the test for r being 0 is exact.
    std::array<ExactMoney::Decimal, Slots> held;
    const ExactMoney::Decimal sold = ExactMoney::decimalOf(q);
    Int128 scale = sold.scale;
    for (int n = 1; n <= Slots; ++n) {
        held[n - 1] = ExactMoney::decimalOf(items.fieldByName(KvelItm::LastQty(n)).asFloat());
        scale = std::max(scale, held[n - 1].scale);
    }
    // With a scale of 10 for a sold 1.5 and 100 for a lot of 0.25, the common scale is 100 and the
    // two become 150 and 25. The division must come out even, so each scale has to divide the
    // largest one.
    Int128 r = ExactMoney::mul(sold.digits, scale / sold.scale);
    Currency cost;
    // Selling 5 when slot 5 holds 2 and slot 4 holds 4 empties slot 5 and leaves 1 in slot 4. The
    // cost is then 2 at the cost of slot 5 plus 3 at the cost of slot 4.
    for (int n = Slots; n >= 1 && r != 0; --n) {
        const Int128 lot = ExactMoney::mul(held[n - 1].digits, scale / held[n - 1].scale);
        if (lot == 0)
            continue;
        const Currency unit = items.fieldByName(KvelItm::LastCost(n)).asCurrency();
        // A negative lot, as PostItemSale pushes for goods sold beyond the stock, takes the else
        // branch. With 2 sold and a lot of -1 at 10.00, the cost drops by 10.00, r grows to 3 and
        // the slot is set to 0, so the debt moves on to the next lots or to the rest.
        if (lot > r) {
            cost += ExactMoney::currencyOf(ExactMoney::mul(r, unit.raw()), scale);
            items.fieldByName(KvelItm::LastQty(n)).setAsFloat(double(lot - r) / double(scale));
            r = 0;
        } else {
            cost += ExactMoney::currencyOf(ExactMoney::mul(lot, unit.raw()), scale);
            r -= lot;
            items.fieldByName(KvelItm::LastQty(n)).setAsFloat(0.0);
        }
    }
    *rest = double(r) / double(scale);
    return cost;
}

// Lists or refuses an item sold below its stock, by the defaults record's QtyVerification.
void checkShortStock(bool layawayPickup, const QString& code, TData& data)
{
    Table& items = *data.ItmFile;
    // The item has been posted by now, so QtyOnHand already lacks the quantity sold. Rounding to a
    // whole number means that -0.4 is not taken as short.
    const double onHand = std::nearbyint(items.fieldByName(KvelItm::QtyOnHand).asFloat());
    // On a pickup QtyLayAway still contains the goods being collected, because PostSaleLines
    // releases them after this check. Counting them against the stock would charge them twice, so
    // just the stock itself is tested.
    const bool isShort = layawayPickup ? onHand < 0
                                       : belowZero(onHand, items.fieldByName(KvelItm::QtyLayAway).asFloat(),
                                             items.fieldByName(KvelItm::QtyOrdered).asFloat());
    if (!isShort || items.fieldByName(KvelItm::Oversell).asBoolean())
        return;
    qint64 setting = defaultsRecord(data).fieldByName(KvelDef::QtyVerification).asInteger();
    // A setting outside 0 to 3 acts as 0, which neither lists nor refuses.
    if (setting < 0 || setting > 3)
        setting = 0;
    // Setting 1 lists the item for everyone, and 3 refuses it for everyone. Setting 2 depends on
    // the user: with AllowOversell the item is listed, without it the sale is refused.
    const bool listIt = setting == 1 || (setting == 2 && userMay(data, KvelUsr::AllowOversell));
    if (setting == 3 || (setting == 2 && !listIt))
        throw Exception(code + tr(" - Not enough quantity in stock."));
    // The list grows across the lines of a sale and is not emptied here. An item found short on
    // two lines is named twice.
    if (listIt)
        ShortStockItems = ShortStockItems.isEmpty() ? code : ShortStockItems + QLatin1Char('\r') + code;
}

} // namespace

// Expects IcTrn to stand on a new row, not yet posted, with code, date, quantity, price, amount,
// reference and client filled in. It updates the item, then adds type, user and cost to that row
// and posts it, so the caller must not post the row itself.
void PostItemSale(bool layawayPickup, TData& data)
{
    FlagsKept flags;
    Table& row = *data.IcTrn;
    Table& items = *data.ItmFile;
    const QString code = row.fieldByName(KvelItr::Code).asString();
    const QDate date = requiredDate(row);
    const double q = row.fieldByName(KvelItr::Quantity).asFloat();
    const Currency price = row.fieldByName(KvelItr::Price).asCurrency();
    const Currency amount = row.fieldByName(KvelItr::Amount).asCurrency();
    const QString reference = row.fieldByName(KvelItr::Reference).asString();
    const QString client = row.fieldByName(KvelItr::Supplier).asString();

    dropPendingChange(items, userMay(data, KvelUsr::ItmModify));
    findItem(items, code, 0);
    items.edit();

    Currency cost;
    // Lots, cost and stock on hand are kept for type 0 alone. An item of another type is posted
    // with a cost of zero, but its sales figures below still count.
    if (items.fieldByName(KvelItm::Type).asInteger() == 0) {
        const Currency recent = items.fieldByName(KvelItm::RecentCost).asCurrency();
        if (q >= 0) {
            double rest = 0;
            cost = consumeLots(items, q, &rest);
            // Selling 5 when the lots hold 3 leaves a rest of 2, pushed as a lot of -2. The lots
            // have then changed by -5 in all, the same as QtyOnHand, and the cost covers all 5
            // pieces.
            if (rest != 0) {
                // Sold beyond what the lots held: the rest is owed to the stock at the latest cost.
                PushPurchaseLot(items, {.qty = -rest, .cost = recent, .purchasedQty = -rest, .date = date,
                                           .reference = reference, .supplier = client});
                cost += quantityTimes(rest, recent);
            }
        } else {
            // Goods brought back come in as a lot of their own at the latest cost.
            PushPurchaseLot(items, {.qty = -q, .cost = recent, .purchasedQty = -q, .date = date,
                                       .reference = reference, .supplier = QStringLiteral("Return")});
            // The quantity is negative here, so the cost is too: 2 pieces returned at 10.00 give
            // -20.00, which lowers TotalAvgCost, while QtyOnHand rises by 2.
            cost = quantityTimes(q, recent);
        }
        addToCurrency(items, KvelItm::TotalAvgCost, cost);
        addToFloat(items, KvelItm::QtyOnHand, -q);
    }
    CompactPurchaseHistory(items);

    addToCurrency(items, KvelItm::TotalAvgPrice, amount);
    addToFloat(items, KvelItm::TotalQtySold, q);
    items.fieldByName(KvelItm::LastDateSold).setValue(date);
    addToFloat(items, KvelItm::MQtySold1(date.month()), q);
    items.fieldByName(KvelItm::Active).setAsBoolean(true);
    postWithBothFlags(items);

    // A refusal throws after the item has been posted, so undoing that write is left to the
    // caller.
    checkShortStock(layawayPickup, code, data);

    row.fieldByName(KvelItr::Type).setAsInteger(ItemTransactionType::Sale);
    row.fieldByName(KvelItr::UserName).setAsString(activeUserName(data));
    // PostSaleLines reads the cost back from this row for the sale line, so it has to be set
    // before the row is posted.
    row.fieldByName(KvelItr::Cost).setAsCurrency(cost);
    row.post();

    writeTracker(data, code, movementText(reference, wholeQuantity(q), price), TrackerEvent::ItemShipmentAdded);
}

void PostItemSale(bool layawayPickup)
{
    PostItemSale(layawayPickup, *Data());
}

// Adds the document to the client's totals and returns the client's name, which PostSaleLines
// writes into the item transactions. The current row of SalFile says which client it is.
QString PostClientTotals(int kind, const SaleAmounts& amounts, TData& data)
{
    Table& header = *data.SalFile;
    const QString telephone = header.fieldByName(KvelSal::Telephone).asString();
    // A sale without a telephone number belongs to no client: no totals change and the name comes
    // back empty. A number that is not on file, however, throws.
    if (telephone.trimmed().isEmpty())
        return {};
    Table& clients = *data.CusFile;
    ensureOpen(clients);
    if (!clients.findKey({telephone, 0}))
        throw Exception(telephone + tr(" - Client does not exist."));
    clients.edit();
    // The orders total moves by the amounts passed in, the invoice total by the header's own sums.
    // A new layaway of 100.00 with taxes of 5.00 and 8.00 raises TotalOrders by 113.00, and a
    // pickup passed the same amounts lowers it by 113.00 again.
    const Currency given = amounts.subTotal + amounts.totalGst + amounts.totalPst;
    if (kind == SaleKind::LayawayPickup)
        addToCurrency(clients, KvelCus::TotalOrders, -given);
    if (kind == SaleKind::Sale || kind == SaleKind::LayawayPickup) {
        const Currency total = header.fieldByName(KvelSal::SubTotal).asCurrency()
            + header.fieldByName(KvelSal::TotalGST).asCurrency() + header.fieldByName(KvelSal::TotalPST).asCurrency();
        const QDate date = header.fieldByName(KvelSal::Date).asDateTime().date();
        addToCurrency(clients, KvelCus::TotalInvoice, total);
        clients.fieldByName(KvelCus::LastInvAmt).setAsCurrency(total);
        clients.fieldByName(KvelCus::LastInvDate).setValue(date);
        // A date that is not valid leaves out the monthly figure but not the overall totals.
        if (date.isValid())
            addToCurrency(clients, KvelCus::MSales1(date.month()), total);
    }
    if (kind == SaleKind::NewLayaway)
        addToCurrency(clients, KvelCus::TotalOrders, given);
    clients.post();
    return clients.fieldByName(KvelCus::Name).asString();
}

// LayFile must stand on the new layaway's record, since its number and store are copied into each
// line. The lines are read through their own cursor, which ends up past the last one.
void PostLayawayLines(Table& lines, TData& data)
{
    FlagsKept flags;
    Table& header = *data.SalFile;
    Table& layaway = *data.LayFile;
    Table& layawayLines = *data.LydFile;
    Table& items = *data.ItmFile;
    ensureOpen(layawayLines);
    const qint64 controlNo = layaway.fieldByName(KvelLay::ControlNo).asInteger();
    const qint64 store = layaway.fieldByName(KvelLay::StoreNo).asInteger();
    const double receiptNo = header.fieldByName(KvelSal::ReceiptNo).asFloat();
    int lineNo = 0;
    for (lines.first(); !lines.eof(); lines.next()) {
        layawayLines.append();
        layawayLines.fieldByName(KvelLyd::ControlNo).setValue(controlNo);
        layawayLines.fieldByName(KvelLyd::StoreNo).setValue(store);
        layawayLines.fieldByName(KvelLyd::ReceiptNo).setValue(receiptNo);
        layawayLines.fieldByName(KvelLyd::LineNo).setValue(++lineNo);
        copyLineFields(lines, layawayLines, KvelLyd::ItemCode, KvelLyd::RegularPrice);
        layawayLines.fieldByName(KvelLyd::Completed).setAsBoolean(false);
        layawayLines.post();
        const QString code = lines.fieldByName(SaleLines::Code).asString();
        // A line without a code is stored with the layaway but reserves nothing.
        if (!code.isEmpty()) {
            dropPendingChange(items, userMay(data, KvelUsr::ItmModify));
            findItem(items, code, 0);
            items.edit();
            // The goods are set aside, not sold: QtyOnHand stays as it is until the pickup, when
            // PostSaleLines takes the same quantity off QtyLayAway and PostItemSale off the stock.
            addToFloat(items, KvelItm::QtyLayAway, lines.fieldByName(SaleLines::Quantity).asFloat());
            postWithBothFlags(items);
        }
    }
    Table& defaults = defaultsRecord(data);
    defaults.edit();
    // The defaults record keeps the number of the layaway posted last.
    defaults.fieldByName(KvelDef::LastLayawayNo).setValue(controlNo);
    defaults.post();
}

// Finds the layaway by the header's ControlNo, so LayFile may stand anywhere beforehand and stands
// on that layaway afterwards.
void PostLayawayDeposit(Currency deposit, TData& data)
{
    Table& header = *data.SalFile;
    Table& layaway = *data.LayFile;
    const QString controlText = header.fieldByName(KvelSal::ControlNo).asString();
    const qint64 controlNo = documentNumber(controlText);
    ensureOpen(layaway);
    if (!layaway.findKey({controlNo, 0}))
        throw Exception(controlText + tr(" - Layaway does not exist."));
    layaway.edit();
    int slot = 0;
    // Takes the first slot whose receipt number and amount are both zero; a slot with either one
    // filled counts as used. The loop stops as soon as slot is set.
    for (int k = 1; k <= DepositSlots && slot == 0; ++k) {
        if (layaway.fieldByName(KvelLay::TransNo(k)).asFloat() == 0
            && layaway.fieldByName(KvelLay::Deposit(k)).asCurrency() == Currency())
            slot = k;
    }
    if (slot > 0) {
        layaway.fieldByName(KvelLay::Date(slot)).setValue(QDate::currentDate());
        layaway.fieldByName(KvelLay::TransNo(slot)).setValue(header.fieldByName(KvelSal::ReceiptNo).asFloat());
        layaway.fieldByName(KvelLay::Deposit(slot)).setAsCurrency(deposit);
    } else {
        // With the nine slots taken, the amount is added to what Deposit0 holds, without a date or
        // receipt number of its own.
        addToCurrency(layaway, KvelLay::Deposit0, deposit);
    }
    // This must follow the writing of the deposit, which is part of the total compared here. With
    // 113.00 due, 50.00 paid before and 63.00 now, the difference is exactly zero and the layaway
    // is complete.
    if (SaleGrandTotal(layaway) - LayawayDepositTotal(layaway) == Currency())
        layaway.fieldByName(KvelLay::Completed).setAsBoolean(true);
    layaway.post();
    writeTracker(data, QString::number(controlNo), {}, TrackerEvent::LayawayModified);
}

// Writes two records for a line with an item code: the sale line in SldFile and the item
// transaction in IcTrn. Number, store, date and client come from the current row of SalFile.
void PostSaleLines(int kind, Table& lines, const QString& clientName, TData& data)
{
    FlagsKept flags;
    Table& header = *data.SalFile;
    Table& saleLines = *data.SldFile;
    Table& rows = *data.IcTrn;
    Table& items = *data.ItmFile;
    ensureOpen(saleLines);
    ensureOpen(rows);
    const double receiptNo = header.fieldByName(KvelSal::ReceiptNo).asFloat();
    const qint64 store = header.fieldByName(KvelSal::StoreNo).asInteger();
    const QDate date = header.fieldByName(KvelSal::Date).asDateTime().date();
    const QString telephone = header.fieldByName(KvelSal::Telephone).asString();
    const bool pickup = kind == SaleKind::LayawayPickup;
    int lineNo = 0;
    for (lines.first(); !lines.eof(); lines.next()) {
        // This row stays open, not yet posted, while PostItemSale runs, because its Cost is known
        // only after the lots have been used.
        saleLines.append();
        saleLines.fieldByName(KvelSld::ReceiptNo).setValue(receiptNo);
        saleLines.fieldByName(KvelSld::StoreNo).setValue(store);
        saleLines.fieldByName(KvelSld::LineNo).setValue(++lineNo);
        copyLineFields(lines, saleLines, KvelSld::ItemCode, KvelSld::RegularPrice);
        const QString code = lines.fieldByName(SaleLines::Code).asString();
        // A line of text without a code is kept on the sale, but makes no item transaction and
        // gets no cost.
        if (!code.trimmed().isEmpty()) {
            const double q = lines.fieldByName(SaleLines::Quantity).asFloat();
            const Currency price = lines.fieldByName(SaleLines::Price).asCurrency();
            const Currency discount = lines.fieldByName(SaleLines::AddDiscount).asCurrency();
            rows.append();
            rows.fieldByName(KvelItr::Code).setAsString(code);
            rows.fieldByName(KvelItr::Description).setValue(lines.fieldByName(SaleLines::Description).value());
            rows.fieldByName(KvelItr::Date).setValue(date);
            rows.fieldByName(KvelItr::Reference).setAsString(receiptText(receiptNo));
            rows.fieldByName(KvelItr::Supplier).setAsString(telephone);
            rows.fieldByName(KvelItr::SuppName).setAsString(clientName);
            rows.fieldByName(KvelItr::Quantity).setAsFloat(q);
            // A line of no quantity keeps its price: its discount has nothing to be spread over.
            rows.fieldByName(KvelItr::Price).setAsCurrency(q != 0 ? price - dollarsOfAmountPer(discount, q) : price);
            // For 2 pieces at 10.00 with 3.00 off the line, the unit price above becomes 8.50 and
            // the amount 17.00. The amount is taken from the full price and the whole discount, so
            // rounding of the unit price does not reach it.
            rows.fieldByName(KvelItr::Amount).setAsCurrency(dollarsOfQuantityTimes(q, price) - discount);
            rows.fieldByName(KvelItr::Type).setAsInteger(ItemTransactionType::Sale);
            rows.fieldByName(KvelItr::ReceiptNo).setValue(receiptNo);
            PostItemSale(pickup, data);
            // PostItemSale has posted the row but IcTrn still stands on it, so the cost can be
            // read here.
            saleLines.fieldByName(KvelSld::Cost).setAsCurrency(rows.fieldByName(KvelItr::Cost).asCurrency());
            // The goods collected are no longer reserved. This waits until after PostItemSale,
            // whose stock check counts on QtyLayAway being unchanged, and it needs an edit of its
            // own because the item was posted there.
            if (pickup) {
                dropPendingChange(items, userMay(data, KvelUsr::ItmModify));
                findItem(items, code, 0);
                items.edit();
                addToFloat(items, KvelItm::QtyLayAway, -q);
                postWithBothFlags(items);
            }
        }
        saleLines.post();
    }
}

// Marks every row that LydFile shows at this moment, without looking at the control number, so the
// table has to be limited to the layaway being picked up.
void CompleteLayawayLines(TData& data)
{
    Table& layawayLines = *data.LydFile;
    ensureOpen(layawayLines);
    for (layawayLines.first(); !layawayLines.eof(); layawayLines.next()) {
        layawayLines.edit();
        layawayLines.fieldByName(KvelLyd::Completed).setAsBoolean(true);
        layawayLines.post();
    }
}

// Handles notes in both directions: those the client pays with, from the three payment slots, and
// the one handed out by this sale. The header must already hold the payments and the note numbers.
void PostCreditNotes(int kind, const SaleAmounts& amounts, TData& data)
{
    Table& header = *data.SalFile;
    Table& notes = *data.CdtFile;
    ensureOpen(notes);
    const double receiptNo = header.fieldByName(KvelSal::ReceiptNo).asFloat();
    const QString telephone = header.fieldByName(KvelSal::Telephone).asString();
    const Currency owed = kind == SaleKind::Sale ? amounts.orderTotal : amounts.deposit;
    constexpr Currency Least = Currency::fromRaw(10); // 0.001
    for (int k = 1; k <= 3; ++k) {
        // Payment type 1 is the one treated as a credit note; amounts of 0.001 or less count as no
        // payment.
        if (header.fieldByName(KvelSal::PaymentType(k)).asInteger() != 1
            || header.fieldByName(KvelSal::PayReceived(k)).asCurrency() <= Least)
            continue;
        const QString text = header.fieldByName(KvelSal::CreditNoteRec(k)).asString();
        const qint64 number = documentNumber(text);
        // A note already on file is marked as received. Whether or not it was found, a record of
        // the receipt is then added under the same number, holding the amount taken and this
        // sale's receipt number.
        if (notes.findKey({number})) {
            notes.edit();
            notes.fieldByName(KvelCdt::CreditReceived).setAsBoolean(true);
            notes.post();
        }
        notes.append();
        notes.fieldByName(KvelCdt::CreditNo).setValue(number);
        notes.fieldByName(KvelCdt::CreditStr).setAsString(text);
        notes.fieldByName(KvelCdt::Date).setValue(QDate::currentDate());
        notes.fieldByName(KvelCdt::CdtAmtReceived).setAsCurrency(header.fieldByName(KvelSal::PayReceived(k)).asCurrency());
        notes.fieldByName(KvelCdt::Telephone).setAsString(telephone);
        notes.fieldByName(KvelCdt::CreditReceived).setAsBoolean(true);
        notes.fieldByName(KvelCdt::ReceiptNo).setValue(receiptNo);
        notes.post();
    }
    const QString given = header.fieldByName(KvelSal::CreditNoteGiven).asString();
    // Without a note to hand out the work ends here, and LastCreditNo keeps its value.
    if (given.trimmed().isEmpty())
        return;
    const qint64 number = documentNumber(given);
    // With a total of 40.00 and 60.00 paid, the change of 20.00 becomes the note. With a total of
    // -25.00 the note is for 25.00 and changeDue is not used.
    notes.append();
    notes.fieldByName(KvelCdt::CreditNo).setValue(number);
    notes.fieldByName(KvelCdt::CreditStr).setAsString(given);
    notes.fieldByName(KvelCdt::Date).setValue(QDate::currentDate());
    // A sale with a negative total gives its whole total back as the note.
    notes.fieldByName(KvelCdt::CdtAmtGiven).setAsCurrency(owed >= Currency() ? amounts.changeDue : -owed);
    notes.fieldByName(KvelCdt::Telephone).setAsString(telephone);
    // The note stays open until a later sale is paid with it and the loop above finds it by
    // number.
    notes.fieldByName(KvelCdt::CreditReceived).setAsBoolean(false);
    notes.fieldByName(KvelCdt::ReceiptNo).setValue(receiptNo);
    notes.post();
    Table& defaults = defaultsRecord(data);
    defaults.edit();
    defaults.fieldByName(KvelDef::LastCreditNo).setValue(number);
    defaults.post();
}

// Completes the repair named in the header and stores the receipt number in it, which
// ReverseInvoice later compares to tell whether this sale collected it. A repair that is not on
// file is passed over without an error, unlike a missing client or layaway.
void PostSaleRepair(TData& data)
{
    Table& header = *data.SalFile;
    qint64 repairNo = 0;
    // A repair number that is no number names no repair.
    if (!isDocumentNumber(header.fieldByName(KvelSal::RepairNo).asString(), &repairNo))
        return;
    Table& repairs = *data.RepFile;
    ensureOpen(repairs);
    if (!repairs.findKey({repairNo, 0}))
        return;
    repairs.edit();
    repairs.fieldByName(KvelRep::Completed).setAsBoolean(true);
    repairs.fieldByName(KvelRep::ReceiptNo).setValue(header.fieldByName(KvelSal::ReceiptNo).asFloat());
    repairs.post();
    writeTracker(data, QString::number(repairNo), {}, TrackerEvent::RepairPosted);
}

// Runs the steps that the kind of document calls for, with SalFile standing on its header
// throughout. An exception from any step leaves the earlier ones written, so the caller has to
// hold them together in one transaction.
void PostSale(int kind, Table& lines, const SaleAmounts& amounts, TData& data)
{
    FlagsKept flags;
    for (Table* t : {data.SalFile, data.ItmFile, data.IcTrn, data.CusFile, data.LayFile, data.LydFile,
             data.SldFile, data.CdtFile, data.RepFile})
        ensureOpen(*t);
    // Taken before the first step, so that the screen's own cursor is left alone by the posting.
    LinesCopy copy(lines, data);
    KeptOpen tracker(data.VYRTrk);
    // Comes first because PostSaleLines needs the client's name.
    const QString clientName = PostClientTotals(kind, amounts, data);
    if (kind == SaleKind::NewLayaway)
        PostLayawayLines(copy.table(), data);
    // The range test relies on the order of the SaleKind values: the kinds from NewLayaway to
    // LayawayPickup take a deposit. For a new layaway the lines are posted before this, while
    // LayFile still stands where the caller left it, since the deposit step moves it.
    if (kind >= SaleKind::NewLayaway && kind <= SaleKind::LayawayPickup)
        PostLayawayDeposit(amounts.deposit, data);
    if (kind == SaleKind::Sale || kind == SaleKind::LayawayPickup)
        PostSaleLines(kind, copy.table(), clientName, data);
    // The layaway lines are closed after the goods have been posted as sold.
    if (kind == SaleKind::LayawayPickup)
        CompleteLayawayLines(data);
    PostCreditNotes(kind, amounts, data);
    PostSaleRepair(data);
}

// The same posting on the program's shared data module, with the amounts passed one by one.
void PostSale(int kind, Table& lines, Currency subTotal, Currency totalGst, Currency totalPst, Currency orderTotal,
    Currency changeDue, Currency deposit)
{
    PostSale(kind, lines,
        {.subTotal = subTotal, .totalGst = totalGst, .totalPst = totalPst, .orderTotal = orderTotal,
            .changeDue = changeDue, .deposit = deposit},
        *Data());
}
