// Look-ups and equality of data dictionaries.
#include "Dictionary.h"

namespace {

// Answers name look-ups in a table's dictionary, compares two dictionaries for equality and lists
// what is wrong in one. Look-ups, equality and the duplicate checks share one case-insensitive
// name comparison, so they agree on which names are the same. dictionaryProblems walks the fields
// and then the indexes, and takes its size and default texts from two helpers that give an empty
// text when there is nothing to report. The functions only read the dictionary they are given and
// keep no state between calls.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Two missing defaults are equal, and a missing one differs from any that is set, even from 0,
// false or an empty text.
bool sameDefault(const QVariant& a, const QVariant& b)
{
    if (a.isValid() != b.isValid())
        return false;
    if (!a.isValid())
        return true;
    // The type ids are compared first because QVariant's own == promotes numbers: an int 1 and a
    // double 1.0 would otherwise count as the same default.
    return a.typeId() == b.typeId() && a == b;
}

// Returns the first match in list order, so a later entry with the same name cannot be found by
// name. The duplicate checks in dictionaryProblems depend on this.
template <typename T>
int findByName(const QList<T>& list, const QString& name)
{
    for (int i = 0; i < list.size(); ++i)
        if (sameName(list[i].name, name))
            return i;
    return -1;
}

}  // namespace

bool FieldDef::operator==(const FieldDef& o) const
{
    // Case is ignored for the name only: "Id" and "ID" are equal as names but different as labels.
    return sameName(name, o.name) && type == o.type && size == o.size && decimals == o.decimals
        && required == o.required && sameDefault(defaultValue, o.defaultValue) && label == o.label;
}

bool IndexKeyField::operator==(const IndexKeyField& o) const
{
    return sameName(field, o.field) && compare == o.compare;
}

bool IndexDef::operator==(const IndexDef& o) const
{
    // The key lists are compared position by position, so the same key fields in another order
    // make a different index.
    return sameName(name, o.name) && unique == o.unique && keys == o.keys;
}

int TableDictionary::fieldIndex(const QString& name) const
{
    return findByName(fields, name);
}

int TableDictionary::indexIndex(const QString& name) const
{
    return findByName(indexes, name);
}

const FieldDef* TableDictionary::field(const QString& name) const
{
    const int i = fieldIndex(name);
    // The pointer leads into the list itself. It must not be kept across a change to fields, which
    // may move the elements.
    return i < 0 ? nullptr : &fields[i];
}

const IndexDef* TableDictionary::index(const QString& name) const
{
    const int i = indexIndex(name);
    return i < 0 ? nullptr : &indexes[i];
}

bool TableDictionary::operator==(const TableDictionary& o) const
{
    // Order counts in both lists: swapping two fields makes the dictionaries unequal although
    // every definition is still there.
    return description == o.description && fields == o.fields && indexes == o.indexes;
}

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Boolean: return QStringLiteral("Boolean");
    case FieldType::Byte: return QStringLiteral("Byte");
    case FieldType::Int8: return QStringLiteral("Int8");
    case FieldType::Int16: return QStringLiteral("Int16");
    case FieldType::Int32: return QStringLiteral("Int32");
    case FieldType::AutoInc: return QStringLiteral("AutoInc");
    case FieldType::Double: return QStringLiteral("Double");
    case FieldType::Currency: return QStringLiteral("Currency");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::Time: return QStringLiteral("Time");
    case FieldType::DateTime: return QStringLiteral("DateTime");
    case FieldType::ShortString: return QStringLiteral("ShortString");
    case FieldType::BlobMemo: return QStringLiteral("BlobMemo");
    case FieldType::BlobGraphic: return QStringLiteral("BlobGraphic");
    }
    // Each enumerator returns above, so only a value cast from outside the enum gets this empty
    // text.
    return QString();
}

