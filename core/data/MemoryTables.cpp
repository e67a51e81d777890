// The label queue "LblTmp" (one row per label, in the order queued) and the receipt record "TmpRec" (the
// one-record header a receipt template reads beside the sale lines).
#include "MemoryTables.h"

#include "TableLayout.h"

namespace LblTmpTable {

namespace {

// Each row describes one column or, with .numbered, a run of them: the "Line" row stands for eight
// text columns numbered 1 to 8, so these six rows describe thirteen columns. Code must address the
// store column by its name, "Storno"; "StoreNo" is only its label. That column starts at 0, while
// the others name no default.
constexpr FieldRow Fields[] = {
    { .name = "RecID", .type = FieldType::AutoInc, .size = 10 },
    { .name = "Code", .type = FieldType::ShortString, .size = 20 },
    { .name = "Storno", .type = FieldType::Int32, .size = 10, .defaultValue = 0, .label = "StoreNo" },
    { .numbered = { .stem = "Line" }, .from = 1, .to = 8, .type = FieldType::ShortString, .size = 80 },
    { .name = "Barcode", .type = FieldType::ShortString, .size = 80 },
    { .name = "Image", .type = FieldType::ShortString, .size = 100 },
};

// RecID counts up by itself, so ascending RecID is the order in which labels were queued.
// memoryTable() selects no index, so a reader that depends on that order has to choose this one.
constexpr IndexRow Indexes[] = {
    { .name = "By RecID", .unique = true, .keys = { { .field = "RecID" } } },
};

} // namespace

// Builds a fresh dictionary on each call and hands it over by value. TData's constructor passes it
// to memoryTable(), which takes both the table name and the columns from it.
TableDictionary dictionary()
{
    return buildDictionary({ .tableName = TableName, .fields = Fields, .indexes = Indexes });
}

} // namespace LblTmpTable

namespace TmpRecTable {

namespace {

// Five numbered rows add 21 columns here: three each for "CreditNoRec", "Amount" and
// "PaymentType", six each for "TopMsg" and "BottomMsg". "Amount" and "PaymentType" cover the same
// range, 1 to 3; widening one alone leaves numbers without a counterpart in the other.
constexpr FieldRow Fields[] = {
    { .name = "CopyMessage", .type = FieldType::ShortString, .size = 60 },
    { .name = "Layaway", .type = FieldType::Boolean },
    { .name = "ExistingLayaway", .type = FieldType::Boolean },
    { .name = "TransDate", .type = FieldType::DateTime },
    { .name = "SalesPerson", .type = FieldType::ShortString, .size = 20 },
    { .name = "Telephone", .type = FieldType::ShortString, .size = 20 },
    { .name = "CustName", .type = FieldType::ShortString, .size = 40 },
    { .name = "CusAddress1", .type = FieldType::ShortString, .size = 40 },
    { .name = "CusAddress2", .type = FieldType::ShortString, .size = 40 },
    { .name = "CusCity", .type = FieldType::ShortString, .size = 40 },
    { .name = "CusProvince", .type = FieldType::ShortString, .size = 20 },
    { .name = "CusPostCode", .type = FieldType::ShortString, .size = 10 },
    { .name = "TransNo", .type = FieldType::ShortString, .size = 20 },
    { .name = "DayTransNo", .type = FieldType::ShortString, .size = 20 },
    { .name = "LayawayNo", .type = FieldType::ShortString, .size = 20 },
    { .name = "RepairNo", .type = FieldType::ShortString, .size = 20 },
    { .numbered = { .stem = "CreditNoRec" }, .from = 1, .to = 3, .type = FieldType::ShortString, .size = 20 },
    { .name = "CreditNoGiven", .type = FieldType::ShortString, .size = 20 },
    { .name = "RepDescription", .type = FieldType::BlobMemo },
    { .name = "SubTotal", .type = FieldType::Currency, .size = 16 },
    { .name = "RepairPrice", .type = FieldType::Currency, .size = 16 },
    { .name = "TotalDeposit", .type = FieldType::Currency, .size = 16 },
    { .name = "ChangeDue", .type = FieldType::Currency, .size = 16 },
    { .name = "OrderTotal", .type = FieldType::Currency, .size = 16 },
    { .name = "Deposit", .type = FieldType::Currency, .size = 16 },
    { .numbered = { .stem = "Amount" }, .from = 1, .to = 3, .type = FieldType::Currency, .size = 16 },
    { .numbered = { .stem = "PaymentType" }, .from = 1, .to = 3, .type = FieldType::ShortString, .size = 30 },
    { .numbered = { .stem = "TopMsg" }, .from = 1, .to = 6, .type = FieldType::ShortString, .size = 40 },
    { .numbered = { .stem = "BottomMsg" }, .from = 1, .to = 6, .type = FieldType::ShortString, .size = 40 },
    { .name = "GSTNumber", .type = FieldType::ShortString, .size = 20 },
    { .name = "PSTNumber", .type = FieldType::ShortString, .size = 20 },
    { .name = "GST", .type = FieldType::Currency, .size = 16 },
    { .name = "PST", .type = FieldType::Currency, .size = 16 },
    { .name = "CompanyName", .type = FieldType::ShortString, .size = 80 },
    { .name = "CompanyLogo", .type = FieldType::BlobGraphic },
    { .name = "CompanyAddress", .type = FieldType::ShortString, .size = 250 },
};

} // namespace

// No index is passed, as a table meant for a single record has no order to keep.
TableDictionary dictionary()
{
    // TableName and Fields resolve to this namespace's own; the label queue uses the same two
    // names inside LblTmpTable.
    return buildDictionary({ .tableName = TableName, .fields = Fields });
}

} // namespace TmpRecTable
