// How often a unit of work under WorkEvents lets the window messages run: whenever the percent done
// moves (so the progress bar is painted at once) and otherwise every IntervalMs (so painting and the
// Stop button answer during a long step that moves no percent). Running them at every row would spend
// more time in the event loop than in the work.
#pragma once

#include <QElapsedTimer>

class WorkEvents;

class WorkPacer {
public:
    static constexpr qint64 IntervalMs = 50;

    // The percent done of total, 0 to 100 (100 when there is nothing to do).
    static int percentOf(qint64 done, qint64 total);

    // The unit begins: the messages have just run and the bar shows percent.
    void start(int percent = 0);

    // A step of the unit at percent: runs events' messages when the percent moved since they last ran
    // or IntervalMs passed (the clock starts here when start was not called). True when they ran.
    bool pace(WorkEvents& events, int percent);

private:
    QElapsedTimer m_sinceMessages;
    int m_percent = 0;
};
