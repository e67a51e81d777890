// The sale model on a database of the engine the executable is built for (SQLite, or the test command's
// PostgreSQL cluster): the line rules over the item file, the totals, the payment lines and credit
// notes, the additional discount, the client, layaway and repair sections, and a seeded sequence of
// sales checked after every step against Python's decimal module (money_oracle.py). Rows the model
// writes are read back with the engine's own client.
#include "../../core/login/LoginTestDatabase.h"
#include "ItemRules.h"
#include "ItemTables.h"
#include "SaleModel.h"
#include "SaleOracle.h"
#include "SaleTables.h"
#include "dUtils06.h"

#include <QRandomGenerator>
#include <QtTest>

// Drives a sale model through the calls a sales screen would make and compares its public fields,
// its stored lines and the questions it asked with values worked out by hand or by the oracle. The
// tests build their own item and client tables, settings and scripted answers, then call
// StartNewSale before entering lines, because that call provides the empty first line. Lines go in
// by code, quantity and post; discounts, deposits and payments follow, since they are computed
// from the lines' total. The metatype declaration lets Currency values travel as QtTest data
// columns.
Q_DECLARE_METATYPE(Currency)

using SaleOracle::flag;
using SaleOracle::money;

namespace {

// Turns a literal into an exact amount. The parse result is dereferenced without a check, so the
// text has to be a valid number.
Currency m(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// Appends one row through the table layer: the map's keys are field names, and fields left out of
// the map are not set at all. existingLayaway counts on that when it reads back empty amounts for
// layaway 13.
void addRow(Database& db, const char* table, const QVariantMap& values)
{
    auto t = OpenTable(db, QString::fromLatin1(table), QString::fromLatin1(SequentialAccessIndex), true);
    t->append();
    for (auto it = values.begin(); it != values.end(); ++it)
        t->setValue(it.key(), it.value());
    t->post();
}

// A sale database: the item, client, layaway, repair and credit-note tables, and a few rows.
struct SaleDb {
    // Creates the tables empty in the engine's database, which the models get as their second
    // argument. They have to exist before a test adds rows or builds a model.
    SaleDb()
    {
        Database& d = *base.db;
        for (const TableDictionary& dict : { KvelItm::dictionary(), KvelCus::dictionary(), KvelLay::dictionary(),
                                             KvelLyd::dictionary(), KvelRep::dictionary(), KvelCdt::dictionary() })
            d.createTable(dict);
        // The sale's own lines live in this separate in-memory database, passed to the models as
        // their first argument, so the shop tables hold just the rows a test put there.
        tmp = std::make_unique<Database>(ConnectionSpec::memory());
    }
    // Adds an item of store 0 with the given regular price. Other fields come from the map, for
    // example a sale price or taxable flags.
    void item(const QString& code, const char* price, QVariantMap more = {})
    {
        // Insert replaces an existing key, so a code, store, regular price or first description
        // passed in the map is overwritten by the values here.
        more.insert(KvelItm::Code, code);
        more.insert(KvelItm::StoreNo, 0);
        more.insert(KvelItm::RegularPrice, Currency::parse(QString::fromLatin1(price))->toDouble());
        more.insert(KvelItm::Description1, QString(QStringLiteral("Item ") + code));
        // Active and MaxDiscount are defaults, filled in just when the map lacks them: activation
        // passes Active as false, and linePrices passes its own discount limits.
        if (!more.contains(KvelItm::Active))
            more.insert(KvelItm::Active, true);
        // A limit of 100 leaves the whole range from 0 to 100 percent open, so a test that does
        // not mention limits meets no warning.
        if (!more.contains(KvelItm::MaxDiscount))
            more.insert(KvelItm::MaxDiscount, 100);
        addRow(*base.db, KvelItm::TableName, more);
    }
    // The models are built on references to these two databases, so a SaleDb is declared before
    // the models that use it and outlives them.
    LoginTestDatabase base;
    std::unique_ptr<Database> tmp;
};

// The questions the model asked, and the answers given in turn (none left: the first button's letter).
struct Dialogs {
    QStringList asked;
    QList<QChar> answers;
    // The callback captures this object by pointer, so a Dialogs has to stay in place for as long
    // as its model can ask. Messages are recorded before they are answered, which lets a test
    // check text and order afterwards.
    SaleAsk ask()
    {
        return [this](const SaleMessage& msg) {
            // The parts are joined as caption, kind, text and buttons, with a leading beep mark
            // when the message sounds. A beep without caption, kind or buttons therefore reads
            // beep|||text|.
            asked << (msg.beep ? QStringLiteral("beep|") : QString()) + msg.caption + '|' + msg.kind + '|' + msg.text + '|' + msg.buttons;
            if (!answers.isEmpty())
                return answers.takeFirst();
            // With no scripted answer left, the letter after the first ampersand is taken: "&Yes
            // &No" gives Y and "&Ok" gives O. Buttons without an ampersand give a space.
            const int amp = msg.buttons.indexOf('&');
            return amp >= 0 ? msg.buttons.at(amp + 1).toUpper() : QChar(' ');
        };
    }
};

// Common starting settings, which tests copy and adjust. Several expectations follow from these
// numbers: the last layaway 41 makes 42 the next proposal, the last credit note 700 makes 701 the
// next, and the two rates are those applied to payment types 60 and 70.
SaleSettings plainSettings()
{
    SaleSettings s;
    s.taxes = { .fedTaxRate = 5, .provTaxRate = 9.975, .gstPstTaxable = false };
    s.rates = { .currRate1 = m("1.25"), .currRate2 = m("1.35") };
    s.userName = QStringLiteral("CLERK");
    s.lastLayawayNo = 41;
    s.lastCreditNo = 700;
    // The ceiling in percent for the additional discount once the first password is typed; the
    // second password raises it to 100.
    s.maxAddDiscount = m("10");
    s.addDiscountPass = QStringLiteral("pass");
    s.addFullDiscountPass = QStringLiteral("full");
    return s;
}

// A line entered on the sale's empty last line (or a new one), with a quantity when not 0.
int enter(SaleModel& sale, const QString& code, double quantity = 0)
{
    int i = int(sale.lines().size()) - 1;
    // An index of -1 means the sale has no lines yet; testing it first keeps at() from being
    // called out of range.
    if (i < 0 || !sale.lines().at(i).code.isEmpty())
        i = sale.DetFileNewRecord();
    sale.DetFileCodeChange(i, code);
    if (quantity != 0)
        sale.DetFileQuantityChange(i, quantity);
    sale.DetFileBeforePost(i);
    return i;
}

// Reads the lines back from the table rather than from the model's list, as
// code/description/amount with two decimals. An empty line gives //0.00. The walk moves the
// table's cursor and leaves it at the end.
QStringList storedLines(Table& det)
{
    QStringList rows;
    for (det.first(); !det.eof(); det.next())
        rows << det.fieldByName(SaleLineFields::Code).asString() + '/' + det.fieldByName(SaleLineFields::Description).asString() + '/'
                + det.fieldByName(SaleLineFields::ExtAmount).asCurrency().toString(2);
    return rows;
}

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for the
// test of the same name. The tests share no members, so each can run alone.
class TstSaleModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void linesTableLayout();
    void linePrices_data();
    void linePrices();
    void descriptionLines();
    void activation_data();
    void activation();
    void unknownCode();
    void badInput();
    void totals_data();
    void totals();
    void payments_data();
    void payments();
    void creditNotes();
    void cashInsteadOfCreditNote();
    void additionalDiscount();
    void distributeTargets();
    void clientLookup();
    void layawayPlan();
    void existingLayaway();
    void repairChoice();
    void seededSequence();
};

// QtTest calls this before each test function and each data row. When the engine's database cannot
// be used, the reason is reported and the test is skipped instead of failing.
void TstSaleModel::init()
{
    if (const QString why = LoginTestDatabase::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
}

// Pins the names and the order of the fields in the temporary lines table, so adding, renaming or
// moving a field there has to be matched here.
void TstSaleModel::linesTableLayout()
{
    SaleDb db;
    Dialogs dlg;
    SaleModel sale(*db.tmp, *db.base.db, plainSettings(), dlg.ask());
    QStringList names;
    for (const FieldDef& f : sale.DetFile().dictionary().fields)
        names << f.name;
    QCOMPARE(names, QStringList({ "RecId", "Code", "ItemCode", "Barcode", "Description", "Quantity", "RetailPrice",
                                  "DiscountRate", "Price", "Commission", "AddDiscount", "GSTTaxable", "PSTTaxable",
                                  "MaxDiscount", "FixedDiscount", "ExtAmount", "Remarks", "Picture", "LineOrder" }));
    // Two sales side by side keep lines of their own.
    SaleModel other(*db.tmp, *db.base.db, plainSettings(), dlg.ask());
    // Both models use the same in-memory database, so distinct table names are what keeps one
    // sale's lines out of the other.
    QVERIFY(other.DetFile().tableName() != sale.DetFile().tableName());
}

// Rows for the price rules, all on an item with regular price 20. A quantity of 0 leaves the
// model's own, and an empty typedPrice means no price is typed.
void TstSaleModel::linePrices_data()
{
    QTest::addColumn<QVariantMap>("item");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("typedPrice");
    QTest::addColumn<QString>("expected"); // quantity retail rate price max
    QTest::addColumn<int>("warnings");
    // This has to be the same day as the clock handed to the model in linePrices, or the
    // sale-price rows would test other periods.
    const QDate today(2026, 12, 13);
    QTest::newRow("regular price") << QVariantMap {} << false << 0.0 << "" << "1 20.0000 0.0000 20.0000 100.0000" << 0;
    // Six reaches both breaks, 2 and 5, and the higher one counts. The break replaces the retail
    // price itself, so the discount rate stays 0.
    QTest::newRow("second break wins over the first")
        << QVariantMap { { "Quantity1", 2 }, { "QtyPrice1", 18 }, { "Quantity2", 5 }, { "QtyPrice2", 15 } } << false << 6.0
        << "" << "6 15.0000 0.0000 15.0000 100.0000" << 0;
    QTest::newRow("first break")
        << QVariantMap { { "Quantity1", 2 }, { "QtyPrice1", 18 }, { "Quantity2", 5 }, { "QtyPrice2", 15 } } << false << 3.0
        << "" << "3 18.0000 0.0000 18.0000 100.0000" << 0;
    // The last day of the sale period still counts. While the sale price of 16 holds, the item's
    // least discount of 5 is not applied and the line's maximum discount becomes 0.
    QTest::newRow("sale price below the level")
        << QVariantMap { { "SalePrice", 16 }, { "SaleStart", today.addDays(-1) }, { "SaleEnd", today }, { "MinDiscount", 5 } }
        << false << 0.0 << "" << "1 16.0000 0.0000 16.0000 0.0000" << 0;
    // The period ended the day before, so the regular price and the normal limit apply again.
    QTest::newRow("sale over") << QVariantMap { { "SalePrice", 16 }, { "SaleStart", today.addDays(-9) }, { "SaleEnd", today.addDays(-1) } }
                               << false << 0.0 << "" << "1 20.0000 0.0000 20.0000 100.0000" << 0;
    // The quantity starts at the least sold, 3, and that starting quantity already reaches the
    // break at 3, giving 17 without anything typed.
    QTest::newRow("least sold 3") << QVariantMap { { "QtyMinSell", 3 }, { "Quantity1", 3 }, { "QtyPrice1", 17 } } << false << 0.0
                                  << "" << "3 17.0000 0.0000 17.0000 100.0000" << 0;
    // The least discount is given from the start: 20 less 10 % is 18, within the maximum of 30.
    QTest::newRow("least discount") << QVariantMap { { "MinDiscount", 10 }, { "MaxDiscount", 30 } } << true << 0.0 << ""
                                    << "1 20.0000 10.0000 18.0000 30.0000" << 0;
    // A price of 10 on 20 would be 50 % off. The strict limit brings the rate back to 25 %, so the
    // price becomes 15 and one warning is asked.
    QTest::newRow("price below the floor, strict") << QVariantMap { { "MaxDiscount", 25 } } << true << 0.0 << "10"
                                                   << "1 20.0000 25.0000 15.0000 25.0000" << 1;
    // Without the strict setting the same price stands: the rate of 50 goes past the line's
    // maximum of 25 and no warning appears.
    QTest::newRow("price below the floor, free") << QVariantMap { { "MaxDiscount", 25 } } << false << 0.0 << "10"
                                                 << "1 20.0000 50.0000 10.0000 25.0000" << 0;
    // The rate comes from the price as typed: (20 - 6.666) / 20 is 66.67 %. Taken from the rounded
    // 6.67 it would be 66.65 %.
    QTest::newRow("typed price rounds to cents") << QVariantMap {} << false << 0.0 << "6.666"
                                                 << "1 20.0000 66.6700 6.6700 100.0000" << 0;
    // The limit protects the same floor at the other price level: 20 % off 20 is 16, and 16 is 36
    // % below 25.
    QTest::newRow("limit restated from the MSR level")
        << QVariantMap { { "MSRPrice", 25 }, { "MaxDiscount", 20 } } << true << 0.0 << ""
        << "1 25.0000 0.0000 25.0000 36.0000" << 0;
}

// Enters one line for the data row, types a price when there is one, and compares quantity, retail
// price, rate, price and limit as a single text, so a failure shows them together.
void TstSaleModel::linePrices()
{
    QFETCH(QVariantMap, item);
    QFETCH(bool, strict);
    QFETCH(double, quantity);
    QFETCH(QString, typedPrice);
    QFETCH(QString, expected);
    QFETCH(int, warnings);
    SaleDb db;
    db.item("A1", "20", item);
    Dialogs dlg;
    SaleSettings settings = plainSettings();
    settings.strictDiscount = strict;
    // The price level is chosen by the row's name, so renaming the MSR row would change what it
    // tests.
    if (QByteArray(QTest::currentDataTag()).contains("MSR"))
        settings.retailPriceLevel = 1;
    // A fixed clock in place of the current day keeps the sale-price rows independent of when the
    // test runs.
    SaleModel sale(*db.tmp, *db.base.db, settings, dlg.ask(), [] { return QDate(2026, 12, 13); });
    sale.StartNewSale();
    // The code is typed in lower case on purpose: the item is stored as A1, and the line is
    // expected to carry A1 as well.
    const int i = enter(sale, "a1", quantity);
    if (!typedPrice.isEmpty())
        sale.DetFilePriceChange(i, *Currency::parse(typedPrice));
    const SaleLine& l = sale.lines().at(i);
    QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5").arg(l.quantity).arg(l.retailPrice.toString(), l.discountRate.toString(),
                                                                    l.price.toString(), l.maxDiscount.toString()),
             expected);
    QCOMPARE(dlg.asked.size(), warnings);
    // The message is compared just for rows that expect one, because first() needs a non-empty
    // list.
    if (warnings)
        QCOMPARE(dlg.asked.first(), QStringLiteral("Warning|H|Line No 1 discount exceeds allowable limit.|&Ok"));
    QCOMPARE(l.code, QStringLiteral("A1"));
    // The stored line carries the amount.
    Table& det = sale.DetFile();
    // The table's cursor is put on the first row before reading, since entering the line may have
    // left it elsewhere.
    det.first();
    QCOMPARE(det.fieldByName(SaleLineFields::ExtAmount).asCurrency(), l.extAmount());
}

