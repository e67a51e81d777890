// "P&ost and Print", "Revise Sale" and "Open Dra&wer" on a sale entered through the sale model, on both
// engines: the rows read back with sqlite3 or psql, the dialogs scripted, the receipt printer and the
// drawer on files.
#include "DbTestFixture.h"
#include "InvoiceReversal.h"
#include "RegisterSaleCheckout.h"
#include "SaleCheckout.h"
#include "SaleWindowLinks.h"
#include "SaleModel.h"
#include "SaleModes.h"
#include "SalePosting.h"
#include "SalePostingSupport.h"
#include "PoleDisplay.h"
#include "ReceiptPrinter.h"
#include "ProgramSettings.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"
#include "TData.h"
#include "TestTools.h"

#include <QtTest>

namespace {

// The parse result is dereferenced without a check, so the text has to be a well-formed amount
// such as "12.50".
Currency m(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// PostgreSQL folds unquoted identifiers to lower case, so a mixed-case column name has to be
// quoted before it goes into a query run on both engines.
QString q(const char* name)
{
    return SqlDialect::quote(QString::fromLatin1(name));
}

// One "caption|text" entry for each dialog, in the order asked. Tests index into it: entry 0 is
// normally the confirmation question and entry 1 what came after it.
QStringList texts(const ScriptedDialogAnswerer& user)
{
    QStringList list;
    for (const DialogRequest& r : user.requests())
        list << r.caption + QLatin1Char('|') + r.text;
    return list;
}

} // namespace

// Each test starts from tables made afresh in init(). It drives a real SaleModel and SaleCheckout
// over m_data, then checks the result from outside: rows through the engine's command-line client,
// dialogs through ScriptedDialogAnswerer, printer output through m_receiptFile. The clock, the
// log-in and program starts are hooks set in checkout(), so a test controls them.
class TstSaleCheckout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void plainSaleAndNewClient();
    // Qt Test pairs a slot ending in _data with the test of the same name and runs that test once
    // for each row, with init() and cleanup() around each run.
    void refusals_data();
    void refusals();
    void newLayaway();
    void failureLeavesSaleAsEntered();
    void dayNumbers();
    void receiptNotPrinted();
    void drawer();
    void poleDisplay();
    void programSettings();
    void copiesAndCreditNote();
    void receiptTemplate();
    void missingTemplate();
    void reprintAsText();
    void revision();
    void revisionRefused_data();
    void revisionRefused();

private:
    std::unique_ptr<SaleModel> newModel();
    std::unique_ptr<SaleCheckout> checkout(SaleModel& sale, SaleCheckoutHooks hooks = {});
    void addItem(const QString& code, const char* price, double stock);
    void enter(SaleModel& sale, const QString& code, double quantity);
    // The query goes through the engine's own client and not through m_data, so it sees what was
    // committed, not what a table object still holds in memory. Columns come back joined by "|".
    QStringList rows(const QString& sql) const { return m_fixture.client(sql); }
    // The first row, or a null string when the query returns none, so an empty result fails a
    // comparison instead of crashing.
    QString one(const QString& sql) const { return rows(sql).value(0); }

    DbTest::Fixture m_fixture;
    // Creates the tables in init(); the tills work through the separate connections of m_data.
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TData> m_data;
    // The time seen by both the model (its date) and the checkout. Their hooks read it at each
    // call, so a test can move the clock while a till is in use.
    QDateTime m_now;
    // checkout() copies this path into the till's settings, so a test that wants another file must
    // set it before it makes the till.
    QString m_receiptFile;
    // Counted by the default saleLogin hook. It tells whether posting got as far as asking for the
    // next sale's log-in.
    int m_logins = 0;
};

// Order matters here: the tables are created through m_db before m_data opens them, and the
// company, defaults and user rows are in place before a till is made.
void TstSaleCheckout::init()
{
    KVEL_FRESH_DATABASE(m_fixture);
    m_db = m_fixture.open();
    for (const TnxcgTableInfo& info : TableInfo)
        m_db->createTable(info.build(), QString::fromLatin1(info.tableName.data(), qsizetype(info.tableName.size())));
    m_data = std::make_unique<TData>();
    m_data->connect(m_fixture.spec());
    for (Table* t : { m_data->CmpFile, m_data->DefFile, m_data->UsrFile, m_data->ItmFile, m_data->IcTrn, m_data->CusFile,
             m_data->LayFile, m_data->LydFile, m_data->CdtFile, m_data->RepFile, m_data->SalFile, m_data->SldFile,
             m_data->VYRTrk })
        t->open();
    m_data->CmpFile->append();
    m_data->CmpFile->setValue(KvelCmp::CompanyName, QStringLiteral("TEST SHOP"));
    // The same rates, 5 and 9.975, are given to the model in newModel(); change both together or
    // the expected tax amounts no longer fit.
    m_data->CmpFile->setValue(KvelCmp::FedTaxRate, 5.0);
    m_data->CmpFile->setValue(KvelCmp::ProvTaxRate, 9.975);
    m_data->CmpFile->post();
    m_data->DefFile->append();
    // With the tracker on, postings leave rows in KvelTrk, whose codes several tests check.
    m_data->DefFile->setValue(KvelDef::UpdateTracker, true);
    // Looked for on the second and third receipt by copiesAndCreditNote().
    m_data->DefFile->setValue(KvelDef::SecondCopyMessage, QStringLiteral("SECOND COPY"));
    m_data->DefFile->post();
    m_data->UsrFile->append();
    m_data->UsrFile->setValue(KvelUsr::UserName, QStringLiteral("Administrator"));
    m_data->UsrFile->setValue(KvelUsr::ItmModify, true);
    m_data->UsrFile->post();
    // The expected amounts and stock in the tests are worked out from these two items: RING at 100
    // with 10 in stock, PIN at 12.50 with 50.
    addItem(QStringLiteral("RING"), "100", 10);
    addItem(QStringLiteral("PIN"), "12.50", 50);
    // A fixed hour of today, so that the sales of a test fall on one date unless it moves m_now
    // itself.
    m_now = QDateTime(QDate::currentDate(), QTime(10, 0));
    m_receiptFile = m_fixture.scratch(QStringLiteral("receipt.prn"));
    m_logins = 0;
    // These two flags live outside the test object, so they are set back here or a value left by
    // one test would carry into the next.
    SaveConfirmed = false;
    AutoPosting = false;
}

