// The remote inquiry over a connector of the test's own: the row each kind of store gives (statuses,
// quantities, the address shown, the port and database asked for), the colours of the rows, the stores
// left out, and the run on its own thread handing rows back in store order, whatever a connector throws.
#include "Exceptions.h"
#include "RemoteGrids.h"
#include "RemoteInquiryRun.h"

#include <QSignalSpy>
#include <new>
#include <stdexcept>
#include <QTest>

// Stages servers in memory, so that statuses and failures can be tested without a network. chain()
// builds a fixed set of hosts; FakeConnector looks up the host it is asked for, notes the address
// and hands out a FakeConnection with a copy of that server. The table-driven tests call
// InquireStock and InquireCreditNote directly, while the run tests give RemoteInquiryRun a
// connector factory and gather its signals with spies. Several tests share chain(), so a changed
// host there can change expectations in more than one of them. StoreEntry is a metatype because
// stockRows_data carries whole entries in a column.
Q_DECLARE_METATYPE(StoreEntry)

namespace {

// What one fake server holds.
struct FakeServer {
    // The default is the password StoredAbc stands for, so a server lets store() entries in unless
    // a test changes it. An empty optional means that the server has no Administrator.
    std::optional<QString> adminPassword = QStringLiteral("abc");
    QHash<QString, RemoteStock> items = {};
    QHash<QString, RemoteCreditNote> notes = {};
    bool refuses = false;       // no connection at all
    bool queryFails = false;    // connects, then the statement is refused
    int throwsForeign = 0;      // 1: connecting throws std::runtime_error, 2: the query an int, 3: the
                                // password std::bad_alloc
};

// Throws something other than the program's Exception. The int matters because a handler for
// std::exception does not catch it. A kind other than 1 or 2 ends in std::bad_alloc, so the
// function never returns, as its attribute promises.
[[noreturn]] void throwForeign(int kind)
{
    if (kind == 1)
        throw std::runtime_error("socket closed");
    if (kind == 2)
        throw 42;
    throw std::bad_alloc();
}

// Each call raises its staged failure before it looks at the data, so a failing server fails
// whatever code or number is asked. The connection keeps its own copy of the server and does not
// depend on the connector's hash afterwards.
class FakeConnection : public RemoteConnection {
public:
    explicit FakeConnection(const FakeServer& server) : m_server(server) {}
    std::optional<QString> administratorPassword() override
    {
        // Fails after the connection is made but before there is a password to compare, a point
        // that kinds 1 and 2 do not reach.
        if (m_server.throwsForeign == 3)
            throwForeign(3);
        return m_server.adminPassword;
    }
    std::optional<RemoteStock> stock(const QString& code) override
    {
        if (m_server.throwsForeign == 2)
            throwForeign(2);
        // The connection and the password were good here, yet the inquiry is expected to report
        // "Could not connect." for a refused statement too.
        if (m_server.queryFails)
            throw Exception(QStringLiteral("statement timeout"));
        // No value means that the store answered and lacks the item: the row then shows 0
        // available, where a failure shows -1.
        if (!m_server.items.contains(code))
            return std::nullopt;
        return m_server.items.value(code);
    }
    // Fails on the same settings as stock(), so one chain() serves both kinds of inquiry.
    std::optional<RemoteCreditNote> creditNote(const QString& number) override
    {
        if (m_server.throwsForeign == 2)
            throwForeign(2);
        if (m_server.queryFails)
            throw Exception(QStringLiteral("statement timeout"));
        if (!m_server.notes.contains(number))
            return std::nullopt;
        return m_server.notes.value(number);
    }

private:
    FakeServer m_server;
};

class FakeConnector : public RemoteConnector {
public:
    QHash<QString, FakeServer> servers; // by host
    // Attempts in the order they were made, failed ones included.
    QList<RemoteAddress> asked;

