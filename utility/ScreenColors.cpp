// The user's colour scheme applied to a window: its labels, editors and panels take the text colour,
// panels the back colour too, and the window itself the back colour.
#include "LibraryWindows.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>

namespace {

bool isTextEditor(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w)
           || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
           || qobject_cast<const QComboBox*>(w);
}

// Panels: controls that paint a background of their own.
bool hasOwnBackground(const QWidget* w)
{
    return qobject_cast<const QGroupBox*>(w) || qobject_cast<const QToolBar*>(w)
           || qobject_cast<const QStatusBar*>(w) || w->metaObject() == &QFrame::staticMetaObject;
}

}  // namespace

void SetupScreenColors(QWidget* control, TColor backColor, TColor textColor)
{
    if (!control)
        return;
    const QColor back = ColorFromTColor(backColor);
    if (textColor >= 0) {
        const QColor text = ColorFromTColor(textColor);
        for (QWidget* w : control->findChildren<QWidget*>()) {
            QPalette palette = w->palette();
            if (qobject_cast<QLabel*>(w)) {
                palette.setColor(QPalette::WindowText, text);
            } else if (isTextEditor(w)) {
                palette.setColor(QPalette::Text, text);
                palette.setColor(QPalette::Disabled, QPalette::Text, text);
            } else if (hasOwnBackground(w)) {
                palette.setColor(QPalette::Window, back);
                palette.setColor(QPalette::WindowText, text);
                w->setAutoFillBackground(true);
            } else {
                continue;
            }
            w->setPalette(palette);
        }
    }
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, back);
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}
