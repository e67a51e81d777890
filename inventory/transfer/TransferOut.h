// The transfer out of items to another store of the chain, without windows: the transfer's lines, the
// item and store lists they are chosen from, the line check, the posting, the ticket, the label queue
// and the questions before the window closes. The window TInvTransaction is a view over it.
//
// Transfer rules:
//  (1) a line holds a product (type 0) of store 0: its code must be found in the item list, or the line
//      is refused with a beep and "<code> - Item does Not exist", and the window restarts the line;
//  (2) a line's item fields (item code, description, prices, barcode) are read from the item list when
//      the line is stored and again whenever the lists are refreshed; Amount = DollarValue(Price x
//      Quantity);
//  (3) posting writes the transfer's item file for the receiving store and prints the ticket; it changes
//      nothing in the database; the transfer is posted only once its item file was written;
//  (4) a posted transfer takes no more lines, and a new transfer needs a new window;
//  (5) a new line starts with quantity 1; an empty pending line is dropped rather than refused;
//  (6) "Transfer out Item File" adds every product of the item list (rule 1), read through the
//      list's own filter; the long steps (adding every product, the item file, the label queue) tell
//      their progress and stop when asked, changing nothing; a step of more than LargeJobRows rows
//      asks first, counted in 64 bits.
#pragma once

#include "Currency.h"
#include "LineEntryTable.h"
#include "Table.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class TData;
class TRAWPrinter;
struct RawPrintSettings;

// The fields of the transfer's lines.
namespace TrnDataFields {
inline constexpr char RecID[] = "RecID";
inline constexpr char Code[] = "Code";
inline constexpr char Quantity[] = "Quantity";
inline constexpr char ItemCode[] = "ItemCode";
inline constexpr char Description[] = "Description";
inline constexpr char Price[] = "Price";
inline constexpr char Cost[] = "Cost";
inline constexpr char Barcode[] = "Barcode";
inline constexpr char Amount[] = "Amount";
}  // namespace TrnDataFields

// Money as the transfer shows it ("$,0.00;-$,0.00"), with the program's separators.
QString TransferMoneyText(Currency value);

// What "Transfer out Item File" did.
struct AddAllItemsResult {
    qint64 added = 0;
    qint64 skipped = 0;  // services and other stores' items
    bool refused = false;  // the transfer is posted
    bool stopped = false;  // declined at the question or stopped by the progress: nothing added
};

// Rows done and the whole of a long step; answers false to stop it.
using TransferProgress = std::function<bool(qint64 done, qint64 total)>;

// The state of a posting, for the window to follow.
enum class TransferPostResult { NotPosted, Posted };

class TransferOut : public QObject {
    Q_OBJECT
public:
    // The lists are opened at once on data's database; the lines live in a memory table of dbTmp.
    explicit TransferOut(TData& data, QObject* parent = nullptr);
    ~TransferOut() override;

    Table& TrnData() { return m_entry.lines(); }
    Table& ItmLook() { return m_entry.items(); }
    Table& ItmLookByBarcode() { return m_entry.itemsByBarcode(); }
    Table& StrFile() { return *m_stores; }

    bool unposted() const { return m_unposted; }
    bool posted() const { return m_posted; }

    // Asked when a line is refused (rule 1): the window posts WM_RESTARTLINE to itself.
    std::function<void()> onRestartLine;
    // The beep of a refused line.
    std::function<void()> onBeep;

    // WM_RESTARTLINE: the refused line is cancelled and a fresh one appended.
    void RestartLine();
    // Appends a line when there is none (entering the grid of an empty transfer).
    void EnterLines();
    // WM_REFRESHDATA: the lists are read again, and every line's item fields with them.
    void RefreshLists();

    // The store chosen: its name, or "" when the number is no store.
    QString ChooseStore(const QVariant& storeNo);
    QVariant storeNo() const { return m_storeNo; }

    // A step that writes more rows than this asks first.
    static constexpr qint64 LargeJobRows = 100000;

    // Adds every product of store 0 in item-code order, quantity 1 each, in one transaction. Refused
    // (nothing added) once posted; a stop leaves the lines as they were.
    AddAllItemsResult AddAllItems(const TransferProgress& progress = {});

    // The posting: the store, the folder question, the confirmation, the item file, the ticket. Every
    // question goes through the dialog seam; a failure is shown and leaves the transfer unposted, and so
    // does a stop asked by the progress while the item file is written (the old file stays).
    TransferPostResult Post(const QString& exportDir, TRAWPrinter& printer, const RawPrintSettings& settings,
                            const TransferProgress& progress = {});

    // The ticket's lines between its heading and its end, for a printer of printerWidth characters.
    QStringList TicketLines(int printerWidth, const QDate& date) const;
    // Prints the ticket; a printer that refused it is reported with its reason. True when printed.
    bool PrintTransferTicket(TRAWPrinter& printer, const RawPrintSettings& settings);

    // Fills the label queue with one row per unit of each line (none for a zero or negative quantity),
    // in one transaction. False when declined at the question or stopped: the queue is then as it was.
    bool QueueLabels(Table& labelQueue, const TransferProgress& progress = {}) const;

    // "Close Window": true to close (at once without lines, else after "Are You sure to Exit?").
    bool ExitQuestion();
    // Every close: true to close (an unposted transfer asks first).
    bool CloseQuestion();

private:
    void lookUpLine(Table& lines) const;
    void beforePost(Table& lines);
    QString formatCode(const QString& code) const;
    static bool askLargeJob(const QString& question, qint64 rows);

    TData& m_data;
    LineEntryTable m_entry;
    std::unique_ptr<Table> m_stores;
    QVariant m_storeNo;
    bool m_unposted = false;
    bool m_posted = false;
};
