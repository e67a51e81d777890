// The table cursor: keyset paging over the order in force, the edit cycle and the links between
// cursors. SQL text is built from the dictionary's (quoted) names only; every value is bound.
//
// Paging rules:
//  (1) a position is the key of the current row (its order fields, in stored form) and its row id;
//  (2) the rows after a position are read as a list of segments, each an index seek: same key and a
//      greater row id, then same leading fields and a greater next field, and so on outwards, so that
//      no statement has to scan from the start of the table;
//  (3) the rows read ahead of (and behind) the current one are kept in two small buffers, dropped
//      whenever this connection changes the table, the range, the filter or the order.
#include "Table.h"

#include "FieldValue.h"
#include "FilterExpression.h"
#include "SqlDialect.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <deque>

#include "dUtils06.h"

Q_LOGGING_CATEGORY(lcTable, "kvel.db.table")

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Kvel", text);
}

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
// reset so that it holds no read lock.
class Statement {
public:
    explicit Statement(std::shared_ptr<QSqlQuery> query) : m_query(std::move(query)) {}
    Statement(Statement&&) = default;
    ~Statement()
    {
        if (m_query)
            m_query->finish();
    }
    bool next() { return m_query->next(); }
    QVariant value(int i) const { return m_query->value(i); }
    void finish() { m_query->finish(); }

private:
    std::shared_ptr<QSqlQuery> m_query;
};

