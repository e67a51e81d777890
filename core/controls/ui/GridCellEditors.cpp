// The editors of a grid that edits in its cells (rules in the header).
#include "GridCellEditors.h"

#include "CellText.h"
#include "Dialogs.h"
#include "TableCursorSource.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Typed letters become capitals as they are typed.
void takeCapitals(QLineEdit* edit)
{
    // textEdited is emitted for the user's edits and not for setText, so the setText below does
    // not run this handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText moves the cursor to the end and clears the modified flag. Both are put back,
            // or typing in mid-text would jump and the delegate would take the cell as untouched.
            const int at = edit->cursorPosition();
            edit->setText(upper);
            edit->setModified(true);
            edit->setCursorPosition(at);
        }
    });
}

// Rows read at a time beyond either end of a long list's stretch.
constexpr int StretchRows = 64;

// Keeps the table's scroll handlers off while the list's rows are read through its cursor.
class QuietTable {
public:
    explicit QuietTable(Table* table)
        : m_table(table)
        , m_before(std::move(table->beforeScroll))
        , m_after(std::move(table->afterScroll))
    {
        // A moved-from handler has no guaranteed value, so both are emptied explicitly.
        table->beforeScroll = {};
        table->afterScroll = {};
    }
    // Puts the handlers back on whatever path the scope is left; handlers set on the table in the
    // meantime are overwritten.
    ~QuietTable()
    {
        m_table->beforeScroll = std::move(m_before);
        m_table->afterScroll = std::move(m_after);
    }
    // A copy would put the handlers back a second time from its own set.
    QuietTable(const QuietTable&) = delete;
    QuietTable& operator=(const QuietTable&) = delete;

private:
    Table* m_table;
    TableEvent m_before;
    TableEvent m_after;
};

} // namespace

// The rows of a long list shown in its drop-down: a stretch of the table's order read by key from a record
// onwards and backwards, each row with its bookmark; it grows at either end as the list is scrolled there.
class LookupStretch : public QAbstractTableModel {
public:
    // The reader is built from the member m_columns, since the parameter has been moved from by
    // then; m_columns must therefore stay declared before m_reader.
    LookupStretch(Table* table, QList<GridColumn> columns, QObject* parent)
        : QAbstractTableModel(parent)
        , m_table(table)
        , m_columns(std::move(columns))
        , m_reader(m_columns)
    {
    }

    // Reads the rows about the table's current record (the first record when there is none); the row
    // of that record. The table is left on it.
    int start()
    {
        // Stays in force to the end of the method, so the final return to the record is quiet too.
        QuietTable quiet(m_table);
        if (!m_table->bookmark().isValid() || m_table->isEmpty())
            m_table->first();
        const Bookmark at = m_table->bookmark();
        int row = 0;
        beginResetModel();
        m_rows.clear();
        // With no record to start from, both ends count as reached and nothing more is read;
        // otherwise read() sets each flag when it meets that end.
        m_startReached = m_endReached = !at.isValid() || m_table->isEmpty();
        if (at.isValid() && !m_table->isEmpty()) {
            m_rows << current();
            m_rows += read(at, false, StretchRows);
            // Both reads start from the same bookmark and leave that record out, so it is added
            // once by itself. With 10 rows before it and 64 after, the list holds 75 rows and the
            // record is row 10.
            const QList<Row> before = read(at, true, StretchRows);
            m_rows = before + m_rows;
            row = int(before.size());
            m_table->gotoBookmark(at);
        }
        endResetModel();
        return row;
    }

    Bookmark bookmarkAt(int row) const { return row >= 0 && row < m_rows.size() ? m_rows.at(row).bookmark : Bookmark {}; }
    bool startReached() const { return m_startReached; }

    // Rows before the first one shown; how many were read.
    int readBefore()
    {
        // Without a first row there is no bookmark to read backwards from.
        if (m_startReached || m_rows.isEmpty())
            return 0;
        QuietTable quiet(m_table);
        // Reading moves the table's cursor, so its place is noted here and taken up again before
        // the view hears of the new rows.
        const Bookmark stay = m_table->bookmark();
        const QList<Row> before = read(m_rows.first().bookmark, true, StretchRows);
        if (stay.isValid())
            m_table->gotoBookmark(stay);
        // The insert calls need a range of at least one row; here read() has found none and may
        // have marked the start as reached.
        if (before.isEmpty())
            return 0;
        // The range includes its last row: 64 rows read become rows 0 to 63, and the rows shown so
        // far move down by 64.
        beginInsertRows({}, 0, int(before.size()) - 1);
        m_rows = before + m_rows;
        endInsertRows();
        return int(before.size());
    }

