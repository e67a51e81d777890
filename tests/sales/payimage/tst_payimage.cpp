// The till's pictures: each one is drawn at both sizes, no two are the same, and an index outside the list
// gives no picture.
#include "PayImage.h"

#include <QImage>
#include <QSet>
#include <QtTest>

class PayImageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyPictureIsDrawnAndDistinct()
    {
        QSet<QByteArray> seen;
        for (int index = 0; index < PayImage::Count; ++index) {
            for (int size : {16, 32}) {
                const QImage image = PayImage::Pixmap(index, size).toImage();
                QCOMPARE(image.size(), QSize(size, size));
                int painted = 0;
                for (int y = 0; y < size; ++y)
                    for (int x = 0; x < size; ++x)
                        painted += qAlpha(image.pixel(x, y)) > 0;
                // Something is there, and the picture does not fill its whole square blindly.
                QVERIFY2(painted > size * size / 5, qPrintable(QString::number(index)));
                QVERIFY2(painted < size * size, qPrintable(QString::number(index)));
                if (size == 16) {
                    const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
                    QVERIFY2(!seen.contains(bytes), qPrintable(QString("picture %1 repeats another").arg(index)));
                    seen.insert(bytes);
                }
            }
            QCOMPARE(PayImage::Icon(index).availableSizes().size(), 2);
        }
    }

    void outsideTheListIsNoPicture()
    {
        for (int index : {-1, PayImage::Count, 1000}) {
            QVERIFY(PayImage::Pixmap(index).isNull());
            QVERIFY(PayImage::Icon(index).isNull());
        }
        QVERIFY(PayImage::Pixmap(0, 0).isNull());
    }
};

QTEST_MAIN(PayImageTest)
#include "tst_payimage.moc"
