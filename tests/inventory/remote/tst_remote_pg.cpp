// The remote inquiry against real servers: the test command's PostgreSQL cluster and a second one this
// test starts (tools/pg-cluster.sh spare), each with store databases made from the program's
// dictionaries and seeded with psql. Stores that hold the item (one reached on its own port), one that
// does not, a wrong password, a refused port, a silent port (a socket that never answers) and a store
// without an address. Then the window: it stays responsive while the silent store is asked, and Close
// closes at once. Typed codes, credit-note numbers and remote data with quotes stay data.
#include "Database.h"
#include "DatabaseClients.h"
#include "DbTestFixture.h"
#include "PgRemoteConnector.h"
#include "RemoteGrids.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"
#include "TMaskEdit.h"
#include "TRemItemForm.h"
#include "Table.h"
#include "TdcxGrid.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include "TestTools.h"

namespace {

const QString Host = QStringLiteral("127.0.0.1");
// "abc" with the top bit of every byte set, as the store record keeps the administrator's password.
const QString StoredAbc = QStringLiteral("\u00E1\u00E2\u00E3");

QString script()
{
    return TestTools::sourcePath("/tools/pg-cluster.sh");
}

// psql on a cluster and database; false (with the error logged) when it fails.
bool psql(quint16 port, const QString& database, const QString& sql)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), TestCluster::Password);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("psql"), {QStringLiteral("-h"), Host, QStringLiteral("-p"), QString::number(port), QStringLiteral("-U"),
                                     QStringLiteral("admin"), QStringLiteral("-d"), database, QStringLiteral("-X"),
                                     QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                     QStringLiteral("-c"), sql});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning() << "psql failed:" << p.readAllStandardError();
        return false;
    }
    return true;
}

// A store database as the program makes it, with its administrator.
bool makeStoreDatabase(quint16 port, const QString& name)
{
    if (!psql(port, QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name))
        || !psql(port, QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(name)))
        return false;
    {
        Database db(ConnectionSpec::server(Host, port, name));
        for (const char* table : {KvelItm::TableName, KvelUsr::TableName, KvelCdt::TableName})
            db.createTable(*GetTableDictionary(QString::fromLatin1(table)));
    }
    return psql(port, name, QStringLiteral("INSERT INTO \"KvelUsr\" (\"UserName\", \"Password\") VALUES ('Administrator', 'abc')"));
}

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

class TstRemotePg : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void stockFromTheServers();
    void codesAndNumbersStayData();
    void connectionRefusesWrites_data();
    void connectionRefusesWrites();
    void windowStaysResponsiveWhileAStoreIsSilent();
    void closeDoesNotWait();

private:
    StoreEntry storeNamed(const QString& name) const;

    bool m_ready = false;
    quint16 m_portA = 0;
    quint16 m_portB = 0;
    QString m_spare;
    QTcpServer m_silent;
    QTemporaryDir m_local;
    std::unique_ptr<Database> m_stores;
    std::unique_ptr<Database> m_memory;
    QList<StoreEntry> m_entries;
};

