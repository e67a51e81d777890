// The supplier window "Supplier File": the suppliers' addresses, telephones, contact, language,
// price/cost ratio, remarks and notes; in the variants that post purchases also their monthly
// purchases, transactions and purchase orders. It offers the supplier reports and the supplier label.
#pragma once

#include "MasterFileWindow.h"
#include "SupplierFile.h"
#include "TableCursorSource.h"

#include <QUrl>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class TMaskEdit;
class TdSearchEdit;

// What the window reaches outside itself; the program fills it in, tests give their own.
struct VendorFormLinks {
    // Opens a link (the e-mail and web address); QDesktopServices by default.
    std::function<bool(const QUrl&)> openUrl = {};
    // The label queue, opened while one label is queued and printed.
    Table* labelQueue = nullptr;
    // Prints the queued labels of a kind (3: suppliers), owned by the window; nothing set: the label
    // printing is not part of this program and the user is told so.
    std::function<void(int labelKind, QWidget* owner)> printQueuedLabels = {};
    // Posts a report request (RequestReport by default).
    std::function<void(int reportCode)> requestReport = {};
    // The transaction viewer on the current row of the supplier's transactions (nothing set: none).
    std::function<void(Table& transactions)> showTransaction = {};
    // Brings up the purchase order of that number (store 0); false: there is no such order.
    std::function<bool(const QVariant& poNumber)> openOrder = {};
};

class TVendorForm : public MasterFileWindow {
    Q_OBJECT
    // The current supplier's code, which the one-supplier reports read.
    Q_PROPERTY(QString supplierCode READ supplierCode)
public:
    TVendorForm(std::unique_ptr<SupplierFile> file, VendorFormLinks links, QWidget* parent = nullptr);
    ~TVendorForm() override;

    SupplierFile& suppliers() const { return *m_suppliers; }
    QString supplierCode() const;

    // Handlers, as the controls call them.
    void BtnSearchClick();
    void BtnFilterClick();
    void PayReports(int tag);
    void VenCodeExit();
    void GridHeaderClick(int column);
    void EmailClick();
    void WebAddressClick();
    // Double-click or Enter on a row of the Transactions / Purchase Orders tabs.
    void TransactionOpen();
    void OrderOpen();

    // Controls, for the tests.
    TdSearchEdit* searchEdit() const { return m_search; }
    TMaskEdit* codeEdit() const { return m_code; }
    QLineEdit* nameEdit() const { return m_name; }
    TMaskEdit* telephoneEdit() const { return m_telephone1; }
    QLabel* emailLink() const { return m_emailLink; }
    QTabWidget* tabs() const { return m_tabs; }
    QWidget* ordersGrid() const { return m_orders; }

protected:
    void retranslateUi() override;
    void updateStatus() override;

private:
    QWidget* buildGeneral();
    QWidget* buildDetails();
    QWidget* buildMonthly();
    void showLinks();

    std::unique_ptr<SupplierFile> m_suppliers;
    VendorFormLinks m_links;
    TableCursorSource* m_source = nullptr;
    TableCursorSource* m_trnSource = nullptr;
    TableCursorSource* m_posSource = nullptr;

    QWidget* m_header = nullptr;
    TMaskEdit* m_code = nullptr;
    QLineEdit* m_name = nullptr;
    QTabWidget* m_tabs = nullptr;
    QWidget* m_general = nullptr;
    QWidget* m_details = nullptr;
    QWidget* m_monthly = nullptr;
    QWidget* m_transactions = nullptr;
    QWidget* m_orders = nullptr;
    TMaskEdit* m_telephone1 = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_web = nullptr;
    QLabel* m_emailLink = nullptr;
    QLabel* m_webLink = nullptr;
    QComboBox* m_language = nullptr;
    QLabel* m_modifiedBy = nullptr;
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
    std::array<QAction*, 3> m_reportActions {};
    QList<std::pair<QLabel*, const char*>> m_captions; // labels and their English captions
};
