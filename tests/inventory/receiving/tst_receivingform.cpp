// The purchases receiving window offscreen: its columns in cost and retail mode, the sums in the footer,
// the quantity focusable only on a line whose item is found, the locked state after posting, the
// questions on closing, the French captions, and a picture of it for a look.
#include "DialogText.h"
#include "FormStore.h"
#include "GettextTranslator.h"
#include "ItemFileLogic.h"
#include "ItemRights.h"
#include "MainFormModules.h"
#include "ProgramSettings.h"
#include "ReceivingFixture.h"
#include "TInvPOForm.h"
#include "TItemForm.h"
#include "TMainForm.h"
#include "TVendorForm.h"
#include "TdcxGrid.h"
#include "WindowMessages.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include "TestTools.h"

using namespace ReceivingTest;
using namespace PurchaseLineFields;

// Drives TInvPOForm against a real database, with the questions it asks answered by a script where
// a test expects any. Before each test a new shop is filled with two items, one supplier and order
// 10. The test then builds the form on the shop's data and usually loads the order with
// SetupFromOrder, whose second argument picks cost or retail mode. Checks go both ways: through
// the form's widgets and grid model, and through the receiving lines beneath them. Rights and
// translator are put in place before the form that depends on them is built.
class TstReceivingForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void columnsPerMode_data();
    void columnsPerMode();
    void sumsAndFocus();
    void postedWindowIsLocked();
    void closeQuestions();
    void itemAndSupplierWindows();
    void typedQuantity_data();
    void typedQuantity();
    void french();

private:
    // Lets the window catch up with events that were posted while others were being handled.
    void settle();
    DbTest::Fixture m_fixture;
    std::unique_ptr<Shop> m_shop;
    // Declared after m_shop, so it is destroyed first even without cleanup(): the form works on
    // data that the shop holds.
    std::unique_ptr<TInvPOForm> m_form;
};

// Runs once, before any shop is opened. The same variant is handed to the item and supplier files
// in itemAndSupplierWindows().
void TstReceivingForm::initTestCase()
{
    ProgramVariant = 3;
}

// Qt Test calls this before each test function and again before each data row, so a quantity
// stored or an order posted by one row is never seen by the next.
void TstReceivingForm::init()
{
    KVEL_FRESH_DATABASE(m_fixture);
    m_shop = std::make_unique<Shop>(m_fixture);
    m_shop->setRight(KvelUsr::ItmLabels, true);
    m_shop->addItem("A", "30", "12");
    m_shop->addItem("B", "10", "4");
    m_shop->addSupplier("SUP", "Fournitures Élégantes", 1.5);
    // The amounts checked in sumsAndFocus() come from the items' 12 and 4 above, not from the "4"
    // and "10" given with these order lines.
    m_shop->addOrder(10, "SUP", {{"A", 5, "4"}, {"B", 2, "10"}});
}

// The form goes before the shop, because it was built on the shop's data.
void TstReceivingForm::cleanup()
{
    m_form.reset();
    m_shop.reset();
}

void TstReceivingForm::settle()
{
    // One pass may not be enough, since handling an event can post further ones; five rounds is a
    // fixed limit that cannot hang.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
}

