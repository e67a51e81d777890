// Receiving on a large file: 100,000 items (BenchItems). Receipts of 1,000 and 10,000 lines read from a
// purchase line file by item code and posted in one transaction, with and without an order holding the
// same lines, timed from the file to the commit. Run on demand, under the shared lock:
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
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace {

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
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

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

// One receipt of `lines` lines on the file, against an order of the same lines when withOrder.
qint64 receive(TData& data, qint64 lines, int batch, bool withOrder, const QString& folder)
{
    const double orderNo = 1000 + batch;
    if (withOrder) {
        Database& db = *data.dbKvel;
        db.startTransaction();
        QSqlQuery q(db.connection());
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
        db.commit();
    }
    const QString file = folder + QStringLiteral("/PurItem.Txt");
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            throw Exception(f.errorString());
        for (qint64 i = 0; i < lines; ++i)
            f.write((itemOf(i, batch) + QStringLiteral(",%1\r\n").arg(1 + i % 7)).toLatin1());
    }
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    user.press('Y').press('N');
    TRAWPrinter printer;
    RawPrintSettings settings;
    QElapsedTimer timer;
    timer.start();
    PurchaseReceiving receipt(data);
    receipt.SetupFromOrder(withOrder ? QString::number(orderNo) : QString(), true);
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
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const BenchItems items = OpenBenchItemsAt(Items, pg, pg ? QStringLiteral("kvel_bench_receiving") : folder);
        Database& db = *items.db;
        for (const TnxcgTableInfo& info : TableInfo) {
            const QString name = QString::fromLatin1(info.tableName.data(), qsizetype(info.tableName.size()));
            if (name == QLatin1String(KvelItm::TableName))
                continue;
            if (db.tableExists(name))
                db.dropTable(name);
            db.createTable(info.build(), name);
        }
        exec(db, QStringLiteral("INSERT INTO \"KvelSup\" (\"Code\", \"StoreNo\", \"Name\", \"TotalInvoice\", \"TotalOrders\") VALUES ('S1', 0, 'Supplier', 0, 0)"));
        exec(db, QStringLiteral("UPDATE \"KvelItm\" SET \"Type\" = 0, \"StoreNo\" = 0"));
        TData data;
        data.connect(pg ? ConnectionSpec::server(qEnvironmentVariable("KVEL_PG_HOST"), quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT")),
                                                 QStringLiteral("kvel_bench_receiving"))
                        : ConnectionSpec::embedded(folder));
        for (Table* t : {data.DefFile, data.UsrFile, data.ItmFile, data.IcTrn, data.VenFile, data.VYRTrk})
            t->open();
        data.DefFile->append();
        data.DefFile->post();
        data.UsrFile->append();
        data.UsrFile->setValue(KvelUsr::UserName, QStringLiteral("ADMIN"));
        data.UsrFile->setValue(KvelUsr::ItmModify, true);
        data.UsrFile->setValue(KvelUsr::SupModify, true);
        data.UsrFile->post();
        int batch = 0;
        for (const qint64 lines : {qint64(1000), qint64(10000)}) {
            for (const bool withOrder : {false, true}) {
                const qint64 ms = receive(data, lines, ++batch, withOrder, folder);
                out() << (pg ? "pg" : "sqlite") << ": " << lines << " lines" << (withOrder ? " against an order" : " from the file")
                      << ": " << ms << " ms (load " << load() << ")" << Qt::endl;
            }
        }
    } catch (const Exception& e) {
        out() << "failed: " << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
