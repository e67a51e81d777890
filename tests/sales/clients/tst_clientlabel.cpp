// The client label: the client window queues the current client's telephone, the print run resolves it
// against the clients by a client format (the name on a line, the telephone as Code 128) and writes the
// sheet to PDF; pdftotext finds the name and ZXingReader reads the telephone's digits off the bars.
#include "../../inventory/InventoryTestDatabase.h"
#include "BarcodeOracles.h"
#include "ClientFile.h"
#include "LabelPageRenderer.h"
#include "LabelQueue.h"
#include "LabelSheet.h"
#include "MemoryTables.h"
#include "ProgramSettings.h"

#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Takes one client from a table row to printed bars and back. Two clients are stored, one is
// located in ClientFile and queued in an in-memory table, ResolveLabelQueue matches the queue to
// the client table under a format, and the renderer writes the PDF. Outside programs then read
// that PDF, so the result does not rest on the renderer's own account. The client must be located
// before it is queued, and the queue filled before it is resolved. A failing tool gives a warning
// and whatever it printed; the checks on that output then fail the test.
QByteArray runTool(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    // A timeout, a crash and a non-zero exit code are treated alike. After a timeout the QProcess
    // destructor kills the tool on return.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qWarning() << program << "failed:" << p.readAllStandardError();
    return p.readAllStandardOutput();
}

} // namespace

class TstClientLabel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { SKIP_WITHOUT_TEST_ENGINE(); }
    void labelToPdf();
};

void TstClientLabel::labelToPdf()
{
    // Checked first, so that a missing tool fails here under its name and not later as empty
    // output.
    for (const char* tool : {"pdftotext", "pdftoppm", "ZXingReader"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(), tool);
    // In megabytes, and process-wide: it also holds for the reader behind the QImage file
    // constructor below.
    QImageReader::setAllocationLimit(1024);
    InventoryTestDatabase db({KvelCus::dictionary(), KvelSal::dictionary(), KvelLay::dictionary(), KvelRep::dictionary()}, false);
    auto cus = OpenTestTable(*db.base.db, KvelCus::TableName);
    // This client is not queued. Her name must be missing from the PDF, which tells a printed
    // queue from a printed table.
    AddTestRow(*cus, {{KvelCus::Telephone1, "4185550000"}, {KvelCus::StoreNo, 0}, {KvelCus::Name, "Anne Gagnon"}});
    AddTestRow(*cus, {{KvelCus::Telephone1, "5145551234"}, {KvelCus::StoreNo, 0}, {KvelCus::Name, "Jean Tremblay"}});
    ClientFile file({.db = db.base.db.get(), .variant = 3, .rights = {}, .tracker = db.trackerTables(), .userName = "ADMIN"});
    file.open();
    QVERIFY(file.locateClient(QStringLiteral("5145551234"), 0));

    Database memory(ConnectionSpec::memory());
    memory.createTable(LblTmpTable::dictionary());
    auto queue = OpenTable(memory, QString::fromLatin1(LblTmpTable::TableName), QString::fromLatin1(SequentialAccessIndex), true);
    file.queueLabel(*queue);

    LabelFormatData f;
    f.recId = 1;
    f.name = f.description = QStringLiteral("Client 5160");
    // The grid fits the paper: across, 4.8 + 2 x 69.8 + 66.7 = 211.1 of 215.9 mm; down, 12.7 + 10
    // x 25.4 = 266.7 of 279.4 mm.
    f.paperWidthMm = 215.9, f.paperHeightMm = 279.4, f.marginLeftMm = 4.8, f.marginTopMm = 12.7;
    f.labelWidthMm = 66.7, f.labelHeightMm = 25.4, f.horizontalPitchMm = 69.8, f.verticalPitchMm = 25.4;
    f.columns = 3, f.rows = 10;
    f.lines[0] = {.print = true, .field = QStringLiteral("Name"), .xMm = 3, .yMm = 2, .widthMm = 60, .fontName = QStringLiteral("Sans"), .sizePt = 10};
    f.printBarcode = true;
    f.barcodeField = QStringLiteral("Telephone1");
    f.barcodeType = 6; // Code 128
    // Inside the label: the bars end at 4 + 58 = 62 of 66.7 mm across and 8 + 14 = 22 of 25.4 mm
    // down.
    f.barcodeXMm = 4, f.barcodeYMm = 8, f.barcodeWidthMm = 58, f.barcodeHeightMm = 14;
    const LabelKind* kind = FindLabelKind(ClientLabelKind);
    QVERIFY(kind);
    QCOMPARE(QLatin1String(kind->sourceTable), QLatin1String(KvelCus::TableName));
    auto source = OpenTable(*db.base.db, QString::fromLatin1(KvelCus::TableName), QString::fromLatin1(KvelCus::ByClientTelephone), true);
    ResolveReport report;
    const QList<QueuedLabel> labels = ResolveLabelQueue(*queue, *source, f, ClientLabelKind, {}, report);
    QCOMPARE(report.codesNotFound, QStringList {});
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.at(0).barcode, QStringLiteral("5145551234"));
    QCOMPARE(labels.at(0).lines[0], QStringLiteral("Jean Tremblay"));

    QTemporaryDir dir;
    LabelPageRenderer renderer(f, LabelSheet(f, 1, 1, 1, 1), labels);
    const QString pdf = dir.filePath(QStringLiteral("client.pdf"));
    WriteLabelsPdf(renderer, pdf);
    QCOMPARE(renderer.takeBarcodeFailures(), QStringList {});
    const QString text = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
    QVERIFY2(text.contains(QStringLiteral("Jean Tremblay")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Anne Gagnon")));
    const QString stem = dir.filePath(QStringLiteral("page"));
    // With -singlefile no page number is added to the name, so the output is the stem plus .pgm.
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-singlefile"), pdf, stem});
    const QImage page(stem + QStringLiteral(".pgm"));
    QVERIFY(!page.isNull());
    // Pixels per millimetre, about 11.81; it must agree with the -r 300 above. A label 66.7 mm
    // wide is about 788 pixels.
    const double px = 300 / 25.4;
    const QRectF mm = renderer.sheet().labelRectMm(0);
    QString error;
    const QList<BarcodeOracles::Decoded> decoded
        = BarcodeOracles::zxingRead({page.copy(QRectF(mm.topLeft() * px, mm.size() * px).toRect())}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(decoded.size(), 1);
    QCOMPARE(decoded.at(0).format, QStringLiteral("Code128"));
    QCOMPARE(decoded.at(0).text, QStringLiteral("5145551234"));
}

QTEST_MAIN(TstClientLabel)
#include "tst_clientlabel.moc"
