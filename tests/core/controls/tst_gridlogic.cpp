// The grid's logic without windows: the find dialog's scan, column layouts in "KvelGrid.ini", column
// filters, and the text, HTML and Excel exports read back by independent readers.
#include "Currency.h"
#include "Exceptions.h"
#include "GridExport.h"
#include "GridFilter.h"
#include "GridLayout.h"
#include "IniFile.h"
#include "MemoryCursorSource.h"
#include "RecordFinder.h"
#include "TestTools.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// The four fixed rows carry the awkward values the tests need: characters with a meaning in HTML,
// an accented letter, a negative price and two empty dates. "nana" occurs in the second and fourth
// rows only, and "apple" in the first only.
std::unique_ptr<MemoryCursorSource> itemSource(int extraRows = 0)
{
    QList<QVariantList> rows {
        { QStringLiteral("A100"), QStringLiteral("Apple pie"), QVariant::fromValue(Currency::fromCents(450)),
            QDate(2024, 3, 1), true },
        { QStringLiteral("B200"), QStringLiteral("Banana <bread> & jam"),
            QVariant::fromValue(Currency::fromCents(1299)), QDate(), false },
        { QStringLiteral("C300"), QStringLiteral("Cherry crème tart"), QVariant::fromValue(Currency::fromCents(-5)),
            QDate(2024, 12, 25), true },
        { QStringLiteral("D400"), QStringLiteral("Dried banana chips"), QVariant::fromValue(Currency::fromCents(300)),
            QDate(), false },
    };
    // Filler codes are padded to six digits, as X000007 for 7, and their text matches none of the
    // searches, so they add length without adding matches.
    for (int i = 0; i < extraRows; ++i)
        rows << QVariantList { QStringLiteral("X%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("filler"),
            QVariant::fromValue(Currency::fromUnits(i)), QDate(), false };
    // The values in each row go by position, so this column order must match the order in the rows
    // above.
    auto source = std::make_unique<MemoryCursorSource>(
        QList<MemoryCursorSource::Column> { { "Code", FieldType::ShortString },
            { "Description", FieldType::ShortString }, { "Price", FieldType::Currency },
            { "LastDate", FieldType::Date }, { "Active", FieldType::Boolean } },
        rows);
    source->addIndex(QStringLiteral("By Item Code"), { QStringLiteral("Code") });
    return source;
}

// Active is left out, so an export must follow this list and not the source's columns. Two
// captions differ from their field names, which shows that headings come from the captions.
const QList<GridExportColumn> ExportColumns {
    { .field = "Code", .caption = "Item Code", .type = FieldType::ShortString },
    { .field = "Description", .caption = "Description", .type = FieldType::ShortString },
    { .field = "Price", .caption = "Price", .type = FieldType::Currency },
    { .field = "LastDate", .caption = "Last Sold", .type = FieldType::Date },
};

} // namespace

class TstGridLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findAnywhereInAnyField();
    void findUpwardsAndStops();
    void findPagesBetweenWindowMessages();
    void layoutSurvivesRestart();
    void layoutMerge_data();
    void layoutMerge();
    void filterExpression_data();
    void filterExpression();
    void filterRejectsBadValues_data();
    void filterRejectsBadValues();
    void exportText();
    void exportHtmlParsed();
    void exportExcelReadByXlrd();
    void exportExcelStopsAtSheetLimit();
    void exportFailureLeavesNoFile();
};

