// The backup of an item file beside the sqlite3 client doing the same work: ".backup" of the same file,
// then "PRAGMA integrity_check" of the copy (with the program's collations loaded, as the check needs
// them). Each side runs under /usr/bin/time in a process of its own, so that its time and peak memory
// are its own; each runs twice and the better time counts.
//
//     build/bin/bench_export FOLDER ROWS     (makes FOLDER/Dta/Kvel.db once)
//     build/bin/bench_backup FOLDER
//
// On the server: the same item file loaded into the server's database (sqlite3 -csv into psql's \copy)
// and its backup beside pg_dump of the same database, each in a process of its own:
//
//     tools/pg-cluster.sh run -- build/bin/bench_backup --server FOLDER
#include "BackupEngine.h"
#include "Database.h"
#include "SqlDialect.h"
#include "TableInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

namespace {

struct Timed {
    double seconds = 0;
    long peakKb = 0;
    QString output;
};

// Runs a program under /usr/bin/time; the figures of the last run.
Timed timed(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/time"),
        QStringList { QStringLiteral("-f"), QStringLiteral("@@ %e %M"), program } + arguments);
    process.waitForFinished(-1);
    Timed result;
    result.output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    for (const QString& line : QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("@@ "))) {
            const QStringList figures = line.mid(3).split(QLatin1Char(' '));
            result.seconds = figures.value(0).toDouble();
            result.peakKb = figures.value(1).toLong();
        }
    return result;
}

constexpr char ServerPassword[] = "47modrun";

ConnectionSpec serverSpec()
{
    return ConnectionSpec::server(qEnvironmentVariable("KVEL_PG_HOST"),
        quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT")), QStringLiteral("KLBL"));
}

QStringList serverArguments()
{
    return { QStringLiteral("-h"), qEnvironmentVariable("KVEL_PG_HOST"), QStringLiteral("-p"),
        qEnvironmentVariable("KVEL_PG_PORT"), QStringLiteral("-U"), QStringLiteral("admin") };
}

int runOurs(const QString& folder, bool server)
{
    Database db(server ? serverSpec() : ConnectionSpec::embedded(folder + QStringLiteral("/Dta")));
    const QString target = folder + (server ? QStringLiteral("/ours-server") : QStringLiteral("/ours"));
    QDir().mkpath(target);
    QFile::remove(target + QStringLiteral("/Kvel.db"));
    const BackupSummary summary = BackupDatabase(db, target);
    QTextStream(stdout) << summary.tablesProcessed << " of " << summary.tablesSelected << Qt::endl;
    return summary.tablesProcessed == summary.tablesSelected ? 0 : 1;
}

// The item file's rows into the server's "KvelItm" (made with its catalogue entry), once.
bool loadServer(const QString& source, QTextStream& out)
{
    Database db(serverSpec());
    const QString table = QStringLiteral("KvelItm");
    if (db.tableExists(table))
        return true;
    const TableDictionary items = *GetTableDictionary(table);
    db.createTable(items);
    QStringList columns { SqlDialect::quote(SqlDialect::rowIdColumn()) };
    for (const FieldDef& f : items.fields)
        columns << SqlDialect::quote(f.name);
    const QString list = columns.join(QLatin1Char(','));
    QProcess dump, load;
    dump.setStandardOutputProcess(&load);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), QLatin1String(ServerPassword));
    load.setProcessEnvironment(env);
    load.setProcessChannelMode(QProcess::ForwardedChannels);
    dump.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    dump.start(QStringLiteral("sqlite3"), { QStringLiteral("-csv"), source,
        QStringLiteral("SELECT %1 FROM \"KvelItm\"").arg(list) });
    load.start(QStringLiteral("psql"), serverArguments() + QStringList { QStringLiteral("-v"),
        QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), QStringLiteral("KLBL"), QStringLiteral("-c"),
        QStringLiteral("\\copy \"KvelItm\" (%1) FROM STDIN WITH (FORMAT csv)").arg(list) });
    dump.waitForFinished(-1);
    load.waitForFinished(-1);
    if (dump.exitCode() != 0 || load.exitCode() != 0) {
        out << "loading the server failed" << Qt::endl;
        return false;
    }
    return true;
}

