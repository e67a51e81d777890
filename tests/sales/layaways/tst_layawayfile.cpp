// The layaway file on a shop of its own (SQLite, or the test command's PostgreSQL cluster): the amounts
// shown (checked with Python's decimal module), the filter and the locate, and the cancel, activate and
// delete of a layaway read back through the engine's own client, with the sale posting's checker after
// every change: quantities on layaway, the clients' orders, no line without its layaway. A change is
// refused by a trigger halfway and leaves every table as it was; a layaway another workstation changed
// after the window read it is not given back twice; workstations killed in the middle of a change and
// two workstations at once keep the books.
#include "Dialogs.h"
#include "Exceptions.h"
#include "LayawayFile.h"
#include "ProgramSettings.h"
#include "SalePostingSupport.h"
#include "SaleTestBase.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

namespace {

using DbTest::from;

// Table and column names are spliced into the SQL through arg(), so columns are quoted here and
// tables come from DbTest::from().
QString q(const QString& name)
{
    return SqlDialect::quote(name);
}

// Booleans come back from rows() as text in the engine's own form: 1 and 0 on SQLite, t and f on
// PostgreSQL. Expected rows are built with this so that one comparison serves both engines.
QString b(bool on)
{
    return DbTest::Engine == DatabaseEngine::SQLite ? QString::number(int(on)) : QString::fromLatin1(on ? "t" : "f");
}

// Python's decimal module: the expression's value with two decimals.
QString decimalOracle(const QString& expression)
{
    // quantize gives the result exactly two decimals, so 70 prints as "70.00" and compares as text
    // with what cents() returns.
    const QString program = QStringLiteral("from decimal import Decimal as D\nprint((%1).quantize(D('0.01')))\n").arg(expression);
    QProcess python;
    // The expression is passed as a program argument, without a shell, so its quotes and brackets
    // need no escaping. python3 has to be on the path.
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), program});
    // A python3 that does not start, takes over 30 seconds or exits with an error marks the test
    // as failed. qFail does not leave the calling test, so the empty string goes back and the test
    // runs on with it.
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        QTest::qFail("python3 failed", __FILE__, __LINE__);
        return {};
    }
    // print ends its output with a newline; trimmed() removes it, or no comparison would match.
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// raw() counts ten-thousandths: 114.98 is held as 1149800, and dividing by 10000 gives "114.98".
// Two decimals are enough because the amounts in amounts_data have no more.
QString cents(Currency c)
{
    return QString::number(double(c.raw()) / 10000.0, 'f', 2);
}

// The one client that seedLayaway puts on file. A layaway with any other telephone has no client,
// which two of the tests rely on.
const QString Phone = QStringLiteral("5550001");

} // namespace

// Each test seeds layaways through m_shop, opens a LayawayFile on the same data, scripts the
// user's answers and runs a change. The result is then read with SQL through m_shop rather than
// from the window, so a change that only looks done on screen is caught.
class TstLayawayFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init and cleanup around each test function and around each row of its data, so
    // no row sees the layaways of another.
    void init();
    void cleanup();

    void amounts_data();
    void amounts();
    void clientAndDeposits();
    void filterAndLocate();
    void cancelAndActivateBack();
    void codelessLineMissingItemAndClient();
    void deleteStates_data();
    void deleteStates();
    void deleteWithoutRight();
    void noChangesNothing_data();
    void noChangesNothing();
    void flagsComeBack_data();
    void flagsComeBack();
    void triggerRefusesSecondItem_data();
    void triggerRefusesSecondItem();
    void changedOnAnotherWorkstation_data();
    void changedOnAnotherWorkstation();

private:
    // Items A and B, the client, layaway 40 of A x3 and B x1 for 100 + 5 + 9.98 with deposits of 50 and 20.
    void seedLayaway(int controlNo = 40, const QString& telephone = Phone);
    std::unique_ptr<LayawayFile> openFile();
    QStringList books() const; // the rows the changes touch, sorted
    QStringList layawayRows() const;

    SaleShop m_shop;
    // Counted by the refresh callback that openFile hands over. The tests expect 1 after a cancel
    // that is done, 1 after a change the trigger refused, and 0 when the user answered no.
    int m_refreshes = 0;
};

void TstLayawayFile::init()
{
    KVEL_FRESH_DATABASE(m_shop.fixture);
    ProgramVariant = 1;
    m_shop.setUp();
    m_refreshes = 0;
    // Both rights are granted at first; a test that wants a refusal takes one away before
    // openFile, which is where the rights are read.
    m_shop.setRight(KvelUsr::LayDelete, true);
    m_shop.setRight(KvelUsr::LayCancel, true);
}

void TstLayawayFile::cleanup()
{
    m_shop.tearDown();
}