void TstGridLogic::findAnywhereInAnyField()
{
    auto source = itemSource();
    RecordFinder finder(*source);
    // The search starts on the first row, which has no "nana". Capitals are used here and small
    // letters below, so both must match the same text.
    QCOMPARE(finder.find(QStringLiteral("NANA"), true), FindOutcome::Found);
    QCOMPARE(source->value("Code").toString(), QStringLiteral("B200"));
    // A second Find continues with the next record.
    QCOMPARE(finder.find(QStringLiteral("nana"), true), FindOutcome::Found);
    QCOMPARE(source->value("Code").toString(), QStringLiteral("D400"));
    QCOMPARE(finder.find(QStringLiteral("nana"), true), FindOutcome::ReachedEnd);
    // Reaching the end moves the cursor from D400 back to the first record and clears the match,
    // which is what lets the next Find begin at the top.
    QCOMPARE(source->currentRow(), 0);
    QVERIFY(!finder.lastMatched());
    // After the end question's Yes the search starts again from the first record.
    QCOMPARE(finder.find(QStringLiteral("nana"), true), FindOutcome::Found);
    QCOMPARE(source->value("Code").toString(), QStringLiteral("B200"));
    // Dates and money are searched as shown.
    QCOMPARE(finder.find(QStringLiteral("12/25/2024"), true), FindOutcome::Found);
    QCOMPARE(source->value("Code").toString(), QStringLiteral("C300"));
    // Finding a record doesn't put it into edit mode unless setAutoEdit() asks for it; the four
    // matches so far made no edit call.
    QCOMPARE(source->editCalls, 0);
    finder.setAutoEdit(true);
    // This goes upwards from C300, so B200 is the next record tried. Its price is stored as 1299
    // cents and matched as "12.99".
    QCOMPARE(finder.find(QStringLiteral("12.99"), false), FindOutcome::Found);
    QCOMPARE(source->value("Code").toString(), QStringLiteral("B200"));
    QCOMPARE(source->editCalls, 1);
}

void TstGridLogic::findUpwardsAndStops()
{
    auto source = itemSource();
    source->moveToRow(3);
    RecordFinder finder(*source);
    QCOMPARE(finder.find(QStringLiteral("apple"), false), FindOutcome::Found);
    QCOMPARE(source->currentRow(), 0);
    // The cursor already stands on the match in the first row. A further search starts beyond it,
    // finds no row above and reports the start.
    QCOMPARE(finder.find(QStringLiteral("apple"), false), FindOutcome::ReachedStart);
    QCOMPARE(finder.find(QString(), true), FindOutcome::ReachedEnd); // an empty text matches nothing

    source->moveToRow(2);
    // The callback is asked while the search runs, and false ends it. Unlike a search that reaches
    // the end, a stopped one leaves the cursor where it began, on row 2.
    QCOMPARE(finder.find(QStringLiteral("apple"), true, [] { return false; }), FindOutcome::Stopped);
    QCOMPARE(source->currentRow(), 2);
}

void TstGridLogic::findPagesBetweenWindowMessages()
{
    // 1,000 filler rows after the four fixed ones make the 1,004 counted below.
    auto source = itemSource(1000);
    RecordFinder finder(*source);
    int pauses = 0;
    // The callback counts its calls and returns true each time, since the count is above zero from
    // the first call, so the search is never stopped early.
    QCOMPARE(finder.find(QStringLiteral("no such text"), true, [&] { return ++pauses > 0; }), FindOutcome::ReachedEnd);
    // Division rounded up, so a last page that is only partly filled still counts. With pages of
    // 100 rows, for example, (1004 + 99) / 100 gives 11.
    const int pages = (1004 + RecordFinder::PageRows - 1) / RecordFinder::PageRows;
    QCOMPARE(pauses, pages);
    // Each page is read once: a finder that fetched row by row, or read a page again, would make
    // more calls.
    QCOMPARE(source->readRowsCalls, pages);
}

