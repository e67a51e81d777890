// The rules of a camera snapshot for an item: the name proposed for it, the codes and names that cannot
// carry a picture, and the writing of the JPEG file.
//
// Snapshot rules:
//  (1) the proposed name is the "Picture Dir" folder, the trimmed item code and ".JPG"; an empty folder
//      setting gives the bare name (the current folder);
//  (2) a code holding "*", "/", "?" or "\" gets no picture: the lookup never finds such a file, and a "/"
//      would aim the file into another folder;
//  (3) a name longer than the item's PicFileName field would be cut into another name: it is refused;
//  (4) the frame is written as a JPEG of quality 100 into a temporary file that replaces the named file
//      only once it is complete, so a failed write leaves the old picture whole.
#pragma once

#include <QImage>
#include <QString>

// The longest picture name an item can keep (its PicFileName field).
int MaxPictureNameLength();

QString ProposedPictureName(const QString& pictureDir, const QString& itemCode);

// The user's message when the item code cannot be given a picture, else "".
QString PictureCodeProblem(const QString& itemCode);

// The user's message when the name cannot be kept by the item, else "".
QString PictureNameProblem(const QString& fileName);

// Writes the frame under fileName. Raises Exception with the user's text when the file cannot be written.
void WriteSnapshot(const QImage& frame, const QString& fileName);

// The quality the snapshots are written with.
constexpr int SnapshotJpegQuality = 100;
