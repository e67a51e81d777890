// The eight list reports built from plain limits on a small shop (ListFixture.h): which records print
// and in what order, the page furniture by the print settings and the variant, the worksheet's pictures
// and barcodes, the supplier transactions' groups and sums (against python's sqlite3), and the PDFs read
// back by poppler and ZXingReader.
#include "CategoryReports.h"
#include "ItemReports.h"
#include "ListFixture.h"
#include "ReportExport.h"
#include "ReportRange.h"
#include "ReportTestTools.h"
#include "ScriptedDialogAnswerer.h"
#include "SupplierReports.h"

#include "ItemPicture.h"
#include "ItemRules.h"
#include "ReportFile.h"
#include "ReportPageRenderer.h"
#include "ReportTextMetrics.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace ListFixture;
using ReportTestTools::installed;
using ReportTestTools::run;

namespace {

// Generates each list report directly from a table and its limits, without dialogs or a main form,
// and inspects the finished document. The Make functions take over an opened table whose range is
// already set; generated() runs the report, and small helpers then pull texts, fills and heights
// out of the page items by band. Expected values come from the arrays in ListFixture.h. One shop
// is only read and a second one has its texts overwritten, so the order of the tests does not
// matter. These settings put a known company and town in the page header; a test changes its own
// copy.
ListReportSettings shopSettings()
{
    ListReportSettings s;
    s.companyName = QStringLiteral("Corner Hardware");
    s.location = QStringLiteral("Montreal");
    return s;
}

// Lets a whole row be compared or joined at once, with its cells in their order.
QStringList cellTexts(const QList<ReportRowCell>& row)
{
    QStringList texts;
    for (const ReportRowCell& c : row)
        texts.append(c.text);
    return texts;
}

// The rows of the detail bands: each band's texts joined by '|'.
QStringList detailRows(const ReportDocument& doc)
{
    QStringList rows;
    // No band has been met yet. It is kept across pages, so the first band of a new page is told
    // apart by its number alone.
    qint32 current = -1;
    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const PageItem& item : doc.page(p).items) {
            const auto* run = std::get_if<TextRun>(&item);
            if (!run || run->band.kind != BandKind::Detail)
                continue;
            // A new instance number starts a new row. This relies on the texts of one band
            // following each other in the page's list.
            if (run->band.instance != current) {
                rows.append(run->text);
                current = run->band.instance;
            } else {
                rows.last() += QLatin1Char('|') + run->text;
            }
        }
    }
    return rows;
}

// The texts of one kind of band on one page, in the order they were placed, so tests can pick a
// header line by its position.
QStringList texts(const ReportDocument& doc, int page, BandKind kind)
{
    QStringList out;
    for (const PageItem& item : doc.page(page).items) {
        const auto* run = std::get_if<TextRun>(&item);
        if (run && run->band.kind == kind)
            out.append(run->text);
    }
    return out;
}

QList<QRgb> fills(const ReportDocument& doc, BandKind kind)
{
    QList<QRgb> out;
    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const PageItem& item : doc.page(p).items) {
            const auto* box = std::get_if<BoxRun>(&item);
            // Boxes with a clear fill are frames or lines and do not count. The mask drops the
            // opacity, so the result compares directly with a colour such as 0xE0E0E0.
            if (box && box->band.kind == kind && qAlpha(box->fill) != 0)
                out.append(box->fill & 0xffffff);
        }
    }
    return out;
}

// The heights of the printed detail bands in 96-dpi pixels (from their fills, which cover the band).
QList<int> detailHeights(const ReportDocument& doc)
{
    QList<int> out;
    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const PageItem& item : doc.page(p).items) {
            const auto* box = std::get_if<BoxRun>(&item);
            // White rows have an opaque fill too and are counted. Converting from millimetres is
            // not exact, so the result is rounded: 55 pixels are about 14.55 mm and come back as
            // 55.
            if (box && box->band.kind == BandKind::Detail && qAlpha(box->fill) != 0)
                out.append(int(std::lround(MmToPx(box->rect.height()))));
        }
    }
    return out;
}

// The code as a report prints it: "HAM0001" becomes "HAM-0001". Blanks at the end are cut off,
// since the printed texts compared with it have none.
QString shownCode(const char* code)
{
    QString s = FormatItemCode(QString::fromLatin1(code), 3);
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

} // namespace

// Covers the reports one trait at a time: which records are chosen, what surrounds them on the
// page, how high the bands are, what is summed, and whether the texts and pictures keep within
// their limits. Most tests make their report from m_shop through items() and generated().
class TstLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void itemFiltersAndOrder_data();
    void itemFiltersAndOrder();
    void furnitureFollowsTheSettings();
    void storeColumnAndHeaderByVariant_data();
    void storeColumnAndHeaderByVariant();
    void emptyRangePrintsFurnitureAndNought();
    void worksheetPicturesAndBarcodes();
    void priceListBandHeights_data();
    void priceListBandHeights();
    void supplierTransactionsGroupAndSum_data();
    void supplierTransactionsGroupAndSum();
    void supplierLists();
    void categoryAndDescriptionLists();
    void pdfsAgreeWithTheShop();
    void limitsNameTheOrder_data();
    void limitsNameTheOrder();
    void textsStayInTheirColumns_data();
    void textsStayInTheirColumns();
    void picturesHeldWithinTheBudget();

private:
    std::unique_ptr<Table> items(const QString& start = QString(), const QString& end = QString());
    // Runs the report to its end and hands it back, so that making and running it fit in one
    // expression.
    std::unique_ptr<ListReport> generated(std::unique_ptr<ListReport> report);

    Shop m_shop;
    Shop m_longShop; // the same shop, its texts replaced by each row's long value
};

void TstLists::initTestCase()
{
    const QString problem = m_shop.build();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // A second shop is built because textsStayInTheirColumns() overwrites names and descriptions
    // the other tests compare with.
    const QString longProblem = m_longShop.build();
    QVERIFY2(longProblem.isEmpty(), qPrintable(longProblem));
}

std::unique_ptr<Table> TstLists::items(const QString& start, const QString& end)
{
    auto table = OpenTable(m_shop.db(), QString::fromLatin1(KvelItm::TableName), QString::fromLatin1(KvelItm::ByItemCode), true);
    // The range is set before the report is made, because the report reads whatever the table
    // holds. An empty end is replaced by the default one, so items() alone covers every code.
    SetReportRange(*table, start, end.isEmpty() ? DefaultTextEnd() : end);
    return table;
}

std::unique_ptr<ListReport> TstLists::generated(std::unique_ptr<ListReport> report)
{
    report->generate();
    return report;
}

