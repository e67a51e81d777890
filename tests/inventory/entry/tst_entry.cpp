// The entries of a stock movement without their windows, on SQLite or the test command's PostgreSQL
// cluster: a purchase as the window fills and posts it, its revision, an adjustment and a physical
// count from a seeded history (totals against Python's decimal module), the refusals that write
// nothing, and a write refused at every step of each posting.
#include "AdjustmentEntry.h"
#include "EntryTestData.h"
#include "Exceptions.h"
#include "PhysicalCountEntry.h"
#include "PurchaseEntry.h"
#include "ScriptedDialogAnswerer.h"

using namespace EntryTest;

namespace {

// The text a newly opened entry is expected to show as its date, built with the program's own
// formatter so the test does not fix a date format.
QString today()
{
    return EntryDateText(QDate::currentDate());
}

} // namespace

// Qt Test calls init() and cleanup() around every data row, so each row starts on a fresh database
// and no test depends on another. A function ending in _data supplies the rows that the function
// of the same name fetches.
class TstEntry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void purchaseFillsAndPosts();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void revisionReposts();
    void revisionAfterCountIsRefused();
    void adjustmentTotals_data();
    void adjustmentTotals();
    void staleAdjustmentAsks_data();
    void staleAdjustmentAsks();
    void physicalCount_data();
    void physicalCount();
    void everyRefusedWriteRollsBack_data();
    void everyRefusedWriteRollsBack();

private:
    EntryTest::Db m;
    // Counts the calls of the posting refresh since init(): one is expected after a posted
    // purchase, none after a refusal.
    int m_refreshes = 0;
};

void TstEntry::initTestCase()
{
    // A global that init() and close() leave alone, set here before the first TData is made.
    ProgramVariant = 3;
}

void TstEntry::init()
{
    bool skip = false;
    const QString why = m.open(&skip);
    // The reason text is filled for a missing engine too, so the skip must be tested before the
    // check that the text is empty, or a missing engine would count as a failure.
    if (skip)
        QSKIP(qPrintable(why));
    QVERIFY2(why.isEmpty(), qPrintable(why));
    m_refreshes = 0;
    // The callback captures this test object. Db::close() takes it away again in cleanup().
    SetPostingRefresh([this] { ++m_refreshes; });
}

void TstEntry::cleanup()
{
    m.close();
}

