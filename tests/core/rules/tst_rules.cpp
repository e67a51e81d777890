// The shared business rules on plain values: sales taxes and the recomputation to a typed total, sale
// and layaway totals, the average of the last purchase costs, item-code forms and masks, payment-type
// fields, description lines, price levels and the store choice. Money results were reckoned with
// Python's decimal module by money_oracle.py (beside this file), and the oracle is also run here on
// many generated sales.
#include "Exceptions.h"
#include "ItemRules.h"
#include "SaleTaxes.h"
#include "TestTools.h"
#include "TrackerEvents.h"

#include <QRandomGenerator>
#include <QtTest>

// QTest keeps the cells of a data table as QVariant, so Currency has to be a declared metatype
// before addColumn and QFETCH can use it. The declaration stands at global scope because it
// specializes a template of Qt's own. Lists of Currency, used as columns further down, depend on
// it too.
Q_DECLARE_METATYPE(Currency)

namespace {

// Stops the whole program on a mistyped literal, naming the text, since a table built on a bad
// amount would make the later comparisons meaningless.
Currency money(const char* text)
{
    const auto value = Currency::parse(QString::fromLatin1(text));
    if (!value)
        qFatal("bad money text in a test table: %s", text);
    return *value;
}

// Gives the shortest text that reads back as the same double, so the oracle receives 9.975 and not
// a long binary expansion. Its decimal arithmetic then starts from the rate as it was typed.
QString rateText(double rate)
{
    return QString::number(rate, 'g', QLocale::FloatingPointShortest);
}

// The oracle's input lines hold plain words parted by blanks, so a flag travels as a single digit.
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// QtTest calls the slot ending in _data first and then runs the slot of the same name once for
// each row. The rows are the specification: a change of rule belongs there, while the test slots
// mostly carry a row into one call and compare.
class TstRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void computeSaleTaxes_data();
    void computeSaleTaxes();
    void computeDiscountedTaxes_data();
    void computeDiscountedTaxes();
    void taxesAgreeWithDecimalOracle();
    void overflowRaises();
    void saleAndLayawayTotals_data();
    void saleAndLayawayTotals();
    void averageLastCost_data();
    void averageLastCost();
    void formatItemCode_data();
    void formatItemCode();
    void itemCodeEditMask_data();
    void itemCodeEditMask();
    void paymentTypeField_data();
    void paymentTypeField();
    void descriptionLabel();
    void itemRetailPrice_data();
    void itemRetailPrice();
    void checkStoreLimit_data();
    void checkStoreLimit();
    void trackerEventText_data();
    void trackerEventText();
    void trackerEventList();
};

