// Number texts: reading digit by digit, writing from the 15-digit decimal form of the value so that a
// displayed amount rounds as its decimal digits say (1.005 shows as 1.01 with two decimals).
#include "NumberText.h"

#include <cmath>

namespace {

// Turns typed text into numbers and numbers into text, with separators taken from the caller
// rather than the system. The readers go through the text once and give nothing unless all of it
// fits the notation. The writers share decimal15 and then work on its digit characters, so
// rounding and carrying happen in decimal and not in binary.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The 15 significant digits of |value| and the power of ten of the first one.
struct Decimal15 {
    QByteArray digits;  // exactly 15 digits, the first non-zero unless the value is 0
    int exponent = 0;   // value = 0.d1d2... × 10^(exponent + 1)
};

// Expects a finite value and drops the sign, which callers add back. For 1234.5 the text is
// "1.23450000000000e+03", giving the digits 123450000000000 and the exponent 3.
Decimal15 decimal15(double value)
{
    Decimal15 d;
    const QByteArray e = QByteArray::number(std::fabs(value), 'e', 14);  // d.dddddddddddddde+XX
    d.digits = e.left(1) + e.mid(2, 14);
    d.exponent = e.mid(e.indexOf('e') + 1).toInt();
    return d;
}

}  // namespace

namespace NumberText {

std::optional<double> parseFloat(QStringView text, QChar decimalSeparator)
{
    const QStringView t = text.trimmed();
    QByteArray plain;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        plain += char(t[i++].unicode());
    bool anyDigit = false;
    while (i < t.size() && isDigit(t[i])) {
        plain += char(t[i++].unicode());
        anyDigit = true;
    }
    if (i < t.size() && t[i] == decimalSeparator) {
        plain += '.';
        ++i;
        while (i < t.size() && isDigit(t[i])) {
            plain += char(t[i++].unicode());
            anyDigit = true;
        }
    }
    // One digit on either side of the separator is enough: ".5" and "5." pass, "." does not.
    if (!anyDigit)
        return std::nullopt;
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        plain += 'e';
        ++i;
        if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            plain += char(t[i++].unicode());
        bool expDigit = false;
        while (i < t.size() && isDigit(t[i])) {
            plain += char(t[i++].unicode());
            expDigit = true;
        }
        if (!expDigit)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    bool ok = false;
    const double v = plain.toDouble(&ok);
    // A number beyond the range of double, such as "1e999", gives nothing instead of infinity.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<qint32> parseInt(QStringView text)
{
    // Blanks are skipped in front alone; one after the digits makes the text invalid.
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == QLatin1Char('0')
               && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // A bare sign or hexadecimal prefix is not a number.
    if (i == text.size())
        return std::nullopt;
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        int d;
        if (isDigit(c))
            d = c.unicode() - '0';
        else if (base == 16 && c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
            d = c.toLower().unicode() - 'a' + 10;
        else
            return std::nullopt;
        v = v * base + d;
        // Checked after each digit, so v cannot overflow 64 bits however long the text is. The
        // decimal limit is one above the largest qint32, to let -2147483648 through; the positive
        // case is refused further down.
        if (v > (base == 16 ? 0xFFFFFFFFLL : 2147483648LL))
            return std::nullopt;
    }
    // Hexadecimal fills all 32 bits and wraps into the sign: "$FFFFFFFF" gives -1.
    if (base == 16)
        return qint32(quint32(negative ? -v : v));
    if (negative)
        v = -v;
    if (v > 2147483647LL)
        return std::nullopt;
    return qint32(v);
}

QString fixed(double value, int decimals, bool groupThousands, const TFormatSettings& settings)
{
    if (!std::isfinite(value))
        return QString::number(value);
    decimals = qBound(0, decimals, 18);
    const Decimal15 d = decimal15(value);
    // Digits before the decimal separator: 4 for 1234.5. At zero or below, the value is under 1
    // and its fraction starts with that many zeros: 0.05 gives -1 and the fraction "05...".
    const int intDigits = d.exponent + 1;
    QByteArray intPart, fraction;
    if (intDigits > 0) {
        intPart = d.digits.left(intDigits);
        while (intPart.size() < intDigits)
            intPart += '0';
        fraction = d.digits.mid(intDigits);
    } else {
        intPart = "0";
        fraction = QByteArray(-intDigits, '0') + d.digits;
    }
    // One digit more than shown is needed, as it decides the rounding.
    while (fraction.size() < decimals + 1)
        fraction += '0';
    QByteArray number = intPart + fraction.left(decimals);
    // Halves round away from zero. For 1.005 with two decimals, number is "100" and the next digit
    // 5, so it becomes "101", shown as 1.01. Nines carry to the left: 9.995 goes from "999" to
    // "000", then "1000", shown as 10.00.
    if (fraction[decimals] >= '5') {
        qsizetype k = number.size() - 1;
        while (k >= 0 && number[k] == '9')
            number[k--] = '0';
        if (k >= 0)
            number[k] = char(number[k] + 1);
        else
            number.prepend('1');
    }
    // Tested after rounding, so that -0.001 with two decimals is "0.00" without a minus.
    const bool zero = number.count('0') == number.size();
    // Counted from the right, so a digit added by the carry falls into the whole part.
    QString whole = QString::fromLatin1(number.left(number.size() - decimals));
    while (whole.size() > 1 && whole.front() == QLatin1Char('0'))
        whole.remove(0, 1);
    if (groupThousands)
        for (qsizetype k = whole.size() - 3; k > 0; k -= 3)
            whole.insert(k, settings.thousandSeparator);
    QString out = whole;
    if (decimals > 0)
        out += settings.decimalSeparator + QString::fromLatin1(number.right(decimals));
    if (value < 0 && !zero)
        out.prepend(QLatin1Char('-'));
    return out;
}

QString general(double value, const TFormatSettings& settings)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0)
        return QStringLiteral("0");
    const Decimal15 d = decimal15(value);
    QByteArray digits = d.digits;
    while (digits.size() > 1 && digits.back() == '0')
        digits.chop(1);
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    // The plain form covers exponents -5 to 14: 0.00001 is written out, 0.000001 becomes "1E-6"
    // and 10^15 becomes "1E15".
    if (d.exponent >= 15 || d.exponent < -5) {
        QString m = QString::fromLatin1(digits.left(1));
        if (digits.size() > 1)
            m += settings.decimalSeparator + QString::fromLatin1(digits.mid(1));
        return sign + m + QLatin1Char('E') + QString::number(d.exponent);
    }
    QString out;
    if (d.exponent < 0) {
        out = QStringLiteral("0") + settings.decimalSeparator + QString(-d.exponent - 1, QLatin1Char('0'))
              + QString::fromLatin1(digits);
    } else {
        const int whole = d.exponent + 1;
        QByteArray w = digits.left(whole);
        // Puts back zeros removed above that belong to the whole part: 1200 has the digits "12"
        // and needs four places.
        while (w.size() < whole)
            w += '0';
        out = QString::fromLatin1(w);
        if (digits.size() > whole)
            out += settings.decimalSeparator + QString::fromLatin1(digits.mid(whole));
    }
    return sign + out;
}

}  // namespace NumberText
