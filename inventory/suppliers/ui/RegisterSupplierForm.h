// Puts the supplier window behind its entry of the main window's File menu.
#pragma once

#include "TVendorForm.h"

#include <functional>

// What the window takes from the program: dbKvel, the variant, the active user's rights and name, the
// tracker, and its links (the label queue LblTmp).
SupplierFileSetup ProgramSupplierFileSetup();
VendorFormLinks ProgramVendorFormLinks();
// The transaction details that the program's links open from a row of the Transactions tab; none until
// the entry windows register it.
void SetSupplierTransactionViewer(std::function<void(Table& transactions)> viewer);
// The purchase order window that the program's links open from a row of the Purchase Orders tab; none
// until the order window registers it.
void SetSupplierOrderOpener(std::function<bool(const QVariant& poNumber)> opener);
void RegisterSupplierForm(std::function<SupplierFileSetup()> setup = ProgramSupplierFileSetup,
    std::function<VendorFormLinks()> links = ProgramVendorFormLinks);

// The supplier window brought to the front, or made, on the supplier of that code (the window stays where
// it was when its pending edit keeps it there, or when no supplier has that code). nullptr without a main
// window to hold it.
TVendorForm* ShowSupplierForm(const QString& code);