// Each row holds the bases, the amounts, the tax settings and the two expected taxes. A discount
// lowers each base by that base's share of the lines total before the rate is applied, and the
// result is rounded to the cent.
void TstRules::computeSaleTaxes_data()
{
    QTest::addColumn<Currency>("gstBase");
    QTest::addColumn<Currency>("pstBase");
    QTest::addColumn<Currency>("linesTotal");
    QTest::addColumn<Currency>("discount");
    QTest::addColumn<Currency>("extra");
    QTest::addColumn<bool>("gstTaxable");
    QTest::addColumn<bool>("pstTaxable");
    QTest::addColumn<double>("fedRate");
    QTest::addColumn<double>("provRate");
    QTest::addColumn<bool>("gstPstTaxable");
    QTest::addColumn<Currency>("gst");
    QTest::addColumn<Currency>("pst");

    // Takes the amounts as text so that no binary fraction slips into the table. The arguments
    // must keep the order of the columns above, because QTest checks their types but cannot tell
    // two amounts apart.
    const auto row = [](const char* name, const char* g, const char* p, const char* l, const char* d, const char* e,
                         bool gt, bool pt, double fed, double prov, bool gp, const char* gst, const char* pst) {
        QTest::newRow(name) << money(g) << money(p) << money(l) << money(d) << money(e) << gt << pt << fed << prov << gp
                            << money(gst) << money(pst);
    };
    // The bases equal the lines total, so the full discount comes off: 90 at 5 % is 4.50 and 90 at
    // 8.5 % is 7.65. The tax-on-tax flag is on, yet GST is not added to the PST base of the lines.
    row("discount spread over both bases", "100", "100", "100", "10", "0", false, false, 5, 8.5, true, "4.50", "7.65");
    // Half of the lines total is discounted, so each base is halved: 15 at 5 % gives 0.75 and 30
    // at 8.5 % gives 2.55.
    row("discount on part of the lines", "30", "60", "90", "45", "0", false, false, 5, 8.5, true, "0.75", "2.55");
    // With a lines total of 0 there is nothing to divide by, so the discount of 10 is left out and
    // the full bases of 100 are taxed.
    row("no lines: bases not prorated", "100", "100", "0", "10", "0", false, false, 5, 8.5, true, "5.00", "8.50");
    // Tax on tax acts on the extra amount: GST is 2.50, and PST is 8.5 % of 52.50, which is 4.4625
    // and rounds to 4.46. The next row has the flag off and taxes 50 alone, giving 4.25.
    row("extra amount with tax on tax", "0", "0", "0", "0", "50", true, true, 5, 8.5, true, "2.50", "4.46");
    row("extra amount, company without tax on tax", "0", "0", "0", "0", "50", true, true, 5, 8.5, false, "2.50",
        "4.25");
    // No GST was charged on the extra amount, so there is none to add to its PST base even with
    // tax on tax set: 8.5 % of 50 is 4.25.
    row("extra amount bearing PST only", "0", "0", "0", "0", "50", false, true, 5, 8.5, true, "0.00", "4.25");
    // The extra amount joins the GST base alone: 5 % of 70 is 3.50, while PST stays at 8.5 % of
    // the 20 in lines, 1.70.
    row("extra amount bearing GST only", "20", "20", "20", "0", "50", true, false, 5, 8.5, true, "3.50", "1.70");
    // GST works out to 0.995 and is expected as 1.00; PST works out to 1.985025 and is expected as
    // 1.99. The row after it mirrors both for a return, so a rounding that always moves towards
    // plus infinity would fail there.
    row("half a cent goes up", "19.90", "19.90", "19.90", "0", "0", false, false, 5, 9.975, false, "1.00", "1.99");
    row("half a cent of a return goes down", "-19.90", "-19.90", "-19.90", "0", "0", false, false, 5, 9.975, false,
        "-1.00", "-1.99");
    // GST works out to 1.00499 and PST to 1.01499. Both lie just under half a cent, yet the first
    // goes to 1.00 and the second to 1.02, the even cent each time. Plain rounding to the nearest
    // cent would give 1.01 for the second.
    row("cent fraction of .499 to the even cent", "10.0499", "10.1499", "0", "0", "0", false, false, 10, 10, false,
        "1.00", "1.02");
}

void TstRules::computeSaleTaxes()
{
    QFETCH(Currency, gstBase);
    QFETCH(Currency, pstBase);
    QFETCH(Currency, linesTotal);
    QFETCH(Currency, discount);
    QFETCH(Currency, extra);
    QFETCH(bool, gstTaxable);
    QFETCH(bool, pstTaxable);
    QFETCH(double, fedRate);
    QFETCH(double, provRate);
    QFETCH(bool, gstPstTaxable);
    QFETCH(Currency, gst);
    QFETCH(Currency, pst);

    const SaleTaxes taxes = ComputeSaleTaxes({ .gstBase = gstBase,
                                                 .pstBase = pstBase,
                                                 .linesTotal = linesTotal,
                                                 .discount = discount,
                                                 .extraAmount = extra,
                                                 .gstTaxable = gstTaxable,
                                                 .pstTaxable = pstTaxable },
        { .fedTaxRate = fedRate, .provTaxRate = provRate, .gstPstTaxable = gstPstTaxable });
    // Comparing the texts makes a failure print both amounts in readable form.
    QCOMPARE(taxes.gst.toString(), gst.toString());
    QCOMPARE(taxes.pst.toString(), pst.toString());
}

