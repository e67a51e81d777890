// List report speed: the item list, the item worksheet and the price list (barcodes and pictures) of N
// items written to PDF the way the preview saves them, beside a floor: the same rows drawn as plain text
// lines straight through QPdfWriter.
//
//   bench_reports [FOLDER] [ITEMS]
//       for ITEMS (default: 1000, then 20000) a program folder FOLDER/items-ITEMS the program starts on
//       (KVEL_HOME=FOLDER/items-ITEMS: every table, a company, items over categories, suppliers and
//       stores, each item with a camera-sized picture file of its own in FOLDER/items-ITEMS/Pictures),
//       then each report in a process of its own, and a table of times, time per page, time to the
//       first page, PDF sizes, the distinct image objects of the PDF (pdfimages -list) and peak memory.
//   bench_reports measure DIR REPORT OUT.pdf
//       one run (REPORT: list, worksheet, worksheet-bare (no pictures), pricelist, pricelist-bare,
//       floor); one line of figures.
#include "BenchPhotos.h"
#include "Database.h"
#include "IniFile.h"
#include "ItemReports.h"
#include "ProgramSettings.h"
#include "ReportExport.h"
#include "Schema.h"
#include "SettingsFile.h"
#include "Table.h"
#include "TableInfo.h"
#include "dUtils06.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <cstdio>

