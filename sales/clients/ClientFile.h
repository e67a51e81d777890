// The client file: the shop's clients ("KvelCus"), keyed by their first telephone number and store,
// with their addresses, language, remarks for the till and sales figures, and each client's sales,
// layaways and repairs. The rules of the client window, on its own cursors, without the window.
#pragma once

#include "MasterFile.h"
#include "Tracker.h"

#include <QStringList>
#include <array>
#include <memory>

class Database;

// The active user's rights over the client file (fields of the users' table).
struct ClientRights {
    bool details = false;      // "CusFile01": the "Client Details" tab
    bool statistics = false;   // "CusFile02": "Statistics"
    bool monthly = false;      // "CusFile03": "Monthly Totals"
    bool transactions = false; // "CusFile04": "Transactions"
    bool layaways = false;     // "CusFile05": "Layaways"
    bool modify = false;       // "CusModify"
    bool add = false;          // "CusAdd"
    bool remove = false;       // "CusDelete"
    bool reports = false;      // "CusReports"
    bool labels = false;       // "CusLabels"
};
ClientRights ReadClientRights(Table& users);

// What the window offers, by the program variant and the rights.
struct ClientView {
    bool detailsTab = false;
    bool statisticsTab = false;
    bool monthlyTab = false;
    bool transactionsTab = false;
    bool layawaysTab = false;  // never in variant 3
    bool repairsTab = true;
    bool reports = false;      // the report button and the "Client Reports" menu
    bool labelItem = false;    // "Print Client Label"
    bool panelsEnabled = false; // the header, general and details panels while browsing
    bool storeNo = false;      // the "Store No." group and the store column (variant 3)
};
ClientView ApplyClientRights(int variant, const ClientRights& rights);

struct ClientFileSetup {
    Database* db = nullptr;
    int variant = 1;
    ClientRights rights = {};
    TrackerTables tracker = {}; // its defaults record gives a new client's defaults
    QString userName = {};
};

// The report and label actions of the window's menu and drop-down, by their tags.
namespace ClientAction {
inline constexpr int GeneralList = 3010;     // requests 3010
inline constexpr int WorkSheet = 3020;       // requests 3030
inline constexpr int DetailedReport = 3030;  // requests 3021
inline constexpr int HistoryReport = 3220;   // requests 3051
inline constexpr int PrintLabel = 3230;
} // namespace ClientAction

// The label kind of client labels in the label queue's printing.
inline constexpr int ClientLabelKind = 2;

// A layaway is opened with the layaway window's filter cleared when that filter would hide it: the
// filter shows open layaways only, so a completed or a cancelled one needs it off.
bool LayawayNeedsClearFilter(bool completed, bool cancelled);

// What a double-click on a row of the history tabs opens.
struct SaleToOpen {
    QString receiptNo;
    int storeNo = 0;
};
struct LayawayToOpen {
    qint64 controlNo = 0;
    int storeNo = 0;
    bool clearFilter = false;
};
struct RepairToOpen {
    QString repairNo;
    int storeNo = 0;
};

class ClientFile : public MasterFile {
    Q_OBJECT
public:
    explicit ClientFile(const ClientFileSetup& setup);
    ~ClientFile() override;

    Table& CusFile() const { return *m_cusFile; }
    Table& CusTrn() const { return *m_cusTrn; }
    Table& CusLay() const { return *m_cusLay; }
    Table& CusRep() const { return *m_cusRep; }
    const ClientRights& rights() const { return m_rights; }
    const ClientView& view() const { return m_view; }
    int variant() const { return m_variant; }

    // Opens the sales (on their last row), the layaways, the repairs and the clients.
    void open();
    // The current client's telephone ("" without one) and store.
    QString currentTelephone() const;
    int currentStore() const;

    // Leaving the telephone editor of a new client: a telephone on file (store 0) drops the new row
    // and moves to that client, the filter off when the client is inactive.
    bool TelephoneExit(const QString& telephone);
    // Moves to a client (the filter off when it hides it); false, nothing moved, when none is on file.
    bool locateClient(const QString& telephone, int storeNo);

    // The "Active=True" filter; the client shown stays the current one when it passes.
    bool filterOn() const { return m_filterOn; }
    void setFilterOn(bool on);
    void BtnFilterClick() { setFilterOn(!m_filterOn); }

    // Status panel 2: the filter.
    QString filterText() const;
    // The index a click on a list column chooses ("" for a column without one).
    static QString indexForColumn(const QString& field);
    // The list column of the index in force ("Telephone1" or "Name").
    static QString columnForIndex(const QString& indexName);

    // The report a tag asks for (0 for the label or an unknown tag).
    static int reportCodeFor(int tag);
    // The label of the current client: one row of the label queue with its telephone ("" for none).
    void queueLabel(Table& labelQueue) const;

    // The history tabs: each limited to the current client, on its last row.
    void ShowClientSales();
    void ShowClientLayaways();
    void ShowClientRepairs();
    enum class History { Sales, Layaways, Repairs };
    // Whether a history was last limited to the current client (as it stands now), so that limiting it
    // again would change nothing.
    bool showsCurrentClient(History history) const;
    // The current row of each history, or nothing when that history is empty.
    std::optional<SaleToOpen> saleToOpen() const;
    std::optional<LayawayToOpen> layawayToOpen() const;
    std::optional<RepairToOpen> repairToOpen() const;

    void refreshData() override;

protected:
    QStringList keyFields() const override;
    QString notSavedText() const override;
    bool mayAdd() override;
    void newRecord() override;
    bool mayModify() override;
    bool validate() override;
    void afterPost(Table& table, bool inserting, bool autoPosting) override;
    bool mayDelete() override;
    void afterDeleteWrite(Table& table, const QVariantList& key, bool autoPosting) override;
    void beforeJump(const QVariantList& key) override;
    bool keyStored(const QVariantList& key) override;

private:
    ClientFile(const ClientFileSetup& setup, std::unique_ptr<Table> cusFile);
    QVariantList historyKey() const;
    void showHistory(Table& table, History history);
    bool askDeleteAnyway(const QString& firstLine, const QString& buttons);
    bool storedActive(const QVariantList& key);
    // Moves the window's cursor to a stored client by the telephone index when it is in force.
    bool moveToClient(const QVariantList& key);

    std::unique_ptr<Table> m_cusFile;
    std::unique_ptr<Table> m_cusTrn;
    std::unique_ptr<Table> m_cusLay;
    std::unique_ptr<Table> m_cusRep;
    int m_variant;
    ClientRights m_rights;
    ClientView m_view;
    TrackerTables m_tracker;
    bool m_filterOn = false;
    std::array<QVariantList, 3> m_historyShown; // the client each history was last limited to
};
