// The backup of an item file beside the sqlite3 client doing the same work: ".backup" of the same file,
// then "PRAGMA integrity_check" of the copy (with the program's collations loaded, as the check needs
// them). Each side runs under /usr/bin/time in a process of its own, so that its time and peak memory
// are its own; each runs twice and the better time counts.
//
//     build/bin/bench_export FOLDER ROWS     (makes FOLDER/Dta/Kvel.db once)
//     build/bin/bench_backup FOLDER
#include "BackupEngine.h"
#include "Database.h"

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

int runOurs(const QString& folder)
{
    Database db(ConnectionSpec::embedded(folder + QStringLiteral("/Dta")));
    const QString target = folder + QStringLiteral("/ours");
    QDir().mkpath(target);
    const BackupSummary summary = BackupDatabase(db, target);
    QTextStream(stdout) << summary.tablesProcessed << " of " << summary.tablesSelected << Qt::endl;
    return summary.tablesProcessed == summary.tablesSelected ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("--ours"))
        return runOurs(args[2]);
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: bench_backup FOLDER (FOLDER/Dta/Kvel.db made by bench_export)" << Qt::endl;
        return 2;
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
