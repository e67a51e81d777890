// The rules that read their records through table cursors, and the audit tracker, on a fresh database
// for every test: SQLite, or (run as its _pg twin) a database of its own on the test
// command's PostgreSQL cluster, so that both engines are held to the same results.
#include "Dialogs.h"
#include "ProgramRules.h"
#include "ProgramSettings.h"
#include "RecordRules.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"
#include "TData.h"
#include "TestCluster.h"
#include "Table.h"
#include "Tracker.h"
#include "dUtils06.h"
#include "TestEngine.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Chosen once at program start, so all tests of one run use the same engine.
const bool OnServer = TestOnPostgres();

// The database is named after the running program, so programs with different names do not drop
// each other's data on the shared cluster. Lower case matches the way PostgreSQL folds unquoted
// names.
QString pgDatabaseName()
{
    return QStringLiteral("kvel_") + QCoreApplication::applicationName().toLower();
}

// A new cursor, open, on a table of db.
std::unique_ptr<Table> cursor(Database& db, const char* table, const char* index = SequentialAccessIndex)
{
    // The caller owns the cursor. Cursors held in local variables are gone when their test
    // returns, which is before cleanup() closes the database under them.
    return OpenTable(db, QString::fromLatin1(table), QString::fromLatin1(index), true);
}

// Appends one record with the values given.
void appendRecord(Table& t, const QVariantMap& values)
{
    // The record exists in the table from post() on; until then it is an edit held by the cursor.
    // Fields missing from the map are left unset, which several tests use to check how empty
    // fields are read.
    t.append();
    for (auto it = values.begin(); it != values.end(); ++it)
        t.fieldByName(it.key()).setValue(it.value());
    t.post();
}

Currency money(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// Wraps the amount as a Currency inside the variant, so the field is given exact money and not a
// double.
QVariant moneyValue(const char* text)
{
    return QVariant::fromValue(money(text));
}

} // namespace

// QtTest runs init() and cleanup() around each test, and around each row of a test with data, so
// nothing written by one case is seen by the next. Tests create just the tables they need, and
// some rely on a table being absent.
class TstRulesDb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void settingsRecords();
    void headerTotalsAndItemCost();
    void storeLimitOnRecords();
    void itemMovementSince();
    void itemMovementOfMissingItem();
    void trackerOffTouchesNoTable();
    void trackerWritesEvents_data();
    void trackerWritesEvents();
    void trackerCutsLongTexts();
    void trackerFailureReachesCaller();
    void sharedDataComponents();

private:
    // Takes the dictionary functions themselves, so a test can list its tables in one short line
    // and each definition is built here when needed.
    void createTables(std::initializer_list<TableDictionary (*)()> dictionaries);
    // The defaults record with the tracker on or off, and the active user.
    void setUpTracker(bool on);

    // Declared from the outside in: members are destroyed in reverse order, so the cursors go
    // before their database and the database before its folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Table> m_defaults, m_users, m_tracker;
};

void TstRulesDb::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The embedded engine needs no preparation, because its path lies in a folder made new for
    // this test.
    if (!OnServer) {
        m_db = std::make_unique<Database>(ConnectionSpec::embedded(m_dir->filePath(QStringLiteral("Dta"))));
        return;
    }
    KVEL_REQUIRE_CLUSTER();
    // Dropping and making the database again removes whatever an earlier test or an interrupted
    // run left behind. A failed check here also keeps QtTest from running the test itself.
    const QString failure = TestCluster::recreateDatabase(pgDatabaseName());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_db = std::make_unique<Database>(ConnectionSpec::server(TestCluster::host(), TestCluster::port(), pgDatabaseName()));
}

// Closes things in the order of their dependence: cursors, then the database they work on, then
// the folder holding its files. Removing the folder while the database is open could leave files
// behind on some platforms.
void TstRulesDb::cleanup()
{
    m_tracker.reset();
    m_users.reset();
    m_defaults.reset();
    m_db.reset();
    m_dir.reset();
}

