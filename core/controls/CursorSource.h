// What the grid and the search controls need of the table they show: the current index, key search,
// row pages for the screen and the exports, an ad-hoc order and filter, and the window's after-scroll
// handler. TableCursorSource gives it over a Table cursor; the tests give it over rows in memory.
//
// Source rules:
//  (1) rows are numbered from 0 in the order in force (the index's, or the grid's sort); readRows reads
//      a page of them without moving the current record;
//  (2) moves made by the controls do not call the after-scroll handler; the control calls afterScroll()
//      once when it has finished moving, so that the window follows only the final record;
//  (3) changed() is emitted whenever rows, the order or the filter changed, so that pages are re-read;
//  (4) while a new record is being inserted it is not among the rows yet: it stands after the last one.
#pragma once

#include "Currency.h"
#include "Dictionary.h"
#include "Table.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

class CursorSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isOpen() const = 0;
    virtual bool isEditing() const = 0;

    // The index in force and its key fields; "Sequential Access Index" has none.
    virtual QString indexName() const = 0;
    virtual QStringList indexFields() const = 0;
    virtual QStringList indexNames() const = 0;
    virtual void setIndexName(const QString& name) = 0;

    virtual QStringList fieldNames() const = 0;
    // The field's type; ShortString for a name that is no field.
    virtual FieldType fieldType(const QString& field) const = 0;

    virtual qint64 recordCount() const = 0;
    virtual qint64 currentRow() const = 0; // -1 when there is no current record
    virtual bool moveToRow(qint64 row) = 0;
    // The current record, to come back to without counting rows; invalid when there is none.
    virtual Bookmark bookmark() const = 0;
    virtual bool gotoBookmark(const Bookmark& bookmark) = 0;
    virtual QList<QVariantList> readRows(qint64 firstRow, int count, const QStringList& fields) const = 0;

    // What a grid needs to show a long list before it has counted it. countKnown() says whether
    // recordCount() would answer without counting; currentEnd() whether the current record is the
    // first or the last of the order, told without counting; readLastRows the last count rows, in
    // order, read back from the end. A source that always knows its count keeps these defaults.
    enum class End { Neither, First, Last };
    virtual bool countKnown() const { return true; }
    virtual End currentEnd() const { return End::Neither; }
    virtual QList<QVariantList> readLastRows(int count, const QStringList& fields) const;
    // The same for a record in the middle (a key search's landing): currentRowKnown() says whether
    // currentRow() would answer without counting; readRowsBeside up to count rows after the current
    // record, or before it (in order) when backwards, read by key without numbering them. A source
    // that cannot read so keeps these defaults and its records are always numbered first.
    virtual bool currentRowKnown() const { return true; }
    virtual QList<QVariantList> readRowsBeside(int count, bool backwards, const QStringList& fields) const;

    // The current record.
    virtual QVariant value(const QString& field) const = 0;
    virtual QString displayText(const QString& field) const = 0;
    virtual bool eof() const = 0;

    // First record whose leading index fields are >= key, in index order (whatever sort is in force);
    // the last record when none is.
    virtual void findNearest(const QVariantList& key) = 0;
    // First record, in the order in force, whose field's text begins with text, ignoring case.
    virtual bool locatePrefix(const QString& field, const QString& text) = 0;
    // The field's value in the last record of the index order (the highest key); null when empty.
    virtual QVariant lastKeyValue(const QString& field) const = 0;

    // An order by other columns in place of the index's (empty: the index's again), and a filter
    // expression in the cursor's filter notation (empty: none).
    virtual void setSortOrder(const QList<SortField>& order) = 0;
    virtual void setFilterExpression(const QString& expression) = 0;

    virtual void edit() = 0;
    virtual void afterScroll() = 0;

    // The edit cycle of a grid that edits in its cells; a source that cannot edit keeps these defaults
    // (nothing to edit, and a value set raises Exception). A new record is appended at the end of the
    // order; setFieldValue changes the current record (put into edit first); post and cancel end it.
    virtual bool canEdit() const { return false; }
    virtual bool isInserting() const { return false; }
    virtual void append() {}
    virtual void setFieldValue(const QString& field, const QVariant& value);
    virtual void post() {}
    virtual void cancel() {}

    // The sum of a numeric field over every record the cursor sees (the grid's footer); by default
    // read a page at a time.
    virtual Currency columnSum(const QString& field) const;

Q_SIGNALS:
    void changed();
    void stateChanged();
    void recordChanged(); // the current record moved
};
