// Label printing speed: N labels, each a different item of a SQLite item table, on a 5160-style 3 x 10
// sheet with three text lines, an EAN-13 and the item's own picture (a camera-sized JPEG per item),
// written to PDF (or previewed in the label-print window).
//
//   bench_labels prepare DIR N   a data folder DIR/Dta with N items, their pictures in DIR/Pictures and
//                                the format, and for a peer label program the same items as DIR/items.csv
//                                with a sheet DIR/labels.glabels (every object placed by its matrix,
//                                texts and bars black, the picture from the merge's "pic" field)
//   bench_labels pdf DIR N OUT   queue the first N items, resolve, lay out and write OUT (300 dpi)
//   bench_labels bare DIR N OUT  the same without pictures
//   bench_labels preview DIR N   the label-print window previews the first N items
//   bench_labels compare DIR [--wrap 'PREFIX'] [--limit SECONDS] [--labels 1000,10000]
//                        [--pictures camera|printed]
//                                this program's PDF beside glabels-3-batch's of the same labels, at 1,000
//                                and 10,000 labels, with camera-sized pictures (DIR/camera) and with the
//                                same pictures scaled to their printed size (DIR/printed); see compare()
// Each run prints its phases' times and its peak memory (VmHWM) on standard error.
#include "Database.h"
#include "ItemPicture.h"
#include "ItemTables.h"
#include "LabelFormatTables.h"
#include "LabelPageRenderer.h"
#include "LabelQueue.h"
#include "BenchPhotos.h"
#include "MemoryTables.h"
#include "ProgramSettings.h"
#include "TData.h"
#include "TLabelPrnForm.h"
#include "Table.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTextStream>
#include <cstdio>
#include <optional>

namespace {

QElapsedTimer g_clock;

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

void phase(const char* name)
{
    std::fprintf(stderr, "%-10s %8.3f s  peak %lld kB\n", name, g_clock.nsecsElapsed() / 1e9, peakKb());
}


// A 12-digit code; the EAN-13 adds its check digit.
QString itemCode(int i)
{
    return QStringLiteral("20%1").arg(i, 10, 10, QLatin1Char('0'));
}

void setFormat(Table& formats)
{
    using namespace LabelFormat;
    formats.append();
    const QVariantMap v{{Name, "5160"}, {Description, "5160 Address, three lines and a barcode"},
                        {PaperWidth, 215.9}, {PaperHeight, 279.4}, {MarginLeft, 4.8}, {MarginTop, 12.7},
                        {Width, 66.7}, {Height, 25.4}, {HorizontalPitch, 69.8}, {VerticalPitch, 25.4},
                        {NoofColumns, 3}, {NoofRows, 10}, {PrintBarcode, true}, {Barcode, "Code"},
                        {BarcodeType, 14}, {BarcodeChecksum, true}, {BarcodeText, true}, {BarcodeTextSize, 7},
                        {BarcodeTextFont, "Liberation Sans"}, {BarcodeX, 2.0}, {BarcodeY, 12.0},
                        {BarcodeW, 40.0}, {BarcodeH, 11.0}, {BarcodeAngle, 0.0}, {PrintImage, true},
                        {ImageF, "PicFileName"}, {ImageX, 46.0}, {ImageY, 11.0}, {ImageW, 19.0}, {ImageH, 13.5},
                        {ImageAlign, 1}};
    for (auto it = v.begin(); it != v.end(); ++it)
        formats.setValue(it.key(), it.value());
    const char* fields[] = {"Description1", "Description2", "RegularPrice"};
    const double y[] = {1.5, 5.0, 8.5};
    for (int n = 1; n <= 3; ++n) {
        formats.setValue(PrintField(n), true);
        formats.setValue(LabelFormat::Field(n), fields[n - 1]);
        formats.setValue(FieldX(n), 2.0);
        formats.setValue(FieldY(n), y[n - 1]);
        formats.setValue(FieldW(n), 62.0);
        formats.setValue(FieldFont(n), "Liberation Sans");
        formats.setValue(FieldSize(n), n == 3 ? 9 : 8);
        formats.setValue(FieldBold(n), n == 3);
    }
    formats.setValue(FieldFormat(3), "%m");
    formats.post();
}

// The photos scaled down to \a size (kept whole, as a camera's picture resized before it is filed).
QList<QByteArray> scaledJpegs(const QList<QByteArray>& photos, QSize size)
{
    QList<QByteArray> scaled;
    for (const QByteArray& photo : photos) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImage::fromData(photo, "JPEG").scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(&buffer, "JPEG", 85);
        scaled << bytes;
    }
    return scaled;
}

