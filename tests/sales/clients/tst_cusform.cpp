// The client window offscreen: opened through the till's client opener once and moved to a client, the
// search box, header clicks and the sort order, the filter's status, telephones shown in their mask and
// stored as digits, a telephone on file typed into a new client, a date that is none, the tabs and
// panels by variant and rights, the history rows reaching their openers, the histories on hidden tabs
// left alone by a move and limited to the client when their tab is chosen, the report requests and the
// label, the refresh message and the close question.
#include "../../inventory/InventoryTestDatabase.h"
#include "FormUtils.h"
#include "MemoryTables.h"
#include "ProgramSettings.h"
#include "RegisterClientForm.h"
#include "SaleWindowLinks.h"
#include "ScriptedDialogAnswerer.h"
#include "TCusForm.h"
#include "TDBNavigator.h"
#include "TMaskEdit.h"
#include "TdSearchEdit.h"
#include "TdcxGrid.h"
#include "WindowMessages.h"

#include <QApplication>
#include <QHeaderView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>

namespace {

// Drives the client window by key presses, clicks and direct calls, then compares what its widgets
// show with what plain SQL finds in the database. Each test builds its own Fixture, which supplies
// three clients, a label queue in memory and links that record what the window asks for. A
// ScriptedDialogAnswerer stands by in each test, so a count of zero requests proves that no dialog
// came up. Openers and the main form are registered outside the fixture, so cleanup() clears them
// between tests.
constexpr ClientRights AllRights {true, true, true, true, true, true, true, true, true, true};

// Forms and client files made from this hold plain pointers into it, and the links capture its
// address. It must therefore outlive them and stay where it is: tests declare it before the form.
struct Fixture {
    Fixture()
        : db({KvelCus::dictionary(), KvelSal::dictionary(), KvelLay::dictionary(), KvelRep::dictionary()}, true,
            {{KvelDef::CusLanguage, 1}})
        , memory(ConnectionSpec::memory())
    {
        // In telephone order Marie comes first, so a newly made form stands on her. Tests that
        // locate no one work on her record.
        auto cus = OpenTestTable(*db.base.db, KvelCus::TableName);
        AddTestRow(*cus, {{KvelCus::Telephone1, "5145551234"}, {KvelCus::StoreNo, 0}, {KvelCus::Name, "Marie Roy"},
                             {KvelCus::Active, true}, {KvelCus::Language, 2}});
        // The one inactive client. The filter brings three rows down to two, and
        // telephoneOnFileTypedJumps needs a client that the filter hides.
        AddTestRow(*cus, {{KvelCus::Telephone1, "5145552000"}, {KvelCus::StoreNo, 0}, {KvelCus::Name, "Bruno Old"}, {KvelCus::Active, false}});
        AddTestRow(*cus, {{KvelCus::Telephone1, "8195553000"}, {KvelCus::StoreNo, 0}, {KvelCus::Name, "Anne Gagnon"}, {KvelCus::Active, true}});
        memory.createTable(LblTmpTable::dictionary());
        queue = OpenTable(memory, QString::fromLatin1(LblTmpTable::TableName), QString::fromLatin1(SequentialAccessIndex), false);
        // These settings live outside the fixture, so they are set again for each one; a value
        // left by an earlier test could change whether a save asks a question.
        SaveConfirmed = AutoPosting = false;
    }
    ClientFileSetup setup(int variant = 1, ClientRights rights = AllRights)
    {
        return {.db = db.base.db.get(), .variant = variant, .rights = rights, .tracker = db.trackerTables(), .userName = "ADMIN"};
    }
    // Printing and reports are replaced by recorders: the label link walks the queue and notes its
    // codes. openLayaway is left unset on purpose of the tests: historyWithoutOpeners needs it
    // missing, and historyRowsOpen fills it in.
    CusFormLinks links()
    {
        return {
            .labelQueue = queue.get(),
            .printQueuedLabels = [this](int kind, QWidget*) {
                printedKind = kind;
                for (queue->first(); !queue->eof(); queue->next())
                    printedCodes << queue->value(QStringLiteral("Code")).toString();
            },
            .requestReport = [this](int code) { requested << code; },
        };
    }
    // The file is opened before the form takes ownership of it. Its refresh notifier does nothing,
    // so a refresh reaches the form just when a test sends the message itself.
    std::unique_ptr<TCusForm> make(int variant = 1, ClientRights rights = AllRights)
    {
        auto file = std::make_unique<ClientFile>(setup(variant, rights));
        file->open();
        file->setRefreshNotifier([] {});
        return std::make_unique<TCusForm>(std::move(file), links());
    }
    // Reads by SQL, past the form's own cursor, so edits not yet saved do not show. The store is
    // not part of the condition: use it for a telephone that one store holds.
    QString stored(const QString& column, const QString& telephone) const
    {
        return db.base.value(QStringLiteral("SELECT \"%1\" FROM \"KvelCus\" WHERE \"Telephone1\" = '%2'").arg(column, telephone));
    }
    InventoryTestDatabase db;
    Database memory;
    // Declared after memory, so it is destroyed before the database it is opened on.
    std::unique_ptr<Table> queue;
    QList<int> requested;
    int printedKind = 0;
    QStringList printedCodes;
};

// A main window holding a document area, as the program's is.
QMainWindow* mdiMain()
{
    // The caller owns the window and keeps it in a unique_ptr; cleanup() withdraws the
    // registration made here.
    auto* main = new QMainWindow;
    main->setCentralWidget(new QMdiArea(main));
    SetMainForm(main);
    main->show();
    return main;
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function and each data row. The slot
// ending in _data supplies the rows for the slot of the same name.
class TstCusForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { SKIP_WITHOUT_TEST_ENGINE(); }
    // Registered openers capture locals of the test by reference, and those are gone once it
    // returns. Qt Test calls this even when a failed check left the test early, so no later test
    // meets a dangling opener.
    void cleanup()
    {
        ClearSaleWindowLinks();
        SetMainForm(nullptr);
    }
    void openedOnceByTheClientOpener();
    void searchBoxAndHeaderClicks();
    void filterStatus();
    void telephoneShownAndStored();
    void telephoneOnFileTypedJumps();
    void dateThatIsNone();
    void tabsAndPanels_data();
    void tabsAndPanels();
    void historyRowsOpen();
    void historyWithoutOpeners();
    void longHistoryShownBeforeItIsCounted();
    void hiddenHistoryWaitsForItsTab();
    void reportsAndLabel();
    void refreshAndCloseQuestion();
};

// Follows one window through its whole life: the first call of the opener creates it, later calls
// move it, and closing the document area destroys it. CusForm is the shared pointer to it and must
// be null again at the end, while the fixture still exists.
void TstCusForm::openedOnceByTheClientOpener()
{
    Fixture f;
    // The same telephone is a client of two stores; each store's window opens its own.
    AddTestRow(*OpenTestTable(*f.db.base.db, KvelCus::TableName),
        {{KvelCus::Telephone1, "8195553000"}, {KvelCus::StoreNo, 2}, {KvelCus::Name, "Anne Gagnon Laval"}, {KvelCus::Active, true}});
    ScriptedDialogAnswerer user;
    RegisterClientForm([&f] { return f.setup(3); }, [&f] { return f.links(); });
    std::unique_ptr<QMainWindow> main(mdiMain());
    auto* area = qobject_cast<QMdiArea*>(main->centralWidget());
    // Telephone, store and name are compared as one text, such as "8195553000/2 Anne Gagnon
    // Laval", so the right telephone in the wrong store fails.
    const auto shown = [] {
        return QStringLiteral("%1/%2 %3")
            .arg(CusForm->clientTelephone())
            .arg(CusForm->clients().currentStore())
            .arg(CusForm->clients().CusFile().value(QString::fromLatin1(KvelCus::Name)).toString());
    };
    QVERIFY(ClientWindow());
    ClientWindow()(nullptr, QStringLiteral("8195553000"), 2);
    QVERIFY(CusForm);
    QCOMPARE(area->subWindowList().size(), 1);
    QCOMPARE(CusForm->windowTitle(), QStringLiteral("Client File"));
    QCOMPARE(shown(), QStringLiteral("8195553000/2 Anne Gagnon Laval"));
    // Same telephone, other store: the store number alone must move the window.
    ClientWindow()(nullptr, QStringLiteral("8195553000"), 0);
    QCOMPARE(shown(), QStringLiteral("8195553000/0 Anne Gagnon"));
    ClientWindow()(nullptr, QStringLiteral("5145552000"), 0);
    QCOMPARE(area->subWindowList().size(), 1);
    QCOMPARE(shown(), QStringLiteral("5145552000/0 Bruno Old"));
    // Not on file at that store (nor at all): the window stays on its client, silently.
    ClientWindow()(nullptr, QStringLiteral("5145552000"), 2);
    QCOMPARE(shown(), QStringLiteral("5145552000/0 Bruno Old"));
    ClientWindow()(nullptr, QStringLiteral("4505550000"), 0);
    QCOMPARE(CusForm->clientTelephone(), QStringLiteral("5145552000"));
    QCOMPARE(CusForm->property("clientTelephone").toString(), QStringLiteral("5145552000"));
    area->closeAllSubWindows();
    // Deferred deletion waits for the event loop, which is not running here. Sending the pending
    // events carries it out now, before CusForm is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!CusForm);
    QCOMPARE(user.requests().size(), 0);
}

// The one search box follows the sort order: digits are looked up while the telephone index is
// current, letters once the name index is. Search() is called directly, so the test does not
// depend on when typing would start a search.
void TstCusForm::searchBoxAndHeaderClicks()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    auto form = f.make();
    // Before a header click the status gives the index name; afterwards it gives the column title.
    // That is why the same index reads "Telephone #1" at the end of this test.
    QCOMPARE(form->statusPanel(0)->text(), QStringLiteral("Sort Order: By Client Telephone"));
    form->show();
    form->searchEdit()->setFocus();
    QTest::keyClicks(form->searchEdit(), QStringLiteral("819"));
    form->searchEdit()->Search();
    QCOMPARE(form->clientTelephone(), QStringLiteral("8195553000"));
    form->GridHeaderClick(1);
    QCOMPARE(form->clients().CusFile().indexName(), QStringLiteral("By Client Name"));
    QCOMPARE(form->statusPanel(0)->text(), QStringLiteral("Sort Order: Name"));
    // keyClicks adds to what the box holds, so the earlier digits are cleared first. The
    // lower-case "bru" must still find Bruno Old.
    form->searchEdit()->clear();
    QTest::keyClicks(form->searchEdit(), QStringLiteral("bru"));
    form->searchEdit()->Search();
    QCOMPARE(form->clientTelephone(), QStringLiteral("5145552000"));
    form->GridHeaderClick(2); // the second telephone chooses nothing
    QCOMPARE(form->clients().CusFile().indexName(), QStringLiteral("By Client Name"));
    form->GridHeaderClick(0);
    QCOMPARE(form->clients().CusFile().indexName(), QStringLiteral("By Client Telephone"));
    QCOMPARE(form->statusPanel(0)->text(), QStringLiteral("Sort Order: Telephone #1"));
}

