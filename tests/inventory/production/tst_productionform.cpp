// The production entry and its window on the screen (offscreen), on SQLite: the line rules and their
// messages, the line costs and the unit cost, the questions of the posting and what each answer writes,
// a failure that keeps the lines, Ctrl+Alt+P into a PDF, and the registration behind the item window.
#include "EntryTestData.h"
#include "EntryWidgets.h"
#include "ItemWindowLinks.h"
#include "PostingFixture.h"
#include "RegisterTransactionEntries.h"
#include "ScriptedDialogAnswerer.h"
#include "TItmProdForm.h"
#include "TdcxGrid.h"
#include "LibraryWindows.h"

#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace EntryTest;
using namespace ProDataFields;

// Each test function and each data row starts with init, which opens a database and stocks the
// same four items, and ends with cleanup, so no row depends on another. Lines go in through
// addLine, which plays the part of the grid, while a ScriptedDialogAnswerer answers and records
// the dialogs. What was stored is then read back by lines() from the entry's own table, or from
// the database after a posting. The line tests drive ProductionEntry directly; the cost, posting,
// failure and printing tests go through TItmProdForm, and the last one reaches that form through
// the registered maker.
class TstProductionForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void lineRules_data();
    void lineRules();
    void costs();
    void posting_data();
    void posting();
    void failureKeepsTheLines();
    void printsTheWindow();
    void registration();

private:
    // A line stored as the grid stores it: the code chosen, then the quantity; the messages shown.
    QStringList addLine(ProductionEntry& entry, const QString& code, int qty, ScriptedDialogAnswerer& user);
    QStringList lines(ProductionEntry& entry) const;

    EntryTest::Db m;
    // Counts the calls of the refresh callback set in init: one is expected after a posting that
    // was written, none after one that was refused or failed.
    int m_refreshes = 0;
};

void TstProductionForm::initTestCase()
{
    ProgramVariant = 3;
}

// The stock set up here is the basis of the figures in the tests: A has 14 on hand in two lots, B
// has 3 in one lot, and P has none, so P's quantity after a posting equals the quantity made.
void TstProductionForm::init()
{
    bool skip = false;
    const QString why = m.open(&skip);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    // The lots are quantity@cost by slot, the oldest last: the 4 at 1.50 go before the 10 at 2.00.
    // The last argument is the recent cost, used for what the slots cannot cover.
    m.addItem(QStringLiteral("A"), QStringLiteral("10@2 0@0 0@0 0@0 4@1.5"), 0, {}, QStringLiteral("3"));
    m.addItem(QStringLiteral("B"), QStringLiteral("3@1.25"), 0, {}, QStringLiteral("5"));
    m.addItem(QStringLiteral("OLD"), QStringLiteral("1@1"));
    // item() leaves ItmFile on the record asked for, so the edit begun here is completed by the
    // setValue and post on m.data->ItmFile that follow.
    m.item(QStringLiteral("OLD")).edit();
    m.data->ItmFile->setValue(KvelItm::Active, false);
    m.data->ItmFile->post();
    m.addItem(QStringLiteral("P"));
    for (const QString& code : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("P")}) {
        m.item(code).edit();
        m.data->ItmFile->setValue(KvelItm::Active, true);
        m.data->ItmFile->post();
    }
    m_refreshes = 0;
    // The callback captures this test object, and each init sets it again; the counter is reset
    // just before, since one object serves all the tests.
    SetPostingRefresh([this] { ++m_refreshes; });
}

void TstProductionForm::cleanup()
{
    m.close();
}

// Sets the code before the quantity, then posts, so the checks and the costing of the line run as
// they would from the grid. Returns just the texts of the dialogs raised by this line, by
// remembering how many requests there were before it.
QStringList TstProductionForm::addLine(ProductionEntry& entry, const QString& code, int qty, ScriptedDialogAnswerer& user)
{
    const qsizetype asked = user.requests().size();
    Table& lines = entry.ProData();
    // EnterLines leaves a new line open, and this one is used first; a further line is appended
    // only when none is waiting.
    if (lines.state() != TableState::Insert)
        lines.append();
    lines.setValue(Item, code);
    lines.setValue(Quantity, qty);
    try {
        // A refused line leaves post by EAbort, with or without a message. RestartLine then has to
        // give the line up, as otherwise the table would stay in its unfinished edit and the next
        // line would start on top of it.
        lines.post();
    } catch (const EAbort&) {
        entry.RestartLine();
    }
    QStringList shown;
    for (qsizetype i = asked; i < user.requests().size(); ++i)
        shown << user.requests().at(i).text;
    return shown;
}

