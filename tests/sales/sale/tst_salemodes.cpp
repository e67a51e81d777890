// The sale screen's modes: the policy of what each state shows and allows, the tool buttons a user's
// rights allow, a posted sale's header read as the view shows it on the engine the executable is built
// for (each value against the row read by the engine's own client), "Clear Screen" and the log-in when
// the screen is created.
#include "../../core/login/LoginTestDatabase.h"
#include "ItemTables.h"
#include "SaleLogin.h"
#include "SaleModel.h"
#include "SaleModes.h"
#include "SaleTables.h"
#include "ScriptedDialogAnswerer.h"
#include "SettingsTables.h"

#include <QtTest>

namespace {

// Takes only literals that Currency::parse accepts, because the result is dereferenced without a
// check. It keeps the expected amounts as exact decimal text instead of going through a double.
Currency m(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// Goes through the program's own table layer, so the row is encoded as the application would
// encode it. The table must already have been created. Columns missing from the map are not set at
// all, and several tests rely on how such a column reads back.
void addRow(Database& db, const char* table, const QVariantMap& values)
{
    auto t = OpenTable(db, QString::fromLatin1(table), QString::fromLatin1(SequentialAccessIndex), true);
    t->append();
    for (auto it = values.begin(); it != values.end(); ++it)
        t->setValue(it.key(), it.value());
    t->post();
}

// The money a column holds, as the engine's client prints it, read as currency.
Currency stored(const LoginTestDatabase& db, const QString& receiptNo, const QString& column)
{
    // The row is chosen by receipt number alone, without the store, so a test using this must hold
    // just one sale with that number. The column name is quoted to keep its exact case.
    const QString raw = db.value(QStringLiteral("SELECT \"%1\" FROM \"KvelSal\" WHERE \"ReceiptNo\" = '%2'").arg(column, receiptNo));
    // Money is kept as ten-thousandths.
    return Currency::fromRaw(raw.toLongLong());
}

} // namespace

// Qt Test calls each slot once per row of the slot with the same name and the suffix _data. The
// tests that need tables build their own database inside the slot, so rows do not see each other's
// data; the log-in flag SaleLoginRequired is the exception, being global.
class TstSaleModes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void policy_data();
    void policy();
    void toolButtonRights_data();
    void toolButtonRights();
    void postedSale_data();
    void postedSale();
    void clearScreen_data();
    void clearScreen();
    void loginWhenCreated();
    void postedSaleLines();
    void repairPickup_data();
    void repairPickup();
    void showPostedSale_data();
    void showPostedSale();
    void reviseSale();
    void openPostedSale_data();
    void openPostedSale();
};

// A failure here makes Qt Test skip all the test functions, so a missing engine gives one clear
// reason instead of a failure in every test.
void TstSaleModes::initTestCase()
{
    if (const QString why = LoginTestDatabase::unavailable(); !why.isEmpty())
        QFAIL(qPrintable(why));
}

// The expected column packs twelve flags into one string, by position. A flag added or moved here
// has to be added or moved in the list that policy() builds, or the digits are compared with the
// wrong flags.
void TstSaleModes::policy_data()
{
    QTest::addColumn<SaleScreenState>("state");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("transType");
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("mdiChild");
    // entry, clear, post, print, edit, item, numbers, totals, store, sections, lines, modal
    QTest::addColumn<QString>("expected");
    using S = SaleScreenState;
    // Before a sale is started, entry mode is off, yet clear, post and print are all visible and
    // the lines can be edited. This is the one state here that shows post and print together.
    QTest::newRow("built v3") << S::Built << "Administrator" << 0 << 3 << true << "0 1 1 1 0 1 0 1 1 1 1 0";
    QTest::newRow("new sale v3") << S::NewSale << "CLERK" << 0 << 3 << true << "1 1 1 0 0 1 0 1 1 1 1 0";
    // Differs from the row above only in the variant, 1 instead of 3, and only the store number
    // flag changes with it.
    QTest::newRow("new sale v1") << S::NewSale << "CLERK" << 0 << 1 << true << "1 1 1 0 0 1 0 1 0 1 1 0";
    QTest::newRow("repair pickup") << S::RepairPickup << "CLERK" << 0 << 1 << true << "1 1 1 0 0 1 0 1 0 1 1 0";
    // A revised sale is entered like a new one but also shows its numbers, since it already has
    // them.
    QTest::newRow("revised sale") << S::RevisedSale << "Administrator" << 0 << 3 << true << "1 1 1 0 0 1 1 1 1 1 1 0";
    // The only row with the edit flag set. The rows below change the transaction type, the user or
    // the window kind, and each time editing goes away: it takes the exact name Administrator,
    // type 0 and an MDI child window together.
    QTest::newRow("view, Administrator, sale") << S::View << "Administrator" << 0 << 3 << true << "0 0 0 1 1 1 1 0 1 0 0 0";
    QTest::newRow("view, Administrator, layaway") << S::View << "Administrator" << 1 << 3 << true << "0 0 0 1 0 1 1 0 1 0 0 0";
    QTest::newRow("view, Administrator, type 2") << S::View << "Administrator" << 2 << 1 << true << "0 0 0 1 0 1 1 0 0 0 0 0";
    // The user name is compared with its case, so the lower-case spelling gets no edit button.
    QTest::newRow("view, administrator in lower case") << S::View << "administrator" << 0 << 3 << true << "0 0 0 1 0 1 1 0 1 0 0 0";
    QTest::newRow("view, clerk") << S::View << "CLERK" << 0 << 1 << true << "0 0 0 1 0 1 1 0 0 0 0 0";
    // Outside an MDI child window the view is modal, and it loses the item button as well as the
    // edit button.
    QTest::newRow("view, modal") << S::View << "Administrator" << 0 << 3 << false << "0 0 0 1 0 0 1 0 1 0 0 1";
}

