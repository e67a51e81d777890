// The grid's paged model (rules in the header).
#include "GridModel.h"

#include "CellText.h"
#include "Currency.h"
#include "Exceptions.h"

#include <QLocale>
#include <QLoggingCategory>

#include <limits>
#include <utility>

Q_LOGGING_CATEGORY(lcGridModel, "kvel.controls.grid")

GridModel::GridModel(CursorSource* source, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_source(source)
    , m_columns(std::move(columns))
    , m_reader(m_columns)
    , m_readFields(m_reader.fields())
{
    m_rowCount = m_source ? m_source->recordCount() : 0;
    if (m_source) {
        connect(m_source, &CursorSource::changed, this, &GridModel::reload);
        // Rule 8: a cursor sent to the other end of its order before the count (a range set, then its
        // last record) is shown from that end.
        connect(m_source, &CursorSource::recordChanged, this, [this] {
            if (m_landing)
                return;
            // Rule 9: the rows about a record found are dropped once the cursor leaves it.
            if (m_countPending && m_middle && m_source && m_source->bookmark().rowId != m_endRecord.rowId) {
                reload();
                return;
            }
            if (m_countPending && m_source && m_source->bookmark().rowId != m_endRecord.rowId) {
                const CursorSource::End end = m_source->currentEnd();
                if ((end == CursorSource::End::Last) != m_fromEnd && end != CursorSource::End::Neither)
                    reload();
            }
        });
        // A record that begins or ends being inserted adds or takes away the row after the last.
        connect(m_source, &CursorSource::stateChanged, this, [this] {
            if (m_editable && m_source && m_source->isInserting() != m_pending)
                reload();
        });
    }
}

int GridModel::columnOf(const QString& field) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(std::min<qint64>(m_rowCount + (m_pending ? 1 : 0), std::numeric_limits<int>::max()));
}

int GridModel::pendingRow() const
{
    return m_pending ? int(m_rowCount) : -1;
}