void TstRemotePg::initTestCase()
{
    KVEL_REQUIRE_CLUSTER();
    m_portA = DbTest::pgPort();
    QVERIFY(DbTest::pgHost() == Host);

    // The second cluster, beside (not inside) this test's temporary folder; it starts while the first
    // one gets its store databases.
    m_spare = m_local.path() + QStringLiteral("-spare");
    QProcess start;
    start.start(QStringLiteral("bash"), {script(), QStringLiteral("spare"), m_spare});
    QVERIFY(makeStoreDatabase(m_portA, QStringLiteral("KMgr")));
    QVERIFY(psql(m_portA, QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"Kvel\" WITH (FORCE)")));
    QVERIFY(psql(m_portA, QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"Kvel\" TEMPLATE \"KMgr\"")));
    QVERIFY(start.waitForFinished(120000));
    QVERIFY2(start.exitCode() == 0, start.readAllStandardError().constData());
    m_portB = quint16(QString::fromUtf8(start.readAllStandardOutput()).trimmed().toUInt());
    QVERIFY(m_portB != 0);
    QVERIFY(makeStoreDatabase(m_portB, QStringLiteral("Kvel")));
    QVERIFY(psql(m_portA, QStringLiteral("KMgr"),
                 QStringLiteral("INSERT INTO \"KvelItm\" (\"Code\", \"StoreNo\", \"QtyOnHand\", \"QtyLayAway\", \"QtyOrdered\", "
                                "\"RegularPrice\") VALUES ('NAIL-1', 0, 7, 2, 0, 189900)")));
    QVERIFY(psql(m_portA, QStringLiteral("Kvel"),
                 QStringLiteral("INSERT INTO \"KvelItm\" (\"Code\", \"StoreNo\", \"QtyOnHand\", \"QtyLayAway\", \"QtyOrdered\", "
                                "\"RegularPrice\") VALUES ('NAIL-1', 0, 12.5, 3.5, 1, 199900), ('O''BRIEN', 0, 1, 0, 0, 10000), "
                                "('NAIL-1', 4, 99, 0, 0, 10000);"
                                "INSERT INTO \"KvelCdt\" (\"CreditStr\", \"Date\", \"Telephone\", \"ReceiptNo\", \"CdtAmtGiven\", "
                                "\"CreditReceived\") VALUES ('C''7', '2026-03-14', '514''5551234', 12, 250000, false)")));
    QVERIFY(m_silent.listen(QHostAddress::LocalHost, 0));

    m_entries = {
        {.storeNo = 0, .name = QStringLiteral("Head Office"), .address = QStringLiteral("127.0.0.1:%1").arg(m_portA),
         .telephone = QStringLiteral("5145550000"), .password = StoredAbc},
        {.storeNo = 1, .name = QStringLiteral("North"), .address = QStringLiteral("127.0.0.1:%1").arg(m_portA),
         .telephone = QStringLiteral("5145550001"), .password = StoredAbc},
        {.storeNo = 2, .name = QStringLiteral("West"), .address = QStringLiteral("127.0.0.1:%1").arg(m_portB),
         .telephone = QStringLiteral("5145550002"), .password = StoredAbc},
        {.storeNo = 3, .name = QStringLiteral("Wrong"), .address = QStringLiteral("127.0.0.1:%1").arg(m_portB),
         .telephone = QStringLiteral("5145550003"), .password = QStringLiteral("abc")},
        {.storeNo = 4, .name = QStringLiteral("Refused"), .address = QStringLiteral("127.0.0.1:%1").arg(closedPort()),
         .telephone = QStringLiteral("5145550004"), .password = StoredAbc},
        {.storeNo = 5, .name = QStringLiteral("Silent"), .address = QStringLiteral("127.0.0.1:%1").arg(m_silent.serverPort()),
         .telephone = QStringLiteral("5145550005"), .password = StoredAbc},
        {.storeNo = 6, .name = QStringLiteral("No address"), .telephone = QStringLiteral("5145550006"), .password = StoredAbc},
    };

    // This workstation's stores table.
    m_stores = std::make_unique<Database>(ConnectionSpec::embedded(m_local.filePath(QStringLiteral("Dta"))));
    m_stores->createTable(KvelStr::dictionary());
    for (const StoreEntry& e : std::as_const(m_entries))
        QVERIFY(DbTest::insertRow(*m_stores, KvelStr::dictionary(), QStringLiteral("KvelStr"),
                                  {{KvelStr::StoreNo, e.storeNo}, {KvelStr::StoreName, e.name}, {KvelStr::StoreIP, e.address},
                                   {KvelStr::Telephone, e.telephone}, {KvelStr::Password, e.password}}));
    m_memory = std::make_unique<Database>(ConnectionSpec::memory());
    m_ready = true;
}

void TstRemotePg::cleanupTestCase()
{
    // The second cluster goes away in the background; the test does not wait for it.
    if (!m_spare.isEmpty())
        QProcess::startDetached(QStringLiteral("bash"), {script(), QStringLiteral("spare-stop"), m_spare});
}

StoreEntry TstRemotePg::storeNamed(const QString& name) const
{
    for (const StoreEntry& e : m_entries)
        if (e.name == name)
            return e;
    return {};
}

void TstRemotePg::stockFromTheServers()
{
    QCOMPARE(ReadStores(*m_stores).size(), m_entries.size());
    PgRemoteConnector connector;
    const auto row = [&](const char* name) {
        const RemoteStockRow r = InquireStock(connector, storeNamed(QString::fromLatin1(name)), QStringLiteral("NAIL-1"));
        return QStringList {r.address, r.regularPrice.toString(2), QString::number(r.qtyOnHand), QString::number(r.qtyOrdered),
                            QString::number(r.qtyLayaway), QString::number(r.qtyAvailable), r.available};
    };
    QCOMPARE(row("Head Office"), (QStringList {Host, "18.99", "7", "0", "2", "5", "Available: 5"}));
    QCOMPARE(row("North"), (QStringList {Host, "19.99", "12", "1", "4", "8", "Available: 8"}));
    QCOMPARE(row("West"), (QStringList {Host, "0.00", "0", "0", "0", "0", "Item Does not exist."}));
    QCOMPARE(row("Wrong"), (QStringList {Host, "0.00", "0", "0", "0", "-1", "Password Not Correct."}));
    QCOMPARE(row("Refused"), (QStringList {Host, "0.00", "0", "0", "0", "-1", "Could not connect."}));

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(row("Silent"), (QStringList {Host, "0.00", "0", "0", "0", "-1", "Could not connect."}));
    QVERIFY2(clock.elapsed() < (PgRemoteConnector::ConnectTimeoutSeconds + 2) * 1000, qPrintable(QString::number(clock.elapsed())));
}

