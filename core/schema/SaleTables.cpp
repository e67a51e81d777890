// Layouts of the point-of-sale and purchasing tables, field by field in their stored order.
#include "SaleTables.h"

namespace KvelSal {

namespace {

// Turns constant rows into the dictionaries of thirteen tables. Each namespace keeps its own
// Fields and Indexes in an unnamed namespace, so the repeated names do not clash, and its
// dictionary() hands them to buildDictionary under its own TableName. KvelSal01 and KvelSld01 have
// no full lists; they start from the dictionaries of KvelSal and KvelSld and name only the
// differences, so an edit of those two layouts reaches them as well. Header and detail tables are
// tied only by equal values in their number and store fields, which the rows declare separately.
constexpr FieldRow Fields[] = {
    {.name = ReceiptNo, .type = FieldType::AutoInc, .size = 10},
    {.name = StoreNo, .type = FieldType::Int16, .size = 5, .defaultValue = 0},
    {.name = Date, .type = FieldType::DateTime},
    {.name = Telephone, .type = FieldType::ShortString, .size = 10},
    {.name = DayReceiptNo, .type = FieldType::Double, .size = 12},
    {.name = TransType, .type = FieldType::Byte, .size = 3},
    {.name = RepairNo, .type = FieldType::ShortString, .size = 10},
    {.name = RepDescription, .type = FieldType::BlobMemo},
    {.name = RepairPrice, .type = FieldType::Currency, .size = 16},
    {.name = RepairCost, .type = FieldType::Currency, .size = 16},
    {.name = RepGSTTaxable, .type = FieldType::Boolean, .defaultValue = false},
    {.name = RepPSTTaxable, .type = FieldType::Boolean, .defaultValue = false},
    {.name = RepCommission, .type = FieldType::Boolean, .defaultValue = false},
    {.name = AddDiscount, .type = FieldType::Currency, .size = 16},
    {.name = SubTotal, .type = FieldType::Currency, .size = 16},
    {.name = TotalGST, .type = FieldType::Currency, .size = 16},
    {.name = TotalPST, .type = FieldType::Currency, .size = 16},
    {.name = ControlNo, .type = FieldType::ShortString, .size = 12},
    {.name = Deposit, .type = FieldType::Currency, .size = 16},
    {.name = Balance, .type = FieldType::Currency, .size = 16},
    {.name = LaySubTotal, .type = FieldType::Currency, .size = 16},
    {.name = LayTotalGST, .type = FieldType::Currency, .size = 16},
    {.name = LayTotalPST, .type = FieldType::Currency, .size = 16},
    {.numbered = PaymentType, .from = 1, .to = 3, .type = FieldType::Int8, .size = 3},
    {.numbered = PayReceived, .from = 1, .to = 3, .type = FieldType::Currency, .size = 16},
    {.numbered = CreditNoteRec, .from = 1, .to = 3, .type = FieldType::ShortString, .size = 12},
    {.name = CreditNoteGiven, .type = FieldType::ShortString, .size = 12},
    {.name = CurrRate1, .type = FieldType::Double},
    {.name = CurrRate2, .type = FieldType::Double},
    {.name = GSTRate, .type = FieldType::Double},
    {.name = PSTRate, .type = FieldType::Double},
    {.name = Commission, .type = FieldType::Currency, .size = 16},
    {.name = UserName, .type = FieldType::ShortString, .size = 20},
};

// The receipt number is unique only together with the store: receipt 100 may exist in store 1 and
// in store 2, but not twice in store 1. A lookup therefore needs both values. Date holds a time of
// day as well, so the sales of one day are a range in the date index, from midnight up to the next
// midnight, and not a single key value.
constexpr IndexRow Indexes[] = {
    {.name = ByTransactionNo, .unique = true, .keys = {{.field = ReceiptNo}, {.field = StoreNo}}},
    {.name = BySaleDate, .keys = {{.field = Date}, {.field = ReceiptNo}, {.field = StoreNo}}},
    {.name = ByClientTelephone, .keys = {{.field = Telephone}, {.field = StoreNo}, {.field = Date}}},
    {.name = BySalesperson, .keys = {{.field = UserName}, {.field = Date}}},
};

}  // namespace

// The 33 rows give 39 fields, because the three numbered rows stand for three fields each. They
// are stored by kind: three payment types, then three amounts, then three credit notes. Code that
// wants everything about payment 2 has to take number 2 from each run, not three neighbouring
// fields.
TableDictionary dictionary()
{
    return buildDictionary({.tableName = TableName, .fields = Fields, .indexes = Indexes});
}

}  // namespace KvelSal

