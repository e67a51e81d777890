// The database connection on one engine (the same source builds the SQLite and the PostgreSQL test):
// creating every table of the program and reading it back with the engine's own client, comparing
// stored tables with dictionaries, the compare kinds of text keys, stored values, transactions and
// AutoInc numbering.
#include "DbTestFixture.h"
#include "TestEngine.h"

#include "Collations.h"
#include "Exceptions.h"
#include "Schema.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QTime>
#include <functional>

using namespace DbTest;

namespace {

// A small table of the shop's kind: a text key with a case-insensitive unique index, a number, money.
TableDictionary stockTable()
{
    TableDictionary d;
    d.tableName = QStringLiteral("KvelTst");
    // Tests alter this dictionary by position: fields 1 to 4 and indexes 0 and 1 are changed,
    // swapped or removed by number. Moving an entry here makes those tests change something else.
    // Code is the one required field, so rows may leave out Name, Qty or Price.
    d.fields = {
        {.name = "Code", .type = FieldType::ShortString, .size = 10, .required = true},
        {.name = "Name", .type = FieldType::ShortString, .size = 20, .label = "Item Name"},
        {.name = "Qty", .type = FieldType::Int32, .size = 10, .defaultValue = 0},
        {.name = "Price", .type = FieldType::Currency, .size = 16},
        {.name = "Active", .type = FieldType::Boolean, .defaultValue = true},
    };
    d.indexes = {
        {.name = "By Code", .unique = true, .keys = {{.field = "Code", .compare = KeyCompare::NoCaseStringSort}}},
        {.name = "By Name", .keys = {{.field = "Name", .compare = KeyCompare::NoCaseNoAccent}, {.field = "Qty"}}},
    };
    return d;
}

// How the engine's client spells a column type, written out here independently of the dialect.
QString expectedClientType(const FieldDef& f)
{
    // SQLite gives back a column's type as it was declared, while PostgreSQL reports its own
    // catalogue names, such as "timestamp without time zone". The two spellings of one field type
    // therefore differ in more than case.
    const bool pg = Engine == DatabaseEngine::PostgreSQL;
    switch (f.type) {
    case FieldType::Boolean: return pg ? "boolean" : "BOOLEAN";
    // The three small kinds share one column type. PostgreSQL's smallint runs from -32768 to
    // 32767, so a Byte of 255 still fits.
    case FieldType::Byte:
    case FieldType::Int8:
    case FieldType::Int16: return pg ? "smallint" : "SMALLINT";
    case FieldType::Int32: return pg ? "integer" : "INTEGER";
    // Currency is kept as a whole number of ten-thousandths, not as a fraction: raw -1 stands for
    // -0.0001. That is why it has the same column type as the AutoInc numbers.
    case FieldType::AutoInc:
    case FieldType::Currency: return pg ? "bigint" : "BIGINT";
    case FieldType::Double: return pg ? "double precision" : "REAL";
    case FieldType::Date: return pg ? "date" : "DATE";
    case FieldType::Time: return pg ? "time without time zone" : "TIME";
    case FieldType::DateTime: return pg ? "timestamp without time zone" : "DATETIME";
    case FieldType::ShortString:
        return pg ? QStringLiteral("character varying(%1)").arg(f.size) : QStringLiteral("VARCHAR(%1)").arg(f.size);
    case FieldType::BlobMemo: return pg ? "text" : "TEXT";
    case FieldType::BlobGraphic: return pg ? "bytea" : "BLOB";
    }
    // A field type without a case gives an empty type name, which matches no column the client
    // lists, so the table test fails rather than passing over it.
    return {};
}

// Columns of every program table as the client sees them: "table|column|type|notnull|has default".
QStringList clientColumns(const Fixture& fixture)
{
    // The underscore is a wildcard in LIKE, so it is escaped to leave out just the tables whose
    // names begin with one, such as _kvel_autoinc. SQLite has no default escape character and
    // needs the ESCAPE clause. The second filter drops SQLite's internal tables.
    if (Engine == DatabaseEngine::SQLite)
        return fixture.client(
            "SELECT m.name, p.name, p.type, p.\"notnull\", p.dflt_value IS NOT NULL FROM sqlite_schema m "
            "JOIN pragma_table_info(m.name) p WHERE m.type = 'table' AND m.name NOT LIKE '\\_%' ESCAPE '\\' "
            "AND m.name NOT LIKE 'sqlite%' ORDER BY m.name, p.cid");
    // The length is joined to the type so that a 20-character field reads "character varying(20)",
    // as expectedClientType writes it. The CASE expressions turn the catalogue's YES/NO and null
    // default into the same 1 and 0 that the SQLite query yields. Backslash is already
    // PostgreSQL's LIKE escape.
    return fixture.client(
        "SELECT c.table_name, c.column_name, "
        "CASE WHEN c.data_type = 'character varying' THEN 'character varying(' || c.character_maximum_length || ')' "
        "ELSE c.data_type END, CASE WHEN c.is_nullable = 'NO' THEN 1 ELSE 0 END, "
        "CASE WHEN c.column_default IS NULL THEN 0 ELSE 1 END "
        "FROM information_schema.columns c WHERE c.table_schema = 'public' AND c.table_name NOT LIKE '\\_%' "
        "ORDER BY c.table_name COLLATE \"C\", c.ordinal_position");
}

}  // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test
// itself: it fills the rows for the slot of the same name, which then runs once per row. Tests
// that store anything begin with a fresh database, so none depends on what an earlier one left
// behind.
class TstDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createsEveryTableOfTheProgram();
    void createRefusesAnExistingTableAndABadDictionary();
    void comparesStoredTableWithDictionary_data();
    void comparesStoredTableWithDictionary();
    void caseInsensitiveUniqueKey_data();
    void caseInsensitiveUniqueKey();
    void indexOrderFollowsTheCompareKind();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void textIsCutToItsField();
    void transactions();
    void autoIncNumbersAreNeverReused();
    void autoIncInAPosting();
    void embeddedSettingsAndMemoryDatabases();
    void openFailureNamesTheDatabase();

