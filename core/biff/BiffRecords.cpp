// BIFF worksheet records: the beginning and end of a worksheet, its code page, text (LABEL) and number
// (NUMBER) cells. 16-bit values little-endian, texts in Windows-1252.
#include "BiffRecords.h"

#include "CodePages.h"

#include <QtEndian>
#include <cstring>

namespace {

// Appends worksheet records to a byte array, each as a 16-bit record number, a 16-bit body length
// and the body. The caller sets the order: appendBof first, then the code page and the cells,
// appendEof last.
constexpr quint16 RecordBof = 0x0809;
constexpr quint16 RecordEof = 0x000A;
constexpr quint16 RecordCodePage = 0x0042;
constexpr quint16 RecordLabel = 0x0204;
constexpr quint16 RecordNumber = 0x0203;
constexpr quint16 SheetStream = 0x0010;

void le16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

}  // namespace

namespace Biff {

void appendBof(QByteArray& out)
{
    le16(out, RecordBof);
    // The body length leaves out the four header bytes: the four 16-bit values below make 8.
    le16(out, 8);
    le16(out, 0x0000);
    le16(out, SheetStream);
    le16(out, 0x0000);
    le16(out, 0x0000);
}

void appendCodePage(QByteArray& out, quint16 codePage)
{
    le16(out, RecordCodePage);
    le16(out, 2);
    le16(out, codePage);
}

void appendEof(QByteArray& out)
{
    le16(out, RecordEof);
    le16(out, 0);
}

void appendLabel(QByteArray& out, int row, int column, QStringView text)
{
    // Cut after conversion, when one character is one byte, so the limit holds for the stored
    // bytes.
    const QByteArray bytes = CodePage::toWindows1252(text).left(MaxLabelLength);
    le16(out, RecordLabel);
    // Four 16-bit fields precede the text: "Total" gives 8 + 5 = 13.
    le16(out, quint16(8 + bytes.size()));
    // Row and column must fit 16 bits; the cast would wrap larger values onto other cells.
    le16(out, quint16(row));
    le16(out, quint16(column));
    le16(out, 0);
    le16(out, quint16(bytes.size()));
    out.append(bytes);
}

void appendNumber(QByteArray& out, int row, int column, double value)
{
    le16(out, RecordNumber);
    // Three 16-bit fields and the 8-byte double: 6 + 8 = 14.
    le16(out, 14);
    le16(out, quint16(row));
    le16(out, quint16(column));
    le16(out, 0);
    quint64 bits;
    // Copies the double's bit pattern unchanged, so that it can be put in little-endian order as
    // an integer.
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    out.append(bytes, 8);
}

}  // namespace Biff
