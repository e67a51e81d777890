// The sale screen's posting, receipt, revision and drawer.
#include "SaleCheckout.h"

#include "Dialogs.h"
#include "DateTime.h"
#include "ExactMoney.h"
#include "ProgramSettings.h"
#include "InvoiceReversal.h"
#include "PostingSupport.h"
#include "Preferences.h"
#include "ReceiptPrinter.h"
#include "RecordRules.h"
#include "SaleLines.h"
#include "SaleModel.h"
#include "SaleModes.h"
#include "SalePosting.h"
#include "SalePostingSupport.h"
#include "SaleReceipt.h"
#include "SaleWindowLinks.h"
#include "Schema.h"
#include "TData.h"
#include "TemplateForms.h"
#include "TrackerEvents.h"
#include "dUtils06.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <map>

namespace {

// Posts the sale on the screen, prints its receipt, takes a posted sale back for revision and
// opens the cash drawer. Posting reads the shared SaleModel, spreads the additional discount over
// the lines and writes its records inside one SalePostingTransaction. Only after that do
// TransDate, TransNo and DayTransNo take the stored values, which the receipt then prints.
// Revision reverses the stored sale and hands the same three values to a second checkout, whose
// posting uses them again. A map from window to checkout lets the button handlers find their
// object.
QString tr(const char* text)
{
    return QCoreApplication::translate("SaleCheckout", text);
}

// Wraps the amount as a Currency, so it does not pass through a double on its way into setValue.
QVariant cash(Currency c)
{
    return QVariant::fromValue(c);
}

// The refusals and the choice of sale kind in postSale compare amounts through this conversion, so
// both sides of an equality have had the same treatment.
Currency cents(Currency c)
{
    return ExactMoney::dollarValue(c);
}

// Runs `done` when the scope ends, however it ends.
class Finally {
public:
    explicit Finally(std::function<void()> done)
        : m_done(std::move(done))
    {
    }
    // Runs during stack unwinding too, and a destructor is noexcept by default: an exception
    // leaving m_done would end the program, so the function given must not throw.
    ~Finally()
    {
        if (m_done)
            m_done();
    }
    // A copy would run the same clean-up twice, once for each object.
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;

private:
    std::function<void()> m_done;
};

template <typename F, typename... A>
void call(const F& f, A&&... a)
{
    // Hooks are optional here: calling an empty std::function would throw std::bad_function_call,
    // so an unset hook is passed over.
    if (f)
        f(std::forward<A>(a)...);
}

const QChar CR = QLatin1Char('\r');

} // namespace

SaleCheckout::SaleCheckout(SaleModel& sale, TData& data, SaleCheckoutSettings settings, SaleCheckoutHooks hooks)
    : m_sale(sale)
    , m_data(data)
    , m_settings(std::move(settings))
    , m_hooks(std::move(hooks))
{
    // now and startProgram get defaults because they are used directly, not through call(), which
    // would skip an unset one.
    if (!m_hooks.now)
        m_hooks.now = [] { return QDateTime::currentDateTime(); };
    if (!m_hooks.startProgram)
        m_hooks.startProgram = &StartOutsideProgram;
}

namespace {

std::map<const void*, SaleCheckout*>& windowCheckouts()
{
    // Built on first use, so it exists however early a window registers. The key is a bare address
    // that is never dereferenced: a window must be registered under the same pointer value that
    // its button handlers pass later.
    static std::map<const void*, SaleCheckout*> checkouts;
    return checkouts;
}

} // namespace

// Takes a snapshot: a setting changed afterwards reaches a checkout only if this is called again
// and the result handed over.
SaleCheckoutSettings ProgramCheckoutSettings()
{
    const ProgramSettings& program = Settings();
    SaleCheckoutSettings s;
    s.print = RawPrintSettingsFor(program);
    s.receiptForm = program.receiptForm;
    s.numberOfCopies = program.numberOfCopies;
    s.programFolder = ProgramFolder;
    s.userName = program.userName;
    s.companyDisplayName = CompanyDisplayName;
    return s;
}

PoleLineState SalePoleState(const SaleModel& sale, int focusedLine, bool gridFocused)
{
    PoleLineState state;
    state.suppressRecalc = sale.SuppressRecalc;
    // A focused grid with no valid line counts as not focused. With three lines, indexes 0 to 2
    // pass while -1 and 3 do not, which keeps the at() below within its range and leaves the
    // line's texts and price at their defaults.
    state.gridFocused = gridFocused && focusedLine >= 0 && focusedLine < sale.lines().size();
    if (state.gridFocused) {
        const SaleLine& line = sale.lines().at(focusedLine);
        state.description = line.description;
        state.quantityText = sale.QuantityDisplayText(focusedLine);
        state.price = line.price;
    }
    state.amount1 = sale.Amount[0];
    state.amount2 = sale.Amount[1];
    state.amount3 = sale.Amount[2];
    state.changeDueText = SaleModel::MoneyDisplayText(sale.ChangeDue);
    return state;
}

// A second registration for the same window replaces the first, and a null checkout removes the
// entry. The map holds plain pointers and owns neither side.
void SetWindowCheckout(const void* saleWindow, SaleCheckout* checkout)
{
    if (checkout)
        windowCheckouts()[saleWindow] = checkout;
    else
        windowCheckouts().erase(saleWindow);
}

SaleCheckout* WindowCheckout(const void* saleWindow)
{
    // find() is used because operator[] would add a null entry for each unknown window that asks.
    const auto it = windowCheckouts().find(saleWindow);
    return it == windowCheckouts().end() ? nullptr : it->second;
}

