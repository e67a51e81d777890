// Conversion of a value given to a field into the field's own type, as the cursor keeps it: the rules
// behind Field::setValue, filter constants and key values.
#pragma once

#include "Dictionary.h"

#include <QVariant>

// Typed as Field::value documents (null is an invalid QVariant). An empty text gives null on every
// field but the texts. Raises EConvertError ("'abc' is not a valid integer value") when the value does
// not convert; texts are cut to the field's size.
QVariant ConvertToFieldType(const FieldDef& def, const QVariant& value);