// The tables describe a sale that already has its taxes and a new total typed by the user. The
// sale is scaled by the ratio of the typed total to the present one, where the present one is
// lines less discount plus extra amount and taxes.
void TstRules::computeDiscountedTaxes_data()
{
    QTest::addColumn<QList<Currency>>("sale"); // lines total, extra amount, GST, PST
    QTest::addColumn<Currency>("discount");
    QTest::addColumn<Currency>("target");
    QTest::addColumn<Currency>("gstBase");
    QTest::addColumn<Currency>("pstBase");
    QTest::addColumn<bool>("extraTaxable");
    QTest::addColumn<QList<Currency>>("expected");

    // The two lists share one order: lines total, extra amount, GST, PST. The test slot reads the
    // sale by index, so a row needs all four entries in that order.
    const auto row = [](const char* name, QList<const char*> sale, const char* d, const char* t, const char* gb,
                         const char* pb, bool taxable, QList<const char*> expected) {
        QList<Currency> s, e;
        for (const char* v : sale)
            s << money(v);
        for (const char* v : expected)
            e << money(v);
        QTest::newRow(name) << s << money(d) << money(t) << money(gb) << money(pb) << taxable << e;
    };
    // Rates 5 and 8.5 with tax on tax.
    row("total typed lower", { "100", "0", "5", "8.5" }, "0", "100", "100", "100", false,
        { "88.11", "0", "4.41", "7.49" });
    // The present total is 200 - 20 + 9 + 15.30 = 204.30, and 150 / 204.30 is 0.73421. The
    // expected lines total of 146.84 is 200 times that ratio, so it is still the figure before
    // discount.
    row("total typed with a discount", { "200", "0", "9", "15.3" }, "20", "150", "200", "200", false,
        { "146.84", "0", "6.61", "11.23" });
    // The taxes here come from the extra amount, with PST of 7.14 taken on 84. The ratio 100 /
    // 91.14 = 1.09721 raises 80 to 87.78, 4 to 4.39 and 7.14 to 7.83, which add up to 100.
    row("repair price as the extra amount", { "0", "80", "4", "7.14" }, "0", "100", "0", "0", true,
        { "0", "87.78", "4.39", "7.83" });
    // A sale whose total is 0 has no ratio to scale by, so its figures come back unchanged. The
    // next row reaches the same case with lines of 100 less a discount of 100.
    row("empty sale", { "0", "0", "0", "0" }, "0", "50", "0", "0", false, { "0", "0", "0", "0" });
    row("sale discounted in full stays as it stands", { "100", "0", "0", "0" }, "100", "50", "100", "100", false,
        { "100", "0", "0", "0" });
}

void TstRules::computeDiscountedTaxes()
{
    QFETCH(QList<Currency>, sale);
    QFETCH(Currency, discount);
    QFETCH(Currency, target);
    QFETCH(Currency, gstBase);
    QFETCH(Currency, pstBase);
    QFETCH(bool, extraTaxable);
    QFETCH(QList<Currency>, expected);

    // One column feeds both taxable flags, so these rows cover an extra amount bearing both taxes
    // or neither. The mixed cases come from the generated sales. The rates are fixed because the
    // expected figures were worked out for them.
    const SaleTotals result = ComputeDiscountedTaxes(
        { .sale = { .linesTotal = sale[0], .extraAmount = sale[1], .gst = sale[2], .pst = sale[3] },
            .discount = discount,
            .targetTotal = target,
            .gstBase = gstBase,
            .pstBase = pstBase,
            .gstTaxable = extraTaxable,
            .pstTaxable = extraTaxable },
        { .fedTaxRate = 5, .provTaxRate = 8.5, .gstPstTaxable = true });
    // All four figures are compared as one list, so a failure shows the first that differs by its
    // index, in the order lines total, extra amount, GST, PST.
    const QStringList got
        = { result.linesTotal.toString(), result.extraAmount.toString(), result.gst.toString(), result.pst.toString() };
    QStringList want;
    for (Currency c : expected)
        want << c.toString();
    QCOMPARE(got, want);
}

