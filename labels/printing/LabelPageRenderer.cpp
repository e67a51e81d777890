// Painting label pages.
#include "LabelPageRenderer.h"

#include "Exceptions.h"
#include "FormatLabelLine.h"
#include "ItemPicture.h"
#include "TBarcode.h"
#include "KvelText.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QDir>
#include <cmath>

namespace {

// Paints a page by walking the sheet's positions, asking the sheet which queue row falls on each,
// and drawing that row's text, barcode and picture in this order, so a later part covers an
// earlier one. One factor, taken from the device's horizontal resolution, turns millimetres into
// dots for all the helpers. A failed barcode or line format does not stop the run: it goes into
// one of two lists that grow across pages until a take call empties them. The PDF writer drives
// the same painting page by page and commits its file at the end.
constexpr double MmPerInch = 25.4;
// The barcode's nominal module: one pixel of the screen the formats were designed on.
constexpr double NominalModulesPerInch = 96.0;

// Quiet zones in modules on each side of the bars (EAN/UPC: ISO/IEC 15420; the others ten modules,
// as ISO/IEC 15417, 16388, 16390 and the rest ask at least).
struct QuietZone {
    TBarcodeType type;
    int left;
    int right;
};
// A type without an entry gets DefaultQuietZone on both sides, so a new symbology needs a row here
// only when its zones differ from that.
constexpr QuietZone QuietZones[] = {
    {.type = TBarcodeType::bcCodeEAN13, .left = 11, .right = 7},
    {.type = TBarcodeType::bcCodeEAN8, .left = 7, .right = 7},
    {.type = TBarcodeType::bcCodeUPC_A, .left = 9, .right = 9},
    {.type = TBarcodeType::bcCodeUPC_E0, .left = 9, .right = 7},
    {.type = TBarcodeType::bcCodeUPC_E1, .left = 9, .right = 7},
    {.type = TBarcodeType::bcCodeUPC_Supp2, .left = 7, .right = 5},
    {.type = TBarcodeType::bcCodeUPC_Supp5, .left = 7, .right = 5},
};
constexpr int DefaultQuietZone = 10;

QuietZone quietZoneOf(TBarcodeType type)
{
    for (const QuietZone& q : QuietZones)
        if (q.type == type)
            return q;
    return {.type = type, .left = DefaultQuietZone, .right = DefaultQuietZone};
}

using Kvel::tr;

// Keeps the order of first appearance and drops repeats, so painting the same page again adds
// nothing until the list is taken.
void remember(QStringList& list, const QString& entry)
{
    if (!list.contains(entry))
        list << entry;
}

}  // namespace

// The sheet must be built for as many queue rows as there are labels: paintPage uses the row the
// sheet answers as an index into them without checking it again.
LabelPageRenderer::LabelPageRenderer(LabelFormatData format, LabelSheet sheet, QList<QueuedLabel> labels)
    : m_format(std::move(format))
    , m_sheet(std::move(sheet))
    , m_labels(std::move(labels))
{
}

void LabelPageRenderer::paintPage(QPainter& painter, qint64 page)
{
    if (page < 0 || page >= pageCount() || m_labels.isEmpty())
        return;
    const double dotsPerMm = painter.device()->logicalDpiX() / MmPerInch;
    for (int position = 0; position < m_sheet.labelsPerPage(); ++position) {
        // Negative for places before the start label on the first page and after the last label on
        // the last one; these stay blank.
        const int row = m_sheet.queueRowAt(page, position);
        if (row < 0)
            continue;
        const QRectF mm = m_sheet.labelRectMm(position);
        const QRectF dots(mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm, mm.height() * dotsPerMm);
        paintLabel(painter, m_labels.at(row), dots, dotsPerMm);
    }
}

void LabelPageRenderer::paintLabel(QPainter& painter, const QueuedLabel& label, const QRectF& labelDots,
                                   double dotsPerMm)
{
    painter.save();
    // Intersecting keeps a clip the caller has already set, and the restore below lifts this one
    // before the next label.
    painter.setClipRect(labelDots, Qt::IntersectClip);
    paintLines(painter, label, labelDots, dotsPerMm);
    if (m_format.printBarcode)
        paintBarcode(painter, label, labelDots, dotsPerMm);
    if (m_format.printImage)
        paintPicture(painter, label, labelDots, dotsPerMm);
    painter.restore();
    // The outline is drawn after the restore because the label's clip would cut off the part of
    // the line outside the edge. A pen of width 0 is cosmetic, one dot wide at any resolution.
    if (m_outlines) {
        painter.save();
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(labelDots);
        painter.restore();
    }
}

