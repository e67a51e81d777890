// The transfer out without its window: the line check, amounts and sums, every way a posting ends, the
// ticket on a memory printer, "Transfer out Item File", the label queue and the close questions.
#include "../../core/exchange/ExchangeFixture.h"
#include "ExchangeFiles.h"
#include "ItemFileReader.h"
#include "MemoryTransport.h"
#include "RawPrintSettings.h"
#include "ScriptedDialogAnswerer.h"
#include "TRAWPrinter.h"
#include "TransferOut.h"

#include <QSqlQuery>
#include <QTest>

using namespace TrnDataFields;

namespace {

// Adds one item and stores it at once. The cost is half the price in whole cents, so 1250 gives
// 625 and 99 gives 49. Active is left unset, which addAllItems relies on.
void addItem(Table& items, const QString& code, int storeNo, int type, qint64 priceCents, const QString& barcode = {})
{
    items.append();
    items.setValue(KvelItm::Code, code);
    items.setValue(KvelItm::StoreNo, storeNo);
    items.setValue(KvelItm::Type, type);
    items.setValue(KvelItm::Description1, QString(QStringLiteral("Item ") + code));
    items.setValue(KvelItm::RegularPrice, QVariant::fromValue(Currency::fromCents(priceCents)));
    items.setValue(KvelItm::RecentCost, QVariant::fromValue(Currency::fromCents(priceCents / 2)));
    items.setValue(KvelItm::Barcode, barcode);
    items.post();
}

// The shop of every test: two products, a service, a product of store 2 only, and two stores.
struct Shop {
    Shop()
    {
        Table& items = *f.data->ItmFile;
        addItem(items, QStringLiteral("A-100"), 0, 0, 1250, QStringLiteral("11112222"));
        addItem(items, QStringLiteral("B-200"), 0, 0, 99, QStringLiteral("33334444"));
        addItem(items, QStringLiteral("S-300"), 0, 1, 5000);
        addItem(items, QStringLiteral("C-400"), 2, 0, 700);
        f.addStore(7, QStringLiteral("Seventh"));
        f.addStore(12, QStringLiteral("Twelfth"));
        // Made after the items and stores are in the tables. A price changed later reaches its
        // lines through RefreshLists, as listsReadAgain shows.
        transfer = std::make_unique<TransferOut>(*f.data);
        // The callbacks count into this object, so a Shop must stay where it was made; the tests
        // keep it as a local variable.
        transfer->onRestartLine = [this] { ++restarts; };
        transfer->onBeep = [this] { ++beeps; };
        // Print jobs land in log, where a test can read their titles and bytes.
        printer.setTransportFactory(MemoryTransport::factory(log));
        settings.receiptPrinter = QStringLiteral("Receipts");
    }

    // Types a line as the grid stores it: a new line, its code, its quantity, posted.
    bool addLine(const QString& code, int quantity = 1)
    {
        Table& lines = transfer->TrnData();
        lines.append();
        lines.setValue(Code, code);
        lines.setValue(Quantity, quantity);
        // The line check runs inside post() and refuses a line by throwing EAbort. The refused
        // line then stays pending until RestartLine() or a cancel removes it.
        try {
            lines.post();
            return true;
        } catch (const EAbort&) {
            return false;
        }
    }

    // The order of the fields matters: transfer works on the data in f, and printer writes to log,
    // so both are declared later and destroyed earlier than what they use.
    ExchangeFixture f;
    std::unique_ptr<TransferOut> transfer;
    int restarts = 0;
    int beeps = 0;
    MemoryPrinterLog log;
    TRAWPrinter printer;
    RawPrintSettings settings;
};

// The footer's sums over the lines, as the grid shows them.
QPair<qint64, Currency> lineSums(Table& lines)
{
    QPair<qint64, Currency> sums {0, Currency()};
    // The values of a row come in the order of the field list, so 0 is the quantity and 1 the
    // amount.
    for (const QVariantList& row : lines.readRows(0, int(lines.recordCount()), {Quantity, Amount})) {
        sums.first += row.at(0).toLongLong();
        sums.second += row.at(1).value<Currency>();
    }
    return sums;
}

QStringList ticketText(const MemoryPrinterLog& log)
{
    QStringList lines;
    // Turns the printer's bytes back into text line by line. Control codes sent within a line stay
    // in it, so a search for a whole line finds only those printed without any.
    for (const QByteArray& line : log.allBytes().split('\n'))
        lines << OemToStr(line).remove(QLatin1Char('\r'));
    return lines;
}

}  // namespace

