// The layaway window offscreen on a shop of its own: the totals and the list's computed columns, the
// deposit buttons by their receipt numbers reaching the sale opener, "Client", a line double-clicked
// with and without the item right, the buttons the rights give, the store fields of variant 3, and the
// window brought forward on a layaway by the item window's locator.
#include "GettextTranslator.h"
#include "ItemWindowLinks.h"
#include "LayawayFile.h"
#include "ProgramSettings.h"
#include "SaleTestBase.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"
#include "TLayawayForm.h"
#include "TdcxGrid.h"
#include "WindowMessages.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include "TestTools.h"

namespace {

// Key of the one client that init() adds and of each layaway in these tests.
// clientLanguageInWords() pastes it between single quotes into SQL without escaping, so it must
// stay free of quote characters.
const QString Phone = QStringLiteral("5550001");

// Compares captions exactly with the header text as displayed, so callers pass the wording of the
// language the window is showing. The first match wins. -1 means no such column, which
// storeFieldsByVariant() uses as its proof of absence.
int columnOf(QAbstractItemView* grid, const QString& caption)
{
    QAbstractItemModel* model = grid->model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    return -1;
}

} // namespace

// Each test, and each data row of a test, starts from the shop that init() builds: one client and
// layaway 40 with two lines and two deposits. make() puts a form on that shop, and the callbacks
// from links() write what the form asks for into the recording lists instead of opening windows.
// Rights must be changed before make(), because the rights are read there. Forms use the shop's
// data through a raw pointer, so they have to be gone before cleanup() tears the shop down.
class TstLayawayForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void totalsAndListColumns();
    void depositButtonsOpenTheirSales();
    void clientButton();
    void lineDoubleClicked_data();
    void lineDoubleClicked();
    void rights_data();
    void rights();
    void storeFieldsByVariant_data();
    void storeFieldsByVariant();
    void oneWindowBroughtForward();
    void cancelFilterActivateDelete();
    void depositWithoutSaleWindowThenClientTab();
    void clientPageFitsTheWindow_data();
    void clientPageFitsTheWindow();
    void clientLanguageInWords_data();
    void clientLanguageInWords();

private:
    std::unique_ptr<TLayawayForm> make(int variant = 1);
    LayawayFormLinks links();

    SaleShop m_shop;
    // Receipt number and store of each sale asked for, in call order, so a test can check the
    // sequence as well as the content.
    QList<std::pair<QString, int>> m_sales;
    QList<std::pair<QString, int>> m_clients;
    QList<std::pair<QString, int>> m_items;
    QList<int> m_reports;
    // Receipt numbers in ascending order: at(0) is expected behind deposit button 1 and at(1)
    // behind button 2.
    QStringList m_receipts;
};

void TstLayawayForm::init()
{
    KVEL_FRESH_DATABASE(m_shop.fixture);
    // Stays 1 in the variant 3 tests as well: they pass the variant through LayawayFileSetup and
    // leave this global alone.
    ProgramVariant = 1;
    m_shop.setUp();
    // Qt Test runs all functions and data rows on one object, so recordings of the previous test
    // would still be here.
    m_sales.clear();
    m_clients.clear();
    m_items.clear();
    m_reports.clear();
    // Everything is granted by default. lineDoubleClicked() and rights() withdraw rights
    // afterwards, before they build their form.
    for (const char* right : {KvelUsr::LayDelete, KvelUsr::LayCancel, KvelUsr::LayReports, KvelUsr::ItmFile})
        m_shop.setRight(right, true);
    m_shop.addItem(QStringLiteral("A"), QStringLiteral("10@2"));
    m_shop.addItem(QStringLiteral("B"), QStringLiteral("5@3"));
    m_shop.addClient(Phone, QStringLiteral("Jeanne Tremblay"));
    m_shop.addLayaway(40, Phone, QStringLiteral("100"), QStringLiteral("5"), QStringLiteral("9.98"));
    // The sale carries the same amounts as the layaway record, and its lines add up to the
    // subtotal: 3 x 25 + 1 x 25 = 100. The order of the lines matters, since lineDoubleClicked()
    // expects B in the second row.
    m_shop.sell({.kind = SaleKind::NewLayaway, .telephone = Phone, .controlNo = QStringLiteral("40"),
        .lines = {{.code = QStringLiteral("A"), .qty = 3, .price = QStringLiteral("25")},
            {.code = QStringLiteral("B"), .qty = 1, .price = QStringLiteral("25")}},
        .subTotal = QStringLiteral("100"), .gst = QStringLiteral("5"), .pst = QStringLiteral("9.98"), .deposit = QStringLiteral("50")});
    // A second receipt on the same layaway, so that two deposit buttons have a sale to open and
    // the deposits have to be summed.
    m_shop.sell({.kind = SaleKind::LayawayPayment, .telephone = Phone, .controlNo = QStringLiteral("40"), .deposit = QStringLiteral("20")});
    m_receipts = m_shop.rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(SqlDialect::quote(KvelSal::ReceiptNo), DbTest::from(KvelSal::TableName)));
}

