// "Inventory Transaction Details": one item transaction shown read-only, with the sale's receipt behind
// "&Invoice" and the revision of a purchase behind "&Revise".
#pragma once

#include "TransactionDetails.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
struct ProgramSettings;

class TInvTranForm : public QDialog {
    Q_OBJECT
public:
    TInvTranForm(TData& data, const ProgramSettings* settings, QWidget* parent = nullptr);
    ~TInvTranForm() override;

    // Fills from the transaction and shows modally.
    int ShowTransaction(int storeNo, qint64 invTransNo);
    // The fill alone, for the tests.
    void PrepareShow(int storeNo, qint64 invTransNo);

    void BtnReviseClick();
    void BtnInvoiceClick();

    // The revision after Yes: the purchase window on the row (by default "Revise Purchase", modal).
    using Reviser = std::function<void(QWidget* owner, Table& transaction)>;
    void setReviser(Reviser reviser) { m_reviser = std::move(reviser); }

    TransactionDetails& details() { return m_details; }
    QLabel* typeLabel() const { return m_tranType; }
    QLabel* supplierLabel() const { return m_supplierLabel; }
    QLineEdit* field(const char* objectName) const;
    QPushButton* invoiceButton() const { return m_invoice; }
    QPushButton* reviseButton() const { return m_revise; }
    QPushButton* okButton() const { return m_ok; }

private:
    void FormActivate();

    TData& m_data;
    const ProgramSettings* m_settings;
    TransactionDetails m_details;
    Reviser m_reviser;
    QLabel* m_tranType = nullptr;
    QLabel* m_supplierLabel = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_invoice = nullptr;
    QPushButton* m_revise = nullptr;
};
