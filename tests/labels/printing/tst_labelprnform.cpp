// The label-print window offscreen on a SQLite database: an undefined kind, the format chosen first, the
// start position's ranges, the zoom setting, "Label Type" and an empty queue after closing, "&Setup" for
// each kind, and printing through a CUPS queue of the test's own, read back with poppler and ZXingReader.
#include "BarcodeOracles.h"
#include "DbTestFixture.h"
#include "ItemTables.h"
#include "LabelFormatTables.h"
#include "PrivateCupsd.h"
#include "ProgramSettings.h"
#include "SaleTables.h"
#include "ScriptedDialogAnswerer.h"
#include "TData.h"
#include "TLabelPrnForm.h"
#include "Table.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

struct FormatRow {
    int recId;
    const char* name;
    const char* description;
    int columns;
    int rows;
};

QVariantMap formatValues(const FormatRow& r)
{
    using namespace LabelFormat;
    QVariantMap v{{RecID, r.recId}, {Name, r.name}, {Description, r.description}, {PaperWidth, 215.9}, {PaperHeight, 279.4},
                  {MarginLeft, 4.8}, {MarginTop, 12.7}, {Width, 66.7}, {Height, 25.4},
                  {HorizontalPitch, 69.8}, {VerticalPitch, 25.4}, {NoofColumns, r.columns}, {NoofRows, r.rows},
                  {PrintBarcode, true}, {Barcode, "Code"}, {BarcodeType, 6}, {BarcodeX, 4.0}, {BarcodeY, 3.0},
                  {BarcodeW, 58.0}, {BarcodeH, 15.0}, {BarcodeAngle, 0.0}};
    v.insert(PrintField(1), true);
    v.insert(LabelFormat::Field(1), "Description1");
    v.insert(FieldX(1), 4.0);
    v.insert(FieldY(1), 19.0);
    v.insert(FieldW(1), 60.0);
    v.insert(FieldSize(1), 8);
    return v;
}

QWidget* visibleWindowTitled(const QString& suffix)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle().endsWith(suffix))
            return w;
    return nullptr;
}

}  // namespace

class TstLabelPrnForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void undefinedKindShowsNoWindow();
    void formatChosenFirst_data();
    void formatChosenFirst();
    void startRangesFollowTheFormat();
    void zoomButtonsKeepTheirMode();
    void closingKeepsTheFormatAndEmptiesTheQueue();
    void setupOpensTheEditorOfTheKind_data();
    void setupOpensTheEditorOfTheKind();
    void printsOnTheLabelPrinter();

private:
    void queue(const QStringList& codes);
    QStringList queuedCodes() const;

    DbTest::Fixture m_fixture;
    std::unique_ptr<TData> m_data;
    PrivateCupsd m_cups;
    QString m_cupsProblem;
    bool m_cupsSkipped = false;
    ProgramSettings m_settings;
};

void TstLabelPrnForm::initTestCase()
{
    QImageReader::setAllocationLimit(1024);
    // A queue "Labels" whose device keeps every job in a file of its own.
    m_cups.addBackend(QStringLiteral("kveljobs"),
                      "#!/bin/sh\n[ $# -eq 0 ] && exit 0\ncat \"${6:--}\" > \"${DEVICE_URI#kveljobs:}/job-$1.out\"\n");
    m_cupsProblem = m_cups.start({{.name = "Labels", .deviceUri = "kveljobs:" + QFile::encodeName(m_cups.outputFolder())}},
                                 &m_cupsSkipped);
    m_settings = Settings();
    KVEL_FRESH_DATABASE(m_fixture);
    {
        std::unique_ptr<Database> db = m_fixture.open();
        for (const TableDictionary& d : {KvelItm::dictionary(), KvelSup::dictionary(), KvelCus::dictionary(),
                                         KvelRep::dictionary(), KvelIlb::dictionary(), KvelSlb::dictionary(),
                                         KvelClb::dictionary(), KvelRlb::dictionary()})
            db->createTable(d);
        const TableDictionary items = KvelItm::dictionary();
        for (int i = 1; i <= 40; ++i)
            QVERIFY(DbTest::insertRow(*db, items, KvelItm::TableName,
                                      {{KvelItm::Code, QStringLiteral("IT%1").arg(i, 3, 10, QLatin1Char('0'))},
                                       {KvelItm::Description1, QStringLiteral("Item number %1").arg(i)}}));
        const TableDictionary formats = KvelIlb::dictionary();
        for (const FormatRow& r : {FormatRow{1, "B", "Second", 3, 10}, FormatRow{2, "A", "First", 1, 1}})
            QVERIFY(DbTest::insertRow(*db, formats, KvelIlb::TableName, formatValues(r)));
    }
    m_data = std::make_unique<TData>();
    m_data->connect(m_fixture.spec());
    m_data->LblTmp->open();
}

void TstLabelPrnForm::init()
{
    Settings() = m_settings;
    m_data->LblTmp->emptyTable();
}