void TstLists::itemFiltersAndOrder_data()
{
    QTest::addColumn<ItemLimits>("limits");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QStringList>("codes");
    // The limits of a first run. Each row below starts from a copy of them, so a row differs from
    // the first one only in what it sets.
    const ItemLimits all;
    QTest::newRow("first run: active items") << all << 4 << QStringList{"HAM0001", "HAM0002", "SAW0001", "SAW0002", "TAP0001", "TAP0002"};
    ItemLimits l = all;
    // Quantities are judged after rounding, which drops HAM0002 with 0.4 and TAP0001 with 0.5.
    l.IncludeZeroQty = false;
    QTest::newRow("no zero quantity: 0.4 and 0.5 are nought, 1.5 and -3 are not")
        << l << 4 << QStringList{"HAM0001", "SAW0001", "SAW0002", "TAP0002"};
    l = all;
    l.IncludeNonActive = true;
    QTest::newRow("inactive too") << l << 4 << QStringList{"HAM0001", "HAM0002", "HAM0003", "SAW0001", "SAW0002", "TAP0001", "TAP0002"};
    l = all;
    // The chosen value counts only once the "all" flag is off, so each of these rows sets both.
    l.AllSubcategories = false;
    l.SubCategory = QStringLiteral("CUT");
    QTest::newRow("one sub-category") << l << 4 << QStringList{"SAW0001", "SAW0002"};
    l = all;
    l.AllLocations = false;
    // HAM0003 lies in A1 as well but is inactive, which leaves HAM0001.
    l.Location = QStringLiteral("A1");
    QTest::newRow("one location") << l << 4 << QStringList{"HAM0001"};
    l = all;
    l.AllSuppliers = false;
    // The items say "acme" once and "ACME" twice, and all three must be found.
    l.Supplier = QStringLiteral("ACME");
    QTest::newRow("supplier in any case") << l << 4 << QStringList{"HAM0001", "HAM0002", "TAP0001"};
    l = all;
    // The two categories work together. Inactive items are let in so that HAM0003 is dropped for
    // its second category "MALL" and not for being inactive.
    l.Category1 = QStringLiteral("HAM");
    l.Category2 = QStringLiteral("TOOL");
    l.IncludeNonActive = true;
    QTest::newRow("category and its sub-category") << l << 4 << QStringList{"HAM0001", "HAM0002"};
    l = all;
    // The same limits are used for two rows: variant 4 prints all six active items, variant 3 only
    // those of store 1.
    l.AllStores = false;
    l.StoreNo = 1;
    QTest::newRow("variant 4 ignores the store") << l << 4 << QStringList{"HAM0001", "HAM0002", "SAW0001", "SAW0002", "TAP0001", "TAP0002"};
    QTest::newRow("variant 3, store 1") << l << 3 << QStringList{"HAM0002", "SAW0001"};
    l = all;
    // Leaves out store 0. HAM0003 in store 2 is missing because it is inactive, and TAP0001 shows
    // that a store without a name still counts.
    l.AllStoresWithHeadOffice = false;
    QTest::newRow("variant 3, all stores but head office") << l << 3 << QStringList{"HAM0002", "SAW0001", "TAP0001"};
}

void TstLists::itemFiltersAndOrder()
{
    QFETCH(ItemLimits, limits);
    QFETCH(int, variant);
    QFETCH(QStringList, codes);
    ListReportSettings settings = shopSettings();
    settings.programVariant = variant;
    const auto report = generated(MakeItemList(m_shop.db(), items(), limits, settings));
    const ReportRows rows = CollectReportRows(*report->document());
    QStringList printed;
    // The last row is the summary and not an item, so the loop stops one short. The code is the
    // first cell of each row.
    for (int r = 0; r + 1 < rows.rows.size(); ++r)
        printed.append(rows.rows.at(r).first().text);
    QStringList expected;
    for (const QString& code : codes)
        expected.append(shownCode(qPrintable(code)));
    QCOMPARE(printed, expected);
    // The count printed must agree with the rows printed, so a filter that skips an item must not
    // count it.
    QVERIFY(cellTexts(rows.rows.last()).contains(QStringLiteral("Number of Items: %1").arg(codes.size())));
}

void TstLists::furnitureFollowsTheSettings()
{
    ItemLimits limits;
    limits.Start = QStringLiteral("HAM");
    // Differs from the table's range on purpose. The table ends at SAW9 and yields four items,
    // while the summary prints the limits as given, with the default end.
    limits.End = DefaultTextEnd();
    auto report = generated(MakeItemList(m_shop.db(), items(QStringLiteral("HAM"), QStringLiteral("SAW9")), limits, shopSettings()));
    const ReportDocument& doc = *report->document();
    QCOMPARE(doc.title(), QStringLiteral("KVEL Item List"));
    // The header texts come in a fixed order: company, place, report title, date and page. The
    // date is checked by its label alone, since it changes daily.
    const QStringList header = texts(doc, 0, BandKind::PageHeader);
    QCOMPARE(header.mid(0, 3), (QStringList{"Corner Hardware", "Montreal", "Item List - Basic"}));
    QVERIFY(header.at(3).startsWith(QStringLiteral("Date: ")));
    QCOMPARE(header.at(4), QStringLiteral("Page: 1"));
    QCOMPARE(texts(doc, 0, BandKind::ColumnHeader), (QStringList{"Item Code", "Description #1", "Description #2"}));
    QCOMPARE(texts(doc, 0, BandKind::PageFooter), QStringList{"Prepared by KVEL  "});
    QCOMPARE(texts(doc, 0, BandKind::Summary),
        (QStringList{"Report Limits:", "Item Code: from: HAM - to: ZZZZZZZZZZZZZZZ", "Number of Items: 4"}));
    // Grey header; details grey, white, grey, white; a frame on the page and a line under each detail.
    QCOMPARE(fills(doc, BandKind::PageHeader), QList<QRgb>{0xE0E0E0});
    // The shading alternates and starts with grey, and white is a real fill rather than none.
    QCOMPARE(fills(doc, BandKind::Detail), (QList<QRgb>{0xE0E0E0, 0xFFFFFF, 0xE0E0E0, 0xFFFFFF}));
    int lines = 0, frames = 0;
    for (const PageItem& item : doc.page(0).items) {
        if (const auto* box = std::get_if<BoxRun>(&item)) {
            // A comparison adds 1 when true. Only a box with nothing but its bottom side counts as
            // a line, so a full frame round a detail would not pass.
            lines += box->band.kind == BandKind::Detail && box->sides == BoxRun::Bottom;
            frames += box->band.kind == BandKind::Page;
        }
    }
    QCOMPARE(lines, 4);
    QCOMPARE(frames, 1);

    ListReportSettings plain = shopSettings();
    plain.printShades = false;
    plain.printLines = false;
    plain.printFrames = false;
    // The report is replaced, so from here the document is reached through it again; doc belongs
    // to the first one.
    report = generated(MakeItemList(m_shop.db(), items(QStringLiteral("HAM"), QStringLiteral("SAW9")), limits, plain));
    QCOMPARE(fills(*report->document(), BandKind::PageHeader), QList<QRgb>());
    QCOMPARE(fills(*report->document(), BandKind::Detail), QList<QRgb>());
    // With shades, lines and frames off, the column header's boxes are the only ones that may be
    // left.
    for (const PageItem& item : report->document()->page(0).items) {
        if (const auto* box = std::get_if<BoxRun>(&item))
            QVERIFY(box->band.kind == BandKind::ColumnHeader);
    }
}

