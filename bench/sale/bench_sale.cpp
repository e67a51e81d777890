// The sale model's speed: the grid's edit path (one line changed, then the totals) at 50, 500 and 5,000
// lines; the fixed and the global discount and the load of a layaway at 500 and 5,000 lines; and a code
// typed on a large items table, beside a plain key search of the table cursor. Each figure is the median
// of several runs. Run on demand: build/bin/bench_sale [items]
#include "BenchItems.h"
#include "Database.h"
#include "ItemTables.h"
#include "SaleModel.h"
#include "SaleTables.h"
#include "Table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Takes the list by value, so the caller's order is kept. For 41 runs it returns index 20 of the
// sorted copy, for 5 runs index 2; an even count gives the upper of the two middle values, an
// empty list 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

template <typename F>
double timeMs(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Every model in this program gets these same settings, so the figures differ by size and not by
// tax or discount rules.
SaleSettings benchSettings()
{
    SaleSettings s;
    s.taxes = { .fedTaxRate = 5, .provTaxRate = 9.975, .gstPstTaxable = true };
    s.rates = { .currRate1 = Currency::fromRaw(12500), .currRate2 = Currency::fromRaw(13500) };
    s.strictDiscount = true;
    return s;
}

// A small shop database: 200 items, and one open layaway of each size asked for.
struct ShopDb {
    // Declared before the database because members are destroyed in reverse order: the file is
    // closed first, then its folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    // A size serves as both the control number and the line count of its layaway, so the sizes
    // must differ from one another.
    ShopDb(const QList<int>& layawaySizes)
    {
        db = std::make_unique<Database>(ConnectionSpec::embedded(dir.path() + QStringLiteral("/Dta")));
        for (const TableDictionary& d : { KvelItm::dictionary(), KvelCus::dictionary(), KvelLay::dictionary(), KvelLyd::dictionary(),
                                          KvelRep::dictionary(), KvelCdt::dictionary() })
            db->createTable(d);
        db->startTransaction();
        auto items = OpenTable(*db, KvelItm::TableName, SequentialAccessIndex, true);
        for (int i = 0; i < 200; ++i) {
            items->append();
            items->setValue(KvelItm::Code, QStringLiteral("I%1").arg(i));
            items->setValue(KvelItm::StoreNo, 0);
            items->setValue(KvelItm::Description1, QStringLiteral("Item %1").arg(i));
            // Prices rise by 37 cents an item: I0 costs 1.00 and I10 costs 4.70. The layaway lines
            // below repeat this formula, so they agree with the items table.
            items->fieldByName(KvelItm::RegularPrice).setAsCurrency(Currency::fromCents(100 + 37 * i));
            items->setValue(KvelItm::Active, true);
            items->setValue(KvelItm::MaxDiscount, 40);
            // The three remainders mix the flags across the items: I6 is GST taxable only, while
            // I30 is GST taxable and earns commission but is not PST taxable.
            items->setValue(KvelItm::GSTTaxable, i % 2 == 0);
            items->setValue(KvelItm::PSTTaxable, i % 3 != 0);
            items->setValue(KvelItm::Commission, i % 5 == 0);
            items->post();
        }
        auto lay = OpenTable(*db, KvelLay::TableName, SequentialAccessIndex, true);
        auto lyd = OpenTable(*db, KvelLyd::TableName, SequentialAccessIndex, true);
        for (int size : layawaySizes) {
            lay->append();
            lay->setValue(KvelLay::ControlNo, size);
            lay->setValue(KvelLay::StoreNo, 0);
            lay->setValue(KvelLay::ControlStr, QString::number(size));
            lay->setValue(KvelLay::Completed, false);
            lay->setValue(KvelLay::Cancelled, false);
            lay->post();
            for (int n = 0; n < size; ++n) {
                lyd->append();
                lyd->setValue(KvelLyd::ControlNo, size);
                lyd->setValue(KvelLyd::StoreNo, 0);
                lyd->setValue(KvelLyd::LineNo, n + 1);
                // Codes repeat after 200 lines, so a layaway of 5,000 lines holds each item 25
                // times.
                lyd->setValue(KvelLyd::ItemCode, QStringLiteral("I%1").arg(n % 200));
                lyd->setValue(KvelLyd::Quantity, 1 + n % 3);
                lyd->fieldByName(KvelLyd::RegularPrice).setAsCurrency(Currency::fromCents(100 + 37 * (n % 200)));
                lyd->fieldByName(KvelLyd::Price).setAsCurrency(Currency::fromCents(100 + 37 * (n % 200)));
                lyd->post();
            }
        }
        db->commit();
    }
};

// A sale of n lines.
void fill(SaleModel& sale, int n)
{
    // Held on while the lines go in and cleared before the single RecalcSaleTotals at the end, so
    // filling does not pay for the totals at every line.
    sale.SuppressRecalc = true;
    for (int i = 0; i < n; ++i) {
        // Needs a sale on which StartNewSale has just run: its first line, index 0, is used as it
        // stands, and later lines are added at the index DetFileNewRecord returns.
        const int at = i == 0 ? 0 : sale.DetFileNewRecord();
        sale.DetFileCodeChange(at, QStringLiteral("I%1").arg(i % 200));
        sale.DetFileBeforePost(at);
    }
    sale.SuppressRecalc = false;
    sale.RecalcSaleTotals();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The argument must be a number above zero, because the choice of codes further down takes a
    // remainder by it.
    const qint64 itemRows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    ShopDb shop({ 500, 5000 });
    Database tmp(ConnectionSpec::memory());
    const SaleAsk quiet = [](const SaleMessage&) { return QChar('O'); };

    out() << "recalculation after one edit (quantity of a line, then the totals), median of 41 edits\n";
    // Keeps the 500-line median for the comparison in the 5,000-line row, so 500 must come before
    // 5000 in the list.
    double at500 = 0;
    for (int n : { 50, 500, 5000 }) {
        SaleModel sale(tmp, *shop.db, benchSettings(), quiet);
        sale.StartNewSale();
        fill(sale, n);
        QList<double> runs;
        for (int k = 0; k < 41; ++k) {
            // Scatters the edits over the sale: with 50 lines they fall on 0, 19, 38, 7 and so on.
            // 7919 shares no factor with 50, 500 or 5000, so the 41 edits hit 41 different lines.
            const int line = (k * 7919) % n;
            runs << timeMs([&] { sale.DetFileQuantityChange(line, 1 + k % 4); });
        }
        const double ms = median(runs);
        if (n == 500)
            at500 = ms;
        out() << QStringLiteral("  %1 lines: %2 ms").arg(n, 5).arg(ms, 0, 'f', 3);
        // There are ten times the lines here, so a ratio near 10 means the cost grows in step with
        // the line count, and one near 100 that it grows with its square.
        if (n == 5000 && at500 > 0)
            out() << QStringLiteral("  (%1 x the 500-line figure)").arg(ms / at500, 0, 'f', 1);
        out() << '\n';
        out().flush();
    }

    out() << "fixed and global discount, layaway load (median of 5)\n";
    for (int n : { 500, 5000 }) {
        SaleModel sale(tmp, *shop.db, benchSettings(), quiet);
        sale.StartNewSale();
        fill(sale, n);
        QList<double> fixedRuns, globalRuns, loadRuns;
        // The amounts change on each pass, so no call sets the value its predecessor of the same
        // kind left. Both discounts act on the same sale, one after the other.
        for (int k = 0; k < 5; ++k) {
            fixedRuns << timeMs([&] { sale.SetFixedDiscount(Currency::fromUnits(1 + k)); });
            globalRuns << timeMs([&] { sale.SetGlobalDiscount(Currency::fromUnits(2 + k)); });
        }
        for (int k = 0; k < 5; ++k) {
            // Each load starts from a new model already switched to an existing layaway, so only
            // the lookup by number and the loading of the lines are timed.
            SaleModel lay(tmp, *shop.db, benchSettings(), quiet);
            lay.StartNewSale();
            lay.LayawayChange(true);
            lay.ExistingLayaway = true;
            lay.ExistingLayawayChange(true);
            loadRuns << timeMs([&] { lay.LayawayNoLookupChange(QString::number(n)); });
            // Without this check a layaway that was not found would pass for a very fast load.
            if (lay.lines().size() != n)
                qFatal("layaway of %d lines loaded %d", n, int(lay.lines().size()));
        }
        out() << QStringLiteral("  %1 lines: fixed %2 ms, global %3 ms, layaway load %4 ms\n")
                     .arg(n, 5)
                     .arg(median(fixedRuns), 0, 'f', 2)
                     .arg(median(globalRuns), 0, 'f', 2)
                     .arg(median(loadRuns), 0, 'f', 2);
        out().flush();
    }

    out() << QStringLiteral("a code typed on %1 items (median of 41 codes)\n").arg(itemRows);
    out().flush();
    BenchItems bench = OpenBenchItems(itemRows, false);
    // Codes of active items only: the benchmark never writes to the shared items file.
    auto probe = OpenTable(*bench.db, KvelItm::TableName, KvelItm::ByItemCode, true);
    QStringList codes;
    // Steps through the table so that the codes lie far apart: with 1,000,000 items the step is
    // 10,310, giving 1, 10311, 20621 and so on. Inactive items are passed over, and the remainder
    // wraps round past the end until 41 codes are found.
    for (qint64 n = 1; codes.size() < 41; n += itemRows / 97 + 1) {
        const QString code = BenchItemCode(n % itemRows);
        if (probe->findKey({ code, 0 }) && probe->fieldByName(KvelItm::Active).asBoolean())
            codes << code;
    }
    QList<double> findRuns, codeRuns;
    // These keys were all looked up while choosing the codes, so neither series below is the first
    // to read its rows.
    for (const QString& code : codes)
        findRuns << timeMs([&] { probe->findKey({ code, 0 }); });
    SaleModel sale(tmp, *bench.db, benchSettings(), quiet);
    sale.StartNewSale();
    for (const QString& code : codes) {
        // The code goes on the last line, which is the blank one added at the end of the previous
        // pass. The sale therefore grows from 1 to 41 lines during the series, and the totals with
        // it; posting and adding lines stay outside the timing.
        const int at = int(sale.lines().size()) - 1;
        codeRuns << timeMs([&] { sale.DetFileCodeChange(at, code); });
        sale.DetFileBeforePost(at);
        sale.DetFileNewRecord();
    }
    out() << QStringLiteral("  Table::FindKey %1 ms; the code's rules and totals %2 ms\n")
                 .arg(median(findRuns), 0, 'f', 3)
                 .arg(median(codeRuns), 0, 'f', 3);
    return 0;
}
