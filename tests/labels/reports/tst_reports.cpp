// The report engine: how bands are laid out into pages (breaks, stretching, groups, sums, summary, a
// page per record, shading), the sliced run, and the one renderer's pages read by independent
// programs: poppler for the PDF (text, size, fonts, pictures, rasterised page against our own image),
// ZXingReader for a barcode.
#include "ReportExport.h"
#include "ReportPageRenderer.h"
#include "ReportTestTools.h"
#include "ReportTextMetrics.h"

#include "Exceptions.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace ReportTestTools;

namespace {

// The pointers lead into the document's own items, in page order. They hold only while the
// document lives and the page's items stay unchanged, so callers keep the document alongside them.
QList<const TextRun*> textsOf(const ReportDocument& document, int page, BandKind kind)
{
    QList<const TextRun*> runs;
    for (const PageItem& item : document.page(page).items) {
        const auto* run = std::get_if<TextRun>(&item);
        if (run && run->band.kind == kind)
            runs.append(run);
    }
    return runs;
}

QStringList textList(const ReportDocument& document, int page, BandKind kind)
{
    QStringList texts;
    for (const TextRun* run : textsOf(document, page, kind))
        texts.append(run->text);
    return texts;
}

// The filled boxes of one band kind, in page order.
QList<QRgb> fillsOf(const ReportDocument& document, BandKind kind)
{
    QList<QRgb> fills;
    for (int p = 0; p < document.pageCount(); ++p) {
        for (const PageItem& item : document.page(p).items) {
            const auto* box = std::get_if<BoxRun>(&item);
            // Boxes with a fully transparent fill, such as those drawn for their lines, are passed
            // over. The alpha byte is then masked off so that the colours compare as plain
            // 0xRRGGBB values.
            if (box && box->band.kind == kind && qAlpha(box->fill) != 0)
                fills.append(box->fill & 0xffffff);
        }
    }
    return fills;
}

// A report of `rows` records with a detail band of `heightMm` whose one text is the row number, a page
// header of 20 mm and a page footer of 10 mm on Letter with 10 mm margins.
struct PlainReport {
    Report report;
    // Not owned: the report owns the data source, and this pointer is there so that hooks can ask
    // for the current row while the report runs.
    const ListDataSource* rows = nullptr;

    PlainReport(qint64 count, double heightMm)
    {
        report.setPaper(QSizeF(215.9, 279.4), QPageLayout::Portrait);
        auto source = std::make_unique<ListDataSource>(count);
        // Taken before the move, as `source` is null once the report has it.
        rows = source.get();
        report.setDataSource(std::move(source));
        report.addBand(BandKind::PageHeader, 20)
            .add<ReportSysData>(QRectF(0, 0, 50, 5), ReportSysData::Data::PageNumber, QStringLiteral("Page: "), reportFont());
        report.addBand(BandKind::PageFooter, 10).add<ReportText>(QRectF(0, 0, 50, 5), QStringLiteral("footer"), reportFont());
        // The lambda captures a copy of the pointer rather than `this`, so it does not depend on
        // where the PlainReport object lives.
        const ListDataSource* r = rows;
        report.addBand(BandKind::Detail, heightMm)
            .add<ReportText>(QRectF(0, 0, 50, 5), QString(), reportFont())
            .setValue([r] { return QString::number(r->row() + 1); });
    }
};

// Holds for texts placed at y = 0 of their band, as in PlainReport, where the top of the text is
// the top of the band.
double bandTop(const TextRun* run)
{
    return run->rect.top();
}

} // namespace

class TstReports : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void pageBreaks_data();
    void pageBreaks();
    void memoStretchesItsBandAndNeverSplits();
    void groupsPrintAroundPrintedDetailsWithExactSums();
    void formatMoney_data();
    void formatMoney();
    void newPagePerRecord();
    void shadesAlternateAndLinesFollowTheSettings();
    void slicedRunHandsOnPagesAndCanBeCancelled();
    void errorOfAHookEndsTheRun();
    void barcodeTakesItsSizeAndRefusesLetters();

    void imageAgreesWithPopplersRaster();
    void pdfTextSizeFontsAndOnePictureObject();
    void barcodeDecodesAt300Dpi();

