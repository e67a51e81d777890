// The benchmarks' items table; see BenchItems.h.
#include "BenchItems.h"

#include "Collations.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "Table.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStringList>
#include <QTime>
#include <cstdio>
#include <numeric>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// Words of a shop's texts: descriptions, locations, categories.
const QStringList Words = {
    QStringLiteral("Apple"),  QStringLiteral("Bolt"),   QStringLiteral("Cable"),  QStringLiteral("Drill"),
    QStringLiteral("Écrou"),  QStringLiteral("Filter"), QStringLiteral("Glove"),  QStringLiteral("Hinge"),
    QStringLiteral("Ink"),    QStringLiteral("Jar"),    QStringLiteral("Knife"),  QStringLiteral("Lamp"),
    QStringLiteral("Mop"),    QStringLiteral("Nail"),   QStringLiteral("Oil"),    QStringLiteral("Pâte"),
    QStringLiteral("Rope"),   QStringLiteral("Saw"),    QStringLiteral("Tape"),   QStringLiteral("Valve"),
};

// A text of at most size characters whose values differ from row to row: a word and a number, or for a
// short field (a location "B12C") letters and digits.
QString sampleText(int size, QRandomGenerator& rnd)
{
    // Letters and digits take turns, so size 4 gives a text like K3T8.
    if (size <= 6) {
        QString s;
        for (int i = 0; i < size; ++i)
            s += i % 2 == 0 ? QChar(u'A' + rnd.bounded(26)) : QChar(u'0' + rnd.bounded(10));
        return s;
    }
    // Gives texts like "Bolt lamp 4711". The cut comes last, so a short field loses the number
    // first: at size 7 that text becomes "Bolt la", and repeats grow more likely.
    return QStringLiteral("%1 %2 %3")
        .arg(Words.at(rnd.bounded(Words.size())), Words.at(rnd.bounded(Words.size())).toLower())
        .arg(rnd.bounded(100000))
        .left(size);
}

// A stored value of field f of item n, as the dialect stores it.
QVariant sampleValue(const SqlDialect& dialect, const FieldDef& f, qint64 n, QRandomGenerator& rnd)
{
    // The two key fields bypass both the random draws and toStorage. Code comes from n alone and
    // the store is 0 throughout, so a distinct n per row is what keeps the pair unique, and the
    // benchmarks can compute the code of an existing item.
    if (f.name == QLatin1String(KvelItm::Code))
        return BenchItemCode(n);
    if (f.name == QLatin1String(KvelItm::StoreNo))
        return 0;
    QVariant typed;
    // The draws depend on the order of the calls. Both fill functions seed with 42 and go through
    // rows and fields in the same order, so the typed values agree on either engine; only their
    // stored form may differ. An added or dropped draw shifts the values that follow it.
    switch (f.type) {
    case FieldType::Boolean: typed = bool(rnd.bounded(2)); break;
    case FieldType::Byte:
    case FieldType::Int8: typed = qint64(rnd.bounded(100)); break;
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::AutoInc: typed = qint64(rnd.bounded(10000)); break;
    case FieldType::Double: typed = rnd.bounded(1000.0); break;
    case FieldType::Currency: typed = QVariant::fromValue(Currency::fromCents(rnd.bounded(100000))); break;
    case FieldType::Date: typed = QDate(2020, 1, 1).addDays(rnd.bounded(2000)); break;
    case FieldType::Time: typed = QTime(rnd.bounded(24), rnd.bounded(60)); break;
    case FieldType::DateTime: typed = QDateTime(QDate(2020, 1, 1).addDays(rnd.bounded(2000)), QTime(12, 0)); break;
    case FieldType::ShortString: typed = sampleText(f.size, rnd); break;
    case FieldType::BlobMemo: typed = QString(); break;
    case FieldType::BlobGraphic: typed = QVariant(); break;
    }
    return dialect.toStorage(f, typed);
}

// Item n of the i-th row: a permutation n = i * step mod rows, step prime to rows.
qint64 scatterStep(qint64 rows)
{
    // With a step prime to rows, i * step mod rows meets each number from 0 to rows - 1 once. For
    // 100 rows the items come as 0, 19, 38, 57, 76, 95, 14 and so on. When rows is 7919 itself the
    // loop moves on to 7920. A shared factor would repeat some codes and leave others out.
    qint64 step = 7919;
    while (std::gcd(step, rows) != 1)
        ++step;
    return step;
}

