// The program's own window messages. Each is a posted QEvent whose type is the message's number; a window
// handles them in its event() and passes them on to the default handling afterwards.
//
//  WM_REPORTREQUEST  a child window asks the main window to run the report whose code it stored
//  WM_RESTARTLINE    a window with an entry grid restarts its entry line (posted to itself)
//  WM_RECOLOUR       apply the colour settings again
//  WM_RETRANSLATE    select the language again and translate the window
//  WM_REFRESHDATA    re-read the tables the window shows
#pragma once

#include <QEvent>

class QObject;

inline constexpr QEvent::Type WM_REPORTREQUEST = static_cast<QEvent::Type>(1537);
inline constexpr QEvent::Type WM_RESTARTLINE = static_cast<QEvent::Type>(2305);
inline constexpr QEvent::Type WM_RECOLOUR = static_cast<QEvent::Type>(2455);
inline constexpr QEvent::Type WM_RETRANSLATE = static_cast<QEvent::Type>(2456);
inline constexpr QEvent::Type WM_REFRESHDATA = static_cast<QEvent::Type>(2457);

// Posts a message to a window; it is handled after the poster returns to the event loop, in the order
// posted. Nothing happens when window is null.
void PostWindowMessage(QObject* window, QEvent::Type message);

// Percent x x x the screen's dots per inch / 96 / 100, rounded (halves to even), with Percent = 100: a
// size designed at 96 dots per inch, on this screen.
inline constexpr int Percent = 100;
qint64 ScaleToScreenAt(double x, double dotsPerInch);
qint64 ScaleToScreen(double x);
