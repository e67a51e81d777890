// The entry tests' database: every table of the program on the engine the test is built for, the
// program's TData on it with the active user "ADMIN", items and suppliers made as the tests say, the
// engine's own client to read rows back, and a trigger that refuses the Nth write of a posting.
#pragma once

#include "DbTestFixture.h"
#include "Posting.h"
#include "ProgramSettings.h"
#include "Schema.h"
#include "TData.h"

#include <QProcess>
#include <QTest>

namespace EntryTest {

using DbTest::from;

// Quotes an identifier in the way of the engine under test, so one SQL text serves both SQLite and
// PostgreSQL. For identifiers, not for values.
inline QString q(const char* name)
{
    return SqlDialect::quote(QString::fromLatin1(name));
}

// The parse result is dereferenced unchecked, so the text must be a valid amount such as "1.75".
inline Currency money(const QString& text)
{
    return *Currency::parse(text);
}

// Python's decimal module on expressions of v[0], v[1], ... (r(x) rounds x to four decimals, halves to
// even), each answer rounded so; one process for them all.
inline QStringList decimalOracle(const QStringList& expressions, const QStringList& values)
{
    // With 80 digits of precision, products and sums of these short values stay exact and a
    // quotient is cut far beyond the fourth decimal, so r() is the one rounding that counts. With
    // -c, argv[0] is "-c" and the values start at argv[1].
    QString program = QStringLiteral(
        "import sys\nfrom decimal import Decimal as D, getcontext, ROUND_HALF_EVEN\ngetcontext().prec = 80\n"
        "v = [D(x) for x in sys.argv[1:]]\ndef r(x): return x.quantize(D('0.0001'), rounding=ROUND_HALF_EVEN)\n");
    for (const QString& e : expressions)
        program += QStringLiteral("print(r(%1))\n").arg(e);
    QProcess python;
    python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), program} + values);
    // Covers a python3 that did not start, ran past two minutes or raised an error. The answer is
    // then a single line, which cannot match the figures a test expects.
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        return {QStringLiteral("python3 failed")};
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
}

// Holds two ways into one database: data is the program under test, db runs SQL behind its back
// (the triggers, another workstation's change). Results are read through the engine's client, so a
// check does not lean on the program's own table classes.
class Db {
public:
    // Fresh tables; false when the engine is missing (the caller skips).
    QString open(bool* skip, bool mayRevise = true)
    {
        // An empty text means success, otherwise it is the reason. The skip flag tells a missing
        // engine from a real failure, and the caller must look at it first.
        const QString why = fixture.reset(skip);
        if (!why.isEmpty())
            return why;
        db = fixture.open();
        for (const TnxcgTableInfo& info : TableInfo)
            db->createTable(info.build(), QString::fromLatin1(info.tableName.data(), qsizetype(info.tableName.size())));
        data = std::make_unique<TData>();
        data->connect(fixture.spec());
        for (Table* t : {data->DefFile, data->UsrFile, data->ItmFile, data->IcTrn, data->VenFile})
            t->open();
        // The tracker is switched on because tests read its rows after a posting. With CatLength
        // 3, purchaseFillsAndPosts expects the code ABC123 to be shown as ABC-123.
        data->DefFile->append();
        data->DefFile->setValue(KvelDef::UpdateTracker, true);
        data->DefFile->setValue(KvelDef::CatLength, 3);
        data->DefFile->post();
        data->UsrFile->append();
        data->UsrFile->setValue(KvelUsr::UserName, QStringLiteral("ADMIN"));
        data->UsrFile->setValue(KvelUsr::ItmModify, true);
        data->UsrFile->setValue(KvelUsr::SupModify, true);
        data->UsrFile->setValue(KvelUsr::ItmTrnRevision, mayRevise);
        data->UsrFile->post();
        // These are globals that outlive a Db, so they are set again for each test. The tests
        // script an answer to the confirmation and expect it to be asked.
        SaveConfirmed = false;
        AutoPosting = false;
        return {};
    }

    void close()
    {
        // The refresh callback set by a test may capture the test object, so it goes first.
        // Resetting an empty pointer does nothing, so close() also works after an open() that gave
        // up early.
        SetPostingRefresh({});
        data.reset();
        db.reset();
    }

