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
// A "zero-terminated" text of the old interface is a QString here; a null QString stands for a missing one.
// The window routines need a QApplication; their declarations name the widget classes only, so that logic
// that includes this header does not pull in QtWidgets (LibraryWindows.h has the rest).
#pragma once

#include "CodePages.h"
#include "Currency.h"
#include "DateText.h"
#include "DateTime.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "dUtils06Global.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;
class QProgressBar;

// A colour as the settings store it: 0x00BBGGRR, or a negative value naming a system colour
// (0x80000000 | index, for example 0x8000000F for the face of buttons).
using TColor = qint32;

// Registry roots; on this system CurrentUser reads the user's settings scope and LocalMachine the
// system-wide scope.
enum class TRegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// ---- Money, numbers and masks --------------------------------------------------------------------

// 0 for a null or empty value or an empty text; a date as its day count; a text read as a number with
// the current decimal separator. A text that is not a number raises EConvertError.
DUTILS06_EXPORT double DoubleValue(const QVariant& v);
// The program's one rounding of money to cents: half a cent goes away from zero (1.005 gives 1.01).
// Raises EConvertError for a value that is not a finite number within the range of Currency.
DUTILS06_EXPORT Currency DollarValue(const QVariant& v);
DUTILS06_EXPORT bool IsValidInteger(const QString& s);
// x to the power y for x > 0, else -1.
DUTILS06_EXPORT double Power(double x, double y);
// The display format of a quantity with the given decimals: ",0.00;-,0.00" for 2.
DUTILS06_EXPORT QString QuantityMask(int decimals);
// "Price must be in between $1.00 and $5.00." and its one-bound forms; kind 1 dates, 2 money, 3 percent.
DUTILS06_EXPORT QString OutOfBoundsErrrorText(const QString& name, bool hasMin, bool hasMax, double minValue,
                                              double maxValue, int kind);

// ---- Text ----------------------------------------------------------------------------------------

// Filled to len on the left (right) with ch, or cut to its first len characters.
DUTILS06_EXPORT QString PadLeft(const QString& s, int len, QChar ch);
DUTILS06_EXPORT QString PadRight(const QString& s, int len, QChar ch);
// (width - length) div 2 copies of ch, then s, nothing after; s unchanged when not shorter than width.
DUTILS06_EXPORT QString CenterCh(const QString& s, QChar ch, int width);
DUTILS06_EXPORT QString Center(const QString& s, int width);
// Upper-cases a to z at the start and after every blank; the other characters stay.
DUTILS06_EXPORT QString CapitalizeWords(const QString& s);
// Takes the text before the first sep off s (all of s when there is none).
DUTILS06_EXPORT QString ExtractString(QString& s, QChar sep);
// The next field of a tab-separated line; the field is consumed even when it is not a number.
DUTILS06_EXPORT QString ReadTabString(QString& s);
DUTILS06_EXPORT int ReadTabInt(QString& s);
DUTILS06_EXPORT double ReadTabValue(QString& s, const TFormatSettings& settings);
DUTILS06_EXPORT QString ReadTabDate(QString& s, const TFormatSettings& settings);
// 0 for an empty s, else 1 + the occurrences of sub in s, counted without overlap.
DUTILS06_EXPORT int NumberOfSubString(const QString& sub, const QString& s);
// Line feed <-> character 1, carriage return <-> character 2, so that a memo fits on one line.
DUTILS06_EXPORT QString MemoToStr(const QString& s);
DUTILS06_EXPORT QString StrToMemo(const QString& s);
// The text in the receipt printer's OEM page (code page 850), and back.
DUTILS06_EXPORT QByteArray StrToOem(const QString& s);
DUTILS06_EXPORT QString OemToStr(const QByteArray& s);
// n when s fits in n characters; else the last position (1-based, at most n) holding a blank; else 0.
DUTILS06_EXPORT int StrLenToFit(const QString& s, int n);
// value is exactly one of the items of list (split at ';' and line breaks outside quotes, trimmed).
DUTILS06_EXPORT bool CheckComboValues(const QString& value, const QString& list);
DUTILS06_EXPORT QString TelephoneMask(bool withCountry);
// No character a file name may not hold; false for a null name.
DUTILS06_EXPORT bool IsValidFileName(const QString& name);
// The folder name with a trailing '/'; an empty text stays empty.
DUTILS06_EXPORT QString DirStr(const QString& dir);

// ---- Dates ---------------------------------------------------------------------------------------
// A day serial counts days from 1 January 1600 (= 0); -1 is no date.