void LabelPageRenderer::paintLines(QPainter& painter, const QueuedLabel& label, const QRectF& labelDots,
                                   double dotsPerMm)
{
    for (int n = 0; n < 8; ++n) {
        const LabelLineSpec& line = m_format.lines[n];
        if (!line.print)
            continue;
        const LineFormatResult text = FormatLabelLine(label.lines[n], line.format);
        // Noted before the test for empty text, so a format that fails and yields nothing is still
        // reported.
        if (!text.problem.isEmpty())
            remember(m_lineProblems, text.problem);
        if (text.text.isEmpty())
            continue;
        QFont font(line.fontName.isEmpty() ? QStringLiteral("Arial") : line.fontName);
        font.setPointSizeF(line.sizePt > 0 ? line.sizePt : 8);
        font.setBold(line.bold);
        font.setItalic(line.italic);
        font.setUnderline(line.underline);
        font.setStrikeOut(line.strike);
        // Measured on the target device, since the same point size takes more dots at 300 dpi than
        // on a screen; the box gets its height from this.
        const QFontMetricsF metrics(font, painter.device());
        const QRectF box(labelDots.x() + line.xMm * dotsPerMm, labelDots.y() + line.yMm * dotsPerMm,
                         line.widthMm * dotsPerMm, metrics.height());
        const Qt::Alignment align = line.align == 1   ? Qt::AlignHCenter
                                    : line.align == 2 ? Qt::AlignRight
                                                      : Qt::AlignLeft;
        painter.setFont(font);
        painter.setPen(Qt::black);
        // Text outside its box is clipped (drawText clips to the box).
        painter.drawText(box, int(align | Qt::AlignTop | Qt::TextSingleLine), text.text);
    }
}

// Measures the barcode with a module of one dot, derives the scale and the final module from that
// width, then sets the real sizes and draws. The order matters: the first Width() counts modules,
// the second, after the final SetModul, counts dots.
void LabelPageRenderer::paintBarcode(QPainter& painter, const QueuedLabel& label, const QRectF& labelDots,
                                     double dotsPerMm)
{
    const double dotsPerInch = dotsPerMm * MmPerInch;
    TBarcode barcode;
    barcode.SetTyp(TBarcodeType(m_format.barcodeType));
    barcode.SetText(label.barcode);
    barcode.SetAngle(m_format.barcodeAngle);
    barcode.SetChecksum(m_format.barcodeChecksum);
    barcode.SetShowText(m_format.barcodeText ? TBarcodeOption::bcoCode : TBarcodeOption::bcoNone);
    barcode.SetShowTextPosition(TShowTextPosition::stpBottomCenter);
    barcode.SetModul(1);
    barcode.SetRatio(2.0);
    try {
        // The width in nominal modules, and the scale that fits it into BarcodeW.
        const int modules = barcode.Width();
        const double nominalMm = modules * MmPerInch / NominalModulesPerInch;
        // For example, 95 modules of 1/96 inch are about 25.1 mm; a limit of 20 mm gives a scale
        // of about 0.796.
        const double scale = nominalMm > 0 ? std::min(1.0, m_format.barcodeWidthMm / nominalMm) : 1.0;
        // Rounding down keeps the bars within the limit: scale 0.796 at 300 dpi gives 2.49, so 2
        // dots. The small addend saves a quotient that should be whole, such as 1 at 96 dpi, from
        // dropping by one through floating-point error.
        const int moduleDots = int(std::floor(scale * dotsPerInch / NominalModulesPerInch + 1e-9));
        // At 96 dpi a barcode that must shrink at all ends here, while 300 dpi allows a scale down
        // to 0.32. Nothing of the barcode has been painted yet.
        if (moduleDots < 1)
            throw Exception(tr("The barcode is narrower than one dot of the printer."));
        barcode.SetModul(std::min(moduleDots, 49));
        // Height and text follow the exact scale, not the module rounded to dots, so they may
        // shrink less than the width does.
        barcode.SetHeight(int(std::lround(m_format.barcodeHeightMm * scale * dotsPerMm)));
        QFont font(m_format.barcodeTextFont.isEmpty() ? QStringLiteral("Arial") : m_format.barcodeTextFont);
        font.setPointSizeF((m_format.barcodeTextSize > 0 ? m_format.barcodeTextSize : 8) * scale);
        barcode.SetShowTextFont(font);
        // Bars start on whole dots.
        barcode.SetLeft(int(std::lround(labelDots.x() + m_format.barcodeXMm * dotsPerMm)));
        barcode.SetTop(int(std::lround(labelDots.y() + m_format.barcodeYMm * dotsPerMm)));

        const int width = barcode.Width();
        const QuietZone quiet = quietZoneOf(barcode.Typ());
        const int module = barcode.Modul();
        // Laid out in the barcode's own unturned coordinates: an EAN-13 with a module of 2 dots is
        // cleared from 22 dots left of the bars to 14 dots right of them. BarsTransform then turns
        // the area together with the bars, hence a polygon instead of a rectangle.
        const QRectF clear(-quiet.left * module, 0, width + (quiet.left + quiet.right) * module, barcode.Height());
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(barcode.Color());
        painter.drawPolygon(barcode.BarsTransform().map(QPolygonF(clear)));
        painter.restore();
        // Must follow the clearing, which would otherwise paint over the bars. The painter's state
        // is already restored, so an exception from here leaves no saved state behind.
        barcode.DrawBarcode(painter);
    } catch (const Exception& e) {
        remember(m_barcodeFailures, label.code + QStringLiteral(": ") + e.message());
    }
}

