// TBarcode's rules without an outside reader: check digits with published examples, what encoding
// does to the text, the failure texts, the properties, the measures of a turned barcode, and where the
// drawing puts the bars and the human-readable line.
#include "Exceptions.h"
#include "TBarcode.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

using T = TBarcodeType;
// The test tables below carry this enum in their columns, and QtTest stores column values by
// metatype.
Q_DECLARE_METATYPE(TBarcodeType)
Q_DECLARE_METATYPE(TShowTextPosition)

namespace {

// The smallest rectangle holding every pixel of `colour`.
QRect boundsOf(const QImage& image, QRgb colour)
{
    // A null rectangle united with another gives the other, so the first hit sets the bounds. A
    // colour that does not occur gives back a null rectangle, which callers can test with
    // isEmpty().
    QRect r;
    for (int y = 0; y < image.height(); ++y) {
        // Reading a row as QRgb needs a format of 32 bits per pixel, such as the RGB32 that
        // blank() makes.
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The alpha byte is masked out on both sides. Only exact colour matches count, so
            // blended pixels at the edge of a glyph or a turned bar are left out.
            if ((line[x] & 0xFFFFFF) == (colour & 0xFFFFFF))
                r = r.united(QRect(x, y, 1, 1));
        }
    }
    return r;
}

// Gray is none of the colours the tests look for, so white spaces and white text boxes stand out
// from untouched background just as bars do.
QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, which could pass for drawn ones.
    image.fill(QColor(Qt::gray));
    return image;
}

// Returns the message of the exception that encoding throws, or a null string when encoding
// succeeds, so a missing failure shows up as a mismatch with the expected text.
QString failureOf(TBarcode& barcode)
{
    try {
        // Called for its side effect: measuring makes the barcode encode its text.
        barcode.Width();
    } catch (const Exception& e) {
        return e.message();
    }
    return QString();
}

} // namespace

// The tests lean on one behaviour of TBarcode: its setters store values, while measuring, drawing
// or asking for the elements encodes the text. Encoding may write a trimmed, padded or completed
// text back, force the ratio into range, or throw. Many tests therefore call Width() first and
// look at the properties afterwards. Drawing tests paint on a gray image and search it for known
// colours.
class TstBarcode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest pairs a slot with the one of the same name plus _data, which fills its table and is
    // not run as a test itself. Renaming one of a pair without the other leaves the test without
    // rows.
    void checkSumModulo10_data();
    void checkSumModulo10();
    void checkSumModulo10RejectsNonDigits();
    void textAfterEncoding_data();
    void textAfterEncoding();
    void sameBarsAs_data();
    void sameBarsAs();
    void checkSumMethodNone();
    void failures_data();
    void failures();
    void failureKeepsTrimmedText();
    void ean128CheckDigitAddedOnce();
    void modulAndRatio();
    void elementWidths_data();
    void elementWidths();
    void widthSetter();
    void changeNotices();
    void assignCopiesAllButFont();
    void typeNames();
    void rotatedSize_data();
    void rotatedSize();
    void drawsInsideTurnedBox_data();
    void drawsInsideTurnedBox();
    void postNetBarsShareBaseline();
    void humanReadableLine_data();
    void humanReadableLine();
    void humanReadableLineNotTurned();
    void painterStateRestored();
};

// ---- Check digits --------------------------------------------------------------------------------

void TstBarcode::checkSumModulo10_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("expected");
    QTest::newRow("retail sample") << "400638133393" << "4006381333931";
    QTest::newRow("GS1 sample") << "590123412345" << "5901234123457";
    QTest::newRow("UPC-A sample") << "03600029145" << "036000291452";
    // Weights 3 and 1 alternate from the right: 7x3 + 0 + 5x3 + 8 + 3x3 + 6 + 9x3 = 86, and 4 is
    // missing to 90.
    QTest::newRow("EAN-8 sample") << "9638507" << "96385074";
    QTest::newRow("GTIN-14 sample") << "1234567890123" << "12345678901231";
    // A sum that is already a multiple of ten must give the digit 0, not 10.
    QTest::newRow("sum multiple of ten") << "0000000000000" << "00000000000000";
    // With no digits the sum is 0, so the result is the check digit alone.
    QTest::newRow("empty") << "" << "0";
}

void TstBarcode::checkSumModulo10()
{
    QFETCH(QString, digits);
    QFETCH(QString, expected);
    QCOMPARE(CheckSumModulo10(digits), expected);
}

void TstBarcode::checkSumModulo10RejectsNonDigits()
{
    try {
        CheckSumModulo10(QStringLiteral("12A4"));
        // Reached only when the call returns normally; an exception of an unrelated type escapes
        // the catch and fails the test as well.
        QFAIL("no exception");
    } catch (const EConvertError& e) {
        QCOMPARE(e.message(), QStringLiteral("'A' is not a valid integer value"));
    }
}

// ---- Encoding and the text -----------------------------------------------------------------------

