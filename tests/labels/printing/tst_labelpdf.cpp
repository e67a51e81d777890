// Label sheets written to PDF and read back by independent readers: the paper (pdfinfo), each label's
// outline (pdftoppm at 600 dpi) and marker text (pdftotext -bbox) within 0.1 mm of its place from the
// page edge; every symbology zxing-cpp reads decoded label by label in queue order (ZXingReader, and
// zbarimg for the 2- and 5-digit supplements); a value that cannot be encoded told once and printed
// without bars; a picture on every label stored once (pdfimages).
#include "BarcodeOracles.h"
#include "LabelPageRenderer.h"
#include "LabelSheet.h"

#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A PDF point is 1/72 inch and an inch is 25.4 mm, so a millimetre is about 2.835 points. The 5160
// sheet's width of 215.9 mm comes to 612 points.
constexpr double PtPerMm = 72.0 / 25.4;
// One pixel at 600 dpi is about 0.042 mm, so this allows an edge to be a little over two pixels
// away from its place.
constexpr double ToleranceMm = 0.1;

// As built by default it stands for a failed run. A program that ends normally with a non-zero
// code has ok false but still hands over what it printed.
struct Run {
    bool ok = false;
    QByteArray out;
};

Run run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    // Also taken when the program never started, since waiting then returns false at once. On a
    // timeout of two minutes the return destroys the process object, which kills a program still
    // running, so a stuck reader cannot hang the test.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode() == 0, p.readAllStandardOutput()};
}

// Stops at the first tool not found on the path and writes the reason for the skip into missing,
// which is left untouched when all are there.
bool haveTools(const QStringList& tools, QString* missing)
{
    for (const QString& t : tools)
        if (QStandardPaths::findExecutable(t).isEmpty()) {
            *missing = t + QStringLiteral(" is not installed (tools/install-deps.sh --tests)");
            return false;
        }
    return true;
}

// A macro and not a function because QSKIP ends in a return, which has to leave the test method
// itself. It therefore belongs directly in a test method, before any work that needs the tools.
#define REQUIRE_TOOLS(...)                                                                                         \
    do {                                                                                                           \
        QString missing_;                                                                                          \
        if (!haveTools({__VA_ARGS__}, &missing_))                                                                  \
            QSKIP(qPrintable(missing_));                                                                           \
    } while (false)

// Any name other than 5160 gets the second sheet. Fields not set here keep their defaults, so each
// test switches on just the parts it wants printed.
LabelFormatData sheetFormat(const QString& name)
{
    LabelFormatData f;
    f.recId = 1;
    f.name = f.description = name;
    if (name == u"5160") {
        f.paperWidthMm = 215.9, f.paperHeightMm = 279.4, f.marginLeftMm = 4.8, f.marginTopMm = 12.7;
        // The vertical pitch equals the label height, so the rows touch and a label's bottom
        // outline lies on the top outline of the one below. The columns are 69.8 - 66.7 = 3.1 mm
        // apart.
        f.labelWidthMm = 66.7, f.labelHeightMm = 25.4, f.horizontalPitchMm = 69.8, f.verticalPitchMm = 25.4;
        f.columns = 3, f.rows = 10;
    } else {  // L7160
        f.paperWidthMm = 210.1, f.paperHeightMm = 296.9, f.marginLeftMm = 7.2, f.marginTopMm = 15.9;
        f.labelWidthMm = 63.5, f.labelHeightMm = 38.1, f.horizontalPitchMm = 66.0, f.verticalPitchMm = 38.1;
        f.columns = 3, f.rows = 7;
    }
    return f;
}

// The same text goes into the code, the barcode and the first line, so a test finds its value on
// the label whether its format prints bars or text.
QList<QueuedLabel> labelsOf(const QStringList& values)
{
    QList<QueuedLabel> labels;
    for (const QString& v : values) {
        QueuedLabel l;
        l.code = l.barcode = l.lines[0] = v;
        labels << l;
    }
    return labels;
}