namespace KvelSld {

namespace {

// ReceiptNo is a plain Double here, while in KvelSal it is an AutoInc. The header's number is
// generated and the lines have to be given that number, so the header must be stored before its
// lines can be. A Double holds whole numbers exactly up to 2 to the power 53, far beyond the range
// of a 32-bit counter.
constexpr FieldRow Fields[] = {
    {.name = ReceiptNo, .type = FieldType::Double},
    {.name = StoreNo, .type = FieldType::Int16, .size = 5, .defaultValue = 0},
    {.name = LineNo, .type = FieldType::Int16, .size = 5},
    {.name = ItemCode, .type = FieldType::ShortString, .size = 15},
    {.name = Description, .type = FieldType::ShortString, .size = 40},
    {.name = Quantity, .type = FieldType::Double},
    {.name = RegularPrice, .type = FieldType::Currency, .size = 16},
    {.name = DiscountRate, .type = FieldType::Double},
    {.name = Price, .type = FieldType::Currency, .size = 16},
    {.name = AddDiscount, .type = FieldType::Currency, .size = 16},
    {.name = GSTTaxable, .type = FieldType::Boolean, .defaultValue = false},
    {.name = PSTTaxable, .type = FieldType::Boolean, .defaultValue = false},
    {.name = Commission, .type = FieldType::Boolean, .defaultValue = false},
    {.name = MaxDiscount, .type = FieldType::Double},
    {.name = Cost, .type = FieldType::Currency, .size = 16},
    {.name = NonInventory, .type = FieldType::Boolean, .defaultValue = false},
};

// Starts with the same two keys as the unique index of the sale header. A search on receipt and
// store alone therefore finds the lines of one sale, sorted by line number. The item index is not
// unique, since one receipt may list the same item on two lines.
constexpr IndexRow Indexes[] = {
    {.name = ByTransactionNo, .unique = true, .keys = {{.field = ReceiptNo}, {.field = StoreNo}, {.field = LineNo}}},
    {.name = ByItemCode, .keys = {{.field = ItemCode}, {.field = ReceiptNo}, {.field = StoreNo}}},
};

}  // namespace

// Also the starting point of KvelSld01, so a field added to this list appears there too unless it
// is added to that namespace's LeftOut.
TableDictionary dictionary()
{
    return buildDictionary({.tableName = TableName, .fields = Fields, .indexes = Indexes});
}

}  // namespace KvelSld

namespace KvelSal01 {

namespace {

// The names are taken from KvelSal itself, so removing one of these constants there stops the
// build here instead of leaving a stale text behind. None of the three fields is a key in the
// indexes of KvelSal, so no index loses a key by leaving them out.
constexpr std::string_view LeftOut[] = {KvelSal::AddDiscount, KvelSal::GSTRate, KvelSal::PSTRate};
// Here the flag belongs to the whole sale. In the current layouts it is a field of each line in
// KvelSld, and KvelSld01 leaves it out. Code that moves data between the two generations has to
// carry the value between header and lines.
constexpr FieldRow Added[] = {
    {.name = NonInventory, .type = FieldType::Boolean, .defaultValue = false},
};

}  // namespace

// Describes the table as a difference from KvelSal: 39 fields, less the three in LeftOut, plus the
// one in Added, make 37.
TableDictionary dictionary()
{
    // The KvelSal:: prefix is essential. A bare dictionary() would find this same function and
    // call itself without end. TableName has no prefix and is the name of this table, not the one
    // of the base.
    return deriveDictionary(KvelSal::dictionary(), TableName, LeftOut, Added);
}

}  // namespace KvelSal01

