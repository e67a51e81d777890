// Every symbology against independent implementations: the bars equal zint's module dump where zint
// has the symbology, and an image drawn by TBarcode decodes back with zxing-cpp where it reads it.
#include "BarcodeOracles.h"
#include "TBarcode.h"
#include "TestTools.h"

#include <QDir>
#include <QMap>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

using T = TBarcodeType;

namespace {

// One symbol. zintType 0: zint lacks the symbology; zxingFormat nullptr: zxing-cpp does not read it.
struct OracleCase {
    // Serves as test row label and as key of the result maps, so it must be unique: a second case
    // of the same name would overwrite the first one's results. The turned tests also pick their
    // cases by this string.
    const char* name;
    T type;
    const char* text;
    // False means the text is passed as it stands, as with 4006381333931, which already ends in
    // its check digit. True has the barcode add it: 590123412345 is expected to read back as
    // 5901234123457.
    bool checksum = false;
    double ratio = 2.0;
    // Together with zintArgs this decides which cases share one zint run.
    int zintType = 0;
    // Split at spaces before the call, so a single argument cannot contain a space.
    const char* zintArgs = "";
    const char* zintData = nullptr; // the data as zint takes it, when it differs from text
    // Compared literally with the format name the reader reports, which need not be the symbology
    // that was drawn: the padded EAN-13 expects UPC-A.
    const char* zxingFormat = nullptr;
    const char* zxingText = nullptr; // what zxing-cpp reads, when it differs from text
};

// zint types: 2 Standard (matrix) 2 of 5, 3 interleaved 2 of 5, 7 industrial 2 of 5, 8 Code 39,
// 9 Code 39 extended, 13 EAN, 16 GS1-128, 18 Codabar, 20 Code 128, 25 Code 93, 34 UPC-A, 37 UPC-E,
// 40 PostNet, 47 MSI, 60 Code 128 without set C.
const OracleCase Cases[] = {
    {.name = "ITF 8 digits", .type = T::bcCode_2_5_interleaved, .text = "12345678", .ratio = 3.0, .zintType = 3, .zxingFormat = "ITF"},
    {.name = "ITF odd gets a leading zero", .type = T::bcCode_2_5_interleaved, .text = "12345", .ratio = 3.0, .zintType = 3, .zintData = "012345", .zxingFormat = "ITF", .zxingText = "012345"},
    {.name = "ITF 14 digits", .type = T::bcCode_2_5_interleaved, .text = "10012345678902", .ratio = 3.0, .zintType = 3, .zxingFormat = "ITF"},
    {.name = "industrial", .type = T::bcCode_2_5_industrial, .text = "1234567890", .ratio = 3.0, .zintType = 7},
    {.name = "industrial one digit", .type = T::bcCode_2_5_industrial, .text = "7", .ratio = 3.0, .zintType = 7},
    {.name = "matrix", .type = T::bcCode_2_5_matrix, .text = "1234567890", .ratio = 3.0, .zintType = 2},
    {.name = "matrix short", .type = T::bcCode_2_5_matrix, .text = "42", .ratio = 3.0, .zintType = 2},
    {.name = "Code39 letters", .type = T::bcCode39, .text = "CODE-39", .zintType = 8, .zxingFormat = "Code39"},
    {.name = "Code39 symbols", .type = T::bcCode39, .text = "A B$/+%.", .zintType = 8, .zxingFormat = "Code39"},
    {.name = "Code39 check", .type = T::bcCode39, .text = "CODE39", .checksum = true, .zintType = 8, .zintArgs = "--vers=1", .zxingFormat = "Code39", .zxingText = "CODE39W"},
    {.name = "Code39Ext mixed case", .type = T::bcCode39Extended, .text = "Code 39 ext!", .zintType = 9, .zxingFormat = "Code39", .zxingText = "C+O+D+E 39 +E+X+T/A"},
    {.name = "Code39Ext controls", .type = T::bcCode39Extended, .text = "a+b=c;@", .zintType = 9, .zxingFormat = "Code39", .zxingText = "+A/K+B%H+C%F%V"},
    {.name = "Code128A tab", .type = T::bcCode128A, .text = "AB\tC", .zintType = 20, .zintArgs = "--esc", .zintData = "AB\\tC", .zxingFormat = "Code128", .zxingText = "AB<HT>C"},
    {.name = "Code128A upper", .type = T::bcCode128A, .text = "HELLO 128", .zxingFormat = "Code128"},
    {.name = "Code128B", .type = T::bcCode128B, .text = "Hello, World!", .zintType = 60, .zxingFormat = "Code128"},
    {.name = "Code128B mixed", .type = T::bcCode128B, .text = "abc12x~", .zintType = 60, .zxingFormat = "Code128"},
    {.name = "Code128C", .type = T::bcCode128C, .text = "123456", .zintType = 20, .zxingFormat = "Code128"},
    {.name = "Code128C odd", .type = T::bcCode128C, .text = "123", .zintType = 20, .zintData = "0123", .zxingFormat = "Code128", .zxingText = "0123"},
    {.name = "Code93", .type = T::bcCode93, .text = "CODE 93", .zintType = 25, .zxingFormat = "Code93"},
    {.name = "Code93 symbols", .type = T::bcCode93, .text = "TEST-93.$/+%", .zintType = 25, .zxingFormat = "Code93"},
    {.name = "Code93 long", .type = T::bcCode93, .text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", .zintType = 25, .zxingFormat = "Code93"},
    {.name = "Code93Ext", .type = T::bcCode93Extended, .text = "Code93 ext", .zintType = 25, .zxingFormat = "Code93"},
    {.name = "Code93Ext symbols", .type = T::bcCode93Extended, .text = "a$b{c}@!", .zintType = 25, .zxingFormat = "Code93"},
    {.name = "MSI odd length", .type = T::bcCodeMSI, .text = "1234567", .zintType = 47, .zintArgs = "--vers=1"},
    {.name = "MSI even length", .type = T::bcCodeMSI, .text = "12345678", .zintType = 47, .zintArgs = "--vers=1"},
    {.name = "MSI two digits", .type = T::bcCodeMSI, .text = "80", .zintType = 47, .zintArgs = "--vers=1"},
    {.name = "PostNet ZIP", .type = T::bcCodePostNet, .text = "12345", .checksum = true, .ratio = 1.0, .zintType = 40},
    {.name = "PostNet ZIP+4", .type = T::bcCodePostNet, .text = "555551237", .checksum = true, .ratio = 1.0, .zintType = 40},
    {.name = "Codabar", .type = T::bcCodeCodabar, .text = "123-456", .zintType = 18, .zintData = "A123-456B", .zxingFormat = "Codabar", .zxingText = "123-456"},
    {.name = "Codabar symbols", .type = T::bcCodeCodabar, .text = "$:/.+0", .zintType = 18, .zintData = "A$:/.+0B", .zxingFormat = "Codabar", .zxingText = "$:/.+0"},
    {.name = "EAN8 check", .type = T::bcCodeEAN8, .text = "5512345", .checksum = true, .zintType = 13, .zxingFormat = "EAN-8", .zxingText = "55123457"},
    {.name = "EAN8 given", .type = T::bcCodeEAN8, .text = "96385074", .zintType = 14, .zxingFormat = "EAN-8"},
    {.name = "EAN13 check", .type = T::bcCodeEAN13, .text = "590123412345", .checksum = true, .zintType = 13, .zxingFormat = "EAN-13", .zxingText = "5901234123457"},
    {.name = "EAN13 given", .type = T::bcCodeEAN13, .text = "4006381333931", .zintType = 13, .zxingFormat = "EAN-13"},
    {.name = "EAN13 padded", .type = T::bcCodeEAN13, .text = "12345670", .zintType = 13, .zintData = "0000012345670", .zxingFormat = "UPC-A", .zxingText = "000012345670"},
    {.name = "UPC-A check", .type = T::bcCodeUPC_A, .text = "03600029145", .checksum = true, .zintType = 34, .zxingFormat = "UPC-A", .zxingText = "036000291452"},
    {.name = "UPC-A given", .type = T::bcCodeUPC_A, .text = "725272730706", .zintType = 34, .zxingFormat = "UPC-A"},
    {.name = "UPC-E0 last 0", .type = T::bcCodeUPC_E0, .text = "654320", .checksum = true, .zintType = 37, .zintData = "0654320", .zxingFormat = "UPC-E", .zxingText = "06543208"},
    {.name = "UPC-E0 last 3", .type = T::bcCodeUPC_E0, .text = "123453", .checksum = true, .zintType = 37, .zintData = "0123453", .zxingFormat = "UPC-E", .zxingText = "01234531"},
    {.name = "UPC-E0 last 4", .type = T::bcCodeUPC_E0, .text = "123454", .checksum = true, .zintType = 37, .zintData = "0123454", .zxingFormat = "UPC-E", .zxingText = "01234543"},
    {.name = "UPC-E0 last 7", .type = T::bcCodeUPC_E0, .text = "425261", .checksum = true, .zintType = 37, .zintData = "0425261", .zxingFormat = "UPC-E", .zxingText = "04252614"},
    {.name = "UPC-E1", .type = T::bcCodeUPC_E1, .text = "425261", .checksum = true, .zintType = 37, .zintData = "1425261", .zxingFormat = "UPC-E", .zxingText = "14252611"},
    {.name = "UPC-E1 last 2", .type = T::bcCodeUPC_E1, .text = "987652", .checksum = true, .zintType = 37, .zintData = "1987652", .zxingFormat = "UPC-E", .zxingText = "19876520"},
    {.name = "Supp2 mod 0", .type = T::bcCodeUPC_Supp2, .text = "12", .zintType = 13},
    {.name = "Supp2 mod 1", .type = T::bcCodeUPC_Supp2, .text = "05", .zintType = 13},
    {.name = "Supp2 mod 2", .type = T::bcCodeUPC_Supp2, .text = "34", .zintType = 13},
    {.name = "Supp2 mod 3", .type = T::bcCodeUPC_Supp2, .text = "99", .zintType = 13},
    {.name = "Supp5", .type = T::bcCodeUPC_Supp5, .text = "52495", .zintType = 13},
    {.name = "Supp5 zeros", .type = T::bcCodeUPC_Supp5, .text = "00000", .zintType = 13},
    {.name = "Supp5 padded", .type = T::bcCodeUPC_Supp5, .text = "123", .zintType = 13, .zintData = "00123"},
    {.name = "EAN128C", .type = T::bcCodeEAN128C, .text = "0112345678901231", .zintType = 16, .zintArgs = "--gs1", .zintData = "[01]12345678901231", .zxingFormat = "Code128"},
    {.name = "EAN128C check", .type = T::bcCodeEAN128C, .text = "1012345", .checksum = true, .zintType = 16, .zintArgs = "--gs1", .zintData = "[10]123454", .zxingFormat = "Code128", .zxingText = "10123454"},
    {.name = "EAN128B", .type = T::bcCodeEAN128B, .text = "10ABC-x", .zxingFormat = "Code128"},
    {.name = "EAN128A", .type = T::bcCodeEAN128A, .text = "10ABC", .zxingFormat = "Code128"},
};

// The barcode of a case, as the drawing tests use it.
void setUp(TBarcode& barcode, const OracleCase& c, int modul)
{
    barcode.SetTyp(c.type);
    barcode.SetText(QString::fromLatin1(c.text));
    barcode.SetChecksum(c.checksum);
    barcode.SetRatio(c.ratio);
    // A parameter because the callers differ: the zint comparison counts in modules of width 1,
    // while the images for the reader are drawn with modules of width 2.
    barcode.SetModul(modul);
    barcode.SetHeight(60);
}

} // namespace

// The external tools run in batches in initTestCase, which files their results by name in the maps
// below. The data-driven tests then just look up their own row and compare. A tool error is kept
// as text and reported by the tests that depend on that tool. The PDF test stands apart: it makes
// its own file and runs its own tools.
class TstBarcodeOracles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void matchesZint_data();
    void matchesZint();
    void decodesWithZxing_data();
    void decodesWithZxing();
    void decodesTurned_data();
    void decodesTurned();
    void pdfHoldsVectorBarsThatDecode();

private:
    QMap<QString, QStringList> m_zint;  // case name -> zint's rows
    QMap<QString, BarcodeOracles::Decoded> m_zxing;
    // Keyed by case name and angle, as in "Code128B at 90".
    QMap<QString, BarcodeOracles::Decoded> m_turned;
    // Shared by the runs of all groups and checked before every row of matchesZint, so an error
    // left here fails all its rows and not just those of the group concerned.
    QString m_zintError;
    // Both reader batches, upright and turned, write to this string, so an error left by either
    // one fails decodesWithZxing as well as decodesTurned.
    QString m_zxingError;
};