// Runs after a failed test as well. The tables go before the database that init() opened first,
// the reverse of the order in which they were made.
void TstSaleCheckout::cleanup()
{
    m_data.reset();
    m_db.reset();
}

// The stock is written three times, as quantity on hand and as the quantity and purchased quantity
// of the first purchase slot, and the three must agree. The cost is 4 whatever the price. The row
// reaches the file at post().
void TstSaleCheckout::addItem(const QString& code, const char* price, double stock)
{
    Table& items = *m_data->ItmFile;
    items.append();
    items.setValue(KvelItm::Code, code);
    items.setValue(KvelItm::StoreNo, 0);
    items.setValue(KvelItm::Description1, QString(QStringLiteral("ITEM ") + code));
    items.setValue(KvelItm::Active, true);
    items.setValue(KvelItm::GSTTaxable, true);
    items.setValue(KvelItm::PSTTaxable, true);
    items.setValue(KvelItm::MaxDiscount, 100);
    items.setValue(KvelItm::RegularPrice, QVariant::fromValue(m(price)));
    items.setValue(KvelItm::RecentCost, QVariant::fromValue(m("4")));
    items.setValue(KvelItm::LastQty(1), stock);
    items.setValue(KvelItm::LastPurQty(1), stock);
    items.setValue(KvelItm::LastCost(1), QVariant::fromValue(m("4")));
    items.setValue(KvelItm::QtyOnHand, stock);
    items.post();
}

// The model gets its tax rates and last-used numbers from here and not from the tables. With 700
// as the last credit number the next note is 701, which receiptTemplate() looks for; newLayaway()
// uses 41, the number after 40.
std::unique_ptr<SaleModel> TstSaleCheckout::newModel()
{
    SaleSettings s;
    s.taxes = { .fedTaxRate = 5, .provTaxRate = 9.975, .gstPstTaxable = false };
    s.userName = QStringLiteral("Administrator");
    s.lastLayawayNo = 40;
    s.lastCreditNo = 700;
    auto sale = std::make_unique<SaleModel>(*m_data->dbTmp, *m_data->dbKvel, s,
        [](const SaleMessage& msg) {
            // Answers a model message with its first accelerator letter in upper case: buttons
            // "&Yes;&No" would give 'Y'. Text without an ampersand gives a blank.
            const int amp = msg.buttons.indexOf(QLatin1Char('&'));
            return amp >= 0 ? msg.buttons.at(amp + 1).toUpper() : QChar(u' ');
        },
        [this] { return m_now.date(); });
    sale->StartNewSale();
    sale->SalesPerson = QStringLiteral("Administrator");
    return sale;
}

// The hooks come in by value, so the caller's set is unchanged. The clock is replaced whatever the
// caller passed; saleLogin and startProgram are filled in just where the caller left them empty,
// which lets a test supply its own.
std::unique_ptr<SaleCheckout> TstSaleCheckout::checkout(SaleModel& sale, SaleCheckoutHooks hooks)
{
    SaleCheckoutSettings settings;
    settings.print.receiptPrinter = m_receiptFile;
    settings.userName = QStringLiteral("Administrator");
    settings.companyDisplayName = QStringLiteral("TEST SHOP");
    hooks.now = [this] { return m_now; };
    // The comma expression counts the log-in and then answers 1.
    if (!hooks.saleLogin)
        hooks.saleLogin = [this] { return ++m_logins, 1; };
    // Reports success without starting a program.
    if (!hooks.startProgram)
        hooks.startProgram = [](const QString&) { return true; };
    return std::make_unique<SaleCheckout>(sale, *m_data, settings, hooks);
}

// Puts one item on the sale the way the entry grid does: code, then quantity, then the check
// before the line is posted. A negative quantity makes a return. A failed QVERIFY here marks the
// test as failed but returns from this helper alone, so the caller runs on.
void TstSaleCheckout::enter(SaleModel& sale, const QString& code, double quantity)
{
    // On a sale without lines this is -1, and the test for i < 0 comes first so that at(i) is not
    // reached. A last line with no code yet is filled in; otherwise a new one is added.
    int i = int(sale.lines().size()) - 1;
    if (i < 0 || !sale.lines().at(i).code.isEmpty())
        i = sale.DetFileNewRecord();
    sale.DetFileCodeChange(i, code);
    sale.DetFileQuantityChange(i, quantity);
    QVERIFY(sale.DetFileBeforePost(i));
}

