// The reversal of a posted sale.
#include "InvoiceReversal.h"
#include "KvelText.h"

#include "Exceptions.h"
#include "ItemTransactionTypes.h"
#include "Posting.h"
#include "SalePostingSupport.h"
#include "Schema.h"
#include "TData.h"
#include "Table.h"
#include "Tracker.h"

#include <QCoreApplication>
#include <cmath>

using namespace SalePosting;

namespace {

using Kvel::tr;

// The header fields that a reversed sale no longer holds.
const std::initializer_list<const char*> BlankedFields = {KvelSal::Telephone, KvelSal::DayReceiptNo,
    KvelSal::TransType, KvelSal::RepairNo, KvelSal::RepDescription, KvelSal::RepairPrice, KvelSal::RepairCost,
    KvelSal::RepGSTTaxable, KvelSal::RepPSTTaxable, KvelSal::RepCommission, KvelSal::SubTotal, KvelSal::TotalGST,
    KvelSal::TotalPST, KvelSal::ControlNo, KvelSal::Deposit, KvelSal::Balance, KvelSal::CreditNoteGiven,
    KvelSal::CurrRate1, KvelSal::CurrRate2, KvelSal::Commission};

// The number and the translated reason stand on two lines, parted by a carriage return.
QString missingText(qint64 receiptNo, const char* what)
{
    return tr("Transaction No - ") + QString::number(receiptNo) + QLatin1Char('\r') + tr(what);
}

// Deletes the sale's item transaction of the item (code, store): the first row with the receipt
// number among the rows of the sale's date, else among all of the item's rows; tracker event 426.
void removeSaleRow(Table* rows, const QString& code, qint64 store, const QDate& saleDate, qint64 receiptNo, TData& data)
{
    // The two searches run from narrow to wide, and the second is tried when the sale has no valid
    // date or its row is not found under that date. If both fail the exception stops the reversal,
    // since the item's figures would otherwise change with its transaction still in place.
    bool found = false;
    if (saleDate.isValid()) {
        rows->setRange({code, store, saleDate}, {code, store, saleDate});
        found = rows->locate(KvelItr::ReceiptNo, {double(receiptNo)});
    }
    if (!found) {
        rows->setRange({code, store}, {code, store});
        found = rows->locate(KvelItr::ReceiptNo, {double(receiptNo)});
    }
    if (!found)
        throw Exception(missingText(receiptNo, "Inventory Transaction does not exist."));
    // The tracker text is put together from the row's own fields, so it has to be made before the
    // row is deleted.
    const QString extra = QStringLiteral("Reference ") + rows->fieldByName(KvelItr::Reference).asString()
        + QStringLiteral(", Qty ") + wholeQuantity(rows->fieldByName(KvelItr::Quantity).asFloat())
        + QStringLiteral(" x ") + currencyText(rows->fieldByName(KvelItr::Price).asCurrency());
    writeTracker(data, rows->fieldByName(KvelItr::Code).asString(), extra, TrackerEvent::ItemShipmentRemoved);
    // The next line sets its own range: where this cursor stands afterwards does not matter.
    rows->deleteRecordUnplaced();
}

// Takes one line's movement back out of its item and deletes the line's item transaction.
void reverseLine(Table& line, Table* rows, const QDate& saleDate, qint64 receiptNo, TData& data)
{
    // The item is corrected and posted first, then its transaction row is removed. The signs are
    // the reverse of those in PostItemSale: a sale of 3 took 3 from QtyOnHand and added 3 to
    // TotalQtySold, so here 3 goes back to the first and comes off the second.
    Table& items = *data.ItmFile;
    const QString code = line.fieldByName(KvelSld::ItemCode).asString();
    const qint64 store = line.fieldByName(KvelSld::StoreNo).asInteger();
    const double q = line.fieldByName(KvelSld::Quantity).asFloat();
    const Currency cost = line.fieldByName(KvelSld::Cost).asCurrency();
    const Currency price = line.fieldByName(KvelSld::Price).asCurrency();
    const Currency discount = line.fieldByName(KvelSld::AddDiscount).asCurrency();

    ensureOpen(items);
    if (!items.findKeyToEdit({code, store}))
        throw Exception(code + tr(" - Item does not exist."));
    items.edit();
    // Cost on the line is for the whole quantity while a lot holds a unit cost: 30.00 for 3 pieces
    // gives a lot at 10.00. A line of quantity 0 would divide by zero, so it passes its cost as it
    // stands.
    PushPurchaseLot(items,
        {.qty = q, .cost = q != 0 ? centsOfAmountPer(cost, q) : cost, .purchasedQty = q, .date = saleDate,
            .reference = QString::number(receiptNo), .supplier = QStringLiteral("Revision")});
    addToCurrency(items, KvelItm::TotalAvgCost, -cost);
    // Three at 20.00 with 5.00 off the line takes 55.00 back. PostSaleLines works out the row's
    // Amount with the same expression, and the two must stay alike or a reversed sale would leave
    // a remainder in the item's total.
    addToCurrency(items, KvelItm::TotalAvgPrice, -(dollarsOfQuantityTimes(q, price) - discount));
    addToFloat(items, KvelItm::TotalQtySold, -q);
    addToFloat(items, KvelItm::QtyOnHand, q);
    // Without a valid date there is no month to correct, though the running totals above have been
    // corrected all the same.
    if (saleDate.isValid())
        addToFloat(items, KvelItm::MQtySold1(saleDate.month()), -q);
    items.fieldByName(KvelItm::Active).setAsBoolean(true);
    postSaveConfirmed(items);

    removeSaleRow(rows, code, store, saleDate, receiptNo, data);
}

} // namespace

