// The data terminal import on a scripted link: the calls it makes and in which order, its result, the
// error boxes and the bytes left in the local file.
#include "PortableImport.h"
#include "PortableLink.h"
#include "ProgramSettings.h"
#include "ScriptedDialogAnswerer.h"

#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

namespace {

// One answer of the terminal to Online_ESC_Y: the answer code, the block, and the length it announces
// (-1: the block's size).
struct Step {
    // A default Step is a block without bytes, announcing length 0.
    quint8 answer = PortableAnswer::Block;
    QByteArray bytes;
    int length = -1;
};
using Steps = QList<Step>;

Step block(const QByteArray& bytes) { return {.bytes = bytes}; }
Step endMark() { return {.answer = PortableAnswer::EndOfFile, .bytes = {}}; }

// Takes the place of the terminal library: it notes calls as text in the order they come and
// answers from its fields. A test sets the fields, runs the import and compares the list, so a
// changed order or a missing call shows as a plain difference.
class FakeLink : public PortableLink {
public:
    // A handle of 0 tells the import that nothing could be created; other values come back in the
    // later calls.
    quint32 handle = 7;
    bool setupOk = true;
    bool connectOk = true;
    quint8 requestAnswer = PortableAnswer::RequestTaken;
    Steps steps;
    bool endless = false;          // after the steps, blocks of 120 bytes for ever
    std::function<qint64()> clock; // read at each call, to see the settle wait
    QStringList calls;
    // -1 means not reached yet. 0 would not do, as a test clock may start at 0.
    qint64 requestedAt = -1;
    qint64 ackedAt = -1;
    // Counts Online_ESC_Y calls, the one that returns the end mark included, and is also the index
    // of the next step.
    qint64 blocksServed = 0;

    quint32 Online_Create() override
    {
        calls << "Create";
        return handle;
    }
    bool Online_SetupEx(quint32 h, int port, char data, char stop, char parity) override
    {
        // The characters are written as their codes, so '8', '1' and 'N' on port 3 with handle 7
        // give "SetupEx 7 3 56 49 78".
        calls << QStringLiteral("SetupEx %1 %2 %3 %4 %5").arg(h).arg(port).arg(int(data)).arg(int(stop)).arg(int(parity));
        return setupOk;
    }
    bool Online_Connect(quint32 h) override
    {
        calls << QStringLiteral("Connect %1").arg(h);
        return connectOk;
    }
    void Online_ACK(quint32 h, char address) override
    {
        // The first ACK alone is timed, because the settle wait starts there; later ones confirm
        // blocks.
        if (ackedAt < 0 && clock)
            ackedAt = clock();
        record(QStringLiteral("ACK %1 %2").arg(h).arg(int(address)));
    }
    // Added directly and not through record(), so it does not replace the last ESC_Y and can be
    // found near the end of even a very long transfer.
    void Online_NAK(quint32 h, char address) override { calls << QStringLiteral("NAK %1 %2").arg(h).arg(int(address)); }
    quint8 Online_ESC_U(quint32 h, char address, const char* name, int mode) override
    {
        if (clock)
            requestedAt = clock();
        calls << QStringLiteral("ESC_U %1 %2 %3 %4").arg(h).arg(int(address)).arg(QString::fromLatin1(name)).arg(mode);
        return requestAnswer;
    }
    quint8 Online_ESC_Y(quint32 h, char address, quint8* buffer, quint8* length) override
    {
        record(QStringLiteral("ESC_Y %1 %2").arg(h).arg(int(address)));
        Step step;
        // The scripted steps come first, then endless blocks if asked for, else the end mark. A
        // script without an end mark therefore still ends, and reading on past the end gives the
        // mark again.
        if (blocksServed < steps.size())
            step = steps.at(blocksServed);
        else if (endless)
            step = block(QByteArray(PortableBlockBytes, 'x'));
        else
            step = endMark();
        ++blocksServed;
        // A terminal library fills no more than the buffer: what a longer announcement would have
        // overrun is never written here either.
        const qsizetype n = qMin<qsizetype>(step.bytes.size(), PortableBlockBytes);
        // The bytes copied and the length announced are independent: a step of 120 bytes with
        // length 200 fills 120 and announces 200, which the import has to notice by itself.
        memcpy(buffer, step.bytes.constData(), size_t(n));
        *length = quint8(step.length >= 0 ? step.length : int(step.bytes.size()));
        return step.answer;
    }
    void Online_Disconnect(quint32 h) override { calls << QStringLiteral("Disconnect %1").arg(h); }
    void Online_Destroy(quint32 h) override { calls << QStringLiteral("Destroy %1").arg(h); }
    // The reason depends on connectOk alone, so a failed set-up has none and its box stays at one
    // line.
    QString openFailure() const override { return connectOk ? QString() : QStringLiteral("/dev/ttyS0: the device does not exist."); }

private:
    // Long transfers keep the first and last calls only.
    void record(const QString& call)
    {
        // Once 40 entries are there, the last one is overwritten by each further recorded call, so
        // the first 39 stay and memory does not grow over a transfer that runs to the size cap.
        if (calls.size() < 40)
            calls << call;
        else
            calls.last() = call;
    }
};

// A clock that starts where the test says and moves only when the import pauses.
struct TestClock {
    qint64 now = 0;
    int pauses = 0;
    PortableClock clock()
    {
        // Both functions point back to this object, so it must stay where it is until the import
        // has returned. Nothing moves the time but pause(), which makes measured waits exact.
        return {.monotonicMs = [this] { return now; }, .pause = [this](int ms) { now += ms; ++pauses; }};
    }
};

const QByteArray OldFile("OLD FILE\r\n");

// Lines of a message are separated by a carriage return; a message of one line gets none at its
// end.
QString box(const QString& first, const QString& second = {})
{
    return second.isEmpty() ? first : first + "\r" + second;
}

}  // namespace

