// Shared set-up of the posting tests: a database with every table of the program, the defaults record
// and a user with every right, and the stock checker that holds items, their history, their rows,
// the suppliers and the open orders against each other in plain SQL, read by the engine's own client
// (sqlite3, psql). Every posting test runs the checker after its postings.
#pragma once

#include "DbTestFixture.h"
#include "Schema.h"
#include "TData.h"
#include "TestTools.h"

#include <QTest>
#include <cmath>

namespace PostingTest {

inline QString q(const char* name)
{
    return SqlDialect::quote(QString::fromLatin1(name));
}

// "COALESCE(i."stem1",0) + ..." over the fields stem<from>..stem<to>, numbered with the digits given.
inline QString sumOf(const QString& stem, int from, int to, int digits = 1, const QString& alias = QStringLiteral("i"))
{
    QStringList parts;
    for (int n = from; n <= to; ++n)
        parts << QStringLiteral("COALESCE(%1.%2,0)")
                     .arg(alias, SqlDialect::quote(stem + QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0'))));
    return parts.join(QLatin1String(" + "));
}

// The 28 tables, the defaults record (tracker as given) and the user "ADMIN" with the rights to modify
// items and suppliers; the cursors the engine uses are left open.
inline void prepareDatabase(Database& db, TData& data, const ConnectionSpec& spec, bool tracking = true)
{
    for (const TnxcgTableInfo& info : TableInfo)
        db.createTable(info.build(), QString::fromLatin1(info.tableName.data(), qsizetype(info.tableName.size())));
    data.connect(spec);
    for (Table* t : {data.DefFile, data.UsrFile, data.ItmFile, data.IcTrn, data.VenFile, data.PosFile, data.PodFile})
        t->open();
    data.DefFile->append();
    data.DefFile->setValue(KvelDef::UpdateTracker, tracking);
    data.DefFile->post();
    data.UsrFile->append();
    data.UsrFile->setValue(KvelUsr::UserName, QStringLiteral("ADMIN"));
    data.UsrFile->setValue(KvelUsr::ItmModify, true);
    data.UsrFile->setValue(KvelUsr::SupModify, true);
    data.UsrFile->post();
}

// A worker process's cursors on a database another process prepared, the first user active.
inline void openDatabase(TData& data, const ConnectionSpec& spec)
{
    data.connect(spec);
    for (Table* t : {data.DefFile, data.UsrFile, data.ItmFile, data.IcTrn, data.VenFile, data.PosFile, data.PodFile})
        t->open();
    data.DefFile->first();
    data.UsrFile->first();
}

namespace Detail {

inline bool differs(double a, double b)
{
    return std::fabs(a - b) > 0.00005;
}

inline QString number(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace Detail

// The rules the books keep, each broken one named with its values ("A: QtyOnHand 5 <> sum of LastQty1..5
// 4"); empty when all hold.
//  (1) an item's QtyOnHand equals the sum of LastQty1..5 and the replay of its rows: the last physical
//      count's quantity (0 without one) plus the purchases, adjustments, production and transfers less
//      the sales that were posted after it or are dated after its day;
//  (2) TotalQtyBought equals the sum of MQtyBought101..112 and the quantities of its purchase and
//      production rows; MQtyBought201..212 stay 0;
//  (3) QtyOrdered equals the quantities of the item's lines on the saved purchase orders;
//  (4) a supplier's TotalInvoice equals the sum of MPurchases101..112 and the amounts of its purchase
//      rows; TotalOrders the amounts of its saved orders.
inline QStringList stockFaults(const DbTest::Fixture& fixture)
{
    using Detail::differs;
    using Detail::number;
    const QString itr = DbTest::from(KvelItr::TableName);
    const QString lastCount
        = QStringLiteral("(SELECT k.%1 FROM %2 k WHERE k.%3 = i.%3 AND k.%4 = 4 ORDER BY k.%5 DESC LIMIT 1)");
    const QString countQty = lastCount.arg(q("Quantity"), itr, q("Code"), q("Type"), q("InvTransNo"));
    const QString countNo = lastCount.arg(q("InvTransNo"), itr, q("Code"), q("Type"), q("InvTransNo"));
    const QString countDate = lastCount.arg(q("Date"), itr, q("Code"), q("Type"), q("InvTransNo"));
    const QString replay
        = QStringLiteral("COALESCE(%1, 0) + COALESCE((SELECT SUM(CASE WHEN r.%2 = 2 THEN -r.%3 ELSE r.%3 END) FROM %4 r "
                         "WHERE r.%5 = i.%5 AND r.%2 IN (1, 2, 3, 5, 6) AND (%6 IS NULL OR r.%7 > %6 OR r.%8 > %9)), 0)")
              .arg(countQty, q("Type"), q("Quantity"), itr, q("Code"), countNo, q("InvTransNo"), q("Date"), countDate);
    const QString bought
        = QStringLiteral("COALESCE((SELECT SUM(r.%1) FROM %2 r WHERE r.%3 = i.%3 AND r.%4 IN (1, 5)), 0)")
              .arg(q("Quantity"), itr, q("Code"), q("Type"));
    const QString ordered
        = QStringLiteral("COALESCE((SELECT SUM(l.%1) FROM %2 l WHERE l.%3 = i.%4 AND l.%5 = i.%5), 0)")
              .arg(q("Quantity"), DbTest::from(KvelPod::TableName), q("ItemCode"), q("Code"), q("StoreNo"));
    const QStringList items = fixture.client(
        QStringLiteral("SELECT i.%1, COALESCE(i.%2, 0), %3, %4, COALESCE(i.%5, 0), %6, %7, %8, COALESCE(i.%9, 0), %10 "
                       "FROM %11 i ORDER BY i.%1")
            .arg(q("Code"), q("QtyOnHand"), sumOf(QStringLiteral("LastQty"), 1, 5), replay, q("TotalQtyBought"),
                sumOf(QStringLiteral("MQtyBought1"), 1, 12, 2), bought, sumOf(QStringLiteral("MQtyBought2"), 1, 12, 2),
                q("QtyOrdered"), ordered)
            .arg(DbTest::from(KvelItm::TableName)));
    QStringList faults;
    for (const QString& line : items) {
        const QStringList v = line.split(QLatin1Char('|'));
        if (v.size() != 10) {
            faults << QStringLiteral("unreadable item row: ") + line;
            continue;
        }
        const QString code = v[0];
        auto rule = [&](int a, const char* aName, int b, const char* bName) {
            if (differs(v[a].toDouble(), v[b].toDouble()))
                faults << QStringLiteral("%1: %2 %3 <> %4 %5")
                              .arg(code, QLatin1String(aName), number(v[a].toDouble()), QLatin1String(bName),
                                  number(v[b].toDouble()));
        };
        rule(1, "QtyOnHand", 2, "sum of LastQty1..5");
        rule(1, "QtyOnHand", 3, "replay of its rows");
        rule(4, "TotalQtyBought", 5, "sum of MQtyBought101..112");
        rule(4, "TotalQtyBought", 6, "purchase and production rows");
        if (differs(v[7].toDouble(), 0))
            faults << QStringLiteral("%1: MQtyBought201..212 sum to %2, not 0").arg(code, number(v[7].toDouble()));
        rule(8, "QtyOrdered", 9, "lines on order");
    }

    const QString invoiced
        = QStringLiteral("COALESCE((SELECT SUM(r.%1) FROM %2 r WHERE r.%3 = s.%4 AND r.%5 = 1), 0)")
              .arg(q("Amount"), itr, q("Supplier"), q("Code"), q("Type"));
    const QString orders = QStringLiteral("COALESCE((SELECT SUM(o.%1) FROM %2 o WHERE o.%3 = s.%4 AND o.%5 = s.%5), 0)")
                               .arg(q("Amount"), DbTest::from(KvelPos::TableName), q("SuppCode"), q("Code"), q("StoreNo"));
    const QStringList suppliers
        = fixture.client(QStringLiteral("SELECT s.%1, COALESCE(s.%2, 0), %3, %4, COALESCE(s.%5, 0), %6 FROM %7 s ORDER BY s.%1")
                             .arg(q("Code"), q("TotalInvoice"), sumOf(QStringLiteral("MPurchases1"), 1, 12, 2, QStringLiteral("s")),
                                 invoiced, q("TotalOrders"), orders, DbTest::from(KvelSup::TableName)));
    for (const QString& line : suppliers) {
        const QStringList v = line.split(QLatin1Char('|'));
        if (v.size() != 6) {
            faults << QStringLiteral("unreadable supplier row: ") + line;
            continue;
        }
        auto rule = [&](int a, const char* aName, int b, const char* bName) {
            if (v[a].toLongLong() != v[b].toLongLong())
                faults << QStringLiteral("supplier %1: %2 %3 <> %4 %5")
                              .arg(v[0], QLatin1String(aName), v[a], QLatin1String(bName), v[b]);
        };
        rule(1, "TotalInvoice", 2, "sum of MPurchases101..112");
        rule(1, "TotalInvoice", 3, "purchase rows");
        rule(4, "TotalOrders", 5, "saved orders");
    }
    return faults;
}

// After a purchase: the lots with a quantity first, the empty slots after them and blank (quantity,
// cost and purchased quantity null or 0, no date, empty texts). Faults named with the slot's values.
inline QStringList historyFaults(const DbTest::Fixture& fixture, const QString& code)
{
    QStringList columns;
    for (int n = 1; n <= 5; ++n)
        columns << QStringLiteral("COALESCE(%1, 0)").arg(SqlDialect::quote(KvelItm::LastQty(n)))
                << QStringLiteral("COALESCE(%1, 0)").arg(SqlDialect::quote(KvelItm::LastCost(n)))
                << QStringLiteral("COALESCE(%1, 0)").arg(SqlDialect::quote(KvelItm::LastPurQty(n)))
                << QStringLiteral("CASE WHEN %1 IS NULL THEN '' ELSE 'dated' END").arg(SqlDialect::quote(KvelItm::LastDate(n)))
                << QStringLiteral("COALESCE(%1, '')").arg(SqlDialect::quote(KvelItm::LastRefer(n)))
                << QStringLiteral("COALESCE(%1, '')").arg(SqlDialect::quote(KvelItm::LastSupplier(n)));
    const QStringList rows = fixture.client(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '%4' AND %5 = 0")
                                                .arg(columns.join(u','), DbTest::from(KvelItm::TableName), q("Code"), code,
                                                    q("StoreNo")));
    if (rows.size() != 1)
        return {code + QStringLiteral(": not found")};
    const QStringList v = rows.first().split(QLatin1Char('|'));
    QStringList faults;
    bool emptySeen = false;
    for (int n = 0; n < 5; ++n) {
        const QStringList slot = v.mid(6 * n, 6);
        const bool empty = slot.value(0).toDouble() == 0;
        if (!empty && emptySeen)
            faults << QStringLiteral("%1: slot %2 holds %3 after an empty slot").arg(code).arg(n + 1).arg(slot.value(0));
        if (empty && (slot.value(1).toDouble() != 0 || slot.value(2).toDouble() != 0 || !slot.value(3).isEmpty()
                         || !slot.value(4).isEmpty() || !slot.value(5).isEmpty()))
            faults << QStringLiteral("%1: empty slot %2 not blank (%3)").arg(code).arg(n + 1).arg(slot.join(u','));
        emptySeen = emptySeen || empty;
    }
    return faults;
}

// The value of each item's history, the sum of LastQty n x LastCost n, in currency units, by item code.
inline QMap<QString, long double> historyValues(const DbTest::Fixture& fixture)
{
    QStringList columns;
    for (int n = 1; n <= 5; ++n)
        columns << QStringLiteral("COALESCE(%1, 0)").arg(SqlDialect::quote(KvelItm::LastQty(n)))
                << QStringLiteral("COALESCE(%1, 0)").arg(SqlDialect::quote(KvelItm::LastCost(n)));
    QMap<QString, long double> values;
    for (const QString& line : fixture.client(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = 0")
                                                  .arg(q("Code"), columns.join(u','), DbTest::from(KvelItm::TableName), q("StoreNo")))) {
        const QStringList v = line.split(QLatin1Char('|'));
        long double value = 0;
        for (int n = 0; n < 5; ++n)
            value += (long double)v.value(1 + 2 * n).toDouble() * (long double)v.value(2 + 2 * n).toLongLong() / 10000.0L;
        values.insert(v.value(0), value);
    }
    return values;
}

// The whole database as the engine's dump tool writes it (sqlite3 .dump, pg_dump), without the
// sequences' positions, which a server does not take back on a rollback, the comments and pg_dump's
// random \restrict key.
inline QStringList dump(const DbTest::Fixture& fixture)
{
    QStringList lines;
    if (DbTest::Engine == DatabaseEngine::SQLite) {
        lines = fixture.client(QStringLiteral(".dump"));
    } else {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), TestCluster::Password);
        const TestTools::ToolRun r = TestTools::run(QStringLiteral("pg_dump"),
            {QStringLiteral("-h"), TestCluster::host(), QStringLiteral("-p"), QString::number(TestCluster::port()),
                QStringLiteral("-U"), QStringLiteral("admin"), QStringLiteral("--no-owner"), DbTest::pgDatabaseName()},
            {}, env);
        if (!r.ok) {
            QTest::qFail(qPrintable(QStringLiteral("pg_dump failed: ") + r.failure), __FILE__, __LINE__);
            return {QStringLiteral("<pg_dump failed>")};
        }
        lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'));
    }
    lines.removeIf([](const QString& line) {
        return line.startsWith(QLatin1String("SELECT pg_catalog.setval")) || line.startsWith(QLatin1String("--"))
            || line.startsWith(QLatin1String("\\restrict")) || line.startsWith(QLatin1String("\\unrestrict"));
    });
    return lines;
}

} // namespace PostingTest