// \a pictureSize empty: camera-sized pictures (1600 x 1200).
int prepare(const QString& dir, int count, QSize pictureSize = {})
{
    QDir().mkpath(dir + QStringLiteral("/Dta"));
    const QString pictures = dir + QStringLiteral("/Pictures");
    QDir().mkpath(pictures);
    QList<QByteArray> photos = BenchPhotos::cameraJpegs();
    if (!pictureSize.isEmpty())
        photos = scaledJpegs(photos, pictureSize);
    Database db(ConnectionSpec::embedded(dir + QStringLiteral("/Dta")));
    for (const TableDictionary& d : {KvelItm::dictionary(), KvelIlb::dictionary()})
        if (!db.tableNames().contains(d.tableName))
            db.createTable(d);
    QFile csv(dir + QStringLiteral("/items.csv"));
    if (!csv.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream out(&csv);
    out << "code,desc1,desc2,price,pic\n";
    db.connection().transaction();
    QSqlQuery q(db.connection());
    q.prepare(QStringLiteral("INSERT INTO \"KvelItm\" (\"Code\",\"StoreNo\",\"Description1\",\"Description2\","
                             "\"RegularPrice\",\"PicFileName\",\"PrintLabels\",\"Active\") VALUES (?,0,?,?,?,?,1,1)"));
    for (int i = 1; i <= count; ++i) {
        const QString d1 = QStringLiteral("Item %1 hardware").arg(i);
        const QString d2 = QStringLiteral("Size %1, shelf %2").arg(i % 12).arg(i % 40);
        const qint64 priceTenThousandths = qint64(i % 100) * 10000 + 9900;
        q.addBindValue(itemCode(i));
        q.addBindValue(d1);
        q.addBindValue(d2);
        q.addBindValue(priceTenThousandths);
        const QString picture = pictures + QStringLiteral("/%1.jpg").arg(itemCode(i));
        q.addBindValue(picture);
        if (!q.exec())
            return 1;
        if (!QFileInfo::exists(picture)) {
            QFile file(picture);
            if (!file.open(QIODevice::WriteOnly) || file.write(BenchPhotos::withComment(photos.at(i % photos.size()), itemCode(i).toLatin1())) < 0)
                return 1;
        }
        out << itemCode(i) << ',' << d1 << ",\"" << d2 << "\"," << QStringLiteral("$%1.99").arg(i % 100) << ',' << picture
            << '\n';
    }
    db.connection().commit();
    Table formats(&db);
    formats.setTableName(QLatin1String(KvelIlb::TableName));
    formats.open();
    if (formats.isEmpty())
        setFormat(formats);

    // The same sheet and fields for the peer program, merged from the CSV.
    QFile doc(dir + QStringLiteral("/labels.glabels"));
    if (!doc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream g(&doc);
    g << "<?xml version=\"1.0\"?>\n<Glabels-document xmlns=\"http://glabels.org/xmlns/3.0/\">\n"
         " <Template brand=\"Bench\" part=\"5160\" size=\"US-Letter\" width=\"215.9mm\" height=\"279.4mm\" "
         "description=\"Address\">\n"
         "  <Label-rectangle id=\"0\" width=\"66.7mm\" height=\"25.4mm\" round=\"0mm\">\n"
         "   <Layout nx=\"3\" ny=\"10\" x0=\"4.8mm\" y0=\"12.7mm\" dx=\"69.8mm\" dy=\"25.4mm\"/>\n"
         "  </Label-rectangle>\n </Template>\n <Objects id=\"0\" rotate=\"False\">\n";
    // Every object carries its matrix (the identity) and its colour (black, opaque): without them the
    // objects are transparent and the pages come out blank.
    const char* identity = "a0=\"1\" a1=\"0\" a2=\"0\" a3=\"1\" a4=\"0\" a5=\"0\"";
    const char* fields[] = {"desc1", "desc2", "price"};
    const double y[] = {1.5, 5.0, 8.5};
    for (int n = 0; n < 3; ++n)
        g << "  <Object-text x=\"2mm\" y=\"" << y[n] << "mm\" w=\"62mm\" h=\"4mm\" justify=\"Left\" valign=\"Top\" "
          << "auto_shrink=\"False\" " << identity << "><Span font_family=\"Liberation Sans\" font_size=\""
          << (n == 2 ? 9 : 8) << "\" font_weight=\"" << (n == 2 ? "Bold" : "Regular")
          << "\" font_italic=\"False\" color=\"0x000000ff\" line_spacing=\"1\"><Field name=\"" << fields[n]
          << "\"/></Span></Object-text>\n";
    g << "  <Object-barcode x=\"2mm\" y=\"12mm\" w=\"40mm\" h=\"11mm\" backend=\"gnu-barcode\" style=\"EAN-13\" "
         "text=\"True\" checksum=\"True\" color=\"0x000000ff\" field=\"code\" "
      << identity << "/>\n";
    g << "  <Object-image x=\"46mm\" y=\"11mm\" w=\"19mm\" h=\"13.5mm\" field=\"pic\" " << identity << "/>\n";
    g << " </Objects>\n <Merge type=\"Text/Comma/Line1Keys\" src=\""
      << dir << "/items.csv\"/>\n</Glabels-document>\n";
    return 0;
}

void queueItems(Table& queue, int count)
{
    for (int i = 1; i <= count; ++i) {
        queue.append();
        queue.setValue(QLatin1String(LblTmpField::Code), itemCode(i));
        queue.post();
    }
}

int pdf(const QString& dir, int count, const QString& out, bool pictures)
{
    Database db(ConnectionSpec::embedded(dir + QStringLiteral("/Dta")));
    Database memory(ConnectionSpec::memory());
    Table queue(&memory);
    queue.setTableName(QLatin1String(LblTmpTable::TableName));
    queue.setFieldDefs(LblTmpTable::dictionary());
    queue.createTable();
    queue.open();
    queueItems(queue, count);
    phase("queued");
    std::unique_ptr<Table> formats = OpenTable(db, QLatin1String(KvelIlb::TableName), QLatin1String(LabelFormat::ByName), true);
    std::unique_ptr<Table> items = OpenTable(db, QLatin1String(KvelItm::TableName), QLatin1String(KvelItm::ByItemCode), true);
    LabelFormatData format = ReadLabelFormat(*formats);
    format.printImage = pictures;
    ResolveReport report;
    const PictureFileOf pictureFile = PictureFileOf(ItemPictureFile);
    QList<QueuedLabel> labels = ResolveLabelQueue(queue, *items, format, 1, pictureFile, report);
    phase("resolved");
    const LabelSheet sheet(format, int(labels.size()), 1, 1, 1);
    LabelPageRenderer renderer(format, sheet, std::move(labels));
    WriteLabelsPdf(renderer, out);
    phase("pdf");
    return renderer.takeBarcodeFailures().isEmpty() && report.codesNotFound.isEmpty() ? 0 : 2;
}

int preview(const QString& dir, int count)
{
    ProgramFolder = dir + u'/';
    TData data;
    data.connect(ConnectionSpec::embedded(dir + QStringLiteral("/Dta")));
    data.LblTmp->open();
    queueItems(*data.LblTmp, count);
    phase("queued");
    TLabelPrnForm form(data);
    form.SetupKind(1);
    phase("previewed");
    return form.renderer() && form.renderer()->pageCount() > 0 ? 0 : 2;
}


// ---- The same labels printed by this program and by glabels-3-batch -------------------------------

// An EAN-13 as a reader decodes it: the item's 12 digits and the check digit.
QString ean13(int item)
{
    const QString code = itemCode(item);
    int sum = 0;
    for (int k = 0; k < 12; ++k)
        sum += (code.at(k).unicode() - '0') * (k % 2 ? 3 : 1);
    return code + QString::number((10 - sum % 10) % 10);
}

constexpr int LabelsPerPage = 30;

struct Measured {
    bool ran = false;
    bool finished = false;   // exit status 0 within the time bound
    QString note;            // why it did not run or did not finish
    double wallS = 0, cpuS = 0;
    qint64 peakKb = 0;
    int pages = 0;
    qint64 pdfBytes = 0;
    QString barcodes;        // "30/30 + 10/10": codes read on the first and the last page / printed there
    QString load;            // as the run ended
};

QString loadNow()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 2);
}

