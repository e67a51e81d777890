// Saving a report's pages: each export read back by an independent reader (python's csv module, xlrd,
// xmllint, unrtf, rsvg-convert), the report file saved and loaded again, damaged files refused, and a
// file that cannot be written reported as such.
#include "ReportExport.h"
#include "ReportFile.h"
#include "ReportTestTools.h"

#include "CodePages.h"
#include "Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include "TestTools.h"

using namespace ReportTestTools;

namespace {

// Returns what the reader prints, one entry per line. A reader that fails or runs past two minutes
// yields a single "reader failed: ..." entry instead of an exception, so the caller's comparison
// fails and shows Python's own error text. Entries of `more` follow the kind and the file on the
// command line.
QStringList readBack(const QString& kind, const QString& file, const QStringList& more = {})
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
        QStringList{TestTools::sourcePath("/tests/labels/reports/readback.py"), kind, file} + more);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {QStringLiteral("reader failed: ") + QString::fromUtf8(p.readAllStandardError())};
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    // Output ending in a newline splits into one empty entry too many. Without this removal
    // rows.last() would be empty and every expected row count one too low.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A file that cannot be opened and an empty file both come back as no bytes, so a caller that
// derives data from the result has to check its size first.
QByteArray fileBytes(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The QFile is local, so it is flushed and closed on return and the caller can open the same path
// for reading straight away.
void writeBytes(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A document of `rows` detail bands, each one text and one number, on as many pages as it takes.
ReportDocument manyRows(int rows)
{
    ReportDocument doc;
    const int font = doc.addFont(reportFont());
    ReportPage page;
    for (int r = 0; r < rows; ++r) {
        TextRun text;
        // Fifty rows of 5 mm go on a page: row index 49 stands at 255 mm, and index 50 is back at
        // 10 mm on the next page.
        text.rect = QRectF(10, 10 + (r % 50) * 5, 40, 5);
        text.text = QStringLiteral("row %1").arg(r + 1);
        text.font = quint16(font);
        // The instance numbers the record through the whole document, not per page. The text and
        // its number share it and differ only in `item` (0 and 1), which marks them as two cells
        // of one row.
        text.band = {.kind = BandKind::Detail, .instance = r, .item = 0};
        TextRun number = text;
        // moveLeft keeps the width, so the copy spans 60 to 100 mm and does not overlap the text
        // at 10 to 50 mm.
        number.rect.moveLeft(60);
        number.text = QString::number(r + 1);
        number.hasNumber = true;
        number.number = r + 1;
        number.band.item = 1;
        page.items.emplace_back(text);
        page.items.emplace_back(number);
        if (r % 50 == 49) {
            doc.addPage(std::move(page));
            // The page has been moved from, so a new one is assigned before more rows are added to
            // it.
            page = ReportPage();
        }
    }
    // Only a started page is added: 100 rows make two pages and no empty third, 65,601 rows make
    // 1,312 full pages and one with a single row, and 0 rows make a document without pages.
    if (!page.items.empty())
        doc.addPage(std::move(page));
    return doc;
}

} // namespace

// Qt Test calls initTestCase first and then the tests in the order they are declared. They share
// the members below as input, so a test that needs other texts builds its own document with
// manyRows instead of changing m_doc.
class TstReportExports : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void csvHoldsCaptionsOnceAndOneLinePerBand();
    void excelKeepsNumbersAndLeavesOutRowsPastTheLimit();
    void htmlIsOnePageWithEveryTextEscaped();
    void textAndRtfPutPagesOnACharacterGrid();
    void svgWritesAFilePerPage();
    void reportFileReloadsIntoIdenticalPages();
    void damagedReportFilesAreRefused_data();
    void damagedReportFilesAreRefused();
    void oversizedReportFileIsRefused();
    void aFileThatCannotBeWrittenIsReported_data();
    void aFileThatCannotBeWrittenIsReported();

private:
    QTemporaryDir m_dir;
    std::shared_ptr<ReportDocument> m_doc;
    // Written once by initTestCase. The reload test compares with it byte for byte, and the
    // damaged and oversized files are made from copies of its bytes.
    QString m_reportFile;
};

