// The window kit on real widgets: the masked editor, editors bound to a record, the record navigator
// (focus bounced before it acts), Enter as the next control, and the page tab colours.
#include "../db/TableFixture.h"
#include "Dialogs.h"
#include "EnterAsTab.h"
#include "MasterFile.h"
#include "PageTabs.h"
#include "ProgramSettings.h"
#include "RecordBinder.h"
#include "ScriptedDialogAnswerer.h"
#include "TDBNavigator.h"
#include "TMaskEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Real widgets are driven with simulated keys, and the result is followed from the box through
// RecordBinder and the record's editor into an in-memory SQLite table. Most record tests build
// their table from pricesDict(), wrap it in a MasterFile subclass, bind the boxes, and then save
// or delete through the navigator or save(). A ScriptedDialogAnswerer stands in for the user and
// must exist before the action that asks. Windows are shown and activated before keys are sent,
// because focus decides when a box is read. The colour settings are shared by the whole process.
TableDictionary pricesDict()
{
    TableDictionary d;
    d.tableName = QStringLiteral("Prices");
    // The sizes matter to the tests: Phone holds exactly the ten digits of its mask, and TaxNo's
    // 15 is the limit that typingStopsAtTheFieldSize() runs into.
    d.fields = {
        {.name = "Code", .type = FieldType::ShortString, .size = 10},
        {.name = "Phone", .type = FieldType::ShortString, .size = 10},
        {.name = "Ratio", .type = FieldType::Double},
        {.name = "TaxNo", .type = FieldType::ShortString, .size = 15},
    };
    // The tests open the table by this index name, so the two must stay the same.
    d.indexes = {{.name = "By Code", .unique = true, .keys = {{.field = "Code"}}}};
    return d;
}

class PriceFile : public MasterFile {
public:
    using MasterFile::MasterFile;

protected:
    QStringList keyFields() const override { return {QStringLiteral("Code")}; }
    QString notSavedText() const override { return QStringLiteral("Price record is not saved."); }
};

// A window that asks its own question before a delete, as the item window does.
class AskingPriceFile : public PriceFile {
public:
    using PriceFile::PriceFile;

protected:
    // Called once the navigator's own question has been answered with Yes. Any letter but N lets
    // the delete go on.
    bool mayDelete() override
    {
        return ShowDialog(QStringLiteral("Warning"), QStringLiteral("?"), QStringLiteral("Price is on labels."),
                   QStringLiteral("&Yes &No"))
            != u'N';
    }
};

// Keyboard focus takes effect only in an active window, so this must come before any setFocus()
// that a test relies on. A failed QVERIFY here marks the test as failed but leaves only this
// helper, so the caller runs on.
void showActive(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

} // namespace

class TstFormKit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void maskEditTyping_data();
    void maskEditTyping();
    void maskEditShowsStoredValue();
    void navigatorSavesWhatIsTyped();
    void firstRecordTypedIntoAnEmptyTable();
    void enterMovesToTheNextControl();
    void navigatorAsksBeforeDelete_data();
    void navigatorAsksBeforeDelete();
    void typingStopsAtTheFieldSize_data();
    void typingStopsAtTheFieldSize();
    void pageTabColours();
};

void TstFormKit::maskEditTyping_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("value");
    QTest::newRow("telephone") << "!\\(999\\) 999-9999;0; " << false << "5145551234" << "(514) 555-1234" << "5145551234";
    // The letter is refused without using up a place, so the 4 typed after it lands in the third
    // digit.
    QTest::newRow("telephone refuses letters") << "!\\(999\\) 999-9999;0; " << false << "51a4" << "(514)    -    " << "514";
    // Typing passes over the dash by itself: the fourth key goes to the place after it.
    QTest::newRow("item code in capitals") << "ccc-cccccccccccc;0; " << true << "bev12" << "BEV-12          " << "BEV12";
    QTest::newRow("plain editor in capitals") << "" << true << "north 1" << "NORTH 1" << "NORTH 1";
}

