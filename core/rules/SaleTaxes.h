// The two sales taxes of a sale (the federal GST and the provincial PST), the recomputation of a sale
// when the user types the total the customer is to pay, and the totals of a sale and of a layaway's
// deposits. Every money result is rounded to cents by the program's one rule (ExactMoney.h).
#pragma once

#include "Currency.h"

#include <array>

// The company record's tax settings.
struct TaxRates {
    double fedTaxRate = 0; // "FedTaxRate", percent
    double provTaxRate = 0; // "ProvTaxRate", percent
    bool gstPstTaxable = false; // "GSTPSTTaxable": the PST is charged on the GST as well
};

// What the taxes of a sale are computed from.
struct SaleTaxBases {
    Currency gstBase = {}; // taxable amount of the lines for the GST
    Currency pstBase = {}; // for the PST, the tax on tax of the lines included
    Currency linesTotal = {}; // total of the lines
    Currency discount = {}; // discount on the whole sale, spread over both bases
    Currency extraAmount = {}; // an amount outside the lines (the repair price of a repair ticket)
    bool gstTaxable = false; // extraAmount bears the GST
    bool pstTaxable = false; // extraAmount bears the PST
};

struct SaleTaxes {
    Currency gst = {};
    Currency pst = {};
};

// The taxes of a sale:
//  (1) with linesTotal not 0, each base becomes base × (linesTotal - discount) / linesTotal, held to
//      four decimals;
//  (2) the extra amount joins the GST base when it bears the GST, and the PST base when it bears the
//      PST, together with its GST when it bears both and the company charges PST on GST;
//  (3) GST and PST are the bases at the company's rates, rounded to cents.
SaleTaxes ComputeSaleTaxes(const SaleTaxBases& sale, const TaxRates& rates);

// A sale as its totals stand.
struct SaleTotals {
    Currency linesTotal = {};
    Currency extraAmount = {};
    Currency gst = {};
    Currency pst = {};
};

// What the user's total to pay is applied to.
struct SaleTotalTarget {
    SaleTotals sale = {}; // the sale as it stands
    Currency discount = {}; // discount on the whole sale
    Currency targetTotal = {}; // the total the customer is to pay
    Currency gstBase = {}; // the taxable amounts of the lines, as for ComputeSaleTaxes
    Currency pstBase = {};
    bool gstTaxable = false; // the extra amount bears the GST
    bool pstTaxable = false; // the extra amount bears the PST
};

// The sale scaled so that its total to pay becomes targetTotal: the lines total, the extra amount, and
// for the recomputation the discount and both bases, are multiplied by
//   f = targetTotal / (linesTotal - discount + extraAmount + gst + pst)
// and rounded to cents; then the taxes are computed again from the scaled values. f is 0 when
// linesTotal + extraAmount + gst + pst is 0. A sale whose total to pay is 0 (discounted in full) cannot
// be scaled to any total and comes back as it stands. The new total can differ from targetTotal by the
// roundings.
SaleTotals ComputeDiscountedTaxes(const SaleTotalTarget& target, const TaxRates& rates);

// SubTotal + TotalGST + TotalPST of a sale header, rounded to cents.
Currency SaleGrandTotal(Currency subTotal, Currency totalGst, Currency totalPst);
// The deposits of a layaway header (Deposit1 to Deposit9, then Deposit0) added up, rounded to cents.
Currency LayawayDepositTotal(const std::array<Currency, 10>& deposits);