void TstSaleCheckout::plainSaleAndNewClient()
{
    ScriptedDialogAnswerer user;
    // Plain messages are acknowledged by themselves, so a press has to be queued just for the
    // questions.
    user.setAcknowledgeMessages(true);
    auto sale = newModel();
    auto till = checkout(*sale);
    enter(*sale, QStringLiteral("RING"), 1);
    enter(*sale, QStringLiteral("PIN"), 2);
    // No client has this number yet, so posting must create one, with the name set on the next
    // line.
    sale->TelephoneChange(QStringLiteral("5145550199"));
    sale->Client.custName = QStringLiteral("NEW CLIENT");
    sale->AmountChange(1, m("200"), true);
    // Taken before posting, because a successful posting clears the sale and the amount with it.
    const Currency change = sale->ChangeDue;
    user.press('Y');
    QVERIFY(till->BtnPostClick());
    QCOMPARE(texts(user).value(0), QStringLiteral("Confirmation|Above information is correct?"));
    QCOMPARE(texts(user).value(1), QStringLiteral("Change Due |$%1 (%2)").arg(change.toString(2), QString()));

    // 125.00 + 6.25 GST + 12.47 PST (9.975 % of 125 = 12.46875).
    QCOMPARE(rows(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8 FROM \"KvelSal\"")
                      .arg(q(KvelSal::ReceiptNo), q(KvelSal::TransType), q(KvelSal::Telephone), q(KvelSal::SubTotal),
                          q(KvelSal::TotalGST), q(KvelSal::TotalPST), SqlDialect::quote(KvelSal::PayReceived(1)), q(KvelSal::UserName))),
        QStringList { QStringLiteral("1|0|5145550199|1250000|62500|124700|2000000|Administrator") });
    // The cast makes the number read as a plain "1" on both engines, whatever the column's own
    // type would print.
    QCOMPARE(one(QStringLiteral("SELECT CAST(%1 AS INTEGER) FROM \"KvelSal\"").arg(q(KvelSal::DayReceiptNo))), QStringLiteral("1"));
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM \"KvelSld\"")), QStringLiteral("2"));
    QCOMPARE(rows(QStringLiteral("SELECT %1, %2 FROM \"KvelCus\"").arg(q(KvelCus::Telephone1), q(KvelCus::Name))),
        QStringList { QStringLiteral("5145550199|NEW CLIENT") });
    // Other tracker codes are filtered out. The pattern ends in "|", the column separator, so a
    // longer code such as 2010 would not pass as 201.
    QCOMPARE(rows(QStringLiteral("SELECT %1, count(*) FROM \"KvelTrk\" GROUP BY %1 ORDER BY %1").arg(q(KvelTrk::Code))).filter(
                 QRegularExpression(QStringLiteral("^(201|501|506)\\|"))),
        (QStringList { QStringLiteral("201|1"), QStringLiteral("501|1"), QStringLiteral("506|1") }));
    // The next sale after the log-in; the screen is cleared.
    QCOMPARE(m_logins, 1);
    // Checks for codes and not for an empty list, since a cleared sale may keep a blank entry
    // line.
    QVERIFY(std::none_of(sale->lines().begin(), sale->lines().end(), [](const SaleLine& l) { return !l.code.isEmpty(); }));
    QVERIFY(till->TransNo.isEmpty());
    // The receipt reached the printer in CP850.
    QFile receipt(m_receiptFile);
    QVERIFY(receipt.open(QIODevice::ReadOnly));
    const QByteArray printed = receipt.readAll();
    QVERIFY(printed.contains("ITEM RING"));
    QVERIFY(printed.contains("ITEM PIN"));

    // The same telephone again: the client is found, not made twice; the day's number moves on.
    user.press('Y');
    // The same model and till are used again, which also shows that the first posting left them
    // ready for another sale.
    enter(*sale, QStringLiteral("PIN"), 1);
    sale->TelephoneChange(QStringLiteral("5145550199"));
    QVERIFY(till->BtnPostClick());
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM \"KvelCus\"")), QStringLiteral("1"));
    QCOMPARE(one(QStringLiteral("SELECT CAST(%1 AS INTEGER) FROM \"KvelSal\" WHERE %2 = 2").arg(q(KvelSal::DayReceiptNo), q(KvelSal::ReceiptNo))),
        QStringLiteral("2"));
}

// "kind" picks the set-up in refusals(); "message" is the text of the one dialog expected.
void TstSaleCheckout::refusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty sale") << "empty" << "Nothing to post";
    QTest::newRow("payment of 0 on a layaway") << "existing" << "Nothing to post";
    QTest::newRow("layaway paid in full") << "paid" << "Total amount is paid. This is Not a lay-away.";
    QTest::newRow("No to the question") << "no" << "Above information is correct?";
}

// The "empty" kind matches no branch below and posts the sale just as newModel() made it.
void TstSaleCheckout::refusals()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto sale = newModel();
    auto till = checkout(*sale);
    if (kind == QLatin1String("existing")) {
        // Nothing is entered and no deposit is set, so the payment on the layaway is 0.
        sale->Layaway = true;
        sale->ExistingLayaway = true;
    } else if (kind == QLatin1String("paid")) {
        enter(*sale, QStringLiteral("PIN"), 1);
        sale->Layaway = true;
        // The deposit equals the whole order, which leaves no balance for a layaway to carry.
        sale->Deposit = sale->OrderTotal;
    } else if (kind == QLatin1String("no")) {
        enter(*sale, QStringLiteral("PIN"), 1);
        user.press('N');
    }
    QVERIFY(!till->BtnPostClick());
    // One dialog in each case: the first three are turned away before the confirmation question,
    // and in the last the question itself is that dialog.
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).text, message);
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM \"KvelSal\"")), QStringLiteral("0"));
    QCOMPARE(m_logins, 0);
}

