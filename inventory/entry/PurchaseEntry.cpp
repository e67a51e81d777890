// The purchase entry and its revision.
#include "PurchaseEntry.h"

#include "Dialogs.h"
#include "ItemTransactionTypes.h"
#include "Posting.h"
#include "Schema.h"
#include "TData.h"
#include "Table.h"

// Opens the supplier list on its code index. setSupplier searches this cursor and supplierCodes
// reads it, so it stays open as long as the entry.
PurchaseEntry::PurchaseEntry(TData& data)
    : m_data(data)
    , m_defaults(ReadEntryDefaults(data))
    , m_suppliers(std::make_unique<Table>(data.dbKvel.get()))
{
    m_suppliers->setTableName(QString::fromLatin1(KvelSup::TableName));
    m_suppliers->setIndexName(QString::fromLatin1(KvelSup::BySupplierCode));
    m_suppliers->open();
}

PurchaseEntry::~PurchaseEntry() = default;

// Fills the entry from the item's row. The amount is worked out last, since it needs both the
// quantity and the price.
void PurchaseEntry::enterPurchase(Table& items)
{
    m_revising = false;
    m_code = items.fieldByName(KvelItm::Code).asString();
    description = items.fieldByName(KvelItm::Description1).asString();
    dateText = EntryDateText(QDate::currentDate());
    reference.clear();
    quantity = 1;
    price = items.fieldByName(KvelItm::RecentCost).asCurrency();
    setSupplier(items.fieldByName(KvelItm::Supplier).asString());
    recompute();
}

// Copies the posted row into the entry, then removes the purchase. The copy has to come first,
// because the values are needed for the new entry once the row is gone.
bool PurchaseEntry::revisePurchase(Table& transaction)
{
    m_revising = true;
    m_code = transaction.fieldByName(KvelItr::Code).asString();
    description = transaction.fieldByName(KvelItr::Description).asString();
    dateText = EntryDateText(transaction.fieldByName(KvelItr::Date).asDate());
    reference = transaction.fieldByName(KvelItr::Reference).asString();
    // The stored quantity is a floating number, so it is rounded rather than cut: 2.9999999 gives
    // 3, where a plain cast would give 2.
    quantity = qint64(std::nearbyint(transaction.fieldByName(KvelItr::Quantity).asFloat()));
    price = transaction.fieldByName(KvelItr::Price).asCurrency();
    setSupplier(transaction.fieldByName(KvelItr::Supplier).asString());
    // The amount is taken as stored, not worked out, and stands until recompute next runs.
    m_amount = transaction.fieldByName(KvelItr::Amount).asCurrency();
    try {
        PostingTransaction(m_data, [&] { RemovePurchase(transaction, m_data); }, {&transaction});
    } catch (const Exception& e) {
        // The entry's fields stay filled and revising() stays true after a failure, so the caller
        // has only the false answer to tell it that nothing was removed.
        ShowDialog(EntryText("Error"), QStringLiteral("H"),
            e.message() + QLatin1Char('\r') + EntryText("Transaction will not be removed."), EntryText("&Ok"));
        return false;
    }
    return true;
}

QString PurchaseEntry::caption() const
{
    return m_revising ? EntryText("Revise Purchase") : EntryText("Enter Purchase");
}

QString PurchaseEntry::costCaption() const
{
    return m_defaults.costLabel.isEmpty() ? EntryText("Unit Cost:") : m_defaults.costLabel;
}

QString PurchaseEntry::shownCode() const
{
    return EntryItemCode(m_code, m_defaults.catLength);
}

// Must run after each change of quantity or price, which are public and do not update the amount
// themselves: 3 at 2.50 gives 7.50.
void PurchaseEntry::recompute()
{
    m_amount = EntryExtension(double(quantity), price);
}

void PurchaseEntry::setSupplier(const QString& code)
{
    m_supplier = code.toUpper();
    // Cleared before the search, so that a blank or unknown code never keeps the previous
    // supplier's name. An unknown code itself is kept.
    m_supplierName.clear();
    if (m_supplier.trimmed().isEmpty())
        return;
    if (m_suppliers->locate(QString::fromLatin1(KvelSup::Code), {m_supplier}))
        m_supplierName = m_suppliers->fieldByName(KvelSup::Name).asString();
}

QStringList PurchaseEntry::supplierCodes() const
{
    QStringList codes;
    const QList<QVariantList> rows = m_suppliers->readRows(0, int(m_suppliers->recordCount()), {QString::fromLatin1(KvelSup::Code)});
    for (const QVariantList& row : rows)
        codes << row.value(0).toString();
    return codes;
}

// Hands the date text, the recompute and the work to RunEntryPosting. The same path serves a new
// purchase and a revised one, as the revised row has already been removed.
EntryPostResult PurchaseEntry::post(const PostingNotice& notice)
{
    EntryPosting posting{.dateText = dateText, .recompute = [this] { recompute(); }, .notice = notice};
    posting.work = [this](const QDate& date) {
        // This is the transaction table shared through TData, not a cursor of the entry's own, so
        // it is opened only if it is not open yet.
        Table& row = *m_data.IcTrn;
        if (!row.active())
            row.open();
        row.append();
        row.setValue(KvelItr::Code, m_code.trimmed());
        row.setValue(KvelItr::StoreNo, 0);
        row.setValue(KvelItr::Description, description);
        row.setValue(KvelItr::Date, date);
        row.setValue(KvelItr::Reference, reference);
        row.setValue(KvelItr::Supplier, m_supplier);
        // The name is written beside the code, so the transaction keeps the supplier's name as it
        // was found at entry.
        row.setValue(KvelItr::SuppName, m_supplierName);
        row.setValue(KvelItr::Quantity, double(quantity));
        row.setValue(KvelItr::Price, QVariant::fromValue(price));
        row.setValue(KvelItr::Amount, QVariant::fromValue(m_amount));
        row.setValue(KvelItr::Type, ItemTransactionType::Purchase);
        // The row is appended and filled but not stored here; PostPurchase takes it over in that
        // state, so every field must be set before this call.
        PostPurchase(true, m_data);
    };
    return RunEntryPosting(m_data, posting);
}
