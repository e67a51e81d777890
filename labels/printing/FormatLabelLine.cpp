// Label line formats: a small reader of the print-style notation and the number forms it writes.
#include "FormatLabelLine.h"

#include "FormatSettings.h"
#include "KvelText.h"

#include <QCoreApplication>
#include <QLocale>
#include <cmath>
#include <optional>

namespace {

using Kvel::tr;

// One conversion of a format: "%[index:][-][width][.precision]type".
struct Conversion {
    int index = -1;  // -1: the next value
    bool leftJustify = false;
    int width = -1;
    // -1 means not given, and convert then picks a default for the type. What it counts differs
    // too: characters for s, minimum digits for d u x, decimals for f n m, significant digits for
    // e g.
    int precision = -1;
    QChar type;
};

// A number as decimal digits: |value| = 0.d1 d2 d3 ... x 10^exponent (no digits for zero).
struct Decimal {
    bool negative = false;
    QString digits;
    // The point stands before the first digit, so 1234.5 is "12345" with 4, and 0.05 is "5" with
    // -1.
    int exponent = 0;
};

// The value's 15 significant digits, as the program writes numbers.
Decimal toDecimal(double value)
{
    Decimal d;
    d.negative = std::signbit(value) && value != 0;
    // Fifteen digits drop the binary noise before any rounding: 1.005, held as slightly less,
    // becomes "1005" and so rounds to 1.01 at two decimals.
    const QString e = QString::number(std::fabs(value), 'e', 14);  // d.dddddddddddddde+XX
    const qsizetype at = e.indexOf(u'e');
    d.digits = e.left(at).remove(u'.');
    d.exponent = e.mid(at + 1).toInt() + 1;
    // Trailing zeros go, so that an empty digit string means zero; the scientific and general
    // forms test for that.
    while (d.digits.endsWith(u'0'))
        d.digits.chop(1);
    if (d.digits.isEmpty())
        d.exponent = 0;
    return d;
}

// Keeps `count` leading digits (none when negative), rounding half away from zero.
Decimal roundedTo(Decimal d, int count)
{
    // fixedText asks for a negative count when the value lies well below its last decimal: 0.001
    // at one decimal has exponent -2, so count is -1.
    if (count < 0) {
        d.digits.clear();
        return d;
    }
    if (d.digits.size() <= count)
        return d;
    const bool up = d.digits[count].unicode() >= u'5';
    d.digits.truncate(count);
    if (up) {
        // The carry runs left through the nines. When it passes the first digit the number gains a
        // place: 9.996 kept to three digits turns "999" into "1000" and exponent 1 into 2, giving
        // 10. A count of 0 takes the same path, so 0.6 at no decimals becomes 1.
        int i = count - 1;
        while (i >= 0 && d.digits[i] == u'9')
            d.digits[i--] = u'0';
        if (i < 0) {
            d.digits.prepend(u'1');
            ++d.exponent;
        } else {
            d.digits[i] = QChar(d.digits[i].unicode() + 1);
        }
    }
    while (d.digits.endsWith(u'0'))
        d.digits.chop(1);
    if (d.digits.isEmpty())
        d.exponent = 0;
    return d;
}

QString digitAt(const Decimal& d, int position)  // position 0 is the first digit
{
    // Positions outside the stored digits read as 0, so callers may run past either end: negative
    // ones give the zero after the point in 0.05, high ones the zeros of 1200.
    return position >= 0 && position < d.digits.size() ? QString(d.digits[position]) : QStringLiteral("0");
}

// Places are counted from the right, so `whole` must be bare digits without a sign: 1234567 gives
// 1,234,567 with a comma.
QString grouped(const QString& whole, QChar separator)
{
    QString out;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += separator;
        out += whole[i];
    }
    return out;
}

// Fixed form without the sign: whole part (grouped on request), then `decimals` decimals.
QString fixedText(double value, int decimals, bool group, const TFormatSettings& fs)
{
    Decimal d = toDecimal(value);
    // The digits to keep are those before the point (the exponent) plus the decimals: 1234.567 at
    // two decimals keeps 4 + 2. Rounding can raise the exponent, so the loops below must use the
    // rounded d.
    d = roundedTo(d, d.exponent + decimals);
    QString whole;
    for (int i = 0; i < d.exponent; ++i)
        whole += digitAt(d, i);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    if (group && !fs.thousandSeparator.isNull())
        whole = grouped(whole, fs.thousandSeparator);
    QString text = whole;
    if (decimals > 0) {
        text += fs.decimalSeparator;
        for (int i = 0; i < decimals; ++i)
            text += digitAt(d, d.exponent + i);
    }
    return text;
}

