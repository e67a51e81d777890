// The settings-file reader and writer; the rules are listed in IniFile.h.
#include "IniFile.h"

#include "dUtils06.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <limits>

namespace {

// Holds a settings file as a list of lines, each with its own line end, and answers every look-up
// by scanning that list, so there is no index to keep in step. reload() decodes the bytes and
// parse() cuts them into lines; findSection, sectionEnd and findKey turn names into line indexes,
// which the readers and writers then use. The writing methods change only the list and set
// m_modified; the disk is written in updateFile() alone. A line index holds only until the next
// insertion or removal.
const QByteArray Utf8Bom("\xEF\xBB\xBF");

// The name ends at the first "]" and what follows is ignored: "[Grid] old" gives "Grid". name is
// set only when the result is true.
bool isHeader(const QString& line, QString* name = nullptr)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return false;
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return false;
    if (name)
        *name = t.mid(1, close - 1).trimmed();
    return true;
}

// A key line is any line with an "=" that is neither a section header nor a comment.
bool isKeyLine(const QString& line, QString* key = nullptr, QString* value = nullptr)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || isHeader(line))
        return false;
    // The first "=" divides the line, so a value may hold others: "Filter=a=b" gives the key
    // "Filter" and the value "a=b".
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    if (key)
        *key = line.left(eq).trimmed();
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

bool sameName(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

bool enclosedInQuotes(const QString& v)
{
    // The size test keeps a lone quote from counting as both the opening and the closing mark.
    return v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.front() == v.back();
}

QString decodeValue(QString v)
{
    // Takes off a single pair, the counterpart of encodeValue: a value with quotes of its own is
    // stored inside a second pair and comes back with the first.
    if (enclosedInQuotes(v))
        v = v.mid(1, v.size() - 2);
    return v;
}

QString encodeValue(QString v)
{
    // CR LF goes first so that it becomes one blank, not two. The quoting test follows, since a
    // break at either end has by then become a blank that reading would trim away.
    v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    if (v != v.trimmed() || enclosedInQuotes(v))
        v = u'"' + v + u'"';
    return v;
}

// Decimal, or hexadecimal after "$" or "0x"; a hexadecimal value takes all 32 bits.
bool parseInteger(const QString& text, int* result)
{
    QString s = text;
    bool negative = false;
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        negative = s.front() == u'-';
        s.remove(0, 1);
    }
    bool ok = false;
    qint64 v = 0;
    if (s.startsWith(u'$') || s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = s.mid(s.front() == u'$' ? 1 : 2);
        const quint64 h = digits.toULongLong(&ok, 16);
        if (!ok || digits.isEmpty() || h > 0xFFFFFFFFull)
            return false;
        // Going through 32 bits makes the top bit the sign: "$FFFFFFFF" gives -1, "$7FFFFFFF"
        // gives 2147483647.
        v = static_cast<qint32>(static_cast<quint32>(h));
    } else {
        // The sign is already off, so a second one, as in "--5", is turned down here; toLongLong
        // would accept it.
        if (s.isEmpty() || !s.front().isDigit())
            return false;
        v = s.toLongLong(&ok, 10);
        if (!ok)
            return false;
    }
    if (negative)
        v = -v;
    // Works because v has 64 bits: "2147483648" is refused, and so is "-$80000000", whose negation
    // is one above the largest int.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    *result = static_cast<int>(v);
    return true;
}

} // namespace

IniFile::IniFile(QString fileName)
    : m_fileName(std::move(fileName))
{
    reload();
}

void IniFile::setFileName(const QString& fileName)
{
    m_fileName = fileName;
    reload();
}

void IniFile::reload()
{
    // The state of a new file is restored before the early returns, so a missing file keeps
    // nothing of the one read before.
    m_lines.clear();
    m_windows1252 = false;
    m_byteOrderMark = false;
    m_defaultLineEnd = QStringLiteral("\r\n");
    m_modified = false;
    if (m_fileName.isEmpty())
        return;
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith(Utf8Bom)) {
        m_byteOrderMark = true;
        bytes.remove(0, Utf8Bom.size());
    }
    // Stateless makes a sequence cut short at the end of the bytes an error too. The decoding
    // happens when the result becomes a QString, so hasError() must be asked after that
    // assignment.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString content = utf8.decode(bytes);
    if (utf8.hasError()) {
        m_windows1252 = true;
        content = CodePage::fromWindows1252(bytes);
    }
    parse(content);
}

void IniFile::parse(const QString& content)
{
    bool lineEndSeen = false;
    qsizetype start = 0;
    const qsizetype n = content.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = content.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        QString end(c);
        if (c == u'\r' && i + 1 < n && content.at(i + 1) == u'\n')
            end += content.at(++i);
        // For "a=1" CR LF, the CR at 3 takes the LF along, i becomes 4, and the text length is 4 +
        // 1 - 2 - 0 = 3.
        m_lines.append({ content.mid(start, i + 1 - end.size() - start), end });
        if (!lineEndSeen) {
            m_defaultLineEnd = end;
            lineEndSeen = true;
        }
        start = i + 1;
    }
    // A last line without a line end is kept with an empty one, so text() adds nothing to it.
    if (start < n)
        m_lines.append({ content.mid(start), QString() });
}

