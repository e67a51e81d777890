// Holds off the user's input while a unit of work runs the window messages; see WorkEvents.h.
#include "WorkEvents.h"

#include <QCoreApplication>
#include <QTimerEvent>
#include <algorithm>
#include <QVariant>
#include <typeinfo>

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

// A window message: a plain event of the program's own numbers, posted by PostWindowMessage.
bool isWindowMessage(const QEvent* event)
{
    return event->type() >= QEvent::User && event->type() <= QEvent::MaxUser && typeid(*event) == typeid(QEvent);
}

}  // namespace

WorkEvents::WorkEvents(QObject* workingWindow, OtherWork other)
    : m_window(workingWindow)
    , m_other(other)
{
}

WorkEvents::~WorkEvents()
{
    for (const HeldMessage& m : std::as_const(m_held)) {
        if (!m.receiver)
            continue;
        if (m.type == QEvent::Timer)
            QCoreApplication::postEvent(m.receiver, new QTimerEvent(m.timerId));
        else
            QCoreApplication::postEvent(m.receiver, new QEvent(m.type));
    }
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

bool WorkEvents::inWorkingWindow(const QObject* receiver) const
{
    for (const QObject* o = receiver; o; o = o->parent())
        if (m_window && o == m_window)
            return true;
    return false;
}

bool WorkEvents::reachesWorkingWindow(const QObject* receiver) const
{
    if (inWorkingWindow(receiver))
        return true;
    const QObject* top = receiver;
    while (top->parent())
        top = top->parent();
    // A modal window (a question the work asks) takes its answer.
    return top->isWidgetType() && top->property("windowModality").toInt() != Qt::NonModal;
}

bool WorkEvents::eventFilter(QObject* receiver, QEvent* event)
{
    if (m_other == OtherWork::Waits && !inWorkingWindow(receiver)) {
        if (isWindowMessage(event)) {
            m_held.append({receiver, event->type()});
            return true;
        }
        // A timer not ticked stays due; its tick is handed over once, when the unit is over.
        if (event->type() == QEvent::Timer && !receiver->isWidgetType()) {
            const int id = static_cast<QTimerEvent*>(event)->timerId();
            const bool known = std::any_of(m_held.cbegin(), m_held.cend(), [receiver, id](const HeldMessage& m) {
                return m.type == QEvent::Timer && m.receiver == receiver && m.timerId == id;
            });
            if (!known)
                m_held.append({receiver, QEvent::Timer, id});
            return true;
        }
    }
    // The platform's windows hand their input on to the widgets, where it is judged.
    if (!isUserInput(event->type()) || receiver->isWindowType() || reachesWorkingWindow(receiver))
        return false;
    event->ignore();  // a close refused, not taken
    return true;
}
