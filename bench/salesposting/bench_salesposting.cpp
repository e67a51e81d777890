// The sale posting against the database's own client. Run on demand:
//
//     build/bin/bench_salesposting [sqlite|pg]
//
// PostgreSQL runs need KVEL_PG_HOST and KVEL_PG_PORT (tools/pg-cluster.sh run -- build/bin/bench_salesposting pg).
// (1) PostSale of 1,000 lines (distinct items, a client, a credit note received and one given), then its
//     ReverseInvoice; beside them, on a twin database, the same row changes as one script in one
//     transaction run by sqlite3 (psql).
// (2) ReverseInvoice of a 10-line sale whose items carry 1,000 and then 100,000 earlier transactions each.
#include "Database.h"
#include "Exceptions.h"
#include "InvoiceReversal.h"
#include "SaleLines.h"
#include "SalePosting.h"
#include "SalePostingSupport.h"
#include "SqlDialect.h"
#include "Schema.h"
#include "TData.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>
#include <vector>

namespace {

// Built on first use and shared by the whole program. The callers end their lines with Qt::endl,
// which flushes, so results appear while a long run is still going.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

bool pg = false;

QString pgHost()
{
    return qEnvironmentVariable("KVEL_PG_HOST", QStringLiteral("127.0.0.1"));
}

// A directory of this benchmark's own, apart from the one bench_saleposting uses. makeShop empties
// it, so it must hold nothing but generated shops.
QString placeOf(const QString& name)
{
    return QDir::tempPath() + QStringLiteral("/kvel-bench-salesposting/") + name;
}

// The prefix has to agree with the names in makeShop's DROP and CREATE and in runScript's psql
// arguments.
ConnectionSpec specOf(const QString& name)
{
    if (pg)
        return ConnectionSpec::server(pgHost(), quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT")), QStringLiteral("kvel_bench_sp_") + name);
    return ConnectionSpec::embedded(placeOf(name));
}

// Throws on the first failed statement, so a shop with rows missing does not reach the timing.
// Only the start of the SQL is quoted in the message.
void exec(Database& db, const QString& sql)
{
    QSqlQuery q(db.connection());
    if (!q.exec(sql))
        throw EDatabaseError(sql.left(200) + QStringLiteral(": ") + q.lastError().text());
}

QString t(const char* table)
{
    return SqlDialect::quote(QString::fromLatin1(table));
}

QString f(const QString& field)
{
    return SqlDialect::quote(field);
}

// The C++ twin of codeOf in makeShop: 42 gives I000042 in both. The width of 6 has to be kept
// equal, or the sale lines and the script would name items that do not exist.
QString itemCode(int i)
{
    return QStringLiteral("I%1").arg(i, 6, 10, QLatin1Char('0'));
}

// A fresh database with every table: items I000000.. each holding one lot of 1,000 at 2.00, a client,
// credit note 12 given earlier, and `earlier` transactions of each item dated before the sale.
std::unique_ptr<Database> makeShop(const QString& name, int items, int earlier)
{
    if (pg) {
        // The server does not drop a database from within a session connected to it, so a second
        // connection to KLBL does the replacing. It is closed again before the new database is
        // opened.
        Database admin(ConnectionSpec::server(pgHost(), quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT")), QStringLiteral("KLBL")));
        exec(admin, QStringLiteral("DROP DATABASE IF EXISTS kvel_bench_sp_%1").arg(name));
        exec(admin, QStringLiteral("CREATE DATABASE kvel_bench_sp_%1").arg(name));
    } else {
        QDir(placeOf(name)).removeRecursively();
        QDir().mkpath(placeOf(name));
    }
    auto db = std::make_unique<Database>(specOf(name));
    for (const TnxcgTableInfo& info : TableInfo)
        db->createTable(info.build(), QString::fromLatin1(info.tableName.data(), qsizetype(info.tableName.size())));
    // The same user name that the script writes into its tracker rows and the blanked header.
    exec(*db, QStringLiteral("INSERT INTO %1 (%2) VALUES ('ADMIN')").arg(t(KvelUsr::TableName), f(KvelUsr::UserName)));
    db->startTransaction();
    // Runs from 0 to the limit inclusive, so it is given items - 1.
    const QString series = pg ? QStringLiteral("SELECT x FROM generate_series(0, %1) AS s(x)")
                              : QStringLiteral("WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < %1) SELECT x FROM s");
    const QString codeOf = pg ? QStringLiteral("'I' || lpad(x::text, 6, '0')") : QStringLiteral("'I' || substr('000000' || x, -6)");
    // The first call uses up %1 to %9; the code expression, the flag and the series then take %10
    // to %12 in that order. The lot of 1000 costs 20000, which is 2.00 in ten-thousandths, and the
    // sale lines later draw from it.
    exec(*db, QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9) SELECT %10, 0, 0, 1000, 20000, 1000, 30000, %11 FROM (%12) AS n")
                  .arg(t(KvelItm::TableName), f(KvelItm::Code), f(KvelItm::StoreNo), f(KvelItm::Type), f(KvelItm::LastQty(1)),
                      f(KvelItm::LastCost(1)), f(KvelItm::QtyOnHand), f(KvelItm::RecentCost), f(KvelItm::Active))
                  .arg(codeOf, pg ? QStringLiteral("TRUE") : QStringLiteral("1"), series.arg(items - 1)));
    // Skipped for 0, because the recursive query starts from its row y = 1 and would still write
    // one transaction per item.
    if (earlier > 0) {
        // Spreads the history over 1000 days: y = 999 falls on 2022-09-26 and y = 1000 is back on
        // 2020-01-01. The dates all lie before the sale of 2024-03-15, and at 100,000 rows per
        // item each day holds 100 of them.
        const QString dateOf = pg ? QStringLiteral("DATE '2020-01-01' + (y %% 1000)") : QStringLiteral("date('2020-01-01', '+' || (y % 1000) || ' days')");
        const QString ySeries = pg ? QStringLiteral("SELECT y FROM generate_series(1, %1) AS r(y)")
                                   : QStringLiteral("WITH RECURSIVE r(y) AS (SELECT 1 UNION ALL SELECT y + 1 FROM r WHERE y < %1) SELECT y FROM r");
        // The two series are joined without a condition, so every item meets every y: 10 items
        // with 100,000 earlier rows make 1,000,000. The receipt number is y, so the history also
        // holds a receipt 9 and so on. The doubled percent sign of the PostgreSQL date is reduced
        // to one before it goes in.
        exec(*db, QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7) SELECT %8, 0, %9, 2, 1, y FROM (%10) AS n, (%11) AS m")
                      .arg(t(KvelItr::TableName), f(KvelItr::Code), f(KvelItr::StoreNo), f(KvelItr::Date), f(KvelItr::Type),
                          f(KvelItr::Quantity), f(KvelItr::ReceiptNo))
                      .arg(codeOf, QString(dateOf).replace(QStringLiteral("%%"), QStringLiteral("%")), series.arg(items - 1), ySeries.arg(earlier)));
    }
    // The client whose telephone number postSale and saleScript use.
    exec(*db, QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES ('5551234', 0, 'Client', %6)")
                  .arg(t(KvelCus::TableName), f(KvelCus::Telephone1), f(KvelCus::StoreNo), f(KvelCus::Name), f(KvelCus::Active))
                  .arg(pg ? QStringLiteral("TRUE") : QStringLiteral("1")));
    // Note 12 was given for 50000, that is 5.00, the amount the sale later takes in as payment
    // with this note.
    exec(*db, QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (12, '12', 50000, 1)")
                  .arg(t(KvelCdt::TableName), f(KvelCdt::CreditNo), f(KvelCdt::CreditStr), f(KvelCdt::CdtAmtGiven), f(KvelCdt::ReceiptNo)));
    exec(*db, QStringLiteral("INSERT INTO %1 (%2) VALUES (0)").arg(t(KvelDef::TableName), f(KvelDef::LastCreditNo)));
    db->commit();
    // Refreshes the planner's statistics after the load, which matters most for the history shops,
    // where the transactions went in at one go.
    if (pg)
        exec(*db, QStringLiteral("ANALYZE"));
    return db;
}

// The lines table is built on the temporary database inside data. Members are destroyed in reverse
// order, so lines goes first; swapping the two would leave it with a database already gone.
struct Shop {
    std::unique_ptr<TData> data;
    std::unique_ptr<Table> lines;
};

Shop openShop(const QString& name, int lineCount)
{
    Shop s;
    s.data = std::make_unique<TData>();
    // Opens its own connections to a shop that makeShop has already built under the same name.
    s.data->connect(specOf(name));
    for (Table* tb : {s.data->DefFile, s.data->UsrFile, s.data->ItmFile, s.data->IcTrn, s.data->CusFile, s.data->LayFile,
             s.data->LydFile, s.data->CdtFile, s.data->RepFile, s.data->SalFile, s.data->SldFile})
        tb->open();
    // The settings and user tables hold one row each, and these calls make it the current record
    // before the posting needs it.
    s.data->DefFile->first();
    s.data->UsrFile->first();
    s.lines = std::make_unique<Table>(s.data->dbTmp.get());
    // The dictionary supplies both the table's name and its fields. They must be set before
    // createTable, which has nothing else to build from.
    TableDictionary defs = SaleLines::dictionary();
    s.lines->setTableName(defs.tableName);
    s.lines->setFieldDefs(defs);
    s.lines->createTable();
    s.lines->open();
    // Each line is 3 at 10.00 less 1.00 off the line, 29.00 in all. postSale, reverseSale and
    // saleScript repeat that 29, so a change here has to be made there too. Line i sells item i,
    // so lineCount may not exceed the shop's items.
    for (int i = 0; i < lineCount; ++i) {
        s.lines->append();
        s.lines->setValue(SaleLines::Code, itemCode(i));
        s.lines->setValue(SaleLines::Quantity, 3.0);
        s.lines->setValue(SaleLines::Price, QVariant::fromValue(Currency::fromUnits(10)));
        s.lines->setValue(SaleLines::RetailPrice, QVariant::fromValue(Currency::fromUnits(10)));
        s.lines->setValue(SaleLines::AddDiscount, QVariant::fromValue(Currency::fromUnits(1)));
        s.lines->post();
    }
    return s;
}

// The sale's header, saved as the sale screen saves it, then its posting; seconds of the posting.
double postSale(Shop& s, int lineCount)
{
    // 29.00 a line, so 1000 lines make 29,000.00. It has to equal the total of the lines from
    // openShop.
    const Currency sub = Currency::fromUnits(29) * lineCount;
    QElapsedTimer timer;
    // The clock covers the saving of the header as well as the posting, since both run inside the
    // transaction below.
    timer.start();
    SalePostingTransaction(*s.data, [&] {
        Table& h = *s.data->SalFile;
        h.append();
        // A fixed date, later than the earlier transactions made by makeShop. The script relies on
        // it too: it writes the same day and updates the fields for month 3.
        h.setValue(KvelSal::Date, QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        h.setValue(KvelSal::StoreNo, 0);
        h.setValue(KvelSal::Telephone, QStringLiteral("5551234"));
        h.setValue(KvelSal::TransType, 0);
        h.setValue(KvelSal::SubTotal, QVariant::fromValue(sub));
        h.setValue(KvelSal::PaymentType(1), 1);
        // 5.00 is paid with credit note 12, which makeShop gave for that amount. Note 13 goes back
        // for the change of 2.00 passed to PostSale below.
        h.setValue(KvelSal::PayReceived(1), QVariant::fromValue(Currency::fromUnits(5)));
        h.setValue(KvelSal::CreditNoteRec(1), QStringLiteral("12"));
        h.setValue(KvelSal::CreditNoteGiven, QStringLiteral("13"));
        // The header is stored before PostSale runs, so its row is there when the lines are posted
        // against it.
        h.post();
        // No tax in this sale, so the subtotal and the order total are the same sum.
        PostSale(SaleKind::Sale, *s.lines,
            {.subTotal = sub, .totalGst = {}, .totalPst = {}, .orderTotal = sub, .changeDue = Currency::fromUnits(2), .deposit = {}},
            *s.data);
    });
    return double(timer.nsecsElapsed()) / 1e9;
}

// Only the amount is passed; nothing here says which sale is meant. Call it directly after
// postSale on the same Shop, while the tables still stand on that sale, and with the same
// lineCount so that the amount agrees.
double reverseSale(Shop& s, int lineCount)
{
    QElapsedTimer timer;
    timer.start();
    SalePostingTransaction(*s.data, [&] { ReverseInvoice(Currency::fromUnits(29) * lineCount, *s.data); });
    return double(timer.nsecsElapsed()) / 1e9;
}

// The client's run of a script; seconds, the process's start included.
double runScript(const QString& name, const QStringList& statements)
{
    QProcess p;
    // A single transaction, as on the program's side, so neither pays for more commits than the
    // other. The final statement gets its semicolon here because join() adds none after it.
    const QString script = QStringLiteral("BEGIN;\n") + statements.join(QLatin1String(";\n")) + QStringLiteral(";\nCOMMIT;\n");
    QElapsedTimer timer;
    timer.start();
    if (pg) {
        // Starts from the system environment because the child receives this set in place of the
        // inherited one.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("47modrun"));
        p.setProcessEnvironment(env);
        // ON_ERROR_STOP makes psql end with an error code at the first failed statement; by
        // default it would continue and the time would describe less work. -X leaves personal
        // start-up settings out.
        p.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                            QStringLiteral("-h"), pgHost(), QStringLiteral("-p"), qEnvironmentVariable("KVEL_PG_PORT"),
                                            QStringLiteral("-U"), QStringLiteral("admin"), QStringLiteral("-d"), QStringLiteral("kvel_bench_sp_") + name});
    } else {
        // The program's collations, built beside this program, for the indexes that use them.
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), QStringLiteral("-cmd"),
                                               QStringLiteral(".load '%1/KvelCollations.so'").arg(QCoreApplication::applicationDirPath()),
                                               placeOf(name) + QStringLiteral("/Kvel.db")});
    }
    // The whole script goes in at once, and closing the channel then tells the client that the
    // input has ended. Without that it would keep waiting, and waitForFinished(-1) has no time
    // limit to break the wait.
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const QByteArray err = p.readAllStandardError().trimmed();
    // Both signs of failure are checked, so even a warning on the error stream stops the run. The
    // message keeps its first 400 bytes.
    if (p.exitCode() != 0 || !err.isEmpty())
        throw Exception(QStringLiteral("the client's script failed: ") + QString::fromUtf8(err.left(400)));
    return seconds;
}

