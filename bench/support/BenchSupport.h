// What the database benchmarks share. A bench names its data once (Bench::setUp) and runs on SQLite
// (a folder under $TMPDIR) or, given "pg", on the PostgreSQL server of KVEL_PG_HOST and KVEL_PG_PORT
// (tools/pg-cluster.sh run); it writes its tables with SQL built for either engine by the pieces below,
// and sets its figures beside the engine's own client (sqlite3 or psql) running the same statements with
// its timer on.
#pragma once

#include "Database.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

namespace Bench {

// The engine from the bench's first argument ("pg" for PostgreSQL), and the bench's data: the folder
// $TMPDIR/kvel-bench-<name> or the database kvel_bench_<name>.
void setUp(const QString& engineArgument, const QString& name);

bool pg();
QString engineName();  // "SQLite" or "PostgreSQL"
QString folder();
QString database();
QString pgHost();
ConnectionSpec spec();

// The folder, or the database on the server (left as it is when it is there already).
void createStore();

// Runs a statement; a refusal is thrown with the statement's start.
void exec(Database& db, const QString& sql);
// The first column of the first row as a number; -1 when the query fails or answers no row.
qint64 number(Database& db, const QString& sql);

// SQL pieces for either engine: the rows n(i) from 1 to rows; a number as zero-padded text; a
// condition as a stored boolean; the two boolean constants; a number as text.
QString series(qint64 rows);
QString padded(const QString& value, int width);
QString boolean(const QString& condition);
QString yes();
QString no();
QString asText(const QString& value);

double median(QList<double> values);
double elapsedMs(const QElapsedTimer& timer);

template<typename Work>
double timed(Work&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return elapsedMs(timer);
}

// The machine's load average over 1, 5 and 15 minutes, as /proc/loadavg gives it.
QString loadAverage();

// The engine's own client running the script (statements ending in ';') on the bench's data with its
// timer on, stopping at the first error: the times it reports for the statements, summed, in
// milliseconds. A failed script, or one the client gives no time for, is thrown.
double clientTimed(const QString& script);

}  // namespace Bench
