// One store's answer to the stock and credit-note inquiries.
#include "RemoteInquiry.h"

#include "Database.h"
#include "Exceptions.h"
#include "SplitPort.h"
#include "Schema.h"
#include "Table.h"
#include "dUtils06.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <cmath>
#include <exception>

namespace {
// Reads the store list and turns one store's answer, or its failure to answer, into a finished
// grid row. ReadStores() copies the records into plain values, so that InquireStock() and
// InquireCreditNote() can work on another thread without the local database. Both inquiries take
// the same path: connect, compare the password, query, fill the row. Each early return and the
// catch-all still give a row that names the store and carries a status, so the caller has no
// failure of its own to handle.
Q_LOGGING_CATEGORY(lcRemote, "kvel.inventory.remote")

// The head office's store number.
constexpr int HeadOffice = 0;

// 2.5 becomes 2 and 3.5 becomes 4.
qint64 rounded(double quantity)
{
    return qint64(std::nearbyint(quantity)); // the default rounding mode: halves to even
}

// Rule 3: nothing when the password is right, else the row's status.
bool passwordAccepted(RemoteConnection& connection, const StoreEntry& store)
{
    // Without an Administrator user there is no value, && stops before the dereference and the
    // store is refused. An exception from the query goes on to the inquiry's catch-all, so that
    // row reads as not connected rather than as a wrong password.
    const std::optional<QString> stored = connection.administratorPassword();
    return stored && Encrypt(true, *stored) == store.password;
}

} // namespace

QString failureText()
{
    try {
        // Throws the exception being handled once more so that the handlers below can sort it by
        // type; with none being handled this would end the program through std::terminate.
        throw;
    } catch (const Exception& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("an exception of an unknown kind");
    }
}

QString RemoteStatusText(const char* status)
{
    // "Kvel" must stay the context used in the QT_TRANSLATE_NOOP marks of RemoteStatus; a text
    // without a translation comes back as it is.
    return QCoreApplication::translate("Kvel", status);
}

QList<StoreEntry> ReadStores(Database& db)
{
    QList<StoreEntry> stores;
    const std::unique_ptr<Table> table
        = OpenTable(db, QString::fromLatin1(KvelStr::TableName), QStringLiteral("Store Number"), true);
    for (table->first(); !table->eof(); table->next()) {
        // Stores without an address are listed too and are skipped later by HasRemoteAddress().
        // Trimming makes an address of blanks count as none.
        stores.append({.storeNo = int(table->fieldByName(QString::fromLatin1(KvelStr::StoreNo)).asInteger()),
                       .name = table->fieldByName(QString::fromLatin1(KvelStr::StoreName)).asString(),
                       .address = table->fieldByName(QString::fromLatin1(KvelStr::StoreIP)).asString().trimmed(),
                       .telephone = table->fieldByName(QString::fromLatin1(KvelStr::Telephone)).asString(),
                       .password = table->fieldByName(QString::fromLatin1(KvelStr::Password)).asString()});
    }
    return stores;
}

RemoteAddress RemoteAddressOf(const StoreEntry& store)
{
    RemoteAddress address;
    address.host = store.address;
    // The default has to be set before SplitPort(), which replaces it only when the address names
    // a port: "shop:5433" gives host "shop" and port 5433, "shop" keeps 16000.
    address.port = 16000;
    SplitPort(address.host, address.port);
    address.database = store.storeNo == HeadOffice ? QStringLiteral("KMgr") : QStringLiteral("Kvel");
    return address;
}

QString ShownAddress(const StoreEntry& store)
{
    QString host = store.address;
    quint16 port = 16000;
    // Nothing may escape here: both inquiries call this function outside their try block and again
    // in their handler, where an exception would leave them without a row.
    try {
        SplitPort(host, port);
    } catch (...) {
        // A refused port number: the address is shown as it stands.
    }
    return host;
}

RemoteStockRow InquireStock(RemoteConnector& connector, const StoreEntry& store, const QString& itemCode)
{
    RemoteStockRow row {.storeName = store.name, .address = ShownAddress(store), .telephone = store.telephone};
    try {
        // The address is worked out inside the try, so a refused port number ends as "Could not
        // connect." too.
        const std::unique_ptr<RemoteConnection> connection = connector.connect(RemoteAddressOf(store));
        if (!passwordAccepted(*connection, store)) {
            row.available = RemoteStatusText(RemoteStatus::PasswordNotCorrect);
            return row;
        }
        const std::optional<RemoteStock> stock = connection->stock(itemCode);
        if (!stock) {
            // Sets 0 in place of the default -1, which stays in the row of a store that refused or
            // did not answer.
            row.qtyAvailable = 0;
            row.available = RemoteStatusText(RemoteStatus::ItemDoesNotExist);
            return row;
        }
        row.regularPrice = stock->regularPrice;
        row.qtyOnHand = rounded(stock->qtyOnHand);
        row.qtyOrdered = rounded(stock->qtyOrdered);
        row.qtyLayaway = rounded(stock->qtyLayaway);
        // With 7.5 on hand and 2.5 on layaway the rounded values are 8 and 2, so 6 are available,
        // which agrees with the figures shown in the row.
        row.qtyAvailable = row.qtyOnHand - row.qtyLayaway;
        row.available = RemoteStatusText(RemoteStatus::Available) + QString::number(row.qtyAvailable);
    } catch (...) {
        qCInfo(lcRemote) << "store" << store.storeNo << "did not answer:" << failureText();
        // Starts from a fresh row, so nothing filled in before the failure is shown.
        row = RemoteStockRow {.storeName = store.name, .address = ShownAddress(store), .telephone = store.telephone};
        row.available = RemoteStatusText(RemoteStatus::CouldNotConnect);
    }
    return row;
}

RemoteCreditRow InquireCreditNote(RemoteConnector& connector, const StoreEntry& store, const QString& creditNo)
{
    RemoteCreditRow row {.storeName = store.name, .address = ShownAddress(store), .telephone = store.telephone};
    try {
        const std::unique_ptr<RemoteConnection> connection = connector.connect(RemoteAddressOf(store));
        if (!passwordAccepted(*connection, store)) {
            row.status = RemoteStatusText(RemoteStatus::PasswordNotCorrect);
            return row;
        }
        const std::optional<RemoteCreditNote> note = connection->creditNote(creditNo);
        if (!note) {
            row.status = RemoteStatusText(RemoteStatus::NoteDoesNotExist);
            return row;
        }
        // A date at or before day 0 is none.
        if (note->date.isValid() && note->date > QDate(1899, 12, 30))
            row.date = note->date;
        // The client column carries the telephone number recorded on the note.
        row.client = note->telephone;
        row.amount = note->amountGiven;
        row.received = note->received;
        row.status = RemoteStatusText(note->received ? RemoteStatus::NoteUsed : RemoteStatus::NoteAvailable);
    } catch (...) {
        qCInfo(lcRemote) << "store" << store.storeNo << "did not answer:" << failureText();
        row = RemoteCreditRow {.storeName = store.name, .address = ShownAddress(store), .telephone = store.telephone};
        row.status = RemoteStatusText(RemoteStatus::CouldNotConnect);
    }
    return row;
}
