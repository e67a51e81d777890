// The label set-up window and the label format editor on the offscreen platform: the set-up window's
// opening state, OK, Cancel, Escape and a typed name it refuses; the editor of each kind (caption,
// table, field lists, status texts), a prepared format through its tool button, edits through its
// controls and navigator, the save question when a format is left or the window closed, the
// picture-file button, and the menu entry that brings one editor forward.
#include "DbTestFixture.h"
#include "LabelFormatTables.h"
#include "RegisterLabelFmtForm.h"
#include "RunLabelFormatEditor.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"
#include "TLabelFmtForm.h"
#include "TLabelSetForm.h"
#include "TDBNavigator.h"
#include "TMainForm.h"
#include "Table.h"
#include "TdSearchEdit.h"
#include "TdcxGrid.h"
#include "ProgramSettings.h"
#include "MainFormModules.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

// Lets a LabelFormatKind be a test data column, which QtTest stores by its meta type.
Q_DECLARE_METATYPE(LabelFormatKind)

namespace {

using namespace LabelFormat;

// Runs `step` once the modal window in front is shown.
void whenShown(std::function<void(QWidget*)> step)
{
    // The timer fires when an event loop next runs, so this has to be called before the window is
    // opened modally. The step has to close that window, or the call that opened it does not
    // return. The lambda copies step because whenShown has returned by then.
    QTimer::singleShot(0, [step] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        step(modal);
    });
}

} // namespace

// The tests of the set-up window run it modally and act on it from whenShown. Most tests of the
// editor take one from editorFor, change it through its controls, navigator or table, and then
// compare the controls or the stored records. m_user answers the messages and questions that come
// up and keeps them for checking.
class TstLabelFormatForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void setFormOpensOnTheFirstStock();
    void setFormTakesTheChoice();
    void setFormRefusesAnUnknownName();
    void setFormEscapeCancels();

    void editorOfEachKind_data();
    void editorOfEachKind();
    void preparedFormatThroughTheToolButton();
    void cancelledSetUpMakesNothing();
    void controlsEditTheRecord();
    void closingWithAnUnsavedFormat_data();
    void closingWithAnUnsavedFormat();
    void leavingAnUnsavedFormat_data();
    void leavingAnUnsavedFormat();
    void deleteAsksFirst();
    void enterMovesToTheNextControl();
    void pictureFileButton();
    void menuEntryBringsTheSameEditorForward();
    void modalEditorForALabelKind();

private:
    std::unique_ptr<TLabelFmtForm> editorFor(LabelFormatKind kind);
    // Makes a format of the stock through the tool button; it stays new.
    static void prepare(TLabelFmtForm& form, const QString& stock);
    // Gives one string for each record with the fields joined by '|', in the order of RecID. It
    // reads by SQL and not from the form, so an edit that was not saved does not show.
    QStringList stored(const QString& table, const QString& fields = QStringLiteral("\"Name\"")) const;

    DbTest::Fixture m_fixture;
    std::unique_ptr<Database> m_db;
    // The forms are given the address of this member, so it must outlive them.
    ProgramSettings m_settings;
    std::unique_ptr<ScriptedDialogAnswerer> m_user;
};

void TstLabelFormatForms::init()
{
    KVEL_FRESH_DATABASE(m_fixture);
    m_db = m_fixture.open();
    // Each kind of editor has its own table, and they are made empty here, so the format count
    // starts at 0.
    for (const char* table : {KvelIlb::TableName, KvelClb::TableName, KvelSlb::TableName, KvelRlb::TableName})
        m_db->createTable(*GetTableDictionary(QString::fromLatin1(table)));
    m_settings = ProgramSettings {};
    m_user = std::make_unique<ScriptedDialogAnswerer>();
    // Plain messages are acknowledged without a script; a question still takes its answer from
    // press.
    m_user->setAcknowledgeMessages(true);
}

void TstLabelFormatForms::cleanup()
{
    m_user.reset();
    m_db.reset();
    // Two tests register the editor with a function that reads m_db, so the list is emptied to
    // keep a registration from lasting into the next test.
    ClearMainFormModules();
}