// The page rendered by poppler in grey at dpi.
QImage renderPage(const QString& pdf, int dpi, const QString& stem)
{
    // With -singlefile poppler writes just the first page, to the stem plus .pgm with no page
    // number in the name. The return below relies on that exact name, and -gray is what makes it a
    // .pgm.
    const Run r = run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                                   QStringLiteral("-singlefile"), pdf, stem});
    if (!r.ok)
        qWarning() << "pdftoppm failed on" << pdf;
    return r.ok ? QImage(stem + QStringLiteral(".pgm")) : QImage();
}

// The first dark pixel met walking from `from` by `step` for at most `count` pixels; -1 when none.
int firstDark(const QImage& image, QPoint from, QPoint step, int count)
{
    // Points outside the picture are passed over and do not end the walk. The result is the
    // coordinate along the walk: x for a sideways step, y for an upright one.
    QPoint p = from;
    for (int i = 0; i < count; ++i, p += step)
        if (image.rect().contains(p) && qGray(image.pixel(p)) < 128)
            return step.x() != 0 ? p.x() : p.y();
    return -1;
}

}  // namespace

class TstLabelPdf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The limit is in megabytes for one picture. A letter page at 600 dpi is 5100 by 6600 pixels,
    // about 135 MB if held at four bytes a pixel.
    void initTestCase() { QImageReader::setAllocationLimit(1024); }
    void sheetGeometryReadBack_data();
    void sheetGeometryReadBack();
    void barcodesScanInQueueOrder_data();
    void barcodesScanInQueueOrder();
    void supplementsScan_data();
    void supplementsScan();
    void unencodableValueIsToldOnce();
    void pictureIsStoredOnce();

private:
    // Shared by all the tests and deleted with this object. The tests use different file stems
    // here, so their PDFs and pictures can lie side by side.
    QTemporaryDir m_dir;
};

void TstLabelPdf::sheetGeometryReadBack_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::newRow("5160") << "5160";
    QTest::newRow("L7160") << "L7160";
}