void TstSaleModes::policy()
{
    QFETCH(SaleScreenState, state);
    QFETCH(QString, user);
    QFETCH(int, transType);
    QFETCH(int, variant);
    QFETCH(bool, mdiChild);
    QFETCH(QString, expected);
    const SaleScreenShown s = SaleScreenPolicy(state, user, transType, variant, mdiChild);
    // The order must stay that of the digits in policy_data().
    const QList<bool> got = { s.entryMode, s.clearVisible, s.postVisible, s.printVisible, s.editVisible,
        s.itemButtonAllowed, s.numbersVisible, s.totalsEnabled, s.storeNoVisible, s.sectionsEnabled,
        s.linesEditable, s.modal };
    QStringList text;
    for (bool b : got)
        text << (b ? QStringLiteral("1") : QStringLiteral("0"));
    // Comparing the joined text puts all twelve flags into one failure message, so a wrong row can
    // be read at once.
    QCOMPARE(text.join(u' '), expected);
    // What goes with what.
    QCOMPARE(s.printEnabled, s.printVisible);
    QCOMPARE(s.navigatorEnabled, s.linesEditable);
    // The look-up buttons follow the state alone: they are hidden in the view whatever the user,
    // transaction type or variant.
    QCOMPARE(s.repairNoLookupVisible, state != SaleScreenState::View);
    QCOMPARE(s.layawayNoLookupVisible, state != SaleScreenState::View);
}

// Each right is tried alone as well as together with the others, so two rights that were swapped
// would show up in a row where only one of them is set.
void TstSaleModes::toolButtonRights_data()
{
    QTest::addColumn<bool>("itmAdd");
    QTest::addColumn<bool>("itmFile");
    QTest::addColumn<bool>("openDrawer");
    QTest::newRow("none") << false << false << false;
    QTest::newRow("new item only") << true << false << false;
    QTest::newRow("item file only") << false << true << false;
    QTest::newRow("drawer only") << false << false << true;
    QTest::newRow("all") << true << true << true;
}

void TstSaleModes::toolButtonRights()
{
    QFETCH(bool, itmAdd);
    QFETCH(bool, itmFile);
    QFETCH(bool, openDrawer);
    LoginTestDatabase base;
    base.db->createTable(KvelUsr::dictionary());
    // A second user who holds every right. If the rights were taken from this record instead of
    // the clerk's, every row except the last would fail.
    addRow(*base.db, KvelUsr::TableName, { { KvelUsr::UserName, "Administrator" }, { KvelUsr::ItmAdd, true },
        { KvelUsr::ItmFile, true }, { KvelUsr::OpenDrawer, true } });
    addRow(*base.db, KvelUsr::TableName, { { KvelUsr::UserName, "CLERK" }, { KvelUsr::ItmAdd, itmAdd },
        { KvelUsr::ItmFile, itmFile }, { KvelUsr::OpenDrawer, openDrawer } });
    auto usrFile = OpenTable(*base.db, QString::fromLatin1(KvelUsr::TableName), QString::fromLatin1(KvelUsr::ByUserName), true);
    // The rights are read from the record the table stands on, so the user has to be located
    // before the call below.
    QVERIFY(usrFile->locate(KvelUsr::UserName, { QStringLiteral("CLERK") }));
    const ToolButtonRights r = ApplyToolButtonRights(*usrFile);
    QCOMPARE(r.newItem, itmAdd);
    QCOMPARE(r.item, itmFile);
    QCOMPARE(r.drawer, openDrawer);
}

// The second column stores both currency rates as 0, which the header must turn into 1. Types 1
// and 2 go through the same layaway checks in postedSale().
void TstSaleModes::postedSale_data()
{
    QTest::addColumn<int>("transType");
    QTest::addColumn<bool>("ratesZero");
    QTest::newRow("plain sale") << 0 << false;
    QTest::newRow("plain sale, rates 0") << 0 << true;
    QTest::newRow("layaway deposit") << 1 << false;
    QTest::newRow("layaway completed") << 2 << true;
}

