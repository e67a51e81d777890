// The line layer of the purchase files (rules in the header).
#include "LineFile.h"
#include "KvelText.h"

#include "CodePages.h"
#include "ExchangeFileIO.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Purchasing {

namespace {

using Kvel::tr;

// A purchase file is read whole into memory, checked byte by byte where needed and cut into
// numbered lines of decoded text. ReadLineFile resolves the name, has readWhole fetch the bytes
// within the size limit, and then tests each line before converting it from Windows-1252. The
// first fault ends the reading with an exception, so a caller gets either all lines or none.
// Faults in reaching the file are of kind Io, faults in what it holds of kind Content.
[[noreturn]] void ioFault(const QString& fileName, const QString& reason)
{
    throw EExchangeFileError(EExchangeFileError::Kind::Io, Exchange::FileMessage(fileName, reason));
}

[[noreturn]] void lineFault(const QString& fileName, int line, const QString& reason)
{
    throw EExchangeFileError(EExchangeFileError::Kind::Content, Exchange::LineMessage(fileName, line, 0, reason));
}

// Rule 1: O_NONBLOCK keeps a FIFO from holding the open; it is refused right after by its type.
QByteArray readWhole(const QString& fileName)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        ioFault(fileName, qt_error_string(errno));
    // Closes the descriptor on every way out, including the exceptions thrown below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer {fd};
    struct stat st {};
    // Asking the open descriptor rather than the name makes type and size those of the file really
    // opened, even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0)
        ioFault(fileName, qt_error_string(errno));
    if (S_ISDIR(st.st_mode))
        ioFault(fileName, tr("This is a folder, not a file."));
    if (!S_ISREG(st.st_mode))
        ioFault(fileName, tr("This is not a regular file."));
    if (st.st_size > MaxLineFileBytes)
        ioFault(fileName, tr("The file is larger than 16 MB."));
    QByteArray bytes;
    bytes.resize(qsizetype(st.st_size));
    qsizetype done = 0;
    // One read may return less than asked, so the loop goes on until the size is reached; an
    // interrupted call is simply repeated.
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ioFault(fileName, qt_error_string(errno));
        }
        // The file became shorter after its size was taken; the truncate below drops the unread
        // tail of the buffer.
        if (got == 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

}  // namespace

LineFileText ReadLineFile(const QString& requested)
{
    LineFileText text;
    text.fileName = Exchange::ExistingFileName(requested);
    const QByteArray bytes = readWhole(text.fileName);
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        lineFault(text.fileName, 1,
                  tr("The file begins with a byte-order mark: it is not a text file in the Windows code page."));

    qsizetype start = 0;
    int number = 0;
    // An empty file gives no lines, and a line feed at the very end adds none: "A\n\nB\n" gives
    // three lines, the second empty.
    while (start < bytes.size()) {
        ++number;
        qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        QByteArrayView line(bytes.constData() + start, end - start);
        // Only one carriage return belongs to the line end; a second one stays and is refused
        // below.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > MaxLineBytes)
            lineFault(text.fileName, number, tr("The line is longer than 1,024 characters."));
        if (line.contains('\0'))
            lineFault(text.fileName, number, tr("The line holds a NUL byte."));
        if (line.contains('\r'))
            lineFault(text.fileName, number, tr("The line holds a carriage return without a line feed."));
        const QByteArray raw = line.toByteArray();
        // Tested on the raw bytes, because decoding would silently turn a two-byte UTF-8 letter
        // into two wrong characters.
        if (Exchange::IsMultiByteUtf8(raw))
            lineFault(text.fileName, number,
                      tr("The line holds UTF-8 text: the file must be in the Windows code page."));
        text.lines.append({.number = number, .text = CodePage::fromWindows1252(raw)});
        start = next;
    }
    return text;
}

}  // namespace Purchasing
