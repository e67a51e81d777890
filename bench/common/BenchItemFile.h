// The item file the benchmarks share: rows items of the program's "KvelItm" layout, every field filled
// from the item's number, made in one statement on either engine.
#pragma once

#include <QString>

class Database;

// Replaces the item table of db by rows generated items; the item codes are "I00000001" and on.
// Raises EDatabaseError when the engine refuses.
void MakeBenchItemFile(Database& db, qint64 rows);
