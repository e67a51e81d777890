// Field selection, widths and value texts of the table exports.
#include "ExportFields.h"

#include "CodePages.h"
#include "Currency.h"
#include "SqlDialect.h"  // Currency as a QVariant type
#include "DateText.h"
#include "DateTime.h"
#include "FormatSettings.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr int MemoFixedWidth = 40;
constexpr int MemoDbfWidth = 254;
// Widths are held in one byte in both files.
constexpr int MaxColumnWidth = 255;

// Fills a text of eight colons with digit pairs at 0, 3 and 6, so the colons at 2 and 5 are what
// remains of it: 9:05:07 gives "09:05:07". Milliseconds are dropped.
QString timeText(QTime time)
{
    const int parts[3] = {time.hour(), time.minute(), time.second()};
    QString text(8, QLatin1Char(':'));
    for (int i = 0; i < 3; ++i) {
        text[i * 3] = QLatin1Char(char('0' + parts[i] / 10));
        text[i * 3 + 1] = QLatin1Char(char('0' + parts[i] % 10));
    }
    return text;
}

// Dates of a table repeat, and their format is the slow part of a large export: the texts of recent
// days are kept, for the date format they were made with.
QString dateText(QDate date)
{
    struct Entry {
        // Marks an empty slot: no valid date has this day number, so a slot that was never filled
        // cannot pass for a real date.
        qint64 day = std::numeric_limits<qint64>::min();
        QString text;
    };
    constexpr qint64 Slots = 1024;
    // One cache per thread, so threads that export at the same time need no lock.
    thread_local std::array<Entry, Slots> cache;
    thread_local QString cachedFormat;
    const QString& format = FormatSettings().shortDateFormat;
    // The slots are keyed by day alone, so texts made with another format must all go before the
    // first lookup with the new one.
    if (format != cachedFormat) {
        cache.fill(Entry{});
        cachedFormat = format;
    }
    const qint64 day = date.toJulianDay();
    // Each day has one possible slot, and days 1024 apart replace each other: day 2460000 and day
    // 2461024 both go to slot 352. Adding Slots before the second remainder keeps the index from
    // being negative for days before Julian day 0.
    Entry& entry = cache[size_t(((day % Slots) + Slots) % Slots)];
    if (entry.day != day) {
        entry.day = day;
        entry.text = DateText::format(format, DateTimeConv::fromDate(date));
    }
    return entry.text;
}

// Money with '.' and no trailing zeros among its four decimals: "12.5", "3", "-0.0001".
void appendCurrency(QByteArray& out, Currency value)
{
    const qint64 raw = value.raw();
    // The smallest qint64 has no positive counterpart, so negating it directly would overflow.
    // Adding 1 first, negating, and adding the 1 back as unsigned gives the right magnitude for
    // every value.
    const quint64 magnitude = raw < 0 ? quint64(-(raw + 1)) + 1 : quint64(raw);
    char buffer[32];
    char* end = buffer;
    // The sign is written on its own because the whole part may be 0 and would lose it: -0.0001
    // has the raw value -1 and the whole part 0.
    if (raw < 0)
        *end++ = '-';
    end = std::to_chars(end, buffer + sizeof buffer, magnitude / quint64(Currency::Scale)).ptr;
    quint64 fraction = magnitude % quint64(Currency::Scale);
    if (fraction != 0) {
        *end++ = '.';
        // Writes decimals from the highest down and stops when nothing is left, which drops
        // trailing zeros but keeps leading ones. Raw 125000 leaves the fraction 5000 and writes
        // "5", for "12.5"; raw 1 writes "0001".
        for (quint64 digit = Currency::Scale / 10; digit > 0 && fraction != 0; digit /= 10) {
            *end++ = char('0' + fraction / digit);
            fraction %= digit;
        }
    }
    AppendBytes(out, buffer, end - buffer);
}

// Goes through appendCurrency so that GetFieldText and the direct byte path of AppendFieldText
// give the same digits.
QString currencyText(Currency value)
{
    QByteArray bytes;
    appendCurrency(bytes, value);
    return QString::fromLatin1(bytes);
}

template<typename Integer>
void appendInteger(QByteArray& out, Integer value)
{
    // A 64-bit integer takes at most 20 characters with its sign, so to_chars cannot run out of
    // room here.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    AppendBytes(out, buffer, result.ptr - buffer);
}

