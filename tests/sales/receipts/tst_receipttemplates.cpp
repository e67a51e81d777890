// The receipt and repair templates: the samples filled from a sale and a repair and read back from PDF
// with poppler, files refused with their message, copies to a file and to a print queue, the preview's
// one copy, the exports and the mailed report.
#include "DialogSeam.h"
#include "Dictionary.h"
#include "MailBackend.h"
#include "MemoryTables.h"
#include "PrivateCupsd.h"
#include "ReceiptTemplate.h"
#include "Report.h"
#include "ReportExport.h"
#include "ReportPresenter.h"
#include "SaleLinesFixture.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"
#include "SqlDialect.h"
#include "TMAPIMail.h"
#include "TdQRPreview.h"
#include "TdQRPreviewInterface.h"
#include "TemplateForms.h"
#include "TestTools.h"
#include "dUtils06.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Fills the receipt and repair templates from in-memory tables and checks the result with
// poppler's tools, a fake mail backend, a fake presenter or a private print server. SaleFixture
// supplies the sale lines and one posted receipt record. Some tests drive ReceiptTemplate
// directly, from setDataset over load to exportTo; others go through TemplateForms, which takes a
// folder and a template name and answers with an Outcome. Report presenter and mail backend are
// set program-wide, so a test that swaps one resets it with a scope guard. The output folder and
// the scripted dialog answers belong to the class and outlive the single test.
const QString Samples = TestTools::sourcePath("/sales/receipts/samples/");