void TstLabelPdf::sheetGeometryReadBack()
{
    REQUIRE_TOOLS(QStringLiteral("pdfinfo"), QStringLiteral("pdftoppm"), QStringLiteral("pdftotext"));
    QFETCH(QString, sheet);
    // Everything expected below is worked out from this format and the layout, so both sheets go
    // through the same checks with their own sizes.
    LabelFormatData f = sheetFormat(sheet);
    f.lines[0].print = true;
    f.lines[0].xMm = 2;
    f.lines[0].yMm = 2;
    f.lines[0].widthMm = 40;
    f.lines[0].sizePt = 9;
    f.lines[0].fontName = QStringLiteral("Liberation Sans");
    // From row 2, column 2, to the end of the sheet.
    const int perPage = f.columns * f.rows;
    QStringList markers;
    // Positions count from 0 along the rows, so row 2, column 2 of a three-column sheet is
    // position 4. Each marker carries the number of the position it should land on: M4 to M29 on
    // the 5160, M4 to M20 on the L7160. A layout shifted by one label then shows as a marker in
    // the wrong place.
    for (int i = f.columns + 1; i < perPage; ++i)
        markers << QStringLiteral("M%1").arg(i);
    // After the number of labels come the copies, the start row and the start column. The 26
    // markers of the 5160 fill positions 4 to 29 exactly, so one label more would need a second
    // page.
    const LabelSheet layout(f, int(markers.size()), 1, 2, 2);
    QCOMPARE(layout.pageCount(), 1);
    LabelPageRenderer renderer(f, layout, labelsOf(markers));
    // The outlines are what the pixel search below looks for; without them the labels would have
    // no edges to measure.
    renderer.setDrawOutlines(true);
    const QString pdf = m_dir.filePath(sheet + QStringLiteral(".pdf"));
    WriteLabelsPdf(renderer, pdf);

    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf}).out);
    // The run of spaces is pdfinfo's own column padding and has to match exactly.
    QVERIFY2(info.contains(QStringLiteral("Pages:           1")), qPrintable(info));
    // The PDF's page box is in whole points: the paper within half a point.
    static const QRegularExpression size(QStringLiteral("Page size: +([\\d.]+) x ([\\d.]+) pts"));
    const QRegularExpressionMatch m = size.match(info);
    QVERIFY2(m.hasMatch(), qPrintable(info));
    // The L7160's 210.1 mm is 595.56 points. A page box rounded to 596 is 0.44 away and passes,
    // while one cut down to 595 would be 0.56 away and fail.
    QVERIFY2(std::abs(m.captured(1).toDouble() - f.paperWidthMm * PtPerMm) <= 0.5, qPrintable(info));
    QVERIFY2(std::abs(m.captured(2).toDouble() - f.paperHeightMm * PtPerMm) <= 0.5, qPrintable(info));

    // Marker words: their left and top edges from the page edge.
    const QString bbox = QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}).out);
    // The groups are xMin, yMin, yMax and the word; xMax is matched without being captured. Only
    // an M followed by digits counts as a marker.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">(M\\d+)</word>"));
    QHash<QString, QPointF> found;
    for (auto it = word.globalMatch(bbox); it.hasNext();) {
        const auto m = it.next();
        // Group 3 is yMax, so the point kept is the word's left and bottom edge, turned from
        // points into millimetres. pdftotext measures downwards from the top of the page, the same
        // way the label rectangles are laid out.
        found.insert(m.captured(4), QPointF(m.captured(1).toDouble() / PtPerMm, m.captured(3).toDouble() / PtPerMm));
    }
    // Has to hold before the loop below: looking up an absent marker gives the point 0,0, which
    // would be reported as a misplaced text instead of a missing one.
    QCOMPARE(found.size(), markers.size());

    const int dpi = 600;
    const QImage page = renderPage(pdf, dpi, m_dir.filePath(sheet));
    QVERIFY(!page.isNull());
    const double px = dpi / 25.4;
    // 600 / 25.4 is 23.62 pixels to the millimetre, cut to 23 here. A walk of twice that starts 23
    // pixels inside the edge and ends 22 pixels outside it. The marker's text starts 2 mm in, so
    // the sideways walks do not reach it.
    const int search = int(1.0 * px);  // look 1 mm either side of the place
    for (int position = f.columns + 1; position < perPage; ++position) {
        const QRectF mm = layout.labelRectMm(position);
        const QString marker = QStringLiteral("M%1").arg(position);
        // The marker's text begins 2 mm in from the label's left edge.
        QVERIFY2(std::abs(found.value(marker).x() - (mm.left() + 2)) <= ToleranceMm, qPrintable(marker));
        // Its line box starts 2 mm below the top: the text's bottom lies within the label's first 8 mm.
        QVERIFY2(found.value(marker).y() > mm.top() + 2 && found.value(marker).y() < mm.top() + 8, qPrintable(marker));
        // The outline's four edges, met walking outwards from 1 mm inside the label.
        const int midX = int(mm.center().x() * px);
        const int midY = int(mm.center().y() * px);
        // With the 5160's margin of 4.8 mm and pitch of 69.8 mm, position 4 has its left edge at
        // 74.6 mm, or pixel 1762. The walk starts at pixel 1785 and goes left to 1740 at the
        // furthest.
        const int left = firstDark(page, QPoint(int(mm.left() * px) + search, midY), QPoint(-1, 0), 2 * search);
        const int right = firstDark(page, QPoint(int(mm.right() * px) - search, midY), QPoint(1, 0), 2 * search);
        const int top = firstDark(page, QPoint(midX, int(mm.top() * px) + search), QPoint(0, -1), 2 * search);
        const int bottom = firstDark(page, QPoint(midX, int(mm.bottom() * px) - search), QPoint(0, 1), 2 * search);
        const QString where = marker + QStringLiteral(" at %1,%2 mm").arg(mm.left()).arg(mm.top());
        // Adding 0.5 measures from the middle of the pixel: pixel 1762 gives 1762.5 / 23.62 =
        // 74.61 mm against 74.6. The test for -1 comes first because that value means no line was
        // met and is not a coordinate.
        QVERIFY2(left >= 0 && std::abs((left + 0.5) / px - mm.left()) <= ToleranceMm, qPrintable(where + " left"));
        QVERIFY2(right >= 0 && std::abs((right + 0.5) / px - mm.right()) <= ToleranceMm, qPrintable(where + " right"));
        QVERIFY2(top >= 0 && std::abs((top + 0.5) / px - mm.top()) <= ToleranceMm, qPrintable(where + " top"));
        QVERIFY2(bottom >= 0 && std::abs((bottom + 0.5) / px - mm.bottom()) <= ToleranceMm, qPrintable(where + " bottom"));
    }
    // The positions before the start hold nothing.
    const QRectF first = layout.labelRectMm(0);
    // Position 0's left edge borders no printed label, so any dark pixel there would be a label
    // drawn too early. The bottom of position 1 would not do for this check, as it is also the top
    // of position 4, which is printed.
    QCOMPARE(firstDark(page, QPoint(int(first.left() * px) + search, int(first.center().y() * px)), QPoint(-1, 0), 2 * search), -1);
}

