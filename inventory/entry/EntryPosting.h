// What the entry windows of a stock movement share: the posting frame behind their "&Post" buttons
// (purchase, adjustment, physical count and production), the item code as they show it and the texts
// of their quantities and amounts.
//
// Posting frame rules:
//  (1) a row without a date is refused first ("Transaction date is required"), before any question;
//  (2) the user confirms ("Above information is correct?"); No writes nothing and keeps the window;
//  (3) the totals are computed again, then the "Please wait..." box is shown; it is closed on every path,
//      before any message that follows;
//  (4) the movement runs in one PostingTransaction: the row inserted into TData.IcTrn and the engine's
//      routine; a failure leaves nothing written and is shown as the error's text + CR + the closing line
//      given ("Transaction not posted."), the window staying open with its values;
//  (5) an EntryConflict thrown by the work is not shown: the caller learns of it and decides.
#pragma once

#include "Currency.h"
#include "Exceptions.h"

#include <QDate>
#include <QString>
#include <functional>

class TData;
class Table;

// Shows the "Please wait..." box with the text given and answers the routine that closes it.
using PostingNotice = std::function<std::function<void()>(const QString& text)>;

enum class EntryPostResult {
    Posted,   // committed: the window closes
    Declined, // No to the confirmation
    Refused,  // the date, or an error shown to the user
    Conflict, // the work found the record changed since the window read it (EntryConflict)
};

// The work's way to say the record it was about to write changed since the window read it.
class EntryConflict : public Exception {
public:
    EntryConflict();
};

struct EntryPosting {
    QString dateText;                               // the date box's text
    std::function<void()> recompute = {};           // the window's totals
    std::function<void(const QDate& date)> work = {}; // inside the transaction
    PostingNotice notice = {};
    bool confirm = true;                            // ask "Above information is correct?"
};
EntryPostResult RunEntryPosting(TData& data, const EntryPosting& posting);

// The date as the date boxes show and read it (the short date format); an invalid date for a text that
// is none.
QString EntryDateText(const QDate& date);
QDate EntryDate(const QString& text);

// The item code with "-" after the first catLength characters when catLength is 1 to 14.
QString EntryItemCode(const QString& code, int catLength);

// The defaults record's values the windows show: the category length and the cost caption.
struct EntryDefaults {
    int catLength = 0;
    QString costLabel;
};
EntryDefaults ReadEntryDefaults(TData& data);

// ",0;-,0" and "$,0.00;-$,0.00" with the program's separators; ",0.0000" money for four decimals.
QString EntryQuantityText(double quantity);
QString EntryMoneyText(Currency amount, int decimals = 2);

// quantity x cost, and the unit cost amount / quantity (0 for no quantity), exact to four decimals.
Currency EntryExtension(double quantity, Currency cost);
Currency EntryUnitCost(Currency amount, double quantity);
// The sum of quantities taken as their shortest decimals.
double EntryQuantitySum(std::initializer_list<double> quantities);

// A text of the entry windows in the language in force (context "Kvel").
QString EntryText(const char* english);