void TstCusForm::filterStatus()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    auto form = f.make();
    QCOMPARE(form->statusPanel(1)->text(), QStringLiteral("All Clients"));
    QCOMPARE(form->grid()->model()->rowCount(), 3);
    form->BtnFilterClick();
    QCOMPARE(form->statusPanel(1)->text(), QStringLiteral("Active Clients only"));
    // The click handler was called without touching the button, so the form itself must bring the
    // button's checked state into line with the filter.
    QVERIFY(form->filterButton()->isChecked());
    QCOMPARE(form->grid()->model()->rowCount(), 2);
    form->BtnFilterClick();
    QCOMPARE(form->statusPanel(1)->text(), QStringLiteral("All Clients"));
    QCOMPARE(form->grid()->model()->rowCount(), 3);
}

void TstCusForm::telephoneShownAndStored()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    auto form = f.make();
    form->show();
    // Without an active window QApplication::focusWidget() is null, and the focus checks below
    // would fail.
    QApplication::setActiveWindow(form.get());
    QCOMPARE(form->telephoneEdit()->displayText(), QStringLiteral("(514) 555-1234"));
    QCOMPARE(form->grid()->model()->index(0, 0).data().toString(), QStringLiteral("(514) 555-1234"));
    QCOMPARE(form->languageBox()->currentText(), QStringLiteral("French"));
    QVERIFY(!form->languageBox()->itemIcon(2).isNull());
    // The telephone of a stored client is fixed.
    QVERIFY(!form->telephoneEdit()->isEnabled());
    form->navigator()->click(TDBNavigator::Button::Insert);
    QVERIFY(form->telephoneEdit()->isEnabled());
    QCOMPARE(QApplication::focusWidget(), form->telephoneEdit());
    // Digits alone are typed; the mask supplies the brackets, the space and the dash.
    QTest::keyClicks(form->telephoneEdit(), QStringLiteral("4505559876"));
    QCOMPARE(form->telephoneEdit()->displayText(), QStringLiteral("(450) 555-9876"));
    form->nameEdit()->setFocus();
    QTest::keyClicks(form->nameEdit(), QStringLiteral("jean tremblay"));
    QCOMPARE(form->nameEdit()->text(), QStringLiteral("Jean Tremblay"));
    QVERIFY(form->navigator()->click(TDBNavigator::Button::Post));
    // The row is looked up by bare digits, so finding it proves that the mask was not stored with
    // the telephone.
    QCOMPARE(f.stored(QStringLiteral("Name"), QStringLiteral("4505559876")), QStringLiteral("Jean Tremblay"));
    // Nobody chose a language: the 1 matches the default language the fixture sets.
    QCOMPARE(f.stored(QStringLiteral("Language"), QStringLiteral("4505559876")), QStringLiteral("1"));
    QVERIFY(!form->telephoneEdit()->isEnabled());
    QCOMPARE(user.requests().size(), 0);
}

