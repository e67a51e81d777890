// The grid's column filters: what the user typed over each column, turned into one filter expression of
// the cursor, so that the database does the filtering and the grid never holds the rows it hides.
//
// Filter rules:
//  (1) a text column keeps the rows whose value begins with the text typed ('%' and '_' are wildcards);
//  (2) a numeric or date column takes an optional comparison (=, <>, <, >, <=, >=; '=' when none)
//      followed by a number or a date in the short date format;
//  (3) a Boolean column takes "True"/"False" (or "T"/"F", "Yes"/"No", "1"/"0");
//  (4) the columns' conditions all apply together; a column left empty sets no condition;
//  (5) quotes in a text are doubled, so what the user types can never change the expression's meaning.
#pragma once

#include "Dictionary.h"

#include <QList>
#include <QString>

struct ColumnFilter {
    QString field = {};
    FieldType type = FieldType::ShortString;
    QString text = {};
};

// Throws Exception with the user's message when a value cannot be read for its column.
QString ColumnFilterExpression(const QList<ColumnFilter>& filters);