private:
    // Shared by the slots. It gives out connections to the current database and runs the engine's
    // own client against it, which sees only committed work.
    Fixture m_fixture;
};

// Builds the expected column list from the dictionaries while creating the tables, then compares
// it with what the client reports. Both sides come from the same dictionaries, so the fixed totals
// further down are what notices a default, a required flag or a table lost from the schema itself.
void TstDatabase::createsEveryTableOfTheProgram()
{
    KVEL_FRESH_DATABASE(m_fixture);
    auto db = m_fixture.open();
    QStringList expectedColumns;
    int defaults = 0;
    int required = 0;
    int unique = 0;
    for (const TnxcgTableInfo& info : TableInfo) {
        const TableDictionary dictionary = info.build();
        db->createTable(dictionary);
        for (const IndexDef& x : dictionary.indexes)
            unique += x.unique;
        QVERIFY2(db->tableMatches(dictionary.tableName, dictionary), qPrintable(dictionary.tableName));
        // The row id column is in no dictionary, so its line is added by hand. For PostgreSQL it
        // ends in "1|1" here, and the last digit is turned to 0 before the comparison.
        expectedColumns << dictionary.tableName + "|_rid|" + (Engine == DatabaseEngine::SQLite ? "INTEGER" : "bigint")
                + "|" + (Engine == DatabaseEngine::SQLite ? "0" : "1") + "|" + (Engine == DatabaseEngine::SQLite ? "0" : "1");
        for (const FieldDef& f : dictionary.fields) {
            // One line per field in the client's format: a required 10-character Code without a
            // default in KvelTst would read "KvelTst|Code|VARCHAR(10)|1|0" on SQLite.
            expectedColumns << QStringList{dictionary.tableName, f.name, expectedClientType(f),
                                           f.required ? "1" : "0", f.defaultValue.isValid() ? "1" : "0"}
                                   .join('|');
            defaults += f.defaultValue.isValid();
            required += f.required;
        }
    }
    // These totals belong to the schema as a whole: adding a table, a required field or a default
    // means changing them here.
    QCOMPARE(defaults, 357);
    QCOMPARE(required, 10);
    QCOMPARE(db->tableNames().size(), 28);

    // PostgreSQL lists identity columns as not null with no default; the client order is by name.
    QStringList columns = clientColumns(m_fixture);
    // The sizes are compared first, so a missing or extra column is told as a count before the
    // long lists are compared. Sorting both sides then removes the difference between the order of
    // TableInfo and the order of the client.
    QCOMPARE(columns.size(), expectedColumns.size());
    std::sort(columns.begin(), columns.end());
    std::sort(expectedColumns.begin(), expectedColumns.end());
    // Changing the last digit after the sort is harmless: table and column name come first in each
    // line and are unique together, so the digit never decides the order.
    if (Engine == DatabaseEngine::PostgreSQL)
        for (QString& c : expectedColumns)
            if (c.contains("|_rid|"))
                c.chop(1), c += '0';
    QCOMPARE(columns, expectedColumns);

    // Indexes that SQLite makes by itself for constraints have no SQL text, and PostgreSQL names
    // its primary key indexes with the ending pkey. Both kinds are left out, so what is counted
    // was created explicitly.
    const QString indexSql = Engine == DatabaseEngine::SQLite
        ? "SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL"
        : "SELECT count(*) FROM pg_indexes WHERE schemaname = 'public' AND indexname NOT LIKE '%pkey'";
    // The server keeps beside each unique index one of the same keys and the row id, which SQLite's
    // indexes carry by themselves.
    QCOMPARE(unique, 15);
    // SQLite has 62 indexes. The server adds a companion for each of the 15 unique ones, and 62 +
    // 15 = 77.
    QCOMPARE(m_fixture.client(indexSql), QStringList{Engine == DatabaseEngine::SQLite ? "62" : "77"});
    // Checks the companions by shape as well as by number: the name ends in $rid, the index is not
    // unique itself, and the row id is its last key.
    if (Engine == DatabaseEngine::PostgreSQL)
        QCOMPARE(m_fixture.client("SELECT count(*) FROM pg_indexes WHERE schemaname = 'public' AND indexname LIKE "
                                  "'%$rid' AND indexdef NOT LIKE 'CREATE UNIQUE%' AND indexdef LIKE '%, _rid)'"),
                 QStringList{"15"});

    // A second connection reads the same dictionaries back from the catalogue.
    db.reset();
    // The first connection is closed before this one opens, so the dictionaries have to come from
    // the database and not from anything the creating connection remembered.
    auto again = m_fixture.open();
    for (const TnxcgTableInfo& info : TableInfo) {
        const TableDictionary dictionary = info.build();
        const auto stored = again->storedDictionary(dictionary.tableName);
        QVERIFY(stored.has_value());
        QVERIFY2(*stored == dictionary, qPrintable(dictionary.tableName));
        QVERIFY(TableMatchesDictionary(*again, dictionary.tableName, QString(), dictionary));
    }
    // A table that does not exist gives an empty result, not an exception.
    QVERIFY(!again->storedDictionary("KvelNone").has_value());
}

