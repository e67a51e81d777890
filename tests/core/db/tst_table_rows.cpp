// Rows by number on a table large enough that the engine would sort the rows it skips if no index
// served the cursor's order: the row at every number asked is the one the engine's own ORDER BY puts
// there (read by its command-line client), under a range, a filter and inside a transaction; and
// every statement a far move sends, explained by that client, reads an index instead of sorting.
#include "DbTestFixture.h"
#include "Table.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QtTest>

namespace {

constexpr int Rows = 30000;
const QString TableName = QStringLiteral("Goods");

// Codes in a scattered order (row id order is not key order), a null code now and then, so that
// rows tie on the unique key and only the row id orders them; shelves repeat, some are empty.
TableDictionary goodsDictionary()
{
    TableDictionary d;
    d.tableName = TableName;
    d.fields = {
        FieldDef{.name = QStringLiteral("Code"), .type = FieldType::ShortString, .size = 10},
        FieldDef{.name = QStringLiteral("StoreNo"), .type = FieldType::Int16, .size = 5},
        FieldDef{.name = QStringLiteral("Shelf"), .type = FieldType::ShortString, .size = 6},
        FieldDef{.name = QStringLiteral("Qty"), .type = FieldType::Int32, .size = 10},
    };
    d.indexes = {
        IndexDef{.name = QStringLiteral("By Code"), .unique = true,
                 .keys = {{.field = QStringLiteral("Code")}, {.field = QStringLiteral("StoreNo")}}},
        IndexDef{.name = QStringLiteral("By Shelf"), .keys = {{.field = QStringLiteral("Shelf")}}},
    };
    return d;
}

// The engine's order of each index, written out here: nulls first, the row id last.
QString engineOrder(const QString& index)
{
    if (index == QLatin1String("By Code"))
        return QStringLiteral("\"Code\" NULLS FIRST, \"StoreNo\" NULLS FIRST, _rid");
    return QStringLiteral("\"Shelf\" NULLS FIRST, _rid");
}

// The statements the cursor reads with while it is captured, with their values in the text, as a
// client can run them.
class StatementLog {
public:
    StatementLog()
    {
        s_log = this;
        QLoggingCategory::setFilterRules(QStringLiteral("kvel.db.table.sql.debug=true"));
        m_previous = qInstallMessageHandler(&StatementLog::handle);
    }
    ~StatementLog()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
        s_log = nullptr;
    }
    const QStringList& statements() const { return m_statements; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (s_log && QLatin1String(context.category) == QLatin1String("kvel.db.table.sql"))
            s_log->m_statements << withValues(message);
        else if (s_log && s_log->m_previous)
            s_log->m_previous(type, context, message);
    }
    // "SQL [values]": every ? replaced by its value as a literal.
    static QString withValues(const QString& message)
    {
        const qsizetype split = message.lastIndexOf(QStringLiteral(" ["));
        const QJsonArray values = QJsonDocument::fromJson(message.mid(split + 1).toUtf8()).array();
        QString sql;
        qsizetype next = 0;
        for (const QChar c : message.left(split)) {
            if (c != u'?') {
                sql += c;
                continue;
            }
            const QJsonValue v = values.at(next++);
            if (v.isNull())
                sql += QStringLiteral("NULL");
            else if (v.isString())
                sql += u'\'' + v.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
            else
                sql += QString::number(v.toInteger());
        }
        return sql;
    }
    static inline StatementLog* s_log = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_statements;
};

}  // namespace

class TstTableRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void rowsAtEveryDistance_data();
    void rowsAtEveryDistance();
    void rowsInsideATransaction();
    void farMovesReadAnIndex_data();
    void farMovesReadAnIndex();
    void stepsAfterAFarMove_data();
    void stepsAfterAFarMove();
    void numbersAcrossWrites_data();
    void numbersAcrossWrites();
    void numberOfAFoundRow_data();
    void numberOfAFoundRow();
    void numberNearKnownRows_data();
    void numberNearKnownRows();

private:
    // The Qty of every row the cursor sees, in the engine's order (Qty tells the rows apart).
    QStringList oracle(const QString& index, const QString& where) const
    {
        return m_fixture.client(QStringLiteral("SELECT \"Qty\" FROM \"Goods\"")
                                + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where)
                                + QStringLiteral(" ORDER BY ") + engineOrder(index));
    }
    std::unique_ptr<Table> cursor(const QString& index) const
    {
        auto t = std::make_unique<Table>(m_db.get());
        t->setTableName(TableName);
        t->setIndexName(index);
        t->open();
        return t;
    }

    DbTest::Fixture m_fixture;
    std::unique_ptr<Database> m_db;
};