void TstBarcode::textAfterEncoding_data()
{
    QTest::addColumn<TBarcodeType>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("checksum");
    QTest::addColumn<QString>("expected");
    // Padding to thirteen digits happens in the bars only and does not reach the text;
    // sameBarsAs_data has the matching row.
    QTest::newRow("EAN13 keeps its text") << T::bcCodeEAN13 << "12345678" << false << "12345678";
    // The outer blanks go, but the check digit that the checksum adds to the bars is not written
    // into the text.
    QTest::newRow("EAN13 trimmed") << T::bcCodeEAN13 << " 590123412345 " << true << "590123412345";
    // This code puts digits in pairs, so an odd count needs a zero in front.
    QTest::newRow("ITF odd gets a leading zero") << T::bcCode_2_5_interleaved << "12345" << false << "012345";
    QTest::newRow("Code128C odd gets a leading zero") << T::bcCode128C << "123" << false << "0123";
    QTest::newRow("UPC-A padded") << T::bcCodeUPC_A << "123" << false << "000000000123";
    QTest::newRow("UPC-A 11 digits and check") << T::bcCodeUPC_A << "03600029145" << true << "036000291452";
    // With the checksum on, the twelfth digit counts as an old check digit: the first eleven are
    // kept and the 9 gives way to the reckoned 2.
    QTest::newRow("UPC-A check replaced") << T::bcCodeUPC_A << "036000291459" << true << "036000291452";
    // Padded to eleven digits first, then completed: 3x3 + 2 + 1x3 = 14, and 6 is missing to 20.
    // Without the checksum, as above, the same text is padded to twelve and its 3 stays last.
    QTest::newRow("UPC-A short and check") << T::bcCodeUPC_A << "123" << true << "000000001236";
    // The check digit belongs to the expanded number 04210000526: its weighted sum is 46, and 4 is
    // missing to 50.
    QTest::newRow("UPC-E0 check") << T::bcCodeUPC_E0 << "425261" << true << "4252614";
    QTest::newRow("UPC-E0 check replaced") << T::bcCodeUPC_E0 << "4252619" << true << "4252614";
    // The leading 1 of this number system adds 3 to the sum, 49 instead of 46, so the check digit
    // is 1 where UPC-E0 gives 4.
    QTest::newRow("UPC-E1 check") << T::bcCodeUPC_E1 << "425261" << true << "4252611";
    QTest::newRow("UPC-E without check") << T::bcCodeUPC_E0 << "4252619" << false << "4252619";
    // Weights 3 and 9 alternate: 15 + 18 + 12 + 81 + 15 = 141, and the last digit of the sum, 1,
    // is the check.
    QTest::newRow("Supp5 check shown") << T::bcCodeUPC_Supp5 << "52495" << true << "524951";
    QTest::newRow("Supp2 check shown") << T::bcCodeUPC_Supp2 << "12" << true << "125";
    // Seven digits and the check digit make eight, an even count, so no zero is put in front.
    // checkSumMethodNone shows the same text without the check digit, where the zero is needed.
    QTest::newRow("EAN128C check") << T::bcCodeEAN128C << "1012345" << true << "10123454";
    QTest::newRow("EAN128B check") << T::bcCodeEAN128B << "1012345" << true << "10123454";
    QTest::newRow("Code39 keeps its text") << T::bcCode39 << "CODE39" << true << "CODE39";
    QTest::newRow("Code39Ext keeps its text") << T::bcCode39Extended << "abc" << false << "abc";
}

void TstBarcode::textAfterEncoding()
{
    QFETCH(TBarcodeType, type);
    QFETCH(QString, text);
    QFETCH(bool, checksum);
    QFETCH(QString, expected);
    TBarcode barcode;
    barcode.SetTyp(type);
    barcode.SetText(text);
    barcode.SetChecksum(checksum);
    // Encoding happens here and rewrites the text; read before this call, Text() would still be
    // the input.
    QVERIFY(barcode.Width() > 0);
    QCOMPARE(barcode.Text(), expected);
}

// Two texts that must give the same bars.
void TstBarcode::sameBarsAs_data()
{
    QTest::addColumn<TBarcodeType>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("checksum");
    QTest::addColumn<QString>("sameAs");
    QTest::addColumn<bool>("sameAsChecksum");
    QTest::newRow("EAN13 padded to 13") << T::bcCodeEAN13 << "12345678" << false << "0000012345678" << false;
    // The last seven digits are 3456789; their weighted sum is 90, so the check digit is 0.
    QTest::newRow("EAN8 keeps the last 7 digits") << T::bcCodeEAN8 << "123456789" << true << "34567890" << false;
    // 0000012 has the weighted sum 2x3 + 1 = 7, so the check digit is 3.
    QTest::newRow("EAN8 padded to 7") << T::bcCodeEAN8 << "12" << true << "00000123" << false;
    QTest::newRow("UPC-A ignores digits past 12") << T::bcCodeUPC_A << "03600029145299" << false << "036000291452" << false;
    // The bars come from the first six digits, and a wrong seventh has no effect on them although
    // it stays in the text.
    QTest::newRow("UPC-E ignores its 7th digit") << T::bcCodeUPC_E0 << "4252619" << false << "425261" << false;
    QTest::newRow("Supp5 check not encoded") << T::bcCodeUPC_Supp5 << "52495" << true << "52495" << false;
    // The digits add up to 15, and 5 is missing to 20.
    QTest::newRow("PostNet check with checksum") << T::bcCodePostNet << "12345" << true << "123455" << false;
    QTest::newRow("Code39Ext upper case as Code39") << T::bcCode39Extended << "AB-1" << false << "AB-1" << false;
}

