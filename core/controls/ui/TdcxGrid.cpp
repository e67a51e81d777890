// The program's grid (rules in the header).
#include "TdcxGrid.h"

#include "CellText.h"
#include "Dialogs.h"
#include "GridCellEditors.h"
#include "Exceptions.h"
#include "GridFilter.h"
#include "IniFile.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <limits>
#include <utility>

namespace {

// Ties a table view to a cursor: setSource builds a GridModel over it, and from then on the two
// positions follow each other. followSource takes the cursor's record to the view, currentChanged
// takes the user's row to the cursor, and m_following keeps one from answering the other. Changed
// cells are stored by a queued postEdits, and typed keys go to m_search. Several steps wait for
// the next turn of the event loop so that the view can finish its own work first, and a deferred
// row count waits for the first paint.
QString errorCaption()
{
    return QCoreApplication::translate("Kvel", "Error");
}

// Holds the wait cursor for a scope, also when an exception leaves it. Qt stacks override cursors,
// so a copy would take one off too many.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

} // namespace

// Starts as a read-only list of whole rows; setCellEditing changes that. The footer is a child of
// the grid and not of the viewport, so it does not scroll by itself: each column resize, column
// move and horizontal scroll has to call placeFooter.
TdcxGrid::TdcxGrid(QWidget* parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int logical) {
        if (m_filterActive)
            askColumnFilter(logical);
    });
    m_footer = new QWidget(this);
    m_footer->hide();
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &TdcxGrid::placeFooter);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &TdcxGrid::placeFooter);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TdcxGrid::placeFooter);
    m_askSaveFile = [this](const QString& proposed, const QString& filter, const QString&) {
        return QFileDialog::getSaveFileName(this, QString(), proposed, filter);
    };
    buildMenu();
}

TdcxGrid::~TdcxGrid() = default;

// Qt flips a checkable action when it is clicked, so the check marks are not the state. Commands
// go by the grid's own members, and the marks are set from them before each showing.
void TdcxGrid::buildMenu()
{
    m_menu = new QMenu(this);
    auto add = [this](const QString& caption, int tag, bool checkable) {
        QAction* action = m_menu->addAction(caption);
        action->setData(tag);
        action->setCheckable(checkable);
        connect(action, &QAction::triggered, this, [this, tag] { runMenuCommand(tag); });
    };
    add(tr("Load All Records"), LoadAllTag, true);
    add(tr("Column Filtering"), FilterTag, true);
    add(tr("Lock Column View"), LockTag, true);
    add(tr("Reset Columns Defaults"), ResetTag, false);
    // Without data the separator would read as 0 in updateMenuChecks and could be taken for a tag.
    m_menu->addSeparator()->setData(std::numeric_limits<int>::max());
    add(tr("Export to Text File"), TextTag, false);
    add(tr("Export to Excel File"), ExcelTag, false);
    add(tr("Export to HTML File"), HtmlTag, false);
    connect(m_menu, &QMenu::aboutToShow, this, &TdcxGrid::updateMenuChecks);
}

void TdcxGrid::updateMenuChecks()
{
    for (QAction* action : m_menu->actions()) {
        switch (action->data().toInt()) {
        case LoadAllTag:
            action->setChecked(m_allLoaded);
            break;
        case FilterTag:
            action->setChecked(m_filterActive);
            break;
        case LockTag:
            action->setChecked(m_locked);
            break;
        default:
            break;
        }
    }
}

void TdcxGrid::runMenuCommand(int tag)
{
    switch (tag) {
    case LoadAllTag:
        setAllLoaded(!m_allLoaded);
        break;
    case FilterTag:
        setFilterActive(!m_filterActive);
        break;
    case LockTag:
        setLocked(!m_locked);
        break;
    case ResetTag:
        resetColumns();
        break;
    case TextTag:
    case ExcelTag:
    case HtmlTag:
        exportTo(tag);
        break;
    default:
        break;
    }
}

// The rule is kept here too, because setSource makes a new model each time and has to hand it over
// again.
void TdcxGrid::setRowColours(const QStringList& fields, RowColourRule rule)
{
    m_rowColourFields = fields;
    m_rowColourRule = std::move(rule);
    if (m_model)
        m_model->setRowColours(m_rowColourFields, m_rowColourRule);
}

