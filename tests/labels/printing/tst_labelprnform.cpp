// The label-print window offscreen on a SQLite database: an undefined kind, the format chosen first, the
// start position's ranges, the zoom setting, "Label Type" and an empty queue after closing, "&Setup" for
// each kind, printing through a CUPS queue of the test's own, read back with poppler and ZXingReader, a
// queue refusing jobs and a file that cannot be written, a job of billions of labels, and the queueing of
// "Print Item Labels".
#include "BarcodeOracles.h"
#include "CupsQueueState.h"
#include "DbTestFixture.h"
#include "ItemTables.h"
#include "LabelFormatTables.h"
#include "LabelPreviewView.h"
#include "PrintJob.h"
#include "PrinterSetup.h"
#include "PrivateCupsd.h"
#include "ProgramSettings.h"
#include "SaleTables.h"
#include "ScriptedDialogAnswerer.h"
#include "TData.h"
#include "TLabelPrnForm.h"
#include "Table.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Just what differs between the formats of these tests. The paper, the label size and what is
// printed are the same for all and are filled in by formatValues.
struct FormatRow {
    int recId;
    const char* name;
    const char* description;
    int columns;
    int rows;
};

QVariantMap formatValues(const FormatRow& r)
{
    using namespace LabelFormat;
    // The measures describe a letter sheet with room for 3 by 10 labels. A format with one column
    // and one row keeps them and simply has a single label at the top left.
    QVariantMap v{{RecID, r.recId}, {Name, r.name}, {Description, r.description}, {PaperWidth, 215.9}, {PaperHeight, 279.4},
                  {MarginLeft, 4.8}, {MarginTop, 12.7}, {Width, 66.7}, {Height, 25.4},
                  {HorizontalPitch, 69.8}, {VerticalPitch, 25.4}, {NoofColumns, r.columns}, {NoofRows, r.rows},
                  {PrintBarcode, true}, {Barcode, "Code"}, {BarcodeType, 6}, {BarcodeX, 4.0}, {BarcodeY, 3.0},
                  {BarcodeW, 58.0}, {BarcodeH, 15.0}, {BarcodeAngle, 0.0}};
    // Lines are numbered from 1 in the field names. The first prints Description1 at 19 mm, just
    // below the barcode, which ends at 3 + 15 = 18 mm.
    v.insert(PrintField(1), true);
    v.insert(LabelFormat::Field(1), "Description1");
    v.insert(FieldX(1), 4.0);
    v.insert(FieldY(1), 19.0);
    v.insert(FieldW(1), 60.0);
    v.insert(FieldSize(1), 8);
    return v;
}

// The resident memory of this process, in kB.
qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The file is read whole because files under /proc report a size of 0. From a line such as
    // "VmRSS: 12345 kB" the first six characters are dropped and the first word of the rest is the
    // number. -1 means it could not be read.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

QStringList jobFiles(const QString& folder)
{
    // The names come back sorted, so the lists taken before and after a test can be compared
    // directly to show that no job arrived.
    return QDir(folder).entryList({QStringLiteral("job-*.out")});
}

// Matches the end of the title because the editors of the different kinds differ only in its first
// word. Gives null when no such window is showing.
QWidget* visibleWindowTitled(const QString& suffix)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle().endsWith(suffix))
            return w;
    return nullptr;
}

}  // namespace

// The database, the print server and the queue table are shared by all the tests, while init()
// resets the settings and the queue before each one. Rows added to the database stay, so the order
// of the slots matters: formatChosenFirst counts two item formats, and
// setupOpensTheEditorOfTheKind later adds a third.
class TstLabelPrnForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void undefinedKindShowsNoWindow();
    void formatChosenFirst_data();
    void formatChosenFirst();
    void startRangesFollowTheFormat();
    void zoomButtonsKeepTheirMode();
    void closingKeepsTheFormatAndEmptiesTheQueue();
    void setupOpensTheEditorOfTheKind_data();
    void setupOpensTheEditorOfTheKind();
    void printsOnTheLabelPrinter();
    void aRefusingPrinterIsTold();
    void aJobTheServerRefusesAtTheEndFails();
    void anAbandonedJobPrintsNothing();
    void printingToAFile_data();
    void printingToAFile();
    void aHugeJobIsAskedFirst();
    void thePreviewPaintsOnlyTheShownPage();
    void opensFittedToTheWindow_data();
    void opensFittedToTheWindow();
    void nothingQueuedIsSaid_data();
    void nothingQueuedIsSaid();
    void stopEmptiesTheQueue();

private:
    void queue(const QStringList& codes);
    QStringList queuedCodes() const;

    DbTest::Fixture m_fixture;
    std::unique_ptr<TData> m_data;
    PrivateCupsd m_cups;
    // Empty when the print server started. The tests that print are skipped when m_cupsSkipped is
    // set and otherwise fail with this text, so a server that should have started and did not is
    // not passed over in silence.
    QString m_cupsProblem;
    bool m_cupsSkipped = false;
    // The settings as they were before the first test, put back before each test and at the end.
    ProgramSettings m_settings;
};

