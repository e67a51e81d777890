// The item file's rules without the window, on SQLite or (run as its _pg twin) the test
// cluster: new items and their defaults, the code checks, saving with its questions, rights and failures,
// a second workstation's save, deleting, duplicating, and what the window shows. Every question is
// answered by a script; stored rows are read back with the engine's own client.
#include "Dialogs.h"
#include "ItemFileLogic.h"
#include "ItemTestDatabase.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

using SaveOutcome = MasterFile::SaveOutcome;

// The question asked when an edited item is left by moving away. In the texts the answerer
// records, a semicolon stands between the lines.
const QString NotSaved = QStringLiteral("Item record is not saved.;Do you wish to save?");

QString sqlText(const QString& text)
{
    // A quote inside the text is doubled, so O'Neil becomes 'O''Neil' and stays one SQL literal.
    // The work is done on a copy of the argument.
    return QLatin1Char('\'') + QString(text).replace(u'\'', QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

// A case usually stores its items, then calls logic(), then queues the answers and acts. The order
// matters: open() leaves the item file on its first item, and several cases edit, duplicate or
// delete that item without locating it. What the logic reports is checked on the object, and what
// was stored is read through the client. SaveConfirmed and AutoPosting are globals shared with the
// logic, so they are reset around every case.
class TstItemFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void newItemTakesTheDefaults();
    void existingCodeShowsTheExistingItem_data();
    void existingCodeShowsTheExistingItem();
    void existingCodeWhateverItsCase_data();
    void existingCodeWhateverItsCase();
    void newCodeTakesCategoryAndPicture_data();
    void newCodeTakesCategoryAndPicture();
    void nextProposesIntoTheRecord();
    void duplicateCopiesItsFields();
    void questionOnMoveNotOnPost();
    void refusedRights_data();
    void refusedRights();
    void refusedValuesKeepWhatWasTyped_data();
    void refusedValuesKeepWhatWasTyped();
    void failedSaveRollsBack_data();
    void failedSaveRollsBack();
    void refusedSaveLeavesNoConfirmation();
    void autoPostingSkipsRightAndTracker();
    void secondWorkstationSavedFirst_data();
    void secondWorkstationSavedFirst();
    void deleteBlanksTransactions_data();
    void deleteBlanksTransactions();
    void failedDeleteKeepsItem();
    void deleteItemWithEmptyCode_data();
    void deleteItemWithEmptyCode();
    void enterPurchaseAfterNewProduct_data();
    void enterPurchaseAfterNewProduct();
    void labelQueued();
    void filterAndStatus();
    void details();

private:
    std::unique_ptr<ItemFileLogic> logic(int variant = 4, ItemUserRights rights = ItemUserRights::all());
    // Stores an item with the values given (Code, and StoreNo 0 unless given).
    void addItem(const QString& code, QVariantMap values = {});
    // Gives the columns joined by '|', or "<n rows>" when the code does not match exactly one row.
    QString item(const QString& code, const QString& columns) const;
    int trackerRows(int code) const;
    // The number of items, the defaults record's LastBarcodeNo and the number of tracker rows, in one
    // reading of the client.
    QString state() const;

    ItemTest::ItemDatabase db;
    // The folder lives as long as the test object, so a picture made by one data row is still
    // there for the next.
    QTemporaryDir m_pictures;
    int m_refreshes = 0;
};

void TstItemFile::initTestCase()
{
    ITEM_TEST_DATABASE(db, 4);
}

void TstItemFile::init()
{
    db.clean();
    // This has to follow clean(), which writes back the log-in's defaults. The cases that look for
    // tracker rows 401, 402 and 403 need the tracker switched on.
    db.setDefaults({ { KvelDef::UpdateTracker, true } });
    m_refreshes = 0;
}

void TstItemFile::cleanup()
{
    // A failing check returns from its test at once, but cleanup() still runs, so a flag set by
    // that test does not reach the next one.
    SaveConfirmed = false;
    AutoPosting = false;
}

std::unique_ptr<ItemFileLogic> TstItemFile::logic(int variant, ItemUserRights rights)
{
    // The logic works on the shared data module by reference and therefore has to go before db
    // does. Cases hold it in a local pointer, which sees to that.
    auto l = std::make_unique<ItemFileLogic>(*db.data,
        ItemFileContext { .variant = variant,
            .rights = rights,
            .userName = QStringLiteral("Clerk"),
            .pictureDir = m_pictures.path() });
    // The notifier only counts, so a case can tell that a save or delete refreshed the window
    // once, or that a failed one did not refresh it.
    l->setRefreshNotifier([this] { ++m_refreshes; });
    l->open();
    return l;
}

void TstItemFile::addItem(const QString& code, QVariantMap values)
{
    // The code argument wins over a Code in the values.
    values.insert(KvelItm::Code, code);
    // Items are active unless a case says otherwise, since an inactive one disappears as soon as
    // the filter is on.
    if (!values.contains(KvelItm::Active))
        values.insert(KvelItm::Active, true);
    db.add(KvelItm::TableName, values);
}

QString TstItemFile::item(const QString& code, const QString& columns) const
{
    // The store is not part of the condition, so a code kept in two stores matches two rows. Such
    // cases ask for COUNT(*), which still comes back as one row.
    return db.one(QStringLiteral("SELECT %1 FROM %2 WHERE \"Code\" = %3")
                      .arg(columns, db.from(KvelItm::TableName), sqlText(code)));
}

int TstItemFile::trackerRows(int code) const
{
    // In the tracker table Code is the number of the action and not an item code: the cases find
    // 401 for a new item, 402 for a changed one and 403 for a deleted one.
    return db.one(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"Code\" = %2").arg(db.from(KvelTrk::TableName)).arg(code))
        .toInt();
}

