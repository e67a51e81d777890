// The supplier file on SQLite or, built as tst_supplierfile_pg, on the PostgreSQL test cluster: refused
// rights, a new supplier's defaults, names capitalised, an existing code typed, the blank code, deletes
// that ask about transactions and orders, tracker rows, the view by variant and rights, the report
// requests and the label queue; rows read back with the engine's own client.
#include "../InventoryTestDatabase.h"
#include "MemoryTables.h"
#include "ProgramSettings.h"
#include "ScriptedDialogAnswerer.h"
#include "SupplierFile.h"

#include <QSignalSpy>

namespace {

// The values are positional and follow the member order of SupplierRights. A member added there
// but not here falls back to its own default or to false, and these tests would then run without
// that right.
constexpr SupplierRights AllRights {true, true, true, true, true, true, true, true, true};

// Holds the database, the setup that points into it and the refresh count. The files handed out by
// make() use that database and a callback bound to this object, so the fixture must outlive them
// and must not be moved; each test declares it before its file.
struct SupplierFixture {
    // The settings are chosen so that newSupplierDefaults can recognise them in a new record:
    // language 2, labels on and a ratio of 1.8.
    explicit SupplierFixture(int variant = 4, SupplierRights rights = AllRights, bool tracking = true)
        : db({KvelSup::dictionary(), KvelItr::dictionary(), KvelPos::dictionary()}, tracking,
            {{KvelDef::SupLanguage, 2}, {KvelDef::PrintSupLabels, true}, {KvelDef::DefPriceCostRatio, 1.8}})
    {
        auto sup = OpenTestTable(*db.base.db, KvelSup::TableName);
        // One active and one inactive supplier: the filter leaves 1 record and switching it off
        // gives 2. ACME comes first by code, so a freshly opened file stands on it.
        AddTestRow(*sup, {{KvelSup::Code, "ACME"}, {KvelSup::Name, "Acme Tools"}, {KvelSup::Active, true}});
        AddTestRow(*sup, {{KvelSup::Code, "OLD"}, {KvelSup::Name, "Old Supplies"}, {KvelSup::Active, false}});
        setup = {.db = db.base.db.get(), .variant = variant, .rights = rights, .tracker = db.trackerTables(), .userName = "ADMIN"};
        // Both flags live outside the fixture and outlast a test, so they are reset here;
        // trackerRows sets them to true.
        SaveConfirmed = AutoPosting = false;
    }
    std::unique_ptr<SupplierFile> make()
    {
        auto f = std::make_unique<SupplierFile>(setup);
        f->open();
        // Set after open(), so the count starts at zero for the test's own actions whatever
        // opening does.
        f->setRefreshNotifier([this] { ++refreshes; });
        return f;
    }
    // Reads the table by SQL instead of through the SupplierFile, so a test sees what was stored
    // and not what an editor still holds. A row is one text with its columns split by bars, and an
    // empty telephone leaves two bars together.
    QStringList suppliers() const
    {
        return db.base.query(QStringLiteral("SELECT \"Code\", \"Name\", \"Telephone1\", \"UserName\" FROM \"KvelSup\" ORDER BY \"Code\""));
    }
    InventoryTestDatabase db;
    SupplierFileSetup setup;
    int refreshes = 0;
};

enum class Action { Add, Modify, Delete };

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace that holds Action.
Q_DECLARE_METATYPE(Action)

class TstSupplierFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() before each test function and each data row, so the engine check comes
    // before any fixture is built.
    void init() { SKIP_WITHOUT_TEST_ENGINE(); }
    void refusedRights_data();
    void refusedRights();
    void newSupplierDefaults();
    void nameCapitalised();
    void existingCodeTyped();
    void blankCodeRefused();
    void deleteAsks_data();
    void deleteAsks();
    void trackerRows();
    void viewByVariantAndRights_data();
    void viewByVariantAndRights();
    void reportsAndLabel();
    void filterAndStatus();
};

void TstSupplierFile::refusedRights_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("message");
    QTest::newRow("add") << Action::Add << "You do NOT have permission to add a vendor.";
    QTest::newRow("modify") << Action::Modify << "You do NOT have permission to modify.";
    QTest::newRow("delete") << Action::Delete << "You do NOT have permission to delete.";
}

