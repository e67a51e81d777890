// Layouts of the item master tables, field by field in their stored order.
#include "ItemTables.h"

namespace KvelItm {

namespace {

// Describes five tables as constant data: the items, their transactions, categories, sub-category
// descriptions and suppliers. Each namespace holds one list of fields and one of indexes, and its
// dictionary() hands both, with the table's name, to buildDictionary. The order of the field rows
// is the stored order, so moving a row changes the layout. A numbered row stands for a run of
// fields: LastQty from 1 to 5 is five fields, a monthly row from 1 to 12 is twelve. Index keys use
// the same constants as the fields, so the two cannot differ in spelling.
constexpr FieldRow Fields[] = {
    {.name = RecID, .type = FieldType::AutoInc, .size = 10},
    {.name = Code, .type = FieldType::ShortString, .size = 15, .required = true},
    {.name = StoreNo, .type = FieldType::Int16, .size = 5, .defaultValue = 0},
    {.name = Description1, .type = FieldType::ShortString, .size = 40, .label = "Description #1"},
    {.name = Description2, .type = FieldType::ShortString, .size = 40, .label = "Description #2"},
    {.name = BarcodeVal, .type = FieldType::Double},
    {.name = Barcode, .type = FieldType::ShortString, .size = 8},
    {.name = Remarks, .type = FieldType::ShortString, .size = 80},
    {.name = Category1, .type = FieldType::ShortString, .size = 10},
    {.name = Category2, .type = FieldType::ShortString, .size = 10},
    {.name = Type, .type = FieldType::Int8, .size = 3},
    {.name = SubCategory, .type = FieldType::ShortString, .size = 5},
    {.name = ItemUnit, .type = FieldType::ShortString, .size = 5},
    {.name = Location, .type = FieldType::ShortString, .size = 5},
    {.name = MinimumQty, .type = FieldType::Double, .size = 12, .decimals = 4},
    {.name = MaximumQty, .type = FieldType::Double, .size = 12, .decimals = 4},
    {.name = MinDiscount, .type = FieldType::Double, .size = 12, .decimals = 2},
    {.name = MaxDiscount, .type = FieldType::Double, .size = 12, .decimals = 2},
    {.name = PointRate, .type = FieldType::Double, .size = 12, .decimals = 2},
    {.name = RegularPrice, .type = FieldType::Currency, .size = 16, .label = "Regular Price"},
    {.name = MSRPrice, .type = FieldType::Currency, .size = 16, .label = "MSRP Price"},
    {.name = WholesalePrice, .type = FieldType::Currency, .size = 16, .label = "Wholesale Price"},
    {.name = SalePrice, .type = FieldType::Currency, .size = 16},
    {.name = SaleStart, .type = FieldType::Date},
    {.name = SaleEnd, .type = FieldType::Date},
    {.name = Quantity1, .type = FieldType::Double, .size = 12, .decimals = 4},
    {.name = QtyPrice1, .type = FieldType::Currency, .size = 16},
    {.name = Quantity2, .type = FieldType::Double, .size = 12, .decimals = 4},
    {.name = QtyPrice2, .type = FieldType::Currency, .size = 16},
    {.name = Active, .type = FieldType::Boolean, .defaultValue = false},
    {.name = GSTTaxable, .type = FieldType::Boolean, .defaultValue = false},
    {.name = PSTTaxable, .type = FieldType::Boolean, .defaultValue = false},
    {.name = Commission, .type = FieldType::Boolean, .defaultValue = false},
    {.name = Oversell, .type = FieldType::Boolean, .defaultValue = false},
    {.name = PrintLabels, .type = FieldType::Boolean, .defaultValue = false},
    {.name = Weight, .type = FieldType::Double, .size = 12, .decimals = 2},
    {.name = Supplier, .type = FieldType::ShortString, .size = 12},
    {.name = QtyMinSell, .type = FieldType::Double, .size = 12, .decimals = 4},
    {.name = QtyOnHand, .type = FieldType::Double, .size = 12, .decimals = 4, .label = "Qty On Hand"},
    {.name = QtyLayAway, .type = FieldType::Double, .size = 12, .decimals = 4},
    {.name = QtyOrdered, .type = FieldType::Double, .size = 12, .decimals = 4},
    {.name = TotalQtyBought, .type = FieldType::Double, .size = 12, .decimals = 4},
    {.name = TotalQtySold, .type = FieldType::Double, .size = 12, .decimals = 4},
    {.name = LastYearQty, .type = FieldType::Double, .size = 12, .decimals = 4},
    {.name = TotalAvgPrice, .type = FieldType::Currency, .size = 16},
    {.name = TotalAvgCost, .type = FieldType::Currency, .size = 16},
    {.name = RecentCost, .type = FieldType::Currency, .size = 16},
    {.name = LastDateSold, .type = FieldType::Date},
    {.name = LastDateBought, .type = FieldType::Date},
    {.numbered = LastPurQty, .from = 1, .to = 5, .type = FieldType::Double, .size = 12, .decimals = 4},
    {.numbered = LastQty, .from = 1, .to = 5, .type = FieldType::Double, .size = 12, .decimals = 4},
    {.numbered = LastCost, .from = 1, .to = 5, .type = FieldType::Currency, .size = 16},
    {.numbered = LastDate, .from = 1, .to = 5, .type = FieldType::Date},
    {.numbered = LastRefer, .from = 1, .to = 5, .type = FieldType::ShortString, .size = 12},
    {.numbered = LastSupplier, .from = 1, .to = 5, .type = FieldType::ShortString, .size = 12},
    {.numbered = MQtySold1, .from = 1, .to = 12, .type = FieldType::Double, .size = 12, .decimals = 4},
    {.numbered = MQtySold2, .from = 1, .to = 12, .type = FieldType::Double, .size = 12, .decimals = 4},
    {.numbered = MQtyBought1, .from = 1, .to = 12, .type = FieldType::Double, .size = 12, .decimals = 4},
    {.numbered = MQtyBought2, .from = 1, .to = 12, .type = FieldType::Double, .size = 12, .decimals = 4},
    {.numbered = AddDescription, .from = 1, .to = 12, .type = FieldType::ShortString, .size = 25},
    {.name = PicFileName, .type = FieldType::ShortString, .size = 250},
    {.name = QtyCounted, .type = FieldType::Double, .size = 12, .decimals = 4},
    {.name = CountedCost, .type = FieldType::Currency, .size = 16},
    {.name = PhyUserName, .type = FieldType::ShortString, .size = 20},
    {.name = Notes, .type = FieldType::BlobMemo},
    {.name = UserName, .type = FieldType::ShortString, .size = 20, .label = "User Name"},
    {.name = DateModified, .type = FieldType::DateTime, .label = "Date Modified"},
};

// Code and StoreNo together are unique: item "A1" may exist in store 0 and in store 1, but not
// twice in store 1. By Store holds the same pair the other way round, which groups the items of a
// store in code order; it needs no unique flag, as the first index already guards the pair. By
// Barcode is not unique, so one barcode can lead to several records, for instance the same item in
// two stores.
constexpr IndexRow Indexes[] = {
    {.name = ByItemCode, .unique = true, .keys = {{.field = Code}, {.field = StoreNo}}},
    {.name = ByItemDescription, .keys = {{.field = Description1, .compare = KeyCompare::NoCaseStringSort}}},
    {.name = ByBarcode, .keys = {{.field = Barcode}}},
    {.name = ByStore, .keys = {{.field = StoreNo}, {.field = Code}}},
};

}  // namespace

// The unqualified names are looked up in KvelItm first, so TableName, Fields and Indexes are the
// ones of this table. The other namespaces repeat the same body and get their own table only
// through this lookup; moved out of its namespace, the function would no longer find them.
TableDictionary dictionary()
{
    return buildDictionary({.tableName = TableName, .fields = Fields, .indexes = Indexes});
}

}  // namespace KvelItm