SaleCheckout::~SaleCheckout()
{
    // Searches by value, since the checkout does not know its window; every entry pointing to it
    // goes, so no handler can reach a destroyed object.
    std::erase_if(windowCheckouts(), [this](const auto& entry) { return entry.second == this; });
}

// A line's share is price x quantity x discount / whole, where whole is SubTotal with the discount
// added back. With a discount of 10.00 and a SubTotal of 90.00, a line of 2 at 25.00 gets 50 x 10
// / 100 = 5.00.
void SaleCheckout::shareAdditionalDiscount()
{
    // The additional discount spread over the lines in proportion to their amounts.
    const Currency whole = m_sale.SubTotal + m_sale.edAddDiscountAmt;
    Table& lines = m_sale.DetFile();
    // The earlier value is remembered and put back, not simply false, so a caller that had already
    // suppressed recalculation keeps it that way.
    const bool suppressed = m_sale.SuppressRecalc;
    m_sale.SuppressRecalc = true;
    Finally restore([&] { m_sale.SuppressRecalc = suppressed; });
    for (lines.first(); !lines.eof(); lines.next()) {
        Currency share;
        // A whole of zero would mean a division by zero; the share then stays at its default value
        // and is still written below, replacing any share left from an earlier attempt.
        if (whole != Currency()) {
            const double quantity = lines.fieldByName(SaleLines::Quantity).asFloat();
            const Currency price = lines.fieldByName(SaleLines::Price).asCurrency();
            const ExactMoney::Decimal q = ExactMoney::decimalOf(quantity);
            // The fraction is built from integers in 128 bits, so nothing is rounded before the
            // final division. The scales of the discount and of the whole cancel out; the
            // denominator's Currency::Scale and q.scale take out those of the price and the
            // quantity.
            ExactMoney::Int128 num = ExactMoney::mul(ExactMoney::mul(price.raw(), q.digits), m_sale.edAddDiscountAmt.raw());
            ExactMoney::Int128 den = ExactMoney::mul(ExactMoney::mul(Currency::Scale, q.scale), whole.raw());
            // On a sale with a negative total the sign moves to the numerator, so the division
            // gets a positive denominator and the share keeps its value: 500 / -100 becomes -500 /
            // 100.
            if (den < 0) {
                num = -num;
                den = -den;
            }
            share = ExactMoney::dollarValue(num, den);
        }
        lines.edit();
        lines.fieldByName(SaleLines::AddDiscount).setValue(cash(share));
        lines.post();
    }
    // The loop leaves the cursor past the last line; this puts it back on the first.
    lines.first();
}

qint64 SaleCheckout::countTodaysSales(const QDateTime& now)
{
    // Today's sales: from midnight to today + 0.9999 day.
    const QDateTime start(now.date(), QTime(0, 0));
    // 0.9999 of a day is about 86,391,360 ms, so the range ends near 23:59:51.
    const QDateTime end = start.addMSecs(qint64(0.9999 * 86400000.0));
    // A table object of its own, so that the index and the range set here do not disturb the
    // cursor of SalFile, which postSale is about to append to.
    Table sales(m_data.dbKvel.get());
    sales.setTableName(QString::fromLatin1(KvelSal::TableName));
    sales.setIndexName(QString::fromLatin1(KvelSal::BySaleDate));
    sales.open();
    // The range applies to the current index, so BySaleDate must be chosen first; recordCount then
    // counts the sales within it.
    sales.setRange({ start }, { end });
    return sales.recordCount();
}

