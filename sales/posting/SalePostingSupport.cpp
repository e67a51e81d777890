// The shared pieces of the sale postings.
#include "SalePostingSupport.h"
#include "KvelText.h"

#include "Exceptions.h"
#include "ExactMoney.h"
#include "FormatSettings.h"
#include "Posting.h"
#include "ProgramSettings.h"
#include "Schema.h"
#include "TData.h"
#include "Table.h"
#include "Tracker.h"

#include <QCoreApplication>
#include <cmath>
#include <utility>

namespace SalePosting {

using ExactMoney::Int128;

namespace {

using Kvel::tr;

// Keeps the hook in a function-local static, built on first call, so setting it does not depend on
// the initialisation order of other files.
std::function<void()>& refreshHook()
{
    static std::function<void()> hook;
    return hook;
}
int frameDepth = 0;          // SalePostingTransaction frames running
bool refreshPending = false; // a routine of the running frame asked for a refresh

// Two values brought to one scale: (a, b, scale) with a = x * scale and b = y * scale exactly.
struct Pair {
    Int128 a;
    Int128 b;
    Int128 scale;
};

// Widens the coarser value to the finer scale, so the two can be added as integers: 1.5 (15/10)
// and 0.25 (25/100) give a = 150, b = 25, scale = 100.
Pair common(double x, double y)
{
    const ExactMoney::Decimal dx = ExactMoney::decimalOf(x);
    const ExactMoney::Decimal dy = ExactMoney::decimalOf(y);
    const Int128 scale = std::max(dx.scale, dy.scale);
    return {ExactMoney::mul(dx.digits, scale / dx.scale), ExactMoney::mul(dy.digits, scale / dy.scale), scale};
}

} // namespace

FlagsKept::FlagsKept() : m_saveConfirmed(SaveConfirmed), m_autoPosting(AutoPosting) {}

FlagsKept::~FlagsKept()
{
    SaveConfirmed = m_saveConfirmed;
    AutoPosting = m_autoPosting;
}

// If post() raises, AutoPosting stays set, and SaveConfirmed stays set either way; a caller
// therefore holds a FlagsKept, whose destructor puts both back.
void postWithBothFlags(Table& table)
{
    SaveConfirmed = true;
    AutoPosting = true;
    table.post();
    AutoPosting = false;
}

void postSaveConfirmed(Table& table)
{
    SaveConfirmed = true;
    table.post();
}

void ensureOpen(Table& table)
{
    if (!table.active())
        table.open();
}

KeptOpen::KeptOpen(Table* table)
{
    // m_table is set only when this object opened the cursor, so the destructor leaves a cursor
    // that the caller had open as it was.
    if (table && !table->active() && table->exists()) {
        table->open();
        m_table = table;
    }
}

KeptOpen::~KeptOpen()
{
    if (m_table && m_table->active())
        m_table->close();
}

void findItem(Table& items, const QString& code, int store)
{
    ensureOpen(items);
    if (!items.findKeyToEdit({code, store}))
        throw Exception(code + tr(" - Item does not exist."));
}

void addToFloat(Table& table, const QString& field, double delta)
{
    const Pair p = common(table.fieldByName(field).asFloat(), delta);
    table.fieldByName(field).setAsFloat(double(ExactMoney::add(p.a, p.b)) / double(p.scale));
}

// raw() counts ten-thousandths, so dividing by the quantity's scale leaves ten-thousandths: 1.5 x
// 2.3333 is 15 x 23333 = 349995 over 10, and 34999.5 goes to the even 35000, which is 3.5000.
Currency quantityTimes(double quantity, Currency price)
{
    const ExactMoney::Decimal q = ExactMoney::decimalOf(quantity);
    return ExactMoney::currencyOf(ExactMoney::mul(q.digits, price.raw()), q.scale);
}

// The denominator also carries Currency::Scale because dollarValue takes a fraction of whole
// dollars: 3 x 1.3350 is 40050/10000 = 4.005, which becomes 4.01.
Currency dollarsOfQuantityTimes(double quantity, Currency price)
{
    const ExactMoney::Decimal q = ExactMoney::decimalOf(quantity);
    return ExactMoney::dollarValue(ExactMoney::mul(q.digits, price.raw()), ExactMoney::mul(q.scale, Currency::Scale));
}

Currency dollarsOfAmountPer(Currency amount, double quantity)
{
    const ExactMoney::Decimal q = ExactMoney::decimalOf(quantity);
    Int128 num = ExactMoney::mul(amount.raw(), q.scale);
    Int128 den = ExactMoney::mul(q.digits, Currency::Scale);
    // A negative quantity makes the denominator negative; moving the sign to the numerator keeps
    // the value and hands the rounding a positive denominator.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return ExactMoney::dollarValue(num, den);
}

Currency centsOfAmountPer(Currency amount, double quantity)
{
    const ExactMoney::Decimal q = ExactMoney::decimalOf(quantity);
    // cents = amount (ten-thousandths) x scale / (digits x 100)
    Int128 num = ExactMoney::mul(amount.raw(), q.scale);
    // Differs from dollarsOfAmountPer on an exact half: 0.25 / 2 is 2500/200 = 12.5 cents, giving
    // 0.12 here and 0.13 there.
    Int128 den = ExactMoney::mul(q.digits, 100);
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return Currency::fromCents(qint64(ExactMoney::roundHalfEven(num, den)));
}

// Adds on one common integer scale, so binary fractions cannot push a sum of exactly zero below
// it: 3 - 5 + 2 gives 0, which is not below.
bool belowZero(double roundedOnHand, double layaway, double ordered)
{
    const ExactMoney::Decimal a = ExactMoney::decimalOf(roundedOnHand);
    const ExactMoney::Decimal b = ExactMoney::decimalOf(layaway);
    const ExactMoney::Decimal c = ExactMoney::decimalOf(ordered);
    const Int128 scale = std::max({a.scale, b.scale, c.scale});
    const Int128 sum = ExactMoney::add(ExactMoney::mul(a.digits, scale / a.scale),
        ExactMoney::add(-ExactMoney::mul(b.digits, scale / b.scale), ExactMoney::mul(c.digits, scale / c.scale)));
    return sum < 0;
}

// The number is stored before the 32-bit range is checked, so a caller may use it only when the
// result is true. Surrounding blanks are accepted.
bool isDocumentNumber(const QString& text, qint64* number)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (ok && number)
        *number = n;
    return ok && n >= -2147483648LL && n <= 2147483647LL;
}