// Needed to carry Steps in a test data column. The macro has to stand outside any namespace, hence
// its place after the anonymous one.
Q_DECLARE_METATYPE(Steps)

class TstTerminal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void import_data();
    void import();
    void settleWaitAtMidnight();
    void endlessSender();
    void fileNotCreated();
    void diskFull();
    void programFolderFile();
    void comPortDevice_data();
    void comPortDevice();

private:
    QTemporaryDir m_dir;
};

void TstTerminal::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Imports without a file name write into the program folder, so it is pointed at the temporary
    // one before the first test.
    ProgramFolder = m_dir.path() + "/";
}

void TstTerminal::import_data()
{
    QTest::addColumn<quint32>("handle");
    QTest::addColumn<bool>("setupOk");
    QTest::addColumn<bool>("connectOk");
    // 4 is the answer that lets the import go on to read blocks; the row with 5 stops right after
    // the request.
    QTest::addColumn<int>("requestAnswer");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QByteArray>("file");   // what the local file holds after
    QTest::addColumn<QStringList>("calls"); // after Create, SetupEx, Connect, ACK (when reached)

    // The whole way up to the request, in order. 3 is the port that import() passes, 65 the code
    // of the address 'A'.
    const QStringList opened {"Create", "SetupEx 7 3 56 49 78", "Connect 7", "ACK 7 65", "ESC_U 7 65 Inventry.txt 15"};
    // Expected on each way out once there is a handle, even if set-up or connecting failed. The
    // row without a handle ends after Create.
    const QStringList closed {"Disconnect 7", "Destroy 7"};
    const QString noData = box("No invoice data to import.", "Try again later.");
    const QString interrupted = box("Transfer from the data terminal was interrupted.", "Try again.");
    const QByteArray fifty(50, 'a');

    QTest::newRow("no handle") << 0u << true << true << 4 << Steps {} << false
                               << QStringList {"COM data cannot be initialized."} << OldFile << QStringList {"Create"};
    QTest::newRow("set-up fails") << 7u << false << true << 4 << Steps {} << false
                                  << QStringList {"Cannot open COM Port."} << OldFile
                                  << QStringList {"Create", "SetupEx 7 3 56 49 78"} + closed;
    QTest::newRow("port does not open") << 7u << true << false << 4 << Steps {} << false
                                        << QStringList {box("Cannot open COM Port.", "/dev/ttyS0: the device does not exist.")}
                                        << OldFile << QStringList {"Create", "SetupEx 7 3 56 49 78", "Connect 7"} + closed;
    QTest::newRow("request not taken") << 7u << true << true << 5 << Steps {} << false
                                       << QStringList {box("Portable does not acknowledge.", "Try again.")} << OldFile
                                       << opened + closed;
    // The end mark is acknowledged like a block. The local file is replaced by an empty one
    // although the import reports failure.
    QTest::newRow("end mark at once") << 7u << true << true << 4 << Steps {endMark()} << false << QStringList {noData}
                                      << QByteArray() << opened + QStringList {"ESC_Y 7 65", "ACK 7 65"} + closed;
    QTest::newRow("one block of 50") << 7u << true << true << 4 << Steps {block(fifty), endMark()} << true
                                     << QStringList {} << fifty
                                     << opened + QStringList {"ESC_Y 7 65", "ACK 7 65", "ESC_Y 7 65", "ACK 7 65"} + closed;
    // The length less 2 is 0 here, so the import reports no data even though both bytes reach the
    // file.
    QTest::newRow("one block of 2") << 7u << true << true << 4 << Steps {block("ab"), endMark()} << false
                                    << QStringList {noData} << QByteArray("ab")
                                    << opened + QStringList {"ESC_Y 7 65", "ACK 7 65", "ESC_Y 7 65", "ACK 7 65"} + closed;
    // Each block counts its length less 2: one byte counts -1, which is not 0.
    QTest::newRow("one block of 1") << 7u << true << true << 4 << Steps {block("z"), endMark()} << true
                                    << QStringList {} << QByteArray("z")
                                    << opened + QStringList {"ESC_Y 7 65", "ACK 7 65", "ESC_Y 7 65", "ACK 7 65"} + closed;
    // The count is 118 - 1 = 117, so the import succeeds. The single byte in the second block must
    // follow the first 120 without a gap.
    QTest::newRow("blocks of 120 and 1") << 7u << true << true << 4
                                         << Steps {block(QByteArray(120, 'q')), block("\n"), endMark()} << true
                                         << QStringList {} << QByteArray(120, 'q') + "\n"
                                         << opened + QStringList {"ESC_Y 7 65", "ACK 7 65", "ESC_Y 7 65", "ACK 7 65",
                                                                  "ESC_Y 7 65", "ACK 7 65"} + closed;
    // 200 is more than a block can hold, so the answer is NAK and the transfer ends. The 50 bytes
    // acknowledged before it must not appear in the local file.
    QTest::newRow("block announcing 200") << 7u << true << true << 4
                                          << Steps {block(fifty), {.bytes = QByteArray(120, 'b'), .length = 200}, endMark()}
                                          << false << QStringList {interrupted} << OldFile
                                          << opened + QStringList {"ESC_Y 7 65", "ACK 7 65", "ESC_Y 7 65", "NAK 7 65"} + closed;
    // An answer that is neither a block nor the end mark is not read as data: NAK, no further
    // request, and the old file stays.
    QTest::newRow("error mid-file") << 7u << true << true << 4
                                    << Steps {block(fifty), {.answer = 2, .bytes = fifty}, endMark()}
                                    << false << QStringList {interrupted} << OldFile
                                    << opened + QStringList {"ESC_Y 7 65", "ACK 7 65", "ESC_Y 7 65", "NAK 7 65"} + closed;
}