void TstLists::storeColumnAndHeaderByVariant_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("allStores");
    QTest::addColumn<int>("storeNo");
    QTest::addColumn<QString>("secondLine");
    QTest::addColumn<bool>("storeColumn");
    // The second header line is the company's town unless variant 3 prints a single store. Then it
    // is that store's name, or "Store No 9" for a number without a row.
    QTest::newRow("variant 4") << 4 << true << 0 << "Montreal" << false;
    QTest::newRow("variant 3, all stores") << 3 << true << 0 << "Montreal" << true;
    QTest::newRow("variant 3, store 1") << 3 << false << 1 << "Downtown" << false;
    QTest::newRow("variant 3, a store not in the stores") << 3 << false << 9 << "Store No 9" << false;
}

// Checks the same rule on two reports that show it differently: the list has a "St." column, while
// the worksheet adds "(Store #: 1)" to the item's text.
void TstLists::storeColumnAndHeaderByVariant()
{
    QFETCH(int, variant);
    QFETCH(bool, allStores);
    QFETCH(int, storeNo);
    QFETCH(QString, secondLine);
    QFETCH(bool, storeColumn);
    ItemLimits limits;
    limits.AllStores = allStores;
    limits.StoreNo = storeNo;
    ListReportSettings settings = shopSettings();
    settings.programVariant = variant;
    for (auto make : {MakeItemList, MakeItemWorksheet}) {
        const auto report = generated(make(m_shop.db(), items(), limits, settings));
        const ReportDocument& doc = *report->document();
        QCOMPARE(texts(doc, 0, BandKind::PageHeader).at(1), secondLine);
        const QStringList details = detailRows(doc);
        // Without head office the first item is HAM0002 of store 1.
        if (make == MakeItemList) {
            QCOMPARE(texts(doc, 0, BandKind::ColumnHeader).contains(QStringLiteral("St.")), storeColumn);
            // HAM0002 has no second description, so only a store column can make its row end in
            // "|1". In variant 4 the first row is HAM0001 and ends in its description.
            QCOMPARE(details.first().endsWith(QStringLiteral("|1")), storeColumn);
        } else {
            QCOMPARE(details.first().contains(QStringLiteral("(Store #: 1)")), storeColumn);
        }
    }
}

void TstLists::emptyRangePrintsFurnitureAndNought()
{
    // No code of the shop lies between X and XZ.
    const auto report = generated(MakeItemList(m_shop.db(), items(QStringLiteral("X"), QStringLiteral("XZ")), ItemLimits(), shopSettings()));
    const ReportDocument& doc = *report->document();
    // Without a single record the report still makes its page, with the header on top and a
    // summary that counts nought.
    QCOMPARE(doc.pageCount(), 1);
    QCOMPARE(texts(doc, 0, BandKind::PageHeader).at(2), QStringLiteral("Item List - Basic"));
    QCOMPARE(texts(doc, 0, BandKind::Detail), QStringList());
    QVERIFY(texts(doc, 0, BandKind::Summary).contains(QStringLiteral("Number of Items: 0")));
}

// The worksheet with barcodes and additional descriptions: a square picture fits 52 x 52 and a wide one
// 90 x 18 at the right end; a missing and a damaged picture are left out; the 55-pixel band goes with a
// picture or a barcode, 32 pixels without; "12AB" prints no barcode and is named once after the run.
void TstLists::worksheetPicturesAndBarcodes()
{
    ItemLimits limits;
    limits.PrintBarcodes = true;
    // The complaint about a barcode is shown as a message; this answers it and keeps its text for
    // the checks.
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    const auto report = generated(MakeItemWorksheet(m_shop.db(), items(), limits, shopSettings()));
    const ReportDocument& doc = *report->document();
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().first().caption, QStringLiteral("KVEL Item Worksheet"));
    // The message lists the item by its printed code. HAM0002 and TAP0002 have empty barcodes and
    // are not named, since having none is no mistake.
    QCOMPARE(user.requests().first().lines(), (QStringList{"Barcode must be numeric", shownCode("SAW0001")}));

    // HAM0001 square picture and barcode, HAM0002 wide picture and no barcode, SAW0001 neither, SAW0002
    // a barcode and a damaged picture, TAP0001 a barcode, TAP0002 neither.
    QCOMPARE(detailHeights(doc), (QList<int>{55, 55, 32, 55, 55, 32}));
    QList<QSizeF> pictures;
    QList<QString> barcodes;
    double right = 0;
    for (const PageItem& item : doc.page(0).items) {
        if (const auto* image = std::get_if<ImageRun>(&item)) {
            // Back to pixels, the unit in which the box for pictures is given. toSize() below
            // rounds away what the conversion leaves over.
            pictures.append(QSizeF(MmToPx(image->rect.width()), MmToPx(image->rect.height())));
            // Overwritten by each picture, so it ends up as the right edge of the last one, the
            // wide picture.
            right = image->rect.right();
        }
        // Only the opening elements are taken, and they are the same for each barcode. This counts
        // the barcodes; their content is read back in pdfsAgreeWithTheShop().
        if (const auto* bars = std::get_if<BarcodeRun>(&item))
            barcodes.append(QString::fromStdString(bars->bars->elements).left(4));
    }
    QCOMPARE(pictures.size(), 2);
    // The square one shrinks from 100 to 52 a side. The wide one shrinks to 90 across, and 60 x 90
    // / 300 gives its height of 18.
    QCOMPARE(pictures.at(0).toSize(), QSize(52, 52));
    QCOMPARE(pictures.at(1).toSize(), QSize(90, 18));
    QCOMPARE(right, report->bandWidthMm() - 1 + 10);
    // The missing and the damaged picture take no place in the document.
    QCOMPARE(doc.imageCount(), 2);
    QCOMPARE(barcodes, (QStringList{"5050", "5050", "5050"}));
    const QStringList rows = detailRows(doc);
    // The two descriptions are joined with a blank and form one text. In the next row the second
    // description and the material are empty, and neither leaves a stray blank or an empty cell.
    QCOMPARE(rows.first(), shownCode("HAM0001") + QStringLiteral("|Claw hammer 16 oz|Material : Steel|$19.99"));
    QCOMPARE(rows.at(1), shownCode("HAM0002") + QStringLiteral("|Sledge hammer|$45.00"));

    // Without barcodes the bands follow the pictures only; nothing is named.
    limits.PrintBarcodes = false;
    // Turns off the additional descriptions, so the material must vanish from the first row as
    // well.
    limits.Detailed = false;
    const auto plain = generated(MakeItemWorksheet(m_shop.db(), items(), limits, shopSettings()));
    QCOMPARE(detailHeights(*plain->document()), (QList<int>{55, 55, 32, 32, 32, 32}));
    // Still the one message from the first report: "12AB" is no trouble when no barcodes are
    // printed.
    QCOMPARE(user.requests().size(), 1);
    QVERIFY(!detailRows(*plain->document()).first().contains(QStringLiteral("Material")));
}