void TstLayawayFile::seedLayaway(int controlNo, const QString& telephone)
{
    // An empty item table means this is the first call in the test. Later calls add only another
    // layaway, so the quantities of 40, 41 and 42 add up on the same two items and the same
    // client.
    if (m_shop.number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(from(KvelItm::TableName))) == 0) {
        m_shop.addItem(QStringLiteral("A"), QStringLiteral("10@2"));
        m_shop.addItem(QStringLiteral("B"), QStringLiteral("5@3"));
        m_shop.addClient(Phone);
    }
    // The layaway is added first, with the same control number and totals as the sale that
    // follows.
    m_shop.addLayaway(controlNo, telephone, QStringLiteral("100"), QStringLiteral("5"), QStringLiteral("9.98"));
    // The lines make up the subtotal: 3 x 25 + 1 x 25 = 100. With the taxes the layaway comes to
    // 114.98, the figure the client's orders are checked against.
    m_shop.sell({.kind = SaleKind::NewLayaway, .telephone = telephone, .controlNo = QString::number(controlNo),
        .lines = {{.code = QStringLiteral("A"), .qty = 3, .price = QStringLiteral("25")},
            {.code = QStringLiteral("B"), .qty = 1, .price = QStringLiteral("25")}},
        .subTotal = QStringLiteral("100"), .gst = QStringLiteral("5"), .pst = QStringLiteral("9.98"),
        .deposit = QStringLiteral("50")});
    // The second deposit brings the payments to 70 and leaves 114.98 - 70 = 44.98, which is the
    // deposit the pickups in later tests hand over.
    m_shop.sell({.kind = SaleKind::LayawayPayment, .telephone = telephone, .controlNo = QString::number(controlNo),
        .deposit = QStringLiteral("20")});
}

std::unique_ptr<LayawayFile> TstLayawayFile::openFile()
{
    // Read again first, so that a right changed with setRight just before is the one
    // ReadLayawayRights sees.
    m_shop.data->UsrFile->refresh();
    // The setup borrows m_shop's data and the callback captures this test object. The caller keeps
    // the file in a local variable, so it is gone before cleanup tears the shop down.
    auto file = std::make_unique<LayawayFile>(LayawayFileSetup{.data = m_shop.data.get(),
        .variant = 1,
        .rights = ReadLayawayRights(*m_shop.data->UsrFile),
        .refresh = [this] { ++m_refreshes; }});
    // After open() the filter is on and the window already stands on an active layaway, so tests
    // with a single layaway run their change without a locate.
    file->open();
    return file;
}

// The tracking table is left out on purpose: a cancel followed by an activation leaves two more
// rows there, although the four tables here are back as they were. Where nothing at all may
// change, the tests compare dump() instead.
QStringList TstLayawayFile::books() const
{
    QStringList all;
    for (const char* table : {KvelItm::TableName, KvelCus::TableName, KvelLay::TableName, KvelLyd::TableName}) {
        QStringList rows = m_shop.rows(QStringLiteral("SELECT * FROM %1").arg(from(table)));
        // The query has no ORDER BY, and an updated row may come back in another place, so the
        // rows are sorted before they are compared. The table's name goes ahead of them to keep
        // the tables apart.
        std::sort(rows.begin(), rows.end());
        all << QString::fromLatin1(table) << rows;
    }
    return all;
}

// One text per layaway, with number, completed and cancelled joined by bars. A cancelled layaway
// 40 reads "40|0|1" on SQLite and "40|f|t" on PostgreSQL.
QStringList TstLayawayFile::layawayRows() const
{
    return m_shop.rows(QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %1")
                           .arg(q(KvelLay::ControlNo), q(KvelLay::Completed), q(KvelLay::Cancelled), from(KvelLay::TableName)));
}

// Total, deposits and balance from the header and from a grid row, against Python's decimal module.
void TstLayawayFile::amounts_data()
{
    QTest::addColumn<QStringList>("totals");   // SubTotal, TotalGST, TotalPST
    QTest::addColumn<QStringList>("deposits"); // Deposit1..9, Deposit0; "" null
    // Total 100 + 5 + 9.98 = 114.98, paid 70, balance 44.98.
    QTest::newRow("two deposits") << QStringList {"100", "5", "9.98"}
                                  << QStringList {"50", "20", "", "", "", "", "", "", "", ""};
    // Nulls count as zero in totals and deposits, and an empty slot does not end the sum: 11.00 in
    // total, 3.33 + 1.11 = 4.44 paid, balance 6.56.
    QTest::newRow("null slots between") << QStringList {"10.01", "", "0.99"}
                                        << QStringList {"", "3.33", "", "", "1.11", "", "", "", "", ""};
    // All ten slots are added up: 9 x 10 + 123.45 = 213.45 paid of 1149.75, which leaves 936.30.
    QTest::newRow("beyond nine in Deposit0")
        << QStringList {"1000", "50", "99.75"}
        << QStringList {"10", "10", "10", "10", "10", "10", "10", "10", "10", "123.45"};
    // Paying more than the total gives a negative balance, 10 - 12.50 = -2.50, and it is not cut
    // off at zero.
    QTest::newRow("paid over") << QStringList {"10", "", ""} << QStringList {"12.5", "", "", "", "", "", "", "", "", ""};
}

