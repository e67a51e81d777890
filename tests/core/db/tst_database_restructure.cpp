// Restructuring a stored table to a new dictionary on one engine (the same source builds the SQLite
// and the PostgreSQL test): the data of fields whose names stay, value conversions, row ids, and a
// restructure that fails or is stopped half-way leaving the table as it was.
#include "DbTestFixture.h"

#include "Exceptions.h"
#include "Table.h"

#include <QDate>
#include <QDateTime>
#include <QSignalSpy>
#include <functional>

using namespace DbTest;

namespace {

// The table as it was stored: a code with a case-insensitive unique index, a name, a quantity and a
// note that the new layout drops.
TableDictionary oldLayout()
{
    TableDictionary d;
    d.tableName = QStringLiteral("KvelTst");
    d.fields = {
        {.name = "Code", .type = FieldType::ShortString, .size = 10, .required = true},
        {.name = "Name", .type = FieldType::ShortString, .size = 20},
        {.name = "Qty", .type = FieldType::Int32, .size = 10},
        {.name = "Note", .type = FieldType::ShortString, .size = 30},
    };
    d.indexes = {
        {.name = "By Code", .unique = true, .keys = {{.field = "Code", .compare = KeyCompare::NoCaseStringSort}}},
        {.name = "By Name", .keys = {{.field = "Name", .compare = KeyCompare::NoCaseNoAccent}}},
    };
    return d;
}

// The new layout: Code narrowed to 4, Name widened to 40, Note dropped, Added (default 7) and Flag
// added; the quantity either stays or becomes a text of 5.
TableDictionary newLayout(bool qtyAsText)
{
    TableDictionary d = oldLayout();
    // Fields are changed by position in oldLayout(): 0 is Code, 1 Name, 2 Qty and 3 Note.
    // Reordering the fields there changes what this function alters.
    d.fields[0].size = 4;
    d.fields[1].size = 40;
    if (qtyAsText)
        d.fields[2] = {.name = "Qty", .type = FieldType::ShortString, .size = 5};
    d.fields.removeAt(3);
    d.fields.append({.name = "Added", .type = FieldType::Int32, .size = 10, .defaultValue = 7});
    d.fields.append({.name = "Flag", .type = FieldType::Boolean});
    return d;
}

// Stores rows C0, C1 and so on in one transaction, with Qty equal to the row's number. The table
// must already exist in the old layout, and no transaction may be open.
void fill(Database& db, int rows)
{
    const TableDictionary d = oldLayout();
    db.startTransaction();
    for (int i = 0; i < rows; ++i)
        QVERIFY(insertRow(db, d, "KvelTst",
                          {{"Code", QStringLiteral("C%1").arg(i)}, {"Name", QString("Name " + QString::number(i))},
                           {"Qty", i}, {"Note", "note"}}));
    db.commit();
}

}  // namespace

// Qt Test calls a slot once for each row that its _data partner adds. The test slots share one
// fixture, and each starts by asking it for a fresh database, so none depends on rows left by
// another.
class TstDatabaseRestructure : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keepsTheDataOfFieldsWhoseNamesStay_data();
    void keepsTheDataOfFieldsWhoseNamesStay();
    void matchingTableIsLeftAlone();
    void failureLeavesTheTableAsItWas_data();
    void failureLeavesTheTableAsItWas();
    void convertsValuesToTheNewType_data();
    void convertsValuesToTheNewType();
    void requiredFieldAddedToATableWithRows();
    void tableMadeOutsideTheProgram();

private:
    Fixture m_fixture;
};

void TstDatabaseRestructure::keepsTheDataOfFieldsWhoseNamesStay_data()
{
    QTest::addColumn<bool>("qtyAsText");
    // The row names tell the two ways of moving data apart: with Qty still an integer the engine
    // can copy the rows itself, while a change to text needs the program's own value conversion.
    QTest::newRow("engine copies") << false;
    QTest::newRow("program converts") << true;
}