// Checks the lines without item that carry an item's further descriptions: where they are
// inserted, how they are numbered and shown, and that they cannot take the focus.
void TstSaleModel::descriptionLines()
{
    SaleDb db;
    db.item("A1", "20", { { "Description2", "Second words" }, { "AddDescription2", "Red" }, { "AddDescription5", "Large" },
                          { "AddDescription7", "Not printed" } });
    db.item("B2", "5", { { "Description2", "Other" } });
    Dialogs dlg;
    SaleSettings settings = plainSettings();
    settings.printDescription = 2;
    settings.printAddDescr = true;
    // The arrays count from 0, so indexes 1, 4 and 6 belong to AddDescription2, 5 and 7. Index 6
    // gets no entry in descriptionN below, and its text is expected to be left out.
    settings.printAddDescrN[1] = settings.printAddDescrN[4] = settings.printAddDescrN[6] = true;
    settings.descriptionN[1] = "Colour";
    settings.descriptionN[4] = "Size";
    SaleModel sale(*db.tmp, *db.base.db, settings, dlg.ask());
    sale.StartNewSale();
    // The first line is entered, then a second; the first's descriptions come right after it.
    const int first = 0;
    sale.DetFileCodeChange(first, "A1");
    // The second line is made before the first is posted, so the descriptions have to be inserted
    // between two existing lines instead of appended.
    const int second = sale.DetFileNewRecord();
    QVERIFY(sale.DetFileBeforePost(first));
    // Posting the first line pushed the second one down by three, so the index returned earlier no
    // longer points to it and the last line is used.
    sale.DetFileCodeChange(sale.lines().size() - 1, "B2");
    QVERIFY(sale.DetFileBeforePost(sale.lines().size() - 1));
    Q_UNUSED(second);
    // Item B2 has a second description but no additional ones, so it adds a single line.
    // Description lines have an empty code and no amount.
    QCOMPARE(storedLines(sale.DetFile()),
             QStringList({ "A1/Item A1/20.00", "/Second words/0.00", "/Red/0.00", "/Large/0.00", "B2/Item B2/5.00",
                           "/Other/0.00" }));
    // The first item line took 1 and the second took 2 before any description existed, so the
    // first description gets 3 although it stands at index 1.
    QCOMPARE(sale.lines().at(1).recId, 3); // line numbers are the order lines were made in
    QCOMPARE(sale.ItemCodeDisplayText(0), FormatItemCode("A1", 0));
    QCOMPARE(sale.ItemCodeDisplayText(1), QString());
    QCOMPARE(sale.QuantityDisplayText(0), QStringLiteral("1"));
    QCOMPARE(sale.QuantityDisplayText(1), QString());
    // A quantity of 1.5 is expected to give an empty display text, like that of a line without
    // item. It is set back to 1 below, because the subtotal of 25 is 20 + 5 at one each.
    sale.DetFileQuantityChange(0, 1.5);
    QCOMPARE(sale.QuantityDisplayText(0), QString());
    QCOMPARE(SaleModel::MoneyDisplayText(sale.lines().at(1).price), QString());
    QCOMPARE(SaleModel::MoneyDisplayText(sale.lines().at(0).price), QStringLiteral("20.00"));
    sale.DetFileQuantityChange(0, 1);
    QVERIFY(!sale.SetLineFocusable(1));
    QVERIFY(sale.SetLineFocusable(0));
    QCOMPARE(sale.SubTotal, m("25"));
    // Enter on the empty description of a line without item ends the lines.
    const int empty = sale.DetFileNewRecord();
    QVERIFY(sale.EndOfLines(empty, QString()));
    // The new empty line was the seventh; ending the lines took it away again, leaving the six
    // from before.
    QCOMPARE(sale.lines().size(), 6);
}

