// The database connection: opening either engine, transactions, the table catalogue, creating and
// dropping tables, the stored dictionaries and AutoInc numbering.
#include "DatabasePrivate.h"

#include "Collations.h"

#include <QAtomicInteger>
#include <algorithm>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlRecord>
#include <charconv>
#include <cmath>
#include <libpq-fe.h>
#include <vector>

// Runs one connection to SQLite or PostgreSQL and keeps its transactions, table catalogue and
// numbering in step. Work is bracketed by startTransaction and commit, by TransactionGuard, or by
// UnitOfWork, which nests through save points. In a PostgreSQL transaction marked by
// setUndoneWhole, inserts, updates and AutoInc counters are held in memory and sent in batches;
// connection(), a nested UnitOfWork and commit() send the queued rows first. Such a transaction
// has no save point per write, so a refused batch abandons all of it, and the later commit fails
// with the first failure's text.
Q_LOGGING_CATEGORY(lcDb, "kvel.db")

using namespace DbInternal;

namespace {

// The fixed password of the "admin" role on a database server.
const QString ServerPassword = QStringLiteral("47modrun");
const QString DatabaseFileName = QStringLiteral("Kvel.db");
// The server-wide lock under which a connection sets up a new database's collations and catalogue.
constexpr qint64 SetupLockKey = 0x4B76656C4442;

// Qt keeps its connections in one registry by name, so two Database objects must not share one.
// The atomic counter gives each a fresh name from whichever thread asks: kvel-db-1, kvel-db-2 and
// so on.
QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("kvel-db-%1").arg(++counter);
}

// These words are written into the stored dictionaries and read back by compareFromName. Changing
// one makes dictionaries already saved unreadable, because an unknown word makes
// dictionaryFromJson give up on the whole dictionary.
QString compareName(KeyCompare compare)
{
    switch (compare) {
    case KeyCompare::Plain: return QStringLiteral("Plain");
    case KeyCompare::NoCaseStringSort: return QStringLiteral("NoCaseStringSort");
    case KeyCompare::NoCaseNoAccent: return QStringLiteral("NoCaseNoAccent");
    case KeyCompare::NoCaseEngineDefault: return QStringLiteral("NoCaseEngineDefault");
    }
    return QString();
}

std::optional<KeyCompare> compareFromName(const QString& name)
{
    for (KeyCompare c : {KeyCompare::Plain, KeyCompare::NoCaseStringSort, KeyCompare::NoCaseNoAccent,
                         KeyCompare::NoCaseEngineDefault})
        if (compareName(c) == name)
            return c;
    return std::nullopt;
}

