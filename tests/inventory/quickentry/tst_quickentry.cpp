// The quick item entry on SQLite or (built with KVEL_TEST_POSTGRES) the test cluster, in variant 3:
// where the window opens, the prices the three levels store, OK's checks and questions, the right to
// add, the stored fields with barcode number and tracker event, and failed saves that leave the
// database as it was. Stored rows are read back with the engine's own client.
#include "../items/ItemTestDatabase.h"
#include "QuickItemEntry.h"
#include "TAddItemForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest>


namespace {

// Makes an SQL literal by doubling each quote inside the text: O'Brien becomes 'O''Brien'. The
// text is copied first because replace changes the string it is called on.
QString sqlText(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(u'\'', QStringLiteral("''")) + QLatin1Char('\'');
}

// Under a real display (tests run by hand under Xvfb with KVEL_TEST_SHOTS set to a folder) the window
// shown is saved as the screen shows it.
void shot(QWidget& form, const QString& name)
{
    const QString folder = qEnvironmentVariable("KVEL_TEST_SHOTS");
    if (folder.isEmpty())
        return;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return;
    // An exposed window may not be fully painted yet; the pause gives it time before the picture
    // is taken.
    QTest::qWait(300);
    // Window 0 means the whole screen, so the picture also holds whatever surrounds the form.
    form.screen()->grabWindow(0).save(folder + "/" + name + ".png");
}

// Takes the parsed value without checking it, so the text must be a valid amount.
Currency money(const char* text)
{
    return Currency::parse(QString::fromLatin1(text)).value();
}

}  // namespace

// Tests the quick entry in two layers over one database: QuickItemEntry directly for prices,
// checks and saving, and TAddItemForm for the window around it. The database is opened once and
// cleaned before each row. A test sets the defaults, creates the entry, fills its values, calls
// BtnOkClick and then reads the stored rows through item, state or dump, so a result never rests
// on what the entry says of itself. Questions are answered by a scripted user, whose list of
// requests shows what was asked and in which order.
class TstQuickEntry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void placement_data();
    void placement();
    void prices_data();
    void prices();
    void okChecks_data();
    void okChecks();
    void storedFields();
    void existingCode_data();
    void existingCode();
    void withoutAddRight();
    void savedMeanwhileElsewhere();
    void failedWrite_data();
    void failedWrite();
    void nextCode();
    void updateDescriptions();
    void windowAt();
    void windowForCode();

private:
    std::unique_ptr<QuickItemEntry> entry(bool itmAdd = true);
    void addItem(const QString& code, int storeNo, QVariantMap values = {});
    QString item(const QString& code, const QString& columns) const;
    // Items, LastBarcodeNo and tracker rows, in one reading of the client.
    QString state() const;
    void failWrites(const char* table, const char* operation);
    // The whole database as its client writes it out: sqlite3's .dump, or every row of the tables a save
    // touches through psql.
    QString dump() const;
    void stopFailing(const char* table);

    ItemTest::ItemDatabase db;
    // Counts the refresh notices of entries made by entry(): one for each save that went through,
    // none for a refused one.
    int m_refreshes = 0;
};

void TstQuickEntry::initTestCase()
{
    ITEM_TEST_DATABASE(db, 3);
}

void TstQuickEntry::init()
{
    db.clean();
    // The tracker is switched on because state() and storedFields expect a row in it after a save.
    // Level 0 makes the regular price the one that must be filled, unless a test sets another
    // level.
    db.setDefaults({{KvelDef::UpdateTracker, true}, {KvelDef::RetailPrice, 0}});
    m_refreshes = 0;
}

// FormCreate copies the defaults into the values, so a test must call setDefaults before this and
// type its own values after it. The notice captures this object, which outlives the entry.
std::unique_ptr<QuickItemEntry> TstQuickEntry::entry(bool itmAdd)
{
    auto e = std::make_unique<QuickItemEntry>(*db.data,
        QuickEntryContext {.userName = QStringLiteral("Clerk"), .itmAdd = itmAdd, .refreshNotice = [this] { ++m_refreshes; }});
    e->FormCreate();
    return e;
}

