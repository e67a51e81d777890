// The supplier window offscreen: opened from the main window's menu, the search box, header clicks and
// the sort order, the filter's status, the e-mail and web links reaching the opener, the masked telephone,
// suggestions chosen, Enter past the tab row, the report requests the main window runs with the window's
// supplier, the label action, the purchase orders tab, and the close question.
#include "../InventoryTestDatabase.h"
#include "FormUtils.h"
#include "MainFormModules.h"
#include "MainFormSettings.h"
#include "MemoryTables.h"
#include "ProgramSettings.h"
#include "RegisterSupplierForm.h"
#include "ScriptedDialogAnswerer.h"
#include "TdSearchEdit.h"
#include "TMainForm.h"
#include "TMaskEdit.h"
#include "TdcxGrid.h"
#include "TVendorForm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

constexpr SupplierRights AllRights {true, true, true, true, true, true, true, true, true};

// Stands in for the program around the window: it supplies the data and records what the window
// asks for. Queue is declared after memory so that it is destroyed before the database it belongs
// to. The links capture this object, so a form must be gone before its fixture.
struct Fixture {
    Fixture()
        : db({KvelSup::dictionary(), KvelItr::dictionary(), KvelPos::dictionary()}, true)
        , memory(ConnectionSpec::memory())
    {
        auto sup = OpenTestTable(*db.base.db, KvelSup::TableName);
        // ACME carries the contact data that the link and mask tests read. BOLT is inactive and
        // has no telephone, which gives the filter something to hide and the list an empty cell.
        AddTestRow(*sup, {{KvelSup::Code, "ACME"}, {KvelSup::Name, "Acme Tools"}, {KvelSup::Active, true},
                             {KvelSup::Email, "orders@acme.example"}, {KvelSup::WebAddress, "www.acme.example"},
                             {KvelSup::Telephone1, "5145551234"}});
        AddTestRow(*sup, {{KvelSup::Code, "BOLT"}, {KvelSup::Name, "Bolt Inc"}, {KvelSup::Active, false}});
        memory.createTable(LblTmpTable::dictionary());
        queue = OpenTable(memory, QString::fromLatin1(LblTmpTable::TableName), QString::fromLatin1(SequentialAccessIndex), false);
        // These flags are shared by the whole program, so each fixture starts them from false.
        SaveConfirmed = AutoPosting = false;
    }
    SupplierFileSetup setup(int variant = 4)
    {
        return {.db = db.base.db.get(), .variant = variant, .rights = AllRights, .tracker = db.trackerTables(), .userName = "ADMIN"};
    }
    // Each link records its call instead of opening, printing or reporting anything. A test can
    // then compare the lists with what the window should have asked for.
    VendorFormLinks links()
    {
        return {
            .openUrl = [this](const QUrl& url) { opened << url.toString(); return true; },
            .labelQueue = queue.get(),
            .printQueuedLabels = [this](int kind, QWidget*) {
                // The codes are copied while the callback runs, because the window closes the
                // queue once printing is over and the rows could not be read from it afterwards.
                printedKind = kind;
                for (queue->first(); !queue->eof(); queue->next())
                    printedCodes << queue->value(QStringLiteral("Code")).toString();
            },
            .requestReport = [this](int code) { requested << code; },
            .openOrder = [this](const QVariant& poNumber) { openedOrders << poNumber.toInt(); return orderFound; },
        };
    }
    // The form takes over the SupplierFile, so tests reach it afterwards through suppliers().
    std::unique_ptr<TVendorForm> make(int variant = 4)
    {
        auto file = std::make_unique<SupplierFile>(setup(variant));
        file->open();
        file->setRefreshNotifier([] {});
        return std::make_unique<TVendorForm>(std::move(file), links());
    }
    InventoryTestDatabase db;
    Database memory;
    std::unique_ptr<Table> queue;
    QStringList opened;
    QList<int> requested;
    int printedKind = 0;
    QStringList printedCodes;
    QList<int> openedOrders;
    bool orderFound = true;
};

} // namespace

class TstVendorForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { SKIP_WITHOUT_TEST_ENGINE(); }
    // Runs after each test, even a failed one. The menu test registers callbacks that hold
    // references to its own local variables, and these must not be called once it has returned.
    void cleanup() { ClearMainFormModules(); }
    void openedFromTheMenuReportsTheCurrentSupplier();
    void searchBoxAndSortOrder();
    void filterStatus();
    void linksAndTelephone();
    void suggestionChosenIsStored_data();
    void suggestionChosenIsStored();
    void enterGoesPastTheTabRow();
    void purchaseOrderOpened_data();
    void purchaseOrderOpened();
    void reportsAndLabel();
    void tabsByVariant();
    void closeQuestion();
};

// The menu opens one window; the one-supplier reports the main window runs find the supplier through the
// window's "supplierCode" property.
void TstVendorForm::openedFromTheMenuReportsTheCurrentSupplier()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    // Setup and links are passed as functions, to be called when a window is needed and not at
    // registration.
    RegisterSupplierForm([&f] { return f.setup(); }, [&f] {
        VendorFormLinks links = f.links();
        links.requestReport = {}; // the program's own request to the main window
        return links;
    });
    QList<std::pair<int, QString>> runs;
    // Each runner notes the report code and, for a one-supplier report, the code it reads from the
    // active child window. The list report covers all suppliers, so its second value stays empty.
    for (ReportKind kind : {ReportKind::TSupplierList, ReportKind::TSupplierDetailReport, ReportKind::TSupplierHistTransactions})
        RegisterReportRunner(kind, [&runs](const ReportRequest& r) {
            runs.append({r.code, r.oneSupplier && r.activeChild ? r.activeChild->property("supplierCode").toString() : QString()});
        });
    MainFormSettings settings;
    QString company;
    // Keeps the stored form settings in a folder of their own, so a run neither reads nor changes
    // those of the user. It is declared before the main window and so outlives it.
    QTemporaryDir dir;
    TMainForm main(MainFormContext {
        .settings = [settings] { return settings; },
        .companyDisplayName = &company,
        .saveSettings = [] {},
        .formStore = FormStore(dir.filePath(QStringLiteral("KvelStore.ini"))),
    });
    main.show();
    QAction* item = main.menuItem(1030);
    QVERIFY(item);
    item->trigger();
    // The second trigger must bring back the window already open; the count of 1 below would be 2
    // if it made another.
    item->trigger();
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    auto* form = qobject_cast<TVendorForm*>(VendorForm.data());
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Supplier File"));
    // Moves away from the first supplier, so BOLT in the runs proves that the reports follow the
    // current record.
    form->suppliers().VenFile().last();
    for (int tag : {SupplierAction::ListReport, SupplierAction::DetailedReport, SupplierAction::TransactionsReport}) {
        form->PayReports(tag);
        // Lets a request that was posted to the main window, not called directly, reach its runner
        // before the next one is made.
        QCoreApplication::processEvents();
    }
    QCOMPARE(runs, (QList<std::pair<int, QString>> {{4010, {}}, {4021, "BOLT"}, {4221, "BOLT"}}));
    main.mdiArea()->closeAllSubWindows();
    // A window deleted with deleteLater() would otherwise survive here, because no event loop is
    // running to which control returns. Sending these events by hand destroys it now, and
    // VendorForm must then be empty.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!VendorForm);
    QCOMPARE(user.requests().size(), 0);
}

// Follows the current supplier and the sort order as the user types and clicks. The search box
// turns "bo" into BO, and Search() moves to the first code that begins with it.
void TstVendorForm::searchBoxAndSortOrder()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    auto form = f.make();
    QCOMPARE(form->statusPanel(0)->text(), QStringLiteral("Sort Order: By Supplier Code"));
    form->show();
    form->searchEdit()->setFocus();
    QTest::keyClicks(form->searchEdit(), QStringLiteral("bo"));
    QCOMPARE(form->searchEdit()->text(), QStringLiteral("BO"));
    form->searchEdit()->Search();
    QCOMPARE(form->supplierCode(), QStringLiteral("BOLT"));
    // The same code through the Qt property, which is how the main window reads it without knowing
    // the form's class.
    QCOMPARE(form->property("supplierCode").toString(), QStringLiteral("BOLT"));
    form->GridHeaderClick(1);
    QCOMPARE(form->suppliers().VenFile().indexName(), QStringLiteral("By Supplier Name"));
    // After a header click the status shows the column's caption, while at the start it showed the
    // name of the index.
    QCOMPARE(form->statusPanel(0)->text(), QStringLiteral("Sort Order: Name"));
    form->GridHeaderClick(2); // a telephone column chooses nothing
    QCOMPARE(form->suppliers().VenFile().indexName(), QStringLiteral("By Supplier Name"));
}

