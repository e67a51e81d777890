// Reading and writing the exchange files as whole files (rules in the header).
#include "ExchangeFileIO.h"

#include "CodePages.h"
#include "ExchangeLayouts.h"
#include "ProgramSettings.h"
#include "KvelText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Exchange {

namespace {

using Kvel::tr;

// Reads an exchange file in one go, checks it and splits it into lines and fields, and writes one
// through a QSaveFile. ReadExchangeFile finds the name, reads the bytes, checks the whole text and
// compares the version, in that order; RecordFields then takes single record lines and does the
// UTF-8 check field by field. A writer is used as open, writes, commit: the writes gather in
// m_buffer, and the old file stays until commit succeeds. Failures leave as EExchangeFileError,
// those of the file system after setting LastIOError.
QString shown(const QString& fileName)
{
    return QDir::toNativeSeparators(fileName);
}

[[noreturn]] void ioFault(const QString& fileName, int code, const QString& systemText)
{
    LastIOError = code;
    throw EExchangeFileError(EExchangeFileError::Kind::Io, FileMessage(fileName, systemText));
}

[[noreturn]] void contentFault(const QString& fileName, int line, int field, const QString& reason)
{
    throw EExchangeFileError(EExchangeFileError::Kind::Content, LineMessage(fileName, line, field, reason));
}

// True when bytes is valid UTF-8 holding at least one character of more than one byte: text written
// in UTF-8 rather than in the program's code page.
bool isMultiByteUtf8(const QByteArray& bytes)
{
    bool multiByte = false;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const uchar c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        uint code = 0;
        uint minimum = 0;
        // The lead byte tells how many bytes follow, which of its bits count and the smallest
        // value that needs this length. C3 A9 gives extra 1 and code 3, then 3 * 64 + 41 = 233,
        // which is at least 0x80 and so accepted. C0, C1 and F5 upwards start no valid character.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, code = c & 0x1F, minimum = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, code = c & 0x0F, minimum = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, code = c & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        // The last byte of the sequence, at i + extra, must lie inside the array before it is
        // read.
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const uchar t = p[i + k];
            if ((t & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (t & 0x3F);
        }
        // Refuses values written longer than needed, such as E0 80 80, which gives 0 where 0x800
        // is the least, and also surrogates and values past the end of Unicode.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        multiByte = true;
        i += extra + 1;
    }
    // Plain ASCII answers false: its bytes read the same in both encodings.
    return multiByte;
}

QByteArray readRegularFile(const QString& fileName)
{
    errno = 0;
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer. The type and size are
    // then asked of the open descriptor rather than the name, so they belong to the very file that
    // is read.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Copied at once, because building the message may change errno.
        const int code = errno;
        ioFault(fileName, code, qt_error_string(code));
    }
    // Closes the descriptor on the normal return and on each throw below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer {fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int code = errno;
        ioFault(fileName, code, qt_error_string(code));
    }
    if (!S_ISREG(st.st_mode)) {
        LastIOError = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        throw EExchangeFileError(EExchangeFileError::Kind::Io,
                                 FileMessage(fileName, S_ISDIR(st.st_mode) ? tr("This is a folder, not a file.")
                                                                            : tr("This is not a regular file.")));
    }
    if (st.st_size > MaxFileBytes) {
        LastIOError = EFBIG;
        throw EExchangeFileError(EExchangeFileError::Kind::Io,
                                 FileMessage(fileName, tr("The file is larger than 256 MB.")));
    }
    QByteArray bytes;
    // The size is the one fstat gave, so bytes added to the file after that are not read.
    bytes.resize(qsizetype(st.st_size));
    qsizetype done = 0;
    // read() may deliver less than asked: a file of 10 bytes may come as 6 and then 4, with done
    // marking where the next part goes. A signal's interruption is tried again, and 0 means the
    // file ended early.
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int code = errno;
            ioFault(fileName, code, qt_error_string(code));
        }
        if (got == 0)
            break;
        done += got;
    }
    bytes.truncate(done);  // a file that shrank meanwhile is read as it now stands
    LastIOError = 0;
    return bytes;
}

}  // namespace

QString FileMessage(const QString& fileName, const QString& reason)
{
    return reason + QLatin1Char('\r') + shown(fileName);
}

QString LineMessage(const QString& fileName, int line, int field, const QString& reason)
{
    // A field number of 0 means that the fault lies in the line as a whole, and the message leaves
    // the field out.
    const QString where = field > 0 ? tr("Line %1, field %2 of %3:").arg(line).arg(field).arg(shown(fileName))
                                    : tr("Line %1 of %2:").arg(line).arg(shown(fileName));
    return where + QLatin1Char('\r') + reason;
}

bool IsMultiByteUtf8(const QByteArray& bytes)
{
    return isMultiByteUtf8(bytes);
}

QString ExistingFileName(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (info.exists())
        return fileName;
    const QDir folder = info.dir();
    // Sorted by name, so among several names that differ only in case the same one is picked each
    // time. When nothing matches, the requested name goes back and opening it reports the missing
    // file.
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    }
    return fileName;
}