// Fills the current SalFile record only: the caller puts the table into insert or edit state
// before and posts it after. The order's amounts come as parameters because, for a lay-away, the
// model's SubTotal and taxes hold the split of today's deposit by then.
void SaleCheckout::writeHeader(int kind, const QDateTime& date, const QString& dayReceiptNo, Currency orderSub,
    Currency orderGst, Currency orderPst, Currency totalDepositAfter, Currency balanceAfter)
{
    Table& h = *m_data.SalFile;
    h.setValue(KvelSal::Date, date);
    h.setValue(KvelSal::DayReceiptNo, dayReceiptNo.toLongLong());
    h.setValue(KvelSal::Telephone, m_sale.Client.telephone);
    h.setValue(KvelSal::TransType, kind);
    h.setValue(KvelSal::AddDiscount, cash(m_sale.edAddDiscountAmt));
    // For a lay-away these three are the deposit's net, GST and PST; the whole order's figures go
    // into the Lay fields below.
    h.setValue(KvelSal::SubTotal, cash(m_sale.SubTotal));
    h.setValue(KvelSal::TotalGST, cash(m_sale.TotalGST));
    h.setValue(KvelSal::TotalPST, cash(m_sale.TotalPST));
    const bool existing = m_sale.Layaway && m_sale.ExistingLayaway;
    // A payment or pick-up on an existing lay-away is stored under the number that was looked up;
    // otherwise the sale's own LayawayNo is used.
    h.setValue(KvelSal::ControlNo, existing ? m_sale.LayawayNoLookup : m_sale.LayawayNo);
    // Each kind but the plain sale counts as a lay-away here. A plain sale gets zeros written
    // explicitly, which matters when an existing record is edited during a revision.
    const bool layaway = kind != SaleKind::Sale;
    h.setValue(KvelSal::LaySubTotal, cash(layaway ? orderSub : Currency()));
    h.setValue(KvelSal::LayTotalGST, cash(layaway ? orderGst : Currency()));
    h.setValue(KvelSal::LayTotalPST, cash(layaway ? orderPst : Currency()));
    h.setValue(KvelSal::Deposit, cash(layaway ? totalDepositAfter : Currency()));
    h.setValue(KvelSal::Balance, cash(layaway ? balanceAfter : Currency()));
    for (int k = 1; k <= 3; ++k) {
        // The fields are numbered from 1 and the model's arrays from 0, hence k - 1.
        h.setValue(KvelSal::PayReceived(k), cash(m_sale.Amount[k - 1]));
        h.setValue(KvelSal::PaymentType(k), m_sale.PaymentType[k - 1]);
        h.setValue(KvelSal::CreditNoteRec(k), m_sale.CreditNoRec[k - 1]);
    }
    h.setValue(KvelSal::CreditNoteGiven, m_sale.CreditNoGiven);
    h.setValue(KvelSal::CurrRate1, cash(m_sale.settings().rates.currRate1));
    h.setValue(KvelSal::CurrRate2, cash(m_sale.settings().rates.currRate2));
    Table& company = *m_data.CmpFile;
    if (!company.active())
        company.open();
    company.first();
    // The rates are copied into the sale, so a later change to the company record does not alter
    // what this sale says it was taxed at.
    h.setValue(KvelSal::GSTRate, company.fieldByName(KvelCmp::FedTaxRate).asFloat());
    h.setValue(KvelSal::PSTRate, company.fieldByName(KvelCmp::ProvTaxRate).asFloat());
    h.setValue(KvelSal::RepairNo, m_sale.RepairNo.isEmpty() ? m_sale.RepairNoLookup : m_sale.RepairNo);
    h.setValue(KvelSal::RepairPrice, cash(m_sale.RepairPrice));
    h.setValue(KvelSal::RepGSTTaxable, m_sale.RepGSTTaxable);
    h.setValue(KvelSal::RepPSTTaxable, m_sale.RepPSTTaxable);
    h.setValue(KvelSal::RepCommission, m_sale.RepCommission);
    h.setValue(KvelSal::RepDescription, m_sale.RepairDescription);
    h.setValue(KvelSal::RepairCost, cash(m_sale.RepairCost));
    // Commission is recorded when the goods are fully paid, by a sale or a pick-up. A new lay-away
    // and a payment on one store zero, so the same order does not earn it at each deposit.
    const bool commission = kind == SaleKind::Sale || kind == SaleKind::LayawayPickup;
    h.setValue(KvelSal::Commission, cash(commission ? m_sale.Commission : Currency()));
    h.setValue(KvelSal::UserName, m_sale.SalesPerson);
}

// Adds the client only when the telephone and store are not on file yet. Runs inside the posting
// transaction, so a client is added together with the sale.
void SaleCheckout::writeNewClient(const QDateTime& now)
{
    const QString telephone = m_sale.Client.telephone.trimmed();
    if (telephone.isEmpty())
        return;
    Table& clients = *m_data.CusFile;
    if (!clients.active())
        clients.open();
    // The key below is telephone and store, so the matching index has to be current before
    // findKey.
    clients.setIndexName(QString::fromLatin1(KvelCus::ByClientTelephone));
    // A client already on file is left as stored; details changed on the sale screen are not
    // written back here.
    if (clients.findKey({ m_sale.Client.telephone, m_sale.StoreNo }))
        return;
    Table& defaults = *m_data.DefFile;
    defaults.first();
    const SaleClient& c = m_sale.Client;
    clients.append();
    clients.setValue(KvelCus::Name, c.custName);
    clients.setValue(KvelCus::Address1, c.address1);
    clients.setValue(KvelCus::Address2, c.address2);
    clients.setValue(KvelCus::City, c.city);
    clients.setValue(KvelCus::Province, c.province);
    clients.setValue(KvelCus::PostCode, c.postCode);
    clients.setValue(KvelCus::Telephone1, c.telephone);
    clients.setValue(KvelCus::Telephone2, c.telephone2);
    clients.setValue(KvelCus::TelExt1, c.ext1);
    clients.setValue(KvelCus::TelExt2, c.ext2);
    clients.setValue(KvelCus::CellNumber, c.cellNumber);
    clients.setValue(KvelCus::FaxNumber, c.faxNumber);
    clients.setValue(KvelCus::Email, c.email);
    clients.setValue(KvelCus::Region, c.region);
    clients.setValue(KvelCus::Language, c.language);
    clients.setValue(KvelCus::Remarks, c.remarks);
    clients.setValue(KvelCus::Active, true);
    clients.setValue(KvelCus::DateEntered, now.date());
    // An empty variant leaves the last invoice date blank in the new record.
    clients.setValue(KvelCus::LastInvDate, QVariant());
    for (int k = 0; k < 4; ++k)
        clients.setValue(QStringLiteral("MailDate%1").arg(k + 1), c.mailDate[k]);
    clients.setValue(KvelCus::PrintLabels, defaults.fieldByName(KvelDef::PrintCusLabels).asBoolean());
    clients.setValue(KvelCus::PointSystem, defaults.fieldByName(KvelDef::CusPointSystem).value());
    clients.setValue(KvelCus::UserName, SalePosting::activeUserName(m_data));
    clients.setValue(KvelCus::DateModified, now);
    clients.setValue(KvelCus::StoreNo, m_sale.StoreNo.toInt());
    clients.post();
    SalePosting::writeTracker(m_data, c.telephone, {}, TrackerEvent::ClientAdded);
}