void TstSaleModes::postedSale()
{
    QFETCH(int, transType);
    QFETCH(bool, ratesZero);
    LoginTestDatabase base;
    base.db->createTable(KvelSal::dictionary());
    // The amounts fit together. The plain totals give 40.00 + 2.00 + 3.99 = 45.99, the layaway
    // totals give 100.00 + 5.00 + 9.98 = 114.98, and 114.98 less the deposits of 65.99 leaves the
    // balance of 48.99. Payment slot 2, credit notes 1 and 3 and the repair's PST flag are left
    // unset on purpose of the checks on empty columns below.
    QVariantMap row = {
        { KvelSal::ReceiptNo, "1042" }, { KvelSal::StoreNo, 2 }, { KvelSal::Date, QDate(2026, 3, 14) },
        { KvelSal::Telephone, "5145550101" }, { KvelSal::DayReceiptNo, "7" }, { KvelSal::TransType, transType },
        { KvelSal::UserName, "CLERK" }, { KvelSal::SubTotal, 40.0 }, { KvelSal::TotalGST, 2.0 },
        { KvelSal::TotalPST, 3.99 }, { KvelSal::LaySubTotal, 100.0 }, { KvelSal::LayTotalGST, 5.0 },
        { KvelSal::LayTotalPST, 9.98 }, { KvelSal::ControlNo, "41" }, { KvelSal::Deposit, 65.99 },
        { KvelSal::Balance, 48.99 }, { KvelSal::GSTRate, 5.0 }, { KvelSal::PSTRate, 0.0 },
        { KvelSal::CurrRate1, ratesZero ? 0.0 : 1.25 }, { KvelSal::CurrRate2, ratesZero ? 0.0 : 1.35 },
        { KvelSal::PaymentType(1), 1 }, { KvelSal::PayReceived(1), 50.0 }, { KvelSal::PaymentType(3), 20 },
        { KvelSal::PayReceived(3), 1.5 }, { KvelSal::CreditNoteRec(2), "700" }, { KvelSal::CreditNoteGiven, "701" },
        { KvelSal::RepairNo, "R9" }, { KvelSal::RepairPrice, 12.5 }, { KvelSal::RepairCost, 4.0 },
        { KvelSal::RepGSTTaxable, true }, { KvelSal::RepDescription, "Strap" }, { KvelSal::Commission, 1.75 },
        { KvelSal::AddDiscount, 0.5 },
    };
    addRow(*base.db, KvelSal::TableName, row);
    auto salFile = OpenTable(*base.db, QString::fromLatin1(KvelSal::TableName), QString::fromLatin1(KvelSal::ByTransactionNo), true);
    // ReadPostedSale takes the record the table stands on. The table holds a single row, so the
    // first record is the sale.
    salFile->first();
    const PostedSaleHeader h = ReadPostedSale(*salFile);
    const QString r = QStringLiteral("1042");
    // Reads the expected amount past the program's table layer, so an error made alike in writing
    // and reading through that layer cannot hide itself.
    auto col = [&](const QString& c) { return stored(base, r, c); };

    QCOMPARE(h.salesPerson, QStringLiteral("CLERK"));
    QCOMPARE(h.transDate, QDate(2026, 3, 14));
    QCOMPARE(h.receiptNo, r);
    QCOMPARE(h.dayReceiptNo, QStringLiteral("7"));
    QCOMPARE(h.storeNo, QStringLiteral("2"));
    QCOMPARE(h.telephone, QStringLiteral("5145550101"));
    QCOMPARE(h.gstRateLabel, QStringLiteral("5%"));
    // A rate of 0 gives an empty label, not "0%".
    QCOMPARE(h.pstRateLabel, QString());
    if (transType == 0) {
        QCOMPARE(h.subTotal, col(KvelSal::SubTotal));
        QCOMPARE(h.totalGST, col(KvelSal::TotalGST));
        QCOMPARE(h.totalPST, col(KvelSal::TotalPST));
        QCOMPARE(h.orderTotal, m("45.99"));
        // The row stores a deposit of 65.99 and a balance of 48.99 whatever its type. On a plain
        // sale the header must ignore them and leave these fields at zero.
        QVERIFY(!h.layaway && !h.existingLayaway);
        QCOMPARE(h.deposit, Currency());
        QCOMPARE(h.totalDeposit, Currency());
        QCOMPARE(h.balance, Currency());
    } else {
        QCOMPARE(h.subTotal, col(KvelSal::LaySubTotal));
        QCOMPARE(h.totalGST, col(KvelSal::LayTotalGST));
        QCOMPARE(h.totalPST, col(KvelSal::LayTotalPST));
        // On a layaway the plain total columns describe this payment and the Lay columns the whole
        // order. The deposit is therefore 40.00 + 2.00 + 3.99 = 45.99, against an order total of
        // 114.98.
        QCOMPARE(h.depositGST, col(KvelSal::TotalGST));
        QCOMPARE(h.depositPST, col(KvelSal::TotalPST));
        QCOMPARE(h.orderTotal, m("114.98"));
        QVERIFY(h.layaway && h.existingLayaway);
        QCOMPARE(h.deposit, m("45.99"));
        // The layaway's deposits and balance as this transaction left them.
        QCOMPARE(h.totalDeposit, col(KvelSal::Deposit));
        QCOMPARE(h.balance, col(KvelSal::Balance));
    }
    // The control number is passed on for a plain sale too; it does not depend on the layaway
    // flags.
    QCOMPARE(h.layawayNo, QStringLiteral("41"));
    // The rates are plain numbers.
    auto rate = [&](const char* c) {
        // Unlike money, a rate is not scaled by ten thousand, so the text goes through a double.
        // No condition is needed because the table has one row.
        return Currency::fromDouble(base.value(QStringLiteral("SELECT \"%1\" FROM \"KvelSal\"").arg(QLatin1String(c))).toDouble());
    };
    QCOMPARE(h.currRate1, ratesZero ? m("1") : rate(KvelSal::CurrRate1));
    QCOMPARE(h.currRate2, ratesZero ? m("1") : rate(KvelSal::CurrRate2));
    // Pins the value to a literal as well, so that a rate misread in the same way by the helper
    // and by the header would still fail.
    QCOMPARE(h.currRate1, ratesZero ? m("1") : m("1.25"));
    // Slots are counted from 1 in the column names and from 0 in the arrays. Slot 2 was never
    // written and must read as 0, without moving slot 3 into its place.
    QCOMPARE(h.paymentType, (std::array<int, 3> { 1, 0, 20 }));
    QCOMPARE(h.amount[0], col(KvelSal::PayReceived(1)));
    QCOMPARE(h.amount[2], col(KvelSal::PayReceived(3)));
    QCOMPARE(h.creditNoRec, (std::array<QString, 3> { "", "700", "" }));
    QCOMPARE(h.creditNoGiven, QStringLiteral("701"));
    QCOMPARE(h.repairNo, QStringLiteral("R9"));
    QCOMPARE(h.repairPrice, col(KvelSal::RepairPrice));
    QCOMPARE(h.repairCost, col(KvelSal::RepairCost));
    QVERIFY(h.repGSTTaxable && !h.repPSTTaxable);
    QCOMPARE(h.repairDescription, QStringLiteral("Strap"));
    QCOMPARE(h.commission, col(KvelSal::Commission));
    QCOMPARE(h.addDiscountAmt, col(KvelSal::AddDiscount));
}