// Two refusals are checked for their message and for what they leave behind: a name already taken,
// and a dictionary whose index uses an unknown field. QFAIL returns from the test instead of
// throwing, so the catch blocks see only what createTable throws.
void TstDatabase::createRefusesAnExistingTableAndABadDictionary()
{
    KVEL_FRESH_DATABASE(m_fixture);
    auto db = m_fixture.open();
    db->createTable(stockTable());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, db->createTable(stockTable()));
    // A name differing only in case is the same table on both engines.
    try {
        // The second argument replaces the name in the dictionary. The message repeats the name as
        // asked for, kveltst, not the stored spelling KvelTst.
        db->createTable(stockTable(), "kveltst");
        QFAIL("a table name differing only in case was accepted");
    } catch (const EDatabaseError& e) {
        QCOMPARE(QString(e.what()), "Table kveltst already exists.");
    }
    QCOMPARE(db->tableNames(), QStringList{"KvelTst"});

    TableDictionary bad = stockTable();
    bad.indexes[0].keys[0].field = "Missing";
    try {
        db->createTable(bad, "KvelBad");
        QFAIL("a dictionary with a key on no field was accepted");
    } catch (const EDatabaseError& e) {
        QCOMPARE(QString(e.what()), "The data dictionary of table KvelBad is not valid: index By Code: no field Missing");
    }
    // The refused dictionary must leave no table behind, not even one without its indexes.
    QVERIFY(!db->tableExists("KvelBad"));
}

void TstDatabase::comparesStoredTableWithDictionary_data()
{
    QTest::addColumn<std::function<void(TableDictionary&)>>("change");
    QTest::addColumn<bool>("equal");
    using Change = std::function<void(TableDictionary&)>;
    // The change is applied to the expected dictionary, never to the stored table. Each row alters
    // one aspect of stockTable, so a failing row names what the comparison overlooks or takes too
    // strictly.
    QTest::newRow("same") << Change([](TableDictionary&) {}) << true;
    QTest::newRow("names differ only in case") << Change([](TableDictionary& d) { d.fields[1].name = "NAME"; }) << true;
    QTest::newRow("field wider") << Change([](TableDictionary& d) { d.fields[1].size = 30; }) << false;
    // Size is changed along with the type, so this row does not show which of the two alone would
    // be noticed.
    QTest::newRow("field type") << Change([](TableDictionary& d) { d.fields[2].type = FieldType::Int16, d.fields[2].size = 5; }) << false;
    QTest::newRow("required") << Change([](TableDictionary& d) { d.fields[1].required = true; }) << false;
    QTest::newRow("default value") << Change([](TableDictionary& d) { d.fields[2].defaultValue = 1; }) << false;
    // Active has the default true. The number 1 means much the same to an engine, but it is a
    // value of another type and has to count as a difference.
    QTest::newRow("default type") << Change([](TableDictionary& d) { d.fields[4].defaultValue = 1; }) << false;
    // A label is no part of an SQL column, nor is the description in the last row. The comparison
    // must therefore reach beyond column names and types to what is stored about the dictionary.
    QTest::newRow("label") << Change([](TableDictionary& d) { d.fields[1].label = "Name"; }) << false;
    QTest::newRow("field added") << Change([](TableDictionary& d) { d.fields.append({.name = "Extra", .type = FieldType::Date}); }) << false;
    QTest::newRow("field dropped") << Change([](TableDictionary& d) { d.fields.removeAt(3); }) << false;
    // Name and Price trade places. The set of fields is unchanged, so this row fails if fields are
    // matched by name without regard to their order.
    QTest::newRow("fields reordered") << Change([](TableDictionary& d) { d.fields.swapItemsAt(1, 3); }) << false;
    QTest::newRow("index not unique") << Change([](TableDictionary& d) { d.indexes[0].unique = false; }) << false;
    QTest::newRow("key compare kind") << Change([](TableDictionary& d) { d.indexes[1].keys[0].compare = KeyCompare::NoCaseStringSort; }) << false;
    QTest::newRow("key field added") << Change([](TableDictionary& d) { d.indexes[0].keys.append({.field = "Qty"}); }) << false;
    QTest::newRow("index dropped") << Change([](TableDictionary& d) { d.indexes.removeLast(); }) << false;
    QTest::newRow("description") << Change([](TableDictionary& d) { d.description = "KVEL Stores"; }) << false;
}

// Asks the same question through the connection's method and through the free function, which have
// to agree on each row. A table that does not exist answers false instead of throwing, whatever
// dictionary it is compared with.
void TstDatabase::comparesStoredTableWithDictionary()
{
    QFETCH(std::function<void(TableDictionary&)>, change);
    QFETCH(bool, equal);
    KVEL_FRESH_DATABASE(m_fixture);
    auto db = m_fixture.open();
    db->createTable(stockTable());
    TableDictionary expected = stockTable();
    change(expected);
    QCOMPARE(db->tableMatches("KvelTst", expected), equal);
    QCOMPARE(TableMatchesDictionary(*db, "KvelTst", QString(), expected), equal);
    QVERIFY(!db->tableMatches("KvelNone", expected));
}