void TstLayawayForm::cleanup()
{
    // Qt Test calls cleanup() after a failed test too. The locator registered in
    // oneWindowBroughtForward() captures that function's locals by reference, so it must not be
    // called once the test has returned.
    ClearItemWindowLinks();
    m_shop.tearDown();
}

// The callbacks capture this and only record. A test that needs a missing window empties one of
// them, as depositWithoutSaleWindowThenClientTab() does, or passes no links at all, as
// clientButton() does.
LayawayFormLinks TstLayawayForm::links()
{
    return {.openPostedSale = [this](const QString& receipt, int store) { m_sales.append({receipt, store}); return true; },
        .showClient = [this](QWidget*, const QString& telephone, int store) { m_clients.append({telephone, store}); },
        .showItem = [this](const QString& code, int store) { m_items.append({code, store}); },
        .requestReport = [this](int code) { m_reports << code; }};
}

std::unique_ptr<TLayawayForm> TstLayawayForm::make(int variant)
{
    // Has to come before ReadLayawayRights() below, so that a right set by the test after init()
    // is seen when the rights are read.
    m_shop.data->UsrFile->refresh();
    auto file = std::make_unique<LayawayFile>(LayawayFileSetup {.data = m_shop.data.get(), .variant = variant,
        .rights = ReadLayawayRights(*m_shop.data->UsrFile), .refresh = [] {}});
    // The file is opened before the form receives it; the other places here that build one keep
    // the same order.
    file->open();
    // The form takes over ownership of the file; the caller owns the form alone.
    return std::make_unique<TLayawayForm>(std::move(file), links());
}

// 100 + 5 + 9.98 with deposits of 50 and 20: 114.98, 70.00 and 44.98; the list's Balance "$44.98".
void TstLayawayForm::totalsAndListColumns()
{
    const auto form = make();
    QCOMPARE(form->windowTitle(), QStringLiteral("Layaway File"));
    QCOMPARE(form->field(QStringLiteral("ControlNo"))->text(), QStringLiteral("40"));
    const QString total = form->field(QStringLiteral("Total"))->text();
    // Only the digits are looked for, so the currency sign and its place do not matter here. The
    // text is printed on failure.
    QVERIFY2(total.contains(QLatin1String("114.98")), qPrintable(total));
    QVERIFY(form->field(QStringLiteral("Payments"))->text().contains(QLatin1String("70.00")));
    QVERIFY(form->field(QStringLiteral("Balance"))->text().contains(QLatin1String("44.98")));
    QCOMPARE(form->field(QStringLiteral("Name"))->text(), QStringLiteral("Jeanne Tremblay"));
    QCOMPARE(form->linesGrid()->model()->rowCount(), 2);
    QCOMPARE(form->statusPanel(1)->text(), QStringLiteral("Active Layaways only"));

    TdcxGrid* grid = form->grid();
    const int balance = columnOf(grid, QStringLiteral("Balance"));
    const int deposits = columnOf(grid, QStringLiteral("Total Deposits"));
    // Checked before use: a -1 would make an invalid index below, and the failure would then look
    // like a wrong amount.
    QVERIFY(balance >= 0 && deposits >= 0);
    // The column is hidden in the grid, yet its value is still worked out, so it is read through
    // the model and not from the screen.
    QVERIFY(grid->isColumnHidden(balance));
    QCOMPARE(grid->model()->index(0, balance).data().toString(), QStringLiteral("$44.98"));
    QCOMPARE(grid->model()->index(0, deposits).data().toString(), QStringLiteral("$70.00"));
    QVERIFY(!grid->isColumnHidden(columnOf(grid, QStringLiteral("Control No"))));
}