// Draws a red box on white and returns the PNG bytes, the form in which the logo fields of the
// receipt record and the company table are filled. The box leaves a white margin of 10 pixels on
// each side: 120 - 10 - 100 across and 80 - 10 - 60 down.
QByteArray LogoPng()
{
    QImage logo(120, 80, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter p(&logo);
    p.fillRect(10, 10, 100, 60, QColor(200, 30, 30));
    // The painter has to let go of the image before it is saved, so that the drawing is complete.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return bytes;
}

// Creates an empty table from its dictionary and opens it. Name and field definitions are set
// before createTable, which builds the table from them. The table is tied to the database by
// pointer, so the database must outlive it; the callers declare it first or hold it in a base
// class.
std::unique_ptr<Table> MakeTable(Database& db, const TableDictionary& dictionary)
{
    auto t = std::make_unique<Table>(&db);
    t->setTableName(dictionary.tableName);
    t->setFieldDefs(dictionary);
    t->createTable();
    t->open();
    return t;
}

// What a command-line tool wrote. An empty failure means that the run went well, otherwise it
// holds the reason.
struct ToolText {
    QString text;
    QString failure;
};

// Runs a tool and decodes its output as UTF-8. A failed run does not stop the test here, the
// reason is just handed back; a caller that reads text alone notices it when the text does not
// match.
ToolText Tool(const QString& program, const QStringList& arguments)
{
    const TestTools::ToolRun run = TestTools::run(program, arguments);
    return {QString::fromUtf8(run.out), run.ok ? QString() : run.failure};
}

// A presenter that keeps what it is given.
struct KeepingPresenter : ReportPresenter {
    // Null until preview is called, so the tests check it before use. The presenter owns the
    // report, and a second preview would destroy the first one.
    std::unique_ptr<Report> report;
    void preview(std::unique_ptr<Report> r) override { report = std::move(r); }
    bool printSetup(Report&) override { return true; }
    void print(Report&) override {}
};

// Records each message instead of sending it, and notes for each attachment whether its file
// exists at that moment. The look has to happen inside send, because mailedReport expects the file
// to be gone once the mailing is over.
struct FakeMail : MailBackend {
    QList<MailMessage> sent;
    QList<bool> attachmentThere;
    int send(const MailMessage& m) override
    {
        sent << m;
        for (const MailAttachment& a : m.attachments)
            attachmentThere << QFileInfo(a.path).isFile();
        return 0;
    }
};

// The sale and the receipt record of the tests.
struct SaleFixture : SaleLinesFixture {
    // Lives in the database of the base class. Members of the derived class are destroyed before
    // the base, so the table goes before its database.
    std::unique_ptr<Table> record;

    // Adds lineCount sale lines and one posted receipt record. Codes are padded to four digits
    // (ITM0000, ITM0001) and quantities run 1, 2, 3, 1 and so on. The price 11.25 is 12.50 less 10
    // percent, so the first three lines come to 11.25, 22.50 and 33.75. With 0 the line table
    // exists but stays empty.
    explicit SaleFixture(int lineCount = 3)
    {
        for (int i = 0; i < lineCount; ++i)
            add({.code = QStringLiteral("ITM%1").arg(i, 4, 10, QLatin1Char('0')),
                 .description = QStringLiteral("Article numéro %1").arg(i), .quantity = double(i % 3 + 1),
                 .retailPrice = Money("12.50"), .discountRate = Money("10"), .price = Money("11.25")});
        record = MakeTable(db, TmpRecTable::dictionary());
        record->append();
        // The amounts all differ, so a sum found in the output points to one field. The three
        // payments make 1422.70, which is the order total 1419.49 plus the change of 3.21. The
        // sub-total is a value of its own and not the sum of the sale lines, which is 67.50 for
        // three lines.
        const QList<std::pair<QString, QVariant>> values = {
            {QStringLiteral("CopyMessage"), QStringLiteral("DUPLICATE COPY")},
            {QStringLiteral("TransDate"), QDateTime(QDate(2026, 12, 11), QTime(14, 30))},
            {QStringLiteral("SalesPerson"), QStringLiteral("Zoé")},
            {QStringLiteral("Telephone"), QStringLiteral("5145551234")},
            {QStringLiteral("CustName"), QStringLiteral("Hélène Roy")},
            {QStringLiteral("TransNo"), QStringLiteral("R-1042")},
            {QStringLiteral("DayTransNo"), QStringLiteral("D-7")},
            {QStringLiteral("LayawayNo"), QStringLiteral("LAY-55")},
            {QStringLiteral("RepairNo"), QStringLiteral("REP-88")},
            {QStringLiteral("CreditNoRec1"), QStringLiteral("CN-1")},
            {QStringLiteral("CreditNoRec2"), QStringLiteral("CN-2")},
            {QStringLiteral("CreditNoRec3"), QStringLiteral("CN-3")},
            {QStringLiteral("CreditNoGiven"), QStringLiteral("CN-9")},
            {QStringLiteral("RepDescription"), QStringLiteral("Fermoir réparé")},
            {QStringLiteral("SubTotal"), QVariant::fromValue(Money("1234.56"))},
            {QStringLiteral("RepairPrice"), QVariant::fromValue(Money("30.00"))},
            {QStringLiteral("TotalDeposit"), QVariant::fromValue(Money("40.00"))},
            {QStringLiteral("ChangeDue"), QVariant::fromValue(Money("3.21"))},
            {QStringLiteral("OrderTotal"), QVariant::fromValue(Money("1419.49"))},
            {QStringLiteral("Deposit"), QVariant::fromValue(Money("20.00"))},
            {QStringLiteral("Amount1"), QVariant::fromValue(Money("1000.00"))},
            {QStringLiteral("Amount2"), QVariant::fromValue(Money("400.00"))},
            {QStringLiteral("Amount3"), QVariant::fromValue(Money("22.70"))},
            {QStringLiteral("PaymentType1"), QStringLiteral("Cash")},
            {QStringLiteral("PaymentType2"), QStringLiteral("Visa")},
            {QStringLiteral("PaymentType3"), QStringLiteral("Credit Note")},
            {QStringLiteral("TopMsg1"), QStringLiteral("Welcome back")},
            {QStringLiteral("BottomMsg1"), QStringLiteral("Thank you")},
            {QStringLiteral("GSTNumber"), QStringLiteral("GST-123")},
            {QStringLiteral("PSTNumber"), QStringLiteral("PST-456")},
            {QStringLiteral("GST"), QVariant::fromValue(Money("61.73"))},
            {QStringLiteral("PST"), QVariant::fromValue(Money("123.15"))},
            {QStringLiteral("CompanyName"), QStringLiteral("Corner Shop")},
            {QStringLiteral("CompanyLogo"), LogoPng()},
            {QStringLiteral("CompanyAddress"), QStringLiteral("12 Main Street Montréal QC H2X 1Y4")},
        };
        for (const auto& [field, value] : values)
            record->setValue(field, value);
        // Ends the append started above. A test that wants another value has to call edit and post
        // again, as saleWithoutLinesAndABrokenLogo does.
        record->post();
    }
};

}  // namespace

// Qt Test runs the private slots in the order of their declaration, initTestCase first, and calls
// a slot once per row of the _data slot that bears its name. Tests that write into the shared
// folder use file names of their own, so one does not read another's output.
class TstReceiptTemplates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void receiptSampleShowsEveryField();
    void longSaleCountsItsPages();
    void saleWithoutLinesAndABrokenLogo();
    void repairSample();
    void refusedFiles_data();
    void refusedFiles();
    void missingForm_data();
    void missingForm();
    void copiesToAFile();
    void copiesToAPrintQueue();
    void previewGetsOneCopy();
    void previewWindowShowsTheReceipt();
    void exports_data();
    void exports();
    void mailedReport_data();
    void mailedReport();

private:
    QTemporaryDir m_dir;
    // Answers the message boxes that refusedFiles and missingForm provoke and keeps their texts.
    // The list of requests grows over the whole run, so a test compares with the count it found or
    // looks at the last entry.
    ScriptedDialogAnswerer m_answers;
};

