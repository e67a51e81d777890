// The label print run without a database: line formats, sheet positions, order and pages, and barcode
// sizes on whole dots at the printers' resolutions, measured on the painted image.
#include "FormatLabelLine.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "LabelJobSize.h"
#include "LabelPageRenderer.h"
#include "LabelSheet.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The 5160 address sheet: 3 x 10 labels of 66.7 x 25.4 mm on Letter paper.
LabelFormatData sheet5160()
{
    LabelFormatData f;
    f.recId = 1;
    f.name = QStringLiteral("5160");
    f.paperWidthMm = 215.9;
    f.paperHeightMm = 279.4;
    f.marginLeftMm = 4.8;
    f.marginTopMm = 12.7;
    // The labels end at 4.8 + 2 * 69.8 + 66.7 = 211.1 mm across and 12.7 + 10 * 25.4 = 266.7 mm
    // down, within the paper. Columns stand 3.1 mm apart, while rows touch, as the vertical pitch
    // equals the label height.
    f.labelWidthMm = 66.7;
    f.labelHeightMm = 25.4;
    f.horizontalPitchMm = 69.8;
    f.verticalPitchMm = 25.4;
    f.columns = 3;
    f.rows = 10;
    return f;
}

// The place of a code in the list is the queue row that LabelSheet hands back. Each code doubles
// as the barcode text; a test sets other fields, such as lines or image, on the result.
QList<QueuedLabel> queue(const QStringList& codes)
{
    QList<QueuedLabel> labels;
    for (const QString& code : codes) {
        QueuedLabel l;
        l.code = code;
        l.barcode = code;
        labels << l;
    }
    return labels;
}

// Left and right edge (in dots) of the dark pixels of an image row, or (-1, -1).
std::pair<int, int> darkExtent(const QImage& image, int y)
{
    // -1 marks that no dark pixel was met yet. The right edge moves with each dark pixel, so the
    // light gaps between bars count as inside; both edges are inclusive and a width is right -
    // left + 1.
    int left = -1, right = -1;
    for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) {
            if (left < 0)
                left = x;
            right = x;
        }
    return {left, right};
}

// Height in dots from the first to the last dark pixel of a column, light gaps included, or 0 when
// the column has none.
int darkHeight(const QImage& image, int x)
{
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        if (qGray(image.pixel(x, y)) < 128) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    return top < 0 ? 0 : bottom - top + 1;
}

QImage pageImage(const QSizeF& mm, int dotsPerInch)
{
    // Rounded up so that a part of a dot at the edge still has a pixel: 60 mm at 203 dpi is 479.5
    // dots and gives 480.
    QImage image(int(std::ceil(mm.width() * dotsPerInch / 25.4)), int(std::ceil(mm.height() * dotsPerInch / 25.4)),
                 QImage::Format_RGB32);
    // QImage keeps its resolution as whole dots per metre. 203 dpi becomes 7992, which Qt turns
    // back into 203 for a painter on the image. Without this the image would report a default
    // resolution and millimetres would not land on the dots the tests work out.
    image.setDotsPerMeterX(int(std::lround(dotsPerInch / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dotsPerInch / 0.0254)));
    // A new QImage holds undefined pixels; the searches for dark and red pixels need a known light
    // ground.
    image.fill(Qt::white);
    return image;
}

}  // namespace

// Qt Test runs each slot once, or once for each row of the slot of the same name ending in _data.
// The sheet tests ask LabelSheet for plain numbers; the barcode and picture tests paint a page
// through LabelPageRenderer into an image and measure its pixels. The one state shared between
// tests is FormatSettings(), which cleanup() puts back.
class TstLabelLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each data row, not only after each test, so the separators set by
    // lineFormats() and groupedCounts() do not reach the next row.
    void cleanup() { FormatSettings() = TFormatSettings(); }
    void lineFormats_data();
    void lineFormats();
    void positionsFromThePageEdge_data();
    void positionsFromThePageEdge();
    void orderAndPages_data();
    void orderAndPages();
    void millionsOfCopies_data();
    void millionsOfCopies();
    void groupedCounts_data();
    void groupedCounts();
    void pdfThatCannotBeWrittenLeavesNothing();
    void paperAndOrientation_data();
    void paperAndOrientation();
    void barcodeOnWholeDots_data();
    void barcodeOnWholeDots();
    void failedBarcodeLeavesTheLabelWithoutBars();
    void pictureFitsItsBox_data();
    void pictureFitsItsBox();
};

