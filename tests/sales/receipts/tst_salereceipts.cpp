// The sale receipt, the credit-note ticket and the pole lines as the devices receive them. The expected
// receipts are written here line by line from the shop's rules and laid out by a second receipt
// printer of the test's own; the accented lines are read back through iconv and the computed amounts
// come from python3's decimal module.
#include "MemoryTransport.h"
#include "PoleDisplay.h"
#include "PoleLine.h"
#include "ReceiptPrinter.h"
#include "SaleLinesFixture.h"
#include "SaleReceipt.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "TestTools.h"
#include "dUtils06.h"

#include <QtTest>

namespace {

// Prints sale receipts, credit-note tickets and pole display lines into memory and compares the
// bytes with what a second printer produces from lines written out by hand. Both sides share the
// ReceiptPrinter or PoleDisplay class, so the comparison covers wording, layout and order, while a
// few device codes are checked as fixed bytes. Python computes the amounts and iconv the code
// pages, independently of the code under test. Each test builds its own tables, log and printers.
// A job's line ends with a line feed followed by a carriage return, in that order, on which the
// splitting helpers rely.
const QByteArray Eol("\n\r");
// The whole part counts days and the .5 is noon. flagsOffAndDateCode expects the same day number
// in the date code 46367.7.
const TDateTime SaleDate = 46367.5;  // 12/11/2026 12:00:00 PM

// The lines of a job, split at the receipt printer's line ends.
QList<QByteArray> SplitLines(const QByteArray& bytes)
{
    QList<QByteArray> out;
    qsizetype at = 0;
    for (qsizetype end; (end = bytes.indexOf(Eol, at)) >= 0; at = end + Eol.size())
        out << bytes.mid(at, end - at);
    // What follows the last line end is added too, even when it is empty: "a", line end, "b", line
    // end gives "a", "b" and an empty entry.
    out << bytes.mid(at);
    return out;
}

// A printer writing into a log of its own; a fragment's job is open from the start.
struct MemoryReceiptPrinter {
    // Declared first because the transport writes into it until the printer is gone. The receipt
    // comes last because it is built from prn and settings.
    MemoryPrinterLog log;
    TRAWPrinter prn;
    RawPrintSettings settings;
    ReceiptPrinter receipt{prn, settings};

    // A whole receipt opens its job with BeginReceipt. A fragment skips that, so BeginDoc opens
    // the job here and single lines can be printed and compared without a heading. The program
    // starter is replaced by one that just reports success, so no program is started by a test.
    explicit MemoryReceiptPrinter(int width, bool fragment = false)
    {
        settings.printerWidth = width;
        prn.setTransportFactory(MemoryTransport::factory(log));
        receipt.setProgramStarter([](const QString&) { return true; });
        if (fragment)
            prn.BeginDoc();
    }
    // The lines of the first job, or an empty list when nothing was printed.
    QList<QByteArray> lines() const
    {
        return log.jobs.isEmpty() ? QList<QByteArray>() : SplitLines(log.jobs.first().bytes);
    }
    // The fragment's whole lines.
    QList<QByteArray> fragmentLines() const
    {
        // Drops the rest after the last line end, which is no line. There must be an entry to
        // drop, so this is meant for a printer created as a fragment, whose job is open.
        QList<QByteArray> l = lines();
        l.removeLast();
        return l;
    }
};

// The settings most tests start from. The empty second top message prints nothing, so "Welcome"
// and "Open 7 days" follow each other directly. The bottom messages use the first and the sixth
// place to cover both ends of the list. The day's number and the date code are not switched on
// here.
ReceiptDefaults Defaults(bool english)
{
    ReceiptDefaults d;
    d.printEngReceipt = english;
    d.topMsg = {QStringLiteral("Welcome"), QString(), QStringLiteral("Open 7 days"), {}, {}, {}};
    d.bottomMsg = {QStringLiteral("Thank you"), {}, {}, {}, {}, QStringLiteral("Merci")};
    d.printClientName = d.printDate = d.printTime = d.printReceiptNo = d.printSalesPerson = true;
    d.printDiscount = d.printAddDiscount = true;
    d.addDiscountDescr = QStringLiteral("Rebate");
    d.layawayMessage = QStringLiteral("Layaways kept 60 days");
    d.creditNoteMessage = QStringLiteral("Valid one year");
    // The category is the first three characters of a code and is set off with a dash: ABC123 is
    // printed as ABC-123 and DEF45 as DEF-45.
    d.catLength = 3;
    // Type 1 is the credit note: its payments carry a note number on the receipt, and it is the
    // type that counts in creditNote.
    d.paymentTypeName = [](int code) {
        switch (code) {
        case 0: return QStringLiteral("Cash");
        case 1: return QStringLiteral("Credit Note");
        case 2: return QStringLiteral("Visa");
        default: return QString();
        }
    };
    d.gstNumber = QStringLiteral("R123");
    d.pstNumber = QStringLiteral("Q456");
    d.companyDisplayName = QStringLiteral("Corner Shop");
    d.location = QStringLiteral("Montréal");
    return d;
}

QString rt(bool english, const char* en, const char* fr)
{
    return QString::fromUtf8(english ? en : fr);
}

// Fills up to w characters and cuts what is longer, so a text can never push the columns after it.
// padL below does not cut: an amount wider than its place stays whole and makes the line longer.
QString padR(const QString& s, int w)
{
    return s.leftJustified(w, QLatin1Char(' '), true);
}

QString padL(const QString& s, int w)
{
    return s.rightJustified(w, QLatin1Char(' '));
}

// An amount computed by python3's decimal module, written "$0.00".
QString pyMoney(const QString& expression)
{
    // The sum is rounded to cents with halves going away from zero, and the minus sign is put
    // before the dollar sign: -12 becomes "-$12.00". There is no thousands separator, just as on
    // the receipt.
    const TestTools::ToolRun run = TestTools::python(QStringLiteral(
        "import sys\nfrom decimal import Decimal as D, ROUND_HALF_UP\n"
        "x = (%1).quantize(D('0.01'), rounding=ROUND_HALF_UP)\n"
        "sys.stdout.write(('-' if x < 0 else '') + '$' + str(abs(x)))\n").arg(expression));
    if (!run.ok)
        qFatal("%s", qPrintable(run.failure));
    return QString::fromUtf8(run.out);
}

// The receipt's plain lines as iconv reads them from code page 850.
QStringList DecodedLines(const QByteArray& job)
{
    const TestTools::ToolRun run = TestTools::run(QStringLiteral("iconv"),
                                                  {QStringLiteral("-f"), QStringLiteral("CP850"), QStringLiteral("-t"), QStringLiteral("UTF-8")}, job);
    if (!run.ok)
        qFatal("%s", qPrintable(run.failure));
    // The job's own line ends are line feed, then carriage return, so after the split the carriage
    // return stands at the head of the next line. A repair description has them the other way
    // round and leaves it at the end. Both are removed; printer codes stay in the text, so just
    // lines without codes compare equal.
    QStringList out = QString::fromUtf8(run.out).split(QLatin1Char('\n'));
    for (QString& l : out) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        if (l.startsWith(QLatin1Char('\r')))
            l.remove(0, 1);
    }
    return out;
}

}  // namespace