DUTILS06_EXPORT bool IsValidDate(const QString& s);
// "yyyy-mm-dd" of the date part; a negative date-time counts as 31 December 1899.
DUTILS06_EXPORT QString SQLDate(TDateTime d);
// Short date, and the long time when the time of day is not midnight; empty for d <= 0.
DUTILS06_EXPORT QString DateStr(TDateTime d);
// s read with format as the short date format; 0 when s is no date.
DUTILS06_EXPORT TDateTime DateStringToDateTime(const QString& format, const QString& s);
// 0 for -1; raises EConvertError below -1.
DUTILS06_EXPORT TDateTime StDateToDateTime(qint32 d);
// -1 for a date that is not valid or lies outside the years 1600 to 3999.
DUTILS06_EXPORT qint32 DMYtoStDate(int day, int month, int year);
DUTILS06_EXPORT qint32 DateToStDate(TDateTime d);

// ---- Written amounts (amount in cents, 0 to 999,999,999) -----------------------------------------
// short form: "Five Dollars and 00 cents"; cheque form: the words, dashes to column 66, ".cc/100".

DUTILS06_EXPORT QString EnglishWrittenAmount(bool shortForm, qint64 amount);
DUTILS06_EXPORT QString FrenchWrittenAmount(bool shortForm, qint64 amount);

// ---- Windows -------------------------------------------------------------------------------------
// r is the caller's window geometry (QWidget::frameGeometry()); each window centres itself in it.
// Modal windows run through one seam that tests can answer (SetModalWindowHook, LibraryWindows.h).

DUTILS06_EXPORT bool DisplayInputValueForm(const QRect& r, Currency& value, const QString& caption,
                                           const QString& prompt, double maxValue, int kind);
DUTILS06_EXPORT bool DisplayInputTextForm(const QRect& r, QString& text, const QString& caption,
                                          const QString& prompt, int maxLen, bool password);
// Non-modal, shown before it returns. The caller moves the bar (0 to 100) and deletes bar->window().
DUTILS06_EXPORT QProgressBar* DisplayProgreassForm(const QRect& r, const QString& caption, const QString& text,
                                                   const QString& subText);
// The green "please wait" box, shown before it returns; the caller deletes it.
DUTILS06_EXPORT QWidget* DisplayMessageForm(const QRect& r, const QString& text);
// Modal viewer and editor; lines come back as the memo holds them.
DUTILS06_EXPORT void DisplayMemoForm(const QRect& r, const QString& caption, QStringList& lines, bool readOnly);
// Modal picture viewer; an unreadable picture shows a message and raises EAbort.
DUTILS06_EXPORT void DisplayFullPicture(const QRect& r, const QString& fileName);
// Prints the image of the window on the default printer; raises Exception when there is none.
DUTILS06_EXPORT void PrintActiveWindow(QWidget* form);
DUTILS06_EXPORT void InfoMessage(const QString& msg, const QString& head);
DUTILS06_EXPORT void ErrorMessage(const QString& msg, const QString& head);
// 6 for Yes, 7 for No (also for Escape).
DUTILS06_EXPORT int dWarningMessage(const QString& msg, const QString& head);
DUTILS06_EXPORT int dConfirmMessage(const QString& msg, const QString& head);
// Recolours what the window holds (when textColor >= 0), then the window itself.
DUTILS06_EXPORT void SetupScreenColors(QWidget* control, TColor backColor, TColor textColor);

// ---- System services -----------------------------------------------------------------------------

// True when another process holds mutexName; that process is asked to bring its window whose caption
// contains title to the front. The first caller keeps the name for the rest of its life.
DUTILS06_EXPORT bool ApplicationIsRunning(const QString& mutexName, const QString& title);
// The folder of a shell folder number (5 documents, 26 application data, ...); empty when unknown.
DUTILS06_EXPORT QString GetSpecialFolderPath(int folder);
// The temporary folder, with its trailing '/'.
DUTILS06_EXPORT QString GetTempDirectory();
// "<TmpFileyyyy_mm_dd_hh_nn_ss_zzz>", unique to the millisecond.
DUTILS06_EXPORT QString TmpFileName();
// At most 15 characters; "Not Available" when the system gives none.
DUTILS06_EXPORT QString ComputerName();
DUTILS06_EXPORT QString SysUserName();
// The last IPv4 address of the local host name; empty when it does not resolve.
DUTILS06_EXPORT QString GetLocalIP();
// "major.minor.release Build: build" from the version note of a program file; empty without one.
DUTILS06_EXPORT QString GetVersionInfo(const QString& fileName);
// The names of the subkeys of key ("Software\Maker\Program\Group"); empty when it cannot be opened.
DUTILS06_EXPORT QStringList ReadReg(TRegistryRoot rootKey, const QString& key);
// "HHHH - LLLL" from the file system id of the volume holding root.
DUTILS06_EXPORT QString FindVolumeSerial(const QString& root);
// The selected text of this program's focused control, else the primary selection.
DUTILS06_EXPORT QString CurrentSelectedText();
// Puts text on the clipboard and pastes it into this program's focused control.
DUTILS06_EXPORT void ReplaceSelectedText(const QString& text);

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
