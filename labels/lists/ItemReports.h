// The three item reports: the item list, the item worksheet and the item price list. Each takes the item
// table with the index and range the limits dialog left on it and the dialog's item limits as a plain
// value, and reads the defaults (item-code form, additional-description captions) and the stores itself.
//
// Item rules:
//  (1) a record prints only when it passes every limit, tried in this order: sub-category, location,
//      supplier (upper-cased), quantity on hand (rounded, halves to even, not 0), active, store, category,
//      category's sub-category;
//  (2) the store column shows only in variant 3 with all stores; with one store the header's second line
//      is that store's name, or "Store No " and its number when the store is not found;
//  (3) worksheet and price list: the item's picture fits inside the 90 x 52 box keeping its proportions,
//      at the right end of the band; a picture that cannot be loaded is left out of its record;
//  (4) with "Print barcodes" the item's Barcode is drawn as interleaved 2 of 5 under its code; an empty
//      Barcode draws none; one that is not all digits is left out, and once the run has ended the items
//      are named with "Barcode must be numeric".
#pragma once

#include "ListReport.h"

#include <memory>

class Database;
class Table;

std::unique_ptr<ListReport> MakeItemList(
    Database& db, std::unique_ptr<Table> items, const ItemLimits& limits, const ListReportSettings& settings);
std::unique_ptr<ListReport> MakeItemWorksheet(
    Database& db, std::unique_ptr<Table> items, const ItemLimits& limits, const ListReportSettings& settings);
std::unique_ptr<ListReport> MakeItemPriceList(
    Database& db, std::unique_ptr<Table> items, const ItemLimits& limits, const ListReportSettings& settings);

// Rule 1 for the current record of an item table.
bool ItemPassesLimits(Table& item, const ItemLimits& limits, int programVariant);
// The lines of the summary's limits of an item report whose items run in the sort order indexName: the
// range first, named after that order.
QStringList ItemLimitsLines(const ItemLimits& limits, const QString& indexName);
// The picture box of rule 3 for a picture of that size, in 96-dpi pixels.
QSize ItemPictureBox(QSize pictureSize);
