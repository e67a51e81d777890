// The backup copy of every table into a new SQLite file, on one engine (the same source builds the
// SQLite and the PostgreSQL test): what the file holds, read with the sqlite3 client and opened as a
// database again; one snapshot while another workstation writes; the refusals.
#include "DbTestFixture.h"

#include "Exceptions.h"
#include "Schema.h"

#include <QDir>
#include <QFile>

using namespace DbTest;

namespace {

TableDictionary priceTable(const QString& name)
{
    TableDictionary d;
    d.tableName = name;
    d.fields = {
        {.name = "Code", .type = FieldType::ShortString, .size = 10, .required = true},
        {.name = "Price", .type = FieldType::Currency, .size = 16},
        {.name = "Counted", .type = FieldType::DateTime},
        {.name = "Serial", .type = FieldType::AutoInc, .size = 10},
    };
    d.indexes = {{.name = "By Code", .unique = true, .keys = {{.field = "Code", .compare = KeyCompare::NoCaseStringSort}}}};
    return d;
}

}  // namespace

class TstDatabaseBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copiesEveryTable();
    void copiesOneSnapshot();
    void refusals_data();
    void refusals();
    void picturesStreamedAndStopped();
    void rowProgressAfterTablesChanged_data();
    void rowProgressAfterTablesChanged();

private:
    // A fresh database holding the two empty price tables m_a and m_b; db stays empty when it could
    // not be made (the failure or the skip is already told).
    void openWithTwoPriceTables(std::unique_ptr<Database>& db);

    Fixture m_fixture;
    const TableDictionary m_a = priceTable("KvelA");
    const TableDictionary m_b = priceTable("KvelB");
};

void TstDatabaseBackup::openWithTwoPriceTables(std::unique_ptr<Database>& db)
{
    KVEL_FRESH_DATABASE(m_fixture);
    auto opened = m_fixture.open();
    opened->createTable(m_a);
    opened->createTable(m_b);
    db = std::move(opened);
}

void TstDatabaseBackup::copiesEveryTable()
{
    KVEL_FRESH_DATABASE(m_fixture);
    auto db = m_fixture.open();
    const TableDictionary prices = priceTable("KvelTst");
    db->createTable(prices);
    db->createTable(priceTable("KvelEmpty"));
    const TableDictionary items = *GetTableDictionary("KvelItm");
    db->createTable(items);
    QVERIFY(insertRow(*db, prices, "KvelTst", {{"Code", "Été"}, {"Price", QVariant::fromValue(Currency::fromRaw(-12345))},
                                               {"Counted", QDateTime(QDate(2026, 7, 1), QTime(9, 5, 1, 250))},
                                               {"Serial", db->nextAutoInc("KvelTst", "Serial")}}));
    QVERIFY(insertRow(*db, prices, "KvelTst", {{"Code", "b"}, {"Serial", db->nextAutoInc("KvelTst", "Serial")}}));
    QVERIFY(insertRow(*db, items, "KvelItm", {{"Code", "ITEM1"}}));
    QVERIFY(run(*db, "DELETE FROM \"KvelTst\" WHERE \"Code\" = 'b'"));

    const QString folder = m_fixture.scratch("Backup");
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + "/Kvel.db";
    QList<qint64> progress;
    db->backupTo(file, [&progress](qint64 done, qint64 total) {
        progress << done << total;
        return true;
    });
    QCOMPARE(progress, QList<qint64>({0, 3, 1, 3, 2, 3, 3, 3}));

    QCOMPARE(DatabaseClients::sqlite(file, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name LIKE 'Kvel%' ORDER BY name"),
             QStringList({"KvelEmpty", "KvelItm", "KvelTst"}));
    QCOMPARE(DatabaseClients::sqlite(file, "SELECT _rid, Code, Price, Counted, Serial FROM KvelTst"),
             QStringList{"1|Été|-12345|2026-07-01 09:05:01.250|1"});
    QCOMPARE(DatabaseClients::sqlite(file, "SELECT Code, Active FROM KvelItm"),
             QStringList{"ITEM1|0"});  // the column default, false
    // Its indexes agree with their collations, as SQLite checks them through the program's extension.
    QCOMPARE(DatabaseClients::sqlite(file, "PRAGMA integrity_check"), QStringList{"ok"});
    QCOMPARE(DatabaseClients::sqlite(file, "SELECT Code FROM KvelTst INDEXED BY \"KvelTst$By Code\" WHERE Code = 'ÉTÉ' COLLATE kvel_nocase"),
             QStringList{"Été"});

    // The file opens as a database of the program: same dictionaries, row ids and AutoInc numbers go
    // on, the index still ignores case.
    auto copy = std::make_unique<Database>(ConnectionSpec::embedded(folder));
    QVERIFY(copy->tableMatches("KvelTst", prices));
    QVERIFY(copy->tableMatches("KvelItm", items));
    QCOMPARE(copy->nextAutoInc("KvelTst", "Serial"), 3);
    QSqlQuery q(copy->connection());
    QVERIFY(q.exec("INSERT INTO \"KvelTst\" (\"Code\") VALUES ('c')" + SqlDialect::returningRowId()));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), 3);
    QSqlError error;
    QVERIFY(!insertRow(*copy, prices, "KvelTst", {{"Code", "ÉTÉ"}}, &error));
    QVERIFY(copy->dialect().isUniqueViolation(error));
}

