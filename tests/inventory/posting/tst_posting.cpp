// The posting engine on a database of its own (SQLite, or the test command's PostgreSQL cluster) with
// every table of the program: the purchase cost history against hand-computed slots, merged and
// return costs against Python's decimal module, adjustments, physical counts, the removal of a
// purchase and of a purchase order, refused postings that change nothing, the tracker rows, and a
// write that fails midway. After every posting a checker in plain SQL, run by the engine's own client,
// holds the stock, the history, the item transactions and the totals against each other.
#include "Exceptions.h"
#include "Posting.h"
#include "PostingFixture.h"
#include "ProgramSettings.h"
#include "Schema.h"
#include "TData.h"

#include <QProcess>
#include <QTest>

namespace {

using DbTest::from;
using PostingTest::q;

// The parse result is dereferenced unchecked, so callers pass only text that is a well-formed
// amount, such as "4.5556" or "-2.3333".
Currency money(const QString& text)
{
    return *Currency::parse(text);
}

// A slot as the test writes it: "qty@cost:reference" (the reference may be left out).
struct Slot {
    // The quantity may be negative, for goods returned or sold beyond what the lot held; a slot
    // with quantity 0 stands for an empty place in the history.
    double qty = 0;
    Currency cost;
    QString reference;
};

// Turns the compact notation of the data tables into slots, newest first as written. Text with
// fewer than five parts is filled up with empty slots, so the empty string means an empty history
// and callers can index 0 to 4 without a check.
QList<Slot> slotsOf(const QString& text)
{
    QList<Slot> slots;
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype at = part.indexOf(QLatin1Char('@'));
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        Slot s;
        s.qty = part.left(at).toDouble();
        s.cost = money(part.mid(at + 1, colon < 0 ? -1 : colon - at - 1));
        // A trailing colon with nothing after it, as in "-5@7:", leaves the reference empty. It
        // matters to compareSlots, which checks references as soon as the text contains a colon
        // somewhere.
        if (colon >= 0)
            s.reference = part.mid(colon + 1);
        slots << s;
    }
    // Padding also makes compareSlots demand that the places after the last lot named are really
    // empty.
    while (slots.size() < 5)
        slots << Slot{};
    return slots;
}

// Python's decimal module as the oracle of one cost, rounded to four decimals with halves to even.
QString decimalOracle(const QString& expression, const QStringList& values)
{
    // The values travel as command line text and become Decimal directly, so no binary double
    // touches them. With 80 digits of precision, the only rounding that counts is the final
    // quantize to four decimals.
    const QString program = QStringLiteral(
        "import sys\nfrom decimal import Decimal as D, getcontext, ROUND_HALF_EVEN\ngetcontext().prec = 80\n"
        "v = [D(x) for x in sys.argv[1:]]\nr = %1\nprint(r.quantize(D('0.0001'), rounding=ROUND_HALF_EVEN))\n")
                                .arg(expression);
    QProcess python;
    python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), program} + values);
    // A python3 that cannot be started, runs over 30 seconds or exits with an error counts as a
    // failure here.
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        // qFail records the failure but does not leave the function, hence the explicit return of
        // an empty string.
        QTest::qFail("python3 failed", __FILE__, __LINE__);
        return {};
    }
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

} // namespace

// Qt Test calls init before and cleanup after each test function and, for those with a _data
// function, each row of it, so no test sees the rows of another. Tests write through the shared
// cursors of m_data and check mostly through the database client, so that a value held only in a
// cursor cannot pass for a stored one. Expected money read that way is in ten-thousandths: 20000
// is 2.00.
class TstPosting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void purchaseHistory_data();
    void purchaseHistory();
    void mergedAndReturnCostsAgainstDecimal_data();
    void mergedAndReturnCostsAgainstDecimal();
    void purchasePostsItemSupplierAndRow();
    void purchaseWithoutSupplierCode();
    void receiptOfManyLinesPostsEachSupplierOnce();
    void sixPurchasesAndAReturnKeepTheBooks();
    void pendingChangeWithoutRightIsDropped();
    void adjustment_data();
    void adjustment();
    void physicalCount_data();
    void physicalCount();
    void removePurchase_data();
    void removePurchase();
    void removePurchaseOrder();
    void refusedPostingChangesNothing_data();
    void refusedPostingChangesNothing();
    void trackerRows_data();
    void trackerRows();
    void postingWaitsForAnotherPosting();
    void failedWriteRollsBack_data();
    void failedWriteRollsBack();
    void longReceiptWritesEveryRowInOrder_data();
    void longReceiptWritesEveryRowInOrder();

private:
    void addItem(const QString& code, const QString& slots = {});
    void addSupplier(const QString& code);
    void fillRow(const QString& code, const QDate& date, double qty, const QString& price, const QString& reference,
        const QString& supplier, int type, const QString& amount = {});
    // The default reference NEW is the one the expected slots of purchaseHistory_data name for the
    // incoming lot.
    void purchase(const QString& code, const QDate& date, double qty, const QString& price,
        const QString& reference = QStringLiteral("NEW"), const QString& supplier = QStringLiteral("SUP"),
        bool updateSupplier = true);
    QList<Slot> storedSlots(const QString& code) const;
    void compareSlots(const QString& code, const QString& expected) const;
    double stored(const QString& table, const QString& field, const QString& code) const;
    QStringList snapshot() const;
    void checkBooks() const;
    void setTracking(bool on);

    DbTest::Fixture m_fixture;
    // A second connection beside m_data->dbKvel, the one the postings use. It opens viewer tables,
    // creates triggers and plays the other workstation in postingWaitsForAnotherPosting.
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TData> m_data;
    // Counts the calls of the refresh hook set in init. The tests expect one call for a committed
    // posting transaction, however many lines it holds, and none for a refused posting, a count
    // that matches or a removed purchase order.
    int m_refreshes = 0;
};

void TstPosting::initTestCase()
{
    // The engine serves every variant but the labelling one.
    ProgramVariant = 1;
}

// Builds the state each test starts from: a fresh database, the shared tables prepared on it, both
// posting flags off and the refresh counter at zero. The flags and the hook are program-wide, so a
// value left by an earlier test would otherwise leak into this one.
void TstPosting::init()
{
    KVEL_FRESH_DATABASE(m_fixture);
    m_db = m_fixture.open();
    m_data = std::make_unique<TData>();
    PostingTest::prepareDatabase(*m_db, *m_data, m_fixture.spec());
    SaveConfirmed = false;
    AutoPosting = false;
    m_refreshes = 0;
    // Set after the database is prepared, with the counter already at zero, so the counts begin
    // with the test's own postings.
    SetPostingRefresh([this] { ++m_refreshes; });
}

// The hook captures this and is cleared first, so nothing can call into the test object while the
// tables go away. The tables and the connection are then released in the reverse order of their
// creation in init.
void TstPosting::cleanup()
{
    SetPostingRefresh({});
    m_data.reset();
    m_db.reset();
}

// An item whose history holds the slots given, with a stock to match brought in by an adjustment row of
// long ago, so that the stock replays from the item's rows.
void TstPosting::addItem(const QString& code, const QString& slotText)
{
    Table& items = *m_data->ItmFile;
    items.append();
    items.setValue(KvelItm::Code, code);
    items.setValue(KvelItm::StoreNo, 0);
    // The stock is the sum of the slot quantities: "4@2 3@1" gives 7. The books checker compares
    // stock and history, so the two must agree from the start.
    double stock = 0;
    const QList<Slot> slots = slotsOf(slotText);
    for (int n = 1; n <= 5; ++n) {
        const Slot& s = slots.at(n - 1);
        items.setValue(KvelItm::LastQty(n), s.qty);
        items.setValue(KvelItm::LastCost(n), QVariant::fromValue(s.cost));
        items.setValue(KvelItm::LastPurQty(n), s.qty);
        // An empty slot gets neither reference nor date. The others are named R1 to R5 by
        // position, which lets the expected results tell which old lot survived after slots have
        // moved or merged; R5 is the oldest.
        if (s.qty != 0) {
            items.setValue(KvelItm::LastRefer(n), QStringLiteral("R%1").arg(n));
            items.setValue(KvelItm::LastDate(n), QDate(2020, 1, n));
        }
        stock += s.qty;
    }
    items.setValue(KvelItm::QtyOnHand, stock);
    items.post();
    // With a stock of 0 there is nothing to replay, so no row is written; this covers the empty
    // history and lots that cancel out. The row is an adjustment (type 3) dated 2020, earlier than
    // any movement the tests post, so it counts as opening stock for a physical count too.
    if (stock != 0) {
        Table& rows = *m_data->IcTrn;
        rows.append();
        rows.setValue(KvelItr::Code, code);
        rows.setValue(KvelItr::Date, QDate(2020, 1, 1));
        rows.setValue(KvelItr::Type, 3);
        rows.setValue(KvelItr::Quantity, stock);
        rows.post();
    }
}