void TstFormKit::maskEditTyping()
{
    QFETCH(QString, mask);
    QFETCH(bool, upper);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, value);
    TMaskEdit edit;
    edit.setEditMask(mask);
    edit.setUpperCase(upper);
    // The spy is connected before the first key. Only the last signal is compared, because the
    // number of signals per key is not part of the check.
    QSignalSpy changes(&edit, &TMaskEdit::valueChanged);
    showActive(edit);
    edit.setFocus();
    // Places are filled from the cursor, so it is put at the start whatever position the focus
    // left it in.
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.displayText(), shown);
    QCOMPARE(edit.value(), value);
    QVERIFY(!changes.isEmpty());
    QCOMPARE(changes.last().at(0).toString(), value);
}

void TstFormKit::maskEditShowsStoredValue()
{
    TMaskEdit edit;
    edit.setEditMask(QStringLiteral("!\\(999\\) 999-9999;0; "));
    QSignalSpy changes(&edit, &TMaskEdit::valueChanged);
    edit.setValue(QStringLiteral("5551234"));
    QCOMPARE(edit.displayText(), QStringLiteral("(   ) 555-1234"));
    QCOMPARE(edit.value(), QStringLiteral("5551234"));
    edit.setValue(QString());
    QCOMPARE(edit.value(), QString());
    // Setting a value from code sends no valueChanged, so that loading a record is not taken for
    // typing.
    QCOMPARE(changes.size(), 0);
    edit.setMaxValueLength(3); // a masked editor keeps its places
    edit.setValue(QStringLiteral("5145551234"));
    QCOMPARE(edit.value(), QStringLiteral("5145551234"));

    // A code in a box narrower than its mask's places shows its start, not the blanks after it.
    TMaskEdit code;
    code.setEditMask(QStringLiteral("ccccccccccccccc;0; "));
    // Six average characters is well under the mask's 15 places, so the box has to scroll. Cursor
    // position 0 keeps the start of the code in view.
    code.setFixedWidth(code.fontMetrics().averageCharWidth() * 6);
    showActive(code);
    code.clearFocus();
    code.setValue(QStringLiteral("RING100"));
    QCOMPARE(code.cursorPosition(), 0);
}