// Holds no data of its own. Qt Test runs the slots in the order given here, and what a test prints
// is gone with its local printer.
class TstSaleReceipts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void saleReceipt_data();
    void saleReceipt();
    void returnWithoutTaxes();
    void layaway_data();
    void layaway();
    void flagsOffAndDateCode();
    void wideAmountsAreNeverCut();
    void linesCursorStays();
    void missingPrinterIsLeftToTheCaller();
    void creditNote_data();
    void creditNote();
    void defaultsFromTheRecords();
    void poleLines_data();
    void poleLines();
    void poleAccentsInWindowsPage();
};

void TstSaleReceipts::initTestCase()
{
    KVEL_SKIP_WITHOUT_TOOL("iconv");
    KVEL_SKIP_WITHOUT_TOOL("python3");
    // The receipts show dates, times and amounts as text, such as 12:00:00 PM, so the formats are
    // set to their defaults first.
    FormatSettings() = TFormatSettings();
}

// Widths from 32 to 48 characters, because the columns of the plain lines depend on the width
// while the centred and double lines keep a fixed length.
void TstSaleReceipts::saleReceipt_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("english");
    QTest::newRow("english 40") << 40 << true;
    QTest::newRow("french 32") << 32 << false;
    QTest::newRow("english 48") << 48 << true;
    QTest::newRow("french 48") << 48 << false;
}

