// Receiving on a large file: 100,000 items (BenchItems). Receipts of 1,000 and 10,000 lines read from a
// purchase line file by item code and posted in one transaction, with and without an order holding the
// same lines, timed from the file to the commit; beside each, the same row changes as one script of the
// database's own client (sqlite3 on a copy of the file, committed; psql on the database itself, rolled
// back so that the receipt then meets the same rows). Run on demand, under the shared lock:
//
//     flock /tmp/kvel-bench.lock build/bin/bench_receiving [sqlite|pg]
//
// PostgreSQL runs need KVEL_PG_HOST and KVEL_PG_PORT. The load average is printed with each figure.
#include "BenchItems.h"
#include "Database.h"
#include "Exceptions.h"
#include "ProgramSettings.h"
#include "PurchaseReceiving.h"
#include "RawPrintSettings.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"
#include "TData.h"
#include "TRAWPrinter.h"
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

namespace {

// Sets the posting of a purchase receipt through PurchaseReceiving beside the same row changes run
// as plain SQL by the database's client. main opens the item file, makes the other tables anew,
// seeds a supplier, a defaults row and a user, then calls receive for each size without and with
// an order. receive writes the order and the line file, has runScript time the text from scriptOf,
// and only then times the receipt, so the script must leave the database as it found it. itemOf
// and the quantity 1 + i % 7 keep order, file and script on the same lines.
constexpr qint64 Items = 100000;

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QString load()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    // Keeps the first three fields, the averages over 1, 5 and 15 minutes: "0.52 0.41 0.30 1/812
    // 4242" gives "0.52 0.41 0.30".
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

// Throws on failure, with at most the first 200 characters of the statement before the driver's
// own text.
void exec(Database& db, const QString& sql)
{
    QSqlQuery q(db.connection());
    if (!q.exec(sql))
        throw EDatabaseError(sql.left(200) + QStringLiteral(": ") + q.lastError().text());
}

QString itemOf(qint64 i, int batch)
{
    return BenchItemCode(2 + (i * 104729 + batch * 31) % (Items - 2));
}

// The local address is used only when the variable is not set at all.
QString pgHost()
{
    return qEnvironmentVariable("KVEL_PG_HOST", QStringLiteral("127.0.0.1"));
}

// The row changes of the receipt at cost (each line at its item's recent cost), as SQL: the purchase
// history pushed down by one lot (the two oldest merged), the item's totals, the supplier's, the new
// transaction row; against an order also the order line, the order's amount, the supplier's open orders
// and the item's quantity on order.
QString scriptOf(qint64 lines, int batch, bool withOrder, bool pg)
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const int month = QDate::currentDate().month();
    // The same formula as in receive, which writes the order under this number; the two must
    // change together.
    const double orderNo = 1000 + batch;
    // Gives a numbered column name in its SQL quotes: LastQty and 4 make "LastQty4".
    const auto f = [](const char* stem, int n) { return QStringLiteral("\"%1%2\"").arg(QLatin1String(stem)).arg(n); };
    // PostgreSQL takes no plain 1 for a boolean column; SQLite stores true as 1.
    const QString yes = pg ? QStringLiteral("TRUE") : QStringLiteral("1");
    QString sql;
    // Room for about 1,800 characters a line, 18 million for 10,000 lines, so the text is not
    // moved again and again as it grows.
    sql.reserve(int(lines * 1800));
    sql += QStringLiteral("BEGIN;\n");
    for (qint64 i = 0; i < lines; ++i) {
        const QString item = itemOf(i, batch);
        const qint64 qty = 1 + i % 7;
        const QString key = QStringLiteral("\"Code\" = '%1' AND \"StoreNo\" = 0").arg(item);
        // A subquery, because the supplier's update has no item row to read the cost from. A null
        // cost counts as 0. The script never changes RecentCost, so each use for an item gives the
        // same value.
        const QString cost = QStringLiteral("(SELECT COALESCE(\"RecentCost\", 0) FROM \"KvelItm\" WHERE %1)").arg(key);
        // Selecting from the item row brings its cost along and inserts nothing if the item is not
        // there. Each batch has its own range of 100,000 transaction numbers: batch 1 starts at
        // 2,100,000 and batch 4 at 2,400,000.
        sql += QStringLiteral("INSERT INTO \"KvelItr\" (\"Code\", \"StoreNo\", \"Date\", \"InvTransNo\", \"Reference\", \"Type\", "
                              "\"Quantity\", \"Price\", \"Amount\", \"Supplier\", \"UserName\") "
                              "SELECT \"Code\", 0, '%1', %2, '', 1, %3, COALESCE(\"RecentCost\", 0), COALESCE(\"RecentCost\", 0) * %3, "
                              "'S1', 'ADMIN' FROM \"KvelItm\" WHERE %4;\n")
                   .arg(today)
                   .arg(2000000 + qint64(batch) * 100000 + i)
                   .arg(qty)
                   .arg(key);
        // The month is padded to two digits to complete the column name: March updates
        // MPurchases103. COALESCE lets a column that is still null start from 0, since null plus a
        // number stays null.
        sql += QStringLiteral("UPDATE \"KvelSup\" SET \"TotalInvoice\" = COALESCE(\"TotalInvoice\", 0) + %1 * %2, \"LastInvDate\" = '%3', "
                              "\"LastInvAmt\" = %1 * %2, \"MPurchases1%4\" = COALESCE(\"MPurchases1%4\", 0) + %1 * %2, \"Active\" = %5 "
                              "WHERE \"Code\" = 'S1' AND \"StoreNo\" = 0;\n")
                   .arg(cost)
                   .arg(qty)
                   .arg(today)
                   .arg(month, 2, 10, QLatin1Char('0'))
                   .arg(yes);
        const QString merged = QStringLiteral("(COALESCE(%1, 0) + COALESCE(%2, 0))").arg(f("LastQty", 4), f("LastQty", 5));
        // The merged lot's cost is the average weighted by quantity: 4 at 100 and 6 at 200 make 10
        // at 160. The CASE avoids dividing by zero when both lots are empty.
        QString set = QStringLiteral("\"LastCost5\" = CASE WHEN %1 = 0 THEN 0 ELSE CAST(ROUND((COALESCE(\"LastQty5\", 0) * COALESCE(\"LastCost5\", 0) + "
                                     "COALESCE(\"LastQty4\", 0) * COALESCE(\"LastCost4\", 0)) / %1) AS BIGINT) END, \"LastQty5\" = %1, "
                                     "\"LastPurQty5\" = COALESCE(\"LastPurQty4\", 0) + COALESCE(\"LastPurQty5\", 0)")
                          .arg(merged);
        // Lot 4 takes lot 3, 3 takes 2 and 2 takes 1. The right-hand sides of an UPDATE all read
        // the row as it was before, so the order of the assignments does not matter. Lot 5 keeps
        // its own date, reference and supplier.
        for (int n = 4; n >= 2; --n) {
            for (const char* stem : {"LastQty", "LastCost", "LastPurQty", "LastDate", "LastRefer", "LastSupplier"})
                set += QStringLiteral(", %1 = %2").arg(f(stem, n), f(stem, n - 1));
        }
        // The goods received become lot 1, and the same quantity goes onto the totals, the stock
        // on hand and the month's column.
        set += QStringLiteral(", \"LastQty1\" = %1, \"LastCost1\" = COALESCE(\"RecentCost\", 0), \"LastPurQty1\" = %1, \"LastDate1\" = '%2', "
                              "\"LastRefer1\" = '', \"LastSupplier1\" = 'S1', \"TotalQtyBought\" = COALESCE(\"TotalQtyBought\", 0) + %1, "
                              "\"QtyOnHand\" = COALESCE(\"QtyOnHand\", 0) + %1, \"LastDateBought\" = '%2', \"Supplier\" = 'S1', "
                              "\"MQtyBought1%3\" = COALESCE(\"MQtyBought1%3\", 0) + %1, \"Active\" = %4")
                   .arg(qty)
                   .arg(today)
                   .arg(month, 2, 10, QLatin1Char('0'))
                   .arg(yes);
        if (withOrder)
            set += QStringLiteral(", \"QtyOrdered\" = COALESCE(\"QtyOrdered\", 0) - %1").arg(qty);
        // Both texts are put in by one call, so nothing inside the first is taken for a marker of
        // the second.
        sql += QStringLiteral("UPDATE \"KvelItm\" SET %1 WHERE %2;\n").arg(set, key);
        if (withOrder) {
            // Each order line is received whole: it goes, and its amount comes off the order and the supplier.
            const QString line = QStringLiteral("\"PONumber\" = %1 AND \"StoreNo\" = 0 AND \"ItemCode\" = '%2'").arg(orderNo).arg(item);
            sql += QStringLiteral("UPDATE \"KvelPod\" SET \"Quantity\" = \"Quantity\" - %1 WHERE %2;\n").arg(qty).arg(line);
            sql += QStringLiteral("DELETE FROM \"KvelPod\" WHERE %1 AND \"Quantity\" <= 0;\n").arg(line);
            // 25000 is the price receive writes on each order line, so a line of quantity 3 takes
            // 75,000 off the order here and off the supplier's open orders below.
            sql += QStringLiteral("UPDATE \"KvelPos\" SET \"Amount\" = \"Amount\" - %1 WHERE \"PONumber\" = %2 AND \"StoreNo\" = 0;\n")
                       .arg(25000 * qty)
                       .arg(orderNo);
            sql += QStringLiteral("UPDATE \"KvelSup\" SET \"TotalOrders\" = COALESCE(\"TotalOrders\", 0) - %1 WHERE \"Code\" = 'S1' AND \"StoreNo\" = 0;\n")
                       .arg(25000 * qty);
        }
    }
    // The order's own row goes last, once its lines are gone.
    if (withOrder)
        sql += QStringLiteral("DELETE FROM \"KvelPos\" WHERE \"PONumber\" = %1 AND \"StoreNo\" = 0;\n").arg(orderNo);
    sql += pg ? QStringLiteral("ROLLBACK;\n") : QStringLiteral("COMMIT;\n");
    return sql;
}

