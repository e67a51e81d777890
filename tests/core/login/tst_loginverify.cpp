// The database check before the log-in, on a fresh database each time, answered through the dialog
// seam and read back with the engine's own client: a new data folder, refused creations, the data
// version, an older table layout restructured, and the password check of the user box.
#include "DatabaseVerifier.h"
#include "LoginTestDatabase.h"
#include "LoginUsers.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"
#include "dUtils06.h"
#include "TestEngine.h"

#include <QtTest>
#include <map>

namespace {

// The tables variant 4 verifies, in their order.
const QStringList Variant4Tables = {
    QStringLiteral("KvelCmp - KVEL Company File"),
    QStringLiteral("KvelDef - KVEL Defaults file"),
    QStringLiteral("KvelUsr - KVEL User File"),
    QStringLiteral("KvelSup - KVEL Supplier File"),
    QStringLiteral("KvelStr - Stores File"),
    QStringLiteral("KvelItm - KVEL Item File"),
    QStringLiteral("KvelItr - I/C Tranaction File"),
    QStringLiteral("KvelCat - KVEL Category File"),
    QStringLiteral("KvelDes - KVEL Description File"),
    QStringLiteral("KvelIlb - KVEL Item Label File"),
    QStringLiteral("KvelSlb - KVEL Supplier Label File"),
};
// Cursors that must be open once a variant 4 run has finished, named by component. They pair in
// order with the first seven entries of Variant4Tables.
const QStringList OpenedInVariant4 = { "CmpFile", "DefFile", "UsrFile", "VenFile", "StrFile", "ItmFile", "IcTrn" };
// Cursors whose tables variant 4 checks and creates but leaves closed. newDataFolder therefore
// tests two things for them: the table is stored, and the cursor is not active.
const QStringList ClosedInVariant4 = { "CatFile", "DesFile", "IlbFile", "SlbFile" };

// A question reaches the user as table name, title, a semicolon and then this text, so the tests
// put the table part in front before comparing.
const QString MissingQuestion = QStringLiteral("File does not exist. Create?");
const QString MismatchQuestion = QStringLiteral("Data structure mismatch. Do you wish to correct?");
// Shown when Verify gives up and returns false in variant 4. It comes after the refusal or error
// that caused it, so those tests look for it as the last request.
const QString CannotContinue = QStringLiteral("Data files are missing.;Sorry.... Cannot continue.");

// One verification run: a fresh database, the data module's cursors on it, and flags of its own.
struct Verification {
    // Must stay declared before the cursors: members are destroyed in reverse order, and the
    // cursors hold a plain pointer to this database, so they have to go first.
    LoginTestDatabase data;
    // The transparent comparison lets the verifier's lookup search with a string_view without
    // building a std::string for it.
    std::map<std::string, std::unique_ptr<Table>, std::less<>> tables;
    // The verifier reports into these flags, so a test can read them after the run even when the
    // verifier itself was only a temporary.
    VerificationFlags flags;

    // Registers closed cursors only; nothing is created or opened here. SlbFile is added by hand
    // after the loop over the login checks, and the invoice cursors are left for the test that
    // needs them.
    Verification()
    {
        for (const LoginTableCheck& check : LoginTableChecks)
            add(check.component, check.tableName);
        add("SlbFile", KvelSlb::TableName);
    }
    // A component already registered keeps its first cursor, because emplace does not replace an
    // entry and the new Table is then simply destroyed.
    void add(std::string_view component, std::string_view tableName)
    {
        auto table = std::make_unique<Table>(data.db.get());
        // The length is passed explicitly since a string_view need not end in a null character.
        table->setTableName(QString::fromLatin1(tableName.data(), qsizetype(tableName.size())));
        tables.emplace(std::string(component), std::move(table));
    }
    // For components registered earlier only: the search result is dereferenced without a check,
    // unlike the lookup given to the verifier, which answers null for an unknown name.
    Table* table(const QString& component) const { return tables.find(component.toStdString())->second.get(); }
    // The returned verifier calls back into this object through the captured pointer, so the
    // Verification must outlive it and must not be moved or copied away meanwhile.
    DatabaseVerifier verifier(int variant = 4)
    {
        return DatabaseVerifier(
            *data.db,
            [this](std::string_view name) -> Table* {
                const auto it = tables.find(name);
                return it == tables.end() ? nullptr : it->second.get();
            },
            variant, flags);
    }
    // Every table of variant 4 not stored yet, as the verification would create them.
    void createVariant4Tables()
    {
        // The supplier label table is put in by hand, as in the constructor, and the other
        // dictionaries are looked up by the table names of the variant 4 checks.
        QList<TableDictionary> dictionaries = { KvelSlb::dictionary() };
        for (const LoginTableCheck& check : loginTableChecks(4))
            dictionaries.append(
                *GetTableDictionary(QString::fromLatin1(check.tableName.data(), qsizetype(check.tableName.size()))));
        for (const TableDictionary& dictionary : dictionaries) {
            // A table that is already stored is left as it is. dataVersion depends on this: it
            // first stores a supplier table of another layout, which must survive this call.
            if (!data.db->tableExists(dictionary.tableName))
                data.db->createTable(dictionary);
        }
    }
};

// Reduces the recorded dialogs to their texts, in the order they were shown, so that a whole
// conversation can be compared at once.
QStringList texts(const QList<DialogRequest>& requests)
{
    QStringList list;
    for (const DialogRequest& r : requests)
        list.append(r.text);
    return list;
}

} // namespace