// Store number 0 completes the key: tests find suppliers, like items, by code and store 0. The
// name "Supplier " plus the code is what pendingChangeWithoutRightIsDropped expects to find
// unchanged.
void TstPosting::addSupplier(const QString& code)
{
    Table& suppliers = *m_data->VenFile;
    suppliers.append();
    suppliers.setValue(KvelSup::Code, code);
    suppliers.setValue(KvelSup::StoreNo, 0);
    suppliers.setValue(KvelSup::Name, QString(QStringLiteral("Supplier ") + code));
    suppliers.post();
}

// Appends an item transaction and leaves it unposted on the shared cursor, which is the state
// PostPurchase, PostAdjustment and PostPhysicalCount take over. Where no such function follows, as
// for the hand-made sales, the test posts the row itself.
void TstPosting::fillRow(const QString& code, const QDate& date, double qty, const QString& price,
    const QString& reference, const QString& supplier, int type, const QString& amount)
{
    Table& row = *m_data->IcTrn;
    row.append();
    row.setValue(KvelItr::Code, code);
    // An invalid date leaves the field unset; the refusals for a missing transaction date depend
    // on it.
    if (date.isValid())
        row.setValue(KvelItr::Date, date);
    row.setValue(KvelItr::Quantity, qty);
    row.setValue(KvelItr::Price, QVariant::fromValue(money(price)));
    // Without an explicit amount it is quantity times price, so a return of -1 at 2 carries -2.00.
    // Only the currency range test passes an amount of its own.
    row.setValue(KvelItr::Amount,
        QVariant::fromValue(amount.isEmpty() ? Currency::fromDouble(qty * money(price).toDouble()) : money(amount)));
    row.setValue(KvelItr::Reference, reference);
    row.setValue(KvelItr::Supplier, supplier);
    row.setValue(KvelItr::Type, type);
}

