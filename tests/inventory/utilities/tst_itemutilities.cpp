// The item-file utilities on a database of their own (SQLite, or the test command's PostgreSQL
// cluster): the revision of a range of items (limits, flags, category, chained prices, descriptions of
// every category, an empty base list and a stop in the middle), and the renaming of an item in both
// variants, with the layaway refusal and a new code taken by another workstation meanwhile. Tables are
// read back with the engine's own client.
#include "DbTestFixture.h"
#include "Exceptions.h"
#include "ItemCodeRenamer.h"
#include "ItemFileReviser.h"
#include "Schema.h"

#include <QTest>

namespace {

using DbTest::from;

// Builds one KvelItm row for the tests. Prices come in as text and go through Currency::parse,
// whose result is dereferenced at once, so the text must be a valid amount. Description1 is always
// "old " plus the code, which lets a test tell an untouched description from a revised one: P4
// still reads "old P4" after a run that found no text for it.
QVariantMap item(const QString& code, int store, const QString& cat1, const QString& cat2, const char* regular,
                 const char* msr = "0", const char* wholesale = "0")
{
    // GSTTaxable starts false and PrintLabels true, the opposite of what
    // reviseRangeLimitsAndFields asks for, so a revised row differs from an unrevised one in both
    // flags. QtyLayAway is zero because a quantity there makes the rename refuse the item.
    return {{KvelItm::Code, code},
            {KvelItm::StoreNo, store},
            {KvelItm::Category1, cat1},
            {KvelItm::Category2, cat2},
            {KvelItm::Description1, QString(QStringLiteral("old ") + code)},
            {KvelItm::RegularPrice, QVariant::fromValue(*Currency::parse(QString::fromLatin1(regular)))},
            {KvelItm::MSRPrice, QVariant::fromValue(*Currency::parse(QString::fromLatin1(msr)))},
            {KvelItm::WholesalePrice, QVariant::fromValue(*Currency::parse(QString::fromLatin1(wholesale)))},
            {KvelItm::GSTTaxable, false},
            {KvelItm::PrintLabels, true},
            {KvelItm::QtyLayAway, 0.0}};
}

// Money columns as the client prints the stored ten-thousandths.
QString money(const char* text)
{
    // "10.99" gives "109900" and "-0.01" gives "-100". The expected rows can then be compared as
    // text with the client's output, with no decimal formatting that differs between the engines.
    return QString::number(Currency::parse(QString::fromLatin1(text))->raw());
}

} // namespace

// Qt Test calls init before and cleanup after each test function, and again for each data row, so
// no test sees rows left by another one and the order of the tests does not matter.
class TstItemUtilities : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void reviseRangeLimitsAndFields();
    void revisePricesChainAndDescriptions();
    void reviseEmptyBoundsTakeEveryCode();
    void reviseRefusedOrStoppedChangesNothing_data();
    void reviseRefusedOrStoppedChangesNothing();

    void verifyCodes_data();
    void verifyCodes();
    void renameCarriesTheDetails();
    void renameInTheLabellingVariantTouchesOnlyTheItem();
    void renameRefusedForLayaways();
    void renameRefusedWhenTheNewCodeIsTakenMeanwhile();

private:
    // QVERIFY sits inside this helper, so a failed insert marks the test as failed and returns
    // from the helper; the calling test goes on to its next statement.
    void insert(const char* table, const QVariantMap& values);
    QStringList rows(const QString& sql) const { return m_fixture.client(sql); }

    // The fixture is declared before the connection so that the connection is destroyed first,
    // members being destroyed in reverse order.
    DbTest::Fixture m_fixture;
    std::unique_ptr<Database> m_db;
};

// Creates the seven tables empty. The utilities look beyond the item file: the revision reads the
// categories and descriptions, and the rename works through the detail tables even when a test
// puts no rows there, so a test needs the tables it does not fill as well.
void TstItemUtilities::init()
{
    KVEL_FRESH_DATABASE(m_fixture);
    m_db = m_fixture.open();
    for (const char* table : {KvelItm::TableName, KvelItr::TableName, KvelCat::TableName, KvelDes::TableName,
                              KvelPod::TableName, KvelLyd::TableName, KvelSld::TableName})
        m_db->createTable(*GetTableDictionary(QString::fromLatin1(table)));
}