// Qt Test runs the private slots in declaration order and feeds a test from the slot of the same
// name ending in _data, once per row.
class TstLoginVerify : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void newDataFolder_data();
    void newDataFolder();
    void refusedCreation_data();
    void refusedCreation();
    void dataVersion_data();
    void dataVersion();
    void olderLayoutRestructured_data();
    void olderLayoutRestructured();
    void valuesTheCorrectionChangesAreCounted();
    void serverIndexesBroughtUpToDate();
    void tableThatCannotBeOpened();
    void tablesOfEachVariant_data();
    void tablesOfEachVariant();
    void shortVerificationRefusesNewerData();
    void passwordCheck_data();
    void passwordCheck();
};

// A skip here skips the whole test case, so a machine without a usable database reports skipped
// tests instead of failures.
void TstLoginVerify::initTestCase()
{
    if (const QString why = LoginTestDatabase::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
}

// The answers column holds one key per question. With Yes, eleven tables need eleven keys and ask
// eleven questions; with All, one key settles the remaining tables, so only the first question is
// expected.
void TstLoginVerify::newDataFolder_data()
{
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QStringList>("asked");
    QStringList each;
    for (const QString& table : Variant4Tables)
        each.append(table + u';' + MissingQuestion);
    QTest::newRow("Yes to each table") << QString(Variant4Tables.size(), u'Y') << each;
    QTest::newRow("All at the first") << QStringLiteral("A") << QStringList { each.first() };
}

// Both rows must end in the same database; only the number of questions differs. The checks go
// from the dialogs to the stored first records, then to which cursors are open and which tables
// exist.
void TstLoginVerify::newDataFolder()
{
    QFETCH(QString, answers);
    QFETCH(QStringList, asked);
    Verification run;
    ScriptedDialogAnswerer user;
    for (QChar a : answers)
        user.press(a);

    DatabaseVerifier verifier = run.verifier();
    QVERIFY(verifier.Verify());

    QCOMPARE(texts(user.requests()), asked);
    // The frame of the dialog is checked on the first question only; for the others the text
    // comparison above is enough.
    const DialogRequest& question = user.requests().first();
    QCOMPARE(question.caption, QStringLiteral("Warning"));
    QCOMPARE(question.dlgType, QStringLiteral("?"));
    QCOMPARE(question.buttons, (QStringList { "&Yes", "&No", "&All" }));
    // Catches a dialog for which the script had no answer ready.
    QCOMPARE(user.unexpected(), 0);

    // The first records, read by the engine's own client.
    const LoginTestDatabase& db = run.data;
    // A row comes back as one string with its columns joined by a bar. The CASE turns the boolean
    // into 1 or 0, so the expected text does not depend on how a database engine prints booleans.
    QCOMPARE(db.query(QStringLiteral("SELECT \"CompanyName\", \"StoreNo\", \"FedTaxRate\", \"ProvTaxRate\", "
                                     "CASE WHEN \"GSTPSTTaxable\" THEN 1 ELSE 0 END, \"DataVersion\", "
                                     "\"ProgVersion\" FROM \"KvelCmp\"")),
        QStringList { "Dalvenor Inc.|1|5|8.5|1|4.1402|4.1502" });
    // The encrypted company name is expected in the address field, so the comparison encrypts the
    // same plain name instead of holding the cipher text.
    QCOMPARE(db.value(QStringLiteral("SELECT \"InfoAddress\" FROM \"KvelCmp\"")),
        Encrypt(true, QStringLiteral("Dalvenor Inc.")));
    QCOMPARE(verifier.companyName(), QStringLiteral("Dalvenor Inc."));

    // Covers the lengths, the currencies with their rates, and the first and last of the numbered
    // descriptions, as samples of the defaults record.
    QCOMPARE(db.query(QStringLiteral("SELECT \"CatLength\", \"ItemLength\", \"PrintDescription\", "
                                     "\"QtyVerification\", \"LastBarcodeNo\", \"MainCurrency\", \"Currency1\", "
                                     "\"Currency2\", \"CurrRate1\", \"CurrRate2\", \"Description1\", "
                                     "\"Description12\", \"DescPrice1\", "
                                     "CASE WHEN \"StrictDiscount\" THEN 1 ELSE 0 END FROM \"KvelDef\"")),
        QStringList { "15|15|0|0|10000000|CDN|USD|Euro|1|1|Description #1|Description #12|Regular Price|0" });
    // The two bars side by side in the expected row are PaymentType08, which starts out empty.
    QCOMPARE(db.query(QStringLiteral("SELECT \"PaymentType00\", \"PaymentType01\", \"PaymentType05\", "
                                     "\"PaymentType07\", \"PaymentType08\", \"PaymentType50\", \"PaymentType60\", "
                                     "\"PaymentType70\" FROM \"KvelDef\"")),
        QStringList { "Comptant|Note de Credit|Carte Debit|Certificat Cadeau||Canadian Dollar|US Dollar|Euro" });
    // Ranks follow the order of the payment types, not their numbers: type 11 has rank 12, and
    // types 60 and 70 continue with 13 and 14.
    QCOMPARE(db.query(QStringLiteral("SELECT \"PaymentRank00\", \"PaymentRank11\", \"PaymentRank60\", "
                                     "\"PaymentRank70\" FROM \"KvelDef\"")),
        QStringList { "1|12|13|14" });
    // Read through the verifier's own open cursor, where the display format adds four decimals;
    // the plain query above gives the same rate as 1.
    QCOMPARE(run.table("DefFile")->fieldByName(KvelDef::CurrRate1).displayText(), QStringLiteral("1.0000"));

    // The administrator has every right, the default-false ones included.
    QStringList rights;
    // Builds one term per boolean field that yields 0 for true and 1 for false or null. Their sum
    // is the number of missing rights, so 0 proves that the administrator lacks none.
    for (const FieldDef& field : KvelUsr::dictionary().fields) {
        if (field.type == FieldType::Boolean)
            rights.append(QStringLiteral("CASE WHEN \"%1\" THEN 0 ELSE 1 END").arg(field.name));
    }
    // Pins the number of terms, since a sum over too few fields would also be 0. A right added to
    // the user dictionary has to be counted here as well.
    QCOMPARE(rights.size(), 113);
    // COALESCE makes a null password and an empty one look alike, which is why nothing stands
    // between the bars of the expected row.
    QCOMPARE(db.query(QStringLiteral("SELECT \"UserName\", COALESCE(\"Password\", ''), %1 FROM \"KvelUsr\"")
                          .arg(rights.join(u'+'))),
        QStringList { "Administrator||0" });

    for (const QString& name : OpenedInVariant4)
        QVERIFY2(run.table(name)->active(), qPrintable(name));
    // A closed cursor alone would also fit a table that was never made, so the stored table is
    // checked next to it.
    for (const QString& name : ClosedInVariant4) {
        QVERIFY2(!run.table(name)->active(), qPrintable(name));
        QVERIFY2(run.data.db->tableExists(run.table(name)->tableName()), qPrintable(name));
    }
    // Nothing of the sale side exists in variant 4.
    QCOMPARE(run.data.db->tableNames().size(), Variant4Tables.size());
}

// The first three tables are indispensable: refusing one ends the verification. The supplier and
// item label rows stand for tables the program can do without.
void TstLoginVerify::refusedCreation_data()
{
    QTest::addColumn<int>("refused"); // position of the table answered No
    QTest::addColumn<bool>("goesOn");
    QTest::newRow("company") << 0 << false;
    QTest::newRow("defaults") << 1 << false;
    QTest::newRow("users") << 2 << false;
    QTest::newRow("suppliers") << 3 << true;
    QTest::newRow("item label formats") << 9 << true;
}

// The answers for a complete run are queued in advance, so the number left over shows where the
// questions stopped.
void TstLoginVerify::refusedCreation()
{
    QFETCH(int, refused);
    QFETCH(bool, goesOn);
    Verification run;
    ScriptedDialogAnswerer user;
    // Lets the closing message be acknowledged without using up one of the queued answers; the
    // count of pending answers below relies on that.
    user.setAcknowledgeMessages(true);
    for (int i = 0; i < Variant4Tables.size(); ++i)
        user.press(i == refused ? u'N' : u'Y');

    QCOMPARE(run.verifier().Verify(), goesOn);

    // Cuts the entry at its first space, so "KvelDef - KVEL Defaults file" gives the stored name
    // KvelDef.
    const QString refusedTable = Variant4Tables.at(refused).section(u' ', 0, 0);
    QVERIFY(!run.data.db->tableExists(refusedTable));
    const QStringList asked = texts(user.requests());
    if (goesOn) {
        // A refused optional table does not shorten the run: eleven questions are still asked and
        // ten tables are stored.
        QCOMPARE(asked.size(), Variant4Tables.size());
        QCOMPARE(run.data.db->tableNames().size(), Variant4Tables.size() - 1);
    } else {
        // Asked up to the refused table, then told that the program cannot go on; no question again.
        QCOMPARE(asked.size(), refused + 2);
        // With the defaults table refused (position 1) there are two questions and one message, so
        // three requests, and 11 - 1 - 1 = 9 answers stay unused.
        QCOMPARE(asked.last(), CannotContinue);
        QCOMPARE(user.pending(), Variant4Tables.size() - refused - 1);
    }
}

// Versions are compared after rounding to four decimals, but a stored value that needs no stamp is
// not rewritten: 4.14024 passes as 4.1402 and still reads 4.14024 afterwards. A program version is
// raised when older and left alone when newer, unless a correction stamps both.
void TstLoginVerify::dataVersion_data()
{
    QTest::addColumn<double>("storedData");
    QTest::addColumn<double>("storedProg");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<QString>("stamps"); // data and program version afterwards
    QTest::addColumn<QChar>("mismatch"); // the answer about a supplier table in another layout; none: same layout
    // A default QChar is the null character, which the test takes as no mismatch prepared and no
    // answer queued.
    const QChar same;
    QTest::newRow("newer data 4.1403") << 4.1403 << 4.1502 << false << "4.1403|4.1502" << same;
    QTest::newRow("4.14026 rounds to 4.1403") << 4.14026 << 4.1502 << false << "4.14026|4.1502" << same;
    QTest::newRow("same data 4.1402") << 4.1402 << 4.1502 << true << "4.1402|4.1502" << same;
    QTest::newRow("4.14024 rounds to 4.1402") << 4.14024 << 4.1502 << true << "4.14024|4.1502" << same;
    QTest::newRow("older data 4.1300 is stamped") << 4.13 << 4.15 << true << "4.1402|4.1502" << same;
    QTest::newRow("older program only") << 4.1402 << 4.1 << true << "4.1402|4.1502" << same;
    QTest::newRow("newer program left alone") << 4.1402 << 4.16 << true << "4.1402|4.16" << same;
    // The one case in which the stored program version goes down, from 4.16 to 4.1502, because a
    // corrected table makes the verification stamp both versions.
    QTest::newRow("corrected mismatch stamps both again") << 4.1402 << 4.16 << true << "4.1402|4.1502" << QChar(u'Y');
    QTest::newRow("refused correction stamps nothing") << 4.1402 << 4.16 << true << "4.1402|4.16" << QChar(u'N');
}

void TstLoginVerify::dataVersion()
{
    QFETCH(double, storedData);
    QFETCH(double, storedProg);
    QFETCH(bool, goesOn);
    QFETCH(QString, stamps);
    QFETCH(QChar, mismatch);
    Verification run;
    if (!mismatch.isNull()) {
        // Dropping the indexes is enough to count as another layout. This table has to be stored
        // before createVariant4Tables, which then leaves it alone and adds the rest.
        TableDictionary withoutIndexes = KvelSup::dictionary();
        withoutIndexes.indexes.clear();
        run.data.db->createTable(withoutIndexes);
    }
    run.createVariant4Tables();
    // The company record goes in last, once its table exists, so that the run finds a data folder
    // already in use and not a new one.
    storeCompany(*run.data.db, storedData, storedProg);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    if (!mismatch.isNull())
        user.press(mismatch);

    QCOMPARE(run.verifier().Verify(), goesOn);

    if (goesOn) {
        // With the tables complete and the versions acceptable nothing is asked; a prepared
        // mismatch adds exactly its own question.
        QCOMPARE(user.requests().size(), mismatch.isNull() ? 0 : 1);
    } else {
        // First the version error, then the general message that the program cannot continue.
        QCOMPARE(user.requests().size(), 2);
        const DialogRequest& error = user.requests().first();
        QCOMPARE(error.caption, QStringLiteral("Error"));
        QCOMPARE(error.dlgType, QStringLiteral("H"));
        QCOMPARE(error.buttons, QStringList { "&Ok" });
        QCOMPARE(error.text,
            QStringLiteral("You MUST upgrade the KVEL4 Tolvar Program;before you proceed. KVEL Data on "
                           "the server;does not match with this version."));
        QCOMPARE(user.requests().last().text, CannotContinue);
        // Refused before anything was opened.
        QVERIFY(!run.table("CmpFile")->active());
    }
    // Checked after refused runs too, where the versions must be just as they were stored.
    QCOMPARE(run.data.query(QStringLiteral("SELECT \"DataVersion\", \"ProgVersion\" FROM \"KvelCmp\"")),
        QStringList { stamps });
}

// No is an accepted answer too: the table is then opened in its old layout, so the rows differ in
// the resulting structure and not in the success of the check.
void TstLoginVerify::olderLayoutRestructured_data()
{
    QTest::addColumn<QChar>("answer");
    QTest::addColumn<bool>("restructured");
    QTest::newRow("Yes") << QChar(u'Y') << true;
    QTest::newRow("All") << QChar(u'A') << true;
    QTest::newRow("No") << QChar(u'N') << false;
}

// Calls CheckTable directly for one table, so the rest of the verification neither asks questions
// nor creates anything around it.
void TstLoginVerify::olderLayoutRestructured()
{
    QFETCH(QChar, answer);
    QFETCH(bool, restructured);
    Verification run;
    // The earlier sales layout stored under the current name, with one sale in it.
    run.data.db->createTable(KvelSal01::dictionary(), QStringLiteral("KvelSal"));
    {
        // The block destroys this cursor before the check, so it is no longer on the table when
        // the structure is changed.
        Table sales(run.data.db.get());
        sales.setTableName(QStringLiteral("KvelSal"));
        sales.open();
        sales.insert();
        sales.setValue(KvelSal::ReceiptNo, 7);
        sales.setValue(KvelSal::StoreNo, 2);
        sales.setValue(KvelSal::Telephone, QStringLiteral("555-0199"));
        sales.setValue(KvelSal::UserName, QStringLiteral("Sophie"));
        // Only the earlier layout has this field, and only the current one has GSTRate; the column
        // query at the end tells the layouts apart by these two.
        sales.setValue(KvelSal01::NonInventory, true);
        sales.post();
    }
    ScriptedDialogAnswerer user;
    user.press(answer);
    // A cursor of the test's own is handed to CheckTable, which opens it; the registered SalFile
    // cursor is not involved.
    Table salFile(run.data.db.get());

    DatabaseVerifier verifier = run.verifier(1);
    QVERIFY(verifier.CheckTable(QStringLiteral("KvelSal"), QStringLiteral("Sale Header File"), &salFile, false));

    QCOMPARE(texts(user.requests()), QStringList { "KvelSal - Sale Header File;" + MismatchQuestion });
    QVERIFY(salFile.active());
    QVERIFY(run.flags.mismatchSeen);
    // Refusal and correct-all are separate flags: No sets the first, All sets the second, and Yes
    // leaves both unset, while the mismatch is noted in all three rows.
    QCOMPARE(run.flags.correctionRefused, !restructured);
    QCOMPARE(run.flags.correctAll, answer == u'A');
    QCOMPARE(run.data.db->tableMatches(QStringLiteral("KvelSal"), KvelSal::dictionary()), restructured);

    // The sale keeps the data of its same-named fields; the field the layout lost is gone.
    QCOMPARE(run.data.query(QStringLiteral("SELECT \"ReceiptNo\", \"StoreNo\", \"Telephone\", \"UserName\" "
                                           "FROM \"KvelSal\"")),
        QStringList { "7|2|555-0199|Sophie" });
    // The two engines list columns in different ways. Both queries ask for the same two names, so
    // exactly one name is expected back.
    const QString columns = LoginTestDatabase::postgres()
        ? QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_name = 'KvelSal' "
                         "AND column_name IN ('NonInventory', 'GSTRate') ORDER BY 1")
        : QStringLiteral("SELECT name FROM pragma_table_info('KvelSal') WHERE name IN ('NonInventory', 'GSTRate') "
                         "ORDER BY 1");
    QCOMPARE(run.data.query(columns), restructured ? QStringList { "GSTRate" } : QStringList { "NonInventory" });
}

