// Workstations saving and deleting purchase orders, on SQLite and on the test cluster: one killed with
// SIGKILL at random moments while it saves or deletes a large order (after each run the database is
// sound, the order is there whole or gone whole, the books agree), and two saving new orders at the same
// time (every save gets through, the numbers differ, the defaults record holds the highest).
//
// The same executable is the workstation when started with "--worker <location> <mode> <argument>".
// KVEL_SEED replays the kill moments (the seed is printed).
#include "ProgramSettings.h"
#include "PurchaseOrder.h"
#include "PurchasingFixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>

using namespace ReceivingTest;
using namespace PurchasingTest;

namespace {

// Both addLargeShop and addOrderAgain get this count, and the check after each kill expects it
// back, so all three have to use the same number.
constexpr int Lines = 500;

// "save q": order 10 with every line's quantity set to q; "delete": order 10 deleted; "new n": n new
// orders of one line each, one after the other.
int runWorker(const QStringList& args)
{
    TData data;
    PostingTest::openDatabase(data, specOf(args.value(0)));
    const QString mode = args.value(1);
    const int argument = args.value(2).toInt();
    // Nobody sits at a worker process, so messages are acknowledged here, and the requests it
    // collects are printed if a save fails.
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    if (mode == QLatin1String("new")) {
        auto orders = OpenTable(*data.dbKvel, QString::fromLatin1(KvelPos::TableName), QString::fromLatin1(KvelPos::ByPONumber), true);
        say("saving");
        for (int round = 0; round < argument; ++round) {
            PurchaseOrder order(data);
            // The appended row only gives LoadOrder a new record to read. It is cancelled, not
            // posted, so the order reaches the database through Save alone.
            orders->append();
            order.LoadOrder(*orders);
            orders->cancel();
            order.ShowSupplier(QStringLiteral("SUP"));
            order.DetFile().append();
            // The items repeat after seven rounds (round 7 takes item 0 again), and both workers
            // go through them in the same sequence, so they post to the same items.
            order.FillLineFromItem(itemCode(round % 7));
            order.DetFile().post();
            if (order.Save(true) != OrderSaveResult::Saved) {
                say("failed");
                for (const DialogRequest& r : user.requests())
                    say(qPrintable(r.text));
                return 1;
            }
        }
        say("saved");
        return 0;
    }
    PurchaseOrder order(data);
    // Exit code 2 means that order 10 was not there to load; 1 means that the save or delete was
    // refused.
    if (!order.LoadOrder(10, 0))
        return 2;
    if (mode == QLatin1String("save")) {
        Table& lines = order.DetFile();
        for (lines.first(); !lines.eof(); lines.next()) {
            lines.edit();
            lines.setValue(QString::fromLatin1(OrderLineFields::Quantity), argument);
            lines.post();
        }
        // Printed only after all lines are edited, because the parent starts its clock and its
        // kill delay at this word and should measure Save alone.
        say("saving");
        const bool saved = order.Save(true) == OrderSaveResult::Saved;
        say(saved ? "saved" : "failed");
        return saved ? 0 : 1;
    }
    // The answer has to be waiting before Delete asks its question.
    user.press('Y');
    say("saving");
    const bool deleted = order.Delete();
    say(deleted ? "saved" : "failed");
    return deleted ? 0 : 1;
}

}  // namespace

class TstPurchaseOrderKill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void killedWhileSaving();
    void twoWorkstationsSaveNewOrders();

private:
    // Not a slot, so Qt Test does not run it as a test; each test calls it first and so does not
    // depend on what the other left behind.
    void seedShop();
    DbTest::Fixture m_fixture;
};

void TstPurchaseOrderKill::initTestCase()
{
    ProgramVariant = 3;
}

void TstPurchaseOrderKill::seedShop()
{
    KVEL_FRESH_DATABASE(m_fixture);
    Shop shop(m_fixture);
    shop.setDefault(KvelDef::UpdateTracker, true);
    shop.setRight(KvelUsr::POModify, true);
    shop.setRight(KvelUsr::PODelete, true);
    addLargeShop(shop, Lines, 4);
}

