// What the library's windows share: the modal seam, placement in the caller's rectangle and the font.
// Not exported.
#pragma once

#include <QFont>
#include <QRect>

class QDialog;
class QWidget;

namespace WindowSeam {

// Runs the dialog modally, letting the modal window hook answer it; the dialog's result.
int runModal(QDialog& dialog);
// Top left corner of a window of size centred in r (r's right edge is x + width), halves towards zero.
QPoint centredIn(const QRect& r, QSize size);
// "Tahoma" at the given point size.
QFont libraryFont(int pointSize, bool bold = false);

}  // namespace WindowSeam
