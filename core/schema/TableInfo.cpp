// The table list and the look-up by name.
#include "TableInfo.h"

#include "ItemTables.h"
#include "LabelFormatTables.h"
#include "SaleTables.h"
#include "SettingsTables.h"

// The size is fixed here and in the header, and both must change with the list. An entry too many
// does not compile, but one too few leaves a last element with an empty name and a null build,
// which an empty tableName would then match and call.
const std::array<TnxcgTableInfo, 28> TableInfo = {{
    {KvelCat::TableName, &KvelCat::dictionary},
    {KvelCdt::TableName, &KvelCdt::dictionary},
    {KvelClb::TableName, &KvelClb::dictionary},
    {KvelCmp::TableName, &KvelCmp::dictionary},
    {KvelCus::TableName, &KvelCus::dictionary},
    {KvelDef::TableName, &KvelDef::dictionary},
    {KvelDes::TableName, &KvelDes::dictionary},
    {KvelIlb::TableName, &KvelIlb::dictionary},
    {KvelInd::TableName, &KvelInd::dictionary},
    {KvelInv::TableName, &KvelInv::dictionary},
    {KvelItm::TableName, &KvelItm::dictionary},
    {KvelItr::TableName, &KvelItr::dictionary},
    {KvelLay::TableName, &KvelLay::dictionary},
    {KvelLyd::TableName, &KvelLyd::dictionary},
    {KvelPod::TableName, &KvelPod::dictionary},
    {KvelPos::TableName, &KvelPos::dictionary},
    {KvelRep::TableName, &KvelRep::dictionary},
    {KvelRlb::TableName, &KvelRlb::dictionary},
    {KvelSal::TableName, &KvelSal::dictionary},
    {KvelSal01::TableName, &KvelSal01::dictionary},
    {KvelSlb::TableName, &KvelSlb::dictionary},
    {KvelSld::TableName, &KvelSld::dictionary},
    {KvelSld01::TableName, &KvelSld01::dictionary},
    {KvelStr::TableName, &KvelStr::dictionary},
    {KvelSup::TableName, &KvelSup::dictionary},
    {KvelTim::TableName, &KvelTim::dictionary},
    {KvelTrk::TableName, &KvelTrk::dictionary},
    {KvelUsr::TableName, &KvelUsr::dictionary},
}};

std::optional<TableDictionary> GetTableDictionary(const QString& tableName)
{
    // Only the matching entry's build routine runs, so the look-up constructs no other dictionary.
    // The length is passed along because a string_view need not end in a null character.
    for (const TnxcgTableInfo& entry : TableInfo)
        if (tableName.compare(QLatin1StringView(entry.tableName.data(), qsizetype(entry.tableName.size())),
                Qt::CaseInsensitive)
            == 0)
            return entry.build();
    // An unknown name is an ordinary result and not an error. An Exception can still leave this
    // function when the matched table's layout fails its check.
    return std::nullopt;
}