// An answer of 1 is an accepted log-in and 2 a cancelled one, the same values that
// loginWhenCreated() uses.
void TstSaleModes::clearScreen_data()
{
    QTest::addColumn<int>("loginAnswer");
    QTest::newRow("accepted") << 1;
    QTest::newRow("cancelled") << 2;
}

void TstSaleModes::clearScreen()
{
    QFETCH(int, loginAnswer);
    LoginTestDatabase base;
    for (const TableDictionary& dict : { KvelItm::dictionary(), KvelCus::dictionary(), KvelLay::dictionary(),
             KvelLyd::dictionary(), KvelRep::dictionary(), KvelCdt::dictionary() })
        base.db->createTable(dict);
    Database tmp(ConnectionSpec::memory());
    addRow(*base.db, KvelItm::TableName, { { KvelItm::Code, "A1" }, { KvelItm::StoreNo, 0 }, { KvelItm::Active, true },
        { KvelItm::RegularPrice, 10.0 }, { KvelItm::MaxDiscount, 100 } });
    SaleModel sale(tmp, *base.db, SaleSettings {}, [](const SaleMessage&) { return QChar('O'); });
    sale.StartNewSale();
    // The returned index names the new line in the calls that follow. Creating the line, setting
    // its code and then running the before-post step follows the entry of one line by a cashier.
    int i = sale.DetFileNewRecord();
    sale.DetFileCodeChange(i, QStringLiteral("A1"));
    sale.DetFileBeforePost(i);
    // Guards the check further down: if the total were already zero here, a zero total after
    // clearing would prove nothing.
    QVERIFY(sale.OrderTotal != Currency());
    int asked = 0;
    // The result tells whether the screen stays open. The log-in is asked for exactly once in
    // either case, and a cancelled one gives false; what the model then holds is not checked.
    const bool open = BtnClearClick(sale, [&] { ++asked; return loginAnswer; });
    QCOMPARE(asked, 1);
    QCOMPARE(open, loginAnswer == 1);
    if (open) {
        QVERIFY(sale.EntryMode);
        QCOMPARE(sale.OrderTotal, Currency());
        // Looks for codes instead of an empty list, so a blank line waiting for entry is allowed.
        QVERIFY(std::none_of(sale.lines().begin(), sale.lines().end(), [](const SaleLine& l) { return !l.code.isEmpty(); }));
    }
}

// The global flag SaleLoginRequired works once: a call that finds it set asks for the log-in and
// resets it, whether the answer was accepted or cancelled. It therefore has to be set again before
// each case that should ask, and the count in asked runs on through the three calls.
void TstSaleModes::loginWhenCreated()
{
    int asked = 0;
    SaleLoginRequired = false;
    // The answer would be a cancel, so a true result shows that the callback was not consulted.
    QVERIFY(SaleScreenLogin([&] { ++asked; return 2; }));
    QCOMPARE(asked, 0);
    SaleLoginRequired = true;
    QVERIFY(!SaleScreenLogin([&] { ++asked; return 2; }));
    QCOMPARE(asked, 1);
    QVERIFY(!SaleLoginRequired);
    SaleLoginRequired = true;
    QVERIFY(SaleScreenLogin([&] { ++asked; return 1; }));
    QCOMPARE(asked, 2);
    QVERIFY(!SaleLoginRequired);
}

