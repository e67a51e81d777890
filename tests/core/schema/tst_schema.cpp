// The table list and the look-up by name, the totals over every dictionary, the rules every
// dictionary keeps, the label-format and earlier layouts, the numbered field names, and which
// tables the log-in checks in each program variant.
#include "Exceptions.h"
#include "Schema.h"

#include <QtTest>
#include <functional>

namespace {

// A small table that keeps every dictionary rule; each case of dictionaryProblems breaks one.
TableDictionary smallTable()
{
    // The cases in problemCases reach into this table by position: fields 0 to 4 are Code,
    // StoreNo, Price, Qty and Active. Moving, inserting or removing a field here changes what
    // those cases break and which names their messages must carry.
    TableDictionary d;
    d.tableName = "KvelTst";
    d.fields = {
        {.name = "Code", .type = FieldType::ShortString, .size = 10, .required = true},
        {.name = "StoreNo", .type = FieldType::Int16, .size = 5, .defaultValue = 0},
        {.name = "Price", .type = FieldType::Currency, .size = 16},
        {.name = "Qty", .type = FieldType::Double, .size = 12, .decimals = 4},
        {.name = "Active", .type = FieldType::Boolean, .defaultValue = true},
    };
    // The index covers two fields so that a case can spoil the second key and leave the first
    // intact: setting keys[1] to CODE repeats Code in other letters, and setting it to Store names
    // a field that does not exist.
    d.indexes = {{.name = "By Code", .unique = true, .keys = {{.field = "Code"}, {.field = "StoreNo"}}}};
    return d;
}

// One row of the dictionaryProblems test. The name becomes the row's tag, change alters a fresh
// smallTable in place, and problems is the complete list of messages expected, so a change that
// causes a second message fails the row too. An empty list means that the changed table is still
// valid.
struct ProblemCase {
    const char* name;
    std::function<void(TableDictionary&)> change;
    QStringList problems;
};

// The data slot and the test slot both index this one list, so a row number handed from the first
// to the second means the same case in both. The static list is built on the first call and lives
// on, which keeps the returned reference valid.
const QList<ProblemCase>& problemCases()
{
    // The messages fix details that callers see. A nameless field is given by its place counted
    // from 1, so fields[4] is reported as field 5. A duplicate is quoted in the spelling of the
    // later entry, hence code and CODE rather than Code.
    static const QList<ProblemCase> cases = {
        {"valid", [](TableDictionary&) {}, {}},
        {"Currency of size 10 and Double of size 0",
            [](TableDictionary& d) {
                // Covers the other accepted sizes: Currency may have 10 as well as the 16 of
                // smallTable, and Double may have size 0 with 0 decimals as well as size 12 with
                // 4. Size and decimals of the Double change together because they are judged as a
                // pair; 12 with 3 and 8 with 4 are both refused below.
                d.fields[2].size = 10;
                d.fields[3].size = 0;
                d.fields[3].decimals = 0;
            },
            {}},
        {"field twice, differing in case",
            [](TableDictionary& d) { d.fields.append({.name = "code", .type = FieldType::ShortString, .size = 5}); },
            {"field code occurs twice"}},
        {"field without a name", [](TableDictionary& d) { d.fields[4].name.clear(); }, {"field 5 has no name"}},
        {"Int16 of size 4", [](TableDictionary& d) { d.fields[1].size = 4; },
            {"field StoreNo: Int16 with size 4 and 0 decimals"}},
        {"ShortString of 251", [](TableDictionary& d) { d.fields[0].size = 251; },
            {"field Code: ShortString with size 251 and 0 decimals"}},
        {"ShortString of 2", [](TableDictionary& d) { d.fields[0].size = 2; },
            {"field Code: ShortString with size 2 and 0 decimals"}},
        {"Double with 3 decimals", [](TableDictionary& d) { d.fields[3].decimals = 3; },
            {"field Qty: Double with size 12 and 3 decimals"}},
        {"Double of size 8", [](TableDictionary& d) { d.fields[3].size = 8; },
            {"field Qty: Double with size 8 and 4 decimals"}},
        {"Currency with decimals", [](TableDictionary& d) { d.fields[2].decimals = 2; },
            {"field Price: Currency with size 16 and 2 decimals"}},
        {"Boolean with a size", [](TableDictionary& d) { d.fields[4].size = 1; },
            {"field Active: Boolean with size 1 and 0 decimals"}},
        {"default on a Double", [](TableDictionary& d) { d.fields[3].defaultValue = 0; },
            {"field Qty: default not allowed"}},
        {"default on a Currency", [](TableDictionary& d) { d.fields[2].defaultValue = 0; },
            {"field Price: default not allowed"}},
        {"text default longer than the field",
            [](TableDictionary& d) { d.fields[0].defaultValue = QStringLiteral("ABCDEFGHIJK"); },
            {"field Code: default not allowed"}},
        {"integer default on a Boolean", [](TableDictionary& d) { d.fields[4].defaultValue = 1; },
            {"field Active: default not allowed"}},
        {"Boolean default on an integer", [](TableDictionary& d) { d.fields[1].defaultValue = false; },
            {"field StoreNo: default not allowed"}},
        {"text default on an integer", [](TableDictionary& d) { d.fields[1].defaultValue = QStringLiteral("0"); },
            {"field StoreNo: default not allowed"}},
        {"key field that is not a field", [](TableDictionary& d) { d.indexes[0].keys[1].field = "Store"; },
            {"index By Code: no field Store"}},
        {"key field twice", [](TableDictionary& d) { d.indexes[0].keys[1].field = "CODE"; },
            {"index By Code: key field CODE twice"}},
        {"index without key fields", [](TableDictionary& d) { d.indexes[0].keys.clear(); },
            {"index By Code has no key field"}},
        {"index twice, differing in case",
            [](TableDictionary& d) { d.indexes.append({.name = "by code", .keys = {{.field = "Qty"}}}); },
            {"index by code occurs twice"}},
    };
    return cases;
}

// Two field names that differ only in case, which counts as the same name twice. It feeds
// aBrokenLayoutThrows, where building a dictionary from these rows has to fail.
constexpr FieldRow DuplicateRows[] = {
    {.name = "Code", .type = FieldType::ShortString, .size = 10},
    {.name = "CODE", .type = FieldType::ShortString, .size = 10},
};

// The variants, as digits, in which a table is checked at log-in and in which it is opened.
struct LoginExpectation {
    QString verified;
    QString opened;
};

// Gathers the digits of the variants whose log-in list contains the table, in rising order: a
// table checked in variant 3 alone gives "3", and one checked in none gives an empty string. With
// openedOnly set, entries that are checked but not opened are left out. A table listed twice in
// one variant would repeat its digit, as in "33", and so fail the comparison.
QString variantsOf(const QString& tableName, bool openedOnly)
{
    QString variants;
    // Each variant from 0 to 7 is a single digit, which keeps the joined string unambiguous; a
    // variant 10 would read as 1 followed by 0.
    for (int v = 0; v <= 7; ++v)
        for (const LoginTableCheck& c : loginTableChecks(v))
            if (layoutText(c.tableName) == tableName && (!openedOnly || c.opened))
                variants += QString::number(v);
    return variants;
}

}  // namespace

