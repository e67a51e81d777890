// The category and description windows offscreen: opened by their menu tags (once each), a header click
// choosing the index shown in the status bar, the close questions, rows another connection added shown
// after WM_REFRESHDATA, and typing into an empty file without the right to add.
#include "CategoryFixture.h"
#include "FormUtils.h"
#include "MainFormModules.h"
#include "MainFormSettings.h"
#include "RegisterCategoryForms.h"
#include "TCatForm.h"
#include "TDesForm.h"
#include "TMainForm.h"
#include "TMaskEdit.h"
#include "TdcxGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

class TstCategoryForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test. The callback registered in the menu test refers to a fixture local to
    // that test, so the registration must not reach the next one.
    void cleanup() { ClearMainFormModules(); }
    void openedByTheirMenuTags();
    void headerClickChoosesTheIndex();
    void closeQuestions_data();
    void closeQuestions();
    void refreshShowsRowsOfAnotherConnection();
    void typingIntoAnEmptyFileNeedsTheAddRight();
};

void TstCategoryForms::openedByTheirMenuTags()
{
    CategoryFixture f;
    ScriptedDialogAnswerer user;
    // The fixture is captured by reference and its setup is copied at each call. It is declared
    // before the main window and therefore outlives it.
    RegisterCategoryForms([&f] { return f.setup; });
    MainFormSettings settings;
    QString company;
    QTemporaryDir dir;
    // The window store goes to a temporary directory, so the run neither reads nor leaves window
    // settings elsewhere. The company name is passed by pointer and has to outlive the window.
    TMainForm main(MainFormContext {
        .settings = [settings] { return settings; },
        .companyDisplayName = &company,
        .saveSettings = [] {},
        .formStore = FormStore(dir.filePath(QStringLiteral("KvelStore.ini"))),
    });
    main.show();
    // Each item is triggered twice. The second trigger must bring up the window already open,
    // which the count of 2 after the loop confirms.
    for (const auto& [tag, caption] : {std::pair {1050, "Category File"}, std::pair {1060, "Description File"}}) {
        QAction* item = main.menuItem(tag);
        QVERIFY(item);
        item->trigger();
        item->trigger();
        QMdiSubWindow* active = main.mdiArea()->activeSubWindow();
        QVERIFY(active);
        QCOMPARE(active->widget()->windowTitle(), QString::fromLatin1(caption));
    }
    QCOMPARE(main.mdiArea()->subWindowList().size(), 2);
    QVERIFY(qobject_cast<TCatForm*>(CatForm.data()));
    QVERIFY(qobject_cast<TDesForm*>(DesForm.data()));
    main.mdiArea()->closeAllSubWindows();
    // The closed windows are destroyed through deferred deletion. No event loop runs here, so
    // those events are delivered by hand before the two form pointers are expected to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!CatForm && !DesForm);
    QCOMPARE(user.requests().size(), 0);
}

void TstCategoryForms::headerClickChoosesTheIndex()
{
    CategoryFixture f;
    ScriptedDialogAnswerer user;
    TCatForm form(f.make<CategoryFile>());
    QCOMPARE(form.statusPanel(0)->text(), QStringLiteral("Sort Order: By Category Code"));
    QCOMPARE(form.statusPanel(1)->text(), QStringLiteral("Number of records: 2"));
    // Grid columns count from 0, so 1 is the first description. The status bar shows the column's
    // caption, not the name of the index.
    form.GridHeaderClick(1);
    QCOMPARE(form.categories().CatFile().indexName(), QStringLiteral("By Category Description"));
    QCOMPARE(form.statusPanel(0)->text(), QStringLiteral("Sort Order: Description #1"));
    form.GridHeaderClick(2); // Description #2 has no index of its own
    QCOMPARE(form.categories().CatFile().indexName(), QStringLiteral("By Category Description"));

    TDesForm des(f.make<DescriptionFile>());
    des.GridHeaderClick(1);
    QCOMPARE(des.descriptions().DesFile().indexName(), QStringLiteral("By SubCategory"));
    QCOMPARE(des.statusPanel(0)->text(), QStringLiteral("Sort Order: Sub-Category"));
    // Unlike grid columns, the additional captions count from 1; this one comes from the defaults
    // record.
    QCOMPARE(des.additionalCaption(1)->text(), QStringLiteral("Colour"));
    QCOMPARE(des.categoryBox()->count(), 2);
}

