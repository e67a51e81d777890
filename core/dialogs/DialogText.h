// The rules that turn a dialog's message and button list into what it shows, and a button into the
// letter its caller compares ("&Yes &No" answers 'Y' or 'N').
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// The dialog holds at most this many buttons; further words of the button list are not shown.
inline constexpr int MaxDialogButtons = 8;

// Message rules:
//  (1) the first " CENTERTEXT" (any case) is removed;
//  (2) CR LF, then LF CR, then a lone LF, then a lone CR each become one ";";
//  so a ";" always starts a new line.
QString PrepareDialogText(const QString& msg);

// The words of a button list, separated by blanks; an empty list gives "&OK".
QStringList DialogButtons(const QString& buttons);

// The upper-case letter after the caption's first "&", else its first character upper-cased.
QChar ButtonAnswer(const QString& caption);

// The answer for the button number pressed (1-based); a blank when the number names no button.
QChar DialogAnswer(const QStringList& buttons, int buttonNumber);
