// The repairs window's rules on SQLite or, as its _pg twin, the test cluster, in variant 3: loading, the
// estimation and its typed total, the client made once for a new telephone, the numbering against
// "LastRepairNo" and against a number stored meanwhile, saves that fail leaving nothing behind, delete,
// the pickup and the closing question, REPAIRINFO, the ticket and the template. Rows are read back
// with the engine's own client.
#include "../../inventory/items/ItemTestDatabase.h"
#include "MemoryTransport.h"
#include "PostingSupport.h"
#include "ProgramSettings.h"
#include "ReceiptPrinter.h"
#include "RepairFile.h"
#include "RepairTicket.h"
#include "Report.h"
#include "ReportExport.h"
#include "DateText.h"
#include "FormatSettings.h"
#include "GettextTranslator.h"
#include "ReportPresenter.h"
#include "TfrmRepair.h"
#include "TrackerEvents.h"
#include "WindowMessages.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include "TestTools.h"

namespace {

// The text has to be a valid amount, because the result of the parse is dereferenced without a
// check. Use it for literals such as "114.98", not for input that may fail to parse.
Currency money(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// Receipt lines of a raw job as the customer reads them: the printer's codes taken out, CP850 decoded
// by iconv.
QStringList ticketLines(const QByteArray& job)
{
    // Collects the bytes left once the printer's commands are gone. They stay CP850 here: decoding
    // waits until the whole job is stripped, so a command byte cannot be taken for text.
    QByteArray plain;
    // An index loop, because a command has to skip the bytes that follow it.
    for (int i = 0; i < job.size(); ++i) {
        const char c = job.at(i);
        // Adding 2 here and 1 in the loop header passes the ESC and both of its bytes. A command
        // at index 10 resumes at 13.
        if (c == 27) {  // ESC and its two bytes
            i += 2;
            continue;
        }
        if (c == 29) {  // GS and its two bytes
            i += 2;
            continue;
        }
        // Form feeds and zero bytes print nothing, and left in they would make a line differ from
        // the expected text.
        if (c == '\f' || c == 0)
            continue;
        plain.append(c);
    }
    // An outside program does the decoding, so a mistake in the program's own CP850 table cannot
    // cancel itself out in the comparison.
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP850"), QStringLiteral("-t"),
                                          QStringLiteral("UTF-8")});
    iconv.waitForStarted();
    iconv.write(plain);
    // iconv reads until its input ends. Without the closed channel it would go on waiting and the
    // output below would be incomplete.
    iconv.closeWriteChannel();
    iconv.waitForFinished();
    // A job that ends in a line feed gives an empty last element here; ticket() removes such
    // trailing blanks before it compares.
    QStringList lines = QString::fromUtf8(iconv.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (QString& line : lines)
        line.remove(QLatin1Char('\r'));
    return lines;
}

// The ticket's lines as python3 writes them from the ticket's steps, width 40.
QStringList pythonTicket(const QString& arguments)
{
    // The script takes one JSON object as its argument. An empty "client" or "suppName" leaves
    // that line out altogether, while an empty date keeps its label with nothing after it. The
    // rule is 39 dashes for a width of 40.
    const QString script = QStringLiteral(R"(
import sys, json
a = json.loads(sys.argv[1])
w = 40
rule = '-' * (w - 1)
out = ['Repair # ' + a['no'], rule, 'DATE: ' + a['today'], rule,
       'Estimation: ' + a['price'], 'Date Entered: ' + a['entered'], 'Date Promised: ' + a['promised'],
       'Telephone: ' + a['phone']]
if a['client']:
    out.append('Client Name: ' + a['client'])
out += [rule, a['description'], rule]
if a['withSupplier']:
    out += ['Repaired By: ' + a['supp']]
    if a['suppName']:
        out.append('  ' + a['suppName'])
    out += ['Date Sent: ' + a['sent'], 'Date Received: ' + a['received'], rule, a['notes'], rule]
print('\n'.join(out))
)");
    QProcess python;
    // The arguments go to python3 as a list, with no shell between, so the quotes, spaces and
    // accents of the JSON need no escaping. The trim below takes off the line feed that print
    // adds, which would otherwise give an extra empty line.
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, arguments});
    python.waitForFinished();
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
}

// Stands in for the preview window: it takes ownership of the report handed over and keeps it, so
// a test can generate and export it after PrintRepair has returned. Print setup answers false and
// printing does nothing, so no dialog or printer gets involved.
struct KeepingPresenter : ReportPresenter {
    std::unique_ptr<Report> report;
    void preview(std::unique_ptr<Report> r) override { report = std::move(r); }
    bool printSetup(Report&) override { return false; }
    void print(Report&) override {}
};

}  // namespace

// Each test builds its own RepairFile or window over the one shared database, acts on it, and then
// checks the return value, the messages asked and the rows stored. Qt Test calls init() before
// each test function and again before each row of a _data table, so a test starts from emptied
// repair, client, supplier and tracker tables and must add the rows it needs.
class TstRepairFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void missingRepair();
    void loadShowsEverything();
    void estimation_data();
    void estimation();
    void newTelephoneMakesOneClient();
    void storeTwoClientFoundAgain();
    void numbering();
    void numberStoredMeanwhile();
    void failedSaveLeavesNothing_data();
    void failedSaveLeavesNothing();
    void deleting_data();
    void deleting();
    void pickup();
    void closing_data();
    void closing();
    void buttonsByState();
    void repairInfo();
    void badInput();
    void ticket_data();
    void ticket();
    void absentRepairPrintsNothing();
    void templatePreview();
    void windowShowsAndSaves();
    void toolBarShowsEveryButton_data();
    void toolBarShowsEveryButton();

private:
    // The callback stands for the sale screen's log-in: it gets the repair's number and answers
    // whether the pickup goes ahead. Left empty for the tests that do not post.
    std::unique_ptr<RepairFile> repair(std::function<bool(const QString&)> pickup = {});
    void addRepair(int number, int storeNo, QVariantMap values = {});
    // The default condition is true for every row, so leaving it out counts the whole table.
    QString count(const char* table, const QString& where = QStringLiteral("1=1")) const;
    QString lastRepairNo() const;
    void setRepDelete(bool on);

    // Opened once in initTestCase() and shared by the tests; init() brings its rows back to a
    // known state.
    ItemTest::ItemDatabase db;
    // Raised by the refresh notice of the repairs made here. It shows that a successful save tells
    // the other windows once and a failed save does not.
    int m_refreshes = 0;
};

// Prepares the database once for the whole run. The global variant has to agree with the variant 3
// that repair() puts in each context.
void TstRepairFile::initTestCase()
{
    ITEM_TEST_DATABASE(db, 3);
    ProgramVariant = 3;
}

