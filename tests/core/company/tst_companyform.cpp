// The company window driven as a user would (offscreen), on SQLite: what its buttons, boxes, navigator
// and close question store, read back with sqlite3.
#include "../exchange/ExchangeFixture.h"
#include "CompanyProfile.h"
#include "ExchangeFiles.h"
#include "ScriptedDialogAnswerer.h"
#include "StoreList.h"
#include "TCompanyForm.h"
#include "TDBNavigator.h"
#include "TDataStyle.h"
#include "TEZLabel.h"
#include "TMaskEdit.h"
#include "TdcxGrid.h"
#include "WindowMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Null if the widget is not a QLineEdit. typeInto checks for that; the tests use the result
// directly, for boxes that have to be line edits.
QLineEdit* lineEdit(QWidget* w)
{
    return qobject_cast<QLineEdit*>(w);
}

// Types into a box as the user does: focus, select all, keys, then Tab away.
void typeInto(QWidget* box, const QString& text)
{
    // The box needs the focus before selectAll(), and the selection makes the first key replace
    // the old text instead of adding to it.
    box->setFocus(Qt::TabFocusReason);
    if (QLineEdit* edit = lineEdit(box))
        edit->selectAll();
    QTest::keyClicks(box, text);
    // Leaving the box lets whatever it does on losing the focus run before the test goes on.
    QTest::keyClick(box, Qt::Key_Tab);
}

// SQLite turns a real number into text with a decimal point, so 5 joined this way reads
// "5.0/9.975". A NULL rate would make the whole result NULL.
QString rates(const ExchangeFixture& f)
{
    return f.value(QStringLiteral("SELECT \"FedTaxRate\" || '/' || \"ProvTaxRate\" FROM \"KvelCmp\""));
}

QStringList storedStores(const ExchangeFixture& f)
{
    return f.query(QStringLiteral("SELECT \"StoreNo\", \"StoreName\" FROM \"KvelStr\" ORDER BY \"StoreNo\""));
}

} // namespace

// init and cleanup run around each test and each row of a table, so every window here works on a
// new database with the same starting values.
class TstCompanyForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void creation();
    void cancelAndApply();
    void closeQuestion_data();
    void closeQuestion();
    void storesThroughTheWindow();
    void exportAndImport();
    void closesItsFrame();

private:
    std::unique_ptr<ExchangeFixture> m_f;
    std::unique_ptr<TDataStyle> m_style;
    // Holds the ini file named in init. cleanup leaves the folder in place while the style is
    // destroyed; the next init replaces it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Turns null by itself when the window is deleted, which is how the tests see that it closed.
    QPointer<TCompanyForm> m_form;

    TCompanyForm& open()
    {
        m_form = new TCompanyForm(*m_f->data);
        // A closed window is deleted later by the event loop and not inside the click, hence the
        // QTRY_VERIFY(!m_form) after OK and Cancel.
        m_form->setAttribute(Qt::WA_DeleteOnClose);
        m_form->show();
        // QApplication::focusWidget() reports a box only while its window is active, and several
        // tests compare it.
        QApplication::setActiveWindow(m_form);
        if (!QTest::qWaitForWindowActive(m_form))
            qWarning("the window was not activated");
        return *m_form;
    }
};

void TstCompanyForm::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_style = std::make_unique<TDataStyle>();
    // Keeps the stored form settings in the temporary folder, so a run neither reads nor changes
    // those of the user.
    m_style->FormStore.setIniFileName(m_dir->filePath(QStringLiteral("KvelStore.ini")));
    m_f = std::make_unique<ExchangeFixture>();
    Table& company = *m_f->data->CmpFile;
    company.edit();
    company.setValue(KvelCmp::FedTaxRate, 5.0);
    company.setValue(KvelCmp::ProvTaxRate, 9.975);
    company.post();
    // A global that cancelAndApply changes to "Tolvar Hardware", so it has to be put back for each
    // test.
    CompanyDisplayName = QStringLiteral("Shop");
}

void TstCompanyForm::cleanup()
{
    // The window works on the data of m_f and must go first. Deleting a null pointer does nothing,
    // so a window that closed itself is no problem.
    delete m_form;
    m_f.reset();
    m_style.reset();
}

