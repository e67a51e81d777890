// The layouts of the tables, checked field by field and index by index against what the shop's
// table layouts say: position, type, size, decimals, required flag, default and label of chosen
// fields of every table, the key fields of chosen indexes, and the values a new record starts with.
#include "Schema.h"

#include <QtTest>

namespace {

// Tells which sort of default a row expects. The kind is checked apart from the value because two
// variants of different numeric types can compare equal: QVariant(0) equals QVariant(false), so a
// value check alone would accept an int where a bool is wanted.
enum DefaultKind { NoDefault, BoolDefault, IntDefault, TextDefault };

// Gives the test functions a dictionary they can use without checking for an empty optional. A
// table name that is not known ends the whole test program through qFatal, with the name in the
// message, instead of failing one row.
TableDictionary dictionaryOf(const QString& tableName)
{
    const std::optional<TableDictionary> d = GetTableDictionary(tableName);
    if (!d)
        qFatal("no dictionary for %s", qPrintable(tableName));
    // Returned by value, so the caller keeps the dictionary in a local and can hold references to
    // its fields and indexes as long as that local lives.
    return *d;
}

// "Code,StoreNo" with "/sort", "/accent" or "/engine" after a key that does not compare plainly.
QString keysText(const IndexDef& index)
{
    // Collected in the order of the index, because the order of the keys is part of what the index
    // test compares.
    QStringList keys;
    for (const IndexKeyField& k : index.keys) {
        // The switch has no default branch: a compare kind added to KeyCompare without a case here
        // adds nothing to the list, and its key is then absent from the text.
        switch (k.compare) {
        case KeyCompare::Plain: keys << k.field; break;
        case KeyCompare::NoCaseStringSort: keys << k.field + "/sort"; break;
        case KeyCompare::NoCaseNoAccent: keys << k.field + "/accent"; break;
        case KeyCompare::NoCaseEngineDefault: keys << k.field + "/engine"; break;
        }
    }
    // For the tracker's "By Reference" the loop collects "Reference/accent" and then "Date", which
    // join to "Reference/accent,Date". An index without keys gives an empty text.
    return keys.join(',');
}

}  // namespace

// Lets FieldType be the type of a test table column, added in field_data and fetched in field. The
// macro has to stand at global scope, so it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(FieldType)

class TstTableLayouts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest pairs a test with its table by name, here field with field_data. Rename both
    // together, or QFETCH finds no columns.
    void field_data();
    void field();
    void index_data();
    void index();
    void onlyTheStoresFileHasADescription();
    void textKeysByCompareKind();
    void newUserHasEveryRightOffButTwo();
    void newItemStartsInStoreZeroWithEveryFlagOff();
    void newLabelFormatHasStyleFlagsOffAndOtherFlagsNull();
    void newClientIsActive();
};

