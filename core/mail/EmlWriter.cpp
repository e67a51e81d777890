// Writing a message as an unsent e-mail file.
#include "EmlWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>

namespace {

const QByteArray Crlf("\r\n");

// A header value without line breaks.
QByteArray headerText(const QString& text)
{
    // A line break left in the value would end the header and let the rest pass for a header of
    // its own. Each break character becomes one space, so CR LF leaves two.
    QString flat = text;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' '));
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return flat.toUtf8();
}

QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    // Room for the text and a line end per line: 100 bytes encode to 136 characters, and 136 + 1 *
    // 2 + 2 = 140 holds lines of 76 and 60 with their two ends.
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76) {
        out += encoded.mid(i, 76);
        out += Crlf;
    }
    return out;
}

bool isAscii(const QString& text)
{
    for (const QChar c : text) {
        // Control characters and DEL count as not ASCII too, so such names get percent-encoded.
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// A name as a MIME parameter: quoted ASCII, or RFC 2231 for anything else.
QByteArray nameParameter(const char* parameter, const QString& name)
{
    // A quote or backslash would need escaping inside the quotes, so such names take the encoded
    // form below.
    if (isAscii(name) && !name.contains(QLatin1Char('"')) && !name.contains(QLatin1Char('\\')))
        return QByteArray(parameter) + "=\"" + name.toLatin1() + '"';
    // For example, filename with "é.txt" becomes filename*=UTF-8''%C3%A9.txt.
    return QByteArray(parameter) + "*=UTF-8''" + name.toUtf8().toPercentEncoding();
}

} // namespace

QByteArray EncodedWords(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // 45 bytes of text make 60 of base64: with "=?UTF-8?B?" and "?=" a word stays within 75.
    QList<QByteArray> words;
    qsizetype start = 0;
    // If a two-byte character occupies bytes 44 and 45, the cut at 45 falls on its second byte and
    // moves back to 44; the next word starts with the whole character.
    while (start < utf8.size()) {
        qsizetype end = std::min<qsizetype>(start + 45, utf8.size());
        // Never cut a character in two: back off continuation bytes.
        while (end < utf8.size() && end > start && (quint8(utf8.at(end)) & 0xC0) == 0x80)
            --end;
        words.append("=?UTF-8?B?" + utf8.mid(start, end - start).toBase64() + "?=");
        start = end;
    }
    // The space after the line break marks a continued header line; readers drop the white space
    // between adjacent encoded words.
    return words.join(Crlf + ' ');
}

// Builds the whole message in memory. A failing attachment sets error and returns an empty array,
// never a partial message.
QByteArray EmlMessage(const MailMessage& message, const QDateTime& date, int* error)
{
    *error = 0;
    // The parts are base64, which has no hyphen, so no content line can be mistaken for this
    // boundary.
    const QByteArray boundary = "----=_KvelPart_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    auto addresses = [](const QStringList& list) {
        QList<QByteArray> out;
        for (const QString& a : list)
            out.append(headerText(a.trimmed()));
        return out.join(", ");
    };

    QByteArray eml;
    eml += "X-Unsent: 1" + Crlf;
    eml += "MIME-Version: 1.0" + Crlf;
    // The sign is written apart from the digits: -210 minutes gives -0330.
    const int offsetMinutes = date.offsetFromUtc() / 60;
    const QByteArray zone = QByteArray(offsetMinutes < 0 ? "-" : "+")
        + QByteArray::number(qAbs(offsetMinutes) / 60).rightJustified(2, '0')
        + QByteArray::number(qAbs(offsetMinutes) % 60).rightJustified(2, '0');
    // The C locale keeps day and month names English, as mail dates require.
    eml += "Date: " + QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1() + zone + Crlf;
    if (!message.subject.isEmpty())
        eml += "Subject: " + EncodedWords(QString::fromUtf8(headerText(message.subject))) + Crlf;
    if (!message.to.isEmpty())
        eml += "To: " + addresses(message.to) + Crlf;
    if (!message.cc.isEmpty())
        eml += "Cc: " + addresses(message.cc) + Crlf;
    if (!message.bcc.isEmpty())
        eml += "Bcc: " + addresses(message.bcc) + Crlf;
    eml += "Content-Type: multipart/mixed; boundary=\"" + boundary + '"' + Crlf;
    eml += Crlf;
    eml += "This is a multi-part message in MIME format." + Crlf;

    eml += "--" + boundary + Crlf;
    eml += "Content-Type: text/plain; charset=UTF-8" + Crlf;
    eml += "Content-Transfer-Encoding: base64" + Crlf + Crlf;
    eml += base64Lines(message.body.toUtf8());

    const QMimeDatabase mimeTypes;
    for (const MailAttachment& attachment : message.attachments) {
        QFile file(attachment.path);
        if (!QFileInfo(attachment.path).isFile()) {
            *error = MailResult::AttachmentNotFound;
            return {};
        }
        if (!file.open(QIODevice::ReadOnly)) {
            *error = MailResult::AttachmentOpenFailure;
            return {};
        }
        const QByteArray data = file.readAll();
        // The type follows from the extension of the attachment's name, not from the path or the
        // content.
        const QByteArray type = mimeTypes.mimeTypeForFile(attachment.name, QMimeDatabase::MatchExtension).name().toLatin1();
        eml += "--" + boundary + Crlf;
        eml += "Content-Type: " + type + "; " + nameParameter("name", attachment.name) + Crlf;
        eml += "Content-Transfer-Encoding: base64" + Crlf;
        eml += "Content-Disposition: attachment; " + nameParameter("filename", attachment.name) + Crlf + Crlf;
        eml += base64Lines(data);
    }
    // The trailing hyphens mark the end of the last part.
    eml += "--" + boundary + "--" + Crlf;
    return eml;
}