// A sale of every kind of line: quantities 1 and 2, a line discount, the additional discount, a text
// line, a repair with a two-line accented description, taxes, and three payments with notes redeemed
// and given.
void TstSaleReceipts::saleReceipt()
{
    QFETCH(int, width);
    QFETCH(bool, english);
    // The printed job comes from PrintSaleReceipt, the expected one is written line by line with a
    // second printer of the same width. They are compared as bytes, then the plain lines once more
    // as text through iconv.
    SaleLinesFixture f;
    f.add({.code = QStringLiteral("ABC123"), .description = QStringLiteral("Pot à fleurs"), .quantity = 1,
           .retailPrice = Money("12.00"), .price = Money("12.00")});
    // The price is 5.55 less 10 percent, 4.995, and keeps its third decimal on purpose. It is
    // shown as $5.00, yet two pieces cost $9.99 and not $10.00.
    f.add({.code = QStringLiteral("DEF45"), .description = QStringLiteral("Gloves"), .quantity = 2,
           .retailPrice = Money("5.55"), .discountRate = Money("10"), .price = Money("4.995"),
           .addDiscount = Money("1.50")});
    // Neither code nor price: such a line prints its description and nothing else.
    f.add({.description = QStringLiteral("Gift wrapped")});
    // The totals fit together: 52.49 + 2.62 + 5.24 = 60.35, and the payments 20.00 + 15.00 + 25.35
    // make the same, so no change is due. The first two payments are credit notes, the third is
    // Visa.
    SaleReceiptData sale{.transDate = SaleDate, .salesPerson = QStringLiteral("Zoé"),
                         .telephone = QStringLiteral("5145551234"), .custName = QStringLiteral("Hélène Roy"),
                         .transNo = QStringLiteral("1042"), .dayTransNo = QStringLiteral("7"),
                         .repairNo = QStringLiteral("88"), .creditNoRec1 = QStringLiteral("C-1"),
                         .creditNoRec2 = QStringLiteral("C-2"), .creditNoGiven = QStringLiteral("C-9"),
                         .repairDescription = QStringLiteral("Bracelet réparé\r\nfermoir changé"),
                         .gstRateText = QStringLiteral("5%"), .pstRateText = QStringLiteral("9.975%"),
                         .addDiscountAmt = Money("1.50"), .subTotal = Money("52.49"), .totalGST = Money("2.62"),
                         .totalPST = Money("5.24"), .repairPrice = Money("30.00"), .changeDue = Money("0"),
                         .orderTotal = Money("60.35"), .amount1 = Money("20.00"), .amount2 = Money("15.00"),
                         .amount3 = Money("25.35"), .paymentType1 = 1, .paymentType2 = 1, .paymentType3 = 2};
    const ReceiptDefaults def = Defaults(english);
    MemoryReceiptPrinter out(width);
    // The width goes in twice, here and in the printer's settings, and the two have to agree.
    PrintSaleReceipt(out.receipt, width, def, *f.lines, sale);

    MemoryReceiptPrinter exp(width);
    ReceiptPrinter& e = exp.receipt;
    // Computed from the unrounded price; the check below pins the value, so a changed expression
    // does not go unnoticed.
    const QString ext = pyMoney(QStringLiteral("D('4.995') * 2"));
    QCOMPARE(ext, QStringLiteral("$9.99"));
    QStringList plain;  // the lines written unchanged, read back through iconv below
    const auto line = [&](const QString& s) { plain << s; e.PrintReceiptLine(s); };
    e.BeginReceipt(QStringLiteral("KVEL Invoice"), QStringLiteral("Corner Shop"), QStringLiteral("Montréal"));
    e.PrintCenteredLine(QStringLiteral("Welcome"));
    e.PrintCenteredLine(QStringLiteral("Open 7 days"));
    e.PrintDoubleLine(rt(english, "SALE ", "VENTE"));
    line(rt(english, "TELEPHONE Number: ", "No de TELEPHONE: ") + QStringLiteral("(514) 555-1234"));
    line(rt(english, "CLIENT NAME: ", "Nom du CLIENT: ") + QStringLiteral("Hélène Roy"));
    // The three columns fill the line but for one character: 11 + 12 + (width - 24) = width - 1,
    // which is 39 on paper of 40.
    line(padR(QStringLiteral("12/11/2026"), 11) + padR(QStringLiteral("12:00:00 PM"), 12) + padL(QStringLiteral("1042"), width - 24));
    line(padR(QStringLiteral("VENDEUR: Zoé"), width - 1));
    line(QString(width - 1, QLatin1Char('-')));
    // With a quantity of 1 the amount stands beside the code, and there is no line with a
    // multiplication. The code takes 16 places, the amount width - 17.
    line(QStringLiteral("ABC-123         ") + padL(QStringLiteral("$12.00"), width - 17));
    line(padR(QStringLiteral("  Pot à fleurs"), width - 1));
    // Any other quantity leaves the code on a line of its own and puts the calculation on the
    // next. That one takes 8 places for the quantity and 8 for the price, 20 with the signs
    // between them, and the amount fills up to width - 1.
    line(QStringLiteral("DEF-45          "));
    line(QStringLiteral("       2 x   $5.00 =") + padL(ext, width - 21));
    e.PrintCenteredLine(QStringLiteral("     Reg. $5.55") + rt(english, " - Dis. ", " - Esc. ") + QStringLiteral("10.00%"));
    e.PrintCenteredLine(QStringLiteral("     (Rebate -$1.50)"));
    line(padR(QStringLiteral("  Gloves"), width - 1));
    line(padR(QStringLiteral("  Gift wrapped"), width - 1));
    const QString repair = rt(english, "Repair: 88", "Reparation: 88");
    line(repair + padL(QStringLiteral("$30.00"), width - int(repair.size()) - 1));
    // The description goes out raw, with its own line break. The Latin-1 bytes only mark its place
    // and are exchanged for the code page 850 bytes before the comparison.
    exp.prn.WriteString(QStringLiteral("Bracelet réparé\r\nfermoir changé").toLatin1());  // replaced below
    // The raw text brought no line end of its own at its close, so this empty line supplies it.
    e.PrintReceiptLine(QString());
    line(padR(QStringLiteral("Total Rebate"), width - 13) + padL(QStringLiteral("-$1.50"), 12));
    line(QString());
    // The centred amount lines are 31 characters long whatever the paper, here 10 + 21 and for the
    // taxes 8 + 8 + 15. That is one less than the narrowest width of 32.
    e.PrintCenteredLine(rt(english, "SUB-TOTAL ", "SOUS-TOTAL") + padL(QStringLiteral("$52.49"), 21));
    e.PrintCenteredLine(rt(english, "GST/HST ", "TAXE TPS") + QStringLiteral("      5%") + padL(QStringLiteral("$2.62"), 15));
    e.PrintCenteredLine(rt(english, "TAX PST ", "TAXE TVQ") + QStringLiteral("  9.975%") + padL(QStringLiteral("$5.24"), 15));
    // 5 + 11 = 16 characters, half of the narrowest paper.
    e.PrintDoubleLine(QStringLiteral("TOTAL") + padL(QStringLiteral("$60.35"), 11));
    line(QString());
    // Payments are printed from the last to the first. Each credit note is followed by its own
    // number, so C-2 comes before C-1.
    e.PrintCenteredLine(padR(QStringLiteral("Visa"), 19) + padL(QStringLiteral("$25.35"), 12));
    e.PrintCenteredLine(padR(QStringLiteral("Credit Note"), 19) + padL(QStringLiteral("$15.00"), 12));
    e.PrintCenteredLine(rt(english, "Number: ", "Numéro: ") + padL(QStringLiteral("C-2"), 12));
    e.PrintCenteredLine(padR(QStringLiteral("Credit Note"), 19) + padL(QStringLiteral("$20.00"), 12));
    e.PrintCenteredLine(rt(english, "Number: ", "Numéro: ") + padL(QStringLiteral("C-1"), 12));
    // The change is printed even when it is zero, and the number of the note given to the customer
    // follows it.
    e.PrintCenteredLine(rt(english, "CHANGE ", "MONNAIE") + padL(QStringLiteral("$0.00"), 24));
    e.PrintCenteredLine(rt(english, "Number: ", "Numéro: ") + padL(QStringLiteral("C-9"), 12));
    line(QString(width - 1, QLatin1Char('-')));
    e.PrintCenteredLine(rt(english, "GST # R123", "TPS # R123"));
    e.PrintCenteredLine(rt(english, "PST # Q456", "TVQ # Q456"));
    e.PrintCenteredLine(QStringLiteral("Thank you"));
    e.PrintCenteredLine(QStringLiteral("Merci"));
    // True opens the cash drawer; creditNote passes false and checks that the drawer code is
    // absent.
    e.EndReceipt(true);

    QCOMPARE(out.log.jobs.size(), 1);
    QCOMPARE(out.log.jobs.first().title, QStringLiteral("KVEL Invoice"));
    QVERIFY(out.log.jobs.first().finished);
    // The repair description: its own line break, CP850 bytes, and the empty line ending it.
    QByteArray expected = exp.log.jobs.first().bytes;
    // In code page 850 the letter é is the byte 82, in Latin-1 it is e9. This is where the two
    // descriptions become equal.
    expected.replace(QStringLiteral("Bracelet réparé\r\nfermoir changé").toLatin1(),
                     QByteArray("Bracelet r\x82par\x82\r\nfermoir chang\x82"));
    // Compared as lists of lines, so a failure names the first line that differs instead of
    // showing two long blocks of bytes.
    QCOMPARE(out.log.jobs.first().bytes.split('\n'), expected.split('\n'));
    // Every plain line, read back from code page 850, is the line written above.
    const QStringList decoded = DecodedLines(out.log.jobs.first().bytes);
    for (const QString& l : plain)
        QVERIFY2(decoded.contains(l), qPrintable(l));
    QVERIFY(decoded.contains(QStringLiteral("Bracelet réparé")));
    QVERIFY(decoded.contains(QStringLiteral("fermoir changé")));
    // Init codes first; six line ends, the drawer, the cut and the feed last.
    const QByteArray& bytes = out.log.jobs.first().bytes;
    // Both jobs went through the same printer class, so a wrong code would be wrong in both and
    // compare equal. The opening and closing codes are therefore checked against fixed bytes.
    QVERIFY(bytes.startsWith(QByteArray::fromHex("1b40000000")));
    const QByteArray closing = Eol.repeated(6) + QByteArray::fromHex("1b70003232") + QByteArray::fromHex("1b69000000")
        + QByteArray(1, '\0');
    QVERIFY(bytes.endsWith(closing));
}