// Two deposits: two buttons, each opening its own sale in the layaway's store.
void TstLayawayForm::depositButtonsOpenTheirSales()
{
    const auto form = make();
    // isHidden() and not isVisible(): the form is never shown in this test, so isVisible() would
    // be false for every button. isHidden() tells whether the button itself is hidden.
    QVERIFY(!form->depositButton(1)->isHidden());
    QVERIFY(!form->depositButton(2)->isHidden());
    for (int k = 3; k <= 9; ++k)
        QVERIFY(form->depositButton(k)->isHidden());
    // Clicked in reverse order, so the recorded list shows that each button has its own receipt:
    // at(1) comes first, then at(0).
    QTest::mouseClick(form->depositButton(2), Qt::LeftButton);
    QTest::mouseClick(form->depositButton(1), Qt::LeftButton);
    QCOMPARE(m_sales, (QList<std::pair<QString, int>> {{m_receipts.at(1), 0}, {m_receipts.at(0), 0}}));
}

void TstLayawayForm::clientButton()
{
    const auto form = make();
    QTest::mouseClick(form->clientButton(), Qt::LeftButton);
    QCOMPARE(m_clients, (QList<std::pair<QString, int>> {{Phone, 0}}));

    // No client window in the program: the user is told.
    auto file = std::make_unique<LayawayFile>(LayawayFileSetup {.data = m_shop.data.get(), .variant = 1});
    file->open();
    // Empty links leave every callback unset, so both the client button and the deposit button
    // have nothing to call.
    TLayawayForm bare(std::move(file), {});
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QTest::mouseClick(bare.clientButton(), Qt::LeftButton);
    QTest::mouseClick(bare.depositButton(1), Qt::LeftButton);
    // One message for each click, kept in the order of the clicks.
    QCOMPARE(user.requests().size(), 2);
    QCOMPARE(user.requests().at(0).text, QStringLiteral("Module Not Available."));
    QCOMPARE(user.requests().at(1).text, QStringLiteral("Module Not Available."));
}

void TstLayawayForm::lineDoubleClicked_data()
{
    QTest::addColumn<bool>("itemRight");
    QTest::newRow("with ItmFile") << true;
    QTest::newRow("without ItmFile") << false;
}

void TstLayawayForm::lineDoubleClicked()
{
    QFETCH(bool, itemRight);
    // Set before make(), which reads the rights while it builds the file.
    m_shop.setRight(KvelUsr::ItmFile, itemRight);
    const auto form = make();
    // The lines grid is on the third tab. It must be the current page of a shown window before
    // visualRect() can give a place to click.
    form->tabs()->setCurrentIndex(2);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    TdcxGrid* lines = form->linesGrid();
    // Row 1 is the second line sold, item B. Its code differs from the first line's, so opening
    // the wrong row would be noticed.
    const QRect second = lines->visualRect(lines->model()->index(1, 1));
    // A plain click goes first, as with a real mouse, so the row is already current when the
    // double click arrives.
    QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(lines->viewport(), Qt::LeftButton, {}, second.center());
    if (itemRight)
        QCOMPARE(m_items, (QList<std::pair<QString, int>> {{QStringLiteral("B"), 0}}));
    else
        QVERIFY(m_items.isEmpty());
}

// The buttons by the rights: delete enabled by LayDelete (its menu item stays), cancel shown by
// LayCancel, the report by LayReports in a child of the main window only.
void TstLayawayForm::rights_data()
{
    QTest::addColumn<bool>("on");
    QTest::newRow("all rights") << true;
    QTest::newRow("none") << false;
}