// A stored layout whose values the current one cannot all hold: telephones longer than the field is
// now, and price codes stored as numbers with decimals or beyond a byte. After the correction the user
// is told, per field, how many values were cut, rounded or emptied.
void TstLoginVerify::valuesTheCorrectionChangesAreCounted()
{
    // The older layout is made by altering a copy of the current dictionary, so it differs in
    // these two fields and nowhere else.
    Verification run;
    TableDictionary older = KvelStr::dictionary();
    for (FieldDef& f : older.fields) {
        if (f.name == QLatin1String(KvelStr::Telephone))
            f.size = 40;
        // The whole definition is replaced and only the name carried over, so that nothing set for
        // the current type stays behind on the new one.
        if (f.name == QLatin1String(KvelStr::PriceCode))
            f = FieldDef{.name = f.name, .type = FieldType::Double, .size = 12, .decimals = 2};
    }
    run.data.db->createTable(older);
    {
        Table stores(run.data.db.get());
        stores.setTableName(QString::fromLatin1(KvelStr::TableName));
        stores.open();
        // The first row fits the current layout and must not be counted. The second has a long
        // telephone and 2.5, the third a long telephone and 300, which gives two changed values in
        // each field.
        const QList<std::tuple<int, QString, double>> rows = {
            { 1, QStringLiteral("555-0100"), 1.0 },
            { 2, QStringLiteral("+1 (514) 555-0199 extension 42"), 2.5 },
            { 3, QStringLiteral("+1 (418) 555-0123 poste 7"), 300.0 },
        };
        for (const auto& [storeNo, telephone, code] : rows) {
            stores.insert();
            stores.setValue(KvelStr::StoreNo, storeNo);
            stores.setValue(KvelStr::StoreName, QStringLiteral("Store %1").arg(storeNo));
            stores.setValue(KvelStr::Telephone, telephone);
            stores.setValue(KvelStr::PriceCode, code);
            stores.post();
        }
    }
    ScriptedDialogAnswerer user;
    // Only the correction is answered by a key; the report that follows is a message and is
    // acknowledged by this setting.
    user.setAcknowledgeMessages(true);
    user.press(u'Y');
    Table strFile(run.data.db.get());

    DatabaseVerifier verifier = run.verifier();
    QVERIFY(verifier.CheckTable(QString::fromLatin1(KvelStr::TableName), QStringLiteral("Stores File"), &strFile, false));

    // One question and one report are expected, the report naming only the fields that lost
    // something, each with its own count.
    QCOMPARE(texts(user.requests()),
        (QStringList { "KvelStr - Stores File;" + MismatchQuestion,
            "KvelStr - Stores File;The correction could not keep every value as it was:;"
            "Telephone: 2 values cut, rounded or emptied;PriceCode: 2 values cut, rounded or emptied" }));
    QCOMPARE(user.requests().last().caption, QStringLiteral("Warning"));
    // Telephones are cut to 15 characters, 2.5 becomes 2, and 300 does not fit a byte and is
    // emptied. COALESCE shows that null as a dash, so it cannot be taken for a stored 0.
    QCOMPARE(run.data.query(QStringLiteral("SELECT \"StoreNo\", \"Telephone\", COALESCE(CAST(\"PriceCode\" AS TEXT), '-') "
                                           "FROM \"KvelStr\" ORDER BY \"StoreNo\"")),
        (QStringList { "1|555-0100|1", "2|+1 (514) 555-01|2", "3|+1 (418) 555-01|-" }));
}

