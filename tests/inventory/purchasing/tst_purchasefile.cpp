// The purchase line file: how a line splits into barcode, code and quantity, what a file's bytes give,
// what is refused (naming file and line), and that no cut or damaged file crashes the reader.
#include "ExchangeFileIO.h"
#include "LineFile.h"
#include "PurchaseLineFile.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace Purchasing;

// Tests the purchase line file's reader at three depths: the quantity text alone, one line split
// into fields, and a whole file written to disc and read back. Each _data() slot fills a table of
// rows, and Qt Test calls its namesake once per row. readFile, refused and cutAndDamaged write
// through write() into m_dir, which lives as long as the test object, so a name used again
// replaces the file of the row before. Refusals are told apart by the exception's kind: Content
// for bad bytes, with a line number, and Io for a path that cannot be read as a file.
class TstPurchaseFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void parseLine_data();
    void parseLine();
    void lineQuantity_data();
    void lineQuantity();
    void readFile_data();
    void readFile();
    void nameInAnyCase();
    void refused_data();
    void refused();
    void notRegular_data();
    void notRegular();
    void cutAndDamaged();

private:
    QString write(const QString& name, const QByteArray& bytes);
    QTemporaryDir m_dir;
};

void TstPurchaseFile::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so none of them runs without a folder
    // to write into.
    QVERIFY(m_dir.isValid());
}

QString TstPurchaseFile::write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // A write that fails ends the whole run through qFatal: QVERIFY returns without a value and
    // cannot stand in a function that returns the path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TstPurchaseFile::parseLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("byBarcode");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("quantity");
    QTest::newRow("barcode, empty code, 3") << "12345,,3" << true << "12345" << "" << 3;
    QTest::newRow("barcode, code, quantity") << "12345,ABC,4" << true << "12345" << "ABC" << 4;
    QTest::newRow("barcode and quantity") << "12345,7" << true << "12345" << "" << 7;
    QTest::newRow("barcode alone") << "12345" << true << "12345" << "" << 1;
    QTest::newRow("empty barcode, code") << ",ABC,2" << true << "" << "ABC" << 2;
    // By barcode the split ends at the second comma, so the quantity text is "2,3"; that is no
    // whole number and gives 1.
    QTest::newRow("by barcode, third comma kept in quantity") << "1,A,2,3" << true << "1" << "A" << 1;
    QTest::newRow("blank line by barcode") << "" << true << "" << "" << 1;
    QTest::newRow("code alone") << "ABC" << false << "" << "ABC" << 1;
    // Zero falls back to 1 like an unreadable quantity, while the -2 of the next row is kept as it
    // is.
    QTest::newRow("code, 0") << "ABC,0" << false << "" << "ABC" << 1;
    QTest::newRow("code, -2") << "ABC,-2" << false << "" << "ABC" << -2;
    QTest::newRow("code, 1O") << "ABC,1O" << false << "" << "ABC" << 1;
    QTest::newRow("code, empty") << "ABC," << false << "" << "ABC" << 1;
    // By code the split ends at the first comma: the quantity text is "2,9", which gives 1, not 2.
    QTest::newRow("code, rest is the quantity") << "ABC,2,9" << false << "" << "ABC" << 1;
    // Blanks stay part of the code but are passed over around the quantity: "  5 " gives 5.
    QTest::newRow("fields not trimmed") << " ABC ,  5 " << false << "" << " ABC " << 5;
    QTest::newRow("blank line by code") << "" << false << "" << "" << 1;
    QTest::newRow("comma first by code") << ",3" << false << "" << "" << 3;
}

void TstPurchaseFile::parseLine()
{
    QFETCH(QString, line);
    QFETCH(bool, byBarcode);
    const PurchaseFileLine parsed = ParsePurchaseLine(line, byBarcode);
    QTEST(parsed.barcode, "barcode");
    QTEST(parsed.code, "code");
    QTEST(parsed.quantity, "quantity");
}

void TstPurchaseFile::lineQuantity_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("quantity");
    QTest::newRow("plain") << "12" << 12;
    QTest::newRow("blanks and tab around") << " \t12 " << 12;
    QTest::newRow("plus") << "+4" << 4;
    // The text is a valid number, but its value is 0, and a quantity of 0 becomes 1.
    QTest::newRow("minus zero") << "-0" << 1;
    QTest::newRow("blank inside") << "1 2" << 1;
    QTest::newRow("sign alone") << "-" << 1;
    QTest::newRow("decimal") << "2.5" << 1;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int: the plain literal would
    // have a wider type than the column's int.
    QTest::newRow("smallest") << "-2147483648" << -2147483647 - 1;
    // One past the largest int: the value neither wraps round nor stops at the limit, it counts as
    // unreadable and gives 1.
    QTest::newRow("too large") << "2147483648" << 1;
    QTest::newRow("far too large") << "99999999999999999999999" << 1;
    // A digit in Unicode's sense but not one of 0 to 9, so it is not taken as a number.
    QTest::newRow("Arabic-Indic digit") << QString::fromUtf8("\u0663") << 1;
}

