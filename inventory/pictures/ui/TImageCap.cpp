// The capture window: its controls, the start of the camera, the snapshot with its overwrite question,
// and the stop of the camera whichever way the window closes.
#include "TImageCap.h"

#include "Dialogs.h"
#include "Exceptions.h"
#include "FrameSource.h"
#include "ItemPictureActions.h"
#include "PictureCapture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The width follows from the preview: 375 plus the layout's margin of 8 on each side is 391.
// Change them together.
constexpr QSize ClientSize(391, 343);
constexpr QSize PreviewSize(375, 250);

void showError(const QString& text)
{
    ShowDialog(QCoreApplication::translate("Kvel", "Error"), QStringLiteral("H"), text,
        QCoreApplication::translate("Kvel", "&Ok"));
}

} // namespace

// A source passed in wins over MakeFrameSource(). Either way m_source must not be null, since the
// constructor connects to it and later methods use it unchecked.
TImageCap::TImageCap(QWidget* owner, std::unique_ptr<FrameSource> source)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_source(source ? std::move(source) : MakeFrameSource())
{
    setObjectName(QStringLiteral("ImageCap"));
    setWindowTitle(tr("Capture Image"));
    setModal(true);

    m_videoWindow = new QWidget(this);
    m_videoWindow->setObjectName(QStringLiteral("VideoWindow"));
    m_videoWindow->setFixedSize(PreviewSize);
    // A plain child widget does not paint its palette's background by itself; without this the
    // black set below would not show.
    m_videoWindow->setAutoFillBackground(true);
    QPalette black = m_videoWindow->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_videoWindow->setPalette(black);
    // The camera source adds its video widget to this layout, so the preview fills the area; with
    // no layout the widget would keep its own size.
    m_videoWindow->setLayout(new QVBoxLayout);
    m_videoWindow->layout()->setContentsMargins(0, 0, 0, 0);

    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName(QStringLiteral("FileName"));
    m_driverName = new QLineEdit(this);
    m_driverName->setObjectName(QStringLiteral("CapDriverName"));
    m_driverName->setReadOnly(true);
    auto* fileLabel = new QLabel(tr("Picture File Name:"), this);
    fileLabel->setBuddy(m_fileName);
    auto* driverLabel = new QLabel(tr("Capture Driver Name:"), this);
    driverLabel->setBuddy(m_driverName);

    m_snapshot = new QPushButton(tr("Picture"), this);
    m_snapshot->setObjectName(QStringLiteral("Snapshot"));
    // Buttons in a dialog are auto-default, so Enter in the name field would otherwise press one
    // and could take a picture.
    m_snapshot->setAutoDefault(false);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));
    m_cancel->setAutoDefault(false);

    auto* fields = new QGridLayout;
    fields->addWidget(fileLabel, 0, 0);
    fields->addWidget(m_fileName, 0, 1);
    fields->addWidget(driverLabel, 1, 0);
    fields->addWidget(m_driverName, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_snapshot);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_videoWindow, 0, Qt::AlignHCenter);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    setFixedSize(ClientSize);

    connect(m_snapshot, &QPushButton::clicked, this, &TImageCap::SnapshotClick);
    connect(m_cancel, &QPushButton::clicked, this, &TImageCap::BtnCancelClick);
    connect(m_source.get(), &FrameSource::failed, this, &TImageCap::SourceFailed);
}

TImageCap::~TImageCap()
{
    // Runs while the preview area still exists: the dialog's child widgets are destroyed only
    // after this body and the members.
    m_source->stop();
}

bool TImageCap::Capture(QString& fileName, const QString& driverName)
{
    m_fileName->setText(fileName);
    m_driverName->setText(driverName);
    if (!m_source->start(m_videoWindow)) {
        // Releases whatever a refused start may have left; the error text is read afterwards, as
        // stopping does not change it.
        m_source->stop();
        showError(m_source->errorText());
        fileName.clear();
        return false;
    }
    // Centres the window on its owner. Its own centre is (195, 171), so an owner centred at (600,
    // 400) on the screen puts the corner at (405, 229).
    if (QWidget* owner = parentWidget())
        move(owner->mapToGlobal(owner->rect().center()) - rect().center());
    exec();
    // The result decides, not the name alone: Esc and the close box leave the proposed name in the
    // field.
    fileName = result() == Accepted ? m_fileName->text() : QString();
    return !fileName.isEmpty();
}

void TImageCap::SnapshotClick()
{
    // Taken before the checks and the overwrite question, so the picture saved is the one seen
    // when the button was pressed, however long the user takes to answer.
    const QImage frame = m_source->currentFrame();
    if (frame.isNull()) {
        showError(tr("The camera has not sent a picture yet."));
        return;
    }
    const QString name = m_fileName->text();
    const QString nameProblem = PictureNameProblem(name);
    if (!nameProblem.isEmpty()) {
        showError(nameProblem);
        return;
    }
    // Answering No returns to the open window with the camera still running, so another name can
    // be typed.
    if (QFileInfo::exists(name)
        && ShowDialog(tr("Confirmation"), QStringLiteral("?"),
               tr("The file %1 already exists.").arg(name) + QLatin1Char('\r') + tr("Do you wish to replace it?"),
               tr("&Yes &No"))
            == QLatin1Char('N'))
        return;
    try {
        WriteSnapshot(frame, name);
    } catch (const Exception& e) {
        // The window stays open after a failed write; the user can change the name and try again.
        showError(e.message());
        return;
    }
    accept();
}

void TImageCap::BtnCancelClick()
{
    m_fileName->clear();
    reject();
}

void TImageCap::SourceFailed(const QString& errorText)
{
    // Stopped before the error dialog, which waits for the user, so a failed camera is not held
    // meanwhile.
    m_source->stop();
    showError(errorText);
    if (isVisible())
        BtnCancelClick();
}

void TImageCap::done(int result)
{
    // accept() and reject() both end here, so the buttons, Esc and the close box share this one
    // stop.
    m_source->stop();
    QDialog::done(result);
}
