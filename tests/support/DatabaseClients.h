// The engines' own command-line clients as the tests' oracles for what was stored: sqlite3 on a data
// folder's file, with the program's collations loaded from the extension built beside the program, and
// psql on a database of the test cluster.
//
// Both print a row as one line, its columns joined by '|', a null as an empty text. A client that fails
// fails the running test with its own error text and answers the one row "<sqlite3 failed>" or
// "<psql failed>", so that no comparison can pass on it either.
#pragma once

#include "TestTools.h"

#include <QString>
#include <QStringList>

namespace DatabaseClients {

// The loadable SQLite extension with the program's three collations (kvel_nocase, kvel_noaccent,
// kvel_ci), for the sqlite3 client's ".load".
QString collationExtension();

QStringList sqlite(const QString& databaseFile, const QString& sql);
QStringList psql(const QString& database, const QString& sql);

// The one value of a one-row, one-column query, or the rows' count in angle brackets.
QString single(const QStringList& rows);

// Runs psql's commands one after the other (each its own transaction) on a database of the test cluster.
TestTools::ToolRun runPsql(const QString& database, const QStringList& commands);

}  // namespace DatabaseClients
