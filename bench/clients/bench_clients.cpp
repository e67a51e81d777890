// Speed of the client window on SQLite or a PostgreSQL server. Goals: open and type-ahead under 0.3 s;
// a move under 0.1 s, the long history within 1.5 times the short one; a save under 0.1 s. A move is
// timed up to its first screen: with the Transactions tab shown, the window painted with the sales grid
// in it (the count of the history's rows the grid does after that screen is timed on its own); with the
// General tab shown, the window's next screen.
//     build/bin/bench_clients [sqlite|pg] [clients] [sales]
// PostgreSQL runs need KVEL_PG_HOST and KVEL_PG_PORT (tools/pg-cluster.sh run -- build/bin/bench_clients pg).
#include "ClientFile.h"
#include "Database.h"
#include "ProgramSettings.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"
#include "TCusForm.h"
#include "TdSearchEdit.h"
#include "GridModel.h"
#include "TdcxGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>

namespace {

// Fills a data file once for each pair of sizes, opens the client window on it and times what a
// user waits for: opening, searching, moving between clients and saving. A move alternates between
// a client with a long history and one with a short history, and the application object notes when
// the resulting paint is done by watching events as they are delivered. The main function drives
// it all in order on one thread, running the event loop itself, so a figure takes in the painting
// only where events are processed before the clock is read.
const char* BigClient = "5140050000";   // 20,000 sales, 2,000 layaways, 2,000 repairs
const char* SmallClient = "5140050001"; // 10 of each

// Chosen from the arguments before any SQL is built; the helpers below pick the engine's dialect
// by it.
bool pg = false;

// Notes when the sales grid was painted, and when the window's screen that painted it was done.
class BenchApplication : public QApplication {
public:
    using QApplication::QApplication;

    // While these pointers are null no event matches them, so nothing is noted until the window is
    // made and the moves begin.
    QWidget* window = nullptr;
    QWidget* gridViewport = nullptr;
    // The caller's running timer, not owned; null switches the noting off.
    const QElapsedTimer* clock = nullptr;
    // Nanoseconds on that clock, with -1 for not yet.
    qint64 gridPaintedAt = -1;
    qint64 screenAt = -1;
    // The screen waited for holds the sales grid (its tab shown), or is the window's next one.
    bool gridShown = true;

    // Forgets the last move's times; only the first paint and the first screen after this call are
    // kept.
    void startTiming(const QElapsedTimer* timer)
    {
        clock = timer;
        gridPaintedAt = -1;
        screenAt = -1;
    }

    // With the grid shown its own paint is enough, as the window's update may not be seen around
    // it; the caller then falls back to the paint's time.
    bool painted() const { return gridShown ? gridPaintedAt >= 0 : screenAt >= 0; }

