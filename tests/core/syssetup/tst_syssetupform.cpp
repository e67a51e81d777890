// The window "System Settings" offscreen, driven as the user drives it (typing into its boxes, its buttons),
// on SQLite or PostgreSQL, results read with the engine's client: every tab's editors bound to their
// fields, the payment list and its buttons, the refusal of "Maximum Discount:", OK, Apply and Cancel, and
// Apply beside another workstation's counter.
#include "../exchange/ExchangeFixture.h"
#include "ScriptedDialogAnswerer.h"
#include "TSysSetupForm.h"
#include "WindowMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {

// Reads through the engine's client, not the program's cursors, so it returns only what has been
// posted to the database. The query has no WHERE because init() leaves a single defaults record,
// and the quotes keep the field's mixed case on PostgreSQL. A field that was never given a value
// comes back as empty text, which the tests compare with QString().
QString stored(const ExchangeFixture& f, const QString& field)
{
    return f.value(QStringLiteral("SELECT \"%1\" FROM \"KvelDef\"").arg(field));
}

// Shows the window as the active one, so that leaving a box with Tab moves the focus as on the screen.
void showActive(QWidget* form)
{
    // Qt gives the keyboard focus only inside the active window. Without the wait, setFocus() and
    // the Tab key might not move the focus, and the checks made on leaving a box would not run.
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
}

// Types text into a box as the user does: focus, select all, type, leave with Tab.
void typeInto(QWidget* form, QLineEdit* box, const QString& text)
{
    // The box has to be on the current tab of a shown window, because a hidden widget cannot take
    // the focus. Callers therefore call showActive() and setCurrentIndex() first.
    box->setFocus();
    box->selectAll();
    // Select all and Delete empty the box, so the new text replaces the old instead of being added
    // to it.
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
    // Leaving the box is what makes the window check the entry: maxDiscountRefused() gets its
    // error message from this key, before any button is pressed.
    QTest::keyClick(box, Qt::Key_Tab);
    Q_UNUSED(form);
}

}  // namespace

// QTest runs the private slots in the order declared, with init() before each test and each data
// row. The tests share one database, but each opens its own windows, so nothing typed in one test
// is left in a window of the next.
class TstSysSetupForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void everyControlBound();
    void typingAndButtons();
    void paymentList();
    void maxDiscountRefused();
    void englishReceiptToggled_data();
    void englishReceiptToggled();
    void applyBesideAnotherWorkstation();
    void windowMessages();

private:
    // Null until initTestCase() has found a usable database. The tests use it without checking,
    // which holds because a skip in initTestCase() keeps them from running.
    std::unique_ptr<ExchangeFixture> m_fixture;
};

