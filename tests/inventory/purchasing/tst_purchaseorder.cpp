// Purchase orders on SQLite and on the test cluster: the rights, the numbering of new orders, saving and
// deleting against the supplier's open orders and the items' quantities on order, an order of store 2,
// an order changed elsewhere while it was open, a refused write at every step of a save and of a delete,
// the order files (bytes, Python's csv reader, a read-only folder, damaged files), the data terminal,
// the item code cell's rules on an order and on a receipt, and seeded random saves, deletes and receipts. Rows are read back with sqlite3 or psql and the books
// checked after every change.
#include "DialogText.h"
#include "Exceptions.h"
#include "PortableImport.h"
#include "Posting.h"
#include "ProgramSettings.h"
#include "PurchaseOrder.h"
#include "TrackerEvents.h"
#include "PurchasingFixture.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace ReceivingTest;
using namespace PurchasingTest;
namespace F = OrderLineFields;

namespace {

// Puts PurchaseOrder through loading, typing, saving, deleting and its file imports, on a database
// and a Shop that init() makes new for each test row. Orders come from newOrder() or LoadOrder(),
// get lines through typeLine(), and are then saved or deleted while a ScriptedDialogAnswerer plays
// the user. Stored rows are read back with the engine's own client, past the program's own tables,
// and compared with expected rows or with a dump taken before. ProgramVariant, SaveConfirmed and
// AutoPosting are globals shared with the program, so they are set before a test uses them.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The rows a save or a delete may write, as the engine's client reads them.
QStringList orderDump(const DbTest::Fixture& fixture)
{
    // The same six tables that installWriteTrigger() watches: a write that the trigger can refuse
    // is also one that this dump can show.
    const QList<const char*> tables = {KvelPos::TableName, KvelPod::TableName, KvelSup::TableName, KvelItm::TableName,
        KvelDef::TableName, KvelTrk::TableName};
    QStringList out;
    if (DbTest::Engine == DatabaseEngine::SQLite) {
        // Sorted by the first three columns, so that two dumps of unchanged tables come out in the
        // same order.
        for (const char* table : tables)
            out << fixture.client(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2, 3").arg(DbTest::from(table)));
        return out;
    }
    // One call of the server's client: every row as text, table by table.
    QStringList parts;
    // string_agg over an empty table gives NULL, and NULL joined to other text is NULL again;
    // without COALESCE one empty table would wipe out the whole dump.
    for (const char* table : tables)
        parts << QStringLiteral("(SELECT COALESCE(string_agg(t::text, E'\\n' ORDER BY t::text), '') FROM %1 t)").arg(DbTest::from(table));
    // A line holding "#" stands between the tables, so the rows of one cannot pass for rows of the
    // next.
    return fixture.client(QStringLiteral("SELECT ") + parts.join(QStringLiteral(" || E'\\n#\\n' || ")));
}

// Gives the lines in their order as code and quantity, an A of 5 as "Ax5" and a line without code
// or quantity as "x0".
QStringList lineCodes(PurchaseOrder& order)
{
    QStringList out;
    Table& lines = order.DetFile();
    for (const QVariantList& row : lines.readRows(0, int(lines.recordCount()), {F::Code, F::Quantity}))
        out << row.at(0).toString() + QLatin1Char('x') + row.at(1).toString();
    return out;
}

// The item code cell's rules of an order or of a receipt, as their windows call them.
struct CodeCellRules {
    // The tables and the two hooks are references into the order or receipt, which must therefore
    // outlive this struct.
    Table& lines;
    Table& items;
    Table& itemsByBarcode;
    // A reference to the entry's own hook: what a test assigns here is what the entry calls when
    // it opens the quick entry.
    std::function<std::optional<QString>(const QString& code)>& quickEntryAt;
    std::function<void()>& onBeep;
    std::function<void()> enterLines;
    std::function<std::optional<QString>(const QString& text)> addNewItem;
    std::function<QString(const QString& code)> addUnknownCode;
    std::function<bool()> lineFocusable;
    const char* priceField;  // where the item's recent cost goes
};

// A template because it relies on nothing but equal member names in PurchaseOrder and
// PurchaseReceiving. What differs, the table of lines and the field for the cost, is passed in.
template <class Entry>
CodeCellRules rulesOf(Entry& entry, Table& lines, const char* priceField)
{
    return {lines, entry.ItmLook(), entry.ItmLookByBarcode(), entry.quickEntryAt, entry.onBeep, [&entry] { entry.EnterLines(); },
        [&entry](const QString& text) { return entry.AddNewItem(text); },
        [&entry](const QString& code) { return entry.AddUnknownCode(code); }, [&entry] { return entry.LineFocusable(); },
        priceField};
}

// Adds a line as the grid does: a new record, the item's data, then the quantity. The quantity is
// set after the item, so that the number given here is the one posted.
void typeLine(PurchaseOrder& order, const QString& code, int quantity)
{
    Table& lines = order.DetFile();
    lines.append();
    order.FillLineFromItem(code);
    lines.setValue(F::Quantity, quantity);
    lines.post();
}

}  // namespace

class TstPurchaseOrder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rights_data();
    void rights();
    void readOnlyOrderTakesNoChange();
    void newOrderNumber_data();
    void newOrderNumber();
    void saveTwiceKeepsTotals();
    void storeTwoOrderReloadsWhole();
    void missedSearchesChangeNothing();
    void changedElsewhere_data();
    void changedElsewhere();
    void deleteWithTracker();
    void failedWriteAtEveryStep_data();
    void failedWriteAtEveryStep();
    void orderFileBytes();
    void orderFileImport_data();
    void orderFileImport();
    void orderFileDiscFull();
    void orderFileFuzz();
    void terminalImport_data();
    void terminalImport();
    void codeCellRules_data();
    void codeCellRules();
    void seededRandomOrders();

private:
    // Gives an order that is not yet stored; it gets its number when it is saved.
    std::unique_ptr<PurchaseOrder> newOrder(int store = 0);
    void installWriteTrigger();

    // Declared before m_shop, so that it is destroyed after the shop that works on its database.
    DbTest::Fixture m_fixture;
    std::unique_ptr<Shop> m_shop;
    // Stands in for the program's folder while the data terminal's file is received.
    QTemporaryDir m_home;
};

void TstPurchaseOrder::initTestCase()
{
    // A global of the program, set once for the whole run; init() does not touch it.
    ProgramVariant = 3;
    QVERIFY(m_home.isValid());
}