void TstSaleModes::postedSaleLines()
{
    LoginTestDatabase base;
    base.db->createTable(KvelSld::dictionary());
    // Every line gets the same list price, discount and GST flag. Only line number 2 is PST
    // taxable, which lets the checks tell the two lines' flags apart.
    auto line = [&](const char* receipt, int store, int lineNo, const char* code, double qty, double price) {
        addRow(*base.db, KvelSld::TableName, { { KvelSld::ReceiptNo, receipt }, { KvelSld::StoreNo, store },
            { KvelSld::LineNo, lineNo }, { KvelSld::ItemCode, code }, { KvelSld::Description, QString(QString::fromLatin1(code) + QStringLiteral(" item")) },
            { KvelSld::Quantity, qty }, { KvelSld::RegularPrice, 12.0 }, { KvelSld::DiscountRate, 10.0 },
            { KvelSld::Price, price }, { KvelSld::AddDiscount, 0.25 }, { KvelSld::GSTTaxable, true },
            { KvelSld::PSTTaxable, lineNo == 2 }, { KvelSld::Commission, false } });
    };
    // Lines stored out of order, and lines of neighbouring sales that must not show.
    line("1042", 0, 2, "B2", -1, 10.8);
    line("1042", 0, 1, "A1", 2.5, 10.8);
    // The neighbours differ in one way each: the same receipt in another store, another receipt
    // number, and a number that merely begins with 1042. The last would slip in if receipts were
    // matched by prefix.
    line("1042", 1, 1, "X9", 1, 1);
    line("1041", 0, 1, "Y9", 1, 1);
    line("10420", 0, 1, "Z9", 1, 1);
    auto sld = OpenTable(*base.db, QString::fromLatin1(KvelSld::TableName), QString::fromLatin1(KvelSld::ByTransactionNo), true);
    // The lines come back by line number, so A1 is first although B2 was stored first.
    const QList<SaleLine> lines = ReadPostedSaleLines(*sld, QStringLiteral("1042"), 0);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].code, QStringLiteral("A1"));
    QCOMPARE(lines[0].itemCode, QStringLiteral("A1"));
    // The stored item code fills both code fields, while the barcode stays empty.
    QCOMPARE(lines[0].barcode, QString());
    QCOMPARE(lines[0].description, QStringLiteral("A1 item"));
    QCOMPARE(lines[0].quantity, 2.5);
    QCOMPARE(lines[0].retailPrice, m("12"));
    QCOMPARE(lines[0].discountRate, m("10"));
    QCOMPARE(lines[0].price, m("10.8"));
    // 2.5 x 10.80 = 27.00. The additional discount of 0.25 is kept in its own field and is not
    // taken off here.
    QCOMPARE(lines[0].extAmount(), m("27"));
    QCOMPARE(lines[0].addDiscount, m("0.25"));
    QVERIFY(lines[0].gstTaxable && !lines[0].pstTaxable && !lines[0].commission);
    QCOMPARE(lines[1].code, QStringLiteral("B2"));
    QCOMPARE(lines[1].quantity, -1.0);
    // A negative quantity is kept and gives a negative amount: -1 x 10.80.
    QCOMPARE(lines[1].extAmount(), m("-10.8"));
    QVERIFY(lines[1].pstTaxable);
    // The table is left whole.
    int all = 0;
    // Counts through the same table object, so a range or filter left on it by the read would give
    // fewer than the five stored rows.
    for (sld->first(); !sld->eof(); sld->next())
        ++all;
    QCOMPARE(all, 5);
    // An unknown receipt gives an empty list.
    QVERIFY(ReadPostedSaleLines(*sld, QStringLiteral("9999"), 0).isEmpty());
}

// Only repair 5 is open and in store 0. The other rows each fail for a single reason, the last
// because its text is not a number, even though it contains the 5 of the open repair.
void TstSaleModes::repairPickup_data()
{
    QTest::addColumn<QString>("repairNo");
    QTest::addColumn<bool>("found");
    QTest::newRow("open repair") << "5" << true;
    QTest::newRow("completed repair") << "6" << false;
    QTest::newRow("cancelled repair") << "7" << false;
    QTest::newRow("other store's repair") << "8" << false;
    QTest::newRow("no such repair") << "99" << false;
    QTest::newRow("no number") << "R5" << false;
}

void TstSaleModes::repairPickup()
{
    QFETCH(QString, repairNo);
    QFETCH(bool, found);
    LoginTestDatabase base;
    for (const TableDictionary& dict : { KvelItm::dictionary(), KvelCus::dictionary(), KvelLay::dictionary(),
             KvelLyd::dictionary(), KvelRep::dictionary(), KvelCdt::dictionary() })
        base.db->createTable(dict);
    Database tmp(ConnectionSpec::memory());
    // The number is stored both as a number and as text, and the price, cost and tax flags are the
    // same for every repair, so only the store and the two state flags decide whether one can be
    // picked up.
    auto repair = [&](int no, int store, bool completed, bool cancelled) {
        addRow(*base.db, KvelRep::TableName, { { KvelRep::RepairNo, no }, { KvelRep::StoreNo, store }, { KvelRep::RepairStr, QString::number(no) },
            { KvelRep::Completed, completed }, { KvelRep::Cancelled, cancelled }, { KvelRep::Price, 30.0 },
            { KvelRep::Cost, 10.0 }, { KvelRep::GSTTaxable, true }, { KvelRep::PSTTaxable, false },
            { KvelRep::Description, "New strap" } });
    };
    repair(5, 0, false, false);
    repair(6, 0, true, false);
    repair(7, 0, false, true);
    repair(8, 1, false, false);
    // The store is left at its default, for which the sale below shows "0". Repair 8 belongs to
    // store 1 and so is out of reach.
    SaleSettings settings;
    settings.userName = QStringLiteral("CLERK");
    SaleModel sale(tmp, *base.db, settings, [](const SaleMessage&) { return QChar('O'); });
    // Has to exist before the pickup starts, because it acknowledges the message of a failed
    // search and records it for the checks.
    ScriptedDialogAnswerer answers;
    answers.setAcknowledgeMessages(true);
    QCOMPARE(StartRepairSale(sale, repairNo), found);
    // A repair that cannot be picked up must not leave a sale started, so entry mode follows the
    // result.
    QCOMPARE(sale.EntryMode, found);
    if (found) {
        QCOMPARE(answers.requests().size(), 0);
        QCOMPARE(sale.RepairNo, QStringLiteral("5"));
        QCOMPARE(sale.RepairPrice, m("30"));
        QCOMPARE(sale.RepairCost, m("10"));
        QVERIFY(sale.RepGSTTaxable && !sale.RepPSTTaxable);
        QCOMPARE(sale.RepairDescription, QStringLiteral("New strap"));
        QCOMPARE(sale.StoreNo, QStringLiteral("0"));
        QCOMPARE(sale.SalesPerson, QStringLiteral("CLERK"));
        QCOMPARE(sale.PaymentType, (std::array<int, 3> { 0, 0, 0 }));
    } else {
        // Every kind of refusal gives the same single message; the user is not told whether the
        // repair was completed, cancelled or absent.
        QCOMPARE(answers.requests().size(), 1);
        QCOMPARE(answers.requests().first().text, QStringLiteral("Can not locate the Repair"));
    }
}