// Covers a save with the focus still in a number box, then a refused save, then Cancel. One record
// is stored first, so typing edits an existing record instead of beginning a new one.
void TstFormKit::navigatorSavesWhatIsTyped()
{
    TestDatabase tdb(Backend::SqliteMemory);
    auto table = tdb.open(tdb.create(pricesDict()), QStringLiteral("By Code"));
    table->append();
    table->setValue("Code", "P1");
    table->setValue("Ratio", 1.0);
    table->post();
    table->first();
    PriceFile file(*table);
    ScriptedDialogAnswerer user;

    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* navigator = new TDBNavigator(&form);
    auto* phone = new TMaskEdit(&form);
    phone->setEditMask(QStringLiteral("!\\(999\\) 999-9999;0; "));
    auto* ratio = new QLineEdit(&form);
    layout->addWidget(navigator);
    layout->addWidget(phone);
    layout->addWidget(ratio);
    RecordBinder binder(file.editor());
    binder.bind(phone, QStringLiteral("Phone"));
    binder.bind(ratio, QStringLiteral("Ratio"));
    // Makes the save read the box that is still being typed in. Without it the click below would
    // post the old ratio 1.0, since 2.5 has not left its box. The lambda holds the binder by
    // reference, so the file must not save after the binder is gone.
    file.setInputCheck([&binder] { return binder.commitPending(); });
    navigator->setTarget(&file);
    showActive(form);

    QVERIFY(!navigator->button(TDBNavigator::Button::Post)->isEnabled());
    QVERIFY(!navigator->click(TDBNavigator::Button::Post)); // nothing edited: nothing happens
    QCOMPARE(ratio->text(), QStringLiteral("1"));

    phone->setFocus();
    phone->setCursorPosition(0);
    QTest::keyClicks(phone, QStringLiteral("5145551234"));
    // The first accepted key puts the record into editing, and that in turn enables the Post
    // button.
    QVERIFY(file.isEditing());
    QVERIFY(navigator->button(TDBNavigator::Button::Post)->isEnabled());
    ratio->setFocus();
    ratio->selectAll();
    QTest::keyClicks(ratio, QStringLiteral("2.5"));
    QCOMPARE(file.editor().value("Ratio").toDouble(), 1.0); // a number is read when its box is left
    QVERIFY(navigator->click(TDBNavigator::Button::Post));
    QCOMPARE(user.requests().size(), 0);
    QVERIFY(!file.isEditing());
    QCOMPARE(table->value("Phone").toString(), QStringLiteral("5145551234"));
    QCOMPARE(table->value("Ratio").toDouble(), 2.5);
    QCOMPARE(ratio->text(), QStringLiteral("2.5"));

    // A text that is no number is refused when the post reads it, and stays in its box.
    ratio->setFocus();
    ratio->selectAll();
    QTest::keyClicks(ratio, QStringLiteral("abc"));
    // Set only now, so that the successful save above is checked with no message allowed for. It
    // must come before the click, which waits for the message to be closed.
    user.setAcknowledgeMessages(true);
    QVERIFY(!navigator->click(TDBNavigator::Button::Post));
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests()[0].caption, QStringLiteral("Error"));
    QCOMPARE(ratio->text(), QStringLiteral("abc"));
    // A refused post leaves the record in editing, with the table still at 2.5, so the user can
    // correct the text or cancel.
    QVERIFY(file.isEditing());
    QCOMPARE(table->value("Ratio").toDouble(), 2.5);
    // Cancel drops the pending abc as well as the edit, and the box shows the stored 2.5 again.
    QVERIFY(navigator->click(TDBNavigator::Button::Cancel));
    QCOMPARE(ratio->text(), QStringLiteral("2.5"));
}

// The first keystroke into an empty table begins a new record: every box shows that record, but the
// box being typed in keeps what was typed (text, masked and number boxes alike).
void TstFormKit::firstRecordTypedIntoAnEmptyTable()
{
    TestDatabase tdb(Backend::SqliteMemory);
    auto table = tdb.open(tdb.create(pricesDict()), QStringLiteral("By Code"));
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* code = new QLineEdit(&form);
    auto* phone = new TMaskEdit(&form);
    phone->setEditMask(QStringLiteral("!\\(999\\) 999-9999;0; "));
    auto* ratio = new QLineEdit(&form);
    // The casts give the braced list one element type; with QLineEdit* and TMaskEdit* mixed, the
    // loop's type could not be deduced.
    for (QWidget* w : {static_cast<QWidget*>(code), static_cast<QWidget*>(phone), static_cast<QWidget*>(ratio)})
        layout->addWidget(w);
    showActive(form);

    struct Case {
        QWidget* box;
        QString typed;
        QString shown;
        QString field;
        QVariant value;
    };
    // Each case binds the same three boxes to a fresh editor and binder, which go out of scope
    // before the next case begins.
    for (const Case& c : {Case {code, "P7", "P7", "Code", "P7"}, Case {phone, "5145551234", "(514) 555-1234", "Phone", "5145551234"},
             Case {ratio, "25", "25", "Ratio", 25.0}}) {
        RecordEditor editor(*table);
        RecordBinder binder(editor);
        binder.bind(code, QStringLiteral("Code"));
        binder.bind(phone, QStringLiteral("Phone"));
        binder.bind(ratio, QStringLiteral("Ratio"));
        c.box->setFocus();
        qobject_cast<QLineEdit*>(c.box)->setCursorPosition(0);
        QTest::keyClicks(c.box, c.typed);
        QVERIFY(editor.isInserting());
        QCOMPARE(qobject_cast<QLineEdit*>(c.box)->text(), c.shown);
        // The number box is read only here, so the editor's value must not be compared earlier:
        // the text 25 becomes 25.0.
        QVERIFY(binder.commitPending());
        QCOMPARE(editor.value(c.field), c.value);
        // Dropping the new record leaves the table empty, which the next case needs in order to
        // begin an insert again.
        editor.cancel();
    }
}