std::unique_ptr<TLabelFmtForm> TstLabelFormatForms::editorFor(LabelFormatKind kind)
{
    // Both .ini files lie in the scratch folder, so a test neither reads nor changes window and
    // grid settings kept elsewhere.
    auto form = std::make_unique<TLabelFmtForm>(LabelFmtFormContext {
        .db = m_db.get(),
        .settings = &m_settings,
        .formStoreFile = m_fixture.scratch(QStringLiteral("KvelStore.ini")),
        .gridSettingsFile = m_fixture.scratch(QStringLiteral("KvelGrid.ini")),
    });
    form->SetupLabelFormats(kind);
    return form;
}

void TstLabelFormatForms::prepare(TLabelFmtForm& form, const QString& stock)
{
    // The runner takes the place of the modal set-up window and answers as if OK had been pressed.
    // The form keeps it, so a later BtnPrepareClick uses it again, and stock is captured by value
    // because it is needed after prepare returns.
    form.setLabelSetRunner([stock](LabelRowsChoice& rows, LabelIncludeChoice& include, LabelStock& chosen) {
        rows = LabelRowsChoice::TwoRows;
        include = LabelIncludeChoice::Nothing;
        chosen = *LabelStockAt(FindLabelStock(stock));
        return int(TLabelSetForm::ModalOk);
    });
    form.BtnPrepareClick();
}

QStringList TstLabelFormatForms::stored(const QString& table, const QString& fields) const
{
    return m_fixture.client(QStringLiteral("SELECT ") + fields + QStringLiteral(" FROM ") + DbTest::from(table)
                            + QStringLiteral(" ORDER BY \"RecID\""));
}

void TstLabelFormatForms::setFormOpensOnTheFirstStock()
{
    TLabelSetForm form({});
    QCOMPARE(form.windowTitle(), QStringLiteral("Label Setup Form"));
    // These values differ from the window's own opening choice, so the test can show two things:
    // Execute does not start from them, and Cancel leaves them as they were.
    LabelRowsChoice rows = LabelRowsChoice::FourRows;
    LabelIncludeChoice include = LabelIncludeChoice::Image;
    LabelStock stock = *LabelStockAt(15);
    bool seen = false;
    whenShown([&](QWidget* modal) {
        QCOMPARE(modal, &form);
        QCOMPARE(form.stockBox()->count(), LabelStockCount);
        QCOMPARE(form.stockBox()->currentText(), QStringLiteral("Bow Label"));
        QVERIFY(form.rowsButton(LabelRowsChoice::TwoRows)->isChecked());
        QVERIFY(form.includeButton(LabelIncludeChoice::Nothing)->isChecked());
        QCOMPARE(form.rowsButton(LabelRowsChoice::FourRows)->text(), QStringLiteral("Four Row"));
        QCOMPARE(form.includeButton(LabelIncludeChoice::Image)->text(), QStringLiteral("Image"));
        QVERIFY(form.explanation()->font().italic() || form.explanation()->font().family() != form.font().family());
        // Set after the checks: a failed check leaves the lambda early and the flag stays false.
        seen = true;
        form.cancelButton()->click();
    });
    QCOMPARE(form.Execute(rows, include, stock), int(TLabelSetForm::ModalCancel));
    QVERIFY(seen);
    // Cancel hands nothing back.
    QCOMPARE(rows, LabelRowsChoice::FourRows);
    QCOMPARE(include, LabelIncludeChoice::Image);
    QCOMPARE(stock.displayName(), QStringLiteral("5160=Address"));
}

void TstLabelFormatForms::setFormTakesTheChoice()
{
    TLabelSetForm form({});
    LabelRowsChoice rows {};
    LabelIncludeChoice include {};
    LabelStock stock;
    whenShown([&](QWidget*) {
        form.stockBox()->setCurrentIndex(FindLabelStock(u"5160=Address"));
        form.rowsButton(LabelRowsChoice::ThreeRows)->click();
        form.includeButton(LabelIncludeChoice::Barcode)->click();
        // Enter presses OK.
        QTest::keyClick(form.stockBox(), Qt::Key_Return);
    });
    QCOMPARE(form.Execute(rows, include, stock), int(TLabelSetForm::ModalOk));
    QCOMPARE(rows, LabelRowsChoice::ThreeRows);
    QCOMPARE(include, LabelIncludeChoice::Barcode);
    QCOMPARE(stock.displayName(), QStringLiteral("5160=Address"));
    // Three columns of ten rows make 30 labels; a width of 66.7 mm at a pitch of 69.8 mm leaves a
    // gap of 3.1 mm.
    QCOMPARE(stock.columns, 3);
    QCOMPARE(stock.rows, 10);
    QCOMPARE(stock.labelWidth.millimetres(), 66.7);
    QCOMPARE(stock.horizontalPitch.millimetres(), 69.8);
}