// Each test builds its own Shop, so no lines or items pass from one to the next. What they share
// is process-wide: the application name, the format settings and the folder chooser.
class TstTransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void lineCheck_data();
    void lineCheck();
    void restartLine();
    void amountsAndSums();
    void listsReadAgain();
    void postingPaths_data();
    void postingPaths();
    void postedTransferIsClosed();
    void ticketAtWidth40();
    void refusedTicketIsReported();
    void addAllItems();
    void addAllItemsAsksAboveTheLimit();
    void addAllItemsStopped_data();
    void addAllItemsStopped();
    void postingStoppedKeepsTheOldFile();
    void labelQueue();
    void largeLabelQueueAsksFirst_data();
    void largeLabelQueueAsksFirst();
    void closeQuestions_data();
    void closeQuestions();
};

void TstTransfer::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("KvelLbl"));
    // Default settings keep the expected texts independent of the machine, such as "$12.50",
    // "3/4/2024" and "100,001".
    FormatSettings() = TFormatSettings();
}

void TstTransfer::cleanup()
{
    // The chooser is global, and the one set in postingPaths refers to that test's local
    // variables. It is removed after each test, failed ones included, so that it cannot be called
    // once they are gone.
    Exchange::SetFolderChooser({});
}

void TstTransfer::lineCheck_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("taken");
    QTest::newRow("product") << "A-100" << true;
    // Blanks around a code are dropped before the search, and the stored code is the trimmed one.
    QTest::newRow("product with blanks") << " B-200 " << true;
    QTest::newRow("service") << "S-300" << false;
    QTest::newRow("another store's item") << "C-400" << false;
    QTest::newRow("unknown") << "ZZZ" << false;
    // Codes are compared with their case, so "a-100" does not find "A-100".
    QTest::newRow("other case") << "a-100" << false;
}

void TstTransfer::lineCheck()
{
    QFETCH(QString, code);
    QFETCH(bool, taken);
    Shop shop;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QCOMPARE(shop.addLine(code, 2), taken);
    Table& lines = shop.transfer->TrnData();
    QCOMPARE(shop.transfer->unposted(), taken);
    // A refusal asks for the restart and beeps once each; a line that is taken does neither.
    QCOMPARE(shop.restarts, taken ? 0 : 1);
    QCOMPARE(shop.beeps, taken ? 0 : 1);
    if (taken) {
        QCOMPARE(user.requests().size(), 0);
        QCOMPARE(lines.recordCount(), 1);
        QCOMPARE(lines.value(Code).toString(), code.trimmed());
        // The test types code and quantity alone. Item code and description are filled in by the
        // check from the item that was found.
        QCOMPARE(lines.value(ItemCode).toString(), code.trimmed());
        QCOMPARE(lines.value(Description).toString(), QStringLiteral("Item ") + code.trimmed());
    } else {
        QCOMPARE(user.requests().size(), 1);
        QCOMPARE(user.requests().at(0).text, code + QStringLiteral(" - Item does Not exist"));
        QCOMPARE(lines.state(), TableState::Insert);  // until the restart cancels it
        // A pending line does not count as a record.
        QCOMPARE(lines.recordCount(), 0);
    }
}

void TstTransfer::restartLine()
{
    Shop shop;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QVERIFY(shop.addLine(QStringLiteral("A-100")));
    // The quantity 5 is there to prove that the restart clears it: the new line must begin again
    // with 1.
    QVERIFY(!shop.addLine(QStringLiteral("NOPE"), 5));
    shop.transfer->RestartLine();
    Table& lines = shop.transfer->TrnData();
    QCOMPARE(lines.state(), TableState::Insert);
    QCOMPARE(lines.value(Code).toString(), QString());
    QCOMPARE(lines.value(Quantity).toInt(), 1);
    QCOMPARE(lines.recordCount(), 1);
    // An empty pending line is dropped by a posting rather than refused.
    QVERIFY_THROWS_EXCEPTION(EAbort, lines.post());
    // The count is still the one from "NOPE": an empty line is turned away without a box and
    // without another restart.
    QCOMPARE(shop.restarts, 1);
}

