// The workstation settings that the receipt printer and the customer pole display read. They are kept
// here as one plain value so that the start-up code can fill it from "Kvel.ini" and hand the printing
// routines a reference; the defaults are those of a first start without a settings file.
#pragma once

#include <QString>
#include <array>

// Five one-byte printer codes, sent in the order #1 to #5. Each is stored as an integer of which only the
// low 8 bits are sent; a code of 0 is sent as a zero byte like any other.
using PrinterCodeBlock = std::array<int, 5>;

struct RawPrintSettings {
    // [Printer]
    QString receiptPrinter; // "Receipt Printer"; empty: the default printer
    int printerWidth = 40; // "Printer Width", characters per receipt line
    PrinterCodeBlock initChars { 27, 64, 0, 0, 0 }; // "Printer Init Char #1" to "#5"
    PrinterCodeBlock regularChars { 27, 33, 1, 0, 0 }; // "Printer Regular Char #1" to "#5"
    PrinterCodeBlock doubleChars { 27, 33, 33, 0, 0 }; // "Printer Double Char #1" to "#5"
    PrinterCodeBlock drawerChars { 27, 112, 0, 50, 50 }; // "Printer Drawer Char #1" to "#5"
    PrinterCodeBlock cutPaperChars { 27, 105, 0, 0, 0 }; // "Printer Cut Paper Char #1" to "#5"
    int formFeed = 0; // "Printer Form Feed", one byte

    // [Print]
    bool usbDrawer = false; // "USB Drawer": the drawer opens through "CashOpen.exe"

    // [Client Display]
    bool poleEnabled = false; // "Enabled"
    QString poleDisplay; // "Pole Display"; empty: nothing is sent
    int displayColumn = 20; // "DisplayColumn", characters per display line
    // Command texts, with backslash escapes (see DecodeDisplayEscapes).
    QString clearCmd = QStringLiteral("\\022\\012"); // "ClearCmd"
    QString start1 = QStringLiteral("\\031\\036\\001\\001\\031C\\000"); // "Start1"
    QString end1; // "End1"
    QString start2 = QStringLiteral("\\031\\036\\001\\002\\031C\\000"); // "Start2"
    QString end2; // "End2"
    QString start3; // "Start3": before a scrolling line 1
    QString end3; // "End3"
    QString start4; // "Start4": before a scrolling line 2
    QString end4; // "End4"
    QString scrollMsg1; // "ScrollMsg1": idle message of line 1
    QString scrollMsg2; // "ScrollMsg2": idle message of line 2
    bool scrollLine1 = false; // "ScrollLine1"
    bool scrollLine2 = false; // "ScrollLine2"
};