// The stored column is text because the value is read back as text from the engine's own client.
void TstSaleModel::activation_data()
{
    QTest::addColumn<QChar>("answer");
    QTest::addColumn<QString>("stored");
    QTest::newRow("yes activates") << QChar('Y') << "1";
    QTest::newRow("no writes nothing") << QChar('N') << "0";
}

// Covers both answers to the question asked for an inactive item. Yes changes the item's row and
// keeps the line; No empties the line, asks for it to be started again and leaves the row alone.
void TstSaleModel::activation()
{
    QFETCH(QChar, answer);
    QFETCH(QString, stored);
    SaleDb db;
    db.item("OLD", "12", { { "Active", false } });
    Dialogs dlg;
    // The answer has to be queued first, because the question is asked inside DetFileCodeChange.
    dlg.answers << answer;
    SaleModel sale(*db.tmp, *db.base.db, plainSettings(), dlg.ask());
    sale.StartNewSale();
    sale.DetFileCodeChange(0, "OLD");
    QCOMPARE(dlg.asked, QStringList { "Confirmation|?|This is not an active item. Do you wish to activate?|&Yes &No" });
    // The CASE expression gives 1 or 0 on both engines, whose clients otherwise show a boolean in
    // different ways.
    QCOMPARE(db.base.value("SELECT CASE WHEN \"Active\" THEN 1 ELSE 0 END FROM \"KvelItm\" WHERE \"Code\" = 'OLD'"), stored);
    QCOMPARE(sale.RestartLinePending, answer == QChar('N'));
    QCOMPARE(sale.lines().at(0).code.isEmpty(), answer == QChar('N'));
    // The price counts as soon as the code is accepted; the line has not been posted here.
    QCOMPARE(sale.SubTotal, answer == QChar('N') ? m("0") : m("12"));
}

// An unknown code is refused when the line is posted: one beep message, the line emptied but kept
// in place, and the totals as they were.
void TstSaleModel::unknownCode()
{
    SaleDb db;
    db.item("A1", "20");
    Dialogs dlg;
    SaleModel sale(*db.tmp, *db.base.db, plainSettings(), dlg.ask());
    sale.StartNewSale();
    enter(sale, "A1");
    const int i = sale.DetFileNewRecord();
    sale.DetFileCodeChange(i, "NOPE");
    QVERIFY(!sale.DetFileBeforePost(i));
    QCOMPARE(dlg.asked, QStringList { "beep|||NOPE - Item does Not exist|" });
    QVERIFY(sale.RestartLinePending);
    // The refused line stays as an empty second line, ready for another code, and the stored table
    // shows it the same way.
    QCOMPARE(sale.lines().size(), 2);
    QVERIFY(sale.lines().at(1).code.isEmpty());
    QCOMPARE(storedLines(sale.DetFile()), QStringList({ "A1/Item A1/20.00", "//0.00" }));
    QCOMPARE(sale.OrderTotal, m("20")); // as before the bad line
}

// Values outside their range are refused without changing the field, the line or the totals, so a
// caller can read the old value again.
void TstSaleModel::badInput()
{
    SaleDb db;
    db.item("A1", "20");
    Dialogs dlg;
    SaleModel sale(*db.tmp, *db.base.db, plainSettings(), dlg.ask());
    sale.StartNewSale();
    const int i = enter(sale, "A1");
    const Currency before = sale.OrderTotal;
    sale.DetFileDiscountRateChange(i, m("101"), true);
    // A refused rate must not mark the line as fixed either, or it would later be left out when a
    // discount is spread over the lines.
    QVERIFY(!sale.lines().at(i).fixedDiscount);
    sale.DetFilePriceChange(i, m("-1"));
    QCOMPARE(sale.lines().at(i).price, m("20"));
    QCOMPARE(sale.OrderTotal, before);
    // The deposit's range is tested with the layaway on; its maximum is then the order total, 20
    // here because the item is not taxable.
    sale.LayawayChange(true);
    QCOMPARE(sale.DepositBounds.maxValue, before);
    // One cent beyond either end is enough for a refusal, and the deposit stays 0.
    QVERIFY(!sale.DepositChange(before + m("0.01")));
    QVERIFY(!sale.DepositChange(m("-0.01")));
    QCOMPARE(sale.Deposit, m("0"));
    // A number with a letter is refused and the proposed 42 stays, while blanks around a valid
    // number are removed.
    QVERIFY(!sale.LayawayNoChange("12A"));
    QCOMPARE(sale.LayawayNo, QStringLiteral("42"));
    QVERIFY(sale.LayawayNoChange(" 12 "));
    QCOMPARE(sale.LayawayNo, QStringLiteral("12"));
    QCOMPARE(SaleModel::ValueValidate(sale.DepositBounds), QStringLiteral("Value out of bounds\r") + OutOfBoundsErrrorText({}, true, true, 0, 20, 0));
    QCOMPARE(SaleModel::ValueValidate(sale.DiscountRateBounds(i)), QStringLiteral("Value out of bounds\r") + OutOfBoundsErrrorText({}, true, true, 0, 100, 0));
}