// Restores the state the tests count on: the tables a repair touches are empty, the last number is
// 118, and the user, form and company settings have fixed values. The settings are globals, so a
// value left by one test would otherwise reach the next.
void TstRepairFile::init()
{
    db.clean();
    // The trigger goes before the rows do, so that a refusal set up for one test cannot stop the
    // inserts of the next. SQLite drops a trigger by its name alone, while PostgreSQL also wants
    // the table it is on, hence the optional ON part.
    for (const char* table : {KvelRep::TableName, KvelCus::TableName, KvelSup::TableName, KvelTrk::TableName}) {
        const QString name = QLatin1String(table);
        DbTest::run(*db.data->dbKvel, QStringLiteral("DROP TRIGGER IF EXISTS fail_%1%2").arg(name,
            DbTest::Engine == DatabaseEngine::SQLite ? QString() : QStringLiteral(" ON \"%1\"").arg(name)));
        db.data->dbKvel->emptyTable(name);
    }
    // These values show up again in the expected results: 118 makes 119 the first number proposed,
    // language 2 is given to new clients, and the tracker is switched on because many tests count
    // its rows.
    db.setDefaults({{KvelDef::UpdateTracker, true}, {KvelDef::LastRepairNo, 118}, {KvelDef::CusLanguage, 2}});
    // The company's record has to be open and current, as the tests on taxes edit it in place.
    db.data->CmpFile->open();
    db.data->CmpFile->first();
    m_refreshes = 0;
    Settings().userName = QStringLiteral("Administrator");
    // With no form chosen, PrintRepair goes to the receipt printer; templatePreview() sets a form
    // itself.
    Settings().repairForm.clear();
    CurrentUserName = QStringLiteral("Administrator");
    CompanyDisplayName = QStringLiteral("Corner Jewels");
}

// Builds the object under test as a window would, on the shared database. The notice captures this
// test object, which outlives the repair returned.
std::unique_ptr<RepairFile> TstRepairFile::repair(std::function<bool(const QString&)> pickup)
{
    return std::make_unique<RepairFile>(*db.data, RepairContext {.variant = 3,
                                                                 .refreshNotice = [this] { ++m_refreshes; },
                                                                 .startPickup = std::move(pickup)});
}

// Writes the row straight into the table, past RepairFile: no check of the number, no tracker
// entry and no change to "LastRepairNo". That lets a test play another workstation or an older
// repair. The number and store are inserted last, so they win over the same keys in the values
// given.
void TstRepairFile::addRepair(int number, int storeNo, QVariantMap values)
{
    values.insert(KvelRep::RepairNo, number);
    values.insert(KvelRep::RepairStr, QString::number(number));
    values.insert(KvelRep::StoreNo, storeNo);
    db.add(KvelRep::TableName, values);
}

// Answers as text, because db.one gives its result as text; compare it with "1", not with 1. The
// condition goes into the SQL as it stands, so column names need their double quotes and values
// their single ones.
QString TstRepairFile::count(const char* table, const QString& where) const
{
    return db.one(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(db.from(table), where));
}

// Queried anew at each call, so it shows what is stored rather than what an open table still holds
// in memory.
QString TstRepairFile::lastRepairNo() const
{
    return db.one(QStringLiteral("SELECT \"LastRepairNo\" FROM %1").arg(db.from(KvelDef::TableName)));
}

// Changes the right in the first user's record and posts it, so it is stored and outlasts the
// repair that reads it. A test that takes the right away gives it back at its end.
void TstRepairFile::setRepDelete(bool on)
{
    Table& users = *db.data->UsrFile;
    users.first();
    users.edit();
    users.setValue(QStringLiteral("RepDelete"), on);
    users.post();
}

void TstRepairFile::missingRepair()
{
    ScriptedDialogAnswerer user;
    // The answer is queued before the call, since the message is shown and answered while
    // LoadRepair is still running.
    user.press(u'O');
    auto r = repair();
    QVERIFY(!r->LoadRepair(QStringLiteral("999"), 0));
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).text, QStringLiteral("Can not locate the Repair."));
    // A failed load must not lock the number, or the user could not type another one.
    QVERIFY(!r->numberLocked);
}

// Loads a completed repair of store 2 and checks that the one call fills the repair, the client
// found by telephone, the supplier found by code, the taxes and the state of the buttons.
void TstRepairFile::loadShowsEverything()
{
    db.add(KvelSup::TableName, {{KvelSup::Code, "ACME"}, {KvelSup::Name, "Acme Repairs"}, {KvelSup::City, "Laval"},
                                {KvelSup::Notes, "Send by courier"}});
    // The client is in store 2 like the repair, since a client is looked up within the repair's
    // store.
    db.add(KvelCus::TableName, {{KvelCus::Telephone1, "5145551234"}, {KvelCus::StoreNo, 2}, {KvelCus::Name, "Hélène Roy"},
                                {KvelCus::Language, 2}});
    addRepair(40, 2, {{KvelRep::Telephone, "5145551234"}, {KvelRep::SuppCode, "ACME"},
                      {KvelRep::Description, "Ring resize"}, {KvelRep::Price, QVariant::fromValue(money("100.00"))},
                      {KvelRep::GSTTaxable, true}, {KvelRep::PSTTaxable, true},
                      {KvelRep::DatePromised, QDate(2026, 12, 24)}, {KvelRep::Completed, true},
                      {KvelRep::ReceiptNo, 77.0}, {KvelRep::UserName, "Clerk"}});
    db.setDefaults({{KvelDef::LastRepairNo, 118}});
    // Rates of 5 and 9.975 per cent, with the provincial tax not charged on the federal one. On
    // 100.00 that gives 5.00 and 9.975, rounded to 9.98, so the total is 114.98.
    db.data->CmpFile->edit();
    db.data->CmpFile->setValue(QStringLiteral("FedTaxRate"), 5.0);
    db.data->CmpFile->setValue(QStringLiteral("ProvTaxRate"), 9.975);
    db.data->CmpFile->setValue(QStringLiteral("GSTPSTTaxable"), false);
    db.data->CmpFile->post();

    auto r = repair();
    QVERIFY(r->LoadRepair(QStringLiteral("40"), 2));
    QVERIFY(r->numberLocked);
    QCOMPARE(r->caption(), QStringLiteral("Repair No 40"));
    QCOMPARE(r->values.description, QStringLiteral("Ring resize"));
    QCOMPARE(r->values.salesPerson, QStringLiteral("Clerk"));
    QCOMPARE(r->values.datePromised, QDate(2026, 12, 24));
    // The receipt number is stored as a floating-point value and has to be shown without decimals.
    QCOMPARE(r->values.transNo, QStringLiteral("77"));
    QVERIFY(r->client.onFile);
    QCOMPARE(r->client.name, QStringLiteral("Hélène Roy"));
    QCOMPARE(r->supplier.name, QStringLiteral("Acme Repairs"));
    QCOMPARE(r->supplier.city, QStringLiteral("Laval"));
    QCOMPARE(r->totalGst, money("5.00"));
    QCOMPARE(r->totalPst, money("9.98"));
    QCOMPARE(r->orderTotal, money("114.98"));
    // A completed repair offers its sale and no longer the pickup; buttonsByState() has the other
    // states.
    QVERIFY(r->showSaleTransaction());
    QVERIFY(!r->showPost());
    // Filling the fields is not a change by the user. Were the flag raised here, closing an
    // untouched repair would ask whether to save it.
    QVERIFY(!r->modified);
}