void TstDatabaseBackup::copiesOneSnapshot()
{
    std::unique_ptr<Database> db;
    openWithTwoPriceTables(db);
    if (!db)
        return;
    QVERIFY(insertRow(*db, m_a, "KvelA", {{"Code", "a1"}}));
    QVERIFY(insertRow(*db, m_b, "KvelB", {{"Code", "b1"}}));

    // Another workstation posts to both tables after the first one is copied.
    auto other = m_fixture.open();
    const QString file = m_fixture.scratch("snapshot.db");
    db->backupTo(file, [&](qint64 done, qint64) {
        if (done == 1) {
            insertRow(*other, m_a, "KvelA", {{"Code", "a2"}});
            insertRow(*other, m_b, "KvelB", {{"Code", "b2"}});
        }
        return true;
    });
    QCOMPARE(DatabaseClients::sqlite(file, "SELECT group_concat(Code) FROM KvelA"), QStringList{"a1"});
    QCOMPARE(DatabaseClients::sqlite(file, "SELECT group_concat(Code) FROM KvelB"), QStringList{"b1"});
    QCOMPARE(m_fixture.client("SELECT count(*) FROM \"KvelB\""), QStringList{"2"});
}

void TstDatabaseBackup::refusals_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::newRow("file exists") << "exists" << "The file %1 already exists.";
    QTest::newRow("inside a transaction") << "transaction" << "A backup cannot start while a transaction is active.";
    QTest::newRow("stopped") << "stopped" << "";
}

void TstDatabaseBackup::refusals()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    std::unique_ptr<Database> db;
    openWithTwoPriceTables(db);
    if (!db)
        return;
    const QString file = m_fixture.scratch("refused.db");
    if (situation == "exists") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }
    if (situation == "transaction")
        db->startTransaction();
    try {
        db->backupTo(file, [](qint64 done, qint64) { return done < 1; });
        QFAIL("the backup was made");
    } catch (const EAbort&) {
        QVERIFY(message.isEmpty());
    } catch (const EDatabaseError& e) {
        QCOMPARE(QString(e.what()), QString(message).replace("%1", QDir::toNativeSeparators(file)));
    }
    if (situation == "exists") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), "mine");  // never overwritten
    } else {
        QVERIFY(!QFile::exists(file));
    }
    QCOMPARE(db->inTransaction(), situation == "transaction");
    db->rollback();
    // The connection is usable afterwards, and a new backup can be made.
    db->backupTo(m_fixture.scratch("again.db"));
    QCOMPARE(DatabaseClients::sqlite(m_fixture.scratch("again.db"), "SELECT count(*) FROM sqlite_schema WHERE name LIKE 'Kvel_'"),
             QStringList{"2"});
}

// A picture whose bytes take every value, line feeds and backslashes among them.
QByteArray picture(int seed, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed * 7 + i / 253) & 0xFF);
    return bytes;
}