// Expected totals, with the tax rates of plainSettings at 5 % and 9.975 %. The last column is the
// amount of the lines on which PST is taken.
void TstSaleModel::totals_data()
{
    QTest::addColumn<bool>("taxOnTax");
    QTest::addColumn<QString>("lines"); // code:quantity ...
    QTest::addColumn<Currency>("repair");
    QTest::addColumn<QString>("expected"); // SubTotal GST PST OrderTotal TotalCurrency1 TotalCurrency2 Discount Commission PSTbase
    // GST on the first item is 0.50. With tax on tax the PST base is 10.50 + 10 = 20.50, and 9.975
    // % of it is 2.044875, so 2.04. The total 22.54 is divided by 1.25 and 1.35 for the two
    // currencies.
    QTest::newRow("tax on tax adds 10.50") << true << "T2:1 P1:1" << m("0") << "20.00 0.50 2.04 22.54 18.03 16.70 0.00 0.00 20.50";
    // The same lines without tax on tax: the base is 20, PST is 1.995 and rounds to 2.00.
    QTest::newRow("no tax on tax") << false << "T2:1 P1:1" << m("0") << "20.00 0.50 2.00 22.50 18.00 16.67 0.00 0.00 20.00";
    // The line amounts to 15, but its quantity counts 0 at the retail price, so the discount is 0
    // - 15 = -15. The commission amount is the line's 15.
    QTest::newRow("fractional quantity counts 0 at retail") << false << "C:1.5" << m("0") << "15.00 0.00 0.00 15.00 12.00 11.11 -15.00 15.00 0.00";
    // GST is half a cent, so the base is 0.105 and goes to the even cent, 0.10, while the GST
    // shown is 0.01. The total is 0.10 + 0.01 + 0.01.
    QTest::newRow("half a cent of tax on tax to even") << true << "D:1" << m("0") << "0.10 0.01 0.01 0.12 0.10 0.09 0.00 0.00 0.10";
    // There are no lines, so the PST base of the lines is 0.00, yet the repair is taxed: 2.25, and
    // 4.48875 rounded to 4.49.
    QTest::newRow("repair price taxed") << false << "" << m("45") << "45.00 2.25 4.49 51.74 41.39 38.33 0.00 0.00 0.00";
    QTest::newRow("discounted line") << false << "T2:3" << m("0") << "30.00 1.50 2.99 34.49 27.59 25.55 0.00 0.00 30.00";
}

// Enters the coded lines, sets the repair price and compares nine totals as one text.
void TstSaleModel::totals()
{
    QFETCH(bool, taxOnTax);
    QFETCH(QString, lines);
    QFETCH(Currency, repair);
    QFETCH(QString, expected);
    SaleDb db;
    db.item("T2", "10", { { "GSTTaxable", true }, { "PSTTaxable", true } });
    db.item("P1", "10", { { "PSTTaxable", true } });
    db.item("C", "10", { { "Commission", true } });
    db.item("D", "0.10", { { "GSTTaxable", true }, { "PSTTaxable", true } });
    Dialogs dlg;
    SaleSettings settings = plainSettings();
    settings.taxes.gstPstTaxable = taxOnTax;
    // The repair's tax flags start from the settings, so they are switched on before the model is
    // built; rows with repair price 0 are not affected.
    settings.repGSTTaxable = settings.repPSTTaxable = true;
    SaleModel sale(*db.tmp, *db.base.db, settings, dlg.ask());
    sale.StartNewSale();
    // Skipping empty parts makes an empty text mean no lines, as the repair row needs.
    for (const QString& l : lines.split(' ', Qt::SkipEmptyParts)) {
        const QStringList f = l.split(':');
        enter(sale, f[0], f[1].toDouble());
    }
    sale.RepairPriceChange(repair);
    const auto sums = sale.FooterSums();
    QCOMPARE(QStringList({ sale.SubTotal.toString(2), sale.TotalGST.toString(2), sale.TotalPST.toString(2), sale.OrderTotal.toString(2),
                           sale.TotalCurrency1.toString(2), sale.TotalCurrency2.toString(2), sale.Discount.toString(2),
                           sale.Commission.toString(2), sums[1].toString(2) })
                 .join(' '),
             expected);
    // Until something is typed, the first payment line offers the whole amount due.
    QCOMPARE(sale.Amount[0], sale.OrderTotal);
}

// All rows pay an order of 75. The typed amount goes on the first line, and the expectation shows
// how the balance, the payment types and the change follow.
void TstSaleModel::payments_data()
{
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<Currency>("typed");
    QTest::addColumn<QString>("expected"); // A1 A2 A3 T1 T2 T3 change
    QTest::newRow("50 leaves 25 on cash") << QList<int> { 0, 0, 0 } << m("50") << "50.00 25.00 0.00 0 0 0 0.0000";
    // The first line covers more than the 75, so the second has nothing to pay: its type 3 goes
    // back to 0 and the extra 5 is change.
    QTest::newRow("80 frees the second line") << QList<int> { 0, 3, 0 } << m("80") << "80.00 0.00 0.00 0 0 0 5.0000";
    // 40 at 1.25 is worth 50, so 25 remain for the second line in cash.
    QTest::newRow("first line in US dollars") << QList<int> { 60, 0, 0 } << m("40") << "40.00 25.00 0.00 60 0 0 0.0000";
    // The remaining 25 are expressed in the second line's currency: 25 / 1.25 is 20.
    QTest::newRow("balance at 1.25") << QList<int> { 0, 60, 0 } << m("50") << "50.00 20.00 0.00 0 60 0 0.0000";
    // 25 / 1.35 rounds to 18.52, which is worth 25.002. The surplus appears as change of 0.0020,
    // which is why change is compared to four decimals.
    QTest::newRow("balance at 1.35") << QList<int> { 0, 70, 0 } << m("50") << "50.00 18.52 0.00 0 70 0 0.0020";
    // The balance goes to the second line. The third has type 2 but no amount, and its type
    // returns to 0.
    QTest::newRow("third line keeps its amount") << QList<int> { 0, 0, 2 } << m("50") << "50.00 25.00 0.00 0 0 0 0.0000";
}

void TstSaleModel::payments()
{
    QFETCH(QList<int>, types);
    QFETCH(Currency, typed);
    QFETCH(QString, expected);
    SaleDb db;
    db.item("S75", "75");
    Dialogs dlg;
    SaleSettings settings = plainSettings();
    // Without taxes the order total is the item's price, which keeps the payment figures easy to
    // check.
    settings.taxes = {};
    SaleModel sale(*db.tmp, *db.base.db, settings, dlg.ask());
    sale.StartNewSale();
    enter(sale, "S75");
    QCOMPARE(sale.OrderTotal, m("75"));
    // The types are set before the amount, because typing the amount spreads the balance according
    // to them. The calls count payment lines from 1, the arrays from 0.
    for (int n = 1; n <= 3; ++n)
        sale.PaymentTypeChange(n, types[n - 1]);
    sale.AmountChange(1, typed, true);
    QCOMPARE(QStringList({ sale.Amount[0].toString(2), sale.Amount[1].toString(2), sale.Amount[2].toString(2),
                           QString::number(sale.PaymentType[0]), QString::number(sale.PaymentType[1]),
                           QString::number(sale.PaymentType[2]), sale.ChangeDue.toString() })
                 .join(' '),
             expected);
    QVERIFY(sale.CreditNoGiven.isEmpty());
    // A recomputation offers the whole amount due on the first line again.
    sale.RecalcSaleTotals();
    QCOMPARE(sale.Amount[0], m("75"));
}

