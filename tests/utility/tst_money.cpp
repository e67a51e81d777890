// Numbers read from database values, the money rounding to cents (against the table that
// data/make_oracles.py writes with Python's decimal), masks and the out-of-bounds message.
#include "GettextTranslator.h"
#include "dUtils06.h"

#include <QFile>
#include <QtTest>
#include <cmath>
#include <limits>
#include "TestTools.h"

// Checks how database values become numbers and money, along with the integer check, powers, masks
// and bound messages. Each slot whose name ends in _data fills a table, and Qt Test runs the slot
// of the same name once per row. The decimal table comes from a file instead and is walked in one
// loop. Format settings and the installed translator reach beyond a single test, so the tests that
// change them take the change back before they compare results.
class TstMoney : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void doubleValue_data();
    void doubleValue();
    void doubleValueRaisesOnText_data();
    void doubleValueRaisesOnText();
    void doubleValueFollowsDecimalSeparator();
    void dollarValueExamples_data();
    void dollarValueExamples();
    void dollarValueAgainstDecimalTable();
    void dollarValueRaisesOutsideMoney_data();
    void dollarValueRaisesOutsideMoney();
    void isValidInteger_data();
    void isValidInteger();
    void power_data();
    void power();
    void quantityMask();
    void outOfBounds_data();
    void outOfBounds();
    void messagesInFrench();
};

void TstMoney::doubleValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("unassigned") << QVariant() << 0.0;
    // A variant built from a type alone has that type but no value, as a NULL column does. It must
    // count as 0 and not raise.
    QTest::newRow("null field") << QVariant(QMetaType::fromType<double>()) << 0.0;
    QTest::newRow("null text field") << QVariant(QMetaType::fromType<QString>()) << 0.0;
    // In Qt 6 this variant is not null itself, only the string in it is, so it is a different case
    // from the row above.
    QTest::newRow("empty text") << QVariant(QString()) << 0.0;
    QTest::newRow("number") << QVariant(12.75) << 12.75;
    QTest::newRow("integer") << QVariant(-7) << -7.0;
    QTest::newRow("big integer") << QVariant(qint64(1) << 40) << 1099511627776.0;
    QTest::newRow("text") << QVariant(QStringLiteral("-12.5")) << -12.5;
    QTest::newRow("text with blanks and exponent") << QVariant(QStringLiteral(" 1.5e3 ")) << 1500.0;
    // Dates count as days from 30 December 1899: the 31st is 1, so 1 January 1900 is 2. The time
    // is the fraction of a day, so 18:00 on the 31st gives 1 + 18/24 = 1.75.
    QTest::newRow("date") << QVariant(QDate(1900, 1, 1)) << 2.0;
    QTest::newRow("date and time") << QVariant(QDateTime(QDate(1899, 12, 31), QTime(18, 0))) << 1.75;
}

void TstMoney::doubleValue()
{
    QFETCH(QVariant, value);
    QFETCH(double, expected);
    QCOMPARE(DoubleValue(value), expected);
}

void TstMoney::doubleValueRaisesOnText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters") << "abc" << "'abc' is not a valid floating point value";
    // Blanks around a number are accepted and a null string is 0, but blanks with no number
    // between them are an error.
    QTest::newRow("blanks only") << "   " << "'   ' is not a valid floating point value";
    QTest::newRow("comma as decimal") << "12,5" << "'12,5' is not a valid floating point value";
    QTest::newRow("thousands") << "1,234.00" << "'1,234.00' is not a valid floating point value";
    QTest::newRow("two points") << "1.2.3" << "'1.2.3' is not a valid floating point value";
    QTest::newRow("bare exponent") << "1e" << "'1e' is not a valid floating point value";
}

void TstMoney::doubleValueRaisesOnText()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        DoubleValue(text);
        // Without this the test would pass when nothing is thrown, because the message is compared
        // only in the handler.
        QFAIL("no conversion error");
    } catch (const EConvertError& e) {
        QCOMPARE(e.message(), message);
    }
    QVERIFY_THROWS_EXCEPTION(EConvertError, DollarValue(text));
}

void TstMoney::doubleValueFollowsDecimalSeparator()
{
    // The copy has to be taken before the separator changes. Both outcomes are kept in locals and
    // compared after the settings are restored, because a failing QCOMPARE returns at once and
    // would leave the comma in force for the tests that follow.
    const TFormatSettings saved = FormatSettings();
    FormatSettings().decimalSeparator = QLatin1Char(',');
    const double comma = DoubleValue(QStringLiteral("12,5"));
    bool pointRefused = false;
    try {
        DoubleValue(QStringLiteral("12.5"));
    } catch (const EConvertError&) {
        pointRefused = true;
    }
    FormatSettings() = saved;
    QCOMPARE(comma, 12.5);
    QVERIFY(pointRefused);
}

