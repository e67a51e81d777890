// The rules on TData's shared cursors.
#include "ProgramRules.h"

#include "TData.h"

namespace {

// The wrappers below reach the shared cursors through here. Q_ASSERT is compiled out of release
// builds, so TData must exist before any of them is called.
TData& data()
{
    TData* d = Data();
    Q_ASSERT(d);
    return *d;
}

} // namespace

void ComputeSaleTaxes(Currency& gst, Currency& pst, bool gstTaxable, Currency gstBase, Currency pstBase,
    Currency linesTotal, Currency discount, Currency extraAmount, bool pstTaxable)
{
    // Two arguments select the overload on plain values, so this is no recursion. Naming the
    // members keeps the neighbouring Currency parameters from being swapped unnoticed; the names
    // must follow the order in which SaleTaxBases declares them.
    const SaleTaxes taxes = ComputeSaleTaxes({ .gstBase = gstBase,
                                                 .pstBase = pstBase,
                                                 .linesTotal = linesTotal,
                                                 .discount = discount,
                                                 .extraAmount = extraAmount,
                                                 .gstTaxable = gstTaxable,
                                                 .pstTaxable = pstTaxable },
        CompanyTaxRates(*data().CmpFile));
    gst = taxes.gst;
    pst = taxes.pst;
}

void ComputeDiscountedTaxes(Currency& linesTotal, Currency& extraAmount, Currency& gst, Currency& pst,
    Currency discount, Currency targetTotal, Currency gstBase, Currency pstBase, bool gstTaxable, bool pstTaxable)
{
    // The four reference parameters are input and output: their present values form the sale to be
    // scaled, and they are overwritten once the result is complete. An exception on the way leaves
    // the caller's amounts as they were. For a sale whose total to pay is 0 they get their own
    // values back.
    const SaleTotals result = ComputeDiscountedTaxes(
        { .sale = { .linesTotal = linesTotal, .extraAmount = extraAmount, .gst = gst, .pst = pst },
            .discount = discount,
            .targetTotal = targetTotal,
            .gstBase = gstBase,
            .pstBase = pstBase,
            .gstTaxable = gstTaxable,
            .pstTaxable = pstTaxable },
        CompanyTaxRates(*data().CmpFile));
    linesTotal = result.linesTotal;
    extraAmount = result.extraAmount;
    gst = result.gst;
    pst = result.pst;
}

Currency ItemRetailPrice(Table& item)
{
    // The second argument selects the overload that takes the defaults record; the other short
    // forms below work the same way.
    return ItemRetailPrice(item, *data().DefFile);
}

QString FormatItemCode(const QString& code)
{
    return FormatItemCode(code, *data().DefFile);
}

QString ItemCodeEditMask()
{
    return ItemCodeEditMask(*data().DefFile);
}

QString DescriptionLabel(int n, Table& item)
{
    return DescriptionLabel(n, item, *data().DefFile);
}

QString PaymentTypeName(int code)
{
    return PaymentTypeName(code, *data().DefFile);
}

void ItemMovementSince(const QString& code, int storeNo, double& qty, const QDateTime& after, Currency& amount)
{
    const ItemMovement movement = ItemMovementSince(*data().dbKvel, code, storeNo, after);
    // For an item not found the movement still holds its initial zeros, so both results are
    // overwritten in every case that returns. The itemFound flag is not passed on: a caller sees
    // the same zeros for an item without movement.
    qty = movement.quantity;
    amount = movement.amount;
}

void WriteTrackerEvent(const QString& reference, const QString& extra, int code)
{
    TData& d = data();
    // The braces build the set of cursors for the overload of Tracker.h. The defaults, user and
    // tracker cursors all come from the one TData fetched above.
    WriteTrackerEvent({ .defaults = d.DefFile, .users = d.UsrFile, .tracker = d.VYRTrk }, reference, extra, code);
}
