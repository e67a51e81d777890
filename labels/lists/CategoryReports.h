// The category list and the description (sub-category) list: each takes its table with the index and
// range the limits dialog left on it, and the range as a plain value.
#pragma once

#include "ListReport.h"

#include <memory>

class Table;

std::unique_ptr<ListReport> MakeCategoryList(
    std::unique_ptr<Table> categories, const ReportKeyRange& range, const ListReportSettings& settings);

std::unique_ptr<ListReport> MakeDescriptionList(
    std::unique_ptr<Table> descriptions, const ReportKeyRange& range, const ListReportSettings& settings);