void TstLabelPrnForm::initTestCase()
{
    QImageReader::setAllocationLimit(1024);
    // A queue "Labels" whose device keeps every job in a file of its own.
    m_cups.addBackend(QStringLiteral("kveljobs"),
                      "#!/bin/sh\n[ $# -eq 0 ] && exit 0\ncat \"${6:--}\" > \"${DEVICE_URI#kveljobs:}/job-$1.out\"\n");
    // The scheme before the colon picks the backend script, which cuts it off again to get the
    // folder and names the file after its first argument, the job number: job 7 becomes job-7.out.
    // Called without arguments, as CUPS does to list devices, the script just ends.
    const QByteArray device = "kveljobs:" + QFile::encodeName(m_cups.outputFolder());
    // Both queues write to the same folder, so a job that got through the refusing one would show
    // up there too.
    m_cupsProblem = m_cups.start({{.name = "Labels", .deviceUri = device}, {.name = "Refusing", .deviceUri = device}},
                                 &m_cupsSkipped);
    m_settings = Settings();
    KVEL_FRESH_DATABASE(m_fixture);
    {
        // A connection of its own for filling the tables. The block ends it before TData connects
        // to the same database below.
        std::unique_ptr<Database> db = m_fixture.open();
        // Items, the other kinds of record and the four label format tables are all created, since
        // the setup test goes through every kind. Only items and item formats are given rows here.
        for (const TableDictionary& d : {KvelItm::dictionary(), KvelSup::dictionary(), KvelCus::dictionary(),
                                         KvelRep::dictionary(), KvelIlb::dictionary(), KvelSlb::dictionary(),
                                         KvelClb::dictionary(), KvelRlb::dictionary()})
            db->createTable(d);
        const TableDictionary items = KvelItm::dictionary();
        // IT001 to IT040, padded to three digits. They are not marked to print labels, which
        // nothingQueuedIsSaid relies on with IT001.
        for (int i = 1; i <= 40; ++i)
            QVERIFY(DbTest::insertRow(*db, items, KvelItm::TableName,
                                      {{KvelItm::Code, QStringLiteral("IT%1").arg(i, 3, 10, QLatin1Char('0'))},
                                       {KvelItm::Description1, QStringLiteral("Item number %1").arg(i)}}));
        // Items for "Print Item Labels": marked, with none and with many on hand.
        for (const auto& [code, quantity] : {std::pair{"QTY0", 0.0}, std::pair{"QTY5000", 5000.0}})
            QVERIFY(DbTest::insertRow(*db, items, KvelItm::TableName,
                                      {{KvelItm::Code, code}, {KvelItm::PrintLabels, true}, {KvelItm::Active, true},
                                       {KvelItm::QtyOnHand, quantity}, {KvelItm::Description1, code}}));
        const TableDictionary formats = KvelIlb::dictionary();
        // Record 1 is called Second and record 2 First, so a list in record order would differ
        // from one in name order. One format has 30 positions, the other just one.
        for (const FormatRow& r : {FormatRow{1, "B", "Second", 3, 10}, FormatRow{2, "A", "First", 1, 1}})
            QVERIFY(DbTest::insertRow(*db, formats, KvelIlb::TableName, formatValues(r)));
    }
    m_data = std::make_unique<TData>();
    m_data->connect(m_fixture.spec());
    // Stays open for the whole run: the tests append to it and count it directly, and closing the
    // window must leave it open.
    m_data->LblTmp->open();
}

void TstLabelPrnForm::init()
{
    // Runs before every data row as well. The settings are one object for the whole program, so
    // without this the printer or label type chosen in one test would carry over into the next.
    Settings() = m_settings;
    m_data->LblTmp->emptyTable();
}

void TstLabelPrnForm::cleanup()
{
    // The runner is static and the tests pass lambdas that refer to their own local variables.
    // Left in place, it would be called with variables that are gone.
    TLabelPrnForm::SetPrintDialogRunner({});
}

void TstLabelPrnForm::cleanupTestCase()
{
    Settings() = m_settings;
    // Lets go of the database connection while the fixture holding the database is still there.
    m_data.reset();
}

void TstLabelPrnForm::queue(const QStringList& codes)
{
    // Only the code is filled in; the form looks the rest up, so a code not on file can be queued
    // too.
    Table& q = *m_data->LblTmp;
    for (const QString& code : codes) {
        q.append();
        q.setValue(QStringLiteral("Code"), code);
        q.post();
    }
}

QStringList TstLabelPrnForm::queuedCodes() const
{
    QStringList codes;
    Table& q = *m_data->LblTmp;
    for (q.first(); !q.eof(); q.next())
        codes << q.value(QStringLiteral("Code")).toString();
    return codes;
}

void TstLabelPrnForm::undefinedKindShowsNoWindow()
{
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // A window shown modally would never return here: nothing closes it.
    TLabelPrnForm::PrintQueuedLabels(6, nullptr);
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).text, QStringLiteral("Label Type not defined"));
}

