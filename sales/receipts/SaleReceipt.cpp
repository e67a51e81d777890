// The sale receipt and the credit-note ticket, line by line as the receipt printer gets them.
#include "SaleReceipt.h"

#include "EditMask.h"
#include "DateText.h"
#include "ItemRules.h"
#include "ReceiptPrinter.h"
#include "Schema.h"
#include "Table.h"
#include "dUtils06.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <cmath>
#include <optional>

namespace {

// Takes its language from the installed translators under the context "SaleReceipt". The other
// bilingual labels go through ReceiptText, which picks by printEngReceipt.
QString tr(const char* text)
{
    return QCoreApplication::translate("SaleReceipt", text);
}

// The telephone as the client window shows it.
const QString ClientTelephoneMask = QStringLiteral("!\\(999\\) 999-9999;0; ");

// Rounds to whole cents, halves away from zero, by working on the magnitude and putting the sign
// back. With a Scale of 10000, raw 12350 gives (12350 + 50) / 100 = 124, and raw -12350 gives
// -124, so a refund shows the same figure as its sale.
qint64 roundedCents(Currency value)
{
    const qint64 raw = value.raw();
    const qint64 magnitude = (raw < 0 ? -raw : raw);
    const qint64 cents = (magnitude + Currency::Scale / 200) / (Currency::Scale / 100);
    return raw < 0 ? -cents : cents;
}

// The minus goes before the currency sign and the cents always take two digits: -5 cents with "$"
// gives "-$0.05", using a point as separator. The magnitude is split rather than the signed value,
// or the remainder would carry a second minus.
QString centsText(qint64 cents, bool group, const QString& sign)
{
    const bool negative = cents < 0;
    const qint64 magnitude = negative ? -cents : cents;
    QString whole = QString::number(magnitude / 100);
    if (group) {
        // Inserts from the right so that the positions still to be visited do not shift: "1234567"
        // gets a separator at 4, then at 1. The test i > 0 keeps a separator from leading a
        // three-digit number.
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, FormatSettings().thousandSeparator);
    }
    return (negative ? QStringLiteral("-") : QString()) + sign + whole + FormatSettings().decimalSeparator
        + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString pad(const QString& s, int width)
{
    return PadRight(s, width, QLatin1Char(' '));
}

// Reading a receipt's settings.
QString textOf(Table& t, const QString& field)
{
    // Answers from the table's current record. A closed or empty table, or one without the field,
    // counts as a blank setting, so the receipt can still be built.
    return t.active() && !t.isEmpty() && t.hasField(field) ? t.fieldByName(field).asString() : QString();
}

bool flagOf(Table& t, const QString& field)
{
    // Same conditions as textOf; whatever cannot be read counts as switched off.
    return t.active() && !t.isEmpty() && t.hasField(field) && t.fieldByName(field).asBoolean();
}

QString rule(int width)
{
    // One character short of the width, like the other full-width lines here. The qMax keeps a
    // width of 0 from giving a negative length.
    return QString(qMax(width - 1, 0), QLatin1Char('-'));
}

// The three columns of date, time and number, at most 80 characters.
QString dateLine(const ReceiptDefaults& def, int width, TDateTime date, const std::optional<QString>& number)
{
    // A date or time that is switched off is replaced by blanks of the same width, so the number
    // stays in its column.
    const QString datePart = def.printDate
        ? pad(DateText::format(FormatSettings().shortDateFormat, date), 11) : QString(11, QLatin1Char(' '));
    const QString timePart = def.printTime
        ? pad(DateText::format(FormatSettings().longTimeFormat, date), 12) : QString(12, QLatin1Char(' '));
    // Date and time take 23 columns and the number width - 24, together width - 1: for 40 columns,
    // 23 + 16 = 39. A number longer than its column is not cut by alignRight; the line then grows,
    // up to the 80 characters kept below.
    const QString numberPart = number ? ReceiptFormat::alignRight(*number, width - 24)
                                      : QString(qMax(width - 24, 0), QLatin1Char(' '));
    return QString(datePart + timePart + numberPart).left(80);
}

QString dateCode(TDateTime date, const QString& dayTransNo)
{
    // The whole part of a TDateTime is the day and the fraction the time, so floor drops the time:
    // 45000.75 with day number "12" gives "45000.12".
    return QString::number(qint64(std::floor(date))) + QLatin1Char('.') + dayTransNo;
}

void printSalesPersonAndRule(ReceiptPrinter& printer, int width, const ReceiptDefaults& def, const QString& person)
{
    // The rule below is printed whether or not the sales person is, so the heading is closed off
    // from what follows in both cases.
    if (def.printSalesPerson)
        printer.PrintReceiptLine(pad(QStringLiteral("VENDEUR: ") + person, width - 1));
    printer.PrintReceiptLine(rule(width));
}

void beginWithMessages(ReceiptPrinter& printer, const ReceiptDefaults& def)
{
    // BeginReceipt has to come before the first printed line; the callers end the receipt
    // themselves with EndReceipt. The top messages are all passed on, blank ones included.
    printer.BeginReceipt(QString::fromLatin1(ReceiptDocumentTitle), def.companyDisplayName, def.location);
    for (const QString& msg : def.topMsg)
        printer.PrintCenteredLine(msg);
}

QString paymentName(const ReceiptDefaults& def, int type)
{
    // Defaults that were not filled by ReadReceiptDefaults may have no lookup function; the
    // payment then prints without a name.
    return def.paymentTypeName ? def.paymentTypeName(type) : QString();
}

// Step 9: each sale line as the customer reads it.
void printLines(ReceiptPrinter& printer, int width, const ReceiptDefaults& def, Table& lines)
{
    using namespace SaleLineField;
    const auto rt = [&](const char* en, const char* fr) {
        return ReceiptText(def.printEngReceipt, QString::fromUtf8(en), QString::fromUtf8(fr));
    };
    // The lines are first copied to a temporary table and then printed from the copy, so the
    // printing loop reads nothing from the caller's table.
    std::unique_ptr<Table> copy = CreateTempTableLike(lines);
    // Declared after copy, so it runs while the table object still exists, and before filling, so
    // the transaction guard is gone by the time the table is closed and deleted. This order also
    // holds when an exception leaves the function.
    const auto dropCopy = qScopeGuard([&] { copy->close(); copy->deleteTable(); });
    // The dictionary's order fixes the column order of the rows read below: row.at(i) belongs to
    // fields.at(i).
    const QStringList fields = [&] {
        QStringList names;
        for (const FieldDef& f : lines.dictionary().fields)
            names << f.name;
        return names;
    }();
    const qint64 count = lines.recordCount();
    constexpr int Block = 512;
    TransactionGuard filling(*copy->database());
    // Reads at most 512 records at a time, so a long sale is not held in memory whole: 1000 lines
    // come as 512 and then 488.
    for (qint64 first = 0; first < count; first += Block) {
        const QList<QVariantList> rows = lines.readRows(first, int(qMin<qint64>(Block, count - first)), fields);
        for (const QVariantList& row : rows) {
            copy->append();
            for (qsizetype i = 0; i < fields.size(); ++i) {
                // Null values are left unset in the new record instead of being written.
                if (!row.at(i).isNull())
                    copy->setValue(fields.at(i), row.at(i));
            }
            copy->post();
        }
    }
    filling.commit();
    // The order matters: the row.at(0) to row.at(6) below are positions in this list. Add a field
    // at the end, or renumber them.
    const QStringList wanted = {Code, Description, Quantity, RetailPrice, DiscountRate, Price, AddDiscount};
    const qint64 copied = copy->recordCount();
    for (qint64 first = 0; first < copied; first += Block) {
        for (const QVariantList& row : copy->readRows(first, int(qMin<qint64>(Block, copied - first)), wanted)) {
            const QString code = row.at(0).toString();
            const double quantity = row.at(2).toDouble();
            const Currency price = row.at(5).value<Currency>();
            // A line without a code shows no quantity or price, but its discounts and description
            // are still printed.
            if (!code.isEmpty()) {
                // Any quantity other than exactly 1 takes two lines, including 0, which is also
                // what a null quantity reads as. The second line has 8 + 2 + 8 + 2 = 20 columns
                // before the amount, and width - 21 for the amount brings it to width - 1.
                if (quantity != 1) {
                    printer.PrintReceiptLine(FormatItemCode(code, def.catLength));
                    printer.PrintReceiptLine(ReceiptFormat::alignRight(ReceiptFormat::number(quantity), 8)
                        + QStringLiteral(" x") + ReceiptFormat::alignRight(ReceiptFormat::money(price), 8)
                        + QStringLiteral(" =")
                        + ReceiptFormat::alignRight(
                            ReceiptFormat::money(ReceiptFormat::extension(price, quantity)), width - 21));
                } else {
                    // The price ends at column width - 1 when the formatted code takes 16
                    // characters; a longer code pushes it to the right.
                    printer.PrintReceiptLine(FormatItemCode(code, def.catLength)
                        + ReceiptFormat::alignRight(ReceiptFormat::money(price), width - 17));
                }
            }
            const Currency rate = row.at(4).value<Currency>();
            // Tested on the rounded rate, so a rate that would show as 0.00% prints no discount
            // line. The additional discount below is tested unrounded.
            if (roundedCents(rate) != 0 && def.printDiscount) {
                printer.PrintCenteredLine(QStringLiteral("     Reg. ")
                    + ReceiptFormat::money(row.at(3).value<Currency>()) + rt(" - Dis. ", " - Esc. ")
                    + ReceiptFormat::alignRight(ReceiptFormat::percent(rate), 6));
            }
            const Currency addDiscount = row.at(6).value<Currency>();
            if (def.printAddDiscount && addDiscount != Currency()) {
                // The amount is negated, so a stored discount of 2.50 reads as -$2.50 within the
                // parentheses.
                printer.PrintCenteredLine(QStringLiteral("     (") + def.addDiscountDescr + QLatin1Char(' ')
                    + ReceiptFormat::money(-addDiscount) + QLatin1Char(')'));
            }
            // Printed last for each line, under the price and the discounts.
            printer.PrintReceiptLine(pad(QStringLiteral("  ") + row.at(1).toString(), width - 1));
        }
    }
}

}  // namespace

