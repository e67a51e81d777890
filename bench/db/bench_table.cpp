// Speed and memory of the table cursor on the items table (KvelItm, 146 fields): open and First, Next
// through every record, FindKey, FindNearest, a range of 100 records, RecordCount, moves by row number
// at growing distances from the top, and the grid model's first screen and jumps; beside it the same
// rows and columns in the same order read by keyset pages through SQLite's C API, or through libpq on the
// server. The items table is built once per row count and engine and kept for the next run (BenchItems).
#include "BenchItems.h"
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
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// Number of FindKey and of FindNearest calls; the printed times are divided by it.
constexpr int Searches = 2000;
// Rows read for one simulated grid screen, and the distance between neighbouring screens.
constexpr int ScreenRows = 40;

// Resident memory of this process in kB, from Linux's status file. A line "VmRSS:   20480 kB"
// loses its six-character label and yields 20480. The result is 0 where the file cannot be opened
// or has no such line.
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

// Goes through nanoseconds to keep fractions, which the per-search times need; elapsed() would
// give whole milliseconds.
double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The same rows and columns in the same order, read by keyset pages through SQLite's C API.
double cApiRead(const QString& file, int pageRows, qint64* count)
{
    // Uses a read-only connection of its own. Opening and preparing happen before the timer
    // starts, so only stepping, reading and binding are measured.
    sqlite3* h = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    const TableDictionary dict = *GetTableDictionary(QLatin1String(KvelItm::TableName));
    QStringList cols{QStringLiteral("\"_rid\"")};
    for (const FieldDef& f : dict.fields)
        cols << SqlDialect::quote(f.name);
    const QByteArray firstSql = ("SELECT " + cols.join(u',') + " FROM \"KvelItm\" ORDER BY \"Code\", \"StoreNo\", \"_rid\" LIMIT "
                                 + QString::number(pageRows)).toUtf8();
    // The row comparison goes key by key from the left, so a page starts right after the last row
    // read, with "_rid" deciding between equal keys. Unlike OFFSET, it does not walk over the
    // earlier rows again.
    const QByteArray nextSql = ("SELECT " + cols.join(u',')
                                + " FROM \"KvelItm\" WHERE (\"Code\", \"StoreNo\", \"_rid\") > (?, ?, ?) ORDER BY \"Code\", "
                                  "\"StoreNo\", \"_rid\" LIMIT " + QString::number(pageRows)).toUtf8();
    sqlite3_stmt* first = nullptr;
    sqlite3_stmt* next = nullptr;
    sqlite3_prepare_v2(h, firstSql.constData(), -1, &first, nullptr);
    sqlite3_prepare_v2(h, nextSql.constData(), -1, &next, nullptr);
    // Column 0 of the result is "_rid", so each dictionary field sits one place further on.
    const int codeCol = 1 + dict.fieldIndex(QLatin1String(KvelItm::Code));
    const int storeCol = 1 + dict.fieldIndex(QLatin1String(KvelItm::StoreNo));
    QElapsedTimer timer;
    timer.start();
    qint64 n = 0;
    // The sum makes the loop use each value it reads, and it enters the returned count at the end,
    // so the compiler cannot drop the work.
    qint64 checksum = 0;
    sqlite3_stmt* st = first;
    QByteArray lastCode;
    qint64 lastStore = 0, lastRid = 0;
    // Ends on an empty page: 1000 rows in pages of 512 take queries of 512, 488 and 0 rows.
    for (;;) {
        int got = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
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
            // The key is kept for each row because the loop cannot tell which one ends the page.
            // The text is copied, as SQLite's pointer is valid only until the next step.
            lastRid = sqlite3_column_int64(st, 0);
            lastCode = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, codeCol)));
            lastStore = sqlite3_column_int64(st, storeCol);
        }
        if (got == 0)
            break;
        // On the first turn this resets the opening query, later the paging one. Binding to a
        // statement that has been stepped but not reset is refused by SQLite, so the reset has to
        // precede the binds.
        sqlite3_reset(st);
        st = next;
        sqlite3_bind_text(st, 1, lastCode.constData(), int(lastCode.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, lastStore);
        sqlite3_bind_int64(st, 3, lastRid);
    }
    const double t = ms(timer);
    // Both statements are finalized first, since sqlite3_close refuses a connection that still has
    // open ones.
    sqlite3_finalize(first);
    sqlite3_finalize(next);
    sqlite3_close(h);
    *count = n + (checksum == -1 ? 1 : 0);
    return t;
}

