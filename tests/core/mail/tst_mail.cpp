// The mail sender: the message as xdg-email receives it (a fake xdg-email on PATH records its
// arguments and answers with the exit status the test chooses), the result codes and their texts, the
// unsent e-mail file written when no mail program can be reached (read back by python's email parser),
// and the staging folder: a staged attachment outlives Send and goes with the program.
#include "MailStaging.h"
#include "ProgramSettings.h"
#include "ScriptedDialogAnswerer.h"
#include "TMAPIMail.h"
#include "XdgEmailBackend.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <unistd.h>
#include "TestTools.h"

namespace {

// Records each argument on a line of its own, then waits and exits as told.
const char FakeXdgEmail[] = R"(#!/bin/sh
for a in "$@"; do printf '%s\n' "$a" >> "$KVEL_FAKE_MAIL_LOG"; done
printf '%s\n' '--end--' >> "$KVEL_FAKE_MAIL_LOG"
[ -n "$KVEL_FAKE_MAIL_SLEEP" ] && { exec >/dev/null 2>&1; sleep "$KVEL_FAKE_MAIL_SLEEP"; }
exit "${KVEL_FAKE_MAIL_EXIT:-0}"
)";

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray readAll(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TstMail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void messageReachesXdgEmailAsArguments();
    void resultOfEachExitStatus_data();
    void resultOfEachExitStatus();
    void aMailProgramStillRunningHasTheMessage();
    void missingAttachmentFailsBeforeAnyProgram();
    void withoutXdgEmailAnEmailFileIsSaved();
    void anEmailFileThatCannotBeWrittenFails();
    void errorTexts_data();
    void errorTexts();
    void stagedFilesOutliveSendAndGoWithTheProgram();

private:
    QStringList loggedRuns() const;

    QTemporaryDir m_dir;
    QString m_bin; // the fake xdg-email
    QString m_log;
    QString m_attachmentA;
    QString m_attachmentB;
    QByteArray m_path;
    XdgEmailBackend m_backend;
    QList<QUrl> m_opened;
};

void TstMail::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A temporary folder of the test's own, so staging and sweeping touch nothing else.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("tmp"))));
    qputenv("TMPDIR", m_dir.filePath(QStringLiteral("tmp")).toLocal8Bit());
    m_bin = m_dir.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(m_bin));
    writeFile(m_bin + QStringLiteral("/xdg-email"), FakeXdgEmail);
    QVERIFY(QFile::setPermissions(m_bin + QStringLiteral("/xdg-email"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    m_path = qgetenv("PATH");
    qputenv("PATH", m_bin.toLocal8Bit() + ':' + m_path);
    m_log = m_dir.filePath(QStringLiteral("xdg-email.log"));
    qputenv("KVEL_FAKE_MAIL_LOG", m_log.toLocal8Bit());

    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("a"))));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("b"))));
    m_attachmentA = m_dir.filePath(QStringLiteral("a/items.pdf"));
    m_attachmentB = m_dir.filePath(QStringLiteral("b/items.pdf"));
    writeFile(m_attachmentA, QByteArray("%PDF-1.4 first report\n") + QByteArray(3000, '\x01'));
    writeFile(m_attachmentB, QByteArray("%PDF-1.4 second report\n"));

    m_backend.setWaitMs(5000);
    m_backend.setOpener([this](const QUrl& url) { m_opened.append(url); });
    TMAPIMail::SetBackend(&m_backend);
}

void TstMail::init()
{
    QFile::remove(m_log);
    qunsetenv("KVEL_FAKE_MAIL_EXIT");
    qunsetenv("KVEL_FAKE_MAIL_SLEEP");
    m_opened.clear();
    Settings().exportDir = m_dir.filePath(QStringLiteral("export"));
    QDir().mkpath(Settings().exportDir);
}

void TstMail::cleanup()
{
    qputenv("PATH", m_bin.toLocal8Bit() + ':' + m_path);
}

