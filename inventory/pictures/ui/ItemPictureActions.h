// What the item window does with pictures: its picture box, its "Zoom" and its camera button; and the
// choice of the capture window's frame source, which tests replace.
#pragma once

#include "FrameSource.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QColor;
class QIcon;
class TPictureBox;
class QWidget;

// Shows the picture file in the box, fitted to it at the screen's pixel ratio. An empty name clears the
// box without a word; a file that cannot be shown clears it and tells the user its name and why.
// Answers whether a picture is shown.
bool ShowPictureInBox(TPictureBox* box, const QString& fileName);

// Opens the picture viewer on the file, modally.
void ZoomItemPicture(const QString& fileName, QWidget* owner);

// The camera button: the capture window proposes the "Picture Dir" folder + the trimmed code + ".JPG"
// and shows the "Capture Driver" setting. Answers the name of the picture written, with its folder, or
// nothing when the code cannot have a picture (the user is told) or no picture was taken.
std::optional<QString> TakeItemPicture(const QString& itemCode, QWidget* owner);

// The camera button's picture, drawn in the given colour (no font on the machine needs to have it).
QIcon CameraIcon(const QColor& colour);

// The capture window's source: by default the camera (CameraFrameSource); an empty factory puts the
// camera back.
using FrameSourceFactory = std::function<std::unique_ptr<FrameSource>()>;
void SetFrameSourceFactory(FrameSourceFactory factory);
std::unique_ptr<FrameSource> MakeFrameSource();
