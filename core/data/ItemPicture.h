// Item pictures: the file of an item's picture, and the one routine that loads a picture file for the item
// window, the picture viewer, the label sheets and the item reports.
//
// Loading rules:
//  (1) the format is read from the file's content, never from its name (a bitmap named ".JPG" loads);
//  (2) a photo's orientation mark (EXIF) is applied, so the picture stands as it was taken;
//  (3) the picture is fitted into the box keeping its proportions, and a JPEG is decoded straight at that
//      size, so the memory taken follows the box and not the file; without a box it comes whole;
//  (4) a picture whose declared size would take more than MaxPictureBytes is refused with that size,
//      before anything is decoded;
//  (5) nothing throws: a file that cannot be shown comes back refused, with the reason in the user's words;
//  (6) the last pictures loaded are kept by file name, modification time and box, so a label run or a
//      report reads each file once while it is in use; what is kept never takes more than
//      PictureCacheBudgetBytes, so a run of thousands of pictures holds a few of them decoded at a time.
//      Use from the user-interface thread.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class Table;

// ItemPictureFileFor of the record's "Code" and "PicFileName"; "" when it has none.
QString ItemPictureFile(const Table& item);

struct ItemPicture {
    enum class Status {
        Shown, // image holds the picture
        NoFile, // no name, or no such file: nothing to show and nothing to say
        Refused, // the file is there but cannot be shown; reason says why
    };

    Status status = Status::NoFile;
    QImage image; // the picture fitted into the box; null unless shown
    QSize pictureSize; // the picture's own size in pixels, upright, when its header could be read
    QString reason; // why a refused picture cannot be shown

    bool shown() const { return status == Status::Shown; }
};

// A picture may take at most this much memory once decoded (four bytes a pixel).
constexpr qint64 MaxPictureBytes = qint64(256) * 1024 * 1024;

// Loads fileName fitted into boxSize (device pixels); an empty or invalid box gives the whole picture.
ItemPicture LoadItemPicture(const QString& fileName, const QSize& boxSize = QSize());

// The picture's upright size and whether it can be shown, read from the file's header without decoding
// the picture (a format whose header gives no size is decoded at boxSize to learn it). The image stays
// null; a refusal is the one LoadItemPicture would give as far as the header tells.
ItemPicture ReadItemPictureSize(const QString& fileName, const QSize& boxSize = QSize());

// Loads an encoded picture held in memory (a logo, a picture of a saved report) under rules 1 to 5,
// kept in the same cache under `key`, which must name these bytes alone.
ItemPicture LoadItemPictureData(const QString& key, const QByteArray& bytes, const QSize& boxSize = QSize());

// What the kept pictures may take at most, and what they take now (their pixels, in whole kilobytes).
constexpr qint64 PictureCacheBudgetBytes = qint64(64) * 1024 * 1024;
qint64 ItemPictureCacheBytes();

// What the user is told about a refused picture: the file name, " is not a valid picture file.", a line
// break and the reason.
QString InvalidPictureMessage(const QString& fileName, const QString& reason);

// Forgets the pictures kept (tests, and callers that know a file changed within the same second).
void ClearItemPictureCache();