namespace KvelSld01 {

namespace {

// Neither field is an index key in KvelSld. NonInventory is missing from the lines because
// KvelSal01 holds it on the sale.
constexpr std::string_view LeftOut[] = {KvelSld::AddDiscount, KvelSld::NonInventory};

}  // namespace

// Leaves 14 of the 16 fields of KvelSld and adds none.
TableDictionary dictionary()
{
    // The empty braces are the list of added fields. As in KvelSal01, the base has to be named
    // with its namespace to avoid a call to itself.
    return deriveDictionary(KvelSld::dictionary(), TableName, LeftOut, {});
}

}  // namespace KvelSld01

namespace KvelLay {

namespace {

// Transaction number, deposit and date form nine numbered slots, stored as three runs and not slot
// by slot. Deposit0 stands outside them: it has no transaction number or date of its own, and it
// is stored after deposit 9, so a loop over field positions meets it last. The 18 rows give 42
// fields. RecID is the generated number here; ControlNo is an ordinary required integer that the
// program has to supply.
constexpr FieldRow Fields[] = {
    {.name = RecID, .type = FieldType::AutoInc, .size = 10},
    {.name = ControlNo, .type = FieldType::Int32, .size = 10, .required = true, .label = "Control No"},
    {.name = StoreNo, .type = FieldType::Int16, .size = 5, .defaultValue = 0},
    {.name = ControlStr, .type = FieldType::ShortString, .size = 10},
    {.name = ReceiptNo, .type = FieldType::Double, .size = 10, .label = "Receipt No"},
    {.name = Telephone, .type = FieldType::ShortString, .size = 10},
    {.numbered = TransNo, .from = 1, .to = 9, .type = FieldType::Double},
    {.numbered = Deposit, .from = 1, .to = 9, .type = FieldType::Currency, .size = 16},
    {.name = Deposit0, .type = FieldType::Currency, .size = 16},
    {.numbered = Date, .from = 1, .to = 9, .type = FieldType::Date},
    {.name = AddDiscount, .type = FieldType::Currency, .size = 16},
    {.name = SubTotal, .type = FieldType::Currency, .size = 16},
    {.name = TotalGST, .type = FieldType::Currency, .size = 16},
    {.name = TotalPST, .type = FieldType::Currency, .size = 16},
    {.name = CurrRate, .type = FieldType::Double},
    {.name = Completed, .type = FieldType::Boolean, .defaultValue = false},
    {.name = Cancelled, .type = FieldType::Boolean, .defaultValue = false},
    {.name = UserName, .type = FieldType::ShortString, .size = 20},
};

// The unique key is the control number with the store, not RecID, which has no index. Detail lines
// are matched by that same pair. The telephone index ends with the control number, so the layaways
// of one client in one store come out in the order of their numbers.
constexpr IndexRow Indexes[] = {
    {.name = ByControlCode, .unique = true, .keys = {{.field = ControlNo}, {.field = StoreNo}}},
    {.name = ByReceiptNo, .keys = {{.field = ReceiptNo}, {.field = StoreNo}}},
    {.name = ByClientTelephone, .keys = {{.field = Telephone}, {.field = StoreNo}, {.field = ControlNo}}},
};

}  // namespace

// The text keys of these indexes name no comparison rule, unlike the name key of KvelCus, so they
// get whatever rule KeyCompare has as its default.
TableDictionary dictionary()
{
    return buildDictionary({.tableName = TableName, .fields = Fields, .indexes = Indexes});
}

}  // namespace KvelLay