void TstRemotePg::codesAndNumbersStayData()
{
    PgRemoteConnector connector;
    const StoreEntry north = storeNamed(QStringLiteral("North"));
    QCOMPARE(InquireStock(connector, north, QStringLiteral("O'BRIEN")).available, QStringLiteral("Available: 1"));
    QCOMPARE(InquireStock(connector, north, QStringLiteral("X' OR '1'='1")).available, QStringLiteral("Item Does not exist."));
    QCOMPARE(InquireStock(connector, north, QStringLiteral("N'; DROP TABLE \"KvelItm\"; --")).available,
             QStringLiteral("Item Does not exist."));
    QCOMPARE(InquireStock(connector, north, QStringLiteral("NAIL-1")).available, QStringLiteral("Available: 8"));

    const RemoteCreditRow note = InquireCreditNote(connector, north, QStringLiteral("C'7"));
    QCOMPARE(note.status, QStringLiteral("Cdt. Note available."));
    QCOMPARE(note.client, QStringLiteral("514'5551234"));
    QCOMPARE(note.date, QDate(2026, 3, 14));
    QCOMPARE(note.amount.toString(2), QStringLiteral("25.00"));
    QCOMPARE(InquireCreditNote(connector, north, QStringLiteral("C' OR ''='")).status, QStringLiteral("Cdt. Note does not exist."));
    // A note is looked for in the store asked only.
    QCOMPARE(InquireCreditNote(connector, storeNamed(QStringLiteral("West")), QStringLiteral("C'7")).status,
             QStringLiteral("Cdt. Note does not exist."));
}

void TstRemotePg::connectionRefusesWrites_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("update") << QStringLiteral("UPDATE \"KvelItm\" SET \"QtyOnHand\" = 0 WHERE \"Code\" = 'NAIL-1'");
    QTest::newRow("insert") << QStringLiteral("INSERT INTO \"KvelItm\" (\"Code\", \"StoreNo\") VALUES ('NEW-1', 0)");
    QTest::newRow("delete") << QStringLiteral("DELETE FROM \"KvelCdt\"");
    QTest::newRow("create table") << QStringLiteral("CREATE TABLE \"Left\" (\"x\" integer)");
}

// The connection an inquiry opens reads only: a statement that writes, sent through it, is refused by
// the server, and the other store's data stays as it was.
void TstRemotePg::connectionRefusesWrites()
{
    QFETCH(QString, sql);
    const QStringList before = QSqlDatabase::connectionNames();
    PgRemoteConnector connector;
    std::unique_ptr<RemoteConnection> connection = connector.connect(RemoteAddressOf(storeNamed(QStringLiteral("North"))));
    QVERIFY(connection->stock(QStringLiteral("NAIL-1")).has_value());
    QStringList opened = QSqlDatabase::connectionNames();
    for (const QString& name : before)
        opened.removeAll(name);
    QCOMPARE(opened.size(), 1);
    {
        QSqlQuery q(QSqlDatabase::database(opened.first(), false));
        QVERIFY2(!q.exec(sql), "the other store's server took a write");
        QVERIFY2(q.lastError().databaseText().contains(QLatin1String("read-only transaction")),
                 qPrintable(q.lastError().text()));
    }
    connection.reset();
    QCOMPARE(DatabaseClients::psql(QStringLiteral("Kvel"),
                                   QStringLiteral("SELECT \"Code\", \"StoreNo\", \"QtyOnHand\" FROM \"KvelItm\" ORDER BY 1, 2")),
             (QStringList{"NAIL-1|0|12.5", "NAIL-1|4|99", "O'BRIEN|0|1"}));
    QCOMPARE(DatabaseClients::psql(QStringLiteral("Kvel"), QStringLiteral("SELECT count(*) FROM \"KvelCdt\"")),
             QStringList(QStringLiteral("1")));
}

