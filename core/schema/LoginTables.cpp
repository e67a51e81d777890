// The log-in's table checks by program variant, as data.
#include "LoginTables.h"

#include "ItemTables.h"
#include "LabelFormatTables.h"
#include "SaleTables.h"
#include "SettingsTables.h"

namespace {

// Selects, from one constant list, the table checks that a log-in has to run for a program
// variant. The variant number is first mapped to one of three verifications, then the list is
// filtered by that verification and by each row's condition. The order of the rows is the order of
// the result, so moving a row moves the check. These three constants only shorten the rows;
// nothing here changes after start-up.
constexpr auto Full = LoginVerification::Full;
constexpr auto NotVariant4 = VariantCondition::NotVariant4;
constexpr auto Variant3Only = VariantCondition::Variant3Only;

}  // namespace

// The size has to equal the number of rows: 26 full, 3 for variant 5 and 2 for variant 7 make 31.
// With fewer rows the array would be filled up with default elements, which mean a full,
// unconditional check with an empty table name, and loginTableChecks would return them. The
// component has to be written out, since it does not follow from the table name: KvelSup goes with
// "VenFile" and KvelItr with "IcTrn". A table may appear once per verification with different
// settings; KvelCmp is opened in the full and variant 5 checks but not in variant 7.
const std::array<LoginTableCheck, 31> LoginTableChecks = {{
    {.verification = Full, .tableName = KvelCmp::TableName, .caption = "KVEL Company File", .component = "CmpFile"},
    {.verification = Full, .tableName = KvelDef::TableName, .caption = "KVEL Defaults file", .component = "DefFile"},
    {.verification = Full, .tableName = KvelUsr::TableName, .caption = "KVEL User File", .component = "UsrFile"},
    {.verification = Full, .tableName = KvelSup::TableName, .caption = "KVEL Supplier File", .component = "VenFile"},
    {.verification = Full, .condition = NotVariant4, .tableName = KvelCus::TableName, .caption = "KVEL Client File",
        .component = "CusFile"},
    {.verification = Full, .condition = NotVariant4, .tableName = KvelLay::TableName,
        .caption = "Layaway Transaction File", .component = "LayFile"},
    {.verification = Full, .condition = NotVariant4, .tableName = KvelLyd::TableName, .caption = "Layaway Detail File",
        .component = "LydFile"},
    {.verification = Full, .condition = NotVariant4, .tableName = KvelSal::TableName, .caption = "Sale Header File",
        .component = "SalFile"},
    {.verification = Full, .condition = NotVariant4, .tableName = KvelSld::TableName, .caption = "Sale Detail File",
        .component = "SldFile"},
    {.verification = Full, .condition = NotVariant4, .tableName = KvelPos::TableName, .caption = "Daily Header File",
        .component = "PosFile"},
    {.verification = Full, .condition = NotVariant4, .tableName = KvelPod::TableName, .caption = "Daily Detail File",
        .component = "PodFile"},
    {.verification = Full, .condition = NotVariant4, .tableName = KvelCdt::TableName, .caption = "Credit Note File",
        .component = "CdtFile"},
    {.verification = Full, .condition = NotVariant4, .tableName = KvelRep::TableName, .caption = "Repair File",
        .component = "RepFile"},
    {.verification = Full, .condition = NotVariant4, .tableName = KvelClb::TableName,
        .caption = "KVEL Client Label File", .component = "ClbFile", .opened = false},
    {.verification = Full, .condition = NotVariant4, .tableName = KvelSlb::TableName,
        .caption = "KVEL Supplier Label File", .component = "SlbFile", .opened = false},
    {.verification = Full, .condition = NotVariant4, .tableName = KvelRlb::TableName,
        .caption = "KVEL Repair Label File", .component = "RlbFile", .opened = false},
    {.verification = Full, .condition = NotVariant4, .tableName = KvelTim::TableName, .caption = "Time Sheet File",
        .component = "TimFile", .opened = false},
    {.verification = Full, .condition = NotVariant4, .tableName = KvelTrk::TableName,
        .caption = "KVEL Transaction #2 file", .component = "VYRTrk", .opened = false},
    {.verification = Full, .tableName = KvelStr::TableName, .caption = "Stores File", .component = "StrFile"},
    {.verification = Full, .tableName = KvelItm::TableName, .caption = "KVEL Item File", .component = "ItmFile"},
    {.verification = Full, .tableName = KvelItr::TableName, .caption = "I/C Tranaction File", .component = "IcTrn"},
    {.verification = Full, .tableName = KvelCat::TableName, .caption = "KVEL Category File", .component = "CatFile",
        .opened = false},
    {.verification = Full, .tableName = KvelDes::TableName, .caption = "KVEL Description File",
        .component = "DesFile", .opened = false},
    {.verification = Full, .tableName = KvelIlb::TableName, .caption = "KVEL Item Label File",
        .component = "IlbFile", .opened = false},
    {.verification = Full, .condition = Variant3Only, .tableName = KvelInv::TableName,
        .caption = "KVEL Invoice File", .component = "InvFile"},
    {.verification = Full, .condition = Variant3Only, .tableName = KvelInd::TableName,
        .caption = "KVEL Invoice Detail File", .component = "IndFile"},

    {.verification = LoginVerification::Variant5, .tableName = KvelCmp::TableName, .caption = "KVEL Company File",
        .component = "CmpFile"},
    {.verification = LoginVerification::Variant5, .tableName = KvelDef::TableName, .caption = "KVEL Defaults file",
        .component = "DefFile"},
    {.verification = LoginVerification::Variant5, .tableName = KvelStr::TableName, .caption = "Stores File",
        .component = "StrFile"},

    {.verification = LoginVerification::Variant7, .tableName = KvelStr::TableName, .caption = "Stores File",
        .component = "StrFile"},
    {.verification = LoginVerification::Variant7, .tableName = KvelCmp::TableName, .caption = "KVEL Company File",
        .component = "CmpFile", .opened = false},
}};

// Accepts any number. Zero, negative and unknown variants are not rejected but get the full
// verification, so a new variant needs a case here only if it has a short list of its own.
LoginVerification loginVerification(int programVariant)
{
    switch (programVariant) {
    case 5: return LoginVerification::Variant5;
    case 7: return LoginVerification::Variant7;
    default: return LoginVerification::Full;
    }
}

// Returns copies of the matching rows in list order. Variant 3 gets 26 checks, variant 4 gets 10,
// variant 5 gets 3, variant 7 gets 2, and any other number gets 24: the 10 unconditional full rows
// and the 14 that exclude variant 4.
QList<LoginTableCheck> loginTableChecks(int programVariant)
{
    const LoginVerification verification = loginVerification(programVariant);
    QList<LoginTableCheck> checks;
    for (const LoginTableCheck& check : LoginTableChecks) {
        // This test has to come before the conditions. The rows of the short verifications are
        // unconditional, so without it a full log-in would also get them and check the company
        // table three times.
        if (check.verification != verification)
            continue;
        // The conditions matter only among the full rows, as the short lists set none. A condition
        // added to the enum but not here makes applies false, and its rows drop out without any
        // message.
        const bool applies = check.condition == VariantCondition::Always
            || (check.condition == VariantCondition::NotVariant4 && programVariant != 4)
            || (check.condition == VariantCondition::Variant3Only && programVariant == 3);
        if (applies)
            checks.append(check);
    }
    // The list is not empty for any variant, because each of the three verifications has
    // unconditional rows.
    return checks;
}