void TstGridLogic::layoutSurvivesRestart()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("KvelGrid.ini"));
    // The order, the widths, a hidden column and the lock are all set, so losing one of them makes
    // the comparison below fail.
    const GridLayout layout { .columns
        = { { .name = "Description", .width = 240, .visible = true }, { .name = "Code", .width = 90, .visible = true },
            { .name = "Price", .width = 70, .visible = false } },
        .locked = true };
    {
        IniFile ini(file);
        // Stands for a column the grid had at an earlier save. Saving must remove its section, or
        // old columns would pile up in the file.
        ini.writeString(QStringLiteral("ItemForm.Grid/Dropped"), QStringLiteral("Width"), QStringLiteral("5"));
        ini.writeString(QStringLiteral("Other"), QStringLiteral("Keep"), QStringLiteral("1"));
        SaveGridLayout(ini, QStringLiteral("ItemForm.Grid"), layout);
        ini.updateFile();
    }
    // A second IniFile reads what updateFile() wrote to disk, not what the first one held in
    // memory.
    const IniFile reread(file);
    QCOMPARE(LoadGridLayout(reread, QStringLiteral("ItemForm.Grid")), std::optional<GridLayout>(layout));
    QVERIFY(!reread.sectionExists(QStringLiteral("ItemForm.Grid/Dropped")));
    // Saving one grid's layout leaves sections that don't belong to it alone.
    QCOMPARE(reread.readString(QStringLiteral("Other"), QStringLiteral("Keep")), QStringLiteral("1"));
    // A grid that was never saved gives no layout at all, which a caller can tell from a saved
    // layout without columns.
    QVERIFY(!LoadGridLayout(reread, QStringLiteral("SupplierForm.Grid")).has_value());
}

void TstGridLogic::layoutMerge_data()
{
    QTest::addColumn<QStringList>("stored"); // "name:width", '-' before a hidden one
    QTest::addColumn<QStringList>("current");
    QTest::addColumn<QStringList>("merged");

    // The stored layout decides order, width and visibility; the current one decides which columns
    // exist.
    QTest::newRow("same columns, stored order")
        << QStringList { "C:30", "A:10", "-B:20" } << QStringList { "A:1", "B:2", "C:3" }
        << QStringList { "C:30", "A:10", "-B:20" };
    QTest::newRow("dropped column passed over")
        << QStringList { "C:30", "X:99", "A:10" } << QStringList { "A:1", "C:3" } << QStringList { "C:30", "A:10" };
    // N stands after A in the grid, so it goes after A wherever the stored order has put A, here
    // at the end.
    QTest::newRow("new column follows its neighbour")
        << QStringList { "C:30", "A:10" } << QStringList { "A:1", "N:5", "C:3" }
        << QStringList { "C:30", "A:10", "N:5" };
    // N has no column to its left in the grid, so it goes to the front, even before the stored
    // first column C.
    QTest::newRow("new first column stays first")
        << QStringList { "C:30", "A:10" } << QStringList { "N:5", "A:1", "C:3" }
        << QStringList { "N:5", "C:30", "A:10" };
    // Widths of zero or less are not taken over: 0 and -4 give way to the grid's 1 and 2.
    QTest::newRow("bad width kept from the grid")
        << QStringList { "A:0", "B:-4" } << QStringList { "A:1", "B:2" } << QStringList { "A:1", "B:2" };
    // Stored names find their columns whatever their case, and the result keeps the grid's
    // spelling.
    QTest::newRow("names ignore case") << QStringList { "b:20", "a:10" } << QStringList { "A:1", "B:2" }
                                       << QStringList { "B:20", "A:10" };
}

static GridLayout layoutOf(const QStringList& columns)
{
    GridLayout layout;
    for (QString c : columns) {
        // Only a leading minus means hidden: "-B:20" gives a hidden B of width 20, while "B:-4"
        // gives a visible B with width -4, which the bad width case needs.
        const bool hidden = c.startsWith(QLatin1Char('-'));
        if (hidden)
            c.remove(0, 1);
        layout.columns << ColumnLayout {
            .name = c.section(':', 0, 0), .width = c.section(':', 1).toInt(), .visible = !hidden
        };
    }
    return layout;
}