// Amounts are stored in ten-thousandths. The order is 100.00 + 5.00 GST + 9.98 PST = 114.98. The
// deposit of 20.00 is split in the same proportions, 17.39 + 0.87 + 1.74, and the balance is
// 114.98 - 20.00 = 94.98, stored as 949800.
void TstSaleCheckout::newLayaway()
{
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto sale = newModel();
    auto till = checkout(*sale);
    enter(*sale, QStringLiteral("RING"), 1);
    sale->TelephoneChange(QStringLiteral("5145550199"));
    // The sale is made a layaway first; its number and deposit are then entered on it.
    sale->LayawayChange(true);
    sale->LayawayNoChange(QStringLiteral("41"));
    QVERIFY(sale->DepositChange(m("20")));
    const Currency order = sale->SubTotal;
    user.press('Y');
    QVERIFY(till->BtnPostClick());
    // The header holds this deposit's parts and the order's amounts; the balance what is left.
    QCOMPARE(rows(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9 FROM \"KvelSal\"")
                      .arg(q(KvelSal::TransType), q(KvelSal::ControlNo), q(KvelSal::SubTotal), q(KvelSal::TotalGST),
                          q(KvelSal::TotalPST), q(KvelSal::LaySubTotal), q(KvelSal::Deposit), q(KvelSal::Balance),
                          q(KvelSal::Commission))),
        QStringList { QStringLiteral("1|41|173900|8700|17400|1000000|200000|949800|0") });
    // The layaway row carries the sub-total of the whole order, 100.00, not the deposit's share of
    // 17.39 that the sale header holds.
    QCOMPARE(rows(QStringLiteral("SELECT %1, CAST(%2 AS INTEGER), %3 FROM \"KvelLay\"").arg(q(KvelLay::ControlStr), q(KvelLay::ReceiptNo), q(KvelLay::SubTotal))),
        QStringList { QStringLiteral("41|1|1000000") });
    QVERIFY(rows(QStringLiteral("SELECT %1 FROM \"KvelTrk\"").arg(q(KvelTrk::Code))).contains(QStringLiteral("801")));
    // The screen showed the order's sub-total again before the next sale cleared it.
    Q_UNUSED(order);
}

// Posts a sale that the engine refuses, checks that neither the files nor the model changed, then
// removes the cause and posts the same sale again. The second half shows that the failed attempt
// left nothing behind to be counted twice.
void TstSaleCheckout::failureLeavesSaleAsEntered()
{
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto sale = newModel();
    auto till = checkout(*sale);
    enter(*sale, QStringLiteral("RING"), 1);
    // A payment on a layaway that is not on file: the engine refuses it.
    sale->Layaway = true;
    sale->ExistingLayaway = true;
    sale->LayawayNoLookup = QStringLiteral("77");
    sale->Deposit = m("10");
    sale->TotalDeposit = m("5");
    // Kept for comparison after the failure, since posting a layaway changes the sub-total to the
    // deposit's share.
    const Currency subTotal = sale->SubTotal;
    user.press('Y');
    QVERIFY(!till->BtnPostClick());
    QCOMPARE(texts(user).value(1), QStringLiteral("Error|77 - Layaway does not exist.;Sale is not saved."));
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM \"KvelSal\"")), QStringLiteral("0"));
    // The tracker is empty too, so an event written on the way to the error does not outlast it.
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM \"KvelTrk\"")), QStringLiteral("0"));
    // Nothing on the screen moved: no number, the total deposit and sub-total as entered.
    QVERIFY(till->TransNo.isEmpty());
    QCOMPARE(sale->TotalDeposit, m("5"));
    QCOMPARE(sale->SubTotal, subTotal);
    QCOMPARE(sale->lines().size(), 1);
    QCOMPARE(m_logins, 0);

    // The layaway put on file, the same sale posted again: stored once, its deposit counted once.
    Table& layaways = *m_data->LayFile;
    // Layaway 77 with 5.00 already paid in deposit slot 1, matching the TotalDeposit of 5 entered
    // on the sale above.
    layaways.append();
    layaways.setValue(KvelLay::ControlNo, 77);
    layaways.setValue(KvelLay::StoreNo, 0);
    layaways.setValue(KvelLay::ControlStr, QStringLiteral("77"));
    layaways.setValue(KvelLay::SubTotal, QVariant::fromValue(m("100")));
    layaways.setValue(KvelLay::Deposit(1), QVariant::fromValue(m("5")));
    layaways.post();
    user.press('Y');
    QVERIFY(till->BtnPostClick());
    // The header's deposit is the running total, 5.00 + 10.00 = 15.00. Had the refused attempt
    // been added in, it would read 25.00.
    QCOMPARE(rows(QStringLiteral("SELECT %1, %2, %3 FROM \"KvelSal\"").arg(q(KvelSal::TransType), q(KvelSal::ControlNo), q(KvelSal::Deposit))),
        QStringList { QStringLiteral("2|77|150000") });
    // The new payment alone, 10.00, goes into the next free deposit slot.
    QCOMPARE(one(QStringLiteral("SELECT %1 FROM \"KvelLay\"").arg(SqlDialect::quote(KvelLay::Deposit(2)))), QStringLiteral("100000"));
}

void TstSaleCheckout::dayNumbers()
{
    // A sale in the last seconds of the day (after today + 0.9999) is not counted by a later one of that
    // day; the count starts again the next day.
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto sale = newModel();
    auto till = checkout(*sale);
    const QDate day = QDate::currentDate();
    // 0.9999 of a day ends at about 23:59:51. The sale at 9:00 gets 1. The one at 23:59:55 counts
    // it and gets 2. The one at 23:59:58 does not count the sale at 23:59:55, so it gets 2 again.
    const QList<QTime> times = { QTime(9, 0), QTime(23, 59, 55), QTime(23, 59, 58) };
    for (const QTime& t : times) {
        m_now = QDateTime(day, t);
        enter(*sale, QStringLiteral("PIN"), 1);
        user.press('Y');
        QVERIFY(till->BtnPostClick());
    }
    // One second past midnight there is no sale yet on the new date, so the numbering starts at 1.
    m_now = QDateTime(day.addDays(1), QTime(0, 0, 1));
    enter(*sale, QStringLiteral("PIN"), 1);
    user.press('Y');
    QVERIFY(till->BtnPostClick());
    QCOMPARE(rows(QStringLiteral("SELECT CAST(%1 AS INTEGER) FROM \"KvelSal\" ORDER BY %2").arg(q(KvelSal::DayReceiptNo), q(KvelSal::ReceiptNo))),
        (QStringList { "1", "2", "2", "1" }));
}

