// The user preferences as the preferences window's boxes hold them: loaded from the settings in force
// and the shared edit style, changed by the colour and printer presets and by "&Restore", checked as a
// whole, and stored only when every box holds what its setting takes.
//
// Preference rules:
//  (1) nothing is stored before every box has passed the check; the first bad box is named;
//  (2) colours are kept as the settings keep them (0x00BBGGRR, or a system colour); a box the user
//      does not touch stores back exactly what it read;
//  (3) "&Restore" and the presets change the boxes only; the settings in force change at OK;
//  (4) a printer, queue or capture device that the system does not list any more is still shown and
//      kept.
#pragma once

#include "RawPrintSettings.h"
#include "dUtils06.h"

#include <QString>
#include <array>
#include <optional>

struct ProgramSettings;
struct EditStyleController;

using CodeBoxes = std::array<QString, 5>;

struct PreferenceBoxes {
    // "General"
    QString pictureDir, importDir, exportDir, backupDir;
    QString captureDriver;
    int comPort = 1;
    int searchKeyDelay = 1000;
    int language = 0; // 0 empty, 1 English, 2 French
    // "Colours"
    TColor borderColor = 0;
    int borderStyle = 5;
    int borderStyleFocused = 5;
    bool displayShadow = false;
    TColor editBackground = 0, editText = 0, formColor = 0, textColor = 0, activeTab = 0, regularTab = 0;
    bool windowsColours = true;
    // "Grid Display"
    int gridStyle = 1;
    // "Report"
    QString reportPrinter, labelPrinter;
    bool printFrames = true, printShades = true, printLines = true;
    // "Reminders"
    bool remindItemsToOrder = false, remindRepairPromised = false;
    // "Receipt Printer": numbers as typed
    QString receiptPrinter;
    QString printerWidth;
    CodeBoxes init, regular, doubleWidth, drawer, cutPaper;
    QString formFeed;
    bool usbDrawer = false;
    QString numberOfCopies;
    QString receiptForm, repairForm, dayEndForm;
    // "Client Display"
    bool poleEnabled = false;
    QString poleDisplay;
    QString displayRow, displayColumn;
    QString clearCmd, start1, end1, start2, end2, start3, end3, start4, end4;
    QString scrollMessage1, scrollMessage2;
    bool scroll1 = false, scroll2 = false;
};

PreferenceBoxes LoadPreferences(const ProgramSettings& settings, const EditStyleController& editStyle);

enum class ColourPreset { Standard, Blue, Green, Orange };
void ApplyColourPreset(PreferenceBoxes& boxes, ColourPreset preset);

enum class PrinterPreset { EpsonRP267, EpsonRegular, HpLaser, EpsonWide, Citizen };
void ApplyPrinterPreset(PreferenceBoxes& boxes, PrinterPreset preset);

// "&Restore": the print options, the edit and form colours and the tab colours back to the shop's
// standard look; the sample grid goes back to the first style sheet (the window does that).
void RestorePreferences(PreferenceBoxes& boxes);

// A box that cannot be stored: its name (the window's control name) and the user's message.
struct BoxProblem {
    QString box;
    QString message;
};
std::optional<BoxProblem> CheckPreferences(const PreferenceBoxes& boxes);

// The message of a receipt-code box given a value outside 0 to 255, as its editor refuses it.
QString CodeOutOfBoundsMessage();
// Whether a receipt-code box may keep text (empty, or a whole number from 0 to 255).
bool CodeBoxAccepts(const QString& text);

// Stores every box into its setting and the edit style. The boxes must have passed CheckPreferences.
void StorePreferences(const PreferenceBoxes& boxes, ProgramSettings& settings, EditStyleController& editStyle);

// What the receipt printer and the pole display read, from the settings in force.
RawPrintSettings RawPrintSettingsFor(const ProgramSettings& settings);

// The list a system list box shows: the system's names, with the stored one kept at the end when the
// system does not list it.
QStringList ListKeeping(const QStringList& systemNames, const QString& stored);

// System colours of the presets.
constexpr TColor ClBtnFace = TColor(0x8000000F);
constexpr TColor ClWindowText = TColor(0x80000008);
constexpr TColor ClWindow = TColor(0x80000005);