namespace {

// A sale of two lines (A1 x 2 at 9.00 listed 10.00, B2 x 1 at 5.00), stored as posting leaves it, with
// the layaway 41 of store 0 holding one line (C3) and deposits as they stand today.
struct PostedSaleBase {
    LoginTestDatabase base;
    Database tmp { ConnectionSpec::memory() };
    // The items' picture paths point into this directory, which is deleted together with the
    // object, so the paths hold only while the fixture lives.
    QTemporaryDir pictures;

    // With layawayKept false, the sale still carries control number 41 but the layaway and its
    // line are not stored, as when a layaway has since been removed. The flag has no bearing on
    // the sale's own two lines.
    explicit PostedSaleBase(int transType, bool layawayKept = true)
    {
        for (const char* code : { "A1", "B2", "C3" }) {
            QFile f(pictures.filePath(QString::fromLatin1(code) + QStringLiteral(".jpg")));
            // Opening for writing creates an empty file, which is enough, since the tests look
            // only at the end of the path.
            f.open(QIODevice::WriteOnly);
        }
        for (const TableDictionary& dict : { KvelItm::dictionary(), KvelCus::dictionary(), KvelLay::dictionary(),
                 KvelLyd::dictionary(), KvelRep::dictionary(), KvelCdt::dictionary(), KvelSal::dictionary(),
                 KvelSld::dictionary() })
            base.db->createTable(dict);
        // The items carry today's description and the list price of 10.00, unlike the stored
        // lines, so a sale wrongly filled from the item table would be noticed.
        for (const char* code : { "A1", "B2", "C3" })
            addRow(*base.db, KvelItm::TableName, { { KvelItm::Code, code }, { KvelItm::StoreNo, 0 }, { KvelItm::Active, true },
                { KvelItm::Description1, QString(QString::fromLatin1(code) + QStringLiteral(" today")) },
                { KvelItm::RegularPrice, 10.0 }, { KvelItm::MaxDiscount, 100 }, { KvelItm::GSTTaxable, true },
                { KvelItm::PicFileName, pictures.filePath(QString::fromLatin1(code) + QStringLiteral(".jpg")) } });
        // The lines give 2 x 9.00 + 5.00 = 23.00, and 5% GST adds 1.15, which makes 24.15. Read as
        // a layaway payment, the same 24.15 is the deposit, and 100.00 + 5.00 - 24.15 leaves the
        // balance of 80.85.
        addRow(*base.db, KvelSal::TableName, { { KvelSal::ReceiptNo, "1042" }, { KvelSal::StoreNo, 0 },
            { KvelSal::Date, QDate(2026, 3, 14) }, { KvelSal::DayReceiptNo, "7" }, { KvelSal::TransType, transType },
            { KvelSal::UserName, "CLERK" }, { KvelSal::SubTotal, 23.0 }, { KvelSal::TotalGST, 1.15 },
            { KvelSal::TotalPST, 0.0 }, { KvelSal::LaySubTotal, 100.0 }, { KvelSal::LayTotalGST, 5.0 },
            { KvelSal::LayTotalPST, 0.0 }, { KvelSal::ControlNo, transType ? "41" : "" }, { KvelSal::Deposit, 24.15 },
            { KvelSal::Balance, 80.85 }, { KvelSal::GSTRate, 5.0 }, { KvelSal::CurrRate1, 1.25 }, { KvelSal::CurrRate2, 0.0 },
            { KvelSal::PaymentType(1), 0 }, { KvelSal::PayReceived(1), 30.0 }, { KvelSal::AddDiscount, 0.0 } });
        // The discount rate is derived from the price so that it agrees with the list price of
        // 10.00: 10% for 9.00 and 50% for any other price, which here is 5.00.
        auto line = [&](int lineNo, const char* code, double qty, double price) {
            addRow(*base.db, KvelSld::TableName, { { KvelSld::ReceiptNo, "1042" }, { KvelSld::StoreNo, 0 },
                { KvelSld::LineNo, lineNo }, { KvelSld::ItemCode, code },
                { KvelSld::Description, QString(QString::fromLatin1(code) + QStringLiteral(" as sold")) },
                { KvelSld::Quantity, qty }, { KvelSld::RegularPrice, 10.0 }, { KvelSld::DiscountRate, price == 9.0 ? 10.0 : 50.0 },
                { KvelSld::Price, price }, { KvelSld::GSTTaxable, true } });
        };
        line(1, "A1", 2, 9.0);
        line(2, "B2", 1, 5.0);
        if (layawayKept) {
            // A second deposit of 50.00 was made after the sale, so the layaway now stands at
            // 74.15 while the sale's own record still says 24.15. Showing the sale must use the
            // latter.
            addRow(*base.db, KvelLay::TableName, { { KvelLay::ControlNo, 41 }, { KvelLay::StoreNo, 0 }, { KvelLay::ControlStr, "41" },
                { KvelLay::SubTotal, 100.0 }, { KvelLay::TotalGST, 5.0 }, { KvelLay::Deposit(1), 24.15 },
                { KvelLay::Deposit(2), 50.0 }, { KvelLay::Completed, false }, { KvelLay::Cancelled, false } });
            // 10 x 10.00 matches the layaway subtotal of 100.00. The code C3 is not on the sale
            // itself, so it shows which lines were loaded.
            addRow(*base.db, KvelLyd::TableName, { { KvelLyd::ControlNo, 41 }, { KvelLyd::StoreNo, 0 }, { KvelLyd::LineNo, 1 },
                { KvelLyd::ItemCode, "C3" }, { KvelLyd::Description, "C3 on layaway" }, { KvelLyd::Quantity, 10.0 },
                { KvelLyd::RegularPrice, 10.0 }, { KvelLyd::Price, 10.0 }, { KvelLyd::GSTTaxable, true } });
        }
    }
    // The caller owns the returned table. The tests declare the fixture first, so their tables are
    // destroyed before the database they were opened on.
    std::unique_ptr<Table> open(const char* table, const char* index)
    {
        return OpenTable(*base.db, QString::fromLatin1(table), QString::fromLatin1(index), true);
    }
};

} // namespace

