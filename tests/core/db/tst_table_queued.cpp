// The writes a posting's transaction holds back on a server (changes of locked rows and added rows,
// sent many to a statement) and the search of many keys at once: what reaches the table is what was
// written, value for value; what a cursor reads meanwhile is what it would read had each write gone
// at once; a refused change undoes the whole transaction. On SQLite nothing is held back and the
// same runs give the same tables.
#include "TableFixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <map>

namespace {

TableDictionary stockDict()
{
    TableDictionary d;
    d.tableName = QStringLiteral("Stock");
    d.fields = {
        {.name = "Code", .type = FieldType::ShortString, .size = 10, .required = true},
        {.name = "StoreNo", .type = FieldType::Int16, .size = 5, .defaultValue = 0},
        {.name = "Qty", .type = FieldType::Double},
        {.name = "Price", .type = FieldType::Currency, .size = 16},
        {.name = "Active", .type = FieldType::Boolean},
        {.name = "Note", .type = FieldType::ShortString, .size = 40},
        {.name = "Day", .type = FieldType::Date},
        {.name = "Memo", .type = FieldType::BlobMemo},
        {.name = "Pic", .type = FieldType::BlobGraphic},
    };
    d.indexes = {{.name = "By Code",
                  .unique = true,
                  .keys = {{.field = "Code", .compare = KeyCompare::NoCaseStringSort}, {.field = "StoreNo"}}}};
    return d;
}

// What a row holds, as the test expects it.
struct Stock {
    double qty = 0;
    Currency price;
    bool active = false;
    QString note;
    QDate day;
    QString memo;
    QByteArray pic;
    bool operator==(const Stock&) const = default;
};

Stock read(Table& t)
{
    return {.qty = t.fieldByName("Qty").asFloat(),
            .price = t.fieldByName("Price").asCurrency(),
            .active = t.fieldByName("Active").asBoolean(),
            .note = t.fieldByName("Note").asString(),
            .day = t.fieldByName("Day").asDate(),
            .memo = t.fieldByName("Memo").asString(),
            .pic = t.value("Pic").toByteArray()};
}

void write(Table& t, const Stock& s)
{
    t.fieldByName("Qty").setAsFloat(s.qty);
    t.fieldByName("Price").setAsCurrency(s.price);
    t.fieldByName("Active").setAsBoolean(s.active);
    t.fieldByName("Note").setAsString(s.note);
    if (s.day.isValid())
        t.setValue("Day", s.day);
    else
        t.fieldByName("Day").clear();
    t.fieldByName("Memo").setAsString(s.memo);
    t.setValue("Pic", s.pic.isNull() ? QVariant() : QVariant(s.pic));
}

QString describe(const Stock& s)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(QString::number(s.qty, 'g', 17), s.price.toString(4), s.active ? QStringLiteral("T") : QStringLiteral("F"), s.note,
             s.day.toString(Qt::ISODate), s.memo, QString::fromLatin1(s.pic.toHex()));
}

// The values whose text form on the way to the server could go wrong.
const QList<double> Quantities = {0.1 + 0.2, 1e300, -2.5e-300, 123456789.123456789, 1.0 / 3, -0.0, 7};
const QStringList Notes = {QStringLiteral("O'Brien \\ \"quoted\""), QStringLiteral("é à ü 漢字"), QString(),
                           QStringLiteral("tab\tnew\nline"), QStringLiteral("{a,b}"), QStringLiteral("NULL")};

Stock variant(int i)
{
    Stock s;
    s.qty = Quantities[i % Quantities.size()] * (i % 3 == 0 ? 1 : -1);
    s.price = Currency::fromRaw(qint64(i) * 12345 - 900000000000LL);
    s.active = i % 2 == 0;
    s.note = Notes[i % Notes.size()];
    s.day = i % 5 == 0 ? QDate() : QDate(2024, 1, 1).addDays(i * 37);
    s.memo = i % 4 == 0 ? QString() : QStringLiteral("memo ") + Notes[(i + 1) % Notes.size()];
    if (i % 3 != 1)
        s.pic = QByteArray("\x00\xff\x5c\x27 pic", 8) + QByteArray::number(i);
    return s;
}

