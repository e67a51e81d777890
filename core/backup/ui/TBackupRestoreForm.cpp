// The backup dialog and the Utility menu's backup routine.
#include "TBackupRestoreForm.h"

#include "BackupEngine.h"
#include "Database.h"
#include "DialogText.h"
#include "Dialogs.h"
#include "FormUtils.h"
#include "MainFormModules.h"
#include "ProgramSettings.h"
#include "TData.h"
#include "TfrmRebuildProgress.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

// Runs a database backup from a dialog. BackupDataFiles opens the form modally; OK leads to
// BtnOkClick, which settles the folder, puts up a progress window and calls BackupDatabase with
// two callbacks that feed that window. Success stores the summary text and accepts the dialog,
// after which BackupDataFiles shows the text; an Exception is shown to the user and leaves the
// dialog open for another try. m_progress marks a running backup and bars a second one.
TBackupRestoreForm::TBackupRestoreForm(Database& db, QWidget* owner)
    : QDialog(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("BackupRestoreForm"));
    PathBox = new QGroupBox(this);
    BackupPath = new QLineEdit(PathBox);
    BackupPath->setObjectName(QStringLiteral("BackupPath"));
    BackupPath->setText(Settings().backupDir);
    PathButton = new QToolButton(PathBox);
    PathButton->setText(QStringLiteral("..."));
    auto* pathLine = new QHBoxLayout(PathBox);
    pathLine->addWidget(BackupPath, 1);
    pathLine->addWidget(PathButton);

    BtnOk = new QPushButton(tr("OK"), this);
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(tr("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PathBox);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    connect(PathButton, &QToolButton::clicked, this, &TBackupRestoreForm::BackupPathButtonClick);
    connect(BtnOk, &QPushButton::clicked, this, &TBackupRestoreForm::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TBackupRestoreForm::~TBackupRestoreForm() = default;

void TBackupRestoreForm::BackupPathButtonClick()
{
    // The picker starts from the path typed so far; an empty result means it was cancelled, so the
    // typed path stays.
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Select Database Directory"), BackupPath->text());
    if (!folder.isEmpty())
        BackupPath->setText(folder);
}

void TBackupRestoreForm::BtnOkClick()
{
    if (m_progress)
        return; // a backup runs already
    const QString folder = BackupPath->text();
    if (!QFileInfo(folder).isDir()) {
        // The answer is the hot key of the button in the language shown ("&Oui" answers 'O').
        const QString buttons = tr("&Yes &No &Cancel");
        // Split from the same translated text the dialog shows, so the indexes below follow its
        // order: 0 is Yes, 1 is No, 2 is Cancel.
        const QStringList words = DialogButtons(buttons);
        const QChar answer
            = ShowDialog(tr("Confirmation"), QStringLiteral("?"), MissingBackupFolderQuestion(folder), buttons);
        // Cancel leaves the form open with the path as typed, before any progress window exists.
        if (answer == ButtonAnswer(words.value(2)))
            return;
        // Creates missing parent folders too.
        if (answer == ButtonAnswer(words.value(0)))
            QDir().mkpath(folder);
    }

    std::unique_ptr<TfrmRebuildProgress> progress(new TfrmRebuildProgress(this));
    // Set before BeginOperation, which already runs window messages, so that the check at the top
    // holds from then on.
    m_progress = progress.get();
    progress->BtnCancel->hide();
    progress->pbDetail->show();
    // Keeps the summary of an earlier run from outliving a failed one.
    m_summary.clear();
    progress->BeginOperation(QString(), QString());
    const QString verb = tr("Backing up");
    try {
        const BackupSummary summary = BackupDatabase(m_db, folder,
            { .copyProgress = [&](int percent) { progress->ShowDetail(percent); },
                .tableChecked = [&](const QString& table, int number,
                                    int total) { progress->ShowTableProgress(verb, table, number, total); } });
        m_summary = BackupSummaryText(summary);
    } catch (const Exception& e) {
        // Cleared before the window is destroyed, so progressWindow() does not hand out a deleted
        // window; the window goes first so that the error box stands alone.
        m_progress = nullptr;
        progress.reset();
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message(), tr("&Ok"));
        return;
    }
    m_progress = nullptr;
    progress.reset();
    accept();
}

void BackupDataFiles(Database& db, QWidget* owner)
{
    TBackupRestoreForm form(db, owner);
    form.setWindowTitle(TBackupRestoreForm::tr("Backup Data Files"));
    form.PathBox->setTitle(TBackupRestoreForm::tr("Backup Data Path"));
    // Accepted is reached only after a finished backup, so a cancelled dialog shows no summary.
    if (form.exec() == QDialog::Accepted)
        ShowDialog(
            TBackupRestoreForm::tr("Information"), QStringLiteral("I"), form.summary(), TBackupRestoreForm::tr("&OK"));
}

void RegisterBackupDataFiles()
{
    // The database and the main window are looked up when the backup is called for, not at
    // registration.
    RegisterBackup([] { BackupDataFiles(*Data()->dbKvel, MainForm()); });
}
