// One database connection of the program: the embedded engine (SQLite, one file in the data folder, or
// an in-memory database for memory tables) or a database server (PostgreSQL). Tables are created,
// compared and restructured here from their data dictionaries; the cursor over a table is `Table`.
//
// Storage rules, the same on both engines:
//  (1) every table has a hidden row id column "_rid" (64-bit, assigned on insert, never reused) that
//      breaks ties in every index order, so that a cursor can page by (key, row id);
//  (2) Currency is stored as a 64-bit count of ten-thousandths, Date as the day, Time as the time of
//      day, DateTime without a time zone; Boolean as a Boolean (SQLite: 0/1); ShortString is cut to its
//      size by the layer before it is written, on both engines alike;
//  (3) text key fields compare by their dictionary's compare kind through ICU collations registered
//      under the same names on both engines, so that index order and unique keys agree;
//  (4) the dictionary each table was created or restructured with is kept in the catalogue table
//      "_kvel_dictionary" and compared from there;
//  (5) every statement is parameterised: no value is ever pasted into SQL text.
#pragma once

#include "Dictionary.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "Exceptions.h"

class SqlDialect;
class QSqlDatabase;
class QSqlError;

// A failure of the database layer. message() is the user's text (naming the table, and the index for a
// key violation); the engine's own text follows after ": " where it helps the user.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// A post refused because a unique index already holds the key.
class EKeyViolation : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// A statement that waited for a lock another workstation holds (a record it is saving, a table it is
// changing) longer than the connection's lock wait: the statement did nothing, and the transaction it
// ran in is to be rolled back. message() is RecordInUseText().
class ERecordInUse : public EDatabaseError {
public:
    ERecordInUse();
};

// "The record is in use at another workstation. Try again in a moment."
QString RecordInUseText();
// True when the engine refused a statement because another connection's lock outlasted the wait
// (SQLite busy or locked, the server's lock_timeout); the cursor layer raises ERecordInUse for it.
bool IsLockWait(const QSqlError& error);

// How long a statement waits for a lock another connection holds before it is refused with
// ERecordInUse: SQLite's busy time-out and the server's lock_timeout alike, so that a workstation is
// told after the same wait on either engine. Long enough for another workstation's save or posting to
// end, short enough that nobody waits on a window left open.
inline constexpr int DefaultLockWaitMs = 10000;

enum class DatabaseEngine { SQLite, PostgreSQL };

// Where a connection goes. An embedded connection names a folder (the "Dta" data folder; the database
// file inside it is "Kvel.db") or is in memory; a server connection names host, port and database.
struct ConnectionSpec {
    DatabaseEngine engine = DatabaseEngine::SQLite;
    QString dataFolder = {};        // SQLite: the folder holding the database file; empty = in memory
    QString host = {};              // PostgreSQL
    quint16 port = 16000;           // PostgreSQL
    QString databaseName = {};      // PostgreSQL: the alias ("KLBL")
    QString userName = QStringLiteral("admin");
    QString password = {};          // empty: the program's fixed password
    int lockWaitMs = DefaultLockWaitMs; // both engines: the longest wait for another's lock

    static ConnectionSpec embedded(const QString& dataFolder);
    static ConnectionSpec memory();
    static ConnectionSpec server(const QString& host, quint16 port, const QString& databaseName);
};

// The program's fixed password of the database user "admin" on a server (what an empty
// ConnectionSpec::password stands for).
QString ServerAdminPassword();

// Progress of long work: done and total steps (total 0 when unknown). Answers false to stop the work
// (the work is then undone). Called on the caller's thread; the caller may let window messages run.
using ProgressFn = std::function<bool(qint64 done, qint64 total)>;

// A field of a restructured table whose stored values did not all survive as they were: cut, rounded,
// outside the new type's range or no longer convertible (these become empty, or the field's default
// where it is required).
struct RestructureChange {
    QString field;
    qint64 values = 0;

    bool operator==(const RestructureChange&) const = default;
};
using RestructureReport = QList<RestructureChange>;