// The same rows and columns in the same order, read by keyset pages through libpq on the server.
double libpqRead(const QString& dbName, const SqlDialect& dialect, int pageRows, qint64* count)
{
    PGconn* conn = PQconnectdb(BenchConnInfo(dbName).constData());
    if (PQstatus(conn) != CONNECTION_OK)
        qFatal("libpq: %s", PQerrorMessage(conn));
    const TableDictionary dict = *GetTableDictionary(QLatin1String(KvelItm::TableName));
    QStringList cols{QStringLiteral("\"_rid\"")};
    for (const FieldDef& f : dict.fields)
        cols << dialect.selectColumn(f);
    // The index "By Item Code" is unique, so its two keys alone page through the rows, in its own order
    // (collations and nulls first as the index is made), and each page is a seek in the index.
    const IndexDef* byCode = nullptr;
    // The dictionary has to contain this index, as the pointer is used below without a further
    // test.
    for (const IndexDef& x : dict.indexes)
        if (x.name == QLatin1String(KvelItm::ByItemCode))
            byCode = &x;
    QStringList orderKeys, seekKeys;
    for (const IndexKeyField& k : byCode->keys) {
        const FieldDef& f = dict.fields[dict.fieldIndex(k.field)];
        orderKeys << dialect.keyColumn(f, k.compare);
        // Only text keys get a collation, as PostgreSQL rejects COLLATE on a number. The
        // comparison must follow the same order as ORDER BY, or pages would skip or repeat rows.
        seekKeys << SqlDialect::quote(f.name) + (SqlDialect::isText(f.type) ? SqlDialect::collate(k.compare) : QString());
    }
    const QString order = QStringLiteral(" ORDER BY ") + orderKeys.join(u',') + QStringLiteral(" LIMIT ")
        + QString::number(pageRows);
    const QByteArray firstSql = (QStringLiteral("SELECT ") + cols.join(u',') + QStringLiteral(" FROM \"KvelItm\"")
                                 + order).toUtf8();
    // The two parameters are filled with code and store in that order, so the index has to consist
    // of exactly these two keys.
    const QByteArray nextSql = (QStringLiteral("SELECT ") + cols.join(u',') + QStringLiteral(" FROM \"KvelItm\" WHERE (")
                                + seekKeys.join(u',') + QStringLiteral(") > ($1, $2)") + order).toUtf8();
    const int codeCol = 1 + dict.fieldIndex(QLatin1String(KvelItm::Code));
    const int storeCol = 1 + dict.fieldIndex(QLatin1String(KvelItm::StoreNo));
    QElapsedTimer timer;
    timer.start();
    qint64 n = 0, checksum = 0;
    QByteArray lastCode, lastStore;
    for (bool first = true;; first = false) {
        // Built anew each turn because assigning the last keys can move their buffers. Parameters
        // and results both travel as text, so a key goes back to the server just as it came.
        const char* params[2] = {lastCode.constData(), lastStore.constData()};
        PGresult* r = first ? PQexec(conn, firstSql.constData())
                            : PQexecParams(conn, nextSql.constData(), 2, nullptr, params, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            qFatal("libpq: %s", PQerrorMessage(conn));
        const int got = PQntuples(r);
        for (int row = 0; row < got; ++row)
            for (int c = 0; c < cols.size(); ++c)
                checksum += PQgetlength(r, row, c);
        n += got;
        // The keys are copied out of the result before PQclear frees it.
        if (got > 0) {
            lastCode = PQgetvalue(r, got - 1, codeCol);
            lastStore = PQgetvalue(r, got - 1, storeCol);
        }
        PQclear(r);
        // A short page is the last one: 1000 rows take two queries, while 1024 take three, the
        // third being empty.
        if (got < pageRows)
            break;
    }
    const double t = ms(timer);
    PQfinish(conn);
    *count = n + (checksum == -1 ? 1 : 0);
    return t;
}

}  // namespace

