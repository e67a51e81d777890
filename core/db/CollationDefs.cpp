// Opens the ICU collators of the three collations and registers them on a SQLite connection; see
// CollationDefs.h.
#include "CollationDefs.h"

#ifdef KVEL_SQLITE_EXTENSION
#include <sqlite3ext.h>
// Turns a language tag into an ICU collator and hands the three collators to a SQLite connection
// as its text comparisons. registerOnSqlite opens one for each entry of All and passes it as the
// context of compareUtf8, with closeCollator as the destructor. From a successful registration on,
// the connection owns the collator.
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif
#include <unicode/ucol.h>
#include <unicode/uloc.h>

namespace CollationDefs {

namespace {

// SQLite passes texts by length and without a terminating zero, so both lengths must reach ICU.
int compareUtf8(void* collator, int lengthA, const void* a, int lengthB, const void* b)
{
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(static_cast<UCollator*>(collator), static_cast<const char*>(a),
                                                lengthA, static_cast<const char*>(b), lengthB, &status);
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

void closeCollator(void* collator)
{
    ucol_close(static_cast<UCollator*>(collator));
}

}  // namespace

UCollator* openCollator(const char* languageTag, std::string* error)
{
    UErrorCode status = U_ZERO_ERROR;
    char locale[ULOC_FULLNAME_CAPACITY] = {};
    uloc_forLanguageTag(languageTag, locale, sizeof locale, nullptr, &status);
    if (U_FAILURE(status)) {
        *error = std::string("ICU cannot read ") + languageTag + ": " + u_errorName(status);
        return nullptr;
    }
    // The tag's conversion may leave a warning in status; ucol_open starts from a clean one.
    status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(locale, &status);
    if (U_FAILURE(status)) {
        *error = std::string("ICU cannot open the collator ") + locale + ": " + u_errorName(status);
        return nullptr;
    }
    return collator;
}

bool registerOnSqlite(sqlite3* handle, std::string* error)
{
    if (!handle) {
        *error = "no SQLite connection";
        return false;
    }
    for (const Collation& c : All) {
        UCollator* collator = openCollator(c.languageTag, error);
        if (!collator)
            return false;
        if (sqlite3_create_collation_v2(handle, c.name, SQLITE_UTF8, collator, compareUtf8, closeCollator)
            != SQLITE_OK) {
            *error = std::string("SQLite refused the collation ") + c.name + ": " + sqlite3_errmsg(handle);
            // SQLite does not call the destructor when the registration itself fails, so the
            // collator is still owned here. Collations registered earlier in the loop stay on the
            // connection.
            ucol_close(collator);
            return false;
        }
    }
    return true;
}

}  // namespace CollationDefs
