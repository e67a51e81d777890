// The controls' view of a Table cursor. Moves the controls make run with the table's after-scroll
// handler detached; afterScroll() runs it once. A key search under the grid's own sort goes through a
// second cursor on the table's index and brings the record found back by bookmark.
//
// Under the grid's sort on a column without an index, the database has to sort the whole table to
// find the Nth row, so rows far from the top are reached from a known record instead: the current
// record or the last one, whose row numbers are known, and a walking cursor that steps from there
// record by record (which reads pages by key value). Rows near the top are read directly.
#pragma once

#include "CursorSource.h"

#include <QPointer>
#include <memory>

class TableCursorSource : public CursorSource {
    Q_OBJECT
public:
    explicit TableCursorSource(Table* table, QObject* parent = nullptr);
    ~TableCursorSource() override;

    Table* table() const { return m_table; }

    bool isOpen() const override;
    bool isEditing() const override;
    QString indexName() const override;
    QStringList indexFields() const override;
    QStringList indexNames() const override;
    void setIndexName(const QString& name) override;
    QStringList fieldNames() const override;
    FieldType fieldType(const QString& field) const override;
    qint64 recordCount() const override;
    qint64 currentRow() const override;
    bool moveToRow(qint64 row) override;
    Bookmark bookmark() const override;
    bool gotoBookmark(const Bookmark& bookmark) override;
    QList<QVariantList> readRows(qint64 firstRow, int count, const QStringList& fields) const override;
    QVariant value(const QString& field) const override;
    QString displayText(const QString& field) const override;
    bool eof() const override;
    void findNearest(const QVariantList& key) override;
    bool locatePrefix(const QString& field, const QString& text) override;
    QVariant lastKeyValue(const QString& field) const override;
    void setSortOrder(const QList<SortField>& order) override;
    void setFilterExpression(const QString& expression) override;
    void edit() override;
    void afterScroll() override;
    Currency columnSum(const QString& field) const override;

private:
    struct Anchor {
        Bookmark bookmark;
        qint64 row = -1;
    };

    Table* keyCursor() const; // a cursor in index order while a sort is in force
    Table* walkCursor() const; // a cursor in the sort's order, for the walks
    void forgetPositions();
    // Leaves the walking cursor on row (under the sort); false when no known record is near enough.
    bool walkTo(qint64 row) const;

    QPointer<Table> m_table;
    bool m_sorted = false;
    QList<SortField> m_sortOrder;
    mutable std::unique_ptr<Table> m_keyCursor;
    mutable std::unique_ptr<Table> m_walkCursor;
    mutable Anchor m_current; // the current record's row, while it is that record
    mutable Anchor m_last; // the last record
    mutable Anchor m_walked; // where the last walk ended
};