QString TstItemFile::state() const
{
    // Subqueries put the three figures into one row. "1|10000000|0" means one item, no barcode
    // number used and nothing tracked.
    return db.one(QStringLiteral("SELECT (SELECT COUNT(*) FROM %1), (SELECT \"LastBarcodeNo\" FROM %2), "
                                 "(SELECT COUNT(*) FROM %3)")
                      .arg(db.from(KvelItm::TableName), db.from(KvelDef::TableName), db.from(KvelTrk::TableName)));
}

void TstItemFile::newItemTakesTheDefaults()
{
    // The two taxes get opposite values, so a mix-up between them would show in the stored row.
    db.setDefaults({ { KvelDef::ItmPSTTaxable, false }, { KvelDef::ItmGSTTaxable, true },
        { KvelDef::ItmCommission, true }, { KvelDef::PrintItmLabels, false }, { KvelDef::MaxDiscount, 12.5 },
        { KvelDef::MinimumQty, 2.0 }, { KvelDef::MaximumQty, 20.0 }, { KvelDef::ItmPointRate, 1.5 } });
    auto l = logic();
    ScriptedDialogAnswerer user;
    QVERIFY(l->insertItem());
    QVERIFY(l->entryMode());
    QVERIFY(l->mode().entry && l->mode().codeEditorEnabled && l->mode().focusCodeEditor);
    QCOMPARE(l->value(KvelItm::UserName).toString(), QStringLiteral("Clerk"));
    // The spaces and small letters are deliberate: the item is stored under NEW1.
    l->setFieldValue(KvelItm::Code, QStringLiteral("  new1 "));
    l->setFieldValue(KvelItm::Description1, QStringLiteral("Blue mug"));

    QCOMPARE(l->save(SaveOrigin::PostButton), SaveOutcome::Saved);
    QCOMPARE(user.requests().size(), 0);
    QVERIFY(!l->isEditing());
    QVERIFY(!l->mode().entry);
    QCOMPARE(m_refreshes, 1);
    // The two engines print booleans differently, so CASE turns them into 1 and 0 and one expected
    // text serves both. The last two values are the barcode as text and as a number, both the
    // first number after 10000000.
    QCOMPARE(item(QStringLiteral("NEW1"),
                 QStringLiteral("\"Description1\", CASE WHEN \"Active\" THEN 1 ELSE 0 END, \"Type\", \"UserName\", "
                                "CASE WHEN \"PSTTaxable\" THEN 1 ELSE 0 END, CASE WHEN \"GSTTaxable\" THEN 1 ELSE 0 END, "
                                "CASE WHEN \"Commission\" THEN 1 ELSE 0 END, CASE WHEN \"PrintLabels\" THEN 1 ELSE 0 END, "
                                "CASE WHEN \"Oversell\" THEN 1 ELSE 0 END, \"MaxDiscount\", \"MinimumQty\", "
                                "\"MaximumQty\", \"PointRate\", \"Barcode\", \"BarcodeVal\"")),
        QStringLiteral("Blue mug|1|0|Clerk|0|1|1|0|0|12.5|2|20|1.5|10000001|10000001"));
    QCOMPARE(db.one(QStringLiteral("SELECT \"LastBarcodeNo\" FROM %1").arg(db.from(KvelDef::TableName))), "10000001");
    // The tracker row names Administrator, while the item itself carries Clerk, the user name from
    // the logic's context.
    QCOMPARE(db.one(QStringLiteral("SELECT \"Reference\", \"UserName\" FROM %1 WHERE \"Code\" = 401")
                        .arg(db.from(KvelTrk::TableName))),
        "NEW1|Administrator");
    QVERIFY(!item("NEW1", "\"DateModified\"").isEmpty());
}

void TstItemFile::existingCodeShowsTheExistingItem_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("filterOn");
    QTest::addColumn<bool>("filterAfter");
    QTest::newRow("active, all items") << true << false << false;
    QTest::newRow("active, filter on") << true << true << true;
    // An inactive item cannot be shown while the filter is on, so the filter has to give way for
    // the jump.
    QTest::newRow("inactive, filter on: filter goes off") << false << true << false;
}

void TstItemFile::existingCodeShowsTheExistingItem()
{
    QFETCH(bool, active);
    QFETCH(bool, filterOn);
    QFETCH(bool, filterAfter);
    addItem("A100");
    addItem("B200", { { KvelItm::Active, active }, { KvelItm::Description1, "Existing" } });
    // The same code in store 2 must not attract the jump, which belongs to the item of store 0.
    addItem("B200", { { KvelItm::StoreNo, 2 }, { KvelItm::Description1, "Other store" } });
    auto l = logic();
    l->setFilterOn(filterOn);
    QVERIFY(l->insertItem());
    l->setFieldValue(KvelItm::Code, "b200");
    l->setFieldValue(KvelItm::Description2, "typed");
    // A confirmation given for the new record must not survive the jump, or it would apply to the
    // item now shown.
    SaveConfirmed = true;

    // True means the code exists: the new record is dropped together with the typed Description2,
    // and the file stands on the stored item.
    QVERIFY(l->itemCodeExit());
    QVERIFY(!l->isEditing());
    QVERIFY(!l->mode().entry);
    QCOMPARE(l->filterOn(), filterAfter);
    QCOMPARE(l->value(KvelItm::Code).toString(), QStringLiteral("B200"));
    QCOMPARE(l->value(KvelItm::StoreNo).toInt(), 0);
    QCOMPARE(l->value(KvelItm::Description1).toString(), QStringLiteral("Existing"));
    QVERIFY(!SaveConfirmed);
    // A100 and B200 in two stores make three, so the abandoned entry left no row behind.
    QCOMPARE(db.one(QStringLiteral("SELECT COUNT(*) FROM %1").arg(db.from(KvelItm::TableName))), "3");
}