// Fills the table that field runs through, one run per row. Row names carry the table and the
// field, so that a failure report tells which layout entry is wrong without looking at the values.
void TstTableLayouts::field_data()
{
    // The values streamed into a row must follow the order and the types of these columns, and the
    // names must be those that field fetches.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    // Counted from 1 here, while the dictionary counts from 0; field takes 1 off before it
    // compares.
    QTest::addColumn<int>("position");  // 1 = first field
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("required");
    // An int column, so DefaultKind needs no metatype declaration of its own; the unscoped enum
    // converts by itself.
    QTest::addColumn<int>("defaultKind");
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<QString>("label");

    using FT = FieldType;
    // Keeps the column order in one place. The C++ type of the literal passed as value decides the
    // type of the variant: true makes a bool variant and 1 an int variant, which must agree with
    // the kind beside it.
    const auto row = [](const char* name, const char* table, const char* field, int position, FT type, int size,
                         int decimals, bool required, int kind, QVariant value, const char* label) {
        QTest::newRow(name) << table << field << position << type << size << decimals << required << kind << value
                            << label;
    };
    // An invalid variant that merely fills the column for rows with NoDefault. The test does not
    // compare it; it asks instead that the field's own default is invalid.
    const QVariant none;

    // Company record
    row("Cmp CompanyName", "KvelCmp", "CompanyName", 1, FT::ShortString, 40, 0, true, NoDefault, none, "Company Name");
    // The default of a small integer field is held as a plain int, whatever the width of the
    // field: Int16 here, Int8 for CusLanguage and Byte for PriceCode are all paired with
    // IntDefault.
    row("Cmp StoreNo", "KvelCmp", "StoreNo", 2, FT::Int16, 5, 0, false, IntDefault, 1, "Store No");
    row("Cmp CellNumber", "KvelCmp", "CellNumber", 11, FT::ShortString, 20, 0, false, NoDefault, none, "CellNumber");
    row("Cmp FedTaxRate", "KvelCmp", "FedTaxRate", 13, FT::Double, 5, 2, false, NoDefault, none, "Fed.Tax Rate");
    row("Cmp GSTPSTTaxable", "KvelCmp", "GSTPSTTaxable", 15, FT::Boolean, 0, 0, false, BoolDefault, true,
        "GST PST Taxable");
    row("Cmp DataVersion", "KvelCmp", "DataVersion", 18, FT::Double, 0, 0, false, NoDefault, none, "Data Version");
    row("Cmp CompanyLogo", "KvelCmp", "CompanyLogo", 22, FT::BlobGraphic, 0, 0, false, NoDefault, none,
        "Company Logo");
    // Defaults record
    row("Def CusLanguage", "KvelDef", "CusLanguage", 38, FT::Int8, 3, 0, false, IntDefault, 1, "");
    row("Def Description10", "KvelDef", "Description10", 22, FT::ShortString, 15, 0, false, NoDefault, none,
        "Description #10");
    row("Def DescPrice2", "KvelDef", "DescPrice2", 26, FT::ShortString, 15, 0, false, TextDefault,
        QStringLiteral("MSR Price"), "Description Price #2");
    // The first and the last checked field of a run: positions 63 and 75 leave eleven places
    // between them, so a field added or dropped inside the run moves PrintAddDescr12 and fails its
    // row.
    row("Def PrintAddDescr", "KvelDef", "PrintAddDescr", 63, FT::Boolean, 0, 0, false, BoolDefault, false, "");
    row("Def PrintAddDescr12", "KvelDef", "PrintAddDescr12", 75, FT::Boolean, 0, 0, false, BoolDefault, false, "");
    row("Def PaymentType07", "KvelDef", "PaymentType07", 83, FT::ShortString, 20, 0, false, NoDefault, none, "");
    // The number in the name is no guide to the position: from 07 to 50 the names jump by 43, the
    // positions by five, from 83 to 88.
    row("Def PaymentType50", "KvelDef", "PaymentType50", 88, FT::ShortString, 20, 0, false, NoDefault, none, "");
    row("Def PaymentRank70", "KvelDef", "PaymentRank70", 104, FT::Int8, 3, 0, false, NoDefault, none, "");
    row("Def AddDiscountDescr", "KvelDef", "AddDiscountDescr", 111, FT::ShortString, 20, 0, false, TextDefault,
        QStringLiteral("Additional Discount"), "");
    row("Def UpdateTracker", "KvelDef", "UpdateTracker", 166, FT::Boolean, 0, 0, false, BoolDefault, false, "");
    // Users
    row("Usr Password", "KvelUsr", "Password", 2, FT::ShortString, 12, 0, false, NoDefault, none, "");
    row("Usr ItmModify", "KvelUsr", "ItmModify", 26, FT::Boolean, 0, 0, false, BoolDefault, false, "");
    // One of the two user fields that start as true; newUserHasEveryRightOffButTwo finds both by
    // going through the whole table.
    row("Usr UtyChangePassword", "KvelUsr", "UtyChangePassword", 111, FT::Boolean, 0, 0, false, BoolDefault, true,
        "");
    // Position 115 agrees with the count in newUserHasEveryRightOffButTwo, where two leading
    // fields and 113 rights make 115.
    row("Usr ReportsDisplayCost", "KvelUsr", "ReportsDisplayCost", 115, FT::Boolean, 0, 0, false, BoolDefault, false,
        "");
    // Stores, tracker, time sheet
    row("Str StoreName", "KvelStr", "StoreName", 2, FT::ShortString, 60, 0, true, NoDefault, none, "");
    row("Str PriceCode", "KvelStr", "PriceCode", 16, FT::Byte, 3, 0, false, IntDefault, 0, "");
    // A number the table gives out by itself has its own field type, AutoInc, and is not marked as
    // required, since a new record need not bring a value for it.
    row("Trk TransNo", "KvelTrk", "TransNo", 1, FT::AutoInc, 10, 0, false, NoDefault, none, "");
    row("Trk Description", "KvelTrk", "Description", 7, FT::ShortString, 100, 0, false, NoDefault, none, "");
    row("Tim Username", "KvelTim", "Username", 2, FT::ShortString, 20, 0, false, NoDefault, none, "");
    row("Tim TimeStart", "KvelTim", "TimeStart", 4, FT::Time, 0, 0, false, NoDefault, none, "");
    // Items and their transactions
    row("Itm Code", "KvelItm", "Code", 2, FT::ShortString, 15, 0, true, NoDefault, none, "");
    // Currency rows carry 0 in the decimals column, so for this type the decimals say nothing
    // about cents. Compare the Double quantities, which have 12 and 4.
    row("Itm MSRPrice", "KvelItm", "MSRPrice", 21, FT::Currency, 16, 0, false, NoDefault, none, "MSRP Price");
    row("Itm QtyOnHand", "KvelItm", "QtyOnHand", 39, FT::Double, 12, 4, false, NoDefault, none, "Qty On Hand");
    row("Itm LastSupplier5", "KvelItm", "LastSupplier5", 79, FT::ShortString, 12, 0, false, NoDefault, none, "");
    row("Itm MQtySold112", "KvelItm", "MQtySold112", 91, FT::Double, 12, 4, false, NoDefault, none, "");
    row("Itm MQtyBought201", "KvelItm", "MQtyBought201", 116, FT::Double, 12, 4, false, NoDefault, none, "");
    row("Itm PicFileName", "KvelItm", "PicFileName", 140, FT::ShortString, 250, 0, false, NoDefault, none, "");
    row("Itm DateModified", "KvelItm", "DateModified", 146, FT::DateTime, 0, 0, false, NoDefault, none,
        "Date Modified");
    row("Itr InvTransNo", "KvelItr", "InvTransNo", 5, FT::AutoInc, 10, 0, false, NoDefault, none, "");
    row("Itr ReceiptNo", "KvelItr", "ReceiptNo", 14, FT::Double, 0, 0, false, NoDefault, none, "");
    // Categories, descriptions, suppliers
    row("Cat Code", "KvelCat", "Code", 1, FT::ShortString, 10, 0, true, NoDefault, none, "Code");
    row("Des SubCategory", "KvelDes", "SubCategory", 3, FT::ShortString, 10, 0, true, NoDefault, none, "");
    row("Des AddDescription12", "KvelDes", "AddDescription12", 17, FT::ShortString, 25, 0, false, NoDefault, none,
        "");
    row("Sup Province", "KvelSup", "Province", 7, FT::ShortString, 20, 0, false, NoDefault, none, "");
    row("Sup MPurchases101", "KvelSup", "MPurchases101", 28, FT::Currency, 16, 0, false, NoDefault, none, "");
    row("Sup DateModified", "KvelSup", "DateModified", 55, FT::DateTime, 0, 0, false, NoDefault, none,
        "Date Modified");
    // Label formats (the item table; the other three are compared with it elsewhere)
    row("Ilb Name", "KvelIlb", "Name", 2, FT::ShortString, 10, 0, false, NoDefault, none, "");
    // Size and decimals are independent entries: here the size is 0 and the decimals are 2.
    row("Ilb HorizontalPitch", "KvelIlb", "HorizontalPitch", 20, FT::Double, 0, 2, false, NoDefault, none, "");
    row("Ilb PrintField3", "KvelIlb", "PrintField3", 47, FT::Boolean, 0, 0, false, NoDefault, none, "");
    row("Ilb Field3X", "KvelIlb", "Field3X", 48, FT::Double, 10, 2, false, NoDefault, none, "");
    row("Ilb Field3Size", "KvelIlb", "Field3Size", 53, FT::Int32, 10, 0, false, NoDefault, none, "");
    row("Ilb Field8Strike", "KvelIlb", "Field8Strike", 112, FT::Boolean, 0, 0, false, BoolDefault, false, "");
    row("Ilb BarcodeAngle", "KvelIlb", "BarcodeAngle", 119, FT::Double, 0, 0, false, NoDefault, none, "");
    row("Ilb Field1Format", "KvelIlb", "Field1Format", 130, FT::ShortString, 40, 0, false, NoDefault, none, "");
    // Taken from another label table than the row before: Field1Format stands at 130 in KvelIlb
    // and Field8Format at 137 in KvelSlb, seven places on.
    row("Slb Field8Format", "KvelSlb", "Field8Format", 137, FT::ShortString, 40, 0, false, NoDefault, none, "");
    // Sales and their lines, with the earlier layouts
    row("Sal ReceiptNo", "KvelSal", "ReceiptNo", 1, FT::AutoInc, 10, 0, false, NoDefault, none, "");
    row("Sal DayReceiptNo", "KvelSal", "DayReceiptNo", 5, FT::Double, 12, 0, false, NoDefault, none, "");
    row("Sal TransType", "KvelSal", "TransType", 6, FT::Byte, 3, 0, false, NoDefault, none, "");
    row("Sal PayReceived3", "KvelSal", "PayReceived3", 29, FT::Currency, 16, 0, false, NoDefault, none, "");
    row("Sal UserName", "KvelSal", "UserName", 39, FT::ShortString, 20, 0, false, NoDefault, none, "");
    // The earlier layouts are tables with names and dictionaries of their own, so their positions
    // are checked apart from those of KvelSal and KvelSld.
    row("Sal01 SubTotal", "KvelSal01", "SubTotal", 14, FT::Currency, 16, 0, false, NoDefault, none, "");
    row("Sal01 NonInventory", "KvelSal01", "NonInventory", 37, FT::Boolean, 0, 0, false, BoolDefault, false, "");
    row("Sld ReceiptNo", "KvelSld", "ReceiptNo", 1, FT::Double, 0, 0, false, NoDefault, none, "");
    row("Sld NonInventory", "KvelSld", "NonInventory", 16, FT::Boolean, 0, 0, false, BoolDefault, false, "");
    row("Sld01 Cost", "KvelSld01", "Cost", 14, FT::Currency, 16, 0, false, NoDefault, none, "");
    // Layaways, credit notes, repairs, clients
    row("Lay ControlNo", "KvelLay", "ControlNo", 2, FT::Int32, 10, 0, true, NoDefault, none, "Control No");
    row("Lay ReceiptNo", "KvelLay", "ReceiptNo", 5, FT::Double, 10, 0, false, NoDefault, none, "Receipt No");
    row("Lay Deposit0", "KvelLay", "Deposit0", 25, FT::Currency, 16, 0, false, NoDefault, none, "");
    row("Lay Date9", "KvelLay", "Date9", 34, FT::Date, 0, 0, false, NoDefault, none, "");
    row("Lyd Completed", "KvelLyd", "Completed", 16, FT::Boolean, 0, 0, false, BoolDefault, false, "");
    row("Cdt CreditStr", "KvelCdt", "CreditStr", 3, FT::ShortString, 10, 0, false, NoDefault, none, "Credit No");
    row("Cdt Telephone", "KvelCdt", "Telephone", 7, FT::ShortString, 15, 0, false, NoDefault, none, "");
    row("Rep RepairStr", "KvelRep", "RepairStr", 3, FT::ShortString, 10, 0, true, NoDefault, none, "");
    // The Currency fields checked in this table have size 10, unlike the 16 of the Currency rows
    // for the other tables.
    row("Rep Price", "KvelRep", "Price", 8, FT::Currency, 10, 0, false, NoDefault, none, "");
    row("Rep Cost", "KvelRep", "Cost", 14, FT::Currency, 10, 0, false, NoDefault, none, "");
    row("Rep ReceiptNo", "KvelRep", "ReceiptNo", 21, FT::Double, 10, 0, false, NoDefault, none, "");
    row("Cus Telephone1", "KvelCus", "Telephone1", 9, FT::ShortString, 20, 0, false, NoDefault, none,
        "Telephone #1");
    row("Cus Region", "KvelCus", "Region", 28, FT::ShortString, 3, 0, false, NoDefault, none, "");
    row("Cus MailDate4", "KvelCus", "MailDate4", 32, FT::Date, 0, 0, false, NoDefault, none, "");
    row("Cus MSales212", "KvelCus", "MSales212", 57, FT::Currency, 16, 0, false, NoDefault, none, "");
    // Purchase orders and invoices
    row("Pos PONumber", "KvelPos", "PONumber", 2, FT::Double, 0, 0, false, NoDefault, none, "");
    row("Pos SpecialOrder", "KvelPos", "SpecialOrder", 12, FT::Boolean, 0, 0, false, BoolDefault, false, "");
    row("Pod LineNo", "KvelPod", "LineNo", 3, FT::Double, 0, 0, false, NoDefault, none, "");
    row("Pod Quantity", "KvelPod", "Quantity", 6, FT::Double, 12, 4, false, NoDefault, none, "");
    // The same type and size as StoreNo in KvelCmp, but that one starts with 1 and this one has no
    // default. The row name says so to keep the difference from being taken for a slip.
    row("Inv StoreNo without default", "KvelInv", "StoreNo", 3, FT::Int16, 5, 0, false, NoDefault, none, "");
    row("Ind Description", "KvelInd", "Description", 4, FT::ShortString, 60, 0, false, NoDefault, none, "");
}

