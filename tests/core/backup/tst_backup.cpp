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
#include <cstring>
#include <limits>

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

// A table with a field of every type, for the copy's values.
TableDictionary everyTypeTable()
{
    TableDictionary d;
    d.tableName = QStringLiteral("KvelEvery");
    d.fields = {
        { .name = "Code", .type = FieldType::ShortString, .size = 20 },
        { .name = "Short", .type = FieldType::ShortString, .size = 5 },
        { .name = "Notes", .type = FieldType::BlobMemo },
        { .name = "Active", .type = FieldType::Boolean },
        { .name = "Tiny", .type = FieldType::Byte, .size = 3 },
        { .name = "Small", .type = FieldType::Int16, .size = 5 },
        { .name = "Whole", .type = FieldType::Int32, .size = 10 },
        { .name = "Serial", .type = FieldType::AutoInc, .size = 10 },
        { .name = "Measure", .type = FieldType::Double, .size = 12, .decimals = 4 },
        { .name = "Price", .type = FieldType::Currency, .size = 16 },
        { .name = "Received", .type = FieldType::Date },
        { .name = "At", .type = FieldType::Time },
        { .name = "Counted", .type = FieldType::DateTime },
        { .name = "Picture", .type = FieldType::BlobGraphic },
    };
    d.indexes = { { .name = "By Code", .keys = { { .field = "Code", .compare = KeyCompare::NoCaseStringSort } } } };
    return d;
}

// Every stored value of a table as two columns, its SQLite storage class and its value in one spelling
// for both clients: texts and pictures as hex of their bytes, dates and times as ISO texts with
// milliseconds, doubles as the client prints them exactly (made comparable by exactDoubles()).
QString clientSelect(const TableDictionary& d, bool server)
{
    QStringList columns { SqlDialect::quote(SqlDialect::rowIdColumn()) };
    for (const FieldDef& f : d.fields) {
        const QString x = SqlDialect::quote(f.name);
        if (!server) {
            QString value = x;
            if (SqlDialect::isText(f.type) || f.type == FieldType::BlobGraphic)
                value = QStringLiteral("lower(hex(%1))").arg(x);
            else if (f.type == FieldType::Double)
                value = QStringLiteral("CASE WHEN %1 IS NULL THEN '' ELSE quote(%1) END").arg(x);
            columns << QStringLiteral("typeof(%1)").arg(x) << value;
            continue;
        }
        QString kind = QStringLiteral("integer");
        QString value = QStringLiteral("%1::text").arg(x);
        switch (f.type) {
        case FieldType::Boolean: value = QStringLiteral("CASE WHEN %1 THEN '1' WHEN NOT %1 THEN '0' END").arg(x); break;
        case FieldType::Double: kind = QStringLiteral("real"); break;
        case FieldType::Date:
            kind = QStringLiteral("text");
            value = QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(x);
            break;
        case FieldType::Time:
            kind = QStringLiteral("text");
            value = QStringLiteral("to_char(%1, 'HH24:MI:SS.MS')").arg(x);
            break;
        case FieldType::DateTime:
            kind = QStringLiteral("text");
            value = QStringLiteral("to_char(%1, 'YYYY-MM-DD HH24:MI:SS.MS')").arg(x);
            break;
        case FieldType::ShortString:
        case FieldType::BlobMemo:
            kind = QStringLiteral("text");
            value = QStringLiteral("encode(convert_to(%1, 'UTF8'), 'hex')").arg(x);
            break;
        case FieldType::BlobGraphic:
            kind = QStringLiteral("blob");
            value = QStringLiteral("encode(%1, 'hex')").arg(x);
            break;
        default: break;
        }
        columns << QStringLiteral("CASE WHEN %1 IS NULL THEN 'null' ELSE '%2' END").arg(x, kind)
                << QStringLiteral("COALESCE(%1, '')").arg(value);
    }
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
        .arg(columns.join(QStringLiteral(", ")), SqlDialect::quote(d.tableName),
            SqlDialect::quote(SqlDialect::rowIdColumn()));
}

