// PostgreSQL connections to the other stores.
#include "PgRemoteConnector.h"

#include "Database.h"
#include "Exceptions.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "KvelText.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

namespace {

using Kvel::tr;

// The one way out for failures here, in look-up, opening and statements alike: the translated
// sentence comes first, then the technical detail.
[[noreturn]] void fail(const QString& detail)
{
    throw Exception(tr("Could not connect.") + QStringLiteral(" ") + detail);
}

// The address of host, looked up within the time left; raises when none is found in time.
QHostAddress lookUp(const QString& host, int timeoutMs)
{
    // A numeric address needs no look-up and returns at once.
    QHostAddress literal;
    if (literal.setAddress(host))
        return literal;
    QHostInfo info;
    bool answered = false;
    // The look-up is asynchronous; this local loop waits until either the answer or the timer ends
    // it, and answered tells which. Other events of the thread are handled during the wait.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    const int id = QHostInfo::lookupHost(host, &loop, [&](const QHostInfo& result) {
        info = result;
        answered = true;
        loop.quit();
    });
    timer.start(timeoutMs);
    loop.exec();
    if (!answered) {
        // The callback writes to local variables by reference, so it must not run once this
        // function has been left.
        QHostInfo::abortHostLookup(id);
        fail(QStringLiteral("(name look-up of %1 timed out)").arg(host));
    }
    if (info.addresses().isEmpty())
        fail(QStringLiteral("(%1: %2)").arg(host, info.errorString()));
    return info.addresses().first();
}

// Owns one named Qt connection from its opening to its removal. Each query fetches the handle by
// name, so no handle is kept as a member that would stand in the way of the removal.
class PgRemoteConnection : public RemoteConnection {
public:
    explicit PgRemoteConnection(const QString& name)
        : m_name(name)
        , m_dialect(DatabaseEngine::PostgreSQL)
    {
    }

    ~PgRemoteConnection() override
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }

    std::optional<QString> administratorPassword() override
    {
        QSqlQuery q = run(QStringLiteral("SELECT \"Password\" FROM \"KvelUsr\" WHERE \"UserName\" = ?"),
                          {QStringLiteral("Administrator")});
        // No such user gives nullopt, which differs from a user whose password is empty.
        if (!q.next())
            return std::nullopt;
        return q.value(0).toString();
    }

    std::optional<RemoteStock> stock(const QString& itemCode) override
    {
        // The dictionary describes the columns, so that the dialect can turn the code into its
        // stored form and the stored price back into a Currency.
        const TableDictionary items = KvelItm::dictionary();
        QSqlQuery q = run(QStringLiteral("SELECT \"QtyOnHand\", \"QtyLayAway\", \"QtyOrdered\", \"RegularPrice\" "
                                         "FROM \"KvelItm\" WHERE \"Code\" = ? AND \"StoreNo\" = 0"),
                          {m_dialect.toStorage(*items.field(KvelItm::Code), itemCode)});
        // nullopt means the other store has no such item; a statement that fails raises an
        // exception instead.
        if (!q.next())
            return std::nullopt;
        return RemoteStock {
            .qtyOnHand = q.value(0).toDouble(),
            .qtyLayaway = q.value(1).toDouble(),
            .qtyOrdered = q.value(2).toDouble(),
            .regularPrice = m_dialect.fromStorage(*items.field(KvelItm::RegularPrice), q.value(3)).value<Currency>(),
        };
    }

    std::optional<RemoteCreditNote> creditNote(const QString& creditNo) override
    {
        const TableDictionary notes = KvelCdt::dictionary();
        QSqlQuery q = run(QStringLiteral("SELECT \"Date\", \"Telephone\", \"ReceiptNo\", \"CdtAmtGiven\", \"CreditReceived\" "
                                         "FROM \"KvelCdt\" WHERE \"CreditStr\" = ?"),
                          {m_dialect.toStorage(*notes.field(KvelCdt::CreditStr), creditNo)});
        if (!q.next())
            return std::nullopt;
        // The numbers passed to value() follow the column order of the SELECT, so both must change
        // together.
        return RemoteCreditNote {
            .date = m_dialect.fromStorage(*notes.field(KvelCdt::Date), q.value(0)).toDate(),
            .telephone = q.value(1).toString(),
            .receiptNo = q.value(2).toLongLong(),
            .amountGiven = m_dialect.fromStorage(*notes.field(KvelCdt::CdtAmtGiven), q.value(3)).value<Currency>(),
            .received = q.value(4).toBool(),
        };
    }

private:
    // Prepares, binds by position and executes. The values must stand in the order of the question
    // marks.
    QSqlQuery run(const QString& sql, const QVariantList& values)
    {
        // The false keeps Qt from reopening a closed connection here; the statement then fails and
        // raises.
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            fail(q.lastError().text());
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec())
            fail(q.lastError().text());
        return q;
    }

    QString m_name;
    SqlDialect m_dialect;
};

} // namespace

std::unique_ptr<RemoteConnection> PgRemoteConnector::connect(const RemoteAddress& address)
{
    // Qt replaces a connection when its name is added again, so each gets a number of its own. The
    // counter is atomic because connections may be made in several threads.
    static QAtomicInteger<quint64> counter;
    const QString name = QStringLiteral("kvel-remote-%1").arg(counter.fetchAndAddRelaxed(1));

    QElapsedTimer clock;
    clock.start();
    const QHostAddress host = lookUp(address.host, ConnectTimeoutSeconds * 1000);
    // libpq counts whole seconds, and no fewer than 2.
    const qint64 leftMs = ConnectTimeoutSeconds * 1000 - clock.elapsed();
    if (leftMs < 1000)
        fail(QStringLiteral("(no time left to connect)"));
    const int connectSeconds = std::max(2, int(leftMs / 1000));

    // Made before the handle below, so if opening raises, the handle is destroyed first and this
    // object's destructor then removes the named connection.
    auto connection = std::make_unique<PgRemoteConnection>(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(address.host);
    db.setPort(address.port);
    db.setDatabaseName(address.database);
    db.setUserName(QStringLiteral("admin"));
    db.setPassword(ServerAdminPassword());
    // With hostaddr libpq uses the address already found and does not look the name up again. The
    // options value is quoted because it contains spaces; it makes the server stop statements
    // after 10000 ms and start transactions read-only by default.
    db.setConnectOptions(QStringLiteral("hostaddr=%1;connect_timeout=%2;options='-c statement_timeout=%3 "
                                        "-c default_transaction_read_only=on'")
                             .arg(host.toString())
                             .arg(connectSeconds)
                             .arg(StatementTimeoutMs));
    if (!db.open())
        fail(db.lastError().text());
    return connection;
}
