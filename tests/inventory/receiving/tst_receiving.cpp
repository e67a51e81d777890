// Receiving goods on SQLite and on the test cluster: costs in both modes against Python's decimal
// module, receipts against saved orders (part, whole, more, a return, an order gone meanwhile, one order
// received twice), lines of quantity 0, the line files and the data terminal, the ticket's bytes, the
// label queue, the questions on closing, a refused write at every step of a posting, and seeded random
// receipts. The rows are read back with sqlite3 or psql, and the books checked after every posting.
#include "DialogText.h"
#include "Exceptions.h"
#include "PortableImport.h"
#include "Posting.h"
#include "ProgramSettings.h"
#include "PurchasingFixture.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace ReceivingTest;
using namespace PurchasingTest;
using namespace PurchaseLineFields;

namespace {

// Python's decimal module: price / ratio to cents, half away from zero.
QString costOracle(const QString& price, const QString& ratio)
{
    // With 60 digits the division's own rounding cannot disturb the cents: 19.99 / 1.35 is
    // 14.8074..., printed as 14.81. A ratio of 0 prints 0.00 instead of dividing.
    const QString program = QStringLiteral(
        "import sys\nfrom decimal import Decimal as D, ROUND_HALF_UP, getcontext\ngetcontext().prec = 60\n"
        "p, r = D(sys.argv[1]), D(sys.argv[2])\nprint('0.00' if r == 0 else (p / r).quantize(D('0.01'), rounding=ROUND_HALF_UP))\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), program, price, ratio});
    // A python3 that does not start also ends up here, as waitForFinished then returns false. The
    // empty result makes the caller's comparison fail as well.
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        QTest::qFail("python3 failed", __FILE__, __LINE__);
        return {};
    }
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// A stored currency (ten-thousandths) as text with two decimals.
QString stored(const QString& raw)
{
    // 72500 becomes 7.25. Text that is not a whole number reads as 0.
    return Currency::fromRaw(raw.toLongLong()).toString(2);
}

// Gives the receipt's lines in table order as code, x and quantity, such as Ax5, so that one
// comparison covers items, quantities and order.
QStringList lineCodes(PurchaseReceiving& receipt)
{
    QStringList out;
    Table& lines = receipt.TrnData();
    for (const QVariantList& row : lines.readRows(0, int(lines.recordCount()), {ItemCode, Quantity}))
        out << row.at(0).toString() + QLatin1Char('x') + row.at(1).toString();
    return out;
}

}  // namespace

// Qt Test calls init() and cleanup() around each test function, and around each row of those with
// a _data function, so every case starts with a new database and Shop. m_fixture is declared
// before m_shop because the Shop keeps a reference to it.
class TstReceiving : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void retailCost_data();
    void retailCost();
    void costModeTakesTheTypedCost();
    void zeroQuantitySetsRecentCost_data();
    void zeroQuantitySetsRecentCost();
    void missingItemOfZeroLineIsSkipped();
    void receiveAgainstOrder_data();
    void receiveAgainstOrder();
    void emptiedOrderGoesWithItsRemainder();
    void orderGoneBeforePosting();
    void orderReceivedTwice();
    void deletedItemRollsBack();
    void failedWriteAtEveryStep();
    void lineFile_data();
    void lineFile();
    void returnFileRefusedWithoutRight();
    void unknownCodeInFileAsks();
    void terminalImport();
    void textFileImportAsks();
    void ticket_data();
    void ticket();
    void labelsByQuantity();
    void closeQuestions();
    void nothingAfterPosting();
    void seededRandomReceipts();

private:
    DbTest::Fixture m_fixture;
    std::unique_ptr<Shop> m_shop;
    QTemporaryDir m_home;
};

void TstReceiving::initTestCase()
{
    // A global of the program, set once before init() prepares the first database.
    ProgramVariant = 3;
    QVERIFY(m_home.isValid());
}

void TstReceiving::init()
{
    KVEL_FRESH_DATABASE(m_fixture);
    m_shop = std::make_unique<Shop>(m_fixture);
    // These flags belong to the process and not to the database, so a new database does not reset
    // them; without this one test could change the next.
    SaveConfirmed = false;
    AutoPosting = false;
}

void TstReceiving::cleanup()
{
    // The Shop's tables and connections go before the next init() renews the database under them.
    m_shop.reset();
}

void TstReceiving::retailCost_data()
{
    QTest::addColumn<QString>("recentCost");
    QTest::addColumn<QString>("retail");
    QTest::addColumn<double>("supplierRatio"); // -1: no supplier on the receipt
    QTest::addColumn<double>("defaultRatio");

    // The recent cost is not 0, so it wins over both ratios: the cost is 12.00, not 50 / 1.5.
    QTest::newRow("recent cost kept") << "12" << "50" << 1.5 << 2.0;
    // 30 / 1.5 gives 20.00; the default ratio would give 15.00, so the row tells the two apart.
    QTest::newRow("retail at the supplier's ratio") << "0" << "30" << 1.5 << 2.0;
    // The supplier's 0 counts as its ratio and does not fall back to the default of 2: the cost is
    // 0.00, not 15.00.
    QTest::newRow("ratio 0") << "0" << "30" << 0.0 << 2.0;
    // 10 / 3 gives 3.33, a cost that has to be rounded.
    QTest::newRow("no supplier: the default ratio") << "0" << "10" << -1.0 << 3.0;
    QTest::newRow("a ratio with decimals") << "0" << "19.99" << 1.35 << 2.0;
}

