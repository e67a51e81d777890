// The supplier file: the suppliers the shop buys from ("KvelSup"), with their addresses, telephones,
// language, price/cost ratio and purchase figures, and, in the variants that post purchases, their
// purchase transactions and purchase orders. The rules of the supplier window, on its own cursors,
// without the window.
#pragma once

#include "MasterFile.h"
#include "Tracker.h"

#include <QDate>
#include <QStringList>
#include <memory>

class Database;

// The active user's rights over the supplier file (fields of the users' table).
struct SupplierRights {
    bool details = false;      // "SupFile01": the "Supplier Details" tab
    bool monthly = false;      // "SupFile02": "Monthly Purchases"
    bool transactions = false; // "SupFile03": "Transactions"
    bool orders = false;       // "SupFile04": "Purchase Orders"
    bool modify = false;       // "SupModify"
    bool add = false;          // "SupAdd"
    bool remove = false;       // "SupDelete"
    bool reports = false;      // "SupReports"
    bool labels = false;       // "SupLabels"
};
SupplierRights ReadSupplierRights(Table& users);

// What the window offers, by the program variant and the rights.
struct SupplierView {
    bool detailsTab = false;
    bool monthlyTab = false;
    bool transactionsTab = false;
    bool ordersTab = false;
    bool reports = false;     // the report button and the "Supplier Reports" menu
    bool labelItem = false;   // "Print Supplier Label"
};
SupplierView ApplySupplierRights(int variant, const SupplierRights& rights);

struct SupplierFileSetup {
    Database* db = nullptr;
    int variant = 4;
    SupplierRights rights = {};
    TrackerTables tracker = {}; // its defaults record gives a new supplier's defaults
    QString userName = {};
};

// The report and label actions of the window's menu and drop-down, by their tags.
namespace SupplierAction {
inline constexpr int ListReport = 4010;          // all suppliers
inline constexpr int DetailedReport = 4020;      // requests 4021, the current supplier
inline constexpr int TransactionsReport = 4220;  // requests 4221, the current supplier
inline constexpr int PrintLabel = 4230;
} // namespace SupplierAction

class SupplierFile : public MasterFile {
    Q_OBJECT
public:
    explicit SupplierFile(const SupplierFileSetup& setup);
    ~SupplierFile() override;

    Table& VenFile() const { return *m_venFile; }
    Table& TrnFile() const { return *m_trnFile; }
    Table* PosFile() const { return m_posFile.get(); } // nullptr in variant 4
    const SupplierRights& rights() const { return m_rights; }
    const SupplierView& view() const { return m_view; }
    int variant() const { return m_variant; }

    // Opens the purchase orders (outside variant 4), the transactions and the suppliers.
    void open();
    // The current supplier's code ("" without one).
    QString currentCode() const;

    // Leaving the code editor of a new supplier with a stored code: moves to that supplier.
    bool VenCodeExit(const QString& code);

    // The "Active=True" filter; the supplier shown stays the current one when it passes.
    bool filterOn() const { return m_filterOn; }
    void setFilterOn(bool on);
    void BtnFilterClick() { setFilterOn(!m_filterOn); }

    // Status panel 2: the filter.
    QString filterText() const;
    static QString indexForColumn(const QString& field);

    // PayReports: the report a tag asks for (0 for the label or an unknown tag).
    static int reportCodeFor(int tag);
    // The label of the current supplier: one row of the label queue with its code.
    void queueLabel(Table& labelQueue) const;

    // The Transactions and Purchase Orders tabs: limited to the current supplier, on their last row.
    void limitTransactions();
    void limitOrders();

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

private:
    SupplierFile(const SupplierFileSetup& setup, std::unique_ptr<Table> venFile);
    bool askDeleteAnyway(const QString& firstLine);

    std::unique_ptr<Table> m_venFile;
    std::unique_ptr<Table> m_trnFile;
    std::unique_ptr<Table> m_posFile;
    int m_variant;
    SupplierRights m_rights;
    SupplierView m_view;
    TrackerTables m_tracker;
    bool m_filterOn = false;
};

// Suggestions of the City and Province boxes.
QStringList CitySuggestions();
QStringList ProvinceSuggestions();
