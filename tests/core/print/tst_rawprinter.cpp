// Raw print jobs: the states of TRAWPrinter over a recording carrier, the device carrier on files,
// pseudo-terminals and FIFOs (nothing may block a window), and a CUPS queue that cannot be reached.
#include "CupsTransport.h"
#include "DeviceTransport.h"
#include "MemoryTransport.h"
#include "TRAWPrinter.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Holds what a careless carrier would spoil: zeros that end a C string, a byte above 127, and a
// line feed followed by a carriage return.
const QByteArray SampleBytes = QByteArray::fromHex("1b40000000") + "Caf\x82\n\r" + QByteArray(3, '\0');

// The marker keeps a file that cannot be opened apart from one that is empty.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Everything readable from fd now, without waiting.
QByteArray drain(int fd)
{
    QByteArray got;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // Covers both the end of the data and an error. On an empty descriptor that does not
        // block, read() returns -1 and the loop ends; a blocking one would wait here, so callers
        // open or set theirs with O_NONBLOCK.
        if (n <= 0)
            break;
        got.append(buf, n);
    }
    return got;
}

} // namespace

class TstRawPrinter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void jobRunsThroughTheStates();
    void writesNeedAStartedPage();
    void emptyNameTakesTheDefaultPrinter();
    void stepFailures_data();
    void stepFailures();
    void shortWriteKeepsTheReason();
    void failedDocumentEndAbortsTheJob();
    void abortAndDestruction();
    void carrierChosenByName_data();
    void carrierChosenByName();

    void fileGetsTheBytesUntouched();
    void pseudoTerminalGetsTheBytesUntouched();
    void pseudoTerminalNobodyReadsTimesOut();
    void unusablePathsFailAtOnce_data();
    void unusablePathsFailAtOnce();
    void fifoNobodyReadsTimesOut();
    void fifoWhoseReaderLeftFails();

    // Stays the last slot, as Qt Test runs the slots in the order of their declaration: it points
    // CUPS_SERVER at a missing socket, and that setting holds for the rest of the process.
    void unreachableCupsQueueFailsWithReason();
};

void TstRawPrinter::jobRunsThroughTheStates()
{
    MemoryPrinterLog log;
    TRAWPrinter prn;
    prn.setTransportFactory(MemoryTransport::factory(log));
    prn.setPrinterName(QStringLiteral("Receipts"));
    prn.setDocumentTitle(QStringLiteral("Sale 1042"));
    QCOMPARE(prn.state(), TRAWPrinter::Closed);

    QVERIFY(prn.BeginDoc());
    QCOMPARE(prn.state(), TRAWPrinter::PageStarted);
    // A second call on a started page succeeds without opening another job, as the single log
    // entry below confirms.
    QVERIFY(prn.BeginDoc()); // already as far as it goes
    QVERIFY(prn.WriteString(QByteArray::fromHex("1b40000000")));
    QVERIFY(prn.WriteLine("ab"));
    QVERIFY(prn.WriteLine({}));
    QVERIFY(prn.EndDoc());
    QCOMPARE(prn.state(), TRAWPrinter::Closed);
    QVERIFY(prn.lastError().isEmpty());

    QCOMPARE(log.jobs.size(), 1);
    QCOMPARE(log.jobs[0].printerName, QStringLiteral("Receipts"));
    QCOMPARE(log.jobs[0].title, QStringLiteral("Sale 1042"));
    // WriteLine() ends a line with line feed and then carriage return: "ab" becomes 61 62 0a 0d,
    // and the empty line is 0a 0d alone.
    QCOMPARE(log.jobs[0].bytes,
        QByteArray::fromHex("1b40000000"
                            "61620a0d"
                            "0a0d"));
    QVERIFY(log.jobs[0].finished);
    QVERIFY(!log.jobs[0].aborted);

    QVERIFY(prn.EndDoc()); // closing a closed printer is no failure
}

