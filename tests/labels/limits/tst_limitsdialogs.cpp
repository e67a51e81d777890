// The four limits dialogs offscreen on a SQLite database: what each shows for its kind, mode and
// variant, the choice each button gives, the values that come back, Enter moving on, capitals in the
// range boxes, the item filters' live rules and lists, the checks of the range and date boxes, and the
// French dialogs.
#include "DbTestFixture.h"
#include "ItemTables.h"
#include "ProgramSettings.h"
#include "ScriptedDialogAnswerer.h"
#include "TItemPrintDialog01.h"
#include "TPrintDialog00.h"
#include "TPrintDialog10.h"
#include "TVendorPrintDialog02.h"
#include "Table.h"
#include "TdIndexSelect.h"
#include "Translation.h"
#include "WindowMessages.h"
#include "LimitsDialogParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Runs act once the dialog's modal loop runs; a dialog act leaves open is closed after a while, so
// that a failing test ends.
template <typename Dialog, typename Run>
QChar runModal(Dialog& dialog, const std::function<void()>& act, Run run)
{
    // Queued before run() because run() blocks until the dialog closes; the timer can only fire
    // inside the dialog's own event loop.
    QTimer::singleShot(0, &dialog, act);
    // The dialog is also the timer's context object, so a timer still pending when the test ends
    // is dropped with the dialog and its reference is never used afterwards. The visibility check
    // leaves a dialog that has already closed alone.
    QTimer::singleShot(5000, &dialog, [&dialog] {
        if (dialog.isVisible())
            dialog.done(-1);
    });
    return run();
}

// Reads the entries in the order shown, so comparing the result checks the order as well as the
// content.
QStringList comboItems(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Picks an order as a user would. Setting the index in code does not make a combo box emit
// activated(), which Qt keeps for user choices, so the signal is sent by hand.
void chooseSortOrder(TdIndexSelect* chooser, const QString& name)
{
    const int i = chooser->findText(name);
    // A failed check here leaves only this helper. The calling test is marked as failed but
    // carries on with the order it had.
    QVERIFY2(i >= 0, qPrintable(name));
    chooser->setCurrentIndex(i);
    Q_EMIT chooser->activated(i);
}

// Shown is what the dialog shows once it is on screen (the dialog itself need not be).
bool shown(const QWidget* w)
{
    // This also gives false when a parent between the widget and its window is hidden, so a box
    // inside a hidden group counts as not shown.
    return w->isVisibleTo(w->window());
}

}  // namespace

// All tests share one database and two open tables, built once in initTestCase and put back to a
// known state by init before each test or data row. A test works in one of two ways: it calls
// setUp() and inspects a dialog that is not running, or it runs Execute() through runModal, acts
// from inside the modal loop and then checks the returned choice and the limits.
class TstLimitsDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void printDialog10ButtonsGiveTheirChoice_data();
    void printDialog10ButtonsGiveTheirChoice();
    void printDialog10ShowsWhatItsKindOffers();
    void enterMovesOnAndNeverCloses();
    void textStartOnStoresIsRefused();

    void itemDialogShowsWhatModeAndVariantOffer_data();
    void itemDialogShowsWhatModeAndVariantOffer();
    void itemDialogButtonsGiveTheirChoice_data();
    void itemDialogButtonsGiveTheirChoice();
    void itemLimitsRoundTrip();
    void clearedSupplierGivesAllSuppliers();
    void storeOrderOffersStoresUpTo99();
    void subCategoriesFollowTheCategory_data();
    void subCategoriesFollowTheCategory();
    void filterBoxesShowWhenTheirAllBoxIsOff();

    void supplierDialogRangeAndDates();
    void supplierDialogRefusesWhatIsNoDate();

    void outputDialog_data();
    void outputDialog();

    void dialogsSpeakFrench();

private:
    // Members are destroyed in reverse order, so the tables go before the database and the
    // database before the fixture that opened it.
    DbTest::Fixture m_fixture;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Table> m_items;
    std::unique_ptr<Table> m_suppliers;
    // The global program variant as it was before the tests, put back at the end.
    int m_variant = 0;
};

