// The sale screen's modes, the rights of its tool buttons and a posted sale's header.
#include "SaleModes.h"

#include "Dialogs.h"
#include "ExactMoney.h"
#include "ItemTables.h"
#include "SettingsFile.h"
#include "SaleLogin.h"
#include "SaleModel.h"
#include "SaleTables.h"
#include "SettingsTables.h"
#include "Table.h"
#include "Database.h"
#include "SqlDialect.h"
#include "dUtils06.h"

#include <QCoreApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// A zero rate gives an empty label, so an untaxed sale shows no "0%". The 'g' format drops
// trailing zeros: 7.5 becomes "7.5%" and 5.0 becomes "5%".
QString rateLabel(double rate)
{
    return rate == 0 ? QString() : QString::number(rate, 'g', 15) + u'%';
}

Currency cur(Table& t, const char* field)
{
    return t.fieldByName(QString::fromLatin1(field)).asCurrency();
}

// Takes names built at run time, such as the numbered credit note fields; the overload below turns
// a plain field constant into a QString and comes here.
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

// Works out what the screen shows without touching it. Every state starts from the defaults of
// SaleScreenShown and sets only what differs, so a changed default reaches each state that does
// not override it; Built takes them as they are. The store number depends on the variant alone.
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
    // Differs from a new sale only in showing the numbers, since a revised sale already has them.
    case SaleScreenState::RevisedSale:
        s.entryMode = true;
        s.printVisible = s.printEnabled = false;
        s.numbersVisible = true;
        break;
    case SaleScreenState::View:
        s.clearVisible = s.postVisible = false;
        // Three conditions must hold together: the exact, case-sensitive user name, a transaction
        // type of 0, and a child window. A layaway transaction of type 1 therefore offers no Edit,
        // even to that user.
        s.editVisible = userName == QLatin1String("Administrator") && transType == 0 && mdiChild;
        s.itemButtonAllowed = mdiChild;
        s.numbersVisible = true;
        s.totalsEnabled = false;
        s.sectionsEnabled = s.linesEditable = s.navigatorEnabled = false;
        s.layawayNoLookupVisible = s.repairNoLookupVisible = false;
        // A view that is not a child window is modal, and by the lines above it has neither the
        // Edit nor the item button.
        s.modal = !mdiChild;
        break;
    }
    return s;
}

// Reads the row the table stands on, so the caller must first place it on the user concerned.
ToolButtonRights ApplyToolButtonRights(Table& usrFile)
{
    // Being at the beginning and the end at once means the table has no rows. A closed or empty
    // table gives default-constructed rights, and no field is read.
    if (!usrFile.active() || (usrFile.bof() && usrFile.eof()))
        return {};
    return { .newItem = flag(usrFile, KvelUsr::ItmAdd),
        .item = flag(usrFile, KvelUsr::ItmFile),
        .drawer = flag(usrFile, KvelUsr::OpenDrawer) };
}

// Copies the current row of salFile into a plain struct and does not move the table. The caller
// must have placed it on the sale, as LocatePostedSale does.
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
    // The type decides what the record's own subtotal and taxes mean: the whole sale for types
    // below 1, or only the money taken in this transaction for a layaway.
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
    // Must follow the branch above, because it adds whichever totals were chosen there. For a
    // layaway this is the total of the whole layaway, not of the deposit.
    h.orderTotal = h.subTotal + h.totalGST + h.totalPST;

    h.layaway = h.existingLayaway = h.transType > 0;
    h.layawayNo = text(salFile, KvelSal::ControlNo);
    if (h.layaway) {
        // The record's own amounts make up this deposit: 100.00 with taxes of 5.00 and 8.00 gives
        // 113.00, while orderTotal may be 1130.00 from the layaway totals.
        h.deposit = subTotal + totalGST + totalPST;
        // As they stood when this transaction was posted, not as the layaway stands today.
        h.totalDeposit = cur(salFile, KvelSal::Deposit);
        h.balance = cur(salFile, KvelSal::Balance);
    }

    // The three payments are numbered from 1 in the field names and from 0 in the arrays, hence i
    // + 1 on the table side.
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

    // A stored rate of zero is replaced by 1 below. LoadPostedSale divides the order total by
    // these rates, so a zero must not get through; with 1 the converted total equals the order
    // total.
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