void TstSysSetupForm::initTestCase()
{
    // The reason is empty when the database can be used. Otherwise QSKIP here skips every test in
    // the class, not just one.
    if (const QString why = LoginTestDatabase::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    m_fixture = std::make_unique<ExchangeFixture>();
}

void TstSysSetupForm::init()
{
    // Replaces the record before each test, so counters, messages and ranks saved by an earlier
    // test do not carry over. No ranks are set here; paymentList() relies on the types then being
    // listed in code order.
    Table& defaults = *m_fixture->data->DefFile;
    defaults.emptyTable();
    defaults.insert();
    // A known value within 0 to 100: maxDiscountRefused() expects it in the box as 10.00 and still
    // stored after 101 is refused.
    defaults.setValue(QStringLiteral("MaxDiscount"), 10);
    // These names differ from the English ones such as "Cash", so a test can tell whether a save
    // renamed the types.
    for (int code : PaymentRanks::Codes())
        defaults.setValue(PaymentRanks::TypeField(code), QStringLiteral("Type %1").arg(code));
    defaults.post();
}

void TstSysSetupForm::cleanupTestCase()
{
    // Also runs after a skip in initTestCase(), where reset() on the null pointer does nothing.
    m_fixture.reset();
}

// Every field the tabs offer has its editor, shows the stored value and is found on one of the six tabs.
void TstSysSetupForm::everyControlBound()
{
    ExchangeFixture& f = *m_fixture;
    Table& d = *f.data->DefFile;
    // The values are posted before the window is built, so the editors must show them on opening,
    // without a refresh.
    d.edit();
    d.setValue(QStringLiteral("TopMsg3"), QStringLiteral("Thank you"));
    d.setValue(QStringLiteral("CurrRate1"), 1.3725);
    d.setValue(QStringLiteral("SupLanguage"), 2);
    d.setValue(QStringLiteral("PrintAddDescr7"), true);
    d.setValue(QStringLiteral("LastBarcodeNo"), 12345);
    d.post();
    TSysSetupForm form(*f.data);
    QCOMPARE(form.windowTitle(), QStringLiteral("System Settings"));
    QCOMPARE(form.tabs()->count(), 6);
    QCOMPARE(form.tabs()->currentIndex(), 0);
    // A selection of fields from all the tabs. PaymentType50 has an editor although 50 is not one
    // of the fourteen ranked codes, so init() gives it no name.
    const QStringList fields = {
        "PrintSalesPerson", "PrintClientName", "PrintDate", "PrintTime", "PrintReceiptNo", "PrintDayReceiptNo",
        "PrintDiscount", "PrintEngReceipt", "PrintDateCode", "PrintDescription", "PrintAddDescr", "PrintAddDescr1",
        "PrintAddDescr12", "AddDiscountDescr", "AddDiscountPass", "MaxAddDiscount", "PrintAddDiscount",
        "AddFullDiscountPass", "PaymentType08", "PaymentType11", "PaymentType50", "MainCurrency", "PaymentType60",
        "Currency1", "CurrRate1", "PaymentType70", "Currency2", "CurrRate2", "TopMsg1", "TopMsg6", "BottomMsg1",
        "BottomMsg6", "CreditNoteMessage", "LayawayMessage", "SecondCopyMessage", "AddCopyMessage",
        "RepDatePromised", "RepGSTTaxable", "RepPSTTaxable", "RepCommission", "CusLanguage", "PrintCusLabels",
        "CusPointSystem", "MailDate1", "MailDate4", "SupLanguage", "PrintSupLabels", "DefPriceCostRatio",
        "PrintPricesOnPOs", "CatLength", "ItemLength", "QtyDecimal", "ItmGSTTaxable", "ItmPSTTaxable",
        "ItmCommission", "PrintItmLabels", "MaxDiscount", "ItmPointRate", "CostLabel", "MaximumQty", "MinimumQty",
        "RetailPrice", "Description1", "Description12", "QtyVerification", "StrictDiscount", "DescPrice1",
        "DescPrice3", "LastLayawayNo", "LastCreditNo", "LastRepairNo", "LastTransferOutNo", "LastTransferInNo",
        "NextPOrderNo", "LastBarcodeNo"};
    // QVERIFY2 prints the field name, since a bare failure in the loop would not tell which editor
    // is missing.
    for (const QString& field : fields)
        QVERIFY2(form.editorFor(field), qPrintable(field));
    QCOMPARE(qobject_cast<QLineEdit*>(form.editorFor("TopMsg3"))->text(), QStringLiteral("Thank you"));
    QCOMPARE(qobject_cast<QLineEdit*>(form.editorFor("CurrRate1"))->text(), QStringLiteral("1.3725"));
    // The combo box shows the stored number as a word: 2 is French.
    QCOMPARE(qobject_cast<QComboBox*>(form.editorFor("SupLanguage"))->currentText(), QStringLiteral("French"));
    QVERIFY(qobject_cast<QCheckBox*>(form.editorFor("PrintAddDescr7"))->isChecked());
    QCOMPARE(qobject_cast<QLineEdit*>(form.editorFor("LastBarcodeNo"))->text(), QStringLiteral("12345"));
    QCOMPARE(qobject_cast<QLineEdit*>(form.editorFor("AddDiscountPass"))->echoMode(), QLineEdit::Password);
    // Pages count from 0, so 5 is the sixth tab. isAncestorOf() also finds an editor nested in a
    // group box on the page.
    QVERIFY(form.tabs()->widget(5)->isAncestorOf(form.editorFor("LastBarcodeNo")));
    QVERIFY(form.tabs()->widget(1)->isAncestorOf(form.editorFor("Currency2")));
}

// Typing into boxes, then Cancel, Apply and OK; the two-character boxes.
void TstSysSetupForm::typingAndButtons()
{
    ExchangeFixture& f = *m_fixture;
    ScriptedDialogAnswerer user;
    {
        // Each block destroys its window before the next one opens, so the later windows start
        // from the stored record and not from what was typed earlier.
        TSysSetupForm form(*f.data);
        showActive(&form);
        form.tabs()->setCurrentIndex(4);
        auto* catLength = qobject_cast<QLineEdit*>(form.editorFor("CatLength"));
        // The box takes two characters: of 1, 2 and 3 the last is refused and 12 remains.
        typeInto(&form, catLength, QStringLiteral("123"));
        QCOMPARE(catLength->text(), QStringLiteral("12"));
        form.tabs()->setCurrentIndex(2);
        typeInto(&form, qobject_cast<QLineEdit*>(form.editorFor("TopMsg1")), QStringLiteral("Welcome"));
        // The program's cursor stays in browse mode while the window edits.
        QCOMPARE(f.data->DefFile->state(), TableState::Browse);
        form.BtnCancelClick();
        QVERIFY(!form.isVisible());
    }
    QCOMPARE(stored(f, "TopMsg1"), QString());
    QCOMPARE(stored(f, "CatLength"), QString());
    {
        TSysSetupForm form(*f.data);
        showActive(&form);
        form.tabs()->setCurrentIndex(2);
        typeInto(&form, qobject_cast<QLineEdit*>(form.editorFor("TopMsg1")), QStringLiteral("Welcome"));
        form.BtnApplyClick();
        QVERIFY(form.isVisible());
        QCOMPARE(stored(f, "TopMsg1"), QStringLiteral("Welcome"));
        typeInto(&form, qobject_cast<QLineEdit*>(form.editorFor("TopMsg2")), QStringLiteral("Not kept"));
        form.close();  // closing drops what was not saved
    }
    QCOMPARE(stored(f, "TopMsg2"), QString());
    {
        TSysSetupForm form(*f.data);
        showActive(&form);
        form.tabs()->setCurrentIndex(5);
        typeInto(&form, qobject_cast<QLineEdit*>(form.editorFor("LastLayawayNo")), QStringLiteral("77"));
        // A number still in its box when OK is pressed is read first.
        auto* credit = qobject_cast<QLineEdit*>(form.editorFor("LastCreditNo"));
        // No Tab follows the typing, and calling BtnOkClick() directly does not move the focus as
        // leaving the box would. OK itself must take the 88 from the box before it saves.
        credit->setFocus();
        credit->selectAll();
        QTest::keyClicks(credit, QStringLiteral("88"));
        form.BtnOkClick();
        QVERIFY(!form.isVisible());
    }
    QCOMPARE(stored(f, "LastLayawayNo"), QStringLiteral("77"));
    QCOMPARE(stored(f, "LastCreditNo"), QStringLiteral("88"));
    // The message applied by the second window survives the save of the third, which changed only
    // counters.
    QCOMPARE(stored(f, "TopMsg1"), QStringLiteral("Welcome"));
    // None of the three windows asked anything, not even when Cancel or closing dropped typed
    // text.
    QCOMPARE(user.requests().size(), 0);
}

void TstSysSetupForm::paymentList()
{
    ExchangeFixture& f = *m_fixture;
    TSysSetupForm form(*f.data);
    showActive(&form);
    form.tabs()->setCurrentIndex(1);
    QTableWidget* grid = form.paymentGrid();
    QCOMPARE(grid->rowCount(), 14);
    // Column 0 holds the rank and column 1 the name of the type, so the row index is the rank less
    // 1.
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("Type 0"));
    QCOMPARE(grid->item(13, 1)->text(), QStringLiteral("Type 70"));
    QVERIFY(!form.moveUpButton()->isEnabled());
    QVERIFY(form.moveDownButton()->isEnabled());
    // Two clicks take Type 0 from row 0 to row 2, while Type 1 and Type 2 each go up one row. The
    // selection has to follow the moved type, or the second click would move Type 1 back down.
    QTest::mouseClick(form.moveDownButton(), Qt::LeftButton);
    QTest::mouseClick(form.moveDownButton(), Qt::LeftButton);
    QCOMPARE(grid->currentRow(), 2);
    QCOMPARE(grid->item(2, 1)->text(), QStringLiteral("Type 0"));
    QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("Type 1"));
    QVERIFY(form.moveUpButton()->isEnabled());
    // Selecting another row must set the buttons anew: row 13 is the last, so only moving up is
    // possible.
    grid->setCurrentCell(13, 1);
    QVERIFY(!form.moveDownButton()->isEnabled());
    QVERIFY(form.moveUpButton()->isEnabled());
    form.BtnApplyClick();
    // Row 2 is saved as rank 3, and the two types that went up get ranks 1 and 2. Type 70 was only
    // selected, not moved, and keeps 14.
    QCOMPARE(stored(f, "PaymentRank00"), QStringLiteral("3"));
    QCOMPARE(stored(f, "PaymentRank01"), QStringLiteral("1"));
    QCOMPARE(stored(f, "PaymentRank02"), QStringLiteral("2"));
    QCOMPARE(stored(f, "PaymentRank70"), QStringLiteral("14"));
}

