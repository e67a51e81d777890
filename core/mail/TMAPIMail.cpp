// TMAPIMail: the message, its send through the backend, and the result texts.
#include "TMAPIMail.h"

#include "XdgEmailBackend.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <array>

namespace {

// Turns the properties of a TMAPIMail into a MailMessage, passes it to the current backend and
// keeps the code that comes back. Send builds the message afresh each time, so later changes to
// the properties count at the next send. The backend is chosen per call through this one pointer,
// which all TMAPIMail objects share. ErrorText is independent of any send and looks codes up in a
// table by index.
MailBackend* installedBackend = nullptr;

MailBackend& backend()
{
    if (installedBackend)
        return *installedBackend;
    static XdgEmailBackend xdgEmail;
    return xdgEmail;
}

// The texts of codes 1 to 26; 7 has none of its own.
constexpr std::array<const char*, 27> ResultTexts = {
    nullptr,
    QT_TRANSLATE_NOOP("Kvel", "User cancelled request"),
    QT_TRANSLATE_NOOP("Kvel", "General MAPI failure"),
    QT_TRANSLATE_NOOP("Kvel", "Logon failure"),
    QT_TRANSLATE_NOOP("Kvel", "Disk full"),
    QT_TRANSLATE_NOOP("Kvel", "Insufficient memory"),
    QT_TRANSLATE_NOOP("Kvel", "Access denied"),
    nullptr,
    QT_TRANSLATE_NOOP("Kvel", "Too many sessions"),
    QT_TRANSLATE_NOOP("Kvel", "Too many files open"),
    QT_TRANSLATE_NOOP("Kvel", "Too many recipients"),
    QT_TRANSLATE_NOOP("Kvel", "Attachment not found"),
    QT_TRANSLATE_NOOP("Kvel", "Failed to open attachment"),
    QT_TRANSLATE_NOOP("Kvel", "Failed to write attachment"),
    QT_TRANSLATE_NOOP("Kvel", "Unknown recipient"),
    QT_TRANSLATE_NOOP("Kvel", "Invalid recipient type"),
    QT_TRANSLATE_NOOP("Kvel", "No messages"),
    QT_TRANSLATE_NOOP("Kvel", "Invalid message"),
    QT_TRANSLATE_NOOP("Kvel", "Text too large."),
    QT_TRANSLATE_NOOP("Kvel", "Invalid session"),
    QT_TRANSLATE_NOOP("Kvel", "Type not supported"),
    QT_TRANSLATE_NOOP("Kvel", "Ambiguous recipient"),
    QT_TRANSLATE_NOOP("Kvel", "Message in use"),
    QT_TRANSLATE_NOOP("Kvel", "Network failure"),
    QT_TRANSLATE_NOOP("Kvel", "Invalid edit fields"),
    QT_TRANSLATE_NOOP("Kvel", "Invalid recipients"),
    QT_TRANSLATE_NOOP("Kvel", "Not supported"),
};

// Changes the line only on a match, so a caller can try one prefix after another on the same
// string.
bool takePrefix(QString& line, QLatin1String prefix)
{
    if (!line.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    line = line.mid(prefix.size());
    return true;
}

} // namespace

// Defined here, outside the header, so that the abstract class has one source file holding its
// virtual table.
MailBackend::~MailBackend() = default;

TMAPIMail::TMAPIMail(QObject* parent)
    : QObject(parent)
{
}

TMAPIMail::~TMAPIMail() = default;

void TMAPIMail::SetBackend(MailBackend* replacement)
{
    // The pointer is kept without ownership: the replacement must outlive every send made through
    // it, or be taken out with nullptr first.
    installedBackend = replacement;
}

MailMessage TMAPIMail::message() const
{
    MailMessage m;
    m.subject = Subject;
    m.body = Body;
    m.editDialog = EditDialog;
    // Each line is a copy, so cutting the prefix leaves Recipients as the caller filled it. "cc:
    // ann" ends up in the copy list as " ann", its blank still there.
    for (QString line : Recipients) {
        if (takePrefix(line, QLatin1String("CC:")))
            m.cc.append(line);
        else if (takePrefix(line, QLatin1String("BCC:")))
            m.bcc.append(line);
        else
            m.to.append(line);
    }
    for (int i = 0; i < Attachments.size(); ++i) {
        const QString& path = Attachments.at(i);
        // With two attachments and one name, the second takes the file name from its path. A line
        // that is present but empty still counts as the name.
        const QString name = i < AttachmentNames.size() ? AttachmentNames.at(i) : QFileInfo(path).fileName();
        m.attachments.append({.path = path, .name = name});
    }
    return m;
}

bool TMAPIMail::Send()
{
    m_lastError = backend().send(message());
    return m_lastError == MailResult::Success;
}

QString TMAPIMail::ErrorText(int code)
{
    // The range is tested before the cast, since a negative code would become a huge index. Codes
    // 0 and 7 hold nullptr and fall through, so 7 gives "Unknown Error Code: 7".
    if (code >= 0 && code < int(ResultTexts.size()) && ResultTexts.at(std::size_t(code)))
        return QCoreApplication::translate("Kvel", ResultTexts.at(std::size_t(code)));
    return QCoreApplication::translate("Kvel", "Unknown Error Code: ") + QString::number(code);
}
