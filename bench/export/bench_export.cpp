// CSV export of a large item table beside the sqlite3 client's own CSV output of the same columns
// from the same file. Run on demand:
//
//     build/bin/bench_export [folder] [rows]
//
// The item file (rows items, 1,000,000 by default) is made once in folder/Dta/Kvel.db with the
// program's "KvelItm" layout and kept for later runs. Each side runs in a process of its own, so that
// the peak memory reported is that side's alone.
#include "BenchItemFile.h"
#include "Database.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "Table.h"
#include "TableRowSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr qint64 DefaultRows = 1000000;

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

int prepare(const QString& folder, qint64 rows)
{
    try {
        Database db(ConnectionSpec::embedded(folder + QStringLiteral("/Dta")));
        MakeBenchItemFile(db, rows);
    } catch (const Exception& e) {
        out() << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}

long peakKb(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

int runOurs(const QString& folder)
{
    Database db(ConnectionSpec::embedded(folder + QStringLiteral("/Dta")));
    QElapsedTimer timer;
    timer.start();
    const ExportSummary summary
        = ExportTable(db, QStringLiteral("KvelItm"), ExportFormat::Csv, folder + QStringLiteral("/ours.csv"));
    out() << timer.elapsed() << ' ' << summary.recordsWritten << ' ' << peakKb(RUSAGE_SELF) << Qt::endl;
    return 0;
}

// The same records read through the table cursor, page by page, typed, and nothing written: what the
// export would cost without its own reading of the table.
int runCursorOnly(const QString& folder)
{
    Database db(ConnectionSpec::embedded(folder + QStringLiteral("/Dta")));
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
    out() << timer.elapsed() << ' ' << rows << ' ' << peakKb(RUSAGE_SELF) << Qt::endl;
    return 0;
}

// The export's own reading: the same records as it reads them (stored values), and nothing written.
int runReadOnly(const QString& folder)
{
    Database db(ConnectionSpec::embedded(folder + QStringLiteral("/Dta")));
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
    out() << timer.elapsed() << ' ' << rows << ' ' << peakKb(RUSAGE_SELF) << Qt::endl;
    return 0;
}

// Runs this program (or the sqlite3 client) and gives its milliseconds and peak memory.
struct Run {
    qint64 ms = -1;
    qint64 rows = 0;
    long peakKb = 0;
};

Run runSelf(const QString& mode, const QString& folder)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {mode, folder});
    p.waitForFinished(-1);
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u' ');
    if (parts.size() != 3)
        return {};
    return {.ms = parts[0].toLongLong(), .rows = parts[1].toLongLong(), .peakKb = parts[2].toLong()};
}

Run runClient(const QString& folder, const QStringList& columns)
{
    QProcess p;
    p.setStandardOutputFile(folder + QStringLiteral("/client.csv"));
    const QString sql = QStringLiteral("SELECT %1 FROM \"KvelItm\" NOT INDEXED;").arg(columns.join(u','));
    QElapsedTimer timer;
    timer.start();
    p.start(QStringLiteral("sqlite3"),
            {QStringLiteral("-csv"), QStringLiteral("-header"),
             folder + QStringLiteral("/Dta/Kvel.db"), sql});
    p.waitForFinished(-1);
    Run r;
    r.ms = timer.elapsed();
    r.peakKb = peakKb(RUSAGE_CHILDREN);
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("--ours"))
        return runOurs(args[2]);
    if (args.size() >= 3 && args[1] == QLatin1String("--cursor"))
        return runCursorOnly(args[2]);
    if (args.size() >= 3 && args[1] == QLatin1String("--read"))
        return runReadOnly(args[2]);

    const QString folder
        = QFileInfo(args.size() > 1 ? args[1] : QDir::tempPath() + QStringLiteral("/kvel-bench-export")).absoluteFilePath();
    const qint64 rows = args.size() > 2 ? args[2].toLongLong() : DefaultRows;
    QDir().mkpath(folder);

    if (!QFile::exists(folder + QStringLiteral("/Dta/Kvel.db"))) {
        out() << "making " << rows << " items in " << folder << " ..." << Qt::endl;
        QElapsedTimer timer;
        timer.start();
        if (prepare(folder, rows) != 0)
            return 1;
        out() << "made in " << timer.elapsed() / 1000.0 << " s" << Qt::endl;
    }
    const QStringList columns = exportedColumns(*GetTableDictionary(QStringLiteral("KvelItm")));

    // The client first, so that both sides read a file already in the page cache; its peak memory is
    // the children's peak before this program's own export runs as a child.
    const Run client = runClient(folder, columns);
    const Run ours = runSelf(QStringLiteral("--ours"), folder);
    const Run read = runSelf(QStringLiteral("--read"), folder);
    const Run cursor = runSelf(QStringLiteral("--cursor"), folder);
    const Run client2 = runClient(folder, columns);
    const qint64 clientMs = std::min(client.ms, client2.ms);

    out() << "columns exported: " << columns.size() << Qt::endl;
    out() << "KvelLbl export:  " << ours.ms << " ms for " << ours.rows << " records, peak memory "
          << ours.peakKb / 1024 << " MB, " << QFileInfo(folder + QStringLiteral("/ours.csv")).size() / (1024 * 1024)
          << " MB written" << Qt::endl;
    out() << "sqlite3 -csv:    " << clientMs << " ms, peak memory " << client.peakKb / 1024 << " MB, "
          << QFileInfo(folder + QStringLiteral("/client.csv")).size() / (1024 * 1024) << " MB written" << Qt::endl;
    out() << "of which reading the table alone: " << read.ms << " ms" << Qt::endl;
    out() << "(reading it through the table cursor instead, typed: " << cursor.ms << " ms)" << Qt::endl;
    if (clientMs > 0)
        out() << "ratio (ours / client): " << QString::number(double(ours.ms) / double(clientMs), 'f', 2) << Qt::endl;
    return 0;
}