// Lets convert leave out the sign when rounding has left nothing: -0.001 at two decimals prints
// 0.00, not -0.00.
bool isZeroText(const QString& digitsAndSeparators)
{
    for (QChar c : digitsAndSeparators)
        if (c.isDigit() && c != u'0')
            return false;
    return true;
}

// Scientific form "d.dddE+ddd" with `significant` digits in all.
QString scientificText(double value, int significant, const TFormatSettings& fs)
{
    const Decimal d = roundedTo(toDecimal(value), significant);
    QString text = digitAt(d, 0);
    if (significant > 1) {
        text += fs.decimalSeparator;
        for (int i = 1; i < significant; ++i)
            text += digitAt(d, i);
    }
    // One digit stands before the point here but none in Decimal, hence the - 1: 1234.5 at three
    // digits is 1.23E+003.
    const int exponent = d.digits.isEmpty() ? 0 : d.exponent - 1;
    text += exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
    text += QStringLiteral("%1").arg(std::abs(exponent), 3, 10, QLatin1Char('0'));
    return text;
}

// General form: the shorter of fixed and scientific, trailing zeros dropped.
QString generalText(double value, int significant, const TFormatSettings& fs)
{
    const Decimal d = roundedTo(toDecimal(value), significant);
    if (d.digits.isEmpty())
        return QStringLiteral("0");
    // Fixed form holds while the whole part fits the significant digits and at most four zeros
    // follow the point: 0.00001234 stays fixed, 0.000001234 becomes 1.234E-6, and 1234 at three
    // digits becomes 1.23E3.
    if (d.exponent > significant || d.exponent < -4) {
        QString text = d.digits.left(1);
        if (d.digits.size() > 1)
            text += fs.decimalSeparator + d.digits.mid(1);
        return text + u'E' + QString::number(d.exponent - 1);
    }
    QString whole;
    for (int i = 0; i < d.exponent; ++i)
        whole += digitAt(d, i);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString fraction;
    for (int i = std::max(d.exponent, 0); i < d.digits.size(); ++i)
        fraction += d.digits[i];
    if (d.exponent < 0)
        fraction.prepend(QString(-d.exponent, u'0'));
    return fraction.isEmpty() ? whole : whole + fs.decimalSeparator + fraction;
}

std::optional<double> readNumber(const QString& value, const TFormatSettings& fs)
{
    QString t = value.trimmed();
    // With a decimal comma, 1,5 and 1.5 read alike, while 1.234,5 ends up with two points and is
    // refused.
    if (fs.decimalSeparator != u'.')
        t.replace(fs.decimalSeparator, u'.');
    if (t.isEmpty())
        return std::nullopt;
    for (QChar c : t)
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return std::nullopt;
    bool ok = false;
    const double x = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(x))
        return std::nullopt;
    return x;
}

std::optional<qint64> readWholeNumber(const QString& value, const TFormatSettings& fs)
{
    const std::optional<double> x = readNumber(value, fs);
    // 12.0 counts as whole, 12.5 does not. The limit lies just below 2^53 (about 9.007e15), up to
    // which a double holds every whole number exactly.
    if (!x || std::trunc(*x) != *x || std::fabs(*x) > 9.0e15)
        return std::nullopt;
    return qint64(*x);
}