void TstCusForm::telephoneOnFileTypedJumps()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    auto form = f.make();
    form->show();
    QApplication::setActiveWindow(form.get());
    // The filter is switched on first because Bruno is inactive. The jump can reach him only by
    // dropping the filter, which the status text confirms below.
    form->BtnFilterClick();
    form->navigator()->click(TDBNavigator::Button::Insert);
    QTest::keyClicks(form->telephoneEdit(), QStringLiteral("5145552000"));
    form->nameEdit()->setFocus(); // leaving the box
    // Leaving the box gives up the new record and moves to the one on file; the count of three
    // further down shows that nothing was added.
    QVERIFY(!form->clients().entryMode());
    QCOMPARE(form->clientTelephone(), QStringLiteral("5145552000"));
    QCOMPARE(form->statusPanel(1)->text(), QStringLiteral("All Clients"));
    QCOMPARE(f.db.base.value(QStringLiteral("SELECT COUNT(*) FROM \"KvelCus\"")), QStringLiteral("3"));
    QCOMPARE(user.requests().size(), 0);
}

void TstCusForm::dateThatIsNone()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    // The refused date brings up a message, which has to be acknowledged for the click on Post to
    // return.
    user.setAcknowledgeMessages(true);
    auto form = f.make();
    form->show();
    QApplication::setActiveWindow(form.get());
    // A widget on a hidden tab page cannot take the focus, so its tab is chosen before the date is
    // typed.
    form->tabs()->setCurrentIndex(TCusForm::Details);
    auto* date = qobject_cast<QLineEdit*>(form->binder().editorFor(QStringLiteral("PointsDateStart")));
    QVERIFY(date);
    date->setFocus();
    QTest::keyClicks(date, QStringLiteral("31/02/2026"));
    form->navigator()->click(TDBNavigator::Button::Post);
    QVERIFY(!user.requests().isEmpty());
    // After the refused save the typed text is still there to be corrected, the record is still
    // being edited, and the stored date is still empty.
    QCOMPARE(date->text(), QStringLiteral("31/02/2026"));
    QVERIFY(form->clients().isEditing());
    QCOMPARE(f.stored(QStringLiteral("PointsDateStart"), QStringLiteral("5145551234")), QString());
}

