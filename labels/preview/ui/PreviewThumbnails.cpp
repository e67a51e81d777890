// The preview's thumbnail column.
#include "PreviewThumbnails.h"

#include "PreviewRules.h"
#include "ReportPageRenderer.h"
#include "ReportUnits.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>

// Shows the pages of a document as a column of pictures that are drawn on demand and then kept.
// The model holds only a row count; the delegate asks the view for the cell's size and picture,
// and the view renders the page through ReportPageRenderer or takes it from its cache.
// setDocument() leaves the row count alone, so the owner sets that with setRows(). A chosen cell
// is reported by pageChosen(), while selectRow() moves the selection silently.
class PreviewThumbnailModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.isValid())
            return index.row() + 1;
        return {};
    }
    // The count must change between the begin and end calls, whose ranges include both ends: going
    // from 3 rows to 5 inserts 3 to 4, and going from 5 to 3 removes 3 to 4. Equal counts return
    // early, as there is no range to announce.
    void setRows(int rows)
    {
        if (rows == m_rows)
            return;
        if (rows > m_rows) {
            beginInsertRows({}, m_rows, rows - 1);
            m_rows = rows;
            endInsertRows();
        } else {
            beginRemoveRows({}, rows, m_rows - 1);
            m_rows = rows;
            endRemoveRows();
        }
    }

private:
    int m_rows = 0;
};

class PreviewThumbnailDelegate : public QStyledItemDelegate {
public:
    explicit PreviewThumbnailDelegate(PreviewThumbnails* view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return m_view->cellSize(); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        const int letter = option.fontMetrics.height();
        const QSize size = PreviewRules::ThumbnailSize(m_view->viewport()->width(),
            m_view->m_document ? m_view->m_document->pageSizeMm() : QSizeF(215.9, 279.4),
            m_view->m_document && m_view->m_document->orientation() == QPageLayout::Landscape, letter);
        const QImage image = m_view->thumbnail(index.row(), size);
        // Centred in the cell, below the page number.
        const QPoint at(option.rect.left() + (option.rect.width() - size.width()) / 2, option.rect.top() + letter);
        painter->drawImage(at, image);
        painter->setPen(QColor(0x60, 0x60, 0x60));
        // An outline drawn with a one-pixel pen covers one pixel more than its rectangle, so it is
        // shrunk to stay on the picture.
        painter->drawRect(QRect(at, size).adjusted(0, 0, -1, -1));
        painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(index.row() + 1));
        painter->restore();
    }

private:
    PreviewThumbnails* m_view;
};

PreviewThumbnails::PreviewThumbnails(QWidget* parent)
    : QListView(parent)
    , m_model(new PreviewThumbnailModel(this))
{
    setModel(m_model);
    setItemDelegate(new PreviewThumbnailDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The selection model exists only once setModel() has run, so this connection comes after it.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (!m_selecting && current.isValid())
            Q_EMIT pageChosen(current.row());
    });
}

void PreviewThumbnails::setDocument(std::shared_ptr<const ReportDocument> document)
{
    m_document = std::move(document);
    // The cache is keyed by page number alone, so pictures of the former document must go.
    m_cache.clear();
    m_drawn = 0;
    viewport()->update();
}

void PreviewThumbnails::setRows(int rows)
{
    m_model->setRows(rows);
    viewport()->update();
}

int PreviewThumbnails::rows() const
{
    return m_model->rowCount();
}

void PreviewThumbnails::selectRow(int row)
{
    // setCurrentIndex() emits currentChanged before it returns, so the flag need only be up during
    // this call to keep pageChosen() quiet.
    m_selecting = true;
    const QModelIndex index = m_model->index(row);
    if (index.isValid()) {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    }
    m_selecting = false;
}

QSize PreviewThumbnails::cellSize() const
{
    const int letter = fontMetrics().height();
    const QSize size = PreviewRules::ThumbnailSize(viewport()->width(),
        m_document ? m_document->pageSizeMm() : QSizeF(215.9, 279.4),
        m_document && m_document->orientation() == QPageLayout::Landscape, letter);
    // The page number stands above the picture, and 6 pixels are left over. A picture 125 high
    // with a 16-pixel letter makes a cell 147 high.
    return QSize(viewport()->width(), size.height() + letter + 6);
}

QImage PreviewThumbnails::thumbnail(int page, QSize size)
{
    // The cache holds pictures of one size; a new column width or page shape empties it.
    if (size != m_cacheSize) {
        m_cache.clear();
        m_cacheSize = size;
    }
    auto found = m_cache.constFind(page);
    if (found != m_cache.constEnd())
        return *found;
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (m_document && page < m_document->pageCount()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF paper = m_document->pageSizeMm();
        // Each axis has its own scale from millimetres to pixels, since the picture's height was
        // cut by a letter's height.
        painter.scale(size.width() / paper.width(), size.height() / paper.height());
        ReportPageRenderer(*m_document).paintPage(painter, page);
        ++m_drawn;
    }
    m_cache.insert(page, image);
    return image;
}

void PreviewThumbnails::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // The cells follow the column's width.
    doItemsLayout();
}