void TstLabelLayout::lineFormats_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("decimalSeparator");
    QTest::addColumn<QString>("text");
    // Only whether a problem is reported is compared, not its wording. In the rows that expect
    // one, the text is the value as it was given, without any of the format.
    QTest::addColumn<bool>("problem");
    const QString dot = QStringLiteral(".");
    QTest::newRow("width and precision") << "12.5" << "%8.2f" << dot << "   12.50" << false;
    QTest::newRow("precision alone") << "12.5" << "%.2f" << dot << "12.50" << false;
    QTest::newRow("whole number") << "12" << "%d" << dot << "12" << false;
    // A fraction is not cut to 12 to suit a whole-number conversion; it is printed unchanged and
    // reported.
    QTest::newRow("fraction under %d") << "12.5" << "%d" << dot << "12.5" << true;
    QTest::newRow("text under %f") << "abc" << "%8.2f" << dot << "abc" << true;
    QTest::newRow("fixed text, empty value") << "" << "SALE" << dot << "SALE" << false;
    // For an empty value the conversion yields nothing, not even the eight blanks of its width,
    // and this is no problem. Fixed text around it stays, as the next row shows.
    QTest::newRow("conversion, empty value") << "" << "%8.2f" << dot << "" << false;
    QTest::newRow("text and conversion, empty value") << "" << "Price: %s" << dot << "Price: " << false;
    QTest::newRow("no format") << "abc" << "" << dot << "abc" << false;
    QTest::newRow("text") << "Widget" << "Price: %s" << dot << "Price: Widget" << false;
    QTest::newRow("text cut") << "abcdef" << "%.3s" << dot << "abc" << false;
    // The bar after the conversion makes the trailing blanks visible in the comparison.
    QTest::newRow("left justified") << "7" << "%-4d|" << dot << "7   |" << false;
    // With %d the precision is the least number of digits, so 5 is filled up to 005.
    QTest::newRow("zero padded") << "5" << "%.3d" << dot << "005" << false;
    QTest::newRow("thousands") << "1234.5" << "%n" << dot << "1,234.50" << false;
    QTest::newRow("money") << "1234.5" << "%m" << dot << "$1,234.50" << false;
    QTest::newRow("negative money") << "-3" << "%m" << dot << "($3.00)" << false;
    QTest::newRow("hexadecimal") << "255" << "%x" << dot << "FF" << false;
    QTest::newRow("scientific") << "1234.5" << "%e" << dot << "1.23450000000000E+003" << false;
    QTest::newRow("general") << "1234.5" << "%g" << dot << "1234.5" << false;
    // The change to scientific form lies between this row and the next: 0.00001 is still written
    // out, 0.000001 is not.
    QTest::newRow("general, small") << "0.000001" << "%g" << dot << "1E-6" << false;
    QTest::newRow("general, smallest fixed") << "0.00001" << "%g" << dot << "0.00001" << false;
    // The double nearest to 2.675 lies slightly below it, so rounding the binary value would give
    // 2.67. The row holds the conversion to rounding the decimal digits as written.
    QTest::newRow("half away from zero") << "2.675" << "%.2f" << dot << "2.68" << false;
    QTest::newRow("negative fixed") << "-1.5" << "%.1f" << dot << "-1.5" << false;
    QTest::newRow("comma read and written") << "12,5" << "%.2f" << "," << "12,50" << false;
    // A dot is taken as the decimal sign here although the thousand separator is also a dot in the
    // comma rows; 12.5 must not be read as 125.
    QTest::newRow("dot read under a comma") << "12.5" << "%.2f" << "," << "12,50" << false;
    QTest::newRow("percent sign") << "50" << "%d%%" << dot << "50%" << false;
    // An index before the colon picks the value, so both conversions use value 0. The next row has
    // no index: its second %s asks for a second value, and there is just one.
    QTest::newRow("value given twice") << "9" << "%0:s-%0:s" << dot << "9-9" << false;
    QTest::newRow("a second value") << "9" << "%s %s" << dot << "9" << true;
    QTest::newRow("unknown conversion") << "x" << "%q" << dot << "x" << true;
}

