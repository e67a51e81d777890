// A cursor view over rows held in memory, for the controls' tests: indexes by key fields (texts
// compare without regard to case), the grid's sort, and counters of what the controls asked for.
#pragma once

#include "CursorSource.h"

#include <QMap>
#include <algorithm>

// Holds a table in memory and serves it as a cursor in a chosen order. The rows never move:
// m_order lists their places in m_rows, used as row ids, in the order shown, and m_row is a
// position in m_order, so reading a cell goes from position to id to row. A change of index or
// sort rebuilds m_order and then looks up the current id again, which keeps the same record
// current. Public flags make chosen calls throw, and public counters and fields show a test what
// was asked for.
class MemoryCursorSource : public CursorSource {
public:
    // A column's place in the list is also the place of its value in each row.
    struct Column {
        QString name;
        FieldType type;
    };

    MemoryCursorSource(QList<Column> columns, QList<QVariantList> rows)
        : m_columns(std::move(columns))
        , m_rows(std::move(rows))
    {
        // No index or sort is set yet, so this leaves the rows in the order given.
        reorder();
    }

    // An index over key fields; the first added is in force.
    void addIndex(const QString& name, const QStringList& keyFields)
    {
        m_indexes.insert(name, keyFields);
        if (m_index.isEmpty())
            setIndexName(name);
    }

    int afterScrollCalls = 0;
    int editCalls = 0;
    int readRowsCalls = 0;
    bool open = true;
    // Set by edit(); nothing in this class clears it again.
    bool editing = false;
    QString filterExpression;
    QList<SortField> sortOrder;
    // findNearest fails as a conversion error would; the others as a lost connection would.
    bool failFind = false;
    bool failRead = false;
    bool failCount = false;
    bool failSort = false;
    bool failSum = false;

    bool isOpen() const override { return open; }
    bool isEditing() const override { return editing; }
    QString indexName() const override { return m_index; }
    QStringList indexFields() const override { return m_indexes.value(m_index); }
    QStringList indexNames() const override { return m_indexes.keys(); }
    void setIndexName(const QString& name) override
    {
        // The id is taken before the reorder, because afterwards m_row may point at another
        // record.
        const qint64 id = currentId();
        m_index = name;
        reorder();
        seekId(id);
    }
    QStringList fieldNames() const override
    {
        QStringList names;
        for (const Column& c : m_columns)
            names << c.name;
        return names;
    }
    FieldType fieldType(const QString& field) const override
    {
        const int c = column(field);
        // An unknown field counts as short text instead of failing.
        return c < 0 ? FieldType::ShortString : m_columns.at(c).type;
    }
    qint64 recordCount() const override
    {
        if (failCount)
            throw Exception(QStringLiteral("Table Items cannot be counted"));
        return m_order.size();
    }
    qint64 currentRow() const override { return m_order.isEmpty() ? -1 : m_row; }
    bool moveToRow(qint64 row) override
    {
        // A row out of range leaves the current record and the end mark as they were.
        if (row < 0 || row >= m_order.size())
            return false;
        m_row = row;
        m_eof = false;
        // Sent once the position is set, so a listener that calls value() reads the new record.
        Q_EMIT recordChanged();
        return true;
    }
    Bookmark bookmark() const override { return m_order.isEmpty() ? Bookmark {} : Bookmark { .rowId = currentId() }; }
    bool gotoBookmark(const Bookmark& bookmark) override
    {
        // A bookmark holds a row id, not a position, so it still finds its record after a change
        // of index or sort.
        const qint64 at = m_order.indexOf(int(bookmark.rowId));
        return at >= 0 && moveToRow(at);
    }
    QList<QVariantList> readRows(qint64 firstRow, int count, const QStringList& fields) const override
    {
        // Counted before the failure check, so a read that throws is counted too.
        const_cast<MemoryCursorSource*>(this)->readRowsCalls++;
        if (failRead)
            throw Exception(QStringLiteral("Table Items cannot be read"));
        QList<QVariantList> out;
        // Stops at the last record: with 4 rows, firstRow 3 and count 10 give one row.
        for (qint64 r = firstRow; r < firstRow + count && r < m_order.size(); ++r) {
            QVariantList values;
            for (const QString& f : fields)
                values << m_rows.at(m_order.at(r)).value(column(f));
            out << values;
        }
        return out;
    }
    QVariant value(const QString& field) const override
    {
        return m_order.isEmpty() ? QVariant() : m_rows.at(m_order.at(m_row)).value(column(field));
    }
    QString displayText(const QString& field) const override { return value(field).toString(); }
    bool eof() const override { return m_eof || m_order.isEmpty(); }
    void findNearest(const QVariantList& key) override
    {
        if (failFind)
            throw Exception(QStringLiteral("conversion failed"));
        // In index order, whatever sort is in force.
        QList<int> byIndex = m_order;
        // Sorts a copy, so the order shown stays as it is.
        std::stable_sort(
            byIndex.begin(), byIndex.end(), [&](int a, int b) { return compareKeys(a, b, indexFields()) < 0; });
        for (int id : byIndex) {
            // The first record not below the key wins: among APPLE, BANANA and BANJO, the key BANJ
            // passes BANANA and stops at BANJO.
            if (compareToKey(id, key) >= 0) {
                // Turns the id back into its position in the order shown, which may differ from
                // its place in byIndex.
                m_row = m_order.indexOf(id);
                m_eof = false;
                return;
            }
        }
        // Every key is below the one sought: stay on the last record, or at 0 with no rows, and
        // report the end.
        m_row = std::max<qint64>(0, m_order.size() - 1);
        m_eof = true;
    }
    // Searches in the order shown, not in index order, and compares values as text, so 13 matches
    // the number 1300. Without a match the position stays.
    bool locatePrefix(const QString& field, const QString& text) override
    {
        const int c = column(field);
        for (int r = 0; r < m_order.size(); ++r)
            if (m_rows.at(m_order.at(r)).value(c).toString().startsWith(text, Qt::CaseInsensitive)) {
                m_row = r;
                m_eof = false;
                return true;
            }
        return false;
    }
    QVariant lastKeyValue(const QString& field) const override
    {
        QVariant best;
        // The greatest key of the index in force, whatever the sort; with no rows the result is an
        // invalid QVariant.
        const QStringList keys = indexFields();
        int bestId = -1;
        for (int id : m_order)
            if (bestId < 0 || compareKeys(id, bestId, keys) > 0)
                bestId = id;
        if (bestId >= 0)
            best = m_rows.at(bestId).value(column(field));
        return best;
    }
    void setSortOrder(const QList<SortField>& order) override
    {
        // Thrown before anything changes, so a failed sort leaves the old order and record in
        // place.
        if (failSort)
            throw Exception(QStringLiteral("Table Items cannot be sorted"));
        const qint64 id = currentId();
        sortOrder = order;
        reorder();
        seekId(id);
        Q_EMIT changed();
    }
    Currency columnSum(const QString& field) const override
    {
        if (failSum)
            throw Exception(QStringLiteral("Table Items cannot be summed"));
        return CursorSource::columnSum(field);
    }
    void setFilterExpression(const QString& expression) override
    {
        // The text is only recorded and announced; no rows are left out because of it.
        filterExpression = expression;
        Q_EMIT changed();
    }
    void edit() override
    {
        ++editCalls;
        editing = true;
    }
    void afterScroll() override { ++afterScrollCalls; }

