// Receiving goods into stock, without windows: the lines of a receipt (typed, read from a line file or
// from the data terminal), the order they are received against, the posting of every line as a
// purchase, the purchases ticket and the label queue. The window TInvPOForm is a view over it.
//
// Receiving rules:
//  (1) a line holds a product (type 0) of store 0, found by its code in the item list; its item fields
//      (item code, barcode, description, retail price, picture, recent cost) are read from the list when
//      the line is stored and whenever the list is refreshed; its quantity and cost can be edited only
//      while its item is found;
//  (2) the cost of a line: in cost mode the line's own cost (taken from the item's recent cost when the
//      code changes); in retail mode the item's recent cost, else its retail price divided by the
//      supplier's price/cost ratio and rounded to cents, else 0 when the ratio is 0;
//  (3) a posting is one database transaction: every line with a quantity posts as a purchase, a line of
//      quantity 0 sets the item's recent cost only; against an order, the received part of each line
//      (at most what the order line holds) comes off the order line, the order's amount, the supplier's
//      open orders and the item's quantity on order, and an order left without lines is removed with
//      what it still holds. Any failure leaves nothing of the posting, keeps the lines and lets the user
//      post again;
//  (4) an order that is gone when the posting starts (received or removed elsewhere) is not touched:
//      the lines post as plain purchases;
//  (5) a posted receipt takes no more lines and asks nothing when it closes; a receipt whose posting
//      failed or was declined stays open;
//  (6) without the right to return goods a line cannot hold a negative quantity, and a line file that
//      holds one is refused whole, naming its line.
#pragma once

#include "Currency.h"
#include "LineEntryTable.h"
#include "Table.h"

#include <QDate>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class TData;
class TRAWPrinter;
class PortableLink;
struct PortableClock;
struct RawPrintSettings;

// The fields of the receipt's lines.
namespace PurchaseLineFields {
inline constexpr char RecID[] = "RecID";
inline constexpr char Code[] = "Code";
inline constexpr char Quantity[] = "Quantity";
inline constexpr char Cost[] = "Cost";
inline constexpr char ItemCode[] = "ItemCode";
inline constexpr char Barcode[] = "Barcode";
inline constexpr char Description[] = "Description";
inline constexpr char Price[] = "Price";
inline constexpr char Picture[] = "Picture";
inline constexpr char RecentCost[] = "RecentCost";
inline constexpr char Amount[] = "Amount";
}  // namespace PurchaseLineFields

// Money as the receipt shows it ("$,0.00;-$,0.00"), rounded to cents, with the program's separators.
QString PurchaseMoneyText(Currency value);

// DollarValue(price / ratio), exactly; 0 for a ratio of 0.
Currency CostFromRetail(Currency price, double ratio);

// How a posting ended.
enum class ReceivingPostResult { Posted, Declined, Failed };

class PurchaseReceiving : public QObject {
    Q_OBJECT
public:
    // The item list and the order cursors are opened at once on data's database; the lines live in a
    // memory table of dbTmp.
    explicit PurchaseReceiving(TData& data, QObject* parent = nullptr);
    ~PurchaseReceiving() override;

    Table& TrnData() { return m_entry.lines(); }
    Table& ItmLook() { return m_entry.items(); }
    Table& ItmLookByBarcode() { return m_entry.itemsByBarcode(); }
    Table& PosFile() { return *m_orders; }
    Table& PolFile() { return *m_orderLines; }

    // The header.
    QDate date = QDate::currentDate();
    QString reference;
    QString supplierCode() const { return m_supplierCode; }
    QString supplierName() const { return m_supplierName; }
    // The supplier box changed: its name, or "" when the box is empty or names no supplier.
    QString ChooseSupplier(const QString& code);
    // The date, reference or supplier box was left with a changed value.
    void HeaderChanged() { m_modified = true; }

    QString SourceOrderNo() const { return m_sourceOrderNo; }
    bool CostMode() const { return m_costMode; }
    bool Modified() const { return m_modified; }
    bool posted() const { return m_posted; }
    // "Enter Purchases (Cost Price)" or "Enter Purchases (Retail Price)", translated.
    QString caption() const;

    // The defaults record's retail price level: 1 MSRP, 2 wholesale, else regular; and its field.
    int retailLevel() const;
    QString retailPriceField() const;

    // The user's rights, read from the active user.
    bool mayOpenItems() const;
    bool mayOpenSuppliers() const;
    bool mayPrintLabels() const;
    bool mayReturn() const;

    // A quantity typed into a line's cell: a whole number within the field, not negative without the right
    // to return goods; anything else is refused with its message and the cell keeps its value. An empty
    // text is 0.
    std::optional<int> TypedQuantity(const QString& text) const;

