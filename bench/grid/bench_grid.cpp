// Speed of the grid over the items table (KvelItm, 146 fields; BenchItems) on SQLite or the server.
// Goals: first screen, a jump to the middle, a jump to the end and a type-ahead under 0.3 s, "Load All
// Records" and a sort under 3 s, memory under 200 MB. "Load All Records" is timed until the grid shows
// its first screen and footer again, and what it then holds is printed beside the time. A type-ahead
// keystroke is timed until the screen it lands on is painted; the count of the rows the grid may make
// after that paint is printed beside it.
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

// The time of a keystroke up to its screen painted, and of the grid's count of the rows after it
// (0 when the rows were numbered before the screen). The screen counts as shown when the grid's viewport
// has painted and the event loop has gone on to the next event (the count, when one is left).
class KeyTimer : public QObject {
public:
    explicit KeyTimer(TdcxGrid& grid)
        : m_grid(grid)
    {
        QObject::connect(grid.gridModel(), &GridModel::rowsCounted, this, [this] {
            if (m_timing && m_counted < 0)
                m_counted = m_clock.nsecsElapsed();
        });
        qApp->installEventFilter(this);
    }

    struct Times {
        qint64 shown = 0;
        qint64 count = 0;
    };
    Times press(QChar ch)
    {
        m_painted = false;
        m_shown = m_counted = -1;
        m_timing = true;
        m_clock.start();
        QTest::keyClick(&m_grid, ch.toLatin1());
        QApplication::processEvents();
        if (m_shown < 0) {
            // Nothing to repaint (a key that moved nothing): the screen as it is.
            m_grid.viewport()->grab();
            QApplication::processEvents();
            if (m_shown < 0)
                m_shown = m_clock.nsecsElapsed();
        }
        while (m_grid.gridModel()->countPending())
            QApplication::processEvents();
        settle();
        m_grid.viewport()->grab();
        m_timing = false;
        // A count made before the screen was shown is part of the keystroke.
        return { m_shown, m_counted > m_shown ? m_counted - m_shown : 0 };
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_timing || m_shown >= 0)
            return false;
        // The header, the scroll bars and the rest of the window paint in the same pass.
        if (m_painted && event->type() != QEvent::Paint && event->type() != QEvent::UpdateRequest
            && event->type() != QEvent::UpdateLater)
            m_shown = m_clock.nsecsElapsed();
        else if (watched == m_grid.viewport() && event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    TdcxGrid& m_grid;
    QElapsedTimer m_clock;
    bool m_timing = false;
    bool m_painted = false;
    qint64 m_shown = -1;
    qint64 m_counted = -1;
};

// Types text key by key; the slowest keystroke to its screen, the slowest count after one, and each
// keystroke's two times.
struct Typed {
    qint64 slowest = 0;
    qint64 slowestCount = 0;
    QString each;
};
Typed typeKeys(KeyTimer& keys, const QString& text)
{
    Typed typed;
    for (QChar ch : text) {
        const KeyTimer::Times t = keys.press(ch);
        typed.slowest = std::max(typed.slowest, t.shown);
        typed.slowestCount = std::max(typed.slowestCount, t.count);
        typed.each += QStringLiteral(" %1+%2").arg(double(t.shown) / 1e9, 0, 'f', 3).arg(double(t.count) / 1e9, 0, 'f', 3);
    }
    return typed;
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

    KeyTimer keys(grid);
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    settle();
    const QString code = BenchItemCode(rows * 2 / 3);
    const Typed inOrder = typeKeys(keys, code);
    report("type-ahead, slowest keystroke", inOrder.slowest, 0.3);
    report("  its count after the screen, slowest", inOrder.slowestCount);
    std::printf("  each keystroke, screen + count after (s):%s\n", qPrintable(inOrder.each));
    std::printf(
        "  landed on %s (row %lld, grid row %d)\n", qPrintable(table.value(Code).toString()), table.currentRow(),
        grid.currentIndex().row());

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
    const KeyTimer::Times noMatch = keys.press(QLatin1Char('c'));
    report("type-ahead under the sort, no match", noMatch.shown + noMatch.count, 0.3);

    // A new search under the sort: each keystroke finds the first row of the sorted order whose code
    // begins with the text, from every code (the first row) down to one.
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    settle();
    const QString sortedCode = BenchItemCode(rows / 3);
    const Typed underSort = typeKeys(keys, sortedCode);
    report("type-ahead under the sort, slowest", underSort.slowest, 0.3);
    report("  its count after the screen, slowest", underSort.slowestCount);
    std::printf("  each keystroke, screen + count after (s):%s\n", qPrintable(underSort.each));
    std::printf("  landed on %s / %s (row %lld, grid row %d)\n", qPrintable(table.value(Code).toString()),
        qPrintable(table.value(Description).toString()), table.currentRow(), grid.currentIndex().row());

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
