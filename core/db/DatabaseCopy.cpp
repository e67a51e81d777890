// Moving rows between tables: restructuring a stored table to a new dictionary, and the backup copy
// of every table into a new SQLite file (its rows moved in bulk, BulkCopy.h, inside one read snapshot
// of the source and one transaction of the file).
//
// Restructure rules:
//  (1) the new layout is built beside the old table, filled, and put in its place in one unit of work,
//      so a failure or a stop leaves the old table, its indexes and its data as they were;
//  (2) a field keeps its data when the new layout has a field of the same name (without regard to
//      case); a value that does not fit the new type becomes null, a text is cut to the new size;
//  (3) a new field starts at its default, or empty; a required field that would stay empty gets its
//      default or the type's zero, since the stored column refuses nulls;
//  (4) rows keep their row ids, and the row id sequence never goes back;
//  (5) rows move in chunks by row id, with progress reported between chunks.
#include "DatabasePrivate.h"

#include "BulkCopy.h"
#include "Exceptions.h"
#include "FieldValue.h"
#include "WorkEvents.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QTime>
#include <cmath>
#include <limits>

using namespace DbInternal;

namespace {

// One column of the new layout and where its values come from.
struct ColumnMove {
    FieldDef to;
    std::optional<FieldDef> from;  // nothing: a new field filled with `fill`
    QString sqlExpression;         // the engine's conversion; empty when only the program converts
    QVariant fill;                 // the value a required field gets in place of null
};

// The engine converts the kinds of change that cannot lose more than the rules allow; everything
// else goes through carryValue(). Empty: the program converts.
QString sqlConversion(const SqlDialect& dialect, const FieldDef& from, const FieldDef& to)
{
    const QString col = SqlDialect::quote(from.name);
    const QString cut = QStringLiteral("substr(%1, 1, %2)").arg(col).arg(to.size);
    if (SqlDialect::isText(from.type) && SqlDialect::isText(to.type)) {
        if (to.type == FieldType::ShortString && (from.type == FieldType::BlobMemo || from.size > to.size))
            return cut;
        return col;
    }
    if (from.type == to.type)
        return col;
    if (SqlDialect::isInteger(from.type) && SqlDialect::isInteger(to.type)) {
        const IntegerRange f = integerRangeOf(from.type);
        const IntegerRange t = integerRangeOf(to.type);
        if (t.low <= f.low && f.high <= t.high)
            return col;
        return QStringLiteral("CASE WHEN %1 BETWEEN %2 AND %3 THEN %1 END").arg(col).arg(t.low).arg(t.high);
    }
    if (SqlDialect::isInteger(from.type) && to.type == FieldType::Double)
        return QStringLiteral("CAST(%1 AS %2)").arg(col, dialect.columnType(to));
    return QString();
}

// An SQL expression that is 1 for a row whose value the engine's conversion changes (a text cut, an
// integer outside the new range), else 0; empty when sqlConversion keeps every value.
QString sqlChangedValue(const FieldDef& from, const FieldDef& to)
{
    const QString col = SqlDialect::quote(from.name);
    if (SqlDialect::isText(from.type) && to.type == FieldType::ShortString
        && (from.type == FieldType::BlobMemo || from.size > to.size))
        return QStringLiteral("CASE WHEN length(%1) > %2 THEN 1 ELSE 0 END").arg(col).arg(to.size);
    if (SqlDialect::isInteger(from.type) && SqlDialect::isInteger(to.type)) {
        const IntegerRange f = integerRangeOf(from.type);
        const IntegerRange t = integerRangeOf(to.type);
        if (t.low <= f.low && f.high <= t.high)
            return QString();
        return QStringLiteral("CASE WHEN %1 BETWEEN %2 AND %3 THEN 0 WHEN %1 IS NULL THEN 0 ELSE 1 END")
            .arg(col)
            .arg(t.low)
            .arg(t.high);
    }
    return QString();
}

// The value a required field gets when it would be null: its default, else the type's zero.
QVariant requiredFill(const FieldDef& to)
{
    if (!to.required)
        return QVariant();
    if (to.defaultValue.isValid())
        return to.defaultValue;
    switch (to.type) {
    case FieldType::Boolean: return false;
    case FieldType::ShortString:
    case FieldType::BlobMemo: return QString();
    case FieldType::Currency: return QVariant::fromValue(Currency());
    case FieldType::Double: return 0.0;
    default: return SqlDialect::isInteger(to.type) ? QVariant(qint64(0)) : QVariant();
    }
}

// A bound-free SQL literal of a fill value (a constant of the program: a default or a zero).
QString fillLiteral(const SqlDialect& dialect, const FieldDef& to, const QVariant& fill)
{
    if (!fill.isValid())
        return QString();
    FieldDef f = to;
    const QVariant stored = dialect.toStorage(to, fill);
    switch (to.type) {
    case FieldType::Boolean:
        f.defaultValue = fill.toBool();
        return dialect.defaultLiteral(f);
    case FieldType::ShortString:
    case FieldType::BlobMemo:
        f.defaultValue = stored.toString();
        return dialect.defaultLiteral(f);
    default:
        return stored.toString();
    }
}

// The rows after afterRid, at most limit of them, from one table into another, converted field by
// field by the program. Answers the number of rows and sets lastRid to the last row id moved; adds to
// (*changed)[i], when given, the values of moves[i] that did not survive as they were.
qint64 copyChunkByProgram(const QSqlDatabase& srcDb, const SqlDialect& srcDialect, const QString& srcTable,
                          const QSqlDatabase& dstDb, const SqlDialect& dstDialect, const QString& dstTable,
                          const QList<ColumnMove>& moves, qint64 afterRid, qint64* lastRid, const QString& userText,
                          QList<qint64>* changed = nullptr)
{
    QStringList sourceColumns{SqlDialect::quote(SqlDialect::rowIdColumn())};
    QStringList targetColumns{SqlDialect::quote(SqlDialect::rowIdColumn())};
    QStringList marks{QStringLiteral("?")};
    for (const ColumnMove& m : moves) {
        if (m.from)
            sourceColumns << srcDialect.selectColumn(*m.from);
        targetColumns << SqlDialect::quote(m.to.name);
        marks << QStringLiteral("?");
    }
    QSqlQuery read(srcDb);
    // The PostgreSQL driver reads a forward-only query row by row and loses it when another statement
    // runs on the connection; there the chunk is fetched whole (it is at most CopyChunkRows rows).
    read.setForwardOnly(!srcDialect.isPostgres());
    read.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 > ? ORDER BY %3 LIMIT %4")
                     .arg(sourceColumns.join(QStringLiteral(", ")), SqlDialect::quote(srcTable),
                          SqlDialect::quote(SqlDialect::rowIdColumn()))
                     .arg(CopyChunkRows));
    read.addBindValue(afterRid);
    exec(read, userText);

