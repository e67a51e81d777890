// The purchases receiving window offscreen: its columns in cost and retail mode, the sums in the footer,
// the quantity focusable only on a line whose item is found, the locked state after posting, the
// questions on closing, the French captions, and a picture of it for a look.
#include "DialogText.h"
#include "GettextTranslator.h"
#include "ProgramSettings.h"
#include "ReceivingFixture.h"
#include "TInvPOForm.h"
#include "TdcxGrid.h"
#include "WindowMessages.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace ReceivingTest;
using namespace PurchaseLineFields;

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
    void french();

private:
    void settle();
    DbTest::Fixture m_fixture;
    std::unique_ptr<Shop> m_shop;
    std::unique_ptr<TInvPOForm> m_form;
};

void TstReceivingForm::initTestCase()
{
    ProgramVariant = 3;
}

void TstReceivingForm::init()
{
    KVEL_FRESH_DATABASE(m_fixture);
    m_shop = std::make_unique<Shop>(m_fixture);
    m_shop->setRight(KvelUsr::ItmLabels, true);
    m_shop->addItem("A", "30", "12");
    m_shop->addItem("B", "10", "4");
    m_shop->addSupplier("SUP", "Fournitures Élégantes", 1.5);
    m_shop->addOrder(10, "SUP", {{"A", 5, "4"}, {"B", 2, "10"}});
}

void TstReceivingForm::cleanup()
{
    m_form.reset();
    m_shop.reset();
}

void TstReceivingForm::settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
}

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
    QVERIFY(!m_form->printAction()->isEnabled());
    QVERIFY(m_form->labelAction()->isEnabled());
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
    QVERIFY(model->flags(model->index(0, quantity)) & Qt::ItemIsSelectable);
    // A line whose item is gone cannot take a quantity.
    Table& lines = m_form->receiving().TrnData();
    lines.first();
    lines.edit();
    lines.setValue(Code, "ZZZ");
    lines.post();
    m_form->grid()->gridModel()->reload();
    QVERIFY(!(model->flags(model->index(0, quantity)) & Qt::ItemIsSelectable));
}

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
    user.press('N');
    QVERIFY(m_form->close());
}

void TstReceivingForm::french()
{
    GettextTranslator french;
    QVERIFY(french.loadCatalogue(QStringLiteral(KVEL_BINARY_DIR "/bin/locale"), QStringLiteral("fr")));
    QCoreApplication::installTranslator(&french);
    m_form = std::make_unique<TInvPOForm>(*m_shop->data);
    m_form->SetupFromOrder("10", true);
    QCOMPARE(m_form->windowTitle(), "Entrée des achats (prix coûtant)");
    if (qEnvironmentVariableIsSet("KVEL_SHOTS")) {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->grab().save(qEnvironmentVariable("KVEL_SHOTS") + "/receiving-french.png");
    }
    QCoreApplication::removeTranslator(&french);
}

QTEST_MAIN(TstReceivingForm)
#include "tst_receivingform.moc"
