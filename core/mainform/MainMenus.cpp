// The main window's menus and the action of each tag.
#include "MainMenus.h"

#include "ReportCodes.h"

#include <QtGlobal>
#include <array>

namespace {

// Describes the main window's menus as constant tables and translates a chosen item into a
// MenuAction, without opening or running anything itself. Each MenuDef joins a caption, a handler
// and its items; ActionForTag takes that handler with the item's tag and passes the tag to the
// matching function, which builds the action. The tables and the switches are linked only by tag
// values, so an item added to a table also needs a case in the function of its menu. Captions are
// marked for translation here but stored untranslated.
constexpr const char* SupplierReports = QT_TRANSLATE_NOOP("Kvel", "Supplier Reports");
constexpr const char* ItemReports = QT_TRANSLATE_NOOP("Kvel", "Item Reports");

// Every tag here has a case in fileAction; a tag without one would give a default action and no
// message.
constexpr std::array<MenuItemDef, 5> FileItems = { {
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Supplier File"), .tag = MenuTag::SupplierFile },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Item File"), .tag = MenuTag::ItemFile },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Category File"), .tag = MenuTag::CategoryFile },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Description File"), .tag = MenuTag::DescriptionFile },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Exit"), .tag = MenuTag::Exit, .separatorBefore = true },
} };

// transAction compares against this single tag, so a second item here would need that comparison
// extended.
constexpr std::array<MenuItemDef, 1> TransactionItems = { {
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Enter Item Transfers Out"), .tag = MenuTag::TransferOut },
} };

// These tags are report codes rather than MenuTag values, and reportAction looks them up with
// FindReport. A new report therefore needs no new case here, but FindReport must know its code.
// Rows of one submenu name the same constant and stand together; the last two rows name no
// submenu.
constexpr std::array<MenuItemDef, 9> ReportItems = { {
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Supplier List - General"),
        .tag = ReportCode::SupplierList,
        .submenu = SupplierReports },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Supplier List - Detailed"),
        .tag = ReportCode::SupplierDetailed,
        .submenu = SupplierReports },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Supplier Transactions"),
        .tag = ReportCode::SupplierTransactions,
        .submenu = SupplierReports },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Item List - Basic"), .tag = ReportCode::ItemList, .submenu = ItemReports },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Item Worksheet"),
        .tag = ReportCode::ItemWorksheet,
        .submenu = ItemReports },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Item Price List"),
        .tag = ReportCode::ItemPriceList,
        .submenu = ItemReports },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Print Item Labels"),
        .tag = ReportCode::ItemLabels,
        .submenu = ItemReports,
        .separatorBefore = true },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Category Report"), .tag = ReportCode::CategoryList },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Description Report"), .tag = ReportCode::DescriptionList },
} };

// All four are handled in setupAction, which opens a form for each.
constexpr std::array<MenuItemDef, 4> SetupItems = { {
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Company Profile"), .tag = MenuTag::CompanyProfile },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "System Settings"), .tag = MenuTag::SystemSettings },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "User Preferences"), .tag = MenuTag::UserPreferences },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Label Format Setup"), .tag = MenuTag::LabelFormatSetup },
} };

// The first three tags run modal forms, while the transfer and the backup have action kinds of
// their own in utilityAction.
constexpr std::array<MenuItemDef, 6> UtilityItems = { {
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Export Data Files"), .tag = MenuTag::ExportDataFiles },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Modify Item Code"), .tag = MenuTag::ModifyItemCode },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Revise Item File"), .tag = MenuTag::ReviseItemFile },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Transfer out Item File"), .tag = MenuTag::TransferOutItemFile },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Backup Data Files"),
        .tag = MenuTag::BackupDataFiles,
        .separatorBefore = true },
    // Restoring is done outside the program; the item stays in the menu, hidden and without a handler.
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Restore Data Files"), .tag = MenuTag::RestoreDataFiles, .hidden = true },
} };

// The first three items lead to help, the web site and mail, and only the last one to a form;
// helpAction holds the cases.
constexpr std::array<MenuItemDef, 4> HelpItems = { {
    { .caption = QT_TRANSLATE_NOOP("Kvel", "KVEL Help"), .tag = MenuTag::KvelHelp },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Dalvenor Web Site"), .tag = MenuTag::WebSite },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Contact Dalvenor"), .tag = MenuTag::ContactMaker },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "About KVEL"), .tag = MenuTag::About, .separatorBefore = true },
} };

// These items belong to WindowMenuDef, not to the Menus table, and windowAction gives each an
// action kind of its own, with no form.
constexpr std::array<MenuItemDef, 5> WindowItems = { {
    { .caption = QT_TRANSLATE_NOOP("Kvel", "&Cascade"), .tag = MenuTag::Cascade },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Tile &Horizontally"), .tag = MenuTag::TileHorizontally },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "Tile &Vertically"), .tag = MenuTag::TileVertically },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "&Minimize All"), .tag = MenuTag::MinimizeAll },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "C&lose All"), .tag = MenuTag::CloseAll },
} };

