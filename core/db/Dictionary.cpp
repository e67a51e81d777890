// Look-ups and equality of data dictionaries.
#include "Dictionary.h"

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool sameDefault(const QVariant& a, const QVariant& b)
{
    if (a.isValid() != b.isValid())
        return false;
    if (!a.isValid())
        return true;
    return a.typeId() == b.typeId() && a == b;
}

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
    return sameName(name, o.name) && type == o.type && size == o.size && decimals == o.decimals
        && required == o.required && sameDefault(defaultValue, o.defaultValue) && label == o.label;
}

bool IndexKeyField::operator==(const IndexKeyField& o) const
{
    return sameName(field, o.field) && compare == o.compare;
}

bool IndexDef::operator==(const IndexDef& o) const
{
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
    return i < 0 ? nullptr : &fields[i];
}

const IndexDef* TableDictionary::index(const QString& name) const
{
    const int i = indexIndex(name);
    return i < 0 ? nullptr : &indexes[i];
}

bool TableDictionary::operator==(const TableDictionary& o) const
{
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
    return QString();
}