void TstDatabaseRestructure::keepsTheDataOfFieldsWhoseNamesStay()
{
    QFETCH(bool, qtyAsText);
    KVEL_FRESH_DATABASE(m_fixture);
    auto db = m_fixture.open();
    const TableDictionary old = oldLayout();
    db->createTable(old);
    // The four inserts get row ids 1 to 4. Deleting "gone" (3) and "B2" (4) leaves 1 and 2, so the
    // highest id ever given is above the highest one still stored.
    QVERIFY(insertRow(*db, old, "KvelTst", {{"Code", "A1"}, {"Name", "Été à Montréal"}, {"Qty", 5}, {"Note", "x"}}));
    QVERIFY(insertRow(*db, old, "KvelTst", {{"Code", "LONGCODE"}, {"Name", QString(20, 'n')}, {"Qty", 123456}}));
    QVERIFY(insertRow(*db, old, "KvelTst", {{"Code", "gone"}}));
    QVERIFY(insertRow(*db, old, "KvelTst", {{"Code", "B2"}, {"Qty", -1}}));
    QVERIFY(run(*db, "DELETE FROM \"KvelTst\" WHERE \"Code\" = 'gone'"));
    QVERIFY(run(*db, "DELETE FROM \"KvelTst\" WHERE \"Code\" = 'B2'"));  // the highest row id

    const TableDictionary expected = newLayout(qtyAsText);
    QSignalSpy changed(db.get(), &Database::tableChanged);
    QList<qint64> progress;
    // Window messages run between the steps: a message posted before is handled before the end.
    bool messageRan = false;
    bool ranBeforeEnd = false;
    // A queued call runs only when events are processed. Nothing in this test does that itself, so
    // the flag can turn true during the restructure only if the restructure handles events.
    QMetaObject::invokeMethod(this, [&messageRan] { messageRan = true; }, Qt::QueuedConnection);
    QVERIFY(RestructureTable(*db, "KvelTst", QString(), expected, [&](qint64 done, qint64 total) {
        progress << done << total;
        // Stays true once a progress call with rows still to go has come after the message ran. A
        // message handled only at the last call, where done equals total, does not count.
        ranBeforeEnd = ranBeforeEnd || (messageRan && done < total);
        return true;
    }));
    QVERIFY(ranBeforeEnd);
    // The list holds done and total in turn, so its last two numbers are the final call: 2 of 2
    // rows, the deleted ones not counted.
    QCOMPARE(progress.mid(progress.size() - 2), QList<qint64>({2, 2}));
    // Listeners are told once for the whole restructure, not once per step.
    QCOMPARE(changed.count(), 1);
    QVERIFY(db->tableMatches("KvelTst", expected));
    QVERIFY(!db->inTransaction());

    // 123456 does not fit a text of 5 and is cut like any text.
    QCOMPARE(m_fixture.client("SELECT \"_rid\", \"Code\", \"Name\", \"Qty\", \"Added\", COALESCE(CAST(\"Flag\" AS TEXT), '-') FROM "
                              "\"KvelTst\" ORDER BY \"_rid\""),
             QStringList({"1|A1|Été à Montréal|5|7|-", "2|LONG|" + QString(20, 'n') + "|" + (qtyAsText ? "12345" : "123456") + "|7|-"}));
    // Each engine describes its columns differently, so both queries build the same "name TYPE"
    // text. PostgreSQL reports the length of a text column apart from its type, and the query puts
    // them together again as VARCHAR(n).
    QStringList columns = Engine == DatabaseEngine::SQLite
        ? m_fixture.client("SELECT name || ' ' || type FROM pragma_table_info('KvelTst') ORDER BY cid")
        : m_fixture.client("SELECT column_name || ' ' || CASE WHEN data_type = 'character varying' THEN "
                           "'VARCHAR(' || character_maximum_length || ')' ELSE upper(data_type) END FROM "
                           "information_schema.columns WHERE table_name = 'KvelTst' ORDER BY ordinal_position");
    // The first column is the row id, whose type may differ between engines, so it is left out.
    QCOMPARE(columns.mid(1), QStringList({"Code VARCHAR(4)", "Name VARCHAR(40)",
                                          qtyAsText ? "Qty VARCHAR(5)" : "Qty INTEGER", "Added INTEGER",
                                          "Flag BOOLEAN"}));

    // Row ids go on after the highest ever given, and the indexes work on the new table.
    QSqlQuery q(db->connection());
    QVERIFY(q.exec("INSERT INTO \"KvelTst\" (\"Code\") VALUES ('new')" + SqlDialect::returningRowId()));
    QVERIFY(q.next());
    // Counting on from the highest stored id would give 3. The answer 5 shows that the restructure
    // carried over the counter, so the id of a deleted row is not used again.
    QCOMPARE(q.value(0).toLongLong(), 5);
    QSqlError error;
    // "a1" equals the stored "A1" under the case-insensitive unique key, so the insert must fail,
    // and for that reason and no other.
    QVERIFY(!insertRow(*db, expected, "KvelTst", {{"Code", "a1"}}, &error));
    QVERIFY(db->dialect().isUniqueViolation(error));
}

