// The preview's page.
#include "PreviewPageView.h"

#include "ReportPageRenderer.h"
#include "ReportUnits.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

// Paints one page of a shared document as white paper with a shadow, at a percentage of its real
// size. Document and zoom decide the widget's size, so their setters resize it to sizeHint(),
// while a new page needs only a repaint. Painting, sizeHint() and the fit zooms all use
// screenPixelsPerMm() and pageSizeMm(), so they agree on the page's extent.
PreviewPageView::PreviewPageView(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(false);
    // paintEvent() must fill the whole exposed area itself, since Qt no longer clears it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(sizeHint());
}

void PreviewPageView::setDocument(std::shared_ptr<const ReportDocument> document)
{
    m_document = std::move(document);
    resize(sizeHint());
    update();
}

void PreviewPageView::setPage(int page)
{
    m_page = page;
    update();
}

void PreviewPageView::setZoom(double percent)
{
    m_zoom = percent;
    resize(sizeHint());
    update();
}

double PreviewPageView::screenPixelsPerMm() const
{
    return logicalDpiX() / MmPerInch;
}

QSizeF PreviewPageView::pageSizeMm() const
{
    return m_document ? m_document->pageSizeMm() : QSizeF(215.9, 279.4);
}

double PreviewPageView::fitPageZoom(QSize area) const
{
    const QSizeF page = pageSizeMm() * screenPixelsPerMm();
    const double w = (area.width() - 2.0 * Margin) / page.width();
    const double h = (area.height() - 2.0 * Margin) / page.height();
    return std::max(1.0, std::min(w, h) * 100.0);
}

double PreviewPageView::fitWidthZoom(QSize area) const
{
    const QSizeF page = pageSizeMm() * screenPixelsPerMm();
    // At 96 dpi a 215.9 mm page is 816 pixels wide, so an area 840 wide gives (840 - 24) / 816, or
    // 100 percent.
    return std::max(1.0, (area.width() - 2.0 * Margin) / page.width() * 100.0);
}

QSize PreviewPageView::sizeHint() const
{
    const QSizeF page = pageSizeMm() * screenPixelsPerMm() * (m_zoom / 100.0);
    return QSize(int(std::ceil(page.width())) + 2 * Margin, int(std::ceil(page.height())) + 2 * Margin);
}

void PreviewPageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(0x80, 0x80, 0x80));
    const double scale = screenPixelsPerMm() * (m_zoom / 100.0);
    const QRectF paper(Margin, Margin, pageSizeMm().width() * scale, pageSizeMm().height() * scale);
    painter.fillRect(paper.translated(3, 3), QColor(0x40, 0x40, 0x40));
    painter.fillRect(paper, Qt::white);
    if (!m_document || m_page < 0 || m_page >= m_document->pageCount())
        return;
    painter.setClipRect(paper);
    painter.translate(paper.topLeft());
    // From here on the painter's unit is one millimetre, with its origin at the paper's corner.
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    ReportPageRenderer(*m_document).paintPage(painter, m_page);
}
