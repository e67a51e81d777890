// The program's grid: a table view over the paged model of a cursor, with its own popup menu (load all
// records, column filtering, column lock, reset, exports), column layouts kept in "KvelGrid.ini", a
// footer, and a type-ahead search on the key of its first column shown in a status panel.
//
// Grid rules:
//  (1) rows come from the cursor a page at a time; "Load All Records" only allows sorting on every
//      column and shows the footer, the sorting being done by the database, so memory stays bounded
//      whatever the table's size;
//  (2) the type-ahead runs on the grid's first designed column (the list's key), not on the column a
//      user moved first nor the one sorted on;
//  (3) navigation keys, a mouse button in the grid and leaving it end the type-ahead;
//  (4) the layout the grid has when its columns are first set is kept for "Reset Columns Defaults";
//  (5) a column filter is typed in a prompt opened by double-clicking the column's header while
//      "Column Filtering" is on; the filters of all columns apply together, in the database;
//  (6) a grid that edits in its cells (setCellEditing) always shows the editor of its current cell,
//      stores every change at once (posting the record), moves to the next cell on Enter, appends a row
//      after the last one (Down on the last row, or Enter on its last cell) but never inserts one
//      between others, deletes none with its own keys, and passes over the cells that cannot be focused;
//      Escape gives up the record being inserted.
//  (7) a grid whose count is put off (setCountDeferred) shows a long list at either end before the
//      rows are counted, counts them once the first screen is painted, and before any key, click or
//      wheel of the user, and keeps the current record in sight when they come in.
//  (8) a type-ahead that lands far into a long list shows the rows about the record found before its
//      row number is known, and numbers them (the scroll bar then too) as rule 7 counts: after the first
//      paint, or before the user's next key, click, wheel or menu; another keystroke of the search
//      first lands afresh instead.
#pragma once

#include "GridExport.h"
#include "GridLayout.h"
#include "GridModel.h"
#include "TypeAheadSearch.h"

#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QTableView>
#include <functional>

class GridCellDelegate;
class IniFile;
class QMenu;

class TdcxGrid : public QTableView {
    Q_OBJECT
public:
    // The popup menu's tags.
    enum MenuTag {
        LoadAllTag = -1,
        FilterTag = -2,
        LockTag = -3,
        ResetTag = -4,
        TextTag = -5,
        ExcelTag = -6,
        HtmlTag = -7
    };

    explicit TdcxGrid(QWidget* parent = nullptr);
    ~TdcxGrid() override;

    // The cursor and the columns shown. The first call keeps the layout as the default (rule 4).
    void setSource(CursorSource* source, const QList<GridColumn>& columns);
    CursorSource* source() const { return m_source; }
    GridModel* gridModel() const { return m_model; }
    // Whole rows coloured by their values (the model's rule 4); kept when the source changes.
    void setRowColours(const QStringList& fields, RowColourRule rule);

    // The status-bar panel that shows the search text; none by default.
    void setStatusPanel(QLabel* panel) { m_statusPanel = panel; }
    QString searchText() const { return m_search.searchText(); }

    bool allLoaded() const { return m_allLoaded; }
    void setAllLoaded(bool on);
    bool filterActive() const { return m_filterActive; }
    void setFilterActive(bool on);
    // Sets a column's filter and applies every column's filter; a value its column cannot read is
    // refused with a message and the column keeps its filter.
    void setColumnFilter(int column, const QString& text);
    bool locked() const { return m_locked; }
    void setLocked(bool on);
    void resetColumns();

    GridLayout currentLayout() const;
    void applyLayout(const GridLayout& layout);
    // The layout of gridName in the settings file; nothing changes when the file has none.
    void restoreLayout(const IniFile& ini, const QString& gridName);
    void storeLayout(IniFile& ini, const QString& gridName) const;

    bool footerVisible() const;
    // Shows the footer whether or not every record is loaded (an entry grid's sums).
    void setFooterVisible(bool on);
    QString footerText(int column) const;

    // Editing in the cells (rule 6).
    void setCellEditing(bool on);
    bool cellEditing() const { return m_cellEditing; }
    // Appends a record and puts the current cell on its first focusable column.
    void appendRow();

    // Rule 7; off by default.
    void setCountDeferred(bool on);
    bool countDeferred() const { return m_countDeferred; }

    QMenu* popupMenu() const { return m_menu; }
    void updateMenuChecks();
    void runMenuCommand(int tag);

    // Asks for the file to export to: the proposed name, the filter ("Text File (*.txt)") and the
    // extension; an empty answer cancels. By default the save dialog.
    using SaveFileAsker
        = std::function<QString(const QString& proposed, const QString& filter, const QString& extension)>;
    void setSaveFileAsker(SaveFileAsker asker) { m_askSaveFile = std::move(asker); }

Q_SIGNALS:
    // The grid took the focus (the window's "enter" handler).
    void entered();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyboardSearch(const QString& search) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void updateGeometries() override;

private:
    // Shows a failure of the cursor under the grid; the grid goes on with what it has.
    void showFailure(const QString& message);
    void loadAll(bool on);
    void buildMenu();
    void endSearch();
    void showSearch();
    void followSource();
    void placeFooter();
    // A count put off is done now, before the user's input is taken.
    void finishCount();
    // A key the type-ahead takes (a printable character or Backspace, outside cell editing).
    bool isSearchKey(const QKeyEvent* event) const;
    void askColumnFilter(int logical);
    void exportTo(int tag);
    // The first column from `from` on (by step) whose cell of row can be current; row -2: the current row.
    int focusableColumn(int from, int step, qint64 row = -2) const;
    void postEdits();
    void moveToNextCell();
    void showEditor();
    QList<GridExportColumn> exportColumns() const;

    QPointer<CursorSource> m_source;
    GridModel* m_model = nullptr;
    TypeAheadSearch m_search;
    QPointer<QLabel> m_statusPanel;
    QMenu* m_menu = nullptr;
    QWidget* m_footer = nullptr;
    QList<QLabel*> m_footerCells;
    GridLayout m_defaultLayout;
    bool m_layoutSaved = false;
    bool m_allLoaded = false;
    bool m_filterActive = false;
    bool m_locked = false;
    bool m_following = false;
    bool m_placing = false;
    bool m_cellEditing = false;
    bool m_footerAlways = false;
    int m_currentColumn = -1;
    bool m_followedPending = false;
    bool m_postQueued = false;
    QAbstractItemDelegate* m_plainDelegate = nullptr;
    GridCellDelegate* m_cellDelegate = nullptr;
    bool m_failureShown = false;
    QMap<int, QString> m_filters; // by column, so conditions come in column order
    SaveFileAsker m_askSaveFile;
    QStringList m_rowColourFields;
    bool m_countDeferred = false;
    bool m_countQueued = false;
    int m_paintedReload = -1; // the model's reload last painted
    RowColourRule m_rowColourRule;
};
