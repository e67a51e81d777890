// The repairs window on a large file: 1,000,000 repairs, 100,000 clients and 100,000 suppliers. Timed:
// LoadRepair of a repair in the middle (the repair, its client and its supplier), the "Repaired By:"
// list's first page (opened, then typed into), and the number check when the 100,000 numbers after
// "LastRepairNo" are taken; beside the database's own client selecting the repair by its key in the
// same run. Run on demand:
//
//     build/bin/bench_repairs [sqlite|pg]
//
// PostgreSQL runs need KVEL_PG_HOST and KVEL_PG_PORT (tools/pg-cluster.sh run -- build/bin/bench_repairs pg).
// The file is made once (SQLite under $TMPDIR/kvel-bench-repairs; PostgreSQL the database
// kvel_bench_repairs) and kept while it holds that many repairs. Medians of 7 are printed with the load.
#include "Database.h"
#include "Exceptions.h"
#include "ProgramSettings.h"
#include "RepairFile.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"
#include "TData.h"
#include "Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>

namespace {

constexpr qint64 Repairs = 1000000;
constexpr qint64 Clients = 100000;
constexpr qint64 Suppliers = 100000;
// "LastRepairNo": the 100,000 numbers after it are taken, the one after those is free.
constexpr qint64 LastRepairNo = 400000;
constexpr qint64 FreeNumber = 500001;

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

bool pg = false;

QString folder()
{
    return QDir::tempPath() + QStringLiteral("/kvel-bench-repairs");
}

QString pgHost()
{
    return qEnvironmentVariable("KVEL_PG_HOST", QStringLiteral("127.0.0.1"));
}

ConnectionSpec spec()
{
    if (pg)
        return ConnectionSpec::server(pgHost(), quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT")),
                                      QStringLiteral("kvel_bench_repairs"));
    return ConnectionSpec::embedded(folder());
}

void exec(Database& db, const QString& sql)
{
    QSqlQuery q(db.connection());
    if (!q.exec(sql))
        throw EDatabaseError(sql.left(200) + QStringLiteral(": ") + q.lastError().text());
}

qint64 count(Database& db, const char* table)
{
    QSqlQuery q(db.connection());
    if (!q.exec(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(table))) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// n(i) from 1 to rows, as the engine writes a series.
QString series(qint64 rows)
{
    return pg ? QStringLiteral("generate_series(1, %1) AS n(i)").arg(rows)
              : QStringLiteral("(WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) SELECT i FROM s) AS n")
                    .arg(rows);
}

// A zero-padded number as text.
QString padded(const QString& value, int width)
{
    return pg ? QStringLiteral("lpad((%1)::text, %2, '0')").arg(value).arg(width)
              : QStringLiteral("printf('%") + QLatin1Char('0') + QString::number(width) + QStringLiteral("d', ") + value
                    + QLatin1Char(')');
}

void makeFile()
{
    if (pg) {
        Database admin(ConnectionSpec::server(pgHost(), quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT")),
                                              QStringLiteral("KLBL")));
        QSqlQuery q(admin.connection());
        q.exec(QStringLiteral("CREATE DATABASE kvel_bench_repairs"));
    } else {
        QDir().mkpath(folder());
    }
    Database db(spec());
    if (db.tableExists(QLatin1String(KvelRep::TableName)) && count(db, KvelRep::TableName) == Repairs - 1)
        return;
    out() << "making " << Repairs << " repairs, " << Clients << " clients and " << Suppliers << " suppliers ..." << Qt::endl;
    for (auto dictionary : {KvelRep::dictionary, KvelCus::dictionary, KvelSup::dictionary, KvelDef::dictionary,
                            KvelCmp::dictionary, KvelUsr::dictionary, KvelTrk::dictionary}) {
        const TableDictionary d = dictionary();
        if (db.tableExists(d.tableName))
            db.dropTable(d.tableName);
        db.createTable(d);
    }
    const QString phone = QStringLiteral("'514' || %1").arg(padded(QStringLiteral("i"), 7));
    exec(db, QStringLiteral("INSERT INTO \"KvelSup\" (\"Code\", \"StoreNo\", \"Name\", \"City\", \"Notes\") "
                            "SELECT 'S' || %1, 0, 'Supplier ' || i, 'Laval', 'Notes ' || i FROM %2")
                 .arg(padded(QStringLiteral("i"), 6), series(Suppliers)));
    exec(db, QStringLiteral("INSERT INTO \"KvelCus\" (\"Telephone1\", \"StoreNo\", \"Name\", \"City\", \"Active\", \"Language\") "
                            "SELECT %1, 0, 'Client ' || i, 'Montreal', %3, 1 FROM %2")
                 .arg(phone, series(Clients), pg ? QStringLiteral("true") : QStringLiteral("1")));
    exec(db, QStringLiteral("INSERT INTO \"KvelRep\" (\"RepairNo\", \"StoreNo\", \"RepairStr\", \"Telephone\", \"SuppCode\", "
                            "\"Description\", \"Price\", \"GSTTaxable\", \"PSTTaxable\") "
                            "SELECT i, 0, %4, '514' || %1, 'S' || %2, 'Repair ' || i, 250000, %5, %5 FROM %3 WHERE i <> %6")
                 .arg(padded(QStringLiteral("1 + i % 100000"), 7), padded(QStringLiteral("1 + i % 100000"), 6), series(Repairs),
                      pg ? QStringLiteral("i::text") : QStringLiteral("CAST(i AS TEXT)"),
                      pg ? QStringLiteral("true") : QStringLiteral("1"))
                 .arg(FreeNumber));
    exec(db, QStringLiteral("INSERT INTO \"KvelDef\" (\"LastRepairNo\", \"CusLanguage\") VALUES (%1, 1)").arg(LastRepairNo));
    exec(db, QStringLiteral("INSERT INTO \"KvelCmp\" (\"CompanyName\", \"FedTaxRate\", \"ProvTaxRate\") VALUES ('Bench', 5, 9.975)"));
    exec(db, QStringLiteral("INSERT INTO \"KvelUsr\" (\"UserName\") VALUES ('Administrator')"));
    exec(db, pg ? QStringLiteral("ANALYZE") : QStringLiteral("ANALYZE"));
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

template<typename Work>
double timed(Work&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

double clientSelect(qint64 number)
{
    const QString sql = QStringLiteral("SELECT * FROM \"KvelRep\" WHERE \"RepairNo\" = %1 AND \"StoreNo\" = 0;").arg(number);
    QProcess p;
    if (pg) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), ServerAdminPassword());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("psql"), {QStringLiteral("-h"), pgHost(), QStringLiteral("-p"), qEnvironmentVariable("KVEL_PG_PORT"),
                                         QStringLiteral("-U"), QStringLiteral("admin"), QStringLiteral("-d"),
                                         QStringLiteral("kvel_bench_repairs"), QStringLiteral("-q"), QStringLiteral("-c"),
                                         QStringLiteral("\\timing on"), QStringLiteral("-c"), sql});
    } else {
        p.start(QStringLiteral("sqlite3"), {folder() + QStringLiteral("/Kvel.db")});
        p.write(QStringLiteral(".timer on\n%1\n").arg(sql).toUtf8());
        p.closeWriteChannel();
    }
    p.waitForFinished(-1);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression pgTime(QStringLiteral("Time: ([0-9.]+) ms"));
    static const QRegularExpression liteTime(QStringLiteral("Run Time: real ([0-9.]+)"));
    const QRegularExpressionMatch m = (pg ? pgTime : liteTime).match(text);
    if (!m.hasMatch())
        throw Exception(QStringLiteral("the client did not answer: ") + text + QString::fromUtf8(p.readAllStandardError()));
    return pg ? m.captured(1).toDouble() : m.captured(1).toDouble() * 1000.0;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    pg = app.arguments().value(1) == QLatin1String("pg");
    const QString engine = pg ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    ScriptedDialogAnswerer answers;
    answers.setAcknowledgeMessages(true);
    try {
        makeFile();
        TData data;
        data.connect(spec());
        for (Table* t : {data.DefFile, data.CmpFile, data.UsrFile})
            if (!t->active())
                t->open();
        data.DefFile->first();
        data.CmpFile->first();
        data.UsrFile->first();
        RepairFile repair(data, {});
        QList<double> load, opened, typed, check, client;
        const qint64 numbers[] = {500000, 123457, 777777, 250001, 999999, 600000, 42};
        repair.LoadRepair(QStringLiteral("1"), 0);  // a warm file for both sides
        clientSelect(1);
        for (qint64 number : numbers) {
            load << timed([&] {
                if (!repair.LoadRepair(QString::number(number), 0) || repair.supplier.name.isEmpty()
                    || !repair.client.onFile)
                    throw Exception(QStringLiteral("repair %1 not loaded whole").arg(number));
            });
            client << clientSelect(number);
            opened << timed([&] { repair.supplierPage(QString(), 20); });
            typed << timed([&] {
                if (repair.supplierPage(QStringLiteral("S0%1").arg(number % 10000 / 10, 3, 10, QLatin1Char('0')), 20).size() != 20)
                    throw Exception(QStringLiteral("the typed page is short"));
            });
            repair.NewRepair(0);
            check << timed([&] {
                if (repair.nextFreeRepairNo() != QString::number(FreeNumber))
                    throw Exception(QStringLiteral("the number check missed the free number"));
            });
        }
        out() << engine << ", " << Repairs << " repairs, " << Clients << " clients, " << Suppliers
              << " suppliers (medians of 7; load " << loadAverage() << "):" << Qt::endl;
        out() << "  LoadRepair " << QString::number(median(load), 'f', 2) << " ms (goal 200); client select by key "
              << QString::number(median(client), 'f', 2) << " ms, ratio " << QString::number(median(load) / median(client), 'f', 1)
              << Qt::endl;
        out() << "  supplier list first page " << QString::number(median(opened), 'f', 2) << " ms, typed into "
              << QString::number(median(typed), 'f', 2) << " ms (goal 100)" << Qt::endl;
        out() << "  number check past 100,000 taken numbers " << QString::number(median(check), 'f', 2) << " ms (goal 500)"
              << Qt::endl;
    } catch (const Exception& e) {
        out() << "failed: " << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