void TstRulesDb::createTables(std::initializer_list<TableDictionary (*)()> dictionaries)
{
    for (auto dictionary : dictionaries)
        m_db->createTable(dictionary());
}

void TstRulesDb::setUpTracker(bool on)
{
    createTables({ KvelDef::dictionary, KvelUsr::dictionary });
    m_defaults = cursor(*m_db, KvelDef::TableName);
    // This is the single defaults record, and the cursor stays on it; the tracker's on or off
    // setting is read from there.
    appendRecord(*m_defaults, { { KvelDef::UpdateTracker, on } });
    m_users = cursor(*m_db, KvelUsr::TableName, KvelUsr::ByUserName);
    appendRecord(*m_users, { { KvelUsr::UserName, "Administrator" } });
    appendRecord(*m_users, { { KvelUsr::UserName, "Marie" } });
    // The user written to the tracker is the one this cursor is on. Administrator is in the table
    // as well, so code that took the first user would record the wrong name.
    QVERIFY(m_users->findKey({ "Marie" }));
    // The tracker cursor gets its table name but is neither opened nor is its table created. Each
    // test decides whether the table exists before it writes an event.
    m_tracker = std::make_unique<Table>(m_db.get());
    m_tracker->setTableName(KvelTrk::TableName);
}

// Settings read from the defaults and company records; empty fields and a closed cursor read as
// settings never made.
void TstRulesDb::settingsRecords()
{
    createTables({ KvelDef::dictionary, KvelCmp::dictionary, KvelItm::dictionary });
    auto defaults = cursor(*m_db, KvelDef::TableName);
    auto item = cursor(*m_db, KvelItm::TableName, KvelItm::ByItemCode);
    // The item has its second and third descriptions filled and its first left empty, while the
    // defaults name the second alone. That gives one complete label and both kinds of incomplete
    // ones.
    appendRecord(*item,
        { { KvelItm::Code, "ABC12" }, { KvelItm::RegularPrice, moneyValue("10") },
            { KvelItm::MSRPrice, moneyValue("12") }, { KvelItm::WholesalePrice, moneyValue("7") },
            { KvelItm::AddDescription(2), "Red" }, { KvelItm::AddDescription(3), "Cotton" } });

    // No defaults record yet: no category part, regular price, no names.
    QCOMPARE(FormatItemCode("ABC12", *defaults), QStringLiteral("ABC12           "));
    QCOMPARE(ItemRetailPrice(*item, *defaults), money("10"));
    QCOMPARE(PaymentTypeName(0, *defaults), QString());

    appendRecord(*defaults,
        { { KvelDef::RetailPrice, 1 }, { KvelDef::Description(2), "Colour" }, { KvelDef::PaymentType(0), "Comptant" },
            { KvelDef::PaymentType(11), "Other" }, { KvelDef::PaymentType70, "Euro" } });
    // "CatLength" left empty: no category part.
    QCOMPARE(FormatItemCode("ABC12", *defaults), QStringLiteral("ABC12           "));
    QCOMPARE(ItemCodeEditMask(*defaults), QStringLiteral("ccccccccccccccc;0; "));
    // The functions read the record their cursor is on, so changing it in place is enough for the
    // next calls to show the hyphen.
    defaults->edit();
    defaults->fieldByName(KvelDef::CatLength).setValue(3);
    defaults->post();
    QCOMPARE(FormatItemCode("ABC12", *defaults), QStringLiteral("ABC-12          "));
    QCOMPARE(ItemCodeEditMask(*defaults), QStringLiteral("ccc-cccccccccccc;0; "));

    // The defaults now hold price level 1, so the same item gives 12, its MSR price, where it gave
    // the regular 10 before.
    QCOMPARE(ItemRetailPrice(*item, *defaults), money("12"));
    QCOMPARE(PaymentTypeName(0, *defaults), QStringLiteral("Comptant"));
    QCOMPARE(PaymentTypeName(11, *defaults), QStringLiteral("Other"));
    QCOMPARE(PaymentTypeName(70, *defaults), QStringLiteral("Euro"));
    // Code 12 has no field of its own, so the name is empty and no field lookup fails.
    QCOMPARE(PaymentTypeName(12, *defaults), QString());
    QCOMPARE(DescriptionLabel(2, *item, *defaults), QStringLiteral("Colour : Red"));
    QCOMPARE(DescriptionLabel(3, *item, *defaults), QString()); // no caption for the third
    QCOMPARE(DescriptionLabel(1, *item, *defaults), QString()); // nothing in the item's first
    // 13 and 0 lie just outside the numbered descriptions and must give an empty label, not an
    // error about an unknown field.
    QCOMPARE(DescriptionLabel(13, *item, *defaults), QString());
    QCOMPARE(DescriptionLabel(0, *item, *defaults), QString());

    auto company = cursor(*m_db, KvelCmp::TableName);
    appendRecord(*company,
        { { KvelCmp::CompanyName, "Shop" }, { KvelCmp::FedTaxRate, 5.0 }, { KvelCmp::ProvTaxRate, 9.975 },
            { KvelCmp::GSTPSTTaxable, false } });
    const TaxRates rates = CompanyTaxRates(*company);
    QCOMPARE(rates.fedTaxRate, 5.0);
    QCOMPARE(rates.provTaxRate, 9.975);
    QCOMPARE(rates.gstPstTaxable, false);
    // A closed cursor has no record to read, and the rate then comes back as 0 instead of raising.
    company->close();
    QCOMPARE(CompanyTaxRates(*company).fedTaxRate, 0.0);
}

