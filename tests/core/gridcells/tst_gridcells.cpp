// The cell editors the purchase windows and the sale screen share, over memory tables: the lookup box's
// text button, a typed text that no row of the list has (taken as a new key, or given up), cells that can
// be current only on some rows, a long list opened at a typed code and scrolled to its ends, and the
// picture pop-up (a picture, none, a file that is not one).
#include "Database.h"
#include "GridCellEditors.h"
#include "ScriptedDialogAnswerer.h"
#include "Table.h"
#include "TableCursorSource.h"
#include "TdcxGrid.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The dictionary has to be set before createTable, which has no other source for the fields here.
// The table is built on the address of db, so the database must outlive it; cleanup keeps to that
// order.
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

// Handling one event can post another, as when opening an editor moves the focus, so a single pass
// may stop halfway. Five passes give such follow-up work its turn, and the fixed count means it
// cannot spin forever.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
}

} // namespace

// Qt Test runs init and cleanup around each data row as well as each plain test, so no line or
// colour added by one case is seen by the next.
class TstGridCells : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void unknownText_data();
    void unknownText();
    void textButton();
    void focusableByRow();
    void longList();
    void picturePopup_data();
    void picturePopup();

private:
    GridLookupEdit* box();
    void addColour(const QString& code, const QString& name);

    std::unique_ptr<Database> m_db;
    std::unique_ptr<Table> m_lines;
    std::unique_ptr<Table> m_colours;
    std::unique_ptr<TableCursorSource> m_lineSource;
    std::unique_ptr<TableCursorSource> m_colourList;
    // Shared with the Code column of the grid, so a handler put on it after init, as textButton
    // does, is the one the open editor calls.
    std::shared_ptr<GridLookup> m_lookup;
    std::unique_ptr<TdcxGrid> m_grid;
    // Each text handed to onUnknownText, in order and as the editor passes it, which is after the
    // column's upper-casing.
    QStringList m_asked;
    // What onUnknownText returns: a valid value is the key to take, an invalid one gives the typed
    // text up. It is read only when the text is refused by the list, so a test sets it before
    // typing.
    QVariant m_answer;
};

void TstGridCells::addColour(const QString& code, const QString& name)
{
    m_colours->append();
    m_colours->setValue(QStringLiteral("Code"), code);
    m_colours->setValue(QStringLiteral("Name"), name);
    m_colours->post();
}

