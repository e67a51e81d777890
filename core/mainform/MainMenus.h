// The main window's menus as data, and what each menu tag does. The tags and report codes are numbers
// that cross windows: a child window that offers a report stores its code in the main window's Tag and
// posts WM_REPORTREQUEST, so these values never change.
//
// Menu rules:
//  (1) every item carries its tag; the handler of its menu reads the tag and nothing else;
//  (2) a tag that its handler does not know answers as the handler says (nothing, "Module Not Available"
//      or "Module Not Available."), so a window that is not part of this build behaves the same way;
//  (3) the group index decides where a child window's menus merge into the main window's.
#pragma once

#include <QString>
#include <QtGlobal>
#include <span>

namespace MenuTag {
// File
inline constexpr int SupplierFile = 1030;
inline constexpr int ItemFile = 1040;
inline constexpr int CategoryFile = 1050;
inline constexpr int DescriptionFile = 1060;
inline constexpr int Exit = 1080;
// Transaction
inline constexpr int TransferOut = 1250;
// Setup
inline constexpr int CompanyProfile = 1310;
inline constexpr int SystemSettings = 1320;
inline constexpr int LabelFormatSetup = 1331;
inline constexpr int UserPreferences = 1340;
// Window
inline constexpr int Cascade = 1410;
inline constexpr int TileHorizontally = 1420;
inline constexpr int TileVertically = 1430;
inline constexpr int MinimizeAll = 1440;
inline constexpr int CloseAll = 1450;
// Utility
inline constexpr int ExportDataFiles = 1530;
inline constexpr int ModifyItemCode = 1561;
inline constexpr int ReviseItemFile = 1562;
inline constexpr int TransferOutItemFile = 1570;
inline constexpr int BackupDataFiles = 1610;
inline constexpr int RestoreDataFiles = 1620;
// Help
inline constexpr int KvelHelp = 9100;
inline constexpr int WebSite = 9200;
inline constexpr int ContactMaker = 9400;
inline constexpr int About = 9900;
} // namespace MenuTag

// The handler each menu's items run.
enum class MenuHandler {
    None, // the item runs nothing (hidden)
    FileMenuProcess,
    TransMenuProcess,
    ReportMenuProcess,
    SetupMenuProcess,
    UtyMenuProcess,
    HelpMenuProcesss,
    WindowFileMenu,
};

// The kinds of window the main menus open. The first eight exist at most once each, through their
// program-wide reference; LabelFmtForm at most once as the editor of item label formats.
enum class FormKind {
    VendorForm,
    ItemForm,
    CatForm,
    DesForm,
    InvTransaction,
    CompanyForm,
    SysSetupForm,
    SysForm,
    LabelFmtForm,
    ExportForm, // modal, freed when closed
    ModifyItmCodeForm, // modal
    ReviseItmFileForm, // modal
    AboutForm, // modal
};
inline constexpr int FormKindCount = int(FormKind::AboutForm) + 1;

// The window's class name, which is also its section in the window-placement store.
QString FormClassName(FormKind kind);
bool IsSingleInstanceForm(FormKind kind);

struct MenuItemDef {
    const char* caption = ""; // English; translated when shown
    int tag = 0;
    const char* submenu = nullptr; // the submenu the item sits in, or nullptr
    bool separatorBefore = false;
    bool hidden = false;
};

struct MenuDef {
    const char* caption = "";
    int groupIndex = 0;
    MenuHandler handler = MenuHandler::None;
    std::span<const MenuItemDef> items;
};

// The tool-bar menus of the main window, from "&File" to "&Help".
std::span<const MenuDef> MainMenus();
// The main window's own menu bar: "&Window", whose items are followed by the list of open windows.
const MenuDef& WindowMenu();

// What a menu handler does for one tag.
enum class MenuActionKind {
    Nothing, // the handler ignores the tag
    NotAvailable, // the standard message box with `message`
    OpenForm, // open `form` (single-instance windows come to the front when open)
    RunModalForm, // create `form`, show it modally and free it
    FillTransferOut, // open the transfer-out window as for 1250, then add every item
    RunReport, // run the report `reportCode`
    CloseMainForm,
    Backup, // BackupDataFiles
    ShowHelp, // the help pages at `helpContext`
    OpenWebSite,
    MailMaker,
    Cascade,
    TileHorizontally,
    TileVertically,
    MinimizeAll,
    CloseAll,
};

struct MenuAction {
    MenuActionKind kind = MenuActionKind::Nothing;
    FormKind form = FormKind::VendorForm; // OpenForm, RunModalForm
    int reportCode = 0; // RunReport
    int helpContext = 0; // ShowHelp
    QString message = {}; // NotAvailable: the English text
};

// The action of `tag` in `handler`. A report code is looked up in the report table; any code it does not
// hold answers "Module Not Available.".
MenuAction ActionForTag(MenuHandler handler, int tag);

// The texts of unknown tags: the report handler's ends in a full stop, the others' do not.
inline constexpr const char* MenuModuleNotAvailable = QT_TRANSLATE_NOOP("Kvel", "Module Not Available");
inline constexpr const char* ReportModuleNotAvailable = QT_TRANSLATE_NOOP("Kvel", "Module Not Available.");
