// A program run of its own for the mail test: sends one message with an attachment through xdg-email
// (the test's fake, on PATH), says whether the staged copy is still there after Send, and ends; the test
// then checks that the copy went with the program.
#include "MailStaging.h"
#include "TMAPIMail.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    TMAPIMail mail;
    mail.Subject = QStringLiteral("KVEL Item List");
    mail.Attachments = QStringList{app.arguments().at(1)};
    mail.AttachmentNames = QStringList{QStringLiteral("KVEL Item List.pdf")};
    const bool sent = mail.Send();
    QDirIterator files(MailStaging::folder(), {QStringLiteral("KVEL Item List.pdf")}, QDir::Files, QDirIterator::Subdirectories);
    QTextStream out(stdout);
    out << (sent ? "sent" : "failed") << (files.hasNext() ? ", staged copy there" : ", no staged copy") << '\n';
    return sent ? 0 : 1;
}
