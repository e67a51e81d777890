// The sale screen's "P&ost", "Open Dra&wer", "Print Receipt" and "Revise Sale" pressed in the window,
// offscreen, on a database of every table: the sale typed into the grid and the payment page, the
// dialogs scripted, the receipt printer on a file, the stored rows read back with the engine's client.
#include "../../core/db/DbTestFixture.h"
#include "FormUtils.h"
#include "ProgramSettings.h"
#include "RegisterSaleCheckout.h"
#include "SaleCheckout.h"
#include "SaleLogin.h"
#include "SaleTables.h"
#include "SaleWindowLinks.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"
#include "SettingsTables.h"
#include "TData.h"
#include "TDataStyle.h"
#include "TSaleForm.h"
#include "TestTools.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

QString q(const char* name)
{
    return SqlDialect::quote(QString::fromLatin1(name));
}

QByteArray fileBytes(const QString& path)
{
    // A file that cannot be opened reads as empty, so a receipt that was not written fails the
    // caller's contains() check.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The tests do not build on each other's rows: receipt numbers start again at 1 and the stock at
// 10 for each of them.
class TstSaleWindowCheckout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void postTypedSale();
    void openDrawer();
    void printShownSale();
    void reviseShownSale();
    void postNewClient();

private:
    void prepare();
    TSaleForm* newWindow();
    void keyInto(TSaleForm& form, int row, int column, const QString& text);
    // A sale of `quantity` RING paid cash, typed and posted in a new window; its receipt number.
    QString typeAndPost(double quantity);
    TSaleForm* showPosted(const QString& receiptNo);
    // Each row comes back as one string with its columns joined by '|', which is the form the
    // expected values are written in.
    QStringList rows(const QString& sql) const { return m_fixture.client(sql); }
    // Gives an empty string when the query returns no row, so a comparison fails instead of
    // reading past the end.
    QString one(const QString& sql) const { return rows(sql).value(0); }

    DbTest::Fixture m_fixture;
    std::unique_ptr<TData> m_data;
    TDataStyle m_style;
    // QPointer turns null when a window is destroyed elsewhere, so cleanup can delete each entry
    // without tracking who closed it.
    QList<QPointer<TSaleForm>> m_forms;
    // Number of times a window made by newWindow asked for a log-in since prepare ran.
    int m_logins = 0;
};

void TstSaleWindowCheckout::initTestCase()
{
    qputenv("KVEL_HOME", QByteArray());
}

