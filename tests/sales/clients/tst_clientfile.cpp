// The client file on SQLite or, built as tst_clientfile_pg, on the PostgreSQL test cluster: the view by
// variant and rights, refused rights, the save question, a new client's defaults, names capitalised and
// telephones stored as digits, the blank telephone, a telephone on file typed into a new client, the
// tracker rows, deletes that ask about sales and layaways, the history ranges, what the history rows
// open, the report requests and the label queue, and saves and deletes a database rule refuses; rows
// read back with the engine's own client.
#include "../../inventory/InventoryTestDatabase.h"
#include "ClientFile.h"
#include "MemoryTables.h"
#include "ProgramSettings.h"
#include "ScriptedDialogAnswerer.h"

#include <QSignalSpy>

namespace {

// The ten values are positional, so a right added to ClientRights needs its own true here. Tests
// that refuse something copy this set and turn one right off.
constexpr ClientRights AllRights {true, true, true, true, true, true, true, true, true, true};

// One database per test with three clients of store 0: 5145550001 and 5145550003 active,
// 5145550002 inactive. Tests rely on the telephone order: a file opens on 5145550001 and next()
// leads to 5145550002. Declare the fixture before the file that make() returns, so that the file
// is destroyed first; it works on the fixture's database and calls back into the fixture.
struct ClientFixture {
    explicit ClientFixture(int variant = 1, ClientRights rights = AllRights)
        : db({KvelCus::dictionary(), KvelSal::dictionary(), KvelLay::dictionary(), KvelRep::dictionary()}, true,
            {{KvelDef::CusLanguage, 2}, {KvelDef::PrintCusLabels, true}, {KvelDef::CusPointSystem, true}})
    {
        // These rows fix the expected counts: 3 clients unfiltered, 2 with the active filter on.
        // City is left out, which is why a dropped edit reads back as an empty city.
        auto cus = OpenTestTable(*db.base.db, KvelCus::TableName);
        AddTestRow(*cus, {{KvelCus::Telephone1, "5145550001"}, {KvelCus::StoreNo, 0}, {KvelCus::Name, "Marie Roy"}, {KvelCus::Active, true}});
        AddTestRow(*cus, {{KvelCus::Telephone1, "5145550002"}, {KvelCus::StoreNo, 0}, {KvelCus::Name, "Paul Old"}, {KvelCus::Active, false}});
        AddTestRow(*cus, {{KvelCus::Telephone1, "5145550003"}, {KvelCus::StoreNo, 0}, {KvelCus::Name, "Anne Gagnon"}, {KvelCus::Active, true}});
        // The database pointer is borrowed from db, which keeps ownership.
        setup = {.db = db.base.db.get(), .variant = variant, .rights = rights, .tracker = db.trackerTables(), .userName = "ADMIN"};
        // Both flags are globals shared by the tests in this process. Clearing them here keeps a
        // test that stopped halfway with them set from changing the next one.
        SaveConfirmed = AutoPosting = false;
    }
    // Rights and variant come from setup as it stands at this call. The notifier is attached after
    // open(), so refreshes counts what the test does and not what opening does.
    std::unique_ptr<ClientFile> make()
    {
        auto f = std::make_unique<ClientFile>(setup);
        f->open();
        // The lambda holds the fixture's address, so the fixture must neither move nor go away
        // while the file lives.
        f->setRefreshNotifier([this] { ++refreshes; });
        return f;
    }
    void sql(const QString& statement) const { db.base.query(statement); }
    // The arguments are pasted into the statement unescaped, so pass plain literals without
    // quotes. addSale(1, "5145550001", 0, "2026-01-02") ends in VALUES (1, 0, '5145550001',
    // '2026-01-02', 10).
    void addSale(int receipt, const char* telephone, int store = 0, const char* date = "2026-01-05")
    {
        sql(QStringLiteral("INSERT INTO \"KvelSal\" (\"ReceiptNo\", \"StoreNo\", \"Telephone\", \"Date\", \"SubTotal\") "
                           "VALUES (%1, %2, '%3', '%4', 10)")
                .arg(receipt).arg(store).arg(QLatin1String(telephone), QLatin1String(date)));
    }
    // The store is fixed at 0, the store of the fixture's clients. With both flags left out the
    // layaway is open.
    void addLayaway(int control, const char* telephone, bool completed = false, bool cancelled = false)
    {
        sql(QStringLiteral("INSERT INTO \"KvelLay\" (\"ControlNo\", \"StoreNo\", \"Telephone\", \"Completed\", \"Cancelled\") "
                           "VALUES (%1, 0, '%2', %3, %4)")
                .arg(control).arg(QLatin1String(telephone), boolSql(completed), boolSql(cancelled)));
    }
    // The number fills two columns, bare for RepairNo and quoted for RepairStr, so "77" is written
    // as 77 and '77'. The text must therefore be a valid number.
    void addRepair(const char* repairNo, const char* telephone)
    {
        sql(QStringLiteral("INSERT INTO \"KvelRep\" (\"RepairNo\", \"RepairStr\", \"StoreNo\", \"Telephone\") VALUES (%1, '%1', 0, '%2')")
                .arg(QLatin1String(repairNo), QLatin1String(telephone)));
    }
    // PostgreSQL takes no bare 1 or 0 for a boolean column, while SQLite keeps booleans as
    // integers, so the literal depends on the engine.
    static QString boolSql(bool on)
    {
        return LoginTestDatabase::postgres() ? (on ? QStringLiteral("true") : QStringLiteral("false"))
                                             : (on ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // Sorted by telephone so that two readings compare row by row and the first row is the lowest
    // number. A change outside these four columns does not show in a before and after comparison.
    QStringList clients() const
    {
        return db.base.query(QStringLiteral("SELECT \"Telephone1\", \"Name\", \"City\", \"UserName\" FROM \"KvelCus\" ORDER BY \"Telephone1\""));
    }
    // The count comes back as text, hence the comparisons with "3" rather than 3.
    QString count(const char* table) const
    {
        return db.base.value(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(table)));
    }
    // Makes the engine refuse every change of the table, as a rule of the database would.
    void refuseChanges(const char* table, const char* what) const
    {
        // PostgreSQL triggers call a function, which must exist first; SQLite carries the body in
        // the trigger itself. The names are fixed and the PostgreSQL function outlives
        // allowChanges(), so call this once per fixture.
        if (LoginTestDatabase::postgres()) {
            // The function needs no RETURN because the exception ends it. Its text is what
            // ruleRefusesSave looks for in the error dialog, so both engines must raise the same
            // words.
            sql(QStringLiteral("CREATE FUNCTION kvel_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused by rule'; END $$ LANGUAGE plpgsql"));
            sql(QStringLiteral("CREATE TRIGGER kvel_refuse BEFORE %1 ON \"%2\" FOR EACH ROW EXECUTE FUNCTION kvel_refuse()")
                    .arg(QLatin1String(what), QLatin1String(table)));
        } else {
            sql(QStringLiteral("CREATE TRIGGER kvel_refuse BEFORE %1 ON \"%2\" BEGIN SELECT RAISE(ABORT, 'refused by rule'); END")
                    .arg(QLatin1String(what), QLatin1String(table)));
        }
    }
    // PostgreSQL names a trigger together with its table. In SQLite the trigger name alone is
    // enough, so the table goes unused there.
    void allowChanges(const char* table) const
    {
        sql(LoginTestDatabase::postgres() ? QStringLiteral("DROP TRIGGER kvel_refuse ON \"%1\"").arg(QLatin1String(table))
                                          : QStringLiteral("DROP TRIGGER kvel_refuse"));
    }
    // Declared before setup, which points into it.
    InventoryTestDatabase db;
    ClientFileSetup setup;
    // Counts calls of the refresh notifier. Tests compare it with the number of changes that went
    // through, so refused and dropped changes must leave it alone.
    int refreshes = 0;
};

enum class Action { Add, Modify, Delete };

} // namespace

// Lets Qt Test carry Action in a data column and fetch it back. The macro has to stand outside the
// namespace.
Q_DECLARE_METATYPE(Action)

class TstClientFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init() before every test function and data row, so the engine check also stands
    // in front of tests that open no table.
    void init() { SKIP_WITHOUT_TEST_ENGINE(); }
    void viewByVariantAndRights_data();
    void viewByVariantAndRights();
    void refusedRights_data();
    void refusedRights();
    void saveQuestion_data();
    void saveQuestion();
    void newClientStored();
    void blankTelephoneRefused();
    void telephoneOnFileTyped_data();
    void telephoneOnFileTyped();
    void trackerRows();
    void deleteAsks_data();
    void deleteAsks();
    void historyRanges();
    void historyRowsToOpen_data();
    void historyRowsToOpen();
    void reportsAndLabel();
    void filterAndStatus();
    void locateClient();
    void ruleRefusesSave();
    void ruleRefusesDelete();
};

