// The transfer-out window driven as a user drives it (offscreen): lines typed into the grid, a code
// refused and its line restarted, items chosen from the lookup lists, the footer, the store, the
// posting with its file and ticket, the posted window, the close questions, and a long "Transfer out
// Item File" with its bar, its Stop button and another window's timed save.
#include "../../core/exchange/ExchangeFixture.h"
#include "ExchangeFiles.h"
#include "GridCellEditors.h"
#include "ItemFileReader.h"
#include "MemoryTransport.h"
#include "PostedInput.h"
#include "ScriptedDialogAnswerer.h"
#include "TDataStyle.h"
#include "TInvTransaction.h"
#include "TRAWPrinter.h"
#include "TdcxGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace TrnDataFields;

namespace {

void addItem(Table& items, const QString& code, int type, qint64 priceCents, const QString& barcode)
{
    items.append();
    items.setValue(KvelItm::Code, code);
    items.setValue(KvelItm::Type, type);
    items.setValue(KvelItm::Description1, QString(QStringLiteral("Item ") + code));
    items.setValue(KvelItm::RegularPrice, QVariant::fromValue(Currency::fromCents(priceCents)));
    items.setValue(KvelItm::Barcode, barcode);
    items.post();
}

// Lets the window's queued work (editors shown, stores posted, window messages) run.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
}

// The line editor of the current cell (a lookup box's own line editor for a lookup column).
QLineEdit* cellEditor(TdcxGrid* grid)
{
    settle();
    QWidget* editor = grid->indexWidget(grid->currentIndex());
    if (auto* box = qobject_cast<GridLookupEdit*>(editor))
        return box->lineEdit();
    return qobject_cast<QLineEdit*>(editor);
}

GridLookupEdit* lookupBox(TdcxGrid* grid)
{
    settle();
    return qobject_cast<GridLookupEdit*>(grid->indexWidget(grid->currentIndex()));
}

// Types text as the keyboard does, into the widget that has the focus, which must be the current cell's
// editor, and presses Enter.
void typeCell(TdcxGrid* grid, const QString& text)
{
    QLineEdit* edit = cellEditor(grid);
    QVERIFY(edit);
    QCOMPARE(QApplication::focusWidget(), edit);
    edit->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
}

QString currentField(TdcxGrid* grid)
{
    return grid->gridModel()->columns().at(grid->currentIndex().column()).field;
}



} // namespace

class TstTransferForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void linesTypedInTheGrid();
    void refusedCodeRestartsTheLine();
    void lookupLists();
    void postAndPostedWindow();
    void closeQuestions();
    void toolButtons();
    void addAllItemsStoppedByItsButton();
    void addAllItemsToTheEnd();
    void addAllItemsPaintedInTheDocumentArea();

private:
    std::unique_ptr<ExchangeFixture> m_shop;
    std::unique_ptr<TInvTransaction> m_form;
    MemoryPrinterLog m_log;
};

void TstTransferForm::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("KvelLbl"));
}

