// What every posting shares, the stock postings and the sale postings alike: the active user and its
// rights, exact money totals, and the texts the tracker keeps of a movement.
#pragma once

#include "Currency.h"

#include <QString>

class TData;
class Table;

namespace PostingSupport {

bool userMay(TData& data, const char* right);
QString activeUserName(TData& data);
// Without the right to modify, a change of the shared cursor that a window left pending is not posted
// along with the movement.
void dropPendingChange(Table& table, bool mayModify);
// field := field + delta, exactly; a total that would pass the currency's range raises EConvertError
// ("Floating point overflow") instead of wrapping around.
void addToCurrency(Table& table, const QString& field, Currency delta);
// An amount in the system's currency format with two decimals.
QString currencyText(Currency amount);
// "Reference <reference>, Qty <qty> x <price>".
QString movementText(const QString& reference, const QString& qty, Currency price);
void writeTracker(TData& data, const QString& reference, const QString& extra, int event);

} // namespace PostingSupport
