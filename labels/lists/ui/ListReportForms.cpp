// Running the list reports: limits dialog, printer, preview or print.
#include "ListReportForms.h"

#include "CategoryReports.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "FormUtils.h"
#include "ItemReports.h"
#include "MainFormModules.h"
#include "PrinterSetup.h"
#include "ProgramSettings.h"
#include "ReportPresenter.h"
#include "ReportRange.h"
#include "Schema.h"
#include "SupplierReports.h"
#include "TData.h"
#include "TItemPrintDialog01.h"
#include "TPrintDialog00.h"
#include "TPrintDialog10.h"
#include "TVendorPrintDialog02.h"
#include "Table.h"
#include "GuardedHandler.h"

#include <QCoreApplication>
#include <QDate>
#include <QPrinter>

namespace {

// Looked up on each call, so the data module and its database must exist before a report is run.
Database& programDatabase()
{
    return *Data()->dbKvel;
}

// The program's settings on the paper of the application's printer, upright.
ListReportSettings reportSettings()
{
    // Reads the printer as it is now. Runners that select the report printer must do so before
    // calling this, or the layout would follow the paper of the previous printer.
    ListReportSettings settings = CurrentListReportSettings(programDatabase());
    QSizeF paper = Printer().pageLayout().fullRect(QPageLayout::Millimeter).size();
    // The layouts are made for upright paper: a landscape page of 279.4 x 215.9 mm is turned to
    // 215.9 x 279.4.
    if (paper.width() > paper.height())
        paper.transpose();
    // A printer that reports no usable size leaves the paper size already in the settings.
    if (!paper.isEmpty())
        settings.paperMm = paper;
    return settings;
}

// Every other answer counts as a cancel, and the runners then stop before setting a range or
// selecting a printer.
bool wanted(QChar choice)
{
    return choice == ChoiceView || choice == ChoicePrint;
}

// The preview takes over the report. Printing only borrows it, and the report is freed once this
// call is finished.
void output(QChar choice, std::unique_ptr<ListReport> report)
{
    if (choice == ChoiceView)
        PreviewReport(std::move(report));
    else if (choice == ChoicePrint)
        PrintReport(*report);
}

std::unique_ptr<Table> openTable(const char* name, const char* index)
{
    return OpenTable(programDatabase(), QString::fromLatin1(name), QString::fromLatin1(index), true);
}

// A report runs from a menu or a posted message: its failures are shown, never thrown further.
template <typename Work> void guarded(Work&& work)
{
    Guarded(work, HandlerErrorBox(QStringLiteral("!"), QString()));
}

// A key-range report (TPrintDialog10 of its kind).
template <typename Make>
void runRangeReport(int kind, std::unique_ptr<Table> table, Make make)
{
    ReportKeyRange range;
    TPrintDialog10 dialog(MainForm());
    const QChar choice = dialog.Execute(kind, *table, range);
    if (!wanted(choice))
        return;
    // The range must be on the table before it is moved into the report, since the table pointer
    // is empty afterwards. The same limits go along separately for the text in the summary.
    SetReportRange(*table, range.Start, range.End);
    // Comes before reportSettings() in the next statement, which takes the paper size from the
    // selected printer.
    SelectPrinter(Settings().reportPrinter);
    output(choice, make(std::move(table), range, reportSettings()));
}

// An item report with its kept limits (TItemPrintDialog01, mode 1 or 2).
template <typename Make>
void runItemReport(int mode, ItemLimits& limits, Make make)
{
    auto table = openTable(KvelItm::TableName, KvelItm::ByItemCode);
    TItemPrintDialog01 dialog(MainForm());
    // The dialog works on the caller's limits directly, so what it stores there is still there
    // when the same report is run again.
    const QChar choice = dialog.Execute(*table, mode, limits);
    if (!wanted(choice))
        return;
    SetReportRange(*table, limits.Start, limits.End);
    SelectPrinter(Settings().reportPrinter);
    output(choice, make(programDatabase(), std::move(table), limits, reportSettings()));
}

// The range boxes show what is typed in capitals: a supplier code of the window that came back only
// in capitals is still that supplier (codes may hold lower case).
void keepSupplierCode(QString& end, const QString& code)
{
    // With the code "Ab12", a returned "AB12" becomes "Ab12" again, while a typed "AB13" stays as
    // it is. An empty code means there is nothing to restore.
    if (!code.isEmpty() && end == code.toUpper())
        end = code;
}

void runTransactions(SupplierLimits limits, bool selectPrinter)
{
    // Remembered before the dialog can change the limits. It is empty when the run did not start
    // from one supplier, and keepSupplierCode then leaves both limits alone.
    const QString code = limits.Start == limits.End ? limits.Start : QString();
    auto table = OpenSupplierTable(programDatabase());
    TVendorPrintDialog02 dialog(MainForm());
    const QChar choice = dialog.Execute(*table, limits);
    if (!wanted(choice))
        return;
    // Done before the range is set, so the key range and the printed limits both carry the code in
    // its stored spelling. Each end is restored by itself, as the user may have changed only one.
    keepSupplierCode(limits.Start, code);
    keepSupplierCode(limits.End, code);
    SetReportRange(*table, limits.Start, limits.End);
    // Off for a report started for one supplier, which stays on the printer in use.
    if (selectPrinter)
        SelectPrinter(Settings().reportPrinter);
    output(choice, MakeSupplierHistTransactions(programDatabase(), std::move(table), limits, reportSettings()));
}

// No active child, or a child without this property, gives an empty text, which the runners take
// as nothing to print.
QString activeSupplierCode(const ReportRequest& request)
{
    return request.activeChild ? request.activeChild->property("supplierCode").toString() : QString();
}

} // namespace

