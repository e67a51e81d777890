// Dates: tests and texts in the program's formats, and the day serial counted from 1 January 1600.
#include "LibraryText.h"
#include "dUtils06.h"

#include <QDate>

namespace {

// Day serial of 30 December 1899, the day a date-time of 0 stands for.
constexpr qint32 DateTimeEpochSerial = 109571;

}  // namespace

bool IsValidDate(const QString& s)
{
    return DateText::parseDate(s).has_value();
}

QString SQLDate(TDateTime d)
{
    if (d < 0)
        d = 1.0;
    const QDate date = DateTimeConv::toDate(d);
    return QString::number(date.year()).rightJustified(4, QLatin1Char('0')) + QLatin1Char('-')
           + QString::number(date.month()).rightJustified(2, QLatin1Char('0')) + QLatin1Char('-')
           + QString::number(date.day()).rightJustified(2, QLatin1Char('0'));
}

QString DateStr(TDateTime d)
{
    return d > 0 ? DateText::dateTimeText(d) : QString();
}

TDateTime DateStringToDateTime(const QString& format, const QString& s)
{
    // A copy of the settings stands in for the process-wide ones, which stay untouched.
    TFormatSettings settings = FormatSettings();
    settings.shortDateFormat = format;
    return DateText::parseDate(s, settings).value_or(0.0);
}

qint32 DMYtoStDate(int day, int month, int year)
{
    if (year < 1600 || year > 3999 || month < 1 || month > 12 || day < 1)
        return -1;
    if (day > QDate(year, month, 1).daysInMonth())
        return -1;
    if (year == 1600 && month < 3)
        return month == 1 ? day - 1 : day + 30;
    // Counted with March as the first month, so that the leap day ends the year.
    const int m = month > 2 ? month - 3 : month + 9;
    const int y = year - 1600 - (month > 2 ? 0 : 1);
    return (y / 100) * 146097 / 4 + (y % 100) * 1461 / 4 + (153 * m + 2) / 5 + day + 59;
}

TDateTime StDateToDateTime(qint32 d)
{
    if (d == -1)
        return 0.0;
    if (d < -1)
        throw EConvertError(LibraryText::tr("Invalid date"));
    return double(qint64(d) - DateTimeEpochSerial);
}

qint32 DateToStDate(TDateTime d)
{
    const QDate date = DateTimeConv::toDate(d);
    return DMYtoStDate(date.day(), date.month(), date.year());
}