// As printf's "%.15g". A double whose shortest exact text has at most 15 digits (most stored values)
// reads the same rounded to 15 digits, so those digits are laid out directly; the rest go through the
// slower rounding conversion, as do the subnormal numbers, which hold fewer digits.
char* formatDouble(char* first, char* last, double value)
{
    if (value != 0.0 && std::fabs(value) < std::numeric_limits<double>::min())
        return std::to_chars(first, last, value, std::chars_format::general, 15).ptr;
    char digits[32];
    // Without a precision, to_chars gives the fewest digits that read back as the same double, at
    // most 17 of them.
    const auto shortest = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific);
    // "-d.ddde+XX": sign, digits without the point, decimal exponent.
    const char* p = digits;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char mantissa[20];
    int count = 0;
    for (; p != shortest.ptr && *p != 'e'; ++p) {
        if (*p == '.')
            continue;
        // Infinity and NaN come out as letters and leave for the general conversion here. The
        // limit of 17 also keeps the writes inside mantissa.
        if (count == 17 || *p < '0' || *p > '9')
            return std::to_chars(first, last, value, std::chars_format::general, 15).ptr;
        mantissa[count++] = *p;
    }
    // More than 15 digits need real rounding: 0.1 + 0.2 has the shortest text 0.30000000000000004,
    // which the general conversion turns into "0.3".
    if (count > 15 || p == shortest.ptr)
        return std::to_chars(first, last, value, std::chars_format::general, 15).ptr;
    int exponent = 0;
    // from_chars accepts a minus sign but no plus sign, so a '+' after the 'e' is stepped over.
    std::from_chars(p + 1 + (p[1] == '+'), shortest.ptr, exponent);

    char* out = first;
    if (negative)
        *out++ = '-';
    // The rule of %g for 15 digits: scientific form below 1e-4 and from 1e15 on, plain digits
    // between. The exponent gets at least two digits, so 0.00001 is written "1e-05".
    if (exponent < -4 || exponent >= 15) {
        *out++ = mantissa[0];
        if (count > 1) {
            *out++ = '.';
            out = std::copy(mantissa + 1, mantissa + count, out);
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10)
            *out++ = '0';
        return std::to_chars(out, last, magnitude).ptr;
    }
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        // For 0.00125 the digits are 125 and the exponent is -3: two zeros follow the point, then
        // the digits.
        out = std::fill_n(out, -exponent - 1, '0');
        return std::copy(mantissa, mantissa + count, out);
    }
    // The number of digits before the point. 1500 has the digits 15 and whole 4, so two zeros are
    // added; 12.5 has the digits 125 and whole 2, so the point goes after "12". Zero itself has
    // one digit and exponent 0 and comes out as "0".
    const int whole = exponent + 1;
    if (count <= whole) {
        out = std::copy(mantissa, mantissa + count, out);
        return std::fill_n(out, whole - count, '0');
    }
    out = std::copy(mantissa, mantissa + whole, out);
    *out++ = '.';
    return std::copy(mantissa + whole, mantissa + count, out);
}

void appendDouble(QByteArray& out, double value)
{
    char buffer[64];
    AppendBytes(out, buffer, formatDouble(buffer, buffer + sizeof buffer, value) - buffer);
}

// Appends the text as Windows-1252. It starts out as if all were ASCII, one byte a character, and
// at the first other character cuts out back to its old size and converts the whole text instead,
// so no half-written text remains.
void appendText(QByteArray& out, const QString& text)
{
    const qsizetype at = out.size();
    out.resize(at + text.size());
    // Taken after the resize, which may move the array's memory.
    char* bytes = out.data() + at;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            out.resize(at);
            out.append(CodePage::toWindows1252(text));
            return;
        }
        *bytes++ = char(c.unicode());
    }
}

// As printf's "%.<significantDigits>g", whatever the locale.
QString floatText(double value, int significantDigits = 15)
{
    char buffer[64];
    char* end = significantDigits == 15 ? formatDouble(buffer, buffer + sizeof buffer, value)
                                        : std::to_chars(buffer, buffer + sizeof buffer, value,
                                                        std::chars_format::general, significantDigits)
                                              .ptr;
    return QString::fromLatin1(buffer, end - buffer);
}