void TstItemFile::existingCodeWhateverItsCase_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("storeNo");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("jumps");
    QTest::newRow("same spelling") << "B200" << 0 << "B200" << true;
    QTest::newRow("stored in mixed case") << "tOy-7x" << 0 << "TOY-7X" << true;
    // '_' and '%' are wildcards in an SQL LIKE, but in a code they have to match as plain
    // characters.
    QTest::newRow("stored in lower case, typed in mixed") << "ab_c%1" << 0 << "aB_C%1" << true;
    // Eleven letters have 2048 spellings in upper and lower case, and the stored one must still be
    // found.
    QTest::newRow("many letters") << "abcdefghijk1" << 0 << "ABCDEFGHIJK1" << true;
    QTest::newRow("no letters") << "12-34" << 0 << "12-34" << true;
    // An item of another store does not count as existing here, although the code proposal does
    // count it.
    QTest::newRow("other store only") << "B200" << 2 << "B200" << false;
    QTest::newRow("one character more") << "B200" << 0 << "B2000" << false;
    // The stored code has the letter O where the typed one has a zero.
    QTest::newRow("like it but another") << "B2O0" << 0 << "B200" << false;
}

void TstItemFile::existingCodeWhateverItsCase()
{
    QFETCH(QString, stored);
    QFETCH(int, storeNo);
    QFETCH(QString, typed);
    QFETCH(bool, jumps);
    addItem("A100");
    addItem(stored, { { KvelItm::StoreNo, storeNo }, { KvelItm::Description1, "Existing" } });
    auto l = logic();
    QVERIFY(l->insertItem());
    l->setFieldValue(KvelItm::Code, typed);

    // The result and the edit state are opposites: a jump ends the entry, while an unknown code
    // leaves the new item open for more typing.
    QCOMPARE(l->itemCodeExit(), jumps);
    QCOMPARE(l->isEditing(), !jumps);
    // The record shows the spelling in the table and not the one typed.
    if (jumps)
        QCOMPARE(l->value(KvelItm::Code).toString(), stored);
}

void TstItemFile::newCodeTakesCategoryAndPicture_data()
{
    QTest::addColumn<int>("catLength");
    QTest::addColumn<bool>("bmpFile");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("picture");
    QTest::newRow("category, no picture file") << 3 << false << "TOY" << "TOYCAR.JPG";
    QTest::newRow("bitmap in the picture folder") << 3 << true << "TOY" << "TOYCAR.BMP";
    QTest::newRow("no category part") << 0 << false << "" << "TOYCAR.JPG";
}

void TstItemFile::newCodeTakesCategoryAndPicture()
{
    QFETCH(int, catLength);
    QFETCH(bool, bmpFile);
    QFETCH(QString, category);
    QFETCH(QString, picture);
    // With a length of 3 the category part of TOYCAR is TOY, which is stored below; with 0 there
    // is no category part to look up.
    db.setDefaults({ { KvelDef::CatLength, catLength } });
    db.add(KvelCat::TableName, { { KvelCat::Code, "TOY" } });
    addItem("A100");
    const QString bmp = QDir(m_pictures.path()).filePath("TOYCAR.BMP");
    // The folder is shared by the rows, so the bitmap of the second row would otherwise turn the
    // third row's expected JPG name into BMP.
    QFile::remove(bmp);
    // An empty file is enough, because only its being there decides the name.
    if (bmpFile) {
        QFile file(bmp);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    auto l = logic();
    QVERIFY(l->insertItem());
    l->setFieldValue(KvelItm::Code, "TOYCAR");
    // False means that no item has the code, so entry goes on and the category and picture name
    // are filled in.
    QVERIFY(!l->itemCodeExit());
    QVERIFY(l->entryMode());
    QCOMPARE(l->value(KvelItm::Category1).toString(), category);
    QCOMPARE(l->value(KvelItm::PicFileName).toString(), picture);
}

void TstItemFile::nextProposesIntoTheRecord()
{
    // A prefix of two characters leaves 6 - 2 = 4 digits, and the first two characters name the
    // category.
    db.setDefaults({ { KvelDef::ItemLength, 6 }, { KvelDef::CatLength, 2 } });
    db.add(KvelCat::TableName, { { KvelCat::Code, "AB" } });
    addItem("AB0004");
    // Another store's item counts too, which is why the proposal below is AB0006 and not AB0005.
    addItem("AB0005", { { KvelItm::StoreNo, 1 } });
    addItem("AX1", { { KvelItm::StoreNo, 1 } });
    auto l = logic();
    ScriptedDialogAnswerer user;
    // Outside entry the button gives nothing and asks nothing: the only request counted below
    // comes from the letter in "AX1".
    QVERIFY(!l->itemCodeButtonClick("AB")); // only while a new item is entered
    QVERIFY(l->insertItem());
    QVERIFY(!l->itemCodeButtonClick("A")); // the highest code of "A" is "AX1"
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).caption, QStringLiteral("Sorry...."));
    QCOMPARE(user.requests().at(0).text, QStringLiteral("An alpha character does not allow arithmetic calculations."));
    // The trailing space is dropped from the prefix before the search.
    const auto typed = l->itemCodeButtonClick("AB ");
    QVERIFY(typed);
    QCOMPARE(typed->code, QStringLiteral("AB0006"));
    QVERIFY(typed->typed);
    QCOMPARE(l->value(KvelItm::Category1).toString(), QStringLiteral("AB"));
    // No item starts with CD and no such category is stored. The code starts at 0001, is already
    // in the record, and comes back with the typed flag off, unlike the one for AB.
    const auto stored = l->itemCodeButtonClick("CD");
    QVERIFY(stored && !stored->typed);
    QCOMPARE(stored->code, QStringLiteral("CD0001"));
    QCOMPARE(l->value(KvelItm::Code).toString(), QStringLiteral("CD0001"));
}