// False means the sale was refused or not saved and is still on the screen. Once it is posted the
// result is true, even if the log-in for the next sale is cancelled and the window closes.
bool SaleCheckout::BtnPostClick()
{
    if (!postSale())
        return false;
    // The next sale: the sales person's log-in, else the window closes.
    if (!BtnClearClick(m_sale, m_hooks.saleLogin ? m_hooks.saleLogin : [] { return 1; })) {
        call(m_hooks.closeWindow);
    } else {
        // The posted sale's date and numbers are dropped before the new sale starts, and with
        // ShownSale empty the Revise action does nothing.
        TransDate = QDateTime();
        TransNo.clear();
        DayTransNo.clear();
        ShownSale.reset();
        call(m_hooks.newSale);
    }
    return true;
}

// Runs in a fixed order: refusals and confirmation, amounts, transaction, stored numbers, receipt.
// Each early return gives false and leaves the sale on the screen; after the commit nothing turns
// the result back to false.
bool SaleCheckout::postSale()
{
    SaleModel& s = m_sale;
    // A value still being typed must reach the model before the amounts are checked.
    call(m_hooks.finishPendingEdit);

    // Refusals.
    const bool noRepair = s.RepairNo.isEmpty() && s.RepairNoLookup.isEmpty();
    // A line counts once it has a code or a description, so a grid of blank rows counts as no
    // lines.
    const bool noLines = std::none_of(s.lines().begin(), s.lines().end(),
        [](const SaleLine& l) { return !l.code.isEmpty() || !l.description.isEmpty(); });
    // An existing lay-away needs a deposit other than zero. A plain sale is refused only when
    // repair, lines and total are all missing, so a repair alone can be posted.
    if ((s.ExistingLayaway && cents(s.Deposit) == Currency())
        || (!s.Layaway && noRepair && noLines && cents(s.OrderTotal) == Currency())) {
        ShowMessage(tr("Nothing to post"));
        return false;
    }
    // An order of 100.00 with a first deposit of 100.00 is refused as a lay-away. On an existing
    // lay-away the same equality is allowed and makes it a pick-up further down.
    if (s.Layaway && !s.ExistingLayaway && cents(s.OrderTotal) == cents(s.TotalDeposit) + cents(s.Deposit)) {
        ShowMessage(tr("Total amount is paid. This is Not a lay-away."));
        return false;
    }
    if (ShowDialog(tr("Confirmation"), QStringLiteral("?"), tr("Above information is correct?"), tr("&Yes &No"))
        == QLatin1Char('N'))
        return false;

    // From here on, whatever happens, the screen is given back as it was.
    const bool clientsFiltered = m_data.CusFile->filtered();
    const bool itemsFiltered = m_data.ItmFile->filtered();
    m_data.CusFile->setFiltered(false);
    m_data.ItmFile->setFiltered(false);
    call(m_hooks.showWait, tr("Please wait...") + CR + tr("Order is being saved."));
    call(m_hooks.postEnabled, false);
    // Copied before the lay-away branch overwrites them: the transaction writes these order
    // figures, and the clean-up puts them back into the model.
    const Currency orderSub = s.SubTotal, orderGst = s.TotalGST, orderPst = s.TotalPST;
    // Declared outside the try, so it runs when the function returns, after the receipt and the
    // change message. The receipt of a lay-away therefore still sees the deposit's split in
    // SubTotal and the taxes. The refresh goes out last, when filters and amounts are back.
    Finally restore([&] {
        call(m_hooks.postEnabled, true);
        m_data.CusFile->setFiltered(clientsFiltered);
        m_data.ItmFile->setFiltered(itemsFiltered);
        call(m_hooks.closeWait);
        s.SubTotal = orderSub;
        s.TotalGST = orderGst;
        s.TotalPST = orderPst;
        call(m_hooks.broadcastRefresh);
    });

    bool posted = false;
    try {
        shareAdditionalDiscount();
        // Emptied for each attempt, so the message after the commit does not repeat items from an
        // earlier posting.
        ShortStockItems.clear();

        int kind = SaleKind::Sale;
        if (s.Layaway) {
            // The deposit is taken as an amount with tax included, and its net and tax parts stand
            // in for the order's figures until the clean-up.
            const TaxIncludedSplit split = SplitTaxIncludedAmount(s.Deposit, s.settings().taxes);
            s.SubTotal = split.net;
            s.TotalGST = split.gst;
            s.TotalPST = split.pst;
            // With an order of 100.00 and 60.00 already paid, a deposit of 40.00 is a pick-up and
            // one of 20.00 a payment; a first deposit of 20.00 makes a new lay-away.
            if (cents(s.OrderTotal) == cents(s.TotalDeposit + s.Deposit))
                kind = SaleKind::LayawayPickup;
            else
                kind = s.ExistingLayaway ? SaleKind::LayawayPayment : SaleKind::NewLayaway;
        }
        const Currency totalDepositAfter = s.TotalDeposit + s.Deposit;
        // A new lay-away starts from the order total: 100.00 less 20.00 leaves 80.00. Later
        // payments come off the stored balance. For a plain sale the figure is not used, as
        // writeHeader stores zero.
        const Currency balanceAfter
            = kind == SaleKind::NewLayaway ? s.OrderTotal - s.Deposit : s.Balance - s.Deposit;

        // The stored values wait in locals until the transaction has ended. If it throws, TransNo
        // and TransDate keep their old values, which a second attempt at a revised sale needs to
        // find its record.
        QDateTime storedDate;
        QString storedNo, storedDayNo;
        SalePostingTransaction(m_data, [&] {
            Table& h = *m_data.SalFile;
            if (!h.active())
                h.open();
            h.setIndexName(QString::fromLatin1(KvelSal::ByTransactionNo));
            QDateTime date;
            QString dayNo;
            if (s.RevisingSale) {
                // The reversal may have left the header or removed it, so a revised sale edits the
                // record if it is found and appends one if not.
                if (h.findKey({ TransNo.toLongLong(), s.StoreNo.toInt() }))
                    h.edit();
                else
                    h.append();
                // A revised sale keeps the date and day number it was first posted with, so
                // today's count is not consulted.
                date = TransDate;
                dayNo = DayTransNo;
                h.setValue(KvelSal::StoreNo, 0);
            } else {
                const QDateTime now = m_hooks.now();
                // Counted after the posting lock: no other workstation is between this count and the
                // commit.
                dayNo = QString::number(countTodaysSales(now) + 1);
                h.append();
                date = now;
            }
            writeHeader(kind, date, dayNo, orderSub, orderGst, orderPst, totalDepositAfter, balanceAfter);
            h.post();
            // Read back after the post: the code above never sets the receipt number, so the
            // table's stored value is the one to use, and the date is taken as the field holds it.
            storedDate = h.fieldByName(KvelSal::Date).value().toDateTime();
            storedNo = h.fieldByName(KvelSal::ReceiptNo).asString();
            storedDayNo = h.fieldByName(KvelSal::DayReceiptNo).asString();
            SalePosting::writeTracker(m_data, storedNo, {}, TrackerEvent::SaleCreated);

            // The lay-away record is made once, with the first deposit, and carries the whole
            // order's amounts. It needs storedNo, so it has to follow the header's post.
            if (kind == SaleKind::NewLayaway) {
                Table& l = *m_data.LayFile;
                if (!l.active())
                    l.open();
                l.append();
                l.setValue(KvelLay::ControlNo, SalePosting::documentNumber(s.LayawayNo));
                l.setValue(KvelLay::ControlStr, s.LayawayNo);
                l.setValue(KvelLay::StoreNo, 0);
                l.setValue(KvelLay::ReceiptNo, storedNo.toLongLong());
                l.setValue(KvelLay::Telephone, s.Client.telephone);
                l.setValue(KvelLay::AddDiscount, cash(s.edAddDiscountAmt));
                l.setValue(KvelLay::SubTotal, cash(orderSub));
                l.setValue(KvelLay::TotalGST, cash(orderGst));
                l.setValue(KvelLay::TotalPST, cash(orderPst));
                l.setValue(KvelLay::Completed, false);
                l.setValue(KvelLay::UserName, m_settings.userName);
                l.post();
                SalePosting::writeTracker(m_data, s.LayawayNo, {}, TrackerEvent::LayawayCreated);
            }
            writeNewClient(m_hooks.now());
            // Gets the order's amounts from the saved copies, because the model's own SubTotal and
            // taxes may hold the deposit's split at this point.
            PostSale(kind, s.DetFile(),
                SaleAmounts { .subTotal = orderSub, .totalGst = orderGst, .totalPst = orderPst,
                    .orderTotal = s.OrderTotal, .changeDue = s.ChangeDue, .deposit = s.Deposit },
                m_data);
        });
        posted = true;
        // Committed: only now does the screen show the stored numbers and the new total deposit.
        TransDate = storedDate;
        TransNo = storedNo;
        DayTransNo = storedDayNo;
        s.TotalDeposit = totalDepositAfter;
    } catch (const Exception& e) {
        // A failure can leave a table in the middle of an edit or insert; cancelling drops the
        // half-filled record so that the next attempt starts from a table at rest.
        for (Table* t : { m_data.DefFile, m_data.CusFile, m_data.ItmFile, m_data.SalFile, m_data.SldFile,
                 m_data.LayFile, m_data.LydFile }) {
            if (t && t->active() && (t->state() == TableState::Edit || t->state() == TableState::Insert))
                t->cancel();
        }
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message() + CR + tr("Sale is not saved."), tr("&Ok"));
        return false;
    }

    if (!ShortStockItems.isEmpty())
        ShowInfo(tr("The Following items Not enough quantity in stock.") + CR + ShortStockItems);
    // Called after the commit and handles its own exceptions of type Exception, so a printer
    // failure does not report the sale as unsaved.
    printReceipt();
    // Cleared only on success: after a failed posting the flag stays set, and the next attempt
    // still goes to the revised sale's number.
    s.RevisingSale = false;
    if (s.ChangeDue != Currency()) {
        ShowDialog(tr("Change Due "), QStringLiteral("I"),
            ReceiptFormat::groupedMoney(s.ChangeDue) + QStringLiteral(" (") + paymentTypeName(s.PaymentType[0])
                + QLatin1Char(')'),
            tr("OK"));
    }
    return posted;
}

