// The export window "Export Data Files": the user picks a table of the database and a file format, and
// the table is written into the export folder under its own name, with a progress bar and a button to
// stop. A modal dialog, created, run and freed by the main menu.
#pragma once

#include "ExportFields.h"
#include "TExportDataSource.h"

#include <QDialog>
#include <QElapsedTimer>

class Database;
class QButtonGroup;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

// What the window reads from the program's settings.
struct ExportFormSettings {
    QString exportDir = {};         // "Export Dir"
    bool windowsColours = true;     // "Windows Colours"
    int formBackground = 15780518;  // "Background"
    int formText = -1;              // "Text"
};

class TExportForm : public QDialog {
    Q_OBJECT
public:
    TExportForm(Database& db, const ExportFormSettings& settings, QWidget* parent = nullptr);
    ~TExportForm() override;

    // The handlers, as the controls call them.
    void FileListClick();
    void ExportTypeClick();
    void BtnStartClick();
    void BtnStopClick();

    // Controls, for the tests.
    QListWidget* fileList() const { return m_fileList; }
    QRadioButton* typeButton(ExportFormat format) const;
    QLineEdit* fileNameEdit() const { return m_fileName; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* stopButton() const { return m_stop; }
    QProgressBar* progressBar() const { return m_progress; }
    bool exporting() const { return m_exporting; }
    ExportFormat exportType() const { return m_exportType; }
    const QString& exportFile() const { return m_exportFile; }

    // While an export runs, window messages are let through at most this often.
    static constexpr int MessageIntervalMs = 50;

Q_SIGNALS:
    // The progress bar moved (tests stop an export from here).
    void exportProgress(int percent, qint64 recordNo);

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool ExportProgress(int percent, qint64 recordNo);
    void setExporting(bool on);
    void reportOutcome(const ExportSummary& summary);

    Database& m_db;
    ExportFormSettings m_settings;
    ExportFormat m_exportType = ExportFormat::Csv;
    QString m_exportFile;
    bool m_exporting = false;
    bool m_stopRequested = false;
    QElapsedTimer m_sinceMessages;

    QListWidget* m_fileList = nullptr;
    QButtonGroup* m_types = nullptr;
    QLineEdit* m_fileName = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
};