// The double columns of client rows as their bits in hex, so that psql's shortest text and SQLite's
// quote() of the same double compare equal.
QStringList exactDoubles(const TableDictionary& d, QStringList rows)
{
    for (QString& row : rows) {
        QStringList values = row.split(QLatin1Char('|'));
        for (int i = 0; i < d.fields.size(); ++i) {
            QString& value = values[2 + 2 * i];
            if (d.fields[i].type != FieldType::Double || value.isEmpty())
                continue;
            double x = 0;
            if (value == QLatin1String("Infinity") || value == QLatin1String("9.0e+999"))
                x = std::numeric_limits<double>::infinity();
            else if (value == QLatin1String("-Infinity") || value == QLatin1String("-9.0e+999"))
                x = -std::numeric_limits<double>::infinity();
            else
                x = value.toDouble();
            quint64 bits = 0;
            std::memcpy(&bits, &x, sizeof bits);
            value = QString::number(bits, 16);
        }
        row = values.join(QLatin1Char('|'));
    }
    return rows;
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
    void copyHoldsEveryValue();
    void failureKeepsPreviousBackup();
    void stopDuringCopyLeavesNoPart();
#ifndef KVEL_TEST_POSTGRES
    void killedBackupKeepsPreviousBackup();
    void damagedCopyIsFound_data();
    void damagedCopyIsFound();
#endif
#ifdef KVEL_TEST_POSTGRES
    void rareServerDatesCarriedAsTheirText();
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
    // A window repainted during the copy reads through the backup's own connection.
    QList<qint64> sumsRead;
    BackupDatabase(*m_db, backupFolder(),
        { .copyProgress =
                [&](int) {
                    move();
                    sumsRead << quantitySum(*m_db);
                },
            .tableChecked = [&](const QString&, int, int) { move(); } });
    QVERIFY(moves > 1);
    QVERIFY(!sumsRead.isEmpty());
    for (qint64 sum : sumsRead)
        QCOMPARE(sum, qint64(ItemCount) * 10);

    const QString copy = QDir(backupFolder()).filePath(QStringLiteral("Kvel.db"));
    QCOMPARE(sqliteClient(copy,
                 QStringLiteral("SELECT CAST(SUM(\"QtyOnHand\") AS INTEGER) FROM %1")
                     .arg(wholeTable(QStringLiteral("KvelItm")))),
        QStringList(QString::number(qint64(ItemCount) * 10)));
}

void TstBackup::copyHoldsEveryValue()
{
    const TableDictionary every = everyTypeTable();
    m_db->createTable(every);
    QByteArray allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes += char(b);
    const QList<QVariantMap> rows = {
        { { "Code", "all null" } },
        { { "Code", QStringLiteral("Été à l'œuvre") }, { "Short", QStringLiteral("ÉÇÀÔÜ") },
            { "Notes", QStringLiteral("tab\tend\nline two\r\\back\\N slash \x01 😀 ÿ") }, { "Active", true },
            { "Tiny", 255 }, { "Small", -32768 }, { "Whole", 2147483647 }, { "Serial", Q_INT64_C(9007199254740993) },
            { "Measure", 0.1 }, { "Price", QVariant::fromValue(Currency::fromRaw(-12345)) },
            { "Received", QDate(1, 1, 1) }, { "At", QTime(23, 59, 59, 999) },
            { "Counted", QDateTime(QDate(2026, 7, 1), QTime(9, 5, 1, 250)) }, { "Picture", allBytes } },
        { { "Code", QString() }, { "Short", QStringLiteral("\\N") }, { "Notes", QStringLiteral("") },
            { "Active", false }, { "Tiny", 0 }, { "Small", 0 }, { "Whole", -1 },
            { "Serial", std::numeric_limits<qint64>::max() }, { "Measure", 1e-310 },
            { "Price", QVariant::fromValue(Currency::fromRaw(std::numeric_limits<qint64>::min())) },
            { "Received", QDate(9999, 12, 31) }, { "At", QTime(0, 0) },
            { "Counted", QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)) }, { "Picture", QByteArray("") } },
        { { "Code", "extremes" }, { "Measure", std::numeric_limits<double>::max() },
            { "Price", QVariant::fromValue(Currency::fromRaw(std::numeric_limits<qint64>::max())) },
            { "At", QTime(9, 5, 1, 250) } },
        { { "Code", "infinite" }, { "Measure", std::numeric_limits<double>::infinity() } },
        { { "Code", "below" }, { "Measure", -std::numeric_limits<double>::infinity() } },
        { { "Code", "digits" }, { "Measure", 123456789.12345679 }, { "Notes", QString(5000, QChar(u'é')) } },
    };
    for (const QVariantMap& row : rows)
        QVERIFY(insertRow(*m_db, every, every.tableName, row));

    BackupDatabase(*m_db, backupFolder());
    const QString copy = QDir(backupFolder()).filePath(QStringLiteral("Kvel.db"));
    for (const TableDictionary& d : { every, KvelItm::dictionary() }) {
        const QStringList source = exactDoubles(d,
            Engine == DatabaseEngine::PostgreSQL
                ? DatabaseClients::psql(pgDatabaseName(), clientSelect(d, true))
                : DatabaseClients::sqlite(m_fixture.sqliteFile(), clientSelect(d, false)));
        const QStringList copied = exactDoubles(d, DatabaseClients::sqlite(copy, clientSelect(d, false)));
        QCOMPARE(copied.size(), source.size());
        for (int i = 0; i < source.size(); ++i)
            QCOMPARE(copied[i], source[i]);
    }
    // The oracle's own reading: the accented text as stored, the picture's bytes whole.
    QCOMPARE(DatabaseClients::sqlite(copy,
                 QStringLiteral("SELECT Code, Short, length(Picture), typeof(Notes) FROM KvelEvery WHERE Tiny = 255")),
        QStringList(QStringLiteral("Été à l'œuvre|ÉÇÀÔÜ|256|text")));
    QCOMPARE(DatabaseClients::sqlite(copy, QStringLiteral("SELECT quote(Picture), quote(Notes), quote(Code) FROM KvelEvery WHERE Tiny = 0")),
        QStringList(QStringLiteral("X''|''|NULL")));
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

