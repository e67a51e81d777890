// Puts the supplier window behind its entry of the main window's File menu.
#pragma once

#include "TVendorForm.h"

#include <functional>

// What the window takes from the program: dbKvel, the variant, the active user's rights and name, the
// tracker, and its links (the label queue LblTmp).
SupplierFileSetup ProgramSupplierFileSetup();
VendorFormLinks ProgramVendorFormLinks();
void RegisterSupplierForm(std::function<SupplierFileSetup()> setup = ProgramSupplierFileSetup,
    std::function<VendorFormLinks()> links = ProgramVendorFormLinks);