private:
    QTemporaryDir m_dir;
    std::shared_ptr<ReportDocument> m_threePages;
    // The PDF of the three-page report, exported once in initTestCase and read by the three tests
    // that use poppler.
    QString m_pdf;
};

void TstReports::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ItemReport fixture(ItemReport::ThreePages);
    fixture.report->generate();
    m_threePages = fixture.report->document();
    QCOMPARE(m_threePages->pageCount(), 3);
    m_pdf = m_dir.filePath(QStringLiteral("items.pdf"));
    ExportPdf(*m_threePages, m_pdf);
}

// Letter is 279.4 mm: between the header (10 + 20) and the footer (279.4 - 10 - 10) lie 229.4 mm.
void TstReports::pageBreaks_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<double>("heightMm");
    QTest::addColumn<QList<int>>("perPage");
    // A report without records still prints one page with its header and footer.
    QTest::newRow("no record: the furniture only") << 0 << 10.0 << QList<int>{0};
    QTest::newRow("22 bands of 10 fill 220 of 229.4") << 22 << 10.0 << QList<int>{22};
    QTest::newRow("the 23rd does not fit") << 23 << 10.0 << QList<int>{22, 1};
    // 31 x 7.4 is exactly 229.4. The fit test has to allow for rounding in the sum, or the 31st
    // band would move on; and 62 records must not leave an empty third page.
    QTest::newRow("exactly full: 31 of 7.4") << 62 << 7.4 << QList<int>{31, 31};
    // A band of 250 mm never fits into 229.4 mm. It is printed anyway, one to a page, with no
    // empty page before it.
    QTest::newRow("taller than a page") << 2 << 250.0 << QList<int>{1, 1};
}

void TstReports::pageBreaks()
{
    QFETCH(int, records);
    QFETCH(double, heightMm);
    QFETCH(QList<int>, perPage);
    PlainReport plain(records, heightMm);
    plain.report.generate();
    const ReportDocument& doc = *plain.report.document();
    QCOMPARE(doc.pageCount(), perPage.size());
    // Runs on across the pages, so a record that is lost, repeated or out of order at a page break
    // fails the comparison.
    int number = 1;
    for (int p = 0; p < doc.pageCount(); ++p) {
        QCOMPARE(textList(doc, p, BandKind::PageHeader), QStringList{QStringLiteral("Page: %1").arg(p + 1)});
        const QList<const TextRun*> footer = textsOf(doc, p, BandKind::PageFooter);
        QCOMPARE(footer.size(), 1);
        // The footer stands at the bottom margin and not below the last detail: 279.4 - 10 - 10 =
        // 259.4 on every page, the last one included.
        QCOMPARE(footer.first()->rect.top(), 259.4);
        const QList<const TextRun*> details = textsOf(doc, p, BandKind::Detail);
        QCOMPARE(details.size(), perPage.at(p));
        for (int d = 0; d < details.size(); ++d) {
            QCOMPARE(details.at(d)->text, QString::number(number++));
            // Details start below the margin and header at 10 + 20 = 30 mm; with 7.4 mm bands the
            // third one starts at 44.8 mm.
            QCOMPARE(bandTop(details.at(d)), 30.0 + d * heightMm);
            // The row with bands taller than the page cannot meet this bound. For the others 1e-9
            // absorbs rounding, as 30 + 31 x 7.4 ends right at 259.4.
            if (heightMm < 229.4)
                QVERIFY(bandTop(details.at(d)) + heightMm <= 259.4 + 1e-9);
        }
    }
}

