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
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTextStream>
#include <cstdio>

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

int prepare(const QString& dir, int count)
{
    QDir().mkpath(dir + QStringLiteral("/Dta"));
    const QString pictures = dir + QStringLiteral("/Pictures");
    QDir().mkpath(pictures);
    const QList<QByteArray> photos = BenchPhotos::cameraJpegs();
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
    std::fprintf(stderr, "usage: bench_labels prepare DIR N | pdf DIR N OUT | bare DIR N OUT | preview DIR N\n");
    return 1;
}