void TstFormKit::enterMovesToTheNextControl()
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* first = new QLineEdit(&form);
    auto* notes = new QPlainTextEdit(&form);
    auto* last = new QLineEdit(&form);
    auto* kept = new QLineEdit(&form);
    for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(notes), static_cast<QWidget*>(last),
             static_cast<QWidget*>(kept)})
        layout->addWidget(w);
    // Boxes in the list keep Enter for themselves; here that is kept, whose returnPressed is
    // counted below.
    InstallEnterAsTab(&form, {kept});
    QSignalSpy returns(kept, &QLineEdit::returnPressed);
    showActive(form);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), notes);
    QTest::keyClicks(notes, QStringLiteral("a"));
    QTest::keyClick(notes, Qt::Key_Return);
    QTest::keyClicks(notes, QStringLiteral("b"));
    // A multi-line editor also keeps Enter and turns it into a line break.
    QCOMPARE(notes->toPlainText(), QStringLiteral("a\nb"));
    last->setFocus();
    // The keypad's Enter is a different key code from Return and has to be handled too.
    QTest::keyClick(last, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(QApplication::focusWidget(), kept);
    QTest::keyClick(kept, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), kept);
    // Just one signal: the keypad Enter that moved the focus into kept was used up and did not
    // reach it as well.
    QCOMPARE(returns.size(), 1);
}

void TstFormKit::pageTabColours()
{
    QTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("General"));
    tabs.addTab(new QWidget, QStringLiteral("Details"));
    Settings().windowsColours = false;
    Settings().activeTab = 0x91D0FF;  // $BBGGRR: orange-ish, RGB(255, 208, 145)
    Settings().regularTab = 0xCAF3FF; // RGB(255, 243, 202)
    SetupPageTabs(&tabs);
    // The settings hold red in the lowest byte while a style sheet wants it first, so 0x91D0FF has
    // to come out as #ffd091.
    const QString sheet = tabs.tabBar()->styleSheet();
    QVERIFY2(sheet.contains(QStringLiteral("QTabBar::tab:selected { background: #ffd091; font-weight: bold; }")), qPrintable(sheet));
    QVERIFY2(sheet.contains(QStringLiteral("QTabBar::tab { background: #fff3ca;")), qPrintable(sheet));
    Settings().windowsColours = true;
    SetupPageTabs(&tabs);
    // The whole sheet is compared, so the second call must replace the colours of the first and
    // not add to them. The bold active tab remains.
    QCOMPARE(tabs.tabBar()->styleSheet(), QStringLiteral("QTabBar::tab:selected { font-weight: bold; }"));
}

void TstFormKit::navigatorAsksBeforeDelete_data()
{
    QTest::addColumn<QString>("answers");   // letters, in the order asked
    QTest::addColumn<QStringList>("asked"); // the questions' texts, in order
    QTest::addColumn<int>("left");          // records stored after the click
    QTest::newRow("No to the navigator") << "N" << QStringList {"Delete record?"} << 2;
    QTest::newRow("Yes, then No to the window") << "YN" << QStringList {"Delete record?", "Price is on labels."} << 2;
    QTest::newRow("Yes to both") << "YY" << QStringList {"Delete record?", "Price is on labels."} << 1;
}

