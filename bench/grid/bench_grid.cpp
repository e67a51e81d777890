// Speed of the grid over a large items table on SQLite. Goals: first screen and a type-ahead under
// 0.3 s, "Load All Records" and a sort under 3 s, memory under 200 MB; the jumps to the end are
// measured without a goal.
#include "Currency.h"
#include "Database.h"
#include "Table.h"
#include "TableCursorSource.h"
#include "TdcxGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>

namespace {

TableDictionary itemsDict()
{
    TableDictionary d;
    d.tableName = QStringLiteral("BenchItems");
    d.fields = {
        { .name = "Code", .type = FieldType::ShortString, .size = 20, .required = true },
        { .name = "Description", .type = FieldType::ShortString, .size = 40 },
        { .name = "Price", .type = FieldType::Currency, .size = 16 },
        { .name = "Qty", .type = FieldType::Int32, .size = 10 },
    };
    d.indexes = { { .name = "By Item Code",
        .unique = true,
        .keys = { { .field = "Code", .compare = KeyCompare::NoCaseStringSort } } } };
    return d;
}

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
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                    : QDir::temp().filePath(QStringLiteral("kvel-bench-grid-%1").arg(rows));
    QDir().mkpath(folder);
    Database db(ConnectionSpec::embedded(folder));

    const TableDictionary dict = itemsDict();
    if (!db.tableExists(dict.tableName)) {
        std::printf("Writing %lld items into %s ...\n", rows, qPrintable(folder));
        QElapsedTimer fill;
        fill.start();
        db.createTable(dict);
        Table t(&db);
        t.setTableName(dict.tableName);
        t.setIndexName(QStringLiteral("Sequential Access Index"));
        t.open();
        db.startTransaction();
        for (qint64 i = 0; i < rows; ++i) {
            // Codes in a scattered order, so that key order and row order differ.
            const qint64 n = (i * 7919) % rows;
            t.append();
            t.setValue(QStringLiteral("Code"), QStringLiteral("C%1").arg(n, 7, 10, QLatin1Char('0')));
            t.setValue(QStringLiteral("Description"), QStringLiteral("Item number %1").arg((n * 31) % 100003));
            t.fieldByName(QStringLiteral("Price")).setAsCurrency(Currency::fromCents((n * 13) % 100000));
            t.setValue(QStringLiteral("Qty"), n % 500);
            t.post();
        }
        db.commit();
        std::printf("  written in %.1f s\n", double(fill.elapsed()) / 1000);
    }

    Table table(&db);
    table.setTableName(dict.tableName);
    table.setIndexName(QStringLiteral("By Item Code"));
    TableCursorSource source(&table);
    TdcxGrid grid;
    grid.resize(900, 600);
    const QList<GridColumn> columns {
        { .field = "Code", .caption = "Item Code", .type = FieldType::ShortString, .width = 100 },
        { .field = "Description", .caption = "Description", .type = FieldType::ShortString, .width = 300 },
        { .field = "Price",
            .caption = "Price",
            .type = FieldType::Currency,
            .width = 80,
            .summary = FooterSummary::Sum },
        { .field = "Qty", .caption = "Quantity", .type = FieldType::Int32, .width = 80 },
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
    report("jump to the end", timer.nsecsElapsed());

    timer.restart();
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    settle();
    const QString code = QStringLiteral("C0654321");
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
        "  landed on %s (row %lld)\n", qPrintable(table.value(QStringLiteral("Code")).toString()), table.currentRow());

    timer.restart();
    grid.runMenuCommand(TdcxGrid::LoadAllTag);
    settle();
    grid.viewport()->grab();
    report("load all records (with footer sum)", timer.nsecsElapsed(), 3.0);
    std::printf("  footer: %s\n", qPrintable(grid.footerText(2)));

    timer.restart();
    grid.sortByColumn(1, Qt::AscendingOrder);
    settle();
    grid.viewport()->grab();
    report("sort on Description", timer.nsecsElapsed(), 3.0);
    std::printf("  first row now %s / %s\n", qPrintable(grid.model()->index(0, 0).data().toString()),
        qPrintable(grid.model()->index(0, 1).data().toString()));

    timer.restart();
    QTest::keyClick(&grid, 'c');
    settle();
    grid.viewport()->grab();
    report("type-ahead under the sort", timer.nsecsElapsed(), 0.3);

    timer.restart();
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    settle();
    grid.viewport()->grab();
    report("jump to the end under the sort", timer.nsecsElapsed());

    // Rows far from every row met so far, by number, as the scroll bar's thumb reaches them.
    timer.restart();
    source.moveToRow(rows * 8 / 10);
    report("move to row 80 % under the sort", timer.nsecsElapsed());
    std::printf("  landed on %s / %s\n", qPrintable(table.value(QStringLiteral("Code")).toString()),
        qPrintable(table.value(QStringLiteral("Description")).toString()));
    timer.restart();
    const QList<QVariantList> middle = source.readRows(rows / 2, 40, { QStringLiteral("Code") });
    report("a screen at 50 % under the sort", timer.nsecsElapsed());
    std::printf("  first row there %s\n", qPrintable(middle.value(0).value(0).toString()));
    timer.restart();
    source.readRows(rows / 2 + 40, 40, { QStringLiteral("Code") });
    report("the next screen", timer.nsecsElapsed());
    timer.restart();
    table.locate(QStringLiteral("Description"), { QStringLiteral("item number 9999") },
        LocateOptions { .caseInsensitive = true, .partialKey = true });
    const qint64 locatedRow = source.currentRow();
    report("locate on the sorted column, its row", timer.nsecsElapsed());
    std::printf("  found %s at row %lld\n", qPrintable(table.value(QStringLiteral("Description")).toString()),
        locatedRow);

    const auto [peak, now] = memoryMb();
    std::printf(
        "%-36s %8.1f MB (now %.1f MB)   (goal 200 MB) %s\n", "memory, peak", peak, now, peak <= 200 ? "ok" : "HIGH");
    return 0;
}