void TstTerminal::import()
{
    QFETCH(quint32, handle);
    QFETCH(bool, setupOk);
    QFETCH(bool, connectOk);
    QFETCH(int, requestAnswer);
    QFETCH(Steps, steps);
    QFETCH(QStringList, boxes);

    const QString local = m_dir.filePath("local.txt");
    QFile old(local);
    QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write(OldFile);
    old.close();

    FakeLink link;
    link.handle = handle;
    link.setupOk = setupOk;
    link.connectOk = connectOk;
    link.requestAnswer = quint8(requestAnswer);
    link.steps = steps;
    TestClock clock;
    // Has to exist before the import runs, as it answers the boxes and keeps them for the checks
    // below.
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);

    QTEST(ImportFromPortable(3, local, link, clock.clock()), "result");
    QTEST(link.calls, "calls");
    QStringList shown;
    for (const DialogRequest& request : user.requests()) {
        QCOMPARE(int(request.kind), int(DialogKind::Error));
        // QString treats null and empty as equal in a comparison, so the caption is tested for
        // both: it must be given, and be empty.
        QVERIFY(request.caption.isEmpty() && !request.caption.isNull());
        shown << request.text;
    }
    QCOMPARE(shown, boxes);
    QFile after(local);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QTEST(after.readAll(), "file");
    // Rows that fail halfway must not leave a working file beside the local one.
    QCOMPARE(QDir(m_dir.path()).entryList({"local.txt*"}, QDir::Files | QDir::Hidden), QStringList {"local.txt"});
}

