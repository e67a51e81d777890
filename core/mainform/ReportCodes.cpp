// The table of report codes.
#include "ReportCodes.h"

#include <algorithm>
#include <array>

namespace {

// Ties report codes to report kinds in one constant table, which ReportCodes hands out whole and
// FindReport searches from the top. Two codes may share a kind and differ only in oneSupplier, as
// 4020 and 4021 do. The array size must match the rows: a size set too high would add default rows
// with code 0, which FindReport(0) would then find.
constexpr std::array<ReportDef, 11> Reports = { {
    { .code = ReportCode::SupplierList, .report = ReportKind::TSupplierList },
    { .code = ReportCode::SupplierDetailed, .report = ReportKind::TSupplierDetailReport },
    { .code = ReportCode::OneSupplierDetailed, .report = ReportKind::TSupplierDetailReport, .oneSupplier = true },
    { .code = ReportCode::SupplierTransactions, .report = ReportKind::TSupplierHistTransactions },
    { .code = ReportCode::OneSupplierTransactions,
        .report = ReportKind::TSupplierHistTransactions,
        .oneSupplier = true },
    { .code = ReportCode::ItemList, .report = ReportKind::TItemList },
    { .code = ReportCode::ItemWorksheet, .report = ReportKind::TItemWorksheet },
    { .code = ReportCode::ItemPriceList, .report = ReportKind::TItemPriceList },
    { .code = ReportCode::ItemLabels, .report = ReportKind::TLabelPrnForm },
    { .code = ReportCode::CategoryList, .report = ReportKind::TCategoryList },
    { .code = ReportCode::DescriptionList, .report = ReportKind::TDescriptionList },
} };

} // namespace

std::span<const ReportDef> ReportCodes()
{
    return Reports;
}

const ReportDef* FindReport(int code)
{
    // The result points into the constant table, so it stays valid for the whole run.
    const auto it = std::find_if(Reports.begin(), Reports.end(), [code](const ReportDef& r) { return r.code == code; });
    return it == Reports.end() ? nullptr : &*it;
}
