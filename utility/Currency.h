// The money type: a 64-bit count of ten-thousandths of a unit (four decimal places), exact in storage
// and in sums. Values made from a floating-point number are rounded to the fourth decimal, halves to even.
#pragma once

#include "dUtils06Global.h"

#include <QString>
#include <QtGlobal>
#include <compare>
#include <optional>

class DUTILS06_EXPORT Currency {
public:
    static constexpr qint64 Scale = 10000;

    constexpr Currency() = default;

    static constexpr Currency fromRaw(qint64 tenThousandths) { return Currency(tenThousandths); }
    static constexpr Currency fromCents(qint64 cents) { return Currency(cents * 100); }
    static constexpr Currency fromUnits(qint64 units) { return Currency(units * Scale); }
    // Rounded to four decimals, halves to even. Throws EConvertError when the value does not fit.
    static Currency fromDouble(double value);
    // Reads "-1234.5678" exactly ('.' or the given separator; at most four decimals kept, the rest rounded
    // halves to even). Nothing for a text that is not a number.
    static std::optional<Currency> parse(QStringView text, QChar decimalSeparator = QLatin1Char('.'));

    constexpr qint64 raw() const { return m_value; }
    double toDouble() const { return double(m_value) / double(Scale); }
    // Plain text with the given number of decimals (0 to 4), '.' as separator, rounded halves to even.
    QString toString(int decimals = 4) const;

    constexpr Currency operator-() const { return Currency(-m_value); }
    constexpr Currency operator+(Currency o) const { return Currency(m_value + o.m_value); }
    constexpr Currency operator-(Currency o) const { return Currency(m_value - o.m_value); }
    constexpr Currency operator*(qint64 n) const { return Currency(m_value * n); }
    Currency& operator+=(Currency o) { m_value += o.m_value; return *this; }
    Currency& operator-=(Currency o) { m_value -= o.m_value; return *this; }
    constexpr auto operator<=>(const Currency&) const = default;

private:
    constexpr explicit Currency(qint64 v) : m_value(v) {}
    qint64 m_value = 0;
};
