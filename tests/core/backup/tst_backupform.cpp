// The backup dialog and its progress window on SQLite: a new folder made on Yes and the summary shown,
// Cancel in the folder question keeping the dialog, No with a folder that cannot be made ending with the
// engine's error and nothing written; the progress window's table count and bar.
#include "Database.h"
#include "DbTestFixture.h"
#include "ProgramSettings.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"
#include "TBackupRestoreForm.h"
#include "TfrmRebuildProgress.h"
#include "Translation.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include "TestTools.h"

using namespace DbTest;

// Runs the backup dialog and the progress window against a small SQLite database and checks both
// what the user sees and what lands on disk. Before each test, init builds two tables, installs a
// scripted answerer for message boxes and points the shared settings at a folder that does not
// exist yet. A test queues its answers first, since the boxes appear while the backup call is
// still running, and afterwards reads the recorded requests. One test goes through BackupDataFiles
// with its modal dialog; the others call BtnOkClick on a form of their own or use the progress
// window alone.
class TstBackupForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void intoNewFolder();
    void frenchYesMakesTheFolder();
    void cancelInTheQuestion();
    void noWithAFolderThatCannotBeMade();
    void secondClickOnOkWhileBackingUp();
    void progressWindow();

private:
    // Declared first so that it is destroyed last, after the database opened from it.
    Fixture m_fixture;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<ScriptedDialogAnswerer> m_user;
};

void TstBackupForm::init()
{
    KVEL_FRESH_DATABASE(m_fixture);
    m_db = m_fixture.open();
    m_db->createTable(KvelCat::dictionary());
    m_db->createTable(KvelItm::dictionary());
    QVERIFY(insertRow(
        *m_db, KvelCat::dictionary(), QStringLiteral("KvelCat"), { { QStringLiteral("Code"), QStringLiteral("HW") } }));
    m_user = std::make_unique<ScriptedDialogAnswerer>();
    Settings().backupDir = m_fixture.scratch(QStringLiteral("Backups/Monday"));
}

void TstBackupForm::cleanup()
{
    // Checked here so that every test fails on a nonzero count without testing for it itself.
    QCOMPARE(m_user->unexpected(), 0);
    m_user.reset();
    m_db.reset();
}

void TstBackupForm::intoNewFolder()
{
    // Answers are used in order: Y for the folder question, O for the summary.
    m_user->press('Y').press('O');
    // BackupDataFiles blocks in the dialog's own event loop, so the click has to be queued
    // beforehand; the zero timer fires once that loop runs.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TBackupRestoreForm*>(QApplication::activeModalWidget());
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("Backup Data Files"));
        QCOMPARE(form->PathBox->title(), QStringLiteral("Backup Data Path"));
        QCOMPARE(form->BackupPath->text(), Settings().backupDir);
        QTest::mouseClick(form->BtnOk, Qt::LeftButton);
    });
    BackupDataFiles(*m_db, nullptr);

    QCOMPARE(m_user->requests().size(), 2);
    QCOMPARE(m_user->requests().at(0).buttons, QStringList({ "&Yes", "&No", "&Cancel" }));
    QVERIFY(m_user->requests().at(0).text.startsWith(QStringLiteral("Directory ") + Settings().backupDir));
    const DialogRequest& summary = m_user->requests().at(1);
    QCOMPARE(summary.dlgType, QStringLiteral("I"));
    // The two tables are those made in init; KvelItm counts although it has no rows.
    QCOMPARE(summary.lines(),
        QStringList({ "", "2 Tables selected for this operation.", "", "2 Tables successfully processed.", "" }));
    QVERIFY(QFileInfo(QDir(Settings().backupDir).filePath(QStringLiteral("Kvel.db"))).isFile());
}

void TstBackupForm::frenchYesMakesTheFolder()
{
    // "&Oui" answers 'O': the folder is made and the backup runs, in French as in English.
    QVERIFY(SetupTranslation(QStringLiteral("fr"), TestTools::binaryPath("/bin/locale")));
    // One key is enough, because BtnOkClick called directly shows no summary after a successful
    // backup.
    m_user->press('O');
    TBackupRestoreForm form(*m_db);
    form.show();
    form.BtnOkClick();
    // English is restored before the comparisons, as a failing QCOMPARE returns at once and would
    // leave later tests in French.
    SetupTranslation(QStringLiteral("en"), TestTools::binaryPath("/bin/locale"));
    QCOMPARE(m_user->requests().at(0).buttons, QStringList({ "&Oui", "&Non", "&Annuler" }));
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(QFileInfo(QDir(Settings().backupDir).filePath(QStringLiteral("Kvel.db"))).isFile());
}

