// The repairs window on a large file: 1,000,000 repairs, 100,000 clients and 100,000 suppliers. Timed:
// LoadRepair of a repair in the middle (the repair, its client and its supplier), the "Repaired By:"
// list's first page (opened, then typed into), and the number check when the 100,000 numbers after
// "LastRepairNo" are taken; beside the database's own client selecting the repair by its key in the
// same run. Run on demand:
//
//     build/bin/bench_repairs [sqlite|pg]
//
// PostgreSQL runs need KVEL_PG_HOST and KVEL_PG_PORT (tools/pg-cluster.sh run -- build/bin/bench_repairs pg).
// The file is made once (SQLite under $TMPDIR/kvel-bench-repairs; PostgreSQL the database
// kvel_bench_repairs) and kept while it holds that many repairs. Medians of 7 are printed with the load.
#include "BenchSupport.h"
#include "Database.h"
#include "Exceptions.h"
#include "ProgramSettings.h"
#include "RepairFile.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"
#include "TData.h"
#include "Table.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTextStream>

using namespace Bench;

namespace {

constexpr qint64 Repairs = 1000000;
constexpr qint64 Clients = 100000;
constexpr qint64 Suppliers = 100000;
// "LastRepairNo": the 100,000 numbers after it are taken, the one after those is free.
constexpr qint64 LastRepairNo = 400000;
constexpr qint64 FreeNumber = 500001;

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

void makeFile()
{
    createStore();
    Database db(spec());
    if (db.tableExists(QLatin1String(KvelRep::TableName)) && number(db, QStringLiteral("SELECT count(*) FROM \"KvelRep\"")) == Repairs - 1)
        return;
    out() << "making " << Repairs << " repairs, " << Clients << " clients and " << Suppliers << " suppliers ..." << Qt::endl;
    for (auto dictionary : {KvelRep::dictionary, KvelCus::dictionary, KvelSup::dictionary, KvelDef::dictionary,
                            KvelCmp::dictionary, KvelUsr::dictionary, KvelTrk::dictionary}) {
        const TableDictionary d = dictionary();
        if (db.tableExists(d.tableName))
            db.dropTable(d.tableName);
        db.createTable(d);
    }
    const QString phone = QStringLiteral("'514' || %1").arg(padded(QStringLiteral("i"), 7));
    exec(db, QStringLiteral("INSERT INTO \"KvelSup\" (\"Code\", \"StoreNo\", \"Name\", \"City\", \"Notes\") "
                            "SELECT 'S' || %1, 0, 'Supplier ' || i, 'Laval', 'Notes ' || i FROM %2")
                 .arg(padded(QStringLiteral("i"), 6), series(Suppliers)));
    exec(db, QStringLiteral("INSERT INTO \"KvelCus\" (\"Telephone1\", \"StoreNo\", \"Name\", \"City\", \"Active\", \"Language\") "
                            "SELECT %1, 0, 'Client ' || i, 'Montreal', %3, 1 FROM %2")
                 .arg(phone, series(Clients), yes()));
    // All in one arg(): the padded codes hold printf's "%06d", which a later arg() would take for its own.
    exec(db, QStringLiteral("INSERT INTO \"KvelRep\" (\"RepairNo\", \"StoreNo\", \"RepairStr\", \"Telephone\", \"SuppCode\", "
                            "\"Description\", \"Price\", \"GSTTaxable\", \"PSTTaxable\") "
                            "SELECT i, 0, %4, '514' || %1, 'S' || %2, 'Repair ' || i, 250000, %5, %5 FROM %3 WHERE i <> %6")
                 .arg(padded(QStringLiteral("1 + i % 100000"), 7), padded(QStringLiteral("1 + i % 100000"), 6), series(Repairs),
                      asText(QStringLiteral("i")), yes(), QString::number(FreeNumber)));
    exec(db, QStringLiteral("INSERT INTO \"KvelDef\" (\"LastRepairNo\", \"CusLanguage\") VALUES (%1, 1)").arg(LastRepairNo));
    exec(db, QStringLiteral("INSERT INTO \"KvelCmp\" (\"CompanyName\", \"FedTaxRate\", \"ProvTaxRate\") VALUES ('Bench', 5, 9.975)"));
    exec(db, QStringLiteral("INSERT INTO \"KvelUsr\" (\"UserName\") VALUES ('Administrator')"));
    exec(db, QStringLiteral("ANALYZE"));
}

// The database's own client selecting the repair by its key.
double clientSelect(qint64 repairNo)
{
    return clientTimed(QStringLiteral("SELECT * FROM \"KvelRep\" WHERE \"RepairNo\" = %1 AND \"StoreNo\" = 0;").arg(repairNo));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Bench::setUp(app.arguments().value(1), QStringLiteral("repairs"));
    const QString engine = engineName();
    ScriptedDialogAnswerer answers;
    answers.setAcknowledgeMessages(true);
    try {
        makeFile();
        TData data;
        data.connect(spec());
        for (Table* t : {data.DefFile, data.CmpFile, data.UsrFile})
            if (!t->active())
                t->open();
        data.DefFile->first();
        data.CmpFile->first();
        data.UsrFile->first();
        RepairFile repair(data, {});
        QList<double> load, opened, typed, check, client;
        const qint64 numbers[] = {500000, 123457, 777777, 250001, 999999, 600000, 42};
        repair.LoadRepair(QStringLiteral("1"), 0);  // a warm file for both sides
        clientSelect(1);
        for (qint64 number : numbers) {
            load << timed([&] {
                if (!repair.LoadRepair(QString::number(number), 0) || repair.supplier.name.isEmpty()
                    || !repair.client.onFile)
                    throw Exception(QStringLiteral("repair %1 not loaded whole").arg(number));
            });
            client << clientSelect(number);
            opened << timed([&] { repair.supplierPage(QString(), 20); });
            typed << timed([&] {
                if (repair.supplierPage(QStringLiteral("S0%1").arg(number % 10000 / 10, 3, 10, QLatin1Char('0')), 20).size() != 20)
                    throw Exception(QStringLiteral("the typed page is short"));
            });
            repair.NewRepair(0);
            check << timed([&] {
                if (repair.nextFreeRepairNo() != QString::number(FreeNumber))
                    throw Exception(QStringLiteral("the number check missed the free number"));
            });
        }
        out() << engine << ", " << Repairs << " repairs, " << Clients << " clients, " << Suppliers
              << " suppliers (medians of 7; load " << loadAverage() << "):" << Qt::endl;
        out() << "  LoadRepair " << QString::number(median(load), 'f', 2) << " ms (goal 200); client select by key "
              << QString::number(median(client), 'f', 2) << " ms, ratio " << QString::number(median(load) / median(client), 'f', 1)
              << Qt::endl;
        out() << "  supplier list first page " << QString::number(median(opened), 'f', 2) << " ms, typed into "
              << QString::number(median(typed), 'f', 2) << " ms (goal 100)" << Qt::endl;
        out() << "  number check past 100,000 taken numbers " << QString::number(median(check), 'f', 2) << " ms (goal 500)"
              << Qt::endl;
    } catch (const Exception& e) {
        out() << "failed: " << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