    std::unique_ptr<RemoteConnection> connect(const RemoteAddress& address) override
    {
        // Noted before anything can throw, so that stockRows can check the address of a refused
        // connection as well.
        asked << address;
        // constFind adds nothing for an unknown host, which is then refused. Indexing with []
        // would create a default server that answers and accepts the password.
        const auto it = servers.constFind(address.host);
        if (it == servers.cend() || it->refuses)
            throw Exception(QStringLiteral("connection refused"));
        if (it->throwsForeign == 1)
            throwForeign(1);
        return std::make_unique<FakeConnection>(*it);
    }
};

// The store record keeps the administrator's password with the top bit of every byte set: "abc" is
// stored as "áâã" (0xE1 0xE2 0xE3 in the program's code page).
const QString StoredAbc = QStringLiteral("\u00E1\u00E2\u00E3");

// An entry whose password matches a default FakeServer; pass another password to make the check
// fail.
StoreEntry store(int number, const QString& name, const QString& address, const QString& password = StoredAbc)
{
    return {.storeNo = number, .name = name, .address = address, .telephone = QStringLiteral("5145551234"), .password = password};
}

// Builds the servers afresh for each caller, so a test may alter its own chain, as creditRows does
// by adding notes. Indexing a new host creates it with the defaults, and each line then changes
// only what its case needs.
FakeConnector chain()
{
    FakeConnector c;
    // The halves are chosen to tell rounding rules apart: to even, 12.5 gives 12 and 3.5 gives 4,
    // where rounding halves up would give 13 and 4.
    c.servers[QStringLiteral("10.0.0.1")].items[QStringLiteral("NAIL-1")]
        = {.qtyOnHand = 12.5, .qtyLayaway = 3.5, .qtyOrdered = 2.49, .regularPrice = Currency::fromCents(1999)};
    c.servers[QStringLiteral("head.office")].items[QStringLiteral("NAIL-1")]
        = {.qtyOnHand = 1, .qtyLayaway = 6, .qtyOrdered = 0, .regularPrice = Currency::fromCents(1899)};
    // The empty entry is needed: without it connect() would refuse the host, and the case would
    // show a failed connection instead of a missing item.
    c.servers[QStringLiteral("10.0.0.3")] = {};
    // One letter off the expected "abc", so only a comparison of the whole password turns it down.
    c.servers[QStringLiteral("10.0.0.4")].adminPassword = QStringLiteral("abd");
    c.servers[QStringLiteral("10.0.0.5")].adminPassword = std::nullopt;
    c.servers[QStringLiteral("10.0.0.6")].refuses = true;
    c.servers[QStringLiteral("10.0.0.7")].queryFails = true;
    // Only the quantity on hand is given; the run tests expect "Available: 4", so an unset layaway
    // must count as zero.
    c.servers[QStringLiteral("10.0.0.8")].items[QStringLiteral("NAIL-1")] = {.qtyOnHand = 4};
    c.servers[QStringLiteral("10.0.0.9")].throwsForeign = 1;
    c.servers[QStringLiteral("10.0.0.10")].throwsForeign = 2;
    c.servers[QStringLiteral("10.0.0.11")].throwsForeign = 3;
    return c;
}

} // namespace

class TstRemoteInquiry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Registers the row types by name, so that signals carrying them can be queued between
        // threads and recorded by QSignalSpy.
        qRegisterMetaType<RemoteStockRow>();
        qRegisterMetaType<RemoteCreditRow>();
    }
    void stockRows_data();
    void stockRows();
    void creditRows_data();
    void creditRows();
    void rowColours();
    void runAsksStoresWithAnAddressInOrder();
    void stoppedRunHandsNothingBack();
    void anyFailureIsCouldNotConnect_data();
    void anyFailureIsCouldNotConnect();
};