void TstSaleReceipts::returnWithoutTaxes()
{
    SaleLinesFixture f;
    f.add({.code = QStringLiteral("ABC123"), .description = QStringLiteral("Returned"), .quantity = -1,
           .retailPrice = Money("12.00"), .price = Money("12.00")});
    // No tax is given, so the tax lines and the sub-total are expected to be left out. The title
    // of this receipt is CREDIT instead of VENTE.
    const SaleReceiptData sale{.transDate = SaleDate, .subTotal = Money("-12.00"), .orderTotal = Money("-12.00"),
                               .amount1 = Money("-12.00")};
    ReceiptDefaults def = Defaults(false);
    MemoryReceiptPrinter out(40);
    PrintSaleReceipt(out.receipt, 40, def, *f.lines, sale);
    const QStringList decoded = DecodedLines(out.log.jobs.first().bytes);
    QVERIFY(decoded.contains(QStringLiteral("ABC-123         ")));
    // A quantity of -1 is not 1 and gets the calculation line; the sign stands inside the 8 places
    // of the quantity. The failure text replaces zero characters, which would otherwise cut the
    // message short.
    QVERIFY2(decoded.contains(QStringLiteral("      -1 x  $12.00 =") + padL(QStringLiteral("-$12.00"), 19)),
             qPrintable(decoded.join(QLatin1Char('|')).replace(QChar(0), QLatin1Char('~'))));
    QVERIFY(!decoded.join(QLatin1Char('\n')).contains(QStringLiteral("SOUS-TOTAL")));
    // Double and centred lines contain printer codes, so they are made by a fragment printer and
    // searched for as bytes. Their order on the receipt is not checked here.
    MemoryReceiptPrinter title(40, true);
    title.receipt.PrintDoubleLine(QStringLiteral("CREDIT"));
    title.receipt.PrintDoubleLine(QStringLiteral("TOTAL") + padL(QStringLiteral("-$12.00"), 11));
    title.receipt.PrintCenteredLine(padR(QStringLiteral("Cash"), 19) + padL(QStringLiteral("-$12.00"), 12));
    for (const QByteArray& l : title.fragmentLines())
        QVERIFY2(out.lines().contains(l), l.constData());
}

void TstSaleReceipts::layaway_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("totalDeposit");
    QTest::newRow("new layaway, english") << true << false << "40.00";
    QTest::newRow("final deposit, french") << false << true << "113.80";
    QTest::newRow("final deposit, english") << true << true << "113.80";
}

