// The progress window of a backup: the operation and the table in its caption, the table count, the
// overall bar and the detail bar. Its "Cancel" only raises a flag the operation may read.
#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

class TfrmRebuildProgress : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRebuildProgress(QWidget* owner = nullptr);

    // Starts the operation: the time, the caption, the bar at 0, the window shown.
    void BeginOperation(const QString& verb, const QString& table);
    // "Processing Table <current> of <total>"; the bar at the whole part of (current - 1) / total x 100;
    // pending window messages run.
    void ShowTableProgress(const QString& verb, const QString& table, int current, int total);
    // The detail bar, in percent.
    void ShowDetail(int percent);

    bool cancelled() const { return m_cancelled; }

    QLabel* lbProgress = nullptr;
    QLabel* lbSpeed = nullptr;
    QProgressBar* pbPercentComplete = nullptr;
    QProgressBar* pbDetail = nullptr;
    QProgressBar* Animate1 = nullptr;
    QPushButton* BtnCancel = nullptr;

private:
    void setCaption(const QString& verb, const QString& table);
    void runMessages();

    QElapsedTimer m_started;
    bool m_cancelled = false;
};