// Writing before BeginDoc() or after EndDoc() sends nothing and is not kept for later: of the
// three texts, only the one written in between reaches the log.
void TstRawPrinter::writesNeedAStartedPage()
{
    MemoryPrinterLog log;
    TRAWPrinter prn;
    prn.setTransportFactory(MemoryTransport::factory(log));
    prn.setPrinterName(QStringLiteral("Receipts"));
    QCOMPARE(prn.Write("abc", 3), 0);
    QVERIFY(!prn.WriteLine("abc"));
    QVERIFY(prn.BeginDoc());
    QCOMPARE(prn.Write("abc", 3), 3);
    QVERIFY(prn.EndDoc());
    QCOMPARE(prn.Write("def", 3), 0);
    QCOMPARE(log.allBytes(), QByteArray("abc"));
}

void TstRawPrinter::emptyNameTakesTheDefaultPrinter()
{
    MemoryPrinterLog log;
    log.defaultPrinter = QStringLiteral("Front Counter");
    TRAWPrinter prn;
    prn.setTransportFactory(MemoryTransport::factory(log));
    QVERIFY(prn.BeginDoc());
    // Once the job has begun, the printer object reports the name it found, not the empty one it
    // was given.
    QCOMPARE(prn.PrinterName(), QStringLiteral("Front Counter"));
    QVERIFY(prn.EndDoc());
    QCOMPARE(log.jobs.value(0).printerName, QStringLiteral("Front Counter"));
}

// A step that fails leaves the job short of a page: writes send nothing and report nothing but a
// short count, EndDoc closes what was opened, and the reason stays readable.
void TstRawPrinter::stepFailures_data()
{
    QTest::addColumn<QString>("printerName");
    QTest::addColumn<QString>("defaultPrinter");
    QTest::addColumn<bool>("refuseDocument");
    QTest::addColumn<int>("stateAfterBegin");
    QTest::addColumn<QString>("reason");

    // A default printer exists in this row, yet a named printer that is missing is an error and
    // does not fall back to it.
    QTest::newRow("missing printer") << "Gone"
                                     << "Default" << false << int(TRAWPrinter::Closed)
                                     << "Printer \"Gone\" cannot be opened: No such printer.";
    QTest::newRow("no default printer") << ""
                                        << "" << false << int(TRAWPrinter::Closed) << "There is no default printer.";
    // The printer itself did open, so the state stays one step further on than in the other rows,
    // and EndDoc() has something to close.
    QTest::newRow("document refused") << "Receipts"
                                      << "Default" << true << int(TRAWPrinter::PrinterOpen)
                                      << "Printer \"Receipts\" did not accept the document: The printer is paused.";
}

void TstRawPrinter::stepFailures()
{
    QFETCH(QString, printerName);
    QFETCH(QString, defaultPrinter);
    QFETCH(bool, refuseDocument);
    QFETCH(int, stateAfterBegin);
    QFETCH(QString, reason);

    MemoryPrinterLog log;
    log.missingPrinter = QStringLiteral("Gone");
    log.defaultPrinter = defaultPrinter;
    log.refuseDocument = refuseDocument;
    TRAWPrinter prn;
    prn.setTransportFactory(MemoryTransport::factory(log));
    prn.setPrinterName(printerName);

    QVERIFY(!prn.BeginDoc());
    QCOMPARE(int(prn.state()), stateAfterBegin);
    QCOMPARE(prn.lastError(), reason);
    QCOMPARE(prn.Write("abc", 3), 0);
    // Closing succeeds even though the job never began, so a caller can call EndDoc() without
    // asking how far BeginDoc() got. The reason for the failure survives it.
    QVERIFY(prn.EndDoc());
    QCOMPARE(prn.state(), TRAWPrinter::Closed);
    QCOMPARE(prn.lastError(), reason);
    QVERIFY(log.jobs.isEmpty());

    // The next job starts with a clean slate.
    log.missingPrinter.clear();
    log.refuseDocument = false;
    // Needed for the row with the empty name, which would otherwise fail again for want of a
    // default.
    log.defaultPrinter = QStringLiteral("Default");
    QVERIFY(prn.BeginDoc());
    QVERIFY(prn.lastError().isEmpty());
    QVERIFY(prn.EndDoc());
}