// Replaces the model in a fixed order. The new one gets the grid's settings before the view sees
// it; the old model and its selection model, which setModel does not delete, go only once the view
// has let go of them. Widths follow setModel, since only then does the header have the new
// sections.
void TdcxGrid::setSource(CursorSource* source, const QList<GridColumn>& columns)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    GridModel* old = m_model;
    QItemSelectionModel* oldSelection = selectionModel();
    m_model = new GridModel(source, columns, this);
    connect(m_model, &GridModel::failed, this, &TdcxGrid::showFailure);
    m_model->setSortingAllowed(m_allLoaded);
    m_model->setEditable(m_cellEditing);
    m_model->setCountDeferred(m_countDeferred);
    // The grid is never taller than its window, whose height is current even while the grid waits
    // on a page not shown yet.
    m_model->setScreenRows([this] {
        const int rowHeight = std::max(verticalHeader()->defaultSectionSize(), 1);
        // Two rows more than fit: a window 660 pixels high with rows of 22 gives 30 + 2 = 32.
        return std::max(window()->height(), viewport()->height()) / rowHeight + 2;
    });
    if (m_rowColourRule)
        m_model->setRowColours(m_rowColourFields, m_rowColourRule);
    setModel(m_model);
    delete oldSelection;
    delete old;
    for (int c = 0; c < columns.size(); ++c)
        horizontalHeader()->resizeSection(c, columns.at(c).width);
    m_search.setSource(source);
    m_search.setKeyField(columns.isEmpty() ? QString() : columns.first().field);
    m_search.setAllLoaded(m_allLoaded);
    if (source)
        connect(source, &CursorSource::recordChanged, this, &TdcxGrid::followSource);
    // Connected after setModel, so that the view has dealt with the reset, which drops the current
    // cell, before followSource sets it again.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TdcxGrid::followSource);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TdcxGrid::placeFooter);
    connect(m_model, &GridModel::rowsCounted, this, [this] {
        if (!currentIndex().isValid())
            return;
        // The scroll bar takes its new size first, so that the current row can be brought in sight.
        executeDelayedItemsLayout();
        scrollTo(currentIndex());
    });

    qDeleteAll(m_footerCells);
    m_footerCells.clear();
    // One label for each column in the model's order, not the order on screen; placeFooter and
    // footerText go by that number.
    for (int c = 0; c < columns.size(); ++c) {
        auto* cell = new QLabel(m_footer);
        cell->setAlignment(
            IsNumericField(columns.at(c).type) ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        cell->setFrameShape(QFrame::Panel);
        cell->setFrameShadow(QFrame::Sunken);
        m_footerCells << cell;
    }
    // Taken for the first source only, before a stored layout can be applied, since applyLayout
    // does nothing without a model. resetColumns goes back to it.
    if (!m_layoutSaved) {
        m_defaultLayout = currentLayout();
        m_layoutSaved = true;
    }
    followSource();
}

// Brings the view to the cursor. A pending row, one being inserted, goes before the cursor's
// record; a record not among the rows changes nothing. m_followedPending notes that the new row
// has been entered, so that while cells are edited only the first call for it starts at the first
// column and later ones keep the user's cell.
void TdcxGrid::followSource()
{
    if (!m_source || !m_model || m_following)
        return;
    // A row that has just been appended is entered on its first cell.
    const bool newRow = m_model->pendingRow() >= 0 && !m_followedPending;
    m_followedPending = m_model->pendingRow() >= 0;
    qint64 row = m_model->pendingRow();
    if (row < 0) {
        try {
            row = m_model->rowOfCurrent();
        } catch (const Exception& e) {
            showFailure(e.message());
            return;
        }
    }
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Setting the current cell calls currentChanged, which would otherwise move the cursor in
    // answer to the cursor.
    m_following = true;
    // A reload of the rows loses the current cell; the column it was in stays current.
    int column = currentIndex().isValid() ? currentIndex().column()
        : m_currentColumn >= 0 && m_currentColumn < m_model->columnCount() ? m_currentColumn
                                                                          : horizontalHeader()->logicalIndex(0);
    if (m_cellEditing)
        column = focusableColumn(newRow ? horizontalHeader()->logicalIndex(0) : column, 1, row);
    const QModelIndex index = m_model->index(int(row), std::max(column, 0));
    setCurrentIndex(index);
    scrollTo(index);
    m_following = false;
}

