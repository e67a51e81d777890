// Server addresses split into host and port, and the printer set-up: paper choice from the three
// numbers, custom paper in tenths of a millimetre, orientation, and an empty name touching nothing.
#include "Exceptions.h"
#include "PrinterSetup.h"
#include "SplitPort.h"

#include <QApplication>
#include <QPageSize>
#include <QPrinter>
#include <QTest>

class TstPrinters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splitPort_data();
    void splitPort();
    void splitPortRefusesLargePort_data();
    void splitPortRefusesLargePort();
    void choosePaper_data();
    void choosePaper();
    void setupPrinterPaper_data();
    void setupPrinterPaper();
    void emptyNameChangesNothing();
};

// A port is taken only from digits at the end that follow a colon. A colon at the very end is
// removed and the port kept, while "a:b" and "server2" stay whole. Zero is accepted as a port.
void TstPrinters::splitPort_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    // The port starts at 16000, as before every server connection.
    QTest::newRow("host and port") << "shop-server:16050"
                                   << "shop-server" << 16050;
    QTest::newRow("host alone") << "shop-server"
                                << "shop-server" << 16000;
    QTest::newRow("colon, no digits") << "shop-server:"
                                      << "shop-server" << 16000;
    QTest::newRow("colon in the middle, letters at the end") << "a:b"
                                                             << "a:b" << 16000;
    QTest::newRow("digits without colon") << "server2"
                                          << "server2" << 16000;
    QTest::newRow("address and port") << "192.168.1.20:17000"
                                      << "192.168.1.20" << 17000;
    QTest::newRow("highest port") << "h:65535"
                                  << "h" << 65535;
    QTest::newRow("port zero") << "h:0"
                               << "h" << 0;
    QTest::newRow("only a port") << ":5432"
                                 << "" << 5432;
    QTest::newRow("empty") << ""
                           << "" << 16000;
}

// Both arguments are input and output: address is cut down to the host, and port keeps the value
// it came with when the address names none, so the caller must set a default first.
void TstPrinters::splitPort()
{
    QFETCH(QString, address);
    quint16 port = 16000;
    SplitPort(address, port);
    QTEST(address, "host");
    // QTEST needs the same type as the column, which is int, hence the cast from quint16.
    QTEST(int(port), "port");
}

void TstPrinters::splitPortRefusesLargePort_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("message");
    QTest::newRow("65536") << "shop:65536"
                           << "Invalid server port: 65536";
    // 81536 - 65536 = 16000, so a port cut to 16 bits would equal the starting value and pass
    // unnoticed; the range check has to come before the narrowing.
    QTest::newRow("81536 would wrap to 16000") << "shop:81536"
                                               << "Invalid server port: 81536";
    // Too long for a 64-bit integer, yet the message must repeat the digits exactly as typed.
    QTest::newRow("past 64 bits") << "shop:99999999999999999999999"
                                  << "Invalid server port: 99999999999999999999999";
}

// A refused address must leave both arguments as they were, so a caller that catches the exception
// still has the full address and its earlier port.
void TstPrinters::splitPortRefusesLargePort()
{
    QFETCH(QString, address);
    const QString before = address;
    quint16 port = 16000;
    try {
        SplitPort(address, port);
        QFAIL("a port above 65535 was accepted");
    } catch (const Exception& e) {
        QTEST(e.message(), "message");
    }
    QCOMPARE(address, before);
    QCOMPARE(port, quint16(16000));
}

// A negative number means not given, while zero counts as given. A width of 1000 gives custom
// paper whatever the code says, and a negative length beside it is handed on unchanged instead of
// being rejected here.
void TstPrinters::choosePaper_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("outWidth");
    QTest::addColumn<int>("outLength");
    const int unchanged = int(PaperChoice::Kind::Unchanged), standard = int(PaperChoice::Kind::Standard),
              custom = int(PaperChoice::Kind::Custom);
    QTest::newRow("all negative") << -1 << -1 << -1 << unchanged << 0 << 0;
    QTest::newRow("paper code") << 9 << -1 << -1 << standard << 0 << 0;
    QTest::newRow("custom wins over code") << 9 << 1000 << 500 << custom << 1000 << 500;
    QTest::newRow("negative length passed on") << -1 << 1000 << -1 << custom << 1000 << -1;
    QTest::newRow("zero size is a number") << 0 << -1 << -1 << standard << 0 << 0;
}

