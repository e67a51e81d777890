// One label page at a time, painted when shown.
#include "LabelPreviewView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {

constexpr double MmPerInch = 25.4;
constexpr int MarginDots = 8;     // grey border around the page
constexpr double MinZoom = 0.05;
constexpr double MaxZoom = 4.0;
constexpr double ZoomStep = 1.25;

}  // namespace

// Strong focus lets a click or Tab bring the page keys to keyPressEvent. The view starts on page
// 0, which stands for no pages, until setPages gives it some.
LabelPreviewView::LabelPreviewView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
}

// Keeps the reader's place where it can: page 9 becomes page 4 when the new run has 4 pages, and a
// first run moves page 0 to page 1. The picture is dropped even if the page number stays, because
// it came from the old paint function.
void LabelPreviewView::setPages(qint64 pageCount, QSizeF pageSizeMm, PagePainter paint)
{
    m_pageCount = std::max<qint64>(pageCount, 0);
    m_pageMm = pageSizeMm;
    m_paint = std::move(paint);
    const qint64 current = m_pageCount == 0 ? 0 : std::clamp<qint64>(m_current, 1, m_pageCount);
    const bool moved = current != m_current;
    m_current = current;
    updatePreview();
    // Told last, so that a slot reading pageCount() or currentPage() finds the new run.
    if (moved)
        Q_EMIT currentPageChanged(m_current);
}

void LabelPreviewView::setCurrentPage(qint64 page)
{
    if (m_pageCount == 0)
        return;
    // Callers may pass a page outside the run, such as current - 1 on page 1: it is clamped, and
    // if nothing changes no signal goes out.
    page = std::clamp<qint64>(page, 1, m_pageCount);
    if (page == m_current)
        return;
    m_current = page;
    m_picture = QImage();
    viewport()->update();
    Q_EMIT currentPageChanged(m_current);
}

void LabelPreviewView::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    updateScrollBars();
    viewport()->update();
}

double LabelPreviewView::zoomFactor() const
{
    if (m_mode == ZoomMode::Custom || m_pageMm.isEmpty())
        return m_factor;
    // A fit is the room inside the grey border divided by the page's size at factor 1. For a page
    // of 800 x 1000 dots in a room of 400 x 400, the width gives 0.5, the height 0.4, and the
    // whole page takes the smaller, 0.4. The lower bound of 1 keeps a tiny view from giving a zero
    // or negative factor.
    const QSize actual = pageSizeDots(1.0);
    const QSize room = viewport()->size() - QSize(2 * MarginDots, 2 * MarginDots);
    const double across = double(std::max(room.width(), 1)) / std::max(actual.width(), 1);
    const double down = double(std::max(room.height(), 1)) / std::max(actual.height(), 1);
    const double fit = m_mode == ZoomMode::FitToWidth ? across : m_mode == ZoomMode::FitToHeight ? down : std::min(across, down);
    return std::clamp(fit, MinZoom, MaxZoom);
}

void LabelPreviewView::setZoomFactor(double factor)
{
    m_factor = std::clamp(factor, MinZoom, MaxZoom);
    setZoomMode(ZoomMode::Custom);
}

void LabelPreviewView::zoomIn()
{
    // Starts from the factor in force, so zooming in from a fit of 0.4 gives 0.5 and leaves the
    // fit for Custom.
    setZoomFactor(zoomFactor() * ZoomStep);
}

void LabelPreviewView::zoomOut()
{
    setZoomFactor(zoomFactor() / ZoomStep);
}

void LabelPreviewView::setPaintResolution(int dotsPerInch)
{
    // The resolution is a divisor in pagePicture, so zero and negative values are ignored.
    if (dotsPerInch <= 0 || dotsPerInch == m_paintDpi)
        return;
    m_paintDpi = dotsPerInch;
    updatePreview();
}

void LabelPreviewView::updatePreview()
{
    m_picture = QImage();
    updateScrollBars();
    viewport()->update();
}