// The expected values follow two rules: layaways need the right and a variant other than 3, and
// the store number shows in variant 3 whatever the rights. Variants 0 and 1 are expected to agree.
void TstClientFile::viewByVariantAndRights_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("granted");
    QTest::addColumn<bool>("layaways");
    QTest::addColumn<bool>("storeNo");
    QTest::newRow("variant 3, every right: no layaways, store shown") << 3 << true << false << true;
    QTest::newRow("variant 3, no right") << 3 << false << false << true;
    QTest::newRow("variant 1, every right") << 1 << true << true << false;
    QTest::newRow("variant 1, no right") << 1 << false << false << false;
    QTest::newRow("variant 0, every right") << 0 << true << true << false;
    QTest::newRow("variant 0, no right") << 0 << false << false << false;
}

// Calls ApplyClientRights directly, with no fixture or file, since the view depends on just the
// variant and the rights.
void TstClientFile::viewByVariantAndRights()
{
    QFETCH(int, variant);
    QFETCH(bool, granted);
    QFETCH(bool, layaways);
    QFETCH(bool, storeNo);
    const ClientView v = ApplyClientRights(variant, granted ? AllRights : ClientRights {});
    QCOMPARE(v.detailsTab, granted);
    QCOMPARE(v.statisticsTab, granted);
    QCOMPARE(v.monthlyTab, granted);
    QCOMPARE(v.transactionsTab, granted);
    QCOMPARE(v.layawaysTab, layaways);
    // Repairs have no right of their own here: the tab is expected even when every right is off.
    QCOMPARE(v.repairsTab, true);
    QCOMPARE(v.reports, granted);
    QCOMPARE(v.labelItem, granted);
    QCOMPARE(v.panelsEnabled, granted);
    QCOMPARE(v.storeNo, storeNo);
    // Each right reaches its own part only.
    ClientRights one;
    one.statistics = true;
    const ClientView s = ApplyClientRights(variant, one);
    QVERIFY(s.statisticsTab && !s.detailsTab && !s.monthlyTab && !s.transactionsTab && !s.reports && !s.panelsEnabled);
    one = {};
    one.layaways = true;
    // The right alone is not enough in variant 3, which hides layaways even from a user who holds
    // it.
    QCOMPARE(ApplyClientRights(variant, one).layawaysTab, variant != 3);
}

