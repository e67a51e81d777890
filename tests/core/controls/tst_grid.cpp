// The grid on screen (offscreen): type-ahead through keys, the popup menu's commands, column layouts
// across a restart, filters, exports through the menu, and the bound on rows held.
#include "Currency.h"
#include "IniFile.h"
#include "MemoryCursorSource.h"
#include "ScriptedDialogAnswerer.h"
#include "TdcxGrid.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives a shown grid over a small in-memory table and checks both what the grid displays and what
// it asks of its cursor. fruitSource builds the data, GridFixture puts a grid and a status label
// over it, and each test builds its own fixture, so no cursor or layout state passes between
// tests. Keys, header signals, menu commands and direct calls go in; the cursor's position, sort,
// filter text and counters, the model's cells and the exported files are read back. Where a
// message or question is expected, a ScriptedDialogAnswerer is created before the step that brings
// it up.
std::unique_ptr<MemoryCursorSource> fruitSource(int fillerRows = 0)
{
    // The four prices add up to 1.20 + 0.45 + 99.00 + 8.00 = 108.65, the footer sum checked below.
    // By code the rows run APPLE, BANANA, BANJO, CHERRY; by quantity they run 5, 17, 120, 1300.
    QList<QVariantList> rows {
        { QStringLiteral("APPLE"), QStringLiteral("Red apple"), QVariant::fromValue(Currency::fromCents(120)), 17 },
        { QStringLiteral("BANANA"), QStringLiteral("Yellow banana"), QVariant::fromValue(Currency::fromCents(45)), 5 },
        { QStringLiteral("BANJO"), QStringLiteral("Not a fruit"), QVariant::fromValue(Currency::fromCents(9900)),
            1300 },
        { QStringLiteral("CHERRY"), QStringLiteral("Dark cherry"), QVariant::fromValue(Currency::fromCents(800)), 120 },
    };
    // Filler codes run from Z0000000 and quantities from 2000, so fillers come after the four
    // fruit rows under either index and leave their positions alone.
    for (int i = 0; i < fillerRows; ++i)
        rows << QVariantList { QStringLiteral("Z%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("filler"),
            QVariant::fromValue(Currency::fromCents(1)), 2000 + i };
    auto source = std::make_unique<MemoryCursorSource>(
        QList<MemoryCursorSource::Column> { { "Code", FieldType::ShortString },
            { "Description", FieldType::ShortString }, { "Price", FieldType::Currency }, { "Qty", FieldType::Int32 } },
        rows);
    // Added first, so this index is in force when a test starts.
    source->addIndex(QStringLiteral("By Code"), { QStringLiteral("Code") });
    source->addIndex(QStringLiteral("By Qty"), { QStringLiteral("Qty") });
    return source;
}

// The tests name columns by their place here, 0 to 3. Code and Qty have captions that differ from
// their fields, which shows whether a text was built from the one or the other. Price alone has a
// footer sum.
const QList<GridColumn> FruitColumns {
    { .field = "Code", .caption = "Item Code", .type = FieldType::ShortString, .width = 90 },
    { .field = "Description", .caption = "Description", .type = FieldType::ShortString, .width = 200 },
    { .field = "Price", .caption = "Price", .type = FieldType::Currency, .width = 70, .summary = FooterSummary::Sum },
    { .field = "Qty", .caption = "Quantity", .type = FieldType::Int32, .width = 60 },
};

// Members are destroyed in reverse order, so the grid goes before the label and the source it was
// given pointers to. Keep the grid declared last.
struct GridFixture {
    explicit GridFixture(int fillerRows = 0)
        : source(fruitSource(fillerRows))
    {
        grid.resize(600, 300);
        grid.setStatusPanel(&status);
        grid.setSource(source.get(), FruitColumns);
        grid.show();
        // The tests send keys and clicks by screen position, so the window has to be up before
        // they start.
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
    }
    QString currentCode() const { return source->value("Code").toString(); }

    std::unique_ptr<MemoryCursorSource> source;
    QLabel status;
    TdcxGrid grid;
};

// Field names from left to right as shown. Moving a section changes only its visual place, so each
// visual place is mapped back to its column number before the field is looked up.
QStringList visualOrder(const TdcxGrid& grid)
{
    QStringList names;
    for (int v = 0; v < grid.horizontalHeader()->count(); ++v)
        names << grid.gridModel()->columns().at(grid.horizontalHeader()->logicalIndex(v)).field;
    return names;
}

} // namespace