// Clears one right and tries the action it governs. A refused insert or delete throws EAbort,
// while a refused change returns normally and leaves edit mode. In each case there is one message,
// no tracker row and no refresh.
void TstSupplierFile::refusedRights()
{
    QFETCH(Action, action);
    QFETCH(QString, message);
    SupplierRights rights = AllRights;
    (action == Action::Add ? rights.add : action == Action::Modify ? rights.modify : rights.remove) = false;
    SupplierFixture f(4, rights);
    const QStringList before = f.suppliers();
    ScriptedDialogAnswerer user;
    // The refusal is a plain message and not a question, so no key is scripted with press().
    user.setAcknowledgeMessages(true);
    auto file = f.make();
    if (action == Action::Add) {
        QVERIFY_THROWS_EXCEPTION(EAbort, file->insertRecord());
        QVERIFY(!file->entryMode());
    } else if (action == Action::Modify) {
        file->editor().setValue(KvelSup::City, "Laval");
        file->postRecord();
        QVERIFY(!file->isEditing());
    } else {
        QVERIFY_THROWS_EXCEPTION(EAbort, file->deleteRecord());
    }
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests()[0].text, message);
    QCOMPARE(f.suppliers(), before);
    QCOMPARE(f.db.trackerRows(), QStringList {});
    QCOMPARE(f.refreshes, 0);
}

// Checks the defaults straight after insertRecord(), before anything is typed, and then posts to
// see what reaches the table.
void TstSupplierFile::newSupplierDefaults()
{
    SupplierFixture f;
    ScriptedDialogAnswerer user;
    auto file = f.make();
    file->insertRecord();
    RecordEditor& e = file->editor();
    QCOMPARE(e.value(KvelSup::Active).toBool(), true);
    QCOMPARE(e.value(KvelSup::Language).toInt(), 2);
    QCOMPARE(e.value(KvelSup::PrintLabels).toBool(), true);
    QCOMPARE(e.value(KvelSup::PriceCostRatio).toDouble(), 1.8);
    QCOMPARE(e.value(KvelSup::DateEntered).toDate(), QDate::currentDate());
    // A supplier without an invoice has no value here at all, not a placeholder date.
    QVERIFY(!e.value(KvelSup::LastInvDate).isValid());
    QCOMPARE(e.text(KvelSup::UserName), QStringLiteral("ADMIN"));
    // Typed in lower case on purpose: the queries below look for NSF, so the code must have been
    // put in capitals by the time it is stored.
    e.setValue(KvelSup::Code, "nsf");
    e.setValue(KvelSup::Telephone1, "5145551234");
    file->postRecord();
    // Joining with || gives NULL as soon as one part is NULL, so this single comparison also
    // proves that all three columns were filled. The telephone is stored as bare digits, without a
    // mask.
    QCOMPARE(f.db.base.value(QStringLiteral("SELECT \"Code\" || '|' || \"Telephone1\" || '|' || \"Language\" FROM \"KvelSup\" WHERE \"Code\" = 'NSF'")),
        QStringLiteral("NSF|5145551234|2"));
    QCOMPARE(f.db.base.value(QStringLiteral("SELECT \"DateEntered\" FROM \"KvelSup\" WHERE \"Code\" = 'NSF'")),
        QDate::currentDate().toString(Qt::ISODate));
}

void TstSupplierFile::nameCapitalised()
{
    SupplierFixture f;
    ScriptedDialogAnswerer user;
    auto file = f.make();
    file->insertRecord();
    file->editor().setValue(KvelSup::Code, "NSF");
    file->editor().setValue(KvelSup::Name, "north shore foods");
    // Read before the post: the capitals are put in when the value is set, so the user would see
    // them at once.
    QCOMPARE(file->editor().text(KvelSup::Name), QStringLiteral("North Shore Foods"));
    file->postRecord();
    QVERIFY(f.suppliers().contains(QStringLiteral("NSF|North Shore Foods||ADMIN")));
}

// Leaving the code box with a known code turns the started insert into a move to that supplier. An
// unknown code returns false and entry goes on; "old" finds OLD despite its case, returns true and
// ends entry mode.
void TstSupplierFile::existingCodeTyped()
{
    SupplierFixture f;
    ScriptedDialogAnswerer user;
    auto file = f.make();
    file->setFilterOn(true);
    QCOMPARE(file->VenFile().recordCount(), 1);
    file->insertRecord();
    QVERIFY(!file->VenCodeExit("zzz"));
    QVERIFY(file->entryMode());
    QVERIFY(file->VenCodeExit("old")); // inactive: the filter goes off to show it
    QVERIFY(!file->entryMode());
    QVERIFY(!file->filterOn());
    QCOMPARE(file->currentCode(), QStringLiteral("OLD"));
    QCOMPARE(file->filterText(), QStringLiteral("All Suppliers"));
    // Still the two rows of the fixture: the abandoned insert left nothing behind.
    QCOMPARE(f.suppliers().size(), 2);
}