void TstDatabase::caseInsensitiveUniqueKey_data()
{
    QTest::addColumn<KeyCompare>("compare");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("sameKey");
    // The case rows pair with accent rows to show where each kind draws the line. NoCaseNoAccent
    // takes "Élève" and "ELEVE" as one key, while NoCaseStringSort keeps "Élève" and "eleve" apart
    // because of the accents.
    QTest::newRow("no case: case differs") << KeyCompare::NoCaseStringSort << "Administrator" << "administrator" << true;
    QTest::newRow("no case: accents differ") << KeyCompare::NoCaseStringSort << "Élève" << "eleve" << false;
    QTest::newRow("no accent: accents and case differ") << KeyCompare::NoCaseNoAccent << "Élève" << "ELEVE" << true;
    QTest::newRow("no accent: letters differ") << KeyCompare::NoCaseNoAccent << "Élève" << "Eleves" << false;
    // É and é are outside ASCII, so this row fails with a comparison that folds only the letters A
    // to Z.
    QTest::newRow("engine default: case differs") << KeyCompare::NoCaseEngineDefault << "CAFÉ" << "café" << true;
    QTest::newRow("engine default: accents differ") << KeyCompare::NoCaseEngineDefault << "café" << "cafe" << false;
    QTest::newRow("plain: case differs") << KeyCompare::Plain << "Administrator" << "administrator" << false;
    QTest::newRow("plain: same") << KeyCompare::Plain << "Administrator" << "Administrator" << true;
}

// Stores the first text and then tries the second under a unique index of the given compare kind.
// The second insert must fail exactly when the two are the same key, and the failure must be
// recognised as a unique violation and not as some other error.
void TstDatabase::caseInsensitiveUniqueKey()
{
    QFETCH(KeyCompare, compare);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, sameKey);
    KVEL_FRESH_DATABASE(m_fixture);
    auto db = m_fixture.open();
    TableDictionary d = stockTable();
    // Replacing both indexes leaves the one under test as the only index from the dictionary that
    // can refuse a row.
    d.indexes = {{.name = "By Code", .unique = true, .keys = {{.field = "Code", .compare = compare}}}};
    db->createTable(d);
    QVERIFY(insertRow(*db, d, "KvelTst", {{"Code", first}}));
    QSqlError error;
    // Code holds 10 characters, so "Administrator" is stored as "Administra", while the program's
    // comparison below gets all 13 letters. New test texts must therefore differ within their
    // first 10 characters, or the engine will find a clash that the program does not.
    QCOMPARE(!insertRow(*db, d, "KvelTst", {{"Code", second}}, &error), sameKey);
    if (sameKey)
        QVERIFY2(db->dialect().isUniqueViolation(error), qPrintable(error.text()));
    // The program's own comparison agrees with the engine.
    QCOMPARE(Collations::compare(compare, first, second) == 0, sameKey);
}