void TstLists::priceListBandHeights_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("detailed");
    QTest::addColumn<QList<int>>("heights");
    // Rows with a picture are 55 pixels high in either case; the additional descriptions only
    // raise the rows without one, from 20 to 35.
    QTest::newRow("additional descriptions") << 4 << true << QList<int>{55, 55, 35, 35, 35, 35};
    QTest::newRow("without them") << 4 << false << QList<int>{55, 55, 20, 20, 20, 20};
    // Store 0 (head office) is left out: the wide picture, then two without.
    QTest::newRow("variant 3, all stores") << 3 << false << QList<int>{55, 32, 32};
}

void TstLists::priceListBandHeights()
{
    // The heights are read from the fills of the bands, so the settings must keep the shades on,
    // as shopSettings() does.
    QFETCH(int, variant);
    QFETCH(bool, detailed);
    QFETCH(QList<int>, heights);
    ItemLimits limits;
    limits.Detailed = detailed;
    ListReportSettings settings = shopSettings();
    settings.programVariant = variant;
    const auto report = generated(MakeItemPriceList(m_shop.db(), items(), limits, settings));
    QCOMPARE(detailHeights(*report->document()), heights);
    QCOMPARE(texts(*report->document(), 0, BandKind::ColumnHeader).last(), QStringLiteral("Regular/MSRP/Wholesale Price"));
    // Only in variant 4 is HAM0001 the first row. Its 1999 cents give $19.99, with 500 added
    // $24.99, and halved with the odd cent dropped $9.99.
    if (variant == 4)
        QVERIFY(detailRows(*report->document()).first().endsWith(QStringLiteral("|$19.99|$24.99|$9.99")));
}

void TstLists::supplierTransactionsGroupAndSum_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QDate>("endDate");
    QTest::addColumn<QStringList>("rows");
    // CRAN comes before "acme" because capitals sort first. The second line of acme holds 6.7505
    // and prints as $6.75, its price of 3.3752 as $3.38; acme's sum of 10.7485 prints as $10.75,
    // and with CRAN's 8.9970 the grand total is 19.7455, printed as $19.75.
    QTest::newRow("January, every supplier")
        << "" << DefaultSupplierEnd() << QDate(2026, 1, 31)
        << QStringList{"CRAN|Crane Tools", "1/31/2026|PO-1|SAW-0001  Bought|3.00|$4.50|$9.00", "Supplier Total:|3.00|$9.00",
               "acme|Acme Inc.", "1/1/2026|PO-1|HAM-0001  Bought|2.00|$2.00|$4.00",
               "1/15/2026|PO-1|HAM-0002  Bought|1.50|$3.38|$6.75", "Supplier Total:|3.50|$10.75",
               "Grand Total:|6.50|$19.75|Report Limits:|Supplier: from:  - to: ZZZZZZZZZZZZ Date: from: 1/1/2026 - to: 1/31/2026"};
    // Start and end are the same code, so the group would repeat the grand total and gets no total
    // of its own.
    QTest::newRow("one supplier: no supplier total")
        << "acme" << "acme" << QDate(2026, 1, 31)
        << QStringList{"acme|Acme Inc.", "1/1/2026|PO-1|HAM-0001  Bought|2.00|$2.00|$4.00",
               "1/15/2026|PO-1|HAM-0002  Bought|1.50|$3.38|$6.75",
               "Grand Total:|3.50|$10.75|Report Limits:|Supplier: from: acme - to: acme Date: from: 1/1/2026 - to: 1/31/2026"};
    // An invalid date stands for no end. The February line of 8.99 joins in, the sum 19.7385
    // prints as $19.74, and the summary leaves the place after "to:" empty.
    QTest::newRow("no end date: no end")
        << "acme" << "acme" << QDate()
        << QStringList{"acme|Acme Inc.", "1/1/2026|PO-1|HAM-0001  Bought|2.00|$2.00|$4.00",
               "1/15/2026|PO-1|HAM-0002  Bought|1.50|$3.38|$6.75", "2/28/2026|PO-1|TAP-0001  Bought|10.00|$4.50|$8.99",
               "Grand Total:|13.50|$19.74|Report Limits:|Supplier: from: acme - to: acme Date: from: 1/1/2026 - to: "};
}

