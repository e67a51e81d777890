// The label set-up window "Label Setup Form": the user picks a label stock of the catalogue, the
// number of text rows and whether a barcode or a picture goes on the label; the format editor makes a
// new format of the choice. A modal dialog the editor creates, runs once with Execute and frees.
#pragma once

#include "LabelSetup.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// What the window reads from the program's settings.
struct LabelSetFormSettings {
    bool windowsColours = true;     // "Windows Colours"
    int formBackground = 15780518;  // "Background"
    int formText = -1;              // "Text"
};

class TLabelSetForm : public QDialog {
    Q_OBJECT
public:
    // The window's modal results.
    enum : int { ModalOk = 1, ModalCancel = 2 };

    explicit TLabelSetForm(const LabelSetFormSettings& settings, QWidget* owner = nullptr);
    ~TLabelSetForm() override;

    // Opens on the first stock, two rows and nothing included, shows the window modally and answers
    // ModalOk with the choice in rows, include and stock, or ModalCancel (nothing changed).
    int Execute(LabelRowsChoice& rows, LabelIncludeChoice& include, LabelStock& stock);

    // Controls, for the tests.
    QComboBox* stockBox() const { return m_stockBox; }
    QRadioButton* rowsButton(LabelRowsChoice rows) const;
    QRadioButton* includeButton(LabelIncludeChoice include) const;
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* explanation() const { return m_explanation; }

public Q_SLOTS:
    // OK: takes the stock the box names, or says that it names none and stays open.
    void accept() override;

private:
    LabelSetup m_setup;
    QLabel* m_explanation = nullptr;
    QComboBox* m_stockBox = nullptr;
    QButtonGroup* m_rows = nullptr;
    QButtonGroup* m_include = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