// Qt Test runs each private slot as one test, so a new test has to be declared here as well as
// defined.
class TstGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typeAheadFromKeys();
    void typeAheadOnNumericKey();
    void navigationEndsSearch();
    void searchFailureIsShown();
    void enterOpensRecord();
    void lockSurvivesRestart();
    void resetBringsBackFirstLayout();
    void menuChecks();
    void loadAllSortsInTheDatabase();
    void cursorFailuresAreShown();
    void columnFilters();
    void computedColumns();
    void exportsThroughMenu();
    void excelOverflowAsks();
    void rowsHeldStayBounded();
    void rowColoursByValues();
};

void TstGrid::typeAheadFromKeys()
{
    GridFixture f;
    // Typed in small letters; the search text and the status panel show capitals.
    QTest::keyClicks(&f.grid, QStringLiteral("banj"));
    QCOMPARE(f.currentCode(), QStringLiteral("BANJO"));
    // Position 2 by code, after APPLE and BANANA: the grid's current row follows the cursor.
    QCOMPARE(f.grid.currentIndex().row(), 2);
    QCOMPARE(f.status.text(), QStringLiteral("Search by: BANJ"));
    QTest::keyClick(&f.grid, 'x'); // nothing begins with BANJX
    QCOMPARE(f.grid.searchText(), QStringLiteral("BANJ"));
    QCOMPARE(f.currentCode(), QStringLiteral("BANJO"));
    // One Backspace for each letter of BANJ; removing the last one ends the search and clears the
    // panel.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&f.grid, Qt::Key_Backspace);
    QCOMPARE(f.grid.searchText(), QString());
    QCOMPARE(f.status.text(), QString());
}

void TstGrid::typeAheadOnNumericKey()
{
    GridFixture f;
    QList<GridColumn> columns = FruitColumns;
    // Works on a copy, with the key of the By Qty index moved to the first column.
    std::swap(columns[0], columns[3]); // the quantity first
    f.source->setIndexName(QStringLiteral("By Qty"));
    f.grid.setSource(f.source.get(), columns);
    // The letter is refused on a numeric key, so the search text stays at 1.
    QTest::keyClicks(&f.grid, QStringLiteral("1a"));
    QCOMPARE(f.grid.searchText(), QStringLiteral("1"));
    // Quantities are matched by their leading digits: 5 is passed over and 17 is the first to
    // begin with 1.
    QCOMPARE(f.source->value("Qty").toInt(), 17);
    QTest::keyClick(&f.grid, '3');
    // 13 goes on to 1300, the only quantity beginning with those digits, and not to 17, the next
    // larger number.
    QCOMPARE(f.source->value("Qty").toInt(), 1300);
    QCOMPARE(f.grid.currentIndex().row(), 3);
}

void TstGrid::navigationEndsSearch()
{
    GridFixture f;
    QTest::keyClicks(&f.grid, QStringLiteral("b"));
    QCOMPARE(f.currentCode(), QStringLiteral("BANANA"));
    // Taken after the typing, so the difference below counts only what the Down key caused.
    const int scrolls = f.source->afterScrollCalls;
    QTest::keyClick(&f.grid, Qt::Key_Down);
    QCOMPARE(f.grid.searchText(), QString());
    QCOMPARE(f.status.text(), QString());
    QCOMPARE(f.currentCode(), QStringLiteral("BANJO"));
    QCOMPARE(f.source->afterScrollCalls, scrolls + 1); // the window follows the grid's move
    // Starts a second search, so that the click has one to end.
    QTest::keyClicks(&f.grid, QStringLiteral("c"));
    // Cells are drawn on the viewport and visualRect is in its coordinates, so the click goes
    // there and not to the grid itself.
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.grid.visualRect(f.grid.model()->index(0, 0)).center());
    QCOMPARE(f.grid.searchText(), QString());
    QCOMPARE(f.currentCode(), QStringLiteral("APPLE"));
}

