// The message loop around the main window.
#include "RunProgram.h"

#include "Dialogs.h"
#include "SettingsFile.h"
#include "dUtils06.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

namespace {

// Ends the message loop once the main window has closed (a close that the window refuses keeps it).
class MainWindowWatcher : public QObject {
public:
    explicit MainWindowWatcher(QWidget* window)
        : m_window(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Close) {
            QTimer::singleShot(0, this, [this] {
                if (!m_window || !m_window->isVisible())
                    QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

QWidget* plainMainWindow()
{
    auto* window = new QMainWindow;
    window->setWindowTitle(QString::fromLatin1(ProgramStartup::ProgramTitle));
    window->resize(1024, 700);
    return window;
}

}  // namespace

int RunProgram(StartupOptions options, ProgramHooks hooks)
{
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
