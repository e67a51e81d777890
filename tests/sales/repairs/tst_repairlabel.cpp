// The repair label: the repairs window queues the repair's number, the print run resolves it against
// the repairs by a repair format (the description on a line, "RepairStr" as Code 128) and writes the
// sheet to PDF; pdftotext finds the description and ZXingReader reads the number off the bars.
#include "../../inventory/items/ItemTestDatabase.h"
#include "BarcodeOracles.h"
#include "LabelPageRenderer.h"
#include "LabelQueue.h"
#include "LabelSheet.h"
#include "ProgramSettings.h"
#include "RepairFile.h"

#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The label kind handed both to FindLabelKind and to ResolveLabelQueue. The test checks that this
// kind reads the repairs table before it opens that table, so a changed numbering stops there and
// not at an empty sheet.
constexpr int RepairLabels = 4;

// Waits up to two minutes for the tool and returns its standard output. A failed run only leaves a
// warning and whatever was written so far, so it is the callers' checks on the text and the image
// that fail the test.
QByteArray runTool(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qWarning() << program << "failed:" << p.readAllStandardError();
    return p.readAllStandardOutput();
}

} // namespace

class TstRepairLabel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void labelToPdf();
};

void TstRepairLabel::labelToPdf()
{
    // A missing tool fails here under its own name, not later as an empty text or a null image.
    for (const char* tool : {"pdftotext", "pdftoppm", "ZXingReader"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(), tool);
    QImageReader::setAllocationLimit(1024);
    ItemTest::ItemDatabase db;
    ITEM_TEST_DATABASE(db, 3);
    // Repair 119 is there to be left out: with 120 alone, a run that printed every repair would
    // pass too.
    db.add(KvelRep::TableName, {{KvelRep::RepairNo, 119}, {KvelRep::RepairStr, "119"}, {KvelRep::Description, "Other one"}});
    db.add(KvelRep::TableName, {{KvelRep::RepairNo, 120}, {KvelRep::RepairStr, "120"}, {KvelRep::Description, "Watch strap"}});
    RepairFile repair(*db.data, {});
    QVERIFY(repair.LoadRepair(QStringLiteral("120"), 0));
    repair.QueueRepairLabel();
    Table& queue = *db.data->LblTmp;
    QCOMPARE(queue.recordCount(), 1);

    LabelFormatData f;
    f.recId = 1;
    f.name = f.description = QStringLiteral("Repair 5160");
    // A sheet of 3 by 10 labels that fits its paper: 4.8 + 2 x 69.8 + 66.7 = 211.1 mm of 215.9
    // across, and 12.7 + 10 x 25.4 = 266.7 mm of 279.4 down.
    f.paperWidthMm = 215.9, f.paperHeightMm = 279.4, f.marginLeftMm = 4.8, f.marginTopMm = 12.7;
    f.labelWidthMm = 66.7, f.labelHeightMm = 25.4, f.horizontalPitchMm = 69.8, f.verticalPitchMm = 25.4;
    f.columns = 3, f.rows = 10;
    f.lines[0] = {.print = true, .field = QStringLiteral("Description"), .xMm = 3, .yMm = 2, .widthMm = 60,
                  .fontName = QStringLiteral("Sans"), .sizePt = 10};
    f.printBarcode = true;
    f.barcodeField = QStringLiteral("RepairStr");
    f.barcodeType = 6; // Code 128
    f.barcodeXMm = 4, f.barcodeYMm = 8, f.barcodeWidthMm = 58, f.barcodeHeightMm = 14;
    const LabelKind* kind = FindLabelKind(RepairLabels);
    QVERIFY(kind);
    QCOMPARE(QLatin1String(kind->sourceTable), QLatin1String(KvelRep::TableName));
    auto source = OpenTable(*db.data->dbKvel, QString::fromLatin1(KvelRep::TableName), QString::fromLatin1(KvelRep::ByRepairNo), true);
    ResolveReport report;
    const QList<QueuedLabel> labels = ResolveLabelQueue(queue, *source, f, RepairLabels, {}, report);
    QCOMPARE(report.codesNotFound, QStringList {});
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.at(0).barcode, QStringLiteral("120"));
    QCOMPARE(labels.at(0).lines[0], QStringLiteral("Watch strap"));

    QTemporaryDir dir;
    LabelPageRenderer renderer(f, LabelSheet(f, 1, 1, 1, 1), labels);
    const QString pdf = dir.filePath(QStringLiteral("repair.pdf"));
    WriteLabelsPdf(renderer, pdf);
    QCOMPARE(renderer.takeBarcodeFailures(), QStringList {});
    const QString text = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
    QVERIFY2(text.contains(QStringLiteral("Watch strap")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Other one")));
    const QString stem = dir.filePath(QStringLiteral("page"));
    // With "-gray" and "-singlefile" the page lands in the stem's name plus ".pgm", without a page
    // number, which is the name read back below.
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                         QStringLiteral("-singlefile"), pdf, stem});
    const QImage page(stem + QStringLiteral(".pgm"));
    QVERIFY(!page.isNull());
    // Pixels per millimetre, about 11.81; the 300 has to match the "-r" given to pdftoppm. The
    // label of 66.7 x 25.4 mm is then cut out as about 788 x 300 pixels, so the reader sees that
    // label alone.
    const double px = 300 / 25.4;
    const QRectF mm = renderer.sheet().labelRectMm(0);
    QString error;
    const QList<BarcodeOracles::Decoded> decoded
        = BarcodeOracles::zxingRead({page.copy(QRectF(mm.topLeft() * px, mm.size() * px).toRect())}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(decoded.size(), 1);
    QCOMPARE(decoded.at(0).format, QStringLiteral("Code128"));
    QCOMPARE(decoded.at(0).text, QStringLiteral("120"));
}

QTEST_MAIN(TstRepairLabel)
#include "tst_repairlabel.moc"
