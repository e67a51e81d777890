// The grid and the key searches over real cursors (SQLite, and PostgreSQL when the test cluster runs):
// type-ahead on text, numeric and date keys, the grid's sort and filters done by the database, the
// key search under a sort, the find scan, and an export read back.
#include "../db/TableFixture.h"
#include "Currency.h"
#include "GridExport.h"
#include "RecordFinder.h"
#include "SqlDialect.h"
#include "TableCursorSource.h"
#include "TdcxGrid.h"
#include "TypeAheadSearch.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <numeric>

namespace {

TableDictionary itemsDict()
{
    TableDictionary d;
    d.tableName = QStringLiteral("Items");
    d.fields = {
        { .name = "Code", .type = FieldType::ShortString, .size = 20, .required = true },
        { .name = "Description", .type = FieldType::ShortString, .size = 40 },
        { .name = "Price", .type = FieldType::Currency, .size = 16 },
        { .name = "Qty", .type = FieldType::Int32, .size = 10 },
        { .name = "LastDate", .type = FieldType::Date },
    };
    d.indexes = { { .name = "By Item Code",
                      .unique = true,
                      .keys = { { .field = "Code", .compare = KeyCompare::NoCaseStringSort } } },
        { .name = "By Qty", .keys = { { .field = "Qty" } } },
        { .name = "By Date", .keys = { { .field = "LastDate" } } } };
    return d;
}

struct Item {
    const char* code;
    const char* description;
    int cents;
    int qty;
    QDate lastDate;
};

const Item Items[] = {
    { .code = "apple", .description = "Red apple", .cents = 120, .qty = 5, .lastDate = QDate(2024, 1, 5) },
    { .code = "Banana", .description = "Yellow banana", .cents = 45, .qty = 17, .lastDate = QDate(2024, 3, 1) },
    { .code = "BANJO", .description = "Not a fruit", .cents = 9900, .qty = 120, .lastDate = QDate(2024, 12, 25) },
    { .code = "cherry", .description = "Dark cherry", .cents = 800, .qty = 1300, .lastDate = QDate(2024, 7, 14) },
};

// Rows of numbered items in one transaction: codes C00000, C00001, ..., descriptions of 101 values in a
// scattered order (so that a sort on them has ties) and the quantity qty(i).
void addNumberedItems(TestDatabase& tdb, Table& table, int rows, const std::function<int(int)>& qty)
{
    tdb.db().startTransaction();
    for (int i = 0; i < rows; ++i) {
        table.append();
        table.setValue("Code", QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')));
        table.setValue("Description", QStringLiteral("D%1").arg((i * 7) % 101, 3, 10, QLatin1Char('0')));
        table.setValue("Qty", qty(i));
        table.post();
    }
    tdb.db().commit();
}

struct SqlFixture {
    explicit SqlFixture(Backend backend, const QString& index = QStringLiteral("By Item Code"))
        : tdb(backend)
    {
        const QString name = tdb.create(itemsDict());
        table = tdb.open(name, index);
        for (const Item& item : Items) {
            table->append();
            table->setValue("Code", QString::fromLatin1(item.code));
            table->setValue("Description", QString::fromLatin1(item.description));
            table->fieldByName("Price").setAsCurrency(Currency::fromCents(item.cents));
            table->setValue("Qty", item.qty);
            table->setValue("LastDate", item.lastDate);
            table->post();
        }
        table->first();
        table->afterScroll = [this](Table&) { ++afterScrolls; };
        source = std::make_unique<TableCursorSource>(table.get());
    }
    QString code() const { return table->value("Code").toString(); }

    TestDatabase tdb;
    std::unique_ptr<Table> table;
    std::unique_ptr<TableCursorSource> source;
    int afterScrolls = 0;
};


// The code and description grid the type-ahead tests type into, shown.
void showCodesGrid(TdcxGrid& grid, CursorSource* source)
{
    grid.setSource(source,
        { { .field = "Code", .caption = "Item Code", .type = FieldType::ShortString },
            { .field = "Description", .caption = "Description", .type = FieldType::ShortString } });
    grid.resize(500, 300);
    grid.show();
}

} // namespace

class TstGridSql : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typeAhead_data();
    void typeAhead();
    void gridSortsAndFiltersInTheDatabase_data() { backendRows(); }
    void gridSortsAndFiltersInTheDatabase();
    void findAndExport_data() { backendRows(); }
    void findAndExport();
    void farRowsUnderSort_data() { backendRows(); }
    void farRowsUnderSort();
    void typeAheadKeepsTheCount_data() { backendRows(); }
    void typeAheadKeepsTheCount();
    void endsOfTheOrderNumbered_data() { backendRows(); }
    void endsOfTheOrderNumbered();
    void longListShownBeforeItIsCounted_data() { backendRows(); }
    void longListShownBeforeItIsCounted();
    void typeAheadShownBeforeItIsCounted_data();
    void typeAheadShownBeforeItIsCounted();

private:
    static void backendRows()
    {
        addBackendColumn();
        for (const auto& [name, b] : backends())
            QTest::newRow(name) << b;
    }
};