// Tries the field types by number from Boolean to BlobGraphic, so a type is found only when its
// value lies between these two. A type added outside that range would be written by
// dictionaryToJson but not read back.
std::optional<FieldType> typeFromName(const QString& name)
{
    for (int t = int(FieldType::Boolean); t <= int(FieldType::BlobGraphic); ++t)
        if (fieldTypeName(FieldType(t)) == name)
            return FieldType(t);
    return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Statement helpers

namespace DbInternal {

// Does not return: callers rely on the throw and go on as if the failing case were gone. With a
// blank engine text the message is the user text alone, without a trailing colon.
void fail(const QString& userText, const QString& engineText)
{
    if (engineText.trimmed().isEmpty())
        throw EDatabaseError(userText);
    throw EDatabaseError(userText + QStringLiteral(": ") + engineText.trimmed());
}

// Logs the statement and the engine's code first, since the exception carries neither. A lock that
// could not be had becomes ERecordInUse in place of the caller's text, so that callers can tell a
// busy record from a broken statement. Otherwise the database's own text is preferred to the
// driver's.
void fail(const QString& userText, const QSqlQuery& query)
{
    const QSqlError error = query.lastError();
    qCWarning(lcDb).noquote() << userText << "|" << query.lastQuery() << "|" << error.text() << "|"
                              << error.nativeErrorCode();
    if (IsLockWait(error))
        throw ERecordInUse();
    fail(userText, error.databaseText().isEmpty() ? error.text() : error.databaseText());
}

void exec(QSqlQuery& query, const QString& userText)
{
    if (!query.exec())
        fail(userText, query);
}

void exec(const QSqlDatabase& db, const QString& sql, const QString& userText)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        fail(userText, query);
}

// Writes the dictionary as compact JSON for the catalogue; dictionaryFromJson is its counterpart,
// and the two must agree on each key. Fields, indexes and index keys are arrays because their
// order matters: the columns and the keys of an index are made in that order.
QByteArray dictionaryToJson(const TableDictionary& dictionary)
{
    QJsonArray fields;
    for (const FieldDef& f : dictionary.fields) {
        QJsonObject o{{QStringLiteral("name"), f.name},
                      {QStringLiteral("type"), fieldTypeName(f.type)},
                      {QStringLiteral("size"), f.size},
                      {QStringLiteral("decimals"), f.decimals},
                      {QStringLiteral("required"), f.required},
                      {QStringLiteral("label"), f.label}};
        // A missing default is left out instead of being written as null, so that it reads back as
        // an invalid variant. Booleans and integers keep their JSON kind; a default of another
        // type is stored as its text.
        if (f.defaultValue.isValid()) {
            switch (f.defaultValue.typeId()) {
            case QMetaType::Bool: o.insert(QStringLiteral("default"), f.defaultValue.toBool()); break;
            case QMetaType::Int: o.insert(QStringLiteral("default"), f.defaultValue.toInt()); break;
            default: o.insert(QStringLiteral("default"), f.defaultValue.toString()); break;
            }
        }
        fields.append(o);
    }
    QJsonArray indexes;
    for (const IndexDef& x : dictionary.indexes) {
        QJsonArray keys;
        for (const IndexKeyField& k : x.keys)
            keys.append(QJsonObject{{QStringLiteral("field"), k.field},
                                    {QStringLiteral("compare"), compareName(k.compare)}});
        indexes.append(QJsonObject{
            {QStringLiteral("name"), x.name}, {QStringLiteral("unique"), x.unique}, {QStringLiteral("keys"), keys}});
    }
    const QJsonObject root{{QStringLiteral("table"), dictionary.tableName},
                           {QStringLiteral("description"), dictionary.description},
                           {QStringLiteral("fields"), fields},
                           {QStringLiteral("indexes"), indexes}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Answers nothing when the text is not a JSON object or names an unknown field type or compare
// kind, so a dictionary is never returned with a field or key dropped. Other missing entries read
// as empty, zero or false.
std::optional<TableDictionary> dictionaryFromJson(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    TableDictionary d;
    d.tableName = root.value(QStringLiteral("table")).toString();
    d.description = root.value(QStringLiteral("description")).toString();
    for (const QJsonValue& v : root.value(QStringLiteral("fields")).toArray()) {
        const QJsonObject o = v.toObject();
        const auto type = typeFromName(o.value(QStringLiteral("type")).toString());
        if (!type)
            return std::nullopt;
        FieldDef f{.name = o.value(QStringLiteral("name")).toString(),
                   .type = *type,
                   .size = o.value(QStringLiteral("size")).toInt(),
                   .decimals = o.value(QStringLiteral("decimals")).toInt(),
                   .required = o.value(QStringLiteral("required")).toBool(),
                   .defaultValue = {},
                   .label = o.value(QStringLiteral("label")).toString()};
        const QJsonValue dflt = o.value(QStringLiteral("default"));
        // The JSON kind decides the variant's type. JSON has one kind of number, so the integer 5
        // written by dictionaryToJson arrives as a double and is turned back into an int.
        if (dflt.isBool())
            f.defaultValue = dflt.toBool();
        else if (dflt.isDouble())
            f.defaultValue = dflt.toInt();
        else if (dflt.isString())
            f.defaultValue = dflt.toString();
        d.fields.append(f);
    }
    for (const QJsonValue& v : root.value(QStringLiteral("indexes")).toArray()) {
        const QJsonObject o = v.toObject();
        IndexDef x{.name = o.value(QStringLiteral("name")).toString(),
                   .unique = o.value(QStringLiteral("unique")).toBool(),
                   .keys = {}};
        for (const QJsonValue& kv : o.value(QStringLiteral("keys")).toArray()) {
            const QJsonObject k = kv.toObject();
            const auto compare = compareFromName(k.value(QStringLiteral("compare")).toString());
            if (!compare)
                return std::nullopt;
            x.keys.append(IndexKeyField{.field = k.value(QStringLiteral("field")).toString(), .compare = *compare});
        }
        d.indexes.append(x);
    }
    return d;
}

QString createTableSql(const SqlDialect& dialect, const TableDictionary& dictionary, const QString& tableName)
{
    // The row id is the first column on both engines; physicalFields leaves it out again when it
    // reads the columns back.
    QStringList columns{dialect.rowIdDefinition()};
    for (const FieldDef& f : dictionary.fields)
        columns << dialect.columnDefinition(f);
    return QStringLiteral("CREATE TABLE ") + SqlDialect::quote(tableName) + QStringLiteral(" (")
        + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The second index a unique index gets on PostgreSQL (see createIndexSql).
static QString orderIndexName(const QString& tableName, const IndexDef& x)
{
    return SqlDialect::physicalIndexName(tableName, x.name + QStringLiteral("$rid"));
}

QStringList createIndexSql(const SqlDialect& dialect, const TableDictionary& dictionary, const QString& tableName)
{
    // Every index order ends with the row id (rule 1 of Database.h): SQLite keeps it in every index
    // by itself; PostgreSQL gets it as the last key column of an index that allows duplicates. A
    // unique index cannot carry it without losing its uniqueness, so on PostgreSQL it is joined by an
    // index of the same keys and the row id: the cursor's order (key, row id) is then read straight
    // from an index, and a far row is reached through that index alone instead of a sort of the table.
    QStringList statements;
    for (const IndexDef& x : dictionary.indexes) {
        QStringList keys;
        // The field is dereferenced without a test, so each key must name a field of this
        // dictionary. The compare kind goes into the key column, which lets the index serve
        // searches and uniqueness under that kind.
        for (const IndexKeyField& k : x.keys)
            keys << dialect.keyColumn(*dictionary.field(k.field), k.compare);
        const QString rowId = SqlDialect::quote(SqlDialect::rowIdColumn());
        const QString on = QStringLiteral(" ON ") + SqlDialect::quote(tableName) + QStringLiteral(" (");
        // For keys A and B, a unique index on PostgreSQL yields two statements: a plain index on
        // (A, B, row id) and the unique one on (A, B). A non-unique index there yields one on (A,
        // B, row id), and on SQLite either kind yields one on (A, B). The order index is built
        // before the row id could be added to keys, because keys is shared by both statements.
        if (dialect.isPostgres() && x.unique)
            statements << QStringLiteral("CREATE INDEX ") + SqlDialect::quote(orderIndexName(tableName, x)) + on
                    + keys.join(QStringLiteral(", ")) + QStringLiteral(", ") + rowId + QLatin1Char(')');
        if (dialect.isPostgres() && !x.unique)
            keys << rowId;
        statements << (x.unique ? QStringLiteral("CREATE UNIQUE INDEX ") : QStringLiteral("CREATE INDEX "))
                + SqlDialect::quote(SqlDialect::physicalIndexName(tableName, x.name)) + on
                + keys.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return statements;
}

// Must name the very indexes that createIndexSql makes, the second index of a unique one on
// PostgreSQL included. tableMatches compares this list with the stored names, so a difference
// would make each table look changed.
QStringList expectedIndexNames(const SqlDialect& dialect, const TableDictionary& dictionary, const QString& tableName)
{
    QStringList names;
    for (const IndexDef& x : dictionary.indexes) {
        names << SqlDialect::physicalIndexName(tableName, x.name);
        if (dialect.isPostgres() && x.unique)
            names << orderIndexName(tableName, x);
    }
    return names;
}

void createCatalogueTables(const QSqlDatabase& db, const SqlDialect& dialect)
{
    // On PostgreSQL the "C" collation compares the keys byte by byte, so finding a table's entry
    // does not depend on the locale of the database.
    const QString text = dialect.isPostgres() ? QStringLiteral("TEXT COLLATE \"C\"") : QStringLiteral("TEXT");
    const QString userText = tr("Cannot create the data dictionary catalogue");
    exec(db,
         QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (table_key %2 PRIMARY KEY, table_name %2 NOT NULL, "
                        "dictionary %2 NOT NULL)")
             .arg(SqlDialect::quote(CatalogueTable), text),
         userText);
    exec(db,
         QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (table_key %2 NOT NULL, field_key %2 NOT NULL, "
                        "last_value BIGINT NOT NULL, PRIMARY KEY (table_key, field_key))")
             .arg(SqlDialect::quote(AutoIncTable), text),
         userText);
}

void writeCatalogueEntry(const QSqlDatabase& db, const QString& tableName, const QByteArray& json)
{
    QSqlQuery q(db);
    // Inserting and replacing are one statement, so the caller need not know whether the table
    // already has an entry. A second write under the same key replaces both the spelling of the
    // name and the dictionary.
    q.prepare(QStringLiteral("INSERT INTO %1 (table_key, table_name, dictionary) VALUES (?, ?, ?) "
                             "ON CONFLICT (table_key) DO UPDATE SET table_name = excluded.table_name, "
                             "dictionary = excluded.dictionary")
                  .arg(SqlDialect::quote(CatalogueTable)));
    q.addBindValue(nameKey(tableName));
    q.addBindValue(tableName);
    q.addBindValue(QString::fromUtf8(json));
    exec(q, tr("Cannot write the data dictionary of table %1").arg(tableName));
}

// Runs before any statement is built from the dictionary. The problems are gathered into one
// message, so that a faulty dictionary is reported at once and not problem by problem.
void checkDictionary(const TableDictionary& dictionary, const QString& tableName)
{
    const QStringList problems = dictionaryProblems(dictionary);
    if (!problems.isEmpty()) {
        qCWarning(lcDb) << "dictionary of" << tableName << problems;
        fail(tr("The data dictionary of table %1 is not valid").arg(tableName), problems.join(QStringLiteral("; ")));
    }
    // Names with the hidden prefix belong to the program's own tables and those starting with
    // sqlite_ to SQLite. tableNames leaves both out, so a user table called so would never be
    // listed.
    if (tableName.isEmpty() || tableName.startsWith(HiddenPrefix, Qt::CaseInsensitive)
        || tableName.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive))
        fail(tr("The table name %1 is not allowed").arg(tableName));
}

// Opens the file and sets the connection up before anyone uses it. On a failure it throws with the
// connection still in Qt's registry, and the caller removes it by name. The lock wait is set
// before the journal mode and the later statements, which may meet another connection's lock.
QSqlDatabase openSqlite(const QString& connectionName, const QString& fileName, bool wal, int lockWaitMs)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(fileName);
    const QString userText = tr("Cannot open the database %1").arg(QDir::toNativeSeparators(fileName));
    if (!db.open())
        fail(userText, db.lastError().text());
    // Collations belong to the connection and not to the file, so they are registered at each
    // opening. A statement that uses an index made with them fails on a connection that lacks
    // them.
    if (!Collations::registerOnSqlite(Collations::sqliteHandle(db)))
        fail(userText, QStringLiteral("ICU collations"));
    exec(db, QStringLiteral("PRAGMA busy_timeout = %1").arg(std::max(lockWaitMs, 0)), userText);
    if (wal) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
            fail(userText, q);
        // SQLite does not report an error when it cannot change the journal mode; it answers with
        // the mode that stays in force. The answer is therefore read and compared. A database in
        // memory cannot use WAL, which is why the constructor asks for it only with a data folder.
        if (!q.next() || q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            fail(userText, QStringLiteral("journal_mode WAL refused"));
    }
    exec(db, QStringLiteral("PRAGMA synchronous = FULL"), userText);
    // 64 MB of pages (the default is 2 MB), so that counting and reading a large table through its
    // index is answered from memory after the first time instead of from the disk each time.
    exec(db, QStringLiteral("PRAGMA cache_size = -65536"), userText);
    return db;
}

}  // namespace DbInternal

// ---------------------------------------------------------------------------------------------------
// Unit of work

UnitOfWork::UnitOfWork(Database::Private& dp, const QString& userText, bool readOnlySnapshot)
    : d(dp), m_userText(userText)
{
    // Inside a running transaction the work becomes a save point, and readOnlySnapshot has no
    // effect: the outer transaction's isolation stays. The number in the name grows with each use,
    // so nested save points have different names.
    if (d.inTransaction) {
        // What the work reads or undoes takes in the rows queued before it.
        if (d.queuedRows > 0)
            d.sendAllQueues();
        m_savepoint = QStringLiteral("kvel_sp%1").arg(++d.savepointCount);
        exec(d.db, QStringLiteral("SAVEPOINT ") + m_savepoint, userText);
        return;
    }
    // On PostgreSQL a plain BEGIN would let each statement see newer commits, so a snapshot asks
    // for REPEATABLE READ. On SQLite a deferred BEGIN reads one state of the database from its
    // first read on and takes no write lock, while BEGIN IMMEDIATE takes the write lock at the
    // start.
    QString begin;
    if (d.dialect.isPostgres())
        begin = readOnlySnapshot ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                                 : QStringLiteral("BEGIN");
    else
        begin = readOnlySnapshot ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
    exec(d.db, begin, userText);
    d.inTransaction = true;
    m_own = true;
}

// Undoes the work unless commit() succeeded, which covers each exception thrown in between. It
// runs during unwinding, so failures are logged and not thrown. The rollback is counted even for a
// save point, because holders of rows read or locked earlier compare that count.
UnitOfWork::~UnitOfWork()
{
    if (m_done)
        return;
    QSqlQuery q(d.db);
    ++d.rollbacks;
    if (m_own) {
        if (!q.exec(QStringLiteral("ROLLBACK")))
            qCWarning(lcDb) << "rollback failed:" << q.lastError().text();
        d.endTransaction();
    } else {
        // ROLLBACK TO undoes the changes but leaves the save point standing; the RELEASE after it
        // takes it off the stack.
        if (!q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint)
            || !q.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint))
            qCWarning(lcDb) << "rollback to savepoint failed:" << q.lastError().text();
    }
}

