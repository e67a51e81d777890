// "P&ost and Print" headless of a 200-line sale to a new client (receipt to a file), then "Revise Sale"
// of it, on a shop of many items, item transactions and sales (some or many of them today), beside one
// script of the database's own client writing the same rows.
//
//     bench_saleposting [sqlite|pg] [items] [sales] [today]
//
// PostgreSQL through tools/pg-cluster.sh run --. Defaults: 1,000,000 items (one transaction each) and
// 100,000 sales, 20 of them today. Run under the shared lock: flock /tmp/kvel-bench.lock ...
// KVEL_BENCH_PHASES=1 adds where the posting's time goes.
#include "DialogSeam.h"
#include "ProgramSettings.h"
#include "SaleCheckout.h"
#include "SaleModel.h"
#include "SaleModes.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "TData.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace {

// The till (enterLines) and the client's script both write this many lines, so their times compare
// like with like. It also sets the spacing of the items sold, items / Lines. With fewer items than
// Lines that step is 0 and every line would name I0000000.
constexpr int Lines = 200;
// Set once in main from the first argument, before a helper runs. The connection, the SQL dialect
// and the choice of client all follow it, so it must not change during a run.
bool pg = false;

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QString pgHost()
{
    return qEnvironmentVariable("KVEL_PG_HOST", QStringLiteral("127.0.0.1"));
}

// Directory of one SQLite shop. makeShop deletes it with all it holds before building the shop
// anew, so nothing worth keeping may be put there. script() opens Kvel.db inside it.
QString placeOf(const QString& name)
{
    return QDir::tempPath() + QStringLiteral("/kvel-bench-saleposting/") + name;
}

// One short name stands for a shop on either engine. The kvel_bench_co_ prefix is also spelled out
// in makeShop's DROP and CREATE and in script()'s psql arguments; change it in all of these
// together, or the till and the script work on different databases.
ConnectionSpec specOf(const QString& name)
{
    if (pg)
        return ConnectionSpec::server(pgHost(), quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT")), QStringLiteral("kvel_bench_co_") + name);
    return ConnectionSpec::embedded(placeOf(name));
}

// QSqlQuery reports a failure through its return value, so it is turned into an exception here and
// a half-built shop is not measured. The message carries the first 200 characters of the
// statement, enough to recognise it.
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

// The load averages of the last 1, 5 and 15 minutes, printed beside the times so that a run on a
// busy machine can be told apart. From "0.52 0.58 0.59 1/467 12345" fields 0 to 2 are kept, giving
// "0.52 0.58 0.59". Empty when the file cannot be opened.
QString load()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2) : QString();
}

// Stands in for the operator, since the run has no screen. It presses the button found for Y;
// where buttonFor gives nothing above 0 it presses button 1, so a dialog without a Yes is answered
// as well.
class YesAnswerer : public DialogAnswerer {
public:
    DialogReply answer(const DialogRequest& request) override
    {
        const int yes = request.buttonFor(QLatin1Char('Y'));
        return DialogReply::pressed(yes > 0 ? yes : 1);
    }
};

