// Loading item pictures: the reader set up to trust the content over the name, the size check before
// decoding, the fitted decode and the small cache of pictures already loaded.
#include "ItemPicture.h"

#include <QBuffer>
#include <QCache>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// What the cache keeps: the budget's fitted pictures (costs in kilobytes); refusals cost 1.
constexpr int CacheCostKb = int(PictureCacheBudgetBytes / 1024);

ItemPicture refused(const QString& reason, QSize pictureSize = {})
{
    ItemPicture picture;
    picture.status = ItemPicture::Status::Refused;
    picture.reason = reason;
    picture.pictureSize = pictureSize;
    return picture;
}

qint64 bytesFor(QSize size)
{
    return qint64(size.width()) * qint64(size.height()) * 4;
}

ItemPicture tooLarge(QSize size)
{
    return refused(QCoreApplication::translate("Kvel", "The picture is %1 x %2 pixels, too large to be shown.")
                       .arg(size.width())
                       .arg(size.height()),
        size);
}

QString readerReason(QImageReader::ImageReaderError error)
{
    switch (error) {
    case QImageReader::UnsupportedFormatError:
        return QCoreApplication::translate("Kvel", "The file does not hold a picture in a format the program knows.");
    case QImageReader::InvalidDataError:
        return QCoreApplication::translate("Kvel", "The picture's data are damaged or incomplete.");
    case QImageReader::DeviceError:
    case QImageReader::FileNotFoundError:
        return QCoreApplication::translate("Kvel", "The file cannot be read.");
    case QImageReader::UnknownError:
        break;
    }
    return QCoreApplication::translate("Kvel", "The picture cannot be read.");
}

// The picture's size as it stands once its orientation mark is applied.
QSize upright(QSize stored, QImageIOHandler::Transformations transformation)
{
    return transformation.testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
}

// Opened here rather than by QFile, so that a refused right is told apart from other failures. A refusal
// comes back in `refusal` with the file left closed.
bool openPicture(const QString& fileName, QFile& file, ItemPicture& refusal)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const bool noRight = errno == EACCES || errno == EPERM;
        refusal = refused(noRight ? QCoreApplication::translate("Kvel", "You have no right to read this file.")
                                  : QCoreApplication::translate("Kvel", "The file cannot be read."));
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        refusal = refused(QCoreApplication::translate("Kvel", "The file cannot be read."));
        return false;
    }
    if (file.size() == 0) {
        refusal = refused(QCoreApplication::translate("Kvel", "The file is empty."));
        return false;
    }
    return true;
}

// The picture's header read: its upright size (invalid when the header does not tell it) or a refusal.
// The reader is left ready to decode.
bool readHeader(QImageReader& reader, QSize& whole, ItemPicture& refusal)
{
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        refusal = refused(readerReason(reader.error()));
        return false;
    }
    const QSize stored = reader.size();
    whole = stored.isValid() ? upright(stored, reader.transformation()) : QSize();
    if (whole.isValid() && bytesFor(whole) > MaxPictureBytes) {
        refusal = tooLarge(whole);
        return false;
    }
    return true;
}

