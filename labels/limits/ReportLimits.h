// The limits a report asks for before it runs, and what each limits dialog shows for its kind or mode.
// The dialogs apply these set-ups; reports and label printing keep the values and pass them in.
//
// Limits rules:
//  (1) a dialog answers 'a' (OK), 'b' (View) or 'c' (Print); anything else (Cancel, Escape, the close
//      box) is a null character and means do nothing;
//  (2) a range end still at a default of its kind (15 'Z', 12 'Z', "99999999") stands for "to the last
//      record" (ReportRange.h); anything else typed is a real end;
//  (3) captions here are the English texts of the catalogue; the dialogs translate them.
#pragma once

#include "DateTime.h"

#include <QChar>
#include <QString>
#include <QStringList>

// The choice a limits dialog answers, from the dialog's result.
inline constexpr QChar ChoiceOk = QLatin1Char('a');
inline constexpr QChar ChoiceView = QLatin1Char('b');
inline constexpr QChar ChoicePrint = QLatin1Char('c');
inline constexpr int ModalResultOk = 97;
inline constexpr int ModalResultView = 98;
inline constexpr int ModalResultPrint = 99;
inline constexpr int ModalResultCancel = 2;
// 'a', 'b' or 'c' for the three answering results; a null character for any other.
QChar ChoiceForModalResult(int modalResult);

// The range ends a dialog starts from.
QString DefaultTextEnd();      // 15 'Z': codes and names
QString DefaultSupplierEnd();  // 12 'Z': the supplier transaction report's end
QString DefaultNumberEnd();    // "99999999": repair and credit-note numbers
QString StoreRangeEnd();       // "99": the end offered when items are sorted by store
bool IsDefaultRangeEnd(const QString& end);

// The item table's index whose first key is the store number.
inline constexpr char ItemStoreSortOrder[] = "By Store";

// One key range of any table (TPrintDialog10).
struct ReportKeyRange {
    QString Start;
    QString End;
};

// The item limits (TItemPrintDialog01). A report keeps one for the program's run and passes it to the
// dialog at every run; the dialog starts its check boxes from the fields marked "in" and writes every
// field back. The starting values are those of a first run.
struct ItemLimits {
    // In and out.
    bool AllSubcategories = true;
    bool AllLocations = true;
    bool AllSuppliers = true;
    bool IncludeZeroQty = true;
    bool Detailed = true;  // the fourth box: additional descriptions, or different quantities only
    bool IncludeNonActive = false;
    // Out: the dialog starts these afresh at every run.
    QString Start;
    QString End = DefaultTextEnd();
    QString SubCategory;
    QString Location;
    QString Supplier;
    QString Category1;
    QString Category2;
    int StoreNo = 0;
    bool AllStores = true;
    bool AllStoresWithHeadOffice = false;
    bool PrintBarcodes = false;
};

// The supplier transaction limits (TVendorPrintDialog02): the code range in and out, the date range
// out (0 for a date left empty).
struct SupplierLimits {
    QString Start;
    QString End;
    TDateTime StartDate = 0;
    TDateTime EndDate = 0;
};

// What TPrintDialog10 shows for a report kind. Kinds k, k + 10 and k + 20 share a caption (2 clients,
// 3 suppliers, 4 items, 5 categories, 6 descriptions, 7 repairs, 8 credit notes); below 11 the report
// is viewed or printed, 11 to 19 answer OK, 21 to 30 print only.
struct PrintDialog10Setup {
    bool viewButton = false;
    bool printButton = false;
    bool okButton = false;
    const char* groupCaption = nullptr;
    QString end;
};
PrintDialog10Setup PrintDialog10SetupFor(int kind);

// What TItemPrintDialog01 shows for a mode (1 item list, 2 worksheet and price list, 3 and 5 kept for
// other reports, 9 item labels) and a program variant (the store group only in variant 3).
struct ItemPrintDialogSetup {
    bool viewButton = false;
    bool printButton = false;
    bool okButton = false;
    bool printBarcodesBox = false;
    const char* detailedCaption = nullptr;  // nullptr: the fourth box is hidden
    bool storeGroup = false;
    bool storeSortOrder = false;  // "By Store" is offered in the sort order list
    int heightAt96Dpi = 0;
};
ItemPrintDialogSetup ItemPrintDialogSetupFor(int mode, int variant);
// The sort orders the item dialog offers out of the item table's indexes.
QStringList ItemSortOrders(const QStringList& indexNames, const ItemPrintDialogSetup& setup);
// The End an item sort order starts with: "99" for the store order, else 15 'Z'.
QString ItemRangeEndFor(const QString& indexName);

// The supplier dialog's End box: the End passed in, or 12 'Z' when it is empty.
QString SupplierDialogEnd(const QString& end);

// TPrintDialog00's height at 96 dots per inch: 90 without a title, more with one.
int PrintDialog00HeightAt96Dpi(const QString& title);