// Qt Test calls this once before the other test slots. Nothing is asserted here, so a tool that is
// missing or fails does not stop the run at this point; the tests skip or fail for themselves.
void TstBarcodeOracles::initTestCase()
{
    // zint: one run per symbology and option set.
    QMap<QString, QList<const OracleCase*>> groups;
    // The groups hold pointers into the static Cases array, which stay valid for the whole run.
    for (const OracleCase& c : Cases) {
        // The key joins type and options: "Code128A tab" falls under "20|--esc" and "Code128C"
        // under "20|", so they go to zint in separate runs although the type is the same. A group
        // comes into being with its first case, so group[0] below exists.
        if (c.zintType != 0)
            groups[QString::number(c.zintType) + QLatin1Char('|') + QLatin1String(c.zintArgs)] << &c;
    }
    for (const QList<const OracleCase*>& group : groups) {
        QStringList data;
        for (const OracleCase* c : group)
            data << QString::fromLatin1(c->zintData ? c->zintData : c->text);
        // Without SkipEmptyParts an empty option string would become one empty argument instead of
        // none.
        const QStringList args = QString::fromLatin1(group[0]->zintArgs).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // PostNet differs in bar height rather than width, so one row of modules cannot describe
        // it. The two rows requested here are what sends matchesZint into its two-row branch.
        const int rows = group[0]->type == T::bcCodePostNet ? 2 : 1;
        const QList<QStringList> dump = BarcodeOracles::zintDump(group[0]->zintType, args, data, rows, &m_zintError);
        // Results are matched to cases by position, so the dump has to keep the order of data. If
        // the dump comes back empty, nothing is stored and matchesZint reports the missing rows.
        for (qsizetype i = 0; i < dump.size(); ++i)
            m_zint[QLatin1String(group[i]->name)] = dump[i];
    }

    // zxing-cpp: every readable case once, and four of them turned by each quarter.
    QList<QImage> images;
    // Runs parallel to images: both are appended to together, so index i means the same symbol in
    // both.
    QStringList names;
    for (const OracleCase& c : Cases) {
        if (!c.zxingFormat)
            continue;
        // A fresh object per case, so that no setting carries over from the case before.
        TBarcode barcode;
        setUp(barcode, c, 2);
        images << BarcodeOracles::render(barcode, 30);
        names << QLatin1String(c.name);
    }
    const QList<BarcodeOracles::Decoded> decoded = BarcodeOracles::zxingRead(images, &m_zxingError);
    for (qsizetype i = 0; i < decoded.size(); ++i)
        m_zxing[names[i]] = decoded[i];

    // Both lists are emptied together. If the old names stayed, the turned results would be filed
    // under the names of the first batch.
    images.clear();
    names.clear();
    // These must be names from Cases, and the list must agree with the one in decodesTurned_data.
    // A name missing here leaves the rows there without a result; a name unknown to Cases adds no
    // image at all. Four names at four angles give 16 images.
    for (const char* name : {"EAN13 check", "Code128B", "Code39 letters", "UPC-E0 last 7"}) {
        for (int angle : {0, 90, 180, 270}) {
            for (const OracleCase& c : Cases) {
                if (qstrcmp(c.name, name) != 0)
                    continue;
                TBarcode barcode;
                setUp(barcode, c, 2);
                // Set after setUp, which does not touch the angle.
                barcode.SetAngle(angle);
                images << BarcodeOracles::render(barcode, 30);
                // The same pattern builds the lookup key in decodesTurned_data, so the two have to
                // change together.
                names << QStringLiteral("%1 at %2").arg(QLatin1String(name)).arg(angle);
            }
        }
    }
    const QList<BarcodeOracles::Decoded> turned = BarcodeOracles::zxingRead(images, &m_zxingError);
    for (qsizetype i = 0; i < turned.size(); ++i)
        m_turned[names[i]] = turned[i];
}