    QVariant currentValue(const QString& field) const { return value(field); }

private:
    int column(const QString& field) const
    {
        for (int c = 0; c < m_columns.size(); ++c)
            if (m_columns.at(c).name.compare(field, Qt::CaseInsensitive) == 0)
                return c;
        // Callers hand this on to QList::value, which gives an invalid QVariant for it.
        return -1;
    }
    static int compareValues(const QVariant& a, const QVariant& b)
    {
        // One text is enough for both sides to be compared as text.
        if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
            return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
        const QPartialOrdering o = QVariant::compare(a, b);
        // Values that cannot be ordered count as equal.
        return o == QPartialOrdering::Less ? -1 : o == QPartialOrdering::Greater ? 1 : 0;
    }
    int compareKeys(int a, int b, const QStringList& fields) const
    {
        for (const QString& f : fields) {
            const int c = compareValues(m_rows.at(a).value(column(f)), m_rows.at(b).value(column(f)));
            if (c != 0)
                return c;
        }
        // Equal keys fall back to the row id, so two different rows never compare as equal.
        return a - b;
    }
    int compareToKey(int id, const QVariantList& key) const
    {
        const QStringList fields = indexFields();
        // Only the fields given in the key count, so a key shorter than the index can match on its
        // leading fields.
        for (int k = 0; k < key.size() && k < fields.size(); ++k) {
            QVariant v = key.at(k);
            const QVariant stored = m_rows.at(id).value(column(fields.at(k)));
            // Typed text takes the stored type first: as numbers 9 is below 17, as text it would
            // come after it.
            if (stored.typeId() != QMetaType::QString && v.canConvert(stored.metaType()))
                v.convert(stored.metaType());
            const int c = compareValues(stored, v);
            if (c != 0)
                return c;
        }
        return 0;
    }
    void reorder()
    {
        m_order.clear();
        for (int i = 0; i < m_rows.size(); ++i)
            m_order << i;
        // The sort fields decide first, then the index in force, then the row id.
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            for (const SortField& s : sortOrder) {
                const int c = compareValues(m_rows.at(a).value(column(s.field)), m_rows.at(b).value(column(s.field)));
                if (c != 0)
                    return s.descending ? c > 0 : c < 0;
            }
            return compareKeys(a, b, indexFields()) < 0;
        });
    }
    qint64 currentId() const { return m_order.isEmpty() ? -1 : m_order.at(m_row); }
    void seekId(qint64 id)
    {
        const qint64 at = m_order.indexOf(int(id));
        // With the id gone or no rows, the position falls back to 0.
        m_row = at < 0 ? 0 : at;
    }

    QList<Column> m_columns;
    QList<QVariantList> m_rows;
    QMap<QString, QStringList> m_indexes;
    QString m_index;
    QList<int> m_order;
    qint64 m_row = 0;
    bool m_eof = false;
};
