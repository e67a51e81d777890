// Reader of the binary gettext catalogue: a header, then two tables of (length, offset) pairs for the
// original and the translated texts. Both byte orders are accepted, as msgfmt may write either.
#include "GettextTranslator.h"

#include <QFile>
#include <QtEndian>

namespace {

constexpr quint32 MoMagic = 0x950412de;

}  // namespace

bool GettextTranslator::loadCatalogue(const QString& folder, const QString& language, const QString& domain)
{
    m_language = language;
    return loadFile(folder + QLatin1Char('/') + language + QStringLiteral("/LC_MESSAGES/") + domain
                    + QStringLiteral(".mo"));
}

// Replaces the texts loaded before: they are cleared first, so a file that cannot be opened leaves
// no translations. The smallest file accepted is the 28-byte header of seven 32-bit words.
bool GettextTranslator::loadFile(const QString& path)
{
    m_texts.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    if (data.size() < 28)
        return false;
    const auto* raw = reinterpret_cast<const uchar*>(data.constData());
    bool swap = false;
    // The magic number is tried in both byte orders, and the one that matches decides how every
    // later word is read.
    if (qFromLittleEndian<quint32>(raw) == MoMagic)
        swap = false;
    else if (qFromBigEndian<quint32>(raw) == MoMagic)
        swap = true;
    else
        return false;
    auto word = [&](qsizetype at) -> quint32 {
        // A read past the end gives the highest 32-bit number instead of touching memory outside
        // the data.
        if (at < 0 || at + 4 > data.size())
            return 0xffffffffu;
        return swap ? qFromBigEndian<quint32>(raw + at) : qFromLittleEndian<quint32>(raw + at);
    };
    const quint32 count = word(8);
    const quint32 originals = word(12);
    const quint32 translations = word(16);
    // Both tables must lie inside the file before the loop walks them. Each entry takes 8 bytes,
    // so 3 entries from offset 28 need at least 52 bytes. The sums are made in qsizetype, because
    // a large count times 8 would not fit in 32 bits.
    if (count == 0xffffffffu || qsizetype(originals) + qsizetype(count) * 8 > data.size()
        || qsizetype(translations) + qsizetype(count) * 8 > data.size())
        return false;
    for (quint32 i = 0; i < count; ++i) {
        const quint32 olen = word(originals + i * 8);
        const quint32 ooff = word(originals + i * 8 + 4);
        const quint32 tlen = word(translations + i * 8);
        const quint32 toff = word(translations + i * 8 + 4);
        if (qsizetype(ooff) + olen > data.size() || qsizetype(toff) + tlen > data.size())
            return false;
        const QByteArray original = data.mid(ooff, olen);
        if (original.isEmpty())
            continue;  // the catalogue's header entry
        // A plural entry holds its forms separated by NUL; the first form serves.
        QByteArray key = original;
        // The key ends at the first NUL because translate() looks up a C string, which ends there
        // too.
        const int nul = key.indexOf('\0');
        if (nul >= 0)
            key.truncate(nul);
        QByteArray translated = data.mid(toff, tlen);
        const int tnul = translated.indexOf('\0');
        if (tnul >= 0)
            translated.truncate(tnul);
        // An entry without a translation is left out, so that looking it up counts as not found
        // and does not yield an empty caption.
        if (!translated.isEmpty())
            m_texts.insert(key, QString::fromUtf8(translated));
    }
    return true;
}

// Only the source text is looked up: context, disambiguation and number play no part, so equal
// source texts share one translation. The null string returned for an unknown text tells Qt to go
// on to other translators and finally show the source text.
QString GettextTranslator::translate(const char* /*context*/, const char* sourceText,
                                     const char* /*disambiguation*/, int /*n*/) const
{
    if (!sourceText)
        return QString();
    const auto it = m_texts.constFind(QByteArray(sourceText));
    return it == m_texts.cend() ? QString() : *it;
}