void TstLabelPrnForm::formatChosenFirst_data()
{
    QTest::addColumn<QString>("labelType");
    QTest::addColumn<bool>("firstByName");
    QTest::addColumn<QString>("chosen");
    // Each row gives the remembered format name, whether the first by name is wanted regardless of
    // it, and the format expected to be selected. Case is ignored, and a name no longer there
    // falls back to the first in the list.
    QTest::newRow("the setting's format") << "Second" << false << "Second";
    QTest::newRow("the setting in another case") << "second" << false << "Second";
    QTest::newRow("an unknown setting") << "Gone" << false << "First";
    QTest::newRow("purchases: first by name") << "Second" << true << "First";
}

void TstLabelPrnForm::formatChosenFirst()
{
    QFETCH(QString, labelType);
    QFETCH(bool, firstByName);
    Settings().labelType = labelType;
    queue({QStringLiteral("IT001")});
    TLabelPrnForm form(*m_data);
    // Builds the list of formats and lays out the queue without showing the window, so the
    // controls can be read straight afterwards.
    QVERIFY(form.SetupKind(1, firstByName));
    QCOMPARE(form.formatBox()->count(), 2);
    QCOMPARE(form.formatBox()->itemText(0), QStringLiteral("First"));  // listed by name
    QTEST(form.formatBox()->currentText(), "chosen");
}

void TstLabelPrnForm::startRangesFollowTheFormat()
{
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    Settings().labelType = QStringLiteral("Second");
    // The third code is not on file. It is reported, yet it still takes a label, as the count of
    // 90 further down shows.
    queue({QStringLiteral("IT001"), QStringLiteral("IT002"), QStringLiteral("NOPE")});
    TLabelPrnForm form(*m_data);
    QVERIFY(form.SetupKind(1));
    QCOMPARE(form.rowBox()->maximum(), 10);
    QCOMPARE(form.columnBox()->maximum(), 3);
    QVERIFY(form.rowBox()->isEnabled() && form.columnBox()->isEnabled());
    QCOMPARE(form.copiesBox()->value(), 1);
    QCOMPARE(form.copiesBox()->minimum(), 1);
    // The code not on file is told once.
    QCOMPARE(user.requests().size(), 1);
    QVERIFY2(user.requests().at(0).text.startsWith(QStringLiteral("NOPE")), qPrintable(user.requests().at(0).text));
    QCOMPARE(form.renderer()->pageCount(), 1);
    QCOMPARE(form.preview()->pageCount(), 1);
    form.rowBox()->setValue(10);
    form.columnBox()->setValue(3);
    // Row 10, column 3 is position 9 x 3 + 2 = 29, the last on the sheet. The first of the three
    // labels goes there and the other two onto a second page.
    QCOMPARE(form.renderer()->sheet().firstPosition(), 29);
    QCOMPARE(form.renderer()->pageCount(), 2);
    QCOMPARE(form.preview()->pageCount(), 2);
    form.copiesBox()->setValue(30);
    // Three queued codes in 30 copies, the unknown code included.
    QCOMPARE(form.renderer()->sheet().labelCount(), 90);
    QCOMPARE(user.requests().size(), 1);  // laying out again tells nothing new

    // A format with a single position leaves nothing to choose: both boxes drop from 10 and 3 to 1
    // and are disabled.
    form.formatBox()->setCurrentIndex(form.formatBox()->findText(QStringLiteral("First")));
    QCOMPARE(form.rowBox()->maximum(), 1);
    QCOMPARE(form.columnBox()->maximum(), 1);
    QVERIFY(!form.rowBox()->isEnabled() && !form.columnBox()->isEnabled());
}

void TstLabelPrnForm::zoomButtonsKeepTheirMode()
{
    queue({QStringLiteral("IT001")});
    TLabelPrnForm form(*m_data);
    QVERIFY(form.SetupKind(1));
    // No mode follows itself, so from the second click on, a button that stored nothing would
    // leave the previous mode behind and fail.
    for (int mode : {2, 1, 3, 0}) {
        QTest::mouseClick(form.zoomButton(mode), Qt::LeftButton);
        QCOMPARE(Settings().initialLabelFit, mode);
    }
    // The last click above left mode 0. Changing the setting before the window is shown proves
    // that the mode is taken from it on showing, and the resize that it then holds.
    Settings().initialLabelFit = 1;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(900, 700);
    QCOMPARE(form.preview()->zoomMode(), LabelPreviewView::ZoomMode::FitToWidth);
}

void TstLabelPrnForm::closingKeepsTheFormatAndEmptiesTheQueue()
{
    Settings().labelType = QStringLiteral("First");
    queue({QStringLiteral("IT001"), QStringLiteral("IT002")});
    TLabelPrnForm form(*m_data);
    QVERIFY(form.SetupKind(1));
    form.formatBox()->setCurrentIndex(form.formatBox()->findText(QStringLiteral("Second")));
    // exec() does not return until the window closes, so the click has to be set up beforehand. A
    // timer of 0 ms fires as soon as the window's own event loop runs.
    QTimer::singleShot(0, &form, [&form] { QTest::mouseClick(form.cancelButton(), Qt::LeftButton); });
    form.exec();
    // The format is remembered although the window was left with its cancel button.
    QCOMPARE(Settings().labelType, QStringLiteral("Second"));
    QCOMPARE(m_data->LblTmp->recordCount(), 0);
    // Emptied but still open, so the next labels can be queued without opening the table again.
    QVERIFY(m_data->LblTmp->active());
}

