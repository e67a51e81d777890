// The frame-source interface and the fixed-picture source.
#include "FrameSource.h"

// Holds a fixed picture whose start count, stop count and active flag live in a shared Tally,
// still readable after the source is gone.
FrameSource::~FrameSource() = default;

FixedFrameSource::FixedFrameSource(QImage frame, std::shared_ptr<Tally> tally)
    : m_frame(std::move(frame))
    , m_tally(std::move(tally))
{
}

FixedFrameSource::~FixedFrameSource() = default;

bool FixedFrameSource::start(QWidget*)
{
    ++m_tally->starts;
    if (!m_refusal.isEmpty()) {
        setErrorText(m_refusal);
        return false;
    }
    m_tally->active = true;
    return true;
}

QImage FixedFrameSource::currentFrame()
{
    return m_tally->active ? m_frame.copy() : QImage();
}

void FixedFrameSource::stop()
{
    // Only a stop that ends a running source counts: start, stop, stop gives stops = 1.
    if (m_tally->active)
        ++m_tally->stops;
    m_tally->active = false;
}

void FixedFrameSource::fail(const QString& errorText)
{
    setErrorText(errorText);
    Q_EMIT failed(errorText);
}