// m_done is set last: when COMMIT or RELEASE throws, the destructor still finds the work open and
// rolls it back. Releasing a save point makes nothing durable, since the outer transaction may
// still undo it.
void UnitOfWork::commit()
{
    if (m_own) {
        exec(d.db, QStringLiteral("COMMIT"), m_userText);
        d.endTransaction();
    } else {
        exec(d.db, QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint, m_userText);
    }
    m_done = true;
}

// ---------------------------------------------------------------------------------------------------
// Connection

QString RecordInUseText()
{
    return tr("The record is in use at another workstation. Try again in a moment.");
}

ERecordInUse::ERecordInUse() : EDatabaseError(RecordInUseText()) {}

bool IsLockWait(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    // The server's lock_not_available (lock_timeout ran out).
    if (code == QLatin1String("55P03"))
        return true;
    // SQLite's SQLITE_BUSY and SQLITE_LOCKED, with their extended codes (the low byte is the primary).
    bool number = false;
    const int sqliteCode = code.toInt(&number);
    return number && ((sqliteCode & 0xff) == 5 || (sqliteCode & 0xff) == 6);
}

ConnectionSpec ConnectionSpec::embedded(const QString& dataFolder)
{
    return ConnectionSpec{.engine = DatabaseEngine::SQLite, .dataFolder = dataFolder};
}

ConnectionSpec ConnectionSpec::memory()
{
    return ConnectionSpec{.engine = DatabaseEngine::SQLite};
}

ConnectionSpec ConnectionSpec::server(const QString& host, quint16 port, const QString& databaseName)
{
    return ConnectionSpec{.engine = DatabaseEngine::PostgreSQL, .host = host, .port = port, .databaseName = databaseName};
}

// Builds the connection completely or throws. SQLite needs only the file, its settings and the
// catalogue; an empty data folder means a database in memory. On PostgreSQL the order matters: the
// advisory lock is taken before the collations and catalogue are made and given back after them,
// and only then is the lock time-out set. That time-out is at least 1 millisecond because
// PostgreSQL reads 0 as no limit: a lockWaitMs of 0 would otherwise wait for ever.
Database::Database(const ConnectionSpec& spec, QObject* parent) : QObject(parent), d(std::make_unique<Private>(spec))
{
    d->connectionName = nextConnectionName();
    try {
        if (spec.engine == DatabaseEngine::SQLite) {
            QString fileName = QStringLiteral(":memory:");
            if (!spec.dataFolder.isEmpty()) {
                if (!QDir().mkpath(spec.dataFolder))
                    fail(tr("Cannot open the database %1").arg(QDir::toNativeSeparators(spec.dataFolder)));
                fileName = QDir(spec.dataFolder).filePath(DatabaseFileName);
            }
            d->db = openSqlite(d->connectionName, fileName, !spec.dataFolder.isEmpty(), spec.lockWaitMs);
            createCatalogueTables(d->db, d->dialect);
        } else {
            d->db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), d->connectionName);
            d->db.setHostName(spec.host);
            d->db.setPort(spec.port);
            d->db.setDatabaseName(spec.databaseName);
            d->db.setUserName(spec.userName);
            d->db.setPassword(spec.password.isEmpty() ? ServerPassword : spec.password);
            d->db.setConnectOptions(QStringLiteral("connect_timeout=10"));
            const QString userText =
                tr("Cannot open the database %1").arg(spec.host + QLatin1Char(':') + QString::number(spec.port)
                                                      + QLatin1Char('/') + spec.databaseName);
            if (!d->db.open())
                fail(userText, d->db.lastError().databaseText().isEmpty() ? d->db.lastError().text()
                                                                          : d->db.lastError().databaseText());
            exec(d->db, QStringLiteral("SET client_min_messages = warning"), userText);
            // Workstations starting at once on a new database make its collations and catalogue one after
            // the other: "IF NOT EXISTS" alone does not keep two creations of one table apart. Closing the
            // connection on a failure releases the lock.
            exec(d->db, QStringLiteral("SELECT pg_advisory_lock(%1)").arg(SetupLockKey), userText);
            const QString collationError = Collations::ensureOnPostgres(d->db);
            if (!collationError.isEmpty())
                fail(userText, collationError);
            createCatalogueTables(d->db, d->dialect);
            exec(d->db, QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(SetupLockKey), userText);
            // From here on a lock another workstation holds is waited for as long as SQLite's busy
            // time-out, then refused (55P03). The set-up above waits without a bound: it is short and
            // every workstation starting at once must get through it.
            exec(d->db, QStringLiteral("SET lock_timeout = %1").arg(std::max(spec.lockWaitMs, 1)), userText);
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the clean-up is
        // done here. The member is emptied before removeDatabase, because Qt warns and leaves
        // queries unusable when a connection is removed while a copy of it is still held.
        d->db.close();
        d->db = QSqlDatabase();
        QSqlDatabase::removeDatabase(d->connectionName);
        throw;
    }
}

QString ServerAdminPassword()
{
    return ServerPassword;
}

Database::~Database()
{
    // An open transaction is undone; a failure here is only logged (closing undoes it all the same).
    if (d->inTransaction) {
        // The transaction's own state is ended before the statement is sent. Rows still queued are
        // not sent: they belong to work that is being undone.
        d->endTransaction();
        ++d->rollbacks;
        QSqlQuery q(d->db);
        if (!q.exec(QStringLiteral("ROLLBACK")))
            qCWarning(lcDb) << "rollback on close failed:" << q.lastError().text();
    }
    // Prepared statements hold on to the driver, so they go before the connection is closed and
    // removed from Qt's registry.
    d->autoIncStep.reset();
    d->batchStatements.clear();
    d->rowIdDraw.reset();
    d->db.close();
    d->db = QSqlDatabase();
    QSqlDatabase::removeDatabase(d->connectionName);
}

const ConnectionSpec& Database::spec() const
{
    return d->spec;
}

DatabaseEngine Database::engine() const
{
    return d->spec.engine;
}

bool Database::isMemory() const
{
    return d->spec.engine == DatabaseEngine::SQLite && d->spec.dataFolder.isEmpty();
}

// Whoever takes the connection may read with it, so the queued rows are sent first and its
// statements see them. Sending can throw, and the refusal of a queued row then surfaces here, far
// from the call that queued it.
QSqlDatabase Database::connection() const
{
    if (d->queuedRows > 0)
        d->sendAllQueues();
    return d->db;
}

QSqlDatabase Database::cursorConnection() const
{
    // Sends nothing, unlike connection(): a caller that reads through it must send the queued
    // writes or lay them over the rows itself, as applyQueuedUpdate does.
    return d->db;
}

const SqlDialect& Database::dialect() const
{
    return d->dialect;
}

void Database::notifyChanged(const QString& tableName)
{
    Q_EMIT tableChanged(tableName);
}

// ---------------------------------------------------------------------------------------------------
// Transactions

void Database::startTransaction()
{
    if (d->inTransaction)
        fail(tr("A transaction is already active."));
    // SQLite takes the write lock at once, so that two writers never deadlock on an upgrade.
    exec(d->db, d->dialect.isPostgres() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"),
         tr("Cannot start a transaction"));
    d->inTransaction = true;
}

