// Snapshot names and the writing of a snapshot.
#include "PictureCapture.h"

#include "Exceptions.h"
#include "Schema.h"
#include "dUtils06.h"

#include <QCoreApplication>
#include <QImageWriter>
#include <QSaveFile>

// Decides whether an item can have a picture file and writes it. The two checks return a message,
// empty when all is well, while WriteSnapshot() throws; callers run the checks before writing.
int MaxPictureNameLength()
{
    static const int length = KvelItm::dictionary().field(QLatin1String(KvelItm::PicFileName))->size;
    return length;
}

QString ProposedPictureName(const QString& pictureDir, const QString& itemCode)
{
    // Only the code is trimmed: " A12 " gives the folder followed by "A12.JPG".
    return DirStr(pictureDir) + itemCode.trimmed() + QStringLiteral(".JPG");
}

QString PictureCodeProblem(const QString& itemCode)
{
    const QString code = itemCode.trimmed();
    for (QChar c : { u'*', u'/', u'?', u'\\' })
        if (code.contains(c))
            return QCoreApplication::translate(
                "Kvel", "Item code %1 holds one of the characters * / ? \\ and cannot have a picture.")
                .arg(code);
    return {};
}

QString PictureNameProblem(const QString& fileName)
{
    // The folder counts towards the length because it is part of the name; a name exactly at the
    // limit passes.
    if (fileName.size() > MaxPictureNameLength())
        return QCoreApplication::translate("Kvel", "The picture file name is longer than %1 characters.")
            .arg(MaxPictureNameLength());
    return {};
}

void WriteSnapshot(const QImage& frame, const QString& fileName)
{
    const auto failure = [&](const QString& detail) {
        return Exception(QCoreApplication::translate("Kvel", "The picture cannot be written to %1.").arg(fileName)
            + QLatin1Char('\r') + detail);
    };
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw failure(file.errorString());
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(SnapshotJpegQuality);
    if (!writer.write(frame)) {
        // Marks the temporary file as not to be kept, so the named file stays as it was.
        file.cancelWriting();
        throw failure(writer.errorString());
    }
    // The named file is replaced only here, so a failure at this last step must be reported like
    // the earlier ones.
    if (!file.commit())
        throw failure(file.errorString());
}
