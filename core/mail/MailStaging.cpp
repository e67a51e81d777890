// The attachment staging folder of a program run.
#include "MailStaging.h"

#include "MailBackend.h"
#include "dUtils06.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <signal.h>
#include <unistd.h>

namespace {

// Copies attachments into a folder named after this process's id and clears such folders away
// again. A call to stage checks and opens the source first, then asks ensureFolder for the folder,
// which sweeps stale folders, creates its own and registers removeAll before any copy is written.
// The folder name is the only link between runs: the sweep reads the process id back out of it.
const QLatin1String Prefix("kvel-mail-");

// Signal 0 delivers nothing and just tests whether the process exists; EPERM means it exists but
// belongs to another user. Ids of 0 and below are refused first because kill would take them for
// process groups.
bool processRuns(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

QString ensureFolder()
{
    // Remembered only after every check has passed, and tested against the disk on each call, so a
    // folder deleted during the run is made again.
    static QString made;
    if (!made.isEmpty() && QFileInfo::exists(made))
        return made;
    MailStaging::SweepMailStaging();
    const QString path = QDir(GetTempDirectory()).filePath(Prefix + QString::number(QCoreApplication::applicationPid()));
    QDir().mkpath(path);
    // Only a real folder of this user: never one that someone else left in the shared temporary folder.
    const QFileInfo info(path);
    if (!info.isDir() || info.isSymLink() || info.ownerId() != ::getuid())
        return QString();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The static makes the registration happen once, even if the folder is made again. With an
    // application object the removal runs as that object is destroyed, otherwise at process exit.
    static const bool cleanupRegistered = [] {
        if (QCoreApplication::instance())
            qAddPostRoutine(MailStaging::removeAll);
        else
            std::atexit(MailStaging::removeAll);
        return true;
    }();
    Q_UNUSED(cleanupRegistered);
    made = path;
    return made;
}

} // namespace

namespace MailStaging {

QString folder()
{
    return ensureFolder();
}

QString safeFileName(const QString& name)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString safe = name;
    safe.replace(unsafe, QStringLiteral("_"));
    // These three names would not give a usable file inside the subfolder; other names keep their
    // length, as in "a/b:c" becoming "a_b_c".
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        safe = QStringLiteral("attachment");
    return safe;
}

Staged stage(const QString& path, const QString& name)
{
    const QFileInfo source(path);
    if (!source.exists() || !source.isFile())
        return {.path = {}, .error = MailResult::AttachmentNotFound};
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {.path = {}, .error = MailResult::AttachmentOpenFailure};
    const QString folder = ensureFolder();
    if (folder.isEmpty())
        return {.path = {}, .error = MailResult::AttachmentWriteFailure};
    const QDir root(folder);
    static int counter = 0;
    QString sub;
    // A folder left by an earlier process with the same id is reused, so numbers already there are
    // skipped: with "1" and "2" present, the first copy goes into "3".
    do {
        sub = QString::number(++counter);
    } while (root.exists(sub));
    if (!root.mkdir(sub))
        return {.path = {}, .error = MailResult::AttachmentWriteFailure};
    const QString target = root.filePath(sub + QLatin1Char('/') + safeFileName(name));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return {.path = {}, .error = MailResult::AttachmentWriteFailure};
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        if (block.isEmpty() && in.error() != QFileDevice::NoError)
            return {.path = {}, .error = MailResult::AttachmentOpenFailure};
        if (out.write(block) != block.size())
            return {.path = {}, .error = MailResult::AttachmentWriteFailure};
    }
    // Flushing here reports a write error that would otherwise surface only when the file closes,
    // after success was answered.
    if (!out.flush())
        return {.path = {}, .error = MailResult::AttachmentWriteFailure};
    return {.path = target, .error = 0};
}

void removeAll()
{
    const QString path = QDir(GetTempDirectory()).filePath(Prefix + QString::number(QCoreApplication::applicationPid()));
    if (QFileInfo::exists(path))
        QDir(path).removeRecursively();
}

void SweepMailStaging()
{
    const QDir temp(GetTempDirectory());
    const qint64 self = QCoreApplication::applicationPid();
    for (const QString& name : temp.entryList({Prefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        // "kvel-mail-4321" gives 4321; a name whose rest is no number, such as "kvel-mail-old", is
        // left alone.
        const qint64 pid = name.mid(Prefix.size()).toLongLong(&ok);
        if (!ok || pid == self || processRuns(pid))
            continue;
        QDir(temp.filePath(name)).removeRecursively();
    }
}

} // namespace MailStaging
