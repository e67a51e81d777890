// Column filters as one cursor filter expression (rules in the header).
#include "GridFilter.h"

#include "CellText.h"
#include "Currency.h"
#include "DateText.h"
#include "DateTime.h"
#include "Exceptions.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// Doubles the quotes inside the text before wrapping it, so O'Neil becomes 'O''Neil'. Wildcards
// pass through untouched, which lets a typed '%' work in a Like condition.
QString quoted(const QString& text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString fieldRef(const QString& field)
{
    return QLatin1Char('[') + field + QLatin1Char(']');
}

// Splits a leading comparison from the value.
std::pair<QString, QString> comparison(const QString& text)
{
    // The two-character operators must come before the one-character ones: if "<" were tried
    // first, "<=5" would match it and leave "=5" as the value.
    static const char* const Ops[] = { "<=", ">=", "<>", "=", "<", ">" };
    const QString t = text.trimmed();
    for (const char* op : Ops)
        if (t.startsWith(QLatin1String(op)))
            return { QString::fromLatin1(op), t.mid(int(qstrlen(op))).trimmed() };
    return { QStringLiteral("="), t };
}

Exception invalid(const QString& text, const QString& field)
{
    return Exception(QCoreApplication::translate("Kvel", "'%1' is not a valid filter for %2.").arg(text, field));
}

QString condition(const ColumnFilter& filter)
{
    const QString ref = fieldRef(filter.field);
    // Text columns return before comparison() is called, so a typed ">5" is matched as literal
    // leading characters. The text is not trimmed either: a leading space counts.
    if (IsTextField(filter.type))
        return ref + QLatin1String(" Like ") + quoted(filter.text + QLatin1Char('%'));
    if (filter.type == FieldType::Boolean) {
        const QString t = filter.text.trimmed().toUpper();
        if (t == QLatin1String("TRUE") || t == QLatin1String("T") || t == QLatin1String("YES")
            || t == QLatin1String("1"))
            return ref + QLatin1String(" = True");
        if (t == QLatin1String("FALSE") || t == QLatin1String("F") || t == QLatin1String("NO")
            || t == QLatin1String("0"))
            return ref + QLatin1String(" = False");
        throw invalid(filter.text, filter.field);
    }
    const auto [op, value] = comparison(filter.text);
    if (IsNumericField(filter.type)) {
        const auto number = Currency::parse(value, FormatSettings().decimalSeparator);
        if (!number)
            throw invalid(filter.text, filter.field);
        // The parsed number is written out with four decimals, not the typed text, so the user's
        // decimal separator is used only for reading.
        return ref + QLatin1Char(' ') + op + QLatin1Char(' ') + number->toString(4);
    }
    if (filter.type == FieldType::Date || filter.type == FieldType::DateTime) {
        const auto date = DateText::parseDate(value);
        if (!date)
            throw invalid(filter.text, filter.field);
        // The date is read in the user's format but written as an ISO date, for example
        // '2024-03-05'.
        return ref + QLatin1Char(' ') + op + QLatin1Char(' ')
            + quoted(DateTimeConv::toDate(*date).toString(Qt::ISODate));
    }
    return ref + QLatin1Char(' ') + op + QLatin1Char(' ') + quoted(value);
}

} // namespace

QString ColumnFilterExpression(const QList<ColumnFilter>& filters)
{
    QStringList conditions;
    // A filter of blanks only is skipped, and with none left the result is an empty string. One
    // unreadable value throws out of the loop, so no partial expression is returned.
    for (const ColumnFilter& filter : filters)
        if (!filter.text.trimmed().isEmpty())
            conditions << condition(filter);
    return conditions.join(QLatin1String(" And "));
}