// A typed "Estimation Total" scales the estimation (a nominal 1000.00 when it is 0); the total shown
// is then computed again from the new estimation. Expected values by python3's decimal.
void TstRepairFile::estimation_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<bool>("gst");
    QTest::addColumn<bool>("pst");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");  // price|gst|pst|total
    // From a zero estimation: 1000.00 with taxes of 50.00 and 99.75 makes 1149.75. The typed
    // 114.98 divided by that is about 0.100004, which scales 1000.00 to 100.00, and the taxes 5.00
    // and 9.98 bring it back to 114.98.
    QTest::newRow("both taxes, 114.98") << "0" << true << true << "114.98" << "100.00|5.00|9.98|114.98";
    // Here 40.00 with 2.00 and 3.99 makes 45.99. 114.98 over 45.99 is about 2.5001, and 40.00
    // times that rounds to 100.00, the same result from another starting point.
    QTest::newRow("from an estimation") << "40.00" << true << true << "114.98" << "100.00|5.00|9.98|114.98";
    QTest::newRow("GST alone") << "10.00" << true << false << "52.50" << "50.00|2.50|0.00|52.50";
    QTest::newRow("no tax") << "0" << false << false << "75.25" << "75.25|0.00|0.00|75.25";
    // The total shown may differ from the one typed. 10.00 over 1149.75 scales 1000.00 to 8.70,
    // whose taxes are 0.44 and 0.87, so the estimation becomes 10.00 - 0.44 - 0.87 = 8.69. The
    // taxes of 8.69 are 0.43 and 0.87, and the total comes to 9.99.
    QTest::newRow("a cent off by rounding") << "0" << true << true << "10.00" << "8.69|0.43|0.87|9.99";
}

// Puts a typed total through EstimationTotalExit and compares the four amounts with the row's
// text, then has Python work out the estimation independently.
void TstRepairFile::estimation()
{
    QFETCH(QString, price);
    QFETCH(bool, gst);
    QFETCH(bool, pst);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    // The rates are set here because the expected amounts of each row depend on them.
    db.data->CmpFile->edit();
    db.data->CmpFile->setValue(QStringLiteral("FedTaxRate"), 5.0);
    db.data->CmpFile->setValue(QStringLiteral("ProvTaxRate"), 9.975);
    db.data->CmpFile->setValue(QStringLiteral("GSTPSTTaxable"), false);
    db.data->CmpFile->post();
    auto r = repair();
    r->NewRepair(0);
    r->values.price = *Currency::parse(price);
    r->values.gstTaxable = gst;
    r->values.pstTaxable = pst;
    // The fields above were assigned directly, so the taxes and total are brought into step before
    // the typed total is applied to them.
    r->Recalculate();
    r->EstimationTotalExit(*Currency::parse(typed));
    // The raw value counts ten-thousandths: 1149800 becomes "114.98". Two fixed decimals keep
    // "0.00" from turning into "0".
    const auto text = [](Currency c) { return QString::number(double(c.raw()) / 10000.0, 'f', 2); };
    QCOMPARE(QStringList({text(r->values.price), text(r->totalGst), text(r->totalPst), text(r->orderTotal)}).join('|'),
             expected);
    QVERIFY(r->modified);

    // The oracle agrees on the estimation: typed minus the two taxes of the scaled amount.
    QProcess python;
    // Decimal with ROUND_HALF_UP takes 0.435 to 0.44; binary floating point could fall on either
    // side of the half. The script follows the same steps, including the nominal 1000.00 for a
    // zero price.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("from decimal import Decimal as D, ROUND_HALF_UP as U\n"
                                 "p=D('%1'); t=D('%2'); g=%3; s=%4\n"
                                 "base = p if p else D('1000.00')\n"
                                 "tx = lambda b: ((b*D('0.05')).quantize(D('0.01'),U) if g else D(0), (b*D('0.09975')).quantize(D('0.01'),U) if s else D(0))\n"
                                 "g0, s0 = tx(base)\n"
                                 "f = t/(base+g0+s0)\n"
                                 "b = (base*f).quantize(D('0.01'),U)\n"
                                 "g1, s1 = tx(b)\n"
                                 "print(t-g1-s1)")
                      .arg(price, typed, gst ? "True" : "False", pst ? "True" : "False")});
    python.waitForFinished();
    // The script prints just the estimation, so it is compared with the first of the four parts.
    QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), expected.section('|', 0, 0));
}

// Follows a new telephone through two saves: the first must store the repair, the client, the last
// number and both tracker entries together, the second must change the repair and leave the client
// alone.
void TstRepairFile::newTelephoneMakesOneClient()
{
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto r = repair();
    r->NewRepair(0);
    QCOMPARE(r->client.language, 2);  // the defaults record's "CusLanguage"
    // 120 skips the proposed 119, which shows that "LastRepairNo" follows the number saved and
    // does not merely go up by one.
    r->values.repairNo = QStringLiteral("120");
    r->values.telephone = QStringLiteral("5145551234");
    // Does what leaving the telephone box does: it looks for the client. With none on file the
    // client fields stay open for typing and Save makes the client from them.
    r->TelephoneExit();
    QVERIFY(!r->client.onFile);
    r->client.name = QStringLiteral("Jean Tremblay");
    r->values.description = QStringLiteral("Watch strap");
    QVERIFY(r->Save());
    QCOMPARE(user.requests().last().text, QStringLiteral("Repair successfuly saved."));
    QCOMPARE(lastRepairNo(), QStringLiteral("120"));
    QCOMPARE(db.one(QStringLiteral("SELECT \"RepairStr\", \"Description\", \"UserName\" FROM %1")
                        .arg(db.from(KvelRep::TableName))),
             QStringLiteral("120|Watch strap|Administrator"));
    // The client takes over the repair's telephone and store, and the language that came from the
    // defaults.
    QCOMPARE(db.one(QStringLiteral("SELECT \"Name\", \"Telephone1\", \"StoreNo\", \"Language\" FROM %1")
                        .arg(db.from(KvelCus::TableName))),
             QStringLiteral("Jean Tremblay|5145551234|0|2"));
    // The tracker has one entry for the new repair, under its number, and one for the new client,
    // under the telephone. A later change of the repair is written as 702 and a deletion as 703.
    QCOMPARE(count(KvelTrk::TableName, QStringLiteral("\"Code\" = 701 AND \"Reference\" = '120'")), QStringLiteral("1"));
    QCOMPARE(count(KvelTrk::TableName, QStringLiteral("\"Code\" = 201 AND \"Reference\" = '5145551234'")),
             QStringLiteral("1"));
    // Once stored, the number identifies the row and can no longer be edited.
    QVERIFY(r->numberLocked);
    QVERIFY(r->client.onFile);
    QCOMPARE(r->caption(), QStringLiteral("Repair No 120"));
    QCOMPARE(m_refreshes, 1);

    // Saved again: changed, no second client.
    r->values.description = QStringLiteral("Watch strap and battery");
    // Assigning to the values does not raise the flag by itself, so it is set by hand; the last
    // check shows that Save lowers it again.
    r->modified = true;
    QVERIFY(r->Save());
    QCOMPARE(count(KvelCus::TableName), QStringLiteral("1"));
    QCOMPARE(count(KvelTrk::TableName, QStringLiteral("\"Code\" = 702")), QStringLiteral("1"));
    QCOMPARE(count(KvelRep::TableName), QStringLiteral("1"));
    QVERIFY(!r->modified);
}

