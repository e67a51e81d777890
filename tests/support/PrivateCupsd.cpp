// The scheduler's folder tree: cupsd.conf lets anyone on the socket do anything, cups-files.conf keeps
// every path inside the folder, printers.conf lists the queues idle and accepting jobs.
#include "PrivateCupsd.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <sys/stat.h>

namespace {

// start() turns the queues and the backends gathered by addBackend() into folders, scripts and
// configuration files, runs cupsd as a child process and polls for its socket. Backends must be
// added before it, since nothing writes them later. A failure comes back as text, and success also
// sets CUPS_SERVER for the test's process. stop() ends only the child process; the folder goes
// with m_dir.
const QString CupsExec = QStringLiteral("/usr/lib/cups/daemon/cups-exec");

// Read and search for everyone: the scheduler reads its files as its own unprivileged user.
constexpr QFile::Permissions OpenToAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

bool writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    // A short write counts as a failure too, so a cut-off configuration is not handed to cupsd.
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, which suits an error log that cupsd ended too
    // early to make.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray printersConf(const QList<PrivateCupsd::Queue>& queues)
{
    QByteArray text;
    for (const PrivateCupsd::Queue& queue : queues) {
        // The same tag opens and closes the section, so a default queue q1 stands between
        // <DefaultPrinter q1> and </DefaultPrinter>. Name and URI go in unescaped: a line break in
        // either would start a new directive.
        const QByteArray tag = queue.isDefault ? "DefaultPrinter" : "Printer";
        text += "<" + tag + " " + queue.name + ">\nDeviceURI " + queue.deviceUri
            + "\nState Idle\nAccepting Yes\nShared No\n</" + tag + ">\n";
    }
    return text;
}

} // namespace

PrivateCupsd::~PrivateCupsd()
{
    stop();
}

QString PrivateCupsd::outputFolder() const
{
    return m_dir.path() + QStringLiteral("/out");
}

void PrivateCupsd::addBackend(const QString& name, const QByteArray& script)
{
    m_backends.append({ .name = name, .script = script });
}

QString PrivateCupsd::start(const QList<Queue>& queues, bool* skip)
{
    *skip = true;
    const QString cupsd = QStandardPaths::findExecutable(
        QStringLiteral("cupsd"), { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
    // Checked while skip is still true, so a missing program skips the test, whereas every later
    // failure fails it. The helper matters only when there are backends.
    if (cupsd.isEmpty() || (!m_backends.isEmpty() && !QFileInfo(CupsExec).isExecutable()))
        return QStringLiteral("cupsd is not installed");
    *skip = false;

    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder: ") + m_dir.errorString();
    const QString root = m_dir.path();
    // QTemporaryDir makes its folder for the owner alone, and the scheduler's user must pass
    // through it to reach anything below.
    QFile::setPermissions(root, OpenToAll);
    for (const char* sub : { "spool", "tmp", "cache", "state", "out", "bin/backend", "bin/daemon" }) {
        if (!QDir(root).mkpath(QString::fromLatin1(sub)))
            return QStringLiteral("cannot make ") + root + u'/' + QString::fromLatin1(sub);
    }
    // Backends write here as another user. chmod is called directly because QFile's permissions
    // have no sticky bit, which keeps users from removing each other's files.
    if (::chmod(QFile::encodeName(outputFolder()).constData(), 01777) != 0)
        return QStringLiteral("cannot open ") + outputFolder() + QStringLiteral(" to the scheduler");
    // The scheduler starts every backend through its helper in the same folder tree.
    if (!m_backends.isEmpty() && !QFile::link(CupsExec, root + QStringLiteral("/bin/daemon/cups-exec")))
        return QStringLiteral("cannot link ") + CupsExec;
    for (const Backend& backend : m_backends) {
        const QString path = root + QStringLiteral("/bin/backend/") + backend.name;
        // A newly written file has no execute right. With read and execute for everyone, CUPS runs
        // the backend as its unprivileged user; without them it would run it as root.
        if (!writeFile(path, backend.script) || !QFile::setPermissions(path, OpenToAll))
            return QStringLiteral("cannot write the backend ") + path;
    }

    const QByteArray r = QFile::encodeName(root);
    const bool written = writeFile(root + QStringLiteral("/cupsd.conf"),
                             "Listen " + r
                                 + "/cups.sock\nLogLevel warn\n"
                                   "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                   "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
        && writeFile(root + QStringLiteral("/cups-files.conf"),
            "ServerRoot " + r + "\nServerBin " + r + "/bin\nRequestRoot " + r + "/spool\nTempDir " + r
                + "/tmp\nCacheDir " + r + "/cache\nStateDir " + r + "/state\nErrorLog " + r + "/error_log\nAccessLog "
                + r + "/access_log\nPageLog " + r + "/page_log\n")
        && writeFile(root + QStringLiteral("/printers.conf"), printersConf(queues));
    if (!written)
        return QStringLiteral("cannot write the scheduler's configuration in ") + root;

    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // With -f cupsd stays in the foreground. Otherwise it would fork away, m_cupsd would look
    // ended at once, and stop() would have nothing to terminate.
    m_cupsd.start(cupsd,
        { QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"), QStringLiteral("-s"),
            root + QStringLiteral("/cups-files.conf") });
    if (!m_cupsd.waitForStarted())
        return QStringLiteral("cupsd cannot be run: ") + m_cupsd.errorString();
    const QString socket = root + QStringLiteral("/cups.sock");
    QElapsedTimer waited;
    waited.start();
    // waitForFinished is both the 20 ms pause and the way QProcess notices an early end, as no
    // event loop runs here.
    while (!QFileInfo::exists(socket) && m_cupsd.state() != QProcess::NotRunning && waited.elapsed() < 10000)
        m_cupsd.waitForFinished(20);
    // Tested before the socket, because a socket file may be there although the process that made
    // it has ended.
    if (m_cupsd.state() == QProcess::NotRunning) {
        return QStringLiteral("cupsd did not start: ") + QString::fromLocal8Bit(m_cupsd.readAll())
            + QString::fromLocal8Bit(readFile(root + QStringLiteral("/error_log")));
    }
    if (!QFileInfo::exists(socket))
        return QStringLiteral("cupsd made no socket within 10 s");
    // Set only once the socket is there, and needed before the test's first CUPS call, since the
    // client keeps the server it finds first.
    qputenv("CUPS_SERVER", QFile::encodeName(socket));
    return {};
}

void PrivateCupsd::stop()
{
    // The state check lets the destructor follow an explicit stop() without harm.
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        // cupsd gets five seconds to end in order before it is killed; the last wait then collects
        // a killed process.
        if (!m_cupsd.waitForFinished(5000))
            m_cupsd.kill();
        m_cupsd.waitForFinished(2000);
    }
}
