// Loading item pictures: the reader set up to trust the content over the name, the size check before
// decoding, the fitted decode and the small cache of pictures already loaded.
#include "ItemPicture.h"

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

// What the cache keeps: about 64 MB of fitted pictures (costs in kilobytes); refusals cost 1.
constexpr int CacheCostKb = 64 * 1024;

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

ItemPicture decode(const QString& fileName, const QSize& boxSize)
{
    // Opened here rather than by QFile, so that a refused right is told apart from other failures.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const bool noRight = errno == EACCES || errno == EPERM;
        return refused(noRight ? QCoreApplication::translate("Kvel", "You have no right to read this file.")
                               : QCoreApplication::translate("Kvel", "The file cannot be read."));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refused(QCoreApplication::translate("Kvel", "The file cannot be read."));
    }
    if (file.size() == 0)
        return refused(QCoreApplication::translate("Kvel", "The file is empty."));

    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return refused(readerReason(reader.error()));

    const QSize stored = reader.size();
    const QImageIOHandler::Transformations transformation = reader.transformation();
    QSize target;
    if (stored.isValid()) {
        const QSize whole = upright(stored, transformation);
        if (bytesFor(whole) > MaxPictureBytes)
            return tooLarge(whole);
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
        return refused(readerReason(reader.error()), stored.isValid() ? upright(stored, transformation) : QSize());

    ItemPicture picture;
    picture.status = ItemPicture::Status::Shown;
    picture.pictureSize = stored.isValid() ? upright(stored, transformation) : image.size();
    if (!target.isValid() && boxSize.isValid() && !boxSize.isEmpty())
        target = image.size().scaled(boxSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (target.isValid() && image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture.image = std::move(image);
    return picture;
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

} // namespace

ItemPicture LoadItemPicture(const QString& fileName, const QSize& boxSize)
{
    if (fileName.trimmed().isEmpty())
        return {};
    const QFileInfo info(fileName);
    if (!info.isFile())
        return {};

    const QString key = cacheKey(info, boxSize);
    if (const ItemPicture* kept = pictureCache().object(key))
        return *kept;

    ItemPicture picture = decode(fileName, boxSize);
    const qint64 costKb = picture.image.isNull() ? 1 : qMax<qint64>(1, picture.image.sizeInBytes() / 1024);
    if (costKb <= CacheCostKb / 4)
        pictureCache().insert(key, new ItemPicture(picture), int(costKb));
    return picture;
}

QString InvalidPictureMessage(const QString& fileName, const QString& reason)
{
    return fileName + QCoreApplication::translate("Kvel", " is not a valid picture file.") + QLatin1Char('\r') + reason;
}

void ClearItemPictureCache()
{
    pictureCache().clear();
}
