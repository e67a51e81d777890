// What reaches the desktop's mail program: one message, prepared for the user to complete and send.
// TMAPIMail hands it to a backend; the program's backend is xdg-email (XdgEmailBackend.h), tests fake it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct MailAttachment {
    QString path; // the file to attach
    QString name; // the name it appears under
};

struct MailMessage {
    QString subject;
    QString body;
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QList<MailAttachment> attachments;
    bool editDialog = true; // the mail program shows the message for editing
};

// Mail result codes, as the program has always numbered them.
namespace MailResult {
inline constexpr int Success = 0;
inline constexpr int UserAbort = 1;
inline constexpr int Failure = 2;
inline constexpr int AttachmentNotFound = 11;
inline constexpr int AttachmentOpenFailure = 12;
inline constexpr int AttachmentWriteFailure = 13;
inline constexpr int NotSupported = 26;
} // namespace MailResult

class MailBackend {
public:
    virtual ~MailBackend();
    // Hands the message on and answers a result code (MailResult).
    virtual int send(const MailMessage& message) = 0;
};
