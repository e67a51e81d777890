// The program as the user starts it: a second start while one runs ends at once without touching its
// program folder, and the end of the session during the log-in ends the program without writing.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include "TestTools.h"

namespace {

const QString Program = TestTools::binaryPath("/bin/KvelLbl");

QProcessEnvironment environment(const QString& home, const QString& runtime)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KVEL_HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

bool waitFor(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QTest::qWait(50);
    }
    return true;
}

} // namespace

class TstProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondStartEndsAndSessionEndSaves();
};

void TstProgram::secondStartEndsAndSessionEndSaves()
{
    QTemporaryDir runtime, first, second;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess running;
    running.setProcessEnvironment(environment(first.path(), runtime.path()));
    running.start(Program, {});
    QVERIFY(running.waitForStarted());
    // The data folder is made before the log-in, whose first question then waits for the user.
    QVERIFY(waitFor([&] { return QFile::exists(first.filePath(QStringLiteral("Dta/Kvel.db"))); }, 20000));
    QTest::qWait(500);
    QCOMPARE(running.state(), QProcess::Running);

    QProcess again;
    again.setProcessEnvironment(environment(second.path(), runtime.path()));
    again.start(Program, {});
    QVERIFY(again.waitForFinished(15000));
    QCOMPARE(again.exitStatus(), QProcess::NormalExit);
    QCOMPARE(again.exitCode(), 0);
    QCOMPARE(QDir(second.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());

    // The first start stands at its log-in questions: the end of the session ends it normally, and
    // with no main window yet nothing is written.
    running.terminate();
    QVERIFY(running.waitForFinished(15000));
    QCOMPARE(running.exitStatus(), QProcess::NormalExit);
    QCOMPARE(running.exitCode(), 0);
    QVERIFY(!QFile::exists(first.filePath(QStringLiteral("Kvel.ini"))));
}

QTEST_GUILESS_MAIN(TstProgram)
#include "tst_program.moc"
