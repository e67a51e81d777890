// The repairs window without its window: one repair of the repair table ("KvelRep") as the window's
// controls hold it, the client and supplier shown beside it, and every rule of the window.
//
// Repair rules:
//  (1) a repair is loaded by (number, store); a repair that is not there is told and the window closes;
//  (2) the estimation's taxes follow the estimation and its two tax boxes; a typed "Estimation Total"
//      scales the estimation so that the total becomes what was typed (a nominal 1000.00 when the
//      estimation is 0), after which the taxes are computed again from the new estimation;
//  (3) a telephone on file shows its client, locked; any other telephone opens the client fields for a
//      new client, which the save adds once;
//  (4) a number already used gives "Repair No Exist." and the next free one after "LastRepairNo";
//  (5) the save is one transaction: the repair, its tracker event, the new client and its event, and
//      "LastRepairNo" read with the defaults record locked. A failure stores nothing, keeps every value
//      and the modified flag, and says why. A new repair whose number was stored meanwhile elsewhere is
//      not written over: the number check answers as in (4);
//  (6) the pickup ("P&ost") saves quietly and hands the repair to the sale screen; a failed save or a
//      refused log-in leaves the repair open;
//  (7) closing a modified repair asks to save; a failed save keeps the window open;
//  (8) when the window closes, the till goes back to the user who started the program.
#pragma once

#include "Currency.h"
#include "TemplateForms.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>
#include <functional>
#include <memory>

class Database;
class ReceiptPrinter;
class TData;
class Table;

// What the repair controls hold.
struct RepairValues {
    QString repairNo;                // "RepairNo" as typed (digits)
    int storeNo = 0;
    QDateTime dateEntered;           // set by the first save
    QDate datePromised;
    QString description;             // "Repair Details:"
    Currency price;                  // "Estimation" (before taxes)
    bool estimation = false;
    bool gstTaxable = false;
    bool pstTaxable = false;
    bool commission = false;
    bool completed = false;          // read-only, set by the sale posting
    bool cancelled = false;          // read-only
    QString telephone;               // ten digits
    QString suppCode;
    QDate dateSent;
    QDate dateReceived;
    Currency cost;
    QString suppNotes;               // "Additional Information:"
    QString transNo;                 // "Transaction No:", the sale that collected the repair
    QString salesPerson;
};

// The client fields of the "Client Details" tab.
struct RepairClient {
    QString name, address1, address2, city, province, postCode, telephone1, telephone2, telExt1, telExt2,
        cellNumber, faxNumber, email, region;
    int language = 1;                // 1 English, 2 French
    std::array<QDate, 4> mailDates;
    bool onFile = false;             // found in the clients table: shown locked
};

// The supplier fields of the "Supplier Details" tab.
struct RepairSupplier {
    QString name, address1, address2, city, province, postCode, telephone1, telephone2, email, notes;
};

struct RepairContext {
    int variant = 3;                              // "Store No:" is shown in variant 3 only
    std::function<void()> refreshNotice = {};     // after a committed save or delete (BroadcastRefresh)
    // The pickup: the sale log-in, a new sale screen, the repair preset. False when it did not start.
    std::function<bool(const QString& repairNo)> startPickup = {};
};

class RepairFile {
    Q_DECLARE_TR_FUNCTIONS(Kvel)
public:
    RepairFile(TData& data, RepairContext context);
    ~RepairFile();

    RepairValues values;
    RepairClient client;
    RepairSupplier supplier;
    Currency totalGst, totalPst, orderTotal;

    // The window's state.
    bool modified = false;
    bool newRecord = false;       // the last save inserted the repair
    bool quietSave = false;       // the next save shows no confirmation
    bool numberLocked = false;    // an existing repair: its number cannot change
    QString caption() const;

    // An empty repair ("Enter New Repair") of a store: the sales person from "User Name", the client
    // fields open with the defaults record's language.
    void NewRepair(int storeNo);
    // Rule 1. False after "Can not locate the Repair." (the window then closes).
    bool LoadRepair(const QString& repairNo, int storeNo);

    // The repair's state as another window may have changed it (a sale collected it): its two flags and
    // its sale, read again without a word. False when the repair is no longer on file.
    bool RefreshState();

    // Rule 2: the estimation, a tax box, the commission or the estimation box changed.
    void Recalculate();
    // Rule 2: the "Estimation Total" typed and left.
    void EstimationTotalExit(Currency typed);

    // Rule 3: the telephone changed (and after loading or saving). Leaving a changed telephone marks the
    // repair modified and copies it into the client's first telephone.
    void ShowClient();
    void TelephoneExit();
    // The supplier fields of the code (all empty for an empty or unknown code).
    void ShowSupplier();
    // Suppliers for the "Repaired By:" drop-down: code and name, in code order, from the first code at or
    // after `from`, at most `count`.
    QList<std::pair<QString, QString>> supplierPage(const QString& from, int count) const;

    // Rule 4: leaving a changed repair number. False when the number was taken (the new one proposed,
    // the focus goes back to the field).
    bool RepairNoExit();
    // The next free number after "LastRepairNo".
    QString nextFreeRepairNo() const;

    // Rule 5. True when stored; false after the message (or the number check's message).
    bool Save();
    // "Are you sure to delete?"; true when deleted (the window then closes).
    bool Delete();
    // Rule 6. True when the sale screen took the repair (the window then closes).
    bool Post();
    // Rule 7: whether the window may close.
    bool CloseQuery();
    // Rule 8.
    void FormClose();

    // Buttons shown.
    bool showSaleTransaction() const { return values.completed; }
    bool showPost() const { return !values.completed && !values.cancelled; }
    bool showStoreNo() const { return m_ctx.variant == 3; }
    bool mayDelete() const;

    // A report template's REPAIRINFO(n): 0 the company, 1 the client's name, 11 the supplier's name and
    // address, 19 the supplier's notes, anything else empty.
    QString RepairInfo(int info) const;
    TemplateForms::RepairInfo repairInfo() const;

    // "Print Repair": with a "Repair Form" setting, its template in the preview ranged to this repair (a
    // missing file is told); without one, the text ticket with its supplier section on ticketPrinter.
    // False when nothing was shown or printed.
    bool PrintRepair(const QString& programFolder, ReceiptPrinter& ticketPrinter, int printerWidth);

    // "Print Repair Label": one row in the label queue, the repair's number as its code.
    void QueueRepairLabel();

    // Typed values: true with the value when the text reads as one (an empty date is no date, empty money
    // is 0); otherwise the message is shown, false answered and the value left as it was.
    static bool ReadTypedDate(const QString& text, QDate& date);
    static bool ReadTypedMoney(const QString& text, Currency& amount);
    // A date and an amount as the boxes show them.
    static QString ShownDate(const QDate& date);
    static QString ShownMoney(Currency amount);

    TData& data() { return m_data; }

private:
    bool repairExists(const QString& repairNo, int storeNo) const;
    void fromRecord(Table& repairs);
    void save();
    std::unique_ptr<Table> cursor(const char* table, const char* index) const;

    TData& m_data;
    Database& m_db;
    RepairContext m_ctx;
    QString m_shownTelephone;
};