void TstLayawayFile::amounts()
{
    QFETCH(QStringList, totals);
    QFETCH(QStringList, deposits);
    // An empty text becomes a null field for the program but a plain 0 for Python, so the
    // comparison shows that nulls are counted as zero.
    auto value = [](const QString& t) { return t.isEmpty() ? QVariant() : QVariant::fromValue(money(t)); };
    auto dec = [](const QString& t) { return QStringLiteral("D('%1')").arg(t.isEmpty() ? QStringLiteral("0") : t); };
    // The row is written straight into the table, without a sale, because sales could not easily
    // leave gaps between the deposit slots.
    Table& lay = *m_shop.data->LayFile;
    lay.append();
    lay.setValue(KvelLay::ControlNo, 7);
    lay.setValue(KvelLay::SubTotal, value(totals[0]));
    lay.setValue(KvelLay::TotalGST, value(totals[1]));
    lay.setValue(KvelLay::TotalPST, value(totals[2]));
    // The list starts at index 0 with Deposit1, so index 8 is Deposit9; Deposit0 comes last, at
    // index 9.
    for (int k = 1; k <= 9; ++k)
        lay.setValue(KvelLay::Deposit(k), value(deposits[k - 1]));
    lay.setValue(KvelLay::Deposit0, value(deposits[9]));
    lay.post();

    QStringList totalTerms, depositTerms;
    for (const QString& t : totals)
        totalTerms << dec(t);
    for (const QString& t : deposits)
        depositTerms << dec(t);
    const QString total = decimalOracle(totalTerms.join(u'+'));
    const QString paid = decimalOracle(depositTerms.join(u'+'));
    // The balance is worked out by Python from the single terms, not from the two results above.
    // The brackets make the minus apply to all the deposits.
    const QString balance = decimalOracle(QStringLiteral("(%1) - (%2)").arg(totalTerms.join(u'+'), depositTerms.join(u'+')));

    const auto file = openFile();
    QVERIFY(file->LocateLayaway(7, 0, true));
    const LayawayAmounts a = file->amounts();
    QCOMPARE(cents(a.total), total);
    QCOMPARE(cents(a.payments), paid);
    QCOMPARE(cents(a.balance), balance);

    // LayawayAmountsOf goes by position: the three totals, then Deposit1 to Deposit9, then
    // Deposit0, thirteen values in all. A grid query that feeds it has to keep this order.
    QVariantList row {value(totals[0]), value(totals[1]), value(totals[2])};
    for (const QString& t : deposits)
        row << value(t);
    const LayawayAmounts fromRow = LayawayAmountsOf(row);
    QCOMPARE(cents(fromRow.total), total);
    QCOMPARE(cents(fromRow.payments), paid);
    QCOMPARE(cents(fromRow.balance), balance);
}

// The client by telephone and store, or nothing; the deposit buttons by their receipt numbers.
void TstLayawayFile::clientAndDeposits()
{
    seedLayaway(40);
    seedLayaway(41);
    // Layaway 41 gets a telephone that no client has, while 40 keeps the seeded one.
    QVERIFY(DbTest::run(*m_shop.db, QStringLiteral("UPDATE %1 SET %2 = '5559999' WHERE %3 = 41")
                                        .arg(from(KvelLay::TableName), q(KvelLay::Telephone), q(KvelLay::ControlNo))));
    const auto file = openFile();
    QVERIFY(file->LocateLayaway(40, 0, false));
    LayawayClient c = file->client();
    QVERIFY(c.found);
    QCOMPARE(c.text(KvelCus::Name), QStringLiteral("Client"));
    QCOMPARE(c.text(KvelCus::Telephone1), Phone);
    // The seeding posted two sales under control number 40, the new layaway and then the payment,
    // so the receipts in ascending order belong to deposits 1 and 2. The sales table holds the
    // control number as text, hence the quotes around 40.
    const QStringList receipts = m_shop.rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '40' ORDER BY %1")
                                                 .arg(q(KvelSal::ReceiptNo), from(KvelSal::TableName), q(KvelSal::ControlNo)));
    QCOMPARE(receipts.size(), 2);
    QCOMPARE(file->transNo(1), receipts[0]);
    QCOMPARE(file->transNo(2), receipts[1]);
    // A slot without a deposit gives an empty receipt number, not an error.
    for (int k = 3; k <= 9; ++k)
        QCOMPARE(file->transNo(k), QString());
    QVERIFY(file->mayCancel());

    QVERIFY(file->LocateLayaway(41, 0, false));
    c = file->client();
    // A missing client has to come back with no fields at all; anything left over from layaway 40
    // would show the wrong person's data.
    QVERIFY(!c.found);
    QVERIFY(c.fields.isEmpty());
}