void TstItemFile::duplicateCopiesItsFields()
{
    // Every field the window edits, with a value differing from a new item's.
    QVariantMap source;
    const QStringList texts { "Description1", "Description2", "Remarks", "ItemUnit", "Location", "Category1",
        "Category2", "SubCategory", "Supplier", "Notes", "PicFileName" };
    // Each text is the start of its field name in capitals, as SUPPL for Supplier, so none is
    // empty as on a new item.
    for (const QString& field : texts)
        source.insert(field, field.left(5).toUpper());
    for (int n = 1; n <= 12; ++n)
        source.insert(KvelItm::AddDescription(n), QStringLiteral("Add %1").arg(n));
    for (const char* field : { "RegularPrice", "MSRPrice", "WholesalePrice", "SalePrice", "QtyPrice1", "QtyPrice2",
             "RecentCost" })
        source.insert(field, QVariant::fromValue(Currency::fromCents(1234)));
    for (const char* field : { "MinimumQty", "MaximumQty", "MinDiscount", "MaxDiscount", "QtyMinSell", "Quantity1",
             "Quantity2", "Weight", "PointRate" })
        source.insert(field, 7.0);
    for (const char* field : { "GSTTaxable", "PSTTaxable", "Commission", "Oversell", "PrintLabels" })
        source.insert(field, true);
    source.insert("SaleStart", QDate(2024, 3, 1));
    source.insert("SaleEnd", QDate(2024, 3, 9));
    // The source is a service, while the duplicate is expected to start as a product, type 0.
    source.insert("Type", 1);
    // A new item starts with these defaults. They are set apart from the source's values, or a
    // field filled from its default would look like a copied one.
    db.setDefaults({ { KvelDef::ItmGSTTaxable, false }, { KvelDef::ItmPSTTaxable, false },
        { KvelDef::ItmCommission, false }, { KvelDef::PrintItmLabels, false }, { KvelDef::MaxDiscount, 0.0 },
        { KvelDef::MinimumQty, 0.0 }, { KvelDef::MaximumQty, 0.0 }, { KvelDef::ItmPointRate, 0.0 } });
    addItem("SRC1", source);

    // SRC1 is the only item, so the file stands on it when opened and duplicate() takes it as the
    // source.
    auto l = logic();
    QVERIFY(l->duplicate());
    QVERIFY(l->entryMode());
    const QStringList copied { "GSTTaxable", "PSTTaxable", "Commission", "Description1", "Description2", "Remarks",
        "ItemUnit", "Location", "Category1", "Category2", "RegularPrice", "SalePrice", "QtyPrice1", "QtyPrice2",
        "MinimumQty", "MaximumQty", "MinDiscount", "MaxDiscount", "QtyMinSell", "Quantity1", "Quantity2" };
    // This checks both ways: a listed field must equal the source and any other must differ. A
    // field added to the source therefore fails here until it is put on the right side.
    for (auto it = source.begin(); it != source.end(); ++it) {
        const bool expectCopy = copied.contains(it.key()) || it.key().startsWith(u"AddDescription");
        QVERIFY2((l->value(it.key()) == it.value()) == expectCopy, qPrintable(it.key()));
    }
    // The key is left empty for the user, so a duplicate cannot be saved until it has a code of
    // its own.
    QCOMPARE(l->value(KvelItm::Code).toString(), QString());
    QCOMPARE(l->value(KvelItm::Type).toInt(), 0);
    QVERIFY(l->value(KvelItm::Active).toBool());

    // Without the add right the duplicate is refused like any new item.
    ItemUserRights noAdd = ItemUserRights::all();
    noAdd.itmAdd = false;
    auto reader = logic(4, noAdd);
    ScriptedDialogAnswerer user;
    // The refusal comes before a record is opened, so there is nothing to cancel afterwards.
    QVERIFY(!reader->duplicate());
    QVERIFY(!reader->isEditing());
    QCOMPARE(user.requests().at(0).text, QStringLiteral("You do NOT have permission to add an item."));
}

void TstItemFile::questionOnMoveNotOnPost()
{
    addItem("A100", { { KvelItm::Description1, "Old" } });
    addItem("A200");
    auto l = logic();
    ScriptedDialogAnswerer user;

    // Setting a field starts the edit by itself; the file stands on A100, the first code.
    l->setFieldValue(KvelItm::Description1, "Moved away");
    user.press(u'N');
    // No drops the change but does not hold the user back, so leaving still succeeds. Nothing is
    // written, tracked or refreshed.
    QVERIFY(l->leaveRecord());
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).caption, QStringLiteral("Confirmation"));
    QCOMPARE(user.requests().at(0).text, NotSaved);
    QVERIFY(!l->isEditing());
    QCOMPARE(item("A100", "\"Description1\""), QStringLiteral("Old"));
    QCOMPARE(trackerRows(402), 0);
    QCOMPARE(m_refreshes, 0);

    l->setFieldValue(KvelItm::Description1, "Posted");
    QCOMPARE(l->save(SaveOrigin::PostButton), SaveOutcome::Saved);
    l->setFieldValue(KvelItm::Description1, "Closed with Yes");
    // With this origin the user has already said Yes to the closing question, so the save does not
    // ask a second time and the request count stays at one.
    QCOMPARE(l->save(SaveOrigin::CloseQuestionYes), SaveOutcome::Saved);
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(item("A100", "\"Description1\", \"UserName\""), QStringLiteral("Closed with Yes|Clerk"));
    // One row for each of the two saves; the change dropped earlier left none.
    QCOMPARE(trackerRows(402), 2);

    l->setFieldValue(KvelItm::Description1, "Moved with Yes");
    user.press(u'Y');
    QVERIFY(l->leaveRecord());
    QCOMPARE(user.requests().size(), 2);
    QCOMPARE(item("A100", "\"Description1\""), QStringLiteral("Moved with Yes"));
}

void TstItemFile::refusedRights_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    QTest::newRow("add") << "add" << "You do NOT have permission to add an item.";
    QTest::newRow("modify") << "modify" << "You do NOT have permission to modify an item.";
    QTest::newRow("delete") << "delete" << "You do NOT have permission to delete.";
}

