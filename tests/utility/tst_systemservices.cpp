// Services of the operating system: the single-instance test between real processes, folders and names,
// the version notes of the deliverables, the settings tree that stands for the registry, and the volume
// serial number.
#include "dUtils06.h"

#include <QDir>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QtTest>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>
#include "TestTools.h"

namespace {

// Runs the system services against the live machine and compares them with what libc, getent, stat
// and Qt report. For the single-instance test it starts a helper program several times and reads
// its answers line by line, so that each step is known to be done before the next begins. One
// temporary folder takes the place of the user's runtime folder, another that of the settings
// store. Qt Test calls initTestCase before the other slots, and that is where the runtime folder
// is put into the environment.
const QString Helper = TestTools::binaryPath("/bin/kvel_instance_helper");

// Waits in slices of 200 ms until a whole line is there. On a timeout, or when the process ends
// without one, it returns a null string, so the caller's comparison fails instead of hanging.
QString readLine(QProcess& p, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!p.canReadLine()) {
        // A process can end with its last line still in the buffer, so the buffer is looked at
        // once more before giving up.
        if (timer.elapsed() > timeoutMs || p.state() == QProcess::NotRunning)
            return p.canReadLine() ? QString::fromUtf8(p.readLine()).trimmed() : QString();
        // No event loop runs here; this call is what lets QProcess take in output and notice the
        // exit.
        p.waitForReadyRead(200);
    }
    return QString::fromUtf8(p.readLine()).trimmed();
}

}  // namespace

class TstSystemServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void secondStartBringsTheFirstForward();
    void lockErrorIsNoOtherInstance();
    void tmpFileName();
    void folders_data();
    void folders();
    void names();
    void localAddress();
    void versionNotes_data();
    void versionNotes();
    void registrySubkeys_data();
    void registrySubkeys();
    void volumeSerial();

private:
    // Holds the lock files. The folder is removed with the test object, so it outlasts all helpers
    // started by the slots.
    QTemporaryDir m_runtime;
    QTemporaryDir m_settings;
};

void TstSystemServices::initTestCase()
{
    QVERIFY(m_runtime.isValid() && m_settings.isValid());
    // Set in this process too, because lockErrorIsNoOtherInstance calls the library directly and
    // not through the helper.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void TstSystemServices::secondStartBringsTheFirstForward()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString name = QStringLiteral("KvelInstanceTest%1").arg(QCoreApplication::applicationPid());
    auto start = [&](QProcess& p, const char* mode, const QString& title) {
        p.setProcessEnvironment(env);
        // Keeps warnings on the error channel out of the answers that readLine takes from standard
        // output.
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(Helper, {QString::fromLatin1(mode), name, title});
        return p.waitForStarted(10000);
    };

    QProcess first;
    QVERIFY(start(first, "first", QStringLiteral("Kvel Labels")));
    // Waiting for this answer makes sure the first process has finished its check before the
    // second starts; otherwise either could come first.
    QCOMPARE(readLine(first), QStringLiteral("answer false"));

    QProcess second;
    QVERIFY(start(second, "check", QStringLiteral("kvel labels")));  // captions compare without case
    QCOMPARE(readLine(second), QStringLiteral("answer true"));
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(readLine(first), QStringLiteral("brought forward"));

    // A first instance that dies without cleaning up leaves its lock behind; it does not count.
    ::kill(pid_t(first.processId()), SIGKILL);
    // This also reaps the child. Until then its process id would still exist, and the third start
    // could take it for a living instance.
    QVERIFY(first.waitForFinished(10000));
    // If the lock file were gone, the answer of the third process would prove nothing about
    // leftover locks.
    QVERIFY(QFile::exists(m_runtime.filePath(name + QStringLiteral(".lock"))));
    QProcess third;
    QVERIFY(start(third, "check", QStringLiteral("Kvel Labels")));
    QCOMPARE(readLine(third), QStringLiteral("answer false"));
    QVERIFY(third.waitForFinished(10000));
}

