// Window messages during a unit of work: timers and painting go on, the working window keeps its
// input (its Stop button), and a click or a close anywhere else is dropped, not run later. A unit that
// holds a transaction makes timers and other windows' messages wait until it is over.
#include "PostedInput.h"
#include "WorkEvents.h"
#include "WorkPacer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {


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

// Counts the events of one type a widget receives.
class EventCounter : public QObject {
public:
    EventCounter(QObject* watched, QEvent::Type type)
        : m_type(type)
    {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

constexpr QEvent::Type RefreshMessage = QEvent::Type(2457);

} // namespace

class TstWorkEvents : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void inputReachesOnlyTheWorkingWindow();
    void withoutWorkingWindowNoInputRuns();
    void otherWorkWaitsForTheUnit_data();
    void otherWorkWaitsForTheUnit();
    void pacerPercent_data();
    void pacerPercent();
    void pacerRunsMessages_data();
    void pacerRunsMessages();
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

void TstWorkEvents::otherWorkWaitsForTheUnit_data()
{
    QTest::addColumn<bool>("waits");
    QTest::newRow("runs") << false;
    QTest::newRow("waits") << true;
}

void TstWorkEvents::otherWorkWaitsForTheUnit()
{
    QFETCH(bool, waits);
    Windows w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.other));
    EventCounter otherMessages(&w.other, RefreshMessage);
    EventCounter ownMessages(&w.working, RefreshMessage);
    EventCounter paints(w.stop, QEvent::Paint);
    int saves = 0;
    QTimer autoSave;
    autoSave.setSingleShot(true);
    QObject::connect(&autoSave, &QTimer::timeout, [&saves] { ++saves; });
    {
        WorkEvents unit(&w.working, waits ? WorkEvents::OtherWork::Waits : WorkEvents::OtherWork::Runs);
        autoSave.start(0);
        QCoreApplication::postEvent(&w.other, new QEvent(RefreshMessage));
        QCoreApplication::postEvent(&w.other, new QEvent(RefreshMessage));
        QCoreApplication::postEvent(&w.working, new QEvent(RefreshMessage));
        postClick(w.stop);
        w.stop->setText(QStringLiteral("Stopping"));
        for (int i = 0; i < 5; ++i) {
            QTest::qSleep(5);
            unit.run();
        }
        // The working window is painted and takes its messages and its Stop button in both cases.
        QVERIFY(paints.count > 0);
        QCOMPARE(ownMessages.count, 1);
        QCOMPARE(w.stops, 1);
        QCOMPARE(saves, waits ? 0 : 1);
        QCOMPARE(otherMessages.count, waits ? 0 : 2);
    }
    // The unit is over: what waited runs once, in the next pass of the event loop.
    QTRY_COMPARE(saves, 1);
    QTRY_COMPARE(otherMessages.count, 2);
    QCoreApplication::processEvents();
    QCOMPARE(saves, 1);
    QCOMPARE(otherMessages.count, 2);
    QCOMPARE(ownMessages.count, 1);
}

void TstWorkEvents::pacerPercent_data()
{
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("percent");
    QTest::newRow("nothing to do") << qint64(0) << qint64(0) << 100;
    QTest::newRow("a third, rounded down") << qint64(1) << qint64(3) << 33;
    QTest::newRow("all") << qint64(3) << qint64(3) << 100;
    QTest::newRow("past the end") << qint64(5) << qint64(3) << 100;
    QTest::newRow("2,148 labels x 1,000,000 copies, half") << qint64(1'074'000'000) << qint64(2'148'000'000) << 50;
    QTest::newRow("beyond 32 bits") << qint64(3) * 2'148'000'000'000 << qint64(4) * 2'148'000'000'000 << 75;
}

void TstWorkEvents::pacerPercent()
{
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(int, percent);
    QCOMPARE(WorkPacer::percentOf(done, total), percent);
}

void TstWorkEvents::pacerRunsMessages_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<bool>("runs");
    QTest::newRow("same percent, soon after") << 0 << 0 << false;
    QTest::newRow("the percent moved") << 1 << 0 << true;
    QTest::newRow("same percent, the interval passed") << 0 << int(WorkPacer::IntervalMs + 20) << true;
}

void TstWorkEvents::pacerRunsMessages()
{
    QFETCH(int, percent);
    QFETCH(int, waitMs);
    QFETCH(bool, runs);
    Windows w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.working));
    EventCounter messages(&w.working, RefreshMessage);
    WorkEvents unit(&w.working, WorkEvents::OtherWork::Waits);
    WorkPacer pacer;
    pacer.start(0);
    QCoreApplication::postEvent(&w.working, new QEvent(RefreshMessage));
    QTest::qSleep(waitMs);
    QCOMPARE(pacer.pace(unit, percent), runs);
    QCOMPARE(messages.count, runs ? 1 : 0);
    // Right after a run, the same percent waits for the next interval.
    QVERIFY(!pacer.pace(unit, percent));
}

QTEST_MAIN(TstWorkEvents)
#include "tst_workevents.moc"
