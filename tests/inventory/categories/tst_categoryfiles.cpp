// The category and description files on SQLite or, built as tst_categoryfiles_pg, on the PostgreSQL test
// cluster: refused rights, the save question by origin, empty and existing keys, the lines copied from a
// category, the tracker rows, and the rows left behind read with the engine's own client.
#include "CategoryFixture.h"
#include "SubCategoryList.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Fixture = CategoryFixture;

// Picks which of the two file classes a data row exercises. The tests hold either one through a
// CategoryFileBase pointer, so one body covers both.
enum class Window { Category, Description };
enum class Action { Add, Modify, Delete };

} // namespace

// Lets the two enums travel through addColumn and QFETCH, which store values by metatype. The
// macro has to stand at global scope, so it sits outside the unnamed namespace.
Q_DECLARE_METATYPE(Window)
Q_DECLARE_METATYPE(Action)

class TstCategoryFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void refusedRights_data();
    void refusedRights();
    void saveQuestionByOrigin_data();
    void saveQuestionByOrigin();
    void emptyKeys_data();
    void emptyKeys();
    void existingKeys();
    void categoryChangeCopiesBothLines();
    void trackerRows_data();
    void trackerRows();
    void storedRows();
    void categoryUsedByItemsDeletes();
    void headerIndexes();
    void subCategoryCodes_data();
    void subCategoryCodes();
};

void TstCategoryFiles::init()
{
    // A macro rather than a function because QSKIP returns from the function it is written in.
    // Skipping from init() makes Qt Test skip the test function about to run.
    SKIP_WITHOUT_TEST_ENGINE();
}

void TstCategoryFiles::refusedRights_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("message");
    QTest::newRow("category, add") << Window::Category << Action::Add << "You do NOT have permission to add a category.";
    QTest::newRow("description, add") << Window::Description << Action::Add << "You do NOT have permission to add a category.";
    QTest::newRow("category, modify") << Window::Category << Action::Modify << "You do NOT have permission to modify.";
    QTest::newRow("description, modify") << Window::Description << Action::Modify << "You do NOT have permission to modify.";
    QTest::newRow("category, delete") << Window::Category << Action::Delete << "You do NOT have permission to delete.";
    QTest::newRow("description, delete") << Window::Description << Action::Delete << "You do NOT have permission to delete.";
}

void TstCategoryFiles::refusedRights()
{
    QFETCH(Window, window);
    QFETCH(Action, action);
    QFETCH(QString, message);
    // The conditional below yields the bool member itself, so the assignment clears one right:
    // Action::Delete clears rights.remove. The rest stay granted, so a refusal can come from the
    // right under test alone.
    CategoryRights rights {true, true, true, true};
    (action == Action::Add ? rights.add : action == Action::Modify ? rights.modify : rights.remove) = false;
    // Tracking is on, otherwise the empty tracker expected at the end would prove nothing.
    Fixture f(true, rights);
    const QStringList before = f.categories() + f.descriptions();
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    std::unique_ptr<CategoryFileBase> file;
    if (window == Window::Category)
        file = f.make<CategoryFile>();
    else
        file = f.make<DescriptionFile>();
    // A refusal shows in two ways. Adding and deleting throw EAbort, while a refused modification
    // returns normally from postRecord() and drops the edit.
    switch (action) {
    case Action::Add:
        QVERIFY_THROWS_EXCEPTION(EAbort, file->insertRecord());
        QVERIFY(!file->entryMode());
        break;
    case Action::Modify:
        // The column is called Description1 in both tables, so the KvelCat constant serves the
        // description file as well.
        file->editor().setValue(KvelCat::Description1, "Changed");
        file->postRecord();
        QVERIFY(!file->isEditing());
        break;
    case Action::Delete:
        QVERIFY_THROWS_EXCEPTION(EAbort, file->deleteRecord());
        break;
    }
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests()[0].text, message);
    QCOMPARE(f.categories() + f.descriptions(), before);
    QCOMPARE(f.trackerRows(), QStringList {});
    QCOMPARE(f.refreshes, 0);
}