// Qt Test runs each private slot as a test, except those ending in _data, which it calls first to
// fill the rows for the slot of the same name. A data slot whose name no longer matches its test
// leaves that test without its rows.
class TstSchema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tableList_data();
    void tableList();
    void totals();
    void requiredFields();
    void lookUp_data();
    void lookUp();
    void everyCallBuildsANewDictionary();
    void everyDictionaryKeepsTheRules();
    void dictionaryProblems_data();
    void dictionaryProblems();
    void aBrokenLayoutThrows();
    void labelFormatTablesShareOneLayout();
    void earlierSalesLayouts();
    void numberedFieldNames_data();
    void numberedFieldNames();
    void loginChecksAgreeWithTheTableList_data();
    void loginChecksAgreeWithTheTableList();
    void loginChecksInOrder_data();
    void loginChecksInOrder();
    void loginChecksOfTheLabellingVariant();
};

// The row tag is also test data: tableList reads the table name back from it. Positions count from
// 1 in the order of TableInfo, so a table inserted in the middle moves the position of every row
// after it.
void TstSchema::tableList_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("fields");
    QTest::addColumn<int>("indexes");

    const auto row = [](const char* table, int position, int fields, int indexes) {
        QTest::newRow(table) << position << fields << indexes;
    };
    row("KvelCat", 1, 5, 2);
    row("KvelCdt", 2, 9, 2);
    row("KvelClb", 3, 137, 2);
    row("KvelCmp", 4, 22, 0);
    row("KvelCus", 5, 61, 2);
    row("KvelDef", 6, 166, 0);
    row("KvelDes", 7, 19, 3);
    row("KvelIlb", 8, 137, 2);
    row("KvelInd", 9, 7, 1);
    row("KvelInv", 10, 8, 3);
    row("KvelItm", 11, 146, 4);
    row("KvelItr", 12, 15, 3);
    row("KvelLay", 13, 42, 3);
    row("KvelLyd", 14, 16, 2);
    row("KvelPod", 15, 8, 2);
    row("KvelPos", 16, 12, 3);
    row("KvelRep", 17, 23, 4);
    row("KvelRlb", 18, 137, 2);
    row("KvelSal", 19, 39, 4);
    row("KvelSal01", 20, 37, 4);
    row("KvelSlb", 21, 137, 2);
    row("KvelSld", 22, 16, 2);
    row("KvelSld01", 23, 14, 2);
    row("KvelStr", 24, 16, 1);
    row("KvelSup", 25, 55, 2);
    row("KvelTim", 26, 7, 2);
    row("KvelTrk", 27, 7, 2);
    row("KvelUsr", 28, 115, 1);
}

