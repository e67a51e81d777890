// "Enter Adjustment": the five slots of an item's purchase cost history set anew, through AdjustmentEntry.
#pragma once

#include "AdjustmentEntry.h"

#include <QDialog>
#include <array>

// Edits an item's five cost slots in a modal dialog, with the present figures beside the adjusted
// ones. EnterAdjustment loads the item into the entry object through PrepareEnter and then runs
// the dialog. Changed quantities and costs go into the entry at once, and the computed totals are
// read back from it; date and reference follow only when posting. The entry holds the working
// values, and the boxes are a view of them.
class EntryNumberBox;
class QLineEdit;
class QPushButton;
struct ProgramSettings;

class TItmAdjForm : public QDialog {
    Q_OBJECT
public:
    TItmAdjForm(TData& data, const ProgramSettings* settings, QWidget* parent = nullptr);
    ~TItmAdjForm() override;

    int EnterAdjustment(Table& items);
    void PrepareEnter(Table& items);
    void CalculateAdjCost();
    void BtnSaveClick();

    AdjustmentEntry& entry() { return m_entry; }
    QLineEdit* itemCodeEdit() const { return m_itemCode; }
    QLineEdit* dateEdit() const { return m_date; }
    QLineEdit* referenceEdit() const { return m_reference; }
    // The slot runs from 0 to 4 in all these accessors and is not checked.
    EntryNumberBox* quantity(int slot) const { return m_qty[size_t(slot)]; }
    EntryNumberBox* cost(int slot) const { return m_cost[size_t(slot)]; }
    EntryNumberBox* costTotal(int slot) const { return m_costTotal[size_t(slot)]; }
    EntryNumberBox* adjQty(int slot) const { return m_adjQty[size_t(slot)]; }
    EntryNumberBox* adjCost(int slot) const { return m_adjCost[size_t(slot)]; }
    EntryNumberBox* adjCostTotal(int slot) const { return m_adjCostTotal[size_t(slot)]; }
    EntryNumberBox* totalQty() const { return m_totalQty; }
    EntryNumberBox* totalCost() const { return m_totalCost; }
    EntryNumberBox* adjTotalQty() const { return m_adjTotalQty; }
    EntryNumberBox* adjTotalCost() const { return m_adjTotalCost; }
    QPushButton* postButton() const { return m_post; }

private:
    void showValues();

    AdjustmentEntry m_entry;
    QLineEdit* m_itemCode = nullptr;
    QLineEdit* m_description = nullptr;
    QLineEdit* m_date = nullptr;
    QLineEdit* m_reference = nullptr;
    // The boxes belong to their Qt parent, so these pointers are not deleted here.
    std::array<EntryNumberBox*, 5> m_qty {}, m_cost {}, m_costTotal {}, m_adjQty {}, m_adjCost {}, m_adjCostTotal {};
    EntryNumberBox* m_totalQty = nullptr;
    EntryNumberBox* m_totalCost = nullptr;
    EntryNumberBox* m_adjTotalQty = nullptr;
    EntryNumberBox* m_adjTotalCost = nullptr;
    QPushButton* m_post = nullptr;
    QPushButton* m_cancel = nullptr;
    // True while showValues writes the boxes, so their change handlers leave the entry alone.
    bool m_filling = false;
};