// An items table made before every unique index on the server had its companion of the same keys and
// the row id: the verification finds the structure out of date, and its correction makes the index and
// keeps the items.
void TstLoginVerify::serverIndexesBroughtUpToDate()
{
    // Returns instead of skipping, so with the other engine the test counts as passed without
    // having checked anything.
    if (!TestOnPostgres())
        return; // the server only
    Verification run;
    run.data.db->createTable(KvelItm::dictionary());
    {
        Table items(run.data.db.get());
        items.setTableName(QString::fromLatin1(KvelItm::TableName));
        items.open();
        for (const QString& code : { QStringLiteral("B200"), QStringLiteral("A100") }) {
            items.insert();
            items.setValue(KvelItm::Code, code);
            items.setValue(KvelItm::Description1, QString(QStringLiteral("Rope ") + code));
            items.post();
        }
    }
    // Finds the indexes whose key list begins with Code. Sorting by index name puts the companion
    // ending in $rid last, which the check on the last definition needs.
    const QString indexes = QStringLiteral("SELECT indexdef FROM pg_indexes WHERE tablename = 'KvelItm' "
                                           "AND indexdef LIKE '%(\"Code\"%' ORDER BY indexname");
    const QStringList current = run.data.query(indexes);
    QCOMPARE(current.size(), 2);
    // Removes just the companion, leaving the unique index in place, to recreate the older state
    // of the server.
    run.data.query(QStringLiteral("DROP INDEX \"KvelItm$By Item Code$rid\""));
    QCOMPARE(run.data.query(indexes).size(), 1);
    ScriptedDialogAnswerer user;
    user.press(u'Y');
    Table itmFile(run.data.db.get());

    DatabaseVerifier verifier = run.verifier();
    QVERIFY(verifier.CheckTable(QString::fromLatin1(KvelItm::TableName), QStringLiteral("KVEL Item File"), &itmFile, false));

    QCOMPARE(texts(user.requests()), QStringList { "KvelItm - KVEL Item File;" + MismatchQuestion });
    // Whole definitions are compared, so the index made by the correction must match the dropped
    // one in name, keys and null order.
    QCOMPARE(run.data.query(indexes), current);
    QVERIFY(current.last().contains(QStringLiteral("(\"Code\" NULLS FIRST, \"StoreNo\" NULLS FIRST, _rid)")));
    QCOMPARE(run.data.query(QStringLiteral("SELECT \"Code\", \"Description1\" FROM \"KvelItm\" ORDER BY 1")),
        (QStringList { "A100|Rope A100", "B200|Rope B200" }));
    QVERIFY(run.data.db->tableMatches(QString::fromLatin1(KvelItm::TableName), KvelItm::dictionary()));
}

