// Expansion of layout rows into data dictionaries.
#include "TableLayout.h"

#include "Exceptions.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcSchema, "kvel.schema")

FieldDef makeField(const FieldRow& row, QString name, QString label)
{
    // The name and label come from the caller because they depend on the form of the row; the rest
    // is copied alike for all three forms.
    return FieldDef{
        .name = std::move(name),
        .type = row.type,
        .size = row.size,
        .decimals = row.decimals,
        .required = row.required,
        .defaultValue = row.defaultValue.toVariant(),
        .label = std::move(label),
    };
}

QString numberedLabel(const FieldRow& row, int number)
{
    // Without this test, a run that has no label would get bare numbers as labels.
    if (row.label.empty())
        return QString();
    // A NumberedField without a stem gives just the padded number, so with two digits "Type #" and
    // 7 become "Type #07".
    return layoutText(row.label) + NumberedField{.digits = row.numbered.digits}(number);
}

void appendRows(QList<FieldDef>& fields, std::span<const FieldRow> rows)
{
    for (const FieldRow& row : rows) {
        if (row.group) {
            // The number is the outer loop: members A and B from 1 to 2 give A1, B1, A2, B2. A
            // range whose to is below from adds nothing.
            for (int n = row.from; n <= row.to; ++n)
                for (const FieldRow& member : row.group->rows)
                    fields.append(makeField(member, member.numbered(n), numberedLabel(member, n)));
        } else if (!row.numbered.stem.empty()) {
            for (int n = row.from; n <= row.to; ++n)
                fields.append(makeField(row, row.numbered(n), numberedLabel(row, n)));
        } else {
            fields.append(makeField(row, layoutText(row.name), layoutText(row.label)));
        }
    }
}

[[noreturn]] void throwInvalid(const QString& tableName)
{
    throw Exception(QCoreApplication::translate("Kvel", "The layout of table %1 is not valid.").arg(tableName));
}

}  // namespace

QString NumberedField::operator()(int number) const
{
    // The digits are a minimum width: with 2, number 7 gives "07" and 123 stays "123".
    return layoutText(stem) + QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0')) + layoutText(suffix);
}

QVariant FieldDefault::toVariant() const
{
    // The kind decides, not the value, so a default of false or 0 still counts as given. None
    // yields an invalid QVariant.
    switch (kind) {
    case Kind::None: return QVariant();
    case Kind::Boolean: return QVariant(boolean);
    case Kind::Integer: return QVariant(integer);
    case Kind::Text: return QVariant(layoutText(text));
    }
    return QVariant();
}

void checkDictionary(const TableDictionary& dictionary)
{
    const QStringList problems = dictionaryProblems(dictionary);
    if (problems.isEmpty())
        return;
    // Every problem is logged before the throw, because the exception names only the table.
    for (const QString& p : problems)
        qCCritical(lcSchema) << dictionary.tableName << p;
    throwInvalid(dictionary.tableName);
}

TableDictionary buildDictionary(const TableLayout& layout)
{
    TableDictionary dictionary;
    dictionary.tableName = layoutText(layout.tableName);
    dictionary.description = layoutText(layout.description);
    appendRows(dictionary.fields, layout.fields);
    for (const IndexRow& row : layout.indexes) {
        IndexDef index{.name = layoutText(row.name), .unique = row.unique, .keys = {}};
        // Empty slots of the four are skipped; the used keys keep their order.
        for (const KeyRow& key : row.keys)
            if (!key.field.empty())
                index.keys.append(IndexKeyField{.field = layoutText(key.field), .compare = key.compare});
        dictionary.indexes.append(std::move(index));
    }
    checkDictionary(dictionary);
    return dictionary;
}

TableDictionary deriveDictionary(TableDictionary base, std::string_view tableName,
    std::span<const std::string_view> removed, std::span<const FieldRow> added)
{
    // The new name is set first so that errors below report the derived table. The description
    // stays that of base.
    base.tableName = layoutText(tableName);
    for (std::string_view name : removed) {
        // The position is looked up afresh for each name, since a removal shifts the fields after
        // it.
        const int i = base.fieldIndex(layoutText(name));
        if (i < 0) {
            qCCritical(lcSchema) << base.tableName << "has no field" << layoutText(name) << "to leave out";
            throwInvalid(base.tableName);
        }
        base.fields.removeAt(i);
    }
    appendRows(base.fields, added);
    // The indexes were kept unchanged, so the check has to see the final set of fields.
    checkDictionary(base);
    return base;
}
