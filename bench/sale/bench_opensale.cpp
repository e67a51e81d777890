// Opening a posted sale in view mode: the sale located among all sales, then its header and lines put on
// a sale model, for sales of 50, 500 and 5,000 lines among 10,000 and 200,000 sales, on SQLite and (with
// KVEL_PG_PORT set, as the cluster script sets it) on PostgreSQL. Each figure is the median of several
// openings. Run on demand: build/bin/bench_opensale [sales...]   (10000 200000 by default)
#include "Database.h"
#include "ItemTables.h"
#include "SaleModel.h"
#include "SaleModes.h"
#include "SaleTables.h"
#include "Table.h"
#include "TestCluster.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

// The stream keeps its own buffer across calls, so text reaches the terminal only when it fills
// up, is flushed or the program ends.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// seed() and run() both work out a large sale's receipt number as 900000 + size, so a size added
// here is seeded and measured without further change. The one-line sales count up from 100000 and
// must stay below 900050, which allows up to 800,050 of them.
constexpr int Sizes[] = { 50, 500, 5000 };

// salesCount one-line sales, then three sales of 50, 500 and 5,000 lines numbered 900050, 900500 and 905000.
void seed(Database& db, int salesCount)
{
    // The database must be new, as its tables are created without a look at what is there. Only
    // the items, sales and sale lines get rows; the other tables stay empty.
    for (const TableDictionary& d : { KvelItm::dictionary(), KvelCus::dictionary(), KvelLay::dictionary(), KvelLyd::dictionary(),
             KvelRep::dictionary(), KvelCdt::dictionary(), KvelSal::dictionary(), KvelSld::dictionary() })
        db.createTable(d);
    db.startTransaction();
    auto items = OpenTable(db, KvelItm::TableName, SequentialAccessIndex, true);
    for (int i = 0; i < 100; ++i) {
        items->append();
        items->setValue(KvelItm::Code, QStringLiteral("I%1").arg(i));
        items->setValue(KvelItm::StoreNo, 0);
        items->setValue(KvelItm::Active, true);
        items->post();
    }
    auto sal = OpenTable(db, KvelSal::TableName, SequentialAccessIndex, true);
    auto sld = OpenTable(db, KvelSld::TableName, SequentialAccessIndex, true);
    // Posts the header, then its lines. Each line is one piece at a price of 1, so the subtotal
    // equals the line count.
    auto sale = [&](const QString& receiptNo, int lines) {
        sal->append();
        sal->setValue(KvelSal::ReceiptNo, receiptNo);
        sal->setValue(KvelSal::StoreNo, 0);
        sal->setValue(KvelSal::Date, QDate(2026, 1, 1));
        sal->fieldByName(KvelSal::SubTotal).setAsCurrency(Currency::fromUnits(lines));
        sal->post();
        for (int l = 1; l <= lines; ++l) {
            sld->append();
            sld->setValue(KvelSld::ReceiptNo, receiptNo);
            sld->setValue(KvelSld::StoreNo, 0);
            sld->setValue(KvelSld::LineNo, l);
            sld->setValue(KvelSld::ItemCode, QStringLiteral("I%1").arg(l % 100));
            sld->setValue(KvelSld::Description, QStringLiteral("Line %1").arg(l));
            sld->setValue(KvelSld::Quantity, 1.0);
            sld->fieldByName(KvelSld::Price).setAsCurrency(Currency::fromUnits(1));
            sld->post();
        }
    };
    for (int i = 0; i < salesCount; ++i) {
        sale(QString::number(100000 + i), 1);
        // Commits after every 20,000 sales and opens the next transaction at once, so one is open
        // when the loop ends, whatever the count. The three large sales go into it and the commit
        // after them closes it.
        if (i % 20000 == 19999) {
            db.commit();
            db.startTransaction();
        }
    }
    for (int size : Sizes)
        sale(QString::number(900000 + size), size);
    db.commit();
}

void run(const QString& engine, const ConnectionSpec& spec, int salesCount)
{
    Database db(spec);
    QElapsedTimer seeding;
    seeding.start();
    seed(db, salesCount);
    Database tmp(ConnectionSpec::memory());
    for (int size : Sizes) {
        QList<double> times;
        for (int run = 0; run < 5; ++run) {
            // The model is built before the clock starts, so its cost is left out. Its message
            // handler answers O to everything, so no question can hold up the run.
            SaleModel model(tmp, db, SaleSettings {}, [](const SaleMessage&) { return QChar('O'); });
            QElapsedTimer t;
            t.start();
            // A window's opening: its own cursors, the sale located, the view loaded.
            auto sal = OpenTable(db, KvelSal::TableName, KvelSal::ByTransactionNo, true);
            auto sld = OpenTable(db, KvelSld::TableName, KvelSld::ByTransactionNo, true);
            if (!LocatePostedSale(*sal, QString::number(900000 + size), 0))
                qFatal("sale not found");
            ShowPostedSale(model, *sal, *sld, QStringLiteral("Administrator"), 3);
            // The time is taken before the line count is checked, which keeps the check out of the
            // figure.
            times << double(t.nsecsElapsed()) / 1e6;
            if (model.lines().size() != size)
                qFatal("wrong line count");
        }
        // Of five sorted times, index 2 is the median, so one slow first opening does not move it.
        std::sort(times.begin(), times.end());
        out() << engine << "  sales " << salesCount << "  lines " << size << "  open " << QString::number(times.at(2), 'f', 1)
              << " ms\n";
        out().flush();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts << QString::fromLocal8Bit(argv[i]).toInt();
    if (counts.isEmpty())
        counts = { 10000, 200000 };
    for (int n : counts) {
        // run() closes its database on return, before the folder is removed at the end of this
        // pass.
        QTemporaryDir dir;
        run(QStringLiteral("sqlite"), ConnectionSpec::embedded(dir.path() + QStringLiteral("/Dta")), n);
        if (TestCluster::unavailable().isEmpty()) {
            const QString name = QStringLiteral("kvel_bench_opensale_%1").arg(n);
            // An empty text means success; anything else is the reason for the failure and ends
            // the program.
            if (const QString why = TestCluster::recreateDatabase(name); !why.isEmpty())
                qFatal("%s", qPrintable(why));
            run(QStringLiteral("postgres"), ConnectionSpec::server(TestCluster::host(), TestCluster::port(), name), n);
            // Dropped only after run() has returned and its connection is gone, since PostgreSQL
            // refuses to drop a database that is in use.
            TestCluster::dropDatabase(name);
        }
    }
    return 0;
}
