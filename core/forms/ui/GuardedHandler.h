// How a window's handler runs work that may reach the database or a file: a silent abort ends it
// quietly, any other failure is told to the user, and nothing is thrown into the event loop.
#pragma once

#include <QString>
#include <functional>

// Tells the user a handler's failure: the text is the exception's user text.
using HandlerFailureTeller = std::function<void(const QString& text)>;

// The error box windows show a failed handler with: caption "Error", mark 'H', one button "&Ok".
void ShowHandlerError(const QString& text);

// A teller showing the error box with another mark (ShowDialog's '?', 'A', 'H', 'I', '!') and buttons
// (empty: "&OK").
HandlerFailureTeller HandlerErrorBox(const QString& dlgType, const QString& buttons);

// Runs work and answers true when it ended normally. EAbort ends it quietly (false); the program's
// exceptions and the library's (std::exception) are told through tell (false).
bool Guarded(const std::function<void()>& work, const HandlerFailureTeller& tell = ShowHandlerError);
