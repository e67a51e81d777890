// The purchase order window offscreen: the caption of a new and of a saved order, the store box of the
// multi-store edition, the rights on its controls (a read-only order takes no change from the header,
// the grid or an import), prices shown only to who receives at cost, the footer's sums, and a failed
// save at closing keeping the window open, and every tool button in sight in both languages.
#include "DialogText.h"
#include "GettextTranslator.h"
#include "ProgramSettings.h"
#include "ReceivingFixture.h"
#include "TPOForm.h"
#include "TdcxGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include "TestTools.h"

using namespace ReceivingTest;

// Drives real purchase order windows over a small test shop and reads their controls back. Before
// each data row, init builds a database with one supplier, two items and order 10, and grants
// every right the tests later take away. A test then changes a right, the program variant or the
// language, opens the window through open and compares what it shows. Such changes come before
// open, because they are meant to shape the window as it is built. The windows are locals of the
// tests, so they are gone before cleanup drops the shop whose data they were built on.
class TstPurchaseOrderForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void storeBoxInMultiStoreOnly_data();
    void storeBoxInMultiStoreOnly();
    void rightsOnControls_data();
    void rightsOnControls();
    void captionsAndSums();
    void failedSaveAtCloseKeepsWindow();
    void toolBarShowsEveryButton_data();
    void toolBarShowsEveryButton();

private:
    std::unique_ptr<TPOForm> open(double number);
    DbTest::Fixture m_fixture;
    // Built on the fixture and declared after it, so it is also destroyed before it.
    std::unique_ptr<Shop> m_shop;
};

void TstPurchaseOrderForm::init()
{
    // Set again for every row, because storeBoxInMultiStoreOnly leaves this global at 1 after its
    // second row.
    ProgramVariant = 3;
    KVEL_FRESH_DATABASE(m_fixture);
    m_shop = std::make_unique<Shop>(m_fixture);
    for (const char* right : {KvelUsr::POModify, KvelUsr::PODelete, KvelUsr::POPrint, KvelUsr::ItmFile, KvelUsr::SupFile,
             KvelUsr::ItmLabels, KvelUsr::ItmTrans01, KvelUsr::ItmTrans05})
        m_shop->setRight(right, true);
    m_shop->addItem("A", "30", "12");
    m_shop->addItem("B", "10", "4");
    m_shop->addSupplier("SUP", "Supplier");
    // The amount must come from the order lines: 5 x 4 + 2 x 10 = 40. Worked out from the figures
    // given to the items it would be 5 x 30 + 2 x 10 = 170 or 5 x 12 + 2 x 4 = 68, so
    // captionsAndSums notices a wrong source.
    m_shop->addOrder(10, "SUP", {{"A", 5, "4"}, {"B", 2, "10"}});
}

void TstPurchaseOrderForm::cleanup()
{
    m_shop.reset();
}

// Number 0 stands for a new order, any other number for a stored one; null means that no such
// order was found. The window is loaded but not shown, so a test that asks for visibility calls
// show itself.
std::unique_ptr<TPOForm> TstPurchaseOrderForm::open(double number)
{
    auto form = std::make_unique<TPOForm>(*m_shop->data);
    Table& orders = *m_shop->orders;
    if (number == 0) {
        // The blank row exists only while the window loads from it. It is cancelled and never
        // posted, so opening a new order stores nothing.
        orders.append();
        form->LoadOrder(orders);
        orders.cancel();
    } else {
        if (!orders.findKey({number, 0}))
            return nullptr;
        form->LoadOrder(orders);
    }
    return form;
}

void TstPurchaseOrderForm::storeBoxInMultiStoreOnly_data()
{
    QTest::addColumn<int>("variant");
    QTest::newRow("multi-store") << 3;
    QTest::newRow("single store") << 1;
}