void TstClientFile::refusedRights_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("message");
    QTest::newRow("add") << Action::Add << "You do NOT have permission to add a client.";
    QTest::newRow("modify") << Action::Modify << "You do NOT have permission to modify a client.";
    QTest::newRow("delete") << Action::Delete << "You do NOT have permission to delete.";
}

// Takes away one right and leaves the other nine, so a refusal can come from that right alone.
// Adding and deleting abort with EAbort, while a refused change lets the move finish without an
// exception.
void TstClientFile::refusedRights()
{
    QFETCH(Action, action);
    QFETCH(QString, message);
    ClientRights rights = AllRights;
    (action == Action::Add ? rights.add : action == Action::Modify ? rights.modify : rights.remove) = false;
    ClientFixture f(1, rights);
    const QStringList before = f.clients();
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto file = f.make();
    if (action == Action::Add) {
        QVERIFY_THROWS_EXCEPTION(EAbort, file->insertRecord());
        QVERIFY(!file->entryMode());
    } else if (action == Action::Modify) {
        // The refused change is dropped and the move that settled it goes ahead.
        file->editor().setValue(KvelCus::City, "Laval");
        file->next();
        QVERIFY(!file->isEditing());
        QCOMPARE(file->currentTelephone(), QStringLiteral("5145550002"));
    } else {
        QVERIFY_THROWS_EXCEPTION(EAbort, file->deleteRecord());
    }
    // Exactly one dialog, the refusal itself. For Modify this also proves that the save question
    // is not asked before the user is turned away.
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests()[0].text, message);
    QCOMPARE(f.clients(), before);
    QCOMPARE(f.db.trackerRows(), QStringList {});
    QCOMPARE(f.refreshes, 0);
}

// The city column is what the database should hold afterwards. Empty means the edit was dropped,
// and the test takes its tracker and refresh expectations from that too.
void TstClientFile::saveQuestion_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("city");
    QTest::newRow("no: dropped, the move goes on") << "N" << "";
    QTest::newRow("yes: stored") << "Y" << "Laval";
}

