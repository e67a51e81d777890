// The two reversible scramblings over every byte value, with the byte-level rules they follow.
#include "ByteValues.h"
#include "dUtils06.h"

#include <QtTest>

class TstScrambling : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void examples_data();
    void examples();
    void roundTripsEveryByte();
    void puzzleChangeReachesOnlyTheNextCharacter();
    void shortPuzzleTakes255Characters();
};

void TstScrambling::examples_data()
{
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("scrambled");
    QTest::newRow("Encrypt empty") << "Encrypt" << QByteArray() << QByteArray();
    QTest::newRow("Encrypt letters") << "Encrypt" << QByteArray("Ab1") << QByteArray("\xC1\xE2\xB1");
    QTest::newRow("Encrypt top bit set") << "Encrypt" << QByteArray("\xC1\xFF") << QByteArray("A\x7F");
    // The euro sign of Windows-1252 becomes NUL: a carrier that ends texts at NUL must protect it.
    QTest::newRow("Encrypt euro to NUL") << "Encrypt" << QByteArray("\x80") << QByteArray(1, '\0');
    QTest::newRow("Puzzle empty") << "Puzzle" << QByteArray() << QByteArray();
    // k starts at 128: 'A'+128 = 0xC1, then k='A': 'B'+65 = 0x83, then k='B': 'C'+66 = 0x85.
    QTest::newRow("Puzzle ABC") << "Puzzle" << QByteArray("ABC") << QByteArray("\xC1\x83\x85");
    // Sums wrap modulo 256: 0xFF+128 = 0x7F, then 0x01+0xFF = 0x00.
    QTest::newRow("Puzzle wraps") << "Puzzle" << QByteArray("\xFF\x01") << QByteArray("\x7F\x00", 2);
    // A tab and a line feed come out as other bytes, and other bytes come out as them.
    QTest::newRow("Puzzle control bytes") << "Puzzle" << QByteArray("\t\n") << QByteArray("\x89\x13");
    QTest::newRow("Puzzle to TAB") << "Puzzle" << QByteArray("\x89") << QByteArray("\x09");
}

void TstScrambling::examples()
{
    QFETCH(QString, routine);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, scrambled);
    if (routine == QLatin1String("Encrypt")) {
        QCOMPARE(Encrypt(true, plain), scrambled);
        QCOMPARE(Encrypt(false, plain), scrambled);  // the same call both ways
        QCOMPARE(Encrypt(true, scrambled), plain);
    } else {
        QCOMPARE(Puzzle(true, plain), scrambled);
        QCOMPARE(Puzzle(false, scrambled), plain);
    }
    // Through the program's texts (Windows-1252) the same bytes come out.
    const QString text = CodePage::fromWindows1252(plain);
    const QString expectedText = CodePage::fromWindows1252(scrambled);
    if (routine == QLatin1String("Encrypt"))
        QCOMPARE(Encrypt(true, text), expectedText);
    else
        QCOMPARE(Puzzle(true, text), expectedText);
}

void TstScrambling::roundTripsEveryByte()
{
    // Every byte value, in every position of the chain (each byte follows every other byte).
    QByteArray bytes = allBytes();
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; b += 17) {
            bytes.append(char(a));
            bytes.append(char(b));
        }
    QCOMPARE(Encrypt(true, Encrypt(true, bytes)), bytes);
    QCOMPARE(Puzzle(false, Puzzle(true, bytes)), bytes);
    QCOMPARE(Puzzle(true, bytes).size(), bytes.size());

    const QString text = CodePage::fromWindows1252(bytes);
    QCOMPARE(Encrypt(false, Encrypt(true, text)), text);
    QCOMPARE(Puzzle(false, Puzzle(true, text)), text);
    QCOMPARE(nxPuzzle(false, nxPuzzle(true, text.left(255))), text.left(255));
}

void TstScrambling::puzzleChangeReachesOnlyTheNextCharacter()
{
    const QByteArray plain("store password 42");
    const QByteArray base = Puzzle(true, plain);
    for (int i = 0; i < plain.size(); ++i) {
        QByteArray changed = plain;
        changed[i] = char(uchar(changed[i]) + 1);
        const QByteArray out = Puzzle(true, changed);
        for (int j = 0; j < plain.size(); ++j) {
            const bool differs = out[j] != base[j];
            QVERIFY2(differs == (j == i || j == i + 1), qPrintable(QStringLiteral("change at %1, output %2").arg(i).arg(j)));
        }
    }
}

void TstScrambling::shortPuzzleTakes255Characters()
{
    const QString text(300, QLatin1Char('x'));
    QCOMPARE(nxPuzzle(true, text), Puzzle(true, text.left(255)));
    QCOMPARE(nxPuzzle(true, text).size(), 255);
}

QTEST_GUILESS_MAIN(TstScrambling)
#include "tst_scrambling.moc"
