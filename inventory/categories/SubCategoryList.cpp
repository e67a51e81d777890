// The one way the windows list a category's sub-categories.
#include "SubCategoryList.h"

#include "Schema.h"
#include "Table.h"

#include <memory>

// Lists a category's sub-category codes by limiting a cursor to that category and reading what
// remains, either on the caller's cursor or on a temporary one that leaves the caller's position
// alone.
QStringList SubCategoryCodes(Table& descriptions, const QString& category)
{
    QStringList codes;
    if (category.isEmpty() || !descriptions.active())
        return codes;
    descriptions.setRange({category}, {category});
    const QString subCategory = QString::fromLatin1(KvelDes::SubCategory);
    // The count is taken after setRange, so one read covers the category's rows.
    for (const QVariantList& row : descriptions.readRows(0, int(descriptions.recordCount()), {subCategory}))
        codes << row.value(0).toString();
    return codes;
}

QStringList SubCategoryCodes(Database& db, const QString& category)
{
    if (category.isEmpty())
        return {};
    const std::unique_ptr<Table> descriptions
        = OpenTable(db, QString::fromLatin1(KvelDes::TableName), QString::fromLatin1(KvelDes::ByCategory), true);
    return SubCategoryCodes(*descriptions, category);
}