void TstTableRows::initTestCase()
{
    KVEL_FRESH_DATABASE(m_fixture);
    m_db = m_fixture.open();
    m_db->createTable(goodsDictionary());
    // Loaded in one statement; then settled as the server's own vacuum leaves a table after a load.
    QVERIFY(DbTest::run(*m_db,
                        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                       "INSERT INTO \"Goods\" (\"Code\", \"StoreNo\", \"Shelf\", \"Qty\") SELECT "
                                       "CASE WHEN i % 997 = 0 THEN NULL ELSE 'C' || CAST(100000 + i * 7919 % %2 AS TEXT) END, "
                                       "CASE WHEN i % 13 = 0 THEN NULL ELSE i % 4 END, "
                                       "CASE WHEN i % 7 = 0 THEN NULL ELSE 'S' || CAST(i % 5 AS TEXT) END, i FROM n")
                            .arg(Rows - 1)
                            .arg(Rows)));
    QVERIFY(DbTest::run(*m_db, DbTest::Engine == DatabaseEngine::PostgreSQL ? QStringLiteral("VACUUM (ANALYZE) \"Goods\"")
                                                                          : QStringLiteral("ANALYZE")));
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT count(*) FROM \"Goods\"")), QStringList{QString::number(Rows)});
}

void TstTableRows::rowsAtEveryDistance_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("filter");      // the cursor's filter, or empty
    QTest::addColumn<QStringList>("range");   // from and to of the first key field, or empty
    QTest::addColumn<QString>("where");       // the same rows for the client
    QTest::newRow("unique key with nulls") << "By Code" << "" << QStringList() << "";
    QTest::newRow("repeated key with nulls") << "By Shelf" << "" << QStringList() << "";
    QTest::newRow("filtered") << "By Code" << "StoreNo <> 1" << QStringList() << "\"StoreNo\" <> 1";
    QTest::newRow("range") << "By Code" << "" << QStringList{"C105000", "C125000"}
                           << "\"Code\" >= 'C105000' AND \"Code\" <= 'C125000'";
    QTest::newRow("range and filter") << "By Shelf" << "Qty >= 4000" << QStringList{"S1", "S3"}
                                      << "\"Shelf\" >= 'S1' AND \"Shelf\" <= 'S3' AND \"Qty\" >= 4000";
}

// Each number from a fresh cursor (nothing known to start from), then blocks and moves on one cursor.
void TstTableRows::rowsAtEveryDistance()
{
    QFETCH(QString, index);
    QFETCH(QString, filter);
    QFETCH(QStringList, range);
    QFETCH(QString, where);
    const QStringList expected = oracle(index, where);
    const qint64 n = expected.size();
    QVERIFY(n > 10000);
    auto open = [&] {
        auto t = cursor(index);
        if (!range.isEmpty())
            t->setRange({range[0]}, {range[1]});
        if (!filter.isEmpty()) {
            t->setFilter(filter);
            t->setFiltered(true);
        }
        return t;
    };
    auto qtys = [](const QList<QVariantList>& rows) {
        QStringList out;
        for (const QVariantList& row : rows)
            out << row.first().toString();
        return out;
    };
    const QList<qint64> numbers = {0, 1, 2500, n / 10, n / 2 - 1, n / 2, n * 9 / 10, n - 2500, n - 2, n - 1};
    for (const qint64 row : numbers) {
        auto t = open();
        QVERIFY2(t->moveToRow(row), qPrintable(QString::number(row)));
        QCOMPARE(t->value(QStringLiteral("Qty")).toString(), expected[row]);
        QCOMPARE(t->currentRow(), row);
        t = open();
        QCOMPARE(qtys(t->readRows(row, 40, {QStringLiteral("Qty")})), expected.mid(row, 40));
    }
    auto t = open();
    QVERIFY(!t->moveToRow(n));
    QVERIFY(t->readRows(n, 40, {QStringLiteral("Qty")}).isEmpty());
    // On one cursor: a jump, the block before it and the one after, a jump back near the top, the end.
    for (const qint64 first : {n / 2, n / 2 - 40, n / 2 + 40, qint64(3000), n - 40, n * 3 / 10}) {
        QCOMPARE(qtys(t->readRows(first, 40, {QStringLiteral("Qty")})), expected.mid(first, 40));
    }
    QVERIFY(t->moveToRow(n * 7 / 10));
    QCOMPARE(t->value(QStringLiteral("Qty")).toString(), expected[n * 7 / 10]);
    t->next();
    QCOMPARE(t->currentRow(), n * 7 / 10 + 1);
}