// Variants 3 and 1 with the same rights show what the variant alone decides; the last row takes
// the rights away.
void TstCusForm::tabsAndPanels_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("granted");
    QTest::newRow("variant 3, every right") << 3 << true;
    QTest::newRow("variant 1, every right") << 1 << true;
    QTest::newRow("variant 0, no right") << 0 << false;
}

void TstCusForm::tabsAndPanels()
{
    QFETCH(int, variant);
    QFETCH(bool, granted);
    Fixture f;
    ScriptedDialogAnswerer user;
    auto form = f.make(variant, granted ? AllRights : ClientRights {});
    // The expected tabs come from the same function that works out rights, so these checks prove
    // that the form obeys the view, not that the view itself is right.
    const ClientView view = ApplyClientRights(variant, granted ? AllRights : ClientRights {});
    QTabWidget* tabs = form->tabs();
    // Hidden tabs still count. Their positions do not shift, so the tab constants remain valid
    // indexes in each variant.
    QCOMPARE(tabs->count(), 7);
    QCOMPARE(tabs->tabText(TCusForm::Layaways), QStringLiteral("Layaways"));
    QCOMPARE(tabs->isTabVisible(TCusForm::Details), view.detailsTab);
    QCOMPARE(tabs->isTabVisible(TCusForm::Statistics), view.statisticsTab);
    QCOMPARE(tabs->isTabVisible(TCusForm::Monthly), view.monthlyTab);
    QCOMPARE(tabs->isTabVisible(TCusForm::Transactions), view.transactionsTab);
    // Variant 3 hides the layaways even with every right, variant 1 shows them, and the row
    // without rights hides them.
    QCOMPARE(tabs->isTabVisible(TCusForm::Layaways), variant != 3 && granted);
    QVERIFY(tabs->isTabVisible(TCusForm::Repairs));
    // The form has not been shown, so isVisible() would be false throughout. isVisibleTo() tells
    // whether the group would appear along with the form.
    QCOMPARE(form->storeGroup()->isVisibleTo(form.get()), variant == 3);
    QCOMPARE(form->reportMenu()->menuAction()->isVisible(), granted);
    QCOMPARE(form->labelAction()->isVisible(), granted);
    QCOMPARE(form->generalPage()->isEnabled(), granted);
    // A new client is typed with the panels open, whatever the right to change clients.
    if (!granted) {
        ClientRights addOnly;
        addOnly.add = true;
        auto adding = f.make(variant, addOnly);
        QVERIFY(adding->navigator()->click(TDBNavigator::Button::Insert));
        QVERIFY(adding->generalPage()->isEnabled());
        adding->navigator()->click(TDBNavigator::Button::Cancel);
        // Cancelling ends the entry, and the panels close again because this user may add clients
        // but not change them.
        QVERIFY(!adding->generalPage()->isEnabled());
    }
}