// Follows two open notes through the second and third payment lines, then a credit note proposed
// for money given back. Payment type 1 is the one that takes a note number.
void TstSaleModel::creditNotes()
{
    SaleDb db;
    db.item("S75", "75");
    addRow(*db.base.db, KvelCdt::TableName, { { "CreditNo", 501 }, { "CreditStr", "501" }, { "CdtAmtGiven", 20 }, { "CreditReceived", false } });
    addRow(*db.base.db, KvelCdt::TableName, { { "CreditNo", 502 }, { "CreditStr", "502" }, { "CdtAmtGiven", 30 }, { "CreditReceived", false } });
    // This note is already marked as received, so it must not be offered.
    addRow(*db.base.db, KvelCdt::TableName, { { "CreditNo", 503 }, { "CreditStr", "503" }, { "CdtAmtGiven", 9 }, { "CreditReceived", true } });
    Dialogs dlg;
    SaleSettings settings = plainSettings();
    settings.taxes = {};
    SaleModel sale(*db.tmp, *db.base.db, settings, dlg.ask());
    sale.StartNewSale();
    enter(sale, "S75");
    QCOMPARE(sale.CreditNotesOffered(2), QStringList({ "501", "502" }));
    // A note on the second line: its amount is locked; a first amount of 50 puts 5 on the third line.
    sale.PaymentTypeChange(2, 1);
    QVERIFY(sale.CreditNoRecVisible[1]);
    sale.CreditNoteChange(2, "501");
    QCOMPARE(sale.Amount[1], m("20"));
    QVERIFY(!sale.AmountEnabled[1]);
    // 75 less the typed 50 and the note of 20 leaves 5 for the third line.
    sale.AmountChange(1, m("50"), true);
    QCOMPARE(sale.Amount[2], m("5"));
    // A second note on the third line redeems its own amount, and neither is offered twice.
    sale.PaymentTypeChange(3, 1);
    QCOMPARE(sale.CreditNotesOffered(3), QStringList({ "502" }));
    sale.CreditNoteChange(3, "501"); // taken on line 2: refused
    QVERIFY(sale.CreditNoRec[2].isEmpty());
    sale.CreditNoteChange(3, "502");
    QCOMPARE(sale.Amount[1], m("20"));
    // The balance of 5 gives way to the note's full 30. The payments then add up to 100 against
    // 75, hence the change of 25 further down.
    QCOMPARE(sale.Amount[2], m("30"));
    sale.PaymentTypeExit(2);
    QCOMPARE(sale.Amount[1], m("20")); // leaving the line reads its own note again
    QCOMPARE(sale.ChangeDue, m("25"));
    QVERIFY(sale.CreditNoGiven.isEmpty()); // change on notes of other lines is paid in cash
    // A note on the first line with change proposes the next note, as does money given back as a note.
    SaleModel refund(*db.tmp, *db.base.db, settings, dlg.ask());
    refund.StartNewSale();
    enter(refund, "S75");
    refund.PaymentTypeChange(1, 1);
    refund.CreditNoteChange(1, "502");
    // A negative amount is money given back. The first line pays by note, so a new note is
    // proposed: the last number 700 plus one.
    refund.AmountChange(1, m("-10"), true);
    QCOMPARE(refund.CreditNoGiven, QStringLiteral("701"));
    QVERIFY(dlg.asked.isEmpty());
    // Choosing notes writes nothing: the posting redeems them.
    QCOMPARE(db.base.query("SELECT \"CreditNo\", \"CdtAmtGiven\", CASE WHEN \"CreditReceived\" THEN 1 ELSE 0 END FROM \"KvelCdt\" "
                           "ORDER BY \"CreditNo\""),
             QStringList({ "501|200000|0", "502|300000|0", "503|90000|1" }) /* ten-thousandths */);
}

// A note of 20 pays a sale of 10, and cash on a second line leaves change as well. On leaving the
// amounts the model asks whether that change should be cash, and both answers are tried.
void TstSaleModel::cashInsteadOfCreditNote()
{
    SaleDb db;
    db.item("S10", "10");
    addRow(*db.base.db, KvelCdt::TableName, { { "CreditNo", 501 }, { "CreditStr", "501" }, { "CdtAmtGiven", 20 }, { "CreditReceived", false } });
    for (QChar answer : { QChar('Y'), QChar('N') }) {
        // Both rounds use the same database: choosing a note does not redeem it, so note 501 is
        // still offered the second time.
        Dialogs dlg;
        dlg.answers << answer;
        SaleSettings settings = plainSettings();
        settings.taxes = {};
        SaleModel sale(*db.tmp, *db.base.db, settings, dlg.ask());
        sale.StartNewSale();
        enter(sale, "S10");
        sale.PaymentTypeChange(1, 1);
        sale.CreditNoteChange(1, "501");
        // The whole note is taken, not just the 10 due, so 10 are left over and note 701 is
        // proposed.
        QCOMPARE(sale.Amount[0], m("20"));
        QCOMPARE(sale.ChangeDue, m("10"));
        QCOMPARE(sale.CreditNoGiven, QStringLiteral("701"));
        sale.AmountChange(1, m("5"), true); // less than the due: change only from the others
        sale.AmountChange(2, m("25"), true);
        // The question is asked when the amount is left, not while it is typed; the list compared
        // next holds that one question.
        sale.AmountExit();
        QCOMPARE(dlg.asked, QStringList { "Warning|?|The change due will be given to the client by a credit note.\r"
                                          "Would you like to give cash instead of a credit note?|&Yes &No" });
        if (answer == QChar('Y')) {
            // Yes exchanges the two lines: the cash of 25 comes first and the note moves to the
            // second line at its own 20, not the 5 typed earlier. With change due on a cash line,
            // no new note is given.
            QCOMPARE(sale.PaymentType[0], 0);
            QCOMPARE(sale.PaymentType[1], 1);
            QCOMPARE(sale.CreditNoRec[1], QStringLiteral("501"));
            QVERIFY(sale.CreditNoRec[0].isEmpty());
            QCOMPARE(sale.Amount[0], m("25"));
            QCOMPARE(sale.Amount[1], m("20"));
            QVERIFY(sale.CreditNoGiven.isEmpty());
        } else {
            // No leaves the note on the first line.
            QCOMPARE(sale.PaymentType[0], 1);
            QCOMPARE(sale.CreditNoRec[0], QStringLiteral("501"));
        }
    }
}

// The additional discount stays closed until a password from the settings is typed; the password
// also decides how high the rate may go. The rate and the amount are kept in step with the lines.
void TstSaleModel::additionalDiscount()
{
    SaleDb db;
    db.item("A", "33.33");
    Dialogs dlg;
    SaleSettings settings = plainSettings();
    settings.taxes = {};
    SaleModel sale(*db.tmp, *db.base.db, settings, dlg.ask());
    sale.StartNewSale();
    enter(sale, "A", 3); // 99.99
    QVERIFY(!sale.AddDiscountEnabled);
    sale.AddDiscountPassChange("wrong");
    QVERIFY(!sale.AddDiscountEnabled);
    sale.AddDiscountRateChange(m("5")); // nothing can be typed yet
    QCOMPARE(sale.edAddDiscount, m("0"));
    sale.AddDiscountPassChange("pass");
    QVERIFY(sale.AddDiscountEnabled);
    // The first password opens the rate up to maxAddDiscount, so 10.5 is refused and the rate
    // stays 0.
    QCOMPARE(sale.AddDiscountBounds.maxValue, m("10"));
    sale.AddDiscountRateChange(m("10.5")); // past the bound: refused
    QCOMPARE(sale.edAddDiscount, m("0"));
    sale.AddDiscountRateChange(m("7.5"));
    QCOMPARE(sale.edAddDiscountAmt, m("7.50")); // 99.99 × 7.5 % = 7.49925, in cents
    QCOMPARE(sale.SubTotal, m("92.49"));
    // A typed amount gives the rate to four decimals, and the amount again from it.
    sale.AddDiscountAmtChange(m("3.3333"));
    QCOMPARE(sale.edAddDiscount, m("3.3336"));
    QCOMPARE(sale.edAddDiscountAmt, m("3.33"));
    // The amount follows the lines.
    sale.DetFileQuantityChange(0, 6);
    QCOMPARE(sale.edAddDiscountAmt, m("6.67")); // 199.98 × 3.3336 %
    QCOMPARE(sale.SubTotal, m("193.31"));
    sale.AddDiscountPassChange("full");
    QCOMPARE(sale.AddDiscountBounds.maxValue, m("100"));
    // An empty password in the settings is matched by an empty text.
    SaleSettings open = settings;
    open.addDiscountPass.clear();
    // A different ceiling shows that the bound follows the settings of the model at hand.
    open.maxAddDiscount = m("4");
    SaleModel other(*db.tmp, *db.base.db, open, dlg.ask());
    other.StartNewSale();
    other.AddDiscountPassChange(QString());
    QVERIFY(other.AddDiscountEnabled);
    QCOMPARE(other.AddDiscountBounds.maxValue, m("4"));
}

