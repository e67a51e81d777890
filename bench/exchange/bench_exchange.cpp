// The item file of a transfer out, written and read back, beside the database's own client writing the
// same columns as TAB text and python3's csv reading that text. Run on demand:
//
//     build/bin/bench_exchange          SQLite (the items in /tmp/kvel-bench-100000, kept for later runs)
//     build/bin/bench_exchange --pg     the server at KVEL_PG_HOST:KVEL_PG_PORT (database kvel_bench_100000),
//                                       e.g. tools/pg-cluster.sh run -- build/bin/bench_exchange --pg
//
// The items table is the benchmarks' shared one (BenchItems: 100,000 items, built in bulk once); transfers
// of 1,000, 10,000 and 100,000 lines take items spread over the whole table. On the server the statements
// the export sends are counted in the server's log, to show that they grow with the batches of lines, not
// with the lines.
#include "BenchItems.h"
#include "ExchangeFiles.h"
#include "ExchangeLayouts.h"
#include "ItemFileReader.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"
#include "TData.h"
#include "dUtils06.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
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

// The company record the file's first line comes from.
void ensureCompany(Database& db)
{
    if (!db.tableExists(QString::fromLatin1(KvelCmp::TableName)))
        db.createTable(KvelCmp::dictionary());
    auto company = OpenTable(db, QString::fromLatin1(KvelCmp::TableName), QString(), true);
    if (company->isEmpty()) {
        company->append();
        company->setValue(KvelCmp::CompanyName, QStringLiteral("Bench"));
        company->setValue(KvelCmp::Location, QStringLiteral("Bench Street"));
        company->post();
    }
}

// Item n of the table for line i of a transfer of lines lines: spread evenly over the item numbers.
qint64 itemOfLine(int i, int lines)
{
    return qint64(i) * (Items / lines);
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
    for (int i = 0; i < lines; ++i) {
        table->append();
        table->setValue(QStringLiteral("ItemCode"), BenchItemCode(itemOfLine(i, lines)));
        table->setValue(QStringLiteral("Cost"), QVariant::fromValue(Currency::fromCents(i % 9999)));
        table->setValue(QStringLiteral("Quantity"), 1 + i % 12);
        table->post();
    }
    transaction.commit();
    return table;
}

qint64 timeProcess(const QString& program, const QStringList& args, const QString& outputFile = {},
                   const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(environment);
    if (!outputFile.isEmpty())
        p.setStandardOutputFile(outputFile);
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    p.waitForFinished(-1);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? timer.elapsed() : -1;
}

// The server's statements on the bench's own connection, counted in the server's log ("log_statement"
// for this session only). Counts nothing (-1) when the log cannot be read here.
class ServerStatementCount
{
public:
    explicit ServerStatementCount(Database& db) : m_db(db)
    {
        QSqlQuery q(db.connection());
        if (!q.exec(QStringLiteral("SELECT current_setting('data_directory'), pg_current_logfile()")) || !q.next())
            return;
        const QString folder = q.value(0).toString();
        const QString current = q.value(1).toString();
        // Without the log collector the server writes where it was started to (tools/pg-cluster.sh:
        // server.log in the data folder).
        m_log = current.isEmpty() ? folder + QStringLiteral("/server.log")
                                  : (QFileInfo(current).isAbsolute() ? current : folder + u'/' + current);
        if (!QFileInfo(m_log).isReadable())
            m_log.clear();
    }

    void start()
    {
        if (m_log.isEmpty())
            return;
        m_from = QFileInfo(m_log).size();
        QSqlQuery(m_db.connection()).exec(QStringLiteral("SET log_statement = 'all'"));
    }

    // Statements since start(), the closing RESET left out.
    qint64 stop()
    {
        if (m_log.isEmpty())
            return -1;
        QSqlQuery(m_db.connection()).exec(QStringLiteral("RESET log_statement"));
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly) || !f.seek(m_from))
            return -1;
        const QByteArray text = f.readAll();
        return text.count("LOG:  statement: ") + text.count("LOG:  execute ") - 1;
    }