void TstLimitsDialogs::initTestCase()
{
    // Has to be saved here, because init overwrites the global before the first test.
    m_variant = ProgramVariant;
    KVEL_FRESH_DATABASE(m_fixture);
    m_db = m_fixture.open();
    for (const TableDictionary& d : {KvelItm::dictionary(), KvelSup::dictionary(), KvelCat::dictionary(),
                                     KvelDes::dictionary()})
        m_db->createTable(d);
    const TableDictionary items = KvelItm::dictionary();
    for (const char* code : {"A1", "B2", "C3"})
        QVERIFY(DbTest::insertRow(*m_db, items, KvelItm::TableName, {{KvelItm::Code, code}}));
    const TableDictionary suppliers = KvelSup::dictionary();
    QVERIFY(DbTest::insertRow(*m_db, suppliers, KvelSup::TableName, {{KvelSup::Code, "ACME"}, {KvelSup::Name, "Acme Tools"}}));
    QVERIFY(DbTest::insertRow(*m_db, suppliers, KvelSup::TableName, {{KvelSup::Code, "BOLT"}, {KvelSup::Name, "Bolt Supply"}}));
    const TableDictionary categories = KvelCat::dictionary();
    // Put in as HW, ABC on purpose or not, the order differs from the one the category box is
    // expected to show: ABC, then HW.
    for (const char* code : {"HW", "ABC"})
        QVERIFY(DbTest::insertRow(*m_db, categories, KvelCat::TableName, {{KvelCat::Code, code}}));
    const TableDictionary descriptions = KvelDes::dictionary();
    // Three spellings of one category test matching without regard to case. XYZ has no row in the
    // category table, so X1 must not turn up in any expected list.
    const std::pair<const char*, const char*> subs[] = {{"abc", "S1"}, {"ABC", "S2"}, {"Abc", "S3"}, {"HW", "H1"}, {"XYZ", "X1"}};
    for (const auto& [category, sub] : subs)
        QVERIFY(DbTest::insertRow(*m_db, descriptions, KvelDes::TableName,
                                  {{KvelDes::Category, category}, {KvelDes::SubCategory, sub}}));
    // These two tables stay open for the whole run and are handed to the dialogs, which change
    // their sort order. What one test does to them is seen by the next unless it is undone.
    m_items = OpenTable(*m_db, KvelItm::TableName, KvelItm::ByItemCode, true);
    m_suppliers = OpenTable(*m_db, KvelSup::TableName, KvelSup::BySupplierCode, true);
}

void TstLimitsDialogs::init()
{
    // Variant 4 has no store group or store order, and language 0 is English. Tests that need
    // something else set it themselves, before they create their dialog.
    ProgramVariant = 4;
    Settings().language = 0;
    if (m_items) {
        // Earlier tests leave the item table in store or description order, while the dialogs are
        // expected to start with the item code order. The supplier table is not reset here, so a
        // test that reorders it has to restore it.
        m_items->cancelRange();
        m_items->setIndexName(KvelItm::ByItemCode);
    }
}

void TstLimitsDialogs::cleanupTestCase()
{
    ProgramVariant = m_variant;
    // The tables are released before the database they were opened on.
    m_items.reset();
    m_suppliers.reset();
    m_db.reset();
}

void TstLimitsDialogs::printDialog10ButtonsGiveTheirChoice_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QChar>("choice");
    // Kind 3 offers View and Print but no OK, so the OK row has to use kind 13.
    QTest::newRow("View") << 3 << "View" << QChar(u'b');
    QTest::newRow("Print") << 3 << "Print" << QChar(u'c');
    QTest::newRow("OK") << 13 << "OK" << QChar(u'a');
    QTest::newRow("Cancel") << 3 << "Cancel" << QChar();
    QTest::newRow("Escape") << 3 << "Escape" << QChar();
    QTest::newRow("close box") << 3 << "Close" << QChar();
}

void TstLimitsDialogs::printDialog10ButtonsGiveTheirChoice()
{
    QFETCH(int, kind);
    QFETCH(QString, action);
    QFETCH(QChar, choice);
    TPrintDialog10 dialog;
    ReportKeyRange range;
    const QChar answered = runModal(
        dialog,
        [&] {
            // Typed in lower case and expected back as "B2" and "C9", which shows that the
            // capitals reach the caller and not just the screen.
            QTest::keyClicks(dialog.startEdit(), QStringLiteral("b2"));
            // The end box starts with fifteen Z, so it is emptied first; typing alone would add to
            // that text.
            dialog.endEdit()->clear();
            QTest::keyClicks(dialog.endEdit(), QStringLiteral("c9"));
            if (action == u"View")
                QTest::mouseClick(dialog.viewButton(), Qt::LeftButton);
            else if (action == u"Print")
                QTest::mouseClick(dialog.printButton(), Qt::LeftButton);
            else if (action == u"OK")
                QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            else if (action == u"Cancel")
                QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
            else if (action == u"Escape")
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                dialog.close();
        },
        [&] { return dialog.Execute(kind, *m_suppliers, range); });
    QCOMPARE(answered, choice);
    // Checked for all rows, including Cancel, Escape and the close box: the typed range comes back
    // even when no choice was made. A caller has to look at the choice, not at the range, to know
    // whether to go on.
    QCOMPARE(range.Start, QStringLiteral("B2"));
    QCOMPARE(range.End, QStringLiteral("C9"));
}