void TstBarcode::sameBarsAs()
{
    QFETCH(TBarcodeType, type);
    QFETCH(QString, text);
    QFETCH(bool, checksum);
    QFETCH(QString, sameAs);
    QFETCH(bool, sameAsChecksum);
    TBarcode a;
    a.SetTyp(type);
    a.SetText(text);
    a.SetChecksum(checksum);
    TBarcode b;
    // Only the Code39 Extended row with equal texts switches the second barcode to plain Code39.
    // Without the switch that row would compare a barcode with its own twin and could not fail.
    b.SetTyp(type == T::bcCode39Extended && text == sameAs ? T::bcCode39 : type);
    b.SetText(sameAs);
    b.SetChecksum(sameAsChecksum);
    QCOMPARE(a.Elements(), b.Elements());
}

// With csmNone the check-digit step leaves the number as it is: nothing is added or replaced.
void TstBarcode::checkSumMethodNone()
{
    TBarcode barcode;
    barcode.SetChecksum(true);
    barcode.SetCheckSumMethod(TCheckSumMethod::csmNone);
    barcode.SetTyp(T::bcCodeUPC_A);
    barcode.SetText(QStringLiteral("123"));
    barcode.Width();
    QCOMPARE(barcode.Text(), QStringLiteral("000000000123"));

    // The same object goes on with the checksum still set and csmNone in force. The text has to be
    // set anew, because encoding has rewritten it.
    barcode.SetTyp(T::bcCodeEAN128C);
    barcode.SetText(QStringLiteral("1012345"));
    barcode.Width();
    // With no check digit the seven digits are an odd count, so the zero in front returns.
    QCOMPARE(barcode.Text(), QStringLiteral("01012345"));

    // UPC-E keeps its text; its parity still carries the real check digit.
    barcode.SetTyp(T::bcCodeUPC_E0);
    barcode.SetText(QStringLiteral("425261"));
    TBarcode checked;
    checked.SetTyp(T::bcCodeUPC_E0);
    checked.SetText(QStringLiteral("425261"));
    checked.SetChecksum(true);
    QCOMPARE(barcode.Elements(), checked.Elements());
    QCOMPARE(barcode.Text(), QStringLiteral("425261"));

    barcode.SetTyp(T::bcCodeEAN13);
    barcode.SetText(QStringLiteral("590123412345"));
    // With the checksum on, twelve digits are normally completed to thirteen. Here nothing is
    // added, so the length check fails, which proves that the step was left out.
    QCOMPARE(failureOf(barcode), QStringLiteral("Invalid Text len (EAN13)"));
}

void TstBarcode::failures_data()
{
    QTest::addColumn<TBarcodeType>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("checksum");
    QTest::addColumn<QString>("message");
    QTest::newRow("letter in EAN13") << T::bcCodeEAN13 << "12a" << false << "Barcode must be numeric";
    QTest::newRow("sign in ITF") << T::bcCode_2_5_interleaved << "-12" << false << "Barcode must be numeric";
    // Trimming takes blanks from the ends only; one inside the text counts as a character that is
    // not a digit.
    QTest::newRow("inner blank in Code128C") << T::bcCode128C << "12 34" << false << "Barcode must be numeric";
    // With the checksum on, the thirteenth place belongs to the check digit, so thirteen digits
    // are one too many.
    QTest::newRow("EAN13 13 digits and check") << T::bcCodeEAN13 << "5901234123457" << true << "Invalid Text len (EAN13)";
    QTest::newRow("EAN13 14 digits") << T::bcCodeEAN13 << "12345678901234" << false << "Invalid Text len (EAN13)";
    // The counterpart of the sameBarsAs row: surplus digits are dropped only when the checksum is
    // on, and refused otherwise.
    QTest::newRow("EAN8 9 digits") << T::bcCodeEAN8 << "123456789" << false << "Invalid Text len (EAN8)";
    // The types are numbered 0 to 22, so 23 is the first value past the end.
    QTest::newRow("type 23") << TBarcodeType(23) << "1" << false << "TBarcode: wrong BarcodeType";
    QTest::newRow("negative type") << TBarcodeType(-1) << "1" << false << "TBarcode: wrong BarcodeType";
    QTest::newRow("Code93 lower case") << T::bcCode93 << "ab" << false << "TBarcode:Code93 bad Data <ab>";
    QTest::newRow("Code93Ext accent") << T::bcCode93Extended << QString::fromUtf8("café") << false
                                      << QString::fromUtf8("TBarcode:Code93 bad Data <café>");
    QTest::newRow("Code39 lower case") << T::bcCode39 << "ab-12" << false << "TBarcode:Code39 bad Data <ab-12>";
    // The star is the start and stop character of Code 39 and may not occur in the data.
    QTest::newRow("Code39 star") << T::bcCode39 << "A*B" << false << "TBarcode:Code39 bad Data <A*B>";
    QTest::newRow("Code39Ext accent") << T::bcCode39Extended << QString::fromUtf8("é") << false
                                      << QString::fromUtf8("TBarcode:Code39 bad Data <é>");
    QTest::newRow("Code128A lower case") << T::bcCode128A << "abc" << false << "TBarcode:Code128 bad Data <abc>";
    QTest::newRow("Code128B tab") << T::bcCode128B << "a\tb" << false << "TBarcode:Code128 bad Data <a\tb>";
    QTest::newRow("Code128B euro") << T::bcCode128B << QString::fromUtf8("5€") << false
                                   << QString::fromUtf8("TBarcode:Code128 bad Data <5€>");
    QTest::newRow("EAN128A lower case") << T::bcCodeEAN128A << "10abc" << false << "TBarcode:Code128 bad Data <10abc>";
    QTest::newRow("Codabar letter") << T::bcCodeCodabar << "12E" << false << "TBarcode:Codabar bad Data <12E>";
    // Code set B can hold letters, but the check digit can be reckoned from digits only, so the
    // message comes from the number conversion.
    QTest::newRow("EAN128B letters and check") << T::bcCodeEAN128B << "AB" << true << "'A' is not a valid integer value";
}