void TstRemoteInquiry::stockRows_data()
{
    QTest::addColumn<StoreEntry>("entry");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("shownAddress");
    QTest::addColumn<QString>("price");
    // One list holds the four quantities, in the order of the column's name; stockRows must build
    // its list in that same order.
    QTest::addColumn<QList<qint64>>("onHandOrderedLayawayAvailable");
    QTest::addColumn<QString>("available");
    using Q = QList<qint64>;
    // Each quantity is rounded before the subtraction: 12.5 becomes 12, 3.5 becomes 4, and 12 - 4
    // gives 8. Subtracting first would give 9. The address names no port, so 16000 is expected.
    QTest::newRow("holds it, halves to even") << store(1, "North", "10.0.0.1") << "10.0.0.1" << 16000 << "Kvel"
                                              << "10.0.0.1" << "19.9900" << Q {12, 2, 4, 8} << "Available: 8";
    // Store number 0 is asked in database KMgr, the others in Kvel. The port is used for the
    // connection but left out of the address shown. More on layaway than on hand gives a negative
    // figure: 1 - 6 = -5.
    QTest::newRow("head office on its own port") << store(0, "Head", "head.office:17001") << "head.office" << 17001
                                                 << "KMgr" << "head.office" << "18.9900" << Q {1, 0, 6, -5}
                                                 << "Available: -5";
    QTest::newRow("without the item") << store(3, "West", "10.0.0.3") << "10.0.0.3" << 16000 << "Kvel" << "10.0.0.3"
                                      << "0.0000" << Q {0, 0, 0, 0} << "Item Does not exist.";
    // From here on the cases are failures: price and quantities stay at zero and -1 available sets
    // them apart from a store that merely lacks the item.
    QTest::newRow("wrong password") << store(4, "East", "10.0.0.4") << "10.0.0.4" << 16000 << "Kvel" << "10.0.0.4"
                                    << "0.0000" << Q {0, 0, 0, -1} << "Password Not Correct.";
    QTest::newRow("no Administrator") << store(5, "South", "10.0.0.5") << "10.0.0.5" << 16000 << "Kvel" << "10.0.0.5"
                                      << "0.0000" << Q {0, 0, 0, -1} << "Password Not Correct.";
    QTest::newRow("no connection") << store(6, "Closed", "10.0.0.6") << "10.0.0.6" << 16000 << "Kvel" << "10.0.0.6"
                                   << "0.0000" << Q {0, 0, 0, -1} << "Could not connect.";
    QTest::newRow("statement refused") << store(7, "Slow", "10.0.0.7") << "10.0.0.7" << 16000 << "Kvel" << "10.0.0.7"
                                       << "0.0000" << Q {0, 0, 0, -1} << "Could not connect.";
    QTest::newRow("port number refused") << store(8, "Odd", "10.0.0.8:99999") << "" << 0 << "" << "10.0.0.8:99999"
                                         << "0.0000" << Q {0, 0, 0, -1} << "Could not connect.";
    // The server's password is "abc" too, but the entry must hold the stored form, so plain "abc"
    // does not match.
    QTest::newRow("password kept as typed, not stored form") << store(1, "North", "10.0.0.1", QStringLiteral("abc"))
                                                             << "10.0.0.1" << 16000 << "Kvel" << "10.0.0.1" << "0.0000"
                                                             << Q {0, 0, 0, -1} << "Password Not Correct.";
}

void TstRemoteInquiry::stockRows()
{
    QFETCH(StoreEntry, entry);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(QString, shownAddress);
    QFETCH(QString, price);
    QFETCH(QList<qint64>, onHandOrderedLayawayAvailable);
    QFETCH(QString, available);

    FakeConnector connector = chain();
    const RemoteStockRow row = InquireStock(connector, entry, QStringLiteral("NAIL-1"));
    // An empty host in the table stands for a store that must be turned down before the connector
    // is called.
    if (host.isEmpty()) {
        QVERIFY(connector.asked.isEmpty());
    } else {
        // Exactly one attempt: a failed store is not tried again.
        QCOMPARE(connector.asked.size(), 1);
        QCOMPARE(connector.asked.first().host, host);
        QCOMPARE(int(connector.asked.first().port), port);
        QCOMPARE(connector.asked.first().database, database);
    }
    QCOMPARE(row.storeName, entry.name);
    QCOMPARE(row.address, shownAddress);
    QCOMPARE(row.telephone, entry.telephone);
    QCOMPARE(row.regularPrice.toString(4), price);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE((QList<qint64> {row.qtyOnHand, row.qtyOrdered, row.qtyLayaway, row.qtyAvailable}), onHandOrderedLayawayAvailable);
    QCOMPARE(row.available, available);
}

// Only the two notes that are found carry an amount; creditRows relies on this when it checks the
// client.
void TstRemoteInquiry::creditRows_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("received");
    QTest::addColumn<QDate>("date");
    QTest::newRow("available") << "10.0.0.1" << "C-17" << "Cdt. Note available." << "25.0000" << false << QDate(2026, 3, 14);
    QTest::newRow("already used") << "10.0.0.1" << "C-18" << "Cdt. Note already used." << "5.5000" << true << QDate();
    QTest::newRow("unknown number") << "10.0.0.1" << "C-19" << "Cdt. Note does not exist." << "0.0000" << false << QDate();
    QTest::newRow("wrong password") << "10.0.0.4" << "C-17" << "Password Not Correct." << "0.0000" << false << QDate();
    QTest::newRow("no connection") << "10.0.0.6" << "C-17" << "Could not connect." << "0.0000" << false << QDate();
}

