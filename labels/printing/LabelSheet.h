// Where the labels of a print run go: the paper, its orientation, the label positions on each page and
// which queued label each position prints.
//
// Sheet rules:
//  (1) positions are numbered across each row from the left, rows from the top, and repeat on every
//      page; position (row r, column c) has its top-left corner at MarginLeft + (c - 1) x HorizontalPitch,
//      MarginTop + (r - 1) x VerticalPitch, in millimetres from the page's physical edge;
//  (2) the run starts at the chosen row and column; the positions before it stay empty on the first page;
//  (3) copies x queued rows labels are printed, always from the first queued row, repeating the queue
//      (A, B, A, B for two copies of A and B); labels and pages are counted in 64 bits, so that a
//      million copies of a long queue stay exact;
//  (4) the paper is the format's; a PaperHeight of 0 is continuous stock, pages MarginTop + NoofRows x
//      VerticalPitch high; a PaperWidth of 0 takes the printer's paper;
//  (5) the page is portrait unless the labels fit only on the page turned (envelopes).
#pragma once

#include "LabelFormatData.h"

#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>

class LabelSheet {
public:
    // printerPaperMm is the printer's paper, portrait, for formats without a paper width.
    LabelSheet(const LabelFormatData& format, int queueRows, int copies, int startRow, int startColumn,
               QSizeF printerPaperMm = QSizeF(215.9, 279.4));

    // A format without label size, columns or rows can print nothing: the user's text, else empty.
    QString problem() const { return m_problem; }

    // The paper as the format defines it (portrait) and as it is painted (turned when landscape).
    QSizeF paperSizeMm() const { return m_paper; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    QSizeF pageSizeMm() const;

    int labelsPerPage() const { return m_columns * m_rows; }
    int firstPosition() const { return m_first; }  // 0-based position of the first label on page 1
    qint64 labelCount() const { return m_count; }
    qint64 pageCount() const;
    // The queued row (0-based) printed at a position (0-based) of a page (0-based), or -1 for none.
    int queueRowAt(qint64 page, int position) const;
    // The page (0-based) holding the first label of a queued row.
    qint64 pageOfQueueRow(int queueRow) const;
    // A position's label, in millimetres from the page's top-left edge.
    QRectF labelRectMm(int position) const;

private:
    LabelFormatData m_format;
    int m_columns = 0;
    int m_rows = 0;
    int m_queueRows = 0;
    int m_first = 0;
    qint64 m_count = 0;
    QSizeF m_paper;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QString m_problem;
};