// Takes the user's move to another row to the cursor. A move within a row, or one made by
// followSource, only notes the column and opens the editor. Leaving a pending row first posts it
// and cancels it if it is still being inserted, and only then moves the cursor.
void TdcxGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid())
        m_currentColumn = current.column();
    if (m_cellEditing && current.isValid())
        QTimer::singleShot(0, this, &TdcxGrid::showEditor);
    if (m_following || !m_source || !current.isValid() || current.row() == previous.row())
        return;
    const bool leavingPending = m_cellEditing && previous.isValid() && previous.row() == m_model->pendingRow();
    if (current.row() == m_model->pendingRow())
        return;
    try {
        if (leavingPending) {
            // A new row that cannot be stored is given up when the user leaves it.
            postEdits();
            if (m_source->isInserting())
                m_source->cancel();
        }
        // Rows shown before they were counted are numbered once they are.
        const qint64 row = m_model->sourceRow(current.row());
        if (row >= 0 && (m_source->currentRow() != row || m_source->isInserting())) {
            // Up during the move, so that a recordChanged it brings does not run followSource
            // halfway; afterScroll runs with it down again.
            m_following = true;
            m_source->moveToRow(row);
            m_following = false;
            m_source->afterScroll();
        }
    } catch (const EAbort&) {
        // The window kept its record (an edit it could not settle): the selection goes back to it.
        m_following = false;
        QTimer::singleShot(0, this, [this] { followSource(); });
    } catch (const Exception& e) {
        m_following = false;
        ShowDialog(errorCaption(), QStringLiteral("H"), e.message(), QString());
    }
}

// Switches between picking rows and editing cells. The view's own delegate is put aside on first
// use, so that switching back finds it. A model made later gets the flag in setSource.
void TdcxGrid::setCellEditing(bool on)
{
    if (m_cellEditing == on)
        return;
    m_cellEditing = on;
    if (!m_cellDelegate) {
        m_plainDelegate = itemDelegate();
        m_cellDelegate = new GridCellDelegate(this);
    }
    setItemDelegate(on ? m_cellDelegate : m_plainDelegate);
    setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    setEditTriggers(on ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    if (m_model)
        m_model->setEditable(on);
}

// Looks along the columns as they stand on screen, from the place of from in the direction of
// step, and gives the logical number of the first visible one that can be entered in the row, or
// -1. A row of -2 means the current one. With A, B and C on screen and B not to be entered, a
// search from B gives C for step 1 and A for step -1.
int TdcxGrid::focusableColumn(int from, int step, qint64 row) const
{
    if (!m_model)
        return from;
    if (row == -2)
        row = currentIndex().isValid() ? currentIndex().row() : -1;
    const QHeaderView* header = horizontalHeader();
    const int count = header->count();
    for (int v = std::clamp(header->visualIndex(from), 0, count - 1); v >= 0 && v < count; v += step) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical) && m_model->columns().at(logical).focusableIn(row))
            return logical;
    }
    return -1;
}

// Runs a turn after the cell changed, so it looks at the current cell afresh: by then editing may
// be off, the cell gone or an editor open.
void TdcxGrid::showEditor()
{
    const QModelIndex current = currentIndex();
    if (!m_cellEditing || !current.isValid() || state() == QAbstractItemView::EditingState)
        return;
    if (m_model->flags(current) & Qt::ItemIsEditable)
        edit(current);
}

// A failure is shown or passed over but not returned, so a caller that must know asks the source
// afterwards, as currentChanged does with isInserting.
void TdcxGrid::postEdits()
{
    if (!m_source || !m_source->isEditing())
        return;
    try {
        m_source->post();
    } catch (const EAbort&) {
        // Refused quietly (the window has said why, or there is nothing to store yet).
    } catch (const Exception& e) {
        ShowDialog(errorCaption(), QStringLiteral("H"), e.message(), QString());
    }
}