void TstLabelLayout::lineFormats()
{
    QFETCH(QString, value);
    QFETCH(QString, format);
    QFETCH(QString, decimalSeparator);
    // Takes the first character, so a row must not leave its separator empty.
    FormatSettings().decimalSeparator = decimalSeparator.at(0);
    // The default thousand separator is the comma, as the "thousands" row shows; left alone, it
    // would be the same character as the decimal one.
    if (decimalSeparator == u",")
        FormatSettings().thousandSeparator = u'.';
    const LineFormatResult result = FormatLabelLine(value, format);
    // QTEST compares with the named column of the current row, which is why text and problem are
    // not fetched above.
    QTEST(result.text, "text");
    QTEST(!result.problem.isEmpty(), "problem");
}

void TstLabelLayout::positionsFromThePageEdge_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QRectF>("rect");
    QTest::newRow("first") << 0 << QRectF(4.8, 12.7, 66.7, 25.4);
    // Positions count from 0 along each row, then down. Position 5 is row 5 / 3 = 1 and column 5 %
    // 3 = 2, both from 0, so its corner is at 144.4, 38.1 mm.
    QTest::newRow("row 2, column 3") << 5 << QRectF(4.8 + 2 * 69.8, 12.7 + 25.4, 66.7, 25.4);
    QTest::newRow("last") << 29 << QRectF(4.8 + 2 * 69.8, 12.7 + 9 * 25.4, 66.7, 25.4);
}

void TstLabelLayout::positionsFromThePageEdge()
{
    QFETCH(int, position);
    QFETCH(QRectF, rect);
    const LabelSheet sheet(sheet5160(), 1, 1, 1, 1);
    const QRectF got = sheet.labelRectMm(position);
    // The corners are sums of fractions that doubles do not hold exactly, so they are compared
    // within a tiny tolerance.
    QVERIFY(std::abs(got.x() - rect.x()) < 1e-9 && std::abs(got.y() - rect.y()) < 1e-9);
    QCOMPARE(got.size(), rect.size());
}

void TstLabelLayout::orderAndPages_data()
{
    // Starting row and column count from 1, while queue rows, pages and positions count from 0. A
    // -1 in firstPage is a position left blank.
    QTest::addColumn<int>("queueRows");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<qint64>("pages");
    QTest::addColumn<QList<int>>("firstPage");  // queue rows of the first page's first positions
    QTest::newRow("two copies of three") << 3 << 2 << 1 << 1 << qint64(1) << QList<int>{0, 1, 2, 0, 1, 2, -1};
    // The first label goes to position (2 - 1) * 3 + (3 - 1) = 5, leaving five blanks before it.
    QTest::newRow("row 2, column 3") << 2 << 1 << 2 << 3 << qint64(1) << QList<int>{-1, -1, -1, -1, -1, 0, 1, -1};
    QTest::newRow("a full sheet") << 30 << 1 << 1 << 1 << qint64(1) << QList<int>{0, 1, 2};
    // Starting at position 1, thirty labels need positions 1 to 30, and position 30 is the first
    // of a second page.
    QTest::newRow("one over a sheet") << 30 << 1 << 1 << 2 << qint64(2) << QList<int>{-1, 0, 1};
    // Row 12 and column 5 do not exist on a sheet of 10 by 3. The label must still come out on the
    // first page, though not at its first three positions.
    QTest::newRow("start beyond the sheet") << 1 << 1 << 12 << 5 << qint64(1) << QList<int>{-1, -1, -1};
    QTest::newRow("an empty queue") << 0 << 3 << 1 << 1 << qint64(0) << QList<int>{-1};
    QTest::newRow("twenty copies of two") << 2 << 20 << 1 << 1 << qint64(2) << QList<int>{0, 1, 0, 1};
}