// A store-2 repair with a new telephone: its client is made in the repair's store, so the next save
// finds it instead of adding it again (which the unique telephone key would refuse).
void TstRepairFile::storeTwoClientFoundAgain()
{
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto r = repair();
    // The argument is the store the repair belongs to, and so the store its client is made in.
    r->NewRepair(2);
    r->values.repairNo = QStringLiteral("5");
    r->values.telephone = QStringLiteral("4505550000");
    QVERIFY(r->Save());
    r->values.description = QStringLiteral("again");
    QVERIFY(r->Save());
    // One query checks both halves: a single client exists, and it is in store 2. A second client,
    // or one made in store 0, would change the text.
    QCOMPARE(db.one(QStringLiteral("SELECT COUNT(*), MIN(\"StoreNo\") FROM %1").arg(db.from(KvelCus::TableName))),
             QStringLiteral("1|2"));
}

// The next free number is the first one after "LastRepairNo" not yet used in the repair's store.
// Starting from 118, it passes 119 and 120 and stops at 121.
void TstRepairFile::numbering()
{
    addRepair(119, 0);
    addRepair(120, 0);
    addRepair(121, 1);  // another store's number does not count
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto r = repair();
    r->NewRepair(0);
    QCOMPARE(r->nextFreeRepairNo(), QStringLiteral("121"));
    r->values.repairNo = QStringLiteral("119");
    // A number already used is refused and replaced by the next free one, so the user is left with
    // a number that can be saved.
    QVERIFY(!r->RepairNoExit());
    QCOMPARE(user.requests().last().text, QStringLiteral("Repair No Exist."));
    QCOMPARE(r->values.repairNo, QStringLiteral("121"));
    // A free number beyond the next one is accepted as typed; gaps are allowed.
    r->values.repairNo = QStringLiteral("300");
    QVERIFY(r->RepairNoExit());
    QCOMPARE(r->values.repairNo, QStringLiteral("300"));

    // A blank number takes the next free one at the save.
    r->values.repairNo.clear();
    // The 300 accepted above was not saved, so it has no effect on the numbering: the save takes
    // 121 and records it as the last one.
    QVERIFY(r->Save());
    QCOMPARE(r->values.repairNo, QStringLiteral("121"));
    QCOMPARE(lastRepairNo(), QStringLiteral("121"));
}

// The number passed its check, then another workstation stored that repair: the save writes nothing,
// says so and proposes the next free number.
void TstRepairFile::numberStoredMeanwhile()
{
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto r = repair();
    r->NewRepair(0);
    r->values.repairNo = QStringLiteral("130");
    // The check passes because nothing is stored under 130 yet. It reserves nothing, so Save has
    // to look again.
    QVERIFY(r->RepairNoExit());
    // Plays the other workstation. It has to come after the check and before the save, or the
    // earlier refusal would be tested instead.
    addRepair(130, 0, {{KvelRep::Description, "theirs"}});
    r->values.description = QStringLiteral("mine");
    r->modified = true;
    QVERIFY(!r->Save());
    QCOMPARE(user.requests().last().text, QStringLiteral("Repair No Exist."));
    // The proposal counts from the stored 118, which this save left untouched, so it is 119 and
    // not 131.
    QCOMPARE(r->values.repairNo, QStringLiteral("119"));
    QCOMPARE(db.one(QStringLiteral("SELECT \"Description\" FROM %1").arg(db.from(KvelRep::TableName))),
             QStringLiteral("theirs"));
    QCOMPARE(lastRepairNo(), QStringLiteral("118"));
    // No tracker entry and no new last number: the refusal leaves the database as the other
    // workstation left it.
    QCOMPARE(count(KvelTrk::TableName), QStringLiteral("0"));
    // The typing is still unsaved and the number still open, so the user can save again under the
    // number proposed.
    QVERIFY(r->modified);
    QVERIFY(!r->numberLocked);
}

// One row for each table that a save inserts into. The failure comes at a different point of the
// save each time, and whatever was written before it has to be undone.
void TstRepairFile::failedSaveLeavesNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("the repair") << KvelRep::TableName;
    QTest::newRow("the client") << KvelCus::TableName;
    QTest::newRow("the tracker") << KvelTrk::TableName;
}

