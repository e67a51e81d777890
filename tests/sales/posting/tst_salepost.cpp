// The sale posting and the reversal of a sale on a database of their own (SQLite, or the test command's
// PostgreSQL cluster): sold items against hand-computed lots and costs (checked with Python's decimal
// module), the stock rules, layaways with their deposits, credit notes and repairs, the reversal, refused
// postings that leave every table as it was, and a write refused at every step. After every posting a
// checker in plain SQL, run by the engine's own client, holds the books against each other.
#include "Exceptions.h"
#include "InvoiceReversal.h"
#include "Posting.h"
#include "ProgramSettings.h"
#include "SalePostingSupport.h"
#include "SaleTestBase.h"
#include "Schema.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTest>

namespace {

using DbTest::from;

// Column names of the program's tables pass through here before they go into raw SQL. PostgreSQL
// folds an unquoted name to lower case, so a mixed-case column would not be found there without
// the quotes.
QString q(const QString& name)
{
    return SqlDialect::quote(name);
}

// Python's decimal module as the oracle of a cost: each product rounded to four decimals, halves to even,
// as the posting rounds each step. The expression names products as p(quantity, cost).
QString decimalOracle(const QString& expression)
{
    // The precision of 60 digits keeps the products and sums exact until quantize rounds them. The
    // final normalize strips trailing zeros, so 6.0000 is printed as 6; it would print 50 as 5E+1,
    // a form that none of the costs in the rows below leads to.
    const QString program = QStringLiteral(
        "from decimal import Decimal as D, ROUND_HALF_EVEN, getcontext\ngetcontext().prec = 60\n"
        "def p(a, b): return (D(a) * D(b)).quantize(D('0.0001'), rounding=ROUND_HALF_EVEN)\n"
        "print((%1).quantize(D('0.0001')).normalize())\n")
                                .arg(expression);
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), program});
    // waitForFinished is false both when the interpreter does not start and when it runs past 30
    // seconds; an error in the expression itself shows as a nonzero exit code.
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        // qFail records the failure but does not leave the function, so the empty text is returned
        // and the caller goes on to its own comparison with the test already marked.
        QTest::qFail("python3 failed", __FILE__, __LINE__);
        return {};
    }
    // print ends its output with a line break, which has to go before the text is read as an
    // amount.
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// A Boolean as the engine's client prints it.
QString b(bool on)
{
    // SQLite has no Boolean type and its client prints the stored 1 or 0, while the PostgreSQL
    // client prints t or f. Expected rows are built with this function so that one test fits both
    // engines.
    return DbTest::Engine == DatabaseEngine::SQLite ? QString::number(int(on)) : QString::fromLatin1(on ? "t" : "f");
}

// An amount as the database holds it: a whole number of ten-thousandths, so "9.67" becomes 96700
// and "-2" becomes -20000. Rows read by the engine's client carry amounts in this form, without a
// decimal point.
QString raw(const QString& text)
{
    return QString::number(money(text).raw());
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a _data partner once for each row that
// the partner adds. init and cleanup run around every such row, so each one begins with an empty
// shop and no row can depend on what an earlier one posted.
class TstSalePost : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void itemSale_data();
    void itemSale();
    void shortStock_data();
    void shortStock();
    void twoShortItemsListed();
    void saleWithClientCreditNotesAndRepair();
    void negativeSaleGivesItsTotalAsNote();
    void layawayFromStartToPickup();
    void fullDepositSlotsGoToDepositZero();
    void reversal();
    void reversalOfEdgeLines_data();
    void reversalOfEdgeLines();
    void trackerRows();
    void reversalAfterACount();
    void refusedPostingChangesNothing_data();
    void refusedPostingChangesNothing();
    void everyWriteRefusedRollsBack_data();
    void everyWriteRefusedRollsBack();

private:
    // One object serves all tests; its database is what changes, replaced by init and dropped by
    // cleanup. A reference into the shop must therefore not outlive the test that took it.
    SaleShop m_shop;
};

void TstSalePost::init()
{
    // The fresh database comes first because setUp builds the shop on the fixture. ProgramVariant
    // is a global of the program and is set before any of the program's code runs on the new shop.
    KVEL_FRESH_DATABASE(m_shop.fixture);
    ProgramVariant = 1;
    m_shop.setUp();
}

void TstSalePost::cleanup()
{
    // Qt Test calls cleanup after a failed row too, so a test may leave by a failed check at any
    // point without closing the shop itself.
    m_shop.tearDown();
}

// One line sold against the history: lots after (newest first, "qty@cost:supplier"), the cost of goods,
// the row's net price and amount, the stock; the cost also by Python's decimal module.
void TstSalePost::itemSale_data()
{
    // The lots in "before" are written newest first, so the last one is the oldest and is sold
    // first. The stock at the start is their sum: "6@2 4@1" means 10 on hand. "oracle" is the
    // Python expression for the same cost that "cost" gives by hand.
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("qty");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("rowPrice");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<double>("onHand");

    // Five sold take the whole old lot, 4 x 1 = 4, and one piece of the newer, 1 x 2 = 2. The cost
    // is 6 and five pieces at 2 remain.
    QTest::newRow("oldest lot first") << "6@2 4@1" << 0 << 5.0 << "10" << "0" << "5@2:SUP" << "6"
                                      << "p(4, 1) + p(1, 2)" << "10" << "50" << 5.0;
    // The lots cover 10 of the 12 pieces for 4 + 12 = 16; the missing 2 are costed at the item's
    // recent cost of 3, which makes 22. They stay behind as a lot of -2 whose supplier field takes
    // the client's telephone, empty in this sale.
    QTest::newRow("oversold rest at the recent cost")
        << "6@2 4@1" << 0 << 12.0 << "10" << "0" << "-2@3:" << "22" << "p(4, 1) + p(6, 2) + p(2, 3)" << "10" << "120" << -2.0;
    // A negative quantity does not refill the old lots. It opens a new lot in front, marked
    // Return, at the recent cost of 3, so the cost of goods is -3 x 3 = -9 and the stock rises
    // from 10 to 13.
    QTest::newRow("goods brought back") << "6@2 4@1" << 0 << -3.0 << "10" << "0" << "3@3:Return 6@2:SUP 4@1:SUP" << "-9"
                                        << "p(-3, 3)" << "10" << "-30" << 13.0;
    // Type 1 is a service: it brings in its 50 like goods do, but takes nothing from the lots,
    // costs nothing and leaves the stock at 10.
    QTest::newRow("service leaves lots and stock") << "6@2 4@1" << 1 << 5.0 << "10" << "0" << "6@2:SUP 4@1:SUP" << "0"
                                                   << "D(0)" << "10" << "50" << 10.0;
    // The old lot gives 0.2 x 2.2222 = 0.44444, rounded to 0.4444, and the newer 0.05 x 1.1111 =
    // 0.055555, rounded to 0.0556. The sum of the rounded products is 0.5.
    QTest::newRow("each step of the cost rounded")
        << "0.1@1.1111 0.2@2.2222" << 0 << 0.25 << "10" << "0" << "0.05@1.1111:SUP" << "0.5"
        << "p('0.2', '2.2222') + p('0.05', '1.1111')" << "10" << "2.5" << 0.05;
    // The discount of 1 comes off the whole line: 3 x 10 - 1 = 29. The row's unit price is 29 / 3
    // rounded to cents, 9.67, while the amount stays 29 and is not worked out again from the
    // price, which would give 29.01.
    QTest::newRow("added discount spread over the quantity")
        << "9@1" << 0 << 3.0 << "10" << "1" << "6@1:SUP" << "3" << "p(3, 1)" << "9.67" << "29" << 6.0;
    // 3 x 0.335 = 1.005 has to end as 1.01. Rounding halves to even, as the costs do, would give
    // 1.00, so amounts and costs follow different rounding rules.
    QTest::newRow("half a cent away from zero") << "9@1" << 0 << 3.0 << "0.335" << "0" << "6@1:SUP" << "3" << "p(3, 1)"
                                                << "0.335" << "1.01" << 6.0;
    // With no quantity there is nothing to divide the discount by, so the unit price stays 10. The
    // discount still counts in the amount: 0 x 10 - 2 = -2.
    QTest::newRow("no quantity keeps its price") << "9@1" << 0 << 0.0 << "10" << "2" << "9@1:SUP" << "0" << "D(0)"
                                                 << "10" << "-2" << 9.0;
    // The oldest lot is -1 at 4. Taking it adds -4 to the cost and raises the quantity still to be
    // found from 3 to 4; those come from the next lot for 4 x 2 = 8. The cost is 4 and one piece
    // at 2 is left, which equals the stock of 4 - 3.
    QTest::newRow("a negative lot is taken as it stands")
        << "5@2 -1@4" << 0 << 3.0 << "10" << "0" << "1@2:SUP" << "4" << "p(-1, 4) + p(4, 2)" << "10" << "30" << 1.0;
}