void TstQuickEntry::addItem(const QString& code, int storeNo, QVariantMap values)
{
    // Inserting replaces entries of the same key, so code, store and the active flag follow the
    // arguments whatever the map held. The row goes straight into the table: it takes no barcode
    // number and leaves no tracker row, which is why state() reads 1|10000000|0 after one call.
    values.insert(KvelItm::Code, code);
    values.insert(KvelItm::StoreNo, storeNo);
    values.insert(KvelItm::Active, true);
    db.add(KvelItm::TableName, values);
}

// Looks at store 0 only. The columns go into the statement as they are, so callers quote the
// names; the values come back joined by a bar, as in "Typed|10000001".
QString TstQuickEntry::item(const QString& code, const QString& columns) const
{
    // The three texts are filled in by one call, so a percent sign inside one of them is not taken
    // for another placeholder.
    return db.one(QStringLiteral("SELECT %1 FROM %2 WHERE \"Code\" = %3 AND \"StoreNo\" = 0")
                      .arg(columns, db.from(KvelItm::TableName), sqlText(code)));
}

// An empty database reads 0|10000000|0 and one successful save makes it 1|10000001|1. Items are
// counted over all stores. A number used up by a refused save would show in the middle.
QString TstQuickEntry::state() const
{
    return db.one(QStringLiteral("SELECT (SELECT COUNT(*) FROM %1), (SELECT \"LastBarcodeNo\" FROM %2), "
                                 "(SELECT COUNT(*) FROM %3)")
                      .arg(db.from(KvelItm::TableName), db.from(KvelDef::TableName), db.from(KvelTrk::TableName)));
}

// A failed QVERIFY leaves only this helper and not the calling test, though the failure is still
// recorded.
void TstQuickEntry::failWrites(const char* table, const char* operation)
{
    const QString name = QLatin1String(table);
    const QString op = QLatin1String(operation);
    if (DbTest::Engine == DatabaseEngine::SQLite) {
        // ABORT undoes only the refused statement and leaves an open transaction standing. The
        // earlier writes of the save therefore vanish only if the save itself rolls back, which is
        // what failedWrite checks.
        QVERIFY(DbTest::run(*db.data->dbKvel,
            QStringLiteral("CREATE TRIGGER fail_%1 BEFORE %2 ON \"%1\" BEGIN SELECT RAISE(ABORT, 'disc full'); END")
                .arg(name, op)));
    } else {
        QVERIFY(DbTest::run(*db.data->dbKvel,
            QStringLiteral("CREATE OR REPLACE FUNCTION fail_%1() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'disc full'; "
                           "END $$ LANGUAGE plpgsql").arg(name)));
        // FOR EACH ROW matters here: PostgreSQL would otherwise fire the trigger once for the
        // statement.
        QVERIFY(DbTest::run(*db.data->dbKvel,
            QStringLiteral("CREATE TRIGGER fail_%1 BEFORE %2 ON \"%1\" FOR EACH ROW EXECUTE FUNCTION fail_%1()")
                .arg(name, op)));
    }
}

QString TstQuickEntry::dump() const
{
    // This text includes the schema, triggers too, so two dumps can be equal only if the same
    // triggers exist at both times.
    if (DbTest::Engine == DatabaseEngine::SQLite)
        return db.client(QStringLiteral(".dump")).join('\n');
    QStringList rows;
    for (const char* table : {KvelItm::TableName, KvelDef::TableName, KvelTrk::TableName, KvelUsr::TableName})
        rows << db.client(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(db.from(table)));
    return rows.join('\n');
}

void TstQuickEntry::stopFailing(const char* table)
{
    db.stopFailing(table);
}

