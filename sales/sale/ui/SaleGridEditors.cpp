// The cell editors of the sale screen's lines grid (rules in the header).
#include "SaleGridEditors.h"

#include "GridModel.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

// Supplies the grid's cell editors by column: a picture pop-up, a lookup box, or the standard
// editor for the rest. The setup methods fill the column tables that createEditor reads; the view
// then passes each editor through setEditorData and setModelData. Keys and list choices end an
// edit by emitting commitData before closeEditor, and since storing may already destroy the box,
// it is held by a guarded pointer in between.
void SaleGridDelegate::setLookup(int gridColumn, const GridColumn& column, bool listHeader)
{
    m_lookups.insert(gridColumn, column);
    m_listHeaders.insert(gridColumn, listHeader);
}

void SaleGridDelegate::setPictureColumn(int gridColumn, std::function<QString(int row)> file, std::function<void(int row)> closed)
{
    m_pictureColumn = gridColumn;
    m_pictureFile = std::move(file);
    m_pictureClosed = std::move(closed);
}

QWidget* SaleGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Qt declares this method const, but connecting, emitting and installing the filter need a
    // non-const delegate.
    auto* self = const_cast<SaleGridDelegate*>(this);
    if (index.column() == m_pictureColumn && m_pictureFile) {
        auto* picture = new GridPictureEdit(m_pictureFile(index.row()), parent);
        const int row = index.row();
        connect(picture, &GridPictureEdit::closed, self, [self, picture, row] {
            Q_EMIT self->closeEditor(picture, QAbstractItemDelegate::NoHint);
            // The window's callback is queued so that it runs after the closing of the editor has
            // been handled. It gets the row number taken at opening, not a model index.
            if (self->m_pictureClosed)
                QMetaObject::invokeMethod(self, [self, row] { self->m_pictureClosed(row); }, Qt::QueuedConnection);
        });
        return picture;
    }
    if (const auto it = m_lookups.constFind(index.column()); it != m_lookups.constEnd()) {
        auto* box = new GridLookupEdit(it->lookup, *it, parent);
        if (!m_listHeaders.value(index.column(), true))
            box->listView()->horizontalHeader()->hide();
        // The keys typed in the box's own line reach the rules of eventFilter, whoever watches it.
        box->lineEdit()->installEventFilter(self);
        connect(box, &GridLookupEdit::chosen, self, [self, box] {
            const QPointer<GridLookupEdit> open(box);
            Q_EMIT self->commitData(box);
            // commitData can move the grid on and delete or hide the box, so closing it again is
            // only tried while it still exists and is visible.
            if (open && open->isVisible())
                Q_EMIT self->closeEditor(box, QAbstractItemDelegate::NoHint);
        });
        return box;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void SaleGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The picture pop-up got its file on construction and stores nothing, so data is neither
    // loaded here nor written in setModelData.
    if (qobject_cast<GridPictureEdit*>(editor))
        return;
    if (auto* box = qobject_cast<GridLookupEdit*>(editor)) {
        box->setText(index.data(Qt::EditRole).toString().trimmed());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void SaleGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (qobject_cast<GridPictureEdit*>(editor))
        return;
    auto* box = qobject_cast<GridLookupEdit*>(editor);
    if (!box) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // Rule 1: a box that merely loses the focus changes nothing.
    if (!box->modified())
        return;
    const QString text = box->text().trimmed();
    QVariant key = box->key();
    // Text that matched no list entry goes to the lookup's own handler, which may turn it into a
    // key. If it gives none, the box is emptied and the model keeps its old value.
    if (!text.isEmpty() && !key.isValid() && box->lookup().onUnknownText) {
        key = box->lookup().onUnknownText(text, *box);
        if (!key.isValid()) {
            box->setText(QString());
            return;
        }
    }
    // An emptied box stores an empty string, whatever key it still holds, so a cell can be
    // cleared.
    if (text.isEmpty())
        key = QString();
    // The key is still invalid here only for non-empty text without a match in a lookup that has
    // no handler; the cell then stays as it was.
    if (key.isValid())
        model->setData(index, key);
    else
        QApplication::beep();
}

void SaleGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // These two fill the whole cell, where the base class would place the editor by the style's
    // text area.
    if (qobject_cast<GridLookupEdit*>(editor) || qobject_cast<GridPictureEdit*>(editor))
        editor->setGeometry(option.rect);
    else
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

bool SaleGridDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(object);
    GridLookupEdit* box = qobject_cast<GridLookupEdit*>(widget);
    // The filter also watches the box's inner line edit, so for a key typed there the box is found
    // as its parent.
    if (!box && widget)
        box = qobject_cast<GridLookupEdit*>(widget->parentWidget());
    if (box && event->type() == QEvent::KeyPress) {
        // Storing the cell may move the grid on and close the box already.
        const QPointer<GridLookupEdit> open(box);
        const auto finish = [&](QAbstractItemDelegate::EndEditHint hint, bool store) {
            if (store && open && open->isVisible())
                Q_EMIT commitData(open);
            if (open && open->isVisible())
                Q_EMIT closeEditor(open, hint);
            // Answering true consumes the key, so neither the box nor the base class acts on it a
            // second time.
            return true;
        };
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return finish(QAbstractItemDelegate::NoHint, true);
        case Qt::Key_Tab: return finish(QAbstractItemDelegate::EditNextItem, true);
        case Qt::Key_Backtab: return finish(QAbstractItemDelegate::EditPreviousItem, true);
        // Escape closes without committing, so the typed text does not reach the model.
        case Qt::Key_Escape: return finish(QAbstractItemDelegate::RevertModelCache, false);
        default: break;
        }
    }
    // The base filter takes the watched object for the editor itself, so an event of the inner
    // line is handed on as the box's; otherwise it would commit or close the wrong widget.
    return QStyledItemDelegate::eventFilter(box ? box : object, event);
}
