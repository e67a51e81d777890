// The label set-up window and the label format editor on the offscreen platform: the set-up window's
// opening state, OK, Cancel, Escape and a typed name it refuses; the editor of each kind (caption,
// table, field lists, status texts), a prepared format through its tool button, edits through its
// controls, the picture-file button, and the menu entry that brings one editor forward.
#include "DbTestFixture.h"
#include "LabelFormatTables.h"
#include "RegisterLabelFmtForm.h"
#include "RunLabelFormatEditor.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"
#include "TLabelFmtForm.h"
#include "TLabelSetForm.h"
#include "TMainForm.h"
#include "Table.h"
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

Q_DECLARE_METATYPE(LabelFormatKind)

namespace {

using namespace LabelFormat;

// Runs `step` once the modal window in front is shown.
void whenShown(std::function<void(QWidget*)> step)
{
    QTimer::singleShot(0, [step] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        step(modal);
    });
}

} // namespace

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
    void pictureFileButton();
    void menuEntryBringsTheSameEditorForward();
    void modalEditorForALabelKind();

private:
    std::unique_ptr<TLabelFmtForm> editorFor(LabelFormatKind kind);

    DbTest::Fixture m_fixture;
    std::unique_ptr<Database> m_db;
    ProgramSettings m_settings;
    std::unique_ptr<ScriptedDialogAnswerer> m_user;
};

void TstLabelFormatForms::init()
{
    KVEL_FRESH_DATABASE(m_fixture);
    m_db = m_fixture.open();
    for (const char* table : {KvelIlb::TableName, KvelClb::TableName, KvelSlb::TableName, KvelRlb::TableName})
        m_db->createTable(*GetTableDictionary(QString::fromLatin1(table)));
    m_settings = ProgramSettings {};
    m_user = std::make_unique<ScriptedDialogAnswerer>();
    m_user->setAcknowledgeMessages(true);
}

void TstLabelFormatForms::cleanup()
{
    m_user.reset();
    m_db.reset();
    ClearMainFormModules();
}

std::unique_ptr<TLabelFmtForm> TstLabelFormatForms::editorFor(LabelFormatKind kind)
{
    auto form = std::make_unique<TLabelFmtForm>(LabelFmtFormContext {
        .db = m_db.get(),
        .settings = &m_settings,
        .formStoreFile = m_fixture.scratch(QStringLiteral("KvelStore.ini")),
        .gridSettingsFile = m_fixture.scratch(QStringLiteral("KvelGrid.ini")),
    });
    form->SetupLabelFormats(kind);
    return form;
}

void TstLabelFormatForms::setFormOpensOnTheFirstStock()
{
    TLabelSetForm form({});
    QCOMPARE(form.windowTitle(), QStringLiteral("Label Setup Form"));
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
    whenShown([&](QWidget*) {
        form.stockBox()->lineEdit()->selectAll();
        QTest::keyClicks(form.stockBox()->lineEdit(), QStringLiteral("No Such Stock"));
        form.okButton()->click();
        stillOpen = form.isVisible();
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
    form->setLabelSetRunner([](LabelRowsChoice& rows, LabelIncludeChoice& include, LabelStock& stock) {
        rows = LabelRowsChoice::TwoRows;
        include = LabelIncludeChoice::Nothing;
        stock = *LabelStockAt(FindLabelStock(u"5160=Address"));
        return int(TLabelSetForm::ModalOk);
    });
    form->BtnPrepareClick();
    Table& t = *form->formats();
    QCOMPARE(t.state(), TableState::Insert);
    // The controls show the new record, names already cut to their fields.
    QCOMPARE(form->nameEdit()->text(), QStringLiteral("5160=Addre"));
    QCOMPARE(form->descriptionEdit()->text(), QStringLiteral("5160=Address Two Row"));
    QCOMPARE(static_cast<QAbstractSpinBox*>(form->bound(QString::fromLatin1(HorizontalPitch)))->text(),
             QStringLiteral("69.8 mm"));
    QCOMPARE(static_cast<QAbstractSpinBox*>(form->bound(QString::fromLatin1(MarginLeft)))->text(),
             QStringLiteral("4.8 mm"));
    QCOMPARE(static_cast<QAbstractSpinBox*>(form->bound(FieldW(1)))->text(), QStringLiteral("120.0 mm"));

    t.post();
    QCOMPARE(form->statusPanel(2)->text(), QStringLiteral("Number of Formats: 1"));
    QCOMPARE(form->grid()->gridModel()->rowCount(), 1);
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT \"Name\", \"Description\", \"VerticalPitch\" FROM ")
                              + DbTest::from(QStringLiteral("KvelIlb"))),
             QStringList{QStringLiteral("5160=Addre|5160=Address Two Row|25.4")});

    // A second one while the first is still being edited: the edit is posted first.
    t.edit();
    t.setValue(QString::fromLatin1(Description), QStringLiteral("Shelf labels"));
    form->BtnPrepareClick();
    QCOMPARE(t.state(), TableState::Insert);
    t.cancel();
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
    QCOMPARE(form->formats()->state(), TableState::Browse);
    QVERIFY(form->formats()->isEmpty());
}

