// Runs zint and ZXingReader for the barcode tests; see BarcodeOracles.h.
#include "BarcodeOracles.h"

#include "TestTools.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace BarcodeOracles {

// A character's distance from '0', '5' or 'A' picks the width, and its group picks space, bar or
// short bar. With widths 1, 2, 3, 4 the string "506" becomes "1011": a bar of 1, a space of 1, a
// bar of 2.
QString modules(const std::string& elements, const ElementWidths& widths, bool tallOnly)
{
    QString out;
    for (char e : elements) {
        // The groups are tested from the highest character down, because 'A' also lies above '5'
        // and would otherwise be taken for a full bar with an index past the widths.
        if (e >= 'A')
            out += QString(widths.w[e - 'A'], QLatin1Char(tallOnly ? '0' : '1'));
        else if (e >= '5')
            out += QString(widths.w[e - '5'], QLatin1Char('1'));
        else
            out += QString(widths.w[e - '0'], QLatin1Char('0'));
    }
    return out;
}

// "0010100" gives "101"; a row of zeros alone gives an empty string, because b stops at e.
QString trimmed(const QString& row)
{
    qsizetype b = 0;
    qsizetype e = row.size();
    while (b < e && row[b] == QLatin1Char('0'))
        ++b;
    while (e > b && row[e - 1] == QLatin1Char('0'))
        --e;
    return row.mid(b, e - b);
}

// Rows are assigned to data lines purely by position, so a data line must not contain a newline:
// it would reach zint as two symbols.
QList<QStringList> zintDump(int zintType, const QStringList& args, const QStringList& data, int rowsPerSymbol,
                            QString* error)
{
    // The directory is deleted with this object, so it has to live until zint has read the file.
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("data.txt"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write ") + input;
        return {};
    }
    file.write(data.join(QLatin1Char('\n')).toLatin1() + '\n');
    // Closing flushes the buffered text to disk before zint opens the file.
    file.close();

    const TestTools::ToolRun zint = TestTools::run(
        QStringLiteral("zint"), QStringList{QStringLiteral("-b"), QString::number(zintType), QStringLiteral("--batch"),
                                            QStringLiteral("--dump"), QStringLiteral("-i"), input} +
                                    args);
    if (!zint.ok) {
        *error = zint.failure;
        return {};
    }
    const QStringList lines = QString::fromLatin1(zint.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Guards the index i * rowsPerSymbol + r below: 3 symbols of 2 rows need exactly 6 lines.
    if (lines.size() != data.size() * rowsPerSymbol) {
        *error = QStringLiteral("zint gave %1 rows for %2 symbols: %3")
                     .arg(lines.size())
                     .arg(data.size())
                     .arg(QString::fromLocal8Bit(zint.err));
        return {};
    }
    QList<QStringList> out;
    for (qsizetype i = 0; i < data.size(); ++i) {
        QStringList rows;
        for (int r = 0; r < rowsPerSymbol; ++r) {
            QString bits;
            for (const QString& hex : lines[i * rowsPerSymbol + r].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const int value = hex.toInt(nullptr, 16);
                // The bit count comes from the length of the group, not its value, so leading
                // zeros survive: "0A" gives 00001010.
                const int count = int(hex.size()) * 4;
                for (int b = count - 1; b >= 0; --b)
                    bits += (value >> b) & 1 ? QLatin1Char('1') : QLatin1Char('0');
            }
            // Spaces at the front go as well as the padding at the end, so a row compared with
            // this one must be trimmed too.
            rows << trimmed(bits);
        }
        out << rows;
    }
    return out;
}

// Lines are matched to images by file name rather than by order, so an image without a result
// keeps an empty Decoded in its place.
QList<Decoded> zxingRead(const QList<QImage>& images, QString* error)
{
    QTemporaryDir dir;
    QStringList files;
    for (qsizetype i = 0; i < images.size(); ++i) {
        files << dir.filePath(QStringLiteral("symbol%1.png").arg(i));
        images[i].save(files.last());
    }
    const TestTools::ToolRun reader = TestTools::run(QStringLiteral("ZXingReader"), QStringList{QStringLiteral("-1")} + files);
    if (!reader.ok) {
        *error = reader.failure;
        return {};
    }
    QList<Decoded> out(images.size());
    // The path must be free of blanks to match. The text group runs to the last quote of the line,
    // so quotes inside the decoded text are kept.
    static const QRegularExpression line(QStringLiteral("^(\\S+) (\\S+) \"(.*)\"$"));
    const QStringList lines = QString::fromUtf8(reader.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& l : lines) {
        const QRegularExpressionMatch m = line.match(l);
        const qsizetype index = files.indexOf(m.captured(1));
        // The first result for a file wins; later lines for it are ignored.
        if (m.hasMatch() && index >= 0 && out[index].format.isEmpty())
            out[index] = Decoded{m.captured(2), m.captured(3)};
    }
    return out;
}

// Moves the barcode to (margin, margin) and leaves it there. Text that cannot be encoded throws
// from the size calls, before anything is drawn.
QImage render(TBarcode& barcode, int margin)
{
    QImage image(barcode.RotatedWidth() + 2 * margin, barcode.RotatedHeight() + 2 * margin, QImage::Format_RGB32);
    image.fill(Qt::white);
    barcode.SetLeft(margin);
    barcode.SetTop(margin);
    QPainter painter(&image);
    barcode.DrawBarcode(painter);
    return image;
}

} // namespace BarcodeOracles
