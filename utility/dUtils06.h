// dUtils06: the shared library of general routines of KvelLbl.
//
// Boundary rules:
//  (1) every routine below is exported by its name; nothing else of the library is visible;
//  (2) texts cross as owned values (QString for the program's texts, QByteArray for bytes in a one-byte
//      code page), so the caller owns every result and the library keeps no reference to an argument;
//  (3) an object a routine hands back (a list, a window, a progress bar) belongs to the caller, who frees it;
//  (4) a broken rule raises Exception; conversions raise EConvertError; the tests never raise, they answer
//      false; EAbort ends an action without a message.
// The program's 8-bit texts are Windows-1252; a QString passed where the routine works on bytes is read
// through that page (characters it lacks become '?').
#pragma once

#include "CodePages.h"
#include "Currency.h"
#include "DateTime.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "dUtils06Global.h"

#include <QByteArray>
#include <QString>

// ---- Text ----------------------------------------------------------------------------------------

// The text in the receipt printer's OEM page (code page 850), and back.
DUTILS06_EXPORT QByteArray StrToOem(const QString& s);
DUTILS06_EXPORT QString OemToStr(const QByteArray& s);

// ---- Scrambling ----------------------------------------------------------------------------------
// Both map a text of n characters to one of n characters and work on the Windows-1252 bytes. The
// results may hold any byte, NUL, TAB, CR and LF included: a caller that stores them in a carrier where
// such a byte means something must protect it.

// Toggles the top bit of every byte; the same call scrambles and unscrambles.
DUTILS06_EXPORT QString Encrypt(bool encode, const QString& s);
DUTILS06_EXPORT QByteArray Encrypt(bool encode, const QByteArray& s);
// Chained scrambling: each output byte depends on the plain byte before it (key 128 at the start).
DUTILS06_EXPORT QString Puzzle(bool encode, const QString& s);
DUTILS06_EXPORT QByteArray Puzzle(bool encode, const QByteArray& s);
// Puzzle of a short text: at most its first 255 characters.
DUTILS06_EXPORT QString nxPuzzle(bool encode, const QString& s);