namespace KvelItr {

namespace {

// Widths follow the master tables, so that values can be carried over uncut: Code is 15 as in
// KvelItm, Supplier 12 and SuppName 40 as Code and Name in KvelSup, and Quantity has the 4
// decimals of the item quantities. A change to one of these widths belongs in both tables.
// InvTransNo is an AutoInc field, so its number is generated and not supplied by the writer.
constexpr FieldRow Fields[] = {
    {.name = Code, .type = FieldType::ShortString, .size = 15, .required = true},
    {.name = StoreNo, .type = FieldType::Int16, .size = 5, .defaultValue = 0},
    {.name = Date, .type = FieldType::Date},
    {.name = Description, .type = FieldType::ShortString, .size = 40},
    {.name = InvTransNo, .type = FieldType::AutoInc, .size = 10},
    {.name = Reference, .type = FieldType::ShortString, .size = 12},
    {.name = Type, .type = FieldType::Int8, .size = 3},
    {.name = Quantity, .type = FieldType::Double, .size = 12, .decimals = 4},
    {.name = Price, .type = FieldType::Currency, .size = 16},
    {.name = Amount, .type = FieldType::Currency, .size = 16},
    {.name = Cost, .type = FieldType::Currency, .size = 16},
    {.name = Supplier, .type = FieldType::ShortString, .size = 12},
    {.name = SuppName, .type = FieldType::ShortString, .size = 40},
    {.name = ReceiptNo, .type = FieldType::Double},
    {.name = UserName, .type = FieldType::ShortString, .size = 20},
};

// None of these is unique, because an item can move several times on one day. The order of the
// keys matters: By Item Code lists the movements of one item in one store by date, so for "A1" in
// store 0 a January row comes before a February row. A search by date alone cannot start from that
// index and needs By Transaction Date.
constexpr IndexRow Indexes[] = {
    {.name = ByItemCode, .keys = {{.field = Code}, {.field = StoreNo}, {.field = Date}}},
    {.name = ByTransactionDate, .keys = {{.field = Date}}},
    {.name = BySupCusCode, .keys = {{.field = Supplier}, {.field = StoreNo}, {.field = Date}}},
};

}  // namespace

// KvelItm also has an index called "By Item Code", but with other keys and unique. Index names are
// told apart only by their table.
TableDictionary dictionary()
{
    return buildDictionary({.tableName = TableName, .fields = Fields, .indexes = Indexes});
}

}  // namespace KvelItr

