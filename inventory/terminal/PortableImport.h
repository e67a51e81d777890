// Reading the file "Inventry.txt" of a portable data terminal into a local file, which the purchase
// windows then import as lines of items and quantities.
//
// Transfer rules:
//  (1) from the port's set-up on, the link is disconnected and destroyed on every way out;
//  (2) the local file is written through a temporary file and takes the old one's place only when the
//      terminal's end mark arrives (an empty file too); any other end leaves the old file whole;
//  (3) a block announcing more than the buffer holds, an error answer, or more than MaxPortableFileBytes
//      in all ends the transfer with a NAK and "interrupted": nothing of it is kept;
//  (4) the count is length - 2 per block, as the terminal reports two bytes of each block as its own; a
//      transfer counts as received when the count is not 0;
//  (5) the user's input waits for the transfer, but the windows paint between blocks and during the
//      wait after the first ACK, which is timed on a monotonic clock.
#pragma once

#include <QString>
#include <functional>

class PortableLink;

inline constexpr qint64 MaxPortableFileBytes = qint64(16) * 1024 * 1024;
inline constexpr int PortableSettleMs = 4000;

// The clock of the settle wait; the tests give their own.
struct PortableClock {
    std::function<qint64()> monotonicMs;  // milliseconds that never go back
    std::function<void(int ms)> pause;    // lets the time pass (and the windows paint)
};

// The local file of an empty name: "PhyItem.txt" in the program folder, or a file there whose name differs
// only in case. The purchase windows read it under the same name.
QString PortableFileName();

// The device of "Com Port" N (1 to 9): "Com Port Device" when set, else /dev/ttyS<N-1>.
QString ComPortDevice(int comPort, const QString& deviceSetting);
// The optional key "Com Port Device" of [General] in "Kvel.ini", read when a transfer starts: the one
// setting Linux needs, for a terminal on a USB adapter (/dev/ttyUSB0, /dev/ttyACM0). The program never
// writes it; saving the settings keeps it.
QString ComPortDeviceSetting();

// The import through the given link. True when a file with data was received.
bool ImportFromPortable(int comPort, const QString& fileName, PortableLink& link, const PortableClock& clock = {});

// The import through the serial port of "Com Port" and "Com Port Device".
bool ImportFromPortable(int comPort, const QString& fileName);
