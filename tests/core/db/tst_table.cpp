// The table cursor on SQLite (file and memory) and PostgreSQL: order by each compare kind, key
// search, ranges, filters, master/detail, the edit cycle and two cursors on one table.
#include "Collations.h"
#include "DatabaseClients.h"
#include "TableFixture.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// A small items table: code and store as the unique key, a name ordered without accents, a price.
TableDictionary itemsDict()
{
    TableDictionary d;
    d.tableName = QStringLiteral("Items");
    d.fields = {
        {.name = "Code", .type = FieldType::ShortString, .size = 10, .required = true},
        {.name = "StoreNo", .type = FieldType::Int16, .size = 5, .defaultValue = 0},
        {.name = "Name", .type = FieldType::ShortString, .size = 30},
        {.name = "Price", .type = FieldType::Currency, .size = 16},
        {.name = "Active", .type = FieldType::Boolean, .defaultValue = true},
        {.name = "Added", .type = FieldType::Date},
        {.name = "RecNo", .type = FieldType::AutoInc, .size = 10},
    };
    d.indexes = {
        {.name = "By Code",
         .unique = true,
         .keys = {{.field = "Code", .compare = KeyCompare::NoCaseStringSort}, {.field = "StoreNo"}}},
        {.name = "By Name", .keys = {{.field = "Name", .compare = KeyCompare::NoCaseNoAccent}}},
        {.name = "By Price", .keys = {{.field = "Price"}}},
    };
    return d;
}

struct ItemRow {
    QString code;
    int store;
    QString name;
};

void addItems(Table& t, const QList<ItemRow>& rows)
{
    for (const ItemRow& r : rows) {
        t.append();
        t.setValue("Code", r.code);
        t.setValue("StoreNo", r.store);
        t.setValue("Name", r.name);
        t.post();
    }
}

// "code/store" of every record from the current one to the end.
QStringList walk(Table& t)
{
    QStringList out;
    while (!t.eof()) {
        out << t.value("Code").toString() + '/' + QString::number(t.value("StoreNo").toInt());
        t.next();
    }
    return out;
}

// The codes of a table in the order of orderBy as the engine itself gives them: read by the sqlite3
// client (with the program's collations loaded) or psql; a table in memory, which no client can open, by
// a plain query on the connection.
QStringList engineCodes(Backend backend, TestDatabase& tdb, const QString& table, const QString& orderBy)
{
    const QString sql = QStringLiteral("SELECT \"Code\" FROM \"%1\" ORDER BY %2").arg(table, orderBy);
    switch (backend) {
    case Backend::SqliteFile: return DatabaseClients::sqlite(tdb.db().connection().databaseName(), sql);
    case Backend::Postgres: return DatabaseClients::psql(postgresSpec().databaseName, sql);
    case Backend::SqliteMemory: break;
    }
    QSqlQuery q(tdb.db().connection());
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        QTest::qFail(qPrintable(q.lastError().text()), __FILE__, __LINE__);
        return {};
    }
    QStringList codes;
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

const QList<ItemRow> Stock = {
    {"b", 1, "Bolt"}, {"A", 0, "anchor"}, {"a", 2, "Écrou"}, {"B", 0, "eye"}, {"C", 0, "Clip"}, {"bb", 0, "Dowel"},
};

}  // namespace

class TstTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void order_data();
    void order();
    void keySearch_data();
    void keySearch();
    void ranges_data();
    void ranges();
    void filters_data();
    void filters();
    void masterDetail_data();
    void masterDetail();
    void editCycle_data();
    void editCycle();
    void deleteMoves_data();
    void deleteMoves();
    void writeFailureInTransaction_data();
    void writeFailureInTransaction();
    void postingTransactionWrites_data();
    void postingTransactionWrites();
    void twoCursors_data();
    void twoCursors();
    void rollbackDiscards_data();
    void rollbackDiscards();
    void pagesAcrossBoundaries_data();
    void pagesAcrossBoundaries();
    void locateUnderOrder_data();
    void locateUnderOrder();
    void rowsByNumberUnderSort_data();
    void rowsByNumberUnderSort();
    void memoryTableAndHandlers();

private:
    static void backendRows();
};

void TstTable::backendRows()
{
    addBackendColumn();
    for (const auto& [name, b] : backends())
        QTest::newRow(name) << b;
}

// One single-field table per compare kind; the values are stored in the given order and must come
// back in the expected one, nulls first, forwards and backwards.
void TstTable::order_data()
{
    addBackendColumn();
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("compare");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QStringList>("expected");
    for (const auto& [name, b] : backends()) {
        const QByteArray n(name);
        QTest::newRow(QByteArray(n + ": plain text, byte order").constData())
            << b << int(FieldType::ShortString) << int(KeyCompare::Plain)
            << QVariantList{"b", "B", QVariant(), "a", "A"} << QStringList{"", "A", "B", "a", "b"};
        QTest::newRow(QByteArray(n + ": text without case").constData())
            << b << int(FieldType::ShortString) << int(KeyCompare::NoCaseStringSort)
            << QVariantList{"b", "Ab", QVariant(), "aa", "C"} << QStringList{"", "aa", "Ab", "b", "C"};
        QTest::newRow(QByteArray(n + ": text without case or accents").constData())
            << b << int(FieldType::ShortString) << int(KeyCompare::NoCaseNoAccent)
            << QVariantList{"f", "Éd", "ec", QVariant(), "E"} << QStringList{"", "E", "ec", "Éd", "f"};
        QTest::newRow(QByteArray(n + ": engine's text without case").constData())
            << b << int(FieldType::ShortString) << int(KeyCompare::NoCaseEngineDefault)
            << QVariantList{"b", "A", "c"} << QStringList{"A", "b", "c"};
        QTest::newRow(QByteArray(n + ": integers, negative and null").constData())
            << b << int(FieldType::Int32) << int(KeyCompare::Plain)
            << QVariantList{10, -3, QVariant(), 2, 100} << QStringList{"", "-3", "2", "10", "100"};
        // Around the test time zone's spring change: read back as written, in order.
        QTest::newRow(QByteArray(n + ": date and time").constData())
            << b << int(FieldType::DateTime) << int(KeyCompare::Plain)
            << QVariantList{QDateTime(QDate(2024, 3, 10), QTime(3, 15)), QDateTime(QDate(2024, 3, 9), QTime(23, 59, 59)),
                            QVariant(), QDateTime(QDate(2024, 3, 10), QTime(1, 59))}
            << QStringList{"", "2024-03-09 23:59:59", "2024-03-10 01:59:00", "2024-03-10 03:15:00"};
        QTest::newRow(QByteArray(n + ": dates").constData()) << b << int(FieldType::Date) << int(KeyCompare::Plain)
                                     << QVariantList{QDate(2024, 1, 2), QVariant(), QDate(1999, 12, 31)}
                                     << QStringList{"", "1999-12-31", "2024-01-02"};
    }
}

