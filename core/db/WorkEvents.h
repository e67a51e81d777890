// Window messages while a unit of work is open (a restructure, an export): painting, timers and posted
// messages run, so the windows stay alive, but the user's input (keys, shortcuts, mouse clicks, the
// wheel, touch, a drop, a close) reaches only the window doing the work and the modal windows it opens.
// Anywhere else it is dropped: no click starts a second piece of work inside this one, commits it
// half-way or closes a window under it.
#pragma once

#include <QObject>
#include <QPointer>

class QEvent;

class WorkEvents : public QObject {
public:
    // workingWindow: the window whose controls stay usable (its Stop button); none holds off all input.
    explicit WorkEvents(QObject* workingWindow = nullptr);

    // Runs the messages waiting now, under the rule above.
    void run();

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    bool reachesWorkingWindow(const QObject* receiver) const;

    QPointer<QObject> m_window;
};