void TstLabelPdf::barcodesScanInQueueOrder_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("checksum");
    QTest::addColumn<double>("angle");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("read");  // what the reader gives for each value
    QTest::addColumn<QString>("format");
    // Interleaved 2 of 5 encodes digits in pairs, so both values have an even number of them.
    QTest::newRow("2 of 5 interleaved") << 0 << false << 0.0 << QStringList{"12345678", "87654320"}
                                        << QStringList{"12345678", "87654320"} << "ITF";
    QTest::newRow("Code39") << 3 << false << 0.0 << QStringList{"CODE-39", "ABC 123"} << QStringList{"CODE-39", "ABC 123"}
                            << "Code39";
    // Extended Code 39 writes a lower-case letter as a plus sign and its capital. The reader
    // reports the plain characters, so Ab1 comes back as A+B1, while XY-9 needs no pairs and comes
    // back unchanged.
    QTest::newRow("Code39 Extended") << 4 << false << 0.0 << QStringList{"Ab1", "XY-9"} << QStringList{"A+B1", "XY-9"}
                                     << "Code39";
    QTest::newRow("Code128A") << 5 << false << 0.0 << QStringList{"HELLO 128", "AB-1"} << QStringList{"HELLO 128", "AB-1"}
                              << "Code128";
    QTest::newRow("Code128B") << 6 << false << 0.0 << QStringList{"Hello, World!", "abc12x~"}
                              << QStringList{"Hello, World!", "abc12x~"} << "Code128";
    QTest::newRow("Code128B at 90 degrees") << 6 << false << 90.0 << QStringList{"Ab12", "xY9"}
                                            << QStringList{"Ab12", "xY9"} << "Code128";
    // Code set C packs two digits into one symbol character, so the values here have an even
    // length.
    QTest::newRow("Code128C") << 7 << false << 0.0 << QStringList{"123456", "7890"} << QStringList{"123456", "7890"}
                              << "Code128";
    QTest::newRow("Code93") << 8 << false << 0.0 << QStringList{"CODE 93", "TEST-93"} << QStringList{"CODE 93", "TEST-93"}
                            << "Code93";
    QTest::newRow("Code93 Extended") << 9 << false << 0.0 << QStringList{"Code93 ext", "a$b"}
                                     << QStringList{"Code93 ext", "a$b"} << "Code93";
    QTest::newRow("Codabar") << 12 << false << 0.0 << QStringList{"123-456", "$:/.+0"} << QStringList{"123-456", "$:/.+0"}
                             << "Codabar";
    QTest::newRow("EAN-8") << 13 << false << 0.0 << QStringList{"96385074", "55123457"} << QStringList{"96385074", "55123457"}
                           << "EAN-8";
    QTest::newRow("EAN-13") << 14 << false << 0.0 << QStringList{"4006381333931", "5901234123457"}
                            << QStringList{"4006381333931", "5901234123457"} << "EAN-13";
    // The same two numbers as the row above with their last digit left off, so the renderer has to
    // work it out. For 400638133393 the digits in odd places add up to 20 and those in even places
    // to 23; 20 + 3 x 23 = 89, and 1 more makes 90.
    QTest::newRow("EAN-13 with check digit") << 14 << true << 0.0 << QStringList{"400638133393", "590123412345"}
                                             << QStringList{"4006381333931", "5901234123457"} << "EAN-13";
    QTest::newRow("UPC-A") << 15 << false << 0.0 << QStringList{"725272730706", "036000291452"}
                           << QStringList{"725272730706", "036000291452"} << "UPC-A";
    // Six digits go in and eight come back: the number system 0 in front and the check digit
    // behind. 654320 stands for the UPC-A number 06500000432, whose check digit is 8, hence
    // 06543208.
    QTest::newRow("UPC-E0") << 16 << true << 0.0 << QStringList{"654320", "123453"} << QStringList{"06543208", "01234531"}
                            << "UPC-E";
    // The same with number system 1. 425261 stands for 14210000526, whose check digit is 1, hence
    // 14252611.
    QTest::newRow("UPC-E1") << 17 << true << 0.0 << QStringList{"425261", "987652"} << QStringList{"14252611", "19876520"}
                            << "UPC-E";
    // The bars are those of Code 128, so that is the format the reader names. The text expected is
    // the value as given, its leading digits included and nothing added.
    QTest::newRow("EAN128A") << 20 << false << 0.0 << QStringList{"10ABC", "21XYZ"} << QStringList{"10ABC", "21XYZ"}
                             << "Code128";
    QTest::newRow("EAN128B") << 21 << false << 0.0 << QStringList{"10ABC-x", "21abc"} << QStringList{"10ABC-x", "21abc"}
                             << "Code128";
    QTest::newRow("EAN128C") << 22 << false << 0.0 << QStringList{"0112345678901231", "1012"}
                             << QStringList{"0112345678901231", "1012"} << "Code128";
}