void TstGridCells::init()
{
    m_db = std::make_unique<Database>(ConnectionSpec::memory());
    m_lines = memoryTable(*m_db, QStringLiteral("Lines"),
                          {FieldDef {.name = QStringLiteral("Code"), .type = FieldType::ShortString, .size = 10},
                           FieldDef {.name = QStringLiteral("Qty"), .type = FieldType::Int32, .size = 10}});
    m_colours = memoryTable(*m_db, QStringLiteral("Colours"),
                            {FieldDef {.name = QStringLiteral("Code"), .type = FieldType::ShortString, .size = 10},
                             FieldDef {.name = QStringLiteral("Name"), .type = FieldType::ShortString, .size = 20}});
    // The list is read in code order. longList depends on it when it looks for B in the first row
    // and R in the last.
    m_colours->setIndexFieldNames(QStringLiteral("Code"));
    addColour("B", "Blue");
    addColour("R", "Red");
    // A line without a code is never stored. This is what leaves the table empty when an unknown
    // text is given up: the appended line still has no code, and its post is aborted.
    m_lines->beforePost = [](Table& t) {
        if (t.value(QStringLiteral("Code")).toString().isEmpty())
            throw EAbort();
    };
    m_lines->onNewRecord = [](Table& t) { t.setValue(QStringLiteral("Qty"), 1); };
    m_lineSource = std::make_unique<TableCursorSource>(m_lines.get());
    m_colourList = std::make_unique<TableCursorSource>(m_colours.get());
    m_asked.clear();
    m_lookup = std::make_shared<GridLookup>(GridLookup {
        .list = m_colourList.get(),
        .textField = QStringLiteral("Code"),
        .keyField = QStringLiteral("Code"),
        .lineField = QStringLiteral("Code"),
        .columns = {GridColumn {.field = QStringLiteral("Code"), .caption = QStringLiteral("Code")}},
        .textButton = QStringLiteral("Add"),
        .onUnknownText = [this](const QString& text, GridLookupEdit&) -> QVariant {
            m_asked << text;
            // The new colour is added before its key is returned, so the key already has a row in
            // the list when the editor takes it. With the answer GR, typing g asks about G, adds
            // GR and stores GR.
            if (m_answer.isValid())
                addColour(m_answer.toString(), QStringLiteral("New"));
            return m_answer;
        },
    });
    m_grid = std::make_unique<TdcxGrid>();
    m_grid->setCellEditing(true);
    // Qty can be current only on a line of a red colour.
    m_grid->setSource(m_lineSource.get(),
                      {GridColumn {.field = QStringLiteral("Code"), .caption = QStringLiteral("Code"), .editable = true,
                        .upperCase = true, .lookup = m_lookup},
                       GridColumn {.field = QStringLiteral("Qty"), .caption = QStringLiteral("Qty"), .type = FieldType::Int32,
                        .editable = true,
                        .focusableAt = [this](qint64 row) {
                            // The code is read from the table by row number, without moving its
                            // cursor from the line being edited. A row that reads as nothing
                            // counts as not focusable, which also keeps first() from being called
                            // on an empty list.
                            const QList<QVariantList> rows = m_lines->readRows(row, 1, {QStringLiteral("Code")});
                            return !rows.isEmpty() && rows.first().first().toString() == QLatin1String("R");
                        }}});
    m_grid->resize(500, 300);
    m_grid->show();
    // Without an active window QApplication::focusWidget() is null, and box() would find no
    // editor.
    QVERIFY(QTest::qWaitForWindowActive(m_grid.get()));
    m_grid->setFocus();
}

// Users go before what they point to: the grid and the lookup hold plain pointers to the sources,
// the sources to the tables, and the tables to the database. Resetting an empty pointer does
// nothing, so this also works after an init that stopped early.
void TstGridCells::cleanup()
{
    m_grid.reset();
    m_lookup.reset();
    m_colourList.reset();
    m_lineSource.reset();
    m_lines.reset();
    m_colours.reset();
    m_db.reset();
}

// The keyboard focus is in the line edit inside the lookup box, so the box is its parent. The
// result is null when nothing has the focus or another kind of editor has it, so callers check it
// before use.
GridLookupEdit* TstGridCells::box()
{
    settle();
    return qobject_cast<GridLookupEdit*>(QApplication::focusWidget() ? QApplication::focusWidget()->parentWidget() : nullptr);
}

void TstGridCells::unknownText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("stored");

    // The typed letters are lower case and the expected ones upper case, because the column is
    // upperCase: r becomes R, which init put in the list.
    QTest::newRow("a code of the list asks nothing") << "r" << QVariant() << QStringList() << QStringList{"R"};
    QTest::newRow("a new code taken") << "g" << QVariant("GR") << QStringList{"G"} << QStringList{"GR"};
    QTest::newRow("a new code given up") << "g" << QVariant() << QStringList{"G"} << QStringList();
}

void TstGridCells::unknownText()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, answer);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, stored);
    m_answer = answer;
    m_grid->appendRow();
    GridLookupEdit* editor = box();
    QVERIFY(editor);
    QTest::keyClicks(editor->lineEdit(), typed);
    QTest::keyClick(editor->lineEdit(), Qt::Key_Return);
    settle();
    QCOMPARE(m_asked, asked);
    QStringList codes;
    // Read from the table and not from the grid, so a line that is shown but was not posted does
    // not count.
    for (const QVariantList& row : m_lines->readRows(0, int(m_lines->recordCount()), {QStringLiteral("Code")}))
        codes << row.first().toString();
    QCOMPARE(codes, stored);
}

