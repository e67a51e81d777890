// Which program shows the help page: the browsers named in BROWSER, the desktop's choice for web pages,
// or a browser found by its usual name on the PATH; and what the user is told when there is none.
//
// Browser rules:
//  (1) BROWSER is a list separated by ':' of commands, "%s" standing for the page (appended when
//      absent); the first whose program is found is taken;
//  (2) then xdg-open, when the desktop names a program for web pages (xdg-mime);
//  (3) then the first of the usual browsers found on the PATH;
//  (4) programs are looked for on the PATH of the environment given, so that a PATH without any
//      browser means "none", whatever the machine has elsewhere.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

struct BrowserCommand {
    QString program;  // the full path of the program
    QStringList arguments;
};

// The command that shows url, or nothing when no browser is found.
std::optional<BrowserCommand> FindBrowser(const QUrl& url, const QProcessEnvironment& env);

// Starts the command without waiting for it; false when it could not be started.
bool StartBrowser(const BrowserCommand& command);

// "No web browser was found to show the help." and where the help file is.
QString NoBrowserText(const QString& helpFile);
