// The navigational cursor over one table of a Database: an index chosen by name, moves record by
// record, key search, ranges, filters, a master/detail link, and the edit cycle (Edit/Insert/Append,
// Post/Cancel, Delete) with the dictionary's defaults and required fields.
//
// Cursor rules:
//  (1) the cursor reads pages of rows by key value (index key plus row id); no operation loads a whole
//      table, and a move costs the logarithm of the table, not its size;
//  (2) the order is the index's key fields, nulls first, then the row id; "Sequential Access Index" is
//      row id order;
//  (3) range, filter and master link narrow what the cursor sees; RecordCount counts what it sees;
//  (4) a cursor sees its own connection's uncommitted rows; another cursor sees a change on its next
//      move or Refresh;
//  (5) in server mode Edit inside a transaction re-reads the record locked (SELECT ... FOR UPDATE), so
//      that two workstations posting to one record never lose an update;
//  (6) a failed Post leaves the record in Edit or Insert with the values typed, so nothing is lost.
#pragma once

#include "Database.h"
#include "Dictionary.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTime>
#include <QVariant>
#include <functional>
#include <memory>

#include "Currency.h"

class Table;

enum class TableState { Inactive, Browse, Edit, Insert };

// The pseudo-index that orders by row, in the order rows were added.
inline constexpr char SequentialAccessIndex[] = "Sequential Access Index";

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;  // a text value matches the start of the field
};

// Where a cursor stood, to come back to with gotoBookmark.
struct Bookmark {
    qint64 rowId = -1;
    bool isValid() const { return rowId >= 0; }
};

// The current record of a cursor as it was read, to come back to with gotoHeldRecord: where the
// connection holds the record locked and unchanged since it was read (Database::heldSince), the cursor
// goes back to it without reading it again.
class HeldRecord {
public:
    bool isValid() const { return m_rowId >= 0; }
    qint64 rowId() const { return m_rowId; }  // the record's identity, the same for every read of it

private:
    friend class Table;
    qint64 m_rowId = -1;
    QVariantList m_stored;
    quint64 m_readAt = 0;
};

// One ordering column of an ad-hoc sort (the grid's column sort).
struct SortField {
    QString field;
    bool descending = false;

    bool operator==(const SortField&) const = default;
};

// Field handlers. A get-text handler gives the text shown (displayText true) or edited (false) for the
// current record; a set-text handler stores a typed text into the field.
using GetTextHandler = std::function<QString(const Table& table, const QString& field, bool displayText)>;
using SetTextHandler = std::function<void(Table& table, const QString& field, const QString& text)>;
using TableEvent = std::function<void(Table& table)>;

// A handle on one field of a cursor's current record (FieldByName). Values are typed by the field:
// Boolean bool, integers qint64, Double double, Currency Currency, Date QDate, Time QTime, DateTime
// QDateTime, texts QString, BlobGraphic QByteArray; null is an invalid QVariant.
class Field {
public:
    Field(Table* table, int index) : m_table(table), m_index(index) {}

    const QString& name() const;
    const FieldDef& def() const;
    bool isNull() const;
    QVariant value() const;
    QString asString() const;  // null gives ""
    qint64 asInteger() const;  // null gives 0
    double asFloat() const;
    Currency asCurrency() const;
    bool asBoolean() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    QString displayText() const;  // through the get-text handler when there is one
    QString text() const;         // edit text, through the get-text handler

    // Only in Edit or Insert; raises EDatabaseError otherwise. Values are converted to the field's type
    // (a text that is no number for a numeric field raises EConvertError). Texts are cut to the size.
    void setValue(const QVariant& value);
    void setAsString(const QString& v) { setValue(v); }
    void setAsInteger(qint64 v) { setValue(v); }
    void setAsFloat(double v) { setValue(v); }
    void setAsCurrency(Currency v);
    void setAsBoolean(bool v) { setValue(v); }
    void setText(const QString& text);  // through the set-text handler when there is one
    void clear();

private:
    Table* m_table;
    int m_index;
};