void TstGridCells::textButton()
{
    int clicks = 0;
    m_lookup->onTextButton = [&clicks](GridLookupEdit& edit) {
        ++clicks;
        edit.setText(QStringLiteral("B"));
    };
    m_grid->appendRow();
    GridLookupEdit* editor = box();
    QVERIFY(editor && editor->textButton());
    QCOMPARE(editor->textButton()->text(), "Add");
    QTest::mouseClick(editor->textButton(), Qt::LeftButton);
    QCOMPARE(clicks, 1);
    QCOMPARE(editor->text(), "B");
}

void TstGridCells::longList()
{
    // B, C0000 to C1499 and R: too many to count for the list's opening.
    const int count = GridLookupEdit::LongList + 500;
    // The rows go in through SQL, past m_colours, with one commit for all of them instead of one
    // for each insert.
    QSqlDatabase connection = m_db->connection();
    QVERIFY(connection.transaction());
    QSqlQuery insert(connection);
    QVERIFY(insert.prepare(QStringLiteral("INSERT INTO Colours (Code, Name) VALUES (?, ?)")));
    for (int i = 0; i < count; ++i) {
        // Four digits with leading zeros make the text order the same as the number order: 75
        // gives C0075, which sorts before C0750.
        insert.addBindValue(QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')));
        insert.addBindValue(QStringLiteral("Grey"));
        QVERIFY(insert.exec());
    }
    QVERIFY(connection.commit());
    // m_colours knows nothing of rows inserted by SQL until it is refreshed.
    m_colours->refresh();

    m_grid->appendRow();
    GridLookupEdit* editor = box();
    QVERIFY(editor);
    // No row is exactly C075. The list opens at the first code not below it, C0750, since C0749
    // sorts before C075.
    QTest::keyClicks(editor->lineEdit(), "c075");
    QTest::keyClick(editor->lineEdit(), Qt::Key_F4);
    settle();
    QTableView* list = editor->listView();
    QVERIFY(editor->listVisible());
    QCOMPARE(list->currentIndex().data().toString(), "C0750");
    // Fewer rows than were inserted shows that only a part of the list was read for the opening.
    QVERIFY(list->model()->rowCount() < count);
    const int at = list->currentIndex().row();
    // The row above is loaded too, although the found row is the first one visible, so the user
    // can scroll up from it.
    QCOMPARE(list->model()->index(at - 1, 0).data().toString(), "C0749");
    QCOMPARE(list->rowAt(0), at);

    // Scrolled to either end, the rows read there join those shown, the current one staying; at last
    // every row is there once, in order.
    QAbstractItemModel* rows = list->model();
    // Each round goes to the top and lets the list read more rows above. The limit of 100 rounds
    // turns a list that stops growing into a failed comparison instead of an endless loop.
    for (int i = 0; i < 100 && rows->index(0, 0).data().toString() != QLatin1String("B"); ++i) {
        list->verticalScrollBar()->setValue(0);
        settle();
    }
    // Rows put in above change the row number of the current index, but it must still stand on the
    // same code.
    QCOMPARE(list->currentIndex().data().toString(), "C0750");
    for (int i = 0; i < 100 && rows->index(rows->rowCount() - 1, 0).data().toString() != QLatin1String("R"); ++i) {
        list->scrollToBottom();
        settle();
    }
    // The 1500 inserted codes plus B and R from init make 1502. The strict comparison below fails
    // on a repeated code as well as on a wrong order.
    QCOMPARE(rows->rowCount(), count + 2);
    for (int r = 1; r < rows->rowCount(); ++r)
        QVERIFY2(rows->index(r - 1, 0).data().toString() < rows->index(r, 0).data().toString(), qPrintable(QString::number(r)));

    // The row under the one found is chosen and stored.
    list->scrollTo(list->currentIndex());
    // Down from C0750 gives C0751, which also proves that the current row outlived the scrolling
    // to both ends.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    settle();
    QStringList codes;
    for (const QVariantList& row : m_lines->readRows(0, int(m_lines->recordCount()), {QStringLiteral("Code")}))
        codes << row.first().toString();
    QCOMPARE(codes, QStringList {"C0751"});

    // Opened again at the first code: nothing above it to read.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    m_grid->appendRow();
    editor = box();
    QVERIFY(editor);
    QTest::keyClicks(editor->lineEdit(), "b");
    QTest::keyClick(editor->lineEdit(), Qt::Key_F4);
    settle();
    QCOMPARE(editor->listView()->currentIndex().row(), 0);
    QCOMPARE(editor->listView()->currentIndex().data().toString(), "B");
    QTest::keyClick(editor->listView(), Qt::Key_Escape);
}

void TstGridCells::focusableByRow()
{
    for (const char* code : {"B", "R"}) {
        m_lines->append();
        m_lines->setValue(QStringLiteral("Code"), QString::fromLatin1(code));
        m_lines->post();
    }
    // The lines were posted straight to the table, so the model is told to read them again.
    m_grid->gridModel()->reload();
    settle();
    const GridModel* model = m_grid->gridModel();
    // Column 1 is Qty. The model expresses focusableAt through the selectable flag: off for row 0
    // with code B, on for row 1 with code R.
    QVERIFY(!(model->flags(model->index(0, 1)) & Qt::ItemIsSelectable));
    QVERIFY(model->flags(model->index(1, 1)) & Qt::ItemIsSelectable);
    // Enter on the blue line's code goes to the next line, on the red line's to its quantity.
    m_grid->setCurrentIndex(model->index(0, 0));
    settle();
    // Sent to the widget that has the focus, since an open cell editor takes the keys and not the
    // grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    QCOMPARE(m_grid->currentIndex(), model->index(1, 0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    QCOMPARE(m_grid->currentIndex(), model->index(1, 1));
}

void TstGridCells::picturePopup_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opened");
    // The message is only the part after the file's path; an empty one means that the user is told
    // nothing.
    QTest::addColumn<QString>("message");
    QTest::newRow("a picture") << "png" << true << "";
    QTest::newRow("no picture") << "" << false << "";
    QTest::newRow("not a picture") << "txt" << false << " is not a valid picture file.";
}

