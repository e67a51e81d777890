// Reading and writing the exchange files as whole files.
//
// File rules:
//  (1) a file is written whole or not at all: the new text goes to a temporary file beside the old one,
//      which takes the old one's place only when everything was written; appending copies the old file's
//      bytes into the new one first, so a failure leaves the old file as it was;
//  (2) a reader takes a regular file only (no FIFO, device or folder), of at most 256 MB, read at once;
//  (3) a file holding a byte-order mark, a NUL byte or text in UTF-8 is not a Windows-1252 text file and
//      is refused; lines end in LF or CR LF, and a CR elsewhere is refused;
//  (4) when the exact file name is missing, a file of the folder whose name differs only in case is read;
//  (5) every failure names the file, and a fault of the content its line (and field, where it lies in one);
//      the result code of the failing file operation goes to LastIOError (0 after success).
#pragma once

#include "Exceptions.h"

#include <QByteArray>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <memory>

// A failure to open, read or write an exchange file, or a fault in what it holds. message() is the user's
// text, naming the file (rule 5).
class EExchangeFileError : public Exception {
public:
    enum class Kind {
        Io,       // the file could not be opened, read or written: the system's text
        Empty,    // "External file is empty."
        Version,  // "External file is NOT compatible with current version."
        Content,  // a fault in a line or field
    };
    EExchangeFileError(Kind kind, const QString& message) : Exception(message), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

namespace Exchange {

// The user's text of a fault of a file: the reason, then the file.
QString FileMessage(const QString& fileName, const QString& reason);
// The same for a line (and field, when field > 0) of the file.
QString LineMessage(const QString& fileName, int line, int field, const QString& reason);

// A file's lines from line 3 on, each split at TABs, as read after the opening checks.
struct ExchangeFileText {
    QString fileName;        // the file read (rule 4 may have found another case)
    QString location;        // line 1
    QString version;         // line 2
    QList<QByteArray> lines; // line 3 onwards, without their line ends
    static constexpr int FirstRecordLine = 3;
};

// The opening checks: the file, its size, an empty file, line 2 equal to `version` (anything else is
// Kind::Version), then rule 3 over the whole text. Raises EExchangeFileError.
ExchangeFileText ReadExchangeFile(const QString& fileName, const QString& version);

// The fields of a record line (split at TAB) as texts, each refused when it is UTF-8 text (rule 3);
// `binaryField` (1-based; 0 none) is taken as it stands, as a scrambled password may hold any byte.
QStringList RecordFields(const QByteArray& line, const QString& fileName, int lineNumber, int binaryField = 0);

// True when bytes is valid UTF-8 holding at least one character of more than one byte: text written in
// UTF-8 rather than in the program's code page (rule 3).
bool IsMultiByteUtf8(const QByteArray& bytes);

// The file name as found on disk: the name itself when it exists, else a file of its folder whose name
// differs only in case, else the name itself.
QString ExistingFileName(const QString& fileName);

// Writes a file whole (rule 1). Every failure raises EExchangeFileError (Kind::Io) with the system's
// text and the file's name, and sets LastIOError.
class ExchangeFileWriter {
public:
    explicit ExchangeFileWriter(QString fileName);
    ~ExchangeFileWriter();

    // Opens the temporary file; with append, the old file's bytes are copied into it first.
    void open(bool append);
    // Text in Windows-1252, then CR LF.
    void writeLine(const QString& text);
    void write(const QByteArray& bytes);
    // Puts the new file in place of the old one.
    void commit();

    const QString& fileName() const { return m_fileName; }

private:
    void flushBuffer();
    [[noreturn]] void fail(int code, const QString& systemText);

    QString m_fileName;
    std::unique_ptr<QSaveFile> m_file;
    QByteArray m_buffer;
};

}  // namespace Exchange