    QSqlQuery write(dstDb);
    if (!write.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(SqlDialect::quote(dstTable), targetColumns.join(QStringLiteral(", ")),
                                marks.join(QStringLiteral(", ")))))
        fail(userText, write);
    qint64 rows = 0;
    while (read.next()) {
        const qint64 rid = read.value(0).toLongLong();
        write.bindValue(0, rid);
        int source = 1;
        for (int i = 0; i < moves.size(); ++i) {
            const ColumnMove& m = moves[i];
            QVariant value;
            if (m.from) {
                value = srcDialect.fromStorage(*m.from, read.value(source++));
                if (m.from->type != m.to.type || m.from->size != m.to.size) {
                    const CarriedValue carried = carryValue(value, *m.from, m.to);
                    value = carried.value;
                    if (carried.changed && changed)
                        ++(*changed)[i];
                }
            }
            if (!value.isValid())
                value = m.fill;
            write.bindValue(i + 1, dstDialect.toStorage(m.to, value));
        }
        exec(write, userText);
        *lastRid = rid;
        ++rows;
    }
    return rows;
}

// Adds to (*changed)[i] the values of moves[i] that the engine's conversion will change, counted in
// one pass before the rows move.
void countSqlChanges(const QSqlDatabase& db, const QString& table, const QList<ColumnMove>& moves,
                     QList<qint64>* changed, const QString& userText)
{
    QStringList sums;
    QList<int> counted;
    for (int i = 0; i < moves.size(); ++i) {
        if (!moves[i].from)
            continue;
        const QString one = sqlChangedValue(*moves[i].from, moves[i].to);
        if (one.isEmpty())
            continue;
        sums << QStringLiteral("COALESCE(SUM(%1), 0)").arg(one);
        counted << i;
    }
    if (sums.isEmpty())
        return;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM %2").arg(sums.join(QStringLiteral(", ")), SqlDialect::quote(table)));
    exec(q, userText);
    if (q.next())
        for (int k = 0; k < counted.size(); ++k)
            (*changed)[counted[k]] += q.value(k).toLongLong();
}