void TstLayawayForm::rights()
{
    QFETCH(bool, on);
    for (const char* right : {KvelUsr::LayDelete, KvelUsr::LayCancel, KvelUsr::LayReports})
        m_shop.setRight(right, on);
    // Not const, because ownership is released to the MDI area further down.
    auto form = make();
    QCOMPARE(form->deleteButton()->isEnabled(), on);
    QVERIFY(form->deleteAction()->isEnabled());
    QCOMPARE(form->cancelButton()->isHidden(), !on);
    QVERIFY(form->cancelButton()->isEnabled()); // the layaway is not completed
    QVERIFY(form->reportButton()->isHidden());  // not a child of the main window

    QMdiArea area;
    // The sub window becomes the parent and owner of the form. Without release() the unique_ptr
    // would delete it a second time.
    QMdiSubWindow* sub = area.addSubWindow(form.release());
    sub->setAttribute(Qt::WA_DeleteOnClose);
    auto* child = qobject_cast<TLayawayForm*>(sub->widget());
    // The report button also depends on where the form sits, so the rights are applied again now
    // that it is inside an MDI area.
    child->refreshRights();
    QCOMPARE(child->reportButton()->isHidden(), !on);
    // An action's visibility is a property of its own, so isVisible() works here although the area
    // is never shown.
    QCOMPARE(child->reportAction()->isVisible(), on);
    if (on) {
        QTest::mouseClick(child->reportButton(), Qt::LeftButton);
        QCOMPARE(m_reports, QList<int> {5600});
    }
}

void TstLayawayForm::storeFieldsByVariant_data()
{
    QTest::addColumn<int>("variant");
    QTest::newRow("variant 1") << 1;
    QTest::newRow("variant 3") << 3;
}

void TstLayawayForm::storeFieldsByVariant()
{
    QFETCH(int, variant);
    const auto form = make(variant);
    QCOMPARE(form->storeCaption()->isHidden(), variant != 3);
    QCOMPARE(form->field(QStringLiteral("StoreNo"))->isHidden(), variant != 3);
    // The list column is missing altogether outside variant 3, not just hidden: columnOf() gives
    // -1 for variant 1.
    QCOMPARE(columnOf(form->grid(), QStringLiteral("Store No")) >= 0, variant == 3);
}

// The item window's locator: one window, brought forward and moved to each layaway asked for; a
// cancelled one found with the filter cleared.
void TstLayawayForm::oneWindowBroughtForward()
{
    m_shop.addLayaway(41, Phone, QStringLiteral("10"));
    m_shop.sell({.kind = SaleKind::NewLayaway, .telephone = Phone, .controlNo = QStringLiteral("41"),
        .lines = {{.code = QStringLiteral("A"), .qty = 1}}, .subTotal = QStringLiteral("10"), .deposit = QStringLiteral("1")});
    // Written straight to the table, so no form takes part and layaway 41 is already cancelled
    // when the window first opens.
    QVERIFY(DbTest::run(*m_shop.db, QStringLiteral("UPDATE %1 SET %2 = TRUE WHERE %3 = 41")
                                        .arg(DbTest::from(KvelLay::TableName), SqlDialect::quote(KvelLay::Cancelled),
                                            SqlDialect::quote(KvelLay::ControlNo))));
    auto makeFile = [this] {
        auto file = std::make_unique<LayawayFile>(LayawayFileSetup {.data = m_shop.data.get(), .variant = 1,
            .rights = ReadLayawayRights(*m_shop.data->UsrFile)});
        file->open();
        return file;
    };
    int made = 0;
    // Counts how often a new file is asked for, which stands for how often a new window is built.
    auto counted = [&] {
        ++made;
        return makeFile();
    };
    RegisterLayawayLocator([&](QWidget*, qint64 controlNo, int storeNo, bool completed) {
        ShowLayawayForm(counted, [this] { return links(); }, controlNo, storeNo, completed);
    });
    // Layaway 40 is active, so it is found with completed false. This first call builds the window
    // and made becomes 1.
    LayawayWindow()(nullptr, 40, 0, false);
    QVERIFY(LayawayForm);
    QCOMPARE(LayawayForm->layaways().controlNo(), 40);
    // With completed true the filter is cleared, as the status text below confirms; a cancelled
    // layaway is not in the active list. The window is reused, so made stays 1.
    LayawayWindow()(nullptr, 41, 0, true);
    QCOMPARE(made, 1);
    QCOMPARE(LayawayForm->layaways().controlNo(), 41);
    QCOMPARE(LayawayForm->statusPanel(1)->text(), QStringLiteral("All Layaways"));
    QVERIFY(LayawayForm->field(QStringLiteral("ControlNo"))->text() == QStringLiteral("41"));
    // No local owns this window, so it is deleted by hand before the shop's data goes. LayawayForm
    // then turns null by itself.
    delete LayawayForm.data();
    QVERIFY(!LayawayForm);
}

