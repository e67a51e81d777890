// The inside of a Database, shared by its source files: the connection, the statement helpers that
// raise EDatabaseError, the unit-of-work guard, the catalogue's serialised dictionaries and the
// statements that make a table.
#pragma once

#include "Database.h"
#include "SqlDialect.h"
#include "KvelText.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <deque>
#include <map>
#include <memory>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcDb)

namespace DbInternal {

// The catalogue of stored dictionaries and the AutoInc counters; hidden from the program's table list.
inline const QString CatalogueTable = QStringLiteral("_kvel_dictionary");
inline const QString AutoIncTable = QStringLiteral("_kvel_autoinc");
inline const QString HiddenPrefix = QStringLiteral("_kvel");

// Rows moved per statement in restructures and backups; progress is reported between them.
constexpr int CopyChunkRows = 2000;

using Kvel::tr;

// The user's text followed by the engine's, as EDatabaseError carries it.
[[noreturn]] void fail(const QString& userText, const QSqlQuery& query);
[[noreturn]] void fail(const QString& userText, const QString& engineText = {});

// Runs a prepared (or, with sql, a direct) statement; raises with userText when the engine refuses.
void exec(QSqlQuery& query, const QString& userText);
void exec(const QSqlDatabase& db, const QString& sql, const QString& userText);

// Catalogue keys: names compare without regard to case.
inline QString nameKey(const QString& name)
{
    return name.toLower();
}

QByteArray dictionaryToJson(const TableDictionary& dictionary);
std::optional<TableDictionary> dictionaryFromJson(const QByteArray& json);

// CREATE TABLE (row id first, then the fields in order) and CREATE INDEX statements.
QString createTableSql(const SqlDialect& dialect, const TableDictionary& dictionary, const QString& tableName);
QStringList createIndexSql(const SqlDialect& dialect, const TableDictionary& dictionary,
                           const QString& tableName);
// The names of the indexes createIndexSql makes.
QStringList expectedIndexNames(const SqlDialect& dialect, const TableDictionary& dictionary,
                               const QString& tableName);
void createCatalogueTables(const QSqlDatabase& db, const SqlDialect& dialect);
void writeCatalogueEntry(const QSqlDatabase& db, const QString& tableName, const QByteArray& json);

// The columns of a stored table as fields (types read back from the engine's column types; the row id
// left out), and the names of its indexes (the primary key left out).
QList<FieldDef> physicalFields(const QSqlDatabase& db, const SqlDialect& dialect, const QString& tableName);
QStringList physicalIndexNames(const QSqlDatabase& db, const SqlDialect& dialect, const QString& tableName);

// Raises when the dictionary cannot make a table.
void checkDictionary(const TableDictionary& dictionary, const QString& tableName);

// Opens a QSQLITE connection under connectionName with the collations and the program's settings
// (WAL and synchronous FULL for a file; a busy time-out). Raises with the engine's text.
QSqlDatabase openSqlite(const QString& connectionName, const QString& fileName, bool wal,
                        int lockWaitMs = DefaultLockWaitMs);

// The last row id handed out for a table (its sequence), 0 when none; and setting it to at least value.
qint64 rowIdSequence(const QSqlDatabase& db, const SqlDialect& dialect, const QString& tableName);
void raiseRowIdSequence(const QSqlDatabase& db, const SqlDialect& dialect, const QString& tableName,
                        qint64 value);

// A value read in one field's type, carried into another field's type by the conversion rules of
// FieldValue.h (null when it does not convert or lies outside the new range), and whether it changed on
// the way: true when the new value, taken back to the old type, is not the old value (a text cut, a
// number rounded, refused or no longer readable, a date's time dropped).
struct CarriedValue {
    QVariant value;
    bool changed = false;
};
CarriedValue carryValue(const QVariant& value, const FieldDef& from, const FieldDef& to);

}  // namespace DbInternal