void TstLabelFormatForms::setFormRefusesAnUnknownName()
{
    TLabelSetForm form({});
    LabelRowsChoice rows {};
    LabelIncludeChoice include {};
    LabelStock stock;
    bool stillOpen = false;
    // Both attempts happen in one modal run. The first OK is refused with a message, which m_user
    // acknowledges inside the click, so the window's state can be read before the second OK closes
    // it.
    whenShown([&](QWidget*) {
        form.stockBox()->lineEdit()->selectAll();
        QTest::keyClicks(form.stockBox()->lineEdit(), QStringLiteral("No Such Stock"));
        form.okButton()->click();
        stillOpen = form.isVisible();
        // The name is entered in lower case and comes back as L7160=Address, so the search ignores
        // case and hands back the list's spelling.
        form.stockBox()->setEditText(QStringLiteral("l7160=address"));
        form.okButton()->click();
    });
    QCOMPARE(form.Execute(rows, include, stock), int(TLabelSetForm::ModalOk));
    QVERIFY(stillOpen);
    QCOMPARE(m_user->requests().size(), 1);
    QCOMPARE(m_user->requests().first().text, QStringLiteral("Label type \"No Such Stock\" is not in the list."));
    QCOMPARE(stock.displayName(), QStringLiteral("L7160=Address"));
}

void TstLabelFormatForms::setFormEscapeCancels()
{
    TLabelSetForm form({});
    LabelRowsChoice rows {};
    LabelIncludeChoice include {};
    LabelStock stock;
    // The key is sent to the combo box, so this also shows that the box passes Escape on to the
    // window.
    whenShown([&](QWidget*) { QTest::keyClick(form.stockBox(), Qt::Key_Escape); });
    QCOMPARE(form.Execute(rows, include, stock), int(TLabelSetForm::ModalCancel));
}

void TstLabelFormatForms::editorOfEachKind_data()
{
    QTest::addColumn<LabelFormatKind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("imageField");
    QTest::newRow("items") << LabelFormatKind::Items << "Item Label Formats" << "KvelIlb" << true;
    QTest::newRow("clients") << LabelFormatKind::Clients << "Client Label Formats" << "KvelClb" << false;
    QTest::newRow("suppliers") << LabelFormatKind::Suppliers << "Supplier Label Formats" << "KvelSlb" << false;
    QTest::newRow("repairs") << LabelFormatKind::Repairs << "Repair Label Formats" << "KvelRlb" << false;
}

void TstLabelFormatForms::editorOfEachKind()
{
    QFETCH(LabelFormatKind, kind);
    QFETCH(QString, caption);
    QFETCH(QString, table);
    QFETCH(bool, imageField);
    const auto form = editorFor(kind);
    form->show();
    QCOMPARE(form->windowTitle(), caption);
    QCOMPARE(form->formats()->tableName(), table);
    QCOMPARE(form->statusPanel(1)->text(), QStringLiteral("Sort Order: By Name"));
    QCOMPARE(form->statusPanel(2)->text(), QStringLiteral("Number of Formats: 0"));
    QCOMPARE(form->pages()->currentIndex(), 0);
    QCOMPARE(form->pages()->tabText(3), QStringLiteral("Barcode/Image Details"));
    // The 23 entries have the indexes 0 to 22, so the next check reads the last one. The index is
    // the number stored in the record, so the order of the list must not change.
    QCOMPARE(form->symbologyBox()->count(), 23);
    QCOMPARE(form->symbologyBox()->itemText(22), QStringLiteral("CodeEAN128C"));

    // Every line, the barcode and (for items) the picture offer an empty choice and the source's fields.
    const QStringList fields = form->editor().fieldChoices();
    QVERIFY(!fields.isEmpty());
    for (QComboBox* box : {form->lineFieldBox(1), form->lineFieldBox(8), form->barcodeFieldBox()}) {
        QCOMPARE(box->count(), fields.size() + 1);
        QCOMPARE(box->itemText(0), QString());
        QCOMPARE(box->itemText(1), fields.first());
    }
    // isHidden tells a control that was switched off from one that merely sits on a tab page not
    // in front; page 0 is in front here.
    QCOMPARE(!form->imageFieldBox()->isHidden(), imageField);
    QCOMPARE(!form->imageFieldLabel()->isHidden(), imageField);
    QCOMPARE(form->imageFieldBox()->count(), imageField ? fields.size() + 1 : 1);
    QCOMPARE(form->nameEdit()->maxLength(), 10);
    QCOMPARE(form->descriptionEdit()->maxLength(), 40);
}

