// The last guard of the message loop; see ProgramApplication.h.
#include "ProgramApplication.h"

#include "Dialogs.h"
#include "Exceptions.h"

#include <QLoggingCategory>
#include <exception>

Q_LOGGING_CATEGORY(lcGuard, "kvel.startup.guard")

ProgramApplication::ProgramApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool ProgramApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const EAbort&) {
        // A silent stop: the action ended without a message.
    } catch (const Exception& e) {
        qCWarning(lcGuard) << "uncaught in" << receiver << event->type() << e.message();
        report(e.message());
    } catch (const std::exception& e) {
        qCWarning(lcGuard) << "uncaught in" << receiver << event->type() << e.what();
        report(tr("An unexpected error stopped the last action; it may not be complete."));
    } catch (...) {
        qCWarning(lcGuard) << "uncaught in" << receiver << event->type();
        report(tr("An unexpected error stopped the last action; it may not be complete."));
    }
    return false;
}

void ProgramApplication::report(const QString& message)
{
    // One message at a time: the same fault met again while it shows (a window painting itself) is
    // only logged.
    if (m_reporting)
        return;
    m_reporting = true;
    try {
        ShowDialog(tr("Error"), QStringLiteral("H"), message, tr("&Ok"));
    } catch (...) {
        qCWarning(lcGuard) << "the message could not be shown:" << message;
    }
    m_reporting = false;
}