    // The view asks this as it is scrolled to its end and then calls fetchMore, until read() has
    // met the last record.
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && !m_endReached; }
    void fetchMore(const QModelIndex& parent) override
    {
        if (parent.isValid() || m_endReached || m_rows.isEmpty())
            return;
        QuietTable quiet(m_table);
        const Bookmark stay = m_table->bookmark();
        const QList<Row> after = read(m_rows.last().bookmark, false, StretchRows);
        if (stay.isValid())
            m_table->gotoBookmark(stay);
        if (after.isEmpty())
            return;
        // New rows follow the last one: with 129 shown and 64 read, they become rows 129 to 192.
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + after.size()) - 1);
        m_rows += after;
        endInsertRows();
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_columns.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
            return {};
        const GridColumn& column = m_columns.at(index.column());
        if (role == Qt::TextAlignmentRole)
            return IsNumericField(column.type) ? int(Qt::AlignRight | Qt::AlignVCenter)
                                               : int(Qt::AlignLeft | Qt::AlignVCenter);
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        // The row keeps one value for each of the reader's fields, in current()'s order, and the
        // reader gets the column's value from them. Editing gets that value itself, display its
        // text.
        const QVariant value = m_reader.value(m_rows.at(index.row()).values, index.column());
        return role == Qt::EditRole ? value : QVariant(ColumnText(column, value));
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
            return m_columns.at(section).caption;
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    struct Row {
        QVariantList values;
        Bookmark bookmark;
    };

    // Takes the record the table is on. The values must follow the order of the reader's fields,
    // because data() hands them back to the reader as a plain list.
    Row current() const
    {
        Row row { .values = {}, .bookmark = m_table->bookmark() };
        for (const QString& field : m_reader.fields())
            row.values << m_table->value(field);
        return row;
    }

    // Up to count rows next to the record of from, in the order's direction; they come back in the
    // list's order. Meeting an end of the list marks it reached.
    QList<Row> read(const Bookmark& from, bool backwards, int count)
    {
        QList<Row> rows;
        // A record that can no longer be reached gives no rows and marks neither end.
        if (!m_table->gotoBookmark(from))
            return rows;
        while (rows.size() < count) {
            // The step comes before the row is taken, so the record of from is not among the rows.
            backwards ? m_table->prior() : m_table->next();
            if (backwards ? m_table->bof() : m_table->eof()) {
                (backwards ? m_startReached : m_endReached) = true;
                // The flag is set only on running into the end. If exactly 64 rows are left, a
                // read of 64 returns them all with the flag still false, and the next read finds
                // none and sets it.
                break;
            }
            rows << current();
        }
        // Walking back collects the nearest row first: from E it takes D, C, B, which is turned
        // into B, C, D.
        if (backwards)
            std::reverse(rows.begin(), rows.end());
        return rows;
    }

    Table* m_table;
    QList<GridColumn> m_columns;
    GridRowReader m_reader;
    // A gapless run of the table's order; its first and last bookmarks are where the next reads
    // begin.
    QList<Row> m_rows;
    bool m_startReached = false;
    bool m_endReached = false;
};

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
    // The buttons take no focus, so a click on one leaves it in the line editor and does not count
    // as leaving the cell.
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
    // The view gives the focus to the box as the cell's editor; the proxy passes it on to the line
    // editor.
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    connect(m_button, &QToolButton::clicked, this, [this] { listVisible() ? hideList() : showList(); });
    // Typing after a choice drops the chosen key, so that key() looks at the text again.
    connect(m_edit, &QLineEdit::textEdited, this, [this] { m_chosenKey = QVariant(); });

    // The pop-up is a child of the box: it is destroyed with it, and Qt's delegate does not take
    // focus moving to the editor's child as leaving the cell.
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
    // showList() works out the pop-up's height from this one row height, so the rows must not be
    // sized singly.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    popupLayout->addWidget(m_view);
    m_model = new GridModel(m_lookup->list, m_lookup->columns, this);
    showModel(m_model);
    m_view->installEventFilter(this);
    // The bar arriving at its top is the sign to read earlier rows; rows past the bottom come
    // through the model's fetchMore.
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value == m_view->verticalScrollBar()->minimum())
            readBeforeStretch();
    });
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex& index) { chooseRow(index.row()); });
}

GridLookupEdit::~GridLookupEdit() = default;

// Setting the text clears the line editor's modified flag, and the chosen key goes too, so
// modified() is false until the user types or chooses.
void GridLookupEdit::setText(const QString& text)
{
    m_edit->setText(text);
    m_chosenKey = QVariant();
}

bool GridLookupEdit::modified() const
{
    // A choice sets the text by code, which leaves the modified flag false; the chosen key has to
    // count as a change as well.
    return m_edit->isModified() || m_chosenKey.isValid();
}

QString GridLookupEdit::text() const
{
    return m_edit->text();
}

