// Two workstations on one database, each a process of its own: a save that comes second is told who
// saved first and writes nothing over it, and new items saved at the same time never share a barcode
// number. SQLite, or (run as its _pg twin) the test cluster.
#include "ItemFileLogic.h"
#include "ItemTestDatabase.h"

#include <QProcess>
#include <QTest>
#include "TestTools.h"

class TstItemWorkstations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void secondSaveIsTold();
    void newItemsAtOnceShareNoBarcode();

private:
    QStringList childArguments(const QStringList& work) const;

    // One database serves the whole class: opened once in initTestCase() and cleaned by init()
    // before each test, so neither test sees the other's items.
    ItemTest::ItemDatabase db;
};

void TstItemWorkstations::initTestCase()
{
    ITEM_TEST_DATABASE(db, 4);
}

void TstItemWorkstations::init()
{
    db.clean();
}

// Puts the engine and where to find its database ahead of the work, in the order the child is
// given them: two leading arguments for SQLite, four for the cluster. The work follows unchanged,
// such as "change", "A0001", "child".
QStringList TstItemWorkstations::childArguments(const QStringList& work) const
{
    if (DbTest::Engine == DatabaseEngine::SQLite)
        return QStringList { QStringLiteral("sqlite"), db.fixture().dataFolder() } + work;
    return QStringList { QStringLiteral("pg"), DbTest::pgHost(), QString::number(DbTest::pgPort()),
               DbTest::pgDatabaseName() }
        + work;
}

void TstItemWorkstations::secondSaveIsTold()
{
    db.add(KvelItm::TableName, { { KvelItm::Code, "A0001" }, { KvelItm::Description1, "first" } });
    // The item is opened and changed here before the child starts, so this side holds the older
    // record when it comes to save.
    ItemFileLogic mine(*db.data, { .variant = 4, .rights = ItemUserRights::all(), .userName = "Parent" });
    mine.open();
    mine.setFieldValue(KvelItm::Description1, "parent");

    QProcess other;
    other.start(TestTools::binaryPath("/bin/itemfile_child"), childArguments({ "change", "A0001", "child" }));
    // Waiting for the child to end makes its save surely the first. Without this the two saves
    // would race and the question below might not come up.
    QVERIFY(other.waitForFinished(30000));
    QCOMPARE(other.exitCode(), 0);

    ScriptedDialogAnswerer user;
    // The answer is set up beforehand because the question is asked inside save(), which returns
    // only once it is answered.
    user.press(u'N');
    QCOMPARE(mine.save(SaveOrigin::PostButton), MasterFile::SaveOutcome::Refused);
    QCOMPARE(user.requests().size(), 1);
    QVERIFY2(user.requests().at(0).text.startsWith("Child saved this record at "), qPrintable(user.requests().at(0).text));
    QVERIFY(mine.isEditing());
    // The refused save leaves the edit open and the child's row as it was, text and user name
    // both.
    QCOMPARE(db.one(QStringLiteral("SELECT \"Description1\", \"UserName\" FROM %1").arg(db.from(KvelItm::TableName))),
        "child|Child");
}

void TstItemWorkstations::newItemsAtOnceShareNoBarcode()
{
    constexpr int Each = 25;
    QProcess first;
    QProcess second;
    first.start(TestTools::binaryPath("/bin/itemfile_child"), childArguments({ "insert", "P", QString::number(Each) }));
    // Both children are started before either is waited for, so that their inserts can overlap.
    second.start(TestTools::binaryPath("/bin/itemfile_child"), childArguments({ "insert", "Q", QString::number(Each) }));
    QVERIFY(first.waitForFinished(60000));
    QVERIFY(second.waitForFinished(60000));
    QVERIFY2(first.exitCode() == 0, first.readAllStandardError().constData());
    QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
    const QString items = db.from(KvelItm::TableName);
    // With 25 items each this expects "50|50|10000001|10000050": as many different barcodes as
    // items, and a highest value that leaves no room for a number used up without an item.
    QCOMPARE(db.one(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT \"Barcode\"), MIN(\"BarcodeVal\"), MAX(\"BarcodeVal\") "
                                   "FROM %1")
                        .arg(items)),
        QStringLiteral("%1|%1|10000001|%2").arg(2 * Each).arg(10000000 + 2 * Each));
    // The counter must rest on the last number given, 10000050, neither behind it nor ahead.
    QCOMPARE(db.one(QStringLiteral("SELECT \"LastBarcodeNo\" FROM %1").arg(db.from(KvelDef::TableName))),
        QString::number(10000000 + 2 * Each));
}

QTEST_GUILESS_MAIN(TstItemWorkstations)
#include "tst_itemworkstations.moc"
