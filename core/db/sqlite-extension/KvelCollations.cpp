// The entry point of the loadable SQLite extension KvelCollations.so: registers the program's three
// collations on the connection that loads it, e.g. in the sqlite3 client:
//   sqlite3 Dta/Kvel.db -cmd ".load /path/to/KvelCollations" "PRAGMA integrity_check"
#include "CollationDefs.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <cstring>
#include <string>

namespace {

int initialise(sqlite3* db, char** errorMessage, const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    std::string error;
    if (CollationDefs::registerOnSqlite(db, &error))
        return SQLITE_OK;
    if (errorMessage) {
        *errorMessage = static_cast<char*>(sqlite3_malloc(int(error.size()) + 1));
        if (*errorMessage)
            std::memcpy(*errorMessage, error.c_str(), error.size() + 1);
    }
    return SQLITE_ERROR;
}

}  // namespace

// SQLite looks for sqlite3_<file name>_init, then for sqlite3_extension_init.
extern "C" __attribute__((visibility("default"))) int sqlite3_kvelcollations_init(
    sqlite3* db, char** errorMessage, const sqlite3_api_routines* api)
{
    return initialise(db, errorMessage, api);
}

extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(
    sqlite3* db, char** errorMessage, const sqlite3_api_routines* api)
{
    return initialise(db, errorMessage, api);
}
