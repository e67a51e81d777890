// The modulo-10 check digit: digits weighted 3, 1, 3, ... from the rightmost; the check digit brings
// the sum to a multiple of ten.
#pragma once

#include <QString>
#include <string_view>

// The check digit of a string of digits '0'..'9' (the caller has checked them).
int mod10CheckDigit(std::string_view digits);

// `s` followed by its check digit. A character that is not a digit raises EConvertError
// ("'x' is not a valid integer value").
QString CheckSumModulo10(const QString& s);
