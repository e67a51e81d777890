// The grid's paged model: rows are read from the cursor a page at a time as the view shows them, and
// only a bounded number of pages is kept, so a table of a million items costs the screen's rows, not
// the table's. Sorting runs in the database through the cursor's sort order.
//
// Model rules:
//  (1) at most MaxPages pages of PageRows rows are held; the page used longest ago goes first;
//  (2) the row count and the pages are read again whenever the cursor says its rows, order or filter
//      changed;
//  (3) sort() works only while sorting is allowed (every record loaded); column -1 means the index's
//      order;
//  (4) computed columns are worked out from the fields read with the page (GridColumn.h);
//  (5) in a grid that edits, the record being edited shows the values typed, and a record being inserted
//      is one more row after the last (rows are only appended);
//  (6) a reload, a sort or a footer sum the cursor cannot do leaves the model usable (no rows, or the
//      order it had, or an empty footer) and reports the cursor's message through failed().
//  (7) a window may colour whole rows by their values (setRowColours): the fields the rule reads are
//      read with each page, shown or not;
//  (8) a model whose count is put off (a client's long history) shows, after a reload with the cursor
//      at either end of its order, the first page read from the start or the last page read back from
//      the end (numbered from 0) without counting the rows; finishCount() then adds the rows after or
//      before them, so that the current record keeps its row and its selection. A reload in between
//      takes the place of the count put off; the view counts the rows when it paints or the user acts.
//  (9) a key search that lands far from both ends (showLanding) shows the rows read by key before and
//      after the record found, numbered from 0, whether or not the count is put off for the ends; the
//      count then adds the rows above and below them, so that the record keeps its row and selection.
//      A move elsewhere, a reload or another landing takes the place of the count put off; a record
//      whose number is known already, or with fewer than a page of rows above it, is numbered at once.
#pragma once

#include "CursorSource.h"
#include "GridColumn.h"
#include "RowBlockCache.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

// A drop-down list for a cell: the rows of another cursor, read a page at a time. The cell shows and
// takes the list's textField; choosing a row (or typing its text) stores the row's keyField into the
// grid's own lineField.
class GridLookupEdit; // ui/GridCellEditors.h

struct GridLookup {
    QPointer<CursorSource> list = {};
    QString textField = {};
    QString keyField = {};
    QString lineField = {};
    QList<GridColumn> columns = {}; // the list's columns
    int dropDownWidth = 0; // pixels; 0 the column's width
    // A text button beside the list's ("Add"): its caption, and what a click does with the box.
    QString textButton = {};
    std::function<void(GridLookupEdit& box)> onTextButton = {};
    // A typed text that no row has: the key to store for it, or an invalid value to give the input up
    // (the box is emptied, nothing stored). Unset: nothing is stored and the grid beeps.
    std::function<QVariant(const QString& text, GridLookupEdit& box)> onUnknownText = {};
};