// Generated sales, each reckoned here and by the decimal oracle; every answer must agree to the digit.
void TstRules::taxesAgreeWithDecimalOracle()
{
    KVEL_SKIP_WITHOUT_TOOL("python3");

    // The fixed seed makes every run draw the same sales, so a case number in a failure message
    // can be reproduced. Adding, removing or reordering a draw below changes the cases that follow
    // it.
    QRandomGenerator rng(20240131);
    // The raw value counts ten-thousandths, so a cent is 100 raw units. With two decimals,
    // amount(50000, 2) draws 0 to 50000 and multiplies by 100, which spans 0.00 to 500.00 in whole
    // cents.
    const auto amount = [&](qint64 maxCents, int decimals) {
        // Whole cents mostly; sometimes four decimals, as prorated bases and costs have.
        const qint64 step = decimals == 4 ? 1 : 100;
        const qint64 raw = qint64(rng.bounded(quint64(maxCents * 100 / step + 1))) * step;
        // About one amount in eight is negative, which brings returns and rounding below zero into
        // the comparison.
        return Currency::fromRaw(rng.bounded(8) == 0 ? -raw : raw);
    };
    const double rates[] = { 0, 5, 7, 8.5, 9.975, 13, 14.975, 6.5, 15 };
    const auto rate = [&] { return rates[rng.bounded(int(std::size(rates)))]; };

    QString input;
    QStringList expected;
    for (int i = 0; i < 1500; ++i) {
        // The members of a braced initializer are evaluated in the order written, so the draws
        // keep a fixed sequence. About a tenth of the sales get a lines total of 0 on purpose, to
        // reach the branch where bases are not prorated.
        const SaleTaxBases b = { .gstBase = amount(50000, i % 3 == 0 ? 4 : 2),
            .pstBase = amount(50000, 2),
            .linesTotal = rng.bounded(10) == 0 ? Currency() : amount(60000, 2),
            .discount = amount(5000, 2),
            .extraAmount = rng.bounded(3) == 0 ? amount(20000, 2) : Currency(),
            .gstTaxable = rng.bounded(2) == 1,
            .pstTaxable = rng.bounded(2) == 1 };
        const TaxRates r = { .fedTaxRate = rate(), .provTaxRate = rate(), .gstPstTaxable = rng.bounded(2) == 1 };
        const SaleTaxes t = ComputeSaleTaxes(b, r);
        // Each question to the oracle is one line: a word naming the calculation, then its inputs.
        // The first arg call fills places 1 to 9 and leaves %10 for the second.
        input += QStringLiteral("taxes %1 %2 %3 %4 %5 %6 %7 %8 %9 %10\n")
                     .arg(b.gstBase.toString(), b.pstBase.toString(), b.linesTotal.toString(), b.discount.toString(),
                         b.extraAmount.toString(), flag(b.gstTaxable), flag(b.pstTaxable), rateText(r.fedTaxRate),
                         rateText(r.provTaxRate))
                     .arg(flag(r.gstPstTaxable));
        expected << t.gst.toString() + ' ' + t.pst.toString();

        // The taxes just computed become those of the sale to be rescaled, so the second
        // calculation works on the output of the first. A mistake in the taxes can therefore show
        // up in two neighbouring cases.
        const SaleTotalTarget target
            = { .sale = { .linesTotal = b.linesTotal, .extraAmount = b.extraAmount, .gst = t.gst, .pst = t.pst },
                  .discount = b.discount,
                  .targetTotal = amount(80000, 2),
                  .gstBase = b.gstBase,
                  .pstBase = b.pstBase,
                  .gstTaxable = b.gstTaxable,
                  .pstTaxable = b.pstTaxable };
        const SaleTotals d = ComputeDiscountedTaxes(target, r);
        // Two templates are filled separately and then joined, which is why the numbering starts
        // again at %1 in the second. The order of the words is a contract with the oracle script.
        input += QStringLiteral("discounted %1 %2 %3 %4 %5 %6 %7 %8 %9 ")
                     .arg(b.linesTotal.toString(), b.extraAmount.toString(), t.gst.toString(), t.pst.toString(),
                         b.discount.toString(), target.targetTotal.toString(), b.gstBase.toString(),
                         b.pstBase.toString(), flag(b.gstTaxable))
            + QStringLiteral("%1 %2 %3 %4\n")
                  .arg(flag(b.pstTaxable), rateText(r.fedTaxRate), rateText(r.provTaxRate), flag(r.gstPstTaxable));
        expected << QStringList { d.linesTotal.toString(), d.extraAmount.toString(), d.gst.toString(),
            d.pst.toString() }
                        .join(' ');

        std::array<double, CostSlots> qty {};
        std::array<Currency, CostSlots> cost {};
        QString line = QStringLiteral("average");
        // The draw gives -100 to 299, so quantities run from -25 to 74.75 in quarters. Quarters
        // are exact in binary, so the oracle sees the same ties as the code here, such as 2.5,
        // when quantities are rounded to whole numbers.
        for (int s = 0; s < CostSlots; ++s)
            qty[s] = double(int(rng.bounded(400)) - 100) / 4; // quarters, halves included
        for (int s = 0; s < CostSlots; ++s)
            cost[s] = amount(20000, 4);
        // The line lists all quantities first and then all costs, in slot order.
        for (double q : qty)
            line += ' ' + rateText(q);
        for (Currency c : cost)
            line += ' ' + c.toString();
        input += line + '\n';
        // Three questions and three expected answers are added for each sale, in step. Case i thus
        // belongs to sale i / 3, and i % 3 tells whether it is taxes, rescaling or average: case 7
        // is the rescaling of sale 2.
        expected << AverageLastCost(qty, cost).toString();
    }

    // The script is started once with all 4500 questions on its input, since starting Python for
    // each case would make the test very slow.
    const TestTools::ToolRun oracle = TestTools::run(
        QStringLiteral("python3"), { TestTools::sourcePath("/tests/core/rules/money_oracle.py") }, input.toUtf8());
    KVEL_VERIFY_TOOL(oracle);
    const QStringList answers = QString::fromUtf8(oracle.out).split('\n', Qt::SkipEmptyParts);
    // The loop below uses one index for answers, expected values and questions, so a missing or
    // additional answer has to stop the test here.
    QCOMPARE(answers.size(), expected.size());
    const QStringList cases = input.split('\n');
    for (int i = 0; i < answers.size(); ++i) {
        // The oracle writes plain decimals; read them back as currency to compare values.
        QStringList oracleValues;
        for (const QString& v : answers[i].split(' '))
            oracleValues << Currency::parse(v)->toString();
        if (oracleValues.join(' ') != expected[i])
            QFAIL(qPrintable(QStringLiteral("case %1 differs: %2\n  here:   %3\n  oracle: %4")
                                 .arg(i)
                                 .arg(cases[i], expected[i], oracleValues.join(' '))));
    }
}