// Works from the outside in: client, then lines with their items, then repair, and the header
// last. The header goes last because its fields say which client and repair to correct, and
// blanking them earlier would lose those links if the values were not already held.
void ReverseInvoice(Currency orderTotal, TData& data)
{
    FlagsKept flags;
    Table& header = *data.SalFile;
    Table& lines = *data.SldFile;
    ensureOpen(lines);
    KeptOpen tracker(data.VYRTrk);
    // These values are copied out now because Telephone and RepairNo are among the fields cleared
    // at the end.
    const qint64 receiptNo = header.fieldByName(KvelSal::ReceiptNo).asInteger();
    const qint64 store = header.fieldByName(KvelSal::StoreNo).asInteger();
    const QDate saleDate = header.fieldByName(KvelSal::Date).asDateTime().date();
    const QString telephone = header.fieldByName(KvelSal::Telephone).asString();
    const QString repairText = header.fieldByName(KvelSal::RepairNo).asString();

    if (!telephone.trimmed().isEmpty()) {
        Table& clients = *data.CusFile;
        ensureOpen(clients);
        if (!clients.findKeyToEdit({telephone, store}))
            throw Exception(telephone + tr(" - Client does not exist."));
        clients.edit();
        // The amount is the caller's orderTotal, not a sum over the header, so it must be the
        // total that the sale added to the client.
        addToCurrency(clients, KvelCus::TotalInvoice, -orderTotal);
        if (saleDate.isValid())
            addToCurrency(clients, KvelCus::MSales1(saleDate.month()), -orderTotal);
        clients.fieldByName(KvelCus::Active).setAsBoolean(true);
        postSaveConfirmed(clients);
    }

    // The item transactions, through a cursor of the reversal's own so that the shared ones stay put.
    const auto rows = OpenTable(*data.dbKvel, KvelItr::TableName, KvelItr::ByItemCode, true);
    // Each pass deletes the line it stands on and starts again at the first one left, so the loop
    // ends when the table shows no more lines. Calling next() after a deletion could skip a line.
    for (lines.first(); !lines.eof(); lines.first()) {
        // A line without an item code has moved no stock, so it is just deleted.
        if (!lines.fieldByName(KvelSld::ItemCode).asString().isEmpty())
            reverseLine(lines, rows.get(), saleDate, receiptNo, data);
        // The loop goes back to the first line at once.
        lines.deleteRecordUnplaced();
    }

    qint64 repairNo = 0;
    if (isDocumentNumber(repairText, &repairNo)) {
        Table& repairs = *data.RepFile;
        ensureOpen(repairs);
        // A repair that another sale collected stays as it is.
        if (repairs.findKey({repairNo, store})
            && qint64(std::llround(repairs.fieldByName(KvelRep::ReceiptNo).asFloat())) == receiptNo
            && !repairs.fieldByName(KvelRep::ReceiptNo).isNull()) {
            // Clearing ReceiptNo along with Completed unties the repair from this receipt, so
            // PostSaleRepair can tie it to the sale when it is posted again.
            repairs.edit();
            repairs.fieldByName(KvelRep::Completed).setAsBoolean(false);
            repairs.fieldByName(KvelRep::ReceiptNo).clear();
            repairs.post();
        }
    }

    // The edit must land on the row whose number was read at the start, so the header is sought
    // again by its key.
    if (!header.findKey({receiptNo, store}))
        throw Exception(missingText(receiptNo, "Invoice Header Transaction does not exist."));
    header.edit();
    for (const char* field : BlankedFields)
        header.fieldByName(field).clear();
    // The three payment slots have numbered field names and so are cleared here, not through
    // BlankedFields.
    for (int k = 1; k <= 3; ++k) {
        header.fieldByName(KvelSal::PaymentType(k)).clear();
        header.fieldByName(KvelSal::PayReceived(k)).clear();
        header.fieldByName(KvelSal::CreditNoteRec(k)).clear();
    }
    header.fieldByName(KvelSal::UserName).setAsString(activeUserName(data));
    header.post();

    requestRefresh(data);
}

void ReverseInvoice(Currency orderTotal)
{
    ReverseInvoice(orderTotal, *Data());
}
