// Every byte value once, 0 to 255 in order: the input of the tests that must hold for any byte.
#pragma once

#include <QByteArray>

inline QByteArray allBytes()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    return bytes;
}
