// The item window on screen (offscreen): what each program variant shows, a new item typed through the
// navigator and its editors, found again by the list's type-ahead, the close question, refused values in
// the editors, the label button's queue, the picture popup (clipboard, the copy saved) and the windows of
// other parts reached through the registry.
#include "FormUtils.h"
#include "WindowMessages.h"
#include "ItemTestDatabase.h"
#include "ItemWindowLinks.h"
#include "ProgramSettings.h"
#include "TDBNavigator.h"
#include "TDataStyle.h"
#include "TItemForm.h"
#include "TMaskEdit.h"
#include "TPictureBox.h"
#include "TdcxGrid.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QImageWriter>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Gives the tab captions in index order, so a compare checks both which pages exist and their
// order. QTabWidget counts hidden tabs too, so a page a variant lacks must really be absent, not
// just hidden.
QStringList tabTexts(const QTabWidget* tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

// Searches the whole widget tree by object name, so the names used in the tests are a contract
// with the form. The warning names the widget that was not found, as many callers use the pointer
// straight away.
template <typename T> T* child(QWidget* form, const char* name)
{
    T* w = form->findChild<T*>(QLatin1String(name));
    if (!w)
        qWarning() << "no child" << name;
    return w;
}

} // namespace

// One database and one temporary folder serve the whole run. init() empties the tables before each
// test and each data row, the test opens its window through m_form, and cleanup() closes and
// deletes it, so a test must not count on records or windows of another.
class TstItemForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void variants_data();
    void variants();
    void newItemTypedSavedAndFound();
    void tabFromTheCodeGoesToTheNextEditor();
    void closeQuestion_data();
    void closeQuestion();
    void discountRefusedInItsEditor();
    void labelQueuesTheItem();
    void picturePopup();
    void saveTellsTheOtherWindows();
    void opensLargeEnoughInTheDocumentArea_data();
    void opensLargeEnoughInTheDocumentArea();
    void otherWindowsThroughTheRegistry();

private:
    // The form returned stays owned by the fixture: cleanup() deletes it, so tests must not.
    TItemForm* open(int variant = 4);
    void addItem(const QString& code, QVariantMap values = {});

    ItemTest::ItemDatabase db;
    // Holds the settings files and pictures the tests write; QTemporaryDir removes it at the end
    // of the run.
    QTemporaryDir m_home;
    std::unique_ptr<TDataStyle> m_style;
    // A QPointer, because a form put into a document area is deleted along with that area; it then
    // turns null and cleanup() skips it.
    QPointer<TItemForm> m_form;
};

// Points the program's global paths into the temporary folder before a form is made, so the run
// neither reads nor changes settings kept elsewhere.
void TstItemForm::initTestCase()
{
    ITEM_TEST_DATABASE(db, 4);
    ProgramFolder = m_home.path() + QLatin1Char('/');
    GridSettingsFile = m_home.filePath(QStringLiteral("KvelGrid.ini"));
    m_style = std::make_unique<TDataStyle>();
    m_style->FormStore = FormStore(m_home.filePath(QStringLiteral("KvelStore.ini")));
}

// Links are cleared as well as tables: a handler registered by a test may capture that test's
// local variables by reference and must not be called once the test has returned.
void TstItemForm::init()
{
    db.clean();
    ClearItemWindowLinks();
}

// Also runs after a failed test, which may have stopped in the middle of an edit. The grid
// settings go too, so that a column layout saved by one window does not shape the next.
void TstItemForm::cleanup()
{
    if (m_form) {
        // Closing with unsaved changes asks a question that nobody would answer in an unattended
        // run. The answer N is therefore lined up before close() is called.
        ScriptedDialogAnswerer user;
        user.press(u'N');
        m_form->close();
        delete m_form;
    }
    QFile::remove(GridSettingsFile);
}

// Opens the item file logic on the shared database, hands its ownership to a new form and waits
// until the window is on screen. Callers add their items first, so that the records are there when
// the logic opens.
TItemForm* TstItemForm::open(int variant)
{
    auto logic = std::make_unique<ItemFileLogic>(*db.data,
        ItemFileContext { .variant = variant,
            .rights = ItemUserRights::all(),
            .userName = QStringLiteral("Clerk"),
            .pictureDir = m_home.path() });
    logic->open();
    m_form = new TItemForm(std::move(logic));
    m_form->show();
    // Only a warning, because QVERIFY leaves the function with a plain return and cannot be used
    // where a value must be returned.
    if (!QTest::qWaitForWindowExposed(m_form))
        qWarning() << "the window was not shown";
    return m_form;
}