// Appends through the source, then goes to the first cell of the new row that can be entered. The
// model is read again only if it has no pending row by then. A row already being inserted is left
// as it is.
void TdcxGrid::appendRow()
{
    if (!m_source || !m_model || !m_source->canEdit())
        return;
    try {
        if (m_source->isInserting())
            return;
        m_source->append();
    } catch (const EAbort&) {
        return;
    } catch (const Exception& e) {
        ShowDialog(errorCaption(), QStringLiteral("H"), e.message(), QString());
        return;
    }
    if (m_model->pendingRow() < 0)
        m_model->reload();
    const int column = focusableColumn(horizontalHeader()->logicalIndex(0), 1, m_model->pendingRow());
    if (m_model->pendingRow() >= 0 && column >= 0) {
        m_following = true;
        setCurrentIndex(m_model->index(m_model->pendingRow(), column));
        m_following = false;
    }
    // The grid takes the focus unless it has it already (its cell's editor keeps it).
    if (!hasFocus() && !isAncestorOf(QApplication::focusWidget()))
        setFocus();
}

// Goes to the next cell on the right that can be entered, then to the next row, and after the last
// row to a new one.
void TdcxGrid::moveToNextCell()
{
    const QModelIndex current = currentIndex();
    if (!m_model || !current.isValid())
        return;
    const int next = focusableColumn(horizontalHeader()->logicalIndex(horizontalHeader()->visualIndex(current.column()) + 1), 1);
    // Past the last column the search starts over: from place 4 in a grid of 5, logicalIndex(5) is
    // -1, which focusableColumn clamps to place 0. A result that is not further right therefore
    // means that the row is done.
    if (next >= 0 && horizontalHeader()->visualIndex(next) > horizontalHeader()->visualIndex(current.column())) {
        setCurrentIndex(m_model->index(current.row(), next));
        return;
    }
    if (current.row() + 1 < m_model->rowCount()) {
        setCurrentIndex(m_model->index(current.row() + 1, focusableColumn(horizontalHeader()->logicalIndex(0), 1, current.row() + 1)));
        return;
    }
    appendRow();
}

// The model's editCount before and after the commit tells whether the editor changed anything. An
// exception while the value is written ends here and queues no post.
void TdcxGrid::commitData(QWidget* editor)
{
    const int edits = m_model ? m_model->editCount() : 0;
    try {
        QTableView::commitData(editor);
    } catch (const EAbort&) {
        return;
    } catch (const Exception& e) {
        ShowDialog(errorCaption(), QStringLiteral("H"), e.message(), QString());
        return;
    }
    // Every change is stored at once, once the editor has let go (one post for the changes of one turn);
    // an editor that changed nothing stores nothing.
    if (m_model && m_model->editCount() != edits && !m_postQueued) {
        m_postQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_postQueued = false;
            postEdits();
        });
    }
}

// Two endings differ from the view's own while cells are edited. The step to the next cell is left
// to moveToNextCell, which skips cells that cannot be entered and may append a row; NoHint keeps
// the view from stepping too. Giving up an edit in a row being inserted cancels the whole row.
void TdcxGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (hint == QAbstractItemDelegate::EditNextItem && m_cellEditing) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        QTimer::singleShot(0, this, &TdcxGrid::moveToNextCell);
        return;
    }
    if (hint == QAbstractItemDelegate::RevertModelCache && m_cellEditing && m_source && m_source->isInserting()) {
        QTableView::closeEditor(editor, hint);
        m_source->cancel();
        return;
    }
    QTableView::closeEditor(editor, hint);
}

// Moves to the side skip columns that are hidden or cannot be entered, and stay on the current
// cell when there is no other. The edge is checked before focusableColumn is asked, which would
// clamp a place beyond it to the first column.
QModelIndex TdcxGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    if (!m_cellEditing || !m_model || !current.isValid())
        return QTableView::moveCursor(cursorAction, modifiers);
    const QHeaderView* header = horizontalHeader();
    const int visual = header->visualIndex(current.column());
    switch (cursorAction) {
    case MoveRight:
    case MoveNext: {
        const int next = visual + 1 < header->count() ? focusableColumn(header->logicalIndex(visual + 1), 1) : -1;
        return next >= 0 ? m_model->index(current.row(), next) : current;
    }
    case MoveLeft:
    case MovePrevious: {
        const int previous = visual > 0 ? focusableColumn(header->logicalIndex(visual - 1), -1) : -1;
        return previous >= 0 ? m_model->index(current.row(), previous) : current;
    }
    default:
        return QTableView::moveCursor(cursorAction, modifiers);
    }
}