void TstBarcode::failures()
{
    QFETCH(TBarcodeType, type);
    QFETCH(QString, text);
    QFETCH(bool, checksum);
    QFETCH(QString, message);
    TBarcode barcode;
    barcode.SetTyp(type);
    barcode.SetText(text);
    barcode.SetChecksum(checksum);
    QCOMPARE(failureOf(barcode), message);
    // After the first failure the same object must throw again from drawing and from both turned
    // sizes: a failed encoding may not leave anything behind that a later call takes for a result.
    QImage image = blank(10, 10);
    QPainter painter(&image);
    QVERIFY_THROWS_EXCEPTION(Exception, barcode.DrawBarcode(painter));
    QVERIFY_THROWS_EXCEPTION(Exception, barcode.RotatedWidth());
    QVERIFY_THROWS_EXCEPTION(Exception, barcode.RotatedHeight());
}

void TstBarcode::failureKeepsTrimmedText()
{
    TBarcode barcode;
    // No type is set, so the default EAN13 applies and the letter is refused. The trimmed text is
    // stored all the same, before the digits are checked.
    barcode.SetText(QStringLiteral(" 12x "));
    QCOMPARE(failureOf(barcode), QStringLiteral("Barcode must be numeric"));
    QCOMPARE(barcode.Text(), QStringLiteral("12x"));
}

// Measuring, turning and drawing the same EAN128 text encode it several times: one check digit.
void TstBarcode::ean128CheckDigitAddedOnce()
{
    TBarcode barcode;
    barcode.SetTyp(T::bcCodeEAN128C);
    barcode.SetText(QStringLiteral("1012345"));
    barcode.SetChecksum(true);
    barcode.SetHeight(30);
    // The first encoding turns the text into 10123454. If the calls below took that for fresh
    // input, they would append a second check digit and change bars and width.
    const std::string first = barcode.Elements();
    const int width = barcode.Width();
    barcode.RotatedWidth();
    barcode.RotatedHeight();
    QImage image = blank(200, 50);
    QPainter painter(&image);
    barcode.DrawBarcode(painter);
    QCOMPARE(barcode.Text(), QStringLiteral("10123454"));
    QCOMPARE(barcode.Elements(), first);
    QCOMPARE(barcode.Width(), width);

    // A new text must be encoded afresh: a last digit of 6 instead of 5 raises the weighted sum
    // from 36 to 39, so the check digit becomes 1.
    barcode.SetText(QStringLiteral("1012346"));
    barcode.Width();
    QCOMPARE(barcode.Text(), QStringLiteral("10123461"));
}

// ---- Properties ----------------------------------------------------------------------------------

void TstBarcode::modulAndRatio()
{
    TBarcode barcode;
    barcode.SetModul(3);
    // Values outside the accepted range, here 50 and later 0, are ignored rather than clamped, so
    // 3 stays in force.
    barcode.SetModul(50);
    QCOMPARE(barcode.Modul(), 3);
    barcode.SetModul(0);
    QCOMPARE(barcode.Modul(), 3);

    barcode.SetTyp(T::bcCode39);
    barcode.SetText(QStringLiteral("A"));
    barcode.SetRatio(1.5);
    // The setter takes any of these ratios as it is; the limits apply only when a type that uses
    // the ratio is encoded. Code39 then forces it into 2.0 to 3.0.
    QCOMPARE(barcode.Ratio(), 1.5);
    barcode.Width();
    QCOMPARE(barcode.Ratio(), 2.0);
    barcode.SetRatio(3.5);
    barcode.Width();
    QCOMPARE(barcode.Ratio(), 3.0);
    barcode.SetTyp(T::bcCode_2_5_matrix);
    barcode.SetText(QStringLiteral("1"));
    // A ratio of 2.0 is fine for Code39, but the matrix code has a higher lower limit, 2.25.
    barcode.SetRatio(2.0);
    barcode.Width();
    QCOMPARE(barcode.Ratio(), 2.25);

    barcode.SetTyp(T::bcCode128B);
    // Code128B is built from modules and does not use the ratio, so a value below the other types'
    // limits survives encoding.
    barcode.SetRatio(1.5);
    barcode.Width();
    QCOMPARE(barcode.Ratio(), 1.5);
}