void TstLoginVerify::tableThatCannotBeOpened()
{
    Verification run;
    // The supplier cursor orders by an index that the stored table, whose correction the user refuses,
    // does not have.
    run.table("VenFile")->setIndexName(QString::fromLatin1(KvelSup::BySupplierCode));
    // The missing indexes serve twice here: they cause the mismatch question, and once that is
    // refused they make opening by index impossible.
    TableDictionary withoutIndexes = KvelSup::dictionary();
    withoutIndexes.indexes.clear();
    run.data.db->createTable(withoutIndexes);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // All answers the first creation question and covers the tables before the supplier file. It
    // does not extend to corrections, so the mismatch is asked separately and takes the No.
    user.press('A').press('N');

    // Stays empty if nothing is thrown, so a run without the expected error fails at the
    // comparison and needs no separate check.
    QString message;
    try {
        run.verifier().Verify();
    } catch (const ETableOpenError& e) {
        message = e.message();
    }
    QCOMPARE(message,
        QStringLiteral("KvelSup - KVEL Supplier File\nIndex 'By Supplier Code' not found in table "
                       "'KvelSup'."));
    // The refused correction was the last dialog: the failure to open comes out as an exception,
    // not as another message.
    QCOMPARE(texts(user.requests()).last(), "KvelSup - KVEL Supplier File;" + MismatchQuestion);
    QVERIFY(run.flags.correctionRefused);
    // The verification went no further.
    QVERIFY(!run.data.db->tableExists(QStringLiteral("KvelStr")));
}

