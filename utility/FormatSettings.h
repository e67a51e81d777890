// The process-wide format settings: separators and the date and time formats that conversions read.
// Formats use the program's own notation, letters in either case: d dd ddd dddd, m mm mmm mmmm, yy yyyy,
// h hh, n nn (minutes; m right after h also means minutes), s ss, z zzz, AM/PM, ampm, text in quotes. The defaults are those of an English (United States) desktop.
#pragma once

#include "dUtils06Global.h"

#include <QChar>
#include <QString>

struct DUTILS06_EXPORT TFormatSettings {
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandSeparator = QLatin1Char(',');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    QString currencyString = QStringLiteral("$");
    int currencyDecimals = 2;
    QString shortDateFormat = QStringLiteral("m/d/yyyy");
    QString longDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    QString shortTimeFormat = QStringLiteral("h:nn AMPM");
    QString longTimeFormat = QStringLiteral("h:nn:ss AMPM");
    QString timeAMString = QStringLiteral("AM");
    QString timePMString = QStringLiteral("PM");
};

// The settings every conversion uses when none is passed; changed in place by the program.
DUTILS06_EXPORT TFormatSettings& FormatSettings();