// Runs before each row of each test, so no row sees what another one stored. The database must be
// new before the Shop is built on it.
void TstPurchaseOrder::init()
{
    KVEL_FRESH_DATABASE(m_fixture);
    m_shop = std::make_unique<Shop>(m_fixture);
    // Gives each right that the tests need except AllowReturn, which rights() sets for itself. A
    // test takes away what it wants to see refused.
    for (const char* right : {KvelUsr::POModify, KvelUsr::PODelete, KvelUsr::POPrint, KvelUsr::ItmFile, KvelUsr::SupFile,
             KvelUsr::ItmLabels, KvelUsr::ItmTrans01, KvelUsr::ItmTrans05})
        m_shop->setRight(right, true);
    // With the tracker on, a save or a delete also writes a tracker row, whose codes 601, 602 and
    // 603 the tests look for.
    m_shop->setDefault(KvelDef::UpdateTracker, true);
    // Both are globals that would carry over from one test to the next, so each test starts with
    // them off.
    SaveConfirmed = false;
    AutoPosting = false;
}

void TstPurchaseOrder::cleanup()
{
    // Lets go of the shop, and with it its connection data, before init() makes the next fresh
    // database.
    m_shop.reset();
}

// A new order of store, as a row of the order table in insert state gives it.
std::unique_ptr<PurchaseOrder> TstPurchaseOrder::newOrder(int store)
{
    auto order = std::make_unique<PurchaseOrder>(*m_shop->data);
    Table& orders = *m_shop->orders;
    // The row exists only in insert state: LoadOrder() takes its values, and cancel() then drops
    // it, so that nothing reaches the database before the order is saved.
    orders.append();
    orders.setValue(KvelPos::StoreNo, store);
    order->LoadOrder(orders);
    orders.cancel();
    // A fixed date keeps the stored rows independent of the day on which the test runs.
    order->date = QDate(2024, 5, 2);
    return order;
}

void TstPurchaseOrder::rights_data()
{
    QTest::addColumn<QByteArray>("right");
    QTest::addColumn<QString>("member");
    QTest::newRow("POModify") << QByteArray(KvelUsr::POModify) << "modify";
    QTest::newRow("PODelete") << QByteArray(KvelUsr::PODelete) << "remove";
    QTest::newRow("POPrint") << QByteArray(KvelUsr::POPrint) << "print";
    QTest::newRow("ItmFile") << QByteArray(KvelUsr::ItmFile) << "items";
    QTest::newRow("SupFile") << QByteArray(KvelUsr::SupFile) << "suppliers";
    QTest::newRow("ItmLabels") << QByteArray(KvelUsr::ItmLabels) << "labels";
    QTest::newRow("ItmTrans01") << QByteArray(KvelUsr::ItmTrans01) << "costPost";
    QTest::newRow("ItmTrans05") << QByteArray(KvelUsr::ItmTrans05) << "retailPost";
    QTest::newRow("AllowReturn") << QByteArray(KvelUsr::AllowReturn) << "returns";
}

// Each right of the users table governs its own permission and no other.
void TstPurchaseOrder::rights()
{
    QFETCH(QByteArray, right);
    QFETCH(QString, member);
    // init() leaves this right out. It must be on here, or "returns" would read as false in the
    // rows that test another right.
    m_shop->setRight(KvelUsr::AllowReturn, true);
    m_shop->setRight(right.constData(), false);
    // Built after the rights are set, so that the order starts from the changed user row.
    PurchaseOrder order(*m_shop->data);
    const OrderRights r = order.rights();
    const QList<std::pair<QString, bool>> all = {{"modify", r.modify}, {"remove", r.remove}, {"print", r.print},
        {"items", r.items}, {"suppliers", r.suppliers}, {"labels", r.labels}, {"costPost", r.costPost},
        {"retailPost", r.retailPost}, {"returns", r.returns}};
    // A permission must be on exactly when it is not the row's own: for POPrint, print must be
    // false and the other eight true.
    for (const auto& [name, on] : all)
        QVERIFY2(on == (name != member), qPrintable(name));
}

// Without POModify an existing order takes no line, no import and no save; a new one can be saved; without
// PODelete nothing is deleted and nothing asked.
void TstPurchaseOrder::readOnlyOrderTakesNoChange()
{
    Shop& shop = *m_shop;
    shop.addItem("A", "9", "3");
    shop.addSupplier("SUP", "Supplier");
    shop.addOrder(10, "SUP", {{"A", 5, "4"}});
    shop.setRight(KvelUsr::POModify, false);
    shop.setRight(KvelUsr::PODelete, false);
    // Taken after the rights are changed, so that the comparison below shows nothing but what the
    // order itself wrote.
    const QStringList before = PostingTest::dump(m_fixture);
    PurchaseOrder order(*shop.data);
    QVERIFY(order.LoadOrder(10, 0));
    QVERIFY(!order.editable());
    // Both ways of starting a change are refused with EAbort before the table leaves its browse
    // state, so there is no half-begun line to cancel.
    QVERIFY_THROWS_EXCEPTION(EAbort, order.DetFile().append());
    QVERIFY_THROWS_EXCEPTION(EAbort, order.DetFile().edit());
    QTemporaryDir dir;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // The return value is the number of lines added. Both imports get a readable file with a known
    // item, so the 0 comes from the missing right.
    QCOMPARE(order.ReadOrderFile(writeFile(dir.filePath("a.ord"), "A\t2\t\r\n")), 0);
    QCOMPARE(order.ImportLineFile(writeFile(dir.filePath("PurItem.Txt"), "A,2\r\n"), false), 0);
    QCOMPARE(lineCodes(order), QStringList {"Ax5"});
    QVERIFY(!order.Modified());
    QCOMPARE(order.Save(true), OrderSaveResult::Declined);
    QVERIFY(!order.Delete());
    // Messages would be acknowledged and recorded here, so an empty list proves that the refusals
    // above were silent.
    QVERIFY(user.requests().isEmpty());
    QCOMPARE(PostingTest::dump(m_fixture), before);

    // POModify governs stored orders: with the right still off, a new order takes a line and is
    // saved.
    auto fresh = newOrder();
    QVERIFY(fresh->editable());
    typeLine(*fresh, "A", 2);
    QCOMPARE(fresh->Save(true), OrderSaveResult::Saved);
    shop.checkBooks();
}

void TstPurchaseOrder::newOrderNumber_data()
{
    QTest::addColumn<QList<int>>("existing");  // order numbers of store 0 (negative: of store 1)
    QTest::addColumn<int>("expected");
    QTest::newRow("next number free") << QList<int> {} << 42;
    QTest::newRow("42 taken") << QList<int> {42} << 43;
    QTest::newRow("42 and 43 taken") << QList<int> {42, 43} << 44;
    QTest::newRow("42 of another store") << QList<int> {-42} << 42;
}