// Closes the connection here and not in the next init, so that nothing holds the database open
// when init asks the fixture for a fresh one.
void TstItemUtilities::cleanup()
{
    m_db.reset();
}

void TstItemUtilities::insert(const char* table, const QVariantMap& values)
{
    QVERIFY(DbTest::insertRow(*m_db, *GetTableDictionary(QString::fromLatin1(table)), QString::fromLatin1(table), values));
}

// Six rows separate the two counts of the outcome. A100 lies before the range and C500 after it,
// which leaves four rows in range: B200 in stores 0 and 3, B300 and B400. The category limits then
// drop B300 (SCREWS) and B400 (PAINT), so two are changed. The range therefore counts items before
// the category limits apply, and it takes a code in each of its stores.
void TstItemUtilities::reviseRangeLimitsAndFields()
{
    insert(KvelItm::TableName, item("A100", 0, "HW", "NAILS", "1.00"));
    insert(KvelItm::TableName, item("B200", 0, "HW", "NAILS", "2.00"));
    insert(KvelItm::TableName, item("B200", 3, "HW", "NAILS", "2.00"));
    insert(KvelItm::TableName, item("B300", 0, "HW", "SCREWS", "3.00"));
    insert(KvelItm::TableName, item("B400", 0, "PAINT", "NAILS", "4.00"));
    insert(KvelItm::TableName, item("C500", 0, "HW", "NAILS", "5.00"));

    // The fields are optional values, and one left unset leaves its column alone. The limits
    // select by the old category while the same run writes a new one, so the rows must be judged
    // on HW and NAILS before they become TOOLS and FIX.
    ReviseItemOptions o;
    o.startCode = QStringLiteral("B");
    o.endCode = QStringLiteral("B999");
    o.limitCategory = QStringLiteral("HW");
    o.limitSubCategory = QStringLiteral("NAILS");
    o.gstTaxable = true;
    o.printLabels = false;
    o.pointRate = 2.5;
    o.maximumQty = 40;
    o.reviseCategory = true;
    o.category = QStringLiteral("TOOLS");
    o.subCategory = QStringLiteral("FIX");
    QList<qint64> told;
    // Returning true lets the run go on. Progress counts the items in range, changed or not: with
    // four of them the callback sees 25, 50, 75 and 100, although two rows are skipped by the
    // category limits.
    const ReviseOutcome outcome = ItemFileReviser(*m_db).run(o, [&](qint64 done, qint64 total) {
        told << done * 100 / total;
        return true;
    });
    QCOMPARE(outcome.itemsInRange, qint64(4));
    QCOMPARE(outcome.itemsChanged, qint64(2));
    QCOMPARE(told, (QList<qint64> {25, 50, 75, 100}));

    // How each client prints a boolean column: sqlite3 shows the stored 1 or 0, psql shows t or f.
    // These strings are for comparing output and are not valid as SQL literals on PostgreSQL.
    const QString t = DbTest::Engine == DatabaseEngine::SQLite ? QStringLiteral("1") : QStringLiteral("t");
    const QString f = DbTest::Engine == DatabaseEngine::SQLite ? QStringLiteral("0") : QStringLiteral("f");
    // MaximumQty is compared with 40 inside the query, so the result is a boolean and does not
    // depend on how an engine prints the number. In rows that were never revised PointRate and
    // MaximumQty are null, the comparison is null too, and both print as nothing, hence the
    // closing "||".
    QCOMPARE(rows(QStringLiteral("SELECT \"Code\", \"StoreNo\", \"Category1\", \"Category2\", \"GSTTaxable\", \"PrintLabels\", "
                                 "\"PointRate\", \"MaximumQty\" = 40 FROM ")
                  + from(QStringLiteral("KvelItm")) + QStringLiteral(" ORDER BY \"Code\", \"StoreNo\"")),
             (QStringList {
                 QStringLiteral("A100|0|HW|NAILS|") + f + u'|' + t + QStringLiteral("||"),
                 QStringLiteral("B200|0|TOOLS|FIX|") + t + u'|' + f + QStringLiteral("|2.5|") + t,
                 QStringLiteral("B200|3|TOOLS|FIX|") + t + u'|' + f + QStringLiteral("|2.5|") + t,
                 QStringLiteral("B300|0|HW|SCREWS|") + f + u'|' + t + QStringLiteral("||"),
                 QStringLiteral("B400|0|PAINT|NAILS|") + f + u'|' + t + QStringLiteral("||"),
                 QStringLiteral("C500|0|HW|NAILS|") + f + u'|' + t + QStringLiteral("||"),
             }));
}

