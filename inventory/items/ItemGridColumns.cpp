// The item window's list columns and their shown forms.
#include "ItemGridColumns.h"

#include "ItemRules.h"
#include "ItemTransactionTypes.h"
#include "Schema.h"
#include "KvelText.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

// Builds column descriptions for the item list and its line lists; no row is read here. A plain
// column names its field, while a derived one lists source fields and a compute function that
// receives their values in the same order, and a display function turns a value into text. These
// functions run after the builder has returned, so they capture copies and not the settings
// reference. The hidden-column lists refer to columns by field name, so a name changed in one
// place must change in the other.
constexpr int ServiceType = 1;
constexpr int StoresVariant = 3;
constexpr int LabelsVariant = 4;

QString f(const char* name)
{
    return QLatin1String(name);
}

using Kvel::tr;

// A quantity of the row, blank for a service item: sources (Type, quantity).
QVariant productQuantity(const QVariantList& v)
{
    // A missing or null type converts to 0 and so counts as a product. Only type 1 gives the
    // invalid variant, which plainNumber turns into an empty text instead of a 0.
    return v.value(0).toInt() == ServiceType ? QVariant() : v.value(1);
}

// Fifteen significant digits drop trailing zeros and binary rounding noise: 2.50 shows as 2.5, and
// 0.1 + 0.2 as 0.3. From 1e15 upward the text switches to exponent form.
QString plainNumber(const QVariant& v)
{
    return v.isValid() ? QString::number(v.toDouble(), 'g', 15) : QString();
}

// Levels 1 and 2 choose the MSRP and wholesale fields; 0 and any other number fall back to the
// regular price, so an unexpected setting still names a real field.
const char* priceField(int level)
{
    switch (level) {
    case 1:
        return KvelItm::MSRPrice;
    case 2:
        return KvelItm::WholesalePrice;
    default:
        return KvelItm::RegularPrice;
    }
}

} // namespace