void TstSalePost::itemSale()
{
    QFETCH(QString, before);
    QFETCH(int, type);
    QFETCH(double, qty);
    QFETCH(QString, price);
    QFETCH(QString, discount);
    QFETCH(QString, after);
    QFETCH(QString, cost);
    QFETCH(QString, oracle);
    QFETCH(QString, rowPrice);
    QFETCH(QString, amount);
    QFETCH(double, onHand);
    // The recent cost is 3 in every row. It differs from the costs of the lots, so an expected 3
    // in a lot left by an oversold or returned line shows that the recent cost was used.
    m_shop.addItem(QStringLiteral("A"), before, QStringLiteral("3"), type);
    m_shop.sell({.lines = {{.code = QStringLiteral("A"), .qty = qty, .price = price, .addDiscount = discount}}});

    QCOMPARE(m_shop.slotsOf(QStringLiteral("A")), after);
    // This checks the table against itself: the cost worked out by hand must equal Python's. Both
    // texts are read into amounts first, so a different way of writing the same number does not
    // matter.
    QCOMPARE(money(decimalOracle(oracle)), money(cost));
    // The comparison with a list of one string also proves that the sale wrote exactly one item
    // row. Type 2 marks it as the row of a sale, and ADMIN is the user it was posted under.
    QCOMPARE(m_shop.rows(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6")
                             .arg(q(KvelItr::Cost), q(KvelItr::Price), q(KvelItr::Amount), q(KvelItr::Type), q(KvelItr::UserName),
                                 from(KvelItr::TableName))),
        QStringList{QStringLiteral("%1|%2|%3|2|ADMIN").arg(raw(cost), raw(rowPrice), raw(amount))});
    QCOMPARE(m_shop.itemValue(QStringLiteral("A"), KvelItm::QtyOnHand).toDouble(), onHand);
    // The month index 3 follows from the default date of SaleDoc, 15 March 2024. The item is new,
    // so its monthly quantity and its running cost hold this one sale and nothing else.
    QCOMPARE(m_shop.itemValue(QStringLiteral("A"), KvelItm::MQtySold1(3)).toDouble(), qty);
    QCOMPARE(m_shop.itemValue(QStringLiteral("A"), KvelItm::TotalAvgCost).toLongLong(), money(cost).raw());
    // The cost is kept on the sale line as well as in the item row. The line's copy matters later,
    // because the reversal returns the goods at the cost found there.
    QCOMPARE(m_shop.rows(QStringLiteral("SELECT %1 FROM %2").arg(q(KvelSld::Cost), from(KvelSld::TableName))),
        QStringList{raw(cost)});
    // Both globals must be back to false when the posting is over; a flag left set would carry
    // over into whatever the program posts next.
    QVERIFY(!SaveConfirmed);
    QVERIFY(!AutoPosting);
    m_shop.checkBooks();
}

// An item sold below its stock, by setting, item flag and user right: "" posts quietly, "list" lists the
// code, else the refusal's text.
void TstSalePost::shortStock_data()
{
    // In every row the item has 4 pieces in stock. The layaway quantity is posted as a real
    // layaway before the sale under test, whereas the ordered quantity is written straight into
    // the item.
    QTest::addColumn<int>("setting");
    QTest::addColumn<bool>("oversell");
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("layaway");
    QTest::addColumn<double>("ordered");
    QTest::addColumn<double>("sold");
    QTest::addColumn<QString>("outcome");

    const QString refused = QStringLiteral("A - Not enough quantity in stock.");
    QTest::newRow("allow") << 0 << false << false << 0 << 0.0 << 0.0 << 5.0 << "";
    QTest::newRow("allow with message") << 1 << false << false << 0 << 0.0 << 0.0 << 5.0 << "list";
    QTest::newRow("certain users, with the right") << 2 << false << true << 0 << 0.0 << 0.0 << 5.0 << "list";
    QTest::newRow("certain users, without it") << 2 << false << false << 0 << 0.0 << 0.0 << 5.0 << refused;
    QTest::newRow("do not allow") << 3 << false << true << 0 << 0.0 << 0.0 << 5.0 << refused;
    // The flag on the item goes before the shop's setting: even setting 3 lets the sale through,
    // and it does so quietly, without listing the code.
    QTest::newRow("do not allow, item may be oversold") << 3 << true << false << 0 << 0.0 << 0.0 << 5.0 << "";
    QTest::newRow("a setting out of range allows") << 9 << false << false << 0 << 0.0 << 0.0 << 5.0 << "";
    // Selling exactly what is there leaves 0, which is not short; only a result below zero is.
    QTest::newRow("enough stock") << 3 << false << false << 0 << 0.0 << 0.0 << 4.0 << "";
    // A plain sale may not take what is promised to others: 4 in stock less 2 held leaves 2, and 3
    // are asked for.
    QTest::newRow("held for layaways") << 3 << false << false << 0 << 2.0 << 0.0 << 3.0 << refused;
    // Goods on order are added to what is available: 4 - 2 + 1 = 3, just enough for the 3 sold.
    QTest::newRow("on order counts") << 3 << false << false << 0 << 2.0 << 1.0 << 3.0 << "";
    // All 4 pieces are held by the very layaway that is being collected. If the held quantity were
    // taken off here as for a plain sale, 4 - 4 - 4 = -4 would refuse every such pick-up.
    QTest::newRow("pickup counts the stock alone") << 3 << false << false << 3 << 4.0 << 0.0 << 4.0 << "";
    // The remainder is rounded to a whole number before it is judged. Here 4 - 4.4 = -0.4 becomes
    // 0 and passes; in the next row -0.6 becomes -1 and is refused; in the last -0.5 goes to the
    // even 0 and passes.
    QTest::newRow("stock rounded up to none") << 3 << false << false << 0 << 0.0 << 0.0 << 4.4 << "";
    QTest::newRow("stock rounded down to short") << 3 << false << false << 0 << 0.0 << 0.0 << 4.6 << refused;
    QTest::newRow("a half rounds to the even none") << 3 << false << false << 0 << 0.0 << 0.0 << 4.5 << "";
}