qint64 rowCount(const QSqlDatabase& db, const QString& table, const QString& userText)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + SqlDialect::quote(table));
    exec(q, userText);
    return q.next() ? q.value(0).toLongLong() : 0;
}

// The rows a server table holds as its statistics tell them (kept by the server's vacuum and analyze),
// for a progress bar only; a table never analyzed is counted.
qint64 serverRowEstimate(const QSqlDatabase& db, const QString& table, const QString& userText)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT reltuples FROM pg_catalog.pg_class WHERE oid = to_regclass(?)"));
    q.addBindValue(SqlDialect::quote(table));
    exec(q, userText);
    const double estimate = q.next() ? q.value(0).toDouble() : -1;
    return estimate >= 0 ? qint64(estimate) : rowCount(db, table, userText);
}

// The last row id of the chunk that starts after afterRid; nothing when the rest fits in one chunk.
std::optional<qint64> chunkEnd(const QSqlDatabase& db, const QString& table, qint64 afterRid, const QString& userText)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %1 > ? ORDER BY %1 LIMIT 1 OFFSET %3")
                  .arg(SqlDialect::quote(SqlDialect::rowIdColumn()), SqlDialect::quote(table))
                  .arg(CopyChunkRows - 1));
    q.addBindValue(afterRid);
    exec(q, userText);
    if (!q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

}  // namespace

namespace DbInternal {

namespace {

// The value in the new field's type; null when it does not convert. Pictures and other values do not
// become one another.
QVariant convertInto(const QVariant& value, const FieldDef& from, const FieldDef& to)
{
    if (!value.isValid())
        return QVariant();
    const bool fromOpaque = from.type == FieldType::BlobGraphic && !SqlDialect::isText(to.type);
    const bool toOpaque = to.type == FieldType::BlobGraphic && !SqlDialect::isText(from.type);
    if (from.type != to.type && (fromOpaque || toOpaque))
        return QVariant();
    try {
        return ConvertToFieldType(to, value);
    } catch (const EConvertError&) {
        return QVariant();
    }
}

bool sameValue(const QVariant& a, const QVariant& b, FieldType type)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    switch (type) {
    case FieldType::Boolean: return a.toBool() == b.toBool();
    case FieldType::Double: return a.toDouble() == b.toDouble();
    case FieldType::Currency: return a.value<Currency>().raw() == b.value<Currency>().raw();
    case FieldType::Date: return a.toDate() == b.toDate();
    case FieldType::Time: return a.toTime() == b.toTime();
    case FieldType::DateTime: {
        const QDateTime x = a.toDateTime();
        const QDateTime y = b.toDateTime();
        return x.date() == y.date() && x.time() == y.time();
    }
    case FieldType::BlobGraphic: return a.toByteArray() == b.toByteArray();
    default: return a.toLongLong() == b.toLongLong();
    }
}

}  // namespace

CarriedValue carryValue(const QVariant& value, const FieldDef& from, const FieldDef& to)
{
    const QVariant carried = convertInto(value, from, to);
    if (!value.isValid())
        return {carried, false};
    const bool fromText = SqlDialect::isText(from.type);
    if (!carried.isValid()) {
        // An empty text in a field that holds no texts was nothing to begin with.
        return {QVariant(), !(fromText && value.toString().trimmed().isEmpty())};
    }
    if (SqlDialect::isText(to.type))  // changed when cut
        return {carried, carried.toString().trimmed() != ValueAsText(value).trimmed()};
    if (fromText)  // a text that reads as the new type keeps its meaning
        return {carried, false};
    return {carried, !sameValue(convertInto(carried, to, from), value, from.type)};
}

qint64 rowIdSequence(const QSqlDatabase& db, const SqlDialect& dialect, const QString& tableName)
{
    const QString userText = tr("Cannot read the data dictionary of table %1").arg(tableName);
    QSqlQuery q(db);
    if (dialect.isPostgres())
        q.prepare(QStringLiteral("SELECT GREATEST(COALESCE(pg_sequence_last_value(pg_get_serial_sequence(?, '_rid')), 0), "
                                 "COALESCE((SELECT MAX(\"_rid\") FROM %1), 0))")
                      .arg(SqlDialect::quote(tableName)));
    else
        q.prepare(QStringLiteral("SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = ?), 0), "
                                 "COALESCE((SELECT MAX(\"_rid\") FROM %1), 0))")
                      .arg(SqlDialect::quote(tableName)));
    q.addBindValue(dialect.isPostgres() ? SqlDialect::quote(tableName) : tableName);
    exec(q, userText);
    return q.next() ? q.value(0).toLongLong() : 0;
}