// A layaway prints the deposit's taxes, the deposit, and its balance; paid in full, the final deposit.
void TstSaleReceipts::layaway()
{
    QFETCH(bool, english);
    QFETCH(bool, existing);
    QFETCH(QString, totalDeposit);
    SaleLinesFixture f;
    f.add({.code = QStringLiteral("RING01"), .description = QStringLiteral("Ring"), .quantity = 1,
           .retailPrice = Money("100.00"), .price = Money("100.00")});
    // The total is 100.00 + 5.00 + 9.98 = 114.98. The deposit of 40.00 carries its share of the
    // taxes: 40.00 * 5.00 / 114.98 is 1.74 and 40.00 * 9.98 / 114.98 is 3.47.
    const SaleReceiptData sale{.layaway = true, .existingLayaway = existing, .transDate = SaleDate,
                               .layawayNoLookup = QStringLiteral("L-7"), .layawayNo = QStringLiteral("L-8"),
                               .gstRateText = QStringLiteral("5%"), .pstRateText = QStringLiteral("9.975%"),
                               .subTotal = Money("100.00"), .totalGST = Money("5.00"), .totalPST = Money("9.98"),
                               .totalDeposit = *Currency::parse(totalDeposit), .orderTotal = Money("114.98"),
                               .deposit = Money("40.00"), .depositGST = Money("1.74"), .depositPST = Money("3.47"),
                               .amount1 = Money("40.00")};
    MemoryReceiptPrinter out(40);
    PrintSaleReceipt(out.receipt, 40, Defaults(english), *f.lines, sale);
    // On a layaway the sub-total line shows the deposit without its taxes, 40.00 - 1.74 - 3.47 =
    // 34.79, and not the price of the goods.
    const QString base = pyMoney(QStringLiteral("D('40.00') - D('1.74') - D('3.47')"));
    // What is still owed after all deposits so far: with 40.00 paid, 114.98 - 40.00 = 74.98.
    const QString balance = pyMoney(QStringLiteral("D('114.98') - D('%1')").arg(totalDeposit));
    MemoryReceiptPrinter exp(40, true);
    ReceiptPrinter& e = exp.receipt;
    e.PrintDoubleLine(rt(english, "LAY AWAY", "MISE DE COTE"));
    // An existing layaway is printed under the number that was looked up, a new one under the
    // number it has just been given.
    e.PrintDoubleLine(rt(english, "Number: ", "Numéro: ") + (existing ? QStringLiteral("L-7") : QStringLiteral("L-8")));
    e.PrintCenteredLine(rt(english, "SUB-TOTAL ", "SOUS-TOTAL") + padL(base, 21));
    e.PrintCenteredLine(rt(english, "GST/HST ", "TAXE TPS") + QStringLiteral("      5%") + padL(QStringLiteral("$1.74"), 15));
    e.PrintCenteredLine(rt(english, "TAX PST ", "TAXE TVQ") + QStringLiteral("  9.975%") + padL(QStringLiteral("$3.47"), 15));
    // The double TOTAL line shows the deposit paid today. The full price of the layaway follows
    // further down, on its own line.
    e.PrintDoubleLine(QStringLiteral("TOTAL") + padL(QStringLiteral("$40.00"), 11));
    e.PrintCenteredLine(rt(english, "DEPOSIT  ", "VERSEMENT") + padL(QStringLiteral("$40.00"), 22));
    e.PrintCenteredLine(rt(english, "LAY AWAY    ", "MISE DE COTE") + padL(QStringLiteral("$114.98"), 19));
    e.PrintCenteredLine(rt(english, "TOTAL DEPOSIT       ", "TOTAL ACOMPTE A JOUR")
                        + padL(pyMoney(QStringLiteral("D('%1')").arg(totalDeposit)), 11));
    e.PrintDoubleLine(QStringLiteral("BALANCE") + padL(balance, 9));
    e.PrintCenteredLine(QStringLiteral("Layaways kept 60 days"));
    const QList<QByteArray> got = out.lines();
    // The order check below picks lines by position, counted from 0: 6 is the deposit and 9 the
    // balance. A line added to the expected ones before them shifts these numbers.
    const QList<QByteArray> want = exp.fragmentLines();
    for (const QByteArray& l : want)
        QVERIFY2(got.contains(l), l.constData());
    // In order: the layaway section comes after the deposit line.
    QVERIFY(got.indexOf(want.at(9)) > got.indexOf(want.at(6)));
    MemoryReceiptPrinter final(40, true);
    final.receipt.PrintDoubleLine(rt(english, " FINAL DEPOSIT ", "VERSEMENT FINAL"));
    QCOMPARE(got.contains(final.fragmentLines().first()), balance == QStringLiteral("$0.00"));
}

// Every choice of the defaults record off: no client, no date, time, number or sales person, no discount
// lines. Then the day's receipt number with and without the date code.
void TstSaleReceipts::flagsOffAndDateCode()
{
    SaleLinesFixture f;
    f.add({.code = QStringLiteral("DEF45"), .description = QStringLiteral("Gloves"), .quantity = 2,
           .retailPrice = Money("5.55"), .discountRate = Money("10"), .price = Money("5.00"), .addDiscount = Money("1.00")});
    SaleReceiptData sale{.transDate = SaleDate, .salesPerson = QStringLiteral("Zoé"), .telephone = QStringLiteral("5145551234"),
                         .custName = QStringLiteral("Hélène"), .transNo = QStringLiteral("1042"),
                         .dayTransNo = QStringLiteral("7"), .subTotal = Money("10.00"), .orderTotal = Money("10.00"),
                         .amount1 = Money("10.00")};
    ReceiptDefaults def = Defaults(true);
    def.printClientName = def.printDate = def.printTime = def.printReceiptNo = def.printSalesPerson = false;
    def.printDiscount = def.printAddDiscount = false;
    // Without top messages the first dashed line is still the one under the date, which the search
    // below starts from.
    def.topMsg = {};
    MemoryReceiptPrinter out(40);
    PrintSaleReceipt(out.receipt, 40, def, *f.lines, sale);
    QStringList decoded = DecodedLines(out.log.jobs.first().bytes);
    const qsizetype dateAt = decoded.indexOf(QString(40 - 1, QLatin1Char('-'))) - 1;
    // Switched-off fields are printed as blanks and keep their places, so the line stays 11 + 12 +
    // 16 = 39 characters long.
    QCOMPARE(decoded.at(dateAt), QString(11 + 12 + 40 - 24, QLatin1Char(' ')));
    QCOMPARE(decoded.at(dateAt + 2), QStringLiteral("DEF-45          "));
    // The dashes are at dateAt + 1, the code at + 2, the calculation at + 3. The description
    // follows at once, so no discount line came between them.
    QCOMPARE(decoded.at(dateAt + 4), padR(QStringLiteral("  Gloves"), 39));
    const QString all = decoded.join(QLatin1Char('\n'));
    QVERIFY(!all.contains(QStringLiteral("TELEPHONE")) && !all.contains(QStringLiteral("VENDEUR")));
    QVERIFY(!all.contains(QStringLiteral("Reg.")) && !all.contains(QStringLiteral("Rebate")));

    // The receipt number stays off, and the day's number 7 takes its 16 places on the right.
    def.printDayReceiptNo = true;
    MemoryReceiptPrinter day(40);
    PrintSaleReceipt(day.receipt, 40, def, *f.lines, sale);
    QVERIFY(DecodedLines(day.log.jobs.first().bytes).contains(QString(23, QLatin1Char(' ')) + padL(QStringLiteral("7"), 16)));
    // The date code puts the day number of the sale date before the day's receipt number: 46367
    // and 7 give 46367.7.
    def.printDateCode = true;
    MemoryReceiptPrinter code(40);
    PrintSaleReceipt(code.receipt, 40, def, *f.lines, sale);
    QVERIFY(DecodedLines(code.log.jobs.first().bytes).contains(QString(23, QLatin1Char(' ')) + padL(QStringLiteral("46367.7"), 16)));
}