void TstLimitsDialogs::printDialog10ShowsWhatItsKindOffers()
{
    TPrintDialog10 dialog;
    // setUp alone is enough to inspect the dialog, with no modal loop.
    dialog.setUp(13, *m_suppliers);
    QVERIFY(shown(dialog.okButton()));
    QVERIFY(!shown(dialog.viewButton()));
    QVERIFY(!shown(dialog.printButton()));
    QVERIFY(shown(dialog.cancelButton()));
    QCOMPARE(dialog.limitsGroup()->title(), QStringLiteral("Supplier Limits:"));
    QCOMPARE(dialog.startEdit()->text(), QString());
    QCOMPARE(dialog.endEdit()->text(), QString(15, u'Z'));
    // The chooser takes its entries from the table passed in, so it lists the supplier table's two
    // orders.
    QCOMPARE(comboItems(dialog.sortOrder()), QStringList({KvelSup::BySupplierCode, KvelSup::BySupplierName}));

    // The same dialog is set up a second time, so whatever the first kind showed must be undone:
    // OK disappears again, and the end changes from fifteen Z to eight nines.
    dialog.setUp(27, *m_suppliers);
    QVERIFY(!shown(dialog.okButton()));
    QVERIFY(!shown(dialog.viewButton()));
    QVERIFY(shown(dialog.printButton()));
    QCOMPARE(dialog.limitsGroup()->title(), QStringLiteral("Repair Limits:"));
    QCOMPARE(dialog.endEdit()->text(), QStringLiteral("99999999"));

    // The chooser switches the caller's table.
    chooseSortOrder(dialog.sortOrder(), KvelSup::BySupplierName);
    QCOMPARE(m_suppliers->indexName(), QString::fromLatin1(KvelSup::BySupplierName));
    // init only resets the item table, so the supplier order is put back here for the tests that
    // follow.
    m_suppliers->setIndexName(KvelSup::BySupplierCode);
}

void TstLimitsDialogs::enterMovesOnAndNeverCloses()
{
    TPrintDialog10 dialog;
    dialog.setUp(3, *m_suppliers);
    dialog.show();
    // Qt reports a focus widget only for the active window, so the focus checks below would fail
    // without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.startEdit()->setFocus();
    // Return is the key on the main keyboard and Enter the one on the number pad; both must work.
    // The path checked is start, end, View, Print, passing over the OK button that kind 3 hides.
    QTest::keyClick(dialog.startEdit(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dialog.endEdit());
    QTest::keyClick(dialog.endEdit(), Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.viewButton()));
    // In a dialog, Return on a button would normally press it. Here it must only move the focus:
    // the dialog stays visible and its result remains 0, so no choice was made.
    QTest::keyClick(dialog.viewButton(), Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.printButton()));

    // Typing in the other dialogs' range boxes shows capitals too.
    TVendorPrintDialog02 suppliers;
    QTest::keyClicks(suppliers.startEdit(), QStringLiteral("acme"));
    QCOMPARE(suppliers.startEdit()->text(), QStringLiteral("ACME"));
}