void TstLabelPrnForm::setupOpensTheEditorOfTheKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("items") << 1 << "Item Label Formats";
    QTest::newRow("clients") << 2 << "Client Label Formats";
    QTest::newRow("suppliers") << 3 << "Supplier Label Formats";
    QTest::newRow("repairs") << 4 << "Repair Label Formats";
    QTest::newRow("repairs, barcode only") << 5 << "Repair Label Formats";
}

void TstLabelPrnForm::setupOpensTheEditorOfTheKind()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    queue({QStringLiteral("IT001")});
    TLabelPrnForm form(*m_data);
    QVERIFY(form.SetupKind(kind));
    // Counted instead of assumed: items start with two formats, while other kinds start with none
    // or with what an earlier row added.
    const int before = form.formatBox()->count();
    QString seen;
    // The click on the setup button returns only once the editor is closed, so what happens inside
    // it runs from timers started first. If the editor is not up by then, seen stays empty and the
    // comparison with the caption fails.
    QTimer::singleShot(50, [&] {
        QWidget* editor = visibleWindowTitled(QStringLiteral("Label Formats"));
        if (!editor)
            return;
        seen = editor->windowTitle();
        // A format added while the editor is open is listed once it closes.
        const LabelKind* k = FindLabelKind(kind);
        // The row is written over a separate connection, as another user's would be, so the form
        // can learn of it only by reading the table again. The number 10 + kind differs for each
        // row of this test and stays clear of records 1 and 2.
        std::unique_ptr<Database> db = m_fixture.open();
        QVERIFY(DbTest::insertRow(*db, LabelFormat::dictionary(k->formatTable, KeyCompare::NoCaseNoAccent),
                                  QLatin1String(k->formatTable), formatValues({10 + kind, "N", "New one", 3, 10})));
        editor->close();
    });
    // A second chance to close the editor, so that a failure in the first timer ends in a failed
    // check and not in a test that hangs.
    QTimer::singleShot(3000, [] {
        if (QWidget* editor = visibleWindowTitled(QStringLiteral("Label Formats")))
            editor->close();
    });
    QTest::mouseClick(form.setupButton(), Qt::LeftButton);
    QCOMPARE(seen, caption);
    QCOMPARE(form.formatBox()->count(), before + 1);
    QVERIFY(form.formatBox()->findText(QStringLiteral("New one")) >= 0);
}

void TstLabelPrnForm::printsOnTheLabelPrinter()
{
    if (m_cupsSkipped)
        QSKIP(qPrintable(m_cupsProblem));
    QVERIFY2(m_cupsProblem.isEmpty(), qPrintable(m_cupsProblem));
    for (const char* tool : {"pdfinfo", "pdftoppm", "ZXingReader"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP("poppler-utils and zxing-cpp-tools are needed (tools/install-deps.sh --tests)");
    Settings().labelPrinter = QStringLiteral("Labels");
    Settings().labelType = QStringLiteral("Second");
    QStringList codes;
    // One code more than the sheet's 30 positions, so the second page holds IT031 by itself.
    for (int i = 1; i <= 31; ++i)
        codes << QStringLiteral("IT%1").arg(i, 3, 10, QLatin1Char('0'));
    queue(codes);
    TLabelPrnForm form(*m_data);
    QVERIFY(form.SetupKind(1));
    QCOMPARE(form.renderer()->pageCount(), 2);
    // Reprint the second sheet only.
    QString printerName;
    // Stands in for the print dialog: it is handed the printer as the form prepared it, and
    // returning true means the user accepted. With two pages in all, the range 2 to pageCount is
    // the second page alone.
    TLabelPrnForm::SetPrintDialogRunner([&](QPrinter& printer, int pageCount, QWidget*) {
        printerName = printer.printerName();
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, pageCount);
        return true;
    });
    QTest::mouseClick(form.printButton(), Qt::LeftButton);
    // The printer named in the settings was already chosen when the dialog was due to open.
    QCOMPARE(printerName, QStringLiteral("Labels"));

    QDir output(m_cups.outputFolder());
    // The click only hands the job over; the server passes it to the backend in its own time,
    // hence the wait for a file to appear and then for it to have content.
    QTRY_VERIFY_WITH_TIMEOUT(!output.entryList({QStringLiteral("job-*.out")}).isEmpty(), 20000);
    // This is the first test to send a job, so the file found is its own.
    const QString job = output.filePath(output.entryList({QStringLiteral("job-*.out")}).first());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(job).size() > 0 && QFile(job).open(QIODevice::ReadOnly), 5000);
    QTest::qWait(500);  // the backend finishes writing
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {job});
    QVERIFY(info.waitForFinished(30000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("Pages:           1")), qPrintable(text));
    // 612 x 792 points is 8.5 by 11 inches, the format's 215.9 x 279.4 mm. The paper size has come
    // through the print server unchanged.
    QVERIFY2(text.contains(QStringLiteral("Page size:       612 x 792 pts")), qPrintable(text));

    QProcess render;
    const QString stem = output.filePath(QStringLiteral("page"));
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-singlefile"), job, stem});
    QVERIFY(render.waitForFinished(60000));
    const QImage page(stem + QStringLiteral(".pgm"));
    QVERIFY(!page.isNull());
    // The second sheet holds the 31st label alone, in the first position.
    const double px = 300 / 25.4;
    QList<QImage> labels;
    // Position 1 is read as well, and has to be empty: a range handled wrongly would bring labels
    // of the first sheet here.
    for (int position : {0, 1}) {
        const QRectF mm = form.renderer()->sheet().labelRectMm(position);
        labels << page.copy(QRectF(mm.topLeft() * px, mm.size() * px).toRect());
    }
    QString error;
    const QList<BarcodeOracles::Decoded> decoded = BarcodeOracles::zxingRead(labels, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(decoded.at(0).text, QStringLiteral("IT031"));
    QCOMPARE(decoded.at(1).text, QString());
}