// The text of one conversion of value; nothing when the value does not fit it.
std::optional<QString> convert(const Conversion& c, const QString& value)
{
    const TFormatSettings& fs = FormatSettings();
    const QChar type = c.type.toLower();
    QString text;
    if (type == u's') {
        text = c.precision >= 0 ? value.left(c.precision) : value;
    } else if (type == u'd' || type == u'u' || type == u'x') {
        const std::optional<qint64> n = readWholeNumber(value, fs);
        if (!n || (type != u'd' && *n < 0))
            return std::nullopt;
        text = type == u'x' ? QString::number(*n, 16).toUpper() : QString::number(std::abs(*n));
        // Precision is a minimum digit count here, and the sign is added after the zeros, so -42
        // with %.5d gives -00042.
        if (c.precision > text.size())
            text = QString(c.precision - text.size(), u'0') + text;
        if (*n < 0)
            text.prepend(u'-');
    } else {
        const std::optional<double> x = readNumber(value, fs);
        if (!x)
            return std::nullopt;
        // The text functions get the magnitude; the sign can be decided only once the rounded
        // digits are known.
        const double v = std::fabs(*x);
        if (type == u'f' || type == u'n') {
            text = fixedText(v, c.precision >= 0 ? c.precision : 2, type == u'n', fs);
        } else if (type == u'e') {
            text = scientificText(v, c.precision >= 1 ? std::min(c.precision, 18) : 15, fs);
        } else if (type == u'g') {
            text = generalText(v, c.precision >= 1 ? std::min(c.precision, 18) : 15, fs);
        } else if (type == u'm') {
            const QString amount = fixedText(v, c.precision >= 0 ? c.precision : fs.currencyDecimals, true, fs);
            // Positive "$1", negative "($1)".
            text = fs.currencyString + amount;
            if (*x < 0 && !isZeroText(amount))
                return QStringLiteral("(") + text + u')';
            return text;
        } else {
            return std::nullopt;
        }
        if (*x < 0 && !isZeroText(text))
            text.prepend(u'-');
    }
    return text;
}

QString padded(const QString& text, const Conversion& c)
{
    // Width is a minimum in characters: longer text is not cut, and the -1 of an absent width also
    // returns here.
    if (c.width <= text.size())
        return text;
    const QString fill(c.width - text.size(), u' ');
    return c.leftJustify ? text + fill : fill + text;
}

// Reads a conversion starting after the '%' at `i`; advances `i` past it. False when it cannot be read.
bool readConversion(const QString& format, qsizetype& i, Conversion& c)
{
    auto number = [&](int& out) {
        const qsizetype start = i;
        while (i < format.size() && format[i].isDigit())
            ++i;
        if (i == start)
            return false;
        out = format.mid(start, i - start).toInt();
        return true;
    };
    int first = -1;
    const qsizetype start = i;
    // Leading digits are an index only when a colon follows. In %0:8.2f the 0 is the index; in
    // %8.2f the 8 is no index, so i goes back and the same digits are read again as the width.
    if (number(first) && i < format.size() && format[i] == u':') {
        c.index = first;
        ++i;
    } else {
        i = start;
    }
    if (i < format.size() && format[i] == u'-') {
        c.leftJustify = true;
        ++i;
    }
    number(c.width);
    if (i < format.size() && format[i] == u'.') {
        ++i;
        // Unlike the width, whose absence just leaves -1, a point must have digits after it: %.f
        // is unreadable.
        if (!number(c.precision))
            return false;
    }
    if (i >= format.size())
        return false;
    c.type = format[i++];
    return QStringLiteral("duxefgnmsDUXEFGNMS").contains(c.type);
}

}  // namespace

LineFormatResult FormatLabelLine(const QString& value, const QString& format)
{
    if (format.isEmpty())
        return {.text = value};
    QString out;
    int nextValue = 0;  // a line has one value, number 0
    for (qsizetype i = 0; i < format.size();) {
        const QChar ch = format[i++];
        if (ch != u'%') {
            out += ch;
            continue;
        }
        if (i < format.size() && format[i] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        Conversion c;
        if (!readConversion(format, i, c))
            return {.text = value, .problem = tr("The line format \"%1\" cannot be read.").arg(format)};
        // An unindexed conversion takes the value after the last one used. So "%s %0:s" prints the
        // value twice, while "%s %s" asks for value 1 and is refused.
        const int valueNo = c.index >= 0 ? c.index : nextValue;
        nextValue = valueNo + 1;
        if (valueNo != 0)
            return {.text = value, .problem = tr("The line format \"%1\" asks for more than one value.").arg(format)};
        // Tested only after the conversion has been read, so a bad format is reported for an empty
        // value too.
        if (value.isEmpty())
            continue;
        const std::optional<QString> text = convert(c, value);
        // The text built so far is dropped: a line prints either fully formatted or as the bare
        // value.
        if (!text)
            return {.text = value, .problem = tr("\"%1\" does not suit the line format \"%2\".").arg(value, format)};
        out += padded(*text, c);
    }
    return {.text = out};
}