constexpr int MaxCachedStatements = 64;
constexpr int FirstPageSize = 16;
constexpr int MaxPageSize = 512;

}  // namespace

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
    std::deque<Row> ahead;   // rows after current, nearest first
    std::deque<Row> behind;  // rows before current, nearest first
    bool aheadComplete = false;  // ahead holds every row up to the end
    bool behindComplete = false;
    int pageSize = FirstPageSize;
    bool bof = true;
    bool eof = true;

    // Edit buffer: typed values.
    QVariantList editValues;
    QList<bool> editModified;
    Row beforeInsert;
    bool hadRecordBeforeInsert = false;

    mutable QHash<QString, std::shared_ptr<QSqlQuery>> statements;
    QString selectColumns;  // "_rid" and every field, quoted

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
        throw EDatabaseError(text + QStringLiteral(": ") + query.lastError().databaseText());
    }

    void requireOpen() const
    {
        if (!open)
            error(tr("Table '%1' is not open.").arg(tableName));
    }

    int fieldIndexOrThrow(const QString& name) const
    {
        const int i = dict.fieldIndex(name);
        if (i < 0)
            error(tr("Field '%1' not found").arg(name));
        return i;
    }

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
        for (const FieldDef& f : dict.fields)
            cols << SqlDialect::quote(f.name);
        selectColumns = cols.join(QStringLiteral(", "));
        statements.clear();
    }

    // ORDER BY text, forwards or backwards; nulls come first going forwards.
    QString orderBy(bool backwards) const
    {
        QStringList parts;
        const bool pg = dialect().isPostgres();
        for (const OrderPart& p : order) {
            const bool desc = p.descending != backwards;
            QString s = p.expr + (desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
            if (pg)
                s += p.descending == desc ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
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
        return dialect().toStorage(dict.fields[field], ConvertToFieldType(dict.fields[field], typed));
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
        std::shared_ptr<QSqlQuery>& cached = statements[sql];
        if (!cached) {
            if (statements.size() > MaxCachedStatements) {
                statements.clear();
                return run(sql, values, failText);
            }
            auto query = std::make_shared<QSqlQuery>(db->connection());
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

    QString readFailText() const { return tr("Table '%1' cannot be read.").arg(tableName); }

    // Up to limit rows of the segments in turn, beyond the base clause, in the given direction.
    QList<Row> fetch(const QList<Clause>& segs, bool backwards, int limit, const QString& columns = {},
                     int columnCount = -1) const
    {
        QList<Row> rows;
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
                + QStringLiteral(" LIMIT ") + QString::number(limit - rows.size());
            Statement query = run(sql, where.values, readFailText());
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
        ahead.clear();
        behind.clear();
        aheadComplete = behindComplete = false;
        pageSize = FirstPageSize;
    }

    void setCurrent(Row r)
    {
        current = std::move(r);
        hasRecord = true;
    }

    void clearPosition()
    {
        hasRecord = false;
        current = Row();
        dropBuffers();
        bof = eof = true;
    }

    // Reads the next page in one direction into its buffer. False when no row is there.
    bool fill(bool backwards)
    {
        auto& buf = backwards ? behind : ahead;
        bool& complete = backwards ? behindComplete : aheadComplete;
        if (!buf.empty())
            return true;
        if (complete)
            return false;
        const QList<Row> rows = fetch(beyondRow(current, backwards), backwards, pageSize);
        for (const Row& r : rows)
            buf.push_back(r);
        complete = rows.size() < pageSize;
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
        auto& from = backwards ? behind : ahead;
        auto& to = backwards ? ahead : behind;
        to.push_front(std::move(current));
        if (to.size() > size_t(MaxPageSize))
            to.pop_back(), (backwards ? aheadComplete : behindComplete) = false;
        current = std::move(from.front());
        from.pop_front();
        return true;
    }

    // Positions on the first row of the segments (forwards); false and no move when there is none.
    bool seek(const QList<Clause>& segs)
    {
        const QList<Row> rows = fetch(segs, false, 1);
        if (rows.isEmpty())
            return false;
        dropBuffers();
        setCurrent(rows.first());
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
                return dialect().toStorage(def, ConvertToFieldType(def, v));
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
            QSqlQuery query(db->connection());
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
        QSqlQuery query(db->connection());
        if (!query.exec(sql))
            sqlError(query, tr("Table '%1' cannot be written.").arg(tableName));
    }

    void writeRecord();
};

// --- Table ---

Table::Table(Database* db, QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->q = this;
    d->db = db;
}

Table::~Table()
{
    if (d->master)
        QObject::disconnect(d->masterConn);
}

Database* Table::database() const
{
    return d->db;
}

void Table::setTableName(const QString& name)
{
    if (d->open)
        d->error(tr("Table '%1' must be closed to change its name.").arg(d->tableName));
    d->tableName = name;
    if (!d->haveDefs)
        d->dict = TableDictionary();
}

const QString& Table::tableName() const
{
    return d->tableName;
}

void Table::setFieldDefs(const TableDictionary& defs)
{
    if (d->open)
        d->error(tr("Table '%1' must be closed to change its fields.").arg(d->tableName));
    d->dict = defs;
    d->haveDefs = true;
}

const TableDictionary& Table::dictionary() const
{
    return d->dict;
}

void Table::setIndexName(const QString& indexName)
{
    d->indexName = indexName;
    d->indexFieldNames.clear();
    if (!d->open)
        return;
    d->buildOrder();
    if (!d->sortOrder.isEmpty())
        return;
    // Keep the current record in the new order.
    const Bookmark mark = bookmark();
    d->dropBuffers();
    if (!mark.isValid() || !gotoBookmark(mark))
        d->reposition();
    Q_EMIT dataChanged();
}

const QString& Table::indexName() const
{
    return d->indexName;
}

void Table::setIndexFieldNames(const QString& fieldNames)
{
    d->indexFieldNames = fieldNames;
    d->indexName.clear();
    if (!d->open)
        return;
    d->buildOrder();
    const Bookmark mark = bookmark();
    d->dropBuffers();
    if (!mark.isValid() || !gotoBookmark(mark))
        d->reposition();
    Q_EMIT dataChanged();
}

QStringList Table::indexFields() const
{
    QStringList out;
    if (d->order.isEmpty() && !d->open && !d->dict.fields.isEmpty())
        const_cast<Private*>(d.get())->buildOrder();
    for (const OrderPart& p : d->order)
        out << d->dict.fields[p.field].name;
    return out;
}

bool Table::exists() const
{
    return d->db && d->db->tableExists(d->tableName);
}

void Table::createTable()
{
    d->db->createTable(d->dict, d->tableName);
}

void Table::emptyTable()
{
    d->db->emptyTable(d->tableName);
    if (d->open)
        d->clearPosition();
    d->notifyTableChanged();
    if (d->open) {
        Q_EMIT dataChanged();
        Q_EMIT recordChanged();
    }
}

void Table::deleteTable()
{
    if (d->open)
        close();
    d->db->dropTable(d->tableName);
}

void Table::open()
{
    if (d->open)
        return;
    if (beforeOpen)
        beforeOpen(*this);
    if (!d->db || !d->db->tableExists(d->tableName))
        d->error(tr("Table %1 does not exist.").arg(d->tableName));
    if (!d->haveDefs) {
        const auto stored = d->db->storedDictionary(d->tableName);
        if (!stored)
            d->error(tr("Table %1 does not exist.").arg(d->tableName));
        d->dict = *stored;
    }
    d->prepareColumns();
    d->buildOrder();
    d->rebuildFilter();
    d->open = true;
    d->state = TableState::Browse;
    d->changeConn = connect(d->db, &Database::tableChanged, this, [this](const QString& name) {
        if (name.compare(d->tableName, Qt::CaseInsensitive) == 0)
            d->dropBuffers();
    });
    try {
        if (d->master)
            d->readMaster();
        d->firstRow();
    } catch (...) {
        d->open = false;
        d->state = TableState::Inactive;
        disconnect(d->changeConn);
        throw;
    }
    Q_EMIT stateChanged();
    Q_EMIT dataChanged();
    Q_EMIT recordChanged();
    if (afterOpen)
        afterOpen(*this);
}

void Table::close()
{
    if (!d->open)
        return;
    if (beforeClose)
        beforeClose(*this);
    if (d->state == TableState::Edit || d->state == TableState::Insert)
        cancel();
    disconnect(d->changeConn);
    d->open = false;
    d->state = TableState::Inactive;
    d->clearPosition();
    d->statements.clear();
    Q_EMIT stateChanged();
    if (afterClose)
        afterClose(*this);
}

bool Table::active() const
{
    return d->open;
}

void Table::setActive(bool on)
{
    on ? open() : close();
}

TableState Table::state() const
{
    return d->state;
}

void Table::first()
{
    d->requireOpen();
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    d->firstRow();
    Q_EMIT recordChanged();
    if (afterScroll)
        afterScroll(*this);
}

void Table::last()
{
    d->requireOpen();
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    d->dropBuffers();
    const QList<Row> rows = d->fetch({Clause()}, true, d->pageSize);
    if (rows.isEmpty()) {
        d->clearPosition();
    } else {
        d->setCurrent(rows.first());
        for (int i = 1; i < rows.size(); ++i)
            d->behind.push_back(rows[i]);
        d->behindComplete = rows.size() < d->pageSize;
        d->aheadComplete = true;
        d->bof = false;
        d->eof = true;
    }
    Q_EMIT recordChanged();
    if (afterScroll)
        afterScroll(*this);
}

void Table::next()
{
    d->requireOpen();
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    if (d->step(false)) {
        d->bof = d->eof = false;
        Q_EMIT recordChanged();
    } else {
        d->eof = true;
    }
    if (afterScroll)
        afterScroll(*this);
}

void Table::prior()
{
    d->requireOpen();
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    if (d->step(true)) {
        d->bof = d->eof = false;
        Q_EMIT recordChanged();
    } else {
        d->bof = true;
    }
    if (afterScroll)
        afterScroll(*this);
}

qint64 Table::moveBy(qint64 distance)
{
    d->requireOpen();
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    const bool backwards = distance < 0;
    qint64 moved = 0;
    const qint64 want = backwards ? -distance : distance;
    while (moved < want && d->step(backwards))
        ++moved;
    if (moved < want)
        (backwards ? d->bof : d->eof) = true;
    else if (moved > 0)
        d->bof = d->eof = false;
    if (moved > 0)
        Q_EMIT recordChanged();
    if (afterScroll)
        afterScroll(*this);
    return backwards ? -moved : moved;
}

bool Table::bof() const
{
    return d->bof;
}

bool Table::eof() const
{
    return d->eof;
}

bool Table::isEmpty() const
{
    return !d->hasRecord && d->state != TableState::Insert;
}

qint64 Table::recordCount() const
{
    d->requireOpen();
    const Clause base = d->baseClause();
    Statement query = d->run(QStringLiteral("SELECT COUNT(*) FROM ") + d->quotedTable()
                                 + (base.isEmpty() ? QString() : QStringLiteral(" WHERE ") + base.sql),
                             base.values, d->readFailText());
    return query.next() ? query.value(0).toLongLong() : 0;
}

void Table::refresh()
{
    d->requireOpen();
    checkBrowseMode();
    const Row old = d->current;
    const bool had = d->hasRecord;
    d->dropBuffers();
    if (!had) {
        d->firstRow();
    } else {
        Row fresh;
        if (d->readByRowId(old.rid, fresh, true)) {
            d->setCurrent(fresh);
        } else if (!d->seek(d->beyondRow(old, false))) {
            // Gone, and nothing after it: the row before, or nothing at all.
            const QList<Row> rows = d->fetch(d->beyondRow(old, true), true, 1);
            if (rows.isEmpty())
                d->clearPosition();
            else {
                d->setCurrent(rows.first());
                d->eof = true;
            }
        }
    }
    Q_EMIT dataChanged();
    Q_EMIT recordChanged();
}

bool Table::findKey(const QVariantList& key)
{
    d->requireOpen();
    checkBrowseMode();
    if (key.size() > d->order.size() || key.isEmpty())
        d->error(tr("Table '%1' has no key of %2 fields in its order.").arg(d->tableName).arg(key.size()));
    QVariantList stored;
    for (int i = 0; i < key.size(); ++i)
        stored << d->stored(d->order[i].field, key[i]);
    Clause c;
    for (int i = 0; i < key.size(); ++i) {
        QVariantList v;
        c.add(Private::eq(d->order[i], stored[i], v), v);
    }
    if (beforeScroll)
        beforeScroll(*this);
    const bool found = d->seek({c});
    if (found)
        Q_EMIT recordChanged();
    if (afterScroll)
        afterScroll(*this);
    return found;
}

void Table::findNearest(const QVariantList& key)
{
    d->requireOpen();
    checkBrowseMode();
    if (key.size() > d->order.size() || key.isEmpty())
        d->error(tr("Table '%1' has no key of %2 fields in its order.").arg(d->tableName).arg(key.size()));
    QVariantList stored;
    for (int i = 0; i < key.size(); ++i)
        stored << d->stored(d->order[i].field, key[i]);
    if (beforeScroll)
        beforeScroll(*this);
    if (!d->seek(d->segments(stored, -1, false, true))) {
        // Nothing at or after the key: the last record, at the end.
        const QList<Row> rows = d->fetch({Clause()}, true, 1);
        d->dropBuffers();
        if (rows.isEmpty()) {
            d->clearPosition();
        } else {
            d->setCurrent(rows.first());
            d->aheadComplete = true;
            d->bof = false;
            d->eof = true;
        }
    }
    Q_EMIT recordChanged();
    if (afterScroll)
        afterScroll(*this);
}

bool Table::locate(const QString& fieldNames, const QVariantList& values, LocateOptions options)
{
    d->requireOpen();
    checkBrowseMode();
    const QStringList names = fieldNames.split(u';', Qt::SkipEmptyParts);
    if (names.size() != values.size())
        d->error(tr("Table '%1': %2 fields and %3 values to locate.").arg(d->tableName).arg(names.size()).arg(values.size()));
    const bool pg = d->dialect().isPostgres();
    const QString binary = pg ? QStringLiteral(" COLLATE \"C\"") : QStringLiteral(" COLLATE BINARY");
    Clause c;
    for (int i = 0; i < names.size(); ++i) {
        const int f = d->fieldIndexOrThrow(names[i].trimmed());
        const FieldDef& def = d->dict.fields[f];
        const QString col = SqlDialect::quote(def.name);
        const QVariant typed = ConvertToFieldType(def, values[i]);
        if (!typed.isValid()) {
            c.add(col + QStringLiteral(" IS NULL"));
            continue;
        }
        if (!SqlDialect::isText(def.type)) {
            c.add(col + QStringLiteral(" = ?"), {d->dialect().toStorage(def, typed)});
            continue;
        }
        const QString text = typed.toString();
        QString lhs = col;
        if (options.partialKey)
            lhs = QStringLiteral("substr(") + col + QStringLiteral(", 1, ") + QString::number(text.size()) + u')';
        QString rhs = QStringLiteral("?");
        if (options.caseInsensitive) {
            lhs = QStringLiteral("lower(") + lhs + u')';
            rhs = QStringLiteral("lower(?)");
        }
        c.add(lhs + binary + QStringLiteral(" = ") + rhs, {text});
    }
    if (beforeScroll)
        beforeScroll(*this);
    const bool found = d->seek({c});
    if (found)
        Q_EMIT recordChanged();
    if (afterScroll)
        afterScroll(*this);
    return found;
}

void Table::setRange(const QVariantList& startKey, const QVariantList& endKey)
{
    d->requireOpen();
    checkBrowseMode();
    if (startKey.size() > d->order.size() || endKey.size() > d->order.size())
        d->error(tr("Table '%1' has no key of %2 fields in its order.")
                     .arg(d->tableName)
                     .arg(std::max(startKey.size(), endKey.size())));
    QVariantList lo, hi;
    for (int i = 0; i < startKey.size(); ++i)
        lo << d->stored(d->order[i].field, startKey[i]);
    for (int i = 0; i < endKey.size(); ++i)
        hi << d->stored(d->order[i].field, endKey[i]);
    Clause range;
    // Leading fields with one value at both ends are plain equalities, which every engine seeks on.
    int same = 0;
    while (same < lo.size() && same < hi.size() && lo[same] == hi[same]) {
        QVariantList v;
        range.add(Private::eq(d->order[same], lo[same], v), v);
        ++same;
    }
    // The ends' remaining fields, each as "at or after" / "at or before" the partial key.
    auto rest = [&](const QVariantList& key, bool upper) {
        if (key.size() <= same)
            return;
        // Segments relative to the full partial key, minus the equal leading part already fixed.
        QList<Clause> segs = d->segments(key, -1, upper, true);
        QVariantList v;
        QString s = Private::orOf(segs, v);
        range.add(s, v);
    };
    rest(lo, false);
    rest(hi, true);
    d->range = range;
    d->reposition();
}

void Table::cancelRange()
{
    d->range = Clause();
    if (d->open) {
        checkBrowseMode();
        d->reposition();
    }
}

void Table::setFilter(const QString& expression)
{
    const QString old = d->filterText;
    d->filterText = expression;
    if (d->dict.fields.isEmpty() || !d->db)
        return;
    try {
        d->rebuildFilter();
    } catch (...) {
        d->filterText = old;
        d->rebuildFilter();
        throw;
    }
    if (d->open && d->filtered) {
        checkBrowseMode();
        d->reposition();
    }
}

const QString& Table::filter() const
{
    return d->filterText;
}

void Table::setFiltered(bool on)
{
    if (d->filtered == on)
        return;
    d->filtered = on;
    if (d->open) {
        checkBrowseMode();
        d->reposition();
    }
}

bool Table::filtered() const
{
    return d->filtered;
}

void Table::setSortOrder(const QList<SortField>& order)
{
    const QList<SortField> old = d->sortOrder;
    d->sortOrder = order;
    if (!d->open)
        return;
    try {
        d->buildOrder();
    } catch (...) {
        d->sortOrder = old;
        d->buildOrder();
        throw;
    }
    const Bookmark mark = bookmark();
    d->dropBuffers();
    if (!mark.isValid() || !gotoBookmark(mark))
        d->reposition();
    Q_EMIT dataChanged();
}

void Table::setMasterSource(Table* master, const QString& masterFields)
{
    if (d->master)
        disconnect(d->masterConn);
    d->master = master;
    d->masterFields = masterFields.split(u';', Qt::SkipEmptyParts);
    for (QString& f : d->masterFields)
        f = f.trimmed();
    d->masterValues.clear();
    d->masterHasRecord = false;
    if (master) {
        d->masterConn = connect(master, &Table::recordChanged, this, [this] {
            if (d->open && d->state == TableState::Browse)
                d->followMaster();
        });
    }
    if (d->open) {
        d->readMaster();
        d->reposition();
    }
}

int Table::fieldCount() const
{
    return int(d->dict.fields.size());
}

Field Table::field(int index)
{
    if (index < 0 || index >= d->dict.fields.size())
        d->error(tr("Field index %1 out of range in table '%2'.").arg(index).arg(d->tableName));
    return Field(this, index);
}

Field Table::fieldByName(const QString& name)
{
    return Field(this, d->fieldIndexOrThrow(name));
}

Field Table::findField(const QString& name)
{
    return fieldByName(name);
}

bool Table::hasField(const QString& name) const
{
    return d->dict.fieldIndex(name) >= 0;
}

QVariant Table::value(const QString& name) const
{
    return d->typedValue(d->fieldIndexOrThrow(name));
}

void Table::setValue(const QString& name, const QVariant& value)
{
    Field(this, d->fieldIndexOrThrow(name)).setValue(value);
}

bool Table::modified() const
{
    return d->editModified.contains(true);
}

void Table::setGetTextHandler(const QString& fieldName, GetTextHandler handler)
{
    d->getText.insert(fieldName.toLower(), std::move(handler));
}

void Table::setSetTextHandler(const QString& fieldName, SetTextHandler handler)
{
    d->setText.insert(fieldName.toLower(), std::move(handler));
}

void Table::edit()
{
    d->requireOpen();
    if (d->state == TableState::Edit || d->state == TableState::Insert)
        return;
    if (!d->hasRecord) {
        insert();
        return;
    }
    if (beforeEdit)
        beforeEdit(*this);
    // Inside a transaction on the server the record is read again and locked until the commit, so
    // that what is edited is what the other workstations last posted.
    if (d->dialect().supportsForUpdate() && d->db->inTransaction()) {
        Row locked;
        if (!d->readByRowId(d->current.rid, locked, false, d->dialect().forUpdate()))
            d->error(tr("The record of table '%1' was deleted by another user.").arg(d->tableName));
        d->current = locked;
        d->dropBuffers();
    }
    d->editValues.clear();
    for (int i = 0; i < d->dict.fields.size(); ++i)
        d->editValues << d->dialect().fromStorage(d->dict.fields[i], d->current.stored[i]);
    d->editModified = QList<bool>(d->dict.fields.size(), false);
    d->state = TableState::Edit;
    Q_EMIT stateChanged();
    if (afterEdit)
        afterEdit(*this);
}

void Table::insert()
{
    d->requireOpen();
    checkBrowseMode();
    if (beforeInsert)
        beforeInsert(*this);
    d->editValues.clear();
    for (const FieldDef& f : d->dict.fields)
        d->editValues << (f.defaultValue.isValid() ? ConvertToFieldType(f, f.defaultValue) : QVariant());
    d->editModified = QList<bool>(d->dict.fields.size(), false);
    // A detail record belongs to its master's current record.
    if (d->master && d->masterHasRecord) {
        for (int i = 0; i < d->masterValues.size() && i < d->order.size(); ++i) {
            d->editValues[d->order[i].field] = ConvertToFieldType(d->dict.fields[d->order[i].field], d->masterValues[i]);
            d->editModified[d->order[i].field] = true;
        }
    }
    d->state = TableState::Insert;
    Q_EMIT stateChanged();
    if (onNewRecord)
        onNewRecord(*this);
    Q_EMIT recordChanged();
    if (afterInsert)
        afterInsert(*this);
}

void Table::append()
{
    insert();
}

void Table::Private::writeRecord()
{
    const bool inserting = state == TableState::Insert;
    const QString writeFail = tr("Table '%1' cannot be written.").arg(tableName);
    QSqlQuery query(db->connection());
    QVariantList values;
    QString sql;
    if (inserting) {
        QStringList cols, marks;
        for (int i = 0; i < dict.fields.size(); ++i) {
            cols << SqlDialect::quote(dict.fields[i].name);
            marks << QStringLiteral("?");
            values << dialect().toStorage(dict.fields[i], editValues[i]);
        }
        sql = QStringLiteral("INSERT INTO ") + quotedTable() + QStringLiteral(" (") + cols.join(QStringLiteral(", "))
            + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + u')' + SqlDialect::returningRowId();
    } else {
        QStringList sets;
        for (int i = 0; i < dict.fields.size(); ++i) {
            if (!editModified[i])
                continue;
            sets << SqlDialect::quote(dict.fields[i].name) + QStringLiteral(" = ?");
            values << dialect().toStorage(dict.fields[i], editValues[i]);
        }
        if (sets.isEmpty())
            return;
        sql = QStringLiteral("UPDATE ") + quotedTable() + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
            + QStringLiteral(" WHERE ") + rid() + QStringLiteral(" = ?");
        values << current.rid;
    }
    // On the server a failed statement spoils the whole transaction; a save point keeps the failure
    // to this record so that the user can correct it and post again.
    const bool savepoint = dialect().isPostgres() && db->inTransaction();
    if (savepoint)
        execPlain(QStringLiteral("SAVEPOINT kvel_post"));
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant& v : values)
            query.addBindValue(v);
        ok = query.exec();
    }
    if (!ok) {
        const QSqlError err = query.lastError();
        if (savepoint)
            execPlain(QStringLiteral("ROLLBACK TO SAVEPOINT kvel_post"));
        if (dialect().isUniqueViolation(err)) {
            const QString index = violatedIndex(inserting ? -1 : current.rid);
            throw EKeyViolation(tr("Key violation in table '%1', index '%2'.").arg(tableName, index));
        }
        sqlError(query, writeFail);
    }
    qint64 rowId = current.rid;
    if (inserting) {
        if (!query.next()) {
            if (savepoint)
                execPlain(QStringLiteral("ROLLBACK TO SAVEPOINT kvel_post"));
            sqlError(query, writeFail);
        }
        rowId = query.value(0).toLongLong();
    } else if (query.numRowsAffected() == 0) {
        if (savepoint)
            execPlain(QStringLiteral("ROLLBACK TO SAVEPOINT kvel_post"));
        error(tr("The record of table '%1' was deleted by another user.").arg(tableName));
    }
    query.finish();
    if (savepoint)
        execPlain(QStringLiteral("RELEASE SAVEPOINT kvel_post"));
    Row fresh;
    if (!readByRowId(rowId, fresh, false))
        error(tr("Table '%1' cannot be read.").arg(tableName));
    dropBuffers();
    setCurrent(fresh);
    bof = eof = false;
}

void Table::post()
{
    d->requireOpen();
    if (d->state != TableState::Edit && d->state != TableState::Insert)
        return;
    if (beforePost)
        beforePost(*this);
    const bool inserting = d->state == TableState::Insert;
    for (int i = 0; i < d->dict.fields.size(); ++i) {
        const FieldDef& f = d->dict.fields[i];
        if (f.required && f.type != FieldType::AutoInc && !d->editValues[i].isValid())
            d->error(tr("Field '%1' must have a value.").arg(f.name));
    }
    // AutoInc numbers are given at the first post, and are not reused.
    QVariantList typedBefore = d->editValues;
    if (inserting) {
        for (int i = 0; i < d->dict.fields.size(); ++i)
            if (d->dict.fields[i].type == FieldType::AutoInc && !d->editValues[i].isValid())
                d->editValues[i] = d->db->nextAutoInc(d->tableName, d->dict.fields[i].name);
    }
    try {
        d->writeRecord();
    } catch (...) {
        d->editValues = typedBefore;
        throw;
    }
    d->state = TableState::Browse;
    d->editValues.clear();
    d->editModified.clear();
    d->notifyTableChanged();
    Q_EMIT stateChanged();
    Q_EMIT dataChanged();
    Q_EMIT recordChanged();
    if (afterPost)
        afterPost(*this);
}

void Table::cancel()
{
    if (d->state != TableState::Edit && d->state != TableState::Insert)
        return;
    if (beforeCancel)
        beforeCancel(*this);
    d->state = TableState::Browse;
    d->editValues.clear();
    d->editModified.clear();
    Q_EMIT stateChanged();
    Q_EMIT recordChanged();
    if (afterCancel)
        afterCancel(*this);
}

void Table::deleteRecord()
{
    d->requireOpen();
    if (d->state == TableState::Insert) {
        cancel();
        return;
    }
    if (!d->hasRecord)
        d->error(tr("Table '%1' is empty.").arg(d->tableName));
    if (beforeDelete)
        beforeDelete(*this);
    const Row old = d->current;
    {
        Statement query = d->run(QStringLiteral("DELETE FROM ") + d->quotedTable() + QStringLiteral(" WHERE ")
                                     + Private::rid() + QStringLiteral(" = ?"),
                                 {old.rid}, tr("Table '%1' cannot be written.").arg(d->tableName));
    }
    if (d->state == TableState::Edit) {
        d->state = TableState::Browse;
        d->editValues.clear();
        d->editModified.clear();
        Q_EMIT stateChanged();
    }
    d->notifyTableChanged();
    d->dropBuffers();
    // The next record takes its place; at the end, the previous one.
    if (!d->seek(d->beyondRow(old, false))) {
        const QList<Row> rows = d->fetch(d->beyondRow(old, true), true, 1);
        if (rows.isEmpty()) {
            d->clearPosition();
        } else {
            d->setCurrent(rows.first());
            d->bof = false;
            d->eof = true;
        }
    }
    Q_EMIT dataChanged();
    Q_EMIT recordChanged();
    if (afterDelete)
        afterDelete(*this);
}

void Table::checkBrowseMode()
{
    if (d->state == TableState::Edit || d->state == TableState::Insert)
        post();
}

Bookmark Table::bookmark() const
{
    return d->hasRecord ? Bookmark{d->current.rid} : Bookmark{};
}

bool Table::gotoBookmark(const Bookmark& bookmark)
{
    d->requireOpen();
    checkBrowseMode();
    if (!bookmark.isValid())
        return false;
    Row r;
    if (!d->readByRowId(bookmark.rowId, r, true))
        return false;
    d->dropBuffers();
    d->setCurrent(r);
    d->bof = d->eof = false;
    Q_EMIT recordChanged();
    return true;
}

QList<QVariantList> Table::readRows(qint64 firstRow, int count, const QStringList& fieldNames) const
{
    d->requireOpen();
    QList<int> fields;
    QStringList cols{Private::rid()};
    for (const QString& n : fieldNames) {
        const int f = d->fieldIndexOrThrow(n);
        fields << f;
        cols << SqlDialect::quote(d->dict.fields[f].name);
    }
    const Clause base = d->baseClause();
    const QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + d->quotedTable() + (base.isEmpty() ? QString() : QStringLiteral(" WHERE ") + base.sql)
        + d->orderBy(false) + QStringLiteral(" LIMIT ") + QString::number(std::max(count, 0))
        + QStringLiteral(" OFFSET ") + QString::number(std::max<qint64>(firstRow, 0));
    Statement query = d->run(sql, base.values, d->readFailText());
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        row.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            row << d->dialect().fromStorage(d->dict.fields[fields[i]], query.value(i + 1));
        rows << row;
    }
    return rows;
}

