// Amounts written in words, English and French, in the short form of receipts and the cheque form.
#include "dUtils06.h"

#include <QtTest>

// Compares amounts given in whole cents with their exact wording, blanks included. Each table
// feeds the slot of the same name, one row per run. The first argument of the two functions
// selects the form: true gives words followed by the currency and cents, false gives the words
// filled to a fixed width with the cents as a fraction of 100. The short forms have a table for
// each language, while the cheque table carries a language flag.
class TstWrittenAmounts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void englishShort_data();
    void englishShort();
    void frenchShort_data();
    void frenchShort();
    void chequeForm_data();
    void chequeForm();
};

// The amounts are cast to qint64 because Qt Test demands the exact type of the column. Blanks
// count: zero dollars leaves a leading blank, and amounts ending in a bare "Thousand" or "Million"
// have two blanks before "Dollars".
void TstWrittenAmounts::englishShort_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << qint64(0) << " Dollars and 00 cents";
    QTest::newRow("5.00") << qint64(500) << "Five Dollars and 00 cents";
    QTest::newRow("19.99") << qint64(1999) << "Nineteen Dollars and 99 cents";
    QTest::newRow("21.05") << qint64(2105) << "Twenty-One Dollars and 05 cents";
    QTest::newRow("40.00") << qint64(4000) << "Forty Dollars and 00 cents";
    // "and" joins a last single digit to what precedes it, here and in 1,005.00; 15 after a
    // million and 25 after a hundred go without it.
    QTest::newRow("105.00") << qint64(10500) << "One Hundred and Five Dollars and 00 cents";
    QTest::newRow("300.00") << qint64(30000) << "Three Hundred Dollars and 00 cents";
    QTest::newRow("999.99") << qint64(99999) << "Nine Hundred Ninety-Nine Dollars and 99 cents";
    QTest::newRow("1,125.00") << qint64(112500) << "One Thousand One Hundred Twenty-Five Dollars and 00 cents";
    QTest::newRow("1,005.00") << qint64(100500) << "One Thousand and Five Dollars and 00 cents";
    QTest::newRow("12,000.00") << qint64(1200000) << "Twelve Thousand  Dollars and 00 cents";
    QTest::newRow("100,000.00") << qint64(10000000) << "One Hundred  Thousand  Dollars and 00 cents";
    QTest::newRow("2,000,000.00") << qint64(200000000) << "Two Million  Dollars and 00 cents";
    QTest::newRow("1,010,000.00") << qint64(101000000) << "One Million Ten Thousand  Dollars and 00 cents";
    QTest::newRow("1,000,015.00") << qint64(100001500) << "One Million Fifteen Dollars and 00 cents";
    QTest::newRow("1,234,567.89") << qint64(123456789)
                                  << "One Million Two Hundred Thirty-Four Thousand Five Hundred Sixty-Seven "
                                     "Dollars and 89 cents";
    QTest::newRow("9,999,999.99") << qint64(999999999)
                                  << "Nine Million Nine Hundred Ninety-Nine Thousand Nine Hundred Ninety-Nine "
                                     "Dollars and 99 cents";
}

void TstWrittenAmounts::englishShort()
{
    QFETCH(qint64, cents);
    QFETCH(QString, expected);
    QCOMPARE(EnglishWrittenAmount(true, cents), expected);
}

