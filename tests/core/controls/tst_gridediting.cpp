// Editing in the grid's cells, over memory tables: rows appended after the last, Enter moving over the
// cells that cannot be focused, a new row given up with Escape or when left empty, no insert or delete
// by the grid's keys, a refused post, the lookup box by typed text and by its list, and the footer's text.
#include "Database.h"
#include "GridCellEditors.h"
#include "ScriptedDialogAnswerer.h"
#include "Table.h"
#include "TableCursorSource.h"
#include "TdcxGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

// The definitions go in before createTable(), which has only them to build the table from, and
// open() comes last, so the caller can append at once. The table is given the database's address,
// so the database has to outlive it.
std::unique_ptr<Table> memoryTable(Database& db, const QString& name, const QList<FieldDef>& fields)
{
    TableDictionary d;
    d.tableName = name;
    d.fields = fields;
    auto table = std::make_unique<Table>(&db);
    table->setTableName(name);
    table->setFieldDefs(d);
    table->createTable();
    table->open();
    return table;
}

// Handling one event can queue another, as when closing one cell's editor opens the next. Five
// rounds give such chains room to run out; a single round could leave a test looking at a
// half-finished move.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
}

} // namespace

// QTest calls init() and cleanup() around each test function and again around each of its data
// rows, so no row starts with records left by another.
class TstGridEditing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void rowsAppendedAndEnterMovesOn();
    void newRowGivenUp_data();
    void newRowGivenUp();
    void noInsertOrDeleteKeys();
    void refusedPostIsShown();
    void lookupByTextAndList_data();
    void lookupByTextAndList();

private:
    // Null when the current cell holds no line edit, so callers check it before typing.
    QLineEdit* editor();
    void type(const QString& text);
    // Names the current column by its field, so the checks on where Enter went don't depend on
    // column numbers. It needs a valid current cell: without one, column() is -1 and at() is out
    // of range.
    QString currentField() const { return m_grid->gridModel()->columns().at(m_grid->currentIndex().column()).field; }

    // Each member points into ones declared above it. Destruction runs from the last to the first,
    // so the grid goes before its sources, the sources before their tables and the tables before
    // the database.
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Table> m_lines;
    std::unique_ptr<Table> m_colours;
    std::unique_ptr<TableCursorSource> m_lineSource;
    std::unique_ptr<TableCursorSource> m_colourList;
    std::unique_ptr<TdcxGrid> m_grid;
};

void TstGridEditing::init()
{
    m_db = std::make_unique<Database>(ConnectionSpec::memory());
    m_lines = memoryTable(*m_db, QStringLiteral("Lines"),
                          {FieldDef {.name = QStringLiteral("Code"), .type = FieldType::ShortString, .size = 10},
                           FieldDef {.name = QStringLiteral("Name"), .type = FieldType::ShortString, .size = 20},
                           FieldDef {.name = QStringLiteral("Qty"), .type = FieldType::Int32, .size = 10},
                           FieldDef {.name = QStringLiteral("Amount"), .type = FieldType::Currency, .size = 16}});
    m_colours = memoryTable(*m_db, QStringLiteral("Colours"),
                            {FieldDef {.name = QStringLiteral("Code"), .type = FieldType::ShortString, .size = 10},
                             FieldDef {.name = QStringLiteral("Name"), .type = FieldType::ShortString, .size = 20}});
    // The colours are added as Red, Green, Blue but read by name as Blue, Green, Red, which is the
    // order the lookup's list goes through.
    m_colours->setIndexFieldNames(QStringLiteral("Name"));
    const QList<QStringList> colours = {{"R", "Red"}, {"G", "Green"}, {"B", "Blue"}};
    for (const QStringList& colour : colours) {
        m_colours->append();
        m_colours->setValue(QStringLiteral("Code"), colour.at(0));
        m_colours->setValue(QStringLiteral("Name"), colour.at(1));
        m_colours->post();
    }
    // Each stored line takes its colour's name and an amount of 1.25 a unit; a line without a code waits.
    m_lines->beforePost = [this](Table& t) {
        const QString code = t.value(QStringLiteral("Code")).toString();
        // Throwing keeps the row from being posted, so a row that has only its default quantity is
        // not stored.
        if (code.isEmpty())
            throw EAbort();
        // locate() puts the colour table on the matching record, and value() then reads from
        // there, so the test must come before the read. A code that is not among the colours gets
        // "?" as its name.
        t.setValue(QStringLiteral("Name"), m_colours->locate(QStringLiteral("Code"), {code})
                                               ? m_colours->value(QStringLiteral("Name"))
                                               : QVariant(QStringLiteral("?")));
        // A raw Currency counts ten-thousandths, so 12500 is 1.25. A quantity of 4 gives 50000,
        // shown as $5.00.
        t.setValue(QStringLiteral("Amount"),
                   QVariant::fromValue(Currency::fromRaw(12500 * t.value(QStringLiteral("Qty")).toLongLong())));
    };
    // A new row thus has a quantity before anything is typed. The grid must still treat it as left
    // empty, which newRowGivenUp() relies on.
    m_lines->onNewRecord = [](Table& t) { t.setValue(QStringLiteral("Qty"), 1); };
    m_lineSource = std::make_unique<TableCursorSource>(m_lines.get());
    m_colourList = std::make_unique<TableCursorSource>(m_colours.get());
    // The user sees and types the colour's name, but a choice writes the colour's Code into the
    // line's Code. The line's Name follows when beforePost runs.
    auto byName = std::make_shared<GridLookup>(GridLookup {
        .list = m_colourList.get(),
        .textField = QStringLiteral("Name"),
        .keyField = QStringLiteral("Code"),
        .lineField = QStringLiteral("Code"),
        .columns = {GridColumn {.field = QStringLiteral("Name"), .caption = QStringLiteral("Name")},
                    GridColumn {.field = QStringLiteral("Code"), .caption = QStringLiteral("Code")}},
    });
    m_grid = std::make_unique<TdcxGrid>();
    m_grid->setCellEditing(true);
    // The order here sets the column numbers used below: 0 Code, 1 Name, 2 Amount, 3 Qty. Amount
    // stands before Qty so that Enter has a column to pass over.
    m_grid->setSource(m_lineSource.get(),
                      {GridColumn {.field = QStringLiteral("Code"), .caption = QStringLiteral("Code"), .editable = true,
                        .upperCase = true, .maxLength = 10},
                       GridColumn {.field = QStringLiteral("Name"), .caption = QStringLiteral("Colour"), .editable = true,
                        .lookup = byName},
                       GridColumn {.field = QStringLiteral("Amount"), .caption = QStringLiteral("Amount"), .type = FieldType::Currency,
                        .summary = FooterSummary::Sum, .focusable = false,
                        .display = [](const QVariant& v) -> QString { return v.isNull() ? QString() : QStringLiteral("$") + v.value<Currency>().toString(2); }},
                       GridColumn {.field = QStringLiteral("Qty"), .caption = QStringLiteral("Qty"), .type = FieldType::Int32,
                        .summary = FooterSummary::Sum, .editable = true}});
    m_grid->setFooterVisible(true);
    m_grid->resize(500, 300);
    m_grid->show();
    // Keyboard focus comes only with an active window, and type() compares the focus widget with
    // the cell's editor, so the tests can't begin before this.
    QVERIFY(QTest::qWaitForWindowActive(m_grid.get()));
    m_grid->setFocus();
}