namespace ReceiptFormat {

QString money(Currency value)
{
    // Without thousand separators, which keeps amounts short for the narrow columns: 1234.5 gives
    // "$1234.50" with a point as separator.
    return centsText(roundedCents(value), false, QStringLiteral("$"));
}

QString groupedMoney(Currency value)
{
    return centsText(roundedCents(value), true, QStringLiteral("$"));
}

QString percent(Currency rate)
{
    // Shares the rounding of money amounts, so a rate of 15 reads "15.00%" and fills exactly the 6
    // columns printLines gives it.
    return centsText(roundedCents(rate), false, QString()) + QLatin1Char('%');
}

QString currency(Currency value)
{
    // Grouped, and with the currency sign of the format settings instead of the fixed "$"; used
    // for the TOTAL lines.
    return centsText(roundedCents(value), true, FormatSettings().currencyString);
}

QString number(double value)
{
    // Infinity and NaN have no digits to print and are shown as 0.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Fifteen digits hide binary noise: 0.1 + 0.2 gives "0.3". QString::number always writes a
    // point, which is why the separator is replaced at the end.
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        text = text.toUpper();
        text.replace(QStringLiteral("E+"), QStringLiteral("E"));
        // Drops leading zeros of the exponent: "1e-07" has become "1E-07" and ends as "1E-7". The
        // plus sign must be gone first, since the pattern allows just a minus between E and the
        // zeros.
        text.replace(QRegularExpression(QStringLiteral("E(-?)0+(\\d)")), QStringLiteral("E\\1\\2"));
    }
    text.replace(QLatin1Char('.'), FormatSettings().decimalSeparator);
    return text;
}