void TstTable::order()
{
    QFETCH(Backend, backend);
    QFETCH(int, type);
    QFETCH(int, compare);
    QFETCH(QVariantList, values);
    QFETCH(QStringList, expected);
    SKIP_WITHOUT_BACKEND(backend);
    TestDatabase tdb(backend);
    TableDictionary dict;
    dict.tableName = "Ord";
    const FieldType ft = FieldType(type);
    dict.fields = {{.name = "K", .type = ft, .size = ft == FieldType::ShortString ? 10 : ft == FieldType::Int32 ? 10 : 0}};
    dict.indexes = {{.name = "By K", .keys = {{.field = "K", .compare = KeyCompare(compare)}}}};
    auto t = tdb.open(tdb.create(dict), "By K");
    for (const QVariant& v : values) {
        t->append();
        t->setValue("K", v);
        t->post();
    }
    QStringList forwards, backwards;
    for (t->first(); !t->eof(); t->next())
        forwards << t->fieldByName("K").asString();
    for (t->last(); !t->bof(); t->prior())
        backwards.prepend(t->fieldByName("K").asString());
    QCOMPARE(forwards, expected);
    QCOMPARE(backwards, expected);
    QCOMPARE(t->recordCount(), qint64(values.size()));
}

void TstTable::keySearch_data()
{
    backendRows();
}

void TstTable::keySearch()
{
    QFETCH(Backend, backend);
    SKIP_WITHOUT_BACKEND(backend);
    TestDatabase tdb(backend);
    auto t = tdb.open(tdb.create(itemsDict()), "By Code");
    addItems(*t, Stock);

    // Full and partial keys, the text key without regard to case.
    QVERIFY(t->findKey({"B", 1}));
    QCOMPARE(t->value("Name").toString(), "Bolt");
    QVERIFY(t->findKey({"bb"}));
    QCOMPARE(t->value("Name").toString(), "Dowel");
    QVERIFY(t->findKey({"a"}));  // the first of "a"/"A": store 0
    QCOMPARE(t->value("StoreNo").toInt(), 0);
    QVERIFY(!t->findKey({"Z"}));
    QCOMPARE(t->value("Name").toString(), "anchor");  // a failed search does not move

    // Nearest: the first record at or after the key.
    t->findNearest({"b", 1});
    QCOMPARE(t->value("Name").toString(), "Bolt");
    t->findNearest({"ba"});
    QCOMPARE(t->value("Name").toString(), "Dowel");
    QVERIFY(!t->eof());
    t->findNearest({"a", 1});
    QCOMPARE(t->value("Name").toString(), "Écrou");
    t->findNearest({"zz"});
    QVERIFY(t->eof());
    QCOMPARE(t->value("Name").toString(), "Clip");  // stands on the last record

    // Locate: exact, without case, by the start of a text.
    QVERIFY(t->locate("Name", {"clip"}, {.caseInsensitive = true}));
    QCOMPARE(t->value("Code").toString(), "C");
    QVERIFY(!t->locate("Name", {"clip"}));
    QVERIFY(t->locate("Name;StoreNo", {"Do", 0}, {.partialKey = true}));
    QCOMPARE(t->value("Code").toString(), "bb");
    QVERIFY(!t->locate("Name", {"%"}, {.partialKey = true}));  // a pattern character is a character

    // Another index orders the same rows by name without accents.
    t->setIndexName("By Name");
    QCOMPARE(t->value("Code").toString(), "bb");  // the current record stays
    t->first();
    QCOMPARE(walk(*t), (QStringList{"A/0", "b/1", "C/0", "bb/0", "a/2", "B/0"}));
    QVERIFY(t->findKey({"ecrou"}));
    QCOMPARE(t->value("Code").toString(), "a");

    t->setIndexName(SequentialAccessIndex);
    t->first();
    QCOMPARE(walk(*t), (QStringList{"b/1", "A/0", "a/2", "B/0", "C/0", "bb/0"}));
}

void TstTable::ranges_data()
{
    addBackendColumn();
    QTest::addColumn<QVariantList>("start");
    QTest::addColumn<QVariantList>("end");
    QTest::addColumn<QStringList>("expected");
    for (const auto& [name, b] : backends()) {
        const QByteArray n(name);
        QTest::newRow(QByteArray(n + ": one code, all stores").constData()) << b << QVariantList{"B"} << QVariantList{"b"}
                                                   << QStringList{"B/0", "b/1"};
        QTest::newRow(QByteArray(n + ": full keys").constData()) << b << QVariantList{"a", 2} << QVariantList{"b", 0}
                                         << QStringList{"a/2", "B/0"};
        QTest::newRow(QByteArray(n + ": partial start, full end").constData()) << b << QVariantList{"b"} << QVariantList{"bb", 0}
                                                      << QStringList{"B/0", "b/1", "bb/0"};
        QTest::newRow(QByteArray(n + ": nothing").constData()) << b << QVariantList{"x"} << QVariantList{"y"} << QStringList{};
        QTest::newRow(QByteArray(n + ": same code, stores 1 to 5").constData()) << b << QVariantList{"b", 1} << QVariantList{"b", 5}
                                                        << QStringList{"b/1"};
    }
}

