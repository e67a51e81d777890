// A workstation saving and deleting items is killed (SIGKILL) at random moments, round after round, on
// SQLite; after each kill the database is whole: the engine's integrity check passes, every item is
// wholly old or wholly new, no barcode is given twice, the counter is at least every barcode given, and
// a deleted item's transactions are blanked exactly when the item is gone.
#include "ItemTestDatabase.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>
#include "TestTools.h"

namespace {

constexpr int Rounds = 8;
constexpr int ChangedItems = 10;
constexpr int DeletedItems = 200;
constexpr int TransactionsEach = 3;

} // namespace

class TstItemKill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void killedWorkstationLeavesWholeData();

private:
    // Runs the child for a while after it is ready and kills it; answers the lines it told.
    QStringList runAndKill(int round, int milliseconds);
    // Empty when the database is whole, else what is wrong.
    QStringList problems() const;

    ItemTest::ItemDatabase db;
};

void TstItemKill::initTestCase()
{
    ITEM_TEST_DATABASE(db, 4);
    db.clean();
    db.setDefaults({ { KvelDef::UpdateTracker, true } });
    for (int i = 1; i <= ChangedItems; ++i)
        db.add(KvelItm::TableName,
            { { KvelItm::Code, QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0')) }, { KvelItm::Description1, "v0" },
                { KvelItm::Description2, "v0" } });
    // The items to delete and their transactions, each transaction naming its item in Description.
    TransactionGuard transaction(*db.data->dbKvel);
    auto items = OpenTable(*db.data->dbKvel, KvelItm::TableName, SequentialAccessIndex, true);
    auto lines = OpenTable(*db.data->dbKvel, KvelItr::TableName, SequentialAccessIndex, true);
    for (int i = 1; i <= DeletedItems; ++i) {
        const QString code = QStringLiteral("D%1").arg(i, 4, 10, QLatin1Char('0'));
        items->append();
        items->setValue(KvelItm::Code, code);
        items->setValue(KvelItm::Description1, "d");
        items->setValue(KvelItm::Description2, "d");
        items->post();
        for (int t = 0; t < TransactionsEach; ++t) {
            lines->append();
            lines->setValue(KvelItr::Code, code);
            lines->setValue(KvelItr::Description, code);
            lines->setValue(KvelItr::Type, 1);
            lines->post();
        }
    }
    transaction.commit();
    // The child opens the file itself: this process lets go of it.
    db.data->disconnect();
}

QStringList TstItemKill::runAndKill(int round, int milliseconds)
{
    QProcess child;
    child.start(TestTools::binaryPath("/bin/itemfile_child"),
        { QStringLiteral("sqlite"), db.fixture().dataFolder(), QStringLiteral("loop"), QString::number(round) });
    if (!child.waitForStarted())
        return { QStringLiteral("not started") };
    QByteArray told;
    while (!told.contains("ready\n") && child.state() == QProcess::Running) {
        child.waitForReadyRead(100);
        told += child.readAllStandardOutput();
    }
    QTest::qWait(milliseconds);
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(10000);
    told += child.readAllStandardOutput();
    if (child.exitStatus() != QProcess::CrashExit)
        qWarning() << "the child ended by itself:" << child.exitCode() << child.readAllStandardError();
    return QString::fromUtf8(told).split(u'\n', Qt::SkipEmptyParts);
}

QStringList TstItemKill::problems() const
{
    QStringList found;
    QProcess check;
    check.start(QStringLiteral("sqlite3"),
        { QStringLiteral("-batch"), QStringLiteral("-cmd"),
            QStringLiteral(".load ") + TestTools::binaryPath() + QStringLiteral("/bin/KvelCollations"),
            db.fixture().sqliteFile(), QStringLiteral("PRAGMA integrity_check") });
    check.waitForFinished(60000);
    const QString verdict = QString::fromUtf8(check.readAllStandardOutput()).trimmed();
    if (verdict != QLatin1String("ok"))
        found << QStringLiteral("integrity: ") + verdict + QString::fromUtf8(check.readAllStandardError());
    const QString items = db.from(KvelItm::TableName);
    const QString lines = db.from(KvelItr::TableName);
    const QString defaults = db.from(KvelDef::TableName);
    const auto none = [&](const QString& what, const QString& sql) {
        const QStringList rows = db.client(sql);
        if (!rows.isEmpty())
            found << what + QStringLiteral(": ") + rows.mid(0, 5).join(u' ');
    };
    none(QStringLiteral("half-written items"),
        QStringLiteral("SELECT \"Code\" FROM %1 WHERE \"Description1\" IS NOT \"Description2\"").arg(items));
    none(QStringLiteral("barcodes twice"),
        QStringLiteral("SELECT \"Barcode\" FROM %1 WHERE \"Barcode\" <> '' GROUP BY \"Barcode\" HAVING COUNT(*) > 1")
            .arg(items));
    none(QStringLiteral("barcodes above the counter"),
        QStringLiteral("SELECT \"BarcodeVal\" FROM %1 WHERE \"BarcodeVal\" > (SELECT \"LastBarcodeNo\" FROM %2)")
            .arg(items, defaults));
    none(QStringLiteral("new items without a barcode"),
        QStringLiteral("SELECT \"Code\" FROM %1 WHERE \"Code\" LIKE 'K%' AND (\"BarcodeVal\" IS NULL OR \"BarcodeVal\" = 0)")
            .arg(items));
    none(QStringLiteral("transactions of a deleted item not blanked"),
        QStringLiteral("SELECT \"Description\" FROM %1 WHERE \"Code\" = \"Description\" AND NOT EXISTS "
                       "(SELECT 1 FROM %2 WHERE \"Code\" = %1.\"Description\")")
            .arg(lines, items));
    none(QStringLiteral("transactions blanked while their item stays"),
        QStringLiteral("SELECT \"Description\" FROM %1 WHERE \"Code\" = '' AND EXISTS "
                       "(SELECT 1 FROM %2 WHERE \"Code\" = %1.\"Description\")")
            .arg(lines, items));
    none(QStringLiteral("transactions lost"),
        QStringLiteral("SELECT COUNT(*) FROM %1 HAVING COUNT(*) <> %2").arg(lines).arg(DeletedItems * TransactionsEach));
    return found;
}

void TstItemKill::killedWorkstationLeavesWholeData()
{
    int saved = 0;
    int deleted = 0;
    for (int round = 1; round <= Rounds; ++round) {
        const QStringList told = runAndKill(round, 150 + int(QRandomGenerator::global()->bounded(600)));
        for (const QString& line : told) {
            saved += line.startsWith(u"saved ") ? 1 : 0;
            deleted += line.startsWith(u"deleted ") ? 1 : 0;
        }
        const QStringList wrong = problems();
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("round %1: ").arg(round) + wrong.join(QStringLiteral("; "))));
    }
    // The rounds did work: items were saved and deleted, and every item told saved is stored.
    QVERIFY(saved > 0);
    QVERIFY(deleted > 0);
    const int stored = db.one(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"Code\" LIKE 'K%'").arg(db.from(KvelItm::TableName)))
                           .toInt();
    QVERIFY2(stored >= saved, qPrintable(QStringLiteral("%1 told saved, %2 stored").arg(saved).arg(stored)));
}

QTEST_GUILESS_MAIN(TstItemKill)
#include "tst_itemkill.moc"