void TstLabelFormatForms::preparedFormatThroughTheToolButton()
{
    const auto form = editorFor(LabelFormatKind::Items);
    form->show();
    prepare(*form, QStringLiteral("5160=Address"));
    RecordEditor& record = form->file().editor();
    QVERIFY(record.isInserting());
    // The controls show the new record, names already cut to their fields.
    QCOMPARE(form->nameEdit()->text(), QStringLiteral("5160=Addre"));
    QCOMPARE(form->descriptionEdit()->text(), QStringLiteral("5160=Address Two Row"));
    // bound gives the control of a column by the column's name. The cast is not checked at run
    // time, so this works just for columns edited in a spin box.
    QCOMPARE(static_cast<QAbstractSpinBox*>(form->bound(QString::fromLatin1(HorizontalPitch)))->text(),
             QStringLiteral("69.8 mm"));
    QCOMPARE(static_cast<QAbstractSpinBox*>(form->bound(QString::fromLatin1(MarginLeft)))->text(),
             QStringLiteral("4.8 mm"));
    QCOMPARE(static_cast<QAbstractSpinBox*>(form->bound(FieldW(1)))->text(), QStringLiteral("120.0 mm"));

    QVERIFY(form->navigator()->click(TDBNavigator::Button::Post));
    QVERIFY(!record.isEditing());
    QCOMPARE(form->statusPanel(2)->text(), QStringLiteral("Number of Formats: 1"));
    QCOMPARE(form->grid()->gridModel()->rowCount(), 1);
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT \"Name\", \"Description\", \"VerticalPitch\" FROM ")
                              + DbTest::from(QStringLiteral("KvelIlb"))),
             QStringList{QStringLiteral("5160=Addre|5160=Address Two Row|25.4")});

    // A second one while the first is still being edited: the edit is saved first.
    form->descriptionEdit()->selectAll();
    // The first key typed moves the saved record from browsing to Edit; the selection makes the
    // new text replace the old one.
    QTest::keyClicks(form->descriptionEdit(), QStringLiteral("Shelf labels"));
    QCOMPARE(record.state(), RecordEditor::State::Edit);
    form->BtnPrepareClick();
    QVERIFY(record.isInserting());
    // Cancel drops the second format, so what the query finds was saved by BtnPrepareClick before
    // it began the new record.
    QVERIFY(form->navigator()->click(TDBNavigator::Button::Cancel));
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT \"Description\" FROM ") + DbTest::from(QStringLiteral("KvelIlb"))),
             QStringList{QStringLiteral("Shelf labels")});
    QCOMPARE(form->statusPanel(2)->text(), QStringLiteral("Number of Formats: 1"));
}

void TstLabelFormatForms::cancelledSetUpMakesNothing()
{
    const auto form = editorFor(LabelFormatKind::Clients);
    form->setLabelSetRunner([](LabelRowsChoice&, LabelIncludeChoice&, LabelStock&) {
        return int(TLabelSetForm::ModalCancel);
    });
    form->BtnPrepareClick();
    QVERIFY(!form->file().isEditing());
    QVERIFY(form->formats()->isEmpty());
}

