// The bulk copy of a table into a SQLite file; see BulkCopy.h.
#include "BulkCopy.h"

#include "Collations.h"
#include "DatabasePrivate.h"
#include "Exceptions.h"

#include <QHash>
#include <QtEndian>
#include <QSqlDriver>
#include <QSqlQuery>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <cstring>
#include <limits>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace DbInternal {

namespace {

// How a column's values are read from the server's binary form and bound for SQLite.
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
// (whole rows, as the server sends them one by one) through a queue of at most QueuedBlocks blocks, so that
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

    // The next block of whole rows as the server sent them; false after the last one.
    bool next(const char** data, size_t* size)
    {
        if (!takeBlock())
            return false;
        *data = m_block.data();
        *size = m_block.size();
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

    // The block the writing side reads.
    std::string m_block;
};

// The parts of a date counted in days from 2000-01-01 (the server's day 0), in the proleptic Gregorian
// calendar: year 0 is the year 1 BC.
struct CivilDate {
    qint64 year;
    int month;
    int day;
};

CivilDate civilDate(qint64 days)
{
    // Days from 0000-03-01, counted in eras of 400 years.
    const qint64 z = days + 10957 + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 dayOfEra = z - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

constexpr qint64 MicrosecondsPerDay = Q_INT64_C(86400000000);

// Writes count digits of value at out.
void digits(char* out, qint64 value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
}

// "YYYY-MM-DD" at out, for a year from 1 to 9999.
void writeIsoDate(char* out, const CivilDate& date)
{
    digits(out, date.year, 4);
    out[4] = '-';
    digits(out + 5, date.month, 2);
    out[7] = '-';
    digits(out + 8, date.day, 2);
}

// "HH:MM:SS.zzz" at out, for a time of day in whole milliseconds.
void writeIsoTime(char* out, qint64 microseconds)
{
    const qint64 ms = microseconds / 1000;
    digits(out, ms / 3600000, 2);
    out[2] = ':';
    digits(out + 3, ms / 60000 % 60, 2);
    out[5] = ':';
    digits(out + 6, ms / 1000 % 60, 2);
    out[8] = '.';
    digits(out + 9, ms % 1000, 3);
}

// The server's own text of a date, a time or a timestamp that the forms SQLite stores do not hold as
// they are (a year outside 1 to 9999, a fraction finer than milliseconds, 24:00:00, infinity), as it
// prints them with ISO dates.
QByteArray serverDateText(const CivilDate& date)
{
    const bool beforeChrist = date.year <= 0;
    QByteArray text = QByteArray::number(beforeChrist ? 1 - date.year : date.year).rightJustified(4, '0');
    text += '-' + QByteArray::number(date.month).rightJustified(2, '0') + '-'
        + QByteArray::number(date.day).rightJustified(2, '0');
    return text;
}

QByteArray serverTimeText(qint64 microseconds)
{
    const qint64 seconds = microseconds / 1000000;
    QByteArray text = QByteArray::number(seconds / 3600).rightJustified(2, '0') + ':'
        + QByteArray::number(seconds / 60 % 60).rightJustified(2, '0') + ':'
        + QByteArray::number(seconds % 60).rightJustified(2, '0');
    if (const qint64 fraction = microseconds % 1000000) {
        QByteArray six = QByteArray::number(fraction).rightJustified(6, '0');
        while (six.endsWith('0'))
            six.chop(1);
        text += '.' + six;
    }
    return text;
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

// A big-endian integer of COPY's binary form.
qint64 bigEndian(const char* s, int size)
{
    switch (size) {
    case 2: return qFromBigEndian<qint16>(s);
    case 4: return qFromBigEndian<qint32>(s);
    case 8: return qFromBigEndian<qint64>(s);
    default: break;
    }
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | static_cast<unsigned char>(s[i]);
    // Sign-extended from its width.
    const int unused = 64 - 8 * size;
    return unused > 0 ? qint64(value << unused) >> unused : qint64(value);
}

// Binds the values of the server's rows in COPY's binary form. Texts, pictures and numbers are bound
// where they lie in the row; dates and times are written as ISO texts into scratch, which holds enough
// room for the whole row.
class ServerValues {
public:
    ServerValues(sqlite3_stmt* statement, const QString& userText)
        : m_stmt(statement)
        , m_userText(userText)
    {
    }

    void startRow(int columns)
    {
        const size_t room = size_t(columns) * 24;
        if (m_scratch.size() < room)
            m_scratch.resize(room);
        m_free = m_scratch.data();
    }

    // Binds the value of size bytes at s; a size of -1 is null.
    void bind(int index, const Column& column, const char* s, int size)
    {
        if (size < 0) {
            sqlite3_bind_null(m_stmt, index);
            return;
        }
        switch (column.kind) {
        case ColumnKind::Integer:
            if (size != 2 && size != 4 && size != 8)
                malformed(column);
            sqlite3_bind_int64(m_stmt, index, bigEndian(s, size));
            return;
        case ColumnKind::Boolean:
            if (size != 1)
                malformed(column);
            sqlite3_bind_int64(m_stmt, index, s[0] != 0 ? 1 : 0);
            return;
        case ColumnKind::Real: {
            if (size != 8)
                malformed(column);
            const quint64 bits = quint64(bigEndian(s, 8));
            double value = 0;
            std::memcpy(&value, &bits, sizeof value);
            sqlite3_bind_double(m_stmt, index, value);
            return;
        }
        case ColumnKind::Date: {
            if (size != 4)
                malformed(column);
            const qint64 days = bigEndian(s, 4);
            if (days == std::numeric_limits<qint32>::min() || days == std::numeric_limits<qint32>::max()) {
                converted(index, column, days > 0 ? "infinity" : "-infinity");
                return;
            }
            const CivilDate date = civilDate(days);
            if (date.year < 1 || date.year > 9999) {
                converted(index, column, serverDateText(date) + (date.year < 1 ? " BC" : ""));
                return;
            }
            writeIsoDate(m_free, date);
            sqlite3_bind_text(m_stmt, index, take(10), 10, SQLITE_STATIC);
            return;
        }
        case ColumnKind::Time: {
            if (size != 8)
                malformed(column);
            const qint64 microseconds = bigEndian(s, 8);
            if (microseconds < 0 || microseconds >= MicrosecondsPerDay || microseconds % 1000 != 0) {
                converted(index, column, serverTimeText(microseconds));
                return;
            }
            writeIsoTime(m_free, microseconds);
            sqlite3_bind_text(m_stmt, index, take(12), 12, SQLITE_STATIC);
            return;
        }
        case ColumnKind::DateTime: {
            if (size != 8)
                malformed(column);
            const qint64 stamp = bigEndian(s, 8);
            if (stamp == std::numeric_limits<qint64>::min() || stamp == std::numeric_limits<qint64>::max()) {
                converted(index, column, stamp > 0 ? "infinity" : "-infinity");
                return;
            }
            qint64 days = stamp / MicrosecondsPerDay;
            qint64 time = stamp % MicrosecondsPerDay;
            if (time < 0) {
                time += MicrosecondsPerDay;
                --days;
            }
            const CivilDate date = civilDate(days);
            if (date.year < 1 || date.year > 9999 || time % 1000 != 0) {
                converted(index, column,
                          serverDateText(date) + ' ' + serverTimeText(time) + (date.year < 1 ? " BC" : ""));
                return;
            }
            writeIsoDate(m_free, date);
            m_free[10] = ' ';
            writeIsoTime(m_free + 11, time);
            sqlite3_bind_text(m_stmt, index, take(23), 23, SQLITE_STATIC);
            return;
        }
        case ColumnKind::Text: {
            int bytes = size;
            if (column.cutSize > 0 && bytes > column.cutSize)
                bytes = utf8Prefix(s, bytes, column.cutSize);
            sqlite3_bind_text(m_stmt, index, s, bytes, SQLITE_STATIC);
            return;
        }
        case ColumnKind::Bytes:
            sqlite3_bind_blob(m_stmt, index, s, size, SQLITE_STATIC);
            return;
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

    [[noreturn]] void malformed(const Column& column) const
    {
        fail(m_userText, QStringLiteral("COPY sent a value of field %1 in an unknown form").arg(column.field.name));
    }

    // A value outside the forms above takes the dialect's path: read as the server's text, stored as
    // SQLite stores that value.
    void converted(int index, const Column& column, const QByteArray& text)
    {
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

// COPY's binary form: a signature, 32 bits of flags and the length of a header extension before the
// first row; each row its number of fields in 16 bits (-1 after the last row), then each field its
// length in 32 bits (-1 for null) and its bytes, every number big-endian.
constexpr char BinarySignature[] = "PGCOPY\n\377\r\n";  // and its terminating zero: 11 bytes
constexpr size_t BinarySignatureBytes = sizeof BinarySignature;

qint64 copyFromServer(PGconn* conn, const QList<Column>& columns, const QString& tableName, SqliteInsert& insert,
                      const RowsCopiedFn& rowsCopied, const QString& userText)
{
    const QByteArray sql = QStringLiteral("COPY %1 (%2) TO STDOUT (FORMAT binary)")
                               .arg(SqlDialect::quote(tableName), quotedColumnList(columns))
                               .toUtf8();
    CopyOut copy(conn, sql, userText);
    ServerValues values(insert.statement(), userText);
    const int columnCount = int(columns.size());
    const auto cut = [&](qint64 row) {
        fail(userText, QStringLiteral("COPY row %1 ends before its last field").arg(row));
    };
    qint64 rows = 0;
    bool started = false;
    bool ended = false;
    const char* block = nullptr;
    size_t blockSize = 0;
    while (copy.next(&block, &blockSize)) {
        const char* at = block;
        const char* const end = block + blockSize;
        if (!started) {
            if (blockSize < BinarySignatureBytes + 8 || std::memcmp(at, BinarySignature, BinarySignatureBytes) != 0)
                fail(userText, QStringLiteral("COPY sent no binary header"));
            const qint64 extension = bigEndian(at + BinarySignatureBytes + 4, 4);
            if (extension < 0 || qint64(blockSize - BinarySignatureBytes - 8) < extension)
                fail(userText, QStringLiteral("COPY sent no binary header"));
            at += BinarySignatureBytes + 8 + extension;
            started = true;
        }
        while (at < end) {
            if (ended || end - at < 2)
                fail(userText, QStringLiteral("COPY sent more after its last row"));
            const qint64 fields = bigEndian(at, 2);
            at += 2;
            if (fields == -1) {
                ended = true;
                continue;
            }
            if (fields != columnCount)
                fail(userText, QStringLiteral("COPY row %1 holds %2 columns instead of %3").arg(rows + 1).arg(fields).arg(columnCount));
            values.startRow(columnCount);
            for (int c = 0; c < columnCount; ++c) {
                if (end - at < 4)
                    cut(rows + 1);
                const qint64 size = bigEndian(at, 4);
                at += 4;
                if (size > end - at)
                    cut(rows + 1);
                values.bind(c + 1, columns[c], at, int(size));
                at += std::max<qint64>(size, 0);
            }
            insert.step();
            ++rows;
            if (rows % CopyChunkRows == 0 && rowsCopied && !rowsCopied(rows))
                throw EAbort();
        }
    }
    if (!ended)
        fail(userText, QStringLiteral("COPY ended without its last row's mark"));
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
