// The capture device list through Qt Multimedia's device enumeration.
#include "CaptureDrivers.h"

#include <QCameraDevice>
#include <QMediaDevices>

// Collects the video inputs' descriptions in enumeration order and leaves both limits to
// CaptureDriverList.
QStringList CaptureDriverDescriptions()
{
    QStringList descriptions;
    for (const QCameraDevice& input : QMediaDevices::videoInputs())
        descriptions.append(input.description());
    return CaptureDriverList(descriptions);
}

QStringList CaptureDriverList(const QStringList& descriptions)
{
    // From 12 descriptions the first 10 are kept; mid() returns a shorter list whole, and an empty
    // one stays empty.
    QStringList list;
    for (const QString& description : descriptions.mid(0, MaxCaptureDrivers))
        list.append(description.left(MaxCaptureDriverLength));
    return list;
}
