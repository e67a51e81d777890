// The sale screen's plain routines (SaleSupport.h).
#include "SaleSupport.h"
#include "KvelText.h"

#include "ExactMoney.h"
#include "PaymentRanks.h"

#include <QCoreApplication>

using ExactMoney::Int128;
using ExactMoney::add;
using ExactMoney::mul;

namespace {

using Kvel::tr;

// Does the sale screen's money arithmetic: change, tax splits, line amounts and the re-pricing of
// lines for a typed sub-total. Currency enters as raw ten-thousandths, quantities and tax rates as
// digits over a scale, so products stay exact 128-bit integers until one division rounds them, to
// cents through dollarValue or to the raw unit through currencyOf. CheckLineDiscounts builds on
// the small price and rate functions, and its passes must run in order, since the later ones use
// the sums and prices left by the earlier ones.
constexpr Int128 Scale = Currency::Scale;

// A quantity as an exact fraction (its shortest decimal text).
ExactMoney::Decimal exactQuantity(double quantity)
{
    return ExactMoney::decimalOf(quantity);
}

// Without a callback the warning is dropped. The answer is not used, so re-pricing goes on
// whichever button is pressed.
void warnLine(const SaleAsk& ask, qint64 recId)
{
    if (ask)
        ask({ .caption = tr("Warning"),
              .kind = QStringLiteral("H"),
              .text = tr("Line No") + ' ' + QString::number(recId) + ' ' + tr("discount exceeds allowable limit."),
              .buttons = tr("&Ok") });
}

bool isUnitQuantity(double quantity)
{
    return quantity == 1.0 || quantity == -1.0;
}

} // namespace

Currency PaymentCurrencyRate(int paymentType, const CurrencyRates& rates)
{
    if (paymentType == ForeignCurrency1PaymentType)
        return rates.currRate1;
    if (paymentType == ForeignCurrency2PaymentType)
        return rates.currRate2;
    return Currency::fromUnits(1);
}

Currency ComputeChangeDue(bool isLayaway, int paymentType1, int paymentType2, Currency orderTotal, Currency deposit,
                          Currency amount1, Currency amount2, Currency amount3, int paymentType3,
                          const CurrencyRates& rates)
{
    const Currency due = isLayaway ? deposit : orderTotal;
    Int128 paid = 0; // in ten-thousandths squared
    paid = add(paid, mul(PaymentCurrencyRate(paymentType1, rates).raw(), amount1.raw()));
    paid = add(paid, mul(PaymentCurrencyRate(paymentType2, rates).raw(), amount2.raw()));
    paid = add(paid, mul(PaymentCurrencyRate(paymentType3, rates).raw(), amount3.raw()));
    // A raw rate times a raw amount carries the scale twice, so the amount due is multiplied by
    // Scale before it is subtracted, and one division returns to currency. 40.00 of type 60 at
    // 1.35 against 50.00 due gives 13500 x 400000 - 500000 x 10000 = 400000000, then 40000, a
    // change of 4.00.
    const Currency change = ExactMoney::currencyOf(add(paid, -mul(due.raw(), Scale)), Scale);
    // With exactly 0 due neither test applies and the difference goes back with its sign. A refund
    // of -20.00 answers -5.00 when -25.00 is entered, but 0 when only -15.00 is.
    if (change < Currency() && due > Currency())
        return {};
    if (change > Currency() && due < Currency())
        return {};
    return change;
}

std::array<PaymentTypeItem, 14> FillPaymentTypeList(const std::function<QVariant(const QString& field)>& value)
{
    // The pictures of the payment types in the shared image list; codes 7 to 11 have none.
    static const QMap<int, int> Pictures = { { 0, 0 }, { 1, 4 }, { 2, 1 }, { 3, 2 }, { 4, 7 },
                                             { 5, 3 }, { 6, 6 }, { 60, 0 }, { 70, 8 } };
    PaymentRanks ranks;
    ranks.load(value);
    std::array<PaymentTypeItem, 14> items;
    for (int row = 0; row < PaymentRanks::Count; ++row) {
        const int code = ranks.rows().at(row).code;
        // The row follows the rank, but name, value and picture are looked up by code, so a new
        // ranking moves an entry without altering it.
        items[row] = { .code = code,
                       .name = value(PaymentRanks::TypeField(code)).toString(),
                       .value = QString::number(code),
                       .pictureIndex = Pictures.value(code, -1) };
    }
    return items;
}

