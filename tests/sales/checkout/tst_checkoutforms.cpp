// The receipt template at the till: "P&ost and Print" sending the template's receipt to a print queue
// of a scheduler of the test's own (the job's PDF read back with pdftotext), and "Print Receipt" of a
// shown sale opening the template in the program's preview window, saved from there as a PDF.
#include "DbTestFixture.h"
#include "PrivateCupsd.h"
#include "ReportExport.h"
#include "ReportPresenter.h"
#include "SaleCheckout.h"
#include "SaleModel.h"
#include "SaleModes.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"
#include "TData.h"
#include "TdQRPreview.h"
#include "TdQRPreviewInterface.h"
#include "TestTools.h"

#include <QApplication>
#include <QPrinterInfo>
#include <QtTest>

namespace {

// The parse result is dereferenced at once, so the text must be an amount that Currency::parse
// accepts, such as "12.50".
Currency m(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

QString q(const char* name)
{
    return SqlDialect::quote(QString::fromLatin1(name));
}

// The program's folder as the build lays it out: the sample templates beside the executables.
const QString ProgramFolder = TestTools::binaryPath("/bin/");

// The last "-" sends the text to standard output, and -layout keeps words placed as on the page. A
// failed run comes back as a message instead of text, so the callers' searches fail and their
// output shows the reason.
QString pdfText(const QString& file)
{
    const TestTools::ToolRun run = TestTools::run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), file, QStringLiteral("-") });
    return run.ok ? QString::fromUtf8(run.out) : QStringLiteral("pdftotext failed: ") + run.failure;
}

} // namespace

// The print scheduler is started once for the run, while each test gets a new database with one
// company, one user and two items. A test then builds a sale with newModel, wraps it with
// checkout, fills it through enter and posts it with BtnPostClick. The results are read from
// outside the program's own objects: from the database with one(), and from the PDF with pdfText.
class TstCheckoutForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void templateReceiptReachesThePrintQueue();
    void templateReprintPreviewedAndSavedAsPdf();

private:
    std::unique_ptr<SaleModel> newModel();
    std::unique_ptr<SaleCheckout> checkout(SaleModel& sale, const QString& receiptPrinter);
    void addItem(const QString& code, const char* price);
    void enter(SaleModel& sale, const QString& code, double quantity);
    // Gives the first value of the result only, so the queries passed in are written to select a
    // single value.
    QString one(const QString& sql) const { return m_fixture.client(sql).value(0); }

    PrivateCupsd m_cups;
    QString m_jobs;
    DbTest::Fixture m_fixture;
    // Opened before m_data connects and released after it, both in cleanup and by the order of
    // declaration, since members are destroyed from the last to the first.
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TData> m_data;
    // The clock of the tests: both the sale's date and the checkout's time are taken from here, so
    // they cannot drift apart during a run.
    QDateTime m_now;
};

void TstCheckoutForms::initTestCase()
{
    KVEL_SKIP_WITHOUT_TOOL("pdftotext");
    // The CUPS client keeps the first scheduler it finds: one for the whole run. Its backend keeps each
    // job's copies and document in the output folder.
    m_jobs = m_cups.outputFolder();
    // Called without arguments, as CUPS does to list devices, the script just ends well. For a
    // job, $1 is its number, $4 the copies and $6 the document, with standard input read when $6
    // is absent. Cutting the scheme off DEVICE_URI leaves the output folder, so job 7 leaves
    // copies-7 first and then job-7.pdf.
    m_cups.addBackend(QStringLiteral("kveljobs"),
        "#!/bin/sh\n[ $# -eq 0 ] && exit 0\necho \"$4\" > \"${DEVICE_URI#kveljobs:}/copies-$1\"\n"
        "cat \"${6:--}\" > \"${DEVICE_URI#kveljobs:}/job-$1.pdf\"\n");
    bool skip = false;
    const QString failure = m_cups.start({ { .name = "Till", .deviceUri = "kveljobs:" + QFile::encodeName(m_jobs), .isDefault = true } }, &skip);
    if (skip)
        QSKIP("cupsd is not installed (tools/install-deps.sh --tests)");
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The exact list is awaited, not just the presence of the queue: a printer of the machine
    // itself showing up here would mean that Qt is not talking to the test's scheduler.
    QTRY_COMPARE_WITH_TIMEOUT(QPrinterInfo::availablePrinterNames(), QStringList { QStringLiteral("Till") }, 10000);
    QVERIFY2(QFileInfo::exists(ProgramFolder + QStringLiteral("Receipt.fr3")), "the sample receipt template is built beside the program");
}