// Sorts the same names three ways for each compare kind: by the engine, by the program's own
// comparison and by hand. An index that orders rows differently from the program would make the
// two disagree about which row comes next.
void TstDatabase::indexOrderFollowsTheCompareKind()
{
    KVEL_FRESH_DATABASE(m_fixture);
    auto db = m_fixture.open();
    const TableDictionary d = stockTable();
    db->createTable(d);
    const QStringList names = {"zèbre", "Zebra", "abc", "Äbd", "a-b", "ab", "ABC", "été", "Ete", "10", "9", "é"};
    // The running number serves as Code, so the unique index never refuses a row, and as Qty, so
    // rows can be picked by their place in the list.
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(insertRow(*db, d, "KvelTst", {{"Code", QString::number(i)}, {"Name", names[i]}, {"Qty", i}}));
    // A row without a Name puts a null among the keys. Its Qty of 99 keeps it out of the query for
    // Qty below 4 further down.
    insertRow(*db, d, "KvelTst", {{"Code", "null"}, {"Qty", 99}});

    // The engine's order under each compare kind, written out by hand (equal keys keep their rows'
    // order): bytes for Plain; case after the letters for the string sorts; neither case nor accents for
    // NoCaseNoAccent.
    const QStringList stringSort = {"<null>", "10", "9", "a-b", "ab", "abc", "ABC", "Äbd", "é", "Ete", "été",
                                    "Zebra", "zèbre"};
    // One list serves both engines, so the null has to come first on both, although PostgreSQL by
    // default puts nulls last in an ascending sort. Under Plain, "Zebra" precedes "a-b" because Z
    // is byte 0x5A and a is 0x61, and accented letters come last because their UTF-8 bytes start
    // at 0xC3.
    const QMap<KeyCompare, QStringList> expected = {
        {KeyCompare::Plain,
         {"<null>", "10", "9", "ABC", "Ete", "Zebra", "a-b", "ab", "abc", "zèbre", "Äbd", "é", "été"}},
        {KeyCompare::NoCaseStringSort, stringSort},
        {KeyCompare::NoCaseNoAccent,
         {"<null>", "10", "9", "a-b", "ab", "abc", "ABC", "Äbd", "é", "été", "Ete", "Zebra", "zèbre"}},
        {KeyCompare::NoCaseEngineDefault, stringSort},
    };
    for (KeyCompare kind : expected.keys()) {
        QSqlQuery q(db->connection());
        FieldDef name = *d.field("Name");
        // The row id settles ties in the order of insertion. Without it, "abc" and "ABC", equal
        // under the string sort, could come back either way round.
        QVERIFY(q.exec("SELECT \"Name\" FROM \"KvelTst\" ORDER BY " + db->dialect().keyColumn(name, kind)
                       + ", \"_rid\""));
        QStringList engineOrder;
        while (q.next())
            engineOrder << (q.value(0).isNull() ? "<null>" : q.value(0).toString());
        QStringList ours = names;
        // The sort must be stable to match the row id in the engine's query: "abc" stands before
        // "ABC" in the list and has to stay there when the two compare equal.
        std::stable_sort(ours.begin(), ours.end(),
                         [kind](const QString& a, const QString& b) { return Collations::compare(kind, a, b) < 0; });
        // The null row is not in the list of names, so it is put in front by hand.
        ours.prepend("<null>");
        QCOMPARE(engineOrder, expected.value(kind));
        QCOMPARE(ours, expected.value(kind));
    }
    // The expected order written out for the string sort: punctuation counts, accents after case.
    QCOMPARE(m_fixture.client(Engine == DatabaseEngine::SQLite
                                  ? "SELECT group_concat(\"Code\", ',') FROM (SELECT \"Code\" FROM \"KvelTst\" "
                                    "WHERE \"Qty\" < 4 ORDER BY \"Qty\")"
                                  : "SELECT string_agg(\"Code\", ',' ORDER BY \"Qty\") FROM \"KvelTst\" WHERE \"Qty\" < 4"),
             QStringList{"0,1,2,3"});
    QStringList sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return Collations::compare(KeyCompare::NoCaseStringSort, a, b) < 0;
    });
    QCOMPARE(sorted, QStringList({"10", "9", "a-b", "ab", "abc", "ABC", "Äbd", "é", "Ete", "été", "Zebra", "zèbre"}));
}

void TstDatabase::valuesRoundTrip_data()
{
    QTest::addColumn<FieldDef>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("clientText");
    const bool pg = Engine == DatabaseEngine::PostgreSQL;
    QTest::newRow("Boolean") << FieldDef{.name = "V", .type = FieldType::Boolean} << QVariant(true) << (pg ? "true" : "1");
    // 255 is the top of an unsigned byte and would come back as -1 from a signed one.
    QTest::newRow("Byte") << FieldDef{.name = "V", .type = FieldType::Byte, .size = 3} << QVariant(qint64(255)) << "255";
    QTest::newRow("Int32 negative") << FieldDef{.name = "V", .type = FieldType::Int32, .size = 10}
                                    << QVariant(qint64(-2147483648LL)) << "-2147483648";
    QTest::newRow("Double") << FieldDef{.name = "V", .type = FieldType::Double, .size = 12, .decimals = 4}
                            << QVariant(0.1) << "0.1";
    // This amount needs more digits than a double can hold exactly: above 2 to the power 53 not
    // every whole number has one. If the value passed through floating point anywhere on its way,
    // the last digits would change.
    QTest::newRow("Currency exact") << FieldDef{.name = "V", .type = FieldType::Currency, .size = 16}
                                    << QVariant::fromValue(Currency::fromRaw(922337203685477580LL))
                                    << "922337203685477580";
    QTest::newRow("Currency ten-thousandth") << FieldDef{.name = "V", .type = FieldType::Currency, .size = 16}
                                             << QVariant::fromValue(Currency::fromRaw(-1)) << "-1";
    QTest::newRow("Date") << FieldDef{.name = "V", .type = FieldType::Date} << QVariant(QDate(1899, 12, 30))
                          << "1899-12-30";
    QTest::newRow("Time") << FieldDef{.name = "V", .type = FieldType::Time} << QVariant(QTime(23, 59, 58, 125))
                          << "23:59:58.125";
    // Stored without a zone: the test runs in a zone away from UTC, and the fields stay as written.
    QTest::newRow("DateTime") << FieldDef{.name = "V", .type = FieldType::DateTime}
                              << QVariant(QDateTime(QDate(2026, 7, 1), QTime(12, 30, 0, 5)))
                              << "2026-07-01 12:30:00.005";
    // PostgreSQL drops trailing zeros from fractions of a second, while the SQLite text keeps
    // three digits. Hence .25 against .250, and for a whole second nothing against .000.
    QTest::newRow("DateTime quarter second") << FieldDef{.name = "V", .type = FieldType::DateTime}
                                             << QVariant(QDateTime(QDate(2026, 7, 1), QTime(9, 5, 1, 250)))
                                             << (pg ? "2026-07-01 09:05:01.25" : "2026-07-01 09:05:01.250");
    QTest::newRow("Time tenth of a second") << FieldDef{.name = "V", .type = FieldType::Time}
                                            << QVariant(QTime(0, 0, 0, 100)) << (pg ? "00:00:00.1" : "00:00:00.100");
    QTest::newRow("DateTime whole second") << FieldDef{.name = "V", .type = FieldType::DateTime}
                                           << QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)))
                                           << (pg ? "2026-01-02 03:04:05" : "2026-01-02 03:04:05.000");
    // 02:30 does not exist in Toronto on that day (the clocks go from 2:00 to 3:00); it is kept as written.
    QTest::newRow("DateTime in the hour skipped in spring")
        << FieldDef{.name = "V", .type = FieldType::DateTime}
        << QVariant(QDateTime(QDate(2024, 3, 10), QTime(2, 30, 15, 500)))
        << (pg ? "2024-03-10 02:30:15.5" : "2024-03-10 02:30:15.500");
    QTest::newRow("DateTime in the hour repeated in autumn")
        << FieldDef{.name = "V", .type = FieldType::DateTime} << QVariant(QDateTime(QDate(2024, 11, 3), QTime(1, 30)))
        << (pg ? "2024-11-03 01:30:00" : "2024-11-03 01:30:00.000");
    // The apostrophe would end an SQL string if the text were pasted in unescaped, and the other
    // characters show that UTF-8 survives both ways.
    QTest::newRow("ShortString") << FieldDef{.name = "V", .type = FieldType::ShortString, .size = 20}
                                 << QVariant(QString("l'Été ✓")) << "l'Été ✓";
    QTest::newRow("BlobMemo") << FieldDef{.name = "V", .type = FieldType::BlobMemo}
                              << QVariant(QString(300, QChar('m'))) << QString(300, QChar('m'));
    // The length is given because the bytes begin with a zero, at which a plain C string would
    // end. PostgreSQL shows bytes as lower-case hex after \x, SQLite's hex() as upper-case digits
    // alone.
    QTest::newRow("BlobGraphic") << FieldDef{.name = "V", .type = FieldType::BlobGraphic}
                                 << QVariant(QByteArray("\x00\xff\x10", 3)) << (pg ? "\\x00ff10" : "00FF10");
    QTest::newRow("null") << FieldDef{.name = "V", .type = FieldType::Int32, .size = 10} << QVariant() << "<null>";
}

