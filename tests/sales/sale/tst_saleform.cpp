// The sale screen driven offscreen on the program's data: keys typed into the lines grid, its item
// drop-downs and picture cell, "Show Details", Enter in the total, bad input, a posted sale in view mode,
// a repair picked up after the sales person's log-in, and what closing leaves behind (the active user,
// the grid's layout and placement files read by Python's configparser, the pole's idle bytes).
#include "../../core/db/DbTestFixture.h"
#include "FormUtils.h"
#include "GridCellEditors.h"
#include "MemoryTransport.h"
#include "ProgramSettings.h"
#include "RegisterSaleForm.h"
#include "SaleWindowLinks.h"
#include "SaleLogin.h"
#include "SaleTables.h"
#include "ScriptedDialogAnswerer.h"
#include "Schema.h"
#include "SettingsTables.h"
#include "TData.h"
#include "TRAWPrinter.h"
#include "TDataStyle.h"
#include "TPasswordForm.h"
#include "TSaleForm.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

// The value of key in section of an ini file, as Python's configparser reads it.
QString iniValue(const QString& file, const QString& section, const QString& key)
{
    QProcess python;
    python.start(QStringLiteral("python3"), { QStringLiteral("-c"),
        QStringLiteral("import configparser,sys\nc=configparser.ConfigParser(interpolation=None,strict=False)\n"
                       "c.optionxform=str\nc.read(sys.argv[1])\nprint(c.get(sys.argv[2],sys.argv[3],fallback='<none>'))"),
        file, section, key });
    // The failure is returned as the value, so the caller's comparison fails and shows Python's
    // own error text.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return QStringLiteral("<python3 failed: %1>").arg(QString::fromUtf8(python.readAllStandardError()));
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

} // namespace

// Each test function, and each of its data rows, gets a fresh database, TData and settings from
// init(), and loses window and data again in cleanup(). A test makes its window through newSale(),
// or builds or takes over one itself and puts it in m_form so that cleanup() finds it.
class TstSaleForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void typedLines();
    void itemDropDowns_data();
    void itemDropDowns();
    void pictureCell_data();
    void pictureCell();
    void showDetails();
    void badInput_data();
    void badInput();
    void orderTotalEnter();
    void popupMenuCancelled();
    void viewMode_data();
    void viewMode();
    void closing();
    void repairPickup_data();
    void repairPickup();
    void clientSection_data();
    void clientSection();

private:
    void prepare();
    TSaleForm* newSale();
    // Columns are numbered as in the grid's model, hidden ones included: 0 code, 1 barcode, 2
    // description, 3 picture, 9 quantity, 10 discount rate, 13 the line's amount.
    void keyInto(TSaleForm& form, int row, int column, const QString& text);

    DbTest::Fixture m_fixture;
    std::unique_ptr<TData> m_data;
    // Not used by name in the tests, which reach the style through DataStyle().
    TDataStyle m_style;
    // What was sent to the pole display. The transport factory writes into this very object, so
    // the tests empty it but do not replace it, and cleanup() drops m_data while it still exists.
    MemoryPrinterLog m_poleLog;
    // Turns null by itself when the window is deleted elsewhere, so cleanup() can delete it again
    // after viewMode() has already done so.
    QPointer<TSaleForm> m_form;
};

void TstSaleForm::initTestCase()
{
    // Done once for the whole process, ahead of the first init(), so that a value inherited from
    // the shell does not reach the tests.
    qputenv("KVEL_HOME", QByteArray());
}