// Runs one prepared insert per row through SQLite's C API, with one parameter per dictionary
// field. The table has to exist already and be empty, since the codes start from 0 on each call.
void fillSqlite(Database& db, const TableDictionary& dict, qint64 rows)
{
    QStringList cols, marks;
    for (const FieldDef& f : dict.fields) {
        cols << SqlDialect::quote(f.name);
        marks << QStringLiteral("?");
    }
    const QByteArray sql = (QStringLiteral("INSERT INTO \"KvelItm\" (") + cols.join(u',')
                            + QStringLiteral(") VALUES (") + marks.join(u',') + u')')
                               .toUtf8();
    QRandomGenerator rnd(42);
    const qint64 step = scatterStep(rows);
    // This is the handle under db's own connection, so the inserts below belong to the transaction
    // that db starts and commits.
    sqlite3* h = Collations::sqliteHandle(db.connection());
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr);
    // Without an enclosing transaction SQLite would commit after each insert, which makes a bulk
    // load many times slower.
    db.startTransaction();
    for (qint64 i = 0; i < rows; ++i) {
        const qint64 n = (i * step) % rows;
        for (int c = 0; c < dict.fields.size(); ++c) {
            const QVariant v = sampleValue(db.dialect(), dict.fields[c], n, rnd);
            // Nulls are sorted out first, because the conversions further down would turn them
            // into 0 or an empty text. Parameters count from 1 and fields from 0, hence c + 1.
            if (!v.isValid() || v.isNull()) {
                sqlite3_bind_null(st, c + 1);
            } else if (v.typeId() == QMetaType::Double) {
                sqlite3_bind_double(st, c + 1, v.toDouble());
            } else if (v.typeId() == QMetaType::QString) {
                const QByteArray t = v.toString().toUtf8();
                // SQLITE_TRANSIENT has SQLite take its own copy: t is gone at the end of this
                // branch, before the statement is stepped.
                sqlite3_bind_text(st, c + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            } else {
                // The remaining values go in as integers, a boolean as 0 or 1.
                sqlite3_bind_int64(st, c + 1, v.toLongLong());
            }
        }
        if (sqlite3_step(st) != SQLITE_DONE)
            qFatal("insert failed: %s", sqlite3_errmsg(h));
        // A statement has to be reset before it can be bound and run again. Reset keeps the old
        // bindings, which is harmless here as the field loop binds every parameter anew.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    db.commit();
    // Gathers the statistics SQLite's planner chooses indexes by, so it has to follow the load.
    QSqlQuery(db.connection()).exec(QStringLiteral("ANALYZE"));
}

// A stored value in COPY's text form.
void appendCopyValue(QByteArray& line, const QVariant& v)
{
    // \N is COPY's mark for null. An empty text adds nothing to the line and so stays distinct
    // from null.
    if (!v.isValid() || v.isNull()) {
        line += "\\N";
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool: line += v.toBool() ? "t" : "f"; return;
    // 17 significant digits bring any double back unchanged.
    case QMetaType::Double: line += QByteArray::number(v.toDouble(), 'g', 17); return;
    case QMetaType::LongLong:
    case QMetaType::Int: line += QByteArray::number(v.toLongLong()); return;
    // The stream gets two backslashes: COPY reads them as one, and the bytea input then sees its
    // \x hex form. Bytes 01 FF travel as \\x01ff.
    case QMetaType::QByteArray: line += "\\\\x" + v.toByteArray().toHex(); return;
    default: break;
    }
    // Tab ends a field, newline ends a row and backslash starts an escape, so these must not
    // appear raw within a value. Going byte by byte is fine for UTF-8, whose multi-byte characters
    // contain no ASCII bytes.
    for (char c : v.toString().toUtf8()) {
        switch (c) {
        case '\\': line += "\\\\"; break;
        case '\t': line += "\\t"; break;
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        default: line += c;
        }
    }
}

// Loads over a libpq connection of its own, so the table must already be created and committed
// through db, or COPY would not find it.
void fillServer(Database& db, const TableDictionary& dict, qint64 rows, const QString& dbName)
{
    PGconn* conn = PQconnectdb(BenchConnInfo(dbName).constData());
    if (PQstatus(conn) != CONNECTION_OK)
        qFatal("libpq: %s", PQerrorMessage(conn));
    QStringList cols;
    for (const FieldDef& f : dict.fields)
        cols << SqlDialect::quote(f.name);
    // The column list fixes the order in which the row loop has to write its values.
    const QByteArray copy = ("COPY \"KvelItm\" (" + cols.join(u',') + ") FROM STDIN").toUtf8();
    PGresult* r = PQexec(conn, copy.constData());
    if (PQresultStatus(r) != PGRES_COPY_IN)
        qFatal("COPY: %s", PQerrorMessage(conn));
    PQclear(r);
    QRandomGenerator rnd(42);
    const qint64 step = scatterStep(rows);
    QByteArray chunk;
    for (qint64 i = 0; i < rows; ++i) {
        const qint64 n = (i * step) % rows;
        for (int c = 0; c < dict.fields.size(); ++c) {
            if (c > 0)
                chunk += '\t';
            appendCopyValue(chunk, sampleValue(db.dialect(), dict.fields[c], n, rnd));
        }
        chunk += '\n';
        // Sends the buffer once it exceeds 1 MiB, which bounds memory, and at the last row, so
        // that the remainder goes out too.
        if (chunk.size() > (1 << 20) || i + 1 == rows) {
            if (PQputCopyData(conn, chunk.constData(), int(chunk.size())) != 1)
                qFatal("COPY data: %s", PQerrorMessage(conn));
            chunk.clear();
        }
    }
    // The null argument ends the copy normally; a text there would make it fail. Whether the
    // server accepted the rows shows only in the result fetched next.
    if (PQputCopyEnd(conn, nullptr) != 1)
        qFatal("COPY end: %s", PQerrorMessage(conn));
    r = PQgetResult(conn);
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        qFatal("COPY: %s", PQerrorMessage(conn));
    // No transaction block was opened on this connection, so the copy is committed by now and
    // VACUUM, which refuses to run inside a block, can follow.
    PQclear(r);
    // Settled as the server's own vacuum leaves a table after a load: statistics and the map of
    // pages every reader sees, without which no index alone can answer a reading.
    PQclear(PQexec(conn, "VACUUM (ANALYZE) \"KvelItm\""));
    PQfinish(conn);
}

// Makes the database dbName on the server unless it is there.
void ensureServerDatabase(const QString& dbName)
{
    // A connection needs a database that exists, so the check and the creation go through the
    // server's "postgres" database.
    PGconn* conn = PQconnectdb(BenchConnInfo(QStringLiteral("postgres")).constData());
    if (PQstatus(conn) != CONNECTION_OK)
        qFatal("libpq: %s", PQerrorMessage(conn));
    const QByteArray exists = ("SELECT 1 FROM pg_database WHERE datname = '" + dbName + "'").toUtf8();
    PGresult* r = PQexec(conn, exists.constData());
    const bool there = PQntuples(r) > 0;
    PQclear(r);
    if (!there) {
        // template0 allows an encoding other than that of the server's default template. The
        // quotes keep the name's letter case, so the catalog lookup finds it on the next run.
        const QByteArray create = ("CREATE DATABASE \"" + dbName + "\" TEMPLATE template0 ENCODING 'UTF8'").toUtf8();
        r = PQexec(conn, create.constData());
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            qFatal("CREATE DATABASE: %s", PQerrorMessage(conn));
        PQclear(r);
    }
    PQfinish(conn);
}

}  // namespace