// The carrier takes 4 bytes in all: "abcdef" returns 4, and "gh" then gets nothing through.
// EndDoc() succeeds because this carrier has no objection to finishing, but the reason is still
// there afterwards, so callers have to look at the count or the error text too.
void TstRawPrinter::shortWriteKeepsTheReason()
{
    MemoryPrinterLog log;
    log.writeLimit = 4;
    TRAWPrinter prn;
    prn.setTransportFactory(MemoryTransport::factory(log));
    prn.setPrinterName(QStringLiteral("Receipts"));
    QVERIFY(prn.BeginDoc());
    QCOMPARE(prn.Write("abcdef", 6), 4);
    QCOMPARE(prn.lastError(), QStringLiteral("Printer \"Receipts\" did not answer in time."));
    QVERIFY(!prn.WriteString("gh"));
    QVERIFY(prn.EndDoc());
    QCOMPARE(prn.lastError(), QStringLiteral("Printer \"Receipts\" did not answer in time."));
}

// A document that cannot be finished must not leave the printer stuck in a half-open job that every
// later receipt would fall into.
void TstRawPrinter::failedDocumentEndAbortsTheJob()
{
    MemoryPrinterLog log;
    log.refuseDocumentEnd = true;
    TRAWPrinter prn;
    prn.setTransportFactory(MemoryTransport::factory(log));
    prn.setPrinterName(QStringLiteral("Receipts"));
    QVERIFY(prn.BeginDoc());
    QVERIFY(prn.WriteString("first"));
    // The failure is reported, but the printer is closed all the same and the job is marked as
    // aborted. That is what lets the next BeginDoc() on the same object open a job of its own.
    QVERIFY(!prn.EndDoc());
    QCOMPARE(prn.state(), TRAWPrinter::Closed);
    QCOMPARE(
        prn.lastError(), QStringLiteral("Printer \"Receipts\" did not finish the document: The printer went offline."));
    QVERIFY(log.jobs[0].aborted);

    log.refuseDocumentEnd = false;
    QVERIFY(prn.BeginDoc());
    QVERIFY(prn.WriteString("second"));
    QVERIFY(prn.EndDoc());
    QCOMPARE(log.jobs.size(), 2);
    QCOMPARE(log.jobs[1].bytes, QByteArray("second"));
    QVERIFY(log.jobs[1].finished && !log.jobs[1].aborted);
}

// An aborted job leaves the object usable for another. Destroying it with a page open aborts that
// job instead of finishing it, so half a receipt does not count as a complete one. The log lives
// outside the block because it is read after the destruction.
void TstRawPrinter::abortAndDestruction()
{
    MemoryPrinterLog log;
    {
        TRAWPrinter prn;
        prn.setTransportFactory(MemoryTransport::factory(log));
        prn.setPrinterName(QStringLiteral("Pole"));
        QVERIFY(prn.BeginDoc());
        QVERIFY(prn.WriteString("x"));
        QVERIFY(prn.Abort());
        QCOMPARE(prn.state(), TRAWPrinter::Closed);
        QVERIFY(prn.BeginDoc());
        QVERIFY(prn.WriteString("y"));
    } // destroyed with a page open
    QCOMPARE(log.jobs.size(), 2);
    QVERIFY(log.jobs[0].aborted);
    QVERIFY(log.jobs[1].aborted);
}

// A name that starts with a slash is a device or a file; anything else goes to CUPS, the empty
// name and a name with a slash further on included.
void TstRawPrinter::carrierChosenByName_data()
{
    QTest::addColumn<QString>("printerName");
    QTest::addColumn<bool>("device");
    QTest::newRow("default printer") << "" << false;
    QTest::newRow("queue") << "EPSON_TM_T88" << false;
    QTest::newRow("queue with slash inside") << "receipts/copy" << false;
    QTest::newRow("device") << "/dev/usb/lp0" << true;
    QTest::newRow("file") << "/var/spool/receipts.prn" << true;
}

void TstRawPrinter::carrierChosenByName()
{
    QFETCH(QString, printerName);
    QFETCH(bool, device);
    // Both casts are checked, so a carrier of some third kind would fail as well.
    const auto transport = makeRawTransport(printerName, 100);
    QCOMPARE(dynamic_cast<DeviceTransport*>(transport.get()) != nullptr, device);
    QCOMPARE(dynamic_cast<CupsTransport*>(transport.get()) != nullptr, !device);
}