void TstPurchaseFile::lineQuantity()
{
    QFETCH(QString, text);
    QTEST(LineQuantity(text), "quantity");
}

void TstPurchaseFile::readFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("byBarcode");
    QTest::addColumn<QStringList>("expected"); // line number|barcode|code|quantity
    QTest::newRow("empty file") << QByteArray() << true << QStringList();
    QTest::newRow("LF") << QByteArray("12345,,3\nABC\n") << true << QStringList {"1|12345||3", "2|ABC||1"};
    QTest::newRow("CR LF, no last end") << QByteArray("A,2\r\nB,3") << false << QStringList {"1||A|2", "2||B|3"};
    QTest::newRow("blank lines kept") << QByteArray("\n\r\nA\n") << false << QStringList {"1|||1", "2|||1", "3||A|1"};
    // Byte C9 is É and byte 80 is € in Windows-1252. The digit 1 is written as \x31 because a hex
    // escape runs on over every hex digit that follows it.
    QTest::newRow("Windows-1252 letters") << QByteArray("CAF\xC9,2\n\x80\x31,1\n") << false
                                          << QStringList {QString::fromUtf8("1||CAFÉ|2"), QString::fromUtf8("2||€1|1")};
    // 1,022 letters and ",5" make exactly 1,024 bytes, the longest line taken; the line end is not
    // counted. One byte more is refused in refused_data().
    QTest::newRow("line of 1,024 bytes") << (QByteArray(1022, 'X') + ",5\n") << false
                                         << QStringList {"1||" + QString(1022, 'X') + "|5"};
}

void TstPurchaseFile::readFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, byBarcode);
    QFETCH(QStringList, expected);
    const QString path = write("PurItem.Txt", bytes);
    const PurchaseFile file = ReadPurchaseFile(path, byBarcode);
    QStringList got;
    // Each line becomes one string, such as "2|ABC||1", so that a failed comparison shows all four
    // fields of the line that differs.
    for (const PurchaseFileLine& line : file.lines)
        got << QStringLiteral("%1|%2|%3|%4").arg(line.lineNumber).arg(line.barcode, line.code).arg(line.quantity);
    QCOMPARE(got, expected);
}

void TstPurchaseFile::nameInAnyCase()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("PhyItem.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("ABC,2\n");
    file.close();
    // The name asked for differs from the stored one in case alone; fileName must come back as the
    // name on the disc, since messages and later steps can then point to the real file.
    const PurchaseFile read = ReadPurchaseFile(dir.filePath("PHYITEM.TXT"), false);
    QCOMPARE(read.fileName, dir.filePath("PhyItem.txt"));
    QCOMPARE(read.lines.size(), 1);
    QCOMPARE(read.lines.first().code, QStringLiteral("ABC"));
}

void TstPurchaseFile::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");
    // The literal is split before the A, which is a hex digit and would otherwise be read as part
    // of the escape \xBF.
    QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xEF\xBB\xBF" "A,1\n") << 1
        << "The file begins with a byte-order mark: it is not a text file in the Windows code page.";
    // The length 4 is given because the text holds a NUL, at which a QByteArray made from a plain
    // C string would end.
    QTest::newRow("UTF-16 byte-order mark") << QByteArray("\xFF\xFE" "A\0" , 4) << 1
        << "The file begins with a byte-order mark: it is not a text file in the Windows code page.";
    QTest::newRow("NUL on line 3") << QByteArray("A\nB\nC\0,1\n", 9) << 3 << "The line holds a NUL byte.";
    QTest::newRow("UTF-8 on line 2") << QByteArray("A,1\nCAF\xC3\xA9,2\n") << 2
        << "The line holds UTF-8 text: the file must be in the Windows code page.";
    // The limit counts from the start of the line, not of the file: the short first line passes
    // and the second is named, though it has no line end.
    QTest::newRow("line of 1,025 bytes") << (QByteArray("A\n") + QByteArray(1025, 'X')) << 2
        << "The line is longer than 1,024 characters.";
    QTest::newRow("CR alone") << QByteArray("A,1\rB,2\n") << 1
        << "The line holds a carriage return without a line feed.";
}

void TstPurchaseFile::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(QString, reason);
    const QString path = write("bad.txt", bytes);
    try {
        ReadPurchaseFile(path, true);
        // QFAIL records the failure and returns; it throws nothing, so the handler below sees the
        // reader's own exceptions.
        QFAIL("read");
    } catch (const EExchangeFileError& e) {
        QCOMPARE(int(e.kind()), int(EExchangeFileError::Kind::Content));
        QCOMPARE(e.message(), QStringLiteral("Line %1 of %2:\r%3").arg(line).arg(path, reason));
    }
}

void TstPurchaseFile::notRegular_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing" << "No such file or directory";
    QTest::newRow("folder") << "folder" << "This is a folder, not a file.";
    // Opening a FIFO for reading normally waits until somebody opens it for writing, so a reader
    // that did not look at the kind of file first would hang here.
    QTest::newRow("FIFO with no writer") << "fifo" << "This is not a regular file.";
    QTest::newRow("over 16 MB") << "large" << "The file is larger than 16 MB.";
}