// Prepares what the later tests share. Qt Test leaves out all test functions when initTestCase
// skips, so the poppler tools are asked for here, before anything else.
void TstReceiptTemplates::initTestCase()
{
    KVEL_SKIP_WITHOUT_TOOL("pdftotext");
    KVEL_SKIP_WITHOUT_TOOL("pdfimages");
    KVEL_SKIP_WITHOUT_TOOL("pdfinfo");
    // Dates and amounts such as 12/11/2026 and $1,419.49 are compared as text, so the formats
    // start from their default values.
    FormatSettings() = TFormatSettings();
    m_answers.setAcknowledgeMessages(true);
    QVERIFY(m_dir.isValid());
    // KVEL_KEEP_OUTPUT keeps the PDFs to be looked at.
    m_dir.setAutoRemove(!qEnvironmentVariableIsSet("KVEL_KEEP_OUTPUT"));
    if (!m_dir.autoRemove())
        qInfo("output in %s", qPrintable(m_dir.path()));
}

// Takes the sample receipt through all steps and looks for the fixture's values in the PDF text.
// The dataset names are the ones the placeholders in the template use: frxDBDataset1 stands for
// the sale lines, frxDBDataset2 for the receipt record.
void TstReceiptTemplates::receiptSampleShowsEveryField()
{
    SaleFixture sale;
    ReceiptTemplate form;
    form.setDataset(QStringLiteral("frxDBDataset1"), *sale.lines);
    form.setDataset(QStringLiteral("frxDBDataset2"), *sale.record);
    QVERIFY2(form.load(Samples + QStringLiteral("Receipt.fr3")), qPrintable(form.errorText()));
    QVERIFY2(form.prepare(), qPrintable(form.errorText()));
    const QString pdf = m_dir.filePath(QStringLiteral("receipt.pdf"));
    QVERIFY2(form.exportTo(TemplateExport::Pdf, pdf), qPrintable(form.errorText()));
    // With -layout pdftotext keeps words of one printed row on one text line, which the check of
    // quantity and price below needs. The final dash sends the text to standard output instead of
    // a file.
    const ToolText text = Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY2(text.failure.isEmpty(), qPrintable(text.failure));
    // Most entries join a label of the template with a field, such as "Clerk: " and Zoé. $22.50
    // and $33.75 are in no field the fixture sets: they are 2 and 3 times the price of 11.25. The
    // order total carries a thousands separator while the sub-total $1234.56 does not.
    const QStringList expected = QStringList{
        "Corner Shop", "12 Main Street Montréal QC H2X 1Y4", "Welcome back", "DUPLICATE COPY", "Date: 12/11/2026",
        "Receipt: R-1042", "Clerk: Zoé", "Day: D-7", "Client: Hélène Roy 5145551234", "Layaway: LAY-55",
        "Repair: REP-88", "ITM0000", "Article numéro 0", "ITM0002", "Article numéro 2", "$11.25", "10.00%",
        "Fermoir réparé", "$30.00", "$1234.56", "GST GST-123", "$61.73", "PST PST-456", "$123.15", "$1,419.49",
        "Cash CN-1", "$1000.00", "Visa CN-2", "$400.00", "Credit Note CN-3", "$22.70", "Change CN-9", "$3.21",
        "$20.00", "$40.00", "Thank you", "Page 1 of 1", "$22.50", "$33.75"};
    for (const QString& e : expected)
        QVERIFY2(text.text.contains(e), qPrintable(e));
    // Quantities 1, 2, 3 and their line amounts.
    QVERIFY(text.text.contains(QRegularExpression(QStringLiteral("\\b3\\s+\\$11\\.25"))));
    // pdfimages lists one row per picture under its heading, so three rows mean that the logo is
    // the one picture in the file.
    const ToolText images = Tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    QVERIFY2(images.failure.isEmpty(), qPrintable(images.failure));
    QCOMPARE(images.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2 + 1);  // two heading lines
    const ToolText info = Tool(QStringLiteral("pdfinfo"), {pdf});
    // The line end after the number keeps a count such as 10 or 12 from passing as 1.
    QVERIFY(info.text.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
}

// A sale of many lines runs over several pages, each numbered "n of m", the logo stored once.
void TstReceiptTemplates::longSaleCountsItsPages()
{
    SaleFixture sale(60);
    ReceiptTemplate form;
    form.setDataset(QStringLiteral("frxDBDataset1"), *sale.lines);
    form.setDataset(QStringLiteral("frxDBDataset2"), *sale.record);
    QVERIFY(form.load(Samples + QStringLiteral("Receipt.fr3")));
    QVERIFY2(form.prepare(), qPrintable(form.errorText()));
    // The expected count comes from the prepared document, not from a fixed number. The test
    // therefore survives a change of line height in the template as long as sixty lines still need
    // more than one page.
    const int pages = form.document()->pageCount();
    QVERIFY(pages > 1);
    const QString pdf = m_dir.filePath(QStringLiteral("long.pdf"));
    QVERIFY(form.exportTo(TemplateExport::Pdf, pdf));
    const QString text = Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).text;
    for (int page = 1; page <= pages; ++page)
        QVERIFY(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages)));
    // The fixture numbers its lines from 0, so 59 is the last of the sixty; finding it shows that
    // the end of the sale was not cut off.
    QVERIFY(text.contains(QStringLiteral("Article numéro 59")));
    QVERIFY(Tool(QStringLiteral("pdfinfo"), {pdf}).text.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))));
}