// Below the cell when more than 349 pixels of its screen are left under it, else above it.
void TstQuickEntry::placement_data()
{
    QTest::addColumn<int>("cellTop");
    QTest::addColumn<int>("cellHeight");
    QTest::addColumn<int>("screenTop");
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<int>("top");
    // Below means two pixels under the cell: 300 + 20 + 2 = 322.
    QTest::newRow("middle of the screen") << 300 << 20 << 0 << 1080 << 322;
    // The space left is 1080 - (710 + 20) = 350, just over the limit, so the top is 710 + 20 + 2 =
    // 732.
    QTest::newRow("350 left: below") << 710 << 20 << 0 << 1080 << 732;
    // One pixel lower leaves 349, which is no longer enough. Above means 351 pixels over the top
    // of the cell: 711 - 351 = 360.
    QTest::newRow("349 left: above") << 711 << 20 << 0 << 1080 << 360;
    QTest::newRow("near the bottom") << 1000 << 20 << 0 << 1080 << 649;
    // Cell and result are in coordinates of the whole desktop, so the screen's own top counts. Its
    // bottom is 1080 + 1024 = 2104, which leaves 904 pixels under this cell.
    QTest::newRow("second screen, upper part") << 1180 << 20 << 1080 << 1024 << 1202;
    // Here 2104 - 1920 = 184 pixels are left, so the window goes above: 1900 - 351 = 1549.
    // Measured against the height of 1024 alone, both rows of this screen would seem to have no
    // space.
    QTest::newRow("second screen, near its bottom") << 1900 << 20 << 1080 << 1024 << 1549;
}

void TstQuickEntry::placement()
{
    QFETCH(int, cellTop);
    QFETCH(int, cellHeight);
    QFETCH(int, screenTop);
    QFETCH(int, screenHeight);
    QTEST(QuickEntryTop(cellTop, cellHeight, screenTop, screenHeight), "top");
}

void TstQuickEntry::prices_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<Currency>("reg");
    QTest::addColumn<Currency>("msr");
    QTest::addColumn<Currency>("wholesale");
    QTest::addColumn<bool>("zeroQuestion");
    QTest::addColumn<QString>("stored"); // RegularPrice|MSRPrice|WholesalePrice, in ten-thousandths
    QTest::newRow("zero at the retail level, Yes") << 0 << Currency() << Currency() << Currency() << true << "0|0|0";
    // The level names the price that must be filled: 0 regular, 1 MSR, 2 wholesale. That price
    // goes into the ones left at zero, so 25.00 typed at level 1 is stored three times as 250000,
    // and no question is asked although the regular price was left empty.
    QTest::newRow("level 1 price into all three") << 1 << Currency() << money("25.00") << Currency() << false
                                                  << "250000|250000|250000";
    // Only gaps are filled: the typed 12.00 stays, and the empty wholesale price takes the 10.00
    // of level 0.
    QTest::newRow("typed prices kept") << 0 << money("10.00") << money("12.00") << Currency() << false << "100000|120000|100000";
    QTest::newRow("level 2 price into all three") << 2 << Currency() << Currency() << money("8.40") << false
                                                  << "84000|84000|84000";
    // Only the question treats 0.004 as zero; after Yes the amount is stored unrounded, as 40
    // ten-thousandths.
    QTest::newRow("under half a cent is zero") << 0 << money("0.004") << Currency() << Currency() << true
                                               << "40|40|40";
    QTest::newRow("half a cent and more is a price") << 0 << money("0.0051") << Currency() << Currency() << false
                                                     << "51|51|51";
}

void TstQuickEntry::prices()
{
    QFETCH(int, level);
    QFETCH(Currency, reg);
    QFETCH(Currency, msr);
    QFETCH(Currency, wholesale);
    QFETCH(bool, zeroQuestion);
    db.setDefaults({{KvelDef::RetailPrice, level}});
    auto e = entry();
    e->values.code = "P1";
    // With a description given, the question about the price is the only one that can come up.
    e->values.description1 = "Priced";
    e->values.regPrice = reg;
    e->values.msrPrice = msr;
    e->values.wholesalePrice = wholesale;
    ScriptedDialogAnswerer user;
    if (zeroQuestion)
        user.press('Y');
    QVERIFY(e->BtnOkClick());
    // Checked in both directions: a question in a row that expects none fails as well.
    QCOMPARE(user.requests().size(), zeroQuestion ? 1 : 0);
    if (zeroQuestion)
        QCOMPARE(user.requests().first().text, QStringLiteral("Retail price is zero.;Do you wish to Continue?"));
    QTEST(item("P1", "\"RegularPrice\", \"MSRPrice\", \"WholesalePrice\""), "stored");
}