void TstTransfer::amountsAndSums()
{
    Shop shop;
    QVERIFY(shop.addLine(QStringLiteral("A-100"), 3));
    // A quantity of 0 is allowed and gives an amount of zero; a negative one, as in the next line,
    // gives a negative amount.
    QVERIFY(shop.addLine(QStringLiteral("B-200"), 0));
    QVERIFY(shop.addLine(QStringLiteral("A-100"), -2));
    const QList<QVariantList> rows = shop.transfer->TrnData().readRows(0, 3, {Price, Cost, Amount});
    QCOMPARE(rows.at(0).at(0).value<Currency>(), Currency::fromCents(1250));
    QCOMPARE(rows.at(0).at(1).value<Currency>(), Currency::fromCents(625));
    QCOMPARE(rows.at(0).at(2).value<Currency>(), Currency::fromCents(3750));
    QCOMPARE(rows.at(1).at(2).value<Currency>(), Currency());
    QCOMPARE(rows.at(2).at(2).value<Currency>(), Currency::fromCents(-2500));
    // The quantities are 3 + 0 - 2 = 1 and the amounts 37.50 + 0 - 25.00 = 12.50.
    QCOMPARE(lineSums(shop.transfer->TrnData()), (QPair<qint64, Currency> {1, Currency::fromCents(1250)}));
    // A changed quantity is checked and priced again.
    Table& lines = shop.transfer->TrnData();
    lines.first();
    lines.edit();
    lines.setValue(Quantity, 10);
    lines.post();
    QCOMPARE(lines.value(Amount).value<Currency>(), Currency::fromCents(12500));
    // The first line is now 10 x 12.50 = 125.00; less the 25.00 of the third line that leaves
    // 100.00.
    QCOMPARE(lineSums(shop.transfer->TrnData()).second, Currency::fromCents(10000));
}

void TstTransfer::listsReadAgain()
{
    Shop shop;
    QVERIFY(shop.addLine(QStringLiteral("A-100"), 2));
    Table& items = *shop.f.data->ItmFile;
    // Items are keyed by code and store, and edit() works on the record found here.
    QVERIFY(items.findKey({QStringLiteral("A-100"), 0}));
    items.edit();
    items.setValue(KvelItm::RegularPrice, QVariant::fromValue(Currency::fromCents(2000)));
    items.post();
    // The line was priced at 12.50 when it was typed. Reading the lists again prices it anew: 2 x
    // 20.00 = 40.00.
    shop.transfer->RefreshLists();
    Table& lines = shop.transfer->TrnData();
    QCOMPARE(lines.value(Price).value<Currency>(), Currency::fromCents(2000));
    QCOMPARE(lines.value(Amount).value<Currency>(), Currency::fromCents(4000));
}

void TstTransfer::postingPaths_data()
{
    QTest::addColumn<QString>("path");
    // Caption and text of the last box, joined by a semicolon. {dir} and {file} are replaced in
    // the test, because the folder does not exist yet when the rows are built. An empty value
    // means the last box is not checked.
    QTest::addColumn<QString>("lastQuestion");  // caption; text
    QTest::addColumn<bool>("posted");
    QTest::newRow("no store") << "no store" << "Error;You must select a store" << false;
    QTest::newRow("folder question cancelled") << "cancel folder" << "Select Export Directory;Would you like to export to {dir} right away?" << false;
    // Here the user asks for another folder and then cancels the chooser, so the last box is the
    // same as when the question itself is closed.
    QTest::newRow("folder choice cancelled") << "cancel choice" << "Select Export Directory;Would you like to export to {dir} right away?" << false;
    QTest::newRow("not confirmed") << "no" << "Confirmation;Above information is correct?" << false;
    QTest::newRow("existing file kept") << "keep file" << "Confirmation;File {file} already exists.;" << false;
    QTest::newRow("item gone") << "item gone" << "Error;A-100 - Item does not exist." << false;
    QTest::newRow("posted") << "ok" << "" << true;
    QTest::newRow("posted into a chosen folder") << "choose" << "" << true;
    QTest::newRow("appended") << "append" << "" << true;
}

