// "Enter Physical Inventory": the counted stock of an item beside its purchase cost history, through
// PhysicalCountEntry.
#pragma once

#include "PhysicalCountEntry.h"

#include <QDialog>
#include <array>

// Records a counted quantity and unit cost for an item in a modal dialog, next to its five cost
// slots. EnterPhysicalCount fills the window through PrepareEnter and then runs it. The two count
// boxes write into the entry object on each change, and the total is read back from it; date and
// reference are handed over when posting.
class EntryNumberBox;
class QLineEdit;
class QPushButton;
struct ProgramSettings;

class TItmPhyForm : public QDialog {
    Q_OBJECT
public:
    TItmPhyForm(TData& data, const ProgramSettings* settings, QWidget* parent = nullptr);
    ~TItmPhyForm() override;

    int EnterPhysicalCount(Table& items);
    void PrepareEnter(Table& items);
    void CalculateTotal();
    void BtnSaveClick();

    PhysicalCountEntry& entry() { return m_entry; }
    QLineEdit* itemCodeEdit() const { return m_itemCode; }
    QLineEdit* dateEdit() const { return m_date; }
    QLineEdit* referenceEdit() const { return m_reference; }
    // The slot must be 0 to 4; it is not checked.
    EntryNumberBox* quantity(int slot) const { return m_qty[size_t(slot)]; }
    EntryNumberBox* totalQty() const { return m_totalQty; }
    EntryNumberBox* totalCost() const { return m_totalCost; }
    EntryNumberBox* adjTotalQty() const { return m_adjTotalQty; }
    EntryNumberBox* adjUnitCost() const { return m_adjUnitCost; }
    EntryNumberBox* adjTotalCost() const { return m_adjTotalCost; }
    QPushButton* postButton() const { return m_post; }

private:
    // Holds the working values; the widgets below only show or change them.
    PhysicalCountEntry m_entry;
    QLineEdit* m_itemCode = nullptr;
    QLineEdit* m_description = nullptr;
    QLineEdit* m_date = nullptr;
    QLineEdit* m_reference = nullptr;
    std::array<EntryNumberBox*, 5> m_qty {}, m_cost {}, m_costTotal {};
    EntryNumberBox* m_totalQty = nullptr;
    EntryNumberBox* m_totalCost = nullptr;
    EntryNumberBox* m_adjTotalQty = nullptr;
    EntryNumberBox* m_adjUnitCost = nullptr;
    EntryNumberBox* m_adjTotalCost = nullptr;
    QPushButton* m_post = nullptr;
    QPushButton* m_cancel = nullptr;
    // Set while PrepareEnter fills the boxes, so that filling is not taken for input.
    bool m_filling = false;
};