QString code(int i)
{
    return QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0'));
}

}  // namespace

class TstTableQueued : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void heldBackWritesReachTheTable_data();
    void heldBackWritesReachTheTable();
    void refusedChangeUndoesTheTransaction();
    void manyKeysFoundAtOnce_data();
    void manyKeysFoundAtOnce();
};

void TstTableQueued::heldBackWritesReachTheTable_data()
{
    addBackendColumn();
    QTest::newRow("sqlite file") << Backend::SqliteFile;
    QTest::newRow("postgres") << Backend::Postgres;
}

// 300 rows changed (some twice, one given a new code) and 200 added through cursors that hold their
// writes back; another cursor reads between the writes. Every value comes back as written.
void TstTableQueued::heldBackWritesReachTheTable()
{
    QFETCH(Backend, backend);
    SKIP_WITHOUT_BACKEND(backend);
    TestDatabase tdb(backend);
    const QString name = tdb.create(stockDict());
    std::map<QString, Stock> expected;
    {
        auto seed = tdb.open(name, "By Code");
        tdb.db().startTransaction();
        for (int i = 0; i < 300; ++i) {
            seed->append();
            seed->setValue("Code", code(i));
            write(*seed, Stock{.qty = double(i)});
            seed->post();
            expected[code(i)] = Stock{.qty = double(i)};
        }
        tdb.db().commit();
    }

    auto items = tdb.open(name, "By Code");
    auto added = tdb.open(name, "By Code");
    auto other = tdb.open(name, "By Code");
    items->setQueuedUpdates(true);
    added->setQueuedAppends(true);
    Database& db = tdb.db();
    db.startTransaction();
    db.setUndoneWhole();
    for (int step = 0; step < 450; ++step) {
        // Rows 0-299, then 0-149 again: the second change of a row meets its first still held back.
        const int i = step % 300;
        QVERIFY2(items->findKeyToEdit({code(i).toLower(), 0}), qPrintable(code(i)));
        QCOMPARE(describe(read(*items)), describe(expected[code(i)]));
        items->edit();
        const Stock s = variant(step);
        write(*items, s);
        items->post();
        expected[code(i)] = s;
        QCOMPARE(describe(read(*items)), describe(s));
        if (step == 0)
            QCOMPARE(db.hasQueuedWrites(), backend == Backend::Postgres);
        if (step == 420) {
            // Another cursor sees the changes held back so far.
            QVERIFY(other->findKey({code(i), 0}));
            QCOMPARE(describe(read(*other)), describe(s));
        }
    }
    for (int i = 0; i < 200; ++i) {
        added->append();
        added->setValue("Code", QStringLiteral("N%1").arg(i));
        write(*added, variant(i + 1000));
        added->post();
        expected[QStringLiteral("N%1").arg(i)] = variant(i + 1000);
    }
    // A change of the key itself: a search by the new key finds the row.
    QVERIFY(items->findKeyToEdit({code(7), 0}));
    items->edit();
    items->setValue("Code", QStringLiteral("Z7"));
    items->post();
    QVERIFY(items->findKeyToEdit({QStringLiteral("Z7"), 0}));
    QVERIFY(!items->findKey({code(7), 0}));
    expected[QStringLiteral("Z7")] = expected[code(7)];
    expected.erase(code(7));
    db.commit();

    auto check = tdb.open(name, "By Code");
    std::map<QString, Stock> stored;
    for (check->first(); !check->eof(); check->next())
        stored[check->fieldByName("Code").asString()] = read(*check);
    QCOMPARE(stored.size(), expected.size());
    for (const auto& [key, s] : expected) {
        QVERIFY2(stored.count(key), qPrintable(key));
        QCOMPARE(describe(stored[key]), describe(s));
        // Doubles to the last bit; on the server the sign of zero too (SQLite keeps a real without a
        // fraction as a whole number).
        if (backend == Backend::Postgres)
            QCOMPARE(std::signbit(stored[key].qty), std::signbit(s.qty));
    }
}