// Posts four of one item in retail mode and compares the stored cost with the recent cost if there
// is one, otherwise with Python's result. The same cost must stand in the transaction row and in
// the item.
void TstReceiving::retailCost()
{
    QFETCH(QString, recentCost);
    QFETCH(QString, retail);
    QFETCH(double, supplierRatio);
    QFETCH(double, defaultRatio);
    Shop& shop = *m_shop;
    shop.setDefault(KvelDef::DefPriceCostRatio, defaultRatio);
    shop.addItem("A", retail, recentCost);
    // The -1 that means no supplier is stored as 0; the supplier exists in that row too but is not
    // chosen.
    shop.addSupplier("SUP", "Supplier", std::max(supplierRatio, 0.0));
    shop.receipt().SetupFromOrder("1", false);
    // Chosen in lower case although saved as SUP, so the lookup has to ignore case.
    if (supplierRatio >= 0)
        shop.receipt().ChooseSupplier("sup");
    shop.receipt().reference = "INV-1";
    shop.typeLine("A", 4);
    ScriptedDialogAnswerer user;
    QCOMPARE(shop.post(user), ReceivingPostResult::Posted);

    // Turned into short decimal text, so Python divides by 1.35 itself and not by the nearest
    // binary fraction.
    const QString ratio = QString::number(supplierRatio >= 0 ? supplierRatio : defaultRatio);
    const QString expected = money(recentCost) != Currency() ? money(recentCost).toString(2) : costOracle(retail, ratio);
    const QStringList rows = m_fixture.client(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6")
                                                  .arg(PostingTest::q("Price"), PostingTest::q("Amount"), PostingTest::q("Quantity"),
                                                      PostingTest::q("Type"), PostingTest::q("Reference"),
                                                      DbTest::from(KvelItr::TableName)));
    // The query has no condition, so this also shows that the posting wrote no second transaction.
    QCOMPARE(rows.size(), 1);
    const QStringList v = rows.first().split('|');
    QCOMPARE(stored(v.at(0)), expected);
    // The amount is the rounded cost times the quantity: 3.33 * 4 is 13.32, where 40 / 3 rounded
    // at the end would give 13.33.
    QCOMPARE(stored(v.at(1)), (money(expected) * 4).toString(2));
    QCOMPARE(v.at(2).toDouble(), 4.0);
    QCOMPARE(v.at(3), "1");
    QCOMPARE(v.at(4), "INV-1");
    QCOMPARE(stored(shop.itemValue("A", KvelItm::RecentCost)), expected);
    shop.checkBooks();
}

// Follows one line through cost mode: the code brings the item's recent cost, the typed cost
// replaces it, and the typed one is posted, though the item already has a recent cost of 11.40.
void TstReceiving::costModeTakesTheTypedCost()
{
    Shop& shop = *m_shop;
    shop.addItem("A", "30", "11.40");
    shop.receipt().SetupFromOrder({}, true);
    QCOMPARE(shop.receipt().caption(), "Enter Purchases (Cost Price)");
    Table& lines = shop.receipt().TrnData();
    lines.append();
    // A new line starts with quantity 1 before any code is set.
    QCOMPARE(lines.value(Quantity).toInt(), 1);
    shop.receipt().SetLineCode("A");
    QCOMPARE(lines.value(Cost).value<Currency>(), money("11.40"));
    QVERIFY(shop.receipt().LineFocusable());
    lines.setValue(Cost, QVariant::fromValue(money("7.25")));
    lines.setValue(Quantity, 3);
    lines.post();
    // The amount is worked out when the line is posted: 3 * 7.25 is 21.75.
    QCOMPARE(lines.value(Amount).value<Currency>(), money("21.75"));
    QCOMPARE(shop.receipt().amountSum(), money("21.75"));
    QCOMPARE(shop.receipt().quantitySum(), 3);
    ScriptedDialogAnswerer user;
    QCOMPARE(shop.post(user), ReceivingPostResult::Posted);
    QCOMPARE(stored(shop.one(QStringLiteral("SELECT %1 FROM %2").arg(PostingTest::q("Price"), DbTest::from(KvelItr::TableName)))),
        "7.25");
    shop.checkBooks();
}

void TstReceiving::zeroQuantitySetsRecentCost_data()
{
    QTest::addColumn<bool>("costMode");
    QTest::addColumn<QString>("expected");
    // The retail price of 30 divided by 1: the supplier's 1.5 plays no part in cost mode.
    QTest::newRow("cost mode: ratio 1") << true << "30.00";
    // 30 / 1.5 is 20.00.
    QTest::newRow("retail mode: the supplier's ratio") << false << "20.00";
}

// A line of quantity 0 receives nothing: no transaction is written and the stock stays at 0. It
// only resets the recent cost from the retail price, even though the item already has one of 5,
// which an ordinary retail line would have kept.
void TstReceiving::zeroQuantitySetsRecentCost()
{
    QFETCH(bool, costMode);
    QFETCH(QString, expected);
    Shop& shop = *m_shop;
    shop.addItem("A", "30", "5");
    shop.addSupplier("SUP", "Supplier", 1.5);
    shop.receipt().SetupFromOrder({}, costMode);
    shop.receipt().ChooseSupplier("SUP");
    shop.typeLine("A", 0);
    ScriptedDialogAnswerer user;
    QCOMPARE(shop.post(user), ReceivingPostResult::Posted);
    QCOMPARE(shop.one(QStringLiteral("SELECT COUNT(*) FROM %1").arg(DbTest::from(KvelItr::TableName))), "0");
    QCOMPARE(stored(shop.itemValue("A", KvelItm::RecentCost)), expected);
    QCOMPARE(shop.itemValue("A", KvelItm::QtyOnHand).toDouble(), 0.0);
    shop.checkBooks();
}

