// "Enter New Item": the quick item entry's window, a thin modal view over QuickItemEntry. ShowAt opens
// it borderless under (or above) a purchase grid's cell; ShowForCode with a dialog frame, centred, for a
// code read from an import file, read-only when its item exists.
#pragma once

#include "QuickItemEntry.h"

#include <QDialog>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class TAddItemForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 689;
    static constexpr int ClientHeight = 319;
    static constexpr int FramedHeight = 355; // with the dialog frame of ShowForCode

    TAddItemForm(TData& data, QuickEntryContext context, QWidget* owner = nullptr);
    ~TAddItemForm() override;

    // Opens under the cell (screen pixels) with the code; true with the code typed, false (code emptied)
    // when cancelled or refused.
    bool ShowAt(QString& code, int left, int cellHeight, int cellTop);
    // Opens for an imported code: an existing item is shown read-only, a new one entered (the code comes
    // back as typed whatever the result); without the right to add, the refusal and the code unchanged.
    bool ShowForCode(QString& code);

    // The two openings up to the modal loop, for the tests: false when refused.
    bool prepareAt(const QString& code, int left, int cellHeight, int cellTop);
    bool prepareForCode(const QString& code);

    QuickItemEntry& entry() { return *m_entry; }
    bool viewOnly() const { return m_viewOnly; }

    // The controls the tests drive.
    QLineEdit* itemCode() const { return m_itemCode; }
    QLineEdit* priceEditor(int level) const { return m_prices.at(size_t(level)); }
    QWidget* mainPanel() const { return m_mainPanel; }
    QWidget* descriptionsPanel() const { return m_descriptionsPanel; }
    QPushButton* okButton() const { return m_ok; }
    QComboBox* supplierBox() const { return m_suppCode; }
    QLabel* supplierName() const { return m_suppName; }

public Q_SLOTS:
    void BtnOkClick();
    void BtnUpdateClick();
    void BtnNextClick();
    void ItemCodeExit();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    void retranslate();
    void applyColours();
    void showValues();
    void readValues();
    void setSupplierVisible(bool visible);
    void fillLists();

    std::unique_ptr<QuickItemEntry> m_entry;
    bool m_viewOnly = false;
    QWidget* m_mainPanel = nullptr;
    QWidget* m_descriptionsPanel = nullptr;
    QLineEdit* m_itemCode = nullptr;
    QPushButton* m_next = nullptr;
    QComboBox* m_category1 = nullptr;
    QComboBox* m_category2 = nullptr;
    QLineEdit* m_description1 = nullptr;
    QLineEdit* m_description2 = nullptr;
    std::array<QLineEdit*, 3> m_prices = {};
    std::array<QLabel*, 3> m_priceLabels = {};
    QLineEdit* m_maxLevel = nullptr;
    QLineEdit* m_minLevel = nullptr;
    QCheckBox* m_gst = nullptr;
    QCheckBox* m_pst = nullptr;
    QCheckBox* m_commission = nullptr;
    QCheckBox* m_oversell = nullptr;
    QCheckBox* m_printLabel = nullptr;
    std::array<QLineEdit*, QuickAddDescriptionCount> m_addDescriptions = {};
    std::array<QLabel*, QuickAddDescriptionCount> m_addLabels = {};
    QLabel* m_suppLabel = nullptr;
    QComboBox* m_suppCode = nullptr;
    QLabel* m_suppName = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_update = nullptr;
    QList<QLabel*> m_labels;
};