// The openers write to one list of calls, so the final comparison checks their arguments, their
// order and that none ran twice.
void TstCusForm::historyRowsOpen()
{
    Fixture f;
    f.db.base.query(QStringLiteral("INSERT INTO \"KvelSal\" (\"ReceiptNo\", \"StoreNo\", \"Telephone\") VALUES (41, 0, '8195553000')"));
    f.db.base.query(QStringLiteral("INSERT INTO \"KvelSal\" (\"ReceiptNo\", \"StoreNo\", \"Telephone\") VALUES (42, 0, '5145551234')"));
    // The test engine may be PostgreSQL, which takes no integer for a boolean column, so the
    // literal depends on the engine.
    f.db.base.query(QStringLiteral("INSERT INTO \"KvelLay\" (\"ControlNo\", \"StoreNo\", \"Telephone\", \"Cancelled\") VALUES (4000, 0, '8195553000', %1)")
                        .arg(LoginTestDatabase::postgres() ? QStringLiteral("true") : QStringLiteral("1")));
    f.db.base.query(QStringLiteral("INSERT INTO \"KvelRep\" (\"RepairNo\", \"RepairStr\", \"StoreNo\", \"Telephone\") VALUES (77, '77', 0, '8195553000')"));
    QStringList calls;
    RegisterPostedSaleOpener([&](const QString& receiptNo, int storeNo) {
        calls << QStringLiteral("sale %1 %2").arg(receiptNo).arg(storeNo);
        return true;
    });
    RegisterRepairOpener([&](QWidget*, const QString& repairNo, int storeNo) { calls << QStringLiteral("repair %1 %2").arg(repairNo).arg(storeNo); });
    ScriptedDialogAnswerer user;
    // Built by hand instead of with make(), because openLayaway has to be added to the links
    // before the form receives them.
    auto file = std::make_unique<ClientFile>(f.setup());
    file->open();
    CusFormLinks links = f.links();
    links.openLayaway = [&](QWidget*, qint64 controlNo, int storeNo, bool clearFilter) {
        calls << QStringLiteral("layaway %1 %2 %3").arg(controlNo).arg(storeNo).arg(clearFilter);
    };
    TCusForm form(std::move(file), links);
    form.show();
    form.LocateClient(QStringLiteral("8195553000"), 0);
    form.tabs()->setCurrentIndex(TCusForm::Transactions);
    QCOMPARE(form.salesGrid()->model()->rowCount(), 1);
    // Emitting the grid's signal stands in for the mouse, so no screen position has to be worked
    // out.
    form.salesGrid()->doubleClicked(form.salesGrid()->model()->index(0, 0));
    form.tabs()->setCurrentIndex(TCusForm::Layaways);
    form.layawaysGrid()->doubleClicked(form.layawaysGrid()->model()->index(0, 0));
    form.tabs()->setCurrentIndex(TCusForm::Repairs);
    form.repairsGrid()->doubleClicked(form.repairsGrid()->model()->index(0, 0));
    // An open repair window is brought forward instead.
    std::unique_ptr<QMainWindow> main(mdiMain());
    auto* repairWindow = new QWidget;
    // The title carries the repair number of the current row, 77. RepairOpen() must find this
    // window, so "repair 77 0" appears once in the calls although the repair is opened twice.
    repairWindow->setWindowTitle(QStringLiteral("Repair No 77"));
    qobject_cast<QMdiArea*>(main->centralWidget())->addSubWindow(repairWindow)->show();
    form.RepairOpen();
    // The last 1 of the layaway entry is clearFilter, passed as true for this cancelled layaway.
    QCOMPARE(calls, (QStringList {"sale 41 0", "layaway 4000 0 1", "repair 77 0"}));
    // Another client's history follows the move.
    form.tabs()->setCurrentIndex(TCusForm::Transactions);
    form.LocateClient(QStringLiteral("5145551234"), 0);
    QCOMPARE(form.salesGrid()->model()->rowCount(), 1);
    form.SaleOpen();
    QCOMPARE(calls.last(), QStringLiteral("sale 42 0"));
    form.LocateClient(QStringLiteral("5145552000"), 0);
    QCOMPARE(form.salesGrid()->model()->rowCount(), 0);
    form.SaleOpen(); // empty: nothing
    // Still the three openings and sale 42: the empty history added no call.
    QCOMPARE(calls.size(), 4);
    QCOMPARE(user.requests().size(), 0);
}