// The codes column tells where the lines come from: a layaway payment shows the layaway's line C3,
// and falls back to the sale's own A1 and B2 once the layaway is gone. Revising is offered only
// for a plain sale and the exact name Administrator.
void TstSaleModes::showPostedSale_data()
{
    QTest::addColumn<int>("transType");
    QTest::addColumn<bool>("layawayKept");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<bool>("reviseOffered");
    QTest::newRow("plain sale, administrator") << 0 << true << "Administrator" << "A1 B2" << true;
    QTest::newRow("plain sale, clerk") << 0 << true << "CLERK" << "A1 B2" << false;
    QTest::newRow("plain sale, administrator in lower case") << 0 << true << "administrator" << "A1 B2" << false;
    QTest::newRow("layaway deposit") << 1 << true << "Administrator" << "C3" << false;
    QTest::newRow("layaway deposit, layaway gone") << 1 << false << "Administrator" << "A1 B2" << false;
}

void TstSaleModes::showPostedSale()
{
    QFETCH(int, transType);
    QFETCH(bool, layawayKept);
    QFETCH(QString, user);
    QFETCH(QString, codes);
    QFETCH(bool, reviseOffered);
    PostedSaleBase db(transType, layawayKept);
    SaleSettings settings;
    settings.userName = user;
    SaleModel sale(db.tmp, *db.base.db, settings, [](const SaleMessage&) { return QChar('O'); });
    auto sal = db.open(KvelSal::TableName, KvelSal::ByTransactionNo);
    auto sld = db.open(KvelSld::TableName, KvelSld::ByTransactionNo);
    // Places the table on the sale; ShowPostedSale below reads the header from that record.
    QVERIFY(LocatePostedSale(*sal, QStringLiteral("1042"), 0));
    const ShownPostedSale shown = ShowPostedSale(sale, *sal, *sld, user, 3);
    QCOMPARE(shown.caption, QStringLiteral("Receipt # - 1042"));
    QVERIFY(!sale.EntryMode);
    QCOMPARE(shown.shown.editVisible, reviseOffered);
    QVERIFY(!shown.shown.clearVisible && !shown.shown.postVisible && shown.shown.numbersVisible);
    QStringList shownCodes;
    for (const SaleLine& l : sale.lines())
        shownCodes << l.code;
    QCOMPARE(shownCodes.join(u' '), codes);
    // Each shown line as stored, with its item's picture; the memory table holds the same lines.
    const QStringList rows = db.base.query(QStringLiteral(
        "SELECT \"ItemCode\", \"Description\", \"Quantity\", \"Price\" FROM \"KvelSld\" ORDER BY \"LineNo\""));
    // Both a plain sale and a payment whose layaway is gone show the sale's own lines, so they are
    // compared one by one with the stored rows.
    if (transType == 0 || !layawayKept) {
        QCOMPARE(sale.lines().size(), rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            // The client's output separates columns with a bar, in the order of the SELECT: code,
            // description, quantity, price.
            const QStringList v = rows[i].split(u'|');
            const SaleLine& l = sale.lines()[i];
            QCOMPARE(l.code, v[0]);
            QCOMPARE(l.description, v[1]);
            QCOMPARE(l.quantity, v[2].toDouble());
            // The price comes as ten-thousandths, 90000 for 9.00, while the quantity above is a
            // plain number.
            QCOMPARE(l.price, Currency::fromRaw(v[3].toLongLong()));
            // The stored sale line has no picture set, so the path has to be looked up in the item
            // table by code.
            QVERIFY2(l.picture.endsWith(v[0] + QStringLiteral(".jpg")), qPrintable(l.picture));
        }
    } else {
        QCOMPARE(sale.lines().first().description, QStringLiteral("C3 on layaway"));
    }
    int detRows = 0;
    for (sale.DetFile().first(); !sale.DetFile().eof(); sale.DetFile().next())
        ++detRows;
    QCOMPARE(detRows, int(sale.lines().size()));
    auto col = [&](const QString& c) { return stored(db.base, QStringLiteral("1042"), c); };
    if (transType == 0) {
        QCOMPARE(sale.SubTotal, col(KvelSal::SubTotal));
        QCOMPARE(sale.TotalGST, col(KvelSal::TotalGST));
        QCOMPARE(sale.OrderTotal, m("24.15"));
    } else {
        QCOMPARE(sale.SubTotal, col(KvelSal::LaySubTotal));
        // This payment alone: 23.00 + 1.15 + 0.00.
        QCOMPARE(sale.Deposit, m("24.15"));
        // The deposits and balance as this transaction left them, not today's (74.15 paid by now).
        QCOMPARE(sale.TotalDeposit, col(KvelSal::Deposit));
        QCOMPARE(sale.Balance, col(KvelSal::Balance));
    }
    QCOMPARE(sale.Amount[0], col(KvelSal::PayReceived(1)));
    // 24.15 / 1.25; a rate of 0 is shown as 1.
    QCOMPARE(sale.TotalCurrency1, transType == 0 ? m("19.32") : m("84"));
    QCOMPARE(sale.TotalCurrency2, sale.OrderTotal);
    if (transType == 0)
        QCOMPARE(sale.ChangeDue, m("5.85"));
    QCOMPARE(sale.SalesPerson, QStringLiteral("CLERK"));
    // Nothing a cashier does changes a shown sale.
    sale.AmountChange(1, m("1"), true);
    // The posted 30.00 must still be there after the attempt to enter 1.00.
    QCOMPARE(sale.Amount[0], col(KvelSal::PayReceived(1)));
}

