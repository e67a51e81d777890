// The text of a stored value as the grid, its exports and the find dialog show it: dates in the short
// date format, Booleans as "True"/"False", money with two decimals, null as an empty text.
#pragma once

#include "Dictionary.h"

#include <QString>
#include <QVariant>

QString CellText(const QVariant& value, FieldType type);

// True for the field types that hold numbers (integers, Double, Currency, AutoInc).
bool IsNumericField(FieldType type);
// True for the field types that hold texts.
bool IsTextField(FieldType type);