// The click has to change both the records and the status text; BOLT is inactive, so one record of
// two remains.
void TstVendorForm::filterStatus()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    auto form = f.make();
    QCOMPARE(form->statusPanel(1)->text(), QStringLiteral("All Suppliers"));
    form->BtnFilterClick();
    QCOMPARE(form->statusPanel(1)->text(), QStringLiteral("Active Suppliers only"));
    QCOMPARE(form->suppliers().VenFile().recordCount(), 1);
    form->BtnFilterClick();
    QCOMPARE(form->statusPanel(1)->text(), QStringLiteral("All Suppliers"));
}

void TstVendorForm::linksAndTelephone()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    auto form = f.make();
    QCOMPARE(form->telephoneEdit()->displayText(), QStringLiteral("(514) 555-1234"));
    // The list shows a number in its mask and a supplier without one as an empty cell.
    QAbstractItemModel* list = form->grid()->model();
    // Collects the list as code to telephone, from columns 0 and 2, so the checks don't depend on
    // the order of the rows.
    QMap<QString, QString> shown;
    for (int row = 0; row < list->rowCount(); ++row)
        shown.insert(list->index(row, 0).data().toString(), list->index(row, 2).data().toString());
    QCOMPARE(shown.value(QStringLiteral("ACME")), QStringLiteral("(514) 555-1234"));
    // QMap::value() also returns an empty string for a missing key, so without this line the next
    // check would pass even if BOLT were not listed.
    QVERIFY(shown.contains(QStringLiteral("BOLT")));
    QCOMPARE(shown.value(QStringLiteral("BOLT")), QString());
    QVERIFY(form->emailLink()->text().contains(QStringLiteral("orders@acme.example")));
    form->EmailClick();
    form->WebAddressClick();
    QCOMPARE(f.opened, (QStringList {"mailto:orders@acme.example", "http://www.acme.example"}));
}

// A suggestion taken from the list of the City or Province box is what is stored, not the letters typed.
void TstVendorForm::suggestionChosenIsStored_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("city") << KvelSup::City << "Lav" << "Laval";
    QTest::newRow("province") << KvelSup::Province << "brit" << "British Columbia";
}

void TstVendorForm::suggestionChosenIsStored()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Fixture f;
    ScriptedDialogAnswerer user;
    auto form = f.make();
    form->show();
    // Focus and completer popups need an active window, which an offscreen run doesn't provide by
    // itself.
    QApplication::setActiveWindow(form.get());
    auto* box = qobject_cast<QLineEdit*>(form->binder().editorFor(field));
    QVERIFY(box && box->completer());
    box->setFocus();
    QTest::keyClicks(box, typed);
    QAbstractItemView* list = box->completer()->popup();
    // The popup may appear only after events have been handled, so the test waits for it instead
    // of checking once.
    QTRY_VERIFY(list->isVisible());
    // The keys go to the popup, as they would for a user: Down selects the first suggestion and
    // Return takes it.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(box->text(), stored);
    // The record already holds the full word before the box loses focus; if only the box changed,
    // the typed letters could be saved.
    QCOMPARE(form->suppliers().editor().text(field), stored);
    // Scripted before close(), because the save question is asked inside that call.
    user.press('Y');
    QVERIFY(form->close());
    QCOMPARE(f.db.base.value(QStringLiteral("SELECT \"%1\" FROM \"KvelSup\" WHERE \"Code\" = 'ACME'").arg(field)), stored);
}

void TstVendorForm::enterGoesPastTheTabRow()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    auto form = f.make();
    form->show();
    QApplication::setActiveWindow(form.get());
    form->nameEdit()->setFocus();
    QTest::keyClick(form->nameEdit(), Qt::Key_Return);
    // The tab row lies between the name and the first page, and Enter must not stop on it.
    QCOMPARE(QApplication::focusWidget(), form->binder().editorFor(KvelSup::Address1));
}

