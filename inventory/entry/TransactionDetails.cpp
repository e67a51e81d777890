// The transaction details.
#include "TransactionDetails.h"

#include "Dialogs.h"
#include "EntryPosting.h"
#include "ItemRules.h"
#include "ItemTransactionTypes.h"
#include "Schema.h"
#include "TData.h"
#include "Table.h"

namespace {

PostedSaleOpener& saleOpener()
{
    static PostedSaleOpener opener;
    return opener;
}

} // namespace

void SetPostedSaleOpener(PostedSaleOpener opener)
{
    saleOpener() = std::move(opener);
}

PostedSaleOpener PostedSaleOpenerHook()
{
    return saleOpener();
}

TransactionDetails::TransactionDetails(TData& data)
    : m_data(data)
    , m_trnFile(std::make_unique<Table>(data.dbKvel.get()))
{
    m_trnFile->setTableName(QString::fromLatin1(KvelItr::TableName));
    m_trnFile->setIndexName(QString::fromLatin1(KvelItr::ByItemCode));
    m_trnFile->open();
}

TransactionDetails::~TransactionDetails() = default;

bool TransactionDetails::showTransaction(int storeNo, qint64 invTransNo)
{
    m_shown = {};
    m_receiptNo.clear();
    m_storeNo = storeNo;
    m_type = -1;
    m_found = m_trnFile->locate(QStringLiteral("StoreNo;InvTransNo"), {storeNo, invTransNo});
    if (!m_found) {
        ShowMessage(EntryText("Not Found"));
        return false;
    }
    Table& t = *m_trnFile;
    m_type = int(t.fieldByName(KvelItr::Type).asInteger());
    m_storeNo = int(t.fieldByName(KvelItr::StoreNo).asInteger());
    m_receiptNo = t.fieldByName(KvelItr::ReceiptNo).asString().trimmed();
    const EntryDefaults defaults = ReadEntryDefaults(m_data);
    m_shown.typeName = ItemTransactionTypeName(m_type);
    m_shown.itemCode = FormatItemCode(t.fieldByName(KvelItr::Code).asString(), defaults.catLength).toUpper();
    m_shown.description = t.fieldByName(KvelItr::Description).asString();
    m_shown.dateText = EntryDateText(t.fieldByName(KvelItr::Date).asDate());
    m_shown.reference = t.fieldByName(KvelItr::Reference).asString();
    if (m_type == ItemTransactionType::Purchase)
        m_shown.supplierLabel = EntryText("Supplier:");
    else if (m_type == ItemTransactionType::Sale)
        m_shown.supplierLabel = EntryText("Client:");
    m_shown.supplier = t.fieldByName(KvelItr::Supplier).asString();
    m_shown.quantity = EntryQuantityText(t.fieldByName(KvelItr::Quantity).asFloat());
    m_shown.price = EntryMoneyText(t.fieldByName(KvelItr::Price).asCurrency());
    m_shown.amount = EntryMoneyText(t.fieldByName(KvelItr::Amount).asCurrency());
    m_shown.userName = t.fieldByName(KvelItr::UserName).asString();
    m_shown.invTransNo = QString::number(t.fieldByName(KvelItr::InvTransNo).asInteger());
    return true;
}

bool TransactionDetails::invoiceVisible() const
{
    return m_found && !m_receiptNo.isEmpty();
}

bool TransactionDetails::reviseVisible() const
{
    return m_found && m_type == ItemTransactionType::Purchase && m_storeNo == 0;
}

bool TransactionDetails::reviseEnabled() const
{
    Table* users = m_data.UsrFile;
    return reviseVisible() && users && users->active() && !users->eof()
        && users->fieldByName(KvelUsr::ItmTrnRevision).asBoolean();
}

bool TransactionDetails::askRevision() const
{
    const QChar cr = QLatin1Char('\r');
    const QString text = EntryText("This procedure will remove the transaction and") + cr
        + EntryText("update the item data file. The user may reenter") + cr
        + EntryText("and post the modified transaction. If you press") + cr
        + EntryText("the cancel button, the transaction will be lost.") + cr + cr + EntryText("Do you wish to continue?");
    return ShowDialog(EntryText("Confirmation"), QStringLiteral("?"), text, EntryText("&Yes &No")) == QLatin1Char('Y');
}

bool TransactionDetails::openInvoice() const
{
    const PostedSaleOpener opener = PostedSaleOpenerHook();
    if (!opener) {
        ShowInfo(EntryText("Module Not Available."));
        return false;
    }
    return opener(m_receiptNo, m_storeNo);
}