// Typed targets are spread over the lines that are not fixed, and the result has to meet the
// target to the cent.
void TstSaleModel::distributeTargets()
{
    SaleDb db;
    db.item("A", "10");
    Dialogs dlg;
    SaleSettings settings = plainSettings();
    settings.taxes = {};
    SaleModel sale(*db.tmp, *db.base.db, settings, dlg.ask());
    sale.StartNewSale();
    for (int k = 0; k < 3; ++k)
        enter(sale, "A");
    // Two thirds of 10 rounds to 6.67, and three of those would make 20.01. One line is therefore
    // a cent lower so that the sum is 20.
    sale.SubTotalExit(m("20"));
    QCOMPARE(sale.lines().at(0).price, m("6.66"));
    QCOMPARE(sale.lines().at(1).price, m("6.67"));
    QCOMPARE(sale.lines().at(2).price, m("6.67"));
    QCOMPARE(sale.SubTotal, m("20"));
    // A typed rate fixes its line; "Reset to default prices" frees it again.
    sale.DetFileDiscountRateChange(0, m("50"), true);
    QVERIFY(sale.lines().at(0).fixedDiscount);
    // SetFixedDiscount takes an amount off the subtotal, whereas SetGlobalDiscount below takes a
    // percentage.
    sale.SetFixedDiscount(m("3.34")); // from 18.34 to 15.00: the two free lines take it
    QCOMPARE(sale.lines().at(0).price, m("5"));
    QCOMPARE(sale.SubTotal, m("15"));
    // No value means no change: the prices stay as they are and are not reset.
    sale.SetGlobalDiscount(std::nullopt);
    QCOMPARE(sale.SubTotal, m("15"));
    sale.ResetToDefaultPrices();
    QCOMPARE(sale.SubTotal, m("30"));
    QVERIFY(!sale.lines().at(0).fixedDiscount);
    // Ten percent off the default 30 gives 27.
    sale.SetGlobalDiscount(m("10"));
    QCOMPARE(sale.SubTotal, m("27"));
    // A repair pickup scales with the lines: 50 + 50 to 90.
    SaleModel repair(*db.tmp, *db.base.db, settings, dlg.ask());
    repair.StartNewSale();
    db.item("R", "50");
    enter(repair, "R");
    repair.RepairPriceChange(m("50"));
    // The target is 90 % of the total of 100, so the line and the repair both go from 50 to 45.
    repair.SubTotalExit(m("90"));
    QCOMPARE(repair.lines().at(0).price, m("45"));
    QCOMPARE(repair.RepairPrice, m("45"));
    // A typed order total: taxes and lines follow.
    SaleModel total(*db.tmp, *db.base.db, plainSettings(), dlg.ask());
    total.StartNewSale();
    db.item("G", "100", { { "GSTTaxable", true }, { "PSTTaxable", true } });
    enter(total, "G");
    QCOMPARE(total.OrderTotal, m("114.98"));
    // A price of 86.98 would give 4.35 and 8.68 in taxes and a total of 100.01. With 86.97 the
    // taxes round to the same amounts and the total is exactly 100.
    total.OrderTotalExit(m("100"));
    QCOMPARE(total.lines().at(0).price, m("86.97"));
    QCOMPARE(total.TotalGST, m("4.35"));
    QCOMPARE(total.TotalPST, m("8.68"));
    QCOMPARE(total.OrderTotal, m("100"));
    QVERIFY(dlg.asked.isEmpty());
}

// A known telephone fills the client and locks the details. An unknown one opens them for typing,
// without storing anything.
void TstSaleModel::clientLookup()
{
    SaleDb db;
    addRow(*db.base.db, KvelCus::TableName, { { "Telephone1", "5145551234" }, { "StoreNo", 0 }, { "Name", "Marie Client" },
                                              { "City", "Laval" }, { "Language", 2 } });
    Dialogs dlg;
    SaleModel sale(*db.tmp, *db.base.db, plainSettings(), dlg.ask());
    sale.StartNewSale();
    sale.TelephoneChange("5145551234");
    QCOMPARE(sale.Client.custName, QStringLiteral("Marie Client"));
    QCOMPARE(sale.Client.city, QStringLiteral("Laval"));
    QCOMPARE(sale.Client.language, 2);
    QVERIFY(!sale.Client.detailsEditable);
    // Coming from a client that was found, the old details are cleared and the language returns to
    // the settings' default.
    sale.TelephoneChange("4185550000");
    QVERIFY(sale.Client.detailsEditable);
    QCOMPARE(sale.Client.telephone1, QStringLiteral("4185550000"));
    // The client shown before is not the new client's: nothing of it is left to be stored as the new one.
    QCOMPARE(sale.Client.telephone, QStringLiteral("4185550000"));
    QVERIFY(sale.Client.custName.isEmpty());
    QVERIFY(sale.Client.city.isEmpty());
    QCOMPARE(sale.Client.language, plainSettings().cusLanguage);
    // A corrected telephone keeps what was typed for the new client.
    sale.Client.custName = QStringLiteral("New Client");
    sale.Client.address1 = QStringLiteral("1 Main Street");
    // This time the details shown belong to a new client, so another unknown number changes the
    // telephone and keeps the rest.
    sale.TelephoneChange("4185550001");
    QCOMPARE(sale.Client.custName, QStringLiteral("New Client"));
    QCOMPARE(sale.Client.address1, QStringLiteral("1 Main Street"));
    QCOMPARE(sale.Client.telephone1, QStringLiteral("4185550001"));
    QCOMPARE(db.base.value("SELECT COUNT(*) FROM \"KvelCus\""), QStringLiteral("1")); // the posting makes the client
    QCOMPARE(SaleModel::CityList().size(), 7);
    QCOMPARE(SaleModel::ProvinceList().at(7), QStringLiteral("P.E.I."));
    QCOMPARE(SaleModel::LanguageList(), QStringList({ "", "English", "French" }));
}

// Switches the layaway on and off in a new sale and checks what depends on it: the proposed
// number, the deposit, the additional discount and the repair page.
void TstSaleModel::layawayPlan()
{
    SaleDb db;
    db.item("A", "100");
    Dialogs dlg;
    SaleSettings settings = plainSettings();
    settings.taxes = {};
    SaleModel sale(*db.tmp, *db.base.db, settings, dlg.ask());
    sale.StartNewSale();
    enter(sale, "A");
    sale.LayawayChange(true);
    QCOMPARE(sale.LayawayNo, QStringLiteral("42"));
    QVERIFY(!sale.RepairPageEnabled);
    QVERIFY(sale.DepositChange(m("25")));
    QCOMPARE(sale.Amount[0], m("25")); // the deposit is what is due now
    sale.AddDiscountPassChange("full");
    sale.AddDiscountRateChange(m("10"));
    // Switching the layaway off also drops the additional discount and brings its bound back to 0.
    sale.LayawayChange(false);
    QCOMPARE(sale.edAddDiscountAmt, m("0"));
    QCOMPARE(sale.AddDiscountBounds.maxValue, m("0"));
    QVERIFY(sale.RepairPageEnabled);
    sale.LayawayChange(true);
    QCOMPARE(sale.LayawayNo, QStringLiteral("42")); // proposed afresh each time
    // A repair keeps the layaway page closed after the repair box is left.
    sale.LayawayChange(false);
    // Layaway and repair exclude each other: the repair page closed while the layaway was on, and
    // here a repair price closes the layaway page once the box is left.
    sale.RepairPriceChange(m("5"));
    sale.cxGroupBox8Exit();
    QVERIFY(!sale.LayawayPageEnabled);
}