void TstSchema::tableList()
{
    QFETCH(int, position);
    QFETCH(int, fields);
    QFETCH(int, indexes);
    const QString table = QTest::currentDataTag();

    // Positions start at 1 and TableInfo at 0, so KvelCat with position 1 is entry 0. The name is
    // compared before the dictionary is built, so a shifted list shows up as a wrong name and not
    // as puzzling field counts.
    const TnxcgTableInfo& entry = TableInfo[position - 1];
    QCOMPARE(layoutText(entry.tableName), table);
    const TableDictionary d = entry.build();
    QCOMPARE(d.tableName, table);
    QCOMPARE(d.fields.size(), fields);
    QCOMPARE(d.indexes.size(), indexes);
}

// The field total 1413 and the index total 62 are the sums of the columns in tableList_data, so a
// changed layout has to be entered in both places. Defaults and key fields are totalled only here,
// which catches a lost default or key that leaves the counts per table unchanged.
void TstSchema::totals()
{
    int fields = 0;
    int defaults = 0;
    int indexes = 0;
    int keyFields = 0;
    for (const TnxcgTableInfo& entry : TableInfo) {
        const TableDictionary d = entry.build();
        fields += d.fields.size();
        // A default counts when one is set at all, whatever its value; 0 and false are valid
        // defaults and are included.
        for (const FieldDef& f : d.fields)
            defaults += f.defaultValue.isValid() ? 1 : 0;
        indexes += d.indexes.size();
        for (const IndexDef& x : d.indexes)
            keyFields += x.keys.size();
    }
    QCOMPARE(fields, 1413);
    QCOMPARE(defaults, 357);
    QCOMPARE(indexes, 62);
    QCOMPARE(keyFields, 120);
}

// The codes and names that identify a record, and nothing else, refuse a null value.
void TstSchema::requiredFields()
{
    // The list is compared in order: tables as they stand in TableInfo, and within a table the
    // fields in layout order, so StoreNo comes before StoreName. A newly required field therefore
    // has to be inserted at its own place, not at the end.
    QStringList required;
    for (const TnxcgTableInfo& entry : TableInfo) {
        const TableDictionary d = entry.build();
        for (const FieldDef& f : d.fields)
            if (f.required)
                required << d.tableName + "." + f.name;
    }
    QCOMPARE(required,
        QStringList({"KvelCat.Code", "KvelCmp.CompanyName", "KvelDes.SubCategory", "KvelItm.Code", "KvelItr.Code",
            "KvelLay.ControlNo", "KvelRep.RepairStr", "KvelStr.StoreNo", "KvelStr.StoreName", "KvelSup.Code"}));
}