TaxIncludedSplit SplitTaxIncludedAmount(Currency amount, const TaxRates& rates)
{
    const ExactMoney::Decimal fed = ExactMoney::decimalOf(rates.fedTaxRate);
    const ExactMoney::Decimal prov = ExactMoney::decimalOf(rates.provTaxRate);
    TaxIncludedSplit split;
    // Here the provincial tax was charged on the price plus the federal tax, so the two factors
    // are divided out in turn: at 5 and 8 percent, 113.40 / 1.08 / 1.05 is 100.00. The scales
    // stand in both num and den and cancel, which keeps fractional rates whole.
    if (rates.gstPstTaxable) {
        // amount × 100 / (100 + prov) × 100 / (100 + fed)
        const Int128 num = mul(mul(amount.raw(), mul(100, prov.scale)), mul(100, fed.scale));
        const Int128 den = mul(mul(Scale, add(mul(100, prov.scale), prov.digits)), add(mul(100, fed.scale), fed.digits));
        split.net = ExactMoney::dollarValue(num, den);
    } else {
        // amount × 100 / (100 + fed + prov)
        const Int128 common = mul(fed.scale, prov.scale);
        // Both taxes sit on the net, so at 5 and 8 percent 113.00 x 100 / 113 is 100.00. The rates
        // may have different scales; each is multiplied by the other's to share the denominator
        // common.
        const Int128 num = mul(amount.raw(), mul(100, common));
        const Int128 den = mul(Scale, add(add(mul(100, common), mul(fed.digits, prov.scale)), mul(prov.digits, fed.scale)));
        split.net = ExactMoney::dollarValue(num, den);
    }
    split.gst = ExactMoney::percentOf(split.net, rates.fedTaxRate);
    split.pst = ExactMoney::percentOf(rates.gstPstTaxable ? split.net + split.gst : split.net, rates.provTaxRate);
    // The taxes stand as computed and the net becomes what is left, so the three parts add up to
    // the amount exactly.
    if (split.net + split.gst + split.pst != amount)
        split.net = amount - split.gst - split.pst;
    return split;
}

Currency LineValue(Currency price, double quantity)
{
    const ExactMoney::Decimal q = exactQuantity(quantity);
    return ExactMoney::currencyOf(mul(price.raw(), q.digits), q.scale);
}

Currency LineAmount(Currency price, double quantity)
{
    const ExactMoney::Decimal q = exactQuantity(quantity);
    // Unlike LineValue this rounds to cents: 9.99 x 0.25 is 2.4975 there and 2.50 here.
    return ExactMoney::dollarValue(mul(price.raw(), q.digits), mul(q.scale, Scale));
}

Currency DiscountRateOf(Currency retail, Currency price)
{
    if (retail == Currency())
        return {};
    // The result is a percentage in ten-thousandths: retail 20.00 and price 15.00 give 50000 x
    // 1000000 / 200000 = 250000, or 25 percent.
    return ExactMoney::currencyOf(mul((retail - price).raw(), 100 * Scale), retail.raw());
}

Currency DiscountedPrice(Currency retail, Currency rate)
{
    return ExactMoney::dollarValue(mul(retail.raw(), add(100 * Scale, -rate.raw())), 100 * Scale * Scale);
}

