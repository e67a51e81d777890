// The main window's logic without windows: what every menu tag does, the report codes, the texts of the
// status bar, the help page's anchors and the tiling of child windows.
#include "MainFormTexts.h"
#include "MainMenus.h"
#include "MdiTiling.h"
#include "ReportCodes.h"

#include <QFile>
#include <QSet>
#include <QTest>
#include <QUrlQuery>
#include "TestTools.h"

// Checks the main window's decisions as plain function calls, so no window is ever created.
// Table-driven tests come in pairs: the function ending in `_data` fills rows, and Qt Test runs
// its partner once per row, fetching the columns by name. The remaining tests walk the real menu
// and help tables, so an entry added there is checked without a new row here. The tests share no
// state and can run in any order. The metatype declarations let the enums travel through the test
// table as column values.
Q_DECLARE_METATYPE(MenuHandler)
Q_DECLARE_METATYPE(MenuActionKind)
Q_DECLARE_METATYPE(FormKind)

class TstMainMenus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void actionForTag_data();
    void actionForTag();
    void everyMenuItemIsHandled();
    void tagsAreUnique();
    void oneSupplierReports();
    void lockKeysText_data();
    void lockKeysText();
    void helpPageHasEveryContext();
    void makerAddresses();
    void tileRects_data();
    void tileRects();
};

void TstMainMenus::actionForTag_data()
{
    // Each row must stream its values in this column order and with these types; a plain literal
    // is accepted for the QString column.
    QTest::addColumn<MenuHandler>("handler");
    QTest::addColumn<int>("tag");
    QTest::addColumn<MenuActionKind>("kind");
    QTest::addColumn<FormKind>("form");
    QTest::addColumn<QString>("message");

    // Placeholder for rows whose action opens no form. Its value is a real form, but
    // actionForTag() compares the form only for the kinds that use one, so it is not checked in
    // these rows.
    const auto none = FormKind::VendorForm;
    QTest::newRow("supplier file") << MenuHandler::FileMenuProcess << 1030 << MenuActionKind::OpenForm
                                   << FormKind::VendorForm << "";
    QTest::newRow("description file") << MenuHandler::FileMenuProcess << 1060 << MenuActionKind::OpenForm
                                      << FormKind::DesForm << "";
    QTest::newRow("exit") << MenuHandler::FileMenuProcess << 1080 << MenuActionKind::CloseMainForm << none << "";
    // Tag 1250 does nothing here yet opens the transfer window in the next row: the handler and
    // the tag decide together, not the tag alone.
    QTest::newRow("file: other tag does nothing")
        << MenuHandler::FileMenuProcess << 1250 << MenuActionKind::Nothing << none << "";
    QTest::newRow("transfer out") << MenuHandler::TransMenuProcess << 1250 << MenuActionKind::OpenForm
                                  << FormKind::InvTransaction << "";
    QTest::newRow("trans: other tag does nothing")
        << MenuHandler::TransMenuProcess << 1030 << MenuActionKind::Nothing << none << "";
    QTest::newRow("item labels") << MenuHandler::ReportMenuProcess << 5090 << MenuActionKind::RunReport << none << "";
    QTest::newRow("one supplier's transactions")
        << MenuHandler::ReportMenuProcess << 4221 << MenuActionKind::RunReport << none << "";
    // This text ends with a full stop, while the set-up, utility and window handlers answer
    // without one. The comparison is exact, so the two spellings must stay distinct.
    QTest::newRow("report 9999") << MenuHandler::ReportMenuProcess << 9999 << MenuActionKind::NotAvailable << none
                                 << "Module Not Available.";
    QTest::newRow("label formats") << MenuHandler::SetupMenuProcess << 1331 << MenuActionKind::OpenForm
                                   << FormKind::LabelFmtForm << "";
    QTest::newRow("preferences") << MenuHandler::SetupMenuProcess << 1340 << MenuActionKind::OpenForm
                                 << FormKind::SysForm << "";
    QTest::newRow("setup: other tag") << MenuHandler::SetupMenuProcess << 1330 << MenuActionKind::NotAvailable << none
                                      << "Module Not Available";
    QTest::newRow("export") << MenuHandler::UtyMenuProcess << 1530 << MenuActionKind::RunModalForm
                            << FormKind::ExportForm << "";
    QTest::newRow("transfer out item file")
        << MenuHandler::UtyMenuProcess << 1570 << MenuActionKind::FillTransferOut << FormKind::InvTransaction << "";
    QTest::newRow("backup") << MenuHandler::UtyMenuProcess << 1610 << MenuActionKind::Backup << none << "";
    // The handler refuses this tag; everyMenuItemIsHandled() relies on the same answer for the
    // hidden item.
    QTest::newRow("restore has no handler")
        << MenuHandler::UtyMenuProcess << 1620 << MenuActionKind::NotAvailable << none << "Module Not Available";
    QTest::newRow("about") << MenuHandler::HelpMenuProcesss << 9900 << MenuActionKind::RunModalForm
                           << FormKind::AboutForm << "";
    QTest::newRow("help: other tag does nothing")
        << MenuHandler::HelpMenuProcesss << 9300 << MenuActionKind::Nothing << none << "";
    QTest::newRow("close all") << MenuHandler::WindowFileMenu << 1450 << MenuActionKind::CloseAll << none << "";
    QTest::newRow("window: other tag") << MenuHandler::WindowFileMenu << 1460 << MenuActionKind::NotAvailable << none
                                       << "Module Not Available";
}

