// Layouts of the settings and people tables, field by field in their stored order.
#include "SettingsTables.h"

namespace KvelCmp {

namespace {

// A property that a row leaves out keeps the default FieldRow gives it. C++ wants designated
// initialisers in declared order, so a new row must follow the pattern of name, type, size, then
// decimals, required or defaultValue, then label. The size of an integer row matches the decimal
// digits of the type's largest value, not its bytes: Int16 goes up to 32767, hence 5. The unnamed
// namespace sits inside KvelCmp, so each table can call its array Fields without a clash.
constexpr FieldRow Fields[] = {
    {.name = CompanyName, .type = FieldType::ShortString, .size = 40, .required = true, .label = "Company Name"},
    {.name = StoreNo, .type = FieldType::Int16, .size = 5, .defaultValue = 1, .label = "Store No"},
    {.name = Location, .type = FieldType::ShortString, .size = 40},
    {.name = Address1, .type = FieldType::ShortString, .size = 40, .label = "Address Line 1"},
    {.name = Address2, .type = FieldType::ShortString, .size = 40, .label = "Address Line 2"},
    {.name = City, .type = FieldType::ShortString, .size = 40},
    {.name = Province, .type = FieldType::ShortString, .size = 25},
    {.name = PostCode, .type = FieldType::ShortString, .size = 10},
    {.name = Telephone, .type = FieldType::ShortString, .size = 20},
    {.name = FaxNumber, .type = FieldType::ShortString, .size = 20, .label = "Fax Number"},
    {.name = CellNumber, .type = FieldType::ShortString, .size = 20, .label = "CellNumber"},
    {.name = Email, .type = FieldType::ShortString, .size = 40},
    {.name = FedTaxRate, .type = FieldType::Double, .size = 5, .decimals = 2, .label = "Fed.Tax Rate"},
    {.name = ProvTaxRate, .type = FieldType::Double, .size = 5, .decimals = 2, .label = "Prov. Tax Rate"},
    {.name = GSTPSTTaxable, .type = FieldType::Boolean, .defaultValue = true, .label = "GST PST Taxable"},
    {.name = GSTNumber, .type = FieldType::ShortString, .size = 15, .label = "GST Number"},
    {.name = PSTNumber, .type = FieldType::ShortString, .size = 15, .label = "PST Number"},
    {.name = DataVersion, .type = FieldType::Double, .label = "Data Version"},
    {.name = ProgVersion, .type = FieldType::Double, .label = "Prog Version"},
    {.name = Update, .type = FieldType::Date, .label = "Update"},
    {.name = InfoAddress, .type = FieldType::ShortString, .size = 40, .label = "Info Address"},
    {.name = CompanyLogo, .type = FieldType::BlobGraphic, .label = "Company Logo"},
};

}  // namespace

// Builds the dictionary from the constant rows afresh at each call and returns it by value, so a
// caller that needs it often should keep the result.
TableDictionary dictionary()
{
    // No indexes are passed, unlike for KvelUsr, KvelStr, KvelTrk and KvelTim below. To add one,
    // put an Indexes array beside Fields and an .indexes entry after .fields.
    return buildDictionary({.tableName = TableName, .fields = Fields});
}

}  // namespace KvelCmp