// The four items take different paths. P1 and P2 have a description record for their category
// pair, P3 has only a category record, and P4 has neither. Their prices also cover rounding down,
// rounding a half up and a result below zero.
void TstItemUtilities::revisePricesChainAndDescriptions()
{
    insert(KvelItm::TableName, item("P1", 0, "HW", "NAILS", "10.37", "12.00", "8.00"));
    insert(KvelItm::TableName, item("P2", 0, "PAINT", "RED", "1.15", "0", "0"));
    insert(KvelItm::TableName, item("P3", 0, "PAINT", "NONE", "5.00", "0", "0"));
    insert(KvelItm::TableName, item("P4", 0, "NOCAT", "NONE", "5.00", "0", "0"));
    QVariantMap nails = {{KvelDes::Category, QStringLiteral("HW")}, {KvelDes::SubCategory, QStringLiteral("NAILS")},
                         {KvelDes::Description1, QStringLiteral("Common nails")},
                         {KvelDes::Description2, QStringLiteral("Box of 100")}};
    // Fills all twelve additional descriptions, so that reading back the first and the last shows
    // that the copy covers both ends of the set.
    for (int n = 1; n <= 12; ++n)
        nails[KvelDes::AddDescription(n)] = QStringLiteral("nails %1").arg(n);
    insert(KvelDes::TableName, nails);
    // Only the first additional description is given here, so P2 must end with an empty
    // AddDescription12.
    insert(KvelDes::TableName, {{KvelDes::Category, QStringLiteral("PAINT")}, {KvelDes::SubCategory, QStringLiteral("RED")},
                                {KvelDes::Description1, QStringLiteral("Red paint")},
                                {KvelDes::Description2, QStringLiteral("One litre")},
                                {KvelDes::AddDescription(1), QStringLiteral("glossy")}});
    // There is no description record for PAINT with NONE, so P3 falls back to this one. A category
    // record has two texts and no additional descriptions, which is why P3 ends with those columns
    // empty.
    insert(KvelCat::TableName, {{KvelCat::Code, QStringLiteral("PAINT")}, {KvelCat::Description1, QStringLiteral("Paints")},
                                {KvelCat::Description2, QStringLiteral("Indoor and outdoor")}});

    // Regular x 1.1 to the dollar less a cent; MSR from the revised Regular; Wholesale from the old MSR
    // as it stands after the MSR revision.
    ReviseItemOptions o;
    // The order Regular, MSR, Wholesale matters because each step reads what the one before it
    // wrote. P1 shows it: its MSR was 12.00, which at 0.5 would give 6.00 and then 5.99, but the
    // expected Wholesale is 4.99, taken from the revised MSR of 10.99.
    o.regular = {.revise = true, .factor = 1.1, .base = RevisePriceBase::Regular};
    o.msr = {.revise = true, .factor = 1.0, .base = RevisePriceBase::Regular};
    o.wholesale = {.revise = true, .factor = 0.5, .base = RevisePriceBase::Msr};
    // Rounding comes first and the cent is taken off afterwards. Nothing stops the result at zero:
    // for P2 the Wholesale is 0.99 x 0.5 = 0.495, rounded to 0, less 0.01, which gives -0.01. For
    // P3 it is 5.99 x 0.5 = 2.995, rounded to 3, which gives 2.99.
    o.roundTo = Currency::fromUnits(1);
    o.remove = Currency::fromCents(1);
    o.updateDescriptions = true;
    o.updateAdditionalDescriptions = true;
    ItemFileReviser(*m_db).run(o);

    // 10.37 x 1.1 = 11.407 -> 11 - 0.01; 1.15 x 1.1 = 1.265 -> 1 - 0.01; 5 x 1.1 = 5.5 -> 6 - 0.01. MSR
    // from the new Regular: 10.99 -> 11 - 0.01. Wholesale from the new MSR x 0.5: 5.495 -> 5 - 0.01.
    QCOMPARE(rows(QStringLiteral("SELECT \"Code\", \"RegularPrice\", \"MSRPrice\", \"WholesalePrice\" FROM ")
                  + from(QStringLiteral("KvelItm")) + QStringLiteral(" ORDER BY \"Code\"")),
             (QStringList {
                 QStringLiteral("P1|%1|%2|%3").arg(money("10.99"), money("10.99"), money("4.99")),
                 QStringLiteral("P2|%1|%2|%3").arg(money("0.99"), money("0.99"), money("-0.01")),
                 QStringLiteral("P3|%1|%2|%3").arg(money("5.99"), money("5.99"), money("2.99")),
                 QStringLiteral("P4|%1|%2|%3").arg(money("5.99"), money("5.99"), money("2.99")),
             }));
    // Each item finds the description record of its own categories; without one, the category's
    // texts; without either, the item keeps its own.
    QCOMPARE(rows(QStringLiteral("SELECT \"Code\", \"Description1\", \"Description2\", \"AddDescription1\", "
                                 "\"AddDescription12\" FROM ")
                  + from(QStringLiteral("KvelItm")) + QStringLiteral(" ORDER BY \"Code\"")),
             (QStringList {
                 QStringLiteral("P1|Common nails|Box of 100|nails 1|nails 12"),
                 QStringLiteral("P2|Red paint|One litre|glossy|"),
                 QStringLiteral("P3|Paints|Indoor and outdoor||"),
                 QStringLiteral("P4|old P4|||"),
             }));
}

