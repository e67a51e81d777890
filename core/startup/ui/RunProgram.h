// The program's run from start to end: start-up and log-in, the main window, the message loop until the
// main window has closed, and "Kvel.ini" written as it closes.
#pragma once

#include "ProgramStartup.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

struct ProgramHooks {
    // Makes the main window (shown by the run). Empty: a plain window captioned with the program title.
    std::function<QWidget*()> createMainWindow = {};
    // False when the main window writes the settings itself as it closes.
    bool saveSettingsOnClose = true;
};

// Runs the program in the application object that exists; the exit code of the program.
int RunProgram(StartupOptions options, ProgramHooks hooks = {});

// Ends the message loop once the main window has closed (a close that the window refuses keeps it).
class MainWindowWatcher : public QObject {
public:
    explicit MainWindowWatcher(QWidget* window);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
};