// The row changes of the sale and of its reversal, as plain statements.
QStringList saleScript(int lineCount, bool reversal)
{
    const QString yes = pg ? QStringLiteral("TRUE") : QStringLiteral("1");
    QStringList s;
    if (!reversal) {
        // The client's shop starts with no sales, so receipt 9 is free, and the later statements
        // refer to it. The LL makes the product 64 bits wide: at 290000 a line, a 32-bit int would
        // overflow from 7406 lines.
        s << QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7) VALUES (9, 0, '2024-03-15 10:00:00', '5551234', 0, %8)")
                 .arg(t(KvelSal::TableName), f(KvelSal::ReceiptNo), f(KvelSal::StoreNo), f(KvelSal::Date), f(KvelSal::Telephone),
                     f(KvelSal::TransType), f(KvelSal::SubTotal))
                 .arg(290000LL * lineCount);
        // Month 3 is that of the fixed sale date. The reversal takes the same 1 off the invoice
        // total and the month again.
        s << QStringLiteral("UPDATE %1 SET %2 = %2 + 1, %3 = 1, %4 = '2024-03-15', %5 = 1 WHERE %6 = '5551234' AND %7 = 0")
                 .arg(t(KvelCus::TableName), f(KvelCus::TotalInvoice), f(KvelCus::LastInvAmt), f(KvelCus::LastInvDate),
                     f(KvelCus::MSales1(3)), f(KvelCus::Telephone1), f(KvelCus::StoreNo));
    } else {
        s << QStringLiteral("UPDATE %1 SET %2 = %2 - 1, %3 = %3 - 1, %4 = %5 WHERE %6 = '5551234' AND %7 = 0")
                 .arg(t(KvelCus::TableName), f(KvelCus::TotalInvoice), f(KvelCus::MSales1(3)), f(KvelCus::Active), yes,
                     f(KvelCus::Telephone1), f(KvelCus::StoreNo));
    }
    // The item update and the tracker row below are written in both directions; only the sale line
    // and the item transaction differ, inserted by the posting and deleted by the reversal. The
    // script stands for the number of row changes, not for the final amounts.
    for (int i = 0; i < lineCount; ++i) {
        const QString code = itemCode(i);
        // 997 is the lot of 1000 less the 3 sold. The first call fills %1 to %9, so the flag, the
        // code column, the code and the store column must follow in just that order for %10 to
        // %13.
        s << QStringLiteral("UPDATE %1 SET %2 = 997, %3 = %3 + 1, %4 = %4 + 1, %5 = %5 + 1, %6 = %6 + 3, %7 = '2024-03-15', %8 = %8 + 3, %9 = %10 WHERE %11 = '%12' AND %13 = 0")
                 .arg(t(KvelItm::TableName), f(KvelItm::LastQty(1)), f(KvelItm::QtyOnHand), f(KvelItm::TotalAvgCost), f(KvelItm::TotalAvgPrice),
                     f(KvelItm::TotalQtySold), f(KvelItm::LastDateSold), f(KvelItm::MQtySold1(3)), f(KvelItm::Active))
                 .arg(yes, f(KvelItm::Code), code, f(KvelItm::StoreNo));
        s << QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6) VALUES (CURRENT_TIMESTAMP, 'ADMIN', '%7', 421, 'Item Shipment is added. Reference 9, Qty 3 x $9.67')")
                 .arg(t(KvelTrk::TableName), f(KvelTrk::Date), f(KvelTrk::UserName), f(KvelTrk::Reference), f(KvelTrk::Code), f(KvelTrk::Description), code);
        if (!reversal) {
            // The cost of 60000 is 6.00, three pieces from the lot at 2.00. Line numbers start at
            // 1, hence i + 1, and it is passed before the code because %10 is the lower marker.
            s << QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9) VALUES (9, 0, %10, '%11', 3, 100000, 10000, 60000)")
                     .arg(t(KvelSld::TableName), f(KvelSld::ReceiptNo), f(KvelSld::StoreNo), f(KvelSld::LineNo), f(KvelSld::ItemCode),
                         f(KvelSld::Quantity), f(KvelSld::Price), f(KvelSld::AddDiscount), f(KvelSld::Cost))
                     .arg(i + 1)
                     .arg(code);
            // The unit price is the net line divided by its quantity: 29.00 / 3 rounds to 9.67,
            // written as 96700. The amount keeps the exact 290000.
            s << QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9, %10) VALUES ('%11', 0, '2024-03-15', '9', 2, 3, 96700, 290000, 9)")
                     .arg(t(KvelItr::TableName), f(KvelItr::Code), f(KvelItr::StoreNo), f(KvelItr::Date), f(KvelItr::Reference), f(KvelItr::Type),
                         f(KvelItr::Quantity), f(KvelItr::Price), f(KvelItr::Amount), f(KvelItr::ReceiptNo))
                     .arg(code);
        } else {
            // The date and receipt number pick out the one row the posting wrote and leave the
            // rest of the item's history alone.
            s << QStringLiteral("DELETE FROM %1 WHERE %2 = '%3' AND %4 = 0 AND %5 = '2024-03-15' AND %6 = 9")
                     .arg(t(KvelItr::TableName), f(KvelItr::Code), code, f(KvelItr::StoreNo), f(KvelItr::Date), f(KvelItr::ReceiptNo));
            // One DELETE per line rather than one for the whole receipt, so the client also
            // removes the lines row by row.
            s << QStringLiteral("DELETE FROM %1 WHERE %2 = 9 AND %3 = 0 AND %4 = %5")
                     .arg(t(KvelSld::TableName), f(KvelSld::ReceiptNo), f(KvelSld::StoreNo), f(KvelSld::LineNo))
                     .arg(i + 1);
        }
    }
    if (!reversal) {
        // Has to come before the next insert, which adds a second row with number 12. At this
        // point the update meets only the note given earlier, not the row that records its
        // receipt.
        s << QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 = 12").arg(t(KvelCdt::TableName), f(KvelCdt::CreditReceived), yes, f(KvelCdt::CreditNo));
        s << QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (12, '12', 50000, 9)")
                 .arg(t(KvelCdt::TableName), f(KvelCdt::CreditNo), f(KvelCdt::CreditStr), f(KvelCdt::CdtAmtReceived), f(KvelCdt::ReceiptNo));
        // The new note of 20000 is the 2.00 change of the sale, and the settings row then takes 13
        // as the last number given.
        s << QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (13, '13', 20000, 9)")
                 .arg(t(KvelCdt::TableName), f(KvelCdt::CreditNo), f(KvelCdt::CreditStr), f(KvelCdt::CdtAmtGiven), f(KvelCdt::ReceiptNo));
        s << QStringLiteral("UPDATE %1 SET %2 = 13").arg(t(KvelDef::TableName), f(KvelDef::LastCreditNo));
    } else {
        // The header row stays under its receipt number; the client, the subtotal and the type are
        // emptied.
        s << QStringLiteral("UPDATE %1 SET %2 = NULL, %3 = NULL, %4 = NULL, %5 = 'ADMIN' WHERE %6 = 9 AND %7 = 0")
                 .arg(t(KvelSal::TableName), f(KvelSal::Telephone), f(KvelSal::SubTotal), f(KvelSal::TransType), f(KvelSal::UserName),
                     f(KvelSal::ReceiptNo), f(KvelSal::StoreNo));
    }
    return s;
}