// The filter hides cancelled and completed layaways; the locate with ClearFilter finds them; an unknown
// number says so and leaves the window where it was.
void TstLayawayFile::filterAndLocate()
{
    seedLayaway(40);
    seedLayaway(41);
    seedLayaway(42);
    // 41 cancelled, 42 completed by its pickup.
    QVERIFY(DbTest::run(*m_shop.db, QStringLiteral("UPDATE %1 SET %2 = TRUE WHERE %3 = 41")
                                        .arg(from(KvelLay::TableName), q(KvelLay::Cancelled), q(KvelLay::ControlNo))));
    // The last 44.98 completes layaway 42. Layaway 41 above had only its flag set by SQL, with no
    // goods given back, so this test looks at the list and the filter and not at the books.
    m_shop.sell({.kind = SaleKind::LayawayPickup, .telephone = Phone, .controlNo = QStringLiteral("42"),
        .lines = m_shop.layawayLines(42), .subTotal = QStringLiteral("100"), .gst = QStringLiteral("5"),
        .pst = QStringLiteral("9.98"), .deposit = QStringLiteral("44.98")});
    const auto file = openFile();
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QVERIFY(file->filterOn());
    QCOMPARE(file->filterText(), QStringLiteral("Active Layaways only"));
    // Of the three layaways only 40 is neither cancelled nor completed.
    QCOMPARE(file->LayFile().recordCount(), 1);
    QCOMPARE(file->controlNo(), 40);

    // Without ClearFilter a hidden layaway counts as not found: one message, and the window stays
    // on 40.
    QVERIFY(!file->LocateLayaway(41, 0, false));
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).text, QStringLiteral("Layaway not found"));
    QCOMPARE(file->controlNo(), 40);

    // With ClearFilter the filter is taken off to reach the completed layaway, and it stays off
    // afterwards.
    QVERIFY(file->LocateLayaway(42, 0, true));
    QVERIFY(!file->filterOn());
    QCOMPARE(file->filterText(), QStringLiteral("All Layaways"));
    QCOMPARE(file->controlNo(), 42);
    QVERIFY(!file->mayCancel());
    // A completed layaway can be neither cancelled nor activated, and the user is not asked: the
    // request count below goes from 1 to 2 through the failed locate of 99 alone.
    QCOMPARE(file->CancelActivateLayaway(), LayawayChange::Unchanged);

    QVERIFY(!file->LocateLayaway(99, 0, true));
    QCOMPARE(user.requests().size(), 2);
    QCOMPARE(file->controlNo(), 42);

    // Switching the filter on hides the completed 42 the window was standing on, so it has to move
    // to the one layaway left, 40.
    file->BtnFilterClick();
    QVERIFY(file->filterOn());
    QCOMPARE(file->controlNo(), 40);
    QCOMPARE(file->LayFile().recordCount(), 1);
}

