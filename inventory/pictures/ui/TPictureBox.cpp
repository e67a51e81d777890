// The picture box: loading at the box's size in device pixels and drawing centred.
#include "TPictureBox.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

namespace {

// The writer's name of the format a file name's suffix asks for; empty when it asks for none we write.
QByteArray formatOfName(const QString& fileName)
{
    // Brings suffixes to the writer's names: "Photo.JPG" gives "jpeg" and "scan.tif" gives "tiff".
    // A suffix without a writer gives an empty array.
    QByteArray suffix = QFileInfo(fileName).suffix().toLower().toLatin1();
    if (suffix == "jpg")
        suffix = "jpeg";
    else if (suffix == "tif")
        suffix = "tiff";
    return QImageWriter::supportedImageFormats().contains(suffix) ? suffix : QByteArray();
}

} // namespace

TPictureBox::TPictureBox(QWidget* parent)
    : QFrame(parent)
{
    setMinimumSize(16, 16);
}

// Drops a held image and loads at once through picture(), so the caller learns the outcome without
// waiting for a paint. The empty QSize is (-1, -1), which no real box size equals, so refit() must
// load again even at an unchanged size.
const ItemPicture& TPictureBox::setFile(const QString& fileName)
{
    m_fileName = fileName;
    m_held = QImage();
    m_loadedFor = QSize();
    update();
    return picture();
}

// The box shows either a held image or a file, so the name is cleared. Scaling waits for the next
// refit().
void TPictureBox::setImage(const QImage& image)
{
    m_fileName.clear();
    m_held = image;
    m_loadedFor = QSize();
    update();
}

void TPictureBox::clear()
{
    setFile(QString());
}

// Loads the file again without a size, because m_picture holds only a copy fitted to the box;
// copying or saving that one would lose detail.
QImage TPictureBox::wholePicture() const
{
    if (!m_held.isNull())
        return m_held;
    if (m_fileName.isEmpty())
        return {};
    return LoadItemPicture(m_fileName).image;
}

void TPictureBox::copyPicture()
{
    const QImage whole = wholePicture();
    if (!whole.isNull())
        QGuiApplication::clipboard()->setImage(whole);
}

void TPictureBox::cutPicture()
{
    copyPicture();
    clear();
}

bool TPictureBox::pastePicture()
{
    const QImage pasted = QGuiApplication::clipboard()->image();
    if (pasted.isNull())
        return false;
    setImage(pasted);
    return true;
}

// Returns an empty string on success, else the reason. A picture from a file is copied byte for
// byte when the target asks for the same format or names none we write; otherwise it is encoded
// anew. A PNG file saved as "a.png" is copied, as "a.jpg" it becomes a JPEG.
QString TPictureBox::savePicture(const QString& target) const
{
    const QByteArray asked = formatOfName(target);
    QSaveFile out(target);
    if (m_held.isNull() && !m_fileName.isEmpty()) {
        // Found from the file's content, not its suffix, so a misnamed file is still compared by
        // its true format.
        const QByteArray own = QImageReader::imageFormat(m_fileName);
        if (!own.isEmpty() && (asked.isEmpty() || asked == own)) {
            QFile in(m_fileName);
            if (!in.open(QIODevice::ReadOnly))
                return in.errorString();
            const QByteArray bytes = in.readAll();
            if (in.error() != QFileDevice::NoError)
                return in.errorString();
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
                return out.errorString();
            return {};
        }
    }
    const QImage whole = wholePicture();
    if (whole.isNull())
        return QCoreApplication::translate("Kvel", "There is no picture to save.");
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    // PNG is the fallback when the target's suffix names no format we can write.
    QImageWriter writer(&out, asked.isEmpty() ? QByteArray("png") : asked);
    if (writer.format() == "jpeg")
        writer.setQuality(100);
    if (!writer.write(whole)) {
        out.cancelWriting();
        return writer.errorString();
    }
    if (!out.commit())
        return out.errorString();
    return {};
}

const ItemPicture& TPictureBox::picture()
{
    refit();
    return m_picture;
}

QString TPictureBox::reasonText()
{
    refit();
    if (!m_showReason || m_picture.status != ItemPicture::Status::Refused)
        return {};
    return InvalidPictureMessage(m_fileName, m_picture.reason).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// Brings m_picture up to date with the box in device pixels and does nothing while the size is
// unchanged, so painting can call it every time. A contents area of 200 x 100 at ratio 1.5 asks
// for 300 x 150. An empty box resets the picture without reading the file.
void TPictureBox::refit()
{
    const QSize box = (QSizeF(contentsRect().size()) * devicePixelRatioF()).toSize();
    if (box == m_loadedFor)
        return;
    m_loadedFor = box;
    if (box.isEmpty()) {
        m_picture = ItemPicture();
    } else if (!m_held.isNull()) {
        m_picture = ItemPicture();
        m_picture.status = ItemPicture::Status::Shown;
        m_picture.pictureSize = m_held.size();
        // Keeps the proportions and enlarges small images too: a 600 x 600 image in a 300 x 150
        // box becomes 150 x 150.
        m_picture.image = m_held.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else {
        m_picture = LoadItemPicture(m_fileName, box);
    }
}

void TPictureBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    refit();
    QPainter painter(this);
    const QRect area = contentsRect();
    if (m_picture.shown()) {
        QImage image = m_picture.image;
        // The image is already in device pixels, so it needs the ratio to be drawn one to one: 150
        // x 150 at 1.5 covers 100 x 100, and in a 200-wide area starts 50 from the left.
        image.setDevicePixelRatio(devicePixelRatioF());
        const QSizeF drawn = image.deviceIndependentSize();
        painter.drawImage(
            QPointF(area.x() + (area.width() - drawn.width()) / 2, area.y() + (area.height() - drawn.height()) / 2),
            image);
    } else if (const QString reason = reasonText(); !reason.isEmpty()) {
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, reason);
    }
}