void TstBackup::stopDuringCopyLeavesNoPart()
{
    BackupDatabase(*m_db, backupFolder());
    const QString copy = QDir(backupFolder()).filePath(QStringLiteral("Kvel.db"));
    const QByteArray before = sha256(copy);
    QVERIFY(run(*m_db, QStringLiteral("UPDATE \"KvelItm\" SET \"QtyOnHand\" = 11 WHERE \"Code\" = 'ITEM00007'")));

    // The user's stop, half way through the copy of the items.
    QList<int> percents;
    QVERIFY_THROWS_EXCEPTION(Exception,
        BackupDatabase(*m_db, backupFolder(), { .copyProgress = [&](int percent) {
                                                   percents << percent;
                                                   if (percent > 0 && percent < 100)
                                                       throw EAbort();
                                               },
                                                  .tableChecked = {} }));
    QVERIFY(!percents.isEmpty() && percents.last() > 0 && percents.last() < 100);
    QCOMPARE(sha256(copy), before);
    QCOMPARE(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden), QStringList(QStringLiteral("Kvel.db")));

    // The connection is not left inside the copy: it reads, writes and backs up again.
    QVERIFY(!m_db->inTransaction());
    QCOMPARE(quantitySum(*m_db), qint64(ItemCount) * 10 + 1);
    const BackupSummary summary = BackupDatabase(*m_db, backupFolder());
    QCOMPARE(summary.tablesProcessed, summary.tablesSelected);
    QCOMPARE(sqliteClient(copy,
                 QStringLiteral("SELECT CAST(SUM(\"QtyOnHand\") AS INTEGER) FROM %1")
                     .arg(wholeTable(QStringLiteral("KvelItm")))),
        QStringList(QString::number(qint64(ItemCount) * 10 + 1)));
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

#ifndef KVEL_TEST_POSTGRES
void TstBackup::damagedCopyIsFound_data()
{
    // Each step is one run of the sqlite3 client on the file. Between "detach" and "attach" the index
    // belongs to an empty twin table, so changes to the items' table pass it by.
    const QString make = QStringLiteral(
        "CREATE TABLE t(_rid INTEGER PRIMARY KEY, a TEXT, b INTEGER);"
        "CREATE TABLE u(_rid INTEGER PRIMARY KEY, a TEXT, b INTEGER);"
        "CREATE INDEX ta ON t(a COLLATE NOCASE, b);"
        "CREATE UNIQUE INDEX tb ON t(b);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        "INSERT INTO t(a, b) SELECT 'Item ' || i, i FROM n;");
    const QString detach = QStringLiteral(
        "PRAGMA writable_schema = ON;"
        "UPDATE sqlite_schema SET tbl_name = 'u', sql = 'CREATE INDEX ta ON u(a COLLATE NOCASE, b)' WHERE name = 'ta';");
    const QString attach = QStringLiteral(
        "PRAGMA writable_schema = ON;"
        "UPDATE sqlite_schema SET tbl_name = 't', sql = 'CREATE INDEX ta ON t(a COLLATE NOCASE, b)' WHERE name = 'ta';");
    const QString indexFault = QStringLiteral("index ta does not hold the rows of table t");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<qint64>("overwriteAt"); // bytes of the file overwritten from there, or -1
    QTest::addColumn<QString>("expected");   // the damage named; "*" for any
    QTest::newRow("whole") << QStringList{make, detach, attach} << qint64(-1) << QString();
    QTest::newRow("an entry's value changed")
        << QStringList{make, detach, QStringLiteral("UPDATE t SET a = 'Item 7b' WHERE _rid = 7;"), attach}
        << qint64(-1) << indexFault;
    QTest::newRow("an entry's row id changed")
        << QStringList{make, detach, QStringLiteral("UPDATE t SET _rid = 9000 WHERE _rid = 2500;"), attach}
        << qint64(-1) << indexFault;
    QTest::newRow("an entry missing")
        << QStringList{make, detach, QStringLiteral("INSERT INTO t(a, b) VALUES ('Item 0', 0);"), attach}
        << qint64(-1) << indexFault;
    QTest::newRow("an entry too many")
        << QStringList{make, detach, QStringLiteral("DELETE FROM t WHERE _rid = 1234;"), attach}
        << qint64(-1) << indexFault;
    // The root page of the table (the second page of 4096 bytes) written over.
    QTest::newRow("a page written over") << QStringList{make} << qint64(4096) << QStringLiteral("*");
}

// A copy with a fault that SQLite's full integrity check finds (run by its client as the oracle) is
// found damaged; a whole one is not.
void TstBackup::damagedCopyIsFound()
{
    QFETCH(QStringList, steps);
    QFETCH(qint64, overwriteAt);
    QFETCH(QString, expected);
    const QString file = m_fixture.scratch(QStringLiteral("copy.db"));
    QFile::remove(file);
    for (const QString& step : steps)
        QCOMPARE(sqliteClient(file, step), QStringList());
    if (overwriteAt >= 0) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(overwriteAt));
        QCOMPARE(f.write(QByteArray(64, '\xa5')), qint64(64));
    }
    const QStringList oracle = sqliteClient(file, QStringLiteral("PRAGMA integrity_check"));
    QCOMPARE(oracle == QStringList(QStringLiteral("ok")), expected.isEmpty());
    const QString damage = BackupCopyDamage(file);
    if (expected == QLatin1String("*"))
        QVERIFY(!damage.isEmpty());
    else
        QCOMPARE(damage, expected);
}
#endif