void TstSalePost::shortStock()
{
    QFETCH(int, setting);
    QFETCH(bool, oversell);
    QFETCH(bool, right);
    QFETCH(int, kind);
    QFETCH(double, layaway);
    QFETCH(double, ordered);
    QFETCH(double, sold);
    QFETCH(QString, outcome);
    m_shop.addItem(QStringLiteral("A"), QStringLiteral("4@1"));
    m_shop.setItem(QStringLiteral("A"), KvelItm::Oversell, oversell);
    m_shop.setItem(QStringLiteral("A"), KvelItm::QtyOrdered, ordered);
    m_shop.setVerification(setting);
    m_shop.setRight(KvelUsr::AllowOversell, right);
    // The sale is prepared without a layaway number; the number is added only when the row asks
    // for a layaway, since a pick-up has to name the one it completes.
    SaleDoc doc{.kind = kind, .lines = {{.code = QStringLiteral("A"), .qty = sold}}};
    if (layaway != 0) {
        // A layaway that holds the goods, open as the pick-up finds it.
        m_shop.addLayaway(1, {}, QStringLiteral("10"));
        m_shop.sell({.kind = SaleKind::NewLayaway, .controlNo = QStringLiteral("1"),
            .lines = {{.code = QStringLiteral("A"), .qty = layaway}}});
        doc.controlNo = QStringLiteral("1");
    }
    // The dump is taken after the layaway is in, so that the comparison at the end covers the sale
    // under test alone.
    const QStringList before = m_shop.dump();
    if (outcome.isEmpty() || outcome == QLatin1String("list")) {
        m_shop.sell(doc);
        // ShortStockItems is a global that the posting leaves behind for the caller. A quiet sale
        // must leave it empty; a sale that went through with short stock leaves the item's code in
        // it.
        QCOMPARE(ShortStockItems, outcome.isEmpty() ? QString() : QStringLiteral("A"));
        m_shop.checkBooks();
        return;
    }
    // QFAIL returns from the test at once, so reaching the dump comparison means that the
    // exception came. The whole message is compared because it is the text shown to the user.
    try {
        m_shop.sell(doc);
        QFAIL("the sale was posted");
    } catch (const Exception& e) {
        QCOMPARE(e.message(), outcome);
    }
    // The header is saved in the same transaction as the posting, so a refusal has to take the
    // header away again too, along with anything already written for the lines.
    QCOMPARE(m_shop.dump(), before);
}

// Two items have one piece each and two are sold; C has nine and stands between them in the sale.
// Setting 1 posts the sale and collects the short codes, joined by a carriage return, without C.
void TstSalePost::twoShortItemsListed()
{
    m_shop.addItem(QStringLiteral("A"), QStringLiteral("1@1"));
    m_shop.addItem(QStringLiteral("B"), QStringLiteral("1@1"));
    m_shop.addItem(QStringLiteral("C"), QStringLiteral("9@1"));
    m_shop.setVerification(1);
    m_shop.sell({.lines = {{.code = QStringLiteral("A"), .qty = 2}, {.code = QStringLiteral("C"), .qty = 2},
                     {.code = QStringLiteral("B"), .qty = 2}}});
    QCOMPARE(ShortStockItems, QStringLiteral("A\rB"));
    m_shop.checkBooks();
}