// Moving off an edited record is what raises the question. Either answer lets the move finish on
// 5145550002; they differ in whether the row, the tracker and the refresh count change.
void TstClientFile::saveQuestion()
{
    QFETCH(QString, answer);
    QFETCH(QString, city);
    ClientFixture f;
    ScriptedDialogAnswerer user;
    // The answer is queued before the move because the dialog is answered while next() is still
    // running.
    user.press(answer.at(0));
    auto file = f.make();
    file->editor().setValue(KvelCus::City, "Laval");
    file->next();
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests()[0].caption, QStringLiteral("Confirmation"));
    QCOMPARE(user.requests()[0].lines(), (QStringList {"Client record is not saved.", "Do you wish to save?"}));
    QCOMPARE(file->currentTelephone(), QStringLiteral("5145550002"));
    QCOMPARE(f.db.base.value(QStringLiteral("SELECT \"City\" FROM \"KvelCus\" WHERE \"Telephone1\" = '5145550001'")), city);
    QCOMPARE(f.db.trackerRows(), city.isEmpty() ? QStringList {} : QStringList {"202|5145550001|Client is modified."});
    QCOMPARE(f.refreshes, city.isEmpty() ? 0 : 1);
}

// Follows a new client from insertRecord() to the stored row. The language, label and point system
// defaults come from the settings given in the fixture's constructor, for example CusLanguage 2.
void TstClientFile::newClientStored()
{
    // Without the right to change clients, a new one may still be added.
    ClientRights rights = AllRights;
    rights.modify = false;
    ClientFixture f(1, rights);
    ScriptedDialogAnswerer user;
    auto file = f.make();
    file->insertRecord();
    RecordEditor& e = file->editor();
    QCOMPARE(e.value(KvelCus::Active).toBool(), true);
    QCOMPARE(e.value(KvelCus::Language).toInt(), 2);
    QCOMPARE(e.value(KvelCus::PrintLabels).toBool(), true);
    QCOMPARE(e.value(KvelCus::PointSystem).toBool(), true);
    QCOMPARE(e.value(KvelCus::DateEntered).toDate(), QDate::currentDate());
    // A new client has had no invoice, so the date must stay null rather than take today's date
    // like DateEntered.
    QVERIFY(!e.value(KvelCus::LastInvDate).isValid());
    QCOMPARE(e.text(KvelCus::UserName), QStringLiteral("ADMIN"));
    e.setValue(KvelCus::Telephone1, "5145551234");
    e.setValue(KvelCus::Name, "jean tremblay");
    // Read before posting: the capitals are put in when the value is set, not when the row is
    // stored.
    QCOMPARE(e.text(KvelCus::Name), QStringLiteral("Jean Tremblay"));
    file->postRecord();
    QVERIFY(!file->entryMode());
    // StoreNo is not set by the test, so the 0 comes from the file. Joining with || gives null
    // when one part is null, so a column left empty would fail the comparison as well.
    QCOMPARE(f.db.base.value(QStringLiteral("SELECT \"Telephone1\" || '|' || \"Name\" || '|' || \"StoreNo\" || '|' || \"Language\" "
                                            "FROM \"KvelCus\" WHERE \"Telephone1\" = '5145551234'")),
        QStringLiteral("5145551234|Jean Tremblay|0|2"));
    QCOMPARE(f.db.base.value(QStringLiteral("SELECT \"DateEntered\" FROM \"KvelCus\" WHERE \"Telephone1\" = '5145551234'")),
        QDate::currentDate().toString(Qt::ISODate));
    QCOMPARE(f.db.trackerRows(), QStringList {"201|5145551234|Client is added."});
    // postRecord() counts as the user's confirmation, so the save question that a move would raise
    // does not appear.
    QCOMPARE(user.requests().size(), 0);
}

// Three spaces must count as blank. After the refusal the entry stays open with the typed name,
// and focus is asked for on the telephone field so the user can correct it.
void TstClientFile::blankTelephoneRefused()
{
    ClientFixture f;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto file = f.make();
    // The spy is connected before the insert, which may ask for focus itself; the check below
    // therefore looks at the last request.
    QSignalSpy focus(file.get(), &MasterFile::focusRequested);
    file->insertRecord();
    file->editor().setValue(KvelCus::Name, "No Telephone");
    file->editor().setValue(KvelCus::Telephone1, "   ");
    QVERIFY_THROWS_EXCEPTION(EAbort, file->postRecord());
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests()[0].caption, QStringLiteral("Error"));
    QCOMPARE(user.requests()[0].text, QStringLiteral("Client Telephone can not blank"));
    QCOMPARE(focus.last().at(0).toString(), QStringLiteral("Telephone1"));
    QVERIFY(file->entryMode());
    QCOMPARE(file->editor().text(KvelCus::Name), QStringLiteral("No Telephone"));
    QCOMPARE(f.count(KvelCus::TableName), QStringLiteral("3"));
    QCOMPARE(f.db.trackerRows(), QStringList {});
}

