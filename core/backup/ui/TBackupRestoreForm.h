// The backup dialog "Backup Data Files": the folder to back up into, with a folder picker; OK backs the
// database up there (asking first when the folder does not exist), with a progress window, and keeps
// the summary that BackupDataFiles shows.
#pragma once

#include <QDialog>

class Database;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TfrmRebuildProgress;

class TBackupRestoreForm : public QDialog {
    Q_OBJECT
public:
    TBackupRestoreForm(Database& db, QWidget* owner = nullptr);
    ~TBackupRestoreForm() override;

    // The handlers, as the controls call them.
    void BtnOkClick();
    void BackupPathButtonClick();

    const QString& summary() const { return m_summary; }
    // The progress window while a backup runs (tests look at it from the backup's progress).
    TfrmRebuildProgress* progressWindow() const { return m_progress; }

    QGroupBox* PathBox = nullptr;
    QLineEdit* BackupPath = nullptr;
    QToolButton* PathButton = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;

private:
    Database& m_db;
    QString m_summary;
    TfrmRebuildProgress* m_progress = nullptr;
};

// The Utility menu's backup: the dialog, then the summary in an information box.
void BackupDataFiles(Database& db, QWidget* owner);
// Puts BackupDataFiles on the program's database behind the Utility menu.
void RegisterBackupDataFiles();