namespace KvelDef {

namespace {

// A .numbered row stands for a run of fields that share a stem and all other properties, both ends
// included: Description 1 to 9 is followed by 10 to 12, twelve fields in two rows. PaymentType
// runs from 0 to 11 and then has 50, 60 and 70 as single rows, while PaymentRank has 60 and 70 but
// no 50, so a loop over both must treat 50 apart. A text default has to fit its size: "Wholesale
// Price" fills all 15 characters of DescPrice3.
constexpr FieldRow Fields[] = {
    {.name = ItmGSTTaxable, .type = FieldType::Boolean, .defaultValue = true},
    {.name = ItmPSTTaxable, .type = FieldType::Boolean, .defaultValue = true},
    {.name = ItmCommission, .type = FieldType::Boolean, .defaultValue = false},
    {.name = PrintItmLabels, .type = FieldType::Boolean, .defaultValue = true},
    {.name = QtyDecimal, .type = FieldType::Int8, .size = 3, .defaultValue = 0},
    {.name = CatLength, .type = FieldType::Int8, .size = 3},
    {.name = ItemLength, .type = FieldType::Int8, .size = 3},
    {.name = RetailPrice, .type = FieldType::Int8, .size = 3, .defaultValue = 0},
    {.name = MaxDiscount, .type = FieldType::Double, .size = 12, .decimals = 2},
    {.name = MinimumQty, .type = FieldType::Double, .size = 12, .decimals = 4},
    {.name = MaximumQty, .type = FieldType::Double, .size = 12, .decimals = 4},
    {.name = ItmPointRate, .type = FieldType::Double, .size = 12, .decimals = 2},
    {.numbered = Description, .from = 1, .to = 9, .type = FieldType::ShortString, .size = 15, .label = "Description #"},
    {.numbered = Description, .from = 10, .to = 12, .type = FieldType::ShortString, .size = 15,
        .label = "Description #"},
    {.name = DescPrice1, .type = FieldType::ShortString, .size = 15, .defaultValue = "Regular Price",
        .label = "Description Price #1"},
    {.name = DescPrice2, .type = FieldType::ShortString, .size = 15, .defaultValue = "MSR Price",
        .label = "Description Price #2"},
    {.name = DescPrice3, .type = FieldType::ShortString, .size = 15, .defaultValue = "Wholesale Price",
        .label = "Description Price #3"},
    {.name = PhyInvDate, .type = FieldType::DateTime},
    {.name = QtyVerification, .type = FieldType::Int8, .size = 3},
    {.name = CostLabel, .type = FieldType::ShortString, .size = 10},
    {.name = RepGSTTaxable, .type = FieldType::Boolean, .defaultValue = true},
    {.name = RepPSTTaxable, .type = FieldType::Boolean, .defaultValue = true},
    {.name = RepCommission, .type = FieldType::Boolean, .defaultValue = false},
    {.name = RepDatePromised, .type = FieldType::Int16, .size = 5},
    {.name = RepDateReminder, .type = FieldType::Int16, .size = 5},
    {.name = PrintCusLabels, .type = FieldType::Boolean, .defaultValue = false},
    {.name = CusPointSystem, .type = FieldType::Boolean, .defaultValue = false},
    {.name = CusLanguage, .type = FieldType::Int8, .size = 3, .defaultValue = 1},
    {.numbered = MailDate, .from = 1, .to = 4, .type = FieldType::ShortString, .size = 20},
    {.name = SupLanguage, .type = FieldType::Int8, .size = 3, .defaultValue = 1},
    {.name = PrintSupLabels, .type = FieldType::Boolean, .defaultValue = false},
    {.name = PrintPricesOnPOs, .type = FieldType::Boolean, .defaultValue = true},
    {.name = DefPriceCostRatio, .type = FieldType::Double},
    {.numbered = TopMsg, .from = 1, .to = 6, .type = FieldType::ShortString, .size = 40},
    {.numbered = BottomMsg, .from = 1, .to = 6, .type = FieldType::ShortString, .size = 40},
    {.name = LayawayMessage, .type = FieldType::ShortString, .size = 40},
    {.name = CreditNoteMessage, .type = FieldType::ShortString, .size = 40},
    {.name = SecondCopyMessage, .type = FieldType::ShortString, .size = 40},
    {.name = AddCopyMessage, .type = FieldType::ShortString, .size = 40},
    {.name = PrintAddDescr, .type = FieldType::Boolean, .defaultValue = false},
    {.numbered = PrintAddDescrN, .from = 1, .to = 9, .type = FieldType::Boolean, .defaultValue = false},
    {.numbered = PrintAddDescrN, .from = 10, .to = 12, .type = FieldType::Boolean, .defaultValue = false},
    {.numbered = PaymentType, .from = 0, .to = 11, .type = FieldType::ShortString, .size = 20},
    {.name = PaymentType50, .type = FieldType::ShortString, .size = 20},
    {.name = PaymentType60, .type = FieldType::ShortString, .size = 20},
    {.name = PaymentType70, .type = FieldType::ShortString, .size = 20},
    {.numbered = PaymentRank, .from = 0, .to = 11, .type = FieldType::Int8, .size = 3},
    {.name = PaymentRank60, .type = FieldType::Int8, .size = 3},
    {.name = PaymentRank70, .type = FieldType::Int8, .size = 3},
    {.name = MainCurrency, .type = FieldType::ShortString, .size = 5},
    {.name = Currency1, .type = FieldType::ShortString, .size = 5},
    {.name = Currency2, .type = FieldType::ShortString, .size = 5},
    {.name = CurrRate1, .type = FieldType::Double},
    {.name = CurrRate2, .type = FieldType::Double},
    {.name = StrictDiscount, .type = FieldType::Boolean},
    {.name = AddDiscountDescr, .type = FieldType::ShortString, .size = 20, .defaultValue = "Additional Discount"},
    {.name = AddDiscountPass, .type = FieldType::ShortString, .size = 20},
    {.name = AddFullDiscountPass, .type = FieldType::ShortString, .size = 20},
    {.name = MaxAddDiscount, .type = FieldType::Double},
    {.name = PrintAddDiscount, .type = FieldType::Boolean, .defaultValue = false},
    {.name = NextPOrderNo, .type = FieldType::Int32, .size = 10},
    {.name = LastLayawayNo, .type = FieldType::Int32, .size = 10},
    {.name = LastCreditNo, .type = FieldType::Int32, .size = 10},
    {.name = LastRepairNo, .type = FieldType::Int32, .size = 10},
    {.name = LastTransferInNo, .type = FieldType::Int32, .size = 10},
    {.name = LastTransferOutNo, .type = FieldType::Int32, .size = 10},
    {.name = LastBarcodeNo, .type = FieldType::Int32, .size = 10},
    {.name = UseWindowPrinter, .type = FieldType::Boolean, .defaultValue = false},
    {.name = PrintSalesPerson, .type = FieldType::Boolean, .defaultValue = false},
    {.name = PrintClientName, .type = FieldType::Boolean, .defaultValue = false},
    {.name = PrintDiscount, .type = FieldType::Boolean, .defaultValue = false},
    {.name = PrintEngReceipt, .type = FieldType::Boolean, .defaultValue = false},
    {.name = PrintDate, .type = FieldType::Boolean, .defaultValue = true},
    {.name = PrintTime, .type = FieldType::Boolean, .defaultValue = true},
    {.name = PrintReceiptNo, .type = FieldType::Boolean, .defaultValue = true},
    {.name = PrintDayReceiptNo, .type = FieldType::Boolean, .defaultValue = false},
    {.name = PrintDateCode, .type = FieldType::Boolean, .defaultValue = false},
    {.numbered = AddInvCol, .from = 1, .to = 5, .type = FieldType::Boolean, .defaultValue = false},
    {.numbered = AddLineDescr, .from = 1, .to = 5, .type = FieldType::ShortString, .size = 20},
    {.name = OrderIncDescr, .type = FieldType::Boolean, .defaultValue = false},
    {.name = PointSystem, .type = FieldType::Boolean},
    {.numbered = AddInfoDescr, .from = 1, .to = 5, .type = FieldType::ShortString, .size = 20},
    {.name = PrintDescription, .type = FieldType::Int8, .size = 3},
    {.name = ClientDispEnable, .type = FieldType::Boolean, .defaultValue = false},
    {.name = DisplayPort, .type = FieldType::Int8, .size = 3},
    {.name = DisplayRow, .type = FieldType::Int8, .size = 3},
    {.name = DisplayColumn, .type = FieldType::Int8, .size = 3},
    {.name = BitsPerSec, .type = FieldType::Int32, .size = 10},
    {.name = DataBits, .type = FieldType::Int8, .size = 3},
    {.name = Parity, .type = FieldType::Int8, .size = 3},
    {.name = StopBits, .type = FieldType::Int8, .size = 3},
    {.name = ClearDisplay, .type = FieldType::ShortString, .size = 20},
    {.name = Start1, .type = FieldType::ShortString, .size = 10},
    {.name = Start2, .type = FieldType::ShortString, .size = 10},
    {.name = End1, .type = FieldType::ShortString, .size = 10},
    {.name = End2, .type = FieldType::ShortString, .size = 10},
    {.name = ScrollMsg1, .type = FieldType::ShortString, .size = 30},
    {.name = ScrollMsg2, .type = FieldType::ShortString, .size = 30},
    {.name = UpdateTracker, .type = FieldType::Boolean, .defaultValue = false},
};

}  // namespace

// The array goes in with its numbered runs still packed, so a count of its rows is not a count of
// the table's fields: PaymentType 0 to 11 is one row for twelve fields.
TableDictionary dictionary()
{
    return buildDictionary({.tableName = TableName, .fields = Fields});
}

}  // namespace KvelDef