// A rate of 0.0 marks a variant that leaves no company record to read. The opened lists are
// shorter than the table counts, since some tables are created without being opened.
void TstLoginVerify::tablesOfEachVariant_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("tables"); // tables in the database afterwards
    QTest::addColumn<QStringList>("opened"); // cursors open afterwards
    QTest::addColumn<double>("fedTaxRate"); // of the first company record
    const QStringList sale = { "CmpFile", "DefFile", "UsrFile", "VenFile", "CusFile", "LayFile", "LydFile", "SalFile",
        "SldFile", "PosFile", "PodFile", "CdtFile", "RepFile", "StrFile", "ItmFile", "IcTrn" };
    QTest::newRow("variant 1") << 1 << 1 << 24 << sale << 5.0;
    // The invoices add two tables and two open cursors to the set of variant 1.
    QTest::newRow("variant 3, with the invoices")
        << 3 << 1 << 26 << (sale + QStringList { "InvFile", "IndFile" }) << 5.0;
    QTest::newRow("variant 5, without questions")
        << 5 << 0 << 3 << QStringList { "CmpFile", "DefFile", "StrFile" } << 6.0;
    QTest::newRow("variant 7, company not opened") << 7 << 0 << 2 << QStringList { "StrFile" } << 0.0;
}

void TstLoginVerify::tablesOfEachVariant()
{
    QFETCH(int, variant);
    QFETCH(int, questions);
    QFETCH(int, tables);
    QFETCH(QStringList, opened);
    QFETCH(double, fedTaxRate);
    Verification run;
    // Registered for all rows so that the lookup can supply them, though only variant 3 is
    // expected to open them.
    run.add("InvFile", KvelInv::TableName);
    run.add("IndFile", KvelInd::TableName);
    ScriptedDialogAnswerer user;
    // One answer is queued in all rows; the variants without questions leave it unused, and the
    // request count confirms that.
    user.press('A');

    QVERIFY(run.verifier(variant).Verify());

    QCOMPARE(user.requests().size(), questions);
    QCOMPARE(run.data.db->tableNames().size(), tables);
    QStringList open;
    // Goes through all registered cursors, so one that was opened without being expected shows up
    // as well.
    for (const auto& [name, table] : run.tables) {
        if (table->active())
            open.append(QString::fromStdString(name));
    }
    // The map yields names alphabetically while the expected lists are in another order, so both
    // are sorted before comparing.
    open.sort();
    opened.sort();
    QCOMPARE(open, opened);
    const QString company = QStringLiteral("SELECT \"FedTaxRate\" FROM \"KvelCmp\"");
    // A rate of 5.0 is formatted as "5", the way the query prints it; zero turns into the
    // expectation of no rows.
    QCOMPARE(run.data.query(company), fedTaxRate ? QStringList { QString::number(fedTaxRate) } : QStringList {});
}