void TstDatabaseRestructure::matchingTableIsLeftAlone()
{
    KVEL_FRESH_DATABASE(m_fixture);
    auto db = m_fixture.open();
    db->createTable(oldLayout());
    fill(*db, 3);
    QSignalSpy changed(db.get(), &Database::tableChanged);
    int calls = 0;
    // The comma expression counts the call and then returns true, so a restructure that did start
    // would run to its end and show up in the counts below.
    QVERIFY(RestructureTable(*db, "KvelTst", QString(), oldLayout(), [&calls](qint64, qint64) { return ++calls, true; }));
    QCOMPARE(calls, 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(m_fixture.client("SELECT count(*) FROM \"KvelTst\""), QStringList{"3"});
}

void TstDatabaseRestructure::failureLeavesTheTableAsItWas_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("codes");  // codes that meet once cut to 4
    QTest::addColumn<int>("stopAtCall");     // progress call that stops or throws; 0 never
    QTest::addColumn<bool>("throwFromProgress");
    QTest::addColumn<QString>("message");
    // Cut to 4, the codes become "ABCD" and "abcd", which are equal in the case-insensitive unique
    // index. Calls are counted from 1, so a stopAtCall of 0 never matches.
    QTest::newRow("duplicate key after narrowing") << 3 << QStringList{"ABCD1", "abcd2"} << 0 << false << "Cannot restructure table KvelTst";
    // 4500 rows are enough for several progress calls, so the second or third call comes while the
    // copy is under way.
    QTest::newRow("stopped half-way") << 4500 << QStringList() << 2 << false << "";
    QTest::newRow("error half-way") << 4500 << QStringList() << 3 << true << "Disk full";
}

void TstDatabaseRestructure::failureLeavesTheTableAsItWas()
{
    QFETCH(int, rows);
    QFETCH(QStringList, codes);
    QFETCH(int, stopAtCall);
    QFETCH(bool, throwFromProgress);
    QFETCH(QString, message);
    KVEL_FRESH_DATABASE(m_fixture);
    auto db = m_fixture.open();
    const TableDictionary old = oldLayout();
    db->createTable(old);
    // These rows have only a code. Their Note stays null, which keeps them out of count("Note")
    // below.
    for (const QString& code : codes)
        QVERIFY(insertRow(*db, old, "KvelTst", {{"Code", code}}));
    fill(*db, rows);
    // One line that changes if rows, codes, quantities, ids or notes do. For the duplicate key row
    // it is 5 rows, code lengths 5 + 5 + 2 + 2 + 2 = 16, quantities 0 + 1 + 2 = 3, highest id 5
    // and 3 notes.
    const QString contents = "SELECT count(*), sum(length(\"Code\")), sum(\"Qty\"), max(\"_rid\"), count(\"Note\") FROM "
        "\"KvelTst\"";
    const QStringList before = m_fixture.client(contents);

    int calls = 0;
    const ProgressFn progress = [&](qint64, qint64) {
        // The two ways to end a restructure from outside: throwing passes an error through it,
        // while returning false asks it to stop.
        if (++calls == stopAtCall && throwFromProgress)
            throw Exception("Disk full");
        return calls != stopAtCall;
    };
    try {
        db->restructureTable("KvelTst", newLayout(true), progress);
        QFAIL("the restructure succeeded");
    } catch (const EAbort&) {
        // A stop asked for by the callback arrives as EAbort, which is expected only in the row
        // without a message.
        QVERIFY(message.isEmpty());
    } catch (const Exception& e) {
        // Only the start is compared, since the text after it may hold the engine's own wording.
        // "Disk full" has to come through with nothing put in front of it.
        QVERIFY2(QString(e.what()).startsWith(message), e.what());
    }
    // The count also shows that progress is not called again after it has refused or thrown.
    if (stopAtCall)
        QCOMPARE(calls, stopAtCall);  // stopped with rows already moved

    QVERIFY(!db->inTransaction());
    QVERIFY(db->tableMatches("KvelTst", old));
    QCOMPARE(m_fixture.client(contents), before);
    QCOMPARE(db->tableNames(), QStringList{"KvelTst"});
    // Both catalogs list indexes as well as tables, so this also finds a leftover index that
    // tableNames() would not show.
    QCOMPARE(m_fixture.client(Engine == DatabaseEngine::SQLite
                                  ? "SELECT count(*) FROM sqlite_schema WHERE name LIKE '%new%'"
                                  : "SELECT count(*) FROM pg_class WHERE relname LIKE '%new%'"),
             QStringList{"0"});
    // A second connection sees the old table too.
    db.reset();
    auto again = m_fixture.open();
    QVERIFY(again->tableMatches("KvelTst", old));
}