// The work sits in prepare() so that a database exception becomes an ordinary test failure with
// its text. A failure in here also makes Qt Test skip the test function itself.
void TstSaleForm::init()
{
    try {
        prepare();
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

void TstSaleForm::prepare()
{
    bool skip = false;
    const QString why = m_fixture.reset(&skip);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    // The data row's name picks the program variant: "administrator v1" gives 1, while a name
    // without "v1", or a test without rows, gives 3. Renaming a row can therefore change what it
    // tests.
    ProgramVariant = QByteArray(QTest::currentDataTag()).contains("v1") ? 1 : 3;
    // The tables are created through a connection of their own, which is given up before TData
    // connects to the same database.
    auto db = m_fixture.open();
    for (const TnxcgTableInfo& info : TableInfo)
        db->createTable(info.build(), QString::fromLatin1(info.tableName.data(), qsizetype(info.tableName.size())));
    db.reset();
    m_data = std::make_unique<TData>();
    m_data->connect(m_fixture.spec());
    for (Table* t : { m_data->DefFile, m_data->UsrFile, m_data->ItmFile, m_data->CmpFile })
        t->open();
    m_data->CmpFile->append();
    m_data->CmpFile->setValue(KvelCmp::CompanyName, QStringLiteral("Shop"));
    // The 5 % behind the tax figures of the tests, for example 1.35 on a subtotal of 27.00.
    m_data->CmpFile->setValue(KvelCmp::FedTaxRate, 5.0);
    m_data->CmpFile->post();
    m_data->DefFile->append();
    m_data->DefFile->setValue(KvelDef::CurrRate1, 1.25);
    m_data->DefFile->setValue(KvelDef::CurrRate2, 1.0);
    m_data->DefFile->post();
    for (const char* user : { "Administrator", "CLERK" }) {
        m_data->UsrFile->append();
        m_data->UsrFile->setValue(KvelUsr::UserName, QString::fromLatin1(user));
        m_data->UsrFile->setValue(KvelUsr::ItmFile, true);
        m_data->UsrFile->post();
    }
    Table& items = *m_data->ItmFile;
    // Adds an active, taxable item of store 0 with a largest discount of 20, which leaves room for
    // the 10 % that typedLines() and orderTotalEnter() take off.
    auto item = [&](const char* code, double price, const char* barcode) {
        items.append();
        items.setValue(KvelItm::Code, QString::fromLatin1(code));
        items.setValue(KvelItm::Barcode, QString::fromLatin1(barcode));
        items.setValue(KvelItm::StoreNo, 0);
        items.setValue(KvelItm::Active, true);
        items.setValue(KvelItm::Description1, QString(QStringLiteral("Item ") + QString::fromLatin1(code)));
        items.setValue(KvelItm::RegularPrice, price);
        items.setValue(KvelItm::MaxDiscount, 20);
        items.setValue(KvelItm::GSTTaxable, true);
        items.setValue(KvelItm::Remarks, QStringLiteral("Fragile"));
        items.post();
    };
    // The two items differ from the first character of code and barcode on, so a single typed
    // character is enough to tell them apart in a list.
    item("A1", 10.0, "111");
    item("B2", 4.5, "222");
    m_poleLog = {};
    m_data->Pole->setTransportFactory(MemoryTransport::factory(m_poleLog));
    // The settings are one object for the whole process. Starting from defaults keeps one test's
    // picture folder or user out of the next.
    Settings() = ProgramSettings {};
    Settings().poleEnabled = true;
    Settings().poleDisplay = QStringLiteral("Pole");
    // Two users on purpose: CLERK is selling, while Administrator is the one who started the
    // program. Closing a sale has to bring back the second, which could not be seen if both were
    // the same.
    Settings().userName = QStringLiteral("CLERK");
    CurrentUserName = QStringLiteral("Administrator");
    // Both layout files go to the scratch folder, so the tests leave the user's own layouts alone
    // and closing() can read what was written.
    GridSettingsFile = m_fixture.scratch(QStringLiteral("KvelGrid.ini"));
    QVERIFY(DataStyle());
    DataStyle()->FormStore.setIniFileName(m_fixture.scratch(QStringLiteral("KvelStore.ini")));
}

void TstSaleForm::cleanup()
{
    // The window holds references to the data, so it has to go first.
    delete m_form;
    m_data.reset();
}

// Opens a shown, active window with a new sale begun. The window belongs to m_form and is deleted
// by cleanup(); callers must not delete the pointer they get.
TSaleForm* TstSaleForm::newSale()
{
    m_form = new TSaleForm(*m_data, Settings(), ProgramVariant);
    // Keeps the window alive after close(), so that a test can still read its fields and its
    // width.
    m_form->setAttribute(Qt::WA_DeleteOnClose, false);
    m_form->resize(1000, 640);
    m_form->show();
    m_form->activateWindow();
    // Without an active window there is no focus widget, and keyInto() depends on one. It is only
    // a warning here, as the first step that needs the focus then fails by itself.
    if (!QTest::qWaitForWindowActive(m_form))
        qWarning("the sale window did not become active");
    m_form->StartNewSale();
    return m_form;
}

// Types text into a cell as a cashier would and commits it with Return. The text needs at least
// one character, and the cell must be editable. A failed check returns only from this function, so
// the caller runs on to its own comparisons.
void TstSaleForm::keyInto(TSaleForm& form, int row, int column, const QString& text)
{
    form.DetGrid->setFocus();
    form.DetGrid->setCurrentIndex(form.DetGridView->index(row, column));
    // The first key opens the cell's editor, which takes the rest.
    QTest::keyClicks(form.DetGrid, text.left(1));
    // The editor is found through the focus, which works for whatever kind of editor the column
    // opens. If the grid still has the focus, no editor came up and the remaining keys would go
    // astray.
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor != form.DetGrid);
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
}

void TstSaleForm::typedLines()
{
    TSaleForm& form = *newSale();
    QVERIFY(form.model().EntryMode);
    // Typed in small letters on purpose: the line has to end up with the item's own spelling,
    // "A1".
    keyInto(form, 0, 0, QStringLiteral("a1"));
    QCOMPARE(form.model().lines().at(0).code, QStringLiteral("A1"));
    QCOMPARE(form.model().lines().at(0).description, QStringLiteral("Item A1"));
    QCOMPARE(form.DetGridView->index(0, 13).data().toString(), QStringLiteral("10.00"));
    // Quantity 3, then a rate of 10 %.
    keyInto(form, 0, 9, QStringLiteral("3"));
    QCOMPARE(form.model().lines().at(0).quantity, 3.0);
    QCOMPARE(form.SubTotal->text(), QStringLiteral("30.00"));
    // The discount column is still hidden at this point, but the cell is reached by its index. 10
    // % off 10.00 gives 9.00, times 3 is 27.00, and with 5 % tax (1.35) the total is 28.35.
    keyInto(form, 0, 10, QStringLiteral("10"));
    QCOMPARE(form.model().lines().at(0).price, Currency::fromUnits(9));
    QVERIFY(form.model().lines().at(0).fixedDiscount);
    QCOMPARE(form.SubTotal->text(), QStringLiteral("27.00"));
    QCOMPARE(form.TotalGST->text(), QStringLiteral("$1.35"));
    QCOMPARE(form.OrderTotal->text(), QStringLiteral("28.35"));
    QCOMPARE(form.LineRemarks->text(), QStringLiteral("Fragile"));
    // The line's pole line: its description.
    QVERIFY(!m_poleLog.jobs.isEmpty());
    QVERIFY(m_poleLog.jobs.last().bytes.contains("Item A1"));
    // Enter past the last cell opens the next line; an empty description there ends the lines.
    form.DetGrid->setFocus();
    form.DetGrid->setCurrentIndex(form.DetGridView->index(0, 11));
    QTest::keyClick(form.DetGrid, Qt::Key_Return);
    QCOMPARE(form.model().lines().size(), 2);
    QCOMPARE(form.DetGrid->currentIndex().row(), 1);
    form.DetGrid->setCurrentIndex(form.DetGridView->index(1, 2));
    QTest::keyClick(form.DetGrid, Qt::Key_Tab);
    // Ending the lines removes the blank second one, so the count falls from 2 back to 1 and the
    // focus leaves the grid for the subtotal.
    QCOMPARE(form.model().lines().size(), 1);
    // The cast is there because QCOMPARE wants both sides to be of the same type.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.SubTotal));
}

void TstSaleForm::itemDropDowns_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("fromList");
    QTest::addColumn<QString>("code"); // the line's code afterwards
    QTest::addColumn<QString>("message");
    QTest::newRow("code typed in small letters") << 0 << "b2" << false << "B2" << "";
    // The rows that choose from the list type only the beginning, "b" or "2"; the rest has to come
    // from the list's current row.
    QTest::newRow("code chosen from its list") << 0 << "b" << true << "B2" << "";
    QTest::newRow("barcode typed") << 1 << "222" << false << "B2" << "";
    QTest::newRow("barcode chosen from its list") << 1 << "2" << true << "B2" << "";
    // An unknown barcode leaves the line without a code, so the test skips the item's values and
    // looks only at the message.
    QTest::newRow("barcode no item has") << 1 << "999" << false << "" << "999 - Item does Not exist";
}