// With no start code, end code or category limit, the run must reach each row exactly once. The
// count in range, the count changed and the rows found in the table are all compared with the
// number inserted, so a row skipped or visited twice at a page boundary shows up.
void TstItemUtilities::reviseEmptyBoundsTakeEveryCode()
{
    // More items than a page, so the walk goes from page to page, codes repeated over stores.
    for (int i = 0; i < ItemFileReviser::PageRows + 7; ++i)
        insert(KvelItm::TableName, item(QStringLiteral("X%1").arg(i % 300, 4, 10, QLatin1Char('0')), i / 300, "HW", "", "1.00"));
    // Code and store together stay unique: i and i + 300 share a code but differ in store, so 5
    // gives X0005 in store 0 and 305 would give X0005 in store 1. Seven rows beyond PageRows leave
    // a short last page.
    ReviseItemOptions o;
    o.oversell = true;
    const ReviseOutcome outcome = ItemFileReviser(*m_db).run(o);
    QCOMPARE(outcome.itemsInRange, qint64(ItemFileReviser::PageRows + 7));
    QCOMPARE(outcome.itemsChanged, outcome.itemsInRange);
    // Here the value goes into the SQL text, so PostgreSQL needs the literal true; the t that its
    // client prints would be read as a column name.
    const QString t = DbTest::Engine == DatabaseEngine::SQLite ? QStringLiteral("1") : QStringLiteral("true");
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM ") + from(QStringLiteral("KvelItm"))
                  + QStringLiteral(" WHERE \"Oversell\" = ") + t),
             QStringList {QString::number(ItemFileReviser::PageRows + 7)});
}

void TstItemUtilities::reviseRefusedOrStoppedChangesNothing_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("price without a base") << false;
    QTest::newRow("stopped after the second item") << true;
}

// Both ways of not finishing must leave the table as it was: a price revision with no base chosen,
// which is refused with a message, and a callback that answers false, which ends the run with
// EAbort.
void TstItemUtilities::reviseRefusedOrStoppedChangesNothing()
{
    QFETCH(bool, stop);
    for (const char* code : {"A1", "A2", "A3"})
        insert(KvelItm::TableName, item(QString::fromLatin1(code), 0, "HW", "X", "1.00"));
    // Reads the two columns the options ask to change. Commission is a valid request by itself, so
    // its staying the same shows that the refusal covers the whole run and not just the price.
    const QString sql = QStringLiteral("SELECT \"Code\", \"RegularPrice\", \"Commission\" FROM ") + from(QStringLiteral("KvelItm"))
        + QStringLiteral(" ORDER BY \"Code\"");
    const QStringList before = rows(sql);

    ReviseItemOptions o;
    o.commission = true;
    o.regular = {.revise = true, .factor = 2.0, .base = stop ? RevisePriceBase::Regular : RevisePriceBase::None};
    // Answers true after the first item and false after the second, so the run stops with one of
    // the three items still to come and work already begun on the others.
    const auto progress = [](qint64 done, qint64) { return done < 2; };
    if (stop) {
        QVERIFY_THROWS_EXCEPTION(EAbort, ItemFileReviser(*m_db).run(o, progress));
    } else {
        // The message is compared as well as the type, because the catch takes Exception in
        // general and an unrelated database error would otherwise pass as the expected refusal.
        try {
            ItemFileReviser(*m_db).run(o, progress);
            QFAIL("no failure");
        } catch (const Exception& e) {
            QCOMPARE(e.message(), QStringLiteral("The base price to revise from is not chosen."));
        }
    }
    // The connection must be free for the next piece of work after a failure. The comparison below
    // reads through the client, which sees committed data only, so the two checks together mean
    // that the work was rolled back and not merely left open.
    QVERIFY(!m_db->inTransaction());
    QCOMPARE(rows(sql), before);
}