// Writes one value and reads it twice: through the dialect, where it must equal what went in, and
// with the engine's client, which shows how it is really stored. The second reading catches a
// conversion that is wrong in both directions and so cancels itself out.
void TstDatabase::valuesRoundTrip()
{
    QFETCH(FieldDef, field);
    QFETCH(QVariant, value);
    QFETCH(QString, clientText);
    KVEL_FRESH_DATABASE(m_fixture);
    auto db = m_fixture.open();
    TableDictionary d{.tableName = "KvelVal", .description = {}, .fields = {field}, .indexes = {}};
    db->createTable(d);
    QVERIFY(insertRow(*db, d, "KvelVal", {{"V", value}}));

    QSqlQuery q(db->connection());
    // selectColumn and fromStorage work as a pair: the first shapes the column in the query, the
    // second turns what arrives into the field's type.
    QVERIFY(q.exec("SELECT " + db->dialect().selectColumn(field) + " FROM \"KvelVal\""));
    QVERIFY(q.next());
    const QVariant back = db->dialect().fromStorage(field, q.value(0));
    if (field.type == FieldType::DateTime) {
        // A wall-clock time that does not exist locally is no valid local QDateTime: compare what it holds.
        QVERIFY(back.toDateTime().isValid());
        QCOMPARE(back.toDateTime().date(), value.toDateTime().date());
        QCOMPARE(back.toDateTime().time(), value.toDateTime().time());
    } else {
        QCOMPARE(back, value);
    }

    // Casting a blob to text in SQLite takes its bytes as characters, so pictures go through hex()
    // there. COALESCE makes a null visible as a word of its own.
    const QString shown = field.type == FieldType::BlobGraphic && Engine == DatabaseEngine::SQLite
        ? "SELECT hex(\"V\") FROM \"KvelVal\""
        : "SELECT COALESCE(CAST(\"V\" AS TEXT), '<null>') FROM \"KvelVal\"";
    QCOMPARE(m_fixture.client(shown).join('\n'), clientText);
}

void TstDatabase::textIsCutToItsField()
{
    KVEL_FRESH_DATABASE(m_fixture);
    auto db = m_fixture.open();
    const TableDictionary d = stockTable();
    db->createTable(d);
    // 12 characters into a 10-character code; the musical sign is one character of two UTF-16 units.
    QVERIFY(insertRow(*db, d, "KvelTst", {{"Code", QString::fromUtf8("ABCDEFGHI𝄞JK")}, {"Qty", 1}}));
    QVERIFY(insertRow(*db, d, "KvelTst", {{"Code", "12345678901234"}, {"Qty", 2}}));
    // Nine letters and the musical sign make 10 characters but 11 UTF-16 units. Counting units
    // would cut the sign in half; counting characters keeps it whole and drops "JK".
    QCOMPARE(m_fixture.client("SELECT \"Code\", length(\"Code\") FROM \"KvelTst\" ORDER BY \"Qty\""),
             QStringList({QString::fromUtf8("ABCDEFGHI𝄞|10"), "1234567890|10"}));
}