// A memo longer than its box grows its band; the next band starts below the last line; a band that no
// longer fits goes whole to the next page.
void TstReports::memoStretchesItsBandAndNeverSplits()
{
    const QString words = QStringLiteral("Hammer claw steel handle rubber grip sixteen ounce drop forged head "
                                         "polished face magnetic nail starter balanced for framing and finishing work");
    // With no page header or footer, the bands run from the top margin at 10 mm to 279.4 - 10 =
    // 269.4 mm.
    Report report;
    report.setPaper(QSizeF(215.9, 279.4), QPageLayout::Portrait);
    auto source = std::make_unique<ListDataSource>(20);
    const ListDataSource* rows = source.get();
    report.setDataSource(std::move(source));
    ReportBand& detail = report.addBand(BandKind::Detail, 6);
    detail.add<ReportText>(QRectF(0, 0, 20, 5), QString(), reportFont()).setValue([rows] { return QString::number(rows->row()); });
    detail.add<ReportMemo>(QRectF(30, 0, 40, 5), words, reportFont());
    report.generate();
    const ReportDocument& doc = *report.document();

    const double lineHeight = ReportTextMetrics::lineHeightMm(reportFont());
    // With everything on one page the rule that bands go over whole would not be tested.
    QVERIFY(doc.pageCount() > 1);
    int records = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        // Per record: its number, then its memo lines, all on this page.
        const QList<const TextRun*> runs = textsOf(doc, p, BandKind::Detail);
        QVERIFY(!runs.isEmpty());
        // Starts again at the top margin for each page, then carries the bottom of one record to
        // the top of the next.
        double previousBottom = 10.0;
        for (int i = 0; i < runs.size();) {
            const TextRun* number = runs.at(i++);
            // This comparison also catches a split band: the next page would then begin with a
            // memo line where the number is expected.
            QCOMPARE(number->text, QString::number(records++));
            QCOMPARE(number->rect.top(), previousBottom);
            QStringList lines;
            double bottom = number->rect.top();
            // Runs of one record share the band instance; the first run with another instance is
            // the number of the next record.
            while (i < runs.size() && runs.at(i)->band.instance == number->band.instance) {
                const TextRun* line = runs.at(i++);
                QVERIFY2(line->rect.width() == 40.0, "memo lines keep the memo's width");
                QVERIFY(ReportTextMetrics::widthMm(reportFont(), line->text) <= 40.0);
                lines.append(line->text);
                bottom = line->rect.bottom();
            }
            QVERIFY(lines.size() > 3);
            // Wrapping may replace only the space at each break, so joining the lines with single
            // spaces must give the memo's text again.
            QCOMPARE(lines.join(QLatin1Char(' ')), words);
            QCOMPARE(bottom, number->rect.top() + lines.size() * lineHeight);
            QVERIFY(bottom <= 279.4 - 10 + 1e-9);
            // The next record has to start right here, at the bottom of the last memo line and not
            // at the 6 mm the band was declared with.
            previousBottom = bottom;
        }
    }
    QCOMPARE(records, 20);
}

// Transactions grouped by supplier: the header before the first printed line of a group, the footer
// after its last; a group whose lines are all left out prints nothing; group sums start again per
// group, the summary sums and counts printed lines only, to the cent.
void TstReports::groupsPrintAroundPrintedDetailsWithExactSums()
{
    struct Line {
        QString supplier;
        qint64 amountRaw; // ten-thousandths
        bool inside;
    };
    const QList<Line> lines = {
        {"ACME", 1000, true}, {"ACME", 1000, true}, {"ACME", 1000, true}, // 0.10 three times
        {"BOLT", 990000, false}, {"BOLT", 5000, false}, // every line outside the dates
        {"CRAN", 12345650, true}, {"CRAN", 70000, false}, {"CRAN", 50, true}, // 1,234.565 + 0.005
    };
    Report report;
    auto source = std::make_unique<ListDataSource>(lines.size());
    const ListDataSource* rows = source.get();
    report.setDataSource(std::move(source));
    // Looks the row up at every call, so each hook sees the record being printed. `lines` is
    // captured by reference, which works because generate() finishes inside this function.
    auto line = [rows, &lines] { return lines.at(rows->row()); };
    ReportBand& header = report.addBand(BandKind::GroupHeader, 6);
    header.setGroupKey([line] { return QVariant(line().supplier); });
    header.add<ReportText>(QRectF(0, 0, 40, 5), QString(), reportFont()).setValue([line] { return line().supplier; });
    ReportBand& detail = report.addBand(BandKind::Detail, 6);
    // Returning false leaves the record's detail band out. The sums and the count must then skip
    // the record as well.
    detail.setBeforePrint([line] { return line().inside; });
    detail.add<ReportText>(QRectF(50, 0, 40, 5), QString(), reportFont())
        .setValue([line] { return FormatMoney(Currency::fromRaw(line().amountRaw)); });
    // The sum restarts after each footer. Without that, the footer of CRAN would show 0.30 +
    // 1,234.57 = $1,234.87 instead of $1,234.57.
    ReportBand& footer = report.addBand(BandKind::GroupFooter, 6);
    footer.add<ReportSum>(QRectF(50, 0, 40, 5), [line] { return Currency::fromRaw(line().amountRaw); }, reportFont())
        .setResetAfterPrint(true);
    // This sum is not reset, so it runs over all groups: 0.30 + 1,234.57 = 1,234.87. The count of
    // 5 is three lines of ACME and two of CRAN.
    ReportBand& summary = report.addBand(BandKind::Summary, 6);
    summary.add<ReportSum>(QRectF(50, 0, 40, 5), [line] { return Currency::fromRaw(line().amountRaw); }, reportFont());
    summary.add<ReportSysData>(QRectF(100, 0, 40, 5), ReportSysData::Data::DetailCount, QStringLiteral("Count: "), reportFont());
    report.generate();

    // The pages are turned back into rows of cells, so the order of the bands can be compared
    // without their positions.
    const ReportRows rowsOut = CollectReportRows(*report.document());
    QStringList seen;
    for (const auto& row : rowsOut.rows) {
        QStringList cells;
        for (const ReportRowCell& cell : row)
            cells.append(cell.text);
        seen.append(cells.join(QLatin1Char('|')));
    }
    // BOLT has neither header nor footer, since none of its lines is printed. The header must
    // therefore wait for the first printed line and not appear as soon as the key changes.
    QCOMPARE(seen, (QStringList{"ACME", "$0.10", "$0.10", "$0.10", "$0.30", "CRAN", "$1,234.57", "$0.01",
                         "$1,234.57", "$1,234.87|Count: 5"}));
    // The sums add the exact amounts: 1,234.565 + 0.005 is 1,234.57, not the 1,234.58 of the lines shown.
    QCOMPARE(rowsOut.rows.last().first().number, 1234.87);
}

