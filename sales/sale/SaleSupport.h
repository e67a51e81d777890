// The sale screen's plain routines: the exchange rate of a payment type, the change due, the payment
// types offered in the three payment lines, the split of a tax-included amount (a layaway deposit) and
// the re-pricing of the lines for a sub-total the cashier types. They keep no state; the settings they
// read from the defaults and company records are handed to them as values.
//
// Money rules:
//  (1) every amount is the currency type (four decimals); products and quotients are exact and rounded
//      once, to cents by DollarValue where the routine says "rounded", else to the currency unit;
//  (2) a payment line in a foreign currency is worth rate x amount in the store's money.
#pragma once

#include "Currency.h"
#include "SaleTaxes.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>

// A message or question the sale screen shows through ShowDialog (caption, kind, text, buttons); the
// answer is the hot-key letter of the button pressed. An empty kind is the plain message box
// (ShowMessage), after the error beep when beep is set.
struct SaleMessage {
    QString caption;
    QString kind; // "?", "H" ...
    QString text;
    QString buttons;
    bool beep = false;
};
using SaleAsk = std::function<QChar(const SaleMessage& message)>;

// The two foreign currencies of the defaults record: one unit of each is worth the rate.
struct CurrencyRates {
    Currency currRate1 = Currency::fromUnits(1); // "CurrRate1", payment type 60
    Currency currRate2 = Currency::fromUnits(1); // "CurrRate2", payment type 70
};

inline constexpr int CreditNotePaymentType = 1;
inline constexpr int ForeignCurrency1PaymentType = 60;
inline constexpr int ForeignCurrency2PaymentType = 70;

// 60 gives CurrRate1, 70 CurrRate2, any other code 1.
Currency PaymentCurrencyRate(int paymentType, const CurrencyRates& rates);

// The change to hand back: the three amounts each at its rate, less the amount due (the deposit of a
// layaway, else the order total), to the currency unit; 0 for an underpayment of a positive amount due,
// and 0 for a refund paid out short (positive change on a negative amount due).
Currency ComputeChangeDue(bool isLayaway, int paymentType1, int paymentType2, Currency orderTotal, Currency deposit,
                          Currency amount1, Currency amount2, Currency amount3, int paymentType3,
                          const CurrencyRates& rates);

// One entry of the payment-type lists.
struct PaymentTypeItem {
    int code = 0;
    QString name; // "PaymentType00".."PaymentType70" of the defaults record
    QString value; // the code in decimal
    int pictureIndex = -1; // into the shared payment pictures; -1 none (codes 7 to 11)
};
// The fourteen payment types in the order of the defaults record's ranks (PaymentRanks' rules for a
// rank repeated or out of range); value reads a field of the defaults record.
std::array<PaymentTypeItem, 14> FillPaymentTypeList(const std::function<QVariant(const QString& field)>& value);

// An amount with both taxes in it, split into net, GST and PST; the net absorbs the rounding.
struct TaxIncludedSplit {
    Currency net = {};
    Currency gst = {};
    Currency pst = {};
};
TaxIncludedSplit SplitTaxIncludedAmount(Currency amount, const TaxRates& rates);

// What CheckLineDiscounts reads and writes of a line.
struct DiscountLine {
    qint64 recId = 0; // the line number messages show
    double quantity = 0;
    Currency price = {};
    Currency retailPrice = {};
    Currency discountRate = {}; // percent
    Currency maxDiscount = {}; // percent
    bool fixedDiscount = false;
    bool changed = false; // set when the routine stored the line
};

// Re-prices the lines (in their order) and the extra amount (the repair price of a pickup) so that the
// sale's sub-total after the additional discount becomes target:
//  (1) lines with a fixed discount and lines without a retail price keep their price;
//  (2) the other lines take the same share of their retail price, rounded to cents, capped by their
//      maximum discount with strictDiscount and always by 100 %, with the warning "Line No n discount
//      exceeds allowable limit.";
//  (3) the cents left over by the rounding go to the first line of quantity 1 or -1 that can take them;
//  (4) nothing changes when the adjustable lines have no retail value (a retail base of 0);
//  (5) with a lines' total of 0 the additional discount is not turned into a rate.
// The warnings go through ask; the routine throws nothing of its own.
void CheckLineDiscounts(QList<DiscountLine>& lines, Currency& extraAmount, Currency target, Currency addDiscount,
                        bool strictDiscount, const SaleAsk& ask);

// DollarValue(price x quantity), the amount of a line.
Currency LineAmount(Currency price, double quantity);
// price x quantity to the currency unit.
Currency LineValue(Currency price, double quantity);
// (retail - price) x 100 / retail to the currency unit; 0 when retail is 0.
Currency DiscountRateOf(Currency retail, Currency price);
// DollarValue(retail x (1 - rate / 100)).
Currency DiscountedPrice(Currency retail, Currency rate);
