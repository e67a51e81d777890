// The line layer of the text files that bring purchases in from outside: the purchase line file, the
// data terminal's file and the order files. A file is read whole and checked before any line is used.
//
// Reading rules:
//  (1) a regular file only, opened without waiting (a FIFO or a device is refused, never read), of at
//      most 16 MB, read at once;
//  (2) lines end in LF or CR LF; the last line needs no end; a CR anywhere else is refused;
//  (3) the text is in the Windows code page: a byte-order mark, a NUL byte or a line in UTF-8 is refused;
//  (4) a line holds at most 1,024 bytes without its end;
//  (5) a refusal names the file, and a fault of the content its line; nothing of a refused file is used.
//      A file that cannot be opened or read raises the system's text with the file's name.
#pragma once

#include <QList>
#include <QString>

namespace Purchasing {

inline constexpr qint64 MaxLineFileBytes = qint64(16) * 1024 * 1024;
inline constexpr int MaxLineBytes = 1024;

struct NumberedLine {
    int number = 0; // 1-based
    QString text;   // without its line end
};

struct LineFileText {
    QString fileName; // the file read: the name asked, or the file whose name differs only in case
    QList<NumberedLine> lines;
};

// Reads the file under the rules above. Raises EExchangeFileError: Kind::Io for the file, Kind::Content
// for a line.
LineFileText ReadLineFile(const QString& fileName);

}  // namespace Purchasing