// A sale to a client paid partly by two credit notes (payments 1 and 3, the first one given earlier),
// giving a new note for the change, and collecting a repair.
void TstSalePost::saleWithClientCreditNotesAndRepair()
{
    m_shop.addItem(QStringLiteral("A"), QStringLiteral("10@2"));
    m_shop.addItem(QStringLiteral("S"), {}, QStringLiteral("0"), 1);
    m_shop.addClient(QStringLiteral("5551234"), QStringLiteral("Jeanne Roy"));
    m_shop.addRepair(7);
    // This sale makes note 12 worth its change of 5. The date is the default one in March, so the
    // two sales fall in different months of the client's totals.
    const qint64 first = m_shop.sell({.telephone = QStringLiteral("5551234"), .lines = {{.code = QStringLiteral("A"), .qty = 1}},
        .subTotal = QStringLiteral("10"), .changeDue = QStringLiteral("5"), .creditGiven = QStringLiteral("12")});
    // The lines add up to the subtotal: 2 x 10 - 1 = 19, then 4 and 15, makes 38. With the taxes
    // of 1.90 and 3.23 the sale comes to 43.13. The note numbers sit in places 1 and 3, with place
    // 2 left empty, so a gap between payments is covered as well.
    const qint64 second = m_shop.sell({.telephone = QStringLiteral("5551234"), .repairNo = QStringLiteral("7"),
        .lines = {{.code = QStringLiteral("A"), .qty = 2, .price = QStringLiteral("10"), .addDiscount = QStringLiteral("1")},
            {.code = QString(), .qty = 1, .price = QStringLiteral("4")}, {.code = QStringLiteral("S"), .qty = 1, .price = QStringLiteral("15")}},
        .subTotal = QStringLiteral("38"), .gst = QStringLiteral("1.90"), .pst = QStringLiteral("3.23"),
        .changeDue = QStringLiteral("2.50"), .creditRec = {QStringLiteral("12"), QString(), QStringLiteral("9")},
        .creditPaid = {QStringLiteral("5"), QString(), QStringLiteral("0.75")}, .creditGiven = QStringLiteral("13"),
        .date = QDateTime(QDate(2024, 5, 2), QTime(9, 30))});

    // Giving and taking a note are separate rows. Note 12 has one of each, and its first row now
    // counts as received because the second sale took it. Note 9 was never given in this shop, so
    // it has only the row of its receipt. Note 13 is still open. Empty places between the bars are
    // nulls, and the cast makes the receipt print as a whole number.
    QCOMPARE(m_shop.rows(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM %7 ORDER BY %8")
                             .arg(q(KvelCdt::CreditNo), q(KvelCdt::CreditStr), q(KvelCdt::CdtAmtGiven), q(KvelCdt::CdtAmtReceived),
                                 QStringLiteral("CAST(%1 AS INTEGER)").arg(q(KvelCdt::ReceiptNo)), q(KvelCdt::CreditReceived), from(KvelCdt::TableName), q(KvelCdt::RecID))),
        QStringList({QStringLiteral("12|12|50000||%1|%2").arg(first).arg(b(true)),
            QStringLiteral("12|12||50000|%1|%2").arg(second).arg(b(true)),
            QStringLiteral("9|9||7500|%1|%2").arg(second).arg(b(true)),
            QStringLiteral("13|13|25000||%1|%2").arg(second).arg(b(false))}));
    // The counter follows the number of the newest note given, 13, and not the notes that were
    // taken in.
    QCOMPARE(m_shop.number(QStringLiteral("SELECT %1 FROM %2").arg(q(KvelDef::LastCreditNo), from(KvelDef::TableName))), 13.0);
    // Client: both sales in their months, the last one's amount and date.
    QCOMPARE(m_shop.rows(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6")
                             .arg(q(KvelCus::TotalInvoice), q(KvelCus::LastInvAmt), q(KvelCus::LastInvDate), q(KvelCus::MSales1(3)),
                                 q(KvelCus::MSales1(5)), from(KvelCus::TableName)))
                 .value(0)
                 .section(QLatin1Char('|'), 0, 1),
        QStringLiteral("531300|431300"));
    // May holds the second sale alone, 43.13 with taxes. The total of 53.13 above includes the 10
    // of the first sale, which belongs to March.
    QCOMPARE(m_shop.number(QStringLiteral("SELECT %1 FROM %2").arg(q(KvelCus::MSales1(5)), from(KvelCus::TableName))), 431300.0);
    // The rows carry the client; the item without a code has a line and no row; the service costs nothing.
    QCOMPARE(m_shop.rows(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM %7 WHERE %8 = %9 ORDER BY %10")
                             .arg(q(KvelItr::Code), q(KvelItr::Supplier), q(KvelItr::SuppName), q(KvelItr::Price), q(KvelItr::Amount),
                                 q(KvelItr::Cost), from(KvelItr::TableName), q(KvelItr::ReceiptNo))
                             .arg(second)
                             .arg(q(KvelItr::InvTransNo))),
        QStringList({QStringLiteral("A|5551234|Jeanne Roy|95000|190000|40000"), QStringLiteral("S|5551234|Jeanne Roy|150000|150000|0")}));
    // All three lines of the sale are kept, though only two of them have an item row. The
    // discounted line's row shows 19 / 2 = 9.50 as its unit price and 2 x 2 = 4 as its cost.
    QCOMPARE(m_shop.number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3").arg(from(KvelSld::TableName), q(KvelSld::ReceiptNo)).arg(second)), 3.0);
    // Collecting the repair marks it completed and ties it to the receipt that was paid.
    QCOMPARE(m_shop.rows(QStringLiteral("SELECT %1, %2 FROM %3").arg(q(KvelRep::Completed), QStringLiteral("CAST(%1 AS INTEGER)").arg(q(KvelRep::ReceiptNo)), from(KvelRep::TableName))),
        QStringList{QStringLiteral("%1|%2").arg(b(true)).arg(second)});
    m_shop.checkBooks();
}

void TstSalePost::negativeSaleGivesItsTotalAsNote()
{
    m_shop.addItem(QStringLiteral("A"), QStringLiteral("10@2"));
    m_shop.sell({.lines = {{.code = QStringLiteral("A"), .qty = -2}}, .subTotal = QStringLiteral("-20"),
        .gst = QStringLiteral("-1"), .changeDue = QStringLiteral("0"), .creditGiven = QStringLiteral("40")});
    // The sale comes to -20 - 1 = -21 with tax and no change is due, so the new note is worth the
    // whole 21, stored as a positive amount.
    QCOMPARE(m_shop.number(QStringLiteral("SELECT %1 FROM %2").arg(q(KvelCdt::CdtAmtGiven), from(KvelCdt::TableName))), 210000.0);
    QCOMPARE(m_shop.slotsOf(QStringLiteral("A")), QStringLiteral("2@3:Return 10@2:SUP"));
    m_shop.checkBooks();
}

// A new layaway, a payment, the pick-up: lines, held quantities, deposits, client orders and sales.
void TstSalePost::layawayFromStartToPickup()
{
    m_shop.addItem(QStringLiteral("A"), QStringLiteral("10@2"));
    m_shop.addItem(QStringLiteral("B"), QStringLiteral("1@5"));
    m_shop.addClient(QStringLiteral("5550001"));
    // The header has to exist before the kind 1 posting, which works on a layaway that is already
    // there. 50 and 2.50 make the 52.50 that the three deposits below must reach.
    m_shop.addLayaway(40, QStringLiteral("5550001"), QStringLiteral("50"), QStringLiteral("2.50"));
    const QList<SaleLine> goods = {{.code = QStringLiteral("A"), .qty = 3}, {.code = QStringLiteral("B"), .qty = 2}};
    m_shop.sell({.kind = SaleKind::NewLayaway, .telephone = QStringLiteral("5550001"), .controlNo = QStringLiteral("40"),
        .lines = goods, .subTotal = QStringLiteral("50"), .gst = QStringLiteral("2.50"), .deposit = QStringLiteral("20")});
    // A layaway only reserves goods: the held quantity goes up by 3 while the stock stays at 10,
    // and the lots are untouched until the pick-up.
    QCOMPARE(m_shop.itemValue(QStringLiteral("A"), KvelItm::QtyLayAway).toDouble(), 3.0);
    QCOMPARE(m_shop.itemValue(QStringLiteral("A"), KvelItm::QtyOnHand).toDouble(), 10.0);
    QCOMPARE(m_shop.number(QStringLiteral("SELECT %1 FROM %2").arg(q(KvelDef::LastLayawayNo), from(KvelDef::TableName))), 40.0);
    // Until the goods are collected the client's 52.50 counts as an order, taxes included, and not
    // as a sale.
    QCOMPARE(m_shop.number(QStringLiteral("SELECT %1 FROM %2").arg(q(KvelCus::TotalOrders), from(KvelCus::TableName))), 525000.0);
    m_shop.checkBooks();

    // A payment carries no lines; the layaway number alone says where the deposit goes.
    m_shop.sell({.kind = SaleKind::LayawayPayment, .telephone = QStringLiteral("5550001"), .controlNo = QStringLiteral("40"),
        .deposit = QStringLiteral("12.50")});
    m_shop.checkBooks();
    // The pick-up sells the lines stored with the layaway, not the list used to open it. Its
    // deposit of 20 closes the balance: 20 + 12.50 + 20 = 52.50.
    const qint64 pickup = m_shop.sell({.kind = SaleKind::LayawayPickup, .telephone = QStringLiteral("5550001"),
        .controlNo = QStringLiteral("40"), .lines = m_shop.layawayLines(40), .subTotal = QStringLiteral("50"),
        .gst = QStringLiteral("2.50"), .deposit = QStringLiteral("20")});
    // Each posting filled the next free deposit slot. The third slot also holds the receipt number
    // of the pick-up, which links the deposit to the sale that brought it.
    QCOMPARE(m_shop.rows(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6")
                             .arg(q(KvelLay::Deposit(1)), q(KvelLay::Deposit(2)), q(KvelLay::Deposit(3)), QStringLiteral("CAST(%1 AS INTEGER)").arg(q(KvelLay::TransNo(3))),
                                 q(KvelLay::Completed), from(KvelLay::TableName))),
        QStringList{QStringLiteral("200000|125000|200000|%1|%2").arg(pickup).arg(b(true))});
    QCOMPARE(m_shop.itemValue(QStringLiteral("A"), KvelItm::QtyLayAway).toDouble(), 0.0);
    // Only one B was in stock and two were collected, so the stock goes to -1; the reservation did
    // not require the goods to be there.
    QCOMPARE(m_shop.itemValue(QStringLiteral("B"), KvelItm::QtyOnHand).toDouble(), -1.0);
    // At the pick-up the 52.50 moves from the client's orders to the client's sales, so the first
    // total returns to 0 and the second takes the full amount.
    QCOMPARE(m_shop.number(QStringLiteral("SELECT %1 FROM %2").arg(q(KvelCus::TotalOrders), from(KvelCus::TableName))), 0.0);
    QCOMPARE(m_shop.number(QStringLiteral("SELECT %1 FROM %2").arg(q(KvelCus::TotalInvoice), from(KvelCus::TableName))), 525000.0);
    // A null in Completed has to count as not completed. NOT NULL is null in SQL and would drop
    // the row from the count, hence the COALESCE.
    QCOMPARE(m_shop.number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NOT COALESCE(%2, FALSE)").arg(from(KvelLyd::TableName), q(KvelLyd::Completed))), 0.0);
    m_shop.checkBooks();
}

void TstSalePost::fullDepositSlotsGoToDepositZero()
{
    m_shop.addLayaway(5, {}, QStringLiteral("100"));
    m_shop.sell({.kind = SaleKind::NewLayaway, .controlNo = QStringLiteral("5"), .lines = {{.code = QString(), .qty = 1, .price = QStringLiteral("100")}},
        .subTotal = QStringLiteral("100"), .deposit = QStringLiteral("10")});
    // Ten payments follow the opening 10: nine of 8 and a last one of 18, so the deposits reach 10
    // + 72 + 18 = 100.
    for (int k = 2; k <= 11; ++k)
        m_shop.sell({.kind = SaleKind::LayawayPayment, .controlNo = QStringLiteral("5"), .deposit = QString::fromLatin1(k < 11 ? "8" : "18")});
    // The nine numbered slots are full after the payment with k = 9. The last two payments, 8 and
    // 18, have no slot of their own and are added together in deposit 0, which gives 26. The
    // layaway ends completed although no pick-up was posted.
    QCOMPARE(m_shop.rows(QStringLiteral("SELECT %1, %2, %3 FROM %4").arg(q(KvelLay::Deposit(9)), q(KvelLay::Deposit0), q(KvelLay::Completed), from(KvelLay::TableName))),
        QStringList{QStringLiteral("80000|260000|%1").arg(b(true))});
    m_shop.checkBooks();
}


namespace {

// A kind-0 sale that takes every road: a client, a repair, a credit note received and one given, a line
// with an added discount, goods brought back, an oversold line, a service and a line without an item.
SaleDoc everyRoadSale()
{
    // The subtotal is the sum of the lines, with 10 as the default price: 3 x 10 - 1 = 29 for A,
    // -20 for R, 30 for O, 15 for S and 0 for the line without an item make 54. Change the lines
    // and the subtotal has to follow, since the reversal is called with this same 54.
    return {.telephone = QStringLiteral("5551234"), .repairNo = QStringLiteral("7"),
        .lines = {{.code = QStringLiteral("A"), .qty = 3, .price = QStringLiteral("10"), .addDiscount = QStringLiteral("1")},
            {.code = QStringLiteral("R"), .qty = -2}, {.code = QStringLiteral("O"), .qty = 3}, {.code = QStringLiteral("S"), .qty = 1, .price = QStringLiteral("15")},
            {.code = QString(), .qty = 1, .price = QStringLiteral("0")}},
        .subTotal = QStringLiteral("54"), .changeDue = QStringLiteral("2"), .creditRec = {QStringLiteral("12"), QString(), QString()},
        .creditPaid = {QStringLiteral("5"), QString(), QString()}, .creditGiven = QStringLiteral("13")};
}

// Sets the stage for everyRoadSale and must run before it. O has one piece so that selling three
// is an oversale, and the client, the repair and note 12 must be there for the sale to use.
// Verification stays as the shop was made, and the oversold line goes through.
void stockEveryRoad(SaleShop& shop)
{
    shop.addItem(QStringLiteral("A"), QStringLiteral("10@2"));
    shop.addItem(QStringLiteral("R"), QStringLiteral("5@1"));
    shop.addItem(QStringLiteral("O"), QStringLiteral("1@4"));
    shop.addItem(QStringLiteral("S"), {}, QStringLiteral("0"), 1);
    shop.addClient(QStringLiteral("5551234"));
    shop.addRepair(7);
    // An earlier sale gave credit note 12.
    shop.sell({.changeDue = QStringLiteral("5"), .creditGiven = QStringLiteral("12")});
}

// Turns two dumps into maps from table name to rows and gives the names of the tables whose rows
// are not the same. The dumps mark the start of a table with '#' and its name; the lines up to the
// next mark are its rows.
QStringList tablesThatDiffer(const QStringList& before, const QStringList& after)
{
    QMap<QString, QStringList> a, b;
    QString table;
    // The same loop reads both dumps by pairing each with the map it fills. The current table name
    // carries over from line to line, and the first mark of the second dump resets it.
    for (const auto& [dump, map] : {std::pair{&before, &a}, std::pair{&after, &b}}) {
        for (const QString& line : *dump) {
            if (line.startsWith(QLatin1Char('#')))
                table = line.mid(1);
            else
                (*map)[table] << line;
        }
    }
    QStringList differ;
    // Going through the program's table list, rather than the keys of a map, also finds a table
    // that has rows in one dump and none in the other. Such a table has no key in one map, and
    // value gives an empty list for it.
    for (const TnxcgTableInfo& info : TableInfo) {
        const QString name = QString::fromLatin1(info.tableName.data(), qsizetype(info.tableName.size()));
        if (a.value(name) != b.value(name))
            differ << name;
    }
    return differ;
}

} // namespace

// The round trip: a sale that takes every road, posted and reversed. Only what the reversal keeps or
// changes differs from before the sale: the items' lots and stock (services too), the client's last
// sale, the credit notes, the counter of notes, the tracker and the blanked header.
void TstSalePost::reversal()
{
    stockEveryRoad(m_shop);
    // Taken after the stocking and its earlier sale, so note 12 and its receipt are part of the
    // state that the round trip is measured against.
    const QStringList before = m_shop.dump();
    const qint64 receiptNo = m_shop.sell(everyRoadSale());
    // The item's sales total takes the line after its discount, 29 and not 30. The reversal has to
    // take off the same 29 for the total to come back to 0 below.
    QCOMPARE(m_shop.itemValue(QStringLiteral("A"), KvelItm::TotalAvgPrice), raw(QStringLiteral("29")));
    m_shop.checkBooks();
    // Clearing the count here leaves out whatever the sale did, so the 1 expected below belongs to
    // the reversal alone.
    m_shop.refreshes = 0;
    m_shop.reverse(receiptNo, QStringLiteral("54"));
    QCOMPARE(m_shop.refreshes, 1);
    m_shop.checkBooks();

    // The list is exact in both directions. A table missing from it, such as the item rows, the
    // sale lines or the repairs, has to be row for row as before the sale, and each table named
    // must really have changed.
    QStringList expected{KvelItm::TableName, KvelSal::TableName, KvelCdt::TableName, KvelCus::TableName, KvelTrk::TableName,
        KvelDef::TableName};
    QStringList differ = tablesThatDiffer(before, m_shop.dump());
    // tablesThatDiffer answers in the order of the table list, so both sides are sorted to compare
    // them as sets.
    expected.sort();
    differ.sort();
    QCOMPARE(differ, expected);
    // Reversed goods come back as a new lot in front, marked Revision, at the line's cost divided
    // by its quantity: 6 / 3 = 2. The lot they were sold from keeps its 7 and is not filled up
    // again.
    QCOMPARE(m_shop.slotsOf(QStringLiteral("A")), QStringLiteral("3@2:Revision 7@2:SUP"));
    // Reversing a return gives a negative lot: the 2 that came back at 3 stay in their own lot,
    // and -2 at the same cost goes in front. The two cancel out and the stock is 5 again.
    QCOMPARE(m_shop.slotsOf(QStringLiteral("R")), QStringLiteral("-2@3:Revision 2@3:Return 5@1:SUP"));
    // Three sold from one piece at 4 cost 4 + 2 x 3 = 10, so they return at 10 / 3, rounded to
    // 3.33. The lot of -2 left by the oversale stays behind, with the client's telephone as its
    // supplier.
    QCOMPARE(m_shop.slotsOf(QStringLiteral("O")), QStringLiteral("3@3.33:Revision -2@3:5551234"));
    // The sale took no stock for the service, yet the reversal gives it a lot and a stock of 1. A
    // service therefore does not return to where it was before the sale.
    QCOMPARE(m_shop.slotsOf(QStringLiteral("S")), QStringLiteral("1@0:Revision"));
    // What the sale added to the items' totals is gone, the discounted line's sales included.
    QCOMPARE(m_shop.rows(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 ORDER BY %7")
                             .arg(q(KvelItm::Code), QStringLiteral("CAST(%1 AS INTEGER)").arg(q(KvelItm::QtyOnHand)), q(KvelItm::TotalAvgCost),
                                 q(KvelItm::TotalAvgPrice), QStringLiteral("CAST(%1 AS INTEGER)").arg(q(KvelItm::TotalQtySold)),
                                 from(KvelItm::TableName), q(KvelItm::Code))),
        QStringList({QStringLiteral("A|10|0|0|0"), QStringLiteral("O|1|0|0|0"), QStringLiteral("R|5|0|0|0"), QStringLiteral("S|1|0|0|0")}));
    // The client's total and month go back to 0, but the amount of the last sale keeps the 54 of
    // the reversed one; the reversal does not look up what the last sale was before it.
    QCOMPARE(m_shop.rows(QStringLiteral("SELECT %1, %2, %3 FROM %4").arg(q(KvelCus::TotalInvoice), q(KvelCus::MSales1(3)), q(KvelCus::LastInvAmt), from(KvelCus::TableName))),
        QStringList{QStringLiteral("0|0|540000")});
    QStringList blank;
    for (const char* f : {"Telephone", "DayReceiptNo", "TransType", "RepairNo", "RepDescription", "RepairPrice", "RepairCost",
             "RepGSTTaxable", "RepPSTTaxable", "RepCommission", "SubTotal", "TotalGST", "TotalPST", "ControlNo", "Deposit",
             "Balance", "PaymentType1", "PaymentType2", "PaymentType3", "PayReceived1", "PayReceived2", "PayReceived3",
             "CreditNoteRec1", "CreditNoteRec2", "CreditNoteRec3", "CreditNoteGiven", "CurrRate1", "CurrRate2", "Commission"})
        blank << QStringLiteral("%1 IS NULL").arg(q(QString::fromLatin1(f)));
    // Guards the list of names above: a column dropped from it by mistake would make the query
    // below ask for less without failing.
    QCOMPARE(blank.size(), 29);
    // The header is not deleted. Its receipt number and user remain, so the numbering of receipts
    // shows no gap, while every column listed above must be null.
    QCOMPARE(m_shop.rows(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 AND %1 = %5")
                             .arg(q(KvelSal::ReceiptNo), q(KvelSal::UserName), from(KvelSal::TableName), blank.join(QLatin1String(" AND ")))
                             .arg(receiptNo)),
        QStringList{QStringLiteral("%1|ADMIN").arg(receiptNo)});
    QVERIFY(!SaveConfirmed);
    QVERIFY(!AutoPosting);
}

// Lines reversed on their own: lots after (newest first), stock; a line cost given overrides the sale's.
void TstSalePost::reversalOfEdgeLines_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<double>>("quantities");
    QTest::addColumn<QString>("lineCost");
    QTest::addColumn<QString>("after");
    QTest::addColumn<double>("onHand");

    // The oldest two go at 3 and the last one at 4, a cost of 10 for three pieces. The returned
    // lot takes the unit cost in cents, 3.33, so 3 x 3.33 = 9.99 is one cent less than what was
    // sold.
    QTest::newRow("unit cost rounded to cents") << "1@4 2@3" << 0 << QList<double>{3} << "" << "3@3.33:Revision" << 3.0;
    QTest::newRow("a half cent to the even cent") << "2@0.0125" << 0 << QList<double>{2} << "" << "2@0.01:Revision" << 2.0;
    // Each line gets a lot of its own, even for the same item and cost. The lines are reversed in
    // order, so the lot of the second one, 3, ends up in front of the 2.
    QTest::newRow("same item on two lines") << "9@1" << 0 << QList<double>{2, 3} << ""
                                            << "3@1:Revision 2@1:Revision 4@1:SUP" << 9.0;
    QTest::newRow("service gets its lot") << "" << 1 << QList<double>{2} << "" << "2@0:Revision" << 2.0;
    // slotsOf leaves out slots without a quantity, so this row sees only the old lot here; the
    // slot that the reversal wrote is looked at separately at the end of the test.
    QTest::newRow("no quantity keeps the line's cost") << "9@1" << 0 << QList<double>{0} << "2.5" << "9@1:SUP" << 9.0;
}

void TstSalePost::reversalOfEdgeLines()
{
    QFETCH(QString, before);
    QFETCH(int, type);
    QFETCH(QList<double>, quantities);
    QFETCH(QString, lineCost);
    QFETCH(QString, after);
    QFETCH(double, onHand);
    m_shop.addItem(QStringLiteral("A"), before, QStringLiteral("3"), type);
    m_shop.addClient(QStringLiteral("5550000"));
    SaleDoc doc;
    // One line for each quantity of the row, so the row with 2 and 3 sells the same item on two
    // lines of a single receipt.
    for (double qty : quantities)
        doc.lines << SaleLine{.code = QStringLiteral("A"), .qty = qty};
    const qint64 receiptNo = m_shop.sell(doc);
    // Changes the cost on the sale line only and leaves the item row as the sale wrote it. The
    // cost that turns up in the lot then tells which of the two the reversal reads.
    if (!lineCost.isEmpty())
        QVERIFY(DbTest::run(*m_shop.db, QStringLiteral("UPDATE %1 SET %2 = %3").arg(from(KvelSld::TableName), q(KvelSld::Cost), raw(lineCost))));
    m_shop.reverse(receiptNo, QStringLiteral("0"));
    QCOMPARE(m_shop.slotsOf(QStringLiteral("A")), after);
    QCOMPARE(m_shop.itemValue(QStringLiteral("A"), KvelItm::QtyOnHand).toDouble(), onHand);
    // The reversal deletes the item rows of the sale rather than adding opposite ones.
    QCOMPARE(m_shop.number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(from(KvelItr::TableName))), 0.0);
    if (lineCost.isEmpty()) {
        m_shop.checkBooks();
    } else {
        // A lot of nothing at the line's cost stays in slot 1: the reversal does not compact.
        QCOMPARE(m_shop.rows(QStringLiteral("SELECT CAST(%1 AS INTEGER), %2, %3 FROM %4").arg(q(KvelItm::LastQty(1)), q(KvelItm::LastCost(1)), q(KvelItm::LastSupplier(1)), from(KvelItm::TableName))),
            QStringList{QStringLiteral("0|25000|Revision")});
    }
}

