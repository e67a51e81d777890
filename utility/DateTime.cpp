// Conversions between the day-count representation and Qt's calendar types.
#include "DateTime.h"

#include <cmath>

namespace {
const QDate Epoch(1899, 12, 30);
constexpr double MsPerDay = 86400000.0;
}

namespace DateTimeConv {

TDateTime fromDate(QDate date)
{
    return date.isValid() ? double(Epoch.daysTo(date)) : 0.0;
}

TDateTime fromDateTime(const QDateTime& dateTime)
{
    const double days = fromDate(dateTime.date());
    const double frac = dateTime.time().msecsSinceStartOfDay() / MsPerDay;
    // Before the epoch the whole part counts back while the fraction still adds time of day.
    return days < 0 ? days - frac : days + frac;
}

QDate toDate(TDateTime value)
{
    return Epoch.addDays(qint64(std::trunc(value)));
}

QTime toTime(TDateTime value)
{
    double frac = std::fabs(value - std::trunc(value));
    qint64 ms = qint64(std::llround(frac * MsPerDay));
    if (ms >= qint64(MsPerDay))
        ms = qint64(MsPerDay) - 1;
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

QDateTime toDateTime(TDateTime value)
{
    return QDateTime(toDate(value), toTime(value));
}

TDateTime now()
{
    return fromDateTime(QDateTime::currentDateTime());
}

}  // namespace DateTimeConv