void TstBarcode::elementWidths_data()
{
    QTest::addColumn<TBarcodeType>("type");
    QTest::addColumn<int>("modul");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QList<int>>("widths");
    QTest::newRow("default") << T::bcCode39 << 1 << 2.0 << QList<int>{1, 2, 3, 4};
    // The second width is rounded first, and the last two follow from it: 1 x 2.5 = 2.5 goes to
    // the even 2, then one and a half times that is 3 and twice that is 4.
    QTest::newRow("half to even") << T::bcCode39 << 1 << 2.5 << QList<int>{1, 2, 3, 4};
    QTest::newRow("ratio 3") << T::bcCode39 << 1 << 3.0 << QList<int>{1, 3, 4, 6};
    // 2 x 2.5 = 5, then 7.5 is cut to 7, and twice 5 is 10.
    QTest::newRow("modul 2 ratio 2.5") << T::bcCode39 << 2 << 2.5 << QList<int>{2, 5, 7, 10};
    // 49 x 3 = 147, then 220.5 is cut to 220, and 294 no longer fits into eight bits.
    QTest::newRow("wide past a byte") << T::bcCode39 << 49 << 3.0 << QList<int>{49, 147, 220, 294};
    // Module-based types keep 1 to 4 modules whatever the ratio: the bars stay readable.
    QTest::newRow("Code128 ratio 3") << T::bcCode128B << 2 << 3.0 << QList<int>{2, 4, 6, 8};
    QTest::newRow("EAN13 ratio 3") << T::bcCodeEAN13 << 1 << 3.0 << QList<int>{1, 2, 3, 4};
}

void TstBarcode::elementWidths()
{
    QFETCH(TBarcodeType, type);
    QFETCH(int, modul);
    QFETCH(double, ratio);
    QFETCH(QList<int>, widths);
    // Whether a type is module-based is looked up by type, so a wrong flag in the symbology table
    // fails here too.
    const ElementWidths w = BarcodeEncoder::elementWidths(modul, ratio, symbologyInfo(type)->moduleBased);
    // The extra parentheses keep the macro from taking the commas inside the braces for argument
    // separators.
    QCOMPARE((QList<int>{w.w[0], w.w[1], w.w[2], w.w[3]}), widths);
}

void TstBarcode::widthSetter()
{
    TBarcode barcode;
    barcode.SetText(QStringLiteral("590123412345"));
    barcode.SetChecksum(true);
    QCOMPARE(barcode.Width(), 95);
    // The setter can only choose a whole Modul: 200 x 1 div 95 = 2, so the barcode becomes 190
    // wide, not 200.
    barcode.SetWidth(200);
    QCOMPARE(barcode.Modul(), 2);
    QCOMPARE(barcode.Width(), 190);
    barcode.SetWidth(100); // 100 x 2 div 190 = 1
    QCOMPARE(barcode.Modul(), 1);
    barcode.SetWidth(50); // 0: ignored
    QCOMPARE(barcode.Modul(), 1);
    barcode.SetWidth(95 * 60); // 60: ignored
    QCOMPARE(barcode.Modul(), 1);
}

void TstBarcode::changeNotices()
{
    TBarcode barcode;
    int notices = 0;
    barcode.SetOnChange([&notices](TBarcode*) { ++notices; });
    // These five calls repeat the values a new barcode starts with, and setting an unchanged value
    // gives no notice. A changed default in TBarcode shows up here.
    barcode.SetHeight(0);
    barcode.SetText(QString());
    barcode.SetTyp(T::bcCodeEAN13);
    barcode.SetRatio(2.0);
    barcode.SetAngle(0.0);
    QCOMPARE(notices, 0);
    barcode.SetHeight(40);
    barcode.SetText(QStringLiteral("1"));
    barcode.SetAngle(90.0);
    barcode.SetColorBar(Qt::blue);
    // One notice each for height, text, angle and bar colour.
    QCOMPARE(notices, 4);
    barcode.SetModul(1); // every accepted value
    barcode.SetShowTextFont(barcode.ShowTextFont()); // always
    QCOMPARE(notices, 6);
    // A value that is refused gives no notice.
    barcode.SetModul(60);
    QCOMPARE(notices, 6);
    barcode.SetTyp(T::bcCode39);
    barcode.SetText(QStringLiteral("A"));
    barcode.SetRatio(1.0);
    // The setters above gave notices of their own; the count restarts so that only the encoding is
    // measured.
    notices = 0;
    barcode.Width(); // the forced ratio goes through its setter
    QCOMPARE(notices, 1);
}