void TstCheckoutForms::init()
{
    KVEL_FRESH_DATABASE(m_fixture);
    m_db = m_fixture.open();
    // The tables have to exist before TData connects and opens them below.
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
    // The same two rates are set again in newModel's settings; change them together.
    m_data->CmpFile->setValue(KvelCmp::FedTaxRate, 5.0);
    m_data->CmpFile->setValue(KvelCmp::ProvTaxRate, 9.975);
    m_data->CmpFile->post();
    m_data->DefFile->append();
    m_data->DefFile->setValue(KvelDef::UpdateTracker, true);
    // This is the mark the reprint test looks for on the saved page.
    m_data->DefFile->setValue(KvelDef::AddCopyMessage, QStringLiteral("DUPLICATE"));
    m_data->DefFile->post();
    m_data->UsrFile->append();
    m_data->UsrFile->setValue(KvelUsr::UserName, QStringLiteral("Administrator"));
    m_data->UsrFile->post();
    addItem(QStringLiteral("RING"), "100");
    addItem(QStringLiteral("PIN"), "12.50");
    m_now = QDateTime(QDate::currentDate(), QTime(10, 0));
}

void TstCheckoutForms::cleanup()
{
    // The tables' owner goes before the other connection, leaving neither in place when the next
    // init asks for a new database.
    m_data.reset();
    m_db.reset();
}

// Adds one taxable item with 20 in stock at a cost of 4. The description is built from the code,
// and the tests search the receipts for it: "RING" becomes "ITEM RING".
void TstCheckoutForms::addItem(const QString& code, const char* price)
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
    // Currency is a type of the program's own, so it has to be wrapped with fromValue to travel in
    // a QVariant.
    items.setValue(KvelItm::RegularPrice, QVariant::fromValue(m(price)));
    items.setValue(KvelItm::RecentCost, QVariant::fromValue(m("4")));
    items.setValue(KvelItm::LastQty(1), 20.0);
    items.setValue(KvelItm::LastPurQty(1), 20.0);
    items.setValue(KvelItm::LastCost(1), QVariant::fromValue(m("4")));
    items.setValue(KvelItm::QtyOnHand, 20.0);
    items.post();
}

std::unique_ptr<SaleModel> TstCheckoutForms::newModel()
{
    SaleSettings s;
    s.taxes = { .fedTaxRate = 5, .provTaxRate = 9.975, .gstPstTaxable = false };
    s.userName = QStringLiteral("Administrator");
    auto sale = std::make_unique<SaleModel>(*m_data->dbTmp, *m_data->dbKvel, s,
        [](const SaleMessage& msg) {
            // Messages of the sale are answered without a window, by the letter behind the first
            // "&" of the buttons in upper case: "&Yes" gives 'Y'. Buttons without a marked letter
            // get a blank.
            const int amp = msg.buttons.indexOf(QLatin1Char('&'));
            return amp >= 0 ? msg.buttons.at(amp + 1).toUpper() : QChar(u' ');
        },
        [this] { return m_now.date(); });
    sale->StartNewSale();
    sale->SalesPerson = QStringLiteral("Administrator");
    return sale;
}

// Builds the till around a sale that the caller keeps, so the sale must be declared before it and
// outlive it. The receipt printer may be a queue's name, as in the first test, or the path of a
// PDF file, as in the second.
std::unique_ptr<SaleCheckout> TstCheckoutForms::checkout(SaleModel& sale, const QString& receiptPrinter)
{
    SaleCheckoutSettings settings;
    settings.print.receiptPrinter = receiptPrinter;
    settings.receiptForm = QStringLiteral("Receipt");
    settings.programFolder = ProgramFolder;
    // The queue test expects exactly this number in the job's copies file.
    settings.numberOfCopies = 2;
    settings.userName = QStringLiteral("Administrator");
    settings.companyDisplayName = QStringLiteral("TEST SHOP");
    SaleCheckoutHooks hooks;
    hooks.now = [this] { return m_now; };
    hooks.saleLogin = [] { return 1; };
    // The hook is here to fail: a call would mean that the copies are being printed one after
    // another with a wait between them.
    hooks.pause = [](int) { QFAIL("a template's copies are printed at once"); };
    return std::make_unique<SaleCheckout>(sale, *m_data, settings, hooks);
}

void TstCheckoutForms::enter(SaleModel& sale, const QString& code, double quantity)
{
    // A last line without a code is filled before a new one is added, so no blank line is left
    // between items. The code is entered ahead of the quantity, and DetFileBeforePost then has to
    // accept the line.
    int i = int(sale.lines().size()) - 1;
    if (i < 0 || !sale.lines().at(i).code.isEmpty())
        i = sale.DetFileNewRecord();
    sale.DetFileCodeChange(i, code);
    sale.DetFileQuantityChange(i, quantity);
    // A failure here leaves only this helper; the test is marked as failed but its next lines
    // still run.
    QVERIFY(sale.DetFileBeforePost(i));
}