// Uses the same look-up on the first row of DefFile as the receipt record, so the change message
// and the receipt name a payment alike.
QString SaleCheckout::paymentTypeName(int code)
{
    Table& defaults = *m_data.DefFile;
    if (!defaults.active())
        defaults.open();
    defaults.first();
    return PaymentTypeName(code, defaults);
}

// Gathers the sale, the shop's texts and the company's details into one TmpRec row for the receipt
// form. It also opens DefFile and CmpFile and puts them on their first row, which the printing
// methods rely on before they read a copy message.
void SaleCheckout::FillReceiptRecord()
{
    SaleModel& s = m_sale;
    Table& r = *m_data.TmpRec;
    if (!r.active())
        r.open();
    Table& defaults = *m_data.DefFile;
    Table& company = *m_data.CmpFile;
    for (Table* t : { &defaults, &company }) {
        if (!t->active())
            t->open();
        t->first();
    }
    // Emptied first, so the form finds one row and nothing from the receipt before.
    r.emptyTable();
    r.refresh();
    r.append();
    r.setValue(QStringLiteral("CopyMessage"), defaults.fieldByName(KvelDef::AddCopyMessage).asString());
    r.setValue(QStringLiteral("Layaway"), s.Layaway);
    r.setValue(QStringLiteral("ExistingLayaway"), s.ExistingLayaway);
    r.setValue(QStringLiteral("TransDate"), TransDate);
    r.setValue(QStringLiteral("SalesPerson"), s.SalesPerson);
    r.setValue(QStringLiteral("Telephone"), s.Client.telephone);
    r.setValue(QStringLiteral("CustName"), s.Client.custName);
    r.setValue(QStringLiteral("CusAddress1"), s.Client.address1);
    r.setValue(QStringLiteral("CusAddress2"), s.Client.address2);
    r.setValue(QStringLiteral("CusCity"), s.Client.city);
    r.setValue(QStringLiteral("CusProvince"), s.Client.province);
    r.setValue(QStringLiteral("CusPostCode"), s.Client.postCode);
    r.setValue(QStringLiteral("TransNo"), TransNo);
    r.setValue(QStringLiteral("DayTransNo"), DayTransNo);
    r.setValue(QStringLiteral("LayawayNo"), s.ExistingLayaway ? s.LayawayNoLookup : s.LayawayNo);
    r.setValue(QStringLiteral("RepairNo"), s.RepairNo.isEmpty() ? s.RepairNoLookup : s.RepairNo);
    for (int k = 1; k <= 3; ++k)
        r.setValue(QStringLiteral("CreditNoRec%1").arg(k), s.CreditNoRec[k - 1]);
    r.setValue(QStringLiteral("CreditNoGiven"), s.CreditNoGiven);
    r.setValue(QStringLiteral("RepDescription"), s.RepairDescription);
    // While a lay-away is being posted, this and the GST and PST below are the deposit's parts;
    // OrderTotal still carries the whole order.
    r.setValue(QStringLiteral("SubTotal"), cash(s.SubTotal));
    r.setValue(QStringLiteral("RepairPrice"), cash(s.RepairPrice));
    r.setValue(QStringLiteral("TotalDeposit"), cash(s.TotalDeposit));
    r.setValue(QStringLiteral("ChangeDue"), cash(s.ChangeDue));
    r.setValue(QStringLiteral("OrderTotal"), cash(s.OrderTotal));
    r.setValue(QStringLiteral("Deposit"), cash(s.Deposit));
    for (int k = 1; k <= 3; ++k) {
        r.setValue(QStringLiteral("Amount%1").arg(k), cash(s.Amount[k - 1]));
        r.setValue(QStringLiteral("PaymentType%1").arg(k), PaymentTypeName(s.PaymentType[k - 1], defaults));
    }
    for (int k = 1; k <= 6; ++k) {
        r.setValue(QStringLiteral("TopMsg%1").arg(k), defaults.fieldByName(KvelDef::TopMsg(k)).asString());
        r.setValue(QStringLiteral("BottomMsg%1").arg(k), defaults.fieldByName(KvelDef::BottomMsg(k)).asString());
    }
    r.setValue(QStringLiteral("GSTNumber"), company.fieldByName(KvelCmp::GSTNumber).asString());
    r.setValue(QStringLiteral("PSTNumber"), company.fieldByName(KvelCmp::PSTNumber).asString());
    r.setValue(QStringLiteral("GST"), cash(s.TotalGST));
    r.setValue(QStringLiteral("PST"), cash(s.TotalPST));
    r.setValue(QStringLiteral("CompanyName"), m_settings.companyDisplayName);
    r.setValue(QStringLiteral("CompanyLogo"), company.fieldByName(KvelCmp::CompanyLogo).value());
    QStringList address;
    for (const char* f : { KvelCmp::Address1, KvelCmp::Address2, KvelCmp::City, KvelCmp::Province, KvelCmp::PostCode })
        address << company.fieldByName(QString::fromLatin1(f)).asString();
    r.setValue(QStringLiteral("CompanyAddress"), address.join(QLatin1Char(' ')));
    r.post();
}