// Runs its measurements in a fixed order on one cursor, items: full walks, searches, a range, the
// count, then the grid model and the sorted order. The model reads through that same cursor, so a
// step that sets a range or a sort order affects the ones after it. Only the moves by row number
// open fresh cursors.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Line buffering lets each result appear as soon as it is measured, even into a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qint64 rows = 100000;
    bool pg = false;
    bool movesOnly = false;  // --moves: only the moves by row number (a quick look while working on them)
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--pg")
            pg = true;
        else if (QByteArray(argv[i]) == "--moves")
            movesOnly = true;
        else
            rows = QByteArray(argv[i]).toLongLong();
    }
    // Taken before the table is opened, as the base for the memory line at the end.
    const qint64 rssStart = rssKb();
    BenchItems bench = OpenBenchItems(rows, pg);
    std::unique_ptr<Database>& db = bench.db;
    const qint64 rssOpen = rssKb();
    std::printf("engine %s, %lld items, 146 fields\n", pg ? "PostgreSQL" : "SQLite", qlonglong(rows));

    // One reading first, so that both readings below find the file in the page cache.
    // The plain reading of every row, through the engine's own client library.
    auto plainRead = [&](qint64* count) {
        return pg ? libpqRead(bench.serverDbName, db->dialect(), 512, count) : cApiRead(bench.sqliteFile, 512, count);
    };
    qint64 plainCount = 0;
    if (!movesOnly)
        plainRead(&plainCount);
    QElapsedTimer t;
    t.start();
    auto items = OpenTable(*db, QLatin1String(KvelItm::TableName), QLatin1String(KvelItm::ByItemCode), true);
    items->first();
    std::printf("open and First             %9.3f ms\n", ms(t));

    // Each reading runs three times and the best time counts: the machine is shared.
    qint64 n = 0, checksum = 0;
    // Starts above any real timing, so the first round always replaces it.
    double moveMs = 1e300, nextMs = 1e300, cMs = 1e300;
    const int fieldCount = items->fieldCount();
    // No round with --moves, one above 100000 rows, otherwise three; the default of 100000 still
    // gets three.
    for (int round = 0; round < (movesOnly ? 0 : rows > 100000 ? 1 : 3); ++round) {
        t.restart();
        n = 0;
        for (items->first(); !items->eof(); items->next())
            ++n;
        moveMs = std::min(moveMs, ms(t));
        t.restart();
        n = 0;
        // Reads each field besides moving, so the difference from the walk above is the cost of
        // fetching the values.
        for (items->first(); !items->eof(); items->next(), ++n)
            for (int f = 0; f < fieldCount; ++f)
                checksum += items->field(f).value().isValid() ? 1 : 0;
        nextMs = std::min(nextMs, ms(t));
        // The plain reading runs in the same rounds as the cursor walks. In the printed ratio,
        // 2.00 means that the cursor took twice as long.
        cMs = std::min(cMs, plainRead(&plainCount));
    }
    if (!movesOnly) {
        // The lower bound of 1 avoids dividing by zero when no record was met. 250 ms over 100000
        // records print as 2.50 us.
        std::printf("Next through %lld records (full records read)  %9.3f ms (%.2f us per record)\n", qlonglong(n), moveMs,
                    moveMs * 1000 / double(std::max<qint64>(n, 1)));
        std::printf("Next through %lld records, every field's value  %9.3f ms (%.2f us per record)\n", qlonglong(n), nextMs,
                    nextMs * 1000 / double(std::max<qint64>(n, 1)));
        std::printf("%s keyset reading of the same records (%lld)  %9.3f ms; cursor Next / plain = %.2f, with every "
                    "field's value = %.2f\n",
                    pg ? "libpq" : "C API", qlonglong(plainCount), cMs, moveMs / cMs, nextMs / cMs);
    }

    // Moves by row number at growing distances from the top, each from a fresh cursor (nothing met
    // before to start from): the cost should not grow with the distance.
    for (const double at : {0.0, 0.1, 0.5, 0.9, 1.0}) {
        auto fresh = OpenTable(*db, QLatin1String(KvelItm::TableName), QLatin1String(KvelItm::ByItemCode), true);
        // Row numbers start at 0, so 100 % would land one past the end without the limit: 100000
        // becomes 99999.
        const qint64 row = std::min<qint64>(rows - 1, qint64(double(rows) * at));
        // Restarted after the cursor is opened, so only the move is timed.
        t.restart();
        if (at == 1.0)
            fresh->last();
        else
            fresh->moveToRow(row);
        std::printf("%s %3.0f %% (row %lld)  %9.3f ms (%s)\n", at == 1.0 ? "Last                 " : "move to row number at",
                    at * 100, qlonglong(row), ms(t), qPrintable(fresh->value(QLatin1String(KvelItm::Code)).toString()));
    }
    if (movesOnly)
        return 0;

    // The fixed seed repeats the same searches on each run.
    QRandomGenerator rnd(7);
    t.restart();
    int found = 0;
    // The numbers stay below rows and the store is 0, as in the generated items, so each search
    // should hit; a lower found count points to a fault in the table or the search.
    for (int i = 0; i < Searches; ++i)
        found += items->findKey({BenchItemCode(rnd.bounded(rows)), 0}) ? 1 : 0;
    std::printf("FindKey                    %9.4f ms each (%d of %d found)\n", ms(t) / Searches, found, Searches);
    t.restart();
    // Seven characters leave out the last two digits: C00012345 becomes C000123, a start shared by
    // up to 100 codes.
    for (int i = 0; i < Searches; ++i)
        items->findNearest({BenchItemCode(rnd.bounded(rows)).left(7)});
    std::printf("FindNearest (partial key)  %9.4f ms each\n", ms(t) / Searches);

    t.restart();
    // With 100000 rows the range runs from C00033333 to C00033432, both ends included. A table of
    // fewer than about 150 rows ends before the range does and gives fewer than 100 records.
    const qint64 start = rows / 3;
    items->setRange({BenchItemCode(start)}, {BenchItemCode(start + 99)});
    qint64 inRange = 0;
    for (items->first(); !items->eof(); items->next())
        ++inRange;
    std::printf("SetRange of 100 and walk   %9.3f ms (%lld records)\n", ms(t), qlonglong(inRange));
    // Lifts the range so that the count and the model below work on the whole table.
    items->cancelRange();

    t.restart();
    const qint64 count = items->recordCount();
    std::printf("RecordCount                %9.3f ms (%lld)\n", ms(t), qlonglong(count));

    const qint64 rssBeforeModel = rssKb();
    // Gets a plain pointer to the cursor; being declared after items, the model is destroyed
    // before it.
    TableModel model(items.get());
    model.setColumns({QLatin1String(KvelItm::Code), QLatin1String(KvelItm::Description1),
                      QLatin1String(KvelItm::Barcode), QLatin1String(KvelItm::Category1),
                      QLatin1String(KvelItm::RegularPrice), QLatin1String(KvelItm::SalePrice),
                      QLatin1String(KvelItm::MinimumQty), QLatin1String(KvelItm::Location)});
    // Asks for each cell of one screen as a grid would when painting, stopping at the last row.
    auto screen = [&](int top) {
        QString last;
        for (int r = top; r < top + ScreenRows && r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                last = model.data(model.index(r, c)).toString();
        return last;
    };
    t.restart();
    // The row count is part of the first screen's time, and the later positions are derived from
    // it.
    const int modelRows = model.rowCount();
    screen(0);
    std::printf("model: first screen        %9.3f ms (%d rows, 8 columns)\n", ms(t), modelRows);
    t.restart();
    screen(modelRows / 2);
    std::printf("model: middle of the table %9.3f ms\n", ms(t));
    t.restart();
    // Starting at 1 continues right below the middle screen already read; the 50 screens cover
    // 2000 adjoining rows.
    for (int s = 1; s <= 50; ++s)
        screen(modelRows / 2 + s * ScreenRows);
    std::printf("model: scrolling on from the middle %9.3f ms per screen\n", ms(t) / 50);
    t.restart();
    screen(modelRows - ScreenRows);
    std::printf("model: end of the table    %9.3f ms\n", ms(t));
    // Not timed: it reads a screen at every 1000th row, at most 200 of them, so the last memory
    // figure includes whatever paging leaves behind.
    for (int top = 0; top < 200000 && top < modelRows; top += 1000)
        screen(top);

    // The same under an order no index serves (a grid's column sort).
    t.restart();
    // Set on the cursor under the model, with the timer already running, so the cost of changing
    // the order counts towards the first sorted screen.
    items->setSortOrder({{.field = QLatin1String(KvelItm::Location)}, {.field = QLatin1String(KvelItm::Code)}});
    screen(0);
    std::printf("sorted: first screen       %9.3f ms\n", ms(t));
    t.restart();
    // Multiplying before dividing keeps the integer result exact: 100000 rows give row 80000.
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
    // Has to be read while the cursor is still on the middle row, because first() below moves it
    // away.
    const QString location = items->value(QLatin1String(KvelItm::Location)).toString();
    t.restart();
    items->first();
    // Searches for the first three characters in lower case, so a stored upper-case letter matches
    // only when case is ignored.
    const bool located = items->locate(QLatin1String(KvelItm::Location), {location.left(3).toLower()},
                                       {.caseInsensitive = true, .partialKey = true});
    std::printf("sorted: locate by the start of the sorted column, ignoring case %9.3f ms (%s)\n", ms(t),
                located ? "found" : "not found");
    t.restart();
    items->first();
    // Generated texts begin with one of the listed words or with a letter and a digit, so none
    // starts with "zz" and the time is that of a search without a hit.
    items->locate(QLatin1String(KvelItm::Description1), {QStringLiteral("zz")},
                  {.caseInsensitive = true, .partialKey = true});
    std::printf("sorted: locate on another column (no match) %9.3f ms\n", ms(t));
    items->setSortOrder({});
    std::printf("memory: %lld MB at start, %lld MB open, %lld MB before the model, %lld MB after paging the model\n",
                rssStart / 1024, rssOpen / 1024, rssBeforeModel / 1024, rssKb() / 1024);
    // The sum only counts up from 0, so the exit code is 0; testing it keeps the field reads from
    // being optimized away.
    return checksum == -1 ? 1 : 0;
}