// Loads a stored layaway into the sale. Number 13 is completed and refused; number 12 is open and
// is loaded after the question is answered with Yes.
void TstSaleModel::existingLayaway()
{
    SaleDb db;
    db.item("A", "60", { { "GSTTaxable", true } });
    db.item("B", "40");
    // The stored amounts give the figures below: 100 + 3 GST is a total of 103, deposits of 40 and
    // 3 make 43, and 60 remain.
    addRow(*db.base.db, KvelLay::TableName, { { "ControlNo", 12 }, { "StoreNo", 0 }, { "ControlStr", "12" }, { "Telephone", "5145551234" },
                                              { "SubTotal", 100 }, { "TotalGST", 3 }, { "TotalPST", 0 }, { "AddDiscount", 0 },
                                              { "Deposit1", 40 }, { "Deposit0", 3 }, { "UserName", "ANNE" },
                                              { "Completed", false }, { "Cancelled", false } });
    addRow(*db.base.db, KvelLay::TableName, { { "ControlNo", 13 }, { "StoreNo", 0 }, { "ControlStr", "13" }, { "Completed", true },
                                              { "Cancelled", false } });
    // The stored descriptions differ from the item file's, so the comparison further down shows
    // that the lines come from the layaway and are not looked up afresh.
    addRow(*db.base.db, KvelLyd::TableName, { { "ControlNo", 12 }, { "StoreNo", 0 }, { "LineNo", 1 }, { "ItemCode", "A" },
                                              { "Description", "Stored A" }, { "Quantity", 1 }, { "RegularPrice", 60 },
                                              { "DiscountRate", 0 }, { "Price", 60 }, { "GSTTaxable", true } });
    // The stored regular price is 50 with 20 % off, while the item file says 40: the rate of 20
    // has to come from this row.
    addRow(*db.base.db, KvelLyd::TableName, { { "ControlNo", 12 }, { "StoreNo", 0 }, { "LineNo", 2 }, { "ItemCode", "B" },
                                              { "Description", "Stored B" }, { "Quantity", 1 }, { "RegularPrice", 50 },
                                              { "DiscountRate", 20 }, { "Price", 40 } });
    addRow(*db.base.db, KvelCus::TableName, { { "Telephone1", "5145551234" }, { "StoreNo", 0 }, { "Name", "Marie Client" } });
    Dialogs dlg;
    // One answer per message in order: the first is for the error on 13, the second agrees to
    // continue with 12.
    dlg.answers << QChar('H') << QChar('Y');
    SaleModel sale(*db.tmp, *db.base.db, plainSettings(), dlg.ask());
    sale.StartNewSale();
    sale.LayawayChange(true);
    // The number itself is accepted, since it is well formed. Whether such a layaway exists is
    // looked up on leaving the field.
    QVERIFY(sale.LayawayNoChange("13"));
    sale.LayawayNoExit();
    QCOMPARE(dlg.asked.value(0), QStringLiteral("Error|H|Layaway  exist.|Ok"));
    QVERIFY(!sale.ExistingLayaway);
    QVERIFY(sale.LayawayNoChange("12"));
    sale.LayawayNoExit();
    QCOMPARE(dlg.asked.value(1), QStringLiteral("Error|?|Layaway  exist.\rDo you wish to continue?|&Yes &No"));
    QVERIFY(sale.ExistingLayaway);
    QVERIFY(sale.LinesLocked);
    QVERIFY(!sale.NavigatorEnabled);
    QCOMPARE(storedLines(sale.DetFile()), QStringList({ "A/Stored A/60.00", "B/Stored B/40.00" }));
    QCOMPARE(sale.lines().at(1).discountRate, m("20"));
    QCOMPARE(sale.SalesPerson, QStringLiteral("ANNE"));
    QVERIFY(!sale.ClientBoxEnabled);
    QVERIFY(!sale.RepairBoxEnabled);
    QCOMPARE(sale.Client.custName, QStringLiteral("Marie Client"));
    QCOMPARE(sale.OrderTotal, m("103"));
    QCOMPARE(sale.TotalDeposit, m("43"));
    QCOMPARE(sale.Balance, m("60"));
    // Another deposit can pay at most the balance of 60, and a negative one can give back at most
    // the 43 already paid.
    QCOMPARE(sale.DepositBounds.maxValue, m("60"));
    QCOMPARE(sale.DepositBounds.minValue, m("-43"));
    QVERIFY(sale.DepositEnabled);
    QCOMPARE(sale.AddDiscountBounds.maxValue, m("100"));
    QVERIFY(!sale.AddDiscountEnabled);
    QVERIFY(!sale.DepositChange(m("60.01")));
    QVERIFY(!sale.DepositChange(m("-43.01")));
    QVERIFY(sale.DepositChange(m("60")));
    QCOMPARE(sale.Amount[0], m("60"));
    // A deposit is an amount with taxes included, so its tax parts have to match the split of the
    // whole 60.
    const TaxIncludedSplit split = SplitTaxIncludedAmount(m("60"), plainSettings().taxes);
    QCOMPARE(sale.edDepositGST, split.gst);
    QCOMPARE(sale.edDepositPST, split.pst);
    // The taxes stay those of the layaway, whatever the lines do.
    sale.DetFileQuantityChange(1, 2);
    QCOMPARE(sale.SubTotal, m("140"));
    QCOMPARE(sale.TotalGST, m("3"));
    QCOMPARE(sale.TotalPST, m("0"));
    // Unchecking "Existing Layaway" gives the lines and the navigator back.
    sale.ExistingLayawayChange(false);
    QVERIFY(sale.NavigatorEnabled);
    QVERIFY(!sale.LinesLocked);
    QCOMPARE(sale.SalesPerson, QStringLiteral("CLERK"));
    QCOMPARE(sale.edAddDiscountAmt, m("0"));
    // Loading a layaway writes nothing.
    QCOMPARE(db.base.query("SELECT \"ControlNo\", \"SubTotal\", \"Deposit1\", CASE WHEN \"Completed\" THEN 1 ELSE 0 END FROM \"KvelLay\" "
                           "ORDER BY \"ControlNo\""),
             QStringList({ "12|1000000|400000|0", "13|||1" }) /* ten-thousandths */);
    QCOMPARE(db.base.value("SELECT COUNT(*) FROM \"KvelLyd\""), QStringLiteral("2"));
}

// Choosing an open repair brings its price, cost, tax flags, notes and telephone into the sale.
// Choosing one that is not offered clears the repair again.
void TstSaleModel::repairChoice()
{
    SaleDb db;
    addRow(*db.base.db, KvelRep::TableName, { { "RepairNo", 7 }, { "StoreNo", 0 }, { "RepairStr", "7" }, { "Price", 45 }, { "Cost", 20 },
                                              { "GSTTaxable", true }, { "PSTTaxable", false }, { "Telephone", "5145551234" },
                                              { "Description", "Watch strap" }, { "SuppNotes", "Glued" },
                                              { "Completed", false }, { "Cancelled", false } });
    addRow(*db.base.db, KvelRep::TableName, { { "RepairNo", 8 }, { "StoreNo", 0 }, { "RepairStr", "8" }, { "Price", 99 },
                                              { "Completed", true }, { "Cancelled", false } });
    Dialogs dlg;
    SaleSettings settings = plainSettings();
    settings.repGSTTaxable = settings.repPSTTaxable = settings.repCommission = true;
    SaleModel sale(*db.tmp, *db.base.db, settings, dlg.ask());
    sale.StartNewSale();
    // Before a repair is chosen the flags come from the settings. All three are on, so the stored
    // repair's PST flag of false is visible as a change.
    QVERIFY(sale.RepGSTTaxable && sale.RepPSTTaxable && sale.RepCommission);
    sale.RepairNoLookupChange("7");
    QCOMPARE(sale.RepairNo, QStringLiteral("7"));
    QCOMPARE(sale.RepairPrice, m("45"));
    QCOMPARE(sale.RepairCost, m("20"));
    QVERIFY(sale.RepGSTTaxable);
    QVERIFY(!sale.RepPSTTaxable);
    QCOMPARE(sale.RepairDescription2, QStringLiteral("Glued"));
    QCOMPARE(sale.Client.telephone, QStringLiteral("5145551234"));
    // 45 plus 5 % GST; PST is not added, because the repair's own flag replaced the setting.
    QCOMPARE(sale.OrderTotal, m("47.25"));
    sale.cxGroupBox8Exit();
    QVERIFY(!sale.LayawayPageEnabled);
    sale.RepairNoLookupChange("8"); // completed: not offered
    QVERIFY(sale.RepairNo.isEmpty());
    QCOMPARE(sale.RepairPrice, m("0"));
    // With the repair gone, the flag returns to the setting's value instead of keeping the last
    // repair's.
    QVERIFY(sale.RepPSTTaxable);
    QCOMPARE(sale.OrderTotal, m("0"));
    // The page opens again when the box is left, because no repair price remains.
    sale.cxGroupBox8Exit();
    QVERIFY(sale.LayawayPageEnabled);
    QCOMPARE(db.base.query("SELECT \"RepairNo\", \"Price\", CASE WHEN \"Completed\" THEN 1 ELSE 0 END FROM \"KvelRep\" ORDER BY \"RepairNo\""),
             QStringList({ "7|450000|0", "8|990000|1" }) /* ten-thousandths */);
}