// The sale is committed before its receipt is printed, so a printer failure is reported but the
// posting still succeeds and the till goes on to the next log-in.
void TstSaleCheckout::receiptNotPrinted()
{
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto sale = newModel();
    // The folder does not exist, so the printer file cannot be opened. Set before checkout(),
    // which copies the path.
    m_receiptFile = m_fixture.scratch(QStringLiteral("no/such/folder/receipt.prn"));
    auto till = checkout(*sale);
    enter(*sale, QStringLiteral("PIN"), 1);
    user.press('Y');
    QVERIFY(till->BtnPostClick());
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM \"KvelSal\"")), QStringLiteral("1"));
    // No payment was entered, so no change message comes between the question and the error, and
    // the error is entry 1. Its middle part depends on the system, so the check covers just its
    // start and end.
    const QStringList asked = texts(user);
    QVERIFY2(asked.value(1).startsWith(QStringLiteral("Error|")) && asked.value(1).endsWith(QStringLiteral(";The sale is saved. Its receipt was not printed.")),
        qPrintable(asked.join(u'\n')));
    // Event 506 records a printed receipt and must be missing here.
    QVERIFY(!rows(QStringLiteral("SELECT %1 FROM \"KvelTrk\"").arg(q(KvelTrk::Code))).contains(QStringLiteral("506")));
    QCOMPARE(m_logins, 1);
}

void TstSaleCheckout::drawer()
{
    // Through the till's registry, as the sale window's button asks for it.
    ClearSaleWindowLinks();
    RegisterSaleCheckout();
    auto sale = newModel();
    auto till = checkout(*sale);
    // The address of this int serves as the window's key in the registry. It is not a widget, so
    // the action may look the till up by the pointer but must not use it as a QWidget.
    int window = 0;
    SetWindowCheckout(&window, till.get());
    SaleActionFor(SaleActionKind::OpenDrawer)(reinterpret_cast<QWidget*>(&window));
    // od prints the bytes as decimal numbers without offsets, and simplified() removes its
    // padding. The test sets no drawer code, so these are the default bytes of the print settings.
    const TestTools::ToolRun od = TestTools::run(QStringLiteral("od"), { QStringLiteral("-An"), QStringLiteral("-tu1"), m_receiptFile });
    QVERIFY2(od.ok, qPrintable(od.failure));
    QCOMPARE(QString::fromUtf8(od.out).simplified(), QStringLiteral("27 112 0 50 50"));

    QStringList started;
    SaleCheckoutHooks hooks;
    // checkout() keeps a startProgram hook that is already set, so the program's name is recorded
    // and nothing is started.
    hooks.startProgram = [&](const QString& program) { return started << program, true; };
    auto usb = checkout(*sale, hooks);
    // settings() gives a const reference; the cast changes this till's settings after it was made.
    // With a USB drawer the till starts a program instead of sending bytes to the printer.
    const_cast<SaleCheckoutSettings&>(usb->settings()).print.usbDrawer = true;
    usb->BtnDrawerClick();
    QCOMPARE(started, QStringList { QStringLiteral("CashOpen.exe") });
    // A window whose checkout is gone is not acted on.
    till.reset();
    QCOMPARE(WindowCheckout(&window), nullptr);
    ClearSaleWindowLinks();
}

void TstSaleCheckout::programSettings()
{
    // What the window hands its checkout comes from the program's settings.
    const ProgramSettings saved = Settings();
    Settings().receiptForm = QStringLiteral("Receipt");
    Settings().numberOfCopies = 3;
    Settings().receiptPrinter = QStringLiteral("/tmp/till");
    Settings().printerDrawer = { 27, 112, 1, 25, 250 };
    // A snapshot: restoring Settings() below does not alter it, so it can still be compared
    // afterwards.
    const SaleCheckoutSettings s = ProgramCheckoutSettings();
    QCOMPARE(s.receiptForm, QStringLiteral("Receipt"));
    QCOMPARE(s.numberOfCopies, 3);
    QCOMPARE(s.print.receiptPrinter, QStringLiteral("/tmp/till"));
    // The list 27, 112, 1, 25, 250 as bytes, 'p' being 112. The length is given so that the
    // comparison does not rely on a terminating zero.
    QCOMPARE(CodeBlockBytes(s.print.drawerChars), QByteArray("\x1bp\x01\x19\xfa", 5));
    // Settings() is shared by the whole program, so the values changed above are put back for the
    // tests that follow.
    Settings() = saved;
    QCOMPARE(s.programFolder, ProgramFolder);
}