void TstLabelLayout::orderAndPages()
{
    QFETCH(int, queueRows);
    QFETCH(int, copies);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QList<int>, firstPage);
    const LabelSheet sheet(sheet5160(), queueRows, copies, row, column);
    QTEST(sheet.pageCount(), "pages");
    QList<int> got;
    // Only as many positions are compared as the row lists, so a list may stop before the end of
    // the page.
    for (int position = 0; position < firstPage.size(); ++position)
        got << sheet.queueRowAt(0, position);
    QCOMPARE(got, firstPage);
    // Every label is printed once, the queue repeating in order.
    QList<int> all;
    // Walks each position of each page and keeps those with a label, which proves both the count
    // and the order across page breaks.
    for (qint64 page = 0; page < sheet.pageCount(); ++page)
        for (int position = 0; position < sheet.labelsPerPage(); ++position)
            if (sheet.queueRowAt(page, position) >= 0)
                all << sheet.queueRowAt(page, position);
    QCOMPARE(all.size(), queueRows * copies);
    // The queue is printed whole before it repeats: three rows in two copies give 0 1 2 0 1 2, not
    // 0 0 1 1 2 2. With an empty queue the size check above leaves no round of this loop, so
    // nothing is divided by zero.
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(all[i], i % queueRows);
    // The last row's first copy lies in the first pass through the queue, so its page does not
    // depend on copies. For thirty labels from position 1 it is (1 + 30 - 1) / 30 = page 1, the
    // second. An empty queue has no last row to ask for.
    if (queueRows > 0)
        QCOMPARE(sheet.pageOfQueueRow(queueRows - 1), qint64((sheet.firstPosition() + queueRows - 1) / 30));
}

void TstLabelLayout::millionsOfCopies_data()
{
    QTest::addColumn<int>("queueRows");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("column");
    QTest::addColumn<qint64>("labels");
    QTest::addColumn<qint64>("pages");
    QTest::addColumn<QString>("question");  // empty: no question
    // 2148 * 1000000 is above 2147483647, the largest 32-bit int, so counts and pages must be
    // worked out in 64 bits.
    QTest::newRow("2,148 labels, a million copies")
        << 2148 << 1000000 << 1 << qint64(2148000000) << qint64(71600000) << "Print 2,148,000,000 labels?";
    // The blank first position counts towards the pages: 2147997853 positions over 30 round up to
    // 71599929.
    QTest::newRow("past 2^31 labels, started at column 2")
        << 2148 << 999999 << 2 << qint64(2147997852) << qint64(71599929) << "Print 2,147,997,852 labels?";
    // This row and the next fix the limit: 100,000 labels go without a question, 100,001 bring
    // one. Both need 3334 pages.
    QTest::newRow("the largest job asked about")
        << 250 << 400 << 1 << qint64(100000) << qint64(3334) << "";
    QTest::newRow("one label over it") << 100001 << 1 << 1 << qint64(100001) << qint64(3334) << "Print 100,001 labels?";
}

void TstLabelLayout::millionsOfCopies()
{
    QFETCH(int, queueRows);
    QFETCH(int, copies);
    QFETCH(int, column);
    QFETCH(qint64, labels);
    QFETCH(qint64, pages);
    QFETCH(QString, question);
    const LabelSheet sheet(sheet5160(), queueRows, copies, 1, column);
    QCOMPARE(sheet.labelCount(), labels);
    QCOMPARE(sheet.pageCount(), pages);
    // The last label is the queue's last row, on the last page.
    const qint64 last = sheet.firstPosition() + labels - 1;
    // Only the end of the run is looked at, since walking over 71 million pages would take too
    // long. In the first row the last label is 2147999999, that is page 71599999, position 29.
    QCOMPARE(sheet.queueRowAt(last / 30, int(last % 30)), queueRows - 1);
    // In that same row this asks for position 30, one beyond the sheet, which must answer -1 like
    // a blank position.
    QCOMPARE(sheet.queueRowAt(last / 30, int(last % 30) + 1), -1);
    // Pages count from 0, so the page numbered by the page count is the first one after the run.
    QCOMPARE(sheet.queueRowAt(pages, 0), -1);
    QCOMPARE(IsLargeLabelJob(labels), !question.isEmpty());
    if (!question.isEmpty())
        QCOMPARE(LargeLabelJobQuestion(labels), question);
}