void TstReportExports::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ItemReport fixture(ItemReport::ThreePages);
    fixture.report->generate();
    // The shared pointer keeps the document alive after the fixture and its report are destroyed
    // at the end of this function.
    m_doc = fixture.report->document();
    QCOMPARE(m_doc->pageCount(), 3);
    m_reportFile = m_dir.filePath(QStringLiteral("items.QRP"));
    SaveReportFile(*m_doc, m_reportFile);
}

void TstReportExports::csvHoldsCaptionsOnceAndOneLinePerBand()
{
    const QString file = m_dir.filePath(QStringLiteral("items.csv"));
    QCOMPARE(SaveReportAs(*m_doc, ReportFormat::Csv, file), QString());
    const QStringList rows = readBack(QStringLiteral("csv"), file);
    // One caption line, 60 records and one summary line. Captions repeated for each of the three
    // pages would raise the count.
    QCOMPARE(rows.size(), 1 + 60 + 1);
    QCOMPARE(rows.first(), QStringLiteral("['Item Code', 'Description', 'Amount']"));
    QCOMPARE(rows.at(1), QStringLiteral("['ITEM-0001', 'Shelf article number 1', '$0.10']"));
    QCOMPARE(rows.at(60), QStringLiteral("['ITEM-0060', 'Shelf article number 60', '$6.00']"));
    // The amounts run from $0.10 to $6.00 in steps of $0.10, so the sum is 0.10 x (1 + ... + 60) =
    // 0.10 x 1830 = 183.00.
    QCOMPARE(rows.last(), QStringLiteral("['Number of Items: 60', '$183.00']"));

    // A text with the separator, quotes and an accent survives the quoting and UTF-8.
    ReportDocument doc = manyRows(1);
    // page() gives read-only access to its items; the cast changes a text in this test's own
    // document and leaves the shared m_doc as it was.
    auto& run = std::get<TextRun>(doc.page(0).items.front());
    const_cast<TextRun&>(run).text = QStringLiteral("Vis \"à bois\", 3/4");
    QCOMPARE(SaveReportAs(doc, ReportFormat::Csv, file), QString());
    // The same file is written a second time, so the single row also shows that nothing of the 62
    // earlier rows is left behind it.
    QCOMPARE(readBack(QStringLiteral("csv"), file), QStringList{QStringLiteral("['Vis \"à bois\", 3/4', '1']")});
}

void TstReportExports::excelKeepsNumbersAndLeavesOutRowsPastTheLimit()
{
    const QString file = m_dir.filePath(QStringLiteral("items.xls"));
    QCOMPARE(SaveReportAs(*m_doc, ReportFormat::Excel, file), QString());
    const QStringList rows = readBack(QStringLiteral("xls"), file);
    // The reader's first line for a sheet is its row count, so the indexes here are one higher
    // than in the CSV test: the captions are at 1 and the first record at 2.
    QCOMPARE(rows.first(), QStringLiteral("rows: 62"));
    QCOMPARE(rows.at(1), QStringLiteral("t:'Item Code' | t:'Description' | t:'Amount'"));
    // The prefix tells the cell's type: the amount has to arrive as the number 0.1, not as the
    // text "$0.10" which the CSV export holds.
    QCOMPARE(rows.at(2), QStringLiteral("t:'ITEM-0001' | t:'Shelf article number 1' | n:0.1"));
    QCOMPARE(rows.last(), QStringLiteral("t:'Number of Items: 60' | n:183.0"));

    // No captions here: rows 0 to 65,534 are taken, the 66 rows after them are left out and counted.
    const ReportDocument big = manyRows(65535 + 66);
    const QString bigFile = m_dir.filePath(QStringLiteral("big.xls"));
    // A partly written export is not an error: the note about the missing rows is the return
    // value, which is empty when everything was written. Only a file that cannot be written raises
    // an exception.
    QCOMPARE(SaveReportAs(big, ReportFormat::Excel, bigFile),
        QStringLiteral("An Excel sheet holds at most 65534 rows: 66 rows of the report were left out."));
    const QStringList bigRows = readBack(QStringLiteral("xls"), bigFile, {QStringLiteral("1")});
    // The cut falls right after the last row that fits: 65,601 rows less the 66 left out are
    // 65,535, and the last row read back is "row 65535".
    QCOMPARE(bigRows, (QStringList{"rows: 65535", "t:'row 1' | n:1.0", "t:'row 65535' | n:65535.0"}));
}

