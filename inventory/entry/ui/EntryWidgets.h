// What the entry dialogs share on the screen: the number boxes (whole quantities shown ",0", money
// "$,0.00"), the look every dialog takes when created, and the "Please wait..." box of their postings.
#pragma once

#include "Currency.h"
#include "EntryPosting.h"

#include <QDoubleSpinBox>

class QDialog;
class QWidget;
struct ProgramSettings;

// A number box: a quantity (grouped, no decimals shown unless the value has some) or money (the
// currency sign, two decimals, four when the value has them).
class EntryNumberBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    enum class Kind { Quantity, Money };
    explicit EntryNumberBox(Kind kind, QWidget* parent = nullptr);

    Currency money() const;
    void setMoney(Currency value);

protected:
    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;

private:
    Kind m_kind;
};

// Colours unless "Windows Colours", Enter to the next control, the dialog's fixed border.
void ApplyEntryLook(QDialog* dialog, const ProgramSettings* settings);
// The "Please wait..." box, centred on the program's main window.
PostingNotice EntryPostingNotice(QWidget* owner);