void TstTransfer::postingPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, lastQuestion);
    QFETCH(bool, posted);
    Shop shop;
    QTemporaryDir chosen;
    QVERIFY(shop.addLine(QStringLiteral("A-100"), 3));
    if (path != QLatin1String("no store"))
        QCOMPARE(shop.transfer->ChooseStore(7), QStringLiteral("Seventh"));
    // The file name carries the number of the receiving store: store 7 gives the extension d07.
    const QString file = shop.f.file(QStringLiteral("ItemExp.d07"));
    const QByteArray old = "Old\r\n4.1300\r\n";
    if (path == QLatin1String("keep file") || path == QLatin1String("append"))
        writeBytes(file, old);
    // Returning false means the user cancelled the choice. The folder is passed by reference, so a
    // chosen one is written back through it.
    Exchange::SetFolderChooser([&](QString& folder) {
        if (path != QLatin1String("choose"))
            return false;
        folder = chosen.path();
        return true;
    });
    // The item is removed after its line was taken, so the line check has passed and the posting
    // has to find the gap by itself.
    if (path == QLatin1String("item gone")) {
        QVERIFY(shop.f.data->ItmFile->findKey({QStringLiteral("A-100"), 0}));
        shop.f.data->ItmFile->deleteRecord();
    }
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // Answers are queued in the order the questions come: the folder, the confirmation, the
    // existing file. A path that ends early leaves its later answers unused.
    if (path == QLatin1String("cancel folder"))
        user.closeBox();
    else if (path == QLatin1String("cancel choice") || path == QLatin1String("choose"))
        user.press('S');
    else
        user.press('O');
    if (path == QLatin1String("no"))
        user.press('N');
    else
        user.press('Y');
    // This question comes up only if the file is already there, so the other rows queue no answer
    // for it.
    if (path == QLatin1String("keep file"))
        user.press('C');
    else if (path == QLatin1String("append"))
        user.press('A');

    const TransferPostResult result = shop.transfer->Post(shop.f.exportDir(), shop.printer, shop.settings);
    QCOMPARE(result == TransferPostResult::Posted, posted);
    QCOMPARE(shop.transfer->posted(), posted);
    // There is one line in each row, so exactly one of posted() and unposted() must hold. The
    // ticket is printed for a posting that went through and for no other.
    QCOMPARE(shop.transfer->unposted(), !posted);
    QCOMPARE(shop.log.jobs.size(), posted ? 1 : 0);
    if (!lastQuestion.isEmpty()) {
        const DialogRequest& last = user.requests().last();
        QCOMPARE(last.caption + u';' + last.text,
                 QString(lastQuestion).replace(QStringLiteral("{file}"), file).replace(QStringLiteral("{dir}"), shop.f.exportDir()));
    }
    // A chosen folder changes the place but not the file name.
    const QString written = path == QLatin1String("choose") ? chosen.filePath(QStringLiteral("ItemExp.d07")) : file;
    if (path == QLatin1String("keep file")) {
        QCOMPARE(fileBytes(file), old);
    } else if (posted) {
        const ItemFile read = ReadItemFile(written);
        // One record is expected in the appended file as well, so the old bytes in front of it
        // must not read as another.
        QCOMPARE(read.records.size(), 1);
        QCOMPARE(read.records.at(0).at(0).toInt(), 3);
        // Appending keeps the old bytes at the start; in the other posted rows there was no file
        // before.
        QCOMPARE(fileBytes(written).startsWith(old), path == QLatin1String("append"));
    } else {
        QVERIFY(!QFile::exists(file));
    }
}