void TstGridSql::typeAhead_data()
{
    addBackendColumn();
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("keyField");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("searchText");
    QTest::addColumn<QString>("code");
    struct Case {
        const char* name;
        const char* index;
        const char* field;
        const char* typed;
        const char* text;
        const char* code;
    };
    const Case cases[] = {
        { "text ignores case", "By Item Code", "Code", "banj", "BANJ", "BANJO" },
        { "text unmatched letter", "By Item Code", "Code", "bq", "B", "Banana" },
        { "number lands on smallest", "By Qty", "Qty", "1", "1", "Banana" },
        { "number 13", "By Qty", "Qty", "13", "13", "cherry" },
        { "number none", "By Qty", "Qty", "9", "", "apple" },
        { "date", "By Date", "LastDate", "7/1/2024", "7/1/2024", "cherry" },
    };
    for (const auto& [name, b] : backends())
        for (const Case& c : cases)
            QTest::addRow("%s: %s", name, c.name) << b << c.index << c.field << c.typed << c.text << c.code;
}

void TstGridSql::typeAhead()
{
    QFETCH(Backend, backend);
    QFETCH(QString, index);
    QFETCH(QString, keyField);
    QFETCH(QString, typed);
    QFETCH(QString, searchText);
    QFETCH(QString, code);
    SKIP_WITHOUT_BACKEND(backend);
    SqlFixture f(backend, index);
    TypeAheadSearch search(f.source.get());
    search.setKeyField(keyField);
    for (QChar ch : typed)
        search.typeChar(ch);
    QCOMPARE(search.searchText(), searchText);
    QCOMPARE(f.code(), code);
    QCOMPARE(f.afterScrolls, typed.size()); // once per key, whatever the look-ups
}

void TstGridSql::gridSortsAndFiltersInTheDatabase()
{
    QFETCH(Backend, backend);
    SKIP_WITHOUT_BACKEND(backend);
    SqlFixture f(backend);
    QLabel status;
    TdcxGrid grid;
    grid.setStatusPanel(&status);
    grid.setSource(f.source.get(),
        { { .field = "Code", .caption = "Item Code", .type = FieldType::ShortString },
            { .field = "Description", .caption = "Description", .type = FieldType::ShortString },
            { .field = "Price", .caption = "Price", .type = FieldType::Currency, .summary = FooterSummary::Sum } });
    grid.resize(500, 300);
    grid.show();
    QCOMPARE(grid.model()->rowCount(), 4);
    QCOMPARE(grid.model()->index(2, 0).data().toString(), QStringLiteral("BANJO"));

    grid.runMenuCommand(TdcxGrid::LoadAllTag);
    QCOMPARE(grid.footerText(2), QStringLiteral("108.65"));
    QSignalSpy reloads(grid.model(), &QAbstractItemModel::modelReset);
    grid.sortByColumn(2, Qt::DescendingOrder);
    // One reload for the new order (each counts the rows and sums the footer over the whole table).
    QCOMPARE(reloads.size(), 1);
    QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("BANJO"));
    QCOMPARE(grid.model()->index(3, 0).data().toString(), QStringLiteral("Banana"));

    // Under the price sort, the first record from the top beginning with "B".
    QTest::keyClicks(&grid, QStringLiteral("b"));
    QCOMPARE(f.code(), QStringLiteral("BANJO"));
    QCOMPARE(grid.currentIndex().row(), 0);
    QCOMPARE(status.text(), QStringLiteral("Search by: B"));

    grid.runMenuCommand(TdcxGrid::FilterTag);
    grid.setColumnFilter(1, QStringLiteral("Dark"));
    QCOMPARE(grid.model()->rowCount(), 1);
    QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("cherry"));
    QCOMPARE(grid.footerText(2), QStringLiteral("8.00")); // the footer follows the filter
    grid.setColumnFilter(1, QString());
    grid.setColumnFilter(2, QStringLiteral("<= 8"));
    QCOMPARE(grid.model()->rowCount(), 3);
    QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("cherry")); // still by price, descending
    grid.runMenuCommand(TdcxGrid::FilterTag);
    grid.runMenuCommand(TdcxGrid::LoadAllTag);
    QCOMPARE(grid.model()->rowCount(), 4);
    QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("apple"));

    // A range narrows the footer's sum as it narrows the rows.
    f.table->setRange({QStringLiteral("b")}, {QStringLiteral("bz")});
    grid.runMenuCommand(TdcxGrid::LoadAllTag);
    QCOMPARE(grid.model()->rowCount(), 2);
    QCOMPARE(grid.footerText(2), QStringLiteral("99.45"));
}