struct Database::Private {
    ConnectionSpec spec;
    SqlDialect dialect;
    QString connectionName;
    QSqlDatabase db;
    bool inTransaction = false;
    int savepointCount = 0;
    quint64 rollbacks = 0;
    // The running transaction is undone whole on any failure (Database::setUndoneWhole); once a write
    // of it failed, the failure's text (the server's part is then already undone).
    bool undoneWhole = false;
    bool abandoned = false;
    QString failure;
    // Rows of an undone-whole transaction on the server held locked (Database::heldSince): by table
    // key, the row ids with the moment of their last lock or write; valid while rollbacks stays at
    // lockedRollbacks.
    QHash<QString, QHash<qint64, quint64>> lockedRows;
    quint64 moment = 0;
    quint64 lockedRollbacks = 0;
    // AutoInc counters an undone-whole transaction on the server holds locked (Database::nextAutoInc),
    // by table key and field key: the last number handed out and the value stored in the counter row.
    struct HeldCounter {
        qint64 last = 0;
        qint64 stored = 0;
    };
    QHash<QPair<QString, QString>, HeldCounter> heldCounters;
    // Rows queued by the cursors (Database::queueInsert), by table key, for the running transaction.
    struct InsertQueue {
        QueuedTable table;
        QString head;               // "INSERT INTO t (columns) VALUES "
        qint64 added = 0;           // rows the transaction added through queuing cursors
        QList<QVariantList> rows;   // stored values, row id first, in the order added
        std::deque<qint64> rowIds;  // row ids drawn and not yet given
        qint64 nextDraw = 16;       // how many the next draw takes
    };
    QHash<QString, InsertQueue> insertQueues;
    // Changes of held rows queued by the cursors (Database::queueUpdate), by table key.
    struct UpdateQueue {
        QueuedTable table;
        std::map<qint64, std::map<int, QVariant>> rows; // by row id: the columns changed and their values
        QSet<int> columns;                              // every column a queued change sets
    };
    QHash<QString, UpdateQueue> updateQueues;
    qint64 queuedRows = 0;  // rows and changes waiting in all the queues
    // The multi-row statements, prepared once on the connection through the server's own library
    // (bound through the driver, each of their thousands of values would cost more than the row's
    // write), by text with the server's name of each; and the draw of row ids.
    QHash<QString, QByteArray> batchStatements;
    quint64 batchSerial = 0;
    static constexpr int MaxBatchStatements = 64;
    struct BatchValues {
        std::vector<QByteArray> texts;
        std::vector<bool> nulls;
        std::vector<int> formats;  // 0 text, 1 binary
        void reserve(size_t n)
        {
            texts.reserve(n);
            nulls.reserve(n);
            formats.reserve(n);
        }
        void add(const QVariant& value);
    };
    // Runs the statement (its values numbered $1 ...); false with the server's error when refused.
    bool runBatch(const QString& sql, const BatchValues& values, int& rows, QSqlError& error);
    std::unique_ptr<QSqlQuery> rowIdDraw;
    void dropQueues()
    {
        insertQueues.clear();
        updateQueues.clear();
        queuedRows = 0;
    }
    void endTransaction()
    {
        inTransaction = false;
        undoneWhole = abandoned = false;
        failure.clear();
        lockedRows.clear();
        heldCounters.clear();
        dropQueues();
    }
    // Sends the queue's rows: every one with all, otherwise only full statements. A refusal undoes
    // the transaction (abandon) and raises.
    void sendQueue(InsertQueue& queue, bool all);
    void sendUpdates(UpdateQueue& queue);
    // The table's queued rows, then its queued changes unless kept.
    void sendTable(const QString& key, bool keepUpdates);
    void sendAllQueues();
    // Database::abandonTransaction.
    void abandon(const QString& failure);
    // A queued row (or the draw of its row id) refused: the transaction undone, and raised as the
    // cursor raises the refusal of its own write.
    [[noreturn]] void refuse(QString tableName, QString index, const QSqlQuery& query);
    [[noreturn]] void refuse(QString tableName, QString index, const QSqlError& error, const QString& sql);
    // The AutoInc counter's step, prepared once: every record added with a number runs it.
    std::unique_ptr<QSqlQuery> autoIncStep;

    explicit Private(const ConnectionSpec& s) : spec(s), dialect(s.engine) {}
};

// One unit of work: its own transaction when none is active, otherwise a savepoint inside the caller's,
// so that the work is all done or not at all. Undone in the destructor unless committed.
class UnitOfWork {
public:
    UnitOfWork(Database::Private& d, const QString& userText, bool readOnlySnapshot = false);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;

    void commit();

private:
    Database::Private& d;
    QString m_userText;
    QString m_savepoint;
    bool m_own = false;
    bool m_done = false;
};
