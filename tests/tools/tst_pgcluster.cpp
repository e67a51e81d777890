// The test command's PostgreSQL cluster: reachable as the program reaches a server, user "admin" on
// the database "KLBL".
#include "TestCluster.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Opens a QPSQL connection to the test cluster under a name of its own, then asks the server
// itself which database and user it has, so a connection that lands elsewhere fails.
class TstPgCluster : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connectsAsTheProgramDoes();
};

void TstPgCluster::connectsAsTheProgramDoes()
{
    KVEL_REQUIRE_CLUSTER();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("probe"));
        db.setHostName(TestCluster::host());
        db.setPort(TestCluster::port());
        db.setDatabaseName(QStringLiteral("KLBL"));
        db.setUserName(QStringLiteral("admin"));
        db.setPassword(TestCluster::Password);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT current_database(), current_user")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("KLBL"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("admin"));
    }
    // Qt wants no QSqlDatabase or QSqlQuery left on a connection when it is removed. The inner
    // block ends both first.
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
}

QTEST_GUILESS_MAIN(TstPgCluster)
#include "tst_pgcluster.moc"
