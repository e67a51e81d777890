// A workstation receiving 1,000 lines against an order is killed with SIGKILL at random moments, many
// times over, on SQLite and on the test cluster: after each run the database is sound, the receipt is
// posted whole or not at all, and the books agree.
//
// The same executable is the workstation when started with "--worker <location> <reference>".
// KVEL_SEED replays the kill moments (the seed is printed).
#include "KilledChildRuns.h"
#include "ProgramSettings.h"
#include "PurchasingFixture.h"

#include <QElapsedTimer>
#include <cstdio>

using namespace ReceivingTest;
using namespace PurchasingTest;

namespace {

constexpr int Lines = 1000;

// The workstation: the order's lines (or, once the order is gone, the same items) received at cost.
int runWorker(const QStringList& args)
{
    ReceivingWorkstation workstation(args.value(0));
    PurchaseReceiving& receipt = *workstation.receipt;
    if (receipt.TrnData().isEmpty()) {
        for (int i = 0; i < Lines; ++i) {
            Table& lines = receipt.TrnData();
            lines.append();
            receipt.SetLineCode(itemCode(i));
            lines.setValue(QString::fromLatin1(PurchaseLineFields::Quantity), 5);
            lines.post();
        }
    }
    say("posting");
    return workstation.post(args.value(1));
}

}  // namespace

class TstReceivingKill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void killedWhilePosting();

private:
    DbTest::Fixture m_fixture;
};

void TstReceivingKill::initTestCase()
{
    ProgramVariant = 3;
}

void TstReceivingKill::killedWhilePosting()
{
    KVEL_FRESH_DATABASE(m_fixture);
    {
        Shop shop(m_fixture);
        addLargeShop(shop, Lines, 4);
    }
    KilledChildRuns runs;
    const quint32 seed = runs.seed();
    const int runCount = DbTest::Engine == DatabaseEngine::SQLite ? 12 : 6;
    qint64 postingMs = 0;
    int killedInFlight = 0;
    for (int run = 0; run <= runCount; ++run) {
        const QString reference = QStringLiteral("RUN%1").arg(run);
        KilledChild child;
        QVERIFY2(child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--worker"), locationOf(m_fixture), reference}),
            child.told());
        QVERIFY2(child.waitForOutput("posting\n"), child.told());
        QElapsedTimer posting;
        posting.start();
        if (run == 0) {
            // The first run goes through: how long a posting takes here.
            QVERIFY2(child.waitForFinished(), child.told());
            postingMs = posting.elapsed();
            QCOMPARE(child.process().exitCode(), 0);
        } else {
            const int delayMs = runs.between(0, int(qMax<qint64>(postingMs, 1) * 5 / 4) - 1);
            // The posting may have ended before the kill.
            QVERIFY2(child.stopAfter(std::chrono::milliseconds(delayMs)), child.told());
            if (!child.said().contains("posted\n"))
                ++killedInFlight;
            qInfo("run %d: killed %d ms after the posting began (a posting takes %lld ms)", run, delayMs, postingMs);
        }
        if (DbTest::Engine == DatabaseEngine::SQLite)
            QCOMPARE(DatabaseClients::single(m_fixture.client(QStringLiteral("PRAGMA integrity_check"))), "ok");
        const QString rows = DatabaseClients::single(m_fixture.client(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = '%3'").arg(DbTest::from(KvelItr::TableName), PostingTest::q("Reference"), reference)));
        QVERIFY2(rows == "0" || rows == QString::number(Lines), qPrintable(reference + ": " + rows + " rows"));
        const QStringList faults = PostingTest::stockFaults(m_fixture);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("seed %1, run %2: ").arg(seed).arg(run) + faults.join('\n')));
        if (DatabaseClients::single(m_fixture.client(QStringLiteral("SELECT COUNT(*) FROM %1").arg(DbTest::from(KvelPos::TableName)))) == "0") {
            // Received in full: the next run receives a new order of the same lines.
            addOrderAgain(m_fixture, Lines, 4);
        }
    }
    qInfo("%d of %d runs killed with the posting in flight", killedInFlight, runCount);
    QVERIFY(killedInFlight > 0);
}

PURCHASING_WORKSTATION_MAIN(TstReceivingKill, runWorker)

#include "tst_receiving_kill.moc"
