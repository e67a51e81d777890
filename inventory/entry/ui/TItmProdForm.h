// "Enter Production": the product's header, the component lines in an editing grid with their sums, the
// navigator over the lines and the posting, through ProductionEntry. Like the shop's original window its
// texts are English in every language.
#pragma once

#include "ProductionEntry.h"

#include <QDialog>
#include <functional>

class EntryNumberBox;
class QLineEdit;
class QPushButton;
class TDBNavigator;
class TableCursorSource;
class TableNavigatorTarget;
class TdcxGrid;
struct ProgramSettings;

class TItmProdForm : public QDialog {
    Q_OBJECT
public:
    TItmProdForm(TData& data, const ProgramSettings* settings, QWidget* parent = nullptr);
    ~TItmProdForm() override;

    int EnterProduction(Table& items);
    void PrepareEnter(Table& items);
    void BtnPostClick();
    void BtnExitClick();
    void QuantityExit();
    // After every change of the lines: the footer and the unit cost.
    void SummaryAfterSummary();
    void Action1Execute();

    // How Ctrl+Alt+P prints the window; by default PrintActiveWindow on the default printer.
    std::function<void(QWidget* window)> printWindow;

    ProductionEntry& entry() { return m_entry; }
    QLineEdit* itemCodeEdit() const { return m_itemCode; }
    QLineEdit* descriptionEdit() const { return m_description; }
    QLineEdit* dateEdit() const { return m_date; }
    QLineEdit* referenceEdit() const { return m_reference; }
    EntryNumberBox* quantityBox() const { return m_quantity; }
    QLineEdit* unitCostEdit() const { return m_unitCost; }
    QLineEdit* totalCostEdit() const { return m_totalCost; }
    TdcxGrid* grid() const { return m_grid; }
    TDBNavigator* navigator() const { return m_navigator; }
    QPushButton* postButton() const { return m_post; }
    QPushButton* exitButton() const { return m_exit; }
    QString footerText(const QString& field) const;

private:
    void showCosts();

    ProductionEntry m_entry;
    TableCursorSource* m_lineSource = nullptr;
    TableCursorSource* m_itemList = nullptr;
    TableNavigatorTarget* m_target = nullptr;
    QLineEdit* m_itemCode = nullptr;
    QLineEdit* m_description = nullptr;
    QLineEdit* m_date = nullptr;
    QLineEdit* m_reference = nullptr;
    EntryNumberBox* m_quantity = nullptr;
    QLineEdit* m_unitCost = nullptr;
    QLineEdit* m_totalCost = nullptr;
    TdcxGrid* m_grid = nullptr;
    TDBNavigator* m_navigator = nullptr;
    QPushButton* m_post = nullptr;
    QPushButton* m_exit = nullptr;
};