// Stores an item directly in the table, past the form and its checks. Code and Active are inserted
// last, so they replace entries of the same name in values: each item added here is active.
void TstItemForm::addItem(const QString& code, QVariantMap values)
{
    values.insert(KvelItm::Code, code);
    values.insert(KvelItm::Active, true);
    db.add(KvelItm::TableName, values);
}

void TstItemForm::variants_data()
{
    // QTest matches the values of a row to the columns by position and type, so a new column needs
    // its value at the same place in all three rows.
    QTest::addColumn<int>("variant");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<bool>("reportsAndTransactions");
    QTest::addColumn<bool>("storeNumber");
    QTest::addColumn<bool>("onHandColumn");
    QTest::addColumn<QString>("supplierCaption");
    QTest::newRow("labels") << 4 << QStringList { "General", "Information", "Descriptions" } << false << false << false
                            << "Supplier";
    QTest::newRow("stores") << 3
                            << QStringList { "General", "Information", "Descriptions", "Purchases", "Statistics",
                                   "Monthly Shipments", "Transactions", "Layaways", "Purchase Orders" }
                            << true << true << true << "Supp./Store";
    QTest::newRow("full") << 1
                          << QStringList { "General", "Information", "Descriptions", "Purchases", "Statistics",
                                 "Monthly Sales", "Transactions", "Layaways", "Purchase Orders" }
                          << true << false << true << "Supplier";
}

// Opens the form once per variant and compares what it shows with the row: pages, buttons, price
// text, grid columns and captions.
void TstItemForm::variants()
{
    QFETCH(int, variant);
    QFETCH(QStringList, tabs);
    QFETCH(bool, reportsAndTransactions);
    QFETCH(bool, storeNumber);
    QFETCH(bool, onHandColumn);
    QFETCH(QString, supplierCaption);
    // The default caption has to be stored before the form opens; the heading of the RegularPrice
    // column is checked against it further down.
    db.setDefaults({ { KvelDef::DescPrice1, "Our Price" } });
    // 1999 cents must appear as 19.99 in the RetailPrice label.
    addItem("A100", { { KvelItm::RegularPrice, QVariant::fromValue(Currency::fromCents(1999)) } });
    TItemForm* form = open(variant);
    QCOMPARE(form->windowTitle(), QStringLiteral("Item File"));
    QCOMPARE(form->property("HelpContext").toInt(), 1000);
    QCOMPARE(tabTexts(form->pages()), tabs);
    // isVisibleTo() asks whether the button would show if the form did, so the result rests on the
    // variant's own hiding and not on the state of the window.
    QCOMPARE(child<QToolButton>(form, "BtnReports")->isVisibleTo(form), reportsAndTransactions);
    QCOMPARE(child<QToolButton>(form, "BtnTransactions")->isVisibleTo(form), reportsAndTransactions);
    QCOMPARE(child<QWidget>(form, "RecentCost")->isVisibleTo(form), variant == 4);
    QVERIFY(child<QToolButton>(form, "BtnLabel")->isVisibleTo(form));
    QCOMPARE(form->findChild<QLabel*>(QStringLiteral("RetailPrice"))->text(), QStringLiteral("19.99"));
    const TdcxGrid* grid = form->findChild<TdcxGrid*>(QStringLiteral("ItmGrid"));
    // The two columns are left out in different ways: QtyOnHand is looked up in the model and then
    // tested for being hidden in the view, while StoreNo must be missing from the model itself,
    // for which columnOf() gives a negative index.
    const int onHand = grid->gridModel()->columnOf(QStringLiteral("QtyOnHand"));
    QCOMPARE(!grid->isColumnHidden(onHand), onHandColumn);
    QCOMPARE(grid->gridModel()->columnOf(QStringLiteral("StoreNo")) >= 0, storeNumber);
    QCOMPARE(grid->gridModel()->headerData(grid->gridModel()->columnOf("RegularPrice"), Qt::Horizontal).toString(),
        QStringLiteral("Our Price"));
    QCOMPARE(form->findChildren<QGroupBox*>().size() > 0, true);
    QList<TdcxGrid*> grids = form->findChildren<TdcxGrid*>();
    // The supplier caption belongs to a grid other than the item list, hence the test against
    // grid. One matching column in any of the other grids is enough.
    bool captionSeen = false;
    for (TdcxGrid* g : grids)
        for (const GridColumn& c : g->gridModel()->columns())
            captionSeen = captionSeen || (c.field == "Supplier" && c.caption == supplierCaption && g != grid);
    QVERIFY(captionSeen);
}