qint64 Table::currentRow() const
{
    d->requireOpen();
    if (!d->hasRecord)
        return -1;
    // The rows before the current one, counted segment by segment so that each count is a seek.
    const Clause base = d->baseClause();
    qint64 n = 0;
    for (const Clause& seg : d->beyondRow(d->current, true)) {
        Clause where = base;
        where.add(seg);
        Statement query = d->run(QStringLiteral("SELECT COUNT(*) FROM ") + d->quotedTable()
                                     + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.sql),
                                 where.values, d->readFailText());
        if (query.next())
            n += query.value(0).toLongLong();
    }
    return n;
}

bool Table::moveToRow(qint64 row)
{
    d->requireOpen();
    checkBrowseMode();
    if (row < 0)
        return false;
    const Clause base = d->baseClause();
    Statement query = d->run(QStringLiteral("SELECT ") + Private::rid() + QStringLiteral(" FROM ") + d->quotedTable()
                                 + (base.isEmpty() ? QString() : QStringLiteral(" WHERE ") + base.sql)
                                 + d->orderBy(false) + QStringLiteral(" LIMIT 1 OFFSET ") + QString::number(row),
                             base.values, d->readFailText());
    if (!query.next())
        return false;
    const qint64 rowId = query.value(0).toLongLong();
    query.finish();
    if (beforeScroll)
        beforeScroll(*this);
    Row r;
    if (!d->readByRowId(rowId, r, false))
        return false;
    d->dropBuffers();
    d->setCurrent(r);
    d->bof = d->eof = false;
    Q_EMIT recordChanged();
    if (afterScroll)
        afterScroll(*this);
    return true;
}

