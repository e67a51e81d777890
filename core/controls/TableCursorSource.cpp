// The controls' view of a Table cursor.
#include "TableCursorSource.h"

#include "CellText.h"
#include "SqlDialect.h"

#include <QLoggingCategory>
#include <QSignalBlocker>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <utility>

// Gives the controls row numbers, pages, searches and edits on a Table they share with its window.
// Row counts are cached in m_count and dropped through the table's and database's signals, or
// directly when index, order or filter change. Searches run on the table itself while it is in
// index order; under a sort, a second cursor finds the key and its bookmark moves the table.
// Cursor moves are made with the scroll handler detached, so the caller has to finish with
// afterScroll() to let the window know.
Q_LOGGING_CATEGORY(lcControls, "kvel.controls")

namespace {

// Detaches the table's after-scroll handler while the controls move the cursor.
class QuietScroll {
public:
    explicit QuietScroll(Table* table)
        : m_table(table)
        , m_handler(std::move(table->afterScroll))
    {
        // A moved-from handler need not be empty, so it is cleared explicitly.
        table->afterScroll = {};
    }
    // Runs on an exception too, so the handler comes back whatever the move did. A handler
    // assigned to the table while the guard lives is overwritten here.
    ~QuietScroll() { m_table->afterScroll = std::move(m_handler); }
    QuietScroll(const QuietScroll&) = delete;
    QuietScroll& operator=(const QuietScroll&) = delete;

private:
    Table* m_table;
    TableEvent m_handler;
};

} // namespace

TableCursorSource::TableCursorSource(Table* table, QObject* parent)
    : CursorSource(parent)
    , m_table(table)
{
    // The cached state goes first, so that a listener of changed() asking for the count gets a
    // fresh one.
    connect(table, &Table::dataChanged, this, [this] {
        forgetPositions();
        Q_EMIT changed();
    });
    // A write to the same table through the database may add or remove rows, so the count is
    // dropped. The key cursor stays, as its index and filter are unaffected.
    if (Database* db = table->database())
        connect(db, &Database::tableChanged, this, [this](const QString& name) {
            if (m_table && name.compare(m_table->tableName(), Qt::CaseInsensitive) == 0)
                forgetCount();
        });
    connect(table, &Table::stateChanged, this, &CursorSource::stateChanged);
    connect(table, &Table::recordChanged, this, &CursorSource::recordChanged);
}

TableCursorSource::~TableCursorSource() = default;

bool TableCursorSource::isOpen() const
{
    return m_table && m_table->active();
}

bool TableCursorSource::isEditing() const
{
    return m_table && (m_table->state() == TableState::Edit || m_table->state() == TableState::Insert);
}

QString TableCursorSource::indexName() const
{
    return m_table ? m_table->indexName() : QString();
}

QStringList TableCursorSource::indexFields() const
{
    return m_table ? m_table->indexFields() : QStringList();
}

QStringList TableCursorSource::indexNames() const
{
    QStringList names;
    if (m_table)
        for (const IndexDef& index : m_table->dictionary().indexes)
            names << index.name;
    return names;
}

// The key cursor goes as well as the count, because it was opened with the index and filter in
// force at that time.
void TableCursorSource::forgetPositions()
{
    m_keyCursor.reset();
    forgetCount();
}

void TableCursorSource::setIndexName(const QString& name)
{
    forgetPositions();
    m_table->setIndexName(name);
}

QStringList TableCursorSource::fieldNames() const
{
    QStringList names;
    if (m_table)
        for (const FieldDef& field : m_table->dictionary().fields)
            names << field.name;
    return names;
}

FieldType TableCursorSource::fieldType(const QString& field) const
{
    const FieldDef* def = m_table ? m_table->dictionary().field(field) : nullptr;
    // An unknown field, or a table that is gone, is treated as short text.
    return def ? def->type : FieldType::ShortString;
}

qint64 TableCursorSource::recordCount() const
{
    if (!isOpen())
        return 0;
    // A negative m_count means not counted yet; the count is made on first demand, even from this
    // const method.
    if (m_count < 0)
        m_count = m_table->recordCount();
    return m_count;
}

qint64 TableCursorSource::currentRow() const
{
    if (!isOpen() || m_table->isEmpty())
        return -1;
    // A cursor at either end of its order (a range just set, the last row asked for) is on row 0 or
    // on the last one: the count and that one row tell, where numbering the record would count every
    // row before or after it. The row read must be the record itself; a cursor whose end flag no
    // longer holds (rows written beyond it since) is numbered the long way.
    if (m_table->state() == TableState::Browse && (m_table->bof() || m_table->eof())) {
        // When both flags are set, row 0 wins and no count is needed. A count of 0 gives -1, which
        // the next test rejects.
        const qint64 end = m_table->bof() ? 0 : recordCount() - 1;
        if (end >= 0 && holdsCurrent(end))
            return end;
    }
    return m_table->currentRow();
}

bool TableCursorSource::holdsCurrent(qint64 row) const
{
    return isCurrent(m_table->readRows(row, 1, fieldNames()));
}