void TstLabelLayout::groupedCounts_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("text");
    QTest::newRow("under a thousand") << qint64(999) << QChar(u',') << "999";
    QTest::newRow("a thousand") << qint64(1000) << QChar(u',') << "1,000";
    QTest::newRow("billions") << qint64(2148000000) << QChar(u',') << "2,148,000,000";
    // The largest qint64 has 19 digits, so the leading group is a single one; the separator is a
    // blank to show that it comes from FormatSettings().
    QTest::newRow("the largest count") << std::numeric_limits<qint64>::max() << QChar(u' ') << "9 223 372 036 854 775 807";
}

void TstLabelLayout::groupedCounts()
{
    QFETCH(qint64, count);
    QFETCH(QChar, separator);
    FormatSettings().thousandSeparator = separator;
    QTEST(GroupedCount(count), "text");
}

void TstLabelLayout::pdfThatCannotBeWrittenLeavesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A folder that cannot be made: its parent is a file.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LabelFormatData format = sheet5160();
    QueuedLabel label;
    label.code = QStringLiteral("A1");
    LabelPageRenderer renderer(format, LabelSheet(format, 1, 1, 1, 1), {label});
    const QString target = dir.filePath(QStringLiteral("blocker/labels.pdf"));
    // Stays empty when nothing is thrown, so the check of its beginning fails for a missing
    // exception as well as for a wrong message.
    QString told;
    try {
        WriteLabelsPdf(renderer, target);
    } catch (const Exception& e) {
        told = e.message();
    }
    QVERIFY2(told.startsWith(QStringLiteral("The file %1 cannot be written: ").arg(target)), qPrintable(told));
    // A reason must follow the colon; the fixed beginning alone is not enough.
    QCOMPARE(told.size() > QStringLiteral("The file %1 cannot be written: ").arg(target).size(), true);

    // A file written well replaces the one there, and nothing else is left in the folder.
    const QString good = dir.filePath(QStringLiteral("labels.pdf"));
    QFile old(good);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The same renderer is used again after the failed attempt, so a failure must leave it able to
    // write.
    WriteLabelsPdf(renderer, good);
    QFile written(good);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.read(5) == "%PDF-");
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show. The
    // list is sorted by name, which puts blocker first.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"blocker", "labels.pdf"}));
}

void TstLabelLayout::paperAndOrientation_data()
{
    QTest::addColumn<double>("paperWidth");
    QTest::addColumn<double>("paperHeight");
    QTest::addColumn<double>("labelWidth");
    QTest::addColumn<double>("labelHeight");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("pitchH");
    QTest::addColumn<double>("pitchV");
    QTest::addColumn<double>("marginLeft");
    QTest::addColumn<double>("marginTop");
    QTest::addColumn<QSizeF>("page");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QString>("problem");
    QTest::newRow("5160") << 215.9 << 279.4 << 66.7 << 25.4 << 3 << 10 << 69.8 << 25.4 << 4.8 << 12.7
                          << QSizeF(215.9, 279.4) << false << "";
    // A paper height of 0 stands for continuous paper: the page is one row pitch high, 12.7 mm,
    // not the 9.5 mm of the label.
    QTest::newRow("continuous price marking") << 226.0 << 0.0 << 38.1 << 9.5 << 5 << 1 << 40.6 << 12.7 << 12.7 << 0.0
                                              << QSizeF(226.0, 12.7) << false << "";
    // The paper is given upright but the label is 220 mm wide, so the page is turned to 220 x 110
    // mm and reported as landscape.
    QTest::newRow("envelope DL") << 110.0 << 220.0 << 220.0 << 110.0 << 1 << 1 << 220.0 << 110.0 << 0.0 << 0.0
                                 << QSizeF(220.0, 110.0) << true << "";
    // Without a paper size of its own the format takes the printer's, handed to LabelSheet as its
    // last argument. The two rows with a problem below expect that page size too.
    QTest::newRow("printer's paper") << 0.0 << 0.0 << 50.0 << 20.0 << 2 << 5 << 60.0 << 25.0 << 5.0 << 5.0
                                     << QSizeF(210.0, 297.0) << false << "";
    QTest::newRow("no label size") << 215.9 << 279.4 << 0.0 << 25.4 << 3 << 10 << 69.8 << 25.4 << 4.8 << 12.7
                                   << QSizeF(210.0, 297.0) << false
                                   << "The label format \"Test\" has no label size, columns or rows.";
    QTest::newRow("no rows") << 215.9 << 279.4 << 66.7 << 25.4 << 3 << 0 << 69.8 << 25.4 << 4.8 << 12.7
                             << QSizeF(210.0, 297.0) << false
                             << "The label format \"Test\" has no label size, columns or rows.";
}