// NextPOrderNo holds the last number given; a number the store already has is passed over.
void TstPurchaseOrder::newOrderNumber()
{
    QFETCH(QList<int>, existing);
    QFETCH(int, expected);
    Shop& shop = *m_shop;
    shop.addItem("A", "9", "3");
    shop.addSupplier("SUP", "Supplier");
    // 41 is the last number given, so the first candidate is 42. With 42 and 43 taken in the same
    // store, the order becomes 44.
    shop.setDefault(KvelDef::NextPOrderNo, 41);
    for (int n : existing) {
        shop.orders->append();
        shop.orders->setValue(KvelPos::PONumber, double(std::abs(n)));
        // The sign in the data carries the store: -42 is order 42 of store 1, which leaves 42 free
        // in store 0.
        shop.orders->setValue(KvelPos::StoreNo, n < 0 ? 1 : 0);
        shop.orders->post();
    }
    auto order = newOrder();
    QCOMPARE(order->caption(), "New Purchase Order");
    // Small letters on purpose: the supplier is stored as "SUP".
    order->ShowSupplier("sup");
    typeLine(*order, "A", 3);
    ScriptedDialogAnswerer user;
    user.press('Y');
    // Without the argument true, Save() first asks whether the entry is correct, which the
    // scripted Y answers.
    QCOMPARE(order->Save(), OrderSaveResult::Saved);
    QCOMPARE(user.requests().first().text, PrepareDialogText("Above information is correct?"));
    QCOMPARE(order->orderNo, QString::number(expected));
    QCOMPARE(order->caption(), QStringLiteral("Purchase Order %1").arg(expected));
    QVERIFY(!order->NewOrder());
    QVERIFY(!order->Modified());
    // The default must hold the number really used, not merely 41 + 1; otherwise the next order
    // would search through the same taken numbers again.
    QCOMPARE(shop.one(QStringLiteral("SELECT %1 FROM %2").arg(PostingTest::q(KvelDef::NextPOrderNo), DbTest::from(KvelDef::TableName))).toDouble(),
        double(expected));
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT %1, %2 FROM %3")
                                  .arg(PostingTest::q("Reference"), PostingTest::q("Code"), DbTest::from(KvelTrk::TableName))),
        QStringList {QStringLiteral("%1|601").arg(expected)});
    // Counts by number and store together: in the last row, order 42 also exists in store 1.
    QCOMPARE(shop.one(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3 AND %4 = 0")
                          .arg(DbTest::from(KvelPod::TableName), PostingTest::q("PONumber"))
                          .arg(expected)
                          .arg(PostingTest::q("StoreNo"))),
        "1");
    shop.checkBooks();
}

// Saving removes the stored version first: twice saved, the supplier's open orders and the items'
// quantities on order are counted once; a change is tracked as 602.
void TstPurchaseOrder::saveTwiceKeepsTotals()
{
    Shop& shop = *m_shop;
    shop.addItem("A", "9", "3");
    shop.addItem("B", "9", "2.50");
    shop.addSupplier("SUP", "Supplier");
    shop.addOrder(10, "SUP", {{"A", 5, "4"}, {"B", 2, "2.50"}});
    PurchaseOrder order(*shop.data);
    QVERIFY(order.LoadOrder(10, 0));
    QCOMPARE(lineCodes(order), (QStringList {"Ax5", "Bx2"}));
    // 5 at 4.00 and 2 at 2.50 make 20 + 5 = 25.
    QCOMPARE(order.amountSum(), money("25"));
    // Each save takes the stored version's amounts out before adding its own. Without that step,
    // two saves would leave a supplier's total of 75 instead of 25.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(order.Save(true), OrderSaveResult::Saved);
        shop.checkBooks();
    }
    QCOMPARE(shop.one(QStringLiteral("SELECT %1 FROM %2").arg(PostingTest::q("TotalOrders"), DbTest::from(KvelSup::TableName))),
        QString::number(money("25").raw()));
    QCOMPARE(shop.itemValue("A", KvelItm::QtyOrdered).toDouble(), 5.0);
    // A changed line and an empty one.
    order.DetFile().first();
    order.DetFile().edit();
    order.DetFile().setValue(F::Quantity, 7);
    order.DetFile().post();
    // The empty line is stored too, which makes the count below 3: A, B and the line without a
    // code.
    order.DetFile().append();
    order.DetFile().post();
    QVERIFY(order.Modified());
    QCOMPARE(order.Save(true), OrderSaveResult::Saved);
    QCOMPARE(shop.itemValue("A", KvelItm::QtyOrdered).toDouble(), 7.0);
    QCOMPARE(shop.one(QStringLiteral("SELECT COUNT(*) FROM %1").arg(DbTest::from(KvelPod::TableName))), "3");
    // Three saves of a stored order leave three tracker rows, each with code 602; none counts as a
    // new order.
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT %1 FROM %2 ORDER BY 1")
                                  .arg(PostingTest::q("Code"), DbTest::from(KvelTrk::TableName))),
        (QStringList {"602", "602", "602"}));
    shop.checkBooks();
}