void TstTable::ranges()
{
    QFETCH(Backend, backend);
    QFETCH(QVariantList, start);
    QFETCH(QVariantList, end);
    QFETCH(QStringList, expected);
    SKIP_WITHOUT_BACKEND(backend);
    TestDatabase tdb(backend);
    auto t = tdb.open(tdb.create(itemsDict()), "By Code");
    addItems(*t, Stock);
    t->setRange(start, end);
    QCOMPARE(t->recordCount(), qint64(expected.size()));
    t->first();
    QCOMPARE(t->isEmpty(), expected.isEmpty());
    QCOMPARE(walk(*t), expected);
    QStringList backwards;
    for (t->last(); !t->bof() && !t->isEmpty(); t->prior())
        backwards.prepend(t->value("Code").toString() + '/' + QString::number(t->value("StoreNo").toInt()));
    QCOMPARE(backwards, expected);
    t->cancelRange();
    QCOMPARE(t->recordCount(), qint64(Stock.size()));
}

void TstTable::filters_data()
{
    addBackendColumn();
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    for (const auto& [name, b] : backends()) {
        const QByteArray n(name);
        QTest::newRow(QByteArray(n + ": quote in a value").constData()) << b << "Name = 'O''Brien''s'" << QStringList{"O/0"};
        QTest::newRow(QByteArray(n + ": % is plain in =").constData()) << b << "Name = '50%'" << QStringList{"P/0"};
        QTest::newRow(QByteArray(n + ": Like with %").constData()) << b << "Name Like '50%'" << QStringList{"P/0", "Q/0"};
        QTest::newRow(QByteArray(n + ": Like with _").constData()) << b << "Name like '5_% off'" << QStringList{"Q/0"};
        QTest::newRow(QByteArray(n + ": text that ends the statement").constData())
            << b << "Name = 'x''; DELETE FROM t; --'" << QStringList{};
        QTest::newRow(QByteArray(n + ": Boolean and number").constData()) << b << "Active=False Or StoreNo=2" << QStringList{"a/2", "C/0"};
        QTest::newRow(QByteArray(n + ": Not and null").constData()) << b << "Not (Price Is Null) and Price > 1.5" << QStringList{"B/0"};
    }
}

void TstTable::filters()
{
    QFETCH(Backend, backend);
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    SKIP_WITHOUT_BACKEND(backend);
    TestDatabase tdb(backend);
    auto t = tdb.open(tdb.create(itemsDict()), "By Code");
    addItems(*t, Stock);
    addItems(*t, {{"O", 0, "O'Brien's"}, {"P", 0, "50%"}, {"Q", 0, "50% off"}});
    t->findKey({"C"});
    t->edit();
    t->setValue("Active", false);
    t->post();
    for (const auto& [code, price] : {std::pair{"B", 2.0}, std::pair{"A", 1.0}}) {
        QVERIFY(t->findKey({code, 0}));
        t->edit();
        t->fieldByName("Price").setAsFloat(price);
        t->post();
    }
    t->setFilter(filter);
    t->setFiltered(true);
    QCOMPARE(t->recordCount(), qint64(expected.size()));
    t->first();
    QCOMPARE(walk(*t), expected);
    t->setFiltered(false);
    QCOMPARE(t->recordCount(), qint64(Stock.size() + 3));
}

void TstTable::masterDetail_data()
{
    backendRows();
}

void TstTable::masterDetail()
{
    QFETCH(Backend, backend);
    SKIP_WITHOUT_BACKEND(backend);
    TestDatabase tdb(backend);
    auto items = tdb.open(tdb.create(itemsDict()), "By Code");
    addItems(*items, {{"A", 0, "anchor"}, {"B", 0, "bolt"}, {"C", 0, "clip"}});

    TableDictionary lines;
    lines.tableName = "Lines";
    lines.fields = {{.name = "Code", .type = FieldType::ShortString, .size = 10},
                    {.name = "StoreNo", .type = FieldType::Int16, .size = 5},
                    {.name = "Qty", .type = FieldType::Int32, .size = 10}};
    lines.indexes = {{.name = "By Code", .keys = {{.field = "Code"}, {.field = "StoreNo"}}}};
    const QString linesName = tdb.create(lines);
    auto detail = std::make_unique<Table>(&tdb.db());
    detail->setTableName(linesName);
    detail->setIndexFieldNames("Code;StoreNo");
    detail->setMasterSource(items.get(), "Code;StoreNo");
    detail->open();

    auto qtys = [&] {
        QList<int> out;
        for (detail->first(); !detail->eof(); detail->next())
            out << detail->value("Qty").toInt();
        return out;
    };
    QVERIFY(detail->isEmpty());
    // New detail records take the master's key.
    items->findKey({"A"});
    for (int q : {1, 2}) {
        detail->append();
        detail->setValue("Qty", q);
        detail->post();
    }
    items->findKey({"B"});
    QVERIFY(detail->isEmpty());
    detail->insert();
    QCOMPARE(detail->value("Code").toString(), "B");
    detail->setValue("Qty", 7);
    detail->post();

    items->first();
    QCOMPARE(qtys(), (QList<int>{1, 2}));
    QCOMPARE(detail->recordCount(), qint64(2));
    items->next();
    QCOMPARE(qtys(), (QList<int>{7}));
    items->next();
    QCOMPARE(qtys(), QList<int>{});
    items->prior();
    QCOMPARE(qtys(), (QList<int>{7}));

    detail->setMasterSource(nullptr, {});
    QCOMPARE(detail->recordCount(), qint64(3));
}

// Insert fills the defaults, Post refuses a missing required field and keeps what was typed, AutoInc
// numbers follow one another, a duplicate key names its table and index, Cancel drops the changes.
void TstTable::editCycle_data()
{
    backendRows();
}

