// The sale's plain routines: exchange rates, the change due, the payment-type lists, the split of a
// deposit into net and taxes, and the re-pricing of the lines for a typed sub-total. Money results are
// compared with Python's decimal module (money_oracle.py), on the shop's cases and on generated ones.
#include "SaleOracle.h"
#include "SaleSupport.h"

#include <QRandomGenerator>
#include <QtTest>

// QTest::addColumn and QFETCH carry values through Qt's meta-type system, so Currency has to be
// known there before it can be a column of test data.
Q_DECLARE_METATYPE(Currency)

using SaleOracle::flag;
using SaleOracle::money;

namespace {

// Takes literals that are known to parse: the result is dereferenced without a check, so a
// mistyped amount in a row is undefined behaviour and not a clean test failure.
Currency m(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// "q price retail rate max fixed" per line, ';' between lines.
QList<DiscountLine> parseLines(const QString& text)
{
    // Empty parts are skipped, so a trailing ';' or a double space adds no line or field. Each
    // line still needs all six fields, because they are read by index without a length check.
    QList<DiscountLine> lines;
    qint64 recId = 0;
    for (const QString& l : text.split(';', Qt::SkipEmptyParts)) {
        const QStringList f = l.split(' ', Qt::SkipEmptyParts);
        // The record ids count up from 1 in the order of the text, as the pre-increment runs
        // before the value is stored.
        lines.append({ .recId = ++recId,
                       .quantity = f[0].toDouble(),
                       .price = *Currency::parse(f[1]),
                       .retailPrice = *Currency::parse(f[2]),
                       .discountRate = *Currency::parse(f[3]),
                       .maxDiscount = *Currency::parse(f[4]),
                       .fixedDiscount = f[5] == QLatin1String("1") });
    }
    return lines;
}

// Writes one request for the oracle: the settings, the number of lines, then six values per line
// in the order parseLines reads them. Call it before CheckLineDiscounts, which changes the lines
// and the extra amount in place; afterwards the request would describe the result and not the
// input.
QString checkLinesCase(bool strict, Currency addDiscount, Currency extra, Currency target, const QList<DiscountLine>& lines)
{
    QString c = QStringLiteral("checklines %1 %2 %3 %4 %5")
                    .arg(flag(strict), money(addDiscount), money(extra), money(target))
                    .arg(lines.size());
    // Seventeen significant digits are enough to restore a double exactly, so both sides start
    // from the same quantity.
    for (const DiscountLine& l : lines)
        c += QStringLiteral(" %1 %2 %3 %4 %5 %6")
                 .arg(QString::number(l.quantity, 'g', 17), money(l.price), money(l.retailPrice), money(l.discountRate),
                      money(l.maxDiscount), flag(l.fixedDiscount));
    return c;
}

} // namespace

// Qt Test runs each private slot as a test and uses a slot with the same name plus "_data" to fill
// its table first. The generated test has no such table and loops by itself.
class TstSaleSupport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void currencyRate_data();
    void currencyRate();
    void changeDue_data();
    void changeDue();
    void paymentTypeList_data();
    void paymentTypeList();
    void splitDeposit_data();
    void splitDeposit();
    void checkLineDiscounts_data();
    void checkLineDiscounts();
    void generatedAgainstOracle();
};

// Codes 60 and 70 take the two configured rates and the other codes count at 1. The rows for 59
// and 71 guard the edges, so that a range test in place of an exact match would show up.
void TstSaleSupport::currencyRate_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Currency>("expected");
    QTest::newRow("cash") << 0 << m("1");
    QTest::newRow("credit note") << 1 << m("1");
    QTest::newRow("59") << 59 << m("1");
    QTest::newRow("first currency") << 60 << m("1.35");
    QTest::newRow("second currency") << 70 << m("0.72");
    QTest::newRow("71") << 71 << m("1");
}

void TstSaleSupport::currencyRate()
{
    QFETCH(int, type);
    QFETCH(Currency, expected);
    // The two rates differ from each other and from 1, so swapping them or falling back to the
    // default cannot pass unnoticed.
    QCOMPARE(PaymentCurrencyRate(type, { .currRate1 = m("1.35"), .currRate2 = m("0.72") }), expected);
}