// The trailing spaces in the first row check that the number is trimmed before the lookup. The
// filter should go off just where it would hide the client found.
void TstClientFile::telephoneOnFileTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("jumped");
    QTest::addColumn<bool>("filterAfter");
    QTest::newRow("inactive client: the filter goes off") << "5145550002  " << true << false;
    QTest::newRow("active client: the filter stays") << "5145550003" << true << true;
    QTest::newRow("not on file: still a new client") << "4505550000" << false << true;
}

// TelephoneExit() returns true when the number belongs to a client on file. The new entry is then
// given up and the file moves to that client, with no question and nothing stored.
void TstClientFile::telephoneOnFileTyped()
{
    QFETCH(QString, typed);
    QFETCH(bool, jumped);
    QFETCH(bool, filterAfter);
    ClientFixture f;
    ScriptedDialogAnswerer user;
    auto file = f.make();
    file->setFilterOn(true);
    // The filter hides 5145550002, leaving 2 of the 3 clients. That hidden client is the one the
    // first data row types.
    QCOMPARE(file->CusFile().recordCount(), 2);
    file->insertRecord();
    file->editor().setValue(KvelCus::Telephone1, typed);
    QCOMPARE(file->TelephoneExit(typed), jumped);
    QCOMPARE(file->entryMode(), !jumped);
    QCOMPARE(file->filterOn(), filterAfter);
    if (jumped)
        QCOMPARE(file->currentTelephone(), typed.trimmed());
    QCOMPARE(f.count(KvelCus::TableName), QStringLiteral("3"));
    QCOMPARE(user.requests().size(), 0);
}

// Five changes are made: add, modify and delete by the user, then a save and a delete with
// AutoPosting on. All five refresh the windows, but three write tracker rows, with codes 201, 202
// and 203.
void TstClientFile::trackerRows()
{
    ClientFixture f;
    ScriptedDialogAnswerer user;
    auto file = f.make();
    file->insertRecord();
    file->editor().setValue(KvelCus::Telephone1, "8195550009");
    file->postRecord();
    file->editor().setValue(KvelCus::City, "Gatineau");
    file->postRecord();
    // The client just added has no sales or layaways, so the delete asks nothing.
    file->deleteRecord();
    // Code that posts clients by itself writes no tracker rows but still tells the windows.
    file->CusFile().first();
    file->editor().setValue(KvelCus::City, "Auto");
    // SaveConfirmed answers the save question in advance and AutoPosting marks the change as made
    // by the program.
    SaveConfirmed = AutoPosting = true;
    QCOMPARE(file->save(SaveOrigin::Program), MasterFile::SaveOutcome::Saved);
    // Set again so that the delete runs with the flag on, whatever state the save left it in.
    AutoPosting = true;
    file->deleteRecord();
    AutoPosting = false;
    QCOMPARE(f.db.trackerRows(), (QStringList {"201|8195550009|Client is added.", "202|8195550009|Client is modified.",
                                     "203|8195550009|Client is deleted."}));
    QCOMPARE(f.refreshes, 5);
    QCOMPARE(user.requests().size(), 0);
}

// Each letter in answers replies to one question, in the order of asked. A completed layaway
// raises the question just as an open one does, and repairs raise none.
void TstClientFile::deleteAsks_data()
{
    QTest::addColumn<bool>("sale");
    QTest::addColumn<int>("layaway"); // 0 none, 1 open, 2 completed
    QTest::addColumn<bool>("repair");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("deleted");
    const QString sal = QStringLiteral("Client has sale transactions.");
    const QString lay = QStringLiteral("Client has outstanding Layaways.");
    QTest::newRow("nothing recorded: no question") << false << 0 << false << "" << QStringList {} << true;
    QTest::newRow("only repairs: no question") << false << 0 << true << "" << QStringList {} << true;
    QTest::newRow("sales, no") << true << 0 << false << "N" << QStringList {sal} << false;
    QTest::newRow("sales, yes") << true << 0 << false << "Y" << QStringList {sal} << true;
    QTest::newRow("completed layaway, no") << false << 2 << false << "N" << QStringList {lay} << false;
    QTest::newRow("open layaway, yes") << false << 1 << false << "Y" << QStringList {lay} << true;
    // Sales are asked about first. Yes there only leads on to the layaway question, where No still
    // stops the delete.
    QTest::newRow("sales and layaway, yes then no") << true << 2 << true << "YN" << QStringList {sal, lay} << false;
    QTest::newRow("sales and layaway, both yes") << true << 1 << true << "YY" << QStringList {sal, lay} << true;
}

