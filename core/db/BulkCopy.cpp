// The bulk copy of a table into a SQLite file; see BulkCopy.h.
#include "BulkCopy.h"

#include "Collations.h"
#include "DatabasePrivate.h"
#include "Exceptions.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlQuery>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <cstring>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace DbInternal {

namespace {

// How a column's values are read from the server's text and bound for SQLite.
enum class ColumnKind { Integer, Boolean, Real, Date, Time, DateTime, Text, Bytes };

struct Column {
    ColumnKind kind;
    int cutSize;    // ShortString: the size in characters its text is cut to; 0 for no cut
    FieldDef field; // the field (the row id as a 64-bit integer field)
};

ColumnKind kindOf(FieldType type)
{
    switch (type) {
    case FieldType::Boolean: return ColumnKind::Boolean;
    case FieldType::Double: return ColumnKind::Real;
    case FieldType::Date: return ColumnKind::Date;
    case FieldType::Time: return ColumnKind::Time;
    case FieldType::DateTime: return ColumnKind::DateTime;
    case FieldType::ShortString:
    case FieldType::BlobMemo: return ColumnKind::Text;
    case FieldType::BlobGraphic: return ColumnKind::Bytes;
    default: return ColumnKind::Integer;  // the integer types and Currency
    }
}

// The type PostgreSQL's catalogue names for the column the dialect makes of a field type.
QString serverTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Boolean: return QStringLiteral("boolean");
    case FieldType::Byte:
    case FieldType::Int8:
    case FieldType::Int16: return QStringLiteral("smallint");
    case FieldType::Int32: return QStringLiteral("integer");
    case FieldType::AutoInc:
    case FieldType::Currency: return QStringLiteral("bigint");
    case FieldType::Double: return QStringLiteral("double precision");
    case FieldType::Date: return QStringLiteral("date");
    case FieldType::Time: return QStringLiteral("time without time zone");
    case FieldType::DateTime: return QStringLiteral("timestamp without time zone");
    case FieldType::ShortString: return QStringLiteral("character varying");
    case FieldType::BlobMemo: return QStringLiteral("text");
    case FieldType::BlobGraphic: return QStringLiteral("bytea");
    }
    return QString();
}

QList<Column> columnsOf(const TableDictionary& dictionary)
{
    QList<Column> columns;
    columns.append(Column{.kind = ColumnKind::Integer,
                          .cutSize = 0,
                          .field = FieldDef{.name = SqlDialect::rowIdColumn(), .type = FieldType::AutoInc}});
    for (const FieldDef& f : dictionary.fields)
        columns.append(Column{.kind = kindOf(f.type),
                              .cutSize = f.type == FieldType::ShortString ? f.size : 0,
                              .field = f});
    return columns;
}

QString quotedColumnList(const QList<Column>& columns)
{
    QStringList names;
    for (const Column& c : columns)
        names << SqlDialect::quote(c.field.name);
    return names.join(QStringLiteral(", "));
}