void TstQuickEntry::okChecks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("saved");
    const QString zero = QStringLiteral("Warning|Retail price is zero.;Do you wish to Continue?|&No,&Yes");
    const QString noDescription = QStringLiteral("Warning|No description is entered.;Do you wish to Continue?|&No,&Yes");
    // A code of spaces counts as blank. The check comes before the questions and ends the attempt,
    // so the zero price is not even mentioned.
    QTest::newRow("blank code") << "   " << "Mug" << "" << QStringList {"Error|Item code can not blank|Ok"} << false;
    QTest::newRow("zero price, No") << "A1" << "Mug" << "N" << QStringList {zero} << false;
    // All prices are empty in this table, so the price question comes first and the description is
    // asked about only after Yes. Each letter of the answers is one key, used in that order.
    QTest::newRow("no description, No") << "A1" << "" << "YN" << QStringList {zero, noDescription} << false;
    QTest::newRow("no description, Yes") << "A1" << "" << "YY" << QStringList {zero, noDescription} << true;
}

void TstQuickEntry::okChecks()
{
    QFETCH(QString, code);
    QFETCH(QString, description);
    QFETCH(QString, answers);
    QFETCH(QStringList, asked);
    auto e = entry();
    e->values.code = code;
    e->values.description1 = description;
    ScriptedDialogAnswerer user;
    // Lets the error message be acknowledged without using up one of the scripted answers.
    user.setAcknowledgeMessages(true);
    for (QChar answer : answers)
        user.press(answer);
    QTEST(e->BtnOkClick(), "saved");
    QStringList seen;
    for (const DialogRequest& r : user.requests())
        seen << r.caption + "|" + r.text + "|" + r.buttons.join(',');
    QCOMPARE(seen, asked);
    QFETCH(bool, saved);
    QCOMPARE(state(), saved ? QStringLiteral("1|10000001|1") : QStringLiteral("0|10000000|0"));
    // OK must not tidy up the typed code in the entry, neither after a refusal nor after a save.
    QCOMPARE(e->values.code, code);
    QCOMPARE(m_refreshes, saved ? 1 : 0);
}