// Each row gives two codes and what the check should answer. ELSEWHERE exists in store 2 only, so
// it is free as a new code and missing as an item to rename: both look-ups are bound to store 0.
// The row with a quote expects the ordinary "not found" answer, so the code must reach the query
// as a value and not break its text.
void TstItemUtilities::verifyCodes_data()
{
    QTest::addColumn<QString>("itemCode");
    QTest::addColumn<QString>("newCode");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("okEnabled");
    QTest::newRow("found, new code free") << "OLD" << "NEW" << "old OLD" << true;
    QTest::newRow("found, new code empty") << "OLD" << "" << "old OLD" << false;
    QTest::newRow("found, new code taken") << "OLD" << "TAKEN" << "old OLD" << false;
    QTest::newRow("new code used by another store only") << "OLD" << "ELSEWHERE" << "old OLD" << true;
    QTest::newRow("not found") << "NONE" << "NEW" << "Item does NOT Exist." << false;
    QTest::newRow("found in another store only") << "ELSEWHERE" << "NEW" << "Item does NOT Exist." << false;
    QTest::newRow("quote in the code") << "O'LD" << "NEW" << "Item does NOT Exist." << false;
}

// The description is the item's own Description1 when the item is found, so "old OLD" comes from
// the helper that builds the row. An existing item is not enough to enable OK: the new code must
// also be filled in and unused.
void TstItemUtilities::verifyCodes()
{
    QFETCH(QString, itemCode);
    QFETCH(QString, newCode);
    QFETCH(QString, description);
    QFETCH(bool, okEnabled);
    insert(KvelItm::TableName, item("OLD", 0, "HW", "X", "1.00"));
    insert(KvelItm::TableName, item("TAKEN", 0, "HW", "X", "1.00"));
    insert(KvelItm::TableName, item("ELSEWHERE", 2, "HW", "X", "1.00"));
    const ItemCodeCheck check = ItemCodeRenamer(*m_db).verify(itemCode, newCode);
    QCOMPARE(check.description, description);
    QCOMPARE(check.okEnabled, okEnabled);
}

