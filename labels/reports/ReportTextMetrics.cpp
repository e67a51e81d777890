// Text measuring at the engine's fixed resolution.
#include "ReportTextMetrics.h"

#include <QFontMetricsF>
#include <QImage>

#include <optional>

namespace {

// 0.01 mm per unit: 2540 dots per inch.
constexpr int UnitsPerMm = 100;

QPaintDevice& measuringDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(UnitsPerMm * 1000);
        image.setDotsPerMeterY(UnitsPerMm * 1000);
        return image;
    }();
    return device;
}

// The metrics of the font met last; reports use a handful of fonts, mostly one after another.
const QFontMetricsF& metricsFor(const QFont& font)
{
    static QFont current;
    static std::optional<QFontMetricsF> metrics;
    if (!metrics || !(current == font)) {
        current = font;
        metrics.emplace(font, &measuringDevice());
    }
    return *metrics;
}

} // namespace

namespace ReportTextMetrics {

double widthMm(const QFont& font, const QString& text)
{
    return metricsFor(font).horizontalAdvance(text) / UnitsPerMm;
}

double lineHeightMm(const QFont& font)
{
    return metricsFor(font).height() / UnitsPerMm;
}

QStringList wrap(const QFont& font, const QString& text, double widthMm)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    const QFontMetricsF& fm = metricsFor(font);
    const double limit = widthMm * UnitsPerMm;
    const QString normalised = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString& paragraph : normalised.split(QLatin1Char('\n'))) {
        QString line;
        bool empty = true; // nothing on the line yet
        for (QString word : paragraph.split(QLatin1Char(' '))) {
            const QString candidate = empty ? word : line + QLatin1Char(' ') + word;
            if (fm.horizontalAdvance(candidate) <= limit) {
                line = candidate;
                empty = false;
                continue;
            }
            if (!empty)
                lines.append(line);
            // A word too long for a line of its own is cut between characters.
            while (word.size() > 1 && fm.horizontalAdvance(word) > limit) {
                int fits = 1;
                while (fits < word.size() && fm.horizontalAdvance(word.left(fits + 1)) <= limit)
                    ++fits;
                lines.append(word.left(fits));
                word = word.mid(fits);
            }
            line = word;
            empty = false;
        }
        lines.append(line);
    }
    return lines;
}

QString clipped(const QFont& font, const QString& text, double widthMm)
{
    const QFontMetricsF& fm = metricsFor(font);
    const double limit = widthMm * UnitsPerMm;
    if (fm.horizontalAdvance(text) <= limit)
        return text;
    const QString ellipsis(QChar(0x2026));
    const double room = limit - fm.horizontalAdvance(ellipsis);
    const QString end = room >= 0 ? ellipsis : QString();
    const double fitIn = room >= 0 ? room : limit;
    // The longest beginning that fits, found by halving; never half of a surrogate pair.
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (fm.horizontalAdvance(text.left(mid)) <= fitIn)
            low = mid;
        else
            high = mid - 1;
    }
    if (low > 0 && low < text.size() && text.at(low).isLowSurrogate())
        --low;
    QString kept = text.left(low);
    while (kept.endsWith(QLatin1Char(' ')))
        kept.chop(1);
    return kept + end;
}

} // namespace ReportTextMetrics