void TstLimitsDialogs::textStartOnStoresIsRefused()
{
    // Only variant 3 offers the store order that this test picks.
    ProgramVariant = 3;
    ScriptedDialogAnswerer user;
    // The error message appears while the first click is being handled. It has to be acknowledged
    // without a user, or the steps after that click would not run.
    user.setAcknowledgeMessages(true);
    TItemPrintDialog01 dialog;
    ItemLimits limits;
    bool stayedOpen = false;
    const QChar choice = runModal(
        dialog,
        [&] {
            chooseSortOrder(dialog.sortOrder(), KvelItm::ByStore);
            // Store numbers are whole numbers, so letters cannot start such a range. The box turns
            // them into "AB", which is how the message quotes them.
            QTest::keyClicks(dialog.startEdit(), QStringLiteral("ab"));
            QTest::mouseClick(dialog.viewButton(), Qt::LeftButton);
            stayedOpen = dialog.isVisible();
            // setText replaces the rejected text, where typing would have given "AB1".
            dialog.startEdit()->setText(QStringLiteral("1"));
            QTest::mouseClick(dialog.viewButton(), Qt::LeftButton);
        },
        [&] { return dialog.Execute(*m_items, 1, limits); });
    QVERIFY(stayedOpen);
    // Exactly one message: the second click, with "1" in the box, must pass without another.
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).caption, QStringLiteral("Error"));
    QCOMPARE(user.requests().at(0).text, QStringLiteral("Start: \"AB\" is not a whole number."));
    QCOMPARE(choice, QChar(u'b'));
    QCOMPARE(limits.Start, QStringLiteral("1"));
    // The end was never typed; choosing the store order put it there.
    QCOMPARE(limits.End, QStringLiteral("99"));
}

void TstLimitsDialogs::itemDialogShowsWhatModeAndVariantOffer_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QString>("fourthBox");
    QTest::addColumn<bool>("printBarcodes");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("storeOrder");
    // Heights are given for 96 dpi and scaled to the actual screen in the test.
    QTest::newRow("labels, variant 4") << 9 << 4 << "OK" << "" << false << 280 << false;
    QTest::newRow("worksheet, variant 4") << 2 << 4 << "View Print" << "Add. Descriptions" << true << 280 << false;
    QTest::newRow("mode 5, variant 3") << 5 << 3 << "View Print" << "Different Qty. Only" << false << 325 << true;
}

void TstLimitsDialogs::itemDialogShowsWhatModeAndVariantOffer()
{
    QFETCH(int, mode);
    QFETCH(int, variant);
    QFETCH(QString, fourthBox);
    QFETCH(bool, storeOrder);
    // The dialog is given the table, mode and limits but not the variant, which it takes from this
    // global, so the global must be set first.
    ProgramVariant = variant;
    TItemPrintDialog01 dialog;
    dialog.setUp(*m_items, mode, ItemLimits());
    QStringList buttons;
    if (shown(dialog.okButton()))
        buttons << QStringLiteral("OK");
    if (shown(dialog.viewButton()))
        buttons << QStringLiteral("View");
    if (shown(dialog.printButton()))
        buttons << QStringLiteral("Print");
    QTEST(buttons.join(u' '), "buttons");
    // An empty caption in the table means the box is hidden, and its text is then not checked.
    QCOMPARE(shown(dialog.detailedBox()), !fourthBox.isEmpty());
    if (!fourthBox.isEmpty())
        QCOMPARE(dialog.detailedBox()->text(), fourthBox);
    QTEST(shown(dialog.printBarcodesBox()), "printBarcodes");
    QCOMPARE(shown(dialog.storeGroup()), variant == 3);
    QFETCH(int, height);
    QCOMPARE(dialog.height(), int(ScaleToScreen(height)));
    QCOMPARE(dialog.sortOrder()->findText(KvelItm::ByStore) >= 0, storeOrder);
    // init left the table in item code order, and the chooser must start on the order the table
    // has.
    QCOMPARE(dialog.sortOrder()->currentText(), QString::fromLatin1(KvelItm::ByItemCode));
    QCOMPARE(dialog.endEdit()->text(), QString(15, u'Z'));
    // The store group starts with all stores and without the head office.
    QVERIFY(dialog.allStoresBox()->isChecked());
    QVERIFY(!dialog.headOfficeBox()->isChecked());
}

void TstLimitsDialogs::itemDialogButtonsGiveTheirChoice_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QChar>("choice");
    // Mode 9 has only an OK button, while modes 1 and 2 have View and Print, so each row uses a
    // mode that shows the button it clicks.
    QTest::newRow("OK") << 9 << "OK" << QChar(u'a');
    QTest::newRow("View") << 1 << "View" << QChar(u'b');
    QTest::newRow("Print") << 2 << "Print" << QChar(u'c');
    QTest::newRow("Escape") << 9 << "Escape" << QChar();
    QTest::newRow("close box") << 1 << "Close" << QChar();
}