// Looks the field up by name, checks that it stands at the expected place and then compares its
// entries one by one. QCOMPARE and QVERIFY leave the function on the first mismatch, so a report
// shows the first difference of a row.
void TstTableLayouts::field()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(int, position);
    QFETCH(FieldType, type);
    QFETCH(int, size);
    QFETCH(int, decimals);
    QFETCH(bool, required);
    QFETCH(int, defaultKind);
    QFETCH(QVariant, defaultValue);
    QFETCH(QString, label);

    const TableDictionary d = dictionaryOf(table);
    // Must come before the access below: a wrong position or an unknown name ends the test here,
    // so the list is read just at an index the look-up itself has returned.
    QCOMPARE(d.fieldIndex(field), position - 1);
    const FieldDef& f = d.fields[position - 1];
    QCOMPARE(f.name, field);  // spelled exactly, not only equal without regard to case
    // Compared as names, so that a failure prints two readable types instead of two enum values.
    QCOMPARE(fieldTypeName(f.type), fieldTypeName(type));
    QCOMPARE(f.size, size);
    QCOMPARE(f.decimals, decimals);
    QCOMPARE(f.required, required);
    QCOMPARE(f.label, label);
    // For CusLanguage the kind is IntDefault: the variant must hold an int, and the comparison
    // after the switch then asks for the value 1.
    switch (defaultKind) {
    // No default means an invalid variant. A stored false, 0 or empty text would be a valid one
    // and fail here.
    case NoDefault: QVERIFY(!f.defaultValue.isValid()); break;
    case BoolDefault: QCOMPARE(f.defaultValue.typeId(), QMetaType::Bool); break;
    case IntDefault: QCOMPARE(f.defaultValue.typeId(), QMetaType::Int); break;
    case TextDefault: QCOMPARE(f.defaultValue.typeId(), QMetaType::QString); break;
    }
    // Rows without a default are finished in the switch; their expected value is the filler and
    // has nothing to say.
    if (defaultKind != NoDefault)
        QCOMPARE(f.defaultValue, defaultValue);
}

