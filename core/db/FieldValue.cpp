// Field value conversion: what a value typed by the user, given by the program or carried by a
// restructure becomes in a field.
#include "FieldValue.h"

#include "Currency.h"
#include "Exceptions.h"
#include "SqlDialect.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <limits>

namespace {

// message holds "%1" for the text refused.
[[noreturn]] void notValid(const QString& text, const char* message)
{
    // The message arrives untranslated. Callers mark it with QT_TRANSLATE_NOOP under the same
    // "Kvel" context, or the look-up here would not find its translation.
    throw EConvertError(QCoreApplication::translate("Kvel", message).arg(text));
}

// All four texts are filled in by one arg call, so a percent sign in the value or field name is
// not taken for a placeholder. Callers rely on this not returning.
[[noreturn]] void outOfRange(const QString& valueText, const QString& fieldName, const QString& low,
                             const QString& high)
{
    throw EConvertError(
        QCoreApplication::translate("Kvel", "%1 is not a valid value for field '%2'. The allowed range is %3 to %4.")
            .arg(valueText, fieldName, low, high));
}

// Beyond these a double no longer converts to a 64-bit integer (2^63 itself is out).
constexpr double TwoTo63 = 9223372036854775808.0;

// Bool and Currency are left out on purpose: callers must treat them separately where they matter.
bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isFloating(const QVariant& v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// Halving, rounding and doubling lands on the even neighbour: 2.5 gives round(1.25) = 1 and so 2,
// and 3.5 gives round(1.75) = 2 and so 4. NaN and infinities fail the 0.5 test and come back
// unchanged, so callers must check before casting.
double roundHalfEven(double x)
{
    const double r = std::round(x);  // halves away from zero
    if (std::fabs(x - std::trunc(x)) == 0.5)
        return 2.0 * std::round(x / 2.0);
    return r;
}

// Currency to whole units, halves to even.
qint64 wholeUnits(Currency c)
{
    // Integer arithmetic avoids the rounding a double would bring in. Division cuts towards zero:
    // 2.5 leaves n = 2, which is even and stays, while -3.5 leaves n = -3, which is odd and
    // becomes -4. The step takes its sign from raw because n is 0 for amounts such as -0.75.
    const qint64 raw = c.raw();
    qint64 n = raw / Currency::Scale;
    const qint64 twice = 2 * std::abs(raw % Currency::Scale);
    if (twice > Currency::Scale || (twice == Currency::Scale && n % 2 != 0))
        n += raw < 0 ? -1 : 1;
    return n;
}

QString numberText(double x)
{
    // Gives the shortest text that reads back as the same double, so a message shows the number as
    // entered rather than with stray digits.
    return QString::number(x, 'g', QLocale::FloatingPointShortest);
}

// Replaces the blank between date and time by the ISO 'T', as stored texts and typed values may have it.
QString isoDateTimeText(const QVariant& v)
{
    QString s = v.toString().trimmed();
    // Index 10 is the place just after a date written yyyy-MM-dd. A text with only a date has 10
    // characters and is left alone.
    if (s.size() > 10 && s[10] == u' ')
        s[10] = u'T';
    return s;
}

QDate toDate(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString s = v.toString().trimmed();
    // A text is tried as a plain date first, then as a date with time, whose time part is dropped.
    QDate d = QDate::fromString(s, Qt::ISODate);
    if (!d.isValid())
        d = QDateTime::fromString(isoDateTimeText(v), Qt::ISODateWithMs).date();
    if (!d.isValid())
        notValid(s, QT_TRANSLATE_NOOP("Kvel", "'%1' is not a valid date"));
    return d;
}

// Under Stored a number outside the field's range throws. Otherwise it passes through, or stops at
// the nearest 64-bit limit, so that it still compares properly: 300 against a Byte field stays
// 300. Text that is not a number throws in both uses.
qint64 toInteger(const FieldDef& def, const QVariant& value, ConversionUse use)
{
    const IntegerRange range = integerRangeOf(def.type);
    const bool stored = use == ConversionUse::Stored;
    const auto check = [&](qint64 n, const QString& shown) {
        if (stored && (n < range.low || n > range.high))
            outOfRange(shown, def.name, QString::number(range.low), QString::number(range.high));
        return n;
    };
    // No range check is needed, as 0 and 1 fit every integer type.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (isFloating(value)) {
        const double x = value.toDouble();
        // Must come before the limit tests: comparisons with NaN are false, so it would slip past
        // them into a cast with no defined result.
        if (std::isnan(x))
            notValid(QStringLiteral("NAN"), QT_TRANSLATE_NOOP("Kvel", "'%1' is not a valid integer value"));
        const double r = roundHalfEven(x);
        // The limits are uneven because -2^63 fits in a qint64 and 2^63 does not.
        if (r >= TwoTo63 || r < -TwoTo63) {
            if (stored)
                outOfRange(numberText(x), def.name, QString::number(range.low), QString::number(range.high));
            return r > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        }
        // The range is checked after rounding, but the message shows the number given: for a Byte
        // field 254.5 becomes 254 and fits, while 255.5 becomes 256 and is refused as 255.5.
        return check(qint64(r), numberText(x));
    }
    if (value.typeId() == qMetaTypeId<Currency>()) {
        const Currency c = value.value<Currency>();
        return check(wholeUnits(c), c.toString());
    }
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
        const quint64 u = value.toULongLong();
        // Tested while still unsigned, since the cast would turn such a number negative.
        if (u > quint64(std::numeric_limits<qint64>::max())) {
            if (stored)
                outOfRange(QString::number(u), def.name, QString::number(range.low), QString::number(range.high));
            return std::numeric_limits<qint64>::max();
        }
        return check(qint64(u), QString::number(u));
    }
    if (isNumeric(value))
        return check(value.toLongLong(), value.toString());
    bool ok = false;
    const QString text = value.toString().trimmed();
    // Text is stricter than a double: "2.5" is refused here, not rounded. Digits beyond 64 bits
    // also fail to parse, so they get the message for invalid text and not the one for the range.
    const qint64 n = text.toLongLong(&ok);
    if (!ok)
        notValid(value.toString(), QT_TRANSLATE_NOOP("Kvel", "'%1' is not a valid integer value"));
    return check(n, text);
}

