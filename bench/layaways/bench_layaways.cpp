// The layaway window on a large file: 100,000 layaways (2,000 of them active, every fiftieth), 1,000,000
// lines, 1,000,000 items and 100,000 clients. Timed: the window opened (filtered) to its first screen,
// a type-ahead keystroke in the list with the filter on and off, a move (the details, the client and the
// lines following), and the cancel, activation and delete of a 500-line layaway, each beside one script
// of the database's own client making the same changes in one transaction. Goals on SQLite: open and
// type-ahead under 0.3 s, a move under 50 ms, each change under 1 s and within 3x of the script.
//
//     build/bin/bench_layaways [sqlite|pg]
//
// PostgreSQL runs need KVEL_PG_HOST and KVEL_PG_PORT (tools/pg-cluster.sh run -- build/bin/bench_layaways pg).
// The file is made once (SQLite under $TMPDIR/kvel-bench-layaways; PostgreSQL the database
// kvel_bench_layaways) and kept; the 500-line layaway is written again before every change.
#include "BenchSupport.h"
#include "Database.h"
#include "Exceptions.h"
#include "LayawayFile.h"
#include "ProgramSettings.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"
#include "TDBNavigator.h"
#include "TData.h"
#include "TDataStyle.h"
#include "TLayawayForm.h"
#include "Table.h"
#include "TableInfo.h"
#include "TdcxGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>

using namespace Bench;

