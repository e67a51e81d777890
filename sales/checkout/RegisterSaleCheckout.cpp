// The sale window's four checkout handlers.
#include "RegisterSaleCheckout.h"

#include "SaleCheckout.h"
#include "SaleWindowLinks.h"

// Ties four sale actions to functions that look up the asking window's checkout at the moment of
// the click, so a window without one does nothing. Revise also needs ShownSale to be set, since
// BtnEditClick takes the stored sale's header by reference.
void RegisterSaleCheckout()
{
    RegisterSaleAction(SaleActionKind::Post, [](QWidget* window) {
        if (SaleCheckout* checkout = WindowCheckout(window))
            checkout->BtnPostClick();
    });
    RegisterSaleAction(SaleActionKind::PrintReceipt, [](QWidget* window) {
        if (SaleCheckout* checkout = WindowCheckout(window))
            checkout->BtnPrintClick();
    });
    RegisterSaleAction(SaleActionKind::Revise, [](QWidget* window) {
        SaleCheckout* checkout = WindowCheckout(window);
        if (checkout && checkout->ShownSale)
            checkout->BtnEditClick(*checkout->ShownSale);
    });
    RegisterSaleAction(SaleActionKind::OpenDrawer, [](QWidget* window) {
        if (SaleCheckout* checkout = WindowCheckout(window))
            checkout->BtnDrawerClick();
    });
}
