// Values read from database fields as numbers, the money rounding to cents, and the texts that
// describe numbers: display masks and the out-of-bounds message.
#include "LibraryText.h"
#include "NumberText.h"
#include "dUtils06.h"

#include <cfenv>
#include <cmath>
#include <limits>

using LibraryText::fill;
using LibraryText::tr;

// Reads field values as numbers and turns numbers into display text. DoubleValue converts by the
// stored type; DollarValue starts from its result, so null gives zero and unreadable text throws
// there too, and then rounds to cents. OutOfBoundsErrrorText has boundText write each limit in the
// form that kind selects. Text parsing and the formatted bounds follow FormatSettings(), so their
// results change with those settings.
double DoubleValue(const QVariant& v)
{
    // A typed null still reports its field type, so this test has to come before the switch.
    // Callers cannot tell null from a stored zero.
    if (!v.isValid() || v.isNull())
        return 0.0;
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar: {
        const QString text = v.toString();
        if (text.isEmpty())
            return 0.0;
        if (const auto value = NumberText::parseFloat(text, FormatSettings().decimalSeparator))
            return *value;
        throw EConvertError(fill(tr("'%s' is not a valid floating point value"), {text}));
    }
    case QMetaType::QDate:
        return DateTimeConv::fromDate(v.toDate());
    case QMetaType::QDateTime:
        return DateTimeConv::fromDateTime(v.toDateTime());
    case QMetaType::QTime:
        // The time becomes a fraction of a day: 06:00 is 21600000 ms, which gives 0.25.
        return v.toTime().msecsSinceStartOfDay() / 86400000.0;
    default:
        break;
    }
    bool ok = false;
    const double value = v.toDouble(&ok);
    if (!ok)
        throw EConvertError(fill(tr("'%s' is not a valid floating point value"), {v.toString()}));
    return value;
}

Currency DollarValue(const QVariant& v)
{
    const double x = DoubleValue(v);
    if (std::isnan(x))
        throw EConvertError(tr("Invalid floating point operation"));
    // Rounding rules:
    //  (1) cents = x * 100 plus 0.001 (minus 0.001 for x <= 0), in extended precision;
    //  (2) rounded to the nearest integer, an exact half to the even one;
    // so that half a cent, and any fraction of a cent from about 0.499 on, goes away from zero.
    const long double scaled = static_cast<long double>(x) * 100.0L + (x > 0 ? 0.001L : -0.001L);
    // The limit is compared with cents, not with whole units. It keeps the cast to qint64 below in
    // range and leaves room for a further factor of 100.
    constexpr long double limit = static_cast<long double>(std::numeric_limits<qint64>::max() / 100);
    if (!std::isfinite(scaled) || std::fabs(scaled) > limit)
        throw EConvertError(tr("Floating point overflow"));
    // nearbyintl obeys the current rounding mode; under FE_DOWNWARD 12.501 would become 12. The
    // caller's mode is put back at once, so nothing that can throw or return belongs in between.
    const int mode = std::fegetround();
    if (mode != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    // For 0.125 scaled is 12.501 and gives 13 cents; -0.125 gives -13, while 1.004 becomes 100.401
    // and gives 100.
    const long double cents = std::nearbyintl(scaled);
    if (mode != FE_TONEAREST)
        std::fesetround(mode);
    return Currency::fromCents(static_cast<qint64>(cents));
}

bool IsValidInteger(const QString& s)
{
    return NumberText::parseInt(s).has_value();
}

// Works through the logarithm, which needs a positive base. Zero and negative bases return -1
// whatever the exponent, a value exp itself can never give.
double Power(double x, double y)
{
    return x > 0 ? std::exp(std::log(x) * y) : -1.0;
}

QString QuantityMask(int decimals)
{
    // Two decimals give ",0.00;-,0.00", the part after the semicolon being for negative values. A
    // negative count is treated as zero.
    const QString zeros(qMax(decimals, 0), QLatin1Char('0'));
    return QStringLiteral(",0.") + zeros + QStringLiteral(";-,0.") + zeros;
}

namespace {

QString boundText(double bound, int kind)
{
    const TFormatSettings& settings = FormatSettings();
    switch (kind) {
    case 1:
        return DateText::dateTimeText(bound, settings);
    case 2: {
        const QString digits = NumberText::fixed(std::fabs(bound), 2, true, settings);
        // The sign is decided on the rounded digits, so -0.004 is written "$0.00" and not
        // "-$0.00".
        const bool negative = bound < 0 && digits != NumberText::fixed(0.0, 2, true, settings);
        return (negative ? QStringLiteral("-$") : QStringLiteral("$")) + digits;
    }
    case 3:
        return NumberText::fixed(bound, 2, false, settings) + QLatin1Char('%');
    default:
        return NumberText::general(bound, settings);
    }
}

}  // namespace

QString OutOfBoundsErrrorText(const QString& name, bool hasMin, bool hasMax, double minValue, double maxValue,
                              int kind)
{
    // Both limits are tested first, since either single test below would also match and drop the
    // other limit. With neither limit the result is an empty string.
    if (hasMin && hasMax)
        return fill(tr("%s must be in between %s and %s."),
                    {name, boundText(minValue, kind), boundText(maxValue, kind)});
    if (hasMin)
        return fill(tr("%s must be greater than %s"), {name, boundText(minValue, kind)});
    if (hasMax)
        return fill(tr("%s must be less than %s"), {name, boundText(maxValue, kind)});
    return QString();
}