// One conversion for every path a value takes into a field: the cursor refuses what a restructure
// cannot keep (with the field named), and both give the same value for the rest, on either engine. The
// restructure counts what it could not keep as it was.
void TstDatabaseRestructure::convertsValuesToTheNewType_data()
{
    QTest::addColumn<FieldDef>("from");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<FieldDef>("to");
    QTest::addColumn<QVariant>("expected");   // what both paths store; null where the cursor refuses
    QTest::addColumn<QString>("refusal");     // the cursor's message; empty when it takes the value
    QTest::addColumn<bool>("changed");        // the restructure counts the value as not kept
    const FieldDef int32{.name = "V", .type = FieldType::Int32, .size = 10};
    const FieldDef int16{.name = "V", .type = FieldType::Int16, .size = 5};
    const FieldDef byte{.name = "V", .type = FieldType::Byte, .size = 3};
    const FieldDef text{.name = "V", .type = FieldType::ShortString, .size = 10};
    const FieldDef memo{.name = "V", .type = FieldType::BlobMemo};
    const FieldDef money{.name = "V", .type = FieldType::Currency, .size = 16};
    const FieldDef real{.name = "V", .type = FieldType::Double, .size = 12, .decimals = 2};
    const FieldDef date{.name = "V", .type = FieldType::Date};
    const FieldDef stamp{.name = "V", .type = FieldType::DateTime};
    const FieldDef flag{.name = "V", .type = FieldType::Boolean};
    // Takes the raw amount in ten-thousandths: cur(35000) is 3.5 and cur(-10001) is -1.0001.
    const auto cur = [](qint64 raw) { return QVariant::fromValue(Currency::fromRaw(raw)); };
    const auto range = [](const char* value, const char* low, const char* high) {
        return QStringLiteral("%1 is not a valid value for field 'V'. The allowed range is %2 to %3.")
            .arg(QLatin1String(value), QLatin1String(low), QLatin1String(high));
    };
    // A null expected value means that the restructure stores null where the cursor refuses the
    // value.
    const QVariant none;
    QTest::newRow("Int32 to text") << int32 << QVariant(qint64(-12)) << text << QVariant("-12") << "" << false;
    // Blanks around the number are ignored, and dropping them does not count as a changed value.
    QTest::newRow("text to Int32") << text << QVariant(" 42 ") << int32 << QVariant(qint64(42)) << "" << false;
    QTest::newRow("text no number to Int32") << text << QVariant("abc") << int32 << none
                                             << "'abc' is not a valid integer value" << true;
    QTest::newRow("Int32 300 into Byte") << int32 << QVariant(qint64(300)) << byte << none
                                         << range("300", "0", "255") << true;
    // The lowest Int16 value is still inside the range and must pass unchanged.
    QTest::newRow("Int32 into Int16") << int32 << QVariant(qint64(-32768)) << int16 << QVariant(qint64(-32768)) << ""
                                      << false;
    QTest::newRow("Double 70000 into Int16") << real << QVariant(70000.0) << int16 << none
                                             << range("70000", "-32768", "32767") << true;
    // 1e20 is above the largest 64-bit integer, about 9.2e18, so the range has to be checked
    // before the number is turned into an integer.
    QTest::newRow("Double beyond 64 bits into Int32")
        << real << QVariant(1e20) << int32 << none << range("1e+20", "-2147483648", "2147483647") << true;
    // The limits are those of a signed 64-bit integer divided by 10000, the raw form of a
    // Currency.
    QTest::newRow("Double beyond Currency") << real << QVariant(-1e16) << money << none
                                            << range("-1e+16", "-922337203685477.5807", "922337203685477.5807") << true;
    QTest::newRow("Int16 to Double") << int16 << QVariant(qint64(7)) << real << QVariant(7.0) << "" << false;
    // Halves go to the even neighbour: 2.5 becomes 2, 3.5 becomes 4 and -2.5 becomes -2. The
    // cursor takes such values without complaint, but the restructure counts them because the
    // fraction is lost.
    QTest::newRow("Double half to even down") << real << QVariant(2.5) << int32 << QVariant(qint64(2)) << "" << true;
    QTest::newRow("Double half to even up") << real << QVariant(3.5) << int32 << QVariant(qint64(4)) << "" << true;
    QTest::newRow("Double negative half") << real << QVariant(-2.5) << int16 << QVariant(qint64(-2)) << "" << true;
    QTest::newRow("Currency half to even") << money << cur(35000) << int32 << QVariant(qint64(4)) << "" << true;
    QTest::newRow("Currency to Double") << money << cur(125000) << real << QVariant(12.5) << "" << false;
    QTest::newRow("Currency to text") << money << cur(-10001) << text << QVariant("-1.0001") << "" << false;
    QTest::newRow("text to Currency") << text << QVariant("12.34") << money << cur(123400) << "" << false;
    // The 12 characters are cut to the field's 10. This is no refusal in the cursor, yet the
    // restructure reports it.
    QTest::newRow("memo cut to text") << memo << QVariant("abcdefghijkl") << text << QVariant("abcdefghij") << ""
                                      << true;
    QTest::newRow("Date to DateTime") << date << QVariant(QDate(2026, 2, 28)) << stamp
                                      << QVariant(QDateTime(QDate(2026, 2, 28), QTime(0, 0))) << "" << false;
    // The time of 23:59 is dropped, not rounded up to the next day, and its loss is counted. The
    // opposite way adds midnight and loses nothing.
    QTest::newRow("DateTime to Date") << stamp << QVariant(QDateTime(QDate(2026, 2, 28), QTime(23, 59))) << date
                                      << QVariant(QDate(2026, 2, 28)) << "" << true;
    QTest::newRow("text to Date") << text << QVariant("2026-02-28") << date << QVariant(QDate(2026, 2, 28)) << ""
                                  << false;
    QTest::newRow("Boolean to text") << flag << QVariant(true) << text << QVariant("True") << "" << false;
    QTest::newRow("text to Boolean") << text << QVariant("False") << flag << QVariant(false) << "" << false;
    QTest::newRow("text no Boolean") << text << QVariant("maybe") << flag << none
                                     << "'maybe' is not a valid Boolean value" << true;
    // A date has no integer value here; its ISO text is what the message quotes.
    QTest::newRow("Date to Int32") << date << QVariant(QDate(2026, 2, 28)) << int32 << none
                                   << "'2026-02-28' is not a valid integer value" << true;
}

