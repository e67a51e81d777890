// Paints one display-list page on any QPainter scaled to millimetres.
#include "ReportPageRenderer.h"

#include "ReportUnits.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace {

// Device pixels per millimetre along x of the painter's current mapping.
double devicePixelsPerMm(const QPainter& painter)
{
    const QTransform t = painter.deviceTransform();
    return std::hypot(t.m11(), t.m12());
}

QPen framePen(QRgb color, double widthMm, double pixelsPerMm)
{
    QPen pen(QColor::fromRgba(color));
    pen.setCapStyle(Qt::FlatCap);
    if (widthMm * pixelsPerMm < 1.0) {
        pen.setWidth(1);
        pen.setCosmetic(true);
    } else {
        pen.setWidthF(widthMm);
    }
    return pen;
}

} // namespace

QTransform ReportPageRenderer::pageTransform(double dotsPerInch)
{
    const double scale = dotsPerInch / MmPerInch;
    return QTransform::fromScale(scale, scale);
}

QImage ReportPageRenderer::pageImage(int page, double dotsPerInch) const
{
    const QSizeF size = m_document.pageSizeMm() * dotsPerInch / MmPerInch;
    // Whole pixels, not one more for the rounding error of the millimetres.
    QImage image(int(std::ceil(size.width() - 1e-6)), int(std::ceil(size.height() - 1e-6)), QImage::Format_RGB32);
    const int dotsPerMeter = int(std::lround(dotsPerInch / MmPerInch * 1000.0));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setTransform(pageTransform(dotsPerInch));
    paintPage(painter, page);
    return image;
}

void ReportPageRenderer::paintPage(QPainter& painter, int page) const
{
    const double pixelsPerMm = devicePixelsPerMm(painter);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Fills are the page's background: all of them first, so that a band's fill never covers the line
    // the band above drew along their common edge.
    const auto& items = m_document.page(page).items;
    for (const PageItem& item : items) {
        if (const auto* box = std::get_if<BoxRun>(&item); box && qAlpha(box->fill) != 0)
            painter.fillRect(box->rect, QColor::fromRgba(box->fill));
    }
    for (const PageItem& item : items) {
        if (const auto* text = std::get_if<TextRun>(&item)) {
            paintText(painter, *text, pixelsPerMm);
        } else if (const auto* box = std::get_if<BoxRun>(&item)) {
            if (box->sides != 0) {
                painter.setPen(framePen(box->pen, box->penWidthMm, pixelsPerMm));
                const QRectF& r = box->rect;
                if (box->sides & BoxRun::Left)
                    painter.drawLine(r.topLeft(), r.bottomLeft());
                if (box->sides & BoxRun::Top)
                    painter.drawLine(r.topLeft(), r.topRight());
                if (box->sides & BoxRun::Right)
                    painter.drawLine(r.topRight(), r.bottomRight());
                if (box->sides & BoxRun::Bottom)
                    painter.drawLine(r.bottomLeft(), r.bottomRight());
            }
        } else if (const auto* line = std::get_if<LineRun>(&item)) {
            painter.setPen(framePen(line->color, line->widthMm, pixelsPerMm));
            painter.drawLine(line->line);
        } else if (const auto* image = std::get_if<ImageRun>(&item)) {
            // Decoded now, at the size it covers on this device (never more than it is held at).
            const QSize boxPx(int(std::ceil(image->rect.width() * pixelsPerMm)), int(std::ceil(image->rect.height() * pixelsPerMm)));
            const QImage picture = m_document.image(int(image->image), boxPx);
            if (!picture.isNull())
                painter.drawImage(image->rect, picture);
        } else if (const auto* barcode = std::get_if<BarcodeRun>(&item); barcode && barcode->bars) {
            painter.save();
            painter.translate(barcode->rect.topLeft());
            painter.scale(MmPerLayoutPixel, MmPerLayoutPixel);
            TBarcode::DrawBars(painter, *barcode->bars, QPointF(0, 0));
            painter.restore();
        }
    }
    painter.restore();
}

// The text is drawn in device pixels with its font sized for the device, so that glyphs are hinted
// and placed for the surface rather than scaled from another resolution.
void ReportPageRenderer::paintText(QPainter& painter, const TextRun& run, double pixelsPerMm) const
{
    if (run.text.isEmpty() || pixelsPerMm <= 0)
        return;
    QFont font = m_document.font(run.font);
    const double pixels = font.pointSizeF() / 72.0 * MmPerInch * pixelsPerMm;
    const QPaintDevice* device = painter.device();
    const int deviceDpi = device ? device->logicalDpiY() : 96;
    font.setPointSizeF(pixels * 72.0 / deviceDpi);
    painter.save();
    painter.scale(1.0 / pixelsPerMm, 1.0 / pixelsPerMm);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(run.color));
    const QRectF rect(run.rect.topLeft() * pixelsPerMm, run.rect.size() * pixelsPerMm);
    // The layout cut the text to its column; a device whose glyphs come out wider is held to the column
    // too (across only: the line's height may be more than its box's).
    if (QFontMetricsF(font, device).horizontalAdvance(run.text) > rect.width() + 0.5)
        painter.setClipRect(QRectF(rect.left(), rect.top() - rect.height(), rect.width(), 3 * rect.height()), Qt::IntersectClip);
    painter.drawText(rect, int(run.alignment) | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextSingleLine, run.text);
    painter.restore();
}
