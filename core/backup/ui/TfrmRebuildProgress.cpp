// The backup's progress window.
#include "TfrmRebuildProgress.h"

#include "WorkEvents.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// Shows how far a long operation has come, table by table and within a detail bar. The caller
// starts with BeginOperation, then reports through ShowTableProgress and ShowDetail; each of these
// ends in runMessages, which lets the window repaint while the caller's work holds the thread.
TfrmRebuildProgress::TfrmRebuildProgress(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmRebuildProgress"));
    lbProgress = new QLabel(tr("Processing record %.0n of %.0n"), this);
    lbProgress->setObjectName(QStringLiteral("lbProgress"));
    lbSpeed = new QLabel(tr("Speed: %.0n records/second"), this);
    lbSpeed->setObjectName(QStringLiteral("lbSpeed"));
    Animate1 = new QProgressBar(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    // An empty range makes Qt draw a busy bar with no percentage.
    Animate1->setRange(0, 0);
    Animate1->setTextVisible(false);
    Animate1->setMaximumHeight(8);
    pbPercentComplete = new QProgressBar(this);
    pbPercentComplete->setObjectName(QStringLiteral("pbPercentComplete"));
    pbPercentComplete->setRange(0, 100);
    pbDetail = new QProgressBar(this);
    pbDetail->setObjectName(QStringLiteral("pbDetail"));
    pbDetail->setRange(0, 100);
    // Hidden until the caller shows it, for operations that report no detail.
    pbDetail->hide();
    BtnCancel = new QPushButton(tr("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // The window stays open and the flag stays set; stopping is up to the operation that polls
    // cancelled().
    connect(BtnCancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Animate1);
    layout->addWidget(lbProgress);
    layout->addWidget(lbSpeed);
    layout->addWidget(pbPercentComplete);
    layout->addWidget(pbDetail);
    layout->addWidget(BtnCancel, 0, Qt::AlignHCenter);
    setMinimumWidth(380);
}

void TfrmRebuildProgress::setCaption(const QString& verb, const QString& table)
{
    // Both texts go in with one arg call, so a "%1" or "%2" inside a verb or table name is not
    // replaced in turn.
    setWindowTitle(tr("%1 Table %2").arg(verb, table));
}

void TfrmRebuildProgress::BeginOperation(const QString& verb, const QString& table)
{
    m_started.start();
    setCaption(verb, table);
    // The table count stays in view: it is what the window is for.
    lbSpeed->hide();
    pbPercentComplete->setValue(0);
    show();
    runMessages();
}

void TfrmRebuildProgress::ShowTableProgress(const QString& verb, const QString& table, int current, int total)
{
    setCaption(verb, table);
    lbProgress->show();
    lbProgress->setText(tr("Processing Table %1 of %2").arg(current).arg(total));
    // Counts the tables finished before this one: table 3 of 8 gives 2 * 100 / 8 = 25, and table 8
    // of 8 gives 87, so the bar does not reach 100 here. A total of 0 gives 0 instead of a
    // division by zero.
    pbPercentComplete->setValue(total > 0 ? int(qint64(current - 1) * 100 / total) : 0);
    runMessages();
}

void TfrmRebuildProgress::ShowDetail(int percent)
{
    pbDetail->setValue(percent);
    runMessages();
}

void TfrmRebuildProgress::runMessages()
{
    // The windows repaint while the work goes on; the user's input reaches only this window, so no
    // second click on OK starts another backup inside this one.
    WorkEvents(this).run();
}