// Runs \a command and waits; its output is read and dropped. Returns the standard output when asked.
QByteArray runTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess p;
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, arguments);
    p.waitForFinished(-1);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

int pdfPages(const QString& pdf)
{
    const QString info = QString::fromLatin1(runTool(QStringLiteral("pdfinfo"), {pdf}));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"),
                                                         QRegularExpression::MultilineOption).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The EAN-13s a reader finds on page \a page (rendered at 300 dpi), against those the page should carry.
QString barcodesOnPage(const QString& pdf, int page, int labels, const QString& scratch)
{
    const QString prefix = scratch + QStringLiteral("/page-%1").arg(QCoreApplication::applicationPid());
    const QString png = prefix + QStringLiteral(".png");
    QFile::remove(png);
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                         QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-f"),
                                         QString::number(page), QStringLiteral("-l"), QString::number(page), pdf,
                                         prefix});
    QSet<QString> read;
    for (const QByteArray& line : runTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), png}).split('\n'))
        if (!line.trimmed().isEmpty())
            read.insert(QString::fromLatin1(line.trimmed()));
    QFile::remove(png);
    const int first = (page - 1) * LabelsPerPage + 1;
    const int last = std::min(page * LabelsPerPage, labels);
    int found = 0;
    for (int item = first; item <= last; ++item)
        found += read.contains(ean13(item));
    return QStringLiteral("%1/%2").arg(found).arg(last - first + 1);
}

