// Conversion of a value given to a field into the field's own type, as the cursor keeps it: the one set
// of rules behind Field::setValue, a record's defaults, filter constants, key values and the values a
// restructure carries into a changed field.
//
// Conversion rules:
//  (1) a number goes to an integer field rounded to the nearest whole number, halves to the even one
//      (2.5 gives 2, 3.5 gives 4, -2.5 gives -2), whether it comes as a Double or as Currency;
//  (2) a value stored in a field must lie in its type's range (Byte 0 to 255, Int8 -128 to 127, Int16
//      -32768 to 32767, Int32 and AutoInc as their 32 bits allow, Currency within its 64-bit
//      ten-thousandths); outside it the value is refused with the field named, on either engine, and a
//      Double beyond 64 bits is refused the same way, never wrapped;
//  (3) a value only compared with a field (a filter constant, a located or searched key) is never
//      refused for its range: beyond 64 bits it stands at the nearest 64-bit end, which compares alike;
//  (4) a value goes into a text field as ValueAsText writes it, cut to a ShortString's size; an empty
//      text gives null on every field but the texts.
#pragma once

#include "Dictionary.h"

#include <QVariant>

enum class ConversionUse {
    Stored,    // the value goes into the field (rule 2)
    Compared,  // the value is compared with the field's values (rule 3)
};

// Typed as Field::value documents (null is an invalid QVariant). Raises EConvertError when the value
// does not convert ("'abc' is not a valid integer value") or, stored, lies outside the field's range
// ("70000 is not a valid value for field 'Qty'. The allowed range is -32768 to 32767.").
QVariant ConvertToFieldType(const FieldDef& def, const QVariant& value,
                            ConversionUse use = ConversionUse::Stored);

// A value as text, lossless and the same on every engine: True/False, numbers with '.', Currency with
// its decimals, ISO dates, times with milliseconds, bytes read as UTF-8.
QString ValueAsText(const QVariant& value);

// The values an integer type holds.
struct IntegerRange {
    qint64 low;
    qint64 high;
};
IntegerRange integerRangeOf(FieldType type);

// A number rounded to the nearest whole number, halves to even (rule 1). Raises EConvertError, naming
// fieldName, when it is not finite or beyond 64 bits.
qint64 RoundToWhole(double value, const QString& fieldName);