// Started at 23:59:58 on a clock that counts on past midnight, the request goes out 4 seconds after the
// first ACK, not before and not a day later.
void TstTerminal::settleWaitAtMidnight()
{
    FakeLink link;
    link.steps = {block("ABC,1\r\n"), endMark()};
    // This is 86,398,000 ms, two seconds before a day is full. With the settle wait of 4 seconds
    // the request falls at 86,402,000; a clock starting again at 0 would break the subtraction.
    TestClock clock {.now = (23 * 3600 + 59 * 60 + 58) * qint64(1000)};
    link.clock = [&clock] { return clock.now; };
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QVERIFY(ImportFromPortable(1, m_dir.filePath("midnight.txt"), link, clock.clock()));
    QCOMPARE(link.requestedAt - link.ackedAt, qint64(PortableSettleMs));
    // The wait must be made of pauses averaging no more than 10 ms, so 4,000 ms takes at least 400
    // of them.
    QVERIFY(clock.pauses >= PortableSettleMs / 10);
}

// A sender that never sends the end mark stops at the size cap: NAK, interrupted, the old file kept.
void TstTerminal::endlessSender()
{
    const QString local = m_dir.filePath("endless.txt");
    QFile old(local);
    QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write(OldFile);
    old.close();
    FakeLink link;
    link.endless = true;
    TestClock clock;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QVERIFY(!ImportFromPortable(1, local, link, clock.clock()));
    // The division gives the full blocks that fit under the cap, and one more is served before the
    // import sees it would pass it. With a cap of 1,000 bytes, 8 blocks (960) would fit and the
    // ninth would end the transfer.
    QCOMPARE(link.blocksServed, MaxPortableFileBytes / PortableBlockBytes + 1);
    QCOMPARE(link.calls.mid(link.calls.size() - 3), (QStringList {"NAK 7 65", "Disconnect 7", "Destroy 7"}));
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().first().text, box("Transfer from the data terminal was interrupted.", "Try again."));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), OldFile);
}

// A local file that cannot be made names itself and the reason; the link is closed.
void TstTerminal::fileNotCreated()
{
    const QString local = m_dir.filePath("no-such-folder/PhyItem.txt");
    FakeLink link;
    TestClock clock;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QVERIFY(!ImportFromPortable(1, local, link, clock.clock()));
    // The local file is tried after the first ACK and before the request, so ESC_U is missing from
    // the list: the terminal is not asked for a file that cannot be stored.
    QCOMPARE(link.calls, (QStringList {"Create", "SetupEx 7 1 56 49 78", "Connect 7", "ACK 7 65", "Disconnect 7", "Destroy 7"}));
    QCOMPARE(user.requests().size(), 1);
    const QStringList lines = user.requests().first().text.split('\r');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral("Cannot create %1 file.").arg(local));
    // The reason comes from the system and its wording may vary, so the test asks only that there
    // is one.
    QVERIFY(!lines.at(1).isEmpty());
}