ExchangeFileText ReadExchangeFile(const QString& requested, const QString& version)
{
    ExchangeFileText text;
    text.fileName = ExistingFileName(requested);
    const QByteArray bytes = readRegularFile(text.fileName);
    if (bytes.isEmpty())
        throw EExchangeFileError(EExchangeFileError::Kind::Empty,
                                 FileMessage(text.fileName, tr("External file is empty.")));
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        contentFault(text.fileName, 1, 0,
                     tr("The file begins with a byte-order mark: it is not a text file in the Windows code page."));
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
        contentFault(text.fileName, int(bytes.left(nul).count('\n')) + 1, 0, tr("The line holds a NUL byte."));

    QList<QByteArray> lines = bytes.split('\n');
    // Splitting "a", LF, "b", LF leaves an empty piece after the last line feed, which is no line
    // of the file. Only that one is dropped, so a truly empty last line stays.
    if (bytes.endsWith('\n'))
        lines.removeLast();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray& line = lines[i];
        // The CR of a CR LF end goes first, so one still found afterwards stands alone or doubled
        // and is refused.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.contains('\r'))
            contentFault(text.fileName, int(i) + 1, 0, tr("The line holds a carriage return without a line feed."));
    }
    text.location = lines.isEmpty() ? QString() : CodePage::fromWindows1252(lines.first());
    // A file of a single line gets an empty version and goes through the same comparison as a
    // wrong one.
    text.version = lines.size() >= 2 ? CodePage::fromWindows1252(lines.at(1)) : QString();
    if (text.version != version)
        throw EExchangeFileError(EExchangeFileError::Kind::Version,
                                 FileMessage(text.fileName, tr("External file is NOT compatible with current version.")));
    text.lines = lines.mid(2);
    return text;
}

QStringList RecordFields(const QByteArray& line, const QString& fileName, int lineNumber, int binaryField)
{
    // Empty fields count too: n TABs give n + 1 fields.
    const QList<QByteArray> parts = line.split('\t');
    QStringList fields;
    fields.reserve(parts.size());
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QByteArray& part = parts.at(i);
        // i counts from 0 and binaryField from 1, so a binaryField of 0 matches no field and all
        // are checked.
        if (int(i) + 1 != binaryField && isMultiByteUtf8(part))
            contentFault(fileName, lineNumber, int(i) + 1,
                         tr("The field holds UTF-8 text: the file must be in the Windows code page."));
        fields << CodePage::fromWindows1252(part);
    }
    return fields;
}

ExchangeFileWriter::ExchangeFileWriter(QString fileName)
    : m_fileName(std::move(fileName))
{
}

ExchangeFileWriter::~ExchangeFileWriter() = default;

// Drops the temporary file and leaves the writer closed. A code of 0 becomes EIO, so that
// LastIOError does not read as success after a failure.
void ExchangeFileWriter::fail(int code, const QString& systemText)
{
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
    ioFault(m_fileName, code ? code : EIO, systemText);
}

void ExchangeFileWriter::open(bool append)
{
    QByteArray old;
    if (append) {
        QFile existing(m_fileName);
        errno = 0;
        // Appending needs an existing file; a missing one fails here, before a temporary file is
        // made.
        if (!existing.open(QIODevice::ReadOnly))
            fail(errno, existing.errorString());
        // The file appended to is read whole first: held to the bound of every file read.
        if (existing.size() > MaxFileBytes) {
            LastIOError = EFBIG;
            throw EExchangeFileError(EExchangeFileError::Kind::Io,
                                     FileMessage(m_fileName, tr("The file is larger than 256 MB.")));
        }
        old = existing.read(MaxFileBytes);
        if (existing.error() != QFileDevice::NoError)
            fail(errno, existing.errorString());
    }
    m_file = std::make_unique<QSaveFile>(m_fileName);
    errno = 0;
    if (!m_file->open(QIODevice::WriteOnly))
        fail(errno, m_file->errorString());
    // Cleared before the old bytes are copied, so that a failure in that copy leaves its own code
    // standing.
    LastIOError = 0;
    if (!old.isEmpty())
        write(old);
}

void ExchangeFileWriter::write(const QByteArray& bytes)
{
    m_buffer += bytes;
    // Pieces are gathered until 65536 bytes are reached, which saves a file write for each line.
    if (m_buffer.size() >= 1 << 16)
        flushBuffer();
}

void ExchangeFileWriter::writeLine(const QString& text)
{
    write(CodePage::toWindows1252(text) + QByteArrayLiteral("\r\n"));
}

void ExchangeFileWriter::flushBuffer()
{
    if (m_buffer.isEmpty() || !m_file)
        return;
    errno = 0;
    // A short write counts as a failure, and the buffer is emptied only after all of it was taken.
    if (m_file->write(m_buffer) != m_buffer.size())
        fail(errno, m_file->errorString());
    m_buffer.clear();
}

void ExchangeFileWriter::commit()
{
    // The tail still in the buffer must reach the temporary file before that file takes the old
    // one's place.
    flushBuffer();
    if (!m_file)
        return;
    errno = 0;
    if (!m_file->commit()) {
        const int code = errno;
        // Taken before reset() destroys the object that holds the text.
        const QString text = m_file->errorString();
        m_file.reset();
        ioFault(m_fileName, code ? code : EIO, text);
    }
    m_file.reset();
    LastIOError = 0;
}

}  // namespace Exchange