// Every field as OK fills it and the save stamps it; the barcode number and tracker event 401.
void TstQuickEntry::storedFields()
{
    // Set before entry() below, since these values reach the entry when it is created. True and
    // false are mixed so that a swapped pair of fields would show.
    db.setDefaults({{KvelDef::ItmGSTTaxable, true}, {KvelDef::ItmPSTTaxable, false}, {KvelDef::ItmCommission, true},
        {KvelDef::PrintItmLabels, true}, {KvelDef::MaxDiscount, 12.5}, {KvelDef::ItmPointRate, 1.5}});
    db.add(KvelSup::TableName, {{KvelSup::Code, "SUP1"}, {KvelSup::Name, "Fournisseur Été"}});
    auto e = entry();
    QCOMPARE(e->values.gstTaxable, true);
    QCOMPARE(e->values.pstTaxable, false);
    QCOMPARE(e->values.commission, true);
    QCOMPARE(e->values.printLabel, true);
    QCOMPARE(e->values.oversell, false);
    // The spaces around the code are cut when it is stored: the row is looked up further down as
    // NEW1.
    e->values.code = " NEW1 ";
    e->values.category1 = "CAT";
    e->values.category2 = "SUB";
    e->values.description1 = "Blue mug";
    e->values.description2 = "Large";
    e->values.regPrice = money("9.99");
    e->values.maxLevel = 20;
    e->values.minLevel = 2;
    e->values.oversell = true;
    e->values.addDescriptions[0] = "First";
    // The array counts from zero and the columns from one, so index 11 is stored in
    // AddDescription12. First and last together show a shift by one.
    e->values.addDescriptions[11] = "Twelfth";
    e->values.suppCode = "SUP1";
    QCOMPARE(e->supplierName("SUP1"), QString::fromUtf8("Fournisseur Été"));
    QCOMPARE(e->supplierName("NONE"), QString());
    // Both globals are raised beforehand so that the check after the save can prove it clears
    // them.
    SaveConfirmed = true;
    AutoPosting = true;
    ScriptedDialogAnswerer user;
    QVERIFY(e->BtnOkClick());
    // Price, code and description are all filled in, so OK has nothing to ask.
    QCOMPARE(user.requests().size(), 0);
    QVERIFY(!SaveConfirmed && !AutoPosting);
    // The flags are turned into 1 and 0 because the two clients print booleans differently. The
    // typed 9.99 appears three times as 99900, since it also fills the two empty prices.
    QCOMPARE(item("NEW1",
                 "\"Category1\", \"Category2\", \"Description1\", \"Description2\", \"RegularPrice\", \"MSRPrice\", "
                 "\"WholesalePrice\", \"MaximumQty\", \"MinimumQty\", CASE WHEN \"Active\" THEN 1 ELSE 0 END, \"Type\", "
                 "\"UserName\", CASE WHEN \"GSTTaxable\" THEN 1 ELSE 0 END, CASE WHEN \"PSTTaxable\" THEN 1 ELSE 0 END, "
                 "CASE WHEN \"Commission\" THEN 1 ELSE 0 END, CASE WHEN \"PrintLabels\" THEN 1 ELSE 0 END, "
                 "CASE WHEN \"Oversell\" THEN 1 ELSE 0 END, \"MaxDiscount\", \"PointRate\", \"AddDescription1\", "
                 "\"AddDescription12\", \"Supplier\", \"Barcode\", \"BarcodeVal\""),
        QString::fromUtf8("CAT|SUB|Blue mug|Large|99900|99900|99900|20|2|1|0|Clerk|1|0|1|1|1|12.5|1.5|First|Twelfth|SUP1|"
                          "10000001|10000001"));
    // The time of the save cannot be known beforehand, so only its presence is checked.
    QVERIFY(!item("NEW1", "\"DateModified\"").isEmpty());
    QCOMPARE(db.one(QStringLiteral("SELECT \"LastBarcodeNo\" FROM %1").arg(db.from(KvelDef::TableName))), "10000001");
    // Without a condition this reads the whole table, so a second tracker row would make the
    // comparison fail too.
    QCOMPARE(db.one(QStringLiteral("SELECT \"Code\", \"Reference\" FROM %1").arg(db.from(KvelTrk::TableName))),
             "401|NEW1");
    QCOMPARE(m_refreshes, 1);
}

void TstQuickEntry::existingCode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("closes");
    QTest::newRow("item of store 0") << "OLD1" << true;
    // Only an item of store 0 counts as existing; the same code in another store does not close
    // the entry.
    QTest::newRow("item of store 2 only") << "OTHER" << false;
    QTest::newRow("new code") << "NEW1" << false;
}

void TstQuickEntry::existingCode()
{
    QFETCH(QString, typed);
    addItem("OLD1", 0);
    addItem("OTHER", 2);
    auto e = entry();
    e->values.code = typed;
    QTEST(e->ItemCodeExit(), "closes");
}