void TstTransferForm::init()
{
    m_shop = std::make_unique<ExchangeFixture>();
    Table& items = *m_shop->data->ItmFile;
    addItem(items, QStringLiteral("A-100"), 0, 1250, QStringLiteral("11112222"));
    addItem(items, QStringLiteral("B-200"), 0, 99, QStringLiteral("33334444"));
    addItem(items, QStringLiteral("S-300"), 1, 5000, QStringLiteral("55556666"));
    m_shop->addStore(7, QStringLiteral("Seventh"));
    m_shop->addStore(12, QStringLiteral("Twelfth"));
    m_shop->data->Prn->setTransportFactory(MemoryTransport::factory(m_log));
    Settings().exportDir = m_shop->exportDir();
    Settings().receiptPrinter = QStringLiteral("Receipts");
    m_form = std::make_unique<TInvTransaction>(*m_shop->data);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TstTransferForm::cleanup()
{
    if (m_form)
        m_form->transfer().TrnData().cancel();
    m_form.reset();
    m_shop.reset();
    m_log = {};
}

void TstTransferForm::linesTypedInTheGrid()
{
    TdcxGrid* grid = m_form->grid();
    grid->setFocus();
    settle();
    // Entering the empty grid starts a line on its first cell.
    QCOMPARE(grid->gridModel()->rowCount(), 1);
    QCOMPARE(currentField(grid), QString::fromLatin1(ItemCode));
    typeCell(grid, QStringLiteral("a-100"));  // the cell takes capitals
    QCOMPARE(currentField(grid), QString::fromLatin1(Barcode));
    typeCell(grid, QString());  // the barcode stays; Description is passed over
    QCOMPARE(currentField(grid), QString::fromLatin1(Quantity));
    typeCell(grid, QStringLiteral("3"));
    // Enter on the row's last cell appends the next line.
    QCOMPARE(grid->gridModel()->rowCount(), 2);
    QCOMPARE(currentField(grid), QString::fromLatin1(ItemCode));
    typeCell(grid, QStringLiteral("B-200"));
    typeCell(grid, QString());
    typeCell(grid, QStringLiteral("-2"));

    Table& lines = m_form->transfer().TrnData();
    QCOMPARE(lines.readRows(0, 5, {Code, Quantity, Amount}),
             QList<QVariantList>({{"A-100", 3, QVariant::fromValue(Currency::fromCents(3750))},
                                  {"B-200", -2, QVariant::fromValue(Currency::fromCents(-198))}}));
    QCOMPARE(grid->gridModel()->index(0, 0).data().toString(), QStringLiteral("A-100           "));
    QCOMPARE(grid->gridModel()->index(0, 6).data().toString(), QStringLiteral("$37.50"));
    QCOMPARE(m_form->footerText(Quantity), QStringLiteral("1"));
    QCOMPARE(m_form->footerText(Amount), QStringLiteral("$35.52"));
    QVERIFY(m_form->transfer().unposted());

    // Leaving the empty line that Enter appended drops it.
    QCOMPARE(grid->gridModel()->rowCount(), 3);
    QTest::keyClick(grid, Qt::Key_Up);
    settle();
    QCOMPARE(grid->gridModel()->rowCount(), 2);
    QCOMPARE(lines.recordCount(), 2);
}

void TstTransferForm::refusedCodeRestartsTheLine()
{
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    TdcxGrid* grid = m_form->grid();
    grid->setFocus();
    settle();
    typeCell(grid, QStringLiteral("S-300"));  // a service
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).text, QStringLiteral("S-300 - Item does Not exist"));
    // WM_RESTARTLINE gave a fresh line, focused on its first cell.
    QCOMPARE(m_form->transfer().TrnData().recordCount(), 0);
    QCOMPARE(grid->gridModel()->rowCount(), 1);
    QCOMPARE(grid->gridModel()->pendingRow(), 0);
    QCOMPARE(currentField(grid), QString::fromLatin1(ItemCode));
    QVERIFY(!m_form->transfer().unposted());
    typeCell(grid, QStringLiteral("A-100"));  // the fresh line's editor has the focus
    QCOMPARE(m_form->transfer().TrnData().recordCount(), 1);
}

void TstTransferForm::lookupLists()
{
    TdcxGrid* grid = m_form->grid();
    grid->setFocus();
    settle();
    // F4 opens the item list on the first code that begins with what is typed; Enter chooses.
    GridLookupEdit* box = lookupBox(grid);
    QVERIFY(box);
    QTest::keyClicks(box->lineEdit(), QStringLiteral("B"));
    QTest::keyClick(box->lineEdit(), Qt::Key_F4);
    QVERIFY(box->listVisible());
    QCOMPARE(box->listView()->model()->rowCount(), 2);  // the service is not offered
    QCOMPARE(box->listView()->currentIndex().row(), 1);
    QTest::keyClick(box->listView(), Qt::Key_Return);
    settle();
    QCOMPARE(m_form->transfer().TrnData().readRows(0, 5, {Code}), QList<QVariantList>({{"B-200"}}));

    // A barcode typed in the Barcode cell chooses its item.
    grid->setCurrentIndex(grid->gridModel()->index(0, 1));
    typeCell(grid, QStringLiteral("11112222"));
    QCOMPARE(m_form->transfer().TrnData().readRows(0, 5, {Code, Barcode}),
             QList<QVariantList>({{"A-100", "11112222"}}));
}