void TstLabelPrnForm::cleanup()
{
    TLabelPrnForm::SetPrintDialogRunner({});
}

void TstLabelPrnForm::cleanupTestCase()
{
    Settings() = m_settings;
    m_data.reset();
}

void TstLabelPrnForm::queue(const QStringList& codes)
{
    Table& q = *m_data->LblTmp;
    for (const QString& code : codes) {
        q.append();
        q.setValue(QStringLiteral("Code"), code);
        q.post();
    }
}

QStringList TstLabelPrnForm::queuedCodes() const
{
    QStringList codes;
    Table& q = *m_data->LblTmp;
    for (q.first(); !q.eof(); q.next())
        codes << q.value(QStringLiteral("Code")).toString();
    return codes;
}

void TstLabelPrnForm::undefinedKindShowsNoWindow()
{
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // A window shown modally would never return here: nothing closes it.
    TLabelPrnForm::PrintQueuedLabels(6, nullptr);
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).text, QStringLiteral("Label Type not defined"));
}

void TstLabelPrnForm::formatChosenFirst_data()
{
    QTest::addColumn<QString>("labelType");
    QTest::addColumn<bool>("firstByName");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("the setting's format") << "Second" << false << "Second";
    QTest::newRow("the setting in another case") << "second" << false << "Second";
    QTest::newRow("an unknown setting") << "Gone" << false << "First";
    QTest::newRow("purchases: first by name") << "Second" << true << "First";
}

void TstLabelPrnForm::formatChosenFirst()
{
    QFETCH(QString, labelType);
    QFETCH(bool, firstByName);
    Settings().labelType = labelType;
    queue({QStringLiteral("IT001")});
    TLabelPrnForm form(*m_data);
    QVERIFY(form.SetupKind(1, firstByName));
    QCOMPARE(form.formatBox()->count(), 2);
    QCOMPARE(form.formatBox()->itemText(0), QStringLiteral("First"));  // listed by name
    QTEST(form.formatBox()->currentText(), "chosen");
}

void TstLabelPrnForm::startRangesFollowTheFormat()
{
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    Settings().labelType = QStringLiteral("Second");
    queue({QStringLiteral("IT001"), QStringLiteral("IT002"), QStringLiteral("NOPE")});
    TLabelPrnForm form(*m_data);
    QVERIFY(form.SetupKind(1));
    QCOMPARE(form.rowBox()->maximum(), 10);
    QCOMPARE(form.columnBox()->maximum(), 3);
    QVERIFY(form.rowBox()->isEnabled() && form.columnBox()->isEnabled());
    QCOMPARE(form.copiesBox()->value(), 1);
    QCOMPARE(form.copiesBox()->minimum(), 1);
    // The code not on file is told once.
    QCOMPARE(user.requests().size(), 1);
    QVERIFY2(user.requests().at(0).text.startsWith(QStringLiteral("NOPE")), qPrintable(user.requests().at(0).text));
    QCOMPARE(form.renderer()->pageCount(), 1);
    form.rowBox()->setValue(10);
    form.columnBox()->setValue(3);
    QCOMPARE(form.renderer()->sheet().firstPosition(), 29);
    QCOMPARE(form.renderer()->pageCount(), 2);
    QCOMPARE(form.preview()->pageCount(), 2);
    form.copiesBox()->setValue(30);
    QCOMPARE(form.renderer()->sheet().labelCount(), 90);
    QCOMPARE(user.requests().size(), 1);  // laying out again tells nothing new

    form.formatBox()->setCurrentIndex(form.formatBox()->findText(QStringLiteral("First")));
    QCOMPARE(form.rowBox()->maximum(), 1);
    QCOMPARE(form.columnBox()->maximum(), 1);
    QVERIFY(!form.rowBox()->isEnabled() && !form.columnBox()->isEnabled());
}

void TstLabelPrnForm::zoomButtonsKeepTheirMode()
{
    queue({QStringLiteral("IT001")});
    TLabelPrnForm form(*m_data);
    QVERIFY(form.SetupKind(1));
    for (int mode : {2, 1, 3, 0}) {
        QTest::mouseClick(form.zoomButton(mode), Qt::LeftButton);
        QCOMPARE(Settings().initialLabelFit, mode);
    }
    Settings().initialLabelFit = 1;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(900, 700);
    QCOMPARE(form.preview()->zoomMode(), QPrintPreviewWidget::FitToWidth);
}

void TstLabelPrnForm::closingKeepsTheFormatAndEmptiesTheQueue()
{
    Settings().labelType = QStringLiteral("First");
    queue({QStringLiteral("IT001"), QStringLiteral("IT002")});
    TLabelPrnForm form(*m_data);
    QVERIFY(form.SetupKind(1));
    form.formatBox()->setCurrentIndex(form.formatBox()->findText(QStringLiteral("Second")));
    QTimer::singleShot(0, &form, [&form] { QTest::mouseClick(form.cancelButton(), Qt::LeftButton); });
    form.exec();
    QCOMPARE(Settings().labelType, QStringLiteral("Second"));
    QCOMPARE(m_data->LblTmp->recordCount(), 0);
    QVERIFY(m_data->LblTmp->active());
}

