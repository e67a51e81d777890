// The workstation settings of "Kvel.ini" and the program-wide values shared by every window. The
// settings are read once at start-up (LoadSettings), edited in memory and written whole when the main
// window closes (SaveSettings). Each member is the setting of the key named beside it.
#pragma once

#include <QString>
#include <array>

struct ProgramSettings {
    // [General]
    QString pictureDir;                 // "Picture Dir"
    QString exportDir;                  // "Export Dir" (the user's home folder by default)
    QString importDir;                  // "Import Dir"
    QString backupDir;                  // "Backup Dir"
    QString serverName;                 // "Server Name": "host" or "host:port"
    QString userName = QStringLiteral("Administrator");  // "User Name"
    bool singleUser = true;             // "Single User"
    int comPort = 1;                    // "Com Port"
    int language = 0;                   // "Language": 2 French, anything else English
    QString captureDriver;              // "Capture Driver"
    int gridStylesheetNo = 1;           // "Grid Stylesheet No"
    int searchKeyDelay = 1000;          // "Search Key Delay", milliseconds
    int colorSearchText = 0;            // "Color Search Text": read, never written

    // [SimpleSale]: kept and written back
    bool enableItemCode = true, enableBarcode = true, enableDescription = true, enableDiscount = false;
    bool enableGstTaxable = false, enablePstTaxable = false, enableQuantity = true, enablePrice = true;

    // [Print]
    bool printFrames = true;            // "Print Frames"
    bool printShades = true;            // "Print Shades"
    bool printLines = true;             // "Print Lines"
    QString reportPrinter;              // "Report Printer"
    QString labelPrinter;               // "Label Printer"
    bool usbDrawer = false;             // "USB Drawer"
    QString labelType;                  // "Label Type"
    int initialLabelFit = 0;            // "Initial Label Fit"

    // [Client Display]
    bool poleEnabled = false;           // "Enabled"
    QString poleDisplay;                // "Pole Display"
    int displayRow = 2;                 // "DisplayRow"
    int displayColumn = 20;             // "DisplayColumn"
    QString clearCmd = QStringLiteral("\\022\\012");                          // "ClearCmd"
    QString start1 = QStringLiteral("\\031\\036\\001\\001\\031C\\000");       // "Start1"
    QString end1;                                                            // "End1"
    QString start2 = QStringLiteral("\\031\\036\\001\\002\\031C\\000");       // "Start2"
    QString end2, start3, end3, start4, end4;                                // "End2" .. "End4"
    QString scrollMsg1, scrollMsg2;     // "ScrollMsg1", "ScrollMsg2"
    bool scrollLine1 = false, scrollLine2 = false;  // "ScrollLine1", "ScrollLine2"

    // [Edit Display Colours]: colours as Windows RGB integers (0x00BBGGRR); -1 = the system colour
    int editBorderColor = 16711680;     // "Border Color"
    int editBorderStyle = 5;            // "Border Style"
    int editBorderStyleFocused = 5;     // "Border Style Focused"
    int editBackgroundColor = -1;       // "Edit Background Color"
    int editTextColor = -1;             // "Edit Text Color"
    bool editShadow = false;            // "Edit Shadow"

    // [Form Colours]
    bool windowsColours = true;         // "Windows Colours"
    int formBackground = 15780518;      // "Background"
    int formText = -1;                  // "Text"
    int activeTab = 13300735;           // "Active Tab"
    int regularTab = 9556223;           // "Regular Tab"

    // [Reminder]
    bool remindItemsToOrder = false;    // "Remind Items to Order"
    bool remindRepairPromised = false;  // "Remind Repair Promised"

    // [Printer]
    QString receiptForm;                // "Receipt Form"
    QString repairForm;                 // "Repair Form"
    QString dayEndForm;                 // "Day End Form"
    int printerWidth = 40;              // "Printer Width"
    std::array<int, 5> printerInit = {27, 64, 0, 0, 0};       // "Printer Init Char #1" to "#5"
    std::array<int, 5> printerRegular = {27, 33, 1, 0, 0};    // "Printer Regular Char #1" to "#5"
    std::array<int, 5> printerDouble = {27, 33, 33, 0, 0};    // "Printer Double Char #1" to "#5"
    std::array<int, 5> printerDrawer = {27, 112, 0, 50, 50};  // "Printer Drawer Char #1" to "#5"
    std::array<int, 5> printerCutPaper = {27, 105, 0, 0, 0};  // "Printer Cut Paper Char #1" to "#5"
    int printerFormFeed = 0;            // "Printer Form Feed"
    QString receiptPrinter;             // "Receipt Printer"
    int numberOfCopies = 1;             // "Number of Copies"
};

// The settings in force (one per program).
ProgramSettings& Settings();

// Program-wide values that are not settings.
extern QString ProgramFolder;        // folder of the program and of its settings files, ending in '/'
extern int ProgramVariant;           // 4 in this deliverable
extern QString ServerAddress;        // database server address, without the port
extern quint16 ServerPort;           // database server port (16000 unless given)
extern QString CompanyDisplayName;   // company name of the status bar, reports and receipts
extern QString CurrentUserName;      // the user who logged in
extern QString GridSettingsFile;     // full name of "KvelGrid.ini"
extern QString DataFolder;           // never assigned: always empty
extern bool SaveConfirmed;
extern bool AutoPosting;
extern QString ShortStockItems;
extern int LastIOError;
// Percent, the scale of ScaleToScreen, is with the window messages (WindowMessages.h).

QString SettingsFolder();  // ProgramFolder
