// The clock of the main window's status bar: a centred label that shows the current date and time in its
// display format, read again on every tick of its timer.
#pragma once

#include "dUtils06.h"

#include <QLabel>
#include <QTimer>
#include <functional>

class TClock : public QLabel {
    Q_OBJECT
public:
    explicit TClock(QWidget* parent = nullptr);

    // Milliseconds between ticks; 0 stops the clock.
    quint16 Interval() const { return m_interval; }
    void setInterval(quint16 milliseconds);

    // The program's date-time notation ("h:nn ampm", "dd/mmm/yyyy h:nn ampm"); a different format shows at once.
    const QString& DisplayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format);

    // Where the clock reads the time; the system clock unless a test sets another.
    void setTimeSource(std::function<TDateTime()> source);

    // Shows the time and signals OnTimer, as a tick does.
    void tick();

Q_SIGNALS:
    void OnTimer();

protected:
    void changeEvent(QEvent* event) override;

private:
    void showTime();

    QTimer m_timer;
    quint16 m_interval = 1000;
    QString m_displayFormat = QStringLiteral("h:nn ampm");
    std::function<TDateTime()> m_timeSource;
};