// An item gone meanwhile: its line of quantity 0 changes no other item.
void TstReceiving::missingItemOfZeroLineIsSkipped()
{
    Shop& shop = *m_shop;
    shop.addItem("A", "30", "5");
    shop.addItem("B", "90", "7");
    shop.receipt().SetupFromOrder({}, true);
    shop.typeLine("A", 0);
    shop.typeLine("B", 0);
    // Deleted over the client after the line was typed, as another workstation would do it, so the
    // receipt still holds the line of B.
    m_fixture.client(QStringLiteral("DELETE FROM %1 WHERE %2 = 'B'").arg(DbTest::from(KvelItm::TableName), PostingTest::q("Code")));
    ScriptedDialogAnswerer user;
    QCOMPARE(shop.post(user), ReceivingPostResult::Posted);
    // 30.00 is A's own retail price. Had B's line been applied to the item the table stood on, A
    // would show 90.00.
    QCOMPARE(stored(shop.itemValue("A", KvelItm::RecentCost)), "30.00");
    // B is not created again by its line.
    QCOMPARE(shop.one(QStringLiteral("SELECT COUNT(*) FROM %1").arg(DbTest::from(KvelItm::TableName))), "1");
}

void TstReceiving::receiveAgainstOrder_data()
{
    QTest::addColumn<int>("received");
    QTest::addColumn<QString>("lineLeft");   // the order line's quantity, "" when deleted
    QTest::addColumn<QString>("orderAmount");
    QTest::addColumn<double>("qtyOrdered");

    // The order: A 5 at 4.00 and B 2 at 10.00, 40.00 in all.
    QTest::newRow("7 of 5") << 7 << "" << "20.00" << 0.0;
    // Three at 4.00 leave the order: 40.00 - 12.00 is 28.00, and 2 stay on the line and in the
    // item's ordered quantity.
    QTest::newRow("3 of 5") << 3 << "2" << "28.00" << 2.0;
    // The line is used up and deleted; the 20.00 left are B's two at 10.00.
    QTest::newRow("5 of 5") << 5 << "" << "20.00" << 0.0;
    // Received -2 raises the line from 5 to 7 and the order by 8.00, to 48.00.
    QTest::newRow("a return puts it back") << -2 << "7" << "48.00" << 7.0;
}

// Receives A in the given quantity and B in none against one order, then reads the order line, the
// header, the item and the books. More than was ordered takes no more than the line holds: 7 of 5
// lowers the order by 20.00, not 28.00.
void TstReceiving::receiveAgainstOrder()
{
    QFETCH(int, received);
    QFETCH(QString, lineLeft);
    QFETCH(QString, orderAmount);
    QFETCH(double, qtyOrdered);
    Shop& shop = *m_shop;
    shop.addItem("A", "9", "3");
    shop.addItem("B", "25", "8");
    shop.addItem("C", "1", "1");
    shop.addSupplier("SUP", "Supplier");
    shop.addOrder(10, "SUP", {{"A", 5, "4"}, {"B", 2, "10"}});
    // A receipt from nothing goes first, so that the stock can take the return.
    shop.receipt().SetupFromOrder({}, true);
    // Ten of A come in without an order, so the order keeps its 5 and the stock can give back 2.
    shop.typeLine("A", 10, "3");
    ScriptedDialogAnswerer user;
    QCOMPARE(shop.post(user), ReceivingPostResult::Posted);
    // A posted receipt takes no more lines, so the second receipt needs a new object.
    shop.newReceipt();

    shop.receipt().SetupFromOrder("10", true);
    QCOMPARE(shop.receipt().SourceOrderNo(), "10");
    QCOMPARE(shop.receipt().supplierCode(), "SUP");
    QCOMPARE(lineCodes(shop.receipt()), QStringList({"Ax5", "Bx2"}));
    Table& lines = shop.receipt().TrnData();
    lines.first();
    lines.edit();
    lines.setValue(Quantity, received);
    lines.post();
    lines.last();
    lines.edit();
    // B stays on the order in every row, so the order is never emptied and its header can be read
    // below.
    lines.setValue(Quantity, 0);
    lines.post();
    QVERIFY(shop.receipt().Modified());
    QCOMPARE(shop.post(user), ReceivingPostResult::Posted);
    QVERIFY(!shop.receipt().Modified());

    const QStringList lineQty = m_fixture.client(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 'A'")
            .arg(PostingTest::q("Quantity"), DbTest::from(KvelPod::TableName), PostingTest::q("ItemCode")));
    // No row means that the line was deleted; the empty string then matches the empty expectation
    // of the data row.
    QCOMPARE(lineQty.isEmpty() ? QString() : QString::number(lineQty.first().toDouble()), lineLeft);
    QCOMPARE(stored(shop.one(QStringLiteral("SELECT %1 FROM %2").arg(PostingTest::q("Amount"), DbTest::from(KvelPos::TableName)))),
        orderAmount);
    QCOMPARE(shop.itemValue("A", KvelItm::QtyOrdered).toDouble(), qtyOrdered);
    // The whole received quantity goes into stock, even above the order: 17, 13, 15 or 8.
    QCOMPARE(shop.itemValue("A", KvelItm::QtyOnHand).toDouble(), 10.0 + received);
    QCOMPARE(shop.itemValue("B", KvelItm::QtyOrdered).toDouble(), 2.0);
    shop.checkBooks();
}

