// The sale window's "P&ost", "Print Receipt", "Revise Sale" and "Open Dra&wer" in the till's window
// registry; each acts on the checkout the asking window holds (SetWindowCheckout).
#pragma once

void RegisterSaleCheckout();