// The INSERT of one row into the target table, prepared once and stepped for every row.
class SqliteInsert {
public:
    SqliteInsert(const QSqlDatabase& target, const QString& tableName, const QList<Column>& columns,
                 const QString& userText)
        : m_db(Collations::sqliteHandle(target))
        , m_userText(userText)
    {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(SqlDialect::quote(tableName), quotedColumnList(columns),
                                        marks.join(QStringLiteral(", ")))
                                   .toUtf8();
        if (!m_db || sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
            fail(userText, m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString());
    }
    ~SqliteInsert() { sqlite3_finalize(m_stmt); }
    SqliteInsert(const SqliteInsert&) = delete;
    SqliteInsert& operator=(const SqliteInsert&) = delete;

    sqlite3_stmt* statement() const { return m_stmt; }

    // Writes the row bound; every parameter is bound again for the next one.
    void step()
    {
        if (sqlite3_step(m_stmt) != SQLITE_DONE) {
            const QString error = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_reset(m_stmt);
            fail(m_userText, error);
        }
        sqlite3_reset(m_stmt);
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_userText;
};

// Binds a value in the form SqlDialect::toStorage gives it on SQLite.
void bindVariant(sqlite3_stmt* statement, int index, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong: sqlite3_bind_int64(statement, index, value.toLongLong()); return;
    case QMetaType::Double: sqlite3_bind_double(statement, index, value.toDouble()); return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob(statement, index, bytes.isNull() ? "" : bytes.constData(), int(bytes.size()),
                          SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(statement, index, text.isNull() ? "" : text.constData(), int(text.size()),
                          SQLITE_TRANSIENT);
        return;
    }
    }
}

// ---------------------------------------------------------------------------------------------------
// From the server

void execServer(PGconn* conn, const char* sql, const QString& userText)
{
    PGresult* result = PQexec(conn, sql);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    if (!ok)
        fail(userText, QString::fromUtf8(PQerrorMessage(conn)));
}

// One COPY ... TO STDOUT on the connection, read on a thread of its own so that the server keeps
// sending while the rows are written into the file. The reading thread hands the rows over in blocks
// (whole rows, each ending with its line feed) through a queue of at most QueuedBlocks blocks, so that
// the rows held in memory stay bounded whatever the table's size.
//
// Reader rules:
//  (1) only the reading thread uses the connection from the start of the thread to its end;
//  (2) left early (an exception, a stop), the COPY is cancelled on the server and what the server still
//      sends is read and dropped, so that the connection takes the next statement;
//  (3) a failure of the server is raised on the writing side once the rows before it are written.
class CopyOut {
public:
    CopyOut(PGconn* conn, const QByteArray& sql, const QString& userText)
        : m_conn(conn)
        , m_userText(userText)
    {
        PGresult* result = PQexec(conn, sql.constData());
        const ExecStatusType status = PQresultStatus(result);
        PQclear(result);
        if (status != PGRES_COPY_OUT) {
            drainResults();
            fail(userText, QString::fromUtf8(PQerrorMessage(conn)));
        }
        m_cancel = PQgetCancel(conn);
        m_thread = std::thread([this] { read(); });
    }
    ~CopyOut()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (!finished() && m_cancel) {
            char error[256];
            PQcancel(m_cancel, error, int(sizeof error));
        }
        m_thread.join();
        if (m_cancel)
            PQfreeCancel(m_cancel);
    }
    CopyOut(const CopyOut&) = delete;
    CopyOut& operator=(const CopyOut&) = delete;

    // The next row in COPY's text form, without its line feed; false after the last one.
    bool next(const char** data, int* size)
    {
        while (m_at == m_block.size()) {
            if (!takeBlock())
                return false;
        }
        const char* row = m_block.data() + m_at;
        const char* end = static_cast<const char*>(std::memchr(row, '\n', m_block.size() - m_at));
        const size_t length = end ? size_t(end - row) : m_block.size() - m_at;
        m_at += length + (end ? 1 : 0);
        *data = row;
        *size = int(length);
        return true;
    }

private:
    // Rows gathered into one block before it is handed over, and the blocks the queue holds at most.
    static constexpr size_t BlockBytes = 1 << 20;
    static constexpr size_t QueuedBlocks = 8;

    bool finished()
    {
        std::lock_guard lock(m_mutex);
        return m_finished;
    }