// An order received in full goes, and the supplier's open orders lose what its header still held.
void TstReceiving::emptiedOrderGoesWithItsRemainder()
{
    Shop& shop = *m_shop;
    shop.addItem("A", "9", "3");
    shop.addSupplier("SUP", "Supplier");
    // The same item stands on two lines, and the header holds 1.50 more than they do: 20.00 + 4.00
    // + 1.50 is 25.50. After both lines are received that 1.50 must still leave the supplier's
    // total.
    shop.addOrder(10, "SUP", {{"A", 5, "4"}, {"A", 1, "4"}}, "1.50");
    QVector<QString> closed;
    // Records which order the receipt asks to have closed; it must be called once, with number 10
    // and store 0.
    shop.receipt().closeOrderWindows = [&closed](const QString& no, int store) { closed << no + '/' + QString::number(store); };
    shop.receipt().SetupFromOrder("10", false);
    QCOMPARE(shop.receipt().caption(), "Enter Purchases (Retail Price)");
    ScriptedDialogAnswerer user;
    QCOMPARE(shop.post(user), ReceivingPostResult::Posted);
    QCOMPARE(shop.one(QStringLiteral("SELECT COUNT(*) FROM %1").arg(DbTest::from(KvelPos::TableName))), "0");
    QCOMPARE(shop.one(QStringLiteral("SELECT COUNT(*) FROM %1").arg(DbTest::from(KvelPod::TableName))), "0");
    // 0 and not 15000, the stored form of the 1.50 that no line accounts for.
    QCOMPARE(shop.one(QStringLiteral("SELECT %1 FROM %2").arg(PostingTest::q("TotalOrders"), DbTest::from(KvelSup::TableName))), "0");
    QCOMPARE(closed, QVector<QString>({"10/0"}));
    shop.checkBooks();
}

// The order was removed after the window opened, and another order holds the same items: the lines
// post as purchases and no order is touched.
void TstReceiving::orderGoneBeforePosting()
{
    Shop& shop = *m_shop;
    shop.addItem("A", "9", "3");
    shop.addSupplier("SUP", "Supplier");
    shop.addOrder(10, "SUP", {{"A", 5, "4"}});
    shop.addOrder(11, "SUP", {{"A", 3, "4"}});
    shop.receipt().SetupFromOrder("10", true);
    // A second TData has its own connection and acts as the other workstation. The order is
    // removed only after the receipt has loaded its lines.
    TData other;
    PostingTest::openDatabase(other, m_fixture.spec());
    PostingTransaction(other, [&other] { RemovePurchaseOrder("10", "0", other); });
    // Read after the removal, so these rows are order 11 alone, its lines and its header; the
    // posting must leave them as they are.
    const QStringList order11 = m_fixture.client(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(DbTest::from(KvelPod::TableName)))
        + m_fixture.client(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(DbTest::from(KvelPos::TableName)));
    ScriptedDialogAnswerer user;
    QCOMPARE(shop.post(user), ReceivingPostResult::Posted);
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(DbTest::from(KvelPod::TableName)))
            + m_fixture.client(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(DbTest::from(KvelPos::TableName))),
        order11);
    QCOMPARE(shop.itemValue("A", KvelItm::QtyOnHand).toDouble(), 5.0);
    // The orders began at 5 + 3, and the removal took off 5. The posting must not take the
    // received 5 off a second time, nor off order 11.
    QCOMPARE(shop.itemValue("A", KvelItm::QtyOrdered).toDouble(), 3.0);
    shop.checkBooks();
}

// Two windows opened on one order, on two connections: the second posting finds the order gone.
void TstReceiving::orderReceivedTwice()
{
    Shop& shop = *m_shop;
    shop.addItem("A", "9", "3");
    shop.addItem("B", "9", "3");
    shop.addSupplier("SUP", "Supplier");
    shop.addOrder(10, "SUP", {{"A", 5, "4"}, {"B", 2, "4"}});
    TData other;
    PostingTest::openDatabase(other, m_fixture.spec());
    PurchaseReceiving second(other);
    // Both receipts load the order before either posts, so the second still shows lines of an
    // order that the first one removes.
    second.SetupFromOrder("10", true);
    shop.receipt().SetupFromOrder("10", true);
    ScriptedDialogAnswerer user;
    QCOMPARE(shop.post(user), ReceivingPostResult::Posted);
    shop.checkBooks();
    // Shop::post works on the Shop's own receipt, so the answers for the second one are queued by
    // hand.
    user.press('Y').press('N');
    QCOMPARE(second.Post(shop.printer, shop.settings), ReceivingPostResult::Posted);
    // Both postings count as purchases: 5 + 5.
    QCOMPARE(shop.itemValue("A", KvelItm::QtyOnHand).toDouble(), 10.0);
    // The first posting brought this to 0; the second finds no order to reduce and must not push
    // it to -5.
    QCOMPARE(shop.itemValue("A", KvelItm::QtyOrdered).toDouble(), 0.0);
    shop.checkBooks();
}

// An item removed by another workstation: nothing is posted, the lines stay, the user can post again.
void TstReceiving::deletedItemRollsBack()
{
    Shop& shop = *m_shop;
    shop.addItem("A", "9", "3");
    shop.addItem("B", "9", "3");
    shop.addSupplier("SUP", "Supplier");
    shop.addOrder(10, "SUP", {{"A", 5, "4"}, {"B", 2, "4"}});
    shop.receipt().SetupFromOrder("10", true);
    m_fixture.client(QStringLiteral("DELETE FROM %1 WHERE %2 = 'B'").arg(DbTest::from(KvelItm::TableName), PostingTest::q("Code")));
    // Taken after the deletion, so that only the posting itself could make a difference.
    const QStringList before = PostingTest::dump(m_fixture);
    ScriptedDialogAnswerer user;
    // The error is a message and not a question, so it is acknowledged without a queued key.
    user.setAcknowledgeMessages(true);
    QCOMPARE(shop.post(user), ReceivingPostResult::Failed);
    QCOMPARE(user.requests().last().caption, "Error");
    QCOMPARE(user.requests().last().text, PrepareDialogText("B - Item does not exist.\rTransaction not posted."));
    // A's line could have been posted by itself, so equal dumps show that nothing of a failed
    // posting is kept.
    QCOMPARE(PostingTest::dump(m_fixture), before);
    QCOMPARE(shop.receipt().TrnData().recordCount(), 2);
    QVERIFY(!shop.receipt().posted());
    QVERIFY(shop.receipt().Modified());
}

