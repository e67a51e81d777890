// The data terminal over a real serial line: SerialPortableLink on one end of a pseudo-terminal, a fake
// terminal process (fake_terminal.py) on the other. Files come across byte for byte; a damaged, cut or
// silent transfer and a receiver killed in the middle leave the old local file whole; a port that will
// not open is named with the reason.
#include "ByteValues.h"
#include "OtherUser.h"
#include "PortableImport.h"
#include "ProgramSettings.h"
#include "ScriptedDialogAnswerer.h"
#include "SerialPortableLink.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <grp.h>
#include <sys/stat.h>
#include "TestTools.h"

namespace {

// initTestCase checks that the script exists, so a wrong source path fails there with the path
// shown instead of leaving each transfer test with an empty device name.
const QString Script = TestTools::sourcePath("/tests/inventory/terminal/fake_terminal.py");
const QByteArray OldFile("OLD FILE\r\n");
// The in-process imports use this short limit because the "--silent" row has to wait it out in
// full. The child that is to be killed gets 5,000 ms instead.
constexpr int AnswerTimeoutMs = 700;

// Passes the settle wait at once: the fake terminal needs none.
PortableClock quickClock()
{
    // Both functions hold the same counter through the shared pointer, so it outlives this call
    // and a pause moves the time that monotonicMs reports: after pause(10) on a fresh clock it
    // reads 10. If pauses left the counter alone, a loop waiting for time to pass would not end.
    auto now = std::make_shared<qint64>(0);
    return {.monotonicMs = [now] { return *now; }, .pause = [now](int ms) { *now += ms; }};
}

// The fake terminal serving a file; device() is the end the program opens.
class FakeTerminal {
public:
    // Starts the script and takes the first line of its output as the device path. If the start or
    // that line fails, device() stays empty, and the tests check for this before they open
    // anything.
    FakeTerminal(const QString& file, const QStringList& options)
    {
        m_process.setProgram(QStringLiteral("python3"));
        m_process.setArguments(QStringList {Script, file} + options);
        // Only the error stream goes through to the test's own output. Standard output stays
        // readable here, so a message from the script cannot be taken for the device path.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (m_process.waitForStarted(60000) && m_process.waitForReadyRead(60000))
            m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    ~FakeTerminal()
    {
        // A terminal may still be serving, or silent by design, when its test returns, so it is
        // killed here and given 5 seconds to go.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    const QString& device() const { return m_device; }

private:
    QProcess m_process;
    QString m_device;
};

// A link that lets the settle wait pass at once and answers within AnswerTimeoutMs.
bool importOver(const QString& device, const QString& local)
{
    SerialPortableLink link(device, AnswerTimeoutMs);
    // The link already has its device, so the 1 is just the port number the import passes on at
    // set-up. The caller must have a ScriptedDialogAnswerer in place, since a failed import shows
    // a box.
    return ImportFromPortable(1, local, link, quickClock());
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed QVERIFY would return from this helper alone and let the test run on with a wrong
    // file, so a failure here ends the program.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as a marker text. An empty result would look the same as
    // a local file that had been emptied.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

// The tests share one temporary folder and reuse the names "Inventry.txt" and "received.txt", so
// each test writes its files anew before it starts a transfer.
class TstSerialTerminal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void transfer_data();
    void transfer();
    void broken_data();
    void broken();
    void receiverKilled();
    void portRefused_data();
    void portRefused();
    void comPortDeviceSetting();

private:
    QTemporaryDir m_dir;
};

void TstSerialTerminal::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFileInfo::exists(Script), qPrintable(Script));
}

void TstSerialTerminal::transfer_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("result");
    QTest::newRow("0 bytes") << QByteArray() << false;
    // The sizes lie around the block of 120 bytes: 119 and 120 fit in one block, 121 needs a
    // second block of one byte. The values are ones a serial line set up for text may change: 0xFF
    // can be doubled when parity errors are marked, and a carriage return can become a line feed.
    QTest::newRow("1 byte") << QByteArray("\xFF", 1) << true;
    QTest::newRow("119 bytes") << QByteArray(119, '\r') << true;
    QTest::newRow("120 bytes") << QByteArray(120, '\x02') << true;
    QTest::newRow("121 bytes") << QByteArray(121, '\0') << true;
    QByteArray mega;
    while (mega.size() < 1024 * 1024)
        mega += allBytes();
    QTest::newRow("1 MB of every byte value") << mega << true;
}