// Walks one connection through rollback, commit, an undone drop and a close in mid-transaction.
// The steps build on each other: row B and table KvelTst2, committed in the second part, are what
// the later parts check.
void TstDatabase::transactions()
{
    KVEL_FRESH_DATABASE(m_fixture);
    auto db = m_fixture.open();
    const TableDictionary d = stockTable();
    db->createTable(d);

    db->startTransaction();
    QVERIFY(db->inTransaction());
    try {
        db->startTransaction();
        QFAIL("a nested transaction was started");
    } catch (const EDatabaseError& e) {
        QCOMPARE(QString(e.what()), "A transaction is already active.");
    }
    // The refused nested start must leave the first transaction running. This insert belongs to
    // it, and the rollback takes the row away again.
    QVERIFY(insertRow(*db, d, "KvelTst", {{"Code", "A"}}));
    db->rollback();
    QVERIFY(!db->inTransaction());
    QCOMPARE(m_fixture.client("SELECT count(*) FROM \"KvelTst\""), QStringList{"0"});

    db->startTransaction();
    QVERIFY(insertRow(*db, d, "KvelTst", {{"Code", "B"}}));
    // Work that makes its own unit inside the caller's transaction is undone with it.
    db->createTable(d, "KvelTst2");
    db->commit();
    QCOMPARE(m_fixture.client("SELECT \"Code\" FROM \"KvelTst\""), QStringList{"B"});
    QVERIFY(db->tableExists("KvelTst2"));

    db->startTransaction();
    db->dropTable("KvelTst2");
    db->rollback();
    // The match needs the table and its stored dictionary, so both must be back after the
    // rollback, as must anything the connection forgot when it dropped the table.
    QVERIFY(db->tableMatches("KvelTst2", d));

    // Without a transaction, commit and rollback do nothing.
    db->commit();
    db->rollback();

    // Closing the connection undoes what was not committed.
    db->startTransaction();
    QVERIFY(insertRow(*db, d, "KvelTst", {{"Code", "C"}}));
    db.reset();
    QCOMPARE(m_fixture.client("SELECT \"Code\" FROM \"KvelTst\""), QStringList{"B"});
}

// Follows one counter through given numbers, drawn numbers, a commit, a delete and a rollback.
// Only numbers from committed work are used up for good.
void TstDatabase::autoIncNumbersAreNeverReused()
{
    KVEL_FRESH_DATABASE(m_fixture);
    auto db = m_fixture.open();
    TableDictionary d = stockTable();
    d.fields.append({.name = "Serial", .type = FieldType::AutoInc, .size = 10});
    db->createTable(d);
    // The serial 41 is written by hand, not drawn. The first draw still gives 42, so the counter
    // takes stored numbers into account.
    QVERIFY(insertRow(*db, d, "KvelTst", {{"Code", "old"}, {"Serial", 41}}));
    QCOMPARE(db->nextAutoInc("KvelTst", "Serial"), 42);
    // Table and field names are matched without regard to case. A separate counter for the
    // lower-case spelling would not go on to 43.
    QCOMPARE(db->nextAutoInc("kveltst", "serial"), 43);
    db->startTransaction();
    QCOMPARE(db->nextAutoInc("KvelTst", "Serial"), 44);
    db->commit();
    QVERIFY(run(*db, "DELETE FROM \"KvelTst\""));
    // The table is empty now. A counter worked out from the highest stored serial would start
    // over; this one goes on from 44 to 45.
    QCOMPARE(db->nextAutoInc("KvelTst", "Serial"), 45);
    // A number drawn in a transaction that is rolled back is given again.
    db->startTransaction();
    QCOMPARE(db->nextAutoInc("KvelTst", "Serial"), 46);
    db->rollback();
    QCOMPARE(db->nextAutoInc("KvelTst", "Serial"), 46);
}