QVariant GridLookupEdit::key() const
{
    const QString text = m_edit->text().trimmed();
    // The chosen row's own key comes first, without a look-up, as several rows may share one text.
    if (m_chosenKey.isValid() && text == m_chosenText)
        return m_chosenKey;
    // When the text is the key, it is returned unchecked, even if no row has it; setModelData()
    // therefore asks listHas() separately.
    if (m_lookup->textField.compare(m_lookup->keyField, Qt::CaseInsensitive) == 0)
        return text;
    CursorSource* list = m_lookup->list;
    // A prefix search may rest on a longer text, such as "ABC" for a typed "AB", so the whole text
    // is compared. The list's cursor stays on the row found, from which the key is then read.
    if (!list || text.isEmpty() || !list->locatePrefix(m_lookup->textField, text)
        || list->value(m_lookup->textField).toString() != text)
        return QVariant();
    return list->value(m_lookup->keyField);
}

// Unless the text is that of the chosen row, this moves the list's cursor.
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

void GridLookupEdit::showModel(QAbstractItemModel* model)
{
    if (m_view->model() == model)
        return;
    // A newly set model makes the header lay out its columns afresh, so the lookup's widths are
    // applied after it.
    m_view->setModel(model);
    for (int c = 0; c < m_lookup->columns.size(); ++c)
        m_view->horizontalHeader()->resizeSection(c, m_lookup->columns.at(c).width);
}

void GridLookupEdit::readBeforeStretch()
{
    // While the list is being filled and placed the bar's moves mean no scrolling by the user, and
    // a list shown whole has no earlier rows to read.
    if (m_opening || !m_stretch || m_view->model() != m_stretch || m_stretch->startReached())
        return;
    // The rows read go above those shown, which stay where they are on the screen.
    const int added = m_stretch->readBefore();
    // Where the bar counts rows, 64 rows read at value 0 move it to 64. It is then off its top,
    // and coming back there triggers the next read.
    if (added > 0)
        m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value() + added);
}

void GridLookupEdit::showList()
{
    CursorSource* list = m_lookup->list;
    if (!list)
        return;
    const QString text = m_edit->text().trimmed();
    // A long list of a table (as the model last counted it) is shown from the record found onwards and
    // backwards; a short one, or one of another cursor, whole, numbered from its count.
    auto* tableList = qobject_cast<TableCursorSource*>(list);
    Table* table = tableList ? tableList->table() : nullptr;
    // The limit itself still counts as short: 1000 rows are shown whole, 1001 as a stretch.
    const bool stretch = table && table->active() && m_model->rowCount() > LongList;
    qint64 row = -1;
    if (stretch) {
        // The record must be found before start(), which reads around the table's current record.
        if (!text.isEmpty())
            list->locatePrefix(m_lookup->textField, text);
        // Made once for the box; start() refills it at each opening.
        if (!m_stretch)
            m_stretch = new LookupStretch(table, m_lookup->columns, this);
        // Resetting and placing the rows moves the scroll bar, which would otherwise set off
        // readBeforeStretch().
        m_opening = true;
        row = m_stretch->start();
        showModel(m_stretch);
    } else {
        // The rows are reloaded first and the record located after, so that the row taken below
        // belongs to the list as shown.
        m_model->reload();
        showModel(m_model);
        if (!text.isEmpty())
            list->locatePrefix(m_lookup->textField, text);
    }
    QAbstractItemModel* model = m_view->model();
    const int width = m_lookup->dropDownWidth > 0 ? m_lookup->dropDownWidth : this->width();
    // An empty list still gets the height of one row, and a long one scrolls within twelve.
    const int rows = std::clamp(model->rowCount(), 1, 12);
    const int height = m_view->horizontalHeader()->sizeHint().height()
        + rows * m_view->verticalHeader()->defaultSectionSize() + 4;
    QPoint at = mapToGlobal(QPoint(0, this->height()));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // When the list would pass the bottom of the screen it opens upwards, its lower edge at
        // the top of the box.
        if (at.y() + height > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - height);
        // On a screen running from 0 to 1919, a list 300 wide asked for at 1800 is moved to 1619.
        // The inner max keeps the bounds in order for a list wider than the screen, which starts
        // at the left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width)));
    }
    m_popup->setGeometry(QRect(at, QSize(width, height)));
    m_popup->show();
    // A whole list is numbered as its cursor is; a stretch has its own row from start().
    if (!stretch)
        row = list->currentRow();
    // Without a current row in range, the list opens with nothing selected here.
    if (row >= 0 && row < model->rowCount()) {
        const QModelIndex index = model->index(int(row), 0);
        m_view->setCurrentIndex(index);
        // The found row comes to the top where enough rows follow it, so the rows beginning with
        // the typed text are read downwards.
        m_view->scrollTo(index, QAbstractItemView::PositionAtTop);
    }
    // Cleared only after the placing, so that from here on the bar's moves are the user's.
    m_opening = false;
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
    // Enter in a list without a current row arrives here as row -1.
    if (!list || row < 0 || row >= m_view->model()->rowCount())
        return;
    // A stretch's row number is only its place in the stretch: row 64 may be the table's 3000th
    // record. It is reached by its bookmark, while a whole list goes by number.
    if (m_view->model() == m_stretch)
        list->gotoBookmark(m_stretch->bookmarkAt(row));
    else
        list->moveToRow(row);
    m_chosenKey = list->value(m_lookup->keyField);
    m_chosenText = list->value(m_lookup->textField).toString().trimmed();
    // The line editor is set directly, because the box's own setText() would drop the key just
    // chosen.
    m_edit->setText(m_chosenText);
    hideList();
    // Emitted last, since the delegate answers by committing the box, which reads its key and
    // text.
    Q_EMIT chosen();
}