void TstRemotePg::windowStaysResponsiveWhileAStoreIsSilent()
{
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    TRemItemForm form({.db = m_stores.get(), .memoryDb = m_memory.get()});
    QSignalSpy done(&form, &TRemItemForm::inquiryDone);
    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(20);
    connect(&ticker, &QTimer::timeout, &form, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
    });

    form.itemCodeEdit()->setValue(QStringLiteral("NAIL-1"));
    QElapsedTimer clock;
    clock.start();
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(form.running());
    // From here on the run is under way; the first showing of the window is not measured.
    sinceTick.start();
    ticker.start();
    QVERIFY(form.stockStatus()->isVisible());
    QVERIFY(done.wait(30000));
    ticker.stop();
    // A window that waited on the silent store would stand still for the whole connection bound (5 s);
    // the bound here leaves room for a machine busy with other work.
    QVERIFY2(longestGap < 500, qPrintable(QStringLiteral("the window stood still for %1 ms").arg(longestGap)));
    QVERIFY(clock.elapsed() < (PgRemoteConnector::ConnectTimeoutSeconds + 5) * 1000);
    QVERIFY(!form.stockStatus()->isVisible());

    Table& rows = *form.stockRows();
    QStringList seen;
    for (rows.first(); !rows.eof(); rows.next())
        seen << rows.value(QStringLiteral("StoreName")).toString() + u'|' + rows.value(QStringLiteral("Telephone")).toString() + u'|'
                + rows.value(QStringLiteral("Available")).toString();
    QCOMPARE(seen, (QStringList {"Head Office|(514) 555-0000|Available: 5", "North|(514) 555-0001|Available: 8",
                                 "West|(514) 555-0002|Item Does not exist.", "Wrong|(514) 555-0003|Password Not Correct.",
                                 "Refused|(514) 555-0004|Could not connect.", "Silent|(514) 555-0005|Could not connect."}));
    const GridModel& grid = *form.stockGrid()->gridModel();
    QCOMPARE(grid.data(grid.index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(0, 128, 0));
    QCOMPARE(grid.data(grid.index(4, 0), Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    QVERIFY(!grid.data(grid.index(2, 0), Qt::BackgroundRole).isValid());

    // The button runs it again on an emptied grid: one row per store, never two. (The silent store has
    // been heard; it leaves the stores table so that the next runs do not wait for it again.)
    QVERIFY(DbTest::run(*m_stores, QStringLiteral("DELETE FROM \"KvelStr\" WHERE \"StoreName\" = 'Silent'")));
    form.itemCodeEdit()->setValue(QStringLiteral("O'BRIEN"));
    form.stockButton()->click();
    QVERIFY(done.wait(30000));
    QCOMPARE(rows.recordCount(), 5);
    rows.first();
    rows.next();
    QCOMPARE(rows.value(QStringLiteral("Available")).toString(), QStringLiteral("Available: 1"));

    // The credit note of another store.
    form.pages()->setCurrentIndex(1);
    form.creditNoteEdit()->setValue(QStringLiteral("C'7"));
    form.creditButton()->click();
    QVERIFY(done.wait(30000));
    Table& notes = *form.creditRows();
    notes.first();
    notes.next();
    QCOMPARE(notes.value(QStringLiteral("Status")).toString(), QStringLiteral("Cdt. Note available."));
    // The remote telephone, quote and all, in the telephone mask's places.
    QCOMPARE(notes.value(QStringLiteral("Client")).toString(), QStringLiteral("(514) '55-51234"));
    QVERIFY(user.requests().isEmpty());
}

void TstRemotePg::closeDoesNotWait()
{
    QVERIFY(DbTest::insertRow(*m_stores, KvelStr::dictionary(), QStringLiteral("KvelStr"),
                              {{KvelStr::StoreNo, 5}, {KvelStr::StoreName, QStringLiteral("Silent")},
                               {KvelStr::StoreIP, storeNamed(QStringLiteral("Silent")).address}, {KvelStr::Password, StoredAbc}}));
    std::unique_ptr<TRemItemForm> form = std::make_unique<TRemItemForm>(
        RemItemFormContext {.db = m_stores.get(), .memoryDb = m_memory.get()});
    form->itemCodeEdit()->setValue(QStringLiteral("NAIL-1"));
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTRY_VERIFY_WITH_TIMEOUT(form->stockRows()->recordCount() >= 5, 20000); // the silent store is being asked
    QVERIFY(form->running());
    QElapsedTimer clock;
    clock.start();
    form->close();
    form.reset();
    QVERIFY2(clock.elapsed() < 200, qPrintable(QString::number(clock.elapsed())));
    // The run ends alone: here at once, as the silent store hangs up.
    m_silent.close();
    while (QTcpSocket* socket = m_silent.nextPendingConnection())
        delete socket;
    QTest::qWait(500);
}

QTEST_MAIN(TstRemotePg)
#include "tst_remote_pg.moc"