void TstCategoryForms::closeQuestions_data()
{
    QTest::addColumn<bool>("descriptions");
    QTest::addColumn<QString>("answer");
    QTest::newRow("category, no") << false << "N";
    QTest::newRow("category, yes") << false << "Y";
    QTest::newRow("description, no") << true << "N";
    QTest::newRow("description, yes") << true << "Y";
}

void TstCategoryForms::closeQuestions()
{
    QFETCH(bool, descriptions);
    QFETCH(QString, answer);
    CategoryFixture f;
    ScriptedDialogAnswerer user;
    user.press(answer.at(0));
    std::unique_ptr<MasterFileWindow> form;
    // Borrowed from the form, which owns it. It is fetched inside each branch because the base
    // class pointer kept afterwards is not used to reach description editors.
    QLineEdit* line = nullptr;
    if (descriptions) {
        auto* des = new TDesForm(f.make<DescriptionFile>());
        line = des->descriptionEdit(2);
        form.reset(des);
    } else {
        auto* cat = new TCatForm(f.make<CategoryFile>());
        line = cat->descriptionEdit(2);
        form.reset(cat);
    }
    form->show();
    // A widget gets keyboard focus only in the active window, so the form is activated before
    // setFocus().
    QApplication::setActiveWindow(form.get());
    line->setFocus();
    // Real key events start the edit the way a user's typing would, which is what the close
    // question depends on.
    QTest::keyClicks(line, QStringLiteral("Closing"));
    // The window closes with either answer; the answer decides only whether the record is stored.
    QVERIFY(form->close());
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests()[0].lines(),
        (QStringList {descriptions ? "Description record is not saved." : "Category record is not saved.", "Do you wish to save?"}));
    const QStringList rows = descriptions ? f.descriptions() : f.categories();
    // The forms open on the first record, so the edit belongs to the first row. A search within
    // the row is enough, whatever text the line held before.
    QCOMPARE(rows.first().contains(QStringLiteral("Closing")), answer == QStringLiteral("Y"));
}

void TstCategoryForms::refreshShowsRowsOfAnotherConnection()
{
    CategoryFixture f;
    ScriptedDialogAnswerer user;
    TCatForm cats(f.make<CategoryFile>());
    TDesForm des(f.make<DescriptionFile>());
    QCOMPARE(cats.grid()->model()->rowCount(), 2);
    {
        // The second connection lives in this block alone. The table is declared after the
        // database and so is destroyed before it.
        Database other(f.base.spec());
        auto t = OpenTable(other, QString::fromLatin1(KvelCat::TableName), QString::fromLatin1(KvelCat::ByCategoryCode), true);
        t->append();
        t->setValue(KvelCat::Code, "HW");
        t->post();
    }
    // The message is queued, not handled at once, so the counts can change only after
    // sendPostedEvents().
    PostWindowMessage(&cats, WM_REFRESHDATA);
    PostWindowMessage(&des, WM_REFRESHDATA);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(cats.statusPanel(1)->text(), QStringLiteral("Number of records: 3"));
    QCOMPARE(cats.grid()->model()->rowCount(), 3);
    // The description window has to reload its category choices too: BEV, TOY and the new HW.
    QCOMPARE(des.categoryBox()->count(), 3);
}

void TstCategoryForms::typingIntoAnEmptyFileNeedsTheAddRight()
{
    CategoryFixture f;
    // The table is emptied and the right withdrawn before make(), which hands the setup to the
    // file and opens it.
    f.base.db->emptyTable(QString::fromLatin1(KvelDes::TableName));
    f.setup.rights.add = false;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    TDesForm des(f.make<DescriptionFile>());
    des.show();
    QApplication::setActiveWindow(&des);
    des.descriptionEdit(1)->setFocus();
    // With no record to edit, the first key has to start a new one, so the right to add is what
    // counts. One key gives one message.
    QTest::keyClicks(des.descriptionEdit(1), QStringLiteral("x"));
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests()[0].text, QStringLiteral("You do NOT have permission to add a category."));
    QVERIFY(!des.descriptions().isEditing());
    // The refused character must not stay visible in the editor.
    QCOMPARE(des.descriptionEdit(1)->text(), QString());
    QVERIFY(des.close());
    QCOMPARE(f.descriptions(), QStringList {});
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TstCategoryForms)
#include "tst_categoryforms.moc"