// Sizes are compared only for the kind that uses them; the zeros in the other rows are fillers and
// are not checked.
void TstPrinters::choosePaper()
{
    QFETCH(int, size);
    QFETCH(int, width);
    QFETCH(int, length);
    const PaperChoice choice = ChoosePaper(size, width, length);
    QTEST(int(choice.kind), "kind");
    if (choice.kind == PaperChoice::Kind::Standard)
        QCOMPARE(choice.paperSize, size);
    if (choice.kind == PaperChoice::Kind::Custom) {
        QTEST(choice.widthTenthsMm, "outWidth");
        QTEST(choice.lengthTenthsMm, "outLength");
    }
}

void TstPrinters::setupPrinterPaper_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("orientation");
    // QPageLayout keeps the orientation apart from the page size, so the landscape row still
    // expects 210 x 297.
    QTest::addColumn<QSizeF>("paperMm"); // portrait size of the paper set
    QTest::newRow("A4 landscape") << 9 << -1 << -1 << int(QPageLayout::Landscape) << QSizeF(210, 297);
    QTest::newRow("letter") << 1 << -1 << -1 << int(QPageLayout::Portrait) << QSizeF(215.9, 279.4);
    // Custom sizes are in tenths of a millimetre: 505 / 10 = 50.5 mm.
    QTest::newRow("label roll 100 x 50.5 mm") << 9 << 1000 << 505 << int(QPageLayout::Portrait) << QSizeF(100, 50.5);
    // A paper the printer cannot take leaves its default (letter without an installed printer).
    QTest::newRow("negative length") << -1 << 1000 << -1 << int(QPageLayout::Portrait) << QSizeF(215.9, 279.4);
    QTest::newRow("unknown code") << 999 << -1 << -1 << int(QPageLayout::Portrait) << QSizeF(215.9, 279.4);
}

// Printer() is shared by the rows, and the rows with unusable paper follow the label roll. Their
// expecting letter shows that a set-up starts from the default paper and does not keep the
// previous one.
void TstPrinters::setupPrinterPaper()
{
    QFETCH(int, size);
    QFETCH(int, width);
    QFETCH(int, length);
    QFETCH(int, orientation);
    QFETCH(QSizeF, paperMm);
    SetupPrinter(QStringLiteral("No Such Printer"), QPageLayout::Orientation(orientation), size, width, length);
    const QPageLayout layout = Printer().pageLayout();
    QCOMPARE(int(layout.orientation()), orientation);
    const QSizeF got = layout.pageSize().size(QPageSize::Millimeter);
    // Page sizes may be rounded to whole points of 25.4 / 72 = 0.35 mm; half a point is under 0.18
    // mm, so 0.2 allows for the rounding and still tells the papers apart.
    QVERIFY2(qAbs(got.width() - paperMm.width()) < 0.2 && qAbs(got.height() - paperMm.height()) < 0.2,
        qPrintable(QStringLiteral("%1 x %2 mm").arg(got.width()).arg(got.height())));
}

// The first set-up gives a known state, A4 landscape. The call with the empty name then asks for
// letter portrait, so that a value slipping through would change the layout.
void TstPrinters::emptyNameChangesNothing()
{
    SetupPrinter(QStringLiteral("No Such Printer"), QPageLayout::Landscape, 9, -1, -1);
    const QPageLayout before = Printer().pageLayout();
    const QString printerBefore = Printer().printerName();
    SetupPrinter(QString(), QPageLayout::Portrait, 1, -1, -1);
    QCOMPARE(SelectPrinter(QString()), -1);
    QVERIFY(Printer().pageLayout().isEquivalentTo(before));
    // Checks the orientation by itself, so the test cannot pass merely because the first set-up
    // had no effect and both layouts were the default.
    QCOMPARE(Printer().pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(Printer().printerName(), printerBefore);
}

// QPrinter needs a GUI application object, so the variant without a GUI would not do here.
QTEST_MAIN(TstPrinters)
#include "tst_printers.moc"