// Makes random changes to twelve sales and records the model's results next to a matching question
// for the oracle, then compares them all at the end. The rules on amounts and strict limits are
// checked on the spot.
void TstSaleModel::seededSequence()
{
    // A new seed is drawn for each run and printed; putting a printed seed here repeats that run.
    // The order of the random draws is part of the sequence, so adding or moving one changes what
    // a seed stands for.
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator rng(seed);
    SaleDb db;
    QStringList codes;
    for (int k = 0; k < 8; ++k) {
        const QString code = QStringLiteral("I%1").arg(k);
        // Prices run from 0.01 to 300.00; the added 1 keeps 0 out.
        const Currency price = Currency::fromCents(1 + rng.bounded(30000));
        db.item(code, qPrintable(price.toString()),
                { { "GSTTaxable", bool(rng.bounded(2)) }, { "PSTTaxable", bool(rng.bounded(2)) }, { "Commission", bool(rng.bounded(2)) },
                  { "MaxDiscount", rng.bounded(101) } });
        codes << code;
    }
    const double fedRates[] = { 0, 5, 7, 13 };
    const double provRates[] = { 0, 7, 9.975, 10 };
    // These three lists run in parallel: each step appends two entries to each, one for the totals
    // and one for the change.
    QStringList cases, mine, steps;
    for (int round = 0; round < 12; ++round) {
        Dialogs dlg;
        SaleSettings settings = plainSettings();
        settings.taxes = { .fedTaxRate = fedRates[rng.bounded(4)], .provTaxRate = provRates[rng.bounded(4)],
                           .gstPstTaxable = bool(rng.bounded(2)) };
        // Raw values are ten-thousandths, so the rates lie between 0.5000 and 1.9999. About one
        // round in three has a second rate of 0, to cover a currency without a rate.
        settings.rates = { .currRate1 = Currency::fromRaw(5000 + rng.bounded(15000)), .currRate2 = Currency::fromRaw(rng.bounded(3) ? 5000 + rng.bounded(15000) : 0) };
        settings.strictDiscount = rng.bounded(2);
        settings.repGSTTaxable = rng.bounded(2);
        settings.repPSTTaxable = rng.bounded(2);
        SaleModel sale(*db.tmp, *db.base.db, settings, dlg.ask());
        sale.StartNewSale();
        // This password opens the additional discount up to 100; without it the rate changes below
        // would be refused.
        sale.AddDiscountPassChange("full");
        for (int step = 0; step < 15; ++step) {
            const int what = rng.bounded(9);
            QString did;
            // A third of the draws add an item, and so does any draw while the sale has fewer than
            // two lines, so the other actions have something to work on.
            if (what <= 2 || sale.lines().size() < 2) {
                int i = sale.lines().size() - 1;
                if (!sale.lines().at(i).code.isEmpty())
                    i = sale.DetFileNewRecord();
                const QString code = codes[rng.bounded(codes.size())];
                sale.DetFileCodeChange(i, code);
                sale.DetFileBeforePost(i);
                did = "code " + code;
            } else if (what == 3) {
                const int i = rng.bounded(sale.lines().size());
                // Returns and fractional quantities are included, so line amounts and totals can
                // be negative.
                const double q[] = { 1, 2, 3, -1, 1.5, 0.25 };
                const double quantity = q[rng.bounded(6)];
                sale.DetFileQuantityChange(i, quantity);
                did = QStringLiteral("quantity %1 %2").arg(i).arg(quantity);
            } else if (what == 4) {
                const int i = rng.bounded(sale.lines().size());
                // Up to 99.9999 %, often beyond the item's own random maximum, which exercises the
                // strict limit.
                const Currency rate = Currency::fromRaw(rng.bounded(1000000));
                sale.DetFileDiscountRateChange(i, rate, true);
                did = QStringLiteral("rate %1 %2").arg(i).arg(rate.toString());
            } else if (what == 5) {
                const Currency repair = rng.bounded(2) ? Currency::fromCents(rng.bounded(10000)) : Currency();
                sale.RepairPriceChange(repair);
                did = "repair " + repair.toString();
            } else if (what == 6) {
                const Currency rate = Currency::fromRaw(rng.bounded(300000));
                sale.AddDiscountRateChange(rate);
                did = "additional " + rate.toString();
            } else if (what == 7) {
                const Currency target = Currency::fromCents(rng.bounded(200000));
                if (rng.bounded(2))
                    sale.SubTotalExit(target);
                else
                    sale.OrderTotalExit(target);
                did = "target " + target.toString();
            } else {
                const int types[] = { 0, 2, 60, 70 };
                // The types are cash, a second plain type and the two currencies. Credit notes are
                // left out, as no notes are stored here.
                sale.PaymentTypeChange(1, types[rng.bounded(4)]);
                sale.PaymentTypeChange(2, types[rng.bounded(4)]);
                sale.PaymentTypeChange(3, types[rng.bounded(4)]);
                // Raw / 50 is twice the total in cents: for 75.00 it is 750000 / 50 = 15000, so
                // amounts fall below 150.00. The lower limit of 1 is there because bounded() needs
                // a positive range and the total can be zero or negative.
                sale.AmountChange(1, Currency::fromCents(rng.bounded(int(std::max<qint64>(1, sale.OrderTotal.raw() / 50)))), true);
                did = "payment";
            }
            // Totals from the lines as they stand.
            QString c = QStringLiteral("totals %1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
                            .arg(QString::number(settings.taxes.fedTaxRate), QString::number(settings.taxes.provTaxRate),
                                 flag(settings.taxes.gstPstTaxable), money(settings.rates.currRate1), money(settings.rates.currRate2),
                                 money(sale.RepairPrice), flag(sale.RepGSTTaxable), flag(sale.RepPSTTaxable), money(sale.edAddDiscountAmt))
                            .arg(sale.lines().size());
            for (const SaleLine& l : sale.lines())
                c += QStringLiteral(" %1 %2 %3 %4 %5 %6").arg(QString::number(l.quantity, 'g', 17), money(l.price), money(l.retailPrice),
                                                              flag(l.gstTaxable), flag(l.pstTaxable), flag(l.commission));
            cases << c;
            mine << QStringList({ sale.SubTotal.toString(), sale.TotalGST.toString(), sale.TotalPST.toString(), sale.OrderTotal.toString(),
                                  sale.TotalCurrency1.toString(), sale.TotalCurrency2.toString(), sale.Discount.toString(),
                                  sale.Commission.toString() })
                        .join(' ');
            // The payments: the change due from the amounts as they stand.
            cases << QStringLiteral("change 0 %1 %2 %3 0 %4 %5 %6 %7 %8 %9")
                         .arg(sale.PaymentType[0]).arg(sale.PaymentType[1])
                         .arg(money(sale.OrderTotal), money(sale.Amount[0]), money(sale.Amount[1]), money(sale.Amount[2]))
                         .arg(sale.PaymentType[2])
                         .arg(money(settings.rates.currRate1), money(settings.rates.currRate2));
            mine << sale.ChangeDue.toString();
            // Entered twice, once for the totals and once for the change, so that an index finds
            // the right action in all three lists.
            steps << did << did;
            // Every line keeps its amount and, with the strict limit, its rate within the line's maximum.
            for (const SaleLine& l : sale.lines()) {
                // The limit has to hold after each action, including spread targets, and not just
                // when a rate is typed.
                if (settings.strictDiscount)
                    QVERIFY2(l.discountRate <= l.maxDiscount, qPrintable(did));
                QCOMPARE(l.extAmount(), LineAmount(l.price, l.quantity));
            }
            QCOMPARE(sale.Amount[0] + Currency(), sale.Amount[0]);
        }
    }
    QString failure;
    // All questions go over in one request after the last round, and the answers are expected in
    // the same order.
    const QStringList answers = SaleOracle::ask(cases, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Checked before the loop, which indexes the other lists by the answers' positions.
    QCOMPARE(answers.size(), mine.size());
    for (int i = 0; i < answers.size(); ++i)
        if (answers[i] != mine[i])
            QFAIL(qPrintable(QStringLiteral("seed %1, step %2 (%3) differs: %4\n  here:   %5\n  oracle: %6")
                                 .arg(seed).arg(i).arg(steps[i], cases[i], mine[i], answers[i])));
}

// The test needs no window system, so it runs on a core application. The include after it brings
// in the generated meta-object code, which a Q_OBJECT class defined in a .cpp file requires.
QTEST_GUILESS_MAIN(TstSaleModel)
#include "tst_salemodel.moc"
