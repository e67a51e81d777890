// The item window's picture actions over LoadItemPicture, the viewer and the capture window.
#include "ItemPictureActions.h"

#include "CameraFrameSource.h"
#include "Dialogs.h"
#include "ItemPicture.h"
#include "PictureCapture.h"
#include "ProgramSettings.h"
#include "TImageCap.h"
#include "TPictureBox.h"
#include "TPictureForm.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

FrameSourceFactory& sourceFactory()
{
    static FrameSourceFactory factory;
    return factory;
}

} // namespace

bool ShowPictureInBox(TPictureBox* box, const QString& fileName)
{
    ItemPicture found = box->setFile(fileName);
    // A box not laid out yet shows nothing so far; a file that cannot be read is told about all the same.
    if (box->contentsRect().isEmpty())
        found = LoadItemPicture(fileName, QSize(1, 1));
    if (found.status == ItemPicture::Status::Refused) {
        box->clear();
        ShowMessage(InvalidPictureMessage(fileName, found.reason));
        return false;
    }
    return found.shown();
}

void ZoomItemPicture(const QString& fileName, QWidget* owner)
{
    TPictureForm viewer(owner);
    viewer.ShowPicture(fileName);
}

std::optional<QString> TakeItemPicture(const QString& itemCode, QWidget* owner)
{
    const QString codeProblem = PictureCodeProblem(itemCode);
    if (!codeProblem.isEmpty()) {
        ShowDialog(QCoreApplication::translate("Kvel", "Error"), QStringLiteral("H"), codeProblem,
            QCoreApplication::translate("Kvel", "&Ok"));
        return std::nullopt;
    }
    QString fileName = ProposedPictureName(Settings().pictureDir, itemCode);
    TImageCap capture(owner);
    if (!capture.Capture(fileName, Settings().captureDriver))
        return std::nullopt;
    return fileName;
}

QIcon CameraIcon(const QColor& colour)
{
    // Drawn on a 32-pixel grid at three sizes, so small and large buttons both get a sharp one.
    QIcon icon;
    for (const int side : { 16, 32, 64 }) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(side / 32.0, side / 32.0);
        QPainterPath body;
        body.addRoundedRect(QRectF(3, 9, 26, 18), 3, 3);
        body.addRect(QRectF(11, 5, 10, 5)); // the top with the shutter
        body.setFillRule(Qt::WindingFill);
        QPainterPath lens;
        lens.addEllipse(QPointF(16, 18), 6, 6);
        painter.fillPath(body.simplified().subtracted(lens), colour);
        painter.setPen(QPen(colour, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(16, 18), 3.5, 3.5);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void SetFrameSourceFactory(FrameSourceFactory factory)
{
    sourceFactory() = std::move(factory);
}

std::unique_ptr<FrameSource> MakeFrameSource()
{
    if (sourceFactory())
        return sourceFactory()();
    return std::make_unique<CameraFrameSource>();
}
