// The item file: the rules of the item window without the window. It owns the window's seven cursors
// (items, their transactions, layaway and purchase-order lines, and the category, sub-category and
// supplier lists), keeps the record being entered or changed, and saves and deletes items.
//
// Item file rules:
//  (1) the item cursor stays in browse mode; what the user types goes into an edit copy of the record,
//      so no move of the cursor can store it by the way: a move first asks leaveRecord();
//  (2) a save is one database transaction (or part of the caller's): the record is read again (locked
//      on the server), the stamp, the internal barcode number, the item and its tracker event are
//      written, and only then are the other windows told; a failure rolls all of it back, is shown, and
//      leaves the edit copy, its typed values and the mode as they were;
//  (3) when another workstation saved the item after this edit began (a field changed here, or the
//      user name or modification time), nothing is written until the user agrees to write over it;
//  (4) the post button and the close question's Yes confirm the save themselves; every save attempt
//      clears SaveConfirmed and AutoPosting, so a refused save leaves no confirmation behind;
//  (5) a delete blanks the item's transactions and deletes the item in one transaction.
#pragma once

#include "Currency.h"
#include "ItemCodeProposal.h"
#include "ItemRights.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class Database;
class TData;
class Table;

struct ItemFileContext {
    int variant = 4;
    ItemUserRights rights = {};
    QString userName = {};   // the active user, stamped on every save
    QString pictureDir = {}; // "Picture Dir"
    // Tells every open window to read its data again (BroadcastRefresh); called after each save and
    // delete has been committed.
    std::function<void()> broadcastRefresh = {};
};

// Who asks for a save.
enum class ItemSaveOrigin {
    Move,             // leaving the record (navigator, grid, search): a changed item is asked about
    PostButton,       // the navigator's post button: confirmed
    CloseQuestionYes, // Yes to the close question: confirmed
};

enum class SaveOutcome {
    NothingToSave, // no record was being edited
    Saved,
    Declined,      // No to "Do you wish to save?": the edit was cancelled
    Refused,       // a right was missing: the edit was cancelled
    Failed,        // the save failed and was shown; the record is still being edited
    KeptEditing,   // No to writing over another workstation's save
};

struct ItemSaveResult {
    SaveOutcome outcome = SaveOutcome::NothingToSave;
    bool enterPurchase = false; // a new product item outside variant 4: Enter Purchase follows
    bool saved() const { return outcome == SaveOutcome::Saved; }
};

// What the window shows beside the fields of the current item.
struct ItemDetails {
    Currency retailPrice = {};
    std::array<Currency, 5> slotTotals = {}; // LastQty n x LastCost n
    Currency totalCost = {};
    double totalQuantity = 0;
    Currency averageCost = {};
    Currency averagePrice = {};     // statistics: TotalAvgPrice / TotalQtySold
    Currency averageSaleCost = {};  // statistics: TotalAvgCost / TotalQtySold
};

// What "Next" proposes: the code, and whether it is typed into the editor (the prefix had codes, so
// leaving the editor checks it) rather than stored at once.
struct ProposedItemCode {
    QString code = {};
    bool typed = false;
};

class ItemFileLogic : public QObject {
    Q_OBJECT
public:
    ItemFileLogic(TData& data, ItemFileContext context, QObject* parent = nullptr);
    ~ItemFileLogic() override;

    // Opens the cursors the variant uses: the transactions always, the layaway and purchase-order
    // lines outside variant 4, the category and sub-category lists, the items, and the suppliers in
    // variant 4.
    void open();

    Table& itmFile() const;
    Table& itmTrn() const;
    Table& itmLay() const;
    Table& itmPos() const;
    Table& catLook() const;
    Table& desLook() const;
    Table& venLook() const;

    const ItemFileContext& context() const { return m_ctx; }
    const ItemWindowPolicy& policy() const { return m_policy; }
    const ItemEditMode& mode() const { return m_mode; }

    // The defaults record's settings the window uses.
    int catLength() const;
    int itemLength() const;
    int retailPriceLevel() const;
    QStringList priceCaptions() const;       // DescPrice1..3
    QStringList descriptionCaptions() const; // Description1..12
    QString itemCodeEditMask() const;