void TstLimitsDialogs::itemDialogButtonsGiveTheirChoice()
{
    QFETCH(int, mode);
    QFETCH(QString, action);
    // No box is touched in this test, so the untouched defaults must pass the dialog's checks for
    // View, Print and OK.
    TItemPrintDialog01 dialog;
    ItemLimits limits;
    const QChar choice = runModal(
        dialog,
        [&] {
            if (action == u"OK")
                QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            else if (action == u"View")
                QTest::mouseClick(dialog.viewButton(), Qt::LeftButton);
            else if (action == u"Print")
                QTest::mouseClick(dialog.printButton(), Qt::LeftButton);
            else if (action == u"Escape")
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                dialog.close();
        },
        [&] { return dialog.Execute(*m_items, mode, limits); });
    QTEST(choice, "choice");
}

void TstLimitsDialogs::itemLimitsRoundTrip()
{
    ProgramVariant = 3;
    TItemPrintDialog01 dialog;
    ItemLimits limits;
    // These values go in so that the starting state of the boxes can be compared; most of the
    // filters are then changed in the dialog and must come back changed.
    limits.AllSubcategories = false;
    limits.IncludeZeroQty = false;
    limits.Detailed = false;
    limits.IncludeNonActive = true;
    limits.Location = QStringLiteral("OLD");  // out only: the box starts empty
    QStringList startedWith;
    const QChar choice = runModal(
        dialog,
        [&] {
            // The state is recorded inside the modal loop, before anything is changed, and
            // compared after it ends. The expected "0", "1", "1", "0", "0", "1" follow the order
            // of this list, and the final empty string is the location box, which ignores the
            // "OLD" passed in.
            for (QCheckBox* box : {dialog.allSubcategoriesBox(), dialog.allLocationsBox(), dialog.allSuppliersBox(),
                                   dialog.zeroQtyBox(), dialog.detailedBox(), dialog.nonActiveBox()})
                startedWith << (box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
            startedWith << dialog.locationEdit()->text();
            QTest::keyClicks(dialog.startEdit(), QStringLiteral("a1"));
            QTest::keyClicks(dialog.subCategoryEdit(), QStringLiteral("S2"));
            // The location box is hidden while its All box is checked, so the All box is switched
            // off before typing. The supplier and store boxes below follow the same order.
            dialog.allLocationsBox()->setChecked(false);
            QTest::keyClicks(dialog.locationEdit(), QStringLiteral("R4"));
            dialog.allSuppliersBox()->setChecked(false);
            dialog.supplierBox()->setCurrentIndex(dialog.supplierBox()->findText(QStringLiteral("BOLT")));
            // The category must be chosen before the sub-category, because that choice fills the
            // second list. Without it the list holds only the empty entry, and looking up "H1"
            // would give -1.
            dialog.categoryBox()->setCurrentIndex(dialog.categoryBox()->findText(QStringLiteral("HW")));
            dialog.categorySubBox()->setCurrentIndex(dialog.categorySubBox()->findText(QStringLiteral("H1")));
            dialog.allStoresBox()->setChecked(false);
            dialog.storeNoBox()->setValue(2.5);
            dialog.headOfficeBox()->setChecked(true);
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        },
        [&] { return dialog.Execute(*m_items, 9, limits); });
    QCOMPARE(choice, QChar(u'a'));
    QCOMPARE(startedWith, QStringList({"0", "1", "1", "0", "0", "1", ""}));
    QCOMPARE(limits.Start, QStringLiteral("A1"));
    QCOMPARE(limits.End, QString(15, u'Z'));
    QCOMPARE(limits.AllSubcategories, false);
    QCOMPARE(limits.SubCategory, QStringLiteral("S2"));
    QCOMPARE(limits.AllLocations, false);
    QCOMPARE(limits.Location, QStringLiteral("R4"));
    QCOMPARE(limits.AllSuppliers, false);
    QCOMPARE(limits.Supplier, QStringLiteral("BOLT"));
    QCOMPARE(limits.IncludeZeroQty, false);
    QCOMPARE(limits.Detailed, false);
    QCOMPARE(limits.IncludeNonActive, true);
    QCOMPARE(limits.Category1, QStringLiteral("HW"));
    QCOMPARE(limits.Category2, QStringLiteral("H1"));
    QCOMPARE(limits.AllStores, false);
    QCOMPARE(limits.StoreNo, 2);  // 2.5 rounds to the even store
    QCOMPARE(limits.AllStoresWithHeadOffice, true);
    // Mode 9 does not show the barcode box, and the value comes back false.
    QCOMPARE(limits.PrintBarcodes, false);

    // The dialog keeps nothing: a new one starts from the limits passed in.
    TItemPrintDialog01 again;
    limits.IncludeZeroQty = true;
    // The limits still hold the first dialog's results, with one value changed by hand, so the new
    // dialog must show that change and not the first dialog's state.
    again.setUp(*m_items, 9, limits);
    QVERIFY(again.zeroQtyBox()->isChecked());
    QVERIFY(!again.allSubcategoriesBox()->isChecked());
    // The limits hold "BOLT" at this point, yet the box starts empty: like the location, the
    // supplier is only handed back, not shown again.
    QCOMPARE(again.supplierBox()->currentText(), QString());
    // Rounding 2.5 to 2 would also fit plain rounding down. Getting 4 from 3.5 rules that out and
    // shows that halves go to the even number.
    again.storeNoBox()->setValue(3.5);
    // readBack can be called without a modal run, which lets this half of the round trip be tested
    // alone.
    again.readBack(limits);
    QCOMPARE(limits.StoreNo, 4);
}

void TstLimitsDialogs::clearedSupplierGivesAllSuppliers()
{
    TItemPrintDialog01 dialog;
    ItemLimits limits;
    // Starts with a code so that the empty string at the end proves the field was overwritten.
    limits.Supplier = QStringLiteral("ACME");
    runModal(
        dialog,
        [&] {
            // The All box is off when View is clicked, yet AllSuppliers comes back true: an empty
            // supplier code counts as no filter, whatever the box says.
            dialog.allSuppliersBox()->setChecked(false);
            dialog.supplierBox()->setCurrentIndex(dialog.supplierBox()->findText(QStringLiteral("ACME")));
            dialog.supplierBox()->setCurrentIndex(0);  // cleared
            QTest::mouseClick(dialog.viewButton(), Qt::LeftButton);
        },
        [&] { return dialog.Execute(*m_items, 1, limits); });
    QCOMPARE(limits.Supplier, QString());
    QCOMPARE(limits.AllSuppliers, true);
    // Outside the multi-store variant the hidden store box gives all stores.
    QCOMPARE(limits.AllStores, true);
    // The supplier box lists code and name from the supplier table.
    QCOMPARE(dialog.supplierBox()->model()->columnCount(), 2);
    // Row 0 is the empty entry, so row 1 is the first supplier, ACME, and column 1 holds its name.
    QCOMPARE(dialog.supplierBox()->model()->index(1, 1).data().toString(), QStringLiteral("Acme Tools"));
}

void TstLimitsDialogs::storeOrderOffersStoresUpTo99()
{
    ProgramVariant = 3;
    TItemPrintDialog01 dialog;
    dialog.setUp(*m_items, 1, ItemLimits());
    // Each choice does two things, and both are checked: it switches the caller's table and
    // rewrites the end box. The second choice shows that the end also goes back from 99 to fifteen
    // Z.
    chooseSortOrder(dialog.sortOrder(), KvelItm::ByStore);
    QCOMPARE(m_items->indexName(), QString::fromLatin1(KvelItm::ByStore));
    QCOMPARE(dialog.endEdit()->text(), QStringLiteral("99"));
    chooseSortOrder(dialog.sortOrder(), KvelItm::ByItemDescription);
    QCOMPARE(m_items->indexName(), QString::fromLatin1(KvelItm::ByItemDescription));
    QCOMPARE(dialog.endEdit()->text(), QString(15, u'Z'));
}

void TstLimitsDialogs::subCategoriesFollowTheCategory_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("subCategories");
    // Each list starts with an empty entry, which stands for no sub-category. The lists here are
    // sorted, as the test sorts what it reads.
    QTest::newRow("upper-case code, any case described") << "ABC" << QStringList({"", "S1", "S2", "S3"});
    QTest::newRow("HW") << "HW" << QStringList({"", "H1"});
    QTest::newRow("none chosen") << "" << QStringList({""});
}