void GridModel::setEditable(bool on)
{
    if (m_editable == on)
        return;
    m_editable = on;
    reload();
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    const GridColumn& column = m_columns.at(index.column());
    if (column.focusableIn(index.row()))
        flags |= Qt::ItemIsSelectable;
    if (m_editable && column.editable && m_source && m_source->canEdit())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const GridColumn& column = m_columns.at(index.column());
    const QString field = column.lookup ? column.lookup->lineField : column.field;
    if (!value.isValid())
        return false;
    if (index.row() != pendingRow() && m_source->currentRow() != index.row())
        m_source->moveToRow(index.row());
    // A cell left as it was changes nothing (the record is not put into edit for it).
    if (!m_source->isEditing() && index.row() != pendingRow() && m_source->value(field).toString() == value.toString())
        return true;
    m_source->setFieldValue(field, value);
    ++m_editCount;
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

const QList<QVariantList>& GridModel::page(qint64 number) const
{
    return m_pages.block(number, [&] {
        QList<QVariantList> rows;
        try {
            if (m_source)
                rows = m_source->readRows(number * PageRows, PageRows, m_readFields);
        } catch (const Exception& e) {
            // Painting cannot report; the rows stay blank and the reason goes to the log.
            qCWarning(lcGridModel) << "rows" << number * PageRows << "not read:" << e.message();
        }
        return rows;
    });
}

const QVariantList* GridModel::storedRow(int row) const
{
    if (m_countPending && m_fromEnd)
        return row >= 0 && row < m_tail.size() ? &m_tail.at(row) : nullptr;
    if (m_countPending && m_middle)
        return row >= 0 && row < m_window.size() ? &m_window.at(row) : nullptr;
    const QList<QVariantList>& rows = page(row / PageRows);
    const int at = row % PageRows;
    return at < rows.size() ? &rows.at(at) : nullptr;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return {};
    const GridColumn& column = m_columns.at(index.column());
    if (role == Qt::TextAlignmentRole)
        return IsNumericField(column.type) ? int(Qt::AlignRight | Qt::AlignVCenter)
                                           : int(Qt::AlignLeft | Qt::AlignVCenter);
    const bool colour = role == Qt::ForegroundRole || role == Qt::BackgroundRole;
    const bool check = column.checkBox && role == Qt::CheckStateRole;
    if (role != Qt::DisplayRole && role != Qt::EditRole && !(colour && m_rowColours) && !check)
        return {};
    QVariant value;
    // The record being edited or inserted shows what was typed; the others what is stored.
    const bool editedRow = m_editable && m_source && m_source->isEditing() && !m_source->isInserting()
        && m_source->currentRow() == index.row();
    if (m_source && (index.row() == pendingRow() || editedRow)) {
        if (colour)
            return {};
        if (column.computed()) {
            QVariantList sources;
            for (const QString& field : column.sourceFields)
                sources << m_source->value(field);
            value = column.compute(sources);
        } else {
            value = m_source->value(column.field);
        }
    } else {
        const QVariantList* row = storedRow(index.row());
        if (!row)
            return {};
        if (colour) {
            QVariantList values;
            for (const int i : m_colourAt)
                values << row->value(i);
            const std::optional<RowColours> colours = m_rowColours(values);
            if (!colours)
                return {};
            const QColor& c = role == Qt::ForegroundRole ? colours->text : colours->background;
            return c.isValid() ? QVariant(c) : QVariant();
        }
        value = m_reader.value(*row, index.column());
    }
    if (check)
        return value.toBool() ? Qt::Checked : Qt::Unchecked;
    if (column.checkBox && role == Qt::DisplayRole)
        return {};
    return role == Qt::EditRole ? value : QVariant(ColumnText(column, value));
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString filter = m_filterTexts.value(section);
    if (role == Qt::DisplayRole)
        return filter.isEmpty() ? m_columns.at(section).caption
                                : m_columns.at(section).caption + QStringLiteral(" (") + filter + QLatin1Char(')');
    if (role == Qt::ToolTipRole && !filter.isEmpty())
        return filter;
    return {};
}

bool GridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    m_columns[section].caption = value.toString();
    Q_EMIT headerDataChanged(Qt::Horizontal, section, section);
    return true;
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    if (!m_sortingAllowed || !m_source)
        return;
    QList<SortField> fields;
    if (column >= 0 && column < m_columns.size()) {
        const QString field = m_columns.at(column).dataField();
        if (field.isEmpty())
            return;
        fields << SortField { .field = field, .descending = order == Qt::DescendingOrder };
    }
    // The view asks for a column's order twice (its header's indicator, then the sort itself); every
    // reload counts and sums the whole table, so the order in force is not set again. Taking the sort
    // away (as "Load All Records" does) always reads the rows afresh.
    if (!fields.isEmpty() && fields == m_sortFields)
        return;
    const int reloads = m_reloads;
    try {
        m_source->setSortOrder(fields);
    } catch (const Exception& e) {
        Q_EMIT failed(e.message());
        return;
    }
    m_sortFields = fields;
    // A source that announces its new order has reloaded the model already.
    if (m_reloads == reloads)
        reload();
}

void GridModel::setSortingAllowed(bool on)
{
    if (m_sortingAllowed == on)
        return;
    m_sortingAllowed = on;
    if (!on && m_source) {
        m_source->setSortOrder({});
        m_sortFields.clear();
    }
}

QString GridModel::footerText(int column) const
{
    if (!m_source || column < 0 || column >= m_columns.size())
        return {};
    const auto cached = m_footerTexts.constFind(column);
    if (cached != m_footerTexts.cend())
        return cached.value();
    const GridColumn& c = m_columns.at(column);
    const QLocale locale;
    QString text;
    switch (c.summary) {
    case FooterSummary::None:
        break;
    case FooterSummary::Count:
    case FooterSummary::Sum:
        try {
            if (c.summary == FooterSummary::Count) {
                text = locale.toString(m_source->recordCount());
            } else if (!c.dataField().isEmpty()) {
                const Currency sum = m_source->columnSum(c.dataField());
                if (c.display)
                    text = c.display(c.type == FieldType::Currency ? QVariant::fromValue(sum) : QVariant(sum.toDouble()));
                else
                    text = c.type == FieldType::Currency || c.type == FieldType::Double ? sum.toString(2) : sum.toString(0);
            }
        } catch (const Exception& e) {
            // Shown empty until the next reload; the user is told once.
            m_footerTexts.insert(column, QString());
            Q_EMIT failed(e.message());
            return {};
        }
        break;
    }
    m_footerTexts.insert(column, text);
    return text;
}