// Inside this function f is the file and hides the quoting helper of the same name. An unreadable
// file gives an empty text, so the report still prints.
QString load()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2) : QString();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Has to be set before the first helper is called, since they all read it. A missing argument
    // gives an empty string and so SQLite.
    pg = app.arguments().value(1) == QLatin1String("pg");
    if (pg && qEnvironmentVariableIsEmpty("KVEL_PG_PORT")) {
        out() << "KVEL_PG_PORT is not set: run through tools/pg-cluster.sh run --" << Qt::endl;
        return 2;
    }
    const QString engine = pg ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    try {
        constexpr int Lines = 1000;
        // Two equal shops, one for the program and one for the client. The Database returned is
        // dropped at the end of each statement, which closes the building connection before
        // openShop or the client connects.
        makeShop(QStringLiteral("ours"), Lines, 0);
        makeShop(QStringLiteral("client"), Lines, 0);
        {
            // The inner block ends the shop's life, and with it its connections, before the
            // history shops are built.
            Shop s = openShop(QStringLiteral("ours"), Lines);
            const double post = postSale(s, Lines);
            // Reverses the sale that the line above left current, so the two calls must stay
            // together. The scripts below likewise run posting first, as the reversal deletes what
            // the posting inserted.
            const double reverse = reverseSale(s, Lines);
            const double clientPost = runScript(QStringLiteral("client"), saleScript(Lines, false));
            const double clientReverse = runScript(QStringLiteral("client"), saleScript(Lines, true));
            out() << engine << ": PostSale of " << Lines << " lines " << QString::number(post, 'f', 3) << " s (client script "
                  << QString::number(clientPost, 'f', 3) << " s); ReverseInvoice " << QString::number(reverse, 'f', 3)
                  << " s (client script " << QString::number(clientReverse, 'f', 3) << " s); load " << load() << Qt::endl;
        }
        double seconds[2] = {0, 0};
        // A hundredfold difference in history with the same 10-line sale, so a change in time
        // comes from the number of earlier rows.
        const int earlier[2] = {1000, 100000};
        for (int k = 0; k < 2; ++k) {
            const QString name = QStringLiteral("history%1").arg(earlier[k]);
            makeShop(name, 10, earlier[k]);
            Shop s = openShop(name, 10);
            // The median of seven: a sale posted and reversed again each time.
            std::vector<double> runs;
            // Each round reverses its own sale before the next is posted, so the rounds meet
            // nearly the same amount of data. Only the reversal is kept; the time postSale returns
            // is left unused.
            for (int r = 0; r < 7; ++r) {
                postSale(s, 10);
                runs.push_back(reverseSale(s, 10));
            }
            std::sort(runs.begin(), runs.end());
            // With seven sorted runs, index 7 / 2 = 3 is the fourth, the middle one. A slow first
            // run on a cold cache therefore does not decide the result.
            seconds[k] = runs[runs.size() / 2];
            out() << engine << ": ReverseInvoice of 10 lines, " << earlier[k] << " earlier rows per item (median of 7): "
                  << QString::number(seconds[k] * 1000, 'f', 1) << " ms; load " << load() << Qt::endl;
        }
        // A ratio near 1 means that the reversal does not depend on the length of an item's
        // history; a reversal that read all of it would tend towards 100.
        out() << engine << ": ratio " << QString::number(seconds[1] / seconds[0], 'f', 2) << Qt::endl;
    } catch (const std::exception& e) {
        // Catches at the level of std::exception, so errors of the standard library are reported
        // as well as the program's own.
        out() << "failed: " << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}
