// The next free item code for a prefix the user typed ("Next" beside the item-code editor), and the
// internal barcode number every new item receives when it is saved.
//
// Numbering rules:
//  (1) both work on cursors of their own over the whole item table, so every store's items count and
//      no window's cursor moves;
//  (2) "highest" means last in the order of the index "By Item Code";
//  (3) a proposal is never longer than an item code (15 characters): one that would be is refused, as
//      it could not be stored whole and might name another item;
//  (4) a barcode number is given out inside the save's transaction with the defaults record locked, so
//      two workstations never give out the same number, and a failed save gives its number back;
//  (5) a barcode number never passes 99,999,999, the most the eight-character barcode text holds.
#pragma once

#include <QString>
#include <memory>

class Database;
class Table;

// value in decimal, right-aligned in width characters with leading "0"s; a number with more digits
// than width (or a width of 0) comes back whole.
QString ZeroPadNumber(qint64 value, int width);

enum class ItemCodeSearch {
    SkipExisting, // the item window: a proposed code that exists (any store) is passed over
    NoSearch,     // the quick item entry: the number after the highest code, unsearched
};

struct ItemCodeProposal {
    QString code = {};      // the proposal; empty when refused
    QString category = {};  // the category whose code is the prefix's category part; empty when none
    bool rangeWasEmpty = false; // no code began with the prefix
    QString refusal = {};   // why nothing is proposed (shown under "Sorry...."); empty when proposed
};

// The proposal for prefix (trimmed by the caller), with the defaults record's CatLength and ItemLength.
ItemCodeProposal GenerateItemCode(Database& db, const QString& prefix, int catLength, int itemLength,
    ItemCodeSearch search);

inline constexpr qint64 LargestBarcodeNumber = 99999999;

// Gives out the next internal barcode number inside the caller's transaction: one more than the
// defaults record's LastBarcodeNo, passing over numbers that items already carry, stored back as the
// new LastBarcodeNo. Raises Exception with the user's text when the numbers are used up.
class BarcodeNumbering {
public:
    explicit BarcodeNumbering(Database& db);
    ~BarcodeNumbering();

    qint64 next();

private:
    Database& m_db;
    std::unique_ptr<Table> m_defaults;
    std::unique_ptr<Table> m_byBarcode;
};
