// The three supplier reports: the supplier list, the detailed list (one supplier per page) and the
// suppliers' historical transactions (each supplier's item transactions within the dates, with sums).
// Each takes its supplier table with the index, filter and range the limits dialog left on it, and the
// dialog's answers as a plain value.
#pragma once

#include "ListReport.h"

#include <memory>

class Database;
class Table;

// "KvelSup" on "By Supplier Code" with the active suppliers only, the way every supplier report reads it.
std::unique_ptr<Table> OpenSupplierTable(Database& db);

std::unique_ptr<ListReport> MakeSupplierList(
    std::unique_ptr<Table> suppliers, const ReportKeyRange& range, const ListReportSettings& settings);

std::unique_ptr<ListReport> MakeSupplierDetailReport(
    std::unique_ptr<Table> suppliers, const ReportKeyRange& range, const ListReportSettings& settings);

// Lines are the item transactions ("KvelItr") whose Supplier is the supplier's code and whose Date lies
// within the dates (an end date of 0 sets no end); a supplier without such a line is left out. The
// per-supplier footer is left out when the range is one supplier (Start equals End).
std::unique_ptr<ListReport> MakeSupplierHistTransactions(Database& db, std::unique_ptr<Table> suppliers,
    const SupplierLimits& limits, const ListReportSettings& settings);