// Rows the cursor's own transaction added are counted where they fall; after the rollback the
// numbers are the stored rows' again.
void TstTableRows::rowsInsideATransaction()
{
    const QStringList stored = oracle(QStringLiteral("By Code"), QString());
    // A row of null code and store: after the rows that are null in both, before the rest.
    const qint64 before =
        m_fixture.client(QStringLiteral("SELECT count(*) FROM \"Goods\" WHERE \"Code\" IS NULL AND \"StoreNo\" IS NULL"))
            .value(0)
            .toLongLong();
    QVERIFY(before > 0);
    QStringList inside = stored;
    inside.insert(before, QStringLiteral("-1"));
    auto t = cursor(QStringLiteral("By Code"));
    QCOMPARE(t->readRows(Rows / 2, 3, {QStringLiteral("Qty")}).first().first().toString(), stored[Rows / 2]);
    m_db->startTransaction();
    t->insert();
    t->setValue(QStringLiteral("Qty"), -1);
    t->post();
    for (const qint64 row : {before, qint64(Rows / 2), qint64(Rows * 9 / 10), qint64(Rows)}) {
        QVERIFY(t->moveToRow(row));
        QCOMPARE(t->value(QStringLiteral("Qty")).toString(), inside[row]);
    }
    m_db->rollback();
    t->refresh();
    QCOMPARE(t->readRows(Rows / 2, 1, {QStringLiteral("Qty")}).first().first().toString(), stored[Rows / 2]);
    QVERIFY(!t->moveToRow(Rows));
}

void TstTableRows::farMovesReadAnIndex_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("filter");
    QTest::newRow("unique key") << "By Code" << "";
    QTest::newRow("repeated key") << "By Shelf" << "";
    QTest::newRow("unique key, filtered") << "By Code" << "StoreNo <> 1";
}

// The statements of a far block and of a far move from a fresh cursor, each explained by the engine's
// client: none sorts (PostgreSQL's Sort or Incremental Sort, SQLite's temporary b-tree for the order).
void TstTableRows::farMovesReadAnIndex()
{
    QFETCH(QString, index);
    QFETCH(QString, filter);
    const bool pg = DbTest::Engine == DatabaseEngine::PostgreSQL;
    QStringList statements;
    for (const qint64 row : {qint64(Rows / 2), qint64(Rows / 10), qint64(Rows * 6 / 10)}) {
        auto t = cursor(index);
        if (!filter.isEmpty()) {
            t->setFilter(filter);
            t->setFiltered(true);
        }
        StatementLog log;
        QCOMPARE(t->readRows(row, 40, {QStringLiteral("Qty"), QStringLiteral("Shelf")}).size(), 40);
        QVERIFY(t->moveToRow(row + 1000));
        statements << log.statements();
    }
    statements.removeDuplicates();
    QVERIFY(statements.filter(QStringLiteral("OFFSET")).size() >= 3);
    // All explained by one run of the client, each plan after a line naming its statement.
    QStringList commands;
    for (int i = 0; i < statements.size(); ++i)
        commands << QStringLiteral("SELECT '#%1'").arg(i)
                 << (pg ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + statements[i];
    QStringList out;
    if (pg) {
        const TestTools::ToolRun run = DatabaseClients::runPsql(DbTest::pgDatabaseName(), commands);
        KVEL_VERIFY_TOOL(run);
        out = QString::fromUtf8(run.out).split(u'\n');
    } else {
        out = m_fixture.client(commands.join(QStringLiteral(";\n")));
    }
    QList<QStringList> plans(statements.size());
    int current = -1;
    for (const QString& line : std::as_const(out)) {
        if (line.startsWith(u'#'))
            current = line.mid(1).toInt();
        else if (current >= 0 && !line.trimmed().isEmpty())
            plans[current] << line;
    }
    static const QRegularExpression sorts(pg ? QStringLiteral("Sort") : QStringLiteral("TEMP B-TREE"));
    for (int i = 0; i < statements.size(); ++i)
        QVERIFY2(!plans[i].isEmpty() && plans[i].filter(sorts).isEmpty(),
                 qPrintable(statements[i] + u'\n' + plans[i].join(u'\n')));
}

void TstTableRows::stepsAfterAFarMove_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("where");
    QTest::newRow("unique key with nulls") << "By Code" << "" << "";
    QTest::newRow("repeated key with nulls") << "By Shelf" << "" << "";
    QTest::newRow("filtered") << "By Code" << "StoreNo <> 1" << "\"StoreNo\" <> 1";
}