// Gives the first client the history its row asks for, then checks the questions, the outcome and
// that the history tables keep their row counts.
void TstClientFile::deleteAsks()
{
    QFETCH(bool, sale);
    QFETCH(int, layaway);
    QFETCH(bool, repair);
    QFETCH(QString, answers);
    QFETCH(QStringList, asked);
    QFETCH(bool, deleted);
    ClientFixture f;
    // The other client's history never counts.
    f.addSale(90, "5145550003");
    f.addLayaway(91, "5145550003");
    if (sale)
        f.addSale(1, "5145550001");
    if (layaway)
        f.addLayaway(2, "5145550001", layaway == 2);
    if (repair)
        f.addRepair("1", "5145550001");
    // Taken after the rows are added and before the delete, so the final comparison shows what the
    // delete did to the history.
    const QStringList counts {f.count(KvelSal::TableName), f.count(KvelLay::TableName), f.count(KvelRep::TableName)};
    ScriptedDialogAnswerer user;
    for (QChar a : answers)
        user.press(a);
    auto file = f.make();
    QCOMPARE(file->currentTelephone(), QStringLiteral("5145550001"));
    if (deleted)
        file->deleteRecord();
    else
        QVERIFY_THROWS_EXCEPTION(EAbort, file->deleteRecord());
    QStringList firstLines;
    for (const DialogRequest& r : user.requests()) {
        firstLines << r.lines().first();
        QCOMPARE(r.caption, QStringLiteral("Warning"));
        QCOMPARE(r.dlgType, QStringLiteral("?"));
        QCOMPARE(r.lines().mid(1), (QStringList {"KVEL recommends you to deactivate the client instead of deleting.",
                                       "Do you still wish to delete the client?"}));
        // The layaway question puts No first.
        QCOMPARE(r.buttons.first(), r.lines().first().contains(QStringLiteral("Layaways")) ? QStringLiteral("&No") : QStringLiteral("&Yes"));
    }
    QCOMPARE(firstLines, asked);
    QCOMPARE(user.unexpected(), 0);
    // The list is sorted, so 5145550001 leads it while it exists; once deleted, the first row is
    // 5145550002.
    QCOMPARE(f.clients().first().startsWith(QStringLiteral("5145550001|")), !deleted);
    QCOMPARE(f.db.trackerRows(), deleted ? QStringList {"203|5145550001|Client is deleted."} : QStringList {});
    // Nothing else goes with the client.
    QCOMPARE((QStringList {f.count(KvelSal::TableName), f.count(KvelLay::TableName), f.count(KvelRep::TableName)}), counts);
}

// Compares the rows the file shows for a client with a count taken by the engine itself. Telephone
// and store together identify a client, so receipt 4 of store 1 must stay out.
void TstClientFile::historyRanges()
{
    ClientFixture f;
    f.addSale(1, "5145550001", 0, "2026-01-02");
    f.addSale(2, "5145550001", 0, "2026-03-09");
    f.addSale(3, "5145550003", 0, "2026-04-01");
    f.addSale(4, "5145550001", 1, "2026-05-01"); // another store's client of that number
    f.addLayaway(10, "5145550001");
    f.addLayaway(11, "5145550001", true);
    f.addLayaway(12, "5145550003");
    f.addRepair("1", "5145550003");
    auto file = f.make();
    // Store 0 is fixed because the clients visited below belong to it. The telephone is read at
    // each call, so the count follows the file's current client.
    const auto held = [&](const char* table, const char* telephoneField) {
        return f.db.base.value(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = '%3' AND \"StoreNo\" = 0")
                                   .arg(QLatin1String(table), QLatin1String(telephoneField), file->currentTelephone()))
            .toLongLong();
    };
    // Expected sales, layaways and repairs are 2, 2, 0 for the first number, 1, 1, 1 for the
    // second and none for the third. The client without history comes last, so rows left over from
    // the one before would show.
    for (const char* telephone : {"5145550001", "5145550003", "5145550002"}) {
        QVERIFY(file->locateClient(QLatin1String(telephone), 0));
        file->ShowClientSales();
        file->ShowClientLayaways();
        file->ShowClientRepairs();
        QCOMPARE(file->CusTrn().recordCount(), held(KvelSal::TableName, KvelSal::Telephone));
        QCOMPARE(file->CusLay().recordCount(), held(KvelLay::TableName, KvelLay::Telephone));
        QCOMPARE(file->CusRep().recordCount(), held(KvelRep::TableName, KvelRep::Telephone));
    }
    QVERIFY(file->locateClient(QStringLiteral("5145550001"), 0));
    file->ShowClientSales();
    file->ShowClientLayaways();
    // Each on its last row: the latest sale, the highest control number.
    QCOMPARE(file->saleToOpen()->receiptNo, QStringLiteral("2"));
    QCOMPARE(file->layawayToOpen()->controlNo, 11);
}

