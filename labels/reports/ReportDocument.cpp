// The finished pages of a report and the fonts and pictures they share.
#include "ReportDocument.h"

#include "ItemPicture.h"

#include <QBuffer>
#include <QPageSize>

#include <atomic>

const BandRef& BandOf(const PageItem& item)
{
    // Every kind of page item has a member called band, so one generic lambda serves them all. The
    // spelled-out return type matters: without it the lambda would answer a copy, and the
    // reference returned here would dangle.
    return std::visit([](const auto& run) -> const BandRef& { return run.band; }, item);
}

ReportDocument::ReportDocument()
    : m_pageSizeMm(QPageSize(QPageSize::Letter).size(QPageSize::Millimeter))
{
}

void ReportDocument::setPaper(QSizeF pageSizeMm, QPageLayout::Orientation orientation)
{
    m_pageSizeMm = pageSizeMm;
    m_orientation = orientation;
}

QPageLayout ReportDocument::pageLayout() const
{
    // QPageSize describes the upright sheet and QPageLayout turns it by the orientation. A
    // landscape Letter page, held as 279.4 by 215.9 mm, therefore goes in as 215.9 by 279.4; left
    // as it lies it would be turned twice.
    QSizeF portrait = m_pageSizeMm;
    if (m_orientation == QPageLayout::Landscape)
        portrait.transpose();
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch), m_orientation,
        QMarginsF(), QPageLayout::Millimeter);
}

void ReportDocument::addPage(ReportPage page)
{
    m_pages.push_back(std::move(page));
}

int ReportDocument::addFont(const QFont& font)
{
    // Fonts are only ever appended, so an index kept in a TextRun stays good for the life of the
    // document.
    const int found = int(m_fonts.indexOf(font));
    if (found >= 0)
        return found;
    m_fonts.append(font);
    return int(m_fonts.size()) - 1;
}

namespace {

QByteArray encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Pictures saved from files are photos: JPEG of this quality keeps them close to the file.
constexpr int SavedPhotoQuality = 90;

} // namespace

int ReportDocument::addImage(const QString& key, const QImage& image)
{
    // The key is looked up before encoding, so a picture shown on many pages is compressed once.
    const int found = imageIndex(key);
    if (found >= 0)
        return found;
    return addPictureBytes(key, encoded(image, "PNG"), image.size());
}

int ReportDocument::addPictureFile(const QString& key, const QString& fileName, QSize sizePx)
{
    const int found = imageIndex(key);
    if (found >= 0)
        return found;
    m_images.append(ReportPicture{.key = key, .fileName = fileName, .bytes = {}, .sizePx = sizePx, .bytesId = 0});
    const int index = int(m_images.size()) - 1;
    m_imageByKey.insert(key, index);
    return index;
}

int ReportDocument::addPictureBytes(const QString& key, const QByteArray& bytes, QSize sizePx)
{
    const int found = imageIndex(key);
    if (found >= 0)
        return found;
    // The counter is shared by all documents because image() builds the cache name of a picture
    // from it; numbers counted per document would give different pictures the same name. The first
    // number given is 1, and file pictures keep 0.
    static std::atomic<quint64> lastBytesId{0};
    m_images.append(ReportPicture{.key = key, .fileName = {}, .bytes = bytes, .sizePx = sizePx, .bytesId = ++lastBytesId});
    const int index = int(m_images.size()) - 1;
    m_imageByKey.insert(key, index);
    return index;
}

QImage ReportDocument::image(int index, QSize boxPx) const
{
    const ReportPicture& picture = m_images.at(index);
    QSize box = picture.sizePx;
    // Each side is limited on its own: a picture held at 800 by 600 and asked for in 400 by 700 is
    // loaded into a box of 400 by 600. A picture without a usable held size takes the box asked
    // for.
    if (boxPx.isValid() && !boxPx.isEmpty())
        box = box.isValid() && !box.isEmpty() ? box.boundedTo(boxPx) : boxPx;
    const ItemPicture loaded = picture.fileName.isEmpty()
        ? LoadItemPictureData(QStringLiteral("report picture %1").arg(picture.bytesId), picture.bytes, box)
                                                          : LoadItemPicture(picture.fileName, box);
    return loaded.shown() ? loaded.image : QImage();
}

QByteArray ReportDocument::encodedImage(int index) const
{
    const ReportPicture& picture = m_images.at(index);
    if (picture.fileName.isEmpty())
        return picture.bytes;
    const QImage decoded = image(index);
    if (decoded.isNull()) {
        // The file is gone or spoilt since the pages were laid out: its box stays empty.
        QImage nothing(QSize(1, 1), QImage::Format_ARGB32);
        nothing.fill(Qt::transparent);
        return encoded(nothing, "PNG");
    }
    // JPEG has no transparency, so a picture with an alpha channel goes out as PNG.
    return decoded.hasAlphaChannel() ? encoded(decoded, "PNG") : encoded(decoded, "JPEG", SavedPhotoQuality);
}

QString ReportDocument::pageText(int index) const
{
    QString text;
    for (const PageItem& item : page(index).items) {
        if (const auto* run = std::get_if<TextRun>(&item)) {
            text += run->text;
            text += QLatin1Char('\n');
        }
    }
    return text;
}

QList<int> ReportDocument::findText(const QString& text, Qt::CaseSensitivity cs) const
{
    QList<int> pages;
    if (text.isEmpty())
        return pages;
    for (int i = 0; i < pageCount(); ++i) {
        for (const PageItem& item : page(i).items) {
            // A match must lie within one run, so words split over two lines do not count, and a
            // cut value is searched as printed.
            const auto* run = std::get_if<TextRun>(&item);
            if (run && run->text.contains(text, cs)) {
                pages.append(i);
                break;
            }
        }
    }
    return pages;
}

bool BarcodeRun::operator==(const BarcodeRun& other) const
{
    // The last test is true when just one of the two runs has bars.
    if (rect != other.rect || band != other.band || !bars != !other.bars)
        return false;
    // This also settles two runs without bars, so both pointers can be followed below.
    if (bars == other.bars)
        return true;
    const BarcodeBars& a = *bars;
    const BarcodeBars& b = *other.bars;
    return rect == other.rect && band == other.band && a.elements == b.elements && a.width == b.width
        && a.height == b.height && a.angle == b.angle && a.color == b.color && a.colorBar == b.colorBar
        && std::equal(std::begin(a.widths.w), std::end(a.widths.w), std::begin(b.widths.w));
}

bool ReportDocument::operator==(const ReportDocument& other) const
{
    if (m_title != other.m_title || m_pageSizeMm != other.m_pageSizeMm || m_orientation != other.m_orientation
        || m_fonts != other.m_fonts || m_images.size() != other.m_images.size())
        return false;
    // Pictures are compared decoded and in one pixel format, so a picture held as a file can equal
    // the same picture held as bytes. The cheap tests come first because this decodes every
    // picture pair.
    for (int i = 0; i < m_images.size(); ++i) {
        if (imageKey(i) != other.imageKey(i)
            || image(i).convertToFormat(QImage::Format_ARGB32) != other.image(i).convertToFormat(QImage::Format_ARGB32))
            return false;
    }
    // Page items refer to fonts and pictures by index, so comparing them means something only now
    // that both lists are known to agree in order.
    return m_pages == other.m_pages;
}
