// The customer pole display: decoding of the command texts, the idle messages and the two lines, as
// the display receives them.
#include "MemoryTransport.h"
#include "PoleDisplay.h"

#include <QtTest>

namespace {

// The default line commands, written out by hand.
const QByteArray Start1 = QByteArray::fromHex("1f2401011f4300");
// Differs from Start1 in the fourth byte only, 02 instead of 01.
const QByteArray Start2 = QByteArray::fromHex("1f2401021f4300");
const QByteArray Clear = QByteArray::fromHex("160c");

// The order of the members matters. The display is built from the printer and the settings, so
// both come before it, and the log comes first so that it outlives the printer that records into
// it. Tests change the settings after construction, and the display has to see those changes.
struct Fixture {
    MemoryPrinterLog log;
    TRAWPrinter pole;
    RawPrintSettings settings;
    PoleDisplay display { pole, settings };

    Fixture()
    {
        pole.setTransportFactory(MemoryTransport::factory(log));
        settings.poleEnabled = true;
        settings.poleDisplay = QStringLiteral("Pole");
    }
};

} // namespace

class TstPoleDisplay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodeEscapes_data();
    void decodeEscapes();
    void linesPaddedOrCut_data();
    void linesPaddedOrCut();
    void linesNeedAPrinterName();
    void idleMessages_data();
    void idleMessages();
    void idleMessagesNeedTheDisplay_data();
    void idleMessagesNeedTheDisplay();
};

// A backslash takes up to three characters after it, read together as one decimal number of which
// the low byte is sent. Anything that is not a number gives a zero byte, and the characters are
// used up all the same.
void TstPoleDisplay::decodeEscapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // Decimal, not octal: 22 is 0x16 and 12 is 0x0c.
    QTest::newRow("clear command") << "\\022\\012" << QByteArray::fromHex("160c");
    QTest::newRow("line 1 command") << "\\031\\036\\001\\001\\031C\\000" << Start1;
    QTest::newRow("no backslash") << "Bonjour" << QByteArray("Bonjour");
    QTest::newRow("empty") << "" << QByteArray();
    // The expected bytes are written as two literals because C is a hex digit: in one literal the
    // compiler would read it as part of the \x1f escape.
    QTest::newRow("escape then letter") << "\\031C"
                                        << QByteArray("\x1f"
                                                      "C");
    // The length is given because a QByteArray made from a plain literal ends at the first zero.
    QTest::newRow("zero inside text") << "A\\000B" << QByteArray("A\0B", 3);
    // The three characters are taken whatever they are, a backslash included.
    QTest::newRow("escape swallows a backslash") << "\\7x\\27"
                                                 << QByteArray("\0"
                                                               "27",
                                                        3);
    QTest::newRow("short at the end") << "A\\7" << QByteArray("A\x07");
    // With nothing after it, the backslash still counts as an escape and gives a zero.
    QTest::newRow("lone backslash at the end") << "A\\" << QByteArray("A\0", 2);
    // 300 - 256 = 44, which is 0x2c; 999 - 3 * 256 = 231, which is 0xe7; 256 leaves 0.
    QTest::newRow("over 255 wraps") << "\\300\\999\\256" << QByteArray::fromHex("2ce700");
    QTest::newRow("not a number") << "\\abcD" << QByteArray("\0D", 2);
    // The three characters are judged as a whole: "12a" is no number, so the result is 0 and not
    // 12.
    QTest::newRow("digits then letter") << "\\12aB" << QByteArray("\0B", 2);
    // A sign is accepted as one of the three characters: -1 has the low byte 0xff, and +27 is
    // 0x1b.
    QTest::newRow("signed") << "\\-01\\+27" << QByteArray::fromHex("ff1b");
    QTest::newRow("sign alone") << "\\-abZ" << QByteArray("\0Z", 2);
    // A backslash that an escape produces is part of the output, not the start of another escape.
    QTest::newRow("produced backslash then digit") << "\\0921" << QByteArray("\\1");
    QTest::newRow("produced backslash then escape") << "\\092\\065" << QByteArray("\\A");
    QTest::newRow("produced backslash then digits") << "\\092027" << QByteArray("\\027");
    QTest::newRow("escaped escape") << "\\092\\092" << QByteArray("\\\\");
    QTest::newRow("accented text") << "Café\\013" << QByteArray("Caf\xe9\x0d");
    // The text has 258 characters and only the first 255 are used. They end with the backslash
    // itself, its digits cut off, so it gives a zero as a lone backslash does.
    QTest::newRow("longer than 255 characters")
        << QString(254, QLatin1Char('A')) + "\\027" << QByteArray(254, 'A') + QByteArray(1, 0);
}

// Compared as hex text, so that a failure shows control bytes in a readable form.
void TstPoleDisplay::decodeEscapes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(DecodeDisplayEscapes(text).toHex(' '), bytes.toHex(' '));
}