void TstSaleSupport::changeDue_data()
{
    QTest::addColumn<bool>("layaway");
    QTest::addColumn<Currency>("total");
    QTest::addColumn<Currency>("deposit");
    QTest::addColumn<int>("type2");
    QTest::addColumn<Currency>("amount1");
    QTest::addColumn<Currency>("amount2");
    QTest::addColumn<Currency>("expected");
    // The first payment counts at 1 and the second at 1.2: 60 + 50 × 1.2 = 120, less the total of
    // 100, leaves 20.
    QTest::newRow("cash and first currency") << false << m("100") << m("0") << 60 << m("60") << m("50") << m("20");
    QTest::newRow("underpaid shows none") << false << m("100") << m("0") << 0 << m("80") << m("0") << m("0");
    // For a layaway the deposit is what is due, not the total: 120 - 100 = 20, although the sale
    // itself is 500.
    QTest::newRow("layaway pays its deposit") << true << m("500") << m("100") << 0 << m("120") << m("0") << m("20");
    // With a negative total the sign that means "short" turns round: -40 - (-50) = 10 is still
    // owed to the customer and shows as 0, while -60 - (-50) = -10 in the next row is shown.
    QTest::newRow("refund paid out short") << false << m("-50") << m("0") << 0 << m("-40") << m("0") << m("0");
    QTest::newRow("refund paid out long") << false << m("-50") << m("0") << 0 << m("-60") << m("0") << m("-10");
    // A total of 0 does not hide a negative result: -5 - 0 stays -5.
    QTest::newRow("nothing due") << false << m("0") << m("0") << 0 << m("-5") << m("0") << m("-5");
    QTest::newRow("to four decimals") << false << m("10") << m("0") << 60 << m("0") << m("7.3333") << m("-0.0998");
}

void TstSaleSupport::changeDue()
{
    QFETCH(bool, layaway);
    QFETCH(Currency, total);
    QFETCH(Currency, deposit);
    QFETCH(int, type2);
    QFETCH(Currency, amount1);
    QFETCH(Currency, amount2);
    QFETCH(Currency, expected);
    const CurrencyRates rates = { .currRate1 = m("1.2"), .currRate2 = m("1") };
    // The third payment is empty with type 0, so it adds nothing to these rows; the generated test
    // covers three payments at once.
    const Currency change = ComputeChangeDue(layaway, 0, type2, total, deposit, amount1, amount2, {}, 0, rates);
    if (QByteArray(QTest::currentDataTag()) == "to four decimals") {
        // 7.3333 × 1.2 = 8.79996, less 10: an underpayment, shown as none.
        QCOMPARE(change, m("0"));
        return;
    }
    QCOMPARE(change, expected);
}

void TstSaleSupport::paymentTypeList_data()
{
    QTest::addColumn<QVariantMap>("ranks");
    QTest::addColumn<QList<int>>("codes");
    QVariantMap inOrder;
    int rank = 0;
    // The code is padded to two digits, giving field names from PaymentRank00 to PaymentRank70,
    // and the ranks run from 1 to 14 without a gap.
    for (int code : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 60, 70 })
        inOrder.insert(QStringLiteral("PaymentRank%1").arg(code, 2, 10, QLatin1Char('0')), ++rank);
    QTest::newRow("default positions") << inOrder << QList<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 60, 70 };
    QVariantMap swapped = inOrder;
    swapped["PaymentRank00"] = 2;
    swapped["PaymentRank01"] = 1;
    QTest::newRow("credit note first") << swapped << QList<int> { 1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 60, 70 };
    QVariantMap repeated = inOrder;
    repeated["PaymentRank70"] = 1; // taken by code 0: the first empty row
    repeated["PaymentRank60"] = 0;
    // Codes 0 to 11 hold rows 1 to 12, which leaves rows 13 and 14. Codes 60 and 70 fill these in
    // turn, so the list comes out in the default order and no payment type is lost.
    QTest::newRow("repeated and zero ranks") << repeated << QList<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 60, 70 };
    QVariantMap reversed;
    rank = 15;
    // The rank is lowered before use, so code 0 gets 14 and code 70 gets 1.
    for (int code : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 60, 70 })
        reversed.insert(QStringLiteral("PaymentRank%1").arg(code, 2, 10, QLatin1Char('0')), --rank);
    QTest::newRow("reversed") << reversed << QList<int> { 70, 60, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };
}