void TstPurchaseOrderForm::storeBoxInMultiStoreOnly()
{
    QFETCH(int, variant);
    ProgramVariant = variant;
    auto form = open(10);
    QVERIFY(form);
    // A widget counts as visible only once its window is shown. Without this call the multi-store
    // row would fail and the single-store row would pass without proving anything.
    form->show();
    QCOMPARE(form->storeBox()->isVisible(), variant == 3);
    QCOMPARE(form->storeLabel()->isVisible(), variant == 3);
}

void TstPurchaseOrderForm::rightsOnControls_data()
{
    QTest::addColumn<QByteArray>("right");
    QTest::newRow("all rights") << QByteArray();
    QTest::newRow("without POModify") << QByteArray(KvelUsr::POModify);
    QTest::newRow("without ItmTrans01") << QByteArray(KvelUsr::ItmTrans01);
    // The word "both" is a marker of this table, not the name of a right; the test turns it into
    // two rights taken away.
    QTest::newRow("without ItmTrans01 and ItmTrans05") << QByteArray("both");
}

void TstPurchaseOrderForm::rightsOnControls()
{
    QFETCH(QByteArray, right);
    if (right == "both") {
        m_shop->setRight(KvelUsr::ItmTrans01, false);
        m_shop->setRight(KvelUsr::ItmTrans05, false);
    } else if (!right.isEmpty()) {
        m_shop->setRight(right.constData(), false);
    }
    auto form = open(10);
    QVERIFY(form);
    const bool modify = right != KvelUsr::POModify;
    // Losing ItmTrans01 alone is enough to hide the costs, whether or not ItmTrans05 is held.
    const bool cost = right != KvelUsr::ItmTrans01 && right != "both";
    QCOMPARE(form->saveAction()->isEnabled(), modify);
    QCOMPARE(form->headerPanel()->isEnabled(), modify);
    QCOMPARE(form->grid()->cellEditing(), modify);
    QCOMPARE(form->importAction()->isEnabled(), modify);
    QCOMPARE(form->terminalButton()->isEnabled(), modify);
    QCOMPARE(form->costPostAction()->isVisible(), cost);
    // Posting needs just one of the two rights: without ItmTrans01 the button stays enabled, and
    // it is disabled only when ItmTrans05 is gone as well.
    QCOMPARE(form->postButton()->isEnabled(), right != "both");
    QCOMPARE(form->visibleColumns().contains("Price"), cost);
    QCOMPARE(form->visibleColumns().contains("Amount"), cost);
    // A new order can always be changed and saved.
    auto fresh = open(0);
    // This also runs in the row without POModify, where order 10 above is read-only but a new
    // order is not.
    QVERIFY(fresh->saveAction()->isEnabled());
    QVERIFY(fresh->headerPanel()->isEnabled());
    // init grants PODelete and no row takes it away, so the action is disabled here because the
    // order is new.
    QVERIFY(!fresh->deleteAction()->isEnabled());
}

void TstPurchaseOrderForm::captionsAndSums()
{
    auto fresh = open(0);
    QCOMPARE(fresh->windowTitle(), "New Purchase Order");
    auto form = open(10);
    QCOMPARE(form->windowTitle(), "Purchase Order 10");
    QCOMPARE(form->property("orderNumber").toDouble(), 10.0);
    QCOMPARE(form->supplierBox()->currentText(), "SUP");
    QCOMPARE(form->footerText(OrderLineFields::Quantity), "7");
    QCOMPARE(form->footerText(OrderLineFields::Amount), "$40.00");
}