void TstLabelPrnForm::aRefusingPrinterIsTold()
{
    if (m_cupsSkipped)
        QSKIP(qPrintable(m_cupsProblem));
    QVERIFY2(m_cupsProblem.isEmpty(), qPrintable(m_cupsProblem));
    // The call gives back an error text, which is empty when the queue was changed.
    const QString refused = CupsQueueState::setAccepting("Refusing", false, "Out of labels");
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
    // Opens the queue again however the test ends, a failed check included. The next test starts
    // its job on this queue while it still accepts.
    auto acceptAgain = qScopeGuard([] { CupsQueueState::setAccepting("Refusing", true); });
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    Settings().labelPrinter = QStringLiteral("Refusing");
    Settings().labelType = QStringLiteral("Second");
    queue({QStringLiteral("IT001"), QStringLiteral("IT002")});
    TLabelPrnForm form(*m_data);
    QVERIFY(form.SetupKind(1));
    TLabelPrnForm::SetPrintDialogRunner([](QPrinter&, int, QWidget*) { return true; });
    // Earlier tests may have left files in the folder, so the comparison is with what was there
    // before and not with an empty list.
    const QStringList before = jobFiles(m_cups.outputFolder());
    QTest::mouseClick(form.printButton(), Qt::LeftButton);
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).caption, QStringLiteral("Error"));
    // The message quotes the reason the queue was closed with above, so the user sees the server's
    // own words.
    QCOMPARE(user.requests().at(0).text, QStringLiteral("The printer Refusing does not accept jobs: Out of labels"));
    QCOMPARE(CupsQueueState::activeJobs("Refusing"), 0);
    // Gives a job that slipped through time to reach the folder before the files are compared.
    QTest::qWait(500);
    QCOMPARE(jobFiles(m_cups.outputFolder()), before);
}

void TstLabelPrnForm::aJobTheServerRefusesAtTheEndFails()
{
    if (m_cupsSkipped)
        QSKIP(qPrintable(m_cupsProblem));
    QVERIFY2(m_cupsProblem.isEmpty(), qPrintable(m_cupsProblem));
    QPrinter printer;
    printer.setPrinterName(QStringLiteral("Refusing"));
    // Makes sure that Qt has found the queue before a job is started on it.
    QCOMPARE(printer.printerName(), QStringLiteral("Refusing"));
    // Started while the queue still accepts, so the refusal can only come up at finish(), after
    // the page has been painted.
    PrintJob job(printer, QStringLiteral("Refused at the end"));
    QVERIFY(job.beginPage());
    job.painter().drawText(100, 100, QStringLiteral("IT001"));
    // The queue turns jobs away while the pages are painted.
    QCOMPARE(CupsQueueState::setAccepting("Refusing", false, "Paper jam"), QString());
    auto acceptAgain = qScopeGuard([] { CupsQueueState::setAccepting("Refusing", true); });
    QVERIFY(!job.finish());
    QVERIFY2(job.errorText().startsWith(QStringLiteral("The printer Refusing did not take the job: ")),
             qPrintable(job.errorText()));
    // The server's reason has to follow the colon. Its wording is the server's, so only its
    // presence is checked.
    QVERIFY(job.errorText().size() > QStringLiteral("The printer Refusing did not take the job: ").size());
    QCOMPARE(CupsQueueState::activeJobs("Refusing"), 0);
}

void TstLabelPrnForm::anAbandonedJobPrintsNothing()
{
    if (m_cupsSkipped)
        QSKIP(qPrintable(m_cupsProblem));
    QVERIFY2(m_cupsProblem.isEmpty(), qPrintable(m_cupsProblem));
    const QStringList before = jobFiles(m_cups.outputFolder());
    QPrinter printer;
    printer.setPrinterName(QStringLiteral("Labels"));
    {
        // The block makes the job's destructor run before the queue is looked at, so neither
        // abort() nor the destructor may send the pages painted so far.
        PrintJob job(printer, QStringLiteral("Abandoned"));
        QVERIFY(job.beginPage());
        job.painter().drawText(100, 100, QStringLiteral("IT001"));
        QVERIFY(job.beginPage());
        job.abort();
        // Giving up on purpose is not an error, so there is nothing to report to the user.
        QVERIFY(!job.failed());
    }
    QCOMPARE(CupsQueueState::activeJobs("Labels"), 0);
    QTest::qWait(1000);
    QCOMPARE(jobFiles(m_cups.outputFolder()), before);
}