void TstGrid::searchFailureIsShown()
{
    GridFixture f;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // findNearest now throws before it moves, so the record must still be APPLE afterwards.
    f.source->failFind = true;
    QTest::keyClick(&f.grid, 'b');
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).text, QStringLiteral("conversion failed"));
    // The letter whose search failed is not kept in the search text.
    QCOMPARE(f.grid.searchText(), QString());
    QCOMPARE(f.currentCode(), QStringLiteral("APPLE"));
}

void TstGrid::enterOpensRecord()
{
    GridFixture f;
    // Return is expected to send the same signal as a double click, so one handler can serve both.
    QSignalSpy opened(&f.grid, &QAbstractItemView::doubleClicked);
    QTest::keyClick(&f.grid, Qt::Key_Return);
    QCOMPARE(opened.count(), 1);
}

void TstGrid::lockSurvivesRestart()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("KvelGrid.ini"));
    {
        // The inner block destroys the first grid before the second is built; only the ini file
        // links the two.
        GridFixture f;
        // moveSection takes visual places, while resizeSection and setColumnHidden take column
        // numbers. After the move, section 1 is still Description although it now stands third.
        f.grid.horizontalHeader()->moveSection(2, 0); // Price first
        f.grid.horizontalHeader()->resizeSection(1, 333);
        f.grid.setColumnHidden(3, true);
        f.grid.runMenuCommand(TdcxGrid::LockTag);
        IniFile ini(file);
        f.grid.storeLayout(ini, QStringLiteral("ItemForm.Grid"));
        ini.updateFile();
    }
    GridFixture again;
    again.grid.restoreLayout(IniFile(file), QStringLiteral("ItemForm.Grid"));
    QVERIFY(again.grid.locked());
    // A restored lock has to reach the header as well as the flag: sections can be neither moved
    // nor resized by the user.
    QVERIFY(!again.grid.horizontalHeader()->sectionsMovable());
    QCOMPARE(again.grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(visualOrder(again.grid), (QStringList { "Price", "Code", "Description", "Qty" }));
    QCOMPARE(again.grid.horizontalHeader()->sectionSize(1), 333);
    QVERIFY(again.grid.isColumnHidden(3));
}

void TstGrid::resetBringsBackFirstLayout()
{
    GridFixture f;
    // The layout as setSource left it, before any change by the user.
    const GridLayout first = f.grid.currentLayout();
    f.grid.horizontalHeader()->moveSection(0, 3);
    f.grid.horizontalHeader()->resizeSection(0, 17);
    f.grid.setColumnHidden(1, true);
    // Makes sure the comparison notices the changes; otherwise the equality after the reset would
    // prove nothing.
    QVERIFY(f.grid.currentLayout() != first);
    f.grid.runMenuCommand(TdcxGrid::ResetTag);
    QCOMPARE(f.grid.currentLayout(), first);
    QCOMPARE(visualOrder(f.grid), (QStringList { "Code", "Description", "Price", "Qty" }));
}