namespace KvelUsr {

namespace {

// A right: a Boolean, false for a new user unless the layout says otherwise.
constexpr FieldRow right(std::string_view name, bool initially = false)
{
    // The default is set even when it is false, unlike in a Boolean row written without
    // .defaultValue, such as StrictDiscount in KvelDef. The function must stay constexpr because
    // the constexpr array below calls it.
    return {.name = name, .type = FieldType::Boolean, .defaultValue = initially};
}

// UserName and Password are the only rows that are not rights. right(CusAdd) yields a Boolean that
// starts false, right(UtyChangePassword, true) one that starts true; AllowReturn is the one other
// right that starts true. A right added in the middle moves the stored position of every field
// after it. UserName has size 20, as have the user fields of KvelTrk and KvelTim; a longer name
// here would not fit there, so change them together.
constexpr FieldRow Fields[] = {
    {.name = UserName, .type = FieldType::ShortString, .size = 20},
    {.name = Password, .type = FieldType::ShortString, .size = 12},
    right(CusAdd),
    right(CusModify),
    right(CusDelete),
    right(CusFile),
    right(CusFile01),
    right(CusFile02),
    right(CusFile03),
    right(CusFile04),
    right(CusFile05),
    right(CusReports),
    right(CusLabels),
    right(SupAdd),
    right(SupModify),
    right(SupDelete),
    right(SupFile),
    right(SupFile01),
    right(SupFile02),
    right(SupFile03),
    right(SupFile04),
    right(SupFile05),
    right(SupReports),
    right(SupLabels),
    right(ItmAdd),
    right(ItmModify),
    right(ItmDelete),
    right(ItmFile),
    right(ItmFile01),
    right(ItmFile02),
    right(ItmFile03),
    right(ItmFile04),
    right(ItmFile05),
    right(ItmFile06),
    right(ItmFile07),
    right(ItmFile08),
    right(ItmFile09),
    right(ItmTransFile),
    right(ItmTrans01),
    right(ItmTrans02),
    right(ItmTrans03),
    right(ItmTrans04),
    right(ItmTrans05),
    right(ItmTransIn),
    right(ItmTransOut),
    right(ItmReports),
    right(InvReports),
    right(InvTrnReports),
    right(ItmLabels),
    right(ItmTrnRevision),
    right(ItmReorder),
    right(SalTransactions),
    right(SalToday),
    right(SalReports1),
    right(SalReports2),
    right(SalReports3),
    right(SalReports4),
    right(SalReports5),
    right(SalReports6),
    right(DisplayDailyTotals),
    right(PrintDailyTotals),
    right(OpenDrawer),
    right(POAdd),
    right(POModify),
    right(PODelete),
    right(POFile),
    right(POPrint),
    right(POPost),
    right(POReport01),
    right(POReport02),
    right(CatAdd),
    right(CatModify),
    right(CatDelete),
    right(CatFile),
    right(CatReports),
    right(RepAdd),
    right(RepModify),
    right(RepDelete),
    right(RepCancel),
    right(RepFile),
    right(RepReports),
    right(RepTransIn),
    right(RepTransOut),
    right(LayAdd),
    right(LayModify),
    right(LayDelete),
    right(LayCancel),
    right(LayFile),
    right(LayReports),
    right(CdtAdd),
    right(CdtModify),
    right(CdtDelete),
    right(CdtFile),
    right(CdtReports),
    right(TimeReport),
    right(SetCompany),
    right(SetSystem),
    right(SetMaintenance),
    right(SetItmLabel),
    right(SetCusLabel),
    right(SetSupLabel),
    right(UtyExport),
    right(UtyCusFile),
    right(UtySupFile),
    right(UtyItmFile),
    right(UtyVerify),
    right(UtyRebuild),
    right(UtyBackup),
    right(UtyExpSales),
    right(UtyAddUser),
    right(UtyChangePassword, true),
    right(UtyChangeUserName),
    right(AllowOversell),
    right(AllowReturn, true),
    right(ReportsDisplayCost),
};

// The outer braces after .keys hold the list of keys, the inner ones a single key. The index is
// unique and its comparison ignores case, so "Anna" and "ANNA" count as one name and cannot both
// be stored.
constexpr IndexRow Indexes[] = {
    {.name = ByUserName, .unique = true, .keys = {{.field = UserName, .compare = KeyCompare::NoCaseStringSort}}},
};

}  // namespace

// Both arrays are passed whole, so a right added to Fields reaches the dictionary with no count to
// adjust here. A field dropped from Fields must leave Indexes too, as the compiler does not
// compare the two arrays.
TableDictionary dictionary()
{
    return buildDictionary({.tableName = TableName, .fields = Fields, .indexes = Indexes});
}

}  // namespace KvelUsr

