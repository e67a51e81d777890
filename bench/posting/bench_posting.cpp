// The posting engine on a large file: 100,000 items (BenchItems), 1,000 suppliers and 1,000,000 item
// transactions. Purchases of 1,000 and 10,000 lines through PostPurchase(True) in one PostingTransaction,
// with the tracker on and off, beside the same row changes as one script of the database's own client
// in one transaction; and a physical count and the removal of today's purchase on items with 1,000 and
// 100,000 earlier transactions. Run on demand:
//
//     build/bin/bench_posting [sqlite|pg]
//     build/bin/bench_posting [sqlite|pg] lines N    one purchase of N lines, tracker on, for a profiler
//
// PostgreSQL runs need KVEL_PG_HOST and KVEL_PG_PORT (tools/pg-cluster.sh run -- build/bin/bench_posting pg).
// The pristine file is made once (SQLite: $TMPDIR/kvel-bench-posting/pristine; PostgreSQL: the database
// kvel_bench_posting); every run works on fresh copies of it. The load average is printed with each figure.
#include "BenchItems.h"
#include "Database.h"
#include "Exceptions.h"
#include "Posting.h"
#include "ProgramSettings.h"
#include "Schema.h"
#include "TData.h"
#include "Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QTextStream>

#include <ctime>

namespace {

// Items are numbered from 0 to Items - 1. Numbers 0 and 1 are kept for the removal and the count,
// so the purchases and the remaining history draw from 2 upwards through a modulus of Items - 2.
constexpr qint64 Items = 100000;
constexpr qint64 Suppliers = 1000;
// The earlier transactions take the numbers 1 to Rows, and the rows of the client's script start
// 100,000 above that.
constexpr qint64 Rows = 1000000;
// The two items whose earlier transactions the count and the removal meet.
constexpr qint64 ManyRowsItem = 0;   // 100,000 rows
// The row counts of both items come from the literals 100000 and 101000 in rowItemSql, not from
// these constants, so they have to be changed together.
constexpr qint64 FewRowsItem = 1;    // 1,000 rows

// One stream for the whole run, made at the first call. What is written stays in its buffer until
// Qt::endl, which lets main build one output line from several steps.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Keeps the first three fields, the averages over 1, 5 and 15 minutes: "0.52 0.58 0.59 1/467
// 12345" gives "0.52 0.58 0.59". Where the file cannot be opened the figure is "?" and the run
// goes on.
QString load()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

bool postgres(const QString& engine)
{
    return engine == QLatin1String("pg");
}

QString folderFor(const QString& copy)
{
    return QDir::tempPath() + QStringLiteral("/kvel-bench-posting/") + copy;
}

// The names go unquoted into the DROP and CREATE statements of copyPristine, so a copy's name has
// to be a plain lower-case word: "ours" gives kvel_bench_posting_ours.
QString pgName(const QString& copy)
{
    return copy == QLatin1String("pristine") ? QStringLiteral("kvel_bench_posting") : QStringLiteral("kvel_bench_posting_") + copy;
}

QString pgHost()
{
    return qEnvironmentVariable("KVEL_PG_HOST", QStringLiteral("127.0.0.1"));
}

ConnectionSpec specFor(const QString& engine, const QString& copy)
{
    if (postgres(engine))
        return ConnectionSpec::server(pgHost(), quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT")), pgName(copy));
    return ConnectionSpec::embedded(folderFor(copy));
}

// Runs one statement and turns a failure into an exception. The message holds only the first 200
// characters of the SQL, enough to tell the long generated statements apart.
void exec(Database& db, const QString& sql)
{
    QSqlQuery q(db.connection());
    if (!q.exec(sql))
        throw EDatabaseError(sql.left(200) + QStringLiteral(": ") + q.lastError().text());
}

qint64 count(Database& db, const char* table)
{
    QSqlQuery q(db.connection());
    if (!q.exec(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(table))) || !q.next())
        throw EDatabaseError(q.lastError().text());
    return q.value(0).toLongLong();
}

// A connection to a database other than the benchmark's own, because PostgreSQL cannot drop the
// database a session is connected to, nor copy a template that other sessions have open.
std::unique_ptr<Database> pgAdmin()
{
    return std::make_unique<Database>(
        ConnectionSpec::server(pgHost(), quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT")), QStringLiteral("KLBL")));
}

// The item of the i-th earlier transaction: 100,000 on the first item, 1,000 on the second, the rest
// spread over the others.
QString rowItemSql(bool pg)
{
    // Both forms pad the number with zeros to eight digits, so item 0 is C00000000. The result has
    // to match the codes in the item table, or the history would belong to no item.
    const QString code = pg ? QStringLiteral("'C' || lpad((%1)::text, 8, '0')") : QStringLiteral("printf('C%08d', %1)");
    // The server's integers are of 32 bits: the product is taken in 64.
    const QString other = QStringLiteral("2 + (%1 * 7919) % %2").arg(pg ? QStringLiteral("i::bigint") : QStringLiteral("i")).arg(Items - 2);
    // The first 100,000 values of i go to item 0 and the next 1,000 to item 1. The others are
    // scattered by a multiplier: i = 101001 gives 799826919 % 99998 = 42915, plus 2, hence
    // C00042917.
    return QStringLiteral("CASE WHEN i <= 100000 THEN %1 WHEN i <= 101000 THEN %2 ELSE %3 END")
        .arg(code.arg(ManyRowsItem), code.arg(FewRowsItem), code.arg(other));
}

// The pristine file: the items, the other tables of the program, the suppliers and the transactions.
void makePristine(const QString& engine)
{
    const bool pg = postgres(engine);
    // The items object owns the database that db refers to, so it has to stay in scope to the end
    // of the function. It ends there, before copyPristine uses the PostgreSQL database as a
    // template.
    const BenchItems items = OpenBenchItemsAt(Items, pg, pg ? pgName(QStringLiteral("pristine")) : folderFor(QStringLiteral("pristine")));
    Database& db = *items.db;
    // The numbering of the rows, as a shop's file has it: made from the largest number on the file's
    // first numbered row (a scan of the whole file), which every later row takes up from.
    const auto counters = [&db] {
        db.nextAutoInc(QString::fromLatin1(KvelItr::TableName), QString::fromLatin1(KvelItr::InvTransNo));
        db.nextAutoInc(QString::fromLatin1(KvelTrk::TableName), QString::fromLatin1(KvelTrk::TransNo));
    };
    // A finished file is recognised by its row counts alone, and is then reused. After a change to
    // the formulas below that keeps the counts, the old file has to be removed by hand for the
    // change to show.
    if (db.tableExists(QString::fromLatin1(KvelItr::TableName)) && count(db, KvelItr::TableName) == Rows
        && db.tableExists(QString::fromLatin1(KvelSup::TableName)) && count(db, KvelSup::TableName) == Suppliers) {
        // Also done for a reused file, so the scan for the largest number falls here and not into
        // a timed run on a copy.
        counters();
        return;
    }
    out() << "making the pristine " << engine << " file ..." << Qt::endl;
    // The other tables are dropped and made anew, so rows left by an interrupted earlier attempt
    // are not doubled. The item table is passed over because OpenBenchItemsAt has already filled
    // it.
    for (const TnxcgTableInfo& info : TableInfo) {
        const QString name = QString::fromLatin1(info.tableName.data(), qsizetype(info.tableName.size()));
        if (name == QLatin1String(KvelItm::TableName))
            continue;
        if (db.tableExists(name))
            db.dropTable(name);
        db.createTable(info.build(), name);
    }
    // Both fills share one transaction. If it is broken off, neither table holds its rows, the
    // counts above do not match, and the next run starts the fill again.
    db.startTransaction();
    // Either form is a source with one column i running from 1 to the given number, so the INSERT
    // statements below serve both engines. The recursive form adds 1 while i is below the limit,
    // which makes the limit itself the last value.
    const QString series = pg ? QStringLiteral("generate_series(1, %1) AS n(i)")
                              : QStringLiteral("(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) SELECT i FROM n)");
    // The codes run from S1 to S1000, the same range that lineOf and the transactions below pick
    // their suppliers from.
    exec(db, QStringLiteral("INSERT INTO \"KvelSup\" (\"Code\", \"StoreNo\", \"Name\", \"TotalInvoice\") "
                            "SELECT 'S' || i, 0, 'Supplier ' || i, 0 FROM %1")
                 .arg(series.arg(Suppliers)));
    // The dates repeat over 1,800 days, from 2020-01-01 to 2024-12-04, so the earlier transactions
    // lie before the ones the benchmark dates today.
    const QString date = pg ? QStringLiteral("DATE '2020-01-01' + (i % 1800)::int") : QStringLiteral("date('2020-01-01', '+' || (i % 1800) || ' days')");
    // For i = 7 the row has type 2, quantity 3, amount 30000 and supplier S8. The item and date
    // expressions are put in first, in one call: the %08d inside SQLite's printf reads as marker 8
    // to QString::arg, and stays whole only because lower markers remain for the later calls.
    exec(db, QStringLiteral("INSERT INTO \"KvelItr\" (\"Code\", \"StoreNo\", \"Date\", \"InvTransNo\", \"Reference\", \"Type\", "
                            "\"Quantity\", \"Price\", \"Amount\", \"Supplier\") "
                            "SELECT %1, 0, %2, i, 'R' || i, 1 + i % 3, 1 + i % 5, 10000, 10000 * (1 + i % 5), 'S' || (1 + i % %3) FROM %4")
                 .arg(rowItemSql(pg), date)
                 .arg(Suppliers)
                 .arg(series.arg(Rows)));
    db.commit();
    // Gathers the planner's statistics once the rows are committed. They are stored in the
    // database itself, so every copy starts with them.
    exec(db, QStringLiteral("ANALYZE"));
    counters();
}

// Replaces the named copy by a fresh one. On PostgreSQL both statements need the databases free of
// other sessions, so a Workstation on the old copy has to be gone before this is called.
void copyPristine(const QString& engine, const QString& copy)
{
    if (postgres(engine)) {
        const std::unique_ptr<Database> admin = pgAdmin();
        exec(*admin, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(pgName(copy)));
        exec(*admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(pgName(copy), pgName(QStringLiteral("pristine"))));
        return;
    }
    // The old folder goes first because QFile::copy does not overwrite an existing file. This also
    // clears away any journal files left beside the old database.
    QDir(folderFor(copy)).removeRecursively();
    QDir().mkpath(folderFor(copy));
    QFile::copy(folderFor(QStringLiteral("pristine")) + QStringLiteral("/Kvel.db"), folderFor(copy) + QStringLiteral("/Kvel.db"));
}

// The workstation: TData on a copy, with a defaults record and a user.
struct Workstation {
    explicit Workstation(const QString& engine, const QString& copy)
    {
        data.connect(specFor(engine, copy));
        for (Table* t : {data.DefFile, data.UsrFile, data.ItmFile, data.IcTrn, data.VenFile, data.VYRTrk})
            t->open();
        // Without a record here, tracking() would have nothing to edit.
        if (data.DefFile->isEmpty()) {
            data.DefFile->append();
            data.DefFile->post();
        }
        if (data.UsrFile->isEmpty()) {
            data.UsrFile->append();
            data.UsrFile->setValue(KvelUsr::UserName, QStringLiteral("ADMIN"));
            data.UsrFile->setValue(KvelUsr::ItmModify, true);
            data.UsrFile->setValue(KvelUsr::SupModify, true);
            data.UsrFile->post();
        }
        // Both tables have to stand on their record, since tracking() edits the current record of
        // DefFile without looking for it.
        data.DefFile->first();
        data.UsrFile->first();
    }
    void tracking(bool on)
    {
        data.DefFile->edit();
        data.DefFile->setValue(KvelDef::UpdateTracker, on);
        data.DefFile->post();
    }
    TData data;
};

// Line i of a purchase: its item, quantity, price and supplier.
struct Line {
    QString item;
    double qty;
    Currency price;
    QString supplier;
};

Line lineOf(qint64 i, qint64 batch)
{
    return {.item = BenchItemCode(2 + (i * 104729 + batch * 31) % (Items - 2)),
        .qty = double(1 + i % 7),
        .price = Currency::fromCents(100 + i % 900),
        .supplier = QStringLiteral("S%1").arg(1 + (i + batch) % Suppliers)};
}

// Fills a new transaction but does not post it: the row is left in its edit state for PostPurchase
// or PostPhysicalCount, which the caller runs next. The amount is computed in whole raw units, 3
// at 250 cents giving 750 cents. The quantity is cut to an integer for this, so it has to be a
// whole number.
void fillRow(TData& data, const QString& code, const QDate& date, double qty, Currency price, const QString& reference,
    const QString& supplier, int type)
{
    Table& row = *data.IcTrn;
    row.append();
    row.setValue(KvelItr::Code, code);
    row.setValue(KvelItr::Date, date);
    row.setValue(KvelItr::Quantity, qty);
    row.setValue(KvelItr::Price, QVariant::fromValue(price));
    row.setValue(KvelItr::Amount, QVariant::fromValue(Currency::fromRaw(price.raw() * qint64(qty))));
    row.setValue(KvelItr::Reference, reference);
    row.setValue(KvelItr::Supplier, supplier);
    row.setValue(KvelItr::Type, type);
}

// Times all lines within a single PostingTransaction, so the transaction's own cost is spread over
// them. The making of each line by lineOf and fillRow is part of the figure.
qint64 postPurchases(Workstation& w, qint64 lines, qint64 batch)
{
    const QDate today = QDate::currentDate();
    QElapsedTimer timer;
    timer.start();
    PostingTransaction(w.data, [&] {
        for (qint64 i = 0; i < lines; ++i) {
            const Line l = lineOf(i, batch);
            fillRow(w.data, l.item, today, l.qty, l.price, QStringLiteral("B%1-%2").arg(batch).arg(i), l.supplier, 1);
            PostPurchase(true, w.data);
        }
    });
    return timer.elapsed();
}

// The same row changes as SQL: the history pushed down by one lot (the two oldest merged), the item's
// totals, the supplier's, the new row and the tracker's row.
QString scriptOf(qint64 lines, qint64 batch, bool tracking, bool pg)
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // The month picks the column of the monthly totals, padded to two digits: July adds to
    // MQtyBought107 and MPurchases107.
    const int month = QDate::currentDate().month();
    QString sql;
    // Room for about 1,400 characters a line, so the string is not moved again and again as it
    // grows. It is only a capacity, not a limit.
    sql.reserve(int(lines * 1400));
    sql += QStringLiteral("BEGIN;\n");
    // Gives a quoted column name: the stem LastQty and 4 make "LastQty4".
    auto f = [](const QString& stem, int n) { return QStringLiteral("\"%1%2\"").arg(stem).arg(n); };
    for (qint64 i = 0; i < lines; ++i) {
        const Line l = lineOf(i, batch);
        // The joint quantity of lots 4 and 5, with an empty field counting as 0.
        const QString merged = QStringLiteral("(COALESCE(%1,0) + COALESCE(%2,0))").arg(f(QStringLiteral("LastQty"), 4), f(QStringLiteral("LastQty"), 5));
        // The cost of the merged lot is weighted by quantity: 2 at 100 and 3 at 200 give 800 / 5 =
        // 160. A joint quantity of 0 takes the other branch, which avoids a division by zero. An
        // UPDATE reads the old row throughout, so setting LastQty5 here does not disturb the cost
        // formula.
        QString set = QStringLiteral("\"LastCost5\" = CASE WHEN %1 = 0 THEN 0 ELSE CAST(ROUND((COALESCE(\"LastQty5\",0) * \"LastCost5\" + "
                                     "COALESCE(\"LastQty4\",0) * \"LastCost4\") / %1) AS BIGINT) END, \"LastQty5\" = %1, "
                                     "\"LastPurQty5\" = COALESCE(\"LastPurQty4\",0) + COALESCE(\"LastPurQty5\",0)")
                          .arg(merged);
        // Moves lots 1 to 3 into places 2 to 4. Lot 5 is not in the loop, so it keeps its own
        // date, reference and supplier and takes in only the quantities and cost of lot 4.
        for (int n = 4; n >= 2; --n) {
            for (const char* stem : {"LastQty", "LastCost", "LastPurQty", "LastDate", "LastRefer", "LastSupplier"})
                set += QStringLiteral(", %1 = %2").arg(f(QLatin1String(stem), n), f(QLatin1String(stem), n - 1));
        }
        // The purchase itself becomes lot 1, with the same reference form, batch and line number,
        // that postPurchases gives its rows.
        set += QStringLiteral(", \"LastQty1\" = %1, \"LastCost1\" = %2, \"LastPurQty1\" = %1, \"LastDate1\" = '%3', "
                              "\"LastRefer1\" = 'B%4-%5', \"LastSupplier1\" = '%6'")
                   .arg(l.qty)
                   .arg(l.price.raw())
                   .arg(today)
                   .arg(batch)
                   .arg(i)
                   .arg(l.supplier);
        set += QStringLiteral(", \"RecentCost\" = %1, \"TotalQtyBought\" = COALESCE(\"TotalQtyBought\",0) + %2, "
                              "\"QtyOnHand\" = COALESCE(\"QtyOnHand\",0) + %2, \"LastDateBought\" = '%3', \"Supplier\" = '%4', "
                              "\"MQtyBought1%5\" = COALESCE(\"MQtyBought1%5\",0) + %2, \"Active\" = %6")
                   .arg(l.price.raw())
                   .arg(l.qty)
                   .arg(today, l.supplier)
                   .arg(month, 2, 10, QLatin1Char('0'))
                   .arg(pg ? QStringLiteral("TRUE") : QStringLiteral("1"));
        sql += QStringLiteral("UPDATE \"KvelItm\" SET %1 WHERE \"Code\" = '%2' AND \"StoreNo\" = 0;\n").arg(set, l.item);
        // The same integer product as in fillRow, so both ways add equal amounts to the supplier's
        // totals.
        const qint64 amount = l.price.raw() * qint64(l.qty);
        sql += QStringLiteral("UPDATE \"KvelSup\" SET \"TotalInvoice\" = COALESCE(\"TotalInvoice\",0) + %1, \"LastInvDate\" = '%2', "
                              "\"LastInvAmt\" = %1, \"MPurchases1%3\" = COALESCE(\"MPurchases1%3\",0) + %1, \"Active\" = %4 "
                              "WHERE \"Code\" = '%5' AND \"StoreNo\" = 0;\n")
                   .arg(amount)
                   .arg(today)
                   .arg(month, 2, 10, QLatin1Char('0'))
                   .arg(pg ? QStringLiteral("TRUE") : QStringLiteral("1"), l.supplier);
        // The numbers start at 1,100,000, clear of the 1 to 1,000,000 already in the file. The
        // script sets them itself, where the engine's rows get theirs in posting.
        sql += QStringLiteral("INSERT INTO \"KvelItr\" (\"Code\", \"StoreNo\", \"Date\", \"InvTransNo\", \"Reference\", \"Type\", "
                              "\"Quantity\", \"Price\", \"Amount\", \"Supplier\", \"UserName\") VALUES ('%1', 0, '%2', %3, 'B%4-%5', 1, "
                              "%6, %7, %8, '%9', 'ADMIN');\n")
                   .arg(l.item, today)
                   .arg(Rows + 100000 + i)
                   .arg(batch)
                   .arg(i)
                   .arg(l.qty)
                   .arg(l.price.raw())
                   .arg(amount)
                   .arg(l.supplier);
        // Written only with the tracker on, so that the script does the same amount of work as the
        // engine run it is compared with.
        if (tracking)
            sql += QStringLiteral("INSERT INTO \"KvelTrk\" (\"Code\", \"Reference\", \"Description\", \"UserName\") VALUES "
                                  "(411, '%1', 'Item Purchase is added. Reference B%2-%3, Qty %4 x $%5', 'ADMIN');\n")
                       .arg(l.item)
                       .arg(batch)
                       .arg(i)
                       .arg(l.qty)
                       .arg(l.price.toString(2));
    }
    sql += QStringLiteral("COMMIT;\n");
    return sql;
}

qint64 runScript(const QString& engine, const QString& sql)
{
    QTemporaryFile file;
    file.open();
    file.write(sql.toUtf8());
    // The client opens the file by name while it is still open here, so the buffered text has to
    // reach the disk first. The file is deleted when this function returns, after the client has
    // ended.
    file.flush();
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    // The client's start and its connection are part of the time, and weigh more in the script of
    // 1,000 lines than in that of 10,000.
    timer.start();
    if (postgres(engine)) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // psql takes the password from this variable and so does not stop to ask for it.
        env.insert(QStringLiteral("PGPASSWORD"), ServerAdminPassword());
        p.setProcessEnvironment(env);
        // ON_ERROR_STOP, like -bail for sqlite3 below, makes the client end with a non-zero code
        // at the first failed statement. Otherwise a script that had failed halfway would pass for
        // a fast one. The -X keeps a user's own psql settings out of the run.
        p.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                         QStringLiteral("-h"), pgHost(), QStringLiteral("-p"), qEnvironmentVariable("KVEL_PG_PORT"),
                                         QStringLiteral("-U"), QStringLiteral("admin"), QStringLiteral("-d"), pgName(QStringLiteral("script")),
                                         QStringLiteral("-f"), file.fileName()});
    } else {
        // The program's collations, which the item table's indexes use, from the extension built beside us.
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), QStringLiteral("-cmd"),
                                            QStringLiteral(".load '%1/KvelCollations.so'").arg(QCoreApplication::applicationDirPath()),
                                            folderFor(QStringLiteral("script")) + QStringLiteral("/Kvel.db"),
                                            QStringLiteral(".read ") + file.fileName()});
    }
    // Waits without a time limit, since the default of 30 seconds could cut a long script short.
    p.waitForFinished(-1);
    const qint64 ms = timer.elapsed();
    if (p.exitCode() != 0)
        throw Exception(QStringLiteral("the client's script failed"));
    return ms;
}