// As a user goes: cancel (the layaway leaves the filtered list), filter off, activate, a deposit, the
// client tab, delete; the window follows each change and the rows are read back.
void TstLayawayForm::cancelFilterActivateDelete()
{
    auto form = make();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // The answer is scripted before the click, because the click does not return until the
    // question has been answered.
    user.press('Y');
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    QVERIFY(!form->layaways().hasLayaway());
    QCOMPARE(form->field(QStringLiteral("ControlNo"))->text(), QString());
    // The 3 pieces of A held by layaway 40 are released by cancelling; activating it again below
    // brings the quantity back to 3.
    QCOMPARE(m_shop.itemValue(QStringLiteral("A"), KvelItm::QtyLayAway).toDouble(), 0.0);
    form->BtnFilterClick();
    QCOMPARE(form->field(QStringLiteral("ControlNo"))->text(), QStringLiteral("40"));
    QVERIFY(form->findChildren<QCheckBox*>().size() >= 2);
    user.press('Y');
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    // The requests pile up over the whole test: at(0) was the question for cancelling, at(1) is
    // the one for activating. The same button asks both.
    QCOMPARE(user.requests().at(1).text, QStringLiteral("Are you sure to activate this layaway?"));
    QCOMPARE(m_shop.itemValue(QStringLiteral("A"), KvelItm::QtyLayAway).toDouble(), 3.0);
    QTest::mouseClick(form->depositButton(1), Qt::LeftButton);
    form->tabs()->setCurrentIndex(1);
    // Gives the event loop time to lay out and paint the page, so that trouble there shows up
    // before the next step.
    QTest::qWait(50);
    form->tabs()->setCurrentIndex(2);
    QTest::qWait(50);
    user.press('Y');
    QTest::mouseClick(form->deleteButton(), Qt::LeftButton);
    QVERIFY(!form->layaways().hasLayaway());
    // Counting the whole table is enough, since layaway 40 is the only one in this test.
    QCOMPARE(m_shop.number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(DbTest::from(KvelLyd::TableName))), 0.0);
    QCOMPARE(form->linesGrid()->model()->rowCount(), 0);
    form->tabs()->setCurrentIndex(0);
    QTest::qWait(50);
    QCOMPARE(user.unexpected(), 0);
    m_shop.checkBooks();
}

