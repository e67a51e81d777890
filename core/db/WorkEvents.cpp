// Holds off the user's input while a unit of work runs the window messages; see WorkEvents.h.
#include "WorkEvents.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::Drop:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

}  // namespace

WorkEvents::WorkEvents(QObject* workingWindow)
    : m_window(workingWindow)
{
}

void WorkEvents::run()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    app->installEventFilter(this);
    QCoreApplication::processEvents(m_window ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    app->removeEventFilter(this);
}

bool WorkEvents::reachesWorkingWindow(const QObject* receiver) const
{
    const QObject* top = receiver;
    for (const QObject* o = receiver; o; o = o->parent()) {
        if (m_window && o == m_window)
            return true;
        top = o;
    }
    // A modal window (a question the work asks) takes its answer.
    return top->isWidgetType() && top->property("windowModality").toInt() != Qt::NonModal;
}

bool WorkEvents::eventFilter(QObject* receiver, QEvent* event)
{
    // The platform's windows hand their input on to the widgets, where it is judged.
    if (!isUserInput(event->type()) || receiver->isWindowType() || reachesWorkingWindow(receiver))
        return false;
    event->ignore();  // a close refused, not taken
    return true;
}
