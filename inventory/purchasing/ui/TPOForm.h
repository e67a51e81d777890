// The purchase order window: the order's header (supplier, dates, store, notes), its lines in an editing
// grid with their sums, and the tool bar that saves, deletes, imports and exports order files, queues
// labels and hands the order to the receiving window. A thin view over PurchaseOrder; several can be
// open, one per order.
#pragma once

#include "PurchaseOrder.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolBar;
class QToolButton;
class TData;
class TDBNavigator;
class TableNavigatorTarget;
class TMaskEdit;
class TableCursorSource;
class TdcxGrid;

class TPOForm : public QWidget {
    Q_OBJECT
    // What the window shows, for finding it whatever its translated caption.
    Q_PROPERTY(double orderNumber READ orderNumber)
    Q_PROPERTY(int storeNumber READ storeNumber)
public:
    explicit TPOForm(TData& data, QWidget* parent = nullptr);
    ~TPOForm() override;

    PurchaseOrder& order() { return *m_order; }
    double orderNumber() const { return m_order->number(); }
    int storeNumber() const { return m_order->storeNo; }

    // Shows the current row of orders (a row in insert state: a new order).
    void LoadOrder(Table& orders);

    void BtnSaveClick();
    void BtnDeleteClick();
    void BtnPrintClick();
    void BtnLabelClick();
    void BtnImportClick();
    void BtnExportClick();
    void BtnItemClick();
    void BtnVendorClick();
    void BtnExitClick();
    // "Post with cost prices" (true) and "Post with retail prices".
    void EnterPurchases(bool costMode);

    // Controls, for the tests.
    TdcxGrid* grid() const { return m_grid; }
    QWidget* headerPanel() const { return m_panel; }
    QWidget* notesPanel() const { return m_notesPanel; }
    QComboBox* supplierBox() const { return m_suppCode; }
    QLineEdit* storeBox() const { return m_storeNo; }
    QLabel* storeLabel() const { return m_storeLabel; }
    QAction* saveAction() const { return m_save; }
    QAction* deleteAction() const { return m_delete; }
    QAction* printAction() const { return m_print; }
    QAction* labelAction() const { return m_label; }
    QAction* importAction() const { return m_importOrder; }
    QAction* exportAction() const { return m_exportOrder; }
    QAction* itemAction() const { return m_item; }
    QAction* costPostAction() const { return m_postCost; }
    QAction* retailPostAction() const { return m_postRetail; }
    QToolButton* terminalButton() const { return m_terminal; }
    QToolButton* postButton() const { return m_post; }
    QString footerText(const char* field) const;
    QStringList visibleColumns() const;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void fitToolBar();
    void setColumns();
    void applyRights();
    void showHeader();
    void takeHeader();
    void showSupplier();
    void loadSuppliers();

    TData& m_data;
    std::unique_ptr<PurchaseOrder> m_order;
    TableCursorSource* m_lineSource = nullptr;
    TableCursorSource* m_itemList = nullptr;
    bool m_placed = false;
    bool m_showing = false;

    QToolBar* m_toolBar = nullptr;
    QAction* m_save = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_print = nullptr;
    QAction* m_label = nullptr;
    QToolButton* m_terminal = nullptr;
    QAction* m_importOrder = nullptr;
    QAction* m_exportOrder = nullptr;
    QAction* m_item = nullptr;
    QAction* m_exit = nullptr;
    QAction* m_help = nullptr;
    QToolButton* m_post = nullptr;
    QAction* m_postCost = nullptr;
    QAction* m_postRetail = nullptr;

    QWidget* m_panel = nullptr;
    QList<QLabel*> m_labels;
    QLineEdit* m_orderNo = nullptr;
    QLabel* m_storeLabel = nullptr;
    QLineEdit* m_storeNo = nullptr;
    QDateEdit* m_date = nullptr;
    QDateEdit* m_delivery = nullptr;
    QComboBox* m_suppCode = nullptr;
    QLineEdit* m_suppName = nullptr;
    QList<QLineEdit*> m_address;
    TMaskEdit* m_telephone = nullptr;
    QLineEdit* m_telExt = nullptr;
    TMaskEdit* m_fax = nullptr;
    QLabel* m_supplierRemarks = nullptr;
    class QPushButton* m_vendor = nullptr;
    QCheckBox* m_special = nullptr;
    TableNavigatorTarget* m_lineTarget = nullptr;
    TDBNavigator* m_navigator = nullptr;
    bool m_fitting = false;
    TdcxGrid* m_grid = nullptr;
    QLabel* m_itemRemarks = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_dateModified = nullptr;
    QWidget* m_notesPanel = nullptr;
    QLabel* m_notesLabel = nullptr;
    QPlainTextEdit* m_notes = nullptr;
};

// The last order window made (cleared when it goes).
extern TPOForm* POForm;

// The open window of order (number, store) comes forward; else the order is loaded into a new window.
// False (and "Can not locate the Order" shown) when there is no such order.
bool OpenPurchaseOrder(QWidget* owner, double number, int store);
