// What every posting shares.
#include "PostingSupport.h"

#include "ExactMoney.h"
#include "FormatSettings.h"
#include "Schema.h"
#include "TData.h"
#include "Table.h"
#include "Tracker.h"

namespace PostingSupport {

// Rights, user name, money totals and tracker texts that posting routines draw on are worked out
// here from the TData or table handed in. The user helpers read the current record of UsrFile, and
// when that cursor is closed or at its end they grant no right and give an empty name. Amounts are
// added as integers, and the text helpers build on each other: a movement's text takes its price
// from the currency text.
bool userMay(TData& data, const char* right)
{
    return data.UsrFile->active() && !data.UsrFile->eof() && data.UsrFile->fieldByName(right).asBoolean();
}

QString activeUserName(TData& data)
{
    return data.UsrFile->active() && !data.UsrFile->eof() ? data.UsrFile->fieldByName(KvelUsr::UserName).asString()
                                                          : QString();
}

void dropPendingChange(Table& table, bool mayModify)
{
    if (!mayModify && (table.state() == TableState::Edit || table.state() == TableState::Insert))
        table.cancel();
}

void addToCurrency(Table& table, const QString& field, Currency delta)
{
    // The raw amounts are summed in 128 bits, so nothing wraps before currencyOf checks the range.
    // The sum is already raw, hence the denominator 1.
    const ExactMoney::Int128 sum = ExactMoney::add(table.fieldByName(field).asCurrency().raw(), delta.raw());
    table.fieldByName(field).setAsCurrency(ExactMoney::currencyOf(sum, 1));
}

QString currencyText(Currency amount)
{
    const TFormatSettings& settings = FormatSettings();
    const Currency cents = ExactMoney::dollarValue(amount);
    // Raw counts ten-thousandths, so 12,345.67 is raw 123456700 and becomes 1234567 cents, split
    // below into 12345 and 67.
    qint64 value = cents.raw() / 100;
    const bool negative = value < 0;
    if (negative)
        value = -value;
    QString units = QString::number(value / 100);
    // Separators go in from the right; stopping at 0 keeps one from leading a three-digit number.
    for (qsizetype i = units.size() - 3; i > 0; i -= 3)
        units.insert(i, settings.thousandSeparator);
    const QString text = settings.currencyString + units + settings.decimalSeparator
        + QStringLiteral("%1").arg(value % 100, 2, 10, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + text : text;
}

QString movementText(const QString& reference, const QString& qty, Currency price)
{
    return QStringLiteral("Reference ") + reference + QStringLiteral(", Qty ") + qty + QStringLiteral(" x ")
        + currencyText(price);
}

void writeTracker(TData& data, const QString& reference, const QString& extra, int event)
{
    WriteTrackerEvent({.defaults = data.DefFile, .users = data.UsrFile, .tracker = data.VYRTrk}, reference, extra, event);
}

} // namespace PostingSupport
