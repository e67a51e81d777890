// A purchase order to a supplier, without windows: its header, its lines in a memory table, the save
// and the delete against the order tables (keeping the supplier's open orders and the items' quantities
// on order in step), the order files, the imports and the label queue. The window TPOForm is a view
// over it.
//
// Order rules:
//  (1) a line holds an item code, a description, a whole quantity and a unit price; its amount is
//      DollarValue(price x quantity). When its code changes the item (code, order's store) gives the
//      description, the recent cost as price and quantity 1, or all three are emptied;
//  (2) every line is saved with the order's store, so that an order of any store reloads whole and a
//      second save takes out what the first wrote;
//  (3) a save is one transaction: the stored version of the order is taken out (header, lines, the
//      supplier's open orders, the items' quantities on order), a new order takes the next free number
//      of its store from the defaults record, and the header, the lines (empty ones too), the open
//      orders, the quantities on order and the tracker row are written. Any failure leaves nothing of
//      the save, keeps the lines and leaves the order marked changed;
//  (4) the save compares the stored order with the version loaded or last saved here: an order
//      received, changed or deleted meanwhile asks whether to write over it; No writes nothing;
//  (5) a delete is one transaction with its tracker row;
//  (6) without the right to change orders an existing order is read only: no line, header or import
//      changes it (a new order can always be changed and saved);
//  (7) without the right to return goods a line cannot hold a negative quantity.
#pragma once

#include "Currency.h"
#include "LineEntryTable.h"
#include "Table.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class TData;
class PortableLink;
struct PortableClock;

// The fields of the order's lines.
namespace OrderLineFields {
inline constexpr char RecID[] = "RecID";
inline constexpr char OrderNo[] = "OrderNo";
inline constexpr char Code[] = "Code";
inline constexpr char Description[] = "Description";
inline constexpr char Quantity[] = "Quantity";
inline constexpr char Price[] = "Price";
inline constexpr char Amount[] = "Amount";
inline constexpr char ItemCode[] = "ItemCode";
inline constexpr char Barcode[] = "Barcode";
inline constexpr char Picture[] = "Picture";
inline constexpr char Remarks[] = "Remarks";
}  // namespace OrderLineFields

// The supplier as the header shows it.
struct OrderSupplier {
    QString name;
    QStringList address;  // five lines: address 1 and 2, city, province, postal code
    QString telephone;
    QString telExt;
    QString fax;
    QString remarks;
};

// The rights of the active user over orders.
struct OrderRights {
    bool modify = false;      // change and save an existing order
    bool remove = false;      // delete an order
    bool print = false;       // print the order
    bool items = false;       // open the item window
    bool suppliers = false;   // open the supplier window
    bool labels = false;      // queue labels
    bool costPost = false;    // receive at cost prices; see prices and amounts
    bool retailPost = false;  // receive at retail prices
    bool returns = false;     // negative quantities
};

enum class OrderSaveResult { Saved, Declined, Failed };

class PurchaseOrder : public QObject {
    Q_OBJECT
public:
    explicit PurchaseOrder(TData& data, QObject* parent = nullptr);
    ~PurchaseOrder() override;

    Table& DetFile() { return m_entry.lines(); }
    Table& ItmLook() { return m_entry.items(); }
    Table& ItmLookByBarcode() { return m_entry.itemsByBarcode(); }
    Table& VenLook() { return *m_suppliers; }
    Table& PolFile() { return *m_orderLines; }

    // The header, as the boxes hold it.
    QString orderNo;
    int storeNo = 0;
    QDate date;
    QDate delivery;
    QString notes;
    bool specialOrder = false;
    QString userName;
    QDateTime dateModified;
    QString supplierCode() const { return m_supplierCode; }
    const OrderSupplier& supplier() const { return m_supplier; }

    bool NewOrder() const { return m_newOrder; }
    bool Modified() const { return m_modified; }
    // The date, delivery or supplier box was left with a changed value.
    void HeaderChanged() { m_modified = true; }
    // "Purchase Order N" or "New Purchase Order", translated.
    QString caption() const;
    // The order number as a number (0 for a new order).
    double number() const;

    OrderRights rights() const;
    // The lines, header and imports can change the order (rule 6).
    bool editable() const;

    // Shows the current row of orders (a row in insert state is a new order) and reads its lines.
    void LoadOrder(Table& orders);
    // Finds (number, store) and loads it; false when there is no such order.
    bool LoadOrder(double number, int store);

    // The supplier box changed: the supplier found by its code, or the box emptied when none.
    void ShowSupplier(const QString& code);