class Table : public QObject {
    Q_OBJECT
public:
    explicit Table(Database* db, QObject* parent = nullptr);
    ~Table() override;

    Database* database() const;

    // Set while closed. The dictionary is read from the database at Open; a memory table gets its
    // layout from setFieldDefs and is made with createTable.
    void setTableName(const QString& name);
    const QString& tableName() const;
    void setFieldDefs(const TableDictionary& defs);
    const TableDictionary& dictionary() const;  // valid once open, or after setFieldDefs

    // The index by its name in words, or "Sequential Access Index"; or, in its place, key fields named
    // "A;B" (the master/detail links use this). Changing it on an open cursor keeps the current record.
    void setIndexName(const QString& indexName);
    const QString& indexName() const;
    void setIndexFieldNames(const QString& fieldNames);
    QStringList indexFields() const;  // key fields of the order in force

    bool exists() const;
    void createTable();  // from the field definitions; raises when it exists
    void emptyTable();
    void deleteTable();

    void open();   // raises EDatabaseError naming the table when it does not exist or cannot be read
    void close();  // cancels a pending edit
    bool active() const;
    void setActive(bool on);
    TableState state() const;

    // Moves. Bof after First or a Prior at the start; Eof after Last or a Next at the end.
    void first();
    void last();
    void next();
    void prior();
    qint64 moveBy(qint64 distance);  // the distance moved
    bool bof() const;
    bool eof() const;
    bool isEmpty() const;
    qint64 recordCount() const;
    void refresh();  // re-reads the current record (or its successor when it is gone)

    // Key search on the leading fields of the order in force (a partial key uses as many as given).
    bool findKey(const QVariantList& key);
    // findKey for a record about to be edited: inside a posting's transaction on the server the record
    // is locked as it is read, so that edit() need not read it again.
    bool findKeyToEdit(const QVariantList& key);
    // Finds the record of each key as findKeyToEdit finds it, and answers each one's record as read
    // (invalid where none has the key), to go to with gotoHeldRecord; the cursor is then on no
    // particular record. Inside a transaction that any failure undoes whole, on a server, the records
    // are read and locked a few hundred to a statement; elsewhere one key at a time.
    QList<HeldRecord> findKeysToEdit(const QList<QVariantList>& keys);
    void findNearest(const QVariantList& key);  // first record >= key; Eof when none
    bool locate(const QString& fieldNames, const QVariantList& values, LocateOptions options = {});

    // Ranges on the leading key fields; partial keys allowed; both ends included.
    void setRange(const QVariantList& startKey, const QVariantList& endKey);
    void cancelRange();

    // Filter expression: comparisons (= <> < > <= >=) of fields with strings ('it''s'), numbers, True,
    // False and Null, "Is Null", "Like" with % and _, And, Or, Not and parentheses; a field name with
    // blanks in [brackets]. Raises EDatabaseError for an expression it cannot read. Values are bound.
    void setFilter(const QString& expression);
    const QString& filter() const;
    void setFiltered(bool on);
    bool filtered() const;

    // An ad-hoc order in place of the index's (empty: the index's order again).
    void setSortOrder(const QList<SortField>& order);

    // Master/detail: the cursor sees the rows whose leading order fields equal masterFields ("A;B") of
    // the master's current record, and follows the master's moves. nullptr ends the link.
    void setMasterSource(Table* master, const QString& masterFields);

    // The current record.
    int fieldCount() const;
    Field field(int index);
    Field fieldByName(const QString& name);  // raises EDatabaseError "Field 'X' not found" on a bad name
    Field findField(const QString& name);    // as fieldByName
    bool hasField(const QString& name) const;
    QVariant value(const QString& name) const;
    void setValue(const QString& name, const QVariant& value);
    bool modified() const;