// Makes inserts into one table fail, then checks that the save is all or nothing in the database
// and that the window's values are kept for another try.
void TstRepairFile::failedSaveLeavesNothing()
{
    QFETCH(QString, table);
    db.failInserts(qPrintable(table));
    // The checks leave the function when they fail, so the guard, not a last statement, takes the
    // refusal away.
    const auto stop = qScopeGuard([&] { db.stopFailing(qPrintable(table)); });
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto r = repair();
    r->NewRepair(0);
    r->values.repairNo = QStringLiteral("120");
    // A telephone not on file makes the save add a client as well, so that all three tables are
    // involved.
    r->values.telephone = QStringLiteral("5145559999");
    r->client.name = QStringLiteral("New Client");
    r->values.description = QStringLiteral("typed");
    r->modified = true;
    QVERIFY(!r->Save());
    // The message has two parts: the engine's own reason, here "disc full", and the closing
    // sentence that tells the user the outcome.
    QVERIFY(user.requests().last().text.endsWith(QStringLiteral("Repair is not saved.")));
    QVERIFY(user.requests().last().text.contains(QStringLiteral("disc full")));
    QCOMPARE(count(KvelRep::TableName), QStringLiteral("0"));
    QCOMPARE(count(KvelCus::TableName), QStringLiteral("0"));
    QCOMPARE(count(KvelTrk::TableName), QStringLiteral("0"));
    // The last number is an update, not an insert, so it needs its own check: it must be rolled
    // back with the rest, or 120 would be skipped though nothing was saved under it.
    QCOMPARE(lastRepairNo(), QStringLiteral("118"));
    // The repair still counts as changed and unnumbered, with the typed text in place. Lowering
    // the flag here would let the window close without a question and lose the typing.
    QVERIFY(r->modified);
    QVERIFY(!r->numberLocked);
    QCOMPARE(r->values.description, QStringLiteral("typed"));
    QCOMPARE(r->client.name, QStringLiteral("New Client"));
    // Other windows have nothing new to show, so they are not told.
    QCOMPARE(m_refreshes, 0);
}

void TstRepairFile::deleting_data()
{
    QTest::addColumn<bool>("right");
    QTest::addColumn<QChar>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("Yes") << true << QChar(u'Y') << true;
    QTest::newRow("No") << true << QChar(u'N') << false;
    // The question is asked without the right too, and the refusal comes after the Yes. The repair
    // must still be there afterwards.
    QTest::newRow("Yes without the right") << false << QChar(u'Y') << false;
}

// Deletes a stored repair under each pairing of right and answer, and checks that the row and the
// tracker agree: either the row is gone and one 703 entry exists, or the row remains and there is
// none.
void TstRepairFile::deleting()
{
    QFETCH(bool, right);
    QFETCH(QChar, answer);
    QFETCH(bool, deleted);
    addRepair(50, 0);
    // Set before the repair is made and loaded, so that it sees the right under test.
    setRepDelete(right);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    user.press(answer);
    auto r = repair();
    QVERIFY(r->LoadRepair(QStringLiteral("50"), 0));
    QCOMPARE(r->mayDelete(), right);
    QCOMPARE(r->Delete(), deleted);
    // The question is the first request; messages that follow it are acknowledged by themselves,
    // so the queued answer belongs to the question.
    QCOMPARE(user.requests().at(0).text, QStringLiteral("Are you sure to delete?"));
    if (!right && answer == u'Y')
        QCOMPARE(user.requests().last().text, QStringLiteral("You do NOT have permission to delete."));
    QCOMPARE(count(KvelRep::TableName), deleted ? QStringLiteral("0") : QStringLiteral("1"));
    QCOMPARE(count(KvelTrk::TableName, QStringLiteral("\"Code\" = 703 AND \"Reference\" = '50'")),
             deleted ? QStringLiteral("1") : QStringLiteral("0"));
    setRepDelete(true);
}

// Posting saves first and then asks the callback for the pickup, and succeeds if both do. The test
// takes one repair through a refused log-in, an accepted one and a failing save.
void TstRepairFile::pickup()
{
    addRepair(60, 0, {{KvelRep::Description, "old"}});
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QStringList asked;
    bool accept = false;
    // Both variables are captured by reference, so the answer can be changed between calls and the
    // numbers asked for are gathered.
    auto r = repair([&](const QString& number) {
        asked << number;
        return accept;
    });
    QVERIFY(r->LoadRepair(QStringLiteral("60"), 0));
    r->values.description = QStringLiteral("refused log-in");
    r->modified = true;
    // A refused log-in makes Post answer false, yet the save made before it stays.
    QVERIFY(!r->Post());
    // Saved quietly, left open.
    QCOMPARE(db.one(QStringLiteral("SELECT \"Description\" FROM %1").arg(db.from(KvelRep::TableName))),
             QStringLiteral("refused log-in"));
    // No "successfuly saved" message on the way to the sale, as the user did not ask for a save.
    QCOMPARE(user.requests().size(), 0);
    accept = true;
    QVERIFY(r->Post());
    // The callback got the repair's number at both calls, the refused one and the accepted one.
    QCOMPARE(asked, QStringList({"60", "60"}));

    // A failing save opens no sale screen.
    db.failInserts(KvelTrk::TableName);
    const auto stop = qScopeGuard([&] { db.stopFailing(KvelTrk::TableName); });
    // Raises the flag so that there is something to save and the failing tracker comes into play.
    r->modified = true;
    QVERIFY(!r->Post());
    // Still the two earlier calls: the sale must not start for a repair whose changes are not
    // stored.
    QCOMPARE(asked.size(), 2);
    QVERIFY(user.requests().last().text.endsWith(QStringLiteral("Repair is not saved.")));
}

// The stored column is the description found in the table after the question, and shows whether
// the save took place.
void TstRepairFile::closing_data()
{
    QTest::addColumn<QChar>("answer");
    QTest::addColumn<bool>("failing");
    QTest::addColumn<bool>("mayClose");
    QTest::addColumn<QString>("stored");
    QTest::newRow("Yes saves") << QChar(u'Y') << false << true << "changed";
    QTest::newRow("No closes unsaved") << QChar(u'N') << false << true << "old";
    // If the save asked for fails, the window must stay open, or the changes would be lost.
    QTest::newRow("Yes with a failing save stays open") << QChar(u'Y') << true << false << "old";
}

// Checks the question before closing with each answer, then what FormClose leaves behind for the
// till.
void TstRepairFile::closing()
{
    QFETCH(QChar, answer);
    QFETCH(bool, failing);
    QFETCH(bool, mayClose);
    QFETCH(QString, stored);
    addRepair(70, 0, {{KvelRep::Description, "old"}});
    if (failing)
        db.failInserts(KvelTrk::TableName);
    // The guard tests the flag again, so it undoes the failure just for the row that set it up.
    const auto stop = qScopeGuard([&] {
        if (failing)
            db.stopFailing(KvelTrk::TableName);
    });
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    user.press(answer);
    auto r = repair();
    QVERIFY(r->LoadRepair(QStringLiteral("70"), 0));
    QVERIFY(r->CloseQuery());  // unchanged: nothing asked
    QCOMPARE(user.requests().size(), 0);
    r->values.description = QStringLiteral("changed");
    r->modified = true;
    QCOMPARE(r->CloseQuery(), mayClose);
    QCOMPARE(user.requests().at(0).text, QStringLiteral("Repair has not been saved.;Do you wish to Save?"));
    QCOMPARE(db.one(QStringLiteral("SELECT \"Description\" FROM %1").arg(db.from(KvelRep::TableName))), stored);

    // The window's closing hands the till back.
    Settings().userName = QStringLiteral("Clerk");
    // The name was changed to a clerk's above. Closing puts back the name that init() gave as the
    // current user, and the user table stands on that user's record again.
    r->FormClose();
    QCOMPARE(Settings().userName, QStringLiteral("Administrator"));
    QCOMPARE(db.data->UsrFile->value(QStringLiteral("UserName")).toString(), QStringLiteral("Administrator"));
}