// The handler decides which function reads the tags of a menu's items, so items and handler must
// be changed together: SetupItems under another handler would not reach setupAction.
const std::array<MenuDef, 6> Menus = { {
    { .caption = QT_TRANSLATE_NOOP("Kvel", "&File"),
        .groupIndex = 4,
        .handler = MenuHandler::FileMenuProcess,
        .items = FileItems },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "&Transaction"),
        .groupIndex = 4,
        .handler = MenuHandler::TransMenuProcess,
        .items = TransactionItems },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "&Report"),
        .groupIndex = 4,
        .handler = MenuHandler::ReportMenuProcess,
        .items = ReportItems },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "&Setup"),
        .groupIndex = 5,
        .handler = MenuHandler::SetupMenuProcess,
        .items = SetupItems },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "&Utility"),
        .groupIndex = 5,
        .handler = MenuHandler::UtyMenuProcess,
        .items = UtilityItems },
    { .caption = QT_TRANSLATE_NOOP("Kvel", "&Help"),
        .groupIndex = 7,
        .handler = MenuHandler::HelpMenuProcesss,
        .items = HelpItems },
} };

// Kept apart from Menus, so code that walks MainMenus does not meet it and must ask WindowMenu for
// it.
const MenuDef WindowMenuDef = { .caption = QT_TRANSLATE_NOOP("Kvel", "&Window"),
    .groupIndex = 8,
    .handler = MenuHandler::WindowFileMenu,
    .items = WindowItems };

// Fields not named here keep their defaults, so a reader of the action has to look at its kind
// first and then only at the fields that kind uses. The same holds for the helpers below.
MenuAction open(FormKind form)
{
    return { .kind = MenuActionKind::OpenForm, .form = form };
}

// Differs from open in the kind alone; the choice between the two is made per tag in the functions
// below.
MenuAction modal(FormKind form)
{
    return { .kind = MenuActionKind::RunModalForm, .form = form };
}

MenuAction simple(MenuActionKind kind)
{
    return { .kind = kind };
}

// The text is taken as Latin-1 and is not translated here, so the message holds the source text as
// passed in.
MenuAction notAvailable(const char* text)
{
    return { .kind = MenuActionKind::NotAvailable, .message = QString::fromLatin1(text) };
}

// An unknown tag gives a default action, whereas setup, utility and window tags without a case
// give a not-available message.
MenuAction fileAction(int tag)
{
    switch (tag) {
    case MenuTag::SupplierFile:
        return open(FormKind::VendorForm);
    case MenuTag::ItemFile:
        return open(FormKind::ItemForm);
    case MenuTag::CategoryFile:
        return open(FormKind::CatForm);
    case MenuTag::DescriptionFile:
        return open(FormKind::DesForm);
    case MenuTag::Exit:
        return simple(MenuActionKind::CloseMainForm);
    }
    return {};
}

MenuAction transAction(int tag)
{
    return tag == MenuTag::TransferOut ? open(FormKind::InvTransaction) : MenuAction {};
}

// The code is checked before the action is built, so a RunReport action always carries a code that
// FindReport accepted. A code it does not know becomes a not-available action with the text for
// reports.
MenuAction reportAction(int tag)
{
    if (!FindReport(tag))
        return notAvailable(ReportModuleNotAvailable);
    // The tag is passed on unchanged as the report code; no second table maps one to the other.
    return { .kind = MenuActionKind::RunReport, .reportCode = tag };
}

MenuAction setupAction(int tag)
{
    switch (tag) {
    case MenuTag::CompanyProfile:
        return open(FormKind::CompanyForm);
    case MenuTag::SystemSettings:
        return open(FormKind::SysSetupForm);
    case MenuTag::UserPreferences:
        return open(FormKind::SysForm);
    case MenuTag::LabelFormatSetup:
        return open(FormKind::LabelFmtForm);
    }
    // Reached by a tag that is in the menu but has no case above, so a forgotten case shows up as
    // a message instead of a click without effect.
    return notAvailable(MenuModuleNotAvailable);
}

