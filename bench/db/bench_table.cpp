// Speed and memory of the table cursor on the items table (KvelItm, 146 fields): open and First, Next
// through 100,000 full records, FindKey, FindNearest, a range of 100 records, RecordCount, and the grid
// model's first screen and a jump to the middle; beside it the same rows and columns in the same order
// read through SQLite's C API by keyset pages. The items file is built once per row count in
// /tmp/kvel-bench-<rows> and kept for the next run.
#include "Collations.h"
#include "Database.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "Table.h"
#include "TableModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int ReadRows = 100000;
constexpr int Searches = 2000;
constexpr int ScreenRows = 40;

QString itemCode(qint64 n)
{
    return QStringLiteral("C%1").arg(n, 8, 10, QLatin1Char('0'));
}

qint64 rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// A plausible stored value of field i of item n (stored forms as the dialect writes them).
QVariant sampleValue(const SqlDialect& dialect, const FieldDef& f, qint64 n, QRandomGenerator& rnd)
{
    if (f.name == QLatin1String(KvelItm::Code))
        return itemCode(n);
    if (f.name == QLatin1String(KvelItm::StoreNo))
        return 0;
    QVariant typed;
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
    case FieldType::ShortString:
        typed = QStringLiteral("%1 %2").arg(f.name).arg(rnd.bounded(100000)).left(f.size);
        break;
    case FieldType::BlobMemo: typed = QString(); break;
    case FieldType::BlobGraphic: typed = QVariant(); break;
    }
    return dialect.toStorage(f, typed);
}

