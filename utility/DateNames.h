// Names of months and days, and the morning and afternoon marks, for a date written in a language other
// than the format settings' own: the screens of a French session show "13/déc./2026 23:29" where the
// stored and printed forms keep "13/Dec/2026 11:29 PM".
#pragma once

#include "DateText.h"

#include <QString>
#include <array>

struct DateNames {
    std::array<QString, 12> shortMonths; // January first
    std::array<QString, 12> longMonths;
    std::array<QString, 7> shortDays; // Sunday first
    std::array<QString, 7> longDays;
    // The marks of ampm; both empty: the mark is left out, with the blank before it, and hours run to 23.
    QString am;
    QString pm;
};

namespace DateText {

// DateText::format with the names and marks given instead of the English ones and the settings' marks.
DUTILS06_EXPORT QString format(const QString& format, TDateTime value, const TFormatSettings& settings,
                               const DateNames& names);

}  // namespace DateText