// "code|description|quantity|cost" of each stored line.
QStringList TstProductionForm::lines(ProductionEntry& entry) const
{
    QStringList shown;
    Table& lines = entry.ProData();
    // The cost may come back as a Currency or as its raw integer in ten-thousandths, so both are
    // brought to the same text: raw 100000 and Currency 10 both show as $10.0000.
    for (const QVariantList& row : lines.readRows(0, int(lines.recordCount()), {Code, Description, Quantity, TotalCost}))
        shown << QStringLiteral("%1|%2|%3|%4")
                     .arg(row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                         EntryMoneyText(row.value(3).metaType() == QMetaType::fromType<Currency>()
                                 ? row.value(3).value<Currency>()
                                 : Currency::fromRaw(row.value(3).toLongLong()),
                             4));
    return shown;
}

// Codes typed one after the other (with their quantities), the messages shown and the lines stored.
void TstProductionForm::lineRules_data()
{
    QTest::addColumn<QStringList>("typed"); // "code qty"
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("stored");

    // Six of A take the 4 at 1.50 and then 2 at 2.00: 6.00 + 4.00 = 10.00.
    QTest::newRow("a component, upper-cased, costed from its slots")
        << QStringList{"a 6"} << QStringList{} << QStringList{"A|Item A|6|$10.0000"};
    // The text starts with a space, so the part before the first space, the code, is empty and the
    // quantity is 2.
    QTest::newRow("no code") << QStringList{" 2"} << QStringList{"You must select an item code."} << QStringList{};
    QTest::newRow("the product itself") << QStringList{"P 2"} << QStringList{"P is not a valid item."} << QStringList{};
    QTest::newRow("an inactive item is given up silently") << QStringList{"OLD 1"} << QStringList{} << QStringList{};
    QTest::newRow("an unknown item is given up silently") << QStringList{"ZZZ 1"} << QStringList{} << QStringList{};
    QTest::newRow("a negative quantity becomes 0")
        << QStringList{"B -4"} << QStringList{} << QStringList{"B|Item B|0|$0.0000"};
    // The slots give 3 at 1.25 = 3.75 and the 2 they lack cost 5.00 each: 3.75 + 10.00 = 13.75.
    QTest::newRow("what the slots lack at the recent cost")
        << QStringList{"B 5"} << QStringList{} << QStringList{"B|Item B|5|$13.7500"};
    // Together the lines ask for 6 where B holds 3, yet neither line reduces what the other sees:
    // each is 3 at 1.25 = 3.75.
    QTest::newRow("each line costed alone")
        << QStringList{"B 3", "B 3"} << QStringList{} << QStringList{"B|Item B|3|$3.7500", "B|Item B|3|$3.7500"};
}

void TstProductionForm::lineRules()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, stored);
    ProductionEntry entry(*m.data);
    entry.enterProduction(m.item(QStringLiteral("P")));
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    entry.EnterLines();
    QCOMPARE(entry.ProData().state(), TableState::Insert);
    QStringList shown;
    // Splits each text at its first space into code and quantity. The messages of all the lines
    // gather in one list, so a row compares them in the order they were shown.
    for (const QString& t : std::as_const(typed))
        shown << addLine(entry, t.section(QLatin1Char(' '), 0, 0), t.section(QLatin1Char(' '), 1).toInt(), user);
    QCOMPARE(shown, messages);
    QCOMPARE(lines(entry), stored);
    // A dialog the script had no answer for would be counted here, which catches a question raised
    // where the rules call for silence.
    QCOMPARE(user.unexpected(), 0);
}