// A change the server refuses when it finally goes (a rule of the table's own) fails the commit and
// leaves the table as it was; the cursor is told so at its next statement.
void TstTableQueued::refusedChangeUndoesTheTransaction()
{
    KVEL_REQUIRE_CLUSTER();
    TestDatabase tdb(Backend::Postgres);
    const QString name = tdb.create(stockDict());
    auto items = tdb.open(name, "By Code");
    for (int i = 0; i < 20; ++i) {
        items->append();
        items->setValue("Code", code(i));
        items->setValue("Qty", double(i));
        items->post();
    }
    QSqlQuery rule(tdb.db().connection());
    QVERIFY2(rule.exec(QStringLiteral("ALTER TABLE \"%1\" ADD CHECK (\"Qty\" < 1000)").arg(name)), qPrintable(rule.lastError().text()));

    Database& db = tdb.db();
    items->setQueuedUpdates(true);
    db.startTransaction();
    db.setUndoneWhole();
    for (int i = 0; i < 20; ++i) {
        QVERIFY(items->findKeyToEdit({code(i), 0}));
        items->edit();
        items->setValue("Qty", i == 13 ? 5000.0 : 1.0);
        items->post();
    }
    QVERIFY(db.hasQueuedWrites());
    try {
        db.commit();
        QFAIL("a refused change was committed");
    } catch (const EDatabaseError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("cannot be written")), qPrintable(e.message()));
    }
    QVERIFY(!db.inTransaction());
    auto check = tdb.open(name, "By Code");
    int i = 0;
    for (check->first(); !check->eof(); check->next(), ++i)
        QCOMPARE(check->fieldByName("Qty").asFloat(), double(i));
    QCOMPARE(i, 20);
}

void TstTableQueued::manyKeysFoundAtOnce_data()
{
    addBackendColumn();
    QTest::newRow("sqlite file") << Backend::SqliteFile;
    QTest::newRow("postgres") << Backend::Postgres;
}

// Keys as a posting gives them: found, missing, in other case, twice, in more than one statement's
// worth. Each answer is the record the key finds alone; on a server the records are locked.
void TstTableQueued::manyKeysFoundAtOnce()
{
    QFETCH(Backend, backend);
    SKIP_WITHOUT_BACKEND(backend);
    TestDatabase tdb(backend);
    const QString name = tdb.create(stockDict());
    auto items = tdb.open(name, "By Code");
    for (int i = 0; i < 600; i += 2) {
        items->append();
        items->setValue("Code", code(i));
        items->setValue("Qty", double(i));
        items->post();
    }
    QList<QVariantList> keys;
    QList<int> wanted;  // the row's number, -1 for none
    for (int i = 599; i >= 0; --i) {
        keys.append({i % 3 == 0 ? code(i).toLower() : code(i), 0});
        wanted << (i % 2 == 0 ? i : -1);
    }
    keys.append({code(4), 0});
    wanted << 4;
    keys.append({code(4), 1});  // another store
    wanted << -1;

    Database& db = tdb.db();
    db.startTransaction();
    db.setUndoneWhole();
    const QList<HeldRecord> found = items->findKeysToEdit(keys);
    QCOMPARE(found.size(), keys.size());
    for (qsizetype k = 0; k < keys.size(); ++k) {
        QCOMPARE(found[k].isValid(), wanted[k] >= 0);
        if (wanted[k] < 0)
            continue;
        QVERIFY(items->gotoHeldRecord(found[k]));
        QCOMPARE(items->fieldByName("Code").asString(), code(wanted[k]));
        QCOMPARE(items->fieldByName("Qty").asFloat(), double(wanted[k]));
    }
    if (backend == Backend::Postgres) {
        // Another workstation cannot lock a row found.
        Database second(postgresSpec());
        QSqlQuery q(second.connection());
        QVERIFY(q.exec(QStringLiteral("SET lock_timeout = 100")));
        QVERIFY(!q.exec(QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"Code\" = '%2' FOR UPDATE").arg(name, code(300))));
        QCOMPARE(q.lastError().nativeErrorCode(), QStringLiteral("55P03"));
    }
    db.rollback();
}

QTEST_GUILESS_MAIN(TstTableQueued)
#include "tst_table_queued.moc"
