// The list reports as the main menu and the master-file windows run them: each opens its own table on
// the program's database, asks its limits, selects the "Report Printer" (not for one supplier), and
// previews ('b') or prints ('c') the report. A report object is made, run once and freed by its caller.
#pragma once

#include <QString>

class TSupplierList {
public:
    void Execute();
};

class TSupplierDetailReport {
public:
    void Execute();
    // The one supplier of the supplier window, on the printer in use.
    void ExecuteFor(const QString& Code);
};

class TSupplierHistTransactions {
public:
    void Execute();
    void ExecuteFor(const QString& Code);
};

class TCategoryList {
public:
    void Execute();
};

class TDescriptionList {
public:
    void Execute();
};

// The item reports keep their limit choices from one run to the next while the program runs.
class TItemList {
public:
    void Execute();
};

class TItemWorksheet {
public:
    void Execute();
};

class TItemPriceList {
public:
    void Execute();
};

// Puts the eight reports behind their report codes (the main menu and WM_REPORTREQUEST). The one-supplier
// codes run for the "supplierCode" property of the active child window; any other child runs nothing.
void RegisterListReports();