// The look-up ignores case but nothing else. Blanks are not trimmed, and the whole name must
// match: KvelSal0 finds nothing although KvelSal01 begins with it and it begins with KvelSal.
void TstSchema::lookUp_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found");  // empty: nothing

    QTest::newRow("small letters") << "kvelitm" << "KvelItm";
    QTest::newRow("capitals") << "KVELSAL01" << "KvelSal01";
    QTest::newRow("exact") << "KvelUsr" << "KvelUsr";
    QTest::newRow("first entry") << "kvelcat" << "KvelCat";
    QTest::newRow("trailing blank") << "KvelItm " << "";
    QTest::newRow("leading blank") << " KvelItm" << "";
    QTest::newRow("start of a longer name") << "KvelSal0" << "";
    QTest::newRow("unknown table") << "VyrProd" << "";
    QTest::newRow("empty") << "" << "";
}

void TstSchema::lookUp()
{
    QFETCH(QString, name);
    QFETCH(QString, found);

    // The found dictionary carries the spelling of the table list and not that of the caller, so
    // asking for kvelitm must give KvelItm. An empty expected name stands for no result, and then
    // there is no table name to compare.
    const std::optional<TableDictionary> d = GetTableDictionary(name);
    QCOMPARE(d.has_value(), !found.isEmpty());
    if (d)
        QCOMPARE(d->tableName, found);
}

// A dictionary belongs to its caller: changing one leaves the next call's dictionary as it was.
void TstSchema::everyCallBuildsANewDictionary()
{
    // The first two dictionaries must be equal before anything changes, or the inequality
    // afterwards would prove nothing about the changes.
    std::optional<TableDictionary> first = GetTableDictionary("KvelItm");
    const std::optional<TableDictionary> second = GetTableDictionary("KvelItm");
    QVERIFY(first && second);
    QVERIFY(*first == *second);

    // Changes both a field and the index list, since either could be shared between calls. The
    // third look-up uses another spelling and is compared with the untouched second one. The fixed
    // values 15 and 4 at the end tie the result to the layout itself, as two dictionaries that
    // were both altered could still equal each other.
    first->fields[1].size = 20;
    first->indexes.removeLast();
    QVERIFY(!(*first == *second));
    const std::optional<TableDictionary> third = GetTableDictionary("kvelitm");
    QVERIFY(*third == *second);
    QCOMPARE(third->field(KvelItm::Code)->size, 15);
    QCOMPARE(third->indexes.size(), 4);
}

// The leading :: is needed because the class has a slot called dictionaryProblems, which would
// hide the free function of that name. The second loop compares neighbours and asks for strictly
// less, ignoring case; in a list sorted that way no name can occur twice, even far apart.
void TstSchema::everyDictionaryKeepsTheRules()
{
    for (const TnxcgTableInfo& entry : TableInfo) {
        const TableDictionary d = entry.build();
        const QStringList problems = ::dictionaryProblems(d);
        QVERIFY2(problems.isEmpty(), qPrintable(d.tableName + ": " + problems.join("; ")));
    }
    // The list is alphabetical, each name once.
    for (size_t i = 1; i < TableInfo.size(); ++i)
        QVERIFY(layoutText(TableInfo[i - 1].tableName).compare(layoutText(TableInfo[i].tableName), Qt::CaseInsensitive)
            < 0);
}

// Only the row number goes through the test data, because a case holds a function object; the test
// fetches the case itself from problemCases.
void TstSchema::dictionaryProblems_data()
{
    QTest::addColumn<int>("caseNo");
    for (int i = 0; i < problemCases().size(); ++i)
        QTest::newRow(problemCases()[i].name) << i;
}

void TstSchema::dictionaryProblems()
{
    QFETCH(int, caseNo);
    const ProblemCase& c = problemCases()[caseNo];
    // Each row starts from a newly built table, so the damage done by one case cannot reach the
    // next. The comparison covers the wording, number and order of the messages.
    TableDictionary d = smallTable();
    c.change(d);
    QCOMPARE(::dictionaryProblems(d), c.problems);
}

void TstSchema::aBrokenLayoutThrows()
{
    // The exception is caught by hand because its message is checked as well as its type. The
    // message names the table but not the individual problem. Without the QFAIL, a build that
    // accepted the duplicate rows would pass unnoticed.
    try {
        buildDictionary({.tableName = "KvelBad", .fields = DuplicateRows});
        QFAIL("no exception");
    } catch (const Exception& e) {
        QCOMPARE(e.message(), QStringLiteral("The layout of table KvelBad is not valid."));
    }
    // Deriving a layout with a field name that the source table does not have must throw; a
    // mistyped name would otherwise go unnoticed and leave the derived layout wrong.
    const std::string_view missing[] = {"NoSuchField"};
    QVERIFY_THROWS_EXCEPTION(Exception, deriveDictionary(KvelSld::dictionary(), "KvelOld", missing, {}));
}