// A cancel gives back 3 of A, 1 of B and the total on the client, and completes both lines; the
// activation takes all of it again: the rows are as before.
void TstLayawayFile::cancelAndActivateBack()
{
    seedLayaway();
    const QStringList before = books();
    const double ordersBefore = m_shop.number(QStringLiteral("SELECT %1 FROM %2").arg(q(KvelCus::TotalOrders), from(KvelCus::TableName)));
    // The money column is read here in its stored ten-thousandths: 114.98 x 10000. It is the whole
    // total, not lowered by the 70 already paid in.
    QCOMPARE(ordersBefore, 1149800.0);
    const auto file = openFile();
    ScriptedDialogAnswerer user;
    // The answer is queued before the call because the question is asked, and has to be answered,
    // inside it.
    user.press('Y');
    QCOMPARE(file->CancelActivateLayaway(), LayawayChange::Done);
    QCOMPARE(user.requests().at(0).caption, QStringLiteral("Confirmation"));
    QCOMPARE(user.requests().at(0).text, QStringLiteral("Are you sure to cancel this layaway?"));
    QCOMPARE(m_shop.itemValue(QStringLiteral("A"), KvelItm::QtyLayAway).toDouble(), 0.0);
    QCOMPARE(m_shop.itemValue(QStringLiteral("B"), KvelItm::QtyLayAway).toDouble(), 0.0);
    QCOMPARE(m_shop.number(QStringLiteral("SELECT %1 FROM %2").arg(q(KvelCus::TotalOrders), from(KvelCus::TableName))), 0.0);
    QCOMPARE(m_shop.rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(q(KvelLyd::Completed), from(KvelLyd::TableName), q(KvelLyd::LineNo))),
        (QStringList {b(true), b(true)}));
    // Cancelling completes the lines but not the layaway itself: its completed flag stays false
    // and only the cancelled flag is set.
    QCOMPARE(layawayRows(), QStringList {QStringLiteral("40|%1|%2").arg(b(false), b(true))});
    // The change leaves one tracking row with code 804 and the control number as its reference.
    QCOMPARE(m_shop.rows(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = 804")
                             .arg(q(KvelTrk::Reference), q(KvelTrk::Code), from(KvelTrk::TableName), q(KvelTrk::Code))),
        QStringList {QStringLiteral("40|804")});
    QCOMPARE(m_refreshes, 1);
    m_shop.checkBooks();
    // Cancelled: hidden by the filter; shown again with it off.
    QVERIFY(file->LocateLayaway(40, 0, true));

    // The same method works both ways. On a cancelled layaway it asks about activating, so it
    // needs an answer of its own.
    user.press('Y');
    QCOMPARE(file->CancelActivateLayaway(), LayawayChange::Done);
    QCOMPARE(user.requests().at(1).text, QStringLiteral("Are you sure to activate this layaway?"));
    // Comparing whole rows also covers the flags of the lines and of the layaway, not just the
    // quantities and the client's orders.
    QCOMPARE(books(), before);
    // The activation is tracked under 804 as well, so the code alone does not tell it from the
    // cancel.
    QCOMPARE(m_shop.number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 804").arg(from(KvelTrk::TableName), q(KvelTrk::Code))), 2.0);
    // No dialog came up beyond the ones the test had an answer for.
    QCOMPARE(user.unexpected(), 0);
    m_shop.checkBooks();
}

// A line without an item code completes without touching an item; an item deleted since and a client
// that is not on file are skipped.
void TstLayawayFile::codelessLineMissingItemAndClient()
{
    m_shop.addItem(QStringLiteral("A"), QStringLiteral("10@2"));
    m_shop.addItem(QStringLiteral("GONE"), QStringLiteral("1@1"));
    m_shop.addLayaway(50, QStringLiteral("5558888"), QStringLiteral("30"));
    // Three kinds of line in one layaway: one without a code, one for an item that stays, and one
    // for an item deleted after the sale. The change must get past the first and the last and
    // still give back A.
    m_shop.sell({.kind = SaleKind::NewLayaway, .controlNo = QStringLiteral("50"),
        .lines = {{.code = QString(), .qty = 2}, {.code = QStringLiteral("A"), .qty = 1}, {.code = QStringLiteral("GONE"), .qty = 1}},
        .subTotal = QStringLiteral("30"), .deposit = QStringLiteral("5")});
    QVERIFY(DbTest::run(*m_shop.db, QStringLiteral("DELETE FROM %1 WHERE %2 = 'GONE'").arg(from(KvelItm::TableName), q(KvelItm::Code))));
    // Set after the sale, so that when the cancel looks for the client the layaway names a
    // telephone with nobody on file.
    QVERIFY(DbTest::run(*m_shop.db, QStringLiteral("UPDATE %1 SET %2 = '5558888' WHERE %3 = 50")
                                        .arg(from(KvelLay::TableName), q(KvelLay::Telephone), q(KvelLay::ControlNo))));
    const auto file = openFile();
    ScriptedDialogAnswerer user;
    user.press('Y');
    QCOMPARE(file->CancelActivateLayaway(), LayawayChange::Done);
    QCOMPARE(m_shop.itemValue(QStringLiteral("A"), KvelItm::QtyLayAway).toDouble(), 0.0);
    // All three lines are completed, including the two that had no item to give back to.
    QCOMPARE(m_shop.number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NOT %2").arg(from(KvelLyd::TableName), q(KvelLyd::Completed))), 0.0);
    m_shop.checkBooks();
    // Cancelled, it left the filtered list.
    QVERIFY(!file->hasLayaway());
    // The cancel took the only layaway out of the filtered list, so the delete can reach it only
    // with the filter off.
    QVERIFY(file->LocateLayaway(50, 0, true));
    user.press('Y');
    QCOMPARE(file->DeleteLayaway(), LayawayChange::Done);
    QCOMPARE(m_shop.number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(from(KvelLyd::TableName))), 0.0);
    // Still 0 and not -1: deleting a cancelled layaway does not give its goods back again.
    QCOMPARE(m_shop.itemValue(QStringLiteral("A"), KvelItm::QtyLayAway).toDouble(), 0.0);
    QCOMPARE(user.unexpected(), 0);
    m_shop.checkBooks();
}