// The questions' texts are compared in order, which shows that No to the navigator stops before
// the window is asked, and that Yes to it alone deletes nothing.
void TstFormKit::navigatorAsksBeforeDelete()
{
    QFETCH(QString, answers);
    QFETCH(QStringList, asked);
    QFETCH(int, left);
    TestDatabase tdb(Backend::SqliteMemory);
    auto table = tdb.open(tdb.create(pricesDict()), QStringLiteral("By Code"));
    for (const char* code : {"P1", "P2"}) {
        table->append();
        table->setValue("Code", code);
        table->post();
    }
    table->first();
    AskingPriceFile file(*table);
    TDBNavigator navigator;
    navigator.setTarget(&file);
    ScriptedDialogAnswerer user;
    // All letters are queued before the click, because both questions are asked inside that one
    // call.
    for (QChar letter : answers)
        user.press(letter);

    // The click reports success only if the record went, which is the case where one of the two is
    // left.
    QCOMPARE(navigator.click(TDBNavigator::Button::Delete), left == 1);
    QStringList texts;
    for (const DialogRequest& r : user.requests())
        texts << r.text;
    QCOMPARE(texts, asked);
    QCOMPARE(user.requests().first().caption, QStringLiteral("Confirmation"));
    QCOMPARE(user.unexpected(), 0);
    QCOMPARE(table->recordCount(), left);
}

void TstFormKit::typingStopsAtTheFieldSize_data()
{
    QTest::addColumn<QString>("kind");    // "line", "plain mask", "list"
    QTest::addColumn<int>("windowLimit"); // the window's own limit, 0 none
    QTest::addColumn<QString>("kept");
    // A 16-character QST number in a 15-character field.
    QTest::newRow("line editor") << "line" << 0 << "1234567890TQ000";
    QTest::newRow("plain masked editor") << "plain mask" << 0 << "1234567890TQ000";
    QTest::newRow("editable list") << "list" << 0 << "1234567890TQ000";
    // The field allows 15 characters and the window 10; binding must keep the smaller limit and
    // not raise it to 15.
    QTest::newRow("tighter limit of the window stays") << "line" << 10 << "1234567890";
}

// Types 16 characters into one of three kinds of box and follows the cut text through to the
// table. The limit applies while typing, so the user sees in the box what will be stored.
void TstFormKit::typingStopsAtTheFieldSize()
{
    QFETCH(QString, kind);
    QFETCH(int, windowLimit);
    QFETCH(QString, kept);
    TestDatabase tdb(Backend::SqliteMemory);
    auto table = tdb.open(tdb.create(pricesDict()), QStringLiteral("By Code"));
    table->append();
    table->setValue("Code", "P1");
    table->post();
    table->first();
    PriceFile file(*table);
    RecordBinder binder(file.editor());
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    QLineEdit* typedInto = nullptr;
    if (kind == QLatin1String("list")) {
        auto* box = new QComboBox(&form);
        box->setEditable(true);
        layout->addWidget(box);
        binder.bind(box, QStringLiteral("TaxNo"), true);
        // Keys go to the line edit inside the list, since that is the widget holding the text.
        typedInto = box->lineEdit();
    } else {
        typedInto = kind == QLatin1String("line") ? new QLineEdit(&form) : new TMaskEdit(&form);
        // The window's limit has to be in place before bind(), so that the binder finds it when it
        // applies the field's size.
        if (windowLimit > 0)
            typedInto->setMaxLength(windowLimit);
        layout->addWidget(typedInto);
        binder.bind(typedInto, QStringLiteral("TaxNo"));
    }
    showActive(form);
    typedInto->setFocus();
    QTest::keyClicks(typedInto, QStringLiteral("1234567890TQ0001"));
    QCOMPARE(typedInto->text(), kept);
    // The save call comes from the test and no input check is set, so the box is committed by hand
    // first.
    QVERIFY(binder.commitPending());
    QCOMPARE(file.save(SaveOrigin::PostButton), MasterFile::SaveOutcome::Saved);
    QCOMPARE(table->value("TaxNo").toString(), kept);
}

// Widgets need a QApplication, which this macro creates; a GUI-less main would not do here.
QTEST_MAIN(TstFormKit)
#include "tst_formkit.moc"