void TstMoney::dollarValueExamples_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("cents");
    // The double nearest to 1.005 lies just below it, so plain binary rounding of 100.49999...
    // cents would give 100. The expected 101 follows the decimal digits as written; 2.675 has the
    // same trap.
    QTest::newRow("1.005") << QVariant(1.005) << qint64(101);
    QTest::newRow("2.675") << QVariant(2.675) << qint64(268);
    QTest::newRow("-1.005") << QVariant(-1.005) << qint64(-101);
    // This is 0.49 of a cent, so it rounds to 0. Rounding in two steps, first to 0.005 and then to
    // cents, would wrongly give 1.
    QTest::newRow("0.0049") << QVariant(0.0049) << qint64(0);
    // 0.125 is exact in binary, so this is a true tie at 12.5 cents. It goes away from zero to 13,
    // where rounding half to even would give 12; the negative row mirrors it.
    QTest::newRow("0.125") << QVariant(0.125) << qint64(13);
    QTest::newRow("-0.125") << QVariant(-0.125) << qint64(-13);
    QTest::newRow("2.004") << QVariant(2.004) << qint64(200);
    QTest::newRow("null field") << QVariant(QMetaType::fromType<double>()) << qint64(0);
    QTest::newRow("text") << QVariant(QStringLiteral("19.995")) << qint64(2000);
    QTest::newRow("zero") << QVariant(0.0) << qint64(0);
    QTest::newRow("negative zero") << QVariant(-0.0) << qint64(0);
    // In cents this is 9e16, above 2^53, where a double no longer holds every whole number; a
    // qint64 still does. The amount must be accepted, while 1.0e15 must raise.
    QTest::newRow("largest amount") << QVariant(9.0e14) << qint64(90000000000000000);
}

void TstMoney::dollarValueExamples()
{
    QFETCH(QVariant, value);
    QFETCH(qint64, cents);
    QCOMPARE(DollarValue(value), Currency::fromCents(cents));
}

void TstMoney::dollarValueAgainstDecimalTable()
{
    QFile file(TestTools::sourcePath("/tests/utility/data/dollarvalue.csv"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    int rows = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(',');
        // Each line that is not blank must be an amount and its cents, so a heading line would
        // fail the test.
        QCOMPARE(fields.size(), 2);
        bool ok = false;
        const double amount = fields[0].toDouble(&ok);
        QVERIFY(ok);
        const qint64 cents = fields[1].toLongLong(&ok);
        QVERIFY(ok);
        const Currency got = DollarValue(amount);
        // Compared by hand so that a failure names the input from the table, which a plain
        // QCOMPARE inside the loop would not show.
        if (got != Currency::fromCents(cents))
            QFAIL(qPrintable(QStringLiteral("%1 gives %2, expected %3 cents")
                                 .arg(QString::fromLatin1(fields[0]), got.toString(2))
                                 .arg(cents)));
        ++rows;
    }
    // A file without rows would otherwise pass with nothing tested.
    QVERIFY(rows > 0);
}

void TstMoney::dollarValueRaisesOutsideMoney_data()
{
    QTest::addColumn<double>("value");
    // Every ordered comparison with NaN is false, so a test such as "value > limit" alone would
    // let it through.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
    QTest::newRow("beyond the range") << 1.0e15;
    QTest::newRow("beyond the range, negative") << -1.0e15;
}

void TstMoney::dollarValueRaisesOutsideMoney()
{
    QFETCH(double, value);
    QVERIFY_THROWS_EXCEPTION(EConvertError, DollarValue(value));
}

void TstMoney::isValidInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("digits") << "123" << true;
    QTest::newRow("signed") << "-45" << true;
    QTest::newRow("leading blanks") << "  7" << true;
    QTest::newRow("hexadecimal") << "$1F" << true;
    // The bounds are those of a signed 32-bit integer. The smallest has no positive counterpart,
    // so reading the digits first and negating afterwards would overflow.
    QTest::newRow("largest") << "2147483647" << true;
    QTest::newRow("smallest") << "-2147483648" << true;
    QTest::newRow("too large") << "2147483648" << false;
    QTest::newRow("trailing blank") << "7 " << false;
    QTest::newRow("decimal") << "1.0" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("sign only") << "-" << false;
    QTest::newRow("letters") << "12a" << false;
}