// A purchase of the item dated today, then (timed) its removal, or a count of the item.
qint64 removeTodaysPurchase(Workstation& w, qint64 item) // microseconds
{
    const QString code = BenchItemCode(item);
    const QDate today = QDate::currentDate();
    PostingTransaction(w.data, [&] {
        fillRow(w.data, code, today, 3, Currency::fromCents(250), QStringLiteral("TODAY"), QStringLiteral("S1"), 1);
        PostPurchase(true, w.data);
    });
    // fillRow sets no number, so the one given in posting is read back from the current row to
    // find the purchase again.
    const qint64 number = w.data.IcTrn->fieldByName(KvelItr::InvTransNo).asInteger();
    // The transaction viewer stands on the row.
    const auto viewer = OpenTable(*w.data.dbKvel, QString::fromLatin1(KvelItr::TableName), QString::fromLatin1(KvelItr::ByItemCode), true);
    // The range covers this item, store 0 and today only, so the search below does not walk
    // through the item's 1,000 or 100,000 earlier rows.
    viewer->setRange({code, 0, today}, {code, 0, today});
    if (!viewer->locate(QString::fromLatin1(KvelItr::InvTransNo), {number}))
        throw Exception(QStringLiteral("today's purchase not found"));
    // Started only now, so the purchase, the opening of the viewer and the search stay out of the
    // figure.
    QElapsedTimer timer;
    timer.start();
    PostingTransaction(w.data, [&] { RemovePurchase(*viewer, w.data); });
    return timer.nsecsElapsed() / 1000;
}