void TstSupplierFile::blankCodeRefused()
{
    SupplierFixture f;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto file = f.make();
    // Connected before the post, because a spy records only signals sent after it was created;
    // last() below needs at least one.
    QSignalSpy focus(file.get(), &MasterFile::focusRequested);
    file->insertRecord();
    file->editor().setValue(KvelSup::Name, "No Code");
    QVERIFY_THROWS_EXCEPTION(EAbort, file->postRecord());
    QCOMPARE(user.requests().last().text, QStringLiteral("Supplier Code cannot be empty."));
    QCOMPARE(focus.last().at(0).toString(), QStringLiteral("Code"));
    // The failed post keeps the record in entry mode, so the name already typed is not lost and
    // the code can still be supplied.
    QVERIFY(file->entryMode());
    QCOMPARE(f.suppliers().size(), 2);
}

// The answers column holds one key for each question expected, in order. With "YN" the Y accepts
// the transaction warning and leads to the one about orders, where N stops the delete.
void TstSupplierFile::deleteAsks_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("transaction");
    QTest::addColumn<bool>("order");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("deleted");
    const QString trn = QStringLiteral("Supplier has purchase transactions.");
    const QString po = QStringLiteral("Supplier has outstanding purchase orders.");
    QTest::newRow("nothing recorded: no question") << 4 << false << false << "" << QStringList {} << true;
    QTest::newRow("transaction, no") << 4 << true << false << "N" << QStringList {trn} << false;
    QTest::newRow("transaction, yes") << 4 << true << false << "Y" << QStringList {trn} << true;
    QTest::newRow("variant 4 never asks about orders") << 4 << true << true << "Y" << QStringList {trn} << true;
    QTest::newRow("variant 1 asks both") << 1 << true << true << "YY" << QStringList {trn, po} << true;
    QTest::newRow("variant 1, no to orders") << 1 << true << true << "YN" << QStringList {trn, po} << false;
}

void TstSupplierFile::deleteAsks()
{
    QFETCH(int, variant);
    QFETCH(bool, transaction);
    QFETCH(bool, order);
    QFETCH(QString, answers);
    QFETCH(QStringList, asked);
    QFETCH(bool, deleted);
    SupplierFixture f(variant);
    if (transaction)
        f.db.base.query(QStringLiteral("INSERT INTO \"KvelItr\" (\"Code\", \"StoreNo\", \"Supplier\", \"Quantity\") VALUES ('BOLT', 0, 'ACME', 5)"));
    if (order)
        f.db.base.query(QStringLiteral("INSERT INTO \"KvelPos\" (\"PONumber\", \"StoreNo\", \"SuppCode\") VALUES (7, 0, 'ACME')"));
    ScriptedDialogAnswerer user;
    // The keys are queued before the delete starts, since the questions come up inside
    // deleteRecord() and the test gets no turn between them.
    for (QChar a : answers)
        user.press(a);
    auto file = f.make();
    // deleteRecord() acts on the current supplier, and the transaction and order above belong to
    // ACME, so the file has to stand there.
    QCOMPARE(file->currentCode(), QStringLiteral("ACME"));
    if (deleted)
        file->deleteRecord();
    else
        QVERIFY_THROWS_EXCEPTION(EAbort, file->deleteRecord());
    QStringList firstLines;
    for (const DialogRequest& r : user.requests()) {
        firstLines << r.lines().first();
        QCOMPARE(r.caption, QStringLiteral("Warning"));
        // The first line names the reason and differs between the two warnings; the lines after it
        // are the same in both.
        QCOMPARE(r.lines().mid(1), (QStringList {"KVEL recommends you to deactivate the supplier instead of deleting.",
                                       "Do you still wish to delete the supplier?"}));
    }
    QCOMPARE(firstLines, asked);
    // Rows come sorted by code, so ACME is first while it exists and OLD takes its place once it
    // is gone. The list is not empty in either case.
    QCOMPARE(f.suppliers().first().startsWith(QStringLiteral("ACME|")), !deleted);
    QCOMPARE(user.unexpected(), 0);
}