void TstBarcodeOracles::matchesZint_data()
{
    // The row carries an index into Cases, which spares registering OracleCase as a metatype. Name
    // and type must match the QFETCH in the test.
    QTest::addColumn<int>("index");
    // The cast keeps i an int: the value streamed into a row must have exactly the type of its
    // column.
    for (int i = 0; i < int(std::size(Cases)); ++i) {
        if (Cases[i].zintType != 0)
            QTest::newRow(Cases[i].name) << i;
    }
}

// Bars and spaces module for module, at Modul 1; two-height symbols row by row (tall bars, all bars).
void TstBarcodeOracles::matchesZint()
{
    QFETCH(int, index);
    // Checked before the error text, so that a missing tool counts as a skip and not as a failure
    // left over from initTestCase.
    KVEL_SKIP_WITHOUT_TOOL("zint");
    QVERIFY2(m_zintError.isEmpty(), qPrintable(m_zintError));
    const OracleCase& c = Cases[index];
    TBarcode barcode;
    setUp(barcode, c, 1);
    const std::string elements = barcode.Elements();
    // The ratio is read back from the barcode, so the widths follow the value it actually holds.
    // The result of symbologyInfo is dereferenced directly, so the type of each case compared with
    // zint must be known to it.
    const ElementWidths widths =
        BarcodeEncoder::elementWidths(1, barcode.Ratio(), symbologyInfo(c.type)->moduleBased);
    // For a case without a result value() returns an empty list, which the next check catches
    // before expected[0] is used.
    const QStringList expected = m_zint.value(QLatin1String(c.name));
    QVERIFY2(!expected.isEmpty(), qPrintable(m_zintError));
    if (expected.size() == 2) {
        QCOMPARE(BarcodeOracles::trimmed(BarcodeOracles::modules(elements, widths, true)), expected[0]);
        QCOMPARE(BarcodeOracles::trimmed(BarcodeOracles::modules(elements, widths)), expected[1]);
    } else {
        QCOMPARE(BarcodeOracles::trimmed(BarcodeOracles::modules(elements, widths)), expected[0]);
    }
}

