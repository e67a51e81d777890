// The frame every master-file window shares (items, suppliers, categories, descriptions): a tool bar
// holding the record navigator, the window's menu with "Show Tool Buttons", a status bar of two panels,
// the list grid, the window's placement and tool-bar visibility kept in "KvelStore.ini" and the grid's
// layout in "KvelGrid.ini", the program's window messages, the close question, Enter as the next
// control, and the editors' modes: the key editors are open only while a new record is entered and take
// the focus the rules ask for.
//
// A window derives from it, builds its editors in its constructor, binds them through binder(), calls
// setGrid() and setKeyEditors(), and ends its constructor with finishSetup().
#pragma once

#include "MasterFile.h"
#include "RecordBinder.h"

#include <QMainWindow>
#include <QStyle>
#include <QPointer>
#include <array>
#include <memory>

class CursorSource;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class TDBNavigator;
class TdcxGrid;

// "Entered/Modified by:": the user and the moment of the record's last save.
QString EnteredModifiedByText(const QVariant& userName, const QVariant& dateModified);

class MasterFileWindow : public QMainWindow {
    Q_OBJECT
public:
    MasterFileWindow(MasterFile& file, QWidget* parent = nullptr);
    ~MasterFileWindow() override;

    MasterFile& file() const { return m_file; }
    RecordBinder& binder() { return *m_binder; }
    TDBNavigator* navigator() const { return m_navigator; }
    QToolBar* toolBar() const { return m_toolBar; }
    TdcxGrid* grid() const { return m_grid; }
    // 0: the grid's search text and the sort order; 1: the record count or the filter.
    QLabel* statusPanel(int panel) const { return m_panels.at(panel); }
    QAction* showToolButtonsAction() const { return m_showToolButtons; }

protected:
    // The window's menu (its caption set by retranslateUi); "Show Tool Buttons" is added last by
    // finishSetup.
    QMenu* windowMenu() const { return m_menu; }
    // The list, its layout restored from "KvelGrid.ini" under layoutName and its footer hidden;
    // status panel 0 shows its search text.
    void setGrid(TdcxGrid* grid, const QString& layoutName);
    // Editors enabled only while a new record is entered.
    void setKeyEditors(const QList<QWidget*>& editors);
    // The window's size as designed at 96 dots per inch.
    void setDesignSize(int width, int height);
    // Enter as the next control (not in the grids given), colours, captions and modes.
    void finishSetup(const QList<QWidget*>& enterKeepers = {});

    // Captions in the language in force (at creation and on WM_RETRANSLATE).
    virtual void retranslateUi() {}
    // Form colours unless "Windows Colours", and the page tabs (at creation and on WM_RECOLOUR).
    virtual void applyColours();
    // WM_REFRESHDATA.
    virtual void refreshData();
    // The status bar after moves, saves and index changes.
    virtual void updateStatus() {}
    // A button of the tool bar showing glyph or the style's icon (its hint set by retranslateUi).
    QToolButton* addToolButton(const QString& glyph);
    QToolButton* addToolButton(QStyle::StandardPixmap icon);
    // The find dialog on the list, modal.
    void runFindDialog(CursorSource* source);
    // A click on the header of a list column: the grid's cursor takes the index indexFor names for the
    // column's field, and the column's caption becomes the sort order shown; a column without an index
    // changes nothing.
    void chooseIndexByColumn(int column, const std::function<QString(const QString& field)>& indexFor);
    // The caption of the column the list was last sorted by (empty: the index's name is shown).
    const QString& sortedCaption() const { return m_sortedCaption; }
    // Runs a handler that may reach the database (Guarded): EAbort ends it quietly, another failure is
    // shown as "Error".
    bool guarded(const std::function<void()>& handler);

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void focusField(const QString& field);
    void followMode();

    MasterFile& m_file;
    std::unique_ptr<RecordBinder> m_binder;
    TDBNavigator* m_navigator = nullptr;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_showToolButtons = nullptr;
    std::array<QLabel*, 2> m_panels {};
    TdcxGrid* m_grid = nullptr;
    QString m_layoutName;
    QList<QPointer<QWidget>> m_keyEditors;
    QSize m_designSize;
    QString m_sortedCaption;
    bool m_placed = false;
};
