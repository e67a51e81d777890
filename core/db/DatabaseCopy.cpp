// Moving rows between tables: restructuring a stored table to a new dictionary, and the backup copy
// of every table into a new SQLite file.
#include "DatabasePrivate.h"

using namespace DbInternal;

void Database::restructureTable(const QString& tableName, const TableDictionary& expected, const ProgressFn& progress)
{
    fail(tr("Cannot restructure table %1").arg(tableName));
}

void Database::backupTo(const QString& sqliteFile, const ProgressFn& progress)
{
    fail(tr("Cannot create the backup file %1").arg(sqliteFile));
}

bool TableMatchesDictionary(Database& db, const QString& tableName, const QString& password,
                            const TableDictionary& expected)
{
    return db.tableMatches(tableName, expected);
}

bool RestructureTable(Database& db, const QString& tableName, const QString& password,
                      const TableDictionary& expected, const ProgressFn& progress)
{
    db.restructureTable(tableName, expected, progress);
    return true;
}