// Lines within the dates, grouped by supplier (a supplier without such lines, an inactive one, left
// out); the sums are exact and equal to python's sqlite3 sums over the same lines.
void TstLists::supplierTransactionsGroupAndSum()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QDate, endDate);
    QFETCH(QStringList, rows);
    SupplierLimits limits;
    limits.Start = start;
    limits.End = end;
    limits.StartDate = DateTimeConv::fromDate(QDate(2026, 1, 1));
    // 0 is how the limits say that there is no end date.
    limits.EndDate = endDate.isValid() ? DateTimeConv::fromDate(endDate) : 0;
    auto suppliers = OpenSupplierTable(m_shop.db());
    // The limits alone do not narrow the table: the range picks the suppliers, and the limits give
    // the report its dates and the text of the summary.
    SetReportRange(*suppliers, start, end);
    const auto report = generated(MakeSupplierHistTransactions(m_shop.db(), std::move(suppliers), limits, shopSettings()));
    QStringList seen;
    // Takes group headings, lines and totals alike, so the order in which they follow each other
    // is compared too.
    for (const auto& row : CollectReportRows(*report->document()).rows)
        seen.append(cellTexts(row).join(QLatin1Char('|')));
    QCOMPARE(seen, rows);

    // The grand sum against python's sqlite3 over the same selection.
    const QString upper = endDate.isValid() ? endDate.toString(Qt::ISODate) : QStringLiteral("9999-12-31");
    QProcess python;
    // The start doubles as the supplier filter: empty takes every supplier, anything else just
    // that one. This is enough because the rows above ask for either all suppliers or a single
    // one. The division turns the stored ten-thousandths into dollars.
    python.start(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
            QStringLiteral("import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
                           "r=c.execute('SELECT SUM(t.Amount) FROM KvelItr t JOIN KvelSup s ON s.Code=t.Supplier "
                           "WHERE s.Active=1 AND t.Date>=? AND t.Date<=? AND (?=\"\" OR t.Supplier=?)', "
                           "(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[4])).fetchone()[0]; print('%.2f' % (r/10000.0))"),
            m_shop.fixture().sqliteFile(), QStringLiteral("2026-01-01"), upper, start});
    // Also false if python could not be started, so a missing interpreter fails here and not in a
    // puzzling comparison.
    QVERIFY(python.waitForFinished(30000));
    const QString sum = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
    // The bars on both sides make sure the whole cell matches and not the tail of a longer amount.
    QVERIFY2(rows.last().contains(QStringLiteral("|$") + sum + QLatin1Char('|')), qPrintable(sum + QStringLiteral(" in ") + rows.last()));
}

void TstLists::supplierLists()
{
    auto suppliers = OpenSupplierTable(m_shop.db());
    SetReportRange(*suppliers, QString(), DefaultTextEnd());
    const auto list = generated(MakeSupplierList(std::move(suppliers), ReportKeyRange{QString(), DefaultTextEnd()}, shopSettings()));
    const QStringList rows = detailRows(*list->document());
    // DELTA is inactive and missing. Index 3 is therefore "acme", which sorts after ZED.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(0), QStringLiteral("BOLT|Bolt Supply|(418) 555-0000|12 Main St. Quebec"));
    // CRAN has no telephone, so its fax number stands in the column.
    QCOMPARE(rows.at(1), QStringLiteral("CRAN|Crane Tools|(514) 555-9999|12 Main St. Laval"));
    QCOMPARE(rows.at(3), QStringLiteral("acme|Acme Inc.|(514) 555-1234|12 Main St. Montreal"));
    QVERIFY(texts(*list->document(), 0, BandKind::Summary).contains(QStringLiteral("Number of Suppliers: 4")));

    // The detailed list: one supplier per page.
    suppliers = OpenSupplierTable(m_shop.db());
    // The range holds CRAN, DELTA and ZED, of which DELTA is inactive, so two pages are expected.
    // The lower-case "acme" lies beyond ZZZ.
    SetReportRange(*suppliers, QStringLiteral("C"), QStringLiteral("ZZZ"));
    const auto detail = generated(MakeSupplierDetailReport(std::move(suppliers), ReportKeyRange{"C", "ZZZ"}, shopSettings()));
    QVERIFY2(detail->document()->pageCount() == 2, qPrintable(detail->document()->pageText(0)));
    const QStringList page = texts(*detail->document(), 0, BandKind::Detail);
    // Labels and values alternate, which is why the code on the second page is found at index 1.
    QCOMPARE(page.mid(0, 4), (QStringList{"Supplier Code:", "CRAN", "Supplier Name:", "Crane Tools"}));
    QVERIFY(page.contains(QStringLiteral("(514) 555-9999")));
    // The fixture stores the language as the number 2; the report has to print its name.
    QVERIFY(page.contains(QStringLiteral("French")));
    QVERIFY(page.contains(QStringLiteral("3/5/2024")));
    QCOMPARE(texts(*detail->document(), 1, BandKind::Detail).at(1), QStringLiteral("ZED"));
}

void TstLists::categoryAndDescriptionLists()
{
    // No range is set on this table, so the whole of it is printed; the key range passed along
    // repeats the same limits.
    auto categories = OpenTable(m_shop.db(), QString::fromLatin1(KvelCat::TableName), QString::fromLatin1(KvelCat::ByCategoryCode), true);
    const auto list = generated(MakeCategoryList(std::move(categories), ReportKeyRange{QString(), DefaultTextEnd()}, shopSettings()));
    // Only SAW has a second description. The others have two cells, since an empty text adds none.
    QCOMPARE(detailRows(*list->document()), (QStringList{"HAM|Hammers", "SAW|Saws|and blades", "TAP|Tapes"}));
    QVERIFY(texts(*list->document(), 0, BandKind::Summary).contains(QStringLiteral("Number of Categories: 3")));
    QCOMPARE(list->document()->title(), QStringLiteral("KVEL Category List"));

    auto descriptions = OpenTable(m_shop.db(), QString::fromLatin1(KvelDes::TableName), QString::fromLatin1(KvelDes::ByCategory), true);
    const auto des = generated(MakeDescriptionList(std::move(descriptions), ReportKeyRange{QString(), DefaultTextEnd()}, shopSettings()));
    // Each row shows the pair of category codes its description belongs to, in the order of the
    // category.
    QCOMPARE(detailRows(*des->document()), (QStringList{"HAM|TOOL|Hand tools", "SAW|CUT|Cutting"}));
    QCOMPARE(texts(*des->document(), 0, BandKind::ColumnHeader),
        (QStringList{"Main Category", "Sub-Category", "Description #1", "Description #2"}));
}

