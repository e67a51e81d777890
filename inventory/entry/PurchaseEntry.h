// The entry of a purchase for one item ("Enter Purchase") and the revision of a posted purchase
// ("Revise Purchase"): the posted row is taken out first, then entered again with the user's changes.
//
// Rules:
//  (1) the amount is always the unit cost x the quantity, computed again on each change, when the window
//      is shown and before posting;
//  (2) the quantity is a whole number; the code written is the item's code trimmed;
//  (3) a revision removes the purchase in a posting of its own before the window shows; cancelling the
//      window afterwards leaves the purchase removed.
#pragma once

#include "EntryPosting.h"

#include <QStringList>
#include <memory>

class PurchaseEntry {
public:
    explicit PurchaseEntry(TData& data);
    ~PurchaseEntry();

    // A new purchase of the item on which items stands: today, one unit at its recent cost, its supplier.
    void enterPurchase(Table& items);
    // Fills the entry from the purchase row on which transaction stands and takes the purchase out.
    // A failure is shown ("Transaction will not be removed.") and answers false, the purchase kept.
    bool revisePurchase(Table& transaction);

    bool revising() const { return m_revising; }
    QString caption() const;
    // "Unit Cost:", or the defaults record's cost caption.
    QString costCaption() const;
    const QString& code() const { return m_code; }
    QString shownCode() const;

    QString description;
    QString dateText;
    QString reference;
    qint64 quantity = 1;
    Currency price;

    Currency amount() const { return m_amount; }
    void recompute();

    const QString& supplier() const { return m_supplier; }
    const QString& supplierName() const { return m_supplierName; }
    // Upper case; the name of that supplier, empty when none has the code.
    void setSupplier(const QString& code);
    // The codes of the supplier list, in code order.
    QStringList supplierCodes() const;

    EntryPostResult post(const PostingNotice& notice);

private:
    TData& m_data;
    EntryDefaults m_defaults;
    std::unique_ptr<Table> m_suppliers;
    bool m_revising = false;
    QString m_code;
    QString m_supplier;
    QString m_supplierName;
    Currency m_amount;
};