void TstTable::editCycle()
{
    QFETCH(Backend, backend);
    SKIP_WITHOUT_BACKEND(backend);
    TestDatabase tdb(backend);
    const QString name = tdb.create(itemsDict());
    auto t = tdb.open(name, "By Code");
    QList<QString> calls;
    t->onNewRecord = [&](Table& table) {
        calls << "new";
        table.setValue("Added", QDate(2024, 5, 1));
    };
    t->beforePost = [&](Table&) { calls << "beforePost"; };
    t->afterPost = [&](Table&) { calls << "afterPost"; };

    t->insert();
    QCOMPARE(t->state(), TableState::Insert);
    QCOMPARE(t->value("Active"), QVariant(true));
    QCOMPARE(t->value("StoreNo"), QVariant(qint64(0)));
    QCOMPARE(t->value("Added").toDate(), QDate(2024, 5, 1));
    QVERIFY(t->fieldByName("Price").isNull());
    t->setValue("Name", "nameless");
    try {
        t->post();
        QFAIL("posted without a code");
    } catch (const EDatabaseError& e) {
        QCOMPARE(e.message(), "Field 'Code' must have a value.");
    }
    QCOMPARE(t->state(), TableState::Insert);
    QCOMPARE(t->value("Name").toString(), "nameless");
    t->setValue("Code", "K1");
    t->fieldByName("Price").setAsCurrency(Currency::fromCents(1999));
    t->post();
    QCOMPARE(calls, (QList<QString>{"new", "beforePost", "beforePost", "afterPost"}));
    QCOMPARE(t->state(), TableState::Browse);
    const qint64 first = t->fieldByName("RecNo").asInteger();
    QVERIFY(first > 0);
    QCOMPARE(t->fieldByName("Price").asCurrency(), Currency::fromCents(1999));

    t->append();
    t->setValue("Code", "K2");
    t->post();
    QCOMPARE(t->fieldByName("RecNo").asInteger(), first + 1);

    // A duplicate of the unique key, differing only in case.
    t->insert();
    t->setValue("Code", "k1");
    try {
        t->post();
        QFAIL("duplicate key posted");
    } catch (const EKeyViolation& e) {
        QCOMPARE(e.message(), QString("Key violation in table '%1', index 'By Code'.").arg(name));
    }
    QCOMPARE(t->state(), TableState::Insert);
    QCOMPARE(t->value("Code").toString(), "k1");
    t->cancel();
    QCOMPARE(t->recordCount(), qint64(2));
    QCOMPARE(t->value("Code").toString(), "K2");

    // Cancel of an edit brings the stored values back.
    t->edit();
    t->setValue("Name", "changed");
    QVERIFY(t->modified());
    t->cancel();
    QVERIFY(t->fieldByName("Name").isNull());

    // Values are typed by the field; a text that is no number is refused.
    t->edit();
    QVERIFY_THROWS_EXCEPTION(EConvertError, t->setValue("StoreNo", "two"));
    t->setValue("Name", QString(40, 'x'));  // cut to the field's 30 characters
    t->post();
    QCOMPARE(t->value("Name").toString().size(), 30);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->setValue("Name", "outside an edit"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->fieldByName("Colour"));
}

void TstTable::deleteMoves_data()
{
    backendRows();
}

void TstTable::deleteMoves()
{
    QFETCH(Backend, backend);
    SKIP_WITHOUT_BACKEND(backend);
    TestDatabase tdb(backend);
    auto t = tdb.open(tdb.create(itemsDict()), "By Code");
    addItems(*t, {{"A", 0, ""}, {"B", 0, ""}, {"C", 0, ""}});
    t->findKey({"B"});
    t->deleteRecord();
    QCOMPARE(t->value("Code").toString(), "C");  // the next record
    t->deleteRecord();
    QCOMPARE(t->value("Code").toString(), "A");  // at the end, the previous one
    QVERIFY(t->eof());
    t->deleteRecord();
    QVERIFY(t->isEmpty());
    QVERIFY(t->bof() && t->eof());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->deleteRecord());

    // Deleted without a new place: the cursor stands on no record until it is placed again.
    addItems(*t, {{"D", 0, ""}, {"E", 0, ""}, {"F", 0, ""}});
    t->findKey({"E"});
    t->deleteRecordUnplaced();
    QVERIFY(t->bof() && t->eof());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, t->deleteRecord());
    t->first();
    QCOMPARE(walk(*t), (QStringList{"D/0", "F/0"}));
}

// A write refused inside a transaction. In an ordinary one the record's failure stays its own: the
// earlier writes stand and the transaction goes on to its commit. In one marked as undone whole, the
// failure undoes everything at once: reads see the table as it was, and every later write and the
// commit are refused with the first failure's text.
void TstTable::writeFailureInTransaction_data()
{
    addBackendColumn();
    QTest::addColumn<bool>("undoneWhole");
    for (const auto& [name, b] : backends()) {
        QTest::newRow(qPrintable(QStringLiteral("%1, ordinary").arg(QLatin1String(name)))) << b << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, undone whole").arg(QLatin1String(name)))) << b << true;
    }
}

