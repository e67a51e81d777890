// The one-byte code pages: every byte survives a decode and an encode, and the pages agree with the
// system's iconv wherever iconv maps a byte.
#include "ByteValues.h"
#include "dUtils06.h"

#include <QProcess>
#include <QtTest>

namespace {

// The character iconv gives for one byte of a page, or nothing when iconv refuses the byte.
std::optional<QString> iconvDecode(const char* page, uchar byte)
{
    QProcess p;
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QString::fromLatin1(page), QStringLiteral("-t"),
                                      QStringLiteral("UTF-8")});
    if (!p.waitForStarted())
        return std::nullopt;
    p.write(QByteArray(1, char(byte)));
    p.closeWriteChannel();
    p.waitForFinished();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class TstCodePages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyByteRoundTrips_data();
    void everyByteRoundTrips();
    void agreesWithIconv_data();
    void agreesWithIconv();
    void charactersOutsideThePage();
    void oemConversion();
};

void TstCodePages::everyByteRoundTrips_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("Windows-1252") << 1252;
    QTest::newRow("CP850") << 850;
}

void TstCodePages::everyByteRoundTrips()
{
    QFETCH(int, page);
    const QByteArray bytes = allBytes();
    const QString text = page == 1252 ? CodePage::fromWindows1252(bytes) : CodePage::fromCp850(bytes);
    QCOMPARE(text.size(), 256);
    const QByteArray back = page == 1252 ? CodePage::toWindows1252(text) : CodePage::toCp850(text);
    QCOMPARE(back, bytes);
    // Distinct bytes give distinct characters, so the page is one table both ways.
    QSet<QChar> seen(text.cbegin(), text.cend());
    QCOMPARE(seen.size(), 256);
}

void TstCodePages::agreesWithIconv_data()
{
    QTest::addColumn<QByteArray>("iconvName");
    QTest::addColumn<int>("page");
    QTest::newRow("Windows-1252") << QByteArray("WINDOWS-1252") << 1252;
    QTest::newRow("CP850") << QByteArray("CP850") << 850;
}

void TstCodePages::agreesWithIconv()
{
    QFETCH(QByteArray, iconvName);
    QFETCH(int, page);
    if (QStandardPaths::findExecutable(QStringLiteral("iconv")).isEmpty())
        QSKIP("iconv is not installed");
    int compared = 0;
    for (int b = 0x20; b < 256; ++b) {
        const auto expected = iconvDecode(iconvName.constData(), uchar(b));
        if (!expected)
            continue;  // a byte the page leaves unassigned
        const QByteArray one(1, char(b));
        const QString ours = page == 1252 ? CodePage::fromWindows1252(one) : CodePage::fromCp850(one);
        QVERIFY2(ours == *expected, qPrintable(QStringLiteral("byte 0x%1").arg(b, 2, 16, QLatin1Char('0'))));
        const QByteArray encoded = page == 1252 ? CodePage::toWindows1252(*expected) : CodePage::toCp850(*expected);
        QCOMPARE(encoded, one);
        ++compared;
    }
    QVERIFY(compared >= 219);  // all but the few bytes a page leaves unassigned
}

void TstCodePages::charactersOutsideThePage()
{
    // Typographic quotes and dashes have look-alikes; anything else becomes '?'.
    QCOMPARE(CodePage::toCp850(QStringLiteral("\u201CTea\u201D \u2013 caf\u00E9 \u4E2D")),
             QByteArray("\"Tea\" - caf\x82 ?"));
    QCOMPARE(CodePage::toWindows1252(QStringLiteral("\u20AC5 \u4E2D")), QByteArray("\x80" "5 ?"));
}

void TstCodePages::oemConversion()
{
    // Accented French as a receipt prints it, and back; the whole text, however long.
    const QString text = QStringLiteral("Crème brûlée à 5,00 $ — Noël");
    const QByteArray oem = StrToOem(text);
    QCOMPARE(oem, QByteArray("Cr\x8Ame br\x96l\x82" "e \x85 5,00 $ - No\x89l"));
    QCOMPARE(OemToStr(oem), QStringLiteral("Crème brûlée à 5,00 $ - Noël"));
    const QString longText(100000, QChar(0xE9));
    QCOMPARE(StrToOem(longText), QByteArray(100000, '\x82'));
    QCOMPARE(StrToOem(QString()), QByteArray());
}

QTEST_GUILESS_MAIN(TstCodePages)
#include "tst_codepages.moc"