void TstCompanyForm::creation()
{
    TCompanyForm& form = open();
    QCOMPARE(form.windowTitle(), QStringLiteral("Company Profile"));
    QCOMPARE(form.pages()->currentIndex(), 0);
    QCOMPARE(form.pages()->tabText(0), QStringLiteral("Company Profile"));
    QCOMPARE(form.pages()->tabText(1), QStringLiteral("Store Locations"));
    QCOMPARE(form.heading()->text(), QStringLiteral("Shop"));
    QCOMPARE(form.heading()->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(lineEdit(form.companyEditor(QStringLiteral("CompanyName")))->text(), QStringLiteral("Shop"));
    // The company's numbers may lack digits at the front; a store's line has all seven.
    auto mask = [](QWidget* w) { return qobject_cast<TMaskEdit*>(w)->editMask(); };
    // The 0 after the first semicolon keeps the brackets and the dash out of the value, which is
    // why storesThroughTheWindow reads a telephone back as bare digits.
    QCOMPARE(mask(form.companyEditor(QStringLiteral("FaxNumber"))), QStringLiteral("!\\(999\\) 999-9999;0; "));
    QCOMPARE(mask(form.storeEditor(QStringLiteral("Telephone"))), QStringLiteral("!\\(999\\) 000-0000;0; "));

    // A third digit cannot be typed in either store number box.
    for (QWidget* box : {form.companyEditor(QStringLiteral("StoreNo")), form.storeEditor(QStringLiteral("StoreNo"))}) {
        // A box on a hidden page cannot take the focus, so the page that contains it is brought to
        // the front first.
        form.pages()->setCurrentIndex(form.pages()->widget(0)->isAncestorOf(box) ? 0 : 1);
        box->setFocus();
        lineEdit(box)->clear();
        QTest::keyClicks(box, QStringLiteral("100"));
        // Of the keys 1, 0, 0 the last is dropped. The value 99 afterwards shows that two digits
        // still fit.
        QCOMPARE(lineEdit(box)->text(), QStringLiteral("10"));
        lineEdit(box)->clear();
        QTest::keyClicks(box, QStringLiteral("99"));
        QCOMPARE(lineEdit(box)->text(), QStringLiteral("99"));
    }
    // Drops the numbers typed above, so neither record is left in edit.
    form.company().cancel();
    form.stores().cancel();

    // The heading stays white on a recolour.
    QCoreApplication::sendEvent(&form, new QEvent(WM_RECOLOUR));
    QCOMPARE(form.heading()->palette().color(QPalette::WindowText), QColor(Qt::white));
}

void TstCompanyForm::cancelAndApply()
{
    TCompanyForm& form = open();
    typeInto(form.companyEditor(QStringLiteral("FedTaxRate")), QStringLiteral("7"));
    typeInto(form.companyEditor(QStringLiteral("ProvTaxRate")), QStringLiteral("8.5"));
    QTest::mouseClick(form.cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!m_form);
    QCOMPARE(rates(*m_f), QStringLiteral("5.0/9.975"));

    TCompanyForm& again = open();
    typeInto(again.companyEditor(QStringLiteral("FedTaxRate")), QStringLiteral("6"));
    // Apply leaves the window open, so the next change is typed into the same one and Cancel must
    // drop just that: 1 is lost and 6 stays.
    QTest::mouseClick(again.applyButton(), Qt::LeftButton);
    QCOMPARE(rates(*m_f), QStringLiteral("6.0/9.975"));
    typeInto(again.companyEditor(QStringLiteral("ProvTaxRate")), QStringLiteral("1"));
    QTest::mouseClick(again.cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!m_form);
    QCOMPARE(rates(*m_f), QStringLiteral("6.0/9.975"));

    // A new name: OK saves it, the heading and CompanyDisplayName follow.
    TCompanyForm& third = open();
    typeInto(third.companyEditor(QStringLiteral("CompanyName")), QStringLiteral("Tolvar Hardware"));
    // Apply writes the name and keeps the window open, so the heading can still be read; the OK
    // below then closes it.
    QTest::mouseClick(third.applyButton(), Qt::LeftButton);
    QCOMPARE(third.heading()->text(), QStringLiteral("Tolvar Hardware"));
    QCOMPARE(CompanyDisplayName, QStringLiteral("Tolvar Hardware"));
    QTest::mouseClick(third.okButton(), Qt::LeftButton);
    QTRY_VERIFY(!m_form);
    QCOMPARE(m_f->value(QStringLiteral("SELECT \"CompanyName\" FROM \"KvelCmp\"")), QStringLiteral("Tolvar Hardware"));
}

void TstCompanyForm::closeQuestion_data()
{
    QTest::addColumn<QString>("name");  // typed into "Company Name:"
    QTest::addColumn<QChar>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("stored");

    QTest::newRow("Yes") << "North Shop" << QChar(u'Y') << true << "North Shop";
    QTest::newRow("No") << "North Shop" << QChar(u'N') << true << "Shop";
    // An empty name cannot be saved, so after Yes the window has to stay open rather than lose the
    // edit.
    QTest::newRow("Yes, refused") << "" << QChar(u'Y') << false << "Shop";
}

void TstCompanyForm::closeQuestion()
{
    QFETCH(QString, name);
    QFETCH(QChar, answer);
    QFETCH(bool, closed);
    QFETCH(QString, stored);

    TCompanyForm& form = open();
    QWidget* box = form.companyEditor(QStringLiteral("CompanyName"));
    box->setFocus();
    lineEdit(box)->selectAll();
    // Clears the box for the row with the empty name too, where keyClicks would type nothing. No
    // Tab follows, so the text is still in the focused box when the window is closed and close()
    // has to pick it up.
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, name);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // Queued before close(), which asks its question before it returns.
    user.press(answer);
    form.close();
    QCOMPARE(user.requests().at(0).text, QStringLiteral("Company profile is not saved.;Do you wish to save?"));
    QCOMPARE(user.requests().at(0).buttons, QStringList({"&Yes", "&No"}));
    // In the refused row a second request follows the question, and the focus has to be back in
    // the name box.
    if (!closed) {
        QCOMPARE(user.requests().at(1).text, QStringLiteral("Company name cannot be empty."));
        QCOMPARE(QApplication::focusWidget(), box);
    }
    // A closed window may still exist, hidden, until its delayed deletion, so both states count as
    // closed. The null check comes first because isVisible() may not be called on a deleted
    // window.
    QCOMPARE(!m_form.isNull() && m_form->isVisible(), !closed);
    QCOMPARE(m_f->value(QStringLiteral("SELECT \"CompanyName\" FROM \"KvelCmp\"")), stored);
}

