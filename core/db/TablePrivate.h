// The inside of the table cursor, shared by Table.cpp and Field.cpp: the position and its page
// buffers, the statements kept prepared, and the SQL of keys, ranges and what the cursor sees.
//
// Paging rules:
//  (1) a position is the key of the current row (its order fields, in stored form) and its row id;
//  (2) the rows after a position are read as a list of segments, each an index seek: same key and a
//      greater row id, then same leading fields and a greater next field, and so on outwards, so that
//      no statement has to scan from the start of the table;
//  (3) the rows read ahead of (and behind) the current one are kept in two small buffers, dropped
//      whenever this connection changes the table, the range, the filter or the order.
#pragma once

#include "Table.h"

#include "Collations.h"
#include "FieldValue.h"
#include "FilterExpression.h"
#include "SqlDialect.h"
#include "KvelText.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <deque>
#include <optional>
#include <sqlite3.h>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcTable)
// Every statement the cursor reads with and its bound values (debug level), for a look at what a
// movement asks of the engine.
Q_DECLARE_LOGGING_CATEGORY(lcTableSql)

namespace TableCursor {

using Kvel::tr;

// One order column: the field, its SQL text for comparisons and whether it runs backwards.
struct OrderPart {
    int field = -1;
    QString expr;
    bool descending = false;
};

// One row as stored: the row id and the stored form of every field (or of the fields read).
struct Row {
    qint64 rid = -1;
    QVariantList stored;
};

// A WHERE fragment with its bound values.
struct Clause {
    QString sql;
    QVariantList values;

    bool isEmpty() const { return sql.isEmpty(); }
    void add(const QString& s, const QVariantList& v = {})
    {
        if (s.isEmpty())
            return;
        sql = sql.isEmpty() ? s : sql + QStringLiteral(" AND ") + s;
        values += v;
    }
    void add(const Clause& c) { add(c.sql, c.values); }
};

// A prepared statement of the cursor's cache, in use until this handle goes; the statement is then
// reset so that it holds no read lock. On SQLite the cursor reads through the engine's own API on the
// connection's handle (the same connection, so its uncommitted rows are seen): the driver's per
// statement cost for a record of many fields would otherwise be most of a key search.
class Statement {
public:
    explicit Statement(std::shared_ptr<QSqlQuery> query) : m_query(std::move(query)) {}
    Statement(sqlite3_stmt* stmt, QString failText) : m_stmt(stmt), m_failText(std::move(failText)) {}
    Statement(Statement&& o) noexcept
        : m_query(std::move(o.m_query)), m_stmt(std::exchange(o.m_stmt, nullptr)), m_failText(std::move(o.m_failText))
    {
    }
    Statement& operator=(Statement&&) = delete;
    ~Statement() { finish(); }

    bool next()
    {
        if (!m_stmt)
            return m_query->next();
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE) {
            const QString detail = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
            finish();
            throw EDatabaseError(m_failText + QStringLiteral(": ") + detail);
        }
        return false;
    }

    QVariant value(int i) const
    {
        if (!m_stmt)
            return m_query->value(i);
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER:
            return qlonglong(sqlite3_column_int64(m_stmt, i));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_stmt, i);
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
            return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, i));
        }
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, i));
            return QByteArray(data, sqlite3_column_bytes(m_stmt, i));
        }
        default:
            return QVariant();
        }
    }

    void finish()
    {
        if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
            m_stmt = nullptr;
        } else if (m_query) {
            m_query->finish();
            m_query.reset();
        }
    }

private:
    std::shared_ptr<QSqlQuery> m_query;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_failText;
};