// No sale lines and a logo that is no picture: the page still prints, with an empty picture box.
void TstReceiptTemplates::saleWithoutLinesAndABrokenLogo()
{
    SaleFixture sale(0);
    sale.record->edit();
    // The field is filled, but with bytes that no image format can read. That is another case than
    // an empty logo.
    sale.record->setValue(QStringLiteral("CompanyLogo"), QByteArray("not a picture"));
    sale.record->post();
    ReceiptTemplate form;
    form.setDataset(QStringLiteral("frxDBDataset1"), *sale.lines);
    form.setDataset(QStringLiteral("frxDBDataset2"), *sale.record);
    QVERIFY(form.load(Samples + QStringLiteral("Receipt.fr3")));
    QVERIFY2(form.prepare(), qPrintable(form.errorText()));
    const QString pdf = m_dir.filePath(QStringLiteral("empty.pdf"));
    QVERIFY(form.exportTo(TemplateExport::Pdf, pdf));
    const QString text = Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).text;
    QVERIFY(text.contains(QStringLiteral("TOTAL")));
    // The total comes from the receipt record, so it is printed although there is no line to add
    // up.
    QVERIFY(text.contains(QStringLiteral("$1,419.49")));
    QVERIFY(!text.contains(QStringLiteral("ITM")));
    // Just the two heading lines of pdfimages are left, so no picture went into the PDF.
    QCOMPARE(Tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2);
}

// The repair template through the preview: one repair of two, the company and the defaults, and
// REPAIRINFO 0, 1, 11, 19 (and nothing for 5).
void TstReceiptTemplates::repairSample()
{
    // Declared before the tables that point to it, so it is destroyed after them.
    Database db(ConnectionSpec::memory());
    auto repairs = MakeTable(db, KvelRep::dictionary());
    repairs->setIndexName(QString::fromLatin1(KvelRep::ByRepairNo));
    auto company = MakeTable(db, KvelCmp::dictionary());
    auto defaults = MakeTable(db, KvelDef::dictionary());
    // The two repairs share store, telephone, price and supplier. Number and description tell them
    // apart, so the missing "Other job" further down proves that the preview printed repair 17
    // alone.
    for (int no : {17, 18}) {
        repairs->append();
        repairs->setValue(KvelRep::RepairNo, no);
        repairs->setValue(KvelRep::StoreNo, 0);
        repairs->setValue(KvelRep::RepairStr, QString::number(no));
        repairs->setValue(KvelRep::Telephone, QStringLiteral("5145550000"));
        repairs->setValue(KvelRep::Description, no == 17 ? QStringLiteral("Watch strap\nnew buckle") : QStringLiteral("Other job"));
        repairs->setValue(KvelRep::Price, QVariant::fromValue(Money("45.00")));
        repairs->setValue(KvelRep::SuppCode, QStringLiteral("ACME"));
        repairs->post();
    }
    company->append();
    company->setValue(KvelCmp::CompanyName, QStringLiteral("Corner Jewels Inc."));
    company->setValue(KvelCmp::Address1, QStringLiteral("12 Main Street"));
    company->setValue(KvelCmp::City, QStringLiteral("Montréal"));
    company->setValue(KvelCmp::CompanyLogo, LogoPng());
    company->post();
    defaults->append();
    defaults->setValue(KvelDef::BottomMsg(1), QStringLiteral("Repairs kept 90 days"));
    defaults->post();
    // Texts that the preview cannot take from the three tables and gets from the caller. Fields
    // left out here keep their default values.
    const TemplateForms::RepairInfo info{.companyDisplayName = QStringLiteral("Corner Jewels"),
                                         .clientName = QStringLiteral("Hélène Roy"),
                                         .supplierName = QStringLiteral("Acme Repairs"),
                                         .supplierAddress1 = QStringLiteral("1 Dock Road"),
                                         .supplierCity = QStringLiteral("Laval"),
                                         .supplierTelephone = QStringLiteral("4505551111"),
                                         .supplierEmail = QStringLiteral("acme@example.com"),
                                         .supplierNotes = QStringLiteral("Send by courier")};
    // Code 11 puts the supplier's name on one line and address, city, telephone and e-mail on the
    // next. The telephone 4505551111 is rewritten as (450) 555-1111, and the runs of two and three
    // spaces are part of the expected text. A code without a meaning, such as 5 below, gives an
    // empty text.
    QCOMPARE(TemplateForms::RepairInfoText(info, 11),
             QStringLiteral("Acme Repairs\r\n1 Dock Road  Laval   (450) 555-1111 acme@example.com"));
    QCOMPARE(TemplateForms::RepairInfoText(info, 5), QString());
    KeepingPresenter presenter;
    ReportPresenter* before = SetReportPresenter(&presenter);
    // A failing QCOMPARE or QVERIFY returns from the function at once, so a plain call at the end
    // would be passed over and the program would keep a pointer to a presenter that no longer
    // exists. The guard is declared after the presenter and therefore runs before it is destroyed.
    const auto restore = qScopeGuard([&] { SetReportPresenter(before); });
    QTemporaryDir folder;
    QVERIFY(QFile::copy(Samples + QStringLiteral("Repair.fr3"), folder.filePath(QStringLiteral("Repair.fr3"))));
    // The folder is handed over with its closing slash and the form without the .fr3 suffix. The
    // two numbers are the repair and its store, as set in the rows above.
    QCOMPARE(TemplateForms::PreviewRepairForm(folder.path() + QLatin1Char('/'), QStringLiteral("Repair"), *repairs, 17, 0,
                                              *company, *defaults, info),
             TemplateForms::Outcome::Shown);
    QVERIFY(presenter.report);
    QCOMPARE(presenter.report->title(), QStringLiteral("Repair No 17"));
    QCOMPARE(repairs->recordCount(), 2);  // the range is gone again
    // The presenter just stored the report, so the pages have to be made here before the document
    // is read.
    presenter.report->generate();
    const QString pdf = m_dir.filePath(QStringLiteral("repair.pdf"));
    ExportPdf(*presenter.report->document(), pdf);
    const QString text = Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).text;
    // The line break in the description splits it into "Watch strap" and "new buckle". The
    // customer's telephone is printed as stored, unlike the supplier's, which arrives formatted.
    for (const char* e : {"Corner Jewels", "12 Main Street", "Montréal", "Repair No 17", "Client: Hélène Roy",
                          "Tel. 5145550000", "Price: $45.00", "Watch strap", "new buckle", "Supplier ACME",
                          "Acme Repairs", "1 Dock Road", "(450) 555-1111", "acme@example.com", "Send by courier",
                          "Repairs kept 90 days", "Page 1 of 1"})
        QVERIFY2(text.contains(QString::fromUtf8(e)), e);
    QVERIFY(!text.contains(QStringLiteral("Other job")));
    QCOMPARE(Tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 3);
}