void TstSysSetupForm::maxDiscountRefused()
{
    ExchangeFixture& f = *m_fixture;
    ScriptedDialogAnswerer user;
    // The refusal opens a message while typeInto() is still sending its Tab, so the answerer has
    // to acknowledge it for the test to go on.
    user.setAcknowledgeMessages(true);
    TSysSetupForm form(*f.data);
    showActive(&form);
    form.tabs()->setCurrentIndex(4);
    auto* box = qobject_cast<QLineEdit*>(form.editorFor("MaxDiscount"));
    QCOMPARE(box->text(), QStringLiteral("10.00"));
    typeInto(&form, box, QStringLiteral("101"));
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).caption, QStringLiteral("Error"));
    // The dialog shows a semicolon where the exception text checked in tst_syssetup.cpp has a
    // carriage return.
    QCOMPARE(user.requests().at(0).text,
             QStringLiteral("Value out of bounds;") + OutOfBoundsErrrorText(QString(), true, true, 0, 100, 0));
    // The text stays for the user to mend; the box keeps the focus and OK does not save it.
    QCOMPARE(box->text(), QStringLiteral("101"));
    QVERIFY(box->hasFocus());
    form.BtnOkClick();
    QVERIFY(form.isVisible());
    QCOMPARE(stored(f, "MaxDiscount").toDouble(), 10.0);
    // The window remains usable after the refusal: 25 replaces the 101, and the same OK button now
    // saves and closes.
    typeInto(&form, box, QStringLiteral("25"));
    form.BtnOkClick();
    QVERIFY(!form.isVisible());
    QCOMPARE(stored(f, "MaxDiscount").toDouble(), 25.0);
}

