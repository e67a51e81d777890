// The message loop around the main window.
#include "RunProgram.h"

#include "Dialogs.h"
#include "SettingsFile.h"
#include "dUtils06.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The end of the session (SIGTERM, SIGHUP) or an interrupt (SIGINT) closes the main window as the user
// would, so that the settings are written. Before there is a main window (the log-in and its questions)
// the program ends at once and writes nothing, as when the log-in is cancelled; the databases keep their
// last committed state. The handler only writes a byte into a socket pair; the rest runs from the
// message loop.
class TerminationCloser : public QObject {
public:
    TerminationCloser()
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_fds) != 0)
            return;
        m_notifier = new QSocketNotifier(s_fds[1], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            char byte = 0;
            if (::read(s_fds[1], &byte, 1) < 0)
                return;
            if (m_window)
                m_window->close();
            else
                ::_exit(0);
        });
        struct sigaction action = {};
        action.sa_handler = &TerminationCloser::onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int sig : { SIGTERM, SIGINT, SIGHUP })
            ::sigaction(sig, &action, &m_previous[sig]);
    }

    void setWindow(QWidget* window) { m_window = window; }

    ~TerminationCloser() override
    {
        if (!m_notifier)
            return;
        for (int sig : { SIGTERM, SIGINT, SIGHUP })
            ::sigaction(sig, &m_previous[sig], nullptr);
        ::close(s_fds[0]);
        ::close(s_fds[1]);
    }

private:
    static void onSignal(int)
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(s_fds[0], &byte, 1);
    }

    static inline int s_fds[2] = { -1, -1 };
    QPointer<QWidget> m_window;
    QSocketNotifier* m_notifier = nullptr;
    struct sigaction m_previous[NSIG] = {};
};

QWidget* plainMainWindow()
{
    auto* window = new QMainWindow;
    window->setWindowTitle(QString::fromLatin1(ProgramStartup::ProgramTitle));
    window->resize(1024, 700);
    return window;
}

} // namespace

MainWindowWatcher::MainWindowWatcher(QWidget* window)
    : m_window(window)
{
    window->installEventFilter(this);
}

// A close may run window messages before the window is hidden (the MDI children close one by one and
// ask their questions), so the check made after the close can find the window still shown: its hiding
// by the program is checked again. A hide by the window manager (minimising) is spontaneous and ends
// nothing; a refused close leaves the window shown.
bool MainWindowWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window
        && (event->type() == QEvent::Close || (event->type() == QEvent::Hide && !event->spontaneous()))) {
        QTimer::singleShot(0, this, [this] {
            if (!m_window || !m_window->isVisible())
                QCoreApplication::quit();
        });
    }
    return false;
}

int RunProgram(StartupOptions options, ProgramHooks hooks)
{
    TerminationCloser closer;
    ProgramStartup startup(std::move(options));
    if (!startup.initialise())
        return 0;
    if (!startup.connectAndLogIn())
        return startup.exitCode();

    QApplication::setQuitOnLastWindowClosed(false);
    QPointer<QWidget> mainWindow = hooks.createMainWindow ? hooks.createMainWindow() : plainMainWindow();
    if (!mainWindow)
        return 0;
    MainWindowWatcher watcher(mainWindow);
    closer.setWindow(mainWindow);
    mainWindow->show();
    QApplication::exec();

    int exitCode = 0;
    if (hooks.saveSettingsOnClose) {
        try {
            SaveSettings();
        } catch (const Exception& e) {
            ShowDialog(QCoreApplication::translate("Kvel", "Error"), QStringLiteral("H"), e.message(), QString());
            exitCode = 1;
        }
    }
    delete mainWindow.data();
    return exitCode;
}