int benchServer(const QString& program, const QString& folder, QTextStream& out)
{
    if (!loadServer(folder + QStringLiteral("/Dta/Kvel.db"), out))
        return 1;
    const QString dumpFile = folder + QStringLiteral("/server.sql");
    qputenv("PGPASSWORD", ServerPassword);
    Timed ours, dump;
    double oursBest = 1e9, dumpBest = 1e9;
    for (int round = 0; round < 2; ++round) {
        QFile::remove(dumpFile);
        dump = timed(QStringLiteral("pg_dump"),
            serverArguments() + QStringList { QStringLiteral("-f"), dumpFile, QStringLiteral("KLBL") });
        dumpBest = std::min(dumpBest, dump.seconds);
        ours = timed(program, { QStringLiteral("--ours-server"), folder });
        oursBest = std::min(oursBest, ours.seconds);
    }
    out << "KvelLbl backup of the server (copy and check): " << oursBest << " s, peak " << ours.peakKb / 1024
        << " MB (" << ours.output << " tables whole)" << Qt::endl;
    out << "pg_dump: " << dumpBest << " s, peak " << dump.peakKb / 1024 << " MB, "
        << QFileInfo(dumpFile).size() / (1024 * 1024) << " MB written" << Qt::endl;
    out << "ratio " << (dumpBest > 0 ? oursBest / dumpBest : 0) << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("--ours"))
        return runOurs(args[2], false);
    if (args.size() >= 3 && args[1] == QLatin1String("--ours-server"))
        return runOurs(args[2], true);
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: bench_backup [--server] FOLDER (FOLDER/Dta/Kvel.db made by bench_export)"
                            << Qt::endl;
        return 2;
    }
    if (args.size() >= 3 && args[1] == QLatin1String("--server")) {
        QTextStream out(stdout);
        return benchServer(app.applicationFilePath(), QFileInfo(args[2]).absoluteFilePath(), out);
    }
    const QString folder = QFileInfo(args[1]).absoluteFilePath();
    const QString source = folder + QStringLiteral("/Dta/Kvel.db");
    const QString clientCopy = folder + QStringLiteral("/client.db");
    const QString extension = QCoreApplication::applicationDirPath() + QStringLiteral("/KvelCollations");
    const bool withCollations = QFileInfo::exists(extension + QStringLiteral(".so"));
    QTextStream out(stdout);
    out << "source " << QFileInfo(source).size() / (1024 * 1024) << " MB" << Qt::endl;

    Timed ours, clientBackup, clientCheck;
    double oursBest = 1e9, clientBest = 1e9;
    for (int round = 0; round < 2; ++round) {
        QFile::remove(clientCopy);
        clientBackup = timed(QStringLiteral("sqlite3"), { source, QStringLiteral(".backup '%1'").arg(clientCopy) });
        QStringList check { clientCopy };
        if (withCollations)
            check << QStringLiteral("-cmd") << QStringLiteral(".load %1").arg(extension);
        check << (withCollations ? QStringLiteral("PRAGMA integrity_check") : QStringLiteral("PRAGMA quick_check"));
        clientCheck = timed(QStringLiteral("sqlite3"), check);
        clientBest = std::min(clientBest, clientBackup.seconds + clientCheck.seconds);
        ours = timed(app.applicationFilePath(), { QStringLiteral("--ours"), folder });
        oursBest = std::min(oursBest, ours.seconds);
    }
    out << "KvelLbl backup (copy and check): " << oursBest << " s, peak " << ours.peakKb / 1024 << " MB ("
        << ours.output << " tables whole)" << Qt::endl;
    out << "sqlite3 .backup + " << (withCollations ? "integrity_check" : "quick_check (no collation extension)") << ": "
        << clientBest << " s (" << clientBackup.seconds << " + " << clientCheck.seconds << "), peak "
        << std::max(clientBackup.peakKb, clientCheck.peakKb) / 1024 << " MB, check says " << clientCheck.output
        << Qt::endl;
    out << "ratio " << (clientBest > 0 ? oursBest / clientBest : 0) << Qt::endl;
    return 0;
}