void TstSysSetupForm::englishReceiptToggled_data()
{
    QTest::addColumn<bool>("ok");
    // The name expected for type 00 after the button; the test works out those for types 01 and 05
    // from "ok".
    QTest::addColumn<QString>("cash");
    QTest::newRow("Cancel") << false << "Type 0";
    QTest::newRow("OK") << true << "Cash";
}

void TstSysSetupForm::englishReceiptToggled()
{
    QFETCH(bool, ok);
    QFETCH(QString, cash);
    ExchangeFixture& f = *m_fixture;
    TSysSetupForm form(*f.data);
    showActive(&form);
    auto* english = qobject_cast<QCheckBox*>(form.editorFor("PrintEngReceipt"));
    QVERIFY(!english->isChecked());
    // A check box reacts only on its square and label, and a click without a position goes to the
    // widget's centre, which can lie to the right of both.
    QTest::mouseClick(english, Qt::LeftButton, {}, QPoint(8, english->height() / 2));  // on its square
    QVERIFY(english->isChecked());
    // The payment list keeps the names it was opened with.
    QCOMPARE(form.paymentGrid()->item(0, 1)->text(), QStringLiteral("Type 0"));
    // The types are renamed only by the save: Cancel leaves the names from init() in the record
    // although the box was ticked.
    ok ? form.BtnOkClick() : form.BtnCancelClick();
    QCOMPARE(stored(f, "PaymentType00"), cash);
    QCOMPARE(stored(f, "PaymentType01"), ok ? QStringLiteral("Credit Note") : QStringLiteral("Type 1"));
    QCOMPARE(stored(f, "PaymentType05"), ok ? QStringLiteral("Debit Card") : QStringLiteral("Type 5"));
}

