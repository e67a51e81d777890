// The editors of a grid that edits in its cells (rules in the header).
#include "GridCellEditors.h"

#include "CellText.h"
#include "Dialogs.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QKeyEvent>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Typed letters become capitals as they are typed.
void takeCapitals(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int at = edit->cursorPosition();
            edit->setText(upper);
            edit->setModified(true);
            edit->setCursorPosition(at);
        }
    });
}

} // namespace

GridLookupEdit::GridLookupEdit(std::shared_ptr<const GridLookup> lookup, const GridColumn& column, QWidget* parent)
    : QWidget(parent)
    , m_lookup(std::move(lookup))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_edit->setFrame(false);
    if (column.maxLength > 0)
        m_edit->setMaxLength(column.maxLength);
    if (column.upperCase)
        takeCapitals(m_edit);
    m_button = new QToolButton(this);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_edit);
    if (!m_lookup->textButton.isEmpty()) {
        m_textButton = new QToolButton(this);
        m_textButton->setText(m_lookup->textButton);
        m_textButton->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(m_textButton);
        connect(m_textButton, &QToolButton::clicked, this, [this] {
            if (m_lookup->onTextButton)
                m_lookup->onTextButton(*this);
        });
    }
    layout->addWidget(m_button);
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    connect(m_button, &QToolButton::clicked, this, [this] { listVisible() ? hideList() : showList(); });
    connect(m_edit, &QLineEdit::textEdited, this, [this] { m_chosenKey = QVariant(); });

    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::Box);
    auto* popupLayout = new QVBoxLayout(m_popup);
    popupLayout->setContentsMargins(1, 1, 1, 1);
    m_view = new QTableView(m_popup);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    popupLayout->addWidget(m_view);
    m_model = new GridModel(m_lookup->list, m_lookup->columns, this);
    m_view->setModel(m_model);
    for (int c = 0; c < m_lookup->columns.size(); ++c)
        m_view->horizontalHeader()->resizeSection(c, m_lookup->columns.at(c).width);
    m_view->installEventFilter(this);
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex& index) { chooseRow(index.row()); });
}

GridLookupEdit::~GridLookupEdit() = default;

void GridLookupEdit::setText(const QString& text)
{
    m_edit->setText(text);
    m_chosenKey = QVariant();
}

bool GridLookupEdit::modified() const
{
    return m_edit->isModified() || m_chosenKey.isValid();
}

QString GridLookupEdit::text() const
{
    return m_edit->text();
}

QVariant GridLookupEdit::key() const
{
    const QString text = m_edit->text().trimmed();
    if (m_chosenKey.isValid() && text == m_chosenText)
        return m_chosenKey;
    if (m_lookup->textField.compare(m_lookup->keyField, Qt::CaseInsensitive) == 0)
        return text;
    CursorSource* list = m_lookup->list;
    if (!list || text.isEmpty() || !list->locatePrefix(m_lookup->textField, text)
        || list->value(m_lookup->textField).toString() != text)
        return QVariant();
    return list->value(m_lookup->keyField);
}

bool GridLookupEdit::listHas(const QString& text) const
{
    if (m_chosenKey.isValid() && text == m_chosenText)
        return true;
    CursorSource* list = m_lookup->list;
    return list && list->locatePrefix(m_lookup->textField, text) && list->value(m_lookup->textField).toString().trimmed() == text;
}

bool GridLookupEdit::listVisible() const
{
    return m_popup->isVisible();
}

void GridLookupEdit::showList()
{
    CursorSource* list = m_lookup->list;
    if (!list)
        return;
    m_model->reload();
    const QString text = m_edit->text().trimmed();
    if (!text.isEmpty())
        list->locatePrefix(m_lookup->textField, text);
    const int width = m_lookup->dropDownWidth > 0 ? m_lookup->dropDownWidth : this->width();
    const int rows = std::clamp(m_model->rowCount(), 1, 12);
    const int height = m_view->horizontalHeader()->sizeHint().height()
        + rows * m_view->verticalHeader()->defaultSectionSize() + 4;
    QPoint at = mapToGlobal(QPoint(0, this->height()));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        if (at.y() + height > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - height);
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width)));
    }
    m_popup->setGeometry(QRect(at, QSize(width, height)));
    m_popup->show();
    const qint64 row = list->currentRow();
    if (row >= 0 && row < m_model->rowCount()) {
        const QModelIndex index = m_model->index(int(row), 0);
        m_view->setCurrentIndex(index);
        m_view->scrollTo(index, QAbstractItemView::PositionAtTop);
    }
    m_view->setFocus();
}

void GridLookupEdit::hideList()
{
    m_popup->hide();
    // The focus comes back from the list's own window to the box.
    window()->activateWindow();
    m_edit->setFocus();
}

void GridLookupEdit::chooseRow(int row)
{
    CursorSource* list = m_lookup->list;
    if (!list || row < 0 || row >= m_model->rowCount())
        return;
    list->moveToRow(row);
    m_chosenKey = list->value(m_lookup->keyField);
    m_chosenText = list->value(m_lookup->textField).toString().trimmed();
    m_edit->setText(m_chosenText);
    hideList();
    Q_EMIT chosen();
}