// clearFilter tells the caller whether the layaway filter must go off for the row to be seen. It
// is expected for a completed or a cancelled layaway, not for an open one.
void TstClientFile::historyRowsToOpen_data()
{
    QTest::addColumn<bool>("completed");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("clearFilter");
    QTest::newRow("open layaway: the filter shows it") << false << false << false;
    QTest::newRow("completed") << true << false << true;
    QTest::newRow("cancelled") << false << true << true;
}

void TstClientFile::historyRowsToOpen()
{
    QFETCH(bool, completed);
    QFETCH(bool, cancelled);
    QFETCH(bool, clearFilter);
    ClientFixture f;
    f.addSale(7, "5145550003");
    f.addLayaway(4000, "5145550003", completed, cancelled);
    f.addRepair("77", "5145550003");
    auto file = f.make();
    file->ShowClientSales();
    file->ShowClientLayaways();
    file->ShowClientRepairs();
    // With an empty history there is no row to open, so the result must be empty rather than a
    // record with blank numbers.
    QVERIFY(!file->saleToOpen()); // the first client has none
    QVERIFY(!file->layawayToOpen());
    QVERIFY(!file->repairToOpen());
    QVERIFY(file->locateClient(QStringLiteral("5145550003"), 0));
    // The histories are shown again after the move so that they cover the new current client.
    file->ShowClientSales();
    file->ShowClientLayaways();
    file->ShowClientRepairs();
    QCOMPARE(file->saleToOpen()->receiptNo, QStringLiteral("7"));
    QCOMPARE(file->layawayToOpen()->controlNo, 4000);
    QCOMPARE(file->layawayToOpen()->clearFilter, clearFilter);
    QCOMPARE(file->repairToOpen()->repairNo, QStringLiteral("77"));
}

void TstClientFile::reportsAndLabel()
{
    QCOMPARE(ClientFile::reportCodeFor(ClientAction::GeneralList), 3010);
    QCOMPARE(ClientFile::reportCodeFor(ClientAction::WorkSheet), 3030);
    QCOMPARE(ClientFile::reportCodeFor(ClientAction::DetailedReport), 3021);
    QCOMPARE(ClientFile::reportCodeFor(ClientAction::HistoryReport), 3051);
    // A label has no report code: 0 stands for none, and the label goes through queueLabel()
    // instead.
    QCOMPARE(ClientFile::reportCodeFor(ClientAction::PrintLabel), 0);
    ClientFixture f;
    auto file = f.make();
    // The queue lives in its own in-memory database, apart from the fixture's, so this part works
    // the same whichever engine is tested.
    Database memory(ConnectionSpec::memory());
    memory.createTable(LblTmpTable::dictionary());
    auto queue = OpenTable(memory, QString::fromLatin1(LblTmpTable::TableName), QString::fromLatin1(SequentialAccessIndex), true);
    // Queues the current client, the first on file, as one row whose Code is the telephone.
    file->queueLabel(*queue);
    QCOMPARE(queue->recordCount(), 1);
    QCOMPARE(queue->value(QStringLiteral("Code")).toString(), QStringLiteral("5145550001"));
}