void LabelPageRenderer::paintPicture(QPainter& painter, const QueuedLabel& label, const QRectF& labelDots,
                                     double dotsPerMm)
{
    if (label.image.isEmpty())
        return;
    const double boxWidth = m_format.imageWidthMm * dotsPerMm;
    const double boxHeight = m_format.imageHeightMm * dotsPerMm;
    // A box under one dot in either direction shows nothing, so the picture is not even loaded.
    if (boxWidth < 1 || boxHeight < 1)
        return;
    // Through the bounded picture cache: a sheet of the same picture reads it once, a run of thousands
    // of pictures holds only the last few.
    const QImage image = LoadItemPicture(label.image, QSize(int(std::ceil(boxWidth)), int(std::ceil(boxHeight)))).image;
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return;
    // The smaller ratio keeps the whole picture inside: 400 by 200 pixels in a box of 100 by 100
    // dots are drawn at 0.25, as 100 by 50.
    const double scale = std::min(boxWidth / image.width(), boxHeight / image.height());
    if (scale <= 0)
        return;
    const double drawnWidth = image.width() * scale;
    const double drawnHeight = image.height() * scale;
    // The horizontal place follows the width the picture is drawn at.
    double offset = 0;
    // With a box of 100 dots and a picture drawn 60 wide, centring shifts it by 20 and right
    // alignment by 40. Vertically it stays at the top of the box.
    if (m_format.imageAlign == 1)
        offset = (boxWidth - drawnWidth) / 2;
    else if (m_format.imageAlign == 2)
        offset = boxWidth - drawnWidth;
    const QRectF target(labelDots.x() + m_format.imageXMm * dotsPerMm + offset,
                        labelDots.y() + m_format.imageYMm * dotsPerMm, drawnWidth, drawnHeight);
    painter.drawImage(target, image);
}

// Hands the list over and leaves it empty, so a failure that occurs again later is reported again.
QStringList LabelPageRenderer::takeBarcodeFailures()
{
    return std::exchange(m_barcodeFailures, {});
}

QStringList LabelPageRenderer::takeLineProblems()
{
    return std::exchange(m_lineProblems, {});
}

// Each exception thrown before the commit destroys the QSaveFile uncommitted, which discards its
// temporary file and leaves a file already at that place untouched.
void WriteLabelsPdf(LabelPageRenderer& renderer, const QString& fileName, int dotsPerInch)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(tr("The file %1 cannot be written: %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
    QPdfWriter pdf(&file);
    pdf.setResolution(dotsPerInch);
    pdf.setCreator(QStringLiteral("KvelLbl"));
    const LabelSheet& sheet = renderer.sheet();
    // ExactMatch stops Qt from replacing label paper with a standard size close to it. The paper
    // is passed unturned with its orientation beside it, because QPageLayout does the turning
    // itself.
    const QPageLayout layout(QPageSize(sheet.paperSizeMm(), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                             sheet.orientation(), QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // The layout has to be set before the painter begins, since beginning opens the first page
    // with it.
    if (!pdf.setPageLayout(layout))
        throw Exception(tr("The page of the label format cannot be set up."));
    QPainter painter;
    if (!painter.begin(&pdf))
        throw Exception(tr("Cannot create the file %1.").arg(fileName));
    for (qint64 page = 0; page < renderer.pageCount(); ++page) {
        // The first page is open as soon as the painter begins, so newPage is called from the
        // second page on; calling it for page 0 would leave a blank sheet in front.
        if (page > 0 && !pdf.newPage()) {
            painter.end();
            file.cancelWriting();
            throw Exception(tr("The file %1 cannot be written.").arg(QDir::toNativeSeparators(fileName)));
        }
        renderer.paintPage(painter, page);
    }
    // Ending the painter makes the PDF writer complete the document, so it must come before the
    // commit closes the file.
    painter.end();
    // A write that failed on the way leaves the file as it was.
    if (!file.commit())
        throw Exception(tr("The file %1 cannot be written: %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
}
