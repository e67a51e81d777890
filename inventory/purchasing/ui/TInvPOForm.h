// The purchases receiving window "Enter Purchases": the header (date, reference, supplier), the lines in
// an editing grid with their sums, and the tool bar that imports, posts, prints and queues labels. A
// thin view over PurchaseReceiving, opened by the purchase orders window on an order and a cost mode.
#pragma once

#include "PurchaseReceiving.h"

#include <QWidget>

class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolBar;
class QToolButton;
class TData;
class TableCursorSource;
class TdcxGrid;

class TInvPOForm : public QWidget {
    Q_OBJECT
public:
    explicit TInvPOForm(TData& data, QWidget* parent = nullptr);
    ~TInvPOForm() override;

    // Called once, right after the window is made, by the purchase orders window.
    void SetupFromOrder(const QString& orderNo, bool costMode);

    PurchaseReceiving& receiving() { return *m_receiving; }

    void BtnPostClick();
    void BtnPrintClick();
    void BtnPrint2Click();
    void BtnLabelClick();
    void BtnExitClick();
    // The item window on the current line's item (store 0); the supplier window on the supplier box's code.
    void BtnItemClick();
    void BtnVendorClick();
    void SuppCodePropertiesEditValueChanged();

    // Controls, for the tests.
    TdcxGrid* grid() const { return m_grid; }
    QDateEdit* dateBox() const { return m_date; }
    QLineEdit* referenceBox() const { return m_reference; }
    QComboBox* supplierBox() const { return m_suppCode; }
    QLineEdit* supplierName() const { return m_suppName; }
    QWidget* headerPanel() const { return m_panel; }
    QAction* postAction() const { return m_post; }
    QAction* printAction() const { return m_print; }
    QAction* print2Action() const { return m_print2; }
    QAction* labelAction() const { return m_label; }
    QAction* itemAction() const { return m_item; }
    QAction* supplierAction() const { return m_vendor; }
    QToolButton* importButton() const { return m_import; }
    QToolButton* import2Button() const { return m_import2; }
    QString footerText(const char* field) const;
    QStringList visibleColumns() const;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void retranslate();
    void setPosted();
    void loadSuppliers();

    TData& m_data;
    std::unique_ptr<PurchaseReceiving> m_receiving;
    TableCursorSource* m_lineSource = nullptr;
    TableCursorSource* m_itemList = nullptr;
    TableCursorSource* m_barcodeList = nullptr;

    QToolBar* m_toolBar = nullptr;
    QToolButton* m_import = nullptr;
    QToolButton* m_import2 = nullptr;
    QAction* m_post = nullptr;
    QAction* m_print = nullptr;
    QAction* m_print2 = nullptr;
    QAction* m_label = nullptr;
    QAction* m_item = nullptr;
    QAction* m_vendor = nullptr;
    QAction* m_exit = nullptr;
    QAction* m_help = nullptr;
    QWidget* m_panel = nullptr;
    class QLabel* m_dateLabel = nullptr;
    class QLabel* m_referenceLabel = nullptr;
    class QLabel* m_supplierLabel = nullptr;
    QDateEdit* m_date = nullptr;
    QLineEdit* m_reference = nullptr;
    QComboBox* m_suppCode = nullptr;
    QLineEdit* m_suppName = nullptr;
    TdcxGrid* m_grid = nullptr;
};

// The last receiving window made (cleared when it goes).
extern TInvPOForm* InvPOForm;