// Single steps and short moves from a far row: each lands on the engine's row of that number, the
// number at the ends stays on the first or last row, and none of them counts rows again.
void TstTableRows::stepsAfterAFarMove()
{
    QFETCH(QString, index);
    QFETCH(QString, filter);
    QFETCH(QString, where);
    const QStringList expected = oracle(index, where);
    const qint64 n = expected.size();
    auto t = cursor(index);
    if (!filter.isEmpty()) {
        t->setFilter(filter);
        t->setFiltered(true);
    }
    const qint64 far = n / 3;
    QVERIFY(t->moveToRow(far));
    StatementLog log;
    qint64 row = far;
    QCOMPARE(t->currentRow(), row);
    // +1 next, -1 prior, otherwise moveBy.
    for (const qint64 move : {1, 1, 1, -1, -1, 1, 25, -10, -1, 1}) {
        if (move == 1)
            t->next();
        else if (move == -1)
            t->prior();
        else
            QCOMPARE(t->moveBy(move), move);
        row += move;
        QCOMPARE(t->value(QStringLiteral("Qty")).toString(), expected[row]);
        QCOMPARE(t->currentRow(), row);
    }
    QVERIFY2(log.statements().filter(QStringLiteral("COUNT(")).isEmpty(),
             qPrintable(log.statements().join(u'\n')));
    // Past the last row and before the first the record and its number stay.
    QVERIFY(t->moveToRow(n - 2));
    QCOMPARE(t->currentRow(), n - 2);
    t->next();
    QCOMPARE(t->currentRow(), n - 1);
    t->next();
    QVERIFY(t->eof());
    QCOMPARE(t->value(QStringLiteral("Qty")).toString(), expected[n - 1]);
    QCOMPARE(t->currentRow(), n - 1);
    t->prior();
    QCOMPARE(t->currentRow(), n - 2);
    QCOMPARE(t->value(QStringLiteral("Qty")).toString(), expected[n - 2]);
    QVERIFY(t->moveToRow(1));
    QCOMPARE(t->currentRow(), 1);
    QCOMPARE(t->moveBy(-5), -1);
    QVERIFY(t->bof());
    QCOMPARE(t->currentRow(), 0);
    QCOMPARE(t->value(QStringLiteral("Qty")).toString(), expected[0]);
}

void TstTableRows::numbersAcrossWrites_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("no transaction") << "";
    QTest::newRow("committed") << "commit";
    QTest::newRow("rolled back") << "rollback";
}