void TstSaleForm::itemDropDowns()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(bool, fromList);
    QFETCH(QString, code);
    QFETCH(QString, message);
    // An item of another store is never listed.
    Table& items = *m_data->ItmFile;
    items.append();
    // Code and barcode begin like those of B2, so both prefixes typed by the list rows fit this
    // item as well. If it were listed, the row count of 2 below would be 3.
    items.setValue(KvelItm::Code, QStringLiteral("B3"));
    items.setValue(KvelItm::StoreNo, 1);
    items.setValue(KvelItm::Barcode, QStringLiteral("223"));
    items.setValue(KvelItm::Description1, QStringLiteral("Elsewhere"));
    items.post();
    TSaleForm& form = *newSale();
    // The barcode column is hidden until the details are shown.
    QTest::mouseClick(form.BtnDetail, Qt::LeftButton);
    // Set up before anything is typed, since a message can come up as soon as the editor commits
    // its text. The messages are then read from requests().
    ScriptedDialogAnswerer answers;
    answers.setAcknowledgeMessages(true);
    form.DetGrid->setFocus();
    form.DetGrid->setCurrentIndex(form.DetGridView->index(0, column));
    QTest::keyClicks(form.DetGrid, typed.left(1));
    // A cell has an index widget only while its editor is open. The cast also proves that the
    // editor is the drop-down kind; at the end of the test the same call has to give null.
    auto* box = qobject_cast<GridLookupEdit*>(form.DetGrid->indexWidget(form.DetGridView->index(0, column)));
    QVERIFY(box);
    QTest::keyClicks(box->lineEdit(), typed.mid(1));
    if (fromList) {
        QTest::keyClick(box->lineEdit(), Qt::Key_F4);
        QVERIFY(box->listVisible());
        // The item code's list: code, description, stock and price; the barcode's: the barcode alone.
        QCOMPARE(box->listView()->model()->columnCount(), column == 0 ? 4 : 1);
        QCOMPARE(box->listView()->horizontalHeader()->isHidden(), column == 1);
        // Both items of store 0 are listed although only "b" or "2" was typed: typing does not
        // narrow the list, it moves the current row to B2.
        QCOMPARE(box->listView()->model()->rowCount(), 2);
        QCOMPARE(box->listView()->currentIndex().data().toString().trimmed(), column == 0 ? QStringLiteral("B2") : QStringLiteral("222"));
        QTest::keyClick(box->listView(), Qt::Key_Return);
    } else {
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }
    // Lets work that the Return left in the event queue run before the line is read.
    QCoreApplication::processEvents();
    const SaleLine& l = form.model().lines().at(0);
    QCOMPARE(l.code, code);
    if (!code.isEmpty()) {
        // Code and barcode lead to the same line: whichever was typed, the other one, the
        // description and the price of 4.50 are filled in from the item.
        QCOMPARE(l.barcode, QStringLiteral("222"));
        QCOMPARE(l.description, QStringLiteral("Item B2"));
        QCOMPARE(l.price, Currency::fromCents(450));
        QCOMPARE(form.DetGridView->index(0, 0).data().toString().trimmed(), QStringLiteral("B2"));
    }
    // Holds both ways: a row that names no message must not cause one, and a row that names one
    // must.
    QCOMPARE(answers.requests().isEmpty(), message.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(answers.requests().first().text, message);
    // The grid has its focus back, with the editor closed.
    QVERIFY(!form.DetGrid->indexWidget(form.DetGridView->index(0, column)));
}

void TstSaleForm::pictureCell_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("message"); // after the file's name
    QTest::newRow("picture") << "picture" << true << "";
    // A file that has vanished is passed over in silence, unlike one that is there but cannot be
    // read as a picture.
    QTest::newRow("file gone since the line was entered") << "gone" << false << "";
    QTest::newRow("file that is no picture") << "garbage" << false << " is not a valid picture file.";
}