// The close question answered Yes and the save refused: the window stays, with its lines.
void TstPurchaseOrderForm::failedSaveAtCloseKeepsWindow()
{
    auto form = open(10);
    form->show();
    Table& lines = form->order().DetFile();
    lines.first();
    // The change is posted to the lines before the trigger exists. It makes the order modified,
    // which is what brings up the question at closing.
    lines.edit();
    lines.setValue(OrderLineFields::Quantity, 9);
    lines.post();
    // Another workstation's write would be refused: the supplier's row is locked out by a trigger.
    const bool lite = DbTest::Engine == DatabaseEngine::SQLite;
    // The engines need different SQL: RAISE(ABORT) belongs to SQLite triggers, while PostgreSQL
    // needs a function, created first because the trigger names it. Both refuse every insert into
    // the KvelPod table with the same text.
    if (lite) {
        m_fixture.client(QStringLiteral("CREATE TRIGGER refuse AFTER INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'write refused'); END")
                             .arg(SqlDialect::quote(KvelPod::TableName)));
    } else {
        m_fixture.client("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'write refused'; END $$ LANGUAGE plpgsql");
        m_fixture.client(QStringLiteral("CREATE TRIGGER refuse AFTER INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION refuse()")
                             .arg(SqlDialect::quote(KvelPod::TableName)));
    }
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    user.press('Y');
    QVERIFY(!form->close());
    QVERIFY(form->isVisible());
    // Nothing typed may be lost by the refusal: both lines are still there and the order still
    // counts as modified, so the next close asks again.
    QCOMPARE(form->order().DetFile().recordCount(), 2);
    QVERIFY(form->order().Modified());
    QCOMPARE(user.requests().first().text, PrepareDialogText("Purchase Form has not been saved.\rDo you wish to Save?"));
    QVERIFY(user.requests().last().text.startsWith(PrepareDialogText("Error - Transaction not posted.\r")));
    // Answered No, it closes.
    user.press('N');
    // The trigger is still in place, so this close succeeds only because No skips the save.
    QVERIFY(form->close());
}

void TstPurchaseOrderForm::toolBarShowsEveryButton_data()
{
    QTest::addColumn<bool>("french");
    QTest::newRow("English") << false;
    QTest::newRow("French") << true;
}

// At the window's designed width no button hides behind the tool bar's overflow arrow: "Post" last
// among them.
void TstPurchaseOrderForm::toolBarShowsEveryButton()
{
    QFETCH(bool, french);
    GettextTranslator catalogue;
    if (french) {
        QVERIFY(catalogue.loadCatalogue(TestTools::binaryPath("/bin/locale"), QStringLiteral("fr")));
        // Installed before the window is built, so that texts translated during construction come
        // out in French.
        QCoreApplication::installTranslator(&catalogue);
    }
    // Runs on an early return from a failed check too. Being declared after the catalogue, it
    // takes the translator out before the catalogue is destroyed; in the English row nothing was
    // installed and the call has no effect.
    const auto english = qScopeGuard([&] { QCoreApplication::removeTranslator(&catalogue); });
    auto form = open(10);
    QVERIFY(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Lets pending layout work finish, since the tool bar decides there whether it needs the
    // overflow arrow.
    QCoreApplication::processEvents();
    auto* bar = form->findChild<QToolBar*>();
    QVERIFY(bar);
    // The name Qt itself gives to the overflow button of a tool bar.
    const auto* overflow = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    QVERIFY(overflow);
    QVERIFY(!overflow->isVisible());
    QStringList shown;
    for (QAction* action : bar->actions()) {
        QWidget* button = bar->widgetForAction(action);
        if (!button || !action->isVisible())
            continue;
        // The geometry is relative to the bar, so a button cut off at the edge fails here even
        // though it counts as visible.
        QVERIFY2(button->isVisible() && bar->rect().contains(button->geometry()), qPrintable(action->text()));
        shown << QString(action->text()).remove(QLatin1Char('&'));
    }
    // The navigator over the lines, at the foot.
    auto* navigator = form->findChild<QWidget*>(QStringLiteral("DBNavigator"));
    // The corner is mapped to the window's coordinates because the navigator may sit inside other
    // widgets.
    QVERIFY(navigator && navigator->isVisible() && form->rect().contains(navigator->mapTo(form.get(), navigator->rect().bottomRight())));
    // The French text also proves that the catalogue was really in use, not just loaded.
    QCOMPARE(qobject_cast<QToolButton*>(bar->widgetForAction(bar->actions().last()))->text(),
        french ? QStringLiteral("Reporter") : QStringLiteral("Post"));
}

QTEST_MAIN(TstPurchaseOrderForm)
#include "tst_purchaseorderform.moc"