// An order of store 2: its lines carry the store, so that it reloads whole and a second save replaces
// what the first wrote.
void TstPurchaseOrder::storeTwoOrderReloadsWhole()
{
    Shop& shop = *m_shop;
    shop.addItem("A", "9", "3");
    Table& items = *shop.data->ItmFile;
    // A second item A that differs from the first in store, description and cost, so that the line
    // shows which of the two rows filled it.
    items.append();
    items.setValue(KvelItm::Code, QStringLiteral("A"));
    items.setValue(KvelItm::StoreNo, 2);
    items.setValue(KvelItm::Description1, QStringLiteral("Item A of store 2"));
    items.setValue(KvelItm::RecentCost, QVariant::fromValue(money("6")));
    items.post();
    shop.addSupplier("SUP", "Supplier");
    auto order = newOrder(2);
    order->ShowSupplier("SUP");
    typeLine(*order, "A", 4);
    QCOMPARE(order->DetFile().value(F::Description).toString(), "Item A of store 2");
    QCOMPARE(order->Save(true), OrderSaveResult::Saved);
    const QString lines = QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY 1, 2")
                              .arg(PostingTest::q("StoreNo"), PostingTest::q("Quantity"), DbTest::from(KvelPod::TableName));
    QCOMPARE(m_fixture.client(lines).size(), 1);
    // Only the start is compared, because the two clients may write the same quantity with or
    // without decimals.
    QVERIFY(m_fixture.client(lines).first().startsWith("2|4"));

    PurchaseOrder again(*shop.data);
    QVERIFY(again.LoadOrder(order->number(), 2));
    QCOMPARE(lineCodes(again), QStringList {"Ax4"});
    // 6 is the cost of store 2's item; 3 would mean that the line had been filled from the other
    // A.
    QCOMPARE(again.DetFile().value(F::Price).value<Currency>(), money("6"));
    QCOMPARE(again.Save(true), OrderSaveResult::Saved);
    // Still one line: the second save found the first one's line under store 2 and removed it
    // before writing its own.
    QCOMPARE(m_fixture.client(lines).size(), 1);
    // 4 and not 8: the quantity on order was taken back before it was added again.
    QCOMPARE(shop.one(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 2").arg(PostingTest::q("QtyOrdered"), DbTest::from(KvelItm::TableName), PostingTest::q("StoreNo"))).toDouble(),
        4.0);
    shop.checkBooks();
}

// A supplier or an item that a key search misses is skipped: no other row is changed.
void TstPurchaseOrder::missedSearchesChangeNothing()
{
    Shop& shop = *m_shop;
    shop.addItem("A", "9", "3");
    shop.addItem("B", "9", "3");
    shop.addSupplier("SUP", "Supplier");
    shop.addSupplier("OTHER", "Other");
    shop.addOrder(10, "SUP", {{"A", 5, "4"}});
    PurchaseOrder order(*shop.data);
    QVERIFY(order.LoadOrder(10, 0));
    // This code has no item from the start, while the supplier and item A below disappear after
    // the order was loaded. The save meets both kinds of miss.
    typeLine(order, "NOITEM", 3);
    // The supplier goes elsewhere; the order keeps its code.
    m_fixture.client(QStringLiteral("DELETE FROM %1 WHERE %2 = 'SUP'").arg(DbTest::from(KvelSup::TableName), PostingTest::q("Code")));
    m_fixture.client(QStringLiteral("DELETE FROM %1 WHERE %2 = 'A'").arg(DbTest::from(KvelItm::TableName), PostingTest::q("Code")));
    // The rows that must not change: supplier OTHER and item B. A search that misses leaves the
    // table on some other record, and an update made there would put the order's amounts on the
    // wrong row.
    const QStringList others = m_fixture.client(QStringLiteral("SELECT * FROM %1 WHERE %2 <> 'SUP' ORDER BY 1")
                                                    .arg(DbTest::from(KvelSup::TableName), PostingTest::q("Code")))
        + m_fixture.client(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(DbTest::from(KvelItm::TableName)));
    QCOMPARE(order.Save(true), OrderSaveResult::Saved);
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT * FROM %1 WHERE %2 <> 'SUP' ORDER BY 1")
                                  .arg(DbTest::from(KvelSup::TableName), PostingTest::q("Code")))
            + m_fixture.client(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(DbTest::from(KvelItm::TableName))),
        others);
    // The unknown code is kept on its line.
    QCOMPARE(shop.one(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 'NOITEM'").arg(DbTest::from(KvelPod::TableName), PostingTest::q("ItemCode"))),
        "1");
}

void TstPurchaseOrder::changedElsewhere_data()
{
    QTest::addColumn<QString>("elsewhere");
    QTest::addColumn<bool>("writeOver");
    // Each row pairs what happened elsewhere with the answer given here: false presses N at the
    // warning, true presses Y.
    QTest::newRow("changed, No") << "changed" << false;
    QTest::newRow("changed, Yes") << "changed" << true;
    QTest::newRow("received, No") << "received" << false;
    QTest::newRow("deleted, Yes") << "deleted" << true;
}

// The order was changed, received or deleted at another workstation while open here: the save asks, No
// writes nothing and keeps the lines changed, Yes writes this window's order.
void TstPurchaseOrder::changedElsewhere()
{
    QFETCH(QString, elsewhere);
    QFETCH(bool, writeOver);
    Shop& shop = *m_shop;
    shop.addItem("A", "9", "3");
    shop.addItem("B", "9", "3");
    shop.addSupplier("SUP", "Supplier");
    shop.addOrder(10, "SUP", {{"A", 5, "4"}, {"B", 2, "4"}});
    PurchaseOrder here(*shop.data);
    // Loaded before the other workstation acts, so this order holds the version that is about to
    // become out of date.
    QVERIFY(here.LoadOrder(10, 0));

    // A second set of tables with its own connection to the same database plays the other
    // workstation.
    TData other;
    PostingTest::openDatabase(other, m_fixture.spec());
    if (elsewhere == "changed") {
        PurchaseOrder there(other);
        QVERIFY(there.LoadOrder(10, 0));
        typeLine(there, "B", 9);
        QCOMPARE(there.Save(true), OrderSaveResult::Saved);
    } else if (elsewhere == "received") {
        PurchaseReceiving receipt(other);
        receipt.SetupFromOrder("10", true);
        ScriptedDialogAnswerer user;
        // Y answers the posting's question, N the one about the ticket.
        user.press('Y').press('N');
        QCOMPARE(receipt.Post(shop.printer, shop.settings), ReceivingPostResult::Posted);
    } else {
        PurchaseOrder there(other);
        QVERIFY(there.LoadOrder(10, 0));
        ScriptedDialogAnswerer user;
        user.press('Y');
        QVERIFY(there.Delete());
    }
    // A change of its own gives this order something to lose, so the checks on Modified() and the
    // line count mean something after a No.
    typeLine(here, "A", 1);
    // Taken after the other workstation's change: a declined save must leave that change standing,
    // not the state from before it.
    const QStringList before = PostingTest::dump(m_fixture);
    ScriptedDialogAnswerer user;
    user.press(writeOver ? 'Y' : 'N');
    const OrderSaveResult result = here.Save(true);
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().first().caption, "Warning");
    // Only the end is compared, since the text in front depends on what happened to the order
    // elsewhere.
    QVERIFY2(user.requests().first().text.endsWith(PrepareDialogText("\rDo you wish to save your changes over it?")),
        qPrintable(user.requests().first().text));
    if (!writeOver) {
        QCOMPARE(result, OrderSaveResult::Declined);
        QCOMPARE(PostingTest::dump(m_fixture), before);
        QVERIFY(here.Modified());
        // Two lines loaded and one typed: the refused save has dropped none of them.
        QCOMPARE(here.DetFile().recordCount(), 3);
    } else {
        QCOMPARE(result, OrderSaveResult::Saved);
        QCOMPARE(m_fixture.client(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %4")
                                      .arg(PostingTest::q("ItemCode"), PostingTest::q("Quantity"), DbTest::from(KvelPod::TableName),
                                          PostingTest::q("LineNo")))
                     .size(),
            3);
        // Saved here, the next save asks nothing.
        ScriptedDialogAnswerer quiet;
        // After the first save the stored version is this order's own again, so there is no
        // difference left to warn about.
        QCOMPARE(here.Save(true), OrderSaveResult::Saved);
        QVERIFY(quiet.requests().isEmpty());
    }
    shop.checkBooks();
}