void TstTransfer::postedTransferIsClosed()
{
    Shop shop;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QVERIFY(shop.addLine(QStringLiteral("A-100"), 1));
    shop.transfer->ChooseStore(12);
    user.press('O').press('Y');
    QVERIFY(shop.transfer->Post(shop.f.exportDir(), shop.printer, shop.settings) == TransferPostResult::Posted);
    Table& lines = shop.transfer->TrnData();
    // After posting, the table itself refuses new, changed and deleted lines, so no caller can
    // alter what was sent.
    QVERIFY_THROWS_EXCEPTION(EAbort, lines.append());
    QVERIFY_THROWS_EXCEPTION(EAbort, lines.edit());
    QVERIFY_THROWS_EXCEPTION(EAbort, lines.deleteRecord());
    const AddAllItemsResult added = shop.transfer->AddAllItems();
    // The refusal is told apart from a stop by its own flag, and the user gets a message.
    QVERIFY(added.refused);
    QCOMPARE(lines.recordCount(), 1);
    QCOMPARE(user.requests().last().text, QStringLiteral("This transfer is posted: no lines can be added to it."));
    // Print gives the same ticket again.
    QVERIFY(shop.transfer->PrintTransferTicket(shop.printer, shop.settings));
    QCOMPARE(shop.log.jobs.size(), 2);
    // Reprinting is allowed after posting and must not change the ticket.
    QCOMPARE(shop.log.jobs.at(1).bytes, shop.log.jobs.at(0).bytes);
}

void TstTransfer::ticketAtWidth40()
{
    Shop shop;
    QVERIFY(shop.addLine(QStringLiteral("A-100"), 3));
    QVERIFY(shop.addLine(QStringLiteral("B-200"), 0));
    QVERIFY(shop.addLine(QStringLiteral("A-100"), -2));
    QVERIFY(shop.addLine(QStringLiteral("B-200"), 123456));
    // The three columns take 16 + 5 + 18 = 39 characters, one less than the width of 40, and the
    // rule is as long as they are.
    const QString rule(39, QLatin1Char('-'));
    const QStringList expected = {
        rule,
        QStringLiteral("DATE: 3/4/2024"),
        rule,
        QStringLiteral("A-100               3            $12.50"),
        QStringLiteral("A-100              -2            $12.50"),
        QStringLiteral("B-200           123456             $0.99"),
        rule,
        QStringLiteral("               123457       $122,233.94"),
    };
    // The lines come out sorted by code, not as typed, and the one with quantity 0 is left out.
    // The totals are 3 - 2 + 123456 = 123457 and 12.50 + 122,221.44 = 122,233.94. The quantity
    // 123456 is one digit wider than its column, so that line is 40 characters long instead of
    // being cut.
    QCOMPARE(shop.transfer->TicketLines(40, QDate(2024, 3, 4)), expected);
    QCOMPARE(expected.at(3).size(), 16 + 5 + 18);

    // On the receipt printer: one job, the heading, the lines in the printer's page.
    ScriptedDialogAnswerer user;
    // Printing needs no posting first; with a working printer no box appears.
    QVERIFY(shop.transfer->PrintTransferTicket(shop.printer, shop.settings));
    QCOMPARE(shop.log.jobs.size(), 1);
    QCOMPARE(shop.log.jobs.at(0).title, QStringLiteral("KVEL Transfer Out"));
    QVERIFY(shop.log.jobs.at(0).finished);
    const QStringList printed = ticketText(shop.log);
    QVERIFY(printed.contains(QStringLiteral("              TRANSFER OUT")));
    QVERIFY(printed.contains(expected.at(5)));
    QCOMPARE(user.requests().size(), 0);
}

void TstTransfer::refusedTicketIsReported()
{
    Shop shop;
    // Must match the receipt printer's name in Shop, so that this printer is the one that cannot
    // be found.
    shop.log.missingPrinter = QStringLiteral("Receipts");
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QVERIFY(shop.addLine(QStringLiteral("A-100"), 1));
    shop.transfer->ChooseStore(7);
    user.press('O').press('Y');
    // A ticket that fails does not undo the posting: the result is still Posted, and the ticket
    // can be printed later.
    QVERIFY(shop.transfer->Post(shop.f.exportDir(), shop.printer, shop.settings) == TransferPostResult::Posted);
    QCOMPARE(user.requests().last().caption, QStringLiteral("Error"));
    QVERIFY(user.requests().last().text.startsWith(QStringLiteral("The transfer ticket was not printed:;")));
    QVERIFY(shop.transfer->posted());
    // Print tries again.
    shop.log.missingPrinter.clear();
    QVERIFY(shop.transfer->PrintTransferTicket(shop.printer, shop.settings));
}