void TstCategoryFiles::saveQuestionByOrigin_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<bool>("byMove");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("stored");
    // Makes six rows, three for each window. An empty answer means that no question is expected,
    // as the post button saves without asking; only leaving the record by a move asks.
    for (Window w : {Window::Category, Window::Description}) {
        const char* name = w == Window::Category ? "category" : "description";
        QTest::addRow("%s, post button", name) << w << false << "" << true;
        QTest::addRow("%s, move, yes", name) << w << true << "Y" << true;
        QTest::addRow("%s, move, no", name) << w << true << "N" << false;
    }
}

void TstCategoryFiles::saveQuestionByOrigin()
{
    QFETCH(Window, window);
    QFETCH(bool, byMove);
    QFETCH(QString, answer);
    QFETCH(bool, stored);
    Fixture f;
    ScriptedDialogAnswerer user;
    // The answer is scripted before the action that raises the question. The guard also matters
    // because at(0) is not valid on an empty string.
    if (!answer.isEmpty())
        user.press(answer.at(0));
    std::unique_ptr<CategoryFileBase> file;
    if (window == Window::Category)
        file = f.make<CategoryFile>();
    else
        file = f.make<DescriptionFile>();
    file->table().last(); // TOY, or the only description
    file->editor().setValue(KvelCat::Description1, "Edited");
    // first() leaves the edited record. The description file holds a single row, so there is no
    // other record to reach, yet the question is still expected.
    if (byMove)
        file->first();
    else
        file->postRecord();
    QCOMPARE(user.requests().size(), answer.isEmpty() ? 0 : 1);
    if (!answer.isEmpty())
        QCOMPARE(user.requests()[0].lines(), (QStringList {"Record is not saved.", "Do you wish to save?"}));
    const QStringList rows = window == Window::Category ? f.categories() : f.descriptions();
    // The query helper joins columns with '|', so this matches Description1 as a whole value, as
    // in "BEV|JUICE|Edited|". rows.last() is the edited row because the query sorts by key and TOY
    // comes after BEV.
    QCOMPARE(rows.last().contains(QStringLiteral("|Edited|")), stored);
    // The refresh notifier fires once for a stored record and not at all when the answer was no.
    QCOMPARE(f.refreshes, stored ? 1 : 0);
    // Holds for both answers: yes posts the edit and no discards it, so neither leaves the record
    // open.
    QVERIFY(!file->isEditing());
    if (byMove && window == Window::Category)
        QCOMPARE(file->table().value(KvelCat::Code).toString(), QStringLiteral("BEV")); // the move went ahead
}

void TstCategoryFiles::emptyKeys_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("category code") << Window::Category << "" << "Category Code cannot be empty." << "Code";
    // Three spaces must be refused just like an empty code.
    QTest::newRow("blank category code") << Window::Category << "   " << "Category Code cannot be empty." << "Code";
    QTest::newRow("description without category") << Window::Description << "" << "Category Code cannot be empty." << "Category";
    // The category is checked first. With "" both keys are empty and the category message wins;
    // with "TOY" that check passes and the missing sub-category is reported.
    QTest::newRow("description without sub-category") << Window::Description << "TOY" << "Sub-category cannot be empty." << "SubCategory";
}

void TstCategoryFiles::emptyKeys()
{
    QFETCH(Window, window);
    QFETCH(QString, category);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    Fixture f;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    std::unique_ptr<CategoryFileBase> file;
    if (window == Window::Category)
        file = f.make<CategoryFile>();
    else
        file = f.make<DescriptionFile>();
    // The spy has to be connected before the save, since it records only signals emitted after its
    // creation.
    QSignalSpy focused(file.get(), &MasterFile::focusRequested);
    file->insertRecord();
    file->editor().setValue(window == Window::Category ? KvelCat::Code : KvelDes::Category, category);
    // Some other input is needed to show below that a refused save keeps what was typed.
    file->editor().setValue(KvelCat::Description1, "Typed");
    QVERIFY_THROWS_EXCEPTION(EAbort, file->postRecord());
    QCOMPARE(user.requests().last().caption, QStringLiteral("Error"));
    QCOMPARE(user.requests().last().text, message);
    // The argument of the latest focusRequested signal is the name of the field at fault, so the
    // expected focus is a column name and not a caption.
    QCOMPARE(focused.last().at(0).toString(), focus);
    QVERIFY(file->entryMode());
    QCOMPARE(file->editor().text(KvelCat::Description1), QStringLiteral("Typed"));
    QCOMPARE(f.trackerRows(), QStringList {});
}

