// The posting frame of the entry windows and the texts they show.
#include "EntryPosting.h"

#include "DateText.h"
#include "Dialogs.h"
#include "ExactMoney.h"
#include "FormatSettings.h"
#include "ItemRules.h"
#include "Posting.h"
#include "Schema.h"
#include "TData.h"
#include "Table.h"

#include <QCoreApplication>
#include <cmath>
#include <utility>

// Runs a stock movement from the date check to its result, and converts dates, codes, quantities
// and money for the entry windows. RunEntryPosting takes the caller's work as a function, gives it
// the parsed date inside a PostingTransaction and maps what it throws to an EntryPostResult. Sums,
// products and unit costs go through ExactMoney, which holds a quantity as whole digits over a
// scale, so binary fractions do not creep in.
QString EntryText(const char* english)
{
    return QCoreApplication::translate("Kvel", english);
}

EntryConflict::EntryConflict()
    : Exception(EntryText("The record was changed at another workstation."))
{
}

namespace {

// Closes the "Please wait..." box when the posting leaves, whichever way.
class NoticeScope {
public:
    NoticeScope(const PostingNotice& notice, const QString& text)
    {
        if (notice)
            m_close = notice(text);
    }
    ~NoticeScope() { close(); }
    void close()
    {
        // m_close is emptied before the call, so a second close does nothing. An empty notice
        // leaves it empty from the start.
        if (m_close)
            std::exchange(m_close, {})();
    }

private:
    std::function<void()> m_close;
};

} // namespace

EntryPostResult RunEntryPosting(TData& data, const EntryPosting& posting)
{
    const QDate date = EntryDate(posting.dateText);
    if (!date.isValid()) {
        ShowDialog(EntryText("Error"), QStringLiteral("H"), EntryText("Transaction date is required"), EntryText("&Ok"));
        return EntryPostResult::Refused;
    }
    if (posting.confirm
        && ShowDialog(EntryText("Confirmation"), QStringLiteral("?"), EntryText("Above information is correct?"),
               EntryText("&Yes &No"))
            != QLatin1Char('Y'))
        return EntryPostResult::Declined;
    if (posting.recompute)
        posting.recompute();

    // Kept outside the block so that the notice box is gone before the error dialog opens.
    QString failure;
    {
        NoticeScope notice(posting.notice, EntryText("Please wait...") + QLatin1Char('\r') + EntryText("Posting in progress..."));
        try {
            PostingTransaction(data, [&] { posting.work(date); });
            return EntryPostResult::Posted;
        } catch (const EntryConflict&) {
            // EntryConflict derives from Exception, so it has to be caught ahead of it or it would
            // be shown as an error.
            return EntryPostResult::Conflict;
        } catch (const EAbort&) {
            // An abort ends as Refused with no message.
            return EntryPostResult::Refused;
        } catch (const Exception& e) {
            failure = e.message();
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
        }
    }
    ShowDialog(EntryText("Error"), QStringLiteral("H"), failure + QLatin1Char('\r') + EntryText("Transaction not posted."),
        EntryText("&Ok"));
    return EntryPostResult::Refused;
}

QString EntryDateText(const QDate& date)
{
    if (!date.isValid())
        return {};
    return DateText::format(FormatSettings().shortDateFormat, DateTimeConv::fromDate(date));
}

QDate EntryDate(const QString& text)
{
    if (text.trimmed().isEmpty())
        return {};
    const std::optional<TDateTime> value = DateText::parseDate(text);
    return value ? DateTimeConv::toDate(*value) : QDate();
}

QString EntryItemCode(const QString& code, int catLength)
{
    if (!HasCategoryPart(catLength))
        return code;
    return code.left(catLength) + QLatin1Char('-') + code.mid(catLength);
}

EntryDefaults ReadEntryDefaults(TData& data)
{
    EntryDefaults defaults;
    Table* def = data.DefFile;
    if (!def || !def->active() || def->isEmpty())
        return defaults;
    defaults.catLength = int(def->fieldByName(KvelDef::CatLength).asInteger());
    defaults.costLabel = def->fieldByName(KvelDef::CostLabel).asString();
    return defaults;
}

namespace {

QString grouped(qint64 value)
{
    QString digits = QString::number(value < 0 ? -value : value);
    // Works from the right: 1234567 gets a separator at 4, then at 1, giving 1,234,567. Stopping
    // at 0 keeps 123456 from starting with one. The sign is dropped here and added by the callers.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, FormatSettings().thousandSeparator);
    return digits;
}

} // namespace

QString EntryQuantityText(double quantity)
{
    // With the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
    // The sign is taken after rounding, so -0.4 shows as 0.
    const qint64 whole = qint64(std::nearbyint(quantity));
    return (whole < 0 ? QStringLiteral("-") : QString()) + grouped(whole);
}

QString EntryMoneyText(Currency amount, int decimals)
{
    const TFormatSettings& settings = FormatSettings();
    // decimals must be 0 to 4, as the raw amount counts ten-thousandths. For 12.3450 with two
    // decimals, 123450 over 100 is 1234.5, rounded to the even 1234, which unit then splits into
    // 12 and 34.
    qint64 scale = 1;
    for (int i = decimals; i < 4; ++i)
        scale *= 10;
    const qint64 raw = qint64(ExactMoney::roundHalfEven(amount.raw(), scale));
    const qint64 magnitude = raw < 0 ? -raw : raw;
    qint64 unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    QString text = settings.currencyString + grouped(magnitude / unit);
    if (decimals > 0)
        text += settings.decimalSeparator + QStringLiteral("%1").arg(magnitude % unit, decimals, 10, QLatin1Char('0'));
    return raw < 0 ? QLatin1Char('-') + text : text;
}

Currency EntryExtension(double quantity, Currency cost)
{
    // 2.5 x 1.20 is 25 x 12000 = 300000 over the scale 10, so 30000, or 3.0000.
    const ExactMoney::Decimal q = ExactMoney::decimalOf(quantity);
    return ExactMoney::currencyOf(ExactMoney::mul(q.digits, cost.raw()), q.scale);
}

Currency EntryUnitCost(Currency amount, double quantity)
{
    ExactMoney::Decimal q = ExactMoney::decimalOf(quantity);
    if (q.digits == 0)
        return Currency();
    // The sign moves to the amount, so the divisor below is positive.
    if (q.digits < 0) {
        q.digits = -q.digits;
        amount = -amount;
    }
    // 10.00 / 2.5 is 100000 x 10 over 25, so 40000, or 4.0000.
    return ExactMoney::currencyOf(ExactMoney::mul(amount.raw(), q.scale), q.digits);
}

double EntryQuantitySum(std::initializer_list<double> quantities)
{
    // The largest scale serves as the common one: for 0.1 and 0.2 it is 10, the digits add to 3
    // and the result is 0.3. An empty list gives 0.
    ExactMoney::Int128 scale = 1;
    for (double v : quantities)
        scale = std::max(scale, ExactMoney::decimalOf(v).scale);
    ExactMoney::Int128 sum = 0;
    for (double v : quantities) {
        const ExactMoney::Decimal d = ExactMoney::decimalOf(v);
        sum = ExactMoney::add(sum, ExactMoney::mul(d.digits, scale / d.scale));
    }
    return double(sum) / double(scale);
}