// The script run by the database's client: sqlite3 on a copy of the file made now, psql on the database.
qint64 runScript(Database& db, bool pg, const QString& folder, const QString& sql)
{
    QTemporaryFile file;
    file.open();
    file.write(sql.toUtf8());
    // The client opens the file by name while it is still open here, so the buffered text must be
    // on disk first.
    file.flush();
    const QString copy = folder + QStringLiteral("/script.db");
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (pg) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // psql reads the password from this variable instead of asking for it; it is set for the
        // child process only.
        env.insert(QStringLiteral("PGPASSWORD"), ServerAdminPassword());
        p.setProcessEnvironment(env);
    } else {
        // VACUUM INTO refuses a file that already has content, so what an earlier run left must go
        // first.
        QFile::remove(copy);
        // Run before the timer starts, so making the copy is not in the script's time. SQLite does
        // not allow it inside a transaction.
        exec(db, QStringLiteral("VACUUM INTO '%1'").arg(copy));
    }
    // Covers the client's start, its reading of the script and its exit as well as the SQL.
    QElapsedTimer timer;
    timer.start();
    if (pg) {
        // -X leaves out the user's own psql settings. ON_ERROR_STOP makes psql stop with an error
        // code at the first failing statement; otherwise it would carry on and end with 0.
        p.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                         QStringLiteral("-h"), pgHost(), QStringLiteral("-p"), qEnvironmentVariable("KVEL_PG_PORT"),
                                         QStringLiteral("-U"), QStringLiteral("admin"), QStringLiteral("-d"), QStringLiteral("kvel_bench_receiving"),
                                         QStringLiteral("-f"), file.fileName()});
    } else {
        // The program's collations, which the item table's indexes use, from the extension built beside us.
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), QStringLiteral("-cmd"),
                                            QStringLiteral(".load '%1/KvelCollations.so'").arg(QCoreApplication::applicationDirPath()),
                                            copy, QStringLiteral(".read ") + file.fileName()});
    }
    // No time limit: the large scripts may run long.
    p.waitForFinished(-1);
    const qint64 ms = timer.elapsed();
    // With PostgreSQL there is no copy, and the call does nothing.
    QFile::remove(copy);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw Exception(QStringLiteral("the client's script failed"));
    return ms;
}

