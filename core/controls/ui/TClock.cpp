// The status-bar clock.
#include "TClock.h"

#include "DateText.h"
#include "DateTime.h"
#include "Translation.h"

#include <QEvent>

// Shows the time from a replaceable source in the label and reads it again on each timer tick. A
// tick, a new format, a new source and a change of language all meet in showTime, which formats
// afresh and keeps no time between calls.
TClock::TClock(QWidget* parent)
    : QLabel(parent)
    , m_timeSource(&DateTimeConv::now)
{
    setAlignment(Qt::AlignCenter);
    m_timer.setInterval(m_interval);
    connect(&m_timer, &QTimer::timeout, this, &TClock::tick);
    m_timer.start();
    showTime();
}

void TClock::setInterval(quint16 milliseconds)
{
    m_interval = milliseconds;
    // Zero needs its own case: a QTimer started with 0 fires on every pass of the event loop
    // instead of stopping.
    if (milliseconds == 0) {
        m_timer.stop();
        return;
    }
    m_timer.start(milliseconds);
}

void TClock::setDisplayFormat(const QString& format)
{
    if (format == m_displayFormat)
        return;
    m_displayFormat = format;
    showTime();
}

void TClock::setTimeSource(std::function<TDateTime()> source)
{
    m_timeSource = source ? std::move(source) : std::function<TDateTime()>(&DateTimeConv::now);
    showTime();
}

void TClock::tick()
{
    showTime();
    Q_EMIT OnTimer();
}

void TClock::showTime()
{
    // Month names and the time in the language of the screens.
    setText(DateText::format(m_displayFormat, m_timeSource(), FormatSettings(), ScreenDateNames()));
}

void TClock::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        showTime();
    QLabel::changeEvent(event);
}