// Prints one copy, built afresh from the model, with copyMessage as the only thing that differs
// between copies. TransDate, TransNo and DayTransNo must already hold the stored values.
bool SaleCheckout::printTextReceipt(ReceiptPrinter& printer, const QString& copyMessage)
{
    SaleModel& s = m_sale;
    Table& defaults = *m_data.DefFile;
    Table& company = *m_data.CmpFile;
    for (Table* t : { &defaults, &company }) {
        if (!t->active())
            t->open();
        t->first();
    }
    const ReceiptDefaults settings = ReadReceiptDefaults(defaults, company, m_settings.companyDisplayName);
    SaleReceiptData d;
    d.copyMessage = copyMessage;
    d.layaway = s.Layaway;
    d.existingLayaway = s.ExistingLayaway;
    d.transDate = DateTimeConv::fromDateTime(TransDate);
    d.salesPerson = s.SalesPerson;
    d.telephone = s.Client.telephone;
    d.custName = s.Client.custName;
    d.transNo = TransNo;
    d.dayTransNo = DayTransNo;
    d.layawayNoLookup = s.LayawayNoLookup;
    d.layawayNo = s.LayawayNo;
    d.repairNo = s.RepairNo.isEmpty() ? s.RepairNoLookup : s.RepairNo;
    d.creditNoRec1 = s.CreditNoRec[0];
    d.creditNoRec2 = s.CreditNoRec[1];
    d.creditNoRec3 = s.CreditNoRec[2];
    d.creditNoGiven = s.CreditNoGiven;
    d.repairDescription = s.RepairDescription;
    // A rate of zero gives an empty text instead of a zero percentage.
    const auto rateText = [](double rate) {
        return rate == 0 ? QString() : ReceiptFormat::number(rate) + QLatin1Char('%');
    };
    d.gstRateText = rateText(s.settings().taxes.fedTaxRate);
    d.pstRateText = rateText(s.settings().taxes.provTaxRate);
    d.addDiscountAmt = s.edAddDiscountAmt;
    d.subTotal = s.SubTotal;
    d.totalGST = s.TotalGST;
    d.totalPST = s.TotalPST;
    d.repairPrice = s.RepairPrice;
    d.totalDeposit = s.TotalDeposit;
    d.changeDue = s.ChangeDue;
    d.orderTotal = s.OrderTotal;
    d.deposit = s.Deposit;
    d.depositGST = s.edDepositGST;
    d.depositPST = s.edDepositPST;
    d.amount1 = s.Amount[0];
    d.amount2 = s.Amount[1];
    d.amount3 = s.Amount[2];
    d.paymentType1 = s.PaymentType[0];
    d.paymentType2 = s.PaymentType[1];
    d.paymentType3 = s.PaymentType[2];
    PrintSaleReceipt(printer, m_settings.print.printerWidth, settings, s.DetFile(), d);
    // Success needs both: no error text, and a printer back in the Closed state, since a document
    // still open has not been finished.
    return printer.printer().lastError().isEmpty() && printer.printer().state() == TRAWPrinter::Closed;
}

