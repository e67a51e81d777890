// The backup on one engine (the same source builds the SQLite and the PostgreSQL test): the copy read
// back by the sqlite3 client and verified as a data folder by the log-in's verification, the progress and
// the summary, one snapshot while another workstation moves stock, and a failure or a killed backup that
// leaves the previous backup byte for byte as it was.
#include "BackupEngine.h"
#include "DatabaseClients.h"
#include "DatabaseVerifier.h"
#include "DbTestFixture.h"
#include "Exceptions.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>

using namespace DbTest;

namespace {

constexpr int ItemCount = 3000;

QByteArray sha256(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// Rows of sql as the sqlite3 client reads them from file (tables read whole: the client lacks the
// program's collations).
QStringList sqliteClient(const QString& file, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), { QStringLiteral("-batch"), file, sql });
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return { QStringLiteral("<client failed> ") + QString::fromUtf8(p.readAllStandardError()) };
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
}

// A table of the copy read whole, not through an index (the client lacks the program's collations).
QString wholeTable(const QString& table)
{
    return SqlDialect::quote(table) + QStringLiteral(" NOT INDEXED");
}

qint64 quantitySum(Database& db)
{
    QSqlQuery q(db.connection());
    if (!q.exec(QStringLiteral("SELECT SUM(\"QtyOnHand\") FROM \"KvelItm\"")) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

} // namespace

class TstBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void copyIsADataFolder();
    void oneSnapshotWhileStockMoves();
    void failureKeepsPreviousBackup();
#ifndef KVEL_TEST_POSTGRES
    void killedBackupKeepsPreviousBackup();
#endif
    void summaryAndQuestionTexts();

private:
    QString backupFolder() const
    {
        return m_fixture.scratch(QStringLiteral("Backup"));
    }

    Fixture m_fixture;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<ScriptedDialogAnswerer> m_user;
};

void TstBackup::init()
{
    KVEL_FRESH_DATABASE(m_fixture);
    m_db = m_fixture.open();
    m_user = std::make_unique<ScriptedDialogAnswerer>();
    m_user->setAcknowledgeMessages(true);
    // The log-in's verification makes every table of the labelling program.
    m_user->press('A');
    DatabaseVerifier verifier(
        *m_db, [](std::string_view) { return nullptr; }, 4);
    QCOMPARE(verifier.OpenAndVerifyDatabase(), DatabaseVerifier::Continue);
    const TableDictionary items = KvelItm::dictionary();
    m_db->startTransaction();
    for (int i = 0; i < ItemCount; ++i)
        QVERIFY(insertRow(*m_db, items, QLatin1String(KvelItm::TableName),
            { { QStringLiteral("Code"), QStringLiteral("ITEM%1").arg(i, 5, 10, QLatin1Char('0')) },
                { QStringLiteral("StoreNo"), 1 }, { QStringLiteral("QtyOnHand"), 10 },
                { QStringLiteral("Description1"), QStringLiteral("Café filter no. %1").arg(i) } }));
    m_db->commit();
    QVERIFY(QDir().mkpath(backupFolder()));
}

void TstBackup::cleanup()
{
    m_db.reset();
    m_user.reset();
}

