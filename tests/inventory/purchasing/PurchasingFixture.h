// What the order and the receiving tests share beyond the shop of ReceivingFixture.h: the large shop of
// the workstation runs (items I0000..., supplier SUP, order 10 over every item), the workstation started
// as a child process (where its database is, what it says on its output, its receipt, its main()), a
// test file written whole, a data terminal that sends one file, and writes refused by the database at a
// chosen count.
#pragma once

#include "PortableLink.h"
#include "../receiving/ReceivingFixture.h"

#include <QFile>
#include <cstdio>
#include <cstring>
#include <memory>

namespace PurchasingTest {

using ReceivingTest::OrderLine;
using ReceivingTest::Shop;

// The code of the large shop's item i: "I0000", "I0001", ...
inline QString itemCode(int i)
{
    return QStringLiteral("I%1").arg(i, 4, 10, QLatin1Char('0'));
}

// One line per item of the large shop, each of quantity at 2.50.
inline QList<OrderLine> orderOfEveryItem(int items, double quantity)
{
    QList<OrderLine> order;
    for (int i = 0; i < items; ++i)
        order << OrderLine {itemCode(i), quantity, QStringLiteral("2.5")};
    return order;
}

// Supplier SUP, the items (retail 9.00, recent cost 3.00) and order 10 of quantity of each, in one
// transaction.
inline void addLargeShop(Shop& shop, int items, double quantity)
{
    TransactionGuard transaction(*shop.data->dbKvel);
    shop.addSupplier(QStringLiteral("SUP"), QStringLiteral("Supplier"));
    for (int i = 0; i < items; ++i)
        shop.addItem(itemCode(i), QStringLiteral("9"), QStringLiteral("3"));
    shop.addOrder(10, QStringLiteral("SUP"), orderOfEveryItem(items, quantity));
    transaction.commit();
}

// Order 10 saved again in the shop's existing database (once received in full or deleted).
inline void addOrderAgain(DbTest::Fixture& fixture, int items, double quantity)
{
    Shop shop(fixture, true);
    TransactionGuard transaction(*shop.data->dbKvel);
    shop.addOrder(10, QStringLiteral("SUP"), orderOfEveryItem(items, quantity));
    transaction.commit();
}

// Where a workstation finds the test's database: "sqlite:<folder>" or "pg:<database>".
inline QString locationOf(const DbTest::Fixture& fixture)
{
    return DbTest::Engine == DatabaseEngine::SQLite ? QStringLiteral("sqlite:") + fixture.dataFolder()
                                                    : QStringLiteral("pg:") + DbTest::pgDatabaseName();
}

inline ConnectionSpec specOf(const QString& location)
{
    const QString where = location.section(QLatin1Char(':'), 1);
    if (location.startsWith(QLatin1String("sqlite:")))
        return ConnectionSpec::embedded(where);
    return ConnectionSpec::server(TestCluster::host(), TestCluster::port(), where);
}

// A line of the workstation's output, sent at once.
inline void say(const char* line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A workstation receiving order 10 at cost on the database at location (see locationOf): messages are
// acknowledged, and the posting's question is answered Yes and the ticket's No.
class ReceivingWorkstation {
public:
    explicit ReceivingWorkstation(const QString& location)
    {
        PostingTest::openDatabase(data, specOf(location));
        receipt = std::make_unique<PurchaseReceiving>(data);
        receipt->SetupFromOrder(QStringLiteral("10"), true);
        user.setAcknowledgeMessages(true);
    }

    // Posts under reference and says "posted" or "failed"; the process's exit code: 0 when posted.
    int post(const QString& reference)
    {
        receipt->reference = reference;
        user.press('Y').press('N');
        const ReceivingPostResult result = receipt->Post(printer, settings);
        say(result == ReceivingPostResult::Posted ? "posted" : "failed");
        return result == ReceivingPostResult::Posted ? 0 : 1;
    }

    TData data;
    std::unique_ptr<PurchaseReceiving> receipt;
    ScriptedDialogAnswerer user;
    TRAWPrinter printer;
    RawPrintSettings settings;
};

// The main() of a test whose executable is also its workstation: "--worker <arguments>" runs worker on
// the arguments, anything else runs the test class.
#define PURCHASING_WORKSTATION_MAIN(TestClass, worker) \
    int main(int argc, char** argv) \
    { \
        QCoreApplication app(argc, argv); \
        if (argc > 2 && qstrcmp(argv[1], "--worker") == 0) \
            return worker(app.arguments().mid(2)); \
        TestClass test; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&test, argc, argv); \
    }

// Counts the writes to tables in the table "wcount" (n, failat) and refuses the write whose count is
// failat (0: none), through a trigger on every insert, update and delete of each table.
inline void installWriteCounter(const DbTest::Fixture& fixture, const QStringList& tables, int failAt = 0)
{
    QStringList ddl;
    const bool lite = DbTest::Engine == DatabaseEngine::SQLite;
    ddl << "CREATE TABLE wcount (n INTEGER, failat INTEGER)" << QStringLiteral("INSERT INTO wcount VALUES (0, %1)").arg(failAt);
    if (!lite)
        ddl << "CREATE FUNCTION count_write() RETURNS trigger AS $$ BEGIN UPDATE wcount SET n = n + 1; "
               "IF (SELECT n FROM wcount) = (SELECT failat FROM wcount) THEN RAISE EXCEPTION 'write refused'; END IF; "
               "RETURN NULL; END $$ LANGUAGE plpgsql";
    for (const QString& table : tables)
        for (const char* event : {"INSERT", "UPDATE", "DELETE"})
            ddl << (lite ? QStringLiteral("CREATE TRIGGER \"w_%1_%2\" AFTER %2 ON %3 BEGIN UPDATE wcount SET n = n + 1; "
                                          "SELECT RAISE(ABORT, 'write refused') WHERE (SELECT n FROM wcount) = (SELECT failat FROM wcount); END")
                         : QStringLiteral("CREATE TRIGGER \"w_%1_%2\" AFTER %2 ON %3 FOR EACH ROW EXECUTE FUNCTION count_write()"))
                          .arg(table, QLatin1String(event), SqlDialect::quote(table));
    for (const QString& statement : ddl)
        fixture.client(statement);
}

inline QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        QTest::qFail("cannot write the test file", __FILE__, __LINE__);
    return path;
}

// A data terminal that sends one file in one block.
class OneFileLink : public PortableLink {
public:
    QByteArray file;
    int served = 0;
    quint32 Online_Create() override { return 3; }
    bool Online_SetupEx(quint32, int, char, char, char) override { return true; }
    bool Online_Connect(quint32) override { return true; }
    void Online_ACK(quint32, char) override {}
    void Online_NAK(quint32, char) override {}
    quint8 Online_ESC_U(quint32, char, const char*, int) override { return PortableAnswer::RequestTaken; }
    quint8 Online_ESC_Y(quint32, char, quint8* buffer, quint8* length) override
    {
        if (served++ > 0) {
            *length = 0;
            return PortableAnswer::EndOfFile;
        }
        std::memcpy(buffer, file.constData(), size_t(file.size()));
        *length = quint8(file.size());
        return PortableAnswer::Block;
    }
    void Online_Disconnect(quint32) override {}
    void Online_Destroy(quint32) override {}
    QString openFailure() const override { return {}; }
};

}  // namespace PurchasingTest