// Items I0000000.. with one lot of 1,000 and one earlier transaction each, `sales` sale headers of which
// `today` are dated today, the company, defaults and the administrator.
void makeShop(const QString& name, int items, int sales, int today)
{
    if (pg) {
        // PostgreSQL cannot drop the database a session is connected to, so the DROP and CREATE go
        // through a connection to another one. They run before startTransaction because the server
        // refuses both inside a transaction block.
        Database admin(ConnectionSpec::server(pgHost(), quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT")), QStringLiteral("KLBL")));
        exec(admin, QStringLiteral("DROP DATABASE IF EXISTS kvel_bench_co_%1").arg(name));
        exec(admin, QStringLiteral("CREATE DATABASE kvel_bench_co_%1").arg(name));
    } else {
        QDir(placeOf(name)).removeRecursively();
        QDir().mkpath(placeOf(name));
    }
    Database db(specOf(name));
    for (const TnxcgTableInfo& info : TableInfo)
        db.createTable(info.build(), QString::fromLatin1(info.tableName.data(), qsizetype(info.tableName.size())));
    // A boolean column takes TRUE on PostgreSQL, while SQLite keeps the flag as the number 1.
    const QString yes = pg ? QStringLiteral("TRUE") : QStringLiteral("1");
    // All the rows go in under one transaction. Committed statement by statement, the load would
    // wait for the disk after each insert.
    db.startTransaction();
    exec(db, QStringLiteral("INSERT INTO %1 (%2, %3) VALUES ('Administrator', %4)").arg(t(KvelUsr::TableName), f(KvelUsr::UserName), f(KvelUsr::ItmModify), yes));
    exec(db, QStringLiteral("INSERT INTO %1 (%2, %3) VALUES ('BENCH SHOP', 5)").arg(t(KvelCmp::TableName), f(KvelCmp::CompanyName), f(KvelCmp::FedTaxRate)));
    exec(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t(KvelDef::TableName), f(KvelDef::UpdateTracker), yes));
    // Numbers 0 to %1 inclusive, so the callers pass the count less one: 1,000,000 items ask for 0
    // to 999,999. The count must be at least 1, because the recursive form yields its starting 0
    // whatever the limit.
    const QString series = pg ? QStringLiteral("SELECT x FROM generate_series(0, %1) AS s(x)")
                              : QStringLiteral("WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < %1) SELECT x FROM s");
    // The item code made in SQL. For x = 42 SQLite joins '0000000' and 42 to '000000042' and keeps
    // the last seven characters, which gives I0000042. enterLines and script() build their codes
    // with the same width of 7 and would miss the items if it differed.
    const QString codeOf = pg ? QStringLiteral("'I' || lpad(x::text, 7, '0')") : QStringLiteral("'I' || substr('0000000' || x, -7)");
    // The first arg() call fills %1 to %10 and the second goes on from the lowest marker left, so
    // the order of the names must follow the markers across both calls. Amounts are in
    // ten-thousandths: a cost of 20000 is 2.00 and a price of 100000 is 10.00.
    exec(db, QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12) SELECT %13, 0, 0, 1000, 20000, 1000, 30000, %14, %14, 100, 100000 FROM (%15) AS n")
                 .arg(t(KvelItm::TableName), f(KvelItm::Code), f(KvelItm::StoreNo), f(KvelItm::Type), f(KvelItm::LastQty(1)),
                     f(KvelItm::LastCost(1)), f(KvelItm::QtyOnHand), f(KvelItm::RecentCost), f(KvelItm::Active), f(KvelItm::GSTTaxable))
                 .arg(f(KvelItm::MaxDiscount), f(KvelItm::RegularPrice), codeOf, yes, series.arg(items - 1)));
    // The same series and code expression as the items, so each item gets exactly one earlier
    // transaction. Its quantity of 1000 agrees with the lot and the quantity on hand. Type 1 sets
    // it apart from the rows of Type 2 that script() adds and later deletes.
    exec(db, QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6) SELECT %7, 0, '2020-01-01', 1, 1000 FROM (%8) AS n")
                 .arg(t(KvelItr::TableName), f(KvelItr::Code), f(KvelItr::StoreNo), f(KvelItr::Date), f(KvelItr::Type), f(KvelItr::Quantity))
                 .arg(codeOf, series.arg(items - 1)));
    const QString todayText = QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 08:00:00");
    // With today = 20 the rows x = 0 to 19 get today's date at 08:00 and the rest stay in 2020.
    // The number of sales of the day is thus varied without changing the size of the table.
    const QString dateCase = QStringLiteral("CASE WHEN x < %1 THEN '%2' ELSE '2020-01-01 10:00:00' END");
    // On PostgreSQL a CASE over two quoted texts has the type text, which is not taken for a
    // timestamp column without the CAST. SQLite stores the text as it is. script() takes sales + 1
    // as the receipt number that follows these rows.
    exec(db, QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) SELECT 0, %6, 0, x + 1 FROM (%7) AS n")
                 .arg(t(KvelSal::TableName), f(KvelSal::StoreNo), f(KvelSal::Date), f(KvelSal::TransType), f(KvelSal::DayReceiptNo))
                 .arg(pg ? QStringLiteral("CAST(%1 AS TIMESTAMP)").arg(dateCase.arg(today).arg(todayText)) : dateCase.arg(today).arg(todayText),
                     series.arg(sales - 1)));
    db.commit();
    // After a bulk load PostgreSQL has no statistics of the new rows until they are analysed, and
    // could choose its plans as if the tables were still small.
    if (pg)
        exec(db, QStringLiteral("ANALYZE"));
    // A shop that has been posting holds a counter for every numbered field; rows written from outside
    // leave none, and the first number drawn then starts from the field's largest value: a scan of
    // the million item transactions. Drawn here, as a shop in use has them; the time of that first
    // draw is given apart.
    QElapsedTimer timer;
    timer.start();
    for (const TnxcgTableInfo& info : TableInfo) {
        const TableDictionary dictionary = info.build();
        for (const FieldDef& field : dictionary.fields) {
            if (field.type == FieldType::AutoInc)
                db.nextAutoInc(QString::fromLatin1(info.tableName.data(), qsizetype(info.tableName.size())), field.name);
        }
    }
    out() << "  the shop's counters first drawn: " << QString::number(double(timer.nsecsElapsed()) / 1e9, 'f', 3) << " s" << Qt::endl;
}