void TstTable::writeFailureInTransaction()
{
    QFETCH(Backend, backend);
    QFETCH(bool, undoneWhole);
    SKIP_WITHOUT_BACKEND(backend);
    TestDatabase tdb(backend);
    TableDictionary dict = itemsDict();
    dict.indexes[1].unique = true;  // names too are unique, so that the index named is not the first
    const QString name = tdb.create(dict);
    auto t = tdb.open(name, "By Code");
    auto other = tdb.open(name, "By Code");
    addItems(*t, {{"A", 0, "anchor"}});
    Database& db = tdb.db();

    db.startTransaction();
    if (undoneWhole)
        db.setUndoneWhole();
    QCOMPARE(db.undoneWhole(), undoneWhole);
    addItems(*t, {{"B", 0, "bolt"}});
    QVERIFY(t->findKey({"A"}));
    t->edit();
    t->setValue("Name", "anchor 2");
    t->post();
    t->append();
    t->setValue("Code", "C");
    t->setValue("Name", "bolt");
    QString failure;
    try {
        t->post();
        QFAIL("a duplicate name was posted");
    } catch (const EKeyViolation& e) {
        failure = e.message();
    }
    QCOMPARE(failure, QString("Key violation in table '%1', index 'By Name'.").arg(name));
    t->cancel();
    QVERIFY(db.inTransaction());

    if (!undoneWhole) {
        t->first();
        QCOMPARE(walk(*t), (QStringList{"A/0", "B/0"}));
        db.commit();
        other->refresh();
        QCOMPARE(walk(*other), (QStringList{"A/0", "B/0"}));
        QVERIFY(other->findKey({"A"}));
        QCOMPARE(other->value("Name").toString(), "anchor 2");
        return;
    }

    // Read while the failure travels up: the table as it was before the transaction.
    t->first();
    QCOMPARE(walk(*t), QStringList{"A/0"});
    QVERIFY(other->findKey({"A"}));
    QCOMPARE(other->value("Name").toString(), "anchor");
    // Nothing more is written.
    auto refusedWith = [&](const std::function<void()>& write) {
        try {
            write();
        } catch (const EDatabaseError& e) {
            return e.message().contains(failure);
        }
        return false;
    };
    QVERIFY(refusedWith([&] { addItems(*t, {{"D", 0, "dowel"}}); }));
    t->cancel();
    QVERIFY(refusedWith([&] {
        t->first();
        t->edit();
        t->setValue("Name", "changed");
        t->post();
    }));
    t->cancel();
    QVERIFY(refusedWith([&] { t->deleteRecord(); }));
    QVERIFY(refusedWith([&] { db.nextAutoInc(name, QStringLiteral("RecNo")); }));
    QVERIFY(refusedWith([&] { db.commit(); }));
    QVERIFY(!db.inTransaction());
    QVERIFY(!db.undoneWhole());
    other->refresh();
    QCOMPARE(walk(*other), QStringList{"A/0"});
    QVERIFY(other->findKey({"A"}));
    QCOMPARE(other->value("Name").toString(), "anchor");

    // The next transaction is an ordinary one again.
    db.startTransaction();
    QVERIFY(!db.undoneWhole());
    addItems(*t, {{"C", 0, "clip"}});
    db.commit();
    other->first();
    QCOMPARE(walk(*other), (QStringList{"A/0", "C/0"}));
}

// Inside a transaction undone whole (a posting): numbers follow on from the largest already stored
// when the field has no counter yet, then from the counter, and go back with a rollback. On the
// server a cursor editing a record sees what another cursor of the connection posted to it since its
// read or its own last post, and a record another cursor deleted cannot be edited while the
// transaction goes on.
void TstTable::postingTransactionWrites_data()
{
    backendRows();
}

void TstTable::postingTransactionWrites()
{
    QFETCH(Backend, backend);
    SKIP_WITHOUT_BACKEND(backend);
    TestDatabase tdb(backend);
    const QString name = tdb.create(itemsDict());
    Database& db = tdb.db();
    {
        QSqlQuery q(db.connection());
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO \"%1\" (\"Code\", \"StoreNo\", \"Name\", \"RecNo\") "
                                       "VALUES ('A', 0, 'anchor', 41), ('B', 0, 'bolt', 7)")
                             .arg(name)),
                 qPrintable(q.lastError().text()));
    }
    auto a = tdb.open(name, "By Code");
    auto b = tdb.open(name, "By Code");
    const auto price = [](Table& t) { return t.fieldByName("Price").asCurrency().raw() / 100; };
    const auto raise = [&](Table& t) {
        t.edit();
        t.fieldByName("Price").setAsCurrency(Currency::fromCents(price(t) + 100));
        t.post();
    };

    db.startTransaction();
    db.setUndoneWhole();
    addItems(*a, {{"C", 0, "clip"}});
    QCOMPARE(a->fieldByName("RecNo").asInteger(), 42);
    addItems(*a, {{"D", 0, "dowel"}});
    QCOMPARE(a->fieldByName("RecNo").asInteger(), 43);
    QCOMPARE(a->fieldByName("Code").asString(), "D");

    if (backend == Backend::Postgres) {
        // (On SQLite a cursor edits the values it last read; one writer at a time holds the file.)
        QVERIFY(a->findKey({"A"}));
        QVERIFY(b->findKey({"A"}));
        raise(*b);
        raise(*a);  // reads the price b posted
        QCOMPARE(price(*a), 200);
        raise(*a);  // its own post
        QCOMPARE(price(*a), 300);
        QVERIFY(b->findKeyToEdit({"A"}));
        raise(*b);
        raise(*a);  // b posted since a's post
        QCOMPARE(price(*a), 500);
        QVERIFY(b->findKey({"A"}));
        raise(*b);
        QCOMPARE(price(*b), 600);
    }

    QVERIFY(a->findKeyToEdit({"B"}));
    QVERIFY(b->findKey({"B"}));
    b->deleteRecordUnplaced();
    if (backend == Backend::Postgres) {
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, a->edit());
        QCOMPARE(a->state(), TableState::Browse);
    }
    db.commit();

    b->refresh();
    QVERIFY(b->findKey({"A"}));
    QCOMPARE(price(*b), backend == Backend::Postgres ? 600 : 0);
    QVERIFY(!b->findKey({"B"}));
    QVERIFY(b->findKey({"D"}));
    QCOMPARE(b->fieldByName("RecNo").asInteger(), 43);

    // Undone with the transaction, the numbers are drawn again.
    db.startTransaction();
    db.setUndoneWhole();
    addItems(*a, {{"E", 0, "eye"}});
    QCOMPARE(a->fieldByName("RecNo").asInteger(), 44);
    db.rollback();
    addItems(*a, {{"F", 0, "fork"}});
    QCOMPARE(a->fieldByName("RecNo").asInteger(), 44);
    a->first();
    QCOMPARE(walk(*a), (QStringList{"A/0", "C/0", "D/0", "F/0"}));
}