void TstBarcode::assignCopiesAllButFont()
{
    // A property that Assign skipped would keep the default of the copy, so the source needs
    // values that differ from the defaults. A new property of TBarcode needs a line here and one
    // among the comparisons.
    TBarcode source;
    int notices = 0;
    source.SetOnChange([&notices](TBarcode*) { ++notices; });
    source.SetHeight(33);
    source.SetText(QStringLiteral("ABC"));
    source.SetTop(5);
    source.SetLeft(6);
    source.SetModul(3);
    source.SetRatio(2.5);
    source.SetTyp(T::bcCode39);
    source.SetChecksum(true);
    source.SetShowText(TBarcodeOption::bcoBoth);
    source.SetShowTextPosition(TShowTextPosition::stpBottomRight);
    source.SetAngle(45);
    source.SetColor(Qt::yellow);
    source.SetColorBar(Qt::darkBlue);
    source.SetCheckSumMethod(TCheckSumMethod::csmNone);
    QFont font(QStringLiteral("DejaVu Serif"), 20);
    source.SetShowTextFont(font);

    TBarcode copy;
    const QFont before = copy.ShowTextFont();
    copy.Assign(source);
    QCOMPARE(copy.Height(), 33);
    QCOMPARE(copy.Text(), QStringLiteral("ABC"));
    QCOMPARE(copy.Top(), 5);
    QCOMPARE(copy.Left(), 6);
    QCOMPARE(copy.Modul(), 3);
    QCOMPARE(copy.Ratio(), 2.5);
    QCOMPARE(copy.Typ(), T::bcCode39);
    QCOMPARE(copy.Checksum(), true);
    QCOMPARE(copy.ShowText(), TBarcodeOption::bcoBoth);
    QCOMPARE(copy.ShowTextPosition(), TShowTextPosition::stpBottomRight);
    QCOMPARE(copy.Angle(), 45.0);
    QCOMPARE(copy.Color(), QColor(Qt::yellow));
    QCOMPARE(copy.ColorBar(), QColor(Qt::darkBlue));
    QCOMPARE(copy.CheckSumMethod(), TCheckSumMethod::csmNone);
    QCOMPARE(copy.ShowTextFont(), before);
    // A ratio of 2.5 lies within the limits of Code39, so encoding leaves it alone and both sides
    // build the same bars.
    QCOMPARE(copy.Elements(), source.Elements());
    notices = 0;
    // The copy has no handler set on it directly, so the notice counted here shows that Assign
    // took over the one of the source.
    copy.SetHeight(1);
    QCOMPARE(notices, 1);
}

void TstBarcode::typeNames()
{
    // The position in the array is the numeric value of the type, so the order must follow
    // TBarcodeType exactly. With too few names the remaining entries would be null pointers.
    const char* names[BarcodeTypeCount] = {
        "2_5_interleaved", "2_5_industrial", "2_5_matrix", "Code39",  "Code39 Extended", "Code128A",
        "Code128B",        "Code128C",       "Code93",     "Code93 Extended", "MSI",     "PostNet",
        "Codebar",         "EAN8",           "EAN13",      "UPC_A",   "UPC_E0",          "UPC_E1",
        "UPC Supp2",       "UPC Supp5",      "EAN128A",    "EAN128B", "EAN128C",
    };
    TBarcode barcode;
    for (int i = 0; i < BarcodeTypeCount; ++i) {
        barcode.SetTyp(TBarcodeType(i));
        QCOMPARE(barcode.TypeName(), QLatin1String(names[i]));
    }
}

// ---- Turning and drawing -------------------------------------------------------------------------

void TstBarcode::rotatedSize_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("rotatedWidth");
    QTest::addColumn<int>("rotatedHeight");
    // EAN-13 at Modul 1: 95 wide. Round(x + 0.5) takes a half to the even neighbour.
    QTest::newRow("0") << 0.0 << 50 << 96 << 50;
    // 51 + 0.5 = 51.5 goes up to the even 52, whereas 50 + 0.5 = 50.5 goes down to 50.
    QTest::newRow("0 odd height") << 0.0 << 51 << 96 << 52;
    QTest::newRow("90") << 90.0 << 50 << 50 << 96;
    QTest::newRow("180") << 180.0 << 50 << 96 << 50;
    QTest::newRow("270") << 270.0 << 50 << 50 << 96;
    // Negative angles and those beyond a full turn must give the same box as the quarter turn they
    // amount to.
    QTest::newRow("-90") << -90.0 << 50 << 50 << 96;
    QTest::newRow("450") << 450.0 << 50 << 50 << 96;
    QTest::newRow("30") << 30.0 << 50 << 108 << 91;   // 82.27 + 25 + .5; 47.5 + 43.30 + .5
    QTest::newRow("45") << 45.0 << 50 << 103 << 103;  // 102.53 + .5
}

void TstBarcode::rotatedSize()
{
    QFETCH(double, angle);
    QFETCH(int, height);
    QFETCH(int, rotatedWidth);
    QFETCH(int, rotatedHeight);
    TBarcode barcode;
    barcode.SetText(QStringLiteral("590123412345"));
    barcode.SetChecksum(true);
    barcode.SetHeight(height);
    barcode.SetAngle(angle);
    // Width() is measured along the barcode and does not change with the angle.
    QCOMPARE(barcode.Width(), 95);
    QCOMPARE(barcode.RotatedWidth(), rotatedWidth);
    QCOMPARE(barcode.RotatedHeight(), rotatedHeight);
}

void TstBarcode::drawsInsideTurnedBox_data()
{
    QTest::addColumn<double>("angle");
    // The four multiples of 90 get an exact check in the test; 30, 135, 225 and 315 put one
    // slanted case into each quadrant.
    for (double a : {0.0, 30.0, 90.0, 135.0, 180.0, 225.0, 270.0, 315.0})
        QTest::newRow(qPrintable(QString::number(a))) << a;
}

