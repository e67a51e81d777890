// Renaming an item of the main office (store 0): the item record takes the new code, and, outside the
// labelling variant, the item's transactions, purchase-order lines and open layaway lines follow it,
// while the sale lines of the old code in the item's store are marked as no longer in the inventory.
//
// Renaming rules:
//  (1) the rename is offered only when (item code, store 0) exists, the new code is not empty and
//      (new code, store 0) does not exist;
//  (2) an item with a layaway quantity above 0 is refused before anything is touched;
//  (3) everything runs in one transaction: a failure at any point, a stop asked by the progress, a new
//      code taken meanwhile by another workstation (refused by the item code's unique index) or the
//      end of the process leaves every row as it was;
//  (4) the rows of each detail table change in chunks of ChunkRows by row id, with bound statements;
//      the progress is told after every chunk;
//  (5) in variant 4 only the item record is renamed; its transactions keep the old code.
#pragma once

#include <QString>
#include <functional>

class Database;

// What the window shows while the codes are typed.
struct ItemCodeCheck {
    bool found = false;         // (item code, store 0) exists
    QString description = {};   // its Description1, or "Item does NOT Exist."
    bool okEnabled = false;     // rule 1
};

// The detail tables the rename walks through, in order, each with its own progress bar.
enum class RenameDetail { Transactions = 0, PurchaseOrders = 1, Layaways = 2, SaleLines = 3 };
inline constexpr int RenameDetailCount = 4;

// A detail's bar: rows done x 100 / rows, rounded (100 for a detail without rows). Answers false to stop
// the rename (it is then undone).
using RenameProgress = std::function<bool(RenameDetail detail, int percent)>;

class ItemCodeRenamer {
public:
    static constexpr int ChunkRows = 10;

    explicit ItemCodeRenamer(Database& db);

    ItemCodeCheck verify(const QString& itemCode, const QString& newCode) const;

    // Rules 2 to 5. Raises the failure (EAbort when the progress asked to stop); nothing is then
    // changed. The text of a refused layaway is the
    // item code followed by " - Item has layaways. Revision not possible".
    void rename(const QString& itemCode, const QString& newCode, int programVariant,
                const RenameProgress& progress = {});

private:
    Database& m_db;
};