void TstRemoteInquiry::creditRows()
{
    QFETCH(QString, host);
    QFETCH(QString, number);
    QFETCH(QString, status);
    QFETCH(QString, amount);
    QFETCH(bool, received);
    QFETCH(QDate, date);
    FakeConnector connector = chain();
    // The reference points into the hash and holds only while no server is added to it.
    FakeServer& north = connector.servers[QStringLiteral("10.0.0.1")];
    north.notes[QStringLiteral("C-17")] = {.date = QDate(2026, 3, 14), .telephone = QStringLiteral("4505550000"),
                                           .amountGiven = Currency::fromUnits(25)};
    // A note without a date (day 0) shows none.
    north.notes[QStringLiteral("C-18")] = {.date = QDate(1899, 12, 30), .telephone = QStringLiteral("4505550001"),
                                           .amountGiven = Currency::fromCents(550), .received = true};
    const RemoteCreditRow row = InquireCreditNote(connector, store(1, "North", host), number);
    QCOMPARE(row.status, status);
    QCOMPARE(row.amount.toString(4), amount);
    QCOMPARE(row.received, received);
    QCOMPARE(row.date, date);
    // The client is filled exactly when a note was found. The amount serves as the sign of that,
    // so a found note of zero would need another check.
    QCOMPARE(row.client.isEmpty(), amount == QLatin1String("0.0000"));
}

// An empty result means that the row keeps the grid's normal colours, so the cases without a
// colour test for emptiness and the others look inside.
void TstRemoteInquiry::rowColours()
{
    const auto stock = [](qint64 onHand, const char* text) {
        return RemoteStockGrid::rowColours({onHand, QString::fromLatin1(text)});
    };
    QCOMPARE(stock(3, "Available: 1")->background, QColor(0, 128, 0));
    QCOMPARE(stock(3, "Available: 1")->text, QColor(255, 255, 255));
    // The text also begins with "Available:" here, but with nothing on hand the row must not turn
    // green.
    QVERIFY(!stock(0, "Available: -2"));
    QVERIFY(!stock(-1, "Available: -1"));
    // Of the failures, only a failed connection is red; a wrong password stays uncoloured.
    QVERIFY(!stock(0, "Password Not Correct."));
    QCOMPARE(stock(0, "Could not connect.")->background, QColor(255, 0, 0));
    QCOMPARE(RemoteCreditGrid::rowColours({QStringLiteral("Cdt. Note available.")})->background, QColor(0, 128, 0));
    QCOMPARE(RemoteCreditGrid::rowColours({QStringLiteral("Could not connect.")})->background, QColor(255, 0, 0));
    QVERIFY(!RemoteCreditGrid::rowColours({QStringLiteral("Cdt. Note already used.")}));
}

void TstRemoteInquiry::runAsksStoresWithAnAddressInOrder()
{
    // The factory holds a share of this connector, so the servers last as long as the run may need
    // them. The addresses asked are noted in the copy, which is why the order is checked through
    // the rows.
    auto connector = std::make_shared<FakeConnector>(chain());
    const QList<StoreEntry> stores = {store(0, "Head", "head.office:17001"), store(1, "North", "10.0.0.1"),
                                      store(2, "No address", ""), store(6, "Closed", "10.0.0.6"),
                                      store(8, "Odd", "10.0.0.8")};
    RemoteInquiryRun* run = RemoteInquiryRun::start(RemoteInquiryRun::Kind::Stock, stores, QStringLiteral("NAIL-1"), [connector] {
        // The run's thread gets a connector of its own that shares the fake's servers.
        return std::make_unique<FakeConnector>(*connector);
    });
    // The spies are attached after the run has started, so the test counts on rows being delivered
    // only once this thread's event loop turns, inside wait().
    QSignalSpy rows(run, &RemoteInquiryRun::stockRowReady);
    QSignalSpy finished(run, &RemoteInquiryRun::finished);
    QVERIFY(finished.wait(10000));
    QStringList seen;
    for (const QList<QVariant>& args : rows)
        seen << args.at(0).value<RemoteStockRow>().storeName + QLatin1Char('=') + args.at(0).value<RemoteStockRow>().available;
    // Four rows for five stores: the one without an address gives no row at all, and the refused
    // one does not keep the last from being asked.
    QCOMPARE(seen, (QStringList {QStringLiteral("Head=Available: -5"), QStringLiteral("North=Available: 8"),
                                 QStringLiteral("Closed=Could not connect."), QStringLiteral("Odd=Available: 4")}));
}