bool GridLookupEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_edit) {
        // Down alone is left to the line editor and the view; only with Alt does it open the list.
        if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
            showList();
            return true;
        }
    } else if (watched == m_view) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            chooseRow(m_view->currentIndex().row());
            return true;
        }
        // Escape closes just the list; the box stays open with its text as it was.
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
    // The box has no line editor to watch, so it filters its own keys and the picture's in one
    // place.
    installEventFilter(this);
    // The cast drops showPicture()'s result, as both branches must be of type void.
    connect(m_button, &QToolButton::clicked, this, [this] { pictureVisible() ? hidePicture() : void(showPicture()); });
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::Box);
    auto* popupLayout = new QVBoxLayout(m_popup);
    popupLayout->setContentsMargins(1, 1, 1, 1);
    m_picture = new QLabel(m_popup);
    m_picture->setAlignment(Qt::AlignCenter);
    // The label must be able to take the focus, or Enter and Escape would not reach the filter.
    m_picture->setFocusPolicy(Qt::StrongFocus);
    m_picture->installEventFilter(this);
    popupLayout->addWidget(m_picture);
}

bool GridPictureEdit::showPicture()
{
    if (m_fileName.isEmpty()) {
        // closed() is sent even though nothing opened, because it is what makes the delegate end
        // the cell's editor.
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
    // Only larger pictures are scaled, keeping their proportions: 640 by 240 becomes 320 by 120,
    // while 100 by 80 stays as it is.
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
    // A pop-up already hidden sends no second closed().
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
    // The column's settings come from GridModel, so an index of another model gets no editor.
    const auto* model = qobject_cast<const GridModel*>(index.model());
    if (!model)
        return nullptr;
    const GridColumn& column = model->columns().at(index.column());
    if (column.pictureFile) {
        auto* picture = new GridPictureEdit(column.pictureFile(index.row()), parent);
        // createEditor() is const, but emitting the delegate's signals needs a non-const object.
        auto* self = const_cast<GridCellDelegate*>(this);
        // Closing the picture ends the editor without storing anything or moving to another cell.
        connect(picture, &GridPictureEdit::closed, self,
                [self, picture] { Q_EMIT self->closeEditor(picture, QAbstractItemDelegate::NoHint); });
        return picture;
    }
    if (column.lookup) {
        auto* box = new GridLookupEdit(column.lookup, column, parent);
        auto* self = const_cast<GridCellDelegate*>(this);
        // A choice is committed at once, and the box stays open as the cell's editor.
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
    // A currency cell is edited in the form it is displayed in; other types start from the text of
    // their edit value.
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
        // key() may return a typed text that no row has, so the list is asked before the key is
        // used. The handler is called only for a text that is not empty and not in the list.
        if (!box->text().trimmed().isEmpty() && box->lookup().onUnknownText && !box->listHas(box->text().trimmed())) {
            key = box->lookup().onUnknownText(box->text().trimmed(), *box);
            if (!key.isValid()) {
                // Emptying the box also clears its modified state, so a second commit, as when the
                // focus leaves, stops at the check above and does not ask again.
                box->setText(QString());
                return;
            }
            // The box now shows the key the handler gave and counts as unmodified, so the handler
            // is not run again for the same text.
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
            // The commit comes before the close, which gives up the editor holding the value.
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::EditNextItem);
            return true;
        case Qt::Key_Backtab:
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::EditPreviousItem);
            return true;
        // There is no commit here, so what was typed is dropped; a choice from the list has
        // already been stored.
        case Qt::Key_Escape:
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            return true;
        default:
            break;
        }
    }
    // The base filter gets the box in place of its line editor, so that what it commits or closes
    // is the cell's editor.
    return QStyledItemDelegate::eventFilter(editor ? editor : object, event);
}