class Database : public QObject {
    Q_OBJECT
public:
    // Opens the connection; raises EDatabaseError with the engine's text when it cannot. An embedded
    // folder is created when missing. SQLite runs in WAL mode with synchronous FULL; on both engines a
    // statement waits at most spec.lockWaitMs for a lock (SQLite's busy time-out, the server's
    // lock_timeout) and is then refused with ERecordInUse.
    explicit Database(const ConnectionSpec& spec, QObject* parent = nullptr);
    ~Database() override;

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const ConnectionSpec& spec() const;
    DatabaseEngine engine() const;
    bool isMemory() const;
    // The Qt connection (unique name per Database) and the engine's SQL differences; for the cursor
    // layer and the tests, not for windows. Queued rows (queueInsert) are sent first, so that a
    // statement run on the connection sees them; their failure raises here.
    QSqlDatabase connection() const;
    const SqlDialect& dialect() const;

    // Transactions: one level. Starting a second raises EDatabaseError; commit and rollback without a
    // transaction do nothing.
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;
    // How many times work was undone on this connection (a rollback, also to a savepoint, or a failed
    // commit): what was read inside a transaction stays true after it unless this number moved.
    quint64 rollbackCount() const;
    // Marks the running transaction as one that any failure undoes whole (a posting, whose caller rolls
    // back on every exception). Its record writes then go without a save point each, which on a server
    // spares two round trips a record. When one of them fails, what the transaction did is undone at
    // once, so that what is read while the failure travels up is the database as it was (on a server,
    // not a refusal of every statement that would hide the failure); every later write and the commit
    // are then refused with the failure's text until the transaction ends. Without a transaction it
    // does nothing.
    void setUndoneWhole();
    bool undoneWhole() const;
    // For the cursors: a write of an undone-whole transaction failed with this text (undoes its work);
    // and the refusal of a write after that.
    void abandonTransaction(const QString& failure);
    void requireWritable() const;
    // For the cursors, inside an undone-whole transaction on the server: the rows it holds locked (read
    // for update, or written through a cursor), each with the moment of its last lock or write. A cursor
    // that read such a row after that moment holds its latest values (no other workstation can change
    // it until the commit, and this one has not since), so it need not read the row again to edit it.
    // readMoment() is the moment of a read about to be made; heldSince() answers false outside such a
    // transaction, after anything was undone, or when the row was written since readAt.
    quint64 readMoment();
    void noteRowLocked(const QString& tableName, qint64 rowId);
    bool heldSince(const QString& tableName, qint64 rowId, quint64 readAt) const;

    bool tableExists(const QString& tableName) const;
    QStringList tableNames() const;  // the program's tables (catalogue and hidden tables left out)

    // The dictionary a stored table was created with; nothing when the table does not exist. A table
    // made outside the program (no catalogue entry) gives its columns as fields, without indexes. Raises
    // EDatabaseError when the catalogue cannot be read.
    std::optional<TableDictionary> storedDictionary(const QString& tableName) const;

    // Creates tableName (dictionary.tableName when empty) with its indexes and catalogue entry, in one
    // transaction (a savepoint inside the caller's). Raises EDatabaseError when a table of that name,
    // without regard to case, exists, when the dictionary is not valid, or when the engine refuses.
    void createTable(const TableDictionary& dictionary, const QString& tableName = {});
    void dropTable(const QString& tableName);
    void emptyTable(const QString& tableName);

    // True when the stored table's dictionary equals expected in every field, index and property.
    bool tableMatches(const QString& tableName, const TableDictionary& expected) const;

    // Brings a stored table to expected, keeping the data of the fields whose names stay (values cut
    // or converted to the new type; a value that does not convert becomes null). One transaction: a
    // failure or a stop from progress leaves the old table and its data untouched and raises (EAbort
    // for a stop). Answers, per field, how many values could not be kept as they were.
    RestructureReport restructureTable(const QString& tableName, const TableDictionary& expected,
                                       const ProgressFn& progress = {});

    // Copies every table of the program, with its catalogue entry and AutoInc counters, into a new
    // SQLite file from one consistent snapshot. The file must not exist and no transaction may be
    // active; a failure or a stop removes the file. progress counts tables; copiedRows, when given,
    // receives the number of rows copied of each table (the snapshot's count); rowProgress, when given,
    // counts the rows copied of all the tables, between chunks (on the server against the tables'
    // statistics until each table is copied, never told above its total, ending at done = total).
    void backupTo(const QString& sqliteFile, const ProgressFn& progress = {},
                  QHash<QString, qint64>* copiedRows = nullptr, const ProgressFn& rowProgress = {});

