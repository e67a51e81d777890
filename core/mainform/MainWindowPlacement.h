// Where the main window first opens, before the placement store has one of its own: large enough that
// the child windows open inside it at their first sizes, or maximised on a screen too small for that.
#pragma once

#include <QRect>
#include <QSize>

// The document area the child windows need at 96 dpi: the item window at its first size (the General
// tab's editors), the transfer windows, and room for the frames and a cascade step around them.
inline constexpr int ChildAreaWidth96 = 1000;
inline constexpr int ChildAreaHeight96 = 690;
// What the window manager adds above the window (its title bar) at 96 dpi, which the screen's free area
// must hold too.
inline constexpr int TitleBarHeight96 = 32;

struct MainWindowPlacement {
    QRect geometry;          // the normal geometry, in the screen's free area
    bool maximised = false;  // the screen cannot hold the wanted size
};

// The first placement on a screen whose free area is `available`, for a window of `wanted` size (the
// document area plus the tool bar, menu and status bar) and a title bar `titleBarHeight` high: centred
// when it fits, else maximised with the free area as its normal geometry.
MainWindowPlacement FirstMainWindowPlacement(const QRect& available, const QSize& wanted, int titleBarHeight);

// A child window's frame moved, not resized, so that it lies inside a document area of size `area`:
// back from the right and bottom edges, then never above or left of the area's corner.
QRect MoveInside(const QRect& frame, const QSize& area);
