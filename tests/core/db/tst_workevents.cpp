// Window messages during a unit of work: timers and painting go on, the working window keeps its
// input (its Stop button), and a click or a close anywhere else is dropped, not run later.
#include "WorkEvents.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A click posted to a button as the window system delivers it: press and release at its centre.
void postClick(QPushButton* button)
{
    const QPointF at = QPointF(button->rect().center());
    const QPointF global = QPointF(button->mapToGlobal(button->rect().center()));
    QCoreApplication::postEvent(
        button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, {}));
    QCoreApplication::postEvent(
        button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, {}));
}

struct Windows {
    QWidget working;
    QPushButton* stop = new QPushButton(QStringLiteral("Stop"), &working);
    QWidget other;
    QPushButton* start = new QPushButton(QStringLiteral("Start"), &other);
    int stops = 0;
    int starts = 0;

    Windows()
    {
        for (QWidget* w : { &working, &other }) {
            w->resize(200, 100);
            w->show();
        }
        stop->resize(100, 30);
        start->resize(100, 30);
        QObject::connect(stop, &QPushButton::clicked, [this] { ++stops; });
        QObject::connect(start, &QPushButton::clicked, [this] { ++starts; });
    }
};

} // namespace

class TstWorkEvents : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void inputReachesOnlyTheWorkingWindow();
    void withoutWorkingWindowNoInputRuns();
};

void TstWorkEvents::inputReachesOnlyTheWorkingWindow()
{
    Windows w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.other));
    bool timerRan = false;
    QTimer::singleShot(0, [&timerRan] { timerRan = true; });
    postClick(w.start);
    postClick(w.stop);
    QCoreApplication::postEvent(&w.other, new QCloseEvent);

    WorkEvents(&w.working).run();
    QVERIFY(timerRan);
    QCOMPARE(w.stops, 1);
    QCOMPARE(w.starts, 0);
    QVERIFY(w.other.isVisible());

    // The work is over: what was dropped does not come back, and input reaches every window again.
    QCoreApplication::processEvents();
    QCOMPARE(w.starts, 0);
    postClick(w.start);
    QCoreApplication::processEvents();
    QCOMPARE(w.starts, 1);
}

void TstWorkEvents::withoutWorkingWindowNoInputRuns()
{
    Windows w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.other));
    bool timerRan = false;
    QTimer::singleShot(0, [&timerRan] { timerRan = true; });
    postClick(w.start);
    postClick(w.stop);
    WorkEvents().run();
    QVERIFY(timerRan);
    QCOMPARE(w.stops + w.starts, 0);
}

QTEST_MAIN(TstWorkEvents)
#include "tst_workevents.moc"