QString alignRight(const QString& s, int width)
{
    // Text that is too long is returned whole, never cut, so an amount keeps all its digits even
    // if the line gets wider. A negative width also returns the text as it is.
    return s.size() >= width ? s : QString(width - s.size(), QLatin1Char(' ')) + s;
}

Currency extension(Currency price, double quantity)
{
    // In cents, with the product first settled at six decimals so that 0.1 x 3 is 0.3 and not a hair
    // below it, then halves away from zero.
    const long double cents = static_cast<long double>(price.raw()) * quantity / 100.0L;
    // A price of $1.00 at quantity 1.005 shows the need: the double lies just below 1.005, so the
    // product is a hair under 100.5 cents. Settled it is 100.5, which rounds to 101 instead of
    // 100.
    const long double settled = std::round(cents * 1e6L) / 1e6L;
    // Negative amounts are mirrored, so a return at quantity -1.005 gives -101 and cancels the
    // sale exactly.
    const long double whole = settled < 0 ? -std::floor(-settled + 0.5L) : std::floor(settled + 0.5L);
    return Currency::fromCents(qint64(whole));
}

}  // namespace ReceiptFormat

// Copies the settings out of the current records of both tables, so the result can be used after
// the tables move or close. Settings that cannot be read come out blank or off through textOf and
// flagOf.
ReceiptDefaults ReadReceiptDefaults(Table& defaults, Table& company, const QString& companyDisplayName)
{
    ReceiptDefaults r;
    const auto text = [&](const char* field) { return textOf(defaults, QString::fromLatin1(field)); };
    const auto flag = [&](const char* field) { return flagOf(defaults, QString::fromLatin1(field)); };
    r.printEngReceipt = flag(KvelDef::PrintEngReceipt);
    for (int i = 0; i < 6; ++i) {
        // The message fields are numbered from 1, the array from 0.
        r.topMsg[i] = textOf(defaults, KvelDef::TopMsg(i + 1));
        r.bottomMsg[i] = textOf(defaults, KvelDef::BottomMsg(i + 1));
    }
    r.printClientName = flag(KvelDef::PrintClientName);
    r.printDate = flag(KvelDef::PrintDate);
    r.printTime = flag(KvelDef::PrintTime);
    r.printReceiptNo = flag(KvelDef::PrintReceiptNo);
    r.printDayReceiptNo = flag(KvelDef::PrintDayReceiptNo);
    r.printDateCode = flag(KvelDef::PrintDateCode);
    r.printSalesPerson = flag(KvelDef::PrintSalesPerson);
    r.printDiscount = flag(KvelDef::PrintDiscount);
    r.printAddDiscount = flag(KvelDef::PrintAddDiscount);
    r.addDiscountDescr = text(KvelDef::AddDiscountDescr);
    r.layawayMessage = text(KvelDef::LayawayMessage);
    r.creditNoteMessage = text(KvelDef::CreditNoteMessage);
    // Blank or non-numeric text becomes 0.
    r.catLength = text(KvelDef::CatLength).toInt();
    QStringList names;
    for (int code = 0; code <= 70; ++code) {
        const QString field = PaymentTypeField(code);
        // A code without a field still adds an empty name, because the code is used as the index
        // into the list.
        names << (field.isEmpty() ? QString() : textOf(defaults, field));
    }
    // The list is captured by value; a reference would dangle once this function returns. Codes
    // outside 0 to 70 answer an empty name.
    r.paymentTypeName = [names](int code) { return code >= 0 && code < names.size() ? names.at(code) : QString(); };
    r.gstNumber = textOf(company, QString::fromLatin1(KvelCmp::GSTNumber));
    r.pstNumber = textOf(company, QString::fromLatin1(KvelCmp::PSTNumber));
    r.location = textOf(company, QString::fromLatin1(KvelCmp::Location));
    r.companyDisplayName = companyDisplayName;
    return r;
}

