// The odd picture files a picture folder really holds, made on the spot: photos of two colours, a photo
// with an orientation mark, a PNG declaring any pixel size with almost no data, and the bytes of an image
// in any format Qt writes. Shared by the tests of picture loading, the viewer, the capture window and the
// item window.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

namespace PictureFiles {

inline quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray pngChunk(const char* type, const QByteArray& data)
{
    const QByteArray typed = QByteArray(type) + data;
    return bigEndian32(quint32(data.size())) + typed + bigEndian32(crc32(typed));
}

// A well-formed PNG header declaring width x height RGBA pixels, followed by a token of image data.
inline QByteArray pngDeclaring(quint32 width, quint32 height)
{
    QByteArray header = bigEndian32(width) + bigEndian32(height);
    header += QByteArray::fromHex("0806000000"); // 8 bits, RGBA, deflate, adaptive filter, no interlace
    return QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", header)
        + pngChunk("IDAT", qCompress(QByteArray(64, '\0')).mid(4)) + pngChunk("IEND", {});
}

// A width x height photo: left half red, right half blue.
inline QImage twoColours(int width = 80, int height = 40)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

// A smooth picture whose every pixel differs from its neighbours a little, as a camera's frames do.
inline QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / (width - 1), y * 255 / (height - 1), 128));
    return image;
}

inline QByteArray encoded(const QImage& image, const char* format, int quality = 95)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return buffer.data();
}

// The JPEG with an EXIF orientation mark 6 (stored turned left: shown turned a quarter to the right).
inline QByteArray withOrientationSix(const QByteArray& jpeg)
{
    const QByteArray tiff = QByteArray::fromHex("4d4d002a00000008" // big-endian TIFF, first IFD at 8
                                                "0001" // one entry
                                                "011200030000000100060000" // Orientation, SHORT, 1, 6
                                                "00000000"); // no next IFD
    const QByteArray app1 = QByteArray("Exif", 4) + QByteArray(2, '\0') + tiff;
    QByteArray length(2, '\0');
    qToBigEndian(quint16(app1.size() + 2), length.data());
    return jpeg.left(2) + QByteArray::fromHex("ffe1") + length + app1 + jpeg.mid(2);
}

} // namespace PictureFiles
