// Where the Window menu's tiling puts the child windows inside the document area.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// `count` rectangles that share `area` without overlap: horizontally tiled windows lie one above the
// other at full width; vertically tiled ones stand side by side at full height. The leftover pixels of
// an uneven division go to the last window, so the rectangles cover the area exactly.
QList<QRect> TileRects(QSize area, int count, bool horizontally);