// Does nothing without a transaction. Otherwise the queued rows go first, then the held counters,
// then COMMIT. Whichever step fails, the transaction is rolled back and its state ended before the
// exception leaves, so the caller has nothing left to roll back and a later rollback() simply
// returns.
void Database::commit()
{
    if (!d->inTransaction)
        return;
    if (d->abandoned) {
        // A write of it failed and the server's part is undone: committing what is left would keep
        // half of the work.
        const QString failure = d->failure;
        QSqlQuery r(d->db);
        if (!r.exec(QStringLiteral("ROLLBACK")))
            qCWarning(lcDb) << "rollback of an abandoned transaction:" << r.lastError().text();
        // The rollback is not counted here, because abandon() counted it when the write failed.
        // The statement above only closes the substitute transaction that abandon() opened.
        d->endTransaction();
        fail(tr("Cannot commit the transaction"), failure);
    }
    if (d->queuedRows > 0) {
        try {
            d->sendAllQueues();
        } catch (...) {
            // The refusal undid the work: the transaction ends with it.
            QSqlQuery r(d->db);
            if (!r.exec(QStringLiteral("ROLLBACK")))
                qCWarning(lcDb) << "rollback after a refused queued row:" << r.lastError().text();
            d->endTransaction();
            throw;
        }
    }
    QSqlQuery q(d->db);
    // The AutoInc counters the transaction numbered from in memory are written first.
    std::optional<QSqlError> refused;
    // A counter whose last number is already in the table needs no write. One read as 100 and
    // counted up to 103 is written once, as 103. The loop ends at the first refusal, and COMMIT is
    // then not tried.
    for (auto it = d->heldCounters.begin(); it != d->heldCounters.end() && !refused; ++it) {
        if (it->last == it->stored)
            continue;
        QSqlQuery write(d->db);
        write.prepare(QStringLiteral("UPDATE %1 SET last_value = ? WHERE table_key = ? AND field_key = ?")
                          .arg(SqlDialect::quote(AutoIncTable)));
        write.addBindValue(it->last);
        write.addBindValue(it.key().first);
        write.addBindValue(it.key().second);
        if (write.exec())
            it->stored = it->last;
        else
            refused = write.lastError();
    }
    if (!refused && !q.exec(QStringLiteral("COMMIT")))
        refused = q.lastError();
    if (refused) {
        // A commit the engine refuses ends the transaction all the same (PostgreSQL rolls back; SQLite
        // is told to), so the connection never stays in a half-known state.
        const QSqlError error = *refused;
        qCWarning(lcDb) << "commit failed:" << error.text();
        ++d->rollbacks;
        QSqlQuery r(d->db);
        if (!r.exec(QStringLiteral("ROLLBACK")))
            qCWarning(lcDb) << "rollback after a failed commit:" << r.lastError().text();
        d->endTransaction();
        fail(tr("Cannot commit the transaction"), error.databaseText());
    }
    d->endTransaction();
}

void Database::rollback()
{
    if (!d->inTransaction)
        return;
    // The state is ended before the statement is sent, so even when ROLLBACK fails and throws, the
    // object no longer believes itself in a transaction.
    d->endTransaction();
    ++d->rollbacks;
    QSqlQuery q(d->db);
    if (!q.exec(QStringLiteral("ROLLBACK")))
        fail(tr("Cannot roll back the transaction"), q);
}

bool Database::inTransaction() const
{
    return d->inTransaction;
}

quint64 Database::rollbackCount() const
{
    return d->rollbacks;
}

// Lets the running transaction queue its writes and hold its counters. The caller thereby promises
// to undo the transaction as a whole when something fails. Outside a transaction the call has no
// effect, so it belongs after startTransaction().
void Database::setUndoneWhole()
{
    if (d->inTransaction)
        d->undoneWhole = true;
}

bool Database::undoneWhole() const
{
    return d->inTransaction && d->undoneWhole;
}

void Database::abandonTransaction(const QString& failure)
{
    d->abandon(failure);
}

// Only the first failure counts: a later call returns at once, so the text kept is the one that
// explains the rest. The queues and held counters are dropped, since their numbers and rows belong
// to the undone work. inTransaction stays true, so the caller still ends the transaction with
// commit(), which fails, or with rollback().
void Database::Private::abandon(const QString& text)
{
    if (!inTransaction || abandoned)
        return;
    abandoned = true;
    failure = text;
    heldCounters.clear();
    dropQueues();
    ++rollbacks;
    // A server refuses every statement of a transaction in which one failed. The work is undone now,
    // and a fresh transaction (taking no write lock) holds the place of the old one until the caller
    // ends it: reads see the database as it was, and the caller's rollback finds a transaction to end.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("ROLLBACK")) || !q.exec(QStringLiteral("BEGIN")))
        qCWarning(lcDb) << "undoing a failed transaction:" << q.lastError().text();
}

quint64 Database::readMoment()
{
    // Readings and row locks take their numbers from one counter, which puts them in a single
    // order without a clock. Numbers start above 0, which leaves 0 free to mean that no reading
    // was made.
    return ++d->moment;
}

// Remembers when this transaction locked a row, for heldSince(). It records only in a PostgreSQL
// transaction that is undone as a whole; elsewhere the call is ignored and heldSince() answers
// false.
void Database::noteRowLocked(const QString& tableName, qint64 rowId)
{
    if (!undoneWhole() || !d->dialect.isPostgres() || d->abandoned)
        return;
    // A rollback, even to a save point, may have given locks back. When the count has moved since
    // the notes were made, all of them are discarded and the gathering starts again.
    if (d->lockedRollbacks != d->rollbacks) {
        d->lockedRows.clear();
        d->lockedRollbacks = d->rollbacks;
    }
    d->lockedRows[DbInternal::nameKey(tableName)].insert(rowId, ++d->moment);
}

// True when the row was locked before it was read at moment readAt. Nobody else can change a row
// locked by this transaction, so such a reading is still current and need not be repeated. With
// the lock noted at 5, a reading at 6 answers true; one at 4 answers false, since another
// workstation may have written the row in between.
bool Database::heldSince(const QString& tableName, qint64 rowId, quint64 readAt) const
{
    if (readAt == 0 || !undoneWhole() || !d->dialect.isPostgres() || d->abandoned || d->lockedRollbacks != d->rollbacks)
        return false;
    const auto table = d->lockedRows.constFind(DbInternal::nameKey(tableName));
    if (table == d->lockedRows.cend())
        return false;
    const auto row = table->constFind(rowId);
    return row != table->cend() && *row < readAt;
}

void Database::requireWritable() const
{
    // After abandon() the statements would run in a substitute transaction that is going to be
    // rolled back. Throwing the first failure again keeps a caller from writing into it unnoticed.
    if (d->inTransaction && d->abandoned)
        throw EDatabaseError(d->failure);
}

// Joins a transaction that is already open and starts one otherwise. Only the guard that started
// it ends it: in a joined transaction commit() and rollback() merely mark the guard as done, and
// the outer owner decides. No save point is made, so an inner guard cannot undo its part alone.
TransactionGuard::TransactionGuard(Database& db)
    : m_db(db)
    , m_own(!db.inTransaction())
{
    if (m_own)
        m_db.startTransaction();
}

TransactionGuard::~TransactionGuard()
{
    if (m_done || !m_own)
        return;
    // An exception leaving a destructor during unwinding would end the program, so a failed
    // rollback is logged.
    try {
        m_db.rollback();
    } catch (const Exception& e) {
        qCWarning(lcDb) << "rollback at the end of a scope failed:" << e.message();
    }
}

void TransactionGuard::commit()
{
    // Set before the attempt: Database::commit() ends the transaction itself when it fails, so the
    // destructor has nothing to roll back afterwards.
    m_done = true;
    if (m_own)
        m_db.commit();
}

void TransactionGuard::rollback()
{
    m_done = true;
    if (m_own)
        m_db.rollback();
}

// ---------------------------------------------------------------------------------------------------
// Table catalogue