void TstGridSql::findAndExport()
{
    QFETCH(Backend, backend);
    SKIP_WITHOUT_BACKEND(backend);
    SqlFixture f(backend);
    RecordFinder finder(*f.source);
    QCOMPARE(finder.find(QStringLiteral("CHERRY"), true), FindOutcome::Found);
    QCOMPARE(f.code(), QStringLiteral("cherry"));
    QCOMPARE(finder.find(QStringLiteral("99.00"), false), FindOutcome::Found);
    QCOMPARE(f.code(), QStringLiteral("BANJO"));
    QCOMPARE(f.afterScrolls, 0); // the find dialog posts a refresh instead

    QTemporaryDir dir;
    const QString written = ExportGridToText(*f.source,
        { { .field = "Code", .caption = "Code", .type = FieldType::ShortString },
            { .field = "Qty", .caption = "Qty", .type = FieldType::Int32 },
            { .field = "Price", .caption = "Price", .type = FieldType::Currency },
            { .field = "LastDate", .caption = "Sold", .type = FieldType::Date } },
        dir.filePath(QStringLiteral("Grid.txt")));
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()),
        QStringLiteral("Code   Qty  Price Sold\r\n"
                       "apple  5    1.20  1/5/2024\r\n"
                       "Banana 17   0.45  3/1/2024\r\n"
                       "BANJO  120  99.00 12/25/2024\r\n"
                       "cherry 1300 8.00  7/14/2024\r\n"));
}

void TstGridSql::farRowsUnderSort()
{
    QFETCH(Backend, backend);
    SKIP_WITHOUT_BACKEND(backend);
    TestDatabase tdb(backend);
    const QString name = tdb.create(itemsDict());
    auto table = tdb.open(name, QStringLiteral("By Item Code"));
    constexpr int Rows = 3000;
    addNumberedItems(tdb, *table, Rows, [](int i) { return i; });
    const QList<SortField> order { SortField { .field = "Description", .descending = true } };
    auto direct = tdb.open(name, QStringLiteral("By Item Code"));
    direct->setSortOrder(order);

    TableCursorSource source(table.get());
    source.setSortOrder(order);
    const QStringList fields { "Code", "Description" };
    // The order worked out apart from any cursor: descriptions downwards, equal ones in the order the
    // rows were written.
    QList<int> written(Rows);
    std::iota(written.begin(), written.end(), 0);
    std::stable_sort(written.begin(), written.end(), [](int a, int b) { return (a * 7) % 101 > (b * 7) % 101; });
    const auto expectedRows = [&](qint64 first, int count) {
        QList<QVariantList> rows;
        for (qint64 r = first; r < first + count && r < Rows; ++r) {
            const int i = written.at(r);
            rows.append({QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')),
                         QStringLiteral("D%1").arg((i * 7) % 101, 3, 10, QLatin1Char('0'))});
        }
        return rows;
    };
    // Far rows reached from the last record, from the end of the previous read, and from the current one.
    for (const qint64 first : { 2990, 2950, 1500, 1550, 1100 }) {
        QCOMPARE(source.readRows(first, 40, fields), expectedRows(first, 40));
        QCOMPARE(direct->readRows(first, 40, fields), expectedRows(first, 40));
    }
    QVERIFY(source.moveToRow(2500));
    QCOMPARE(table->currentRow(), 2500);
    direct->moveToRow(2500);
    QCOMPARE(table->value("Code"), direct->value("Code"));
    QCOMPARE(source.currentRow(), 2500);
    QCOMPARE(table->value("Code").toString(), expectedRows(2500, 1).first().first().toString());
    QCOMPARE(source.readRows(2480, 40, fields), expectedRows(2480, 40));
    QVERIFY(source.moveToRow(Rows - 1));
    QCOMPARE(table->currentRow(), Rows - 1);
}

