// The ways to the entry windows from the item window, by program variant (offscreen, every table of the
// variant): each of "Enter Purchase", "Enter Adjustment", "Enter Physical Inventory" and "Enter Production"
// reaches its entry for a product of store 0 with the item window's cursor on that item; a service and an
// item of another store get the item window's own messages and no entry; without its right a command is
// disabled (and the button, which enters a purchase, says why); the labels variant offers no way at all.
#include "FormUtils.h"
#include "ItemTestDatabase.h"
#include "ItemWindowLinks.h"
#include "ProgramSettings.h"
#include "RegisterTransactionEntries.h"
#include "TDataStyle.h"
#include "TItemForm.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr ItemEntry Entries[] = {ItemEntry::Purchase, ItemEntry::Adjustment, ItemEntry::PhysicalInventory,
                                 ItemEntry::Production};

// The toolbar's action carrying a widget (a tool button is shown and hidden through it).
QAction* actionOf(QToolBar* bar, QWidget* widget)
{
    for (QAction* a : bar->actions())
        if (bar->widgetForAction(a) == widget)
            return a;
    return nullptr;
}

} // namespace

class TstEntryPaths : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void entriesAreRegistered();
    void commandsByVariant_data();
    void commandsByVariant();
    void labelsVariantOffersNoWay();

private:
    TItemForm* open(int variant, const ItemUserRights& rights);

    ItemTest::ItemDatabase db;
    QTemporaryDir m_home;
    std::unique_ptr<TDataStyle> m_style;
    QPointer<TItemForm> m_form;
    // The item code each entry was opened on, in the order opened.
    QStringList m_reached;
};

void TstEntryPaths::initTestCase()
{
    ITEM_TEST_DATABASE(db, 3);
    ProgramFolder = m_home.path() + QLatin1Char('/');
    GridSettingsFile = m_home.filePath(QStringLiteral("KvelGrid.ini"));
    m_style = std::make_unique<TDataStyle>();
    m_style->FormStore = FormStore(m_home.filePath(QStringLiteral("KvelStore.ini")));
}

void TstEntryPaths::init()
{
    db.clean();
    ClearItemWindowLinks();
    m_reached.clear();
    for (const ItemEntry e : Entries)
        RegisterTransactionEntry(e, [this, e](QWidget*, Table& items) {
            m_reached << QStringLiteral("%1 %2").arg(int(e)).arg(items.value(KvelItm::Code).toString());
        });
}

void TstEntryPaths::cleanup()
{
    if (m_form) {
        ScriptedDialogAnswerer user;
        user.press(u'N');
        m_form->close();
        delete m_form;
    }
    ClearItemWindowLinks();
    QFile::remove(GridSettingsFile);
}

TItemForm* TstEntryPaths::open(int variant, const ItemUserRights& rights)
{
    ProgramVariant = variant;
    auto logic = std::make_unique<ItemFileLogic>(*db.data,
        ItemFileContext{.variant = variant, .rights = rights, .userName = QStringLiteral("Clerk"), .pictureDir = m_home.path()});
    logic->open();
    m_form = new TItemForm(std::move(logic));
    m_form->show();
    if (!QTest::qWaitForWindowExposed(m_form))
        qWarning() << "the window was not shown";
    return m_form;
}

// The program's registration puts a window behind each of the four entries and the viewer.
void TstEntryPaths::entriesAreRegistered()
{
    ClearItemWindowLinks();
    RegisterTransactionEntries();
    for (const ItemEntry e : Entries)
        QVERIFY2(TransactionEntry(e), qPrintable(QString::number(int(e))));
    QVERIFY(TransactionViewer());
}

