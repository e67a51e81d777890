// Raw jobs through a real CUPS scheduler: a private cupsd on a socket of its own, with one raw queue
// that writes to a file, so the bytes that reach the "printer" can be read back. Skipped where cupsd is
// not installed. It runs in a process of its own because the CUPS client keeps the server it found.
#include "TRAWPrinter.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

const QByteArray SampleBytes = QByteArray::fromHex("1b40000000") + "Caf\x82\n\r" + QByteArray(3, '\0')
    + QByteArray::fromHex("1b69000000") + QByteArray(1, '\0');

void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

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
    void cleanupTestCase();
    void rawJobReachesTheDeviceUntouched();
    void emptyNameTakesTheServersDefaultAndAbortPrintsNothing();
    void unknownQueueFailsWithTheServersReason();

private:
    QTemporaryDir m_dir;
    QProcess m_cupsd;
    QString m_output;
};

void TstCupsQueue::initTestCase()
{
    const QString cupsd = QStandardPaths::findExecutable(
        QStringLiteral("cupsd"), { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
    const QString cupsExec = QStringLiteral("/usr/lib/cups/daemon/cups-exec");
    if (cupsd.isEmpty() || !QFileInfo(cupsExec).isExecutable())
        QSKIP("cupsd is not installed");
    QVERIFY(m_dir.isValid());
    const QString root = m_dir.path();
    QFile::setPermissions(root,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther);
    for (const char* sub : { "spool", "tmp", "cache", "state", "out", "bin/backend", "bin/daemon" })
        QVERIFY(QDir(root).mkpath(QString::fromLatin1(sub)));
    // The scheduler writes the file as its own unprivileged user.
    QVERIFY(::chmod(QFile::encodeName(root + QStringLiteral("/out")).constData(), 01777) == 0);
    m_output = root + QStringLiteral("/out/receipt.prn");
    // The queue's device is a backend of the test's own that copies what the scheduler hands it to the
    // output file, as a printer port would take it.
    // The scheduler starts every backend through its helper in the same folder tree.
    QVERIFY(QFile::link(cupsExec, root + QStringLiteral("/bin/daemon/cups-exec")));
    const QString backend = root + QStringLiteral("/bin/backend/kveltest");
    writeFile(backend, "#!/bin/sh\n[ $# -eq 0 ] && exit 0\ncat \"${6:--}\" >> \"${DEVICE_URI#kveltest:}\"\n");
    QVERIFY(QFile::setPermissions(backend,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther));
    const QByteArray r = QFile::encodeName(root);

    writeFile(root + QStringLiteral("/cupsd.conf"),
        "Listen " + r
            + "/cups.sock\nLogLevel warn\n"
              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    writeFile(root + QStringLiteral("/cups-files.conf"),
        "ServerRoot " + r + "\nServerBin " + r + "/bin\nRequestRoot " + r + "/spool\nTempDir " + r + "/tmp\nCacheDir "
            + r + "/cache\nStateDir " + r + "/state\nErrorLog " + r + "/error_log\nAccessLog " + r
            + "/access_log\nPageLog " + r + "/page_log\n");
    writeFile(root + QStringLiteral("/printers.conf"),
        "<DefaultPrinter Receipts>\nDeviceURI kveltest:" + QFile::encodeName(m_output)
            + "\nState Idle\nAccepting Yes\nShared No\n</DefaultPrinter>\n");

    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    m_cupsd.start(cupsd,
        { QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"), QStringLiteral("-s"),
            root + QStringLiteral("/cups-files.conf") });
    QVERIFY(m_cupsd.waitForStarted());
    const QString socket = root + QStringLiteral("/cups.sock");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket) || m_cupsd.state() == QProcess::NotRunning, 10000);
    if (m_cupsd.state() == QProcess::NotRunning)
        QSKIP(qPrintable(QStringLiteral("cupsd did not start: ") + QString::fromLocal8Bit(m_cupsd.readAll())
            + QString::fromLocal8Bit(readFile(root + QStringLiteral("/error_log")))));
    qputenv("CUPS_SERVER", QFile::encodeName(socket));
}

void TstCupsQueue::cleanupTestCase()
{
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(5000))
            m_cupsd.kill();
        m_cupsd.waitForFinished(2000);
    }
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