// Without the right to add items nothing is entered, from OK nor from either opening of the window.
void TstQuickEntry::withoutAddRight()
{
    addItem("OLD1", 0, {{KvelItm::Description1, "Stored"}});
    const QString refusal = QStringLiteral("You do NOT have permission to add an item.");
    {
        auto e = entry(false);
        e->values.code = "NEW1";
        e->values.description1 = "Mug";
        // Everything else is filled in, so the missing right is the only reason left to refuse.
        e->values.regPrice = money("1.00");
        ScriptedDialogAnswerer user;
        user.setAcknowledgeMessages(true);
        QVERIFY(!e->BtnOkClick());
        QCOMPARE(user.requests().size(), 1);
        QCOMPARE(user.requests().first().text, refusal);
    }
    QuickEntryContext noRight {.userName = "Clerk", .itmAdd = false};
    {
        TAddItemForm form(*db.data, noRight);
        ScriptedDialogAnswerer user;
        user.setAcknowledgeMessages(true);
        QString code = "NEW1";
        QVERIFY(!form.ShowAt(code, 10, 20, 100));
        // Opening under a cell empties the caller's code on refusal, so the cell keeps nothing of
        // it. ShowForCode in the next block leaves the code as it was.
        QCOMPARE(code, QString());
        QCOMPARE(user.requests().size(), 1);
        QCOMPARE(user.requests().first().text, refusal);
    }
    {
        TAddItemForm form(*db.data, noRight);
        ScriptedDialogAnswerer user;
        user.setAcknowledgeMessages(true);
        QString code = "NEW1";
        QVERIFY(!form.ShowForCode(code));
        QCOMPARE(code, QStringLiteral("NEW1"));
        QCOMPARE(user.requests().size(), 1);
        QCOMPARE(user.requests().first().text, refusal);
    }
    {
        // An existing item is only viewed: no right needed.
        TAddItemForm form(*db.data, noRight);
        ScriptedDialogAnswerer user;
        QVERIFY(form.prepareForCode("OLD1"));
        QVERIFY(form.viewOnly());
        QCOMPARE(user.requests().size(), 0);
    }
    // The one item is OLD1, added by the test itself; no attempt has taken a number or written a
    // tracker row.
    QCOMPARE(state(), QStringLiteral("1|10000000|0"));
}

// The same code saved meanwhile from another workstation: the database's refusal, nothing written (the
// barcode counter neither), every value kept; the next code saves.
void TstQuickEntry::savedMeanwhileElsewhere()
{
    auto e = entry();
    e->values.code = "DUP1";
    e->values.description1 = "Typed here";
    e->values.regPrice = money("3.00");
    // Added after the entry was created and filled, so the entry starts out without this row in
    // the table.
    addItem("DUP1", 0, {{KvelItm::Description1, "Saved elsewhere"}});
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QVERIFY(!e->BtnOkClick());
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().first().caption, QStringLiteral("Error"));
    // The wording comes from the database and differs between the engines, so only its presence is
    // checked.
    QVERIFY(!user.requests().first().text.isEmpty());
    QCOMPARE(state(), QStringLiteral("1|10000000|0"));
    QCOMPARE(item("DUP1", "\"Description1\""), QStringLiteral("Saved elsewhere"));
    QCOMPARE(e->values.description1, QStringLiteral("Typed here"));
    QCOMPARE(m_refreshes, 0);
    e->values.code = "DUP2";
    QVERIFY(e->BtnOkClick());
    // DUP2 gets the first number, 10000001, which shows that the refused attempt did not use it
    // up.
    QCOMPARE(item("DUP2", "\"Description1\", \"Barcode\""), QStringLiteral("Typed here|10000001"));
}

// Each write of the save refused in turn (the barcode counter, the item, the tracker row): everything
// rolled back, the values kept; once the cause is gone the same values save with the first number.
void TstQuickEntry::failedWrite_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("operation");
    // The rows follow the order of the writes. The later the refusal, the more has to be undone:
    // in the third row the counter and the item were already written.
    QTest::newRow("1: barcode counter") << KvelDef::TableName << "UPDATE";
    QTest::newRow("2: item") << KvelItm::TableName << "INSERT";
    QTest::newRow("3: tracker row") << KvelTrk::TableName << "INSERT";
}