void TstSerialTerminal::transfer()
{
    QFETCH(QByteArray, bytes);
    const QString source = m_dir.filePath("Inventry.txt");
    writeFile(source, bytes);
    const QString local = m_dir.filePath("received.txt");
    // A successful transfer has to replace this content completely; bytes left over from it would
    // make the comparison with the source fail.
    writeFile(local, OldFile);
    FakeTerminal terminal(source, {});
    QVERIFY(!terminal.device().isEmpty());
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QTEST(importOver(terminal.device(), local), "result");
    // The bytes as sent, whatever the result (an empty file too), checked by cmp.
    QCOMPARE(QProcess::execute("cmp", {"-s", source, local}), 0);
    // An empty file arrives correctly and still counts as a failure with a message, which is why
    // the "0 bytes" row expects false although the files are equal.
    if (bytes.isEmpty())
        QCOMPARE(user.requests().first().text, QStringLiteral("No invoice data to import.\rTry again later."));
    else
        QCOMPARE(user.requests().size(), 0);
}

void TstSerialTerminal::broken_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("box");
    const QString interrupted = QStringLiteral("Transfer from the data terminal was interrupted.\rTry again.");
    QTest::newRow("damaged frame") << QStringList {"--corrupt", "3"} << interrupted;
    QTest::newRow("terminal gone mid-transfer") << QStringList {"--die", "5"} << interrupted;
    // Silence and a refusal end in the same box, but by different ways: the first runs into the
    // answer timeout, the second gets an answer at once.
    QTest::newRow("terminal never answers") << QStringList {"--silent"} << "Portable does not acknowledge.\rTry again.";
    QTest::newRow("request refused") << QStringList {"--refuse"} << "Portable does not acknowledge.\rTry again.";
}

void TstSerialTerminal::broken()
{
    QFETCH(QStringList, options);
    QFETCH(QString, box);
    const QString source = m_dir.filePath("Inventry.txt");
    // 2,000 bytes make 17 blocks (16 of 120, then one of 80), so there is a middle for the
    // transfer to break in.
    writeFile(source, QByteArray(2000, 'k'));
    const QString local = m_dir.filePath("received.txt");
    writeFile(local, OldFile);
    FakeTerminal terminal(source, options);
    QVERIFY(!terminal.device().isEmpty());
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QVERIFY(!importOver(terminal.device(), local));
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().first().text, box);
    QCOMPARE(readFile(local), OldFile);
    // The pattern also finds hidden files and longer names, so a partial file left beside
    // "received.txt" would show up as a second entry.
    QCOMPARE(QDir(m_dir.path()).entryList({"received.txt*"}, QDir::Files | QDir::Hidden), QStringList {"received.txt"});
}

// The receiving program killed (SIGKILL) at random moments of a slow transfer: the old file stays whole.
void TstSerialTerminal::receiverKilled()
{
    const QString source = m_dir.filePath("Inventry.txt");
    writeFile(source, QByteArray(120 * 1500, 'm'));
    const quint32 seed = QRandomGenerator::global()->generate();
    // The printed seed lets a failing run be repeated with the same waits.
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);
    for (int run = 0; run < 4; ++run) {
        QTemporaryDir folder;
        const QString local = folder.filePath("PhyItem.txt");
        writeFile(local, OldFile);
        FakeTerminal terminal(source, {"--delay-ms", "2"});
        QVERIFY(!terminal.device().isEmpty());
        QProcess child;
        // The child is this same program; main() sees the arguments and runs one import instead of
        // the tests. SIGKILL cannot be caught, so the import needs a process of its own.
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({"--child-import", terminal.device(), local});
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start();
        QVERIFY(child.waitForStarted(10000));
        // The transfer takes 3 seconds at least (1,500 blocks, 2 ms each): killed somewhere in it.
        QThread::msleep(200 + random.bounded(2500));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        // CrashExit proves that the kill hit a running import. The longest wait is 200 + 2499 =
        // 2699 ms, below the 3 seconds of the transfer; a child that had finished first would
        // report a normal exit.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(readFile(local), OldFile);
    }
}

void TstSerialTerminal::portRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing device") << "missing";
    QTest::newRow("held by another process") << "held";
    QTest::newRow("not permitted") << "permission";
}