void TstRawPrinter::fileGetsTheBytesUntouched()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("receipt.prn"));
    TRAWPrinter prn;
    // No factory is set in this and the following tests, so the printer picks its carrier by the
    // name, here a path. The file does not exist yet and is created by the job.
    prn.setPrinterName(path);
    QVERIFY(prn.BeginDoc());
    QVERIFY(prn.WriteString(SampleBytes));
    QVERIFY(prn.EndDoc());
    QCOMPARE(readFile(path), SampleBytes);
    // A second job is added after the first.
    QVERIFY(prn.BeginDoc());
    QVERIFY(prn.WriteLine("2"));
    QVERIFY(prn.EndDoc());
    QCOMPARE(readFile(path), SampleBytes + "2\n\r");
}

void TstRawPrinter::pseudoTerminalGetsTheBytesUntouched()
{
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        QSKIP("no pseudo-terminals here");
    // The other end of the pair cannot be opened before both calls have succeeded.
    QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
    const QString slave = QString::fromLocal8Bit(ptsname(master));
    // drain() relies on this: without O_NONBLOCK its last read would wait for more data.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    TRAWPrinter prn;
    prn.setPrinterName(slave);
    QVERIFY2(prn.BeginDoc(), qPrintable(prn.lastError()));
    QVERIFY(prn.WriteString(SampleBytes));
    QVERIFY(prn.EndDoc());

    QByteArray got;
    QElapsedTimer t;
    t.start();
    // The bytes may arrive in pieces, so they are gathered until the full length is there. The
    // limit of 2 seconds turns missing bytes into a failed comparison instead of an endless loop.
    while (got.size() < SampleBytes.size() && t.elapsed() < 2000) {
        got += drain(master);
        QTest::qWait(5);
    }
    ::close(master);
    // The terminal driver must not turn the line feed into CR LF.
    QCOMPARE(got, SampleBytes);
}

void TstRawPrinter::pseudoTerminalNobodyReadsTimesOut()
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        QSKIP("no pseudo-terminals here");
    QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
    TRAWPrinter prn;
    prn.setPrinterName(QString::fromLocal8Bit(ptsname(master)));
    prn.setWriteTimeoutMs(150);
    QVERIFY(prn.BeginDoc());
    // One mebibyte is far more than a terminal holds for a reader that never comes, so the write
    // is bound to stall and run into the timeout of 150 ms.
    const QByteArray big(1 << 20, 'x');
    QElapsedTimer t;
    t.start();
    QVERIFY(prn.Write(big.constData(), big.size()) < big.size());
    // The data did not all get out, so finishing the job fails as well. The time measured next
    // covers this call too: closing must not wait for a terminal that nobody reads.
    QVERIFY(!prn.EndDoc());
    QVERIFY2(t.elapsed() < 1500, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(prn.state(), TRAWPrinter::Closed);
    QCOMPARE(prn.lastError(), QStringLiteral("Printer \"%1\" did not answer in time.").arg(prn.PrinterName()));
    ::close(master);
}

void TstRawPrinter::unusablePathsFailAtOnce_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("detail");
    // The expected text comes from the system's own error message, so the rows hold whatever
    // language or wording the machine uses.
    QTest::newRow("missing folder") << "/no-such-folder-kvel/receipt.prn" << qt_error_string(ENOENT);
    QTest::newRow("folder") << "/tmp" << qt_error_string(EISDIR);
    QTest::newRow("missing device") << "/dev/kvel-no-such-port" << qt_error_string(ENOENT);
}

// A failed opening leaves the object closed, and EndDoc() is then no error. The message carries
// the path as well as the reason, so the user can see which setting is wrong.
void TstRawPrinter::unusablePathsFailAtOnce()
{
    QFETCH(QString, path);
    QFETCH(QString, detail);
    TRAWPrinter prn;
    prn.setPrinterName(path);
    QVERIFY(!prn.BeginDoc());
    QCOMPARE(prn.state(), TRAWPrinter::Closed);
    QCOMPARE(prn.lastError(), QStringLiteral("Printer \"%1\" cannot be opened: %2").arg(path, detail));
    QVERIFY(prn.EndDoc());
    QVERIFY(!QFileInfo(path).isFile()); // a missing device is not created as a file
}

