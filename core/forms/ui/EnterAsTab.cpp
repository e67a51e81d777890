// Enter as the next control.
#include "EnterAsTab.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {

// Watches the whole application's key presses and, when one arrives at the focused widget of its
// form, swallows Enter and sends that widget a Tab press instead. The filter is a child of its
// form and goes with it, so each form can install its own.
class EnterAsTabFilter : public QObject {
public:
    EnterAsTabFilter(QWidget* form, const QList<QWidget*>& exceptions)
        : QObject(form)
        , m_form(form)
    {
        for (QWidget* w : exceptions)
            m_exceptions << QPointer<QWidget>(w);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift and the keypad flag are let through; Enter with Ctrl or Alt stays an ordinary key.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)))
            return false;
        auto* target = qobject_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        // Qt offers an ignored key press to the parent widgets too, so only the delivery to the
        // focused widget counts.
        if (!target || target != focus || !m_form || !(m_form == focus || m_form->isAncestorOf(focus)))
            return false;
        if (keepsEnter(focus))
            return false;
        // Shift+Enter becomes Shift+Tab and so moves backwards.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, key->modifiers() & Qt::ShiftModifier ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::sendEvent(focus, &tab);
        return true;
    }

private:
    bool keepsEnter(QWidget* focus) const
    {
        // Climbing the parents makes an editor inside an excepted grid count as that grid.
        for (QWidget* w = focus; w && w != m_form; w = w->parentWidget()) {
            for (const QPointer<QWidget>& e : m_exceptions)
                if (e == w)
                    return true;
            if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))
                return true;
        }
        return false;
    }

    QPointer<QWidget> m_form;
    QList<QPointer<QWidget>> m_exceptions;
};

} // namespace

void InstallEnterAsTab(QWidget* form, const QList<QWidget*>& exceptions)
{
    if (!form)
        return;
    qApp->installEventFilter(new EnterAsTabFilter(form, exceptions));
}
