// A workstation that dies in the middle of its work: a child process writing to the embedded
// database is killed with SIGKILL inside a transaction, or half-way through a restructure. The
// database must hold the last committed state and pass SQLite's integrity check.
#include "DbTestFixture.h"

#include <QThread>
#include <cstdio>

using namespace DbTest;

namespace {

// Decides the role of the process: main() runs the child's work when this variable is set and the
// tests when it is not, so one executable serves as both.
const char ChildVariable[] = "KVEL_CRASH_CHILD";

TableDictionary countTable()
{
    TableDictionary d;
    d.tableName = QStringLiteral("KvelTst");
    d.fields = {
        {.name = "Code", .type = FieldType::ShortString, .size = 10, .required = true},
        {.name = "Qty", .type = FieldType::Int32, .size = 10},
    };
    d.indexes = {{.name = "By Code", .unique = true, .keys = {{.field = "Code", .compare = KeyCompare::NoCaseStringSort}}}};
    return d;
}

void announceAndWait()
{
    std::fputs("ready\n", stdout);
    // Output to a pipe is normally held in a buffer, so without the flush the parent would not see
    // "ready" while the child sleeps.
    std::fflush(stdout);
    QThread::sleep(60);  // killed long before
}

// The child: writes inside a transaction (or restructures), says "ready" and waits to be killed.
int childMain(const QString& work, const QString& folder)
{
    try {
        Database db(ConnectionSpec::embedded(folder));
        const TableDictionary d = countTable();
        if (work == "insert") {
            // This transaction is never committed. The new rows would raise the parent's count
            // above 4500 and the update would turn its sum negative, so either one shows if it
            // survives the kill.
            db.startTransaction();
            for (int i = 0; i < 5000; ++i)
                insertRow(db, d, "KvelTst", {{"Code", QString("N%1").arg(i)}, {"Qty", i}});
            run(db, "UPDATE \"KvelTst\" SET \"Qty\" = -1");
            announceAndWait();
        } else {
            TableDictionary wider = d;
            wider.fields[0].size = 20;
            db.restructureTable("KvelTst", wider, [](qint64 done, qint64) {
                // Waits for a call that reports rows already moved, so the kill lands inside the
                // copy and not before it.
                if (done > 0)
                    announceAndWait();
                return true;
            });
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    // Reached after an error or when nobody killed the child. The parent then finds no "ready" and
    // shows what was written to stderr.
    return 1;
}

}  // namespace

class TstDatabaseCrash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedWorkstationLeavesTheLastCommit_data();
    void killedWorkstationLeavesTheLastCommit();

private:
    Fixture m_fixture;
};

void TstDatabaseCrash::killedWorkstationLeavesTheLastCommit_data()
{
    QTest::addColumn<QString>("work");
    QTest::newRow("inside a transaction") << "insert";
    QTest::newRow("half-way through a restructure") << "restructure";
}

void TstDatabaseCrash::killedWorkstationLeavesTheLastCommit()
{
    QFETCH(QString, work);
    KVEL_FRESH_DATABASE(m_fixture);
    const TableDictionary d = countTable();
    {
        auto db = m_fixture.open();
        db->createTable(d);
        db->startTransaction();
        // Qty is 1 in each row, so the count and the sum must both come out at 4500.
        for (int i = 0; i < 4500; ++i)
            QVERIFY(insertRow(*db, d, "KvelTst", {{"Code", QString("C%1").arg(i)}, {"Qty", 1}}));
        db->commit();
    }

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the first bar separates the work from the folder: main() takes everything after it, so
    // a folder name may itself contain a bar.
    env.insert(ChildVariable, work + '|' + m_fixture.dataFolder());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    // Output can arrive in pieces, so it is gathered until the word is complete or the child has
    // ended.
    while (!said.contains("ready\n") && child.state() == QProcess::Running)
        if (child.waitForReadyRead(60000))
            said += child.readAllStandardOutput();
    QVERIFY2(said.contains("ready\n"), child.readAllStandardError().constData());
    child.kill();  // SIGKILL
    QVERIFY(child.waitForFinished());
    // A child that returned by itself would give NormalExit, so this proves the kill ended it.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    auto db = m_fixture.open();
    QSqlQuery q(db->connection());
    QVERIFY(q.exec("PRAGMA integrity_check"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), "ok");
    QVERIFY(q.exec("SELECT count(*), sum(\"Qty\") FROM \"KvelTst\""));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 4500);
    QCOMPARE(q.value(1).toInt(), 4500);
    // Code must still have size 10, not the child's 20, and no second table may remain.
    QVERIFY(db->tableMatches("KvelTst", d));
    QCOMPARE(db->tableNames(), QStringList{"KvelTst"});
}

int main(int argc, char** argv)
{
    const QString child = qEnvironmentVariable(ChildVariable);
    if (!child.isEmpty()) {
        QCoreApplication app(argc, argv);
        return childMain(child.section('|', 0, 0), child.section('|', 1));
    }
    QCoreApplication app(argc, argv);
    TstDatabaseCrash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_database_crash.moc"
