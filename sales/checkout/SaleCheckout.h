// The sale screen's "P&ost and Print", "Print Receipt", "Revise Sale" and "Open Dra&wer" without a
// window: the sale being entered (SaleModel) stored by the posting engine, its receipt printed, a posted
// sale reopened for re-entry, and the cash drawer opened. What only a window can do (the wait box, the
// pause between copies, the next log-in, a new sale window, closing the window) comes in as hooks.
//
// Checkout rules:
//  (1) a posting is one database transaction: the header, a new layaway's header, a new client and the
//      engine's PostSale are stored together or not at all; the day's receipt number is counted inside
//      it, after the engine's lock, so two workstations never share one;
//  (2) the screen's date, numbers and total deposit change only after the commit: a posting that failed
//      leaves the sale exactly as entered, and posting it again stores it once;
//  (3) the receipt prints after the commit; a receipt that does not print is told as such and the sale
//      stays stored; tracker events 506 and 507 are written only for a text receipt printed;
//  (4) a revision is one transaction too: the log-in and the loading of the new window run before it,
//      so no transaction waits on a dialog; on any failure the new window is closed, so nothing is left
//      that would post the sale a second time; a sale that gave or redeemed credit notes is not revised;
//  (5) the revision flag belongs to the window's sale (SaleModel::RevisingSale), never to the program.
#pragma once

#include "Currency.h"
#include "PoleLine.h"
#include "RawPrintSettings.h"
#include "SaleModes.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class SaleModel;
class TData;
class ReceiptPrinter;

// What the checkout asks of the window that holds it.
struct SaleCheckoutHooks {
    std::function<void()> finishPendingEdit; // the focus to the post button: a pending edit ends
    std::function<void(const QString& text)> showWait; // the wait box over the main window
    std::function<void()> closeWait;
    std::function<void(bool enabled)> postEnabled; // the post button
    std::function<void(int ms)> pause; // between receipt copies: the window painted, input held back
    std::function<int()> saleLogin; // the sales person's log-in for the next sale (1 accepted)
    std::function<void()> closeWindow; // this window is to close
    std::function<void()> newSale; // after a posting, the next sale has begun: the window shows it
    std::function<void()> broadcastRefresh; // every window refreshes
    std::function<QDateTime()> now; // the clock
    std::function<bool(const QString& program)> startProgram; // "CashOpen.exe"
    // "Revise Sale": the sale log-in and a new sale window showing `header` and its lines in entry mode
    // (StartNewSale with Revise); nullptr when the log-in was refused or the window could not be made.
    std::function<class SaleCheckout*(const PostedSaleHeader& header)> newRevisionWindow;
};

// The settings the checkout reads (the program's in the window; the test's own in tests).
struct SaleCheckoutSettings {
    RawPrintSettings print; // "Receipt Printer", "Printer Width", drawer codes, "USB Drawer"
    QString receiptForm; // "Receipt Form"; empty: text receipts
    int numberOfCopies = 1; // "Number of Copies"
    QString programFolder; // where the templates are
    QString userName; // the "User Name" setting (the log-in's user)
    QString companyDisplayName;
};

// The program's own: its settings files, its folder, the log-in's user and the company's name.
SaleCheckoutSettings ProgramCheckoutSettings();

class SaleCheckout {
public:
    SaleCheckout(SaleModel& sale, TData& data, SaleCheckoutSettings settings, SaleCheckoutHooks hooks);
    ~SaleCheckout();

    // "P&ost and Print". True when the sale was stored.
    bool BtnPostClick();
    // The one record of TmpRec a receipt template reads.
    void FillReceiptRecord();
    // "Print Receipt" of a shown sale.
    void BtnPrintClick();
    // "Revise Sale" of the shown sale `header` (current in SalFile). True when the sale was reversed and
    // a new window holds it.
    bool BtnEditClick(const PostedSaleHeader& header);
    // "Open Dra&wer".
    void BtnDrawerClick();

    // The posted sale the window shows in view mode (what "Revise Sale" reverses); none in entry mode.
    std::optional<PostedSaleHeader> ShownSale;

    // The screen's header: the date, the receipt number and the day's receipt number.
    QDateTime TransDate;
    QString TransNo, DayTransNo;

    SaleModel& sale() { return m_sale; }
    const SaleCheckoutSettings& settings() const { return m_settings; }

private:
    bool postSale();
    void shareAdditionalDiscount();
    qint64 countTodaysSales(const QDateTime& now);
    void writeHeader(int kind, const QDateTime& date, const QString& dayReceiptNo, Currency orderSub,
        Currency orderGst, Currency orderPst, Currency totalDepositAfter, Currency balanceAfter);
    void writeNewClient(const QDateTime& now);
    bool printTextReceipt(ReceiptPrinter& printer, const QString& copyMessage);
    void printReceipt();
    void printCreditNote(ReceiptPrinter& printer);
    QString paymentTypeName(int code);

    SaleModel& m_sale;
    TData& m_data;
    SaleCheckoutSettings m_settings;
    SaleCheckoutHooks m_hooks;
};

// What the customer pole display follows of the sale being entered: the focused line (its place in
// the model's line order; -1 none) while the lines grid has the focus, the payment amounts and the change
// as the screen shows it. ShowPoleDisplayLine takes it from there.
PoleLineState SalePoleState(const SaleModel& sale, int focusedLine, bool gridFocused);

// The checkout a sale window holds, so that the registered handlers find it: the window sets it when
// it makes its checkout; a checkout that goes is forgotten with it.
void SetWindowCheckout(const void* saleWindow, SaleCheckout* checkout);
SaleCheckout* WindowCheckout(const void* saleWindow);
