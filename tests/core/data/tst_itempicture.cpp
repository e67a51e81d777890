// Loading item pictures: one table of the files a picture folder really holds (missing, empty, text under
// a picture's name, cut JPEGs, no read right, a bitmap named ".JPG", a photo turned by its orientation
// mark, a PNG declaring 40,000 x 40,000 pixels), each shown fitted to its box or refused with its reason,
// with the memory taken staying bounded; then the cache, which reads a file once per box and again when it
// changes.
#include "ItemPicture.h"
#include "OtherUser.h"
#include "PictureFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>

using namespace PictureFiles;

namespace {

qint64 peakResidentKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool sameColour(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 40 && qAbs(qGreen(a) - qGreen(b)) < 40 && qAbs(qBlue(a) - qBlue(b)) < 40;
}

} // namespace

class TstItemPicture : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void pictureFiles_data();
    void pictureFiles();
    void photoStandsAsTaken();
    void refusalMessage();
    void cacheReadsEachFileOnce();
    void cacheKeepsToItsBudget();

private:
    QString write(const QString& name, const QByteArray& bytes);

    QTemporaryDir m_dir;
};

void TstItemPicture::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The clerk of AsOtherUser may enter the folder; each file's own bits decide the rest.
    QFile::setPermissions(
        m_dir.path(), QFile::permissions(m_dir.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther);
    const QByteArray jpeg = encoded(twoColours(), "jpeg");
    write(QStringLiteral("PHOTO.JPG"), jpeg);
    write(QStringLiteral("EMPTY.JPG"), {});
    write(QStringLiteral("TEXT.JPG"), "Item 1042: red kettle, 1.7 litres\n");
    write(QStringLiteral("CUTHEAD.JPG"), jpeg.left(100));
    const qsizetype scan = jpeg.indexOf(QByteArray::fromHex("ffda"));
    QVERIFY(scan > 0);
    write(QStringLiteral("CUTDATA.JPG"), jpeg.left(scan + (jpeg.size() - scan) / 2));
    const QString noRight = write(QStringLiteral("NORIGHT.JPG"), jpeg);
    QFile::setPermissions(noRight, QFileDevice::WriteOwner);
    write(QStringLiteral("BITMAP.JPG"), encoded(twoColours(), "bmp"));
    write(QStringLiteral("TURNED.JPG"), withOrientationSix(jpeg));
    write(QStringLiteral("HUGE.PNG"), pngDeclaring(40000, 40000));
    write(QStringLiteral("SMALL.PNG"), encoded(twoColours().scaled(20, 10), "png"));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("FOLDER.JPG")));
}

void TstItemPicture::init()
{
    ClearItemPictureCache();
}

QString TstItemPicture::write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

void TstItemPicture::pictureFiles_data()
{
    using Status = ItemPicture::Status;
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<QString>("reason");

    const QSize box(100, 100);
    const QString damaged = QStringLiteral("The picture's data are damaged or incomplete.");
    QTest::newRow("no name") << QString() << box << Status::NoFile << QSize(0, 0) << QString();
    QTest::newRow("no such file") << "NONE.JPG" << box << Status::NoFile << QSize(0, 0) << QString();
    QTest::newRow("a folder") << "FOLDER.JPG" << box << Status::NoFile << QSize(0, 0) << QString();
    QTest::newRow("0 bytes") << "EMPTY.JPG" << box << Status::Refused << QSize(0, 0)
                             << QStringLiteral("The file is empty.");
    QTest::newRow("text named .JPG") << "TEXT.JPG" << box << Status::Refused << QSize(0, 0)
                                     << QStringLiteral(
                                            "The file does not hold a picture in a format the program knows.");
    QTest::newRow("JPEG cut in its header") << "CUTHEAD.JPG" << box << Status::Refused << QSize(0, 0) << damaged;
    // The decoder fills the missing rows; what was received is shown.
    QTest::newRow("JPEG cut in its data") << "CUTDATA.JPG" << box << Status::Shown << QSize(100, 50) << QString();
    QTest::newRow("no read right") << "NORIGHT.JPG" << box << Status::Refused << QSize(0, 0)
                                   << QStringLiteral("You have no right to read this file.");
    QTest::newRow("bitmap named .JPG") << "BITMAP.JPG" << box << Status::Shown << QSize(100, 50) << QString();
    QTest::newRow("JPEG fitted down") << "PHOTO.JPG" << QSize(40, 40) << Status::Shown << QSize(40, 20) << QString();
    QTest::newRow("JPEG in a wide box") << "PHOTO.JPG" << QSize(300, 60) << Status::Shown << QSize(120, 60)
                                        << QString();
    QTest::newRow("JPEG without a box") << "PHOTO.JPG" << QSize() << Status::Shown << QSize(80, 40) << QString();
    QTest::newRow("PNG fitted up") << "SMALL.PNG" << box << Status::Shown << QSize(100, 50) << QString();
    QTest::newRow("photo turned by its mark") << "TURNED.JPG" << box << Status::Shown << QSize(50, 100) << QString();
    QTest::newRow("PNG declaring 40000 x 40000")
        << "HUGE.PNG" << box << Status::Refused << QSize(0, 0)
        << QStringLiteral("The picture is 40000 x 40000 pixels, too large to be shown.");
    QTest::newRow("40000 x 40000 without a box")
        << "HUGE.PNG" << QSize() << Status::Refused << QSize(0, 0)
        << QStringLiteral("The picture is 40000 x 40000 pixels, too large to be shown.");
}