// A table of pictures far larger than what the copy holds in memory at a time, and one picture larger
// than a whole block of rows: a stop half way through the table ends the copy, leaves no file and a
// connection that backs up again; the whole copy then holds every picture byte for byte.
void TstDatabaseBackup::picturesStreamedAndStopped()
{
    KVEL_FRESH_DATABASE(m_fixture);
    auto db = m_fixture.open();
    TableDictionary pictures;
    pictures.tableName = "KvelPic";
    pictures.fields = {
        {.name = "Code", .type = FieldType::ShortString, .size = 10},
        {.name = "Picture", .type = FieldType::BlobGraphic},
    };
    db->createTable(pictures);
    constexpr int Rows = 6000;
    constexpr int PictureBytes = 4096;
    constexpr int BigPictureBytes = 3 << 20;
    db->startTransaction();
    QVERIFY(insertRow(*db, pictures, "KvelPic", {{"Code", "BIG"}, {"Picture", picture(0, BigPictureBytes)}}));
    for (int i = 1; i <= Rows; ++i)
        QVERIFY(insertRow(*db, pictures, "KvelPic", {{"Code", QString::number(i)}, {"Picture", picture(i, PictureBytes)}}));
    db->commit();

    const QString stopped = m_fixture.scratch("stopped.db");
    qint64 stoppedAt = 0;
    QVERIFY_THROWS_EXCEPTION(EAbort, db->backupTo(stopped, {}, nullptr, [&](qint64 done, qint64 total) {
        if (done > 0 && done < total) {
            stoppedAt = done;
            return false;
        }
        return true;
    }));
    QVERIFY(stoppedAt > 0 && stoppedAt < Rows);
    QVERIFY(!QFile::exists(stopped));
    QVERIFY(!db->inTransaction());

    const QString file = m_fixture.scratch("pictures.db");
    QHash<QString, qint64> copied;
    db->backupTo(file, {}, &copied);
    QCOMPARE(copied.value("KvelPic"), qint64(Rows + 1));
    QCOMPARE(DatabaseClients::sqlite(file, "SELECT count(*), sum(length(Picture)) FROM KvelPic"),
             QStringList(QString("%1|%2").arg(Rows + 1).arg(qint64(Rows) * PictureBytes + BigPictureBytes)));
    QCOMPARE(DatabaseClients::sqlite(file, "SELECT hex(Picture) FROM KvelPic WHERE Code = 'BIG'"),
             QStringList(QString::fromLatin1(picture(0, BigPictureBytes).toHex().toUpper())));
    for (const int i : {1, 2047, 4321, Rows})
        QCOMPARE(DatabaseClients::sqlite(file, QString("SELECT hex(Picture) FROM KvelPic WHERE Code = '%1'").arg(i)),
                 QStringList(QString::fromLatin1(picture(i, PictureBytes).toHex().toUpper())));
}

void TstDatabaseBackup::rowProgressAfterTablesChanged_data()
{
    // Rows added or deleted after the tables' statistics were last taken: the server's progress starts
    // from a figure that is then wrong.
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("deleted");
    QTest::newRow("as analyzed") << 0 << 0;
    QTest::newRow("rows added since") << 4500 << 0;
    QTest::newRow("rows deleted since") << 0 << 2500;
}

// The rows' progress of a backup: never past its total nor going back, and ending with every row
// copied as the total, whatever the tables gained or lost since the server last measured them.
void TstDatabaseBackup::rowProgressAfterTablesChanged()
{
    QFETCH(int, added);
    QFETCH(int, deleted);
    std::unique_ptr<Database> db;
    openWithTwoPriceTables(db);
    if (!db)
        return;
    constexpr int Rows = 3000;
    db->startTransaction();
    for (int i = 0; i < Rows; ++i) {
        QVERIFY(insertRow(*db, m_a, "KvelA", {{"Code", QString("a%1").arg(i)}}));
        QVERIFY(insertRow(*db, m_b, "KvelB", {{"Code", QString("b%1").arg(i)}}));
    }
    db->commit();
    QVERIFY(run(*db, "ANALYZE"));
    db->startTransaction();
    for (int i = 0; i < added; ++i)
        QVERIFY(insertRow(*db, m_a, "KvelA", {{"Code", QString("c%1").arg(i)}}));
    if (deleted > 0)
        QVERIFY(run(*db, QString("DELETE FROM \"KvelA\" WHERE \"Code\" < 'a%1'").arg(deleted)));
    db->commit();
    qint64 expectedA = Rows + added;
    if (deleted > 0)
        expectedA = m_fixture.client("SELECT count(*) FROM \"KvelA\"").value(0).toLongLong();
    QVERIFY(expectedA < Rows + added || deleted == 0);

    QList<QPair<qint64, qint64>> calls;
    QHash<QString, qint64> copied;
    db->backupTo(m_fixture.scratch("progress.db"), {}, &copied, [&](qint64 done, qint64 total) {
        calls.append({done, total});
        return true;
    });
    QCOMPARE(copied.value("KvelA"), expectedA);
    QCOMPARE(copied.value("KvelB"), qint64(Rows));
    QVERIFY(!calls.isEmpty());
    QCOMPARE(calls.first().first, qint64(0));
    for (qsizetype i = 0; i < calls.size(); ++i) {
        QVERIFY2(calls[i].first <= calls[i].second, qPrintable(QString("%1 of %2").arg(calls[i].first).arg(calls[i].second)));
        if (i > 0)
            QVERIFY(calls[i].first >= calls[i - 1].first);
    }
    QCOMPARE(calls.last(), qMakePair(expectedA + Rows, expectedA + Rows));
}

QTEST_GUILESS_MAIN(TstDatabaseBackup)
#include "tst_database_backup.moc"