void TstClientFile::filterAndStatus()
{
    ClientFixture f;
    auto file = f.make();
    QCOMPARE(file->filterText(), QStringLiteral("All Clients"));
    QCOMPARE(file->sortOrderText({}), QStringLiteral("Sort Order: By Client Telephone"));
    QCOMPARE(ClientFile::indexForColumn("Telephone1"), QStringLiteral("By Client Telephone"));
    QCOMPARE(ClientFile::indexForColumn("Name"), QStringLiteral("By Client Name"));
    // City has no sort order of its own, which is reported as an empty name.
    QCOMPARE(ClientFile::indexForColumn("City"), QString());
    QCOMPARE(ClientFile::columnForIndex("By Client Name"), QStringLiteral("Name"));
    QCOMPARE(ClientFile::columnForIndex("By Client Telephone"), QStringLiteral("Telephone1"));
    // The client shown stays when it passes the filter.
    QVERIFY(file->locateClient(QStringLiteral("5145550003"), 0));
    // The button toggles: the first click leaves the 2 active clients, the second brings back all
    // 3. 5145550003 passes the filter, so it must stay current both times.
    file->BtnFilterClick();
    QCOMPARE(file->filterText(), QStringLiteral("Active Clients only"));
    QCOMPARE(file->CusFile().recordCount(), 2);
    QCOMPARE(file->currentTelephone(), QStringLiteral("5145550003"));
    file->BtnFilterClick();
    QCOMPARE(file->CusFile().recordCount(), 3);
    QCOMPARE(file->currentTelephone(), QStringLiteral("5145550003"));
}

// Locating a client shows no dialog. A number not on file returns false and leaves the current
// client in place; a client the filter hides is still found, at the cost of the filter.
void TstClientFile::locateClient()
{
    ClientFixture f;
    ScriptedDialogAnswerer user;
    auto file = f.make();
    file->setFilterOn(true);
    QVERIFY(!file->locateClient(QStringLiteral("9999999999"), 0)); // not on file: silently stays
    QCOMPARE(file->currentTelephone(), QStringLiteral("5145550001"));
    QVERIFY(file->locateClient(QStringLiteral("5145550002"), 0)); // inactive: the filter goes off
    QVERIFY(!file->filterOn());
    QCOMPARE(file->currentTelephone(), QStringLiteral("5145550002"));
    QCOMPARE(user.requests().size(), 0);
}

// The trigger stands for a refusal that comes from the database and not from the file's own
// checks. The engine's message must reach the user, and the edit must stay open with the typed
// city so that nothing is lost.
void TstClientFile::ruleRefusesSave()
{
    ClientFixture f;
    const QStringList before = f.clients();
    f.refuseChanges(KvelCus::TableName, "UPDATE");
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto file = f.make();
    file->editor().setValue(KvelCus::City, "Laval");
    QVERIFY_THROWS_EXCEPTION(EAbort, file->postRecord());
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests()[0].caption, QStringLiteral("Error"));
    QVERIFY2(user.requests()[0].text.contains(QStringLiteral("refused by rule")), qPrintable(user.requests()[0].text));
    QVERIFY(file->isEditing());
    QCOMPARE(file->editor().text(KvelCus::City), QStringLiteral("Laval"));
    QCOMPARE(f.clients(), before);
    QCOMPARE(f.db.trackerRows(), QStringList {});
    QCOMPARE(f.refreshes, 0);
    // The post button's confirmation went with the refused save: a later move asks again.
    f.allowChanges(KvelCus::TableName);
    // The answer is queued only now, after the error message was acknowledged. No drops the edit,
    // so the table still matches the first reading although the trigger is gone.
    user.press('N');
    file->next();
    QCOMPARE(user.requests().size(), 2);
    QCOMPARE(user.requests()[1].lines().first(), QStringLiteral("Client record is not saved."));
    QCOMPARE(f.clients(), before);
}

// The client has no history, so the one dialog is the engine's error and no question comes first.
// The file must stay on the client, with no tracker row or refresh for a delete that did not
// happen.
void TstClientFile::ruleRefusesDelete()
{
    ClientFixture f;
    const QStringList before = f.clients();
    f.refuseChanges(KvelCus::TableName, "DELETE");
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto file = f.make();
    QVERIFY_THROWS_EXCEPTION(EAbort, file->deleteRecord());
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests()[0].caption, QStringLiteral("Error"));
    QCOMPARE(f.clients(), before);
    QCOMPARE(f.db.trackerRows(), QStringList {});
    QCOMPARE(f.refreshes, 0);
    QCOMPARE(file->currentTelephone(), QStringLiteral("5145550001"));
}

// Runs without a GUI application, since the dialogs are answered by ScriptedDialogAnswerer. The
// moc include that follows is needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TstClientFile)
#include "tst_clientfile.moc"
