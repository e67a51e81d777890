// Camera-sized photos for the benchmarks: a few encoded JPEGs of 1600 x 1200 with gradients and grain,
// and each item's own file made of one of them with a JPEG comment segment naming the item, so that a
// run of thousands of items reads thousands of different files without encoding each.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRandomGenerator>

namespace BenchPhotos {

inline QList<QByteArray> cameraJpegs(int count = 8)
{
    QList<QByteArray> photos;
    QRandomGenerator random(42);
    for (int k = 0; k < count; ++k) {
        QImage image(1600, 1200, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int grain = int(random.bounded(24));
                line[x] = qRgb((x * 255 / 1600 + k * 31 + grain) % 256, (y * 255 / 1200 + grain) % 256, (128 + k * 17 + grain) % 256);
            }
        }
        QPainter p(&image);
        p.setBrush(QColor::fromHsv(k * 45, 220, 230));
        p.drawEllipse(QRect(400, 300, 800, 600));
        p.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 85);
        photos << bytes;
    }
    return photos;
}

// The JPEG with a comment segment (COM) right after its start marker.
inline QByteArray withComment(const QByteArray& jpeg, const QByteArray& comment)
{
    const int length = int(comment.size()) + 2;
    QByteArray segment("\xff\xfe", 2);
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(comment);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

} // namespace BenchPhotos