void TstCompanyForm::storesThroughTheWindow()
{
    m_f->addStore(5, QStringLiteral("East"));
    TCompanyForm& form = open();
    form.pages()->setCurrentIndex(1);
    QCOMPARE(form.storesGrid()->gridModel()->rowCount(), 1);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);

    // Insert puts the focus on "Store No:"; a store without a name is refused and stays as typed.
    QVERIFY(form.navigator()->click(TDBNavigator::Button::Insert));
    QCOMPARE(QApplication::focusWidget(), form.storeEditor(QStringLiteral("StoreNo")));
    typeInto(form.storeEditor(QStringLiteral("StoreNo")), QStringLiteral("12"));
    // click() gives false when the store is refused; the insert stays open and the focus goes to
    // the missing name.
    QVERIFY(!form.navigator()->click(TDBNavigator::Button::Post));
    QCOMPARE(user.requests().constLast().text, QStringLiteral("Store name cannot be empty."));
    QCOMPARE(QApplication::focusWidget(), form.storeEditor(QStringLiteral("StoreName")));
    QVERIFY(form.stores().isEditing());
    QCOMPARE(lineEdit(form.storeEditor(QStringLiteral("StoreNo")))->text(), QStringLiteral("12"));

    typeInto(form.storeEditor(QStringLiteral("StoreName")), QStringLiteral("Uptown"));
    // Just the digits are typed; the mask supplies the brackets and the dash.
    typeInto(form.storeEditor(QStringLiteral("Telephone")), QStringLiteral("5145550199"));
    QVERIFY(form.navigator()->click(TDBNavigator::Button::Post));
    QCOMPARE(storedStores(*m_f), QStringList({"5|East", "12|Uptown"}));
    QCOMPARE(m_f->value(QStringLiteral("SELECT \"Telephone\" FROM \"KvelStr\" WHERE \"StoreNo\" = 12")),
             QStringLiteral("5145550199"));
    // The grid has to grow from 1 to 2 rows with the post itself, without a refresh sent by the
    // test.
    QCOMPARE(form.storesGrid()->gridModel()->rowCount(), 2);

    // Another program adds a store: WM_REFRESHDATA shows it.
    m_f->query(QStringLiteral("INSERT INTO \"KvelStr\" (\"StoreNo\", \"StoreName\") VALUES (30, 'Harbour')"));
    // The row was added by sqlite3, so the window knows nothing of it until this event makes it
    // read the stores again.
    QCoreApplication::sendEvent(&form, new QEvent(WM_REFRESHDATA));
    QCOMPARE(form.storesGrid()->gridModel()->rowCount(), 3);

    // A store being typed is saved by OK with its checks.
    QVERIFY(form.navigator()->click(TDBNavigator::Button::First));
    typeInto(form.storeEditor(QStringLiteral("StoreName")), QStringLiteral("East Side"));
    // Post is not clicked for this change: OK itself has to save the store before it closes the
    // window.
    QTest::mouseClick(form.okButton(), Qt::LeftButton);
    QTRY_VERIFY(!m_form);
    QCOMPARE(storedStores(*m_f), QStringList({"5|East Side", "12|Uptown", "30|Harbour"}));
}