// An amount that does not fit the 64-bit raw value must raise EConvertError, so that no wrapped
// figure reaches a sale.
void TstRules::overflowRaises()
{
    // Half of the largest raw value is still a valid amount, so the error comes from the
    // arithmetic. Three of them add up to one and a half times the range, and the rate of 1e30
    // takes a single one far past it.
    const Currency huge = Currency::fromRaw(std::numeric_limits<qint64>::max() / 2);
    QVERIFY_THROWS_EXCEPTION(
        EConvertError, ComputeSaleTaxes({ .gstBase = huge, .linesTotal = Currency() }, { .fedTaxRate = 1e30 }));
    QVERIFY_THROWS_EXCEPTION(EConvertError, SaleGrandTotal(huge, huge, huge));
}

// The amounts are added with all four decimals and the sum is rounded once, half a cent going away
// from zero. In the first row 10.0025 + 0.0025 = 10.005 becomes 10.01; rounding each part first
// would give 10.00.
void TstRules::saleAndLayawayTotals_data()
{
    QTest::addColumn<QList<Currency>>("amounts");
    QTest::addColumn<Currency>("total");
    QTest::newRow("half a cent goes up") << QList<Currency> { money("10.0025"), money("0.0025"), money("0") }
                                         << money("10.01");
    QTest::newRow("half a cent of a refund goes down")
        << QList<Currency> { money("-10.0025"), money("-0.0025"), money("0") } << money("-10.01");
    QTest::newRow("less than half a cent goes")
        << QList<Currency> { money("10.0049"), money("0"), money("0") } << money("10.00");
    QTest::newRow("whole cents unchanged")
        << QList<Currency> { money("45.00"), money("2.25"), money("3.83") } << money("51.08");
}

