// Line layout on one-byte texts, shared by the receipt and pole display output.
#pragma once

#include <QByteArray>

namespace TextLayout {

// Blanks on the left only: (width - length) div 2 of them when s is shorter than width, nothing
// after it; a longer s is kept whole. The width is one byte, so it is taken modulo 256.
inline QByteArray center(const QByteArray& s, int width)
{
    const int w = width & 0xFF;
    if (s.size() >= w)
        return s;
    return QByteArray((w - int(s.size())) / 2, ' ') + s;
}

inline QByteArray trimRightBlanks(QByteArray s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == ' ')
        --n;
    s.truncate(n);
    return s;
}

// s filled with blanks on the right or cut, to exactly width bytes (none for a width below 1).
inline QByteArray fit(const QByteArray& s, int width)
{
    if (width <= 0)
        return {};
    if (s.size() >= width)
        return s.left(width);
    return s + QByteArray(width - s.size(), ' ');
}

} // namespace TextLayout