void TstGridCells::picturePopup()
{
    QFETCH(QString, kind);
    QFETCH(bool, opened);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString file;
    if (kind == "png") {
        file = dir.filePath("item.png");
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(file));
    } else if (kind == "txt") {
        // The name ends like a picture's, so the refusal has to come from the content.
        file = dir.filePath("item.jpg");
        QFile text(file);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
    }
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    GridPictureEdit editor(file);
    editor.show();
    int closed = 0;
    // Connected before showPicture, because with no picture or a bad file nothing happens after
    // that call that could still close the editor, yet one closed signal is expected there too.
    connect(&editor, &GridPictureEdit::closed, this, [&closed] { ++closed; });
    QCOMPARE(editor.showPicture(), opened);
    QCOMPARE(editor.pictureVisible(), opened);
    if (opened) {
        QCOMPARE(editor.pictureLabel()->pixmap().size(), QSize(40, 30));
        QTest::keyClick(editor.pictureLabel(), Qt::Key_Return);
        QVERIFY(!editor.pictureVisible());
    }
    QCOMPARE(closed, 1);
    QCOMPARE(user.requests().size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QVERIFY(user.requests().first().text.startsWith(file + message));
}

// Widgets need a QApplication, which this macro creates; the guiless variant would not.
QTEST_MAIN(TstGridCells)
#include "tst_gridcells.moc"