void TstReportExports::htmlIsOnePageWithEveryTextEscaped()
{
    if (!installed(QStringLiteral("xmllint")))
        QSKIP("xmllint is not installed (tools/install-deps.sh --tests)");
    ReportDocument doc = manyRows(3);
    // Without escaping, the parser would take <b> for an element, and the string value of the span
    // would come back without the tags.
    const_cast<TextRun&>(std::get<TextRun>(doc.page(0).items.front())).text = QStringLiteral("<b>Nuts & \"bolts\"</b>");
    const QString file = m_dir.filePath(QStringLiteral("items.html"));
    QCOMPARE(SaveReportAs(doc, ReportFormat::Html, file), QString());
    const Output parsed = run(QStringLiteral("xmllint"),
        {QStringLiteral("--html"), QStringLiteral("--noout"), QStringLiteral("--xpath"), QStringLiteral("string((//span)[1])"), file});
    // xmllint reports markup it cannot parse on its error output, so that has to be empty.
    QCOMPARE(QString::fromUtf8(parsed.err), QString());
    QCOMPARE(parsed.text().trimmed(), QStringLiteral("<b>Nuts & \"bolts\"</b>"));
    const QString text = QString::fromUtf8(fileBytes(file));
    QVERIFY(!text.contains(QStringLiteral("<a ")));

    // The three-page report is one HTML page holding every text of every page.
    QCOMPARE(SaveReportAs(*m_doc, ReportFormat::Html, file), QString());
    const Output all = run(QStringLiteral("xmllint"),
        {QStringLiteral("--html"), QStringLiteral("--noout"), QStringLiteral("--xpath"), QStringLiteral("count(//span)"), file});
    int texts = 0;
    // pageText is expected to end every text with a newline, so counting newlines gives the number
    // of spans the HTML must hold.
    for (int p = 0; p < m_doc->pageCount(); ++p)
        texts += int(m_doc->pageText(p).count(QLatin1Char('\n')));
    QCOMPARE(all.text().trimmed(), QString::number(texts));
    QCOMPARE(run(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), QStringLiteral("--xpath"),
                                                 QStringLiteral("count(//div[@class='page'])"), file})
                 .text()
                 .trimmed(),
        QStringLiteral("3"));
}