void TstSalePost::trackerRows()
{
    m_shop.addItem(QStringLiteral("A"), QStringLiteral("10@2"));
    m_shop.addRepair(7);
    m_shop.addLayaway(3, {}, QStringLiteral("1"));
    // The line has no item code, so the layaway leaves a single tracker row of its own, 802, and
    // none for goods.
    m_shop.sell({.kind = SaleKind::NewLayaway, .controlNo = QStringLiteral("3"), .lines = {{.code = QString(), .qty = 1, .price = QStringLiteral("1")}},
        .subTotal = QStringLiteral("1")});
    // The numbers are picked for the text of the tracker: a quantity of 2.5 is written as 2, and
    // the price of 1234.5678 in cents with a thousands separator, as $1,234.57.
    const qint64 receiptNo = m_shop.sell({.repairNo = QStringLiteral("7"),
        .lines = {{.code = QStringLiteral("A"), .qty = 2.5, .price = QStringLiteral("1234.5678")}}});
    m_shop.reverse(receiptNo, QStringLiteral("0"));
    const QString r = QString::number(receiptNo);
    // Ordering by the tracker's own number makes the order of the steps part of the check: within
    // the sale the item comes before the repair. The reversal adds a row for the item only; there
    // is none for the repair it releases.
    QCOMPARE(m_shop.rows(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 ORDER BY %6")
                             .arg(q(KvelTrk::Code), q(KvelTrk::Reference), q(KvelTrk::Description), q(KvelTrk::UserName),
                                 from(KvelTrk::TableName), q(KvelTrk::TransNo))),
        QStringList({QStringLiteral("802|3|Layaway is modified.|ADMIN"),
            QStringLiteral("421|A|Item Shipment is added. Reference %1, Qty 2 x $1,234.57|ADMIN").arg(r),
            QStringLiteral("705|7|Repair is posted.|ADMIN"),
            QStringLiteral("426|A|Item Shipment is removed. Reference %1, Qty 2 x $1,234.57|ADMIN").arg(r)}));
}

