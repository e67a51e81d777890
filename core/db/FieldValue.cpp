// Field value conversion: what a value typed by the user or given by the program becomes in a field.
#include "FieldValue.h"

#include "Currency.h"
#include "Exceptions.h"
#include "SqlDialect.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

// message holds "%1" for the text refused.
[[noreturn]] void notValid(const QString& text, const char* message)
{
    throw EConvertError(QCoreApplication::translate("Kvel", message).arg(text));
}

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

QDate toDate(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString s = v.toString().trimmed();
    QDate d = QDate::fromString(s, Qt::ISODate);
    if (!d.isValid())
        d = QDateTime::fromString(s, Qt::ISODate).date();
    if (!d.isValid())
        notValid(s, QT_TRANSLATE_NOOP("Kvel", "'%1' is not a valid date"));
    return d;
}

}  // namespace

QVariant ConvertToFieldType(const FieldDef& def, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    const bool isText = value.typeId() == QMetaType::QString;
    if (isText && value.toString().isEmpty() && def.type != FieldType::ShortString
        && def.type != FieldType::BlobMemo)
        return QVariant();
    switch (def.type) {
    case FieldType::Boolean: {
        if (value.typeId() == QMetaType::Bool || isNumeric(value))
            return value.toBool();
        const QString s = value.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1"))
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0"))
            return false;
        notValid(s, QT_TRANSLATE_NOOP("Kvel", "'%1' is not a valid Boolean value"));
    }
    case FieldType::Byte:
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::AutoInc: {
        if (value.typeId() == QMetaType::Bool)
            return qint64(value.toBool() ? 1 : 0);
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return qint64(qRound64(value.toDouble()));
        if (isNumeric(value))
            return value.toLongLong();
        if (value.canConvert<Currency>() && value.typeId() == qMetaTypeId<Currency>())
            return qint64(qRound64(value.value<Currency>().toDouble()));
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            notValid(value.toString(), QT_TRANSLATE_NOOP("Kvel", "'%1' is not a valid integer value"));
        return n;
    }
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
    case FieldType::Currency: {
        if (value.typeId() == qMetaTypeId<Currency>())
            return value;
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return QVariant::fromValue(Currency::fromDouble(value.toDouble()));
        if (isNumeric(value))
            return QVariant::fromValue(Currency::fromUnits(value.toLongLong()));
        const auto c = Currency::parse(value.toString().trimmed());
        if (!c)
            notValid(value.toString(), QT_TRANSLATE_NOOP("Kvel", "'%1' is not a valid currency value"));
        return QVariant::fromValue(*c);
    }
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
        QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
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
        return SqlDialect::cutText(value.toString(), def.size);
    case FieldType::BlobMemo:
        return value.toString();
    case FieldType::BlobGraphic:
        return value.toByteArray();
    }
    return value;
}