void TstCompanyForm::exportAndImport()
{
    m_f->addStore(5, QStringLiteral("East"));
    // The folder offered in the question comes from the global settings, so it is set before the
    // button is clicked.
    Settings().exportDir = m_f->exportDir();
    TCompanyForm& form = open();
    form.pages()->setCurrentIndex(1);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    user.press(u'O');
    QTest::mouseClick(form.exportButton(), Qt::LeftButton);
    QCOMPARE(user.requests().at(0).caption, QStringLiteral("Select Export Directory"));
    QVERIFY(QFile::exists(m_f->file(QStringLiteral("StrExp.txt"))));

    // Another shop's list: the grid shows its stores as soon as the import is done.
    ExchangeFixture other;
    other.addStore(3, QStringLiteral("Lakeside"));
    other.addStore(12, QStringLiteral("Uptown"));
    QVERIFY(ExportStores(*other.data, other.exportDir()));
    Settings().importDir = other.exportDir();
    // Queued after ExportStores() has run, so the answer is there for the question of the import
    // button.
    user.press(u'O');
    QTest::mouseClick(form.importButton(), Qt::LeftButton);
    QCOMPARE(storedStores(*m_f), QStringList({"3|Lakeside", "5|East", "12|Uptown"}));
    // Store 5 was there and two are added, so the grid goes from 1 row to 3.
    QCOMPARE(form.storesGrid()->gridModel()->rowCount(), 3);
}

// In the main window's document area, OK and Cancel close the frame around the window too.
void TstCompanyForm::closesItsFrame()
{
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    for (int button = 0; button < 2; ++button) {
        // Made without open(), so m_form stays null and cleanup has nothing to delete; the window
        // and its frame go through their own WA_DeleteOnClose.
        auto* form = new TCompanyForm(*m_f->data);
        form->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* frame = area.addSubWindow(form);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->show();
        // On the second pass this also proves that the frame of the first is gone.
        QCOMPARE(area.subWindowList().size(), 1);
        QTest::mouseClick(button == 0 ? form->okButton() : form->cancelButton(), Qt::LeftButton);
        // The frame is deleted by the event loop after the click, so the count is polled until it
        // reaches 0.
        QTRY_COMPARE(area.subWindowList().size(), 0);
    }
}

QTEST_MAIN(TstCompanyForm)
#include "tst_companyform.moc"
