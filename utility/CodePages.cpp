// One-byte code pages of the program's texts: Windows-1252 for its 8-bit texts (stored passwords,
// exchange files, exports) and code page 850 as the receipt printer's OEM page. Each table maps every byte
// to one character and back, so any byte string survives a decode and an encode unchanged.
#include "CodePages.h"

#include <QHash>

namespace {

// Windows-1252, bytes 0x80 to 0x9F; the five bytes the page leaves unassigned stand for the C1 control
// characters of the same value, as the Windows conversion maps them. 0xA0 to 0xFF equal Latin-1.
constexpr char16_t Win1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Code page 850 (multilingual DOS), bytes 0x80 to 0xFF. 0x00 to 0x7F equal ASCII.
constexpr char16_t Cp850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// Characters outside a page that have a close look-alike in it; all others become '?'.
char16_t bestFit(char16_t c)
{
    switch (c) {
    case 0x2018: case 0x2019: case 0x201A: case 0x2032: return u'\'';
    case 0x201C: case 0x201D: case 0x201E: case 0x2033: return u'"';
    case 0x2013: case 0x2014: case 0x2212: return u'-';
    case 0x2026: return u'.';
    case 0x00A0: case 0x2007: case 0x202F: return u' ';
    default: return u'?';
    }
}

struct ReverseTable {
    QHash<char16_t, char> map;
    explicit ReverseTable(const char16_t* high, int count, int first)
    {
        for (int i = 0; i < count; ++i)
            map.insert(high[i], char(first + i));
    }
};

QByteArray encode(QStringView text, const ReverseTable& table, char16_t directLimit)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c < directLimit) {
            out.append(char(c));
            continue;
        }
        auto it = table.map.constFind(c);
        if (it != table.map.cend()) {
            out.append(*it);
            continue;
        }
        const char16_t fit = bestFit(c);
        auto fitIt = table.map.constFind(fit);
        out.append(fit < directLimit ? char(fit) : fitIt != table.map.cend() ? *fitIt : '?');
    }
    return out;
}

const ReverseTable& win1252Reverse()
{
    static const ReverseTable table = [] {
        ReverseTable t(Win1252High, 32, 0x80);
        for (int b = 0xA0; b <= 0xFF; ++b)
            t.map.insert(char16_t(b), char(b));
        return t;
    }();
    return table;
}

const ReverseTable& cp850Reverse()
{
    static const ReverseTable table(Cp850High, 128, 0x80);
    return table;
}

}  // namespace

namespace CodePage {

QString fromWindows1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = uchar(bytes[i]);
        d[i] = QChar(b >= 0x80 && b < 0xA0 ? Win1252High[b - 0x80] : char16_t(b));
    }
    return out;
}

QByteArray toWindows1252(QStringView text)
{
    return encode(text, win1252Reverse(), 0x80);
}

QString fromCp850(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = uchar(bytes[i]);
        d[i] = QChar(b >= 0x80 ? Cp850High[b - 0x80] : char16_t(b));
    }
    return out;
}

QByteArray toCp850(QStringView text)
{
    return encode(text, cp850Reverse(), 0x80);
}

bool inWindows1252(QChar c)
{
    return c.unicode() < 0x80 || win1252Reverse().map.contains(c.unicode());
}

}  // namespace CodePage