void TstRules::saleAndLayawayTotals()
{
    QFETCH(QList<Currency>, amounts);
    QFETCH(Currency, total);
    QCOMPARE(SaleGrandTotal(amounts[0], amounts[1], amounts[2]).toString(), total.toString());
    // The same amounts spread over a layaway's deposit slots, the others empty.
    std::array<Currency, 10> deposits {};
    // The first, a middle and the last slot are used, so a loop that starts late or stops early
    // loses an amount.
    deposits[0] = amounts[0];
    deposits[4] = amounts[1];
    deposits[9] = amounts[2];
    QCOMPARE(LayawayDepositTotal(deposits).toString(), total.toString());
}

// The average is the sum of quantity times cost divided by the sum of the quantities, kept to four
// decimals. Quantities are taken as whole numbers first.
void TstRules::averageLastCost_data()
{
    QTest::addColumn<QList<double>>("qty");
    QTest::addColumn<QList<Currency>>("cost");
    QTest::addColumn<Currency>("average");
    const auto row = [](const char* name, QList<double> q, QList<const char*> c, const char* avg) {
        QList<Currency> costs;
        for (const char* v : c)
            costs << money(v);
        QTest::newRow(name) << q << costs << money(avg);
    };
    // (10 x 2 + 5 x 3) / 15 = 35 / 15, which is 2.3333 to four decimals.
    row("weighted by the quantities", { 10, 5, 0, 0, 0 }, { "2", "3", "0", "0", "0" }, "2.3333");
    // Slots one and five give (3 x 10 + 1 x 12.5) / 4 = 10.625, so the empty slots between them do
    // not end the sum.
    row("oldest slot counts", { 3, 0, 0, 0, 1 }, { "10", "0", "0", "0", "12.5" }, "10.625");
    row("all quantities 0", { 0, 0, 0, 0, 0 }, { "2", "3", "4", "5", "6" }, "0");
    // The quantities are not 0 but their sum is, so the divisor has to be tested after adding. The
    // answer is then 0 whatever the costs are.
    row("quantities that cancel out", { 5, -5, 0, 0, 0 }, { "1", "2", "0", "0", "0" }, "0");
    // 2.5 and 1.5 both become 2 and 0.4 becomes 0, so the average is (2 x 1 + 2 x 2) / 4 = 1.5.
    // Rounding halves up would give 7 / 5 = 1.4, and the cost of 100 would count if 0.4 were kept.
    row("quantities as whole numbers, halves to even", { 2.5, 1.5, 0.4, 0, 0 }, { "1", "2", "100", "0", "0" }, "1.5");
    // Half of 0.0001 is 0.00005, which goes down to the even 0.0000; in the next row half of
    // 0.0003 is 0.00015, which goes up to the even 0.0002. This differs from the sale totals,
    // where halves go away from zero.
    row("fourth decimal half to even, down", { 1, 1, 0, 0, 0 }, { "0.0001", "0", "0", "0", "0" }, "0");
    row("fourth decimal half to even, up", { 1, 1, 0, 0, 0 }, { "0.0003", "0", "0", "0", "0" }, "0.0002");
}

void TstRules::averageLastCost()
{
    QFETCH(QList<double>, qty);
    QFETCH(QList<Currency>, cost);
    QFETCH(Currency, average);
    std::array<double, CostSlots> q {};
    std::array<Currency, CostSlots> c {};
    // The lists are copied into fixed arrays, so a row may not hold more than CostSlots entries;
    // slots beyond a shorter list stay 0.
    std::copy(qty.begin(), qty.end(), q.begin());
    std::copy(cost.begin(), cost.end(), c.begin());
    QCOMPARE(AverageLastCost(q, c).toString(), average.toString());
}