// The turned barcode fills the box of RotatedWidth x RotatedHeight at (Left, Top): bars touch each side
// (within the rounding of the box) and nothing is drawn outside it.
void TstBarcode::drawsInsideTurnedBox()
{
    QFETCH(double, angle);
    TBarcode barcode;
    barcode.SetText(QStringLiteral("590123412345"));
    barcode.SetChecksum(true);
    barcode.SetHeight(40);
    barcode.SetModul(2);
    barcode.SetAngle(angle);
    // White spaces on the gray image can be found like the bars, so the whole area of the symbol
    // is measured. Left and Top differ so that swapping them would be noticed.
    barcode.SetColor(Qt::white);
    barcode.SetLeft(20);
    barcode.SetTop(30);
    QImage image = blank(300, 300);
    {
        // The painter ends with this block, before the pixels are read.
        QPainter painter(&image);
        barcode.DrawBarcode(painter);
    }
    const QRect bars = boundsOf(image, qRgb(0, 0, 0)).united(boundsOf(image, qRgb(255, 255, 255)));
    const QRect box(20, 30, barcode.RotatedWidth(), barcode.RotatedHeight());
    QVERIFY2(box.adjusted(-1, -1, 1, 1).contains(bars), qPrintable(QStringLiteral("bars %1,%2 %3x%4 box %5x%6")
        .arg(bars.x()).arg(bars.y()).arg(bars.width()).arg(bars.height()).arg(box.width()).arg(box.height())));
    // Lying inside the box would also hold for a drawing that is too small or in one corner, so
    // position and size are checked against the box as well.
    QVERIFY(qAbs(bars.left() - box.left()) <= 1 && qAbs(bars.top() - box.top()) <= 1);
    QVERIFY(qAbs(bars.width() - box.width()) <= 2 && qAbs(bars.height() - box.height()) <= 2);
    // At quarter turns no slanted edge needs rounding, so the match must be exact: 95 modules x 2
    // = 190 long and 40 high, with the sides swapped at 90 and 270.
    if (std::fmod(angle, 90.0) == 0.0) {
        const bool across = std::fmod(angle, 180.0) != 0.0;
        QCOMPARE(bars, QRect(20, 30, across ? 40 : 190, across ? 190 : 40));
    }
}

// PostNet's short bars stand on the same baseline as its full bars, at every quarter turn.
void TstBarcode::postNetBarsShareBaseline()
{
    TBarcode barcode;
    barcode.SetTyp(T::bcCodePostNet);
    barcode.SetText(QStringLiteral("12345"));
    barcode.SetRatio(1.0);
    barcode.SetHeight(20);
    QImage image = blank(200, 60);
    {
        QPainter painter(&image);
        barcode.DrawBarcode(painter);
    }
    // Column by column from the frame bar: every bar ends on the last row; short bars are 8 high.
    int full = 0;
    int shortBars = 0;
    for (int x = 0; x < barcode.Width(); ++x) {
        // A column that is not black on the baseline row is a space between bars.
        if (image.pixel(x, 19) != qRgb(0, 0, 0))
            continue;
        // Climbs from the baseline to the top of the bar. Each black column counts as one bar,
        // which works because at Modul 1 a bar is one pixel wide.
        int top = 19;
        while (top > 0 && image.pixel(x, top - 1) == qRgb(0, 0, 0))
            --top;
        // With a height of 20, a full bar starts at row 0 and a short one of 8 at row 12; a short
        // bar hung from the top would not reach the baseline and would be missing from the counts.
        QVERIFY2(top == 0 || top == 12, qPrintable(QStringLiteral("bar at %1 starts at row %2").arg(x).arg(top)));
        // The conditional yields the counter itself, not its value, so the increment lands in the
        // chosen variable.
        ++(top == 0 ? full : shortBars);
    }
    // Two frame bars, and two full and three short bars for each of the five digits.
    QCOMPARE(full, 2 + 2 * 5);
    QCOMPARE(shortBars, 3 * 5);
    // Column 0 is the frame bar and column 1 a space, so the first bar of the digit stands in
    // column 2.
    QCOMPARE(image.pixel(2, 5), qRgb(255, 255, 255)); // above the first short bar of '1' (00011)
}

void TstBarcode::humanReadableLine_data()
{
    QTest::addColumn<TShowTextPosition>("position");
    QTest::addColumn<int>("expectedX"); // -1 left, 0 centre, 1 right
    QTest::addColumn<bool>("bottom");
    QTest::newRow("top left") << TShowTextPosition::stpTopLeft << -1 << false;
    QTest::newRow("top right") << TShowTextPosition::stpTopRight << 1 << false;
    QTest::newRow("top center") << TShowTextPosition::stpTopCenter << 0 << false;
    QTest::newRow("bottom left") << TShowTextPosition::stpBottomLeft << -1 << true;
    QTest::newRow("bottom right") << TShowTextPosition::stpBottomRight << 1 << true;
    QTest::newRow("bottom center") << TShowTextPosition::stpBottomCenter << 0 << true;
}