    // Qt paints a window's widgets while it handles the window's UpdateRequest, so the grid's
    // Paint passes through here nested inside that call. The inner call notes the grid first, and
    // the outer one then finds it noted and records the whole screen.
    bool notify(QObject* receiver, QEvent* event) override
    {
        // Compared before delivery, because handling an event may delete its receiver.
        const bool gridPaint = receiver == gridViewport && event->type() == QEvent::Paint;
        const bool windowUpdate = receiver == window && event->type() == QEvent::UpdateRequest;
        // Delivered before the clock is read, so the times include the painting itself.
        const bool done = QApplication::notify(receiver, event);
        if (clock) {
            if (gridPaint && gridPaintedAt < 0)
                gridPaintedAt = clock->nsecsElapsed();
            if (windowUpdate && (gridPaintedAt >= 0 || !gridShown) && screenAt < 0)
                screenAt = clock->nsecsElapsed();
        }
        return done;
    }
};

QString pgHost()
{
    return qEnvironmentVariable("KVEL_PG_HOST", QStringLiteral("127.0.0.1"));
}

quint16 pgPort()
{
    // An unset or unreadable variable gives port 0.
    return quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT"));
}

// The numbers 0 to count - 1 as the column i.
QString series(qint64 count)
{
    // Both forms give 0, 1, 2 for a count of 3. The recursive one yields its row 0 whatever the
    // count, so the count must be at least 1. The bigint start keeps i * 7919 from overflowing 32
    // bits in the fill.
    return pg ? QStringLiteral("generate_series(0::bigint, %1) AS n(i)").arg(count - 1)
              : QStringLiteral("(WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i + 1 < %1) "
                               "SELECT i FROM s) AS n").arg(count);
}

// The day so many days after 1 January 2020.
QString dayAfter(const QString& days)
{
    // PostgreSQL adds an integer to a date but not a bigint, hence the cast; SQLite takes the days
    // as a text modifier. 31 days give 2020-02-01 in both.
    return pg ? QStringLiteral("(DATE '2020-01-01' + (%1)::int)").arg(days)
              : QStringLiteral("date('2020-01-01', '+' || (%1) || ' days')").arg(days);
}

QString yes()
{
    // PostgreSQL does not take a plain 1 for a boolean column, while SQLite stores the value as a
    // number.
    return pg ? QStringLiteral("true") : QStringLiteral("1");
}

// Ends the whole program on the first failing statement, since timings over partly filled tables
// would mean nothing.
void sql(Database& db, const QString& statement)
{
    QSqlQuery q(db.connection());
    if (!q.exec(statement)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(statement), qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

// A goal of 0 means there is none to judge by. A time equal to the goal still counts as ok.
void report(const char* what, qint64 ns, double goalSeconds = 0)
{
    const double s = double(ns) / 1e9;
    if (goalSeconds > 0)
        std::printf("%-44s %8.4f s   (goal %.1f s) %s\n", what, s, goalSeconds, s <= goalSeconds ? "ok" : "SLOW");
    else
        std::printf("%-44s %8.4f s\n", what, s);
}

void settle()
{
    // Handles what is waiting, then what that work posted in turn. It does not wait for later
    // events, so callers needing a certain state call it in a loop.
    QApplication::processEvents();
    QApplication::sendPostedEvents();
}

// The clients 5140000000 + i, the sales spread over them, and the two clients' histories.
void fill(Database& db, qint64 clients, qint64 sales)
{
    for (const auto& dict : {KvelCus::dictionary(), KvelSal::dictionary(), KvelLay::dictionary(), KvelRep::dictionary(),
             KvelDef::dictionary(), KvelUsr::dictionary(), KvelTrk::dictionary()})
        db.createTable(dict);
    // One transaction for all the rows spares SQLite a sync to disk after each statement.
    db.startTransaction();
    sql(db, QStringLiteral("INSERT INTO \"KvelDef\" (\"UpdateTracker\", \"CusLanguage\") VALUES (%1, 1)").arg(yes()));
    sql(db, QStringLiteral("INSERT INTO \"KvelUsr\" (\"UserName\") VALUES ('ADMIN')"));
    // Client i gets telephone 5140000000 + i, so the two clients timed below exist only when at
    // least 50,002 clients are asked for.
    sql(db, QStringLiteral("INSERT INTO \"KvelCus\" (\"Telephone1\", \"StoreNo\", \"Name\", \"City\", \"Active\") "
                           "SELECT CAST(5140000000 + i AS TEXT), 0, 'Client ' || i, 'Laval', %2 FROM %1")
                .arg(series(clients), yes()));
    // Leaves room for the 20,000 and 10 sales added below, so the number of sales asked for must
    // be above 20,010.
    const qint64 rest = sales - 20000 - 10;
    // 7919 shares no factor with 100,000, so at the default sizes the 979,990 sales fall nine or
    // ten to each client. The space after each modulo sign matters: QString::arg would read a
    // percent sign directly followed by a digit as a place marker.
    sql(db, QStringLiteral("INSERT INTO \"KvelSal\" (\"ReceiptNo\", \"StoreNo\", \"Telephone\", \"Date\", \"SubTotal\") "
                           "SELECT i + 1, 0, CAST(5140000000 + ((i * 7919) % %2) AS TEXT), %3, 10 FROM %1")
                .arg(series(rest)).arg(clients).arg(dayAfter(QStringLiteral("i % 2000"))));
    // Neither of the two clients got any of the spread sales unless it was its turn; they get their own.
    sql(db, QStringLiteral("DELETE FROM \"KvelSal\" WHERE \"Telephone\" IN ('%1', '%2')").arg(QLatin1String(BigClient), QLatin1String(SmallClient)));
    // Adds count sales and a tenth as many layaways and repairs. The base keeps the numbers of the
    // two histories apart from each other and from the spread sales, which count up from 1. The
    // dates repeat after 3000 days, so the long history has six or seven sales on a day.
    const auto history = [&](const char* telephone, int count, qint64 base) {
        sql(db, QStringLiteral("INSERT INTO \"KvelSal\" (\"ReceiptNo\", \"StoreNo\", \"Telephone\", \"Date\", \"SubTotal\") "
                               "SELECT %2 + i, 0, '%3', %4, 20 FROM %1")
                    .arg(series(count)).arg(base).arg(QLatin1String(telephone), dayAfter(QStringLiteral("i % 3000"))));
        sql(db, QStringLiteral("INSERT INTO \"KvelLay\" (\"ControlNo\", \"StoreNo\", \"Telephone\", \"SubTotal\") "
                               "SELECT %2 + i, 0, '%3', 30 FROM %1").arg(series(count / 10)).arg(base).arg(QLatin1String(telephone)));
        sql(db, QStringLiteral("INSERT INTO \"KvelRep\" (\"RepairNo\", \"RepairStr\", \"StoreNo\", \"Telephone\", \"DateEntered\") "
                               "SELECT %2 + i, CAST(%2 + i AS TEXT), 0, '%3', '2021-01-01 10:00:00' FROM %1")
                    .arg(series(count / 10)).arg(base).arg(QLatin1String(telephone)));
    };
    history(BigClient, 20000, 100000000);
    // A count of 100 is needed to get 10 layaways and 10 repairs from the tenth; it also makes 100
    // sales, of which the statement below keeps receipts 200000000 to 200000009.
    history(SmallClient, 100, 200000000);
    // The small client: 10 sales, 10 layaways and 10 repairs.
    sql(db, QStringLiteral("DELETE FROM \"KvelSal\" WHERE \"Telephone\" = '%1' AND \"ReceiptNo\" >= 200000010").arg(QLatin1String(SmallClient)));
    db.commit();
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, whose constructor picks the platform plugin.
    // Without a choice from outside, the windows are drawn offscreen and no display is needed.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    BenchApplication app(argc, argv);
    // Keeps the lines coming one by one when the output goes to a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QStringList args = app.arguments().mid(1);
    // The engine's name may be left out: a first argument of 200000 is then the number of clients,
    // on SQLite.
    if (!args.isEmpty() && (args.first() == QLatin1String("pg") || args.first() == QLatin1String("sqlite")))
        pg = args.takeFirst() == QLatin1String("pg");
    const qint64 clients = args.size() > 0 ? args.at(0).toLongLong() : 100000;
    const qint64 sales = args.size() > 1 ? args.at(1).toLongLong() : 1000000;
    // The sizes are part of the name, so a run with the same sizes reuses the data and other sizes
    // get their own.
    const QString folder = QDir::temp().filePath(QStringLiteral("kvel-bench-clients-%1-%2/Dta").arg(clients).arg(sales));
    const QString dbName = QStringLiteral("kvel_bench_clients_%1_%2").arg(clients).arg(sales);
    bool fresh = false;
    if (pg) {
        Database admin(ConnectionSpec::server(pgHost(), pgPort(), QStringLiteral("KLBL")));
        QSqlQuery q(admin.connection());
        // The statement fails when the database is already there, which leaves fresh false and the
        // fill skipped.
        fresh = q.exec(QStringLiteral("CREATE DATABASE %1").arg(dbName));
    } else {
        // Looked for before the database is opened, as SQLite can create a missing file on
        // opening.
        fresh = !QFile::exists(folder + QStringLiteral("/Kvel.db"));
        QDir().mkpath(folder);
    }
    Database db(pg ? ConnectionSpec::server(pgHost(), pgPort(), dbName) : ConnectionSpec::embedded(folder));
    if (fresh) {
        QElapsedTimer t;
        t.start();
        fill(db, clients, sales);
        report("filling the data file (not a goal)", t.nsecsElapsed());
    }
    std::printf("engine %s, %lld clients, %lld sales\n", pg ? "PostgreSQL" : "SQLite", qlonglong(clients), qlonglong(sales));
    ScriptedDialogAnswerer user;
    // The client file gets only raw pointers to these three, so they are declared before the
    // window that will own it and are destroyed after it.
    auto defaults = OpenTable(db, QStringLiteral("KvelDef"), QString::fromLatin1(SequentialAccessIndex), true);
    auto users = OpenTable(db, QStringLiteral("KvelUsr"), QString::fromLatin1(SequentialAccessIndex), true);
    auto tracker = OpenTable(db, QStringLiteral("KvelTrk"), QString::fromLatin1(SequentialAccessIndex), true);
    const ClientRights all {true, true, true, true, true, true, true, true, true, true};

    QElapsedTimer t;
    t.start();
    auto file = std::make_unique<ClientFile>(ClientFileSetup {.db = &db, .variant = 1, .rights = all,
        .tracker = {.defaults = defaults.get(), .users = users.get(), .tracker = tracker.get()}, .userName = "ADMIN"});
    // Kept because the window takes over ownership below; it stays good as long as the window
    // lives.
    ClientFile* clientFile = file.get();
    file->open();
    report("  of which the cursors opened", t.nsecsElapsed());
    // Optional timings of single cursor steps, before any window is attached to the cursors.
    if (qEnvironmentVariableIsSet("BENCH_PROBE")) {
        QElapsedTimer p;
        p.start();
        clientFile->locateClient(QLatin1String(BigClient), 0);
        report("  probe: locate", p.nsecsElapsed());
        p.restart();
        clientFile->ShowClientSales();
        report("  probe: sales ranged and last, no window", p.nsecsElapsed());
        p.restart();
        clientFile->CusTrn().cancelRange();
        const QVariantList key {QLatin1String(BigClient), 0};
        clientFile->CusTrn().setRange(key, key);
        report("  probe: setRange", p.nsecsElapsed());
        p.restart();
        clientFile->CusTrn().last();
        report("  probe: last", p.nsecsElapsed());
        p.restart();
        const qint64 row = clientFile->CusTrn().currentRow();
        report("  probe: the last row's number, no window", p.nsecsElapsed());
        std::printf("  (row %lld)\n", qlonglong(row));
        p.restart();
        clientFile->CusTrn().first();
        report("  probe: first", p.nsecsElapsed());
        clientFile->locateClient(QStringLiteral("5140000000"), 0);
        // Leaves the probe out of the opening time, and with it the opening of the cursors, so
        // that figure is smaller in a probe run.
        t.restart();
    }
    TCusForm form(std::move(file), {});
    report("  of which the window made", t.nsecsElapsed());
    form.resize(800, 600);
    form.show();
    settle();
    report("open to the first screen", t.nsecsElapsed(), 0.3);

    // With 100,000 clients this is 5140050017, neither of the two clients with a history of their
    // own.
    const QString middle = QString::number(5140000000LL + clients / 2 + 17);
    t.restart();
    form.searchEdit()->setText(middle);
    form.searchEdit()->Search();
    settle();
    report("type-ahead to a middle telephone", t.nsecsElapsed(), 0.3);
    if (form.clientTelephone() != middle)
        std::printf("  (type-ahead reached %s)\n", qPrintable(form.clientTelephone()));

    // The tab is changed and painted before the clock restarts, so the steps below time the cursor
    // work alone.
    form.tabs()->setCurrentIndex(TCusForm::Transactions);
    settle();
    t.restart();
    clientFile->locateClient(QLatin1String(BigClient), 0);
    report("  the cursor alone to the big client", t.nsecsElapsed());
    t.restart();
    clientFile->CusTrn().cancelRange();
    report("  its sales: range off", t.nsecsElapsed());
    t.restart();
    {
        // The same key at both ends limits the cursor to one telephone in store 0.
        const QVariantList key {QLatin1String(BigClient), 0};
        clientFile->CusTrn().setRange(key, key);
    }
    report("  its sales: range set", t.nsecsElapsed());
    t.restart();
    clientFile->CusTrn().last();
    report("  its sales: on the last", t.nsecsElapsed());
    t.restart();
    clientFile->CusTrn().first();
    report("  its sales: on the first", t.nsecsElapsed());
    t.restart();
    clientFile->CusTrn().recordCount();
    report("  their count", t.nsecsElapsed());
    t.restart();
    // No events are handled between the steps above, so the repaints they posted all fall into
    // this figure.
    settle();
    report("  the grid's screen", t.nsecsElapsed());
    GridModel* salesShown = form.salesGrid()->gridModel();
    qint64 countedAt = -1;
    // Read on the same timer that each move restarts, so it can be compared with the time of the
    // screen.
    QObject::connect(salesShown, &GridModel::rowsCounted, &form, [&] { countedAt = t.nsecsElapsed(); });
    // BENCH_COUNT_AT_ONCE: the history counted before its first screen, for comparison.
    const bool countAtOnce = qEnvironmentVariableIsSet("BENCH_COUNT_AT_ONCE");
    if (countAtOnce) {
        for (TdcxGrid* grid : form.findChildren<TdcxGrid*>())
            grid->setCountDeferred(false);
        std::printf("  (the history counted before its first screen)\n");
    }
    app.window = &form;
    app.gridViewport = form.salesGrid()->viewport();
    // A move takes a few milliseconds, so one slow turn of a busy machine would sway a mean of a few:
    // each client's moves are timed 11 times (BENCH_MOVES more, for a profiler) and the median is
    // reported, the mean beside it; the first round warms the caches and is not counted. BENCH_EACH
    // prints every move: the window's own work, the grid painted, the screen done.
    const int rounds = std::max(12, qEnvironmentVariableIntValue("BENCH_MOVES") + 1);
    const bool each = qEnvironmentVariableIsSet("BENCH_EACH");
    // Takes a copy, since sorting would reorder the caller's list. An even number of times gives
    // the mean of the middle two: 1, 2, 4 and 9 give 3.
    const auto median = [](QList<qint64> times) {
        std::sort(times.begin(), times.end());
        return times.isEmpty() ? 0 : times.size() % 2 ? times.at(times.size() / 2)
                                                       : (times.at(times.size() / 2 - 1) + times.at(times.size() / 2)) / 2;
    };
    const auto mean = [](const QList<qint64>& times) {
        qint64 sum = 0;
        for (const qint64 t : times)
            sum += t;
        return times.isEmpty() ? 0 : sum / times.size();
    };
    // The moves with the sales shown, then with the General tab shown (the histories wait for their tab).
    for (const bool salesTab : {true, false}) {
        form.tabs()->setCurrentIndex(salesTab ? TCusForm::Transactions : TCusForm::General);
        // Must agree with the tab just set, or the wait below would look for a paint of a grid
        // that is hidden.
        app.gridShown = salesTab;
        settle();
        // Index 0 is the client with the long history, 1 the one with the short.
        QList<qint64> moves[2];
        QList<qint64> counts[2];
        bool byGridPaint = false;
        const int salesReloads = salesShown->reloads();
        for (int round = 0; round < rounds; ++round)
            for (int which = 0; which < 2; ++which) {
                // Clears what the last move left waiting, so that it is not charged to this one.
                settle();
                t.restart();
                app.startTiming(&t);
                // Reset before the move, as the count may be finished while the move itself is
                // still running.
                countedAt = -1;
                form.LocateClient(QLatin1String(which == 0 ? BigClient : SmallClient), 0);
                // The window's own work, before any event has been handled.
                const qint64 syncAt = t.nsecsElapsed();
                // Until the screen is up and the rows are counted (the window's events, nothing else).
                QElapsedTimer limit;
                // Ten seconds at most, so a paint or count that does not come cannot hang the run.
                limit.start();
                while ((!app.painted() || (salesTab && salesShown->countPending())) && limit.elapsed() < 10000)
                    settle();
                settle();
                // The finished screen is preferred; the grid's own paint stands in when no window
                // update was seen around it.
                const qint64 screen = app.screenAt >= 0 ? app.screenAt : app.gridPaintedAt;
                byGridPaint = byGridPaint || app.screenAt < 0;
                if (each)
                    std::printf("    %s: window %.2f, grid painted %.2f, screen %.2f ms\n", which == 0 ? "long " : "short",
                        double(syncAt) / 1e6, double(app.gridPaintedAt) / 1e6, double(app.screenAt) / 1e6);
                // Stops the noting, so that the checks and the next tab change leave the times
                // alone.
                app.startTiming(nullptr);
                if (round > 0) {
                    moves[which] << screen;
                    // A screen at 3 ms and a count at 5.5 ms give 2.5 ms. A count done before the
                    // screen, or not signalled at all, gives 0.
                    counts[which] << std::max<qint64>(0, countedAt - screen);
                }
                // Compared after the times are taken, so the cursor's count here costs the move
                // nothing.
                if (salesTab && salesShown->rowCount() != clientFile->CusTrn().recordCount())
                    std::printf("  (the grid shows %d rows of %lld)\n", salesShown->rowCount(),
                        qlonglong(clientFile->CusTrn().recordCount()));
            }
        if (byGridPaint)
            std::printf("  (the screen timed to the grid's own paint)\n");
        if (salesTab) {
            std::printf("with the Transactions tab shown:\n");
            // Each round ends on the small client, so its rows are the ones in the cursor here.
            std::printf("  the small client's sales shown: %lld rows\n", qlonglong(clientFile->CusTrn().recordCount()));
        } else {
            std::printf("with the General tab shown:\n");
            // The moves here include the two of the warm-up round, because the reloads were
            // counted from before it.
            std::printf("  the sales grid read again %d times in %d moves\n", salesShown->reloads() - salesReloads, 2 * rounds);
        }
        std::printf("  (median of %d moves to each client; the mean below it)\n", rounds - 1);
        const qint64 longMove = median(moves[0]);
        const qint64 shortMove = median(moves[1]);
        report("move to the client of 20,000 sales", longMove, 0.1);
        std::printf("  (mean %.4f s)\n", double(mean(moves[0])) / 1e9);
        if (salesTab)
            report("  then the count of its sales, after the screen", median(counts[0]));
        report("move to the client of 10 sales", shortMove, 0.1);
        std::printf("  (mean %.4f s)\n", double(mean(moves[1])) / 1e9);
        if (salesTab)
            report("  then the count of its sales, after the screen", median(counts[1]));
        // A long move of 6 ms against a short one of 4 ms is exactly 1.5 and still ok. The verdict
        // uses the medians; the ratio of the means is printed only for information.
        std::printf("%-44s %8.2f     (goal 1.5) %s   (of the means %.2f)\n", "long / short", double(longMove) / double(shortMove),
            double(longMove) <= 1.5 * double(shortMove) ? "ok" : "SLOW", double(mean(moves[0])) / double(mean(moves[1])));
    }

    t.restart();
    // Changes the small client, the last one moved to. The events handled before the clock is read
    // put the repaint after the save into the figure.
    clientFile->editor().setValue(KvelCus::City, QStringLiteral("Gatineau"));
    clientFile->postRecord();
    settle();
    report("a save (with its tracker row)", t.nsecsElapsed(), 0.1);

    // The database's own client reading the big client's last sale, for comparison.
    const QString lastSale = QStringLiteral("SELECT \"ReceiptNo\", \"Date\" FROM \"KvelSal\" WHERE \"Telephone\" = '%1' "
                                            "AND \"StoreNo\" = 0 ORDER BY \"Date\" DESC LIMIT 1").arg(QLatin1String(BigClient));
    // The clock covers starting the client and opening the data as well as the query, so this is
    // the cost of a whole process.
    t.restart();
    QProcess client;
    if (pg) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Given in the child's environment so that psql does not stop to ask for it.
        env.insert(QStringLiteral("PGPASSWORD"), ServerAdminPassword());
        client.setProcessEnvironment(env);
        client.start(QStringLiteral("psql"), {QStringLiteral("-h"), pgHost(), QStringLiteral("-p"), QString::number(pgPort()),
            QStringLiteral("-U"), QStringLiteral("admin"), QStringLiteral("-d"), dbName, QStringLiteral("-At"),
            QStringLiteral("-c"), lastSale});
    } else {
        client.start(QStringLiteral("sqlite3"), {folder + QStringLiteral("/Kvel.db"), lastSale});
    }
    client.waitForFinished();
    report(pg ? "psql: the big client's last sale" : "sqlite3: the big client's last sale", t.nsecsElapsed());
    std::printf("  it answered %s", client.readAllStandardOutput().constData());
    return 0;
}
