// Value texts shared by the grid, its exports and the find dialog.
#include "CellText.h"

#include "Currency.h"
#include "DateText.h"
#include "DateTime.h"

// Turns a stored value into text: null gives an empty text, a Currency value is formatted at once,
// and the rest goes by the field type. The two tests at the end sort field types into numbers and
// texts.
QString CellText(const QVariant& value, FieldType type)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Tested before the field type, so money keeps its two decimals even in a column declared as
    // another type.
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>().toString(2);
    switch (type) {
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date:
        if (!value.toDate().isValid())
            return {};
        return DateText::format(FormatSettings().shortDateFormat, DateTimeConv::fromDate(value.toDate()));
    case FieldType::DateTime:
        if (!value.toDateTime().isValid())
            return {};
        return DateText::dateTimeText(DateTimeConv::fromDateTime(value.toDateTime()));
    case FieldType::Time:
        if (!value.toTime().isValid())
            return {};
        // The time is joined to a fixed day because the conversion takes a QDateTime.
        return DateText::format(FormatSettings().longTimeFormat,
            DateTimeConv::fromDateTime(QDateTime(QDate(1899, 12, 30), value.toTime())));
    case FieldType::Currency:
        return QString::number(value.toDouble(), 'f', 2);
    case FieldType::Double:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
        return QString::number(value.toDouble(), 'g', 15);
    case FieldType::BlobGraphic:
        return {};
    default:
        return value.toString();
    }
}

bool IsNumericField(FieldType type)
{
    return isNumericType(type);
}

bool IsTextField(FieldType type)
{
    return type == FieldType::ShortString || type == FieldType::BlobMemo;
}