namespace {

// The size rule of rule (2) for one field; an empty text when the size and decimals are allowed.
QString sizeProblem(const FieldDef& f)
{
    const auto expect = [&f](std::initializer_list<int> sizes) {
        for (int s : sizes)
            if (f.size == s)
                return true;
        return false;
    };
    bool sizeOk = true;
    switch (f.type) {
    case FieldType::Boolean:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
    case FieldType::BlobMemo:
    case FieldType::BlobGraphic:
        sizeOk = expect({0});
        break;
    case FieldType::Byte:
    case FieldType::Int8:
        sizeOk = expect({3});
        break;
    case FieldType::Int16:
        sizeOk = expect({5});
        break;
    case FieldType::Int32:
    case FieldType::AutoInc:
        sizeOk = expect({10});
        break;
    case FieldType::Currency:
        sizeOk = expect({16, 10});
        break;
    case FieldType::ShortString:
        // Both ends are allowed: 3 and 250 pass, 2 and 251 do not.
        sizeOk = f.size >= 3 && f.size <= 250;
        break;
    case FieldType::Double:
        sizeOk = expect({0, 5, 10, 12});
        break;
    }
    // Decimals are checked apart from the size, so a Double of size 0 with 4 decimals passes,
    // while a Currency of size 16 with 2 decimals is reported.
    const bool decimalsOk = f.type == FieldType::Double
        ? (f.decimals == 0 || f.decimals == 2 || f.decimals == 4)
        : f.decimals == 0;
    if (sizeOk && decimalsOk)
        return QString();
    // A Double field Price of size 7 gives "field Price: Double with size 7 and 2 decimals".
    return QStringLiteral("field %1: %2 with size %3 and %4 decimals")
        .arg(f.name, fieldTypeName(f.type))
        .arg(f.size)
        .arg(f.decimals);
}

QString defaultProblem(const FieldDef& f)
{
    if (!f.defaultValue.isValid())
        return QString();
    const int id = f.defaultValue.typeId();
    // Stays false for the types not named below, so any default on a Currency, Double, date, time
    // or blob field is reported. The type id must match exactly: a 64-bit integer is refused on an
    // integer field, where an int is accepted.
    bool ok = false;
    if (f.type == FieldType::Boolean)
        ok = id == QMetaType::Bool;
    else if (isIntegerType(f.type))
        ok = id == QMetaType::Int;
    else if (f.type == FieldType::ShortString)
        ok = id == QMetaType::QString && f.defaultValue.toString().size() <= f.size;
    return ok ? QString() : QStringLiteral("field %1: default not allowed").arg(f.name);
}

}  // namespace

QStringList dictionaryProblems(const TableDictionary& dictionary)
{
    QStringList problems;
    for (int i = 0; i < dictionary.fields.size(); ++i) {
        const FieldDef& f = dictionary.fields[i];
        // The look-up gives the first position of a name. With "Code" at 0 and "CODE" at 1, the
        // second finds 0 instead of 1 and is reported, while the first finds itself.
        if (f.name.isEmpty())
            problems << QStringLiteral("field %1 has no name").arg(i + 1);
        else if (dictionary.fieldIndex(f.name) != i)
            problems << QStringLiteral("field %1 occurs twice").arg(f.name);
        // Both checks run even when the name is missing or repeated, so one field can add up to
        // three lines.
        for (const QString& p : {sizeProblem(f), defaultProblem(f)})
            if (!p.isEmpty())
                problems << p;
    }
    for (int i = 0; i < dictionary.indexes.size(); ++i) {
        const IndexDef& x = dictionary.indexes[i];
        if (x.name.isEmpty())
            problems << QStringLiteral("index %1 has no name").arg(i + 1);
        else if (dictionary.indexIndex(x.name) != i)
            problems << QStringLiteral("index %1 occurs twice").arg(x.name);
        if (x.keys.isEmpty())
            problems << QStringLiteral("index %1 has no key field").arg(x.name);
        for (int k = 0; k < x.keys.size(); ++k) {
            const QString& key = x.keys[k].field;
            if (dictionary.fieldIndex(key) < 0)
                problems << QStringLiteral("index %1: no field %2").arg(x.name, key);
            // Looking only at earlier keys reports a pair once, at its second member. A field used
            // three times gives three lines: one at the second use and two at the third.
            for (int j = 0; j < k; ++j)
                if (sameName(x.keys[j].field, key))
                    problems << QStringLiteral("index %1: key field %2 twice").arg(x.name, key);
        }
    }
    return problems;
}

bool isIntegerType(FieldType type)
{
    switch (type) {
    case FieldType::Byte:
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::AutoInc:
        return true;
    default:
        return false;
    }
}

bool isNumericType(FieldType type)
{
    return isIntegerType(type) || type == FieldType::Double || type == FieldType::Currency;
}