void TstReceiptTemplates::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    const QByteArray head = "<?xml version=\"1.0\"?>\n<template name=\"R\">\n<band kind=\"Title\" heightMm=\"10\">\n";
    // The text breaks off inside a closing tag. Just the line number is expected, because the
    // words after it are those of the XML parser.
    QTest::newRow("damaged") << QByteArray(head + "<text x=\"0\">[frxDBDataset2.\"TransNo\"]</tex") << "line 4: ";
    QTest::newRow("not a template") << QByteArray("<html/>") << "line 1: not a receipt template";
    QTest::newRow("unknown field") << QByteArray(head + "<text>[frxDBDataset2.\"Colour\"]</text></band></template>")
                                   << "line 4: unknown field [frxDBDataset2.\"Colour\"]";
    QTest::newRow("unknown dataset") << QByteArray(head + "<text>[frxDBOther.\"X\"]</text></band></template>")
                                     << "line 4: unknown dataset frxDBOther";
    // The repair form knows REPAIRINFO; in a template printed as a receipt it is an unknown
    // function.
    QTest::newRow("unknown function") << QByteArray(head + "<text>[REPAIRINFO(1)]</text></band></template>")
                                      << "line 4: unknown function REPAIRINFO";
    QTest::newRow("unknown placeholder") << QByteArray(head + "<text>[Total + 1]</text></band></template>")
                                         << "line 4: unknown placeholder [Total + 1]";
}

// A file that cannot be used is told with its name and reason, and nothing is printed.
void TstReceiptTemplates::refusedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("Bad.fr3")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    SaleFixture sale;
    const QString out = folder.filePath(QStringLiteral("printed.pdf"));
    // The answerer has already collected messages from earlier rows, so the count is taken now and
    // must rise by exactly one.
    const qsizetype asked = m_answers.requests().size();
    QCOMPARE(TemplateForms::PrintReceiptForm(folder.path() + QLatin1Char('/'), QStringLiteral("Bad"), *sale.lines,
                                             *sale.record, 1, out),
             TemplateForms::Outcome::Failed);
    QVERIFY(!QFile::exists(out));
    QCOMPARE(m_answers.requests().size(), asked + 1);
    const QString message = m_answers.requests().last().text;
    // The message names the file with its full path, followed by the reason of the row. Comparing
    // the start alone leaves room for more text, such as the parser's own words for the damaged
    // file.
    QVERIFY2(message.startsWith(QStringLiteral("The template %1 cannot be used: %2").arg(file.fileName(), reason)),
             qPrintable(message));
}