void TstSaleForm::pictureCell()
{
    QFETCH(QString, kind);
    QFETCH(bool, shown);
    QFETCH(QString, message);
    const QString file = m_fixture.scratch(QStringLiteral("a1.png"));
    // The broken file keeps the name a1.png, so it is the content and not the ending that gives it
    // away.
    if (kind == QLatin1String("garbage")) {
        QFile bytes(file);
        QVERIFY(bytes.open(QIODevice::WriteOnly));
        bytes.write("no picture here");
    } else {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(file, "PNG"));
    }
    // The item stores the bare file name, and the line's picture is that name within this folder.
    // The folder must therefore be set before the item is entered.
    Settings().pictureDir = QFileInfo(file).absolutePath();
    Table& items = *m_data->ItmFile;
    // Makes A1 the current record, which edit() then changes.
    QVERIFY(items.locate(QString::fromLatin1(KvelItm::Code), { QStringLiteral("A1") }));
    items.edit();
    items.setValue(KvelItm::PicFileName, QStringLiteral("a1.png"));
    items.post();
    TSaleForm& form = *newSale();
    keyInto(form, 0, 0, QStringLiteral("A1"));
    QCOMPARE(form.model().lines().at(0).picture, file);
    QCOMPARE(form.DetGridView->index(0, 3).data().toString(), QStringLiteral("..."));
    // Removed only now, after the line has taken the path, so that the line points to a file that
    // no longer exists.
    if (kind == QLatin1String("gone"))
        QVERIFY(QFile::remove(file));
    ScriptedDialogAnswerer answers;
    answers.setAcknowledgeMessages(true);
    form.DetGrid->setFocus();
    form.DetGrid->setCurrentIndex(form.DetGridView->index(0, 3));
    QTest::keyClick(form.DetGrid, Qt::Key_F4);
    auto* picture = qobject_cast<GridPictureEdit*>(form.DetGrid->indexWidget(form.DetGridView->index(0, 3)));
    // The other two kinds open no picture, so the cast may well give null there and is not
    // checked.
    if (shown) {
        QVERIFY(picture && picture->pictureVisible());
        // The picture is shown at its own size of 40 x 30, not scaled to the cell.
        QCOMPARE(picture->pictureLabel()->pixmap().size(), QSize(40, 30));
        QTest::keyClick(picture->pictureLabel(), Qt::Key_Return);
    }
    QCoreApplication::processEvents();
    QCOMPARE(answers.requests().isEmpty(), message.isEmpty());
    if (!message.isEmpty())
        QVERIFY2(answers.requests().first().text.startsWith(file + message), qPrintable(answers.requests().first().text));
    // Closed or never opened, the grid goes on at the line's quantity; the line is as it was.
    QVERIFY(!form.DetGrid->indexWidget(form.DetGridView->index(0, 3)));
    QCOMPARE(form.DetGrid->currentIndex(), form.DetGridView->index(0, 9));
    QCOMPARE(form.model().lines().at(0).code, QStringLiteral("A1"));
}

void TstSaleForm::showDetails()
{
    TSaleForm& form = *newSale();
    // The columns that "Show Details" switches on and off. Columns 7 and 8 are left out because
    // they stay hidden in both states, which is checked before and after the click.
    const QList<int> secondary = { 1, 4, 5, 6, 10, 12 };
    for (int c : secondary)
        QVERIFY(form.DetGrid->isColumnHidden(c));
    QVERIFY(form.DetGrid->isColumnHidden(7) && form.DetGrid->isColumnHidden(8));
    QTest::mouseClick(form.BtnDetail, Qt::LeftButton);
    for (int c : secondary)
        QVERIFY(!form.DetGrid->isColumnHidden(c));
    // When the discount column appears, it takes the width of the quantity column beside it.
    QCOMPARE(form.DetGrid->columnWidth(10), form.DetGrid->columnWidth(9));
    QVERIFY(form.DetGrid->isColumnHidden(7) && form.DetGrid->isColumnHidden(8));
    // The same button hides the details again.
    QTest::mouseClick(form.BtnDetail, Qt::LeftButton);
    for (int c : secondary)
        QVERIFY(form.DetGrid->isColumnHidden(c));
}

void TstSaleForm::badInput_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // The column also decides where the text goes: a code is typed into a new second line, the
    // other two into the line already there.
    QTest::newRow("unknown code") << 0 << "ZZ9" << "ZZ9 - Item does Not exist";
    QTest::newRow("rate past the line's bound") << 10 << "150" << "Value out of bounds";
    QTest::newRow("letters in a quantity") << 9 << "two" << "'two' is not a valid floating point value";
}

void TstSaleForm::badInput()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    TSaleForm& form = *newSale();
    // A good line is entered first, so that the end of the test can show that the bad input did
    // not harm it.
    keyInto(form, 0, 0, QStringLiteral("B2"));
    QTest::mouseClick(form.BtnDetail, Qt::LeftButton);
    ScriptedDialogAnswerer answers;
    answers.setAcknowledgeMessages(true);
    // Taken before the line is added: with one line in the sale, the new one gets index 1.
    const int row = column == 0 ? int(form.model().lines().size()) : 0;
    // The line is added to the model directly, so the grid has to be redrawn before that row can
    // be typed into. The comma keeps both calls under the condition.
    if (column == 0)
        form.model().DetFileNewRecord(), form.showModel();
    keyInto(form, row, column, typed);
    QCoreApplication::processEvents();
    // Checked on its own because first() must not be called on an empty list.
    QVERIFY(!answers.requests().isEmpty());
    QVERIFY2(answers.requests().first().text.startsWith(message), qPrintable(answers.requests().first().text));
    // Nothing lost: the line entered before keeps its values.
    const SaleLine& kept = form.model().lines().at(0);
    // B2 as it was entered: quantity 1 at 4.50, with no trace of the refused discount or quantity.
    QCOMPARE(kept.code, QStringLiteral("B2"));
    QCOMPARE(kept.quantity, 1.0);
    QCOMPARE(kept.price, Currency::fromCents(450));
    // Letters never reach a money field.
    QTest::keyClicks(form.Amount[0], QStringLiteral("abc"));
    QVERIFY(!form.Amount[0]->text().contains(u'a'));
}

