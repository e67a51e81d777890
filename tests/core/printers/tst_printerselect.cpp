// Printer selection by name among real print queues: a private CUPS scheduler with three queues, the
// middle one its default. Skipped where cupsd is not installed. A process of its own, because the CUPS
// client keeps the first server it finds.
#include "PrinterSetup.h"

#include <QApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

class TstPrinterSelect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void selectByName_data();
    void selectByName();

private:
    QTemporaryDir m_dir;
    QProcess m_cupsd;
};

void TstPrinterSelect::initTestCase()
{
    const QString cupsd = QStandardPaths::findExecutable(
        QStringLiteral("cupsd"), { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
    if (cupsd.isEmpty())
        QSKIP("cupsd is not installed");
    const QString root = m_dir.path();
    QFile::setPermissions(root,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther);
    for (const char* sub : { "spool", "tmp", "cache", "state", "bin" })
        QVERIFY(QDir(root).mkpath(QString::fromLatin1(sub)));
    const QByteArray r = QFile::encodeName(root);
    writeFile(root + QStringLiteral("/cupsd.conf"),
        "Listen " + r
            + "/cups.sock\nLogLevel warn\n<Location />\n  Order allow,deny\n  Allow all\n"
              "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
              "</Policy>\n");
    writeFile(root + QStringLiteral("/cups-files.conf"),
        "ServerRoot " + r + "\nServerBin " + r + "/bin\nRequestRoot " + r + "/spool\nTempDir " + r + "/tmp\nCacheDir "
            + r + "/cache\nStateDir " + r + "/state\nErrorLog " + r + "/error_log\nAccessLog " + r
            + "/access_log\nPageLog " + r + "/page_log\n");
    QByteArray printers;
    for (const char* name : { "Labels", "Office", "Reports" }) {
        const QByteArray tag = qstrcmp(name, "Office") == 0 ? "DefaultPrinter" : "Printer";
        printers += "<" + tag + " " + name
            + ">\nDeviceURI file:/dev/null\nState Idle\nAccepting Yes\n"
              "Shared No\n</"
            + tag + ">\n";
    }
    writeFile(root + QStringLiteral("/printers.conf"), printers);

    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    m_cupsd.start(cupsd,
        { QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"), QStringLiteral("-s"),
            root + QStringLiteral("/cups-files.conf") });
    QVERIFY(m_cupsd.waitForStarted());
    const QString socket = root + QStringLiteral("/cups.sock");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket) || m_cupsd.state() == QProcess::NotRunning, 10000);
    if (m_cupsd.state() == QProcess::NotRunning)
        QSKIP(qPrintable(QStringLiteral("cupsd did not start: ") + QString::fromLocal8Bit(m_cupsd.readAll())));
    qputenv("CUPS_SERVER", QFile::encodeName(socket));
    QTRY_COMPARE_WITH_TIMEOUT(QPrinterInfo::availablePrinterNames().size(), 3, 10000);
}

void TstPrinterSelect::cleanupTestCase()
{
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(5000))
            m_cupsd.kill();
        m_cupsd.waitForFinished(2000);
    }
}

void TstPrinterSelect::selectByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("selected");
    QTest::newRow("installed") << "Reports"
                               << "Reports";
    QTest::newRow("another") << "Labels"
                             << "Labels";
    QTest::newRow("not installed: the default") << "Gone Printer"
                                                << "Office";
}

void TstPrinterSelect::selectByName()
{
    QFETCH(QString, name);
    QFETCH(QString, selected);
    const int index = SelectPrinter(name);
    QCOMPARE(Printer().printerName(), selected);
    QCOMPARE(index, QPrinterInfo::availablePrinterNames().indexOf(selected));
    QVERIFY(index >= 0);
    QCOMPARE(Printer().pageLayout().orientation(), QPageLayout::Portrait);
    // An empty name keeps the selection.
    QCOMPARE(SelectPrinter(QString()), -1);
    QCOMPARE(Printer().printerName(), selected);
}

QTEST_MAIN(TstPrinterSelect)
#include "tst_printerselect.moc"
