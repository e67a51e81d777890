// The revision's price rule against an independent reckoning in Python's decimal module, and the case
// binary floating point gets wrong.
#include "Exceptions.h"
#include "RevisePrice.h"

#include <QProcess>
#include <QTest>

#include <cmath>
#include "TestTools.h"

// Holds revisePrice to a table of expected prices. A Python script reckons the same rows first,
// and its answers must match the table before revisePrice is asked, so a wrong table entry and a
// wrong price fail at different checks. The numbers travel as text, which gives both sides the
// same digits. Two further tests need no outside program: one pins the rounding of half steps, the
// other the refusal of a zero step.
class TstRevisePrice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void againstDecimalOracle();
    void wholeStepNeverFallsShort();
    void stepMustBeAboveZero();
};

namespace {

// Numbers are kept as text so that the script and Currency::parse read the same digits. `expected`
// is compared as a string with toString(4), so it must be written with four decimals.
struct PriceCase {
    const char* name;
    const char* base;
    const char* factor;
    const char* step;
    const char* remove;
    const char* expected; // what the shop expects; the oracle must agree
};

// To the dollar less a cent: 10.37 x 1.1 = 11.407, the nearest whole step is 11, less 0.01 gives
// 10.99. For the negative base, -11.407 + 0.5 = -10.907 is cut to -10, less 0.01 gives -10.01.
constexpr PriceCase PriceCases[] = {
    {"factor 1 keeps whole cents", "10.37", "1", "0.01", "0", "10.3700"},
    {"factor 1, one cent", "0.01", "1", "0.01", "0", "0.0100"},
    {"factor 1, large price", "99999.99", "1", "0.01", "0", "99999.9900"},
    {"to the dollar less a cent", "10.37", "1.1", "1", "0.01", "10.9900"},
    {"half a step goes up", "1.15", "1", "0.1", "0", "1.2000"},
    {"just under half a step", "1.1499", "1", "0.1", "0", "1.1000"},
    {"product half to even, down", "0.0005", "0.5", "0.0001", "0", "0.0002"},
    {"product half to even, up", "0.0015", "0.5", "0.0001", "0", "0.0008"},
    {"quarter steps", "19.99", "1.25", "0.25", "0", "25.0000"},
    {"nickel rounding", "2.675", "1", "0.05", "0", "2.7000"},
    {"factor with four decimals", "12.34", "1.0725", "0.01", "0", "13.2300"},
    {"markdown", "49.99", "0.7", "0.01", "0", "34.9900"},
    {"negative base cuts toward zero", "-10.37", "1.1", "1", "0.01", "-10.0100"},
    {"zero base less remove", "0", "1.5", "1", "0.01", "-0.0100"},
    {"remove more than the price", "0.5", "1", "0.01", "1", "-0.5000"},
};

} // namespace

// One run of the oracle for every case (starting Python once per case would cost seconds).
void TstRevisePrice::againstDecimalOracle()
{
    QByteArray input;
    for (const PriceCase& c : PriceCases)
        input += QByteArray(c.base) + ' ' + c.factor + ' ' + c.step + ' ' + c.remove + '\n';
    QProcess oracle;
    oracle.start(QStringLiteral("python3"), {TestTools::sourcePath("/tests/inventory/utilities/revise_oracle.py")});
    QVERIFY(oracle.waitForStarted());
    oracle.write(input);
    // Gives the script its end of input; a reader that waits for it would otherwise run into the
    // timeout below.
    oracle.closeWriteChannel();
    QVERIFY(oracle.waitForFinished(30000));
    QCOMPARE(oracle.exitCode(), 0);
    // The piece after the last newline is empty and has to go, or the count would be one too high.
    const QStringList reckoned = QString::fromUtf8(oracle.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Results are matched to cases by position, so the loop below may index PriceCases only once
    // the counts agree.
    QCOMPARE(reckoned.size(), qsizetype(std::size(PriceCases)));

    for (qsizetype i = 0; i < reckoned.size(); ++i) {
        const PriceCase& c = PriceCases[i];
        const QString expected = QString::fromLatin1(c.expected);
        QVERIFY2(reckoned[i] == expected, qPrintable(QStringLiteral("%1: the oracle gives %2").arg(c.name, reckoned[i])));
        // Each parsed value is dereferenced at once, so the table may hold only texts that
        // Currency::parse accepts.
        const Currency price = revisePrice(*Currency::parse(QString::fromLatin1(c.base)), QByteArray(c.factor).toDouble(),
                                           *Currency::parse(QString::fromLatin1(c.step)),
                                           *Currency::parse(QString::fromLatin1(c.remove)));
        QVERIFY2(price.toString(4) == expected, qPrintable(QStringLiteral("%1: %2").arg(c.name, price.toString(4))));
    }
}

// 1.15 / 0.1 is 11.499999999999998 in binary floating point: + 0.5 cut to a whole number gives 11
// steps, one short of the 12 the shop expects.
void TstRevisePrice::wholeStepNeverFallsShort()
{
    // Proves the premise on this machine: the plain double formula does lose a step here.
    QCOMPARE(std::trunc(1.15 * 1.0 / 0.1 + 0.5), 11.0);
    QCOMPARE(revisePrice(*Currency::parse(u"1.15"), 1.0, *Currency::parse(u"0.1"), Currency()).toString(2),
             QStringLiteral("1.20"));
    // 0.35 is 3.5 steps of 0.1, and the half goes up to 4 steps.
    QCOMPARE(revisePrice(*Currency::parse(u"0.35"), 1.0, *Currency::parse(u"0.1"), Currency()).toString(2),
             QStringLiteral("0.40"));
}

void TstRevisePrice::stepMustBeAboveZero()
{
    // The first Currency() is the step, zero; no count of zero steps can make up a price, so an
    // exception is required.
    QVERIFY_THROWS_EXCEPTION(EConvertError, revisePrice(Currency::fromUnits(1), 1.0, Currency(), Currency()));
}

QTEST_GUILESS_MAIN(TstRevisePrice)
#include "tst_reviseprice.moc"