void TstReports::formatMoney_data()
{
    // Raw values are ten-thousandths: 100 is one cent and 50 half a cent.
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("text");
    QTest::newRow("nought") << qint64(0) << "$0.00";
    QTest::newRow("grouped") << qint64(12345678912) << "$1,234,567.89";
    QTest::newRow("negative") << qint64(-50000) << "-$5.00";
    QTest::newRow("half a cent goes up") << qint64(50) << "$0.01";
    QTest::newRow("just under half a cent") << qint64(49) << "$0.00";
    // Halves round away from zero on both sides: 50 gives $0.01 and -50 gives -$0.01.
    QTest::newRow("half a cent of a loss") << qint64(-50) << "-$0.01";
    // The sign has to follow the rounded amount: -10 is a tenth of a cent, rounds to nought and
    // must not print as -$0.00.
    QTest::newRow("a tiny loss shows no sign") << qint64(-10) << "$0.00";
    // The lowest qint64 has no positive counterpart, so the formatter cannot simply negate it.
    // -922,337,203,685,477.5808 rounds to .58.
    QTest::newRow("the lowest value") << std::numeric_limits<qint64>::min() << "-$922,337,203,685,477.58";
    QTest::newRow("exactly a thousand") << qint64(10000000) << "$1,000.00";
}

void TstReports::formatMoney()
{
    QFETCH(qint64, raw);
    QFETCH(QString, text);
    QCOMPARE(FormatMoney(Currency::fromRaw(raw)), text);
}

void TstReports::newPagePerRecord()
{
    PlainReport plain(3, 10);
    // The first record must not force a page of its own before it: three records give three pages,
    // not four.
    plain.report.band(BandKind::Detail)->setForceNewPage(true);
    // The title is added after the other bands and still prints above the details, as a band's
    // place follows from its kind and not from the order of adding.
    plain.report.addBand(BandKind::Title, 10).add<ReportText>(QRectF(0, 0, 50, 5), QStringLiteral("title"), reportFont());
    plain.report.generate();
    const ReportDocument& doc = *plain.report.document();
    QCOMPARE(doc.pageCount(), 3);
    QCOMPARE(textList(doc, 0, BandKind::Title), QStringList{"title"});
    for (int p = 0; p < 3; ++p) {
        QCOMPARE(textList(doc, p, BandKind::Detail), QStringList{QString::number(p + 1)});
        // On the first page the title takes 30 to 40 mm and pushes the detail down; later pages
        // have no title, so the detail follows the header at 30 mm.
        QCOMPARE(textsOf(doc, p, BandKind::Detail).first()->rect.top(), p == 0 ? 40.0 : 30.0);
    }
}