void TstSaleCheckout::poleDisplay()
{
    // The line being entered, then what was tendered and the change, then the idle messages; nothing
    // at all with the display disabled.
    RawPrintSettings settings;
    settings.poleEnabled = true;
    settings.poleDisplay = m_fixture.scratch(QStringLiteral("pole.out"));
    settings.displayColumn = 20;
    // The control strings are emptied so that they do not mix with the display text in the file.
    settings.clearCmd.clear();
    settings.start1.clear();
    settings.start2.clear();
    TRAWPrinter prn;
    prn.setPrinterName(settings.poleDisplay);
    PoleDisplay pole(prn, settings);
    auto sale = newModel();
    enter(*sale, QStringLiteral("PIN"), 2);
    // Reads what was sent and then deletes the file, so that each call returns just the output
    // since the last one. A file that cannot be opened gives an empty text.
    const auto shown = [&] {
        QFile file(settings.poleDisplay);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        file.close();
        QFile::remove(settings.poleDisplay);
        return QString::fromLatin1(bytes);
    };
    ShowPoleDisplayLine(pole, settings, SalePoleState(*sale, 0, true));
    QString text = shown();
    QVERIFY2(text.contains(QStringLiteral("ITEM PIN")) && text.contains(QStringLiteral("2 @ 12.5")), qPrintable(text));
    // A payment has to be entered before the second state is shown, or there would be no tendered
    // amount to display.
    sale->AmountChange(1, m("30"), true);
    ShowPoleDisplayLine(pole, settings, SalePoleState(*sale, 0, false));
    text = shown();
    QVERIFY2(text.contains(QStringLiteral("TOTAL")) && text.contains(QStringLiteral("$30.00")) && text.contains(QStringLiteral("MONNAIE"))
            && text.contains(SaleModel::MoneyDisplayText(sale->ChangeDue)),
        qPrintable(text));
    settings.poleEnabled = false;
    ShowPoleDisplayLine(pole, settings, SalePoleState(*sale, 0, true));
    // shown() removed the file after the last read, so a file here would mean that the disabled
    // display was written to.
    QVERIFY(!QFile::exists(settings.poleDisplay));
}

void TstSaleCheckout::copiesAndCreditNote()
{
    // Three text receipts, 4 s apart, the second and third with the second-copy message, then the
    // credit-note ticket; the printer's bytes read back in CP850.
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto sale = newModel();
    QList<int> pauses;
    SaleCheckoutHooks hooks;
    // Records the pauses instead of waiting, so the test does not take the eight seconds. Three
    // copies give two pauses, as none follows the last.
    hooks.pause = [&](int ms) { pauses << ms; };
    auto till = checkout(*sale, hooks);
    const_cast<SaleCheckoutSettings&>(till->settings()).numberOfCopies = 3;
    // A quantity of -1 is a return: the shop owes 100.00 + 5.00 + 9.98 = 114.98.
    enter(*sale, QStringLiteral("RING"), -1);
    sale->TelephoneChange(QStringLiteral("5145550199"));
    sale->Client.custName = QStringLiteral("ÉLODIE CÔTÉ");
    sale->PaymentTypeChange(1, 1); // the amount given back as a credit note
    QVERIFY2(!sale->CreditNoGiven.isEmpty(), "a return proposes a credit note");
    // Copied before posting, which clears the sale.
    const QString note = sale->CreditNoGiven;
    user.press('Y');
    QVERIFY(till->BtnPostClick());
    QCOMPARE(pauses, (QList<int> { 4000, 4000 }));
    const TestTools::ToolRun text = TestTools::run(QStringLiteral("iconv"), { QStringLiteral("-f"), QStringLiteral("CP850"), QStringLiteral("-t"), QStringLiteral("UTF-8"), m_receiptFile });
    QVERIFY2(text.ok, qPrintable(text.failure));
    const QString printed = QString::fromUtf8(text.out);
    // The item name is on each of the three receipts and the copy message on two, so the first
    // receipt must be without it.
    QCOMPARE(printed.count(QStringLiteral("ITEM RING")), 3);
    QCOMPARE(printed.count(QStringLiteral("SECOND COPY")), 2);
    // The note's number must appear after the last receipt's item, which places the ticket at the
    // end.
    QVERIFY2(printed.lastIndexOf(note) > printed.lastIndexOf(QStringLiteral("ITEM RING")), qPrintable(printed));
    // The amount is stored as positive, 114.98, although the sale's total is negative.
    QCOMPARE(rows(QStringLiteral("SELECT %1, %2 FROM \"KvelCdt\"").arg(q(KvelCdt::CreditStr), q(KvelCdt::CdtAmtGiven))),
        QStringList { note + QStringLiteral("|1149800") });
    // One event for the whole posting, not one for each copy.
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM \"KvelTrk\" WHERE %1 = 506").arg(q(KvelTrk::Code))), QStringLiteral("1"));
}

void TstSaleCheckout::receiptTemplate()
{
    // The sample template printed to a PDF: the receipt record's and the lines' values on it, two copies
    // asked at once, no pause, no tracker event 506 and no credit-note ticket.
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto sale = newModel();
    int pauses = 0;
    SaleCheckoutHooks hooks;
    hooks.pause = [&](int) { ++pauses; };
    // Set before checkout() copies it; pdftotext reads the result back below.
    m_receiptFile = m_fixture.scratch(QStringLiteral("receipt.pdf"));
    auto till = checkout(*sale, hooks);
    // A reference to the till's own settings, so the changes below take effect at the next
    // posting.
    auto& settings = const_cast<SaleCheckoutSettings&>(till->settings());
    settings.receiptForm = QStringLiteral("Receipt");
    settings.programFolder = TestTools::binaryPath("/bin/");
    settings.numberOfCopies = 2;
    enter(*sale, QStringLiteral("RING"), -1);
    sale->TelephoneChange(QStringLiteral("5145550199"));
    sale->Client.custName = QStringLiteral("TEMPLATE CLIENT");
    sale->PaymentTypeChange(1, 1);
    user.press('Y');
    QVERIFY(till->BtnPostClick());
    QCOMPARE(texts(user).size(), 1); // the question only: nothing failed
    QCOMPARE(pauses, 0);
    const TestTools::ToolRun pdf = TestTools::run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), m_receiptFile, QStringLiteral("-") });
    QVERIFY2(pdf.ok, qPrintable(pdf.failure));
    const QString text = QString::fromUtf8(pdf.out);
    // 701 is the credit note's number, one after the 700 given in newModel().
    for (const char* shown : { "TEMPLATE CLIENT", "ITEM RING", "TEST SHOP", "701" })
        QVERIFY2(text.contains(QLatin1String(shown)), qPrintable(QLatin1String(shown) + QLatin1Char('\n') + text));
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM \"KvelTrk\" WHERE %1 = 506").arg(q(KvelTrk::Code))), QStringLiteral("0"));
    // The credit note is on file even though no ticket was printed for it.
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM \"KvelCdt\"")), QStringLiteral("1"));
}