// Deleting: the question, the order and its totals gone, the tracker row 603, in one transaction.
void TstPurchaseOrder::deleteWithTracker()
{
    Shop& shop = *m_shop;
    shop.addItem("A", "9", "3");
    shop.addSupplier("SUP", "Supplier");
    shop.addOrder(10, "SUP", {{"A", 5, "4"}});
    // A second order for the same item and supplier shows that the delete takes out order 10's
    // share and no more.
    shop.addOrder(11, "SUP", {{"A", 1, "4"}});
    PurchaseOrder order(*shop.data);
    QVERIFY(order.LoadOrder(10, 0));
    {
        ScriptedDialogAnswerer user;
        user.press('N');
        QVERIFY(!order.Delete());
        QCOMPARE(user.requests().first().text, PrepareDialogText("Are you sure to delete?"));
    }
    ScriptedDialogAnswerer user;
    user.press('Y');
    QVERIFY(order.Delete());
    QCOMPARE(shop.one(QStringLiteral("SELECT %1 FROM %2").arg(PostingTest::q("PONumber"), DbTest::from(KvelPos::TableName))).toDouble(),
        11.0);
    // Of the 5 + 1 on order, the 5 of order 10 are gone and the 1 of order 11 stays.
    QCOMPARE(shop.itemValue("A", KvelItm::QtyOrdered).toDouble(), 1.0);
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT %1, %2 FROM %3")
                                  .arg(PostingTest::q("Reference"), PostingTest::q("Code"), DbTest::from(KvelTrk::TableName))),
        QStringList {"10|603"});
    shop.checkBooks();
}

// Installed after the test's own data is in place, so those writes are not counted. No limit is
// given, so nothing is refused until a test sets failat.
void TstPurchaseOrder::installWriteTrigger()
{
    const QStringList tables = {KvelItm::TableName, KvelSup::TableName, KvelPos::TableName, KvelPod::TableName,
        KvelTrk::TableName, KvelDef::TableName};
    installWriteCounter(m_fixture, tables);
}

void TstPurchaseOrder::failedWriteAtEveryStep_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("save of a changed order") << "save";
    QTest::newRow("save of a new order") << "new";
    QTest::newRow("delete") << "delete";
}

// A trigger refuses the Nth write, for every N until the work gets through: each time the database is
// as it was, the message gives the reason, the lines and the changed mark stay, and the close question
// answered Yes keeps the window open.
void TstPurchaseOrder::failedWriteAtEveryStep()
{
    QFETCH(QString, action);
    Shop& shop = *m_shop;
    shop.addItem("A", "9", "3");
    shop.addItem("B", "9", "3");
    shop.addSupplier("SUP", "Supplier");
    shop.addOrder(10, "SUP", {{"A", 5, "4"}, {"B", 2, "4"}});
    std::unique_ptr<PurchaseOrder> order;
    if (action == "new") {
        order = newOrder();
        order->ShowSupplier("SUP");
    } else {
        order = std::make_unique<PurchaseOrder>(*shop.data);
        QVERIFY(order->LoadOrder(10, 0));
    }
    // A save needs a change to write; a delete works on the order as it was loaded.
    if (action != "delete")
        typeLine(*order, "B", 3);
    // 3 lines for the changed order, 1 for the new one and 2 for the delete. The number must be
    // the same after each refusal.
    const qint64 lines = order->DetFile().recordCount();
    installWriteTrigger();
    int failAt = 1;
    for (;; ++failAt) {
        // Ends the loop if the work fails for some reason other than the counter, which a higher
        // failAt would never cure.
        QVERIFY2(failAt < 200, "the work never got through");
        // Starts the count again and moves the refusal one write further. Work of 12 writes fails
        // for failAt 1 to 12 and gets through at 13.
        m_fixture.client(QStringLiteral("UPDATE wcount SET n = 0, failat = %1").arg(failAt));
        const QStringList before = orderDump(m_fixture);
        ScriptedDialogAnswerer user;
        // The failure is reported in a message, which must be closed for the call to return.
        user.setAcknowledgeMessages(true);
        bool done = false;
        if (action == "delete") {
            user.press('Y');
            done = order->Delete();
        } else {
            done = order->Save(true) == OrderSaveResult::Saved;
        }
        if (done)
            break;
        const QString text = user.requests().last().text;
        // Asks for the trigger's own words as well, so that an error with another cause does not
        // pass for the planned one.
        QVERIFY2(text.startsWith(PrepareDialogText("Error - Transaction not posted.\r")) && text.contains("write refused"),
            qPrintable(text));
        QCOMPARE(orderDump(m_fixture), before);
        QCOMPARE(order->DetFile().recordCount(), lines);
        // A transaction left open would hold this round's writes and swallow those of the next, so
        // the rollback must be finished when the call returns.
        QVERIFY(!shop.data->dbKvel->inTransaction());
        if (action != "delete") {
            QVERIFY(order->Modified());
            // A new order must still count as new after the refusal: if it passed for a stored
            // one, the next try would look for a version to replace.
            QCOMPARE(order->NewOrder(), action == "new");
        }
        // Once is enough for the close question, whose Yes leads into the same save; the first
        // refusal is used.
        if (action != "delete" && failAt == 1) {
            ScriptedDialogAnswerer closing;
            closing.setAcknowledgeMessages(true);
            closing.press('Y');
            // Sets the count back while failat is still 1, so that the save behind the close
            // question is refused at its first write as well.
            m_fixture.client(QStringLiteral("UPDATE wcount SET n = 0"));
            QVERIFY(!order->CloseQuestion());
            QCOMPARE(orderDump(m_fixture), before);
        }
    }
    qInfo("the work wrote %d times", failAt - 1);
    // Proves that the triggers counted. Had they not fired, the work would have got through at
    // once and the loop would have checked nothing.
    QVERIFY(failAt > 3);
    m_fixture.client(QStringLiteral("UPDATE wcount SET failat = 0"));
    shop.checkBooks();
    // After a save, the order's 3 lines have replaced the 2 stored ones. After a new order, its 1
    // line stands beside the 2 of order 10, which also makes 3.
    if (action == "delete")
        QCOMPARE(shop.one(QStringLiteral("SELECT COUNT(*) FROM %1").arg(DbTest::from(KvelPos::TableName))), "0");
    else
        QCOMPARE(shop.one(QStringLiteral("SELECT COUNT(*) FROM %1").arg(DbTest::from(KvelPod::TableName))),
            QString::number(lines + (action == "new" ? 2 : 0)));
}

