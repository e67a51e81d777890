// The sub-categories of an item category, as the item window and the revision utility offer them: the
// sub-category codes of the category's descriptions ("KvelDes"), in the order of its category index.
#pragma once

#include <QString>
#include <QStringList>

class Database;
class Table;

// The sub-category codes of category read through descriptions, a cursor on the description file's
// category index (KvelDes::ByCategory); the cursor is left limited to that category. None for an empty
// category or a closed cursor.
QStringList SubCategoryCodes(Table& descriptions, const QString& category);

// The same through a cursor of its own on db.
QStringList SubCategoryCodes(Database& db, const QString& category);