void TstGrid::menuChecks()
{
    GridFixture f;
    QStringList captions;
    QList<int> tags;
    for (QAction* a : f.grid.popupMenu()->actions()) {
        // Separators have no caption of their own, so they are listed as a dash to keep their
        // place in the comparison.
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        tags << a->data().toInt();
    }
    QCOMPARE(captions,
        (QStringList { "Load All Records", "Column Filtering", "Lock Column View", "Reset Columns Defaults", "-",
            "Export to Text File", "Export to Excel File", "Export to HTML File" }));
    // The tags run from -1 to -7 in menu order; the separator carries the largest int and uses up
    // no number.
    QCOMPARE(tags, (QList<int> { -1, -2, -3, -4, std::numeric_limits<int>::max(), -5, -6, -7 }));
    f.grid.setAllLoaded(true);
    f.grid.setLocked(true);
    // The menu is not opened here, so its check marks are brought up to date by a direct call
    // before they are read.
    f.grid.updateMenuChecks();
    const auto actions = f.grid.popupMenu()->actions();
    QVERIFY(actions.at(0)->isChecked());
    // Filtering was not switched on, so its mark must stay off between the two that are set.
    QVERIFY(!actions.at(1)->isChecked());
    QVERIFY(actions.at(2)->isChecked());
}

void TstGrid::loadAllSortsInTheDatabase()
{
    GridFixture f;
    QVERIFY(!f.grid.footerVisible());
    f.grid.runMenuCommand(TdcxGrid::LoadAllTag);
    QVERIFY(f.grid.allLoaded());
    QVERIFY(f.grid.isSortingEnabled());
    QVERIFY(f.source->sortOrder.isEmpty()); // no sort until a column is chosen
    QVERIFY(f.grid.footerVisible());
    // The sum over all four rows: 1.20 + 0.45 + 99.00 + 8.00.
    QCOMPARE(f.grid.footerText(2), QStringLiteral("108.65"));
    f.grid.sortByColumn(2, Qt::DescendingOrder);
    QCOMPARE(f.source->sortOrder.size(), 1);
    QCOMPARE(f.source->sortOrder.first().field, QStringLiteral("Price"));
    QVERIFY(f.source->sortOrder.first().descending);
    // BANJO has the highest price, 99.00, so it leads in descending order.
    QCOMPARE(f.grid.model()->index(0, 0).data().toString(), QStringLiteral("BANJO"));
    // Type-ahead now takes the first record from the top whose key begins with the text.
    QTest::keyClicks(&f.grid, QStringLiteral("ba"));
    QCOMPARE(f.currentCode(), QStringLiteral("BANJO"));
    // The same command switches loading off again, which drops the sort and the footer and brings
    // back index order.
    f.grid.runMenuCommand(TdcxGrid::LoadAllTag);
    QVERIFY(!f.grid.allLoaded());
    QVERIFY(f.source->sortOrder.isEmpty());
    QVERIFY(!f.grid.footerVisible());
    QCOMPARE(f.grid.model()->index(0, 0).data().toString(), QStringLiteral("APPLE"));
}