void TstItemPicture::pictureFiles()
{
    QFETCH(QString, name);
    QFETCH(QSize, box);
    QFETCH(ItemPicture::Status, status);
    QFETCH(QSize, imageSize);
    QFETCH(QString, reason);

    const qint64 peakBefore = peakResidentKb();
    ItemPicture picture;
    {
        AsOtherUser clerk;
        picture = LoadItemPicture(name.isEmpty() ? name : m_dir.filePath(name), box);
    }
    QCOMPARE(picture.status, status);
    QCOMPARE(picture.reason, reason);
    QCOMPARE(picture.image.size(), imageSize);
    QCOMPARE(picture.shown(), !picture.image.isNull());

    // The header alone answers the same, decoding nothing it need not.
    ClearItemPictureCache();
    ItemPicture header;
    {
        AsOtherUser clerk;
        header = ReadItemPictureSize(name.isEmpty() ? name : m_dir.filePath(name), box);
    }
    QCOMPARE(header.status, status);
    QCOMPARE(header.reason, reason);
    QVERIFY(header.image.isNull());
    if (picture.shown())
        QCOMPARE(header.pictureSize, picture.pictureSize);

    // The same bytes held in memory (a saved report's picture) load as the file does for whoever holds them.
    QFile file(m_dir.filePath(name));
    if (status != ItemPicture::Status::NoFile && file.open(QIODevice::ReadOnly)) {
        const ItemPicture fromFile = LoadItemPicture(file.fileName(), box);
        const ItemPicture held = LoadItemPictureData(name, file.readAll(), box);
        QCOMPARE(held.status, fromFile.status);
        QCOMPARE(held.reason, fromFile.reason);
        QCOMPARE(held.image.size(), fromFile.image.size());
        QCOMPARE(held.pictureSize, fromFile.pictureSize);
    }
    // Nothing of the declared pixels was ever allocated.
    QVERIFY2(peakResidentKb() - peakBefore < 32 * 1024, "the peak memory grew by more than 32 MB");
}

void TstItemPicture::photoStandsAsTaken()
{
    // Stored 80 x 40 with red on the left; turned a quarter to the right, red stands at the top.
    const ItemPicture picture = LoadItemPicture(m_dir.filePath(QStringLiteral("TURNED.JPG")), QSize(200, 200));
    QVERIFY(picture.shown());
    QCOMPARE(picture.pictureSize, QSize(40, 80));
    QCOMPARE(picture.image.size(), QSize(100, 200));
    QVERIFY(sameColour(picture.image.pixel(50, 30), qRgb(255, 0, 0)));
    QVERIFY(sameColour(picture.image.pixel(50, 170), qRgb(0, 0, 255)));
}

void TstItemPicture::refusalMessage()
{
    QCOMPARE(InvalidPictureMessage(QStringLiteral("/pics/1042.JPG"), QStringLiteral("The file is empty.")),
        QStringLiteral("/pics/1042.JPG is not a valid picture file.\rThe file is empty."));
}

void TstItemPicture::cacheReadsEachFileOnce()
{
    const QString name = write(QStringLiteral("CACHED.JPG"), encoded(twoColours(), "jpeg"));
    const ItemPicture first = LoadItemPicture(name, QSize(40, 40));
    const ItemPicture again = LoadItemPicture(name, QSize(40, 40));
    QVERIFY(first.shown());
    QCOMPARE(again.image.cacheKey(), first.image.cacheKey());

    const ItemPicture otherBox = LoadItemPicture(name, QSize(20, 20));
    QCOMPARE(otherBox.image.size(), QSize(20, 10));

    // Replaced by another picture: read again, whatever the clock's grain.
    QFile::remove(name);
    write(QStringLiteral("CACHED.JPG"), encoded(twoColours().scaled(40, 40), "png"));
    const ItemPicture changed = LoadItemPicture(name, QSize(40, 40));
    QVERIFY(changed.image.cacheKey() != first.image.cacheKey());
    QCOMPARE(changed.image.size(), QSize(40, 40));

    // A file that lost its read right is no longer shown from memory.
    QFile::setPermissions(name, QFileDevice::WriteOwner);
    AsOtherUser clerk;
    QCOMPARE(LoadItemPicture(name, QSize(40, 40)).status, ItemPicture::Status::Refused);
}

// Pictures of a long run, each decoded at a box of 1.2 MB: what the cache keeps stays within its budget
// while the run goes through three times as much, and the pictures used last are the ones kept.
void TstItemPicture::cacheKeepsToItsBudget()
{
    const QString name = write(QStringLiteral("RUN.JPG"), encoded(twoColours(), "jpeg"));
    const int runs = int(3 * PictureCacheBudgetBytes / (1200 * 600 * 4)) + 1;
    ItemPicture last;
    for (int i = 0; i < runs; ++i) {
        // Every box a picture of its own, as a run of different files would be.
        last = LoadItemPicture(name, QSize(1200 + i, 600 + i));
        QVERIFY(last.shown());
        QVERIFY2(ItemPictureCacheBytes() <= PictureCacheBudgetBytes, qPrintable(QString::number(ItemPictureCacheBytes())));
    }
    QVERIFY(ItemPictureCacheBytes() > PictureCacheBudgetBytes / 2);
    QCOMPARE(LoadItemPicture(name, QSize(1200 + runs - 1, 600 + runs - 1)).image.cacheKey(), last.image.cacheKey());
}

QTEST_GUILESS_MAIN(TstItemPicture)
#include "tst_itempicture.moc"
