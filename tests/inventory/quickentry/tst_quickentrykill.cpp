// A workstation saving items through the quick entry is killed (SIGKILL) at random moments, round after
// round, on SQLite or (built with KVEL_TEST_POSTGRES) the test cluster; after each kill the database is
// whole: SQLite's integrity check passes, every new item is whole with its barcode number and its
// tracker row, no number is given twice or above the counter.
#include "../items/ItemTestDatabase.h"

#include "KilledChildRuns.h"

#include <QProcess>
#include <QTest>
#include "TestTools.h"

class TstQuickEntryKill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void killedWorkstationLeavesWholeItems();

private:
    QStringList problems() const;
    ItemTest::ItemDatabase db;
};

void TstQuickEntryKill::initTestCase()
{
    ITEM_TEST_DATABASE(db, 3);
    db.clean();
    db.setDefaults({{KvelDef::UpdateTracker, true}});
    // The child opens the file itself: this process lets go of it.
    db.data->disconnect();
}

QStringList TstQuickEntryKill::problems() const
{
    QStringList found;
    if (DbTest::Engine == DatabaseEngine::SQLite) {
        QProcess check;
        check.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-cmd"),
            QStringLiteral(".load ") + TestTools::binaryPath() + QStringLiteral("/bin/KvelCollations"),
            db.fixture().sqliteFile(), QStringLiteral("PRAGMA integrity_check")});
        check.waitForFinished(60000);
        const QString verdict = QString::fromUtf8(check.readAllStandardOutput()).trimmed();
        if (verdict != QLatin1String("ok"))
            found << QStringLiteral("integrity: ") + verdict;
    }
    const QString isNot = DbTest::Engine == DatabaseEngine::SQLite ? QStringLiteral("IS NOT") : QStringLiteral("IS DISTINCT FROM");
    const QString items = db.from(KvelItm::TableName);
    const QString tracker = db.from(KvelTrk::TableName);
    const QString defaults = db.from(KvelDef::TableName);
    const auto none = [&](const QString& what, const QString& sql) {
        const QStringList rows = db.client(sql);
        if (!rows.isEmpty())
            found << what + QStringLiteral(": ") + rows.mid(0, 5).join(u' ');
    };
    none("half-written items", QStringLiteral("SELECT \"Code\" FROM %1 WHERE \"Description1\" %2 \"Description2\" "
                                              "OR \"Description1\" %2 \"Code\"").arg(items, isNot));
    none("items without a barcode", QStringLiteral("SELECT \"Code\" FROM %1 WHERE \"BarcodeVal\" IS NULL OR \"BarcodeVal\" = 0 "
                                                   "OR \"Barcode\" <> CAST(CAST(\"BarcodeVal\" AS INTEGER) AS TEXT)").arg(items));
    none("barcodes twice", QStringLiteral("SELECT \"Barcode\" FROM %1 GROUP BY \"Barcode\" HAVING COUNT(*) > 1").arg(items));
    none("barcodes above the counter", QStringLiteral("SELECT \"BarcodeVal\" FROM %1 WHERE \"BarcodeVal\" > "
                                                      "(SELECT \"LastBarcodeNo\" FROM %2)").arg(items, defaults));
    none("items without their tracker row", QStringLiteral("SELECT \"Code\" FROM %1 WHERE NOT EXISTS (SELECT 1 FROM %2 "
                                                           "WHERE %2.\"Code\" = 401 AND %2.\"Reference\" = %1.\"Code\")").arg(items, tracker));
    none("tracker rows without their item", QStringLiteral("SELECT \"Reference\" FROM %2 WHERE \"Code\" = 401 AND NOT EXISTS "
                                                           "(SELECT 1 FROM %1 WHERE %1.\"Code\" = %2.\"Reference\")").arg(items, tracker));
    return found;
}

void TstQuickEntryKill::killedWorkstationLeavesWholeItems()
{
    KilledChildRuns runs;
    int saved = 0;
    for (int round = 1; round <= 8; ++round) {
        const QStringList where = DbTest::Engine == DatabaseEngine::SQLite
            ? QStringList {QStringLiteral("sqlite"), db.fixture().dataFolder()}
            : QStringList {QStringLiteral("pg"), TestCluster::host(), QString::number(TestCluster::port()), DbTest::pgDatabaseName()};
        KilledChild child;
        QVERIFY2(child.start(TestTools::binaryPath("/bin/quickentry_child"), where + QStringList {QString::number(round)}), child.told());
        QVERIFY2(child.waitForOutput("ready\n"), child.told());
        // Odd rounds are killed at a random moment after the start, however far it got; even rounds once
        // a first save is in, however long a loaded machine takes over it.
        if (round % 2 == 0)
            QVERIFY2(child.waitForOutput("saved "), child.told());
        QVERIFY2(child.killAfter(runs.ms(round % 2 == 0 ? 0 : 100, 599)), child.told());
        saved += int(child.count("saved "));
        const QStringList wrong = problems();
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("round %1: ").arg(round) + wrong.join(QStringLiteral("; "))));
    }
    QVERIFY(saved > 0);
    const int stored = db.one(QStringLiteral("SELECT COUNT(*) FROM %1").arg(db.from(KvelItm::TableName))).toInt();
    QVERIFY2(stored >= saved, qPrintable(QStringLiteral("%1 told saved, %2 stored").arg(saved).arg(stored)));
}

QTEST_GUILESS_MAIN(TstQuickEntryKill)
#include "tst_quickentrykill.moc"