void TstTransfer::addAllItems()
{
    Shop shop;
    // Beside the shop's own: a product not marked active, a product without a type (the item list leaves
    // it out, so a line could not hold it either), a product of store 3 and a service.
    Table& items = *shop.f.data->ItmFile;
    addItem(items, QStringLiteral("AA-50"), 0, 0, 500);
    items.last();
    QCOMPARE(items.value(KvelItm::Active).toBool(), false);
    // Store and type are not set here, which is what makes this an item without a type.
    items.append();
    items.setValue(KvelItm::Code, QStringLiteral("N-600"));
    items.post();
    addItem(items, QStringLiteral("AA-50"), 3, 0, 500);
    addItem(items, QStringLiteral("Z-900"), 0, 2, 10);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QVERIFY(shop.addLine(QStringLiteral("B-200"), 4));
    QList<qint64> told;
    const AddAllItemsResult result = shop.transfer->AddAllItems([&told](qint64 done, qint64 total) {
        told << done << total;
        return true;
    });
    // Added are A-100, AA-50 and B-200. Left out are the services S-300 and Z-900, C-400 of store
    // 2, AA-50 of store 3 and N-600 without a type.
    QCOMPARE(result.added, 3);
    QCOMPARE(result.skipped, 5);
    QVERIFY(!result.stopped);
    // The progress is told once before the first line and once after each, and the total holds
    // just the items that can be added.
    QCOMPARE(told, (QList<qint64> {0, 3, 1, 3, 2, 3, 3, 3}));
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().last().text,
             QStringLiteral("3 items were added. 5 services or items of other stores cannot be transferred and were "
                            "left out."));
    // New lines follow the existing ones in order of code, each with quantity 1. B-200 gets a
    // second line; its first one with quantity 4 is not changed.
    QCOMPARE(shop.transfer->TrnData().readRows(0, 10, {Code, Quantity, Amount, Description}),
             QList<QVariantList>({{"B-200", 4, QVariant::fromValue(Currency::fromCents(396)), "Item B-200"},
                                  {"A-100", 1, QVariant::fromValue(Currency::fromCents(1250)), "Item A-100"},
                                  {"AA-50", 1, QVariant::fromValue(Currency::fromCents(500)), "Item AA-50"},
                                  {"B-200", 1, QVariant::fromValue(Currency::fromCents(99)), "Item B-200"}}));
    QVERIFY(shop.transfer->unposted());
}

void TstTransfer::addAllItemsAsksAboveTheLimit()
{
    Shop shop;
    // 99,999 products beside the shop's two: one line more than the limit.
    QSqlQuery insert(shop.f.data->dbKvel->connection());
    // One statement makes the items P000001 to P099999, which spares 99,999 single posts. Store 0
    // and type 0 let them count as items that can be transferred.
    QVERIFY(insert.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
        "INSERT INTO \"KvelItm\" (\"Code\", \"StoreNo\", \"Type\") SELECT printf('P%06d', i), 0, 0 FROM n")));
    ScriptedDialogAnswerer user;
    user.press('N');
    qint64 told = 0;
    const AddAllItemsResult result = shop.transfer->AddAllItems([&told](qint64, qint64) {
        ++told;
        return true;
    });
    // Saying No counts as stopped. The question comes before any work, so the progress function is
    // not called and no line is added.
    QVERIFY(result.stopped);
    QCOMPARE(result.added, 0);
    QCOMPARE(told, 0);
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).text, QStringLiteral("Add 100,001 lines to the transfer?"));
    QCOMPARE(shop.transfer->TrnData().recordCount(), 0);
}