void TstBackupForm::cancelInTheQuestion()
{
    m_user->press('C');
    TBackupRestoreForm form(*m_db);
    form.show();
    form.BtnOkClick();
    // Visibility is the telling check here: Rejected is also the result a QDialog has before it is
    // closed.
    QVERIFY(form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(form.BackupPath->text(), Settings().backupDir);
    QVERIFY(!QFileInfo::exists(Settings().backupDir));
}

void TstBackupForm::noWithAFolderThatCannotBeMade()
{
    // A folder under a plain file can never be made.
    QFile blocker(m_fixture.scratch(QStringLiteral("plainfile")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // N declines making the folder but still lets the backup start; O closes the error that
    // follows.
    m_user->press('N').press('O');
    TBackupRestoreForm form(*m_db);
    form.BackupPath->setText(blocker.fileName() + QStringLiteral("/Backup"));
    form.show();
    form.BtnOkClick();
    QVERIFY(form.isVisible());
    QCOMPARE(m_user->requests().size(), 2);
    const DialogRequest& error = m_user->requests().at(1);
    QCOMPARE(error.caption, QStringLiteral("Error"));
    QVERIFY(error.text.startsWith(
        QStringLiteral("The backup into %1 could not be completed:").arg(form.BackupPath->text())));
    QCOMPARE(form.summary(), QString());
    QVERIFY(!form.progressWindow());
}

void TstBackupForm::secondClickOnOkWhileBackingUp()
{
    // The window messages run while the backup goes on; a click on OK waiting among them must not
    // start a second backup into the same folder under the first one.
    QVERIFY(QDir().mkpath(Settings().backupDir));
    TBackupRestoreForm form(*m_db);
    form.show();
    int clicks = 0;
    connect(form.BtnOk, &QPushButton::clicked, [&clicks] { ++clicks; });
    const QPointF centre = QRectF(form.BtnOk->rect()).center();
    // Posted events wait in the queue until something processes events, here the running backup.
    // Press must come before release to make a click, and the release reports no button still
    // held.
    for (const QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease })
        QCoreApplication::postEvent(form.BtnOk,
            new QMouseEvent(type, centre, form.BtnOk->mapToGlobal(centre), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
    // Called as a method, this does not emit clicked, so the counter sees only the posted click.
    form.BtnOkClick();
    QCOMPARE(m_user->requests().size(), 0); // no error
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(clicks, 0);
    QCOMPARE(QDir(Settings().backupDir).entryList(QDir::Files), QStringList(QStringLiteral("Kvel.db")));
    // Empties the queue once more, to catch a click that was merely postponed.
    QCoreApplication::processEvents();
    QCOMPARE(clicks, 0); // the click was dropped, not kept for later
}

void TstBackupForm::progressWindow()
{
    TfrmRebuildProgress progress;
    progress.BeginOperation(QString(), QString());
    QVERIFY(progress.isVisible());
    QVERIFY(progress.lbProgress->isVisible());
    QCOMPARE(progress.pbPercentComplete->value(), 0);
    QVERIFY(!progress.pbDetail->isVisible());

    // The bar counts finished tables, not the current one, rounded down: table 2 of 27 gives 1 *
    // 100 / 27 = 3, and table 27 gives 26 * 100 / 27 = 96. It therefore stays below 100 while the
    // last table is being processed.
    const struct {
        int current;
        int total;
        QString text;
        int bar;
    } steps[] = {
        { 1, 27, QStringLiteral("Processing Table 1 of 27"), 0 },
        { 2, 27, QStringLiteral("Processing Table 2 of 27"), 3 },
        { 27, 27, QStringLiteral("Processing Table 27 of 27"), 96 },
    };
    for (const auto& step : steps) {
        progress.ShowTableProgress(QStringLiteral("Backing up"), QStringLiteral("KvelItm"), step.current, step.total);
        QCOMPARE(progress.windowTitle(), QStringLiteral("Backing up Table KvelItm"));
        QCOMPARE(progress.lbProgress->text(), step.text);
        QVERIFY(progress.lbProgress->isVisible());
        QCOMPARE(progress.pbPercentComplete->value(), step.bar);
    }
    QTest::mouseClick(progress.BtnCancel, Qt::LeftButton);
    QVERIFY(progress.cancelled());
}

// Supplies the QApplication that the widgets need; the moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstBackupForm)
#include "tst_backupform.moc"