namespace KvelStr {

namespace {

// StoreNo and StoreName are required and have no default, so whoever adds a store must supply
// both; in KvelCmp the store number starts at 1 instead. The nine Rem switches start false.
// PriceCode is a Byte, which unlike Int8 has no negative values and reaches 255 where Int8 stops
// at 127.
constexpr FieldRow Fields[] = {
    {.name = StoreNo, .type = FieldType::Int16, .size = 5, .required = true},
    {.name = StoreName, .type = FieldType::ShortString, .size = 60, .required = true},
    {.name = StoreIP, .type = FieldType::ShortString, .size = 30},
    {.name = Telephone, .type = FieldType::ShortString, .size = 15},
    {.name = Password, .type = FieldType::ShortString, .size = 12},
    {.name = StoreNotes, .type = FieldType::BlobMemo},
    {.name = RemClients, .type = FieldType::Boolean, .defaultValue = false},
    {.name = RemItems, .type = FieldType::Boolean, .defaultValue = false},
    {.name = RemSales, .type = FieldType::Boolean, .defaultValue = false},
    {.name = RemItemTrans, .type = FieldType::Boolean, .defaultValue = false},
    {.name = RemPurchOrders, .type = FieldType::Boolean, .defaultValue = false},
    {.name = RemRepairs, .type = FieldType::Boolean, .defaultValue = false},
    {.name = RemLayaways, .type = FieldType::Boolean, .defaultValue = false},
    {.name = RemCreditNote, .type = FieldType::Boolean, .defaultValue = false},
    {.name = RemWorkHours, .type = FieldType::Boolean, .defaultValue = false},
    {.name = PriceCode, .type = FieldType::Byte, .size = 3, .defaultValue = 0},
};

// StoreNumber is the name of the index and StoreNo the field it sorts by, two constants that are
// easy to mix up. The key sets no .compare, as an integer has no letter case or accents to settle.
constexpr IndexRow Indexes[] = {
    {.name = StoreNumber, .keys = {{.field = StoreNo}}},
};

}  // namespace

TableDictionary dictionary()
{
    // Of the tables here, this one alone also passes a description. It stands between .tableName
    // and .fields because designated initialisers must keep the declared order; moved behind
    // .indexes, it would not compile.
    return buildDictionary(
        {.tableName = TableName, .description = FileDescription, .fields = Fields, .indexes = Indexes});
}

}  // namespace KvelStr

