// Text receipts as the receipt printer receives them: whole receipts with the default codes, the
// heading's centring of double-width text, code blocks with zeros, the USB drawer program, a missing
// printer, and the OEM bytes of French text checked against iconv.
#include "MemoryTransport.h"
#include "ReceiptPrinter.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The default codes, written out by hand.
const QByteArray Init = QByteArray::fromHex("1b40000000");
// These codes are built from hex because they contain zero bytes: a plain string literal passed to
// QByteArray would end at the first zero and lose the padding.
const QByteArray Regular = QByteArray::fromHex("1b21010000");
// Differs from Regular only in the third byte, 21 against 01: bit 20 switches double width on, so
// a line that uses it has to send Regular again before its end.
const QByteArray Double = QByteArray::fromHex("1b21210000");
const QByteArray Drawer = QByteArray::fromHex("1b70003232");
const QByteArray Cut = QByteArray::fromHex("1b69000000");
// Line feed comes before carriage return here, the reverse of the usual pair, and the byte
// comparisons depend on that order.
const QByteArray Eol("\n\r");

QByteArray blanks(int n)
{
    return QByteArray(n, ' ');
}

QByteArray times(const QByteArray& s, int n)
{
    QByteArray r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

// Member order matters: receipt is built from prn and settings, so both must be declared before
// it, and log comes before prn so that it outlives the printer writing to it. Tests change
// settings after construction and expect the next receipt to follow the change.
struct Fixture {
    MemoryPrinterLog log;
    TRAWPrinter prn;
    RawPrintSettings settings;
    ReceiptPrinter receipt { prn, settings };
    QStringList started;

    Fixture()
    {
        prn.setTransportFactory(MemoryTransport::factory(log));
        // The lambda holds this, so a Fixture must stay where it was built; a copy would still
        // report to the first one. Returning true plays a program that started.
        receipt.setProgramStarter([this](const QString& program) {
            started << program;
            return true;
        });
    }
};

} // namespace

// Qt Test runs the private slots in declaration order and feeds a test from the slot of the same
// name ending in _data. State does not pass between tests, as a test that prints builds its own
// Fixture.
class TstReceipts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wholeReceiptWithDefaults_data();
    void wholeReceiptWithDefaults();
    void companyHeading_data();
    void companyHeading();
    void doubleLineCentring_data();
    void doubleLineCentring();
    void codesSendTheirLowByte();
    void usbDrawerStartsTheProgram();
    void missingPrinterMakesTheReceiptVanish();
    void startOutsideProgram();
    void frenchTextMatchesIconv();
    void splitAtFirstBlank_data();
    void splitAtFirstBlank();
    void receiptText();
};

void TstReceipts::wholeReceiptWithDefaults_data()
{
    QTest::addColumn<bool>("openDrawer");
    QTest::newRow("drawer") << true;
    QTest::newRow("no drawer") << false;
}

// In the expected bytes é is 82, and the literals are broken after \x82 because the a and b that
// follow are hex digits and would be read into the escape. Normal-width lines centre by halving
// the free columns: "Merci!" has 6 characters, (40 - 6) / 2 = 17 blanks, written as 1 + 16.
void TstReceipts::wholeReceiptWithDefaults()
{
    QFETCH(bool, openDrawer);
    Fixture f;
    f.receipt.BeginReceipt(
        QStringLiteral("Receipt"), QStringLiteral("Dalvenor Inc."), QStringLiteral("Montréal, Québec"));
    f.receipt.PrintReceiptLine(QStringLiteral("Café filtre          12,50"));
    f.receipt.PrintCenteredLine(QStringLiteral("Merci!"));
    // An empty centred line sends nothing, not even a line end: the six line ends expected after
    // "Merci!" all come from EndReceipt, as they do in the tests without this call.
    f.receipt.PrintCenteredLine({});
    f.receipt.EndReceipt(openDrawer);

    // 40 columns: a double-width line holds 19 characters; 13 leave 6 (even): no extra blank, 3 to centre.
    const QByteArray expected = Init + Regular + " " + Double + blanks(3) + "Dalvenor Inc." + Regular + Eol + " "
        + blanks(11)
        + "Montr\x82"
          "al, Qu\x82"
          "bec"
        + Eol + "Caf\x82 filtre          12,50" + Eol + " " + blanks(16) + "Merci!" + Eol + times(Eol, 6)
        + (openDrawer ? Drawer : QByteArray()) + Cut + QByteArray(1, '\0');

    QCOMPARE(f.log.jobs.size(), 1);
    QCOMPARE(f.log.jobs[0].title, QStringLiteral("Receipt"));
    QCOMPARE(f.log.jobs[0].printerName, QStringLiteral("Default")); // empty "Receipt Printer"
    // Compared as spaced hex so that a failure shows control codes and zeros in readable form. The
    // single zero at the end is the default form feed, sent after the cut.
    QCOMPARE(f.log.jobs[0].bytes.toHex(' '), expected.toHex(' '));
    QVERIFY(f.log.jobs[0].finished);
    QCOMPARE(f.prn.state(), TRAWPrinter::Closed);
    QVERIFY(f.started.isEmpty());
}