    // Moves the next block of the reading thread into m_block; false after the last one.
    bool takeBlock()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_queue.empty() || m_finished; });
        if (m_queue.empty()) {
            if (!m_error.isEmpty())
                fail(m_userText, m_error);
            return false;
        }
        m_spare = std::move(m_block);
        m_block = std::move(m_queue.front());
        m_queue.pop_front();
        m_at = 0;
        lock.unlock();
        m_changed.notify_all();
        return true;
    }

    // Hands a block to the writing side, waiting while the queue is full; false once stopped.
    bool hand(std::string& block)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_queue.size() < QueuedBlocks || m_stop; });
        if (m_stop)
            return false;
        m_queue.push_back(std::move(block));
        block = std::move(m_spare);
        block.clear();
        lock.unlock();
        m_changed.notify_all();
        return true;
    }

    // The reading thread.
    void read()
    {
        std::string block;
        block.reserve(BlockBytes + 4096);
        bool stopped = false;
        int n = 0;
        for (;;) {
            char* row = nullptr;
            n = PQgetCopyData(m_conn, &row, 0);
            if (n <= 0)
                break;
            if (!stopped)
                block.append(row, size_t(n));
            PQfreemem(row);
            if (!stopped && block.size() >= BlockBytes && !hand(block)) {
                stopped = true;
                PQcancel(m_cancel, m_cancelError, int(sizeof m_cancelError));
            }
        }
        PGresult* result = PQgetResult(m_conn);
        const bool ok = n == -1 && PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        const QString error = ok ? QString() : QString::fromUtf8(PQerrorMessage(m_conn));
        drainResults();
        if (!stopped && !block.empty())
            stopped = !hand(block);
        {
            std::lock_guard lock(m_mutex);
            m_error = error.isEmpty() && !ok ? QStringLiteral("COPY ended without its result") : error;
            m_finished = true;
        }
        m_changed.notify_all();
    }

    void drainResults()
    {
        while (PGresult* result = PQgetResult(m_conn))
            PQclear(result);
    }

    PGconn* m_conn;
    QString m_userText;
    PGcancel* m_cancel = nullptr;
    char m_cancelError[256] = {};
    std::thread m_thread;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_queue;  // blocks read, not yet taken
    std::string m_spare;              // a block taken before, its room given back to the reader
    bool m_finished = false;          // the reading thread has read everything it will read
    bool m_stop = false;              // the writing side stopped taking blocks
    QString m_error;                  // the server's failure, once finished

    // The writing side's block and the place of its next row.
    std::string m_block;
    size_t m_at = 0;
};

