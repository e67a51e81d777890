// The message loop's last guard: an error no window caught is shown and the program goes on; a quiet
// stop shows nothing.
#include "Exceptions.h"
#include "ProgramApplication.h"
#include "ScriptedDialogAnswerer.h"

#include <QTimer>
#include <QtTest>
#include <stdexcept>

// Each row throws one kind of error from a timer, so that it leaves the slot with no handler of
// the test around it and reaches the application object. A second timer shows whether the loop
// still turns, and the answerer's list of requests tells what the user was shown.
class TstProgramGuard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void uncaughtErrorsAreShown_data();
    void uncaughtErrorsAreShown();
};

void TstProgramGuard::uncaughtErrorsAreShown_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown"); // empty: nothing shown
    QTest::newRow("program error") << 0 << "Disk full while writing Kvel.ini";
    QTest::newRow("library error") << 1 << "An unexpected error stopped the last action; it may not be complete.";
    QTest::newRow("quiet stop") << 2 << "";
}

void TstProgramGuard::uncaughtErrorsAreShown()
{
    QFETCH(int, kind);
    QFETCH(QString, shown);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    bool wentOn = false;
    QTimer::singleShot(0, qApp, [kind] {
        if (kind == 0)
            throw Exception(QStringLiteral("Disk full while writing Kvel.ini"));
        // The library's own text must not reach the user: this row expects the general sentence,
        // not "vector::_M_range_check".
        if (kind == 1)
            throw std::runtime_error("vector::_M_range_check");
        throw EAbort();
    });
    // Due after the throwing timer, so it fires only if the loop outlived the error.
    QTimer::singleShot(10, qApp, [&wentOn] { wentOn = true; });
    QTRY_VERIFY(wentOn);
    if (shown.isEmpty()) {
        QCOMPARE(user.requests().size(), 0);
    } else {
        QCOMPARE(user.requests().size(), 1);
        QCOMPARE(user.requests().first().caption, QStringLiteral("Error"));
        QCOMPARE(user.requests().first().text, shown);
    }
}

int main(int argc, char** argv)
{
    // Built by hand because QTEST_MAIN would make one of Qt's own application classes, without the
    // guard tested here.
    ProgramApplication app(argc, argv);
    TstProgramGuard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programguard.moc"