void TstRawPrinter::fifoNobodyReadsTimesOut()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pole"));
    QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);

    // Nobody has the FIFO open: the printer is offline, and opening it must not wait.
    TRAWPrinter prn;
    prn.setPrinterName(path);
    prn.setWriteTimeoutMs(150);
    QElapsedTimer t;
    t.start();
    QVERIFY(!prn.BeginDoc());
    QVERIFY(t.elapsed() < 1000);
    // ENXIO is what the system gives when a FIFO without a reader is opened for writing without
    // waiting. A blocking open would hang here until a reader came.
    QCOMPARE(prn.lastError(), QStringLiteral("Printer \"%1\" cannot be opened: %2").arg(path, qt_error_string(ENXIO)));

    // A reader that never reads: the pipe fills and the write gives up at its deadline.
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    QVERIFY(prn.BeginDoc());
    const QByteArray big(4 << 20, 'x');
    t.restart();
    const qint64 written = prn.Write(big.constData(), big.size());
    const qint64 elapsed = t.elapsed();
    QVERIFY(written < big.size());
    // The timeout is 150 ms. The lower bound shows that the write really waited for room and did
    // not give up on the first full pipe, the upper one that it did not start its wait anew again
    // and again.
    QVERIFY2(elapsed >= 100 && elapsed < 1500, qPrintable(QString::number(elapsed)));
    QCOMPARE(prn.lastError(), QStringLiteral("Printer \"%1\" did not answer in time.").arg(path));
    // Later writes of the same job do not wait again.
    t.restart();
    QVERIFY(!prn.WriteString("more"));
    QVERIFY(t.elapsed() < 100);
    QVERIFY(!prn.EndDoc()); // the device did not get the whole document
    QCOMPARE(prn.state(), TRAWPrinter::Closed);
    // The count that Write() returned is exact: just as many bytes lie in the pipe, although the
    // write broke off in the middle.
    QCOMPARE(drain(reader).size(), written);
    ::close(reader);
}

void TstRawPrinter::fifoWhoseReaderLeftFails()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drawer"));
    QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    // The reader has to be there first, since BeginDoc() fails on a FIFO that nobody has open. It
    // is closed only once the job has begun.
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    TRAWPrinter prn;
    prn.setPrinterName(path);
    QVERIFY(prn.BeginDoc());
    ::close(reader);
    // Without care this write would end the program with SIGPIPE.
    QCOMPARE(prn.Write("abc", 3), 0);
    // A reader that left is reported as a lost connection with the system's EPIPE text, not as a
    // printer too slow to answer.
    QCOMPARE(
        prn.lastError(), QStringLiteral("Printer \"%1\" stopped taking data: %2").arg(path, qt_error_string(EPIPE)));
    QVERIFY(!prn.EndDoc());
    QCOMPARE(prn.state(), TRAWPrinter::Closed);
}

void TstRawPrinter::unreachableCupsQueueFailsWithReason()
{
    // A print server that is not there: the queue cannot be opened, at once, and the caller learns why.
    QTemporaryDir dir;
    // Only a path: nothing creates or listens on this socket. CUPS takes a server name that starts
    // with a slash for a local socket.
    const QString socket = dir.filePath(QStringLiteral("cups.sock"));
    qputenv("CUPS_SERVER", QFile::encodeName(socket));
    TRAWPrinter prn;
    prn.setPrinterName(QStringLiteral("NoSuchQueue"));
    QElapsedTimer t;
    t.start();
    QVERIFY(!prn.BeginDoc());
    // A bound on the time for giving up, since this call would hold up the window that prints.
    QVERIFY(t.elapsed() < 3000);
    QCOMPARE(prn.state(), TRAWPrinter::Closed);
    QCOMPARE(prn.lastError(),
        QStringLiteral("Printer \"NoSuchQueue\" cannot be opened: "
                       "The print server %1 cannot be reached.")
            .arg(socket));
    QCOMPARE(prn.Write("abc", 3), 0);
    QVERIFY(prn.EndDoc());

    // Without a server there is no default printer either.
    prn.setPrinterName({});
    QVERIFY(!prn.BeginDoc());
    // The name stays empty when no default is found. The message then says just that, with no word
    // of the server.
    QCOMPARE(prn.PrinterName(), QString());
    QCOMPARE(prn.lastError(), QStringLiteral("There is no default printer."));
}

QTEST_GUILESS_MAIN(TstRawPrinter)
#include "tst_rawprinter.moc"
