// The modal seam, placement and colours shared by the library's windows.
#include "WindowSeam.h"

#include "LibraryWindows.h"

#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <QTimer>

namespace {

// Gives the one stored hook by reference, so that SetModalWindowHook can replace it and runModal
// can read it. It is created on first use and does not depend on the order in which files are
// initialised.
ModalWindowHook& modalHook()
{
    static ModalWindowHook hook;
    return hook;
}

}  // namespace

void SetModalWindowHook(ModalWindowHook hook)
{
    modalHook() = std::move(hook);
}

QColor ColorFromTColor(TColor color)
{
    // Red is in the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255.
    if (color >= 0 && color <= 0xFFFFFF)
        return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    const QPalette palette = QGuiApplication::palette();
    // Positive values above 0xFFFFFF are neither plain colours nor system indexes and get the
    // window colour.
    if (color >= 0)
        return palette.color(QPalette::Window);
    // System colours by their index.
    switch (color & 0xFF) {
    case 5: return palette.color(QPalette::Base);                       // window
    case 6: return palette.color(QPalette::Dark);                       // window frame
    case 7: return palette.color(QPalette::WindowText);                 // menu text
    case 8: return palette.color(QPalette::Text);                       // window text
    case 9: return palette.color(QPalette::HighlightedText);            // caption text
    case 13: return palette.color(QPalette::Highlight);                 // highlight
    case 14: return palette.color(QPalette::HighlightedText);           // highlight text
    case 15: return palette.color(QPalette::Button);                    // button face
    case 16: return palette.color(QPalette::Dark);                      // button shadow
    case 17: return palette.color(QPalette::Disabled, QPalette::Text);  // grey text
    case 18: return palette.color(QPalette::ButtonText);                // button text
    case 20: return palette.color(QPalette::Light);                     // button highlight
    case 24: return palette.color(QPalette::ToolTipText);               // info text
    case 25: return palette.color(QPalette::ToolTipBase);               // info background
    // An index without a case of its own also falls back to the window colour.
    default: return palette.color(QPalette::Window);
    }
}

namespace WindowSeam {

int runModal(QDialog& dialog)
{
    if (modalHook()) {
        // The timer keeps its own copy, so replacing the hook before it fires does not change who
        // answers this dialog.
        const ModalWindowHook hook = modalHook();
        QPointer<QDialog> guard(&dialog);
        // This must be queued before exec(), which does not return until the dialog closes; the
        // hook then runs inside the dialog's event loop. Should the dialog be gone by then, the
        // hook is not called.
        QTimer::singleShot(0, &dialog, [guard, hook] {
            if (guard)
                hook(guard.data());
        });
    }
    return dialog.exec();
}

QPoint centredIn(const QRect& r, QSize size)
{
    // QRect::right() would be one less than this, as it names the last column inside the
    // rectangle.
    const int right = r.x() + r.width();
    const int bottom = r.y() + r.height();
    // With x 100, width 800 and a window 301 wide, x becomes 100 + 499 / 2 = 349. A window wider
    // than r starts to the left of it.
    return QPoint(r.x() + (right - r.x() - size.width()) / 2, r.y() + (bottom - r.y() - size.height()) / 2);
}

QFont libraryFont(int pointSize, bool bold)
{
    // Where Tahoma is not installed, Qt picks a substitute, so text widths can differ between
    // systems.
    QFont font(QStringLiteral("Tahoma"), pointSize);
    font.setBold(bold);
    return font;
}

}  // namespace WindowSeam