// A numeric text laid into width characters (field rule 4 and FormatFixedField's promise).
QString fitNumber(const FieldDef& field, const QVariant& value, QString text, int width)
{
    // A number too wide for its column loses precision before it is given up. In 16 characters,
    // -0.123456789012345 (18 characters) still takes 17 with 14 digits and fits with 13, as
    // -0.1234567890123.
    if (text.size() > width && !value.isNull()) {
        if (field.type == FieldType::Double) {
            const double v = value.toDouble();
            for (int digits = 14; digits > 0 && text.size() > width; --digits)
                text = floatText(v, digits);
        } else if (field.type == FieldType::Currency) {
            const Currency v = value.value<Currency>();
            for (int decimals = 3; decimals >= 0 && text.size() > width; --decimals)
                text = v.toString(decimals);
        }
        // Integers come here directly, since they have no digits to spare. Asterisks are needed
        // because PadToWidthLeft keeps the first width characters: a number cut that way would
        // read as a different, smaller one.
        if (text.size() > width)
            text = QString(width, QLatin1Char('*'));
    }
    return PadToWidthLeft(text, width);
}

// Lays a value into exactly width characters. Right-aligned types go through fitNumber, which does
// not cut a number; other texts are padded on the right, and cut at the end when too long.
QString formatColumn(const FieldDef& field, const QVariant& value, int width)
{
    const QString text = GetFieldText(field, value);
    if (IsRightAligned(field.type))
        return fitNumber(field, value, text, width);
    return PadToWidthRight(text, width);
}

}  // namespace

QString ExportFileExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Csv:
        return QStringLiteral(".csv");
    case ExportFormat::FixedText:
    case ExportFormat::TabText:
        return QStringLiteral(".txt");
    case ExportFormat::Dbase:
        return QStringLiteral(".dbf");
    case ExportFormat::Excel:
        return QStringLiteral(".xls");
    }
    return {};
}

// Graphics are left out of every format and memos go to dBASE files only. ExportedFields applies
// this to a whole field list and keeps its order.
bool IsExportedField(FieldType type, ExportFormat format)
{
    switch (type) {
    case FieldType::BlobGraphic:
        return false;
    case FieldType::BlobMemo:
        return format == ExportFormat::Dbase;
    default:
        return true;
    }
}

QList<FieldDef> ExportedFields(const QList<FieldDef>& fields, ExportFormat format)
{
    QList<FieldDef> out;
    for (const FieldDef& f : fields) {
        if (IsExportedField(f.type, format))
            out.append(f);
    }
    return out;
}

// The fixed column width in characters, which formatColumn then enforces. Boolean needs 5 for
// "False", Int32 needs 11 for "-2147483648", and Time needs the 8 characters of timeText.
int ExportFieldWidth(const FieldDef& field)
{
    switch (field.type) {
    case FieldType::Byte:
    case FieldType::Int8:
    case FieldType::Boolean:
        return 5;
    case FieldType::Int16:
        return 6;  // "-32768"
    case FieldType::Int32:
        return 11;
    case FieldType::Double:
    case FieldType::Currency:
        return 16;
    case FieldType::Date:
    case FieldType::AutoInc:
        return 10;
    case FieldType::Time:
        return 8;
    case FieldType::DateTime:
        return 20;
    case FieldType::BlobMemo:
    case FieldType::BlobGraphic:
        return MemoFixedWidth;
    case FieldType::ShortString:
        break;
    }
    // Text fields take their declared size within the limits: a size of 0 gives a column of 1, a
    // size of 300 one of 255.
    return qBound(1, field.size, MaxColumnWidth);
}

// As ExportFieldWidth but for two kinds of field. One character is enough for a Boolean, since
// PadToWidthRight leaves the first letter of "True" or "False"; memos get a wider column than in
// the fixed text.
int DbfFieldWidth(const FieldDef& field)
{
    switch (field.type) {
    case FieldType::Boolean:
        return 1;
    case FieldType::BlobMemo:
    case FieldType::BlobGraphic:
        return MemoDbfWidth;
    default:
        return ExportFieldWidth(field);
    }
}

bool IsRightAligned(FieldType type)
{
    return isNumericType(type);
}

// AutoInc is the exception: it is right-aligned as a number in text columns but becomes a text
// cell in a worksheet, through GetFieldText.
bool IsSheetNumber(FieldType type)
{
    return IsRightAligned(type) && type != FieldType::AutoInc;
}