// --- Field ---

const QString& Field::name() const
{
    return m_table->d->dict.fields[m_index].name;
}

const FieldDef& Field::def() const
{
    return m_table->d->dict.fields[m_index];
}

bool Field::isNull() const
{
    return !value().isValid();
}

QVariant Field::value() const
{
    return m_table->d->typedValue(m_index);
}

QString Field::asString() const
{
    const QVariant v = value();
    if (!v.isValid())
        return QString();
    switch (def().type) {
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Currency:
        return v.value<Currency>().toString(def().decimals > 0 ? def().decimals : 2);
    case FieldType::Date:
        return v.toDate().toString(Qt::ISODate);
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::DateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return v.toString();
    }
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (!v.isValid())
        return 0;
    if (def().type == FieldType::Currency)
        return qRound64(v.value<Currency>().toDouble());
    if (def().type == FieldType::Double)
        return qRound64(v.toDouble());
    return ConvertToFieldType(FieldDef{.name = name(), .type = FieldType::Int32}, v).toLongLong();
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (!v.isValid())
        return 0.0;
    if (def().type == FieldType::Currency)
        return v.value<Currency>().toDouble();
    return ConvertToFieldType(FieldDef{.name = name(), .type = FieldType::Double}, v).toDouble();
}

Currency Field::asCurrency() const
{
    const QVariant v = value();
    if (!v.isValid())
        return Currency();
    return ConvertToFieldType(FieldDef{.name = name(), .type = FieldType::Currency}, v).value<Currency>();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (!v.isValid())
        return false;
    return ConvertToFieldType(FieldDef{.name = name(), .type = FieldType::Boolean}, v).toBool();
}

