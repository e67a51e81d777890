// The registry of window makers and report runners, and the single-instance references.
#include "MainFormModules.h"

#include "FormUtils.h"
#include "TMainForm.h"

#include <QHash>
#include <array>

// Keeps what other subsystems plug into the main window, and the weak references to its open
// windows. Registrations go into one static Modules record, and the lookups return copies of the
// stored functions. An entry that was not registered comes back as an empty function, which the
// caller must test before calling it. FormReference maps a kind to its global reference, and the
// last two functions reach the main window through MainForm().
QPointer<QWidget> VendorForm;
QPointer<QWidget> ItemForm;
QPointer<QWidget> CatForm;
QPointer<QWidget> DesForm;
QPointer<QWidget> InvTransaction;
QPointer<QWidget> CompanyForm;
QPointer<QWidget> SysSetupForm;
QPointer<QWidget> SysForm;
QPointer<QWidget> LabelFmtForm;

namespace {

struct Modules {
    std::array<FormFactory, FormKindCount> factories;
    QHash<int, ReportRunner> reports;
    std::function<void(QWidget*)> transferOutFill;
    std::function<void()> backup;
};

Modules& modules()
{
    // Made on the first call, so a static registration in another source file may run before this
    // file's globals are set up.
    static Modules m;
    return m;
}

// Modal windows have no reference; they hand back this one, always null.
QPointer<QWidget> g_noReference;

} // namespace

void RegisterFormFactory(FormKind kind, FormFactory factory)
{
    modules().factories[size_t(kind)] = std::move(factory);
}

FormFactory FormFactoryFor(FormKind kind)
{
    return modules().factories[size_t(kind)];
}

void RegisterReportRunner(ReportKind kind, ReportRunner runner)
{
    // Passing an empty runner unregisters the kind.
    if (runner)
        modules().reports.insert(int(kind), std::move(runner));
    else
        modules().reports.remove(int(kind));
}

ReportRunner ReportRunnerFor(ReportKind kind)
{
    return modules().reports.value(int(kind));
}

void RegisterTransferOutFill(std::function<void(QWidget*)> fill)
{
    modules().transferOutFill = std::move(fill);
}

std::function<void(QWidget*)> TransferOutFill()
{
    return modules().transferOutFill;
}

void RegisterBackup(std::function<void()> backup)
{
    modules().backup = std::move(backup);
}

std::function<void()> BackupRoutine()
{
    return modules().backup;
}

void ClearMainFormModules()
{
    // Only the registry is reset; references to open windows stay as they are.
    modules() = Modules {};
}

QPointer<QWidget>& FormReference(FormKind kind)
{
    switch (kind) {
    case FormKind::VendorForm:
        return VendorForm;
    case FormKind::ItemForm:
        return ItemForm;
    case FormKind::CatForm:
        return CatForm;
    case FormKind::DesForm:
        return DesForm;
    case FormKind::InvTransaction:
        return InvTransaction;
    case FormKind::CompanyForm:
        return CompanyForm;
    case FormKind::SysSetupForm:
        return SysSetupForm;
    case FormKind::SysForm:
        return SysForm;
    case FormKind::LabelFmtForm:
        return LabelFmtForm;
    default:
        break;
    }
    // Cleared on each call, so a window stored through it earlier does not show up for another
    // kind.
    g_noReference.clear();
    return g_noReference;
}

void RequestReport(int reportCode)
{
    QWidget* main = MainForm();
    if (!main)
        return;
    main->setProperty("Tag", reportCode);
    PostWindowMessage(main, WM_REPORTREQUEST);
}

void ShowHelpContext(int context)
{
    if (auto* main = qobject_cast<TMainForm*>(MainForm()))
        main->ShowHelp(context);
}
