// The list reports on the real preview and printer: 'c' prints on the "Report Printer" (a queue of a
// private CUPS scheduler keeping each job as a file, read by pdftotext), and on 20,000 items the preview
// shows its first page while the report still runs. A process of its own, since the CUPS client keeps
// the first server it finds.
#include "ListFixture.h"
#include "ListReportForms.h"
#include "PrinterSetup.h"
#include "PrivateCupsd.h"
#include "ProgramSettings.h"
#include "ReportPrinting.h"
#include "ReportTestTools.h"
#include "ScriptedDialogAnswerer.h"
#include "TData.h"
#include "TdQRPreview.h"

#include <QApplication>
#include <QDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

using namespace ListFixture;
using ReportTestTools::installed;
using ReportTestTools::run;

// Runs the item list through the program's real output paths, with no presenter put in between.
// The shop and data connection are always set up, but the print server only if its tools are
// there; m_jobs stays empty otherwise and the print test is skipped while the preview test still
// runs. Dialogs are modal, so a timer that answers them is started before each Execute(). Print
// jobs and preview pages arrive later than the call that starts them, hence the waiting checks.
// The bulk items are added last, after the print test has counted the shop's own.
class TstListPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void printGoesToTheReportPrinter();
    void previewShowsThePageOneWhileRunning();

private:
    void answerNextDialog(const QString& button);

    PrivateCupsd m_cups;
    // The folder the jobs are written to. Empty means there is no print server to test with.
    QString m_jobs;
    Shop m_shop;
    std::unique_ptr<TData> m_data;
};

void TstListPrint::initTestCase()
{
    const QString problem = m_shop.build();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    m_data = std::make_unique<TData>();
    m_data->connect(m_shop.fixture().spec());
    CompanyDisplayName = QStringLiteral("Corner Hardware");
    // The set-up dialog is replaced by an answer of "yes", so printing goes straight on to the
    // chosen printer.
    SetPrintSetupDialog([](QPrinter&, QWidget*) { return true; });

    if (!installed(QStringLiteral("pdftotext")))
        return;
    m_jobs = m_cups.outputFolder();
    // A CUPS backend: called without arguments it only has to succeed, as the scheduler does when
    // it looks for devices. For a job it copies the sixth argument, or standard input if there is
    // none, to a file named after the job number in the folder given by the device address.
    m_cups.addBackend(QStringLiteral("kveljobs"),
        "#!/bin/sh\n[ $# -eq 0 ] && exit 0\ncat \"${6:--}\" > \"${DEVICE_URI#kveljobs:}/job-$1.pdf\"\n");
    bool skip = false;
    // The report printer is not the server's default.
    const QString failure = m_cups.start({{.name = "Office", .deviceUri = "file:/dev/null", .isDefault = true},
                                             {.name = "Reports", .deviceUri = "kveljobs:" + QFile::encodeName(m_jobs)}},
        &skip);
    if (skip) {
        m_jobs.clear();
        return;
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The printers are listed some time after the server starts, and the report can only find its
    // printer by name once they are.
    QTRY_COMPARE_WITH_TIMEOUT(QPrinterInfo::availablePrinterNames().size(), 2, 10000);
}

// Works from inside the dialog's event loop, so it is started before the call that opens the
// dialog.
void TstListPrint::answerNextDialog(const QString& button)
{
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [timer, button] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // One dialog per call: the timer ends before the button is pressed.
        timer->stop();
        timer->deleteLater();
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
            if (b->text() == button) {
                b->click();
                return;
            }
        }
    });
    timer->start(5);
}

void TstListPrint::printGoesToTheReportPrinter()
{
    if (m_jobs.isEmpty())
        QSKIP("cupsd or poppler-utils is not installed (tools/install-deps.sh --tests)");
    Settings().reportPrinter = QStringLiteral("Reports");
    answerNextDialog(QStringLiteral("&Print"));
    TItemList().Execute();
    QCOMPARE(Printer().printerName(), QStringLiteral("Reports"));
    QString text;
    // The job passes through the scheduler, so the file appears some time after Execute() has
    // returned.
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(m_jobs).entryList({QStringLiteral("job-*.pdf")}).isEmpty(), 20000);
    const QString job = QDir(m_jobs).filePath(QDir(m_jobs).entryList({QStringLiteral("job-*.pdf")}).first());
    // The file can be seen before it is completely written. It is read again until the closing
    // count is there, and the last reading stays in text for the checks below.
    QTRY_VERIFY_WITH_TIMEOUT((text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), job, QStringLiteral("-")}).text())
                                 .contains(QStringLiteral("Number of Items: 6")),
        20000);
    QVERIFY(text.contains(QStringLiteral("Item List - Basic")));
    QVERIFY(text.contains(QStringLiteral("HAM-0001")));
    QVERIFY(text.contains(QStringLiteral("Prepared by KVEL")));
}

void TstListPrint::previewShowsThePageOneWhileRunning()
{
    // 20,000 more items.
    Database& db = m_shop.db();
    {
        // One transaction for all the rows; committing each of the 20,000 by itself would make the
        // set-up far slower.
        db.startTransaction();
        QSqlQuery q(db.connection());
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO KvelItm (Code, StoreNo, Description1, Active, QtyOnHand) VALUES (?, 0, ?, 1, 1)")));
        for (int i = 0; i < 20000; ++i) {
            // Padded to five digits, so row 7 becomes ZZZ00007 and the rows sort by number, after
            // the shop's own items.
            q.addBindValue(QStringLiteral("ZZZ%1").arg(i, 5, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("Bulk item %1").arg(i));
            QVERIFY(q.exec());
        }
        db.commit();
    }
    answerNextDialog(QStringLiteral("&View"));
    TItemList().Execute();
    TdQRPreview* preview = nullptr;
    // Execute() does not return the window it opened, so it is looked up among the top-level ones.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* p = qobject_cast<TdQRPreview*>(w))
            preview = p;
    }
    QVERIFY(preview);
    QTRY_COMPARE_WITH_TIMEOUT(preview->currentPage(), 1, 20000);
    // The point of the test: page 1 is on show although the report has not finished. With few
    // items it could be done by now, hence the bulk rows.
    QVERIFY(preview->running());
    QVERIFY(preview->statusText(1).startsWith(QStringLiteral("Page 1 of ")));
    // Turns null when the window is destroyed, which shows that closing it during a run really
    // ends it.
    QPointer<TdQRPreview> window = preview;
    preview->close();
    QTRY_VERIFY(window.isNull());
}

QTEST_MAIN(TstListPrint)
#include "tst_listprint.moc"