bool TableCursorSource::isCurrent(const QList<QVariantList>& rows) const
{
    // Two rows alike in every field are one record to the grid.
    if (rows.size() != 1)
        return false;
    const QStringList fields = fieldNames();
    const QVariantList& values = rows.first();
    // value(i) yields an invalid QVariant when the row is shorter than the field list, so a short
    // row is compared without reading past its end.
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (values.value(i) != m_table->value(fields.at(i)))
            return false;
    return true;
}

bool TableCursorSource::countKnown() const
{
    // A closed table counts as known, since recordCount() then answers 0 without asking the table.
    return !isOpen() || m_count >= 0;
}

CursorSource::End TableCursorSource::currentEnd() const
{
    if (!isOpen() || m_table->state() != TableState::Browse || !(m_table->bof() || m_table->eof()))
        return End::Neither;
    if (m_table->bof())
        return holdsCurrent(0) ? End::First : End::Neither;
    // A negative first row counts from the end, so -1 is the last row and no count is needed.
    return isCurrent(m_table->readRows(-1, 1, fieldNames())) ? End::Last : End::Neither;
}

QList<QVariantList> TableCursorSource::readLastRows(int count, const QStringList& fields) const
{
    if (!isOpen() || count <= 0)
        return {};
    // With 10 rows known and 4 asked for, reading starts at row 6; with 3 known it starts at 0 and
    // returns fewer.
    if (m_count >= 0)
        return m_table->readRows(std::max<qint64>(0, m_count - count), count, fields);
    const QList<QVariantList> rows = m_table->readRows(-count, count, fields);
    // Fewer rows than asked for means the read reached the first row, so these are all the rows
    // there are.
    if (rows.size() < count)
        m_count = rows.size();
    return rows;
}

bool TableCursorSource::currentRowKnown() const
{
    // The table numbers a record found by key only by counting the rows before it.
    return !isOpen() || m_table->state() != TableState::Browse || m_table->isEmpty();
}