// A delete gives back only for an active layaway; a cancelled or completed one has given back already.
void TstLayawayFile::deleteStates_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("active") << "active";
    QTest::newRow("cancelled") << "cancelled";
    QTest::newRow("completed") << "completed";
}

// The three states have to end in the same books, because the goods of layaway 40 are given back
// exactly once, by the cancel, by the pickup or by the delete itself.
void TstLayawayFile::deleteStates()
{
    QFETCH(QString, state);
    seedLayaway(40);
    seedLayaway(41); // stays, with its own 3 of A and 1 of B
    auto file = openFile();
    ScriptedDialogAnswerer user;
    if (state == QLatin1String("cancelled")) {
        user.press('Y');
        QVERIFY(file->LocateLayaway(40, 0, false));
        QCOMPARE(file->CancelActivateLayaway(), LayawayChange::Done);
    } else if (state == QLatin1String("completed")) {
        m_shop.sell({.kind = SaleKind::LayawayPickup, .telephone = Phone, .controlNo = QStringLiteral("40"),
            .lines = m_shop.layawayLines(40), .subTotal = QStringLiteral("100"), .gst = QStringLiteral("5"),
            .pst = QStringLiteral("9.98"), .deposit = QStringLiteral("44.98")});
        // The pickup was posted outside the window, which has to read its tables again to see
        // layaway 40 as completed.
        file->refreshData();
    }
    // A cancelled or completed layaway is hidden by the filter, so the locate has to clear it.
    QVERIFY(file->LocateLayaway(40, 0, true));
    user.press('Y');
    QCOMPARE(file->DeleteLayaway(), LayawayChange::Done);
    QCOMPARE(user.requests().last().text, QStringLiteral("Are you sure to delete?"));
    QCOMPARE(layawayRows(), QStringList {QStringLiteral("41|%1|%2").arg(b(false), b(false))});
    QCOMPARE(m_shop.number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 40").arg(from(KvelLyd::TableName), q(KvelLyd::ControlNo))), 0.0);
    // What is left on layaway is layaway 41's.
    QCOMPARE(m_shop.itemValue(QStringLiteral("A"), KvelItm::QtyLayAway).toDouble(), 3.0);
    // Both layaways together held 6 of A and 2 of B. Giving layaway 40 back twice would leave 0 of
    // each instead of 3 and 1.
    QCOMPARE(m_shop.itemValue(QStringLiteral("B"), KvelItm::QtyLayAway).toDouble(), 1.0);
    // The client started with 2 x 114.98 = 229.96 in orders and keeps the 114.98 of layaway 41.
    QCOMPARE(m_shop.number(QStringLiteral("SELECT %1 FROM %2").arg(q(KvelCus::TotalOrders), from(KvelCus::TableName))), 1149800.0);
    // A delete is tracked once under code 803, whichever state the layaway was in.
    QCOMPARE(m_shop.rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 803").arg(q(KvelTrk::Reference), from(KvelTrk::TableName), q(KvelTrk::Code))),
        QStringList {QStringLiteral("40")});
    QCOMPARE(user.unexpected(), 0);
    m_shop.checkBooks();
    // Both parts of the key are compared, control number and store, so a line whose layaway exists
    // only in another store also counts as loose.
    QCOMPARE(m_shop.number(QStringLiteral("SELECT COUNT(*) FROM %1 d WHERE NOT EXISTS (SELECT 1 FROM %2 l WHERE l.%3 = d.%3 AND l.%4 = d.%4)")
                               .arg(from(KvelLyd::TableName), from(KvelLay::TableName), q(KvelLay::ControlNo), q(KvelLay::StoreNo))),
        0.0);
}

// Without "LayDelete" the menu's delete runs until the layaway itself is refused: the refusal, then the
// error, and nothing changed.
void TstLayawayFile::deleteWithoutRight()
{
    seedLayaway();
    m_shop.setRight(KvelUsr::LayDelete, false);
    // Taken before the file is opened, so the comparison at the end also shows that opening writes
    // nothing.
    const QStringList before = m_shop.dump();
    const auto file = openFile();
    QVERIFY(!file->rights().remove);
    ScriptedDialogAnswerer user;
    // This answers the confirmation; the refusal and the error after it are only messages and are
    // acknowledged by the setting below.
    user.press('Y');
    user.setAcknowledgeMessages(true);
    QCOMPARE(file->DeleteLayaway(), LayawayChange::Failed);
    QCOMPARE(user.requests().size(), 3);
    QCOMPARE(user.requests().at(1).text, QStringLiteral("You do NOT have permission to delete."));
    QCOMPARE(user.requests().at(2).caption, QStringLiteral("Error"));
    QCOMPARE(user.requests().at(2).dlgType, QStringLiteral("H"));
    QCOMPARE(user.requests().at(2).lines(), (QStringList {QStringLiteral("Operation aborted"), QStringLiteral("Layaway not deleted.")}));
    QCOMPARE(m_shop.dump(), before);
    QCOMPARE(file->controlNo(), 40);
    // The failed delete must not leave its transaction open, or the next change on this connection
    // would become part of it.
    QVERIFY(!m_shop.data->dbKvel->inTransaction());
}

void TstLayawayFile::noChangesNothing_data()
{
    QTest::addColumn<bool>("removing");
    QTest::newRow("delete") << true;
    QTest::newRow("cancel") << false;
}

void TstLayawayFile::noChangesNothing()
{
    QFETCH(bool, removing);
    seedLayaway();
    const QStringList before = m_shop.dump();
    const auto file = openFile();
    ScriptedDialogAnswerer user;
    user.press('N');
    // A no at the confirmation is reported as Declined, apart from Failed and from Unchanged,
    // where there was nothing to change.
    QCOMPARE(removing ? file->DeleteLayaway() : file->CancelActivateLayaway(), LayawayChange::Declined);
    QCOMPARE(m_shop.dump(), before);
    QCOMPARE(m_refreshes, 0);
}

// The two posting flags have their values back after each change, also after a failed one.
void TstLayawayFile::flagsComeBack_data()
{
    QTest::addColumn<bool>("saveConfirmed");
    QTest::addColumn<bool>("autoPosting");
    QTest::addColumn<bool>("fail");
    QTest::newRow("both off") << false << false << false;
    QTest::newRow("both on") << true << true << false;
    // Different values for the two flags show a mix-up between them, which the rows with equal
    // values would let through.
    QTest::newRow("confirmed only") << true << false << false;
    QTest::newRow("both off, failed") << false << false << true;
}

void TstLayawayFile::flagsComeBack()
{
    QFETCH(bool, saveConfirmed);
    QFETCH(bool, autoPosting);
    QFETCH(bool, fail);
    seedLayaway();
    // Taking away LayDelete is what makes the change fail, so the failing row has to run the
    // delete and not the cancel.
    if (fail)
        m_shop.setRight(KvelUsr::LayDelete, false);
    const auto file = openFile();
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // Both flags are global, so they are set last, after seeding and opening, to be sure the
    // change finds these values.
    SaveConfirmed = saveConfirmed;
    AutoPosting = autoPosting;
    user.press('Y');
    QCOMPARE(fail ? file->DeleteLayaway() : file->CancelActivateLayaway(), fail ? LayawayChange::Failed : LayawayChange::Done);
    QCOMPARE(SaveConfirmed, saveConfirmed);
    QCOMPARE(AutoPosting, autoPosting);
}

// A trigger refuses the write of item B, the second line's: the message, and every table as it was.
void TstLayawayFile::triggerRefusesSecondItem_data()
{
    QTest::addColumn<bool>("removing");
    QTest::newRow("cancel") << false;
    QTest::newRow("delete") << true;
}

// Item A is written before the trigger stops item B, so at the failure half of the goods are given
// back. The unchanged dump shows that this half was rolled back too.
void TstLayawayFile::triggerRefusesSecondItem()
{
    QFETCH(bool, removing);
    seedLayaway();
    Database& db = *m_shop.db;
    const QString items = from(KvelItm::TableName);
    if (DbTest::Engine == DatabaseEngine::SQLite) {
        QVERIFY(DbTest::run(db, QStringLiteral("CREATE TRIGGER refuseB BEFORE UPDATE ON %1 WHEN NEW.%2 = 'B' "
                                               "BEGIN SELECT RAISE(ABORT, 'item B refused'); END").arg(items, q(KvelItm::Code))));
    } else {
        // A PostgreSQL trigger cannot hold its statements itself as the SQLite one does; it needs
        // a function, created first.
        QVERIFY(DbTest::run(db, QStringLiteral("CREATE FUNCTION refuseb() RETURNS trigger AS $$ BEGIN "
                                               "RAISE EXCEPTION 'item B refused'; END $$ LANGUAGE plpgsql")));
        QVERIFY(DbTest::run(db, QStringLiteral("CREATE TRIGGER refuseb BEFORE UPDATE ON %1 FOR EACH ROW WHEN (NEW.%2 = 'B') "
                                               "EXECUTE FUNCTION refuseb()").arg(items, q(KvelItm::Code))));
    }
    const QStringList before = m_shop.dump();
    const auto file = openFile();
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    user.press('Y');
    QCOMPARE(removing ? file->DeleteLayaway() : file->CancelActivateLayaway(), LayawayChange::Failed);
    const DialogRequest error = user.requests().last();
    QCOMPARE(error.caption, QStringLiteral("Error"));
    QVERIFY2(error.text.contains(QLatin1String("item B refused")), qPrintable(error.text));
    // The closing line is the same for a failed cancel as for a failed delete.
    QCOMPARE(error.lines().last(), QStringLiteral("Layaway not deleted."));
    QCOMPARE(m_shop.dump(), before);
    // A failed change still has the window's lists read again, unlike one the user declined.
    QCOMPARE(m_refreshes, 1);
    QVERIFY(!m_shop.data->dbKvel->inTransaction());
    // The window still shows the layaway, active, with both lines.
    QCOMPARE(file->controlNo(), 40);
    QCOMPARE(file->LydFile().recordCount(), 2);
}

// The window read the layaway active; meanwhile another workstation paid it off and picked it up, or
// cancelled it. The change reads it again locked and gives nothing back a second time.
void TstLayawayFile::changedOnAnotherWorkstation_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("removing");
    QTest::newRow("picked up, then cancel") << "pickup" << false;
    QTest::newRow("cancelled, then cancel") << "cancel" << false;
    QTest::newRow("picked up, then delete") << "pickup" << true;
    QTest::newRow("cancelled, then delete") << "cancel" << true;
}

