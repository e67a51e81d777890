// Speed of the grid over the items table (KvelItm, 146 fields; BenchItems) on SQLite or the server.
// Goals: first screen, a jump to the middle, a jump to the end and a type-ahead under 0.3 s, "Load All
// Records" and a sort under 3 s, memory under 200 MB. "Load All Records" is timed until the grid shows
// its first screen and footer again, and what it then holds is printed beside the time.
#include "BenchItems.h"
#include "Currency.h"
#include "Database.h"
#include "Schema.h"
#include "Table.h"
#include "TableCursorSource.h"
#include "TdcxGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>

namespace {

// Peak and current resident memory in MB.
std::pair<double, double> memoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    double peak = 0, now = 0;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
            if (line.startsWith("VmRSS:"))
                now = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
        }
    return { peak, now };
}

// goalSeconds 0: measured without a goal.
void report(const char* what, qint64 ns, double goalSeconds = 0)
{
    const double s = double(ns) / 1e9;
    if (goalSeconds > 0)
        std::printf("%-36s %8.3f s   (goal %.1f s) %s\n", what, s, goalSeconds, s <= goalSeconds ? "ok" : "SLOW");
    else
        std::printf("%-36s %8.3f s\n", what, s);
}

void settle()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qint64 rows = 1000000;
    bool pg = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--pg")
            pg = true;
        else
            rows = QByteArray(argv[i]).toLongLong();
    }
    BenchItems bench = OpenBenchItems(rows, pg);
    Database& db = *bench.db;
    std::printf("engine %s, %lld items, 146 fields\n", pg ? "PostgreSQL" : "SQLite", qlonglong(rows));
    const QString Code = QLatin1String(KvelItm::Code);
    const QString Description = QLatin1String(KvelItm::Description1);

    Table table(&db);
    table.setTableName(QLatin1String(KvelItm::TableName));
    table.setIndexName(QLatin1String(KvelItm::ByItemCode));
    TableCursorSource source(&table);
    TdcxGrid grid;
    grid.resize(900, 600);
    const QList<GridColumn> columns {
        { .field = Code, .caption = "Item Code", .type = FieldType::ShortString, .width = 100 },
        { .field = Description, .caption = "Description", .type = FieldType::ShortString, .width = 300 },
        { .field = KvelItm::RegularPrice,
            .caption = "Price",
            .type = FieldType::Currency,
            .width = 80,
            .summary = FooterSummary::Sum },
        { .field = KvelItm::Location, .caption = "Location", .type = FieldType::ShortString, .width = 80 },
    };

    QElapsedTimer timer;
    timer.start();
    table.open();
    grid.setSource(&source, columns);
    grid.show();
    settle();
    grid.viewport()->grab();
    report("first screen", timer.nsecsElapsed(), 0.3);

    timer.restart();
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    settle();
    grid.viewport()->grab();
    report("jump to the end", timer.nsecsElapsed(), 0.3);

    // The scroll bar's thumb dragged to the middle: the rows there are read and shown.
    timer.restart();
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() / 2);
    settle();
    grid.viewport()->grab();
    report("jump to the middle", timer.nsecsElapsed(), 0.3);
    std::printf("  top row there %s\n", qPrintable(grid.model()->index(grid.rowAt(0), 0).data().toString()));

    timer.restart();
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    settle();
    const QString code = BenchItemCode(rows * 2 / 3);
    qint64 slowest = 0;
    for (QChar ch : code) {
        QElapsedTimer key;
        key.start();
        QTest::keyClick(&grid, ch.toLatin1());
        settle();
        grid.viewport()->grab();
        slowest = std::max(slowest, key.nsecsElapsed());
    }
    report("type-ahead, slowest keystroke", slowest, 0.3);
    std::printf(
        "  landed on %s (row %lld)\n", qPrintable(table.value(Code).toString()), table.currentRow());

    timer.restart();
    grid.runMenuCommand(TdcxGrid::LoadAllTag);
    settle();
    grid.viewport()->grab();
    report("load all records (with footer sum)", timer.nsecsElapsed(), 3.0);
    std::printf("  the grid then shows %d rows, price total %s, rows held %lld, memory %.1f MB\n",
                grid.model()->rowCount(), qPrintable(grid.footerText(2)), qlonglong(grid.gridModel()->pagesHeld()) * GridModel::PageRows,
                memoryMb().second);

    timer.restart();
    grid.sortByColumn(1, Qt::AscendingOrder);
    settle();
    grid.viewport()->grab();
    report("sort on Description", timer.nsecsElapsed(), 3.0);
    std::printf("  first row now %s / %s\n", qPrintable(grid.model()->index(0, 0).data().toString()),
        qPrintable(grid.model()->index(0, 1).data().toString()));

    // The code typed before and one more letter: a text no code begins with.
    timer.restart();
    QTest::keyClick(&grid, 'c');
    settle();
    grid.viewport()->grab();
    report("type-ahead under the sort, no match", timer.nsecsElapsed(), 0.3);

    // A new search under the sort: each keystroke finds the first row of the sorted order whose code
    // begins with the text, from every code (the first row) down to one.
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    settle();
    const QString sortedCode = BenchItemCode(rows / 3);
    slowest = 0;
    QString each;
    for (QChar ch : sortedCode) {
        QElapsedTimer key;
        key.start();
        QTest::keyClick(&grid, ch.toLatin1());
        settle();
        grid.viewport()->grab();
        slowest = std::max(slowest, key.nsecsElapsed());
        each += QStringLiteral(" %1").arg(double(key.nsecsElapsed()) / 1e9, 0, 'f', 3);
    }
    report("type-ahead under the sort, slowest", slowest, 0.3);
    std::printf("  each keystroke (s):%s\n", qPrintable(each));
    std::printf("  landed on %s / %s (row %lld)\n", qPrintable(table.value(Code).toString()),
        qPrintable(table.value(Description).toString()), table.currentRow());

    timer.restart();
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    settle();
    grid.viewport()->grab();
    report("jump to the end under the sort", timer.nsecsElapsed());

    // Rows far from every row met so far, by number, as the scroll bar's thumb reaches them.
    timer.restart();
    source.moveToRow(rows * 8 / 10);
    report("move to row 80 % under the sort", timer.nsecsElapsed());
    std::printf("  landed on %s / %s\n", qPrintable(table.value(Code).toString()),
        qPrintable(table.value(Description).toString()));
    timer.restart();
    const QList<QVariantList> middle = source.readRows(rows / 2, 40, { Code });
    report("a screen at 50 % under the sort", timer.nsecsElapsed());
    std::printf("  first row there %s\n", qPrintable(middle.value(0).value(0).toString()));
    timer.restart();
    source.readRows(rows / 2 + 40, 40, { Code });
    report("the next screen", timer.nsecsElapsed());
    timer.restart();
    table.locate(Description, { QStringLiteral("rope saw 9999") },
        LocateOptions { .caseInsensitive = true, .partialKey = true });
    const qint64 locatedRow = source.currentRow();
    report("locate on the sorted column, its row", timer.nsecsElapsed());
    std::printf("  found %s at row %lld\n", qPrintable(table.value(Description).toString()),
        locatedRow);

    const auto [peak, now] = memoryMb();
    std::printf(
        "%-36s %8.1f MB (now %.1f MB)   (goal 200 MB) %s\n", "memory, peak", peak, now, peak <= 200 ? "ok" : "HIGH");
    return 0;
}
