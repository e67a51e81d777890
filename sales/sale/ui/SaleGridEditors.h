// The cell editors of the sale screen's lines grid: the item code and barcode drop-downs over the store's
// items, the picture cell's pop-up, and a plain line editor for every other cell.
//
// Editor rules:
//  (1) a drop-down stores only what was typed or chosen; a choice in its list is stored at once;
//  (2) the item code box stores the code typed as it is (the line's rules refuse one that is no item);
//      the barcode box stores the code of the item whose barcode was typed or chosen, and a barcode no
//      item has is given up (the lookup's own answer for it);
//  (3) Enter or Tab in a drop-down stores it and closes it, Escape gives it up, as in a plain cell;
//  (4) the picture cell's editor opens on its button, F4 or Down; when it closes, or cannot open, the
//      window is told which line it was on.
#pragma once

#include "GridCellEditors.h"
#include "GridColumn.h"

#include <QHash>
#include <QStyledItemDelegate>
#include <functional>

class SaleGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The drop-down of a grid column; column describes its box (capitals, length).
    void setLookup(int gridColumn, const GridColumn& column, bool listHeader = true);
    // The picture cell: the file shown for a row ("" for none, or a file that is not there) and what the
    // window does once the pop-up has closed or did not open.
    void setPictureColumn(int gridColumn, std::function<QString(int row)> file, std::function<void(int row)> closed);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QHash<int, GridColumn> m_lookups;
    QHash<int, bool> m_listHeaders;
    int m_pictureColumn = -1;
    std::function<QString(int row)> m_pictureFile;
    std::function<void(int row)> m_pictureClosed;
};