void TstLabelPrnForm::printingToAFile_data()
{
    QTest::addColumn<QString>("file");     // in the test's folder
    QTest::addColumn<bool>("written");
    QTest::newRow("a file that can be written") << "labels.pdf" << true;
    // blocker is made below as a plain file, so no path can lead through it. The next row names a
    // folder that simply does not exist.
    QTest::newRow("a folder that cannot be made") << "blocker/labels.pdf" << false;
    QTest::newRow("a folder that is not there") << "gone/labels.pdf" << false;
}

void TstLabelPrnForm::printingToAFile()
{
    QFETCH(QString, file);
    QFETCH(bool, written);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString target = dir.filePath(file);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    Settings().labelType = QStringLiteral("Second");
    queue({QStringLiteral("IT001"), QStringLiteral("IT002")});
    TLabelPrnForm form(*m_data);
    QVERIFY(form.SetupKind(1));
    form.copiesBox()->setValue(40);
    // Two items in 40 copies are 80 labels, on pages of 30, 30 and 20.
    QCOMPARE(form.renderer()->pageCount(), 3);
    QString fileAfter;
    TLabelPrnForm::SetPrintDialogRunner([&](QPrinter& printer, int, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        return true;
    });
    QTest::mouseClick(form.printButton(), Qt::LeftButton);
    // Read and then reset before any check. The printer is shared by the whole program and a
    // failed check returns at once, which would leave later tests printing to this file.
    fileAfter = Printer().outputFileName();
    Printer().setOutputFileName(QString());
    Printer().setOutputFormat(QPrinter::NativeFormat);
    QCOMPARE(fileAfter, target);  // the printer's file is the user's again
    if (written) {
        QCOMPARE(user.requests().size(), 0);
        QFile pdf(target);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        // Hidden files are listed too, so a temporary file left beside the finished one would be
        // seen.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"blocker", "labels.pdf"}));
        // Permissions as any new file of the user's gets them (those of the blocker, made the same way).
        QCOMPARE(QFile::permissions(target), QFile::permissions(dir.filePath(QStringLiteral("blocker"))));
        return;
    }
    QCOMPARE(user.requests().size(), 1);
    const QString told = user.requests().at(0).text;
    const QString head = QStringLiteral("The file %1 cannot be written: ").arg(target);
    // The reason after the colon is left open, since the two failing rows can have different ones.
    QVERIFY2(told.startsWith(head) && told.size() > head.size(), qPrintable(told));
    // Nothing left behind: no file of the job's own, beside the target or anywhere in the folder.
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"blocker"}));
}

void TstLabelPrnForm::aHugeJobIsAskedFirst()
{
    Settings().labelType = QStringLiteral("Second");
    QStringList codes;
    // 2148 codes in 1,000,000 copies are 2,148,000,000 labels, just above 2,147,483,647, the
    // largest 32-bit signed number. A count kept in an int anywhere on the way would overflow. The
    // codes repeat the 40 items on file, so none is reported missing.
    for (int i = 0; i < 2148; ++i)
        codes << QStringLiteral("IT%1").arg(i % 40 + 1, 3, 10, QLatin1Char('0'));
    queue(codes);
    ScriptedDialogAnswerer user;
    TLabelPrnForm form(*m_data);
    QVERIFY(form.SetupKind(1));
    QCOMPARE(user.requests().size(), 0);
    form.copiesBox()->setValue(40);  // 85,920 labels: not asked
    QCOMPARE(user.requests().size(), 0);

    // No: the copies are put back.
    user.press(u'N');
    form.copiesBox()->setValue(1000000);
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).text, QStringLiteral("Print 2,148,000,000 labels?"));
    QCOMPARE(user.requests().at(0).buttons, QStringList({"&Yes", "&No"}));
    // Back to the 40 accepted before and not to 1, with the layout still matching the number
    // shown.
    QCOMPARE(form.copiesBox()->value(), 40);
    QCOMPARE(form.renderer()->sheet().labelCount(), 85920);

    // Yes: laid out, and printing asks nothing more before the print dialog.
    user.press(u'Y');
    form.copiesBox()->setValue(1000000);
    QCOMPARE(user.requests().size(), 2);
    QCOMPARE(form.renderer()->sheet().labelCount(), qint64(2148000000));
    // 2,148,000,000 labels at 30 to a page. The page count still fits in an int, which is how the
    // print dialog receives it.
    QCOMPARE(form.preview()->pageCount(), qint64(71600000));
    int dialogPages = 0;
    TLabelPrnForm::SetPrintDialogRunner([&](QPrinter&, int pageCount, QWidget*) {
        dialogPages = pageCount;
        // As if the user had cancelled the dialog, so none of the 71,600,000 pages is printed.
        return false;
    });
    QTest::mouseClick(form.printButton(), Qt::LeftButton);
    QCOMPARE(user.requests().size(), 2);
    QCOMPARE(dialogPages, 71600000);
}