namespace {

// The statements the cursors run, caught from their log while a Watch lives.
struct StatementWatch {
    StatementWatch()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("kvel.db.table.sql.debug=true"));
        statements().clear();
        previous() = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (qstrcmp(context.category, "kvel.db.table.sql") == 0)
                statements() << text;
            else if (previous())
                previous()(type, context, text);
        });
    }
    ~StatementWatch()
    {
        qInstallMessageHandler(previous());
        QLoggingCategory::setFilterRules(QString());
    }
    // The counts of every row of the table (the cursor has no filter) among the statements run since
    // the last call; the log shows each statement, a space and its values.
    QStringList takeFullCounts(const QString& table)
    {
        QStringList counts;
        const QString count = QStringLiteral("SELECT COUNT(*) FROM ") + SqlDialect::quote(table) + QStringLiteral(" [");
        for (const QString& s : std::as_const(statements()))
            if (s.startsWith(count))
                counts << s;
        statements().clear();
        return counts;
    }
    static QStringList& statements()
    {
        static QStringList list;
        return list;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
};

} // namespace

// The rows are counted when they can have changed, never because a key was typed: each keystroke of
// the type-ahead, in the index's order and under the grid's sort, runs no count of the whole table,
// while a refresh after another workstation's insert shows the new number of rows.
void TstGridSql::typeAheadKeepsTheCount()
{
    QFETCH(Backend, backend);
    SKIP_WITHOUT_BACKEND(backend);
    TestDatabase tdb(backend);
    const QString name = tdb.create(itemsDict());
    auto table = tdb.open(name, QStringLiteral("By Item Code"));
    constexpr int Rows = 6000;
    addNumberedItems(tdb, *table, Rows, [](int i) { return i; });
    table->first();
    TableCursorSource source(table.get());
    TdcxGrid grid;
    showCodesGrid(grid, &source);
    grid.viewport()->grab();
    QCOMPARE(grid.model()->rowCount(), Rows);

    StatementWatch watch;
    const auto typeOneByOne = [&](const QString& text) {
        QStringList counted;
        for (const QChar ch : text) {
            QTest::keyClick(&grid, ch.toLatin1());
            grid.viewport()->grab();
            counted << watch.takeFullCounts(name);
        }
        return counted;
    };
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    watch.takeFullCounts(name);
    QCOMPARE(typeOneByOne(QStringLiteral("c04123")), QStringList());
    QCOMPARE(table->value("Code").toString(), QStringLiteral("C04123"));
    // The rows about the record found are numbered after the paint.
    QTRY_VERIFY(!grid.gridModel()->countPending());
    QCOMPARE(watch.takeFullCounts(name), QStringList());
    QCOMPARE(grid.currentIndex().row(), 4123);

    // A numeric key looks for the highest key on each keystroke: read from the end the rows are known
    // to have, not by counting them again.
    {
        auto byQty = tdb.open(name, QStringLiteral("By Qty"));
        TableCursorSource qtySource(byQty.get());
        TdcxGrid qtyGrid;
        qtyGrid.setSource(&qtySource, { { .field = "Qty", .caption = "Qty", .type = FieldType::Int32 } });
        qtyGrid.resize(300, 300);
        qtyGrid.show();
        qtyGrid.viewport()->grab();
        watch.takeFullCounts(name);
        QStringList counted;
        for (const QChar ch : QStringLiteral("5123")) {
            QTest::keyClick(&qtyGrid, ch.toLatin1());
            qtyGrid.viewport()->grab();
            counted << watch.takeFullCounts(name);
        }
        QTRY_VERIFY(!qtyGrid.gridModel()->countPending());
        counted << watch.takeFullCounts(name);
        QCOMPARE(counted, QStringList());
        QCOMPARE(byQty->value("Qty").toInt(), 5123);
        QCOMPARE(qtyGrid.currentIndex().row(), 5123);
    }

    grid.runMenuCommand(TdcxGrid::LoadAllTag);
    grid.sortByColumn(1, Qt::DescendingOrder);
    grid.viewport()->grab();
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    watch.takeFullCounts(name);
    QCOMPARE(typeOneByOne(QStringLiteral("c0300")), QStringList());
    QVERIFY(table->value("Code").toString().startsWith(QStringLiteral("C0300")));
    QTRY_VERIFY(!grid.gridModel()->countPending());
    QCOMPARE(watch.takeFullCounts(name), QStringList());
    QCOMPARE(grid.currentIndex().row(), int(table->currentRow()));

    // An item added past the cursor (as another workstation adds it) shows after the window's refresh.
    {
        QSqlQuery insert(tdb.db().connection());
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                                   .arg(SqlDialect::quote(name), SqlDialect::quote(QStringLiteral("Code")),
                                        SqlDialect::quote(QStringLiteral("Description")))));
        insert.addBindValue(QStringLiteral("C99999"));
        insert.addBindValue(QStringLiteral("D999"));
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    }
    table->refresh();
    grid.viewport()->grab();
    QCOMPARE(grid.model()->rowCount(), Rows + 1);
    QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("C99999"));
    // The grid's own insert and delete are counted again too.
    table->first();
    table->deleteRecord();
    QCOMPARE(grid.model()->rowCount(), Rows);
}