// A deposit with no sale window to open it ("Module Not Available."), then the client page: the window
// as an MDI child in variant 3, as the item window's layaway locator leaves it.
void TstLayawayForm::depositWithoutSaleWindowThenClientTab()
{
    m_shop.data->UsrFile->refresh();
    auto file = std::make_unique<LayawayFile>(LayawayFileSetup {.data = m_shop.data.get(), .variant = 3,
        .rights = ReadLayawayRights(*m_shop.data->UsrFile), .refresh = [] {}});
    file->open();
    LayawayFormLinks bare = links();
    // Only the sale opener is taken away; the other callbacks still record.
    bare.openPostedSale = {};
    QMdiArea area;
    area.resize(900, 700);
    QMdiSubWindow* sub = area.addSubWindow(new TLayawayForm(std::move(file), bare));
    sub->setAttribute(Qt::WA_DeleteOnClose);
    area.show();
    auto* form = qobject_cast<TLayawayForm*>(sub->widget());
    form->refreshRights();
    form->LocateLayaway(40, 0, true);
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // Repeated so that a message on one round cannot quietly spoil the next. Each round adds
    // exactly one request, giving 1, 2 and 3.
    for (int round = 0; round < 3; ++round) {
        form->tabs()->setCurrentIndex(0);
        QVERIFY(form->depositButton(1)->isVisible());
        QTest::mouseClick(form->depositButton(1), Qt::LeftButton);
        QCOMPARE(user.requests().size(), round + 1);
        QCOMPARE(user.requests().last().text, QStringLiteral("Module Not Available."));
        QTabBar* bar = form->tabs()->tabBar();
        // The tab is clicked in its bar, the way a user changes page, instead of being set by
        // index.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QCOMPARE(form->tabs()->currentIndex(), 1);
        QCoreApplication::processEvents();
        // The picture is thrown away: grab() renders the form at once, so its painting code runs
        // inside the test.
        form->grab();
        QCOMPARE(form->field(QStringLiteral("Name"))->text(), QStringLiteral("Jeanne Tremblay"));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        QCOMPARE(form->linesGrid()->model()->rowCount(), 2);
        form->grab();
    }
    QVERIFY(m_sales.isEmpty());
    sub->close();
    QCoreApplication::processEvents();
}

// The client page at the window's designed size, in either language: every caption, box and the
// "Client" button inside the page, none over another, each box its full height and each caption its
// whole text.
void TstLayawayForm::clientPageFitsTheWindow_data()
{
    QTest::addColumn<bool>("french");
    QTest::newRow("English") << false;
    QTest::newRow("French") << true;
}

void TstLayawayForm::clientPageFitsTheWindow()
{
    QFETCH(bool, french);
    GettextTranslator catalogue;
    if (french) {
        QVERIFY(catalogue.loadCatalogue(TestTools::binaryPath("/bin/locale"), QStringLiteral("fr")));
        // Installed before the form is built, so that its captions are French from the start.
        QCoreApplication::installTranslator(&catalogue);
    }
    // Runs on every way out, including a failed check, so no later test inherits French. It is
    // declared after the catalogue and therefore removes the translator before the catalogue is
    // destroyed. In the English row there is nothing to remove and the call does no harm.
    const auto english = qScopeGuard([&] { QCoreApplication::removeTranslator(&catalogue); });
    // An MDI child, as the item window's locator opens it: its frame takes the designed size.
    QMdiArea area;
    area.resize(900, 700);
    auto* form = make(3).release();
    QMdiSubWindow* sub = area.addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QCoreApplication::processEvents();
    // The size is that of the sub window, frame included; the page inside gets less room.
    QCOMPARE(sub->size(), QSize(int(ScaleToScreen(535)), int(ScaleToScreen(500))));
    form->LocateLayaway(40, 0, true);
    form->tabs()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    QCOMPARE(form->field(QStringLiteral("Name"))->text(), QStringLiteral("Jeanne Tremblay"));
    QWidget* page = form->tabs()->currentWidget();
    QList<QWidget*> parts;
    // Direct children only, since their geometry is in page coordinates and can be compared with
    // page->rect() and with each other. Hidden ones take no space and are left out, which is why
    // the tab must be current by now.
    for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            parts << w;
    // Makes sure the right page was collected; with an empty list the loop below would pass
    // without checking anything.
    QVERIFY(parts.contains(form->field(QStringLiteral("Language"))));
    for (QWidget* w : std::as_const(parts)) {
        auto* label = qobject_cast<QLabel*>(w);
        const QString name = label ? label->text() : w->objectName();
        QVERIFY2(page->rect().contains(w->geometry()), qPrintable(name));
        QVERIFY2(w->height() >= w->sizeHint().height(), qPrintable(name));
        if (label)
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()), qPrintable(name));
        for (QWidget* other : std::as_const(parts))
            QVERIFY2(other == w || !other->geometry().intersects(w->geometry()),
                qPrintable(name + QStringLiteral(" meets ") + other->objectName()));
    }
    // Shows that the catalogue really was in use, so the French row did not measure English
    // captions. The ampersand marks the shortcut key and is part of tabText().
    if (french)
        QCOMPARE(form->tabs()->tabText(1), QStringLiteral("&Détails du client"));
}

