// CSV export of a large items table beside the sqlite3 client's own CSV output of the same columns from
// the same file. Run on demand:
//
//     build/bin/bench_export [folder [rows]] [--runs N]
//
// The items table is the benchmarks' shared one (BenchItems, 1,000,000 items by default): without a
// folder the one in /tmp/kvel-bench-<rows>, with a folder the one in folder/Dta/Kvel.db (made there once,
// for benchmarks that take a data folder). The files are written into the folder (by default
// /tmp/kvel-bench-export).
//
// Each side runs in a process of its own, N times (3 by default), alternating; every run is timed from
// the start of its process to its end, and its peak memory is that process's own as /usr/bin/time reports
// it. (A process started straight from this one would inherit this one's peak as the floor of its own:
// the kernel carries the peak of the image a process replaces into the figure of the new one.) The ratio
// is taken between the best runs of the two sides.
#include "BenchItems.h"
#include "Database.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "Table.h"
#include "TableRowSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTextStream>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr qint64 DefaultRows = 1000000;
constexpr int DefaultRuns = 3;

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// The exported fields, named for the sqlite3 client.
QStringList exportedColumns(const TableDictionary& dictionary)
{
    QStringList columns;
    for (const FieldDef& f : ExportedFields(dictionary.fields, ExportFormat::Csv))
        columns << SqlDialect::quote(f.name);
    return columns;
}

// The children's work; each prints "milliseconds records" of its own timing.
int runOurs(const QString& dataFolder, const QString& file)
{
    Database db(ConnectionSpec::embedded(dataFolder));
    QElapsedTimer timer;
    timer.start();
    const ExportSummary summary = ExportTable(db, QStringLiteral("KvelItm"), ExportFormat::Csv, file);
    out() << timer.elapsed() << ' ' << summary.recordsWritten << Qt::endl;
    return 0;
}

// The same records read through the table cursor, page by page, typed, and nothing written: what the
// export would cost without its own reading of the table.
int runCursorOnly(const QString& dataFolder)
{
    Database db(ConnectionSpec::embedded(dataFolder));
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<Table> table = OpenTable(db, QStringLiteral("KvelItm"), QString(), true);
    TableRowSource source(*table);
    QStringList names;
    for (const FieldDef& f : ExportedFields(source.fields(), ExportFormat::Csv))
        names << f.name;
    source.start(names);
    qint64 rows = 0;
    QVariantList values;
    while (source.nextRecord(values))
        ++rows;
    out() << timer.elapsed() << ' ' << rows << Qt::endl;
    return 0;
}

// The export's own reading: the same records as it reads them (stored values), and nothing written.
int runReadOnly(const QString& dataFolder)
{
    Database db(ConnectionSpec::embedded(dataFolder));
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<Table> table = OpenTable(db, QStringLiteral("KvelItm"), QString(), true);
    SqliteTableScan source(db, *table);
    QStringList names;
    for (const FieldDef& f : ExportedFields(source.fields(), ExportFormat::Csv))
        names << f.name;
    source.start(names);
    qint64 rows = 0;
    QList<StoredValue> values;
    while (source.nextStoredRecord(values))
        ++rows;
    out() << timer.elapsed() << ' ' << rows << Qt::endl;
    return 0;
}

const char* const TimeProgram = "/usr/bin/time";

// One process measured from outside: wall time from its start to its end, its own peak resident memory,
// and what it printed (when its output is not sent to a file).
struct Run {
    qint64 ms = -1;
    long peakKb = 0;
    QByteArray output;
};

Run measure(const QString& program, const QStringList& arguments, const QString& outputFile = {})
{
    QTemporaryFile peakFile;
    if (!peakFile.open())
        return {};
    QList<QByteArray> argBytes {TimeProgram, "-f", "%M", "-o", QFile::encodeName(peakFile.fileName()), program.toLocal8Bit()};
    for (const QString& a : arguments)
        argBytes << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputFile.isEmpty()) {
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            return {};
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, QFile::encodeName(outputFile).constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    Run run;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (pipeFds[1] >= 0)
        close(pipeFds[1]);
    if (spawned != 0) {
        if (pipeFds[0] >= 0)
            close(pipeFds[0]);
        out() << "cannot start " << program << ": " << strerror(spawned) << Qt::endl;
        return {};
    }
    if (pipeFds[0] >= 0) {
        char buffer[4096];
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            run.output.append(buffer, n);
        }
        close(pipeFds[0]);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const qint64 elapsed = timer.elapsed();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        out() << program << " failed (status " << status << ")" << Qt::endl;
        return {};
    }
    run.ms = elapsed;
    run.peakKb = peakFile.readAll().trimmed().split('\n').last().toLong();
    return run;
}

// A child of this program: its own figures ("ms records") beside the outside ones.
struct SelfRun {
    Run run;
    qint64 innerMs = -1;
    qint64 records = 0;
};

SelfRun measureSelf(const QStringList& arguments)
{
    SelfRun self {.run = measure(QCoreApplication::applicationFilePath(), arguments)};
    const QList<QByteArray> parts = self.run.output.trimmed().split(' ');
    if (parts.size() == 2) {
        self.innerMs = parts[0].toLongLong();
        self.records = parts[1].toLongLong();
    }
    return self;
}