// Fills the table for index. The key text uses the notation of keysText, so field names, their
// order and their way of comparing are checked in one string.
void TstTableLayouts::index_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("index");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("unique");
    QTest::addColumn<QString>("keys");

    // The row name is formatted from table and index, since index names recur: "By Item Code" is
    // found in both KvelItm and KvelLyd.
    const auto row = [](const char* table, const char* index, int position, bool unique, const char* keys) {
        QTest::addRow("%s %s", table, index) << table << index << position << unique << keys;
    };
    row("KvelUsr", "By User Name", 1, true, "UserName/sort");
    row("KvelStr", "Store Number", 1, false, "StoreNo");
    row("KvelTrk", "By Reference", 2, false, "Reference/accent,Date");
    // This index and the next hold the same four fields in a different order, which the joined key
    // text tells apart.
    row("KvelTim", "By Date", 1, false, "StoreNo,Date,TimeStart,Username");
    row("KvelTim", "By User Name", 2, false, "StoreNo,Username,Date,TimeStart");
    // Unique over the pair, so one code may occur once in each store. "By Store" below has the
    // same two fields the other way round and is not marked unique.
    row("KvelItm", "By Item Code", 1, true, "Code,StoreNo");
    row("KvelItm", "By Item Description", 2, false, "Description1/sort");
    row("KvelItm", "By Store", 4, false, "StoreNo,Code");
    row("KvelItr", "By SupCus Code", 3, false, "Supplier,StoreNo,Date");
    row("KvelCat", "By Category Description", 2, false, "Description1/sort");
    row("KvelDes", "By Category", 1, true, "Category,SubCategory");
    row("KvelSup", "By Supplier Name", 2, false, "Name/sort");
    row("KvelIlb", "By Name", 1, false, "Name/accent");
    row("KvelSlb", "By Description", 2, false, "Description/engine");
    row("KvelSal", "By Sale Date", 2, false, "Date,ReceiptNo,StoreNo");
    row("KvelSal01", "By Salesperson", 4, false, "UserName,Date");
    row("KvelSld", "By Transaction No", 1, true, "ReceiptNo,StoreNo,LineNo");
    row("KvelLay", "By Client Telephone", 3, false, "Telephone,StoreNo,ControlNo");
    row("KvelLyd", "By Item Code", 2, false, "ItemCode,StoreNo,ControlNo");
    row("KvelCdt", "By Credit No", 1, false, "CreditNo");
    row("KvelRep", "By Supplier Code", 4, false, "SuppCode,RepairNo");
    row("KvelCus", "By Client Telephone", 1, true, "Telephone1,StoreNo");
    row("KvelCus", "By Client Name", 2, false, "Name/sort");
    row("KvelPos", "By Supplier Code", 3, false, "SuppCode,StoreNo,Date");
    // Ends in LineNo like the unique index of KvelSld but is not unique itself; uniqueness is an
    // entry of the layout and does not follow from the keys.
    row("KvelPod", "By PO Number", 1, false, "PONumber,StoreNo,LineNo");
    row("KvelInv", "By Store No", 3, false, "StoreNo,InvoiceNo");
    row("KvelInd", "By Invoice No", 1, false, "InvoiceNo,LineNo");
}