// The worksheet's PDF: pdftotext shows the codes of the items that pass, in order, and no other; pdfinfo
// one Letter page; every barcode decodes to its item's Barcode at 300 dpi.
void TstLists::pdfsAgreeWithTheShop()
{
    for (const char* tool : {"pdftotext", "pdfinfo", "pdftoppm", "ZXingReader"}) {
        if (!installed(QLatin1String(tool)))
            QSKIP("poppler-utils or zxing-cpp-tools is not installed (tools/install-deps.sh --tests)");
    }
    ItemLimits limits;
    limits.PrintBarcodes = true;
    // Leaves HAM0001, SAW0001, SAW0002 and TAP0002, so the codes found in the PDF must skip some
    // of the shop's items.
    limits.IncludeZeroQty = false;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    const auto report = generated(MakeItemWorksheet(m_shop.db(), items(), limits, shopSettings()));
    const QString pdf = m_shop.fixture().scratch(QStringLiteral("worksheet.pdf"));
    ExportPdf(*report->document(), pdf);
    QVERIFY(run(QStringLiteral("pdfinfo"), {pdf}).text().contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    // A Letter page is 8.5 by 11 inches, which is 612 by 792 points at 72 to the inch.
    QVERIFY(run(QStringLiteral("pdfinfo"), {pdf}).text().contains(QStringLiteral("612 x 792 pts")));
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).text();
    QStringList found;
    // Matches any code of the shop in its printed form, so an item that should not be there would
    // be found as well.
    const QRegularExpression code(QStringLiteral("\\b(HAM|SAW|TAP)-000\\d\\b"));
    for (auto it = code.globalMatch(text); it.hasNext();)
        found.append(it.next().captured(0));
    QCOMPARE(found, (QStringList{"HAM-0001", "SAW-0001", "SAW-0002", "TAP-0002"}));
    QVERIFY(text.contains(QStringLiteral("Number of Items: 4")));

    const QString png = m_shop.fixture().scratch(QStringLiteral("worksheet"));
    // With -singlefile the tool adds only ".png" to the name and no page number, which is the name
    // loaded below.
    QCOMPARE(run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, png}).exitCode, 0);
    // Each barcode of the page, cut out of poppler's raster with a quiet zone round it.
    const QImage page(png + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    QStringList crops;
    // About 11.8 dots to the millimetre; the page items are placed in millimetres and the raster
    // is cut in dots.
    const double dotsPerMm = 300 / MmPerInch;
    for (const PageItem& item : report->document()->page(0).items) {
        const auto* bars = std::get_if<BarcodeRun>(&item);
        if (!bars)
            continue;
        const QRectF zone = bars->rect.adjusted(-2.6, -0.5, 4, 0.5);
        const QRect pixels(QPoint(int(zone.left() * dotsPerMm), int(zone.top() * dotsPerMm)),
            QPoint(int(zone.right() * dotsPerMm), int(zone.bottom() * dotsPerMm)));
        // The name carries the barcode's number, so each decoded line can be traced to the crop it
        // came from.
        crops.append(m_shop.fixture().scratch(QStringLiteral("bars%1.png").arg(crops.size())));
        QVERIFY(page.copy(pixels).save(crops.last()));
    }
    // Of the four items, SAW0001 has the barcode with letters and TAP0002 an empty one, so two are
    // drawn.
    QCOMPARE(crops.size(), 2);
    const QString decoded = run(QStringLiteral("ZXingReader"), QStringList{QStringLiteral("-1"), QStringLiteral("-format"), QStringLiteral("ITF")} + crops).text();
    QStringList values;
    for (const QString& crop : crops) {
        // The reader prints the file's name before the value. The name is escaped because its dot
        // would otherwise match any character.
        const QRegularExpression line(QRegularExpression::escape(crop) + QStringLiteral(" ITF \"(\\d+)\""));
        // Empty if the crop could not be decoded, which makes the comparison below fail.
        values.append(line.match(decoded).captured(1));
    }
    QCOMPARE(values, (QStringList{"12345670", "55555555"}));
}

// The first line under "Report Limits:" names the range of the order the items run in.
void TstLists::limitsNameTheOrder_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("line");
    QTest::newRow("by code") << KvelItm::ByItemCode << "B" << "C" << "Item Code: from: B - to: C";
    QTest::newRow("by description") << KvelItm::ByItemDescription << "B" << "C" << "Description: from: B - to: C";
    // The shop has no barcode between B and C, so this row also shows that the line is printed
    // when no item is.
    QTest::newRow("by barcode") << KvelItm::ByBarcode << "B" << "C" << "Barcode: from: B - to: C";
    QTest::newRow("by store") << KvelItm::ByStore << "1" << "2" << "Store No: from: 1 - to: 2";
}

void TstLists::limitsNameTheOrder()
{
    QFETCH(QString, order);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, line);
    // The limits carry no order of their own; the report must take the name for the line from the
    // table's index.
    ItemLimits limits;
    limits.Start = start;
    limits.End = end;
    // All three item reports share the wording, and each gets a freshly opened table because it
    // takes the table over.
    for (auto make : {MakeItemList, MakeItemWorksheet, MakeItemPriceList}) {
        auto table = OpenTable(m_shop.db(), QString::fromLatin1(KvelItm::TableName), order, true);
        SetReportRange(*table, limits.Start, limits.End);
        const auto report = generated(make(m_shop.db(), std::move(table), limits, shopSettings()));
        const ReportDocument& doc = *report->document();
        // The summary stands at the end of the report, so it is looked for on the last page.
        const QStringList summary = texts(doc, doc.pageCount() - 1, BandKind::Summary);
        QVERIFY2(summary.contains(line), qPrintable(summary.join(QLatin1Char('|'))));
    }
    // The function that words the lines is asked directly as well, with the order given by name.
    QCOMPARE(ItemLimitsLines(limits, order).first(), line);
}