// One whole process, timed by /usr/bin/time (its peak memory is the command's own, not this process's
// carried over by the fork) and stopped by timeout(1) at the bound, its figures kept.
Measured measure(const QStringList& wrap, const QStringList& command, const QString& pdf, int labels, int limitS,
                 const QString& scratch)
{
    Measured m;
    m.ran = true;
    QFile::remove(pdf);
    const QString timeFile = scratch + QStringLiteral("/time-%1.txt").arg(QCoreApplication::applicationPid());
    QFile::remove(timeFile);
    QStringList arguments = wrap.mid(1);
    arguments << QStringLiteral("/usr/bin/time") << QStringLiteral("-o") << timeFile << QStringLiteral("-f")
              << QStringLiteral("%e %U %S %M %x") << QStringLiteral("timeout") << QStringLiteral("-k")
              << QStringLiteral("10") << QString::number(limitS) << command;
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(environment);
    const QString program = wrap.isEmpty() ? arguments.takeFirst() : wrap.first();
    p.start(program, arguments);
    p.waitForFinished(-1);
    m.load = loadNow();
    QFile times(timeFile);
    QStringList figures;
    bool signalled = false;  // "Command terminated by signal N" before the figures
    if (times.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = times.readAll().trimmed().split('\n');
        figures = QString::fromLatin1(lines.last()).split(u' ');
        signalled = lines.size() > 1;
    }
    times.remove();
    if (figures.size() < 5) {
        m.note = QStringLiteral("no figures from /usr/bin/time");
        return m;
    }
    m.wallS = figures[0].toDouble();
    m.cpuS = figures[1].toDouble() + figures[2].toDouble();
    m.peakKb = figures[3].toLongLong();
    const int status = figures[4].toInt();
    m.pdfBytes = QFileInfo(pdf).size();
    m.finished = status == 0 && !signalled;
    if (status == 124 || status == 128 + 9)
        m.note = QStringLiteral("stopped at the bound of %1 s; PDF as far as it got").arg(limitS);
    else if (signalled)
        m.note = QStringLiteral("killed by a signal");
    else if (status != 0)
        m.note = QStringLiteral("exit status %1").arg(status);
    if (m.finished) {
        m.pages = pdfPages(pdf);
        if (m.pages > 0)
            m.barcodes = barcodesOnPage(pdf, 1, labels, scratch) + QStringLiteral(" + ")
                         + barcodesOnPage(pdf, m.pages, labels, scratch);
    }
    QFile::remove(pdf);
    return m;
}

// Whether a run at \a labels is worth starting after \a smaller's figures (at \a smallerLabels): the
// time and the PDF it would take, counted in proportion, within the bound and the free space.
QString wontFit(const Measured& smaller, int smallerLabels, int labels, int limitS, const QString& dir)
{
    if (!smaller.ran)
        return {};
    if (!smaller.finished)
        return QStringLiteral("not run: %1 labels did not finish").arg(smallerLabels);
    const double scale = double(labels) / smallerLabels;
    const double wall = smaller.wallS * scale;
    const double pdf = double(smaller.pdfBytes) * scale;
    const double free = double(QStorageInfo(dir).bytesAvailable());
    if (wall > limitS || pdf > free / 2)
        return QStringLiteral("not run: at %1 labels it took %2 s and wrote %3 MB, so %4 labels would take about "
                              "%5 s (bound %6 s) and %7 MB (free %8 MB)")
            .arg(smallerLabels).arg(smaller.wallS, 0, 'f', 1).arg(smaller.pdfBytes / 1e6, 0, 'f', 0).arg(labels)
            .arg(wall, 0, 'f', 0).arg(limitS).arg(pdf / 1e6, 0, 'f', 0).arg(free / 1e6, 0, 'f', 0);
    return {};
}

