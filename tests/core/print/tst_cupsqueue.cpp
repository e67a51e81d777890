// Raw jobs through a real CUPS scheduler: a private cupsd on a socket of its own, with one raw queue
// that writes to a file, so the bytes that reach the "printer" can be read back. Skipped where cupsd is
// not installed. It runs in a process of its own because the CUPS client keeps the server it found.
#include "PrivateCupsd.h"
#include "TRAWPrinter.h"

#include <QtTest>

namespace {

const QByteArray SampleBytes = QByteArray::fromHex("1b40000000") + "Caf\x82\n\r" + QByteArray(3, '\0')
    + QByteArray::fromHex("1b69000000") + QByteArray(1, '\0');

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstCupsQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void rawJobReachesTheDeviceUntouched();
    void emptyNameTakesTheServersDefaultAndAbortPrintsNothing();
    void unknownQueueFailsWithTheServersReason();

private:
    PrivateCupsd m_cups;
    QString m_output;
};

void TstCupsQueue::initTestCase()
{
    m_output = m_cups.outputFolder() + QStringLiteral("/receipt.prn");
    // The queue's device is a backend of the test's own that copies what the scheduler hands it to the
    // output file, as a printer port would take it.
    m_cups.addBackend(QStringLiteral("kveltest"),
        "#!/bin/sh\n[ $# -eq 0 ] && exit 0\ncat \"${6:--}\" >> \"${DEVICE_URI#kveltest:}\"\n");
    bool skip = false;
    const QString failure = m_cups.start(
        { { .name = "Receipts", .deviceUri = "kveltest:" + QFile::encodeName(m_output), .isDefault = true } }, &skip);
    if (skip)
        QSKIP(qPrintable(failure));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TstCupsQueue::rawJobReachesTheDeviceUntouched()
{
    TRAWPrinter prn;
    prn.setPrinterName(QStringLiteral("Receipts"));
    prn.setDocumentTitle(QStringLiteral("Receipt"));
    QVERIFY2(prn.BeginDoc(), qPrintable(prn.lastError()));
    QVERIFY(prn.WriteString(SampleBytes.left(7)));
    QVERIFY(prn.WriteString(SampleBytes.mid(7)));
    QVERIFY2(prn.EndDoc(), qPrintable(prn.lastError()));
    QVERIFY(prn.lastError().isEmpty());
    // No filter touched the bytes: line ends, zeros and codes arrive as they were sent.
    QTRY_COMPARE_WITH_TIMEOUT(readFile(m_output).toHex(' '), SampleBytes.toHex(' '), 10000);
}

// Runs after the first job: the queue's output then holds exactly its bytes.
void TstCupsQueue::emptyNameTakesTheServersDefaultAndAbortPrintsNothing()
{
    TRAWPrinter prn;
    prn.setDocumentTitle(QStringLiteral("Void"));
    QVERIFY2(prn.BeginDoc(), qPrintable(prn.lastError()));
    QCOMPARE(prn.PrinterName(), QStringLiteral("Receipts"));
    QVERIFY(prn.WriteString("VOIDED"));
    QVERIFY(prn.Abort());
    QCOMPARE(prn.state(), TRAWPrinter::Closed);

    // Jobs print in order, so once the next one is out the abandoned one would be out too.
    prn.setPrinterName({});
    QVERIFY(prn.BeginDoc());
    QVERIFY(prn.WriteLine("next"));
    QVERIFY(prn.EndDoc());
    QTRY_COMPARE_WITH_TIMEOUT(readFile(m_output), QByteArray(SampleBytes + "next\n\r"), 10000);
}

void TstCupsQueue::unknownQueueFailsWithTheServersReason()
{
    TRAWPrinter prn;
    prn.setPrinterName(QStringLiteral("NoSuchQueue"));
    QVERIFY(!prn.BeginDoc());
    QCOMPARE(prn.state(), TRAWPrinter::Closed);
    const QString prefix = QStringLiteral("Printer \"NoSuchQueue\" cannot be opened: ");
    QVERIFY2(prn.lastError().startsWith(prefix) && prn.lastError().size() > prefix.size(), qPrintable(prn.lastError()));
    QCOMPARE(prn.Write("abc", 3), 0);
    QVERIFY(prn.EndDoc());
}

QTEST_GUILESS_MAIN(TstCupsQueue)
#include "tst_cupsqueue.moc"