void TstTransfer::addAllItemsStopped_data()
{
    QTest::addColumn<qint64>("stopAt");
    QTest::newRow("before the first line") << qint64(0);
    QTest::newRow("after a line") << qint64(1);
    // Two items can be added, so 2 is the call after the last line: even there a stop takes
    // everything back.
    QTest::newRow("at the last line") << qint64(2);
}

void TstTransfer::addAllItemsStopped()
{
    QFETCH(qint64, stopAt);
    Shop shop;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QVERIFY(shop.addLine(QStringLiteral("B-200"), 4));
    const QList<QVariantList> before = shop.transfer->TrnData().readRows(0, 10, {Code, Quantity});
    const AddAllItemsResult result
        = shop.transfer->AddAllItems([stopAt](qint64 done, qint64) { return done != stopAt; });
    QVERIFY(result.stopped);
    // Lines written before the stop do not count, because they are taken back with it.
    QCOMPARE(result.added, 0);
    QCOMPARE(user.requests().size(), 0);
    // A transaction left open here would catch the user's later changes to the lines.
    QVERIFY(!shop.f.data->dbTmp->inTransaction());
    // Nothing half-written: the lines read back as they were, through the cursor and through a new one.
    Table& lines = shop.transfer->TrnData();
    QCOMPARE(lines.recordCount(), 1);
    QCOMPARE(lines.readRows(0, 10, {Code, Quantity}), before);
    // A second cursor reads the table itself and would show lines that the first one had merely
    // forgotten.
    auto fresh = OpenTable(*shop.f.data->dbTmp, lines.tableName(), SequentialAccessIndex, true);
    QCOMPARE(fresh->recordCount(), 1);
    // The transfer goes on as before.
    QCOMPARE(shop.transfer->AddAllItems().added, 2);
    QCOMPARE(lines.recordCount(), 3);
}

void TstTransfer::postingStoppedKeepsTheOldFile()
{
    Shop shop;
    ScriptedDialogAnswerer user;
    QVERIFY(shop.addLine(QStringLiteral("A-100"), 1));
    QVERIFY(shop.addLine(QStringLiteral("B-200"), 2));
    shop.transfer->ChooseStore(7);
    const QString file = shop.f.file(QStringLiteral("ItemExp.d07"));
    writeBytes(file, "old file");
    // The answers are for the folder, the confirmation and the existing file, in that order; the
    // last one lets the writing begin.
    user.press('O').press('Y').press('O');
    QList<qint64> told;
    const auto stopAfterOne = [&told](qint64 done, qint64 total) {
        told << done << total;
        // Goes on at 0 and stops at 1, so one of the two lines has been handled when the posting
        // is given up.
        return done < 1;
    };
    QVERIFY(shop.transfer->Post(shop.f.exportDir(), shop.printer, shop.settings, stopAfterOne)
            == TransferPostResult::NotPosted);
    QCOMPARE(told, (QList<qint64> {0, 2, 1, 2}));
    // The question about the file is the last box: the user's own stop is not reported as an
    // error.
    QCOMPARE(user.requests().last().text, QStringLiteral("File %1 already exists.;").arg(file));
    QCOMPARE(fileBytes(file), QByteArray("old file"));
    QVERIFY(!shop.transfer->posted());
    QCOMPARE(shop.log.jobs.size(), 0);
}

void TstTransfer::labelQueue()
{
    Shop shop;
    QVERIFY(shop.addLine(QStringLiteral("A-100"), 3));
    QVERIFY(shop.addLine(QStringLiteral("B-200"), 0));
    QVERIFY(shop.addLine(QStringLiteral("B-200"), -4));
    QVERIFY(shop.addLine(QStringLiteral("B-200"), 1));
    Table& queue = *shop.f.data->LblTmp;
    queue.open();
    shop.transfer->QueueLabels(queue);
    // One label for each unit: 3 for A-100 and 1 for B-200. The lines with 0 and -4 give none, and
    // the negative one takes nothing away from the others.
    QCOMPARE(queue.readRows(0, 10, {QStringLiteral("Code"), QStringLiteral("Storno")}),
             QList<QVariantList>({{"A-100", QVariant()}, {"A-100", QVariant()}, {"A-100", QVariant()},
                                  {"B-200", QVariant()}}));
}

