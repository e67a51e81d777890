// The transaction details.
#include "TransactionDetails.h"

#include "Dialogs.h"
#include "EntryPosting.h"
#include "ItemRules.h"
#include "ItemTransactionTypes.h"
#include "Schema.h"
#include "TData.h"
#include "Table.h"
#include "Database.h"
#include "Exceptions.h"
#include "SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Holds the one opener for the whole program. As a local static it is built on first use, so it
// can be set at any point of the start-up.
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

// Gives a copy, so a caller can go on using its opener even if another is set meanwhile.
PostedSaleOpener PostedSaleOpenerHook()
{
    return saleOpener();
}

// Opens a cursor of its own on the transactions, so that moving to the shown row leaves other
// screens' cursors where they are.
TransactionDetails::TransactionDetails(TData& data)
    : m_data(data)
    , m_trnFile(std::make_unique<Table>(data.dbKvel.get()))
{
    m_trnFile->setTableName(QString::fromLatin1(KvelItr::TableName));
    m_trnFile->setIndexName(QString::fromLatin1(KvelItr::ByItemCode));
    m_trnFile->open();
}

// Defined here, where Table is complete: the header only declares it, and the unique_ptr needs the
// full type to delete it.
TransactionDetails::~TransactionDetails() = default;

// No index serves (StoreNo, InvTransNo). The number is drawn from the file's counter, so the pair names
// one row, and the rows looked at are mostly recent ones: the file is walked from its newest row back
// (the row id's own key, on either engine) and the walk stops at the first hit, which for a recent row
// reads only the end of the file. The cursor then goes to that row by its row id.
bool TransactionDetails::locateRow(int storeNo, qint64 invTransNo)
{
    Database& db = *m_data.dbKvel;
    const QString rid = SqlDialect::rowIdColumn();
    QSqlQuery query(db.connection());
    query.setForwardOnly(true);
    // Table and column names cannot be bound as parameters, so they are quoted into the text; the
    // store and the number are bound below in the order of the two question marks.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ? ORDER BY %1 DESC LIMIT 1")
                            .arg(SqlDialect::quote(rid), SqlDialect::quote(QString::fromLatin1(KvelItr::TableName)),
                                SqlDialect::quote(QString::fromLatin1(KvelItr::StoreNo)),
                                SqlDialect::quote(QString::fromLatin1(KvelItr::InvTransNo)));
    if (!query.prepare(sql))
        throw EDatabaseError(query.lastError().text());
    query.addBindValue(storeNo);
    query.addBindValue(invTransNo);
    if (!query.exec())
        throw EDatabaseError(query.lastError().text());
    if (!query.next())
        return false;
    const qint64 rowId = query.value(0).toLongLong();
    // Ends the query before the cursor moves, so no open statement is left on the shared
    // connection.
    query.finish();
    return m_trnFile->gotoBookmark(Bookmark{.rowId = rowId});
}

// Finds the row and turns its fields into display texts. Type, store and receipt number are also
// kept apart, because the buttons' rules and openInvoice work from them.
bool TransactionDetails::showTransaction(int storeNo, qint64 invTransNo)
{
    // Everything from the previous row is cleared before the search, so a failed one leaves no old
    // details behind. The type -1 stands for no row.
    m_shown = {};
    m_receiptNo.clear();
    m_storeNo = storeNo;
    m_type = -1;
    m_found = locateRow(storeNo, invTransNo);
    if (!m_found) {
        ShowMessage(EntryText("Not Found"));
        return false;
    }
    Table& t = *m_trnFile;
    m_type = int(t.fieldByName(KvelItr::Type).asInteger());
    m_storeNo = int(t.fieldByName(KvelItr::StoreNo).asInteger());
    // Trimmed so that a receipt number of blanks counts as none and invoiceVisible answers false.
    m_receiptNo = t.fieldByName(KvelItr::ReceiptNo).asString().trimmed();
    const EntryDefaults defaults = ReadEntryDefaults(m_data);
    m_shown.typeName = ItemTransactionTypeName(m_type);
    m_shown.itemCode = FormatItemCode(t.fieldByName(KvelItr::Code).asString(), defaults.catLength).toUpper();
    m_shown.description = t.fieldByName(KvelItr::Description).asString();
    m_shown.dateText = EntryDateText(t.fieldByName(KvelItr::Date).asDate());
    m_shown.reference = t.fieldByName(KvelItr::Reference).asString();
    // A transaction of any other type keeps the empty label, though its supplier field is still
    // shown.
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

// The order of the tests matters: the right is read only once the users table is known to exist,
// to be open and to stand on a row. If any of these fails, the answer is false.
bool TransactionDetails::reviseEnabled() const
{
    Table* users = m_data.UsrFile;
    return reviseVisible() && users && users->active() && !users->eof()
        && users->fieldByName(KvelUsr::ItmTrnRevision).asBoolean();
}

// Only asks and changes nothing. The removal is left to the caller, and any answer but Yes counts
// as No.
bool TransactionDetails::askRevision() const
{
    const QChar cr = QLatin1Char('\r');
    const QString text = EntryText("This procedure will remove the transaction and") + cr
        + EntryText("update the item data file. The user may reenter") + cr
        + EntryText("and post the modified transaction. If you press") + cr
        + EntryText("the cancel button, the transaction will be lost.") + cr + cr + EntryText("Do you wish to continue?");
    return ShowDialog(EntryText("Confirmation"), QStringLiteral("?"), text, EntryText("&Yes &No")) == QLatin1Char('Y');
}

// Uses the receipt number and store kept by the last showTransaction, so it belongs after a
// successful one with invoiceVisible true. With no opener set, the user is told and the details
// stay open.
bool TransactionDetails::openInvoice() const
{
    const PostedSaleOpener opener = PostedSaleOpenerHook();
    if (!opener) {
        ShowInfo(EntryText("Module Not Available."));
        return false;
    }
    return opener(m_receiptNo, m_storeNo);
}
