// The movement of one item since a moment, from its item transactions.
#include "Dialogs.h"
#include "RecordRules.h"
#include "Schema.h"
#include "Table.h"

#include <QCoreApplication>

namespace {

// Item transaction types that move stock here.
constexpr int Purchase = 1;
constexpr int Sale = 2;
constexpr int Adjustment = 3;
constexpr int Production = 5;
constexpr int Transfer = 6;

} // namespace

ItemMovement ItemMovementSince(Database& db, const QString& code, int storeNo, const QDateTime& after)
{
    ItemMovement movement;
    const QVariantList key = { code, storeNo };
    {
        const auto items = OpenTable(db, KvelItm::TableName, KvelItm::ByItemCode, true);
        movement.itemFound = items->findKey(key);
    }
    if (!movement.itemFound) {
        // Nothing is summed for an item that is not there: its count is posted against no movement.
        ShowInfo(QCoreApplication::translate("Kvel", "Problem"));
        return movement;
    }

    const auto transactions = OpenTable(db, KvelItr::TableName, KvelItr::ByItemCode, true);
    transactions->setRange(key, key);
    for (transactions->first(); !transactions->eof(); transactions->next()) {
        // A transaction is dated by its day; it counts when that day begins after the moment.
        const QDate day = transactions->fieldByName(KvelItr::Date).asDate();
        if (!day.isValid() || QDateTime(day, QTime(0, 0)) <= after)
            continue;
        switch (transactions->fieldByName(KvelItr::Type).asInteger()) {
        case Purchase:
        case Adjustment:
        case Production:
        case Transfer:
            movement.quantity += transactions->fieldByName(KvelItr::Quantity).asFloat();
            movement.amount += transactions->fieldByName(KvelItr::Amount).asCurrency();
            break;
        case Sale:
            movement.quantity -= transactions->fieldByName(KvelItr::Quantity).asFloat();
            movement.amount -= transactions->fieldByName(KvelItr::Cost).asCurrency();
            break;
        default:
            break;
        }
    }
    return movement;
}