// The client's language as stored (1 English, 2 French) shown in words and with its picture, in the
// window's language; no language, or a code the shop does not know, shows nothing.
void TstLayawayForm::clientLanguageInWords_data()
{
    // Text rather than a number, because it goes into the SQL as it stands and one row needs the
    // word NULL.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("french");
    QTest::addColumn<QString>("shown");
    QTest::newRow("English") << QStringLiteral("1") << false << QStringLiteral("English");
    QTest::newRow("French") << QStringLiteral("2") << false << QStringLiteral("French");
    QTest::newRow("English, in French") << QStringLiteral("1") << true << QStringLiteral("Anglais");
    QTest::newRow("French, in French") << QStringLiteral("2") << true << QStringLiteral("Français");
    QTest::newRow("none") << QStringLiteral("0") << false << QString();
    QTest::newRow("null") << QStringLiteral("NULL") << false << QString();
    QTest::newRow("unknown code") << QStringLiteral("7") << true << QString();
}

void TstLayawayForm::clientLanguageInWords()
{
    QFETCH(QString, stored);
    QFETCH(bool, french);
    QFETCH(QString, shown);
    // The stored value goes in unquoted, so "NULL" becomes a real SQL null and "7" a plain number.
    m_shop.rows(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 = '%5'")
                    .arg(DbTest::from(KvelCus::TableName), SqlDialect::quote(KvelCus::Language), stored,
                        SqlDialect::quote(KvelCus::Telephone1), Phone));
    // Reads the value back before trusting the test: a null comes out as -1, which differs from
    // the stored 0 of the "none" row. One client in the shop means one row.
    QCOMPARE(m_shop.rows(QStringLiteral("SELECT COALESCE(%1, -1) FROM %2")
                             .arg(SqlDialect::quote(KvelCus::Language), DbTest::from(KvelCus::TableName))),
        QStringList {stored == QLatin1String("NULL") ? QStringLiteral("-1") : stored});
    GettextTranslator catalogue;
    if (french) {
        QVERIFY(catalogue.loadCatalogue(TestTools::binaryPath("/bin/locale"), QStringLiteral("fr")));
        QCoreApplication::installTranslator(&catalogue);
    }
    const auto english = qScopeGuard([&] { QCoreApplication::removeTranslator(&catalogue); });
    const auto form = make();
    form->LocateLayaway(40, 0, true);
    QCOMPARE(form->field(QStringLiteral("Name"))->text(), QStringLiteral("Jeanne Tremblay"));
    QLineEdit* language = form->field(QStringLiteral("Language"));
    QCOMPARE(language->text(), shown);
    // The picture's action stays on the field in every case; without a known language it is
    // invisible and has no icon, so the count is 1 even then.
    QCOMPARE(language->actions().size(), 1);
    QCOMPARE(language->actions().first()->isVisible(), !shown.isEmpty());
    QCOMPARE(language->actions().first()->icon().isNull(), shown.isEmpty());

    // The window turned to the other language shows the word in it.
    if (french) {
        QCoreApplication::removeTranslator(&catalogue);
        // The message is posted, not sent, so the form changes its words only when processEvents()
        // delivers it. The translator must be gone by then.
        PostWindowMessage(form.get(), WM_RETRANSLATE);
        QCoreApplication::processEvents();
        // Hides the scope guard of the same name inside this block. The unknown code 7 falls
        // through to an empty text, so it must show nothing in English too.
        const QString english = stored == QLatin1String("1") ? QStringLiteral("English")
            : stored == QLatin1String("2")                    ? QStringLiteral("French")
                                                              : QString();
        QCOMPARE(language->text(), english);
    }
}

QTEST_MAIN(TstLayawayForm)
#include "tst_layawayform.moc"