bool TdcxGrid::focusNextPrevChild(bool next)
{
    // An editor let go while the rows are read again hands the focus back without a current cell; the
    // focus stays in the grid, whose cursor then says where it is (a Tab here would move to the first
    // cell and take the cursor there).
    if (m_cellEditing && !currentIndex().isValid()) {
        setFocus();
        return true;
    }
    return QTableView::focusNextPrevChild(next);
}

void TdcxGrid::focusInEvent(QFocusEvent* event)
{
    // After a reload of the rows the focus can come back (from an editor let go) before the current
    // cell is set again; it is set from the cursor first, so that the view does not pick its first cell.
    if (m_model && !currentIndex().isValid())
        followSource();
    QTableView::focusInEvent(event);
    Q_EMIT entered();
}

void TdcxGrid::endSearch()
{
    m_search.clear();
    if (m_statusPanel)
        m_statusPanel->clear();
}

void TdcxGrid::showSearch()
{
    if (m_statusPanel)
        m_statusPanel->setText(m_search.statusText());
}

// A text counts when its first character is above 31 and neither Ctrl nor Alt is held: "a" (97)
// searches, Tab (9) and Escape (27) do not. While cells are edited no key searches.
bool TdcxGrid::isSearchKey(const QKeyEvent* event) const
{
    return !m_cellEditing
        && (event->key() == Qt::Key_Backspace
            || (!event->text().isEmpty() && event->text().at(0).unicode() > 31
                && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))));
}

// With cell editing on, keys move between cells and append or cancel rows. Otherwise Enter counts
// as a double click, navigation ends the type-ahead, and search keys move the cursor through
// m_search. For those a landing is begun, the keys are tried with following switched off, and only
// then are the rows shown and the current row set.
void TdcxGrid::keyPressEvent(QKeyEvent* event)
{
    // A search key lands afresh: a count put off for a landing before is not needed any more.
    if (!isSearchKey(event))
        finishCount();
    const int key = event->key();
    if (m_cellEditing) {
        // Rows are appended after the last one only, and deleted by the window's own means.
        if (key == Qt::Key_Insert || (key == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)))
            return;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            moveToNextCell();
            return;
        }
        if (key == Qt::Key_Escape && m_source && m_source->isInserting()) {
            m_source->cancel();
            return;
        }
        if (key == Qt::Key_Down && currentIndex().row() == m_model->rowCount() - 1) {
            if (m_model->pendingRow() < 0)
                appendRow();
            return;
        }
        QTableView::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Q_EMIT doubleClicked(currentIndex());
        return;
    }
    if (isNavigationKey(key)) {
        endSearch();
        QTableView::keyPressEvent(event);
        return;
    }
    if (!isSearchKey(event)) {
        QTableView::keyPressEvent(event);
        return;
    }
    bool taken = false;
    // The grid follows the record found once the search has ended, not each record it passes.
    const bool following = std::exchange(m_following, true);
    const Bookmark before = m_source ? m_source->bookmark() : Bookmark {};
    if (m_model)
        m_model->beginLanding();
    try {
        if (key == Qt::Key_Backspace) {
            taken = m_search.backspace();
        } else {
            // Printable keys never reach the view's own search (keyboardSearch reads rows one by one).
            for (QChar ch : event->text())
                taken = m_search.typeChar(ch) || taken;
        }
    } catch (const EAbort&) {
        // Goes on below instead of returning, so that the landing begun is ended and m_following
        // put back.
        endSearch();
    } catch (const Exception& e) {
        endSearch();
        m_following = following;
        if (m_model)
            m_model->showLanding(false);
        finishCount();
        followSource();
        ShowDialog(errorCaption(), QStringLiteral("H"), e.message(), QString());
        event->accept();
        return;
    }
    m_following = following;
    // A visible grid shows the rows about the record found first and numbers them after its first
    // paint; a hidden one has no screen to show, and numbers the record at once.
    const bool moved = m_source && m_source->bookmark().rowId != before.rowId;
    // The count stays open only when showLanding took the landing and the grid is visible, for
    // then paintEvent sees to it; otherwise it is done now, before followSource looks for the row.
    if (m_model && (!m_model->showLanding(moved && isVisible()) || !isVisible()))
        finishCount();
    followSource();
    if (taken)
        showSearch();
    event->accept();
}