void TstPoleDisplay::linesPaddedOrCut_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("line2");
    QTest::addColumn<QByteArray>("text1");
    QTest::addColumn<QByteArray>("text2");
    // "Café" takes 4 columns and gets 16 blanks, "12,50" takes 5 and gets 15. The é counts as one
    // column and is sent as one byte.
    QTest::newRow("padded") << 20 << "Café"
                            << "12,50" << QByteArray("Caf\xe9                ") << QByteArray("12,50               ");
    // The first text has exactly 20 characters and stays whole; the second is cut after its 20th,
    // the blank before "côtelé".
    QTest::newRow("exact and cut") << 20 << "Chandail laine bleu!"
                                   << "Pantalon de velours côtelé" << QByteArray("Chandail laine bleu!")
                                   << QByteArray("Pantalon de velours ");
    // An empty line is still sent as 20 blanks, which cover whatever the display showed before.
    QTest::newRow("empty lines") << 20 << ""
                                 << "" << QByteArray(20, ' ') << QByteArray(20, ' ');
    QTest::newRow("narrow display") << 8 << "Total"
                                    << "Subtotal 1" << QByteArray("Total   ") << QByteArray("Subtotal");
}

void TstPoleDisplay::linesPaddedOrCut()
{
    QFETCH(int, columns);
    QFETCH(QString, line1);
    QFETCH(QString, line2);
    QFETCH(QByteArray, text1);
    QFETCH(QByteArray, text2);
    Fixture f;
    f.settings.poleEnabled = false; // the callers check it, not the routine
    f.settings.displayColumn = columns;
    f.settings.end2 = QStringLiteral("\\013");
    f.display.ShowPoleLines(line1, line2);
    QCOMPARE(f.log.jobs.size(), 1);
    QCOMPARE(f.log.jobs[0].printerName, QStringLiteral("Pole"));
    QVERIFY(f.log.jobs[0].finished);
    // No clearing first, no line ends.
    QCOMPARE(f.log.jobs[0].bytes.toHex(' '), QByteArray(Start1 + text1 + Start2 + text2 + "\x0d").toHex(' '));
}

// The printer object takes an empty name for the default printer, so without this check a
// customer's total could come out on paper there. The display is enabled here, so the missing name
// alone has to stop it.
void TstPoleDisplay::linesNeedAPrinterName()
{
    Fixture f;
    f.settings.poleDisplay.clear();
    f.display.ShowPoleLines(QStringLiteral("Total"), QStringLiteral("12,50"));
    QVERIFY(f.log.jobs.isEmpty());
}

void TstPoleDisplay::idleMessages_data()
{
    QTest::addColumn<bool>("scroll1");
    QTest::addColumn<bool>("scroll2");
    QTest::addColumn<QByteArray>("bytes");

    // Centred in 20 columns, blanks on the left only.
    QTest::newRow("centred") << false << false
                             << QByteArray(Clear + Start1 + QByteArray(5, ' ') + "Bienvenue" + "\x0b" + Start2
                                    + QByteArray(1, ' ') + "Soldes d'\xe9t\xe9 -20%");
    QTest::newRow("line 2 scrolls") << false << true
                                    << QByteArray(Clear + Start1 + QByteArray(5, ' ') + "Bienvenue" + "\x0b"
                                           + "\x1b"
                                             "S"
                                             "Soldes d'\xe9t\xe9 -20%"
                                           + "\x1b"
                                             "E");
    QTest::newRow("both scroll") << true << true
                                 << QByteArray(Clear
                                        + "\x1b"
                                          "s"
                                          "Bienvenue"
                                        + "\x1b"
                                          "S"
                                        + "Soldes d'\xe9t\xe9 -20%"
                                        + "\x1b"
                                          "E");
}

void TstPoleDisplay::idleMessages()
{
    QFETCH(bool, scroll1);
    QFETCH(bool, scroll2);
    QFETCH(QByteArray, bytes);
    Fixture f;
    f.settings.scrollMsg1 = QStringLiteral("Bienvenue");
    f.settings.scrollMsg2 = QStringLiteral("Soldes d'été -20%");
    f.settings.end1 = QStringLiteral("\\011");
    f.settings.start3 = QStringLiteral("\\027s");
    f.settings.start4 = QStringLiteral("\\027S");
    f.settings.end4 = QStringLiteral("\\027E");
    f.settings.scrollLine1 = scroll1;
    f.settings.scrollLine2 = scroll2;
    f.display.ShowPoleIdleMessages();
    QCOMPARE(f.log.jobs.size(), 1);
    QVERIFY(f.log.jobs[0].finished);
    QCOMPARE(f.log.jobs[0].bytes.toHex(' '), bytes.toHex(' '));
}

void TstPoleDisplay::idleMessagesNeedTheDisplay_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("printer");
    QTest::newRow("disabled") << false << "Pole";
    QTest::newRow("no printer name") << true << "";
}

void TstPoleDisplay::idleMessagesNeedTheDisplay()
{
    QFETCH(bool, enabled);
    QFETCH(QString, printer);
    Fixture f;
    f.settings.poleEnabled = enabled;
    f.settings.poleDisplay = printer;
    // There is a message to show, so an empty log means that the display settings stopped it and
    // not that there was nothing to say.
    f.settings.scrollMsg1 = QStringLiteral("Bienvenue");
    f.display.ShowPoleIdleMessages();
    QVERIFY(f.log.jobs.isEmpty());
}

QTEST_GUILESS_MAIN(TstPoleDisplay)
#include "tst_poledisplay.moc"