void TstReports::shadesAlternateAndLinesFollowTheSettings()
{
    const ReportDocument& doc = *m_threePages;
    const QList<QRgb> fills = fillsOf(doc, BandKind::Detail);
    // One filled box per record; white bands are filled too and not left transparent, or only
    // every second record would be counted.
    QCOMPARE(fills.size(), ItemReport::ThreePages);
    // The shade follows the record, not its place on the page: the first page ends with index 24
    // in grey and the second starts with index 25 in white.
    for (int i = 0; i < fills.size(); ++i)
        QCOMPARE(fills.at(i), QRgb(i % 2 == 0 ? 0xE0E0E0 : 0xFFFFFF));
    // Each detail band draws its bottom line over its fill; the page frame is drawn on every page.
    int bottomLines = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        int frames = 0;
        for (const PageItem& item : doc.page(p).items) {
            const auto* box = std::get_if<BoxRun>(&item);
            if (box && box->band.kind == BandKind::Detail && box->sides == BoxRun::Bottom)
                ++bottomLines;
            if (box && box->band.kind == BandKind::Page) {
                ++frames;
                QCOMPARE(box->sides, quint8(BoxRun::All));
                // The frame follows the margins of Letter: 215.9 - 10 = 205.9 and 279.4 - 10 =
                // 269.4.
                QCOMPARE(box->rect, QRectF(QPointF(10, 10), QPointF(205.9, 269.4)));
            }
        }
        QCOMPARE(frames, 1);
    }
    QCOMPARE(bottomLines, ItemReport::ThreePages);

    // On the painted page every bottom line shows, the one under a white band too: the next band's
    // grey must not cover it. Looked for where no text stands, a pixel either side of the band's edge.
    const double dotsPerMm = 150 / MmPerInch;
    const QImage page = ReportPageRenderer(doc).pageImage(0, 150);
    // 152 mm lies in the gap between the description and the amount, so no dark letter can pass
    // for the line. At 150 dpi this is pixel column 897.
    const int x = int(152 * dotsPerMm);
    for (const PageItem& item : doc.page(0).items) {
        const auto* box = std::get_if<BoxRun>(&item);
        if (!box || box->band.kind != BandKind::Detail || box->sides != BoxRun::Bottom)
            continue;
        const int y = int(std::lround(box->rect.bottom() * dotsPerMm));
        int darkest = 255;
        // The edge rarely falls on a whole pixel, so the line may be painted one row above or
        // below the rounded position; the darkest of the three rows counts.
        for (int dy = -1; dy <= 1; ++dy)
            darkest = std::min(darkest, qGray(page.pixel(x, y + dy)));
        // The grey shade has a level of 224 and white 255, so a value under 100 can only come from
        // the line.
        QVERIFY2(darkest < 100, qPrintable(QStringLiteral("no line under the band ending at %1 mm").arg(box->rect.bottom())));
    }
    // Three texts per record: 25 records on the first page and 27 on the second leave 8 for the
    // last, which also holds the summary.
    QCOMPARE(textsOf(doc, 0, BandKind::Detail).size(), 3 * 25);
    QCOMPARE(textsOf(doc, 1, BandKind::Detail).size(), 3 * 27);
    QCOMPARE(textList(doc, 2, BandKind::Summary), (QStringList{"Number of Items: 60", "$183.00"}));
}