void TstSerialTerminal::portRefused()
{
    QFETCH(QString, kind);
    const QString source = m_dir.filePath("Inventry.txt");
    writeFile(source, "ABC,1\r\n");
    FakeTerminal terminal(source, {});
    QVERIFY(!terminal.device().isEmpty());
    QString device = terminal.device();
    QString reason;
    QProcess holder;
    const QByteArray path = QFile::encodeName(device);
    // Taken before the mode is changed: the group id is needed for the expected message and the
    // mode for putting the device back.
    struct stat before {};
    QCOMPARE(::stat(path.constData(), &before), 0);
    if (kind == "missing") {
        device = QStringLiteral("/dev/ttyKVELmissing");
        reason = device + ": the device does not exist.";
    } else if (kind == "held") {
        holder.setProgram(QCoreApplication::applicationFilePath());
        holder.setArguments({"--child-hold", device});
        holder.start();
        QVERIFY(holder.waitForStarted(10000));
        // The child writes its line after it has connected. Without this wait the import below
        // could reach the port first and succeed.
        QVERIFY(holder.waitForReadyRead(60000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
        reason = device + ": the device is in use by another program.";
    } else {
        QCOMPARE(::chmod(path.constData(), 0), 0);
        // The group that owns a terminal device differs between systems, so the expected name is
        // read from the device itself.
        const struct group* owner = ::getgrgid(before.st_gid);
        QVERIFY(owner);
        reason = device + QStringLiteral(": this user may not use the device; join the group \"%1\".").arg(QString::fromLocal8Bit(owner->gr_name));
    }
    const QString local = m_dir.filePath("refused.txt");
    writeFile(local, OldFile);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    bool result = true;
    {
        // Filled for the permission row alone and gone at the end of the block, so the mode is
        // restored and the files are checked after it has ended.
        std::optional<AsOtherUser> other;
        if (kind == "permission")
            other.emplace();
        result = importOver(device, local);
    }
    ::chmod(path.constData(), before.st_mode & 07777);
    if (holder.state() != QProcess::NotRunning) {
        holder.kill();
        holder.waitForFinished(5000);
    }
    QVERIFY(!result);
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().first().text, "Cannot open COM Port.\r" + reason);
    QCOMPARE(readFile(local), OldFile);
}

// Without a link given, the import opens the device of "Com Port Device" in "Kvel.ini".
void TstSerialTerminal::comPortDeviceSetting()
{
    const QString source = m_dir.filePath("Inventry.txt");
    writeFile(source, "ITEM1,2\r\nITEM2,3\r\n");
    FakeTerminal terminal(source, {});
    QVERIFY(!terminal.device().isEmpty());
    const QString saved = ProgramFolder;
    QTemporaryDir folder;
    ProgramFolder = folder.path() + "/";
    // The named device has to win over the number: port 4 by itself would mean /dev/ttyS3, as COM1
    // means /dev/ttyS0.
    writeFile(folder.filePath("Kvel.ini"), "[General]\r\nCom Port=4\r\nCom Port Device=" + terminal.device().toLocal8Bit() + "\r\n");
    QCOMPARE(ComPortDeviceSetting(), terminal.device());
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QVERIFY(ImportFromPortable(4, QString()));
    ProgramFolder = saved;
    QCOMPARE(readFile(folder.filePath("PhyItem.txt")), QByteArray("ITEM1,2\r\nITEM2,3\r\n"));
}

// The child processes: an import to be killed, and a program holding the port.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The argument count is checked along with the name, so other command lines fall through to
    // the test runner with its usual options.
    if (args.size() == 4 && args.at(1) == "--child-import") {
        ScriptedDialogAnswerer user;
        user.setAcknowledgeMessages(true);
        SerialPortableLink link(args.at(2), 5000);
        return ImportFromPortable(1, args.at(3), link, quickClock()) ? 0 : 1;
    }
    if (args.size() == 3 && args.at(1) == "--child-hold") {
        SerialPortableLink link(args.at(2));
        const quint32 handle = link.Online_Create();
        // On failure the child leaves without writing its line, and the waiting parent fails at
        // its next check.
        if (!link.Online_SetupEx(handle, 1, '8', '1', 'N') || !link.Online_Connect(handle))
            return 2;
        fputs("held\n", stdout);
        // Output to a pipe is buffered in full, so without the flush the parent would not see the
        // line while this process sleeps.
        fflush(stdout);
        // The port stays open as long as link lives. The parent kills this process when it is
        // done; the limit ends it if the parent is gone.
        QThread::sleep(60);
        return 0;
    }
    TstSerialTerminal test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_serialterminal.moc"