// The shown form is 16 characters wide in each row. A category length of 1 to 14 puts a hyphen
// after that many characters and keeps 15 of the code; other lengths mean no category, and up to
// 16 characters are kept.
void TstRules::formatItemCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("catLength");
    QTest::addColumn<QString>("shown");
    QTest::newRow("category of 3") << "ABC12" << 3 << "ABC-12          ";
    // The category part is padded to its full width before the hyphen, so the hyphen stays in the
    // same column: AB, one blank, the hyphen, then 12 blanks.
    QTest::newRow("code shorter than its category") << "AB" << 3 << "AB -            ";
    QTest::newRow("empty code") << "" << 3 << "   -            ";
    QTest::newRow("fifteen characters") << "ABCDEFGHIJKLMNO" << 3 << "ABC-DEFGHIJKLMNO";
    QTest::newRow("past the fifteenth dropped") << "ABCDEFGHIJKLMNOPQ" << 3 << "ABC-DEFGHIJKLMNO";
    QTest::newRow("category of 1") << "A123" << 1 << "A-123           ";
    QTest::newRow("category of 14") << "ABCDEFGHIJKLMNO" << 14 << "ABCDEFGHIJKLMN-O";
    QTest::newRow("no category: 15") << "ABC12" << 15 << "ABC12           ";
    // Without a hyphen the sixteenth place is free for the code, so P is kept here while the row
    // for category 3 drops it.
    QTest::newRow("no category: cut to 16") << "ABCDEFGHIJKLMNOPQ" << 15 << "ABCDEFGHIJKLMNOP";
    QTest::newRow("no category: 0") << "ABC12" << 0 << "ABC12           ";
    QTest::newRow("no category: 20") << "ABC12" << 20 << "ABC12           ";
    QTest::newRow("no category: negative") << "ABC12" << -1 << "ABC12           ";
}

void TstRules::formatItemCode()
{
    QFETCH(QString, code);
    QFETCH(int, catLength);
    QFETCH(QString, shown);
    QCOMPARE(FormatItemCode(code, catLength), shown);
}

// The mask has 15 places for the code, split by a hyphen after the category: a length of 3 gives 3
// + 12. As with the shown form, lengths outside 1 to 14 give no hyphen.
void TstRules::itemCodeEditMask_data()
{
    QTest::addColumn<int>("catLength");
    QTest::addColumn<QString>("mask");
    QTest::newRow("category of 3") << 3 << "ccc-cccccccccccc;0; ";
    QTest::newRow("category of 1") << 1 << "c-cccccccccccccc;0; ";
    QTest::newRow("category of 14") << 14 << "cccccccccccccc-c;0; ";
    QTest::newRow("15: no category") << 15 << "ccccccccccccccc;0; ";
    QTest::newRow("0: no category") << 0 << "ccccccccccccccc;0; ";
    QTest::newRow("20: no category") << 20 << "ccccccccccccccc;0; ";
    QTest::newRow("negative: no category") << -3 << "ccccccccccccccc;0; ";
}

void TstRules::itemCodeEditMask()
{
    QFETCH(int, catLength);
    QFETCH(QString, mask);
    QCOMPARE(ItemCodeEditMask(catLength), mask);
}

// The field name ends in the code written with two digits. Codes 0 to 11, 60 and 70 have a field;
// for others the result is empty, and callers need to check for that before they look a field up.
// The rows at 12, 50 and 59 sit beside the valid codes.
void TstRules::paymentTypeField_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("field");
    QTest::newRow("cash") << 0 << "PaymentType00";
    QTest::newRow("credit note") << 1 << "PaymentType01";
    QTest::newRow("last numbered") << 11 << "PaymentType11";
    QTest::newRow("first currency") << 60 << "PaymentType60";
    QTest::newRow("second currency") << 70 << "PaymentType70";
    QTest::newRow("12") << 12 << "";
    QTest::newRow("50: the main currency has no payment code") << 50 << "";
    QTest::newRow("59") << 59 << "";
    QTest::newRow("negative") << -1 << "";
}

void TstRules::paymentTypeField()
{
    QFETCH(int, code);
    QFETCH(QString, field);
    QCOMPARE(PaymentTypeField(code), field);
}

// With either half missing the whole label is empty, so that a form does not show a lone caption
// or a lone colon.
void TstRules::descriptionLabel()
{
    QCOMPARE(DescriptionLabel("Colour", "Red"), QStringLiteral("Colour : Red"));
    QCOMPARE(DescriptionLabel("", "Red"), QString());
    QCOMPARE(DescriptionLabel("Colour", ""), QString());
}

// Level 1 picks the MSR price and level 2 the wholesale price. Other values, negative ones
// included, fall back to the regular price, so an unexpected setting still yields a price.
void TstRules::itemRetailPrice_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<Currency>("price");
    QTest::newRow("0: regular") << 0 << money("10");
    QTest::newRow("1: MSR") << 1 << money("12");
    QTest::newRow("2: wholesale") << 2 << money("7");
    QTest::newRow("3: regular") << 3 << money("10");
    QTest::newRow("negative: regular") << -1 << money("10");
}

