// The page of the report preview: one page of the report's pages painted by the page renderer at the
// preview's zoom, on a grey ground, inside the preview's scroll area.
#pragma once

#include "ReportDocument.h"

#include <QWidget>

#include <memory>

class PreviewPageView : public QWidget {
    Q_OBJECT
public:
    static constexpr int Margin = 12; // grey ground round the page, screen pixels

    explicit PreviewPageView(QWidget* parent = nullptr);

    void setDocument(std::shared_ptr<const ReportDocument> document);
    // 0-based; a page the document does not hold shows an empty ground.
    void setPage(int page);
    int page() const { return m_page; }
    // Percent of the page's real size on this screen.
    void setZoom(double percent);
    double zoom() const { return m_zoom; }
    // The zoom at which the whole page, or its width, fits into `area` (screen pixels).
    double fitPageZoom(QSize area) const;
    double fitWidthZoom(QSize area) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double screenPixelsPerMm() const;
    QSizeF pageSizeMm() const;

    std::shared_ptr<const ReportDocument> m_document;
    int m_page = 0;
    double m_zoom = 100.0;
};