void TstGrid::cursorFailuresAreShown()
{
    // The cursor fails under the footer sum, the sort and a reload: each failure shows its message once
    // and the grid goes on with what it had, working again once the cursor does.
    GridFixture f;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    f.grid.runMenuCommand(TdcxGrid::LoadAllTag);
    QCOMPARE(f.grid.footerText(2), QStringLiteral("108.65"));

    f.source->failSum = true;
    // The announcement makes the grid work out its footer again, and the sum now throws.
    Q_EMIT f.source->changed();
    // A sum that failed leaves the footer cell empty instead of showing the old figure.
    QCOMPARE(f.grid.footerText(2), QString());
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().last().caption, QStringLiteral("Error"));
    QCOMPARE(user.requests().last().text, QStringLiteral("Table Items cannot be summed"));
    f.source->failSum = false;
    QTest::qWait(0); // a new turn of the message loop: the next failure shows again

    f.source->failSort = true;
    f.grid.sortByColumn(2, Qt::DescendingOrder);
    QCOMPARE(user.requests().size(), 2);
    QCOMPARE(user.requests().last().text, QStringLiteral("Table Items cannot be sorted"));
    // The source throws before it takes the new sort, so the rows are still in index order with
    // APPLE first.
    QCOMPARE(f.grid.model()->index(0, 0).data().toString(), QStringLiteral("APPLE"));
    f.source->failSort = false;
    QTest::qWait(0);

    f.source->failCount = true;
    Q_EMIT f.source->changed();
    // With no count to go by, the model shows no rows until the next successful reload.
    QCOMPARE(f.grid.model()->rowCount(), 0);
    QCOMPARE(user.requests().size(), 3); // the footer and the current row after it are not shown again
    QCOMPARE(user.requests().last().text, QStringLiteral("Table Items cannot be counted"));
    f.source->failCount = false;

    // A reload that succeeds shows no message, so no new turn of the message loop is needed before
    // it.
    Q_EMIT f.source->changed();
    QCOMPARE(f.grid.model()->rowCount(), 4);
    QCOMPARE(f.grid.footerText(2), QStringLiteral("108.65"));
    // The sort that failed above is asked for again and now goes through.
    f.grid.sortByColumn(2, Qt::DescendingOrder);
    QCOMPARE(f.grid.model()->index(0, 0).data().toString(), QStringLiteral("BANJO"));
    // Still three: neither the reload nor the sort brought up another message.
    QCOMPARE(user.requests().size(), 3);
}