void TstReceiptTemplates::missingForm_data()
{
    QTest::addColumn<bool>("repair");
    QTest::addColumn<QString>("message");
    QTest::newRow("receipt") << false << "Specified Receipt Form Not Available - Nowhere";
    QTest::newRow("repair") << true << "Specified Repair Form Not Available - Nowhere";
}

void TstReceiptTemplates::missingForm()
{
    QFETCH(bool, repair);
    QFETCH(QString, message);
    SaleFixture sale;
    // The sale tables stand in for the repairs, company and defaults tables. This works because a
    // missing file is expected to end the call with Missing whatever the tables hold.
    const TemplateForms::Outcome outcome = repair
        ? TemplateForms::PreviewRepairForm(m_dir.path() + QLatin1Char('/'), QStringLiteral("Nowhere"), *sale.lines, 1, 0,
                                           *sale.record, *sale.record, {})
        : TemplateForms::PrintReceiptForm(m_dir.path() + QLatin1Char('/'), QStringLiteral("Nowhere"), *sale.lines,
                                          *sale.record, 1, m_dir.filePath(QStringLiteral("none.pdf")));
    QCOMPARE(outcome, TemplateForms::Outcome::Missing);
    QCOMPARE(m_answers.requests().last().text, message);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("none.pdf"))));
}