void TstRemoteInquiry::stoppedRunHandsNothingBack()
{
    const QList<StoreEntry> stores = {store(1, "North", "10.0.0.1"), store(3, "West", "10.0.0.3")};
    RemoteInquiryRun* run = RemoteInquiryRun::start(RemoteInquiryRun::Kind::CreditNote, stores, QStringLiteral("C-1"),
                                                    [] { return std::make_unique<FakeConnector>(chain()); });
    QSignalSpy rows(run, &RemoteInquiryRun::creditRowReady);
    // Becomes null when the run is destroyed, which gives a way to see the end without touching
    // the raw pointer, no longer valid by then.
    QPointer<RemoteInquiryRun> alive(run);
    // This thread has not gone back to its event loop since the start, so whatever the run has
    // reached by now must not come out as a row.
    run->stop();
    // The run frees itself once its thread has ended, without a row.
    QTRY_VERIFY_WITH_TIMEOUT(!alive, 10000);
    QCOMPARE(rows.size(), 0);
}

void TstRemoteInquiry::anyFailureIsCouldNotConnect_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("factoryThrows");
    QTest::addColumn<QStringList>("expected");
    // The three stores that throw stand between two that answer, so "Odd" at the end shows that
    // the run went on after each kind of exception.
    const QStringList stock = {"North=Available: 8", "Socket=Could not connect.", "Int=Could not connect.",
                               "Memory=Could not connect.", "Odd=Available: 4"};
    // chain() holds no notes, so the stores that answer report a missing note; the code NAIL-1
    // serves as the number here.
    const QStringList notes = {"North=Cdt. Note does not exist.", "Socket=Could not connect.", "Int=Could not connect.",
                               "Memory=Could not connect.", "Odd=Cdt. Note does not exist."};
    // Without a connector no store can be asked, yet each one must still get its row, in order, or
    // the grid would stay empty without a reason.
    QStringList none;
    for (const char* name : {"North", "Socket", "Int", "Memory", "Odd"})
        none << QString::fromLatin1(name) + QStringLiteral("=Could not connect.");
    QTest::newRow("stock, a store throws") << int(RemoteInquiryRun::Kind::Stock) << false << stock;
    QTest::newRow("credit note, a store throws") << int(RemoteInquiryRun::Kind::CreditNote) << false << notes;
    QTest::newRow("stock, no connector") << int(RemoteInquiryRun::Kind::Stock) << true << none;
    QTest::newRow("credit note, no connector") << int(RemoteInquiryRun::Kind::CreditNote) << true << none;
}

void TstRemoteInquiry::anyFailureIsCouldNotConnect()
{
    // The kind travels as an int, a type the test table can carry as it is, and is cast back when
    // the run starts.
    QFETCH(int, kind);
    QFETCH(bool, factoryThrows);
    QFETCH(QStringList, expected);
    const QList<StoreEntry> stores = {store(1, "North", "10.0.0.1"), store(9, "Socket", "10.0.0.9"),
                                      store(10, "Int", "10.0.0.10"), store(11, "Memory", "10.0.0.11"),
                                      store(8, "Odd", "10.0.0.8")};
    RemoteInquiryRun* run = RemoteInquiryRun::start(RemoteInquiryRun::Kind(kind), stores, QStringLiteral("NAIL-1"),
                                                    [factoryThrows]() -> std::unique_ptr<RemoteConnector> {
                                                        // The factory itself fails here, before there is a
                                                        // connector whose connect() could throw.
                                                        if (factoryThrows)
                                                            throw std::runtime_error("no driver");
                                                        return std::make_unique<FakeConnector>(chain());
                                                    });
    QSignalSpy stockRows(run, &RemoteInquiryRun::stockRowReady);
    QSignalSpy creditRows(run, &RemoteInquiryRun::creditRowReady);
    QSignalSpy finished(run, &RemoteInquiryRun::finished);
    QVERIFY(finished.wait(10000));
    QStringList seen;
    // Both spies feed one list, so rows sent through the signal of the other kind would show up as
    // extra entries and fail the comparison.
    for (const QList<QVariant>& args : stockRows)
        seen << args.at(0).value<RemoteStockRow>().storeName + QLatin1Char('=') + args.at(0).value<RemoteStockRow>().available;
    for (const QList<QVariant>& args : creditRows)
        seen << args.at(0).value<RemoteCreditRow>().storeName + QLatin1Char('=') + args.at(0).value<RemoteCreditRow>().status;
    QCOMPARE(seen, expected);
}

// A core application is enough: the waits need an event loop, and QColor is a plain value that
// needs no window system.
QTEST_GUILESS_MAIN(TstRemoteInquiry)
#include "tst_remoteinquiry.moc"