QString megabytes(long kb)
{
    return QString::number(double(kb) / 1024, 'f', 1) + QStringLiteral(" MB");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("--ours"))
        return runOurs(args[1], args[2]);
    if (args.size() == 2 && args[0] == QLatin1String("--cursor"))
        return runCursorOnly(args[1]);
    if (args.size() == 2 && args[0] == QLatin1String("--read"))
        return runReadOnly(args[1]);

    if (!QFileInfo(QString::fromLatin1(TimeProgram)).isExecutable()) {
        out() << TimeProgram << " is missing (Debian package time): it measures each side's peak memory" << Qt::endl;
        return 2;
    }
    int runs = DefaultRuns;
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < args.size()) {
        runs = std::max(1, args[at + 1].toInt());
        args.remove(at, 2);
    }
    const bool ownFolder = !args.isEmpty();
    const QString folder = QFileInfo(ownFolder ? args[0] : QDir::tempPath() + QStringLiteral("/kvel-bench-export")).absoluteFilePath();
    const qint64 rows = args.size() > 1 ? args[1].toLongLong() : DefaultRows;
    QDir().mkpath(folder);

    QString dataFolder;
    {
        const BenchItems items = ownFolder ? OpenBenchItemsAt(rows, false, folder + QStringLiteral("/Dta"))
                                           : OpenBenchItems(rows, false);
        dataFolder = QFileInfo(items.sqliteFile).absolutePath();
    }
    const QString database = dataFolder + QStringLiteral("/Kvel.db");
    const QString ourFile = folder + QStringLiteral("/ours.csv");
    const QString clientFile = folder + QStringLiteral("/client.csv");
    const QStringList columns = exportedColumns(*GetTableDictionary(QStringLiteral("KvelItm")));
    const QString clientSql = QStringLiteral("SELECT %1 FROM \"KvelItm\" NOT INDEXED;").arg(columns.join(u','));

    // The client first, so that both sides read a file already in the page cache; then the two sides
    // in turn, the same number of times.
    QList<Run> client;
    QList<SelfRun> ours;
    out() << "run  KvelLbl ms (own timing)  peak        sqlite3 ms  peak" << Qt::endl;
    for (int r = 0; r < runs; ++r) {
        client << measure(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), QStringLiteral("-header"), database, clientSql},
                          clientFile);
        ours << measureSelf({QStringLiteral("--ours"), dataFolder, ourFile});
        out() << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(r + 1, -4)
                     .arg(QStringLiteral("%1 (%2)").arg(ours.last().run.ms).arg(ours.last().innerMs), -23)
                     .arg(megabytes(ours.last().run.peakKb), -11)
                     .arg(client.last().ms, -11)
                     .arg(megabytes(client.last().peakKb))
              << Qt::endl;
    }
    const SelfRun read = measureSelf({QStringLiteral("--read"), dataFolder});
    const SelfRun cursor = measureSelf({QStringLiteral("--cursor"), dataFolder});

    const auto bestOurs = std::min_element(ours.cbegin(), ours.cend(), [](const SelfRun& a, const SelfRun& b) {
        return a.run.ms >= 0 && (b.run.ms < 0 || a.run.ms < b.run.ms);
    });
    const auto bestClient = std::min_element(client.cbegin(), client.cend(), [](const Run& a, const Run& b) {
        return a.ms >= 0 && (b.ms < 0 || a.ms < b.ms);
    });
    long ourPeak = 0, clientPeak = 0;
    for (const SelfRun& s : ours)
        ourPeak = std::max(ourPeak, s.run.peakKb);
    for (const Run& c : client)
        clientPeak = std::max(clientPeak, c.peakKb);

    out() << "items table: " << database << ", " << rows << " rows; columns exported: " << columns.size() << Qt::endl;
    out() << "KvelLbl export:  best of " << runs << " " << bestOurs->run.ms << " ms (" << bestOurs->innerMs
          << " ms inside) for " << bestOurs->records << " records, peak memory " << megabytes(ourPeak) << ", "
          << QFileInfo(ourFile).size() / (1024 * 1024) << " MB written" << Qt::endl;
    out() << "sqlite3 -csv:    best of " << runs << " " << bestClient->ms << " ms, peak memory " << megabytes(clientPeak)
          << ", " << QFileInfo(clientFile).size() / (1024 * 1024) << " MB written" << Qt::endl;
    out() << "of which reading the table alone: " << read.innerMs << " ms" << Qt::endl;
    out() << "(reading it through the table cursor instead, typed: " << cursor.innerMs << " ms)" << Qt::endl;
    if (bestOurs->run.ms > 0 && bestClient->ms > 0)
        out() << "ratio (ours / client, best runs): "
              << QString::number(double(bestOurs->run.ms) / double(bestClient->ms), 'f', 2)
              << "; peak memory ours / client: " << QString::number(double(ourPeak) / double(std::max(1L, clientPeak)), 'f', 1)
              << Qt::endl;
    return 0;
}
