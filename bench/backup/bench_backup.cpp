// The backup of an item file beside the sqlite3 client doing the same work: ".backup" of the same file,
// then "PRAGMA integrity_check" of the copy (with the program's collations loaded, as the check needs
// them). Each side runs under /usr/bin/time in a process of its own, so that its time and peak memory
// are its own; each runs twice and the better time counts.
//
//     build/bin/bench_export FOLDER ROWS     (makes FOLDER/Dta/Kvel.db once)
//     build/bin/bench_backup FOLDER
//
// On the server: the benchmarks' items table (BenchItems) of 100,000 and 1,000,000 items, or of the
// sizes given, and its backup beside pg_dump of the same database, each in a process of its own, in
// the same run; the load average is printed beside the figures:
//
//     tools/pg-cluster.sh run -- build/bin/bench_backup --server FOLDER [ROWS...]
#include "BackupEngine.h"
#include "BenchItems.h"
#include "Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    if (process.exitCode() != 0)
        QTextStream(stderr) << program << " failed: " << errors << Qt::endl;
    for (const QString& line : errors.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("@@ "))) {
            const QStringList figures = line.mid(3).split(QLatin1Char(' '));
            result.seconds = figures.value(0).toDouble();
            result.peakKb = figures.value(1).toLong();
        }
    return result;
}

constexpr char ServerPassword[] = "47modrun";

ConnectionSpec serverSpec(const QString& databaseName)
{
    return ConnectionSpec::server(qEnvironmentVariable("KVEL_PG_HOST"),
        quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT")), databaseName);
}

QStringList serverArguments()
{
    return { QStringLiteral("-h"), qEnvironmentVariable("KVEL_PG_HOST"), QStringLiteral("-p"),
        qEnvironmentVariable("KVEL_PG_PORT"), QStringLiteral("-U"), QStringLiteral("admin") };
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// The child's work: the backup of the SQLite data folder FOLDER/Dta, or of the server's database
// databaseName; prints the tables whole and the seconds of the copy and of the check.
int runOurs(const QString& folder, const QString& databaseName)
{
    const bool server = !databaseName.isEmpty();
    Database db(server ? serverSpec(databaseName) : ConnectionSpec::embedded(folder + QStringLiteral("/Dta")));
    const QString target = folder + (server ? QStringLiteral("/ours-server") : QStringLiteral("/ours"));
    QDir().mkpath(target);
    QFile::remove(target + QStringLiteral("/Kvel.db"));
    QElapsedTimer timer;
    timer.start();
    // The progress first moves once the tables are counted and reaches its end once the rows are
    // copied; the indexes of the table copied last are built after that, then the copy is checked (its
    // structure, then table by table each index against its rows and the rows' number).
    qint64 countedMs = -1;
    qint64 rowsMs = -1;
    qint64 checkedMs = -1;
    const BackupSummary summary = BackupDatabase(db, target,
        { .copyProgress = [&](int percent) {
             if (countedMs < 0)
                 countedMs = timer.elapsed();
             if (percent >= 100 && rowsMs < 0)
                 rowsMs = timer.elapsed();
         },
            .tableChecked = [&](const QString&, int number, int) {
                if (number == 1)
                    checkedMs = timer.elapsed();
            } });
    const qint64 totalMs = timer.elapsed();
    QTextStream(stdout) << summary.tablesProcessed << " of " << summary.tablesSelected << "; counts "
                        << double(countedMs) / 1000 << " s, rows " << double(rowsMs - countedMs) / 1000
                        << " s, indexes and structure check " << double(checkedMs - rowsMs) / 1000
                        << " s, index digests and counts " << double(totalMs - checkedMs) / 1000 << " s"
                        << Qt::endl;
    return summary.tablesProcessed == summary.tablesSelected ? 0 : 1;
}

// The benchmarks' items table of rows items on the server (built in bulk when missing), its backup
// beside pg_dump of the same database, each in a process of its own, twice, the better time counting.
int benchServer(const QString& program, const QString& folder, qint64 rows, QTextStream& out)
{
    QString databaseName;
    {
        const BenchItems items = OpenBenchItems(rows, true);
        databaseName = items.serverDbName;
    }
    const QString dumpFile = folder + QStringLiteral("/server.sql");
    qputenv("PGPASSWORD", ServerPassword);
    Timed ours, dump;
    double oursBest = 1e9, dumpBest = 1e9;
    QString oursOutput;
    for (int round = 0; round < 2; ++round) {
        QFile::remove(dumpFile);
        dump = timed(QStringLiteral("pg_dump"),
            serverArguments() + QStringList { QStringLiteral("-f"), dumpFile, databaseName });
        dumpBest = std::min(dumpBest, dump.seconds);
        ours = timed(program, { QStringLiteral("--ours-server"), folder, databaseName });
        if (ours.seconds < oursBest) {
            oursBest = ours.seconds;
            oursOutput = ours.output;
        }
    }
    const qint64 copySize = QFileInfo(folder + QStringLiteral("/ours-server/Kvel.db")).size();
    out << rows << " items, load average " << loadAverage() << Qt::endl;
    out << "  KvelLbl backup of the server (copy and check): " << oursBest << " s, peak " << ours.peakKb / 1024
        << " MB, " << copySize / (1024 * 1024) << " MB written (" << oursOutput << ")" << Qt::endl;
    out << "  pg_dump: " << dumpBest << " s, peak " << dump.peakKb / 1024 << " MB, "
        << QFileInfo(dumpFile).size() / (1024 * 1024) << " MB written" << Qt::endl;
    out << "  ratio " << (dumpBest > 0 ? oursBest / dumpBest : 0) << ", " << oursBest * 1e6 / double(rows)
        << " us per item" << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("--ours"))
        return runOurs(args[2], QString());
    if (args.size() >= 4 && args[1] == QLatin1String("--ours-server"))
        return runOurs(args[2], args[3]);
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: bench_backup FOLDER (FOLDER/Dta/Kvel.db made by bench_export)\n"
                               "       bench_backup --server FOLDER [ROWS...] (100000 1000000 by default)"
                            << Qt::endl;
        return 2;
    }
    if (args.size() >= 3 && args[1] == QLatin1String("--server")) {
        QTextStream out(stdout);
        const QString folder = QFileInfo(args[2]).absoluteFilePath();
        QDir().mkpath(folder);
        QList<qint64> sizes;
        for (const QString& a : args.mid(3))
            sizes << a.toLongLong();
        if (sizes.isEmpty())
            sizes = { 100000, 1000000 };
        for (qint64 rows : sizes)
            if (benchServer(app.applicationFilePath(), folder, rows, out) != 0)
                return 1;
        return 0;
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