ItemPicture decodeFrom(QIODevice& device, const QSize& boxSize)
{
    QImageReader reader(&device);
    QSize whole;
    ItemPicture refusal;
    if (!readHeader(reader, whole, refusal))
        return refusal;

    const QImageIOHandler::Transformations transformation = reader.transformation();
    QSize target;
    if (whole.isValid()) {
        target = boxSize.isValid() && !boxSize.isEmpty() ? whole.scaled(boxSize, Qt::KeepAspectRatio) : whole;
        target = target.expandedTo(QSize(1, 1));
        if (bytesFor(target) > MaxPictureBytes)
            return tooLarge(target);
        // The decoder works in the picture's stored orientation; the reader turns it afterwards.
        if (reader.supportsOption(QImageIOHandler::ScaledSize))
            reader.setScaledSize(upright(target, transformation));
    }

    QImage image = reader.read();
    if (image.isNull())
        return refused(readerReason(reader.error()), whole);

    ItemPicture picture;
    picture.status = ItemPicture::Status::Shown;
    picture.pictureSize = whole.isValid() ? whole : image.size();
    if (!target.isValid() && boxSize.isValid() && !boxSize.isEmpty())
        target = image.size().scaled(boxSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (target.isValid() && image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture.image = std::move(image);
    return picture;
}

ItemPicture decode(const QString& fileName, const QSize& boxSize)
{
    QFile file;
    ItemPicture refusal;
    if (!openPicture(fileName, file, refusal))
        return refusal;
    return decodeFrom(file, boxSize);
}

QCache<QString, ItemPicture>& pictureCache()
{
    static QCache<QString, ItemPicture> cache(CacheCostKb);
    return cache;
}

// A change of content, of size or of rights (chmod changes the metadata time) gives another key.
QString cacheKey(const QFileInfo& info, const QSize& boxSize)
{
    return QStringLiteral("%1\n%2\n%3\n%4\n%5\n%6x%7")
        .arg(info.absoluteFilePath())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(info.metadataChangeTime().toMSecsSinceEpoch())
        .arg(info.size())
        .arg(int(info.permissions()))
        .arg(boxSize.width())
        .arg(boxSize.height());
}

// Keeps what was loaded unless it alone would take a quarter of the budget; answers it.
ItemPicture kept(const QString& key, ItemPicture picture)
{
    const qint64 costKb = picture.image.isNull() ? 1 : qMax<qint64>(1, picture.image.sizeInBytes() / 1024);
    if (costKb <= CacheCostKb / 4)
        pictureCache().insert(key, new ItemPicture(picture), int(costKb));
    return picture;
}

} // namespace

ItemPicture LoadItemPicture(const QString& fileName, const QSize& boxSize)
{
    if (fileName.trimmed().isEmpty())
        return {};
    const QFileInfo info(fileName);
    if (!info.isFile())
        return {};

    const QString key = cacheKey(info, boxSize);
    if (const ItemPicture* found = pictureCache().object(key))
        return *found;

    return kept(key, decode(fileName, boxSize));
}

ItemPicture ReadItemPictureSize(const QString& fileName, const QSize& boxSize)
{
    if (fileName.trimmed().isEmpty())
        return {};
    const QFileInfo info(fileName);
    if (!info.isFile())
        return {};
    // A picture already decoded for this box answers without reading the file again.
    if (const ItemPicture* known = pictureCache().object(cacheKey(info, boxSize))) {
        ItemPicture picture = *known;
        picture.image = QImage();
        return picture;
    }
    QFile file;
    ItemPicture refusal;
    if (!openPicture(fileName, file, refusal))
        return refusal;
    QImageReader reader(&file);
    QSize whole;
    if (!readHeader(reader, whole, refusal))
        return refusal;
    if (!whole.isValid()) {
        ItemPicture picture = LoadItemPicture(fileName, boxSize);
        picture.image = QImage();
        return picture;
    }
    ItemPicture picture;
    picture.status = ItemPicture::Status::Shown;
    picture.pictureSize = whole;
    return picture;
}

ItemPicture LoadItemPictureData(const QString& key, const QByteArray& bytes, const QSize& boxSize)
{
    if (bytes.isEmpty())
        return refused(QCoreApplication::translate("Kvel", "The file is empty."));
    const QString cached = QStringLiteral("\x01%1\n%2\n%3x%4").arg(key).arg(bytes.size()).arg(boxSize.width()).arg(boxSize.height());
    if (const ItemPicture* found = pictureCache().object(cached))
        return *found;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return kept(cached, decodeFrom(buffer, boxSize));
}

qint64 ItemPictureCacheBytes()
{
    // Costs are whole kilobytes of each picture's pixels.
    return qint64(pictureCache().totalCost()) * 1024;
}

QString InvalidPictureMessage(const QString& fileName, const QString& reason)
{
    return fileName + QCoreApplication::translate("Kvel", " is not a valid picture file.") + QLatin1Char('\r') + reason;
}

void ClearItemPictureCache()
{
    pictureCache().clear();
}