void TstMainMenus::actionForTag()
{
    QFETCH(MenuHandler, handler);
    QFETCH(int, tag);
    QFETCH(MenuActionKind, kind);
    QFETCH(FormKind, form);
    QFETCH(QString, message);

    const MenuAction action = ActionForTag(handler, tag);
    QCOMPARE(action.kind, kind);
    // Only these three kinds carry a form that means something; for the others the field is left
    // unchecked.
    if (kind == MenuActionKind::OpenForm || kind == MenuActionKind::RunModalForm
        || kind == MenuActionKind::FillTransferOut)
        QCOMPARE(action.form, form);
    // The report code is the menu tag itself, so tag 5090 must come back as report code 5090.
    if (kind == MenuActionKind::RunReport)
        QCOMPARE(action.reportCode, tag);
    // Compared for every row, so an action that should be silent fails if it brings a text. A null
    // QString equals the empty one.
    QCOMPARE(action.message, message);
}

// Every visible item of every menu leads somewhere in its own handler; only the hidden restore item does not.
void TstMainMenus::everyMenuItemIsHandled()
{
    // The range is built from two calls, so both must refer to the same stored menus. The window
    // menu is kept apart from them and has to be appended.
    QList<MenuDef> menus(MainMenus().begin(), MainMenus().end());
    menus.append(WindowMenu());
    for (const MenuDef& menu : menus)
        for (const MenuItemDef& item : menu.items) {
            const MenuActionKind kind = ActionForTag(menu.handler, item.tag).kind;
            const bool handled = kind != MenuActionKind::Nothing && kind != MenuActionKind::NotAvailable;
            // Works in both directions: a visible item must be handled and a hidden one must not.
            // Giving a hidden item a working action therefore fails here until it is also made
            // visible.
            QVERIFY2(handled != item.hidden, item.caption);
        }
}

void TstMainMenus::tagsAreUnique()
{
    // One set serves all the menus, so a tag repeated in two different menus fails even though
    // their handlers differ.
    QSet<int> tags;
    QList<MenuDef> menus(MainMenus().begin(), MainMenus().end());
    menus.append(WindowMenu());
    for (const MenuDef& menu : menus)
        for (const MenuItemDef& item : menu.items) {
            // The check has to come before the insert, or each tag would find itself.
            QVERIFY2(!tags.contains(item.tag), item.caption);
            tags.insert(item.tag);
        }
}

void TstMainMenus::oneSupplierReports()
{
    QCOMPARE(FindReport(4021)->report, ReportKind::TSupplierDetailReport);
    QVERIFY(FindReport(4021)->oneSupplier);
    QCOMPARE(FindReport(4221)->report, ReportKind::TSupplierHistTransactions);
    QVERIFY(FindReport(4221)->oneSupplier);
    // The neighbouring codes 4020 and 4021 differ in this flag: only the second is limited to one
    // supplier.
    QVERIFY(!FindReport(4020)->oneSupplier);
    QCOMPARE(FindReport(5090)->report, ReportKind::TLabelPrnForm);
    // An unknown code gives a null pointer, not a default report.
    QCOMPARE(FindReport(4000), nullptr);
}