void TstItemFile::refusedRights()
{
    QFETCH(QString, action);
    QFETCH(QString, message);
    addItem("A100", { { KvelItm::Description1, "Kept" } });
    ItemUserRights rights = ItemUserRights::all();
    // Exactly one right is missing in each row, so the message can only come from that one.
    rights.itmAdd = action != "add";
    rights.itmModify = action != "modify";
    rights.itmDelete = action != "delete";
    auto l = logic(4, rights);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    if (action == "add") {
        QVERIFY(!l->insertItem());
    } else if (action == "modify") {
        l->setFieldValue(KvelItm::Description1, "Changed");
        // A missing right ends the edit as Discarded. Refused would keep the record open, as it
        // does for a value the user can still correct.
        QCOMPARE(l->save(SaveOrigin::PostButton), SaveOutcome::Discarded);
    } else {
        QVERIFY(!l->deleteItem());
    }
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).text, message);
    QVERIFY(!l->isEditing());
    QVERIFY(!l->mode().entry);
    QCOMPARE(state(), QStringLiteral("1|10000000|0"));
    QCOMPARE(item("A100", "\"Description1\""), QStringLiteral("Kept"));
}

void TstItemFile::refusedValuesKeepWhatWasTyped_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // thrown at once; empty: the save refuses
    QTest::addColumn<QString>("saveMessage");
    // Spaces alone count as no code, and this shows only when the item is saved.
    QTest::newRow("blank code") << "Code" << "   " << "" << "Item code can not blank";
    QTest::newRow("discount above 100")
        << "MaxDiscount" << "101" << "Value out of bounds;Max. Disc must be in between 0.00% and 100.00%." << "";
    QTest::newRow("negative discount")
        << "MinDiscount" << "-1" << "Value out of bounds;Min. Disc must be in between 0.00% and 100.00%." << "";
    QTest::newRow("text in a price") << "RegularPrice" << "abc" << "'abc' is not a valid currency value" << "";
    // The code is saved without itemCodeExit(), which would have jumped to the existing item, so
    // the duplicate is stopped by the table's key.
    QTest::newRow("duplicate key") << "Code" << "A100" << ""
                                   << "Key violation in table 'KvelItm', index 'By Item Code'.";
}

void TstItemFile::refusedValuesKeepWhatWasTyped()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, saveMessage);
    addItem("A100");
    auto l = logic();
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QVERIFY(l->insertItem());
    // The rows that try out the code itself get no valid one beforehand.
    if (field != "Code")
        l->setFieldValue(KvelItm::Code, "NEW1");
    l->setFieldValue(KvelItm::Description1, "Typed first");
    if (!message.isEmpty()) {
        const QVariant before = l->value(field);
        // A value that cannot be taken throws from setFieldValue(), before any save. QFAIL returns
        // from the test, so it is reached only when nothing was thrown.
        try {
            l->setFieldValue(field, typed);
            QFAIL("the value was taken");
        } catch (const Exception& e) {
            // The message separates its lines with a carriage return, which is written as a
            // semicolon in the data rows.
            QCOMPARE(QString(e.message()).replace(u'\r', u';'), message);
        }
        QCOMPARE(l->value(field), before);
        // The bad value never entered the record, so the entry can be saved at once without
        // correcting anything.
        QCOMPARE(l->save(SaveOrigin::PostButton), SaveOutcome::Saved);
        return;
    }
    l->setFieldValue(field, typed);
    QCOMPARE(l->save(SaveOrigin::PostButton), SaveOutcome::Refused);
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).caption, QStringLiteral("Error"));
    QCOMPARE(user.requests().at(0).text, saveMessage);
    // A refused save keeps the entry open with what was typed, so the user only has to change the
    // code.
    QVERIFY(l->entryMode());
    QVERIFY(l->mode().entry);
    QCOMPARE(l->value(KvelItm::Description1).toString(), QStringLiteral("Typed first"));
    QCOMPARE(state(), QStringLiteral("1|10000000|0"));
    l->setFieldValue(KvelItm::Code, "NEW2");
    QCOMPARE(l->save(SaveOrigin::PostButton), SaveOutcome::Saved);
    // The item gets the first number after the counter, so the refused attempt did not use one up.
    QCOMPARE(item("NEW2", "\"Barcode\", \"Description1\""), QStringLiteral("10000001|Typed first"));
}

void TstItemFile::failedSaveRollsBack_data()
{
    QTest::addColumn<bool>("newItem");
    QTest::addColumn<QString>("failingTable");
    QTest::newRow("new item, tracker refused") << true << KvelTrk::TableName;
    QTest::newRow("new item, item refused") << true << KvelItm::TableName;
    // There is no row for a changed item with the item table failing, because the trigger acts on
    // inserts only and a change is an update.
    QTest::newRow("changed item, tracker refused") << false << KvelTrk::TableName;
}

void TstItemFile::failedSaveRollsBack()
{
    QFETCH(bool, newItem);
    QFETCH(QString, failingTable);
    addItem("A100", { { KvelItm::Description1, "Stored" } });
    // The item has to be stored before this call, since the trigger would refuse the helper's
    // insert as well.
    db.failInserts(failingTable.toLatin1().constData());
    auto l = logic();
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    if (newItem) {
        QVERIFY(l->insertItem());
        l->setFieldValue(KvelItm::Code, "NEW1");
    }
    l->setFieldValue(KvelItm::Description1, "Typed");

    QCOMPARE(l->save(SaveOrigin::PostButton), SaveOutcome::Refused);
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).caption, QStringLiteral("Error"));
    // The record stays in the edit it was in, a new item as an entry and a changed one as an edit,
    // and the window is not refreshed.
    QVERIFY(l->isEditing());
    QCOMPARE(l->entryMode(), newItem);
    QCOMPARE(l->mode().entry, newItem);
    QCOMPARE(l->value(KvelItm::Description1).toString(), QStringLiteral("Typed"));
    QCOMPARE(m_refreshes, 0);
    // Item, counter and tracker row are written together or not at all: after the failure none of
    // the three has moved.
    QCOMPARE(state(), QStringLiteral("1|10000000|0"));
    // Nothing follows the '|' because the stored item never had a user name, and the failed save
    // left none.
    QCOMPARE(item("A100", "\"Description1\", \"UserName\""), QStringLiteral("Stored|"));

    // Once the cause is gone the same edit saves, with the number the failed save gave back.
    db.stopFailing(failingTable.toLatin1().constData());
    QCOMPARE(l->save(SaveOrigin::PostButton), SaveOutcome::Saved);
    // The changed item gets a number as well, because it was stored without a barcode.
    QCOMPARE(item(newItem ? "NEW1" : "A100", "\"Description1\", \"Barcode\""), QStringLiteral("Typed|10000001"));
}