// The exported bytes, and Python's csv reader taking them as TAB-separated fields.
void TstPurchaseOrder::orderFileBytes()
{
    Shop& shop = *m_shop;
    shop.addItem("A1", "9", "3");
    shop.addItem(QString::fromUtf8("CAFÉ"), "9", "3");
    auto order = newOrder();
    typeLine(*order, "A1", 5);
    typeLine(*order, QString::fromUtf8("CAFÉ"), 12);
    typeLine(*order, "A1", -2);
    QTemporaryDir dir;
    const QString path = dir.filePath("order.ord");
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // Takes the place of the file dialog. A wrong filter or extension is answered like a cancelled
    // dialog, so the export returns false and the check below fails.
    order->chooseSaveFile = [&](const QString&, const QString& filter, const QString& extension) -> std::optional<QString> {
        if (!filter.contains("*.ord") || extension != "ORD")
            return std::nullopt;
        return path;
    };
    QVERIFY(order->ExportOrderFile());
    QCOMPARE(user.requests().last().text, PrepareDialogText("Order is saved."));
    // Every field ends in a TAB, the quantity included, and every line in CR LF; É is the single
    // byte C9 of Windows-1252.
    QCOMPARE(readFile(path), QByteArray("A1\t5\t\r\nCAF\xC9\t12\t\r\nA1\t-2\t\r\n"));

    QProcess python;
    // newline='' passes the line ends to the csv reader untouched. The TAB after the quantity
    // opens a third, empty field, hence the closing bar in "A1|5|".
    python.start("python3", {"-c",
                                "import csv,sys\nfor r in csv.reader(open(sys.argv[1], encoding='cp1252', newline=''), "
                                "delimiter='\\t'):\n    print('|'.join(r))",
                                path});
    QVERIFY(python.waitForFinished(30000));
    QCOMPARE(python.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
        (QStringList {"A1|5|", QString::fromUtf8("CAFÉ|12|"), "A1|-2|"}));

    // Cancelled: nothing written, and said so.
    order->chooseSaveFile = [](const QString&, const QString&, const QString&) { return std::nullopt; };
    QVERIFY(!order->ExportOrderFile());
    QCOMPARE(user.requests().last().text, PrepareDialogText("Order is NOT saved."));
}

void TstPurchaseOrder::orderFileImport_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("code TAB quantity TAB") << QByteArray("ITEM1\t5\t\r\n") << QStringList {"ITEM1x5"};
    // A missing quantity counts as 0 here, unlike the purchase line file, where it counts as 1.
    QTest::newRow("no TAB: quantity 0") << QByteArray("ITEM1\r\n") << QStringList {"ITEM1x0"};
    // The digits at the start are taken and the rest is dropped: "12abc" gives 12, and "x", with
    // no digit in front, gives 0.
    QTest::newRow("leading whole number") << QByteArray("ITEM1\t12abc\r\nITEM1\tx\r\n") << QStringList {"ITEM1x12", "ITEM1x0"};
    // The quantity is the second field even when it is empty; the 7 in the third is not used in
    // its place.
    QTest::newRow("empty quantity field") << QByteArray("ITEM1\t\t7\r\n") << QStringList {"ITEM1x0"};
    // An empty file still adds a line, without code and with quantity 0, which lineCodes() shows
    // as "x0".
    QTest::newRow("empty file: one empty line") << QByteArray() << QStringList {"x0"};
    QTest::newRow("LF ends, no last end") << QByteArray("ITEM1\t1\nITEM1\t2") << QStringList {"ITEM1x1", "ITEM1x2"};
}

// Lines of an order file come after those present, their items filling description and price.
void TstPurchaseOrder::orderFileImport()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, lines);
    Shop& shop = *m_shop;
    shop.addItem("ITEM1", "9", "3.25");
    shop.addItem("B", "9", "3");
    auto order = newOrder();
    // A line typed beforehand shows that the import adds to the order instead of replacing its
    // lines.
    typeLine(*order, "B", 1);
    QTemporaryDir dir;
    const QString path = writeFile(dir.filePath("in.ORD"), file);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    order->chooseOpenFile = [&](const QString&, const QString&, const QString&) -> std::optional<QString> { return path; };
    QCOMPARE(order->ImportOrderFile(), lines.size());
    QCOMPARE(lineCodes(*order), QStringList {"Bx1"} + lines);
    // The row of the empty file has no item whose price could be checked.
    if (lines.first().startsWith("ITEM1")) {
        order->DetFile().last();
        QCOMPARE(order->DetFile().value(F::Price).value<Currency>(), money("3.25"));
    }
    // A file that is not there.
    order->chooseOpenFile = [&](const QString&, const QString&, const QString&) -> std::optional<QString> {
        return dir.filePath("gone.ord");
    };
    // A missing file is reported in a message and counts as no lines; no exception leaves the
    // call.
    QCOMPARE(order->ImportOrderFile(), 0);
    QCOMPARE(user.requests().last().text, PrepareDialogText("File Not Found"));
}

// A disc that takes no more bytes (the file size limit of the process): the failure is shown with its
// reason and the old file stays whole.
void TstPurchaseOrder::orderFileDiscFull()
{
    Shop& shop = *m_shop;
    shop.addItem("A", "9", "3");
    auto order = newOrder();
    // 20 lines of 6 bytes each ("A", TAB, "5", TAB, CR, LF) make 120 bytes, well over the limit of
    // 32 set below.
    for (int i = 0; i < 20; ++i)
        typeLine(*order, "A", 5);
    QTemporaryDir dir;
    const QString path = writeFile(dir.filePath("old.ord"), "OLD\t1\t\r\n");
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    struct rlimit saved {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error, as on a full disc.
    const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered; the hard one stays, so the process may raise it again
    // afterwards.
    small.rlim_cur = 32;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later: a check that failed here would return at once and
    // leave the limit and the ignored signal in force for the tests that follow.
    const bool written = order->WriteOrderFile(path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldSignal);
    QVERIFY2(!written, qPrintable(QString::number(order->DetFile().recordCount()) + " lines, file " + QString::fromLatin1(readFile(path).toHex())));
    QVERIFY2(user.requests().last().text.startsWith(PrepareDialogText("Order is NOT saved.\r" + path + ": ")),
        qPrintable(user.requests().last().text));
    // The old 8 bytes are untouched, so the new contents cannot have been written straight over
    // them.
    QCOMPARE(readFile(path), QByteArray("OLD\t1\t\r\n"));
    // No half-written file may stay behind next to the old one either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {"old.ord"});
}

// Damaged order files: never a crash, a refusal names the file and its line, nothing of it is used.
void TstPurchaseOrder::orderFileFuzz()
{
    Shop& shop = *m_shop;
    shop.addItem("A", "9", "3");
    QTemporaryDir dir;
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    // B has no item in this shop and its line has no TAB, so the undamaged text already covers an
    // unknown code and a missing quantity.
    const QByteArray base = "A\t3\t\r\nA\t12\t\r\nB\r\n";
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = base;
        for (int n = 1 + random.bounded(6); n > 0; --n) {
            const int at = random.bounded(int(bytes.size()) + 1);
            switch (random.bounded(3)) {
            case 0:
                bytes.insert(at, char(random.bounded(256)));
                break;
            case 1:
                if (at < bytes.size())
                    bytes.remove(at, 1);
                break;
            default:
                // Up to 1,199 equal digits in one place make very long lines, and quantities far
                // beyond an int.
                bytes.insert(at, QByteArray(random.bounded(1200), char('0' + random.bounded(10))));
            }
        }
        // A new order for each round, so that the line count starts at 0 and can be compared with
        // the number of lines added.
        auto order = newOrder();
        const QString path = writeFile(dir.filePath("f.ord"), bytes);
        ScriptedDialogAnswerer user;
        user.setAcknowledgeMessages(true);
        const int added = order->ReadOrderFile(path);
        // Holds what is needed to repeat the round: the seed fixes the damage of each round in
        // turn.
        const QString context = QStringLiteral("seed %1, round %2").arg(seed).arg(round);
        // Two outcomes are allowed: a refusal with a message and no line at all, or a number of
        // lines that equals what the order now holds.
        if (added == 0 && !user.requests().isEmpty()) {
            const QString text = user.requests().last().text;
            QVERIFY2(text.contains(path) && text.contains("line"), qPrintable(context + ": " + text));
            QCOMPARE(order->DetFile().recordCount(), 0);
        } else {
            QVERIFY2(order->DetFile().recordCount() == added, qPrintable(context));
        }
    }
}