// A count of the item dated yesterday: it sums what moved since (today's purchases), and leaves the
// purchases of today removable, which a count of today would not.
qint64 countItem(Workstation& w, qint64 item, double counted) // microseconds
{
    // Unlike the removal, the filling of the row is within the timed part here.
    QElapsedTimer timer;
    timer.start();
    PostingTransaction(w.data, [&] {
        fillRow(w.data, BenchItemCode(item), QDate::currentDate().addDays(-1), counted, Currency::fromCents(300),
            QStringLiteral("COUNT"), QString(), 4);
        PostPhysicalCount(w.data);
    });
    return timer.nsecsElapsed() / 1000;
}

// The floor under the divisor keeps a time of 0 from causing a division by zero; the result is
// then a huge number. 1500 over 1000 gives "1.50".
QString ratio(double a, double b)
{
    return QString::number(a / std::max(b, 1e-9), 'f', 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ProgramVariant = 1;
    const QStringList args = app.arguments();
    // Anything but pg, a missing argument included, means SQLite.
    const QString engine = args.value(1) == QLatin1String("pg") ? QStringLiteral("pg") : QStringLiteral("sqlite");
    if (postgres(engine) && qEnvironmentVariableIsEmpty("KVEL_PG_PORT")) {
        out() << "KVEL_PG_PORT is not set: run through tools/pg-cluster.sh run --" << Qt::endl;
        return 2;
    }
    try {
        makePristine(engine);
        if (args.value(2) == QLatin1String("lines")) {
            // A missing or unreadable number converts to 0 and is raised to 1.
            const qint64 lines = std::max<qint64>(1, args.value(3).toLongLong());
            copyPristine(engine, QStringLiteral("ours"));
            Workstation w(engine, QStringLiteral("ours"));
            w.tracking(true);
            const QString before = load();
            // std::clock counts the CPU time of this process alone. With PostgreSQL the server's
            // work is not in it, so the gap to the elapsed time shows the waiting.
            const std::clock_t cpu = std::clock();
            const qint64 ms = postPurchases(w, lines, 1);
            const qint64 cpuMs = qint64(double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC);
            out() << engine << " purchase of " << lines << " lines, tracker on: " << ms << " ms (this process's CPU "
                  << cpuMs << " ms), load " << before << Qt::endl;
            return 0;
        }
        out() << engine << ": " << Items << " items, " << Suppliers << " suppliers, " << Rows << " transactions" << Qt::endl;
        QMap<qint64, double> perLine;
        qint64 batch = 0;
        for (const bool tracking : {true, false}) {
            for (const qint64 lines : {1000, 10000}) {
                // Each of the four runs has its own batch number, which shifts the items and
                // suppliers and marks the references.
                ++batch;
                copyPristine(engine, QStringLiteral("ours"));
                copyPristine(engine, QStringLiteral("script"));
                // Declared outside the block because the ratio needs it after the Workstation is
                // gone. The block ends the Workstation before the script runs and before the next
                // round replaces its database.
                qint64 ms = 0;
                {
                    Workstation w(engine, QStringLiteral("ours"));
                    w.tracking(tracking);
                    // Read before the run, so the figure shows what else the machine was doing and
                    // not the load of the run itself.
                    const QString before = load();
                    ms = postPurchases(w, lines, batch);
                    out() << engine << " purchase of " << lines << " lines, tracker " << (tracking ? "on" : "off") << ": " << ms
                          << " ms (" << QString::number(double(ms) / double(lines), 'f', 3) << " ms a line), load " << before;
                }
                // The script is put together before runScript starts its timer, so building the
                // text does not count against the client.
                const QString sql = scriptOf(lines, batch, tracking, postgres(engine));
                const qint64 script = runScript(engine, sql);
                out() << "; client script " << script << " ms, ratio " << ratio(double(ms), double(script)) << Qt::endl;
                // Only the runs with the tracker on enter the closing comparison of 10,000 lines
                // with 1,000.
                if (tracking)
                    perLine[lines] = double(ms) / double(lines);
            }
        }
        out() << "per line at 10,000 / per line at 1,000 (tracker on): " << ratio(perLine[10000], perLine[1000])
              << " (goal 1.2 at most)" << Qt::endl;

        copyPristine(engine, QStringLiteral("ours"));
        Workstation w(engine, QStringLiteral("ours"));
        w.tracking(true);
        QMap<qint64, qint64> removal, counting;
        // All rounds work on the same copy, and the best time of each is kept, which leaves out
        // cold caches and passing disturbances. Each removal takes back the purchase it made,
        // while the counts stay in the file.
        for (int round = 0; round < 5; ++round) {
            for (const qint64 item : {FewRowsItem, ManyRowsItem}) {
                const qint64 r = removeTodaysPurchase(w, item);
                const qint64 c = countItem(w, item, 1000 + round);
                // The first round has to be stored as it is: a new map entry is 0, and std::min
                // would keep that 0 for good.
                removal[item] = round == 0 ? r : std::min(removal[item], r);
                counting[item] = round == 0 ? c : std::min(counting[item], c);
            }
        }
        const auto ms = [](qint64 us) { return QString::number(double(us) / 1000.0, 'f', 2); };
        // The times are in microseconds and shown in milliseconds. The divisor is raised to at
        // least 1 microsecond, so the ratio stays meaningful for a time cut to 0.
        out() << engine << " removal of today's purchase (best of 5): 1,000 rows " << ms(removal[FewRowsItem]) << " ms, 100,000 rows "
              << ms(removal[ManyRowsItem]) << " ms, ratio " << ratio(double(removal[ManyRowsItem]), double(std::max<qint64>(1, removal[FewRowsItem])))
              << "; load " << load() << Qt::endl;
        out() << engine << " physical count (best of 5): 1,000 rows " << ms(counting[FewRowsItem]) << " ms, 100,000 rows "
              << ms(counting[ManyRowsItem]) << " ms, ratio " << ratio(double(counting[ManyRowsItem]), double(std::max<qint64>(1, counting[FewRowsItem])))
              << "; load " << load() << Qt::endl;
    } catch (const Exception& e) {
        // Failures from the database helpers, the client's script and the search for today's
        // purchase end here with their message, and the exit code 1 tells them from the 2 of a
        // missing port.
        out() << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
