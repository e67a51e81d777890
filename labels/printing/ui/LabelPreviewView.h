// The label print window's preview: one page at a time, painted when it is shown and only then, so a
// run of millions of pages opens as fast as a run of one and holds one page's picture whatever its
// length. The page is drawn through a paint function (LabelPageRenderer's paintPage) onto a picture at
// the screen's resolution times the zoom, the paint function seeing the printer's resolution, so that
// barcodes and texts are laid out on the printer's dots as they will print.
//
// View rules:
//  (1) pages are numbered from 1 to pageCount() (64-bit); the current page is kept within them;
//  (2) the zoom is a factor of the page's actual size, or a fit (width, height or whole page) worked out
//      again from the view's size whenever the view or the page changes size;
//  (3) one page picture is kept, for the current page at the current zoom; updatePreview() drops it;
//  (4) the page starts at the view's top-left: a page wider or higher than the view scrolls;
//  (5) Page Up and Page Down show the page before and after, Ctrl+Home and Ctrl+End the first and last.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QSizeF>
#include <functional>

class LabelPreviewView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { Custom, FitToWidth, FitToHeight, FitInView };
    using PagePainter = std::function<void(QPainter& painter, qint64 page)>;  // page 0-based

    explicit LabelPreviewView(QWidget* parent = nullptr);

    // The pages to show: their number, the page's size and what paints one. No pages: an empty view.
    void setPages(qint64 pageCount, QSizeF pageSizeMm, PagePainter paint);
    qint64 pageCount() const { return m_pageCount; }
    qint64 currentPage() const { return m_current; }
    void setCurrentPage(qint64 page);

    ZoomMode zoomMode() const { return m_mode; }
    void setZoomMode(ZoomMode mode);
    // The factor in force (a fit's as worked out for the view's size now).
    double zoomFactor() const;
    void setZoomFactor(double factor);  // also sets the mode Custom
    void zoomIn();
    void zoomOut();

    // Paints the current page again when it is next shown.
    void updatePreview();

    // Pages painted since the view was made, for the tests (each page shown is painted once per zoom).
    qint64 pagesPainted() const { return m_painted; }

    // The resolution the paint function sees (the printer's), dots per inch.
    void setPaintResolution(int dotsPerInch);

Q_SIGNALS:
    void currentPageChanged(qint64 page);
    // A page was painted (what painting it found to tell is told after it).
    void pagePainted(qint64 page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSize pageSizeDots(double factor) const;
    void updateScrollBars();
    const QImage& pagePicture();

    qint64 m_pageCount = 0;
    qint64 m_current = 0;
    QSizeF m_pageMm;
    PagePainter m_paint;
    ZoomMode m_mode = ZoomMode::Custom;
    double m_factor = 1.0;
    QImage m_picture;
    qint64 m_picturePage = 0;
    qint64 m_painted = 0;
    int m_paintDpi = 300;
};