// A trigger refuses the Nth write of the posting, for every N until the posting gets through: each time
// the database is as it was, the message names the failure, the lines stay.
void TstReceiving::failedWriteAtEveryStep()
{
    // Runs one posting again and again, refusing its first write, then its second, and so on. The
    // receipt object stays the same throughout, so each round also shows that a failed posting can
    // be repeated.
    Shop& shop = *m_shop;
    shop.addItem("A", "9", "3");
    shop.addItem("B", "20", "0");
    shop.addSupplier("SUP", "Supplier", 2);
    shop.addOrder(10, "SUP", {{"A", 5, "4"}, {"B", 2, "4"}});
    shop.receipt().SetupFromOrder("10", false);
    shop.receipt().TrnData().last();
    // B is received in part, 1 of 2, while A is received in full, so the posting has to delete one
    // order line and reduce another.
    shop.receipt().TrnData().edit();
    shop.receipt().TrnData().setValue(Quantity, 1);
    shop.receipt().TrnData().post();
    const QStringList tables = {KvelItr::TableName, KvelItm::TableName, KvelSup::TableName, KvelPos::TableName,
                                KvelPod::TableName, KvelTrk::TableName};
    installWriteCounter(m_fixture, tables, 1);
    int failAt = 1;
    for (;; ++failAt) {
        // Ends the loop if the posting should fail for some reason other than the refused write.
        QVERIFY2(failAt < 200, "the posting never got through");
        // The count starts at 0 for each attempt, so failat means the Nth write of this posting
        // and not of the whole test.
        m_fixture.client(QStringLiteral("UPDATE wcount SET n = 0, failat = %1").arg(failAt));
        const QStringList before = PostingTest::dump(m_fixture);
        // A new answerer for each attempt, so answers left over from a failed posting cannot reach
        // the next one.
        ScriptedDialogAnswerer user;
        user.setAcknowledgeMessages(true);
        const ReceivingPostResult result = shop.post(user);
        // The first attempt with failat above the number of writes gets through, so the posting
        // makes failAt - 1 writes.
        if (result == ReceivingPostResult::Posted)
            break;
        QCOMPARE(result, ReceivingPostResult::Failed);
        QVERIFY2(user.requests().last().text.contains("write refused")
                && user.requests().last().text.endsWith(PrepareDialogText("\rTransaction not posted.")),
            qPrintable(user.requests().last().text));
        QCOMPARE(PostingTest::dump(m_fixture), before);
        QCOMPARE(shop.receipt().TrnData().recordCount(), 2);
        QVERIFY(!shop.receipt().posted());
        // A transaction left open would take the next attempt into it and blur what was rolled
        // back.
        QVERIFY(!shop.data->dbKvel->inTransaction());
    }
    qInfo("the posting wrote %d times", failAt - 1);
    // Guards the test itself: if the triggers did not fire, the first attempt would post and leave
    // failAt at 1.
    QVERIFY(failAt > 8);
    shop.checkBooks();
}

void TstReceiving::lineFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("byBarcode");
    QTest::addColumn<QStringList>("lines");

    // 12345 is the barcode of A; the empty second field does not matter once the barcode is found.
    QTest::newRow("barcode, empty item code, quantity") << QByteArray("12345,,3\r\n") << true << QStringList{"Ax3"};
    // The second line has no quantity field and counts as 1; the unknown barcode before it does
    // not stop the import.
    QTest::newRow("barcode not found: skipped, no message") << QByteArray("99999,,3\r\n12345\r\n") << true << QStringList{"Ax1"};
    QTest::newRow("empty barcode: by item code") << QByteArray(",ABC,4\r\n") << true << QStringList{"ABCx4"};
    QTest::newRow("item code alone") << QByteArray("ABC\r\n") << false << QStringList{"ABCx1"};
    QTest::newRow("quantity 0 becomes 1") << QByteArray("ABC,0\r\n") << false << QStringList{"ABCx1"};
    // Accepted because Shop grants the right to return goods; returnFileRefusedWithoutRight takes
    // it away.
    QTest::newRow("a return") << QByteArray("ABC,-2\r\n") << false << QStringList{"ABCx-2"};
    // SRV is found but is a service, so it is treated like an unknown code and asks. The last line
    // has no line end and must still be read.
    QTest::newRow("service not received") << QByteArray("SRV,2\r\nABC,1") << false << QStringList{"ABCx1"};
}

// Imports the bytes of one data row and compares the resulting lines, then checks that any
// question asked was the one about SRV.
void TstReceiving::lineFile()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, byBarcode);
    QFETCH(QStringList, lines);
    Shop& shop = *m_shop;
    shop.addItem("A", "9", "3", "12345");
    shop.addItem("ABC", "9", "3");
    // Type 1 makes it a service; the other items have type 0.
    shop.addItem("SRV", "9", "3", {}, 1);
    QTemporaryDir dir;
    ScriptedDialogAnswerer user;
    user.press('N'); // a code that is not a product asks to add it
    shop.receipt().ImportLineFile(writeFile(dir.filePath("PurItem.Txt"), file), byBarcode);
    QCOMPARE(lineCodes(shop.receipt()), lines);
    // Rows that ask nothing pass this loop without a check, and a message about any other code,
    // such as the unknown barcode, fails here.
    for (const DialogRequest& r : user.requests())
        QCOMPARE(r.text, PrepareDialogText("SRV - Item does Not exist. Do you wish to add?"));
}

