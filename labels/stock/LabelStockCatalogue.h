// The built-in catalogue of label stocks: the sheet, roll and continuous stocks a label format can be
// made from, with their paper, margins, label size, pitches and label counts, in the order the label
// set-up window lists them. The measures are compiled in from label-stocks.tsv beside this file (its
// README gives the columns and where each line comes from); nothing is read from disk at run time.
//
// Catalogue rules:
//  (1) the position in the list is the stock's index; the order never changes;
//  (2) every length is kept exactly as listed, as whole micrometres (the list's centimetres carry at
//      most four decimals), so no value drifts in a conversion;
//  (3) a label format takes millimetres: micrometres / 1000, which is the millimetre value as typed
//      (6.98 cm gives 69.8, never 69.80000000000001);
//  (4) the right and bottom margins and the two gaps are kept with their listed values, negative ones
//      included, though labels are placed by the paper, the left and top margins, the label size, the
//      pitches and the counts alone;
//  (5) a paper height of 0 is continuous (pin-fed) stock of one row, its vertical pitch the feed from one
//      label to the next; an envelope's one label is the envelope turned on its side.
#pragma once

#include <QString>
#include <QStringView>
#include <span>
#include <string_view>

// A length of the catalogue.
struct StockLength {
    int micrometres = 0;

    constexpr double centimetres() const { return micrometres / 10000.0; }
    constexpr double millimetres() const { return micrometres / 1000.0; }
    constexpr bool operator==(const StockLength&) const = default;
};

struct LabelStock {
    std::string_view name = {};  // as listed; at most 47 characters
    StockLength paperWidth = {};
    StockLength paperHeight = {};
    StockLength leftMargin = {};
    StockLength topMargin = {};
    StockLength rightMargin = {};
    StockLength bottomMargin = {};
    StockLength labelWidth = {};
    StockLength labelHeight = {};
    StockLength horizontalGap = {};
    StockLength verticalGap = {};
    StockLength horizontalPitch = {};  // left edge of one label to the next one's
    StockLength verticalPitch = {};    // top edge of one row to the next one's
    int columns = 1;
    int rows = 1;
    // The measures were assumed, not taken from the maker's template; check them against the sheet.
    bool estimate = false;

    QString displayName() const { return QString::fromUtf8(name.data(), qsizetype(name.size())); }
};

inline constexpr int LabelStockCount = 402;

// Every stock, in catalogue order.
std::span<const LabelStock> LabelStocks();
// The stock at index, or nullptr outside 0 .. LabelStockCount - 1.
const LabelStock* LabelStockAt(int index);
// The index of the first stock whose name equals name without regard to case; -1 when none does.
int FindLabelStock(QStringView name);