void TstLabelLayout::paperAndOrientation()
{
    LabelFormatData f;
    // The problem text quotes this description.
    f.description = QStringLiteral("Test");
    QFETCH(double, paperWidth);
    QFETCH(double, paperHeight);
    f.paperWidthMm = paperWidth;
    f.paperHeightMm = paperHeight;
    QFETCH(double, labelWidth);
    QFETCH(double, labelHeight);
    f.labelWidthMm = labelWidth;
    f.labelHeightMm = labelHeight;
    QFETCH(int, columns);
    QFETCH(int, rows);
    f.columns = columns;
    f.rows = rows;
    QFETCH(double, pitchH);
    QFETCH(double, pitchV);
    f.horizontalPitchMm = pitchH;
    f.verticalPitchMm = pitchV;
    QFETCH(double, marginLeft);
    QFETCH(double, marginTop);
    f.marginLeftMm = marginLeft;
    f.marginTopMm = marginTop;
    const LabelSheet sheet(f, 12, 1, 1, 1, QSizeF(210.0, 297.0));
    QTEST(sheet.problem(), "problem");
    QTEST(sheet.pageSizeMm(), "page");
    QTEST(sheet.orientation() == QPageLayout::Landscape, "landscape");
    // Twelve labels, rounded up to whole pages: five to a page give (12 + 5 - 1) / 5 = 3. The
    // branch also keeps the "no rows" case from dividing by zero.
    if (sheet.problem().isEmpty())
        QCOMPARE(sheet.pageCount(), (12 + columns * rows - 1) / (columns * rows));
    else
        QCOMPARE(sheet.pageCount(), 0);
}

void TstLabelLayout::barcodeOnWholeDots_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<double>("barcodeWidth");
    QTest::addColumn<int>("widthDots");
    QTest::addColumn<int>("heightDots");
    // An EAN-13 is 95 modules; its nominal module is 1/96 inch, rounded down to whole dots.
    QTest::newRow("203 dpi, 40 mm") << 203 << 40.0 << 190 << 120;
    // The nominal two dots a module would need 190 dots, but 20 mm has only 159, so one dot is
    // left. The height shrinks with the width: 15 mm * 20 / 25.14, the nominal width, is 11.94 mm
    // or 95 dots.
    QTest::newRow("203 dpi, 20 mm") << 203 << 20.0 << 95 << 95;
    // 300 / 96 is 3.1, so three dots a module and 285 in all. The wider box does not enlarge the
    // bars beyond the nominal module.
    QTest::newRow("300 dpi, 40 mm") << 300 << 40.0 << 285 << 177;
    QTest::newRow("300 dpi, 20 mm") << 300 << 20.0 << 190 << 141;
    QTest::newRow("600 dpi, 40 mm") << 600 << 40.0 << 570 << 354;
    // The box has 472 dots, and 472 / 95 is 4.97, so four dots a module: rounding up to five would
    // overrun it.
    QTest::newRow("600 dpi, 20 mm") << 600 << 20.0 << 380 << 282;
}