void TSupplierList::Execute()
{
    // Both supplier lists pass kind 3 and so ask for their range in the same way; they differ only
    // in the function that builds the report.
    runRangeReport(3, OpenSupplierTable(programDatabase()), MakeSupplierList);
}

void TSupplierDetailReport::Execute()
{
    runRangeReport(3, OpenSupplierTable(programDatabase()), MakeSupplierDetailReport);
}

void TSupplierDetailReport::ExecuteFor(const QString& Code)
{
    // Asks only whether to preview or print, since the supplier is already fixed. The table is
    // opened after the answer, so a cancel opens nothing.
    TPrintDialog00 dialog(MainForm());
    const QChar choice = dialog.Execute(QCoreApplication::translate("Kvel", "Detailed Report for Vendor ") + Code);
    if (!wanted(choice))
        return;
    auto table = OpenSupplierTable(programDatabase());
    // The same code at both ends narrows the table to this one supplier.
    SetReportRange(*table, Code, Code);
    output(choice, MakeSupplierDetailReport(std::move(table), ReportKeyRange{.Start = Code, .End = Code}, reportSettings()));
}

void TSupplierHistTransactions::Execute()
{
    runTransactions(SupplierLimits(), true);
}

void TSupplierHistTransactions::ExecuteFor(const QString& Code)
{
    SupplierLimits limits;
    limits.Start = Code;
    limits.End = Code;
    // Only the end date is preset, to today. The dialog still opens, so the supplier and the dates
    // can be changed before the run.
    limits.EndDate = DateTimeConv::fromDate(QDate::currentDate());
    runTransactions(limits, false);
}

void TCategoryList::Execute()
{
    runRangeReport(5, openTable(KvelCat::TableName, KvelCat::ByCategoryCode), MakeCategoryList);
}

void TDescriptionList::Execute()
{
    runRangeReport(6, openTable(KvelDes::TableName, KvelDes::ByCategory), MakeDescriptionList);
}

void TItemList::Execute()
{
    // Static, so the choices last while the program runs. Each item report has its own set.
    static ItemLimits limits;
    runItemReport(1, limits, MakeItemList);
}

void TItemWorksheet::Execute()
{
    static ItemLimits limits;
    runItemReport(2, limits, MakeItemWorksheet);
}

void TItemPriceList::Execute()
{
    // Uses the same dialog mode as the worksheet but separate limits, so choices made for one do
    // not appear in the other.
    static ItemLimits limits;
    runItemReport(2, limits, MakeItemPriceList);
}

// Every runner does its work inside guarded(), so an error in a dialog or a report ends in a
// message box and not in the code that sent the request.
void RegisterListReports()
{
    RegisterReportRunner(ReportKind::TSupplierList, [](const ReportRequest&) { guarded([] { TSupplierList().Execute(); }); });
    RegisterReportRunner(ReportKind::TSupplierDetailReport, [](const ReportRequest& request) {
        guarded([&] {
            if (!request.oneSupplier)
                return TSupplierDetailReport().Execute();
            // A request for one supplier never falls back to the full list: without a code it ends
            // here without a dialog.
            if (const QString code = activeSupplierCode(request); !code.isEmpty())
                TSupplierDetailReport().ExecuteFor(code);
        });
    });
    RegisterReportRunner(ReportKind::TSupplierHistTransactions, [](const ReportRequest& request) {
        guarded([&] {
            if (!request.oneSupplier)
                return TSupplierHistTransactions().Execute();
            // The same rule as for the detailed report; here the code only presets the limits of
            // the dialog.
            if (const QString code = activeSupplierCode(request); !code.isEmpty())
                TSupplierHistTransactions().ExecuteFor(code);
        });
    });
    RegisterReportRunner(ReportKind::TCategoryList, [](const ReportRequest&) { guarded([] { TCategoryList().Execute(); }); });
    RegisterReportRunner(ReportKind::TDescriptionList, [](const ReportRequest&) { guarded([] { TDescriptionList().Execute(); }); });
    RegisterReportRunner(ReportKind::TItemList, [](const ReportRequest&) { guarded([] { TItemList().Execute(); }); });
    RegisterReportRunner(ReportKind::TItemWorksheet, [](const ReportRequest&) { guarded([] { TItemWorksheet().Execute(); }); });
    RegisterReportRunner(ReportKind::TItemPriceList, [](const ReportRequest&) { guarded([] { TItemPriceList().Execute(); }); });
}