    // Opened by the purchase orders window: the mode, and the lines of order orderNo of store 0 (its
    // supplier too). An order that is not found leaves the source order empty and no line.
    void SetupFromOrder(const QString& orderNo, bool costMode);

    // Hooks the window sets. quickEntryAt opens the quick item entry under the cell with the code typed
    // and answers the code entered (or nothing); quickEntryForCode does the same as a dialog for a code
    // read from a file; chooseImportFile answers the file chosen in the open dialog starting in folder
    // with the name given; closeOrderWindows closes the order windows that show (order, store) through
    // their own close; onBeep sounds the beep of an unknown code.
    std::function<std::optional<QString>(const QString& code)> quickEntryAt;
    std::function<std::optional<QString>(const QString& code)> quickEntryForCode;
    std::function<std::optional<QString>(const QString& folder, const QString& name)> chooseImportFile;
    std::function<void(const QString& orderNo, int storeNo)> closeOrderWindows;
    std::function<void()> onBeep;
    // How long the data terminal is given after its transfer (40 ms); the tests give their own.
    std::function<void(int ms)> pause;

    // Entering the grid of an empty receipt appends a line, while the receipt can be posted.
    void EnterLines();
    // The line's code changed (typed in the grid): its item fields, and its cost from the item's recent
    // cost. The line must be in edit or insert state.
    void SetLineCode(const QString& code);
    // A typed code the list does not hold: the beep and "<code> - Item does Not exist. Do you wish to
    // add?"; Yes opens the quick entry under the cell. The code to put in the line, or "" when declined.
    QString AddUnknownCode(const QString& code);
    // "Add" of the item code editor: the quick entry with the editor's text; the code entered goes into
    // the current line. The code, or nothing when cancelled.
    std::optional<QString> AddNewItem(const QString& text);
    // Quantity and cost can be focused: the current line's item is found.
    bool LineFocusable() const;
    // WM_REFRESHDATA: the item list read again, and every stored line's item fields with it.
    void RefreshLists();

    // The quantity sum and the amount sum of the lines.
    qint64 quantitySum() const;
    Currency amountSum() const;

    // Appends the lines of a purchase line file (rules of PurchaseLines.h): by barcode a line whose
    // barcode is not found is skipped silently; by item code an unknown code asks, and Yes opens the
    // quick entry. A file that cannot be read, or that holds a return without the right (rule 6), is
    // shown and nothing of it is used. The number of lines appended.
    int ImportLineFile(const QString& fileName, bool byBarcode);
    // The data terminal's transfer on "Com Port", then its file by barcode or item code.
    int ImportFromTerminal(bool byBarcode, PortableLink& link, const PortableClock& clock);
    // The same through the serial port of "Com Port".
    int ImportFromTerminal(bool byBarcode);
    // The text file: the confirmation, the open dialog in exportDir on "PurItem.Txt", the file.
    int ImportFromTextFile(bool byBarcode, const QString& exportDir);
    // The confirmation text of a text-file import.
    static QString TextFileQuestion(bool byBarcode);

    // The posting with its checks, its question and its error message, then the question to print the
    // ticket (printed on printer when answered Yes).
    ReceivingPostResult Post(TRAWPrinter& printer, const RawPrintSettings& settings);

    // The ticket's lines after its heading, for a printer of printerWidth characters.
    QStringList TicketLines(int printerWidth, const QDate& today, const QString& userName) const;
    // Prints the ticket; a printer that refused it is reported with its reason. True when printed.
    bool PrintPurchaseTicket(TRAWPrinter& printer, const RawPrintSettings& settings);

    // One label row per unit of each line with an item and a positive quantity, in one transaction.
    void QueueLabels(Table& labelQueue) const;

    // "Close Window": true to close (at once without lines, else unless "Are You sure to Exit?" is
    // answered No).
    bool ExitQuestion();
    // Every close: an unposted receipt asks to post; true to close (not after a failed or declined
    // posting).
    bool CloseQuestion(TRAWPrinter& printer, const RawPrintSettings& settings);

private:
    void lookUpLine(Table& lines) const;
    void beforePost(Table& lines);
    double priceCostRatio() const;
    void postLines(double ratio);
    void appendLine(const QString& code, int quantity);
    bool askYesNo(const QString& caption, const QString& text) const;
    // "Value out of bounds" and the bounds the quantity was held to: below 0 without the right to return
    // goods, or beyond what the field holds.
    QString quantityBoundsText(bool beyondField) const;

    TData& m_data;
    LineEntryTable m_entry;
    std::unique_ptr<Table> m_orders;
    std::unique_ptr<Table> m_orderLines;
    QString m_supplierCode;
    QString m_supplierName;
    QString m_sourceOrderNo;
    bool m_costMode = false;
    bool m_modified = false;
    bool m_posted = false;
};