// Checks that the record versions pick up the right fields. Their arithmetic is the same as that
// of the versions on plain values.
void TstRulesDb::headerTotalsAndItemCost()
{
    createTables({ KvelSal::dictionary, KvelLay::dictionary, KvelItm::dictionary });
    auto sale = cursor(*m_db, KvelSal::TableName);
    appendRecord(*sale,
        { { KvelSal::SubTotal, moneyValue("45.0025") }, { KvelSal::TotalGST, moneyValue("2.25") },
            { KvelSal::TotalPST, moneyValue("3.8325") } });
    QCOMPARE(SaleGrandTotal(*sale), money("51.09")); // 51.085 rounded, half a cent up

    auto layaway = cursor(*m_db, KvelLay::TableName);
    QVariantMap deposits = { { KvelLay::ControlNo, 1 }, { KvelLay::Deposit0, moneyValue("100") } };
    // The nine numbered deposits are alike, so 100 + 9 x 1.11 = 109.99; a slot left out would show
    // as 1.11 missing.
    for (int n = 1; n <= 9; ++n)
        deposits.insert(KvelLay::Deposit(n), moneyValue("1.11"));
    appendRecord(*layaway, deposits);
    QCOMPARE(LayawayDepositTotal(*layaway), money("109.99"));

    auto item = cursor(*m_db, KvelItm::TableName);
    // Slots 1 and 5 are filled and those between are left empty, which must count as 0: (10 x 2 +
    // 5 x 3) / 15 = 2.3333.
    appendRecord(*item,
        { { KvelItm::Code, "A1" }, { KvelItm::LastQty(1), 10.0 }, { KvelItm::LastCost(1), moneyValue("2") },
            { KvelItm::LastQty(5), 5.0 }, { KvelItm::LastCost(5), moneyValue("3") } });
    QCOMPARE(AverageLastCost(*item), money("2.3333"));
}

