// Exact fractions for the money rules: decimal forms of rates, rounding to cents and to ten-thousandths.
#include "ExactMoney.h"

#include "Exceptions.h"

#include <QCoreApplication>
#include <charconv>
#include <cmath>
#include <limits>

namespace ExactMoney {

namespace {

[[noreturn]] void overflow()
{
    throw EConvertError(QCoreApplication::translate("Kvel", "Floating point overflow"));
}

Int128 absolute(Int128 v)
{
    return v < 0 ? -v : v;
}

} // namespace

Int128 mul(Int128 a, Int128 b)
{
    Int128 r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        overflow();
    return r;
}

Int128 add(Int128 a, Int128 b)
{
    Int128 r = 0;
    if (__builtin_add_overflow(a, b, &r))
        overflow();
    return r;
}

Decimal decimalOf(double v)
{
    if (!std::isfinite(v))
        throw EConvertError(QCoreApplication::translate("Kvel", "Invalid floating point operation"));
    // The shortest fixed-point text that reads back as v; a double has at most 17 significant digits,
    // so a rate or price gives a short text, and only values no shop would type run past the integers.
    char text[400];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
    if (ec != std::errc())
        overflow();
    Decimal d;
    bool negative = false;
    bool afterPoint = false;
    for (const char* p = text; p != end; ++p) {
        if (*p == '-') {
            negative = true;
        } else if (*p == '.') {
            afterPoint = true;
        } else {
            d.digits = add(mul(d.digits, 10), *p - '0');
            if (afterPoint)
                d.scale = mul(d.scale, 10);
        }
    }
    if (negative)
        d.digits = -d.digits;
    return d;
}

Int128 roundHalfEven(Int128 num, Int128 den)
{
    if (den == 0)
        throw EConvertError(QCoreApplication::translate("Kvel", "Invalid floating point operation"));
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // Truncated quotient and remainder, then away from zero when the remainder is more than half the
    // divisor, or exactly half and the quotient odd.
    Int128 q = num / den;
    const Int128 r = num % den;
    const Int128 twice = absolute(r) * 2; // |r| < den, and den is at most the range's half here
    if (twice > den || (twice == den && (q % 2) != 0))
        q += num < 0 ? -1 : 1;
    return q;
}

Currency dollarValue(Int128 num, Int128 den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // cents = 100 × num / den ± 1/1000 = (100000 × num ± den) / (1000 × den)
    const Int128 nudge = num > 0 ? den : -den;
    const Int128 cents = roundHalfEven(add(mul(num, 100000), nudge), mul(den, 1000));
    if (absolute(cents) > Int128(std::numeric_limits<qint64>::max() / 100))
        overflow();
    return Currency::fromCents(qint64(cents));
}

Currency currencyOf(Int128 numRaw, Int128 denRaw)
{
    const Int128 raw = roundHalfEven(numRaw, denRaw);
    if (absolute(raw) > Int128(std::numeric_limits<qint64>::max()))
        overflow();
    return Currency::fromRaw(qint64(raw));
}

Currency percentOf(Currency amount, double percent)
{
    // amount.raw / 10000 × digits / scale / 100 units
    const Decimal rate = decimalOf(percent);
    return dollarValue(mul(amount.raw(), rate.digits), mul(rate.scale, Currency::Scale * 100));
}

} // namespace ExactMoney