void TstLimitsDialogs::subCategoriesFollowTheCategory()
{
    QFETCH(QString, category);
    TItemPrintDialog01 dialog;
    dialog.setUp(*m_items, 1, ItemLimits());
    QCOMPARE(comboItems(dialog.categoryBox()), QStringList({"", "ABC", "HW"}));
    dialog.categoryBox()->setCurrentIndex(dialog.categoryBox()->findText(category));
    QStringList subs = comboItems(dialog.categorySubBox());
    // Only the content matters here; the order in which the differently spelled rows arrive is
    // left out of the check.
    std::sort(subs.begin(), subs.end());
    QTEST(subs, "subCategories");
}

void TstLimitsDialogs::filterBoxesShowWhenTheirAllBoxIsOff()
{
    // In other variants the whole store group is hidden, and the store number box would then count
    // as not shown even with its All box off.
    ProgramVariant = 3;
    TItemPrintDialog01 dialog;
    dialog.setUp(*m_items, 1, ItemLimits());
    const std::pair<QCheckBox*, QWidget*> pairs[] = {{dialog.allSubcategoriesBox(), dialog.subCategoryEdit()},
                                                     {dialog.allLocationsBox(), dialog.locationEdit()},
                                                     {dialog.allSuppliersBox(), dialog.supplierBox()},
                                                     {dialog.allStoresBox(), dialog.storeNoBox()}};
    // Each pair goes through three states: on at the start, off, and on again. This catches a box
    // that appears but is not hidden again.
    for (const auto& [all, box] : pairs) {
        QVERIFY2(all->isChecked() && !shown(box), qPrintable(all->text()));
        all->setChecked(false);
        QVERIFY2(shown(box), qPrintable(all->text()));
        all->setChecked(true);
        QVERIFY2(!shown(box), qPrintable(all->text()));
    }
}