QList<GridColumn> ItemGridColumns(const ItemGridSettings& s)
{
    // Copied out of the settings because the display function below keeps it after this call has
    // ended.
    const int catLength = s.catLength;
    const QString retailField = f(priceField(s.retailPriceLevel));
    QList<GridColumn> c;
    c << GridColumn { .field = f(KvelItm::Code), .caption = tr("Item Code"), .width = 110,
        .summary = FooterSummary::Count,
        .display = [catLength](const QVariant& v) { return FormatItemCode(v.toString(), catLength).trimmed(); } };
    c << GridColumn { .field = f(KvelItm::Barcode), .caption = tr("Barcode"), .width = 80, .summary = FooterSummary::Count };
    c << GridColumn { .field = f(KvelItm::Description1), .caption = tr("Description #1"), .width = 220 };
    c << GridColumn { .field = f(KvelItm::Description2), .caption = tr("Description #2"), .width = 220 };
    // The type comes first in the sources because productQuantity tests position 0 and returns
    // position 1. The column is computed, so filterField names the stored quantity for filtering.
    c << GridColumn { .field = f(KvelItm::QtyOnHand), .caption = tr("On Hand"), .type = FieldType::Double, .width = 70,
        .summary = FooterSummary::Sum, .sourceFields = { f(KvelItm::Type), f(KvelItm::QtyOnHand) },
        .compute = productQuantity, .filterField = f(KvelItm::QtyOnHand), .display = plainNumber };
    // Available is worked out per row from four sources, read by position: type, on hand,
    // reserved, ordered. A service returns before the calculation, so it shows blank and not a
    // quantity of 0.
    c << GridColumn { .field = QStringLiteral("Available"), .caption = tr("Available"), .type = FieldType::Double,
        .width = 70,
        .sourceFields = { f(KvelItm::Type), f(KvelItm::QtyOnHand), f(KvelItm::QtyLayAway), f(KvelItm::QtyOrdered) },
        .compute =
            [](const QVariantList& v) -> QVariant {
            if (v.value(0).toInt() == ServiceType)
                return {};
            return AvailableQuantity(v.value(1).toDouble(), v.value(2).toDouble(), v.value(3).toDouble());
        },
        .display = plainNumber };
    c << GridColumn { .field = f(KvelItm::QtyCounted), .caption = tr("Phy. Qty."), .type = FieldType::Double,
        .width = 70, .sourceFields = { f(KvelItm::Type), f(KvelItm::QtyCounted) }, .compute = productQuantity,
        .filterField = f(KvelItm::QtyCounted), .display = plainNumber };
    // This order must match the price captions: caption 0 belongs to the regular price, 1 to the
    // MSRP and 2 to the wholesale price. It is also the numbering priceField uses for the levels.
    const char* prices[] = { KvelItm::RegularPrice, KvelItm::MSRPrice, KvelItm::WholesalePrice };
    for (int i = 0; i < 3; ++i)
        c << GridColumn { .field = f(prices[i]), .caption = s.priceCaptions.value(i), .type = FieldType::Currency,
            .width = 80 };
    // Repeats one of the three prices above under a name of its own, so both columns can stand in
    // the list together. With level 2 it reads and filters on the wholesale price.
    c << GridColumn { .field = QStringLiteral("RetailPrice"), .caption = tr("Retail Price"),
        .type = FieldType::Currency, .width = 90, .sourceFields = { retailField },
        .compute = [](const QVariantList& v) { return v.value(0); }, .filterField = retailField,
        .display = [](const QVariant& v) -> QString {
            // The English locale is fixed so that the text does not follow the machine's regional
            // settings: 1234.5 shows as $1,234.50. A missing price stays blank and is not shown as
            // $0.00.
            return v.isValid() ? QLatin1Char('$') + QLocale(QLocale::English).toString(v.value<Currency>().toDouble(), 'f', 2)
                               : QString();
        } };
    c << GridColumn { .field = f(KvelItm::SalePrice), .caption = tr("Sale Price"), .type = FieldType::Currency, .width = 80 };
    c << GridColumn { .field = f(KvelItm::QtyLayAway), .caption = tr("Qty Reserved"), .type = FieldType::Double, .width = 70 };
    c << GridColumn { .field = f(KvelItm::ItemUnit), .caption = tr("Item Unit"), .width = 50 };
    c << GridColumn { .field = f(KvelItm::Location), .caption = tr("Location"), .width = 50 };
    c << GridColumn { .field = f(KvelItm::Oversell), .caption = tr("Oversell"), .type = FieldType::Boolean, .width = 50 };
    c << GridColumn { .field = f(KvelItm::MaxDiscount), .caption = tr("Max Discount"), .type = FieldType::Double, .width = 60 };
    // Shows a word for the stored number, with anything but 1 counted as a product. The filter
    // still works on the number, not on the translated word.
    c << GridColumn { .field = f(KvelItm::Type), .caption = tr("Type"), .width = 60, .sourceFields = { f(KvelItm::Type) },
        .compute = [](const QVariantList& v) -> QVariant {
            return v.value(0).toInt() == ServiceType ? tr("Service") : tr("Product");
        },
        .filterField = f(KvelItm::Type) };
    c << GridColumn { .field = f(KvelItm::QtyOrdered), .caption = tr("Qty Ordered"), .type = FieldType::Double, .width = 70 };
    c << GridColumn { .field = f(KvelItm::Commission), .caption = tr("Commission"), .type = FieldType::Boolean, .width = 50 };
    c << GridColumn { .field = f(KvelItm::GSTTaxable), .caption = tr("GST Txble"), .type = FieldType::Boolean, .width = 50 };
    c << GridColumn { .field = f(KvelItm::PSTTaxable), .caption = tr("PST Txble"), .type = FieldType::Boolean, .width = 50 };
    c << GridColumn { .field = f(KvelItm::Active), .caption = tr("Active"), .type = FieldType::Boolean, .width = 50 };
    c << GridColumn { .field = f(KvelItm::Weight), .caption = tr("Weight"), .type = FieldType::Double, .width = 60 };
    // Field numbers start at 1 but captions at 0, so field 1 takes caption 0. A caption list that
    // is too short gives empty captions, since value() tolerates an index out of range.
    for (int n = 1; n <= AddDescriptionCount; ++n)
        c << GridColumn { .field = KvelItm::AddDescription(n), .caption = s.descriptionCaptions.value(n - 1), .width = 120 };
    // Without the right to see the cost the column still exists, but it has no sources and always
    // computes a blank. The set of columns therefore does not depend on this right.
    if (s.recentCostValues)
        c << GridColumn { .field = f(KvelItm::RecentCost), .caption = tr("Recent Cost"), .type = FieldType::Currency,
            .width = 80 };
    else
        c << GridColumn { .field = f(KvelItm::RecentCost), .caption = tr("Recent Cost"), .type = FieldType::Currency,
            .width = 80, .sourceFields = {}, .compute = [](const QVariantList&) { return QVariant(); } };
    c << GridColumn { .field = f(KvelItm::Supplier), .caption = tr("Supplier"), .width = 80 };
    if (s.variant == StoresVariant)
        c << GridColumn { .field = f(KvelItm::StoreNo), .caption = tr("Store No"), .type = FieldType::Int16, .width = 50 };
    return c;
}

