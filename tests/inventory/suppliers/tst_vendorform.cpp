// The supplier window offscreen: the search box, header clicks and the sort order, the filter's status,
// the e-mail and web links reaching the opener, the masked telephone, the report and label actions, and
// the close question.
#include "../InventoryTestDatabase.h"
#include "MemoryTables.h"
#include "ProgramSettings.h"
#include "ScriptedDialogAnswerer.h"
#include "TMaskEdit.h"
#include "TVendorForm.h"
#include "TdSearchEdit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

constexpr SupplierRights AllRights {true, true, true, true, true, true, true, true, true};

struct Fixture {
    Fixture()
        : db({KvelSup::dictionary(), KvelItr::dictionary(), KvelPos::dictionary()}, true)
        , memory(ConnectionSpec::memory())
    {
        auto sup = OpenTestTable(*db.base.db, KvelSup::TableName);
        AddTestRow(*sup, {{KvelSup::Code, "ACME"}, {KvelSup::Name, "Acme Tools"}, {KvelSup::Active, true},
                             {KvelSup::Email, "orders@acme.example"}, {KvelSup::WebAddress, "www.acme.example"},
                             {KvelSup::Telephone1, "5145551234"}});
        AddTestRow(*sup, {{KvelSup::Code, "BOLT"}, {KvelSup::Name, "Bolt Inc"}, {KvelSup::Active, false}});
        memory.createTable(LblTmpTable::dictionary());
        queue = OpenTable(memory, QString::fromLatin1(LblTmpTable::TableName), QString::fromLatin1(SequentialAccessIndex), false);
        SaveConfirmed = AutoPosting = false;
    }
    std::unique_ptr<TVendorForm> make(int variant = 4)
    {
        auto file = std::make_unique<SupplierFile>(SupplierFileSetup {
            .db = db.base.db.get(), .variant = variant, .rights = AllRights, .tracker = db.trackerTables(), .userName = "ADMIN"});
        file->open();
        file->setRefreshNotifier([] {});
        VendorFormLinks links {
            .openUrl = [this](const QUrl& url) { opened << url.toString(); return true; },
            .labelQueue = queue.get(),
            .printQueuedLabels = [this](int kind, QWidget*) {
                printedKind = kind;
                for (queue->first(); !queue->eof(); queue->next())
                    printedCodes << queue->value(QStringLiteral("Code")).toString();
            },
            .requestReport = [this](int code) { requested << code; },
        };
        return std::make_unique<TVendorForm>(std::move(file), std::move(links));
    }
    InventoryTestDatabase db;
    Database memory;
    std::unique_ptr<Table> queue;
    QStringList opened;
    QList<int> requested;
    int printedKind = 0;
    QStringList printedCodes;
};

} // namespace

class TstVendorForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { SKIP_WITHOUT_TEST_ENGINE(); }
    void searchBoxAndSortOrder();
    void filterStatus();
    void linksAndTelephone();
    void reportsAndLabel();
    void tabsByVariant();
    void closeQuestion();
};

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
    QCOMPARE(form->property("supplierCode").toString(), QStringLiteral("BOLT"));
    form->GridHeaderClick(1);
    QCOMPARE(form->suppliers().VenFile().indexName(), QStringLiteral("By Supplier Name"));
    QCOMPARE(form->statusPanel(0)->text(), QStringLiteral("Sort Order: Name"));
    form->GridHeaderClick(2); // a telephone column chooses nothing
    QCOMPARE(form->suppliers().VenFile().indexName(), QStringLiteral("By Supplier Name"));
}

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
    QVERIFY(form->emailLink()->text().contains(QStringLiteral("orders@acme.example")));
    form->EmailClick();
    form->WebAddressClick();
    QCOMPARE(f.opened, (QStringList {"mailto:orders@acme.example", "http://www.acme.example"}));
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
    QCOMPARE(f.printedCodes, QStringList {"ACME"});
    QVERIFY(!f.queue->active()); // closed again after the run
    // A change pending asks first, as a move does; No drops it and the report runs.
    form->nameEdit()->setFocus();
    form->suppliers().editor().setValue(KvelSup::City, "Laval");
    user.press('N');
    form->PayReports(SupplierAction::ListReport);
    QCOMPARE(user.requests().last().lines().first(), QStringLiteral("Supplier record is not saved."));
    QCOMPARE(f.requested.size(), 4);
}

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
    QCOMPARE(form->nameEdit()->text(), QStringLiteral("Acme Tools West"));
    user.press('Y');
    QVERIFY(form->close());
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests()[0].lines(), (QStringList {"Supplier record is not saved.", "Do you wish to save?"}));
    QCOMPARE(f.db.base.value(QStringLiteral("SELECT \"Name\" FROM \"KvelSup\" WHERE \"Code\" = 'ACME'")), QStringLiteral("Acme Tools West"));
}

QTEST_MAIN(TstVendorForm)
#include "tst_vendorform.moc"
