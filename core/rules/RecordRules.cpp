// The business rules read from their records.
#include "RecordRules.h"

#include "ProgramSettings.h"
#include "Schema.h"
#include "Table.h"

namespace {

// A settings cursor that is closed or holds no record reads as empty fields.
bool onRecord(Table& t)
{
    // The order matters: isEmpty is asked only of a cursor that is open.
    return t.active() && !t.isEmpty();
}

Currency currencyField(Table& t, const QString& name)
{
    // Unlike the settings readers below, this does not test onRecord. The item, sale or layaway
    // cursor must already stand on the record meant.
    return t.fieldByName(name).asCurrency();
}

qint64 integerSetting(Table& settings, const QString& name)
{
    // The 0 for a missing record has a meaning to the callers here: as "RetailPrice" it selects
    // the regular price, and as "CatLength" it means codes without a category part.
    return onRecord(settings) ? settings.fieldByName(name).asInteger() : 0;
}

QString textSetting(Table& settings, const QString& name)
{
    return onRecord(settings) ? settings.fieldByName(name).asString() : QString();
}

} // namespace

TaxRates CompanyTaxRates(Table& company)
{
    // Without a company record both rates are 0 and PST is not charged on GST, so the taxes
    // computed from them come out as 0.
    if (!onRecord(company))
        return {};
    return { .fedTaxRate = company.fieldByName(KvelCmp::FedTaxRate).asFloat(),
        .provTaxRate = company.fieldByName(KvelCmp::ProvTaxRate).asFloat(),
        .gstPstTaxable = company.fieldByName(KvelCmp::GSTPSTTaxable).asBoolean() };
}

Currency SaleGrandTotal(Table& sale)
{
    return SaleGrandTotal(currencyField(sale, KvelSal::SubTotal), currencyField(sale, KvelSal::TotalGST),
        currencyField(sale, KvelSal::TotalPST));
}

Currency LayawayDepositTotal(Table& layaway)
{
    // Deposit1 to Deposit9 go to places 0 to 8 and Deposit0 to the last one, the order SaleTaxes.h
    // gives for the array.
    std::array<Currency, 10> deposits {};
    for (int n = 1; n <= 9; ++n)
        deposits[n - 1] = currencyField(layaway, KvelLay::Deposit(n));
    deposits[9] = currencyField(layaway, KvelLay::Deposit0);
    return LayawayDepositTotal(deposits);
}

Currency ItemRetailPrice(Table& item, Table& defaults)
{
    // The integer level selects the overload on plain values. All three prices are read from the
    // item whichever one is returned.
    return ItemRetailPrice(int(integerSetting(defaults, KvelDef::RetailPrice)),
        { .regularPrice = currencyField(item, KvelItm::RegularPrice),
            .msrPrice = currencyField(item, KvelItm::MSRPrice),
            .wholesalePrice = currencyField(item, KvelItm::WholesalePrice) });
}

Currency AverageLastCost(Table& item)
{
    std::array<double, CostSlots> quantities {};
    std::array<Currency, CostSlots> costs {};
    // Field names count slots from 1 and the arrays from 0, so "LastQty1" lands in quantities[0].
    // Quantity and cost must share an index, since each cost is weighted by the quantity beside
    // it.
    for (int slot = 1; slot <= CostSlots; ++slot) {
        quantities[slot - 1] = item.fieldByName(KvelItm::LastQty(slot)).asFloat();
        costs[slot - 1] = currencyField(item, KvelItm::LastCost(slot));
    }
    return AverageLastCost(quantities, costs);
}

QString FormatItemCode(const QString& code, Table& defaults)
{
    // With no defaults record the length is 0, and the code is filled or cut to 16 characters
    // without a "-".
    return FormatItemCode(code, int(integerSetting(defaults, KvelDef::CatLength)));
}

QString ItemCodeEditMask(Table& defaults)
{
    return ItemCodeEditMask(int(integerSetting(defaults, KvelDef::CatLength)));
}

QString DescriptionLabel(int n, Table& item, Table& defaults)
{
    // The number is checked before it is made into a field name, so no field outside 1 to 12 is
    // looked up.
    if (n < 1 || n > AddDescriptionCount)
        return {};
    return DescriptionLabel(
        textSetting(defaults, KvelDef::Description(n)), item.fieldByName(KvelItm::AddDescription(n)).asString());
}

QString PaymentTypeName(int code, Table& defaults)
{
    // An unknown code, 12 for instance, yields no field name, and the defaults record is then not
    // read.
    const QString field = PaymentTypeField(code);
    return field.isEmpty() ? QString() : textSetting(defaults, field);
}

bool CheckStoreLimit(Table& table, bool allStores, bool includeStoreZero, int storeNo)
{
    // The overload called below makes the same test, but its arguments are evaluated first.
    // Returning here keeps "StoreNo" from being read in the other variants.
    if (ProgramVariant != 3)
        return true;
    return CheckStoreLimit(
        ProgramVariant, int(table.fieldByName(KvelItm::StoreNo).asInteger()), allStores, includeStoreZero, storeNo);
}