// The value's own type chooses the form, not the field's; the field type matters only for a
// floating-point value in a Currency field, which is written as money. AppendFieldText writes the
// same text as bytes, so a change of form here has to be made there too.
QString GetFieldText(const FieldDef& field, const QVariant& value)
{
    if (value.isNull())
        return {};
    QString text;
    if (value.metaType() == QMetaType::fromType<Currency>()) {
        text = currencyText(value.value<Currency>());
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            text = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            text = field.type == FieldType::Currency ? currencyText(Currency::fromDouble(value.toDouble()))
                                                     : floatText(value.toDouble());
            break;
        case QMetaType::QDate:
            text = dateText(value.toDate());
            break;
        case QMetaType::QTime:
            // A time that is none (a damaged stored time) writes nothing, as a date that is none does.
            if (value.toTime().isValid())
                text = timeText(value.toTime());
            break;
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            text = dateText(dt.date()) + QLatin1Char(' ') + timeText(dt.time());
            break;
        }
        default:
            text = value.toString();
            break;
        }
    }
    // Applies to every kind of value, and AppendFieldText relies on it: it sends texts that are
    // too long through here to be cut.
    if (text.size() > MaxFieldTextLength)
        text.truncate(MaxFieldTextLength);
    return text;
}

// Writes the common types straight from the variant's storage, without building a QString for each
// value; all others take the text of GetFieldText.
void AppendFieldText(QByteArray& out, const FieldDef& field, const QVariant& value)
{
    // Null values are invalid variants; a null text or date held in a variant also writes nothing,
    // through the paths below.
    if (!value.isValid())
        return;
    // The pointer has no type of its own, so each case below must cast it to exactly the type its
    // typeId names.
    const void* data = value.constData();
    switch (value.typeId()) {
    case QMetaType::LongLong:
        appendInteger(out, *static_cast<const qlonglong*>(data));
        return;
    case QMetaType::Int:
        appendInteger(out, *static_cast<const int*>(data));
        return;
    case QMetaType::Bool:
        out.append(*static_cast<const bool*>(data) ? "True" : "False");
        return;
    case QMetaType::Double:
        if (field.type == FieldType::Currency)
            appendCurrency(out, Currency::fromDouble(*static_cast<const double*>(data)));
        else
            appendDouble(out, *static_cast<const double*>(data));
        return;
    case QMetaType::QString: {
        const QString& text = *static_cast<const QString*>(data);
        if (text.size() <= MaxFieldTextLength) {
            appendText(out, text);
            return;
        }
        break;
    }
    default:
        if (value.metaType() == QMetaType::fromType<Currency>()) {
            appendCurrency(out, *static_cast<const Currency*>(data));
            return;
        }
        break;
    }
    out.append(CodePage::toWindows1252(GetFieldText(field, value)));
}

namespace {

// The digits of bytes[from, from + count); -1 when one is no digit.
int storedDigits(const char* bytes, int from, int count)
{
    int n = 0;
    for (int i = from; i < from + count; ++i) {
        if (bytes[i] < '0' || bytes[i] > '9')
            return -1;
        n = n * 10 + (bytes[i] - '0');
    }
    return n;
}

// A stored date "yyyy-MM-dd" (what follows is not read); invalid when the text is not one.
QDate storedDate(const StoredValue& value)
{
    const char* s = value.bytes;
    // The size is tested first, so that the fixed positions read afterwards lie inside the text.
    if (value.size < 10 || s[4] != '-' || s[7] != '-')
        return {};
    const int year = storedDigits(s, 0, 4), month = storedDigits(s, 5, 2), day = storedDigits(s, 8, 2);
    // QDate accepts negative years, so a -1 from storedDigits must not reach it as a year. Day and
    // month ranges are left to QDate: 2024-02-30 comes back invalid, which the callers test.
    if (year < 0 || month < 0 || day < 0)
        return {};
    return QDate(year, month, day);
}

// Whether bytes[at, at + 8) is a valid stored time "HH:mm:ss", the part of it written.
bool isStoredTime(const StoredValue& value, qsizetype at)
{
    if (value.size - at < 8)
        return false;
    const char* s = value.bytes + at;
    if (s[2] != ':' || s[5] != ':')
        return false;
    const int hour = storedDigits(s, 0, 2), minute = storedDigits(s, 3, 2), second = storedDigits(s, 6, 2);
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

bool isAscii(const char* bytes, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        // char may be signed, and a byte from 0x80 up would then be negative and pass the
        // comparison without the cast.
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    }
    return true;
}

// A stored text written as it stands; false (nothing written) for the texts the typed path has to
// read: those not in plain ASCII, too long, or not in the field type's stored form.
bool appendStoredText(QByteArray& out, const FieldDef& field, const StoredValue& value)
{
    switch (field.type) {
    case FieldType::ShortString:
    case FieldType::BlobMemo:
        // ASCII: one byte a character, in UTF-8 as in Windows-1252.
        if (value.size > MaxFieldTextLength || !isAscii(value.bytes, value.size))
            return false;
        AppendBytes(out, value.bytes, value.size);
        return true;
    case FieldType::Date: {
        const QDate date = storedDate(value);
        if (!date.isValid())
            return false;
        // The stored order is year first, while the export uses the user's short date format, so a
        // date is parsed and written anew. A time is already in the form timeText gives and is
        // copied.
        appendText(out, dateText(date));
        return true;
    }
    case FieldType::Time:
        if (!isStoredTime(value, 0))
            return false;
        AppendBytes(out, value.bytes, 8);
        return true;
    case FieldType::DateTime: {
        // "yyyy-MM-dd HH:mm:ss.zzz"; a date alone is midnight.
        const QDate date = storedDate(value);
        if (!date.isValid())
            return false;
        // Ten characters of date and one separator put the time at index 11. "2024-05-01" has 10
        // characters and gets 00:00:00; of "2024-05-01 13:45:10.250" the 8 characters from index
        // 11 are copied, without the milliseconds.
        const bool withTime = value.size > 11;
        if (withTime && !isStoredTime(value, 11))
            return false;
        appendText(out, dateText(date));
        AppendBytes(out, " ", 1);
        AppendBytes(out, withTime ? value.bytes + 11 : "00:00:00", 8);
        return true;
    }
    // Numbers and Booleans stored as text are not copied unread; they go through StoredFieldValue.
    default:
        return false;
    }
}

}  // namespace