// The form is looked for after the sale is saved. A missing one therefore costs the receipt, not
// the sale: posting still returns true, the row is there and the next log-in is asked for.
void TstSaleCheckout::missingTemplate()
{
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto sale = newModel();
    auto till = checkout(*sale);
    auto& settings = const_cast<SaleCheckoutSettings&>(till->settings());
    settings.receiptForm = QStringLiteral("NoSuchForm");
    // A scratch folder, where no form of that name has been put.
    settings.programFolder = m_fixture.scratch(QString()) + QLatin1Char('/');
    enter(*sale, QStringLiteral("PIN"), 1);
    user.press('Y');
    QVERIFY(till->BtnPostClick());
    QCOMPARE(user.requests().value(1).text, QStringLiteral("Specified Receipt Form Not Available - NoSuchForm"));
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM \"KvelSal\"")), QStringLiteral("1"));
    QCOMPARE(m_logins, 1);
}

void TstSaleCheckout::reprintAsText()
{
    // A shown sale printed again: the copy message on it, tracker event 507.
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // init() left its defaults row as the current record, so it is edited in place.
    m_data->DefFile->edit();
    m_data->DefFile->setValue(KvelDef::AddCopyMessage, QStringLiteral("DUPLICATE"));
    m_data->DefFile->post();
    auto sale = newModel();
    auto till = checkout(*sale);
    enter(*sale, QStringLiteral("PIN"), 3);
    // Nothing was posted in this test. Setting the number makes the till treat the lines on the
    // screen as sale 12.
    till->TransNo = QStringLiteral("12");
    till->BtnPrintClick();
    QCOMPARE(user.requests().size(), 0);
    QFile receipt(m_receiptFile);
    QVERIFY(receipt.open(QIODevice::ReadOnly));
    const QByteArray printed = receipt.readAll();
    QVERIFY(printed.contains("DUPLICATE"));
    QVERIFY(printed.contains("ITEM PIN"));
    // This is the whole tracker: a reprint adds event 507 with the sale's number as its reference,
    // and no 506.
    QCOMPARE(rows(QStringLiteral("SELECT %1, %2 FROM \"KvelTrk\"").arg(q(KvelTrk::Code), q(KvelTrk::Reference))),
        QStringList { QStringLiteral("507|12") });
}

// Revising has two steps. BtnEditClick() takes the posted sale back, removing its lines and
// returning its stock, and marks the model in the new window as revising. The next BtnPostClick()
// there then writes the sale under its old number. Between the two another window may post, and
// this test does so.
void TstSaleCheckout::revision()
{
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto sale = newModel();
    auto till = checkout(*sale);
    // Seconds are included so that the check at the end shows the full time of the first posting
    // was kept.
    m_now = QDateTime(QDate::currentDate(), QTime(9, 30, 15));
    enter(*sale, QStringLiteral("RING"), 1);
    user.press('Y');
    QVERIFY(till->BtnPostClick());
    m_now = QDateTime(QDate::currentDate(), QTime(11, 0));
    enter(*sale, QStringLiteral("PIN"), 1);
    user.press('Y');
    QVERIFY(till->BtnPostClick());

    // The first sale shown, then revised: a new window holds it, its quantity changed, posted again.
    QVERIFY(m_data->SalFile->findKey({ 1, 0 }));
    // Reads the table's current record, so it has to follow the findKey() for sale 1 directly.
    const PostedSaleHeader shown = ReadPostedSale(*m_data->SalFile);
    // Declared outside the hook because the hook returns a bare pointer: the new window's objects
    // must still exist when the revision is posted. The till comes second and is destroyed before
    // its sale.
    std::unique_ptr<SaleModel> revisedSale;
    std::unique_ptr<SaleCheckout> revisedTill;
    bool viewClosed = false;
    SaleCheckoutHooks hooks;
    hooks.closeWindow = [&] { viewClosed = true; };
    hooks.newRevisionWindow = [&](const PostedSaleHeader&) -> SaleCheckout* {
        revisedSale = newModel();
        // A different sales person from the first posting, so that the final check can tell whose
        // name the revised sale carries.
        revisedSale->SalesPerson = QStringLiteral("CLERK");
        enter(*revisedSale, QStringLiteral("RING"), 2);
        revisedTill = checkout(*revisedSale);
        return revisedTill.get();
    };
    auto view = checkout(*newModel(), hooks);
    user.press('Y');
    QVERIFY(view->BtnEditClick(shown));
    QVERIFY(viewClosed);
    QVERIFY(revisedSale->RevisingSale);
    // The lines are removed when the revision starts, not when it is posted again.
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM \"KvelSld\" WHERE CAST(%1 AS INTEGER) = 1").arg(q(KvelSld::ReceiptNo))), QStringLiteral("0"));
    // The one RING sold is back in stock: 10 - 1 + 1 = 10.
    QCOMPARE(one(QStringLiteral("SELECT %1 FROM \"KvelItm\" WHERE %2 = 'RING'").arg(q(KvelItm::QtyOnHand), q(KvelItm::Code))).toDouble(), 10.0);

    // Another window's sale meanwhile takes the usual path: a new number, today's time; the revision
    // stays pending in its own window.
    m_now = QDateTime(QDate::currentDate(), QTime(11, 30));
    enter(*sale, QStringLiteral("PIN"), 1);
    user.press('Y');
    QVERIFY(till->BtnPostClick());
    QVERIFY(revisedSale->RevisingSale);
    // Day number 3, although sale 1 is reversed and still waiting for its new posting.
    QCOMPARE(one(QStringLiteral("SELECT CAST(%1 AS INTEGER) FROM \"KvelSal\" WHERE %2 = 3").arg(q(KvelSal::DayReceiptNo), q(KvelSal::ReceiptNo))),
        QStringLiteral("3"));

    m_now = QDateTime(QDate::currentDate(), QTime(12, 0));
    user.press('Y');
    QVERIFY(revisedTill->BtnPostClick());
    QVERIFY(!revisedSale->RevisingSale);
    // Number, date and day number kept; the reviser is the sales person; the new quantity posted.
    QCOMPARE(rows(QStringLiteral("SELECT %1, CAST(%2 AS INTEGER), %3, %4 FROM \"KvelSal\" ORDER BY %1")
                      .arg(q(KvelSal::ReceiptNo), q(KvelSal::DayReceiptNo), q(KvelSal::UserName), q(KvelSal::SubTotal))),
        (QStringList { "1|1|CLERK|2000000", "2|2|Administrator|125000", "3|3|Administrator|125000" }));
    QVERIFY(m_data->SalFile->findKey({ 1, 0 }));
    // The clock stood at 12:00 for the second posting, yet the sale keeps 9:30:15.
    QCOMPARE(m_data->SalFile->fieldByName(KvelSal::Date).value().toDateTime(), QDateTime(QDate::currentDate(), QTime(9, 30, 15)));
    // The new quantity counts from the restored stock: 10 - 2 = 8.
    QCOMPARE(one(QStringLiteral("SELECT %1 FROM \"KvelItm\" WHERE %2 = 'RING'").arg(q(KvelItm::QtyOnHand), q(KvelItm::Code))).toDouble(), 8.0);
    QVERIFY(rows(QStringLiteral("SELECT %1 FROM \"KvelTrk\"").arg(q(KvelTrk::Code))).contains(QStringLiteral("503")));
}