void TstBarcodeOracles::decodesWithZxing_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(Cases)); ++i) {
        // Cases without a reader format, such as MSI and PostNet, get no row rather than an empty
        // pass.
        if (Cases[i].zxingFormat)
            QTest::newRow(Cases[i].name) << i;
    }
}

void TstBarcodeOracles::decodesWithZxing()
{
    QFETCH(int, index);
    KVEL_SKIP_WITHOUT_TOOL("ZXingReader");
    QVERIFY2(m_zxingError.isEmpty(), qPrintable(m_zxingError));
    const OracleCase& c = Cases[index];
    const BarcodeOracles::Decoded read = m_zxing.value(QLatin1String(c.name));
    // An EAN-13 with a leading zero has the same bars as a UPC-A. "EAN13 padded" turns 12345670
    // into 0000012345670, and the reader reports UPC-A with the 12 digits 000012345670.
    QCOMPARE(read.format, QLatin1String(c.zxingFormat));
    // The expected text includes what the encoder adds. For "EAN8 check" the digits 5512345
    // weighted 3,1,3,1,3,1,3 sum to 53, so the check digit is 7 and 55123457 is read.
    QCOMPARE(read.text, QLatin1String(c.zxingText ? c.zxingText : c.text));
}

void TstBarcodeOracles::decodesTurned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    for (const char* name : {"EAN13 check", "Code128B", "Code39 letters", "UPC-E0 last 7"}) {
        for (const OracleCase& c : Cases) {
            if (qstrcmp(c.name, name) != 0)
                continue;
            // Angle 0 is included as a reference: if it fails too, the turning is not the cause.
            for (int angle : {0, 90, 180, 270}) {
                const QString row = QStringLiteral("%1 at %2").arg(QLatin1String(name)).arg(angle);
                // The string is used twice, as the label of the row and as the key under which
                // decodesTurned finds its result.
                QTest::newRow(qPrintable(row)) << row << QString::fromLatin1(c.zxingText ? c.zxingText : c.text);
            }
        }
    }
}