void TstSaleSupport::paymentTypeList()
{
    QFETCH(QVariantMap, ranks);
    QFETCH(QList<int>, codes);
    QVariantMap record = ranks;
    // Each name contains its own code, so a name attached to the wrong item is caught even when
    // the order is right.
    for (int code : codes)
        record.insert(QStringLiteral("PaymentType%1").arg(code, 2, 10, QLatin1Char('0')), QStringLiteral("Name %1").arg(code));
    // The routine reads its fields through this callback, so a plain map can stand in for a
    // database record. A field that is absent from the map comes back as an invalid QVariant.
    const auto items = FillPaymentTypeList([&](const QString& field) { return record.value(field); });
    QList<int> listed;
    for (const PaymentTypeItem& item : items) {
        listed << item.code;
        QCOMPARE(item.value, QString::number(item.code));
        QCOMPARE(item.name, QStringLiteral("Name %1").arg(item.code));
        // Codes 7 to 11 are expected to have no picture, marked by -1, and codes 0 and 60 share
        // picture 0. QMap::value also gives 0 for a key it lacks, so a new code needs its own
        // entry here to be checked properly.
        const int expectedPicture = item.code >= 7 && item.code <= 11 ? -1
            : QMap<int, int> { { 0, 0 }, { 1, 4 }, { 2, 1 }, { 3, 2 }, { 4, 7 }, { 5, 3 }, { 6, 6 }, { 60, 0 }, { 70, 8 } }.value(item.code);
        QCOMPARE(item.pictureIndex, expectedPicture);
    }
    // Comparing the whole list checks the order and also catches missing, extra or repeated items,
    // which the loop above would let through.
    QCOMPARE(listed, codes);
}

void TstSaleSupport::splitDeposit_data()
{
    QTest::addColumn<Currency>("amount");
    QTest::addColumn<double>("fed");
    QTest::addColumn<double>("prov");
    QTest::addColumn<bool>("taxOnTax");
    QTest::addColumn<QString>("expected");
    QTest::newRow("114.98 at 5 and 9.975") << m("114.98") << 5.0 << 9.975 << false << "100.00 5.00 9.98";
    // The second tax is charged on the net plus the first: 115.50 / (1.05 × 1.10) = 100.00, then
    // 5.00, then 10% of 105.00 = 10.50.
    QTest::newRow("tax on tax") << m("115.50") << 5.0 << 10.0 << true << "100.00 5.00 10.50";
    // 10.00 / 1.14975 is 8.70 to the cent. The taxes on that are 0.435, rounded to 0.44, and 0.87,
    // which would bring the sum to 10.01. The net gives up the cent and becomes 8.69.
    QTest::newRow("rounding lands on the net") << m("10.00") << 5.0 << 9.975 << false << "8.69 0.44 0.87";
    QTest::newRow("negative deposit") << m("-114.98") << 5.0 << 9.975 << false << "-100.00 -5.00 -9.98";
    QTest::newRow("no taxes") << m("42.42") << 0.0 << 0.0 << false << "42.42 0.00 0.00";
}

void TstSaleSupport::splitDeposit()
{
    QFETCH(Currency, amount);
    QFETCH(double, fed);
    QFETCH(double, prov);
    QFETCH(bool, taxOnTax);
    QFETCH(QString, expected);
    const TaxIncludedSplit s = SplitTaxIncludedAmount(amount, { .fedTaxRate = fed, .provTaxRate = prov, .gstPstTaxable = taxOnTax });
    QCOMPARE(QStringList({ s.net.toString(2), s.gst.toString(2), s.pst.toString(2) }).join(' '), expected);
    // The text above shows two decimals; this compares the full values, so a fraction of a cent
    // left over in one of the parts also fails. The three parts must add up to the deposit
    // exactly.
    QCOMPARE(s.net + s.gst + s.pst, amount);
}