void TstVendorForm::purchaseOrderOpened_data()
{
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("order found") << true << QStringList {};
    QTest::newRow("no such order") << false << QStringList {"Can not locate the Order"};
}

// Enter on a row of the orders tab passes its number to the openOrder link. The link is called in
// both rows of data, and its answer alone decides whether the message appears.
void TstVendorForm::purchaseOrderOpened()
{
    QFETCH(bool, found);
    QFETCH(QStringList, messages);
    Fixture f;
    f.db.base.query(QStringLiteral("INSERT INTO \"KvelPos\" (\"PONumber\", \"StoreNo\", \"SuppCode\") VALUES (7, 0, 'ACME')"));
    // An order of another supplier, which the tab must leave out; without it the row count below
    // would prove nothing.
    f.db.base.query(QStringLiteral("INSERT INTO \"KvelPos\" (\"PONumber\", \"StoreNo\", \"SuppCode\") VALUES (8, 0, 'BOLT')"));
    f.orderFound = found;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // Variant 1 is needed because variant 4 has no orders tab.
    auto form = f.make(1);
    form->show();
    form->tabs()->setCurrentWidget(form->ordersGrid());
    auto* grid = qobject_cast<QAbstractItemView*>(form->ordersGrid());
    QCOMPARE(grid->model()->rowCount(), 1); // ACME's order only
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(f.openedOrders, QList<int> {7});
    QStringList shown;
    for (const DialogRequest& r : user.requests())
        shown << r.text;
    QCOMPARE(shown, messages);
}

void TstVendorForm::reportsAndLabel()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    auto form = f.make();
    for (int tag : {SupplierAction::ListReport, SupplierAction::DetailedReport, SupplierAction::TransactionsReport})
        form->PayReports(tag);
    QCOMPARE(f.requested, (QList<int> {4010, 4021, 4221}));
    form->PayReports(SupplierAction::PrintLabel);
    QCOMPARE(f.printedKind, 3);
    // One code only: the label is for the current supplier, not for the whole list.
    QCOMPARE(f.printedCodes, QStringList {"ACME"});
    QVERIFY(!f.queue->active()); // closed again after the run
    // A change pending asks first, as a move does; No drops it and the report runs.
    form->nameEdit()->setFocus();
    form->suppliers().editor().setValue(KvelSup::City, "Laval");
    user.press('N');
    form->PayReports(SupplierAction::ListReport);
    QCOMPARE(user.requests().last().lines().first(), QStringLiteral("Supplier record is not saved."));
    // Three requests from the loop and this one make 4; the label run added none, as it goes to
    // the queue.
    QCOMPARE(f.requested.size(), 4);
}

// The count shows that variant 4 doesn't build the purchase tabs at all, rather than hiding them:
// 2 tabs against 5.
void TstVendorForm::tabsByVariant()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    auto labelling = f.make(4);
    QCOMPARE(labelling->tabs()->count(), 2);
    auto purchasing = f.make(1);
    QCOMPARE(purchasing->tabs()->count(), 5);
    QVERIFY(purchasing->tabs()->isTabVisible(3));
}

void TstVendorForm::closeQuestion()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    auto form = f.make();
    form->show();
    QApplication::setActiveWindow(form.get());
    form->nameEdit()->setFocus();
    QTest::keyClicks(form->nameEdit(), QStringLiteral(" west"));
    // The capital W is there while typing, before the record is saved.
    QCOMPARE(form->nameEdit()->text(), QStringLiteral("Acme Tools West"));
    user.press('Y');
    QVERIFY(form->close());
    // Exactly one question: the change is settled by the first answer and closing doesn't ask
    // again.
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests()[0].lines(), (QStringList {"Supplier record is not saved.", "Do you wish to save?"}));
    QCOMPARE(f.db.base.value(QStringLiteral("SELECT \"Name\" FROM \"KvelSup\" WHERE \"Code\" = 'ACME'")), QStringLiteral("Acme Tools West"));
}

// These tests create widgets, so they need the macro that sets up a full QApplication.
QTEST_MAIN(TstVendorForm)
#include "tst_vendorform.moc"