void TstReports::slicedRunHandsOnPagesAndCanBeCancelled()
{
    ItemReport full(3000);
    // The spies are set up before start() so that no signal is missed.
    QSignalSpy pages(full.report.get(), &Report::pageReady);
    QSignalSpy progress(full.report.get(), &Report::progressChanged);
    QSignalSpy finished(full.report.get(), &Report::finished);
    full.report->start();
    QCOMPARE(full.report->state(), Report::State::Running);
    QCOMPARE(full.report->document()->pageCount(), 0); // nothing before the event loop runs
    // start() only sets the run going; the wait turns the event loop in which the slices are
    // worked off.
    QVERIFY(finished.wait(60000));
    QCOMPARE(full.report->state(), Report::State::Finished);
    const int total = full.report->document()->pageCount();
    QCOMPARE(pages.size(), total);
    // pageReady carries the page's number counted from 1, and each page is announced once and in
    // order.
    for (int i = 0; i < pages.size(); ++i)
        QCOMPARE(pages.at(i).at(0).toInt(), i + 1);
    QVERIFY(progress.size() >= 2);
    // Progress must rise with every signal, so the same percentage is not sent twice.
    for (int i = 1; i < progress.size(); ++i)
        QVERIFY(progress.at(i).at(0).toInt() > progress.at(i - 1).at(0).toInt());
    QCOMPARE(progress.last().at(0).toInt(), 100);

    ItemReport stopped(3000);
    QSignalSpy stoppedPages(stopped.report.get(), &Report::pageReady);
    QSignalSpy stoppedEnd(stopped.report.get(), &Report::finished);
    // Cancels from inside the report's own signal, at the first page, so cancel() has to work
    // while the run is in the middle of handing on a page.
    connect(stopped.report.get(), &Report::pageReady, stopped.report.get(), [&] { stopped.report->cancel(); });
    stopped.report->start();
    // `finished` is also sent for a cancelled run; state() tells how it ended.
    QVERIFY(stoppedEnd.wait(60000));
    QCOMPARE(stopped.report->state(), Report::State::Cancelled);
    QVERIFY(stopped.report->document()->pageCount() < total);
    // The pages that stay in the document are exactly those announced; cancelling leaves no
    // unannounced page behind.
    QCOMPARE(stoppedPages.size(), stopped.report->document()->pageCount());
}

void TstReports::errorOfAHookEndsTheRun()
{
    PlainReport plain(10, 10);
    const ListDataSource* rows = plain.rows;
    // Throws at the fourth record, as row() counts from 0, so the run is already under way when it
    // fails.
    plain.report.band(BandKind::Detail)->setBeforePrint([rows] {
        if (rows->row() == 3)
            throw Exception(QStringLiteral("Barcode must be numeric"));
        return true;
    });
    QSignalSpy finished(&plain.report, &Report::finished);
    // A run started this way has no caller to throw to, so the error ends up in state() and
    // errorText(), and `finished` is still sent.
    plain.report.start();
    QVERIFY(finished.wait(10000));
    QCOMPARE(plain.report.state(), Report::State::Failed);
    QCOMPARE(plain.report.errorText(), QStringLiteral("Barcode must be numeric"));

    // generate() runs to the end inside the call and passes the same error on as an exception. It
    // also shows that a failed report can be run again.
    QVERIFY_THROWS_EXCEPTION(Exception, plain.report.generate());
    QCOMPARE(plain.report.state(), Report::State::Failed);
}

// The control takes the size of its barcode (in 96-dpi pixels turned into mm); a text interleaved 2 of 5
// cannot hold raises the barcode's message out of the run.
void TstReports::barcodeTakesItsSizeAndRefusesLetters()
{
    Report report;
    auto source = std::make_unique<ListDataSource>(2);
    const ListDataSource* rows = source.get();
    report.setDataSource(std::move(source));
    ReportBand& detail = report.addBand(BandKind::Detail, 20);
    // Only the position is given; the size comes from the barcode. The band owns the control, and
    // the reference serves the hook and the size check after the run.
    auto& barcode = detail.add<TQRBarcode>(5, 1);
    barcode.SetTyp(TBarcodeType::bcCode_2_5_interleaved);
    barcode.SetBarcodeHeight(20);
    // Bars one pixel wide with a ratio of 2 make wide bars two pixels. Each digit pair has 4 wide
    // and 6 narrow elements: 4 x 2 + 6 x 1 = 14 px.
    barcode.SetModul(1);
    barcode.SetRatio(2.0);
    detail.setBeforePrint([&barcode, rows] {
        barcode.SetText(rows->row() == 0 ? QStringLiteral("12345670") : QStringLiteral("1234567A"));
        return true;
    });
    // Start "5050" (4 px), four digit pairs of 2 wide + 3 narrow bars and spaces each (4 x 14 px),
    // stop "605" (4 px): 64 px.
    QVERIFY_THROWS_EXCEPTION(Exception, report.generate());
    QCOMPARE(report.errorText(), QStringLiteral("Barcode must be numeric"));
    // The second record's text is refused, so the size is still that of the first: 4 + 4 x 14 + 4
    // = 64 px wide and 20 px high.
    QCOMPARE(barcode.rect().size(), QSizeF(PxToMm(64), PxToMm(20)));
}

