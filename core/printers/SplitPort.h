// Server addresses of the form "host" or "host:port".
#pragma once

#include <QString>

// When address ends in a colon followed only by digits (possibly none), the digits become port and the
// colon and digits leave address; no digits leave port as it was. Otherwise both stay as they are.
// A port above 65535 is refused: Exception "Invalid server port: <digits>", both left unchanged.
void SplitPort(QString& address, quint16& port);
