// Where the windows and reports of the other subsystems plug into the main window's menus, and the
// program-wide reference of each single-instance window.
//
// A window's ui library registers its maker once at start-up (a static registration anchored as
// core_dialogs_ui anchors its presenter, or a call from the program's start-up):
//
//     RegisterFormFactory(FormKind::ItemForm, [](QWidget*) { return new TItemForm; });
//
// The makers expected, by the menus that open them:
//   File       VendorForm, ItemForm, CatForm, DesForm (inventory)
//   Transaction/Utility  InvTransaction, with RegisterTransferOutFill for its AddAllItems (inventory)
//   Setup      CompanyForm, SysSetupForm, SysForm (core), LabelFmtForm set up for item label formats (labels)
//   Utility    ExportForm (labels/export), ModifyItmCodeForm, ReviseItmFileForm (inventory),
//              RegisterBackup for BackupDataFiles (core)
//   Help       AboutForm (core)
//   Reports    one runner per ReportKind (labels); the item-labels runner (TLabelPrnForm) opens LblTmp,
//              creates the label-print window owned by the main window, runs "Print Item Labels", frees
//              the window and closes LblTmp
// A kind without a maker answers as its menu answers a tag it does not know, or "Module Not Available."
// where that menu answers nothing.
#pragma once

#include "MainMenus.h"
#include "ReportCodes.h"

#include <QPointer>
#include <QWidget>
#include <functional>

// Makes a window. A non-modal window without a parent is put into the main window's document area and
// shown; a modal one is shown modally and freed by the main window. Returning nullptr abandons the
// opening silently; an Exception's text is shown to the user.
using FormFactory = std::function<QWidget*(QWidget* mainForm)>;

struct ReportRequest {
    int code = 0;
    ReportKind report = ReportKind::TSupplierList;
    bool oneSupplier = false;
    QWidget* activeChild = nullptr; // the active child window, whose supplier table names the supplier
    QWidget* mainForm = nullptr;
};
// Creates the report, runs it (its limits dialog, then preview or print) and frees it, also after an error.
using ReportRunner = std::function<void(const ReportRequest&)>;

void RegisterFormFactory(FormKind kind, FormFactory factory);
FormFactory FormFactoryFor(FormKind kind);
void RegisterReportRunner(ReportKind kind, ReportRunner runner);
ReportRunner ReportRunnerFor(ReportKind kind);
// Fills the open transfer-out window with every item of the item table (its AddAllItems).
void RegisterTransferOutFill(std::function<void(QWidget* transferOutForm)> fill);
std::function<void(QWidget*)> TransferOutFill();
void RegisterBackup(std::function<void()> backup);
std::function<void()> BackupRoutine();
// Forgets every maker and runner (tests).
void ClearMainFormModules();

// The open window of each single-instance kind, or null; a reference clears itself when its window is
// destroyed.
extern QPointer<QWidget> VendorForm;
extern QPointer<QWidget> ItemForm;
extern QPointer<QWidget> CatForm;
extern QPointer<QWidget> DesForm;
extern QPointer<QWidget> InvTransaction;
extern QPointer<QWidget> CompanyForm;
extern QPointer<QWidget> SysSetupForm;
extern QPointer<QWidget> SysForm;
extern QPointer<QWidget> LabelFmtForm; // the label-format editor opened last
QPointer<QWidget>& FormReference(FormKind kind);

// A window's help button: the help page at its help context.
void ShowHelpContext(int context);

// A child window that offers a report stores the code in the main window's Tag and posts WM_REPORTREQUEST;
// the report runs once the main window handles the message.
void RequestReport(int reportCode);