// 300 characters exceed the 255 bytes that common Linux file systems allow for a name. The answer
// must be false, so that a failing lock does not keep the program from starting.
void TstSystemServices::lockErrorIsNoOtherInstance()
{
    // A name too long to be a file name: taking the lock fails with an error, not because it is held.
    QVERIFY(!ApplicationIsRunning(QString(300, QLatin1Char('K')), QStringLiteral("Kvel")));
}

void TstSystemServices::tmpFileName()
{
    // The name carries whole milliseconds only, so the window is widened by one on either side.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    const QString name = TmpFileName();
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1);
    const QRegularExpression form(QStringLiteral("^<TmpFile(\\d{4}_\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{3})>$"));
    const QRegularExpressionMatch m = form.match(name);
    QVERIFY2(m.hasMatch(), qPrintable(name));
    const QDateTime stamp = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy_MM_dd_hh_mm_ss_zzz"));
    QVERIFY(stamp >= before && stamp <= after);
}

void TstSystemServices::folders_data()
{
    QTest::addColumn<int>("folder");
    QTest::addColumn<QString>("expected");
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QTest::newRow("documents") << 0x05 << documents;
    // 0x8005 is 0x8000 combined with 0x05: the flag must not change which folder is chosen.
    QTest::newRow("documents, create flag") << 0x8005 << documents;
    QTest::newRow("application data") << 0x1A << QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QTest::newRow("profile") << 0x28 << QDir::homePath();
    QTest::newRow("unknown") << 0x7F << QString();
}

void TstSystemServices::folders()
{
    QFETCH(int, folder);
    QFETCH(QString, expected);
    QCOMPARE(GetSpecialFolderPath(folder), expected);
    QCOMPARE(GetTempDirectory(), QDir::tempPath() + QLatin1Char('/'));
}

void TstSystemServices::names()
{
    const QString computer = ComputerName();
    QVERIFY(!computer.isEmpty() && computer.size() <= 15);
    // The name is the start of the host name, cut to 15 characters, or else the fixed text.
    QVERIFY(computer == QStringLiteral("Not Available") || QSysInfo::machineHostName().startsWith(computer));
    // The expected name comes from the password database by effective user id, so it does not
    // depend on environment variables such as USER.
    const passwd* pw = getpwuid(geteuid());
    QVERIFY(pw);
    QCOMPARE(SysUserName(), QString::fromLocal8Bit(pw->pw_name).left(15));
}

void TstSystemServices::localAddress()
{
    const QString ip = GetLocalIP();
    QProcess getent;
    getent.start(QStringLiteral("getent"), {QStringLiteral("ahostsv4"), QSysInfo::machineHostName()});
    QVERIFY(getent.waitForFinished(10000));
    // getent repeats an address for each socket type, and a host can have several addresses. The
    // set merges the repeats, and any member is accepted as the answer.
    QSet<QString> known;
    for (const QByteArray& line : getent.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            known << QString::fromLatin1(line.split(' ').constFirst());
    // When the host name does not resolve to an IPv4 address, the service has to return an empty
    // text.
    if (known.isEmpty()) {
        QCOMPARE(ip, QString());
        return;
    }
    QVERIFY2(known.contains(ip), qPrintable(ip));
    QCOMPARE(QHostAddress(ip).protocol(), QAbstractSocket::IPv4Protocol);
}

void TstSystemServices::versionNotes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    // The macros must be string literals, as they are joined at compile time; the expected text
    // thus follows the build settings.
    QTest::newRow("program") << TestTools::binaryPath("/bin/KvelLbl")
                             << QStringLiteral(KVEL_PROGRAM_VERSION " Build: " KVEL_BUILD);
    QTest::newRow("library") << TestTools::binaryPath("/bin/libdUtils06.so.6")
                             << QStringLiteral("6.0.0 Build: " KVEL_BUILD);
    // The running test serves as a proper executable that has no note. This and the two rows below
    // expect an empty text, not an error.
    QTest::newRow("program without a note") << QCoreApplication::applicationFilePath() << QString();
    QTest::newRow("not a program") << TestTools::sourcePath("/README.md") << QString();
    QTest::newRow("missing") << QStringLiteral("/nonexistent/KvelLbl") << QString();
}

