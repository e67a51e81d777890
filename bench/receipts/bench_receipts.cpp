// Times the till's documents: a text receipt of 50, 500 and 5,000 lines written to a file printer, and
// the sample receipt template filled with 500 and 5,000 lines and printed to a PDF file. Each figure is
// the median of the runs, in milliseconds, with the time per line.
#include "MemoryTables.h"
#include "MemoryTransport.h"
#include "ReceiptPrinter.h"
#include "ReceiptTemplate.h"
#include "ReportDocument.h"
#include "SaleLinesFixture.h"
#include "SaleReceipt.h"
#include "SqlDialect.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Times two ways of printing a sale from the same generated rows: PrintSaleReceipt through a
// ReceiptPrinter, to a file and then to memory, and a ReceiptTemplate loaded, prepared and printed
// to PDF. For each size main fills one SaleLinesFixture outside the clock and repeats the timed
// part over it. Wall time and the processor time from cpuMs go into separate lists, and report
// prints the median of each. A failed template ends the program with 1, while a printer error is
// only printed.
void fill(SaleLinesFixture& f, int lines)
{
    // The rows go in as one transaction, not one for each line.
    f.db.startTransaction();
    for (int i = 0; i < lines; ++i)
        f.add({.code = QStringLiteral("ITM%1").arg(i, 6, 10, QLatin1Char('0')),
               .description = QStringLiteral("Article numéro %1").arg(i), .quantity = double(i % 3 + 1),
               .retailPrice = Money("12.50"), .discountRate = Money(i % 2 ? "10" : "0"), .price = Money("11.25"),
               .addDiscount = Money(i % 5 ? "0" : "0.50")});
    f.db.commit();
}

// Milliseconds of processor time this process has used: beside the wall time, the figure that a
// machine busy with other work disturbs least.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Seconds and nanoseconds both become milliseconds: 2 s and 500,000,000 ns give 2500. The
    // clock adds up all threads, so the figure can exceed the wall time.
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Takes its own copy, so sorting leaves the caller's list in run order. An even count gives the
// upper of the two middle values: of 4 runs, the third smallest. The list must not be empty.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// The time per line is in microseconds: 25 ms over 500 lines is 50 us/line.
void report(const char* what, int lines, double ms, double cpu)
{
    std::printf("%-30s %6d lines  %9.2f ms  %7.2f us/line  (processor %9.2f ms, %7.2f us/line)\n", what, lines, ms,
                ms * 1000.0 / lines, cpu, cpu * 1000.0 / lines);
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform plugin as it is built;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // atoi gives 0 for text that is no number, and qMax raises that to 1, so median always has a
    // value to return.
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    QTemporaryDir temporary;
    // The receipts and PDFs are written into the folder named second, to be looked at, else thrown away.
    const QDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path());
    const ReceiptDefaults defaults = [] {
        ReceiptDefaults d;
        d.printEngReceipt = true;
        d.printDate = d.printTime = d.printReceiptNo = d.printSalesPerson = d.printDiscount = d.printAddDiscount = true;
        d.addDiscountDescr = QStringLiteral("Rebate");
        d.catLength = 3;
        d.paymentTypeName = [](int) { return QStringLiteral("Cash"); };
        d.companyDisplayName = QStringLiteral("Corner Shop");
        return d;
    }();
    // The totals are fixed, not summed from the lines: 100 + 5 + 9.98 = 114.98, paid whole in the
    // first amount. They are the same at 50 lines and at 5,000.
    const SaleReceiptData sale{.transDate = 46367.5, .salesPerson = QStringLiteral("Zoé"), .transNo = QStringLiteral("1042"),
                               .subTotal = Money("100"), .totalGST = Money("5"), .totalPST = Money("9.98"),
                               .orderTotal = Money("114.98"), .amount1 = Money("114.98")};
    for (int lines : {50, 500, 5000}) {
        SaleLinesFixture f;
        fill(f, lines);
        RawPrintSettings settings;
        settings.receiptPrinter = dir.filePath(QStringLiteral("receipt-%1.prn").arg(lines));
        QList<double> times, cpus;
        for (int run = 0; run < runs; ++run) {
            // Each run gets a new printer, built before the clock starts, so its construction is
            // not in the time.
            TRAWPrinter prn;
            ReceiptPrinter printer(prn, settings);
            QElapsedTimer t;
            t.start();
            // cpuMs counts from the start of the process, so a run's share is the difference of
            // two readings.
            const double cpu0 = cpuMs();
            PrintSaleReceipt(printer, settings.printerWidth, defaults, *f.lines, sale);
            times << t.nsecsElapsed() / 1e6;
            cpus << cpuMs() - cpu0;
            // Read after both times are taken, so printing the message costs the figure nothing.
            if (!prn.lastError().isEmpty())
                std::printf("printer: %s\n", qPrintable(prn.lastError()));
        }
        report("text receipt to a file", lines, median(times), median(cpus));
        {  // the same receipt into memory: the part the device takes
            MemoryPrinterLog log;
            QList<double> memoryTimes, memoryCpus;
            for (int run = 0; run < runs; ++run) {
                TRAWPrinter prn;
                // Set before anything is printed, so the same calls write to memory although
                // settings still names the file. The gap between the two figures is what the file
                // output costs.
                prn.setTransportFactory(MemoryTransport::factory(log));
                ReceiptPrinter printer(prn, settings);
                QElapsedTimer t;
                t.start();
                const double cpu0 = cpuMs();
                PrintSaleReceipt(printer, settings.printerWidth, defaults, *f.lines, sale);
                memoryTimes << t.nsecsElapsed() / 1e6;
                memoryCpus << cpuMs() - cpu0;
            }
            report("  to memory", lines, median(memoryTimes), median(memoryCpus));
        }
    }
    for (int lines : {500, 5000}) {
        SaleLinesFixture f;
        fill(f, lines);
        // The template's second dataset: a table of one row in the fixture's database, created
        // before it is opened and built once for all the runs.
        auto record = std::make_unique<Table>(&f.db);
        record->setTableName(QStringLiteral("TmpRec"));
        record->setFieldDefs(TmpRecTable::dictionary());
        record->createTable();
        record->open();
        record->append();
        record->setValue(QStringLiteral("CompanyName"), QStringLiteral("Corner Shop"));
        record->setValue(QStringLiteral("TransNo"), QStringLiteral("1042"));
        record->post();
        QList<double> times, cpus;
        int pages = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer t;
            t.start();
            const double cpu0 = cpuMs();
            // A new template each run, so binding the data, loading, preparing and printing are
            // all in the time.
            ReceiptTemplate form;
            form.setDataset(QStringLiteral("frxDBDataset1"), *f.lines);
            form.setDataset(QStringLiteral("frxDBDataset2"), *record);
            form.setPrinterName(dir.filePath(QStringLiteral("receipt-%1.pdf").arg(lines)));
            // The steps depend on each other, and the test stops at the first that fails, so
            // errorText speaks of that step.
            if (!form.load(QStringLiteral(KVEL_SOURCE_DIR "/sales/receipts/samples/Receipt.fr3")) || !form.prepare()
                || !form.print()) {
                std::printf("template: %s\n", qPrintable(form.errorText()));
                return 1;
            }
            times << t.nsecsElapsed() / 1e6;
            cpus << cpuMs() - cpu0;
            // Read while the form still exists; the count of the last run goes into the label.
            pages = form.document()->pageCount();
        }
        report(qPrintable(QStringLiteral("sample template to PDF (%1 p)").arg(pages)), lines, median(times), median(cpus));
    }
    return 0;
}
