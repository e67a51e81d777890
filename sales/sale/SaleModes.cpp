// The sale screen's modes, the rights of its tool buttons and a posted sale's header.
#include "SaleModes.h"

#include "Dialogs.h"
#include "SaleLogin.h"
#include "SaleModel.h"
#include "SaleTables.h"
#include "SettingsTables.h"
#include "Table.h"
#include "dUtils06.h"

#include <QCoreApplication>

namespace {

QString rateLabel(double rate)
{
    return rate == 0 ? QString() : QString::number(rate, 'g', 15) + u'%';
}

Currency cur(Table& t, const char* field)
{
    return t.fieldByName(QString::fromLatin1(field)).asCurrency();
}

QString text(Table& t, const QString& field)
{
    return t.fieldByName(field).asString();
}

QString text(Table& t, const char* field)
{
    return text(t, QString::fromLatin1(field));
}

bool flag(Table& t, const char* field)
{
    return t.fieldByName(QString::fromLatin1(field)).asBoolean();
}

} // namespace

SaleScreenShown SaleScreenPolicy(SaleScreenState state, const QString& userName, int transType, int variant,
    bool mdiChild)
{
    SaleScreenShown s;
    s.storeNoVisible = variant == 3;
    switch (state) {
    case SaleScreenState::Built:
        break;
    case SaleScreenState::NewSale:
    case SaleScreenState::RepairPickup:
        s.entryMode = true;
        s.printVisible = s.printEnabled = false;
        break;
    case SaleScreenState::RevisedSale:
        s.entryMode = true;
        s.printVisible = s.printEnabled = false;
        s.numbersVisible = true;
        break;
    case SaleScreenState::View:
        s.clearVisible = s.postVisible = false;
        s.editVisible = userName == QLatin1String("Administrator") && transType == 0 && mdiChild;
        s.itemButtonAllowed = mdiChild;
        s.numbersVisible = true;
        s.totalsEnabled = false;
        s.sectionsEnabled = s.linesEditable = s.navigatorEnabled = false;
        s.layawayNoLookupVisible = s.repairNoLookupVisible = false;
        s.modal = !mdiChild;
        break;
    }
    return s;
}

ToolButtonRights ApplyToolButtonRights(Table& usrFile)
{
    if (!usrFile.active() || (usrFile.bof() && usrFile.eof()))
        return {};
    return { .newItem = flag(usrFile, KvelUsr::ItmAdd),
        .item = flag(usrFile, KvelUsr::ItmFile),
        .drawer = flag(usrFile, KvelUsr::OpenDrawer) };
}

PostedSaleHeader ReadPostedSale(Table& salFile)
{
    PostedSaleHeader h;
    h.salesPerson = text(salFile, KvelSal::UserName);
    h.transDate = salFile.fieldByName(QString::fromLatin1(KvelSal::Date)).asDate();
    h.receiptNo = text(salFile, KvelSal::ReceiptNo);
    h.dayReceiptNo = text(salFile, KvelSal::DayReceiptNo);
    h.storeNo = text(salFile, KvelSal::StoreNo);
    h.telephone = text(salFile, KvelSal::Telephone);
    h.transType = int(salFile.fieldByName(QString::fromLatin1(KvelSal::TransType)).asInteger());

    const Currency subTotal = cur(salFile, KvelSal::SubTotal);
    const Currency totalGST = cur(salFile, KvelSal::TotalGST);
    const Currency totalPST = cur(salFile, KvelSal::TotalPST);
    if (h.transType < 1) {
        h.subTotal = subTotal;
        h.totalGST = totalGST;
        h.totalPST = totalPST;
    } else {
        // A layaway transaction: the layaway's totals, and the taxes within this deposit.
        h.subTotal = cur(salFile, KvelSal::LaySubTotal);
        h.totalGST = cur(salFile, KvelSal::LayTotalGST);
        h.totalPST = cur(salFile, KvelSal::LayTotalPST);
        h.depositGST = totalGST;
        h.depositPST = totalPST;
    }
    h.gstRateLabel = rateLabel(salFile.fieldByName(QString::fromLatin1(KvelSal::GSTRate)).asFloat());
    h.pstRateLabel = rateLabel(salFile.fieldByName(QString::fromLatin1(KvelSal::PSTRate)).asFloat());
    h.orderTotal = h.subTotal + h.totalGST + h.totalPST;

    h.layaway = h.existingLayaway = h.transType > 0;
    h.layawayNo = text(salFile, KvelSal::ControlNo);
    if (h.layaway) {
        h.deposit = subTotal + totalGST + totalPST;
        // As they stood when this transaction was posted, not as the layaway stands today.
        h.totalDeposit = cur(salFile, KvelSal::Deposit);
        h.balance = cur(salFile, KvelSal::Balance);
    }

    for (int i = 0; i < 3; ++i) {
        h.creditNoRec[size_t(i)] = text(salFile, KvelSal::CreditNoteRec(i + 1));
        h.amount[size_t(i)] = salFile.fieldByName(KvelSal::PayReceived(i + 1)).asCurrency();
        h.paymentType[size_t(i)] = int(salFile.fieldByName(KvelSal::PaymentType(i + 1)).asInteger());
    }
    h.creditNoGiven = text(salFile, KvelSal::CreditNoteGiven);

    h.repairNo = text(salFile, KvelSal::RepairNo);
    h.repGSTTaxable = flag(salFile, KvelSal::RepGSTTaxable);
    h.repPSTTaxable = flag(salFile, KvelSal::RepPSTTaxable);
    h.repairPrice = cur(salFile, KvelSal::RepairPrice);
    h.repairCost = cur(salFile, KvelSal::RepairCost);
    h.repairDescription = text(salFile, KvelSal::RepDescription);

    const Currency one = *Currency::parse(QStringLiteral("1"));
    h.currRate1 = cur(salFile, KvelSal::CurrRate1);
    h.currRate2 = cur(salFile, KvelSal::CurrRate2);
    if (h.currRate1 == Currency())
        h.currRate1 = one;
    if (h.currRate2 == Currency())
        h.currRate2 = one;
    h.commission = cur(salFile, KvelSal::Commission);
    h.addDiscountAmt = cur(salFile, KvelSal::AddDiscount);
    return h;
}