void TstRulesDb::storeLimitOnRecords()
{
    createTables({ KvelItm::dictionary });
    auto items = cursor(*m_db, KvelItm::TableName, KvelItm::ByItemCode);
    // The same item code is kept once per store, so the index needs both the code and the store
    // number to find a record.
    appendRecord(*items, { { KvelItm::Code, "A1" }, { KvelItm::StoreNo, 0 } });
    appendRecord(*items, { { KvelItm::Code, "A1" }, { KvelItm::StoreNo, 2 } });
    const int variant = ProgramVariant;
    // ProgramVariant is global to the program. The guard puts it back even when a failed check
    // returns early, so later tests do not run under the wrong variant.
    const auto restore = qScopeGuard([variant] { ProgramVariant = variant; });

    QVERIFY(items->findKey({ "A1", 0 }));
    ProgramVariant = 4;
    QVERIFY(CheckStoreLimit(*items, false, false, 2));
    // Still on the record of store 0: asking for store 2 refuses it, and asking for all stores
    // accepts it only when store 0 is included.
    ProgramVariant = 3;
    QVERIFY(!CheckStoreLimit(*items, false, false, 2));
    QVERIFY(!CheckStoreLimit(*items, true, false, 2));
    QVERIFY(CheckStoreLimit(*items, true, true, 2));
    // Now on the record of store 2, which passes both when store 2 is chosen and when all stores
    // are.
    QVERIFY(items->findKey({ "A1", 2 }));
    QVERIFY(CheckStoreLimit(*items, false, false, 2));
    QVERIFY(CheckStoreLimit(*items, true, false, 0));
}

// The movement is the sum of an item's transactions after a given moment, for one store. The rows
// differ in date, type and store so that each reason for leaving one out is covered.
void TstRulesDb::itemMovementSince()
{
    createTables({ KvelItm::dictionary, KvelItr::dictionary });
    auto items = cursor(*m_db, KvelItm::TableName);
    appendRecord(*items, { { KvelItm::Code, "A1" }, { KvelItm::StoreNo, 0 } });
    appendRecord(*items, { { KvelItm::Code, "A1" }, { KvelItm::StoreNo, 2 } });
    auto trans = cursor(*m_db, KvelItr::TableName);
    const QDate day(2024, 3, 10);
    // The date is given without a time and so counts as midnight of that day, which is what the
    // comparison with noon below relies on.
    const auto add = [&](int store, QDate date, int type, double qty, const char* amount, const char* cost) {
        appendRecord(*trans,
            { { KvelItr::Code, "A1" }, { KvelItr::StoreNo, store }, { KvelItr::Date, date }, { KvelItr::Type, type },
                { KvelItr::Quantity, qty }, { KvelItr::Amount, moneyValue(amount) },
                { KvelItr::Cost, moneyValue(cost) } });
    };
    add(0, day.addDays(-1), 1, 100, "500", "0"); // before: left out
    add(0, day, 1, 50, "250", "0"); // that very day, at midnight: not after noon
    add(0, day.addDays(1), 1, 10, "20.50", "0"); // purchase
    // A sale takes off its cost of 6.15, not the 9.99 it was sold for, because the amount follows
    // the value of the stock.
    add(0, day.addDays(1), 2, 3, "9.99", "6.15"); // sale: quantity and cost off
    add(0, day.addDays(2), 3, -1, "-2.05", "0"); // adjustment
    // The large figures make a mistake plain: if this row were counted, the quantity would be off
    // by 99.
    add(0, day.addDays(2), 4, 99, "999", "999"); // physical count: ignored
    add(0, day.addDays(3), 0, 7, "7", "7"); // correction: ignored
    add(0, day.addDays(3), 5, 4, "8", "0"); // production
    add(0, day.addDays(4), 6, 2, "4.10", "0"); // transfer
    add(2, day.addDays(5), 1, 1000, "1000", "0"); // another store's item

    const ItemMovement m = ItemMovementSince(*m_db, "A1", 0, QDateTime(day, QTime(12, 0)));
    QVERIFY(m.itemFound);
    // The signs follow the types: 10 bought, 3 sold, 1 adjusted away, 4 produced and 2 transferred
    // in, which leaves 12. The amount is 20.50 - 6.15 - 2.05 + 8 + 4.10 = 24.40.
    QCOMPARE(m.quantity, 10.0 - 3 - 1 + 4 + 2);
    QCOMPARE(m.amount, money("20.50") - money("6.15") - money("2.05") + money("8") + money("4.10"));

    // From midnight of the day before, the purchase of that day counts.
    const ItemMovement fromDayBefore = ItemMovementSince(*m_db, "A1", 0, QDateTime(day.addDays(-1), QTime(0, 0)));
    // The comparison with the start is strict. The 50 of the next midnight are added to the 12,
    // but the 100 dated exactly at the start are not, or the result would be 162.
    QCOMPARE(fromDayBefore.quantity, 50.0 + 12);
}