// Comes after printTextReceipt, which has opened DefFile and CmpFile and put them on their first
// row; this method reads them without doing so itself.
void SaleCheckout::printCreditNote(ReceiptPrinter& printer)
{
    SaleModel& s = m_sale;
    const ReceiptDefaults settings = ReadReceiptDefaults(*m_data.DefFile, *m_data.CmpFile, m_settings.companyDisplayName);
    CreditNoteData n;
    n.salesPerson = s.SalesPerson;
    n.transNo = TransNo;
    n.transDate = DateTimeConv::fromDateTime(TransDate);
    n.dayTransNo = DayTransNo;
    n.creditNoGiven = s.CreditNoGiven;
    n.changeDue = s.ChangeDue;
    n.amount1 = s.Amount[0];
    n.amount2 = s.Amount[1];
    n.amount3 = s.Amount[2];
    n.paymentType1 = s.PaymentType[0];
    n.paymentType2 = s.PaymentType[1];
    n.paymentType3 = s.PaymentType[2];
    PrintCreditNote(printer, m_settings.print.printerWidth, settings, n);
}

// The sale is already committed here, so a failure is shown as a message and goes no further; the
// caller carries on to the change due.
void SaleCheckout::printReceipt()
{
    SaleModel& s = m_sale;
    const bool suppressed = s.SuppressRecalc;
    s.SuppressRecalc = true;
    Finally restore([&] { s.SuppressRecalc = suppressed; });
    try {
        FillReceiptRecord();
        // With a form set, the template does the whole job, copies included, and the text receipt
        // below is not used.
        if (!m_settings.receiptForm.isEmpty()) {
            // A missing or failing template is told by the template itself.
            TemplateForms::PrintReceiptForm(m_settings.programFolder, m_settings.receiptForm, s.DetFile(), *m_data.TmpRec,
                m_settings.numberOfCopies, m_settings.print.receiptPrinter);
            return;
        }
        ReceiptPrinter printer(*m_data.Prn, m_settings.print);
        printer.setProgramStarter(m_hooks.startProgram);
        // A false result becomes an exception, so printer errors and table errors end in the same
        // message below.
        if (!printTextReceipt(printer, QString()))
            throw Exception(m_data.Prn->lastError());
        SalePosting::writeTracker(m_data, TransNo, {}, TrackerEvent::SalePrinted);
        Table& defaults = *m_data.DefFile;
        // The first copy is already out, so counting starts at 2: a setting of 3 prints two more,
        // and 1 or 0 prints none. The extra copies carry SecondCopyMessage, and the tracker entry
        // above is written once for them all.
        for (int copy = 2; copy <= m_settings.numberOfCopies; ++copy) {
            call(m_hooks.pause, 4000);
            if (!printTextReceipt(printer, defaults.fieldByName(KvelDef::SecondCopyMessage).asString()))
                throw Exception(m_data.Prn->lastError());
        }
        if (!s.CreditNoGiven.isEmpty())
            printCreditNote(printer);
    } catch (const Exception& e) {
        ShowDialog(tr("Error"), QStringLiteral("H"),
            e.message() + CR + tr("The sale is saved. Its receipt was not printed."), tr("&Ok"));
    }
}

// Differs from the receipt at posting: a form is previewed instead of printed, the text receipt
// comes out once whatever the number of copies, and the tracker records a reprint.
void SaleCheckout::BtnPrintClick()
{
    SaleModel& s = m_sale;
    try {
        FillReceiptRecord();
        if (!m_settings.receiptForm.isEmpty()) {
            TemplateForms::PreviewReceiptForm(m_settings.programFolder, m_settings.receiptForm, s.DetFile(), *m_data.TmpRec);
            return;
        }
        ReceiptPrinter printer(*m_data.Prn, m_settings.print);
        printer.setProgramStarter(m_hooks.startProgram);
        // AddCopyMessage can be read here because FillReceiptRecord has already opened DefFile on
        // its first row.
        if (!printTextReceipt(printer, m_data.DefFile->fieldByName(KvelDef::AddCopyMessage).asString()))
            throw Exception(m_data.Prn->lastError());
        SalePosting::writeTracker(m_data, TransNo, {}, TrackerEvent::SaleReprinted);
        if (!s.CreditNoGiven.isEmpty())
            printCreditNote(printer);
    } catch (const Exception& e) {
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message() + CR + tr("The receipt was not printed."), tr("&Ok"));
    }
}