void TstEntry::purchaseFillsAndPosts()
{
    m.addSupplier(QStringLiteral("SUP"));
    m.addSupplier(QStringLiteral("ACME"));
    // The lot costs 1.5 and the recent cost is 1.75, so the price expected below shows which of
    // the two the entry takes.
    m.addItem(QStringLiteral("ABC123"), QStringLiteral("4@1.5"), 0, QStringLiteral("SUP"), QStringLiteral("1.75"));
    PurchaseEntry entry(*m.data);
    entry.enterPurchase(m.item(QStringLiteral("ABC123")));
    QCOMPARE(entry.caption(), QStringLiteral("Enter Purchase"));
    QCOMPARE(entry.shownCode(), QStringLiteral("ABC-123"));
    QCOMPARE(entry.description, QStringLiteral("Item ABC123"));
    QCOMPARE(entry.dateText, today());
    QCOMPARE(entry.quantity, 1);
    QCOMPARE(entry.price, money(QStringLiteral("1.75")));
    QCOMPARE(entry.amount(), money(QStringLiteral("1.75")));
    QCOMPARE(entry.supplierName(), QStringLiteral("Supplier SUP"));
    // The suppliers were added as SUP, then ACME, so this order shows a sorted list and not the
    // order of entry.
    QCOMPARE(entry.supplierCodes(), (QStringList{QStringLiteral("ACME"), QStringLiteral("SUP")}));
    QCOMPARE(entry.costCaption(), QStringLiteral("Unit Cost:"));

    // The fields are set directly, as a window's controls would set them, and recompute() then
    // brings the amount up to date: 3 at 2.50 make 7.50.
    entry.quantity = 3;
    entry.price = money(QStringLiteral("2.50"));
    entry.recompute();
    QCOMPARE(entry.amount(), money(QStringLiteral("7.50")));
    // Typed in lower case, the code is expected back as the supplier's stored code, together with
    // that supplier's name.
    entry.setSupplier(QStringLiteral("acme"));
    QCOMPARE(entry.supplier(), QStringLiteral("ACME"));
    QCOMPARE(entry.supplierName(), QStringLiteral("Supplier ACME"));
    entry.dateText = EntryDateText(QDate(2024, 5, 6));
    entry.reference = QStringLiteral("INV-9");

    ScriptedDialogAnswerer user;
    // Answers are queued before post() runs, since the question is asked inside it. The answerer
    // also records every request, which the checks below read.
    user.press('Y');
    QStringList notices;
    // post() calls this with the notice to show and gets back a function that closes it. Both
    // write to one list, so its order proves that the notice was opened once and then closed.
    const EntryPostResult result = entry.post([&](const QString& text) {
        notices << text;
        return [&] { notices << QStringLiteral("closed"); };
    });
    QCOMPARE(result, EntryPostResult::Posted);
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).caption, QStringLiteral("Confirmation"));
    QCOMPARE(user.requests().at(0).text, QStringLiteral("Above information is correct?"));
    QCOMPARE(notices, (QStringList{QStringLiteral("Please wait...\rPosting in progress..."), QStringLiteral("closed")}));
    QCOMPARE(m_refreshes, 1);

    // Type 1 picks the purchase and leaves out the type 3 row that addItem() wrote for the opening
    // stock.
    const QStringList rows = m.client(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9 FROM %10 WHERE %11 = 1")
                                          .arg(q("Code"), q("StoreNo"), q("Date"), q("Reference"), q("Supplier"), q("SuppName"),
                                              q("Quantity"), q("Amount"), q("UserName"), from(QString::fromLatin1(KvelItr::TableName)),
                                              q("Type")));
    QCOMPARE(rows.size(), 1);
    const QStringList row = rows.first().split(QLatin1Char('|'));
    QCOMPARE(row.value(0), QStringLiteral("ABC123"));
    QCOMPARE(row.value(1), QStringLiteral("0"));
    // Compares the start of the text, so a time printed after the date does no harm.
    QVERIFY2(row.value(2).startsWith(QLatin1String("2024-05-06")), qPrintable(row.value(2)));
    QCOMPARE(row.value(3), QStringLiteral("INV-9"));
    QCOMPARE(row.value(4), QStringLiteral("ACME"));
    QCOMPARE(row.value(5), QStringLiteral("Supplier ACME"));
    QCOMPARE(row.value(6).toDouble(), 3.0);
    // The database holds amounts as raw integers, so the text is turned back with fromRaw() before
    // it is compared.
    QCOMPARE(Currency::fromRaw(row.value(7).toLongLong()), money(QStringLiteral("7.5")));
    QCOMPARE(row.value(8), QStringLiteral("ADMIN"));
    // The opening 4 and the purchased 3 make 7. The new lot is expected in slot 1, in front of the
    // seeded one.
    QCOMPARE(m.itemValue(QStringLiteral("ABC123"), QStringLiteral("QtyOnHand")), 7.0);
    QCOMPARE(m.itemValue(QStringLiteral("ABC123"), QStringLiteral("LastQty1")), 3.0);
    QCOMPARE(m.value(KvelSup::TableName, "TotalInvoice", QStringLiteral("%1 = 'ACME'").arg(q("Code"))).toLongLong(),
        money(QStringLiteral("7.5")).raw());
    // Exactly one tracker row is expected: the purchase wrote it, and the direct seeding of the
    // item and suppliers wrote none.
    QCOMPARE(m.client(QStringLiteral("SELECT %1 FROM %2").arg(q("Code"), from(QString::fromLatin1(KvelTrk::TableName)))),
        QStringList{QStringLiteral("411")});
}