void TstGridEditing::cleanup()
{
    // Users go before what they use: the grid still points to its sources, and the sources to
    // their tables.
    m_grid.reset();
    m_colourList.reset();
    m_lineSource.reset();
    m_lines.reset();
    m_colours.reset();
    m_db.reset();
}

QLineEdit* TstGridEditing::editor()
{
    // The editor may be opened by a queued event, so pending work is run before the cell is asked
    // for its widget.
    settle();
    QWidget* widget = m_grid->indexWidget(m_grid->currentIndex());
    // In the lookup column the cell's widget is the whole box, and the text is typed into the line
    // edit inside it.
    if (auto* box = qobject_cast<GridLookupEdit*>(widget))
        return box->lineEdit();
    return qobject_cast<QLineEdit*>(widget);
}

void TstGridEditing::type(const QString& text)
{
    // As the keyboard does: into the widget that has the focus, which must be the cell's editor.
    QLineEdit* edit = editor();
    QVERIFY(edit);
    QCOMPARE(QApplication::focusWidget(), edit);
    // Selecting everything makes the typed text replace the old. With an empty text no key is
    // sent, and Enter leaves the cell as it was.
    edit->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
}

void TstGridEditing::rowsAppendedAndEnterMovesOn()
{
    m_grid->appendRow();
    QCOMPARE(m_grid->gridModel()->pendingRow(), 0);
    QCOMPARE(currentField(), QStringLiteral("Code"));
    type(QStringLiteral("r"));
    QCOMPARE(m_lines->recordCount(), 1);  // stored at once, in capitals
    QCOMPARE(currentField(), QStringLiteral("Name"));
    type(QString());  // nothing typed: the choice stays
    QCOMPARE(currentField(), QStringLiteral("Qty"));  // Amount cannot be focused
    type(QStringLiteral("4"));
    // Enter on the last cell appends a row, entered on its first cell.
    QCOMPARE(m_grid->gridModel()->pendingRow(), 1);
    QCOMPARE(currentField(), QStringLiteral("Code"));
    type(QStringLiteral("B"));
    // Five rows are asked for and two come back, so no third row was stored. The second line's
    // quantity of 1 was never typed; it comes from onNewRecord.
    QCOMPARE(m_lines->readRows(0, 5, {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Qty")}),
             QList<QVariantList>({{"R", "Red", 4}, {"B", "Blue", 1}}));
    QCOMPARE(m_grid->gridModel()->index(0, 2).data().toString(), QStringLiteral("$5.00"));
    // 4 × 1.25 and 1 × 1.25 add up to 6.25, shown through the column's own display function.
    QCOMPARE(m_grid->footerText(2), QStringLiteral("$6.25"));
    QCOMPARE(m_grid->footerText(3), QStringLiteral("5"));
    // Down on the last row appends one more; Up leaves it, and an empty new row is given up.
    QTest::keyClick(m_grid.get(), Qt::Key_Down);
    settle();
    // Two stored rows and the new one, which the grid shows before the table has stored it.
    QCOMPARE(m_grid->gridModel()->rowCount(), 3);
    QTest::keyClick(m_grid.get(), Qt::Key_Up);
    settle();
    QCOMPARE(m_grid->gridModel()->rowCount(), 2);
    // The table must have left its insert as well; a grid that only hid the row would leave it in
    // Insert.
    QCOMPARE(m_lines->state(), TableState::Browse);
}

void TstGridEditing::newRowGivenUp_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape") << true;
    QTest::newRow("left empty") << false;
}

void TstGridEditing::newRowGivenUp()
{
    QFETCH(bool, escape);
    m_grid->appendRow();
    type(QStringLiteral("G"));
    m_grid->appendRow();
    QCOMPARE(m_grid->gridModel()->rowCount(), 2);
    if (escape) {
        QLineEdit* edit = editor();
        // Something is typed first, so Escape has to give up a row that is not empty.
        QTest::keyClicks(edit, QStringLiteral("X"));
        QTest::keyClick(edit, Qt::Key_Escape);
    } else {
        // Moving to the stored row leaves the new one with nothing typed.
        m_grid->setCurrentIndex(m_grid->gridModel()->index(0, 3));
    }
    settle();
    QCOMPARE(m_grid->gridModel()->rowCount(), 1);
    QCOMPARE(m_lines->recordCount(), 1);
    QCOMPARE(m_lines->state(), TableState::Browse);
}

void TstGridEditing::noInsertOrDeleteKeys()
{
    m_grid->appendRow();
    type(QStringLiteral("G"));
    // The keys are pressed on a stored row, so a delete would have a record to take.
    m_grid->setCurrentIndex(m_grid->gridModel()->index(0, 3));
    settle();
    m_grid->setFocus();
    QTest::keyClick(m_grid.get(), Qt::Key_Insert);
    QTest::keyClick(m_grid.get(), Qt::Key_Delete, Qt::ControlModifier);
    settle();
    // The record count would show a delete, and the grid's row count a new row that is not yet
    // stored.
    QCOMPARE(m_lines->recordCount(), 1);
    QCOMPARE(m_grid->gridModel()->rowCount(), 1);
}

void TstGridEditing::refusedPostIsShown()
{
    // The answerer must be in place before the post is refused, or the message would wait for a
    // user.
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // Takes the place of the handler set in init(), for this test alone, since the next one gets a
    // new table.
    m_lines->beforePost = [](Table&) { throw Exception(QStringLiteral("Refused.")); };
    m_grid->appendRow();
    type(QStringLiteral("G"));
    // One message only: the refused post must not be tried again while events are run.
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).text, QStringLiteral("Refused."));
    // The row stays, with what was typed, for the user to mend or give up.
    QCOMPARE(m_lines->state(), TableState::Insert);
    QCOMPARE(m_lines->value(QStringLiteral("Code")).toString(), QStringLiteral("G"));
    QCOMPARE(m_lines->recordCount(), 0);
}