// An open repair can be posted, a completed one shows its sale, a cancelled one offers neither.
// One object loads all three in turn, so a state left over from the repair before would show.
void TstRepairFile::buttonsByState()
{
    addRepair(80, 0);
    addRepair(81, 0, {{KvelRep::Completed, true}});
    addRepair(82, 0, {{KvelRep::Cancelled, true}});
    auto r = repair();
    const struct {
        const char* number;
        bool sale, post;
    } cases[] = {{"80", false, true}, {"81", true, false}, {"82", false, false}};
    for (const auto& c : cases) {
        QVERIFY(r->LoadRepair(QString::fromLatin1(c.number), 0));
        QCOMPARE(r->showSaleTransaction(), c.sale);
        QCOMPARE(r->showPost(), c.post);
    }
}

// Checks the values a template gets by index. The supplier's block at 11 joins name, address,
// city, telephone and e-mail, with a carriage return and line feed after the name and the stored
// digits 4505551111 shown as (450) 555-1111.
void TstRepairFile::repairInfo()
{
    db.add(KvelSup::TableName, {{KvelSup::Code, "ACME"}, {KvelSup::Name, "Acme Repairs"}, {KvelSup::Address1, "1 Dock Road"},
                                {KvelSup::City, "Laval"}, {KvelSup::Telephone1, "4505551111"},
                                {KvelSup::Email, "acme@example.com"}, {KvelSup::Notes, "Send by courier"}});
    addRepair(90, 0, {{KvelRep::SuppCode, "ACME"}});
    auto r = repair();
    QVERIFY(r->LoadRepair(QStringLiteral("90"), 0));
    // Set directly, as this repair has no telephone to find a client by.
    r->client.name = QStringLiteral("Hélène Roy");
    QCOMPARE(r->RepairInfo(0), QStringLiteral("Corner Jewels"));
    QCOMPARE(r->RepairInfo(1), QStringLiteral("Hélène Roy"));
    QCOMPARE(r->RepairInfo(11), QStringLiteral("Acme Repairs\r\n1 Dock Road  Laval   (450) 555-1111 acme@example.com"));
    QCOMPARE(r->RepairInfo(19), QStringLiteral("Send by courier"));
    // An index with nothing to show here gives an empty string, not an error.
    QCOMPARE(r->RepairInfo(5), QString());
    // The supplier cleared: every supplier field empty.
    r->values.suppCode.clear();
    // Clearing the code leaves the supplier's details as they were; ShowSupplier reads them again
    // from the code and empties them.
    r->ShowSupplier();
    QCOMPARE(r->RepairInfo(11), QString());
    QCOMPARE(r->RepairInfo(19), QString());
    // The search text is in lower case while the code and the name begin with a capital, so the
    // match ignores case.
    QCOMPARE(r->supplierPage(QStringLiteral("a"), 10).value(0).second, QStringLiteral("Acme Repairs"));
}

// Covers the two readers of typed text. On bad input they show a message, answer false and leave
// the variable as it was; on good input they replace its value.
void TstRepairFile::badInput()
{
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QDate date(2026, 1, 2);
    QVERIFY(!RepairFile::ReadTypedDate(QStringLiteral("31/31/2026"), date));
    QCOMPARE(date, QDate(2026, 1, 2));
    QCOMPARE(user.requests().last().text, QStringLiteral("'31/31/2026' is not a valid date"));
    // An empty box is valid input and means no date, so the call succeeds and the date becomes
    // null.
    QVERIFY(RepairFile::ReadTypedDate(QString(), date));
    QVERIFY(!date.isValid());
    // The month comes first: 12/24/2026 is the 24th of December.
    QVERIFY(RepairFile::ReadTypedDate(QStringLiteral("12/24/2026"), date));
    QCOMPARE(date, QDate(2026, 12, 24));
    Currency amount = money("5.00");
    QVERIFY(!RepairFile::ReadTypedMoney(QStringLiteral("12,5x"), amount));
    QCOMPARE(amount, money("5.00"));
    QCOMPARE(user.requests().last().text, QStringLiteral("'12,5x' is not a valid currency value"));
    // The dollar sign and the thousands comma are accepted, so a value the window has formatted
    // itself can be read back.
    QVERIFY(RepairFile::ReadTypedMoney(QStringLiteral("$1,234.50"), amount));
    QCOMPARE(amount, money("1234.50"));
}

// The rows turn the optional parts on and off: the client's line, the supplier's section and the
// four dates.
void TstRepairFile::ticket_data()
{
    QTest::addColumn<bool>("withClient");
    QTest::addColumn<bool>("withSupplier");
    QTest::addColumn<bool>("dates");
    QTest::newRow("with supplier and client") << true << true << true;
    QTest::newRow("no client, dates unset") << false << true << false;
    QTest::newRow("without the supplier section") << true << false << true;
}

