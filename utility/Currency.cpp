// Money conversions. Doubles become ten-thousandths by rounding halves to even, as stored currency
// always was; texts are read digit by digit so that no binary fraction creeps in.
#include "Currency.h"

#include "Exceptions.h"

#include <cfenv>
#include <cmath>

// Scales to ten-thousandths, then rounds: 0.03125 becomes 312.5 and is stored as 312, while
// 0.09375 becomes 937.5 and is stored as 938.
Currency Currency::fromDouble(double value)
{
    const double scaled = value * double(Scale);
    // NaN passes any size comparison, hence the separate finite test. The limit lies just under
    // the qint64 maximum, so the cast below stays in range.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        throw EConvertError(QStringLiteral("Floating point overflow"));
    // nearbyint follows the current rounding mode, which is to-nearest-even unless someone changed it.
    const int mode = std::fegetround();
    if (mode != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(scaled);
    if (mode != FE_TONEAREST)
        std::fesetround(mode);
    return Currency(qint64(rounded));
}

std::optional<Currency> Currency::parse(QStringView text, QChar decimalSeparator)
{
    QStringView t = text.trimmed();
    bool negative = false;
    if (!t.isEmpty() && (t.front() == QLatin1Char('-') || t.front() == QLatin1Char('+'))) {
        negative = t.front() == QLatin1Char('-');
        t = t.mid(1);
    }
    if (t.isEmpty())
        return std::nullopt;
    qint64 whole = 0;
    qint64 frac = 0;
    int fracDigits = 0;
    int extraFirst = -1;  // first digit past the fourth decimal, for rounding
    bool extraNonZero = false;
    bool seenSep = false;
    bool anyDigit = false;
    for (QChar c : t) {
        if (c == decimalSeparator && !seenSep) {
            seenSep = true;
            continue;
        }
        // isDigit also accepts digits of other scripts; the second test leaves only 0 to 9. A
        // second separator ends here too.
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
        anyDigit = true;
        const int d = c.unicode() - '0';
        if (!seenSep) {
            // Leaves room for the next digit, the scaling by 10000, the decimals and a final
            // round-up.
            if (whole > (std::numeric_limits<qint64>::max() / Scale - 9) / 10)
                return std::nullopt;
            whole = whole * 10 + d;
        } else if (fracDigits < 4) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (extraFirst < 0) {
            extraFirst = d;
        } else if (d != 0) {
            extraNonZero = true;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    // Brings the decimals to four places: "12.5" has frac 5, which becomes 5000.
    for (int i = fracDigits; i < 4; ++i)
        frac *= 10;
    qint64 v = whole * Scale + frac;
    // "0.00015" has v = 1 and rounds to 2, "0.00005" stays 0, and "0.000051" lies above the half
    // and gives 1.
    if (extraFirst > 5 || (extraFirst == 5 && (extraNonZero || (v % 2) != 0)))
        ++v;
    return Currency(negative ? -v : v);
}

QString Currency::toString(int decimals) const
{
    decimals = qBound(0, decimals, 4);
    qint64 step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    qint64 v = m_value;
    const bool negative = v < 0;
    // Adding 1 before negating keeps the smallest qint64 from overflowing.
    quint64 mag = negative ? quint64(-(v + 1)) + 1 : quint64(v);
    quint64 q = mag / quint64(step);
    const quint64 r = mag % quint64(step);
    // For two decimals, 1.2350 gives q = 123 and r = 50, so the odd q becomes 124; 1.2250 stays
    // 1.22.
    if (r * 2 > quint64(step) || (r * 2 == quint64(step) && (q % 2) != 0))
        ++q;
    qint64 div = 1;
    for (int i = 0; i < decimals; ++i)
        div *= 10;
    QString s = QString::number(q / quint64(div));
    if (decimals > 0)
        s += QLatin1Char('.') + QString::number(q % quint64(div)).rightJustified(decimals, QLatin1Char('0'));
    // An amount rounded to zero gets no minus sign: -0.004 with two decimals is "0.00".
    if (negative && q != 0)
        s.prepend(QLatin1Char('-'));
    return s;
}
