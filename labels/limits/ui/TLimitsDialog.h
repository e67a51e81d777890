// The frame the four limits dialogs share: the language and colours set up when one is created, and
// its row of buttons with their handlers.
//
// Button rules:
//  (1) OK, View and Print close the dialog with their modal result (ReportLimits.h), but only once the
//      dialog's own checks (limitsFit) agree; a check that refuses has shown why and holds the focus;
//  (2) Cancel closes it as rejected, without checks;
//  (3) none of them is pressed by Enter, which moves to the next control.
#pragma once

#include "ReportLimits.h"

#include <QDialog>

class QHBoxLayout;
class QPushButton;

class TLimitsDialog : public QDialog {
    Q_OBJECT
public:
    ~TLimitsDialog() override;

    // The handlers, as the buttons call them.
    void BtnOkClick();
    void BtnViewClick();
    void BtnPrintClick();

    // The buttons, for the tests; okButton() is null in a dialog made without one.
    QPushButton* okButton() const { return m_ok; }
    QPushButton* viewButton() const { return m_view; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    enum class OkButton { Without, With };
    enum class ButtonsAlign { Right, Centre };

    TLimitsDialog(const QString& objectName, QWidget* owner);

    // Makes the buttons (OK, View, Print, Cancel in that order) and the row that holds them.
    QHBoxLayout* makeButtonRow(OkButton ok, ButtonsAlign align);

    // Whether the boxes allow the dialog to close with a choice (rule 1).
    virtual bool limitsFit() { return true; }

private:
    void closeWith(int modalResult);

    QPushButton* m_ok = nullptr;
    QPushButton* m_view = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_cancel = nullptr;
};