void TstReportExports::textAndRtfPutPagesOnACharacterGrid()
{
    const QString text = m_dir.filePath(QStringLiteral("items.txt"));
    QCOMPARE(SaveReportAs(*m_doc, ReportFormat::Text, text), QString());
    const QStringList pages = QString::fromUtf8(fileBytes(text)).split(QLatin1Char('\f'));
    // Form feeds stand between pages only. One after the last page would add a fourth, empty entry
    // to the split.
    QCOMPARE(pages.size(), 3);
    // On the grid each detail line holds its three texts in their columns, left to right.
    const QRegularExpression detail(QStringLiteral("^ *ITEM-0026 +Shelf article number 26 +\\$2\\.60$"),
        QRegularExpression::MultilineOption);
    // Item 26 is the first record of the second page, as the first page holds 25. The multiline
    // option lets ^ and $ match at each line, so the expression must cover a whole grid line.
    QVERIFY2(pages.at(1).contains(detail), qPrintable(pages.at(1)));
    QVERIFY(pages.at(2).contains(QStringLiteral("Number of Items: 60")));
    QVERIFY(!pages.at(0).contains(QStringLiteral("ITEM-0026")));

    if (!installed(QStringLiteral("unrtf")))
        QSKIP("unrtf is not installed (tools/install-deps.sh --tests)");
    ReportDocument accented = manyRows(2);
    // Braces and the backslash are control characters in RTF and must be escaped; the accents test
    // the code page.
    const_cast<TextRun&>(std::get<TextRun>(accented.page(0).items.front())).text = QStringLiteral("Clé {à} \\ molette");
    // Both documents are saved under the same name, so each file is read back before the next pass
    // overwrites it.
    for (auto* doc : {m_doc.get(), &accented}) {
        const QString rtf = m_dir.filePath(QStringLiteral("items.rtf"));
        QCOMPARE(SaveReportAs(*doc, ReportFormat::Rtf, rtf), QString());
        const Output read = run(QStringLiteral("unrtf"), {QStringLiteral("--text"), rtf});
        QCOMPARE(read.exitCode, 0);
        // unrtf writes the text in the document's code page.
        QStringList lines;
        for (const QString& line : CodePage::fromWindows1252(read.out).split(QLatin1Char('\n'))) {
            // Lines starting with ### are unrtf's own remarks and not text of the document.
            if (!line.startsWith(QStringLiteral("###")))
                lines.append(line);
        }
        const QString body = lines.join(QLatin1Char('\n'));
        if (doc == m_doc.get()) {
            QVERIFY2(body.contains(detail), qPrintable(body));
            QVERIFY(body.contains(QStringLiteral("Number of Items: 60")));
            // Three pages need two page breaks; a third would add an empty page at the end.
            QCOMPARE(fileBytes(rtf).count("\\page"), 2);
        } else {
            QVERIFY2(body.contains(QStringLiteral("Clé {à} \\ molette")), qPrintable(body));
        }
    }
}

void TstReportExports::svgWritesAFilePerPage()
{
    if (!installed(QStringLiteral("rsvg-convert")))
        QSKIP("rsvg-convert is not installed (tools/install-deps.sh --tests)");
    const QString folder = m_dir.filePath(QStringLiteral("svg"));
    // The export gets a folder of its own so that the listing below shows its files alone; the
    // PNGs made from them go to m_dir for the same reason.
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/items.svg");
    QCOMPARE(SaveReportAs(*m_doc, ReportFormat::Svg, file), QString());
    // The first page keeps the given name and later pages get their number added. Sorted by name,
    // "-" comes before ".", which puts the first page last.
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{"items-2.svg", "items-3.svg", "items.svg"}));
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        const QString png = m_dir.filePath(name + QStringLiteral(".png"));
        const Output out = run(QStringLiteral("rsvg-convert"), {QStringLiteral("-o"), png, folder + QLatin1Char('/') + name});
        QVERIFY2(out.exitCode == 0, out.err.constData());
        const QImage image(png);
        // Letter at 96 dpi.
        QCOMPARE(image.size(), QSize(816, 1056));
        // The grey page header is there, where the layout puts it (10 mm + 1 from the top left).
        QCOMPARE(QColor(image.pixel(int(11 / MmPerLayoutPixel), int(11 / MmPerLayoutPixel))).rgb() & 0xffffff, QRgb(0xE0E0E0));
    }
}

void TstReportExports::reportFileReloadsIntoIdenticalPages()
{
    const std::unique_ptr<ReportDocument> loaded = LoadReportFile(m_reportFile);
    QVERIFY(*loaded == *m_doc);
    QCOMPARE(loaded->imageCount(), 1);
    QCOMPARE(loaded->title(), QStringLiteral("KVEL Item List"));
    // Saved again, the file is the same byte for byte.
    const QString again = m_dir.filePath(QStringLiteral("again.qrp"));
    SaveReportFile(*loaded, again);
    // Equal bytes require that the file holds nothing that changes from one save to the next, such
    // as the time of writing.
    QCOMPARE(fileBytes(again), fileBytes(m_reportFile));
}

