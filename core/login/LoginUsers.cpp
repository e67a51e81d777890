// User names and password check of the log-in window.
#include "LoginUsers.h"

#include "Schema.h"
#include "Table.h"
#include "dUtils06.h"

#include <QCoreApplication>

// Reads the user names and the stored password from the users table and decides whether a log-in
// may go on. Each query opens a cursor of its own and drops it on return, so no state is kept
// between calls. The caller fetches the stored password first and hands it to LoginRefusal, which
// settles the matter without the database. An unopened table gives no names and no password.
QStringList LoginUserNames(Database& db)
{
    QStringList names;
    std::unique_ptr<Table> users
        = OpenTable(db, QString::fromLatin1(KvelUsr::TableName), QString::fromLatin1(KvelUsr::ByUserName), true);
    if (!users->active())
        return names;
    for (users->first(); !users->eof(); users->next())
        names.append(users->value(KvelUsr::UserName).toString());
    return names;
}

std::optional<QString> StoredPassword(Database& db, const QString& userName)
{
    std::unique_ptr<Table> users
        = OpenTable(db, QString::fromLatin1(KvelUsr::TableName), QString::fromLatin1(KvelUsr::ByUserName), true);
    if (!users->active() || !users->findKey({ userName }))
        return std::nullopt;
    return users->value(KvelUsr::Password).toString();
}

bool PasswordAccepted(const QString& typed, const std::optional<QString>& storedPassword)
{
    if (typed == QLatin1String(MasterPassword))
        return true;
    // A user without a record is turned down before the optional is dereferenced.
    return storedPassword && typed == Encrypt(true, *storedPassword);
}

QString LoginRefusal(const QString& userName, const QString& typed, const std::optional<QString>& storedPassword)
{
    if (userName.isEmpty())
        return userName + u'\n' + QCoreApplication::translate("Kvel", "Please select a valid user.");
    if (!PasswordAccepted(typed, storedPassword))
        return userName + u'\n' + QCoreApplication::translate("Kvel", "Invalid Password.") + u'\n'
            + QCoreApplication::translate("Kvel", "Please try again.");
    return {};
}
