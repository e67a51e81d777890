// Where the parts of a dialog go: sizes measured in the dialog's font, limited by the screen. All
// positions are pixels in the dialog's client area.
#pragma once

#include "DialogSeam.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QSize>

class QFontMetrics;

inline constexpr int DialogIconSize = 32;

struct DialogLayout {
    QSize client; // the client area (before the screen limit on height)
    bool verticalScroll = false; // taller than the screen: the content scrolls
    int windowHeight = 0; // the client height shown, at most the screen's height
    int textWidth = 0;
    int textHeight = 0;
    int buttonWidth = 0;
    int buttonHeight = 0;
    QRect icon; // empty without an icon
    QRect label; // the text; its height is fitted to the wrapped text by the window
    QRect input; // empty unless an input dialog
    QList<QRect> buttons; // one per caption, left to right
    QRect bevel; // the lowered line above the buttons
};

// The dialog's font: Tahoma, 9 points.
QFont DialogFont();

// True when the dialog type has an icon.
bool DialogHasIcon(const QString& dlgType);

// Sizing and placing rules:
//  (1) text width: widest "  line  " of the first 254 characters, at most the screen width less the
//      margins (20, or 62 with an icon); text height: lines x line height;
//  (2) buttons: equally wide, "W" + caption + "W" (at least 75), or "WCancelW" in an input dialog; one
//      line + 10 high; in one row at the right, 5 apart and 10 above the bottom edge;
//  (3) client width: the text (beside the icon), the caption, the input box and the button row, + 20,
//      at most the screen's width; client height: text or icon, + 40 + buttons (+ input box + 10);
//  (4) the text stands at top 10, left the larger of icon + 20 and the centre; the icon at (10, 10);
//      the input box centred 10 below the text or the icon; a 2-pixel line 10 above the buttons.
DialogLayout LayoutDialog(const DialogRequest& request, const QFontMetrics& metrics, const QSize& screen);