// Works like field: the look-up by name must give the expected place before the index at that
// place is compared.
void TstTableLayouts::index()
{
    QFETCH(QString, table);
    QFETCH(QString, index);
    QFETCH(int, position);
    QFETCH(bool, unique);
    QFETCH(QString, keys);

    const TableDictionary d = dictionaryOf(table);
    QCOMPARE(d.indexIndex(index), position - 1);
    const IndexDef& x = d.indexes[position - 1];
    // Compared again after the look-up, so that the exact spelling of the name counts and not just
    // that it was found.
    QCOMPARE(x.name, index);
    QCOMPARE(x.unique, unique);
    QCOMPARE(keysText(x), keys);
}

// Goes through the tables registered in TableInfo rather than a list written out here, so a table
// added there is covered without a change to this test.
void TstTableLayouts::onlyTheStoresFileHasADescription()
{
    for (const TnxcgTableInfo& entry : TableInfo) {
        const TableDictionary d = entry.build();
        // QString() stands for no description; an empty text compares equal to it and passes as
        // well.
        QCOMPARE(d.description, d.tableName == "KvelStr" ? QStringLiteral("KVEL Stores") : QString());
    }
}

// The text keys that do not compare plainly, by kind, over every table: the names and descriptions
// sorted as string sort, the tracker's reference and the label formats ignoring accents, and the
// supplier label formats by the engine's default.
void TstTableLayouts::textKeysByCompareKind()
{
    // The lists fill in the order of TableInfo, then of the indexes, then of the keys. The
    // expected lists below follow that order, so moving a table or an index can fail this test
    // though no key has changed.
    QMap<KeyCompare, QStringList> byKind;
    for (const TnxcgTableInfo& entry : TableInfo) {
        const TableDictionary d = entry.build();
        for (const IndexDef& x : d.indexes)
            for (const IndexKeyField& k : x.keys) {
                if (k.compare == KeyCompare::Plain)
                    continue;
                // Added once per index key: a field that is a text key in two indexes of its table
                // would appear twice.
                byKind[k.compare] << d.tableName + "." + k.field;
                // Text comparison makes sense for text, so a key with such a kind must name a
                // ShortString field of its own table.
                QCOMPARE(d.field(k.field)->type, FieldType::ShortString);
            }
    }
    // The subscript gives an empty list for a kind that was not met, so a kind that has dropped
    // out of use shows up as a difference in length.
    QCOMPARE(byKind[KeyCompare::NoCaseStringSort],
        QStringList({"KvelCat.Description1", "KvelCus.Name", "KvelDes.Description1", "KvelItm.Description1",
            "KvelSup.Name", "KvelUsr.UserName"}));
    QCOMPARE(byKind[KeyCompare::NoCaseNoAccent],
        QStringList({"KvelClb.Name", "KvelClb.Description", "KvelIlb.Name", "KvelIlb.Description", "KvelRlb.Name",
            "KvelRlb.Description", "KvelTrk.Reference"}));
    QCOMPARE(byKind[KeyCompare::NoCaseEngineDefault], QStringList({"KvelSlb.Name", "KvelSlb.Description"}));
}