void TstCheckoutForms::templateReceiptReachesThePrintQueue()
{
    // Two copies asked: one job of two copies on the queue, the receipt record's values and the lines'
    // on its page; no tracker event for a template's receipt, and the sale stored.
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto sale = newModel();
    auto till = checkout(*sale, QStringLiteral("Till"));
    enter(*sale, QStringLiteral("RING"), 1);
    enter(*sale, QStringLiteral("PIN"), 2);
    sale->TelephoneChange(QStringLiteral("5145550199"));
    sale->Client.custName = QStringLiteral("QUEUE CLIENT");
    sale->AmountChange(1, m("200"), true);
    // Taken before posting, because the folder serves the whole run and may hold earlier jobs; the
    // new job is the one that is not in this list.
    const QStringList before = QDir(m_jobs).entryList({ QStringLiteral("job-*.pdf") });
    // The answer is lined up ahead of the click, as the test gets no turn again until BtnPostClick
    // returns.
    user.press('Y');
    QVERIFY(till->BtnPostClick());
    // Messages are acknowledged on their own, so an error shown during posting would go unnoticed
    // unless the recorded requests are looked through.
    for (const DialogRequest& r : user.requests())
        QVERIFY2(r.caption != QLatin1String("Error") && !r.text.contains(QLatin1String("Not Available")), qPrintable(r.text));
    const QString receiptNo = one(QStringLiteral("SELECT %1 FROM \"KvelSal\"").arg(q(KvelSal::ReceiptNo)));
    QVERIFY(!receiptNo.isEmpty());

    QString job;
    // The macro evaluates its expression again and again, so the folder is read afresh at each
    // try. The lambda gives an empty name until a new file turns up, and the assignment keeps the
    // name found for the steps below.
    QTRY_VERIFY_WITH_TIMEOUT(!(job = [&] {
        for (const QString& name : QDir(m_jobs).entryList({ QStringLiteral("job-*.pdf") })) {
            if (!before.contains(name))
                return name;
        }
        return QString();
    }())
                                 .isEmpty(),
        30000);
    // From "job-7.pdf", mid(4) leaves "7.pdf" and chopped(4) leaves "7", which makes "copies-7".
    QString copies = QStringLiteral("copies-") + job.mid(4).chopped(4);
    QFile copiesFile(QDir(m_jobs).filePath(copies));
    QTRY_VERIFY_WITH_TIMEOUT(copiesFile.exists(), 10000);
    QVERIFY(copiesFile.open(QIODevice::ReadOnly));
    QCOMPARE(copiesFile.readAll().trimmed(), QByteArray("2"));
    QString text;
    // The file can be seen while the backend is still writing it, so the conversion is repeated
    // until the receipt number can be read. The last text stays in the variable for the checks
    // that follow.
    QTRY_VERIFY_WITH_TIMEOUT((text = pdfText(QDir(m_jobs).filePath(job))).contains(QStringLiteral("Receipt: ") + receiptNo), 30000);
    // 25.00 is two PIN at 12.50 and 100.00 is one RING, so the line amounts are covered as well as
    // the names.
    for (const char* shown : { "TEST SHOP", "QUEUE CLIENT", "5145550199", "Day: 1", "ITEM RING", "ITEM PIN", "25.00", "100.00" })
        QVERIFY2(text.contains(QLatin1String(shown)), qPrintable(QLatin1String(shown) + QLatin1Char('\n') + text));
    // The receipt printed once in the job: the queue makes the copies.
    QCOMPARE(text.count(QStringLiteral("Receipt: ") + receiptNo), 1);
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM \"KvelTrk\" WHERE %1 IN (506, 507)").arg(q(KvelTrk::Code))), QStringLiteral("0"));
    // One stored line for each of the two items entered.
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM \"KvelSld\" WHERE %1 = %2").arg(q(KvelSld::ReceiptNo), receiptNo)), QStringLiteral("2"));
}