void TstLimitsDialogs::supplierDialogRangeAndDates()
{
    TVendorPrintDialog02 dialog;
    SupplierLimits limits;
    // Only the start is given. The empty end must be filled with twelve Z, while "ACME" must be
    // shown as it is.
    limits.Start = QStringLiteral("ACME");
    QStringList startedWith;
    const QChar choice = runModal(
        dialog,
        [&] {
            startedWith << dialog.startEdit()->text() << dialog.endEdit()->text() << dialog.startDateBox()->text()
                        << dialog.endDateBox()->text();
            // Only the start date is entered; the end date keeps the value it started with, today.
            dialog.startDateBox()->edit()->setText(QStringLiteral("1/15/2026"));
            QTest::mouseClick(dialog.printButton(), Qt::LeftButton);
        },
        [&] { return dialog.Execute(*m_suppliers, limits); });
    const QDate today = QDate::currentDate();
    // The date is month/day/year without leading zeros, so 5 March 2026 would be "3/5/2026". The
    // start date begins empty.
    QCOMPARE(startedWith, QStringList({"ACME", QString(12, u'Z'), "",
                                       QStringLiteral("%1/%2/%3").arg(today.month()).arg(today.day()).arg(today.year())}));
    QCOMPARE(choice, QChar(u'c'));
    QCOMPARE(limits.Start, QStringLiteral("ACME"));
    QCOMPARE(limits.End, QString(12, u'Z'));
    // The limits carry dates as numbers, so the expected days are converted the same way before
    // comparing.
    QCOMPARE(limits.StartDate, DateTimeConv::fromDate(QDate(2026, 1, 15)));
    QCOMPARE(limits.EndDate, DateTimeConv::fromDate(today));

    // An End passed in stays; an empty date gives 0.
    TVendorPrintDialog02 again;
    // This assignment replaces the whole struct, so the dates from the first run do not carry over
    // into the second.
    limits = {.Start = QStringLiteral("B"), .End = QStringLiteral("B")};
    runModal(
        again,
        [&] {
            // The end date starts as today and has to be emptied by hand; the start date is empty
            // already, so both are expected as 0.
            again.endDateBox()->edit()->clear();
            QTest::mouseClick(again.viewButton(), Qt::LeftButton);
        },
        [&] { return again.Execute(*m_suppliers, limits); });
    QCOMPARE(limits.End, QStringLiteral("B"));
    QCOMPARE(limits.StartDate, 0.0);
    QCOMPARE(limits.EndDate, 0.0);
}