void TstLabelPdf::barcodesScanInQueueOrder()
{
    REQUIRE_TOOLS(QStringLiteral("pdftoppm"), QStringLiteral("ZXingReader"));
    QFETCH(int, type);
    QFETCH(bool, checksum);
    QFETCH(double, angle);
    QFETCH(QStringList, values);
    QFETCH(QStringList, read);
    QFETCH(QString, format);
    // Three rows of the 5160 sheet, with the barcode and its text under it.
    LabelFormatData f = sheetFormat(QStringLiteral("5160"));
    // The paper is cut to three rows and a 5 mm foot, 93.9 mm in all, which keeps the picture to
    // render small.
    f.paperHeightMm = 12.7 + 3 * 25.4 + 5;
    f.rows = 3;
    f.printBarcode = true;
    f.barcodeType = type;
    f.barcodeChecksum = checksum;
    f.barcodeAngle = angle;
    f.barcodeText = true;
    f.barcodeTextSize = 8;
    // A code 58 mm long cannot stand upright on a label 25.4 mm high, so the turned case gets a
    // smaller box of 21 by 12 mm, set further in from the left.
    f.barcodeXMm = angle == 0 ? 4 : 20;
    f.barcodeYMm = 2;
    f.barcodeWidthMm = angle == 0 ? 58 : 21;
    f.barcodeHeightMm = angle == 0 ? 18 : 12;
    // Two copies from row 2, column 2: positions 4 to 7 print A, B, A, B.
    LabelPageRenderer renderer(f, LabelSheet(f, int(values.size()), 2, 2, 2), labelsOf(values));
    // Both EAN-13 rows use the stem symbol14-0. Each row writes its PDF and picture afresh before
    // reading them, so the second does not read what the first left.
    const QString stem = m_dir.filePath(QStringLiteral("symbol%1-%2").arg(type).arg(int(angle)));
    WriteLabelsPdf(renderer, stem + QStringLiteral(".pdf"));
    // A value that could not be encoded is named here, which says more than the empty text the
    // reader would give for it further down.
    QCOMPARE(renderer.takeBarcodeFailures(), QStringList());
    const QImage page = renderPage(stem + QStringLiteral(".pdf"), 300, stem);
    QVERIFY(!page.isNull());
    QList<QImage> labels;
    const double px = 300 / 25.4;
    for (int position = 4; position < 8; ++position) {
        const QRectF mm = renderer.sheet().labelRectMm(position);
        // Each label is cut out on its own, from millimetres to pixels at 300 dpi. One picture per
        // label ties each decoded text to a position, which a scan of the whole page would not do.
        labels << page.copy(QRectF(mm.topLeft() * px, mm.size() * px).toRect());
    }
    QString error;
    const QList<BarcodeOracles::Decoded> decoded = BarcodeOracles::zxingRead(labels, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(decoded.at(i).format, format);
        // The copies run through the whole queue and then start again, so labels 0 and 2 carry the
        // first value and 1 and 3 the second. Printing each value twice in a row would fail at
        // label 1.
        QCOMPARE(decoded.at(i).text, read.at(i % 2));
    }
}