QVariant StoredFieldValue(const FieldDef& field, const StoredValue& value)
{
    static const SqlDialect sqlite(DatabaseEngine::SQLite);
    QVariant stored;
    switch (value.kind) {
    case StoredValue::Kind::Null:
        break;
    case StoredValue::Kind::Integer:
        stored = qlonglong(value.integer);
        break;
    case StoredValue::Kind::Real:
        stored = value.real;
        break;
    case StoredValue::Kind::Text:
        stored = QString::fromUtf8(value.bytes, value.size);
        break;
    case StoredValue::Kind::Blob:
        stored = QByteArray(value.bytes, value.size);
        break;
    }
    return sqlite.fromStorage(field, stored);
}

// Shortcut around StoredFieldValue for values stored in the form expected for their field. Each
// shortcut must write the same bytes as the typed path at the end, since which one runs depends
// only on how a value happens to be stored.
void AppendStoredFieldText(QByteArray& out, const FieldDef& field, const StoredValue& value)
{
    switch (value.kind) {
    case StoredValue::Kind::Null:
        return;
    case StoredValue::Kind::Integer:
        switch (field.type) {
        case FieldType::Boolean:
            if (value.integer != 0)
                AppendBytes(out, "True", 4);
            else
                AppendBytes(out, "False", 5);
            return;
        case FieldType::Byte:
        case FieldType::Int8:
        case FieldType::Int16:
        case FieldType::Int32:
        case FieldType::AutoInc:
            appendInteger(out, qlonglong(value.integer));
            return;
        case FieldType::Currency:
            // An integer in a Currency field is the raw scaled amount, not whole units: 125000 is
            // written as 12.5.
            appendCurrency(out, Currency::fromRaw(value.integer));
            return;
        default:
            break;
        }
        break;
    case StoredValue::Kind::Real:
        // A real number in any other field, Currency included, takes the typed path.
        if (field.type == FieldType::Double) {
            appendDouble(out, value.real);
            return;
        }
        break;
    case StoredValue::Kind::Text:
        if (appendStoredText(out, field, value))
            return;
        break;
    case StoredValue::Kind::Blob:
        break;
    }
    // Anything else (a value stored in another form than its field's) as the cursor would type it.
    AppendFieldText(out, field, StoredFieldValue(field, value));
}

// The result has exactly width characters: shorter texts are filled up at the end, longer ones
// lose their end.
QString PadToWidthRight(const QString& text, int width, QChar pad)
{
    if (text.size() >= width)
        return text.left(width);
    return text + QString(width - text.size(), pad);
}

QString PadToWidthLeft(const QString& text, int width, QChar pad)
{
    // A text that is too long keeps its beginning here as well, not its right end, which is why
    // fitNumber replaces numbers that do not fit before it calls this.
    if (text.size() >= width)
        return text.left(width);
    return QString(width - text.size(), pad) + text;
}

QString FormatFixedField(const FieldDef& field, const QVariant& value)
{
    return formatColumn(field, value, ExportFieldWidth(field));
}

// Differs from FormatFixedField in the width alone, so both follow the same rules for cutting,
// alignment and asterisks.
QString FormatDbfField(const FieldDef& field, const QVariant& value)
{
    return formatColumn(field, value, DbfFieldWidth(field));
}
