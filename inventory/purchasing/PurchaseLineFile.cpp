// The purchase line file (rules in the header).
#include "PurchaseLineFile.h"

#include "LineFile.h"

#include <limits>

namespace Purchasing {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

}  // namespace

// Unreadable covers a lone sign, a blank between digits and a value that does not fit an int: " -3
// " gives -3, while "+", "1 2" and "2147483648" each give 1.
int LineQuantity(const QString& text)
{
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && isBlank(text.at(i)))
        ++i;
    while (end > i && isBlank(text.at(end - 1)))
        --end;
    bool negative = false;
    if (i < end && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == end)
        return 1;
    qint64 value = 0;
    for (; i < end; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 1;
        value = value * 10 + (c.unicode() - '0');
        // The limit is one above the int maximum so that the digits of -2147483648 still pass; the
        // sign is applied later. Leaving here also keeps a long run of digits from overflowing the
        // 64-bit value.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return 1;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return 1;
    return value == 0 ? 1 : int(value);
}

PurchaseFileLine ParsePurchaseLine(const QString& line, bool byBarcode)
{
    PurchaseFileLine result;
    const qsizetype comma = line.indexOf(QLatin1Char(','));
    if (comma < 0) {
        (byBarcode ? result.barcode : result.code) = line;
        result.quantity = 1;
        return result;
    }
    const QString rest = line.mid(comma + 1);
    // "0123,AB,5" gives barcode 0123, code AB and quantity 5; "0123,5" leaves the code empty. A
    // third comma stays in the quantity text, so "0123,AB,5,x" has quantity 1.
    if (byBarcode) {
        result.barcode = line.left(comma);
        const qsizetype second = rest.indexOf(QLatin1Char(','));
        if (second < 0) {
            result.quantity = LineQuantity(rest);
        } else {
            result.code = rest.left(second);
            result.quantity = LineQuantity(rest.mid(second + 1));
        }
    } else {
        result.code = line.left(comma);
        result.quantity = LineQuantity(rest);
    }
    return result;
}

PurchaseFile ReadPurchaseFile(const QString& fileName, bool byBarcode)
{
    const LineFileText text = ReadLineFile(fileName);
    PurchaseFile file;
    file.fileName = text.fileName;
    file.lines.reserve(text.lines.size());
    for (const NumberedLine& line : text.lines) {
        PurchaseFileLine parsed = ParsePurchaseLine(line.text, byBarcode);
        // The parser sees the text alone, so the number is added here; ImportLineFile names it
        // when it refuses a return.
        parsed.lineNumber = line.number;
        file.lines.append(parsed);
    }
    return file;
}

}  // namespace Purchasing