// Prints a stored repair into memory and compares the whole ticket, line by line, with the one
// Python builds from the same data. The accented texts check the CP850 encoding on the way.
void TstRepairFile::ticket()
{
    QFETCH(bool, withClient);
    QFETCH(bool, withSupplier);
    QFETCH(bool, dates);
    db.add(KvelSup::TableName, {{KvelSup::Code, "ACME"}, {KvelSup::Name, "Acme Réparations"}});
    if (withClient)
        db.add(KvelCus::TableName, {{KvelCus::Telephone1, "5145551234"}, {KvelCus::Name, "Hélène Roy"}});
    // The telephone is on the repair itself, so the ticket prints it even in the row without a
    // client. The six-digit price brings in the thousands comma.
    QVariantMap values {{KvelRep::Telephone, "5145551234"}, {KvelRep::SuppCode, "ACME"},
                        {KvelRep::Description, "Bague à ajuster"}, {KvelRep::Price, QVariant::fromValue(money("123456.00"))},
                        {KvelRep::SuppNotes, "Envoyer par courrier"}};
    if (dates) {
        // The date entered is stored with a time, the other dates without one; the ticket shows
        // them all as plain dates.
        values.insert(KvelRep::DateEntered, QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
        values.insert(KvelRep::DatePromised, QDate(2026, 12, 24));
        values.insert(KvelRep::DateSent, QDate(2026, 12, 2));
        values.insert(KvelRep::DateReceived, QDate(2026, 12, 20));
    }
    addRepair(120, 0, values);

    MemoryPrinterLog jobs;
    TRAWPrinter prn;
    // Jobs go into the log instead of to a device. The log is declared before the printer and so
    // outlives it.
    prn.setTransportFactory(MemoryTransport::factory(jobs));
    RawPrintSettings settings;
    ReceiptPrinter printer(prn, settings);
    // The ticket is read from the database by number and store, not from an open repair window, so
    // what it prints has to be stored first.
    PrintRepairTicket(printer, 40, *db.data->dbKvel, QStringLiteral("120"), QStringLiteral("0"), withSupplier);
    QCOMPARE(jobs.jobs.size(), 1);
    QCOMPARE(jobs.jobs.first().title, QStringLiteral("KVEL Repair Details"));
    QStringList lines = ticketLines(jobs.jobs.first().bytes);
    // The number is the double-width line, centred on the paper.
    const int start = lines.indexOf(QRegularExpression(QStringLiteral("^ *Repair # .*")));
    QVERIFY2(start >= 0, qPrintable(lines.join(QLatin1Char('|'))));
    lines = lines.mid(start);
    // Python writes the first line without the centring blanks, so they are taken off here as
    // well.
    lines.first() = lines.first().trimmed();
    // Blank lines at the end just feed the paper and are not part of the comparison.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    // Today's date is formatted with the program's own short format, so that both sides write it
    // alike.
    const QString today = DateText::format(FormatSettings().shortDateFormat, DateTimeConv::now());
    const QString arguments = QStringLiteral(R"({"no": "120", "today": "%1", "price": "$123,456.00",
        "entered": "%2", "promised": "%3", "phone": "(514) 555-1234", "client": "%4", "description": "Bague à ajuster",
        "withSupplier": %5, "supp": "ACME", "suppName": "Acme Réparations", "sent": "%6", "received": "%7",
        "notes": "Envoyer par courrier"})")
                                  .arg(today, dates ? "12/1/2026" : "", dates ? "12/24/2026" : "",
                                       withClient ? "Hélène Roy" : "", withSupplier ? "true" : "false",
                                       dates ? "12/2/2026" : "", dates ? "12/20/2026" : "");
    QCOMPARE(lines, pythonTicket(arguments));
}

// For a number that is not stored no job may be started at all, or the printer would feed or cut
// an empty ticket.
void TstRepairFile::absentRepairPrintsNothing()
{
    MemoryPrinterLog jobs;
    TRAWPrinter prn;
    prn.setTransportFactory(MemoryTransport::factory(jobs));
    RawPrintSettings settings;
    ReceiptPrinter printer(prn, settings);
    PrintRepairTicket(printer, 40, *db.data->dbKvel, QStringLiteral("404"), QStringLiteral("0"), true);
    QVERIFY(jobs.jobs.isEmpty());
}

// "Print Repair" with a "Repair Form": the sample template in the preview, named for the repair, its
// REPAIRINFO answered by the window; without the file, the message.
void TstRepairFile::templatePreview()
{
    db.add(KvelSup::TableName, {{KvelSup::Code, "ACME"}, {KvelSup::Name, "Acme Repairs"}, {KvelSup::Notes, "Send by courier"}});
    addRepair(17, 0, {{KvelRep::SuppCode, "ACME"}, {KvelRep::Description, "Clasp to solder"}, {KvelRep::Telephone, "5145551234"}});
    db.add(KvelCus::TableName, {{KvelCus::Telephone1, "5145551234"}, {KvelCus::Name, "Hélène Roy"}});
    QTemporaryDir folder;
    // The sample is copied to a folder that removes itself, which also takes the exported PDF.
    QVERIFY(QFile::copy(TestTools::sourcePath("/sales/receipts/samples/Repair.fr3"), folder.filePath("Repair.fr3")));
    KeepingPresenter presenter;
    // The presenter is global and this one lives on the stack, so the earlier one has to be put
    // back however the test ends.
    ReportPresenter* before = SetReportPresenter(&presenter);
    const auto restore = qScopeGuard([&] { SetReportPresenter(before); });

    auto r = repair();
    QVERIFY(r->LoadRepair(QStringLiteral("17"), 0));
    MemoryPrinterLog jobs;
    TRAWPrinter prn;
    prn.setTransportFactory(MemoryTransport::factory(jobs));
    RawPrintSettings settings;
    ReceiptPrinter printer(prn, settings);
    // The setting holds the bare name; the file in the folder is Repair.fr3.
    Settings().repairForm = QStringLiteral("Repair");
    // The folder is passed with its closing slash, as the file's name is put straight behind it.
    QVERIFY(r->PrintRepair(folder.path() + QLatin1Char('/'), printer, 40));
    // With a form chosen the report goes to the preview, and the receipt printer must stay silent.
    QVERIFY(jobs.jobs.isEmpty());
    QVERIFY(presenter.report);
    QCOMPARE(presenter.report->title(), QStringLiteral("Repair No 17"));
    // Keeping the report did not lay it out: its pages are made here, and the export needs them.
    presenter.report->generate();
    const QString pdf = folder.filePath("repair.pdf");
    ExportPdf(*presenter.report->document(), pdf);
    QProcess text;
    // The dash sends the text to standard output, where the test reads it. Checking the finished
    // PDF covers the whole way from the window's values through the template to the page.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished());
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* expected : {"Corner Jewels", "Repair No 17", "Hélène Roy", "Clasp to solder", "Acme Repairs",
                                 "Send by courier"})
        QVERIFY2(shown.contains(QString::fromUtf8(expected)), expected);

    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    Settings().repairForm = QStringLiteral("Nowhere");
    // A form that cannot be found is an error with a message; it does not fall back to the ticket.
    QVERIFY(!r->PrintRepair(folder.path() + QLatin1Char('/'), printer, 40));
    QCOMPARE(user.requests().last().text, QStringLiteral("Specified Repair Form Not Available - Nowhere"));
    Settings().repairForm.clear();
    // With the setting empty the same call prints the ticket, the first job to reach the log.
    QVERIFY(r->PrintRepair(folder.path() + QLatin1Char('/'), printer, 40));
    QCOMPARE(jobs.jobs.size(), 1);
}

