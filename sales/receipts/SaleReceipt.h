// The text receipts of the till: the sale, layaway and credit receipt and the credit-note ticket, printed
// line by line on the receipt printer. Every label that exists in both languages follows the defaults
// record's "PrintEngReceipt"; the rest of what a receipt shows comes in as plain values, so the sale
// screen, the reprint and the tests call the same routines.
//
// Receipt rules:
//  (1) W is the "Printer Width"; texts are filled with blanks and cut to their column (PadLeft, PadRight);
//  (2) amounts and numbers are never cut: a wider one makes its line longer;
//  (3) money is written "$0.00" (a minus first), rates "0.00%", the "TOTAL" line in the currency format;
//  (4) the sale lines are read from a private copy, so the caller's cursor stays on its line;
//  (5) every line, the repair description too, reaches the printer in its code page (CP850);
//  (6) a receipt printer that cannot be opened prints nothing and is not reported here: the printer's
//      lastError() keeps the reason for the caller.
#pragma once

#include "Currency.h"
#include "DateTime.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class ReceiptPrinter;
class Table;

// The fields of the sale lines that the receipts read, by name.
namespace SaleLineField {
inline constexpr char Code[] = "Code";
inline constexpr char Description[] = "Description";
inline constexpr char Quantity[] = "Quantity";
inline constexpr char RetailPrice[] = "RetailPrice";
inline constexpr char DiscountRate[] = "DiscountRate";
inline constexpr char Price[] = "Price";
inline constexpr char AddDiscount[] = "AddDiscount";
}  // namespace SaleLineField

// What the defaults and company records say about receipts, read once per receipt.
struct ReceiptDefaults {
    bool printEngReceipt = true;
    std::array<QString, 6> topMsg;     // "TopMsg1" to "TopMsg6"
    std::array<QString, 6> bottomMsg;  // "BottomMsg1" to "BottomMsg6"
    bool printClientName = false;
    bool printDate = false;
    bool printTime = false;
    bool printReceiptNo = false;
    bool printDayReceiptNo = false;
    bool printDateCode = false;
    bool printSalesPerson = false;
    bool printDiscount = false;
    bool printAddDiscount = false;
    QString addDiscountDescr;
    QString layawayMessage;
    QString creditNoteMessage;
    int catLength = 0;               // the item code's category part (FormatItemCode)
    std::function<QString(int)> paymentTypeName;  // PaymentTypeName of the defaults record
    // Of the company record and the program.
    QString gstNumber;
    QString pstNumber;
    QString companyDisplayName;
    QString location;
};

// Fills the receipt settings from the current records of the defaults ("KvelDef") and company
// ("KvelCmp") tables; companyDisplayName is the name the program shows.
ReceiptDefaults ReadReceiptDefaults(Table& defaults, Table& company, const QString& companyDisplayName);

// The sale screen's fields a receipt prints.
struct SaleReceiptData {
    QString copyMessage;
    bool layaway = false;
    bool existingLayaway = false;
    TDateTime transDate = 0;
    QString salesPerson, telephone, custName, transNo, dayTransNo, layawayNoLookup, layawayNo, repairNo;
    QString creditNoRec1, creditNoRec2, creditNoRec3, creditNoGiven;
    QString repairDescription;
    QString gstRateText, pstRateText;
    Currency addDiscountAmt, subTotal, totalGST, totalPST, repairPrice, totalDeposit, changeDue, orderTotal;
    Currency deposit, depositGST, depositPST, amount1, amount2, amount3;
    int paymentType1 = 0, paymentType2 = 0, paymentType3 = 0;
};

// The fields of the credit-note ticket.
struct CreditNoteData {
    QString salesPerson, transNo;
    TDateTime transDate = 0;
    QString dayTransNo, creditNoGiven;
    Currency changeDue, amount1, amount2, amount3;
    int paymentType1 = 0, paymentType2 = 0, paymentType3 = 0;
};

// The title of every text receipt's print job.
inline constexpr char ReceiptDocumentTitle[] = "KVEL Invoice";
// The payment type of a credit note.
inline constexpr int CreditNotePayment = 1;

// The sale, layaway or credit receipt, one job, ending with the cash drawer opened. lines holds the sale
// lines (Code, Description, Quantity, RetailPrice, DiscountRate, Price, AddDiscount by name), read in
// its order. Errors of the copy of the lines reach the caller.
void PrintSaleReceipt(ReceiptPrinter& printer, int printerWidth, const ReceiptDefaults& defaults, Table& lines,
                      const SaleReceiptData& sale);
// The ticket of the credit note numbered creditNoGiven, one job, without the drawer.
void PrintCreditNote(ReceiptPrinter& printer, int printerWidth, const ReceiptDefaults& defaults,
                     const CreditNoteData& note);
// The amount of the credit note: what the credit-note payments gave back, plus the change on a credit
// note paid in payment line 1.
Currency CreditNoteAmount(const CreditNoteData& note);

// Texts of the receipts, shared with the templates and the pole display.
namespace ReceiptFormat {
// "$0.00": two decimals, half a cent away from zero, a minus first; the program's decimal separator.
QString money(Currency value);
// "$,0.00": as money with the thousands grouped.
QString groupedMoney(Currency value);
// "0.00%" of a rate kept as a percentage.
QString percent(Currency rate);
// The currency format with two decimals: the currency sign, the thousands grouped, a minus first.
QString currency(Currency value);
// A number in its shortest form (at most 15 significant digits), with the program's decimal separator.
QString number(double value);
// Right-aligned in width characters; never cut.
QString alignRight(const QString& s, int width);
// Price x quantity rounded to cents, half away from zero.
Currency extension(Currency price, double quantity);
}  // namespace ReceiptFormat
