// See BenchSupport.h.
#include "BenchSupport.h"

#include "Exceptions.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace Bench {

namespace {

// Builds a benchmark's store on either engine, writes SQL text to suit it, and times work in the
// program or in the engine's own client. These two variables carry the choice: setUp fills them,
// and the names, the connection, the SQL pieces and the client call read them at each use. So
// setUp comes first, then createStore, then the statements; before setUp the engine is SQLite and
// the bench name is empty.
bool onServer = false;
QString benchName;

quint16 pgPort()
{
    return quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT"));
}

}  // namespace

void setUp(const QString& engineArgument, const QString& name)
{
    onServer = engineArgument == QLatin1String("pg");
    benchName = name;
}

bool pg()
{
    return onServer;
}

QString engineName()
{
    return onServer ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

QString folder()
{
    return QDir::tempPath() + QStringLiteral("/kvel-bench-") + benchName;
}

QString database()
{
    return QStringLiteral("kvel_bench_") + benchName;
}

QString pgHost()
{
    return qEnvironmentVariable("KVEL_PG_HOST", QStringLiteral("127.0.0.1"));
}

ConnectionSpec spec()
{
    if (onServer)
        return ConnectionSpec::server(pgHost(), pgPort(), database());
    return ConnectionSpec::embedded(folder());
}

void createStore()
{
    if (onServer) {
        // CREATE DATABASE needs a session on a database that exists already, so this one goes to
        // KLBL, not to the bench's own.
        Database admin(ConnectionSpec::server(pgHost(), pgPort(), QStringLiteral("KLBL")));
        QSqlQuery q(admin.connection());
        // The name goes in unquoted and PostgreSQL folds it to lower case, so the bench name has
        // to be a plain lower-case identifier for spec() to reach the same database.
        q.exec(QStringLiteral("CREATE DATABASE ") + database());  // refused when it is there already
    } else {
        QDir().mkpath(folder());
    }
}

void exec(Database& db, const QString& sql)
{
    QSqlQuery q(db.connection());
    if (!q.exec(sql))
        throw EDatabaseError(sql.left(200) + QStringLiteral(": ") + q.lastError().text());
}

qint64 number(Database& db, const QString& sql)
{
    QSqlQuery q(db.connection());
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// The SQLite recursion emits 1 before it tests the limit: for 3 rows it yields 1, 2, 3 and stops.
// Both engines agree from 1 row upwards.
QString series(qint64 rows)
{
    return onServer ? QStringLiteral("generate_series(1, %1) AS n(i)").arg(rows)
                    : QStringLiteral("(WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) SELECT i FROM s) AS n")
                          .arg(rows);
}

// For value i and width 6 this gives lpad((i)::text, 6, '0') or printf('%06d', i). lpad cuts a
// longer number to the width and printf does not, so the width has to fit the largest value.
QString padded(const QString& value, int width)
{
    return onServer ? QStringLiteral("lpad((%1)::text, %2, '0')").arg(value).arg(width)
                    : QStringLiteral("printf('%") + QLatin1Char('0') + QString::number(width) + QStringLiteral("d', ") + value
            + QLatin1Char(')');
}

QString boolean(const QString& condition)
{
    return onServer ? QStringLiteral("(%1)").arg(condition) : QStringLiteral("(CASE WHEN %1 THEN 1 ELSE 0 END)").arg(condition);
}

QString yes()
{
    return onServer ? QStringLiteral("true") : QStringLiteral("1");
}

QString no()
{
    return onServer ? QStringLiteral("false") : QStringLiteral("0");
}

QString asText(const QString& value)
{
    return onServer ? QStringLiteral("(%1)::text").arg(value) : QStringLiteral("CAST(%1 AS TEXT)").arg(value);
}

// Needs at least one value. An even count gives the upper of the middle pair: 1, 2, 3, 4 takes
// index 2, the value 3.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

double clientTimed(const QString& script)
{
    QProcess p;
    if (onServer) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), ServerAdminPassword());
        p.setProcessEnvironment(env);
        // ON_ERROR_STOP gives psql a non-zero exit code after a failed statement, which the check
        // below relies on.
        p.start(QStringLiteral("psql"), {QStringLiteral("-h"), pgHost(), QStringLiteral("-p"), QString::number(pgPort()),
                                            QStringLiteral("-U"), QStringLiteral("admin"), QStringLiteral("-d"), database(),
                                            QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                            QStringLiteral("-f"), QStringLiteral("-")});
        p.write(QByteArrayLiteral("\\timing on\n") + script.toUtf8() + '\n');
    } else {
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), folder() + QStringLiteral("/Kvel.db")});
        p.write(QByteArrayLiteral(".timer on\n") + script.toUtf8() + '\n');
    }
    // Both clients read the script until their input ends; with the channel left open, the wait
    // without a time limit would not return.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw Exception(QStringLiteral("the client failed: ") + text + QString::fromUtf8(p.readAllStandardError()));
    static const QRegularExpression pgTime(QStringLiteral("Time: ([0-9.]+) ms"));
    static const QRegularExpression liteTime(QStringLiteral("Run Time: real ([0-9.]+)"));
    double ms = 0;
    int statements = 0;
    for (auto it = (onServer ? pgTime : liteTime).globalMatch(text); it.hasNext();) {
        const double v = it.next().captured(1).toDouble();
        // psql reports milliseconds and sqlite3 seconds: 0.012 from sqlite3 adds 12 ms.
        ms += onServer ? v : v * 1000.0;
        ++statements;
    }
    if (statements == 0)
        throw Exception(QStringLiteral("the client gave no timing: ") + text + QString::fromUtf8(p.readAllStandardError()));
    return ms;
}

}  // namespace Bench