// Each refusal: what the user was told, and the tables as they were.
void TstEntry::refusalsWriteNothing_data()
{
    // The first column is a key that the test branches on, the second the text of the last dialog
    // the user saw.
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("told");

    QTest::newRow("no to the confirmation") << "no" << "Above information is correct?";
    QTest::newRow("unknown supplier") << "supplier" << "NOBODY - Vendor does not exist.;Transaction not posted.";
    QTest::newRow("item deleted behind the window") << "deleted" << "A - Item does not exist.;Transaction not posted.";
    QTest::newRow("blank date") << "date" << "Transaction date is required";
    QTest::newRow("date that is no date") << "baddate" << "Transaction date is required";
}

void TstEntry::refusalsWriteNothing()
{
    QFETCH(QString, refusal);
    QFETCH(QString, told);
    m.addSupplier(QStringLiteral("SUP"));
    m.addItem(QStringLiteral("A"), QStringLiteral("2@1"), 0, QStringLiteral("SUP"), QStringLiteral("1"));
    PurchaseEntry entry(*m.data);
    entry.enterPurchase(m.item(QStringLiteral("A")));
    ScriptedDialogAnswerer user;
    if (refusal == QLatin1String("no")) {
        user.press('N');
    } else {
        // Lets the error box be closed without a scripted key. The two date cases get no Y,
        // because they are to be refused before the confirmation is asked.
        user.setAcknowledgeMessages(true);
        if (refusal != QLatin1String("date") && refusal != QLatin1String("baddate"))
            user.press('Y');
    }
    if (refusal == QLatin1String("supplier"))
        entry.setSupplier(QStringLiteral("NOBODY"));
    // Deleted through the second connection after the entry was filled, so the entry still holds
    // an item that the database no longer has.
    if (refusal == QLatin1String("deleted"))
        QVERIFY(DbTest::run(*m.db, QStringLiteral("DELETE FROM %1").arg(from(QString::fromLatin1(KvelItm::TableName)))));
    if (refusal == QLatin1String("date"))
        entry.dateText = QStringLiteral("  ");
    // Neither 13 nor 45 can be a month, so the text is no date whichever part is read first.
    if (refusal == QLatin1String("baddate"))
        entry.dateText = QStringLiteral("13/45/2024");
    // Taken after the changes made above, so the comparison covers just what post() does.
    const QStringList before = m.snapshot();
    const EntryPostResult result = entry.post({});
    QCOMPARE(result, refusal == QLatin1String("no") ? EntryPostResult::Declined : EntryPostResult::Refused);
    QCOMPARE(user.requests().last().text, told);
    if (refusal != QLatin1String("no")) {
        QCOMPARE(user.requests().last().caption, QStringLiteral("Error"));
        QCOMPARE(user.requests().last().dlgType, QStringLiteral("H"));
    }
    QCOMPARE(m.snapshot(), before);
    QCOMPARE(m_refreshes, 0);
    // Beyond unchanged tables, a refusal must leave no transaction open and no half-filled row in
    // the movement table, or the next posting would start from that state.
    QVERIFY(!m.data->dbKvel->inTransaction());
    QCOMPARE(m.data->IcTrn->state(), TableState::Browse);
}

