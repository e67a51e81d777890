// Numbers as text inside the library: reading them as the program's conversions do, and writing them
// with fixed decimals (thousands grouped on request) or in the general form. Not exported.
#pragma once

#include "FormatSettings.h"

#include <QString>
#include <optional>

namespace NumberText {

// Blanks around, a sign, digits with at most one decimal separator, an optional exponent.
std::optional<double> parseFloat(QStringView text, QChar decimalSeparator);
// Leading blanks, a sign, decimal digits or hexadecimal ones after '$' or 0x; within 32 bits.
std::optional<qint32> parseInt(QStringView text);
// The value rounded half away from zero at `decimals` on its 15-digit decimal form.
QString fixed(double value, int decimals, bool groupThousands, const TFormatSettings& settings);
// Shortest text of at most 15 significant digits; exponent form from 1E15 on and below 1E-5.
QString general(double value, const TFormatSettings& settings);

}  // namespace NumberText