// Detail rows are placed in stores 0 and 4 so that a rename in store 0 can be seen to leave store
// 4 alone. The tables are not treated alike: transactions and order lines take the new code, a
// layaway line takes it only while it is not completed, and a sales line keeps the old code and is
// marked NonInventory.
void TstItemUtilities::renameCarriesTheDetails()
{
    insert(KvelItm::TableName, item("OLD", 0, "HW", "X", "1.00"));
    insert(KvelItm::TableName, item("OLD", 4, "HW", "X", "1.00"));
    for (int i = 0; i < 23; ++i)
        insert(KvelItr::TableName, {{KvelItr::Code, QStringLiteral("OLD")}, {KvelItr::StoreNo, 0}, {KvelItr::Quantity, i}});
    insert(KvelItr::TableName, {{KvelItr::Code, QStringLiteral("OLD")}, {KvelItr::StoreNo, 4}, {KvelItr::Quantity, 99}});
    insert(KvelPod::TableName, {{KvelPod::ItemCode, QStringLiteral("OLD")}, {KvelPod::StoreNo, 0}});
    // An open layaway line does not block this rename, since the item's own QtyLayAway is zero.
    // The refusal in renameRefusedForLayaways comes from that column, with no layaway lines in the
    // table at all.
    insert(KvelLyd::TableName, {{KvelLyd::ControlNo, 1}, {KvelLyd::ItemCode, QStringLiteral("OLD")}, {KvelLyd::StoreNo, 0}, {KvelLyd::Completed, false}});
    insert(KvelLyd::TableName, {{KvelLyd::ControlNo, 2}, {KvelLyd::ItemCode, QStringLiteral("OLD")}, {KvelLyd::StoreNo, 0}, {KvelLyd::Completed, true}});
    insert(KvelSld::TableName, {{KvelSld::ItemCode, QStringLiteral("OLD")}, {KvelSld::StoreNo, 0}, {KvelSld::ReceiptNo, 1}});
    insert(KvelSld::TableName, {{KvelSld::ItemCode, QStringLiteral("OLD")}, {KvelSld::StoreNo, 4}, {KvelSld::ReceiptNo, 2}});

    QList<QPair<int, int>> bars;
    // The third argument is the program variant, where 0 carries the details along. The callback
    // collects pairs of detail and percentage, so both the order of the details and the steps
    // within each are checked.
    ItemCodeRenamer(*m_db).rename(QStringLiteral("OLD"), QStringLiteral("NEW"), 0,
                                  [&](RenameDetail d, int percent) { bars.append({int(d), percent}); return true; });
    // Transactions in chunks of ten: 10, 20, 23 of 23 rows.
    QCOMPARE(bars, (QList<QPair<int, int>> {{0, 43}, {0, 87}, {0, 100}, {1, 100}, {2, 100}, {3, 100}}));

    const QString t = DbTest::Engine == DatabaseEngine::SQLite ? QStringLiteral("1") : QStringLiteral("t");
    const QString f = DbTest::Engine == DatabaseEngine::SQLite ? QStringLiteral("0") : QStringLiteral("f");
    QCOMPARE(rows(QStringLiteral("SELECT \"Code\", \"StoreNo\" FROM ") + from(QStringLiteral("KvelItm"))
                  + QStringLiteral(" ORDER BY \"StoreNo\"")),
             (QStringList {QStringLiteral("NEW|0"), QStringLiteral("OLD|4")}));
    QCOMPARE(rows(QStringLiteral("SELECT \"Code\", \"StoreNo\", COUNT(*) FROM ") + from(QStringLiteral("KvelItr"))
                  + QStringLiteral(" GROUP BY \"Code\", \"StoreNo\" ORDER BY \"Code\"")),
             (QStringList {QStringLiteral("NEW|0|23"), QStringLiteral("OLD|4|1")}));
    QCOMPARE(rows(QStringLiteral("SELECT \"ItemCode\" FROM ") + from(QStringLiteral("KvelPod"))), QStringList {QStringLiteral("NEW")});
    QCOMPARE(rows(QStringLiteral("SELECT \"ItemCode\", \"Completed\" FROM ") + from(QStringLiteral("KvelLyd"))
                  + QStringLiteral(" ORDER BY \"ItemCode\"")),
             (QStringList {QStringLiteral("NEW|") + f, QStringLiteral("OLD|") + t}));
    // The inserts did not set NonInventory, and the store 4 row prints false, so the column does
    // not stay null when it is left out.
    QCOMPARE(rows(QStringLiteral("SELECT \"ItemCode\", \"StoreNo\", \"NonInventory\" FROM ") + from(QStringLiteral("KvelSld"))
                  + QStringLiteral(" ORDER BY \"StoreNo\"")),
             (QStringList {QStringLiteral("OLD|0|") + t, QStringLiteral("OLD|4|") + f}));
}

// Variant 4 changes the item and leaves transactions and order lines under the old code. The four
// details are still reported, once each at 100, so a window showing the bars ends with them full
// in this variant too.
void TstItemUtilities::renameInTheLabellingVariantTouchesOnlyTheItem()
{
    insert(KvelItm::TableName, item("OLD", 0, "HW", "X", "1.00"));
    insert(KvelItr::TableName, {{KvelItr::Code, QStringLiteral("OLD")}, {KvelItr::StoreNo, 0}});
    insert(KvelPod::TableName, {{KvelPod::ItemCode, QStringLiteral("OLD")}, {KvelPod::StoreNo, 0}});
    QList<int> bars;
    ItemCodeRenamer(*m_db).rename(QStringLiteral("OLD"), QStringLiteral("NEW"), 4,
                                  [&](RenameDetail, int percent) { bars << percent; return true; });
    QCOMPARE(bars, (QList<int> {100, 100, 100, 100}));
    QCOMPARE(rows(QStringLiteral("SELECT \"Code\" FROM ") + from(QStringLiteral("KvelItm"))), QStringList {QStringLiteral("NEW")});
    QCOMPARE(rows(QStringLiteral("SELECT \"Code\" FROM ") + from(QStringLiteral("KvelItr"))), QStringList {QStringLiteral("OLD")});
    QCOMPARE(rows(QStringLiteral("SELECT \"ItemCode\" FROM ") + from(QStringLiteral("KvelPod"))), QStringList {QStringLiteral("OLD")});
}