// A second cursor sees what the first posted at its next move or refresh; moves of one do not move
// the other.
void TstTable::twoCursors_data()
{
    backendRows();
}

void TstTable::twoCursors()
{
    QFETCH(Backend, backend);
    SKIP_WITHOUT_BACKEND(backend);
    TestDatabase tdb(backend);
    const QString name = tdb.create(itemsDict());
    auto a = tdb.open(name, "By Code");
    auto b = tdb.open(name, "By Code");
    addItems(*a, {{"A", 0, "one"}, {"C", 0, "three"}});
    b->first();
    QCOMPARE(b->value("Code").toString(), "A");
    addItems(*a, {{"B", 0, "two"}});
    b->next();
    QCOMPARE(b->value("Code").toString(), "B");
    QCOMPARE(a->value("Code").toString(), "B");

    a->findKey({"C"});
    b->next();
    QCOMPARE(b->value("Code").toString(), "C");
    a->edit();
    a->setValue("Name", "drei");
    a->post();
    QCOMPARE(b->value("Name").toString(), "three");
    b->refresh();
    QCOMPARE(b->value("Name").toString(), "drei");
    a->deleteRecord();
    b->refresh();  // gone: its predecessor, at the end
    QCOMPARE(b->value("Code").toString(), "B");

    const Bookmark mark = b->bookmark();
    b->first();
    QVERIFY(b->gotoBookmark(mark));
    QCOMPARE(b->value("Code").toString(), "B");
}

void TstTable::rollbackDiscards_data()
{
    backendRows();
}

void TstTable::rollbackDiscards()
{
    QFETCH(Backend, backend);
    SKIP_WITHOUT_BACKEND(backend);
    TestDatabase tdb(backend);
    auto t = tdb.open(tdb.create(itemsDict()), "By Code");
    addItems(*t, {{"A", 0, "kept"}});
    tdb.db().startTransaction();
    addItems(*t, {{"B", 0, "dropped"}});
    t->findKey({"A"});
    t->edit();
    t->setValue("Name", "changed");
    t->post();
    QCOMPARE(t->recordCount(), qint64(2));  // the connection sees its own uncommitted rows
    // Another cursor that read the new row before the rollback does not meet it afterwards.
    auto other = tdb.open(t->tableName(), "By Code");
    QCOMPARE(other->value("Code").toString(), "A");
    tdb.db().rollback();
    other->next();
    QVERIFY(other->eof());
    QCOMPARE(other->value("Code").toString(), "A");
    t->refresh();
    QCOMPARE(t->recordCount(), qint64(1));
    t->first();
    QCOMPARE(walk(*t), QStringList{"A/0"});
    t->first();
    QCOMPARE(t->value("Name").toString(), "kept");
}

// Enough rows with repeated and null keys that every walk crosses many pages: each record is met once,
// in key order (ties by row id), the same backwards; the walk, row numbers, moves by distance and the
// model's row reads all give the order the engine's own ORDER BY gives.
void TstTable::pagesAcrossBoundaries_data()
{
    backendRows();
}

void TstTable::pagesAcrossBoundaries()
{
    QFETCH(Backend, backend);
    SKIP_WITHOUT_BACKEND(backend);
    TestDatabase tdb(backend);
    const QString name = tdb.create(itemsDict());
    auto t = tdb.open(name, "By Name");
    const QStringList names = {"delta", "Alpha", "", "charlie", "Écho", "bravo", "ALPHA", "echo"};
    constexpr int Rows = 1500;
    tdb.db().startTransaction();
    for (int i = 0; i < Rows; ++i) {
        t->append();
        t->setValue("Code", QString::number(i));
        const QString n = names[(i * 7) % names.size()];
        t->setValue("Name", n.isEmpty() ? QVariant() : QVariant(n));
        t->post();
    }
    tdb.db().commit();

    QList<qint64> forwards;
    QList<QVariant> keys;
    for (t->first(); !t->eof(); t->next()) {
        forwards << t->bookmark().rowId;
        keys << t->value("Name");
    }
    QCOMPARE(forwards.size(), Rows);
    QCOMPARE(QSet<qint64>(forwards.begin(), forwards.end()).size(), Rows);
    for (int i = 1; i < Rows; ++i) {
        const QVariant& a = keys[i - 1];
        const QVariant& b = keys[i];
        const int c = !a.isValid() ? (b.isValid() ? -1 : 0)
                                   : !b.isValid() ? 1 : Collations::compare(KeyCompare::NoCaseNoAccent, a.toString(), b.toString());
        QVERIFY2(c < 0 || (c == 0 && forwards[i - 1] < forwards[i]), qPrintable(QString::number(i)));
    }
    QList<qint64> backwards;
    for (t->last(); !t->bof(); t->prior())
        backwards.prepend(t->bookmark().rowId);
    QCOMPARE(backwards, forwards);

    t->first();
    QCOMPARE(t->moveBy(1000), qint64(1000));
    QCOMPARE(t->bookmark().rowId, forwards[1000]);
    QCOMPARE(t->currentRow(), qint64(1000));
    QCOMPARE(t->moveBy(-700), qint64(-700));
    QCOMPARE(t->bookmark().rowId, forwards[300]);
    QCOMPARE(t->moveBy(-400), qint64(-300));
    QVERIFY(t->bof());
    QVERIFY(t->moveToRow(1234));
    QCOMPARE(t->bookmark().rowId, forwards[1234]);
    QVERIFY(!t->moveToRow(Rows));
    const QString byName = QStringLiteral("\"Name\" COLLATE kvel_noaccent NULLS FIRST, \"_rid\"");
    QStringList codes = engineCodes(backend, tdb, name, byName);
    QCOMPARE(codes.size(), Rows);
    QStringList walked;
    for (qint64 r : forwards) {
        QVERIFY(t->gotoBookmark({r}));
        walked << t->value("Code").toString();
    }
    QCOMPARE(walked, codes);
    // Blocks read one after another (each onwards from where the last ended), a jump back, and the
    // same after a change has moved every row number.
    auto readAll = [&](int block) {
        QStringList out;
        for (int r = 0; r < Rows; r += block)
            for (const QVariantList& row : t->readRows(r, block, {"Code"}))
                out << row.first().toString();
        return out;
    };
    QCOMPARE(readAll(128), codes);
    QCOMPARE(readAll(7), codes);
    QCOMPARE(t->readRows(1490, 20, {"Code"}).size(), 10);
    QCOMPARE(t->readRows(3, 2, {"Code"}), (QList<QVariantList>{{codes[3]}, {codes[4]}}));
    // From a row three before the end of the first run of equal names (the nulls) to one past it:
    // the run's rest is counted, not read.
    t->refresh();
    int g = 1;
    while (!keys[g].isValid())
        ++g;
    QCOMPARE(t->readRows(g - 3, 1, {"Code"}).first().first().toString(), codes[g - 3]);
    QCOMPARE(t->readRows(g + 1, 1, {"Code"}).first().first().toString(), codes[g + 1]);
    QVERIFY(t->locate("Code", {"0"}));
    t->deleteRecord();
    codes.removeOne("0");
    t->first();
    t->edit();
    t->setValue("Name", "Zulu");  // now the last of the order
    t->post();
    codes.append(codes.takeFirst());
    QCOMPARE(engineCodes(backend, tdb, name, byName), codes);
    QCOMPARE(readAll(100), codes);
}

