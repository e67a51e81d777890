// The log-in window: first window of the program. Execute verifies the database, then shows the
// program's version and, in the variants that have users with passwords, asks for a user and a
// password; OK lets the program go on with that user, Cancel ends it.
#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class TData;

class TCopyrightForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int ResultOk = 1;
    static constexpr int ResultCancel = 2;

    TCopyrightForm(TData& data, int programVariant, QWidget* parent = nullptr);

    // Verifies the database and shows the window modally: ResultOk for OK, ResultCancel for Cancel, a
    // closed window or a verification that refused to go on (the window is then never shown). Errors of
    // the database pass on to the caller.
    int Execute();

    // The user box is shown in the variants whose users log in with a password (0, 1 and 3).
    static bool UserBoxShown(int programVariant);
    // The edition of the program shown on the window.
    static QString EditionName(int programVariant);

    QLabel* VersionLabel = nullptr;
    QLabel* lbBuild = nullptr;
    QLabel* ProgramType = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QGroupBox* cxGroupBox1 = nullptr;
    QComboBox* UName = nullptr;
    QLineEdit* Password = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    QStatusBar* StatusBar1 = nullptr;

public Q_SLOTS:
    void BtnOkClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The user's check and the step into the program behind OK.
    void logIn();

    TData& m_data;
    int m_variant;
    bool m_userBox;
};