namespace {

// Every list report, by name, on a shop's whole range.
std::unique_ptr<ListReport> listReport(const QString& which, Database& db, const ListReportSettings& settings)
{
    ItemLimits itemLimits;
    itemLimits.Detailed = true;
    // Inactive items and barcodes are let in so that as many rows and texts as possible are tried
    // for width.
    itemLimits.IncludeNonActive = true;
    itemLimits.PrintBarcodes = true;
    // Opens a table when it is needed, since each report becomes the owner of the one it gets.
    const auto itemTable = [&db] {
        auto t = OpenTable(db, QString::fromLatin1(KvelItm::TableName), QString::fromLatin1(KvelItm::ByItemCode), true);
        SetReportRange(*t, QString(), DefaultTextEnd());
        return t;
    };
    const auto supplierTable = [&db] {
        auto t = OpenSupplierTable(db);
        SetReportRange(*t, QString(), DefaultTextEnd());
        return t;
    };
    const ReportKeyRange all{QString(), DefaultTextEnd()};
    if (which == u"item list")
        return MakeItemList(db, itemTable(), itemLimits, settings);
    if (which == u"worksheet")
        return MakeItemWorksheet(db, itemTable(), itemLimits, settings);
    if (which == u"price list")
        return MakeItemPriceList(db, itemTable(), itemLimits, settings);
    if (which == u"supplier list")
        return MakeSupplierList(supplierTable(), all, settings);
    if (which == u"supplier details")
        return MakeSupplierDetailReport(supplierTable(), all, settings);
    if (which == u"supplier transactions") {
        SupplierLimits limits;
        limits.End = DefaultSupplierEnd();
        // Earlier than the shop's first transaction, which is of 1 June 2025.
        limits.StartDate = DateTimeConv::fromDate(QDate(2025, 1, 1));
        return MakeSupplierHistTransactions(db, supplierTable(), limits, settings);
    }
    if (which == u"category list")
        return MakeCategoryList(
            OpenTable(db, QString::fromLatin1(KvelCat::TableName), QString::fromLatin1(KvelCat::ByCategoryCode), true), all, settings);
    // What is left after the seven names above, so a misspelt name would end up here as well.
    return MakeDescriptionList(
        OpenTable(db, QString::fromLatin1(KvelDes::TableName), QString::fromLatin1(KvelDes::ByCategory), true), all, settings);
}

// Every text column of the shop the list reports show, set to value.
QString setLongTexts(Database& db, const QString& value)
{
    // Pairs a table with the columns to fill. The codes are left alone because the tables are
    // ordered and joined by them.
    const struct {
        const char* table;
        QStringList columns;
    } texts[] = {
        {KvelItm::TableName, {KvelItm::Description1, KvelItm::Description2, KvelItm::AddDescription(1), KvelItm::Location}},
        {KvelSup::TableName, {KvelSup::Name, KvelSup::Contact, KvelSup::Address1, KvelSup::City}},
        {KvelItr::TableName, {KvelItr::Description, KvelItr::Reference}},
        {KvelCat::TableName, {KvelCat::Description1, KvelCat::Description2}},
        {KvelDes::TableName, {KvelDes::Description1, KvelDes::Description2}},
    };
    for (const auto& t : texts) {
        for (const QString& column : t.columns) {
            QSqlQuery q(db.connection());
            // Names of tables and columns cannot be bound as values, so they are written into the
            // statement in quotes. The text itself is bound, so dashes and accents need no care.
            q.prepare(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ?").arg(QLatin1String(t.table), column));
            q.addBindValue(value);
            // Stops at the first statement that fails and returns the database's message; an empty
            // text means all columns were set.
            if (!q.exec())
                return q.lastError().text();
        }
    }
    return QString();
}

// Where a run's glyphs lie across the page: its measured width placed in its rectangle by its alignment.
std::pair<double, double> inkAcross(const ReportDocument& doc, const TextRun& run)
{
    // Measured in the font the text is printed in, since the rectangle is the column and may be
    // much wider than the text. For a text of 10 mm in a column from 20 to 50 mm the result is 40
    // to 50 aligned right, 30 to 40 centred and 20 to 30 otherwise.
    const double width = ReportTextMetrics::widthMm(doc.font(run.font), run.text);
    if (run.alignment & Qt::AlignRight)
        return {run.rect.right() - width, run.rect.right()};
    if (run.alignment & Qt::AlignHCenter)
        return {run.rect.center().x() - width / 2, run.rect.center().x() + width / 2};
    return {run.rect.left(), run.rect.left() + width};
}

} // namespace

void TstLists::textsStayInTheirColumns_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("value");
    // Three ways to be too long: words that can be parted at blanks, one word that offers no blank
    // to cut at, and wide capitals with accents and a long dash.
    const QString values[][2] = {
        {"bilingual description", "Marteau de charpentier 20 oz / Framing hammer 20 oz"},
        {"one unbroken word", QString(70, QLatin1Char('W'))},
        {"accented capitals", QString::fromUtf8("ÉCROU HEXAGONAL GALVANISÉ À CHAUD — HOT-DIP GALVANIZED HEX NUT M12")},
    };
    // Eight reports with three values each make 24 rows, and each row is named after both.
    for (const char* report : {"item list", "worksheet", "price list", "supplier list", "supplier details",
             "supplier transactions", "category list", "description list"}) {
        for (const auto& v : values)
            QTest::addRow("%s, %s", report, qPrintable(v[0])) << QString::fromLatin1(report) << v[1];
    }
}

// Long values on every report: each text is cut to its column, no two texts of a band cross, and the
// rows kept for the exports still hold the whole value.
void TstLists::textsStayInTheirColumns()
{
    QFETCH(QString, report);
    QFETCH(QString, value);
    // Overwrites the same columns for each row, so nothing of the previous value is left.
    const QString problem = setLongTexts(m_longShop.db(), value);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    ListReportSettings settings = shopSettings();
    // The header's texts come from the settings and not from the database, so they are made long
    // here.
    settings.companyName = value;
    settings.location = value;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    const auto generatedReport = generated(listReport(report, m_longShop.db(), settings));
    const ReportDocument& doc = *generatedReport->document();
    QVERIFY(doc.pageCount() > 0);

    int cut = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        // The texts of one page are collected first, because each of them is later compared with
        // all that follow it.
        QList<const TextRun*> runs;
        for (const PageItem& item : doc.page(p).items)
            if (const auto* run = std::get_if<TextRun>(&item))
                runs.append(run);
        for (const TextRun* run : runs) {
            const double width = ReportTextMetrics::widthMm(doc.font(run->font), run->text);
            // The tiny allowance is for rounding in the measurement and not for visible overhang.
            QVERIFY2(width <= run->rect.width() + 1e-6,
                qPrintable(QStringLiteral("page %1: \"%2\" is %3 mm in a column of %4 mm")
                               .arg(p + 1).arg(run->text).arg(width).arg(run->rect.width())));
            // The whole text is kept beside the printed one when it had to be cut. The printed
            // text must then end in the ellipsis, and what stands before it must be the beginning
            // of the whole.
            if (!run->whole.isEmpty()) {
                ++cut;
                QVERIFY(run->text.endsWith(QChar(0x2026)));
                QVERIFY(run->whole.startsWith(run->text.chopped(1).trimmed()));
            }
        }
        // Texts of one band on the same line never cross.
        for (qsizetype a = 0; a < runs.size(); ++a) {
            // Starting after a compares each pair once and no text with itself.
            for (qsizetype b = a + 1; b < runs.size(); ++b) {
                const TextRun& x = *runs[a];
                const TextRun& y = *runs[b];
                // Texts of different bands are not compared; within a band the instance number
                // tells one record's row from the next.
                if (x.band.kind != y.band.kind || x.band.instance != y.band.instance)
                    continue;
                // One text lies wholly above the other, so they may share the same stretch of the
                // page's width.
                if (x.rect.bottom() <= y.rect.top() + 0.01 || y.rect.bottom() <= x.rect.top() + 0.01)
                    continue;
                // Compares the measured glyphs and not the rectangles, since columns may overlap
                // where no ink does.
                const auto [xl, xr] = inkAcross(doc, x);
                const auto [yl, yr] = inkAcross(doc, y);
                QVERIFY2(xr <= yl + 0.01 || yr <= xl + 0.01,
                    qPrintable(QStringLiteral("page %1: \"%2\" crosses \"%3\"").arg(p + 1).arg(x.text, y.text)));
            }
        }
    }
    // The long value was met: the company name on the first page, whole or cut.
    const QStringList header = texts(doc, 0, BandKind::PageHeader);
    QVERIFY(!header.isEmpty());
    // Guards against a pass with nothing long on the page: either something was cut or the company
    // name fitted whole.
    QVERIFY(cut > 0 || header.first() == value);
    bool kept = false;
    const ReportRows rows = CollectReportRows(doc);
    for (const auto& row : rows.rows)
        for (const ReportRowCell& cell : row)
            kept = kept || cell.text.contains(value);
    if (report != u"supplier details")
        QVERIFY2(kept, "the rows for the exports lost the whole value");
}