// Fills the model for viewing only: entry mode goes off first, and the pages, boxes, lines and
// navigator are closed at the end. Dates, receipt numbers, rate labels and currency rates are not
// copied; ShowPostedSale returns the header for those.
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
    // Assigned directly, unlike a revision, which goes through TelephoneChange.
    sale.Client.telephone = h.telephone;
    sale.Layaway = h.layaway;
    sale.ExistingLayaway = h.existingLayaway;
    // The number and its lookup box are set together so that they agree; the repair number below
    // is treated the same way.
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

// The login comes first: any result but SaleLoginAccepted returns before the sale is reset, so the
// entries on the screen stay.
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
    // Cleared before the login runs, so a call made while the login is still open does not ask a
    // second time.
    SaleLoginRequired = false;
    return saleLogin() == SaleLoginAccepted;
}

// Entry mode is switched on before the lookup and taken back if no repair is found. The store
// number stays "0" in both cases.
bool StartRepairSale(SaleModel& sale, const QString& repairNo)
{
    sale.StoreNo = QStringLiteral("0");
    sale.EntryMode = true;
    sale.RepairNoLookupChange(repairNo);
    // The lookup returns no result here; an empty RepairNo afterwards is the sign that it found
    // nothing.
    if (sale.RepairNo.isEmpty()) {
        sale.EntryMode = false;
        ShowMessage(QCoreApplication::translate("Kvel", "Can not locate the Repair"));
        return false;
    }
    sale.PaymentType = { 0, 0, 0 };
    sale.SalesPerson = sale.settings().userName;
    return true;
}