// The unit cost follows the lines and the quantity; a stored line whose item is no longer valid goes.
void TstProductionForm::costs()
{
    TItmProdForm form(*m.data, nullptr);
    form.PrepareEnter(m.item(QStringLiteral("P")));
    QCOMPARE(form.windowTitle(), QStringLiteral("Enter Production"));
    QVERIFY(form.minimumWidth() >= 540);
    QCOMPARE(form.itemCodeEdit()->text(), QStringLiteral("P-")); // the category part of three letters
    QCOMPARE(form.descriptionEdit()->text(), QStringLiteral("Item P"));
    QCOMPARE(form.dateEdit()->text(), EntryDateText(QDate::currentDate()));
    QCOMPARE(form.referenceEdit()->maxLength(), 12);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    ProductionEntry& entry = form.entry();
    // The drop-down list sorted by another column does not hide its items from the line check.
    entry.ItmFile().setSortOrder({SortField{.field = QString::fromLatin1(KvelItm::Description1), .descending = true}});
    entry.EnterLines();
    addLine(entry, QStringLiteral("A"), 6, user);
    addLine(entry, QStringLiteral("B"), 0, user);
    // The lines already cost 10.00, but no quantity to make has been entered, so there is nothing
    // to divide by and the unit cost is still zero.
    QCOMPARE(form.unitCostEdit()->text(), QStringLiteral("$0.0000"));
    form.quantityBox()->setValue(4);
    // Setting the box from code does not move the focus, so the handler for leaving it is called
    // by hand after each change. Here 10.00 / 4 = 2.50.
    form.QuantityExit();
    QCOMPARE(form.unitCostEdit()->text(), QStringLiteral("$2.5000"));
    QCOMPARE(form.totalCostEdit()->text(), QStringLiteral("$10.00"));
    form.quantityBox()->setValue(3);
    form.QuantityExit();
    // 10.00 / 3 is kept to four places as 3.3333; three times that is 9.9999, which still shows as
    // 10.00 in the two places of the total.
    QCOMPARE(form.unitCostEdit()->text(), QStringLiteral("$3.3333"));
    QCOMPARE(form.totalCostEdit()->text(), QStringLiteral("$10.00"));
    // A quantity of 0 keeps the unit cost.
    form.quantityBox()->setValue(0);
    form.QuantityExit();
    QCOMPARE(form.unitCostEdit()->text(), QStringLiteral("$3.3333"));
    QCOMPARE(form.totalCostEdit()->text(), QStringLiteral("$0.00"));
    // Another line moves the unit cost at once.
    form.quantityBox()->setValue(4);
    form.QuantityExit();
    addLine(entry, QStringLiteral("B"), 2, user);
    // Two of B add 2.50 to the 10.00 of A: 12.50 / 4 = 3.125. The footer then sums the line
    // quantities, 6 + 0 + 2 = 8, not the quantity made.
    QCOMPARE(form.unitCostEdit()->text(), QStringLiteral("$3.1250"));
    QCOMPARE(form.footerText(QString::fromLatin1(Quantity)), QStringLiteral("8"));
    // The first line changed to an inactive item is deleted.
    entry.ProData().first();
    entry.ProData().edit();
    entry.ProData().setValue(Item, QStringLiteral("OLD"));
    // The post must throw, as the entry reports an invalid line by EAbort; RestartLine afterwards
    // finishes the removal, the same pair of steps as in addLine.
    QVERIFY_THROWS_EXCEPTION(EAbort, entry.ProData().post());
    entry.RestartLine();
    QCOMPARE(lines(entry), (QStringList{"B|Item B|0|$0.0000", "B|Item B|2|$2.5000"}));
    // With A gone only the 2.50 of the second B line is left, so the unit cost drops to 2.50 / 4 =
    // 0.625 without the quantity being touched.
    QCOMPARE(form.unitCostEdit()->text(), QStringLiteral("$0.6250"));
    QCOMPARE(user.unexpected(), 0);
}

// The answers given, the questions asked and whether the production was written.
void TstProductionForm::posting_data()
{
    QTest::addColumn<int>("quantity");
    QTest::addColumn<bool>("dated");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<bool>("posted");

    QTest::newRow("confirmed") << 4 << true << "Y" << QStringList{"Confirmation"} << true;
    QTest::newRow("not confirmed") << 4 << true << "N" << QStringList{"Confirmation"} << false;
    QTest::newRow("nothing made, Yes, confirmed") << 0 << true << "YY" << QStringList{"Warning", "Confirmation"} << true;
    QTest::newRow("nothing made, No") << 0 << true << "N" << QStringList{"Warning"} << false;
    QTest::newRow("nothing made, Yes, not confirmed")
        << 0 << true << "YN" << QStringList{"Warning", "Confirmation"} << false;
    QTest::newRow("no date") << 4 << false << "" << QStringList{"Error"} << false;
}

