// Printing from the report preview to a print queue of a private CUPS scheduler that keeps each job as
// a file: Print runs the report again (a record added after the preview opened is printed), a cancelled
// set-up prints nothing, and after Load the loaded pages are printed as they are. pdftotext reads the
// jobs. A queue that refuses jobs, and a file that cannot be written, are told with their reason.
#include "CupsQueueState.h"
#include "PrinterSetup.h"
#include "PrivateCupsd.h"
#include "ReportFile.h"
#include "ReportPrinting.h"
#include "ReportTestTools.h"
#include "ScriptedDialogAnswerer.h"
#include "TdQRPreview.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace ReportTestTools;

namespace {

// The items of a shelf list, read afresh at every run as a table would be.
class ShelfSource : public ReportDataSource {
public:
    explicit ShelfSource(std::shared_ptr<QStringList> items) : m_items(std::move(items)) {}
    bool first() override
    {
        m_row = 0;
        return !m_items->isEmpty();
    }
    bool next() override { return ++m_row < m_items->size(); }
    qint64 count() override { return m_items->size(); }
    QString current() const { return m_items->value(m_row); }

private:
    std::shared_ptr<QStringList> m_items;
    qsizetype m_row = 0;
};

std::unique_ptr<Report> shelfReport(const std::shared_ptr<QStringList>& items)
{
    auto report = std::make_unique<Report>();
    report->setTitle(QStringLiteral("KVEL Item List"));
    report->addBand(BandKind::PageHeader, 12)
        .add<ReportText>(QRectF(0, 2, 100, 6), QStringLiteral("Shelf List"), reportFont(12, true));
    auto source = std::make_unique<ShelfSource>(items);
    const ShelfSource* rows = source.get();
    report->setDataSource(std::move(source));
    report->addBand(BandKind::Detail, 7)
        .add<ReportText>(QRectF(0, 1, 120, 5), QString(), reportFont())
        .setValue([rows] { return rows->current(); });
    return report;
}

} // namespace

class TstPreviewPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void printRunsTheReportAgain();
    void cancelledSetUpPrintsNothing();
    void aLoadedReportPrintsItsOwnPages();
    void aFailedPrintIsTold_data();
    void aFailedPrintIsTold();

private:
    // The text of the job files that arrived since the last call.
    QStringList newJobs(int expected);

    PrivateCupsd m_cups;
    QString m_jobs;
    QStringList m_seen;
    QTemporaryDir m_dir;
    std::shared_ptr<QStringList> m_items = std::make_shared<QStringList>();
    bool m_setUpAnswer = true;
    int m_setUps = 0;
};

void TstPreviewPrint::initTestCase()
{
    if (!installed(QStringLiteral("pdftotext")))
        QSKIP("poppler-utils is not installed (tools/install-deps.sh --tests)");
    m_jobs = m_cups.outputFolder();
    // Each job the scheduler hands the queue's device is kept as a file of its own.
    m_cups.addBackend(QStringLiteral("kveljobs"),
        "#!/bin/sh\n[ $# -eq 0 ] && exit 0\ncat \"${6:--}\" > \"${DEVICE_URI#kveljobs:}/job-$1.pdf\"\n");
    bool skip = false;
    const QString failure = m_cups.start(
        {{.name = "Reports", .deviceUri = "kveljobs:" + QFile::encodeName(m_jobs), .isDefault = true},
         {.name = "Refusing", .deviceUri = "kveljobs:" + QFile::encodeName(m_jobs)}},
        &skip);
    if (skip)
        QSKIP(qPrintable(failure));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QTRY_COMPARE_WITH_TIMEOUT(QPrinterInfo::availablePrinterNames().size(), 2, 10000);
    const QString refused = CupsQueueState::setAccepting("Refusing", false, "Toner empty");
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
    QVERIFY(SelectPrinter(QStringLiteral("Reports")) >= 0);
    SetPrintSetupDialog([this](QPrinter& printer, QWidget*) {
        ++m_setUps;
        [&] { QCOMPARE(&printer, &Printer()); }();
        return m_setUpAnswer;
    });
    *m_items = {QStringLiteral("Claw hammer"), QStringLiteral("Wood chisel"), QStringLiteral("Tape measure")};
}

QStringList TstPreviewPrint::newJobs(int expected)
{
    QStringList texts;
    const QDir folder(m_jobs);
    QStringList fresh;
    const QDeadlineTimer deadline(expected > 0 ? 20000 : 1500);
    while (!deadline.hasExpired()) {
        fresh.clear();
        for (const QString& name : folder.entryList({QStringLiteral("job-*.pdf")}, QDir::Files, QDir::Name)) {
            if (!m_seen.contains(name))
                fresh.append(name);
        }
        // A job file is complete once poppler can read it.
        bool complete = fresh.size() >= expected;
        texts.clear();
        for (const QString& name : fresh) {
            const Output text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), folder.filePath(name), QStringLiteral("-")});
            complete = complete && text.exitCode == 0;
            texts.append(text.text());
        }
        if (expected > 0 && complete)
            break;
        QTest::qWait(100);
    }
    m_seen += fresh;
    return texts;
}