void TstBackup::copyIsADataFolder()
{
    QStringList checked;
    QList<int> percents;
    const BackupSummary summary = BackupDatabase(*m_db, backupFolder(),
        { .copyProgress = [&](int percent) { percents << percent; },
            .tableChecked
            = [&](const QString& table, int number,
                  int total) { checked << QStringLiteral("%1 %2 of %3").arg(table).arg(number).arg(total); } });
    const QStringList tables = m_db->tableNames();
    QCOMPARE(summary.tablesSelected, int(tables.size()));
    QCOMPARE(summary.tablesProcessed, int(tables.size()));
    QCOMPARE(checked.size(), tables.size());
    QCOMPARE(checked.first(), QStringLiteral("%1 1 of %2").arg(tables.first()).arg(tables.size()));
    QVERIFY(!percents.isEmpty());
    QCOMPARE(percents.last(), 100);
    QVERIFY(std::is_sorted(percents.begin(), percents.end()));
    QVERIFY(std::any_of(percents.begin(), percents.end(), [](int p) { return p > 0 && p < 100; }));
#ifdef KVEL_TEST_POSTGRES
    // On the server the bar follows rows: the item table, nearly all of them, moves it by more than
    // half in its first chunk (by tables it would move a few percent at a time).
    int largestRise = 0;
    for (int i = 1; i < percents.size(); ++i)
        largestRise = std::max(largestRise, percents[i] - percents[i - 1]);
    QVERIFY2(largestRise >= 50, qPrintable(QString::number(largestRise)));
#endif

    const QString copy = QDir(backupFolder()).filePath(QStringLiteral("Kvel.db"));
    QCOMPARE(summary.fileName, copy);
    QCOMPARE(QDir(backupFolder()).entryList(QDir::Files), QStringList(QStringLiteral("Kvel.db")));
    for (const QString& table : tables) {
        QSqlQuery q(m_db->connection());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM ") + SqlDialect::quote(table)) && q.next());
        QCOMPARE(sqliteClient(copy, QStringLiteral("SELECT count(*) FROM %1").arg(wholeTable(table))),
            QStringList(q.value(0).toString()));
    }
    QCOMPARE(sqliteClient(copy, QStringLiteral("PRAGMA journal_mode")), QStringList(QStringLiteral("delete")));
    // The client, with the program's collations loaded, checks the whole file, indexes included.
    QCOMPARE(
        DatabaseClients::sqlite(copy, QStringLiteral("PRAGMA integrity_check")), QStringList(QStringLiteral("ok")));

    // The folder is a data folder the program opens as it is: nothing to create or restructure.
    m_user = std::make_unique<ScriptedDialogAnswerer>();
    m_user->setAcknowledgeMessages(true);
    Database restored(ConnectionSpec::embedded(backupFolder()));
    DatabaseVerifier verifier(
        restored, [](std::string_view) { return nullptr; }, 4);
    QCOMPARE(verifier.OpenAndVerifyDatabase(), DatabaseVerifier::Continue);
    QCOMPARE(m_user->requests().size(), 0);
    QCOMPARE(quantitySum(restored), qint64(ItemCount) * 10);
}

void TstBackup::oneSnapshotWhileStockMoves()
{
    // Another workstation moves 5 units at a time from one item to another while the copy runs.
    Database other(m_fixture.spec());
    int moves = 0;
    const auto move = [&] {
        const int a = moves % ItemCount;
        const int b = (moves * 7 + 1) % ItemCount;
        ++moves;
        other.startTransaction();
        QVERIFY(
            run(other, QStringLiteral("UPDATE \"KvelItm\" SET \"QtyOnHand\" = \"QtyOnHand\" - 5 WHERE \"Code\" = ?"),
                { QStringLiteral("ITEM%1").arg(a, 5, 10, QLatin1Char('0')) }));
        QVERIFY(
            run(other, QStringLiteral("UPDATE \"KvelItm\" SET \"QtyOnHand\" = \"QtyOnHand\" + 5 WHERE \"Code\" = ?"),
                { QStringLiteral("ITEM%1").arg(b, 5, 10, QLatin1Char('0')) }));
        other.commit();
    };
    BackupDatabase(*m_db, backupFolder(),
        { .copyProgress = [&](int) { move(); }, .tableChecked = [&](const QString&, int, int) { move(); } });
    QVERIFY(moves > 1);

    const QString copy = QDir(backupFolder()).filePath(QStringLiteral("Kvel.db"));
    QCOMPARE(sqliteClient(copy,
                 QStringLiteral("SELECT CAST(SUM(\"QtyOnHand\") AS INTEGER) FROM %1")
                     .arg(wholeTable(QStringLiteral("KvelItm")))),
        QStringList(QString::number(qint64(ItemCount) * 10)));
}