// A price of $12500.00 is wider than its 8 places: it is printed whole and the line grows.
void TstSaleReceipts::wideAmountsAreNeverCut()
{
    SaleLinesFixture f;
    f.add({.code = QStringLiteral("PIANO"), .description = QStringLiteral("Piano"), .quantity = 2,
           .retailPrice = Money("12500.00"), .price = Money("12500.00")});
    const SaleReceiptData sale{.transDate = SaleDate, .subTotal = Money("25000"), .orderTotal = Money("25000"),
                               .amount1 = Money("25000")};
    MemoryReceiptPrinter out(32);
    PrintSaleReceipt(out.receipt, 32, Defaults(true), *f.lines, sale);
    const QStringList decoded = DecodedLines(out.log.jobs.first().bytes);
    // $12500.00 has 9 characters for 8 places, so the space after the x disappears and the first
    // part is 21 instead of 20 long. With 11 places for the amount the line reaches 32 characters,
    // one more than usual on this paper.
    QVERIFY(decoded.contains(QStringLiteral("       2 x$12500.00 =") + padL(pyMoney(QStringLiteral("D('12500.00') * 2")), 11)));
    QVERIFY(decoded.join(QLatin1Char('\n')).contains(QStringLiteral("$25000.00")));
}

// The receipt reads its own copy: the sale screen's current line stays, and nothing is left behind.
void TstSaleReceipts::linesCursorStays()
{
    SaleLinesFixture f;
    for (int i = 0; i < 3; ++i)
        f.add({.code = QStringLiteral("A%1").arg(i), .description = QStringLiteral("Line %1").arg(i), .quantity = 1,
               .price = Money("1.00")});
    // Places the cursor on the second of three lines. A receipt that walked the caller's own table
    // would leave it somewhere else.
    f.lines->first();
    f.lines->next();
    // Compared after printing, so a working table left in the database would show up as an extra
    // name.
    const QStringList before = f.db.tableNames();
    MemoryReceiptPrinter out(40);
    PrintSaleReceipt(out.receipt, 40, Defaults(true), *f.lines, SaleReceiptData{.transDate = SaleDate});
    QCOMPARE(f.lines->value(QStringLiteral("Description")).toString(), QStringLiteral("Line 1"));
    QCOMPARE(f.db.tableNames(), before);
    const QStringList decoded = DecodedLines(out.log.jobs.first().bytes);
    QVERIFY(decoded.indexOf(padR(QStringLiteral("  Line 0"), 39)) < decoded.indexOf(padR(QStringLiteral("  Line 2"), 39)));
}

// A receipt printer that cannot be opened: nothing printed, nothing thrown, the reason kept.
void TstSaleReceipts::missingPrinterIsLeftToTheCaller()
{
    SaleLinesFixture f;
    f.add({.code = QStringLiteral("A1"), .description = QStringLiteral("Line"), .quantity = 1, .price = Money("1.00")});
    MemoryReceiptPrinter out(40);
    out.settings.receiptPrinter = QStringLiteral("Till");
    // Makes the memory transport treat the printer named in the settings as absent, so opening the
    // job fails.
    out.log.missingPrinter = QStringLiteral("Till");
    PrintSaleReceipt(out.receipt, 40, Defaults(true), *f.lines, SaleReceiptData{.transDate = SaleDate});
    // The ticket is tried on the same printer after the failed receipt and must stay just as
    // quiet.
    PrintCreditNote(out.receipt, 40, Defaults(true), CreditNoteData{.creditNoGiven = QStringLiteral("C-1")});
    QVERIFY(out.log.jobs.isEmpty());
    QVERIFY(!out.prn.lastError().isEmpty());
}

void TstSaleReceipts::creditNote_data()
{
    QTest::addColumn<int>("type1");
    QTest::addColumn<QString>("amount1");
    QTest::addColumn<int>("type2");
    QTest::addColumn<QString>("amount2");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expression");  // the note's amount, for python's decimal
    // The note's amount is made of the change and of the negative payments of type 1. Here a note
    // of 50.00 was redeemed and 12.50 is left over as a new note.
    QTest::newRow("change as a note") << 1 << "50.00" << 0 << "0" << "12.50" << "D('12.50')";
    QTest::newRow("note given back") << 1 << "-30.00" << 0 << "0" << "0" << "-D('-30.00')";
    // Two negative credit-note lines add up: 30.00 + 10.00 = 40.00. In the next row the second
    // line is Visa, so 30.00 remain.
    QTest::newRow("two notes") << 1 << "-30.00" << 1 << "-10.00" << "0" << "-D('-30.00') - D('-10.00')";
    QTest::newRow("another type never counts") << 1 << "-30.00" << 2 << "-10.00" << "0" << "-D('-30.00')";
    // The first line is cash, so neither its 30.00 nor the change of 4.00 goes into the note; just
    // the 5.00 of the second line counts.
    QTest::newRow("change on a cash line") << 0 << "-30.00" << 1 << "-5.00" << "4.00" << "-D('-5.00')";
}