void TstLimitsDialogs::supplierDialogRefusesWhatIsNoDate()
{
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    TVendorPrintDialog02 dialog;
    SupplierLimits limits;
    bool stayedOpen = false;
    const QChar choice = runModal(
        dialog,
        [&] {
            // Correct in form, but February has no 30th day, so the check must go by the calendar
            // and not just by the pattern.
            dialog.startDateBox()->edit()->setText(QStringLiteral("2/30/2026"));
            QTest::mouseClick(dialog.viewButton(), Qt::LeftButton);
            // Recorded at once, since the second click closes the dialog and the answer would be
            // lost.
            stayedOpen = dialog.isVisible();
            dialog.startDateBox()->edit()->setText(QStringLiteral("2/28/2026"));
            QTest::mouseClick(dialog.viewButton(), Qt::LeftButton);
        },
        [&] { return dialog.Execute(*m_suppliers, limits); });
    QVERIFY(stayedOpen);
    QCOMPARE(user.requests().size(), 1);
    // The message names the box and quotes the text as it was entered.
    QCOMPARE(user.requests().at(0).text, QStringLiteral("Start Date: \"2/30/2026\" is not a valid date."));
    QCOMPARE(choice, QChar(u'b'));
    QCOMPARE(limits.StartDate, DateTimeConv::fromDate(QDate(2026, 2, 28)));
}

void TstLimitsDialogs::outputDialog_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QChar>("choice");
    QTest::newRow("View") << "Detailed Report for Vendor ACME" << "View" << QChar(u'b');
    // An empty title is a valid call, and it is also the case whose height is checked.
    QTest::newRow("Print, no title") << "" << "Print" << QChar(u'c');
    QTest::newRow("Cancel") << "Detailed Report for Vendor ACME" << "Cancel" << QChar();
    QTest::newRow("Escape") << "" << "Escape" << QChar();
}

void TstLimitsDialogs::outputDialog()
{
    QFETCH(QString, title);
    QFETCH(QString, action);
    TPrintDialog00 dialog;
    int height = 0;
    const QChar choice = runModal(
        dialog,
        [&] {
            // Read while the dialog is running, after Execute has applied the title.
            height = dialog.height();
            if (action == u"View")
                QTest::mouseClick(dialog.viewButton(), Qt::LeftButton);
            else if (action == u"Print")
                QTest::mouseClick(dialog.printButton(), Qt::LeftButton);
            else if (action == u"Cancel")
                QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
        },
        [&] { return dialog.Execute(title); });
    QTEST(choice, "choice");
    QCOMPARE(dialog.titleLabel()->text(), title);
    QVERIFY(dialog.titleLabel()->font().bold());
    QCOMPARE(dialog.titleLabel()->alignment(), Qt::AlignCenter);
    // Only the height without a title is fixed here; rows with a title leave it unchecked.
    if (title.isEmpty())
        QCOMPARE(height, int(ScaleToScreen(90)));
}

void TstLimitsDialogs::dialogsSpeakFrench()
{
    // Set before any dialog is created, so both the texts made on creation and those chosen in
    // setUp come out in French.
    Settings().language = 2;
    TPrintDialog10 range;
    range.setUp(3, *m_suppliers);
    TItemPrintDialog01 items;
    // Mode 2 is used because it shows the fourth box, whose caption is among the texts compared.
    items.setUp(*m_items, 2, ItemLimits());
    TVendorPrintDialog02 suppliers;
    TPrintDialog00 output;
    // The texts are copied into this list while French is still set; they are compared only after
    // the switch back.
    const QStringList french{range.windowTitle(), range.limitsGroup()->title(), range.viewButton()->text(),
                             items.windowTitle(), items.detailedBox()->text(), items.allSuppliersBox()->text(),
                             suppliers.windowTitle(), output.windowTitle()};
    Settings().language = 0;
    // A dialog created after the switch must be English again, which shows that the French texts
    // do not stick for later dialogs.
    TPrintDialog00 english;
    QCOMPARE(CurrentLanguage(), QStringLiteral("en"));
    QCOMPARE(english.windowTitle(), QStringLiteral("Select Report output"));
    QCOMPARE(french, QStringList({"Limites du rapport", "Limites des fournisseurs :", "&Visualiser",
                                  "Limites du rapport d'articles", "Descriptions suppl.",
                                  "Inclure tous les fournisseurs", "Limites du rapport des fournisseurs",
                                  "Choisir la sortie du rapport"}));
}

// Supplies main() with the application object that widgets need; the include after it brings in
// the meta-object code for the class declared in this source file.
QTEST_MAIN(TstLimitsDialogs)
#include "tst_limitsdialogs.moc"
