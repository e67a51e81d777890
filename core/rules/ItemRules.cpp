// Item rules on plain values.
#include "ItemRules.h"

#include "ExactMoney.h"
#include "Exceptions.h"

#include <QCoreApplication>
#include <cfenv>
#include <cmath>

using namespace ExactMoney;

Currency ItemRetailPrice(int retailPriceLevel, const ItemPrices& prices)
{
    switch (retailPriceLevel) {
    case 1:
        return prices.msrPrice;
    case 2:
        return prices.wholesalePrice;
    default:
        return prices.regularPrice;
    }
}

double AvailableQuantity(double onHand, double layaway, double ordered)
{
    return onHand - layaway + ordered;
}

namespace {

// A quantity as a whole number, halves to even.
Int128 wholeQuantity(double q)
{
    // NaN and the infinities have no whole number. The limit of 1e18 stays inside the range of
    // qint64, so the cast at the end is defined.
    if (!std::isfinite(q) || std::fabs(q) > 1e18)
        throw EConvertError(QCoreApplication::translate("Kvel", "Floating point overflow"));
    // nearbyint follows the thread's current rounding mode, so the mode is set to nearest for this
    // one call and then put back: 2.5 gives 2 and 3.5 gives 4 whatever mode the caller runs in.
    const int mode = std::fegetround();
    if (mode != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    const double whole = std::nearbyint(q);
    if (mode != FE_TONEAREST)
        std::fesetround(mode);
    return Int128(qint64(whole));
}

} // namespace

Currency AverageLastCost(const std::array<double, CostSlots>& quantities, const std::array<Currency, CostSlots>& costs)
{
    // Both sums run in checked 128-bit integers, so no binary fraction enters. Quantities 2 and 1
    // at costs 3.00 and 4.50 give 2 × 30000 + 1 × 45000 = 105000 over 3, which is 35000 or 3.50.
    Int128 totalQty = 0;
    Int128 totalCost = 0; // ten-thousandths
    for (int slot = 0; slot < CostSlots; ++slot) {
        const Int128 q = wholeQuantity(quantities[slot]);
        totalQty = add(totalQty, q);
        totalCost = add(totalCost, mul(q, costs[slot].raw()));
    }
    // Negative quantities can cancel positive ones, so the sum may be 0 with slots filled. It is
    // tested here because currencyOf raises an error on a zero divisor.
    return totalQty == 0 ? Currency() : currencyOf(totalCost, totalQty);
}

bool HasCategoryPart(int catLength)
{
    return catLength >= 1 && catLength < ItemCodeLength;
}

QString FormatItemCode(const QString& code, int catLength)
{
    // One more than the code length, so this form is as wide as the one with the "-".
    if (!HasCategoryPart(catLength))
        return code.leftJustified(ItemCodeLength + 1, QLatin1Char(' '), true);
    // With catLength 3, "ABC123" becomes "ABC", "-", then "123" and nine blanks: 3 + 1 + 12 = 16
    // characters. A code shorter than its category part leaves the second part all blanks.
    return code.left(catLength).leftJustified(catLength, QLatin1Char(' ')) + QLatin1Char('-')
        + code.mid(catLength, ItemCodeLength - catLength).leftJustified(ItemCodeLength - catLength, QLatin1Char(' '));
}

QString ItemCodeEditMask(int catLength)
{
    QString mask(ItemCodeLength, QLatin1Char('c'));
    // The "-" is added to the fifteen places and replaces none: catLength 3 gives
    // "ccc-cccccccccccc".
    if (HasCategoryPart(catLength))
        mask.insert(catLength, QLatin1Char('-'));
    return mask + QStringLiteral(";0; ");
}

QString DescriptionLabel(const QString& caption, const QString& description)
{
    if (caption.isEmpty() || description.isEmpty())
        return {};
    return caption + QStringLiteral(" : ") + description;
}

QString PaymentTypeField(int code)
{
    // The number is padded to two digits with a zero, so code 7 gives "PaymentType07".
    if ((code >= 0 && code <= 11) || code == 60 || code == 70)
        return QStringLiteral("PaymentType%1").arg(code, 2, 10, QLatin1Char('0'));
    return {};
}

bool CheckStoreLimit(int programVariant, int recordStoreNo, bool allStores, bool includeStoreZero, int storeNo)
{
    if (programVariant != 3)
        return true;
    if (allStores)
        return includeStoreZero || recordStoreNo > 0;
    return recordStoreNo == storeNo;
}