// Our own raster of a page and poppler's raster of its PDF put the frame, the shaded bands and the
// picture at the same pixels, to within one pixel.
void TstReports::imageAgreesWithPopplersRaster()
{
    if (!installed(QStringLiteral("pdftoppm")))
        QSKIP("poppler-utils is not installed (tools/install-deps.sh --tests)");
    // Only page 2 is drawn. With -singlefile, pdftoppm adds no page number to the name, so the
    // result is poppler.png.
    const Output out = run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
            QStringLiteral("2"), QStringLiteral("-png"), QStringLiteral("-singlefile"), m_pdf,
            m_dir.filePath(QStringLiteral("poppler"))});
    QCOMPARE(out.exitCode, 0);
    // Converted to 32 bits per pixel because extent() reads the scan lines as QRgb values.
    const QImage theirs = QImage(m_dir.filePath(QStringLiteral("poppler.png"))).convertToFormat(QImage::Format_RGB32);
    // pageImage counts pages from 0 and pdftoppm from 1, so index 1 is the same page as 2 above.
    const QImage ours = ReportPageRenderer(*m_threePages).pageImage(1, 72);
    QCOMPARE(ours.size(), theirs.size());

    // Per colour class, the rows and columns where it appears: frame and text (dark), shade (grey),
    // picture (red).
    struct Extent {
        // The start values form an empty extent: the first matching pixel replaces all four, and a
        // bottom still at -1 means that none matched.
        int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
    };
    // Shades are looked for between the description and the amount, where no text stands (whose
    // smoothed edges hold greys of their own).
    const int shadeLeft = int(147 / MmPerInch * 72);
    const int shadeRight = int(158 / MmPerInch * 72);
    auto extent = [&](const QImage& image, auto&& match, bool shade) {
        Extent e;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            // For the shade only columns 416 to 446 are searched (147 and 158 mm at 72 dpi), so
            // its left and right edges are those of this strip, while top and bottom measure the
            // bands.
            for (int x = shade ? shadeLeft : 0; x < (shade ? shadeRight : image.width()); ++x) {
                if (match(line[x])) {
                    e.top = std::min(e.top, y);
                    e.bottom = std::max(e.bottom, y);
                    e.left = std::min(e.left, x);
                    e.right = std::max(e.right, x);
                }
            }
        }
        return e;
    };
    auto dark = [](QRgb c) { return qGray(c) < 80; };
    // Allows each channel to differ by 3 from 224, since two renderers need not round a colour
    // alike.
    auto grey = [](QRgb c) { return qAbs(qRed(c) - 0xE0) <= 3 && qAbs(qGreen(c) - 0xE0) <= 3 && qAbs(qBlue(c) - 0xE0) <= 3; };
    auto red = [](QRgb c) { return qRed(c) > 0xC0 && qGreen(c) < 0x60 && qBlue(c) < 0x60; };
    auto near = [](const Extent& a, const Extent& b) {
        return qAbs(a.top - b.top) <= 1 && qAbs(a.bottom - b.bottom) <= 1 && qAbs(a.left - b.left) <= 1
            && qAbs(a.right - b.right) <= 1;
    };
    auto show = [](const Extent& e) { return QStringLiteral("%1,%2 - %3,%4").arg(e.left).arg(e.top).arg(e.right).arg(e.bottom); };
    for (const auto& [name, match] : std::initializer_list<std::pair<const char*, std::function<bool(QRgb)>>>{
             {"dark", dark}, {"grey", grey}, {"red", red}}) {
        const bool shade = QByteArray(name) == "grey";
        const Extent a = extent(ours, match, shade);
        const Extent b = extent(theirs, match, shade);
        // Two empty extents would agree with each other, so the colour must first be found in our
        // own image.
        QVERIFY2(a.bottom >= 0, name);
        QVERIFY2(near(a, b), qPrintable(QStringLiteral("%1: ours %2, poppler's %3").arg(name, show(a), show(b))));
    }
}

