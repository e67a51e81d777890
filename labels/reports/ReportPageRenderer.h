// The one painter of report pages. The preview and its thumbnails, the printer, PDF, SVG and test
// images all hand their QPainter to paintPage; no surface draws a report page on its own.
//
// Painting rules:
//  (1) the caller's painter maps millimetres to its device (pageTransform gives that mapping for a
//      resolution); the renderer reads the scale back from the painter for texts and hairlines;
//  (2) texts are drawn at the size their font gives on paper, at the position the layout measured, so
//      a page looks the same on every surface up to the device's resolution;
//  (3) a frame line never comes out thinner than one device pixel;
//  (4) a text stays in its rectangle across; a picture is decoded for the page being painted, at the size
//      it covers on the device, through the bounded picture cache.
#pragma once

#include "ReportDocument.h"

#include <QImage>
#include <QTransform>

class QPainter;

class ReportPageRenderer {
public:
    explicit ReportPageRenderer(const ReportDocument& document) : m_document(document) {}

    int pageCount() const { return m_document.pageCount(); }
    // page is 0-based. The painter must already be scaled to millimetres; the page is not cleared.
    void paintPage(QPainter& painter, int page) const;

    // Millimetres to device pixels at dotsPerInch.
    static QTransform pageTransform(double dotsPerInch);
    // The page on a white image of dotsPerInch.
    QImage pageImage(int page, double dotsPerInch) const;

private:
    void paintText(QPainter& painter, const TextRun& run, double pixelsPerMm) const;

    const ReportDocument& m_document;
};