void TstQuickEntry::failedWrite()
{
    QFETCH(QString, table);
    QFETCH(QString, operation);
    // Kept in a variable because failWrites and stopFailing both take a plain pointer into it.
    const QByteArray tableName = table.toLatin1();
    failWrites(tableName.constData(), operation.toLatin1().constData());
    // Taken after the trigger was created: the SQLite dump includes triggers, so an earlier one
    // could not equal the one taken after the failed save.
    const QString before = dump();
    // Makes sure the dump really holds data; two empty dumps would compare equal and prove
    // nothing.
    QVERIFY(before.contains("10000000"));
    auto e = entry();
    e->values.code = "NEW1";
    e->values.description1 = "Typed";
    e->values.regPrice = money("2.50");
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QVERIFY(!e->BtnOkClick());
    QCOMPARE(user.requests().size(), 1);
    QVERIFY2(user.requests().first().text.contains("disc full"), qPrintable(user.requests().first().text));
    QCOMPARE(state(), QStringLiteral("0|10000000|0"));
    QCOMPARE(dump(), before);
    QCOMPARE(e->values.description1, QStringLiteral("Typed"));
    stopFailing(tableName.constData());
    // The same entry is used again without retyping, so a value lost in the failure would show in
    // the stored row.
    QVERIFY(e->BtnOkClick());
    QCOMPARE(item("NEW1", "\"Description1\", \"Barcode\""), QStringLiteral("Typed|10000001"));
    QCOMPARE(state(), QStringLiteral("1|10000001|1"));
}

// "Next": the number after the highest code of the prefix, unsearched; the category follows.
void TstQuickEntry::nextCode()
{
    // The code is six characters long with two for the category, which leaves four digits: AB0007
    // is followed by AB0008.
    db.setDefaults({{KvelDef::CatLength, 2}, {KvelDef::ItemLength, 6}});
    db.add(KvelCat::TableName, {{KvelCat::Code, "AB"}});
    addItem("AB0007", 0);
    auto e = entry();
    e->values.code = "AB";
    ScriptedDialogAnswerer user;
    QVERIFY(e->nextCode());
    QCOMPARE(e->values.code, QStringLiteral("AB0008"));
    QCOMPARE(e->values.category1, QStringLiteral("AB"));
}

void TstQuickEntry::updateDescriptions()
{
    db.add(KvelCat::TableName, {{KvelCat::Code, "CAT"}, {KvelCat::Description1, "Cat one"}, {KvelCat::Description2, "Cat two"}});
    // The category and its subcategory have different texts, so the result tells which row was
    // used.
    db.add(KvelDes::TableName, {{KvelDes::Category, "CAT"}, {KvelDes::SubCategory, "SUB"}, {KvelDes::Description1, "Sub one"},
                                {KvelDes::Description2, "Sub two"}, {"AddDescription3", "Third"}});
    auto e = entry();
    e->values.category1 = "CAT";
    e->values.category2 = "SUB";
    e->BtnUpdateClick();
    // The subcategory's row wins over the category's. Index 2 holds AddDescription3.
    QCOMPARE(e->values.description1 + "|" + e->values.description2 + "|" + e->values.addDescriptions[2],
             QStringLiteral("Sub one|Sub two|Third"));
    // With no row for this subcategory, the texts of the category are used, and they replace those
    // filled in before.
    e->values.category2 = "NONE";
    e->BtnUpdateClick();
    QCOMPARE(e->values.description1 + "|" + e->values.description2, QStringLiteral("Cat one|Cat two"));
    QCOMPARE(e->subCategoryCodes("CAT"), QStringList {"SUB"});
}

