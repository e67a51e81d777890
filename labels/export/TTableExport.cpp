// The output file shared by the export writers, and the three text formats.
#include "TTableExport.h"

#include "CodePages.h"
#include "Exceptions.h"

#include <QCoreApplication>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

// The buffer goes to the file once it holds this much.
constexpr qsizetype FlushSize = 256 * 1024;

// english is the key of the translation, so the file name is put in only after the lookup.
QString fillName(const char* english, const QString& fileName)
{
    QString text = QCoreApplication::translate("Kvel", english);
    text.replace(QLatin1String("%s"), fileName);
    return text;
}

// A value of a line-based text file on one line: TAB, CR and LF become blanks, so that a text field
// never moves the columns or splits its record.
QString singleLine(QString text)
{
    for (QChar& c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    // One character replaces one character, so a text already padded to its column keeps its
    // width.
    return text;
}

// One record of comma-separated text: every value in double quotes, the quotes inside doubled.
// appendValue(i) appends the text of value i to buffer.
template<typename AppendValue>
void putCsvRecord(QByteArray& buffer, qsizetype count, AppendValue&& appendValue)
{
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            AppendBytes(buffer, ",\"", 2);
        else
            AppendBytes(buffer, "\"", 1);
        // An offset, not a pointer: appendValue may grow the buffer and move its bytes.
        const qsizetype at = buffer.size();
        appendValue(i);
        // Quotes inside the value are doubled in place, from the end backwards.
        const qsizetype end = buffer.size();
        // Counting first gives the final size, so the buffer grows once and a value without quotes
        // is left as it stands.
        qsizetype quotes = 0;
        for (const char* c = buffer.constData() + at; c != buffer.constData() + end; ++c)
            quotes += *c == '"';
        if (quotes > 0) {
            buffer.resize(end + quotes);
            char* text = buffer.data();
            // Going backwards never overwrites a byte still to be read. For a"b, with one quote, b
            // moves from 2 to 3, the quote from 1 is written at 2 and again at 1, and then to
            // equals from: no quotes are left in front, so the a stays where it is.
            for (qsizetype from = end - 1, to = end + quotes - 1; to > from; --from) {
                text[to--] = text[from];
                if (text[from] == '"')
                    text[to--] = '"';
            }
        }
        AppendBytes(buffer, "\"", 1);
    }
    AppendBytes(buffer, "\r\n", 2);
}

// One record of TAB text: a TAB after every value, and TAB, CR and LF inside a value made blanks.
template<typename AppendValue>
void putTabRecord(QByteArray& buffer, qsizetype count, AppendValue&& appendValue)
{
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype at = buffer.size();
        appendValue(i);
        // Both pointers are taken after appendValue, which may have moved the buffer. Only this
        // value's bytes are scanned, so the TABs between the values stay.
        for (char *c = buffer.data() + at, *end = buffer.data() + buffer.size(); c != end; ++c) {
            if (*c == '\t' || *c == '\r' || *c == '\n')
                *c = ' ';
        }
        AppendBytes(buffer, "\t", 1);
    }
    AppendBytes(buffer, "\r\n", 2);
}

}  // namespace

TTableExport::TTableExport(const QString& fileName, QList<FieldDef> fields)
    : m_fileName(fileName)
    , m_fields(std::move(fields))
    , m_file(fileName)
{
    if (!m_file.open(QIODevice::WriteOnly)) {
        throw Exception(fillName("Cannot create file \"%s\".", fileName) + QLatin1Char('\n')
                        + m_file.errorString());
    }
    // The size is checked only after a whole record, so the buffer runs past FlushSize by part of
    // a record; the extra room usually takes that without a new allocation.
    m_buffer.reserve(FlushSize + 4096);
}

TTableExport::~TTableExport()
{
    // A committed file is closed and needs nothing. One still open was never finished: it is given
    // up, and an existing file of that name stays as it was.
    if (m_file.isOpen())
        m_file.cancelWriting();
}

void TTableExport::Close()
{
    // The last records are still in the buffer, and commit would put the file in place without
    // them.
    flush();
    if (!m_file.commit())
        raiseWriteError();
}

bool TTableExport::WriteStoredRecord(const QList<StoredValue>& values)
{
    // The list is sized by the exported fields, not by values: a short record is filled up with
    // nulls. WriteRecord is virtual, so the typed values reach the writer of the actual format.
    m_typed.resize(m_fields.size());
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        m_typed[i] = StoredFieldValue(m_fields[i], storedAt(values, i));
    return WriteRecord(m_typed);
}

// Characters below 0x80 have the same code in Windows-1252, so a text made only of them is copied
// unit by unit. A single higher character sends the whole text through the code page conversion.
// The check runs to its end before the buffer is touched, so nothing is written twice.
void TTableExport::putText(QStringView text)
{
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        const qsizetype at = m_buffer.size();
        m_buffer.resize(at + text.size());
        char* out = m_buffer.data() + at;
        for (QChar c : text)
            *out++ = char(c.unicode());
    } else {
        m_buffer.append(CodePage::toWindows1252(text));
    }
}