void TstGridSql::typeAheadShownBeforeItIsCounted_data()
{
    addBackendColumn();
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<bool>("othersWrite");
    for (const auto& [name, b] : backends()) {
        QTest::addRow("%s, index order", name) << b << false << false;
        QTest::addRow("%s, index order, rows written by another", name) << b << false << true;
        QTest::addRow("%s, sorted", name) << b << true << false;
        QTest::addRow("%s, sorted, rows written by another", name) << b << true << true;
    }
}

// A type-ahead landing far into a long list shows the rows about the record found at once, numbered
// from 0, and numbers them after the first paint: the record keeps its row and selection, and every row
// then has its number in the cursor's order, rows another workstation wrote and the window refreshed
// included. A keystroke before the count lands afresh; a click before it reaches the record clicked.
void TstGridSql::typeAheadShownBeforeItIsCounted()
{
    QFETCH(Backend, backend);
    QFETCH(bool, sorted);
    QFETCH(bool, othersWrite);
    SKIP_WITHOUT_BACKEND(backend);
    TestDatabase tdb(backend);
    const QString name = tdb.create(itemsDict());
    auto table = tdb.open(name, QStringLiteral("By Item Code"));
    constexpr int Rows = 6000;
    constexpr int Page = GridModel::PageRows;
    addNumberedItems(tdb, *table, Rows, [](int i) { return i; });
    table->first();
    TableCursorSource source(table.get());
    TdcxGrid grid;
    showCodesGrid(grid, &source);
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    auto* model = grid.gridModel();
    const auto code = [&](int row) { return model->index(row, 0).data().toString(); };
    const auto settled = [&] {
        grid.viewport()->grab();
        QTRY_VERIFY(!model->countPending());
        QCoreApplication::processEvents();
    };
    if (sorted) {
        grid.runMenuCommand(TdcxGrid::LoadAllTag);
        grid.sortByColumn(1, Qt::DescendingOrder);
        settled();
    }
    // The codes in the cursor's order, read by number by a cursor of its own.
    const auto expectedOrder = [&] {
        auto reader = tdb.open(name, QStringLiteral("By Item Code"));
        if (sorted)
            reader->setSortOrder({ { .field = "Description", .descending = true } });
        QStringList codes;
        for (const QVariantList& row : reader->readRows(0, Rows + 10, { QStringLiteral("Code") }))
            codes << row.value(0).toString();
        return codes;
    };
    const QStringList before = expectedOrder();

    if (othersWrite) {
        // Another workstation adds three items before the one to be found and deletes five; the window
        // is refreshed.
        QSqlQuery sql(tdb.db().connection());
        for (const char* added : { "B00001", "B00002", "B00003" }) {
            QVERIFY(sql.prepare(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                                    .arg(SqlDialect::quote(name), SqlDialect::quote(QStringLiteral("Code")),
                                        SqlDialect::quote(QStringLiteral("Description")))));
            sql.addBindValue(QString::fromLatin1(added));
            sql.addBindValue(QStringLiteral("D999"));
            QVERIFY2(sql.exec(), qPrintable(sql.lastError().text()));
        }
        QVERIFY(sql.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 IN (?, ?, ?, ?, ?)")
                                .arg(SqlDialect::quote(name), SqlDialect::quote(QStringLiteral("Code")))));
        const qsizetype found = before.indexOf(QStringLiteral("C04123"));
        for (const QString& gone : { before.at(0), before.at(1), before.at(2), before.at(7), before.at(found - 1) })
            sql.addBindValue(gone);
        QVERIFY2(sql.exec(), qPrintable(sql.lastError().text()));
        table->refresh();
        settled();
    }
    const QStringList after = othersWrite ? expectedOrder() : before;
    const int row = int(after.indexOf(QStringLiteral("C04123")));
    QCOMPARE(row, int(before.indexOf(QStringLiteral("C04123"))) + (othersWrite ? -2 : 0));

    // "C04" first, then "C041": the second keystroke lands afresh before the first was counted.
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(&grid, QStringLiteral("c04"));
    grid.viewport()->grab();
    QTest::keyClicks(&grid, QStringLiteral("123"));
    QCOMPARE(table->value("Code").toString(), QStringLiteral("C04123"));
    QVERIFY(row > Page && row < Rows - Page);
    QVERIFY(model->countPending());
    QCOMPARE(model->rowCount(), 2 * Page + 1);
    QCOMPARE(grid.currentIndex().row(), Page);
    for (const int at : { 0, Page - 1, Page, Page + 1, 2 * Page })
        QCOMPARE(code(at), after.at(row - Page + at));
    QCOMPARE(grid.searchText(), QStringLiteral("C04123"));

    // The rows above and below come in as one new set of rows, not as thousands inserted one block
    // at a time through the view's rows and selection; the found row stays current and selected.
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    settled();
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(grid.selectionModel()->selectedRows(), QModelIndexList { model->index(row, 0) });
    QCOMPARE(grid.currentIndex().row(), row);
    QCOMPARE(source.currentRow(), row);
    QCOMPARE(table->value("Code").toString(), QStringLiteral("C04123"));
    for (const int at : { 0, row - 1, row, row + 1, Rows - 10 })
        QCOMPARE(code(at), after.at(at));
    QVERIFY(grid.visualRect(grid.currentIndex()).intersects(grid.viewport()->rect()));

    // A click before the count reaches the row clicked, numbered.
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(&grid, QStringLiteral("c04123"));
    QVERIFY(model->countPending());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.currentIndex().siblingAtRow(Page + 2)).center());
    QVERIFY(!model->countPending());
    QCOMPARE(grid.currentIndex().row(), row + 2);
    QCOMPARE(table->value("Code").toString(), after.at(row + 2));
}