// The fixture's links hold no layaway opener and none is registered yet, so both histories have a
// row to open but nothing to open it with. Each attempt must give one message.
void TstCusForm::historyWithoutOpeners()
{
    Fixture f;
    f.db.base.query(QStringLiteral("INSERT INTO \"KvelLay\" (\"ControlNo\", \"StoreNo\", \"Telephone\") VALUES (4001, 0, '5145551234')"));
    f.db.base.query(QStringLiteral("INSERT INTO \"KvelRep\" (\"RepairNo\", \"RepairStr\", \"StoreNo\", \"Telephone\") VALUES (1, '1', 0, '5145551234')"));
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto form = f.make();
    form->tabs()->setCurrentIndex(TCusForm::Layaways);
    form->LayawayOpen();
    form->tabs()->setCurrentIndex(TCusForm::Repairs);
    form->RepairOpen();
    QCOMPARE(user.requests().size(), 2);
    QCOMPARE(user.requests()[0].text, QStringLiteral("Module Not Available."));
    QCOMPARE(user.requests()[1].text, QStringLiteral("Module Not Available."));
    // The layaway opener registered later is read at the double-click.
    QList<qint64> opened;
    RegisterLayawayOpener([&](QWidget*, qint64 controlNo, int) { opened << controlNo; });
    form->tabs()->setCurrentIndex(TCusForm::Layaways);
    // The form was built before the opener was registered, and its links still have no
    // openLayaway, so this call shows that the registered opener is used in its place.
    form->LayawayOpen();
    QCOMPARE(opened, QList<qint64> {4001});
}

// Reload counters show when a history is read, and SQL shows what it should hold. The test goes
// through moves with the histories hidden, tabs chosen one after another, and a delete that limits
// the histories without the form's tabs being involved.
void TstCusForm::hiddenHistoryWaitsForItsTab()
{
    Fixture f;
    // Anne: a history longer than a page; Marie: a short one; Bruno: none.
    QStringList sales, layaways, repairs;
    // Receipts 1000 to 1149, so the last one, 1149, tells later whether the sales cursor still
    // stands on Anne.
    for (int i = 0; i < 150; ++i)
        sales << QStringLiteral("(%1, 0, '8195553000')").arg(1000 + i);
    sales << QStringLiteral("(42, 0, '5145551234')") << QStringLiteral("(43, 0, '5145551234')");
    for (int i = 0; i < 3; ++i)
        layaways << QStringLiteral("(%1, 0, '8195553000')").arg(4000 + i);
    layaways << QStringLiteral("(4100, 0, '5145551234')");
    repairs << QStringLiteral("(77, '77', 0, '8195553000')") << QStringLiteral("(78, '78', 0, '8195553000')");
    f.db.base.query(QStringLiteral("INSERT INTO \"KvelSal\" (\"ReceiptNo\", \"StoreNo\", \"Telephone\") VALUES ") + sales.join(u','));
    f.db.base.query(QStringLiteral("INSERT INTO \"KvelLay\" (\"ControlNo\", \"StoreNo\", \"Telephone\") VALUES ") + layaways.join(u','));
    f.db.base.query(QStringLiteral("INSERT INTO \"KvelRep\" (\"RepairNo\", \"RepairStr\", \"StoreNo\", \"Telephone\") VALUES ") + repairs.join(u','));
    QStringList opened;
    RegisterPostedSaleOpener([&](const QString& receiptNo, int) {
        opened << receiptNo;
        return true;
    });
    ScriptedDialogAnswerer user;
    auto form = f.make();
    form->resize(800, 600);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    ClientFile& file = form->clients();
    // These three lists and the two arrays below run in parallel: index 0 is sales, 1 layaways, 2
    // repairs. Keep their order the same.
    const QList<TdcxGrid*> grids {form->salesGrid(), form->layawaysGrid(), form->repairsGrid()};
    const QList<Table*> cursors {&file.CusTrn(), &file.CusLay(), &file.CusRep()};
    const QList<TCusForm::Tab> tabs {TCusForm::Transactions, TCusForm::Layaways, TCusForm::Repairs};
    // The numbers of the rows a grid shows, once counted, and of the client's rows the database holds.
    const char* numbers[] = {"ReceiptNo", "ControlNo", "RepairNo"};
    const char* tables[] = {"KvelSal", "KvelLay", "KvelRep"};
    // The SQL in held() gives no order, so both sides are sorted before they are compared.
    const auto sorted = [](QList<qint64> list) {
        std::sort(list.begin(), list.end());
        return list;
    };
    const auto shown = [&](int i) {
        GridModel* model = grids[i]->gridModel();
        // A long history may first show just its last rows; finishing the count makes the model
        // hold the whole of it.
        model->finishCount();
        const int column = model->columnOf(QLatin1String(numbers[i]));
        QList<qint64> rows;
        for (int row = 0; row < model->rowCount(); ++row)
            rows << qint64(model->index(row, column).data(Qt::EditRole).toDouble());
        return sorted(rows);
    };
    const auto held = [&](int i) {
        QList<qint64> rows;
        for (const QString& row : f.db.base.query(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"Telephone\" = '%3' AND \"StoreNo\" = 0")
                                                      .arg(QLatin1String(numbers[i]), QLatin1String(tables[i]), form->clientTelephone())))
            rows << qint64(row.toDouble());
        return sorted(rows);
    };
    // A snapshot of how often each grid has been read. Two equal snapshots prove that nothing was
    // read in between.
    const auto reloads = [&] {
        QList<int> counts;
        for (TdcxGrid* grid : grids)
            counts << grid->gridModel()->reloads();
        return counts;
    };

    form->tabs()->setCurrentIndex(TCusForm::Transactions);
    form->LocateClient(QStringLiteral("8195553000"), 0);
    QCOMPARE(shown(0).size(), 150);
    form->tabs()->setCurrentIndex(TCusForm::General);
    const QList<int> before = reloads();
    form->LocateClient(QStringLiteral("5145551234"), 0);
    form->LocateClient(QStringLiteral("5145552000"), 0);
    form->LocateClient(QStringLiteral("5145551234"), 0);
    // Lets postponed work run, so that a reload put off by the moves would show up in the
    // counters.
    QTest::qWait(20);
    // The histories hidden were neither limited nor read again: the sales still stand on Anne's last one.
    QCOMPARE(reloads(), before);
    QCOMPARE(file.CusTrn().value(KvelSal::ReceiptNo).toInt(), 1149);

    // A double-click reads the current client's history whatever the tab shown.
    form->SaleOpen();
    // Marie's receipts are 42 and 43, and the history opens on its last row. Without a fresh read
    // the call would have opened Anne's 1149.
    QCOMPARE(opened, QStringList {"43"});

    // Each tab chosen shows exactly the client's rows, and is not read again for the same client.
    for (const QString& telephone : {QStringLiteral("8195553000"), QStringLiteral("5145551234"), QStringLiteral("5145552000")}) {
        // Moving while General is shown leaves the three histories hidden, so each has to catch up
        // when its tab is chosen.
        form->tabs()->setCurrentIndex(TCusForm::General);
        form->LocateClient(telephone, 0);
        for (int i = 0; i < 3; ++i) {
            form->tabs()->setCurrentIndex(tabs[i]);
            QCOMPARE(shown(i), held(i));
            QCOMPARE(cursors[i]->recordCount(), held(i).size());
        }
        const QList<int> counted = reloads();
        // A second pass over the same tabs for the same client must leave the counters as they
        // are.
        for (TCusForm::Tab tab : tabs)
            form->tabs()->setCurrentIndex(tab);
        QCOMPARE(reloads(), counted);
    }

    // The delete's questions limit the hidden histories themselves; a move back afterwards still
    // shows the right client when the tab is chosen.
    form->tabs()->setCurrentIndex(TCusForm::Transactions);
    form->LocateClient(QStringLiteral("8195553000"), 0);
    form->tabs()->setCurrentIndex(TCusForm::General);
    form->LocateClient(QStringLiteral("5145551234"), 0);
    // The answer is given beforehand, because deleteRecord() waits on its question before it
    // returns. N makes it throw EAbort, and the client stays.
    user.press('N');
    QVERIFY_THROWS_EXCEPTION(EAbort, file.deleteRecord());
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().first().lines().first(), QStringLiteral("Client has sale transactions."));
    // Anne was the last client the form showed on this tab, but the delete has since limited the
    // sales to Marie. A form that merely remembered Anne as already loaded would now show Marie's
    // rows.
    form->LocateClient(QStringLiteral("8195553000"), 0);
    form->tabs()->setCurrentIndex(TCusForm::Transactions);
    QCOMPARE(shown(0), held(0));
    QCOMPARE(shown(0).size(), 150);
    QCOMPARE(f.db.base.value(QStringLiteral("SELECT COUNT(*) FROM \"KvelCus\"")), QStringLiteral("3"));
}