void TstSysSetupForm::applyBesideAnotherWorkstation()
{
    ExchangeFixture& f = *m_fixture;
    Table& shared = *f.data->DefFile;
    shared.edit();
    shared.setValue(QStringLiteral("LastBarcodeNo"), 100);
    // Posted before the window opens, so the window starts with the counter at 100 and its own
    // copy is out of date once the UPDATE below has run.
    shared.post();
    TSysSetupForm form(*f.data);
    showActive(&form);
    form.tabs()->setCurrentIndex(2);
    typeInto(&form, qobject_cast<QLineEdit*>(form.editorFor("TopMsg1")), QStringLiteral("Unsaved"));
    // Another workstation (the engine's client, a second process) raises the counter.
    f.query(QStringLiteral("UPDATE \"KvelDef\" SET \"LastBarcodeNo\" = 250"));
    // Apply must not write back the 100 the window was opened with. The record ends with the typed
    // message and the counter 250, and the box shows 250 as well, so the window takes in the
    // stored value when it applies.
    form.BtnApplyClick();
    QCOMPARE(stored(f, "TopMsg1"), QStringLiteral("Unsaved"));
    QCOMPARE(stored(f, "LastBarcodeNo"), QStringLiteral("250"));
    QCOMPARE(qobject_cast<QLineEdit*>(form.editorFor("LastBarcodeNo"))->text(), QStringLiteral("250"));
}

// WM_REFRESHDATA shows what others saved and keeps what the user typed; WM_RETRANSLATE and WM_RECOLOUR
// leave the window whole.
void TstSysSetupForm::windowMessages()
{
    ExchangeFixture& f = *m_fixture;
    TSysSetupForm form(*f.data);
    showActive(&form);
    form.tabs()->setCurrentIndex(2);
    typeInto(&form, qobject_cast<QLineEdit*>(form.editorFor("TopMsg1")), QStringLiteral("Typed here"));
    // Changes a different field of the same record, so the refresh has to bring in TopMsg2 without
    // reading the stored TopMsg1 over the unsaved text.
    f.query(QStringLiteral("UPDATE \"KvelDef\" SET \"TopMsg2\" = 'Saved there'"));
    PostWindowMessage(&form, WM_REFRESHDATA);
    PostWindowMessage(&form, WM_RETRANSLATE);
    PostWindowMessage(&form, WM_RECOLOUR);
    // Posted messages wait in the event queue, so they have to be processed before the window is
    // checked.
    QCoreApplication::processEvents();
    QCOMPARE(qobject_cast<QLineEdit*>(form.editorFor("TopMsg1"))->text(), QStringLiteral("Typed here"));
    QCOMPARE(qobject_cast<QLineEdit*>(form.editorFor("TopMsg2"))->text(), QStringLiteral("Saved there"));
    // The ampersand marks the Alt shortcut letter and is part of the text that tabText() returns.
    QCOMPARE(form.tabs()->tabText(0), QStringLiteral("&Receipt Defaults"));
    QCOMPARE(form.paymentGrid()->rowCount(), 14);
}

// Widgets need a QApplication, which QTEST_MAIN creates; the other two tests have no window and
// use QTEST_GUILESS_MAIN.
QTEST_MAIN(TstSysSetupForm)
#include "tst_syssetupform.moc"