QString BenchItemCode(qint64 n)
{
    // Item 42 becomes C00000042. The zero padding makes text order equal number order up to
    // 99999999; a longer number would sort out of place.
    return QStringLiteral("C%1").arg(n, 8, 10, QLatin1Char('0'));
}

QByteArray BenchConnInfo(const QString& databaseName)
{
    // The program's user and its fixed server password.
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=admin password=47modrun")
        .arg(qEnvironmentVariable("KVEL_PG_HOST", QStringLiteral("127.0.0.1")))
        .arg(qEnvironmentVariableIntValue("KVEL_PG_PORT"))
        .arg(databaseName)
        .toUtf8();
}

BenchItems OpenBenchItems(qint64 rows, bool server)
{
    return OpenBenchItemsAt(rows, server,
                            server ? QStringLiteral("kvel_bench_%1").arg(rows) : QStringLiteral("/tmp/kvel-bench-%1").arg(rows));
}

BenchItems OpenBenchItemsAt(qint64 rows, bool server, const QString& place)
{
    BenchItems out;
    if (server) {
        out.serverDbName = place;
        // Has to come before the Database below, which is given this name to connect to.
        ensureServerDatabase(out.serverDbName);
        out.db = std::make_unique<Database>(
            ConnectionSpec::server(qEnvironmentVariable("KVEL_PG_HOST", QStringLiteral("127.0.0.1")),
                                   quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT")), out.serverDbName));
    } else {
        const QString& folder = place;
        QDir().mkpath(folder);
        // Kept for callers that read the file directly, beside the Database object.
        out.sqliteFile = folder + QStringLiteral("/Kvel.db");
        out.db = std::make_unique<Database>(ConnectionSpec::embedded(folder));
    }
    Database& db = *out.db;
    const TableDictionary dict = *GetTableDictionary(QLatin1String(KvelItm::TableName));
    // An existing table is kept on its row count and layout alone; the values are not compared.
    // After a change to sampleValue or scatterStep, a table built earlier stays in use until it is
    // dropped.
    if (db.tableExists(dict.tableName)) {
        QSqlQuery q(db.connection());
        q.exec(QStringLiteral("SELECT count(*) FROM \"KvelItm\""));
        // A failed count gives -1, which matches no row count asked for and so leads to a rebuild.
        const qint64 stored = q.next() ? q.value(0).toLongLong() : -1;
        // A table of an older layout (its indexes made another way) is built again too.
        if (stored == rows && db.tableMatches(dict.tableName, dict)) {
            std::printf("items table of %lld rows (kept from an earlier run)\n", qlonglong(rows));
            return out;
        }
        std::printf("items table holds %lld rows (%lld asked) or another layout: built again\n", qlonglong(stored),
                    qlonglong(rows));
        db.dropTable(dict.tableName);
    }
    QElapsedTimer t;
    t.start();
    std::printf("building an items table of %lld rows ...\n", qlonglong(rows));
    // Shows the message before the long build even where stdout is buffered in blocks.
    std::fflush(stdout);
    db.createTable(dict);
    if (server)
        fillServer(db, dict, rows, out.serverDbName);
    else
        fillSqlite(db, dict, rows);
    std::printf("built in %.1f s\n", double(t.elapsed()) / 1000);
    return out;
}