// The heading goes on two lines only when the name is longer than half the paper width. An empty
// location adds no line.
void TstReceipts::companyHeading_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QByteArray>("heading");

    // 25 characters are more than half of 40: two double-width lines, split at the first blank.
    // "Boutique" (8): 19 - 8 = 11 is odd, one more blank, then 5; "Dalvenor du Port" (16): 3, odd, then 1.
    QTest::newRow("split at first blank")
        << "Boutique Dalvenor du Port"
        << ""
        << QByteArray(Regular + "  " + Double + blanks(5) + "Boutique" + Regular + Eol + Regular + "  " + Double
               + blanks(1) + "Dalvenor du Port" + Regular + Eol);
    // Without a blank: an empty double-width line (its centring blanks trimmed), then the whole name,
    // which is wider than the line and so not centred.
    QTest::newRow("long name without blank") << "DalvenorBoutiqueDuPortSud"
                                             << ""
                                             << QByteArray(Regular + "  " + Double + Regular + Eol + Regular + " "
                                                    + Double + "DalvenorBoutiqueDuPortSud" + Regular + Eol);
    // 20 is not more than half of 40, so the name stays on one line although centring counts only
    // 19 places. 19 - 20 = -1 is still odd, hence two normal blanks, and no double-width blanks
    // follow.
    QTest::newRow("exactly half the paper") << "Dalvenor Boutique 20"
                                            << "Laval"
                                            << QByteArray(Regular + "  " + Double + "Dalvenor Boutique 20" + Regular
                                                   + Eol + " " + blanks(16) + "Laval" + Eol);
}

void TstReceipts::companyHeading()
{
    QFETCH(QString, company);
    QFETCH(QString, location);
    QFETCH(QByteArray, heading);
    Fixture f;
    f.receipt.BeginReceipt(QStringLiteral("Receipt"), company, location);
    // The document is closed directly instead of through EndReceipt, so the log holds the init
    // code and heading without feeds, cut or form feed.
    QVERIFY(f.prn.EndDoc());
    QCOMPARE(f.log.allBytes().toHex(' '), QByteArray(Init + heading).toHex(' '));
}

// An odd remainder gets a second normal-width blank because half a double-width character is one
// column. With 8 characters on 40 columns, 2 + 5 × 2 = 12 columns stand before the text, which
// takes 16 and leaves 12 after it.
void TstReceipts::doubleLineCentring_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("7 of 19: even") << 40 << "Kvel Co"
                                   << QByteArray(Regular + " " + Double + blanks(6) + "Kvel Co" + Regular + Eol);
    QTest::newRow("8 of 19: odd") << 40 << "Kvel Co."
                                  << QByteArray(Regular + "  " + Double + blanks(5) + "Kvel Co." + Regular + Eol);
    // The length is counted in characters, not UTF-8 bytes: "Dépanneur" is 9, 15 - 9 = 6 is even,
    // so 3 blanks. Its 10 UTF-8 bytes would leave 5, an odd remainder.
    QTest::newRow("32 columns, 15 wide") << 32 << "Dépanneur"
                                         << QByteArray(
                                                Regular + " " + Double + blanks(3) + "D\x82panneur" + Regular + Eol);
    // Blanks are trimmed after the centring is worked out: the text counts as 7 characters, 19 - 7
    // = 12, so 6 blanks. Trimming first would leave 15, giving two normal blanks and 7 wide ones.
    QTest::newRow("trailing blanks dropped")
        << 40 << "Kvel   " << QByteArray(Regular + " " + Double + blanks(6) + "Kvel" + Regular + Eol);
}