// Under a cell: borderless, 689 x 319, the supplier hidden, the retail level's editor white on red.
void TstQuickEntry::windowAt()
{
    db.setDefaults({{KvelDef::RetailPrice, 1}});
    TAddItemForm form(*db.data, {.userName = "Clerk", .itmAdd = true});
    QVERIFY(form.prepareAt("NEW9", 40, 20, 100));
    // The window is only prepared up to here, not shown, so its geometry and flags can be read
    // without running the dialog.
    QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(form.size(), QSize(TAddItemForm::ClientWidth, TAddItemForm::ClientHeight));
    // Left edge of the cell, and two pixels under it: 100 + 20 + 2 = 122.
    QCOMPARE(form.pos(), QPoint(40, 122));
    // Asks for isHidden because isVisible would be false for every control while the window itself
    // is not shown.
    QVERIFY(form.supplierBox()->isHidden());
    QCOMPARE(form.itemCode()->text(), QStringLiteral("NEW9"));
    QVERIFY(form.priceEditor(1)->styleSheet().contains("background: red"));
    QVERIFY(form.priceEditor(0)->styleSheet().isEmpty());
    QCOMPARE(form.windowTitle(), QStringLiteral("Enter New Item"));

    shot(form, "quickentry-at");
    // OK through the window: the typed values stored, the dialog accepted. The code editor still has the
    // focus when the window closes: losing it then checks nothing (the code is the new item's by now).
    form.show();
    // The code editor can take the focus only in an active window, and the test needs it to have
    // the focus when the dialog closes.
    QApplication::setActiveWindow(&form);
    form.itemCode()->setFocus();
    form.priceEditor(1)->setText("4.50");
    // Typed as keys, so NEW9 becomes NEW9X and the row read below shows that the edited code is
    // saved, not the one handed in.
    QTest::keyClicks(form.itemCode(), "X");
    ScriptedDialogAnswerer user;
    user.press('Y'); // no description
    form.BtnOkClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // Only the editor of level 1 was filled; its 4.50 reaches all three prices as 45000.
    QCOMPARE(item("NEW9X", "\"RegularPrice\", \"MSRPrice\", \"WholesalePrice\""), QStringLiteral("45000|45000|45000"));
}

// For an imported code: an existing item read-only under "Item File", a new one with the supplier box.
void TstQuickEntry::windowForCode()
{
    addItem("OLD1", 0, {{KvelItm::Description1, "Stored mug"}, {KvelItm::RegularPrice, 7.25}});
    db.add(KvelSup::TableName, {{KvelSup::Code, "SUP1"}, {KvelSup::Name, "Supplier one"}});
    {
        TAddItemForm form(*db.data, {.userName = "Clerk", .itmAdd = true});
        QVERIFY(form.prepareForCode("OLD1"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Item File"));
        QVERIFY(!form.mainPanel()->isEnabled() && !form.descriptionsPanel()->isEnabled() && !form.okButton()->isEnabled());
        QCOMPARE(form.priceEditor(0)->text(), QStringLiteral("7.25"));
        // With a frame the window has its own fixed height, unlike the borderless one under a
        // cell.
        QCOMPARE(form.size(), QSize(TAddItemForm::ClientWidth, TAddItemForm::FramedHeight));
        QVERIFY(!(form.windowFlags() & Qt::FramelessWindowHint));
        shot(form, "quickentry-itemfile");
    }
    TAddItemForm form(*db.data, {.userName = "Clerk", .itmAdd = true});
    QVERIFY(form.prepareForCode("NEW2"));
    QVERIFY(!form.viewOnly());
    QCOMPARE(form.windowTitle(), QStringLiteral("Enter New Item"));
    QVERIFY(!form.supplierBox()->isHidden());
    // Index 1 is the only supplier stored, so the entry before it in the list is not a supplier.
    // Choosing it must also fill in the name.
    form.supplierBox()->setCurrentIndex(1);
    QCOMPARE(form.supplierName()->text(), QStringLiteral("Supplier one"));
    shot(form, "quickentry-forcode");
    // The default level is 0 here, so this is the price that keeps the zero question away; the
    // single Yes below answers for the missing description.
    form.priceEditor(0)->setText("1.00");
    ScriptedDialogAnswerer user;
    user.press('Y');
    form.BtnOkClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(item("NEW2", "\"Supplier\""), QStringLiteral("SUP1"));
}

QTEST_MAIN(TstQuickEntry)
#include "tst_quickentry.moc"