MenuAction utilityAction(int tag)
{
    switch (tag) {
    case MenuTag::ExportDataFiles:
        return modal(FormKind::ExportForm);
    case MenuTag::ModifyItemCode:
        return modal(FormKind::ModifyItmCodeForm);
    case MenuTag::ReviseItemFile:
        return modal(FormKind::ReviseItmFileForm);
    case MenuTag::TransferOutItemFile:
        // Names the same form as the Transaction menu's item, but with a kind of its own, so
        // whoever carries out the action can tell filling the transfer from merely opening the
        // form.
        return { .kind = MenuActionKind::FillTransferOut, .form = FormKind::InvTransaction };
    case MenuTag::BackupDataFiles:
        return simple(MenuActionKind::Backup);
    }
    // The hidden restore item would end here too, as its tag has no case.
    return notAvailable(MenuModuleNotAvailable);
}

MenuAction helpAction(int tag)
{
    switch (tag) {
    case MenuTag::KvelHelp:
        // Context 100 is the main window's, for which HelpAnchor gives "context-100".
        return { .kind = MenuActionKind::ShowHelp, .helpContext = 100 };
    case MenuTag::WebSite:
        return simple(MenuActionKind::OpenWebSite);
    case MenuTag::ContactMaker:
        return simple(MenuActionKind::MailMaker);
    case MenuTag::About:
        return modal(FormKind::AboutForm);
    }
    // Like fileAction, this answers an unknown tag with a default action and no message.
    return {};
}

MenuAction windowAction(int tag)
{
    switch (tag) {
    case MenuTag::Cascade:
        return simple(MenuActionKind::Cascade);
    case MenuTag::TileHorizontally:
        return simple(MenuActionKind::TileHorizontally);
    case MenuTag::TileVertically:
        return simple(MenuActionKind::TileVertically);
    case MenuTag::MinimizeAll:
        return simple(MenuActionKind::MinimizeAll);
    case MenuTag::CloseAll:
        return simple(MenuActionKind::CloseAll);
    }
    return notAvailable(MenuModuleNotAvailable);
}

} // namespace

// The names are fixed strings, independent of the enumerator spelling except for the leading T, so
// renaming a kind does not change them. The switch has no default, which lets a compiler warn
// about a kind without a name.
QString FormClassName(FormKind kind)
{
    switch (kind) {
    case FormKind::VendorForm:
        return QStringLiteral("TVendorForm");
    case FormKind::ItemForm:
        return QStringLiteral("TItemForm");
    case FormKind::CatForm:
        return QStringLiteral("TCatForm");
    case FormKind::DesForm:
        return QStringLiteral("TDesForm");
    case FormKind::InvTransaction:
        return QStringLiteral("TInvTransaction");
    case FormKind::CompanyForm:
        return QStringLiteral("TCompanyForm");
    case FormKind::SysSetupForm:
        return QStringLiteral("TSysSetupForm");
    case FormKind::SysForm:
        return QStringLiteral("TSysForm");
    case FormKind::LabelFmtForm:
        return QStringLiteral("TLabelFmtForm");
    case FormKind::ExportForm:
        return QStringLiteral("TExportForm");
    case FormKind::ModifyItmCodeForm:
        return QStringLiteral("TModifyItmCodeForm");
    case FormKind::ReviseItmFileForm:
        return QStringLiteral("TReviseItmFileForm");
    case FormKind::AboutForm:
        return QStringLiteral("TAboutForm");
    }
    // Reached only by a value that matches none of the cases; the name is then an empty string.
    return {};
}

// Decided by declaration order: SysForm and the kinds numbered below it count as single-instance,
// those above it do not. Moving an enumerator across SysForm, or adding one before it, changes the
// answer without any change here.
bool IsSingleInstanceForm(FormKind kind)
{
    return int(kind) <= int(FormKind::SysForm);
}

// The span looks into the constant table and copies nothing; the table lives as long as the
// program, so callers may keep the span.
std::span<const MenuDef> MainMenus()
{
    return Menus;
}

const MenuDef& WindowMenu()
{
    return WindowMenuDef;
}

// A tag has meaning only together with its handler. MenuTag::About under HelpMenuProcesss runs the
// about form modally, while a report code under ReportMenuProcess goes through FindReport. Passing
// the handler of the MenuDef that holds the item keeps the two matched.
MenuAction ActionForTag(MenuHandler handler, int tag)
{
    switch (handler) {
    // A menu without a handler has no function to read its tags, so the tag is ignored.
    case MenuHandler::None:
        return {};
    case MenuHandler::FileMenuProcess:
        return fileAction(tag);
    case MenuHandler::TransMenuProcess:
        return transAction(tag);
    case MenuHandler::ReportMenuProcess:
        return reportAction(tag);
    case MenuHandler::SetupMenuProcess:
        return setupAction(tag);
    case MenuHandler::UtyMenuProcess:
        return utilityAction(tag);
    case MenuHandler::HelpMenuProcesss:
        return helpAction(tag);
    case MenuHandler::WindowFileMenu:
        return windowAction(tag);
    }
    // Covers a handler value outside the enumeration; the listed handlers have all returned by
    // now.
    return {};
}