// The text goes on a white box at the place chosen, in the font's colour, over the bars.
void TstBarcode::humanReadableLine()
{
    QFETCH(TShowTextPosition, position);
    QFETCH(int, expectedX);
    QFETCH(bool, bottom);
    TBarcode barcode;
    barcode.SetText(QStringLiteral("590123412345"));
    barcode.SetChecksum(true);
    barcode.SetModul(2);
    barcode.SetHeight(60);
    barcode.SetLeft(10);
    barcode.SetTop(10);
    barcode.SetShowText(TBarcodeOption::bcoCode);
    barcode.SetShowTextPosition(position);
    barcode.SetShowTextFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    // Red text, blue bars and a white box can be told apart by colour alone.
    barcode.SetShowTextFontColor(Qt::red);
    barcode.SetColorBar(Qt::blue);
    QImage image = blank(240, 100);
    QPainter painter(&image);
    barcode.DrawBarcode(painter);
    // Measured for the image as device, so that the metrics use the resolution the drawing uses.
    const QFontMetricsF metrics(barcode.ShowTextFont(), &image);
    const int textWidth = int(std::ceil(metrics.horizontalAdvance(barcode.Text())));
    const int textHeight = int(std::ceil(metrics.height()));
    // 190 is the barcode's width, 95 modules x 2, counted from Left = 10; the centred case divides
    // as integers.
    const int x = expectedX < 0 ? 10 : expectedX > 0 ? 10 + 190 - textWidth : 10 + (190 - textWidth) / 2;
    const int y = bottom ? 10 + 60 - textHeight : 10;
    QCOMPARE(barcode.CodeTextPosition(painter), QPointF(x, y));
    const QRect box(x, y, textWidth, textHeight);
    const QRect text = boundsOf(image, qRgb(255, 0, 0));
    QVERIFY(!text.isEmpty());
    QVERIFY(box.adjusted(-1, -1, 1, 1).contains(text));
    // Fully red pixels do not reach the exact edges of smoothed glyphs, so the test asks for more
    // than half the width: enough to show that the line was not cut short.
    QVERIFY(text.width() > textWidth / 2);
    // Its white box hides the bars under it.
    QCOMPARE(image.pixel(x + 1, bottom ? y + textHeight - 1 : y), qRgb(255, 255, 255));
}

// At a quarter turn the line stays horizontal at the unturned place; the type name goes two and a
// half font heights above the top.
void TstBarcode::humanReadableLineNotTurned()
{
    TBarcode barcode;
    barcode.SetText(QStringLiteral("590123412345"));
    barcode.SetChecksum(true);
    barcode.SetHeight(60);
    barcode.SetAngle(90);
    barcode.SetLeft(10);
    // Leaves 50 rows above the barcode for the type name, which would otherwise fall outside the
    // image.
    barcode.SetTop(50);
    barcode.SetShowText(TBarcodeOption::bcoBoth);
    barcode.SetShowTextPosition(TShowTextPosition::stpTopLeft);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels makes the offset of the type name independent of the screen resolution.
    font.setPixelSize(11);
    barcode.SetShowTextFont(font);
    barcode.SetShowTextFontColor(Qt::red);
    barcode.SetColorBar(Qt::blue);
    QImage image = blank(200, 200);
    QPainter painter(&image);
    barcode.DrawBarcode(painter);
    QCOMPARE(barcode.CodeTextPosition(painter), QPointF(10, 50));
    // 2.5 x 11 = 27.5, rounded to 28, so the name starts at row 22.
    QCOMPARE(barcode.TypeTextPosition(painter), QPointF(10, 50 - 28));
    const QFontMetricsF metrics(font, &image);
    // Both lines are red, so the image is cut at row 50 to measure them separately.
    const QRect code = boundsOf(image.copy(0, 50, 200, 150), qRgb(255, 0, 0));
    // A line turned with the bars would be higher than wide.
    QVERIFY(code.width() > 3 * code.height());
    QVERIFY(code.width() > metrics.horizontalAdvance(barcode.Text()) / 2);
    // This cut starts at row 0, so its rows are those of the image and can be compared with 22
    // directly.
    const QRect name = boundsOf(image.copy(0, 0, 200, 50), qRgb(255, 0, 0));
    QVERIFY(name.top() >= 22 - 1 && name.bottom() < 22 + metrics.height() + 1);
}

void TstBarcode::painterStateRestored()
{
    TBarcode barcode;
    barcode.SetText(QStringLiteral("123"));
    barcode.SetHeight(10);
    barcode.SetShowText(TBarcodeOption::bcoCode);
    // Differs from the painter's own font set below, so drawing the line has to change the painter
    // and the test can see whether the change is undone.
    barcode.SetShowTextFont(QFont(QStringLiteral("DejaVu Serif"), 20));
    QImage image = blank(200, 50);
    QPainter painter(&image);
    const QFont font(QStringLiteral("DejaVu Sans Mono"), 7);
    painter.setFont(font);
    // Pen and brush get unusual values, because default ones could match by chance after a reset.
    painter.setPen(QPen(Qt::green, 3));
    painter.setBrush(Qt::cyan);
    barcode.DrawBarcode(painter);
    QCOMPARE(painter.font(), font);
    QCOMPARE(painter.pen(), QPen(Qt::green, 3));
    QCOMPARE(painter.brush(), QBrush(Qt::cyan));
}

// Fonts and text drawing need a GUI application object, which this main creates.
QTEST_MAIN(TstBarcode)
#include "tst_barcode.moc"
