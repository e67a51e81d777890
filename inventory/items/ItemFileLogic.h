// The item file: the rules of the item window without the window. It owns the window's seven cursors
// (items, their transactions, layaway and purchase-order lines, and the category, sub-category and
// supplier lists) and follows the master-file pattern (MasterFile.h) for entering, saving and deleting
// items.
//
// Item file rules:
//  (1) what the user types goes into the record editor; the item cursor stays in browse mode, so no
//      move of it stores anything by the way: every move first settles the edit;
//  (2) a save is one database transaction (or part of the caller's): the item read again (locked on
//      the server), the stamp, the internal barcode number, the item and its tracker event; the other
//      windows are told only after the commit; a failure keeps every typed value and the mode;
//  (3) the post button and the close question's Yes confirm the save themselves; every save attempt
//      clears SaveConfirmed and AutoPosting, so a refused save leaves no confirmation behind;
//  (4) a delete blanks the item's transactions and deletes the item in one transaction.
#pragma once

#include "Currency.h"
#include "ItemCodeProposal.h"
#include "ItemRights.h"
#include "MasterFile.h"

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
};

// What the window shows beside the fields of the current item.
struct ItemDetails {
    Currency retailPrice = {};
    std::array<Currency, 5> slotTotals = {}; // LastQty n x LastCost n
    Currency totalCost = {};
    double totalQuantity = 0;
    Currency averageCost = {};
    Currency averagePrice = {};    // statistics: TotalAvgPrice / TotalQtySold
    Currency averageSaleCost = {}; // statistics: TotalAvgCost / TotalQtySold
};

// What "Next" proposes: the code, and whether it is typed into the editor (the prefix had codes, so
// leaving the editor checks it) rather than stored at once.
struct ProposedItemCode {
    QString code = {};
    bool typed = false;
};

class ItemFileLogic : public MasterFile {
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
    // Browse mode (the panels follow the modify right) or entry mode (a new item).
    ItemEditMode mode() const;

    // The defaults record's settings the window uses.
    int catLength() const;
    int itemLength() const;
    int retailPriceLevel() const;
    QStringList priceCaptions() const;       // DescPrice1..3
    QStringList descriptionCaptions() const; // Description1..12
    QString itemCodeEditMask() const;

    // The record shown: the one being edited, else the cursor's current record.
    QVariant value(const QString& field) const { return editor().value(field); }
    bool hasRecord() const { return editor().hasRecord(); }
    // Sets a field of the record shown (the edit begins); a value that does not convert or is out of
    // bounds (the discounts: 0 to 100) raises Exception with the user's text and leaves the record
    // unchanged. The window's editors reach the record the same way.
    void setFieldValue(const QString& field, const QVariant& value);

    // A new item, as the navigator's insert; false when refused or stopped.
    bool insertItem();
    // Leaving the item-code editor of a new item after a change: an existing code of the store drops
    // the new item and shows the existing one (true); otherwise the category and picture name follow
    // the code.
    bool itemCodeExit();
    // "Next": the proposal for the editor's text, the category set from its category part; nothing,
    // after the message, when refused.
    std::optional<ProposedItemCode> itemCodeButtonClick(const QString& editorText);
    // The navigator's delete; false when refused, declined or failed (after the message).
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
    // Moves to an item: by code and store, or by code alone when the store is unknown.
    bool locateItem(const QString& code, std::optional<int> storeNo = std::nullopt);
    // WM_REFRESHDATA: the cursors read again, what was typed kept.
    void refreshData() override;
    // Limits the transaction, layaway and purchase-order lines to the current item and moves each to
    // its last row (only the open ones).
    void limitLines();
    // Whether the order of a purchase-order line exists (the shared purchase-order table).
    bool purchaseOrderExists(double poNumber, int storeNo) const;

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

    void deleteRecord() override;

Q_SIGNALS:
    // A new product item was saved outside variant 4: Enter Purchase follows.
    void enterPurchaseRequested();
    // The filter or the index changed.
    void statusChanged();

protected:
    QStringList keyFields() const override;
    QString notSavedText() const override;
    bool mayAdd() override;
    void newRecord() override;
    bool mayModify() override;
    bool validate() override;
    void stamp() override;
    void beforePost(Table& table, bool inserting) override;
    void afterPost(Table& table, bool inserting, bool autoPosting) override;
    bool mayDelete() override;
    void beforeDeleteWrite(Table& table) override;
    void afterDeleteWrite(Table& table, const QVariantList& key, bool autoPosting) override;
    void beforeJump(const QVariantList& key) override;
    bool keyStored(const QVariantList& key) override;
    void showFailure(const QString& message) override;

private:
    ItemFileLogic(TData& data, ItemFileContext context, std::unique_ptr<Table> items, QObject* parent);
    Table& table(int which) const;
    void checkBounds(const QString& field, const QVariant& value) const;
    bool confirmDelete();
    void writeTrackerEvent(const QString& code, int event);
    QVariant defaultsValue(const char* field) const;
    std::unique_ptr<Table> cursor(const char* table, const char* index) const;

    TData& m_data;
    Database& m_db;
    ItemFileContext m_ctx;
    ItemWindowPolicy m_policy;
    std::array<std::unique_ptr<Table>, 7> m_tables;
    std::unique_ptr<Table> m_defaults; // the defaults record, read again where it counts
    std::unique_ptr<Table> m_lookup;   // every store's items, for the code checks
    std::unique_ptr<BarcodeNumbering> m_barcodes;
    bool m_filterOn = false;
    bool m_deleting = false;
};

// The fields Duplicate copies.
const QStringList& ItemDuplicatedFields();