#ifdef KVEL_TEST_POSTGRES
// Dates, times and timestamps the server holds but SQLite's ISO texts do not (before year 1, after
// 9999, infinity, 24:00), beside ordinary ones around leap days and the server's day 0: each lands in
// the copy as the dialect carries the server's own text of it.
void TstBackup::rareServerDatesCarriedAsTheirText()
{
    TableDictionary d;
    d.tableName = "KvelWhen";
    d.fields = {
        {.name = "Day", .type = FieldType::Date},
        {.name = "At", .type = FieldType::Time},
        {.name = "Stamp", .type = FieldType::DateTime},
    };
    m_db->createTable(d);
    QVERIFY(run(*m_db, "INSERT INTO \"KvelWhen\" (\"Day\", \"At\", \"Stamp\") VALUES "
                     "('0044-03-15 BC', '24:00:00', '0001-01-01 10:00:00.5 BC'), "
                     "('infinity', '00:00:00.001', 'infinity'), "
                     "('-infinity', NULL, '-infinity'), "
                     "('10000-01-01', '12:34:56.789', '10000-12-31 23:59:59.999'), "
                     "('2000-02-29', '23:59:59.999', '1999-12-31 23:59:59.999'), "
                     "('1600-02-29', '00:00:00', '2000-01-01 00:00:00'), "
                     "('1900-03-01', '06:00:00.25', '1969-12-31 23:59:59.001')"));
    BackupDatabase(*m_db, backupFolder());
    const QString file = QDir(backupFolder()).filePath(QStringLiteral("Kvel.db"));

    const SqlDialect server(DatabaseEngine::PostgreSQL);
    const SqlDialect sqlite(DatabaseEngine::SQLite);
    QStringList expected;
    for (const QString& row : m_fixture.client("SELECT \"Day\"::text, \"At\"::text, \"Stamp\"::text FROM \"KvelWhen\" ORDER BY \"_rid\"")) {
        const QStringList texts = row.split('|');
        QStringList values;
        for (int i = 0; i < d.fields.size(); ++i) {
            const QVariant stored = texts.value(i).isEmpty()
                                        ? QVariant()
                                        : sqlite.toStorage(d.fields[i], server.fromStorage(d.fields[i], texts.value(i)));
            values << (stored.isNull() ? QStringLiteral("NULL") : "'" + stored.toString() + "'");
        }
        expected << values.join('|');
    }
    QCOMPARE(expected.size(), 7);
    QCOMPARE(DatabaseClients::sqlite(file, "SELECT quote(Day), quote(At), quote(Stamp) FROM KvelWhen ORDER BY _rid"),
             expected);
    // The ordinary values as they are, the day after the leap days.
    QCOMPARE(expected[4], QStringLiteral("'2000-02-29'|'23:59:59.999'|'1999-12-31 23:59:59.999'"));
    QCOMPARE(expected[6], QStringLiteral("'1900-03-01'|'06:00:00.250'|'1969-12-31 23:59:59.001'"));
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