void TstEntryPaths::commandsByVariant_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("itemType");
    QTest::addColumn<int>("storeNo");
    QTest::addColumn<int>("denied");  // the entry whose right is withdrawn, -1 none
    QTest::addColumn<QStringList>("reached");
    QTest::addColumn<QString>("message");
    const QStringList all{QStringLiteral("0 P1"), QStringLiteral("1 P1"), QStringLiteral("2 P1"), QStringLiteral("3 P1")};
    const QString product = QStringLiteral("Only product transactions are allowed.");
    const QString mainOffice = QStringLiteral("Only Main Office transactions are allowed.");
    QTest::newRow("full, product of store 0") << 1 << 0 << 0 << -1 << all << QString();
    QTest::newRow("stores, product of store 0") << 3 << 0 << 0 << -1 << all << QString();
    QTest::newRow("full, service") << 1 << 1 << 0 << -1 << QStringList() << product;
    QTest::newRow("stores, service") << 3 << 1 << 0 << -1 << QStringList() << product;
    QTest::newRow("stores, item of store 2") << 3 << 0 << 2 << -1 << QStringList() << mainOffice;
    QTest::newRow("full, item of store 2") << 1 << 0 << 2 << -1 << QStringList() << mainOffice;
    // Without ItmTrans01 the purchase command is disabled, without ItmTrans04 the production command; the
    // others still reach their entries.
    QTest::newRow("full, no purchase right") << 1 << 0 << 0 << 0 << all.mid(1) << QString();
    QTest::newRow("stores, no purchase right") << 3 << 0 << 0 << 0 << all.mid(1) << QString();
    QTest::newRow("stores, no production right") << 3 << 0 << 0 << 3 << all.mid(0, 3) << QString();
}

void TstEntryPaths::commandsByVariant()
{
    QFETCH(int, variant);
    QFETCH(int, itemType);
    QFETCH(int, storeNo);
    QFETCH(int, denied);
    const bool mayEnterPurchase = denied != 0;
    QFETCH(QStringList, reached);
    QFETCH(QString, message);
    db.add(KvelItm::TableName, {{KvelItm::Code, QStringLiteral("P1")},
                                {KvelItm::StoreNo, storeNo},
                                {KvelItm::Type, itemType},
                                {KvelItm::Active, true}});
    ItemUserRights rights = ItemUserRights::all();
    if (denied >= 0)
        rights.itmTrans[size_t(denied)] = false;
    TItemForm* form = open(variant, rights);
    QCOMPARE(form->logic().value(KvelItm::Code).toString(), QStringLiteral("P1"));

    auto* button = form->findChild<QToolButton*>(QStringLiteral("BtnTransactions"));
    QVERIFY(button && button->menu());
    QVERIFY(actionOf(form->toolBar(), button)->isVisible());
    const QList<QAction*> commands = button->menu()->actions();
    QCOMPARE(commands.size(), 4);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    for (const ItemEntry e : Entries) {
        QAction* command = commands.at(int(e));
        QCOMPARE(command->isEnabled(), int(e) != denied);
        if (command->isEnabled())
            command->trigger();
    }
    QCOMPARE(m_reached, reached);
    QStringList messages;
    for (const DialogRequest& r : user.requests())
        messages << r.text;
    const int refused = int(std::size(Entries)) - (denied >= 0 ? 1 : 0);
    QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList(refused, message));

    // The button itself opens the purchase: refused with the reason when the user may not enter one.
    m_reached.clear();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    if (!mayEnterPurchase) {
        QVERIFY(m_reached.isEmpty());
        QCOMPARE(user.requests().size(), messages.size() + 1);
        QVERIFY2(user.requests().last().text.contains(QStringLiteral("You are not allowed to enter transactions.")),
                 qPrintable(user.requests().last().text));
    } else if (message.isEmpty()) {
        QCOMPARE(m_reached, QStringList{QStringLiteral("0 P1")});
    } else {
        QVERIFY(m_reached.isEmpty());
        QCOMPARE(user.requests().last().text, message);
    }
}

// Variant 4 hides the transactions button and menu whatever the rights: no entry can be reached.
void TstEntryPaths::labelsVariantOffersNoWay()
{
    db.add(KvelItm::TableName, {{KvelItm::Code, QStringLiteral("P1")}, {KvelItm::StoreNo, 0}, {KvelItm::Active, true}});
    TItemForm* form = open(4, ItemUserRights::all());
    auto* button = form->findChild<QToolButton*>(QStringLiteral("BtnTransactions"));
    QVERIFY(button);
    QVERIFY(!actionOf(form->toolBar(), button)->isVisible());
    QVERIFY(button->menu());
    // The item menu's "Transactions" entry is hidden: no visible action anywhere leads to an entry.
    for (QMenu* menu : form->findChildren<QMenu*>()) {
        if (menu == button->menu() || menu->actions().isEmpty())
            continue;
        if (menu->actions().first() == button->menu()->actions().first())
            QVERIFY(!menu->menuAction()->isVisible());
    }
    QVERIFY(m_reached.isEmpty());
}

QTEST_MAIN(TstEntryPaths)
#include "tst_entrypaths.moc"