void TstItemFile::refusedSaveLeavesNoConfirmation()
{
    addItem("A100");
    auto l = logic();
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QVERIFY(l->insertItem());
    // Both flags hold for one save only. If a refused save left them set, the next change would go
    // through without its question.
    SaveConfirmed = true;
    AutoPosting = true;
    QCOMPARE(l->save(SaveOrigin::Move), SaveOutcome::Refused); // blank code
    QVERIFY(!SaveConfirmed);
    QVERIFY(!AutoPosting);
    // This drops the blank new item, so the next change is made to A100 again.
    l->cancelRecord();

    // The next change of an existing item is asked about again.
    l->setFieldValue(KvelItm::Description1, "Changed");
    user.press(u'N');
    QCOMPARE(l->save(SaveOrigin::Move), SaveOutcome::Discarded);
    // The first request was the error about the blank code, so the question is the last one.
    QCOMPARE(user.requests().last().text, NotSaved);
}

void TstItemFile::autoPostingSkipsRightAndTracker()
{
    addItem("A100");
    ItemUserRights rights = ItemUserRights::all();
    rights.itmModify = false;
    auto l = logic(4, rights);
    ScriptedDialogAnswerer user;
    l->setFieldValue(KvelItm::Description1, "Posted by code");
    // With both flags set, a save caused by a move asks nothing, passes despite the missing right
    // to modify, and writes no tracker row.
    SaveConfirmed = true;
    AutoPosting = true;
    QCOMPARE(l->save(SaveOrigin::Move), SaveOutcome::Saved);
    QCOMPARE(user.requests().size(), 0);
    QVERIFY(!SaveConfirmed && !AutoPosting);
    // The tracker count is joined to the description within the query, so both come from the same
    // reading.
    QCOMPARE(item("A100", "\"Description1\" || '|' || (SELECT COUNT(*) FROM " + db.from(KvelTrk::TableName) + ")"),
        QStringLiteral("Posted by code|0"));
}

void TstItemFile::secondWorkstationSavedFirst_data()
{
    QTest::addColumn<QChar>("answer");
    QTest::addColumn<QString>("stored");
    QTest::newRow("No keeps editing") << QChar(u'N') << "Theirs|Theirs too|Other";
    // Only the field changed here is written over: Description2 keeps the other workstation's
    // text, while the user name becomes that of the last save.
    QTest::newRow("Yes writes over") << QChar(u'Y') << "Mine|Theirs too|Clerk";
}

void TstItemFile::secondWorkstationSavedFirst()
{
    QFETCH(QChar, answer);
    QFETCH(QString, stored);
    // The item has a barcode already, since a save gives a number to an item without one and would
    // bring the counter into this case.
    addItem("A100", { { KvelItm::Description1, "Original" }, { KvelItm::Barcode, "10000009" },
                        { KvelItm::BarcodeVal, 10000009.0 } });
    auto mine = logic();
    // The edit begins before the other save, so this side still holds the values read earlier.
    mine->setFieldValue(KvelItm::Description1, "Mine");

    // The other workstation: a connection of its own, saving the same item meanwhile.
    TData other;
    other.connect(db.fixture().spec());
    // The log-in steps of ItemDatabase::create() are not run for this connection, so the two
    // tables are opened by hand.
    other.DefFile->open();
    other.UsrFile->open();
    {
        ItemFileLogic theirs(other, { .variant = 4, .rights = ItemUserRights::all(), .userName = "Other" });
        theirs.open();
        theirs.setFieldValue(KvelItm::Description1, "Theirs");
        theirs.setFieldValue(KvelItm::Description2, "Theirs too");
        QCOMPARE(theirs.save(SaveOrigin::PostButton), SaveOutcome::Saved);
    }

    ScriptedDialogAnswerer user;
    user.press(answer);
    const SaveOutcome result = mine->save(SaveOrigin::PostButton);
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).caption, QStringLiteral("Warning"));
    QCOMPARE(user.requests().at(0).dlgType, QStringLiteral("?"));
    // The time in the middle varies, so only the text before and after it is compared.
    QVERIFY2(user.requests().at(0).text.startsWith("Other saved this record at "), qPrintable(user.requests().at(0).text));
    QVERIFY(user.requests().at(0).text.endsWith(" while you were changing it.;Do you wish to save your changes over it?"));
    QCOMPARE(item("A100", "\"Description1\", \"Description2\", \"UserName\""), stored);
    // No counts as Refused and not Discarded: the other save stands, and the typed text stays open
    // for another attempt.
    if (answer == u'N') {
        QCOMPARE(result, SaveOutcome::Refused);
        QVERIFY(mine->isEditing());
        QCOMPARE(mine->value(KvelItm::Description1).toString(), QStringLiteral("Mine"));
    } else {
        QCOMPARE(result, SaveOutcome::Saved);
        QVERIFY(!mine->isEditing());
    }
}

void TstItemFile::deleteBlanksTransactions_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("deleted");
    // Variant 4 deletes without a question even though transactions and an order line exist.
    QTest::newRow("labels variant asks nothing") << 4 << "" << 0 << true;
    QTest::newRow("full variant, Yes to both") << 1 << "YY" << 2 << true;
    // The first No ends the delete, so the orders are not asked about.
    QTest::newRow("full variant, No to the transactions") << 1 << "N" << 1 << false;
    QTest::newRow("full variant, No to the orders") << 1 << "YN" << 2 << false;
}