void TstReceiving::returnFileRefusedWithoutRight()
{
    Shop& shop = *m_shop;
    shop.setRight(KvelUsr::AllowReturn, false);
    shop.addItem("ABC", "9", "3");
    QTemporaryDir dir;
    // The good line comes first, so an import that stopped only at the bad line would already have
    // added it.
    const QString path = writeFile(dir.filePath("PurItem.Txt"), "ABC,2\r\nABC,-1\r\n");
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QCOMPARE(shop.receipt().ImportLineFile(path, false), 0);
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().first().text,
        PrepareDialogText(path + ", line 2: a negative quantity cannot be received without the right to return goods. "
                                 "Nothing of the file was imported."));
    QCOMPARE(shop.receipt().TrnData().recordCount(), 0);
    // Typed, the return is refused with the bounds.
    Table& lines = shop.receipt().TrnData();
    lines.append();
    shop.receipt().SetLineCode("ABC");
    lines.setValue(Quantity, -1);
    QVERIFY_THROWS_EXCEPTION(Exception, lines.post());
    // The refused line is still being edited after the exception, so it is dropped here.
    lines.cancel();
}

void TstReceiving::unknownCodeInFileAsks()
{
    Shop& shop = *m_shop;
    QStringList asked;
    // Takes the place of the quick entry: it saves the item and hands back its code, so the import
    // can go on with that line.
    shop.receipt().quickEntryForCode = [&](const QString& code) -> std::optional<QString> {
        asked << code;
        shop.addItem(code, "5", "2");
        return code;
    };
    int beeps = 0;
    shop.receipt().onBeep = [&beeps] { ++beeps; };
    QTemporaryDir dir;
    ScriptedDialogAnswerer user;
    // Yes to adding NEW1, no to NEW2.
    user.press('Y').press('N');
    shop.receipt().ImportLineFile(writeFile(dir.filePath("PurItem.Txt"), "NEW1,2\r\nNEW2,3\r\n"), false);
    QCOMPARE(asked, QStringList{"NEW1"});
    // One beep for each unknown code, whether or not it is then added.
    QCOMPARE(beeps, 2);
    // The line of NEW1 keeps the quantity from the file although its item was created in the
    // middle of the import; NEW2 is left out.
    QCOMPARE(lineCodes(shop.receipt()), QStringList{"NEW1x2"});
    QCOMPARE(user.requests().size(), 2);
    QCOMPARE(user.requests().at(1).caption, "Confirmation");
    QCOMPARE(user.requests().at(1).text, PrepareDialogText("NEW2 - Item does Not exist. Do you wish to add?"));
}

void TstReceiving::terminalImport()
{
    Shop& shop = *m_shop;
    shop.addItem("A", "9", "3", "12345");
    OneFileLink link;
    link.file = "12345,,6\r\n";
    int paused = 0;
    // The receipt's own pause, separate from the clock's; it only adds up what it was asked to
    // wait.
    shop.receipt().pause = [&paused](int ms) { paused += ms; };
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    qint64 now = 0;
    // Time moves only when the transfer pauses, so its waits and time limits take no real time.
    const PortableClock clock {.monotonicMs = [&now] { return now; }, .pause = [&now](int ms) { now += ms; }};
    QCOMPARE(shop.receipt().ImportFromTerminal(true, link, clock), 1);
    QCOMPARE(paused, 40);
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().first().text, PrepareDialogText("Wait for Press Any Key message on your Data Terminal."));
    QCOMPARE(lineCodes(shop.receipt()), QStringList{"Ax6"});
    // This file is not part of the database, so init() would not remove it before the next test.
    QFile::remove(PortableFileName());
}

void TstReceiving::textFileImportAsks()
{
    Shop& shop = *m_shop;
    shop.addItem("ABC", "9", "3");
    QTemporaryDir dir;
    const QString path = writeFile(dir.filePath("PurItem.Txt"), "ABC,2\r\n");
    QStringList chooser;
    // Records the folder and file name it is offered and answers with the path, as a user picking
    // the file would.
    shop.receipt().chooseImportFile = [&](const QString& folder, const QString& name) -> std::optional<QString> {
        chooser << folder << name;
        return path;
    };
    ScriptedDialogAnswerer user;
    user.press('C');
    QCOMPARE(shop.receipt().ImportFromTextFile(false, dir.path()), 0);
    // Cancelling the question ends the import before a file is asked for.
    QVERIFY(chooser.isEmpty());
    user.press('O');
    QCOMPARE(shop.receipt().ImportFromTextFile(false, dir.path()), 1);
    QCOMPARE(chooser, QStringList({dir.path(), "PurItem.Txt"}));
    // Request 0 is the same question, answered with C; this is the one answered with O.
    QCOMPARE(user.requests().at(1).text,
        PrepareDialogText("This procedure will import inventory purchases from a text file.\rThe text file must have the "
                          "following fields separated with commas.:\rItem Code, Quantity.\rIf the Quantity field is zero or "
                          "empty it will be replaced with one\rDo you wish to continue?"));
    QCOMPARE(user.requests().at(1).dlgType, "!");
    QVERIFY(PurchaseReceiving::TextFileQuestion(true).contains("Barcode, Item Code, Quantity."));
    QCOMPARE(lineCodes(shop.receipt()), QStringList{"ABCx2"});
}