namespace KvelLyd {

namespace {

// Close to KvelSld but not interchangeable with it. ControlNo is added in front, and Completed
// takes the place of Cost and NonInventory at the end. Code that turns layaway lines into sale
// lines has to copy by field name and get the cost from elsewhere.
constexpr FieldRow Fields[] = {
    {.name = ControlNo, .type = FieldType::Int32, .size = 10},
    {.name = StoreNo, .type = FieldType::Int16, .size = 5, .defaultValue = 0},
    {.name = ReceiptNo, .type = FieldType::Double},
    {.name = LineNo, .type = FieldType::Int16, .size = 5},
    {.name = ItemCode, .type = FieldType::ShortString, .size = 15},
    {.name = Description, .type = FieldType::ShortString, .size = 40},
    {.name = Quantity, .type = FieldType::Double},
    {.name = RegularPrice, .type = FieldType::Currency, .size = 16},
    {.name = DiscountRate, .type = FieldType::Double},
    {.name = Price, .type = FieldType::Currency, .size = 16},
    {.name = AddDiscount, .type = FieldType::Currency, .size = 16},
    {.name = GSTTaxable, .type = FieldType::Boolean, .defaultValue = false},
    {.name = PSTTaxable, .type = FieldType::Boolean, .defaultValue = false},
    {.name = Commission, .type = FieldType::Boolean, .defaultValue = false},
    {.name = MaxDiscount, .type = FieldType::Double},
    {.name = Completed, .type = FieldType::Boolean, .defaultValue = false},
};

// The item index has the store before the control number, so item and store together are a usable
// leading key. In KvelSld the receipt number comes between them, and the same search there can use
// only the item code.
constexpr IndexRow Indexes[] = {
    {.name = ByControlCode, .unique = true, .keys = {{.field = ControlNo}, {.field = StoreNo}, {.field = LineNo}}},
    {.name = ByItemCode, .keys = {{.field = ItemCode}, {.field = StoreNo}, {.field = ControlNo}}},
};

}  // namespace

TableDictionary dictionary()
{
    return buildDictionary({.tableName = TableName, .fields = Fields, .indexes = Indexes});
}

}  // namespace KvelLyd

namespace KvelCdt {

namespace {

// There is no store number in this table, so a credit note cannot be tied to a store from its own
// record. Telephone has room for 15 characters, against 10 in KvelSal, KvelLay and KvelRep and 20
// for Telephone1 in KvelCus; a number of 12 characters fits here but not in a sale. CreditNo and
// CreditStr carry the same label, so a message that shows the label does not tell which of the two
// is meant.
constexpr FieldRow Fields[] = {
    {.name = RecID, .type = FieldType::AutoInc, .size = 10},
    {.name = CreditNo, .type = FieldType::Int32, .size = 10, .label = "Credit No"},
    {.name = CreditStr, .type = FieldType::ShortString, .size = 10, .label = "Credit No"},
    {.name = Date, .type = FieldType::Date, .label = "Date"},
    {.name = CdtAmtGiven, .type = FieldType::Currency, .size = 16, .label = "Cdt. Amt. Given"},
    {.name = CdtAmtReceived, .type = FieldType::Currency, .size = 16, .label = "Cdt. Amt. Received"},
    {.name = Telephone, .type = FieldType::ShortString, .size = 15},
    {.name = ReceiptNo, .type = FieldType::Double, .label = "Receipt No"},
    {.name = CreditReceived, .type = FieldType::Boolean, .defaultValue = false, .label = "Credit Received"},
};

// The number index is not unique, so a search by credit number has to be ready for more than one
// record. In the telephone index the credit number puts the notes of one client in order.
constexpr IndexRow Indexes[] = {
    {.name = ByCreditNo, .keys = {{.field = CreditNo}}},
    {.name = ByClientTelephone, .keys = {{.field = Telephone}, {.field = CreditNo}}},
};

}  // namespace

TableDictionary dictionary()
{
    return buildDictionary({.tableName = TableName, .fields = Fields, .indexes = Indexes});
}

}  // namespace KvelCdt