void ShowPostedSaleHeader(SaleModel& sale, const PostedSaleHeader& h)
{
    sale.EntryMode = false;
    sale.SalesPerson = h.salesPerson;
    sale.StoreNo = h.storeNo;
    sale.SubTotal = h.subTotal;
    sale.TotalGST = h.totalGST;
    sale.TotalPST = h.totalPST;
    sale.OrderTotal = h.orderTotal;
    sale.edDepositGST = h.depositGST;
    sale.edDepositPST = h.depositPST;
    sale.Client.telephone = h.telephone;
    sale.Layaway = h.layaway;
    sale.ExistingLayaway = h.existingLayaway;
    sale.LayawayNo = sale.LayawayNoLookup = h.layawayNo;
    sale.Deposit = h.deposit;
    sale.TotalDeposit = h.totalDeposit;
    sale.Balance = h.balance;
    sale.CreditNoRec = h.creditNoRec;
    sale.CreditNoGiven = h.creditNoGiven;
    sale.RepairNo = sale.RepairNoLookup = h.repairNo;
    sale.RepGSTTaxable = h.repGSTTaxable;
    sale.RepPSTTaxable = h.repPSTTaxable;
    sale.RepairPrice = h.repairPrice;
    sale.RepairCost = h.repairCost;
    sale.RepairDescription = h.repairDescription;
    sale.Amount = h.amount;
    sale.PaymentType = h.paymentType;
    sale.Commission = h.commission;
    sale.edAddDiscountAmt = h.addDiscountAmt;
    sale.LayawayPageEnabled = sale.RepairPageEnabled = false;
    sale.ClientBoxEnabled = sale.RepairBoxEnabled = false;
    sale.LinesLocked = true;
    sale.NavigatorEnabled = false;
}

bool BtnClearClick(SaleModel& sale, const std::function<int()>& saleLogin)
{
    if (saleLogin() != SaleLoginAccepted)
        return false;
    sale.StartNewSale();
    return true;
}

bool SaleScreenLogin(const std::function<int()>& saleLogin)
{
    if (!SaleLoginRequired)
        return true;
    SaleLoginRequired = false;
    return saleLogin() == SaleLoginAccepted;
}

bool StartRepairSale(SaleModel& sale, const QString& repairNo)
{
    sale.StoreNo = QStringLiteral("0");
    sale.EntryMode = true;
    sale.RepairNoLookupChange(repairNo);
    if (sale.RepairNo.isEmpty()) {
        sale.EntryMode = false;
        ShowMessage(QCoreApplication::translate("Kvel", "Can not locate the Repair"));
        return false;
    }
    sale.PaymentType = { 0, 0, 0 };
    sale.SalesPerson = sale.settings().userName;
    return true;
}

QList<SaleLine> ReadPostedSaleLines(Table& sldFile, const QString& receiptNo, int storeNo)
{
    QList<SaleLine> lines;
    sldFile.setRange({ receiptNo, storeNo }, { receiptNo, storeNo });
    for (sldFile.first(); !sldFile.eof(); sldFile.next()) {
        SaleLine l;
        l.recId = lines.size() + 1;
        l.lineOrder = l.recId;
        l.code = l.itemCode = text(sldFile, KvelSld::ItemCode);
        l.description = text(sldFile, KvelSld::Description);
        l.quantity = sldFile.fieldByName(QString::fromLatin1(KvelSld::Quantity)).asFloat();
        l.retailPrice = cur(sldFile, KvelSld::RegularPrice);
        l.discountRate = cur(sldFile, KvelSld::DiscountRate);
        l.price = cur(sldFile, KvelSld::Price);
        l.addDiscount = cur(sldFile, KvelSld::AddDiscount);
        l.gstTaxable = flag(sldFile, KvelSld::GSTTaxable);
        l.pstTaxable = flag(sldFile, KvelSld::PSTTaxable);
        l.commission = flag(sldFile, KvelSld::Commission);
        lines.append(l);
    }
    sldFile.cancelRange();
    return lines;
}
