// The report codes: the tag of a report menu item, or the code a child window stores in the main
// window's Tag before it posts WM_REPORTREQUEST. The one-supplier codes (4021, 4221) run their report
// for the supplier of the active child window's supplier table.
#pragma once

#include <span>

enum class ReportKind {
    TSupplierList,
    TSupplierDetailReport,
    TSupplierHistTransactions,
    TItemList,
    TItemWorksheet,
    TItemPriceList,
    TLabelPrnForm, // item labels: the label-print window's "Print Item Labels" run
    TCategoryList,
    TDescriptionList,
};

namespace ReportCode {
inline constexpr int SupplierList = 4010;
inline constexpr int SupplierDetailed = 4020;
inline constexpr int OneSupplierDetailed = 4021;
inline constexpr int SupplierTransactions = 4220;
inline constexpr int OneSupplierTransactions = 4221;
inline constexpr int ItemList = 5010;
inline constexpr int ItemWorksheet = 5050;
inline constexpr int ItemPriceList = 5060;
inline constexpr int ItemLabels = 5090;
inline constexpr int CategoryList = 5400;
inline constexpr int DescriptionList = 5500;
} // namespace ReportCode

struct ReportDef {
    int code = 0;
    ReportKind report = ReportKind::TSupplierList;
    bool oneSupplier = false; // for the current supplier of the active child window
};

std::span<const ReportDef> ReportCodes();
// The report of a code, or nullptr for a code without a report.
const ReportDef* FindReport(int code);