bool isDigits(const char* s, int count)
{
    for (int i = 0; i < count; ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

// "HH:MM:SS" with an optional fraction of one to three digits, within a day: written as
// "HH:MM:SS.zzz" at out. False for any other shape.
bool isoTime(const char* s, int size, char* out)
{
    if (size < 8 || size == 9 || size > 12 || !isDigits(s, 2) || s[2] != ':' || !isDigits(s + 3, 2) || s[5] != ':'
        || !isDigits(s + 6, 2))
        return false;
    if ((s[0] - '0') * 10 + (s[1] - '0') > 23 || s[3] > '5' || s[6] > '5')
        return false;
    if (size > 8 && (s[8] != '.' || !isDigits(s + 9, size - 9)))
        return false;
    std::memcpy(out, s, 8);
    out[8] = '.';
    for (int i = 0; i < 3; ++i)
        out[9 + i] = 9 + i < size ? s[9 + i] : '0';
    return true;
}

bool isoDate(const char* s, int size)
{
    return size == 10 && isDigits(s, 4) && s[4] == '-' && isDigits(s + 5, 2) && s[7] == '-' && isDigits(s + 8, 2);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Undoes COPY's text escapes (a backslash before b f n r t v, before one to three octal digits, before
// 'x' and one or two hex digits, or before any other character meaning that character) into out;
// answers the bytes written.
int unescape(const char* s, int size, char* out)
{
    char* o = out;
    for (int i = 0; i < size; ++i) {
        if (s[i] != '\\' || i + 1 == size) {
            *o++ = s[i];
            continue;
        }
        const char c = s[++i];
        switch (c) {
        case 'b': *o++ = '\b'; break;
        case 'f': *o++ = '\f'; break;
        case 'n': *o++ = '\n'; break;
        case 'r': *o++ = '\r'; break;
        case 't': *o++ = '\t'; break;
        case 'v': *o++ = '\v'; break;
        case 'x':
            if (i + 1 < size && hexDigit(s[i + 1]) >= 0) {
                int value = hexDigit(s[++i]);
                if (i + 1 < size && hexDigit(s[i + 1]) >= 0)
                    value = value * 16 + hexDigit(s[++i]);
                *o++ = char(value);
            } else {
                *o++ = c;
            }
            break;
        default:
            if (c >= '0' && c <= '7') {
                int value = c - '0';
                for (int k = 0; k < 2 && i + 1 < size && s[i + 1] >= '0' && s[i + 1] <= '7'; ++k)
                    value = value * 8 + (s[++i] - '0');
                *o++ = char(value);
            } else {
                *o++ = c;
            }
        }
    }
    return int(o - out);
}

// The bytes of the first `characters` characters of a UTF-8 text of size bytes.
int utf8Prefix(const char* s, int size, int characters)
{
    int seen = 0;
    for (int i = 0; i < size; ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (seen == characters)
                return i;
            ++seen;
        }
    }
    return size;
}

// Binds one value of a row from the server. Texts that need no change are bound where they lie in the
// row; the others are written into scratch, which holds enough room for the whole row.
class ServerValues {
public:
    ServerValues(sqlite3_stmt* statement, const QString& userText)
        : m_stmt(statement)
        , m_userText(userText)
    {
    }

    void startRow(int rowSize, int columns)
    {
        // Unescaping never grows a value; a time grows by at most 4 bytes (".000").
        const size_t room = size_t(rowSize) + size_t(columns) * 4 + 16;
        if (m_scratch.size() < room)
            m_scratch.resize(room);
        m_free = m_scratch.data();
    }

    void bind(int index, const Column& column, const char* s, int size)
    {
        if (size == 2 && s[0] == '\\' && s[1] == 'N') {
            sqlite3_bind_null(m_stmt, index);
            return;
        }
        switch (column.kind) {
        case ColumnKind::Integer: {
            qint64 value = 0;
            const auto [end, error] = std::from_chars(s, s + size, value);
            if (error == std::errc() && end == s + size)
                sqlite3_bind_int64(m_stmt, index, value);
            else
                converted(index, column, s, size);
            return;
        }
        case ColumnKind::Boolean:
            if (size == 1 && (s[0] == 't' || s[0] == 'f'))
                sqlite3_bind_int64(m_stmt, index, s[0] == 't' ? 1 : 0);
            else
                converted(index, column, s, size);
            return;
        case ColumnKind::Real: {
            double value = 0;
            const auto [end, error] = std::from_chars(s, s + size, value);
            if (error == std::errc() && end == s + size)
                sqlite3_bind_double(m_stmt, index, value);
            else
                converted(index, column, s, size);
            return;
        }
        case ColumnKind::Date:
            if (isoDate(s, size))
                sqlite3_bind_text(m_stmt, index, s, size, SQLITE_STATIC);
            else
                converted(index, column, s, size);
            return;
        case ColumnKind::Time:
            if (isoTime(s, size, m_free)) {
                sqlite3_bind_text(m_stmt, index, take(12), 12, SQLITE_STATIC);
                return;
            }
            converted(index, column, s, size);
            return;
        case ColumnKind::DateTime:
            if (size >= 19 && s[10] == ' ' && isoDate(s, 10) && isoTime(s + 11, size - 11, m_free + 11)) {
                std::memcpy(m_free, s, 11);
                sqlite3_bind_text(m_stmt, index, take(23), 23, SQLITE_STATIC);
                return;
            }
            converted(index, column, s, size);
            return;
        case ColumnKind::Text: {
            const char* text = s;
            int bytes = size;
            if (std::memchr(s, '\\', size_t(size))) {
                bytes = unescape(s, size, m_free);
                text = take(bytes);
            }
            if (column.cutSize > 0 && bytes > column.cutSize)
                bytes = utf8Prefix(text, bytes, column.cutSize);
            sqlite3_bind_text(m_stmt, index, text, bytes, SQLITE_STATIC);
            return;
        }
        case ColumnKind::Bytes: {
            // "\\x" and two hex digits a byte (bytea_output hex, its backslash escaped by COPY).
            if (size < 3 || size % 2 != 1 || s[0] != '\\' || s[1] != '\\' || s[2] != 'x') {
                converted(index, column, s, size);
                return;
            }
            char* out = m_free;
            for (int i = 3; i + 1 < size; i += 2) {
                const int high = hexDigit(s[i]);
                const int low = hexDigit(s[i + 1]);
                if (high < 0 || low < 0) {
                    converted(index, column, s, size);
                    return;
                }
                *out++ = char(high * 16 + low);
            }
            const int bytes = int(out - m_free);
            sqlite3_bind_blob(m_stmt, index, take(bytes), bytes, SQLITE_STATIC);
            return;
        }
        }
    }

private:
    // The bytes just written at the free room, kept until the row is written.
    const char* take(int bytes)
    {
        const char* start = m_free;
        m_free += bytes;
        return start;
    }

    // A value outside the usual shapes (a date before year 1, "infinity") takes the dialect's path: read
    // as the server's text, stored as SQLite stores that value.
    void converted(int index, const Column& column, const char* s, int size)
    {
        QByteArray text(size, Qt::Uninitialized);
        text.resize(unescape(s, size, text.data()));
        // A picture has no other form: its bytes are never guessed.
        if (column.kind == ColumnKind::Bytes)
            fail(m_userText, QStringLiteral("bytea value in an unknown form"));
        const QVariant value = m_server.fromStorage(column.field, QString::fromUtf8(text));
        bindVariant(m_stmt, index, m_sqlite.toStorage(column.field, value));
    }

    sqlite3_stmt* m_stmt;
    QString m_userText;
    std::vector<char> m_scratch;
    char* m_free = nullptr;
    const SqlDialect m_server{DatabaseEngine::PostgreSQL};
    const SqlDialect m_sqlite{DatabaseEngine::SQLite};
};

qint64 copyFromServer(PGconn* conn, const QList<Column>& columns, const QString& tableName, SqliteInsert& insert,
                      const RowsCopiedFn& rowsCopied, const QString& userText)
{
    const QByteArray sql =
        QStringLiteral("COPY %1 (%2) TO STDOUT").arg(SqlDialect::quote(tableName), quotedColumnList(columns)).toUtf8();
    CopyOut copy(conn, sql, userText);
    ServerValues values(insert.statement(), userText);
    const int columnCount = int(columns.size());
    qint64 rows = 0;
    const char* row = nullptr;
    int size = 0;
    while (copy.next(&row, &size)) {
        values.startRow(size, columnCount);
        const char* end = row + size;
        const char* at = row;
        for (int c = 0; c < columnCount; ++c) {
            if (at > end)
                fail(userText, QStringLiteral("COPY row %1 holds %2 columns instead of %3").arg(rows + 1).arg(c).arg(columnCount));
            const char* tab = static_cast<const char*>(std::memchr(at, '\t', size_t(end - at)));
            const char* valueEnd = tab ? tab : end;
            values.bind(c + 1, columns[c], at, int(valueEnd - at));
            at = valueEnd + 1;
        }
        if (at <= end)
            fail(userText, QStringLiteral("COPY row %1 holds more than %2 columns").arg(rows + 1).arg(columnCount));
        insert.step();
        ++rows;
        if (rows % CopyChunkRows == 0 && rowsCopied && !rowsCopied(rows))
            throw EAbort();
    }
    return rows;
}

// ---------------------------------------------------------------------------------------------------
// From another SQLite database

qint64 copyFromSqlite(sqlite3* source, const QList<Column>& columns, const QString& tableName, SqliteInsert& insert,
                      const RowsCopiedFn& rowsCopied, const QString& userText)
{
    const QByteArray sql =
        QStringLiteral("SELECT %1 FROM %2").arg(quotedColumnList(columns), SqlDialect::quote(tableName)).toUtf8();
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(source, sql.constData(), int(sql.size()), &read, nullptr) != SQLITE_OK)
        fail(userText, QString::fromUtf8(sqlite3_errmsg(source)));
    struct Finalize {
        sqlite3_stmt* statement;
        ~Finalize() { sqlite3_finalize(statement); }
    } finalize{read};
    const int columnCount = int(columns.size());
    qint64 rows = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
        for (int c = 0; c < columnCount; ++c)
            sqlite3_bind_value(insert.statement(), c + 1, sqlite3_column_value(read, c));
        insert.step();
        ++rows;
        if (rows % CopyChunkRows == 0 && rowsCopied && !rowsCopied(rows))
            throw EAbort();
    }
    if (rc != SQLITE_DONE)
        fail(userText, QString::fromUtf8(sqlite3_errmsg(source)));
    return rows;
}

}  // namespace