// Prints this program's and glabels-3-batch's time, peak memory, pages and barcodes read for the same
// labels, at 1,000 and 10,000, with camera-sized pictures and with pictures at their printed size; then
// this program's memory against its goals (peak under 300 MB at 10,000 labels, less than 1.5 times the
// peak at 1,000). Every measured command runs after PREFIX (for example a lock and the cores to use),
// one at a time; a run is killed at the bound, and a run that would plainly pass it is not started.
// glabels-3-batch puts each label's picture into the PDF at its file's own resolution, compressed without
// loss, once per label even when labels share one file (about 3.9 MB a label for a 1600 x 1200 photo),
// so its 10,000 camera-sized labels pass the bound and the free disc; with the pictures at their
// printed size both programs run every size.
int compare(const QString& dir, const QStringList& wrap, int limitS, const int (&sizes)[2], const QString& only)
{
    QTextStream out(stdout);
    struct PictureSet {
        const char* folder;
        const char* title;
        QSize size;
    } sets[] = {{"camera", "camera-sized pictures (1600 x 1200 JPEG, one file per item)", {}},
                {"printed", "pictures at their printed size (240 x 180 JPEG, one file per item)", {240, 180}}};
    const QString self = QCoreApplication::applicationFilePath();
    for (const PictureSet& set : sets) {
        if (!only.isEmpty() && only != QLatin1String(set.folder))
            continue;
        const QString data = dir + u'/' + QLatin1String(set.folder);
        if (!QFileInfo::exists(data + QStringLiteral("/labels.glabels"))) {
            out << "Preparing " << sizes[1] << " items with " << set.title << " in " << data << " ...\n";
            out.flush();
            if (prepare(data, sizes[1], set.size) != 0) {
                out << "could not prepare " << data << '\n';
                return 1;
            }
        }
        // The first 1,000 rows of the merge source for the smaller glabels run.
        const QString firstRows = data + QStringLiteral("/items-%1.csv").arg(sizes[0]);
        if (!QFileInfo::exists(firstRows)) {
            QFile all(data + QStringLiteral("/items.csv"));
            QSaveFile first(firstRows);
            if (!all.open(QIODevice::ReadOnly) || !first.open(QIODevice::WriteOnly))
                return 1;
            for (int line = 0; line <= sizes[0]; ++line)
                first.write(all.readLine());
            if (!first.commit())
                return 1;
        }
    }

    out << "\nLabels on a 3 x 10 sheet written to PDF at 300 dpi: three text lines, an EAN-13 and the item's picture.\n"
           "Whole processes, one at a time" << (wrap.isEmpty() ? QString() : QStringLiteral(" under: ") + wrap.join(u' '))
        << "; bound " << limitS << " s each. Barcodes: EAN-13s read by zbarimg on the first + the last page\n"
           "against those printed there. Load: the 1, 5 and 15-minute load average as the run ended.\n";
    QMap<QString, Measured> ours;
    for (const PictureSet& set : sets) {
        if (!only.isEmpty() && only != QLatin1String(set.folder))
            continue;
        const QString data = dir + u'/' + QLatin1String(set.folder);
        out << '\n' << set.title << '\n'
            << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8  %9\n")
                   .arg(QStringLiteral("program"), -16).arg(QStringLiteral("labels"), 7).arg(QStringLiteral("wall s"), 8)
                   .arg(QStringLiteral("cpu s"), 8).arg(QStringLiteral("peak MB"), 8).arg(QStringLiteral("pages"), 6)
                   .arg(QStringLiteral("PDF MB"), 8).arg(QStringLiteral("barcodes"), 15).arg(QStringLiteral("load"));
        out.flush();
        Measured previous[2];
        for (int size : sizes) {
            for (int side = 0; side < 2; ++side) {
                const QString pdf = data + (side == 0 ? QStringLiteral("/ours-%1.pdf") : QStringLiteral("/glabels-%1.pdf"))
                                                .arg(QCoreApplication::applicationPid());
                const QStringList command = side == 0
                    ? QStringList{self, QStringLiteral("pdf"), data, QString::number(size), pdf}
                    : QStringList{QStringLiteral("glabels-3-batch"), QStringLiteral("-o"), pdf, QStringLiteral("-i"),
                                  data + (size == sizes[0] ? QStringLiteral("/items-%1.csv").arg(size)
                                                           : QStringLiteral("/items.csv")),
                                  data + QStringLiteral("/labels.glabels")};
                Measured m;
                m.note = size == sizes[0] ? QString() : wontFit(previous[side], sizes[0], size, limitS, data);
                if (m.note.isEmpty())
                    m = measure(wrap, command, pdf, size, limitS, data);
                const QString name = side == 0 ? QStringLiteral("this program") : QStringLiteral("glabels-3-batch");
                if (m.ran)
                    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8  %9")
                               .arg(name, -16).arg(size, 7).arg(m.wallS, 8, 'f', 1).arg(m.cpuS, 8, 'f', 1)
                               .arg(m.peakKb / 1024.0, 8, 'f', 1).arg(m.pages, 6).arg(m.pdfBytes / 1e6, 8, 'f', 1)
                               .arg(m.barcodes.isEmpty() ? QStringLiteral("-") : m.barcodes, 15).arg(m.load)
                        << (m.note.isEmpty() ? QString() : QStringLiteral("  (") + m.note + u')') << '\n';
                else
                    out << QStringLiteral("%1 %2  ").arg(name, -16).arg(size, 7) << m.note << '\n';
                out.flush();
                const int expectedPages = (size + LabelsPerPage - 1) / LabelsPerPage;
                if (m.finished && m.pages != expectedPages)
                    out << "    " << name << " wrote " << m.pages << " pages where " << expectedPages
                        << " were expected\n";
                if (side == 0)
                    ours.insert(QLatin1String(set.folder) + QString::number(size), m);
                previous[side] = m;
            }
        }
    }

    const QString goalSet = only.isEmpty() ? QStringLiteral("camera") : only;
    out << "\nThis program's memory goals (" << goalSet << " pictures):\n";
    const Measured small = ours.value(goalSet + QString::number(sizes[0]));
    const Measured large = ours.value(goalSet + QString::number(sizes[1]));
    bool met = small.finished && large.finished;
    if (met) {
        const double peakMb = large.peakKb / 1024.0;
        const double growth = double(large.peakKb) / double(small.peakKb);
        out << QStringLiteral("  peak at %1 labels %2 MB, goal under 300 MB: %3\n")
                   .arg(sizes[1]).arg(peakMb, 0, 'f', 1).arg(peakMb < 300 ? QStringLiteral("met") : QStringLiteral("NOT met"));
        out << QStringLiteral("  growth from %1 labels %2x, goal under 1.5x: %3\n")
                   .arg(sizes[0]).arg(growth, 0, 'f', 2).arg(growth < 1.5 ? QStringLiteral("met") : QStringLiteral("NOT met"));
        met = peakMb < 300 && growth < 1.5;
    } else {
        out << "  not measured: a run of this program did not finish\n";
    }
    return met ? 0 : 2;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    g_clock.start();
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == u"prepare")
        return prepare(args[2], args[3].toInt());
    if (args.size() >= 5 && (args[1] == u"pdf" || args[1] == u"bare"))
        return pdf(args[2], args[3].toInt(), args[4], args[1] == u"pdf");
    if (args.size() >= 4 && args[1] == u"preview")
        return preview(args[2], args[3].toInt());
    if (args.size() >= 3 && args[1] == u"compare") {
        QStringList wrap;
        int limitS = 540;
        int sizes[2] = {1000, 10000};
        QString only;  // "camera" or "printed": that set alone
        for (int k = 3; k + 1 < args.size(); k += 2) {
            if (args[k] == u"--wrap")
                wrap = QProcess::splitCommand(args[k + 1]);
            else if (args[k] == u"--limit")
                limitS = args[k + 1].toInt();
            else if (args[k] == u"--pictures")
                only = args[k + 1];
            else if (args[k] == u"--labels")
                sizes[0] = args[k + 1].section(u',', 0, 0).toInt(), sizes[1] = args[k + 1].section(u',', 1, 1).toInt();
        }
        if (sizes[0] <= 0 || sizes[1] <= sizes[0])
            sizes[0] = 1000, sizes[1] = 10000;
        return compare(args[2], wrap, limitS > 0 ? limitS : 540, sizes, only);
    }
    std::fprintf(stderr, "usage: bench_labels prepare DIR N | pdf DIR N OUT | bare DIR N OUT | preview DIR N\n"
                         "       bench_labels compare DIR [--wrap 'PREFIX'] [--limit SECONDS] [--labels 1000,10000] [--pictures camera|printed]\n");
    return 1;
}
