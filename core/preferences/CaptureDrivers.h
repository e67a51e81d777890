// The video capture devices offered in the preferences' "Capture Device Driver:" box: the system's video
// inputs in its own order, as many as there are driver numbers (0 to 9), each description cut to the
// length the box keeps.
#pragma once

#include <QStringList>

constexpr int MaxCaptureDrivers = 10;
constexpr int MaxCaptureDriverLength = 80;

// The descriptions of the video inputs found on this computer.
QStringList CaptureDriverDescriptions();

// The list the box shows for the descriptions given.
QStringList CaptureDriverList(const QStringList& descriptions);