void TstRules::itemRetailPrice()
{
    QFETCH(int, level);
    QFETCH(Currency, price);
    QCOMPARE(
        ItemRetailPrice(level, { .regularPrice = money("10"), .msrPrice = money("12"), .wholesalePrice = money("7") }),
        price);
}

// The record passes when its store fits the choice made. Variant 4 lets store 2 through although
// store 1 is chosen, while variant 3 refuses such a mismatch in the last row.
void TstRules::checkStoreLimit_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("recordStore");
    QTest::addColumn<bool>("allStores");
    QTest::addColumn<bool>("includeZero");
    QTest::addColumn<int>("store");
    QTest::addColumn<bool>("passes");
    QTest::newRow("variant 4 passes another store") << 4 << 2 << false << false << 1 << true;
    QTest::newRow("variant 1 passes store 0") << 1 << 0 << true << false << 0 << true;
    // When all stores are chosen the store number, 5 here, plays no part; records of store 0
    // depend on includeZero alone.
    QTest::newRow("all stores, store 0 left out") << 3 << 0 << true << false << 5 << false;
    QTest::newRow("all stores, store 0 included") << 3 << 0 << true << true << 5 << true;
    QTest::newRow("all stores, a store above 0") << 3 << 2 << true << false << 5 << true;
    QTest::newRow("one store, that store") << 3 << 2 << false << false << 2 << true;
    // For a single store the numbers have to match, and includeZero being on does not help a
    // record of store 1 when store 2 is chosen.
    QTest::newRow("one store, another") << 3 << 1 << false << true << 2 << false;
}

void TstRules::checkStoreLimit()
{
    QFETCH(int, variant);
    QFETCH(int, recordStore);
    QFETCH(bool, allStores);
    QFETCH(bool, includeZero);
    QFETCH(int, store);
    QFETCH(bool, passes);
    QCOMPARE(CheckStoreLimit(variant, recordStore, allStores, includeZero, store), passes);
}

// Some events append the caller's extra text to their own and others drop it. An unknown code
// gives an empty text, not an error, and the gaps between codes, such as 410, count as unknown.
void TstRules::trackerEventText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("description");
    QTest::newRow("purchase takes the extra text") << 411 << "PO123 Qty 5 @ 2.50"
                                                   << "Item Purchase is added. PO123 Qty 5 @ 2.50";
    QTest::newRow("purchase without extra keeps its blank") << 411 << ""
                                                            << "Item Purchase is added. ";
    QTest::newRow("client points take it") << 250 << "100"
                                           << "Client Points initialized. 100";
    QTest::newRow("purchase order posted takes it") << 605 << "PO7"
                                                    << "Purchase Order is posted. PO7";
    QTest::newRow("item added ignores it") << 401 << "PO123"
                                           << "Item is added.";
    QTest::newRow("tracker created") << 0 << "x"
                                     << "Tracker is created.";
    QTest::newRow("credit note deleted") << 813 << ""
                                         << "Credit Note is deleted.";
    QTest::newRow("no such event") << 999 << "x"
                                   << "";
    QTest::newRow("a code between events") << 410 << "x"
                                           << "";
}

void TstRules::trackerEventText()
{
    QFETCH(int, code);
    QFETCH(QString, extra);
    QFETCH(QString, description);
    QCOMPARE(TrackerEventText(code, extra), description);
}

// Each code once; a text ends with a blank exactly when the extra text follows it.
void TstRules::trackerEventList()
{
    // A code listed twice would make the text found depend on the search order, so the first
    // repeated code ends the test and is named in the message.
    QSet<int> codes;
    for (const TrackerEventDef& e : TrackerEvents()) {
        QVERIFY2(!codes.contains(e.code), qPrintable(QString::number(e.code)));
        codes.insert(e.code);
        // The extra text is joined on directly, so a missing final blank would run two words
        // together, and a blank on an event without extra text would be stored for nothing.
        QCOMPARE(QByteArray(e.text).endsWith(' '), e.takesExtra);
    }
}

QTEST_GUILESS_MAIN(TstRules)
#include "tst_rules.moc"