// Needs sldFile on an index that starts with receipt number and store number. The lines come back
// in index order, and a sale without lines gives an empty list.
QList<SaleLine> ReadPostedSaleLines(Table& sldFile, const QString& receiptNo, int storeNo)
{
    QList<SaleLine> lines;
    // The same key as both bounds limits the table to exactly this sale's lines.
    sldFile.setRange({ receiptNo, storeNo }, { receiptNo, storeNo });
    for (sldFile.first(); !sldFile.eof(); sldFile.next()) {
        SaleLine l;
        // Counted before the append, so the first line gets 1 and the third gets 3; the line order
        // starts out equal to it.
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
    // The table belongs to the caller, who would otherwise go on seeing only this sale's lines.
    sldFile.cancelRange();
    return lines;
}

// On success salFile is left standing on the sale, which ReadPostedSale relies on. A closed table
// counts as not found and is not searched.
bool LocatePostedSale(Table& salFile, const QString& receiptNo, int storeNo)
{
    return salFile.active() && salFile.findKey({ receiptNo, storeNo });
}

namespace {

Q_LOGGING_CATEGORY(lcSaleModes, "kvel.sales.sale")

// Codes read per statement when the pictures of a shown sale's items are read.
constexpr int PictureCodesPerStatement = 200;

// The picture file names ("PicFileName") of the store's items among codes, read a few hundred codes per
// statement, so a sale of thousands of lines costs a handful of statements and not one per line; keyed
// by the code in capitals. nullopt when the database refuses the statement.
std::optional<QHash<QString, QString>> itemPictureNames(Database& db, const QStringList& codes, int storeNo)
{
    QHash<QString, QString> names;
    const std::optional<TableDictionary> dictionary = db.storedDictionary(QString::fromLatin1(KvelItm::TableName));
    const FieldDef* codeField = dictionary ? dictionary->field(QString::fromLatin1(KvelItm::Code)) : nullptr;
    const FieldDef* storeField = dictionary ? dictionary->field(QString::fromLatin1(KvelItm::StoreNo)) : nullptr;
    // Both field definitions are needed to turn the bound values into their stored form. Without
    // them the caller falls back to reading item by item.
    if (!codeField || !storeField)
        return std::nullopt;
    const SqlDialect& dialect = db.dialect();
    // The number of marks is fixed, so one prepared statement serves every batch, including a
    // short last one.
    QStringList marks;
    for (int i = 0; i < PictureCodesPerStatement; ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("SELECT ") + SqlDialect::quote(QString::fromLatin1(KvelItm::Code)) + QStringLiteral(", ")
        + SqlDialect::quote(QString::fromLatin1(KvelItm::PicFileName)) + QStringLiteral(" FROM ")
        + SqlDialect::quote(QString::fromLatin1(KvelItm::TableName)) + QStringLiteral(" WHERE ")
        + SqlDialect::quote(QString::fromLatin1(KvelItm::StoreNo)) + QStringLiteral(" = ? AND ")
        + SqlDialect::quote(QString::fromLatin1(KvelItm::Code)) + QStringLiteral(" IN (") + marks.join(u',') + u')';
    QSqlQuery query(db.connection());
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        qCWarning(lcSaleModes) << "item pictures:" << query.lastError().text();
        return std::nullopt;
    }
    // With 450 codes the batches start at 0, 200 and 400; the last binds 50 codes and then code
    // 400 another 150 times, which adds no rows to an IN list. With no codes nothing is executed
    // and the result is an empty hash, not nullopt.
    for (qsizetype first = 0; first < codes.size(); first += PictureCodesPerStatement) {
        // Place 0 holds the store number, so the codes take places 1 to 200.
        query.bindValue(0, dialect.toStorage(*storeField, storeNo));
        // The last statement repeats its first code in the places it does not fill.
        for (int i = 0; i < PictureCodesPerStatement; ++i) {
            const qsizetype at = first + i < codes.size() ? first + i : first;
            query.bindValue(i + 1, dialect.toStorage(*codeField, codes.at(at)));
        }
        // A failure in any batch drops the names already gathered, so the caller gets either the
        // full answer or none.
        if (!query.exec()) {
            qCWarning(lcSaleModes) << "item pictures:" << query.lastError().text();
            return std::nullopt;
        }
        // The key is trimmed and put in capitals exactly as LoadPostedSale does when it looks a
        // line up; the two must stay alike or pictures go missing.
        while (query.next())
            names.insert(query.value(0).toString().trimmed().toUpper(), query.value(1).toString());
    }
    return names;
}

// The lines of a layaway (controlNo, storeNo) as a shown sale lists them.
QList<SaleLine> readLayawayLines(Database& db, qint64 controlNo, int storeNo)
{
    QList<SaleLine> lines;
    auto lyd = OpenTable(db, QString::fromLatin1(KvelLyd::TableName), QString::fromLatin1(KvelLyd::ByControlCode), true);
    // A table that can not be opened gives an empty list, the same as a layaway without lines.
    if (!lyd->active())
        return lines;
    // The range relies on the control number index chosen when the table was opened.
    lyd->setRange({ controlNo, storeNo }, { controlNo, storeNo });
    for (lyd->first(); !lyd->eof(); lyd->next()) {
        SaleLine l;
        l.code = l.itemCode = text(*lyd, KvelLyd::ItemCode);
        l.description = text(*lyd, KvelLyd::Description);
        l.quantity = lyd->fieldByName(QString::fromLatin1(KvelLyd::Quantity)).asFloat();
        l.retailPrice = cur(*lyd, KvelLyd::RegularPrice);
        l.discountRate = cur(*lyd, KvelLyd::DiscountRate);
        l.price = cur(*lyd, KvelLyd::Price);
        l.addDiscount = cur(*lyd, KvelLyd::AddDiscount);
        l.gstTaxable = flag(*lyd, KvelLyd::GSTTaxable);
        l.pstTaxable = flag(*lyd, KvelLyd::PSTTaxable);
        l.commission = flag(*lyd, KvelLyd::Commission);
        lines.append(l);
    }
    return lines;
}

// Keeps the amount as given and derives the percentage from it: 15.00 off lines of 200.00 gives
// 7.5. The total comes from the model's footer sums, so the lines must already be loaded;
// LoadPostedSale therefore calls this last.
void setAddDiscountFromAmount(SaleModel& sale, Currency amount)
{
    sale.edAddDiscountAmt = amount;
    const Currency linesTotal = ExactMoney::dollarValue(sale.FooterSums()[4]);
    // No lines, or lines adding up to zero, give a percentage of zero instead of a division by
    // zero. The factor 100 makes it a percentage and Scale keeps the result in Currency's raw
    // units.
    sale.edAddDiscount = linesTotal == Currency()
        ? Currency()
        : ExactMoney::currencyOf(ExactMoney::mul(amount.raw(), 100 * Currency::Scale), linesTotal.raw());
}

} // namespace

// The caller chooses the path through EntryMode, set beforehand: on loads the sale for revision,
// off shows it read-only. salFile must stand on the sale.
void LoadPostedSale(SaleModel& sale, Table& salFile, Table& sldFile)
{
    const PostedSaleHeader h = ReadPostedSale(salFile);
    // Blank or non-numeric text becomes store 0.
    const int storeNo = h.storeNo.trimmed().toInt();
    const QList<SaleLine> posted = ReadPostedSaleLines(sldFile, h.receiptNo, storeNo);
    // Stays on for the whole load. Each of the two ways out clears it itself, so a new early
    // return must do so too.
    sale.LoadingSale = true;
    if (sale.EntryMode) {
        // A revision: the lines through the line rules, the header as stored.
        for (const SaleLine& l : posted)
            sale.AppendRevisedLine(l);
        // Raised only after the lines are in, and held while the stored header is filled in, so
        // that the posted totals are not worked out anew.
        sale.SuppressRecalc = true;
        sale.TelephoneChange(h.telephone);
        sale.CreditNoRec = h.creditNoRec;
        sale.CreditNoGiven = h.creditNoGiven;
        sale.RepairNo = sale.RepairNoLookup = h.repairNo;
        sale.RepGSTTaxable = h.repGSTTaxable;
        sale.RepPSTTaxable = h.repPSTTaxable;
        sale.RepairPrice = h.repairPrice;
        sale.RepairCost = h.repairCost;
        sale.RepairDescription = h.repairDescription;
        // Set after the lines, so the posted totals replace whatever appending them produced.
        sale.SubTotal = h.subTotal;
        sale.TotalGST = h.totalGST;
        sale.TotalPST = h.totalPST;
        sale.OrderTotal = h.orderTotal;
        sale.PaymentType = h.paymentType;
        sale.Amount = h.amount;
        sale.Commission = h.commission;
        sale.SuppressRecalc = false;
        // A revision uses today's rates from the settings and the model's own layaway state and
        // deposit; the viewing path below uses what was stored with the sale.
        sale.ChangeDue = ComputeChangeDue(sale.Layaway, h.paymentType[0], h.paymentType[1], h.orderTotal, sale.Deposit,
            h.amount[0], h.amount[1], h.amount[2], h.paymentType[2], sale.settings().rates);
        sale.LoadingSale = false;
        setAddDiscountFromAmount(sale, h.addDiscountAmt);
        return;
    }

    ShowPostedSaleHeader(sale, h);
    QList<SaleLine> lines = posted;
    // A layaway transaction lists its layaway's lines while the layaway is kept; its deposits are shown,
    // its totals, deposit and balance stay those of this transaction.
    if (h.transType != 0) {
        bool isNumber = false;
        // A layaway number of " 1042 " gives 1042. Empty text or text with letters is not a
        // number, and the search then uses 0.
        const qint64 controlNo = h.layawayNo.trimmed().toLongLong(&isNumber);
        auto lay = OpenTable(sale.KvelDatabase(), QString::fromLatin1(KvelLay::TableName),
            QString::fromLatin1(KvelLay::ByControlCode), true);
        // If the layaway is not found, the lines posted with this transaction remain in the list.
        if (lay->active() && lay->findKey({ isNumber ? controlNo : 0, storeNo })) {
            lines = readLayawayLines(sale.KvelDatabase(), isNumber ? controlNo : 0, storeNo);
            // Ten deposits fill slots 0 to 9. The first has a field constant of its own; the
            // others have names built from their number.
            sale.LayawayDeposits[0] = cur(*lay, KvelLay::Deposit0);
            for (int k = 1; k <= 9; ++k)
                sale.LayawayDeposits[size_t(k)] = lay->fieldByName(KvelLay::Deposit(k)).asCurrency();
        }
    }
    // Each line shows its item's picture; an item sold on many lines is looked up once.
    QStringList codes;
    for (const SaleLine& l : lines)
        if (!l.code.trimmed().isEmpty())
            codes << l.code.trimmed();
    // This comparison heeds case, so "ab1" and "AB1" may both be asked for; they still meet under
    // one key, as the names are kept in capitals.
    codes.removeDuplicates();
    std::optional<QHash<QString, QString>> pictureNames = itemPictureNames(sale.KvelDatabase(), codes, storeNo);
    if (!pictureNames) {
        // The database would not read them together: item by item.
        pictureNames.emplace();
        auto items = OpenTable(sale.KvelDatabase(), QString::fromLatin1(KvelItm::TableName),
            QString::fromLatin1(KvelItm::ByItemCode), true);
        // If the item table can not be opened either, the names stay empty and the sale is shown
        // without pictures from it.
        for (const QString& code : std::as_const(codes))
            if (items->active() && items->findKey({ code, storeNo }))
                pictureNames->insert(code.toUpper(), text(*items, KvelItm::PicFileName));
    }
    // Keeps the resolved file for each code, so ItemPictureFileFor runs once for an item sold on
    // many lines.
    QHash<QString, QString> pictureFiles;
    for (SaleLine& l : lines) {
        const QString code = l.code.trimmed().toUpper();
        const auto name = pictureNames->constFind(code);
        // A line with a blank code, or whose item was not found for this store, gets no picture
        // here.
        if (name == pictureNames->constEnd())
            continue;
        auto file = pictureFiles.constFind(code);
        if (file == pictureFiles.constEnd())
            file = pictureFiles.insert(code, ItemPictureFileFor(l.code, *name).left(80));
        l.picture = *file;
    }
    sale.ShowLines(lines);
    const CurrencyRates rates { .currRate1 = h.currRate1, .currRate2 = h.currRate2 };
    // Divides the order total by the rate: 100.00 at a rate of 1.25 gives 80.00. Both sides carry
    // the same Scale factor, which cancels out.
    auto inOther = [&](Currency rate) {
        return ExactMoney::dollarValue(ExactMoney::mul(h.orderTotal.raw(), Currency::Scale),
            ExactMoney::mul(rate.raw(), Currency::Scale));
    };
    sale.TotalCurrency1 = inOther(h.currRate1);
    sale.TotalCurrency2 = inOther(h.currRate2);
    // A caller that has set SuppressRecalc keeps the change due already in the model.
    if (!sale.SuppressRecalc)
        sale.ChangeDue = ComputeChangeDue(h.layaway, h.paymentType[0], h.paymentType[1], h.orderTotal, h.deposit,
            h.amount[0], h.amount[1], h.amount[2], h.paymentType[2], rates);
    sale.LoadingSale = false;
    setAddDiscountFromAmount(sale, h.addDiscountAmt);
}

// Serves as the window title and also as the key by which OpenPostedSale finds a sale already
// open, so both must build it here.
QString PostedSaleCaption(const QString& receiptNo)
{
    return QCoreApplication::translate("Kvel", "Receipt # - ") + receiptNo;
}

ShownPostedSale ShowPostedSale(SaleModel& sale, Table& salFile, Table& sldFile, const QString& userName,
    int variant, bool mdiChild)
{
    ShownPostedSale s;
    // Must come before LoadPostedSale, which would otherwise take its revision path.
    sale.EntryMode = false;
    // LoadPostedSale reads the header again for itself; this copy supplies the transaction type
    // for the policy and goes back to the caller.
    s.header = ReadPostedSale(salFile);
    s.shown = SaleScreenPolicy(SaleScreenState::View, userName, s.header.transType, variant, mdiChild);
    LoadPostedSale(sale, salFile, sldFile);
    s.caption = PostedSaleCaption(s.header.receiptNo);
    // Cleared only after the load, so a value set by the caller still governs the change due
    // there.
    sale.SuppressRecalc = false;
    return s;
}

// Both tables are needed for a revision; if either is null the result is a plain new sale. The
// result is true in every case.
bool StartNewSale(SaleModel& sale, bool revise, Table* salFile, Table* sldFile)
{
    sale.RevisingSale = false;
    // The model is reset before the posted sale goes in, so nothing of the previous sale mixes
    // with it. LoadPostedSale then takes its revision path only if EntryMode is on at that point.
    sale.StartNewSale();
    if (revise && salFile && sldFile) {
        sale.RevisingSale = true;
        LoadPostedSale(sale, *salFile, *sldFile);
        // The sale goes to the user now at work; the revision path leaves SalesPerson alone, so it
        // is set here.
        sale.SalesPerson = sale.settings().userName;
    }
    return true;
}

// Tries an open window first, then the table. The result is false only when the sale can not be
// located, and the user has then been told.
bool OpenPostedSale(const QString& receiptNo, int storeNo, Table& salFile,
    const std::function<bool(const QString& caption)>& bringForward,
    const std::function<void(Table& salFile)>& showInNewWindow)
{
    // May be left empty, in which case no open window is looked for. When it succeeds, salFile is
    // not moved.
    if (bringForward && bringForward(PostedSaleCaption(receiptNo)))
        return true;
    if (!LocatePostedSale(salFile, receiptNo, storeNo)) {
        ShowMessage(QCoreApplication::translate("Kvel", "Can not locate the Sale"));
        return false;
    }
    // Called with salFile standing on the sale. Unlike bringForward it is not tested first, so it
    // must hold a function.
    showInNewWindow(salFile);
    return true;
}

// Reads the current row of each table. The company's taxes are read before the other table is
// checked, so they are kept even if that one is closed or empty; the remaining settings then keep
// their defaults.
SaleSettings ReadSaleSettings(Table& defFile, Table& cmpFile, const QString& userName, const QString& pictureFolder)
{
    SaleSettings s;
    s.userName = userName;
    s.pictureFolder = pictureFolder;
    auto has = [](Table& t) { return t.active() && !(t.bof() && t.eof()); };
    if (has(cmpFile)) {
        s.taxes.fedTaxRate = cmpFile.fieldByName(QString::fromLatin1(KvelCmp::FedTaxRate)).asFloat();
        s.taxes.provTaxRate = cmpFile.fieldByName(QString::fromLatin1(KvelCmp::ProvTaxRate)).asFloat();
        s.taxes.gstPstTaxable = flag(cmpFile, KvelCmp::GSTPSTTaxable);
    }
    if (!has(defFile))
        return s;
    // The rates are stored as floating point and become Currency here, the type in which the sale
    // computes.
    auto rate = [&](const char* field) {
        const Currency r = Currency::fromDouble(defFile.fieldByName(QString::fromLatin1(field)).asFloat());
        return r;
    };
    s.rates = { .currRate1 = rate(KvelDef::CurrRate1), .currRate2 = rate(KvelDef::CurrRate2) };
    s.strictDiscount = flag(defFile, KvelDef::StrictDiscount);
    s.printDescription = int(defFile.fieldByName(QString::fromLatin1(KvelDef::PrintDescription)).asInteger());
    s.printAddDescr = flag(defFile, KvelDef::PrintAddDescr);
    // The twelve fields are numbered from 1, the arrays from 0: field 12 goes into slot 11.
    for (int k = 0; k < 12; ++k) {
        s.printAddDescrN[size_t(k)] = defFile.fieldByName(KvelDef::PrintAddDescrN(k + 1)).asBoolean();
        s.descriptionN[size_t(k)] = defFile.fieldByName(KvelDef::Description(k + 1)).asString();
    }
    s.retailPriceLevel = int(defFile.fieldByName(QString::fromLatin1(KvelDef::RetailPrice)).asInteger());
    s.catLength = int(defFile.fieldByName(QString::fromLatin1(KvelDef::CatLength)).asInteger());
    s.addDiscountPass = text(defFile, KvelDef::AddDiscountPass);
    s.addFullDiscountPass = text(defFile, KvelDef::AddFullDiscountPass);
    s.maxAddDiscount = Currency::fromDouble(defFile.fieldByName(QString::fromLatin1(KvelDef::MaxAddDiscount)).asFloat());
    s.lastLayawayNo = defFile.fieldByName(QString::fromLatin1(KvelDef::LastLayawayNo)).asInteger();
    s.lastCreditNo = defFile.fieldByName(QString::fromLatin1(KvelDef::LastCreditNo)).asInteger();
    s.repGSTTaxable = flag(defFile, KvelDef::RepGSTTaxable);
    s.repPSTTaxable = flag(defFile, KvelDef::RepPSTTaxable);
    s.repCommission = flag(defFile, KvelDef::RepCommission);
    s.cusLanguage = int(defFile.fieldByName(QString::fromLatin1(KvelDef::CusLanguage)).asInteger());
    return s;
}