// Follows one item through its life: insert, typing in the editors, post, the stored row, then the
// search in the list. The two items around it give the search something to pass over.
void TstItemForm::newItemTypedSavedAndFound()
{
    addItem("A100", { { KvelItm::Description1, "First" } });
    addItem("Z900", { { KvelItm::Description1, "Last" } });
    TItemForm* form = open();
    // Set up before the first click so that a dialog would be recorded; the count of 0 after
    // posting shows that a valid new item is saved without a question.
    ScriptedDialogAnswerer user;
    QVERIFY(form->navigator()->click(TDBNavigator::Button::Insert));
    auto* code = child<TMaskEdit>(form, "ItemCode");
    QVERIFY(code->isEnabled());
    QCOMPARE(QApplication::focusWidget(), code);
    QTest::keyClicks(code, QStringLiteral("mug001"));
    // Typed in lower case, the code comes back in upper case. The value is trimmed so that padding
    // does not matter to the compare.
    QCOMPARE(code->value().trimmed(), QStringLiteral("MUG001"));
    QTest::keyClick(code, Qt::Key_Tab);
    auto* description = child<QLineEdit>(form, "Description1");
    description->setFocus();
    QTest::keyClicks(description, QStringLiteral("Blue mug"));
    auto* price = child<QLineEdit>(form, "RegularPrice");
    price->setFocus();
    QTest::keyClicks(price, QStringLiteral("4.5"));
    QVERIFY(form->navigator()->click(TDBNavigator::Button::Post));
    QCOMPARE(user.requests().size(), 0);
    QVERIFY(!form->logic().isEditing());
    // The barcode was not typed: posting assigns it, and the label shows the same number that the
    // query below finds in the table.
    QCOMPARE(child<QLabel>(form, "Barcode")->text(), QStringLiteral("10000001"));
    // The query result joins the fields with a bar. The price is stored in ten-thousandths, so the
    // 4.5 typed is 4.5 x 10000 = 45000.
    QCOMPARE(db.one(QStringLiteral("SELECT \"Description1\", \"RegularPrice\", \"Barcode\" FROM %1 WHERE \"Code\" = 'MUG001'")
                        .arg(db.from(KvelItm::TableName))),
        QStringLiteral("Blue mug|45000|10000001"));
    // The code can be edited while the item is being inserted, but is locked again once the item
    // is posted.
    QVERIFY(!code->isEnabled());

    // Found again by typing in the list.
    auto* grid = form->findChild<TdcxGrid*>(QStringLiteral("ItmGrid"));
    // Moves away from the new item first; otherwise the type-ahead could seem to work without
    // moving at all.
    QVERIFY(form->navigator()->click(TDBNavigator::Button::First));
    QCOMPARE(form->logic().value(KvelItm::Code).toString(), QStringLiteral("A100"));
    grid->setFocus();
    QTest::keyClicks(grid, QStringLiteral("mu"));
    QCOMPARE(form->logic().value(KvelItm::Code).toString(), QStringLiteral("MUG001"));
    QCOMPARE(description->text(), QStringLiteral("Blue mug"));
    // All three items are still listed, so the type-ahead moves to the match and does not filter
    // the list.
    QCOMPARE(grid->model()->rowCount(), 3);
}