void TstTransferForm::postAndPostedWindow()
{
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    TdcxGrid* grid = m_form->grid();
    grid->setFocus();
    settle();
    typeCell(grid, QStringLiteral("A-100"));
    typeCell(grid, QString());
    typeCell(grid, QStringLiteral("2"));

    // Without a store nothing is posted.
    m_form->postAction()->trigger();
    settle();
    QCOMPARE(user.requests().last().text, QStringLiteral("You must select a store"));

    m_form->storeCode()->setCurrentIndex(1);
    QCOMPARE(m_form->storeName()->text(), QStringLiteral("Twelfth"));
    user.press('O').press('Y');
    m_form->postAction()->trigger();
    settle();
    QVERIFY(m_form->transfer().posted());
    const ItemFile file = ReadItemFile(m_shop->file(QStringLiteral("ItemExp.d12")));
    QCOMPARE(file.records.size(), 1);  // the empty line Enter appended was dropped
    QCOMPARE(file.records.at(0).at(0).toInt(), 2);
    QCOMPARE(m_log.jobs.size(), 1);
    QVERIFY(!m_form->postAction()->isEnabled());
    QVERIFY(m_form->printAction()->isEnabled());
    QVERIFY(!m_form->storeCode()->isEnabled() || !m_form->storeCode()->parentWidget()->isEnabled());
    QVERIFY(!grid->cellEditing());
    m_form->printAction()->trigger();
    QCOMPARE(m_log.jobs.size(), 2);
    // Closing a posted window asks nothing.
    const int asked = int(user.requests().size());
    QVERIFY(m_form->close());
    QCOMPARE(int(user.requests().size()), asked);
}

void TstTransferForm::closeQuestions()
{
    ScriptedDialogAnswerer user;
    TdcxGrid* grid = m_form->grid();
    grid->setFocus();
    settle();
    typeCell(grid, QStringLiteral("A-100"));
    // "Close Window" asks twice with lines not posted; No to the first keeps the window.
    user.press('N');
    m_form->BtnExitClick();
    QVERIFY(m_form->isVisible());
    user.press('Y').press('N');
    m_form->BtnExitClick();
    QVERIFY(m_form->isVisible());
    QCOMPARE(user.requests().size(), 3);
    QCOMPARE(user.requests().at(2).text, QStringLiteral("Transfer Out Form is not posted.;Are You sure to Exit?"));
    user.press('Y');
    QVERIFY(m_form->close());
}

void TstTransferForm::toolButtons()
{
    QVERIFY(m_form->toolBar()->isVisible());
    m_form->showToolButtonsAction()->trigger();
    QVERIFY(!m_form->toolBar()->isVisible());
    QVERIFY(!m_form->showToolButtonsAction()->isChecked());
    m_form->showToolButtonsAction()->trigger();
    QVERIFY(m_form->toolBar()->isVisible());
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Enter Transfer Out"));
}