void TstCategoryFiles::existingKeys()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // Category: the code editor left with a stored code.
    auto cats = f.make<CategoryFile>();
    cats->insertRecord();
    cats->editor().setValue(KvelCat::Code, "toy");
    // The jump gives up the new entry and moves the cursor to the stored TOY record. It returns
    // true when such a record was found.
    QVERIFY(cats->jumpToExistingKey({"TOY"}));
    QVERIFY(!cats->entryMode());
    QCOMPARE(cats->CatFile().value(KvelCat::Code).toString(), QStringLiteral("TOY"));
    // ... and a stored code reaching the save another way: refused, still entering.
    cats->insertRecord();
    // Set through the editor without the jump, so the check inside postRecord() has to catch it.
    // The message says BEV for a typed "bev", so the code is upper-cased before the lookup.
    cats->editor().setValue(KvelCat::Code, "bev");
    QVERIFY_THROWS_EXCEPTION(EAbort, cats->postRecord());
    QCOMPARE(user.requests().last().text, QStringLiteral("Category BEV already exists."));
    QVERIFY(cats->entryMode());
    cats->cancelRecord();

    // Description: the pair typed, the sub-category editor left.
    auto des = f.make<DescriptionFile>();
    des->insertRecord();
    des->editor().setValue(KvelDes::Category, "BEV");
    des->editor().setValue(KvelDes::SubCategory, "juice");
    // True means that the typed pair exists and the file has moved to it. "juice" finds the stored
    // JUICE, so the case typed does not matter.
    QVERIFY(des->SubCategoryExit());
    QVERIFY(!des->entryMode());
    QCOMPARE(des->DesFile().value(KvelDes::SubCategory).toString(), QStringLiteral("JUICE"));
    // The category chosen after the sub-category was typed.
    des->insertRecord();
    des->editor().setValue(KvelDes::SubCategory, "JUICE");
    // The same jump with the keys in the other order: the sub-category is already typed, and the
    // category passed here completes the pair BEV/JUICE.
    QVERIFY(des->CategoryChange("BEV"));
    QVERIFY(!des->entryMode());
    // A pair that reaches the save: a clear message, no key error of the database.
    des->insertRecord();
    // Both keys go straight into the editor and neither SubCategoryExit() nor CategoryChange()
    // runs, which leaves the check at the save as the one that must refuse the pair.
    des->editor().setValue(KvelDes::Category, "BEV");
    des->editor().setValue(KvelDes::SubCategory, "JUICE");
    QVERIFY_THROWS_EXCEPTION(EAbort, des->postRecord());
    QCOMPARE(user.requests().last().text, QStringLiteral("Sub-category JUICE of category BEV already exists."));
    QVERIFY(des->entryMode());
    QCOMPARE(f.descriptions().size(), 1);
}

void TstCategoryFiles::categoryChangeCopiesBothLines()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    auto des = f.make<DescriptionFile>();
    QCOMPARE(des->categoryCodes(), (QStringList {"BEV", "TOY"}));
    // The captions come from the defaults record, where the fixture fills the first and the
    // twelfth; the test checks both ends of the list.
    QCOMPARE(des->additionalCaptions().first(), QStringLiteral("Colour"));
    QCOMPARE(des->additionalCaptions().last(), QStringLiteral("Size"));
    QVERIFY(!des->CategoryChange("BEV")); // browsing: nothing copied
    QVERIFY(!des->isEditing());
    des->insertRecord();
    // False again, though here the lines are copied: the result tells whether an existing pair was
    // jumped to. No sub-category is typed yet, so there is no pair to find.
    QVERIFY(!des->CategoryChange("BEV"));
    QCOMPARE(des->editor().text(KvelDes::Description1), QStringLiteral("Beverages"));
    QCOMPARE(des->editor().text(KvelDes::Description2), QStringLiteral("Cold and hot"));
    des->editor().setValue(KvelDes::SubCategory, "soda");
    des->postRecord();
    // The old row must keep its own text. Its last column is empty because the fixture wrote it
    // directly to the table, while the new row carries the user name stamped by the file.
    QCOMPARE(f.descriptions().first(), QStringLiteral("BEV|JUICE|Juices||"));
    QCOMPARE(f.descriptions().last(), QStringLiteral("BEV|SODA|Beverages|Cold and hot|ADMIN"));
    QCOMPARE(user.requests().size(), 0);
}