// Variant 5 on data one step too new, 4.1403 against 4.1402. Only the company is stored
// beforehand, so a table found later would have been made by the run.
void TstLoginVerify::shortVerificationRefusesNewerData()
{
    Verification run;
    storeCompany(*run.data.db, 4.1403);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    DatabaseVerifier verifier = run.verifier(5);

    QVERIFY(!verifier.Verify());

    // The short verification stops after the version error, without the second message that
    // variant 4 adds.
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().first().caption, QStringLiteral("Error"));
    // The company name is available even after a refusal, so it is taken from the record before
    // the run ends.
    QCOMPARE(verifier.companyName(), QStringLiteral("Shop"));
    // The refusal comes before the defaults table would have been created.
    QVERIFY(!run.data.db->tableExists(QStringLiteral("KvelDef")));
}

// An empty refusal means that the user may log in. storedPlain counts only when userExists is
// true; otherwise the check receives no stored password at all.
void TstLoginVerify::passwordCheck_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("userExists");
    QTest::addColumn<QString>("storedPlain"); // the password as the user types it
    QTest::addColumn<QString>("refusal");
    const QString invalid = QStringLiteral("Sophie\nInvalid Password.\nPlease try again.");
    QTest::newRow("right password") << "Sophie"
                                    << "secret" << true << "secret"
                                    << "";
    QTest::newRow("wrong password") << "Sophie"
                                    << "secreT" << true << "secret" << invalid;
    // Differs from the unknown user below only in whether a stored password is present: the same
    // empty entry is accepted here and refused there.
    QTest::newRow("empty password of a user without one") << "Sophie"
                                                          << "" << true << ""
                                                          << "";
    QTest::newRow("master password, any user") << "Sophie" << MasterPassword << true << "secret"
                                               << "";
    QTest::newRow("master password, unknown user") << "Sophie" << MasterPassword << false << ""
                                                   << "";
    QTest::newRow("unknown user, empty password") << "Sophie"
                                                  << "" << false << "" << invalid;
    // The refusal starts with the user name on a line of its own; as no name was chosen, the text
    // begins directly with the line break.
    QTest::newRow("no user chosen") << ""
                                    << "secret" << true << "secret"
                                    << "\nPlease select a valid user.";
}

// Needs no database or dialogs: the function gets the name, the typed text and the stored
// password, and returns the refusal text.
void TstLoginVerify::passwordCheck()
{
    QFETCH(QString, userName);
    QFETCH(QString, typed);
    QFETCH(bool, userExists);
    QFETCH(QString, storedPlain);
    QFETCH(QString, refusal);
    // The stored side is encrypted as in the user table, whereas the typed side stays plain. An
    // absent value, not an empty one, stands for an unknown user.
    const std::optional<QString> stored
        = userExists ? std::optional<QString>(Encrypt(true, storedPlain)) : std::nullopt;
    QCOMPARE(LoginRefusal(userName, typed, stored), refusal);
}

// A main function without a graphical interface is enough, because the scripted answerer takes the
// place of real dialogs. The moc file is included below since the Q_OBJECT class is defined in
// this source and not in a header.
QTEST_GUILESS_MAIN(TstLoginVerify)
#include "tst_loginverify.moc"
