// Handing a message to the desktop's mail program through xdg-email, or as an e-mail file.
#include "XdgEmailBackend.h"

#include "Dialogs.h"
#include "EmlWriter.h"
#include "MailStaging.h"
#include "ProgramSettings.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

// Delivers a message by staging its attachments, running xdg-email on the copies and translating
// its exit status into a mail result code. When the tool is absent, does not start, or exits with
// a status that maps to UseEmlFile, saveEml writes the same staged message to a file, opens it and
// tells the user where it is. Staging comes first because both routes read the attachments from
// the staged paths.
Q_LOGGING_CATEGORY(lcMail, "kvel.mail")

namespace {

// An internal marker that send turns into a call of saveEml; being negative, it cannot be confused
// with a MailResult code.
constexpr int UseEmlFile = -1;

int resultOfExit(int status)
{
    switch (status) {
    case 0:
        return MailResult::Success;
    case 2:
        return MailResult::AttachmentNotFound;
    case 5:
        return MailResult::AttachmentOpenFailure;
    case 3: // a tool xdg-email needs is missing
    case 4: // no mail program took the message
        return UseEmlFile;
    default:
        return MailResult::Failure;
    }
}

} // namespace

XdgEmailBackend::XdgEmailBackend()
    : m_opener([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
}

// Attachments come from `paths`, not from the message's own list. Subject "Offer" and recipient
// "ann" give --utf8 --subject Offer ann, with the bare addresses last.
QStringList XdgEmailBackend::arguments(const MailMessage& message, const QStringList& paths)
{
    QStringList args{QStringLiteral("--utf8")};
    if (!message.subject.isEmpty())
        args << QStringLiteral("--subject") << message.subject;
    if (!message.body.isEmpty())
        args << QStringLiteral("--body") << message.body;
    for (const QString& cc : message.cc)
        args << QStringLiteral("--cc") << cc.trimmed();
    for (const QString& bcc : message.bcc)
        args << QStringLiteral("--bcc") << bcc.trimmed();
    for (const QString& path : paths)
        args << QStringLiteral("--attach") << path;
    for (const QString& to : message.to) {
        // A recipient is never taken for an option.
        const QString address = to.trimmed();
        if (!address.isEmpty() && !address.startsWith(QLatin1Char('-')))
            args << address;
    }
    return args;
}

int XdgEmailBackend::send(const MailMessage& message)
{
    // Cleared before anything can fail, so lastEmlFile never reports the file of an earlier send.
    m_lastEml.clear();
    QStringList staged;
    // The caller's message is const; this copy has its attachment paths redirected to the staged
    // files, while the display names stay.
    MailMessage stagedMessage = message;
    for (MailAttachment& attachment : stagedMessage.attachments) {
        const MailStaging::Staged copy = MailStaging::stage(attachment.path, attachment.name);
        // One attachment that cannot be staged ends the whole send before any program is started.
        if (copy.error != 0)
            return copy.error;
        attachment.path = copy.path;
        staged.append(copy.path);
    }

    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty())
        return saveEml(stagedMessage);

    // On the heap because the process may outlive this call; each path below either deletes it or
    // leaves that to its finished signal.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments(stagedMessage, staged));
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    if (!process->waitForStarted(5000)) {
        qCWarning(lcMail) << "xdg-email did not start:" << process->errorString();
        delete process;
        return saveEml(stagedMessage);
    }
    // False here means the wait ran out. Deleting the object now would kill the running tool, so
    // it is deleted only when the process finishes, which needs a running event loop.
    if (!process->waitForFinished(m_waitMs)) {
        // Still running while the user writes: the mail program has the message.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return MailResult::Success;
    }
    // A crash has no meaningful exit code and is counted as status 1, which becomes Failure.
    const int status = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : 1;
    delete process;
    const int result = resultOfExit(status);
    if (result == UseEmlFile)
        return saveEml(stagedMessage);
    return result;
}

int XdgEmailBackend::saveEml(const MailMessage& message)
{
    int error = 0;
    const QByteArray eml = EmlMessage(message, QDateTime::currentDateTime(), &error);
    if (error != 0)
        return error;
    const QString folder = Settings().exportDir.isEmpty() ? QDir::homePath() : Settings().exportDir;
    // The subject becomes a file name: "Re: Offer" is saved as "Re_ Offer.eml", and if that
    // exists, as "Re_ Offer (2).eml".
    const QString stem = MailStaging::safeFileName(message.subject.isEmpty() ? QStringLiteral("Message") : message.subject);
    QString name = QDir(folder).filePath(stem + QStringLiteral(".eml"));
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = QDir(folder).filePath(QStringLiteral("%1 (%2).eml").arg(stem).arg(n));
    // QSaveFile writes to a temporary file and puts it under the final name at commit, so a failed
    // write leaves no half-written message there.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(eml) != eml.size() || !file.commit()) {
        qCWarning(lcMail) << "cannot write" << name << file.errorString();
        return MailResult::NotSupported;
    }
    m_lastEml = name;
    if (m_opener)
        m_opener(QUrl::fromLocalFile(name));
    ShowDialog(QCoreApplication::translate("Kvel", "Mail"), QStringLiteral("I"),
        QCoreApplication::translate("Kvel", "No mail program could take the message.") + QLatin1Char('\n')
            + QCoreApplication::translate("Kvel", "It was saved as:") + QLatin1Char('\n') + QDir::toNativeSeparators(name)
            + QLatin1Char('\n') + QCoreApplication::translate("Kvel", "Open it to complete and send it."),
        QString());
    // Saving counts as success, so the caller's Send answers true although no mail program took
    // the message directly.
    return MailResult::Success;
}