void TstMainMenus::lockKeysText_data()
{
    QTest::addColumn<std::optional<bool>>("caps");
    QTest::addColumn<std::optional<bool>>("num");
    QTest::addColumn<std::optional<bool>>("scroll");
    QTest::addColumn<bool>("insert");
    QTest::addColumn<QString>("expected");

    // An empty optional means the state could not be read. It shows no text, just as a key that is
    // off does, whereas the insert state always gives INS or OVR.
    const std::optional<bool> unknown;
    QTest::newRow("all on, insert") << std::optional(true) << std::optional(true) << std::optional(true) << true
                                    << "CAPS NUM SCRL INS";
    // Keys that are off leave no gap: false, true, false with overwrite gives "NUM OVR", with a
    // single space.
    QTest::newRow("num only, overwrite") << std::optional(false) << std::optional(true) << std::optional(false) << false
                                         << "NUM OVR";
    QTest::newRow("platform tells nothing") << unknown << unknown << unknown << true << "INS";
}

void TstMainMenus::lockKeysText()
{
    QFETCH(std::optional<bool>, caps);
    QFETCH(std::optional<bool>, num);
    QFETCH(std::optional<bool>, scroll);
    QFETCH(bool, insert);
    QFETCH(QString, expected);
    // Designated initialisers must follow the order in which the struct declares its fields.
    QCOMPARE(LockKeysText({ .caps = caps, .num = num, .scroll = scroll, .insert = insert }), expected);
}

// The page that help opens holds an anchor for every window's help context, and the URL points at it.
void TstMainMenus::helpPageHasEveryContext()
{
    const QString folder = TestTools::sourcePath("/core/mainform/help");
    QFile page(folder + QStringLiteral("/Kvel.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    // The closing quote is part of the search, so an id of "context-1000" cannot pass for
    // "context-100".
    for (int context : HelpContexts())
        QVERIFY2(html.contains(QStringLiteral("id=\"") + HelpAnchor(context) + u'"'), qPrintable(HelpAnchor(context)));

    const QUrl url = HelpPageUrl(folder, 100);
    QVERIFY(url.isLocalFile());
    // The local file name leaves out the fragment, so the page and the anchor are compared
    // separately.
    QCOMPARE(url.toLocalFile(), page.fileName());
    QCOMPARE(url.fragment(), QStringLiteral("context-100"));
}

void TstMainMenus::makerAddresses()
{
    const QUrl mail = MakerSupportMailUrl();
    QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
    // In a mailto URL the address is the path, and the subject travels in the query.
    QVERIFY(mail.path().contains(u'@'));
    QCOMPARE(QUrlQuery(mail).queryItemValue(QStringLiteral("subject")), QStringLiteral("KVEL4"));
    QVERIFY(MakerWebSiteUrl().isValid());
    QCOMPARE(MakerWebSiteUrl().scheme(), QStringLiteral("https"));
}

void TstMainMenus::tileRects_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("horizontally");
    QTest::addColumn<QList<QRect>>("expected");

    QTest::newRow("one window fills the area") << QSize(800, 600) << 1 << true << QList<QRect> { { 0, 0, 800, 600 } };
    // The last window takes the remainder: 601 / 3 gives 200 each, and the third, starting at 400,
    // gets 201 so that no strip stays uncovered.
    QTest::newRow("horizontally: one above the other") << QSize(
        800, 601) << 3 << true << QList<QRect> { { 0, 0, 800, 200 }, { 0, 200, 800, 200 }, { 0, 400, 800, 201 } };
    // The same rule across the width: 801 / 2 gives 400, and the second window gets 401.
    QTest::newRow("vertically: side by side")
        << QSize(801, 600) << 2 << false << QList<QRect> { { 0, 0, 400, 600 }, { 400, 0, 401, 600 } };
    // A count of zero must give an empty list, so it cannot reach a division by the count.
    QTest::newRow("no windows") << QSize(800, 600) << 0 << true << QList<QRect> {};
}

void TstMainMenus::tileRects()
{
    QFETCH(QSize, area);
    QFETCH(int, count);
    QFETCH(bool, horizontally);
    QFETCH(QList<QRect>, expected);
    QCOMPARE(TileRects(area, count, horizontally), expected);
}

// Starts a QCoreApplication only, so the tests need no display; one that creates a widget would
// need QTEST_MAIN instead.
QTEST_GUILESS_MAIN(TstMainMenus)
#include "tst_mainmenus.moc"
