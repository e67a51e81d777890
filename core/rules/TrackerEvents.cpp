// The tracker's event list.
#include "TrackerEvents.h"

#include <algorithm>

namespace {

using namespace TrackerEvent;

// Turns event codes into fixed English texts through one constant table. TrackerEventText searches
// it for a code and adds the caller's extra where the row allows it, while TrackerEvents hands out
// the same table as a read-only view. A row's text ends with a blank exactly when takesExtra is
// set, because the extra is joined on with no separator of its own. A new event needs both its
// constant and a row here, or its description comes out empty.
constexpr TrackerEventDef Events[] = {
    { .code = TrackerCreated, .text = "Tracker is created." },
    { .code = TrackerActivated, .text = "Tracker is activated." },
    { .code = TrackerDeactivated, .text = "Tracker is deactivated." },
    { .code = ClientAdded, .text = "Client is added." },
    { .code = ClientModified, .text = "Client is modified." },
    { .code = ClientDeleted, .text = "Client is deleted." },
    { .code = ClientRenamed, .text = "Client is renamed." },
    { .code = ClientPointsInitialized, .text = "Client Points initialized. ", .takesExtra = true },
    { .code = SupplierAdded, .text = "Supplier is added." },
    { .code = SupplierModified, .text = "Supplier is modified." },
    { .code = SupplierDeleted, .text = "Supplier is deleted." },
    { .code = SupplierRenamed, .text = "Supplier is renamed." },
    { .code = ItemAdded, .text = "Item is added." },
    { .code = ItemModified, .text = "Item is modified." },
    { .code = ItemDeleted, .text = "Item is deleted." },
    { .code = CategoryAdded, .text = "Category is added." },
    { .code = CategoryModified, .text = "Category is modified." },
    { .code = CategoryDeleted, .text = "Category is deleted." },
    { .code = DescriptionAdded, .text = "Description is added." },
    { .code = DescriptionModified, .text = "Description is modified." },
    { .code = DescriptionDeleted, .text = "Description is deleted." },
    { .code = ItemPurchaseAdded, .text = "Item Purchase is added. ", .takesExtra = true },
    { .code = ItemPurchaseRemoved, .text = "Item Purchase is removed. ", .takesExtra = true },
    { .code = ItemShipmentAdded, .text = "Item Shipment is added. ", .takesExtra = true },
    { .code = ItemShipmentRemoved, .text = "Item Shipment is removed. ", .takesExtra = true },
    { .code = ItemAdjustmentAdded, .text = "Item Adjustment is added. ", .takesExtra = true },
    { .code = ItemPhyInventoryAdded, .text = "Item Phy. Inventory is added. ", .takesExtra = true },
    { .code = SaleCreated, .text = "Sale is created." },
    { .code = SaleModified, .text = "Sale is modified." },
    { .code = SaleDeleted, .text = "Sale is deleted." },
    { .code = SalePrinted, .text = "Sale is printed." },
    { .code = SaleReprinted, .text = "Sale is reprinted." },
    { .code = SaleModifiedByProcessing, .text = "Sale is modified by processing." },
    { .code = SaleDeletedByProcessing, .text = "Sale is deleted by processing." },
    { .code = PurchaseOrderCreated, .text = "Purchase Order is created." },
    { .code = PurchaseOrderModified, .text = "Purchase Order is modified." },
    { .code = PurchaseOrderDeleted, .text = "Purchase Order is deleted." },
    { .code = PurchaseOrderPrinted, .text = "Purchase Order is printed." },
    { .code = PurchaseOrderPosted, .text = "Purchase Order is posted. ", .takesExtra = true },
    { .code = RepairCreated, .text = "Repair is created." },
    { .code = RepairModified, .text = "Repair is modified." },
    { .code = RepairDeleted, .text = "Repair is deleted." },
    { .code = RepairPosted, .text = "Repair is posted." },
    { .code = LayawayCreated, .text = "Layaway is created." },
    { .code = LayawayModified, .text = "Layaway is modified." },
    { .code = LayawayDeleted, .text = "Layaway is deleted." },
    { .code = LayawayCancelled, .text = "Layaway is cancelled." },
    { .code = CreditNoteCreated, .text = "Credit Note is created." },
    { .code = CreditNoteModified, .text = "Credit Note is modified." },
    { .code = CreditNoteDeleted, .text = "Credit Note is deleted." },
};

} // namespace

// The view points at the constant array itself, so nothing is copied and it stays valid for the
// whole run of the program. The rows come in ascending code order.
std::span<const TrackerEventDef> TrackerEvents()
{
    return Events;
}

// With the extra "A12", code 411 gives "Item Purchase is added. A12", code 401 gives "Item is
// added." and code 999 gives an empty string.
QString TrackerEventText(int code, const QString& extra)
{
    // A plain scan from the top, so the search does not depend on the rows being sorted. The first
    // match wins: a second row with the same code would never be reached.
    const auto* event = std::find_if(
        std::begin(Events), std::end(Events), [code](const TrackerEventDef& e) { return e.code == code; });
    // Must come before event is dereferenced, as end points past the last row. Code 0 is a real
    // event, so an unknown code is told by the iterator and not by a zero.
    if (event == std::end(Events))
        return {};
    const QString text = QString::fromLatin1(event->text);
    // For a code that takes no extra the argument is dropped without notice, so a caller may pass
    // one with any code.
    return event->takesExtra ? text + extra : text;
}
