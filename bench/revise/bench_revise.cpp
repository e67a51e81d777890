// The item-file revision and the item rename on large files, each run in a process of its own so that
// its peak memory is its own. Run on demand:
//
//     build/bin/bench_revise [sqlite|pg] [rows...]           (default: sqlite 100000 1000000)
//     build/bin/bench_revise --rename [sqlite|pg] [counts...] (default: sqlite 100000 1000000)
//
// PostgreSQL runs need KVEL_PG_HOST and KVEL_PG_PORT (tools/pg-cluster.sh run -- build/bin/bench_revise pg).
// The pristine files hold the benchmarks' items table (BenchItems) and are made once (SQLite: under
// $TMPDIR/kvel-bench-revise; PostgreSQL: a database per size); every run works on a fresh copy. Beside our
// revision, the database's own client runs one equivalent UPDATE (the same prices in whole
// ten-thousandths) on another copy. The rename file holds one item and the given number of its
// transactions.
#include "BenchItems.h"
#include "Database.h"
#include "Exceptions.h"
#include "ItemCodeRenamer.h"
#include "ItemFileReviser.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace {

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// This process's peak resident memory, of its own image only: getrusage would also count the peak of the
// image this process replaced when it started (the parent's, before the exec).
long ownPeakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

bool postgres(const QString& engine)
{
    return engine == QLatin1String("pg");
}

QString folderFor(const QString& what, qint64 rows)
{
    return QDir::tempPath() + QStringLiteral("/kvel-bench-revise/%1-%2").arg(what).arg(rows);
}

QString pgName(const QString& what, qint64 rows, const QString& copy)
{
    return QStringLiteral("kvel_bench_%1_%2%3").arg(what).arg(rows).arg(copy);
}

ConnectionSpec specFor(const QString& engine, const QString& what, qint64 rows, const QString& copy)
{
    if (postgres(engine))
        return ConnectionSpec::server(qEnvironmentVariable("KVEL_PG_HOST", QStringLiteral("127.0.0.1")),
                                      quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT")), pgName(what, rows, copy));
    return ConnectionSpec::embedded(folderFor(what, rows) + u'/' + (copy.isEmpty() ? QStringLiteral("pristine") : copy));
}

void exec(Database& db, const QString& sql)
{
    QSqlQuery q(db.connection());
    if (!q.exec(sql))
        throw EDatabaseError(sql + QStringLiteral(": ") + q.lastError().text());
}

// PostgreSQL: an administrative connection to the cluster's "KLBL" database.
std::unique_ptr<Database> pgAdmin()
{
    return std::make_unique<Database>(ConnectionSpec::server(qEnvironmentVariable("KVEL_PG_HOST", QStringLiteral("127.0.0.1")),
                                                             quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT")),
                                                             QStringLiteral("KLBL")));
}

// The item renamed by the rename runs: the rename file's only item.
QString renamedItem()
{
    return BenchItemCode(0);
}

qint64 countRows(Database& db, const char* table)
{
    QSqlQuery q(db.connection());
    if (!q.exec(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(table))) || !q.next())
        throw EDatabaseError(q.lastError().text());
    return q.value(0).toLongLong();
}

// A fresh working copy of the pristine file or database.
void copyPristine(const QString& engine, const QString& what, qint64 rows, const QString& copy)
{
    if (postgres(engine)) {
        const std::unique_ptr<Database> admin = pgAdmin();
        exec(*admin, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(pgName(what, rows, copy)));
        exec(*admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(pgName(what, rows, copy), pgName(what, rows, {})));
        return;
    }
    const QString to = folderFor(what, rows) + u'/' + copy;
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    QFile::copy(folderFor(what, rows) + QStringLiteral("/pristine/Kvel.db"), to + QStringLiteral("/Kvel.db"));
}

// The pristine file: the items table of its size (kept when it has that size) and the tables the work
// reads beside it; the rename file's transactions are made again unless there are as many as asked.
void makePristine(const QString& engine, const QString& what, qint64 rows)
{
    const bool rename = what == QLatin1String("rename");
    const QString place = postgres(engine) ? pgName(what, rows, {}) : folderFor(what, rows) + QStringLiteral("/pristine");
    const BenchItems items = OpenBenchItemsAt(rename ? 1 : rows, postgres(engine), place);
    Database& db = *items.db;
    for (const char* table : {KvelCat::TableName, KvelDes::TableName})
        if (!db.tableExists(QString::fromLatin1(table)))
            db.createTable(*GetTableDictionary(QString::fromLatin1(table)));
    if (!rename)
        return;
    if (db.tableExists(QString::fromLatin1(KvelItr::TableName)) && countRows(db, KvelItr::TableName) == rows)
        return;
    out() << "making the rename file of " << rows << " transactions on " << engine << " ..." << Qt::endl;
    for (const char* table : {KvelItr::TableName, KvelPod::TableName, KvelLyd::TableName, KvelSld::TableName}) {
        if (db.tableExists(QString::fromLatin1(table)))
            db.dropTable(QString::fromLatin1(table));
        db.createTable(*GetTableDictionary(QString::fromLatin1(table)));
    }
    exec(db, QStringLiteral("UPDATE \"KvelItm\" SET \"StoreNo\" = 0, \"QtyLayAway\" = 0"));
    exec(db, postgres(engine)
                 ? QStringLiteral("INSERT INTO \"KvelItr\" (\"Code\", \"StoreNo\", \"Quantity\") "
                                  "SELECT '%2', 0, i FROM generate_series(1, %1) AS n(i)")
                       .arg(rows)
                       .arg(renamedItem())
                 : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                  "INSERT INTO \"KvelItr\" (\"Code\", \"StoreNo\", \"Quantity\") SELECT '%2', 0, i FROM n")
                       .arg(rows)
                       .arg(renamedItem()));
}