void TstGridLogic::layoutMerge()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, current);
    QFETCH(QStringList, merged);
    // The stored layout is the first argument and the grid's own the second; swapped, the grid's
    // order and widths would win.
    QCOMPARE(MergeGridLayout(layoutOf(stored), layoutOf(current)), layoutOf(merged));
}

void TstGridLogic::filterExpression_data()
{
    QTest::addColumn<QList<ColumnFilter>>("filters");
    QTest::addColumn<QString>("expression");

    const auto f = [](const char* field, FieldType type, const QString& text) {
        return ColumnFilter { .field = QString::fromLatin1(field), .type = type, .text = text };
    };
    // The % comes after the text only, so the filter matches beginnings and not text in the
    // middle.
    QTest::newRow("text begins with") << QList<ColumnFilter> { f("Description", FieldType::ShortString, "Ban") }
                                      << "[Description] Like 'Ban%'";
    // Each quote in the typed text is doubled, so the whole of it stays one string to search for
    // and its Or never becomes part of the condition.
    QTest::newRow("quote doubled") << QList<ColumnFilter> { f("Description", FieldType::ShortString,
        "it's' Or 'a'='a") } << "[Description] Like 'it''s'' Or ''a''=''a%'";
    // The typed operator is kept and the number written out with four decimals, so 12.5 becomes
    // 12.5000.
    QTest::newRow("number with comparison")
        << QList<ColumnFilter> { f("Price", FieldType::Currency, ">= 12.5") } << "[Price] >= 12.5000";
    QTest::newRow("number alone means equal")
        << QList<ColumnFilter> { f("Qty", FieldType::Int32, "-3") } << "[Qty] = -3.0000";
    // Typed as month/day/year and written as year-month-day in quotes. The operator needs no space
    // after it.
    QTest::newRow("date") << QList<ColumnFilter> { f("LastDate", FieldType::Date, "<3/1/2024") }
                          << "[LastDate] < '2024-03-01'";
    QTest::newRow("boolean") << QList<ColumnFilter> { f("Active", FieldType::Boolean, "no") } << "[Active] = False";
    // A filter of blanks only counts as empty, so Price adds neither a condition nor an extra And.
    // "T" is taken as True.
    QTest::newRow("several columns, empty ones left out")
        << QList<ColumnFilter> { f("Code", FieldType::ShortString, "A"), f("Price", FieldType::Currency, "  "),
               f("Active", FieldType::Boolean, "T") }
        << "[Code] Like 'A%' And [Active] = True";
    // No filters give an empty expression, not a condition that is always true.
    QTest::newRow("none") << QList<ColumnFilter> {} << "";
}

void TstGridLogic::filterExpression()
{
    QFETCH(QList<ColumnFilter>, filters);
    QFETCH(QString, expression);
    QCOMPARE(ColumnFilterExpression(filters), expression);
}

void TstGridLogic::filterRejectsBadValues_data()
{
    // The type travels as a plain int, which QTest can already store in a column, and is cast back
    // in the test.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The text has to be a number as a whole: the 12 at its start is not enough.
    QTest::newRow("number") << int(FieldType::Currency) << "12a"
                            << "'12a' is not a valid filter for F.";
    // There is no month 31, so the date is refused rather than carried over into a later year.
    QTest::newRow("date") << int(FieldType::Date) << "31/31/2024"
                          << "'31/31/2024' is not a valid filter for F.";
    QTest::newRow("boolean") << int(FieldType::Boolean) << "maybe"
                             << "'maybe' is not a valid filter for F.";
}

void TstGridLogic::filterRejectsBadValues()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        // The field is called F because the expected messages name the field after the typed text.
        ColumnFilterExpression({ ColumnFilter { .field = "F", .type = FieldType(type), .text = text } });
        QFAIL("no exception");
    } catch (const Exception& e) {
        QCOMPARE(e.message(), message);
    }
}