void TstSystemServices::versionNotes()
{
    QFETCH(QString, file);
    QFETCH(QString, expected);
    QCOMPARE(GetVersionInfo(file), expected);
}

void TstSystemServices::registrySubkeys_data()
{
    QTest::addColumn<int>("root");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("expected");
    const int user = int(TRegistryRoot::CurrentUser);
    QTest::newRow("program") << user << "Software\\Kvel\\KvelLbl" << QStringList{"Mail", "Printers"};
    // Subkeys are expected in alphabetical order, although registrySubkeys writes Receipt before
    // Labels.
    QTest::newRow("group") << user << "Software\\Kvel\\KvelLbl\\Printers" << QStringList{"Labels", "Receipt"};
    QTest::newRow("slashes") << user << "Software/Kvel/KvelLbl/Printers" << QStringList{"Labels", "Receipt"};
    // Mail holds a value but no group, and values do not count as subkeys.
    QTest::newRow("no subkeys") << user << "Software\\Kvel\\KvelLbl\\Mail" << QStringList{};
    QTest::newRow("maker") << user << "Software\\Kvel" << QStringList{"KvelLbl"};
    QTest::newRow("missing group") << user << "Software\\Kvel\\KvelLbl\\Nothing" << QStringList{};
    QTest::newRow("missing program") << user << "Software\\Kvel\\Other" << QStringList{};
    QTest::newRow("system scope") << int(TRegistryRoot::LocalMachine) << "Software\\Kvel\\KvelLbl" << QStringList{};
    QTest::newRow("other root") << int(TRegistryRoot::ClassesRoot) << "Software\\Kvel\\KvelLbl" << QStringList{};
}

void TstSystemServices::registrySubkeys()
{
    QFETCH(int, root);
    QFETCH(QString, key);
    QFETCH(QStringList, expected);
    // The paths must be set before a QSettings object is created, since existing objects keep
    // their old ones. This also keeps the user's real settings out of the test.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_settings.filePath(QStringLiteral("system")));
    {
        // The block ends the object's life before ReadReg is called; its destructor writes the
        // pending values to the file.
        QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kvel"), QStringLiteral("KvelLbl"));
        s.setValue(QStringLiteral("Printers/Receipt/Name"), QStringLiteral("EPSON"));
        s.setValue(QStringLiteral("Printers/Labels/Name"), QStringLiteral("Zebra"));
        s.setValue(QStringLiteral("Mail/Profile"), QStringLiteral("Shop"));
    }
    QCOMPARE(ReadReg(TRegistryRoot(root), key), expected);
}

void TstSystemServices::volumeSerial()
{
    const QString serial = FindVolumeSerial(QStringLiteral("/"));
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]{4} - [0-9A-F]{4}$")).match(serial).hasMatch(),
             qPrintable(serial));
    // The same id as the system's own tool reports, folded to 32 bits.
    QProcess stat;
    stat.start(QStringLiteral("stat"), {QStringLiteral("-f"), QStringLiteral("-c"), QStringLiteral("%i"), QStringLiteral("/")});
    QVERIFY(stat.waitForFinished(10000));
    bool ok = false;
    const quint64 id = stat.readAllStandardOutput().trimmed().toULongLong(&ok, 16);
    QVERIFY(ok);
    // The upper half is combined with the lower by XOR. For example, 0x1234567800000001 gives
    // 0x12345678 ^ 0x00000001 = 0x12345679, shown as "1234 - 5679". Each half is padded to four
    // digits, so leading zeros are kept.
    const quint32 folded = quint32(id ^ (id >> 32));
    QCOMPARE(serial, QStringLiteral("%1 - %2")
                         .arg(folded >> 16, 4, 16, QLatin1Char('0'))
                         .arg(folded & 0xFFFF, 4, 16, QLatin1Char('0'))
                         .toUpper());
    QCOMPARE(FindVolumeSerial(QStringLiteral("/nonexistent/folder")), QString());
}

QTEST_GUILESS_MAIN(TstSystemServices)
#include "tst_systemservices.moc"
