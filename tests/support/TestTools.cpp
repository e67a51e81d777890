// Runs the tests' independent readers; see TestTools.h.
#include "TestTools.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace TestTools {

// External programs go through run(), which finds the program, feeds it, waits for it and sorts
// the outcome into a ToolRun: not found, not started, timed out, crashed, non-zero exit or ok.
// python() only puts the script text in front of the arguments. exitCode stays -1 unless the
// program ended by itself.
QString find(const QString& program)
{
    if (program.contains(u'/'))
        return QFileInfo(program).isExecutable() ? program : QString();
    // Asked before PATH, so that another python3 standing earlier there, such as a virtual
    // environment's, is not taken.
    if (program == QLatin1String("python3") && QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
        return QStringLiteral("/usr/bin/python3");
    QString path = QStandardPaths::findExecutable(program);
    // An ordinary user's PATH often lacks the sbin folders; given a list, findExecutable searches
    // only that list.
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(program, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return path;
}

QString sourcePath(const char* relative)
{
    return QStringLiteral(KVEL_SOURCE_DIR) + QString::fromUtf8(relative);
}

QString binaryPath(const char* relative)
{
    return QStringLiteral(KVEL_BINARY_DIR) + QString::fromUtf8(relative);
}

QString notInstalled(const QString& program)
{
    return program + QStringLiteral(" is not installed (tools/install-deps.sh --tests installs it)");
}

ToolRun run(const QString& program, const QStringList& arguments, const QByteArray& input,
            const QProcessEnvironment& environment, int timeoutMs)
{
    ToolRun r;
    const QString path = find(program);
    if (path.isEmpty()) {
        r.failure = notInstalled(program);
        return r;
    }
    QProcess p;
    if (!environment.isEmpty())
        p.setProcessEnvironment(environment);
    p.start(path, arguments);
    if (!p.waitForStarted(30000)) {
        r.failure = program + QStringLiteral(" could not be started: ") + p.errorString();
        return r;
    }
    if (!input.isEmpty())
        p.write(input);
    // Sends end of file even when there is no input; a program reading to the end of its input
    // would otherwise hang until the timeout.
    p.closeWriteChannel();
    const bool finished = p.waitForFinished(timeoutMs);
    // Read before the outcome is judged, so a run that timed out still keeps what it had written
    // by then.
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    const QString said = QString::fromLocal8Bit(r.err).trimmed();
    if (!finished) {
        p.kill();
        p.waitForFinished(5000);
        r.failure = QStringLiteral("%1 did not finish within %2 s").arg(program).arg(timeoutMs / 1000);
    } else if (p.exitStatus() != QProcess::NormalExit) {
        r.failure = program + QStringLiteral(" crashed: ") + said;
    } else if (p.exitCode() != 0) {
        r.exitCode = p.exitCode();
        r.failure = QStringLiteral("%1 ended with exit code %2: %3").arg(program).arg(p.exitCode()).arg(said);
    } else {
        r.exitCode = 0;
        r.ok = true;
    }
    return r;
}

ToolRun python(const QString& script, const QStringList& arguments, const QByteArray& input)
{
    return run(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + arguments, input);
}

}  // namespace TestTools