// A missing item is reported, and nothing is summed for it, whatever item the other cursors are on.
void TstRulesDb::itemMovementOfMissingItem()
{
    createTables({ KvelItm::dictionary, KvelItr::dictionary });
    auto items = cursor(*m_db, KvelItm::TableName, KvelItm::ByItemCode);
    appendRecord(*items, { { KvelItm::Code, "A1" } });
    auto trans = cursor(*m_db, KvelItr::TableName);
    // This movement lies well after the start date used below, so it would be summed if the
    // missing item were mistaken for A1.
    appendRecord(*trans,
        { { KvelItr::Code, "A1" }, { KvelItr::Date, QDate(2024, 3, 11) }, { KvelItr::Type, 1 },
            { KvelItr::Quantity, 5.0 }, { KvelItr::Amount, moneyValue("10") } });
    // Puts the outer cursor on an existing item first. The store number was left unset when the
    // record was added, and the lookup for store 0 still finds it.
    QVERIFY(items->findKey({ "A1", 0 }));

    // The missing item is announced in a message window. The scripted user has to exist before the
    // call, to acknowledge the message and keep a record of it, because nobody is there to close
    // it.
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    const ItemMovement m = ItemMovementSince(*m_db, "B2", 0, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    QVERIFY(!m.itemFound);
    QCOMPARE(m.quantity, 0.0);
    QCOMPARE(m.amount, Currency());
    // Exactly one message: the user is told once, and the empty result says the rest through
    // itemFound.
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).text, QStringLiteral("Problem"));
    // The window's cursor has not been moved.
    QCOMPARE(items->fieldByName(KvelItm::Code).asString(), QStringLiteral("A1"));
}

void TstRulesDb::trackerOffTouchesNoTable()
{
    setUpTracker(false);
    // setUpTracker() does not create the tracker's table, so an attempt to open it would raise.
    // Returning quietly shows that the setting is looked at first.
    QVERIFY(!m_db->tableExists(KvelTrk::TableName));
    WriteTrackerEvent({ .defaults = m_defaults.get(), .users = m_users.get(), .tracker = m_tracker.get() }, "A1", "",
        TrackerEvent::ItemAdded);
    QVERIFY(!m_tracker->active());
    QVERIFY(!m_db->tableExists(KvelTrk::TableName));

    // Nor with the defaults closed (no defaults record to read).
    m_defaults->close();
    WriteTrackerEvent({ .defaults = m_defaults.get(), .users = m_users.get(), .tracker = m_tracker.get() }, "A1", "",
        TrackerEvent::ItemAdded);
    QVERIFY(!m_tracker->active());
}

void TstRulesDb::trackerWritesEvents_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("description");
    QTest::newRow("purchase with its movement") << 411 << "PO12 5 @ 2.50"
                                                << "Item Purchase is added. PO12 5 @ 2.50";
    QTest::newRow("item added, extra ignored") << 401 << "PO12"
                                               << "Item is added.";
    // An event with an unknown code is still recorded, with its code and an empty description, so
    // the trace of it is not lost.
    QTest::newRow("unknown code") << 999 << "PO12"
                                  << "";
}