void TstSaleForm::orderTotalEnter()
{
    TSaleForm& form = *newSale();
    keyInto(form, 0, 0, QStringLiteral("A1"));
    // The total stands at 10.50 here (10.00 and 5 % tax). Selecting it all makes the typed amount
    // replace it instead of being added to it.
    form.OrderTotal->setFocus();
    form.OrderTotal->selectAll();
    QTest::keyClicks(form.OrderTotal, QStringLiteral("9.45"));
    // A typed total is worked back to the lines: 9.45 / 1.05 = 9.00, so the subtotal falls from
    // 10.00 to 9.00 and the total stays exactly as typed.
    QTest::keyClick(form.OrderTotal, Qt::Key_Return);
    QCOMPARE(form.OrderTotal->text(), QStringLiteral("9.45"));
    QCOMPARE(form.SubTotal->text(), QStringLiteral("9.00"));
    // Back in the total: the payment page with the first payment type focused.
    form.OrderTotal->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(form.cxPageControl1->currentIndex(), 4);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.PaymentType[0]));
    // The first payment is offered for the whole total.
    QCOMPARE(form.Amount[0]->text(), QStringLiteral("9.45"));
}

void TstSaleForm::popupMenuCancelled()
{
    TSaleForm& form = *newSale();
    keyInto(form, 0, 0, QStringLiteral("A1"));
    // inputValue stands in for the window that asks for a value; its first argument tells whether
    // a rate is wanted. An empty answer means cancelled, and the price has to stay at 10.00.
    form.inputValue = [](bool, Currency) { return std::optional<Currency>(); };
    form.SubMenuProcess(1030);
    QCOMPARE(form.model().lines().at(0).price, Currency::fromUnits(10));
    // Only the question for a rate is answered, with 5: 10.00 less 5 % is 9.50.
    form.inputValue = [](bool rate, Currency) { return rate ? std::optional<Currency>(Currency::fromUnits(5)) : std::nullopt; };
    form.SubMenuProcess(1030);
    QCOMPARE(form.model().lines().at(0).price, Currency::fromCents(950));
    // This menu entry takes the discount off again, so the price returns to 10.00.
    form.SubMenuProcess(1020);
    QCOMPARE(form.model().lines().at(0).price, Currency::fromUnits(10));
}

void TstSaleForm::viewMode_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("mdiFrame");
    QTest::addColumn<bool>("revise");
    // The sale may be revised only where both conditions hold: the user is the administrator and
    // there is an MDI frame. The clerk's row and the row without a frame each take one of them
    // away. The "v1" in a name is read by prepare().
    QTest::newRow("administrator v3") << "Administrator" << true << true;
    QTest::newRow("clerk v3") << "CLERK" << true << false;
    QTest::newRow("administrator v1") << "Administrator" << true << true;
    QTest::newRow("administrator, no MDI frame v3") << "Administrator" << false << false;
}