void raiseRowIdSequence(const QSqlDatabase& db, const SqlDialect& dialect, const QString& tableName, qint64 value)
{
    if (value <= 0)
        return;
    const QString userText = tr("Cannot restructure table %1").arg(tableName);
    QSqlQuery q(db);
    if (dialect.isPostgres()) {
        q.prepare(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, '_rid'), ?)"));
        q.addBindValue(SqlDialect::quote(tableName));
        q.addBindValue(value);
        exec(q, userText);
        return;
    }
    q.prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = ?"));
    q.addBindValue(value);
    q.addBindValue(tableName);
    exec(q, userText);
    if (q.numRowsAffected() == 0) {
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"));
        insert.addBindValue(tableName);
        insert.addBindValue(value);
        exec(insert, userText);
    }
}

}  // namespace DbInternal

RestructureReport Database::restructureTable(const QString& tableName, const TableDictionary& expected,
                                            const ProgressFn& progress)
{
    const QString userText = tr("Cannot restructure table %1").arg(tableName);
    checkDictionary(expected, tableName);
    const std::optional<TableDictionary> stored = storedDictionary(tableName);
    if (!stored)
        fail(tr("Table %1 does not exist.").arg(tableName));
    if (tableMatches(tableName, expected))
        return {};

    // The columns really stored, typed by the catalogue where it knows them.
    QList<FieldDef> sourceFields = physicalFields(d->db, d->dialect, tableName);
    for (FieldDef& f : sourceFields)
        if (const FieldDef* known = stored->field(f.name))
            f = *known;
    const auto sourceField = [&sourceFields](const QString& name) -> std::optional<FieldDef> {
        for (const FieldDef& f : sourceFields)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return f;
        return std::nullopt;
    };

    QList<ColumnMove> moves;
    bool programConverts = false;
    for (const FieldDef& to : expected.fields) {
        ColumnMove m{.to = to, .from = sourceField(to.name), .sqlExpression = {}, .fill = requiredFill(to)};
        if (m.from) {
            m.sqlExpression = sqlConversion(d->dialect, *m.from, to);
            programConverts = programConverts || m.sqlExpression.isEmpty();
        } else if (!m.fill.isValid() || to.defaultValue.isValid()) {
            continue;  // the column's default, or null
        }
        moves.append(m);
    }

    UnitOfWork work(*d, userText);
    const QString newTable = HiddenPrefix + QStringLiteral("_new_") + tableName;
    if (tableExists(newTable))
        exec(d->db, QStringLiteral("DROP TABLE ") + SqlDialect::quote(newTable), userText);
    exec(d->db, createTableSql(d->dialect, expected, newTable), userText);

    const qint64 total = rowCount(d->db, tableName, userText);
    QList<qint64> changed(moves.size(), 0);
    if (!programConverts)
        countSqlChanges(d->db, tableName, moves, &changed, userText);
    qint64 done = 0;
    if (progress && !progress(done, total))
        throw EAbort();
    qint64 afterRid = std::numeric_limits<qint64>::min();
    for (;;) {
        if (programConverts) {
            const qint64 rows = copyChunkByProgram(d->db, d->dialect, tableName, d->db, d->dialect, newTable, moves,
                                                   afterRid, &afterRid, userText, &changed);
            done += rows;
            if (rows < CopyChunkRows)
                break;
        } else {
            const std::optional<qint64> end = chunkEnd(d->db, tableName, afterRid, userText);
            QStringList targets{SqlDialect::quote(SqlDialect::rowIdColumn())};
            QStringList sources{SqlDialect::quote(SqlDialect::rowIdColumn())};
            for (const ColumnMove& m : moves) {
                targets << SqlDialect::quote(m.to.name);
                QString expr = m.from ? m.sqlExpression : QStringLiteral("NULL");
                const QString fill = fillLiteral(d->dialect, m.to, m.fill);
                if (!fill.isEmpty())
                    expr = QStringLiteral("COALESCE(%1, %2)").arg(expr, fill);
                sources << expr;
            }
            QSqlQuery insert(d->db);
            insert.prepare(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE %5 > ?%6")
                               .arg(SqlDialect::quote(newTable), targets.join(QStringLiteral(", ")),
                                    sources.join(QStringLiteral(", ")), SqlDialect::quote(tableName),
                                    SqlDialect::quote(SqlDialect::rowIdColumn()),
                                    end ? QStringLiteral(" AND \"_rid\" <= ?") : QString()));
            insert.addBindValue(afterRid);
            if (end)
                insert.addBindValue(*end);
            exec(insert, userText);
            done += qMax(0, insert.numRowsAffected());
            if (!end)
                break;
            afterRid = *end;
        }
        if (progress && !progress(done, total))
            throw EAbort();
    }

    raiseRowIdSequence(d->db, d->dialect, newTable, rowIdSequence(d->db, d->dialect, tableName));
    exec(d->db, QStringLiteral("DROP TABLE ") + SqlDialect::quote(tableName), userText);
    exec(d->db,
         QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(SqlDialect::quote(newTable), SqlDialect::quote(tableName)),
         userText);
    for (const QString& sql : createIndexSql(d->dialect, expected, tableName))
        exec(d->db, sql, userText);
    TableDictionary catalogued = expected;
    catalogued.tableName = tableName;
    writeCatalogueEntry(d->db, tableName, dictionaryToJson(catalogued));
    if (progress && !progress(total, total))
        throw EAbort();
    work.commit();
    notifyChanged(tableName);
    RestructureReport report;
    for (int i = 0; i < moves.size(); ++i)
        if (changed[i] > 0)
            report.append(RestructureChange{.field = moves[i].to.name, .values = changed[i]});
    return report;
}

