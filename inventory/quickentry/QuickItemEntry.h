// The quick item entry: a new item made from a purchase or order line without leaving it, or an
// imported code shown read-only when its item exists. This class holds the editors' values and every
// rule; the window (ui/TAddItemForm) only shows them.
//
// Entry rules:
//  (1) the editors are not bound to the item table: OK copies them into a new record of store 0;
//  (2) the save is one transaction: the internal barcode number, the item and its tracker event (401);
//      the other windows are told only after the commit;
//  (3) a failed save (a code saved meanwhile elsewhere, a refused write) rolls everything back, the
//      barcode counter too, shows the database's message and keeps every value typed;
//  (4) without the right to add items nothing is entered, whichever way the window was opened.
#pragma once

#include "Currency.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class Database;
class TData;
class Table;

inline constexpr int QuickAddDescriptionCount = 12;

// What the editors hold.
struct QuickItemValues {
    QString code;
    QString category1;
    QString category2;
    QString description1;
    QString description2;
    Currency regPrice;
    Currency msrPrice;
    Currency wholesalePrice;
    double maxLevel = 0;
    double minLevel = 0;
    bool gstTaxable = false;
    bool pstTaxable = false;
    bool commission = false;
    bool oversell = false;
    bool printLabel = false;
    std::array<QString, QuickAddDescriptionCount> addDescriptions;
    QString suppCode;
};

struct QuickEntryContext {
    QString userName;                   // the active user, stamped on the item
    bool itmAdd = false;                // the right to add items
    std::function<void()> refreshNotice = {}; // after a committed save (the program's BroadcastRefresh)
};

// The top of the window opened under a grid cell (screen pixels): below the cell when more than 349
// pixels of the cell's screen are left under it, else above it.
int QuickEntryTop(int cellTop, int cellHeight, int screenTop, int screenHeight);

class QuickItemEntry {
    Q_DECLARE_TR_FUNCTIONS(Kvel)
public:
    QuickItemEntry(TData& data, QuickEntryContext context);
    ~QuickItemEntry();

    QuickItemValues values;

    // The window's opening: the check boxes from the defaults record, "Allow Oversell" cleared.
    void FormCreate();

    // The defaults record's retail price level: 1 MSRP, 2 wholesale, anything else regular (0).
    int retailLevel() const;
    Currency retailPrice() const;
    QStringList priceCaptions() const;       // DescPrice1..3
    QStringList descriptionCaptions() const; // Description1..12

    // The right to add an item; without it the refusal is shown and false returned.
    bool mayAdd() const;
    static QString addRefusal();

    // Whether an item of store 0 has the code.
    bool itemExists(const QString& code) const;
    // The editors from the item of store 0 with the code (the read-only view of an imported code).
    void loadItem(const QString& code);

    // Leaving the code editor: true when the window closes as cancelled (the code names an item of
    // store 0).
    bool ItemCodeExit();
    // "Update Descriptions": the description record of (category, sub-category), else the category's.
    void BtnUpdateClick();
    // "Next": the next code after the highest one of the typed prefix, unsearched; the category box
    // follows its category part. False after the message when nothing is proposed.
    bool nextCode();
    // The supplier's name for the supplier box; empty for an empty or unknown code.
    QString supplierName(const QString& code) const;
    QStringList categoryCodes() const;
    QStringList subCategoryCodes(const QString& category) const;
    // Supplier codes and names, in code order.
    QList<std::pair<QString, QString>> suppliers() const;

    // OK: the checks, then the save. True when the item was stored and the window closes with OK.
    bool BtnOkClick();

private:
    void save();
    QVariant defaultsValue(const char* field) const;
    std::unique_ptr<Table> cursor(const char* table, const char* index) const;

    TData& m_data;
    Database& m_db;
    QuickEntryContext m_ctx;
};
