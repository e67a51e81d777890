// Puts the purchase order window behind the Purchase Orders tabs of the item and supplier windows.
#pragma once

void RegisterPurchaseOrders();