// Tab from the code goes on through the editors; the code's "Next" button is pressed by the mouse only,
// so a key typed after Tab never presses it and replaces the code typed by a proposal.
void TstItemForm::tabFromTheCodeGoesToTheNextEditor()
{
    addItem("A100", { { KvelItm::Description1, "First" } });
    TItemForm* form = open();
    ScriptedDialogAnswerer user;
    QVERIFY(form->navigator()->click(TDBNavigator::Button::Insert));
    auto* code = child<TMaskEdit>(form, "ItemCode");
    QCOMPARE(QApplication::focusWidget(), code);
    QTest::keyClicks(code, QStringLiteral("mug001"));
    // Object names in the order Tab must reach them; a change to the form's tab order has to be
    // made here too.
    const QStringList path = { "ItemType", "Description1", "Description2", "Category1" };
    for (const QString& next : path) {
        // The key goes to whichever widget has the focus now, since each Tab moves it on; sending
        // it to code each time would not walk the path.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QCOMPARE(focus->objectName(), next);
        QVERIFY(!qobject_cast<QPushButton*>(focus));
    }
    // The walk through the editors has left the typed code as it was, and no dialog came up on the
    // way.
    QCOMPARE(code->value().trimmed(), QStringLiteral("MUG001"));
    QCOMPARE(user.requests().size(), 0);
    // Shift+Tab comes back to the code.
    for (int i = 0; i < path.size(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    // Four steps forward need four steps back: from Category1 over Description2, Description1 and
    // ItemType to the code.
    QCOMPARE(QApplication::focusWidget(), code);
}

void TstItemForm::closeQuestion_data()
{
    QTest::addColumn<QChar>("answer");
    QTest::addColumn<QString>("stored");
    QTest::newRow("No drops the change") << QChar(u'N') << "Old";
    QTest::newRow("Yes saves it") << QChar(u'Y') << "New";
}

// Changes a description, closes the window and answers the question as the row says. close() must
// succeed for both answers; only the stored text differs.
void TstItemForm::closeQuestion()
{
    QFETCH(QChar, answer);
    QFETCH(QString, stored);
    addItem("A100", { { KvelItm::Description1, "Old" } });
    TItemForm* form = open();
    auto* description = child<QLineEdit>(form, "Description1");
    description->setFocus();
    // Selects the old text so that typing replaces it; the row expects New alone, not Old with New
    // added.
    description->selectAll();
    QTest::keyClicks(description, QStringLiteral("New"));
    ScriptedDialogAnswerer user;
    // The answer must be waiting before close(), which returns only after the question has been
    // dealt with. The description still has the focus at that point, so the Yes row also shows
    // that text in an editor not yet left is saved.
    user.press(answer);
    QVERIFY(form->close());
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).text, QStringLiteral("Item record is not saved.;Do you wish to save?"));
    // No WHERE is needed, as init() emptied the table and the test added a single item.
    QCOMPARE(db.one(QStringLiteral("SELECT \"Description1\" FROM %1").arg(db.from(KvelItm::TableName))), stored);
}

// A value out of range is refused on leaving the editor: the text stays for correction while the
// record keeps its old value.
void TstItemForm::discountRefusedInItsEditor()
{
    addItem("A100", { { KvelItm::MaxDiscount, 10.0 } });
    TItemForm* form = open();
    // Brings the Information page to the front, as a widget on a hidden page cannot take the
    // focus.
    form->pages()->setCurrentIndex(1);
    auto* discount = child<QLineEdit>(form, "MaxDiscount");
    discount->setFocus();
    discount->selectAll();
    QTest::keyClicks(discount, QStringLiteral("101"));
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // Moving the focus is what sets off the check of 101 against the upper limit of 100, so the
    // answerer has to be ready before this line.
    child<QLineEdit>(form, "MinDiscount")->setFocus();
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).text,
        QStringLiteral("Value out of bounds;Max. Disc must be in between 0.00% and 100.00%."));
    QCOMPARE(discount->text(), QStringLiteral("101"));
    // The record still holds 10.0 although the editor shows 101: a refused value does not get
    // through to the logic.
    QCOMPARE(form->logic().value(KvelItm::MaxDiscount).toDouble(), 10.0);
}

void TstItemForm::labelQueuesTheItem()
{
    addItem("A100", { { KvelItm::StoreNo, 0 } });
    TItemForm* form = open();
    QStringList queued;
    QString shown;
    // The label window is modal: look at the queue while it is open, then close it.
    QTimer::singleShot(200, this, [&] {
        Table& queue = *db.data->LblTmp;
        if (queue.active()) {
            // Each queued row is noted as Code@Storno, so the item added above with store 0 is
            // expected as A100@0.
            for (queue.first(); !queue.eof(); queue.next())
                queued << queue.value("Code").toString() + u'@' + queue.value("Storno").toString();
        }
        // Without a modal window the title stays empty, and the check on shown below fails.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = modal->windowTitle();
            modal->close();
        }
    });
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    form->BtnLabelClick();
    QCOMPARE(queued, QStringList { "A100@0" });
    QVERIFY(!shown.isEmpty());
    // After the label window has closed the queue is either closed or empty, so no row is left for
    // the next label.
    QVERIFY(!db.data->LblTmp->active() || db.data->LblTmp->isEmpty());
}

