// The audit tracker's event codes and their fixed English texts (stored as they are, never
// translated). A code whose text ends with a blank takes the caller's extra text right after it (the
// posting engine passes the movement's reference, quantity and price there).
#pragma once

#include <QString>
#include <span>

namespace TrackerEvent {
inline constexpr int TrackerCreated = 0;
inline constexpr int TrackerActivated = 1;
inline constexpr int TrackerDeactivated = 2;
inline constexpr int ClientAdded = 201;
inline constexpr int ClientModified = 202;
inline constexpr int ClientDeleted = 203;
inline constexpr int ClientRenamed = 212;
inline constexpr int ClientPointsInitialized = 250;
inline constexpr int SupplierAdded = 301;
inline constexpr int SupplierModified = 302;
inline constexpr int SupplierDeleted = 303;
inline constexpr int SupplierRenamed = 312;
inline constexpr int ItemAdded = 401;
inline constexpr int ItemModified = 402;
inline constexpr int ItemDeleted = 403;
inline constexpr int CategoryAdded = 404;
inline constexpr int CategoryModified = 405;
inline constexpr int CategoryDeleted = 406;
inline constexpr int DescriptionAdded = 407;
inline constexpr int DescriptionModified = 408;
inline constexpr int DescriptionDeleted = 409;
inline constexpr int ItemPurchaseAdded = 411;
inline constexpr int ItemPurchaseRemoved = 416;
inline constexpr int ItemShipmentAdded = 421;
inline constexpr int ItemShipmentRemoved = 426;
inline constexpr int ItemAdjustmentAdded = 431;
inline constexpr int ItemPhyInventoryAdded = 441;
inline constexpr int SaleCreated = 501;
inline constexpr int SaleModified = 502;
inline constexpr int SaleDeleted = 503;
inline constexpr int SalePrinted = 506;
inline constexpr int SaleReprinted = 507;
inline constexpr int SaleModifiedByProcessing = 522;
inline constexpr int SaleDeletedByProcessing = 523;
inline constexpr int PurchaseOrderCreated = 601;
inline constexpr int PurchaseOrderModified = 602;
inline constexpr int PurchaseOrderDeleted = 603;
inline constexpr int PurchaseOrderPrinted = 604;
inline constexpr int PurchaseOrderPosted = 605;
inline constexpr int RepairCreated = 701;
inline constexpr int RepairModified = 702;
inline constexpr int RepairDeleted = 703;
inline constexpr int RepairPosted = 705;
inline constexpr int LayawayCreated = 801;
inline constexpr int LayawayModified = 802;
inline constexpr int LayawayDeleted = 803;
inline constexpr int LayawayCancelled = 804;
inline constexpr int CreditNoteCreated = 811;
inline constexpr int CreditNoteModified = 812;
inline constexpr int CreditNoteDeleted = 813;
} // namespace TrackerEvent

struct TrackerEventDef {
    int code = 0;
    const char* text = "";
    bool takesExtra = false; // the text ends with a blank and the extra text follows it
};

// Every event, by code.
std::span<const TrackerEventDef> TrackerEvents();

// The description stored for an event: its text, followed by extra for the codes that take it; an
// empty text for a code that is no event.
QString TrackerEventText(int code, const QString& extra);
