// Tiling of the child windows.
#include "MdiTiling.h"

// Cuts the area's height or width into equal whole-pixel shares and lets the last rectangle take
// the remainder.
QList<QRect> TileRects(QSize area, int count, bool horizontally)
{
    QList<QRect> rects;
    if (count <= 0 || area.isEmpty())
        return rects;
    const int length = horizontally ? area.height() : area.width();
    const int share = length / count;
    for (int i = 0; i < count; ++i) {
        const int start = i * share;
        // Length 100 for 3 windows: share 33, sizes 33, 33 and 34.
        const int size = i == count - 1 ? length - start : share;
        rects.append(horizontally ? QRect(0, start, area.width(), size) : QRect(start, 0, size, area.height()));
    }
    return rects;
}
