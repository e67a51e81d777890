// The thumbnail column of the report preview: one cell per page, each showing a small picture of its
// page with the page number at its top-left corner. Only the cells in view are drawn.
#pragma once

#include "ReportDocument.h"

#include <QListView>

#include <memory>

class PreviewThumbnailModel;

class PreviewThumbnails : public QListView {
    Q_OBJECT
public:
    explicit PreviewThumbnails(QWidget* parent = nullptr);

    void setDocument(std::shared_ptr<const ReportDocument> document);
    // The number of cells, which may be fewer than the pages.
    void setRows(int rows);
    int rows() const;
    // Selects a cell without reporting it as the user's choice.
    void selectRow(int row);

    // Pictures drawn since the document was set (each page at most once per size).
    int drawnCount() const { return m_drawn; }

Q_SIGNALS:
    // The user chose a cell (0-based page).
    void pageChosen(int page);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class PreviewThumbnailDelegate;
    QImage thumbnail(int page, QSize size);
    QSize cellSize() const;

    PreviewThumbnailModel* m_model;
    std::shared_ptr<const ReportDocument> m_document;
    QHash<int, QImage> m_cache;
    QSize m_cacheSize;
    int m_drawn = 0;
    bool m_selecting = false;
};