QTEST_MAIN(TstGridSql)
// A grid over a range that moves to its last record (a client's sales shown from the newest) numbers
// that record from the range's count and the one row at the end, without counting the rows before it;
// and a cursor whose end flag no longer holds, because another workstation added rows beyond it, is
// numbered where its record really is.
void TstGridSql::endsOfTheOrderNumbered()
{
    QFETCH(Backend, backend);
    SKIP_WITHOUT_BACKEND(backend);
    TestDatabase tdb(backend);
    const QString name = tdb.create(itemsDict());
    auto table = tdb.open(name, QStringLiteral("By Qty"));
    constexpr int Rows = 6000;
    addNumberedItems(tdb, *table, Rows, [](int i) { return i % 2; });
    table->first();
    TableCursorSource source(table.get());
    TdcxGrid grid;
    grid.setSource(&source, { { .field = "Code", .caption = "Item Code", .type = FieldType::ShortString } });
    grid.resize(300, 300);
    grid.show();
    grid.viewport()->grab();

    const QString rangeCount = QStringLiteral("SELECT COUNT(*) FROM ") + SqlDialect::quote(name) + QStringLiteral(" WHERE ")
        + SqlDialect::quote(QStringLiteral("Qty")) + QStringLiteral(" = ? [");
    const auto countsBeyondTheRange = [&] {
        QStringList counts;
        for (const QString& s : std::as_const(StatementWatch::statements()))
            if (s.startsWith(QStringLiteral("SELECT COUNT(*)")) && !s.startsWith(rangeCount))
                counts << s;
        StatementWatch::statements().clear();
        return counts;
    };
    {
        StatementWatch watch;
        table->setRange({ 1 }, { 1 });
        table->last();
        grid.viewport()->grab();
        QCOMPARE(countsBeyondTheRange(), QStringList());
    }
    QCOMPARE(grid.model()->rowCount(), Rows / 2);
    QCOMPARE(table->value("Code").toString(), QStringLiteral("C05999"));
    QCOMPARE(grid.currentIndex().row(), Rows / 2 - 1);
    QCOMPARE(grid.model()->index(Rows / 2 - 1, 0).data().toString(), QStringLiteral("C05999"));
    {
        StatementWatch watch;
        table->first();
        grid.viewport()->grab();
        QCOMPARE(countsBeyondTheRange(), QStringList());
    }
    QCOMPARE(grid.currentIndex().row(), 0);
    QCOMPARE(table->value("Code").toString(), QStringLiteral("C00001"));

    // Rows written past either end by another cursor; the record stays where it was, now inside.
    table->last();
    auto other = tdb.open(name, QStringLiteral("By Qty"));
    other->append();
    other->setValue("Code", QStringLiteral("C09999"));
    other->setValue("Qty", 1);
    other->post();
    table->refresh();
    grid.viewport()->grab();
    QCOMPARE(table->value("Code").toString(), QStringLiteral("C05999"));
    QCOMPARE(source.currentRow(), Rows / 2 - 1);
    QCOMPARE(grid.currentIndex().row(), Rows / 2 - 1);
    QCOMPARE(grid.model()->index(Rows / 2, 0).data().toString(), QStringLiteral("C09999"));

    auto byCode = tdb.open(name, QStringLiteral("By Item Code"));
    TableCursorSource codeSource(byCode.get());
    byCode->first();
    QCOMPARE(codeSource.currentRow(), 0);
    other->append();
    other->setValue("Code", QStringLiteral("A00000"));
    other->setValue("Qty", 1);
    other->post();
    byCode->refresh();
    QCOMPARE(byCode->value("Code").toString(), QStringLiteral("C00000"));
    QCOMPARE(codeSource.currentRow(), 1);
}