void TstSaleWindowCheckout::init()
{
    // An exception leaving a test slot would end the whole run. Caught here, it becomes a failed
    // init, and Qt Test then skips that one test and goes on to the next.
    try {
        prepare();
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

void TstSaleWindowCheckout::prepare()
{
    KVEL_FRESH_DATABASE(m_fixture);
    ProgramVariant = 3;
    auto db = m_fixture.open();
    for (const TnxcgTableInfo& info : TableInfo)
        db->createTable(info.build(), QString::fromLatin1(info.tableName.data(), qsizetype(info.tableName.size())));
    // The connection that created the tables is let go before m_data makes its own.
    db.reset();
    m_data = std::make_unique<TData>();
    m_data->connect(m_fixture.spec());
    for (Table* t : { m_data->CmpFile, m_data->DefFile, m_data->UsrFile, m_data->ItmFile, m_data->IcTrn, m_data->CusFile,
             m_data->LayFile, m_data->LydFile, m_data->CdtFile, m_data->RepFile, m_data->SalFile, m_data->SldFile,
             m_data->VYRTrk })
        t->open();
    // The 5 percent rate here and the taxable 100.00 item below give the totals the tests expect:
    // 100.00 + 5.00 = 105.00 for one RING.
    m_data->CmpFile->append();
    m_data->CmpFile->setValue(KvelCmp::CompanyName, QStringLiteral("TEST SHOP"));
    m_data->CmpFile->setValue(KvelCmp::FedTaxRate, 5.0);
    m_data->CmpFile->post();
    m_data->DefFile->append();
    // printShownSale depends on both values: the tracker row it looks up and the DUPLICATE text it
    // finds on the second receipt.
    m_data->DefFile->setValue(KvelDef::UpdateTracker, true);
    m_data->DefFile->setValue(KvelDef::AddCopyMessage, QStringLiteral("DUPLICATE"));
    m_data->DefFile->post();
    for (const char* user : { "CLERK", "Administrator" }) {
        m_data->UsrFile->append();
        m_data->UsrFile->setValue(KvelUsr::UserName, QString::fromLatin1(user));
        m_data->UsrFile->setValue(KvelUsr::OpenDrawer, true);
        m_data->UsrFile->post();
    }
    Table& items = *m_data->ItmFile;
    items.append();
    items.setValue(KvelItm::Code, QStringLiteral("RING"));
    items.setValue(KvelItm::StoreNo, 0);
    items.setValue(KvelItm::Description1, QStringLiteral("ITEM RING"));
    items.setValue(KvelItm::Active, true);
    items.setValue(KvelItm::GSTTaxable, true);
    items.setValue(KvelItm::MaxDiscount, 100);
    items.fieldByName(QString::fromLatin1(KvelItm::RegularPrice)).setAsCurrency(Currency::fromUnits(100));
    items.fieldByName(QString::fromLatin1(KvelItm::RecentCost)).setAsCurrency(Currency::fromUnits(40));
    // The stock checks count from this 10: 9 after one is sold, 10 again while that sale is being
    // revised, 8 once two are posted.
    items.setValue(KvelItm::QtyOnHand, 10.0);
    items.post();

    // Settings() outlives a test, so it is replaced whole before the few values needed here are
    // set. Otherwise the printer file chosen in printShownSale would carry over.
    Settings() = ProgramSettings {};
    Settings().userName = QStringLiteral("Administrator");
    Settings().receiptPrinter = m_fixture.scratch(QStringLiteral("receipt.prn"));
    CurrentUserName = QStringLiteral("Administrator");
    GridSettingsFile = m_fixture.scratch(QStringLiteral("KvelGrid.ini"));
    // The result is dereferenced on the next line, so a missing style object has to stop the
    // set-up here.
    QVERIFY(DataStyle());
    DataStyle()->FormStore.setIniFileName(m_fixture.scratch(QStringLiteral("KvelStore.ini")));
    // The links are global too; clearing them first means the registration starts from none,
    // whatever ran before.
    ClearSaleWindowLinks();
    RegisterSaleCheckout();
    m_logins = 0;
}

void TstSaleWindowCheckout::cleanup()
{
    // The windows were built on *m_data, so they have to be gone before m_data is reset below.
    for (const QPointer<TSaleForm>& form : m_forms)
        delete form.data();
    m_forms.clear();
    // Windows made by "Revise Sale" are the program's; they go with the test's data.
    while (TSaleForm::SaleForm)
        delete TSaleForm::SaleForm.data();
    ClearSaleWindowLinks();
    m_data.reset();
}

TSaleForm* TstSaleWindowCheckout::newWindow()
{
    auto* form = new TSaleForm(*m_data, Settings(), ProgramVariant);
    m_forms << form;
    // Closing must not destroy the window, since the tests keep plain references to it and cleanup
    // does the deleting.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    // The comma expression counts the call and then answers 1, which lets the window carry on;
    // reviseShownSale uses 0 for a refusal.
    form->saleLogin = [this] { return ++m_logins, 1; };
    form->resize(1000, 640);
    return form;
}

void TstSaleWindowCheckout::keyInto(TSaleForm& form, int row, int column, const QString& text)
{
    // The first character goes to the grid, which opens an editor and gives it the focus; the rest
    // and Return go to that editor. "RING" is sent as "R" and then "ING", while "2" leaves nothing
    // for the editor but Return. The window has to be active, as the editor is found through the
    // application's focus widget.
    form.DetGrid->setFocus();
    form.DetGrid->setCurrentIndex(form.DetGridView->index(row, column));
    QTest::keyClicks(form.DetGrid, text.left(1));
    QWidget* editor = QApplication::focusWidget();
    // If no editor opened, the remaining keys would go to the grid or nowhere. The check returns
    // from this helper only, so the caller goes on in a test already marked as failed.
    QVERIFY(editor && editor != form.DetGrid);
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
}

QString TstSaleWindowCheckout::typeAndPost(double quantity)
{
    TSaleForm& form = *newWindow();
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        qWarning("the sale window did not become active");
    form.StartNewSale();
    keyInto(form, 0, 0, QStringLiteral("RING"));
    // A line starts with a quantity of one, so column 9 is typed into only for another number.
    if (quantity != 1)
        keyInto(form, 0, 9, QString::number(quantity));
    form.cxPageControl1->setCurrentIndex(4);
    form.Amount[0]->setFocus();
    form.Amount[0]->selectAll();
    // 200 for each piece is more than the 105.00 it costs with tax, so the payment covers the sale
    // for any positive quantity: 200 against 105.00 for one, 400 against 210.00 for two.
    QTest::keyClicks(form.Amount[0], QString::number(quantity * 200));
    QTest::keyClick(form.Amount[0], Qt::Key_Return);
    // The answers have to be in place before the click, because the dialogs open while the click
    // is being handled.
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    user.press('Y');
    QTest::mouseClick(form.BtnPost, Qt::LeftButton);
    // The database is new for each test, so the highest number is the sale just posted. The cast
    // compares the numbers as integers and returns them without decimals.
    return one(QStringLiteral("SELECT max(CAST(%1 AS INTEGER)) FROM \"KvelSal\"").arg(q(KvelSal::ReceiptNo)));
}

TSaleForm* TstSaleWindowCheckout::showPosted(const QString& receiptNo)
{
    auto salByNo = OpenTable(*m_data->dbKvel, QString::fromLatin1(KvelSal::TableName),
        QString::fromLatin1(KvelSal::ByTransactionNo), true);
    // A number that was not stored gives a null window, which callers check before using it.
    if (!salByNo->findKey({ receiptNo, 0 }))
        return nullptr;
    TSaleForm* form = newWindow();
    form->ShowPostedSale(*salByNo);
    return form;
}

void TstSaleWindowCheckout::postTypedSale()
{
    TSaleForm& form = *newWindow();
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        qWarning("the sale window did not become active");
    form.StartNewSale();
    // Taken from the blank window itself, so the check after posting does not depend on how an
    // empty total is written.
    const QString emptyTotal = form.OrderTotal->text();
    keyInto(form, 0, 0, QStringLiteral("RING"));
    QCOMPARE(form.OrderTotal->text(), QStringLiteral("105.00"));
    form.cxPageControl1->setCurrentIndex(4);
    form.Amount[0]->setFocus();
    form.Amount[0]->selectAll();
    QTest::keyClicks(form.Amount[0], QStringLiteral("120"));
    QTest::keyClick(form.Amount[0], Qt::Key_Return);
    // 120.00 less 105.00. The dollar sign is removed, so the check holds with or without it.
    QCOMPARE(form.ChangeDue->text().remove(u'$'), QStringLiteral("15.00"));

    // Nothing is stored when the cashier answers No.
    {
        // This answerer lives in its own block, so it is gone before the one that answers Yes is
        // made. Messages are not acknowledged here, as the confirmation is the single dialog
        // expected.
        ScriptedDialogAnswerer user;
        user.press('N');
        QTest::mouseClick(form.BtnPost, Qt::LeftButton);
        QCOMPARE(user.requests().size(), 1);
        QCOMPARE(one(QStringLiteral("SELECT count(*) FROM \"KvelSal\"")), QStringLiteral("0"));
        // The typed line has to survive the No, because the second press below posts this same
        // sale without typing it again.
        QCOMPARE(form.model().lines().at(0).code, QStringLiteral("RING"));
    }

    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    user.press('Y');
    QTest::mouseClick(form.BtnPost, Qt::LeftButton);
    QStringList asked;
    for (const DialogRequest& r : user.requests())
        asked << r.caption + u'|' + r.text;
    // value() gives an empty string for a missing dialog, so a shorter list fails the comparison
    // instead of running out of range.
    QCOMPARE(asked.value(0), QStringLiteral("Confirmation|Above information is correct?"));
    QVERIFY2(asked.value(1).startsWith(QStringLiteral("Change Due |$15.00")), qPrintable(asked.join(u'\n')));

    // 100.00 + 5.00 GST, paid 120.00 cash.
    QCOMPARE(rows(QStringLiteral("SELECT CAST(%1 AS INTEGER), %2, %3, %4, %5, %6 FROM \"KvelSal\"")
                      .arg(q(KvelSal::ReceiptNo), q(KvelSal::TransType), q(KvelSal::SubTotal), q(KvelSal::TotalGST),
                          SqlDialect::quote(KvelSal::PayReceived(1)), q(KvelSal::UserName))),
        QStringList { QStringLiteral("1|0|1000000|50000|1200000|Administrator") });
    // The first column alone is compared; the quantity sold is checked through the stock on the
    // next line.
    QCOMPARE(rows(QStringLiteral("SELECT %1, %2 FROM \"KvelSld\"").arg(q(KvelSld::ItemCode), q(KvelSld::Quantity))).value(0).section(u'|', 0, 0),
        QStringLiteral("RING"));
    QCOMPARE(one(QStringLiteral("SELECT %1 FROM \"KvelItm\" WHERE %2 = 'RING'").arg(q(KvelItm::QtyOnHand), q(KvelItm::Code))).toDouble(), 9.0);
    QVERIFY(fileBytes(Settings().receiptPrinter).contains("ITEM RING"));

    // The screen is cleared for the next sale after the sales person's log-in.
    QCOMPARE(m_logins, 1);
    QVERIFY(form.isVisible());
    QVERIFY(form.model().EntryMode);
    QVERIFY(std::none_of(form.model().lines().begin(), form.model().lines().end(),
        [](const SaleLine& l) { return !l.code.isEmpty(); }));
    QCOMPARE(form.OrderTotal->text(), emptyTotal);
    QVERIFY(form.TransNo->text().isEmpty());
    QVERIFY(form.BtnPost->isEnabled());
}

void TstSaleWindowCheckout::openDrawer()
{
    TSaleForm& form = *newWindow();
    form.show();
    form.StartNewSale();
    QVERIFY(form.BtnDrawer->isVisibleTo(&form));
    QTest::mouseClick(form.BtnDrawer, Qt::LeftButton);
    const TestTools::ToolRun od = TestTools::run(QStringLiteral("od"),
        { QStringLiteral("-An"), QStringLiteral("-tu1"), Settings().receiptPrinter });
    // od lists the file as unsigned decimal bytes without offsets, and simplified() folds its
    // padding. The whole file is compared, so a byte before or after these five fails the test.
    QVERIFY2(od.ok, qPrintable(od.failure));
    QCOMPARE(QString::fromUtf8(od.out).simplified(), QStringLiteral("27 112 0 50 50"));
}

void TstSaleWindowCheckout::printShownSale()
{
    const QString receiptNo = typeAndPost(1);
    QCOMPARE(receiptNo, QStringLiteral("1"));
    // Posting has already written a receipt with the same item. A second file, chosen before the
    // viewing window is made, keeps that one from passing for the reprint.
    Settings().receiptPrinter = m_fixture.scratch(QStringLiteral("reprint.prn"));
    TSaleForm* form = showPosted(receiptNo);
    QVERIFY(form);
    QVERIFY(!form->model().EntryMode);
    QCOMPARE(form->TransNo->text(), receiptNo);
    QVERIFY(form->checkout().ShownSale);
    QVERIFY(form->BtnPrint->isEnabled());
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    form->show();
    QTest::mouseClick(form->BtnPrint, Qt::LeftButton);
    // Printing a stored sale asks nothing, unlike posting one.
    QCOMPARE(user.requests().size(), 0);
    const QByteArray printed = fileBytes(Settings().receiptPrinter);
    QVERIFY(printed.contains("ITEM RING"));
    QVERIFY(printed.contains("DUPLICATE"));
    // The list holds a single entry, so a second tracker row with this code would fail as well as
    // a missing one.
    QCOMPARE(rows(QStringLiteral("SELECT %1 FROM \"KvelTrk\" WHERE %2 = '507'").arg(q(KvelTrk::Reference), q(KvelTrk::Code))),
        QStringList { receiptNo });
}

void TstSaleWindowCheckout::reviseShownSale()
{
    // The program's frame: "Revise Sale" is offered there, and the new window opens in it.
    QMainWindow main;
    main.setCentralWidget(new QMdiArea);
    main.resize(1200, 800);
    main.show();
    SetMainForm(&main);
    // Clears the main form on every way out, including the early return of a failed check.
    // Declared after the window, it is destroyed first, so the program is not left pointing at a
    // destroyed frame.
    struct Unset {
        ~Unset() { SetMainForm(nullptr); }
    } unset;
    const QString receiptNo = typeAndPost(1);
    // Kept as text to compare with the date stored after the revision.
    const QString storedDate = one(QStringLiteral("SELECT %1 FROM \"KvelSal\"").arg(q(KvelSal::Date)));
    QPointer<TSaleForm> view = showPosted(receiptNo);
    QVERIFY(view);
    view->show();
    QVERIFY(view->BtnEdit->isVisibleTo(view));
    QPointer<TSaleForm> revised;
    {
        ScriptedDialogAnswerer user;
        user.setAcknowledgeMessages(true);
        user.press('Y');
        // typeAndPost has already logged in once, so the click is measured against the count at
        // this point.
        const int loginsBefore = m_logins;
        QTest::mouseClick(view->BtnEdit, Qt::LeftButton);
        QCOMPARE(m_logins, loginsBefore + 1);
        QVERIFY2(user.requests().size() == 1, qPrintable(user.requests().value(1).text));
        // Gives events queued by the click a turn before the windows are examined.
        QCoreApplication::processEvents();
    }
    // The viewing window is closed; the last window made holds the sale in entry mode.
    QVERIFY(!view || !view->isVisible());
    revised = TSaleForm::SaleForm;
    QVERIFY(revised && revised != view);
    QVERIFY(revised->model().EntryMode);
    QVERIFY(revised->model().RevisingSale);
    QCOMPARE(revised->TransNo->text(), receiptNo);
    QCOMPARE(revised->model().lines().at(0).code, QStringLiteral("RING"));
    // Posting took the stock to 9; opening the sale for revision has put the piece back.
    QCOMPARE(one(QStringLiteral("SELECT %1 FROM \"KvelItm\" WHERE %2 = 'RING'").arg(q(KvelItm::QtyOnHand), q(KvelItm::Code))).toDouble(), 10.0);

    // Two of them this time, paid in cash, posted under the same number and date.
    // The next sales person's log-in is refused: the window and its frame close after the posting.
    revised->saleLogin = [] { return 0; };
    // Drops this pointer only; the viewing window is still listed in m_forms and cleanup deletes
    // it.
    view = nullptr;
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    // Typed keys need the focus, so the frame is made active first and then the revised sale's
    // window within it.
    main.findChild<QMdiArea*>()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(revised->parentWidget()));
    QVERIFY(revised->parentWidget() && revised->isVisible());
    keyInto(*revised, 0, 9, QStringLiteral("2"));
    revised->cxPageControl1->setCurrentIndex(4);
    revised->Amount[0]->setFocus();
    revised->Amount[0]->selectAll();
    // Two at 105.00 each, paid exactly, so there is no change to give.
    QTest::keyClicks(revised->Amount[0], QStringLiteral("210"));
    QTest::keyClick(revised->Amount[0], Qt::Key_Return);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    user.press('Y');
    QTest::mouseClick(revised->BtnPost, Qt::LeftButton);
    QCOMPARE(rows(QStringLiteral("SELECT CAST(%1 AS INTEGER), %2, %3 FROM \"KvelSal\"")
                      .arg(q(KvelSal::ReceiptNo), q(KvelSal::Date), q(KvelSal::SubTotal))),
        QStringList { receiptNo + u'|' + storedDate + QStringLiteral("|2000000") });
    // The revised sale takes two from the restored 10; without the restoring step this would be 7.
    QCOMPARE(one(QStringLiteral("SELECT %1 FROM \"KvelItm\" WHERE %2 = 'RING'").arg(q(KvelItm::QtyOnHand), q(KvelItm::Code))).toDouble(), 8.0);
    // The window may go later than the click returns, so the check runs the event loop until the
    // pointer turns null or the wait times out.
    QTRY_VERIFY(!revised);
    QVERIFY(main.findChild<QMdiArea*>()->subWindowList().isEmpty());
}

// A telephone no client has: the client typed on the client page is stored with the sale, every field of it.
void TstSaleWindowCheckout::postNewClient()
{
    TSaleForm& form = *newWindow();
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        qWarning("the sale window did not become active");
    form.StartNewSale();
    keyInto(form, 0, 0, QStringLiteral("RING"));
    form.cxPageControl1->setCurrentIndex(1);
    form.Telephone->setFocus();
    form.Telephone->selectAll();
    QTest::keyClicks(form.Telephone, QStringLiteral("4385550199"));
    // Return makes the window look at the number, and the client fields are expected to be enabled
    // from then on, so they are filled in afterwards.
    QTest::keyClick(form.Telephone, Qt::Key_Return);
    QVERIFY(form.ClientBox->isEnabled());
    // Replaces what the field holds and presses no Return; an entry is left by moving the focus to
    // the next field.
    auto typeInto = [](QLineEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    };
    typeInto(form.CustName, QStringLiteral("Marie Roy"));
    typeInto(form.Address1, QStringLiteral("40 Elm Street"));
    typeInto(form.City, QStringLiteral("Ottawa"));
    // This entry and the next two are stored differently from how they are typed: "on" as ON, the
    // postal code in capitals, "eastern" as EAS.
    typeInto(form.Province, QStringLiteral("on"));
    typeInto(form.PostCode, QStringLiteral("k1a 0b1"));
    typeInto(form.Region, QStringLiteral("eastern"));
    typeInto(form.Telephone2, QStringLiteral("6135550000"));
    typeInto(form.ClientRemarks, QStringLiteral("Likes silver"));
    typeInto(form.EmailEdit, QStringLiteral("marie@example.com"));
    form.Language->setFocus();
    // Two presses of Down from index 0 reach index 2, the language value read back below. Keys are
    // used so that the choice is made as a cashier makes it.
    form.Language->setCurrentIndex(0);
    QTest::keyClick(form.Language, Qt::Key_Down);
    QTest::keyClick(form.Language, Qt::Key_Down);
    form.cxPageControl1->setCurrentIndex(4);
    form.Amount[0]->setFocus();
    form.Amount[0]->selectAll();
    QTest::keyClicks(form.Amount[0], QStringLiteral("120"));
    QTest::keyClick(form.Amount[0], Qt::Key_Return);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    user.press('Y');
    QTest::mouseClick(form.BtnPost, Qt::LeftButton);
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM \"KvelSal\"")), QStringLiteral("1"));
    // The query has no WHERE, so the comparison also proves that exactly one client was stored.
    QCOMPARE(rows(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9 FROM \"KvelCus\"")
                      .arg(q(KvelCus::Telephone1), q(KvelCus::Name), q(KvelCus::Address1), q(KvelCus::City),
                          q(KvelCus::Province), q(KvelCus::PostCode), q(KvelCus::Region), q(KvelCus::Telephone2),
                          q(KvelCus::Remarks))),
        QStringList { QStringLiteral("4385550199|Marie Roy|40 Elm Street|Ottawa|ON|K1A 0B1|EAS|6135550000|Likes silver") });
    QCOMPARE(one(QStringLiteral("SELECT %1, %2 FROM \"KvelCus\"").arg(q(KvelCus::Language), q(KvelCus::Email))),
        QStringLiteral("2|marie@example.com"));
}

QTEST_MAIN(TstSaleWindowCheckout)
#include "tst_salewindowcheckout.moc"