// Replaces a posted sale in steps: refuse or confirm, open the revision window, reverse the stored
// sale, close this window. A false result means this call has not removed the sale.
bool SaleCheckout::BtnEditClick(const PostedSaleHeader& header)
{
    const QString notRemoved = tr("Transaction will not be removed.");
    // Posting the sale again would record or give its credit notes a second time.
    const bool notes = !header.creditNoGiven.trimmed().isEmpty()
        || std::any_of(header.creditNoRec.begin(), header.creditNoRec.end(),
            [](const QString& n) { return !n.trimmed().isEmpty(); });
    if (notes) {
        ShowDialog(tr("Error"), QStringLiteral("H"), tr("This sale has credit notes.") + CR + notRemoved, tr("&Ok"));
        return false;
    }
    // One catalogue entry a line; the lines are joined as the question shows them.
    const QString question = tr("This procedure will remove the Sale and update the item") + CR
        + tr("and client data files. The user may reenter and post the") + CR
        + tr("modified transaction. If you press the cancel button, the") + CR + tr("transaction will be lost.") + CR
        + CR + tr("Do you wish to continue?");
    if (ShowDialog(tr("Confirmation"), QStringLiteral("?"), question, tr("&Yes &No")) == QLatin1Char('N'))
        return false;

    call(m_hooks.showWait, tr("Please wait...") + CR + tr("Invoice is being deleted."));
    Finally closeWait([&] { call(m_hooks.closeWait); });

    // The stored date, to the second, is kept by the re-entered sale.
    Table& shown = *m_data.SalFile;
    if (!shown.active())
        shown.open();
    // SalFile often stands on the shown sale already; the index is changed and the key sought only
    // when receipt number or store differ.
    if (shown.isEmpty() || shown.fieldByName(KvelSal::ReceiptNo).asString() != header.receiptNo
        || shown.fieldByName(KvelSal::StoreNo).asInteger() != header.storeNo.toInt()) {
        shown.setIndexName(QString::fromLatin1(KvelSal::ByTransactionNo));
        shown.findKey({ header.receiptNo.toLongLong(), header.storeNo.toInt() });
    }
    // Read before the reversal, while the record is still there.
    const QDateTime storedDate = shown.fieldByName(KvelSal::Date).value().toDateTime();
    // The log-in and the new window come first: no transaction waits on a dialog.
    SaleCheckout* revision = m_hooks.newRevisionWindow ? m_hooks.newRevisionWindow(header) : nullptr;
    // Null stands for a missing hook as well as a cancelled log-in; nothing has been changed in
    // the files yet, so returning is enough.
    if (!revision) {
        ShowDialog(tr("Error"), QStringLiteral("H"), tr("The sale log-in was cancelled.") + CR + notRemoved, tr("&Ok"));
        return false;
    }
    // These three and RevisingSale make the new window's postSale look for the old receipt number
    // and keep its date and day number.
    revision->TransDate = storedDate;
    revision->TransNo = header.receiptNo;
    revision->DayTransNo = header.dayReceiptNo;
    revision->sale().RevisingSale = true;
    try {
        SalePostingTransaction(m_data, [&] {
            Table& h = *m_data.SalFile;
            if (!h.active())
                h.open();
            h.setIndexName(QString::fromLatin1(KvelSal::ByTransactionNo));
            // Looked up again inside the transaction, since another workstation may have removed
            // the sale while the dialogs were open. ReverseInvoice is given no receipt number, so
            // SalFile has to stand on this header when it is called.
            if (!h.findKey({ header.receiptNo.toLongLong(), header.storeNo.toInt() }))
                throw Exception(header.receiptNo + tr(" - Sale does not exist."));
            ReverseInvoice(header.orderTotal, m_data);
            SalePosting::writeTracker(m_data, header.receiptNo, {}, TrackerEvent::SaleDeleted);
        });
    } catch (const Exception& e) {
        // The old sale still exists, so the flag is taken off before the window closes; otherwise
        // a posting from there would write over it.
        revision->sale().RevisingSale = false;
        call(revision->m_hooks.closeWindow);
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message() + CR + notRemoved, tr("&Ok"));
        return false;
    }
    // The closeWait clean-up above still uses m_hooks when the function returns, so this hook must
    // not destroy the checkout at once.
    call(m_hooks.closeWindow);
    return true;
}

void SaleCheckout::BtnDrawerClick()
{
    // A USB drawer is opened by an outside program; the receipt printer is not touched.
    if (m_settings.print.usbDrawer) {
        m_hooks.startProgram(QString::fromLatin1(CashOpenProgram));
        return;
    }
    TRAWPrinter& prn = *m_data.Prn;
    prn.setDocumentTitle(QStringLiteral("Cash Drawer Open"));
    prn.setPrinterName(m_settings.print.receiptPrinter);
    // The drawer opens on a code sent as a small print job of its own. The bytes are written only
    // if the document could be started.
    if (prn.BeginDoc())
        prn.WriteString(CodeBlockBytes(m_settings.print.drawerChars));
    prn.EndDoc();
}