bool GridLookupEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_edit) {
        if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
            showList();
            return true;
        }
    } else if (watched == m_view) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            chooseRow(m_view->currentIndex().row());
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            hideList();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

GridPictureEdit::GridPictureEdit(QString fileName, QWidget* parent)
    : QWidget(parent)
    , m_fileName(std::move(fileName))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    m_button = new QToolButton(this);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_button);
    setFocusPolicy(Qt::StrongFocus);
    installEventFilter(this);
    connect(m_button, &QToolButton::clicked, this, [this] { pictureVisible() ? hidePicture() : void(showPicture()); });
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::Box);
    auto* popupLayout = new QVBoxLayout(m_popup);
    popupLayout->setContentsMargins(1, 1, 1, 1);
    m_picture = new QLabel(m_popup);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFocusPolicy(Qt::StrongFocus);
    m_picture->installEventFilter(this);
    popupLayout->addWidget(m_picture);
}

bool GridPictureEdit::showPicture()
{
    if (m_fileName.isEmpty()) {
        Q_EMIT closed();
        return false;
    }
    QImageReader reader(m_fileName);
    const QImage image = reader.read();
    if (image.isNull()) {
        ShowMessage(m_fileName + QCoreApplication::translate("Kvel", " is not a valid picture file.") + QLatin1Char('\r')
                    + reader.errorString());
        Q_EMIT closed();
        return false;
    }
    const QPixmap pixmap = QPixmap::fromImage(image.width() > 320 || image.height() > 240
                                                  ? image.scaled(320, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                                  : image);
    m_picture->setPixmap(pixmap);
    QPoint at = mapToGlobal(QPoint(0, height()));
    m_popup->setGeometry(QRect(at, pixmap.size() + QSize(4, 4)));
    m_popup->show();
    m_picture->setFocus();
    return true;
}

void GridPictureEdit::hidePicture()
{
    if (!m_popup->isVisible())
        return;
    m_popup->hide();
    Q_EMIT closed();
}

bool GridPictureEdit::pictureVisible() const
{
    return m_popup->isVisible();
}

bool GridPictureEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == m_picture && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
            hidePicture();
            return true;
        }
        if (watched == this && (key == Qt::Key_F4 || key == Qt::Key_Down)) {
            showPicture();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* GridCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const GridModel*>(index.model());
    if (!model)
        return nullptr;
    const GridColumn& column = model->columns().at(index.column());
    if (column.pictureFile) {
        auto* picture = new GridPictureEdit(column.pictureFile(index.row()), parent);
        auto* self = const_cast<GridCellDelegate*>(this);
        connect(picture, &GridPictureEdit::closed, self,
                [self, picture] { Q_EMIT self->closeEditor(picture, QAbstractItemDelegate::NoHint); });
        return picture;
    }
    if (column.lookup) {
        auto* box = new GridLookupEdit(column.lookup, column, parent);
        auto* self = const_cast<GridCellDelegate*>(this);
        connect(box, &GridLookupEdit::chosen, self, [self, box] { Q_EMIT self->commitData(box); });
        return box;
    }
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    if (column.maxLength > 0)
        edit->setMaxLength(column.maxLength);
    if (column.upperCase)
        takeCapitals(edit);
    if (IsNumericField(column.type))
        edit->setAlignment(Qt::AlignRight);
    return edit;
}

void GridCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::EditRole);
    const auto* model = qobject_cast<const GridModel*>(index.model());
    const QString text = model && model->columns().at(index.column()).type == FieldType::Currency
        ? index.data(Qt::DisplayRole).toString()
        : value.toString();
    if (auto* box = qobject_cast<GridLookupEdit*>(editor))
        box->setText(text.trimmed());
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(text);
}

void GridCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Only what the user typed or chose is stored: an editor that merely loses the focus changes nothing.
    if (auto* box = qobject_cast<GridLookupEdit*>(editor)) {
        if (!box->modified())
            return;
        QVariant key = box->key();
        if (!box->text().trimmed().isEmpty() && box->lookup().onUnknownText && !box->listHas(box->text().trimmed())) {
            key = box->lookup().onUnknownText(box->text().trimmed(), *box);
            if (!key.isValid()) {
                box->setText(QString());
                return;
            }
            box->setText(key.toString());
        }
        if (key.isValid())
            model->setData(index, key);
        else
            QApplication::beep();
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        if (edit->isModified())
            model->setData(index, edit->text());
    }
}

void GridCellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

bool GridCellDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    // The view may watch a lookup box's own line editor too: the keys act on the box, which is the
    // cell's editor.
    if (auto* box = editor ? qobject_cast<GridLookupEdit*>(editor->parentWidget()) : nullptr)
        editor = box;
    if (editor && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
            // Enter stores the cell and moves on, as Tab does.
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::EditNextItem);
            return true;
        case Qt::Key_Backtab:
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::EditPreviousItem);
            return true;
        case Qt::Key_Escape:
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            return true;
        default:
            break;
        }
    }
    return QStyledItemDelegate::eventFilter(editor ? editor : object, event);
}