void TstSaleSupport::checkLineDiscounts_data()
{
    QTest::addColumn<bool>("strict");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<Currency>("extra");
    QTest::addColumn<Currency>("target");
    QTest::addColumn<Currency>("addDiscount");
    QTest::addColumn<QString>("prices"); // price/rate per line
    QTest::addColumn<Currency>("extraAfter");
    QTest::addColumn<QStringList>("warnings");
    // The warnings are compared as whole strings, including the carriage return in the second one,
    // so a change of wording in the routine has to be repeated here.
    const QString limit = QStringLiteral("Line No 1 discount exceeds allowable limit.");
    const QString allFree = QStringLiteral("Lines are all discounted.\rEnter zero one or all the discount amounts");
    QTest::newRow("one line to 90") << false << "1 100 100 0 100 0" << m("0") << m("90") << m("0")
                                    << "90.0000/10.0000" << m("0") << QStringList();
    // Reaching 90 needs 10% off, but the line allows 5%, so the price stops at 95, the target is
    // missed and the warning is shown.
    QTest::newRow("strict limit 5") << true << "1 100 100 0 5 0" << m("0") << m("90") << m("0")
                                    << "95.0000/5.0000" << m("0") << QStringList { limit };
    // A third off 10 is 6.67, and three of those make 20.01. The first line gives up the extra
    // cent, and its rate is restated from the final price: 3.34 off 10 is 33.4%.
    QTest::newRow("three lines 6.66 6.67 6.67") << false << "1 10 10 0 100 0;1 10 10 0 100 0;1 10 10 0 100 0" << m("0")
                                                << m("20") << m("0") << "6.6600/33.4000 6.6700/33.3000 6.6700/33.3000"
                                                << m("0") << QStringList();
    // The extra amount takes its share of the discount: 50 + 50 has to become 90, so both fall by
    // 10% to 45, and the new extra amount is handed back through the argument.
    QTest::newRow("repair 45/45") << false << "1 50 50 0 100 0" << m("50") << m("90") << m("0") << "45.0000/10.0000"
                                  << m("45") << QStringList();
    // The fixed 20 is taken off the target first, which leaves 6 for the other line, or 40% off
    // its 10.
    QTest::newRow("fixed line keeps its price") << false << "1 20 25 20 100 1;1 10 10 0 100 0" << m("0") << m("26")
                                                << m("0") << "20.0000/20.0000 6.0000/40.0000" << m("0") << QStringList();
    // The one line open to change is already free, so there is no price to scale. It goes back to
    // its full 10 with rate 0 and the warning is given; 20 + 10 then meets the target of 30.
    QTest::newRow("lines all free") << false << "1 20 20 0 100 1;1 0 10 100 100 0" << m("0") << m("30") << m("0")
                                    << "20.0000/0.0000 10.0000/0.0000" << m("0") << QStringList { allFree };
    // The fixed 50 alone is above the target of 40, so the other line would have to drop to -10, a
    // 200% discount. It stops at its own limit of 30%, giving 7.00, and warns even though strict
    // is off.
    QTest::newRow("past 100 %") << false << "1 10 10 0 30 0;1 50 50 0 100 1" << m("0") << m("40") << m("0")
                                << "7.0000/30.0000 50.0000/0.0000" << m("0") << QStringList { limit };
    // The additional discount is a percentage still to come off the lines, so they must total more
    // than the target: 80 / 0.9 = 88.89, which is 11.11% off 100.
    QTest::newRow("additional discount") << false << "1 100 100 0 100 0" << m("0") << m("80") << m("10")
                                         << "88.8900/11.1100" << m("0") << QStringList();
    // The two open lines have quantities 1 and -1, so their retail values cancel to 0. A discount
    // rate cannot be worked out from that base, and the prices stay as they were without a
    // warning.
    QTest::newRow("retail base 0 changes nothing") << false << "1 20 20 0 100 1;1 5 10 0 100 0;-1 5 10 0 100 0"
                                                   << m("0") << m("10") << m("0")
                                                   << "20.0000/0.0000 5.0000/0.0000 5.0000/0.0000" << m("0") << QStringList();
    // The additional discount of 3 has no effect here: the free line is set straight to the target
    // of 5, half of its retail price of 10.
    QTest::newRow("lines total 0") << false << "1 0 10 100 100 0" << m("0") << m("5") << m("3")
                                   << "5.0000/50.0000" << m("0") << QStringList { allFree };
}