void TstLabelFormatForms::controlsEditTheRecord()
{
    const auto form = editorFor(LabelFormatKind::Suppliers);
    form->show();
    Table& t = *form->formats();

    // Typing into an empty table starts a new format with the new-format values.
    QTest::keyClicks(form->nameEdit(), QStringLiteral("SHELF"));
    QCOMPARE(t.state(), TableState::Insert);
    QCOMPARE(t.value(QString::fromLatin1(Name)).toString(), QStringLiteral("SHELF"));
    QCOMPARE(form->nameEdit()->text(), QStringLiteral("SHELF"));
    QCOMPARE(t.value(FieldFont(3)).toString(), QStringLiteral("Arial"));
    t.post();

    // A choice in a box edits the record in place; Cancel puts the controls back.
    form->lineFieldBox(2)->setCurrentIndex(2);
    QCOMPARE(t.state(), TableState::Edit);
    QCOMPARE(t.value(LabelFormat::Field(2)).toString(), form->editor().fieldChoices().at(1));
    form->symbologyBox()->setCurrentIndex(14);
    QCOMPARE(t.value(QString::fromLatin1(BarcodeType)).toInt(), 14);
    t.cancel();
    QCOMPARE(form->lineFieldBox(2)->currentText(), QString());
    QCOMPARE(form->symbologyBox()->currentIndex(), 1);

    // A stored format naming a field the list does not offer still shows it.
    t.edit();
    t.setValue(LabelFormat::Field(1), QStringLiteral("Retired"));
    t.post();
    QCOMPARE(form->lineFieldBox(1)->currentText(), QStringLiteral("Retired"));
    QCOMPARE(t.state(), TableState::Browse);
}

void TstLabelFormatForms::pictureFileButton()
{
    const auto form = editorFor(LabelFormatKind::Items);
    Table& t = *form->formats();
    t.append();
    t.setValue(QString::fromLatin1(LabelFormat::Image), QStringLiteral("/pictures/logo.png"));
    t.post();

    QString startedOn;
    form->setPictureFileAsker([&](const QString& current) -> std::optional<QString> {
        startedOn = current;
        return std::nullopt;
    });
    form->BtnImageFileClick();
    QCOMPARE(startedOn, QStringLiteral("/pictures/logo.png"));
    QCOMPARE(t.state(), TableState::Edit);
    QCOMPARE(t.value(QString::fromLatin1(LabelFormat::Image)).toString(), QStringLiteral("/pictures/logo.png"));

    form->setPictureFileAsker([](const QString&) -> std::optional<QString> { return QStringLiteral("/pictures/sale.jpg"); });
    form->BtnImageFileClick();
    QCOMPARE(t.value(QString::fromLatin1(LabelFormat::Image)).toString(), QStringLiteral("/pictures/sale.jpg"));
    QCOMPARE(form->imageFileEdit()->text(), QStringLiteral("/pictures/sale.jpg"));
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
    whenShown([&](QWidget* modal) {
        caption = modal->windowTitle();
        modal->close();
    });
    QVERIFY(RunLabelFormatEditor(5, nullptr));
    QCOMPARE(caption, QStringLiteral("Repair Label Formats"));
    QVERIFY(m_user->requests().isEmpty());

    QVERIFY(!RunLabelFormatEditor(6, nullptr));
    QCOMPARE(m_user->requests().size(), 1);
    QCOMPARE(m_user->requests().first().text, QStringLiteral("Label Type not defined"));
}

QTEST_MAIN(TstLabelFormatForms)
#include "tst_labelformatforms.moc"
