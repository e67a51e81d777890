// The transaction details on a large item-transaction file: the time to find one row by store and
// number (the details' own cursor under "By Item Code", no index on those fields), beside the database's
// own client selecting the same row in the same run. Run on demand:
//
//     build/bin/bench_entry [sqlite|pg] [rows...]     (default: sqlite 100000 1000000)
//
// PostgreSQL runs need KVEL_PG_HOST and KVEL_PG_PORT (tools/pg-cluster.sh run -- build/bin/bench_entry pg).
// The file is made once per size (SQLite under $TMPDIR/kvel-bench-entry; PostgreSQL a database per size)
// and kept while it holds that many rows. Each side looks up the same five rows near the end of the
// file; the median is printed, with the client's own timer (.timer / \timing), not its start-up.
#include "Database.h"
#include "Exceptions.h"
#include "ProgramSettings.h"
#include "Schema.h"
#include "TData.h"
#include "Table.h"
#include "TransactionDetails.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>

namespace {

// Function-local, so the stream is made at the first call and every later call writes through the
// same buffer.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

bool postgres(const QString& engine)
{
    return engine == QLatin1String("pg");
}

QString folderFor(qint64 rows)
{
    return QDir::tempPath() + QStringLiteral("/kvel-bench-entry/%1").arg(rows);
}

// Keep this lower case: makeFile puts it unquoted into CREATE DATABASE, where PostgreSQL folds
// case, while specFor connects by the exact name.
QString pgName(qint64 rows)
{
    return QStringLiteral("kvel_bench_entry_%1").arg(rows);
}

QString pgHost()
{
    return qEnvironmentVariable("KVEL_PG_HOST", QStringLiteral("127.0.0.1"));
}

// Both makeFile and ourLookup connect through this, so the rows that are made and the rows that
// are looked up share one place per engine and size.
ConnectionSpec specFor(const QString& engine, qint64 rows)
{
    if (postgres(engine))
        return ConnectionSpec::server(pgHost(), quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT")), pgName(rows));
    return ConnectionSpec::embedded(folderFor(rows));
}

// A failing statement is thrown together with its SQL text, which main prints before it returns 1.
void exec(Database& db, const QString& sql)
{
    QSqlQuery q(db.connection());
    if (!q.exec(sql))
        throw EDatabaseError(sql + QStringLiteral(": ") + q.lastError().text());
}

// The table must exist, or this throws; makeFile therefore asks tableExists first.
qint64 countRows(Database& db)
{
    QSqlQuery q(db.connection());
    if (!q.exec(QStringLiteral("SELECT count(*) FROM \"KvelItr\"")) || !q.next())
        throw EDatabaseError(q.lastError().text());
    return q.value(0).toLongLong();
}

void makeFile(const QString& engine, qint64 rows)
{
    if (postgres(engine)) {
        Database admin(ConnectionSpec::server(pgHost(), quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT")), QStringLiteral("KLBL")));
        QSqlQuery q(admin.connection());
        // A server database can only be created from a connection to another one. When this name
        // already exists the statement fails, and as the result is not checked, the run carries on
        // with the kept database.
        q.exec(QStringLiteral("CREATE DATABASE %1").arg(pgName(rows)));
    } else {
        QDir().mkpath(folderFor(rows));
    }
    Database db(specFor(engine, rows));
    const QString table = QString::fromLatin1(KvelItr::TableName);
    // A count that differs, such as 0 after a failed fill, leads to the table being dropped and
    // made again.
    if (db.tableExists(table) && countRows(db) == rows)
        return;
    out() << "making " << rows << " item transactions on " << engine << " ..." << Qt::endl;
    if (db.tableExists(table))
        db.dropTable(table);
    db.createTable(KvelItr::dictionary());
    const QString columns = QStringLiteral("\"Code\", \"StoreNo\", \"Date\", \"Description\", \"InvTransNo\", \"Reference\", "
                                           "\"Type\", \"Quantity\", \"Price\", \"Amount\", \"Supplier\", \"UserName\"");
    // Row i gets store i % 4, number i and reference 'R' followed by i; both lookups rely on this.
    // For i = 99997 that is store 1, R99997 and code C0026243, since 99997 * 7919 leaves 26243
    // when divided by 50000. The bigint cast keeps the product from overflowing 32 bits beyond i =
    // 271181. arg() has no escape for a percent sign, so %% becomes % only after both values are
    // in.
    if (postgres(engine))
        exec(db, QStringLiteral("INSERT INTO \"KvelItr\" (%1) SELECT 'C' || lpad(((i::bigint * 7919) %% 50000)::text, 7, '0'), i %% 4, "
                                "DATE '2020-01-01' + (i %% 1500)::int, 'Item ' || i, i, 'R' || i, i %% 7, i %% 13, 20000, "
                                "40000, 'SUP', 'ADMIN' FROM generate_series(1, %2) AS s(i)")
                     .arg(columns)
                     .arg(rows)
                     .replace(QStringLiteral("%%"), QStringLiteral("%")));
    else
        exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                                "INSERT INTO \"KvelItr\" (%1) SELECT printf('C%07d', (i * 7919) %% 50000), i %% 4, "
                                "date('2020-01-01', '+' || (i %% 1500) || ' days'), 'Item ' || i, i, 'R' || i, i %% 7, "
                                "i %% 13, 20000, 40000, 'SUP', 'ADMIN' FROM n")
                     .arg(columns)
                     .arg(rows)
                     .replace(QStringLiteral("%%"), QStringLiteral("%")));
    // Gathers the planner's statistics after the fill, so that they describe the full table.
    if (postgres(engine))
        exec(db, QStringLiteral("ANALYZE \"KvelItr\""));
    else
        exec(db, QStringLiteral("ANALYZE"));
}

// The rows looked up: five numbers near the end, and their stores.
QList<qint64> targets(qint64 rows)
{
    // For 100000 rows these are 99997, 98999, 79989, 99998 and 49993. The size must be at least
    // 50008, because the last number would otherwise be zero or less and match no row made here.
    return {rows - 3, rows - 1001, rows - 20011, rows - 2, rows - 50007};
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    // With five values this is index 2, the true middle; an even count would give the upper of the
    // two middle values. The list must not be empty.
    return v.at(v.size() / 2);
}

// The details' lookup, in ms.
double ourLookup(const QString& engine, qint64 rows, qint64 number)
{
    TData data;
    data.connect(specFor(engine, rows));
    TransactionDetails details(data);
    // Started only after connecting and building the details, so neither is part of the measured
    // time.
    QElapsedTimer timer;
    timer.start();
    const bool found = details.showTransaction(int(number % 4), number);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // Checked after the clock is read; a lookup that lands on another row stops the run instead of
    // giving a wrong time.
    if (!found || details.shown().invTransNo != QString::number(number))
        throw Exception(QStringLiteral("row %1 not found").arg(number));
    return ms;
}

// The client's own timing of the same select, in ms.
double clientLookup(const QString& engine, qint64 rows, qint64 number)
{
    // The store is worked out from the number as in the fill. The closing semicolon is what makes
    // the sqlite3 shell run the statement it reads from its input.
    const QString sql = QStringLiteral("SELECT * FROM \"KvelItr\" WHERE \"StoreNo\" = %1 AND \"InvTransNo\" = %2;")
                            .arg(number % 4)
                            .arg(number);
    QProcess p;
    if (postgres(engine)) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), ServerAdminPassword());
        p.setProcessEnvironment(env);
        // psql runs the two -c commands in order within one session, so the timing setting still
        // holds for the select.
        p.start(QStringLiteral("psql"), {QStringLiteral("-h"), pgHost(), QStringLiteral("-p"), qEnvironmentVariable("KVEL_PG_PORT"),
                                            QStringLiteral("-U"), QStringLiteral("admin"), QStringLiteral("-d"), pgName(rows),
                                            QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("\\timing on"),
                                            QStringLiteral("-c"), sql});
    } else {
        p.start(QStringLiteral("sqlite3"), {folderFor(rows) + QStringLiteral("/Kvel.db")});
        p.write(QStringLiteral(".timer on\n%1\n").arg(sql).toUtf8());
        // Ends the shell's input so that it exits; without this the unlimited wait below would not
        // return.
        p.closeWriteChannel();
    }
    p.waitForFinished(-1);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression pgTime(QStringLiteral("Time: ([0-9.]+) ms"));
    static const QRegularExpression liteTime(QStringLiteral("Run Time: real ([0-9.]+)"));
    const QRegularExpressionMatch m = (postgres(engine) ? pgTime : liteTime).match(text);
    // The timer line is printed even when no row matches, so the row's reference must be in the
    // output too.
    if (!m.hasMatch() || !text.contains(QStringLiteral("R%1").arg(number)))
        throw Exception(QStringLiteral("the client did not answer: ") + text + QString::fromUtf8(p.readAllStandardError()));
    // psql reports milliseconds but sqlite3 reports seconds: 0.012 becomes 12.
    return postgres(engine) ? m.captured(1).toDouble() : m.captured(1).toDouble() * 1000.0;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Keeps the first three fields, the load averages over 1, 5 and 15 minutes.
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // The engine name is taken off the list, so that what remains is read as sizes.
    const QString engine = !args.isEmpty() && (args.first() == QLatin1String("pg") || args.first() == QLatin1String("sqlite"))
        ? args.takeFirst()
        : QStringLiteral("sqlite");
    QList<qint64> sizes;
    for (const QString& a : args)
        sizes << a.toLongLong();
    if (sizes.isEmpty())
        sizes = {100000, 1000000};
    try {
        for (qint64 rows : sizes) {
            makeFile(engine, rows);
            QList<double> ours, client;
            // One lookup each way first, so that both read a warm file.
            ourLookup(engine, rows, rows);
            // Row number rows is not among the targets, and both warm-up times are dropped.
            clientLookup(engine, rows, rows);
            // The two sides take turns on each number, so a change in machine load tends to touch
            // both.
            for (qint64 number : targets(rows)) {
                ours << ourLookup(engine, rows, number);
                client << clientLookup(engine, rows, number);
            }
            out() << engine << ' ' << rows << " rows: details " << QString::number(median(ours), 'f', 1) << " ms, client "
                  << QString::number(median(client), 'f', 1) << " ms (medians of 5; load " << loadAverage() << ")" << Qt::endl;
        }
    } catch (const Exception& e) {
        out() << "failed: " << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