void TstGridLogic::exportText()
{
    QTemporaryDir dir;
    auto source = itemSource();
    const QString written = ExportGridToText(*source, ExportColumns, dir.filePath(QStringLiteral("Grid.dat")));
    // The given ".dat" is replaced, so a caller must use the returned path to find the file.
    QCOMPARE(written, dir.filePath(QStringLiteral("Grid.txt")));
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Each column but the last is as wide as its longest heading or cell plus one space: "Banana
    // <bread> & jam" has 20 characters, so Description takes 21. The è counts as one character
    // though UTF-8 stores it in two bytes. A row without a date still ends with the space after
    // its price.
    QCOMPARE(QString::fromUtf8(file.readAll()),
        QStringLiteral("Item Code Description          Price Last Sold\r\n"
                       "A100      Apple pie            4.50  3/1/2024\r\n"
                       "B200      Banana <bread> & jam 12.99 \r\n"
                       "C300      Cherry crème tart    -0.05 12/25/2024\r\n"
                       "D400      Dried banana chips   3.00  \r\n"));
}

void TstGridLogic::exportHtmlParsed()
{
    QTemporaryDir dir;
    auto source = itemSource();
    const QString written = ExportGridToHtml(*source, ExportColumns, dir.filePath(QStringLiteral("Grid.htm")));
    QCOMPARE(written, dir.filePath(QStringLiteral("Grid.html")));
    // The parser turns entities back into characters and collects the text inside td and th, so
    // the script prints what a browser would show, one line for each table row.
    const char* script = R"(
import sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(); self.rows = []; self.cell = None
    def handle_starttag(self, tag, attrs):
        if tag == 'tr': self.rows.append([])
        if tag in ('td', 'th'): self.cell = ''
    def handle_endtag(self, tag):
        if tag in ('td', 'th'): self.rows[-1].append(self.cell); self.cell = None
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read())
for r in p.rows: print('|'.join(r))
)";
    // The skip comes after the export and the check of its name, so those are tested even where
    // Python is absent.
    KVEL_SKIP_WITHOUT_TOOL("python3");
    const TestTools::ToolRun python = TestTools::python(QString::fromLatin1(script), {written});
    KVEL_VERIFY_TOOL(python);
    const QString out = QString::fromUtf8(python.out);
    // "<bread>" comes back only if it was escaped; written as it stands, it would be read as a tag
    // and drop out of the text. The bar at the end of B200 shows that an empty date still has its
    // cell.
    QCOMPARE(out,
        QStringLiteral("Item Code|Description|Price|Last Sold\n"
                       "A100|Apple pie|4.50|3/1/2024\n"
                       "B200|Banana <bread> & jam|12.99|\n"
                       "C300|Cherry crème tart|-0.05|12/25/2024\n"
                       "D400|Dried banana chips|3.00|\n"));
}

// Prints the row count, the first five rows and, in a longer sheet, the last one. The N: and T:
// marks tell a number cell from the rest, which the values alone would not show.
static const char* const XlrdDump = R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
sheet = book.sheet_by_index(0)
print(sheet.nrows)
for r in list(range(min(sheet.nrows, 5))) + ([sheet.nrows - 1] if sheet.nrows > 5 else []):
    cells = []
    for c in sheet.row(r):
        cells.append(('N:%g' % c.value) if c.ctype == xlrd.XL_CELL_NUMBER else 'T:' + c.value)
    print('|'.join(cells))
)";

