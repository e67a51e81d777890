// The text compare kinds of index keys as ICU collations, under the same names on both engines:
//  kvel_nocase    English (United States), case ignored, accents kept, punctuation counted (string sort);
//  kvel_noaccent  English (United States), case, accents, kana type and width ignored;
//  kvel_ci        the root order, case ignored (the engine's default comparison without regard to case).
// SQLite gets them on every connection through its handle; PostgreSQL keeps them in the database,
// created once as non-deterministic ICU collations so that equality follows the collation.
#pragma once

#include "Dictionary.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringView>

struct sqlite3;

namespace Collations {

// The collation's name of a compare kind ("kvel_nocase"); empty for Plain.
QString name(KeyCompare compare);

// The ICU locale of a compare kind in the form PostgreSQL takes ("en-US-u-ks-level2"); empty for Plain.
QString icuLocale(KeyCompare compare);

// Registers the three collations on a SQLite connection. False when ICU or SQLite refuses.
bool registerOnSqlite(sqlite3* handle);

// The raw handle of an open QSQLITE connection; nullptr for another driver.
sqlite3* sqliteHandle(const QSqlDatabase& db);

// Creates the three collations in the PostgreSQL database when missing. Returns the engine's error
// text, empty on success.
QString ensureOnPostgres(const QSqlDatabase& db);

// The order of two texts under a compare kind (negative, 0, positive); Plain compares code points.
int compare(KeyCompare kind, QStringView a, QStringView b);

}  // namespace Collations
