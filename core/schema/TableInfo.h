// The table list: every table of the program with the routine that builds its data dictionary, in
// alphabetical order, and the look-up of a dictionary by table name.
#pragma once

#include "Dictionary.h"

#include <QString>
#include <array>
#include <optional>
#include <string_view>

struct TnxcgTableInfo {
    std::string_view tableName = {};
    TableDictionary (*build)() = nullptr;
};

// The 28 entries, the two earlier layouts of the sales tables among them.
extern const std::array<TnxcgTableInfo, 28> TableInfo;

// The dictionary of the table named tableName, compared without regard to case, entry by entry from
// the first; a new dictionary at every call. A name that is not in the list gives nothing.
std::optional<TableDictionary> GetTableDictionary(const QString& tableName);