void TstReports::pdfTextSizeFontsAndOnePictureObject()
{
    for (const char* tool : {"pdftotext", "pdfinfo", "pdffonts", "pdfimages"}) {
        if (!installed(QLatin1String(tool)))
            QSKIP("poppler-utils is not installed (tools/install-deps.sh --tests)");
    }
    const QString info = run(QStringLiteral("pdfinfo"), {m_pdf}).text();
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))), qPrintable(info));
    // PDF sizes are in points of 1/72 inch: 8.5 x 72 = 612 and 11 x 72 = 792.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+612 x 792 pts \\(letter\\)"))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+KVEL Item List"))), qPrintable(info));

    for (int page = 1; page <= 3; ++page) {
        const QString text = run(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                QString::number(page), m_pdf, QStringLiteral("-")})
                                 .text();
        QVERIFY2(text.contains(QStringLiteral("Page: %1").arg(page)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Corner Hardware Ltd")));
        QVERIFY(text.contains(QStringLiteral("Prepared by KVEL")));
        // The records on the pages are 1 to 25, 26 to 52 and 53 to 60. The fixture's functions
        // count from 0, hence the "- 1" below.
        const int first = page == 1 ? 1 : page == 2 ? 26 : 53;
        const int last = page == 1 ? 25 : page == 2 ? 52 : 60;
        // The amount's own dollar sign is cut off with mid(1), because $ means end of text in the
        // expression and is written there escaped. Page 2 has to show ITEM-0026 with $2.60.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("%1\\s+%2\\s+\\$%3")
                                                     .arg(ItemReport::code(first - 1), ItemReport::description(first - 1))
                                                     .arg(FormatMoney(ItemReport::amount(first - 1)).mid(1)))));
        QVERIFY(text.contains(ItemReport::code(last - 1)));
        // Index `last` is the record after the page's last one, so this catches a record printed
        // too early. On page 3 it is item 61, which the report does not have.
        QVERIFY(!text.contains(ItemReport::code(last)));
        QCOMPARE(text.contains(QStringLiteral("Number of Items: 60")), page == 3);
    }

    const QString fonts = run(QStringLiteral("pdffonts"), {m_pdf}).text();
    // The first two lines of the listing are the headings and a row of dashes.
    const QStringList fontLines = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QVERIFY(!fontLines.isEmpty());
    // The first yes is the "emb" column: each font must be embedded in the file. The columns for
    // subset and Unicode map may say either, and the two numbers at the end are the object ID.
    for (const QString& line : fontLines)
        QVERIFY2(line.contains(QRegularExpression(QStringLiteral("\\syes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"))), qPrintable(fonts));

    // The picture in every page header is one image object of the file.
    const QStringList images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), m_pdf})
                                   .text()
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                   .mid(2);
    // The listing has one line for each use of a picture, so three pages give three lines.
    QCOMPARE(images.size(), 3);
    QSet<QString> objects;
    // Counted from 0, fields 10 and 11 are the object's number and generation. Uses of one stored
    // picture share them, so the set keeps a single entry.
    for (const QString& line : images)
        objects.insert(line.simplified().section(QLatin1Char(' '), 10, 11));
    QCOMPARE(objects.size(), 1);
}

void TstReports::barcodeDecodesAt300Dpi()
{
    if (!installed(QStringLiteral("pdftoppm")) || !installed(QStringLiteral("ZXingReader")))
        QSKIP("poppler-utils or zxing-cpp-tools is not installed (tools/install-deps.sh --tests)");
    // The name has no extension because pdftoppm adds .png itself; the reader below is given the
    // full name.
    const QString png = m_dir.filePath(QStringLiteral("barcode"));
    QCOMPARE(run(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                     QStringLiteral("1"), QStringLiteral("-png"), QStringLiteral("-singlefile"), m_pdf, png})
                 .exitCode,
        0);
    // Restricting the reader to ITF, interleaved 2 of 5, keeps it from finding a code of another
    // type on the page.
    const Output read = run(QStringLiteral("ZXingReader"), {QStringLiteral("-1"), QStringLiteral("-format"), QStringLiteral("ITF"), png + QStringLiteral(".png")});
    // The quotes belong to the reader's output and bound the text, so extra digits before or after
    // the eight expected ones fail the test.
    QVERIFY2(read.text().contains(QStringLiteral("\"12345670\"")), qPrintable(read.text() + QString::fromUtf8(read.err)));
}

QTEST_MAIN(TstReports)
#include "tst_reports.moc"