void TstItemFile::deleteBlanksTransactions()
{
    QFETCH(int, variant);
    QFETCH(QString, answers);
    QFETCH(int, questions);
    QFETCH(bool, deleted);
    addItem("A100");
    // The same code in store 2 is another item, which has to keep its row and its transaction.
    addItem("A100", { { KvelItm::StoreNo, 2 } });
    addItem("B200");
    for (const auto& [code, store] : { std::pair { "A100", 0 }, std::pair { "A100", 0 }, std::pair { "A100", 2 },
             std::pair { "B200", 0 } })
        db.add(KvelItr::TableName, { { KvelItr::Code, code }, { KvelItr::StoreNo, store }, { KvelItr::Type, 1 } });
    // This outstanding order line is the cause of the second question in the full variant.
    db.add(KvelPod::TableName, { { KvelPod::ItemCode, "A100" }, { KvelPod::StoreNo, 0 } });
    auto l = logic(variant);
    // The store has to be given, because the code alone fits two items.
    QVERIFY(l->locateItem("A100", 0));
    ScriptedDialogAnswerer user;
    for (QChar a : answers)
        user.press(a);

    QCOMPARE(l->deleteItem(), deleted);
    // If there is one question too many, its text becomes the failure message; value() gives an
    // empty request when there is none.
    QVERIFY2(user.requests().size() == questions, qPrintable(user.requests().value(questions).text));
    if (questions > 0)
        QCOMPARE(user.requests().at(0).text,
            QStringLiteral("Item has transactions.;KVEL recommends you to deactivate the item instead of deleting.;"
                           "Do you still wish to delete the item?"));
    if (questions > 1)
        QVERIFY(user.requests().at(1).text.startsWith("Item has outstanding purchase orders.;"));
    const QString transactions = QStringLiteral("SELECT \"Code\", \"StoreNo\" FROM %1 ORDER BY \"Code\", \"StoreNo\"")
                                     .arg(db.from(KvelItr::TableName));
    if (!deleted) {
        // A No at either question leaves things untouched, including what an earlier Yes had
        // allowed.
        QCOMPARE(db.client(transactions), (QStringList { "A100|0", "A100|0", "A100|2", "B200|0" }));
        QCOMPARE(item("A100", "COUNT(*)"), "2");
        return;
    }
    // The transactions of the deleted item are kept with their code blanked, and blank codes sort
    // first. Store 2 and B200 are unchanged.
    QCOMPARE(db.client(transactions), (QStringList { "|0", "|0", "A100|2", "B200|0" }));
    QCOMPARE(db.client(QStringLiteral("SELECT \"Code\", \"StoreNo\" FROM %1 ORDER BY \"Code\", \"StoreNo\"")
                           .arg(db.from(KvelItm::TableName))),
        (QStringList { "A100|2", "B200|0" }));
    QCOMPARE(db.one(QStringLiteral("SELECT \"Reference\" FROM %1 WHERE \"Code\" = 403").arg(db.from(KvelTrk::TableName))),
        "A100");
    QCOMPARE(m_refreshes, 1);
}

void TstItemFile::failedDeleteKeepsItem()
{
    addItem("A100");
    db.add(KvelItr::TableName, { { KvelItr::Code, "A100" }, { KvelItr::Type, 1 } });
    // The delete also writes a tracker row, so refusing that insert makes it fail partway.
    db.failInserts(KvelTrk::TableName);
    auto l = logic();
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QVERIFY(!l->deleteItem());
    QCOMPARE(user.requests().size(), 1);
    // The beginning of the message is the engine's own error, so only the fixed ending is
    // compared.
    QVERIFY(user.requests().at(0).text.endsWith(";Request is not processed."));
    QCOMPARE(item("A100", "COUNT(*)"), "1");
    // The blanked code is rolled back along with the item, so the transaction still belongs to
    // A100.
    QCOMPARE(db.one(QStringLiteral("SELECT \"Code\" FROM %1").arg(db.from(KvelItr::TableName))), "A100");
    QCOMPARE(l->value(KvelItm::Code).toString(), QStringLiteral("A100"));
    QCOMPARE(m_refreshes, 0);
}

void TstItemFile::deleteItemWithEmptyCode_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("answers");
    QTest::newRow("labels variant") << 4 << "";
    // One answer is enough, since no purchase order line is stored and the second question does
    // not come up.
    QTest::newRow("full variant, Yes to the transactions") << 1 << "Y";
}

// An item stored without a code: its transactions cannot be told from the ones already cleared, so the
// delete leaves every transaction as it is and ends.
void TstItemFile::deleteItemWithEmptyCode()
{
    QFETCH(int, variant);
    QFETCH(QString, answers);
    addItem("");
    addItem("B200");
    // The empty code stands in two stores, so a change to either row would show in the list read
    // back.
    for (const auto& [code, store] : { std::pair { "", 0 }, std::pair { "", 2 }, std::pair { "B200", 0 } })
        db.add(KvelItr::TableName, { { KvelItr::Code, code }, { KvelItr::StoreNo, store }, { KvelItr::Type, 1 } });
    auto l = logic(variant);
    QVERIFY(l->locateItem("", 0));
    ScriptedDialogAnswerer user;
    for (QChar a : answers)
        user.press(a);

    QVERIFY(l->deleteItem());
    QCOMPARE(user.unexpected(), 0);
    QCOMPARE(db.client(QStringLiteral("SELECT \"Code\", \"StoreNo\" FROM %1 ORDER BY \"Code\", \"StoreNo\"")
                           .arg(db.from(KvelItr::TableName))),
        (QStringList { "|0", "|2", "B200|0" }));
    QCOMPARE(db.client(QStringLiteral("SELECT \"Code\" FROM %1 ORDER BY \"Code\"").arg(db.from(KvelItm::TableName))),
        QStringList { "B200" });
    QCOMPARE(m_refreshes, 1);
}