    // An item of store 0 whose history holds the lots "qty@cost" given (newest first), its stock brought
    // in by an adjustment row of long ago.
    void addItem(const QString& code, const QString& lots = {}, int storeNo = 0, const QString& supplier = {},
        const QString& recentCost = QStringLiteral("0"))
    {
        Table& items = *data->ItmFile;
        items.append();
        items.setValue(KvelItm::Code, code);
        items.setValue(KvelItm::StoreNo, storeNo);
        items.setValue(KvelItm::Description1, QString(QStringLiteral("Item ") + code));
        items.setValue(KvelItm::Supplier, supplier);
        items.setValue(KvelItm::RecentCost, QVariant::fromValue(money(recentCost)));
        double stock = 0;
        int n = 1;
        // Slots count from 1 in the order of the text. "4@1 2@3" gives LastQty1 4 at cost 1,
        // LastQty2 2 at cost 3 and a stock of 6. An empty text runs no round and leaves the stock
        // at 0.
        for (const QString& lot : lots.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const double qty = lot.section(QLatin1Char('@'), 0, 0).toDouble();
            items.setValue(KvelItm::LastQty(n), qty);
            items.setValue(KvelItm::LastPurQty(n), qty);
            items.setValue(KvelItm::LastCost(n), QVariant::fromValue(money(lot.section(QLatin1Char('@'), 1, 1))));
            items.setValue(KvelItm::LastDate(n), QDate(2020, 1, n));
            items.setValue(KvelItm::LastRefer(n), QStringLiteral("R%1").arg(n));
            stock += qty;
            ++n;
        }
        items.setValue(KvelItm::QtyOnHand, stock);
        items.post();
        // The row keeps the movements in step with QtyOnHand: their sum is the stock. Without
        // stock there is nothing to bring in, so no row is written. Its type 3 and its date in
        // 2020 are what later queries use to leave it out.
        if (stock != 0) {
            Table& rows = *data->IcTrn;
            rows.append();
            rows.setValue(KvelItr::Code, code);
            rows.setValue(KvelItr::StoreNo, storeNo);
            rows.setValue(KvelItr::Date, QDate(2020, 1, 1));
            rows.setValue(KvelItr::Type, 3);
            rows.setValue(KvelItr::Quantity, stock);
            rows.post();
        }
    }

    void addSupplier(const QString& code)
    {
        Table& suppliers = *data->VenFile;
        suppliers.append();
        suppliers.setValue(KvelSup::Code, code);
        suppliers.setValue(KvelSup::StoreNo, 0);
        suppliers.setValue(KvelSup::Name, QString(QStringLiteral("Supplier ") + code));
        suppliers.post();
    }

    // The item cursor on an item of store 0, as the item window hands it over.
    Table& item(const QString& code)
    {
        // Moves the one shared ItmFile cursor, so the returned reference stands on this item until
        // the next search or move. An entry should be filled from it at once.
        if (!data->ItmFile->findKey({code, 0}))
            QTest::qFail("item missing", __FILE__, __LINE__);
        return *data->ItmFile;
    }

    QStringList client(const QString& sql) const { return fixture.client(sql); }

    // Returns the first line of the answer, or an empty string when no row matches, which then
    // converts to 0. The condition goes into the SQL as it is, so the caller quotes its names and
    // values.
    QString value(const char* table, const char* field, const QString& where) const
    {
        return fixture.client(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(q(field), from(QString::fromLatin1(table)), where))
            .value(0);
    }

    // A null field reads as 0. Currency fields come back as their raw integer, so compare them
    // with money(...).raw(), not with the amount.
    double itemValue(const QString& code, const QString& field) const
    {
        return fixture
            .client(QStringLiteral("SELECT COALESCE(%1,0) FROM %2 WHERE %3 = '%4'")
                        .arg(SqlDialect::quote(field), from(QString::fromLatin1(KvelItm::TableName)), q("Code"), code))
            .value(0)
            .toDouble();
    }