namespace KvelCat {

namespace {

// Code is 10 wide, the same as Category1 and Category2 in KvelItm and Category in KvelDes, which
// have to grow with it if it is ever widened. There is no StoreNo here, so a category is one
// record for all stores.
constexpr FieldRow Fields[] = {
    {.name = Code, .type = FieldType::ShortString, .size = 10, .required = true, .label = "Code"},
    {.name = Description1, .type = FieldType::ShortString, .size = 40, .label = "Description #1"},
    {.name = Description2, .type = FieldType::ShortString, .size = 40, .label = "Description #2"},
    {.name = UserName, .type = FieldType::ShortString, .size = 20, .label = "User Name"},
    {.name = DateModified, .type = FieldType::DateTime, .label = "Date Modified"},
};

// Only the code identifies a category. Two categories may carry the same description, so a search
// by description can find more than one.
constexpr IndexRow Indexes[] = {
    {.name = ByCategoryCode, .unique = true, .keys = {{.field = Code}}},
    {.name = ByCategoryDescription, .keys = {{.field = Description1, .compare = KeyCompare::NoCaseStringSort}}},
};

}  // namespace

TableDictionary dictionary()
{
    return buildDictionary({.tableName = TableName, .fields = Fields, .indexes = Indexes});
}

}  // namespace KvelCat

namespace KvelDes {

namespace {

// SubCategory is required while Category is not, so a record must at least name its sub-category.
// The twelve AddDescription fields have the same count and width of 25 as those of KvelItm, so
// each text fits the item field of the same number.
constexpr FieldRow Fields[] = {
    {.name = RecID, .type = FieldType::AutoInc, .size = 10},
    {.name = Category, .type = FieldType::ShortString, .size = 10},
    {.name = SubCategory, .type = FieldType::ShortString, .size = 10, .required = true},
    {.name = Description1, .type = FieldType::ShortString, .size = 40, .label = "Description #1"},
    {.name = Description2, .type = FieldType::ShortString, .size = 40, .label = "Description #2"},
    {.numbered = AddDescription, .from = 1, .to = 12, .type = FieldType::ShortString, .size = 25},
    {.name = UserName, .type = FieldType::ShortString, .size = 20, .label = "User Name"},
    {.name = DateModified, .type = FieldType::DateTime, .label = "Date Modified"},
};

// The pair is unique, not the sub-category alone: "S1" may stand under category "A" and again
// under "B". By SubCategory is therefore not unique, and it is a separate index because By
// Category starts with the category and cannot be searched by sub-category alone.
constexpr IndexRow Indexes[] = {
    {.name = ByCategory, .unique = true, .keys = {{.field = Category}, {.field = SubCategory}}},
    {.name = ByCategoryDescription, .keys = {{.field = Description1, .compare = KeyCompare::NoCaseStringSort}}},
    {.name = BySubCategory, .keys = {{.field = SubCategory}}},
};

}  // namespace

TableDictionary dictionary()
{
    return buildDictionary({.tableName = TableName, .fields = Fields, .indexes = Indexes});
}

}  // namespace KvelDes