void TstReceiving::ticket_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("expected");
    // Formatted by the program's own DateStr, so the expected line follows its date format.
    const QString date = DateStr(DateTimeConv::fromDate(QDate::currentDate()));
    // The rules are one character shorter than the width. The last line sums both columns: 3 +
    // 123456 is 123459, and 37.50 + 123,456,000.00 is 123,456,037.50.
    QTest::newRow("40") << 40
                        << QStringList{QString(39, '-'),
                               "DATE: " + date,
                               "REFERENCE: BL-7",
                               "SALESPERSON: ADMIN",
                               "SUPPLIER:Fournitures Élégantes",
                               QString(39, '-'),
                               "A                   3            $12.50",
                               "BIG             123456         $1,000.00",
                               QString(39, '-'),
                               "               123459   $123,456,037.50"};
    // In the narrow layout the total fills its column and touches the quantity; the digits are
    // kept whole even without a space between them.
    QTest::newRow("32 cuts nothing") << 32
                        << QStringList{QString(31, '-'),
                               "DATE: " + date,
                               "REFERENCE: BL-7",
                               "SALESPERSON: ADMIN",
                               "SUPPLIER:Fournitures Élégantes",
                               QString(31, '-'),
                               "A                   3    $12.50",
                               "BIG             123456 $1,000.00",
                               QString(31, '-'),
                               "               123459$123,456,037.50"};
}

// Checks the ticket twice: first as the text of TicketLines, then as bytes sent to the printer, so
// a fault in the layout can be told from one in the encoding or the sending.
void TstReceiving::ticket()
{
    QFETCH(int, width);
    QFETCH(QStringList, expected);
    Shop& shop = *m_shop;
    shop.addItem("A", "9", "3");
    shop.addItem("BIG", "9", "3");
    // The accented letters show whether the text really reaches the printer in code page 850.
    shop.addSupplier("SUP", "Fournitures Élégantes");
    shop.receipt().SetupFromOrder({}, true);
    shop.receipt().ChooseSupplier("SUP");
    shop.receipt().reference = "BL-7";
    shop.typeLine("A", 3, "12.50");
    shop.typeLine("BIG", 123456, "1000");
    QCOMPARE(shop.receipt().TicketLines(width, QDate::currentDate(), "ADMIN"), expected);

    shop.settings.printerWidth = width;
    QVERIFY(shop.receipt().PrintPurchaseTicket(shop.printer, shop.settings));
    // The printed lines, read back from the printer's code page by iconv.
    QProcess iconv;
    iconv.start("iconv", {"-f", "CP850", "-t", "UTF-8"});
    QByteArray bytes = shop.log.allBytes();
    bytes.replace('\0', QByteArray()); // the code blocks' padding
    iconv.write(bytes);
    iconv.closeWriteChannel();
    QVERIFY(iconv.waitForFinished(30000));
    QCOMPARE(iconv.exitCode(), 0);
    const QString printed = QString::fromUtf8(iconv.readAllStandardOutput());
    QVERIFY(printed.contains(QStringLiteral("PURCHASES")));
    qsizetype at = printed.indexOf(QStringLiteral("PURCHASES"));
    QVERIFY(at > 0);
    for (const QString& line : expected) {
        // Each search starts where the previous line ended, so the lines must come in this order
        // and the rule, which appears three times, must be printed three times.
        const qsizetype next = printed.indexOf(line + QLatin1Char('\n'), at);
        QVERIFY2(next > at, qPrintable(line));
        at = next + line.size();
    }
}

// Three received give three labels of A; the quantity 0 of B and the return of C give none. The
// queue is filled from the typed lines, without a posting.
void TstReceiving::labelsByQuantity()
{
    Shop& shop = *m_shop;
    shop.addItem("A", "9", "3");
    shop.addItem("B", "9", "3");
    shop.addItem("C", "9", "3");
    shop.receipt().SetupFromOrder({}, true);
    shop.typeLine("A", 3);
    shop.typeLine("B", 0);
    shop.typeLine("C", -2);
    Table& queue = *shop.data->LblTmp;
    shop.receipt().QueueLabels(queue);
    QStringList codes;
    for (const QVariantList& row : queue.readRows(0, int(queue.recordCount()), {"Code"}))
        codes << row.at(0).toString();
    QCOMPARE(codes, QStringList({"A", "A", "A"}));
}