QVariant toCurrency(const FieldDef& def, const QVariant& value, ConversionUse use)
{
    // The largest whole amount whose scaled raw value still fits in 64 bits.
    const qint64 maxUnits = std::numeric_limits<qint64>::max() / Currency::Scale;
    // For a comparison, an amount too large becomes the lowest or highest Currency, chosen by the
    // minus sign of its text; otherwise it throws. The lower limit shown is one raw step above the
    // minimum, which makes the range in the message symmetric.
    const auto refuse = [&](const QString& shown) -> QVariant {
        if (use == ConversionUse::Compared)
            return QVariant::fromValue(shown.startsWith(u'-') ? Currency::fromRaw(std::numeric_limits<qint64>::min())
                                                              : Currency::fromRaw(std::numeric_limits<qint64>::max()));
        outOfRange(shown, def.name, Currency::fromRaw(std::numeric_limits<qint64>::min() + 1).toString(4),
                   Currency::fromRaw(std::numeric_limits<qint64>::max()).toString(4));
    };
    if (value.typeId() == qMetaTypeId<Currency>())
        return value;
    if (isFloating(value)) {
        const double x = value.toDouble();
        // The exception from fromDouble is caught so that the user sees the field name and range,
        // or the comparison gets its limit value.
        try {
            return QVariant::fromValue(Currency::fromDouble(x));
        } catch (const EConvertError&) {
            return refuse(numberText(x));
        }
    }
    if (value.typeId() == QMetaType::Bool)
        return QVariant::fromValue(Currency::fromUnits(value.toBool() ? 1 : 0));
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
        const quint64 u = value.toULongLong();
        if (u > quint64(maxUnits))
            return refuse(QString::number(u));
        return QVariant::fromValue(Currency::fromUnits(qint64(u)));
    }
    if (isNumeric(value)) {
        const qint64 n = value.toLongLong();
        // Checked before fromUnits so that scaling cannot overflow.
        if (n > maxUnits || n < -maxUnits)
            return refuse(QString::number(n));
        return QVariant::fromValue(Currency::fromUnits(n));
    }
    const auto c = Currency::parse(value.toString().trimmed());
    if (!c)
        notValid(value.toString(), QT_TRANSLATE_NOOP("Kvel", "'%1' is not a valid currency value"));
    return QVariant::fromValue(*c);
}

}  // namespace

QString ValueAsText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Fifteen digits hide binary noise: 0.1 + 0.2 reads 0.3, where the shortest exact text would
    // be 0.30000000000000004.
    case QMetaType::Double:
    case QMetaType::Float: return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate);
    // Milliseconds are kept here and for date-times, unlike in Field::asString, which shows whole
    // seconds.
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case QMetaType::QByteArray: return QString::fromUtf8(value.toByteArray());
    default:
        // Currency gets its type id at run time, so it cannot be a case label.
        if (value.typeId() == qMetaTypeId<Currency>())
            return value.value<Currency>().toString();
        return value.toString();
    }
}

