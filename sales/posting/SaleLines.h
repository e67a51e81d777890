// The sale screen's lines as the sale posting reads them: the fields of one line and the layout of
// the memory table that holds them.
#pragma once

#include "Dictionary.h"

namespace SaleLines {
inline constexpr char Code[] = "Code";
inline constexpr char Description[] = "Description";
inline constexpr char RetailPrice[] = "RetailPrice";
inline constexpr char MaxDiscount[] = "MaxDiscount";
inline constexpr char Commission[] = "Commission";
inline constexpr char Quantity[] = "Quantity";
inline constexpr char DiscountRate[] = "DiscountRate";
inline constexpr char Price[] = "Price";         // unit price before the line's added discount
inline constexpr char AddDiscount[] = "AddDiscount"; // amount taken off the whole line
inline constexpr char GSTTaxable[] = "GSTTaxable";
inline constexpr char PSTTaxable[] = "PSTTaxable";

// The memory table of the lines; any table with these fields will do.
TableDictionary dictionary();
} // namespace SaleLines