// Takes the defaults of the fields as the rights of a new user and collects those that are on. The
// layout this rests on is two text fields first and nothing but rights after them.
void TstTableLayouts::newUserHasEveryRightOffButTwo()
{
    const TableDictionary d = dictionaryOf(KvelUsr::TableName);
    QStringList rightsOn;
    int rights = 0;
    // Skips the name and the password. A field of another type put anywhere after them fails the
    // type check in the loop.
    for (const FieldDef& f : d.fields.mid(2)) {
        QCOMPARE(f.type, FieldType::Boolean);
        QCOMPARE(f.defaultValue.typeId(), QMetaType::Bool);
        ++rights;
        if (f.defaultValue.toBool())
            rightsOn << f.name;
    }
    // Fixes the number of rights, since the loop alone would not notice one that is gone. A right
    // added to the table has to be counted here.
    QCOMPARE(rights, 113);
    // The names were collected in field order, so UtyChangePassword has to stand before
    // AllowReturn in the table.
    QCOMPARE(rightsOn, QStringList({KvelUsr::UtyChangePassword, KvelUsr::AllowReturn}));
    // Confirms that the two fields left out of the loop are the ones meant; otherwise a right
    // moved to the front would escape it.
    QCOMPARE(d.fields[0].name, QString(KvelUsr::UserName));
    QCOMPARE(d.fields[1].name, QString(KvelUsr::Password));
}

