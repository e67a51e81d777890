// The version of a program file, read from the version note that the build embeds in the program and
// in this library (section ".note.kvel.version": name "Kvel", type 1, four 32-bit numbers).
#include "dUtils06.h"

#include <QFile>
#include <cstring>
#include <elf.h>

namespace {

// Fills out with the raw bytes found at offset, so T must have the very layout of the file's
// record. A failed seek or a short read gives false.
template <typename T>
bool readAt(QFile& file, qint64 offset, T& out)
{
    return file.seek(offset) && file.read(reinterpret_cast<char*>(&out), sizeof(T)) == qint64(sizeof(T));
}

// Finds the section names through the header, then looks through the sections for the version
// note. The type parameters must be the header types of one ELF class, as GetVersionInfo pairs
// them.
template <typename Ehdr, typename Shdr>
QString versionFromSections(QFile& file)
{
    Ehdr eh{};
    // The entry size must match Shdr, because the table is stepped through by sizeof(Shdr). The
    // index test also turns away a file with no sections.
    if (!readAt(file, 0, eh) || eh.e_shentsize != sizeof(Shdr) || eh.e_shstrndx >= eh.e_shnum)
        return QString();
    Shdr names{};
    if (!readAt(file, qint64(eh.e_shoff) + qint64(eh.e_shstrndx) * qint64(sizeof(Shdr)), names))
        return QString();
    // The array size counts the closing zero, so the comparison below accepts only the whole name
    // and not a longer one that begins alike.
    static constexpr char Wanted[] = ".note.kvel.version";
    for (int i = 0; i < eh.e_shnum; ++i) {
        Shdr sh{};
        if (!readAt(file, qint64(eh.e_shoff) + qint64(i) * qint64(sizeof(Shdr)), sh))
            return QString();
        char name[sizeof(Wanted)] = {};
        // sh_name is an offset into the name table. A name that cannot be read in full only skips
        // its section.
        if (sh.sh_type != SHT_NOTE || !file.seek(qint64(names.sh_offset) + sh.sh_name)
            || file.read(name, sizeof(name)) != qint64(sizeof(name)) || std::memcmp(name, Wanted, sizeof(Wanted)) != 0)
            continue;
        // The layout is 12 bytes of header, 8 of name and 16 of version, 36 in all. "Kvel" with
        // its zero takes 5 bytes, padded to 8.
        struct {
            quint32 nameSize, descSize, type;
            char name[8];
            quint32 version[4];
        } note{};
        // The first section with the wanted name decides: if its content does not fit, the search
        // ends with an empty text.
        if (sh.sh_size < sizeof(note) || !readAt(file, qint64(sh.sh_offset), note) || note.nameSize != 5
            || note.descSize != 16 || note.type != 1 || std::memcmp(note.name, "Kvel", 5) != 0)
            return QString();
        // The numbers 2, 1, 0 and 57 give "2.1.0 Build: 57".
        return QStringLiteral("%1.%2.%3 Build: %4")
            .arg(note.version[0])
            .arg(note.version[1])
            .arg(note.version[2])
            .arg(note.version[3]);
    }
    return QString();
}

}  // namespace

QString GetVersionInfo(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    unsigned char ident[EI_NIDENT] = {};
    // The records are read as raw bytes without swapping, so only little-endian files go on.
    if (file.read(reinterpret_cast<char*>(ident), EI_NIDENT) != EI_NIDENT || std::memcmp(ident, ELFMAG, SELFMAG) != 0
        || ident[EI_DATA] != ELFDATA2LSB)
        return QString();
    // The class byte decides the header sizes. The position left by the read above does not
    // matter, since readAt seeks first.
    if (ident[EI_CLASS] == ELFCLASS64)
        return versionFromSections<Elf64_Ehdr, Elf64_Shdr>(file);
    if (ident[EI_CLASS] == ELFCLASS32)
        return versionFromSections<Elf32_Ehdr, Elf32_Shdr>(file);
    return QString();
}
