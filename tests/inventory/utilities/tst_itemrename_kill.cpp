// An item with many transactions renamed by a child process that is killed (SIGKILL) at random points
// of the run: every time all the rows keep the old code, and the item agrees; a last run left to finish
// gives all of them the new code. Read back with the engine's own client.
#include "DbTestFixture.h"
#include "Schema.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>
#include "TestTools.h"

namespace {

// Enough rows for the rename to take a while: 300,000 on SQLite; on the server, where each chunk of
// ten rows is a round trip, 40,000 keep the test within its time. The benchmark renames an item with a
// million transactions on both engines.
const int TransactionCount = DbTest::Engine == DatabaseEngine::SQLite ? 300000 : 40000;

} // namespace

class TstItemRenameKill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedRenameLeavesAllOldOrAllNew();

private:
    QStringList childArguments(const QString& oldCode, const QString& newCode) const;
    // Starts the rename; kills it once its transaction bar reaches percent (never when percent > 100).
    // Answers whether it finished.
    bool runChild(const QString& oldCode, const QString& newCode, int killAtPercent);
    QStringList codes() const;

    DbTest::Fixture m_fixture;
};

QStringList TstItemRenameKill::childArguments(const QString& oldCode, const QString& newCode) const
{
    if (DbTest::Engine == DatabaseEngine::SQLite)
        return {QStringLiteral("sqlite"), m_fixture.dataFolder(), oldCode, newCode};
    return {QStringLiteral("pg"), DbTest::pgHost(), QString::number(DbTest::pgPort()), DbTest::pgDatabaseName(),
            oldCode, newCode};
}

bool TstItemRenameKill::runChild(const QString& oldCode, const QString& newCode, int killAtPercent)
{
    QProcess child;
    child.start(TestTools::binaryPath("/bin/itemrename_child"), childArguments(oldCode, newCode));
    if (!child.waitForStarted())
        return false;
    QByteArray pending;
    bool killed = false;
    bool done = false;
    const auto readLines = [&] {
        pending += child.readAllStandardOutput();
        qsizetype end;
        while (!killed && (end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            done = done || words.first() == "done";
            if (words.size() == 3 && words[0] == "bar" && words[1] == "0" && words[2].toInt() >= killAtPercent) {
                ::kill(pid_t(child.processId()), SIGKILL);
                killed = true;
            }
        }
    };
    while (child.state() != QProcess::NotRunning && !killed) {
        child.waitForReadyRead(100);
        readLines();
    }
    child.waitForFinished(60000);
    readLines();
    if (!killed && child.exitCode() != 0)
        qWarning() << "child failed:" << child.readAllStandardError();
    return !killed && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && done;
}

QStringList TstItemRenameKill::codes() const
{
    return m_fixture.client(QStringLiteral("SELECT 'item', \"Code\" FROM ") + DbTest::from(QStringLiteral("KvelItm"))
                            + QStringLiteral(" UNION ALL SELECT 'transactions', \"Code\" || ' ' || COUNT(*) FROM ")
                            + DbTest::from(QStringLiteral("KvelItr")) + QStringLiteral(" GROUP BY \"Code\""));
}

void TstItemRenameKill::killedRenameLeavesAllOldOrAllNew()
{
    KVEL_FRESH_DATABASE(m_fixture);
    {
        const std::unique_ptr<Database> db = m_fixture.open();
        for (const char* table : {KvelItm::TableName, KvelItr::TableName, KvelPod::TableName, KvelLyd::TableName,
                                  KvelSld::TableName})
            db->createTable(*GetTableDictionary(QString::fromLatin1(table)));
        QVERIFY(DbTest::insertRow(*db, KvelItm::dictionary(), QStringLiteral("KvelItm"),
                                  {{KvelItm::Code, QStringLiteral("OLD")}, {KvelItm::StoreNo, 0}, {KvelItm::QtyLayAway, 0.0}}));
        const QString series = DbTest::Engine == DatabaseEngine::SQLite
            ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                             "INSERT INTO \"KvelItr\" (\"Code\", \"StoreNo\", \"Quantity\") SELECT 'OLD', 0, i FROM n")
            : QStringLiteral("INSERT INTO \"KvelItr\" (\"Code\", \"StoreNo\", \"Quantity\") "
                             "SELECT 'OLD', 0, i FROM generate_series(1, ?::integer) AS n(i)");
        QVERIFY(DbTest::run(*db, series, {TransactionCount}));
    }
    const QStringList allOld = {QStringLiteral("item|OLD"), QStringLiteral("transactions|OLD %1").arg(TransactionCount)};
    QCOMPARE(codes(), allOld);

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    qInfo("kill points drawn with seed %u", seed);
    for (int round = 0; round < 3; ++round) {
        const int percent = random.bounded(1, 100);
        QVERIFY2(!runChild(QStringLiteral("OLD"), QStringLiteral("NEW"), percent),
                 qPrintable(QStringLiteral("finished before %1 %").arg(percent)));
        QVERIFY2(codes() == allOld, qPrintable(QStringLiteral("killed at %1 %: %2").arg(percent).arg(codes().join(u';'))));
    }
    QVERIFY(runChild(QStringLiteral("OLD"), QStringLiteral("NEW"), 101));
    QCOMPARE(codes(), (QStringList {QStringLiteral("item|NEW"), QStringLiteral("transactions|NEW %1").arg(TransactionCount)}));
}

QTEST_GUILESS_MAIN(TstItemRenameKill)
#include "tst_itemrename_kill.moc"
