// Money arithmetic without binary fractions: products and quotients of currency amounts and rates are
// carried as exact fractions of 128-bit integers and rounded once, by the program's rules, at the end.
// A tax of 8.5 % on 90.00 is then 7.65 whatever the floating-point unit would have made of 8.5 / 100.
//
// Rounding rules:
//  (1) to cents (DollarValue): cents = the amount times 100, plus 0.001 when the amount is positive or
//      minus 0.001 otherwise, to the nearest integer, an exact half to the even one; so half a cent
//      goes away from zero;
//  (2) to currency (four decimals): to the nearest ten-thousandth, an exact half to the even one.
// A value too large for these integers raises EConvertError "Floating point overflow".
#pragma once

#include "Currency.h"

namespace ExactMoney {

__extension__ typedef __int128 Int128;

// A non-negative power of ten as a decimal fraction's denominator.
struct Decimal {
    Int128 digits = 0; // the value times scale
    Int128 scale = 1; // a power of ten
};

// The shortest decimal text that reads back as v (8.5 for 8.5, 9.975 for the double nearest 9.975),
// as an exact fraction. Raises EConvertError for a value that is not a finite number.
Decimal decimalOf(double v);

// num / den to the nearest integer, an exact half to the even integer; EConvertError when den is 0.
Int128 roundHalfEven(Int128 num, Int128 den);

// Rule (1) on the amount num / den units.
Currency dollarValue(Int128 num, Int128 den);
inline Currency dollarValue(Currency amount)
{
    return dollarValue(amount.raw(), Currency::Scale);
}

// Rule (2) on the amount num / den ten-thousandths.
Currency currencyOf(Int128 numRaw, Int128 denRaw);

// Products and sums that raise EConvertError instead of wrapping around.
Int128 mul(Int128 a, Int128 b);
Int128 add(Int128 a, Int128 b);

// DollarValue(amount × percent / 100): the tax at a rate given in percent.
Currency percentOf(Currency amount, double percent);

} // namespace ExactMoney