bool Database::tableExists(const QString& tableName) const
{
    // The name is compared as written on PostgreSQL and without regard to ASCII case on SQLite, as
    // each engine resolves a quoted name. This asks the engine and not the catalogue, so tables
    // made outside the program are found too.
    QSqlQuery q(d->db);
    if (d->dialect.isPostgres())
        q.prepare(QStringLiteral("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() "
                                 "AND tablename = ?"));
    else
        q.prepare(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    q.addBindValue(tableName);
    exec(q, tr("Cannot read the table list"));
    return q.next();
}

QStringList Database::tableNames() const
{
    QSqlQuery q(d->db);
    if (d->dialect.isPostgres())
        q.prepare(QStringLiteral("SELECT tablename FROM pg_catalog.pg_tables WHERE schemaname = current_schema()"));
    else
        q.prepare(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table'"));
    exec(q, tr("Cannot read the table list"));
    QStringList names;
    while (q.next()) {
        const QString name = q.value(0).toString();
        // Leaves out the catalogue and AutoInc tables and SQLite's internal ones, so that callers
        // who go through all tables never touch them.
        if (!name.startsWith(HiddenPrefix, Qt::CaseInsensitive) && !name.startsWith(QLatin1String("sqlite_")))
            names << name;
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

// Three outcomes must be kept apart: no table answers nothing, a table without a catalogue entry
// answers its physical columns, and an entry that cannot be read throws. An unreadable entry is
// thus never taken for a missing table.
std::optional<TableDictionary> Database::storedDictionary(const QString& tableName) const
{
    if (!tableExists(tableName))
        return std::nullopt;
    QSqlQuery q(d->db);
    q.prepare(QStringLiteral("SELECT dictionary FROM %1 WHERE table_key = ?").arg(SqlDialect::quote(CatalogueTable)));
    q.addBindValue(nameKey(tableName));
    const QString userText = tr("Cannot read the data dictionary of table %1").arg(tableName);
    exec(q, userText);
    if (!q.next()) {
        // A table made outside the program: its columns, without indexes, so that it compares
        // unequal to any dictionary and a restructure keeps the columns whose names stay.
        TableDictionary found;
        found.tableName = tableName;
        found.fields = physicalFields(d->db, d->dialect, tableName);
        return found;
    }
    auto dictionary = dictionaryFromJson(q.value(0).toString().toUtf8());
    if (!dictionary)
        fail(userText);
    // The entry is found by its key, so the spelling stored in it may differ from the one asked
    // for; the caller's spelling is the one returned.
    dictionary->tableName = tableName;
    return dictionary;
}

// Guesses the dictionary's types from the column types, for tables without an entry and for
// tableMatches. The guess is coarse: BIGINT is taken as Currency, and a type that matches no case
// becomes BlobMemo. The type names are put in upper case first, because PostgreSQL reports them in
// lower case and SQLite as they were declared.
QList<FieldDef> DbInternal::physicalFields(const QSqlDatabase& db, const SqlDialect& dialect, const QString& tableName)
{
    QSqlQuery q(db);
    if (dialect.isPostgres()) {
        q.prepare(QStringLiteral("SELECT column_name, data_type, COALESCE(character_maximum_length, 0) "
                                 "FROM information_schema.columns WHERE table_schema = current_schema() "
                                 "AND table_name = ? ORDER BY ordinal_position"));
    } else {
        q.prepare(QStringLiteral("SELECT name, type, 0 FROM pragma_table_info(?) ORDER BY cid"));
    }
    q.addBindValue(tableName);
    exec(q, tr("Cannot read the data dictionary of table %1").arg(tableName));
    QList<FieldDef> fields;
    while (q.next()) {
        const QString name = q.value(0).toString();
        if (name == SqlDialect::rowIdColumn())
            continue;
        QString type = q.value(1).toString().toUpper();
        int size = q.value(2).toInt();
        // SQLite keeps the length only inside the declared type. "VARCHAR(40)" loses its first 8
        // characters, leaving "40)", and then the last one, which gives 40. PostgreSQL reports the
        // length in the third column of the result instead.
        if (type.startsWith(QLatin1String("VARCHAR(")))
            size = type.mid(8).chopped(1).toInt();
        FieldDef f{.name = name};
        if (type.startsWith(QLatin1String("VARCHAR")) || type.startsWith(QLatin1String("CHARACTER VARYING")))
            f = FieldDef{.name = name, .type = FieldType::ShortString, .size = size};
        else if (type == QLatin1String("BOOLEAN"))
            f.type = FieldType::Boolean;
        else if (type == QLatin1String("SMALLINT"))
            f = FieldDef{.name = name, .type = FieldType::Int16, .size = 5};
        else if (type == QLatin1String("INTEGER"))
            f = FieldDef{.name = name, .type = FieldType::Int32, .size = 10};
        else if (type == QLatin1String("BIGINT"))
            f = FieldDef{.name = name, .type = FieldType::Currency, .size = 16};
        else if (type == QLatin1String("REAL") || type == QLatin1String("DOUBLE PRECISION"))
            f.type = FieldType::Double;
        else if (type == QLatin1String("DATE"))
            f.type = FieldType::Date;
        else if (type.startsWith(QLatin1String("TIME")) && !type.startsWith(QLatin1String("TIMESTAMP")))
            f.type = FieldType::Time;
        else if (type.startsWith(QLatin1String("TIMESTAMP")) || type == QLatin1String("DATETIME"))
            f.type = FieldType::DateTime;
        else if (type == QLatin1String("BLOB") || type == QLatin1String("BYTEA"))
            f.type = FieldType::BlobGraphic;
        else
            f.type = FieldType::BlobMemo;
        fields.append(f);
    }
    return fields;
}

// Lists only indexes made by statements of their own. On PostgreSQL the primary key's index is
// left out; on SQLite the indexes it makes by itself for constraints have no SQL text and are
// passed over. Otherwise the list could not equal expectedIndexNames.
QStringList DbInternal::physicalIndexNames(const QSqlDatabase& db, const SqlDialect& dialect, const QString& tableName)
{
    QSqlQuery q(db);
    if (dialect.isPostgres())
        q.prepare(QStringLiteral("SELECT i.relname FROM pg_catalog.pg_index x "
                                 "JOIN pg_catalog.pg_class i ON i.oid = x.indexrelid "
                                 "JOIN pg_catalog.pg_class t ON t.oid = x.indrelid "
                                 "WHERE t.relname = ? AND t.relnamespace = current_schema()::regnamespace "
                                 "AND NOT x.indisprimary"));
    else
        q.prepare(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = ? "
                                 "COLLATE NOCASE AND sql IS NOT NULL"));
    q.addBindValue(tableName);
    exec(q, tr("Cannot read the data dictionary of table %1").arg(tableName));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// The stored dictionary is compared first, which settles most of what the engine cannot tell, such
// as labels and compare kinds. The physical check then catches a table altered behind the
// catalogue's back; it looks at the number and names of the columns and at the names of the
// indexes.
bool Database::tableMatches(const QString& tableName, const TableDictionary& expected) const
{
    const std::optional<TableDictionary> stored = storedDictionary(tableName);
    if (!stored || !(*stored == expected))
        return false;
    // The catalogue agrees; the stored table must too, column for column and index for index.
    const QList<FieldDef> columns = physicalFields(d->db, d->dialect, tableName);
    if (columns.size() != expected.fields.size())
        return false;
    for (const FieldDef& c : columns)
        if (expected.fieldIndex(c.name) < 0)
            return false;
    QStringList indexNames = physicalIndexNames(d->db, d->dialect, tableName);
    QStringList expectedNames = expectedIndexNames(d->dialect, expected, tableName);
    // The engine lists indexes in no promised order, so both lists are sorted before they are
    // compared.
    indexNames.sort();
    expectedNames.sort();
    return indexNames == expectedNames;
}

// ---------------------------------------------------------------------------------------------------
// Creating, emptying and dropping

void Database::createTable(const TableDictionary& dictionary, const QString& tableName)
{
    const QString name = tableName.isEmpty() ? dictionary.tableName : tableName;
    checkDictionary(dictionary, name);
    // Names that differ only in case are one table, on PostgreSQL as on SQLite, so that the catalogue
    // (keyed without regard to case) never describes two tables under one key.
    QSqlQuery same(d->db);
    if (d->dialect.isPostgres())
        same.prepare(QStringLiteral("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() "
                                    "AND lower(tablename) = lower(?)"));
    else
        same.prepare(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    same.addBindValue(name);
    exec(same, tr("Cannot read the table list"));
    if (same.next())
        fail(tr("Table %1 already exists.").arg(name));
    const QString userText = tr("Cannot create table %1").arg(name);
    // Table, indexes and catalogue entry stand or fall together: DDL takes part in the transaction
    // on both engines, so a failing index leaves no half-made table behind.
    UnitOfWork work(*d, userText);
    exec(d->db, createTableSql(d->dialect, dictionary, name), userText);
    for (const QString& sql : createIndexSql(d->dialect, dictionary, name))
        exec(d->db, sql, userText);
    // The table may be created under another name than the dictionary's, as when a layout is
    // reused. The entry records the name it really got.
    TableDictionary stored = dictionary;
    stored.tableName = name;
    writeCatalogueEntry(d->db, name, dictionaryToJson(stored));
    work.commit();
}

void Database::dropTable(const QString& tableName)
{
    if (!tableExists(tableName))
        fail(tr("Table %1 does not exist.").arg(tableName));
    const QString userText = tr("Cannot delete table %1").arg(tableName);
    // Notes of locked rows are dropped because the rows are going, and a later table of the same
    // name could use the same row ids again.
    d->lockedRows.remove(nameKey(tableName));
    UnitOfWork work(*d, userText);
    exec(d->db, QStringLiteral("DROP TABLE ") + SqlDialect::quote(tableName), userText);
    // Besides the dictionary the table's AutoInc counters go. Were they left, a new table of this
    // name would go on from the old numbers instead of starting above its own largest value.
    for (const QString& hidden : {CatalogueTable, AutoIncTable}) {
        QSqlQuery q(d->db);
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE table_key = ?").arg(SqlDialect::quote(hidden)));
        q.addBindValue(nameKey(tableName));
        exec(q, userText);
    }
    work.commit();
    notifyChanged(tableName);
}

void Database::emptyTable(const QString& tableName)
{
    if (!tableExists(tableName))
        fail(tr("Table %1 does not exist.").arg(tableName));
    d->lockedRows.remove(nameKey(tableName));
    // Rows still queued for this table must reach it before the DELETE. Sent later, they would
    // appear in a table the caller believes to be empty.
    sendQueuedWrites(tableName);
    exec(d->db, QStringLiteral("DELETE FROM ") + SqlDialect::quote(tableName),
         tr("Cannot empty table %1").arg(tableName));
    notifyChanged(tableName);
}

// ---------------------------------------------------------------------------------------------------
// AutoInc

namespace {

// The counter's next number, drawn by an update of its row (which locks it until the transaction
// ends); a field with no counter yet gets one, above the largest value already in the field.
qint64 drawFromCounter(const QSqlDatabase& db, std::unique_ptr<QSqlQuery>& autoIncStep, const QString& tableName,
                       const QString& fieldName, const QString& userText)
{
    using namespace DbInternal;
    // The statement is prepared once and kept by the connection's private data, since numbering
    // runs for each new record. Only the two keys change between calls.
    if (!autoIncStep) {
        auto step = std::make_unique<QSqlQuery>(db);
        step->setForwardOnly(true);
        if (!step->prepare(QStringLiteral("UPDATE %1 SET last_value = last_value + 1 WHERE table_key = ? AND "
                                          "field_key = ? RETURNING last_value")
                               .arg(SqlDialect::quote(AutoIncTable))))
            fail(userText, *step);
        autoIncStep = std::move(step);
    }
    QSqlQuery& q = *autoIncStep;
    q.bindValue(0, nameKey(tableName));
    q.bindValue(1, nameKey(fieldName));
    if (!q.exec()) {
        // Prepared afresh next time.
        const QSqlQuery failed = std::move(q);
        autoIncStep.reset();
        fail(userText, failed);
    }
    if (q.next()) {
        const qint64 value = q.value(0).toLongLong();
        // Ends the reading but keeps the statement prepared, so that it is not still active when
        // the unit of work around it commits.
        q.finish();
        return value;
    }
    q.finish();
    // The update found no row, so the field has no counter yet. An empty table gives 0 and the
    // first number is 1; a largest value of 41 gives 42. Reading the maximum happens only this
    // once, after which the counter alone decides.
    QSqlQuery top(db);
    top.prepare(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2")
                    .arg(SqlDialect::quote(fieldName), SqlDialect::quote(tableName)));
    exec(top, userText);
    const qint64 largest = top.next() ? top.value(0).toLongLong() : 0;
    QSqlQuery insert(db);
    // Another workstation may have made the counter since the update above found none. If it
    // stored 42, the conflict branch moves the row on to 43, and RETURNING gives the number really
    // stored instead of the one proposed.
    insert.prepare(QStringLiteral("INSERT INTO %1 (table_key, field_key, last_value) VALUES (?, ?, ?) "
                                  "ON CONFLICT (table_key, field_key) DO UPDATE SET last_value = "
                                  "%1.last_value + 1 RETURNING last_value")
                       .arg(SqlDialect::quote(AutoIncTable)));
    insert.addBindValue(nameKey(tableName));
    insert.addBindValue(nameKey(fieldName));
    insert.addBindValue(largest + 1);
    exec(insert, userText);
    if (!insert.next())
        fail(userText);
    return insert.value(0).toLongLong();
}

}  // namespace

qint64 Database::nextAutoInc(const QString& tableName, const QString& fieldName)
{
    // The counter row is locked until the transaction ends, so two workstations never draw the same
    // number. It starts above the largest value already in the field.
    const QString userText = tr("Cannot number the records of table %1").arg(tableName);
    requireWritable();
    // The ordinary way draws each number by an update in a unit of work of its own: outside a
    // transaction it is committed at once, inside one it sits in a save point, so a failure undoes
    // only the draw.
    if (!(d->inTransaction && d->undoneWhole && d->dialect.isPostgres())) {
        UnitOfWork work(*d, userText);
        const qint64 value = drawFromCounter(d->db, d->autoIncStep, tableName, fieldName, userText);
        work.commit();
        return value;
    }
    // A posting on the server: every update of the one counter row leaves a version of it that each
    // later access walks past until the commit, so the row is read and locked once, the numbers are
    // counted here and the row written once, by commit().
    const QPair<QString, QString> key{nameKey(tableName), nameKey(fieldName)};
    const auto held = d->heldCounters.find(key);
    // Later numbers need no statement, because the row lock taken at the first one lasts until the
    // transaction ends. If the table holds 100, the calls answer 101, 102 and 103, and commit()
    // writes 103.
    if (held != d->heldCounters.end())
        return ++held->last;
    try {
        QSqlQuery q(d->db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT last_value FROM %1 WHERE table_key = ? AND field_key = ? FOR UPDATE")
                      .arg(SqlDialect::quote(AutoIncTable)));
        q.addBindValue(key.first);
        q.addBindValue(key.second);
        exec(q, userText);
        if (q.next()) {
            const qint64 stored = q.value(0).toLongLong();
            // last runs ahead of stored by one from the start, which tells commit() that the row
            // must be written even if no further number is drawn.
            d->heldCounters.insert(key, {.last = stored + 1, .stored = stored});
            return stored + 1;
        }
        // No counter yet: made (and written) the long way, from the largest number the table holds.
        if (d->queuedRows > 0)
            d->sendAllQueues();
        // The queued rows were sent just before, so the maximum read here includes them. The
        // counter row is already written with this value; last and stored are equal, and commit()
        // writes it again only if more numbers follow.
        const qint64 value = drawFromCounter(d->db, d->autoIncStep, tableName, fieldName, userText);
        d->heldCounters.insert(key, {.last = value, .stored = value});
        return value;
    } catch (const EDatabaseError& e) {
        // Without a save point the failure ends the server's part of the transaction.
        abandonTransaction(e.message());
        throw;
    }
}


// ---------------------------------------------------------------------------------------------------
// Queued rows

namespace {

// The first rows a transaction adds to a table go at once: a posting of a line or two pays no draw
// of row ids for them.
constexpr qint64 DirectInserts = 3;
// A multi-row statement holds at most this many rows, and this many values.
constexpr int MaxStatementRows = 256;
// PostgreSQL's protocol counts the values of one statement in 16 bits, so a statement can hold no
// more than 65535; this bound stays well below.
constexpr int MaxStatementValues = 8192;
// Row ids are drawn in blocks that double from the first, up to this many.
constexpr qint64 MaxRowIdDraw = 1024;


// The rows of a full statement: a power of two, so that what is left at the end goes in a few
// statements of the halves, each prepared once.
qsizetype statementRows(qsizetype width)
{
    // Halves from 256 until the values fit. With 32 values a row, 256 rows make exactly 8192 and
    // stay; with 100 a row, 256 and 128 rows are too many and 64 make 6400. The result is never
    // below 1, however wide the row is.
    qsizetype rows = MaxStatementRows;
    while (rows > 1 && rows * width > MaxStatementValues)
        rows /= 2;
    return rows;
}

// The server names the violated index in quotes in its message, by its physical name; the
// dictionary's name is returned for the user's text. If none is recognized the first unique index
// is given, or an empty text when the table has none.
QString violatedIndexOf(const Database::QueuedTable& table, const QString& engineText)
{
    for (const QString& index : table.uniqueIndexes)
        if (engineText.contains(u'"' + SqlDialect::physicalIndexName(table.tableName, index) + u'"'))
            return index;
    return table.uniqueIndexes.value(0);
}

// "($1, $2), ($3, $4)": rows of numbered values; with types, each value cast to its column's type.
QString numberedRows(qsizetype rows, qsizetype width, const QStringList& types = {})
{
    QString text;
    text.reserve(rows * width * (types.isEmpty() ? 6 : 24));
    // The numbering runs on through all rows, starting at 1, so the values must be added row by
    // row in the same column order. Two rows of two columns use $1 to $4.
    int place = 0;
    for (qsizetype r = 0; r < rows; ++r) {
        text += r > 0 ? QStringLiteral(", (") : QStringLiteral("(");
        for (qsizetype c = 0; c < width; ++c) {
            if (c > 0)
                text += QStringLiteral(", ");
            const QString value = u'$' + QString::number(++place);
            text += types.isEmpty() ? value : QStringLiteral("CAST(") + value + QStringLiteral(" AS ") + types[c] + u')';
        }
        text += u')';
    }
    return text;
}

// The server's library under the Qt driver's connection (its handle is named by the library's struct).
PGconn* serverHandle(const QSqlDatabase& db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    // A name test guards the cast, as the variant itself does not tell which driver filled it.
    // SQLite's handle or a closed driver answers null, which runBatch reports as a connection
    // error.
    if (!v.isValid() || qstrcmp(v.typeName(), "pg_conn*") != 0)
        return nullptr;
    return *static_cast<PGconn* const*>(v.constData());
}

}  // namespace

// The values of a multi-row statement, in the server's text form (pictures in its binary form).
void Database::Private::BatchValues::add(const QVariant& value)
{
    // Numbers and texts go as text and are read by the server as the type of the column or cast.
    // Byte arrays go in binary form, which spares escaping them and lets them contain zero bytes.
    QByteArray text;
    int format = 0;
    bool null = !value.isValid() || value.isNull();
    if (!null) {
        switch (value.typeId()) {
        case QMetaType::Bool:
            text = value.toBool() ? QByteArrayLiteral("t") : QByteArrayLiteral("f");
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            text = QByteArray::number(value.toLongLong());
            break;
        case QMetaType::ULongLong:
            text = QByteArray::number(value.toULongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float: {
            // The shortest text that reads back as the same double.
            const double d = value.toDouble();
            if (std::isnan(d)) {
                text = QByteArrayLiteral("NaN");
            } else if (std::isinf(d)) {
                text = d > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
            } else {
                // 32 characters are enough: the longest shortest form of a double, such as
                // -1.7976931348623157e+308, has 24. to_chars also ignores the locale, so the
                // decimal sign is always a point.
                char buffer[32];
                const auto end = std::to_chars(buffer, buffer + sizeof buffer, d).ptr;
                text = QByteArray(buffer, end - buffer);
            }
            break;
        }
        case QMetaType::QByteArray:
            text = value.toByteArray();
            format = 1;
            break;
        default:
            text = value.toString().toUtf8();
            break;
        }
    }
    // The three lists grow together, so position i describes one value in all of them. A null adds
    // an empty text to keep the positions equal, and the null flag tells it from a real empty
    // text.
    texts.push_back(std::move(text));
    nulls.push_back(null);
    formats.push_back(format);
}

// Runs one multi-row statement through libpq on the connection Qt already holds, so it takes part
// in the same transaction. It reports failure by its result and error and leaves undoing to the
// caller; rows is set only on success.
bool Database::Private::runBatch(const QString& sql, const BatchValues& values, int& rows, QSqlError& error)
{
    PGconn* conn = serverHandle(db);
    if (!conn) {
        error = QSqlError(QString(), tr("The connection is not open."), QSqlError::ConnectionError);
        return false;
    }
    // Gives the error the shape the rest of the code expects: the SQLSTATE goes in as the native
    // code, which IsLockWait reads. libpq may return no result at all, for example when memory
    // runs out or the connection is lost, and then the connection's own message is used.
    const auto failure = [&](PGresult* result) {
        const QString state = result ? QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString();
        QString text = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)).trimmed();
        if (!state.isEmpty())
            text += QStringLiteral("(%1)").arg(state);
        error = QSqlError(QString(), text, QSqlError::StatementError, state);
        PQclear(result);
        return false;
    };
    // The statement text is the key, and looking it up adds an empty name when it is new. An empty
    // name therefore means not yet prepared, and a failed preparation must take the entry out
    // again.
    QByteArray& name = batchStatements[sql];
    if (name.isEmpty()) {
        if (batchStatements.size() > MaxBatchStatements) {
            // Dropped on the server too: a long session does not gather them.
            batchStatements.remove(sql);
            for (const QByteArray& old : std::as_const(batchStatements))
                PQclear(PQexec(conn, QByteArray("DEALLOCATE " + old).constData()));
            batchStatements.clear();
            // The reference to the name is no longer valid once the map has been cleared, so the
            // call starts over. It recurses only once, since the map is now empty and the limit is
            // not reached again.
            return runBatch(sql, values, rows, error);
        }
        QByteArray fresh = "kvel_batch_" + QByteArray::number(++batchSerial);
        // No parameter types are given, so the server infers them from the statement. In an INSERT
        // the columns supply them; in the row list of an UPDATE the casts written by numberedRows
        // do.
        PGresult* prepared = PQprepare(conn, fresh.constData(), sql.toUtf8().constData(), int(values.texts.size()), nullptr);
        if (PQresultStatus(prepared) != PGRES_COMMAND_OK) {
            batchStatements.remove(sql);
            return failure(prepared);
        }
        PQclear(prepared);
        name = std::move(fresh);
    }
    const size_t n = values.texts.size();
    std::vector<const char*> pointers(n);
    std::vector<int> lengths(n);
    // A null pointer is how libpq is told of a null. An empty text still has a valid pointer and
    // arrives as an empty text. The lengths matter for binary values; for text libpq reads up to
    // the terminating zero.
    for (size_t i = 0; i < n; ++i) {
        pointers[i] = values.nulls[i] ? nullptr : values.texts[i].constData();
        lengths[i] = int(values.texts[i].size());
    }
    PGresult* result = PQexecPrepared(conn, name.constData(), int(n), pointers.data(), lengths.data(),
                                      values.formats.data(), 0);
    if (PQresultStatus(result) != PGRES_COMMAND_OK && PQresultStatus(result) != PGRES_TUPLES_OK)
        return failure(result);
    // The number of rows the statement touched, which libpq gives as text. sendUpdates compares it
    // with the number it sent.
    rows = QByteArray(PQcmdTuples(result)).toInt();
    PQclear(result);
    return true;
}

// A queued row refused: raised as the cursor raises the refusal of its own write, after the
// transaction is undone.
void Database::Private::refuse(QString tableName, QString index, const QSqlQuery& query)
{
    refuse(std::move(tableName), std::move(index), query.lastError(), query.lastQuery());
}

// Classifies the engine's error as a key violation, a lock wait or a general failure, and calls
// abandon() before each throw. It does not return. The names are taken by value because abandon()
// drops the queues, and with them the table description a caller may have taken the name from.
void Database::Private::refuse(QString tableName, QString index, const QSqlError& error, const QString& sql)
{
    qCWarning(lcDb).noquote() << tableName << "|" << sql.left(200) << "|" << error.text();
    if (dialect.isUniqueViolation(error)) {
        const QString text = tr("Key violation in table '%1', index '%2'.").arg(tableName, index);
        abandon(text);
        throw EKeyViolation(text);
    }
    if (IsLockWait(error)) {
        abandon(RecordInUseText());
        throw ERecordInUse();
    }
    const QString text = tr("Table '%1' cannot be written.").arg(tableName) + QStringLiteral(": ") + error.databaseText();
    abandon(text);
    throw EDatabaseError(text);
}

// With all false it sends only full statements and leaves the rest waiting; with all true it
// empties the queue. If a full statement takes 256 rows, 300 rows go as 256, 32, 8 and 4. Only
// powers of two occur, so few different statements are prepared for each table.
void Database::Private::sendQueue(InsertQueue& queue, bool all)
{
    const qsizetype width = queue.table.columns.size() + 1;
    const qsizetype full = statementRows(width);
    qsizetype sent = 0;
    while (queue.rows.size() - sent >= (all ? 1 : full)) {
        qsizetype n = full;
        while (n > queue.rows.size() - sent)
            n /= 2;
        const QString sql = queue.head + numberedRows(n, width);
        BatchValues values;
        values.reserve(size_t(n * width));
        for (qsizetype r = sent; r < sent + n; ++r)
            for (const QVariant& value : std::as_const(queue.rows[r]))
                values.add(value);
        int written = 0;
        QSqlError error;
        if (!runBatch(sql, values, written, error))
            refuse(queue.table.tableName, violatedIndexOf(queue.table, error.databaseText()), error, sql);
        sent += n;
        // The count goes down with each statement sent, so it matches what is still waiting when
        // the loop ends. The rows themselves are taken off in one step afterwards.
        queuedRows -= n;
    }
    queue.rows.remove(0, sent);
}

void Database::Private::sendUpdates(UpdateQueue& queue)
{
    // The changes setting the same columns go together: UPDATE ... FROM a list of rows, each row its
    // row id and the new values, typed as the columns (the list's values would otherwise be texts).
    std::map<std::vector<int>, std::vector<qint64>> groups;
    // One statement can set only one list of columns, so the rows are sorted by which columns they
    // change. If rows 7 and 9 change columns 2 and 5 and row 12 changes column 3, two groups
    // arise: the first updates 7 and 9 together, the second 12 alone.
    for (const auto& [rowId, change] : queue.rows) {
        std::vector<int> columns;
        columns.reserve(change.size());
        for (const auto& column : change)
            columns.push_back(column.first);
        groups[columns].push_back(rowId);
    }
    const QString rid = SqlDialect::quote(SqlDialect::rowIdColumn());
    for (const auto& [columns, rowIds] : groups) {
        QString sets, names = rid;
        QStringList types{QStringLiteral("BIGINT")};
        // Three lists are built in step: the assignments, the column names of the row list v and
        // their types. The names and types start with the row id, which joins v to the table but
        // is not itself set, so each row has one value more than it changes columns.
        for (const int c : columns) {
            const QString name = SqlDialect::quote(queue.table.columns[c]);
            if (!sets.isEmpty())
                sets += QStringLiteral(", ");
            sets += name + QStringLiteral(" = v.") + name;
            names += QStringLiteral(", ") + name;
            types << queue.table.columnTypes[c];
        }
        const qsizetype width = types.size();
        const qsizetype full = statementRows(width);
        qsizetype sent = 0;
        const qsizetype total = qsizetype(rowIds.size());
        while (sent < total) {
            qsizetype n = full;
            while (n > total - sent)
                n /= 2;
            const QString sql = QStringLiteral("UPDATE ") + SqlDialect::quote(queue.table.tableName) + QStringLiteral(" AS t SET ")
                + sets + QStringLiteral(" FROM (VALUES ") + numberedRows(n, width, types) + QStringLiteral(") AS v(") + names
                + QStringLiteral(") WHERE t.") + rid + QStringLiteral(" = v.") + rid;
            BatchValues values;
            values.reserve(size_t(n * width));
            // The values follow the same walk through a row's changes that produced its group's
            // column list. That keeps each value under its own column; the row id comes first, as
            // in the names.
            for (qsizetype r = sent; r < sent + n; ++r) {
                const qint64 rowId = rowIds[size_t(r)];
                values.add(rowId);
                for (const auto& column : queue.rows[rowId])
                    values.add(column.second);
            }
            int written = 0;
            QSqlError error;
            if (!runBatch(sql, values, written, error))
                refuse(queue.table.tableName, violatedIndexOf(queue.table, error.databaseText()), error, sql);
            if (written != n) {
                // The rows are held locked by this transaction: one missing was deleted through
                // another way of this connection.
                const QString text = tr("The record of table '%1' was deleted by another user.").arg(queue.table.tableName);
                abandon(text);
                throw EDatabaseError(text);
            }
            sent += n;
        }
    }
    // A row counts once in queuedRows however many columns it changes, so the number of rows is
    // taken off. The column set is cleared as well; otherwise queuedUpdateSets would go on
    // reporting changes that have already been sent.
    queuedRows -= qint64(queue.rows.size());
    queue.rows.clear();
    queue.columns.clear();
}

// The inserts go before the updates, and this is also the order in which they were queued:
// queueInsert sends the waiting updates before it adds a row, so any update still waiting is
// younger than the waiting inserts and may even concern one of them. With keepUpdates the changes
// stay queued.
void Database::Private::sendTable(const QString& key, bool keepUpdates)
{
    const auto inserts = insertQueues.find(key);
    if (inserts != insertQueues.end() && !inserts->rows.isEmpty())
        sendQueue(*inserts, true);
    if (keepUpdates)
        return;
    const auto updates = updateQueues.find(key);
    if (updates != updateQueues.end() && !updates->rows.empty())
        sendUpdates(*updates);
}

void Database::Private::sendAllQueues()
{
    // Each statement sent takes its rows off queuedRows, so after both loops nothing waits and the
    // callers' tests of that count stay quiet.
    for (InsertQueue& queue : insertQueues)
        if (!queue.rows.isEmpty())
            sendQueue(queue, true);
    for (UpdateQueue& queue : updateQueues)
        if (!queue.rows.empty())
            sendUpdates(queue);
}

// Tells whether the next row should be queued, and counts it at the same time, so it is to be
// asked once for each row added. The first three answers for a table are false, and from the
// fourth on they are true. Under other conditions nothing is counted.
bool Database::queuesInsert(const QString& tableName)
{
    if (!d->inTransaction || !d->undoneWhole || d->abandoned || !d->dialect.isPostgres())
        return false;
    return ++d->insertQueues[nameKey(tableName)].added > DirectInserts;
}

// Takes a row into the table's queue and answers its row id before the row is in the table. The
// values must stand in the order of table.columns. A refusal may concern a row queued by an
// earlier call, since a statement carries many rows.
qint64 Database::queueInsert(const QueuedTable& table, const QVariantList& values)
{
    requireWritable();
    const QString key = nameKey(table.tableName);
    // A change queued before the row goes before it (it may free a key the row takes).
    const auto updates = d->updateQueues.find(key);
    if (updates != d->updateQueues.end() && !updates->rows.empty())
        d->sendUpdates(*updates);
    Private::InsertQueue& queue = d->insertQueues[key];
    // The entry may already exist with only its count, made by queuesInsert, so an empty head and
    // not a missing entry marks a queue not yet set up. Later calls use the description given
    // first.
    if (queue.head.isEmpty()) {
        queue.table = table;
        QStringList columns{SqlDialect::quote(SqlDialect::rowIdColumn())};
        for (const QString& column : table.columns)
            columns << SqlDialect::quote(column);
        queue.head = QStringLiteral("INSERT INTO ") + SqlDialect::quote(table.tableName) + QStringLiteral(" (")
            + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ");
    }
    if (queue.rowIds.empty()) {
        // The sequence hands out each number once, to whichever connection asks: a block drawn here is
        // this transaction's, and a number it leaves unused is only a gap.
        if (!d->rowIdDraw) {
            auto draw = std::make_unique<QSqlQuery>(d->db);
            draw->setForwardOnly(true);
            if (!draw->prepare(QStringLiteral("SELECT nextval(pg_get_serial_sequence(?, ?)) FROM generate_series(1, ?)")))
                d->refuse(table.tableName, QString(), *draw);
            d->rowIdDraw = std::move(draw);
        }
        QSqlQuery& draw = *d->rowIdDraw;
        // pg_get_serial_sequence reads its first argument as an identifier, which without quotes
        // would be folded to lower case. The second is taken literally, so the column's name is
        // passed without quotes.
        draw.bindValue(0, SqlDialect::quote(table.tableName));
        draw.bindValue(1, SqlDialect::rowIdColumn());
        draw.bindValue(2, queue.nextDraw);
        if (!draw.exec()) {
            // The query is moved aside because the next line destroys its object, while refuse()
            // still needs the error. A new one is prepared at the next draw.
            const QSqlQuery failed = std::move(draw);
            d->rowIdDraw.reset();
            d->refuse(table.tableName, QString(), failed);
        }
        std::vector<qint64> ids;
        while (draw.next())
            ids.push_back(draw.value(0).toLongLong());
        draw.finish();
        // The query promises no order. Sorted and taken from the front, the row ids of a block
        // rise in the order the rows are added, and the row id is what settles the order of equal
        // keys.
        std::sort(ids.begin(), ids.end());
        queue.rowIds.assign(ids.begin(), ids.end());
        // A small job draws few numbers it will not use, and a large one soon asks seldom: a draw
        // of 512 is followed by one of 1024, and then by 1024 again.
        queue.nextDraw = std::min(queue.nextDraw * 2, MaxRowIdDraw);
        if (queue.rowIds.empty())
            fail(tr("Table '%1' cannot be written.").arg(table.tableName));
    }
    const qint64 rowId = queue.rowIds.front();
    queue.rowIds.pop_front();
    QVariantList row;
    row.reserve(values.size() + 1);
    // The row id stands first because the statement's head lists that column first. This extra
    // value is also why sendQueue reckons with one more than the number of columns.
    row << rowId;
    row += values;
    queue.rows << std::move(row);
    ++d->queuedRows;
    // Sends only once a full statement has gathered, which bounds the rows held in memory. When it
    // throws, the row id is not returned and the transaction has been abandoned.
    d->sendQueue(queue, false);
    return rowId;
}

void Database::sendQueuedWrites(const QString& tableName, bool keepUpdates)
{
    // With nothing waiting anywhere this costs one comparison, so callers can ask before each
    // reading of a table.
    if (d->queuedRows > 0)
        d->sendTable(nameKey(tableName), keepUpdates);
}

bool Database::queuesUpdate() const
{
    // Unlike queuesInsert this counts nothing and can be asked as often as needed. Updates have no
    // number of direct rows to pass first.
    return d->inTransaction && d->undoneWhole && !d->abandoned && d->dialect.isPostgres();
}

// Records new values for some columns of a row; values[i] belongs to columns[i], so both lists
// need the same length. Several changes of one row are merged: setting column 2 and later columns
// 2 and 4 leaves one entry with the latest value of each. The row should be locked by this
// transaction, since sendUpdates treats a missing row as deleted and abandons the work.
void Database::queueUpdate(const QueuedTable& table, qint64 rowId, const QList<int>& columns, const QVariantList& values)
{
    requireWritable();
    Private::UpdateQueue& queue = d->updateQueues[nameKey(table.tableName)];
    if (queue.table.tableName.isEmpty())
        queue.table = table;
    // Only a row not yet waiting raises the count, in keeping with sendUpdates, which takes off
    // one for each row.
    const auto [row, added] = queue.rows.try_emplace(rowId);
    if (added)
        ++d->queuedRows;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        row->second[columns[i]] = values[i];
        queue.columns.insert(columns[i]);
    }
}

// Tells a reader whether the waiting changes touch any of these columns, so that updates need
// sending only when a search or an order depends on them. The answer holds for the table as a
// whole, so it can be true although the rows being read have no change.
bool Database::queuedUpdateSets(const QString& tableName, const QList<int>& columns) const
{
    const auto queue = d->updateQueues.constFind(nameKey(tableName));
    if (queue == d->updateQueues.cend())
        return false;
    for (const int c : columns)
        if (queue->columns.contains(c))
            return true;
    return false;
}

// Lays the waiting changes over a row as it was read from the table, so the reader sees the
// transaction's own values without sending them. A row with nothing waiting is left as it is.
// stored is indexed by the same column numbers as queueUpdate; a column beyond its end is passed
// over.
void Database::applyQueuedUpdate(const QString& tableName, qint64 rowId, QVariantList& stored) const
{
    const auto queue = d->updateQueues.constFind(nameKey(tableName));
    if (queue == d->updateQueues.cend())
        return;
    const auto row = queue->rows.find(rowId);
    if (row == queue->rows.end())
        return;
    for (const auto& [column, value] : row->second)
        if (column < stored.size())
            stored[column] = value;
}

void Database::sendQueuedWrites()
{
    // Sending may throw after abandoning the transaction, so a caller should treat this as a write
    // and not as a harmless flush.
    if (d->queuedRows > 0)
        d->sendAllQueues();
}

bool Database::hasQueuedWrites() const
{
    return d->queuedRows > 0;
}