// A printer name that is a path gets a PDF with the pages once per copy.
void TstReceiptTemplates::copiesToAFile()
{
    SaleFixture sale;
    QTemporaryDir folder;
    QVERIFY(QFile::copy(Samples + QStringLiteral("Receipt.fr3"), folder.filePath(QStringLiteral("Receipt.fr3"))));
    // The folder already exists and just the file is new. The printer argument is this path, which
    // sends the pages to a PDF instead of a queue.
    const QString out = folder.filePath(QStringLiteral("receipt-printer.pdf"));
    QCOMPARE(TemplateForms::PrintReceiptForm(folder.path() + QLatin1Char('/'), QStringLiteral("Receipt"), *sale.lines,
                                             *sale.record, 3, out),
             TemplateForms::Outcome::Printed);
    // The sample receipt takes one page, so three copies make three pages, each with the receipt
    // number on it.
    QVERIFY(Tool(QStringLiteral("pdfinfo"), {out}).text.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
    QCOMPARE(Tool(QStringLiteral("pdftotext"), {out, QStringLiteral("-")}).text.count(QStringLiteral("Receipt: R-1042")), 3);
}

// "Number of Copies" 3 on a print queue: one job of three copies.
void TstReceiptTemplates::copiesToAPrintQueue()
{
    PrivateCupsd cups;
    const QString jobs = cups.outputFolder();
    // A CUPS backend called without arguments is asked to list devices and has none to offer. For
    // a job, $1 is the job number, $4 the number of copies and $6 the file, or standard input when
    // it is absent. The folder is the device URI without its scheme: "kveljobs:/tmp/x" leads to
    // /tmp/x/copies-1 and /tmp/x/job-1.pdf.
    cups.addBackend(QStringLiteral("kveljobs"),
                    "#!/bin/sh\n[ $# -eq 0 ] && exit 0\necho \"$4\" > \"${DEVICE_URI#kveljobs:}/copies-$1\"\n"
                    "cat \"${6:--}\" > \"${DEVICE_URI#kveljobs:}/job-$1.pdf\"\n");
    bool skip = false;
    const QString failure = cups.start({{.name = "Till", .deviceUri = "kveljobs:" + QFile::encodeName(jobs), .isDefault = true}}, &skip);
    // Asked before failure is looked at, so that a machine without cupsd skips the test instead of
    // failing it.
    if (skip)
        QSKIP("cupsd is not installed (tools/install-deps.sh --tests)");
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The queue may show up some time after the server has started. A count of exactly one also
    // shows that no printer of the machine itself is in the list.
    QTRY_COMPARE_WITH_TIMEOUT(QPrinterInfo::availablePrinterNames().size(), 1, 10000);
    SaleFixture sale;
    QTemporaryDir folder;
    QVERIFY(QFile::copy(Samples + QStringLiteral("Receipt.fr3"), folder.filePath(QStringLiteral("Receipt.fr3"))));
    QCOMPARE(TemplateForms::PrintReceiptForm(folder.path() + QLatin1Char('/'), QStringLiteral("Receipt"), *sale.lines,
                                             *sale.record, 3, QStringLiteral("Till")),
             TemplateForms::Outcome::Printed);
    QTRY_VERIFY_WITH_TIMEOUT(QDir(jobs).entryList({QStringLiteral("copies-*")}).size() == 1, 20000);
    QFile copies(QDir(jobs).filePath(QDir(jobs).entryList({QStringLiteral("copies-*")}).first()));
    QVERIFY(copies.open(QIODevice::ReadOnly));
    QCOMPARE(copies.readAll().trimmed(), QByteArray("3"));
    // The job holds the receipt once, on the template's 80 mm paper.
    const QString job = QDir(jobs).filePath(QDir(jobs).entryList({QStringLiteral("job-*.pdf")}).value(0));
    QString text;
    // The backend writes the copies file before the document, so the PDF may still be growing.
    // Each attempt runs pdftotext again and keeps the result in text for the count below.
    QTRY_VERIFY_WITH_TIMEOUT((text = Tool(QStringLiteral("pdftotext"), {job, QStringLiteral("-")}).text)
                                 .contains(QStringLiteral("Receipt: R-1042")), 20000);
    QCOMPARE(text.count(QStringLiteral("Receipt: R-1042")), 1);
    const QString info = Tool(QStringLiteral("pdfinfo"), {job}).text;
    // 80 mm are 80 / 25.4 * 72 = 226.77 points, so 226 and 227 both pass. The height of 566 or 567
    // points is about 200 mm.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+22[67](\\.\\d+)? x 56[67](\\.\\d+)? pts"))), qPrintable(info));
}

// A preview takes no number of copies. The report that reaches the presenter is generated here and
// must have the single page of the receipt, where copiesToAFile gets three.
void TstReceiptTemplates::previewGetsOneCopy()
{
    SaleFixture sale;
    KeepingPresenter presenter;
    ReportPresenter* before = SetReportPresenter(&presenter);
    const auto restore = qScopeGuard([&] { SetReportPresenter(before); });
    QTemporaryDir folder;
    QVERIFY(QFile::copy(Samples + QStringLiteral("Receipt.fr3"), folder.filePath(QStringLiteral("Receipt.fr3"))));
    QCOMPARE(TemplateForms::PreviewReceiptForm(folder.path() + QLatin1Char('/'), QStringLiteral("Receipt"), *sale.lines,
                                               *sale.record),
             TemplateForms::Outcome::Shown);
    QVERIFY(presenter.report);
    presenter.report->generate();
    QCOMPARE(presenter.report->document()->pageCount(), 1);
}

// The program's own preview window, offscreen: the receipt's one page under the template's name.
void TstReceiptTemplates::previewWindowShowsTheReceipt()
{
    TdQRPreviewInterface windows;
    ReportPresenter* before = SetReportPresenter(&windows);
    const auto restore = qScopeGuard([&] { SetReportPresenter(before); });
    SaleFixture sale;
    QTemporaryDir folder;
    QVERIFY(QFile::copy(Samples + QStringLiteral("Receipt.fr3"), folder.filePath(QStringLiteral("Receipt.fr3"))));
    QCOMPARE(TemplateForms::PreviewReceiptForm(folder.path() + QLatin1Char('/'), QStringLiteral("Receipt"), *sale.lines,
                                               *sale.record),
             TemplateForms::Outcome::Shown);
    // The presenter does not hand out its window here, so it is searched for among the top-level
    // widgets of the application.
    TdQRPreview* preview = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* p = qobject_cast<TdQRPreview*>(w))
            preview = p;
    }
    QVERIFY(preview);
    // The window may still be working on the report when the call returns, so the page count is
    // read after it has stopped running.
    QTRY_VERIFY_WITH_TIMEOUT(!preview->running(), 20000);
    QCOMPARE(preview->pageCount(), 1);
    QCOMPARE(preview->title(), QStringLiteral("Receipt"));
    // Closes the window for good, while the presenter that opened it still exists.
    delete preview;
}

// A magic of up to four bytes is a file signature and must stand at the very start; a longer one
// is text that may stand anywhere. The csv row is the first sale line with é as the UTF-8 bytes c3
// a9. The html text stops before the é, so it holds however that letter is written.
void TstReceiptTemplates::exports_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("csv") << int(TemplateExport::Csv) << "csv" << QByteArray("ITM0000;Article num\xc3\xa9ro 0;1;$11.25;10.00%;$11.25");
    QTest::newRow("bmp") << int(TemplateExport::Bmp) << "bmp" << QByteArray("BM");
    QTest::newRow("jpeg") << int(TemplateExport::Jpeg) << "jpg" << QByteArray("\xff\xd8\xff");
    QTest::newRow("tiff") << int(TemplateExport::Tiff) << "tif" << QByteArray("II*");
    QTest::newRow("gif") << int(TemplateExport::Gif) << "gif" << QByteArray("GIF8");
    QTest::newRow("html") << int(TemplateExport::Html) << "html" << QByteArray("Article num");
}

