// The backup: the copy under its temporary name, its check table by table, and the rename that makes it
// the backup.
//
// Check rules (what proves a copy whole):
//  (1) SQLite's quick check: every page of every table and index is read and its b-tree, its records
//      and the NOT NULL columns checked (on a connection and thread of its own, beside (2); a damage it
//      finds is the one named);
//  (2) every index holds its table's rows and nothing else: the entries read through the index (their
//      values and row id) and the same values read from the table's rows give the same number and the
//      same digest (an order-free sum of a 64-bit hash of each entry), so an entry missing, extra or
//      changed shows, with each b-tree read once instead of every row looked up in every index;
//  (3) an index this cannot read so (on an expression, partial, or of a table without row ids) is left
//      to SQLite's full integrity check of its table;
//  (4) every table holds the snapshot's number of rows.
#include "BackupEngine.h"
#include "KvelText.h"

#include "Collations.h"
#include "Database.h"
#include "SqlDialect.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <exception>
#include <thread>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Pages copied by one step of SQLite's online backup; between steps the progress is told.
constexpr int PagesPerStep = 256;

// How often the disk is set to write what the copy has put in the file so far.
constexpr qint64 WritebackIntervalMs = 250;

using Kvel::tr;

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

// The hash of one value as SQLite stores it (its storage class and its bytes), chained on from seed.
size_t valueHash(sqlite3_stmt* statement, int column, size_t seed)
{
    const int type = sqlite3_column_type(statement, column);
    seed = qHash(type, seed);
    switch (type) {
    case SQLITE_INTEGER: return qHash(qint64(sqlite3_column_int64(statement, column)), seed);
    case SQLITE_FLOAT: {
        const double value = sqlite3_column_double(statement, column);
        return qHashBits(&value, sizeof value, seed);
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const void* bytes = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(statement, column))
                                                : sqlite3_column_blob(statement, column);
        return qHashBits(bytes, size_t(sqlite3_column_bytes(statement, column)), seed);
    }
    default: return seed;
    }
}

