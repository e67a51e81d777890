// A workstation saving repairs with new clients is killed (SIGKILL) at random moments, round after
// round; after each kill the SQLite file is whole and so is every save: each repair has its client and
// its two tracker rows, no client or tracker row is left without its repair, and "LastRepairNo" is the
// highest repair stored.
#include "../../inventory/items/ItemTestDatabase.h"

#include "KilledChildRuns.h"

#include <QProcess>
#include <QTest>
#include "TestTools.h"

class TstRepairKill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void killedWorkstationLeavesWholeRepairs();

private:
    QStringList problems() const;
    ItemTest::ItemDatabase db;
};

void TstRepairKill::initTestCase()
{
    ITEM_TEST_DATABASE(db, 3);
    db.clean();
    db.setDefaults({{KvelDef::UpdateTracker, true}, {KvelDef::LastRepairNo, 0}});
    db.data->disconnect();
}

QStringList TstRepairKill::problems() const
{
    QStringList found;
    QProcess check;
    check.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-cmd"),
        QStringLiteral(".load ") + TestTools::binaryPath() + QStringLiteral("/bin/KvelCollations"),
        db.fixture().sqliteFile(), QStringLiteral("PRAGMA integrity_check")});
    check.waitForFinished(60000);
    const QString verdict = QString::fromUtf8(check.readAllStandardOutput()).trimmed();
    if (verdict != QLatin1String("ok"))
        found << QStringLiteral("integrity: ") + verdict;
    const QString repairs = db.from(KvelRep::TableName);
    const QString clients = db.from(KvelCus::TableName);
    const QString tracker = db.from(KvelTrk::TableName);
    const QString defaults = db.from(KvelDef::TableName);
    const auto none = [&](const QString& what, const QString& sql) {
        const QStringList rows = db.client(sql);
        if (!rows.isEmpty())
            found << what + QStringLiteral(": ") + rows.mid(0, 5).join(u' ');
    };
    none("repairs without their client", QStringLiteral("SELECT \"RepairNo\" FROM %1 r WHERE NOT EXISTS (SELECT 1 FROM %2 c "
                                                         "WHERE c.\"Telephone1\" = r.\"Telephone\")").arg(repairs, clients));
    none("clients without their repair", QStringLiteral("SELECT \"Telephone1\" FROM %2 c WHERE NOT EXISTS (SELECT 1 FROM %1 r "
                                                         "WHERE c.\"Telephone1\" = r.\"Telephone\")").arg(repairs, clients));
    none("repairs without their tracker row", QStringLiteral("SELECT \"RepairNo\" FROM %1 r WHERE NOT EXISTS (SELECT 1 FROM %2 t "
                                                              "WHERE t.\"Code\" = 701 AND t.\"Reference\" = r.\"RepairStr\")").arg(repairs, tracker));
    none("tracker rows without their repair", QStringLiteral("SELECT \"Reference\" FROM %2 t WHERE t.\"Code\" = 701 AND NOT EXISTS "
                                                              "(SELECT 1 FROM %1 r WHERE t.\"Reference\" = r.\"RepairStr\")").arg(repairs, tracker));
    none("client rows without their tracker row", QStringLiteral("SELECT \"Telephone1\" FROM %1 c WHERE NOT EXISTS (SELECT 1 FROM %2 t "
                                                                  "WHERE t.\"Code\" = 201 AND t.\"Reference\" = c.\"Telephone1\")").arg(clients, tracker));
    none("a counter behind its repairs", QStringLiteral("SELECT \"LastRepairNo\" FROM %1 WHERE \"LastRepairNo\" <> "
                                                         "(SELECT COALESCE(MAX(\"RepairNo\"), 0) FROM %2)").arg(defaults, repairs));
    return found;
}

void TstRepairKill::killedWorkstationLeavesWholeRepairs()
{
    KilledChildRuns runs;
    int saved = 0;
    for (int round = 1; round <= 10; ++round) {
        KilledChild child;
        QVERIFY2(child.start(TestTools::binaryPath("/bin/repair_child"), {db.fixture().dataFolder(), QString::number(round)}), child.told());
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
    const int stored = db.one(QStringLiteral("SELECT COUNT(*) FROM %1").arg(db.from(KvelRep::TableName))).toInt();
    QVERIFY2(stored >= saved, qPrintable(QStringLiteral("%1 told saved, %2 stored").arg(saved).arg(stored)));
}

QTEST_GUILESS_MAIN(TstRepairKill)
#include "tst_repairkill.moc"