QStringList ItemGridHiddenColumns()
{
    // Leaves the item code, first description, on hand, available and retail price columns in
    // view. The store number is named in every variant, although its column exists only in variant
    // 3.
    QStringList hidden { f(KvelItm::Barcode), f(KvelItm::Description2), f(KvelItm::QtyCounted), f(KvelItm::RegularPrice),
        f(KvelItm::MSRPrice), f(KvelItm::WholesalePrice), f(KvelItm::SalePrice), f(KvelItm::QtyLayAway),
        f(KvelItm::ItemUnit), f(KvelItm::Location), f(KvelItm::Oversell), f(KvelItm::MaxDiscount), f(KvelItm::Type),
        f(KvelItm::QtyOrdered), f(KvelItm::Commission), f(KvelItm::GSTTaxable), f(KvelItm::PSTTaxable),
        f(KvelItm::Active), f(KvelItm::Weight), f(KvelItm::RecentCost), f(KvelItm::Supplier), f(KvelItm::StoreNo) };
    for (int n = 1; n <= AddDescriptionCount; ++n)
        hidden << KvelItm::AddDescription(n);
    return hidden;
}

QStringList ItemGridForcedHidden(int variant)
{
    // These names must equal the field names given to the two columns in ItemGridColumns,
    // including the literal Available, which has no schema constant.
    if (variant == LabelsVariant)
        return { f(KvelItm::QtyOnHand), QStringLiteral("Available") };
    return {};
}

// Only the supplier caption depends on the variant; the field behind it stays the same. The type
// is shown by name but filtered by its stored number.
QList<GridColumn> ItemTransactionColumns(int variant)
{
    return {
        { .field = f(KvelItr::Date), .caption = tr("Date"), .type = FieldType::Date, .width = 80 },
        { .field = f(KvelItr::Type), .caption = tr("Type"), .width = 90, .sourceFields = { f(KvelItr::Type) },
            .compute = [](const QVariantList& v) -> QVariant { return ItemTransactionTypeName(v.value(0).toInt()); },
            .filterField = f(KvelItr::Type) },
        { .field = f(KvelItr::Reference), .caption = tr("Reference"), .width = 90 },
        { .field = f(KvelItr::Quantity), .caption = tr("Quantity"), .type = FieldType::Double, .width = 70 },
        { .field = f(KvelItr::Price), .caption = tr("Price"), .type = FieldType::Currency, .width = 80 },
        { .field = f(KvelItr::Amount), .caption = tr("Amount"), .type = FieldType::Currency, .width = 80 },
        { .field = f(KvelItr::Supplier), .caption = variant == StoresVariant ? tr("Supp./Store") : tr("Supplier"),
            .width = 80 },
        { .field = f(KvelItr::SuppName), .caption = tr("Name"), .width = 160 },
        { .field = f(KvelItr::UserName), .caption = tr("User Name"), .width = 90 },
    };
}

QList<GridColumn> ItemLayawayColumns()
{
    return {
        { .field = f(KvelLyd::ControlNo), .caption = tr("Control No"), .type = FieldType::Int32, .width = 80 },
        { .field = f(KvelLyd::Description), .caption = tr("Description"), .width = 180 },
        { .field = f(KvelLyd::Quantity), .caption = tr("Quantity"), .type = FieldType::Double, .width = 70 },
        { .field = f(KvelLyd::Price), .caption = tr("Price"), .type = FieldType::Currency, .width = 80 },
        { .field = f(KvelLyd::Completed), .caption = tr("Completed"), .type = FieldType::Boolean, .width = 70 },
    };
}

QList<GridColumn> ItemOrderColumns()
{
    // The order number is a Double here, the same type that purchaseOrderExists takes for its
    // lookup.
    return {
        { .field = f(KvelPod::PONumber), .caption = tr("PO Number"), .type = FieldType::Double, .width = 80 },
        { .field = f(KvelPod::Description), .caption = tr("Description"), .width = 180 },
        { .field = f(KvelPod::Quantity), .caption = tr("Quantity"), .type = FieldType::Double, .width = 70 },
        { .field = f(KvelPod::Price), .caption = tr("Price"), .type = FieldType::Currency, .width = 80 },
        { .field = f(KvelPod::Amount), .caption = tr("Amount"), .type = FieldType::Currency, .width = 80 },
    };
}