void TstSaleForm::viewMode()
{
    QFETCH(QString, user);
    QFETCH(bool, mdiFrame);
    QFETCH(bool, revise);
    // Replaces the CLERK set by prepare(), and has to happen before the window is built.
    Settings().userName = user;
    QMainWindow main;
    main.setCentralWidget(new QMdiArea);
    if (mdiFrame)
        SetMainForm(&main);
    // The sale and its line are written straight into the tables, as posted earlier. Receipt
    // number 77 and store 0 are in both records and tie them together.
    auto sal = OpenTable(*m_data->dbKvel, QString::fromLatin1(KvelSal::TableName), QString::fromLatin1(SequentialAccessIndex), true);
    sal->append();
    sal->setValue(KvelSal::ReceiptNo, QStringLiteral("77"));
    sal->setValue(KvelSal::StoreNo, 0);
    sal->setValue(KvelSal::Date, QDate(2026, 12, 1));
    sal->setValue(KvelSal::UserName, QStringLiteral("CLERK"));
    // Money goes in as Currency rather than as a floating point number, so the amounts are exact.
    sal->fieldByName(QString::fromLatin1(KvelSal::SubTotal)).setAsCurrency(Currency::fromUnits(20));
    sal->fieldByName(QString::fromLatin1(KvelSal::TotalGST)).setAsCurrency(Currency::fromUnits(1));
    sal->setValue(KvelSal::GSTRate, 5.0);
    sal->post();
    auto sld = OpenTable(*m_data->dbKvel, QString::fromLatin1(KvelSld::TableName), QString::fromLatin1(SequentialAccessIndex), true);
    sld->append();
    sld->setValue(KvelSld::ReceiptNo, QStringLiteral("77"));
    sld->setValue(KvelSld::StoreNo, 0);
    sld->setValue(KvelSld::LineNo, 1);
    sld->setValue(KvelSld::ItemCode, QStringLiteral("A1"));
    sld->setValue(KvelSld::Description, QStringLiteral("Item A1"));
    sld->setValue(KvelSld::Quantity, 2.0);
    sld->fieldByName(QString::fromLatin1(KvelSld::Price)).setAsCurrency(Currency::fromUnits(10));
    sld->post();
    // findKey() needs the index by receipt number and store, so the table is opened a second time
    // with it. ShowPostedSale() is given the table and shows the record it stands on, hence the
    // check that 77 was found.
    auto salByNo = OpenTable(*m_data->dbKvel, QString::fromLatin1(KvelSal::TableName), QString::fromLatin1(KvelSal::ByTransactionNo), true);
    QVERIFY(salByNo->findKey({ QStringLiteral("77"), 0 }));
    // Built by hand because newSale() would begin a new sale in the window.
    m_form = new TSaleForm(*m_data, Settings(), ProgramVariant);
    m_form->setAttribute(Qt::WA_DeleteOnClose, false);
    m_form->ShowPostedSale(*salByNo);
    TSaleForm& form = *m_form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Receipt # - 77"));
    QVERIFY(!form.model().EntryMode);
    // isVisibleTo() tells whether the button would be seen with the window open, so the answer
    // does not depend on the window being on screen.
    QCOMPARE(form.BtnEdit->isVisibleTo(&form), revise);
    QVERIFY(!form.BtnClear->isVisibleTo(&form) && !form.BtnPost->isVisibleTo(&form));
    QCOMPARE(form.StoreBox->isVisibleTo(&form), ProgramVariant == 3);
    QCOMPARE(form.TransNo->text(), QStringLiteral("77"));
    QCOMPARE(form.SalesPerson->text(), QStringLiteral("CLERK"));
    // The stored amounts added up: 20.00 and 1.00 tax.
    QCOMPARE(form.OrderTotal->text(), QStringLiteral("21.00"));
    QCOMPARE(form.lbGSTRate->text(), QStringLiteral("5%"));
    QCOMPARE(form.DetGridView->rowCount(), 1);
    QCOMPARE(form.DetGridView->index(0, 13).data().toString(), QStringLiteral("20.00"));
    // A posted line can be looked at but not typed into.
    QVERIFY(!(form.DetGridView->flags(form.DetGridView->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(!form.PaymentsBox->isEnabled() && !form.ClientBox->isEnabled());
    // The shown line wrote its pole line.
    QVERIFY(!m_poleLog.jobs.isEmpty());
    QVERIFY(m_poleLog.jobs.last().bytes.contains("Item A1"));
    // Without an MDI frame to sit in, the window is shown as a modal one.
    QCOMPARE(form.shown().modal, !mdiFrame);
    // The sale window goes first, while the frame still exists. The registered frame is then
    // cleared, because main is a local and would leave a dangling pointer for the tests that
    // follow.
    delete m_form;
    SetMainForm(nullptr);
}

void TstSaleForm::closing()
{
    TSaleForm& form = *newSale();
    keyInto(form, 0, 0, QStringLiteral("A1"));
    // Shows the barcode column, so that its "Visible" entry is written as 1 and differs from the
    // layout a new window starts with.
    QTest::mouseClick(form.BtnDetail, Qt::LeftButton);
    // An odd width that no default is likely to match, looked for in the layout file afterwards.
    form.DetGrid->setColumnWidth(2, 321);
    // Emptied so that the last job found below was sent by closing and not by the typed line.
    m_poleLog.jobs.clear();
    // The log-in had made CLERK the active user.
    QVERIFY(m_data->UsrFile->locate(QString::fromLatin1(KvelUsr::UserName), { QStringLiteral("CLERK") }));
    // The window is closed but not deleted (see newSale()), so its width can still be compared
    // with the stored one.
    QVERIFY(form.close());
    QCOMPARE(Settings().userName, QStringLiteral("Administrator"));
    QCOMPARE(m_data->UsrFile->fieldByName(QString::fromLatin1(KvelUsr::UserName)).asString(), QStringLiteral("Administrator"));
    QCOMPARE(iniValue(GridSettingsFile, QStringLiteral("SaleForm.DetGrid/Description"), QStringLiteral("Width")), QStringLiteral("321"));
    QCOMPARE(iniValue(GridSettingsFile, QStringLiteral("SaleForm.DetGrid/Barcode"), QStringLiteral("Visible")).toLower(),
        QStringLiteral("1"));
    QCOMPARE(iniValue(DataStyle()->FormStore.iniFileName(), QStringLiteral("SaleForm"), QStringLiteral("Width")),
        QString::number(form.width()));
    // The pole's idle messages: the display cleared.
    QVERIFY(!m_poleLog.jobs.isEmpty());
    QVERIFY(m_poleLog.jobs.last().bytes.startsWith(QByteArray::fromHex("160c")));
}

void TstSaleForm::repairPickup_data()
{
    QTest::addColumn<QString>("repairNo");
    QTest::addColumn<bool>("loginAccepted");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("message");
    QTest::newRow("clerk logs in, repair found") << "5" << true << true << "";
    QTest::newRow("log-in cancelled") << "5" << false << false << "";
    // The log-in succeeds here and the repair is what fails, so this row also checks that the till
    // is taken back from CLERK.
    QTest::newRow("repair not found") << "6" << true << false << "Can not locate the Repair";
}

// The repair window's pickup: the sales person's log-in on the window's creation, then the repair on the
// repair page of a new sale, sold by the person logged in.
void TstSaleForm::repairPickup()
{
    QFETCH(QString, repairNo);
    QFETCH(bool, loginAccepted);
    QFETCH(bool, opened);
    QFETCH(QString, message);
    auto rep = OpenTable(*m_data->dbKvel, QString::fromLatin1(KvelRep::TableName), QString::fromLatin1(SequentialAccessIndex), true);
    rep->append();
    rep->setValue(KvelRep::RepairNo, 5);
    rep->setValue(KvelRep::RepairStr, QStringLiteral("5"));
    rep->setValue(KvelRep::StoreNo, 0);
    rep->setValue(KvelRep::Description, QStringLiteral("Watch strap"));
    rep->fieldByName(QString::fromLatin1(KvelRep::Price)).setAsCurrency(Currency::fromUnits(40));
    rep->setValue(KvelRep::GSTTaxable, true);
    // Both flags are stored outright as false, so that the repair is open and free to be picked
    // up.
    rep->setValue(KvelRep::Completed, false);
    rep->setValue(KvelRep::Cancelled, false);
    rep->post();
    // Puts the till in the state of a program just started by Administrator. If CLERK is the user
    // later on, only the log-in can have done it.
    QVERIFY(m_data->UsrFile->locate(QString::fromLatin1(KvelUsr::UserName), { QStringLiteral("Administrator") }));
    Settings().userName = QStringLiteral("Administrator");
    RegisterSaleForm();
    ScriptedDialogAnswerer answers;
    answers.setAcknowledgeMessages(true);
    // The log-in window, answered as the clerk would: CLERK chosen, the master password, OK; or Cancel.
    bool loginShown = false;
    // Queued before the call below, which does not return until the log-in window is closed; the
    // timer fires inside that window's own event loop. The captured locals are still alive then,
    // because the call is made from this same function.
    QTimer::singleShot(0, this, [&] {
        auto* login = qobject_cast<TPasswordForm*>(QApplication::activeModalWidget());
        // With no log-in window in front, loginShown stays false and the check after the call
        // fails.
        if (!login)
            return;
        loginShown = true;
        if (!loginAccepted) {
            QTest::mouseClick(login->BtnCancel, Qt::LeftButton);
            return;
        }
        login->UName->setCurrentIndex(login->UName->findText(QStringLiteral("CLERK")));
        QTest::keyClicks(login->Password, QStringLiteral("TukVenRos"));
        QTest::mouseClick(login->BtnOK, Qt::LeftButton);
    });
    // The first call fetches the function that opens the window, the second runs it. Its result is
    // true only when a sale with the repair is open.
    QCOMPARE(RepairSaleWindow()(nullptr, repairNo), opened);
    QVERIFY(loginShown);
    QCoreApplication::processEvents();
    QCOMPARE(answers.requests().isEmpty(), message.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(answers.requests().first().text, message);
    if (!opened) {
        // No window is left: none made after a refused log-in, the one made closed when the repair is
        // missing, and the till is the starting user's again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A window that still exists but is hidden counts as closed.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TSaleForm*>(w) || !w->isVisible());
        QCOMPARE(Settings().userName, QStringLiteral("Administrator"));
        return;
    }
    // This window was made by the program and not by newSale(). Putting it in m_form lets
    // cleanup() delete it, and switching off deletion on close lets the test read it until then.
    m_form = TSaleForm::SaleForm;
    QVERIFY(m_form);
    m_form->setAttribute(Qt::WA_DeleteOnClose, false);
    TSaleForm& form = *m_form;
    QVERIFY(form.model().EntryMode);
    QCOMPARE(Settings().userName, QStringLiteral("CLERK"));
    QCOMPARE(form.SalesPerson->text(), QStringLiteral("CLERK"));
    // The sale opens on the repair page; the client page is 1 and the payment page 4.
    QCOMPARE(form.cxPageControl1->currentIndex(), 3);
    // The number may stand in the plain field or in the lookup, and whichever is filled counts.
    QCOMPARE(form.RepairNo->text().isEmpty() ? form.RepairNoLookup->currentText() : form.RepairNo->text(), QStringLiteral("5"));
    QCOMPARE(form.RepairDescription->toPlainText(), QStringLiteral("Watch strap"));
    QCOMPARE(form.model().RepairPrice, Currency::fromUnits(40));
    // The repair is what the sale comes to: 40.00 and 5 % tax.
    QCOMPARE(form.OrderTotal->text(), QStringLiteral("42.00"));
    // Closing hands the till back to the user who started the program.
    QVERIFY(form.close());
    QCOMPARE(Settings().userName, QStringLiteral("Administrator"));
}

// The widgets need a QApplication, which this main function creates. It can stand ahead of the
// last two test functions because it needs only the class declaration.
QTEST_MAIN(TstSaleForm)
// The client page: a known telephone shows the client, language included, and keeps it from typing; a
// telephone no client has opens the name and details, and what the cashier types is the sale's client.
void TstSaleForm::clientSection_data()
{
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("languageText");
    QTest::newRow("English client") << true << 1 << "English";
    QTest::newRow("French client") << true << 2 << "French";
    QTest::newRow("client without language") << true << 0 << "";
    // Here the test goes on from the stored client to a telephone that nobody has. The language
    // text is not looked at in this row.
    QTest::newRow("new client") << false << 0 << "";
}

void TstSaleForm::clientSection()
{
    QFETCH(bool, known);
    QFETCH(int, language);
    QFETCH(QString, languageText);
    Table& clients = *m_data->CusFile;
    // prepare() does not open the clients table, so it is done here.
    clients.open();
    clients.append();
    clients.setValue(KvelCus::Name, QStringLiteral("JEAN TREMBLAY"));
    clients.setValue(KvelCus::Telephone1, QStringLiteral("5145550101"));
    clients.setValue(KvelCus::StoreNo, 0);
    clients.setValue(KvelCus::Address1, QStringLiteral("12 RUE PRINCIPALE"));
    clients.setValue(KvelCus::City, QStringLiteral("Laval"));
    clients.setValue(KvelCus::Province, QStringLiteral("QC"));
    clients.setValue(KvelCus::PostCode, QStringLiteral("H7N 1A1"));
    clients.setValue(KvelCus::Region, QStringLiteral("NRD"));
    clients.setValue(KvelCus::Email, QStringLiteral("jean@example.com"));
    clients.setValue(KvelCus::Remarks, QStringLiteral("Gold only"));
    clients.setValue(KvelCus::Language, language);
    clients.setValue(KvelCus::Active, true);
    clients.post();

    TSaleForm& form = *newSale();
    form.cxPageControl1->setCurrentIndex(1);
    // Selecting first makes the second number replace the first one. Return is what starts the
    // search for the client.
    auto typeTelephone = [&](const QString& digits) {
        form.Telephone->setFocus();
        form.Telephone->selectAll();
        QTest::keyClicks(form.Telephone, digits);
        QTest::keyClick(form.Telephone, Qt::Key_Return);
    };
    // A reference into the form's model, so it shows each later change without being fetched
    // again.
    const SaleClient& c = form.model().Client;

    // The stored client is shown in the "new client" row as well: the window has to be full before
    // it can be seen that an unknown number empties it.
    typeTelephone(QStringLiteral("5145550101"));
    QCOMPARE(c.custName, QStringLiteral("JEAN TREMBLAY"));
    QCOMPARE(form.CustName->text(), QStringLiteral("JEAN TREMBLAY"));
    QCOMPARE(form.Address1->text(), QStringLiteral("12 RUE PRINCIPALE"));
    QCOMPARE(form.City->text(), QStringLiteral("Laval"));
    QCOMPARE(form.Province->text(), QStringLiteral("QC"));
    QCOMPARE(form.Region->text(), QStringLiteral("NRD"));
    QCOMPARE(form.ClientRemarks->text(), QStringLiteral("Gold only"));
    // A known client's address is a link to click. The typing field for it is a separate widget,
    // and only one of the two is shown at a time.
    QVERIFY(form.Email->text().contains(QStringLiteral("href=\"mailto:jean@example.com\"")));
    QVERIFY(!form.ClientBox->isEnabled());
    QVERIFY(!form.CustName->isEnabled());
    // A disabled name field must not take the focus either; it gets its normal policy back for a
    // new client.
    QCOMPARE(form.CustName->focusPolicy(), Qt::NoFocus);
    // The client button works although the client box around the fields is disabled.
    QVERIFY(form.BtnClient->isEnabled());
    QVERIFY(form.Email->isVisibleTo(&form) && !form.EmailEdit->isVisibleTo(&form));
    if (known) {
        QCOMPARE(form.Language->currentText(), languageText);
        QCOMPARE(form.Language->currentData().toInt(), language);
        return;
    }

    typeTelephone(QStringLiteral("4385550199"));
    QCOMPARE(c.telephone, QStringLiteral("4385550199"));
    QCOMPARE(form.Telephone1->text(), QStringLiteral("4385550199"));
    // Nothing of the client shown before is offered as the new one's.
    QVERIFY(form.CustName->text().isEmpty());
    QVERIFY(form.City->text().isEmpty());
    QVERIFY(form.Email->text().isEmpty());
    QVERIFY(form.ClientBox->isEnabled());
    QVERIFY(form.CustName->isEnabled());
    QCOMPARE(form.CustName->focusPolicy(), Qt::StrongFocus);
    // Return is not pressed, so typing and moving on to the next field must be enough to bring the
    // text into the sale's client.
    auto typeInto = [](QLineEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    };
    typeInto(form.CustName, QStringLiteral("Marie Roy"));
    typeInto(form.Address1, QStringLiteral("40 Elm Street"));
    typeInto(form.Address2, QStringLiteral("Apt 3"));
    // Province, postal code and region are typed in small letters and expected in capitals below,
    // while the name and address keep the case they were typed in.
    typeInto(form.Province, QStringLiteral("on"));
    typeInto(form.PostCode, QStringLiteral("k1a 0b1"));
    typeInto(form.Region, QStringLiteral("est"));
    typeInto(form.Telephone2, QStringLiteral("6135550000"));
    typeInto(form.Ext1, QStringLiteral("12"));
    typeInto(form.CellNumber, QStringLiteral("6135550001"));
    typeInto(form.ClientRemarks, QStringLiteral("Likes silver"));
    typeInto(form.MailDate[0], QStringLiteral("2026-12-01"));
    QVERIFY(form.EmailEdit->isVisibleTo(&form) && !form.Email->isVisibleTo(&form));
    typeInto(form.EmailEdit, QStringLiteral("marie@example.com"));
    // The city is offered from the list as it is typed.
    QCompleter* cities = form.City->completer();
    QVERIFY(cities);
    // The completer is asked directly, without its popup. "mont" has to find "Montréal" whatever
    // the case, and the field itself is not changed by this.
    cities->setCompletionPrefix(QStringLiteral("mont"));
    QCOMPARE(cities->currentCompletion(), QStringLiteral("Montréal"));
    // A city can also be typed in full, without choosing from the offered ones.
    typeInto(form.City, QStringLiteral("Ottawa"));
    QVERIFY(form.Province->completer());
    // Only the completer's prefix changes; the "ON" already in the field stays and is compared
    // further down.
    form.Province->completer()->setCompletionPrefix(QStringLiteral("qu"));
    QCOMPARE(form.Province->completer()->currentCompletion(), QStringLiteral("Québec"));
    // No choice, English, French: two steps down is French.
    QCOMPARE(form.Language->count(), 3);
    form.Language->setFocus();
    // Starting from the empty choice gives the steps a fixed origin: one key down stores 1, the
    // next one 2.
    form.Language->setCurrentIndex(0);
    QTest::keyClick(form.Language, Qt::Key_Down);
    QCOMPARE(c.language, 1);
    QTest::keyClick(form.Language, Qt::Key_Down);
    QCOMPARE(c.language, 2);

    QCOMPARE(c.custName, QStringLiteral("Marie Roy"));
    QCOMPARE(c.address1, QStringLiteral("40 Elm Street"));
    QCOMPARE(c.address2, QStringLiteral("Apt 3"));
    QCOMPARE(c.city, QStringLiteral("Ottawa"));
    QCOMPARE(c.province, QStringLiteral("ON"));
    QCOMPARE(form.Province->text(), QStringLiteral("ON"));
    QCOMPARE(c.postCode, QStringLiteral("K1A 0B1"));
    QCOMPARE(c.region, QStringLiteral("EST"));
    QCOMPARE(c.telephone2, QStringLiteral("6135550000"));
    QCOMPARE(c.ext1, QStringLiteral("12"));
    QCOMPARE(c.cellNumber, QStringLiteral("6135550001"));
    QCOMPARE(c.remarks, QStringLiteral("Likes silver"));
    QCOMPARE(c.mailDate[0], QStringLiteral("2026-12-01"));
    QCOMPARE(c.email, QStringLiteral("marie@example.com"));
    // Redrawing the window keeps what was typed.
    form.showModel();
    QCOMPARE(form.Address1->text(), QStringLiteral("40 Elm Street"));
    QCOMPARE(form.Language->currentText(), QStringLiteral("French"));
}

#include "tst_saleform.moc"
