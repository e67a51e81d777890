// The two reversible text scramblings: Encrypt for stored user passwords, Puzzle for the store
// passwords of the exchange file.
#include "dUtils06.h"

QByteArray Encrypt(bool /*encode*/, const QByteArray& s)
{
    QByteArray out(s);
    for (char& c : out)
        c = char(uchar(c) ^ 0x80);
    return out;
}

QString Encrypt(bool encode, const QString& s)
{
    return CodePage::fromWindows1252(Encrypt(encode, CodePage::toWindows1252(s)));
}

QByteArray Puzzle(bool encode, const QByteArray& s)
{
    QByteArray out(s.size(), Qt::Uninitialized);
    uchar key = 128;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const auto c = uchar(s[i]);
        if (encode) {
            out[i] = char(uchar(c + key));
            key = c;
        } else {
            const auto plain = uchar(c - key);
            out[i] = char(plain);
            key = plain;
        }
    }
    return out;
}

QString Puzzle(bool encode, const QString& s)
{
    return CodePage::fromWindows1252(Puzzle(encode, CodePage::toWindows1252(s)));
}

QString nxPuzzle(bool encode, const QString& s)
{
    return Puzzle(encode, s.left(255));
}