// Posts one purchase, or a return when the quantity is negative, in a transaction of its own and
// then checks the item's history. An exception from the posting passes through to the caller
// before that check; the tests of failing writes rely on this. A failed check leaves only this
// helper, so the calling test runs on although it is marked as failed.
void TstPosting::purchase(const QString& code, const QDate& date, double qty, const QString& price,
    const QString& reference, const QString& supplier, bool updateSupplier)
{
    PostingTransaction(*m_data, [&] {
        fillRow(code, date, qty, price, reference, supplier, 1);
        PostPurchase(updateSupplier);
    });
    const QStringList faults = PostingTest::historyFaults(m_fixture, code);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// Reads the five slots through the client rather than the cursor. The result is empty unless
// exactly one item has the code, and the size check in compareSlots turns that into a failure.
QList<Slot> TstPosting::storedSlots(const QString& code) const
{
    QStringList columns;
    for (int n = 1; n <= 5; ++n)
        columns << SqlDialect::quote(KvelItm::LastQty(n)) << SqlDialect::quote(KvelItm::LastCost(n))
                << SqlDialect::quote(KvelItm::LastRefer(n));
    const QStringList rows = m_fixture.client(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '%4'")
                                                  .arg(columns.join(u','), from(KvelItm::TableName), q("Code"), code));
    QList<Slot> slots;
    if (rows.size() != 1)
        return slots;
    // Three columns per slot, newest slot first: slot 1 is in values 0 to 2, slot 5 in values 12
    // to 14. The cost is stored as a whole number of ten-thousandths, so it is read with fromRaw
    // and stays exact.
    const QStringList values = rows.first().split(QLatin1Char('|'));
    for (int n = 0; n < 5; ++n)
        slots << Slot{.qty = values.value(3 * n).toDouble(),
            .cost = Currency::fromRaw(values.value(3 * n + 1).toLongLong()),
            .reference = values.value(3 * n + 2)};
    return slots;
}

// Quantities may differ by less than 1e-9, since they are binary doubles; costs must be equal to
// the last ten-thousandth.
void TstPosting::compareSlots(const QString& code, const QString& expected) const
{
    const QList<Slot> want = slotsOf(expected);
    const QList<Slot> got = storedSlots(code);
    QCOMPARE(got.size(), 5);
    for (int n = 0; n < 5; ++n) {
        QVERIFY2(qAbs(got[n].qty - want[n].qty) < 1e-9,
            qPrintable(QStringLiteral("slot %1 qty %2, expected %3").arg(n + 1).arg(got[n].qty).arg(want[n].qty)));
        QVERIFY2(got[n].cost == want[n].cost,
            qPrintable(QStringLiteral("slot %1 cost %2, expected %3").arg(n + 1).arg(got[n].cost.raw()).arg(want[n].cost.raw())));
        if (expected.contains(QLatin1Char(':')))
            QCOMPARE(got[n].reference, want[n].reference);
    }
}

// Returns one numeric column of an item or supplier by its code. NULL reads as 0, and so does a
// code without a row, so an expected 0 does not prove that the row exists. Currency columns come
// back in ten-thousandths: 6.00 is 60000.
double TstPosting::stored(const QString& table, const QString& field, const QString& code) const
{
    return m_fixture
        .client(QStringLiteral("SELECT COALESCE(%1,0) FROM %2 WHERE %3 = '%4'")
                    .arg(SqlDialect::quote(field), SqlDialect::quote(table), q("Code"), code))
        .value(0)
        .toDouble();
}

// Every row of the tables a posting writes, as the engine's client prints them.
QStringList TstPosting::snapshot() const
{
    return PostingTest::dump(m_fixture);
}

// The books in step (PostingTest::stockFaults).
void TstPosting::checkBooks() const
{
    const QStringList faults = PostingTest::stockFaults(m_fixture);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// Works on the settings row the DefFile cursor stands on. Tests that count tracker rows call it
// before their first posting.
void TstPosting::setTracking(bool on)
{
    m_data->DefFile->edit();
    m_data->DefFile->setValue(KvelDef::UpdateTracker, on);
    m_data->DefFile->post();
}

// Slots before (newest first), a purchase or return, slots after, by hand.
void TstPosting::purchaseHistory_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<double>("qty");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("after");

    QTest::newRow("empty history") << "" << 10.0 << "2" << "10@2:NEW";
    // The new lot moves the others down, and the two oldest share the last slot: (4*4 + 5*5) / (4
    // + 5) = 41/9 = 4.5556. The merged lot keeps the reference of the oldest, R5.
    QTest::newRow("sixth lot merges the oldest two")
        << "1@1 2@2 3@3 4@4 5@5" << 6.0 << "6" << "6@6:NEW 1@1:R1 2@2:R2 3@3:R3 9@4.5556:R5";
    // The oldest two, 3 and -3, add up to 0. There is no cost per unit to work out for such a lot,
    // so it disappears and four lots remain.
    QTest::newRow("merge to nothing is compacted away")
        << "1@1 2@2 3@3 3@1 -3@2" << 1.0 << "9" << "1@9:NEW 1@1:R1 2@2:R2 3@3:R3";
    // The return of 5 at cost 2 takes 3 from R1, which is emptied, and the other 2 from R3, which
    // keeps 2. R2 costs 5 and is passed over although it is newer than R3, then moves up into the
    // first slot.
    QTest::newRow("return taken from lots of its price")
        << "3@2 1@5 4@2" << -5.0 << "2" << "1@5:R2 2@2:R3";
    // With no lot at 7 the return falls to the last slot. That slot is empty, so it becomes -5 at
    // 7 without a reference and then closes up behind the other two lots.
    QTest::newRow("return at a price no lot carries") << "3@2 1@5" << -5.0 << "7" << "3@2:R1 1@5:R2 -5@7:";
    // The rest leaves the oldest lot at the return's own price, so its value falls by 15: (8*1 -
    // 5*3) / (8 - 5) = -7/3 = -2.3333. A negative cost is a valid result here.
    QTest::newRow("return rest through the oldest lot")
        << "0@0 0@0 0@0 0@0 8@1" << -5.0 << "3" << "3@-2.3333:R5";
    // The quantity comes to 5 - 5 = 0, so the lot goes, along with the value difference of 5 - 15
    // = -10 that no quantity is left to carry.
    QTest::newRow("return rest empties the oldest lot") << "0@0 0@0 0@0 0@0 5@1" << -5.0 << "3" << "";
    // The stock is already -10, so there is nothing to take the return from. It enters as a lot of
    // its own in front, even though the existing lot has the same cost.
    QTest::newRow("return beyond the stock is a negative lot") << "-10@2" << -3.0 << "2" << "-3@2:NEW -10@2:R1";
    // The zero slots hold places 1 to 3, which puts the two lots in slots 4 and 5 where a purchase
    // merges them. In doubles 0.1 + 0.2 is not quite 0.3; the cost must still be 0.5 / 0.3 =
    // 1.6667.
    QTest::newRow("quantities of binary noise merge exactly")
        << "0@0 0@0 0@0 0.1@1 0.2@2" << 1.0 << "3" << "1@3:NEW 0.3@1.6667:R5";
    // 0.0001 / 2 = 0.00005 lies midway between 0.0000 and 0.0001 and goes to the even last digit,
    // 0. Rounding halves up would give 0.0001.
    QTest::newRow("a merge on a half goes to the even digit")
        << "0@0 0@0 0@0 1@0.0001 1@0" << 1.0 << "3" << "1@3:NEW 2@0:R5";
    // 0.0003 / 2 = 0.00015 goes up to 0.0002, since 2 is the even digit. Together with the row
    // before, this rules out both plain rounding down and plain rounding up.
    QTest::newRow("a merge on the other half goes to the even digit")
        << "0@0 0@0 0@0 1@0.0003 1@0" << 1.0 << "3" << "1@3:NEW 2@0.0002:R5";
}

// Posts the row's movement on a prepared item and compares the history, the stock, the quantity
// bought in the month and the side effects on the program's flags.
void TstPosting::purchaseHistory()
{
    QFETCH(QString, before);
    QFETCH(double, qty);
    QFETCH(QString, price);
    QFETCH(QString, after);
    addItem(QStringLiteral("A"), before);
    addSupplier(QStringLiteral("SUP"));
    double stockBefore = 0;
    for (const Slot& s : slotsOf(before))
        stockBefore += s.qty;

    // The date is in March, which is why the check below reads month 3 of the monthly quantities.
    // A return lowers that figure, so it is compared with the signed quantity.
    purchase(QStringLiteral("A"), QDate(2024, 3, 5), qty, price);
    compareSlots(QStringLiteral("A"), after);
    QCOMPARE(stored(KvelItm::TableName, KvelItm::QtyOnHand, QStringLiteral("A")), stockBefore + qty);
    QCOMPARE(stored(KvelItm::TableName, KvelItm::MQtyBought1(3), QStringLiteral("A")), qty);
    QCOMPARE(m_refreshes, 1);
    QVERIFY(!SaveConfirmed);
    QVERIFY(!AutoPosting);
    checkBooks();
}

// The two costs the history computes, by the program and by Python's decimal module.
void TstPosting::mergedAndReturnCostsAgainstDecimal_data()
{
    QTest::addColumn<QString>("olderQty");
    QTest::addColumn<QString>("olderCost");
    QTest::addColumn<QString>("oldestQty");
    QTest::addColumn<QString>("oldestCost");
    QTest::addColumn<QString>("returned"); // empty: a purchase that merges; else a return at olderCost

    // (1*1 + 2*2) / 3 = 1.6667, a quotient without a finite decimal form.
    QTest::newRow("merge thirds") << "1" << "1" << "2" << "2" << "";
    QTest::newRow("merge decimals") << "0.7" << "3.3333" << "2.9" << "0.0007" << "";
    // The negative lot takes part with its sign: (-1.5*12.345 + 4*9.9999) / 2.5 = 21.4821 / 2.5 =
    // 8.59284, so 8.5928.
    QTest::newRow("merge with a negative lot") << "-1.5" << "12.345" << "4" << "9.9999" << "";
    // The quantities and costs lie far apart in size, so a calculation that loses digits on the
    // way would show up in the last decimal.
    QTest::newRow("merge large") << "123456.789" << "9876.5432" << "0.001" << "0.0001" << "";
    QTest::newRow("return rest of sevenths") << "0" << "1" << "7" << "1.1" << "3";
    QTest::newRow("return rest of decimals") << "0" << "4.4444" << "2.5" << "0.3333" << "0.1";
    // More is returned than the lot holds: (2*1.25 - 5.3*7.77) / (2 - 5.3) = -38.681 / -3.3 =
    // 11.7215. The lot is left at -3.3 with a positive cost.
    QTest::newRow("return rest beyond the lot") << "0" << "2.5" << "2" << "1.25" << "5.3";
}

// Puts the two lots in slots 4 and 5, posts either a purchase that merges them or a return that
// comes out of the oldest, and compares the resulting cost with the oracle's. The values stay text
// until the last moment so that both sides start from the same decimals.
void TstPosting::mergedAndReturnCostsAgainstDecimal()
{
    QFETCH(QString, olderQty);
    QFETCH(QString, olderCost);
    QFETCH(QString, oldestQty);
    QFETCH(QString, oldestCost);
    QFETCH(QString, returned);
    addItem(QStringLiteral("A"), QStringLiteral("0@0 0@0 0@0 %1@%2 %3@%4").arg(olderQty, olderCost, oldestQty, oldestCost));
    addSupplier(QStringLiteral("SUP"));
    QString expected;
    if (returned.isEmpty()) {
        // The purchase's own price does not enter the merged cost; it belongs to the new lot in
        // front.
        purchase(QStringLiteral("A"), QDate(2024, 1, 9), 1, QStringLiteral("7.77"));
        expected = decimalOracle(QStringLiteral("(v[0]*v[1] + v[2]*v[3]) / (v[0] + v[2])"),
            {olderQty, olderCost, oldestQty, oldestCost});
    } else {
        // Nothing carries the price 7.77: all of it leaves the oldest lot at that price.
        purchase(QStringLiteral("A"), QDate(2024, 1, 9), -returned.toDouble(), QStringLiteral("7.77"));
        expected = decimalOracle(QStringLiteral("(v[0]*v[1] - D('7.77')*v[2]) / (v[0] - v[2])"),
            {oldestQty, oldestCost, returned});
    }
    bool found = false;
    // The lot is looked up by its reference because empty slots are closed up, which moves it out
    // of slot 5. The found flag keeps the test from passing when no slot bears R5 any more.
    for (const Slot& s : storedSlots(QStringLiteral("A"))) {
        if (s.reference == QLatin1String("R5")) {
            QCOMPARE(s.cost, money(expected));
            found = true;
        }
    }
    QVERIFY(found);
    checkBooks();
}

// Follows one purchase of 10 at 2 into the item, the supplier and the transaction row. The date is
// the last day of March, so the amounts must still land in month 03.
void TstPosting::purchasePostsItemSupplierAndRow()
{
    addItem(QStringLiteral("A"));
    addSupplier(QStringLiteral("SUP"));
    // Set to the opposite of its value after init, so that giving the flag back differs from
    // simply clearing it.
    SaveConfirmed = true;
    purchase(QStringLiteral("A"), QDate(2023, 3, 31), 10, QStringLiteral("2"), QStringLiteral("INV1"));
    QVERIFY2(SaveConfirmed, "the flag the caller had set is given back");
    QVERIFY(!AutoPosting);
    // The CASE makes the boolean print as 1 or 0 under both engines. The replacement evens out a
    // quantity that one client prints as 10.0 and the other as 10.
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT %1, %2, %3, %4, %5, CASE WHEN %6 THEN 1 ELSE 0 END FROM %7")
                                  .arg(q("RecentCost"), q("TotalQtyBought"), q("LastDateBought"), q("Supplier"),
                                      q("MQtyBought103"), q("Active"), from(KvelItm::TableName)))
                 .value(0)
                 .replace(QLatin1String(".0|"), QLatin1String("|")),
        QStringLiteral("20000|10|2023-03-31|SUP|10|1"));
    // 200000 is 20.00, the amount of this one purchase, seen as total, as last invoice and as the
    // month's purchases.
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT %1, %2, %3, %4, CASE WHEN %5 THEN 1 ELSE 0 END FROM %6")
                                  .arg(q("TotalInvoice"), q("LastInvDate"), q("LastInvAmt"), q("MPurchases103"),
                                      q("Active"), from(KvelSup::TableName))),
        QStringList{QStringLiteral("200000|2023-03-31|200000|200000|1")});
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = 1")
                                  .arg(q("UserName"), q("Reference"), from(KvelItr::TableName), q("Type"))),
        QStringList{QStringLiteral("ADMIN|INV1")});
    // The cursors stay on the rows posted.
    QCOMPARE(m_data->ItmFile->fieldByName(KvelItm::Code).asString(), QStringLiteral("A"));
    QCOMPARE(m_data->VenFile->fieldByName(KvelSup::Code).asString(), QStringLiteral("SUP"));
    QCOMPARE(m_data->IcTrn->fieldByName(KvelItr::Reference).asString(), QStringLiteral("INV1"));
    checkBooks();
}

// No supplier code: the item's supplier is cleared and no supplier is touched; production passes no
// supplier update at all.
void TstPosting::purchaseWithoutSupplierCode()
{
    addItem(QStringLiteral("A"));
    addSupplier(QStringLiteral("SUP"));
    // 4 at 1.5 makes 6.00, the 60000 expected below. The purchase after it must leave that total
    // alone.
    purchase(QStringLiteral("A"), QDate(2024, 6, 1), 4, QStringLiteral("1.5"));
    purchase(QStringLiteral("A"), QDate(2024, 6, 2), 3, QStringLiteral("1.5"), QStringLiteral("NEW"), QString());
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT %1 FROM %2").arg(q("Supplier"), from(KvelItm::TableName))),
        QStringList{QString()});
    QCOMPARE(stored(KvelSup::TableName, KvelSup::TotalInvoice, QStringLiteral("SUP")), 60000.0);
    PostingTransaction(*m_data, [&] {
        // Type 5 with a supplier code and updateSupplier false: the code in the row by itself must
        // not change the supplier's total, while the stock still rises to 4 + 3 + 2 = 9.
        fillRow(QStringLiteral("A"), QDate(2024, 6, 3), 2, QStringLiteral("1"), QStringLiteral("P1"),
            QStringLiteral("SUP"), 5);
        PostPurchase(false);
    });
    QCOMPARE(stored(KvelSup::TableName, KvelSup::TotalInvoice, QStringLiteral("SUP")), 60000.0);
    QCOMPARE(stored(KvelItm::TableName, KvelItm::QtyOnHand, QStringLiteral("A")), 9.0);
    QCOMPARE(m_refreshes, 3);
    checkBooks();
}