void TdcxGrid::keyboardSearch(const QString&)
{
    // The type-ahead looks keys up in the database; the view's own search would read every row.
}

void TdcxGrid::mousePressEvent(QMouseEvent* event)
{
    endSearch();
    finishCount();
    QTableView::mousePressEvent(event);
}

void TdcxGrid::wheelEvent(QWheelEvent* event)
{
    finishCount();
    QTableView::wheelEvent(event);
}

void TdcxGrid::setCountDeferred(bool on)
{
    m_countDeferred = on;
    if (m_model) {
        m_model->setCountDeferred(on);
        if (!on)
            m_model->finishCount();
    }
}

// Clicks, the wheel, the menu and keys that do not search come here first, so that they act on
// rows already counted.
void TdcxGrid::finishCount()
{
    if (m_model && m_model->countPending())
        m_model->finishCount();
}

void TdcxGrid::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    // The first screen is up: the rows are counted next, unless they are read again before they have
    // been painted.
    if (!m_model || !m_model->countPending())
        return;
    // Noted at each paint, even with a count queued, so that the queued call compares with the
    // rows last painted. A reload after that makes the numbers differ, and the count waits for the
    // next paint.
    m_paintedReload = m_model->reloads();
    if (m_countQueued)
        return;
    m_countQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_countQueued = false;
        if (m_model && m_model->countPending() && m_model->reloads() == m_paintedReload)
            m_model->finishCount();
    });
}

void TdcxGrid::focusOutEvent(QFocusEvent* event)
{
    endSearch();
    QTableView::focusOutEvent(event);
}

void TdcxGrid::contextMenuEvent(QContextMenuEvent* event)
{
    finishCount();
    updateMenuChecks();
    m_menu->popup(event->globalPos());
}

void TdcxGrid::showFailure(const QString& message)
{
    // One failure shows once: what follows from it in the same turn (the footer and the current row
    // after a reload that failed) is not shown again.
    if (m_failureShown)
        return;
    m_failureShown = true;
    QTimer::singleShot(0, this, [this] { m_failureShown = false; });
    ShowDialog(errorCaption(), QStringLiteral("H"), message, QString());
}

void TdcxGrid::setAllLoaded(bool on)
{
    if (on == m_allLoaded || !m_model)
        return;
    try {
        loadAll(on);
    } catch (const Exception& e) {
        showFailure(e.message());
    }
}

// The sort indicator is cleared and the model told whether it may sort before setSortingEnabled,
// because Qt sorts by the indicated column the moment sorting is enabled. The footer comes up only
// if a column has a summary.
void TdcxGrid::loadAll(bool on)
{
    WaitCursor wait;
    m_allLoaded = on;
    m_search.setAllLoaded(on);
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_model->setSortingAllowed(on);
    setSortingEnabled(on);
    if (!on)
        m_model->reload();
    bool summaries = false;
    for (const GridColumn& c : m_model->columns())
        summaries = summaries || c.summary != FooterSummary::None;
    m_footer->setVisible((on || m_footerAlways) && summaries);
    updateGeometries();
    placeFooter();
}

// Switching on leaves the rows alone and only lets a double click on a header ask for a filter.
void TdcxGrid::setFilterActive(bool on)
{
    if (on == m_filterActive)
        return;
    m_filterActive = on;
    if (on || !m_model)
        return;
    // Switching filtering off shows every record again.
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it)
        m_model->setFilterText(it.key(), QString());
    m_filters.clear();
    if (m_source)
        m_source->setFilterExpression(QString());
}

