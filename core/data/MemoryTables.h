// The layouts of TData's memory tables: the label queue and the receipt record.
#pragma once

#include "Dictionary.h"

namespace LblTmpTable {
inline constexpr char TableName[] = "LblTmp";
TableDictionary dictionary();
} // namespace LblTmpTable

namespace TmpRecTable {
inline constexpr char TableName[] = "TmpRec";
TableDictionary dictionary();
} // namespace TmpRecTable
