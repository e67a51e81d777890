// The controls' view of a Table cursor. Moves the controls make run with the table's after-scroll
// handler detached; afterScroll() runs it once. The number of rows is counted once and kept until the
// rows can have changed: the cursor's rows, order, filter or range changed (a refresh, a post or a
// delete included), or another cursor of the connection wrote the table; moves and searches never
// count it again; a page read from either end that comes back short of the rows asked for tells the count.
// A record at either end of the order is numbered from the count and that end's row, and is known to
// be at that end, without the count, by reading that one row.
// A key search under the grid's own sort goes through a
// second cursor on the table's index and brings the record found back by bookmark. Rows by number,
// under the index or the grid's sort, are the table's own (Table::readRows, moveToRow).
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
    bool countKnown() const override;
    End currentEnd() const override;
    QList<QVariantList> readLastRows(int count, const QStringList& fields) const override;
    bool currentRowKnown() const override;
    QList<QVariantList> readRowsBeside(int count, bool backwards, const QStringList& fields) const override;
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
    bool canEdit() const override;
    bool isInserting() const override;
    void append() override;
    void setFieldValue(const QString& field, const QVariant& value) override;
    void post() override;
    void cancel() override;
    Currency columnSum(const QString& field) const override;

private:
    Table* keyCursor() const; // a cursor in index order while a sort is in force
    bool holdsCurrent(qint64 row) const; // the row of that number is the current record
    bool isCurrent(const QList<QVariantList>& rows) const; // the one row read, all fields, is the current record
    void forgetPositions();
    void forgetCount() { m_count = -1; }

    QPointer<Table> m_table;
    bool m_sorted = false;
    mutable std::unique_ptr<Table> m_keyCursor;
    mutable qint64 m_count = -1; // the rows the cursor sees, once counted
};