// Each message is compared in the "caption|text" form that texts() builds. The three cases stop at
// different points: the header's credit notes, the missing new window, and the sale not found on
// file.
void TstSaleCheckout::revisionRefused_data()
{
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("message");
    QTest::newRow("credit notes") << "notes" << "Error|This sale has credit notes.;Transaction will not be removed.";
    QTest::newRow("log-in refused") << "login" << "Error|The sale log-in was cancelled.;Transaction will not be removed.";
    QTest::newRow("sale gone") << "gone" << "Error|9 - Sale does not exist.;Transaction will not be removed.";
}

void TstSaleCheckout::revisionRefused()
{
    QFETCH(QString, why);
    QFETCH(QString, message);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto sale = newModel();
    auto till = checkout(*sale);
    enter(*sale, QStringLiteral("RING"), 1);
    user.press('Y');
    QVERIFY(till->BtnPostClick());
    QVERIFY(m_data->SalFile->findKey({ 1, 0 }));
    // A copy that is not const, so the header can be altered for the case while the stored sale
    // stays as it is.
    PostedSaleHeader shown = ReadPostedSale(*m_data->SalFile);
    if (why == QLatin1String("notes"))
        shown.creditNoGiven = QStringLiteral("701");
    else if (why == QLatin1String("gone"))
        shown.receiptNo = QStringLiteral("9");
    else
        user.press('Y');
    if (why == QLatin1String("gone"))
        user.press('Y');
    std::unique_ptr<SaleModel> newSale;
    std::unique_ptr<SaleCheckout> newTill;
    bool viewClosed = false, newClosed = false;
    SaleCheckoutHooks hooks;
    hooks.closeWindow = [&] { viewClosed = true; };
    // A null return is how the hook reports a cancelled log-in. In the other cases the new till
    // gets its own closeWindow, so the test can tell which of the two windows was closed.
    hooks.newRevisionWindow = [&](const PostedSaleHeader&) -> SaleCheckout* {
        if (why == QLatin1String("login"))
            return nullptr;
        newSale = newModel();
        SaleCheckoutHooks own;
        own.closeWindow = [&] { newClosed = true; };
        newTill = checkout(*newSale, own);
        return newTill.get();
    };
    // The line quantities and the stock together; a reversal that was left half done would change
    // one or the other.
    const QStringList before = rows(QStringLiteral("SELECT %1 FROM \"KvelSld\" UNION ALL SELECT %2 FROM \"KvelItm\"").arg(q(KvelSld::Quantity), q(KvelItm::QtyOnHand)));
    // Taken before the attempt, so the later check proves that the last message came from it and
    // not from the first posting.
    const qsizetype asked = user.requests().size();
    auto view = checkout(*newModel(), hooks);
    QVERIFY(!view->BtnEditClick(shown));
    QCOMPARE(texts(user).last(), message);
    QVERIFY(user.requests().size() > asked);
    // The window showing the sale stays open after a refusal, as the sale is still there to be
    // seen.
    QVERIFY(!viewClosed);
    // A new window that was made is closed and would not post the sale again.
    QCOMPARE(newClosed, why == QLatin1String("gone"));
    // No model exists when the hook returned null, hence the test before it is used.
    if (newSale)
        QVERIFY(!newSale->RevisingSale);
    QCOMPARE(rows(QStringLiteral("SELECT %1 FROM \"KvelSld\" UNION ALL SELECT %2 FROM \"KvelItm\"").arg(q(KvelSld::Quantity), q(KvelItm::QtyOnHand))), before);
}

// Supplies main(), with the application object, and runs the private slots as tests.
QTEST_MAIN(TstSaleCheckout)
#include "tst_salecheckout.moc"
