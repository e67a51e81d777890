// Column types, quoting, collations and value conversions of the two engines.
#include "SqlDialect.h"

#include "Collations.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QTime>
#include <climits>

namespace {

// PostgreSQL cuts identifiers at 63 bytes; index names are kept below that on both engines.
constexpr int MaxIdentifierBytes = 63;

// Digits of a fixed-width field of an ISO text; -1 when a character is no digit.
int digitsAt(QStringView s, qsizetype from, int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = s[from + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// "yyyy-MM-dd"
QDate parseDate(QStringView s)
{
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-')
        return QDate::fromString(s.toString(), Qt::ISODate);
    return QDate(digitsAt(s, 0, 4), digitsAt(s, 5, 2), digitsAt(s, 8, 2));
}

// "HH:mm:ss" with an optional fraction; PostgreSQL leaves out trailing zeros (".25" for 250 ms).
QTime parseTime(QStringView s)
{
    if (s.size() < 8 || s[2] != u':' || s[5] != u':')
        return QTime::fromString(s.toString(), Qt::ISODateWithMs);
    int ms = 0;
    if (s.size() > 9 && s[8] == u'.') {
        int scale = 100;
        for (qsizetype i = 9; i < s.size() && i < 12; ++i, scale /= 10) {
            const int digit = digitsAt(s, i, 1);
            if (digit < 0)
                break;
            ms += digit * scale;
        }
    }
    return QTime(digitsAt(s, 0, 2), digitsAt(s, 3, 2), digitsAt(s, 6, 2), ms);
}

// A stored date and time as a value: fields hold wall-clock times without a zone, given in local time.
// A time in the hour skipped when the clocks go forward has no local time; it keeps its date and time
// on the UTC clock, so that it reads and stores back as written instead of being lost.
QDateTime wallClock(QDate date, QTime time)
{
    QDateTime local(date, time);
    if (local.isValid() || !date.isValid() || !time.isValid())
        return local;
    return QDateTime(date, time, Qt::UTC);
}

// "yyyy-MM-dd HH:mm:ss.zzz" (a 'T' in place of the blank is read too)
QDateTime parseDateTime(QStringView s)
{
    const QDate date = parseDate(s.left(10));
    const QTime time = s.size() > 11 ? parseTime(s.mid(11)) : QTime(0, 0);
    return wallClock(date, time);
}

QString dateText(const QDate& d)
{
    return d.toString(Qt::ISODate);
}

QString timeText(const QTime& t)
{
    return t.toString(QStringLiteral("HH:mm:ss.zzz"));
}

QString dateTimeText(const QDateTime& dt)
{
    return dateText(dt.date()) + QLatin1Char(' ') + timeText(dt.time());
}

Currency toCurrency(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return Currency::fromUnits(value.toLongLong());
    case QMetaType::QString:
        if (auto c = Currency::parse(value.toString()))
            return *c;
        return Currency();
    default:
        return Currency::fromDouble(value.toDouble());
    }
}

}  // namespace

QString SqlDialect::quote(const QString& identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

bool SqlDialect::isInteger(FieldType type)
{
    return isIntegerType(type);
}

QString SqlDialect::columnType(const FieldDef& field) const
{
    const bool pg = isPostgres();
    switch (field.type) {
    case FieldType::Boolean: return QStringLiteral("BOOLEAN");
    case FieldType::Byte:
    case FieldType::Int8:
    case FieldType::Int16: return QStringLiteral("SMALLINT");
    case FieldType::Int32: return QStringLiteral("INTEGER");
    case FieldType::AutoInc: return QStringLiteral("BIGINT");
    case FieldType::Double: return pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
    case FieldType::Currency: return QStringLiteral("BIGINT");
    case FieldType::Date: return QStringLiteral("DATE");
    case FieldType::Time: return pg ? QStringLiteral("TIME(3)") : QStringLiteral("TIME");
    case FieldType::DateTime: return pg ? QStringLiteral("TIMESTAMP(3)") : QStringLiteral("DATETIME");
    case FieldType::ShortString: return QStringLiteral("VARCHAR(%1)").arg(field.size);
    case FieldType::BlobMemo: return QStringLiteral("TEXT");
    case FieldType::BlobGraphic: return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    }
    return QString();
}

QString SqlDialect::defaultLiteral(const FieldDef& field) const
{
    // Defaults are constants of the dictionary, not user input; texts are written as SQL literals with
    // their quotes doubled, since DDL takes no bound values.
    const QVariant& v = field.defaultValue;
    if (!v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Bool:
        if (isPostgres())
            return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    default: {
        QString text = cutText(v.toString(), field.type == FieldType::ShortString ? field.size : INT_MAX);
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    }
}

QString SqlDialect::columnDefinition(const FieldDef& field) const
{
    QString def = quote(field.name) + QLatin1Char(' ') + columnType(field);
    if (isPostgres() && isText(field.type))
        def += QStringLiteral(" COLLATE \"C\"");
    if (field.required)
        def += QStringLiteral(" NOT NULL");
    const QString dflt = defaultLiteral(field);
    if (!dflt.isEmpty())
        def += QStringLiteral(" DEFAULT ") + dflt;
    return def;
}

QString SqlDialect::rowIdDefinition() const
{
    // The row id is never reused: AUTOINCREMENT on SQLite, an identity sequence on PostgreSQL.
    if (isPostgres())
        return quote(rowIdColumn()) + QStringLiteral(" BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    return quote(rowIdColumn()) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString SqlDialect::collationName(KeyCompare compare)
{
    return Collations::name(compare);
}

QString SqlDialect::collate(KeyCompare compare)
{
    const QString name = collationName(compare);
    return name.isEmpty() ? QString() : QStringLiteral(" COLLATE ") + name;
}

QString SqlDialect::nullsFirst() const
{
    return isPostgres() ? QStringLiteral(" NULLS FIRST") : QString();
}

QString SqlDialect::keyColumn(const FieldDef& field, KeyCompare compare) const
{
    QString col = quote(field.name);
    if (isText(field.type))
        col += collate(compare);
    return col + nullsFirst();
}

QString SqlDialect::selectColumn(const FieldDef& field) const
{
    if (isPostgres() && field.type == FieldType::DateTime)
        return QStringLiteral("CAST(%1 AS TEXT)").arg(quote(field.name));
    return quote(field.name);
}

QString SqlDialect::physicalIndexName(const QString& tableName, const QString& indexName)
{
    const QString name = tableName + QLatin1Char('$') + indexName;
    if (name.toUtf8().size() <= MaxIdentifierBytes)
        return name;
    const QByteArray digest =
        QCryptographicHash::hash(name.toLower().toUtf8(), QCryptographicHash::Sha1).toHex().left(24);
    return QStringLiteral("kvel_ix_") + QString::fromLatin1(digest);
}

bool SqlDialect::isUniqueViolation(const QSqlError& error) const
{
    const QString code = error.nativeErrorCode();
    if (isPostgres())
        return code == QLatin1String("23505");
    // SQLITE_CONSTRAINT_UNIQUE, SQLITE_CONSTRAINT_PRIMARYKEY, or the plain SQLITE_CONSTRAINT with the
    // engine's unique text.
    return code == QLatin1String("2067") || code == QLatin1String("1555")
        || (code == QLatin1String("19") && error.databaseText().contains(QLatin1String("UNIQUE")));
}

QString SqlDialect::cutText(const QString& text, int size)
{
    if (text.size() <= size)
        return text;
    // Count code points so that a character outside the basic plane counts once, as the engines do.
    qsizetype units = 0;
    int chars = 0;
    while (units < text.size() && chars < size) {
        units += (text[units].isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
        ++chars;
    }
    return text.left(units);
}

QVariant SqlDialect::toStorage(const FieldDef& field, const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (field.type) {
    case FieldType::Boolean:
        if (isPostgres())
            return value.toBool();
        return qlonglong(value.toBool() ? 1 : 0);
    case FieldType::Byte:
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::AutoInc:
        return value.toLongLong();
    case FieldType::Double:
        return value.toDouble();
    case FieldType::Currency:
        return qlonglong(toCurrency(value).raw());
    case FieldType::Date: {
        const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        return d.isValid() ? QVariant(dateText(d)) : QVariant();
    }
    case FieldType::Time: {
        const QTime t = value.typeId() == QMetaType::QDateTime ? value.toDateTime().time() : value.toTime();
        return t.isValid() ? QVariant(timeText(t)) : QVariant();
    }
    case FieldType::DateTime: {
        // Only the date and time are stored. A local time in the hour skipped in spring is no valid
        // QDateTime, but it still holds them.
        const QDateTime dt = value.toDateTime();
        return dt.date().isValid() && dt.time().isValid() ? QVariant(dateTimeText(dt)) : QVariant();
    }
    case FieldType::ShortString:
        return cutText(value.toString(), field.size);
    case FieldType::BlobMemo:
        return value.toString();
    case FieldType::BlobGraphic:
        return value.toByteArray();
    }
    return value;
}

QVariant SqlDialect::fromStorage(const FieldDef& field, const QVariant& stored) const
{
    if (stored.isNull())
        return QVariant();
    switch (field.type) {
    case FieldType::Boolean:
        return stored.typeId() == QMetaType::Bool ? stored.toBool() : stored.toLongLong() != 0;
    case FieldType::Byte:
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::AutoInc:
        return stored.toLongLong();
    case FieldType::Double:
        return stored.toDouble();
    case FieldType::Currency:
        return QVariant::fromValue(Currency::fromRaw(stored.toLongLong()));
    case FieldType::Date:
        if (stored.typeId() == QMetaType::QDate)
            return stored;
        return parseDate(stored.toString());
    case FieldType::Time:
        if (stored.typeId() == QMetaType::QTime)
            return stored;
        return parseTime(stored.toString());
    case FieldType::DateTime:
        if (stored.typeId() == QMetaType::QDateTime) {
            // The PostgreSQL driver reads a time stamp as a local time, which moves a value inside the
            // hour skipped in spring; selectColumn() reads it as text to keep it exact.
            const QDateTime dt = stored.toDateTime();
            return wallClock(dt.date(), dt.time());
        }
        return parseDateTime(stored.toString());
    case FieldType::ShortString:
    case FieldType::BlobMemo:
        return stored.toString();
    case FieldType::BlobGraphic:
        return stored.toByteArray();
    }
    return stored;
}