void TstSaleReceipts::creditNote()
{
    QFETCH(int, type1);
    QFETCH(QString, amount1);
    QFETCH(int, type2);
    QFETCH(QString, amount2);
    QFETCH(QString, change);
    QFETCH(QString, expression);
    const CreditNoteData note{.salesPerson = QStringLiteral("Zoé"), .transNo = QStringLiteral("1042"), .transDate = SaleDate,
                              .dayTransNo = QStringLiteral("7"), .creditNoGiven = QStringLiteral("C-9"),
                              .changeDue = *Currency::parse(change), .amount1 = *Currency::parse(amount1),
                              .amount2 = *Currency::parse(amount2), .paymentType1 = type1, .paymentType2 = type2};
    ReceiptDefaults def = Defaults(false);
    // With the receipt number off and the day's number on, the ticket shows 7 and not 1042.
    def.printReceiptNo = false;
    def.printDayReceiptNo = def.printDateCode = true;  // the ticket never shows the date code
    MemoryReceiptPrinter out(40);
    PrintCreditNote(out.receipt, 40, def, note);

    MemoryReceiptPrinter exp(40);
    ReceiptPrinter& e = exp.receipt;
    e.BeginReceipt(QStringLiteral("KVEL Invoice"), QStringLiteral("Corner Shop"), QStringLiteral("Montréal"));
    e.PrintCenteredLine(QStringLiteral("Welcome"));
    e.PrintCenteredLine(QStringLiteral("Open 7 days"));
    e.PrintDoubleLine(QStringLiteral("NOTE DE CREDIT"));
    e.PrintDoubleLine(QStringLiteral("Numéro: C-9"));
    // Date, time and their two spaces take 10 + 1 + 11 + 1 = 23 places, and 16 more for the number
    // make 39, the same columns as on the sale receipt.
    e.PrintReceiptLine(QStringLiteral("12/11/2026 12:00:00 PM ") + padL(QStringLiteral("7"), 16));
    e.PrintReceiptLine(padR(QStringLiteral("VENDEUR: Zoé"), 39));
    e.PrintReceiptLine(QString(39, QLatin1Char('-')));
    e.PrintDoubleLine(QStringLiteral("TOTAL") + padL(pyMoney(expression), 11));
    e.PrintReceiptLine(QString(39, QLatin1Char('-')));
    e.PrintCenteredLine(QStringLiteral("Valid one year"));
    e.PrintCenteredLine(QStringLiteral("Thank you"));
    e.PrintCenteredLine(QStringLiteral("Merci"));
    e.EndReceipt(false);
    // The whole ticket is compared, from the opening codes to the end, so an extra line such as
    // the tax numbers would fail here.
    QCOMPARE(out.lines(), exp.lines());
    QVERIFY(!out.log.jobs.first().bytes.contains(QByteArray::fromHex("1b70003232")));
}

// The receipt's settings as the defaults and company records hold them.
void TstSaleReceipts::defaultsFromTheRecords()
{
    Database db(ConnectionSpec::memory());
    // Returns the table with a new record begun but not posted. The caller sets its fields and
    // must call post before the settings are read.
    const auto make = [&](const TableDictionary& d) {
        auto t = std::make_unique<Table>(&db);
        t->setTableName(d.tableName);
        t->setFieldDefs(d);
        t->createTable();
        t->open();
        t->append();
        return t;
    };
    auto defaults = make(KvelDef::dictionary());
    defaults->setValue(KvelDef::PrintEngReceipt, false);
    defaults->setValue(KvelDef::PrintDateCode, true);
    // The fields are numbered from 1 and the lists in the settings from 0, so TopMsg(2) is read
    // back as topMsg[1] and BottomMsg(6) as bottomMsg[5].
    defaults->setValue(KvelDef::TopMsg(2), QStringLiteral("Bienvenue"));
    defaults->setValue(KvelDef::BottomMsg(6), QStringLiteral("Merci"));
    defaults->setValue(KvelDef::AddDiscountDescr, QStringLiteral("Rabais"));
    defaults->setValue(KvelDef::CatLength, 3);
    defaults->setValue(KvelDef::PaymentType(1), QStringLiteral("Note de crédit"));
    // Type 60 has a field of its own beside the numbered ones, yet it is asked for through the
    // same function.
    defaults->setValue(KvelDef::PaymentType60, QStringLiteral("Chèque"));
    defaults->post();
    auto company = make(KvelCmp::dictionary());
    company->setValue(KvelCmp::CompanyName, QStringLiteral("Boutique"));
    company->setValue(KvelCmp::GSTNumber, QStringLiteral("R123"));
    company->setValue(KvelCmp::Location, QStringLiteral("Laval"));
    company->post();
    // The display name is handed in and is not taken from the company record, whose name is just
    // "Boutique".
    const ReceiptDefaults d = ReadReceiptDefaults(*defaults, *company, QStringLiteral("Boutique du coin"));
    QVERIFY(!d.printEngReceipt);
    QVERIFY(d.printDateCode);
    QCOMPARE(d.topMsg[1], QStringLiteral("Bienvenue"));
    QCOMPARE(d.bottomMsg[5], QStringLiteral("Merci"));
    QCOMPARE(d.addDiscountDescr, QStringLiteral("Rabais"));
    QCOMPARE(d.catLength, 3);
    QCOMPARE(d.paymentTypeName(1), QStringLiteral("Note de crédit"));
    QCOMPARE(d.paymentTypeName(60), QStringLiteral("Chèque"));
    // A type without a name gives an empty text, and so does a company field that was never
    // filled, such as the PST number below.
    QCOMPARE(d.paymentTypeName(50), QString());
    QCOMPARE(d.gstNumber, QStringLiteral("R123"));
    QCOMPARE(d.pstNumber, QString());
    QCOMPARE(d.location, QStringLiteral("Laval"));
    QCOMPARE(d.companyDisplayName, QStringLiteral("Boutique du coin"));
}