// Checks that the popup's actions work on the whole picture and not on the scaled view, and that
// cutting it leaves both the item record and the picture file alone.
void TstItemForm::picturePopup()
{
    // A photo far bigger than the box, so that what the box shows and the picture itself differ.
    QImage photo(900, 450, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    QByteArray jpeg;
    {
        // The inner block ends the buffer and the writer before jpeg is used, so the bytes are
        // complete when they are written to the file.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "jpeg").write(photo);
    }
    const QString file = m_home.filePath(QStringLiteral("P1.JPG"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(jpeg) == jpeg.size());
    out.close();
    // Compares files by their hash. A file that cannot be opened gives an empty array, which never
    // equals the hash of one that can.
    const auto bytes = [](const QString& name) {
        QFile in(name);
        return in.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256)
                                            : QByteArray();
    };
    addItem("P1", { { KvelItm::StoreNo, 0 }, { KvelItm::PicFileName, QStringLiteral("P1.JPG") } });
    // Settings() is shared by the whole program. The guard puts the old folder back even when a
    // failed check leaves the test early.
    const QString pictureDir = std::exchange(Settings().pictureDir, m_home.path());
    const auto restore = qScopeGuard([&] { Settings().pictureDir = pictureDir; });
    TItemForm* form = open();
    auto* box = child<TPictureBox>(form, "ItemPicture");
    auto* menu = child<QMenu>(form, "PictureMenu");
    QVERIFY(box && menu);
    QVERIFY(box->hasPicture());

    QStringList items;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator())
            items << a->text();
    QCOMPARE(items, (QStringList { "Cut", "Copy", "Paste", "Delete", "Load...", "Save...", "Zoom" }));
    // Works an action as the popup would, without showing it: aboutToShow is emitted by hand so
    // that what the form does on opening the menu happens first. A missing or disabled action
    // gives false.
    const auto run = [menu](const char* name) {
        Q_EMIT menu->aboutToShow();
        QAction* a = menu->findChild<QAction*>(QLatin1String(name));
        if (!a || !a->isEnabled())
            return false;
        a->trigger();
        return true;
    };

    // "Save..." writes the file's own bytes, not the picture as the box shows it.
    const QString copy = m_home.filePath(QStringLiteral("copy.jpg"));
    QVERIFY(form->SavePictureAs(copy));
    QCOMPARE(bytes(copy), bytes(file));

    // Cut and Paste go through the clipboard and act on the box only: the item keeps its picture file.
    QApplication::clipboard()->clear();
    QVERIFY(run("PictureCut"));
    QVERIFY(!box->hasPicture());
    // The clipboard must hold the full 900 x 450 picture, not the smaller one drawn in the box.
    QCOMPARE(QApplication::clipboard()->image().size(), photo.size());
    // With the box empty there is nothing to save, so the action is expected to be disabled.
    QVERIFY(!run("PictureSave"));
    QVERIFY(!form->logic().isEditing());
    QCOMPARE(form->logic().value(QLatin1String(KvelItm::PicFileName)).toString(), QStringLiteral("P1.JPG"));
    QCOMPARE(bytes(file), bytes(copy));
    QVERIFY(run("PicturePaste"));
    QVERIFY(box->hasPicture());
    QCOMPARE(box->wholePicture().size(), photo.size());

    // A copy that cannot be written is told, with the file's name.
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // The folder none is never created, so opening the file for writing has to fail.
    const QString nowhere = m_home.filePath(QStringLiteral("none/copy.png"));
    QVERIFY(!form->SavePictureAs(nowhere));
    QCOMPARE(user.requests().size(), 1);
    QVERIFY(user.requests().at(0).text.startsWith(QStringLiteral("Unable to write to ") + nowhere));

    // The camera button shows a picture of its own and says what it does in words.
    auto* camera = child<QToolButton>(form, "BtnCapture");
    QVERIFY(!camera->icon().isNull());
    QCOMPARE(camera->toolTip(), QStringLiteral("Take a picture with the camera"));
}