namespace KvelSup {

namespace {

// Code is 12 wide like the fields that hold a supplier code elsewhere: Supplier and LastSupplier
// in KvelItm and Supplier in KvelItr. Active defaults to false, so a new supplier is inactive
// until the flag is set. MPurchases1 and MPurchases2 are two runs of twelve, 24 Currency fields in
// all.
constexpr FieldRow Fields[] = {
    {.name = Code, .type = FieldType::ShortString, .size = 12, .required = true},
    {.name = StoreNo, .type = FieldType::Int16, .size = 5, .defaultValue = 0},
    {.name = Name, .type = FieldType::ShortString, .size = 40},
    {.name = Address1, .type = FieldType::ShortString, .size = 40},
    {.name = Address2, .type = FieldType::ShortString, .size = 40},
    {.name = City, .type = FieldType::ShortString, .size = 40},
    {.name = Province, .type = FieldType::ShortString, .size = 20},
    {.name = PostCode, .type = FieldType::ShortString, .size = 10},
    {.name = Telephone1, .type = FieldType::ShortString, .size = 20},
    {.name = TelExt1, .type = FieldType::ShortString, .size = 5},
    {.name = Telephone2, .type = FieldType::ShortString, .size = 20},
    {.name = TelExt2, .type = FieldType::ShortString, .size = 5},
    {.name = FaxNumber, .type = FieldType::ShortString, .size = 20},
    {.name = CellNumber, .type = FieldType::ShortString, .size = 20},
    {.name = Email, .type = FieldType::ShortString, .size = 30},
    {.name = WebAddress, .type = FieldType::ShortString, .size = 30},
    {.name = Contact, .type = FieldType::ShortString, .size = 30},
    {.name = DateEntered, .type = FieldType::Date},
    {.name = PrintLabels, .type = FieldType::Boolean, .defaultValue = false},
    {.name = Active, .type = FieldType::Boolean, .defaultValue = false},
    {.name = TotalOrders, .type = FieldType::Currency, .size = 16},
    {.name = TotalInvoice, .type = FieldType::Currency, .size = 16},
    {.name = LastYearInv, .type = FieldType::Currency, .size = 16},
    {.name = LastInvDate, .type = FieldType::Date},
    {.name = LastInvAmt, .type = FieldType::Currency, .size = 16},
    {.name = Language, .type = FieldType::Int8, .size = 3},
    {.name = PriceCostRatio, .type = FieldType::Double},
    {.numbered = MPurchases1, .from = 1, .to = 12, .type = FieldType::Currency, .size = 16},
    {.numbered = MPurchases2, .from = 1, .to = 12, .type = FieldType::Currency, .size = 16},
    {.name = Remarks, .type = FieldType::ShortString, .size = 80},
    {.name = Notes, .type = FieldType::BlobMemo},
    {.name = UserName, .type = FieldType::ShortString, .size = 20, .label = "User Name"},
    {.name = DateModified, .type = FieldType::DateTime, .label = "Date Modified"},
};

// As with items, the same code may occur once in each store, and a record without a given store
// falls under the default 0. Names may repeat, so By Supplier Name only sorts and searches and
// does not identify a supplier.
constexpr IndexRow Indexes[] = {
    {.name = BySupplierCode, .unique = true, .keys = {{.field = Code}, {.field = StoreNo}}},
    {.name = BySupplierName, .keys = {{.field = Name, .compare = KeyCompare::NoCaseStringSort}}},
};

}  // namespace

// A new supplier field needs a constant in the header and a row in Fields at its stored place;
// this function stays as it is, since it passes on the whole lists.
TableDictionary dictionary()
{
    return buildDictionary({.tableName = TableName, .fields = Fields, .indexes = Indexes});
}

}  // namespace KvelSup