void TstLabelPdf::supplementsScan_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("symbology");
    QTest::newRow("2 digits") << 18 << QStringList{"12", "53"} << "EAN-2";
    // The second value starts with a zero, which would be lost if the value were handled as a
    // number on its way to the bars.
    QTest::newRow("5 digits") << 19 << QStringList{"52495", "01234"} << "EAN-5";
}

void TstLabelPdf::supplementsScan()
{
    REQUIRE_TOOLS(QStringLiteral("pdftoppm"), QStringLiteral("zbarimg"));
    QFETCH(int, type);
    QFETCH(QStringList, values);
    QFETCH(QString, symbology);
    LabelFormatData f = sheetFormat(QStringLiteral("5160"));
    f.paperHeightMm = 12.7 + 2 * 25.4 + 5;
    f.rows = 2;
    f.printBarcode = true;
    f.barcodeType = type;
    f.barcodeXMm = 10;
    f.barcodeYMm = 3;
    f.barcodeWidthMm = 40;
    f.barcodeHeightMm = 18;
    // Two values in two copies from row 1, column 2 take positions 1 to 4 and run over into the
    // second row.
    LabelPageRenderer renderer(f, LabelSheet(f, int(values.size()), 2, 1, 2), labelsOf(values));
    const QString stem = m_dir.filePath(QStringLiteral("supplement%1").arg(type));
    WriteLabelsPdf(renderer, stem + QStringLiteral(".pdf"));
    const QImage page = renderPage(stem + QStringLiteral(".pdf"), 300, stem);
    QVERIFY(!page.isNull());
    const double px = 300 / 25.4;
    for (int position = 1; position < 5; ++position) {
        const QRectF mm = renderer.sheet().labelRectMm(position);
        const QString file = stem + QStringLiteral("-%1.png").arg(position);
        QVERIFY(page.copy(QRectF(mm.topLeft() * px, mm.size() * px).toRect()).save(file));
        // The two supplement symbologies are switched on by name, and --quiet keeps zbarimg's
        // output down to the line compared below.
        const Run r = run(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("-Sean2.enable"),
                                                      QStringLiteral("-Sean5.enable"), file});
        // zbarimg prints the symbology, a colon and the data, such as EAN-2:12. A run that fails
        // or finds nothing leaves no such line, so the exit code needs no check of its own.
        QCOMPARE(QString::fromUtf8(r.out).trimmed(), symbology + u':' + values.at((position - 1) % 2));
    }
}