bool serverColumnsAsMade(const QSqlDatabase& db, const TableDictionary& dictionary, const QString& tableName)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                             "WHERE table_schema = current_schema() AND table_name = ?"));
    q.addBindValue(tableName);
    exec(q, tr("Cannot read the data dictionary of table %1").arg(tableName));
    QHash<QString, QString> types;
    while (q.next())
        types.insert(q.value(0).toString(), q.value(1).toString());
    if (types.value(SqlDialect::rowIdColumn()) != QLatin1String("bigint"))
        return false;
    for (const FieldDef& f : dictionary.fields)
        if (types.value(f.name) != serverTypeName(f.type))
            return false;
    return true;
}

BulkSource::BulkSource(const QSqlDatabase& db, const ConnectionSpec& spec, const QString& userText)
{
    if (!db.driver() || db.driver()->dbmsType() != QSqlDriver::PostgreSQL) {
        m_sqlite = Collations::sqliteHandle(db);
        if (!m_sqlite)
            fail(userText, QStringLiteral("no SQLite handle"));
        return;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT pg_export_snapshot()"));
    exec(q, userText);
    const QByteArray snapshot = q.next() ? q.value(0).toString().toUtf8() : QByteArray();

    const QByteArray host = spec.host.toUtf8();
    const QByteArray port = QByteArray::number(spec.port);
    const QByteArray name = spec.databaseName.toUtf8();
    const QByteArray user = spec.userName.toUtf8();
    const QByteArray password = (spec.password.isEmpty() ? ServerAdminPassword() : spec.password).toUtf8();
    const char* keys[] = {"host", "port", "dbname", "user", "password", "connect_timeout", "client_encoding", nullptr};
    const char* values[] = {host.constData(), port.constData(), name.constData(), user.constData(),
                            password.constData(), "10", "UTF8", nullptr};
    m_server = PQconnectdbParams(keys, values, 0);
    if (PQstatus(m_server) != CONNECTION_OK)
        fail(userText, QString::fromUtf8(PQerrorMessage(m_server)));
    execServer(m_server, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", userText);
    char* literal = PQescapeLiteral(m_server, snapshot.constData(), size_t(snapshot.size()));
    const QByteArray setSnapshot = QByteArray("SET TRANSACTION SNAPSHOT ") + (literal ? literal : "''");
    PQfreemem(literal);
    execServer(m_server, setSnapshot.constData(), userText);
    // The text forms read below, whatever the server's or the session's settings: ISO dates, doubles in
    // their shortest exact form, pictures in hex.
    execServer(m_server, "SET DateStyle = 'ISO, YMD'", userText);
    execServer(m_server, "SET extra_float_digits = 3", userText);
    execServer(m_server, "SET bytea_output = 'hex'", userText);
}

BulkSource::~BulkSource()
{
    // A read-only transaction: closing the connection ends it.
    if (m_server)
        PQfinish(m_server);
}

qint64 BulkSource::copyTable(const TableDictionary& dictionary, const QString& tableName, const QSqlDatabase& target,
                             const RowsCopiedFn& rowsCopied, const QString& userText)
{
    const QList<Column> columns = columnsOf(dictionary);
    SqliteInsert insert(target, tableName, columns, userText);
    const qint64 rows = m_server ? copyFromServer(m_server, columns, tableName, insert, rowsCopied, userText)
                                 : copyFromSqlite(m_sqlite, columns, tableName, insert, rowsCopied, userText);
    if (rows % CopyChunkRows != 0 && rowsCopied && !rowsCopied(rows))
        throw EAbort();
    return rows;
}

}  // namespace DbInternal