void TstLabelFormatForms::controlsEditTheRecord()
{
    const auto form = editorFor(LabelFormatKind::Suppliers);
    form->show();
    RecordEditor& record = form->file().editor();
    TDBNavigator& navigator = *form->navigator();

    // Typing into an empty table starts a new format with the new-format values.
    QTest::keyClicks(form->nameEdit(), QStringLiteral("SHELF"));
    // The first letter starts the insert, which fills the fields with their new-format values. The
    // later checks show that this does not wipe out the letters typed.
    QVERIFY(record.isInserting());
    QCOMPARE(record.value(QString::fromLatin1(Name)).toString(), QStringLiteral("SHELF"));
    QCOMPARE(form->nameEdit()->text(), QStringLiteral("SHELF"));
    QCOMPARE(record.value(FieldFont(3)).toString(), QStringLiteral("Arial"));
    QVERIFY(navigator.click(TDBNavigator::Button::Post));
    QCOMPARE(stored(QStringLiteral("KvelSlb"), QStringLiteral("\"Name\", \"Field3Font\"")),
             QStringList{QStringLiteral("SHELF|Arial")});

    // A choice in a box edits the record; Cancel puts the controls back.
    form->lineFieldBox(2)->setCurrentIndex(2);
    QCOMPARE(record.state(), RecordEditor::State::Edit);
    // Entry 0 of the box is the empty choice, so entry 2 is the field at position 1 in
    // fieldChoices.
    QCOMPARE(record.value(LabelFormat::Field(2)).toString(), form->editor().fieldChoices().at(1));
    form->symbologyBox()->setCurrentIndex(14);
    QCOMPARE(record.value(QString::fromLatin1(BarcodeType)).toInt(), 14);
    // Searching moves the cursor, so the box is off while an edit is pending and on again once the
    // edit is dropped.
    QVERIFY(!form->searchEdit()->isEnabled());
    QVERIFY(navigator.click(TDBNavigator::Button::Cancel));
    QCOMPARE(form->lineFieldBox(2)->currentText(), QString());
    // The saved format had symbology 1, so Cancel goes back to that entry and not to entry 0.
    QCOMPARE(form->symbologyBox()->currentIndex(), 1);
    QVERIFY(form->searchEdit()->isEnabled());

    // A stored format naming a field the list does not offer still shows it.
    record.setValue(LabelFormat::Field(1), QStringLiteral("Retired"));
    QVERIFY(navigator.click(TDBNavigator::Button::Post));
    // The value was set through the record because the box does not offer it. The box must show it
    // all the same, or the user would take the line for empty.
    QCOMPARE(form->lineFieldBox(1)->currentText(), QStringLiteral("Retired"));
    QVERIFY(!record.isEditing());
}

void TstLabelFormatForms::pictureFileButton()
{
    const auto form = editorFor(LabelFormatKind::Items);
    // Working on the form's own table moves the cursor its controls follow, so the new record is
    // the one the button acts on.
    Table& t = *form->formats();
    t.append();
    t.setValue(QString::fromLatin1(LabelFormat::Image), QStringLiteral("/pictures/logo.png"));
    t.post();

    QString startedOn;
    form->setPictureFileAsker([&](const QString& current) -> std::optional<QString> {
        startedOn = current;
        // An empty answer means that the user gave up choosing. The button starts the edit anyway,
        // so the record is in Edit with its old value.
        return std::nullopt;
    });
    form->BtnImageFileClick();
    QCOMPARE(startedOn, QStringLiteral("/pictures/logo.png"));
    const RecordEditor& record = form->file().editor();
    QCOMPARE(record.state(), RecordEditor::State::Edit);
    QCOMPARE(record.value(QString::fromLatin1(LabelFormat::Image)).toString(), QStringLiteral("/pictures/logo.png"));

    form->setPictureFileAsker([](const QString&) -> std::optional<QString> { return QStringLiteral("/pictures/sale.jpg"); });
    form->BtnImageFileClick();
    QCOMPARE(record.value(QString::fromLatin1(LabelFormat::Image)).toString(), QStringLiteral("/pictures/sale.jpg"));
    QCOMPARE(form->imageFileEdit()->text(), QStringLiteral("/pictures/sale.jpg"));
}

// Closing the window with a prepared format that was never saved: the user is asked; Yes saves it, No
// drops it, and a save that fails keeps the window open on the format.
void TstLabelFormatForms::closingWithAnUnsavedFormat_data()
{
    // answer is the key scripted for the question, and tableGone drops the table so that the save
    // fails. closed is what close() has to return, and names is what the table then holds.
    QTest::addColumn<QChar>("answer");
    QTest::addColumn<bool>("tableGone");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("yes saves") << QChar(u'Y') << false << true << QStringList{QStringLiteral("5160=Addre")};
    QTest::newRow("no drops") << QChar(u'N') << false << true << QStringList{};
    QTest::newRow("failed save stays open") << QChar(u'Y') << true << false << QStringList{};
}

