// Window messages while a unit of work is open (a restructure, an export, a revision): painting and
// the working window's own messages run, so the windows stay alive, but the user's input (keys,
// shortcuts, mouse clicks, the wheel, touch, a drop, a close) reaches only the window doing the work
// and the modal windows it opens. Anywhere else it is dropped: no click starts a second piece of work
// inside this one, commits it half-way or closes a window under it.
//
// Other work during a unit (OtherWork):
//  (1) Runs: timers and every posted message run as they come (a unit that holds no transaction: an
//      export reads, a restructure holds the whole database);
//  (2) Waits, for a unit that holds a transaction open on a connection other windows share: the
//      timers of objects outside the working window that are not widgets (QTimer, single-shot calls:
//      auto-saves, clocks) and the window messages (WM_REFRESHDATA and the others) posted to other
//      windows are held; when the WorkEvents object goes, each held timer fires once and the held
//      messages are posted again, in their order. So another window's timed save never writes into
//      the unit's transaction, to be committed or rolled back with it: the unit object must outlive
//      the transaction (declare it first). Widgets' own timers (layout, scrolling, the caret) run;
//  (3) painting, the layout and Qt's own posted calls run in both cases.
#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>

class WorkEvents : public QObject {
public:
    enum class OtherWork { Runs, Waits };

    // workingWindow: the window whose controls stay usable (its Stop button); none holds off all input.
    explicit WorkEvents(QObject* workingWindow = nullptr, OtherWork other = OtherWork::Runs);
    ~WorkEvents() override;

    // Runs the messages waiting now, under the rules above.
    void run();

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    // A window message (type) or a timer's due tick (type QEvent::Timer, timerId).
    struct HeldMessage {
        QPointer<QObject> receiver;
        QEvent::Type type;
        int timerId = 0;
    };

    bool reachesWorkingWindow(const QObject* receiver) const;
    bool inWorkingWindow(const QObject* receiver) const;

    QPointer<QObject> m_window;
    OtherWork m_other;
    QList<HeldMessage> m_held;
};
