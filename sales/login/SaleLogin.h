// The sales person's log-in at the till, without a window: the users to choose from, the password
// check and what the log-in leaves behind. The accepted user becomes the active user (the "User Name"
// setting, with the users table on that user's row) until the sale or repair window closes and hands
// the till back to the user who started the program.
//
// Rules:
//  (1) the master password lets any user of the list in; otherwise the typed password must equal the
//      user's stored password unscrambled, letter case included (an empty stored password: an empty one);
//  (2) a refused password is told and the log-in goes on; there is no limit on attempts;
//  (3) whichever way the log-in ends, the users table is left on the row of the "User Name" setting: the
//      user just accepted, or after Cancel the active user of before.
#pragma once

#include <QString>
#include <QStringList>

class Table;

class SaleLogin {
public:
    // usrFile: the users table of the data module ("KvelUsr", "By User Name"), on the active user's row.
    explicit SaleLogin(Table& usrFile);

    // The names of the users, in the table's order.
    QStringList userNames() const;
    // The user the log-in starts with: the user of the users table's current row.
    QString activeUser() const;

    // A name picked in the user box: the users table moves to that user's row.
    void chooseUser(const QString& userName);

    // OK: true when userName may sell with `typed`; the "User Name" setting then becomes userName.
    // Refused: the refusal is shown through the dialog seam and false is answered.
    bool accept(const QString& userName, const QString& typed);

    // The window closes (OK or Cancel): the users table goes back to the "User Name" setting's row.
    void close();

    // The message of a refused password.
    static QString refusalText(const QString& userName);

private:
    Table& m_usrFile;
};

// A sale or repair window closes: the "User Name" setting goes back to the user who started the program
// and the users table to that user's row, which ends a sales person's log-in.
void EndSalesPersonLogin(Table& usrFile);

// Set by a window right before it creates the sale screen for a purpose that needs a sales person; the
// sale screen clears it and runs the log-in first.
extern bool SaleLoginRequired;

// The answers of the log-in window.
inline constexpr int SaleLoginAccepted = 1;
inline constexpr int SaleLoginCancelled = 2;
