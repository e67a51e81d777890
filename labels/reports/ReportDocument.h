// The finished pages of a report: each page a display list in millimetres, with the fonts and pictures
// the pages share. Whatever shows or keeps a report (the preview, the printer, PDF and the other exports,
// the report file) reads these pages; nothing draws a report any other way.
//
// Page rules:
//  (1) coordinates are millimetres from the top-left corner of the paper, whole page (no margins);
//  (2) items are painted in list order, so a band's fill comes before its texts and frame lines after;
//  (3) a picture is stored once per document however many pages show it (images by key), and held
//      compressed: as a reference to its picture file, or as the bytes of an encoded picture. It is
//      decoded when a page is painted, at the size it is painted at, through the bounded picture cache
//      (ItemPicture.h), so a report of thousands of pictures holds only a few of them decoded;
//  (4) every item names the band that printed it: its kind, the band's running number in the report
//      and the item's number within the band, so exports can rebuild the rows of a report.
#pragma once

#include "TBarcode.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QRgb>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>
#include <variant>
#include <vector>

enum class BandKind : quint8 {
    PageHeader,
    Title,
    ColumnHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    Summary,
    PageFooter,
    Page, // the page's own frame, not a band
};

struct BandRef {
    BandKind kind = BandKind::Page;
    qint32 instance = -1; // the band's running number in the report (-1: the page frame)
    quint16 item = 0; // the item's number within its band
    bool operator==(const BandRef&) const = default;
};

// One line of text laid out in `rect`, aligned in it as `alignment` (left, right or centre) says. The
// text never runs out of its rectangle: a value too wide for its column is cut to what fits, ending
// with "…", and the whole value is kept in `whole` for the exports that keep values.
struct TextRun {
    QRectF rect;
    QString text;
    QString whole; // the value before it was cut; empty when the text is the whole value
    quint16 font = 0; // ReportDocument::font()
    quint16 alignment = Qt::AlignLeft;
    QRgb color = 0xff000000;
    BandRef band;
    bool hasNumber = false; // a numeric field: `number` is the value behind the text
    double number = 0.0;
    bool operator==(const TextRun&) const = default;
};

struct LineRun {
    QLineF line;
    double widthMm = 0.0;
    QRgb color = 0xff000000;
    BandRef band;
    bool operator==(const LineRun&) const = default;
};

// A rectangle filled with `fill` (alpha 0: not filled) with the frame lines named by `sides`.
struct BoxRun {
    enum Side : quint8 { Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };
    QRectF rect;
    QRgb fill = 0;
    QRgb pen = 0xff000000;
    double penWidthMm = 0.0;
    quint8 sides = 0;
    BandRef band;
    bool operator==(const BoxRun&) const = default;
};

struct ImageRun {
    QRectF rect;
    quint32 image = 0; // ReportDocument::image()
    BandRef band;
    bool operator==(const ImageRun&) const = default;
};

// Bars in 96-dpi pixels, scaled into `rect`'s top-left corner. The bars are held out of line and
// never changed once made, so that a page item stays the size of a text run and runs of the same bars
// (copies of a page, a report file read back) may share them.
struct BarcodeRun {
    QRectF rect;
    std::shared_ptr<const BarcodeBars> bars;
    BandRef band;
    bool operator==(const BarcodeRun& other) const;
};

// A picture of the document as it is held (rule 3): a file's name, or encoded bytes. sizePx is the most
// the picture is ever decoded to (its load box, fitted), in pixels.
struct ReportPicture {
    QString key;
    QString fileName; // the picture file, read when painted; empty when `bytes` hold the picture
    QByteArray bytes; // an encoded picture (PNG, JPEG)
    QSize sizePx;
    quint64 bytesId = 0; // names the bytes in the picture cache, one number for each picture added
};

using PageItem = std::variant<TextRun, LineRun, BoxRun, ImageRun, BarcodeRun>;

struct ReportPage {
    std::vector<PageItem> items;
    bool operator==(const ReportPage&) const = default;
};

const BandRef& BandOf(const PageItem& item);

class ReportDocument {
public:
    ReportDocument();

    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    // The paper, as it lies (the width of a landscape page is its long side).
    QSizeF pageSizeMm() const { return m_pageSizeMm; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    void setPaper(QSizeF pageSizeMm, QPageLayout::Orientation orientation);
    // The paper as a page layout without margins, for printers and PDF writers.
    QPageLayout pageLayout() const;

    int pageCount() const { return int(m_pages.size()); }
    // 0-based.
    const ReportPage& page(int index) const { return m_pages.at(std::size_t(index)); }
    void addPage(ReportPage page);

    int addFont(const QFont& font);
    const QFont& font(int index) const { return m_fonts.at(index); }
    int fontCount() const { return int(m_fonts.size()); }

    // The picture stored under key, or -1.
    int imageIndex(const QString& key) const { return m_imageByKey.value(key, -1); }
    // Each stores the picture under key unless one is there already, and answers its index either way.
    // A picture in memory is kept as PNG.
    int addImage(const QString& key, const QImage& image);
    // The picture file, read again when painted, at most sizePx.
    int addPictureFile(const QString& key, const QString& fileName, QSize sizePx);
    // An encoded picture of sizePx pixels.
    int addPictureBytes(const QString& key, const QByteArray& bytes, QSize sizePx);
    const ReportPicture& picture(int index) const { return m_images.at(index); }
    const QString& imageKey(int index) const { return m_images.at(index).key; }
    int imageCount() const { return int(m_images.size()); }
    // The picture decoded to fit boxPx (an invalid box: its held size), never larger than it is held;
    // null when it cannot be shown.
    QImage image(int index, QSize boxPx = QSize()) const;
    // The picture encoded for a file: the bytes held, or the picture file read at its held size as JPEG.
    QByteArray encodedImage(int index) const;

    // The texts of a page, one run per line in list order.
    QString pageText(int index) const;
    // The 0-based numbers of the pages whose text holds `text`.
    QList<int> findText(const QString& text, Qt::CaseSensitivity cs) const;

    bool operator==(const ReportDocument& other) const;

private:
    QString m_title;
    QSizeF m_pageSizeMm;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    std::vector<ReportPage> m_pages;
    QList<QFont> m_fonts;
    QList<ReportPicture> m_images;
    QHash<QString, int> m_imageByKey;
};