// A row added before the current one by another cursor of the connection moves its number on, the
// cursor's own delete moves the numbers back, and steps go on from the right numbers. What was learned
// inside a transaction is kept through its commit (no count afterwards) and not through a rollback,
// which takes the added row away again.
void TstTableRows::numbersAcrossWrites()
{
    QFETCH(QString, ending);
    const QString byCode = QStringLiteral("By Code");
    const QStringList stored = oracle(byCode, QString());
    // A row of null code and store falls after the rows that are null in both, before the rest.
    const qint64 before =
        m_fixture.client(QStringLiteral("SELECT count(*) FROM \"Goods\" WHERE \"Code\" IS NULL AND \"StoreNo\" IS NULL"))
            .value(0)
            .toLongLong();
    const qint64 far = Rows / 3;
    QVERIFY(before > 0 && before < far);
    auto qty = [](const Table& t) { return t.value(QStringLiteral("Qty")).toString(); };
    auto t = cursor(byCode);
    auto other = cursor(byCode);
    QVERIFY(t->moveToRow(far));
    QCOMPARE(t->currentRow(), far);
    t->next();
    QCOMPARE(t->currentRow(), far + 1);
    if (!ending.isEmpty())
        m_db->startTransaction();
    other->insert();
    other->setValue(QStringLiteral("Qty"), -1);
    other->post();
    QCOMPARE(t->currentRow(), far + 2);
    t->prior();
    QCOMPARE(qty(*t), stored[far]);
    QCOMPARE(t->currentRow(), far + 1);
    t->next();
    t->next();
    QCOMPARE(qty(*t), stored[far + 2]);
    QCOMPARE(t->currentRow(), far + 3);

    if (ending == QLatin1String("rollback")) {
        QVERIFY(t->moveToRow(far + 1));
        QCOMPARE(qty(*t), stored[far]);
        t->next();
        QCOMPARE(t->currentRow(), far + 2);
        m_db->rollback();
        QCOMPARE(qty(*t), stored[far + 1]);
        QCOMPARE(t->currentRow(), far + 1);
        t->prior();
        QCOMPARE(qty(*t), stored[far]);
        QCOMPARE(t->currentRow(), far);
        QCOMPARE(m_fixture.client(QStringLiteral("SELECT count(*) FROM \"Goods\"")), QStringList{QString::number(Rows)});
        return;
    }
    // The cursor's own delete of the added row: it stands on the next one, at the added row's number.
    QVERIFY(t->moveToRow(before));
    QCOMPARE(qty(*t), QStringLiteral("-1"));
    t->deleteRecord();
    QCOMPARE(qty(*t), stored[before]);
    QCOMPARE(t->currentRow(), before);
    t->next();
    QCOMPARE(qty(*t), stored[before + 1]);
    QCOMPARE(t->currentRow(), before + 1);
    QVERIFY(t->moveToRow(far));
    t->prior();
    QCOMPARE(t->currentRow(), far - 1);
    if (ending == QLatin1String("commit"))
        m_db->commit();
    StatementLog log;
    QCOMPARE(t->currentRow(), far - 1);
    t->next();
    t->next();
    QCOMPARE(qty(*t), stored[far + 1]);
    QCOMPARE(t->currentRow(), far + 1);
    QVERIFY2(log.statements().filter(QStringLiteral("COUNT(")).isEmpty(),
             qPrintable(log.statements().join(u'\n')));
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT count(*) FROM \"Goods\"")), QStringList{QString::number(Rows)});
}

void TstTableRows::numberOfAFoundRow_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("range");
    QTest::addColumn<QString>("where");
    QTest::newRow("unique key with nulls") << "By Code" << "" << QStringList() << "";
    QTest::newRow("repeated key with nulls") << "By Shelf" << "" << QStringList() << "";
    QTest::newRow("range and filter") << "By Shelf" << "Qty >= 4000" << QStringList{"S1", "S3"}
                                      << "\"Shelf\" >= 'S1' AND \"Shelf\" <= 'S3' AND \"Qty\" >= 4000";
}

// A row found by a search, its number unknown, once the rows seen are counted (as the grid does): the
// number is the engine's place of the row near the top, about the middle and near the end, and the
// rows counted to find it are those between the row and the nearer end.
void TstTableRows::numberOfAFoundRow()
{
    QFETCH(QString, index);
    QFETCH(QString, filter);
    QFETCH(QStringList, range);
    QFETCH(QString, where);
    const QStringList expected = oracle(index, where);
    const qint64 n = expected.size();
    QVERIFY(n > 10000);
    for (const qint64 row : {qint64(0), qint64(3), n / 3, n / 2, n * 2 / 3, n - 4, n - 1}) {
        auto t = cursor(index);
        if (!range.isEmpty())
            t->setRange({range[0]}, {range[1]});
        if (!filter.isEmpty()) {
            t->setFilter(filter);
            t->setFiltered(true);
        }
        QCOMPARE(t->recordCount(), n);
        QVERIFY(t->locate(QStringLiteral("Qty"), {expected[row].toInt()}, LocateOptions{}));
        StatementLog log;
        QCOMPARE(t->currentRow(), row);
        QCOMPARE(t->value(QStringLiteral("Qty")).toString(), expected[row]);
        // The counts the number came from (the sample's aside), each run again by the client.
        qint64 counted = 0;
        for (const QString& sql : log.statements())
            if (sql.startsWith(QLatin1String("SELECT COUNT(*)")) && !sql.contains(QLatin1String("CASE WHEN")))
                counted += m_fixture.client(sql).value(0).toLongLong();
        const qint64 nearer = std::min(row, n - 1 - row);
        QVERIFY2(counted <= nearer + 1 + (row == n / 2 ? 1 : 0),
                 qPrintable(QStringLiteral("row %1 of %2: %3 rows counted").arg(row).arg(n).arg(counted)));
    }
}

void TstTableRows::numberNearKnownRows_data()
{
    numberOfAFoundRow_data();
}