// A disc that fills during the transfer (a file-size limit stands in for it): the terminal is stopped,
// the reason named with the file, the old file kept.
void TstTerminal::diskFull()
{
    const QString local = m_dir.filePath("full.txt");
    QFile old(local);
    QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write(OldFile);
    old.close();
    FakeLink link;
    // 2,000 blocks of 120 bytes are 240,000 bytes, well over the limit of 102,400 set below.
    for (int i = 0; i < 2000; ++i)
        link.steps << block(QByteArray(PortableBlockBytes, 'f'));
    TestClock clock;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    struct rlimit saved {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, the write
    // fails with an error, which is what a full disc looks like to the import.
    const auto previous = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard one stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 100 * 1024;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and the limit and signal are put back before anything is checked: a
    // failed check returns at once and would leave the rest of the run under the limit.
    const bool result = ImportFromPortable(1, local, link, clock.clock());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    QVERIFY(!result);
    QCOMPARE(link.calls.mid(link.calls.size() - 3), (QStringList {"NAK 7 65", "Disconnect 7", "Destroy 7"}));
    // If the error went unnoticed, the import would read the whole script and then an end mark,
    // and the count would reach 2,000.
    QVERIFY(link.blocksServed < 2000);
    QCOMPARE(user.requests().size(), 1);
    const QStringList lines = user.requests().first().text.split('\r');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral("Cannot create %1 file.").arg(local));
    QVERIFY(!lines.at(1).isEmpty());
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), OldFile);
}

// An empty name writes "PhyItem.txt" in the program folder, into the file there whose name differs only
// in case when one exists.
void TstTerminal::programFolderFile()
{
    QTemporaryDir folder;
    const QString saved = ProgramFolder;
    ProgramFolder = folder.path() + "/";
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    for (const QString& existing : {QString(), QStringLiteral("PHYITEM.TXT")}) {
        if (!existing.isEmpty()) {
            // The first round left this file behind. It has to go, so that the name in capitals is
            // the only candidate in the second round.
            QDir(folder.path()).remove("PhyItem.txt");
            QFile file(folder.filePath(existing));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        FakeLink link;
        link.steps = {block("ITEM1,4\r\n"), endMark()};
        TestClock clock;
        QVERIFY(ImportFromPortable(1, QString(), link, clock.clock()));
        const QString expected = folder.filePath(existing.isEmpty() ? "PhyItem.txt" : existing);
        // The name lookup must give the path the import has just written, whichever spelling is on
        // the disc.
        QCOMPARE(PortableFileName(), expected);
        QFile file(expected);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("ITEM1,4\r\n"));
        // A single file shows that the import reused the existing name and did not add a second
        // one in another case.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 1);
    }
    ProgramFolder = saved;
}

void TstTerminal::comPortDevice_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("device");
    QTest::newRow("COM1") << 1 << "" << "/dev/ttyS0";
    // Ports count from 1 and the devices from 0, so COM9 is ttyS8.
    QTest::newRow("COM9") << 9 << "" << "/dev/ttyS8";
    // A device in the setting is used without its surrounding blanks, and the port number 3 then
    // plays no part.
    QTest::newRow("USB adapter named") << 3 << " /dev/ttyUSB0 " << "/dev/ttyUSB0";
}

void TstTerminal::comPortDevice()
{
    QFETCH(int, port);
    QFETCH(QString, setting);
    QTEST(ComPortDevice(port, setting), "device");
}

QTEST_GUILESS_MAIN(TstTerminal)
#include "tst_terminal.moc"