void TstBackup::failureKeepsPreviousBackup()
{
    BackupDatabase(*m_db, backupFolder());
    const QString copy = QDir(backupFolder()).filePath(QStringLiteral("Kvel.db"));
    const QByteArray before = sha256(copy);
    QVERIFY(run(*m_db, QStringLiteral("DELETE FROM \"KvelItm\" WHERE \"Code\" < 'ITEM01000'")));

    // A failure half-way through the check of the new copy.
    QVERIFY_THROWS_EXCEPTION(Exception,
        BackupDatabase(*m_db, backupFolder(), { .copyProgress = {}, .tableChecked = [](const QString& table, int, int) {
                                                   if (table == QLatin1String(KvelItm::TableName))
                                                       throw Exception(QStringLiteral("the disk was pulled out"));
                                               } }));
    QCOMPARE(sha256(copy), before);
    QCOMPARE(QDir(backupFolder()).entryList(QDir::Files), QStringList(QStringLiteral("Kvel.db")));

    // A folder that cannot be written: the engine's error, nothing written.
    QVERIFY_THROWS_EXCEPTION(Exception, BackupDatabase(*m_db, m_fixture.scratch(QStringLiteral("no/such/folder"))));
    QVERIFY(!QFileInfo::exists(m_fixture.scratch(QStringLiteral("no"))));
}

#ifndef KVEL_TEST_POSTGRES
void TstBackup::killedBackupKeepsPreviousBackup()
{
    BackupDatabase(*m_db, backupFolder());
    const QString copy = QDir(backupFolder()).filePath(QStringLiteral("Kvel.db"));
    const QString part = QDir(backupFolder()).filePath(QStringLiteral("Kvel.db.part"));
    const QByteArray before = sha256(copy);
    m_db.reset();

    // A child process backs up slowly and is killed once its copy has begun.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KVEL_SLOW_BACKUP_FROM"), m_fixture.dataFolder());
    env.insert(QStringLiteral("KVEL_SLOW_BACKUP_TO"), backupFolder());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(part).size() > 0, 20000);
    child.kill();
    QVERIFY(child.waitForFinished());
    QVERIFY(QFileInfo::exists(part));
    QCOMPARE(sha256(copy), before);

    // The next backup removes what was left and puts a whole copy in place.
    m_db = m_fixture.open();
    const BackupSummary summary = BackupDatabase(*m_db, backupFolder());
    QCOMPARE(summary.tablesProcessed, summary.tablesSelected);
    QCOMPARE(QDir(backupFolder()).entryList(QDir::Files), QStringList(QStringLiteral("Kvel.db")));
}
#endif

void TstBackup::summaryAndQuestionTexts()
{
    QCOMPARE(BackupSummaryText({ .tablesSelected = 10, .tablesProcessed = 10, .fileName = {} }),
        QStringLiteral("\n10 Tables selected for this operation.\n\n10 Tables successfully processed.\n"));
    QCOMPARE(MissingBackupFolderQuestion(QStringLiteral("/srv/backup")),
        QStringLiteral("Directory /srv/backup does not exist, do you want to create this directory?\r(You should "
                       "reply No if the server does not run on this machine, as creating the directory only works "
                       "locally.)"));
}

// The child of killedBackupKeepsPreviousBackup: a backup that lingers over every step of its copy.
static int slowBackup(const QString& from, const QString& to)
{
    Database source(ConnectionSpec::embedded(from));
    BackupDatabase(source, to,
        { .copyProgress = [](int) { QThread::msleep(200); },
            .tableChecked = [](const QString&, int, int) { QThread::msleep(200); } });
    return 0;
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("KVEL_SLOW_BACKUP_FROM"))
        return slowBackup(qEnvironmentVariable("KVEL_SLOW_BACKUP_FROM"), qEnvironmentVariable("KVEL_SLOW_BACKUP_TO"));
    TstBackup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_backup.moc"