// A receipt of many lines in one transaction: each supplier's totals are the sums of its lines (the
// months apart), its last invoice that of its last line, even when an earlier line bears a later date;
// the supplier cursor shows the totals afterwards. A line of an unknown supplier undoes the whole receipt.
void TstPosting::receiptOfManyLinesPostsEachSupplierOnce()
{
    addItem(QStringLiteral("A"));
    addItem(QStringLiteral("B"));
    addSupplier(QStringLiteral("SUP"));
    addSupplier(QStringLiteral("TWO"));
    // An earlier receipt of 1.00 in January, so the totals of the next one have to be added to
    // stored figures and not just written.
    purchase(QStringLiteral("A"), QDate(2024, 1, 5), 1, QStringLiteral("1"), QStringLiteral("OLD"));
    struct Line {
        const char* item;
        QDate date;
        double qty;
        const char* price;
        const char* supplier;
    };
    // SUP's lines are out of date order and mixed with one of TWO. The April line stands before
    // the March 1st line, which tells "last line" apart from "latest date", and its quantity of -1
    // makes April negative.
    const QList<Line> lines = {
        {"A", QDate(2024, 3, 2), 2, "1.25", "SUP"},
        {"B", QDate(2024, 3, 9), 3, "2", "TWO"},
        {"B", QDate(2024, 4, 1), -1, "2", "SUP"},
        {"A", QDate(2024, 3, 1), 4, "0.5", "SUP"},
    };
    PostingTransaction(*m_data, [&] {
        for (const Line& l : lines) {
            fillRow(QLatin1String(l.item), l.date, l.qty, QLatin1String(l.price), QStringLiteral("R"),
                QLatin1String(l.supplier), 1);
            PostPurchase(true);
        }
    });
    const auto supplierRow = [&](const QString& code) {
        return m_fixture
            .client(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM %7 WHERE %8 = '%9'")
                        .arg(q("TotalInvoice"), q("MPurchases101"), q("MPurchases103"), q("MPurchases104"), q("LastInvDate"),
                            q("LastInvAmt"), from(KvelSup::TableName), q("Code"), code))
            .value(0);
    };
    // SUP: 1.00 in January, then 2.50 and 2.00 in March, -2.00 in April; its last line 2.00 of March 1st.
    QCOMPARE(supplierRow(QStringLiteral("SUP")), QStringLiteral("35000|10000|45000|-20000|2024-03-01|20000"));
    // The empty fields are NULL months: TWO had no purchases in January or April.
    QCOMPARE(supplierRow(QStringLiteral("TWO")), QStringLiteral("60000||60000||2024-03-09|60000"));
    // The last line is SUP's, so the cursor must stand on SUP with 1.00 + 2.50 - 2.00 + 2.00 =
    // 3.50.
    QCOMPARE(m_data->VenFile->fieldByName(KvelSup::Code).asString(), QStringLiteral("SUP"));
    QCOMPARE(m_data->VenFile->fieldByName(KvelSup::TotalInvoice).asCurrency(), money(QStringLiteral("3.5")));
    QCOMPARE(m_refreshes, 2);
    checkBooks();

    const QStringList before = snapshot();
    try {
        // The first line is valid and the second is not, so an unchanged snapshot shows that the
        // first line's item, row and supplier total were undone too.
        PostingTransaction(*m_data, [&] {
            fillRow(QStringLiteral("A"), QDate(2024, 5, 1), 1, QStringLiteral("1"), QStringLiteral("R"), QStringLiteral("SUP"), 1);
            PostPurchase(true);
            fillRow(QStringLiteral("B"), QDate(2024, 5, 1), 1, QStringLiteral("1"), QStringLiteral("R"), QStringLiteral("NONE"), 1);
            PostPurchase(true);
        });
        QFAIL("a purchase from an unknown supplier was posted");
    } catch (const Exception& e) {
        QCOMPARE(e.message(), QStringLiteral("NONE - Vendor does not exist."));
    }
    // The refresh count stays at 2, one for each of the two receipts that were committed.
    QCOMPARE(snapshot(), before);
    QCOMPARE(m_refreshes, 2);
}

// A run of postings of every kind keeps the books in step at each step.
void TstPosting::sixPurchasesAndAReturnKeepTheBooks()
{
    addItem(QStringLiteral("A"));
    addSupplier(QStringLiteral("SUP"));
    // Purchase i brings i units at cost i in month i. Five fill the slots and the sixth forces a
    // merge.
    for (int i = 1; i <= 6; ++i) {
        purchase(QStringLiteral("A"), QDate(2024, i, 1), i, QStringLiteral("%1").arg(i), QStringLiteral("I%1").arg(i));
        checkBooks();
    }
    // The two oldest, 2 at 2 and 1 at 1, have become 3 at (4 + 1) / 3 = 1.6667 under the reference
    // of the first purchase.
    compareSlots(QStringLiteral("A"), QStringLiteral("6@6:I6 5@5:I5 4@4:I4 3@3:I3 3@1.6667:I1"));
    // The return of 0.1 at 4 finds I4 and leaves 3.9 there. RET therefore appears in no slot.
    purchase(QStringLiteral("A"), QDate(2024, 7, 1), -0.1, QStringLiteral("4"), QStringLiteral("RET"));
    compareSlots(QStringLiteral("A"), QStringLiteral("6@6:I6 5@5:I5 3.9@4:I4 3@3:I3 3@1.6667:I1"));
    checkBooks();
}

// A change a window left pending on a shared cursor is not posted with the movement for a user who
// may not modify items or suppliers.
void TstPosting::pendingChangeWithoutRightIsDropped()
{
    addItem(QStringLiteral("A"));
    addSupplier(QStringLiteral("SUP"));
    // The rights are taken from the current user's row before the cursors are left in edit, so
    // they are in force when the purchase is posted.
    m_data->UsrFile->edit();
    m_data->UsrFile->setValue(KvelUsr::ItmModify, false);
    m_data->UsrFile->setValue(KvelUsr::SupModify, false);
    m_data->UsrFile->post();
    // Both cursors stand on exactly the rows the purchase will touch. Elsewhere the typed text
    // would not meet the posting's own changes.
    QVERIFY(m_data->ItmFile->findKey({QStringLiteral("A"), 0}));
    m_data->ItmFile->edit();
    m_data->ItmFile->setValue(KvelItm::Description1, QStringLiteral("typed"));
    QVERIFY(m_data->VenFile->findKey({QStringLiteral("SUP"), 0}));
    m_data->VenFile->edit();
    m_data->VenFile->setValue(KvelSup::Name, QStringLiteral("typed"));
    // The posting must write its own fields to these rows, hence the stock of 2 below, without
    // carrying the typed text along.
    purchase(QStringLiteral("A"), QDate(2024, 9, 9), 2, QStringLiteral("3"));
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT COALESCE(%1, '') FROM %2").arg(q("Description1"), from(KvelItm::TableName))),
        QStringList{QString()});
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT %1 FROM %2").arg(q("Name"), from(KvelSup::TableName))),
        QStringList{QStringLiteral("Supplier SUP")});
    QCOMPARE(stored(KvelItm::TableName, KvelItm::QtyOnHand, QStringLiteral("A")), 2.0);
    checkBooks();
}

void TstPosting::adjustment_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("entered"); // five "qty@cost"
    QTest::addColumn<QString>("after");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("price");

    // Entering the stored slots again gives no difference, so quantity, amount and price are 0 and
    // the references stay.
    QTest::newRow("same as the history") << "4@2 3@1" << "4@2 3@1 0@0 0@0 0@0" << "4@2:R1 3@1:R2" << 0.0 << "0" << "0";
    // Taking out 3 at 1 changes quantity and value by -3, so the price is 1. Unlike after a
    // purchase, the emptied slot is not closed up: it loses its cost, keeps R2, and the third lot
    // stays third.
    QTest::newRow("slot 2 emptied keeps its place")
        << "4@2 3@1 2@5" << "4@2 0@1 2@5 0@0 0@0" << "4@2:R1 0@0:R2 2@5:R3" << -3.0 << "-3" << "1";
    // A cost of 5 with quantity 0 has no value to book, so the slot is stored as empty.
    QTest::newRow("a cost without quantity is dropped")
        << "4@2" << "4@2 0@5 0@0 0@0 0@0" << "4@2:R1" << 0.0 << "0" << "0";
    // Three units worth 3 * 1.0001 = 3.0003 are added, and 3.0003 / 3 gives the price of 1.0001.
    // The newly filled slot has no reference.
    QTest::newRow("price rounded to four decimals")
        << "1@1" << "1@1 3@1.0001 0@0 0@0 0@0" << "1@1:R1 3@1.0001" << 3.0 << "3.0003" << "1.0001";
    // 0.1 + 0.2 differs from 0.3 in the last binary digits. The difference must count as 0, or a
    // price would be worked out by dividing by a tiny remainder.
    QTest::newRow("binary noise in the quantities")
        << "0.1@1 0.2@1" << "0.3@1 0@0 0@0 0@0 0@0" << "0.3@1:R1 0@0:R2" << 0.0 << "0" << "0";
}