void TstTransferForm::addAllItemsStoppedByItsButton()
{
    {
        Table& items = *m_shop->data->ItmFile;
        TransactionGuard transaction(*m_shop->data->dbKvel);
        for (int i = 0; i < 3000; ++i)
            addItem(items, QStringLiteral("P-%1").arg(i, 5, 10, QLatin1Char('0')), 0, 100 + i, QString());
        transaction.commit();
    }
    // Another window's memory table on the same connection as the lines, saved by a timer.
    Table autoSaved(m_shop->data->dbTmp.get());
    autoSaved.setTableName(QStringLiteral("AutoSaved"));
    TableDictionary d;
    d.tableName = QStringLiteral("AutoSaved");
    d.fields = {FieldDef {.name = QStringLiteral("Note"), .type = FieldType::ShortString, .size = 20}};
    autoSaved.setFieldDefs(d);
    autoSaved.createTable();
    autoSaved.open();
    QTimer autoSave;
    autoSave.setSingleShot(true);
    connect(&autoSave, &QTimer::timeout, this, [&autoSaved] {
        autoSaved.append();
        autoSaved.setValue(QStringLiteral("Note"), QStringLiteral("saved"));
        autoSaved.post();
    });

    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    PaintCounter paints(m_form->progressBar());
    QList<int> bar;
    int paintsBeforeStop = 0;
    connect(m_form.get(), &TInvTransaction::workProgressed, this, [&](qint64 done, qint64) {
        bar << m_form->progressBar()->value();
        if (done == 1) {
            QVERIFY(m_form->stopButton()->isVisible());
            QVERIFY(!m_form->grid()->isEnabled());
            autoSave.start(0);
        }
        if (done == 2000) {
            paintsBeforeStop = paints.count;
            postClick(m_form->stopButton());
        }
    });
    m_form->AddAllItems();
    QVERIFY(!m_form->working());
    QVERIFY(!m_form->stopButton()->isVisible());
    // Stopped where the click arrived: the bar had moved on, the window was painted meanwhile.
    QVERIFY2(bar.size() > 2001 && bar.size() <= 2031, qPrintable(QString::number(bar.size())));
    QCOMPARE(bar.at(1501), 50);  // 1,501 of the 3,002 products
    QVERIFY2(paintsBeforeStop >= 10, qPrintable(QString::number(paintsBeforeStop)));
    // Nothing half-written, and nothing said.
    QCOMPARE(m_form->transfer().TrnData().recordCount(), 0);
    QVERIFY(!m_shop->data->dbTmp->inTransaction());
    QCOMPARE(user.requests().size(), 0);
    // The timed save waited for the step and was not undone with it.
    QTRY_COMPARE(autoSaved.recordCount(), 1);
    autoSaved.close();
    autoSaved.deleteTable();
}

void TstTransferForm::addAllItemsToTheEnd()
{
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    m_form->AddAllItems();
    QVERIFY(!m_form->working());
    QVERIFY(!m_form->stopButton()->isVisible());
    QCOMPARE(m_form->transfer().TrnData().readRows(0, 5, {Code}), (QList<QVariantList> {{"A-100"}, {"B-200"}}));
    QCOMPARE(user.requests().size(), 1);
    settle();
    QCOMPARE(m_form->footerText(QString::fromLatin1(Quantity)), QStringLiteral("2"));
    // Again, with the grid's editor open on the last line.
    m_form->grid()->setFocus();
    settle();
    m_form->AddAllItems();
    settle();
    QCOMPARE(m_form->transfer().TrnData().recordCount(), 4);
    QCOMPARE(user.requests().size(), 2);
}

void TstTransferForm::addAllItemsPaintedInTheDocumentArea()
{
    {
        Table& items = *m_shop->data->ItmFile;
        TransactionGuard transaction(*m_shop->data->dbKvel);
        for (int i = 0; i < 3000; ++i)
            addItem(items, QStringLiteral("P-%1").arg(i, 5, 10, QLatin1Char('0')), 0, 100 + i, QString());
        transaction.commit();
    }
    m_form.reset();
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(1000, 700);
    m_form = std::make_unique<TInvTransaction>(*m_shop->data);
    QMdiSubWindow* frame = area->addSubWindow(m_form.get());
    main.show();
    frame->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    settle();
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    PaintCounter paints(m_form->progressBar());
    m_form->AddAllItems();
    QVERIFY2(paints.count >= 10, qPrintable(QString::number(paints.count)));
    frame->setWidget(nullptr);
}

QTEST_MAIN(TstTransferForm)
#include "tst_transferform.moc"