void GridModel::setFilterText(int column, const QString& text)
{
    if (text.isEmpty())
        m_filterTexts.remove(column);
    else
        m_filterTexts.insert(column, text);
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void GridModel::setRowColours(const QStringList& fields, RowColourRule rule)
{
    m_readFields = m_reader.fields();
    m_colourAt.clear();
    m_rowColours = std::move(rule);
    if (m_rowColours) {
        for (const QString& f : fields) {
            qsizetype at = -1;
            for (qsizetype i = 0; i < m_readFields.size() && at < 0; ++i)
                if (m_readFields[i].compare(f, Qt::CaseInsensitive) == 0)
                    at = i;
            if (at < 0) {
                at = m_readFields.size();
                m_readFields << f;
            }
            m_colourAt << int(at);
        }
    }
    reload();
}

void GridModel::reload()
{
    ++m_reloads;
    QString failure;
    beginResetModel();
    m_pages.clear();
    m_footerTexts.clear();
    m_countPending = false;
    m_fromEnd = false;
    m_tail.clear();
    m_middle = false;
    m_window.clear();
    try {
        m_pending = m_editable && m_source && m_source->isInserting();
        if (!showUncounted())
            m_rowCount = m_source ? m_source->recordCount() : 0;
    } catch (const Exception& e) {
        m_rowCount = 0;
        m_pending = false;
        m_countPending = false;
        m_fromEnd = false;
        m_tail.clear();
        failure = e.message();
    }
    endResetModel();
    if (!failure.isEmpty())
        Q_EMIT failed(failure);
}

bool GridModel::showUncounted()
{
    if (!m_countDeferred || !m_source || m_editable || m_sortingAllowed || m_source->countKnown())
        return false;
    const CursorSource::End end = m_source->currentEnd();
    if (end == CursorSource::End::Neither)
        return false;
    // From the end, one screen is enough: those rows are shown alone until the count, after which the
    // rows are read by number. From the start they are the first page, kept as it is.
    const int screen = end == CursorSource::End::Last && m_screenRows ? m_screenRows() : 0;
    const int wanted = screen > 0 ? std::min(screen, int(PageRows)) : PageRows;
    QList<QVariantList> rows = end == CursorSource::End::First ? m_source->readRows(0, PageRows, m_readFields)
                                                                : m_source->readLastRows(wanted, m_readFields);
    m_rowCount = rows.size();
    if (rows.size() < wanted) {
        // Every row there is, whichever end it was read from.
        m_pages.block(0, [&] { return std::move(rows); });
        return true;
    }
    m_countPending = true;
    m_endRecord = m_source->bookmark();
    if (end == CursorSource::End::Last) {
        m_fromEnd = true;
        m_tail = std::move(rows);
    } else {
        m_pages.block(0, [&] { return std::move(rows); });
    }
    return true;
}

bool GridModel::showLanding(bool readRows)
{
    m_landing = false;
    if (!m_source)
        return false;
    const Bookmark at = m_source->bookmark();
    // The search came back to the record whose rows are shown.
    if (m_countPending && at.rowId == m_endRecord.rowId)
        return true;
    bool shown = false;
    try {
        shown = readRows && readLanding(at);
    } catch (const Exception& e) {
        // Numbered the usual way, which tells the user if the cursor still cannot read.
        qCWarning(lcGridModel) << "rows about the record found not read:" << e.message();
    }
    if (!shown && m_countPending)
        reload();
    return shown;
}

bool GridModel::readLanding(const Bookmark& at)
{
    if (!at.isValid() || m_editable || m_pending || m_source->isEditing() || m_source->currentRowKnown())
        return false;
    QList<QVariantList> before = m_source->readRowsBeside(PageRows, true, m_readFields);
    // Near the start the rows above are few: counting them costs no more than reading them.
    if (before.size() < PageRows)
        return false;
    const QList<QVariantList> after = m_source->readRowsBeside(PageRows, false, m_readFields);
    QVariantList here;
    here.reserve(m_readFields.size());
    for (const QString& field : std::as_const(m_readFields))
        here << m_source->value(field);
    beginResetModel();
    ++m_reloads;
    m_pages.clear();
    m_fromEnd = false;
    m_tail.clear();
    m_countPending = true;
    m_middle = true;
    m_endRecord = at;
    m_landedAt = int(before.size());
    m_window = std::move(before);
    m_window << here;
    m_window += after;
    m_rowCount = m_window.size();
    // The rows and the footer's sums are those of before: only where they are shown changed.
    endResetModel();
    return true;
}

void GridModel::finishCount()
{
    if (!m_countPending)
        return;
    if (m_middle) {
        finishLandingCount();
        return;
    }
    qint64 total = 0;
    try {
        total = m_source ? m_source->recordCount() : 0;
    } catch (const Exception& e) {
        // The rows read stay shown, as many as there were.
        m_countPending = false;
        if (m_fromEnd) {
            m_fromEnd = false;
            m_pages.clear();
            m_pages.block(0, [&] { return std::exchange(m_tail, {}); });
        }
        Q_EMIT failed(e.message());
        return;
    }
    const qint64 shown = m_rowCount;
    const qint64 added = std::min<qint64>(total, std::numeric_limits<int>::max()) - shown;
    m_countPending = false;
    if (added < 0) {
        // Rows went away between the reading and the count: read again from the count.
        beginResetModel();
        m_fromEnd = false;
        m_tail.clear();
        m_pages.clear();
        m_rowCount = total;
        endResetModel();
    } else if (m_fromEnd) {
        // The rows before the last page come in before it.
        if (added > 0)
            beginInsertRows({}, 0, int(added - 1));
        m_fromEnd = false;
        m_pages.clear();
        if (added == 0)
            m_pages.block(0, [&] { return std::exchange(m_tail, {}); });
        m_tail.clear();
        m_rowCount = total;
        if (added > 0)
            endInsertRows();
    } else if (added > 0) {
        beginInsertRows({}, int(shown), int(shown + added - 1));
        m_rowCount = total;
        endInsertRows();
    }
    Q_EMIT rowsCounted();
}

void GridModel::finishLandingCount()
{
    qint64 total = 0;
    qint64 landed = 0;
    // The cursor left the record found without the model seeing it: the rows are read afresh.
    if (!m_source || m_source->bookmark().rowId != m_endRecord.rowId) {
        m_shift = -1;
        reload();
        return;
    }
    try {
        total = m_source->recordCount();
        landed = m_source->currentRow();
    } catch (const Exception& e) {
        m_shift = -1;
        Q_EMIT failed(e.message());
        reload();
        return;
    }
    const qint64 above = landed - m_landedAt;
    const qint64 below = total - landed - (m_rowCount - m_landedAt);
    m_countPending = false;
    m_middle = false;
    m_window.clear();
    m_pages.clear();
    if (above < 0 || below < 0 || total > std::numeric_limits<int>::max()) {
        // Rows came or went about the record between the reading and the count: read again by number.
        beginResetModel();
        m_rowCount = total;
        m_shift = -1;
        m_footerTexts.clear();
        endResetModel();
    } else {
        // Far into a long list the rows above can run to hundreds of thousands: the view takes them
        // as a new set of rows at once (it finds the record's row again from the cursor), not as an
        // insertion it would move its rows and selection through. The footer's sums stay.
        beginResetModel();
        m_rowCount = total;
        m_shift = above;
        endResetModel();
    }
    Q_EMIT rowsCounted();
}

qint64 GridModel::rowOfCurrent()
{
    if (!m_source)
        return -1;
    if (m_countPending && m_source->bookmark().rowId == m_endRecord.rowId)
        return m_fromEnd ? m_rowCount - 1 : m_middle ? m_landedAt : 0;
    finishCount();
    return m_source->currentRow();
}

qint64 GridModel::sourceRow(int row)
{
    if (!m_countPending || (!m_fromEnd && !m_middle))
        return row;
    if (m_middle) {
        finishCount();
        return m_countPending || m_shift < 0 ? -1 : row + m_shift;
    }
    const qint64 shown = m_rowCount;
    finishCount();
    // Rows that went away since they were read leave the row shown without a number.
    return m_rowCount >= shown && !m_countPending ? row + (m_rowCount - shown) : -1;
}