void TstLabelLayout::barcodeOnWholeDots()
{
    QFETCH(int, dpi);
    QFETCH(double, barcodeWidth);
    LabelFormatData f;
    f.recId = 1;
    f.paperWidthMm = 60;
    f.paperHeightMm = 30;
    f.labelWidthMm = 60;
    f.labelHeightMm = 30;
    f.columns = f.rows = 1;
    f.horizontalPitchMm = 60;
    f.verticalPitchMm = 30;
    f.printBarcode = true;
    f.barcodeType = 14;  // EAN-13
    f.barcodeXMm = 5;
    f.barcodeYMm = 5;
    f.barcodeWidthMm = barcodeWidth;
    f.barcodeHeightMm = 15;
    LabelPageRenderer renderer(f, LabelSheet(f, 1, 1, 1, 1), queue({QStringLiteral("4006381333931")}));
    QImage image = pageImage(QSizeF(60, 30), dpi);
    QPainter painter(&image);
    renderer.paintPage(painter, 0);
    painter.end();
    // Checked before measuring, so that a refused code shows as such and not as a wrong width.
    QVERIFY(renderer.takeBarcodeFailures().isEmpty());
    // A dot row 2 mm below the top of the bars, which start 5 mm down; at 203 dpi it is row 56.
    const int middle = int(std::lround((5 + 2.0) * dpi / 25.4));
    const auto [left, right] = darkExtent(image, middle);
    // The first bar starts right at the box's left edge, with no blank margin added: dot 40 at 203
    // dpi.
    QCOMPARE(left, int(std::lround(5 * dpi / 25.4)));
    QTEST(right - left + 1, "widthDots");
    // Measured down the leftmost bar, found in the row above.
    QTEST(darkHeight(image, left), "heightDots");
}

