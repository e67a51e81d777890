// The killed-workstation tests' one loop: a workstation (usually the test executable itself started
// with "--worker" or an environment variable, or a small program beside it) is started, watched until
// it tells that it has got somewhere or the database shows it, killed with SIGKILL at a random moment
// after that, and the test then checks the data it left; the next run starts another.
//
//     KilledChildRuns runs;                       // prints its seed; KVEL_SEED replays it
//     for (int run = 1; run <= 8; ++run) {
//         KilledChild child;
//         QVERIFY2(child.start(QCoreApplication::applicationFilePath(), {"--worker", ...}), child.told());
//         QVERIFY2(child.waitForOutput("posted 3\n"), child.told());
//         QVERIFY(child.killAfter(runs.ms(0, 600)));
//         ... the checks of what it left ...
//     }
//
// The helpers answer true or false and leave the QVERIFY to the test function, so that a failure
// names the test's own line.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

// The random moments of a test's kills, from one seed: $KVEL_SEED when set (to replay a failed run),
// otherwise a fresh one. The seed is printed when the runs begin.
class KilledChildRuns {
public:
    KilledChildRuns();

    quint32 seed() const { return m_seed; }
    QRandomGenerator& random() { return m_random; }

    // A whole number from low to high, both included.
    int between(int low, int high);
    // A pause of low to high milliseconds (or microseconds), both included.
    std::chrono::microseconds ms(int low, int high);
    std::chrono::microseconds us(int low, int high);

private:
    quint32 m_seed;
    QRandomGenerator m_random;
};

// One workstation of one run. Whatever it writes on its standard output is kept (read while the test
// waits, so that a talkative child never blocks on a full pipe); its errors are kept apart or passed on
// to the test's own. A child still running when this is destroyed is killed.
class KilledChild {
public:
    KilledChild() = default;
    KilledChild(const KilledChild&) = delete;
    KilledChild& operator=(const KilledChild&) = delete;
    ~KilledChild();

    // Set before start(): variables added to the test's environment; the child's errors shown with
    // the test's own rather than kept for told().
    KilledChild& setEnvironment(const QMap<QString, QString>& variables);
    KilledChild& forwardErrors();

    bool start(const QString& program, const QStringList& arguments = {});

    // Reads the child's output until it holds mark; false when the child ended or the time ran out first.
    bool waitForOutput(const QByteArray& mark, std::chrono::milliseconds timeout = std::chrono::minutes(2));
    // Asks reached() every 20 ms, reading the output meanwhile, until it answers true; false when the
    // time ran out first.
    bool waitUntil(const std::function<bool()>& reached, std::chrono::milliseconds timeout = std::chrono::minutes(2));
    // Lets the child finish on its own; false when the time ran out first.
    bool waitForFinished(std::chrono::milliseconds timeout = std::chrono::minutes(5));

    // Waits the pause (reading the output), sends SIGKILL and waits for the end. True when the kill
    // ended the child: it was still running and died of the signal.
    bool killAfter(std::chrono::microseconds pause);
    // Waits the pause and sends SIGKILL to a child that may have ended on its own; true once it is gone.
    bool stopAfter(std::chrono::microseconds pause);

    // Everything the child wrote on its standard output, read to the end once it is gone.
    const QByteArray& said();
    qsizetype count(const QByteArray& word) { return said().count(word); }
    // The output and the errors kept and how the child ended, for a failure's message (valid until the
    // next call).
    const char* told();

    QProcess& process() { return m_process; }

private:
    void readOutput();
    void pause(std::chrono::microseconds duration);
    bool sendKill(std::chrono::microseconds pause);

    QProcess m_process;
    QMap<QString, QString> m_environment;
    bool m_forwardErrors = false;
    QByteArray m_said;
    QByteArray m_errors;
    QByteArray m_told;
};