void TstGridEditing::lookupByTextAndList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("fromList");
    QTest::addColumn<QString>("stored");
    QTest::newRow("name typed") << "Green" << false << "G";
    // No colour is called Pink, so the line keeps the R it was stored with.
    QTest::newRow("name unknown") << "Pink" << false << "R";
    QTest::newRow("name begun, chosen from the list") << "Bl" << true << "B";
}

void TstGridEditing::lookupByTextAndList()
{
    QFETCH(QString, typed);
    QFETCH(bool, fromList);
    QFETCH(QString, stored);
    m_grid->appendRow();
    // The line is first stored as Red, so an unchanged line can be told from one that became G or
    // B.
    type(QStringLiteral("R"));
    QCOMPARE(currentField(), QStringLiteral("Name"));
    QLineEdit* edit = editor();
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    if (fromList) {
        QTest::keyClick(edit, Qt::Key_F4);
        // editor() gave the line edit inside the box, so its parent is the box that owns the list.
        auto* box = qobject_cast<GridLookupEdit*>(edit->parentWidget());
        QVERIFY(box && box->listVisible());
        // The list opens on the first name that begins with the typed "Bl", so Enter alone chooses
        // it.
        QCOMPARE(box->listView()->currentIndex().data().toString(), QStringLiteral("Blue"));
        QTest::keyClick(box->listView(), Qt::Key_Return);
    } else {
        QTest::keyClick(edit, Qt::Key_Return);
    }
    settle();
    // The stored key is checked, not the name shown, because the lookup writes to Code.
    QCOMPARE(m_lines->readRows(0, 1, {QStringLiteral("Code")}), QList<QVariantList>({{stored}}));
}

QTEST_MAIN(TstGridEditing)
#include "tst_gridediting.moc"