namespace {

// Builds item databases of given sizes and prints a table of how fast each list report becomes a
// PDF, how large it is and how much memory it takes. main calls prepare for each size, then starts
// this same program once per report with "measure"; that child prints one line of key=value
// figures, which field takes apart, and imageObjects adds a count from the finished PDF. Each
// report needs its own process because peakKb gives the peak of a whole process. A folder that
// already holds items is used again as it is.
const char* const Categories[] = {"HAM", "SAW", "TAP", "DRL", "PNT", "ELE", "PLB", "GDN"};
// prepare picks from these by remainder, i % 5 here and i % 8 for the categories, so a change in
// either list's length needs the same change there.
const char* const Suppliers[] = {"ACME", "BOLT", "CRAN", "DELTA", "ZED"};

// prepare and measure both take the path from here, so the child opens the database the parent
// filled.
QString dataFolder(const QString& dir)
{
    return dir + QStringLiteral("/Dta");
}

// Fills each table only if it is empty, so it can be run again on the same folder. The items come
// last and in one transaction: a run that breaks off leaves that table empty, and the next one
// fills it. Returns false when a picture or an item cannot be written.
bool prepare(const QString& dir, int count)
{
    QDir().mkpath(dataFolder(dir));
    QDir().mkpath(dir + QStringLiteral("/Pictures"));

    Database db(ConnectionSpec::embedded(dataFolder(dir)));
    for (const TnxcgTableInfo& info : TableInfo)
        if (!db.tableExists(QString::fromLatin1(info.tableName.data(), qsizetype(info.tableName.size()))))
            db.createTable(info.build());

    auto company = OpenTable(db, QString::fromLatin1(KvelCmp::TableName), QString(), true);
    if (company->isEmpty()) {
        const QString name = QStringLiteral("Bench Hardware");
        company->insert();
        company->setValue(KvelCmp::CompanyName, name);
        // Derived from the same name as the field above, so the two must change together.
        company->setValue(KvelCmp::InfoAddress, Encrypt(true, name));
        company->setValue(KvelCmp::Location, QStringLiteral("Montreal"));
        company->setValue(KvelCmp::FedTaxRate, 5.0);
        company->setValue(KvelCmp::ProvTaxRate, 8.5);
        company->post();
    }
    auto defaults = OpenTable(db, QString::fromLatin1(KvelDef::TableName), QString(), true);
    if (defaults->isEmpty()) {
        defaults->insert();
        defaults->setValue(KvelDef::CatLength, 3);
        defaults->setValue(KvelDef::ItemLength, 15);
        defaults->setValue(KvelDef::Description(1), QStringLiteral("Material"));
        defaults->setValue(KvelDef::Description(2), QStringLiteral("Colour"));
        defaults->post();
    }
    auto stores = OpenTable(db, QString::fromLatin1(KvelStr::TableName), QString(), true);
    if (stores->isEmpty()) {
        // Stores 1 to 3, the numbers the items get from i % 3 + 1.
        for (int s = 1; s <= 3; ++s) {
            stores->insert();
            stores->setValue(KvelStr::StoreNo, s);
            stores->setValue(KvelStr::StoreName, QStringLiteral("Store %1").arg(s));
            stores->post();
        }
    }
    auto categories = OpenTable(db, QString::fromLatin1(KvelCat::TableName), QString(), true);
    if (categories->isEmpty()) {
        for (const char* c : Categories) {
            categories->insert();
            categories->setValue(KvelCat::Code, QString::fromLatin1(c));
            categories->setValue(KvelCat::Description1, QStringLiteral("Category %1").arg(QLatin1String(c)));
            categories->post();
        }
    }
    auto suppliers = OpenTable(db, QString::fromLatin1(KvelSup::TableName), QString(), true);
    if (suppliers->isEmpty()) {
        int n = 0;
        for (const char* c : Suppliers) {
            suppliers->insert();
            suppliers->setValue(KvelSup::Code, QString::fromLatin1(c));
            suppliers->setValue(KvelSup::Name, QStringLiteral("Supplier %1").arg(QLatin1String(c)));
            // Numbers of ten digits that go up by one: the first supplier has 5145551000, the
            // fifth 5145551004.
            suppliers->setValue(KvelSup::Telephone1, QStringLiteral("514555%1").arg(1000 + n++));
            suppliers->setValue(KvelSup::City, QStringLiteral("Montreal"));
            suppliers->setValue(KvelSup::Active, true);
            suppliers->post();
        }
    }

    auto items = OpenTable(db, QString::fromLatin1(KvelItm::TableName), QString(), true);
    // An existing item table is taken as complete whatever the count asked for; pictures and
    // Kvel.ini are not written again.
    if (!items->isEmpty())
        return true;
    // Encoded only when items must be made; a few photos serve all the items, each file differing
    // by its comment.
    const QList<QByteArray> photos = BenchPhotos::cameraJpegs();
    db.connection().transaction();
    QSqlQuery q(db.connection());
    // Prepared once and run for every item. The fifteen values below must be bound in the order of
    // the columns; Active and PrintLabels are fixed at 1.
    q.prepare(QStringLiteral("INSERT INTO \"KvelItm\" (\"Code\",\"StoreNo\",\"Description1\",\"Description2\",\"QtyOnHand\","
                             "\"Active\",\"Category1\",\"SubCategory\",\"Supplier\",\"Location\",\"Barcode\",\"PicFileName\","
                             "\"RegularPrice\",\"MSRPrice\",\"WholesalePrice\",\"AddDescription1\",\"PrintLabels\") "
                             "VALUES (?,?,?,?,?,1,?,?,?,?,?,?,?,?,?,?,1)"));
    for (int i = 1; i <= count; ++i) {
        const QString category = QLatin1String(Categories[i % 8]);
        // Prices are whole ten-thousandths: item 7 gets 79,900, which is 7.99. They run from 0.99
        // to 99.99 and repeat every 100 items.
        const qint64 price = qint64(i % 100) * 10000 + 9900;
        // The code starts with the category, so item 9 is SAW0000009 and sorting by code also
        // groups by category.
        q.addBindValue(QString(category + QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'))));
        q.addBindValue(i % 3 + 1);
        q.addBindValue(QStringLiteral("Item %1 hardware").arg(i));
        q.addBindValue(QStringLiteral("Size %1, shelf %2").arg(i % 12).arg(i % 40));
        q.addBindValue(double(i % 50));
        q.addBindValue(category);
        q.addBindValue(QStringLiteral("SUB%1").arg(i % 4));
        q.addBindValue(QLatin1String(Suppliers[i % 5]));
        q.addBindValue(QStringLiteral("A%1").arg(i % 10));
        // Always twelve digits: item 1 gets 200000000001.
        q.addBindValue(QStringLiteral("%1").arg(200000000000LL + i, 12, 10, QLatin1Char('0')));
        const QString pictureName = QStringLiteral("item%1.jpg").arg(i, 6, 10, QLatin1Char('0'));
        QFile photo(dir + QStringLiteral("/Pictures/") + pictureName);
        // The picture is written before its row, and a failure returns before the commit, so no
        // committed item lacks its file.
        if (!photo.open(QIODevice::WriteOnly)
            || photo.write(BenchPhotos::withComment(photos.at(i % photos.size()), pictureName.toLatin1())) < 0)
            return false;
        q.addBindValue(pictureName);
        q.addBindValue(price);
        q.addBindValue(price + 50000);
        q.addBindValue(price / 2);
        // Every second item has no material: a null QString is stored as NULL.
        q.addBindValue(i % 2 ? QStringLiteral("Steel") : QString());
        if (!q.exec()) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    db.connection().commit();

    // The program shows the same pictures: its picture folder is the bench's.
    ProgramSettings settings;
    settings.pictureDir = dir + QStringLiteral("/Pictures");
    IniFile ini(dir + QStringLiteral("/Kvel.ini"));
    writeSettings(settings, ini);
    ini.updateFile();
    return true;
}

// Reads the VmHWM line, the largest resident memory since the process started: "VmHWM:  123456 kB"
// gives 123456. The value never goes down. Returns 0 where the file or the line is missing.
qint64 peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// The same rows as plain lines of text, 50 to a page.
int floorPdf(Database& db, const QString& out)
{
    QPdfWriter pdf(out);
    pdf.setPageSize(QPageSize(QPageSize::Letter));
    // Sets the unit of all the coordinates below: at 300 dots an inch a Letter page is 3,300 high,
    // and the fiftieth row stands at 150 + 49 * 60 = 3,090.
    pdf.setResolution(300);
    QPainter p(&pdf);
    p.setFont(QFont(QStringLiteral("Liberation Sans"), 9));
    QSqlQuery q(db.connection());
    q.exec(QStringLiteral("SELECT \"Code\",\"Description1\",\"Description2\",\"RegularPrice\" FROM \"KvelItm\" ORDER BY \"Code\""));
    const int lineHeight = 60;
    int row = 0;
    // The writer starts with a page open, so the count starts at 1.
    int pages = 1;
    while (q.next()) {
        // A page is begun only when there is a row to put on it: 1,000 items fill exactly 20
        // pages, with no empty one after them.
        if (row == 50) {
            pdf.newPage();
            ++pages;
            row = 0;
        }
        const int y = 150 + row * lineHeight;
        p.drawText(100, y, q.value(0).toString());
        p.drawText(600, y, q.value(1).toString());
        p.drawText(1300, y, q.value(2).toString());
        p.drawText(2000, y, QString::number(q.value(3).toLongLong() / 10000.0, 'f', 2));
        p.drawLine(100, y + 12, 2450, y + 12);
        ++row;
    }
    // Completes the PDF, whose size the caller reads next.
    p.end();
    return pages;
}

int measure(const QString& dir, const QString& which, const QString& out)
{
    // dir and out should be absolute, as main passes them, because relative paths change their
    // meaning from here on.
    QDir::setCurrent(dir);
    Database db(ConnectionSpec::embedded(dataFolder(dir)));
    // Started after the database is open, so opening it is not in any figure.
    QElapsedTimer clock;
    clock.start();
    // The floor draws directly and has no first page event, so its first is 0; it prints no
    // generate figure, and the table shows "-" there.
    if (which == QLatin1String("floor")) {
        const int pages = floorPdf(db, out);
        std::printf("report=floor seconds=%.3f first=%.3f pages=%d bytes=%lld peak_kb=%lld\n", clock.nsecsElapsed() / 1e9,
            0.0, pages, QFileInfo(out).size(), peakKb());
        return 0;
    }
    const bool pictures = !which.endsWith(QLatin1String("-bare"));
    // The "-bare" reports run without a picture folder; the rest of the setup is the same, so the
    // difference is the cost of the pictures.
    Settings().pictureDir = pictures ? dir + QStringLiteral("/Pictures") : QString();
    ListReportSettings settings;
    settings.companyName = QStringLiteral("Bench Hardware");
    settings.location = QStringLiteral("Montreal");
    ItemLimits limits;
    limits.IncludeNonActive = true;
    limits.PrintBarcodes = true;
    auto table = OpenTable(db, QString::fromLatin1(KvelItm::TableName), QString::fromLatin1(KvelItm::ByItemCode), true);
    // The table is moved into the report and must not be used here afterwards. The prefix test
    // also takes in pricelist-bare, and any name that is neither list nor a price list makes the
    // worksheet.
    auto report = which == QLatin1String("list")          ? MakeItemList(db, std::move(table), limits, settings)
        : which.startsWith(QLatin1String("pricelist")) ? MakeItemPriceList(db, std::move(table), limits, settings)
                                                       : MakeItemWorksheet(db, std::move(table), limits, settings);
    // -1 means no page yet, so only the first pageReady sets the time.
    double first = -1;
    QEventLoop loop;
    QObject::connect(report.get(), &Report::pageReady, [&](int) {
        if (first < 0)
            first = clock.nsecsElapsed() / 1e9;
    });
    QObject::connect(report.get(), &Report::finished, &loop, &QEventLoop::quit);
    report->start();
    // start may be done before it returns. Its finished signal would then be past, and waiting for
    // it in the loop would never end.
    if (report->state() == Report::State::Running)
        loop.exec();
    if (report->state() != Report::State::Finished) {
        std::fprintf(stderr, "the run ended: %s\n", qPrintable(report->errorText()));
        return 1;
    }
    // Taken before the PDF is saved; "seconds" below is read from the same clock after saving, so
    // it includes this time.
    const double generated = clock.nsecsElapsed() / 1e9;
    // An empty text means the file was saved.
    const QString problem = SaveReportAs(*report->document(), ReportFormat::Pdf, out);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    std::printf("report=%s seconds=%.3f generate=%.3f first=%.3f pages=%d bytes=%lld peak_kb=%lld\n", qPrintable(which),
        clock.nsecsElapsed() / 1e9, generated, first, report->document()->pageCount(), QFileInfo(out).size(), peakKb());
    return 0;
}

// Counts different image objects, so a picture drawn many times counts once. Returns -1 when
// pdfimages cannot be run, fails or takes over two minutes.
int imageObjects(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return -1;
    // One line per image drawn; the "object" column names the image object it draws.
    QSet<QByteArray> objects;
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    // Starts at 2 to pass the column titles and the rule under them. The size test skips the empty
    // piece after the last line break.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QList<QByteArray> columns = lines[i].simplified().split(' ');
        if (columns.size() > 10)
            objects.insert(columns[10]);
    }
    return int(objects.size());
}

// Finds a figure by its key in the child's line: "pages" in "report=list pages=20" gives "20". The
// values must hold no spaces. A missing key gives "-", which reads as 0 when turned into a number.
QString field(const QString& line, const QString& key)
{
    for (const QString& part : line.split(QLatin1Char(' ')))
        if (part.startsWith(key + QLatin1Char('=')))
            return part.mid(key.size() + 1);
    return QStringLiteral("-");
}

} // namespace

int main(int argc, char** argv)
{
    // A platform already chosen in the environment is kept. It must be set before the application
    // object is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("measure"))
        return measure(args[2], args[3], args[4]);

    // Made absolute because the child changes its working directory before it uses the paths.
    const QString folder = QDir(args.size() > 1 ? args[1] : QStringLiteral("/tmp/kvel-bench-reports")).absolutePath();
    QList<int> counts{1000, 20000};
    // A count on the command line replaces both default sizes.
    if (args.size() > 2)
        counts = {args[2].toInt()};
    QTextStream out(stdout);
    out << "items  report          seconds  generate  ms/page  first page  pages   PDF bytes    image objects  peak MB\n";
    for (int count : counts) {
        const QString dir = folder + QStringLiteral("/items-%1").arg(count);
        QElapsedTimer prep;
        prep.start();
        if (!prepare(dir, count)) {
            std::fprintf(stderr, "cannot prepare %s\n", qPrintable(dir));
            return 1;
        }
        // Progress goes to stderr, so stdout holds only the table.
        std::fprintf(stderr, "%s ready in %.1f s\n", qPrintable(dir), prep.nsecsElapsed() / 1e9);
        for (const char* which : {"list", "worksheet", "worksheet-bare", "pricelist", "pricelist-bare", "floor"}) {
            const QString pdf = dir + QStringLiteral("/%1.pdf").arg(QLatin1String(which));
            QProcess child;
            // The child's errors pass straight through, while its stdout is kept for the figures.
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(app.applicationFilePath(), {QStringLiteral("measure"), dir, QLatin1String(which), pdf});
            // Waits without a limit. The first report that fails ends the whole run with 1.
            if (!child.waitForFinished(-1) || child.exitCode() != 0) {
                std::fprintf(stderr, "%s failed\n", which);
                return 1;
            }
            const QString line = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
            const double pages = field(line, QStringLiteral("pages")).toDouble();
            // 2.5 seconds for 100 pages is 25.00 ms a page; no pages gives "-" instead of a
            // division by zero.
            const QString perPage = pages > 0
                ? QString::number(field(line, QStringLiteral("seconds")).toDouble() * 1000 / pages, 'f', 2)
                : QStringLiteral("-");
            // A field width stays in force until the next one, so each value has its own before
            // it, matching the spacing of the heading. It goes back to 0 before the last column,
            // or the line break would be padded too.
            out << qSetFieldWidth(7) << Qt::left << count << qSetFieldWidth(16) << which << qSetFieldWidth(9)
                << field(line, QStringLiteral("seconds")) << qSetFieldWidth(10) << field(line, QStringLiteral("generate"))
                << qSetFieldWidth(9) << perPage << qSetFieldWidth(12) << field(line, QStringLiteral("first"))
                << qSetFieldWidth(8) << field(line, QStringLiteral("pages")) << qSetFieldWidth(13)
                << field(line, QStringLiteral("bytes"))
                << qSetFieldWidth(15) << imageObjects(pdf) << qSetFieldWidth(0)
                << QString::number(field(line, QStringLiteral("peak_kb")).toDouble() / 1024, 'f', 1) << '\n';
            // Shows each row as soon as its report is done, since the larger runs take long.
            out.flush();
        }
    }
    return 0;
}