void TstGridLogic::exportExcelReadByXlrd()
{
    QTemporaryDir dir;
    auto source = itemSource();
    const QString written = ExportGridToExcel(*source, ExportColumns, dir.filePath(QStringLiteral("Grid.xls")));
    KVEL_SKIP_WITHOUT_TOOL("python3");
    const TestTools::ToolRun python = TestTools::python(QString::fromLatin1(XlrdDump), {written});
    KVEL_VERIFY_TOOL(python);
    const QString out = QString::fromUtf8(python.out);
    // Prices arrive as numbers, so Excel can add them up, while dates arrive as the text shown in
    // the grid. %g drops closing zeros, so 3.00 prints as 3.
    QCOMPARE(out,
        QStringLiteral("5\n"
                       "T:Item Code|T:Description|T:Price|T:Last Sold\n"
                       "T:A100|T:Apple pie|N:4.5|T:3/1/2024\n"
                       "T:B200|T:Banana <bread> & jam|N:12.99|T:\n"
                       "T:C300|T:Cherry crème tart|N:-0.05|T:12/25/2024\n"
                       "T:D400|T:Dried banana chips|N:3|T:\n"));
}

// The cell records of a worksheet: (row, column) of each LABEL and NUMBER record, read record by
// record (xlrd reads such sheets only up to row 16,383).
static QList<std::pair<int, int>> sheetCells(const QString& fileName)
{
    QFile file(fileName);
    // A file that can't be opened gives an empty list, which then fails the caller's check of the
    // cell count.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QList<std::pair<int, int>> cells;
    // Each record starts with two bytes of type and two of length, so the loop goes on only while
    // a whole header is left.
    for (qsizetype at = 0; at + 4 <= bytes.size();) {
        const quint16 type = qFromLittleEndian<quint16>(bytes.constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(bytes.constData() + at + 2);
        // In both kinds the record's data begins with the row and then the column, two bytes each,
        // right after the header.
        if (type == 0x0204 || type == 0x0203)
            cells << std::pair<int, int>(qFromLittleEndian<quint16>(bytes.constData() + at + 4),
                qFromLittleEndian<quint16>(bytes.constData() + at + 6));
        // The length leaves out the header, so a record with 14 bytes of data is 18 bytes long.
        // Adding the 4 also moves past records without data, which would otherwise hold the loop
        // in place.
        at += 4 + length;
    }
    return cells;
}

void TstGridLogic::exportExcelStopsAtSheetLimit()
{
    QTemporaryDir dir;
    // The four fixed rows come on top, so 4 is taken off to reach exactly 70,000.
    auto source = itemSource(70000 - 4);
    // This call only makes the question's text. The export below is run without asking and has to
    // keep to the limit by itself.
    QCOMPARE(ExcelOverflowMessage(source->recordCount()),
        QStringLiteral("The grid holds 70,000 records, but an Excel sheet holds at most 65,534.\n"
                       "Export only the first 65,534 records?"));
    const QString written = ExportGridToExcel(*source, ExportColumns, dir.filePath(QStringLiteral("Big")));
    QCOMPARE(written, dir.filePath(QStringLiteral("Big.xls")));
    const auto cells = sheetCells(written);
    // The heading and 65,534 records make 65,535 rows of four cells, 262,140 in all. Filler rows
    // have no date, so the total holds only if an empty value is written as a cell too.
    QCOMPARE(cells.size(), 4 * 65535);
    // Rows count from 0 with the heading first, so the last record is in row 65534, and column 3
    // is Last Sold.
    QVERIFY(cells.last() == std::make_pair(65534, 3));
}

void TstGridLogic::exportFailureLeavesNoFile()
{
    QTemporaryDir dir;
    auto source = itemSource();
    // The folder "missing" is never created, so the file can't be opened for writing.
    const QString target = dir.filePath(QStringLiteral("missing/Grid.txt"));
    try {
        ExportGridToText(*source, ExportColumns, target);
        QFAIL("no exception");
    } catch (const Exception& e) {
        // The message gives the full path, so the user can see which place was refused.
        QCOMPARE(e.message(), QStringLiteral("Unable to write to ") + target);
    }
    QVERIFY(!QFile::exists(target));
}

// Nothing here opens a window, so the tests run with a core application and need no display.
QTEST_GUILESS_MAIN(TstGridLogic)
#include "tst_gridlogic.moc"