namespace KvelRep {

namespace {

// RepairNo is a plain integer, not an AutoInc, so the program has to supply it. The sale keeps its
// repair number as text of 10 characters, the type and size of RepairStr, so matching a sale with
// the integer needs a conversion. Price and Cost have the size 10 where the money fields of the
// other tables have 16. The log-in compares sizes, so evening them out here would make existing
// tables differ from their dictionary.
constexpr FieldRow Fields[] = {
    {.name = RepairNo, .type = FieldType::Int32, .size = 10},
    {.name = StoreNo, .type = FieldType::Int16, .size = 5, .defaultValue = 0},
    {.name = RepairStr, .type = FieldType::ShortString, .size = 10, .required = true},
    {.name = Telephone, .type = FieldType::ShortString, .size = 10},
    {.name = DateEntered, .type = FieldType::DateTime},
    {.name = DatePromised, .type = FieldType::Date},
    {.name = Estimation, .type = FieldType::Boolean, .defaultValue = false},
    {.name = Price, .type = FieldType::Currency, .size = 10},
    {.name = GSTTaxable, .type = FieldType::Boolean, .defaultValue = false},
    {.name = PSTTaxable, .type = FieldType::Boolean, .defaultValue = false},
    {.name = Commission, .type = FieldType::Boolean, .defaultValue = false},
    {.name = DateSent, .type = FieldType::Date},
    {.name = DateReceived, .type = FieldType::Date},
    {.name = Cost, .type = FieldType::Currency, .size = 10},
    {.name = Description, .type = FieldType::BlobMemo},
    {.name = Completed, .type = FieldType::Boolean, .defaultValue = false},
    {.name = Cancelled, .type = FieldType::Boolean, .defaultValue = false},
    {.name = SuppCode, .type = FieldType::ShortString, .size = 12},
    {.name = SuppNotes, .type = FieldType::BlobMemo},
    {.name = PicFileName, .type = FieldType::ShortString, .size = 250},
    {.name = ReceiptNo, .type = FieldType::Double, .size = 10},
    {.name = UserName, .type = FieldType::ShortString, .size = 20},
    {.name = DateModified, .type = FieldType::DateTime},
};

// Many repairs can share a promised date, and the date index has no second key to put them in
// order. The other two search indexes do have one: the entry time within a telephone and store,
// and the repair number within a supplier.
constexpr IndexRow Indexes[] = {
    {.name = ByRepairNo, .unique = true, .keys = {{.field = RepairNo}, {.field = StoreNo}}},
    {.name = ByDatePromised, .keys = {{.field = DatePromised}}},
    {.name = ByTelephoneNo, .keys = {{.field = Telephone}, {.field = StoreNo}, {.field = DateEntered}}},
    {.name = BySupplierCode, .keys = {{.field = SuppCode}, {.field = RepairNo}}},
};

}  // namespace

TableDictionary dictionary()
{
    return buildDictionary({.tableName = TableName, .fields = Fields, .indexes = Indexes});
}

}  // namespace KvelRep