void TstCategoryFiles::trackerRows_data()
{
    QTest::addColumn<bool>("tracking");
    QTest::newRow("tracker on") << true;
    QTest::newRow("tracker off") << false;
}

void TstCategoryFiles::trackerRows()
{
    QFETCH(bool, tracking);
    Fixture f(tracking);
    ScriptedDialogAnswerer user;
    auto cats = f.make<CategoryFile>();
    cats->insertRecord();
    cats->editor().setValue(KvelCat::Code, "hw");
    cats->postRecord();
    // Setting a value after the post opens the same record again, so the next post counts as a
    // modification and not as a second addition.
    cats->editor().setValue(KvelCat::Description1, "Hardware");
    cats->postRecord();
    cats->deleteRecord();
    auto des = f.make<DescriptionFile>();
    des->insertRecord();
    des->editor().setValue(KvelDes::Category, "TOY");
    des->editor().setValue(KvelDes::SubCategory, "CARS");
    des->postRecord();
    des->editor().setValue(KvelDes::Description2, "Die-cast");
    des->postRecord();
    des->deleteRecord();
    // Saves by code that posts by itself are tracked; its deletes are not.
    des->table().first();
    // CARS has been deleted, so first() lands on BEV/JUICE, the one description left. That is why
    // the last tracker row refers to BEV.
    des->editor().setValue(KvelDes::Description2, "Auto");
    SaveConfirmed = AutoPosting = true;
    des->save(SaveOrigin::Program);
    // Set again just before the delete, so that the step does not depend on what save() leaves in
    // the flag.
    AutoPosting = true;
    des->deleteRecord();
    // These flags are not members of the fixture and outlive it. The constructor of the next
    // CategoryFixture clears both.
    AutoPosting = false;
    // Description rows carry the category as their reference, so TOY appears and CARS does not.
    // Seven rows come from eight operations because the last delete leaves none.
    const QStringList expected = tracking ? QStringList {
        "404|HW|Category is added.", "405|HW|Category is modified.", "406|HW|Category is deleted.",
        "407|TOY|Description is added.", "408|TOY|Description is modified.", "409|TOY|Description is deleted.",
        "408|BEV|Description is modified."} : QStringList {};
    QCOMPARE(f.trackerRows(), expected);
    // Three operations on categories, three on descriptions, then the program's save and delete
    // make 8. The count is the same with the tracker off, so refreshing does not depend on
    // tracking.
    QCOMPARE(f.refreshes, 8);
}

void TstCategoryFiles::storedRows()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    auto cats = f.make<CategoryFile>();
    cats->insertRecord();
    // The spaces and lower case are deliberate: the stored code must be SNK, trimmed and
    // upper-cased.
    cats->editor().setValue(KvelCat::Code, " snk ");
    cats->editor().setValue(KvelCat::Description1, "Snacks");
    cats->postRecord();
    QCOMPARE(f.categories(), (QStringList {"BEV|Beverages|Cold and hot|", "SNK|Snacks||ADMIN", "TOY|Toys||"}));
    const QString stamped = f.base.value(QStringLiteral("SELECT \"DateModified\" FROM \"KvelCat\" WHERE \"Code\" = 'SNK'"));
    // The engine's text may have a space between date and time and a fraction at the end. The
    // first 19 characters hold the date (10), the separator (1) and the time (8); the 'T' makes
    // them ISO format.
    const QDateTime when = QDateTime::fromString(stamped.left(19).replace(u' ', u'T'), Qt::ISODate);
    // isValid() is needed because secsTo() returns 0 for an invalid time, which would pass the
    // limit. The two minutes leave room for a slow run.
    QVERIFY2(when.isValid() && qAbs(when.secsTo(QDateTime::currentDateTime())) < 120, qPrintable(stamped));
}

