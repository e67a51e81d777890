// Look-up in the label stock catalogue; the table itself is generated from label-stocks.tsv.
#include "LabelStockCatalogue.h"

#include "LabelStockData.h"

// Serves a fixed table, compiled into the program, as a span, by index or by name; the assertion
// stops the build when the table and LabelStockCount differ in length, because the range check and
// the search loop both use that constant.
static_assert(std::size(LabelStockData::Stocks) == LabelStockCount);

std::span<const LabelStock> LabelStocks()
{
    return LabelStockData::Stocks;
}

const LabelStock* LabelStockAt(int index)
{
    if (index < 0 || index >= LabelStockCount)
        return nullptr;
    return &LabelStockData::Stocks[size_t(index)];
}

int FindLabelStock(QStringView name)
{
    for (int i = 0; i < LabelStockCount; ++i) {
        const std::string_view listed = LabelStockData::Stocks[size_t(i)].name;
        if (name.compare(QLatin1StringView(listed.data(), qsizetype(listed.size())), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
