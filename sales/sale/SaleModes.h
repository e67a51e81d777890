// The sale screen's modes without a window: what the screen shows and lets the cashier use in each state,
// the tool buttons the active user's rights allow, the header of a posted sale as the view shows it, and
// "Clear Screen".
//
// Mode rules:
//  (1) entry mode comes from a new sale, a repair pickup or a revised sale; view mode only shows a
//      posted sale and never goes back to entry in the same window;
//  (2) "Revise Sale" is offered in view mode only, to the user named exactly "Administrator", for a
//      plain sale (TransType 0), and never in a modal view;
//  (3) a shown sale is what was posted: its totals, deposit, balance and payments come from the sale's
//      own record, never from today's state of its layaway;
//  (4) the store number is shown in variant 3 only.
#pragma once

#include "Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <functional>

class SaleModel;
struct SaleSettings;
struct SaleLine;
class Table;

enum class SaleScreenState { Built, NewSale, RepairPickup, RevisedSale, View };

// What the sale screen shows (Visible) and lets the cashier use (Enabled) in a state.
struct SaleScreenShown {
    bool entryMode = false;
    bool clearVisible = true, postVisible = true; // "Clear Screen", "Post and print Sale"
    bool printVisible = true, printEnabled = true; // "Print Receipt"
    bool editVisible = false; // "Revise Sale"
    bool itemButtonAllowed = true; // "&Item" (still subject to the user's rights)
    bool numbersVisible = false; // date, transaction number and day number in the header
    bool totalsEnabled = true; // the sub-total and "Total" boxes
    bool storeNoVisible = false; // "Store No:"
    bool sectionsEnabled = true; // client, layaway, repair, payment, currency, discount, change boxes
    bool linesEditable = true; // appending, deleting and inserting lines, the new-item row
    bool navigatorEnabled = true; // the lines navigator's insert, delete, post and cancel
    bool layawayNoLookupVisible = true; // the open layaways' choice (the view shows the number)
    bool repairNoLookupVisible = true; // the open repairs' choice; else the plain repair number
    bool modal = false; // the view is shown modally when the main window is no MDI frame
};

// The one policy of the modes: what is shown and enabled for a state, the active user ("User Name"
// setting), the shown sale's TransType (view only), the program variant and whether the window is an
// MDI child.
SaleScreenShown SaleScreenPolicy(SaleScreenState state, const QString& userName, int transType, int variant,
    bool mdiChild = true);

// The tool buttons the active user's rights allow (the current row of the users table).
struct ToolButtonRights {
    bool newItem = false; // "New Item": right ItmAdd
    bool item = false; // "&Item": right ItmFile
    bool drawer = false; // "Open Dra&wer": right OpenDrawer
};
ToolButtonRights ApplyToolButtonRights(Table& usrFile);

// The header of a posted sale as the view shows it.
struct PostedSaleHeader {
    QString salesPerson, receiptNo, dayReceiptNo, storeNo, telephone;
    QDate transDate;
    int transType = 0;
    Currency subTotal, totalGST, totalPST, orderTotal, depositGST, depositPST;
    QString gstRateLabel, pstRateLabel; // "5%"; empty for a rate of 0
    bool layaway = false, existingLayaway = false;
    QString layawayNo;
    Currency deposit, totalDeposit, balance;
    std::array<QString, 3> creditNoRec;
    QString creditNoGiven;
    QString repairNo, repairDescription;
    bool repGSTTaxable = false, repPSTTaxable = false;
    Currency repairPrice, repairCost;
    std::array<int, 3> paymentType = { 0, 0, 0 };
    std::array<Currency, 3> amount;
    Currency currRate1, currRate2; // 1 when the sale holds 0
    Currency commission, addDiscountAmt;
};

// Reads the sale record salFile stands on.
PostedSaleHeader ReadPostedSale(Table& salFile);

// The lines of a posted sale (receiptNo, storeNo) in line order, as the view shows them: the item code
// in Code and ItemCode, no barcode, the regular price as the list price. Read from the sale lines table
// sldFile (its "By Transaction No" order), which is left without a range.
QList<SaleLine> ReadPostedSaleLines(Table& sldFile, const QString& receiptNo, int storeNo);

// Puts a posted sale's header on the model for the view (EntryMode off, nothing recomputed).
void ShowPostedSaleHeader(SaleModel& sale, const PostedSaleHeader& header);

// "Clear Screen" and the end of every posting: the sales person's log-in (1 accepted), then a new sale.
// False when the log-in was refused: the window is to close, the unposted sale dropped unasked.
bool BtnClearClick(SaleModel& sale, const std::function<int()>& saleLogin);

// The pickup sale of a completed repair on a freshly created screen: the open repair RepairNo of store 0
// preset (price, cost, taxes, client, description), entry mode, the sales person of the log-in. A repair
// that is no open one: "Can not locate the Repair" is told and false answered (the window is to close).
bool StartRepairSale(SaleModel& sale, const QString& repairNo);

// The sale screen is being created: when SaleLoginRequired is set it is cleared and the sales person's
// log-in runs; false when it refused, and no window is to exist.
bool SaleScreenLogin(const std::function<int()>& saleLogin);

// Positions salFile (its "By Transaction No" order) on the sale (receiptNo, storeNo); false when there
// is no such sale.
bool LocatePostedSale(Table& salFile, const QString& receiptNo, int storeNo);

// Copies the sale salFile stands on and its lines onto the model. In view mode the lines are those
// stored with the sale, or for a layaway transaction those of its layaway while it exists, with the
// picture of each line's item; the totals, deposit and balance are the sale record's. In entry mode (a
// revision) each line passes through the line rules (SaleModel::AppendRevisedLine).
void LoadPostedSale(SaleModel& sale, Table& salFile, Table& sldFile);

// A posted sale in view mode: what the screen then shows, and its caption.
struct ShownPostedSale {
    SaleScreenShown shown;
    QString caption; // "Receipt # - " and the receipt number
    PostedSaleHeader header;
};

// Puts the screen in view mode for the sale salFile stands on (rule 3): EntryMode off, the sale loaded,
// nothing recomputed. userName is the active user ("User Name" setting).
ShownPostedSale ShowPostedSale(SaleModel& sale, Table& salFile, Table& sldFile, const QString& userName,
    int variant, bool mdiChild = true);

// The caption of the window showing a posted sale.
QString PostedSaleCaption(const QString& receiptNo);

// A new sale; with revise, the sale salFile stands on is then loaded for re-entry (RevisingSale set,
// the sales person the one of the log-in, the date and numbers those of the posted sale). Always true.
bool StartNewSale(SaleModel& sale, bool revise = false, Table* salFile = nullptr, Table* sldFile = nullptr);

// Shows a posted sale: a window already showing it is brought forward (bringForward answers whether
// one was); else the sale is searched in salFile and, when found, showInNewWindow runs with salFile on
// it; else "Can not locate the Sale" is told. False only in that last case.
bool OpenPostedSale(const QString& receiptNo, int storeNo, Table& salFile,
    const std::function<bool(const QString& caption)>& bringForward,
    const std::function<void(Table& salFile)>& showInNewWindow);

// The sale rules' settings from the defaults record (defFile) and the company record (cmpFile), each on
// its one row; a table without a row leaves the defaults of SaleSettings.
SaleSettings ReadSaleSettings(Table& defFile, Table& cmpFile, const QString& userName, const QString& pictureFolder);
