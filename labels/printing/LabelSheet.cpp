// Label sheet geometry.
#include "LabelSheet.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

// Lengths are stored to a hundredth of a millimetre.
constexpr double FitToleranceMm = 0.005;

}  // namespace

// Reduces the format to a grid and a label count on which the other methods do plain arithmetic.
// Places are numbered row by row from 0, and the start position, clamped into the grid, becomes
// the first place used: with 3 columns, row 2 and column 2 give place 4.
LabelSheet::LabelSheet(const LabelFormatData& format, int queueRows, int copies, int startRow, int startColumn,
                       QSizeF printerPaperMm)
    : m_format(format)
    , m_columns(std::max(format.columns, 0))
    , m_rows(std::max(format.rows, 0))
    , m_queueRows(std::max(queueRows, 0))
{
    if (format.labelWidthMm <= 0 || format.labelHeightMm <= 0 || format.columns <= 0 || format.rows <= 0) {
        m_problem = QCoreApplication::translate("Kvel", "The label format \"%1\" has no label size, columns or rows.")
                        .arg(format.description.isEmpty() ? format.name : format.description);
        // Zero columns lead labelRectMm to its empty rectangle instead of a division by zero.
        m_columns = m_rows = 0;
        m_paper = printerPaperMm;
        return;
    }
    const int row = std::clamp(startRow, 1, m_rows);
    const int column = std::clamp(startColumn, 1, m_columns);
    m_first = (row - 1) * m_columns + (column - 1);
    // Widened before multiplying: a million copies of 3000 rows are 3 billion labels, too many for
    // an int.
    m_count = qint64(std::max(copies, 0)) * m_queueRows;

    if (format.paperWidthMm <= 0)
        m_paper = printerPaperMm;
    else if (format.paperHeightMm <= 0)
        m_paper = QSizeF(format.paperWidthMm, format.marginTopMm + m_rows * format.verticalPitchMm);
    else
        m_paper = QSizeF(format.paperWidthMm, format.paperHeightMm);

    // The labels' extent from the page edge.
    const double across = format.marginLeftMm + (m_columns - 1) * format.horizontalPitchMm + format.labelWidthMm;
    const double down = format.marginTopMm + (m_rows - 1) * format.verticalPitchMm + format.labelHeightMm;
    const bool fitsUpright = across <= m_paper.width() + FitToleranceMm && down <= m_paper.height() + FitToleranceMm;
    // Labels reaching 190 by 100 mm on paper of 105 by 200 fit only turned, so the page becomes
    // landscape. When neither way fits, the orientation is left alone.
    const bool fitsTurned = across <= m_paper.height() + FitToleranceMm && down <= m_paper.width() + FitToleranceMm;
    if (!fitsUpright && fitsTurned)
        m_orientation = QPageLayout::Landscape;
}

QSizeF LabelSheet::pageSizeMm() const
{
    return m_orientation == QPageLayout::Landscape ? m_paper.transposed() : m_paper;
}

qint64 LabelSheet::pageCount() const
{
    const qint64 perPage = labelsPerPage();
    if (perPage == 0 || m_count == 0)
        return 0;
    // Rounds up, counting the places skipped at the start: 6 places a page, first place 4 and 10
    // labels give 19 / 6, so 3 pages.
    return (m_first + m_count + perPage - 1) / perPage;
}

int LabelSheet::queueRowAt(qint64 page, int position) const
{
    const int perPage = labelsPerPage();
    if (perPage == 0 || position < 0 || position >= perPage || page < 0)
        return -1;
    const qint64 label = page * perPage + position - m_first;
    if (label < 0 || label >= m_count)
        return -1;
    // Copies repeat the whole queue in order: with 3 rows, label 4 is row 1. The row count cannot
    // be zero here, since the label count would then be zero too.
    return int(label % m_queueRows);
}

qint64 LabelSheet::pageOfQueueRow(int queueRow) const
{
    const int perPage = labelsPerPage();
    if (perPage == 0 || queueRow < 0 || queueRow >= m_queueRows)
        return 0;
    // Answers the page of the row's first copy.
    return (qint64(m_first) + queueRow) / perPage;
}

QRectF LabelSheet::labelRectMm(int position) const
{
    if (m_columns == 0)
        return {};
    const int row = position / m_columns;
    const int column = position % m_columns;
    return QRectF(m_format.marginLeftMm + column * m_format.horizontalPitchMm,
                  m_format.marginTopMm + row * m_format.verticalPitchMm, m_format.labelWidthMm, m_format.labelHeightMm);
}