// A row found by a search once the grid has shown two screens of rows: its number is the engine's place,
// and one found a little beyond a screen is counted from that screen, not from an end of the order.
// Then another cursor adds rows (one before every screen, one inside the span between them and one
// beyond) and deletes one: counted again, the screens read again, every number is still the engine's.
void TstTableRows::numberNearKnownRows()
{
    QFETCH(QString, index);
    QFETCH(QString, filter);
    QFETCH(QStringList, range);
    QFETCH(QString, where);
    auto open = [&] {
        auto t = cursor(index);
        if (!range.isEmpty())
            t->setRange({range[0]}, {range[1]});
        if (!filter.isEmpty()) {
            t->setFilter(filter);
            t->setFiltered(true);
        }
        return t;
    };
    const QString qty = QStringLiteral("Qty");
    auto t = open();
    auto check = [&](const QStringList& expected, bool measured) {
        const qint64 n = expected.size();
        QCOMPARE(t->recordCount(), n);
        const qint64 first = n / 4, second = n * 3 / 4;
        QCOMPARE(t->readRows(first, 40, {qty}).size(), 40);
        QCOMPARE(t->readRows(second, 40, {qty}).size(), 40);
        struct Case {
            qint64 row;
            bool near;  // a few screens from a row shown, far from both ends
        };
        const QList<Case> cases = {
            {first + 40 + 90, true}, {second - 150, true}, {second + 40 + 7, true}, {first - 3, true},
            {n / 2, false},          {qint64(2), false},  {n - 2, false},         {(first + n / 2) / 2, false},
        };
        for (const Case& c : cases) {
            QVERIFY(t->locate(qty, {expected[c.row].toInt()}, LocateOptions{}));
            StatementLog log;
            QCOMPARE(t->currentRow(), c.row);
            QCOMPARE(t->value(qty).toString(), expected[c.row]);
            if (!c.near || !measured)
                continue;
            qint64 counted = 0;
            for (const QString& sql : log.statements())
                if (sql.startsWith(QLatin1String("SELECT COUNT(*)")) && !sql.contains(QLatin1String("CASE WHEN")))
                    counted += m_fixture.client(sql).value(0).toLongLong();
            QVERIFY2(counted < std::min(c.row, n - 1 - c.row) / 2,
                     qPrintable(QStringLiteral("row %1 of %2: %3 rows counted").arg(c.row).arg(n).arg(counted)));
        }
    };
    check(oracle(index, where), true);
    if (QTest::currentTestFailed())
        return;

    // Rows another cursor adds: a code and shelf each (so that the range and filter see them) placed
    // before the first screen, between the screens, and near the end of the order; then it deletes one.
    auto other = open();
    const QList<std::tuple<QString, QString, int>> added = {
        {QStringLiteral("C1000005"), QStringLiteral("S1"), 9001001},
        {QStringLiteral("C1150005"), QStringLiteral("S2"), 9001002},
        {QStringLiteral("C1290005"), QStringLiteral("S3"), 9001003},
        {QStringLiteral("C1150006"), QStringLiteral("S2"), 9001004},
    };
    for (const auto& [code, shelf, value] : added) {
        other->insert();
        other->setValue(QStringLiteral("Code"), code);
        other->setValue(QStringLiteral("StoreNo"), 2);
        other->setValue(QStringLiteral("Shelf"), shelf);
        other->setValue(qty, value);
        other->post();
    }
    const QStringList withAdded = oracle(index, where);
    QVERIFY(other->locate(qty, {withAdded[withAdded.size() / 3].toInt()}, LocateOptions{}));
    QStringList deleted;
    for (const QString& field : {QStringLiteral("Code"), QStringLiteral("StoreNo"), QStringLiteral("Shelf"), qty}) {
        const QVariant v = other->value(field);
        deleted << (v.isNull() ? QStringLiteral("NULL")
                    : v.typeId() == QMetaType::QString ? u'\'' + v.toString() + u'\''
                                                        : QString::number(v.toLongLong()));
    }
    other->deleteRecord();
    check(oracle(index, where), false);
    // The client's table as it was.
    QVERIFY(DbTest::run(*m_db, QStringLiteral("DELETE FROM \"Goods\" WHERE \"Qty\" > 9000000")));
    QVERIFY(DbTest::run(*m_db,
                        QStringLiteral("INSERT INTO \"Goods\" (\"Code\", \"StoreNo\", \"Shelf\", \"Qty\") VALUES (%1)")
                            .arg(deleted.join(u','))));
}

QTEST_GUILESS_MAIN(TstTableRows)
#include "tst_table_rows.moc"