void TstCategoryFiles::categoryUsedByItemsDeletes()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    auto items = OpenTestTable(*f.base.db, KvelItm::TableName);
    AddTestRow(*items, {{KvelItm::Code, "BEV001"}, {KvelItm::Category1, "BEV"}});
    auto cats = f.make<CategoryFile>();
    // deleteRecord() works on the current record, so the cursor has to be on BEV first.
    QVERIFY(cats->CatFile().findKey({"BEV"}));
    cats->deleteRecord();
    QCOMPARE(f.categories(), QStringList {"TOY|Toys||"});
    // The item keeps its category code after the category is gone: the delete neither cascades nor
    // clears the reference, and it asks nothing.
    QCOMPARE(f.base.value(QStringLiteral("SELECT \"Category1\" FROM \"KvelItm\"")), QStringLiteral("BEV"));
    QCOMPARE(user.requests().size(), 0);
}

void TstCategoryFiles::headerIndexes()
{
    QCOMPARE(CategoryFile::indexForColumn("Code"), QStringLiteral("By Category Code"));
    QCOMPARE(CategoryFile::indexForColumn("Description1"), QStringLiteral("By Category Description"));
    // An empty name means that the column has no index to sort by.
    QCOMPARE(CategoryFile::indexForColumn("Description2"), QString());
    QCOMPARE(DescriptionFile::indexForColumn("Category"), QStringLiteral("By Category"));
    QCOMPARE(DescriptionFile::indexForColumn("SubCategory"), QStringLiteral("By SubCategory"));
    QCOMPARE(DescriptionFile::indexForColumn("Description1"), QStringLiteral("By Category Description"));
}

// The list both item windows offer: one cursor moved from category to category (as the item window
// does while paging) and a cursor of its own must agree.
void TstCategoryFiles::subCategoryCodes_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("two, in index order") << "BEV" << QStringList {"JUICE", "SODA"};
    QTest::newRow("one") << "TOY" << QStringList {"BLOCKS"};
    // SNACK is a stored category without descriptions, while NONE is in neither table. Both must
    // give an empty list and not an error.
    QTest::newRow("category without descriptions") << "SNACK" << QStringList {};
    QTest::newRow("unknown category") << "NONE" << QStringList {};
    QTest::newRow("no category") << "" << QStringList {};
}

void TstCategoryFiles::subCategoryCodes()
{
    QFETCH(QString, category);
    QFETCH(QStringList, expected);
    Fixture f;
    auto cats = OpenTestTable(*f.base.db, KvelCat::TableName);
    AddTestRow(*cats, {{KvelCat::Code, "SNACK"}});
    auto des = OpenTestTable(*f.base.db, KvelDes::TableName);
    AddTestRow(*des, {{KvelDes::Category, "TOY"}, {KvelDes::SubCategory, "BLOCKS"}});
    AddTestRow(*des, {{KvelDes::Category, "BEV"}, {KvelDes::SubCategory, "SODA"}});
    QCOMPARE(SubCategoryCodes(*f.base.db, category), expected);
    auto shared = OpenTable(*f.base.db, QString::fromLatin1(KvelDes::TableName), QString::fromLatin1(KvelDes::ByCategory), true);
    // Leaves the shared cursor on other categories first. For "TOY", anything kept from BEV would
    // show up as JUICE or SODA instead of the expected BLOCKS.
    for (const QString& before : {QStringLiteral("TOY"), QStringLiteral("BEV")})
        SubCategoryCodes(*shared, before);
    QCOMPARE(SubCategoryCodes(*shared, category), expected);
}

// The files need no widgets, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TstCategoryFiles)
#include "tst_categoryfiles.moc"