void TstLabelFormatForms::closingWithAnUnsavedFormat()
{
    QFETCH(QChar, answer);
    QFETCH(bool, tableGone);
    QFETCH(bool, closed);
    QFETCH(QStringList, names);

    const auto form = editorFor(LabelFormatKind::Items);
    form->show();
    prepare(*form, QStringLiteral("5160=Address"));
    // The table is dropped after the format is prepared: the new record lives in memory until it
    // is posted, so the save is the step that fails.
    if (tableGone)
        m_db->dropTable(QStringLiteral("KvelIlb"));
    m_user->press(answer);
    // close returns false when the window refuses the close event, which is how the failed save
    // shows.
    QCOMPARE(form->close(), closed);
    QVERIFY(!m_user->requests().isEmpty());
    QCOMPARE(m_user->requests().first().caption, QStringLiteral("Confirmation"));
    QCOMPARE(m_user->requests().first().lines(), (QStringList{"Record is not saved.", "Do you wish to save?"}));
    if (tableGone) {
        QCOMPARE(m_user->requests().size(), 2);
        QCOMPARE(m_user->requests().last().caption, QStringLiteral("Error"));
        QVERIFY(form->isVisible());
        QVERIFY(form->file().editor().isInserting());
        QCOMPARE(form->nameEdit()->text(), QStringLiteral("5160=Addre"));
        return;
    }
    QCOMPARE(m_user->requests().size(), 1);
    QCOMPARE(stored(QStringLiteral("KvelIlb")), names);
}

// Leaving a format with an edit pending, by the navigator or by a move of the cursor (as the grid and
// the search box make): a new format is saved as it stands, a changed one after the question; No drops
// the change and the move goes on.
void TstLabelFormatForms::leavingAnUnsavedFormat_data()
{
    // descriptions holds the records expected after the move, and shown the name then in front. A
    // changed record A is left by Next, giving B; a new record C is left by First, giving A. New
    // formats have an empty answer because no question comes.
    QTest::addColumn<bool>("newFormat");
    QTest::addColumn<bool>("byNavigator");
    QTest::addColumn<QChar>("answer");
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QString>("shown");
    const QString a = QStringLiteral("A|first");
    const QString b = QStringLiteral("B|second");
    QTest::newRow("changed, navigator, yes") << false << true << QChar(u'Y') << QStringList{QStringLiteral("A|changed"), b} << "B";
    QTest::newRow("changed, navigator, no") << false << true << QChar(u'N') << QStringList{a, b} << "B";
    QTest::newRow("changed, cursor, yes") << false << false << QChar(u'Y') << QStringList{QStringLiteral("A|changed"), b} << "B";
    QTest::newRow("changed, cursor, no") << false << false << QChar(u'N') << QStringList{a, b} << "B";
    QTest::newRow("new, navigator") << true << true << QChar() << QStringList{a, b, QStringLiteral("C|third")} << "A";
    QTest::newRow("new, cursor") << true << false << QChar() << QStringList{a, b, QStringLiteral("C|third")} << "A";
}

void TstLabelFormatForms::leavingAnUnsavedFormat()
{
    QFETCH(bool, newFormat);
    QFETCH(bool, byNavigator);
    QFETCH(QChar, answer);
    QFETCH(QStringList, descriptions);
    QFETCH(QString, shown);

    const auto form = editorFor(LabelFormatKind::Clients);
    Table& t = *form->formats();
    for (const auto& [name, description] : {std::pair{"A", "first"}, std::pair{"B", "second"}}) {
        t.append();
        t.setValue(QString::fromLatin1(Name), QString::fromLatin1(name));
        t.setValue(QString::fromLatin1(Description), QString::fromLatin1(description));
        t.post();
    }
    // After the appends the cursor stands on B. It goes back to A so that the edit falls on A and
    // Next has a record to move to.
    t.first();
    // The records were added through the table and not through the editor's controls, so the
    // counts are refreshed by hand.
    form->ShowFormatCounts();
    form->show();
    if (newFormat) {
        QVERIFY(form->navigator()->click(TDBNavigator::Button::Insert));
        QTest::keyClicks(form->nameEdit(), QStringLiteral("C"));
        QTest::keyClicks(form->descriptionEdit(), QStringLiteral("third"));
    } else {
        form->descriptionEdit()->selectAll();
        QTest::keyClicks(form->descriptionEdit(), QStringLiteral("changed"));
        m_user->press(answer);
    }
    // The else branch moves the table itself, without the navigator, so the save has to hang on
    // the cursor's move and not on a button.
    if (byNavigator)
        QVERIFY(form->navigator()->click(newFormat ? TDBNavigator::Button::First : TDBNavigator::Button::Next));
    else
        newFormat ? t.first() : t.next();

    QCOMPARE(m_user->requests().size(), newFormat ? 0 : 1);
    if (!newFormat)
        QCOMPARE(m_user->requests().first().lines(), (QStringList{"Record is not saved.", "Do you wish to save?"}));
    QVERIFY(!form->file().isEditing());
    QCOMPARE(stored(QStringLiteral("KvelClb"), QStringLiteral("\"Name\", \"Description\"")), descriptions);
    QCOMPARE(form->nameEdit()->text(), shown);
    QCOMPARE(form->statusPanel(2)->text(), QStringLiteral("Number of Formats: %1").arg(descriptions.size()));
}