void TstRulesDb::trackerWritesEvents()
{
    QFETCH(int, code);
    QFETCH(QString, extra);
    QFETCH(QString, description);
    setUpTracker(true);
    createTables({ KvelTrk::dictionary });

    // A second of slack on each side lets a time stored without its fraction still fall inside the
    // span.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    WriteTrackerEvent(
        { .defaults = m_defaults.get(), .users = m_users.get(), .tracker = m_tracker.get() }, "A1", extra, code);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    // The cursor was closed before the call, so WriteTrackerEvent opened it and must close it
    // again. The row is then read through a cursor of its own.
    QVERIFY(!m_tracker->active());

    auto rows = cursor(*m_db, KvelTrk::TableName);
    QCOMPARE(rows->recordCount(), 1);
    // The name comes from the record the users cursor is on, set in setUpTracker(), and not from a
    // parameter.
    QCOMPARE(rows->fieldByName(KvelTrk::UserName).asString(), QStringLiteral("Marie"));
    QCOMPARE(rows->fieldByName(KvelTrk::Reference).asString(), QStringLiteral("A1"));
    QCOMPARE(rows->fieldByName(KvelTrk::CompName).asString(), ComputerName());
    QCOMPARE(rows->fieldByName(KvelTrk::Code).asInteger(), code);
    QCOMPARE(rows->fieldByName(KvelTrk::Description).asString(), description);
    const QDateTime stamped = rows->fieldByName(KvelTrk::Date).asDateTime();
    QVERIFY2(stamped >= before && stamped <= after, qPrintable(stamped.toString(Qt::ISODate)));
    // The test passes no transaction number, so a value above 0 shows that one was assigned when
    // the row was stored.
    QVERIFY(rows->fieldByName(KvelTrk::TransNo).asInteger() > 0);
}

// Texts past their fields are cut before they are stored, so both engines keep the same row; the
// stored bytes are read back with plain SQL.
void TstRulesDb::trackerCutsLongTexts()
{
    setUpTracker(true);
    createTables({ KvelTrk::dictionary });
    // The twentieth character is an accented letter, which takes two bytes in UTF-8. A cut that
    // counted bytes would break it in half, so this checks that the limit of 20 counts characters.
    const QString reference = QStringLiteral("R").repeated(19) + QStringLiteral("é-past-the-field");
    const QString extra = QStringLiteral("x").repeated(200);
    WriteTrackerEvent({ .defaults = m_defaults.get(), .users = m_users.get(), .tracker = m_tracker.get() }, reference,
        extra, TrackerEvent::ItemPurchaseAdded);

    QSqlQuery q(m_db->connection());
    // The names are quoted because PostgreSQL would otherwise fold them to lower case and not find
    // the table.
    QVERIFY(q.prepare(QStringLiteral("SELECT \"Reference\", \"Description\" FROM \"KvelTrk\"")));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), reference.left(20));
    const QString description = q.value(1).toString();
    // The event's own text takes 24 characters, so 76 of the 200 extra ones fit. The cut applies
    // to the joined text and not to the extra part before joining.
    QCOMPARE(description.size(), 100);
    QCOMPARE(description, QString(QStringLiteral("Item Purchase is added. ") + extra).left(100));
    QVERIFY(!q.next());
}

// With the tracker on and its table missing, the failure reaches the caller and the cursor is left
// closed; a cursor that was open before stays open, without the row.
void TstRulesDb::trackerFailureReachesCaller()
{
    setUpTracker(true);
    const TrackerTables tables = { .defaults = m_defaults.get(), .users = m_users.get(), .tracker = m_tracker.get() };
    // The defaults ask for tracking, but no tracker table was created, so opening it fails. The
    // error has to reach the caller, who would otherwise believe the event was recorded.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, WriteTrackerEvent(tables, "A1", "", TrackerEvent::ItemAdded));
    QVERIFY(!m_tracker->active());

    // A post that fails: a required field the tracker never fills.
    TableDictionary strict = KvelTrk::dictionary();
    // The added field is required and WriteTrackerEvent does not know of it, so the table opens
    // normally and the failure comes at the post.
    strict.fields.append({ .name = "Checked", .type = FieldType::Boolean, .required = true });
    m_db->createTable(strict);
    // Opened by the test this time, which makes the cursor the caller's to close; even after an
    // error the call must not close it.
    m_tracker->open();
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, WriteTrackerEvent(tables, "A1", "", TrackerEvent::ItemAdded));
    QVERIFY(m_tracker->active());
    // The half-made record has to be cancelled. Left pending, it would keep the cursor in an edit
    // state and could be stored by a later move or post.
    QCOMPARE(m_tracker->state(), TableState::Browse);
    QCOMPARE(m_tracker->recordCount(), 0);
}