// The refusal has to come before any work: the callback is never called, the connection is left
// outside a transaction, and both the item and its transaction keep the old code.
void TstItemUtilities::renameRefusedForLayaways()
{
    QVariantMap onLayaway = item("OLD", 0, "HW", "X", "1.00");
    onLayaway[KvelItm::QtyLayAway] = 2.0;
    insert(KvelItm::TableName, onLayaway);
    insert(KvelItr::TableName, {{KvelItr::Code, QStringLiteral("OLD")}, {KvelItr::StoreNo, 0}});
    int bars = 0;
    try {
        ItemCodeRenamer(*m_db).rename(QStringLiteral("OLD"), QStringLiteral("NEW"), 0, [&](RenameDetail, int) { ++bars; return true; });
        QFAIL("renamed");
    } catch (const Exception& e) {
        QCOMPARE(e.message(), QStringLiteral("OLD - Item has layaways. Revision not possible"));
    }
    QCOMPARE(bars, 0);
    QVERIFY(!m_db->inTransaction());
    QCOMPARE(rows(QStringLiteral("SELECT \"Code\" FROM ") + from(QStringLiteral("KvelItm"))), QStringList {QStringLiteral("OLD")});
    QCOMPARE(rows(QStringLiteral("SELECT \"Code\" FROM ") + from(QStringLiteral("KvelItr"))), QStringList {QStringLiteral("OLD")});
}

// A successful verify reserves nothing, so the new code can be taken between the check and the
// rename. The rename must then fail on the key, and the transactions must go back to the old code
// together with the item.
void TstItemUtilities::renameRefusedWhenTheNewCodeIsTakenMeanwhile()
{
    insert(KvelItm::TableName, item("OLD", 0, "HW", "X", "1.00"));
    for (int i = 0; i < 3; ++i)
        insert(KvelItr::TableName, {{KvelItr::Code, QStringLiteral("OLD")}, {KvelItr::StoreNo, 0}});
    ItemCodeRenamer renamer(*m_db);
    QVERIFY(renamer.verify(QStringLiteral("OLD"), QStringLiteral("NEW")).okEnabled);
    // Another workstation files an item under the new code before OK.
    {
        // The second connection lives only in this block, so it is closed before the rename starts
        // and cannot hold a lock that would make the rename fail for another reason.
        const std::unique_ptr<Database> other = m_fixture.open();
        QVERIFY(DbTest::insertRow(*other, KvelItm::dictionary(), QStringLiteral("KvelItm"), item("NEW", 0, "HW", "X", "9.00")));
    }
    QVERIFY_THROWS_EXCEPTION(EKeyViolation, renamer.rename(QStringLiteral("OLD"), QStringLiteral("NEW"), 0));
    QVERIFY(!m_db->inTransaction());
    // Both items remain, NEW from the other connection and OLD unrenamed. The query below finds
    // the three transactions still together under OLD, so none of them was moved to the other
    // item.
    QCOMPARE(rows(QStringLiteral("SELECT \"Code\" FROM ") + from(QStringLiteral("KvelItm")) + QStringLiteral(" ORDER BY \"Code\"")),
             (QStringList {QStringLiteral("NEW"), QStringLiteral("OLD")}));
    QCOMPARE(rows(QStringLiteral("SELECT \"Code\", COUNT(*) FROM ") + from(QStringLiteral("KvelItr")) + QStringLiteral(" GROUP BY \"Code\"")),
             QStringList {QStringLiteral("OLD|3")});
}

// This main creates a QCoreApplication, so these tests need no display or platform plugin.
QTEST_GUILESS_MAIN(TstItemUtilities)
#include "tst_itemutilities.moc"