// Colours a row takes in place of the grid's own.
struct RowColours {
    QColor text = {};
    QColor background = {};
};
// The colours of a row from its values of the fields named with the rule (in that order); nothing
// leaves the row in the grid's colours.
using RowColourRule = std::function<std::optional<RowColours>(const QVariantList& values)>;

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int PageRows = 128;
    static constexpr int MaxPages = 32;

    GridModel(CursorSource* source, QList<GridColumn> columns, QObject* parent = nullptr);

    CursorSource* source() const { return m_source; }
    const QList<GridColumn>& columns() const { return m_columns; }
    int columnOf(const QString& field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Stores a typed value into the column's field (a lookup column's line field) of the current record.
    // Raises the source's exception when the value is refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A column's caption (the display or edit role of a horizontal section), as a window that is
    // translated again sets it.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Editing in the cells: the editable columns take typing while the source can edit.
    void setEditable(bool on);
    bool editable() const { return m_editable; }
    // The row of the record being inserted (after the last stored one), or -1.
    int pendingRow() const;
    // How many values setData has stored so far.
    int editCount() const { return m_editCount; }
    // Rule 7; an empty rule takes the colouring away.
    void setRowColours(const QStringList& fields, RowColourRule rule);

    void setSortingAllowed(bool on);
    bool sortingAllowed() const { return m_sortingAllowed; }

    // Pages held now (for the memory bound).
    int pagesHeld() const { return m_pages.size(); }
    // The footer text of a column: its count or sum over every record the cursor sees; empty without a
    // summary. Worked out once after each reload.
    QString footerText(int column) const;

    // The filter a column shows in its header (empty: none).
    void setFilterText(int column, const QString& text);
    QString filterText(int column) const { return m_filterTexts.value(column); }

    void reload();

    // Rule 8; off by default. Editing in the cells and sorting count the rows at once.
    void setCountDeferred(bool on) { m_countDeferred = on; }
    bool countDeferred() const { return m_countDeferred; }
    // How many rows the view can show at once, asked when the rows are read (unset or 0: not known).
    // The last rows of a list shown before it is counted are read that many, not a whole page: the
    // rest come with the count.
    void setScreenRows(std::function<int()> rows) { m_screenRows = std::move(rows); }
    bool countPending() const { return m_countPending; }
    void finishCount();
    // How many reloads there have been: a count put off is dropped when the rows were reloaded since.
    int reloads() const { return m_reloads; }
    // Rule 9: beginLanding() before a key search moves the cursor (the moves are not followed), and
    // showLanding() once it has: true when the rows about the record found are shown uncounted (read
    // only when readRows; without, the rows shown before stay only while the search came back to them).
    void beginLanding() { m_landing = true; }
    bool showLanding(bool readRows = true);
    // The row showing the cursor's current record (-1: none), and the cursor's row number of a row
    // shown; either counts the rows first when the rows shown cannot tell.
    qint64 rowOfCurrent();
    qint64 sourceRow(int row);

Q_SIGNALS:
    // The cursor refused a reload, a sort or a footer sum; message is its text for the user.
    void failed(const QString& message) const;
    // The rows put off were counted and added (rule 8).
    void rowsCounted();

private:
    const QList<QVariantList>& page(qint64 number) const;
    // The row's values as read (nullptr when not read).
    const QVariantList* storedRow(int row) const;
    // Rule 8: true when the rows were set without counting them.
    bool showUncounted();
    // Rule 9: true when the rows about the current record were read and shown.
    bool readLanding(const Bookmark& at);
    void finishLandingCount();

    QPointer<CursorSource> m_source;
    QList<GridColumn> m_columns;
    GridRowReader m_reader;
    QStringList m_readFields; // the reader's fields, then those only the row-colour rule reads
    QList<int> m_colourAt;    // where each of the rule's fields is in a row read
    RowColourRule m_rowColours;
    qint64 m_rowCount = 0;
    bool m_sortingAllowed = false;
    QList<SortField> m_sortFields; // the order the model last gave the cursor
    int m_reloads = 0;
    bool m_editable = false;
    bool m_pending = false;
    int m_editCount = 0;
    mutable RowBlockCache m_pages { MaxPages };
    QHash<int, QString> m_filterTexts;
    mutable QHash<int, QString> m_footerTexts;
    bool m_countDeferred = false;
    std::function<int()> m_screenRows;
    bool m_countPending = false;
    bool m_fromEnd = false;       // the rows shown are the order's last ones (m_tail)
    QList<QVariantList> m_tail;
    Bookmark m_endRecord;         // the current record when the rows were shown uncounted
    bool m_middle = false;        // the rows shown are m_window, read about the record found (rule 9)
    QList<QVariantList> m_window;
    int m_landedAt = 0;           // the found record's row in m_window
    bool m_landing = false;       // a key search is moving the cursor
    qint64 m_shift = 0;           // rows the last count added above the rows shown; -1: read afresh
};