// Locate finds the first record of the order in force that matches, whether the located field leads
// the order (where it is bounded in the order's compare), follows it or is not in it; texts with the
// pattern characters of LIKE, null values and accents that a case-blind order puts among the matches.
void TstTable::locateUnderOrder_data()
{
    addBackendColumn();
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("sort");  // "Field" or "Field desc"; empty: the index's order
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<QString>("expected");  // "code/store"; empty when nothing matches
    for (const auto& [name, b] : backends()) {
        const QByteArray n(name);
        auto row = [&](const char* what) -> QTestData& { return QTest::newRow(QByteArray(n + ": " + what).constData()) << b; };
        row("exact, case kept, among case-blind equals") << "By Code" << "" << "Code" << QVariantList{"b"} << false
                                                         << false << "b/1";
        row("exact, case ignored") << "By Code" << "" << "Code" << QVariantList{"b"} << true << false << "B/0";
        row("start, case kept") << "By Code" << "" << "Code" << QVariantList{"b"} << false << true << "b/1";
        row("start, case ignored") << "By Code" << "" << "Code" << QVariantList{"b"} << true << true << "B/0";
        row("percent sign is a character") << "By Code" << "" << "Code" << QVariantList{"B%"} << true << true
                                           << "b%/0";
        row("underscore is a character") << "By Code" << "" << "Code" << QVariantList{"b_"} << true << true
                                         << "b_x/0";
        row("backslash is a character") << "By Code" << "" << "Code" << QVariantList{"b\\"} << true << true
                                        << "b\\y/0";
        row("accented start") << "By Code" << "" << "Code" << QVariantList{"ç"} << true << true << "ç/0";
        row("no match after the bounds") << "By Code" << "" << "Code" << QVariantList{"bz"} << true << true << "";
        row("two fields") << "By Code" << "" << "Code;StoreNo" << QVariantList{"a", 2} << false << false << "a/2";
        row("accent-blind order, accent kept in the match")
            << "By Name" << "" << "Name" << QVariantList{"e"} << true << true << "B/0";
        row("null value, first in order") << "By Name" << "" << "Name" << QVariantList{QVariant()} << false << false
                                          << "b%/0";
        row("field outside the order") << "By Code" << "" << "Name" << QVariantList{"d"} << true << true << "bb/0";
        row("descending sort") << "By Code" << "Name desc" << "Name" << QVariantList{"e"} << true << true << "B/0";
        row("sort without an index, duplicates")
            << "By Code" << "StoreNo desc" << "Code" << QVariantList{"B"} << true << false << "b/1";
        row("binary sort, start") << "By Code" << "Code" << "Code" << QVariantList{"b"} << false << true << "b/1";
        row("binary sort, start ending in a tilde")
            << "By Code" << "Code" << "Code" << QVariantList{"b~"} << false << true << "";
    }
}

void TstTable::locateUnderOrder()
{
    QFETCH(Backend, backend);
    QFETCH(QString, index);
    QFETCH(QString, sort);
    QFETCH(QString, fields);
    QFETCH(QVariantList, values);
    QFETCH(bool, caseInsensitive);
    QFETCH(bool, partial);
    QFETCH(QString, expected);
    SKIP_WITHOUT_BACKEND(backend);
    TestDatabase tdb(backend);
    auto t = tdb.open(tdb.create(itemsDict()), index);
    addItems(*t, Stock);
    addItems(*t, {{"b%", 0, {}}, {"b_x", 0, "x"}, {"b\\y", 0, {}}, {"ç", 0, "cedilla"}, {"Ab", 3, "eye"}});
    if (!sort.isEmpty()) {
        const QStringList words = sort.split(' ');
        t->setSortOrder({{.field = words.first(), .descending = words.size() > 1}});
    }
    t->first();
    const bool found = t->locate(fields, values, {.caseInsensitive = caseInsensitive, .partialKey = partial});
    QCOMPARE(found, !expected.isEmpty());
    if (found)
        QCOMPARE(t->value("Code").toString() + '/' + QString::number(t->value("StoreNo").toInt()), expected);
}

