// The program's three text collations as plain data, with their registration on a SQLite connection.
// This file and CollationDefs.cpp are built twice: into the database layer, and into the loadable
// SQLite extension KvelCollations (KVEL_SQLITE_EXTENSION), through which the sqlite3 client and other
// SQLite tools read, check and repair a data folder under the same rules as the program.
#pragma once

#include <string>

struct sqlite3;
struct UCollator;

namespace CollationDefs {

struct Collation {
    const char* name;         // as written in the stored indexes ("COLLATE kvel_nocase")
    const char* languageTag;  // the ICU locale, in the form PostgreSQL takes too
};

//  kvel_nocase    English (United States), case ignored, accents kept, punctuation counted;
//  kvel_noaccent  English (United States), case, accents, kana type and width ignored;
//  kvel_ci        the root order, case ignored.
inline constexpr Collation NoCase{"kvel_nocase", "en-US-u-ks-level2"};
inline constexpr Collation NoAccent{"kvel_noaccent", "en-US-u-ks-level1"};
inline constexpr Collation EngineDefault{"kvel_ci", "und-u-ks-level2"};
inline constexpr Collation All[] = {NoCase, NoAccent, EngineDefault};

// A collator for a language tag; nullptr with the reason in `error` when ICU refuses.
UCollator* openCollator(const char* languageTag, std::string* error);

// Registers the three collations on a connection (each owns its collator, closed with the
// connection). False with the reason in `error` when ICU or SQLite refuses.
bool registerOnSqlite(sqlite3* handle, std::string* error);

}  // namespace CollationDefs
