// The user preferences: the capture device list, and the list of this computer against the video
// devices its kernel shows.
#include "CaptureDrivers.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>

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

// The video devices the kernel shows (the names of /sys/class/video4linux), read apart from the
// multimedia library that the list comes from.
namespace {

QStringList kernelVideoDevices()
{
    QStringList names;
    const QDir devices(QStringLiteral("/sys/class/video4linux"));
    for (const QString& node : devices.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile name(devices.filePath(node + QStringLiteral("/name")));
        if (name.open(QIODevice::ReadOnly))
            names.append(QString::fromUtf8(name.readAll()).trimmed());
    }
    return names;
}

}  // namespace

void TstPreferences::captureDriversOfThisComputer()
{
    const QStringList devices = kernelVideoDevices();
    const QStringList drivers = CaptureDriverDescriptions();
    if (devices.isEmpty()) {
        // The build machines: no camera, an empty list.
        QCOMPARE(drivers, QStringList());
        return;
    }
    // A camera: each entry one of the kernel's devices (a camera may show as several nodes, a
    // capture node and a metadata node), within the box's bounds.
    QVERIFY(!drivers.isEmpty());
    QVERIFY(drivers.size() <= std::min<qsizetype>(MaxCaptureDrivers, devices.size()));
    for (const QString& driver : drivers) {
        QVERIFY(driver.size() <= MaxCaptureDriverLength);
        QVERIFY2(std::any_of(devices.cbegin(), devices.cend(),
                             [&](const QString& device) { return device.left(MaxCaptureDriverLength) == driver; }),
                 qPrintable(driver + QStringLiteral(" is none of ") + devices.join(QStringLiteral(", "))));
    }
}

QTEST_MAIN(TstPreferences)
#include "tst_preferences.moc"