// Rows by number under a sort on a field without an index, with runs of equal values and nulls, in a
// table large enough for far rows to be reached through a sample: every way in (from the top, from
// a row met before or after, back from the end, through the sample) gives the rows of the engine's own
// ORDER BY, as the walk does.
void TstTable::rowsByNumberUnderSort_data()
{
    addBackendColumn();
    QTest::addColumn<bool>("descending");
    for (const auto& [name, b] : backends()) {
        QTest::newRow(QByteArray(QByteArray(name) + ": nulls first").constData()) << b << false;
        QTest::newRow(QByteArray(QByteArray(name) + ": descending").constData()) << b << true;
    }
}

void TstTable::rowsByNumberUnderSort()
{
    QFETCH(Backend, backend);
    QFETCH(bool, descending);
    SKIP_WITHOUT_BACKEND(backend);
    TestDatabase tdb(backend);
    const QString name = tdb.create(itemsDict());
    constexpr int Rows = 210000;
    {
        // Forty store numbers over and over, and a null now and then.
        QSqlQuery fill(tdb.db().connection());
        QVERIFY2(fill.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                          "INSERT INTO \"%2\" (\"Code\", \"StoreNo\") SELECT CAST(i AS TEXT), "
                                          "CASE WHEN i % 11 = 0 THEN NULL ELSE i * 37 % 40 END FROM n")
                               .arg(Rows - 1)
                               .arg(name)),
                 qPrintable(fill.lastError().text()));
    }
    auto t = tdb.open(name, "By Name");
    t->setSortOrder({{.field = "StoreNo", .descending = descending}});
    QStringList codes = engineCodes(backend, tdb, name,
                                    descending ? QStringLiteral("\"StoreNo\" DESC NULLS LAST, \"_rid\"")
                                               : QStringLiteral("\"StoreNo\" NULLS FIRST, \"_rid\""));
    QCOMPARE(codes.size(), Rows);
    QStringList walked;
    walked.reserve(Rows);
    for (t->first(); !t->eof(); t->next())
        walked << t->value("Code").toString();
    QCOMPARE(walked, codes);
    auto read = [&](qint64 first, int count) {
        QStringList out;
        for (const QVariantList& row : t->readRows(first, count, {"Code"}))
            out << row.first().toString();
        return out;
    };
    // Each block after a change, so that no row is known: through the sample, from the end, from
    // the top.
    const QList<std::pair<qint64, int>> fresh = {
        {105000, 40}, {150001, 7}, {Rows - 40, 40}, {Rows - 5, 40}, {10, 5}, {60000, 3}};
    for (const auto& [first, count] : fresh) {
        t->refresh();
        QCOMPARE(read(first, count), codes.mid(first, count));
    }
    // Blocks near known rows, before and after them.
    t->refresh();
    QCOMPARE(read(105000, 40), codes.mid(105000, 40));
    QCOMPARE(read(104960, 40), codes.mid(104960, 40));
    QCOMPARE(read(105070, 40), codes.mid(105070, 40));
    QCOMPARE(read(Rows, 10), QStringList());
    t->refresh();
    for (qint64 row : {qint64(123456), qint64(0), qint64(Rows - 1), qint64(3000), qint64(3001)}) {
        QVERIFY(t->moveToRow(row));
        QCOMPARE(t->value("Code").toString(), codes[row]);
        QCOMPARE(t->currentRow(), row);
    }
    QVERIFY(!t->moveToRow(Rows));
    // The current record's number counted afresh, and again after a deletion has moved the rows.
    t->refresh();
    QCOMPARE(t->currentRow(), qint64(3001));
    QVERIFY(t->moveToRow(2000));
    t->deleteRecord();
    codes.removeAt(2000);
    QCOMPARE(t->currentRow(), qint64(2000));
    QCOMPARE(read(140000, 3), codes.mid(140000, 3));
    QVERIFY(t->moveToRow(170000));
    QCOMPARE(t->value("Code").toString(), codes[170000]);
}

// A memory table from field definitions, its temporary copy, and text handlers that store a typed
// text scrambled and show it plain again.
void TstTable::memoryTableAndHandlers()
{
    Database mem(ConnectionSpec::memory());
    TableDictionary defs;
    defs.tableName = "LblTmp";
    defs.fields = {{.name = "Code", .type = FieldType::ShortString, .size = 20},
                   {.name = "Line1", .type = FieldType::ShortString, .size = 80}};
    Table queue(&mem);
    queue.setTableName("LblTmp");
    queue.setFieldDefs(defs);
    QVERIFY(!queue.exists());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, queue.open());
    queue.createTable();
    queue.open();
    QCOMPARE(queue.indexFields(), QStringList{});
    queue.setGetTextHandler("Line1", [](const Table& t, const QString& f, bool) {
        QString s = t.value(f).toString();
        for (QChar& ch : s)
            ch = QChar(ch.unicode() ^ 0x80);
        return s;
    });
    queue.setSetTextHandler("line1", [](Table& t, const QString& f, const QString& text) {
        QString s = text;
        for (QChar& ch : s)
            ch = QChar(ch.unicode() ^ 0x80);
        t.setValue(f, s);
    });
    queue.append();
    queue.setValue("Code", "X1");
    queue.fieldByName("Line1").setText("Secret");
    queue.post();
    QVERIFY(queue.value("Line1").toString() != "Secret");
    QCOMPARE(queue.fieldByName("Line1").displayText(), "Secret");
    QCOMPARE(queue.fieldByName("Code").displayText(), "X1");

    auto copy = CreateTempTableLike(queue);
    QVERIFY(copy->active());
    QVERIFY(copy->tableName() != queue.tableName());
    QCOMPARE(copy->dictionary().fields, defs.fields);
    QVERIFY(copy->isEmpty());
    copy->append();
    copy->setValue("Code", "Y");
    copy->post();
    QCOMPARE(queue.recordCount(), qint64(1));
    QCOMPARE(copy->recordCount(), qint64(1));
    queue.emptyTable();
    QVERIFY(queue.isEmpty());
}

QTEST_GUILESS_MAIN(TstTable)
#include "tst_table.moc"
