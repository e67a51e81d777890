// Date-time values as the program stores and passes them: days since 30 December 1899 as a double,
// the fraction being the time of day (0.5 is noon). Negative values count back from that day, with the
// fraction still the time of day.
#pragma once

#include "dUtils06Global.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

using TDateTime = double;

namespace DateTimeConv {

DUTILS06_EXPORT TDateTime fromDate(QDate date);
DUTILS06_EXPORT TDateTime fromDateTime(const QDateTime& dateTime);  // local wall-clock reading, no zone
DUTILS06_EXPORT QDate toDate(TDateTime value);
DUTILS06_EXPORT QTime toTime(TDateTime value);                       // to the millisecond
DUTILS06_EXPORT QDateTime toDateTime(TDateTime value);
DUTILS06_EXPORT TDateTime now();

}  // namespace DateTimeConv