// Joins the filters of the columns into one expression for the source. The work is done on a copy
// of m_filters, which replaces the original only once the source has taken the expression, so a
// failure leaves the stored filters and the model's texts as they were. Blank text removes the
// column's filter, and " Oslo " is kept as "Oslo".
void TdcxGrid::setColumnFilter(int column, const QString& text)
{
    if (!m_model || !m_source || column < 0 || column >= m_model->columnCount()
        || m_model->columns().at(column).dataField().isEmpty())
        return;
    QMap<int, QString> filters = m_filters;
    if (text.trimmed().isEmpty())
        filters.remove(column);
    else
        filters.insert(column, text.trimmed());
    QList<ColumnFilter> list;
    for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
        const GridColumn& c = m_model->columns().at(it.key());
        // A computed column filters on its stored field, read as that field is.
        const FieldType type = c.computed() ? m_source->fieldType(c.dataField()) : c.type;
        list << ColumnFilter { .field = c.dataField(), .type = type, .text = it.value() };
    }
    QString expression;
    try {
        expression = ColumnFilterExpression(list);
        m_source->setFilterExpression(expression);
    } catch (const Exception& e) {
        ShowDialog(errorCaption(), QStringLiteral("H"), e.message(), QString());
        return;
    }
    m_filters = filters;
    m_model->setFilterText(column, filters.value(column));
}

void TdcxGrid::askColumnFilter(int logical)
{
    if (!m_model || logical < 0 || logical >= m_model->columnCount() || m_model->columns().at(logical).dataField().isEmpty())
        return;
    QString text = m_filters.value(logical);
    const QString prompt = tr("Show the records whose %1 is:").arg(m_model->columns().at(logical).caption);
    if (InputDialog(tr("Column Filtering"), QStringLiteral("?"), prompt, text))
        setColumnFilter(logical, text);
}

void TdcxGrid::setLocked(bool on)
{
    m_locked = on;
    horizontalHeader()->setSectionsMovable(!on);
    horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Fixed : QHeaderView::Interactive);
}

// Lists the columns from left to right as shown. Qt gives a hidden section the size 0, so the
// width from its definition is taken instead: a hidden column defined with 80 is stored as 80 and
// not visible.
GridLayout TdcxGrid::currentLayout() const
{
    GridLayout layout { .columns = {}, .locked = m_locked };
    if (!m_model)
        return layout;
    const QHeaderView* header = horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        const GridColumn& c = m_model->columns().at(logical);
        const bool hidden = header->isSectionHidden(logical);
        layout.columns << ColumnLayout {
            .name = c.field, .width = hidden ? c.width : header->sectionSize(logical), .visible = !hidden
        };
    }
    return layout;
}

void TdcxGrid::applyLayout(const GridLayout& layout)
{
    if (!m_model)
        return;
    const GridLayout merged = MergeGridLayout(layout, currentLayout());
    QHeaderView* header = horizontalHeader();
    const bool movable = header->sectionsMovable();
    header->setSectionsMovable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    for (int v = 0; v < merged.columns.size(); ++v) {
        const ColumnLayout& column = merged.columns.at(v);
        const int logical = m_model->columnOf(column.name);
        if (logical < 0)
            continue;
        // Works from the left, so that a move into place v shifts only columns not yet settled.
        // From A B C to C A B, C moves to 0, and A and B are then in place already.
        header->moveSection(header->visualIndex(logical), v);
        header->setSectionHidden(logical, !column.visible);
        // A width of 0 leaves the column as it is. For a hidden column the header keeps the size
        // until it is shown again.
        if (column.width > 0)
            header->resizeSection(logical, column.width);
    }
    header->setSectionsMovable(movable);
    setLocked(layout.locked);
    placeFooter();
}

void TdcxGrid::resetColumns()
{
    applyLayout(m_defaultLayout);
}

void TdcxGrid::restoreLayout(const IniFile& ini, const QString& gridName)
{
    if (const auto layout = LoadGridLayout(ini, gridName))
        applyLayout(*layout);
}

void TdcxGrid::storeLayout(IniFile& ini, const QString& gridName) const
{
    SaveGridLayout(ini, gridName, currentLayout());
}

