// The item-file revision: in one pass over a range of item codes, every item that matches the
// category limits gets the flags, limits, category, prices and descriptions the user asked for.
//
// Revision rules:
//  (1) the range runs from Start to End on the item code (every store's record of a code); an empty
//      Start is the first code, an empty End the last;
//  (2) an item matches when the category limit is empty or equals its Category1, and the
//      sub-category limit is empty or equals its Category2, as exact texts;
//  (3) a matching item is changed in this order: point rate, the five flags, the discounts and the
//      quantity limits; the category; the Regular, MSR and Wholesale prices, each by revisePrice()
//      from its base price as it stands at that moment, so a later price builds on one revised just
//      before; the descriptions;
//  (4) descriptions come from the description record of the item's (Category1, Category2), looked up
//      in the whole description table, once per pair; "Update Item descriptions" copies its
//      Description1 and Description2, "Update Item Additional descriptions" its AddDescription1 to 12;
//      without a description record the category record of Category1 gives Description1 and
//      Description2 (for "Update Item descriptions" only);
//  (5) everything runs in one transaction: a failure, or a stop asked by the progress, changes
//      nothing; only the fields whose values change are written;
//  (6) the range is read a page at a time, so memory does not grow with the item file.
#pragma once

#include "Currency.h"

#include <QString>
#include <functional>
#include <optional>

class Database;

// Which price a revised price is built on.
enum class RevisePriceBase { None = -1, Regular = 0, Msr = 1, Wholesale = 2 };

struct PriceRevision {
    bool revise = false;
    double factor = 1.0;
    RevisePriceBase base = RevisePriceBase::None;
};

struct ReviseItemOptions {
    QString startCode = {};
    QString endCode = {};
    QString limitCategory = {};
    QString limitSubCategory = {};

    std::optional<double> pointRate = std::nullopt;
    std::optional<bool> gstTaxable = std::nullopt;
    std::optional<bool> pstTaxable = std::nullopt;
    std::optional<bool> commission = std::nullopt;
    std::optional<bool> oversell = std::nullopt;
    std::optional<bool> printLabels = std::nullopt;
    std::optional<double> minDiscount = std::nullopt;
    std::optional<double> maxDiscount = std::nullopt;
    std::optional<double> minimumQty = std::nullopt;
    std::optional<double> maximumQty = std::nullopt;
    bool reviseCategory = false;
    QString category = {};
    QString subCategory = {};

    PriceRevision regular = {};
    PriceRevision msr = {};
    PriceRevision wholesale = {};
    Currency roundTo = Currency::fromCents(1);
    Currency remove = {};

    bool updateDescriptions = false;
    bool updateAdditionalDescriptions = false;
};

struct ReviseOutcome {
    qint64 itemsInRange = 0;
    qint64 itemsChanged = 0;
};

// Items done and items in the range; answers false to stop (the revision is then undone).
using ReviseProgress = std::function<bool(qint64 done, qint64 total)>;

class ItemFileReviser {
public:
    explicit ItemFileReviser(Database& db);

    // Rules 1 to 6. Raises the first failure (EAbort when the progress asked to stop); nothing is then
    // changed. The progress is told after every item.
    ReviseOutcome run(const ReviseItemOptions& options, const ReviseProgress& progress = {});

    // Items per page read.
    static constexpr int PageRows = 500;

private:
    Database& m_db;
};
