// The purchase order window behind the order rows of the item and supplier windows.
#include "RegisterPurchaseOrders.h"

#include "ItemWindowLinks.h"
#include "RegisterSupplierForm.h"
#include "TPOForm.h"

void RegisterPurchaseOrders()
{
    RegisterPurchaseOrderOpener([](QWidget* owner, double number, int store) { OpenPurchaseOrder(owner, number, store); });
    SetSupplierOrderOpener([](const QVariant& number) { return OpenPurchaseOrder(nullptr, number.toDouble(), 0); });
}