void CheckLineDiscounts(QList<DiscountLine>& lines, Currency& extraAmount, Currency target, Currency addDiscount,
                        bool strictDiscount, const SaleAsk& ask)
{
    const Currency hundred = Currency::fromUnits(100);
    // First pass: what the lines sell for, what the fixed lines keep, the retail value of the others.
    Currency linesTotal, fixedTotal, retailBase;
    for (const DiscountLine& line : lines) {
        const Currency value = LineValue(line.price, line.quantity);
        linesTotal += value;
        if (line.fixedDiscount)
            fixedTotal += value;
        else
            retailBase += LineValue(line.retailPrice, line.quantity);
    }
    retailBase += extraAmount;
    linesTotal += extraAmount;
    // Nothing to spread the sale over: a retail base of 0 changes nothing, whatever the fixed lines hold.
    if (retailBase == Currency())
        return;
    // The additional discount as a rate of the sale: the target before the additional discount.
    if (linesTotal != Currency() && linesTotal != addDiscount)
        target = ExactMoney::currencyOf(mul(target.raw(), linesTotal.raw()), (linesTotal - addDiscount).raw());

    // By now target has the additional discount added back: lines of 100.00 less 10.00 with 45.00
    // typed make 45 x 100 / 90 = 50.00. If fixed lines hold 10.00 of that, 40.00 is left for the
    // others, and over a retail base of 50.00 they sell at 0.8 of retail.
    const Currency share = target - fixedTotal; // over retailBase
    bool someWasPriced = false;
    bool pastHundred = false;
    for (DiscountLine& line : lines) {
        if (line.fixedDiscount || line.retailPrice == Currency())
            continue;
        // Must be read before the new price overwrites the old one.
        if (line.price != Currency())
            someWasPriced = true;
        line.price = ExactMoney::dollarValue(mul(line.retailPrice.raw(), share.raw()), mul(retailBase.raw(), Scale));
        line.discountRate = DiscountRateOf(line.retailPrice, line.price);
        if (strictDiscount && line.discountRate > line.maxDiscount) {
            warnLine(ask, line.recId);
            line.discountRate = line.maxDiscount;
            line.price = DiscountedPrice(line.retailPrice, line.maxDiscount);
        }
        // A target below the fixed lines' total can make share negative, which pushes a price
        // under 0 and its rate past 100. The line then falls back to its maximum discount even
        // without strictDiscount, and the flag ends the routine after this loop with extraAmount
        // untouched.
        if (line.discountRate > hundred) {
            warnLine(ask, line.recId);
            line.discountRate = line.maxDiscount;
            line.price = DiscountedPrice(line.retailPrice, line.maxDiscount);
            pastHundred = true;
        }
        line.changed = true;
    }
    if (pastHundred)
        return;
    // The lines re-priced above keep their new prices and their changed marks; only the cent
    // correction is skipped.
    if (!someWasPriced && extraAmount == Currency()) {
        if (ask)
            ask({ .caption = tr("Warning"),
                  .kind = QStringLiteral("H"),
                  .text = tr("Lines are all discounted.") + '\r' + tr("Enter zero one or all the discount amounts"),
                  .buttons = tr("&Ok") });
        return;
    }
    extraAmount = ExactMoney::dollarValue(mul(extraAmount.raw(), share.raw()), mul(retailBase.raw(), Scale));
    if (extraAmount < Currency())
        extraAmount = {};

    // Third pass: the lines' amounts as the receipt adds them up.
    Currency total;
    for (const DiscountLine& line : lines)
        total += LineAmount(line.price, line.quantity);
    const Currency roundedTarget = ExactMoney::dollarValue(target);
    const Currency extra = ExactMoney::dollarValue(extraAmount);
    if (total + extra == roundedTarget)
        return;
    // Fourth pass: the rounding remainder goes to the first line that can take it.
    for (DiscountLine& line : lines) {
        // At quantity 1 or -1 the amount moves by just as much as the price, while at 3 one cent
        // would move it by three. With strictDiscount a line at its limit is passed over unless
        // its quantity is negative.
        const bool suitable = line.price != Currency() && isUnitQuantity(line.quantity) && !line.fixedDiscount
            && (!strictDiscount || line.discountRate < line.maxDiscount || line.quantity < 0);
        if (!suitable)
            continue;
        // Three single lines of retail 10.00 for a target of 20.00 come to 6.67 each, 20.01 in
        // all; the remainder of -0.01 brings the first to 6.66.
        const Currency remainder = target - extraAmount - total;
        const Currency oldAmount = LineAmount(line.price, line.quantity);
        line.price = line.quantity > 0 ? line.price + remainder : line.price - remainder;
        line.discountRate = DiscountRateOf(line.retailPrice, line.price);
        if (strictDiscount && line.discountRate > line.maxDiscount) {
            line.discountRate = line.maxDiscount;
            line.price = DiscountedPrice(line.retailPrice, line.maxDiscount);
        }
        line.changed = true;
        // A capped line may have taken only part of the remainder, so the total is renewed and the
        // next suitable line is offered the rest.
        total = total - oldAmount + LineAmount(line.price, line.quantity);
        if (total + extra == roundedTarget)
            break;
    }
}