void TTableExport::putLe16(quint16 value)
{
    // The bytes are laid out low byte first whatever the machine's own order: 0x1234 is written as
    // 0x34, 0x12.
    char bytes[2];
    qToLittleEndian(value, bytes);
    m_buffer.append(bytes, 2);
}

void TTableExport::putLe32(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    m_buffer.append(bytes, 4);
}

void TTableExport::putDouble(double value)
{
    quint64 bits;
    // Copying the bytes gives the bit pattern without reading a double through a pointer of
    // another type, which the language does not allow.
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    m_buffer.append(bytes, 8);
}

void TTableExport::flushIfFull()
{
    if (m_buffer.size() >= FlushSize)
        flush();
}

void TTableExport::flush()
{
    if (m_buffer.isEmpty())
        return;
    // A write that takes only part of the buffer counts as a failure too.
    if (m_file.write(m_buffer) != m_buffer.size())
        raiseWriteError();
    // Emptied, keeping its room for the next records.
    m_buffer.resize(0);
}

void TTableExport::overwrite(qint64 offset, QByteArrayView bytes)
{
    // Bytes at offset may still be in the buffer, and the position in the file is its end only
    // once the buffer is written out.
    flush();
    const qint64 end = m_file.pos();
    // Going back to the end matters: later writes continue from the current position and would
    // otherwise run over the records.
    if (!m_file.seek(offset) || m_file.write(bytes.data(), bytes.size()) != bytes.size() || !m_file.seek(end))
        raiseWriteError();
}

void TTableExport::raiseWriteError()
{
    // The reason is fetched before cancelWriting puts the file into an error state of its own.
    const QString reason = m_file.errorString();
    m_file.cancelWriting();
    throw Exception(fillName("Cannot write file \"%s\".", m_fileName) + QLatin1Char('\n') + reason);
}

// ---- CSV -----------------------------------------------------------------------------------------

void TCsvExport::WriteHeader()
{
    for (qsizetype i = 0; i < fields().size(); ++i) {
        if (i > 0)
            put(',');
        putText(fields()[i].name);
    }
    put("\r\n");
}

bool TCsvExport::WriteRecord(const QVariantList& values)
{
    const QList<FieldDef>& defs = fields();
    // The value's text goes straight into the same buffer that putCsvRecord then searches for
    // quotes, with no string in between.
    putCsvRecord(buffer(), defs.size(),
                 [&](qsizetype i) { AppendFieldText(buffer(), defs[i], valueAt(values, i)); });
    flushIfFull();
    return true;
}

bool TCsvExport::WriteStoredRecord(const QList<StoredValue>& values)
{
    const QList<FieldDef>& defs = fields();
    putCsvRecord(buffer(), defs.size(),
                 [&](qsizetype i) { AppendStoredFieldText(buffer(), defs[i], storedAt(values, i)); });
    flushIfFull();
    return true;
}

// ---- Fixed-width and TAB text --------------------------------------------------------------------

bool TTxtFixedLenExport::WriteRecord(const QVariantList& values)
{
    const QList<FieldDef>& defs = fields();
    for (qsizetype i = 0; i < defs.size(); ++i) {
        // The line breaks are replaced after the padding. This is possible because singleLine
        // keeps the length, so the columns stay aligned.
        putText(singleLine(FormatFixedField(defs[i], valueAt(values, i))));
        put(' ');
    }
    put("\r\n");
    flushIfFull();
    return true;
}

bool TTxtVarLenExport::WriteRecord(const QVariantList& values)
{
    const QList<FieldDef>& defs = fields();
    putTabRecord(buffer(), defs.size(),
                 [&](qsizetype i) { AppendFieldText(buffer(), defs[i], valueAt(values, i)); });
    flushIfFull();
    return true;
}

bool TTxtVarLenExport::WriteStoredRecord(const QList<StoredValue>& values)
{
    const QList<FieldDef>& defs = fields();
    putTabRecord(buffer(), defs.size(),
                 [&](qsizetype i) { AppendStoredFieldText(buffer(), defs[i], storedAt(values, i)); });
    // Called between records, never inside one: putTabRecord holds offsets into the buffer, which
    // a flush would empty.
    flushIfFull();
    return true;
}

// ---- The writer of a format ----------------------------------------------------------------------

std::unique_ptr<TTableExport> CreateTableExport(ExportFormat format, const QString& fileName,
                                                QList<FieldDef> fields, QDate fileDate)
{
    switch (format) {
    case ExportFormat::Csv:
        return std::make_unique<TCsvExport>(fileName, std::move(fields));
    case ExportFormat::FixedText:
        return std::make_unique<TTxtFixedLenExport>(fileName, std::move(fields));
    case ExportFormat::TabText:
        return std::make_unique<TTxtVarLenExport>(fileName, std::move(fields));
    case ExportFormat::Dbase:
        return std::make_unique<TDbfExport>(fileName, std::move(fields), fileDate);
    case ExportFormat::Excel:
        return std::make_unique<TXlsExport>(fileName, std::move(fields));
    }
    // Reached only with a number outside the enumeration; the caller then gets a null pointer.
    return {};
}