// A sale ready for lines, with no operator: the callback answers Y to each message the model
// raises. The federal rate of 5 and the user name repeat the company and user rows written by
// makeShop. data must be connected before, as both of its databases are dereferenced here.
std::unique_ptr<SaleModel> newSale(TData& data)
{
    SaleSettings s;
    s.taxes = { .fedTaxRate = 5, .provTaxRate = 0, .gstPstTaxable = false };
    s.userName = QStringLiteral("Administrator");
    auto sale = std::make_unique<SaleModel>(*data.dbTmp, *data.dbKvel, s, [](const SaleMessage&) { return QChar(u'Y'); });
    sale->StartNewSale();
    sale->SalesPerson = QStringLiteral("Administrator");
    return sale;
}

void enterLines(SaleModel& sale, int items, int quantity)
{
    // Spreads the lines evenly over the item table instead of taking neighbours. With 1,000,000
    // items the step is 5000, so the codes run I0000000, I0005000 and so on to I0995000. The
    // qint64 product keeps k times the step from overflowing.
    for (int k = 0; k < Lines; ++k) {
        // Uses the last line if its code is still empty, and otherwise appends one. With no lines
        // at all, i is -1 and the first test appends before at() could be reached with a bad
        // index.
        int i = int(sale.lines().size()) - 1;
        if (i < 0 || !sale.lines().at(i).code.isEmpty())
            i = sale.DetFileNewRecord();
        sale.DetFileCodeChange(i, QStringLiteral("I%1").arg(qint64(k) * (items / Lines), 7, 10, QLatin1Char('0')));
        sale.DetFileQuantityChange(i, quantity);
        sale.DetFileBeforePost(i);
    }
    // makeShop writes no client rows, so this number is new to the shop at the first posting.
    // script() inserts a client with the same number.
    sale.TelephoneChange(QStringLiteral("5559999"));
}

// The hooks come in by value, so setting saleLogin here leaves the caller's copy alone, but it
// does replace a log-in hook the caller had set. It answers 1 without asking. The receipt goes to
// /dev/null, so it is still produced but needs no printer.
std::unique_ptr<SaleCheckout> checkout(SaleModel& sale, TData& data, SaleCheckoutHooks hooks = {})
{
    SaleCheckoutSettings settings;
    settings.print.receiptPrinter = QStringLiteral("/dev/null");
    settings.userName = QStringLiteral("Administrator");
    hooks.saleLogin = [] { return 1; };
    return std::make_unique<SaleCheckout>(sale, data, settings, hooks);
}