void TstCusForm::reportsAndLabel()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    auto form = f.make();
    const QList<QAction*> reports = form->reportMenu()->actions();
    QCOMPARE(reports.size(), 4);
    QStringList captions;
    for (QAction* a : reports) {
        captions << a->text();
        // Triggering the action runs it without the menu being opened.
        a->trigger();
    }
    QCOMPARE(captions, (QStringList {"Client List - General", "Client List - Work Sheet", "Client Detailed Report",
                           "Client Historical Transactions"}));
    // The codes follow the menu from top to bottom and are not in ascending order, so a swapped
    // caption and code would show.
    QCOMPARE(f.requested, (QList<int> {3010, 3030, 3021, 3051}));
    QCOMPARE(form->labelAction()->text(), QStringLiteral("Print Client Label"));
    form->labelAction()->trigger();
    QCOMPARE(f.printedKind, 2);
    QCOMPARE(f.printedCodes, QStringList {"5145551234"});
    // The form must leave the queue inactive once the label run is over.
    QVERIFY(!f.queue->active());
    QCOMPARE(user.requests().size(), 0);
}

void TstCusForm::refreshAndCloseQuestion()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    auto form = f.make();
    form->show();
    QApplication::setActiveWindow(form.get());
    // Changed past the form, as another workstation would do it; the form still holds the old city
    // until it is told to refresh.
    f.db.base.query(QStringLiteral("UPDATE \"KvelCus\" SET \"City\" = 'Laval' WHERE \"Telephone1\" = '5145551234'"));
    QEvent refresh(WM_REFRESHDATA);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and the box can be checked on the next line.
    QCoreApplication::sendEvent(form.get(), &refresh);
    QCOMPARE(qobject_cast<QLineEdit*>(form->binder().editorFor(QStringLiteral("City")))->text(), QStringLiteral("Laval"));
    form->nameEdit()->setFocus();
    QTest::keyClicks(form->nameEdit(), QStringLiteral(" dubois"));
    QCOMPARE(form->nameEdit()->text(), QStringLiteral("Marie Roy Dubois"));
    // Prepared before close(), which asks its question and returns only after the answer.
    user.press('Y');
    QVERIFY(form->close());
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests()[0].caption, QStringLiteral("Confirmation"));
    QCOMPARE(user.requests()[0].lines(), (QStringList {"Client record is not saved.", "Do you wish to save?"}));
    QCOMPARE(f.stored(QStringLiteral("Name"), QStringLiteral("5145551234")), QStringLiteral("Marie Roy Dubois"));
    // One row exactly: the save made on closing is tracked once, and the direct SQL update above
    // left no trace.
    QCOMPARE(f.db.trackerRows(), QStringList {"202|5145551234|Client is modified."});
}