// The outcome depends on what the change reads inside its own transaction, not on what the window
// shows, so the window is deliberately not refreshed after the other workstation's work.
void TstLayawayFile::changedOnAnotherWorkstation()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, removing);
    seedLayaway();
    const auto file = openFile();
    QVERIFY(file->mayCancel());

    // The other workstation: its own connection and cursors.
    TData other;
    other.connect(m_shop.fixture.spec());
    // This second set of tables is not opened by the shop's setUp, so it is opened by hand, and
    // the two tables below are put on their first row; the rights are read from the user row.
    for (Table* t : {other.DefFile, other.UsrFile, other.ItmFile, other.IcTrn, other.CusFile, other.LayFile, other.LydFile,
             other.SalFile, other.SldFile, other.CdtFile, other.RepFile, other.VenFile})
        t->open();
    other.DefFile->first();
    other.UsrFile->first();
    {
        // The block ends the other window and its scripted user before the answerer for this
        // window is created.
        LayawayFile theirs(LayawayFileSetup {.data = &other, .variant = 1, .rights = ReadLayawayRights(*other.UsrFile)});
        theirs.open();
        ScriptedDialogAnswerer them;
        if (meanwhile == QLatin1String("cancel")) {
            them.press('Y');
            QCOMPARE(theirs.CancelActivateLayaway(), LayawayChange::Done);
        }
    }
    if (meanwhile == QLatin1String("pickup"))
        m_shop.sell({.kind = SaleKind::LayawayPickup, .telephone = Phone, .controlNo = QStringLiteral("40"),
            .lines = m_shop.layawayLines(40), .subTotal = QStringLiteral("100"), .gst = QStringLiteral("5"),
            .pst = QStringLiteral("9.98"), .deposit = QStringLiteral("44.98")});
    m_shop.checkBooks();
    // The state after the other workstation's change is what a refused cancel has to leave
    // untouched.
    const QStringList between = books();

    ScriptedDialogAnswerer user;
    user.press('Y');
    // The window's reading is the stale one: it still offers the change.
    QVERIFY(file->mayCancel());
    const LayawayChange outcome = removing ? file->DeleteLayaway() : file->CancelActivateLayaway();
    if (removing) {
        // A delete still has work to do, since the layaway and its lines are there to remove. Only
        // the give-back is left out: A stays at 0 and does not fall to -3.
        QCOMPARE(outcome, LayawayChange::Done);
        QCOMPARE(m_shop.itemValue(QStringLiteral("A"), KvelItm::QtyLayAway).toDouble(), 0.0);
        QCOMPARE(m_shop.number(QStringLiteral("SELECT %1 FROM %2").arg(q(KvelCus::TotalOrders), from(KvelCus::TableName))), 0.0);
        QCOMPARE(layawayRows(), QStringList());
    } else {
        // A cancel of a layaway that is already cancelled does not turn into an activation either:
        // the user agreed to a cancel, so nothing is written.
        QCOMPARE(outcome, LayawayChange::Unchanged);
        QCOMPARE(books(), between);
    }
    QCOMPARE(user.unexpected(), 0);
    m_shop.checkBooks();
}

// Runs without a GUI application; the dialogs are answered by ScriptedDialogAnswerer and never
// shown. The moc file is included below because the Q_OBJECT class is declared in this source
// file.
QTEST_GUILESS_MAIN(TstLayawayFile)
#include "tst_layawayfile.moc"