void TstItemFile::enterPurchaseAfterNewProduct_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("enterPurchase");
    QTest::newRow("labels variant, new product") << 4 << 0 << false << false;
    QTest::newRow("full variant, new product") << 1 << 0 << false << true;
    // A service has no stock to buy in, so no purchase entry is asked for.
    QTest::newRow("full variant, new service") << 1 << 1 << false << false;
    QTest::newRow("full variant, changed product") << 1 << 0 << true << false;
}

void TstItemFile::enterPurchaseAfterNewProduct()
{
    QFETCH(int, variant);
    QFETCH(int, type);
    QFETCH(bool, existing);
    QFETCH(bool, enterPurchase);
    addItem("A100");
    auto l = logic(variant);
    // The spy has to be connected before the save, because the signal is sent while saving.
    QSignalSpy entries(l.get(), &ItemFileLogic::enterPurchaseRequested);
    if (!existing) {
        QVERIFY(l->insertItem());
        l->setFieldValue(KvelItm::Code, "NEW1");
    }
    // The existing item is a product already, but setting its type still opens an edit, so there
    // is something to save.
    l->setFieldValue(KvelItm::Type, type);
    QCOMPARE(l->save(SaveOrigin::PostButton), SaveOutcome::Saved);
    QCOMPARE(entries.size(), enterPurchase ? 1 : 0);
}

void TstItemFile::labelQueued()
{
    // A store other than 0 shows that the queue takes the store from the item.
    addItem("A100", { { KvelItm::StoreNo, 3 } });
    auto l = logic();
    Table& queue = *db.data->LblTmp;
    queue.open();
    // clean() does not cover the label queue, so it is emptied before use and again at the end.
    queue.emptyTable();
    l->queueLabel(queue);
    QCOMPARE(queue.recordCount(), qint64(1));
    queue.first();
    QCOMPARE(queue.value("Code").toString(), QStringLiteral("A100"));
    QCOMPARE(queue.value("Storno").toInt(), 3);
    queue.emptyTable();
    queue.close();
}

void TstItemFile::filterAndStatus()
{
    addItem("A100", { { KvelItm::Active, false } });
    addItem("B200");
    auto l = logic();
    QCOMPARE(l->filterStatusText(), QStringLiteral("All Items"));
    QCOMPARE(l->sortStatusText({}), QStringLiteral("Sort Order: By Item Code"));
    QCOMPARE(l->sortStatusText("Description #1"), QStringLiteral("Sort Order: Description #1"));
    // The position is set before the filter goes on, to show that an item still visible keeps its
    // place.
    QVERIFY(l->locateItem("B200"));
    l->setFilterOn(true);
    QCOMPARE(l->filterStatusText(), QStringLiteral("Active Items only"));
    // A100 is inactive and falls out, which leaves one of the two items.
    QCOMPARE(l->itmFile().recordCount(), qint64(1));
    QCOMPARE(l->value(KvelItm::Code).toString(), QStringLiteral("B200"));
    l->selectIndex(ItemFileLogic::IndexForColumn("Description1"));
    QCOMPARE(l->itmFile().indexName(), QStringLiteral("By Item Description"));
    QCOMPARE(ItemFileLogic::IndexForColumn("Barcode"), QStringLiteral("By Barcode"));
    QCOMPARE(ItemFileLogic::IndexForColumn("Code"), QStringLiteral("By Item Code"));
    // A column without an index gives an empty name, which tells the caller that it cannot be
    // sorted by one.
    QCOMPARE(ItemFileLogic::IndexForColumn("SalePrice"), QString());
}

void TstItemFile::details()
{
    // Raw amounts count ten-thousandths, so 33333 is 3.3333 and 100000 is 10.
    const auto money = [](qint64 raw) { return QVariant::fromValue(Currency::fromRaw(raw)); };
    addItem("A100",
        { { KvelItm::RegularPrice, money(100000) }, { KvelItm::MSRPrice, money(120000) },
            { KvelItm::WholesalePrice, money(80000) }, { KvelItm::LastQty(1), 2.0 }, { KvelItm::LastCost(1), money(33333) },
            { KvelItm::LastQty(2), 1.5 }, { KvelItm::LastCost(2), money(100000) }, { KvelItm::TotalQtySold, 4.0 },
            { KvelItm::TotalAvgPrice, money(100000) }, { KvelItm::TotalAvgCost, money(60000) } });
    // So small a quantity counts as nothing sold. Dividing by it would give an average price of
    // 200000.
    addItem("B200", { { KvelItm::TotalQtySold, 0.00005 }, { KvelItm::TotalAvgPrice, money(100000) } });
    // Level 1 makes the MSRPrice, 12.0000, the retail price of the details.
    db.setDefaults({ { KvelDef::RetailPrice, 1 } });
    auto l = logic();
    const ItemDetails d = l->details();
    QCOMPARE(d.retailPrice, Currency::fromRaw(120000));
    // 2 x 3.3333 = 6.6666 for the first slot and 1.5 x 10 = 15 for the second, together 21.6666.
    QCOMPARE(d.slotTotals[0], Currency::fromRaw(66666));
    QCOMPARE(d.slotTotals[1], Currency::fromRaw(150000));
    QCOMPARE(d.totalCost, Currency::fromRaw(216666));
    QCOMPARE(d.totalQuantity, 3.5);
    // The quantities are rounded to whole numbers for this average, 1.5 becoming 2. The unrounded
    // 21.6666 / 3.5 would give about 6.19 instead.
    QCOMPARE(d.averageCost, Currency::fromRaw(66666)); // (2 x 3.3333 + 2 x 10) / 4, halves to even
    // The sales totals are divided by the four sold: 10 / 4 = 2.5 for the price and 6 / 4 = 1.5
    // for the cost.
    QCOMPARE(d.averagePrice, Currency::fromRaw(25000));
    QCOMPARE(d.averageSaleCost, Currency::fromRaw(15000));
    QVERIFY(l->locateItem("B200"));
    QCOMPARE(l->details().averagePrice, Currency());
}

QTEST_GUILESS_MAIN(TstItemFile)
#include "tst_itemfile.moc"