// A client of 300 sales: the tab shows her last sales with the last one current before they are
// counted, then all of them with the same one current and in sight; a move to a short history before
// the count drops it.
void TstCusForm::longHistoryShownBeforeItIsCounted()
{
    Fixture f;
    QStringList sales;
    for (int i = 0; i < 300; ++i)
        sales << QStringLiteral("(%1, 0, '8195553000')").arg(1000 + i);
    f.db.base.query(QStringLiteral("INSERT INTO \"KvelSal\" (\"ReceiptNo\", \"StoreNo\", \"Telephone\") VALUES ") + sales.join(QStringLiteral(", ")));
    f.db.base.query(QStringLiteral("INSERT INTO \"KvelSal\" (\"ReceiptNo\", \"StoreNo\", \"Telephone\") VALUES (42, 0, '5145551234')"));
    ScriptedDialogAnswerer user;
    auto form = f.make();
    form->resize(800, 600);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->tabs()->setCurrentIndex(TCusForm::Transactions);
    TdcxGrid* grid = form->salesGrid();
    GridModel* model = grid->gridModel();
    const int receipt = model->columnOf(QStringLiteral("ReceiptNo"));
    const auto receiptAt = [&](int row) { return model->index(row, receipt).data(Qt::EditRole).toInt(); };

    form->LocateClient(QStringLiteral("8195553000"), 0);
    // No event has been processed since the move, so the count is still waiting and the model
    // holds just the end of the history.
    QVERIFY(model->countPending());
    // A screen of them: enough to fill the grid, fewer than the client has.
    const int shown = model->rowCount();
    QVERIFY(shown < 300);
    QVERIFY(shown * grid->verticalHeader()->defaultSectionSize() >= grid->viewport()->height());
    QCOMPARE(grid->currentIndex().row(), shown - 1);
    QCOMPARE(receiptAt(shown - 1), 1299);
    // The partial rows are the newest receipts without a gap: with 20 rows shown they would be
    // 1280 to 1299, and 1300 - 20 = 1280.
    QCOMPARE(receiptAt(0), 1300 - shown);
    // Runs the event loop until the postponed count is done, or fails after a time limit.
    QTRY_VERIFY(!model->countPending());
    QCOMPARE(model->rowCount(), 300);
    // The current row number changes from shown - 1 to 299, yet both stand for receipt 1299: the
    // earlier rows were put in above it.
    QCOMPARE(grid->currentIndex().row(), 299);
    QCOMPARE(receiptAt(0), 1000);
    QCOMPARE(receiptAt(299), 1299);
    QVERIFY(grid->visualRect(grid->currentIndex()).intersects(grid->viewport()->rect()));

    // Anne's history is already counted, so the form leaves her and comes back to get a new count
    // pending.
    form->LocateClient(QStringLiteral("5145551234"), 0);
    form->LocateClient(QStringLiteral("8195553000"), 0);
    QVERIFY(model->countPending());
    form->LocateClient(QStringLiteral("5145551234"), 0);
    QVERIFY(!model->countPending());
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(receiptAt(0), 42);
    QCOMPARE(grid->currentIndex().row(), 0);
    // Gives a count that was not really dropped the time to arrive; it would bring Anne's 300 rows
    // into Marie's history of one.
    QTest::qWait(50);
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(user.requests().size(), 0);
}

QTEST_MAIN(TstCusForm)
#include "tst_cusform.moc"