void TstDatabaseRestructure::convertsValuesToTheNewType()
{
    QFETCH(FieldDef, from);
    QFETCH(QVariant, value);
    QFETCH(FieldDef, to);
    QFETCH(QVariant, expected);
    QFETCH(QString, refusal);
    QFETCH(bool, changed);
    KVEL_FRESH_DATABASE(m_fixture);
    auto db = m_fixture.open();
    // Reads the first row's value as the new type, through the dialect, so that both engines give
    // comparable values. A missing row returns a text of its own and cannot pass for an expected
    // null.
    const auto storedValue = [&db, &to](const char* table) {
        QSqlQuery q(db->connection());
        if (!q.exec(QStringLiteral("SELECT %1 FROM \"%2\"").arg(db->dialect().selectColumn(to), QLatin1String(table))) || !q.next())
            return QVariant(QStringLiteral("<no row>"));
        return db->dialect().fromStorage(to, q.value(0));
    };

    // Through a restructure of a stored value.
    const TableDictionary old{.tableName = "KvelVal", .description = {}, .fields = {from}, .indexes = {}};
    db->createTable(old);
    QVERIFY(insertRow(*db, old, "KvelVal", {{"V", value}}));
    const TableDictionary restructured{.tableName = "KvelVal", .description = {}, .fields = {to}, .indexes = {}};
    const RestructureReport report = db->restructureTable("KvelVal", restructured);
    QCOMPARE(storedValue("KvelVal"), expected);
    // The report has one entry per field with the number of values not kept, and stays empty when
    // all were kept.
    RestructureReport expectedReport;
    if (changed)
        expectedReport.append({.field = "V", .values = 1});
    QCOMPARE(report, expectedReport);

    // Through the cursor, given the same value.
    const TableDictionary target{.tableName = "KvelCur", .description = {}, .fields = {to}, .indexes = {}};
    // A table of its own, so the cursor's result cannot be mistaken for the row the restructure
    // left.
    db->createTable(target);
    Table cursor(db.get());
    cursor.setTableName("KvelCur");
    cursor.open();
    cursor.append();
    try {
        // A refusal has to come from setValue(), before anything is posted. If the value is taken
        // although a refusal was expected, the next check fails.
        cursor.setValue("V", value);
        QVERIFY2(refusal.isEmpty(), "the cursor took the value");
        cursor.post();
        QCOMPARE(storedValue("KvelCur"), expected);
    } catch (const EConvertError& e) {
        // When no refusal was expected, the text compared with is empty, so an unwanted conversion
        // error fails here and shows its message.
        QCOMPARE(e.message(), refusal);
        // Drops the appended row, which was never posted.
        cursor.cancel();
    }
}