// A worksheet of 800 items over 400 picture files: the pages hold the files' names, not decoded
// pictures; painting every page at 600 dpi keeps no more decoded pictures than the cache's budget
// though all of them decoded would take more; the saved report file keeps each picture once.
void TstLists::picturesHeldWithinTheBudget()
{
    // A shop of its own, as 800 more items would upset the counts the other tests expect from
    // m_shop.
    Shop shop;
    QVERIFY(shop.build().isEmpty());
    const QString folder = shop.fixture().scratch(QStringLiteral("photos"));
    QVERIFY(QDir().mkpath(folder));
    // Half as many files as items, so each file serves two items and must still be held once.
    constexpr int Pictures = 400;
    constexpr int Items = 800;
    QImage photo(400, 200, QImage::Format_RGB32);
    for (int p = 0; p < Pictures; ++p) {
        // No two files get the same hue and brightness. Pictures 0 and 360 share the hue 0, but
        // their brightness is 100 and 160.
        photo.fill(QColor::fromHsv(p % 360, 200, 100 + p % 150));
        QVERIFY(photo.save(folder + QStringLiteral("/p%1.jpg").arg(p), "JPEG", 80));
    }
    const auto itm = KvelItm::dictionary();
    // A single transaction keeps the 800 inserts quick.
    shop.db().connection().transaction();
    for (int i = 0; i < Items; ++i) {
        QVERIFY(DbTest::insertRow(shop.db(), itm, QString::fromLatin1(KvelItm::TableName),
            QVariantMap{{KvelItm::Code, QStringLiteral("PIC%1").arg(i, 4, 10, QLatin1Char('0'))}, {KvelItm::Description1, QStringLiteral("Photo item")},
                {KvelItm::Active, true}, {KvelItm::PicFileName, QString(folder + QStringLiteral("/p%1.jpg").arg(i % Pictures))}}));
    }
    shop.db().connection().commit();

    // The cache outlives a single report, so pictures left by an earlier test would spoil the two
    // checks for nought below.
    ClearItemPictureCache();
    ItemLimits limits;
    auto table = OpenTable(shop.db(), QString::fromLatin1(KvelItm::TableName), QString::fromLatin1(KvelItm::ByItemCode), true);
    // Takes the new items alone: the hammers sort before PIC, the saws and tapes after PIC9999.
    SetReportRange(*table, QStringLiteral("PIC"), QStringLiteral("PIC9999"));
    const auto report = generated(MakeItemWorksheet(shop.db(), std::move(table), limits, shopSettings()));
    const ReportDocument& doc = *report->document();
    QCOMPARE(doc.imageCount(), Pictures);
    qint64 held = 0;
    // Each picture must know its file and carry no bytes of its own, so the memory a document
    // needs does not grow with the size of the photos.
    for (int i = 0; i < doc.imageCount(); ++i) {
        QVERIFY(!doc.picture(i).fileName.isEmpty());
        held += doc.picture(i).bytes.size();
    }
    QCOMPARE(held, 0);
    QCOMPARE(ItemPictureCacheBytes(), 0);

    // All pages at 600 dpi onto a small image: every picture is decoded at its held size.
    const ReportPageRenderer renderer(doc);
    // The drawing surface can be tiny because the scale comes from the transform: pictures are
    // prepared for 600 dpi however little of the page fits.
    QImage target(64, 64, QImage::Format_RGB32);
    qint64 decoded = 0;
    QSet<int> seen;
    for (int p = 0; p < renderer.pageCount(); ++p) {
        QPainter painter(&target);
        painter.setTransform(ReportPageRenderer::pageTransform(600));
        renderer.paintPage(painter, p);
        painter.end();
        // Checked after each page, since a cache that overflowed for a while and was emptied at
        // the end would pass a single check.
        QVERIFY2(ItemPictureCacheBytes() <= PictureCacheBudgetBytes, qPrintable(QString::number(ItemPictureCacheBytes())));
        for (const PageItem& item : doc.page(p).items)
            if (const auto* image = std::get_if<ImageRun>(&item); image && !seen.contains(int(image->image))) {
                // Each picture is added up once although two items show it.
                seen.insert(int(image->image));
                decoded += doc.image(int(image->image)).sizeInBytes();
            }
    }
    QCOMPARE(seen.size(), Pictures);
    // Shows that the budget was really put to the test: all pictures together would not have
    // fitted, so the cache must have let some go.
    QVERIFY2(decoded > PictureCacheBudgetBytes, qPrintable(QString::number(decoded)));

    // The report file: each picture once, and the same pictures back.
    const QString file = shop.fixture().scratch(QStringLiteral("photos.qrp"));
    SaveReportFile(doc, file);
    const std::unique_ptr<ReportDocument> loaded = LoadReportFile(file);
    QCOMPARE(loaded->imageCount(), Pictures);
    QSet<QString> keys;
    for (int i = 0; i < loaded->imageCount(); ++i)
        keys.insert(loaded->imageKey(i));
    QCOMPARE(keys.size(), Pictures);
    QCOMPARE(loaded->picture(7).sizePx, doc.picture(7).sizePx);
    // One picture stands for all of them. It is decoded from its own file on one side and from the
    // report file on the other.
    const QImage before = doc.image(7);
    const QImage after = loaded->image(7);
    QCOMPARE(after.size(), before.size());
    // The photos have a single colour, so the middle pixel is enough. JPEG does not keep colours
    // exactly, hence a difference of up to 11 in each channel is allowed.
    const QRgb a = before.pixel(before.width() / 2, before.height() / 2);
    const QRgb b = after.pixel(after.width() / 2, after.height() / 2);
    QVERIFY(qAbs(qRed(a) - qRed(b)) < 12 && qAbs(qGreen(a) - qGreen(b)) < 12 && qAbs(qBlue(a) - qBlue(b)) < 12);
}

QTEST_MAIN(TstLists)
#include "tst_lists.moc"
