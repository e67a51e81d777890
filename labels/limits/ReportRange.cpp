// The report range on a table's index in force, and the checks of what the limits boxes hold.
#include "ReportRange.h"

#include "DateText.h"
#include "Exceptions.h"
#include "ReportLimits.h"
#include "Table.h"
#include "KvelText.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

using Kvel::tr;

// Turns the text of the Start and End boxes into bounds on a table, or into a message saying why
// it cannot. The type of the first field of the index in force picks a key kind, and the kind
// picks how a text is parsed. Checking and setting use the same parse, so a text that passes the
// check also gives a bound. Nothing is remembered between calls: the index is looked up each time,
// so both must run on the same one.
RangeKeyKind kindOf(FieldType type)
{
    if (isIntegerType(type))
        return RangeKeyKind::WholeNumber;
    if (isNumericType(type))
        return RangeKeyKind::Number;
    if (type == FieldType::Date || type == FieldType::DateTime)
        return RangeKeyKind::Date;
    return RangeKeyKind::Text;
}

// The value a box gives the key, or an invalid value when the text does not fit it.
QVariant keyValue(RangeKeyKind kind, const QString& text)
{
    // Only numbers and dates use the trimmed text: " 12 " is 12 on a whole number key, but " AB"
    // keeps its space on a text key.
    const QString t = text.trimmed();
    switch (kind) {
    case RangeKeyKind::None:
    case RangeKeyKind::Text:
        return text;
    case RangeKeyKind::WholeNumber: {
        bool ok = false;
        const qint64 n = t.toLongLong(&ok, 10);
        return ok ? QVariant(n) : QVariant();
    }
    case RangeKeyKind::Number: {
        QString c = t;
        const QChar separator = FormatSettings().decimalSeparator;
        // With a decimal comma, "2,5" becomes "2.5" for the C locale; a typed point passes as it
        // is.
        if (separator != QLatin1Char('.'))
            c.replace(separator, QLatin1Char('.'));
        bool ok = false;
        const double x = QLocale::c().toDouble(c, &ok);
        return ok ? QVariant(x) : QVariant();
    }
    case RangeKeyKind::Date: {
        const std::optional<TDateTime> d = DateText::parseDate(t);
        return d ? QVariant(DateTimeConv::toDate(*d)) : QVariant();
    }
    }
    return {};
}

QString problemText(RangeKeyKind kind, const char* boxCaption, const QString& text)
{
    const char* what = kind == RangeKeyKind::WholeNumber ? QT_TRANSLATE_NOOP("Kvel", "%1 \"%2\" is not a whole number.")
                       : kind == RangeKeyKind::Number    ? QT_TRANSLATE_NOOP("Kvel", "%1 \"%2\" is not a number.")
                                                         : QT_TRANSLATE_NOOP("Kvel", "%1 \"%2\" is not a valid date.");
    return tr(what).arg(tr(boxCaption), text);
}

const char* const StartCaption = QT_TRANSLATE_NOOP("Kvel", "Start:");
const char* const EndCaption = QT_TRANSLATE_NOOP("Kvel", "End:");

}  // namespace

RangeKeyKind ReportRangeKeyKind(const Table& table)
{
    const QStringList keys = table.indexFields();
    if (keys.isEmpty())
        return RangeKeyKind::None;
    // Only the leading key field counts; one the dictionary does not know is treated as text,
    // which refuses nothing.
    const FieldDef* def = table.dictionary().field(keys.first());
    return def ? kindOf(def->type) : RangeKeyKind::Text;
}

QString ReportRangeProblem(const Table& table, const QString& start, const QString& end)
{
    const RangeKeyKind kind = ReportRangeKeyKind(table);
    if (kind == RangeKeyKind::None || kind == RangeKeyKind::Text)
        return {};
    if (!start.isEmpty() && !keyValue(kind, start).isValid())
        return problemText(kind, StartCaption, start);
    // The default is tested before the parse, since a default made of letters would fail on a
    // number or date key.
    if (!IsDefaultRangeEnd(end) && !keyValue(kind, end).isValid())
        return problemText(kind, EndCaption, end);
    return {};
}

void SetReportRange(Table& table, const QString& start, const QString& end)
{
    const RangeKeyKind kind = ReportRangeKeyKind(table);
    if (kind == RangeKeyKind::None) {
        table.cancelRange();
        return;
    }
    // The check comes before any change to the table, so a refused value leaves the earlier range
    // in force.
    const QString problem = ReportRangeProblem(table, start, end);
    if (!problem.isEmpty())
        throw EConvertError(problem);
    // An empty list leaves its end open: Start "5" with a default End gives [5] and [].
    QVariantList lower, upper;
    if (!start.isEmpty())
        lower << keyValue(kind, start);
    if (!IsDefaultRangeEnd(end))
        upper << keyValue(kind, end);
    if (lower.isEmpty() && upper.isEmpty())
        table.cancelRange();
    else
        table.setRange(lower, upper);
}

std::optional<TDateTime> ReadDateBox(const QString& text)
{
    if (text.trimmed().isEmpty())
        return TDateTime(0);
    return DateText::parseDate(text);
}

QString DateBoxProblem(const QString& boxCaption, const QString& text)
{
    // Tests that a date is present, not that it differs from 0, so an empty box passes.
    if (ReadDateBox(text))
        return {};
    return tr(QT_TRANSLATE_NOOP("Kvel", "%1 \"%2\" is not a valid date.")).arg(boxCaption, text);
}