// Prints the steps in the fixed order given by their numbers. A layaway differs in three places:
// the title, the totals, which are those of the deposit and not of the order, and the balance
// section near the end.
void PrintSaleReceipt(ReceiptPrinter& printer, int width, const ReceiptDefaults& def, Table& lines,
                      const SaleReceiptData& sale)
{
    using ReceiptFormat::alignRight;
    using ReceiptFormat::money;
    // The labels are read as UTF-8 because some, such as "Numéro", hold accented letters.
    const auto rt = [&](const char* en, const char* fr) {
        return ReceiptText(def.printEngReceipt, QString::fromUtf8(en), QString::fromUtf8(fr));
    };

    beginWithMessages(printer, def);                                     // 1, 2
    if (!sale.layaway) {                                                 // 3
        // A subtotal of zero still counts as a sale; a negative one makes the receipt a credit.
        printer.PrintDoubleLine(sale.subTotal >= Currency() ? rt("SALE ", "VENTE") : QStringLiteral("CREDIT"));
    } else {
        printer.PrintDoubleLine(rt("LAY AWAY", "MISE DE COTE"));
        printer.PrintDoubleLine(rt("Number: ", "Numéro: ")
            + (sale.existingLayaway ? sale.layawayNoLookup : sale.layawayNo));
    }
    if (!sale.copyMessage.isEmpty())                                     // 4
        printer.PrintDoubleLine(sale.copyMessage);
    // The client's name depends on the telephone too: with a blank telephone neither line is
    // printed.
    if (!sale.telephone.trimmed().isEmpty() && def.printClientName) {   // 5
        printer.PrintReceiptLine(rt("TELEPHONE Number: ", "No de TELEPHONE: ")
            + FormatMaskText(ClientTelephoneMask, sale.telephone));
        printer.PrintReceiptLine(rt("CLIENT NAME: ", "Nom du CLIENT: ") + sale.custName);
    }
    std::optional<QString> number;                                       // 6
    // The receipt number wins over the day number when both are switched on, and the date code
    // affects the day number alone. With neither, number stays unset and dateLine leaves its
    // column blank.
    if (def.printReceiptNo)
        number = sale.transNo;
    else if (def.printDayReceiptNo)
        number = def.printDateCode ? dateCode(sale.transDate, sale.dayTransNo) : sale.dayTransNo;
    printer.PrintReceiptLine(dateLine(def, width, sale.transDate, number));
    printSalesPersonAndRule(printer, width, def, sale.salesPerson);     // 7, 8
    printLines(printer, width, def, lines);                              // 9

    if (!sale.repairNo.isEmpty() || sale.repairPrice != Currency()) {   // 10
        const QString label = rt("Repair: ", "Reparation: ") + sale.repairNo;
        // The price fills what the label leaves, up to width - 1: in 40 columns, "Repair: 123"
        // takes 11 and the price 28.
        printer.PrintReceiptLine(label + alignRight(money(sale.repairPrice), width - int(label.size()) - 1));
    }
    // Written straight to the underlying printer, not through PrintReceiptLine, so the conversion
    // to the OEM character set is done here.
    if (!sale.repairDescription.isEmpty())                               // 11: ended by the empty line
        printer.printer().WriteString(AnsiToOemText(sale.repairDescription));
    printer.PrintReceiptLine(QString());                                 // 12
    if (sale.addDiscountAmt != Currency()) {                             // 13
        printer.PrintReceiptLine(pad(tr("Total") + QLatin1Char(' ') + def.addDiscountDescr, width - 13)
            + alignRight(money(-sale.addDiscountAmt), 12));
        printer.PrintReceiptLine(QString());
    }
    // For a layaway the subtotal is worked back from the deposit, so that the three figures add up
    // to the TOTAL below: a deposit of 115 with taxes of 5 and 10 gives 100.
    Currency s = sale.subTotal, g = sale.totalGST, p = sale.totalPST;  // 14
    if (sale.layaway) {
        g = sale.depositGST;
        p = sale.depositPST;
        s = sale.deposit - g - p;
    }
    // Without any tax the subtotal would repeat the total, so it is left out. The centered amount
    // lines from here on are 31 characters wide (10 + 21, 8 + 8 + 15, 9 + 22, 19 + 12, 7 + 24),
    // which lines their amounts up; keep that sum when changing a label.
    if (g != Currency() || p != Currency())
        printer.PrintCenteredLine(rt("SUB-TOTAL ", "SOUS-TOTAL") + alignRight(money(s), 21));
    if (g != Currency())
        printer.PrintCenteredLine(rt("GST/HST ", "TAXE TPS") + alignRight(sale.gstRateText, 8)
            + alignRight(money(g), 15));
    if (p != Currency())
        printer.PrintCenteredLine(rt("TAX PST ", "TAXE TVQ") + alignRight(sale.pstRateText, 8)
            + alignRight(money(p), 15));
    const Currency total = sale.layaway ? sale.deposit : sale.orderTotal;  // 15
    printer.PrintDoubleLine(QStringLiteral("TOTAL") + alignRight(ReceiptFormat::currency(total).left(20), 11));
    printer.PrintReceiptLine(QString());
    if (sale.layaway)                                                    // 16
        printer.PrintCenteredLine(rt("DEPOSIT  ", "VERSEMENT") + alignRight(money(sale.deposit), 22));

    struct Payment {                                                     // 17
        int type;
        Currency amount;
        // A reference into sale, which outlives the array; do not bind it to a temporary.
        const QString& note;
        bool always;
    };
    // Listed from third to first, so the first payment prints last. It is marked always, so the
    // receipt shows a payment line even when nothing was paid.
    const Payment payments[] = {
        {.type = sale.paymentType3, .amount = sale.amount3, .note = sale.creditNoRec3, .always = false},
        {.type = sale.paymentType2, .amount = sale.amount2, .note = sale.creditNoRec2, .always = false},
        {.type = sale.paymentType1, .amount = sale.amount1, .note = sale.creditNoRec1, .always = true},
    };
    for (const Payment& pay : payments) {
        if (!pay.always && roundedCents(pay.amount) == 0)
            continue;
        printer.PrintCenteredLine(pad(paymentName(def, pay.type), 19) + alignRight(money(pay.amount), 12));
        // The number identifies the credit note the customer paid with; for other payment types it
        // is not printed.
        if (pay.type == CreditNotePayment && !pay.note.isEmpty())
            printer.PrintCenteredLine(rt("Number: ", "Numéro: ") + alignRight(pay.note, 12));
    }
    printer.PrintCenteredLine(rt("CHANGE ", "MONNAIE") + alignRight(money(sale.changeDue), 24));  // 18
    if (!sale.creditNoGiven.isEmpty())
        printer.PrintCenteredLine(rt("Number: ", "Numéro: ") + alignRight(sale.creditNoGiven, 12));
    printer.PrintReceiptLine(rule(width));                               // 19

    if (sale.layaway) {                                                  // 20
        // Worked out from all deposits so far, not just this one: an order of 200 with 150
        // deposited leaves 50. Exactly zero marks the deposit as the final one.
        const Currency balance = sale.orderTotal - sale.totalDeposit;
        printer.PrintCenteredLine(rt("LAY AWAY    ", "MISE DE COTE") + alignRight(money(sale.orderTotal), 19));
        printer.PrintCenteredLine(rt("TOTAL DEPOSIT       ", "TOTAL ACOMPTE A JOUR")
            + alignRight(money(sale.totalDeposit), 11));
        printer.PrintDoubleLine(QStringLiteral("BALANCE") + alignRight(money(balance), 9));
        if (balance == Currency())
            printer.PrintDoubleLine(rt(" FINAL DEPOSIT ", "VERSEMENT FINAL"));
        printer.PrintCenteredLine(def.layawayMessage);
        printer.PrintReceiptLine(rule(width));
    }
    if (!def.gstNumber.isEmpty())                                        // 21
        printer.PrintCenteredLine(rt("GST", "TPS") + QStringLiteral(" # ") + def.gstNumber);
    if (!def.pstNumber.isEmpty())
        printer.PrintCenteredLine(rt("PST", "TVQ") + QStringLiteral(" # ") + def.pstNumber);
    for (const QString& msg : def.bottomMsg)                             // 22
        printer.PrintCenteredLine(msg);
    // Pairs with the BeginReceipt in beginWithMessages and must follow the last line.
    printer.EndReceipt(true);                                            // 23
}

