// Posting the program's window messages, and scaling designed sizes to the screen.
#include "WindowMessages.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

// Queues plain events for a receiver and converts lengths designed at 96 dots per inch. Without a
// GUI application or a primary screen the conversion falls back to 96, which leaves whole sizes
// unchanged.
void PostWindowMessage(QObject* window, QEvent::Type message)
{
    if (window)
        QCoreApplication::postEvent(window, new QEvent(message));
}

qint64 ScaleToScreenAt(double x, double dotsPerInch)
{
    // At 120 dots per inch a designed 180 becomes 100 * 180 * 120 / 96 / 100 = 225.
    return static_cast<qint64>(std::nearbyint(Percent * x * dotsPerInch / 96.0 / 100.0));
}

qint64 ScaleToScreen(double x)
{
    const QScreen* screen
        = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
    return ScaleToScreenAt(x, screen ? screen->logicalDotsPerInchY() : 96.0);
}