void TstLabelPrnForm::thePreviewPaintsOnlyTheShownPage()
{
    Settings().labelType = QStringLiteral("Second");
    QStringList codes;
    for (int i = 0; i < 2148; ++i)
        codes << QStringLiteral("IT%1").arg(i % 40 + 1, 3, 10, QLatin1Char('0'));
    queue(codes);
    ScriptedDialogAnswerer user;
    user.press(u'Y');
    TLabelPrnForm form(*m_data);
    QVERIFY(form.SetupKind(1));
    form.copiesBox()->setValue(1000000);
    QCOMPARE(user.requests().size(), 1);
    LabelPreviewView* preview = form.preview();
    QCOMPARE(preview->pagesPainted(), 0);  // nothing is painted before it is shown
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Retried because the first painting happens when the window system gets to it, not inside
    // show().
    QTRY_COMPARE(preview->pagesPainted(), 1);
    QCOMPARE(preview->currentPage(), 1);

    // The last page, then paging: one page painted per page shown, and the memory stays flat.
    QTest::keyClick(preview, Qt::Key_End, Qt::ControlModifier);
    // repaint() paints at once. Left to ordinary updates, several page changes could be merged
    // into one painting and the counts below would not add up.
    preview->viewport()->repaint();
    QCOMPARE(preview->pagesPainted(), 2);
    QCOMPARE(preview->currentPage(), qint64(71600000));
    QTest::keyClick(preview, Qt::Key_PageDown);  // there is none after the last
    QCOMPARE(preview->currentPage(), qint64(71600000));
    // Five pages back from 71,600,000 is 71,599,995, and the number painted goes from 2 to 7.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(preview, Qt::Key_PageUp);
        preview->viewport()->repaint();
    }
    QCOMPARE(preview->currentPage(), qint64(71599995));
    QCOMPARE(form.pageText()->text(), QStringLiteral("Page 71,599,995 of 71,600,000"));
    // Taken after seven pages have been painted, so what the first ones load and keep, such as
    // fonts, is not counted as growth.
    const qint64 before = residentKb();
    for (int i = 0; i < 100; ++i) {
        preview->setCurrentPage(preview->currentPage() - 1);
        preview->viewport()->repaint();
    }
    const qint64 after = residentKb();
    // 7 pages so far and 100 more. The memory check after it allows 16 MB, which keeping as little
    // as 164 kB for each page would exceed.
    QCOMPARE(preview->pagesPainted(), 107);
    QVERIFY2(after - before < 16 * 1024, qPrintable(QStringLiteral("%1 kB more after 100 pages").arg(after - before)));
    // Showing the same page again paints nothing new.
    preview->viewport()->repaint();
    // The page on show is kept once painted, so painting the view again does not draw its labels
    // again.
    QCOMPARE(preview->pagesPainted(), 107);
}

void TstLabelPrnForm::opensFittedToTheWindow_data()
{
    QTest::addColumn<int>("fit");
    QTest::addColumn<bool>("fillsWidth");   // the page as wide as the view
    QTest::addColumn<bool>("fillsHeight");  // the page as high as the view
    QTest::newRow("actual size") << 0 << false << false;
    QTest::newRow("fit width") << 1 << true << false;
    QTest::newRow("fit height") << 2 << false << true;
    // Which side fills the view depends on the window's shape, so neither is promised here; the
    // test checks the larger of the two instead.
    QTest::newRow("whole page") << 3 << false << false;
}