// Binds a stored value (as SqlDialect::toStorage gives it) to a SQLite statement.
inline int bindSqlite(sqlite3_stmt* stmt, int index, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(stmt, index);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return sqlite3_bind_int64(stmt, index, v.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return sqlite3_bind_int64(stmt, index, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob64(stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        return sqlite3_bind_text64(stmt, index, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

constexpr int MaxCachedStatements = 64;
constexpr int FirstPageSize = 16;
constexpr int MaxPageSize = 512;

}  // namespace TableCursor

using namespace TableCursor;

struct Table::Private {
    Table* q = nullptr;
    QPointer<Database> db;
    QString tableName;
    QString indexName;
    QString indexFieldNames;  // set instead of indexName ("A;B")
    TableDictionary dict;
    bool haveDefs = false;  // dict came from setFieldDefs
    bool open = false;
    TableState state = TableState::Inactive;

    QList<OrderPart> order;     // the order in force, without the row id
    QList<SortField> sortOrder;

    // What the cursor sees.
    Clause range;
    QString filterText;
    Clause filterClause;
    bool filtered = false;
    QPointer<Table> master;
    QStringList masterFields;
    QMetaObject::Connection masterConn;
    QVariantList masterValues;  // typed values the link last used
    bool masterHasRecord = false;

    // Position.
    bool hasRecord = false;
    Row current;
    // The current row as read at this moment of the connection (Database::readMoment) by a read of its
    // own, not from the buffers; 0 when not known.
    qint64 freshRid = -1;
    quint64 freshAt = 0;
    void markFresh(quint64 at)
    {
        freshRid = current.rid;
        freshAt = at;
    }
    // The current row is what the database holds now, and stays so until the commit.
    bool currentHeld() const
    {
        return hasRecord && freshRid == current.rid && db->heldSince(tableName, current.rid, freshAt);
    }
    std::deque<Row> ahead;   // rows after current, nearest first
    std::deque<Row> behind;  // rows before current, nearest first
    mutable bool readInTransaction = false;  // the buffers hold rows read inside a transaction
    mutable quint64 readRollbacks = 0;       // the connection's rollbacks when they were read
    bool aheadComplete = false;  // ahead holds every row up to the end
    bool behindComplete = false;
    int pageSize = FirstPageSize;
    bool bof = true;
    bool eof = true;

    // Row numbers met by readRows, with the key of the row there, so that the grid's next block is
    // read onwards from the last one instead of counted from the start. Dropped whenever the rows
    // or what the cursor sees change.
    struct Anchor {
        QVariantList key;
        qint64 rid = -1;
    };
    mutable QMap<qint64, Anchor> anchors;
    // Some of what is known was learned inside a transaction; the connection's rollbacks then.
    mutable bool anchorsInTransaction = false;
    mutable quint64 anchorsRollbacks = 0;
    mutable qint64 seenCount = -1;  // the number of rows seen, once counted
    // The number of the current record when known, carried along by single steps.
    mutable qint64 currentNumber = -1;
    mutable qint64 currentNumberRid = -1;
    void dropAnchors() const
    {
        anchors.clear();
        anchorsInTransaction = false;
        seenCount = -1;
        currentNumber = currentNumberRid = -1;
    }
    // What was learned inside a transaction stays true once it is committed (this connection's own
    // writes already dropped it when they were made), but not after anything was undone.
    void checkAnchors() const
    {
        if (!anchorsInTransaction)
            return;
        if (db->rollbackCount() != anchorsRollbacks)
            dropAnchors();
        else if (!db->inTransaction())
            anchorsInTransaction = false;
    }
    void learnedNow() const
    {
        if (!db->inTransaction() || anchorsInTransaction)
            return;
        anchorsInTransaction = true;
        anchorsRollbacks = db->rollbackCount();
    }
    // The number of the row with this row id when known (-1 otherwise).
    qint64 knownRow(qint64 rowId) const
    {
        checkAnchors();
        if (currentNumber >= 0 && currentNumberRid == rowId)
            return currentNumber;
        for (auto it = anchors.cbegin(); it != anchors.cend(); ++it)
            if (it->rid == rowId)
                return it.key();
        return -1;
    }
    void setCurrentNumber(qint64 row) const
    {
        currentNumber = row;
        currentNumberRid = current.rid;
        learnedNow();
    }
    // Row numbers (TableRows.cpp).
    struct NumberedRow {
        qint64 rid = -1;
        QVariantList key;
        QVariantList values;
    };
    QList<NumberedRow> readNumbered(qint64 firstRow, int count, const QList<int>& fields) const;
    QList<NumberedRow> readBeyond(const Anchor* from, bool backwards, qint64 skip, int count,
                                  const QList<int>& fields) const;
    qint64 countSeen() const;
    qint64 countBeyond(const QVariantList& key, qint64 rowId, bool after) const;
    std::optional<double> shareBefore(const QVariantList& key, qint64 rowId) const;
    qint64 rowNumberAt(const QVariantList& key, qint64 rowId) const;
    bool sampleNear(qint64 row) const;
    void remember(qint64 row, const NumberedRow& r) const;
    bool orderServed() const;
    // Conditions implied by a located text (Table.cpp).
    Clause seekBounds(int field, const QString& text, LocateOptions options) const;
    // Locate by the beginning of a text through the index leading with the field (TableLocate.cpp):
    // found or not, or nothing when that search does not apply and the order is to be walked.
    std::optional<bool> seekKeyPrefix(int field, const QString& text, bool caseInsensitive, const Clause& match);

    // Edit buffer: typed values.
    QVariantList editValues;
    QList<bool> editModified;

    mutable QHash<QString, std::shared_ptr<QSqlQuery>> statements;
    mutable QHash<QString, sqlite3_stmt*> rawStatements;
    mutable QHash<QString, std::shared_ptr<QSqlQuery>> writeStatements;
    QString selectColumns;  // "_rid" and every field, as the dialect selects them

    QHash<QString, GetTextHandler> getText;  // by lower-case field name
    QHash<QString, SetTextHandler> setText;
    QMetaObject::Connection changeConn;

    const SqlDialect& dialect() const { return db->dialect(); }
    QString quotedTable() const { return SqlDialect::quote(tableName); }
    static QString rid() { return SqlDialect::quote(SqlDialect::rowIdColumn()); }

    [[noreturn]] void error(const QString& text) const { throw EDatabaseError(text); }
    [[noreturn]] void sqlError(const QSqlQuery& query, const QString& text) const
    {
        qCWarning(lcTable) << tableName << query.lastQuery() << query.lastError().text();
        if (IsLockWait(query.lastError()))
            throw ERecordInUse();
        throw EDatabaseError(text + QStringLiteral(": ") + query.lastError().databaseText());
    }

    void requireOpen() const
    {
        if (!open)
            error(tr("Table '%1' is not open.").arg(tableName));
    }

    // The field's place, by its name as the callers write it (a posting names hundreds of fields a
    // record); the names met are kept until the dictionary changes.
    int fieldIndexOrThrow(const QString& name) const
    {
        const auto known = fieldPlaces.constFind(name);
        if (known != fieldPlaces.cend())
            return *known;
        const int i = dict.fieldIndex(name);
        if (i < 0)
            error(tr("Field '%1' not found").arg(name));
        fieldPlaces.insert(name, i);
        return i;
    }
    void setDictionary(const TableDictionary& d)
    {
        dict = d;
        fieldPlaces.clear();
    }
    mutable QHash<QString, int> fieldPlaces;

    QString columnExpr(int field, KeyCompare compare) const
    {
        const FieldDef& f = dict.fields[field];
        QString e = SqlDialect::quote(f.name);
        if (SqlDialect::isText(f.type))
            e += SqlDialect::collate(compare);
        return e;
    }

    const QString& selectList() const { return selectColumns; }

    void prepareColumns()
    {
        QStringList cols{rid()};
        queuedTable = Database::QueuedTable{.tableName = tableName, .columns = {}, .columnTypes = {}, .uniqueIndexes = {}};
        for (const FieldDef& f : dict.fields) {
            cols << dialect().selectColumn(f);
            queuedTable.columns << f.name;
            // A text too long for its column is refused when assigned, as by a write of its own, where
            // a cast to the column's own type would cut it.
            queuedTable.columnTypes << (f.type == FieldType::ShortString ? QStringLiteral("TEXT") : dialect().columnType(f));
        }
        for (const IndexDef& ix : dict.indexes)
            if (ix.unique)
                queuedTable.uniqueIndexes << ix.name;
        selectColumns = cols.join(QStringLiteral(", "));
        dropStatements();
    }

    // Rows added go to the connection's queue of the table where it takes them (Table::setQueuedAppends),
    // and changes of held rows too (Table::setQueuedUpdates).
    bool queuedAppends = false;
    bool queuedUpdates = false;
    Database::QueuedTable queuedTable;
    // Set while a read by key leaves the table's queued changes unsent (Table::findKeyLocking).
    bool keepUpdates = false;
    // Before a statement on the table: what is queued for it is sent first.
    void sendQueued() const
    {
        if (db->hasQueuedWrites())
            db->sendQueuedWrites(tableName, keepUpdates);
    }

    // ORDER BY text, forwards or backwards. Nulls sort below every value, as SQLite sorts them (and as
    // beyond() expects): first going forwards through an ascending part, last through a descending one.
    QString orderBy(bool backwards, bool fromTable = true) const
    {
        QStringList parts;
        const bool pg = dialect().isPostgres();
        for (const OrderPart& p : order) {
            const bool desc = p.descending != backwards;
            // On the server a bare name in ORDER BY is the select list's column of that name first,
            // which for a date and time is its text (selectColumn), an order no index serves: read
            // from the table itself, its own column is named with the table.
            QString s = (pg && fromTable ? quotedTable() + u'.' : QString()) + p.expr + (desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
            if (pg)
                s += desc ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
            parts << s;
        }
        parts << rid() + (backwards ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
    }

    void buildOrder()
    {
        order.clear();
        if (!sortOrder.isEmpty()) {
            for (const SortField& s : sortOrder) {
                const int i = fieldIndexOrThrow(s.field);
                order.append({.field = i, .expr = columnExpr(i, compareOf(i)), .descending = s.descending});
            }
            return;
        }
        if (!indexFieldNames.isEmpty()) {
            for (const QString& name : indexFieldNames.split(u';', Qt::SkipEmptyParts)) {
                const int i = fieldIndexOrThrow(name.trimmed());
                order.append({.field = i, .expr = columnExpr(i, compareOf(i)), .descending = false});
            }
            return;
        }
        if (indexName.isEmpty() || indexName.compare(QLatin1String(SequentialAccessIndex), Qt::CaseInsensitive) == 0)
            return;
        const IndexDef* index = dict.index(indexName);
        if (!index)
            error(tr("Index '%1' not found in table '%2'.").arg(indexName, tableName));
        for (const IndexKeyField& k : index->keys) {
            const int i = fieldIndexOrThrow(k.field);
            order.append({.field = i, .expr = columnExpr(i, k.compare), .descending = false});
        }
    }

    // The compare kind a field orders by when no index names it: that of the first index keyed on it.
    KeyCompare compareOf(int field) const
    {
        const QString& name = dict.fields[field].name;
        for (const IndexDef& ix : dict.indexes)
            for (const IndexKeyField& k : ix.keys)
                if (k.field.compare(name, Qt::CaseInsensitive) == 0)
                    return k.compare;
        return KeyCompare::Plain;
    }

    QVariant stored(int field, const QVariant& typed) const
    {
        return dialect().toStorage(dict.fields[field],
                                   ConvertToFieldType(dict.fields[field], typed, ConversionUse::Compared));
    }

    // --- conditions on one order part, in the order's sense (nulls first going forwards) ---

    static QString eq(const OrderPart& p, const QVariant& v, QVariantList& values)
    {
        if (v.isNull())
            return p.expr + QStringLiteral(" IS NULL");
        values << v;
        return p.expr + QStringLiteral(" = ?");
    }

    // The seekable pieces of "after v" (forward) or "before v" (backward) on one part, in the order
    // they are met going that way. Nothing when no row can be there.
    static QList<std::pair<QString, QVariantList>> beyond(const OrderPart& p, const QVariant& v, bool backwards)
    {
        // Going forwards through an ascending part (or backwards through a descending one) the values
        // grow and the nulls are already behind.
        const bool growing = p.descending == backwards;
        if (growing) {
            if (v.isNull())
                return {{p.expr + QStringLiteral(" IS NOT NULL"), {}}};
            return {{p.expr + QStringLiteral(" > ?"), {v}}};
        }
        if (v.isNull())
            return {};
        return {{p.expr + QStringLiteral(" < ?"), {v}}, {p.expr + QStringLiteral(" IS NULL"), {}}};
    }

    // The segments of the rows strictly beyond a position (key values of the first keys.size() parts,
    // and the row id when every part is given), going forwards or backwards. With inclusive, rows equal
    // on the given parts are in too (the partial-key search).
    QList<Clause> segments(const QVariantList& keys, qint64 rowId, bool backwards, bool inclusive) const
    {
        QList<Clause> out;
        const int m = int(keys.size());
        auto prefix = [&](int count) {
            Clause c;
            for (int i = 0; i < count; ++i) {
                QVariantList v;
                c.add(eq(order[i], keys[i], v), v);
            }
            return c;
        };
        if (inclusive) {
            out << prefix(m);
        } else if (m == order.size() && rowId >= 0) {
            Clause c = prefix(m);
            c.add(rid() + (backwards ? QStringLiteral(" < ?") : QStringLiteral(" > ?")), {rowId});
            out << c;
        }
        for (int i = m - 1; i >= 0; --i) {
            for (const auto& [sql, v] : beyond(order[i], keys[i], backwards)) {
                Clause c = prefix(i);
                c.add(sql, v);
                out << c;
            }
        }
        return out;
    }

    static QString orOf(const QList<Clause>& parts, QVariantList& values)
    {
        QStringList s;
        for (const Clause& c : parts) {
            s << (c.isEmpty() ? QStringLiteral("1=1") : u'(' + c.sql + u')');
            values += c.values;
        }
        if (s.isEmpty())
            return QStringLiteral("1=0");
        return u'(' + s.join(QStringLiteral(" OR ")) + u')';
    }

    // --- what the cursor sees ---

    Clause baseClause() const
    {
        Clause c;
        c.add(range);
        if (filtered)
            c.add(filterClause);
        if (master) {
            if (!masterHasRecord) {
                c.add(QStringLiteral("1=0"));
            } else {
                for (int i = 0; i < masterValues.size() && i < order.size(); ++i) {
                    QVariantList v;
                    const QString s = eq(order[i], stored(order[i].field, masterValues[i]), v);
                    c.add(s, v);
                }
            }
        }
        return c;
    }

    // Statements are prepared once per text and kept while the cursor is open.
    Statement run(const QString& sql, const QVariantList& values, const QString& failText) const
    {
        sendQueued();
        qCDebug(lcTableSql).noquote()
            << sql << QJsonDocument(QJsonArray::fromVariantList(values)).toJson(QJsonDocument::Compact);
        if (!dialect().isPostgres()) {
            sqlite3* handle = Collations::sqliteHandle(db->cursorConnection());
            sqlite3_stmt*& stmt = rawStatements[sql];
            if (!stmt) {
                if (rawStatements.size() > MaxCachedStatements) {
                    rawStatements.remove(sql);
                    dropStatements();
                    return run(sql, values, failText);
                }
                const QByteArray text = sql.toUtf8();
                if (sqlite3_prepare_v3(handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                       nullptr)
                    != SQLITE_OK) {
                    const QString detail = QString::fromUtf8(sqlite3_errmsg(handle));
                    qCWarning(lcTable) << tableName << sql << detail;
                    sqlite3_finalize(stmt);
                    rawStatements.remove(sql);
                    throw EDatabaseError(failText + QStringLiteral(": ") + detail);
                }
            }
            for (int i = 0; i < values.size(); ++i)
                bindSqlite(stmt, i + 1, values[i]);
            return Statement(stmt, failText);
        }
        std::shared_ptr<QSqlQuery>& cached = statements[sql];
        if (!cached) {
            if (statements.size() > MaxCachedStatements) {
                statements.remove(sql);
                dropStatements();
                return run(sql, values, failText);
            }
            auto query = std::make_shared<QSqlQuery>(db->cursorConnection());
            query->setForwardOnly(true);
            if (!query->prepare(sql)) {
                statements.remove(sql);
                sqlError(*query, failText);
            }
            cached = query;
        }
        QSqlQuery& query = *cached;
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values[i]);
        if (!query.exec())
            sqlError(query, failText);
        return Statement(cached);
    }

    // A statement that changes rows, through the driver so that its errors are the driver's, prepared
    // once per text and kept while the cursor is open (on a server a statement prepared afresh costs a
    // round trip to prepare it and one to drop it, besides its own). Null when it cannot be prepared;
    // the query given then holds the error.
    std::shared_ptr<QSqlQuery> writeStatement(const QString& sql, QSqlQuery& failed) const
    {
        std::shared_ptr<QSqlQuery>& cached = writeStatements[sql];
        if (!cached) {
            if (writeStatements.size() > MaxCachedStatements) {
                writeStatements.clear();
                return writeStatement(sql, failed);
            }
            auto query = std::make_shared<QSqlQuery>(db->cursorConnection());
            query->setForwardOnly(true);
            if (!query->prepare(sql)) {
                writeStatements.remove(sql);
                failed = std::move(*query);
                return {};
            }
            cached = query;
        }
        return cached;
    }

    // Runs fail (which raises) and, when the transaction is one that is undone whole, undoes it with
    // the failure's text before the failure goes up.
    template <typename Fail>
    [[noreturn]] void abandoningOnFailure(bool abandon, Fail&& fail) const
    {
        try {
            fail();
        } catch (const EDatabaseError& e) {
            if (abandon)
                db->abandonTransaction(e.message());
            throw;
        }
        error(tr("Table '%1' cannot be written.").arg(tableName));
    }

    // The index of a unique key violation, from the server's name of the constraint.
    QString serverViolatedIndex(const QSqlError& err) const
    {
        const QString text = err.databaseText();
        const IndexDef* firstUnique = nullptr;
        for (const IndexDef& ix : dict.indexes) {
            if (!ix.unique)
                continue;
            if (!firstUnique)
                firstUnique = &ix;
            if (text.contains(u'"' + SqlDialect::physicalIndexName(tableName, ix.name) + u'"'))
                return ix.name;
        }
        return firstUnique ? firstUnique->name : QString();
    }

    // A change of rows.
    void write(const QString& sql, const QVariantList& values) const
    {
        db->requireWritable();
        sendQueued();
        const bool abandon = db->undoneWhole();
        QSqlQuery failed(db->cursorConnection());
        const std::shared_ptr<QSqlQuery> query = writeStatement(sql, failed);
        if (!query)
            abandoningOnFailure(abandon, [&] { sqlError(failed, tr("Table '%1' cannot be written.").arg(tableName)); });
        for (int i = 0; i < values.size(); ++i)
            query->bindValue(i, values[i]);
        if (!query->exec()) {
            // A statement that failed is prepared afresh next time.
            writeStatements.remove(sql);
            abandoningOnFailure(abandon, [&] { sqlError(*query, tr("Table '%1' cannot be written.").arg(tableName)); });
        }
        query->finish();
    }

    void dropStatements() const
    {
        statements.clear();
        writeStatements.clear();
        for (sqlite3_stmt* stmt : std::as_const(rawStatements))
            sqlite3_finalize(stmt);
        rawStatements.clear();
    }

    QString readFailText() const { return tr("Table '%1' cannot be read.").arg(tableName); }

    // Up to limit rows of the segments in turn, beyond the base clause, in the given direction.
    QList<Row> fetch(const QList<Clause>& segs, bool backwards, int limit, const QString& columns = {},
                     int columnCount = -1, bool forUpdate = false) const
    {
        QList<Row> rows;
        if (db->inTransaction() && !readInTransaction) {
            readInTransaction = true;
            readRollbacks = db->rollbackCount();
        }
        const Clause base = baseClause();
        const QString cols = columns.isEmpty() ? selectList() : columns;
        const int n = columnCount < 0 ? int(dict.fields.size()) : columnCount;
        for (const Clause& seg : segs) {
            if (rows.size() >= limit)
                break;
            Clause where = base;
            where.add(seg);
            const QString sql = QStringLiteral("SELECT ") + cols + QStringLiteral(" FROM ") + quotedTable()
                + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.sql) + orderBy(backwards)
                + QStringLiteral(" LIMIT ?") + (forUpdate ? dialect().forUpdate() : QString());
            Statement query = run(sql, where.values + QVariantList{qint64(limit - rows.size())}, readFailText());
            while (query.next()) {
                Row r;
                r.rid = query.value(0).toLongLong();
                r.stored.reserve(n);
                for (int i = 0; i < n; ++i)
                    r.stored.append(query.value(i + 1));
                rows.append(std::move(r));
            }
        }
        return rows;
    }

    QVariantList keyOf(const Row& r) const
    {
        QVariantList k;
        for (const OrderPart& p : order)
            k << r.stored[p.field];
        return k;
    }

    QList<Clause> beyondRow(const Row& r, bool backwards) const
    {
        return segments(keyOf(r), r.rid, backwards, false);
    }

    void dropBuffers()
    {
        readInTransaction = false;
        ahead.clear();
        behind.clear();
        aheadComplete = behindComplete = false;
        pageSize = FirstPageSize;
    }

    void setCurrent(Row r)
    {
        current = std::move(r);
        hasRecord = true;
        freshAt = 0;
    }

    void clearPosition()
    {
        hasRecord = false;
        current = Row();
        freshAt = 0;
        dropBuffers();
        bof = eof = true;
    }

    // Reads the next page in one direction into its buffer. False when no row is there.
    bool fill(bool backwards)
    {
        // Rows read inside a transaction may have gone with its rollback (or with the undoing of a
        // transaction whose write failed, which leaves a transaction in its place).
        if (readInTransaction && (!db->inTransaction() || db->rollbackCount() != readRollbacks))
            dropBuffers();
        auto& buf = backwards ? behind : ahead;
        bool& complete = backwards ? behindComplete : aheadComplete;
        if (!buf.empty())
            return true;
        if (complete)
            return false;
        QList<Row> rows = fetch(beyondRow(current, backwards), backwards, pageSize);
        complete = rows.size() < pageSize;
        for (Row& r : rows)
            buf.push_back(std::move(r));
        pageSize = std::min(pageSize * 2, MaxPageSize);
        return !buf.empty();
    }

    // Steps one row; false at the end (the position stays).
    bool step(bool backwards)
    {
        if (!hasRecord)
            return false;
        if (!fill(backwards))
            return false;
        // The row read next is the neighbour in the cursor's order, so its number follows from ours.
        const qint64 was = knownRow(current.rid);
        auto& from = backwards ? behind : ahead;
        auto& to = backwards ? ahead : behind;
        to.push_front(std::move(current));
        if (to.size() > size_t(MaxPageSize))
            to.pop_back(), (backwards ? aheadComplete : behindComplete) = false;
        current = std::move(from.front());
        freshAt = 0;
        from.pop_front();
        if (was >= 0)
            setCurrentNumber(backwards ? was - 1 : was + 1);
        return true;
    }

    // Positions on the first row of the segments (forwards); false and no move when there is none.
    // With lock, the row is locked as it is read (the caller will edit it).
    bool seek(const QList<Clause>& segs, bool lock = false)
    {
        quint64 at = db->readMoment();
        QList<Row> rows = fetch(segs, false, 1, {}, -1, lock);
        if (rows.isEmpty())
            return false;
        if (keepUpdates)
            db->applyQueuedUpdate(tableName, rows.first().rid, rows.first().stored);
        dropBuffers();
        setCurrent(rows.first());
        if (lock) {
            db->noteRowLocked(tableName, current.rid);
            at = db->readMoment();
        }
        markFresh(at);
        bof = eof = false;
        return true;
    }

    bool readByRowId(qint64 rowId, Row& out, bool withBase, const QString& suffix = {}) const
    {
        Clause where = withBase ? baseClause() : Clause();
        where.add(rid() + QStringLiteral(" = ?"), {rowId});
        Statement query = run(QStringLiteral("SELECT ") + selectList() + QStringLiteral(" FROM ") + quotedTable()
                                  + QStringLiteral(" WHERE ") + where.sql + suffix,
                              where.values, readFailText());
        if (!query.next())
            return false;
        out.rid = query.value(0).toLongLong();
        out.stored.clear();
        for (int i = 0; i < dict.fields.size(); ++i)
            out.stored.append(query.value(i + 1));
        return true;
    }

    void firstRow()
    {
        dropBuffers();
        const QList<Row> rows = fetch({Clause()}, false, pageSize);
        if (rows.isEmpty()) {
            clearPosition();
            return;
        }
        setCurrent(rows.first());
        for (int i = 1; i < rows.size(); ++i)
            ahead.push_back(rows[i]);
        aheadComplete = rows.size() < pageSize;
        behindComplete = true;
        bof = true;
        eof = false;
    }

    // After the range, filter, order or master changed: the first row of what is now seen.
    void reposition()
    {
        if (!open)
            return;
        firstRow();
        Q_EMIT q->dataChanged();
        Q_EMIT q->recordChanged();
    }

    void rebuildFilter()
    {
        filterClause = Clause();
        if (filterText.trimmed().isEmpty() || dict.fields.isEmpty())
            return;
        const bool pg = dialect().isPostgres();
        const FilterSql f = FilterToSql(
            filterText,
            [this, pg](const QString& name) -> std::optional<FilterField> {
                const FieldDef* def = dict.field(name);
                if (!def)
                    return std::nullopt;
                QString col = SqlDialect::quote(def->name);
                QString like = col;
                if (pg && SqlDialect::isText(def->type))
                    like += QStringLiteral(" COLLATE \"default\"");
                else if (pg)
                    like = QStringLiteral("CAST(") + col + QStringLiteral(" AS TEXT)");
                return FilterField{.column = col, .likeColumn = like, .def = *def};
            },
            [this](const FieldDef& def, const QVariant& v) {
                return dialect().toStorage(def, ConvertToFieldType(def, v, ConversionUse::Compared));
            },
            FilterLikeSyntax{.keyword = pg ? QStringLiteral("ILIKE") : QStringLiteral("LIKE"),
                             .escapeClause = pg ? QStringLiteral(" ESCAPE ''") : QString()});
        filterClause.sql = f.sql.isEmpty() ? QString() : u'(' + f.sql + u')';
        filterClause.values = f.values;
    }

    // Takes the link values from the master's current record; true when they changed.
    bool readMaster()
    {
        QVariantList values;
        bool has = false;
        if (master && master->active() && (master->d->hasRecord || master->state() == TableState::Insert)) {
            has = true;
            for (const QString& f : masterFields)
                values << master->value(f);
        }
        if (has == masterHasRecord && values == masterValues)
            return false;
        masterHasRecord = has;
        masterValues = values;
        return true;
    }

    void followMaster()
    {
        if (readMaster())
            reposition();
    }

    // The typed value of a field of the current record (the edit buffer while editing).
    QVariant typedValue(int field) const
    {
        if (state == TableState::Edit || state == TableState::Insert)
            return editValues[field];
        if (!hasRecord)
            return QVariant();
        return dialect().fromStorage(dict.fields[field], current.stored[field]);
    }

    void notifyTableChanged()
    {
        if (db)
            db->notifyChanged(tableName);
    }

    // Which unique index holds the key of the record being posted; the first unique one when no other
    // row shows it.
    QString violatedIndex(qint64 ownRowId) const
    {
        sendQueued();
        const IndexDef* firstUnique = nullptr;
        for (const IndexDef& ix : dict.indexes) {
            if (!ix.unique)
                continue;
            if (!firstUnique)
                firstUnique = &ix;
            Clause c;
            for (const IndexKeyField& k : ix.keys) {
                const int f = dict.fieldIndex(k.field);
                OrderPart p{.field = f, .expr = columnExpr(f, k.compare), .descending = false};
                QVariantList v;
                c.add(eq(p, dialect().toStorage(dict.fields[f], editValues[f]), v), v);
            }
            if (ownRowId >= 0)
                c.add(rid() + QStringLiteral(" <> ?"), {ownRowId});
            QSqlQuery query(db->cursorConnection());
            if (!query.prepare(QStringLiteral("SELECT 1 FROM ") + quotedTable() + QStringLiteral(" WHERE ") + c.sql
                               + QStringLiteral(" LIMIT 1")))
                continue;
            for (const QVariant& v : c.values)
                query.addBindValue(v);
            if (query.exec() && query.next())
                return ix.name;
        }
        return firstUnique ? firstUnique->name : QString();
    }

    void execPlain(const QString& sql) const
    {
        QSqlQuery query(db->cursorConnection());
        if (!query.exec(sql))
            sqlError(query, tr("Table '%1' cannot be written.").arg(tableName));
    }

    // Writes the edit buffer.
    void writeRecord();
};