// A count after the sale took the stock as it was; the reversal still brings the sale's goods back, with
// no row left to show for them: the stock ends above the count by the quantity of the sale.
void TstSalePost::reversalAfterACount()
{
    m_shop.addItem(QStringLiteral("A"), QStringLiteral("10@2"));
    const qint64 receiptNo = m_shop.sell({.lines = {{.code = QStringLiteral("A"), .qty = 3}}, .subTotal = QStringLiteral("30")});
    // A count is posted through the current row of the item transactions: the row is appended and
    // filled, with type 4, and handed to PostPhysicalCount while still pending. The count finds 6
    // where the sale had left 7.
    PostingTransaction(*m_shop.data, [&] {
        Table& row = *m_shop.data->IcTrn;
        row.append();
        row.setValue(KvelItr::Code, QStringLiteral("A"));
        row.setValue(KvelItr::Date, QDate(2024, 3, 20));
        row.setValue(KvelItr::Quantity, 6.0);
        row.setValue(KvelItr::Price, QVariant::fromValue(money(QStringLiteral("2"))));
        row.setValue(KvelItr::Type, 4);
        PostPhysicalCount(*m_shop.data);
    });
    m_shop.reverse(receiptNo, QStringLiteral("30"));
    // The reversal adds its 3 to the counted 6. The count replaced the lots by a single one
    // without a supplier, and the returned goods go in front of it at their cost of 6 / 3 = 2.
    QCOMPARE(m_shop.itemValue(QStringLiteral("A"), KvelItm::QtyOnHand).toDouble(), 9.0);
    QCOMPARE(m_shop.slotsOf(QStringLiteral("A")), QStringLiteral("3@2:Revision 6@2:"));
    // The condition on type 2 restricts the tally to rows of sales, so the row of the count does
    // not disturb it.
    QCOMPARE(m_shop.number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 2").arg(from(KvelItr::TableName), q(KvelItr::Type))), 0.0);
    m_shop.checkBooks();
}

// Postings refused with the user's text, every table as before.
void TstSalePost::refusedPostingChangesNothing_data()
{
    // "what" picks the branch of the test that spoils the posting. A %1 in a message stands for
    // the receipt number, which is known only once the sale to be reversed has been posted.
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("message");

    // Two valid lines stand before the unknown item, so the refusal does not come on the first
    // line of the sale.
    QTest::newRow("unknown item on the third line") << "item" << "ZZ - Item does not exist.";
    QTest::newRow("short stock, do not allow") << "short3" << "A - Not enough quantity in stock.";
    QTest::newRow("short stock, user without the right") << "short2" << "A - Not enough quantity in stock.";
    QTest::newRow("unknown client") << "client" << "5559999 - Client does not exist.";
    QTest::newRow("unknown layaway") << "layaway" << "77 - Layaway does not exist.";
    QTest::newRow("layaway number that is no number") << "layaway text" << "'7A' is not a valid integer value";
    QTest::newRow("credit note paid that is no number") << "note paid" << "'12A' is not a valid integer value";
    QTest::newRow("credit note given that is no number") << "note given" << "'12A' is not a valid integer value";
    QTest::newRow("header gone at reversal") << "header gone" << "Transaction No - %1\rInvoice Header Transaction does not exist.";
    QTest::newRow("item row gone at reversal") << "row gone" << "Transaction No - %1\rInventory Transaction does not exist.";
    QTest::newRow("item gone at reversal") << "item gone" << "A - Item does not exist.";
    QTest::newRow("client gone at reversal") << "client gone" << "5551234 - Client does not exist.";
}

void TstSalePost::refusedPostingChangesNothing()
{
    QFETCH(QString, what);
    QFETCH(QString, message);
    stockEveryRoad(m_shop);
    m_shop.addItem(QStringLiteral("B"), QStringLiteral("9@1"));
    SaleDoc doc = everyRoadSale();
    // The lambda holds doc by reference, so the changes that the branches below make to it reach
    // the sale when act is called at the end.
    std::function<void()> act = [&] { m_shop.sell(doc); };
    if (what == QLatin1String("item")) {
        doc.lines = {{.code = QStringLiteral("A")}, {.code = QStringLiteral("B")}, {.code = QStringLiteral("ZZ")}};
    } else if (what.startsWith(QLatin1String("short"))) {
        // Under setting 3 the user has the right to oversell and under setting 2 not. The first
        // case thus shows that the right does not help against setting 3, the second that setting
        // 2 depends on it.
        m_shop.setVerification(what.endsWith(u'3') ? 3 : 2);
        m_shop.setRight(KvelUsr::AllowOversell, what.endsWith(u'3'));
        // B has enough and comes first; A has 10 and 11 are asked for, so the refusal falls on the
        // second line.
        doc.lines = {{.code = QStringLiteral("B")}, {.code = QStringLiteral("A"), .qty = 11}};
    } else if (what == QLatin1String("client")) {
        doc.telephone = QStringLiteral("5559999");
    } else if (what.startsWith(QLatin1String("layaway"))) {
        // The whole sale is replaced, not just its kind, so that no line, client or note of the
        // former one can cause a different refusal.
        doc = {.kind = SaleKind::LayawayPayment, .controlNo = what.endsWith(QLatin1String("text")) ? QStringLiteral("7A") : QStringLiteral("77"),
            .deposit = QStringLiteral("5")};
    } else if (what == QLatin1String("note paid")) {
        doc.creditRec[0] = QStringLiteral("12A");
    } else if (what == QLatin1String("note given")) {
        doc.creditGiven = QStringLiteral("12A");
    } else {
        // In the remaining cases the sale goes through, and a record that its reversal needs is
        // removed afterwards.
        const qint64 receiptNo = m_shop.sell(doc);
        // Only two of the messages have a place for the receipt number; calling arg on a text
        // without one makes Qt print a warning.
        if (message.contains(QLatin1String("%1")))
            message = message.arg(receiptNo);
        // ReverseInvoice works on the current receipt, so the header and its first line are made
        // current while they still exist. The deletion that follows then takes a record away from
        // under tables that are already positioned.
        QVERIFY(m_shop.data->SalFile->findKey({receiptNo, 0}));
        m_shop.data->SldFile->first();
        // The same condition serves the headers and the item rows, which works because the receipt
        // number has the same column name in both tables.
        const QString where = QStringLiteral(" WHERE %1 = %2").arg(q(KvelSal::ReceiptNo)).arg(receiptNo);
        const QString sql = what == QLatin1String("header gone") ? QStringLiteral("DELETE FROM %1").arg(from(KvelSal::TableName)) + where
            : what == QLatin1String("row gone") ? QStringLiteral("DELETE FROM %1").arg(from(KvelItr::TableName)) + where
            : what == QLatin1String("item gone") ? QStringLiteral("DELETE FROM %1 WHERE %2 = 'A'").arg(from(KvelItm::TableName), q(KvelItm::Code))
                                                 : QStringLiteral("DELETE FROM %1").arg(from(KvelCus::TableName));
        QVERIFY(DbTest::run(*m_shop.db, sql));
        // ReverseInvoice is called directly in its transaction because the shop's own reverse
        // would first look the receipt up again, and the case without a header would then stop
        // before the code under test.
        act = [&] { SalePostingTransaction(*m_shop.data, [&] { ReverseInvoice(money(QStringLiteral("54")), *m_shop.data); }); };
    }
    // Taken after the deletion, so the refused reversal is measured against the spoiled state and
    // not against the intact one.
    const QStringList before = m_shop.dump();
    try {
        act();
        QFAIL("the posting went through");
    } catch (const Exception& e) {
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(m_shop.dump(), before);
    // The copy of the lines is gone from the memory database.
    QSqlQuery copies(m_shop.data->dbTmp->connection());
    // The memory database is SQLite whichever engine the shop runs on, so its table list can be
    // read from sqlite_master. A copy left behind would still be there for the next posting.
    QVERIFY(copies.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name LIKE '%TmpFile%'")));
    QVERIFY(copies.next());
    QCOMPARE(copies.value(0).toInt(), 0);
    QVERIFY(!SaveConfirmed);
    QVERIFY(!AutoPosting);
    // Neither the sales that went through nor the refused posting asked for a refresh; only a
    // completed reversal does.
    QCOMPARE(m_shop.refreshes, 0);
    // A transaction left open would swallow later writes and lose them at the next rollback, so
    // the refusal has to end it and not only raise its message.
    QVERIFY(!m_shop.data->dbKvel->inTransaction());
}

// Each write of the posting refused in turn by a trigger, until the posting goes through: every refusal
// leaves every table as it was, and the posting that goes through keeps the books.
void TstSalePost::everyWriteRefusedRollsBack_data()
{
    QTest::addColumn<bool>("reversal");
    QTest::newRow("sale") << false;
    QTest::newRow("reversal") << true;
}

void TstSalePost::everyWriteRefusedRollsBack()
{
    QFETCH(bool, reversal);
    stockEveryRoad(m_shop);
    // For the reversal the sale is posted before the triggers exist, so none of its writes is
    // counted or refused.
    const qint64 receiptNo = reversal ? m_shop.sell(everyRoadSale()) : 0;
    Database& db = *m_shop.db;
    // A single row: n counts the writes since it was last reset and lim is the number of the write
    // to refuse, with 0 for none. The triggers are put on the program's tables alone, so their own
    // updates of this table do not set them off again.
    QVERIFY(DbTest::run(db, QStringLiteral("CREATE TABLE wlimit (n INTEGER, lim INTEGER)")));
    QVERIFY(DbTest::run(db, QStringLiteral("INSERT INTO wlimit VALUES (0, 0)")));
    const bool sqlite = DbTest::Engine == DatabaseEngine::SQLite;
    // PostgreSQL triggers call a function, while SQLite takes the statements in the trigger
    // itself. The function returns OLD for a delete because NEW is null there, and a BEFORE
    // trigger that returns null silently skips the row; the delete would then be lost without an
    // error.
    if (!sqlite)
        QVERIFY(DbTest::run(db, QStringLiteral(
            "CREATE FUNCTION wl() RETURNS trigger AS $$ DECLARE c int; l int; BEGIN "
            "UPDATE wlimit SET n = n + 1 RETURNING n, lim INTO c, l; "
            "IF l > 0 AND c >= l THEN RAISE EXCEPTION 'write refused'; END IF; "
            "IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")));
    // SQLite wants trigger names unique in the whole database, so one counter runs through all
    // tables and events.
    int t = 0;
    for (const TnxcgTableInfo& info : TableInfo) {
        const QString table = SqlDialect::quote(QString::fromLatin1(info.tableName.data(), qsizetype(info.tableName.size())));
        for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
            // In SQLite the RAISE sits in a select on wlimit, so it fires only when the row meets
            // the condition. Both versions compare with "at least" and not "equal": once the limit
            // is reached, every further write is refused too. SQLite triggers run for each row by
            // nature; PostgreSQL has to be told.
            const QString sql = sqlite ? QStringLiteral("CREATE TRIGGER wl%1 BEFORE %2 ON %3 BEGIN UPDATE wlimit SET n = n + 1; "
                                                        "SELECT RAISE(ABORT, 'write refused') FROM wlimit WHERE lim > 0 AND n >= lim; END")
                                             .arg(++t).arg(QLatin1String(event), table)
                                       : QStringLiteral("CREATE TRIGGER wl%1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION wl()")
                                             .arg(++t).arg(QLatin1String(event), table);
            QVERIFY(DbTest::run(db, sql));
        }
    }
    int refused = 0;
    const QStringList before = m_shop.dump();
    // Round k refuses the k-th write. A posting of 40 writes would be refused in rounds 1 to 40
    // and go through in round 41, which ends the loop. The bound of 500 keeps a posting that never
    // succeeds from looping forever.
    for (int limit = 1; limit < 500; ++limit) {
        // Both numbers are set again in each round, so the count starts at the first write of the
        // posting and does not depend on what the previous round left.
        QVERIFY(DbTest::run(db, QStringLiteral("UPDATE wlimit SET n = 0, lim = %1").arg(limit)));
        try {
            if (reversal)
                m_shop.reverse(receiptNo, QStringLiteral("54"));
            else
                m_shop.sell(everyRoadSale());
        } catch (const EDatabaseError& e) {
            // Only the trigger's own error counts as a refusal. Any other database error fails the
            // test here instead of passing for one more refused write.
            QVERIFY2(e.message().contains(QLatin1String("write refused")), qPrintable(e.message()));
            // The dump from before the loop serves all rounds: as each refusal has to restore the
            // tables in full, every round starts from the same state.
            QCOMPARE(m_shop.dump(), before);
            QVERIFY(!SaveConfirmed);
            QVERIFY(!AutoPosting);
            QVERIFY(!m_shop.data->dbKvel->inTransaction());
            ++refused;
            continue;
        }
        break;
    }
    // Every write of the posting was refused once before it went through.
    QVERIFY2(refused > 10, qPrintable(QString::number(refused)));
    // The last round was the one that went through, after all the refused attempts on the same
    // shop, so this also shows that they left nothing behind that upsets a later posting.
    m_shop.checkBooks();
}

// The tests need a core application for their processes and database drivers but no windows, so
// they also run on a machine without a display.
QTEST_GUILESS_MAIN(TstSalePost)
#include "tst_salepost.moc"