namespace KvelCus {

namespace {

// Active is the only flag in these layouts that starts as true, so a new client counts as active
// unless the program says otherwise. The 36 rows give 61 fields, because the mail dates are a run
// of four and MSales1 and MSales2 are two separate runs of twelve. AccPoints is a 16-bit number
// and ends at 32767, while TotalPoints is stored as currency and can go far beyond that.
constexpr FieldRow Fields[] = {
    {.name = RecID, .type = FieldType::AutoInc, .size = 10},
    {.name = Name, .type = FieldType::ShortString, .size = 40},
    {.name = StoreNo, .type = FieldType::Int16, .size = 5, .defaultValue = 0},
    {.name = Address1, .type = FieldType::ShortString, .size = 40, .label = "Address Line 1"},
    {.name = Address2, .type = FieldType::ShortString, .size = 40, .label = "Address Line 2"},
    {.name = City, .type = FieldType::ShortString, .size = 40},
    {.name = Province, .type = FieldType::ShortString, .size = 25},
    {.name = PostCode, .type = FieldType::ShortString, .size = 10, .label = "Postal Code"},
    {.name = Telephone1, .type = FieldType::ShortString, .size = 20, .label = "Telephone #1"},
    {.name = TelExt1, .type = FieldType::ShortString, .size = 5, .label = "Tel. Extension #1"},
    {.name = Telephone2, .type = FieldType::ShortString, .size = 20, .label = "Telephone #2"},
    {.name = TelExt2, .type = FieldType::ShortString, .size = 5, .label = "Tel. Extension #2"},
    {.name = FaxNumber, .type = FieldType::ShortString, .size = 20, .label = "Fax Number"},
    {.name = CellNumber, .type = FieldType::ShortString, .size = 20, .label = "Cell Number"},
    {.name = Email, .type = FieldType::ShortString, .size = 30},
    {.name = DateEntered, .type = FieldType::Date, .label = "Date Entered"},
    {.name = PrintLabels, .type = FieldType::Boolean, .defaultValue = false, .label = "Print Labels"},
    {.name = Active, .type = FieldType::Boolean, .defaultValue = true},
    {.name = PointSystem, .type = FieldType::Boolean, .defaultValue = false, .label = "Point System"},
    {.name = LastInvDate, .type = FieldType::Date},
    {.name = LastInvAmt, .type = FieldType::Currency, .size = 16},
    {.name = TotalInvoice, .type = FieldType::Currency, .size = 16},
    {.name = LastYearInv, .type = FieldType::Currency, .size = 16},
    {.name = TotalOrders, .type = FieldType::Currency, .size = 16},
    {.name = TotalPoints, .type = FieldType::Currency, .size = 16},
    {.name = PointsDateStart, .type = FieldType::Date},
    {.name = Language, .type = FieldType::Int8, .size = 3},
    {.name = Region, .type = FieldType::ShortString, .size = 3},
    {.numbered = MailDate, .from = 1, .to = 4, .type = FieldType::Date},
    {.name = AccPoints, .type = FieldType::Int16, .size = 5},
    {.numbered = MSales1, .from = 1, .to = 12, .type = FieldType::Currency, .size = 16},
    {.numbered = MSales2, .from = 1, .to = 12, .type = FieldType::Currency, .size = 16},
    {.name = Remarks, .type = FieldType::ShortString, .size = 80},
    {.name = Notes, .type = FieldType::BlobMemo},
    {.name = UserName, .type = FieldType::ShortString, .size = 20},
    {.name = DateModified, .type = FieldType::DateTime},
};

// One telephone number can stand for only one client per store, and the same number may be entered
// again in another store. Changing Telephone1 can therefore fail on a duplicate key. The name
// index is the only one here that sets a rule, and it is not the rule of the label formats, so the
// two sort orders should not be assumed to agree.
constexpr IndexRow Indexes[] = {
    {.name = ByClientTelephone, .unique = true, .keys = {{.field = Telephone1}, {.field = StoreNo}}},
    {.name = ByClientName, .keys = {{.field = Name, .compare = KeyCompare::NoCaseStringSort}}},
};

}  // namespace

TableDictionary dictionary()
{
    return buildDictionary({.tableName = TableName, .fields = Fields, .indexes = Indexes});
}

}  // namespace KvelCus

namespace KvelPos {

namespace {

// RecID is generated, but PONumber is a plain Double that the program has to fill in. The
// supplier's name is stored beside the code, so an order keeps the name it was written with, even
// when the supplier's own record changes.
constexpr FieldRow Fields[] = {
    {.name = RecID, .type = FieldType::AutoInc, .size = 10},
    {.name = PONumber, .type = FieldType::Double},
    {.name = StoreNo, .type = FieldType::Int16, .size = 5, .defaultValue = 0},
    {.name = Date, .type = FieldType::Date},
    {.name = SuppCode, .type = FieldType::ShortString, .size = 12},
    {.name = SuppName, .type = FieldType::ShortString, .size = 40},
    {.name = Delivery, .type = FieldType::Date},
    {.name = Amount, .type = FieldType::Currency, .size = 16},
    {.name = UserName, .type = FieldType::ShortString, .size = 20},
    {.name = DateModified, .type = FieldType::DateTime},
    {.name = Notes, .type = FieldType::BlobMemo},
    {.name = SpecialOrder, .type = FieldType::Boolean, .defaultValue = false},
};

// Date has no time part in this table, so one day's orders are found by a single key value, unlike
// the sales in KvelSal. The supplier index puts the store before the date, so a date range for a
// supplier works only within one store.
constexpr IndexRow Indexes[] = {
    {.name = ByPONumber, .unique = true, .keys = {{.field = PONumber}, {.field = StoreNo}}},
    {.name = ByPODate, .keys = {{.field = Date}}},
    {.name = BySupplierCode, .keys = {{.field = SuppCode}, {.field = StoreNo}, {.field = Date}}},
};

}  // namespace

TableDictionary dictionary()
{
    return buildDictionary({.tableName = TableName, .fields = Fields, .indexes = Indexes});
}

}  // namespace KvelPos