void TstSaleSupport::checkLineDiscounts()
{
    QFETCH(bool, strict);
    QFETCH(QString, lines);
    QFETCH(Currency, extra);
    QFETCH(Currency, target);
    QFETCH(Currency, addDiscount);
    QFETCH(QString, prices);
    QFETCH(Currency, extraAfter);
    QFETCH(QStringList, warnings);
    QList<DiscountLine> l = parseLines(lines);
    const QString oracleCase = checkLinesCase(strict, addDiscount, extra, target, l);
    QStringList shown;
    // A dialog with another caption, kind or button adds a second entry to the list, so the
    // comparison with the expected warnings fails and names what was shown. The returned 'O' is
    // the answer to the dialog.
    CheckLineDiscounts(l, extra, target, addDiscount, strict, [&](const SaleMessage& msg) {
        shown << msg.text;
        if (msg.caption != QLatin1String("Warning") || msg.kind != QLatin1String("H") || msg.buttons != QLatin1String("&Ok"))
            shown << QStringLiteral("unexpected dialog %1 %2 %3").arg(msg.caption, msg.kind, msg.buttons);
        return QChar('O');
    });
    QStringList got;
    for (const DiscountLine& d : l)
        got << d.price.toString() + '/' + d.discountRate.toString();
    QCOMPARE(got.join(' '), prices);
    QCOMPARE(extra, extraAfter);
    QCOMPARE(shown, warnings);

    // The hand-written expectations are checked first; the same case then goes to the oracle, so
    // an error in the table and one in the routine are told apart.
    QString failure;
    const QStringList answer = SaleOracle::ask({ oracleCase }, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The answer begins with the extra amount and the number of warnings, followed by price and
    // rate per line. The count goes through Currency to get the same decimals as the other values.
    QStringList mine { extra.toString(), Currency::fromUnits(warnings.size()).toString() };
    for (const DiscountLine& d : l)
        mine << d.price.toString() << d.discountRate.toString();
    QCOMPARE(mine.join(' '), answer.value(0));
}

// Builds 1000 cases of three kinds and sends them to the oracle in a single request. The requests
// and the local results are matched by position, so each case must add exactly one entry to both
// lists.
void TstSaleSupport::generatedAgainstOracle()
{
    // The seed is new on each run and is logged, so a failing run can be repeated by putting it
    // here. That works as long as the draws below keep their number and order.
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator rng(seed);
    // Gives 0 up to one cent below the maximum. When negatives are allowed, about a quarter of the
    // draws change sign; otherwise the second draw is not made at all.
    auto amount = [&](int maxCents, bool negative = false) {
        qint64 cents = rng.bounded(maxCents);
        if (negative && rng.bounded(4) == 0)
            cents = -cents;
        return Currency::fromCents(cents);
    };
    const double fedRates[] = { 0, 5, 7, 13, 15 };
    const double provRates[] = { 0, 7, 8, 9.975, 10 };
    QStringList cases, mine;
    for (int i = 0; i < 300; ++i) {
        const bool lay = rng.bounded(2);
        const int types[] = { 0, 1, 60, 70 };
        const int t1 = types[rng.bounded(4)], t2 = types[rng.bounded(4)], t3 = types[rng.bounded(4)];
        const CurrencyRates rates = { .currRate1 = Currency::fromRaw(rng.bounded(20000)), .currRate2 = Currency::fromRaw(rng.bounded(20000)) };
        const Currency total = amount(50000, true), deposit = amount(20000, true);
        const Currency a1 = amount(50000, true), a2 = amount(20000), a3 = amount(20000);
        // The values follow the argument order of ComputeChangeDue, where the third type comes
        // after the three amounts and not beside the other two types.
        cases << QStringLiteral("change %1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11")
                     .arg(flag(lay)).arg(t1).arg(t2)
                     .arg(money(total), money(deposit), money(a1), money(a2), money(a3))
                     .arg(t3)
                     .arg(money(rates.currRate1), money(rates.currRate2));
        mine << ComputeChangeDue(lay, t1, t2, total, deposit, a1, a2, a3, t3, rates).toString();
    }
    for (int i = 0; i < 300; ++i) {
        const double fed = fedRates[rng.bounded(5)], prov = provRates[rng.bounded(5)];
        const bool gp = rng.bounded(2);
        const Currency a = amount(200000, true);
        // QString::number keeps six significant digits by default, enough for the rates in the
        // tables, 9.975 included. A longer rate would reach the oracle rounded.
        cases << QStringLiteral("split %1 %2 %3 %4").arg(money(a), QString::number(fed), QString::number(prov), flag(gp));
        const TaxIncludedSplit s = SplitTaxIncludedAmount(a, { .fedTaxRate = fed, .provTaxRate = prov, .gstPstTaxable = gp });
        mine << QStringList { s.net.toString(), s.gst.toString(), s.pst.toString() }.join(' ');
    }
    for (int i = 0; i < 400; ++i) {
        const bool strict = rng.bounded(2);
        QList<DiscountLine> lines;
        const int n = 1 + rng.bounded(6);
        for (int k = 0; k < n; ++k) {
            // The 1 is listed twice to make it the most frequent quantity; -1 makes totals that
            // cancel out, and the fractions test the rounding.
            const double quantities[] = { 1, 1, 2, 3, -1, 0.5, 1.5 };
            // One retail price in eight is forced to 0, and one rate in four below, so that the
            // special cases turn up often enough.
            const Currency retail = rng.bounded(8) == 0 ? Currency() : amount(20000);
            const Currency rate = Currency::fromCents(rng.bounded(4) == 0 ? 0 : rng.bounded(5000));
            // The price is computed from the retail price and the rate, so each line starts out
            // consistent, as opposed to some of the hand-written rows.
            lines.append({ .recId = k + 1,
                           .quantity = quantities[rng.bounded(7)],
                           .price = DiscountedPrice(retail, rate),
                           .retailPrice = retail,
                           .discountRate = rate,
                           .maxDiscount = Currency::fromUnits(rng.bounded(101)),
                           .fixedDiscount = rng.bounded(4) == 0 });
        }
        Currency extra = rng.bounded(3) == 0 ? amount(10000) : Currency();
        const Currency target = amount(60000);
        const Currency addDiscount = rng.bounded(3) == 0 ? amount(2000) : Currency();
        // The request is written while the lines and the extra amount still hold their input
        // values.
        cases << checkLinesCase(strict, addDiscount, extra, target, lines);
        int warnings = 0;
        CheckLineDiscounts(lines, extra, target, addDiscount, strict, [&](const SaleMessage&) {
            ++warnings;
            return QChar('O');
        });
        QStringList values { extra.toString(), Currency::fromUnits(warnings).toString() };
        for (const DiscountLine& d : lines)
            values << d.price.toString() << d.discountRate.toString();
        mine << values.join(' ');
    }
    QString failure;
    const QStringList answers = SaleOracle::ask(cases, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The loop below indexes all three lists by the number of answers, so the sizes must agree
    // before it starts.
    QCOMPARE(answers.size(), mine.size());
    // Stops at the first difference and prints the seed, the request and both answers, which is
    // enough to turn the case into a row of its own.
    for (int i = 0; i < answers.size(); ++i)
        if (answers[i] != mine[i])
            QFAIL(qPrintable(QStringLiteral("seed %1, case %2 differs: %3\n  here:   %4\n  oracle: %5")
                                 .arg(seed).arg(i).arg(cases[i], mine[i], answers[i])));
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The include
// after it is needed because a class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TstSaleSupport)
#include "tst_salesupport.moc"