    // Next value of an AutoInc field (one more than the largest given so far in that table and field).
    qint64 nextAutoInc(const QString& tableName, const QString& fieldName);
    // For the cursors, inside an undone-whole transaction on the server: the rows a cursor that queues
    // its appends (Table::setQueuedAppends) adds to a table, past the first few of the transaction, wait
    // in a queue of the table and go in multi-row statements, in the order they were added. A queued
    // row gets its row id at once (drawn from the table's sequence a block at a time), so that the
    // cursor stands on it as on a row written. The queue of a table is sent before any statement of a
    // cursor on that table, and every queue before the commit, a save point, a change of the tables
    // and whenever connection() hands out the connection, so that nothing reads past a queued row. A
    // queued row the engine refuses undoes the transaction (abandonTransaction) and raises what its
    // own write would have raised; a rollback drops the queues.
    struct QueuedTable {
        QString tableName;
        QStringList columns;       // the columns of a row, in the order of its values (row id first)
        QStringList columnTypes;   // the server's type of each column for a value cast to it (texts: TEXT)
        QStringList uniqueIndexes; // to name the index of a key violation
    };
    // Counts an added row of the table; true when it is to be queued.
    bool queuesInsert(const QString& tableName);
    // Queues the row (its stored values, without the row id) and answers its row id.
    qint64 queueInsert(const QueuedTable& table, const QVariantList& values);
    // Under the same rules, a cursor that queues its updates (Table::setQueuedUpdates) queues the
    // change of a row the transaction holds locked and unchanged since it read it (its columns, as
    // indexes into table.columns, and their stored values); a later change of a row still queued joins
    // the earlier one. Queued changes go in multi-row statements after the table's queued rows, and
    // an added row is queued only after the changes queued before it were sent.
    bool queuesUpdate() const;
    void queueUpdate(const QueuedTable& table, qint64 rowId, const QList<int>& columns, const QVariantList& values);
    // For a queuing cursor's read by key that leaves the changes queued: whether a queued change of
    // the table sets one of the columns (the read must then send them first), and the row read with
    // the changes queued for it laid over its stored values.
    bool queuedUpdateSets(const QString& tableName, const QList<int>& columns) const;
    void applyQueuedUpdate(const QString& tableName, qint64 rowId, QVariantList& stored) const;
    // Sends the table's queued rows (and, unless kept, its queued changes); all the queues with no
    // table named.
    void sendQueuedWrites(const QString& tableName, bool keepUpdates = false);
    void sendQueuedWrites();
    bool hasQueuedWrites() const;
    // The connection as the cursors use it: without sending the queues first (they send the queue of
    // their own table before each statement).
    QSqlDatabase cursorConnection() const;

    // Called by whoever wrote rows of tableName (the cursors); emits tableChanged.
    void notifyChanged(const QString& tableName);

Q_SIGNALS:
    // A row of tableName was inserted, changed or deleted through any cursor of this connection;
    // other cursors use it to know their pages are stale.
    void tableChanged(const QString& tableName);

private:
    struct Private;
    std::unique_ptr<Private> d;
    friend class UnitOfWork;
};

// A transaction for the life of a scope: started by the constructor, rolled back by the destructor
// unless commit() ran, so that a change of several tables is all done or not at all whatever is thrown.
// Inside a transaction the caller already runs, the work becomes part of it: commit and rollback are
// then the caller's.
class TransactionGuard {
public:
    explicit TransactionGuard(Database& db);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    void commit();
    void rollback();
    bool ownsTransaction() const { return m_own; }

private:
    Database& m_db;
    bool m_own = true;
    bool m_done = false;
};

// The table routines of the program, on any Database.

// True when the stored table matches expected (password unused: tables have none). Raises EDatabaseError
// when the stored dictionary cannot be read.
bool TableMatchesDictionary(Database& db, const QString& tableName, const QString& password,
                            const TableDictionary& expected);

// Restructures tableName to expected. False when the engine gave no way to do it (never here, kept for
// the callers' answer); true when done, with the values that changed in *changes when given. Window
// messages run between steps, the user's input held off until the work is done (WorkEvents).
bool RestructureTable(Database& db, const QString& tableName, const QString& password,
                      const TableDictionary& expected, const ProgressFn& progress = {},
                      RestructureReport* changes = nullptr);
