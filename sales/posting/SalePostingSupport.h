// What the sale postings share: the two program-wide posting flags, the active user, exact sums of
// quantities and money, document numbers held as text, the texts of the tracker, and the refresh of
// the open windows after a posting's commit.
#pragma once

#include "Currency.h"
#include "PostingSupport.h"

#include <QDate>
#include <QString>
#include <functional>

class TData;
class Table;

namespace SalePosting {

// SaveConfirmed and AutoPosting as they were when a routine began, given back when it ends.
class FlagsKept {
public:
    FlagsKept();
    ~FlagsKept();
    FlagsKept(const FlagsKept&) = delete;
    FlagsKept& operator=(const FlagsKept&) = delete;

private:
    bool m_saveConfirmed;
    bool m_autoPosting;
};

// An item post from code: both flags set around it, AutoPosting cleared after it.
void postWithBothFlags(Table& table);
// A post with SaveConfirmed set (the reversal's client and item posts).
void postSaveConfirmed(Table& table);

void ensureOpen(Table& table);

// Keeps a cursor open for the length of a posting and closes it again when it was closed before: the
// tracker's cursor, so that a posting of many lines does not open it once per row.
class KeptOpen {
public:
    explicit KeptOpen(Table* table);
    ~KeptOpen();
    KeptOpen(const KeptOpen&) = delete;
    KeptOpen& operator=(const KeptOpen&) = delete;

private:
    Table* m_table = nullptr;
};
using PostingSupport::userMay;
using PostingSupport::activeUserName;
using PostingSupport::dropPendingChange;
// Finds (code, store) on the item cursor to edit it; raises "<code> - Item does not exist." when it is not there.
void findItem(Table& items, const QString& code, int store);

// field := field + delta, exactly (quantities as their shortest decimal).
void addToFloat(Table& table, const QString& field, double delta);
using PostingSupport::addToCurrency;
// quantity x price rounded to four decimals, halves to even.
Currency quantityTimes(double quantity, Currency price);
// DollarValue(quantity x price): to cents, half a cent away from zero.
Currency dollarsOfQuantityTimes(double quantity, Currency price);
// DollarValue(amount / quantity); quantity must not be 0.
Currency dollarsOfAmountPer(Currency amount, double quantity);
// amount / quantity rounded to whole cents, an exact half to the even cent; quantity not 0.
Currency centsOfAmountPer(Currency amount, double quantity);
// Whether onHand rounded to a whole number (halves to even) - layaway + ordered is below 0.
bool belowZero(double roundedOnHand, double layaway, double ordered);

// A layaway, credit-note or repair number held as text; raises EConvertError
// "'<text>' is not a valid integer value" when it is none.
qint64 documentNumber(const QString& text);
// The same, without raising: false when the text is no whole number.
bool isDocumentNumber(const QString& text, qint64* number);

QString wholeQuantity(double q);
using PostingSupport::currencyText;
using PostingSupport::movementText;
using PostingSupport::writeTracker;

// The refresh of the open windows after a sale posting (the program sets BroadcastRefresh).
void setRefresh(std::function<void()> refresh);
// Asks for the refresh: at once outside a transaction, else once the frame below has committed.
void requestRefresh(TData& data);

} // namespace SalePosting

// Runs one sale posting in the engine's frame (PostingTransaction) with the sale cursors among the
// cursors it cancels and re-reads on failure, then refreshes the open windows once after the commit
// when a routine asked for it.
void SalePostingTransaction(TData& data, const std::function<void()>& work);

// The refresh hook of the sale postings; none when unset.
void SetSalePostingRefresh(std::function<void()> refresh);