// A posting (a transaction undone whole) numbers many rows: the counter is stored once at its commit,
// nothing of it survives its rollback, and another workstation drawing meanwhile waits for it.
void TstDatabase::autoIncInAPosting()
{
    KVEL_FRESH_DATABASE(m_fixture);
    const bool pg = Engine == DatabaseEngine::PostgreSQL;
    auto db = m_fixture.open();
    ConnectionSpec hurried = m_fixture.spec();
    // A short wait, in milliseconds, lets the refusal below come quickly instead of after the
    // usual lock wait.
    hurried.lockWaitMs = 200;
    auto other = std::make_unique<Database>(hurried);
    TableDictionary d = stockTable();
    d.fields.append({.name = "Serial", .type = FieldType::AutoInc, .size = 10});
    db->createTable(d);
    QVERIFY(insertRow(*db, d, "KvelTst", {{"Code", "old"}, {"Serial", 41}}));
    // Reads the counter with the client, so it shows what is committed and not what a connection
    // holds in memory. The key is in lower case although the field is named Serial.
    const auto stored = [&] {
        return m_fixture.client("SELECT last_value FROM _kvel_autoinc WHERE field_key = 'serial'");
    };

    db->startTransaction();
    // Called again after each startTransaction in this test, since it describes the transaction
    // then running.
    db->setUndoneWhole();
    for (qint64 n = 42; n <= 45; ++n)
        QCOMPARE(db->nextAutoInc("KvelTst", "Serial"), n);
    // The open posting has drawn numbers it has not yet committed. The other connection gives up
    // after its 200 ms with ERecordInUse, so the same number is never handed out twice.
    QVERIFY_THROWS_EXCEPTION(ERecordInUse, other->nextAutoInc("KvelTst", "Serial"));
    db->commit();
    QCOMPARE(stored(), QStringList{"45"});
    // The other connection goes on from the committed 45. Its draw of 46 also means that the first
    // connection cannot trust the figure it remembers: its next posting has to begin at 47.
    QCOMPARE(other->nextAutoInc("KvelTst", "Serial"), 46);

    db->startTransaction();
    db->setUndoneWhole();
    QCOMPARE(db->nextAutoInc("KvelTst", "Serial"), 47);
    QCOMPARE(db->nextAutoInc("KvelTst", "Serial"), 48);
    db->rollback();
    // 47 and 48 were drawn and rolled back, so the stored number is still the other connection's
    // 46 and the next posting gets 47 again.
    QCOMPARE(stored(), QStringList{"46"});
    db->startTransaction();
    db->setUndoneWhole();
    QCOMPARE(db->nextAutoInc("KvelTst", "Serial"), 47);
    db->commit();
    QCOMPARE(stored(), QStringList{"47"});

    if (!pg)
        return;
    // The counter's write refused at the commit: nothing of the posting is kept, and the caller hears it.
    QVERIFY(run(*db, "CREATE FUNCTION kvel_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                     "$$ BEGIN RAISE EXCEPTION 'counter refused'; END $$"));
    // The trigger refuses changes to the counter table but not reads. The draw below therefore
    // still succeeds, and the error comes only when the commit writes the counter.
    QVERIFY(run(*db, "CREATE TRIGGER kvel_refuse BEFORE UPDATE ON _kvel_autoinc FOR EACH ROW EXECUTE FUNCTION kvel_refuse()"));
    db->startTransaction();
    db->setUndoneWhole();
    const qint64 serial = db->nextAutoInc("KvelTst", "Serial");
    QCOMPARE(serial, 48);
    QVERIFY(insertRow(*db, d, "KvelTst", {{"Code", "new"}, {"Serial", serial}}));
    try {
        db->commit();
        QFAIL("the commit went through");
    } catch (const EDatabaseError& e) {
        QVERIFY2(e.message().contains("counter refused"), qPrintable(e.message()));
    }
    // A failed commit must end the transaction as well. The row "new" is gone and the counter
    // stays at 47, so serial 48 is not used up.
    QVERIFY(!db->inTransaction());
    QCOMPARE(m_fixture.client("SELECT \"Code\" FROM \"KvelTst\" ORDER BY \"Serial\""), QStringList{"old"});
    QCOMPARE(stored(), QStringList{"47"});
}

void TstDatabase::embeddedSettingsAndMemoryDatabases()
{
    if (TestOnPostgres())
        return; // the embedded engine only
    KVEL_FRESH_DATABASE(m_fixture);
    auto db = m_fixture.open();
    QVERIFY(QFile::exists(m_fixture.sqliteFile()));
    QSqlQuery q(db->connection());
    // The settings are read back from the open connection. A synchronous value of 2 is SQLite's
    // FULL, and the busy timeout is in milliseconds, so 10000 waits up to ten seconds for a lock.
    for (const auto& [pragma, value] : {std::pair{"journal_mode", "wal"}, {"synchronous", "2"}, {"busy_timeout", "10000"}}) {
        QVERIFY(q.exec(QStringLiteral("PRAGMA ") + pragma));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), value);
    }
    // Each memory database is a world of its own, with the collations of the file database.
    Database first(ConnectionSpec::memory());
    // Both stay open together, so a table made in the first would show up in the second if they
    // shared one database.
    Database second(ConnectionSpec::memory());
    QVERIFY(first.isMemory());
    const TableDictionary d = stockTable();
    first.createTable(d);
    QVERIFY(first.tableMatches("KvelTst", d));
    QVERIFY(!second.tableExists("KvelTst"));
    QVERIFY(insertRow(first, d, "KvelTst", {{"Code", "Administrator"}}));
    QSqlError error;
    // The refusal shows that the case-insensitive comparison works on a memory connection too,
    // where it has to be set up just as for a file.
    QVERIFY(!insertRow(first, d, "KvelTst", {{"Code", "ADMINISTRATOR"}}, &error));
    QVERIFY(first.dialect().isUniqueViolation(error));
}

void TstDatabase::openFailureNamesTheDatabase()
{
    // Nothing listens on port 1 of the loopback address; a data folder under a file cannot be made.
    QTemporaryDir dir;
    // "plain" is made as an ordinary file, so the folder "plain/Dta" cannot be created beneath it.
    QFile file(dir.filePath("plain"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const ConnectionSpec spec = Engine == DatabaseEngine::SQLite
        ? ConnectionSpec::embedded(dir.filePath("plain/Dta"))
        : ConnectionSpec::server("127.0.0.1", 1, "KLBL");
    // The message names a folder for the embedded engine, and host, port and database for a
    // server.
    const QString named = Engine == DatabaseEngine::SQLite ? dir.filePath("plain/Dta") : "127.0.0.1:1/KLBL";
    try {
        Database db(spec);
        QFAIL("the database opened");
    } catch (const EDatabaseError& e) {
        // Only the beginning is compared, because the reason that follows depends on the engine
        // and the system.
        QVERIFY2(QString(e.what()).startsWith("Cannot open the database " + named), e.what());
    }
}

// Starts the tests with a core application and no display. The moc file is included below because
// the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TstDatabase)
#include "tst_database.moc"