// The row starts with quantity and price 0. PostAdjustment gets the five entered slots and works
// out the row's quantity, amount and price from how they differ from the stored ones.
void TstPosting::adjustment()
{
    QFETCH(QString, before);
    QFETCH(QString, entered);
    QFETCH(QString, after);
    QFETCH(double, quantity);
    QFETCH(QString, amount);
    QFETCH(QString, price);
    addItem(QStringLiteral("A"), before);
    const QList<Slot> slots = slotsOf(entered);
    std::array<double, 5> qty;
    std::array<Currency, 5> cost;
    for (int n = 0; n < 5; ++n) {
        qty[n] = slots[n].qty;
        cost[n] = slots[n].cost;
    }
    PostingTransaction(*m_data, [&] {
        fillRow(QStringLiteral("A"), QDate(2024, 2, 2), 0, QStringLiteral("0"), QStringLiteral("ADJ"), QString(), 3);
        PostAdjustment(qty, cost);
    });
    compareSlots(QStringLiteral("A"), after);
    // The reference ADJ singles out this row; addItem has already written another row of the same
    // type for the opening stock.
    const QStringList row = m_fixture
                                .client(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 = 'ADJ'")
                                            .arg(q("Quantity"), q("Amount"), q("Price"), q("UserName"),
                                                from(KvelItr::TableName), q("Reference")))
                                .value(0)
                                .split(QLatin1Char('|'));
    QVERIFY(qAbs(row.value(0).toDouble() - quantity) < 1e-9);
    QCOMPARE(Currency::fromRaw(row.value(1).toLongLong()), money(amount));
    QCOMPARE(Currency::fromRaw(row.value(2).toLongLong()), money(price));
    QCOMPARE(row.value(3), QStringLiteral("ADMIN"));
    QCOMPARE(m_refreshes, 1);
    checkBooks();
}

void TstPosting::physicalCount_data()
{
    QTest::addColumn<double>("onHandBefore"); // brought in long ago
    QTest::addColumn<double>("counted");
    QTest::addColumn<bool>("posted");
    QTest::addColumn<double>("onHandAfter");

    // A purchase of 5 and a sale of 2 after the count's day.
    QTest::newRow("count matches the stock") << 12.0 << 12.0 << false << 15.0;
    // The count is compared with the stock of its own day: 14 counted as 12. The stock today goes
    // from 14 + 5 - 2 = 17 to 12 + 5 - 2 = 15, so later movements are kept.
    QTest::newRow("count below the stock") << 14.0 << 12.0 << true << 15.0;
    // The stock of the day is worked back through the later 5 and 2, and 0.1 + 5 - 2 - 3 need not
    // be 0.1 in doubles. Such a remainder must not be booked as a difference.
    QTest::newRow("count differs by binary noise only") << 0.1 << 0.1 << false << 3.1;
}

// Posts a count dated before two movements already in the books, then checks either that nothing
// at all changed or that stock and history were restated.
void TstPosting::physicalCount()
{
    QFETCH(double, onHandBefore);
    QFETCH(double, counted);
    QFETCH(bool, posted);
    QFETCH(double, onHandAfter);
    addItem(QStringLiteral("A"), QStringLiteral("%1@1").arg(onHandBefore));
    addSupplier(QStringLiteral("SUP"));
    const QDate day(2024, 5, 1);
    // Two days after the count. The item cursor stays on A, and the hand-made sale below relies on
    // that.
    purchase(QStringLiteral("A"), day.addDays(2), 5, QStringLiteral("2"));
    // A sale of 2, as the sale posting leaves it: a lot and a row of type 2.
    PostingTransaction(*m_data, [&] {
        m_data->ItmFile->edit();
        m_data->ItmFile->setValue(KvelItm::QtyOnHand, m_data->ItmFile->fieldByName(KvelItm::QtyOnHand).asFloat() - 2);
        m_data->ItmFile->setValue(KvelItm::LastQty(1), m_data->ItmFile->fieldByName(KvelItm::LastQty(1)).asFloat() - 2);
        m_data->ItmFile->post();
        fillRow(QStringLiteral("A"), day.addDays(3), 2, QStringLiteral("9"), QStringLiteral("S1"), QString(), 2);
        m_data->IcTrn->post();
    });
    const QStringList before = snapshot();
    const int refreshes = m_refreshes;
    PostingTransaction(*m_data, [&] {
        fillRow(QStringLiteral("A"), day, counted, QStringLiteral("1.25"), QStringLiteral("CNT"), QStringLiteral("SUP"), 4);
        PostPhysicalCount();
    });
    // A matching count leaves no row and triggers no refresh, and the row filled in for it is no
    // longer pending: the cursor is back in browse state.
    if (!posted) {
        QCOMPARE(snapshot(), before);
        QCOMPARE(m_refreshes, refreshes);
        QCOMPARE(m_data->IcTrn->state(), TableState::Browse);
        checkBooks();
        return;
    }
    QCOMPARE(stored(KvelItm::TableName, KvelItm::QtyOnHand, QStringLiteral("A")), onHandAfter);
    // The lots from before are replaced by a single one at the count's price and reference. It
    // holds today's 15, while the purchased quantity beside it stays at the 12 that were counted.
    compareSlots(QStringLiteral("A"), QStringLiteral("%1@1.25:CNT").arg(onHandAfter));
    QCOMPARE(stored(KvelItm::TableName, KvelItm::LastPurQty(1), QStringLiteral("A")), counted);
    QCOMPARE(m_refreshes, refreshes + 1);
    checkBooks();
}

void TstPosting::removePurchase_data()
{
    QTest::addColumn<QString>("sold"); // what a sale took from the lot (slot: qty)
    QTest::addColumn<int>("later"); // purchases after it
    QTest::addColumn<QString>("after");

    // The lot has been pushed to slot 2 by the later purchase. It is removed whole and the slots
    // behind it close up.
    QTest::newRow("untouched lot in slot 2 is removed") << "" << 1 << "1@3:L1 4@1:R1";
    // 6 of the 10 were sold, so the lot holds 4 and taking back 10 leaves -6 at its cost. The sale
    // stays on the books against a purchase that is gone.
    QTest::newRow("partly sold lot keeps what was sold") << "6" << 0 << "-6@2:P 4@1:R1";
    QTest::newRow("lot gone from the history") << "gone" << 0 << "-10@2:P 4@1:R1";
}

// Posts a purchase P of 10 at 2 over an opening lot, changes the situation as the row says,
// removes P through a viewer and checks item, supplier, history and the deleted row.
void TstPosting::removePurchase()
{
    QFETCH(QString, sold);
    QFETCH(int, later);
    QFETCH(QString, after);
    addItem(QStringLiteral("A"), QStringLiteral("4@1"));
    addSupplier(QStringLiteral("SUP"));
    purchase(QStringLiteral("A"), QDate(2024, 4, 10), 10, QStringLiteral("2"), QStringLiteral("P"));
    // Read now, while the transaction cursor is still on P; the later purchases move it.
    const qint64 number = m_data->IcTrn->fieldByName(KvelItr::InvTransNo).asInteger();
    for (int i = 1; i <= later; ++i)
        purchase(QStringLiteral("A"), QDate(2024, 4, 11), i, QStringLiteral("3"), QStringLiteral("L%1").arg(i));
    if (!sold.isEmpty()) {
        PostingTransaction(*m_data, [&] {
            m_data->ItmFile->edit();
            if (sold == QLatin1String("gone")) {
                // A lot no longer in the history: its papers changed (as a revision leaves them).
                m_data->ItmFile->setValue(KvelItm::LastRefer(1), QStringLiteral("OTHER"));
            } else {
                // The stock before the sale is 4 + 10 = 14, so selling 6 leaves 4 in the lot and 8
                // in stock. The type 2 row carries the sold quantity as a positive number.
                m_data->ItmFile->setValue(KvelItm::LastQty(1), 10 - sold.toDouble());
                m_data->ItmFile->setValue(KvelItm::QtyOnHand, 14 - sold.toDouble());
                fillRow(QStringLiteral("A"), QDate(2024, 4, 12), sold.toDouble(), QStringLiteral("5"), QStringLiteral("S"),
                    QString(), 2);
                m_data->IcTrn->post();
            }
            m_data->ItmFile->post();
        });
    }
    const double stockBefore = stored(KvelItm::TableName, KvelItm::QtyOnHand, QStringLiteral("A"));
    auto viewer = OpenTable(*m_db, QString::fromLatin1(KvelItr::TableName), QString::fromLatin1(KvelItr::ByItemCode), true);
    // RemovePurchase works on the row the table passed to it stands on, so the viewer is placed on
    // P by its number first.
    QVERIFY(viewer->locate(QString::fromLatin1(KvelItr::InvTransNo), {number}));
    PostingTransaction(*m_data, [&] { RemovePurchase(*viewer); });
    // The full 10 leave the stock whatever has been sold meanwhile: in the partly sold case 8
    // becomes -2.
    QCOMPARE(stored(KvelItm::TableName, KvelItm::QtyOnHand, QStringLiteral("A")), stockBefore - 10);
    // The later purchases bring 1 + 2 + ... + later units at 3.00, or 30000 each in stored form.
    // Nothing of P may remain in either total.
    QCOMPARE(stored(KvelItm::TableName, KvelItm::TotalQtyBought, QStringLiteral("A")), later * (later + 1) / 2.0);
    QCOMPARE(stored(KvelSup::TableName, KvelSup::TotalInvoice, QStringLiteral("SUP")), 30000.0 * later * (later + 1) / 2.0);
    // No lot matches P any more, so the lot now called OTHER is left alone and a negative lot of
    // 10 at P's cost is put in front. The quantities still add up to the stock: -10 + 10 + 4 = 4.
    if (sold == QLatin1String("gone"))
        compareSlots(QStringLiteral("A"), QStringLiteral("-10@2:P 10@2:OTHER 4@1:R1"));
    else
        compareSlots(QStringLiteral("A"), after);
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3")
                                  .arg(from(KvelItr::TableName), q("InvTransNo"))
                                  .arg(number)),
        QStringList{QStringLiteral("0")});
    checkBooks();
}

