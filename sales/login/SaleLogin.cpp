// The sales person's log-in: users, password check, the active user left behind.
#include "SaleLogin.h"

#include "Dialogs.h"
#include "LoginUsers.h"
#include "ProgramSettings.h"
#include "Schema.h"
#include "Table.h"
#include "dUtils06.h"

#include <QCoreApplication>

// Checks a name and password against the users table and records the accepted user in
// Settings().userName. The table's current row is shared state: chooseUser and accept move it, and
// close puts it back on the setting's user, so close must follow a cancelled log-in too.
// EndSalesPersonLogin later returns both setting and row to CurrentUserName.
bool SaleLoginRequired = false;

namespace {

QString userNameField()
{
    return QString::fromLatin1(KvelUsr::UserName);
}

} // namespace

SaleLogin::SaleLogin(Table& usrFile)
    : m_usrFile(usrFile)
{
}

QStringList SaleLogin::userNames() const
{
    QStringList names;
    if (!m_usrFile.active())
        return names;
    // Read through a bookmark so the active user's row stays current.
    const auto mark = m_usrFile.bookmark();
    for (m_usrFile.first(); !m_usrFile.eof(); m_usrFile.next())
        names.append(m_usrFile.value(userNameField()).toString());
    m_usrFile.gotoBookmark(mark);
    return names;
}

QString SaleLogin::activeUser() const
{
    // Both ends at once means an empty table, which has no row to read.
    if (!m_usrFile.active() || (m_usrFile.eof() && m_usrFile.bof()))
        return {};
    return m_usrFile.value(userNameField()).toString();
}

void SaleLogin::chooseUser(const QString& userName)
{
    m_usrFile.locate(userNameField(), { userName });
}

bool SaleLogin::accept(const QString& userName, const QString& typed)
{
    // Stays without a value when the name is not found, which keeps an unknown user distinct from
    // one whose stored password is empty.
    std::optional<QString> stored;
    if (m_usrFile.locate(userNameField(), { userName }))
        stored = m_usrFile.value(QString::fromLatin1(KvelUsr::Password)).toString();
    // An empty name is refused before the password is even compared.
    if (!userName.isEmpty() && PasswordAccepted(typed, stored)) {
        Settings().userName = userName;
        return true;
    }
    ShowDialog(QCoreApplication::translate("Kvel", "Login"), QStringLiteral("H"), refusalText(userName),
        QCoreApplication::translate("Kvel", "Ok"));
    return false;
}

void SaleLogin::close()
{
    m_usrFile.locate(userNameField(), { Settings().userName });
}

void EndSalesPersonLogin(Table& usrFile)
{
    // The setting is restored even if the table is closed. The search ignores case, so "anna" also
    // finds the row "Anna".
    Settings().userName = CurrentUserName;
    if (usrFile.active())
        usrFile.locate(userNameField(), { CurrentUserName }, { .caseInsensitive = true });
}

QString SaleLogin::refusalText(const QString& userName)
{
    return userName + u'\r' + QCoreApplication::translate("Kvel", "Invalid password.") + u'\r'
        + QCoreApplication::translate("Kvel", "Please try again.");
}
