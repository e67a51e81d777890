// Two workstations receive the same saved order at the same moment, on SQLite (one database file) and on
// the test cluster. Both load the order before either posts. Each receipt is posted whole, the order
// comes down once per receipt, an order emptied by the first is not touched by the second, and the books
// agree after each round.
//
// The same executable is the workstation when started with "--worker <location> <reference> <quantity>";
// it loads the order, says "ready", and posts when it reads a line on its input.
#include "ProgramSettings.h"
#include "PurchasingFixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>

using namespace ReceivingTest;
using namespace PurchasingTest;

namespace {

constexpr int Lines = 150;
constexpr int Ordered = 10;

// The workstation: order 10 received at cost, each line at the quantity given.
int runWorker(const QStringList& args)
{
    ReceivingWorkstation workstation(args.value(0));
    Table& lines = workstation.receipt->TrnData();
    if (lines.recordCount() != Lines) {
        say("order not loaded");
        return 2;
    }
    for (lines.first(); !lines.eof(); lines.next()) {
        lines.edit();
        lines.setValue(QString::fromLatin1(PurchaseLineFields::Quantity), args.value(2).toInt());
        lines.post();
    }
    say("ready");
    for (int c = std::getchar(); c != '\n' && c != EOF; c = std::getchar()) {
    }
    const int exitCode = workstation.post(args.value(1));
    for (const DialogRequest& r : workstation.user.requests())
        std::fprintf(stdout, "asked: %s\n", qPrintable(r.text));
    std::fflush(stdout);
    return exitCode;
}

}  // namespace

class TstReceivingTogether : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void oneOrderReceivedByTwo();

private:
    // Both workstations load the order, then post at once; both must post.
    void receiveTogether(const QString& reference, int quantity);
    QString one(const QString& sql) const { return DatabaseClients::single(m_fixture.client(sql)); }
    DbTest::Fixture m_fixture;
};

void TstReceivingTogether::initTestCase()
{
    ProgramVariant = 3;
}

void TstReceivingTogether::receiveTogether(const QString& reference, int quantity)
{
    QProcess children[2];
    for (int w = 0; w < 2; ++w) {
        children[w].setProcessChannelMode(QProcess::SeparateChannels);
        children[w].start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--worker"), locationOf(m_fixture), reference + QString::number(w), QString::number(quantity)});
        QVERIFY(children[w].waitForStarted());
    }
    QByteArray said[2];
    for (int w = 0; w < 2; ++w) {
        QElapsedTimer clock;
        clock.start();
        while (!said[w].contains("ready\n") && children[w].state() == QProcess::Running && clock.elapsed() < 120000) {
            children[w].waitForReadyRead(100);
            said[w] += children[w].readAllStandardOutput();
        }
        QVERIFY2(said[w].contains("ready\n"), qPrintable(QString::fromUtf8(said[w] + children[w].readAllStandardError())));
    }
    for (QProcess& child : children)
        child.write("go\n");
    for (int w = 0; w < 2; ++w) {
        QVERIFY(children[w].waitForFinished(300000));
        said[w] += children[w].readAllStandardOutput();
        QVERIFY2(children[w].exitCode() == 0, qPrintable(QString::fromUtf8(said[w] + children[w].readAllStandardError())));
        // Each receipt whole.
        QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = '%3'")
                         .arg(DbTest::from(KvelItr::TableName), PostingTest::q("Reference"), reference + QString::number(w))),
                 QString::number(Lines));
    }
    if (DbTest::Engine == DatabaseEngine::SQLite)
        QCOMPARE(one(QStringLiteral("PRAGMA integrity_check")), "ok");
    const QStringList faults = PostingTest::stockFaults(m_fixture);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TstReceivingTogether::oneOrderReceivedByTwo()
{
    KVEL_FRESH_DATABASE(m_fixture);
    {
        Shop shop(m_fixture);
        addLargeShop(shop, Lines, Ordered);
    }
    const QString items = DbTest::from(KvelItm::TableName);
    const QString orderLines = DbTest::from(KvelPod::TableName);
    // The smallest and the largest value of a column, as whole numbers.
    const auto range = [&](const char* column, const QString& table) {
        return one(QStringLiteral("SELECT CAST(MIN(%1) AS INTEGER) || ',' || CAST(MAX(%1) AS INTEGER) FROM %2")
                       .arg(PostingTest::q(column), table));
    };

    // 3 of each line by each workstation: the order comes down by 6, never by 3 only.
    receiveTogether(QStringLiteral("PART"), 3);
    QCOMPARE(range("Quantity", orderLines), QStringLiteral("4,4"));
    QCOMPARE(range("QtyOrdered", items), QStringLiteral("4,4"));
    QCOMPARE(range("QtyOnHand", items), QStringLiteral("6,6"));
    QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM %1").arg(orderLines)), QString::number(Lines));

    // 4 of each by each: the first empties the order and removes it, the second finds it gone and posts
    // plain purchases; nothing is taken off twice.
    receiveTogether(QStringLiteral("REST"), 4);
    QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM %1").arg(DbTest::from(KvelPos::TableName))), "0");
    QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM %1").arg(orderLines)), "0");
    QCOMPARE(range("QtyOrdered", items), QStringLiteral("0,0"));
    QCOMPARE(range("QtyOnHand", items), QStringLiteral("14,14"));
    QCOMPARE(one(QStringLiteral("SELECT CAST(%1 AS INTEGER) FROM %2").arg(PostingTest::q("TotalOrders"), DbTest::from(KvelSup::TableName))), "0");
}

PURCHASING_WORKSTATION_MAIN(TstReceivingTogether, runWorker)

#include "tst_receiving_together.moc"