// The forms that windows call read TData's company, defaults and user records and write its tracker.
void TstRulesDb::sharedDataComponents()
{
    // The item and transaction tables are needed too, because the movement form used below looks
    // the item up before it reports it missing.
    createTables({ KvelCmp::dictionary, KvelDef::dictionary, KvelUsr::dictionary, KvelTrk::dictionary,
        KvelItm::dictionary, KvelItr::dictionary });
    TData data;
    // Constructing a TData makes it the one that Data() returns, and the short forms below reach
    // their records through it.
    QCOMPARE(Data(), &data);
    // TData makes its own connection from the same specification, so what it writes can be checked
    // afterwards through m_db.
    data.connect(m_db->spec());
    for (Table* t : { data.CmpFile, data.DefFile, data.UsrFile })
        t->open();
    appendRecord(*data.CmpFile,
        { { KvelCmp::CompanyName, "Shop" }, { KvelCmp::FedTaxRate, 5.0 }, { KvelCmp::ProvTaxRate, 8.5 },
            { KvelCmp::GSTPSTTaxable, true } });
    appendRecord(*data.DefFile,
        { { KvelDef::CatLength, 3 }, { KvelDef::PaymentType(6), "Cheque" }, { KvelDef::UpdateTracker, true } });
    appendRecord(*data.UsrFile, { { KvelUsr::UserName, "Marie" } });

    Currency gst, pst;
    // This form takes its rates from the company record: 90 after discount gives 4.50 at 5 % and
    // 7.65 at 8.5 %, the same as the form on plain values.
    ComputeSaleTaxes(gst, pst, false, money("100"), money("100"), money("100"), money("10"), Currency(), false);
    QCOMPARE(gst, money("4.50"));
    QCOMPARE(pst, money("7.65"));
    // The amounts are passed in and changed in place. They start as a sale of 113.50 and are
    // scaled to the typed total of 100.
    Currency linesTotal = money("100"), extra, gst2 = money("5"), pst2 = money("8.5");
    ComputeDiscountedTaxes(
        linesTotal, extra, gst2, pst2, Currency(), money("100"), money("100"), money("100"), false, false);
    QCOMPARE(linesTotal, money("88.11"));
    QCOMPARE(gst2, money("4.41"));
    QCOMPARE(pst2, money("7.49"));

    QCOMPARE(FormatItemCode("ABC12"), QStringLiteral("ABC-12          "));
    QCOMPARE(ItemCodeEditMask(), QStringLiteral("ccc-cccccccccccc;0; "));
    QCOMPARE(PaymentTypeName(6), QStringLiteral("Cheque"));

    // Both results start with values other than 0, so finding 0 afterwards proves that the call
    // wrote them even though the item does not exist.
    double qty = -1;
    Currency amount = money("1");
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    ItemMovementSince("NONE", 0, qty, QDateTime(QDate(2024, 1, 1), QTime(0, 0)), amount);
    QCOMPARE(qty, 0.0);
    QCOMPARE(amount, Currency());

    WriteTrackerEvent("A1", "PO9", TrackerEvent::ItemShipmentAdded);
    // The shared tracker cursor was closed before the call and has to be closed after it, as with
    // the form that is handed its tables.
    QVERIFY(!data.VYRTrk->active());
    auto rows = cursor(*m_db, KvelTrk::TableName);
    QCOMPARE(rows->recordCount(), 1);
    QCOMPARE(rows->fieldByName(KvelTrk::UserName).asString(), QStringLiteral("Marie"));
    // A shipment is among the events that take the extra text, so the reference to the order
    // follows the event's own words.
    QCOMPARE(rows->fieldByName(KvelTrk::Description).asString(), QStringLiteral("Item Shipment is added. PO9"));
}

QTEST_GUILESS_MAIN(TstRulesDb)
#include "tst_rulesdb.moc"
