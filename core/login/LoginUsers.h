// The user box of the log-in window as logic: the user names to choose from, and whether a typed
// password lets the chosen user in. Passwords are stored scrambled with Encrypt; the master password
// opens the program for any user.
#pragma once

#include "Database.h"

#include <QString>
#include <QStringList>
#include <optional>

inline constexpr char MasterPassword[] = "TukVenRos";

// The names of the users table in the order of its "By User Name" index.
QStringList LoginUserNames(Database& db);

// The stored (scrambled) password of userName; nothing when there is no such user.
std::optional<QString> StoredPassword(Database& db, const QString& userName);

// True when typed is the master password, or the stored password of an existing user unscrambled.
bool PasswordAccepted(const QString& typed, const std::optional<QString>& storedPassword);

// The messages of the log-in's OK when it keeps the window open; empty when the user may go on.
QString LoginRefusal(const QString& userName, const QString& typed, const std::optional<QString>& storedPassword);