void TstTransfer::largeLabelQueueAsksFirst_data()
{
    QTest::addColumn<QChar>("answer");
    QTest::addColumn<qint64>("stopAt");  // -1: never
    QTest::newRow("declined") << QChar('N') << qint64(-1);
    QTest::newRow("stopped") << QChar('Y') << qint64(500);
}

void TstTransfer::largeLabelQueueAsksFirst()
{
    QFETCH(QChar, answer);
    QFETCH(qint64, stopAt);
    Shop shop;
    // Two lines whose units pass the 32-bit quantity's reach together only in 64 bits.
    QVERIFY(shop.addLine(QStringLiteral("A-100"), 2147483647));
    // The sum is 2147483649, two more than a signed 32-bit number can hold; there it would wrap to
    // a negative value and the question would not be asked.
    QVERIFY(shop.addLine(QStringLiteral("B-200"), 2));
    Table& queue = *shop.f.data->LblTmp;
    queue.open();
    ScriptedDialogAnswerer user;
    user.press(answer);
    qint64 calls = 0;
    QVERIFY(!shop.transfer->QueueLabels(queue, [&calls, stopAt](qint64 done, qint64 total) {
        ++calls;
        // A wrong total also returns false, so it would stop at the first call and show in the
        // count below.
        return total == 2147483649LL && done != stopAt;
    }));
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).text, QStringLiteral("Add 2,147,483,649 labels to the label queue?"));
    // The calls run from 0 to 500, which makes 501. When the user declines, there are none.
    QCOMPARE(calls, stopAt < 0 ? 0 : stopAt + 1);
    // The labels queued before the stop are taken back too, so the queue is as empty as after a
    // No.
    QCOMPARE(queue.recordCount(), 0);
    QVERIFY(!queue.database()->inTransaction());
}

void TstTransfer::closeQuestions_data()
{
    QTest::addColumn<int>("lines");  // 0 none, 1 a posted line, 2 a refused pending line
    QTest::addColumn<QChar>("answer");
    QTest::addColumn<bool>("exitCloses");
    QTest::addColumn<bool>("closeCloses");
    QTest::addColumn<int>("questions");
    QTest::newRow("no lines") << 0 << QChar('N') << true << true << 0;
    QTest::newRow("lines, Yes") << 1 << QChar('Y') << true << true << 2;
    QTest::newRow("lines, No") << 1 << QChar('N') << false << false << 2;
    // A null answer stands for closing the box without a button, and this must count as No.
    QTest::newRow("lines, closed") << 1 << QChar() << false << false << 2;
}

void TstTransfer::closeQuestions()
{
    QFETCH(int, lines);
    QFETCH(QChar, answer);
    QFETCH(bool, exitCloses);
    QFETCH(bool, closeCloses);
    QFETCH(int, questions);
    Shop shop;
    if (lines == 1)
        QVERIFY(shop.addLine(QStringLiteral("A-100")));
    ScriptedDialogAnswerer user;
    // Two answers are queued because leaving and closing ask separately. With no lines neither is
    // used.
    for (int i = 0; i < 2; ++i)
        answer.isNull() ? user.closeBox() : user.press(answer);
    QCOMPARE(shop.transfer->ExitQuestion(), exitCloses);
    // Asked even after a Yes to the first question: the two do not share their answers.
    QCOMPARE(shop.transfer->CloseQuestion(), closeCloses);
    QCOMPARE(user.requests().size(), questions);
    if (questions == 2) {
        QCOMPARE(user.requests().at(0).text, QStringLiteral("Are You sure to Exit?"));
        QCOMPARE(user.requests().at(1).text, QStringLiteral("Transfer Out Form is not posted.;Are You sure to Exit?"));
    }
}

// Supplies main() with a QCoreApplication, so the tests run without a display; the boxes are
// answered by ScriptedDialogAnswerer.
QTEST_GUILESS_MAIN(TstTransfer)
#include "tst_transfer.moc"