// Fills the items table with rows items in a shuffled code order (so that row order is not key order).
void fill(Database& db, qint64 rows)
{
    const TableDictionary dict = *GetTableDictionary(QLatin1String(KvelItm::TableName));
    db.createTable(dict);
    QStringList cols, marks;
    for (const FieldDef& f : dict.fields) {
        cols << SqlDialect::quote(f.name);
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO \"KvelItm\" (") + cols.join(u',') + QStringLiteral(") VALUES (")
        + marks.join(u',') + u')';
    QRandomGenerator rnd(42);
    // A permutation of the codes: n -> (n * step) mod rows with step prime to rows.
    qint64 step = 7919;
    while (std::gcd(step, rows) != 1)
        ++step;
    db.startTransaction();
    if (db.engine() == DatabaseEngine::SQLite) {
        sqlite3* h = Collations::sqliteHandle(db.connection());
        sqlite3_stmt* st = nullptr;
        const QByteArray s = sql.toUtf8();
        sqlite3_prepare_v2(h, s.constData(), int(s.size()), &st, nullptr);
        for (qint64 i = 0; i < rows; ++i) {
            const qint64 n = (i * step) % rows;
            for (int c = 0; c < dict.fields.size(); ++c) {
                const QVariant v = sampleValue(db.dialect(), dict.fields[c], n, rnd);
                if (!v.isValid() || v.isNull())
                    sqlite3_bind_null(st, c + 1);
                else if (v.typeId() == QMetaType::Double)
                    sqlite3_bind_double(st, c + 1, v.toDouble());
                else if (v.typeId() == QMetaType::QString) {
                    const QByteArray t = v.toString().toUtf8();
                    sqlite3_bind_text(st, c + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                } else
                    sqlite3_bind_int64(st, c + 1, v.toLongLong());
            }
            if (sqlite3_step(st) != SQLITE_DONE)
                qFatal("insert failed: %s", sqlite3_errmsg(h));
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    } else {
        QSqlQuery q(db.connection());
        q.prepare(sql);
        for (qint64 i = 0; i < rows; ++i) {
            const qint64 n = (i * step) % rows;
            for (int c = 0; c < dict.fields.size(); ++c)
                q.bindValue(c, sampleValue(db.dialect(), dict.fields[c], n, rnd));
            if (!q.exec())
                qFatal("insert failed");
        }
    }
    db.commit();
    if (db.engine() == DatabaseEngine::PostgreSQL) {
        QSqlQuery q(db.connection());
        q.exec(QStringLiteral("ANALYZE \"KvelItm\""));
    } else {
        QSqlQuery q(db.connection());
        q.exec(QStringLiteral("ANALYZE"));
    }
}

// The same rows and columns in the same order, read by keyset pages through SQLite's C API.
double cApiRead(const QString& file, int pageRows, qint64* count)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    const TableDictionary dict = *GetTableDictionary(QLatin1String(KvelItm::TableName));
    QStringList cols{QStringLiteral("\"_rid\"")};
    for (const FieldDef& f : dict.fields)
        cols << SqlDialect::quote(f.name);
    const QByteArray firstSql = ("SELECT " + cols.join(u',') + " FROM \"KvelItm\" ORDER BY \"Code\", \"StoreNo\", \"_rid\" LIMIT "
                                 + QString::number(pageRows)).toUtf8();
    const QByteArray nextSql = ("SELECT " + cols.join(u',')
                                + " FROM \"KvelItm\" WHERE (\"Code\", \"StoreNo\", \"_rid\") > (?, ?, ?) ORDER BY \"Code\", "
                                  "\"StoreNo\", \"_rid\" LIMIT " + QString::number(pageRows)).toUtf8();
    sqlite3_stmt* first = nullptr;
    sqlite3_stmt* next = nullptr;
    sqlite3_prepare_v2(h, firstSql.constData(), -1, &first, nullptr);
    sqlite3_prepare_v2(h, nextSql.constData(), -1, &next, nullptr);
    const int codeCol = 1 + dict.fieldIndex(QLatin1String(KvelItm::Code));
    const int storeCol = 1 + dict.fieldIndex(QLatin1String(KvelItm::StoreNo));
    QElapsedTimer timer;
    timer.start();
    qint64 n = 0;
    qint64 checksum = 0;
    sqlite3_stmt* st = first;
    QByteArray lastCode;
    qint64 lastStore = 0, lastRid = 0;
    while (n < ReadRows) {
        int got = 0;
        while (n < ReadRows && sqlite3_step(st) == SQLITE_ROW) {
            ++got;
            ++n;
            for (int c = 0; c < cols.size(); ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: checksum += sqlite3_column_int64(st, c); break;
                case SQLITE_FLOAT: checksum += qint64(sqlite3_column_double(st, c)); break;
                case SQLITE_TEXT: checksum += sqlite3_column_bytes(st, c); (void)sqlite3_column_text(st, c); break;
                default: break;
                }
            }
            lastRid = sqlite3_column_int64(st, 0);
            lastCode = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, codeCol)));
            lastStore = sqlite3_column_int64(st, storeCol);
        }
        if (got == 0)
            break;
        sqlite3_reset(st);
        st = next;
        sqlite3_bind_text(st, 1, lastCode.constData(), int(lastCode.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, lastStore);
        sqlite3_bind_int64(st, 3, lastRid);
    }
    const double t = ms(timer);
    sqlite3_finalize(first);
    sqlite3_finalize(next);
    sqlite3_close(h);
    *count = n + (checksum == -1 ? 1 : 0);
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qint64 rows = 100000;
    bool pg = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--pg")
            pg = true;
        else
            rows = QByteArray(argv[i]).toLongLong();
    }
    const qint64 rssStart = rssKb();
    const QString folder = QStringLiteral("/tmp/kvel-bench-%1").arg(rows);
    std::unique_ptr<Database> db;
    if (pg) {
        db = std::make_unique<Database>(ConnectionSpec::server(qEnvironmentVariable("KVEL_PG_HOST"),
                                                               quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT")),
                                                               QStringLiteral("KLBL")));
    } else {
        QDir().mkpath(folder);
        db = std::make_unique<Database>(ConnectionSpec::embedded(folder));
    }
    if (!db->tableExists(QLatin1String(KvelItm::TableName))) {
        QElapsedTimer t;
        t.start();
        std::printf("building %lld items ...\n", qlonglong(rows));
        std::fflush(stdout);
        fill(*db, rows);
        std::printf("built in %.1f s\n", ms(t) / 1000);
    }
    const qint64 rssOpen = rssKb();
    std::printf("engine %s, %lld items, 146 fields\n", pg ? "PostgreSQL" : "SQLite", qlonglong(rows));

    // One reading first, so that both readings below find the file in the page cache.
    if (!pg) {
        qint64 warm = 0;
        cApiRead(folder + QStringLiteral("/Kvel.db"), 512, &warm);
    }
    QElapsedTimer t;
    t.start();
    auto items = OpenTable(*db, QLatin1String(KvelItm::TableName), QLatin1String(KvelItm::ByItemCode), true);
    items->first();
    std::printf("open and First             %9.3f ms\n", ms(t));

    // Each reading runs three times and the best time counts: the machine is shared.
    qint64 n = 0, checksum = 0;
    double moveMs = 1e300, nextMs = 1e300, cMs = 1e300;
    const int fieldCount = items->fieldCount();
    for (int round = 0; round < 3; ++round) {
        t.restart();
        n = 0;
        for (items->first(); !items->eof() && n < ReadRows; items->next())
            ++n;
        moveMs = std::min(moveMs, ms(t));
        t.restart();
        n = 0;
        for (items->first(); !items->eof() && n < ReadRows; items->next(), ++n)
            for (int f = 0; f < fieldCount; ++f)
                checksum += items->field(f).value().isValid() ? 1 : 0;
        nextMs = std::min(nextMs, ms(t));
        if (!pg) {
            qint64 cn = 0;
            cMs = std::min(cMs, cApiRead(folder + QStringLiteral("/Kvel.db"), 512, &cn));
        }
    }
    std::printf("Next through %lld records (full records read)  %9.3f ms (%.2f us per record)\n", qlonglong(n), moveMs,
                moveMs * 1000 / double(std::max<qint64>(n, 1)));
    std::printf("Next through %lld records, every field's value  %9.3f ms (%.2f us per record)\n", qlonglong(n), nextMs,
                nextMs * 1000 / double(std::max<qint64>(n, 1)));
    if (!pg)
        std::printf("C API keyset reading of the same records   %9.3f ms; cursor Next / C API = %.2f, with every "
                    "field's value = %.2f\n",
                    cMs, moveMs / cMs, nextMs / cMs);

    QRandomGenerator rnd(7);
    t.restart();
    int found = 0;
    for (int i = 0; i < Searches; ++i)
        found += items->findKey({itemCode(rnd.bounded(rows)), 0}) ? 1 : 0;
    std::printf("FindKey                    %9.4f ms each (%d of %d found)\n", ms(t) / Searches, found, Searches);
    t.restart();
    for (int i = 0; i < Searches; ++i)
        items->findNearest({itemCode(rnd.bounded(rows)).left(7)});
    std::printf("FindNearest (partial key)  %9.4f ms each\n", ms(t) / Searches);

    t.restart();
    const qint64 start = rows / 3;
    items->setRange({itemCode(start)}, {itemCode(start + 99)});
    qint64 inRange = 0;
    for (items->first(); !items->eof(); items->next())
        ++inRange;
    std::printf("SetRange of 100 and walk   %9.3f ms (%lld records)\n", ms(t), qlonglong(inRange));
    items->cancelRange();

    t.restart();
    const qint64 count = items->recordCount();
    std::printf("RecordCount                %9.3f ms (%lld)\n", ms(t), qlonglong(count));

    const qint64 rssBeforeModel = rssKb();
    TableModel model(items.get());
    model.setColumns({QLatin1String(KvelItm::Code), QLatin1String(KvelItm::Description1),
                      QLatin1String(KvelItm::Barcode), QLatin1String(KvelItm::Category1),
                      QLatin1String(KvelItm::RegularPrice), QLatin1String(KvelItm::SalePrice),
                      QLatin1String(KvelItm::MinimumQty), QLatin1String(KvelItm::Location)});
    auto screen = [&](int top) {
        QString last;
        for (int r = top; r < top + ScreenRows && r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                last = model.data(model.index(r, c)).toString();
        return last;
    };
    t.restart();
    const int modelRows = model.rowCount();
    screen(0);
    std::printf("model: first screen        %9.3f ms (%d rows, 8 columns)\n", ms(t), modelRows);
    t.restart();
    screen(modelRows / 2);
    std::printf("model: middle of the table %9.3f ms\n", ms(t));
    t.restart();
    for (int s = 1; s <= 50; ++s)
        screen(modelRows / 2 + s * ScreenRows);
    std::printf("model: scrolling on from the middle %9.3f ms per screen\n", ms(t) / 50);
    t.restart();
    screen(modelRows - ScreenRows);
    std::printf("model: end of the table    %9.3f ms\n", ms(t));
    for (int top = 0; top < 200000 && top < modelRows; top += 1000)
        screen(top);

    // The same under an order no index serves (a grid's column sort).
    t.restart();
    items->setSortOrder({{.field = QLatin1String(KvelItm::Location)}, {.field = QLatin1String(KvelItm::Code)}});
    screen(0);
    std::printf("sorted: first screen       %9.3f ms\n", ms(t));
    t.restart();
    screen(modelRows * 8 / 10);
    std::printf("sorted: screen at 80 %%     %9.3f ms\n", ms(t));
    t.restart();
    screen(modelRows * 8 / 10 + ScreenRows);
    std::printf("sorted: the next screen    %9.3f ms\n", ms(t));
    t.restart();
    items->moveToRow(modelRows / 2);
    std::printf("sorted: move to row 50 %%   %9.3f ms\n", ms(t));
    t.restart();
    const qint64 middleRow = items->currentRow();
    std::printf("sorted: its row number     %9.3f ms (%lld)\n", ms(t), qlonglong(middleRow));
    const QString location = items->value(QLatin1String(KvelItm::Location)).toString();
    t.restart();
    items->first();
    const bool located = items->locate(QLatin1String(KvelItm::Location), {location.left(3).toLower()},
                                       {.caseInsensitive = true, .partialKey = true});
    std::printf("sorted: locate by the start of the sorted column, ignoring case %9.3f ms (%s)\n", ms(t),
                located ? "found" : "not found");
    t.restart();
    items->first();
    items->locate(QLatin1String(KvelItm::Description1), {QStringLiteral("zz")},
                  {.caseInsensitive = true, .partialKey = true});
    std::printf("sorted: locate on another column (no match) %9.3f ms\n", ms(t));
    items->setSortOrder({});
    std::printf("memory: %lld MB at start, %lld MB open, %lld MB before the model, %lld MB after paging the model\n",
                rssStart / 1024, rssOpen / 1024, rssBeforeModel / 1024, rssKb() / 1024);
    return checksum == -1 ? 1 : 0;
}