// 100 and 1,000 are written without "Un", but a million has it. "Cents" has its s when the
// hundreds end the amount, as in 200, and loses it before further words, as in 305. In the
// thousands group the s stays: 234 thousand gives "Deux Cents Trente Quatre Mille".
void TstWrittenAmounts::frenchShort_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << qint64(0) << " dollars et 00 cents";
    QTest::newRow("21.00") << qint64(2100) << "Vingt et Un dollars et 00 cents";
    QTest::newRow("22.00") << qint64(2200) << "Vingt Deux dollars et 00 cents";
    QTest::newRow("70.00") << qint64(7000) << "Soixante-Dix dollars et 00 cents";
    QTest::newRow("71.00") << qint64(7100) << "Soixante-Onze dollars et 00 cents";
    QTest::newRow("80.00") << qint64(8000) << "Quatre-Vingt dollars et 00 cents";
    QTest::newRow("81.00") << qint64(8100) << "Quatre-Vingt et Un dollars et 00 cents";
    QTest::newRow("99.00") << qint64(9900) << "Quatre-Vingt-Dix-Neuf dollars et 00 cents";
    QTest::newRow("100.00") << qint64(10000) << "Cent  dollars et 00 cents";
    QTest::newRow("125.00") << qint64(12500) << "Cent Vingt Cinq dollars et 00 cents";
    QTest::newRow("200.00") << qint64(20000) << "Deux Cents dollars et 00 cents";
    QTest::newRow("305.00") << qint64(30500) << "Trois Cent Cinq dollars et 00 cents";
    QTest::newRow("1,000.00") << qint64(100000) << "Mille  dollars et 00 cents";
    QTest::newRow("1,500.00") << qint64(150000) << "Mille Cinq Cents dollars et 00 cents";
    QTest::newRow("2,000.00") << qint64(200000) << "Deux Mille  dollars et 00 cents";
    QTest::newRow("20,000.00") << qint64(2000000) << "Vingt Mille  dollars et 00 cents";
    QTest::newRow("100,000.00") << qint64(10000000) << "Cent  Mille  dollars et 00 cents";
    QTest::newRow("300,000.00") << qint64(30000000) << "Trois Cents  Mille  dollars et 00 cents";
    QTest::newRow("2,000,000.00") << qint64(200000000) << "Deux Million  dollars et 00 cents";
    QTest::newRow("1,234,567.89") << qint64(123456789)
                                  << "Un Million Deux Cents Trente Quatre Mille Cinq Cent Soixante Sept "
                                     "dollars et 89 cents";
}

void TstWrittenAmounts::frenchShort()
{
    QFETCH(qint64, cents);
    QFETCH(QString, expected);
    QCOMPARE(FrenchWrittenAmount(true, cents), expected);
}

// The words fill exactly 66 characters, padded with dashes on the right, and seven characters of
// cents follow. "Twelve" has 6 letters and so gets 60 dashes; zero dollars gives 66 dashes without
// the short form's leading blank.
void TstWrittenAmounts::chequeForm_data()
{
    QTest::addColumn<bool>("french");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("expected");
    QTest::newRow("12.34") << false << qint64(1234) << "Twelve" + QString(60, QLatin1Char('-')) + ".34/100";
    QTest::newRow("0.07") << false << qint64(7) << QString(66, QLatin1Char('-')) + ".07/100";
    QTest::newRow("71.00 in French") << true << qint64(7100) << "Soixante-Onze" + QString(53, QLatin1Char('-')) + ".00/100";
    // This row and the next two sit around the limit of 66: one dash, no dash, then a cut.
    QTest::newRow("65 characters get one dash")
        << false << qint64(123097921) << "One Million Two Hundred Thirty Thousand Nine Hundred Seventy-Nine-.21/100";
    QTest::newRow("66 characters get none")
        << false << qint64(111898929) << "One Million One Hundred Eighteen Thousand Nine Hundred Eighty-Nine.29/100";
    // "Eighty-Eight" loses its last four letters. The cut applies to the words alone, so the cents
    // stay complete.
    QTest::newRow("70 characters are cut to 66")
        << false << qint64(112598866) << "One Million One Hundred Twenty-Five Thousand Nine Hundred Eighty-E.66/100";
}

void TstWrittenAmounts::chequeForm()
{
    QFETCH(bool, french);
    QFETCH(qint64, cents);
    QFETCH(QString, expected);
    // The flag picks the language; both calls pass false for the cheque form.
    QCOMPARE(french ? FrenchWrittenAmount(false, cents) : EnglishWrittenAmount(false, cents), expected);
}

QTEST_GUILESS_MAIN(TstWrittenAmounts)
#include "tst_writtenamounts.moc"
