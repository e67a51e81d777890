// Dates and times as text, in the program's own format notation (see FormatSettings.h): formatting with a
// format text, the default date-time text, and reading a date typed in the short date format.
#pragma once

#include "DateTime.h"
#include "FormatSettings.h"
#include "dUtils06Global.h"

#include <QString>
#include <optional>

namespace DateText {

// The value written with format: d dd ddd dddd, m mm mmm mmmm (minutes right after h or hh), yy yyyy,
// h hh, n nn, s ss, z zzz, AM/PM, A/P, AMPM, '/' the date separator, ':' the time separator, "text" or
// 'text' kept as written; c is the default date-time text. Names of days and months are English.
DUTILS06_EXPORT QString format(const QString& format, TDateTime value,
                               const TFormatSettings& settings = FormatSettings());
// The short date, then a blank and the long time unless the time of day is midnight.
DUTILS06_EXPORT QString dateTimeText(TDateTime value, const TFormatSettings& settings = FormatSettings());
// Two or three numbers in the order of the short date format (day, month, year), separated by the date
// separator (or the separator the format itself uses); two numbers take the current year; a year of one
// or two digits falls within 50 years of today. Blanks around the text are allowed. Nothing when the
// text is not a valid date.
DUTILS06_EXPORT std::optional<TDateTime> parseDate(const QString& text,
                                                   const TFormatSettings& settings = FormatSettings());

}  // namespace DateText