// The item, client and repair formats are equal; the supplier formats differ in the compare kind of
// their two text keys and in nothing else.
void TstSchema::labelFormatTablesShareOneLayout()
{
    // Equality of dictionaries does not take in the table name: tableList expects each of these
    // four to carry its own name, yet three of them must compare equal here. A test that cares
    // about the name has to compare it separately.
    const TableDictionary ilb = *GetTableDictionary("KvelIlb");
    const TableDictionary clb = *GetTableDictionary("KvelClb");
    const TableDictionary rlb = *GetTableDictionary("KvelRlb");
    const TableDictionary slb = *GetTableDictionary("KvelSlb");
    QVERIFY(ilb == clb);
    QVERIFY(ilb == rlb);
    QVERIFY(!(ilb == slb));
    QVERIFY(ilb.fields == slb.fields);

    QCOMPARE(slb.indexes.size(), 2);
    // Works on a copy of the supplier layout and gives its keys the compare kind of the item
    // layout. If the copy then equals the item layout, the compare kind was the only difference.
    // The old kind is checked before it is overwritten, since the assignment would hide any other
    // value.
    TableDictionary slbWithItemKeys = slb;
    for (IndexDef& x : slbWithItemKeys.indexes) {
        QCOMPARE(x.keys.size(), 1);
        QCOMPARE(x.keys[0].compare, KeyCompare::NoCaseEngineDefault);
        x.keys[0].compare = KeyCompare::NoCaseNoAccent;
    }
    QVERIFY(slbWithItemKeys == ilb);
}

void TstSchema::earlierSalesLayouts()
{
    // Lists the field names in layout order, so the comparisons below notice a moved field as well
    // as a missing or an added one.
    const auto names = [](const TableDictionary& d) {
        QStringList list;
        for (const FieldDef& f : d.fields)
            list << f.name;
        return list;
    };
    const TableDictionary sal = KvelSal::dictionary();
    const TableDictionary sal01 = KvelSal01::dictionary();
    // The expected list is made from the present layout: 39 fields less three, plus NonInventory
    // at the end, gives the 37 fields of KvelSal01. removeOne keeps the order of the names that
    // remain.
    QStringList expected = names(sal);
    expected.removeOne("AddDiscount");
    expected.removeOne("GSTRate");
    expected.removeOne("PSTRate");
    expected << "NonInventory";
    QCOMPARE(names(sal01), expected);
    QCOMPARE(sal01.fields.last(),
        (FieldDef{.name = "NonInventory", .type = FieldType::Boolean, .defaultValue = false}));
    // The first 36 fields are those taken over from KvelSal and must match it in every property;
    // the 37th is NonInventory, checked just above. The comparison of names has to come first,
    // because it ensures that the look-up in KvelSal finds a field before its result is
    // dereferenced.
    for (const FieldDef& f : sal01.fields.first(36))
        QCOMPARE(f, *sal.field(f.name));
    QVERIFY(sal01.indexes == sal.indexes);
    QCOMPARE(sal01.tableName, QStringLiteral("KvelSal01"));

    // KvelSld01 is its present layout less two fields, 16 to 14, with nothing added. Here the
    // names, their order and the indexes are compared, but not the properties of each field.
    const TableDictionary sld = KvelSld::dictionary();
    const TableDictionary sld01 = KvelSld01::dictionary();
    expected = names(sld);
    expected.removeOne("AddDiscount");
    expected.removeOne("NonInventory");
    QCOMPARE(names(sld01), expected);
    QVERIFY(sld01.indexes == sld.indexes);
}