// Posting an item must send one refresh message to another open window and none to the form that
// saved it.
void TstItemForm::saveTellsTheOtherWindows()
{
    // Counts the refresh messages each window receives.
    class Refreshes : public QObject {
    public:
        QMap<QObject*, int> count;
        // Returns false so that the messages are counted but still reach their windows.
        bool eventFilter(QObject* window, QEvent* event) override
        {
            if (event->type() == WM_REFRESHDATA)
                ++count[window];
            return false;
        }
    };
    addItem("A100", { { KvelItm::Description1, "First" } });
    QWidget mainForm;
    SetMainForm(&mainForm);
    // Declared after mainForm and therefore run before it is destroyed, so the global pointer
    // never outlives the window it points to.
    const auto noMainForm = qScopeGuard([] { SetMainForm(nullptr); });
    QWidget other;
    other.show();
    TItemForm* form = open();
    Refreshes refreshes;
    // The filters are installed after the form has opened, so messages sent during opening are not
    // counted.
    form->installEventFilter(&refreshes);
    other.installEventFilter(&refreshes);

    form->logic().setFieldValue(KvelItm::Description2, QStringLiteral("changed"));
    QVERIFY(form->navigator()->click(TDBNavigator::Button::Post));
    // Delivers the messages still waiting in the event queue; without it the counts could be read
    // too early.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(refreshes.count.value(&other), 1);
    QCOMPARE(refreshes.count.value(form), 0); // its list and record already show the save
    QCOMPARE(child<QLineEdit>(form, "Description2")->text(), QStringLiteral("changed"));
}

void TstItemForm::opensLargeEnoughInTheDocumentArea_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<QSize>("area");
    QTest::newRow("labels, room enough") << 4 << QSize(1200, 900);
    QTest::newRow("stores, room enough") << 3 << QSize(1200, 900);
    QTest::newRow("labels, small area") << 4 << QSize(720, 500);
}

// Checks the size a form gets as a document window, both with room to spare and in an area too
// small for it.
void TstItemForm::opensLargeEnoughInTheDocumentArea()
{
    QFETCH(int, variant);
    QFETCH(QSize, area);
    QFile::remove(m_home.filePath(QStringLiteral("KvelStore.ini"))); // no placement stored by earlier tests
    QMdiArea documents;
    documents.resize(area);
    documents.show();
    // Does not use open(), which would show the form as a window of its own before it could be
    // placed in the area.
    auto logic = std::make_unique<ItemFileLogic>(*db.data,
        ItemFileContext { .variant = variant, .rights = ItemUserRights::all(), .userName = QStringLiteral("Clerk") });
    logic->open();
    m_form = new TItemForm(std::move(logic));
    // The sub window takes over the form, so the form goes when documents is destroyed at the end
    // of the test and m_form turns null.
    QMdiSubWindow* frame = documents.addSubWindow(m_form);
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(&documents));
    // The expected size is the hint, cut to this room, then raised to at least 690 x 580. A hint
    // of 1000 x 700 in a room of 720 x 500 would give 720 x 500 and then 720 x 580, so the window
    // may be higher than the area.
    const QSize room = documents.viewport()->size();
    // As large as its editors need, as far as the area has room: every caption of the check boxes shows
    // whole where the area is large enough.
    QCOMPARE(frame->size(), frame->minimumSizeHint().boundedTo(room).expandedTo(QSize(690, 580)));
    // Captions are checked only when the frame got its full hint; a window cut to a small area may
    // shorten them.
    if (frame->size() == frame->minimumSizeHint())
        for (QCheckBox* box : m_form->pages()->widget(0)->findChildren<QCheckBox*>())
            QVERIFY2(!box->isVisible() || box->width() >= box->sizeHint().width(), qPrintable(box->text()));
}

// The same button is clicked without and then with a registered handler: first the user gets a
// message, then the handler gets the form and the current item's code.
void TstItemForm::otherWindowsThroughTheRegistry()
{
    addItem("A100");
    TItemForm* form = open();
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    form->BtnRemoteClick();
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).text, QStringLiteral("Module Not Available."));
    QString asked;
    // The handler captures local variables by reference; init() clears the links before another
    // test runs.
    RegisterRemoteInquiry([&](QWidget* owner, const QString& code) {
        QCOMPARE(owner, form);
        asked = code;
    });
    form->BtnRemoteClick();
    QCOMPARE(asked, QStringLiteral("A100"));
    // Still one message, the one from the first click: with a handler registered none is added.
    QCOMPARE(user.requests().size(), 1);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TstItemForm)
#include "tst_itemform.moc"