// A barcode turned by a quarter, half or three quarters reads as the unturned one.
void TstBarcodeOracles::decodesTurned()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    KVEL_SKIP_WITHOUT_TOOL("ZXingReader");
    QVERIFY2(m_zxingError.isEmpty(), qPrintable(m_zxingError));
    QCOMPARE(m_turned.value(name).text, expected);
}

// The same drawing on a PDF page: the bars are vector shapes (the file holds no picture) and the page,
// rasterised by poppler, decodes at every quarter turn.
void TstBarcodeOracles::pdfHoldsVectorBarsThatDecode()
{
    KVEL_SKIP_WITHOUT_TOOL("pdftoppm");
    KVEL_SKIP_WITHOUT_TOOL("pdfimages");
    KVEL_SKIP_WITHOUT_TOOL("ZXingReader");
    // Holds the PDF and the page images, and removes them when the test ends, also when a check
    // returns early.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    {
        // The inner scope matters: the painter is destroyed before the writer, which ends the
        // drawing and completes the file before the tools below open it.
        QPdfWriter writer(pdf);
        // Set before the painter starts, so coordinates count in 1/300 inch. A module of 4 units
        // then becomes 2 pixels when the page is rasterised at 150 dpi, and the height of 200
        // becomes 100 pixels.
        writer.setResolution(300);
        QPainter painter(&writer);
        bool first = true;
        for (int angle : {0, 90, 180, 270}) {
            // The writer begins with a page already open, so a new one is needed only between
            // symbols. Calling newPage for the first angle too would give five pages and break the
            // count below.
            if (!first)
                writer.newPage();
            first = false;
            TBarcode barcode;
            barcode.SetTyp(T::bcCode128B);
            barcode.SetText(QStringLiteral("Shelf 42-a"));
            barcode.SetModul(4);
            barcode.SetHeight(200);
            barcode.SetAngle(angle);
            // Left and top keep the symbol 150 units, half an inch, away from the edges of the
            // paint area.
            barcode.SetLeft(150);
            barcode.SetTop(150);
            barcode.DrawBarcode(painter);
        }
    }
    const TestTools::ToolRun images = TestTools::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    KVEL_VERIFY_TOOL(images);
    const QStringList listed = QString::fromLatin1(images.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The two lines are the column titles and the rule beneath them; each picture in the file
    // would add another line.
    QCOMPARE(listed.size(), 2); // the header lines only

    const TestTools::ToolRun raster = TestTools::run(
        QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), pdf, dir.filePath(QStringLiteral("page"))});
    KVEL_VERIFY_TOOL(raster);
    QList<QImage> pages;
    // The tool appends page number and extension to the "page" prefix, and the filter leaves out
    // labels.pdf. The order of the pages does not affect the result, since all four carry the same
    // text.
    for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name))
        pages << QImage(dir.filePath(name));
    QCOMPARE(pages.size(), 4);
    // A local string, so that the result does not mix with errors from the batches in
    // initTestCase.
    QString error;
    const QList<BarcodeOracles::Decoded> read = BarcodeOracles::zxingRead(pages, &error);
    // The count comes first, because the loop below would pass without comparing anything on an
    // empty list.
    QVERIFY2(read.size() == 4, qPrintable(error));
    for (const BarcodeOracles::Decoded& d : read)
        QCOMPARE(d.text, QStringLiteral("Shelf 42-a"));
}

// Supplies main() and creates the application object before the slots run. The moc file is
// included after it because a Q_OBJECT class declared in a .cpp file needs its generated code in
// the same translation unit.
QTEST_MAIN(TstBarcodeOracles)
#include "tst_barcode_oracles.moc"
