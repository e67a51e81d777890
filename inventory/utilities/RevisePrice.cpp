// The revision's price rule in exact fractions.
#include "RevisePrice.h"

#include "Exceptions.h"
#include "ExactMoney.h"

#include <QCoreApplication>

Currency revisePrice(Currency base, double factor, Currency roundTo, Currency remove)
{
    using namespace ExactMoney;
    if (roundTo.raw() <= 0)
        throw EConvertError(QCoreApplication::translate("Kvel", "The rounding amount must be above zero."));
    const Decimal f = decimalOf(factor);
    // (1) B x F in ten-thousandths.
    const Int128 product = roundHalfEven(mul(base.raw(), f.digits), f.scale);
    // (2) product / R + 1/2 = (2 x product + R) / (2 x R), cut toward zero.
    const Int128 steps = add(mul(2, product), roundTo.raw()) / mul(2, roundTo.raw());
    // (3)
    return currencyOf(add(mul(steps, roundTo.raw()), -Int128(remove.raw())), 1);
}