void TstReportExports::damagedReportFilesAreRefused_data()
{
    const QByteArray good = fileBytes(m_reportFile);
    // The rows below cut and patch this file at fixed offsets, so it must have been read and be
    // long enough for them.
    QVERIFY(good.size() > 1000);
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("the mark only") << good.left(8);
    QTest::newRow("cut in the pictures") << good.left(good.size() / 3);
    QTest::newRow("one byte short") << good.left(good.size() - 1);
    // The loader also has to notice that bytes remain after the last field, not only that some are
    // missing.
    QTest::newRow("one byte too many") << good + QByteArray(1, '\0');
    QByteArray newer = good;
    // The version is a four-byte number at offsets 8 to 11, after the eight-byte mark, high byte
    // first; offset 11 is its lowest byte.
    newer[11] = 3; // format version 3
    QTest::newRow("a newer version") << newer;
    QTest::newRow("garbage") << QByteArray(4096, '\xA5');
    QTest::newRow("a PDF") << QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n");
    // The title's length said to be 2 GB.
    QByteArray longTitle = good;
    // Offset 12 is the highest byte of the title's length. The 14 bytes of "KVEL Item List"
    // (0x0000000E) turn into 0x7F00000E, about 2.1 billion.
    longTitle[12] = '\x7f';
    QTest::newRow("a text longer than the file") << longTitle;
    // The font count (after the mark, version, title, size and orientation) said to be 4 billion.
    const int fontCount = 8 + 4 + 4 + int(QByteArray("KVEL Item List").size()) + 16 + 1;
    QByteArray manyFonts = good;
    // The offset is 8 + 4 + 4 + 14 + 16 + 1 = 47, so bytes 47 to 50 are overwritten. A replacement
    // of the same length leaves all other fields where they were.
    manyFonts.replace(fontCount, 4, QByteArray("\xff\xff\xff\xff", 4));
    QTest::newRow("a count beyond the file") << manyFonts;
}

void TstReportExports::damagedReportFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    const QString file = m_dir.filePath(QStringLiteral("damaged.QRP"));
    writeBytes(file, bytes);
    try {
        LoadReportFile(file);
        QFAIL("the file was read");
    } catch (const Exception& e) {
        // Each kind of damage, a newer version included, gives this one message, so a new row in
        // the data needs no text of its own.
        QCOMPARE(e.message(), file + QStringLiteral(" is not a saved report, or the file is damaged."));
    }
}

// A file past the bound of every file read whole is refused before it is read.
void TstReportExports::oversizedReportFileIsRefused()
{
    const QString file = m_dir.filePath(QStringLiteral("huge.QRP"));
    {
        // The inner block closes the file before LoadReportFile opens it.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(out.write(fileBytes(m_reportFile)) > 0);
        // One byte past the limit is the smallest size to be refused. The file starts with a
        // complete report, and the message expected below differs from the one for damage, which
        // ties the refusal to the size.
        QVERIFY(out.resize(MaxReportFileBytes + 1)); // sparse: nothing is written past the report
    }
    try {
        LoadReportFile(file);
        QFAIL("the file was read");
    } catch (const Exception& e) {
        QCOMPARE(e.message(), QStringLiteral("The file is larger than 256 MB.\r") + file);
    }
    QFile::remove(file);
}

void TstReportExports::aFileThatCannotBeWrittenIsReported_data()
{
    QTest::addColumn<ReportFormat>("format");
    // The rows come from the program's own list of formats, so a format added there is tested here
    // without a change.
    for (const ReportSaveType& type : ReportSaveTypes())
        QTest::newRow(type.extension) << type.format;
}

void TstReportExports::aFileThatCannotBeWrittenIsReported()
{
    QFETCH(ReportFormat, format);
    // The folder is never created, so opening the file for writing fails whatever rights the test
    // runs with.
    const QString file = m_dir.filePath(QStringLiteral("no such folder/report.out"));
    try {
        SaveReportAs(*m_doc, format, file);
        QFAIL("the export reported no failure");
    } catch (const Exception& e) {
        QCOMPARE(e.message(), QStringLiteral("Unable to write to ") + file);
    }
    QVERIFY(!QFile::exists(file));
}

QTEST_MAIN(TstReportExports)
#include "tst_reportexports.moc"