// The two rows differ by one column: cost mode shows eight, retail mode the same list without
// "Cost Price". The order of the names counts as well.
void TstReceivingForm::columnsPerMode_data()
{
    QTest::addColumn<bool>("costMode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("cost") << true << "Enter Purchases (Cost Price)"
                          << QStringList {"Item Code", "Barcode", "Picture", "Description", "Quantity", "Retail Price", "Cost Price", "Amount"};
    QTest::newRow("retail") << false << "Enter Purchases (Retail Price)"
                            << QStringList {"Item Code", "Barcode", "Picture", "Description", "Quantity", "Retail Price", "Amount"};
}

void TstReceivingForm::columnsPerMode()
{
    QFETCH(bool, costMode);
    QFETCH(QString, caption);
    QFETCH(QStringList, columns);
    m_form = std::make_unique<TInvPOForm>(*m_shop->data);
    m_form->SetupFromOrder("10", costMode);
    QCOMPARE(m_form->windowTitle(), caption);
    QCOMPARE(m_form->visibleColumns(), columns);
    QCOMPARE(m_form->supplierBox()->currentText(), "SUP");
    QCOMPARE(m_form->supplierName()->text(), "Fournitures Élégantes");
    QCOMPARE(m_form->grid()->gridModel()->rowCount(), 2);
    // Printing opens up only once the receipt is posted, as postedWindowIsLocked() checks; labels
    // are available before that.
    QVERIFY(!m_form->printAction()->isEnabled());
    QVERIFY(m_form->labelAction()->isEnabled());
    // The form is not shown in this test, so this is the size it gives itself, before a window
    // system can change it.
    QCOMPARE(m_form->size(), QSize(760, 460));
}

void TstReceivingForm::sumsAndFocus()
{
    m_form = std::make_unique<TInvPOForm>(*m_shop->data);
    m_form->SetupFromOrder("10", true);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    settle();
    // Cost mode: 5 x 12.00 + 2 x 4.00.
    QCOMPARE(m_form->footerText(Quantity), "7");
    QCOMPARE(m_form->footerText(Amount), "$68.00");
    const GridModel* model = m_form->grid()->gridModel();
    const int quantity = model->columnOf(Quantity);
    // The selectable flag is what lets the grid's focus land on a cell, so it stands for "can take
    // a quantity" here.
    QVERIFY(model->flags(model->index(0, quantity)) & Qt::ItemIsSelectable);
    // A line whose item is gone cannot take a quantity.
    Table& lines = m_form->receiving().TrnData();
    lines.first();
    lines.edit();
    lines.setValue(Code, "ZZZ");
    lines.post();
    // The code was changed through the table and not through the grid, so the model is told to
    // read the lines again before its flags are asked for.
    m_form->grid()->gridModel()->reload();
    QVERIFY(!(model->flags(model->index(0, quantity)) & Qt::ItemIsSelectable));
}

// Posting must close every way of changing the receipt (header, both imports, cell editing, a
// second post) while both print actions become available.
void TstReceivingForm::postedWindowIsLocked()
{
    m_form = std::make_unique<TInvPOForm>(*m_shop->data);
    m_form->SetupFromOrder("10", false);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    ScriptedDialogAnswerer user;
    user.press('Y').press('N');
    m_form->BtnPostClick();
    QVERIFY(m_form->receiving().posted());
    QVERIFY(!m_form->postAction()->isEnabled());
    QVERIFY(!m_form->headerPanel()->isEnabled());
    QVERIFY(!m_form->importButton()->isEnabled());
    QVERIFY(!m_form->import2Button()->isEnabled());
    QVERIFY(m_form->printAction()->isEnabled());
    QVERIFY(m_form->print2Action()->isEnabled());
    QVERIFY(!m_form->grid()->cellEditing());
    if (qEnvironmentVariableIsSet("KVEL_SHOTS"))
        m_form->grab().save(qEnvironmentVariable("KVEL_SHOTS") + "/receiving-posted.png");
    QVERIFY(m_form->close());
    // Counted after close(), so it proves two things: both scripted answers were used by the
    // posting, and closing a posted form asks nothing.
    QCOMPARE(user.requests().size(), 2);
    m_shop->checkBooks();
}

void TstReceivingForm::closeQuestions()
{
    m_form = std::make_unique<TInvPOForm>(*m_shop->data);
    m_form->SetupFromOrder("10", true);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    if (qEnvironmentVariableIsSet("KVEL_SHOTS"))
        m_form->grab().save(qEnvironmentVariable("KVEL_SHOTS") + "/receiving-cost.png");
    // A look at the window on a display of one's own: KVEL_HOLD_MS keeps it up that long.
    if (qEnvironmentVariableIsSet("KVEL_HOLD_MS"))
        QTest::qWait(qEnvironmentVariableIntValue("KVEL_HOLD_MS"));
    ScriptedDialogAnswerer user;
    // Yes to post, No at the confirmation: the window stays open.
    user.press('Y').press('N');
    QVERIFY(!m_form->close());
    QCOMPARE(user.requests().first().text, PrepareDialogText("Purchase Form has not been posted.\rDo you wish to Post?"));
    // A single No is enough this time: it declines the posting itself, no confirmation follows,
    // and the window may close.
    user.press('N');
    QVERIFY(m_form->close());
}

void TstReceivingForm::itemAndSupplierWindows()
{
    m_shop->addSupplier("OTHER", "Other Supplier");
    m_shop->setRight(KvelUsr::ItmFile, true);
    m_shop->setRight(KvelUsr::SupFile, true);
    TData& data = *m_shop->data;
    RegisterFormFactory(FormKind::ItemForm, [&data](QWidget*) -> QWidget* {
        auto logic = std::make_unique<ItemFileLogic>(
            data, ItemFileContext {.variant = ProgramVariant, .rights = ReadItemRights(*data.UsrFile)});
        logic->open();
        return new TItemForm(std::move(logic));
    });
    RegisterFormFactory(FormKind::VendorForm, [&data](QWidget*) -> QWidget* {
        auto file = std::make_unique<SupplierFile>(SupplierFileSetup {
            .db = data.dbKvel.get(), .variant = ProgramVariant, .rights = ReadSupplierRights(*data.UsrFile)});
        file->open();
        file->setRefreshNotifier([] {});
        return new TVendorForm(std::move(file), VendorFormLinks {});
    });
    QTemporaryDir folder;
    QString company;
    // The main window keeps a pointer to company and stores its forms in the temporary folder;
    // both are declared before it and so outlive it.
    TMainForm main(MainFormContext {
        .settings = [] { return MainFormSettings {}; },
        .companyDisplayName = &company,
        .saveSettings = [] {},
        .formStore = FormStore(folder.filePath(QStringLiteral("KvelStore.ini"))),
    });
    main.show();
    ScriptedDialogAnswerer user;
    m_form = std::make_unique<TInvPOForm>(data);
    m_form->SetupFromOrder("10", true);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    settle();
    QVERIFY(m_form->itemAction()->isEnabled());
    QVERIFY(m_form->supplierAction()->isEnabled());

    // Each line brings the one item window to its own item.
    const GridModel* model = m_form->grid()->gridModel();
    // Row 1 comes first on purpose: a window that simply opened on the order's first item would
    // show A and fail on B.
    for (const auto& [row, code] : {std::pair {1, "B"}, std::pair {0, "A"}}) {
        m_form->grid()->setCurrentIndex(model->index(row, model->columnOf(Quantity)));
        m_form->itemAction()->trigger();
        settle();
        auto* items = qobject_cast<TItemForm*>(main.mdiArea()->activeSubWindow()->widget());
        QVERIFY(items);
        QCOMPARE(items->logic().itmFile().value(KvelItm::Code).toString(), QString::fromLatin1(code));
        QCOMPARE(items->logic().itmFile().value(KvelItm::StoreNo).toInt(), 0);
    }
    // Two triggers, one window: the second moved the open item window instead of adding another.
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);

    // The supplier window on the supplier box's code, typed in lower case too.
    for (const QString& typed : {QStringLiteral("SUP"), QStringLiteral("other")}) {
        m_form->supplierBox()->setCurrentText(typed);
        m_form->supplierAction()->trigger();
        settle();
        auto* suppliers = qobject_cast<TVendorForm*>(main.mdiArea()->activeSubWindow()->widget());
        QVERIFY(suppliers);
        // "other" must find the supplier stored as "OTHER", so the expected code is the typed text
        // in upper case.
        QCOMPARE(suppliers->supplierCode(), typed.toUpper());
    }
    // The item window plus one supplier window, which was reused for the second code.
    QCOMPARE(main.mdiArea()->subWindowList().size(), 2);
    QCOMPARE(user.requests().size(), 0);
    if (qEnvironmentVariableIsSet("KVEL_SHOTS"))
        main.grab().save(qEnvironmentVariable("KVEL_SHOTS") + "/receiving-item-supplier.png");
    main.mdiArea()->closeAllSubWindows();
    m_form.reset();
    // Deferred deletions normally wait for the event loop, which a test function does not return
    // to; they are forced here so that closed windows are gone before the rights change.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Without the rights the buttons are off.
    m_shop->setRight(KvelUsr::ItmFile, false);
    m_shop->setRight(KvelUsr::SupFile, false);
    m_form = std::make_unique<TInvPOForm>(data);
    QVERIFY(!m_form->itemAction()->isEnabled());
    QVERIFY(!m_form->supplierAction()->isEnabled());
}