void TstPosting::removePurchaseOrder()
{
    addItem(QStringLiteral("A"));
    addItem(QStringLiteral("B"));
    Table& items = *m_data->ItmFile;
    for (const char* code : {"A", "B"}) {
        QVERIFY(items.findKey({QString::fromLatin1(code), 0}));
        items.edit();
        // Two orders of 3 each, which are added below, account for the 6 units on order.
        items.setValue(KvelItm::QtyOrdered, 6.0);
        items.post();
    }
    for (Table* t : {m_data->PosFile, m_data->PodFile})
        t->open();
    // Each order has lines for A, B and an item that does not exist. The second one also names a
    // supplier that does not exist, so removal has to cope with both kinds of dangling reference.
    auto addOrder = [&](double number, const QString& supplier) {
        m_data->PosFile->append();
        m_data->PosFile->setValue(KvelPos::PONumber, number);
        m_data->PosFile->setValue(KvelPos::StoreNo, 0);
        m_data->PosFile->setValue(KvelPos::SuppCode, supplier);
        m_data->PosFile->setValue(KvelPos::Amount, QVariant::fromValue(money(QStringLiteral("30"))));
        m_data->PosFile->post();
        int line = 0;
        for (const char* code : {"A", "B", "GONE"}) {
            m_data->PodFile->append();
            m_data->PodFile->setValue(KvelPod::PONumber, number);
            m_data->PodFile->setValue(KvelPod::StoreNo, 0);
            m_data->PodFile->setValue(KvelPod::LineNo, double(++line));
            m_data->PodFile->setValue(KvelPod::ItemCode, QString::fromLatin1(code));
            m_data->PodFile->setValue(KvelPod::Quantity, 3.0);
            m_data->PodFile->post();
        }
    };
    addSupplier(QStringLiteral("SUP"));
    m_data->VenFile->edit();
    m_data->VenFile->setValue(KvelSup::TotalOrders, QVariant::fromValue(money(QStringLiteral("30"))));
    m_data->VenFile->post();
    addOrder(7, QStringLiteral("SUP"));
    addOrder(8, QStringLiteral("DELETED"));
    checkBooks();

    // Zero, text, a fraction and an empty number denote no order. The call returns without an
    // exception and without a change.
    for (const char* number : {"0", "x", "7.5", ""}) {
        const QStringList before = snapshot();
        PostingTransaction(*m_data, [&] { RemovePurchaseOrder(QString::fromLatin1(number), QStringLiteral("0")); });
        QCOMPARE(snapshot(), before);
    }
    // The supplier's 30.00 on order drop to 0 and A goes from 6 to 3, the share of order 8.
    PostingTransaction(*m_data, [&] { RemovePurchaseOrder(QStringLiteral("7"), QStringLiteral("0")); });
    QCOMPARE(stored(KvelSup::TableName, KvelSup::TotalOrders, QStringLiteral("SUP")), 0.0);
    QCOMPARE(stored(KvelItm::TableName, KvelItm::QtyOrdered, QStringLiteral("A")), 3.0);
    checkBooks();
    // The missing supplier does not stop the removal: the items' quantities are released, and both
    // the orders and their lines are gone.
    PostingTransaction(*m_data, [&] { RemovePurchaseOrder(QStringLiteral("8"), QStringLiteral("0")); });
    QCOMPARE(stored(KvelItm::TableName, KvelItm::QtyOrdered, QStringLiteral("B")), 0.0);
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT COUNT(*) FROM %1").arg(from(KvelPos::TableName))),
        QStringList{QStringLiteral("0")});
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT COUNT(*) FROM %1").arg(from(KvelPod::TableName))),
        QStringList{QStringLiteral("0")});
    QCOMPARE(m_refreshes, 0);
    checkBooks();
}

void TstPosting::refusedPostingChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown item") << "unknown item" << "NOPE - Item does not exist.";
    // The item is written before the supplier is looked up, so this refusal comes with a change
    // already made that has to be rolled back.
    QTest::newRow("unknown supplier after the item post") << "unknown supplier" << "GHOST - Vendor does not exist.";
    QTest::newRow("adjustment of an unknown item") << "adjust unknown" << "NOPE - Item does not exist.";
    QTest::newRow("count of an unknown item") << "count unknown" << "NOPE - Item does not exist.";
    QTest::newRow("purchase without a date") << "no date" << "Transaction date is required";
    QTest::newRow("count without a date") << "count no date" << "Transaction date is required";
    QTest::newRow("correction after the purchase") << "correction" << "A - Correction Exist.";
    QTest::newRow("supplier total beyond the currency range") << "total beyond range" << "Floating point overflow";
    QTest::newRow("adjustment value beyond the currency range") << "adjust beyond range" << "Floating point overflow";
    QTest::newRow("removed row gone") << "row gone"
                                      << "Transaction No - 999\rInventory Transaction does not exist.";
}

// Prepares a purchase P, brings about the refusal named by the row, and expects its exact message
// together with unchanged tables, flags, refresh count and cursors.
void TstPosting::refusedPostingChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    addItem(QStringLiteral("A"), QStringLiteral("4@1"));
    addSupplier(QStringLiteral("SUP"));
    purchase(QStringLiteral("A"), QDate(2024, 4, 10), 10, QStringLiteral("2"), QStringLiteral("P"));
    auto viewer = OpenTable(*m_db, QString::fromLatin1(KvelItr::TableName), QString::fromLatin1(KvelItr::ByItemCode), true);
    QVERIFY(viewer->locate(QString::fromLatin1(KvelItr::Reference), {QStringLiteral("P")}));
    if (kind == QLatin1String("correction")) {
        PostingTransaction(*m_data, [&] {
            // The count has the same date as P and differs from the stock of 14, so it is booked
            // and bars the removal of P. It is posted before the snapshot, being part of the
            // starting state.
            fillRow(QStringLiteral("A"), QDate(2024, 4, 10), 1, QStringLiteral("1"), QStringLiteral("CNT"), QString(), 4);
            PostPhysicalCount();
        });
    }
    if (kind == QLatin1String("row gone")) {
        // The viewer's row, changed to a number no longer stored.
        viewer->edit();
        viewer->setValue(KvelItr::InvTransNo, 999);
    }
    const QStringList before = snapshot();
    const int refreshes = m_refreshes;
    // One flag on and one off, so that a posting that merely clears both, or sets both, is
    // noticed.
    SaveConfirmed = true;
    AutoPosting = false;

    QString failure;
    try {
        PostingTransaction(*m_data, [&] {
            if (kind == QLatin1String("unknown item")) {
                fillRow(QStringLiteral("NOPE"), QDate(2024, 5, 1), 1, QStringLiteral("1"), QStringLiteral("X"),
                    QStringLiteral("SUP"), 1);
                PostPurchase(true);
            } else if (kind == QLatin1String("unknown supplier")) {
                fillRow(QStringLiteral("A"), QDate(2024, 5, 1), 1, QStringLiteral("1"), QStringLiteral("X"),
                    QStringLiteral("GHOST"), 1);
                PostPurchase(true);
            } else if (kind == QLatin1String("adjust unknown")) {
                fillRow(QStringLiteral("NOPE"), QDate(2024, 5, 1), 0, QStringLiteral("0"), QStringLiteral("X"), QString(), 3);
                PostAdjustment({1, 0, 0, 0, 0}, {money(QStringLiteral("1")), {}, {}, {}, {}});
            } else if (kind == QLatin1String("count unknown")) {
                fillRow(QStringLiteral("NOPE"), QDate(2024, 5, 1), 1, QStringLiteral("1"), QStringLiteral("X"), QString(), 4);
                PostPhysicalCount();
            } else if (kind == QLatin1String("total beyond range")) {
                // The largest amount a row holds, onto the supplier's 20.00 already invoiced.
                fillRow(QStringLiteral("A"), QDate(2024, 5, 1), 1, QStringLiteral("922337203685460"), QStringLiteral("X"),
                    QStringLiteral("SUP"), 1, QStringLiteral("922337203685460"));
                PostPurchase(true);
            } else if (kind == QLatin1String("adjust beyond range")) {
                fillRow(QStringLiteral("A"), QDate(2024, 5, 1), 0, QStringLiteral("0"), QStringLiteral("X"), QString(), 3);
                // The cost fits the currency range but 10 times it, 9000000000000000, does not, so
                // the value of the slot overflows.
                PostAdjustment({10, 0, 0, 0, 0}, {money(QStringLiteral("900000000000000")), {}, {}, {}, {}});
            } else if (kind == QLatin1String("no date")) {
                fillRow(QStringLiteral("A"), QDate(), 1, QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("SUP"), 1);
                PostPurchase(true);
            } else if (kind == QLatin1String("count no date")) {
                fillRow(QStringLiteral("A"), QDate(), 1, QStringLiteral("1"), QStringLiteral("X"), QString(), 4);
                PostPhysicalCount();
            } else {
                // Serves both "correction" and "row gone": P is refused because of the count, or
                // the changed number 999 finds no stored row.
                RemovePurchase(*viewer);
            }
        });
    } catch (const Exception& e) {
        failure = e.message();
    }
    QCOMPARE(failure, message);
    QCOMPARE(snapshot(), before);
    QCOMPARE(m_refreshes, refreshes);
    QVERIFY(SaveConfirmed);
    QVERIFY(!AutoPosting);
    // The row filled in for the posting must not stay pending, or the next post on that shared
    // cursor could write it.
    for (Table* t : {m_data->ItmFile, m_data->IcTrn, m_data->VenFile})
        QCOMPARE(t->state(), TableState::Browse);
    checkBooks();
}