    // Every row of the tables a posting writes, as the engine's client prints them.
    QStringList snapshot() const
    {
        // Each table's name heads its rows, so equal rows in different tables cannot be confused.
        // The sort keeps the order of storage out of the comparison. The write_count table is left
        // out, so arming the triggers does not change a snapshot.
        QStringList rows;
        for (const char* table : {KvelItm::TableName, KvelItr::TableName, KvelSup::TableName, KvelTrk::TableName}) {
            rows << QString::fromLatin1(table);
            rows << fixture.client(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2, 3, 4, 5").arg(from(QString::fromLatin1(table))));
        }
        return rows;
    }

    // Refuses the Nth write (insert, update or delete) to the posting's tables, counting from now.
    bool failNthWrite(int n)
    {
        // The counter is made anew on every call, so n counts from this call. With n = 3, two row
        // writes pass and the third raises "write refused".
        const bool sqlite = DbTest::Engine == DatabaseEngine::SQLite;
        if (!DbTest::run(*db, QStringLiteral("DROP TABLE IF EXISTS write_count"))
            || !DbTest::run(*db, QStringLiteral("CREATE TABLE write_count (n INTEGER)"))
            || !DbTest::run(*db, QStringLiteral("INSERT INTO write_count VALUES (0)")))
            return false;
        // PostgreSQL needs a function behind its triggers, and n is written into its text. On
        // DELETE it returns OLD, because NEW is null there and a null from a BEFORE trigger would
        // silently skip the row.
        if (!sqlite
            && !DbTest::run(*db, QStringLiteral(
                    "CREATE OR REPLACE FUNCTION count_write() RETURNS trigger AS $$ BEGIN "
                    "UPDATE write_count SET n = n + 1; IF (SELECT n FROM write_count) = %1 THEN "
                    "RAISE EXCEPTION 'write refused'; END IF; IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END $$ "
                    "LANGUAGE plpgsql").arg(n)))
            return false;
        // Four tables by three events give count_write_0 to count_write_11. In SQLite n stands in
        // the trigger's own body, so the triggers must be dropped and created again for another n.
        int t = 0;
        for (const char* table : {KvelItm::TableName, KvelItr::TableName, KvelSup::TableName, KvelTrk::TableName}) {
            for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
                const QString name = QStringLiteral("count_write_%1").arg(t++);
                const QString create = sqlite
                    ? QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN UPDATE write_count SET n = n + 1; "
                                     "SELECT RAISE(ABORT, 'write refused') WHERE (SELECT n FROM write_count) = %4; END")
                          .arg(name, QString::fromLatin1(event), SqlDialect::quote(QString::fromLatin1(table))).arg(n)
                    : QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION count_write()")
                          .arg(name, QString::fromLatin1(event), SqlDialect::quote(QString::fromLatin1(table)));
                if (!DbTest::run(*db, QStringLiteral("DROP TRIGGER IF EXISTS %1%2").arg(name, sqlite ? QString() : QStringLiteral(" ON ") + SqlDialect::quote(QString::fromLatin1(table))))
                    || !DbTest::run(*db, create))
                    return false;
            }
        }
        return true;
    }

    // Rebuilds the names by walking the tables in the order failNthWrite() uses. PostgreSQL wants
    // the table named in the drop, so the two lists must stay in the same order.
    void dropWriteTriggers()
    {
        const bool sqlite = DbTest::Engine == DatabaseEngine::SQLite;
        int t = 0;
        for (const char* table : {KvelItm::TableName, KvelItr::TableName, KvelSup::TableName, KvelTrk::TableName})
            for (int e = 0; e < 3; ++e)
                DbTest::run(*db, QStringLiteral("DROP TRIGGER IF EXISTS count_write_%1%2")
                                     .arg(t++)
                                     .arg(sqlite ? QString() : QStringLiteral(" ON ") + SqlDialect::quote(QString::fromLatin1(table))));
    }

    // Members are destroyed in reverse order, so data and db close their connections before the
    // fixture goes.
    DbTest::Fixture fixture;
    std::unique_ptr<Database> db;
    std::unique_ptr<TData> data;
};

} // namespace EntryTest