QString IniFile::newLineEnd() const
{
    return m_defaultLineEnd;
}

int IniFile::findSection(const QString& section) const
{
    QString name;
    for (int i = 0; i < m_lines.size(); ++i)
        if (isHeader(m_lines[i].text, &name) && sameName(name, section))
            return i;
    return -1;
}

int IniFile::sectionEnd(int header) const
{
    // Gives the list size for the last section, and header + 1 when another header follows at
    // once.
    int i = header + 1;
    while (i < m_lines.size() && !isHeader(m_lines[i].text))
        ++i;
    return i;
}

int IniFile::findKey(const QString& section, const QString& key) const
{
    // Only the first section of that name is searched; keys under a later header of the same name
    // are not found.
    const int header = findSection(section);
    if (header < 0)
        return -1;
    const int end = sectionEnd(header);
    QString name;
    for (int i = header + 1; i < end; ++i)
        if (isKeyLine(m_lines[i].text, &name) && sameName(name, key))
            return i;
    return -1;
}

bool IniFile::sectionExists(const QString& section) const
{
    return findSection(section) >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return findKey(section, key) >= 0;
}

QStringList IniFile::sections() const
{
    QStringList result;
    QString name;
    // A repeated name is listed each time it occurs, though look-up reaches only the first.
    for (const Line& line : m_lines)
        if (isHeader(line.text, &name))
            result.append(name);
    return result;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList result;
    const int header = findSection(section);
    if (header < 0)
        return result;
    const int end = sectionEnd(header);
    QString name;
    for (int i = header + 1; i < end; ++i)
        if (isKeyLine(m_lines[i].text, &name))
            result.append(name);
    return result;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int i = findKey(section, key);
    // The default stands for a missing key only; a key with nothing after "=" gives an empty
    // string.
    if (i < 0)
        return defaultValue;
    QString value;
    isKeyLine(m_lines[i].text, nullptr, &value);
    return decodeValue(value);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    if (!valueExists(section, key))
        return defaultValue;
    int v = 0;
    return parseInteger(readString(section, key), &v) ? v : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    // A text such as "true" is not a number and so gives the default, passed on here as 1 or 0.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const QString line = key + u'=' + encodeValue(value);
    const int existing = findKey(section, key);
    if (existing >= 0) {
        // A key that already holds the value keeps its line as written.
        if (readString(section, key) == decodeValue(encodeValue(value)))
            return;
        // The line keeps its place and its line end, but takes the caller's spelling of the key.
        m_lines[existing].text = line;
        m_modified = true;
        return;
    }
    m_modified = true;
    const int header = findSection(section);
    if (header >= 0) {
        // Stays on the header when the section has no keys. With the header at 4, keys at 5 and 6
        // and a blank line at 7, the new key goes in at 7 and the blank line moves to 8.
        int after = header;
        const int end = sectionEnd(header);
        for (int i = header + 1; i < end; ++i)
            if (isKeyLine(m_lines[i].text))
                after = i;
        // Without a line end here, the new key would run on in the text of the file's last line.
        if (m_lines[after].lineEnd.isEmpty())
            m_lines[after].lineEnd = newLineEnd();
        m_lines.insert(after + 1, { line, newLineEnd() });
        return;
    }
    if (!m_lines.isEmpty()) {
        if (m_lines.last().lineEnd.isEmpty())
            m_lines.last().lineEnd = newLineEnd();
        if (!m_lines.last().text.trimmed().isEmpty())
            m_lines.append({ QString(), newLineEnd() });
    }
    m_lines.append({ u'[' + section + u']', newLineEnd() });
    m_lines.append({ line, newLineEnd() });
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    const int i = findKey(section, key);
    if (i < 0)
        return;
    // A repeat of the key lower in the section, hidden until now, is what look-ups find next.
    m_lines.removeAt(i);
    m_modified = true;
}

void IniFile::eraseSection(const QString& section)
{
    const int header = findSection(section);
    if (header < 0)
        return;
    // Comments and blank lines up to the next header go with the section.
    m_lines.remove(header, sectionEnd(header) - header);
    m_modified = true;
}

QString IniFile::text() const
{
    QString result;
    for (const Line& line : m_lines)
        result += line.text + line.lineEnd;
    return result;
}

void IniFile::updateFile()
{
    const QString content = text();
    QByteArray bytes;
    bool all1252 = m_windows1252;
    // One character outside Windows-1252 turns the whole file to UTF-8, as a file has a single
    // encoding.
    for (qsizetype i = 0; all1252 && i < content.size(); ++i)
        all1252 = CodePage::inWindows1252(content.at(i));
    if (all1252) {
        bytes = CodePage::toWindows1252(content);
    } else {
        if (m_byteOrderMark)
            bytes = Utf8Bom;
        bytes += content.toUtf8();
    }

    QSaveFile file(m_fileName);
    // Where no temporary file can be made, the write fails instead of going straight into the old
    // file.
    file.setDirectWriteFallback(false);
    if (m_fileName.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
        || !file.commit()) {
        file.cancelWriting();
        throw Exception(
            QCoreApplication::translate("Kvel", "Unable to write to %1").arg(QDir::toNativeSeparators(m_fileName)));
    }
    // Set only after the commit, so a failed write leaves the changes marked as unwritten.
    m_windows1252 = all1252;
    m_modified = false;
}