namespace KvelTrk {

namespace {

// TransNo is AutoInc, so the database numbers the records and code that adds one leaves the field
// alone. Date is a DateTime despite its name: two records of one day, at 09:15 and 17:40, have
// different values in it.
constexpr FieldRow Fields[] = {
    {.name = TransNo, .type = FieldType::AutoInc, .size = 10},
    {.name = Date, .type = FieldType::DateTime},
    {.name = UserName, .type = FieldType::ShortString, .size = 20},
    {.name = CompName, .type = FieldType::ShortString, .size = 20},
    {.name = Reference, .type = FieldType::ShortString, .size = 20},
    {.name = Code, .type = FieldType::Int16, .size = 5},
    {.name = Description, .type = FieldType::ShortString, .size = 100},
};

// Because Date includes the time, picking one day through ByTransactionDate takes a range from
// midnight to the next midnight, not an equal match. ByReference sorts by Reference first,
// ignoring case and accents, so "cafe" and "Café" form one group, and by Date within it; a search
// that gives Reference alone thus gets its records in time order.
constexpr IndexRow Indexes[] = {
    {.name = ByTransactionDate, .keys = {{.field = Date}}},
    {.name = ByReference, .keys = {{.field = Reference, .compare = KeyCompare::NoCaseNoAccent}, {.field = Date}}},
};

}  // namespace

TableDictionary dictionary()
{
    return buildDictionary({.tableName = TableName, .fields = Fields, .indexes = Indexes});
}

}  // namespace KvelTrk