// One receipt of `lines` lines on the file, against an order of the same lines when withOrder.
qint64 receive(TData& data, qint64 lines, int batch, bool withOrder, const QString& folder, qint64& scriptMs, bool pg)
{
    const double orderNo = 1000 + batch;
    if (withOrder) {
        Database& db = *data.dbKvel;
        db.startTransaction();
        QSqlQuery q(db.connection());
        // The order lines are numbered from 1. Store 0 and the price 25000 stand in the statement,
        // so each row binds four values, in the order of the question marks.
        q.prepare(QStringLiteral("INSERT INTO \"KvelPod\" (\"PONumber\", \"StoreNo\", \"LineNo\", \"ItemCode\", \"Quantity\", \"Price\") VALUES (?, 0, ?, ?, ?, 25000)"));
        for (qint64 i = 0; i < lines; ++i) {
            q.addBindValue(orderNo);
            q.addBindValue(double(i + 1));
            q.addBindValue(itemOf(i, batch));
            q.addBindValue(double(1 + i % 7));
            if (!q.exec())
                throw EDatabaseError(q.lastError().text());
        }
        exec(db, QStringLiteral("INSERT INTO \"KvelPos\" (\"PONumber\", \"StoreNo\", \"SuppCode\", \"Amount\") VALUES (%1, 0, 'S1', 0)").arg(orderNo));
        // Must come before the script: psql works over its own connection and sees only committed
        // rows, and the SQLite copy cannot be made inside a transaction.
        db.commit();
    }
    const QString file = folder + QStringLiteral("/PurItem.Txt");
    {
        // The block closes the file, and so writes it out, before the receipt reads it.
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            throw Exception(f.errorString());
        for (qint64 i = 0; i < lines; ++i)
            f.write((itemOf(i, batch) + QStringLiteral(",%1\r\n").arg(1 + i % 7)).toLatin1());
    }
    // Before the receipt, which changes the database for good: both sides must start from the same
    // rows.
    scriptMs = runScript(*data.dbKvel, pg, folder, scriptOf(lines, batch, withOrder, pg));
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // The answers are queued before the receipt is made: Y for the first question, N for the
    // second.
    user.press('Y').press('N');
    TRAWPrinter printer;
    RawPrintSettings settings;
    QElapsedTimer timer;
    // Started before the receipt object is made, so its setup, the reading of the file and the
    // choice of supplier count along with the posting.
    timer.start();
    PurchaseReceiving receipt(data);
    receipt.SetupFromOrder(withOrder ? QString::number(orderNo) : QString(), true);
    // The file is read only without an order. A count other than the lines written stops the run,
    // so a partly read file gives no figure.
    if (!withOrder && receipt.ImportLineFile(file, false) != lines)
        throw Exception(QStringLiteral("the file was not read whole"));
    receipt.ChooseSupplier(QStringLiteral("S1"));
    if (receipt.Post(printer, settings) != ReceivingPostResult::Posted)
        throw Exception(QStringLiteral("not posted: ") + user.requests().last().text);
    return timer.elapsed();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool pg = argc > 1 && qstrcmp(argv[1], "pg") == 0;
    ProgramVariant = 3;
    try {
        const QString folder = QDir::tempPath() + QStringLiteral("/kvel-bench-receiving");
        // Emptied first, so a SQLite run starts without a database left by an earlier one.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const BenchItems items = OpenBenchItemsAt(Items, pg, pg ? QStringLiteral("kvel_bench_receiving") : folder);
        Database& db = *items.db;
        for (const TnxcgTableInfo& info : TableInfo) {
            // The length is passed along, so the name need not end in a zero byte.
            const QString name = QString::fromLatin1(info.tableName.data(), qsizetype(info.tableName.size()));
            // The item table is the one kept, as it holds the items just opened. Every other table
            // is dropped and made again, which clears history, orders and suppliers of an earlier
            // run.
            if (name == QLatin1String(KvelItm::TableName))
                continue;
            if (db.tableExists(name))
                db.dropTable(name);
            db.createTable(info.build(), name);
        }
        // The one supplier, under the code that the script, the order and ChooseSupplier use.
        exec(db, QStringLiteral("INSERT INTO \"KvelSup\" (\"Code\", \"StoreNo\", \"Name\", \"TotalInvoice\", \"TotalOrders\") VALUES ('S1', 0, 'Supplier', 0, 0)"));
        // Puts every item in store 0, where the script's conditions look for it.
        exec(db, QStringLiteral("UPDATE \"KvelItm\" SET \"Type\" = 0, \"StoreNo\" = 0"));
        TData data;
        data.connect(pg ? ConnectionSpec::server(qEnvironmentVariable("KVEL_PG_HOST"), quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT")),
                                                 QStringLiteral("kvel_bench_receiving"))
                        : ConnectionSpec::embedded(folder));
        for (Table* t : {data.DefFile, data.UsrFile, data.ItmFile, data.IcTrn, data.VenFile, data.VYRTrk})
            t->open();
        data.DefFile->append();
        data.DefFile->post();
        // ADMIN is also the name the script writes into its history rows.
        data.UsrFile->append();
        data.UsrFile->setValue(KvelUsr::UserName, QStringLiteral("ADMIN"));
        data.UsrFile->setValue(KvelUsr::ItmModify, true);
        data.UsrFile->setValue(KvelUsr::SupModify, true);
        data.UsrFile->post();
        int batch = 0;
        for (const qint64 lines : {qint64(1000), qint64(10000)}) {
            for (const bool withOrder : {false, true}) {
                qint64 script = 0;
                // The batch runs from 1 to 4, so each receipt has its own order number and its own
                // spread of items; the receipts against an order use 1002 and 1004.
                const qint64 ms = receive(data, lines, ++batch, withOrder, folder, script, pg);
                // The ratio is the receipt's time over the script's: 3,000 ms against 1,500 ms is
                // 2.00. A script time of 0 counts as 1 ms, to avoid dividing by zero.
                out() << (pg ? "pg" : "sqlite") << ": " << lines << " lines" << (withOrder ? " against an order" : " from the file")
                      << ": " << ms << " ms; client script " << script << " ms, ratio "
                      << QString::number(double(ms) / double(std::max<qint64>(script, 1)), 'f', 2) << " (load " << load() << ")"
                      << Qt::endl;
            }
        }
    } catch (const Exception& e) {
        out() << "failed: " << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
