// Rules about items that several windows, reports and the posting engine share: the retail price by
// price level, the available quantity, the average of the last purchase costs, the shown form and the
// edit mask of item codes, the captions of the additional descriptions, the names of payment types and
// the store choice of the item reports. These take the settings they depend on as values;
// RecordRules.h reads them from the company and defaults records.
#pragma once

#include "Currency.h"

#include <QString>
#include <array>

// The three prices of an item record.
struct ItemPrices {
    Currency regularPrice = {}; // "RegularPrice"
    Currency msrPrice = {}; // "MSRPrice"
    Currency wholesalePrice = {}; // "WholesalePrice"
};

// The retail price by the defaults record's "RetailPrice": 1 the MSR price, 2 the wholesale price,
// any other value the regular price.
Currency ItemRetailPrice(int retailPriceLevel, const ItemPrices& prices);

// What can be sold: on hand, less what is held for layaways, plus what is on order.
double AvailableQuantity(double onHand, double layaway, double ordered);

// The purchase cost history of an item: slot 1 the newest lot, slot 5 the oldest.
inline constexpr int CostSlots = 5;

// The average of the last purchase costs weighted by their quantities: each quantity taken as a whole
// number (rounded, halves to even), sum of quantity × cost over sum of quantities, to four decimals
// (halves to even); 0 when the quantities add up to 0.
Currency AverageLastCost(const std::array<double, CostSlots>& quantities, const std::array<Currency, CostSlots>& costs);

// Item codes. A code has at most 15 characters; its first catLength characters are its category part
// when catLength ("CatLength" of the defaults record) is 1 to 14. Any other length, 0, 15 or more, a
// negative one or none at all, means the codes have no category part.
inline constexpr int ItemCodeLength = 15;
bool HasCategoryPart(int catLength);

// The shown form of a code, always 16 characters: with a category part, the part filled with blanks
// to catLength, "-", then characters catLength + 1 to 15 filled with blanks to 15 - catLength (the rest
// dropped); without one, the code filled with blanks or cut to 16 characters. A code typed with the
// mask of ItemCodeEditMask has no "-", so this turns a typed code into the shown one.
QString FormatItemCode(const QString& code, int catLength);

// The edit mask of an item code: fifteen optional characters, with a "-" after the category part when
// there is one, and ";0; " (literals not stored, a blank for an empty place).
QString ItemCodeEditMask(int catLength);

// The line that the item reports print for an additional description: the shop's caption of it
// ("Description1".."Description12" of the defaults record), " : ", and the item's text of it
// ("AddDescription1".."AddDescription12"); an empty text when either is empty.
inline constexpr int AddDescriptionCount = 12;
QString DescriptionLabel(const QString& caption, const QString& description);

// The defaults record's field naming a payment type: "PaymentType00" to "PaymentType11" for the codes
// 0 to 11, "PaymentType60" and "PaymentType70" for the foreign currencies 60 and 70; an empty text for
// any other code.
QString PaymentTypeField(int code);

// Whether a record of storeNo passes an item report's store choice. Only variant 3 keeps several
// stores' items in one table; every other variant passes every record. In variant 3, with allStores a
// record passes when includeStoreZero is set or its store is above 0; otherwise when its store is the
// chosen one.
bool CheckStoreLimit(int programVariant, int recordStoreNo, bool allStores, bool includeStoreZero, int storeNo);
