// See KilledChildRuns.h.
#include "KilledChildRuns.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtGlobal>
#include <algorithm>
#include <csignal>

using namespace std::chrono;

// Kill moments come from one seeded generator, so a replay needs the same seed and also the same
// order of calls. A child is set up, started, watched and killed; the waits move its pipes into
// m_said and m_errors as they go, and judge success from that text and the process state.
// killAfter and stopAfter both go through sendKill and differ only in what they accept as success.
KilledChildRuns::KilledChildRuns()
    : m_seed(qEnvironmentVariableIsSet("KVEL_SEED") ? quint32(qEnvironmentVariable("KVEL_SEED").toUInt())
                                                    : QRandomGenerator::global()->generate())
    , m_random(m_seed)
{
    qInfo("kill moments: seed %u (KVEL_SEED=%u replays them)", m_seed, m_seed);
}

int KilledChildRuns::between(int low, int high)
{
    // bounded() leaves out its upper limit, hence the one added: between(0, 600) draws from
    // bounded(601), which gives 0 to 600. low must not exceed high, because a negative difference
    // wraps around as unsigned.
    return low + int(m_random.bounded(quint32(high - low) + 1));
}

microseconds KilledChildRuns::ms(int low, int high)
{
    return milliseconds(between(low, high));
}

microseconds KilledChildRuns::us(int low, int high)
{
    return microseconds(between(low, high));
}

KilledChild::~KilledChild()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

KilledChild& KilledChild::setEnvironment(const QMap<QString, QString>& variables)
{
    m_environment = variables;
    return *this;
}

KilledChild& KilledChild::forwardErrors()
{
    m_forwardErrors = true;
    return *this;
}

bool KilledChild::start(const QString& program, const QStringList& arguments)
{
    if (!m_environment.isEmpty()) {
        // setProcessEnvironment replaces the whole environment, so the variables are laid over a
        // copy of the test's own; without it the child would lose PATH and the rest.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = m_environment.cbegin(); it != m_environment.cend(); ++it)
            env.insert(it.key(), it.value());
        m_process.setProcessEnvironment(env);
    }
    m_process.setProcessChannelMode(m_forwardErrors ? QProcess::ForwardedErrorChannel : QProcess::SeparateChannels);
    m_process.start(program, arguments);
    return m_process.waitForStarted();
}

void KilledChild::readOutput()
{
    m_said += m_process.readAllStandardOutput();
    if (!m_forwardErrors)
        m_errors += m_process.readAllStandardError();
}

bool KilledChild::waitForOutput(const QByteArray& mark, milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    readOutput();
    // The mark is sought in everything said since the start, so one that came before this call
    // answers at once.
    while (!m_said.contains(mark) && m_process.state() == QProcess::Running && !deadline.hasExpired()) {
        m_process.waitForReadyRead(100);
        readOutput();
    }
    readOutput();
    return m_said.contains(mark);
}

bool KilledChild::waitUntil(const std::function<bool()>& reached, milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    // The condition is asked before the deadline is looked at, so it gets at least one try even
    // with a timeout of zero.
    while (!reached()) {
        if (deadline.hasExpired())
            return false;
        pause(milliseconds(20));
    }
    return true;
}

bool KilledChild::waitForFinished(milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    while (m_process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        // Slices of at most a second keep the pipes being emptied: with five minutes left it waits
        // 1000 ms, with 250 ms left it waits 250.
        m_process.waitForFinished(int(std::clamp<qint64>(deadline.remainingTime(), 1, 1000)));
        readOutput();
    }
    readOutput();
    return m_process.state() == QProcess::NotRunning;
}

// The output is read while waiting; the last part of a pause shorter than a millisecond is slept.
void KilledChild::pause(microseconds duration)
{
    const auto end = steady_clock::now() + duration;
    for (;;) {
        const auto left = duration_cast<microseconds>(end - steady_clock::now());
        if (left <= microseconds(0))
            return;
        // On an ended child waitForReadyRead would return at once and the loop would spin, so the
        // whole rest is slept instead.
        if (left < milliseconds(1) || m_process.state() != QProcess::Running) {
            QThread::usleep(quint64(left.count()));
            return;
        }
        m_process.waitForReadyRead(int(duration_cast<milliseconds>(left).count()));
        readOutput();
    }
}

bool KilledChild::sendKill(microseconds duration)
{
    pause(duration);
    // Noted before the signal, since the wait below changes the state. It also guards the kill:
    // processId() is 0 for an ended child, and kill(0) would signal the test's own process group.
    const bool running = m_process.state() == QProcess::Running;
    if (running)
        ::kill(pid_t(m_process.processId()), SIGKILL);
    waitForFinished(minutes(1));
    return running;
}

bool KilledChild::killAfter(microseconds duration)
{
    // Running was only what QProcess knew before the signal. A child that had just exited by
    // itself shows a normal exit here, and the answer is false.
    return sendKill(duration) && m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::CrashExit;
}

bool KilledChild::stopAfter(microseconds duration)
{
    sendKill(duration);
    return m_process.state() == QProcess::NotRunning;
}

const QByteArray& KilledChild::said()
{
    readOutput();
    return m_said;
}

const char* KilledChild::told()
{
    readOutput();
    QByteArray& text = m_told;
    text = m_said;
    if (!m_errors.isEmpty())
        text += "\n(errors)\n" + m_errors;
    if (m_process.state() == QProcess::NotRunning)
        text += m_process.exitStatus() == QProcess::CrashExit ? QByteArray("\n(the child died of a signal)")
                                                              : "\n(the child ended with code " + QByteArray::number(m_process.exitCode()) + ')';
    return text.constData();
}