void TstLabelPrnForm::setupOpensTheEditorOfTheKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("items") << 1 << "Item Label Formats";
    QTest::newRow("clients") << 2 << "Client Label Formats";
    QTest::newRow("suppliers") << 3 << "Supplier Label Formats";
    QTest::newRow("repairs") << 4 << "Repair Label Formats";
    QTest::newRow("repairs, barcode only") << 5 << "Repair Label Formats";
}

void TstLabelPrnForm::setupOpensTheEditorOfTheKind()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    queue({QStringLiteral("IT001")});
    TLabelPrnForm form(*m_data);
    QVERIFY(form.SetupKind(kind));
    const int before = form.formatBox()->count();
    QString seen;
    QTimer::singleShot(50, [&] {
        QWidget* editor = visibleWindowTitled(QStringLiteral("Label Formats"));
        if (!editor)
            return;
        seen = editor->windowTitle();
        // A format added while the editor is open is listed once it closes.
        const LabelKind* k = FindLabelKind(kind);
        std::unique_ptr<Database> db = m_fixture.open();
        QVERIFY(DbTest::insertRow(*db, LabelFormat::dictionary(k->formatTable, KeyCompare::NoCaseNoAccent),
                                  QLatin1String(k->formatTable), formatValues({10 + kind, "N", "New one", 3, 10})));
        editor->close();
    });
    QTimer::singleShot(3000, [] {
        if (QWidget* editor = visibleWindowTitled(QStringLiteral("Label Formats")))
            editor->close();
    });
    QTest::mouseClick(form.setupButton(), Qt::LeftButton);
    QCOMPARE(seen, caption);
    QCOMPARE(form.formatBox()->count(), before + 1);
    QVERIFY(form.formatBox()->findText(QStringLiteral("New one")) >= 0);
}

void TstLabelPrnForm::printsOnTheLabelPrinter()
{
    if (m_cupsSkipped)
        QSKIP(qPrintable(m_cupsProblem));
    QVERIFY2(m_cupsProblem.isEmpty(), qPrintable(m_cupsProblem));
    for (const char* tool : {"pdfinfo", "pdftoppm", "ZXingReader"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP("poppler-utils and zxing-cpp-tools are needed (tools/install-deps.sh --tests)");
    Settings().labelPrinter = QStringLiteral("Labels");
    Settings().labelType = QStringLiteral("Second");
    QStringList codes;
    for (int i = 1; i <= 31; ++i)
        codes << QStringLiteral("IT%1").arg(i, 3, 10, QLatin1Char('0'));
    queue(codes);
    TLabelPrnForm form(*m_data);
    QVERIFY(form.SetupKind(1));
    QCOMPARE(form.renderer()->pageCount(), 2);
    // Reprint the second sheet only.
    QString printerName;
    TLabelPrnForm::SetPrintDialogRunner([&](QPrinter& printer, int pageCount, QWidget*) {
        printerName = printer.printerName();
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, pageCount);
        return true;
    });
    QTest::mouseClick(form.printButton(), Qt::LeftButton);
    QCOMPARE(printerName, QStringLiteral("Labels"));

    QDir output(m_cups.outputFolder());
    QTRY_VERIFY_WITH_TIMEOUT(!output.entryList({QStringLiteral("job-*.out")}).isEmpty(), 20000);
    const QString job = output.filePath(output.entryList({QStringLiteral("job-*.out")}).first());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(job).size() > 0 && QFile(job).open(QIODevice::ReadOnly), 5000);
    QTest::qWait(500);  // the backend finishes writing
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {job});
    QVERIFY(info.waitForFinished(30000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("Pages:           1")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Page size:       612 x 792 pts")), qPrintable(text));

    QProcess render;
    const QString stem = output.filePath(QStringLiteral("page"));
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-singlefile"), job, stem});
    QVERIFY(render.waitForFinished(60000));
    const QImage page(stem + QStringLiteral(".pgm"));
    QVERIFY(!page.isNull());
    // The second sheet holds the 31st label alone, in the first position.
    const double px = 300 / 25.4;
    QList<QImage> labels;
    for (int position : {0, 1}) {
        const QRectF mm = form.renderer()->sheet().labelRectMm(position);
        labels << page.copy(QRectF(mm.topLeft() * px, mm.size() * px).toRect());
    }
    QString error;
    const QList<BarcodeOracles::Decoded> decoded = BarcodeOracles::zxingRead(labels, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(decoded.at(0).text, QStringLiteral("IT031"));
    QCOMPARE(decoded.at(1).text, QString());
}

QTEST_MAIN(TstLabelPrnForm)
#include "tst_labelprnform.moc"