void TstGrid::columnFilters()
{
    GridFixture f;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // Double-clicking a header does nothing until filtering is on.
    Q_EMIT f.grid.horizontalHeader()->sectionDoubleClicked(1);
    QCOMPARE(user.requests().size(), 0);
    f.grid.runMenuCommand(TdcxGrid::FilterTag);
    // The answer is set up first, because the question is asked and answered within the signal
    // below.
    user.enter(QStringLiteral("Yel"));
    Q_EMIT f.grid.horizontalHeader()->sectionDoubleClicked(1);
    QCOMPARE(user.requests().at(0).text, QStringLiteral("Show the records whose Description is:"));
    // Plain text on a text column becomes a match on the beginning of the value.
    QCOMPARE(f.source->filterExpression, QStringLiteral("[Description] Like 'Yel%'"));
    // The filter in force is shown in the header, after the caption.
    QCOMPARE(f.grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Description (Yel)"));
    f.grid.setColumnFilter(2, QStringLiteral(">5"));
    // The leading > is kept as the operator and 5 is read as a currency, written with four
    // decimals. Filters on several columns are joined with And.
    QCOMPARE(f.source->filterExpression, QStringLiteral("[Description] Like 'Yel%' And [Price] > 5.0000"));
    // A value the column cannot read is refused; the filters in force stay.
    f.grid.setColumnFilter(3, QStringLiteral("lots"));
    // The message names the field, Qty, while the header goes by the caption, Quantity.
    QCOMPARE(user.requests().last().text, QStringLiteral("'lots' is not a valid filter for Qty."));
    QCOMPARE(f.source->filterExpression, QStringLiteral("[Description] Like 'Yel%' And [Price] > 5.0000"));
    QCOMPARE(f.grid.model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Quantity"));
    // Switching filtering off clears the filters of all columns and takes their texts out of the
    // headers.
    f.grid.runMenuCommand(TdcxGrid::FilterTag);
    QCOMPARE(f.source->filterExpression, QString());
    QCOMPARE(f.grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Description"));
}

void TstGrid::computedColumns()
{
    QTemporaryDir dir;
    GridFixture f;
    // "Stock" blanks the quantity of the codes beginning with B; "Offer" shows the price or, for a large
    // quantity, its half, with a dollar sign, and filters and sorts on the price; "Kind" names the
    // quantity and has no field.
    QList<GridColumn> columns = FruitColumns;
    // The values reach compute in the order of sourceFields: here the code is at 0 and the
    // quantity at 1.
    columns << GridColumn { .field = "Stock", .caption = "Stock", .type = FieldType::Int32,
        .sourceFields = { "Code", "Qty" },
        .compute = [](const QVariantList& v) { return v.at(0).toString().startsWith(u'B') ? QVariant() : v.at(1); } };
    // Here the quantity comes first and the price second. The display function only shapes the
    // text; the cell's value stays a currency.
    columns << GridColumn { .field = "Offer", .caption = "Offer", .type = FieldType::Currency,
        .sourceFields = { "Qty", "Price" },
        .compute = [](const QVariantList& v) {
            const Currency price = v.at(1).value<Currency>();
            // BANJO with 1300 pieces gives 99.00 / 2 = 49.50 and CHERRY with 120 gives 4.00; APPLE
            // with 17 keeps 1.20.
            return QVariant::fromValue(v.at(0).toInt() > 100 ? Currency::fromRaw(price.raw() / 2) : price);
        },
        .filterField = "Price",
        .display = [](const QVariant& v) -> QString { return QLatin1Char('$') + v.value<Currency>().toString(2); } };
    columns << GridColumn { .field = "Kind", .caption = "Kind", .sourceFields = { "Qty" },
        .compute = [](const QVariantList& v) { return v.at(0).toInt() > 100 ? QStringLiteral("Many") : QStringLiteral("Few"); } };
    // The fixture has already set a source and shown the grid, so the count starts afresh for the
    // new columns.
    f.source->readRowsCalls = 0;
    f.grid.setSource(f.source.get(), columns);
    QAbstractItemModel* m = f.grid.model();
    // The texts of one column from top to bottom, as the model gives them for display.
    const auto cells = [m](int column) {
        QStringList texts;
        for (int r = 0; r < m->rowCount(); ++r)
            texts << m->index(r, column).data().toString();
        return texts;
    };
    QCOMPARE(cells(4), (QStringList { "17", "", "", "120" }));
    QCOMPARE(cells(5), (QStringList { "$1.20", "$0.45", "$49.50", "$4.00" }));
    // The edit role gives the computed amount itself, without the dollar sign.
    QCOMPARE(m->index(2, 5).data(Qt::EditRole).value<Currency>(), Currency::fromCents(4950));
    QCOMPARE(cells(6), (QStringList { "Few", "Few", "Many", "Many" }));
    QCOMPARE(f.source->readRowsCalls, 1); // one page read for every column, computed or not

    ScriptedDialogAnswerer user;
    f.grid.runMenuCommand(TdcxGrid::FilterTag);
    f.grid.setColumnFilter(5, QStringLiteral(">5"));
    // The filter goes to the field named in filterField, so it tests the stored price and not the
    // halved one.
    QCOMPARE(f.source->filterExpression, QStringLiteral("[Price] > 5.0000"));
    f.grid.setColumnFilter(6, QStringLiteral("Many")); // no field to filter on
    QCOMPARE(f.source->filterExpression, QStringLiteral("[Price] > 5.0000"));
    Q_EMIT f.grid.horizontalHeader()->sectionDoubleClicked(6);
    // A column without a field to filter on does not even ask for a value.
    QCOMPARE(user.requests().size(), 0);
    f.grid.runMenuCommand(TdcxGrid::FilterTag);

    f.grid.runMenuCommand(TdcxGrid::LoadAllTag);
    f.grid.sortByColumn(5, Qt::AscendingOrder);
    QCOMPARE(f.source->sortOrder.size(), 1);
    // Sorting on Offer reaches the source as a sort on Price, since the source has no Offer field.
    QCOMPARE(f.source->sortOrder.first().field, QStringLiteral("Price"));
    // Switched off again so that the export below comes in code order and not by price.
    f.grid.runMenuCommand(TdcxGrid::LoadAllTag);

    // Leaves Code, Stock, Offer and Kind, the four columns expected in the file.
    for (int c = 1; c < 4; ++c)
        f.grid.setColumnHidden(c, true);
    f.grid.setSaveFileAsker([&](const QString& proposed, const QString&, const QString&) { return dir.filePath(proposed); });
    f.grid.runMenuCommand(TdcxGrid::TextTag);
    QFile text(dir.filePath(QStringLiteral("Grid.txt")));
    QVERIFY(text.open(QIODevice::ReadOnly));
    // Each column is as wide as its longest text or caption, plus a space between columns. Offer
    // takes six characters for $49.50, and the last column is not padded. Computed and formatted
    // texts are exported as shown.
    QCOMPARE(text.readAll(),
        QByteArray("Item Code Stock Offer  Kind\r\nAPPLE     17    $1.20  Few\r\nBANANA          $0.45  Few\r\n"
                   "BANJO           $49.50 Many\r\nCHERRY    120   $4.00  Many\r\n"));
}

void TstGrid::exportsThroughMenu()
{
    QTemporaryDir dir;
    GridFixture f;
    f.grid.horizontalHeader()->moveSection(3, 0); // Quantity shown first
    f.grid.setColumnHidden(1, true);
    QStringList asked;
    f.grid.setSaveFileAsker([&](const QString& proposed, const QString& filter, const QString& extension) {
        // Joins the proposed name, the filter and the extension, so one comparison covers all
        // three arguments of each call.
        asked << proposed + QLatin1Char('|') + filter + QLatin1Char('|') + extension;
        return dir.filePath(proposed);
    });
    f.grid.runMenuCommand(TdcxGrid::TextTag);
    f.grid.runMenuCommand(TdcxGrid::ExcelTag);
    f.grid.runMenuCommand(TdcxGrid::HtmlTag);
    QCOMPARE(asked,
        (QStringList {
            "Grid.txt|Text File (*.txt)|txt", "Grid.xls|Excel File (*.xls)|xls", "Grid.htm|html File (*.htm)|htm" }));
    QFile text(dir.filePath(QStringLiteral("Grid.txt")));
    QVERIFY(text.open(QIODevice::ReadOnly));
    // The export follows the order on screen and leaves out the hidden Description.
    QCOMPARE(text.readLine(), QByteArray("Quantity Item Code Price\r\n"));
    // Here 17 is padded to the eight characters of Quantity and APPLE to the nine of Item Code.
    QCOMPARE(text.readLine(), QByteArray("17       APPLE     1.20\r\n"));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Grid.xls"))));
    // The asker returned a name ending in .htm, but the file is written as .html.
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Grid.html"))));

    // Cancelling the save dialog writes nothing.
    f.grid.setSaveFileAsker([](const QString&, const QString&, const QString&) { return QString(); });
    // The earlier export is removed first, so a file found afterwards could only come from the
    // cancelled command.
    QFile::remove(dir.filePath(QStringLiteral("Grid.txt")));
    f.grid.runMenuCommand(TdcxGrid::TextTag);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Grid.txt"))));
}

void TstGrid::excelOverflowAsks()
{
    QTemporaryDir dir;
    // The 65,534 fillers and the four fruit rows are four more than the sheet limit in the
    // message.
    GridFixture f(65534); // 65,538 records
    f.grid.setSaveFileAsker(
        [&](const QString&, const QString&, const QString&) { return dir.filePath(QStringLiteral("Big.xls")); });
    ScriptedDialogAnswerer user;
    user.press('N');
    f.grid.runMenuCommand(TdcxGrid::ExcelTag);
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).text,
        QStringLiteral("The grid holds 65,538 records, but an Excel sheet holds at most 65,534.;"
                       "Export only the first 65,534 records?"));
    // Answering No writes no file at all, not even a shortened one.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Big.xls"))));
    // The command asks again each time, so the second run needs its own answer.
    user.press('Y');
    f.grid.runMenuCommand(TdcxGrid::ExcelTag);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Big.xls"))));
}

void TstGrid::rowsHeldStayBounded()
{
    GridFixture f(200000);
    QTest::keyClick(&f.grid, Qt::Key_End, Qt::ControlModifier);
    // 200,000 fillers and four fruit rows make 200,004 records, the last at position 200,003.
    QCOMPARE(f.grid.currentIndex().row(), 200003);
    QCOMPARE(f.source->currentRow(), 200003);
    // Jumps from the top in 200 steps of 1000, so that many separate stretches of the table come
    // into view.
    for (int i = 0; i < 200; ++i)
        f.grid.verticalScrollBar()->setValue(i * 1000);
    // Lets the outstanding repaints run, with the reads they cause, before the pages are counted.
    QApplication::processEvents();
    QVERIFY(f.grid.gridModel()->pagesHeld() <= GridModel::MaxPages);
}

// Rows coloured by values of a field the grid does not show; the rule stays over a new source and can
// be taken away.
void TstGrid::rowColoursByValues()
{
    GridFixture f;
    QList<GridColumn> columns = FruitColumns;
    // Qty is now known to the grid only through the colour rule below.
    columns.removeLast(); // the quantity is not shown
    // The rule gets its values in the order of the fields named: the quantity at 0, the code at 1.
    // It is set before the new source, to show that it outlasts the change.
    f.grid.setRowColours({QStringLiteral("Qty"), QStringLiteral("Code")}, [](const QVariantList& v) -> std::optional<RowColours> {
        if (v.at(0).toInt() > 100)
            return RowColours {.text = Qt::white, .background = Qt::darkGreen};
        if (v.at(1).toString() == QLatin1String("BANANA"))
            return RowColours {.background = Qt::yellow};
        // No colours of its own: the row is drawn as usual.
        return std::nullopt;
    });
    f.grid.setSource(f.source.get(), columns);
    const GridModel& m = *f.grid.gridModel();
    // The text and background colours of one row, as names that can be compared.
    const auto colours = [&m](int row) {
        return QStringList {m.data(m.index(row, 1), Qt::ForegroundRole).value<QColor>().name(),
                            m.data(m.index(row, 1), Qt::BackgroundRole).value<QColor>().name()};
    };
    // A colour that is not set comes back as an invalid QColor, so its name is what the tests
    // below expect for none.
    const QString none = QColor().name();
    QCOMPARE(colours(0), (QStringList {none, none}));                         // APPLE, 17
    // The rule gives BANANA a background only, so its text colour stays unset.
    QCOMPARE(colours(1), (QStringList {none, QColor(Qt::yellow).name()}));    // BANANA, 5
    QCOMPARE(colours(2), (QStringList {QColor(Qt::white).name(), QColor(Qt::darkGreen).name()})); // BANJO, 1300
    QCOMPARE(m.data(m.index(2, 0), Qt::DisplayRole).toString(), QStringLiteral("BANJO"));
    // The fields read for the rule add no columns: Code, Description and Price remain.
    QCOMPARE(m.columnCount(), 3);

    // An empty list and an empty function take the rule away.
    f.grid.setRowColours({}, {});
    QVERIFY(!m.data(m.index(2, 1), Qt::BackgroundRole).isValid());

    // A Boolean column shown as a check box.
    columns[1] = {.field = "Qty", .caption = "Many", .type = FieldType::Boolean, .checkBox = true};
    f.grid.setSource(f.source.get(), columns);
    const GridModel& b = *f.grid.gridModel();
    // The quantity 17 is read as a Boolean, and being other than zero it shows as checked.
    QCOMPARE(b.data(b.index(0, 1), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // A check box cell gives no text beside the box, and an ordinary cell gives no check state.
    QVERIFY(!b.data(b.index(0, 1), Qt::DisplayRole).isValid());
    QVERIFY(!b.data(b.index(0, 0), Qt::CheckStateRole).isValid());
}

// Supplies main(), which sets up the application and runs the slots of TstGrid. The moc file is
// included below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TstGrid)
#include "tst_grid.moc"