// Finds the value of the credit note handed out. A negative payment of that type is credit given
// to the customer, so -30 adds 30; a positive one is a note being spent and adds nothing.
Currency CreditNoteAmount(const CreditNoteData& note)
{
    Currency amount;
    const std::pair<int, Currency> payments[] = {
        {note.paymentType1, note.amount1}, {note.paymentType2, note.amount2}, {note.paymentType3, note.amount3}};
    for (const auto& [type, paid] : payments) {
        if (type == CreditNotePayment && paid < Currency())
            amount -= paid;
    }
    // Change on a sale whose first payment is a credit note goes back as a new note: paying with a
    // note of 50 and getting 12 back gives 12. The types of the second and third payments do not
    // matter here.
    if (note.paymentType1 == CreditNotePayment && note.changeDue > Currency())
        amount += note.changeDue;
    return amount;
}

void PrintCreditNote(ReceiptPrinter& printer, int width, const ReceiptDefaults& def, const CreditNoteData& note)
{
    const auto rt = [&](const char* en, const char* fr) {
        return ReceiptText(def.printEngReceipt, QString::fromUtf8(en), QString::fromUtf8(fr));
    };
    const Currency amount = CreditNoteAmount(note);                      // 1
    beginWithMessages(printer, def);                                     // 2
    printer.PrintDoubleLine(rt("  CREDIT NOTE ", "NOTE DE CREDIT"));     // 3
    printer.PrintDoubleLine(rt("Number: ", "Numéro: ") + note.creditNoGiven);
    std::optional<QString> number;                                       // 4
    // Same precedence as on the sale receipt, but the day number is printed without the date code.
    if (def.printReceiptNo)
        number = note.transNo;
    else if (def.printDayReceiptNo)
        number = note.dayTransNo;
    printer.PrintReceiptLine(dateLine(def, width, note.transDate, number));
    printSalesPersonAndRule(printer, width, def, note.salesPerson);     // 5
    // Shows the amount from CreditNoteAmount, in the same 5 + 11 columns as the sale's TOTAL.
    printer.PrintDoubleLine(QStringLiteral("TOTAL") + ReceiptFormat::alignRight(ReceiptFormat::currency(amount), 11));
    printer.PrintReceiptLine(rule(width));                               // 6
    printer.PrintCenteredLine(def.creditNoteMessage);                    // 7
    for (const QString& msg : def.bottomMsg)
        printer.PrintCenteredLine(msg);
    printer.EndReceipt(false);                                           // 8
}