    // The record being shown: the edit copy while editing, else the cursor's current record.
    bool hasRecord() const;
    QVariant value(const QString& field) const;
    bool isEditing() const;   // an item is being changed or entered
    bool isInserting() const; // a new item is being entered

    // Editing. setFieldValue starts an edit of the current record when none runs; a value that does not
    // convert or is out of bounds raises Exception with the user's text and leaves the copy unchanged.
    void setFieldValue(const QString& field, const QVariant& value);
    // A new item (ItmFileNewRecord): false, after the message, without the add right.
    bool insertItem();
    // Leaving the item-code editor after a change: an existing code of the store drops the new item and
    // shows the existing one (true); otherwise the category and picture name follow the code.
    bool itemCodeExit();
    // "Next": the proposal for the editor's text, the category set from its category part; nothing,
    // after the message, when refused.
    std::optional<ProposedItemCode> itemCodeButtonClick(const QString& editorText);
    ItemSaveResult save(ItemSaveOrigin origin);
    void cancelEdit();
    // Before the cursor leaves the record: saves a pending edit (asking about a changed item). False when
    // the move must not go ahead.
    bool leaveRecord();
    // ItmFileBeforeDelete and the delete; false when refused, declined or failed (after the message).
    bool deleteItem();
    // A new item with the current item's descriptive fields, prices and limits.
    bool duplicate();
    // "Update Descriptions" from the description record of (category, sub-category), else the category's.
    void updateDescription(const QString& category, const QString& subCategory);

    // The active-items filter ("Active=True").
    bool filterOn() const { return m_filterOn; }
    void setFilterOn(bool on);
    // Chooses the item cursor's index; keeps the current item.
    void selectIndex(const QString& indexName);
    // The index a click on a grid column's header chooses; empty for the other columns.
    static QString IndexForColumn(const QString& field);
    // Moves to an item: by code and store, or by code alone (first store) when the store is unknown.
    bool locateItem(const QString& code, std::optional<int> storeNo = std::nullopt);
    // WM_REFRESHDATA: the cursors read again, the edit copy kept.
    void refreshData();
    // Limits the transaction, layaway and purchase-order lines to the current item and moves each to
    // its last row (the layaway and order lines only when open).
    void limitLines();

    ItemDetails details() const;
    // The status bar: panel 2's filter text and panel 1's sort text for the first sorted column's
    // caption (empty: the index's name).
    QString filterStatusText() const;
    QString sortStatusText(const QString& sortedColumnCaption) const;

    // The picture file of the record shown ("" when none).
    QString pictureFile() const;

    // Appends the current item to the label queue (code and store).
    void queueLabel(Table& lblTmp) const;
    // Why a transaction entry is refused for the current item; empty when it may be entered.
    QString entryRefusal(ItemEntry entry) const;

Q_SIGNALS:
    // The record shown or the mode changed: the window shows the item again.
    void recordShown();
    void modeChanged();

private:
    struct Edit;

    Table& table(int which) const;
    void setMode(const ItemEditMode& mode);
    void beginEdit();
    void dropEdit();
    void checkBounds(const QString& field, const QVariant& value) const;
    void writeItem(bool overwrite, bool autoPosting, bool& inserted, QString& savedCode);
    void showFailure(const QString& text, const QString& closingLine = {});
    bool confirmDelete();
    void blankTransactions(const QString& code, int storeNo);
    std::optional<std::pair<QString, QVariant>> conflictWith(Table& fresh) const;
    QVariant defaultsValue(const char* field) const;
    std::unique_ptr<Table> cursor(const char* table, const char* index) const;

    TData& m_data;
    Database& m_db;
    ItemFileContext m_ctx;
    ItemWindowPolicy m_policy;
    ItemEditMode m_mode;
    std::array<std::unique_ptr<Table>, 7> m_tables;
    std::unique_ptr<Table> m_defaults;  // the defaults record, read again where it counts
    std::unique_ptr<Table> m_lookup;    // every store's items, for the code checks
    std::unique_ptr<Edit> m_edit;
    std::unique_ptr<BarcodeNumbering> m_barcodes;
    bool m_filterOn = false;
};

// The fields the item window edits; a change of any of them by another workstation during an edit, or
// of UserName or DateModified, is a conflict.
const QStringList& ItemEditedFields();
// The fields Duplicate copies.
const QStringList& ItemDuplicatedFields();
