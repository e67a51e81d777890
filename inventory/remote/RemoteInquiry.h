// Asking the other stores' database servers, one store after the other, how much of an item they hold
// and at what regular price, and whether a credit note issued in another store exists and is still
// available. The stores come from the stores table; each store's server is reached through a
// RemoteConnector (the program's connects to PostgreSQL; the tests give one of their own).
//
// Inquiry rules:
//  (1) the stores are read into plain values first, in "Store Number" order; a store without an
//      address gives no row;
//  (2) the address may end in ":port" (SplitPort); the port is 16000 otherwise; the database is "Kvel"
//      for a store and "KMgr" for store 0, the head office;
//  (3) a store answers only when its administrator's password, as its users table stores it, passed
//      through Encrypt, equals the store record's password; otherwise the row reads
//      "Password Not Correct." and carries no data of that store;
//  (4) any failure (no connection, a refused port number, a refused or too slow statement, an exception
//      of any kind from the connector) gives "Could not connect.", and the inquiry goes on with the
//      next store;
//  (5) quantities are rounded (halves to even) and the available quantity is reckoned from the rounded
//      values: on hand less layaway, which may be negative;
//  (6) the typed code and credit-note number are bound values, never part of a statement.
#pragma once

#include "Currency.h"

#include <QDate>
#include <QtGlobal>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class Database;

struct StoreEntry {
    int storeNo = 0;
    QString name = {};
    QString address = {};    // StoreIP, maybe with ":port"
    QString telephone = {};
    QString password = {};
};

// Rule 1.
QList<StoreEntry> ReadStores(Database& db);

struct RemoteAddress {
    QString host = {};
    quint16 port = 16000;
    QString database = {};
};

// Rule 2; raises Exception for a port number above 65535.
RemoteAddress RemoteAddressOf(const StoreEntry& store);

// What one store's server answers. Each call raises an Exception when the server fails or is too slow.
struct RemoteStock {
    double qtyOnHand = 0;
    double qtyLayaway = 0;
    double qtyOrdered = 0;
    Currency regularPrice = {};
};
struct RemoteCreditNote {
    QDate date = {};
    QString telephone = {};
    qint64 receiptNo = 0;
    Currency amountGiven = {};
    bool received = false;
};

class RemoteConnection {
public:
    virtual ~RemoteConnection() = default;
    // The stored password of the user "Administrator"; nothing when there is no such user.
    virtual std::optional<QString> administratorPassword() = 0;
    virtual std::optional<RemoteStock> stock(const QString& itemCode) = 0;
    virtual std::optional<RemoteCreditNote> creditNote(const QString& creditNo) = 0;
};

class RemoteConnector {
public:
    virtual ~RemoteConnector() = default;
    // A connection to the address; raises Exception when none can be made in time.
    virtual std::unique_ptr<RemoteConnection> connect(const RemoteAddress& address) = 0;
};

// A row of the stock grid.
struct RemoteStockRow {
    QString storeName = {};
    QString address = {};     // the store's address without its port
    QString telephone = {};
    Currency regularPrice = {};
    qint64 qtyOnHand = 0;
    qint64 qtyOrdered = 0;
    qint64 qtyLayaway = 0;
    qint64 qtyAvailable = -1;
    QString available = {};   // "Available: n", "Item Does not exist.", "Password Not Correct.", ...
};

// A row of the credit-note grid.
struct RemoteCreditRow {
    QString storeName = {};
    QString address = {};
    QString telephone = {};
    QDate date = {};
    QString client = {};
    bool received = false;
    Currency amount = {};
    QString status = {};
};

// The statuses; the rows carry them in the language in force (RemoteStatusText).
namespace RemoteStatus {
inline constexpr char PasswordNotCorrect[] = QT_TRANSLATE_NOOP("Kvel", "Password Not Correct.");
inline constexpr char CouldNotConnect[] = QT_TRANSLATE_NOOP("Kvel", "Could not connect.");
inline constexpr char ItemDoesNotExist[] = QT_TRANSLATE_NOOP("Kvel", "Item Does not exist.");
inline constexpr char Available[] = QT_TRANSLATE_NOOP("Kvel", "Available: ");
inline constexpr char NoteUsed[] = QT_TRANSLATE_NOOP("Kvel", "Cdt. Note already used.");
inline constexpr char NoteAvailable[] = QT_TRANSLATE_NOOP("Kvel", "Cdt. Note available.");
inline constexpr char NoteDoesNotExist[] = QT_TRANSLATE_NOOP("Kvel", "Cdt. Note does not exist.");
} // namespace RemoteStatus
QString RemoteStatusText(const char* status);

// Rule 1: a store without an address is not asked.
inline bool HasRemoteAddress(const StoreEntry& store)
{
    return !store.address.isEmpty();
}

// One store's row (rules 2 to 6); the store must have an address.
RemoteStockRow InquireStock(RemoteConnector& connector, const StoreEntry& store, const QString& itemCode);
RemoteCreditRow InquireCreditNote(RemoteConnector& connector, const StoreEntry& store, const QString& creditNo);

// Inside a catch block: the text of the exception being handled, of whatever kind, for the log.
QString failureText();

// The address shown: the store's address without ":port".
QString ShownAddress(const StoreEntry& store);
