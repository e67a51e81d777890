// The registry of the windows the item window opens.
#include "ItemWindowLinks.h"

#include <array>

namespace {

// Holds the callables through which the item window opens other windows, in one set shared by the
// whole program. The Register functions move a maker into its slot, replacing an earlier one, and
// the getters return a copy, which tests false while the slot is empty.
struct Links {
    RemoteInquiryMaker remote;
    TransactionViewerMaker viewer;
    LayawayLocator layaway;
    PurchaseOrderOpener purchaseOrder;
    std::array<TransactionEntryMaker, 4> entries;
};

// Built on first use, so a registration made during static initialisation elsewhere already finds
// it constructed.
Links& links()
{
    static Links l;
    return l;
}

} // namespace

void RegisterRemoteInquiry(RemoteInquiryMaker maker) { links().remote = std::move(maker); }
RemoteInquiryMaker RemoteInquiry() { return links().remote; }
void RegisterTransactionViewer(TransactionViewerMaker maker) { links().viewer = std::move(maker); }
TransactionViewerMaker TransactionViewer() { return links().viewer; }
void RegisterLayawayLocator(LayawayLocator locator) { links().layaway = std::move(locator); }
LayawayLocator LayawayWindow() { return links().layaway; }
void RegisterPurchaseOrderOpener(PurchaseOrderOpener opener) { links().purchaseOrder = std::move(opener); }
PurchaseOrderOpener PurchaseOrderWindow() { return links().purchaseOrder; }

void RegisterTransactionEntry(ItemEntry entry, TransactionEntryMaker maker)
{
    // The enum value is the index: ItemEntry must stay within 0 (Purchase) to 3 (Production).
    links().entries[size_t(entry)] = std::move(maker);
}

TransactionEntryMaker TransactionEntry(ItemEntry entry)
{
    return links().entries[size_t(entry)];
}

void ClearItemWindowLinks()
{
    links() = Links {};
}