// The item line is shown when the grid has the focus and the quantity is a whole number. Otherwise
// the amounts are shown if something was paid, and the idle messages if not. A disabled pole or a
// suppressed recalculation sends nothing.
void TstSaleReceipts::poleLines_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("suppress");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("line1");  // empty with line2 "idle": the idle messages; both empty: nothing
    QTest::addColumn<QString>("line2");
    // The second line is set to the right in 20 places: 12 blanks and the 8 characters of "2 @
    // 12.5". The price drops its trailing zero here, unlike on the receipt.
    QTest::newRow("the line") << true << false << true << "2" << "0" << "Gloves" << "            2 @ 12.5";
    QTest::newRow("amounts") << true << false << false << "2" << "1234.5"
                             << "TOTAL      $1,234.50" << "MONNAIE        $0.50";
    // The grid has the focus, but 1.5 is no whole number, so the display goes on to the amounts.
    QTest::newRow("fractional quantity shows the amounts") << true << false << true << "1.5" << "20"
                                                           << "TOTAL         $20.00" << "MONNAIE        $0.50";
    QTest::newRow("nothing paid: idle") << true << false << false << "2" << "0" << "" << "idle";
    QTest::newRow("disabled") << false << false << true << "2" << "0" << "" << "";
    QTest::newRow("suppressed") << true << true << true << "2" << "20" << "" << "";
}

void TstSaleReceipts::poleLines()
{
    QFETCH(bool, enabled);
    QFETCH(bool, suppress);
    QFETCH(bool, focused);
    QFETCH(QString, quantity);
    QFETCH(QString, paid);
    QFETCH(QString, line1);
    QFETCH(QString, line2);
    MemoryPrinterLog log;
    TRAWPrinter prn;
    prn.setTransportFactory(MemoryTransport::factory(log));
    RawPrintSettings settings;
    settings.poleEnabled = enabled;
    // Just a name for the memory transport, which keeps the bytes in the log; no device is opened.
    settings.poleDisplay = QStringLiteral("/dev/pole");
    settings.scrollMsg1 = QStringLiteral("HELLO");
    PoleDisplay pole(prn, settings);
    ShowPoleDisplayLine(pole, settings, PoleLineState{.suppressRecalc = suppress, .gridFocused = focused,
                                                      .description = QStringLiteral("Gloves"), .quantityText = quantity,
                                                      .price = Money("12.5"), .amount1 = *Currency::parse(paid),
                                                      .changeDueText = QStringLiteral("$0.50")});
    MemoryPrinterLog expLog;
    TRAWPrinter expPrn;
    expPrn.setTransportFactory(MemoryTransport::factory(expLog));
    PoleDisplay exp(expPrn, settings);
    // A row with both lines empty takes neither branch. The expected log stays empty, and the
    // comparison below then demands that not a single byte was sent.
    if (line2 == QStringLiteral("idle"))
        exp.ShowPoleIdleMessages();
    else if (!line1.isEmpty())
        exp.ShowPoleLines(line1, line2);
    QCOMPARE(log.allBytes(), expLog.allBytes());
    // Guards the rows themselves: a display line has 20 places, so a miscounted blank in the table
    // above is noticed. A description may be shorter.
    if (line1.startsWith(QLatin1String("TOTAL")))
        QCOMPARE(line1.size(), 20);
    if (!line1.isEmpty())
        QCOMPARE(line2.size(), 20);
}

// The description reaches the display in the Windows page, as iconv writes it.
void TstSaleReceipts::poleAccentsInWindowsPage()
{
    MemoryPrinterLog log;
    TRAWPrinter prn;
    prn.setTransportFactory(MemoryTransport::factory(log));
    RawPrintSettings settings;
    settings.poleEnabled = true;
    settings.poleDisplay = QStringLiteral("/dev/pole");
    PoleDisplay pole(prn, settings);
    ShowPoleDisplayLine(pole, settings, PoleLineState{.gridFocused = true, .description = QStringLiteral("Thé vert été"),
                                                      .quantityText = QStringLiteral("1"), .price = Money("3.25")});
    // The text has 12 characters, and 8 blanks fill it up to the 20 places of the display. The
    // pole gets é as the byte e9 of code page 1252, while the receipt printer gets 82 from code
    // page 850.
    const TestTools::ToolRun run = TestTools::run(QStringLiteral("iconv"),
                                                  {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QStringLiteral("CP1252")},
                                                  QByteArray("Th\xc3\xa9 vert \xc3\xa9t\xc3\xa9        "));
    KVEL_VERIFY_TOOL(run);
    QVERIFY(log.allBytes().contains(run.out));
    QVERIFY(log.allBytes().contains("         1 @ 3.25"));
}

// Nothing here opens a window, so a plain QCoreApplication is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(TstSaleReceipts)
#include "tst_salereceipts.moc"