void TstReceiptTemplates::exports()
{
    QFETCH(int, format);
    QFETCH(QString, suffix);
    QFETCH(QByteArray, magic);
    SaleFixture sale;
    ReceiptTemplate form;
    form.setDataset(QStringLiteral("frxDBDataset1"), *sale.lines);
    form.setDataset(QStringLiteral("frxDBDataset2"), *sale.record);
    QVERIFY(form.load(Samples + QStringLiteral("Receipt.fr3")));
    const QString out = m_dir.filePath(QStringLiteral("export.") + suffix);
    // No prepare comes before this, unlike in the other tests: exportTo has to cope with a
    // template that is merely loaded.
    const bool written = form.exportTo(TemplateExport(format), out);
    // Which picture formats can be written depends on the installed Qt. For a format it lacks, the
    // refusal and its message are the right result; without a GIF writer the gif row expects
    // "Pictures of type GIF cannot be written here." Qt lists the suffix tif as tiff, and the size
    // test keeps csv and html out of this branch.
    if (!written && QImageWriter::supportedImageFormats().contains(suffix == QLatin1String("tif") ? "tiff" : suffix.toLatin1()) == false
        && magic.size() <= 4) {
        QCOMPARE(form.errorText(), QStringLiteral("Pictures of type %1 cannot be written here.")
                                       .arg(suffix == QLatin1String("tif") ? QStringLiteral("TIFF") : suffix.toUpper()));
        return;
    }
    QVERIFY2(written, qPrintable(form.errorText()));
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    if (magic.size() <= 4)
        QVERIFY(bytes.startsWith(magic));
    else
        QVERIFY2(bytes.contains(magic), bytes.left(400).constData());
}

void TstReceiptTemplates::mailedReport_data()
{
    QTest::addColumn<QString>("file");  // empty: the sample receipt, named as the row says
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("attachment");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    const QString tail = QStringLiteral("\n\nTo download the latest version of Adobe Acrobat reader, please follow the link:\n"
                                        "https://get.adobe.com/reader/");
    QTest::newRow("named") << "" << "Repair No 17" << "Repair No 17.pdf" << "Sale receipt" << QStringLiteral("Attached find Repair No 17") + tail;
    // Slashes become underscores in the file name, so "../../x/y" turns into ".._.._x_y.pdf" and
    // stays inside the folder. The body still shows the name as it was given.
    QTest::newRow("a name that is a path") << "" << "../../x/y" << ".._.._x_y.pdf" << "Sale receipt"
                                           << QStringLiteral("Attached find ../../x/y") + tail;
    // A template without name or description is mailed as Report.pdf with an empty subject, and
    // the body has nothing after "Attached find".
    QTest::newRow("no name, no description") << "<template><band kind=\"Title\" heightMm=\"5\"><text>Hello</text></band></template>"
                                             << "" << "Report.pdf" << "" << QStringLiteral("Attached find ") + tail;
}

// The mail gets the PDF and the texts; the file is gone afterwards.
void TstReceiptTemplates::mailedReport()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(QString, attachment);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    SaleFixture sale;
    ReceiptTemplate form;
    form.setDataset(QStringLiteral("frxDBDataset1"), *sale.lines);
    form.setDataset(QStringLiteral("frxDBDataset2"), *sale.record);
    QTemporaryDir own;
    if (file.isEmpty()) {
        QVERIFY(form.load(Samples + QStringLiteral("Receipt.fr3")));
        form.setReportName(name);
    } else {
        QFile f(own.filePath(QStringLiteral("Plain.fr3")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file.toUtf8());
        f.close();
        QVERIFY2(form.load(f.fileName()), qPrintable(form.errorText()));
    }
    QVERIFY(form.prepare());
    FakeMail mail;
    TMAPIMail::SetBackend(&mail);
    // Runs before mail is destroyed, also when a check fails, so no later mail reaches a backend
    // that is gone.
    const auto restore = qScopeGuard([] { TMAPIMail::SetBackend(nullptr); });
    // Starts out empty, which lets the last check show that the PDF written for the mail was
    // removed again.
    QTemporaryDir temp;
    QVERIFY(TemplateForms::MailTemplateReport(form, temp.path()));
    QCOMPARE(mail.sent.size(), 1);
    QCOMPARE(mail.sent.first().subject, subject);
    QCOMPARE(mail.sent.first().body, body);
    // Exactly one attachment, and its file was on disk while the mail was being sent.
    QCOMPARE(mail.attachmentThere, QList<bool>{true});
    QCOMPARE(QFileInfo(mail.sent.first().attachments.first().path).fileName(), attachment);
    QVERIFY(mail.sent.first().editDialog);
    QVERIFY(QDir(temp.path()).isEmpty());
}

// Creates a QApplication, which the preview window needs. The moc file is included below because
// the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TstReceiptTemplates)
#include "tst_receipttemplates.moc"