// Each row gives the text typed, the quantity the line holds afterwards and the dialog expected.
// Where the text is refused, stored is 5, the quantity ordered. The allowed range is 0 to
// 2147483647 without the right to return and -2147483648 to 2147483647 with it, so 3000000000 and
// -3000000000 each fall outside.
void TstReceivingForm::typedQuantity_data()
{
    QTest::addColumn<bool>("mayReturn");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("message");
    const QString belowZero = QStringLiteral("Value out of bounds\r") + OutOfBoundsErrrorText("Quantity", true, false, 0, 0, 0);
    // Blanks around a number are accepted: " 7 " is stored as 7.
    QTest::newRow("a number") << false << " 7 " << 7 << "";
    QTest::newRow("a return with the right") << true << "-3" << -3 << "";
    // Below zero but within the field's size, so the message names only the lower limit.
    QTest::newRow("a return without the right") << false << "-3" << 5 << belowZero;
    QTest::newRow("past the field, without returns")
        << false << "3000000000" << 5
        << QStringLiteral("Value out of bounds\r") + OutOfBoundsErrrorText("Quantity", true, true, 0, 2147483647, 0);
    QTest::newRow("past the field, with returns")
        << true << "-3000000000" << 5
        << QStringLiteral("Value out of bounds\r")
            + OutOfBoundsErrrorText("Quantity", true, true, -2147483648.0, 2147483647, 0);
    QTest::newRow("not a number") << true << "7x" << 5 << "'7x' is not a valid integer value";
}