void TstLabelPdf::unencodableValueIsToldOnce()
{
    REQUIRE_TOOLS(QStringLiteral("pdftoppm"), QStringLiteral("ZXingReader"));
    LabelFormatData f = sheetFormat(QStringLiteral("5160"));
    f.printBarcode = true;
    f.barcodeType = 14;
    f.barcodeXMm = 4;
    f.barcodeYMm = 2;
    f.barcodeWidthMm = 58;
    f.barcodeHeightMm = 18;
    // The bad value sits between two good ones, so the check at the end can see that it neither
    // stops the run nor moves its neighbours.
    const QStringList values{QStringLiteral("4006381333931"), QStringLiteral("ABC"), QStringLiteral("5901234123457")};
    LabelPageRenderer renderer(f, LabelSheet(f, int(values.size()), 2, 1, 1), labelsOf(values));
    const QString stem = m_dir.filePath(QStringLiteral("unencodable"));
    WriteLabelsPdf(renderer, stem + QStringLiteral(".pdf"));
    // ABC is printed on two labels, one in each copy, yet the list holds a single entry: the
    // value, a colon and the reason.
    QCOMPARE(renderer.takeBarcodeFailures(), QStringList{QStringLiteral("ABC: Barcode must be numeric")});
    const QImage page = renderPage(stem + QStringLiteral(".pdf"), 300, stem);
    QList<QImage> labels;
    const double px = 300 / 25.4;
    for (int position = 0; position < 6; ++position) {
        const QRectF mm = renderer.sheet().labelRectMm(position);
        labels << page.copy(QRectF(mm.topLeft() * px, mm.size() * px).toRect());
    }
    QString error;
    const QList<BarcodeOracles::Decoded> decoded = BarcodeOracles::zxingRead(labels, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList texts;
    for (const BarcodeOracles::Decoded& d : decoded)
        texts << d.text;
    // Three values in two copies fill positions 0 to 5. The empty texts at 1 and 4 show that the
    // label without bars still takes its place on the sheet.
    QCOMPARE(texts, QStringList({"4006381333931", "", "5901234123457", "4006381333931", "", "5901234123457"}));
}

void TstLabelPdf::pictureIsStoredOnce()
{
    REQUIRE_TOOLS(QStringLiteral("pdfimages"));
    QImage picture(300, 120, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    const QString file = m_dir.filePath(QStringLiteral("logo.png"));
    QVERIFY(picture.save(file));
    LabelFormatData f = sheetFormat(QStringLiteral("5160"));
    f.printImage = true;
    f.imageXMm = 40;
    f.imageYMm = 2;
    f.imageWidthMm = 20;
    f.imageHeightMm = 20;
    f.imageAlign = 2;
    QList<QueuedLabel> labels = labelsOf({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // Every label names the same file, which is what allows one stored picture to serve them all.
    for (QueuedLabel& l : labels)
        l.image = file;
    // Three labels in 12 copies make 36 on a sheet of 30, so they run onto a second page. The
    // single stored picture therefore has to be shared between pages and not just within one.
    LabelPageRenderer renderer(f, LabelSheet(f, int(labels.size()), 12, 1, 1), labels);
    QCOMPARE(renderer.pageCount(), 2);
    const QString pdf = m_dir.filePath(QStringLiteral("pictures.pdf"));
    WriteLabelsPdf(renderer, pdf);
    const QStringList lines = QString::fromUtf8(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).out)
                                  .split(u'\n', Qt::SkipEmptyParts);
    // A heading of two lines, then one line per picture drawn, naming the object that holds it: drawn 36
    // times, stored once.
    QCOMPARE(lines.size(), 2 + 36);
    QSet<QString> objects;
    // Collapsing the padding leaves fields parted by single blanks. Counted from 0, fields 10 and
    // 11 are the object's number and generation, which together name one object in the PDF.
    // Drawings of the same object fall together in the set.
    for (const QString& line : lines.mid(2))
        objects.insert(line.simplified().section(u' ', 10, 11));
    QCOMPARE(objects.size(), 1);
}

// Painting labels needs fonts, so the test runs with a full application object. The moc file is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TstLabelPdf)
#include "tst_labelpdf.moc"
