// The program's message, question and input dialogs. Every one goes through AskUser (DialogSeam.h).
#pragma once

#include <QChar>
#include <QString>

// Shows Msg with the buttons named by the words of Buttons ("&Yes &No"; empty: "&OK") and answers the
// upper-case hot-key letter of the button pressed; the close box answers the second button's letter, a
// blank for a one-button dialog. DlgType chooses the icon and sound: '?', 'A', 'H', 'I', '!'.
QChar ShowDialog(const QString& caption, const QString& dlgType, const QString& msg, const QString& buttons);

// A message with the application's title as caption, the information icon and the one button "Ok".
void ShowInfo(const QString& msg);

// The plain message box: the application's title, the text and one OK button, no icon.
void ShowMessage(const QString& text);

// Asks for one line of text. The box starts with Value trimmed of blanks; OK stores its text in Value and
// answers true, anything else leaves Value as it was and answers false.
bool InputDialog(const QString& caption, const QString& dlgType, const QString& prompt, QString& value);

// The library's error box: Caption (its first 255 characters) as its head above Msg, one OK button. A
// null Caption shows the head "Error."; an empty one an empty first line.
void ShowError(const QString& msg, const QString& caption);