// The arguments of each run of the fake, one list per run.
QStringList TstMail::loggedRuns() const
{
    QStringList runs;
    QStringList current;
    for (const QString& line : QString::fromUtf8(readAll(m_log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line == QLatin1String("--end--")) {
            runs.append(current.join(QLatin1Char('|')));
            current.clear();
        } else {
            current.append(line);
        }
    }
    return runs;
}

// Recipients by their prefixes in any case, the body and subject as arguments of their own, and two
// attachments of one file name, the second named by its own file name: each staged in a folder of its
// own with the bytes of its original.
void TstMail::messageReachesXdgEmailAsArguments()
{
    TMAPIMail mail;
    mail.Subject = QStringLiteral("KVEL Item List; \"$(rm -rf ~)\"");
    mail.Body = QStringLiteral("Prix à jour\nLine two");
    mail.Recipients = QStringList{QStringLiteral("shop@example.com"), QStringLiteral("cc:boss@example.com"),
        QStringLiteral("BCC:audit@example.com"), QStringLiteral("Cc:second@example.com"), QStringLiteral("--attach=/etc/passwd")};
    mail.Attachments = QStringList{m_attachmentA, m_attachmentB};
    mail.AttachmentNames = QStringList{QStringLiteral("items.pdf")};
    QVERIFY(mail.Send());
    QCOMPARE(mail.LastError(), 0);

    const QStringList runs = loggedRuns();
    QCOMPARE(runs.size(), 1);
    const QStringList args = runs.first().split(QLatin1Char('|'));
    const int body = int(args.indexOf(QStringLiteral("--body")));
    QVERIFY(body > 0);
    // The body's line break made two log lines; put it back together.
    QStringList joined = args.mid(0, body + 1);
    joined.append(args.at(body + 1) + QLatin1Char('\n') + args.at(body + 2));
    joined += args.mid(body + 3);
    const QString stageA = joined.at(joined.indexOf(QStringLiteral("--attach")) + 1);
    const QString stageB = joined.at(joined.lastIndexOf(QStringLiteral("--attach")) + 1);
    QCOMPARE(joined, (QStringList{"--utf8", "--subject", mail.Subject, "--body", mail.Body, "--cc", "boss@example.com",
                          "--cc", "second@example.com", "--bcc", "audit@example.com", "--attach", stageA, "--attach", stageB,
                          "shop@example.com"}));
    QVERIFY(stageA.startsWith(MailStaging::folder() + QLatin1Char('/')));
    QCOMPARE(QFileInfo(stageA).fileName(), QStringLiteral("items.pdf"));
    QCOMPARE(QFileInfo(stageB).fileName(), QStringLiteral("items.pdf"));
    QVERIFY(QFileInfo(stageA).path() != QFileInfo(stageB).path());
    QCOMPARE(readAll(stageA), readAll(m_attachmentA));
    QCOMPARE(readAll(stageB), readAll(m_attachmentB));
    QCOMPARE(QFile::permissions(MailStaging::folder()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

    // No recipient: the message still goes to the mail program, where the user addresses it.
    QFile::remove(m_log);
    TMAPIMail bare;
    bare.Subject = QStringLiteral("Report");
    QVERIFY(bare.Send());
    QCOMPARE(loggedRuns(), QStringList{QStringLiteral("--utf8|--subject|Report")});
}

void TstMail::resultOfEachExitStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("emlFile");
    QTest::newRow("0 success") << 0 << true << 0 << false;
    QTest::newRow("1 syntax") << 1 << false << 2 << false;
    QTest::newRow("2 file missing") << 2 << false << 11 << false;
    QTest::newRow("5 no permission") << 5 << false << 12 << false;
    QTest::newRow("3 tool missing: the file") << 3 << true << 0 << true;
    QTest::newRow("4 action failed: the file") << 4 << true << 0 << true;
    QTest::newRow("9 anything else") << 9 << false << 2 << false;
}

void TstMail::resultOfEachExitStatus()
{
    QFETCH(int, status);
    QFETCH(bool, sent);
    QFETCH(int, code);
    QFETCH(bool, emlFile);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    qputenv("KVEL_FAKE_MAIL_EXIT", QByteArray::number(status));
    TMAPIMail mail;
    mail.Subject = QStringLiteral("Status %1").arg(status);
    mail.Attachments = QStringList{m_attachmentA};
    QCOMPARE(mail.Send(), sent);
    QCOMPARE(mail.LastError(), code);
    QCOMPARE(loggedRuns().size(), 1);
    QCOMPARE(QFileInfo::exists(m_backend.lastEmlFile()), emlFile);
    QCOMPARE(m_opened.size(), emlFile ? 1 : 0);
    QCOMPARE(user.requests().size(), emlFile ? 1 : 0);
}

void TstMail::aMailProgramStillRunningHasTheMessage()
{
    qputenv("KVEL_FAKE_MAIL_SLEEP", "10");
    qputenv("KVEL_FAKE_MAIL_EXIT", "4");
    m_backend.setWaitMs(300);
    TMAPIMail mail;
    mail.Subject = QStringLiteral("Composing");
    const bool sent = mail.Send();
    m_backend.setWaitMs(5000);
    QVERIFY(sent);
    QCOMPARE(mail.LastError(), 0);
    QVERIFY(m_backend.lastEmlFile().isEmpty());
}

void TstMail::missingAttachmentFailsBeforeAnyProgram()
{
    TMAPIMail mail;
    mail.Attachments = QStringList{m_dir.filePath(QStringLiteral("gone.pdf"))};
    QVERIFY(!mail.Send());
    QCOMPARE(mail.LastError(), 11);
    QCOMPARE(loggedRuns().size(), 0);
}

// No xdg-email at all: the message becomes an unsent e-mail file in "Export Dir", opened for the user,
// who is told where it is. Python's email parser reads it as a mail program would.
void TstMail::withoutXdgEmailAnEmailFileIsSaved()
{
    const QString emptyBin = m_dir.filePath(QStringLiteral("empty-bin"));
    QDir().mkpath(emptyBin);
    qputenv("PATH", emptyBin.toLocal8Bit());
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    TMAPIMail mail;
    mail.Subject = QStringLiteral("Liste des articles d'été — semaine 12 avec un titre assez long pour deux mots");
    mail.Body = QStringLiteral("Voici le rapport.\nBonne journée");
    mail.Recipients = QStringList{QStringLiteral("shop@example.com"), QStringLiteral("cc:boss@example.com\r\nBcc: spy@example.com")};
    mail.Attachments = QStringList{m_attachmentA, m_attachmentB};
    mail.AttachmentNames = QStringList{QStringLiteral("Liste d'été.pdf")};
    QVERIFY(mail.Send());
    QCOMPARE(mail.LastError(), 0);
    const QString eml = m_backend.lastEmlFile();
    QCOMPARE(QFileInfo(eml).dir().absolutePath(), QDir(Settings().exportDir).absolutePath());
    QCOMPARE(QFileInfo(eml).suffix(), QStringLiteral("eml"));
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(eml)});
    QCOMPARE(user.requests().size(), 1);
    QVERIFY(user.requests().first().text.contains(QDir::toNativeSeparators(eml)));

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {TestTools::sourcePath("/tests/core/mail/reademl.py"), eml});
    QVERIFY(python.waitForFinished(60000));
    QCOMPARE(python.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines, (QStringList{
                        "X-Unsent: 1",
                        "Subject: " + mail.Subject,
                        "To: shop@example.com",
                        "Cc: boss@example.com",
                        "Bcc: ",
                        "body: 'Voici le rapport.\\nBonne journée'",
                        "attachment: Liste d'été.pdf application/pdf " + QString::fromLatin1(sha256(readAll(m_attachmentA))),
                        "attachment: items.pdf application/pdf " + QString::fromLatin1(sha256(readAll(m_attachmentB))),
                    }));

    // The line break inside a recipient never made a header of its own.
    QVERIFY(!readAll(eml).contains("\r\nBcc:"));
    QVERIFY(!readAll(eml).contains("\nBcc:"));

    // A second message of the same subject does not replace the first file.
    QVERIFY(mail.Send());
    QVERIFY(m_backend.lastEmlFile() != eml);
    QVERIFY(QFileInfo::exists(eml));
}