// Checks the store number by name and the flags by type, so a Boolean field added to the table is
// drawn in without being named.
void TstTableLayouts::newItemStartsInStoreZeroWithEveryFlagOff()
{
    const TableDictionary d = dictionaryOf(KvelItm::TableName);
    QCOMPARE(d.field(KvelItm::StoreNo)->defaultValue, QVariant(0));
    QStringList flags;
    for (const FieldDef& f : d.fields)
        if (f.type == FieldType::Boolean) {
            QCOMPARE(f.defaultValue, QVariant(false));
            flags << f.name;
        }
    // The complete list in field order: a new flag fails here even if it starts as false, and has
    // to be entered.
    QCOMPARE(flags, QStringList({"Active", "GSTTaxable", "PSTTaxable", "Commission", "Oversell", "PrintLabels"}));
}

// Sorts the Boolean fields of the item label table into those with a default and those without,
// then compares both lists with names built from LabelFormat.
void TstTableLayouts::newLabelFormatHasStyleFlagsOffAndOtherFlagsNull()
{
    const TableDictionary d = dictionaryOf(KvelIlb::TableName);
    QStringList withDefault;
    QStringList withoutDefault;
    for (const FieldDef& f : d.fields) {
        if (f.type != FieldType::Boolean) {
            // The message carries the field name, because a bare failure inside a loop would not
            // tell which field it was.
            QVERIFY2(!f.defaultValue.isValid(), qPrintable(f.name));
            continue;
        }
        // Validity separates a flag that starts as false from one that starts without a value;
        // reading the variant as a bool would give false for both.
        if (f.defaultValue.isValid()) {
            QCOMPARE(f.defaultValue, QVariant(false));
            withDefault << f.name;
        } else {
            withoutDefault << f.name;
        }
    }
    QStringList styleFlags;
    QStringList printFlags;
    for (int n = 1; n <= LabelFormat::LineCount; ++n) {
        styleFlags << LabelFormat::FieldBold(n) << LabelFormat::FieldItalic(n) << LabelFormat::FieldUnderline(n)
                   << LabelFormat::FieldStrike(n);
        printFlags << LabelFormat::PrintField(n);
    }
    QCOMPARE(withDefault, styleFlags);
    // The flags for the barcode and the picture stand after the print flags of the lines, in this
    // order.
    QCOMPARE(withoutDefault,
        printFlags + QStringList({"PrintBarcode", "BarcodeChecksum", "BarcodeText", "PrintImage"}));
}

// Checks four chosen defaults of the client table: a client starts active, in store 0, without
// labels and outside the point system.
void TstTableLayouts::newClientIsActive()
{
    const TableDictionary d = dictionaryOf(KvelCus::TableName);
    QCOMPARE(d.field(KvelCus::Active)->defaultValue, QVariant(true));
    QCOMPARE(d.field(KvelCus::PrintLabels)->defaultValue, QVariant(false));
    QCOMPARE(d.field(KvelCus::PointSystem)->defaultValue, QVariant(false));
    QCOMPARE(d.field(KvelCus::StoreNo)->defaultValue, QVariant(0));
}

// Runs the tests with a QCoreApplication, so no display is needed. The include after it brings in
// the meta-object code, which a Q_OBJECT class defined in a .cpp file needs.
QTEST_GUILESS_MAIN(TstTableLayouts)
#include "tst_tablelayouts.moc"
