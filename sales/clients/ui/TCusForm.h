// The client window "Client File": the clients' addresses, telephones, language, remarks for the till,
// notes and sales figures, and each client's sales, layaways and repairs, which it opens. It offers the
// client reports and the client label.
#pragma once

#include "ClientFile.h"
#include "MasterFileWindow.h"
#include "TableCursorSource.h"

#include <QPointer>
#include <array>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TMaskEdit;
class TdSearchEdit;
class TdcxGrid;
class ClientHistorySource;

// What the window reaches outside itself; the program fills it in, tests give their own. The history
// rows open through the till's window links (SaleWindowLinks), read at each double-click.
struct CusFormLinks {
    // The label queue, opened while one label is queued and printed.
    Table* labelQueue = nullptr;
    // Prints the queued labels of a kind (2: clients), owned by the window; nothing set: the label
    // printing is not part of this program and the user is told so.
    std::function<void(int labelKind, QWidget* owner)> printQueuedLabels = {};
    // Posts a report request (RequestReport by default).
    std::function<void(int reportCode)> requestReport = {};
    // Opens the layaway window on a layaway, its filter cleared when asked; nothing set: the layaway
    // opener of the window links, which shows the layaway whatever its filter.
    std::function<void(QWidget* owner, qint64 controlNo, int storeNo, bool clearFilter)> openLayaway = {};
};

class TCusForm : public MasterFileWindow {
    Q_OBJECT
    // The current client's telephone, which the one-client reports read.
    Q_PROPERTY(QString clientTelephone READ clientTelephone)
public:
    TCusForm(std::unique_ptr<ClientFile> file, CusFormLinks links, QWidget* parent = nullptr);
    ~TCusForm() override;

    ClientFile& clients() const { return *m_clients; }
    QString clientTelephone() const;

    // Handlers, as the controls call them.
    void BtnSearchClick();
    void BtnFilterClick();
    void PayReports(int tag);
    void TelephoneExit();
    void GridHeaderClick(int column);
    // Double-click on a row of the Transactions, Layaways and Repairs tabs.
    void SaleOpen();
    void LayawayOpen();
    void RepairOpen();
    // Moves to the client (the window stays on its client when none is on file).
    void LocateClient(const QString& telephone, int storeNo);

    // Controls, for the tests.
    TdSearchEdit* searchEdit() const { return m_search; }
    TMaskEdit* telephoneEdit() const { return m_telephone; }
    QLineEdit* nameEdit() const { return m_name; }
    QTabWidget* tabs() const { return m_tabs; }
    QGroupBox* storeGroup() const { return m_storeGroup; }
    TdcxGrid* salesGrid() const { return m_salesGrid; }
    TdcxGrid* layawaysGrid() const { return m_layawaysGrid; }
    TdcxGrid* repairsGrid() const { return m_repairsGrid; }
    QComboBox* languageBox() const { return m_language; }
    QMenu* reportMenu() const { return m_reportMenu; }
    QAction* labelAction() const { return m_labelAction; }
    QToolButton* filterButton() const { return m_filterButton; }
    QWidget* generalPage() const { return m_general; }

    // The tabs by name, as the rights show them.
    enum Tab { General, Details, Statistics, Monthly, Transactions, Layaways, Repairs };

protected:
    void retranslateUi() override;
    void updateStatus() override;

private:
    QWidget* buildGeneral();
    QWidget* buildDetails();
    QWidget* buildStatistics();
    QWidget* buildMonthly();
    void buildHistory();
    void limitHistory();
    // Limits the history of a tab to the current client unless it already is.
    void rangeHistory(Tab tab);
    void applyPanels();
    void showModifiedBy();

    std::unique_ptr<ClientFile> m_clients;
    CusFormLinks m_links;
    TableCursorSource* m_source = nullptr;

    QWidget* m_header = nullptr;
    TMaskEdit* m_telephone = nullptr;
    QLineEdit* m_name = nullptr;
    QGroupBox* m_storeGroup = nullptr;
    QTabWidget* m_tabs = nullptr;
    QWidget* m_general = nullptr;
    QWidget* m_details = nullptr;
    QComboBox* m_language = nullptr;
    QLabel* m_modifiedBy = nullptr;
    TdcxGrid* m_salesGrid = nullptr;
    TdcxGrid* m_layawaysGrid = nullptr;
    TdcxGrid* m_repairsGrid = nullptr;
    TdSearchEdit* m_search = nullptr;
    QToolButton* m_searchButton = nullptr;
    QToolButton* m_filterButton = nullptr;
    QToolButton* m_reportButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    QToolButton* m_helpButton = nullptr;
    QAction* m_searchAction = nullptr;
    QAction* m_filterAction = nullptr;
    QMenu* m_reportMenu = nullptr;
    QAction* m_labelAction = nullptr;
    std::array<QAction*, 4> m_reportActions {};
    QList<std::pair<QWidget*, const char*>> m_captions; // labels, boxes and their English captions
    // The sales, layaways and repairs as their grids read them. A history whose tab is not shown is
    // limited to the current client only when its tab is chosen.
    std::array<ClientHistorySource*, 3> m_history {};
};

// The one client window of the program, or null.
extern QPointer<TCusForm> CusForm;