void TstSaleModes::reviseSale()
{
    PostedSaleBase db(0);
    SaleSettings settings;
    settings.userName = QStringLiteral("Administrator");
    SaleModel sale(db.tmp, *db.base.db, settings, [](const SaleMessage&) { return QChar('O'); });
    auto sal = db.open(KvelSal::TableName, KvelSal::ByTransactionNo);
    auto sld = db.open(KvelSld::TableName, KvelSld::ByTransactionNo);
    QVERIFY(LocatePostedSale(*sal, QStringLiteral("1042"), 0));
    // The sale to copy is the record sal stands on, so it must be located first. Both tables are
    // lent as plain pointers and stay owned by this test.
    QVERIFY(StartNewSale(sale, true, sal.get(), sld.get()));
    QVERIFY(sale.EntryMode && sale.RevisingSale);
    // The sales person of the log-in, not the one who posted it.
    QCOMPARE(sale.SalesPerson, QStringLiteral("Administrator"));
    QCOMPARE(sale.lines().size(), 2);
    QCOMPARE(sale.lines()[0].code, QStringLiteral("A1"));
    // The line keeps the text and price of the posted sale, not today's description and 10.00 from
    // the item table.
    QCOMPARE(sale.lines()[0].description, QStringLiteral("A1 as sold"));
    QCOMPARE(sale.lines()[0].quantity, 2.0);
    QCOMPARE(sale.lines()[0].price, m("9"));
    QCOMPARE(sale.lines()[0].discountRate, m("10"));
    QCOMPARE(sale.lines()[1].price, m("5"));
    QCOMPARE(sale.OrderTotal, m("24.15"));
    // The rules run on a revised sale: a new quantity takes the item's price for it (3 x 10.00 + 5.00).
    sale.DetFileQuantityChange(0, 3);
    // Had the line kept its posted 9.00, the subtotal would be 32.00. The second line was not
    // touched and keeps its 5.00.
    QCOMPARE(sale.SubTotal, m("35"));
    // A plain new sale afterwards is no revision.
    QVERIFY(StartNewSale(sale));
    QVERIFY(!sale.RevisingSale);
    QCOMPARE(sale.OrderTotal, Currency());
}

// The last receipt number is the beginning of the stored 1042, so a partial match must count as
// not found. The window count separates a sale brought up in an existing window from one that
// needs a new window, since both return true.
void TstSaleModes::openPostedSale_data()
{
    QTest::addColumn<QString>("receiptNo");
    QTest::addColumn<int>("storeNo");
    QTest::addColumn<bool>("windowOpen");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<int>("newWindows");
    QTest::newRow("found") << "1042" << 0 << false << true << 1;
    QTest::newRow("already shown") << "1042" << 0 << true << true << 0;
    QTest::newRow("other store") << "1042" << 1 << false << false << 0;
    QTest::newRow("no such receipt") << "104" << 0 << false << false << 0;
}

void TstSaleModes::openPostedSale()
{
    QFETCH(QString, receiptNo);
    QFETCH(int, storeNo);
    QFETCH(bool, windowOpen);
    QFETCH(bool, expected);
    QFETCH(int, newWindows);
    PostedSaleBase db(0);
    auto sal = db.open(KvelSal::TableName, KvelSal::ByTransactionNo);
    ScriptedDialogAnswerer answers;
    answers.setAcknowledgeMessages(true);
    QStringList asked;
    int made = 0;
    // The first callback answers whether a window with that caption is already open, and the
    // second makes a new one. The second receives the sale table, which must then stand on the
    // requested receipt.
    const bool result = OpenPostedSale(receiptNo, storeNo, *sal,
        [&](const QString& caption) { asked << caption; return windowOpen; },
        [&](Table& salFile) {
            ++made;
            // A failed QCOMPARE in a lambda leaves only the lambda. The test is still marked as
            // failed, but the checks below go on running.
            QCOMPARE(salFile.fieldByName(KvelSal::ReceiptNo).asString(), receiptNo);
        });
    QCOMPARE(result, expected);
    QCOMPARE(made, newWindows);
    // Asked exactly once in every row, even when the sale does not exist.
    QCOMPARE(asked, QStringList { QStringLiteral("Receipt # - ") + receiptNo });
    if (expected) {
        QCOMPARE(answers.requests().size(), 0);
    } else {
        QCOMPARE(answers.requests().size(), 1);
        QCOMPARE(answers.requests().first().text, QStringLiteral("Can not locate the Sale"));
    }
}

// Runs with a QCoreApplication and no GUI, so nothing here may create a widget; the dialogs are
// answered by ScriptedDialogAnswerer instead.
QTEST_GUILESS_MAIN(TstSaleModes)
#include "tst_salemodes.moc"