private:
    Database& m_db;
    QString m_log;
    qint64 m_from = 0;
};

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const bool pg = app.arguments().contains(QStringLiteral("--pg"));
    if (pg && qEnvironmentVariableIsEmpty("KVEL_PG_PORT")) {
        out() << "KVEL_PG_PORT is not set: run through tools/pg-cluster.sh run --" << Qt::endl;
        return 2;
    }
    QTemporaryDir scratch;
    const QString folder = scratch.path();

    ConnectionSpec spec;
    {
        BenchItems items = OpenBenchItems(Items, pg);
        ensureCompany(*items.db);
        spec = items.db->spec();
    }
    TData data;
    data.connect(spec);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    std::optional<ServerStatementCount> statements;
    if (pg)
        statements.emplace(*data.dbKvel);

    const char* client = pg ? "psql" : "sqlite3";
    out() << (pg ? "PostgreSQL" : "SQLite") << ", " << Items << " items" << Qt::endl;
    out() << "lines    export ms  read ms  bytes      " << client << " ms  python3 csv ms" << (pg ? "  statements" : "")
          << Qt::endl;
    const QList<Exchange::ExchangeField>& layout = Exchange::ItemFileLayout();
    QStringList columns;
    for (const Exchange::ExchangeField& f : layout)
        if (f.source == Exchange::ValueSource::Item)
            columns << QLatin1Char('"') + f.field + QLatin1Char('"');
    for (int lines : Transfers) {
        auto table = transferLines(data, lines);
        const QString file = Exchange::ItemFileName(folder, 0);
        QFile::remove(file);
        if (statements)
            statements->start();
        QElapsedTimer timer;
        timer.start();
        ExportTransferItems(data, *table, 0, folder);
        const qint64 exportMs = timer.elapsed();
        const qint64 sent = statements ? statements->stop() : -1;
        timer.restart();
        const ItemFile read = ReadItemFile(file);
        const qint64 readMs = timer.elapsed();
        if (read.records.size() != lines)
            out() << "the reader found " << read.records.size() << " records" << Qt::endl;

        // The same items' columns as TAB text from the database's own client: the items whose number is a
        // multiple of the transfer's step (the number follows the code's letter).
        const QString text = folder + QStringLiteral("/client.txt");
        const QString sql = QStringLiteral("SELECT %1 FROM \"KvelItm\" WHERE \"StoreNo\" = 0 AND CAST(substr(\"Code\", 2) AS INTEGER) % %2 = 0;")
                                .arg(columns.join(u','))
                                .arg(Items / lines);
        qint64 clientMs = -1;
        if (pg) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PGPASSWORD"), ServerAdminPassword());
            clientMs = timeProcess(QStringLiteral("psql"),
                                   {QStringLiteral("-h"), spec.host, QStringLiteral("-p"), QString::number(spec.port),
                                    QStringLiteral("-U"), spec.userName, QStringLiteral("-d"), spec.databaseName,
                                    QStringLiteral("-X"), QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-F"),
                                    QStringLiteral("\t"), QStringLiteral("-c"), sql},
                                   text, env);
        } else {
            clientMs = timeProcess(QStringLiteral("sqlite3"),
                                   {QStringLiteral("-separator"), QStringLiteral("\t"), spec.dataFolder + QStringLiteral("/Kvel.db"), sql},
                                   text);
        }
        const qint64 pythonMs = timeProcess(QStringLiteral("python3"),
                                            {QStringLiteral("-c"),
                                             QStringLiteral("import csv,sys\n"
                                                            "n=sum(1 for r in csv.reader(open(sys.argv[1],encoding='utf-8',newline=''),"
                                                            "delimiter='\\t',quoting=csv.QUOTE_NONE))\n"
                                                            "sys.exit(0 if n==int(sys.argv[2]) else 1)\n"),
                                             text, QString::number(lines)});
        out() << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                     .arg(lines, -8)
                     .arg(exportMs, -10)
                     .arg(readMs, -8)
                     .arg(QFileInfo(file).size(), -10)
                     .arg(clientMs, -int(qstrlen(client)) - 4)
                     .arg(pythonMs, -15)
                     .arg(pg ? QString::number(sent) : QString())
              << Qt::endl;
        table->close();
        table->deleteTable();
    }
    return 0;
}