void TstCheckoutForms::templateReprintPreviewedAndSavedAsPdf()
{
    // A posted sale shown again and its receipt reprinted: the template opens in the preview window with
    // one copy whatever "Number of Copies" says, carrying the additional-copy mark; saved there as PDF it
    // reads back with the sale's values. A template's reprint writes no tracker event.
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    const QString printed = m_fixture.scratch(QStringLiteral("posted.pdf"));
    {
        auto sale = newModel();
        auto till = checkout(*sale, printed);
        // Three at 12.50 make the 37.50 looked for in the saved PDF.
        enter(*sale, QStringLiteral("PIN"), 3);
        sale->TelephoneChange(QStringLiteral("5145550123"));
        sale->Client.custName = QStringLiteral("PREVIEW CLIENT");
        user.press('Y');
        QVERIFY(till->BtnPostClick());
    }
    QVERIFY(QFileInfo::exists(printed));
    const QString receiptNo = one(QStringLiteral("SELECT %1 FROM \"KvelSal\"").arg(q(KvelSal::ReceiptNo)));

    auto view = newModel();
    auto till = checkout(*view, printed);
    // Moves SalFile to the stored sale. The date read from SalFile further down depends on the
    // table still standing on that record.
    QVERIFY(LocatePostedSale(*m_data->SalFile, receiptNo, 0));
    const ShownPostedSale shown = ShowPostedSale(*view, *m_data->SalFile, *m_data->SldFile, QStringLiteral("Administrator"), 3, false);
    view->TelephoneChange(shown.header.telephone); // as the window's client section fills itself
    // The till was made for a new sale, so the posted sale's header, date and numbers are handed
    // over before BtnPrintClick uses it for a reprint.
    till->ShownSale = shown.header;
    till->TransDate = m_data->SalFile->fieldByName(QString::fromLatin1(KvelSal::Date)).value().toDateTime();
    till->TransNo = shown.header.receiptNo;
    till->DayTransNo = shown.header.dayReceiptNo;
    const_cast<SaleCheckoutSettings&>(till->settings()).numberOfCopies = 3;

    TdQRPreviewInterface windows;
    ReportPresenter* before = SetReportPresenter(&windows);
    // The presenter is shared by the whole program. The guard puts the earlier one back even when
    // a failed check leaves the test early, and it does so before "windows" is destroyed.
    const auto restore = qScopeGuard([&] { SetReportPresenter(before); });
    // Counted just before the click, so that the comparison after it shows that the reprint asked
    // nothing.
    const qsizetype asked = user.requests().size();
    till->BtnPrintClick();
    QCOMPARE(user.requests().size(), asked);
    TdQRPreview* preview = nullptr;
    // BtnPrintClick returns no window, so the preview is picked out of the application's top-level
    // widgets by its type.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* p = qobject_cast<TdQRPreview*>(w))
            preview = p;
    }
    QVERIFY(preview);
    // Guards run in reverse order: the chooser is forgotten first, then the preview is deleted,
    // and the earlier presenter comes back last.
    const auto closePreview = qScopeGuard([&] { delete preview; });
    // The report has to finish running before its pages can be counted.
    QTRY_VERIFY_WITH_TIMEOUT(!preview->running(), 20000);
    QCOMPARE(preview->pageCount(), 1);

    const QString pdf = m_fixture.scratch(QStringLiteral("reprint"));
    // Stands in for the file dialog: it selects the PDF filter and returns a name without an
    // ending, while the test reads "reprint.pdf" afterwards, so the ending has to be added during
    // saving. The lambda holds references to locals of this test and must be removed before they
    // go, which the guard below sees to.
    TdQRPreview::SetFileChooser([&](bool save, const QString&, const QStringList& filters, QString* selected) {
        if (!save)
            return QString();
        for (const QString& f : filters) {
            if (f.contains(QLatin1String("*.pdf")))
                *selected = f;
        }
        return pdf;
    });
    const auto forgetChooser = qScopeGuard([] { TdQRPreview::SetFileChooser({}); });
    preview->Save();
    // Read once without waiting, so Save must have finished the file by the time it returns.
    const QString text = pdfText(pdf + QStringLiteral(".pdf"));
    for (const QString& shownText : QStringList { QStringLiteral("Receipt: ") + receiptNo, QStringLiteral("DUPLICATE"), QStringLiteral("PREVIEW CLIENT"),
             QStringLiteral("5145550123"), QStringLiteral("ITEM PIN"), QStringLiteral("37.50"), QStringLiteral("TEST SHOP") })
        QVERIFY2(text.contains(shownText), qPrintable(shownText + QLatin1Char('\n') + text));
    QCOMPARE(text.count(QStringLiteral("Receipt: ") + receiptNo), 1);
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM \"KvelTrk\" WHERE %1 IN (506, 507)").arg(q(KvelTrk::Code))), QStringLiteral("0"));
}

// The preview is a widget, so this test needs the full QApplication that this macro sets up.
QTEST_MAIN(TstCheckoutForms)
#include "tst_checkoutforms.moc"
