// What the main window shows besides its menus: its caption, the status bar's texts, the clock's format,
// and where help, the maker's web page and the support address are.
#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <optional>
#include <span>

// The program's title: the main window's caption and the single-instance name.
inline constexpr const char* MainFormCaption = QT_TRANSLATE_NOOP("Kvel", "KVEL Labeling Version 4");
inline constexpr int MainFormHelpContext = 100;
inline constexpr const char* MainClockFormat = "dd/mmm/yyyy h:nn ampm";
inline constexpr int MainClockIntervalMs = 1000;

// The lock keys as far as the platform tells them; a key it does not tell is left out of the panel.
struct LockKeyStates {
    std::optional<bool> caps;
    std::optional<bool> num;
    std::optional<bool> scroll;
    bool insert = true; // typing inserts; false: it overwrites
};

// "CAPS NUM SCRL INS": the lock keys that are on, then "INS" or "OVR".
QString LockKeysText(const LockKeyStates& keys);
// "Company Name:", one blank and the company's display name.
QString CompanyPanelText(const QString& companyDisplayName);

// Every help context of the program's windows; the help page has one anchor for each.
std::span<const int> HelpContexts();
// The anchor of a help context in the help page: "context-100".
QString HelpAnchor(int context);
// The help page inside helpFolder, at the context's anchor.
QUrl HelpPageUrl(const QString& helpFolder, int context);
// The maker's web page, and a new e-mail to its support address with the subject "KVEL4".
QUrl MakerWebSiteUrl();
QUrl MakerSupportMailUrl();