void TstLabelPrnForm::opensFittedToTheWindow()
{
    QFETCH(int, fit);
    QFETCH(bool, fillsWidth);
    QFETCH(bool, fillsHeight);
    Settings().initialLabelFit = fit;
    Settings().labelType = QStringLiteral("Second");
    queue({QStringLiteral("IT001"), QStringLiteral("IT002")});
    TLabelPrnForm form(*m_data);
    QVERIFY(form.SetupKind(1));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    LabelPreviewView* preview = form.preview();
    // Room for a page: the view is at least as high as a third of a letter page at actual size.
    QVERIFY2(preview->viewport()->height() >= preview->logicalDpiY() * 11 / 3,
             qPrintable(QString::number(preview->viewport()->height())));
    const double factor = preview->zoomFactor();
    // The page and its border of 8 dots on each side, against the view.
    const double across = (215.9 / 25.4 * preview->logicalDpiX() * factor + 16) / preview->viewport()->width();
    // At 96 dpi and actual size the page is 11 x 96 = 1056 dots high, 1072 with its border. A
    // ratio of 1 means it fills the view exactly, and more than 1 means part of it is out of
    // sight.
    const double down = (279.4 / 25.4 * preview->logicalDpiY() * factor + 16) / preview->viewport()->height();
    if (fillsWidth)
        QVERIFY2(std::abs(across - 1) < 0.01, qPrintable(QString::number(across)));
    if (fillsHeight)
        QVERIFY2(std::abs(down - 1) < 0.01, qPrintable(QString::number(down)));
    // The larger ratio has to be 1: above it the page would be cut off, below it the page would be
    // smaller than the view allows.
    if (fit == 3)
        QVERIFY2(std::max(across, down) <= 1.01 && std::max(across, down) > 0.99,
                 qPrintable(QStringLiteral("%1 %2").arg(across).arg(down)));
    if (fit == 0)
        QCOMPARE(factor, 1.0);
    // The page starts at the view's top-left, where the first labels are.
    QCOMPARE(preview->horizontalScrollBar()->value(), 0);
    QCOMPARE(preview->verticalScrollBar()->value(), 0);
    QImage shown = preview->viewport()->grab().toImage();
    QVERIFY(!shown.isNull());
    // Some dark pixels of the first label's barcode are in view.
    const QRectF label = form.renderer()->sheet().labelRectMm(0);
    const double dotsPerMm = preview->logicalDpiX() / 25.4 * factor;
    // A piece of 20 by 10 mm from the barcode's corner, which the format puts 4 mm across and 3 mm
    // down on the label. It is moved by the 8-dot border and cut to what is in view, so no pixel
    // outside the picture is read.
    const QRect barcode = QRectF((label.x() + 4.0) * dotsPerMm, (label.y() + 3.0) * dotsPerMm, 20 * dotsPerMm,
                                 10 * dotsPerMm).toRect().translated(8, 8).intersected(shown.rect());
    int dark = 0;
    // The level is 160 and not the middle of the scale because narrow bars drawn small blend with
    // the white between them into grey.
    for (int y = barcode.top(); y <= barcode.bottom(); ++y)
        for (int x = barcode.left(); x <= barcode.right(); ++x)
            dark += qGray(shown.pixel(x, y)) < 160;
    QVERIFY2(dark > 20, qPrintable(QString::number(dark)));
}

void TstLabelPrnForm::nothingQueuedIsSaid_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    // This item is marked to print labels but has none on hand, while the one in the second row is
    // not marked at all. The two reasons get different messages.
    QTest::newRow("no quantity on hand")
        << "QTY0" << "No label was queued: the items chosen have no quantity on hand.";
    QTest::newRow("not marked to print labels")
        << "IT001" << "No label was queued: no item within the limits is marked to print labels.";
}

void TstLabelPrnForm::nothingQueuedIsSaid()
{
    QFETCH(QString, code);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto items = OpenTable(*m_data->dbKvel, QLatin1String(KvelItm::TableName), QLatin1String(KvelItm::ByItemCode), true);
    ItemLimits limits;
    // Equal limits pick out a single item, so the message can only be about that one.
    limits.Start = limits.End = code;
    QVERIFY(!TLabelPrnForm::QueueItemLabelsWithProgress(*items, limits, *m_data->LblTmp, nullptr));
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).caption, QStringLiteral("Print Item Labels"));
    QTEST(user.requests().at(0).text, "text");
    QCOMPARE(m_data->LblTmp->recordCount(), 0);
}

void TstLabelPrnForm::stopEmptiesTheQueue()
{
    ScriptedDialogAnswerer user;
    auto items = OpenTable(*m_data->dbKvel, QLatin1String(KvelItm::TableName), QLatin1String(KvelItm::ByItemCode), true);
    ItemLimits limits;
    // One label is queued for each unit on hand, so this item alone gives a run of 5000, long
    // enough to be stopped on its way.
    limits.Start = limits.End = QStringLiteral("QTY5000");
    // Stop is pressed once the queueing window shows its progress.
    int seenQueued = -1;
    // An interval of 0 fires each time the queueing lets events through, so the window is caught
    // soon after it shows. The timer stops itself after the click, so it does not interrupt the
    // second run below.
    QTimer stopper;
    connect(&stopper, &QTimer::timeout, this, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("ItemLabelsQueueing") && w->isVisible()) {
                // Read before the click, as stopping empties the table.
                seenQueued = int(m_data->LblTmp->recordCount());
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("stop")), Qt::LeftButton);
                stopper.stop();
            }
    });
    stopper.start(0);
    QVERIFY(!TLabelPrnForm::QueueItemLabelsWithProgress(*items, limits, *m_data->LblTmp, nullptr));
    // More than none and fewer than 5000 shows that the run was interrupted half-way; -1 would
    // mean that its window was never seen.
    QVERIFY2(seenQueued > 0 && seenQueued < 5000, qPrintable(QString::number(seenQueued)));
    // Stopped: nothing of the run stays queued, and nothing is said.
    QCOMPARE(m_data->LblTmp->recordCount(), 0);
    QCOMPARE(user.requests().size(), 0);

    // Run to the end, the same limits queue one label per unit.
    QVERIFY(TLabelPrnForm::QueueItemLabelsWithProgress(*items, limits, *m_data->LblTmp, nullptr));
    // The full count also shows that the stopped run left nothing behind that would be added to
    // this one.
    QCOMPARE(m_data->LblTmp->recordCount(), 5000);
}

QTEST_MAIN(TstLabelPrnForm)
#include "tst_labelprnform.moc"
