// The picture box: loading at the box's size in device pixels and drawing centred.
#include "TPictureBox.h"

#include <QPainter>

TPictureBox::TPictureBox(QWidget* parent)
    : QFrame(parent)
{
    setMinimumSize(16, 16);
}

const ItemPicture& TPictureBox::setFile(const QString& fileName)
{
    m_fileName = fileName;
    m_loadedFor = QSize();
    update();
    return picture();
}

void TPictureBox::clear()
{
    setFile(QString());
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

void TPictureBox::refit()
{
    const QSize box = (QSizeF(contentsRect().size()) * devicePixelRatioF()).toSize();
    if (box == m_loadedFor)
        return;
    m_loadedFor = box;
    m_picture = box.isEmpty() ? ItemPicture() : LoadItemPicture(m_fileName, box);
}

void TPictureBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    refit();
    QPainter painter(this);
    const QRect area = contentsRect();
    if (m_picture.shown()) {
        QImage image = m_picture.image;
        image.setDevicePixelRatio(devicePixelRatioF());
        const QSizeF drawn = image.deviceIndependentSize();
        painter.drawImage(
            QPointF(area.x() + (area.width() - drawn.width()) / 2, area.y() + (area.height() - drawn.height()) / 2),
            image);
    } else if (const QString reason = reasonText(); !reason.isEmpty()) {
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, reason);
    }
}
