// The user preferences: the capture device list.
#include "CaptureDrivers.h"

#include <QTest>

class TstPreferences : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void captureDriverList_data();
    void captureDriverList();
    void captureDriversOfThisComputer();
};

void TstPreferences::captureDriverList_data()
{
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none") << QStringList() << QStringList();
    QTest::newRow("two, in the system's order") << QStringList { "USB2.0 HD UVC WebCam", "Integrated Camera" }
                                                << QStringList { "USB2.0 HD UVC WebCam", "Integrated Camera" };
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(QStringLiteral("Camera %1").arg(i));
    QTest::newRow("twelve: the first ten") << twelve << twelve.mid(0, 10);
    QTest::newRow("a long description cut to 80")
        << QStringList(QString(81, QLatin1Char('x'))) << QStringList(QString(80, QLatin1Char('x')));
}

void TstPreferences::captureDriverList()
{
    QFETCH(QStringList, descriptions);
    QFETCH(QStringList, expected);
    QCOMPARE(CaptureDriverList(descriptions), expected);
}

void TstPreferences::captureDriversOfThisComputer()
{
    // Whatever this machine has (none on the build machines), the list keeps within its bounds.
    const QStringList drivers = CaptureDriverDescriptions();
    QVERIFY(drivers.size() <= MaxCaptureDrivers);
    for (const QString& driver : drivers)
        QVERIFY(driver.size() <= MaxCaptureDriverLength);
}

QTEST_MAIN(TstPreferences)
#include "tst_preferences.moc"