// The child's work: prints "milliseconds changed peak-kB".
int runRevision(const QString& engine, qint64 rows)
{
    Database db(specFor(engine, QStringLiteral("items"), rows, QStringLiteral("ours")));
    ReviseItemOptions o;
    o.regular = {.revise = true, .factor = 1.1, .base = RevisePriceBase::Regular};
    o.msr = {.revise = true, .factor = 1.0, .base = RevisePriceBase::Regular};
    QElapsedTimer timer;
    timer.start();
    const ReviseOutcome outcome = ItemFileReviser(db).run(o);
    out() << timer.elapsed() << ' ' << outcome.itemsChanged << ' ' << ownPeakKb() << Qt::endl;
    return 0;
}

int runRename(const QString& engine, qint64 count)
{
    Database db(specFor(engine, QStringLiteral("rename"), count, QStringLiteral("ours")));
    QElapsedTimer timer;
    timer.start();
    ItemCodeRenamer(db).rename(renamedItem(), QStringLiteral("RENAMED"), 0);
    out() << timer.elapsed() << ' ' << count << ' ' << ownPeakKb() << Qt::endl;
    return 0;
}

struct Run {
    qint64 ms = -1;
    qint64 count = 0;
    long peakKb = 0;
};

Run runSelf(const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), arguments);
    p.waitForFinished(-1);
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u' ');
    if (parts.size() != 3)
        return {};
    return {.ms = parts[0].toLongLong(), .count = parts[1].toLongLong(), .peakKb = parts[2].toLong()};
}

// The same two prices in one statement of the database's own client, in whole ten-thousandths:
// Regular := Int(Regular x 1.1 / 100 + 0.5) x 100 and MSR from that new Regular.
Run runClient(const QString& engine, qint64 rows)
{
    const QString regular = QStringLiteral("(CAST((ROUND(\"RegularPrice\" * 1.1) + 50) / 100 AS BIGINT) * 100)");
    const QString sql = QStringLiteral("UPDATE \"KvelItm\" SET \"RegularPrice\" = %1, \"MSRPrice\" = %1;").arg(regular);
    QProcess p;
    QElapsedTimer timer;
    timer.start();
    if (postgres(engine)) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), ServerAdminPassword());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("psql"), {QStringLiteral("-h"), qEnvironmentVariable("KVEL_PG_HOST", QStringLiteral("127.0.0.1")),
                                         QStringLiteral("-p"), qEnvironmentVariable("KVEL_PG_PORT"), QStringLiteral("-U"),
                                         QStringLiteral("admin"), QStringLiteral("-d"),
                                         pgName(QStringLiteral("items"), rows, QStringLiteral("client")), QStringLiteral("-q"),
                                         QStringLiteral("-c"), sql});
    } else {
        p.start(QStringLiteral("sqlite3"), {folderFor(QStringLiteral("items"), rows) + QStringLiteral("/client/Kvel.db"), sql});
    }
    p.waitForFinished(-1);
    return {.ms = timer.elapsed(), .count = rows};
}

QList<qint64> sizes(const QStringList& args, int first)
{
    QList<qint64> list;
    for (int i = first; i < args.size(); ++i)
        list << args[i].toLongLong();
    if (list.isEmpty())
        list = {100000, 1000000};
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 4 && args[1] == QLatin1String("--child-revise"))
            return runRevision(args[2], args[3].toLongLong());
        if (args.size() == 4 && args[1] == QLatin1String("--child-rename"))
            return runRename(args[2], args[3].toLongLong());

        const bool rename = args.size() > 1 && args[1] == QLatin1String("--rename");
        const int at = rename ? 2 : 1;
        const QString engine = args.size() > at && (args[at] == QLatin1String("pg") || args[at] == QLatin1String("sqlite"))
            ? args[at]
            : QStringLiteral("sqlite");
        const QList<qint64> counts = sizes(args, args.size() > at && (args[at] == QLatin1String("pg") || args[at] == QLatin1String("sqlite")) ? at + 1 : at);
        if (postgres(engine) && qEnvironmentVariableIsEmpty("KVEL_PG_PORT")) {
            out() << "KVEL_PG_PORT is not set: run through tools/pg-cluster.sh run --" << Qt::endl;
            return 2;
        }

        QList<Run> ours;
        for (const qint64 n : counts) {
            const QString what = rename ? QStringLiteral("rename") : QStringLiteral("items");
            makePristine(engine, what, n);
            copyPristine(engine, what, n, QStringLiteral("ours"));
            const Run run = runSelf({rename ? QStringLiteral("--child-rename") : QStringLiteral("--child-revise"), engine,
                                     QString::number(n)});
            ours << run;
            if (rename) {
                out() << engine << " rename, " << n << " transactions: " << run.ms << " ms, peak " << run.peakKb / 1024
                      << " MB" << Qt::endl;
                continue;
            }
            copyPristine(engine, what, n, QStringLiteral("client"));
            const Run client = runClient(engine, n);
            out() << engine << " revise, " << n << " items: " << run.ms << " ms (" << run.count << " changed), peak "
                  << run.peakKb / 1024 << " MB; client UPDATE " << client.ms << " ms; ratio "
                  << QString::number(double(run.ms) / double(std::max<qint64>(1, client.ms)), 'f', 1) << Qt::endl;
        }
        if (ours.size() >= 2 && ours.first().ms > 0)
            out() << "growth " << counts.last() / counts.first() << "x the work: "
                  << QString::number(double(ours.last().ms) / double(ours.first().ms), 'f', 1) << "x the time" << Qt::endl;
    } catch (const Exception& e) {
        out() << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