    void setGetTextHandler(const QString& fieldName, GetTextHandler handler);
    void setSetTextHandler(const QString& fieldName, SetTextHandler handler);

    // The edit cycle. Insert fills the dictionary's defaults, then runs onNewRecord. Post refuses a
    // required field that is null ("Field 'X' must have a value."), assigns AutoInc fields, and raises
    // EKeyViolation naming the table and the index for a duplicate unique key. Delete moves to the next
    // record (the previous one at the end).
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void deleteRecord();
    // Deletes as deleteRecord does, but leaves the cursor on no record (bof and eof) instead of
    // finding the next one: for a caller that places the cursor afresh at once (a new range, a key
    // search), which spares the engine the search for a neighbour it would not use.
    void deleteRecordUnplaced();
    void checkBrowseMode();  // posts a pending edit

    // For a table whose rows a posting only adds (movements, audit rows): inside a transaction that
    // any failure undoes whole, on a server, the rows this cursor adds past the first few of the
    // transaction wait in the connection's queue of the table and go in multi-row statements, in their
    // order (Database::queueInsert). The cursor stands on such a row as on one written. A refusal of
    // it is raised by the next statement on the table, or at the latest by the commit, and the whole
    // transaction is undone. Off by default; no effect elsewhere.
    void setQueuedAppends(bool on);
    bool queuedAppends() const;
    // For a table whose rows a posting changes many at a time (items, suppliers): under the same
    // conditions, the change of a record the transaction holds locked and unchanged since it read it
    // waits in the connection's queue of the table (Database::queueUpdate) and goes with other changes
    // in multi-row statements; the cursor stands on the record as written. A search by a key that no
    // queued change sets leaves them queued and sees them; any other statement on the table sends
    // them first. Off by default; no effect elsewhere.
    void setQueuedUpdates(bool on);
    bool queuedUpdates() const;

    Bookmark bookmark() const;
    bool gotoBookmark(const Bookmark& bookmark);
    // The current record as last read (invalid with none), and a move back to it as gotoBookmark
    // moves: without a read where the record is held (a posting's transaction on a server that locked
    // it and has not written it since) and the cursor sees every row (no range, filter or master).
    HeldRecord heldRecord() const;
    bool gotoHeldRecord(const HeldRecord& record);

    // Events, as the windows hook them. An exception from a before-event stops the action. Every move
    // of the current record (gotoBookmark included) runs beforeScroll first.
    TableEvent beforeOpen, afterOpen, beforeClose, afterClose;
    TableEvent beforeInsert, afterInsert, beforeEdit, afterEdit, beforePost, afterPost;
    TableEvent beforeCancel, afterCancel, beforeDelete, afterDelete, beforeScroll, afterScroll;
    TableEvent onNewRecord;

    // For the paged grid model: rows [firstRow, firstRow + count) of what the cursor sees, in its order,
    // with only the fields named; the row number of the current record; a move to a row number.
    QList<QVariantList> readRows(qint64 firstRow, int count, const QStringList& fieldNames) const;
    qint64 currentRow() const;
    bool moveToRow(qint64 row);

Q_SIGNALS:
    void stateChanged();
    void recordChanged();   // moved to another record, or a field of the current one changed
    void dataChanged();     // rows were added, changed or deleted, or the range, filter or order changed

private:
    bool findKeyLocking(const QVariantList& key, bool lock);
    void stepOnce(bool backwards);
    void orderChanged();
    void deleteRecordAndPlace(bool placeOnNeighbour);

    friend class Field;
    struct Private;
    std::unique_ptr<Private> d;
};

// A new closed-or-open cursor on db with that table and index (opened when openIt and the table exists).
std::unique_ptr<Table> OpenTable(Database& db, const QString& tableName, const QString& indexName,
                                 bool openIt);

// A new table on source's database named by TmpFileName, with source's field definitions, created and
// opened. Used with memory tables for temporary copies.
std::unique_ptr<Table> CreateTempTableLike(Table& source);
