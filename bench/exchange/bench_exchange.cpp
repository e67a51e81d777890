// The item file of a transfer out, written and read back, beside the sqlite3 client writing the same
// columns as TAB text and python3's csv reading that text. Run on demand:
//
//     build/bin/bench_exchange [folder]        SQLite, the items kept in folder/Dta for later runs
//     build/bin/bench_exchange --pg            PostgreSQL at KVEL_PG_HOST:KVEL_PG_PORT, database "KLBL"
//
// The item table holds 100,000 items; transfers of 1,000, 10,000 and 100,000 lines take items spread
// over the whole table.
#include "ExchangeFiles.h"
#include "ExchangeLayouts.h"
#include "ItemFileReader.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"
#include "TData.h"
#include "dUtils06.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int Items = 100000;
constexpr int Transfers[] = {1000, 10000, 100000};

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QString code(int i)
{
    return QStringLiteral("I%1").arg(i, 8, 10, QLatin1Char('0'));
}

void fillItems(TData& data)
{
    Database& db = *data.dbKvel;
    for (const TableDictionary& d : {KvelCmp::dictionary(), KvelItm::dictionary()})
        if (!db.tableExists(d.tableName))
            db.createTable(d);
    auto company = OpenTable(db, QString::fromLatin1(KvelCmp::TableName), QString(), true);
    if (company->isEmpty()) {
        company->append();
        company->setValue(KvelCmp::CompanyName, QStringLiteral("Bench"));
        company->setValue(KvelCmp::Location, QStringLiteral("Bench Street"));
        company->post();
    }
    auto items = OpenTable(db, QString::fromLatin1(KvelItm::TableName), QString::fromLatin1(KvelItm::ByItemCode), true);
    if (items->recordCount() >= Items)
        return;
    QElapsedTimer timer;
    timer.start();
    TransactionGuard transaction(db);
    for (int i = int(items->recordCount()); i < Items; ++i) {
        items->append();
        items->setValue(KvelItm::Code, code(i));
        items->setValue(KvelItm::Description1, QStringLiteral("Item %1 with a description").arg(i));
        items->setValue(KvelItm::Barcode, QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')));
        items->setValue(KvelItm::BarcodeVal, double(i));
        items->setValue(KvelItm::RegularPrice, QVariant::fromValue(Currency::fromRaw(qint64(i % 5000) * 2500)));
        items->setValue(KvelItm::MSRPrice, QVariant::fromValue(Currency::fromRaw(qint64(i % 7000) * 2500)));
        items->setValue(KvelItm::MinimumQty, double(i % 13));
        items->setValue(KvelItm::SaleStart, QDate(2020, 1, 1).addDays(i % 2000));
        items->setValue(KvelItm::GSTTaxable, i % 2 == 0);
        items->setValue(KvelItm::Weight, (i % 1000) / 8.0);
        items->setValue(KvelItm::AddDescription(1), QStringLiteral("Extra %1").arg(i));
        items->setValue(KvelItm::Notes, QStringLiteral("Notes of item %1\r\nsecond line").arg(i));
        items->post();
    }
    transaction.commit();
    out() << "items made in " << timer.elapsed() << " ms" << Qt::endl;
}

std::unique_ptr<Table> transferLines(TData& data, int lines)
{
    TableDictionary d;
    d.tableName = QStringLiteral("Lines");
    d.fields = {FieldDef {.name = QStringLiteral("RecID"), .type = FieldType::AutoInc, .size = 10},
                FieldDef {.name = QStringLiteral("ItemCode"), .type = FieldType::ShortString, .size = 15},
                FieldDef {.name = QStringLiteral("Cost"), .type = FieldType::Currency, .size = 16},
                FieldDef {.name = QStringLiteral("Quantity"), .type = FieldType::Int32, .size = 10}};
    auto table = std::make_unique<Table>(data.dbTmp.get());
    table->setTableName(TmpFileName());
    table->setFieldDefs(d);
    table->createTable();
    table->open();
    TransactionGuard transaction(*data.dbTmp);
    const int step = Items / lines;
    for (int i = 0; i < lines; ++i) {
        table->append();
        table->setValue(QStringLiteral("ItemCode"), code(i * step));
        table->setValue(QStringLiteral("Cost"), QVariant::fromValue(Currency::fromCents(i % 9999)));
        table->setValue(QStringLiteral("Quantity"), 1 + i % 12);
        table->post();
    }
    transaction.commit();
    return table;
}

qint64 timeProcess(const QString& program, const QStringList& args, const QString& outputFile = {})
{
    QProcess p;
    if (!outputFile.isEmpty())
        p.setStandardOutputFile(outputFile);
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    p.waitForFinished(-1);
    return p.exitCode() == 0 ? timer.elapsed() : -1;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool pg = args.contains(QStringLiteral("--pg"));
    QTemporaryDir scratch;
    const QString folder = !pg && !args.isEmpty() ? args.first() : scratch.path();
    QDir().mkpath(folder);

    TData data;
    if (pg)
        data.connect(ConnectionSpec::server(QString::fromLocal8Bit(qgetenv("KVEL_PG_HOST")),
                                            quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT")), QStringLiteral("KLBL")));
    else
        data.connect(ConnectionSpec::embedded(folder + QStringLiteral("/Dta")));
    fillItems(data);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);

    out() << (pg ? "PostgreSQL" : "SQLite") << ", " << Items << " items" << Qt::endl;
    out() << "lines    export ms  read ms  bytes      sqlite3 ms  python3 csv ms" << Qt::endl;
    const QList<Exchange::ExchangeField>& layout = Exchange::ItemFileLayout();
    QStringList columns;
    for (const Exchange::ExchangeField& f : layout)
        if (f.source == Exchange::ValueSource::Item)
            columns << QLatin1Char('"') + f.field + QLatin1Char('"');
    for (int lines : Transfers) {
        auto table = transferLines(data, lines);
        const QString file = Exchange::ItemFileName(folder, 0);
        QFile::remove(file);
        QElapsedTimer timer;
        timer.start();
        ExportTransferItems(data, *table, 0, folder);
        const qint64 exportMs = timer.elapsed();
        timer.restart();
        const ItemFile read = ReadItemFile(file);
        const qint64 readMs = timer.elapsed();
        if (read.records.size() != lines)
            out() << "the reader found " << read.records.size() << " records" << Qt::endl;

        qint64 clientMs = -1, pythonMs = -1;
        if (!pg) {
            const QString text = folder + QStringLiteral("/client.txt");
            const QString sql = QStringLiteral("SELECT %1 FROM \"KvelItm\" WHERE \"StoreNo\" = 0 AND (rowid - 1) % %2 = 0;")
                                    .arg(columns.join(u','))
                                    .arg(Items / lines);
            clientMs = timeProcess(QStringLiteral("sqlite3"),
                                   {QStringLiteral("-separator"), QStringLiteral("\t"), folder + QStringLiteral("/Dta/Kvel.db"), sql},
                                   text);
            pythonMs = timeProcess(QStringLiteral("python3"),
                                   {QStringLiteral("-c"),
                                    QStringLiteral("import csv,sys\n"
                                                   "n=sum(1 for r in csv.reader(open(sys.argv[1],encoding='utf-8',newline=''),"
                                                   "delimiter='\\t',quoting=csv.QUOTE_NONE))\n"),
                                    text});
        }
        out() << QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(lines, -8)
                     .arg(exportMs, -10)
                     .arg(readMs, -8)
                     .arg(QFileInfo(file).size(), -10)
                     .arg(clientMs, -11)
                     .arg(pythonMs)
              << Qt::endl;
        table->close();
        table->deleteTable();
    }
    return 0;
}