QSize LabelPreviewView::pageSizeDots(double factor) const
{
    const double dotsPerMm = logicalDpiX() / MmPerInch * factor;
    const double dotsPerMmDown = logicalDpiY() / MmPerInch * factor;
    // At least one dot each way, so that a very small page still gives a picture that can be
    // painted on.
    return QSize(std::max(1, int(std::lround(m_pageMm.width() * dotsPerMm))),
                 std::max(1, int(std::lround(m_pageMm.height() * dotsPerMmDown))));
}

void LabelPreviewView::updateScrollBars()
{
    if (m_pageCount == 0 || m_pageMm.isEmpty()) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
        return;
    }
    const QSize page = pageSizeDots(zoomFactor()) + QSize(2 * MarginDots, 2 * MarginDots);
    const QSize view = viewport()->size();
    // The range is the part that does not fit: a page of 1000 dots with its two borders is 1016,
    // which leaves 416 to scroll in a view of 600.
    horizontalScrollBar()->setRange(0, std::max(0, page.width() - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, page.height() - view.height()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

const QImage& LabelPreviewView::pagePicture()
{
    const double factor = zoomFactor();
    const QSize size = pageSizeDots(factor);
    // The size stands for the zoom here: two factors that round to the same dots share the
    // picture. Scrolling and uncovering the view therefore do not run the paint function again.
    if (!m_picture.isNull() && m_picture.size() == size && m_picturePage == m_current)
        return m_picture;
    // The old picture is let go before the new one is made, so that two are not held at once.
    m_picture = QImage();
    QImage picture(size, QImage::Format_RGB32);
    // The picture claims the printer's resolution and the painter scales its dots down to the screen's
    // times the zoom.
    picture.setDotsPerMeterX(int(std::lround(m_paintDpi / MmPerInch * 1000)));
    picture.setDotsPerMeterY(int(std::lround(m_paintDpi / MmPerInch * 1000)));
    picture.fill(Qt::white);
    if (m_paint) {
        // This painter has to end before the picture is moved into the cache, hence the block
        // around it.
        QPainter painter(&picture);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        // On a 96 dpi screen at factor 1 with 300 dpi paint resolution the scale is 0.32: 300
        // painted dots become 96 on the screen, one inch in both.
        painter.scale(logicalDpiX() * factor / m_paintDpi, logicalDpiY() * factor / m_paintDpi);
        m_paint(painter, m_current - 1);
    }
    ++m_painted;
    m_picture = std::move(picture);
    m_picturePage = m_current;
    // This goes out in the middle of a paint event, so a slot that opens a window needs a queued
    // connection.
    Q_EMIT pagePainted(m_current);
    return m_picture;
}

void LabelPreviewView::paintEvent(QPaintEvent*)
{
    if (m_pageCount == 0 || m_current == 0 || m_pageMm.isEmpty())
        return;
    QPainter painter(viewport());
    const QImage& page = pagePicture();
    // Scrolling moves the picture's corner left and up from the border.
    const QPoint at(MarginDots - horizontalScrollBar()->value(), MarginDots - verticalScrollBar()->value());
    painter.fillRect(QRect(at + QPoint(3, 3), page.size()), palette().color(QPalette::Shadow));
    painter.drawImage(at, page);
}

void LabelPreviewView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void LabelPreviewView::keyPressEvent(QKeyEvent* event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageUp:
        setCurrentPage(m_current - 1);
        return;
    case Qt::Key_PageDown:
        setCurrentPage(m_current + 1);
        return;
    case Qt::Key_Home:
        if (control) {
            setCurrentPage(1);
            return;
        }
        break;
    case Qt::Key_End:
        if (control) {
            setCurrentPage(m_pageCount);
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void LabelPreviewView::scrollContentsBy(int, int)
{
    // The whole view is redrawn from the kept picture instead of shifting its dots.
    viewport()->update();
}