void TstReceipts::doubleLineCentring()
{
    QFETCH(int, width);
    QFETCH(QString, text);
    QFETCH(QByteArray, line);
    Fixture f;
    f.settings.printerWidth = width;
    // Opening the document without BeginReceipt keeps the init code and heading out of the log,
    // leaving just the line under test.
    QVERIFY(f.prn.BeginDoc());
    f.receipt.PrintDoubleLine(text);
    QVERIFY(f.prn.EndDoc());
    QCOMPARE(f.log.allBytes().toHex(' '), line.toHex(' '));
}

// Settings hold codes as ints, and only the low 8 bits reach the printer: 27 + 256 = 283 gives 1b,
// -1 gives ff, 12 + 512 = 524 gives 0c. Zeros are sent too, so an init code of five zeros still
// takes five bytes.
void TstReceipts::codesSendTheirLowByte()
{
    Fixture f;
    f.settings.initChars = { 0, 0, 0, 0, 0 };
    f.settings.drawerChars = { 27 + 256, -1, 0, 25, 250 };
    f.settings.cutPaperChars = { 29, 86, 66, 0, 0 };
    f.settings.formFeed = 12 + 512;
    f.receipt.BeginReceipt(QStringLiteral("Receipt"), QString(), QString());
    f.receipt.EndReceipt(true);
    const QByteArray expected = QByteArray(5, '\0') + Regular + "  " + Double + Regular
        + Eol // empty company name: 19 is odd
        + times(Eol, 6) + QByteArray::fromHex("1bff0019fa") + QByteArray::fromHex("1d56420000") + "\x0c";
    QCOMPARE(f.log.allBytes().toHex(' '), expected.toHex(' '));
}

// The program needs both the usbDrawer setting and a true argument to EndReceipt. The first
// receipt has only the setting and must start nothing; the second has both.
void TstReceipts::usbDrawerStartsTheProgram()
{
    Fixture f;
    f.settings.usbDrawer = true;
    f.receipt.BeginReceipt(QStringLiteral("Receipt"), QStringLiteral("Kvel"), QString());
    f.receipt.EndReceipt(false);
    QVERIFY(f.started.isEmpty());
    f.receipt.BeginReceipt(QStringLiteral("Receipt"), QStringLiteral("Kvel"), QString());
    f.receipt.EndReceipt(true);
    QCOMPARE(f.started, QStringList { QStringLiteral("CashOpen.exe") });
    QCOMPARE(f.log.jobs.size(), 2);
    // The drawer codes are not sent when the program opens the drawer.
    QVERIFY(f.log.jobs[1].bytes.endsWith(QByteArray(times(Eol, 6) + Cut + QByteArray(1, 0))));
    // Asking for the drawer must not alter the printed bytes in this mode, so the two jobs are
    // equal.
    QCOMPARE(f.log.jobs[1].bytes, f.log.jobs[0].bytes);
}

// When the printer cannot be opened, the later print and end calls must be harmless without an
// open document: no job is logged, the state returns to Closed and the reason stays in lastError.
void TstReceipts::missingPrinterMakesTheReceiptVanish()
{
    Fixture f;
    f.log.missingPrinter = QStringLiteral("Counter 2");
    f.settings.receiptPrinter = QStringLiteral("Counter 2");
    f.receipt.BeginReceipt(QStringLiteral("Receipt"), QStringLiteral("Dalvenor Inc."), QStringLiteral("Laval"));
    f.receipt.PrintReceiptLine(QStringLiteral("Total 12,50"));
    f.receipt.EndReceipt(true);
    QVERIFY(f.log.jobs.isEmpty());
    QCOMPARE(f.prn.state(), TRAWPrinter::Closed);
    QCOMPARE(f.prn.lastError(), QStringLiteral("Printer \"Counter 2\" cannot be opened: No such printer."));

    // The next receipt, on a printer that is there, prints whole.
    f.settings.receiptPrinter = QStringLiteral("Counter 1");
    // The same ReceiptPrinter is used again, which shows that the printer name is read anew for
    // the receipt and that a successful one clears the old error.
    f.receipt.BeginReceipt(QStringLiteral("Receipt"), QStringLiteral("Kvel"), QString());
    f.receipt.EndReceipt(false);
    QCOMPARE(f.log.jobs.size(), 1);
    QVERIFY(f.log.jobs[0].bytes.startsWith(Init));
    QVERIFY(f.prn.lastError().isEmpty());
}

