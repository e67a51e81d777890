// The layaway file: the layaways of the till ("KvelLay") with their lines ("KvelLyd"), the totals,
// deposits and client of the current one, and the three changes the window makes to a layaway
// (cancel, activate again, delete), without the window.
//
// Layaway change rules:
//  (1) a change is one posting transaction (PostingTransaction): the layaway, its lines, the items'
//      QtyLayAway and the client's TotalOrders change together or not at all, then the open windows
//      are refreshed, after a failure too;
//  (2) inside the transaction the layaway, its lines, its items and its client are read again, locked,
//      and the change follows that reading, not what the window showed: a layaway another workstation
//      completed or cancelled meanwhile is left as it is, and nothing is given back twice;
//  (3) a cancel gives back the lines still open (QtyLayAway - Quantity, the line completed) and the
//      layaway's total on the client; an activation takes them again. A delete gives back only for an
//      active layaway (neither Completed nor Cancelled), and only its open lines: a cancelled or
//      completed layaway has given its goods and its total back already;
//  (4) an item or a client that is not found is skipped; a line without an item code touches no item;
//  (5) an item is posted with SaveConfirmed and AutoPosting set, and both flags get back the values
//      they had after every post, whether it succeeds or fails;
//  (6) a failure is shown after the rollback ("Error": its text and "Layaway not deleted."); the
//      refusal of the delete right is said first, then the failure.
#pragma once

#include "Currency.h"
#include "MasterFile.h"

#include <QStringList>
#include <functional>
#include <memory>

class TData;
class Table;

// The active user's rights over the layaway file (fields of the users' table).
struct LayawayRights {
    bool cancel = false;     // "LayCancel": the cancel/activate button
    bool reports = false;    // "LayReports": the list report
    bool remove = false;     // "LayDelete": the delete button, and the layaway's delete rule
    bool modifyItem = false; // "ItmModify": a pending change of the shared item is kept
    bool itemFile = false;   // "ItmFile": a line opens the item window
};
LayawayRights ReadLayawayRights(Table& users);

struct LayawayFileSetup {
    TData* data = nullptr;
    int variant = 4;
    LayawayRights rights = {};
    // After every change, committed or not (the program passes BroadcastRefresh).
    std::function<void()> refresh = {};
};

// Total, deposits and balance of a layaway header; null amounts count as 0.
struct LayawayAmounts {
    Currency total;
    Currency payments;
    Currency balance;
};
LayawayAmounts LayawayAmountsOf(Table& layaway);
// The same from the grid's row values: SubTotal, TotalGST, TotalPST, Deposit1..9, Deposit0.
LayawayAmounts LayawayAmountsOf(const QVariantList& values);
// An amount as the list shows it: "$0.00" ("$44.98", "-$2.50", no thousands separator).
QString DollarText(Currency amount);

// The client shown with a layaway: its fields by name, empty when there is none.
struct LayawayClient {
    bool found = false;
    QVariantMap fields;
    QString text(const char* field) const { return fields.value(QString::fromLatin1(field)).toString(); }
};

// What a change found when it read the layaway again inside its transaction.
enum class LayawayChange {
    Done,
    Declined,  // No to the question
    Unchanged, // the layaway was completed, gone, or already in the state asked for: nothing written
    Failed,    // rolled back; the user was told
};

class LayawayFile : public MasterFile {
    Q_OBJECT
public:
    explicit LayawayFile(const LayawayFileSetup& setup);
    ~LayawayFile() override;

    static constexpr int DepositSlots = 9;
    static constexpr int ReportCode = 5600;

    Table& LayFile() const { return *m_layFile; }
    Table& LydFile() const { return *m_lydFile; }
    TData& data() const { return m_data; }
    const LayawayRights& rights() const { return m_rights; }
    int variant() const { return m_variant; }

    // Opens the layaways (filtered on the active ones) and their lines.
    void open();

    // The current layaway.
    bool hasLayaway() const;
    qint64 controlNo() const;
    int storeNo() const;
    LayawayAmounts amounts() const;
    LayawayClient client() const;
    // The receipt number of deposit slot k (1..9), empty when the slot has none; its button is shown
    // only then.
    QString transNo(int k) const;
    // "Cancel/Activate Layaway": while the layaway is not completed.
    bool mayCancel() const;

    // Status panel 2 and the sort order of panel 1.
    QString filterText() const;
    static QString indexForColumn(const QString& field);

    bool filterOn() const { return m_filterOn; }
    void setFilterOn(bool on);
    void BtnFilterClick() { setFilterOn(!m_filterOn); }

    // Moves to the layaway; ClearFilter switches the filter off first. "Layaway not found" when it
    // is not there (the cursor stays where it was).
    bool LocateLayaway(qint64 controlNo, int storeNo, bool clearFilter);

    // "Delete Layaway" and "Cancel/Activate Layaway", after their questions.
    LayawayChange DeleteLayaway();
    LayawayChange CancelActivateLayaway();

    // WM_REFRESHDATA: both cursors read again.
    void refreshData() override;

Q_SIGNALS:
    // The current layaway or what is known of it changed: the window shows it again.
    void layawayChanged();

protected:
    QStringList keyFields() const override;
    QString notSavedText() const override;
    bool mayAdd() override { return false; }
    bool mayModify() override { return false; }

private:
    LayawayFile(const LayawayFileSetup& setup, std::unique_ptr<Table> layFile);
    LayawayChange change(bool removing, bool wasCancelled);
    void giveBack(Table& layaway, bool removing, bool cancelling);
    void showAgain(qint64 controlNo, int storeNo);

    std::unique_ptr<Table> m_layFile;
    std::unique_ptr<Table> m_lydFile;
    std::unique_ptr<Table> m_clients; // a look-up of its own: the client window's cursor stays put
    TData& m_data;
    int m_variant;
    LayawayRights m_rights;
    std::function<void()> m_refresh;
    bool m_filterOn = true;
};
