// The backup: the copy under its temporary name, its check table by table, and the rename that makes it
// the backup.
#include "BackupEngine.h"

#include "Collations.h"
#include "Database.h"
#include "SqlDialect.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Pages copied by one step of SQLite's online backup; between steps the progress is told.
constexpr int PagesPerStep = 256;

QString tr(const char* text)
{
    return QCoreApplication::translate("Kvel", text);
}

[[noreturn]] void fail(const QString& folder, const QString& detail)
{
    throw Exception(tr("The backup into %1 could not be completed:").arg(QDir::toNativeSeparators(folder))
        + QLatin1Char('\r') + detail);
}

// A raw SQLite connection, closed at the end of its scope.
struct SqliteConnection {
    sqlite3* db = nullptr;

    ~SqliteConnection()
    {
        if (db)
            sqlite3_close_v2(db);
    }
    QString error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : tr("out of memory"); }
};

void openSqlite(SqliteConnection& connection, const QString& fileName, int flags, const QString& folder)
{
    if (sqlite3_open_v2(QFile::encodeName(fileName).constData(), &connection.db, flags, nullptr) != SQLITE_OK)
        fail(folder, connection.error());
    sqlite3_busy_timeout(connection.db, 10000);
}

void execSqlite(SqliteConnection& connection, const char* sql, const QString& folder)
{
    char* message = nullptr;
    if (sqlite3_exec(connection.db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = message ? QString::fromUtf8(message) : connection.error();
        sqlite3_free(message);
        fail(folder, text);
    }
}

// The first column of the first row of sql, as text.
QString firstValue(SqliteConnection& connection, const QString& sql, const QString& folder)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection.db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        fail(folder, connection.error());
    QString value;
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(folder, connection.error());
    return value;
}

QString countSql(const QString& table)
{
    return QStringLiteral("SELECT count(*) FROM ") + SqlDialect::quote(table);
}

// The temporary copy and its side files, removed unless the copy became the backup.
struct PartFile {
    QString fileName;
    bool kept = false;

    void remove() const
    {
        for (const char* suffix : { "", "-journal", "-wal", "-shm" })
            QFile::remove(fileName + QLatin1String(suffix));
    }
    ~PartFile()
    {
        if (!kept)
            remove();
    }
};

void syncPath(const QString& path, const QString& folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        fail(folder, error);
    }
    ::close(fd);
}

// SQLite: the online backup from one read transaction of a connection of its own.
QHash<QString, qint64> copySqlite(Database& source, const QStringList& tables, const QString& partName,
    const QString& folder, const BackupObserver& observer)
{
    SqliteConnection from;
    openSqlite(from, QDir(source.spec().dataFolder).filePath(QStringLiteral("Kvel.db")), SQLITE_OPEN_READONLY, folder);
    if (!Collations::registerOnSqlite(from.db))
        fail(folder, from.error());
    // The snapshot starts with the first read and holds until the commit below.
    execSqlite(from, "BEGIN", folder);
    QHash<QString, qint64> counts;
    for (const QString& table : tables)
        counts.insert(table, firstValue(from, countSql(table), folder).toLongLong());

    SqliteConnection to;
    openSqlite(to, partName, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, folder);
    execSqlite(to, "PRAGMA synchronous=FULL", folder);
    sqlite3_backup* backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    if (!backup)
        fail(folder, to.error());
    int rc = SQLITE_OK;
    try {
        do {
            rc = sqlite3_backup_step(backup, PagesPerStep);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                QThread::msleep(20);
                continue;
            }
            const int total = sqlite3_backup_pagecount(backup);
            if (observer.copyProgress && total > 0)
                observer.copyProgress(int((qint64(total) - sqlite3_backup_remaining(backup)) * 100 / total));
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    } catch (...) {
        sqlite3_backup_finish(backup);
        throw;
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        fail(folder, QString::fromUtf8(sqlite3_errstr(rc)));
    execSqlite(from, "COMMIT", folder);
    // One file, with no journal or log beside it.
    execSqlite(to, "PRAGMA journal_mode=DELETE", folder);
    return counts;
}

} // namespace

BackupSummary BackupDatabase(Database& source, const QString& folder, const BackupObserver& observer)
{
    const QDir dir(folder);
    PartFile part { .fileName = dir.filePath(QLatin1String(BackupPartFileName)) };
    part.remove();
    const QString finalName = dir.filePath(QLatin1String(BackupFileName));

    BackupSummary summary;
    const QStringList tables = source.tableNames();
    summary.tablesSelected = int(tables.size());

    QHash<QString, qint64> counts;
    if (source.engine() == DatabaseEngine::SQLite && !source.isMemory()) {
        counts = copySqlite(source, tables, part.fileName, folder, observer);
    } else {
        source.backupTo(part.fileName, {}, &counts, [&observer](qint64 done, qint64 total) {
            if (observer.copyProgress && total > 0)
                observer.copyProgress(int(done * 100 / total));
            return true;
        });
    }

    {
        SqliteConnection copy;
        openSqlite(copy, part.fileName, SQLITE_OPEN_READONLY, folder);
        // The program's page cache: the check of each index looks up every row of its table.
        execSqlite(copy, "PRAGMA cache_size = -65536", folder);
        if (!Collations::registerOnSqlite(copy.db))
            fail(folder, copy.error());
        const QString integrity = firstValue(copy, QStringLiteral("PRAGMA integrity_check"), folder);
        if (integrity != QLatin1String("ok"))
            fail(folder, tr("The copy is damaged: %1").arg(integrity));
        for (int i = 0; i < tables.size(); ++i) {
            if (observer.tableChecked)
                observer.tableChecked(tables[i], i + 1, int(tables.size()));
            const qint64 rows = firstValue(copy, countSql(tables[i]), folder).toLongLong();
            if (rows != counts.value(tables[i], -1))
                fail(folder,
                    tr("The copy of table %1 holds %2 rows instead of %3.")
                        .arg(tables[i])
                        .arg(rows)
                        .arg(counts.value(tables[i], -1)));
            ++summary.tablesProcessed;
        }
    }

    syncPath(part.fileName, folder);
    if (::rename(QFile::encodeName(part.fileName).constData(), QFile::encodeName(finalName).constData()) != 0)
        fail(folder, QString::fromLocal8Bit(std::strerror(errno)));
    part.kept = true;
    syncPath(dir.absolutePath(), folder);
    summary.fileName = finalName;
    return summary;
}

QString BackupSummaryText(const BackupSummary& summary)
{
    return QStringLiteral("\n%1").arg(summary.tablesSelected) + tr(" Tables selected for this operation.")
        + QStringLiteral("\n\n%1").arg(summary.tablesProcessed) + tr(" Tables successfully processed.")
        + QLatin1Char('\n');
}

QString MissingBackupFolderQuestion(const QString& folder)
{
    return tr("Directory ") + folder + tr(" does not exist, do you want to create this directory?") + QLatin1Char('\r')
        + tr("(You should reply No if the server does not run on this machine, as creating the directory only works "
             "locally.)");
}