void TstPurchaseOrder::terminalImport_data()
{
    QTest::addColumn<bool>("byBarcode");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("by item code") << false << QByteArray("A,2\r\n");
    QTest::newRow("by barcode") << true << QByteArray("12345,,2\r\n");
}

// The data terminal's lines, read as item codes or as barcodes.
void TstPurchaseOrder::terminalImport()
{
    QFETCH(bool, byBarcode);
    QFETCH(QByteArray, file);
    Shop& shop = *m_shop;
    // One item that can be reached both ways, by its code A and by barcode 12345, so both rows
    // must end in the same line.
    shop.addItem("A", "9", "3", "12345");
    // The terminal's file is written into the program's folder.
    const QString programFolder = ProgramFolder;
    ProgramFolder = m_home.path() + QLatin1Char('/');
    auto order = newOrder();
    // The waits between the steps of the transfer are replaced by nothing, so that the test does
    // not sit through them.
    order->pause = [](int) {};
    OneFileLink link;
    link.file = file;
    ScriptedDialogAnswerer user;
    // O answers the message that asks the user to wait for the terminal.
    user.press('O');
    const int imported = order->ImportFromTerminal(byBarcode, link, {});
    // Put back before the first check, because a failed check returns and would leave later tests
    // with this folder.
    ProgramFolder = programFolder;
    QCOMPARE(imported, 1);
    QCOMPARE(lineCodes(*order), QStringList {"Ax2"});
    QCOMPARE(user.requests().last().text, PrepareDialogText("Wait for Press Any Key message on your Data Terminal."));
}

void TstPurchaseOrder::codeCellRules_data()
{
    QTest::addColumn<bool>("receipt");
    QTest::addColumn<bool>("open");
    QTest::newRow("new order") << false << true;
    QTest::newRow("order the user may not change") << false << false;
    QTest::newRow("receipt") << true << true;
    QTest::newRow("posted receipt") << true << false;
}