qint64 documentNumber(const QString& text)
{
    qint64 n = 0;
    if (!isDocumentNumber(text, &n))
        throw EConvertError(tr("'%1' is not a valid integer value").arg(text));
    return n;
}

QString wholeQuantity(double q)
{
    // Under the default rounding mode halves go to the even number: 2.5 shows as 2 and 3.5 as 4.
    return QString::number(qint64(std::nearbyint(q)));
}

void setRefresh(std::function<void()> refresh)
{
    refreshHook() = std::move(refresh);
}

void requestRefresh(TData& data)
{
    Q_UNUSED(data);
    // Inside a frame the request is only noted, so many requests in one posting end in a single
    // refresh after the commit.
    if (frameDepth > 0)
        refreshPending = true;
    else if (refreshHook())
        refreshHook()();
}

} // namespace SalePosting

void SetSalePostingRefresh(std::function<void()> refresh)
{
    SalePosting::setRefresh(std::move(refresh));
}

void SalePostingTransaction(TData& data, const std::function<void()>& work)
{
    using namespace SalePosting;
    // When a transaction is already running this call joins it and leaves the pending flag alone;
    // the refresh then waits for the frame that opened it.
    const bool own = !data.dbKvel->inTransaction();
    struct Depth {
        Depth() { ++frameDepth; }
        ~Depth() { --frameDepth; }
    };
    if (own)
        refreshPending = false;
    {
        Depth depth;
        try {
            PostingTransaction(data, work,
                {data.SalFile, data.SldFile, data.CusFile, data.LayFile, data.LydFile, data.CdtFile, data.RepFile,
                    data.DefFile, data.VYRTrk});
        } catch (...) {
            // The work did not go through, so a request made during it must not trigger a refresh
            // later.
            if (own)
                refreshPending = false;
            throw;
        }
    }
    // The flag is cleared before the hook runs and the depth is already back down, so a posting or
    // request made by the hook itself starts from a clean state.
    if (own && std::exchange(refreshPending, false) && refreshHook())
        refreshHook()();
}
