// The mail backend of the desktop: xdg-email opens the user's mail program with the message prepared.
// Where no mail program can be reached, the message is saved as an unsent e-mail file in the "Export
// Dir" folder and opened, so the user can still complete and send it.
//
// Hand-over rules:
//  (1) attachments are copied into the staging folder under their names first (MailStaging.h), so the
//      mail program reads them under the names the user sees, whenever it reads them;
//  (2) xdg-email gets --utf8, --subject, --body, --cc, --bcc, --attach and the main recipients as
//      separate arguments, never through a shell;
//  (3) some mail programs keep xdg-email running while the user writes: after a few seconds the
//      hand-over counts as done and the program is left running;
//  (4) exit status 0 is success, 2 "Attachment not found" (11), 5 "Failed to open attachment" (12),
//      1 "General MAPI failure" (2); 3, 4 or no xdg-email at all: the e-mail file; a file that cannot be
//      written is "Not supported" (26).
#pragma once

#include "MailBackend.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>

class XdgEmailBackend : public MailBackend {
public:
    XdgEmailBackend();

    int send(const MailMessage& message) override;

    // How long xdg-email is waited for (rule 3).
    void setWaitMs(int ms) { m_waitMs = ms; }
    // Opens the saved e-mail file (QDesktopServices by default; tests record it instead).
    void setOpener(std::function<void(const QUrl&)> opener) { m_opener = std::move(opener); }
    // The e-mail file written by the last send, if any.
    const QString& lastEmlFile() const { return m_lastEml; }

    // The arguments for xdg-email of a message whose attachments are at `paths`.
    static QStringList arguments(const MailMessage& message, const QStringList& paths);

private:
    int saveEml(const MailMessage& message);

    int m_waitMs = 5000;
    std::function<void(const QUrl&)> m_opener;
    QString m_lastEml;
};