namespace KvelPod {

namespace {

// LineNo is a Double here, a 16-bit integer in the sale and layaway lines and a 32-bit one in the
// invoice lines. Code shared between the detail tables should not assume one type. Quantity is
// also the only one that sets a size and decimals.
constexpr FieldRow Fields[] = {
    {.name = PONumber, .type = FieldType::Double},
    {.name = StoreNo, .type = FieldType::Int16, .size = 5, .defaultValue = 0},
    {.name = LineNo, .type = FieldType::Double},
    {.name = ItemCode, .type = FieldType::ShortString, .size = 15},
    {.name = Description, .type = FieldType::ShortString, .size = 40},
    {.name = Quantity, .type = FieldType::Double, .size = 12, .decimals = 4},
    {.name = Price, .type = FieldType::Currency, .size = 16},
    {.name = Amount, .type = FieldType::Currency, .size = 16},
};

// Unlike the sale and layaway lines, the number index is not unique: two lines of one order with
// the same line number are both accepted. The item index has no order number, so it groups the
// lines of an item by store only.
constexpr IndexRow Indexes[] = {
    {.name = ByPONumber, .keys = {{.field = PONumber}, {.field = StoreNo}, {.field = LineNo}}},
    {.name = ByItemCode, .keys = {{.field = ItemCode}, {.field = StoreNo}}},
};

}  // namespace

TableDictionary dictionary()
{
    return buildDictionary({.tableName = TableName, .fields = Fields, .indexes = Indexes});
}

}  // namespace KvelPod

namespace KvelInv {

namespace {

// StoreNo has no default here, while the other tables with a store number start it at 0. A record
// added without a store therefore stays without one. The log-in checks this table and its lines in
// variant 3 only.
constexpr FieldRow Fields[] = {
    {.name = InvoiceNo, .type = FieldType::Int32, .size = 10},
    {.name = Date, .type = FieldType::Date},
    {.name = StoreNo, .type = FieldType::Int16, .size = 5},
    {.name = StoreName, .type = FieldType::ShortString, .size = 40},
    {.name = TotalAmt, .type = FieldType::Currency, .size = 16},
    {.name = TotalQty, .type = FieldType::Double},
    {.name = TotalCost, .type = FieldType::Currency, .size = 16},
    {.name = Terms, .type = FieldType::ShortString, .size = 20},
};

// The invoice number is unique by itself, without the store. Invoice 500 cannot exist for store 1
// and for store 2, so all stores have to share one series of numbers.
constexpr IndexRow Indexes[] = {
    {.name = ByInvoiceNo, .unique = true, .keys = {{.field = InvoiceNo}}},
    {.name = ByDate, .keys = {{.field = Date}, {.field = InvoiceNo}}},
    {.name = ByStoreNo, .keys = {{.field = StoreNo}, {.field = InvoiceNo}}},
};

}  // namespace

TableDictionary dictionary()
{
    return buildDictionary({.tableName = TableName, .fields = Fields, .indexes = Indexes});
}

}  // namespace KvelInv

namespace KvelInd {

namespace {

// The invoice number alone ties a line to its invoice, which is enough because it is unique across
// stores. Description has room for 60 characters where the sale, layaway and order lines have 40,
// so a text copied from here to one of those may be too long.
constexpr FieldRow Fields[] = {
    {.name = InvoiceNo, .type = FieldType::Int32, .size = 10},
    {.name = LineNo, .type = FieldType::Int32, .size = 10},
    {.name = ItemCode, .type = FieldType::ShortString, .size = 15},
    {.name = Description, .type = FieldType::ShortString, .size = 60},
    {.name = Quantity, .type = FieldType::Double},
    {.name = Price, .type = FieldType::Currency, .size = 16},
    {.name = Cost, .type = FieldType::Currency, .size = 16},
};

// Finds the lines of an invoice by the number alone and returns them in line order. The index is
// not unique, so it does not keep a line number from being used twice.
constexpr IndexRow Indexes[] = {
    {.name = ByInvoiceNo, .keys = {{.field = InvoiceNo}, {.field = LineNo}}},
};

}  // namespace

TableDictionary dictionary()
{
    return buildDictionary({.tableName = TableName, .fields = Fields, .indexes = Indexes});
}

}  // namespace KvelInd