void TstLabelLayout::failedBarcodeLeavesTheLabelWithoutBars()
{
    LabelFormatData f = sheet5160();
    f.printBarcode = true;
    f.barcodeType = 14;
    f.barcodeWidthMm = 40;
    f.barcodeHeightMm = 10;
    // The bars start 8 mm down, leaving the top of the label to the 10 point text line, about 3.5
    // mm high, so the two can be looked for separately.
    f.barcodeYMm = 8;
    f.lines[0].print = true;
    f.lines[0].widthMm = 60;
    f.lines[0].sizePt = 10;
    QList<QueuedLabel> labels = queue({QStringLiteral("ABC"), QStringLiteral("4006381333931"), QStringLiteral("ABC")});
    for (QueuedLabel& l : labels)
        l.lines[0] = l.code;
    // Three rows in two copies make six labels, four of them with the code that cannot be encoded.
    LabelPageRenderer renderer(f, LabelSheet(f, int(labels.size()), 2, 1, 1), labels);
    QImage image = pageImage(QSizeF(215.9, 279.4), 150);
    QPainter painter(&image);
    renderer.paintPage(painter, 0);
    painter.end();
    // Told once for the code, whatever the number of its labels; the run went on to the others.
    QCOMPARE(renderer.takeBarcodeFailures(), QStringList{QStringLiteral("ABC: Barcode must be numeric")});
    // Taking the failures empties the list, so a second call has nothing to tell.
    QVERIFY(renderer.takeBarcodeFailures().isEmpty());
    // The second label has its bars, the first none, its line all the same.
    auto darkIn = [&](const QRectF& mm) {
        // Counts the dark pixels of a rectangle given in page millimetres, using the image's 150
        // dpi; the right and bottom edges are left out.
        int dark = 0;
        for (int y = int(mm.top() * 150 / 25.4); y < int(mm.bottom() * 150 / 25.4); ++y)
            for (int x = int(mm.left() * 150 / 25.4); x < int(mm.right() * 150 / 25.4); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    const LabelSheet& sheet = renderer.sheet();
    const QRectF bars0 = sheet.labelRectMm(0).adjusted(0, 8, 0, 0);
    const QRectF bars1 = sheet.labelRectMm(1).adjusted(0, 8, 0, 0);
    QCOMPARE(darkIn(bars0), 0);
    // Bars 10 mm high cover about 59 dot rows, so this asks for some 17 dark dots a row, more than
    // stray marks would give.
    QVERIFY(darkIn(bars1) > 1000);
    // Lifting the bottom by 18 mm leaves the upper 7.4 mm, which ends above the bars and holds
    // only the text line.
    QVERIFY(darkIn(sheet.labelRectMm(0).adjusted(0, 0, 0, -18)) > 0);
}

void TstLabelLayout::pictureFitsItsBox_data()
{
    QTest::addColumn<QSize>("pixels");
    // 0 is left, 1 centre and 2 right. It moves the picture only sideways: the wide ones stay at
    // the top of the box and do not move, as they fill its width.
    QTest::addColumn<int>("align");
    QTest::addColumn<QRectF>("drawnMm");  // on the label
    // The box: 40 x 20 mm at (10, 5).
    QTest::newRow("wide, right") << QSize(400, 100) << 2 << QRectF(10, 5, 40, 10);
    QTest::newRow("wide, centre") << QSize(400, 100) << 1 << QRectF(10, 5, 40, 10);
    QTest::newRow("tall, left") << QSize(100, 400) << 0 << QRectF(10, 5, 5, 20);
    // 100 x 400 pixels in a height of 20 mm become 5 mm wide, and half of the remaining 35 mm is
    // put before them: 10 + 17.5 = 27.5.
    QTest::newRow("tall, centre") << QSize(100, 400) << 1 << QRectF(27.5, 5, 5, 20);
    QTest::newRow("tall, right") << QSize(100, 400) << 2 << QRectF(45, 5, 5, 20);
    QTest::newRow("small, enlarged") << QSize(20, 10) << 0 << QRectF(10, 5, 40, 20);
}

void TstLabelLayout::pictureFitsItsBox()
{
    QFETCH(QSize, pixels);
    QFETCH(int, align);
    QFETCH(QRectF, drawnMm);
    // The folder goes when this object does, so it must outlive the painting, which is given only
    // the picture's path.
    QTemporaryDir dir;
    QImage picture(pixels, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString file = dir.filePath(QStringLiteral("picture.png"));
    QVERIFY(picture.save(file));
    LabelFormatData f;
    f.recId = 1;
    // One label covers the whole page without margins, so millimetres on the label are also
    // millimetres on the page.
    f.paperWidthMm = f.labelWidthMm = f.horizontalPitchMm = 60;
    f.paperHeightMm = f.labelHeightMm = f.verticalPitchMm = 30;
    f.columns = f.rows = 1;
    f.printImage = true;
    f.imageXMm = 10;
    f.imageYMm = 5;
    f.imageWidthMm = 40;
    f.imageHeightMm = 20;
    f.imageAlign = align;
    QList<QueuedLabel> labels = queue({QStringLiteral("A")});
    labels[0].image = file;
    LabelPageRenderer renderer(f, LabelSheet(f, 1, 1, 1, 1), labels);
    const int dpi = 300;
    QImage image = pageImage(QSizeF(60, 30), dpi);
    QPainter painter(&image);
    renderer.paintPage(painter, 0);
    painter.end();
    // The red pixels' extent, in millimetres.
    QRect red;
    // Joining a rectangle to an empty QRect gives that rectangle, so the first red pixel starts
    // the extent. The limits on red and green leave out white and strongly blended edge pixels.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 60)
                red |= QRect(x, y, 1, 1);
    const double mm = 25.4 / dpi;
    const QRectF got(red.x() * mm, red.y() * mm, red.width() * mm, red.height() * mm);
    // About 2.4 dots at 300 dpi, room for rounding to dots and for blended edges.
    const double tolerance = 0.2;
    QVERIFY2(std::abs(got.left() - drawnMm.left()) <= tolerance && std::abs(got.right() - drawnMm.right()) <= tolerance
                 && std::abs(got.top() - drawnMm.top()) <= tolerance
                 && std::abs(got.bottom() - drawnMm.bottom()) <= tolerance,
             qPrintable(QStringLiteral("drawn at %1,%2 %3 x %4 mm").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
}

// Supplies main() with the Qt application object, which painting text needs. The moc file is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstLabelLayout)
#include "tst_labellayout.moc"
