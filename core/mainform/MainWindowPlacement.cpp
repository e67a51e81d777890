// The main window's first placement (see the header).
#include "MainWindowPlacement.h"

#include <algorithm>

// Compares the wanted size with the free area, counting the title bar as extra height, and then
// centres or maximises. MoveInside does the same kind of plain arithmetic for child frames.
MainWindowPlacement FirstMainWindowPlacement(const QRect& available, const QSize& wanted, int titleBarHeight)
{
    if (wanted.width() > available.width() || wanted.height() + titleBarHeight > available.height())
        return { .geometry = available, .maximised = true };
    QRect geometry(QPoint(0, 0), wanted);
    geometry.moveCenter(available.center());
    // The title bar stays on the screen.
    geometry.moveTop(std::max(geometry.top(), available.top() + titleBarHeight));
    return { .geometry = geometry, .maximised = false };
}

QRect MoveInside(const QRect& frame, const QSize& area)
{
    QRect moved = frame;
    // right() is left plus width minus 1: left 900, width 200 in area 1000 gives 1099, moved back
    // to 999.
    if (moved.right() >= area.width())
        moved.moveRight(area.width() - 1);
    if (moved.bottom() >= area.height())
        moved.moveBottom(area.height() - 1);
    // This comes last, so an oversized frame keeps its top-left corner inside.
    moved.moveTopLeft(QPoint(std::max(moved.left(), 0), std::max(moved.top(), 0)));
    return moved;
}