void TstDatabaseRestructure::requiredFieldAddedToATableWithRows()
{
    KVEL_FRESH_DATABASE(m_fixture);
    auto db = m_fixture.open();
    TableDictionary d = oldLayout();
    db->createTable(d);
    fill(*db, 2);
    // Qty equals the row's number, so this clears the name of C0 only.
    QVERIFY(run(*db, "UPDATE \"KvelTst\" SET \"Name\" = NULL WHERE \"Qty\" = 0"));
    // Name becomes required: the row without one gets an empty name; a new required field with a
    // default starts at it.
    d.fields[1].required = true;
    d.fields.append({.name = "StoreNo", .type = FieldType::Int16, .size = 5, .required = true, .defaultValue = 1});
    db->restructureTable("KvelTst", d);
    // COALESCE keeps null and empty text apart: "C0||1" means an empty name, while a null would
    // read "C0|<null>|1".
    QCOMPARE(m_fixture.client("SELECT \"Code\", COALESCE(\"Name\", '<null>'), \"StoreNo\" FROM \"KvelTst\""
                              " ORDER BY \"_rid\""),
             QStringList({"C0||1", "C1|Name 1|1"}));
}

void TstDatabaseRestructure::tableMadeOutsideTheProgram()
{
    KVEL_FRESH_DATABASE(m_fixture);
    auto db = m_fixture.open();
    // The table is made with plain SQL, without createTable(), and differs from oldLayout():
    // "code" is in lower case and 12 long, Name and Note are absent, and Other is extra.
    QVERIFY(run(*db, "CREATE TABLE \"KvelTst\" (" + db->dialect().rowIdDefinition()
                         + ", \"code\" VARCHAR(12), \"Qty\" INTEGER, \"Other\" TEXT)"));
    QVERIFY(run(*db, "INSERT INTO \"KvelTst\" (\"code\", \"Qty\", \"Other\") VALUES ('abc', 3, 'x')"));
    const auto found = db->storedDictionary("KvelTst");
    QVERIFY(found.has_value());
    // The row id column is not counted as a field. Type and size are read back from the column
    // itself, VARCHAR(12) giving a ShortString of 12.
    QCOMPARE(found->fields.size(), 3);
    QCOMPARE(found->fields[0].type, FieldType::ShortString);
    QCOMPARE(found->fields[0].size, 12);
    QVERIFY(!db->tableMatches("KvelTst", oldLayout()));
    // Field names are matched without regard to case: "abc" moves from "code" to "Code". It fits
    // the new size of 10, so it stays whole.
    db->restructureTable("KvelTst", oldLayout());
    QVERIFY(db->tableMatches("KvelTst", oldLayout()));
    QCOMPARE(m_fixture.client("SELECT \"Code\", \"Qty\" FROM \"KvelTst\""), QStringList{"abc|3"});
}

// Gives the tests a QCoreApplication without a GUI, which is enough for the queued call and needs
// no display.
QTEST_GUILESS_MAIN(TstDatabaseRestructure)
#include "tst_database_restructure.moc"