// The way a number is written differs by field. PaymentType pads to two digits, so 0 gives
// PaymentType00, while Deposit gives Deposit0. In the monthly names the padded number follows a
// base that itself ends in a digit: MQtySold1 with 12 gives MQtySold112, and MQtyBought2 with 1
// gives MQtyBought201. FieldX and FieldFormat put the number before their suffix.
void TstSchema::numberedFieldNames_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char* table, const QString& name, const char* expected) {
        QTest::newRow(expected) << table << name << expected;
    };
    row("KvelDef", KvelDef::PaymentType(0), "PaymentType00");
    row("KvelDef", KvelDef::PaymentType(70), "PaymentType70");
    row("KvelDef", KvelDef::PaymentRank(11), "PaymentRank11");
    row("KvelDef", KvelDef::Description(12), "Description12");
    row("KvelDef", KvelDef::PrintAddDescrN(10), "PrintAddDescr10");
    row("KvelItm", KvelItm::LastQty(5), "LastQty5");
    row("KvelItm", KvelItm::LastSupplier(1), "LastSupplier1");
    row("KvelItm", KvelItm::MQtySold1(12), "MQtySold112");
    row("KvelItm", KvelItm::MQtyBought2(1), "MQtyBought201");
    row("KvelItm", KvelItm::AddDescription(12), "AddDescription12");
    row("KvelSup", KvelSup::MPurchases1(3), "MPurchases103");
    row("KvelCus", KvelCus::MSales2(10), "MSales210");
    row("KvelSal", KvelSal::CreditNoteRec(3), "CreditNoteRec3");
    row("KvelLay", KvelLay::Deposit(0), "Deposit0");
    row("KvelLay", KvelLay::TransNo(9), "TransNo9");
    row("KvelIlb", LabelFormat::Field(8), "Field8");
    row("KvelIlb", LabelFormat::FieldX(3), "Field3X");
    row("KvelIlb", LabelFormat::PrintField(1), "PrintField1");
    row("KvelIlb", LabelFormat::FieldFormat(8), "Field8Format");
}

// A name with the right spelling is not enough; the table must also have a field of that name.
// This catches a function and a layout that number their fields differently, for instance from 0
// in one and from 1 in the other.
void TstSchema::numberedFieldNames()
{
    QFETCH(QString, table);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(name, expected);
    QVERIFY(GetTableDictionary(table)->field(name));
}

// The digits must stand in rising order, as variantsOf produces them, and an empty string means in
// none of the variants 0 to 7. The two columns can differ: KvelCmp is checked in all eight
// variants but not opened in variant 7, and KvelCat is checked in six and opened in none.
void TstSchema::loginChecksAgreeWithTheTableList_data()
{
    QTest::addColumn<QString>("verified");
    QTest::addColumn<QString>("opened");

    const QString allButFiveAndSeven = "012346";
    const QString allButFourFiveSeven = "01236";
    const auto row = [](const char* table, const QString& verified, const QString& opened) {
        QTest::newRow(table) << verified << opened;
    };
    row("KvelCat", allButFiveAndSeven, "");
    row("KvelCdt", allButFourFiveSeven, allButFourFiveSeven);
    row("KvelClb", allButFourFiveSeven, "");
    row("KvelCmp", "01234567", "0123456");
    row("KvelCus", allButFourFiveSeven, allButFourFiveSeven);
    row("KvelDef", "0123456", "0123456");
    row("KvelDes", allButFiveAndSeven, "");
    row("KvelIlb", allButFiveAndSeven, "");
    row("KvelInd", "3", "3");
    row("KvelInv", "3", "3");
    row("KvelItm", allButFiveAndSeven, allButFiveAndSeven);
    row("KvelItr", allButFiveAndSeven, allButFiveAndSeven);
    row("KvelLay", allButFourFiveSeven, allButFourFiveSeven);
    row("KvelLyd", allButFourFiveSeven, allButFourFiveSeven);
    row("KvelPod", allButFourFiveSeven, allButFourFiveSeven);
    row("KvelPos", allButFourFiveSeven, allButFourFiveSeven);
    row("KvelRep", allButFourFiveSeven, allButFourFiveSeven);
    row("KvelRlb", allButFourFiveSeven, "");
    row("KvelSal", allButFourFiveSeven, allButFourFiveSeven);
    row("KvelSal01", "", "");
    row("KvelSlb", allButFourFiveSeven, "");
    row("KvelSld", allButFourFiveSeven, allButFourFiveSeven);
    row("KvelSld01", "", "");
    row("KvelStr", "01234567", "01234567");
    row("KvelSup", allButFiveAndSeven, allButFiveAndSeven);
    row("KvelTim", allButFourFiveSeven, "");
    row("KvelTrk", allButFourFiveSeven, "");
    row("KvelUsr", allButFiveAndSeven, allButFiveAndSeven);
}

