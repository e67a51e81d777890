// BIFF worksheet records, shared by the table export and the grid's Excel export: 16-bit values
// little-endian, texts in Windows-1252, a text cell of at most 255 characters.
#pragma once

#include <QByteArray>
#include <QStringView>
#include <QtGlobal>

namespace Biff {

inline constexpr int LastRecordRow = 65534;
inline constexpr int MaxLabelLength = 255;

void appendBof(QByteArray& out);
void appendCodePage(QByteArray& out, quint16 codePage);  // tells readers how the texts are coded
void appendEof(QByteArray& out);
void appendLabel(QByteArray& out, int row, int column, QStringView text);
void appendNumber(QByteArray& out, int row, int column, double value);

}  // namespace Biff