void TstPurchaseOrderKill::killedWhileSaving()
{
    seedShop();
    const quint32 seed = qEnvironmentVariableIsSet("KVEL_SEED") ? quint32(qEnvironmentVariableIntValue("KVEL_SEED"))
                                                               : QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);
    const int runs = DbTest::Engine == DatabaseEngine::SQLite ? 16 : 8;
    qint64 workMs = 0;
    int killedInFlight = 0;
    // Run 0 is never killed: it measures how long a whole save takes. On SQLite that makes 17
    // children, 16 of them killed.
    for (int run = 0; run <= runs; ++run) {
        // Every fourth run deletes; the others save new quantities.
        const bool remove = run % 4 == 3;
        // A new quantity for each run (5, 6, 7 and so on) makes a half-saved order visible, as its
        // lines would then hold two different quantities. A delete ignores the value.
        const QString quantity = QString::number(5 + run);
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--worker"), locationOf(m_fixture), remove ? QStringLiteral("delete") : QStringLiteral("save"), quantity});
        QVERIFY(child.waitForStarted());
        QByteArray said;
        QElapsedTimer clock;
        clock.start();
        // Output can arrive in pieces, so it is collected until the word is complete. The loop
        // also ends when the child exits or after two minutes, and the check below then shows what
        // it said.
        while (!said.contains("saving\n") && child.state() == QProcess::Running && clock.elapsed() < 120000) {
            child.waitForReadyRead(100);
            said += child.readAllStandardOutput();
        }
        QVERIFY2(said.contains("saving\n"), qPrintable(QString::fromUtf8(said + child.readAllStandardError())));
        QElapsedTimer working;
        working.start();
        if (run == 0) {
            QVERIFY(child.waitForFinished(300000));
            workMs = working.elapsed();
            QCOMPARE(child.exitCode(), 0);
        } else {
            // The delay runs a quarter past the measured time, so some kills can also land after
            // the work is done: with 400 ms measured, bounded(500) gives 0 to 499. The minimum of
            // 1 keeps the bound above zero when the save took less than a millisecond.
            const int delayMs = int(random.bounded(quint32(qMax<qint64>(workMs, 1) * 5 / 4)));
            QThread::msleep(quint32(delayMs));
            child.kill();
            QVERIFY(child.waitForFinished());
            // The rest of the output is read only once the process has ended, so a "saved" printed
            // just before the kill is still seen. Without that word the work may or may not have
            // been committed, which is why the checks below accept both the old and the new state.
            said += child.readAllStandardOutput();
            if (!said.contains("saved\n"))
                ++killedInFlight;
        }
        if (DbTest::Engine == DatabaseEngine::SQLite)
            QCOMPARE(DatabaseClients::single(m_fixture.client(QStringLiteral("PRAGMA integrity_check"))), "ok");
        const QString context = QStringLiteral("seed %1, run %2").arg(seed).arg(run);
        const QString headers = DatabaseClients::single(
            m_fixture.client(QStringLiteral("SELECT COUNT(*) FROM %1").arg(DbTest::from(KvelPos::TableName))));
        // One row for each distinct quantity, with its line count. A whole order gives a single
        // row ending in "|500"; a save torn in run 1 would give two, such as 200 lines with 5 and
        // 300 with 6.
        const QStringList quantities = m_fixture.client(QStringLiteral("SELECT %1, COUNT(*) FROM %2 GROUP BY %1")
                                                            .arg(PostingTest::q("Quantity"), DbTest::from(KvelPod::TableName)));
        if (headers == "0") {
            QVERIFY2(quantities.isEmpty(), qPrintable(context + ": lines without their order"));
        } else {
            QCOMPARE(headers, "1");
            QVERIFY2(quantities.size() == 1 && quantities.first().endsWith(QStringLiteral("|%1").arg(Lines)),
                qPrintable(context + ": " + quantities.join(' ')));
        }
        const QStringList faults = PostingTest::stockFaults(m_fixture);
        QVERIFY2(faults.isEmpty(), qPrintable(context + ": " + faults.join('\n')));
        // The next worker needs order 10; without it that worker would exit before printing
        // "saving" and the run would fail.
        if (headers == "0")
            addOrderAgain(m_fixture, Lines, 4);
    }
    qInfo("%d of %d runs killed with the work in flight", killedInFlight, runs);
    // If every child had finished before its kill, the runs would have shown nothing about
    // interrupted work.
    QVERIFY(killedInFlight > 0);
}

void TstPurchaseOrderKill::twoWorkstationsSaveNewOrders()
{
    seedShop();
    const int rounds = DbTest::Engine == DatabaseEngine::SQLite ? 40 : 25;
    // Both are started before either is waited for, so that their saves overlap. As children of
    // the test object they are still cleaned up when a failed check leaves the function early.
    QList<QProcess*> workers;
    for (int i = 0; i < 2; ++i) {
        auto* child = new QProcess(this);
        child->setProcessChannelMode(QProcess::MergedChannels);
        child->start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--worker"), locationOf(m_fixture), QStringLiteral("new"), QString::number(rounds)});
        QVERIFY(child->waitForStarted());
        workers << child;
    }
    for (QProcess* child : workers) {
        QVERIFY(child->waitForFinished(600000));
        const QByteArray said = child->readAll();
        QVERIFY2(child->exitCode() == 0 && said.contains("saved\n"), said.constData());
        delete child;
    }
    // Order 10 comes from seedShop and is not one of the new ones.
    const QStringList numbers = m_fixture.client(QStringLiteral("SELECT %1 FROM %2 WHERE %1 <> 10 ORDER BY 1")
                                                     .arg(PostingTest::q("PONumber"), DbTest::from(KvelPos::TableName)));
    QCOMPARE(numbers.size(), 2 * rounds);
    // A number given out twice would shrink the set: on SQLite 80 orders with one duplicate leave
    // 79.
    QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), 2 * rounds);
    // Compared as numbers, because as text "9" would rank above "10".
    double highest = 0;
    for (const QString& n : numbers)
        highest = std::max(highest, n.toDouble());
    QCOMPARE(DatabaseClients::single(m_fixture.client(QStringLiteral("SELECT %1 FROM %2")
                                                          .arg(PostingTest::q(KvelDef::NextPOrderNo), DbTest::from(KvelDef::TableName))))
                 .toDouble(),
        highest);
    // One tracker record with this code is expected for each saved order, so 80 on SQLite and 50
    // on the cluster.
    QCOMPARE(DatabaseClients::single(m_fixture.client(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 601")
                                                          .arg(DbTest::from(KvelTrk::TableName), PostingTest::q("Code")))),
        QString::number(2 * rounds));
    const QStringList faults = PostingTest::stockFaults(m_fixture);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

PURCHASING_WORKSTATION_MAIN(TstPurchaseOrderKill, runWorker)

#include "tst_purchaseorder_kill.moc"
