// The program's settings files ("Kvel.ini", "KvelGrid.ini", "KvelStore.ini"), read and written with the
// rules of the Windows profile routines, so that files made by hand or by older installations keep working.
//
// File rules:
//  (1) section and key names are written as they stand, blanks inside them included ("Picture Dir");
//  (2) look-up of sections and keys ignores case and the blanks around names and values; the first of
//      two equal sections or keys wins;
//  (3) every line that is not changed (comments, blank lines, keys the program does not know) is written
//      back byte for byte, in its place; a new key goes after the last key line of its section, a new
//      section at the end of the file;
//  (4) Booleans are written "1" and "0" and read as true for any non-zero number; integers are decimal
//      (a "$" or "0x" prefix reads hexadecimal); a missing key, or a value that is not a number where a
//      number is read, gives the caller's default;
//  (5) a value with blanks at either end, or enclosed in matching quotes, is written inside double quotes,
//      which reading removes again; a line break in a value is written as a blank, so that a value can
//      never add lines of its own to the file;
//  (6) the file keeps its encoding (UTF-8, or Windows-1252 for a file that is not valid UTF-8) and its
//      line ends; a new file is UTF-8 with CR LF line ends;
//  (7) updateFile() replaces the file whole: it writes a temporary file beside it and renames it over the
//      old one, so a crash or a full disk leaves either the old file or the new one, never a mixture.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class IniFile {
public:
    // Reads fileName when it exists; a missing or unreadable file starts empty.
    explicit IniFile(QString fileName = {});

    const QString& fileName() const { return m_fileName; }
    // Switches to another file and reads it.
    void setFileName(const QString& fileName);
    // Reads the file again, dropping changes not yet written.
    void reload();

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    // Section names in file order; key names of one section in file order.
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

    // True when a change has not yet been written.
    bool isModified() const { return m_modified; }
    // Writes the file (rule 7). Throws Exception "Unable to write to <file name>" when it cannot.
    void updateFile();

    // The file's text as updateFile() would write it.
    QString text() const;

private:
    struct Line {
        QString text; // as read, without its line end
        QString lineEnd; // "\r\n", "\n", "\r" or empty for a last line without one
    };

    void parse(const QString& content);
    int findSection(const QString& section) const; // index of the header line, or -1
    int sectionEnd(int header) const; // index after the section's last line
    int findKey(const QString& section, const QString& key) const;
    QString newLineEnd() const;

    QString m_fileName;
    QList<Line> m_lines;
    QString m_defaultLineEnd = QStringLiteral("\r\n");
    bool m_windows1252 = false;
    bool m_byteOrderMark = false;
    bool m_modified = false;
};