IntegerRange integerRangeOf(FieldType type)
{
    switch (type) {
    case FieldType::Byte: return {0, 255};
    case FieldType::Int8: return {-128, 127};
    case FieldType::Int16: return {-32768, 32767};
    case FieldType::Int32: return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    // Unsigned 32-bit range: AutoInc reaches 4294967295, about twice the top of Int32.
    case FieldType::AutoInc: return {0, std::numeric_limits<quint32>::max()};
    default: return {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    }
}

qint64 RoundToWhole(double value, const QString& fieldName)
{
    const double r = roundHalfEven(value);
    // The finite test catches NaN, which the two limit tests would let through. There is no
    // comparison mode here: whatever does not fit throws.
    if (!std::isfinite(r) || r >= TwoTo63 || r < -TwoTo63)
        outOfRange(numberText(value), fieldName, QString::number(std::numeric_limits<qint64>::min()),
                   QString::number(std::numeric_limits<qint64>::max()));
    return qint64(r);
}

// Turns a value into the type the field holds, or an invalid QVariant for null. Text that cannot
// be read as the target type throws EConvertError, so a caller should convert before changing its
// own state.
QVariant ConvertToFieldType(const FieldDef& def, const QVariant& value, ConversionUse use)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    const bool isText = value.typeId() == QMetaType::QString;
    // An empty text means null except in ShortString and BlobMemo, where it remains a value.
    // Blanks alone are not empty: "  " on an integer field goes on to the parser and throws.
    if (isText && value.toString().isEmpty() && def.type != FieldType::ShortString
        && def.type != FieldType::BlobMemo)
        return QVariant();
    switch (def.type) {
    case FieldType::Boolean: {
        if (value.typeId() == QMetaType::Bool || isNumeric(value))
            return value.toBool();
        // Tests the raw amount, so 0.25 is true although it has no whole unit.
        if (value.typeId() == qMetaTypeId<Currency>())
            return value.value<Currency>().raw() != 0;
        const QString s = value.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0
            || s == QLatin1String("1"))
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0
            || s == QLatin1String("0"))
            return false;
        // Does not return, so control cannot run on into the integer cases.
        notValid(s, QT_TRANSLATE_NOOP("Kvel", "'%1' is not a valid Boolean value"));
    }
    case FieldType::Byte:
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::AutoInc:
        return toInteger(def, value, use);
    case FieldType::Double: {
        if (value.typeId() == qMetaTypeId<Currency>())
            return value.value<Currency>().toDouble();
        if (isNumeric(value) || value.typeId() == QMetaType::Bool)
            return value.toDouble();
        bool ok = false;
        const double x = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            notValid(value.toString(), QT_TRANSLATE_NOOP("Kvel", "'%1' is not a valid floating point value"));
        return x;
    }
    case FieldType::Currency:
        return toCurrency(def, value, use);
    case FieldType::Date:
        return toDate(value);
    case FieldType::Time: {
        if (value.typeId() == QMetaType::QTime)
            return value;
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().time();
        const QTime t = QTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
        if (!t.isValid())
            notValid(value.toString(), QT_TRANSLATE_NOOP("Kvel", "'%1' is not a valid time"));
        return t;
    }
    case FieldType::DateTime: {
        if (value.typeId() == QMetaType::QDateTime)
            return value;
        if (value.typeId() == QMetaType::QDate)
            return QDateTime(value.toDate(), QTime(0, 0));
        const QString s = value.toString().trimmed();
        QDateTime dt = QDateTime::fromString(isoDateTimeText(value), Qt::ISODateWithMs);
        // Text that does not read as date and time is tried as a bare date and taken as midnight.
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(s, Qt::ISODate);
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
        if (!dt.isValid())
            notValid(s, QT_TRANSLATE_NOOP("Kvel", "'%1' is not a valid date and time"));
        return dt;
    }
    case FieldType::ShortString:
        // The conversion uses def.size only here, so a definition built for a ShortString target
        // must carry its size, unlike the temporary ones Field makes for numbers.
        return SqlDialect::cutText(ValueAsText(value), def.size);
    case FieldType::BlobMemo:
        return ValueAsText(value);
    case FieldType::BlobGraphic:
        return value.toByteArray();
    }
    // Each case above returns or throws, so this is reached only by a type outside the enum, whose
    // value passes unchanged.
    return value;
}
