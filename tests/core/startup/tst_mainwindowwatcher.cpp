// The end of the message loop follows the main window: it ends when the window has closed, also when the
// close runs window messages before the window is hidden (its child windows closing one by one), and
// not when the close is refused or the window is only minimised.
#include "RunProgram.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QTimer>
#include <QtTest>

namespace {

class ClosingWindow : public QMainWindow {
public:
    bool refuse = false;
    bool runMessages = false;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (runMessages)
            QCoreApplication::processEvents();
        if (refuse)
            e->ignore();
        else
            QMainWindow::closeEvent(e);
    }
};

// Runs the message loop until it ends or the time is up; true when it ended by itself. The time limit
// leaves with exit(), which, unlike quit(), does not first ask the open windows to close.
bool loopEnds(const std::function<void()>& action, int ms = 1000)
{
    // From a timer, as the end of the session comes from outside: window messages posted during the
    // close are then run by the close's own turn of the loop.
    QTimer::singleShot(20, qApp, action);
    QTimer::singleShot(ms, qApp, [] { QCoreApplication::exit(1); });
    return QCoreApplication::exec() == 0;
}

} // namespace

class TstMainWindowWatcher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // As in the program: only the watcher ends the loop.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void loopFollowsTheWindow_data();
    void loopFollowsTheWindow();
};

void TstMainWindowWatcher::loopFollowsTheWindow_data()
{
    QTest::addColumn<bool>("runMessages");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<bool>("minimiseOnly");
    QTest::addColumn<bool>("ends");
    QTest::newRow("plain close") << false << false << false << true;
    QTest::newRow("close running window messages") << true << false << false << true;
    QTest::newRow("refused close") << false << true << false << false;
    QTest::newRow("refused close running window messages") << true << true << false << false;
    QTest::newRow("minimised") << false << false << true << false;
}

void TstMainWindowWatcher::loopFollowsTheWindow()
{
    QFETCH(bool, runMessages);
    QFETCH(bool, refuse);
    QFETCH(bool, minimiseOnly);
    QFETCH(bool, ends);
    ClosingWindow window;
    window.runMessages = runMessages;
    window.refuse = refuse;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MainWindowWatcher watcher(&window);
    QCOMPARE(loopEnds([&] {
        if (minimiseOnly)
            window.showMinimized();
        else
            window.close();
    }),
             ends);
    QCOMPARE(window.isVisible(), refuse || minimiseOnly);
}

QTEST_MAIN(TstMainWindowWatcher)
#include "tst_mainwindowwatcher.moc"