// Adds, changes and deletes one supplier by hand, then saves and deletes another under
// AutoPosting. Tracker rows come from the first three steps only, but refreshes come from all of
// them.
void TstSupplierFile::trackerRows()
{
    SupplierFixture f;
    ScriptedDialogAnswerer user;
    auto file = f.make();
    file->insertRecord();
    file->editor().setValue(KvelSup::Code, "NEW");
    file->postRecord();
    file->editor().setValue(KvelSup::City, "Laval");
    file->postRecord();
    file->deleteRecord();
    // Code that posts suppliers by itself writes no tracker rows.
    file->VenFile().first();
    file->editor().setValue(KvelSup::City, "Auto");
    SaveConfirmed = AutoPosting = true;
    QCOMPARE(file->save(SaveOrigin::Program), MasterFile::SaveOutcome::Saved);
    // Set again so that the delete runs under the flag whatever save() left in it.
    AutoPosting = true;
    file->deleteRecord();
    AutoPosting = false;
    QCOMPARE(f.db.trackerRows(), (QStringList {"301|NEW|Supplier is added.", "302|NEW|Supplier is modified.",
                                     "303|NEW|Supplier is deleted."}));
    // Three steps by hand and two by program: automatic posting silences the tracker, not the
    // refresh.
    QCOMPARE(f.refreshes, 5);
}

void TstSupplierFile::viewByVariantAndRights_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("granted");
    QTest::addColumn<bool>("details");
    QTest::addColumn<bool>("purchaseTabs");
    QTest::newRow("variant 4, every right") << 4 << true << true << false;
    QTest::newRow("variant 4, no right") << 4 << false << false << false;
    QTest::newRow("variant 1, every right") << 1 << true << true << true;
    QTest::newRow("variant 3, no right") << 3 << false << false << false;
}

// ApplySupplierRights works from the variant and the rights alone, so no database or file is
// needed. In these rows the details tab follows the rights, while the three purchase tabs need
// variant 1 as well.
void TstSupplierFile::viewByVariantAndRights()
{
    QFETCH(int, variant);
    QFETCH(bool, granted);
    QFETCH(bool, details);
    QFETCH(bool, purchaseTabs);
    const SupplierView v = ApplySupplierRights(variant, granted ? AllRights : SupplierRights {});
    QCOMPARE(v.detailsTab, details);
    QCOMPARE(v.monthlyTab, purchaseTabs);
    QCOMPARE(v.transactionsTab, purchaseTabs);
    QCOMPARE(v.ordersTab, purchaseTabs);
    QCOMPARE(v.reports, granted);
    QCOMPARE(v.labelItem, granted);
}

void TstSupplierFile::reportsAndLabel()
{
    QCOMPARE(SupplierFile::reportCodeFor(SupplierAction::ListReport), 4010);
    QCOMPARE(SupplierFile::reportCodeFor(SupplierAction::DetailedReport), 4021);
    QCOMPARE(SupplierFile::reportCodeFor(SupplierAction::TransactionsReport), 4221);
    // A label has no report code and yields 0; it goes through the queue tested below.
    QCOMPARE(SupplierFile::reportCodeFor(SupplierAction::PrintLabel), 0);
    SupplierFixture f;
    auto file = f.make();
    Database memory(ConnectionSpec::memory());
    memory.createTable(LblTmpTable::dictionary());
    auto queue = OpenTable(memory, QString::fromLatin1(LblTmpTable::TableName), QString::fromLatin1(SequentialAccessIndex), true);
    file->queueLabel(*queue);
    QCOMPARE(queue->recordCount(), 1);
    // Read without moving first, so queueLabel() must leave the queue on the row it added.
    QCOMPARE(queue->value(QStringLiteral("Code")).toString(), QStringLiteral("ACME"));
}

void TstSupplierFile::filterAndStatus()
{
    SupplierFixture f;
    auto file = f.make();
    QCOMPARE(file->filterText(), QStringLiteral("All Suppliers"));
    // With no column caption given, the text falls back to the name of the index in use.
    QCOMPARE(file->sortOrderText({}), QStringLiteral("Sort Order: By Supplier Code"));
    QCOMPARE(SupplierFile::indexForColumn("Name"), QStringLiteral("By Supplier Name"));
    // Moves to OLD so that the filter removes the very record the file stands on.
    file->VenFile().last();
    file->BtnFilterClick(); // OLD is inactive: the first active supplier is shown
    QCOMPARE(file->filterText(), QStringLiteral("Active Suppliers only"));
    QCOMPARE(file->VenFile().recordCount(), 1);
    file->BtnFilterClick();
    QCOMPARE(file->VenFile().recordCount(), 2);
}

// SupplierFile is tested without widgets, so the variant of the macro that creates no GUI
// application is enough. The moc file is included below because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_GUILESS_MAIN(TstSupplierFile)
#include "tst_supplierfile.moc"