void TstPreviewPrint::printRunsTheReportAgain()
{
    TdQRPreview* preview = TdQRPreview::CreatePreview(nullptr, shelfReport(m_items));
    preview->show();
    QSignalSpy done(preview, &TdQRPreview::runFinished);
    preview->startRun();
    QVERIFY(done.wait(30000));
    QVERIFY(!preview->document()->pageText(0).contains(QStringLiteral("Spirit level")));

    m_items->append(QStringLiteral("Spirit level"));
    m_setUpAnswer = true;
    preview->Print();
    QCOMPARE(m_setUps, 1);
    const QStringList jobs = newJobs(1);
    QCOMPARE(jobs.size(), 1);
    QVERIFY2(jobs.first().contains(QStringLiteral("Spirit level")), qPrintable(jobs.first()));
    QVERIFY(jobs.first().contains(QStringLiteral("Claw hammer")));
    // The preview keeps the pages it showed.
    QVERIFY(!preview->document()->pageText(0).contains(QStringLiteral("Spirit level")));
    delete preview;
}

void TstPreviewPrint::cancelledSetUpPrintsNothing()
{
    TdQRPreview* preview = TdQRPreview::CreatePreview(nullptr, shelfReport(m_items));
    QSignalSpy done(preview, &TdQRPreview::runFinished);
    preview->startRun();
    QVERIFY(done.wait(30000));
    m_setUpAnswer = false;
    const int before = m_setUps;
    preview->Print();
    QCOMPARE(m_setUps, before + 1);
    QCOMPARE(newJobs(0), QStringList());
    m_setUpAnswer = true;
    delete preview;
}

void TstPreviewPrint::aLoadedReportPrintsItsOwnPages()
{
    // A report saved with its two items of then.
    auto then = std::make_shared<QStringList>(QStringList{QStringLiteral("Pipe wrench"), QStringLiteral("Hacksaw")});
    auto saved = shelfReport(then);
    saved->generate();
    const QString file = m_dir.filePath(QStringLiteral("shelf.QRP"));
    SaveReportFile(*saved->document(), file);

    TdQRPreview* preview = TdQRPreview::CreatePreview(nullptr, shelfReport(m_items));
    QSignalSpy done(preview, &TdQRPreview::runFinished);
    preview->startRun();
    QVERIFY(done.wait(30000));
    TdQRPreview::SetFileChooser([&](bool, const QString&, const QStringList&, QString*) { return file; });
    preview->Load();
    TdQRPreview::SetFileChooser({});
    QVERIFY(TdQRPreview::SavedReportLoaded());
    preview->Print();
    const QStringList jobs = newJobs(1);
    QCOMPARE(jobs.size(), 1);
    QVERIFY(jobs.first().contains(QStringLiteral("Pipe wrench")));
    QVERIFY(!jobs.first().contains(QStringLiteral("Claw hammer")));
    delete preview;

    // From now on every preview prints the pages it shows: a fresh preview of the shelf list prints
    // its own pages without running the report again.
    TdQRPreview* fresh = TdQRPreview::CreatePreview(nullptr, shelfReport(m_items));
    QSignalSpy freshDone(fresh, &TdQRPreview::runFinished);
    fresh->startRun();
    QVERIFY(freshDone.wait(30000));
    m_items->append(QStringLiteral("Level after the preview"));
    fresh->Print();
    const QStringList again = newJobs(1);
    QCOMPARE(again.size(), 1);
    QVERIFY(again.first().contains(QStringLiteral("Claw hammer")));
    QVERIFY(!again.first().contains(QStringLiteral("Level after the preview")));
    delete fresh;
}

void TstPreviewPrint::aFailedPrintIsTold_data()
{
    QTest::addColumn<bool>("rerun");   // the report run again, or its finished pages
    QTest::addColumn<QString>("file"); // empty: the queue that refuses jobs
    QTest::newRow("a report run on a refusing queue") << true << QString();
    QTest::newRow("finished pages on a refusing queue") << false << QString();
    QTest::newRow("finished pages to a folder that is not there") << false << "gone/shelf.pdf";
}

void TstPreviewPrint::aFailedPrintIsTold()
{
    QFETCH(bool, rerun);
    QFETCH(QString, file);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto report = shelfReport(m_items);
    report->generate();
    const QString target = m_dir.filePath(file);
    if (file.isEmpty()) {
        QVERIFY(SelectPrinter(QStringLiteral("Refusing")) >= 0);
    } else {
        Printer().setOutputFormat(QPrinter::PdfFormat);
        Printer().setOutputFileName(target);
    }
    const bool printed = rerun ? PrintReportRun(*report, Printer(), nullptr) : PrintDocument(*report->document(), Printer());
    Printer().setOutputFileName(QString());
    Printer().setOutputFormat(QPrinter::NativeFormat);
    QVERIFY(SelectPrinter(QStringLiteral("Reports")) >= 0);
    QVERIFY(!printed);
    QCOMPARE(user.requests().size(), 1);
    const QString told = user.requests().at(0).text;
    if (file.isEmpty()) {
        QCOMPARE(told, QStringLiteral("The printer Refusing does not accept jobs: Toner empty"));
    } else {
        const QString head = QStringLiteral("The file %1 cannot be written: ").arg(target);
        QVERIFY2(told.startsWith(head) && told.size() > head.size(), qPrintable(told));
        QVERIFY(!QFileInfo::exists(target));
    }
    QCOMPARE(newJobs(0), QStringList());
}

QTEST_MAIN(TstPreviewPrint)
#include "tst_previewprint.moc"