// "Add" and a typed code the list does not hold open the quick entry, and the item it enters is at once
// in the cell's list (the line's other cells take the focus); entering the grid of an empty entry starts
// a line, empty on an order, of quantity 1 on a receipt. An order the user may not change and a posted
// receipt start nothing and open nothing.
void TstPurchaseOrder::codeCellRules()
{
    QFETCH(bool, receipt);
    QFETCH(bool, open);
    Shop& shop = *m_shop;
    shop.addItem("A", "9", "3");
    shop.addSupplier("SUP", "Supplier");
    ScriptedDialogAnswerer user;
    std::unique_ptr<PurchaseOrder> order;
    if (receipt) {
        // An empty order number sets up a receipt that belongs to no order.
        shop.receipt().SetupFromOrder({}, true);
        if (!open) {
            // A receipt has to hold a line to be posted; this one leaves it in the posted state
            // that the row is about.
            shop.typeLine("A", 2);
            QCOMPARE(shop.post(user), ReceivingPostResult::Posted);
        }
    } else if (open) {
        order = newOrder();
    } else {
        // Stored without lines, so that entering the grid would start one if the right did not
        // forbid it.
        shop.addOrder(10, "SUP", {});
        shop.setRight(KvelUsr::POModify, false);
        // Made after the right is taken away and then loaded, which gives a stored order that is
        // not editable.
        order = std::make_unique<PurchaseOrder>(*shop.data);
        QVERIFY(order->LoadOrder(10, 0));
        QVERIFY(!order->editable());
    }
    CodeCellRules rules = receipt ? rulesOf(shop.receipt(), shop.receipt().TrnData(), PurchaseLineFields::Cost)
                                  : rulesOf(*order, order->DetFile(), F::Price);
    QStringList quickEntries;
    int beeps = 0;
    // The quick entry stores the item as typed in capitals, at a recent cost of 4.25.
    rules.quickEntryAt = [&](const QString& code) -> std::optional<QString> {
        // Noted before the empty code is turned away, so the list also shows quick entries that
        // were opened and closed without an item.
        quickEntries << code;
        if (code.isEmpty())
            return std::nullopt;
        shop.addItem(code.toUpper(), "10", "4.25");
        return code.toUpper();
    };
    rules.onBeep = [&] { ++beeps; };
    // The cell's lists are read again after each quick entry, so that the windows show the new item.
    QSignalSpy listRead(&rules.items, &Table::dataChanged);
    QSignalSpy barcodeListRead(&rules.itemsByBarcode, &Table::dataChanged);
    // Remembered rather than taken as 0, because the posted receipt has already been given a line.
    const qint64 linesBefore = rules.lines.recordCount();
    // Posting the receipt has asked questions through this same answerer, so later counts are
    // measured from here.
    const int askedBefore = int(user.requests().size());

    rules.enterLines();
    if (!open) {
        QCOMPARE(rules.lines.state(), TableState::Browse);
        QCOMPARE(rules.lines.recordCount(), linesBefore);
        QVERIFY(!rules.addNewItem("new"));
        if (!receipt)
            QCOMPARE(rules.addUnknownCode("ZZ"), QString());
        QVERIFY(quickEntries.isEmpty());
        QVERIFY(listRead.isEmpty());
        QCOMPARE(beeps, 0);
        QCOMPARE(user.requests().size(), askedBefore);
        return;
    }
    // Entering an empty grid leaves a line begun but not posted; the quick entry below fills that
    // line.
    QCOMPARE(rules.lines.state(), TableState::Insert);
    QCOMPARE(rules.lines.value(QStringLiteral("Quantity")).toInt(), receipt ? 1 : 0);
    // The line has no code yet, so the focus stays with the code cell. The same call gives true
    // once an item is in.
    QVERIFY(!rules.lineFocusable());

    // The quick entry closed without an item: the line stays as it was.
    QVERIFY(!rules.addNewItem(QString()));
    QCOMPARE(rules.lines.value(QStringLiteral("Code")).toString(), QString());

    // The signals so far are dropped, so that those counted below come from the new item alone.
    listRead.clear();
    barcodeListRead.clear();
    // The code returned is the one stored, NEW, not the text typed. The "-" would tell a missing
    // result from an empty code.
    QCOMPARE(rules.addNewItem("new").value_or("-"), "NEW");
    QVERIFY(!listRead.isEmpty());
    QVERIFY(!barcodeListRead.isEmpty());
    QCOMPARE(rules.lines.value(QStringLiteral("Code")).toString(), "NEW");
    QCOMPARE(rules.lines.value(QString::fromLatin1(rules.priceField)).value<Currency>(), money("4.25"));
    // The order's line began with quantity 0 and gets 1 with its item; the receipt's line had 1
    // already.
    QCOMPARE(rules.lines.value(QStringLiteral("Quantity")).toInt(), 1);
    QVERIFY(rules.lineFocusable());
    rules.lines.post();
    QCOMPARE(rules.lines.recordCount(), 1);

    // "Add" on a stored line changes that line.
    QCOMPARE(rules.addNewItem("other").value_or("-"), "OTHER");
    // Edit and not Insert: after the post above, the grid stood on a stored line, and that line
    // takes the other item.
    QCOMPARE(rules.lines.state(), TableState::Edit);
    QCOMPARE(rules.lines.value(QStringLiteral("Code")).toString(), "OTHER");
    rules.lines.cancel();

    user.press('N');
    // No gives an empty code and opens no quick entry, which the list of quick entries below
    // confirms: ZZ is in it once, not twice.
    QCOMPARE(rules.addUnknownCode("ZZ"), QString());
    user.press('Y');
    listRead.clear();
    barcodeListRead.clear();
    QCOMPARE(rules.addUnknownCode("ZZ"), "ZZ");
    QVERIFY(!listRead.isEmpty());
    QVERIFY(!barcodeListRead.isEmpty());
    // One beep for each of the two unknown codes, whatever the answer was; the "Add" calls made
    // none.
    QCOMPARE(beeps, 2);
    QCOMPARE(user.requests().size(), askedBefore + 2);
    QCOMPARE(user.requests().last().text, PrepareDialogText("ZZ - Item does Not exist. Do you wish to add?"));
    QCOMPARE(quickEntries, (QStringList {QString(), "new", "other", "ZZ"}));
    // The entry's own item table finds the code, so the new item reached the list without the
    // entry being opened again.
    QVERIFY(rules.items.locate(QString::fromLatin1(KvelItm::Code), {QStringLiteral("ZZ")}));
    // No dialog came up for which the test had no answer ready.
    QCOMPARE(user.unexpected(), 0);
}

// Random saves, deletes and receipts of orders: the books hold after each.
void TstPurchaseOrder::seededRandomOrders()
{
    Shop& shop = *m_shop;
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    const QStringList codes = {"A", "B", "C", "D"};
    for (const QString& code : codes)
        shop.addItem(code, "9", QString::number(1 + random.bounded(20)));
    shop.addSupplier("S1", "One");
    shop.addSupplier("S2", "Two");
    for (int round = 0; round < 15; ++round) {
        const QString context = QStringLiteral("seed %1, round %2").arg(seed).arg(round);
        // Read from the database in each round, because deletes and receipts take orders away and
        // saves add them.
        const QStringList stored = m_fixture.client(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(PostingTest::q("PONumber"), DbTest::from(KvelPos::TableName)));
        // 0 saves a new order, 1 deletes, 2 changes and 3 receives one. With nothing stored, only
        // a new order is possible.
        const int kind = stored.isEmpty() ? 0 : random.bounded(4);
        ScriptedDialogAnswerer user;
        user.setAcknowledgeMessages(true);
        if (kind == 0) {
            auto order = newOrder();
            order->ShowSupplier(random.bounded(2) ? "S1" : "S2");
            // 1 to 4 lines with quantities from 0 to 9; the same item may come up more than once
            // in an order.
            for (int n = 1 + random.bounded(4); n > 0; --n)
                typeLine(*order, codes.at(random.bounded(codes.size())), random.bounded(10));
            QVERIFY2(order->Save(true) == OrderSaveResult::Saved, qPrintable(context));
        } else {
            const double number = stored.at(random.bounded(stored.size())).toDouble();
            if (kind == 3) {
                PurchaseReceiving receipt(*shop.data);
                receipt.SetupFromOrder(QString::number(number, 'f', 0), random.bounded(2));
                Table& t = receipt.TrnData();
                for (t.first(); !t.eof(); t.next()) {
                    t.edit();
                    // 0 to 7 received whatever was ordered, so lines come in short, in full, in
                    // excess or not at all.
                    t.setValue(PurchaseLineFields::Quantity, random.bounded(8));
                    t.post();
                }
                user.press('Y').press('N');
                QVERIFY2(receipt.Post(shop.printer, shop.settings) == ReceivingPostResult::Posted, qPrintable(context));
            } else {
                PurchaseOrder order(*shop.data);
                QVERIFY2(order.LoadOrder(number, 0), qPrintable(context));
                if (kind == 1) {
                    user.press('Y');
                    QVERIFY2(order.Delete(), qPrintable(context));
                } else {
                    Table& t = order.DetFile();
                    // In about half of these rounds the first line goes. One is always typed
                    // afterwards, so the order is never saved without lines.
                    if (!t.isEmpty() && random.bounded(2)) {
                        t.first();
                        t.deleteRecord();
                    }
                    typeLine(order, codes.at(random.bounded(codes.size())), random.bounded(10));
                    QVERIFY2(order.Save(true) == OrderSaveResult::Saved, qPrintable(context));
                }
            }
        }
        // Returned as a list instead of failing inside, so that the message can name the seed and
        // the round along with the faults.
        const QStringList faults = PostingTest::stockFaults(m_fixture);
        QVERIFY2(faults.isEmpty(), qPrintable(context + ": " + faults.join('\n')));
    }
}

QTEST_GUILESS_MAIN(TstPurchaseOrder)
#include "tst_purchaseorder.moc"
