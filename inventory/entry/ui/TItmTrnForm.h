// "Enter Purchase" and "Revise Purchase": the purchase of one item, posted through PurchaseEntry.
#pragma once

#include "PurchaseEntry.h"

#include <QDialog>

// A modal window edits one purchase held in a PurchaseEntry, which does the calculating and
// posting while the window only moves values. A fill copies the entry into the boxes; changes of
// quantity, price or supplier go straight back to it and refresh the amount or the supplier's
// name. Posting reads all editable boxes again and closes the window only on success. One of the
// fills must come before the window is shown.
class EntryNumberBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct ProgramSettings;

class TItmTrnForm : public QDialog {
    Q_OBJECT
public:
    TItmTrnForm(TData& data, const ProgramSettings* settings, QWidget* parent = nullptr);
    ~TItmTrnForm() override;

    // Fill and show modally; the modal result.
    int EnterPurchase(Table& items);
    // 0 without showing when the purchase could not be taken out.
    int RevisePurchase(Table& transaction);

    // The fills alone, for the tests.
    void PrepareEnter(Table& items);
    bool PrepareRevise(Table& transaction);

    void BtnSaveClick();

    PurchaseEntry& entry() { return m_entry; }
    QLineEdit* itemCodeEdit() const { return m_itemCode; }
    QLineEdit* descriptionEdit() const { return m_description; }
    QLineEdit* dateEdit() const { return m_date; }
    QLineEdit* referenceEdit() const { return m_reference; }
    EntryNumberBox* quantityBox() const { return m_quantity; }
    EntryNumberBox* priceBox() const { return m_price; }
    EntryNumberBox* amountBox() const { return m_amount; }
    QComboBox* supplierBox() const { return m_supplier; }
    QLineEdit* supplierNameEdit() const { return m_supplierName; }
    QLabel* costLabel() const { return m_costLabel; }
    QPushButton* postButton() const { return m_post; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    void TrnQuantityChange();
    void TrnPriceChange();
    void TrnSupplierChange();
    void showValues();
    void readValues();

    PurchaseEntry m_entry;
    // The boxes and buttons belong to the window through their Qt parents, so these pointers are
    // not deleted by hand.
    QLineEdit* m_itemCode = nullptr;
    QLineEdit* m_description = nullptr;
    QLineEdit* m_date = nullptr;
    QLineEdit* m_reference = nullptr;
    EntryNumberBox* m_quantity = nullptr;
    QLabel* m_costLabel = nullptr;
    EntryNumberBox* m_price = nullptr;
    EntryNumberBox* m_amount = nullptr;
    QComboBox* m_supplier = nullptr;
    QLineEdit* m_supplierName = nullptr;
    QPushButton* m_post = nullptr;
    QPushButton* m_cancel = nullptr;
    // True while showValues fills the boxes; the change handlers then do nothing.
    bool m_filling = false;
};