// One entry's part of an index digest, spread over all 64 bits (SplitMix64's finish).
quint64 entryDigest(size_t hash)
{
    quint64 z = quint64(hash) + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// A prepared statement, finalized at the end of its scope.
struct SqliteStatement {
    sqlite3_stmt* statement = nullptr;
    SqliteStatement(SqliteConnection& connection, const QString& sql, const QString& folder)
    {
        if (sqlite3_prepare_v2(connection.db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            fail(folder, connection.error());
    }
    ~SqliteStatement() { sqlite3_finalize(statement); }
    SqliteStatement& bind(const QString& text)
    {
        const QByteArray bytes = text.toUtf8();
        sqlite3_bind_text(statement, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    // The next row; false after the last, a failure raised.
    bool next(SqliteConnection& connection, const QString& folder)
    {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail(folder, connection.error());
        return false;
    }
    QString text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
    }
};

struct IndexDigest {
    QString name;
    QStringList columns;  // the indexed columns, in the index's order
    qint64 entries = 0;
    quint64 sum = 0;
};

// Rules (2) and (3) for the indexes of one table: what is wrong with them, or nothing. Sets *rowsRead,
// when given, to the number of the table's rows once they were all read for the digests (left as it is
// otherwise).
QString indexDamage(SqliteConnection& copy, const QString& table, const QString& folder, qint64* rowsRead = nullptr)
{
    QList<IndexDigest> indexes;
    bool readable = true;
    {
        SqliteStatement rowIds(copy,
            QStringLiteral("SELECT wr FROM pragma_table_list WHERE schema = 'main' AND name = ?"), folder);
        rowIds.bind(table);
        readable = rowIds.next(copy, folder) && sqlite3_column_int(rowIds.statement, 0) == 0;
    }
    {
        SqliteStatement list(copy, QStringLiteral("SELECT name, partial FROM pragma_index_list(?)"), folder);
        list.bind(table);
        while (list.next(copy, folder)) {
            indexes.append(IndexDigest { .name = list.text(0), .columns = {}, .entries = 0, .sum = 0 });
            if (sqlite3_column_int(list.statement, 1) != 0)
                readable = false;
        }
    }
    if (indexes.isEmpty())
        return QString();
    for (IndexDigest& index : indexes) {
        SqliteStatement info(copy, QStringLiteral("SELECT cid, name FROM pragma_index_info(?)"), folder);
        info.bind(index.name);
        while (info.next(copy, folder)) {
            if (sqlite3_column_int(info.statement, 0) < 0)
                readable = false;
            else
                index.columns << info.text(1);
        }
    }
    if (!readable) {
        const QString integrity = firstValue(copy,
            QStringLiteral("PRAGMA integrity_check(") + SqlDialect::quote(table) + QStringLiteral(")"), folder);
        return integrity == QLatin1String("ok") ? QString() : integrity;
    }

    // The table's rows: every column an index holds, read once, hashed for each index.
    QStringList columns;
    QList<QList<int>> positions;  // for each index, the place of its columns among those read
    for (const IndexDigest& index : std::as_const(indexes)) {
        QList<int> places;
        for (const QString& column : index.columns) {
            if (!columns.contains(column))
                columns << column;
            places << int(columns.indexOf(column)) + 1;
        }
        positions << places;
    }
    QStringList quoted;
    for (const QString& column : std::as_const(columns))
        quoted << SqlDialect::quote(column);
    QList<quint64> sums(indexes.size(), 0);
    qint64 rows = 0;
    {
        SqliteStatement read(copy,
            QStringLiteral("SELECT rowid, ") + quoted.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                + SqlDialect::quote(table) + QStringLiteral(" NOT INDEXED"),
            folder);
        while (read.next(copy, folder)) {
            ++rows;
            for (qsizetype i = 0; i < indexes.size(); ++i) {
                size_t hash = 0;
                for (const int place : positions[i])
                    hash = valueHash(read.statement, place, hash);
                sums[i] += entryDigest(valueHash(read.statement, 0, hash));
            }
        }
    }
    // Each index read alone (a covering scan of its b-tree), its entries hashed the same way.
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        IndexDigest& index = indexes[i];
        QStringList indexColumns;
        for (const QString& column : std::as_const(index.columns))
            indexColumns << SqlDialect::quote(column);
        SqliteStatement read(copy,
            QStringLiteral("SELECT rowid") + (indexColumns.isEmpty() ? QString() : QStringLiteral(", "))
                + indexColumns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + SqlDialect::quote(table)
                + QStringLiteral(" INDEXED BY ") + SqlDialect::quote(index.name),
            folder);
        while (read.next(copy, folder)) {
            ++index.entries;
            size_t hash = 0;
            for (int c = 1; c <= index.columns.size(); ++c)
                hash = valueHash(read.statement, c, hash);
            index.sum += entryDigest(valueHash(read.statement, 0, hash));
        }
        if (index.entries != rows || index.sum != sums[i])
            return tr("index %1 does not hold the rows of table %2").arg(index.name, table);
    }
    if (rowsRead)
        *rowsRead = rows;
    return QString();
}

void openCopy(SqliteConnection& copy, const QString& fileName, const QString& folder)
{
    openSqlite(copy, fileName, SQLITE_OPEN_READONLY, folder);
    // The program's page cache.
    execSqlite(copy, "PRAGMA cache_size = -65536", folder);
    if (!Collations::registerOnSqlite(copy.db))
        fail(folder, copy.error());
}

// Rule (1): what SQLite's quick check finds, or nothing.
QString structureDamage(SqliteConnection& copy, const QString& folder)
{
    const QString answer = firstValue(copy, QStringLiteral("PRAGMA quick_check"), folder);
    return answer == QLatin1String("ok") ? QString() : answer;
}

// Rule (1) on a connection and a thread of its own, beside the index digests read on the caller's: the
// two passes read the copy's pages from the system's cache at the same time, each on a core of its own.
// Left before its answer is taken (a failure or a stop of the caller), the check is interrupted.
class StructureCheck {
public:
    StructureCheck(const QString& fileName, const QString& folder)
        : m_folder(folder)
    {
        openCopy(m_copy, fileName, folder);
        // One pass over every page, each read once: a small page cache serves it.
        execSqlite(m_copy, "PRAGMA cache_size = -2048", folder);
        m_thread = std::thread([this] {
            try {
                m_damage = structureDamage(m_copy, m_folder);
            } catch (...) {
                m_error = std::current_exception();
            }
        });
    }
    ~StructureCheck()
    {
        if (m_thread.joinable()) {
            sqlite3_interrupt(m_copy.db);
            m_thread.join();
        }
    }
    StructureCheck(const StructureCheck&) = delete;
    StructureCheck& operator=(const StructureCheck&) = delete;

    // What the quick check found, once it is done; raises its failure to read the copy.
    QString damage()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_error)
            std::rethrow_exception(m_error);
        return m_damage;
    }

private:
    QString m_folder;
    SqliteConnection m_copy;
    std::thread m_thread;
    QString m_damage;
    std::exception_ptr m_error;
};

// The tables of the copy but SQLite's own.
QStringList copyTables(SqliteConnection& copy, const QString& folder)
{
    QStringList tables;
    SqliteStatement list(copy,
        QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND substr(name, 1, 7) <> 'sqlite_'"),
        folder);
    while (list.next(copy, folder))
        tables << list.text(0);
    return tables;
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

// Starts the writing of the file's pages to the disk without waiting for it, so that the disk works
// while the copy is checked; syncPath waits for what is left. Only a head start: any failure shows at
// that sync.
void startWriteback(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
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
        // The pages SQLite spilled into the file go to the disk while the rows still stream in.
        QElapsedTimer sinceWriteback;
        sinceWriteback.start();
        source.backupTo(part.fileName, {}, &counts, [&](qint64 done, qint64 total) {
            if (sinceWriteback.elapsed() >= WritebackIntervalMs) {
                startWriteback(part.fileName);
                sinceWriteback.restart();
            }
            if (observer.copyProgress && total > 0)
                observer.copyProgress(int(done * 100 / total));
            return true;
        });
    }
    startWriteback(part.fileName);

    {
        SqliteConnection copy;
        openCopy(copy, part.fileName, folder);
        StructureCheck structure(part.fileName, folder);
        try {
            // The catalogue's own tables first, then the program's.
            for (const QString& table : copyTables(copy, folder)) {
                if (tables.contains(table))
                    continue;
                const QString damage = indexDamage(copy, table, folder);
                if (!damage.isEmpty())
                    fail(folder, tr("The copy is damaged: %1").arg(damage));
            }
            for (int i = 0; i < tables.size(); ++i) {
                if (observer.tableChecked)
                    observer.tableChecked(tables[i], i + 1, int(tables.size()));
                // Rule (4): the rows the digests read, or a count where they read none.
                qint64 rows = -1;
                const QString damage = indexDamage(copy, tables[i], folder, &rows);
                if (!damage.isEmpty())
                    fail(folder, tr("The copy is damaged: %1").arg(damage));
                if (rows < 0)
                    rows = firstValue(copy, countSql(tables[i]), folder).toLongLong();
                if (rows != counts.value(tables[i], -1))
                    fail(folder,
                        tr("The copy of table %1 holds %2 rows instead of %3.")
                            .arg(tables[i])
                            .arg(rows)
                            .arg(counts.value(tables[i], -1)));
                ++summary.tablesProcessed;
            }
        } catch (const EAbort&) {
            throw;
        } catch (const Exception&) {
            // A damaged structure is named before whatever the digests found or failed to read.
            const QString pages = structure.damage();
            if (!pages.isEmpty())
                fail(folder, tr("The copy is damaged: %1").arg(pages));
            throw;
        }
        const QString pages = structure.damage();
        if (!pages.isEmpty())
            fail(folder, tr("The copy is damaged: %1").arg(pages));
    }

    syncPath(part.fileName, folder);
    if (::rename(QFile::encodeName(part.fileName).constData(), QFile::encodeName(finalName).constData()) != 0)
        fail(folder, QString::fromLocal8Bit(std::strerror(errno)));
    part.kept = true;
    syncPath(dir.absolutePath(), folder);
    summary.fileName = finalName;
    return summary;
}

QString BackupCopyDamage(const QString& fileName)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    SqliteConnection copy;
    openCopy(copy, fileName, folder);
    StructureCheck structure(fileName, folder);
    QString damage;
    try {
        for (const QString& table : copyTables(copy, folder)) {
            damage = indexDamage(copy, table, folder);
            if (!damage.isEmpty())
                break;
        }
    } catch (const Exception&) {
        const QString pages = structure.damage();
        if (!pages.isEmpty())
            return pages;
        throw;
    }
    const QString pages = structure.damage();
    return pages.isEmpty() ? damage : pages;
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
