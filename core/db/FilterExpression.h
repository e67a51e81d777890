// Filter expressions of the table cursor ("Active=True And StoreNo=0", "[Last Name] Like 'Mc%'") read
// into a WHERE clause with bound values. Nothing typed in an expression is ever pasted into SQL: field
// names are checked against the table's fields and quoted, and every constant becomes a bound value.
//
// Expression rules:
//  (1) comparisons = <> < > <= >= of fields and constants; a constant compared with a field is first
//      converted to that field's type (so 'abc' against a number field is refused);
//  (2) constants: 'texts' (a doubled quote stands for one), numbers, True, False and Null; "X = Null"
//      means "X Is Null" and "X <> Null" means "X Is Not Null";
//  (3) "Is [Not] Null", "[Not] Like 'pattern'" with % and _ as the wildcards;
//  (4) a Boolean field alone stands for "field = True";
//  (5) And, Or, Not (Not binds tightest, then And, then Or) and parentheses; key words in any case;
//  (6) field names are words of letters, digits and _, or any text in [brackets].
#pragma once

#include "Dictionary.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

// A field as the filter sees it: its SQL column text (already quoted), the text to match a Like
// pattern against (the column as plain text), and its definition.
struct FilterField {
    QString column;
    QString likeColumn;
    FieldDef def;
};

// How the engine spells a pattern match that ignores case and has no escape character.
struct FilterLikeSyntax {
    QString keyword = QStringLiteral("LIKE");
    QString escapeClause = {};
};

// The WHERE clause ("?" for each bound value, in order) and its values.
struct FilterSql {
    QString sql;
    QVariantList values;
};

using FilterFieldResolver = std::function<std::optional<FilterField>(const QString& name)>;
// Converts a constant to the stored form of the field it is compared with; raises EConvertError when
// it does not convert.
using FilterValueConverter = std::function<QVariant(const FieldDef& def, const QVariant& value)>;

// Raises EDatabaseError "Invalid filter expression: <what is wrong>" for an expression it cannot read,
// an unknown field or a constant that does not fit its field. An empty expression gives an empty
// clause.
FilterSql FilterToSql(const QString& expression, const FilterFieldResolver& resolveField,
                      const FilterValueConverter& toStorage, const FilterLikeSyntax& like = {});
