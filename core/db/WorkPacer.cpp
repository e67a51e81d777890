// The pace at which long work lets the window messages run; see WorkPacer.h.
#include "WorkPacer.h"

#include "WorkEvents.h"

#include <algorithm>

int WorkPacer::percentOf(qint64 done, qint64 total)
{
    if (total <= 0)
        return 100;
    return int(std::clamp<qint64>(done, 0, total) * 100 / total);
}

void WorkPacer::start(int percent)
{
    m_percent = percent;
    m_sinceMessages.start();
}

bool WorkPacer::pace(WorkEvents& events, int percent)
{
    if (!m_sinceMessages.isValid())
        start(m_percent);
    if (percent == m_percent && m_sinceMessages.elapsed() < IntervalMs)
        return false;
    m_percent = percent;
    events.run();
    m_sinceMessages.restart();
    return true;
}