// A grid whose count is put off, over 3,000 rows of a range at either end: the first screen needs no
// count, the count comes after the paint (one, dropped for a range set again before it), and a click
// before it reaches the record clicked.
void TstGridSql::longListShownBeforeItIsCounted()
{
    QFETCH(Backend, backend);
    SKIP_WITHOUT_BACKEND(backend);
    TestDatabase tdb(backend);
    const QString name = tdb.create(itemsDict());
    auto table = tdb.open(name, QStringLiteral("By Qty"));
    constexpr int Rows = 6000;
    constexpr int Page = GridModel::PageRows;
    // Two ranges of 3,000 and one of 5.
    addNumberedItems(tdb, *table, Rows + 5, [](int i) { return i < Rows ? i % 2 : 2; });
    table->setRange({ 2 }, { 2 });
    table->first();
    TableCursorSource source(table.get());
    TdcxGrid grid;
    grid.setCountDeferred(true);
    grid.setSource(&source, { { .field = "Code", .caption = "Item Code", .type = FieldType::ShortString } });
    grid.resize(300, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    auto* model = grid.gridModel();
    const auto code = [&](int row) { return model->index(row, 0).data().toString(); };
    const auto counts = [] {
        QStringList found;
        for (const QString& s : std::as_const(StatementWatch::statements()))
            if (s.startsWith(QStringLiteral("SELECT COUNT(*)")))
                found << s;
        StatementWatch::statements().clear();
        return found;
    };
    const auto settled = [&] {
        grid.viewport()->grab();
        QTRY_VERIFY(!model->countPending());
        QCoreApplication::processEvents();
    };

    StatementWatch watch;
    // The last screen of the range, numbered from 0 until counted: the rows that fill the grid, not a
    // whole page.
    table->setRange({ 1 }, { 1 });
    table->last();
    QCOMPARE(counts(), QStringList());
    QVERIFY(model->countPending());
    const int shown = model->rowCount();
    QVERIFY(shown < Page);
    QVERIFY(shown * grid.verticalHeader()->defaultSectionSize() >= grid.viewport()->height());
    QCOMPARE(grid.currentIndex().row(), shown - 1);
    QCOMPARE(code(shown - 1), QStringLiteral("C05999"));
    QCOMPARE(code(0), QStringLiteral("C%1").arg(Rows - 1 - 2 * (shown - 1), 5, 10, QLatin1Char('0')));
    settled();
    QCOMPARE(counts().size(), 1);
    QCOMPARE(model->rowCount(), Rows / 2);
    QCOMPARE(grid.currentIndex().row(), Rows / 2 - 1);
    QCOMPARE(code(0), QStringLiteral("C00001"));
    QCOMPARE(code(Rows / 2 - 1), QStringLiteral("C05999"));
    QCOMPARE(table->value("Code").toString(), QStringLiteral("C05999"));
    QVERIFY(grid.visualRect(grid.currentIndex()).intersects(grid.viewport()->rect()));

    // The first screen of another range; a click before the count reaches the row clicked.
    table->setRange({ 0 }, { 0 });
    table->first();
    QCOMPARE(counts(), QStringList());
    QVERIFY(model->countPending());
    QCOMPARE(grid.currentIndex().row(), 0);
    QCOMPARE(code(0), QStringLiteral("C00000"));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(model->index(3, 0)).center());
    QVERIFY(!model->countPending());
    QCOMPARE(model->rowCount(), Rows / 2);
    QCOMPARE(grid.currentIndex().row(), 3);
    QCOMPARE(table->value("Code").toString(), QStringLiteral("C00006"));
    counts();

    // A click on the last screen before the count: the rows before it come in, the row clicked is
    // the record reached.
    table->setRange({ 1 }, { 1 });
    table->last();
    grid.viewport()->grab();
    QVERIFY(model->countPending());
    QCOMPARE(model->rowCount(), shown);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(model->index(shown - 3, 0)).center());
    QVERIFY(!model->countPending());
    QCOMPARE(grid.currentIndex().row(), Rows / 2 - 3);
    QCOMPARE(table->value("Code").toString(), QStringLiteral("C05995"));
    QCOMPARE(code(Rows / 2 - 3), QStringLiteral("C05995"));
    counts();

    // A range set again before the count: only the last one is counted.
    table->setRange({ 0 }, { 0 });
    table->last();
    grid.viewport()->grab();
    table->setRange({ 1 }, { 1 });
    table->last();
    settled();
    QCOMPARE(counts().size(), 1);
    QCOMPARE(model->rowCount(), Rows / 2);
    QCOMPARE(grid.currentIndex().row(), Rows / 2 - 1);
    QCOMPARE(code(Rows / 2 - 1), QStringLiteral("C05999"));

    // A short range is every row read: nothing to count, at either end.
    for (const bool last : { true, false }) {
        table->setRange({ 2 }, { 2 });
        last ? table->last() : table->first();
        QVERIFY(!model->countPending());
        QCOMPARE(model->rowCount(), 5);
        QCOMPARE(grid.currentIndex().row(), last ? 4 : 0);
        QCOMPARE(code(4), QStringLiteral("C06004"));
        QCOMPARE(source.currentRow(), last ? 4 : 0);
        settled();
        QCOMPARE(counts(), QStringList());
    }
}

#include "tst_gridsql.moc"
