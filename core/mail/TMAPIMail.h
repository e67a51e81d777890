// TMAPIMail: one e-mail message handed to the desktop's mail program for the user to complete and
// send. A caller fills the properties and calls Send; the component keeps the result code of its last
// send, and ErrorText gives the user's text for any code.
//
// Message rules:
//  (1) a recipient line beginning with "CC:" or "BCC:" (any case) is a copy or blind-copy recipient, the
//      prefix removed; any other line is a main recipient; an empty list still hands the message on;
//  (2) each attachment appears under the line of AttachmentNames with its index, or its own file name
//      when there is none;
//  (3) the mail program always shows the message (with EditDialog off too): nothing is sent unseen.
#pragma once

#include "MailBackend.h"

#include <QObject>
#include <QString>
#include <QStringList>

class TMAPIMail : public QObject {
    Q_OBJECT
public:
    explicit TMAPIMail(QObject* parent = nullptr);
    ~TMAPIMail() override;

    QString Subject;
    QString Body;
    QStringList Recipients;
    QStringList Attachments;
    QStringList AttachmentNames;
    bool EditDialog = true;

    // Hands the message to the backend (the installed one, else xdg-email); keeps the result code and
    // answers true when it is 0.
    bool Send();
    int LastError() const { return m_lastError; }

    // The message as the backend receives it (rules 1 and 2).
    MailMessage message() const;

    // The user's text of a result code; "Unknown Error Code: " and the number for a code without one.
    static QString ErrorText(int code);

    // The backend every TMAPIMail uses; nullptr puts xdg-email back. Tests install a fake.
    static void SetBackend(MailBackend* backend);

private:
    int m_lastError = 0;
};