// The till's own: the posting, then the revision (the new window's lines entered beforehand).
std::pair<double, double> ours(const QString& name, int items)
{
    TData data;
    data.connect(specOf(name));
    // Opened before the clock starts, so the times below do not hold the cost of opening tables.
    for (Table* t : { data.CmpFile, data.DefFile, data.UsrFile, data.ItmFile, data.IcTrn, data.CusFile, data.LayFile,
             data.LydFile, data.CdtFile, data.RepFile, data.SalFile, data.SldFile, data.VYRTrk })
        t->open();
    // makeShop writes a single user row, so the first one is the Administrator named in the sale
    // and checkout settings.
    data.UsrFile->first();
    auto sale = newSale(data);
    enterLines(*sale, items, 1);
    QElapsedTimer timer;
    // With KVEL_BENCH_PHASES set, where the posting's time goes: up to the wait box (the question), the
    // posting lock and the day's count, the header, then the lines and the commit with the receipt,
    // the next log-in and the new sale.
    QList<std::pair<const char*, qint64>> phases;
    // Without the variable these hooks stay empty and the timing carries no extra work. With it
    // the lambdas refer to phases and timer, which are declared before till and therefore outlive
    // it.
    SaleCheckoutHooks hooks;
    if (qEnvironmentVariableIsSet("KVEL_BENCH_PHASES")) {
        hooks.showWait = [&](const QString&) { phases.append({ "question", timer.nsecsElapsed() }); };
        hooks.now = [&] {
            // One hook serves two phases and is told apart by how many marks exist. After
            // "question" there is one, so the first call is "lock and count"; the next call finds
            // two and is "header". The hook must still return the real time to its caller.
            phases.append({ phases.size() < 2 ? "lock and count" : "header", timer.nsecsElapsed() });
            return QDateTime::currentDateTime();
        };
        hooks.closeWait = [&] { phases.append({ "lines, commit, receipt", timer.nsecsElapsed() }); };
        hooks.newSale = [&] { phases.append({ "next sale", timer.nsecsElapsed() }); };
    }
    auto till = checkout(*sale, data, hooks);
    // Started after the sale is entered and the till built, so only the click itself is measured.
    timer.start();
    // A refused sale would look like a very fast one, so false ends the run instead of being
    // timed.
    if (!till->BtnPostClick())
        throw Exception(QStringLiteral("the sale was not posted"));
    const double post = double(timer.nsecsElapsed()) / 1e9;
    qint64 last = 0;
    // The marks count from the start of the click, so each phase is its mark less the one before:
    // marks at 10 ms and 30 ms print 0.010 and 0.020. Without the hooks the list is empty and
    // nothing is printed.
    for (const auto& [name, at] : phases) {
        out() << "  " << name << ": " << QString::number(double(at - last) / 1e9, 'f', 3) << " s" << Qt::endl;
        last = at;
    }

    // Takes the last row as the sale just posted. ReadPostedSale works from the table's current
    // record, so this move has to come first.
    data.SalFile->last();
    const PostedSaleHeader shown = ReadPostedSale(*data.SalFile);
    // The replacement sale, with the same items at quantity 2, is entered ahead of the clock. The
    // measured revision then covers the undoing of the old sale and the posting of this one, not
    // the entry of 200 lines.
    auto revised = newSale(data);
    enterLines(*revised, items, 2);
    auto revisedTill = checkout(*revised, data);
    SaleCheckoutHooks viewHooks;
    // Hands over the till prepared above in place of a new window. Ownership stays with
    // revisedTill, so it has to live until BtnEditClick has returned.
    viewHooks.newRevisionWindow = [&](const PostedSaleHeader&) { return revisedTill.get(); };
    auto view = checkout(*newSale(data), data, viewHooks);
    timer.restart();
    if (!view->BtnEditClick(shown))
        throw Exception(QStringLiteral("the sale was not revised"));
    const double revise = double(timer.nsecsElapsed()) / 1e9;
    return { post, revise };
}