void TstMail::anEmailFileThatCannotBeWrittenFails()
{
    qputenv("PATH", m_dir.filePath(QStringLiteral("empty-bin")).toLocal8Bit());
    Settings().exportDir = m_dir.filePath(QStringLiteral("no such folder"));
    TMAPIMail mail;
    mail.Subject = QStringLiteral("Unwritable");
    QVERIFY(!mail.Send());
    QCOMPARE(mail.LastError(), 26);
    QVERIFY(m_opened.isEmpty());
}

void TstMail::errorTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1 << "User cancelled request";
    QTest::newRow("2") << 2 << "General MAPI failure";
    QTest::newRow("7 has none") << 7 << "Unknown Error Code: 7";
    QTest::newRow("11") << 11 << "Attachment not found";
    QTest::newRow("18") << 18 << "Text too large.";
    QTest::newRow("26") << 26 << "Not supported";
    QTest::newRow("27") << 27 << "Unknown Error Code: 27";
    QTest::newRow("negative") << -3 << "Unknown Error Code: -3";
}

void TstMail::errorTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(TMAPIMail::ErrorText(code), text);
}

// A program run sends an attachment and ends: the staged copy was there after Send and is gone after
// the run. The folder of a run that ended without removing it is swept; a running one's is kept.
void TstMail::stagedFilesOutliveSendAndGoWithTheProgram()
{
    QProcess helper;
    helper.start(TestTools::binaryPath("/bin/mail_helper"), {m_attachmentA});
    QVERIFY(helper.waitForFinished(60000));
    // After Send, the run still had its staged copy.
    QCOMPARE(helper.readAllStandardOutput(), QByteArray("sent, staged copy there\n"));
    const QStringList args = loggedRuns().value(0).split(QLatin1Char('|'));
    const QString staged = args.value(args.indexOf(QStringLiteral("--attach")) + 1);
    QVERIFY(staged.endsWith(QStringLiteral("/KVEL Item List.pdf")));
    const QString runFolder = QFileInfo(QFileInfo(staged).absolutePath()).absolutePath();
    QVERIFY(QFileInfo(runFolder).fileName().startsWith(QStringLiteral("kvel-mail-")));
    QVERIFY(!QFileInfo::exists(runFolder));

    // Leftovers: a folder of a process that no longer runs goes, one of a running process stays.
    const QDir temp(m_dir.filePath(QStringLiteral("tmp")));
    qint64 dead = 4194000;
    while (::kill(pid_t(dead), 0) == 0)
        ++dead;
    const QString leftover = temp.filePath(QStringLiteral("kvel-mail-%1").arg(dead));
    const QString running = temp.filePath(QStringLiteral("kvel-mail-%1").arg(::getppid()));
    QVERIFY(QDir().mkpath(leftover + QStringLiteral("/1")));
    writeFile(leftover + QStringLiteral("/1/old.pdf"), "old");
    QVERIFY(QDir().mkpath(running));
    MailStaging::SweepMailStaging();
    QVERIFY(!QFileInfo::exists(leftover));
    QVERIFY(QFileInfo::exists(running));
    QVERIFY(QFileInfo::exists(MailStaging::folder()));
}

QTEST_GUILESS_MAIN(TstMail)
#include "tst_mail.moc"