void TstMoney::isValidInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsValidInteger(text), valid);
}

void TstMoney::power_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("expected");
    QTest::newRow("square") << 3.0 << 2.0 << 9.0;
    QTest::newRow("root") << 16.0 << 0.5 << 4.0;
    QTest::newRow("negative power") << 2.0 << -1.0 << 0.5;
    // A base of zero or below gives -1 here, even where the power exists: (-2)^2 would be 4. A
    // positive base cannot yield -1, so callers can tell the two apart.
    QTest::newRow("zero base") << 0.0 << 2.0 << -1.0;
    QTest::newRow("negative base") << -2.0 << 2.0 << -1.0;
}

void TstMoney::power()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, expected);
    QVERIFY2(std::fabs(Power(x, y) - expected) < 1e-12, qPrintable(QString::number(Power(x, y), 'g', 17)));
}

void TstMoney::quantityMask()
{
    QCOMPARE(QuantityMask(2), QStringLiteral(",0.00;-,0.00"));
    // The argument sets the number of zeros after the point. With none the point itself stays, in
    // both the positive and the negative section.
    QCOMPARE(QuantityMask(0), QStringLiteral(",0.;-,0."));
    QCOMPARE(QuantityMask(4), QStringLiteral(",0.0000;-,0.0000"));
}

void TstMoney::outOfBounds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hasMin");
    QTest::addColumn<bool>("hasMax");
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    // The last number selects how the bounds are written: 2 as money, 3 as percent, 1 as dates,
    // and both 0 and 7 in the general form. The text with two bounds ends in a full stop, those
    // with one bound do not.
    QTest::newRow("money, both") << "Price" << true << true << 1.0 << 5.0 << 2
                                 << "Price must be in between $1.00 and $5.00.";
    QTest::newRow("money, thousands and half cent") << "Cost" << true << false << 1234.565 << 0.0 << 2
                                                    << "Cost must be greater than $1,234.57";
    QTest::newRow("money, negative") << "Cost" << true << false << -2.5 << 0.0 << 2 << "Cost must be greater than -$2.50";
    QTest::newRow("percent") << "Discount" << false << true << 0.0 << 100.0 << 3 << "Discount must be less than 100.00%";
    QTest::newRow("general") << "Qty" << true << true << -1.5 << 1000000.0 << 0
                             << "Qty must be in between -1.5 and 1000000.";
    // The sum is 0.30000000000000004 as a double; cut to 15 significant digits it reads 0.3.
    QTest::newRow("general, 15 digits") << "Qty" << false << true << 0.0 << 0.1 + 0.2 << 7
                                        << "Qty must be less than 0.3";
    QTest::newRow("general, exponent") << "Qty" << false << true << 0.0 << 1e15 << 0 << "Qty must be less than 1E15";
    // Day 36526 is 1 January 2000, and .75 of a day is 6 PM. A bound that falls on midnight is
    // written without a time.
    QTest::newRow("dates") << "Date" << true << true << 36526.0 << 36526.75 << 1
                           << "Date must be in between 1/1/2000 and 1/1/2000 6:00:00 PM.";
    QTest::newRow("no bounds") << "Price" << false << false << 1.0 << 5.0 << 2 << "";
}

void TstMoney::outOfBounds()
{
    QFETCH(QString, name);
    QFETCH(bool, hasMin);
    QFETCH(bool, hasMax);
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(int, kind);
    QFETCH(QString, expected);
    QCOMPARE(OutOfBoundsErrrorText(name, hasMin, hasMax, minValue, maxValue, kind), expected);
}

void TstMoney::messagesInFrench()
{
    GettextTranslator translator;
    QVERIFY(translator.loadCatalogue(TestTools::binaryPath("/bin/locale"), QStringLiteral("fr")));
    QCoreApplication::installTranslator(&translator);
    // Both messages must be made while the translator is installed. Only the words change: the
    // amounts keep the dollar sign and the decimal point.
    const QString bounds = OutOfBoundsErrrorText(QStringLiteral("Prix"), true, true, 1, 5, 2);
    QString conversion;
    try {
        DoubleValue(QStringLiteral("%s"));
    } catch (const EConvertError& e) {
        conversion = e.message();
    }
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(bounds, QString::fromUtf8("Prix doit être compris entre $1.00 et $5.00."));
    // The value is put in once; a "%s" inside it is not filled again.
    QCOMPARE(conversion, QStringLiteral("'%s' n'est pas une valeur numérique valide"));
}

QTEST_GUILESS_MAIN(TstMoney)
#include "tst_money.moc"