// A shell script stands in for the drawer program and leaves a marker file as proof that it ran.
// Its directory goes first in PATH, so the bare name finds it, and the child inherits the marker's
// path through the environment.
void TstReceipts::startOutsideProgram()
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("opened"));
    QFile script(dir.filePath(QStringLiteral("CashOpen.exe")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ntouch \"$KVEL_DRAWER_MARKER\"\n");
    // Closing writes the buffered text out, and a file still open for writing may be refused for
    // execution.
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir.path()) + ':' + oldPath);
    qputenv("KVEL_DRAWER_MARKER", QFile::encodeName(marker));
    // Both results are kept in variables and checked after PATH is restored, since a failed check
    // returns at once and would leave the changed PATH to later tests.
    const bool started = StartOutsideProgram(QStringLiteral("CashOpen.exe"));
    const bool missing = StartOutsideProgram(QStringLiteral("KvelNoSuchDrawer.exe"));
    qputenv("PATH", oldPath);
    QVERIFY(started);
    // The program runs on its own after the start call returns, so the marker may appear a little
    // later; the check polls for up to five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 5000);
    QVERIFY(!missing);
}

void TstReceipts::frenchTextMatchesIconv()
{
    if (QStandardPaths::findExecutable(QStringLiteral("iconv")).isEmpty())
        QSKIP("iconv is not installed");
    const QString text = QStringLiteral("àâäçéèêëîïôöùûüÿ ÀÂÄÇÉÈÊËÎÏÔÖÙÛÜ «Reçu» n° 12,50 $ £ ½");
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"),
        { QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QStringLiteral("CP850") });
    QVERIFY(iconv.waitForStarted());
    iconv.write(text.toUtf8());
    // iconv reads until end of input; without closing the channel it would keep waiting and
    // waitForFinished would time out.
    iconv.closeWriteChannel();
    QVERIFY(iconv.waitForFinished());
    QCOMPARE(iconv.exitCode(), 0);
    const QByteArray oem = iconv.readAllStandardOutput();
    // CP850 uses one byte per character, so equal sizes confirm that iconv converted the whole
    // text before its output serves as the reference.
    QCOMPARE(oem.size(), text.size());

    Fixture f;
    QVERIFY(f.prn.BeginDoc());
    f.receipt.PrintReceiptLine(text);
    QVERIFY(f.prn.EndDoc());
    QCOMPARE(f.log.allBytes().toHex(' '), QByteArray(oem + Eol).toHex(' '));
}

// Only the blank at the split is dropped; further ones stay in the rest. Without a blank the whole
// text goes to the rest and the first part is empty, which is where the heading's empty first line
// comes from.
void TstReceipts::splitAtFirstBlank_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("rest");
    QTest::newRow("two words") << "Dalvenor Inc."
                               << "Dalvenor"
                               << "Inc.";
    QTest::newRow("several blanks") << "Boutique  du Port"
                                    << "Boutique"
                                    << " du Port";
    QTest::newRow("leading blank") << " Kvel"
                                   << ""
                                   << "Kvel";
    QTest::newRow("no blank") << "Kvel"
                              << ""
                              << "Kvel";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TstReceipts::splitAtFirstBlank()
{
    QFETCH(QString, text);
    QFETCH(QString, first);
    QFETCH(QString, rest);
    // Filled beforehand so that an output left untouched would show up, above all in the rows that
    // expect an empty part.
    QString a = QStringLiteral("stale"), b = QStringLiteral("stale");
    SplitAtFirstBlank(text, a, b);
    QCOMPARE(a, first);
    QCOMPARE(b, rest);
}

void TstReceipts::receiptText()
{
    QCOMPARE(ReceiptText(true, QStringLiteral("Change"), QStringLiteral("Monnaie")), QStringLiteral("Change"));
    QCOMPARE(ReceiptText(false, QStringLiteral("Change"), QStringLiteral("Monnaie")), QStringLiteral("Monnaie"));
}

// No window system is needed, but QProcess and the timed wait rely on the core application object
// this macro creates.
QTEST_GUILESS_MAIN(TstReceipts)
#include "tst_receipts.moc"
