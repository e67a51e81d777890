// Sales taxes and sale totals in exact fractions, rounded once per amount.
#include "SaleTaxes.h"

#include "ExactMoney.h"

using namespace ExactMoney;

SaleTaxes ComputeSaleTaxes(const SaleTaxBases& sale, const TaxRates& rates)
{
    Currency gstBase = sale.gstBase;
    Currency pstBase = sale.pstBase;
    // A lines total of 0 cannot be a divisor, so the bases then stay as given and the discount has
    // no effect on them.
    if (sale.linesTotal.raw() != 0) {
        const Int128 toPay = Int128(sale.linesTotal.raw()) - sale.discount.raw();
        // A base of 80.00 with lines of 100.00 and a discount of 10.00 becomes 800000 × 900000 /
        // 1000000 = 720000, or 72.00. Multiplying before dividing leaves a single rounding.
        gstBase = currencyOf(mul(gstBase.raw(), toPay), sale.linesTotal.raw());
        pstBase = currencyOf(mul(pstBase.raw(), toPay), sale.linesTotal.raw());
    }
    // The extra amount joins after the discount has been spread, so the discount does not reduce
    // it.
    if (sale.gstTaxable)
        gstBase += sale.extraAmount;
    if (sale.pstTaxable) {
        pstBase += sale.extraAmount;
        // An extra amount of 50.00 at a federal rate of 5 adds 2.50 here, so the PST base grows by
        // 52.50. The lines' own tax on tax is already in pstBase.
        if (sale.gstTaxable && rates.gstPstTaxable)
            pstBase += percentOf(sale.extraAmount, rates.fedTaxRate);
    }
    return { .gst = percentOf(gstBase, rates.fedTaxRate), .pst = percentOf(pstBase, rates.provTaxRate) };
}

SaleTotals ComputeDiscountedTaxes(const SaleTotalTarget& target, const TaxRates& rates)
{
    const SaleTotals& sale = target.sale;
    const Int128 total
        = add(add(Int128(sale.linesTotal.raw()) + sale.extraAmount.raw(), sale.gst.raw()), sale.pst.raw());
    const Int128 toPay = total - target.discount.raw();
    // From here on toPay is 0 only when total is 0 too, and scaled answers that case without
    // dividing.
    if (total != 0 && toPay == 0)
        return sale;

    // f = targetTotal / toPay, or 0; scaling x by f rounds targetTotal × x / toPay to cents.
    const bool zero = total == 0;
    // Both factors are in ten-thousandths, so the divisor takes Scale once more to give units.
    // With a target of 90.00, 100.00 to pay and x of 50.00, the result is 45.00.
    const auto scaled = [&](Currency x) {
        return zero ? Currency() : dollarValue(mul(target.targetTotal.raw(), x.raw()), mul(toPay, Currency::Scale));
    };
    SaleTotals result = sale;
    result.extraAmount = scaled(sale.extraAmount);
    result.linesTotal = scaled(sale.linesTotal);
    // The taxes are computed afresh, not scaled, so they agree with the rounded amounts. The
    // discount is scaled with the lines to keep its share of them: left unscaled, it would weigh
    // differently on the bases.
    const SaleTaxes taxes = ComputeSaleTaxes({ .gstBase = scaled(target.gstBase),
                                                 .pstBase = scaled(target.pstBase),
                                                 .linesTotal = result.linesTotal,
                                                 .discount = scaled(target.discount),
                                                 .extraAmount = result.extraAmount,
                                                 .gstTaxable = target.gstTaxable,
                                                 .pstTaxable = target.pstTaxable },
        rates);
    result.gst = taxes.gst;
    result.pst = taxes.pst;
    return result;
}

Currency SaleGrandTotal(Currency subTotal, Currency totalGst, Currency totalPst)
{
    return dollarValue(add(add(subTotal.raw(), totalGst.raw()), totalPst.raw()), Currency::Scale);
}

Currency LayawayDepositTotal(const std::array<Currency, 10>& deposits)
{
    // The deposits are summed exactly and rounded once, so fractions of a cent add up before they
    // are rounded.
    Int128 sum = 0;
    for (Currency d : deposits)
        sum = add(sum, d.raw());
    return dollarValue(sum, Currency::Scale);
}