    // The defaults record's retail price level: 1 MSRP, 2 wholesale, else regular; and its field.
    QString retailPriceField() const;

    // Hooks the window sets: quickEntryAt opens the quick item entry under the cell with the code typed
    // and answers the code entered; quickEntryForCode the same as a dialog for a code read from a file;
    // chooseOpenFile and chooseSaveFile the order-file dialogs (folder, filter, default extension);
    // onBeep the beep of an unknown code; pause the wait after the data terminal's transfer.
    std::function<std::optional<QString>(const QString& code)> quickEntryAt;
    std::function<std::optional<QString>(const QString& code)> quickEntryForCode;
    std::function<std::optional<QString>(const QString& folder, const QString& filter, const QString& extension)>
        chooseOpenFile;
    std::function<std::optional<QString>(const QString& folder, const QString& filter, const QString& extension)>
        chooseSaveFile;
    std::function<void()> onBeep;
    std::function<void(int ms)> pause;
    // Shown while a save or an import runs ("Please wait..." and what runs); hidden with an empty text.
    std::function<void(const QString& text)> showProgress;
    // Asks the open windows to read their lists again (after a save, a delete or a new item).
    std::function<void()> refreshWindows;

    // Entering the grid of an order without lines appends one.
    void EnterLines();
    // The line's code changed (the line in edit or insert state): rule 1.
    void FillLineFromItem(const QString& code);
    // A typed code the list does not hold: the beep and the question; Yes opens the quick entry. The
    // code to put in the line, or "" when declined.
    QString AddUnknownCode(const QString& code);
    // "Add" of the item code editor; the code entered goes into the current line.
    std::optional<QString> AddNewItem(const QString& text);
    // Quantity and price can be focused: the current line's item is found.
    bool LineFocusable() const;
    // The item and supplier lists read again, and the lines' item fields with them.
    void RefreshLists();

    qint64 quantitySum() const;
    Currency amountSum() const;

    // "Save Purchase Order": the question (unless confirmed), then rules 3 and 4.
    OrderSaveResult Save(bool confirmed = false);
    // "Delete Purchase Order": the question, then rule 5. True when deleted (the window closes).
    bool Delete();

    // The order file: one line per line, code TAB quantity TAB CR LF, in the Windows code page.
    static QByteArray OrderFileBytes(const QList<std::pair<QString, qint64>>& lines);
    // The lines of an order file's text: the code before the first TAB (the whole line without one) and
    // the leading whole number after it (0 when none); an empty text gives one empty line.
    static QList<std::pair<QString, int>> ParseOrderFile(const QList<QString>& lines);
    // Export: the save dialog, then the file written whole or not at all. True when written.
    bool ExportOrderFile();
    bool WriteOrderFile(const QString& fileName);
    // Import: the open dialog, then the file's lines added after those present. The lines added.
    int ImportOrderFile();
    int ReadOrderFile(const QString& fileName);

    // The purchase line file and the data terminal (PurchaseLines.h, as the receiving window reads them).
    int ImportLineFile(const QString& fileName, bool byBarcode);
    int ImportFromTerminal(bool byBarcode, PortableLink& link, const PortableClock& clock);
    int ImportFromTerminal(bool byBarcode);

    // One label row per unit of each line with an item and a positive quantity, in one transaction.
    void QueueLabels(Table& labelQueue) const;

    // Every close: while changed, "has not been saved" asks to save. True to close (not after a failed
    // save).
    bool CloseQuestion();
    // Before the receiving window opens: the save without its question.
    OrderSaveResult SaveForPosting() { return Save(true); }

private:
    void lookUpLine(Table& lines) const;
    void beforePost(Table& lines);
    void appendLine(const QString& code, int quantity);
    void writeOrder(const std::optional<QString>& seen);
    QString storedVersion();
    bool askYesNo(const QString& caption, const QString& text) const;
    void progress(const QString& text) const;

    TData& m_data;
    LineEntryTable m_entry;  // the lines, and the item list by code and by barcode
    std::unique_ptr<Table> m_suppliers;
    std::unique_ptr<Table> m_orderLines;
    std::unique_ptr<Table> m_orders;
    QString m_supplierCode;
    OrderSupplier m_supplier;
    QString m_loadedVersion;  // the stored order as loaded or last saved ("" for a new order)
    // What a save in progress wrote, taken over once it is committed.
    QString m_pendingVersion;
    QString m_pendingNumber;
    QString m_pendingUser;
    QDateTime m_pendingModified;
    bool m_newOrder = true;
    bool m_modified = false;
    bool m_loading = false;
};