QDate Field::asDate() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

QString Field::displayText() const
{
    const auto h = m_table->d->getText.constFind(name().toLower());
    if (h != m_table->d->getText.cend() && *h)
        return (*h)(*m_table, name(), true);
    return asString();
}

QString Field::text() const
{
    const auto h = m_table->d->getText.constFind(name().toLower());
    if (h != m_table->d->getText.cend() && *h)
        return (*h)(*m_table, name(), false);
    return asString();
}

void Field::setValue(const QVariant& value)
{
    auto& d = m_table->d;
    if (d->state != TableState::Edit && d->state != TableState::Insert)
        d->error(tr("Table '%1' is not in edit or insert mode.").arg(d->tableName));
    d->editValues[m_index] = ConvertToFieldType(def(), value);
    d->editModified[m_index] = true;
    Q_EMIT m_table->recordChanged();
}

void Field::setAsCurrency(Currency v)
{
    setValue(QVariant::fromValue(v));
}

void Field::setText(const QString& text)
{
    const auto h = m_table->d->setText.constFind(name().toLower());
    if (h != m_table->d->setText.cend() && *h) {
        (*h)(*m_table, name(), text);
        return;
    }
    setValue(text);
}

void Field::clear()
{
    setValue(QVariant());
}

// --- table routines ---

std::unique_ptr<Table> OpenTable(Database& db, const QString& tableName, const QString& indexName, bool openIt)
{
    auto table = std::make_unique<Table>(&db);
    table->setTableName(tableName);
    table->setIndexName(indexName);
    if (openIt && table->exists())
        table->open();
    return table;
}

std::unique_ptr<Table> CreateTempTableLike(Table& source)
{
    auto table = std::make_unique<Table>(source.database());
    TableDictionary defs = source.dictionary();
    const QString name = TmpFileName();
    defs.tableName = name;
    table->setTableName(name);
    table->setFieldDefs(defs);
    table->createTable();
    table->open();
    return table;
}