void TstProductionForm::posting()
{
    QFETCH(int, quantity);
    QFETCH(bool, dated);
    QFETCH(QString, answers);
    QFETCH(QStringList, captions);
    QFETCH(bool, posted);
    TItmProdForm form(*m.data, nullptr);
    form.PrepareEnter(m.item(QStringLiteral("P")));
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    form.entry().EnterLines();
    addLine(form.entry(), QStringLiteral("A"), 2, user);
    addLine(form.entry(), QStringLiteral("B"), 3, user);
    form.quantityBox()->setValue(quantity);
    form.QuantityExit();
    form.referenceEdit()->setText(QStringLiteral("RUN1"));
    // A new line left without a code is dropped, not refused.
    form.entry().ProData().append();
    if (!dated)
        form.dateEdit()->clear();
    // Taken after the lines are entered and before the button is pressed, so the later comparison
    // covers the posting alone.
    const QStringList before = PostingTest::dump(m.fixture);
    for (QChar a : answers)
        user.press(a);
    // Requests from entering the lines are left out, so the captions compared are those of the
    // posting.
    const qsizetype asked = user.requests().size();
    // The window must be shown first, or the check that it closes after a posting and stays open
    // after a refusal would prove nothing.
    form.show();
    form.BtnPostClick();
    QStringList shown;
    for (qsizetype i = asked; i < user.requests().size(); ++i)
        shown << user.requests().at(i).caption;
    QCOMPARE(shown, captions);
    if (captions.value(0) == QLatin1String("Warning"))
        QCOMPARE(user.requests().at(asked).text, QStringLiteral("No production quantity is entered.;Do you wish to continue?"));
    if (!dated)
        QCOMPARE(user.requests().at(asked).text, QStringLiteral("Transaction date is required"));
    // An answer left over would mean that a question expected by the row was never asked.
    QCOMPARE(user.pending(), 0);
    QCOMPARE(form.result() == QDialog::Accepted, posted);
    QCOMPARE(form.isVisible(), !posted);
    if (!posted) {
        QCOMPARE(PostingTest::dump(m.fixture), before);
        QCOMPARE(m_refreshes, 0);
        return;
    }
    QCOMPARE(m_refreshes, 1);
    // A: 2 from its oldest lot at 1.50 = 3; B: 3 at 1.25 = 3.75, kept as 4. The product at the screen's
    // unit cost: (3.00 + 3.75) / 4 = 1.6875.
    const QStringList rows = m.client(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE %7 = 5 ORDER BY %8")
                                          .arg(q("Code"), q("Quantity"), q("Amount"), q("Price"), q("Reference"),
                                              from(QString::fromLatin1(KvelItr::TableName)), q("Type"), q("InvTransNo")));
    QCOMPARE(rows.size(), 3);
    // Brings a row to a plain text whatever way the database writes its numbers: the quantity goes
    // through double, while amount and price are raw integers in ten-thousandths, so -30000 is
    // -3.00.
    const auto row = [&](int i) {
        const QStringList v = rows.at(i).split(QLatin1Char('|'));
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(v.value(0))
            .arg(v.value(1).toDouble())
            .arg(v.value(2).toLongLong())
            .arg(v.value(3).toLongLong())
            .arg(v.value(4));
    };
    QCOMPARE(row(0), QStringLiteral("A -2 -30000 15000 RUN1"));
    // The price follows from the rounded amount, not from the lot's cost: 4.00 / 3 = 1.3333, raw
    // 13333, where the lot cost 1.25.
    QCOMPARE(row(1), QStringLiteral("B -3 -40000 13333 RUN1"));
    if (quantity == 4)
        QCOMPARE(row(2), QStringLiteral("P 4 67500 16875 RUN1"));
    else
        QCOMPARE(row(2), QStringLiteral("P 0 0 0 RUN1"));
    // A had 14 and gave 2; B had 3 and gave all of them.
    QCOMPARE(m.itemValue(QStringLiteral("A"), QStringLiteral("QtyOnHand")), 12.0);
    QCOMPARE(m.itemValue(QStringLiteral("B"), QStringLiteral("QtyOnHand")), 0.0);
    QCOMPARE(m.itemValue(QStringLiteral("P"), QStringLiteral("QtyOnHand")), double(quantity));
    const QStringList faults = PostingTest::stockFaults(m.fixture);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// A production the stock cannot cover: the error and its closing line, nothing written, the window open
// with its lines, and a second try once the stock is there.
void TstProductionForm::failureKeepsTheLines()
{
    TItmProdForm form(*m.data, nullptr);
    form.PrepareEnter(m.item(QStringLiteral("P")));
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    form.entry().EnterLines();
    addLine(form.entry(), QStringLiteral("A"), 2, user);
    // One more than B holds. The line itself is accepted, as the entry costs a shortage at the
    // recent cost; it is the posting that refuses it.
    addLine(form.entry(), QStringLiteral("B"), 4, user);
    form.quantityBox()->setValue(1);
    form.QuantityExit();
    const QStringList linesBefore = lines(form.entry());
    const QStringList before = PostingTest::dump(m.fixture);
    user.press('Y');
    const qsizetype asked = user.requests().size();
    form.show();
    form.BtnPostClick();
    // The confirmation comes first and the error second. The count is checked before the second
    // request is read, so a missing dialog fails here and not by an index out of range.
    QCOMPARE(user.requests().size(), asked + 2);
    QCOMPARE(user.requests().at(asked + 1).caption, QStringLiteral("Error"));
    QCOMPARE(user.requests().at(asked + 1).text, QStringLiteral("B - Not enough quantity.;Transaction not posted."));
    QVERIFY(form.isVisible());
    QCOMPARE(lines(form.entry()), linesBefore);
    // The line for A could have been covered, so an unchanged dump also shows that no part of the
    // production stays behind when a later line fails.
    QCOMPARE(PostingTest::dump(m.fixture), before);
    QCOMPARE(m_refreshes, 0);
    // Neither table may be left in an open edit, or the second try would begin on a half-changed
    // record.
    QCOMPARE(m.data->ItmFile->state(), TableState::Browse);
    QCOMPARE(m.data->IcTrn->state(), TableState::Browse);

    // The quantity lowered to what B holds: the same window posts.
    form.entry().ProData().last();
    form.entry().ProData().edit();
    form.entry().ProData().setValue(Quantity, 3);
    form.entry().ProData().post();
    // The first Y was used up by the failed try, and the second one asks for confirmation again.
    user.press('Y');
    form.BtnPostClick();
    QVERIFY(!form.isVisible());
    QCOMPARE(m.itemValue(QStringLiteral("B"), QStringLiteral("QtyOnHand")), 0.0);
}

// Ctrl+Alt+P prints the window: one page, not blank.
void TstProductionForm::printsTheWindow()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("production.pdf"));
    TItmProdForm form(*m.data, nullptr);
    form.PrepareEnter(m.item(QStringLiteral("P")));
    // Replaces the form's print step with one that writes a PDF into the temporary directory, so
    // the test needs no printer or print dialog; the key press must still reach this hook.
    form.printWindow = [&](QWidget* window) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        PrintActiveWindow(window, printer);
    };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    // Key shortcuts are matched against the active window, so the key is sent only once the form
    // is exposed and active.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.referenceEdit()->setFocus();
    QTest::keyClick(form.referenceEdit(), Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(QFile::exists(file));
    QProcess info;
    // The checks need the pdfinfo and pdftoppm tools on the path; waitForFinished returns false if
    // a tool cannot be started, which fails the test.
    info.start(QStringLiteral("pdfinfo"), {file});
    QVERIFY(info.waitForFinished(30000));
    QVERIFY2(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))),
        "not one page");
    QProcess render;
    // With -singlefile the tool adds no page number, so the image is exactly page.png. The low
    // resolution keeps the count of pixels below quick.
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("30"),
                                                 QStringLiteral("-singlefile"), file, dir.filePath(QStringLiteral("page"))});
    QVERIFY(render.waitForFinished(30000));
    QCOMPARE(render.exitCode(), 0);
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    QVERIFY(!page.isNull());
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128;
    // A count of dark pixels tells a drawn window from an empty page without tying the test to
    // fonts or layout.
    QVERIFY2(dark > 50, qPrintable(QStringLiteral("%1 dark pixels").arg(dark)));
}

// The item window reaches the window through the registration for production.
void TstProductionForm::registration()
{
    // Starts from an empty registry, so the maker found below can only come from
    // RegisterTransactionEntries; the call at the end keeps it from reaching other tests.
    ClearItemWindowLinks();
    RegisterTransactionEntries();
    const TransactionEntryMaker maker = TransactionEntry(ItemEntry::Production);
    QVERIFY(maker);
    QString seen;
    // Has to be queued before the maker is called: the maker does not return while its modal
    // window is open, and the timer fires inside that window's event loop, where it reads the
    // title and code and then closes the window.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TItmProdForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        seen = form->windowTitle() + QLatin1Char(' ') + form->itemCodeEdit()->text();
        form->exitButton()->click();
    });
    maker(nullptr, m.item(QStringLiteral("P")));
    // The text stays empty if another kind of window, or none, was active when the timer fired, so
    // this also checks which form was opened.
    QCOMPARE(seen, QStringLiteral("Enter Production P-"));
    ClearItemWindowLinks();
}

QTEST_MAIN(TstProductionForm)
#include "tst_productionform.moc"