// isVisible would also be false while the grid itself is not on screen; isHidden tells only what
// was asked for the footer.
bool TdcxGrid::footerVisible() const
{
    return !m_footer->isHidden();
}

void TdcxGrid::setFooterVisible(bool on)
{
    m_footerAlways = on;
    m_footer->setVisible(on || m_allLoaded);
    updateGeometries();
    placeFooter();
}

QString TdcxGrid::footerText(int column) const
{
    return column >= 0 && column < m_footerCells.size() ? m_footerCells.at(column)->text() : QString();
}

// Keeps a strip free under the rows. The base class sets the margins for the headers first, and
// the bottom one is then replaced, not added to. New margins can resize the viewport and call this
// again, which m_placing stops. A font 16 pixels high gives a strip of 24.
void TdcxGrid::updateGeometries()
{
    QTableView::updateGeometries();
    if (m_placing || !m_footer || m_footer->isHidden())
        return;
    // Room for the footer below the rows.
    m_placing = true;
    const QMargins margins = viewportMargins();
    const int height = fontMetrics().height() + 8;
    setViewportMargins(margins.left(), margins.top(), margins.right(), height);
    const QRect area = viewport()->geometry();
    m_footer->setGeometry(area.left(), area.bottom() + 1, area.width(), height);
    m_placing = false;
}

// Puts each label under its column and reads its text from the model again. The positions come
// from the header and already allow for the horizontal scroll.
void TdcxGrid::placeFooter()
{
    if (!m_footer || m_footer->isHidden() || !m_model)
        return;
    const QHeaderView* header = horizontalHeader();
    for (int c = 0; c < m_footerCells.size(); ++c) {
        QLabel* cell = m_footerCells.at(c);
        const bool shown = !header->isSectionHidden(c);
        cell->setVisible(shown);
        if (!shown)
            continue;
        cell->setGeometry(header->sectionViewportPosition(c), 0, header->sectionSize(c), m_footer->height());
        cell->setText(m_model->footerText(c));
    }
}

QList<GridExportColumn> TdcxGrid::exportColumns() const
{
    QList<GridExportColumn> columns;
    const QHeaderView* header = horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (header->isSectionHidden(logical))
            continue;
        columns << m_model->columns().at(logical);
    }
    return columns;
}

// Writes from the source, with the visible columns in their order on screen. An empty file name
// means the user gave up, and a tag other than text or Excel is taken as HTML.
void TdcxGrid::exportTo(int tag)
{
    if (!m_source || !m_model)
        return;
    QString proposed, filter, extension;
    switch (tag) {
    case TextTag:
        proposed = QStringLiteral("Grid.txt");
        filter = tr("Text File") + QStringLiteral(" (*.txt)");
        extension = QStringLiteral("txt");
        break;
    case ExcelTag:
        proposed = QStringLiteral("Grid.xls");
        filter = tr("Excel File") + QStringLiteral(" (*.xls)");
        extension = QStringLiteral("xls");
        break;
    default:
        proposed = QStringLiteral("Grid.htm");
        filter = tr("html File") + QStringLiteral(" (*.htm)");
        extension = QStringLiteral("htm");
        break;
    }
    const QString fileName = m_askSaveFile(proposed, filter, extension);
    if (fileName.isEmpty())
        return;
    // Exactly the limit brings no question, and an answer other than No goes on.
    if (tag == ExcelTag && m_source->recordCount() > ExcelRecordLimit
        && ShowDialog(tr("Export to Excel File"), QStringLiteral("?"), ExcelOverflowMessage(m_source->recordCount()),
               tr("&Yes &No"))
            == QLatin1Char('N'))
        return;
    try {
        // Inside the try block, so that the normal cursor is back before the catch shows its
        // message.
        WaitCursor wait;
        const QList<GridExportColumn> columns = exportColumns();
        if (tag == TextTag)
            ExportGridToText(*m_source, columns, fileName);
        else if (tag == ExcelTag)
            ExportGridToExcel(*m_source, columns, fileName);
        else
            ExportGridToHtml(*m_source, columns, fileName);
    } catch (const Exception& e) {
        ShowDialog(errorCaption(), QStringLiteral("H"), e.message(), QString());
    }
}
