// The sales person's log-in window: a user box, a password box, OK and Cancel. The check and what it
// leaves behind are SaleLogin's; the window only shows them.
#pragma once

#include "SaleLogin.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class Table;

class TPasswordForm : public QDialog {
    Q_OBJECT
public:
    // usrFile: the data module's users table, on the active user's row.
    explicit TPasswordForm(Table& usrFile, QWidget* parent = nullptr);

    // Shows the window as the sale log-in, modally: SaleLoginAccepted (1) when a sales person was
    // accepted, SaleLoginCancelled (2) when the user cancelled.
    int ExecuteSaleLogin();

    QComboBox* UName = nullptr;
    QLineEdit* LName = nullptr;
    QLineEdit* Password = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

public Q_SLOTS:
    void BtnOKClick();
    void reject() override;

private:
    void UNameChange(int index);

    SaleLogin m_login;
};