void TstPurchaseFile::notRegular()
{
    // For "missing" none of the branches below applies, and the path is left without a file.
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("PurItem.Txt");
    if (kind == "folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "large") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // resize() sets the length without writing the contents, so a file one byte over the limit
        // costs no long write.
        QVERIFY(file.resize(MaxLineFileBytes + 1));
    }
    try {
        ReadPurchaseFile(path, true);
        QFAIL("read");
    } catch (const EExchangeFileError& e) {
        QCOMPARE(int(e.kind()), int(EExchangeFileError::Kind::Io));
        // A refusal of this kind concerns the file as a whole: the reason comes first, then the
        // path, and no line number.
        QCOMPARE(e.message(), reason + "\r" + path);
    }
    // A file of exactly 16 MB is read.
    if (kind == "large") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(0));
        // Each line takes 1,000 + 4 = 1,004 bytes. With 16 MB as 16,777,216 bytes, 16,710 lines
        // fit and 376 bytes are left over.
        const QByteArray line = QByteArray(1000, 'A') + ",2\r\n";
        while (file.size() + line.size() <= MaxLineFileBytes)
            file.write(line);
        // Fills up to the exact limit with a last line that has no line end; being shorter than
        // 1,004 bytes, it stays within the line limit.
        file.write(QByteArray(int(MaxLineFileBytes - file.size()), 'B'));
        file.close();
        QCOMPARE(QFileInfo(path).size(), MaxLineFileBytes);
        const PurchaseFile read = ReadPurchaseFile(path, false);
        QVERIFY(read.lines.size() > 16000);
        QCOMPARE(read.lines.first().quantity, 2);
    }
}

// A valid file cut after every byte, and damaged at random places (seed printed): each read is whole or
// refused naming the file (and a line, for a fault of the content); nothing crashes.
void TstPurchaseFile::cutAndDamaged()
{
    // Mixes both kinds of line end, a blank line, a Windows-1252 letter, an unreadable quantity
    // and a last line without an end, so that cuts and damage meet each of them.
    const QByteArray valid("12345,,3\r\nABC,ITEM1,-2\nCAF\xC9,1O\n\n,ZZ,7\r\n99");
    const QString path = m_dir.filePath("fuzz.txt");
    // A QFAIL in here leaves the lambda, not the test: the failure is recorded and the remaining
    // inputs still run. The bytes are printed as hex because damaged ones may not be printable.
    auto check = [&](const QByteArray& bytes, const QByteArray& what) {
        write("fuzz.txt", bytes);
        for (bool byBarcode : {true, false}) {
            try {
                const PurchaseFile file = ReadPurchaseFile(path, byBarcode);
                // Counts line feeds, plus one for a last line without an end: "A\nB" gives 2,
                // "A\n" gives 1 and an empty file 0.
                const int expectedLines = int(bytes.count('\n')) + (bytes.isEmpty() || bytes.endsWith('\n') ? 0 : 1);
                if (file.lines.size() != expectedLines)
                    QFAIL(qPrintable(QStringLiteral("lines lost: %1").arg(QString::fromLatin1(what.toHex()))));
                for (const PurchaseFileLine& line : file.lines)
                    if (line.quantity == 0)
                        QFAIL(qPrintable(QStringLiteral("quantity 0: %1").arg(QString::fromLatin1(what.toHex()))));
            } catch (const EExchangeFileError& e) {
                // The file exists and is small, so the one refusal allowed is that of a content
                // fault, which starts with its line.
                if (!e.message().contains(path) || !e.message().startsWith("Line "))
                    QFAIL(qPrintable(QStringLiteral("unnamed refusal: %1").arg(e.message())));
            }
        }
    };
    // Runs up to and including the full size, so both the empty file and the undamaged one are
    // checked.
    for (qsizetype cut = 0; cut <= valid.size(); ++cut)
        check(valid.left(cut), valid.left(cut));

    const quint32 seed = QRandomGenerator::global()->generate();
    // To repeat a failed run, put the printed seed in place of the generated one; the same damage
    // then follows in the same order.
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = valid;
        const int changes = 1 + random.bounded(4);
        for (int c = 0; c < changes; ++c) {
            // The place may be one past the last byte, which lets an insertion append. Replacing a
            // byte therefore tests the place first, and removing there does nothing.
            const int at = random.bounded(int(bytes.size()) + 1);
            switch (random.bounded(3)) {
            case 0:
                if (at < bytes.size())
                    bytes[at] = char(random.bounded(256));
                break;
            case 1:
                bytes.insert(at, char(random.bounded(256)));
                break;
            default:
                bytes.remove(at, 1 + random.bounded(3));
            }
        }
        // In about one round of twenty, 1,100 more bytes without a line end push the last line
        // over 1,024, which reaches the refusal of long lines.
        if (random.bounded(20) == 0)
            bytes.append(QByteArray(1100, 'X'));
        check(bytes, bytes);
    }
}

QTEST_GUILESS_MAIN(TstPurchaseFile)
#include "tst_purchasefile.moc"
