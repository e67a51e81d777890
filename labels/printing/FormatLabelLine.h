// The text of one label line: the resolved value put through the line's format, a print-style format of
// the program's own ("%[index:][-][width][.precision]type").
//
// Line format rules:
//  (1) an empty format prints the value as it stands;
//  (2) fixed text in the format prints as written, "%%" as one '%';
//  (3) the conversion letter decides how the value is read: d u x whole numbers, e f g n m numbers,
//      s text; numbers are read with '.' or the program's decimal separator and written with the
//      program's separators and currency (FormatSettings), whatever the language;
//  (4) an empty value prints the fixed text only: its conversions print nothing;
//  (5) a value a conversion cannot take, or a format the routine cannot read, prints the value as it
//      stands and says why in LineFormatResult::problem.
#pragma once

#include <QString>

struct LineFormatResult {
    QString text = {};
    QString problem = {};  // empty when the line formatted as asked
};

LineFormatResult FormatLabelLine(const QString& value, const QString& format);