void TstPosting::trackerRows_data()
{
    QTest::addColumn<bool>("tracking");
    QTest::newRow("tracker on") << true;
    QTest::newRow("tracker off") << false;
}

// Posts one movement of each tracked kind and compares the tracker's text. The quantities 2.5,
// 3.5, 6.5 and 1.5 all end in a half to show the rounding.
void TstPosting::trackerRows()
{
    QFETCH(bool, tracking);
    setTracking(tracking);
    addItem(QStringLiteral("A"));
    addSupplier(QStringLiteral("SUP"));
    purchase(QStringLiteral("A"), QDate(2024, 1, 2), 2.5, QStringLiteral("1234.5678"), QStringLiteral("INV7"));
    purchase(QStringLiteral("A"), QDate(2024, 1, 3), 3.5, QStringLiteral("2"), QStringLiteral("INV8"));
    PostingTransaction(*m_data, [&] {
        fillRow(QStringLiteral("A"), QDate(2024, 1, 4), 0, QStringLiteral("0"), QStringLiteral("ADJ"), QString(), 3);
        // The slots held 3.5 at 2 and 2.5 at 1234.5678, together 6 units worth 3093.4195. They
        // become 7 units worth 7.035, a change of 1 unit and -3086.3845, shown as -$3,086.38.
        PostAdjustment({7, 0, 0, 0, 0}, {money(QStringLiteral("1.005")), {}, {}, {}, {}});
    });
    PostingTransaction(*m_data, [&] {
        // Dated before the other movements, when the stock was 0, so the count of 6.5 is a real
        // difference and is booked.
        fillRow(QStringLiteral("A"), QDate(2024, 1, 1), 6.5, QStringLiteral("3"), QStringLiteral("CNT"), QString(), 4);
        PostPhysicalCount();
    });
    // Bought after the day of the count, so the count does not bar its removal. The message for
    // the addition rounds 1.5 to 2, while the one for the removal shows 1.5 as it is.
    purchase(QStringLiteral("A"), QDate(2024, 2, 1), 1.5, QStringLiteral("2"), QStringLiteral("INV9"));
    auto viewer = OpenTable(*m_db, QString::fromLatin1(KvelItr::TableName), QString::fromLatin1(KvelItr::ByItemCode), true);
    QVERIFY(viewer->locate(QString::fromLatin1(KvelItr::Reference), {QStringLiteral("INV9")}));
    PostingTransaction(*m_data, [&] { RemovePurchase(*viewer); });

    const QStringList rows = m_fixture.client(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 ORDER BY %6")
                                                  .arg(q("Code"), q("Reference"), q("Description"), q("UserName"),
                                                      from(KvelTrk::TableName), q("TransNo")));
    if (!tracking) {
        QCOMPARE(rows, QStringList());
        return;
    }
    // Quantities to the even whole number on a half; amounts with two decimals.
    QCOMPARE(rows,
        QStringList({
            QStringLiteral("411|A|Item Purchase is added. Reference INV7, Qty 2 x $1,234.57|ADMIN"),
            QStringLiteral("411|A|Item Purchase is added. Reference INV8, Qty 4 x $2.00|ADMIN"),
            QStringLiteral("431|A|Item Adjustment is added. Reference ADJ, Qty 1 x -$3,086.38|ADMIN"),
            QStringLiteral("441|A|Item Phy. Inventory is added. Reference CNT, Qty 6 x $3.00|ADMIN"),
            QStringLiteral("411|A|Item Purchase is added. Reference INV9, Qty 2 x $2.00|ADMIN"),
            QStringLiteral("416|A|Item Purchase is removed. Reference INV9, Qty 1.5 x $2.00|ADMIN"),
        }));
}

// Postings run one at a time: while another workstation's posting holds its transaction, a posting
// waits (here for a short time-out, then fails with nothing written) and goes through once it is done.
void TstPosting::postingWaitsForAnotherPosting()
{
    addItem(QStringLiteral("A"));
    addSupplier(QStringLiteral("SUP"));
    // Taken before the other transaction begins, so it describes the committed state both for the
    // comparison and for the retry.
    const QStringList before = snapshot();
    // m_db plays the other workstation. Its transaction stays open across the first purchase.
    m_db->startTransaction();
    if (DbTest::Engine == DatabaseEngine::SQLite) {
        // The time-out is set on the connection that posts, not on the one that holds the lock. It
        // makes the expected failure come after 300 ms.
        QVERIFY(DbTest::run(*m_data->dbKvel, QStringLiteral("PRAGMA busy_timeout = 300")));
    } else {
        // Holding this advisory lock by hand is what makes the posting wait. It belongs to the
        // transaction, so the rollback below releases it.
        QVERIFY(DbTest::run(*m_db, QStringLiteral("SELECT pg_advisory_xact_lock(7340001)")));
        QVERIFY(DbTest::run(*m_data->dbKvel, QStringLiteral("SET lock_timeout = '300ms'")));
    }
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, purchase(QStringLiteral("A"), QDate(2024, 1, 5), 1, QStringLiteral("1")));
    QCOMPARE(snapshot(), before);
    QCOMPARE(m_refreshes, 0);
    // The failed attempt must not leave a transaction open on the posting connection, or the retry
    // could not start its own.
    QVERIFY(!m_data->dbKvel->inTransaction());
    m_db->rollback();
    purchase(QStringLiteral("A"), QDate(2024, 1, 5), 1, QStringLiteral("1"));
    QCOMPARE(stored(KvelItm::TableName, KvelItm::QtyOnHand, QStringLiteral("A")), 1.0);
    QCOMPARE(m_refreshes, 1);
    checkBooks();
}

// A trigger that refuses one write in the middle of a posting: nothing survives, no refresh, the flags
// and the cursors as before.
void TstPosting::failedWriteRollsBack_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("event");

    QTest::newRow("item transaction row") << KvelItr::TableName << "INSERT";
    QTest::newRow("supplier after the item") << KvelSup::TableName << "UPDATE";
    // The tracker has to be on for this case, since the trigger fires only if a tracker row is
    // written. The test does not switch it on and relies on the prepared settings.
    QTest::newRow("tracker row last") << KvelTrk::TableName << "INSERT";
}