// The window over the rules: a loaded repair shows its fields, a typed total recomputes the estimation,
// a bad date is refused with the typing kept, and the save stores what the boxes hold.
void TstRepairFile::windowShowsAndSaves()
{
    // The rates behind the amounts below: a typed 114.98 has to come back as 100.00 with 9.98 of
    // provincial tax.
    db.data->CmpFile->edit();
    db.data->CmpFile->setValue(QStringLiteral("FedTaxRate"), 5.0);
    db.data->CmpFile->setValue(QStringLiteral("ProvTaxRate"), 9.975);
    db.data->CmpFile->setValue(QStringLiteral("GSTPSTTaxable"), false);
    db.data->CmpFile->post();
    addRepair(33, 2, {{KvelRep::Description, "Chain"}, {KvelRep::GSTTaxable, true}, {KvelRep::PSTTaxable, true},
                      {KvelRep::Telephone, "5145551234"}});
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    TfrmRepair form(*db.data, RepairContext {.variant = 3, .refreshNotice = [this] { ++m_refreshes; }});
    QVERIFY(form.LoadRepair(QStringLiteral("33"), 2));
    QCOMPARE(form.windowTitle(), QStringLiteral("Repair No 33"));
    QVERIFY(form.repairNoEdit()->isReadOnly());
    QCOMPARE(form.storeNoEdit()->text(), QStringLiteral("2"));
    // The window has not been shown, so isVisible() would be false for its widgets whatever their
    // state; isHidden() tells whether the label itself was hidden. Actions keep a visibility of
    // their own, so isVisible() works for them.
    QVERIFY(!form.storeNoLabel()->isHidden());
    QVERIFY(form.postAction()->isVisible());
    QVERIFY(!form.saleAction()->isVisible());

    form.orderTotalEdit()->setText(QStringLiteral("114.98"));
    // Setting the text from code clears the box's modified mark. The mark and the signal are
    // supplied by hand to act like a user who typed a total and left the box.
    form.orderTotalEdit()->setModified(true);
    Q_EMIT form.orderTotalEdit()->editingFinished();
    QCOMPARE(form.estimationEdit()->text(), QStringLiteral("$100.00"));
    QCOMPARE(form.pstEdit()->text(), QStringLiteral("$9.98"));

    form.datePromisedEdit()->setText(QStringLiteral("13/45/2026"));
    // No signal is sent for the date this time, so the save itself has to read the box and find
    // the mistake.
    form.BtnSaveClick();
    QCOMPARE(user.requests().last().text, QStringLiteral("'13/45/2026' is not a valid date"));
    QCOMPARE(form.datePromisedEdit()->text(), QStringLiteral("13/45/2026"));
    // An empty tracker shows that the save stopped before it wrote anything.
    QCOMPARE(count(KvelTrk::TableName), QStringLiteral("0"));

    form.datePromisedEdit()->setText(QStringLiteral("12/24/2026"));
    form.BtnSaveClick();
    QCOMPARE(user.requests().last().text, QStringLiteral("Repair successfuly saved."));
    // The price is stored in ten-thousandths, so 100.00 reads 1000000. It comes from the
    // recomputed estimation, not from the total that was typed.
    QCOMPARE(db.one(QStringLiteral("SELECT \"DatePromised\", \"Price\" FROM %1").arg(db.from(KvelRep::TableName))),
             QStringLiteral("2026-12-24|1000000"));
    QVERIFY(!form.repair().modified);
}

// At the window's designed size, in either language, an open repair's and a completed one's tool buttons
// are all in the bar (none behind its overflow arrow), each showing its whole caption, on one line or two;
// the taxes' check boxes show theirs.
void TstRepairFile::toolBarShowsEveryButton_data()
{
    QTest::addColumn<bool>("french");
    QTest::addColumn<bool>("completed");
    QTest::newRow("English, open") << false << false;
    QTest::newRow("English, completed") << false << true;
    QTest::newRow("French, open") << true << false;
    QTest::newRow("French, completed") << true << true;
}

// Shows the real window in each language and state and measures its buttons, because French
// captions are longer and a cut or hidden button shows up nowhere else.
void TstRepairFile::toolBarShowsEveryButton()
{
    QFETCH(bool, french);
    QFETCH(bool, completed);
    // Delete is one of the eight buttons counted below, so the user needs the right to it.
    setRepDelete(true);
    addRepair(40, 0, {{KvelRep::Completed, completed}});
    GettextTranslator catalogue;
    if (french) {
        QVERIFY(catalogue.loadCatalogue(TestTools::binaryPath("/bin/locale"), QStringLiteral("fr")));
        // Installed before the window is made, so that the captions are translated as it is built.
        QCoreApplication::installTranslator(&catalogue);
    }
    // Declared after the catalogue and before the window, so on the way out the window goes first,
    // then the translator is removed, and the catalogue is destroyed last. In the English rows
    // nothing was installed and the removal does nothing.
    const auto english = qScopeGuard([&] { QCoreApplication::removeTranslator(&catalogue); });
    TfrmRepair form(*db.data, RepairContext {.variant = 3});
    QVERIFY(form.LoadRepair(QStringLiteral("40"), 0));
    form.show();
    // Positions and sizes are final after the window is on screen and its pending events are
    // handled; measured earlier they would mean little.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
    QCOMPARE(form.size(), QSize(int(ScaleToScreen(600)), int(ScaleToScreen(445))));
    QCOMPARE(form.saveAction()->text(), french ? QStringLiteral("Enregistrer la réparation") : QStringLiteral("Save Repair"));
    QCOMPARE(form.saleAction()->isVisible(), completed);
    QCOMPARE(form.postAction()->isVisible(), !completed);

    QToolBar* bar = form.toolBar();
    // This is the name Qt gives to the toolbar's own overflow button. It exists even when
    // everything fits, so its visibility is what counts.
    const auto* overflow = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    QVERIFY(overflow);
    QVERIFY(!overflow->isVisible());
    int shown = 0;
    for (QAction* action : bar->actions()) {
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        // Separators have no tool button, and the Sale or Post action that does not apply is
        // hidden; neither is counted.
        if (!button || !action->isVisible())
            continue;
        ++shown;
        // The ampersand marks the shortcut letter in the action's text and is not part of the
        // caption.
        const QString caption = QString(action->text()).remove(QLatin1Char('&'));
        QVERIFY2(button->isVisible() && bar->rect().contains(button->geometry()), qPrintable(caption));
        // A caption on two lines holds a line feed where the action's text has a space, so the two
        // are made alike before the comparison.
        QCOMPARE(QString(button->text()).replace(QLatin1Char('\n'), QLatin1Char(' ')), caption);
        // A button narrower than its size hint would cut its caption short.
        QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(caption));
    }
    // Save, Delete, Client, Print, Label, Close, Help, and Sale Transaction or Post.
    QCOMPARE(shown, 8);
    // The taxes' check boxes under the details show their whole captions too.
    for (QCheckBox* box : {form.gstBox(), form.pstBox()})
        QVERIFY2(box->isVisible() && box->width() >= box->sizeHint().width(), qPrintable(box->text()));
}

// Supplies main with a QApplication, which the window tests need, and runs the slots in the order
// they are declared. The moc file is included below because the class with Q_OBJECT is defined in
// this source file and not in a header.
QTEST_MAIN(TstRepairFile)
#include "tst_repairfile.moc"