// Revised from 10 to 12 at 2.00, the books stand as if only the purchase of 12 had been posted.
void TstEntry::revisionReposts()
{
    // The item starts without lots, so every figure checked later comes from the purchase alone.
    // Its price of 2 is the recent cost.
    m.addSupplier(QStringLiteral("SUP"));
    m.addItem(QStringLiteral("A"), {}, 0, QStringLiteral("SUP"), QStringLiteral("2"));
    {
        PurchaseEntry entry(*m.data);
        entry.enterPurchase(m.item(QStringLiteral("A")));
        entry.quantity = 10;
        entry.dateText = EntryDateText(QDate(2024, 3, 5));
        entry.reference = QStringLiteral("P1");
        ScriptedDialogAnswerer user;
        user.press('Y');
        QCOMPARE(entry.post({}), EntryPostResult::Posted);
    }
    // A cursor of its own on the movement table, opened after the posting so that it finds the
    // purchase. It plays the part of the list from which a user picks a row to revise.
    std::unique_ptr<Table> rows = std::make_unique<Table>(m.data->dbKvel.get());
    rows->setTableName(QString::fromLatin1(KvelItr::TableName));
    rows->open();
    QVERIFY(rows->locate(QStringLiteral("Type"), {1}));

    PurchaseEntry revision(*m.data);
    // revisePurchase() copies the old values into the entry and takes the purchase out of the
    // books at once. The checks below therefore find stock 0 and no purchase row before anything
    // is posted again.
    QVERIFY(revision.revisePurchase(*rows));
    QCOMPARE(revision.caption(), QStringLiteral("Revise Purchase"));
    QCOMPARE(revision.quantity, 10);
    QCOMPARE(revision.price, money(QStringLiteral("2")));
    QCOMPARE(revision.amount(), money(QStringLiteral("20")));
    QCOMPARE(revision.reference, QStringLiteral("P1"));
    QCOMPARE(revision.supplier(), QStringLiteral("SUP"));
    QCOMPARE(revision.dateText, EntryDateText(QDate(2024, 3, 5)));
    QCOMPARE(m.itemValue(QStringLiteral("A"), QStringLiteral("QtyOnHand")), 0.0);
    QCOMPARE(m.client(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 1").arg(from(QString::fromLatin1(KvelItr::TableName)), q("Type"))),
        QStringList{QStringLiteral("0")});

    revision.quantity = 12;
    ScriptedDialogAnswerer user;
    user.press('Y');
    QCOMPARE(revision.post({}), EntryPostResult::Posted);

    // As a purchase of 12 alone leaves them, by hand.
    const QStringList fields = {QStringLiteral("QtyOnHand"), QStringLiteral("LastQty1"), QStringLiteral("LastCost1"),
        QStringLiteral("LastQty2"), QStringLiteral("TotalQtyBought"), QStringLiteral("MQtyBought103"), QStringLiteral("RecentCost")};
    QStringList got;
    // LastQty2 at 0 shows that the old lot of 10 is gone, and TotalQtyBought at 12 that the first
    // purchase is not counted as well, which would give 22.
    for (const QString& f : fields)
        got << QString::number(m.itemValue(QStringLiteral("A"), f));
    QCOMPARE(got, (QStringList{QStringLiteral("12"), QStringLiteral("12"), QString::number(money(QStringLiteral("2")).raw()),
                      QStringLiteral("0"), QStringLiteral("12"), QStringLiteral("12"), QString::number(money(QStringLiteral("2")).raw())}));
    // 12 at 2.00 make 24. Had the old invoice of 20 stayed in, the total would be 44.
    QCOMPARE(m.value(KvelSup::TableName, "TotalInvoice", QStringLiteral("%1 = 'SUP'").arg(q("Code"))).toLongLong(),
        money(QStringLiteral("24")).raw());
    const QStringList purchases = m.client(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 1").arg(q("Quantity"), from(QString::fromLatin1(KvelItr::TableName)), q("Type")));
    QCOMPARE(purchases.size(), 1);
    QCOMPARE(purchases.first().toDouble(), 12.0);
}

void TstEntry::revisionAfterCountIsRefused()
{
    m.addSupplier(QStringLiteral("SUP"));
    m.addItem(QStringLiteral("A"), {}, 0, QStringLiteral("SUP"), QStringLiteral("2"));
    ScriptedDialogAnswerer user;
    // Needed for the error box that the refused revision shows. The two postings before it still
    // take their own Y.
    user.setAcknowledgeMessages(true);
    {
        PurchaseEntry entry(*m.data);
        entry.enterPurchase(m.item(QStringLiteral("A")));
        entry.quantity = 10;
        user.press('Y');
        QCOMPARE(entry.post({}), EntryPostResult::Posted);
        // The count comes after the purchase and sets the stock to 9. From then on, removing the
        // purchase would upset a stock that was counted, so its revision is refused.
        PhysicalCountEntry count(*m.data);
        count.enterPhysicalCount(m.item(QStringLiteral("A")));
        count.adjTotalQty = 9;
        user.press('Y');
        QCOMPARE(count.post({}), EntryPostResult::Posted);
    }
    auto rows = std::make_unique<Table>(m.data->dbKvel.get());
    rows->setTableName(QString::fromLatin1(KvelItr::TableName));
    rows->open();
    QVERIFY(rows->locate(QStringLiteral("Type"), {1}));
    // Taken after both postings, so it holds the purchase and the count, which must survive the
    // refusal untouched.
    const QStringList before = m.snapshot();
    PurchaseEntry revision(*m.data);
    QVERIFY(!revision.revisePurchase(*rows));
    QCOMPARE(user.requests().last().caption, QStringLiteral("Error"));
    QCOMPARE(user.requests().last().text, QStringLiteral("A - Correction Exist.;Transaction will not be removed."));
    QCOMPARE(m.snapshot(), before);
}

// Slots seeded, new values set; the window's totals by Python's decimal module.
void TstEntry::adjustmentTotals_data()
{
    // The lots are written as addItem() takes them. The two lists need five values each, because
    // the test reads all five slots.
    QTest::addColumn<QString>("lots");
    QTest::addColumn<QStringList>("newQty");
    QTest::addColumn<QStringList>("newCost");

    // The old total is 3.9999 + 5 + 0.0001 = 9.0000, the new one 3.9999 + 4.9998 + 2.3331 =
    // 11.2328 for a quantity of 12.
    QTest::newRow("thirds") << "3@1.3333 2@2.5 1@0.0001" << QStringList{"3", "2", "7", "0", "0"}
                            << QStringList{"1.3333", "2.4999", "0.3333", "0", "0"};
    // A negative lot lowers the totals: the old cost is 1 + 4 + 9 + 16 - 25 = 5, and the new
    // quantity is 10 + 0 + 3 + 4 - 1 = 16.
    QTest::newRow("all five and a negative lot") << "1@1 2@2 3@3 4@4 -5@5" << QStringList{"10", "0", "3", "4", "-1"}
                                                 << QStringList{"9.9999", "3", "3.3333", "4.0001", "5.5555"};
    // Here the products have more than four decimals: 0.625 + 1.944425 = 2.569425, which rounds to
    // 2.5694.
    QTest::newRow("fractions of a unit") << "0.5@1.25 0.25@7.7777" << QStringList{"0.3", "0.7", "0", "0", "0"}
                                         << QStringList{"1.2345", "2.3456", "0", "0", "0"};
}

void TstEntry::adjustmentTotals()
{
    QFETCH(QString, lots);
    QFETCH(QStringList, newQty);
    QFETCH(QStringList, newCost);
    m.addItem(QStringLiteral("A"), lots);
    AdjustmentEntry entry(*m.data);
    entry.enterAdjustment(m.item(QStringLiteral("A")));

    QStringList oldQty, oldCost;
    for (int i = 0; i < 5; ++i) {
        // Fifteen significant digits give back the short decimal that was seeded, without the
        // noise of its binary form, so Python computes with the intended number.
        oldQty << QString::number(entry.current().qty[size_t(i)], 'g', 15);
        oldCost << entry.current().cost[size_t(i)].toString();
        // A new entry proposes the present quantities, so a slot the user leaves alone stays as it
        // is.
        QCOMPARE(entry.adjQty[size_t(i)], entry.current().qty[size_t(i)]);
    }
    for (int i = 0; i < 5; ++i) {
        entry.adjQty[size_t(i)] = newQty.at(i).toDouble();
        entry.adjCost[size_t(i)] = money(newCost.at(i));
    }
    // v: the slots' quantities and costs, then the new quantities and costs.
    const QStringList oracle = decimalOracle(
        {QStringLiteral("sum(v[i] * v[i + 5] for i in range(5))"), QStringLiteral("sum(v[10 + i] * v[15 + i] for i in range(5))"),
            QStringLiteral("sum(v[10:15])"), QStringLiteral("v[10] * v[15]"), QStringLiteral("v[11] * v[16]"),
            QStringLiteral("v[12] * v[17]"), QStringLiteral("v[13] * v[18]"), QStringLiteral("v[14] * v[19]")},
        oldQty + oldCost + newQty + newCost);
    // A failed python3 run yields one line instead of eight, so this stops the test before the
    // index access below.
    QCOMPARE(oracle.size(), 8);
    // Amounts are compared as text, which makes all four decimals count. Quantities are compared
    // as doubles.
    QCOMPARE(entry.totalCost().toString(), oracle.at(0));
    QCOMPARE(entry.adjTotalCost().toString(), oracle.at(1));
    QCOMPARE(entry.adjTotalQty(), oracle.at(2).toDouble());
    // Answers 3 to 7 are the new totals of slots 0 to 4.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(entry.adjCostTotal(i).toString(), oracle.at(3 + i));

    entry.dateText = EntryDateText(QDate(2024, 6, 1));
    ScriptedDialogAnswerer user;
    user.press('Y');
    QCOMPARE(entry.post({}), EntryPostResult::Posted);
    // An adjustment replaces the stock with the sum of the new slots. The one tracker row expected
    // below carries 431, where a purchase gives 411.
    QCOMPARE(m.itemValue(QStringLiteral("A"), QStringLiteral("QtyOnHand")), entry.adjTotalQty());
    QCOMPARE(m.client(QStringLiteral("SELECT %1 FROM %2").arg(q("Code"), from(QString::fromLatin1(KvelTrk::TableName)))),
        QStringList{QStringLiteral("431")});
}

// The stock moved after the window read it: asked to write over; No writes nothing and shows the
// item as it is now, Yes writes the adjustment.
void TstEntry::staleAdjustmentAsks_data()
{
    QTest::addColumn<QChar>("answer");
    QTest::newRow("no") << QChar('N');
    QTest::newRow("yes") << QChar('Y');
}

void TstEntry::staleAdjustmentAsks()
{
    QFETCH(QChar, answer);
    m.addItem(QStringLiteral("A"), QStringLiteral("5@2"));
    AdjustmentEntry entry(*m.data);
    entry.enterAdjustment(m.item(QStringLiteral("A")));
    // The entry read 5 and now wants 8. The update below moves the stock to 3 behind its back.
    entry.adjQty[0] = 8;
    // A sale of 2 posted at another workstation meanwhile.
    QVERIFY(DbTest::run(*m.db, QStringLiteral("UPDATE %1 SET %2 = 3, %3 = 3").arg(from(QString::fromLatin1(KvelItm::TableName)), q("QtyOnHand"), q("LastQty1"))));
    // Includes the other workstation's change, which a No must leave in place.
    const QStringList before = m.snapshot();
    ScriptedDialogAnswerer user;
    // The first key answers the confirmation, the second the warning that the item has changed.
    user.press('Y').press(answer);
    const EntryPostResult result = entry.post({});
    QCOMPARE(user.requests().size(), 2);
    QCOMPARE(user.requests().at(1).caption, QStringLiteral("Warning"));
    QVERIFY2(user.requests().at(1).text.endsWith(QLatin1String("Do you wish to save your changes over it?")),
        qPrintable(user.requests().at(1).text));
    if (answer == QLatin1Char('N')) {
        QCOMPARE(result, EntryPostResult::Conflict);
        QCOMPARE(m.snapshot(), before);
        // After a No the entry has read the item again, and the wanted 8 is dropped in favour of
        // the 3 now in stock.
        QCOMPARE(entry.current().qty[0], 3.0);
        QCOMPARE(entry.adjQty[0], 3.0);
        QCOMPARE(entry.current().onHand, 3.0);
    } else {
        QCOMPARE(result, EntryPostResult::Posted);
        QCOMPARE(m.itemValue(QStringLiteral("A"), QStringLiteral("QtyOnHand")), 8.0);
        // The date condition leaves out the opening row of 2020, which is of type 3 too. The new
        // row must hold 8 - 3 = 5, the difference from the stock as it is now, not the 3 that the
        // stale reading of 5 would give.
        const QStringList adjusted = m.client(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 3 AND %4 > '2021-01-01'")
                                                  .arg(q("Quantity"), from(QString::fromLatin1(KvelItr::TableName)), q("Type"), q("Date")));
        QCOMPARE(adjusted.size(), 1);
        QCOMPARE(adjusted.first().toDouble(), 5.0);
    }
}

void TstEntry::physicalCount_data()
{
    QTest::addColumn<QString>("lots");
    QTest::addColumn<double>("counted");

    // Without lots there is no average to take, so the unit cost is expected to start at 0.
    QTest::newRow("no quantity starts at cost 0") << "" << 4.0;
    // Shows the order of rounding: 3.0001 / 3 rounds to 1.0000, and a count of 2 costs 2.0000.
    // Rounding just the final product would give 2.0001.
    QTest::newRow("thirds") << "1@1 1@1 1@1.0001" << 2.0;
    // The cost is 16.3331 + 2.9997 - 8 = 11.3328 for a quantity of 8, so a unit costs 1.4166 and a
    // count of 9 costs 12.7494.
    QTest::newRow("mixed lots") << "7@2.3333 3@0.9999 -2@4" << 9.0;
}

void TstEntry::physicalCount()
{
    QFETCH(QString, lots);
    QFETCH(double, counted);
    m.addItem(QStringLiteral("A"), lots);
    PhysicalCountEntry entry(*m.data);
    entry.enterPhysicalCount(m.item(QStringLiteral("A")));
    QStringList qty, cost;
    for (int i = 0; i < 5; ++i) {
        qty << QString::number(entry.current().qty[size_t(i)], 'g', 15);
        cost << entry.current().cost[size_t(i)].toString();
    }
    // The count proposes the present total, so a user who finds no difference has nothing to type.
    QCOMPARE(entry.adjTotalQty, entry.totalQty());
    entry.adjTotalQty = counted;
    // v: the slots' quantities and costs, then the count; the unit cost rounded before the count's total.
    QStringList expressions = {QStringLiteral("sum(v[i] * v[i + 5] for i in range(5))")};
    // With no lots the sum of quantities is 0, and the division would make the Python program
    // fail, so these two answers are asked for just when there are lots.
    if (!lots.isEmpty())
        expressions << QStringLiteral("sum(v[i] * v[i + 5] for i in range(5)) / sum(v[0:5])")
                    << QStringLiteral("v[10] * r(sum(v[i] * v[i + 5] for i in range(5)) / sum(v[0:5]))");
    const QStringList oracle = decimalOracle(expressions, qty + cost + QStringList{QString::number(counted)});
    QCOMPARE(entry.totalCost().toString(), oracle.value(0));
    if (lots.isEmpty()) {
        QCOMPARE(entry.adjUnitCost, Currency());
        QCOMPARE(entry.adjTotalCost(), Currency());
    } else {
        QCOMPARE(entry.adjUnitCost.toString(), oracle.value(1));
        QCOMPARE(entry.adjTotalCost().toString(), oracle.value(2));
    }
    entry.dateText = EntryDateText(QDate(2024, 7, 1));
    ScriptedDialogAnswerer user;
    user.press('Y');
    QCOMPARE(entry.post({}), EntryPostResult::Posted);
    QCOMPARE(m.itemValue(QStringLiteral("A"), QStringLiteral("QtyOnHand")), counted);
    // A count's row holds the counted quantity itself, not the difference from the old stock, and
    // its amount is the entry's total in raw form.
    const QStringList counts = m.client(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = 4")
                                            .arg(q("Quantity"), q("Amount"), from(QString::fromLatin1(KvelItr::TableName)), q("Type")));
    QCOMPARE(counts.size(), 1);
    QCOMPARE(counts.first().section(QLatin1Char('|'), 0, 0).toDouble(), counted);
    QCOMPARE(counts.first().section(QLatin1Char('|'), 1, 1).toLongLong(), entry.adjTotalCost().raw());
}

// Every write of each posting refused in turn: the user told, the tables as they were; then the
// posting goes through once nothing is refused.
void TstEntry::everyRefusedWriteRollsBack_data()
{
    QTest::addColumn<QString>("posting");
    QTest::newRow("purchase") << "purchase";
    QTest::newRow("removal") << "removal";
    QTest::newRow("adjustment") << "adjustment";
    QTest::newRow("count") << "count";
}

void TstEntry::everyRefusedWriteRollsBack()
{
    QFETCH(QString, posting);
    m.addSupplier(QStringLiteral("SUP"));
    m.addItem(QStringLiteral("A"), QStringLiteral("4@1 2@3"), 0, QStringLiteral("SUP"), QStringLiteral("2"));
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // The removal needs a purchase to remove. It is posted here, before any trigger exists and
    // before the first snapshot.
    if (posting == QLatin1String("removal")) {
        PurchaseEntry entry(*m.data);
        entry.enterPurchase(m.item(QStringLiteral("A")));
        entry.quantity = 5;
        user.press('Y');
        QCOMPARE(entry.post({}), EntryPostResult::Posted);
    }
    auto rows = std::make_unique<Table>(m.data->dbKvel.get());
    rows->setTableName(QString::fromLatin1(KvelItr::TableName));
    rows->open();
    // Answers true when the posting went through.
    const auto attempt = [&]() -> bool {
        // Every attempt builds a new entry and reads the item again, so nothing left in a refused
        // entry can help or hinder the next one.
        if (posting == QLatin1String("purchase")) {
            PurchaseEntry entry(*m.data);
            entry.enterPurchase(m.item(QStringLiteral("A")));
            entry.quantity = 7;
            user.press('Y');
            return entry.post({}) == EntryPostResult::Posted;
        }
        if (posting == QLatin1String("removal")) {
            // The cursor stays open across attempts, and the refused one before may have moved it
            // or left it stale, so it is read again before the search.
            rows->refresh();
            if (!rows->locate(QStringLiteral("Type"), {1}))
                return false;
            PurchaseEntry entry(*m.data);
            // The removal happens inside revisePurchase(), without a confirmation, so no key is
            // queued and post() is not called.
            return entry.revisePurchase(*rows);
        }
        if (posting == QLatin1String("adjustment")) {
            AdjustmentEntry entry(*m.data);
            entry.enterAdjustment(m.item(QStringLiteral("A")));
            entry.adjQty = {1, 1, 1, 0, 0};
            user.press('Y');
            return entry.post({}) == EntryPostResult::Posted;
        }
        PhysicalCountEntry entry(*m.data);
        entry.enterPhysicalCount(m.item(QStringLiteral("A")));
        entry.adjTotalQty = 2;
        user.press('Y');
        return entry.post({}) == EntryPostResult::Posted;
    };
    const QStringList before = m.snapshot();
    int n = 1;
    // Each round lets one more write through than the last. A posting of five writes is refused
    // for n = 1 to 5 and goes through at n = 6, so the loop finds the number of writes by itself.
    for (;; ++n) {
        QVERIFY(m.failNthWrite(n));
        if (attempt())
            break;
        QVERIFY2(user.requests().last().text.contains(QLatin1String("write refused")), qPrintable(user.requests().last().text));
        QVERIFY(user.requests().last().text.endsWith(posting == QLatin1String("removal") ? QLatin1String(";Transaction will not be removed.")
                                                                                          : QLatin1String(";Transaction not posted.")));
        // The writes before the refused one had already been made, so equal snapshots show that
        // they were rolled back.
        QCOMPARE(m.snapshot(), before);
        QVERIFY(!m.data->dbKvel->inTransaction());
        // A bound for the loop, should a posting fail for some lasting reason.
        QVERIFY2(n < 40, "the posting never went through");
    }
    // At least two writes must have been refused. With one, there would be no earlier write to
    // roll back and the test would prove little.
    QVERIFY2(n > 2, qPrintable(QStringLiteral("only %1 writes").arg(n - 1)));
    m.dropWriteTriggers();
    // Makes sure that the last attempt really wrote, so the equal snapshots before it were not
    // those of a posting that does nothing.
    QVERIFY(m.snapshot() != before);
}

QTEST_MAIN(TstEntry)
#include "tst_entry.moc"