void TstReceivingForm::typedQuantity()
{
    QFETCH(bool, mayReturn);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, message);
    // Set before the form is built, so that the form starts out with the right in question.
    m_shop->setRight(KvelUsr::AllowReturn, mayReturn);
    m_form = std::make_unique<TInvPOForm>(*m_shop->data);
    m_form->SetupFromOrder("10", true);
    ScriptedDialogAnswerer user;
    // As the cell's editor stores what was typed, on the first line (5 of item A).
    GridModel* model = m_form->grid()->gridModel();
    // True is expected for refused text as well; a refusal shows only in the dialog and in the
    // unchanged quantity.
    QVERIFY(model->setData(model->index(0, model->columnOf(Quantity)), typed));
    Table& lines = m_form->receiving().TrnData();
    // An accepted value may still sit in an open edit; it is posted before the line is read back.
    if (lines.state() != TableState::Browse)
        lines.post();
    lines.first();
    QCOMPARE(lines.value(Quantity).toInt(), stored);
    // A row without a message must be stored silently; the others must raise exactly one dialog.
    if (message.isEmpty()) {
        QCOMPARE(user.requests().size(), 0);
    } else {
        QCOMPARE(user.requests().size(), 1);
        QCOMPARE(user.requests().first().text, PrepareDialogText(message));
    }
}

void TstReceivingForm::french()
{
    GettextTranslator french;
    QVERIFY(french.loadCatalogue(TestTools::binaryPath("/bin/locale"), QStringLiteral("fr")));
    // Installed before the form is built, so that its captions are looked up in French from the
    // start.
    QCoreApplication::installTranslator(&french);
    m_form = std::make_unique<TInvPOForm>(*m_shop->data);
    m_form->SetupFromOrder("10", true);
    QCOMPARE(m_form->windowTitle(), "Entrée des achats (prix coûtant)");
    if (qEnvironmentVariableIsSet("KVEL_SHOTS")) {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->grab().save(qEnvironmentVariable("KVEL_SHOTS") + "/receiving-french.png");
    }
    // Taken out again so that later tests see the English captions. If a check above fails and
    // returns early, the translator's destructor does the same.
    QCoreApplication::removeTranslator(&french);
}

QTEST_MAIN(TstReceivingForm)
#include "tst_receivingform.moc"