namespace KvelTim {

namespace {

// TimeStart and TimeEnd are times of day that rely on Date for their day, while CompStart and
// CompEnd each carry a date of their own. With a start at 22:00 and an end at 02:00, the Time pair
// alone cannot tell that the end is a day later; the DateTime pair can. The user field is spelt
// Username here, against UserName in KvelUsr and KvelTrk.
constexpr FieldRow Fields[] = {
    {.name = StoreNo, .type = FieldType::Int16, .size = 5, .defaultValue = 0},
    {.name = Username, .type = FieldType::ShortString, .size = 20},
    {.name = Date, .type = FieldType::Date},
    {.name = TimeStart, .type = FieldType::Time},
    {.name = TimeEnd, .type = FieldType::Time},
    {.name = CompStart, .type = FieldType::DateTime},
    {.name = CompEnd, .type = FieldType::DateTime},
};

// Both indexes hold the same four fields and differ only in key order, so that order must not be
// changed for tidiness. StoreNo leads in each, so a search has to fix the store first. ByDate then
// goes day by day: in store 2, Ben at 08:00 comes before Anna at 09:00 on the same day. ByUserName
// puts all of Anna's days before Ben's first.
constexpr IndexRow Indexes[] = {
    {.name = ByDate, .keys = {{.field = StoreNo}, {.field = Date}, {.field = TimeStart}, {.field = Username}}},
    {.name = ByUserName, .keys = {{.field = StoreNo}, {.field = Username}, {.field = Date}, {.field = TimeStart}}},
};

}  // namespace

// Each dictionary() sees the Fields and Indexes of its own namespace, which is why bodies that
// read alike build different tables.
TableDictionary dictionary()
{
    return buildDictionary({.tableName = TableName, .fields = Fields, .indexes = Indexes});
}

}  // namespace KvelTim