void TstReceiving::closeQuestions()
{
    Shop& shop = *m_shop;
    shop.addItem("A", "9", "3");
    PurchaseReceiving& receipt = shop.receipt();
    receipt.SetupFromOrder({}, true);
    {
        // An answerer of its own, so that the count of 0 requests belongs to the empty receipt
        // alone: without lines it closes without asking.
        ScriptedDialogAnswerer user;
        QVERIFY(receipt.ExitQuestion());
        QVERIFY(receipt.CloseQuestion(shop.printer, shop.settings));
        QCOMPARE(user.requests().size(), 0);
    }
    shop.typeLine("A", 2);
    ScriptedDialogAnswerer user;
    // No answers keep the window open; the receipt and its line stay for the steps below.
    user.press('N');
    QVERIFY(!receipt.ExitQuestion());
    QCOMPARE(user.requests().last().text, PrepareDialogText("Are You sure to Exit?"));
    // Yes to post, then No at the confirmation: the window stays open.
    user.press('Y').press('N');
    QVERIFY(!receipt.CloseQuestion(shop.printer, shop.settings));
    QCOMPARE(user.requests().at(1).text, PrepareDialogText("Purchase Form has not been posted.\rDo you wish to Post?"));
    // A blank date: the error, and still open.
    receipt.date = QDate();
    // The missing date is reported in a message, which needs no queued key; only the question
    // before it does.
    user.setAcknowledgeMessages(true);
    user.press('Y');
    QVERIFY(!receipt.CloseQuestion(shop.printer, shop.settings));
    QCOMPARE(user.requests().last().text, PrepareDialogText("Transaction date is required"));
    receipt.date = QDate(2024, 5, 6);
    // No to posting lets the window close with the line unposted, so the same receipt can still be
    // posted in the next step.
    user.press('N');
    QVERIFY(receipt.CloseQuestion(shop.printer, shop.settings));
    // Yes to post, yes to the confirmation, no to the ticket.
    user.press('Y').press('Y').press('N');
    QVERIFY(receipt.CloseQuestion(shop.printer, shop.settings));
    QVERIFY(receipt.posted());
    // Every queued answer was used, so none of the expected questions was left out.
    QCOMPARE(user.pending(), 0);
    shop.checkBooks();
}

// Tries every way of adding to a posted receipt or posting it again. Each must leave the lines,
// the stock and the number of questions as they were.
void TstReceiving::nothingAfterPosting()
{
    Shop& shop = *m_shop;
    shop.addItem("A", "9", "3");
    PurchaseReceiving& receipt = shop.receipt();
    receipt.SetupFromOrder({}, true);
    shop.typeLine("A", 2);
    ScriptedDialogAnswerer user;
    QCOMPARE(shop.post(user), ReceivingPostResult::Posted);
    const int asked = int(user.requests().size());
    // Adding a line is cut off with EAbort, while the calls below simply return without doing
    // anything.
    QVERIFY_THROWS_EXCEPTION(EAbort, receipt.TrnData().append());
    receipt.EnterLines();
    QTemporaryDir dir;
    QCOMPARE(receipt.ImportLineFile(writeFile(dir.filePath("PurItem.Txt"), "A,3\r\n"), false), 0);
    QCOMPARE(receipt.ImportFromTextFile(false, dir.path()), 0);
    QVERIFY(receipt.CloseQuestion(shop.printer, shop.settings));
    // The second call reports Posted but writes nothing: the stock below is 2, not 4.
    QCOMPARE(receipt.Post(shop.printer, shop.settings), ReceivingPostResult::Posted);
    QCOMPARE(user.requests().size(), asked);
    QCOMPARE(receipt.TrnData().recordCount(), 1);
    QCOMPARE(shop.itemValue("A", KvelItm::QtyOnHand).toDouble(), 2.0);
}

// Random receipts in both modes against random orders, the books checked after each.
void TstReceiving::seededRandomReceipts()
{
    // A failed run can be repeated by setting KVEL_SEED to the printed seed; otherwise each run
    // draws a new one.
    const quint32 seed = qEnvironmentVariableIsSet("KVEL_SEED") ? quint32(qEnvironmentVariableIntValue("KVEL_SEED"))
                                                               : QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);
    Shop& shop = *m_shop;
    const QStringList codes = {"A", "B", "C", "D", "E", "F"};
    // Prices run from 1 to 90 and recent costs from 0 to 2, so some items have no recent cost and
    // retail mode has to work one out.
    for (const QString& code : codes)
        shop.addItem(code, QString::number(1 + random.bounded(90)), QString::number(random.bounded(3)));
    shop.addSupplier("S1", "One", 1.5);
    shop.addSupplier("S2", "Two", 0);
    // The rounds share one Shop, so stock, orders and totals pile up and later receipts meet what
    // earlier ones left.
    for (int round = 0; round < 12; ++round) {
        const int orderNo = 100 + round;
        QList<OrderLine> lines;
        const int count = 1 + random.bounded(5);
        // An item can come up more than once, so an order may hold it on several lines.
        for (int i = 0; i < count; ++i)
            lines << OrderLine {codes.at(random.bounded(codes.size())), double(1 + random.bounded(9)),
                                QString::number(random.bounded(2000) / 100.0, 'f', 2)};
        shop.addOrder(orderNo, random.bounded(2) ? "S1" : "S2", lines);
        shop.newReceipt();
        // About three receipts in four take up the new order; the others start empty and leave it
        // open.
        const bool fromOrder = random.bounded(4) != 0;
        shop.receipt().SetupFromOrder(fromOrder ? QString::number(orderNo) : QString(), random.bounded(2));
        Table& t = shop.receipt().TrnData();
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            // 0 to 11 against 1 to 9 ordered covers nothing, a part, the whole and more than the
            // order.
            t.setValue(Quantity, random.bounded(12));
            t.post();
        }
        // Up to two further lines are typed, which may repeat an item of the order or have
        // quantity 0.
        for (int extra = random.bounded(3); extra > 0; --extra)
            shop.typeLine(codes.at(random.bounded(codes.size())), random.bounded(6), QString::number(random.bounded(50)));
        ScriptedDialogAnswerer user;
        QCOMPARE(shop.post(user), ReceivingPostResult::Posted);
        // Asked for directly instead of through checkBooks(), so that a fault ends the test at
        // once and names the seed and round.
        const QStringList faults = PostingTest::stockFaults(m_fixture);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("seed %1, round %2: ").arg(seed).arg(round) + faults.join('\n')));
    }
}

// Runs without a graphical application: the questions go to ScriptedDialogAnswerer, so the tests
// need no display.
QTEST_GUILESS_MAIN(TstReceiving)
#include "tst_receiving.moc"