// Lets the database itself refuse one write of a purchase, at a point chosen by table and event,
// and checks that the writes made before it are undone as well.
void TstPosting::failedWriteRollsBack()
{
    QFETCH(QString, table);
    QFETCH(QString, event);
    addItem(QStringLiteral("A"), QStringLiteral("4@1"));
    addSupplier(QStringLiteral("SUP"));
    // Created after the item and the supplier have been added, so that the set-up's own writes are
    // not refused.
    if (DbTest::Engine == DatabaseEngine::SQLite) {
        // RAISE(ABORT) undoes only the refused statement and leaves the transaction open in
        // SQLite, so undoing the earlier writes is up to the posting's rollback.
        QVERIFY(DbTest::run(*m_db, QStringLiteral("CREATE TRIGGER fail_write BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'write refused'); END")
                                       .arg(event, SqlDialect::quote(table))));
    } else {
        // PostgreSQL triggers call a function, so one is created first. It raises an error for any
        // row it is called for and needs no RETURN.
        QVERIFY(DbTest::run(*m_db, QStringLiteral("CREATE FUNCTION fail_write() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'write refused'; END $$ LANGUAGE plpgsql")));
        QVERIFY(DbTest::run(*m_db, QStringLiteral("CREATE TRIGGER fail_write BEFORE %1 ON %2 FOR EACH ROW EXECUTE FUNCTION fail_write()")
                                       .arg(event, SqlDialect::quote(table))));
    }
    const QStringList before = snapshot();
    // The opposite of the flags in refusedPostingChangesNothing, so between the two tests each
    // flag has to survive a failure both when on and when off.
    AutoPosting = true;
    bool failed = false;
    try {
        purchase(QStringLiteral("A"), QDate(2024, 8, 8), 5, QStringLiteral("2"));
    } catch (const EDatabaseError& e) {
        // An error of another kind would also be an EDatabaseError. The text check keeps it from
        // counting as the expected one, and the warning shows what it was.
        failed = e.message().contains(QLatin1String("write refused"));
        if (!failed)
            qWarning() << e.message();
    }
    QVERIFY(failed);
    QCOMPARE(snapshot(), before);
    QCOMPARE(m_refreshes, 0);
    QVERIFY(!SaveConfirmed);
    QVERIFY(AutoPosting);
    QVERIFY(!m_data->dbKvel->inTransaction());
    for (Table* t : {m_data->ItmFile, m_data->IcTrn, m_data->VenFile})
        QCOMPARE(t->state(), TableState::Browse);
    // The cursors were re-read: the item shows its stock as stored.
    QCOMPARE(m_data->ItmFile->fieldByName(KvelItm::QtyOnHand).asFloat(), 4.0);
}

// A receipt of many lines from several suppliers, tracker on: every movement and tracker row is
// written once, in the order of the lines, a read of the movements in the middle of the posting sees
// the lines posted so far, the cursor stands on the last row and the suppliers' totals hold. A row
// refused in the middle of the receipt leaves nothing of it.
void TstPosting::longReceiptWritesEveryRowInOrder_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("condition");

    QTest::newRow("all written") << QString() << QString();
    // L150 is the line after which the receipt reads the movements, so the refusal falls right at
    // that point. The quoted column name works in both engines.
    QTest::newRow("movement refused") << KvelItr::TableName << QStringLiteral("NEW.\"Reference\" = 'L150'");
    QTest::newRow("tracker row refused")
        << KvelTrk::TableName << QStringLiteral("NEW.\"Description\" LIKE '%Reference L222,%'");
}

void TstPosting::longReceiptWritesEveryRowInOrder()
{
    QFETCH(QString, table);
    QFETCH(QString, condition);
    // Even, so each of the two suppliers gets 150 lines, and Lines / 2 is a line number inside the
    // receipt.
    constexpr int Lines = 300;
    const QStringList items{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const QStringList suppliers{QStringLiteral("SUP"), QStringLiteral("TWO")};
    for (const QString& code : items)
        addItem(code, QStringLiteral("4@1"));
    for (const QString& code : suppliers)
        addSupplier(code);
    setTracking(true);
    if (!table.isEmpty()) {
        if (DbTest::Engine == DatabaseEngine::SQLite) {
            QVERIFY(DbTest::run(*m_db, QStringLiteral("CREATE TRIGGER fail_write BEFORE INSERT ON %1 WHEN %2 BEGIN "
                                                      "SELECT RAISE(ABORT, 'write refused'); END")
                                           .arg(SqlDialect::quote(table), condition)));
        } else {
            // Here the trigger lets other rows pass, so RETURN NEW is required: a BEFORE trigger
            // that returns NULL would silently skip the insert.
            QVERIFY(DbTest::run(*m_db, QStringLiteral("CREATE FUNCTION fail_write() RETURNS trigger AS $$ BEGIN IF %1 THEN "
                                                      "RAISE EXCEPTION 'write refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                                           .arg(condition)));
            QVERIFY(DbTest::run(*m_db, QStringLiteral("CREATE TRIGGER fail_write BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION fail_write()")
                                           .arg(SqlDialect::quote(table))));
        }
    }
    // Includes the set-up rows but nothing of the receipt, so it is what must be left after a
    // refusal.
    const QStringList before = snapshot();
    qint64 seenMidway = -1;
    QString failure;
    try {
        PostingTransaction(*m_data, [&] {
            for (int i = 0; i < Lines; ++i) {
                // Items rotate by 3, suppliers by 2 and quantities by 4, so neighbouring lines
                // differ in all three and a mixed-up row would show. The reference carries the
                // line number for the checks of order.
                fillRow(items[i % items.size()], QDate(2024, 6, 1 + i % 28), 1 + i % 4, QStringLiteral("2.5"),
                    QStringLiteral("L%1").arg(i), suppliers[i % suppliers.size()], 1);
                PostPurchase(true);
                if (i == Lines / 2) {
                    // Opened on the posting's own connection, since another connection could not
                    // see rows that are not committed yet.
                    const auto rows = OpenTable(*m_data->dbKvel, QString::fromLatin1(KvelItr::TableName),
                        QString::fromLatin1(KvelItr::ByItemCode), true);
                    seenMidway = rows->recordCount();
                }
            }
        });
    } catch (const Exception& e) {
        // Kept and judged after the block, because whether a failure is expected depends on the
        // data row.
        failure = e.message();
    }
    if (!table.isEmpty()) {
        QVERIFY2(failure.contains(QLatin1String("write refused")), qPrintable(failure));
        QCOMPARE(snapshot(), before);
        QCOMPARE(m_refreshes, 0);
        QVERIFY(!m_data->dbKvel->inTransaction());
        for (Table* t : {m_data->ItmFile, m_data->IcTrn, m_data->VenFile})
            QCOMPARE(t->state(), TableState::Browse);
        return;
    }
    // Also catches an unexpected refusal in the "all written" case and prints its message.
    QCOMPARE(failure, QString());
    // The three rows that brought the items' stock in, and the lines up to the one that read.
    QCOMPARE(seenMidway, qint64(items.size() + Lines / 2 + 1));
    QCOMPARE(m_refreshes, 1);

    // In row order: the lines' references and ascending numbers, movements and tracker rows alike.
    const QStringList movements = m_fixture.client(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = 1 ORDER BY %5")
                                                       .arg(q("Reference"), q("InvTransNo"), from(KvelItr::TableName),
                                                           q("Type"), q("_rid")));
    const QStringList trackerRows = m_fixture.client(QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %5")
                                                         .arg(q("Reference"), q("Description"), q("TransNo"),
                                                             from(KvelTrk::TableName), q("_rid")));
    QCOMPARE(movements.size(), Lines);
    QCOMPARE(trackerRows.size(), Lines);
    qint64 lastNumber = 0, lastTrackerNumber = 0;
    for (int i = 0; i < Lines; ++i) {
        const QStringList movement = movements[i].split(QLatin1Char('|'));
        QCOMPARE(movement.value(0), QStringLiteral("L%1").arg(i));
        // Numbers must rise strictly, which rules out duplicates; gaps are allowed.
        QVERIFY(movement.value(1).toLongLong() > lastNumber);
        lastNumber = movement.value(1).toLongLong();
        const QStringList tracked = trackerRows[i].split(QLatin1Char('|'));
        QCOMPARE(tracked.value(0), items[i % items.size()]);
        // The comma ends the number, so "Reference L1," is not found in the text for L10 or L100.
        QVERIFY2(tracked.value(1).contains(QStringLiteral("Reference L%1,").arg(i)), qPrintable(tracked.value(1)));
        QVERIFY(tracked.value(2).toLongLong() > lastTrackerNumber);
        lastTrackerNumber = tracked.value(2).toLongLong();
    }
    // The cursor stands on the last line as written, and reads the same after a refresh.
    Table& rows = *m_data->IcTrn;
    QCOMPARE(rows.fieldByName(KvelItr::Reference).asString(), QStringLiteral("L%1").arg(Lines - 1));
    QCOMPARE(rows.fieldByName(KvelItr::InvTransNo).asInteger(), lastNumber);
    // Compared as a variant, so the value the cursor holds must equal the one read back in type as
    // well as in day.
    const QVariant date = rows.value(KvelItr::Date);
    rows.refresh();
    QCOMPARE(rows.fieldByName(KvelItr::Reference).asString(), QStringLiteral("L%1").arg(Lines - 1));
    QCOMPARE(rows.value(KvelItr::Date), date);
    // Each supplier has every other line, at 2.50 a unit.
    double units[2] = {0, 0};
    for (int i = 0; i < Lines; ++i)
        units[i % 2] += 1 + i % 4;
    for (int s = 0; s < 2; ++s)
        QCOMPARE(stored(KvelSup::TableName, KvelSup::TotalInvoice, suppliers[s]), units[s] * 2.5 * 10000);
    checkBooks();
}

// Provides a main with a QCoreApplication and without the GUI, so the tests also run where there
// is no display.
QTEST_GUILESS_MAIN(TstPosting)
#include "tst_posting.moc"