namespace {

// The rows from which a table's indexes are built with their keys' sort split over helper threads.
constexpr qint64 IndexSortSplitRows = 250000;

// The backup file's connection; removed, and the file with it unless kept, when it goes.
struct BackupTarget {
    QString connectionName;
    QString fileName;
    QSqlDatabase db;
    bool keep = false;

    ~BackupTarget()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        if (!keep) {
            QFile::remove(fileName);
            QFile::remove(fileName + QStringLiteral("-journal"));
        }
    }
};

}  // namespace

void Database::backupTo(const QString& sqliteFile, const ProgressFn& progress, QHash<QString, qint64>* copiedRows,
                        const ProgressFn& rowProgress)
{
    const QString fileText = QDir::toNativeSeparators(sqliteFile);
    if (QFileInfo::exists(sqliteFile))
        fail(tr("The file %1 already exists.").arg(fileText));
    if (d->inTransaction)
        fail(tr("A backup cannot start while a transaction is active."));
    const QString userText = tr("Cannot create the backup file %1").arg(fileText);

    BackupTarget target{.connectionName = d->connectionName + QStringLiteral("-backup"), .fileName = sqliteFile, .db = {}};
    target.db = openSqlite(target.connectionName, sqliteFile, false);
    // Pages of 16 KB before the first table: an item row of a hundred and more fields takes about half a
    // page of 4 KB, so the file is a third smaller, and it is written, indexed and checked in fewer pages.
    // The page cache is set again once the page size is chosen, so that it holds its 64 MB in pages of
    // the new size and spills the loaded rows to the file beyond them.
    exec(target.db, QStringLiteral("PRAGMA page_size = 16384"), userText);
    exec(target.db, QStringLiteral("PRAGMA cache_size = -65536"), userText);
    // The sorts of the index builds on helper threads (see the index builds below).
    exec(target.db, QStringLiteral("PRAGMA threads = 2"), userText);
    const SqlDialect sqlite(DatabaseEngine::SQLite);
    createCatalogueTables(target.db, sqlite);
    // No rollback journal and no sync of its own: the file is new, a failure or a stop removes it whole,
    // and the caller syncs it once when it is complete, before it counts as a copy.
    exec(target.db, QStringLiteral("PRAGMA journal_mode = OFF"), userText);
    exec(target.db, QStringLiteral("PRAGMA synchronous = OFF"), userText);

    // Every read below sees the one snapshot taken by the first of them.
    UnitOfWork snapshot(*d, userText, true);
    exec(target.db, QStringLiteral("BEGIN"), userText);
    const QStringList names = tableNames();
    // The rows to copy, for the progress: counted on SQLite; on the server the statistics' figure, as a
    // count would read every table once more. Each table's figure is replaced by its rows once copied,
    // and the total is never told below the rows done.
    QList<qint64> tableTotals;
    qint64 totalRows = 0;
    qint64 rowsDone = 0;
    if (rowProgress) {
        for (const QString& name : names) {
            tableTotals << (d->dialect.isPostgres() ? serverRowEstimate(d->db, name, userText)
                                                    : rowCount(d->db, name, userText));
            totalRows += tableTotals.last();
        }
        if (!rowProgress(0, totalRows))
            throw EAbort();
    }
    const auto rowsCopied = [&] { return !rowProgress || rowProgress(rowsDone, std::max(totalRows, rowsDone)); };
    if (progress && !progress(0, names.size()))
        throw EAbort();
    std::unique_ptr<BulkSource> bulk;  // made at the first table it reads
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        const QString tableText = tr("Cannot back up table %1").arg(name);
        const TableDictionary dictionary = *storedDictionary(name);
        exec(target.db, createTableSql(sqlite, dictionary, name), tableText);
        qint64 tableRows = 0;
        if (!d->dialect.isPostgres() || serverColumnsAsMade(d->db, dictionary, name)) {
            if (!bulk)
                bulk = std::make_unique<BulkSource>(d->db, d->spec, userText);
            const qint64 before = rowsDone;
            tableRows = bulk->copyTable(dictionary, name, target.db, [&](qint64 rows) {
                rowsDone = before + rows;
                return rowsCopied();
            }, tableText);
        } else {
            // Columns of other types than the dictionary's: the program converts value by value.
            QList<ColumnMove> moves;
            for (const FieldDef& f : dictionary.fields)
                moves.append(ColumnMove{.to = f, .from = f, .sqlExpression = {}, .fill = {}});
            qint64 afterRid = std::numeric_limits<qint64>::min();
            qint64 rows = 0;
            do {
                rows = copyChunkByProgram(d->db, d->dialect, name, target.db, sqlite, name, moves, afterRid,
                                          &afterRid, tableText);
                tableRows += rows;
                rowsDone += rows;
                if (rows > 0 && !rowsCopied())
                    throw EAbort();
            } while (rows == CopyChunkRows);
        }
        if (rowProgress) {
            totalRows += tableRows - tableTotals[i];
            if (!rowsCopied())
                throw EAbort();
        }
        if (copiedRows)
            copiedRows->insert(name, tableRows);
        raiseRowIdSequence(target.db, sqlite, name, rowIdSequence(d->db, d->dialect, name));
        // A large table's indexes are built with a small page cache: SQLite's sort of an index's keys
        // hands each run of keys as large as the cache to a helper thread, which sorts it while the
        // table is read on; with the whole cache the keys make one run, sorted after the read. A
        // smaller table's keys are sorted faster in one run in memory.
        const bool splitSort = tableRows >= IndexSortSplitRows;
        if (splitSort)
            exec(target.db, QStringLiteral("PRAGMA cache_size = -8192"), tableText);
        for (const QString& sql : createIndexSql(sqlite, dictionary, name))
            exec(target.db, sql, tableText);
        if (splitSort)
            exec(target.db, QStringLiteral("PRAGMA cache_size = -65536"), tableText);
        writeCatalogueEntry(target.db, name, dictionaryToJson(dictionary));
        if (progress && !progress(i + 1, names.size()))
            throw EAbort();
    }
    QSqlQuery counters(d->db);
    counters.prepare(QStringLiteral("SELECT table_key, field_key, last_value FROM ") + SqlDialect::quote(AutoIncTable));
    exec(counters, userText);
    QSqlQuery write(target.db);
    write.prepare(QStringLiteral("INSERT INTO %1 (table_key, field_key, last_value) VALUES (?, ?, ?)")
                      .arg(SqlDialect::quote(AutoIncTable)));
    while (counters.next()) {
        for (int c = 0; c < 3; ++c)
            write.bindValue(c, counters.value(c));
        exec(write, userText);
    }
    exec(target.db, QStringLiteral("COMMIT"), userText);
    snapshot.commit();
    target.keep = true;
}

bool TableMatchesDictionary(Database& db, const QString& tableName, const QString& password,
                            const TableDictionary& expected)
{
    return db.tableMatches(tableName, expected);
}

bool RestructureTable(Database& db, const QString& tableName, const QString& password,
                      const TableDictionary& expected, const ProgressFn& progress, RestructureReport* changes)
{
    // Window messages run between the steps, so the windows stay responsive during a long restructure;
    // the user's input waits until the restructure is done.
    WorkEvents events;
    const RestructureReport report = db.restructureTable(tableName, expected, [&](qint64 done, qint64 total) {
        events.run();
        return !progress || progress(done, total);
    });
    if (changes)
        *changes = report;
    return true;
}
