// The program's grid (rules in the header).
#include "TdcxGrid.h"

#include "CellText.h"
#include "Dialogs.h"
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

namespace {

QString errorCaption()
{
    return QCoreApplication::translate("Kvel", "Error");
}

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

void TdcxGrid::setRowColours(const QStringList& fields, RowColourRule rule)
{
    m_rowColourFields = fields;
    m_rowColourRule = std::move(rule);
    if (m_model)
        m_model->setRowColours(m_rowColourFields, m_rowColourRule);
}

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
    connect(m_model, &QAbstractItemModel::modelReset, this, &TdcxGrid::followSource);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TdcxGrid::placeFooter);

    qDeleteAll(m_footerCells);
    m_footerCells.clear();
    for (int c = 0; c < columns.size(); ++c) {
        auto* cell = new QLabel(m_footer);
        cell->setAlignment(
            IsNumericField(columns.at(c).type) ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        cell->setFrameShape(QFrame::Panel);
        cell->setFrameShadow(QFrame::Sunken);
        m_footerCells << cell;
    }
    if (!m_layoutSaved) {
        m_defaultLayout = currentLayout();
        m_layoutSaved = true;
    }
    followSource();
}

void TdcxGrid::followSource()
{
    if (!m_source || !m_model || m_following)
        return;
    qint64 row = -1;
    try {
        row = m_source->currentRow();
    } catch (const Exception& e) {
        showFailure(e.message());
        return;
    }
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_following = true;
    const int column = currentIndex().isValid() ? currentIndex().column() : horizontalHeader()->logicalIndex(0);
    const QModelIndex index = m_model->index(int(row), std::max(column, 0));
    setCurrentIndex(index);
    scrollTo(index);
    m_following = false;
}

void TdcxGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_following || !m_source || !current.isValid() || current.row() == previous.row())
        return;
    try {
        if (m_source->currentRow() != current.row()) {
            m_following = true;
            m_source->moveToRow(current.row());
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

void TdcxGrid::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Q_EMIT doubleClicked(currentIndex());
        return;
    }
    if (isNavigationKey(key)) {
        endSearch();
        QTableView::keyPressEvent(event);
        return;
    }
    bool taken = false;
    try {
        if (key == Qt::Key_Backspace) {
            taken = m_search.backspace();
        } else if (!event->text().isEmpty() && event->text().at(0).unicode() > 31
            && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Printable keys never reach the view's own search (keyboardSearch reads rows one by one).
            for (QChar ch : event->text())
                taken = m_search.typeChar(ch) || taken;
        } else {
            QTableView::keyPressEvent(event);
            return;
        }
    } catch (const EAbort&) {
        endSearch();
    } catch (const Exception& e) {
        endSearch();
        ShowDialog(errorCaption(), QStringLiteral("H"), e.message(), QString());
    }
    if (taken) {
        followSource();
        showSearch();
    }
    event->accept();
}

void TdcxGrid::keyboardSearch(const QString&)
{
    // The type-ahead looks keys up in the database; the view's own search would read every row.
}

void TdcxGrid::mousePressEvent(QMouseEvent* event)
{
    endSearch();
    QTableView::mousePressEvent(event);
}

void TdcxGrid::focusOutEvent(QFocusEvent* event)
{
    endSearch();
    QTableView::focusOutEvent(event);
}

void TdcxGrid::contextMenuEvent(QContextMenuEvent* event)
{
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
    m_footer->setVisible(on && summaries);
    updateGeometries();
    placeFooter();
}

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
        header->moveSection(header->visualIndex(logical), v);
        header->setSectionHidden(logical, !column.visible);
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

bool TdcxGrid::footerVisible() const
{
    return !m_footer->isHidden();
}

QString TdcxGrid::footerText(int column) const
{
    return column >= 0 && column < m_footerCells.size() ? m_footerCells.at(column)->text() : QString();
}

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
    if (tag == ExcelTag && m_source->recordCount() > ExcelRecordLimit
        && ShowDialog(tr("Export to Excel File"), QStringLiteral("?"), ExcelOverflowMessage(m_source->recordCount()),
               tr("&Yes &No"))
            == QLatin1Char('N'))
        return;
    try {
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