namespace {

// Layaways and Items are compared with the counts in a kept file, so changing either has it made
// again; a changed Lines or Clients alone is not noticed, and the kept file must then be removed
// by hand. The numbers of clients and items also stand as literals in the modulo expressions of
// makeFile and must be changed along with these.
constexpr qint64 Layaways = 100000;
constexpr qint64 Lines = 1000000;
constexpr qint64 Items = 1000000;
constexpr qint64 Clients = 100000;
constexpr qint64 BigLines = 500;
// The 500-line layaway: the last one, active (every fiftieth layaway is).
constexpr qint64 Big = Layaways;

// Item code of item i, telephone of client i.
QString itemCode(const QString& i)
{
    // The result is SQL text to be put into a statement, not a code; i is itself an SQL
    // expression, such as the series column or a sum on it. Seven digits are just enough for item
    // 1,000,000.
    return QStringLiteral("'I' || ") + padded(i, 7);
}

QString telephone(const QString& i)
{
    return QStringLiteral("'514' || ") + padded(i, 7);
}

// Client 1 in the form telephone() builds. The bulk rule 1 + i % 100000 gives layaways 1 to 99,999
// the clients 2 to 100,000, so client 1 belongs to the 500-line layaway alone and its TotalOrders
// can be reset without touching another layaway's client.
const QString BigTelephone = QStringLiteral("5140000001");

// The 500-line layaway as it is before every change: active, its lines open, its items holding 1 each
// on layaway, its client's orders at 1,000.00.
void writeBig(Database& db)
{
    // The rows are replaced rather than corrected, so the result is the same whether the last
    // change left the layaway cancelled, active or deleted, or it was not there yet.
    exec(db, QStringLiteral("DELETE FROM \"KvelLyd\" WHERE \"ControlNo\" = %1 AND \"StoreNo\" = 0").arg(Big));
    exec(db, QStringLiteral("DELETE FROM \"KvelLay\" WHERE \"ControlNo\" = %1 AND \"StoreNo\" = 0").arg(Big));
    // Amounts are in ten-thousandths: 500 lines at 100000 (10.00) make the subtotal 50000000
    // (5,000.00), with 5% GST at 2500000 and 9.975% PST at 4987500. A change to BigLines or to the
    // line price must be carried into these three.
    exec(db, QStringLiteral("INSERT INTO \"KvelLay\" (\"ControlNo\", \"StoreNo\", \"ControlStr\", \"ReceiptNo\", \"Telephone\", "
                            "\"TransNo1\", \"Deposit1\", \"SubTotal\", \"TotalGST\", \"TotalPST\", \"Completed\", \"Cancelled\") "
                            "VALUES (%1, 0, '%1', %1, '%2', %1, 500000, 50000000, 2500000, 4987500, %3, %3)")
                 .arg(Big)
                 .arg(BigTelephone, no()));
    // Line i holds item i, so the 500 lines name 500 different items and each one has a quantity
    // of exactly 1 on layaway.
    exec(db, QStringLiteral("INSERT INTO \"KvelLyd\" (\"ControlNo\", \"StoreNo\", \"ReceiptNo\", \"LineNo\", \"ItemCode\", "
                            "\"Description\", \"Quantity\", \"RegularPrice\", \"Price\", \"Completed\") "
                            "SELECT %1, 0, %1, i, %2, 'Line ' || i, 1, 100000, 100000, %3 FROM %4")
                 .arg(Big)
                 .arg(itemCode(QStringLiteral("i")), no(), series(BigLines)));
    // The items are found through the lines just inserted, so this must follow them. The quantity
    // is set, not added to, which undoes whatever the change before did to it.
    exec(db, QStringLiteral("UPDATE \"KvelItm\" SET \"QtyLayAway\" = 1 WHERE \"StoreNo\" = 0 AND \"Code\" IN "
                            "(SELECT \"ItemCode\" FROM \"KvelLyd\" WHERE \"ControlNo\" = %1 AND \"StoreNo\" = 0)")
                 .arg(Big));
    exec(db, QStringLiteral("UPDATE \"KvelCus\" SET \"TotalOrders\" = 10000000 WHERE \"Telephone1\" = '%1' AND \"StoreNo\" = 0")
                 .arg(BigTelephone));
}

void makeFile()
{
    createStore();
    Database db(spec());
    // The table test comes first so that no count runs on a new database. The bulk insert stops at
    // 99,999 layaways and writeBig adds the last, so a making broken off before that fails the
    // count and starts over.
    if (db.tableExists(QLatin1String(KvelLyd::TableName))
        && number(db, QStringLiteral("SELECT count(*) FROM \"KvelLay\"")) == Layaways
        && number(db, QStringLiteral("SELECT count(*) FROM \"KvelItm\"")) == Items)
        return;
    std::printf("making %lld layaways, %lld lines, %lld items and %lld clients ...\n", Layaways, Lines, Items, Clients);
    QElapsedTimer t;
    t.start();
    for (const TnxcgTableInfo& info : TableInfo) {
        const TableDictionary d = info.build();
        // A table left by an earlier making is dropped with its rows; the inserts below count on
        // empty tables.
        if (db.tableExists(d.tableName))
            db.dropTable(d.tableName);
        db.createTable(d);
    }
    exec(db, QStringLiteral("INSERT INTO \"KvelItm\" (\"Code\", \"StoreNo\", \"Description1\", \"RegularPrice\", \"QtyOnHand\", "
                            "\"QtyLayAway\", \"Active\", \"Type\") SELECT %1, 0, 'Item ' || i, 100000, 100, 0, %2, 0 FROM %3")
                 .arg(itemCode(QStringLiteral("i")), yes(), series(Items)));
    exec(db, QStringLiteral("INSERT INTO \"KvelCus\" (\"Telephone1\", \"StoreNo\", \"Name\", \"City\", \"Active\", \"Language\", "
                            "\"TotalOrders\") SELECT %1, 0, 'Client ' || i, 'Montreal', %2, 1, 10000000 FROM %3")
                 .arg(telephone(QStringLiteral("i")), yes(), series(Clients)));
    // Every fiftieth layaway active, every fiftieth after the 25th cancelled, the others completed.
    exec(db, QStringLiteral("INSERT INTO \"KvelLay\" (\"ControlNo\", \"StoreNo\", \"ControlStr\", \"ReceiptNo\", \"Telephone\", "
                            "\"TransNo1\", \"Deposit1\", \"TransNo2\", \"Deposit2\", \"SubTotal\", \"TotalGST\", \"TotalPST\", "
                            "\"Completed\", \"Cancelled\") "
                            "SELECT i, 0, %1, i, %2, i, 200000, i + 1, 100000, 1000000, 50000, 99750, %3, %4 FROM %5 WHERE i < %6")
                 .arg(asText(QStringLiteral("i")),
                     telephone(QStringLiteral("1 + i % 100000")), boolean(QStringLiteral("i % 50 <> 0 AND i % 50 <> 25")),
                     boolean(QStringLiteral("i % 50 = 25")), series(Layaways))
                 .arg(Big));
    // Ten lines to each layaway up to the 99,950th; the 500-line one makes up the million.
    exec(db, QStringLiteral("INSERT INTO \"KvelLyd\" (\"ControlNo\", \"StoreNo\", \"ReceiptNo\", \"LineNo\", \"ItemCode\", "
                            "\"Description\", \"Quantity\", \"RegularPrice\", \"Price\", \"Completed\") "
                            "SELECT 1 + (i - 1) / 10, 0, 1 + (i - 1) / 10, 1 + (i - 1) % 10, %1, 'Line ' || i, 1, 100000, 100000, "
                            "%2 FROM %3")
                 .arg(itemCode(QStringLiteral("1 + (CAST(i AS BIGINT) * 7919) % 1000000")),
                     boolean(QStringLiteral("(1 + (i - 1) / 10) % 50 <> 0")), series(Lines - BigLines)));
    // One row each for the defaults and the company, which main places itself on with first(). The
    // two rates agree with the tax amounts written in the layaways.
    exec(db, QStringLiteral("INSERT INTO \"KvelDef\" (\"CusLanguage\") VALUES (1)"));
    exec(db, QStringLiteral("INSERT INTO \"KvelCmp\" (\"CompanyName\", \"FedTaxRate\", \"ProvTaxRate\") VALUES ('Bench', 5, 9.975)"));
    {
        // The user is written through Table and not by SQL because the dictionary then supplies
        // the field names: each Boolean field is set to true, including one added to the table
        // later. ReadLayawayRights takes the window's rights from this row.
        Table users(&db);
        users.setTableName(QLatin1String(KvelUsr::TableName));
        users.open();
        users.append();
        users.setValue(QStringLiteral("UserName"), QStringLiteral("Administrator"));
        for (const FieldDef& f : users.dictionary().fields)
            if (f.type == FieldType::Boolean)
                users.setValue(f.name, true);
        users.post();
    }
    writeBig(db);
    // The planner's statistics are gathered once all rows are in, so that queries are planned for
    // the full tables and not for empty ones.
    exec(db, QStringLiteral("ANALYZE"));
    std::printf("  written in %.1f s\n", double(t.elapsed()) / 1000);
}

void settle()
{
    // Handling events can post new ones, so the posted queue is emptied once more afterwards. A
    // timer that is not yet due is not waited for.
    QApplication::processEvents();
    QApplication::sendPostedEvents();
}

void report(const char* what, double ms, double goalMs = 0)
{
    // A time equal to the goal still passes. SLOW is only printed: a missed goal does not change
    // the exit code.
    if (goalMs > 0)
        std::printf("  %-52s %9.2f ms (goal %.0f) %s   load %s\n", what, ms, goalMs, ms <= goalMs ? "ok" : "SLOW",
            qPrintable(loadAverage()));
    else
        std::printf("  %-52s %9.2f ms   load %s\n", what, ms, qPrintable(loadAverage()));
}

// The changes of the window as one script of the database's own client, in one transaction; the
// client's own timing of its statements, summed.
QString scriptOf(const char* change)
{
    const QString key = QStringLiteral("\"ControlNo\" = %1 AND \"StoreNo\" = 0").arg(Big);
    // A subquery, worked out when the client's row is updated and not when the script is built:
    // 50000000 + 2500000 + 4987500 = 57487500. The layaway must therefore still exist at that
    // moment.
    const QString total = QStringLiteral("(SELECT \"SubTotal\" + \"TotalGST\" + \"TotalPST\" FROM \"KvelLay\" WHERE %1)").arg(key);
    const QString client = QStringLiteral("\"Telephone1\" = '%1' AND \"StoreNo\" = 0").arg(BigTelephone);
    QStringList s {QStringLiteral("BEGIN;")};
    // Moves the quantities of the lines in the given state onto or off their items, so it must
    // come before the statement that switches or deletes those lines; afterwards no line would
    // match and no item would change. The outer IN limits the update to items with such a line,
    // since the sum over no lines is NULL and would overwrite the quantity of all the others.
    auto items = [&](const QString& sign, const QString& lineState) {
        s << QStringLiteral("UPDATE \"KvelItm\" SET \"QtyLayAway\" = \"QtyLayAway\" %1 (SELECT sum(l.\"Quantity\") FROM \"KvelLyd\" l "
                            "WHERE l.\"ControlNo\" = %2 AND l.\"StoreNo\" = 0 AND l.\"Completed\" = %3 AND l.\"ItemCode\" = \"KvelItm\".\"Code\") "
                            "WHERE \"StoreNo\" = 0 AND \"Code\" IN (SELECT \"ItemCode\" FROM \"KvelLyd\" WHERE %4 AND \"Completed\" = %3);")
                 .arg(sign)
                 .arg(Big)
                 .arg(lineState, key);
    };
    const QString change_ = QString::fromLatin1(change);
    if (change_ == QLatin1String("cancel")) {
        items(QStringLiteral("-"), no());
        s << QStringLiteral("UPDATE \"KvelLyd\" SET \"Completed\" = %1 WHERE %2 AND \"Completed\" = %3;").arg(yes(), key, no());
        s << QStringLiteral("UPDATE \"KvelCus\" SET \"TotalOrders\" = \"TotalOrders\" - %1 WHERE %2;").arg(total, client);
        s << QStringLiteral("UPDATE \"KvelLay\" SET \"Cancelled\" = %1 WHERE %2;").arg(yes(), key);
    } else if (change_ == QLatin1String("activate")) {
        // The mirror of the cancel: a cancelled layaway has its lines marked completed, so those
        // are the ones counted back, taking each item from 0 to 1 again.
        items(QStringLiteral("+"), yes());
        s << QStringLiteral("UPDATE \"KvelLyd\" SET \"Completed\" = %1 WHERE %2 AND \"Completed\" = %3;").arg(no(), key, yes());
        s << QStringLiteral("UPDATE \"KvelCus\" SET \"TotalOrders\" = \"TotalOrders\" + %1 WHERE %2;").arg(total, client);
        s << QStringLiteral("UPDATE \"KvelLay\" SET \"Cancelled\" = %1 WHERE %2;").arg(no(), key);
    } else {
        // Any other name ends up here, so a new kind of change needs its own branch above. The
        // layaway goes last because the client's update still reads its total.
        items(QStringLiteral("-"), no());
        s << QStringLiteral("DELETE FROM \"KvelLyd\" WHERE %1;").arg(key);
        s << QStringLiteral("UPDATE \"KvelCus\" SET \"TotalOrders\" = \"TotalOrders\" - %1 WHERE %2;").arg(total, client);
        s << QStringLiteral("DELETE FROM \"KvelLay\" WHERE %1;").arg(key);
    }
    // The tracker's reference index sorts with the program's own collation, which sqlite3 has not: its
    // row is written by the PostgreSQL script only.
    if (pg())
        s << QStringLiteral("INSERT INTO \"KvelTrk\" (\"Reference\", \"Code\", \"UserName\") VALUES ('%1', %2, 'Administrator');")
             .arg(Big)
             .arg(change_ == QLatin1String("delete") ? 803 : 804);
    s << QStringLiteral("COMMIT;");
    return s.join(u'\n') + u'\n';
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is built, which picks its platform then. A platform given in
    // the environment is kept, so the run can be watched on a real screen.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Line buffering shows each result as it is measured, even when the output goes to a pipe or a
    // file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Bench::setUp(app.arguments().value(1), QStringLiteral("layaways"));
    ScriptedDialogAnswerer answers;
    answers.setAcknowledgeMessages(true);
    // The settings files live in a temporary folder that is removed at the end, so the user's own
    // grid and form settings neither affect the timings nor get changed by them.
    QTemporaryDir home;
    ProgramFolder = home.path() + QLatin1Char('/');
    GridSettingsFile = home.filePath(QStringLiteral("KvelGrid.ini"));
    TDataStyle style;
    style.FormStore = FormStore(home.filePath(QStringLiteral("KvelStore.ini")));
    try {
        makeFile();
        TData data;
        data.connect(spec());
        // Opens just those tables that connect left closed, then puts each on its first row, from
        // which the window's rights and settings are read.
        for (Table* t : {data.DefFile, data.CmpFile, data.UsrFile})
            if (!t->active())
                t->open();
        data.DefFile->first();
        data.CmpFile->first();
        data.UsrFile->first();
        writeBig(*data.dbKvel);
        std::printf("%s, %lld layaways (2,000 active), %lld lines, %lld items, %lld clients\n", qPrintable(engineName()),
            Layaways, Lines, Items, Clients);

        // Builds the window as one timed unit. The form takes ownership of the file, which keeps a
        // pointer to data, so data must outlive every window made here. The fixed size keeps the
        // number of visible rows equal between runs, and grab() forces the painting, which would
        // otherwise be left out of the time.
        auto makeWindow = [&] {
            auto file = std::make_unique<LayawayFile>(LayawayFileSetup {.data = &data, .variant = 1,
                .rights = ReadLayawayRights(*data.UsrFile)});
            file->open();
            auto form = std::make_unique<TLayawayForm>(std::move(file), LayawayFormLinks {});
            form->resize(535, 500);
            form->show();
            settle();
            form->grab();
            return form;
        };
        makeWindow(); // a warm file
        QList<double> opens;
        std::unique_ptr<TLayawayForm> form;
        for (int i = 0; i < 5; ++i) {
            // The previous window is destroyed before the clock starts, so its closing is not
            // counted. The fifth window stays open and serves all the measurements below.
            form.reset();
            QElapsedTimer t;
            t.start();
            form = makeWindow();
            opens << elapsedMs(t);
        }
        report("open (filtered) to the first screen, median of 5", median(opens), 300);

        TdcxGrid* grid = form->grid();
        // Each search starts from Home, outside the timing. The slowest key is returned, not the
        // average, because one slow key would be felt while typing.
        auto typeAhead = [&](const QString& keys) {
            double slowest = 0;
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Home);
            settle();
            for (QChar ch : keys) {
                QElapsedTimer t;
                t.start();
                QTest::keyClick(grid, ch.toLatin1());
                settle();
                form->grab();
                slowest = std::max(slowest, elapsedMs(t));
            }
            return slowest;
        };
        // 61250 is a multiple of 50, so that layaway is active and in the filtered list; 73217
        // leaves 17, which makes it a completed one that is listed only with the filter off. The
        // number printed after each search shows where it ended.
        report("type-ahead filtered, slowest keystroke of \"61250\"", typeAhead(QStringLiteral("61250")), 300);
        std::printf("    landed on %lld\n", form->layaways().controlNo());
        form->BtnFilterClick();
        settle();
        report("type-ahead unfiltered, slowest keystroke of \"73217\"", typeAhead(QStringLiteral("73217")), 300);
        std::printf("    landed on %lld\n", form->layaways().controlNo());

        // Moves with the filter off (every layaway has lines) and on.
        for (bool filtered : {false, true}) {
            // The button toggles, and the filter is already off from the type-ahead above, so only
            // the second pass clicks it. One more click anywhere before this would swap the two
            // results.
            if (filtered)
                form->BtnFilterClick();
            settle();
            double all = 0, slowest = 0;
            constexpr int Moves = 20;
            for (int i = 0; i < Moves; ++i) {
                QElapsedTimer t;
                t.start();
                // Three steps forward and one back: 15 Next and 5 Prior in 20 moves, ending ten
                // layaways further on, so both directions are timed.
                form->navigator()->click(i % 4 == 3 ? TDBNavigator::Button::Prior : TDBNavigator::Button::Next);
                settle();
                form->grab();
                const double ms = elapsedMs(t);
                all += ms;
                slowest = std::max(slowest, ms);
            }
            report(filtered ? "move filtered (details, client, lines), average" : "move unfiltered (details, client, lines), average",
                all / Moves, 50);
            report("  slowest", slowest, 50);
        }

        // The changes, each on the 500-line layaway written again, beside the script.
        struct Change {
            // The name also selects the script in scriptOf. Cancel and activate share one call, so
            // the state the layaway is in decides which of them happens; cancelledFirst sets that
            // state up.
            const char* name;
            std::function<LayawayChange()> run;
            bool cancelledFirst;
        };
        const Change changes[] = {
            {"cancel", [&] { return form->layaways().CancelActivateLayaway(); }, false},
            {"activate", [&] { return form->layaways().CancelActivateLayaway(); }, true},
            {"delete", [&] { return form->layaways().DeleteLayaway(); }, false},
        };
        for (const Change& c : changes) {
            QList<double> window, script;
            for (int round = 0; round < 3; ++round) {
                writeBig(*data.dbKvel);
                // Prepares the cancelled state for the activation; the time returned is dropped.
                if (c.cancelledFirst)
                    clientTimed(scriptOf("cancel"));
                // The rows were rewritten behind the window's back, so it must read them again
                // before the search. The check on controlNo stops the run rather than letting a
                // change fall on another layaway.
                form->layaways().refreshData();
                form->LocateLayaway(Big, 0, true);
                settle();
                if (form->layaways().controlNo() != Big)
                    throw Exception(QStringLiteral("the 500-line layaway was not found"));
                // The answer is given ahead, because run() returns only once the change is over.
                answers.press(u'Y');
                QElapsedTimer t;
                t.start();
                if (c.run() != LayawayChange::Done)
                    throw Exception(QStringLiteral("the %1 was not done").arg(QLatin1String(c.name)));
                settle();
                form->grab();
                window << elapsedMs(t);
                // The script gets the same starting state as the window had. Its time covers the
                // statements alone, while the window's includes the repaint, so the ratio counts
                // the screen work against the window.
                writeBig(*data.dbKvel);
                if (c.cancelledFirst)
                    clientTimed(scriptOf("cancel"));
                script << clientTimed(scriptOf(c.name));
            }
            // The median of three rounds drops one outlier on either side. With 600 ms for the
            // window and 250 ms for the script the ratio is 2.4, within the goal.
            const double w = median(window), s = median(script);
            std::printf("  %-8s of the 500-line layaway %9.2f ms (goal 1000) %s; script %8.2f ms, ratio %.1f (goal 3) %s   load %s\n",
                c.name, w, w <= 1000 ? "ok" : "SLOW", s, w / s, w / s <= 3 ? "ok" : "SLOW", qPrintable(loadAverage()));
        }
        form.reset();
        // The last script deleted the layaway. Without this the file would hold 99,999 layaways,
        // and the next run would fail the count in makeFile and make everything again.
        writeBig(*data.dbKvel);
    } catch (const Exception& e) {
        std::printf("failed: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
