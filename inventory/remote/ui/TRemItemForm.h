// "Remote": asks the other stores how much of an item they hold and at what regular price (first tab),
// and whether a credit note of another store exists and is still available (second tab). Opened
// modally by the item window's "Remote" button for its current item code.
//
// Window rules:
//  (1) the stock inquiry runs when the window opens and when it becomes active again after another
//      window of the program (not after another application, nor while a run goes on), and from its
//      button; the credit-note inquiry from its button, only with a number typed;
//  (2) every run empties its grid first; the stores are asked on a thread of their own and each row
//      shows as soon as its store has answered, so the window stays responsive; the status text shows
//      during a run and the columns fit their contents after it;
//  (3) closing the window does not wait for a store being asked; both grid layouts are kept in the grid
//      settings file.
#pragma once

#include "RemoteInquiryRun.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

class Database;
class QLabel;
class QPushButton;
class QTabWidget;
class Table;
class TableCursorSource;
class TdcxGrid;
class TMaskEdit;
struct ProgramSettings;

struct RemItemFormContext {
    Database* db = nullptr;                      // the stores table
    Database* memoryDb = nullptr;                // the grids' rows
    const ProgramSettings* settings = nullptr;   // colours, language; none in the tests
    QString gridSettingsFile = {};               // "KvelGrid.ini"
    std::function<void(int language)> selectLanguage = {};
    RemoteInquiryRun::ConnectorFactory makeConnector = {}; // the stores' servers; PostgreSQL when empty
};

class TRemItemForm : public QDialog {
    Q_OBJECT
public:
    explicit TRemItemForm(const RemItemFormContext& context, QWidget* parent = nullptr);
    ~TRemItemForm() override;

    // Puts the code into the item-code box and shows the window modally.
    int ShowStock(const QString& itemCode);

    void CheckRemoteStock();
    void CheckRemoteCreditNote();

    // Controls and rows, for the tests.
    QTabWidget* pages() const { return m_pages; }
    TMaskEdit* itemCodeEdit() const { return m_itemCode; }
    TMaskEdit* creditNoteEdit() const { return m_creditNote; }
    QPushButton* stockButton() const { return m_stockButton; }
    QPushButton* creditButton() const { return m_creditButton; }
    QLabel* stockStatus() const { return m_stockStatus; }
    QLabel* creditStatus() const { return m_creditStatus; }
    TdcxGrid* stockGrid() const { return m_stockGrid; }
    TdcxGrid* creditGrid() const { return m_creditGrid; }
    Table* stockRows() const { return m_stockRows.get(); }
    Table* creditRows() const { return m_creditRows.get(); }
    bool running() const { return m_run != nullptr; }

Q_SIGNALS:
    // A run ended and its rows are in the grid.
    void inquiryDone();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void startRun(RemoteInquiryRun::Kind kind, const QString& text);
    void runFinished();
    void stopRun();
    void saveLayouts();

    RemItemFormContext m_ctx;
    QList<StoreEntry> m_stores;
    QPointer<RemoteInquiryRun> m_run;
    bool m_activatedOnce = false;
    bool m_leftForOwnWindow = false;
    std::unique_ptr<Table> m_stockRows;
    std::unique_ptr<Table> m_creditRows;
    TableCursorSource* m_stockSource = nullptr;
    TableCursorSource* m_creditSource = nullptr;
    QTabWidget* m_pages = nullptr;
    TMaskEdit* m_itemCode = nullptr;
    TMaskEdit* m_creditNote = nullptr;
    QPushButton* m_stockButton = nullptr;
    QPushButton* m_creditButton = nullptr;
    QLabel* m_stockStatus = nullptr;
    QLabel* m_creditStatus = nullptr;
    TdcxGrid* m_stockGrid = nullptr;
    TdcxGrid* m_creditGrid = nullptr;
};