void TstSchema::loginChecksAgreeWithTheTableList()
{
    QFETCH(QString, verified);
    QFETCH(QString, opened);
    const QString table = QTest::currentDataTag();
    // Ties the row to the table list, so that a mistyped tag on a row with two empty strings
    // cannot pass just because no variant knows the name.
    QVERIFY(GetTableDictionary(table));
    QCOMPARE(variantsOf(table, false), verified);  // also: never twice in one variant
    QCOMPARE(variantsOf(table, true), opened);
}

// The lists are put together from shared runs: 4 head tables, 14 for sales and 6 for items.
// Variant 4 leaves out sales and has 10 checks, variant 0 has 24, and variant 3 adds the two
// invoice tables at the end for 26. Variant 7 starts with KvelStr, unlike variant 5, where it
// comes last. A number outside 0 to 7, such as 200, gets the same list as variant 0.
void TstSchema::loginChecksInOrder_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<QStringList>("tables");

    const QStringList head = {"KvelCmp", "KvelDef", "KvelUsr", "KvelSup"};
    const QStringList sales = {"KvelCus", "KvelLay", "KvelLyd", "KvelSal", "KvelSld", "KvelPos", "KvelPod", "KvelCdt",
        "KvelRep", "KvelClb", "KvelSlb", "KvelRlb", "KvelTim", "KvelTrk"};
    const QStringList items = {"KvelStr", "KvelItm", "KvelItr", "KvelCat", "KvelDes", "KvelIlb"};
    QTest::newRow("labelling variant 4") << 4 << head + items;
    QTest::newRow("variant 0") << 0 << head + sales + items;
    QTest::newRow("variant 3 with invoices") << 3 << head + sales + items + QStringList({"KvelInv", "KvelInd"});
    QTest::newRow("variant 5") << 5 << QStringList({"KvelCmp", "KvelDef", "KvelStr"});
    QTest::newRow("variant 7") << 7 << QStringList({"KvelStr", "KvelCmp"});
    QTest::newRow("variant 200") << 200 << head + sales + items;
}

void TstSchema::loginChecksInOrder()
{
    QFETCH(int, variant);
    QFETCH(QStringList, tables);
    // Compares the whole list in order. This also finds a check for a table that has no row in
    // loginChecksAgreeWithTheTableList_data, which the test by table would not notice.
    QStringList checked;
    for (const LoginTableCheck& c : loginTableChecks(variant))
        checked << layoutText(c.tableName);
    QCOMPARE(checked, tables);
}

// What the log-in of variant 4 needs to run its ten checks: caption, data-module table, opened.
void TstSchema::loginChecksOfTheLabellingVariant()
{
    // Each check is flattened into one line of text, so that a failure shows the differing entry
    // in readable form. The ending (closed) marks a table that is checked but not opened; for an
    // opened one the last placeholder becomes empty.
    QStringList checks;
    for (const LoginTableCheck& c : loginTableChecks(4))
        checks << QStringLiteral("%1 - %2 %3%4")
                      .arg(layoutText(c.tableName), layoutText(c.caption), layoutText(c.component),
                          c.opened ? QString() : QStringLiteral(" (closed)"));
    QCOMPARE(checks,
        QStringList({
            "KvelCmp - KVEL Company File CmpFile",
            "KvelDef - KVEL Defaults file DefFile",
            "KvelUsr - KVEL User File UsrFile",
            "KvelSup - KVEL Supplier File VenFile",
            "KvelStr - Stores File StrFile",
            "KvelItm - KVEL Item File ItmFile",
            "KvelItr - I/C Tranaction File IcTrn",
            "KvelCat - KVEL Category File CatFile (closed)",
            "KvelDes - KVEL Description File DesFile (closed)",
            "KvelIlb - KVEL Item Label File IlbFile (closed)",
        }));
    // Variant 4 has the Full kind of verification although its list is shorter than that of
    // variant 0, while variants 5 and 7 each have a kind of their own. The kind therefore cannot
    // be told from the length of the list.
    QCOMPARE(loginVerification(4), LoginVerification::Full);
    QCOMPARE(loginVerification(5), LoginVerification::Variant5);
    QCOMPARE(loginVerification(7), LoginVerification::Variant7);
}

// Starts the tests with an application object that needs no display. The moc output is included
// after it because the Q_OBJECT class is defined in this source file, and the generated code needs
// that definition above it.
QTEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"