void TstLabelFormatForms::deleteAsksFirst()
{
    const auto form = editorFor(LabelFormatKind::Repairs);
    form->show();
    prepare(*form, QStringLiteral("Bow Label"));
    QVERIFY(form->navigator()->click(TDBNavigator::Button::Post));

    m_user->press(u'N');
    // click answers false when the user turns the deletion down, and the record stays.
    QVERIFY(!form->navigator()->click(TDBNavigator::Button::Delete));
    QCOMPARE(m_user->requests().last().text, QStringLiteral("Delete record?"));
    QCOMPARE(stored(QStringLiteral("KvelRlb")), QStringList{QStringLiteral("Bow Label")});

    m_user->press(u'Y');
    QVERIFY(form->navigator()->click(TDBNavigator::Button::Delete));
    QCOMPARE(stored(QStringLiteral("KvelRlb")), QStringList{});
    QCOMPARE(form->statusPanel(2)->text(), QStringLiteral("Number of Formats: 0"));
}

void TstLabelFormatForms::enterMovesToTheNextControl()
{
    const auto form = editorFor(LabelFormatKind::Items);
    form->show();
    QApplication::setActiveWindow(form.get());
    // A widget gets the keyboard focus just in an active window, so without this wait focusWidget
    // could still be null.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->nameEdit()->setFocus();
    QTest::keyClick(form->nameEdit(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form->descriptionEdit());
    // Return moves on without counting as typing, or a walk through the controls would start a new
    // format in the empty table.
    QVERIFY(!form->file().isEditing());
}

void TstLabelFormatForms::menuEntryBringsTheSameEditorForward()
{
    RegisterLabelFmtForm([this] {
        return LabelFmtFormContext {.db = m_db.get(), .settings = &m_settings};
    });
    MainFormSettings settings;
    QString company;
    TMainForm main(MainFormContext {
        .settings = [settings] { return settings; },
        .companyDisplayName = &company,
        .saveSettings = [] {},
        .formStore = FormStore(m_fixture.scratch(QStringLiteral("KvelStore.ini"))),
    });
    main.show();
    QAction* item = main.menuItem(1331);
    QVERIFY(item);
    item->trigger();
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    auto* first = qobject_cast<TLabelFmtForm*>(main.mdiArea()->activeSubWindow()->widget());
    QVERIFY(first);
    QCOMPARE(first->windowTitle(), QStringLiteral("Item Label Formats"));
    QCOMPARE(LabelFmtForm.data(), first);

    item->trigger();
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    QCOMPARE(main.mdiArea()->activeSubWindow()->widget(), first);
    QVERIFY(m_user->requests().isEmpty());
    main.mdiArea()->closeAllSubWindows();
}

// Label printing's "&Setup": the editor of the kind printed, modal; a kind it does not know is refused.
void TstLabelFormatForms::modalEditorForALabelKind()
{
    RegisterLabelFmtForm([this] { return LabelFmtFormContext {.db = m_db.get(), .settings = &m_settings}; });
    QString caption;
    // The step is scheduled first, because RunLabelFormatEditor does not return until the editor
    // is closed. The caption is kept for the check after it.
    whenShown([&](QWidget* modal) {
        caption = modal->windowTitle();
        modal->close();
    });
    QVERIFY(RunLabelFormatEditor(5, nullptr));
    QCOMPARE(caption, QStringLiteral("Repair Label Formats"));
    QVERIFY(m_user->requests().isEmpty());

    // A refused kind opens no window, so no step is scheduled; the call shows the message and
    // returns false.
    QVERIFY(!RunLabelFormatEditor(6, nullptr));
    QCOMPARE(m_user->requests().size(), 1);
    QCOMPARE(m_user->requests().first().text, QStringLiteral("Label Type not defined"));
}

QTEST_MAIN(TstLabelFormatForms)
#include "tst_labelformatforms.moc"