QList<QVariantList> TableCursorSource::readRowsBeside(int count, bool backwards, const QStringList& fields) const
{
    if (!isOpen() || m_table->state() != TableState::Browse || m_table->isEmpty() || count <= 0)
        return {};
    // The cursor steps through its own buffered pages and comes back; nobody follows it meanwhile.
    Table* table = m_table.data();
    // Without a valid bookmark there would be no way back, so the cursor is not moved at all.
    const Bookmark at = table->bookmark();
    if (!at.isValid())
        return {};
    QList<QVariantList> rows;
    // Three things are silenced for the walk: the after-scroll handler, the before-scroll handler
    // and the table's signals. All three guards are declared outside the try block, so they still
    // hold while the cursor returns to its bookmark, on the error path too.
    QuietScroll quiet(table);
    struct QuietBefore {
        Table* table;
        TableEvent handler = std::exchange(table->beforeScroll, {});
        ~QuietBefore() { table->beforeScroll = std::move(handler); }
    } quietBefore { table };
    const QSignalBlocker blocker(table);
    try {
        while (rows.size() < count) {
            backwards ? table->prior() : table->next();
            // Tested after the step: a step that runs into the end adds no row, so the record the
            // cursor stands on is never returned as its own neighbour.
            if (backwards ? table->bof() : table->eof())
                break;
            QVariantList row;
            row.reserve(fields.size());
            for (const QString& field : fields)
                row << table->value(field);
            rows << std::move(row);
        }
    } catch (...) {
        table->gotoBookmark(at);
        throw;
    }
    table->gotoBookmark(at);
    // Backwards the rows are gathered nearest first: from row 5 with count 3 they come as 4, 3, 2
    // and are returned as 2, 3, 4.
    if (backwards)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

bool TableCursorSource::moveToRow(qint64 row)
{
    QuietScroll quiet(m_table);
    return m_table->moveToRow(row);
}

Bookmark TableCursorSource::bookmark() const
{
    // A closed or empty table gives an invalid bookmark, which gotoBookmark() refuses without
    // moving, so callers can save and restore without checking.
    return isOpen() && !m_table->isEmpty() ? m_table->bookmark() : Bookmark {};
}

bool TableCursorSource::gotoBookmark(const Bookmark& bookmark)
{
    QuietScroll quiet(m_table);
    return bookmark.isValid() && m_table->gotoBookmark(bookmark);
}

QList<QVariantList> TableCursorSource::readRows(qint64 firstRow, int count, const QStringList& fields) const
{
    if (!isOpen())
        return {};
    const QList<QVariantList> rows = m_table->readRows(firstRow, count, fields);
    // Only a short page starting at row 0 tells the count; one starting further on leaves out the
    // rows before it.
    if (firstRow == 0 && rows.size() < count)
        m_count = rows.size();
    return rows;
}

QVariant TableCursorSource::value(const QString& field) const
{
    return m_table->value(field);
}

QString TableCursorSource::displayText(const QString& field) const
{
    return m_table->fieldByName(field).displayText();
}

bool TableCursorSource::eof() const
{
    return m_table->eof();
}

Table* TableCursorSource::keyCursor() const
{
    // Opened at the first key search under a sort and kept until forgetPositions(). It takes over
    // the table's active filter, so that it does not stop on a record the table does not show.
    if (!m_keyCursor) {
        m_keyCursor = OpenTable(*m_table->database(), m_table->tableName(), m_table->indexName(), true);
        if (m_table->filtered() && !m_table->filter().isEmpty()) {
            m_keyCursor->setFilter(m_table->filter());
            m_keyCursor->setFiltered(true);
        }
    }
    return m_keyCursor.get();
}

void TableCursorSource::findNearest(const QVariantList& key)
{
    QuietScroll quiet(m_table);
    if (!m_sorted) {
        m_table->findNearest(key);
        return;
    }
    Table* keys = keyCursor();
    keys->findNearest(key);
    // Past the last key there is no record to hand over by bookmark, so the table goes to its own
    // last record.
    if (keys->eof())
        m_table->last();
    else
        m_table->gotoBookmark(keys->bookmark());
}

bool TableCursorSource::locatePrefix(const QString& field, const QString& text)
{
    QuietScroll quiet(m_table);
    return m_table->locate(field, { text }, LocateOptions { .caseInsensitive = true, .partialKey = true });
}

QVariant TableCursorSource::lastKeyValue(const QString& field) const
{
    if (!isOpen() || m_table->isEmpty())
        return {};
    // In index order the last row holds the last key. Under a sort the last row can hold any key,
    // so the key cursor is asked instead.
    if (!m_sorted) {
        const QList<QVariantList> rows = m_table->readRows(recordCount() - 1, 1, { field });
        return rows.isEmpty() ? QVariant() : rows.first().value(0);
    }
    Table* keys = keyCursor();
    keys->last();
    return keys->value(field);
}

void TableCursorSource::setSortOrder(const QList<SortField>& order)
{
    forgetPositions();
    // findNearest() and lastKeyValue() choose their cursor by this flag, so it has to change
    // together with the table's order.
    m_sorted = !order.isEmpty();
    m_table->setSortOrder(order);
}

void TableCursorSource::setFilterExpression(const QString& expression)
{
    forgetPositions();
    m_table->setFilter(expression);
    // An empty expression switches filtering off rather than filtering by nothing.
    m_table->setFiltered(!expression.isEmpty());
}

void TableCursorSource::edit()
{
    m_table->edit();
}

bool TableCursorSource::canEdit() const
{
    return isOpen();
}

bool TableCursorSource::isInserting() const
{
    return m_table && m_table->state() == TableState::Insert;
}

void TableCursorSource::append()
{
    m_table->append();
}

void TableCursorSource::setFieldValue(const QString& field, const QVariant& value)
{
    // Only a browsing table is put into edit; one already editing or inserting keeps its pending
    // changes.
    if (m_table->state() == TableState::Browse)
        m_table->edit();
    Field f = m_table->fieldByName(field);
    if (value.metaType() == QMetaType::fromType<QString>())
        f.setText(value.toString());
    else
        f.setValue(value);
}

void TableCursorSource::post()
{
    // Nothing is pending outside edit and insert, so the call is then ignored.
    if (isEditing())
        m_table->post();
}

void TableCursorSource::cancel()
{
    if (isEditing())
        m_table->cancel();
}

void TableCursorSource::afterScroll()
{
    if (m_table && m_table->afterScroll)
        m_table->afterScroll(*m_table);
}

Currency TableCursorSource::columnSum(const QString& field) const
{
    // When the cursor sees the whole table the database sums the stored column itself; a cursor
    // narrowed by a filter, a range or a master link sums what it reads.
    const FieldDef* def = m_table ? m_table->dictionary().field(field) : nullptr;
    if (!isOpen() || !def || m_table->filtered() || !IsNumericField(def->type))
        return CursorSource::columnSum(field);
    QSqlQuery query(m_table->database()->connection());
    const QString sql = QStringLiteral("SELECT COUNT(*), SUM(") + SqlDialect::quote(def->name)
        + QStringLiteral(") FROM ") + SqlDialect::quote(m_table->tableName());
    if (!query.exec(sql) || !query.next()) {
        qCWarning(lcControls) << "column sum:" << query.lastError().text();
        return CursorSource::columnSum(field);
    }
    // Filters were ruled out above, but a range or master link shows only in the count: if the
    // table has 500 rows and the cursor sees 40, the database's sum covers too much and the
    // cursor's own rows are summed.
    if (query.value(0).toLongLong() != recordCount())
        return CursorSource::columnSum(field);
    const QVariant total = query.value(1);
    // SUM gives NULL when there is no row or each value is NULL; the result is then a default
    // Currency.
    if (total.isNull())
        return {};
    // Currency is stored as ten-thousandths (Database.h, rule 2).
    if (def->type == FieldType::Currency)
        return Currency::fromRaw(total.toLongLong());
    return Currency::fromDouble(total.toDouble());
}