// The client's script: the same rows written (header, lines, items, item transactions, client,
// tracker), then the revision's (item transactions deleted, items back, lines deleted, header blanked).
double script(const QString& name, int items, int sales, bool revision)
{
    QStringList s;
    // With 100,000 sales this is 100001. Both the posting and the revision script use it, so the
    // revision finds its rows only after the posting has run on the same shop.
    const QString receipt = QString::number(sales + 1);
    if (!revision) {
        s << QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7) VALUES (%8, 0, CURRENT_TIMESTAMP, '5559999', 0, 1000000)")
                 .arg(t(KvelSal::TableName), f(KvelSal::ReceiptNo), f(KvelSal::StoreNo), f(KvelSal::Date), f(KvelSal::Telephone),
                     f(KvelSal::TransType), f(KvelSal::SubTotal), receipt);
        s << QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES ('5559999', 0, '')").arg(t(KvelCus::TableName), f(KvelCus::Telephone1), f(KvelCus::StoreNo), f(KvelCus::Name));
    }
    // The same step and code width as enterLines, so the script touches the very items the till
    // sells.
    for (int k = 0; k < Lines; ++k) {
        const QString code = QStringLiteral("I%1").arg(qint64(k) * (items / Lines), 7, 10, QLatin1Char('0'));
        if (!revision) {
            // Each single arg() fills the lowest marker still open: after the first call has used
            // %1 to %8, k + 1 goes to %9 and the code to %10. Swapping the last two would put the
            // code in the line number.
            s << QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7) VALUES (%8, 0, %9, '%10', 1, 100000)")
                     .arg(t(KvelSld::TableName), f(KvelSld::ReceiptNo), f(KvelSld::StoreNo), f(KvelSld::LineNo), f(KvelSld::ItemCode),
                         f(KvelSld::Quantity), f(KvelSld::Price), receipt)
                     .arg(k + 1)
                     .arg(code);
            s << QStringLiteral("UPDATE %1 SET %2 = %2 - 1, %3 = %3 - 1 WHERE %4 = '%5' AND %6 = 0")
                     .arg(t(KvelItm::TableName), f(KvelItm::QtyOnHand), f(KvelItm::LastQty(1)), f(KvelItm::Code), code, f(KvelItm::StoreNo));
            s << QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7) VALUES ('%8', 0, CURRENT_DATE, 2, 1, %9)")
                     .arg(t(KvelItr::TableName), f(KvelItr::Code), f(KvelItr::StoreNo), f(KvelItr::Date), f(KvelItr::Type), f(KvelItr::Quantity),
                         f(KvelItr::ReceiptNo), code, receipt);
            s << QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (CURRENT_TIMESTAMP, '%5', 421)")
                     .arg(t(KvelTrk::TableName), f(KvelTrk::Date), f(KvelTrk::Reference), f(KvelTrk::Code), code);
        } else {
            // Type 2 matches the rows the posting script wrote and leaves the item's earlier Type
            // 1 transaction in place.
            s << QStringLiteral("DELETE FROM %1 WHERE %2 = '%3' AND %4 = 0 AND %5 = 2").arg(t(KvelItr::TableName), f(KvelItr::Code), code, f(KvelItr::StoreNo), f(KvelItr::Type));
            s << QStringLiteral("UPDATE %1 SET %2 = %2 + 1, %3 = %3 + 1 WHERE %4 = '%5' AND %6 = 0")
                     .arg(t(KvelItm::TableName), f(KvelItm::QtyOnHand), f(KvelItm::LastQty(2)), f(KvelItm::Code), code, f(KvelItm::StoreNo));
        }
    }
    // The lines go with one DELETE by receipt number, outside the loop. The header row itself
    // stays, with its subtotal and type set to NULL.
    if (revision) {
        s << QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(t(KvelSld::TableName), f(KvelSld::ReceiptNo), receipt);
        s << QStringLiteral("UPDATE %1 SET %2 = NULL, %3 = NULL WHERE %4 = %5").arg(t(KvelSal::TableName), f(KvelSal::SubTotal), f(KvelSal::TransType), f(KvelSal::ReceiptNo), receipt);
    }
    // One transaction, hence one commit for the whole script. join() puts separators between the
    // statements only, so the last one gets its semicolon here.
    const QString text = QStringLiteral("BEGIN;\n") + s.join(QLatin1String(";\n")) + QStringLiteral(";\nCOMMIT;\n");
    QProcess p;
    QElapsedTimer timer;
    // Started before the client, so its process start and connection are part of the script's
    // time.
    timer.start();
    if (pg) {
        // A process environment replaces the inherited one, so it starts as a copy of the
        // system's; PATH and the rest would otherwise be lost. The password goes in this way
        // because psql would prompt for it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("47modrun"));
        p.setProcessEnvironment(env);
        // -X keeps a user's psqlrc out of the run and -q silences the command tags. Without
        // ON_ERROR_STOP psql would carry on after a failed statement and could still end with exit
        // code 0.
        p.start(QStringLiteral("psql"), { QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                            QStringLiteral("-h"), pgHost(), QStringLiteral("-p"), qEnvironmentVariable("KVEL_PG_PORT"),
                                            QStringLiteral("-U"), QStringLiteral("admin"), QStringLiteral("-d"), QStringLiteral("kvel_bench_co_") + name });
    } else {
        // -cmd runs before standard input is read, so the collations are loaded when the first
        // statement meets an index that needs them. -bail stops at the first error.
        p.start(QStringLiteral("sqlite3"), { QStringLiteral("-bail"), QStringLiteral("-cmd"),
                                               QStringLiteral(".load '%1/KvelCollations.so'").arg(QCoreApplication::applicationDirPath()),
                                               placeOf(name) + QStringLiteral("/Kvel.db") });
    }
    p.write(text.toUtf8());
    // Closing the channel gives the client its end of input; without it the client would wait for
    // more and the next call would not return. The -1 there lifts QProcess's default limit of 30
    // seconds.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const QByteArray err = p.readAllStandardError().trimmed();
    // Text on the error stream counts as a failure even when the exit code is 0, so a warning ends
    // the run as well.
    if (p.exitCode() != 0 || !err.isEmpty())
        throw Exception(QStringLiteral("the client's script failed: ") + QString::fromUtf8(err.left(400)));
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // value() gives an empty string when the argument is absent, so a run without arguments uses
    // SQLite.
    pg = args.value(1) == QLatin1String("pg");
    if (pg && qEnvironmentVariableIsEmpty("KVEL_PG_PORT")) {
        out() << "KVEL_PG_PORT is not set: run through tools/pg-cluster.sh run --" << Qt::endl;
        return 2;
    }
    const int items = args.size() > 2 ? args.at(2).toInt() : 1000000;
    const int sales = args.size() > 3 ? args.at(3).toInt() : 100000;
    // Without a fourth argument the whole measurement runs twice, with 20 and then 20,000 sales
    // today, to show whether the posting slows as the day fills. A given number runs once.
    const QList<int> todays = args.size() > 4 ? QList<int> { args.at(4).toInt() } : QList<int> { 20, 20000 };
    const QString engine = pg ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    ProgramVariant = 3;
    // Declared before the scope that points to it, so it is destroyed after that scope has ended.
    YesAnswerer yes;
    ScopedDialogAnswerer scope(&yes);
    try {
        for (int today : todays) {
            // Both shops are rebuilt for each count from the same arguments, so the till and the
            // script start from equal rows and nothing is left from the previous round.
            makeShop(QStringLiteral("ours"), items, sales, today);
            makeShop(QStringLiteral("client"), items, sales, today);
            const auto [post, revise] = ours(QStringLiteral("ours"), items);
            const double scriptPost = script(QStringLiteral("client"), items, sales, false);
            // Must follow the posting script: it deletes and blanks the rows that one wrote.
            const double scriptRevise = script(QStringLiteral("client"), items, sales, true);
            out() << engine << ", " << items << " items, " << sales << " sales (" << today << " today): post of " << Lines
                  << " lines " << QString::number(post, 'f', 3) << " s (script " << QString::number(scriptPost, 'f', 3)
                  << " s), revision " << QString::number(revise, 'f', 3) << " s (script " << QString::number(scriptRevise, 'f', 3)
                  << " s); load " << load() << Qt::endl;
        }
    } catch (const Exception& e) {
        // Exit code 1 marks a failed measurement, 2 a missing server port and 0 a full run.
        out() << "failed: " << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
