// The value dialog of the sale lines' popup menu: a prompt, one amount and OK / Cancel. Cancel (or
// closing the dialog) answers nothing, and nothing is applied.
#pragma once

#include "Currency.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class TInputValueForm : public QDialog {
    Q_OBJECT
public:
    TInputValueForm(const QString& prompt, Currency maxValue, QWidget* parent = nullptr);

    // "Enter desired discount for all items.", 0 to 100.
    static std::optional<Currency> InputDiscountRate();
    // "Enter desired amount of discount.", 0 to maxAmount.
    static std::optional<Currency> InputDiscountAmount(Currency maxAmount);

    // The value typed, when it is a number within the bounds.
    std::optional<Currency> value() const;

    QLabel* Label1 = nullptr;
    QLineEdit* cxCurrencyEdit1 = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

    void accept() override;

private:
    Currency m_maxValue;
};
