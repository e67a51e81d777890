// Label formats without windows: the set-up window's choices, new and predefined format records checked
// field by field, what every catalogue stock becomes, the editor's table, field choices and status
// texts, and a prepared format posted and read back with the engine's own client.
#include "DbTestFixture.h"
#include "LabelFormatEditor.h"
#include "LabelSetup.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"
#include "Table.h"

#include <QTest>

#include <cmath>
#include <functional>

// Checks label formats from the stock catalogue through to the stored record. Builders in the
// anonymous namespace write out the field values expected of a format, and the differences
// functions compare a whole record with them, reading it either from a table cursor or from the
// editor before posting. Before each test and each data row, init gives an empty database with the
// four format tables, which the editor made by editorFor then works on. Most database tests follow
// one path: begin or prepare a record, check it, post it, then read it back through the cursor or
// the engine's client. The two choice enums are declared as metatypes so that data rows can carry
// them.
Q_DECLARE_METATYPE(LabelRowsChoice)
Q_DECLARE_METATYPE(LabelIncludeChoice)

namespace {

using namespace LabelFormat;

// A record as expected: field name -> value; a field not named holds what a new record holds.
using Expected = QVariantMap;

// A new format record, written out from what the shop expects of a new format.
Expected newFormat()
{
    // Name, Description and the page measurements are left out on purpose: differences takes a
    // missing key as "must be null", so a new format that filled them in would fail.
    Expected e;
    for (int n = 1; n <= 8; ++n) {
        e[PrintField(n)] = false;
        e[FieldX(n)] = 0.0;
        e[FieldY(n)] = 0.0;
        e[FieldW(n)] = 120.0;
        e[FieldAlign(n)] = 0;
        e[FieldSize(n)] = 8;
        e[FieldFont(n)] = QStringLiteral("Arial");
        e[FieldBold(n)] = false;
        e[FieldItalic(n)] = false;
        e[FieldUnderline(n)] = false;
        e[FieldStrike(n)] = false;
    }
    e[PrintBarcode] = false;
    e[BarcodeX] = 0.0;
    e[BarcodeY] = 0.0;
    e[BarcodeW] = 80.0;
    e[BarcodeH] = 40.0;
    // The type starts at 1 here, while formats prepared with a barcode, or for a narrow stock, are
    // expected to hold 0. Rows that leave the 1 in place thereby show that the barcode settings
    // were not touched.
    e[BarcodeType] = 1;
    e[BarcodeChecksum] = false;
    e[BarcodeText] = false;
    e[PrintImage] = false;
    e[ImageX] = 0.0;
    e[ImageY] = 0.0;
    e[ImageW] = 40.0;
    e[ImageH] = 40.0;
    e[ImageAlign] = 0;
    return e;
}

// "10100000" -> PrintField1 and PrintField3 set, the others clear.
void setPrinted(Expected& e, const char* lines)
{
    // The string needs at least eight characters, one for each field; character 0 belongs to field
    // 1.
    for (int n = 1; n <= 8; ++n)
        e[PrintField(n)] = lines[n - 1] == '1';
}

void setPage(Expected& e, QList<double> mm, int columns, int rows)
{
    // The order of this array is the order of the numbers in mm, which must hold eight. In {215.9,
    // 279.4, 4.8, 12.7, 66.7, 25.4, 69.8, 25.4} the paper is 215.9 by 279.4, the margins 4.8 and
    // 12.7, the label 66.7 by 25.4 and the pitches 69.8 and 25.4.
    const char* fields[] = {PaperWidth, PaperHeight, MarginLeft, MarginTop, Width, Height, HorizontalPitch, VerticalPitch};
    for (int i = 0; i < 8; ++i)
        e[fields[i]] = mm[i];
    e[NoofColumns] = columns;
    e[NoofRows] = rows;
}

// The two-column layout of the narrow stocks: lines at x 1 and x right, the tops of line pairs, width
// 20, one font size; barcode and picture in the right column at y 1.
void setNarrow(Expected& e, double right, QList<double> pairTops, int size)
{
    for (int n = 1; n <= 8; ++n) {
        // Odd fields stand in the left column and even ones in the right. Integer division pairs
        // them: fields 1 and 2 take pairTops[0], fields 7 and 8 take pairTops[3], so the list
        // needs four entries even when fewer lines are printed.
        e[FieldX(n)] = n % 2 ? 1.0 : right;
        e[FieldY(n)] = pairTops[(n - 1) / 2];
        e[FieldW(n)] = 20.0;
        e[FieldSize(n)] = size;
    }
    e[BarcodeX] = right;
    e[BarcodeY] = 1.0;
    e[BarcodeW] = 21.0;
    e[BarcodeH] = 10.0;
    // Type and position are expected on narrow stocks even when no barcode or picture is printed;
    // only the print flags depend on that choice.
    e[BarcodeType] = 0;
    e[ImageX] = right;
    e[ImageY] = 1.0;
    e[ImageW] = 10.0;
    e[ImageH] = 10.0;
}

// Every field of a record against the expected values; a field expected nowhere is null.
QString differences(const TableDictionary& dictionary, const std::function<QVariant(const QString&)>& read,
                    const Expected& expected)
{
    // All mismatches are gathered into one text, so comparing the result with an empty string
    // shows every wrong field at once instead of stopping at the first.
    QStringList out;
    for (const FieldDef& f : dictionary.fields) {
        // The key differs from record to record, so no fixed expectation can name it.
        if (f.name == QLatin1String(RecID))
            continue;
        const QVariant have = read(f.name);
        const QVariant want = expected.value(f.name);
        // Three cases: no expected value demands an invalid or null one; a double must be present
        // and exactly equal; anything else may match as a value or as text, so an integer 8 equals
        // a stored "8".
        const bool same = !want.isValid() ? !have.isValid() || have.isNull()
            : want.typeId() == QMetaType::Double ? have.isValid() && have.toDouble() == want.toDouble()
                                                 : have == want || (have.isValid() && have.toString() == want.toString());
        if (!same)
            out << f.name + QStringLiteral(": have ") + have.toString() + QStringLiteral(", want ") + want.toString();
    }
    return out.join(QStringLiteral("; "));
}

// The cursor's current record.
QString differences(Table& table, const Expected& expected)
{
    return differences(table.dictionary(), [&](const QString& f) { return table.value(f); }, expected);
}

// The record being edited.
QString differences(const RecordEditor& record, const Expected& expected)
{
    return differences(record.table().dictionary(), [&](const QString& f) { return record.value(f); }, expected);
}

} // namespace

// Qt Test runs each private slot as a test, apart from init and cleanup, which surround every run,
// and the _data slots, which supply the rows for the test of the same name.
class TstLabelFormats : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void setupChoices();
    void setupRefusesUnknownStock();
    void newFormatRecord();
    void predefinedFormat_data();
    void predefinedFormat();
    void everyStockMakesAPrintableFormat();
    void editorKinds_data();
    void editorKinds();
    void preparedFormatReadBack();
    void pendingEditPostedBeforePreparing();

private:
    std::unique_ptr<LabelFormatEditor> editorFor(LabelFormatKind kind);

    // Declared before m_db, so the database is destroyed first if both are still alive at the end.
    DbTest::Fixture m_fixture;
    std::unique_ptr<Database> m_db;
};

void TstLabelFormats::init()
{
    // Runs again for every data row, which is why tests can expect a format count of 0 or 1
    // without deleting anything.
    KVEL_FRESH_DATABASE(m_fixture);
    m_db = m_fixture.open();
    for (const char* table : {KvelIlb::TableName, KvelClb::TableName, KvelSlb::TableName, KvelRlb::TableName})
        m_db->createTable(*GetTableDictionary(QString::fromLatin1(table)));
}

void TstLabelFormats::cleanup()
{
    // By now the test function has returned and its editor is gone, so nothing still refers to the
    // database being closed.
    m_db.reset();
}

std::unique_ptr<LabelFormatEditor> TstLabelFormats::editorFor(LabelFormatKind kind)
{
    // The editor is built on a reference to the database and must not outlive the test that asked
    // for it. The source table's dictionary is what the field choices are drawn from.
    auto editor = std::make_unique<LabelFormatEditor>(*m_db);
    editor->setup(kind, *GetTableDictionary(QString::fromLatin1(InfoFor(kind).sourceTable)));
    return editor;
}

void TstLabelFormats::setupChoices()
{
    LabelSetup setup;
    // Rows and stock text are spoiled first, so that the checks after begin show it resetting them
    // rather than finding untouched defaults.
    setup.rows = LabelRowsChoice::FourRows;
    setup.stockText = QStringLiteral("junk");
    setup.begin();
    QCOMPARE(setup.rows, LabelRowsChoice::TwoRows);
    QCOMPARE(setup.include, LabelIncludeChoice::Nothing);
    QCOMPARE(setup.stockText, QStringLiteral("Bow Label"));
    QCOMPARE(LabelSetup::stockNames().size(), LabelStockCount);
    QCOMPARE(LabelSetup::stockNames().first(), QStringLiteral("Bow Label"));

    setup.stockText = QStringLiteral("5160=Address");
    QString refusal;
    QVERIFY(setup.accept(&refusal));
    const LabelStock& stock = setup.stock();
    QCOMPARE(stock.columns, 3);
    QCOMPARE(stock.rows, 10);
    QCOMPARE(stock.labelWidth.millimetres(), 66.7);
    QCOMPARE(stock.labelHeight.millimetres(), 25.4);
    QCOMPARE(stock.horizontalPitch.millimetres(), 69.8);
    QCOMPARE(stock.verticalPitch.millimetres(), 25.4);

    // Matching ignores case, and the stock found reports its name in the catalogue's spelling, not
    // as typed.
    setup.stockText = QStringLiteral("l7160=address");
    QVERIFY(setup.accept(&refusal));
    QCOMPARE(setup.stock().displayName(), QStringLiteral("L7160=Address"));
}

void TstLabelFormats::setupRefusesUnknownStock()
{
    LabelSetup setup;
    setup.begin();
    // One "d" short of a real stock name: a near miss must be refused, not matched to the closest
    // entry. The refusal quotes the typed text, and the index is still that of the first stock.
    setup.stockText = QStringLiteral("5160=Adress");
    QString refusal;
    QVERIFY(!setup.accept(&refusal));
    QCOMPARE(refusal, QStringLiteral("Label type \"5160=Adress\" is not in the list."));
    QCOMPARE(setup.stockIndex(), 0);
}

void TstLabelFormats::newFormatRecord()
{
    const auto editor = editorFor(LabelFormatKind::Items);
    // Begun in the editor: shown with the new-format values before anything is typed, and saved so.
    editor->file().insertRecord();
    // Checked before posting as well as after, which separates values set when the insert begins
    // from values filled in by saving.
    QCOMPARE(differences(editor->file().editor(), newFormat()), QString());
    editor->file().postRecord();
    Table& t = *editor->formats();
    t.refresh();
    QCOMPARE(differences(t, newFormat()), QString());

    // Appended to the cursor by other code: the same values.
    t.append();
    // The append goes straight to the cursor, past the editor, so the defaults must come with the
    // table's own append.
    QCOMPARE(differences(t, newFormat()), QString());
    t.post();
    t.refresh();
    // Two records now exist with the same expected values, so the check holds whichever of them
    // the cursor stands on after the refresh.
    QCOMPARE(differences(t, newFormat()), QString());
}

void TstLabelFormats::predefinedFormat_data()
{
    QTest::addColumn<QString>("stock");
    QTest::addColumn<LabelRowsChoice>("rows");
    QTest::addColumn<LabelIncludeChoice>("include");
    QTest::addColumn<Expected>("expected");

    // One variable serves all rows. Each later block assigns newFormat() again, or fields set for
    // the previous stock would leak into the next expectation.
    Expected e = newFormat();
    e[Name] = QStringLiteral("Bow Label");
    e[Description] = QStringLiteral("Bow Label Four Row  with Barcode");
    setPage(e, {56, 12.7, 2.6, 0, 50.8, 10.4, 50.8, 10.4}, 1, 1);
    // With a barcode or picture, only the odd fields print, one for each row, leaving the right
    // column free. Without one, both columns print: two rows give "11110000" and three give
    // "11111100".
    setPrinted(e, "10101010");
    // The font shrinks as rows are added: size 10 for two rows, 8 for three and 7 for four.
    setNarrow(e, 34, {1.5, 3.5, 5.5, 7.5}, 7);
    e[PrintBarcode] = true;
    QTest::newRow("bow label, four rows, barcode") << "Bow Label" << LabelRowsChoice::FourRows
                                                   << LabelIncludeChoice::Barcode << e;

    e = newFormat();
    // The stored name holds ten characters, so "5160=Address" is cut to "5160=Addre"; the
    // description keeps the full stock name. There is no setNarrow here, so lines keep the
    // positions and size of a new format.
    e[Name] = QStringLiteral("5160=Addre");
    e[Description] = QStringLiteral("5160=Address Two Row");
    setPage(e, {215.9, 279.4, 4.8, 12.7, 66.7, 25.4, 69.8, 25.4}, 3, 10);
    setPrinted(e, "11110000");
    QTest::newRow("5160, two rows, nothing") << "5160=Address" << LabelRowsChoice::TwoRows
                                             << LabelIncludeChoice::Nothing << e;

    e = newFormat();
    e[Name] = QStringLiteral("Tail Label");
    e[Description] = QStringLiteral("Tail Label Three Row  with Image");
    setPage(e, {86, 12.7, 3, 0, 55.9, 10, 55.9, 12.7}, 1, 1);
    setPrinted(e, "10101000");
    // The last top is 0 because fields 7 and 8 are not used with three rows, yet their position is
    // still compared.
    setNarrow(e, 21, {1.5, 4.5, 7.5, 0}, 8);
    e[PrintImage] = true;
    QTest::newRow("tail label, three rows, image") << "Tail Label" << LabelRowsChoice::ThreeRows
                                                   << LabelIncludeChoice::Image << e;

    e = newFormat();
    e[Name] = QStringLiteral("Bow Label");
    e[Description] = QStringLiteral("Bow Label Two Row");
    setPage(e, {56, 12.7, 2.6, 0, 50.8, 10.4, 50.8, 10.4}, 1, 1);
    setPrinted(e, "11110000");
    setNarrow(e, 34, {3.0, 6.5, 0, 0}, 10);
    QTest::newRow("bow label, two rows, nothing") << "Bow Label" << LabelRowsChoice::TwoRows
                                                  << LabelIncludeChoice::Nothing << e;

    e = newFormat();
    e[Name] = QStringLiteral("L7160=Addr");
    e[Description] = QStringLiteral("L7160=Address Four Row  with Barcode");
    setPage(e, {210.1, 296.9, 7.2, 15.9, 63.5, 38.1, 66, 38.1}, 3, 7);
    setPrinted(e, "10101010");
    e[PrintBarcode] = true;
    // Choosing a barcode changes the type from the new format's 1 to 0 on a wide stock too, but
    // its position and size stay at the defaults.
    e[BarcodeType] = 0;
    QTest::newRow("L7160, four rows, barcode") << "L7160=Address" << LabelRowsChoice::FourRows
                                               << LabelIncludeChoice::Barcode << e;

    e = newFormat();
    // The cut at ten characters falls just after the space, and that trailing space must survive
    // storing and reading back.
    e[Name] = QStringLiteral("WorkSaver ");
    e[Description] = QStringLiteral("WorkSaver Inserts 1/3 Cut=Tabs Three Row");
    setPage(e, {215.9, 279.4, 12.7, 12.7, 79.502, 12.7, 111.252, 12.7}, 2, 20);
    setPrinted(e, "11111100");
    QTest::newRow("30-character name, 54-character description")
        << "WorkSaver Inserts 1/3 Cut=Tabs" << LabelRowsChoice::ThreeRows << LabelIncludeChoice::Nothing << e;
}

void TstLabelFormats::predefinedFormat()
{
    QFETCH(QString, stock);
    QFETCH(LabelRowsChoice, rows);
    QFETCH(LabelIncludeChoice, include);
    QFETCH(Expected, expected);

    const auto editor = editorFor(LabelFormatKind::Items);
    const int index = FindLabelStock(stock);
    // Stops the row here when the name is not in the catalogue, before the index is used to fetch
    // a stock.
    QVERIFY(index >= 0);
    editor->preparePredefined(*LabelStockAt(index), rows, include);
    QVERIFY(editor->file().editor().isInserting());
    // The first comparison covers what was prepared, the second what the table returned after
    // posting; a value lost or rounded in storage fails only the second.
    QCOMPARE(differences(editor->file().editor(), expected), QString());
    editor->file().postRecord();
    Table& t = *editor->formats();
    t.refresh();
    QCOMPARE(differences(t, expected), QString());
}

void TstLabelFormats::everyStockMakesAPrintableFormat()
{
    // What label printing places from a format: every label of the sheet inside the paper, within
    // 0.05 mm. An envelope takes the paper turned on its side; continuous stock has no sheet height.
    constexpr double Tolerance = 0.05;
    // Works on the prepared field list alone, with no record or database involved. The map lets
    // the checks look up values by field name.
    for (const LabelStock& stock : LabelStocks()) {
        QVariantMap f;
        for (const FormatFieldValue& v :
             PredefinedLabelFormat(stock, LabelRowsChoice::TwoRows, LabelIncludeChoice::Nothing))
            f[v.field] = v.value;
        const QByteArray where = stock.displayName().toUtf8();
        const double w = f[Width].toDouble();
        const double h = f[Height].toDouble();
        const int columns = f[NoofColumns].toInt();
        const int rows = f[NoofRows].toInt();
        QVERIFY2(w > 0 && h > 0 && columns >= 1 && rows >= 1, where);
        QVERIFY2(f[MarginLeft].toDouble() >= 0 && f[MarginTop].toDouble() >= 0, where);
        const bool envelope = stock.name.ends_with("=Envelope");
        // For an envelope the stored height is the width the label is laid across, so the two
        // paper sizes change places before the edges are compared.
        const double paperW = f[envelope ? PaperHeight : PaperWidth].toDouble();
        const double paperH = f[envelope ? PaperWidth : PaperHeight].toDouble();
        // The last label begins a whole number of pitches after the margin, and its own width is
        // then added. For 5160=Address that is 4.8 + 2 * 69.8 + 66.7 = 211.1, inside the paper
        // width of 215.9.
        const double right = f[MarginLeft].toDouble() + (columns - 1) * f[HorizontalPitch].toDouble() + w;
        const double bottom = f[MarginTop].toDouble() + (rows - 1) * f[VerticalPitch].toDouble() + h;
        QVERIFY2(right <= paperW + Tolerance, QByteArray(where + " right edge " + QByteArray::number(right)).constData());
        // A paper height of 0 marks continuous stock. There is no bottom edge to compare with, so
        // the format may have only one row.
        if (f[PaperHeight].toDouble() == 0)
            QVERIFY2(rows == 1, where);
        else
            QVERIFY2(bottom <= paperH + Tolerance, QByteArray(where + " bottom edge " + QByteArray::number(bottom)).constData());
    }
}

void TstLabelFormats::editorKinds_data()
{
    QTest::addColumn<LabelFormatKind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("firstField");
    QTest::addColumn<bool>("imageField");
    // Only the items row expects an image field; the other three kinds must report none.
    QTest::newRow("items") << LabelFormatKind::Items << "Item Label Formats" << "KvelIlb" << "Code" << true;
    QTest::newRow("clients") << LabelFormatKind::Clients << "Client Label Formats" << "KvelClb" << "Name"
                             << false;
    QTest::newRow("suppliers") << LabelFormatKind::Suppliers << "Supplier Label Formats" << "KvelSlb"
                               << "Code" << false;
    QTest::newRow("repairs") << LabelFormatKind::Repairs << "Repair Label Formats" << "KvelRlb" << "RepairNo"
                             << false;
}

void TstLabelFormats::editorKinds()
{
    QFETCH(LabelFormatKind, kind);
    QFETCH(QString, caption);
    QFETCH(QString, table);
    QFETCH(QString, firstField);
    QFETCH(bool, imageField);

    const auto editor = editorFor(kind);
    QCOMPARE(editor->caption(), caption);
    QCOMPARE(editor->formats()->tableName(), table);
    QCOMPARE(editor->formats()->indexName(), QStringLiteral("By Name"));
    QCOMPARE(editor->hasImageField(), imageField);
    QCOMPARE(editor->sortOrderText(), QStringLiteral("Sort Order: By Name"));
    QCOMPARE(editor->formatCountText(), QStringLiteral("Number of Formats: 0"));

    // The field choices: the source's fields in order, without the automatic key, memos and pictures.
    const TableDictionary source = *GetTableDictionary(QString::fromLatin1(InfoFor(kind).sourceTable));
    const QStringList choices = editor->fieldChoices();
    QCOMPARE(choices.first(), firstField);
    QStringList expected;
    for (const FieldDef& f : source.fields) {
        if (f.type != FieldType::AutoInc && f.type != FieldType::BlobMemo && f.type != FieldType::BlobGraphic)
            expected << f.name;
    }
    QCOMPARE(choices, expected);
    // Shows that the source has at least one field to leave out; without this, the comparison
    // above could pass with nothing filtered.
    QVERIFY(choices.size() < source.fields.size());
    QVERIFY(!choices.contains(QStringLiteral("RecID")));
    QVERIFY(!choices.contains(QStringLiteral("Notes")));
}

void TstLabelFormats::preparedFormatReadBack()
{
    const auto editor = editorFor(LabelFormatKind::Items);
    editor->preparePredefined(*LabelStockAt(FindLabelStock(u"WorkSaver Inserts 1/5 Cut=Tabs")),
                              LabelRowsChoice::ThreeRows, LabelIncludeChoice::Barcode);
    editor->file().postRecord();
    QCOMPARE(editor->formatCountText(), QStringLiteral("Number of Formats: 1"));

    // Reading through the engine's client bypasses the program's own table code, so an error made
    // alike in writing and reading cannot hide. Each record comes back as one line with "|"
    // between the values.
    const QStringList rows = m_fixture.client(
        QStringLiteral("SELECT \"Name\", \"Description\", \"PaperWidth\", \"MarginLeft\", \"Width\", \"HorizontalPitch\", "
                       "\"NoofColumns\", \"NoofRows\", \"PrintBarcode\", \"BarcodeType\", \"Field1W\" = 120 FROM ")
        + DbTest::from(QStringLiteral("KvelIlb")));
    // SQLite prints a true value as 1, the other engine as t. This covers both the stored
    // PrintBarcode flag and the result of the "Field1W" = 120 comparison.
    const QString t = DbTest::Engine == DatabaseEngine::SQLite ? QStringLiteral("1") : QStringLiteral("t");
    // The description stops at 40 characters: the stock name takes 30 and " Three Row" 10, so the
    // "  with Barcode" ending seen on shorter names no longer fits.
    QCOMPARE(rows, QStringList{QStringLiteral("WorkSaver |WorkSaver Inserts 1/5 Cut=Tabs Three Row|215.9|12.7|"
                                              "44.45|52.07|4|20|")
                               + t + QStringLiteral("|0|") + t});
}

void TstLabelFormats::pendingEditPostedBeforePreparing()
{
    ScriptedDialogAnswerer user; // asked nothing: the edit is saved as it stands
    const auto editor = editorFor(LabelFormatKind::Suppliers);
    LabelFormatFile& file = editor->file();
    const QString names = QStringLiteral("SELECT \"Name\", \"Description\" FROM ") + DbTest::from(QStringLiteral("KvelSlb"));

    // A new format being typed.
    file.insertRecord();
    file.editor().setValue(QString::fromLatin1(Name), QStringLiteral("MINE"));
    // Preparing must first post the record being typed and then begin another insert; reusing the
    // open one would overwrite MINE with the stock's name.
    editor->preparePredefined(*LabelStockAt(0), LabelRowsChoice::TwoRows, LabelIncludeChoice::Nothing);
    QVERIFY(file.editor().isInserting());
    QCOMPARE(file.editor().value(QString::fromLatin1(Name)).toString(), QStringLiteral("Bow Label"));
    // Drops the prepared record only. MINE is already stored, with nothing after the "|" because
    // no description was typed.
    file.cancelRecord();
    QCOMPARE(m_fixture.client(names), QStringList{QStringLiteral("MINE|")});
    QCOMPARE(editor->formatCountText(), QStringLiteral("Number of Formats: 1"));

    // A stored format being changed.
    file.editor().setValue(QString::fromLatin1(Description), QStringLiteral("Shelf"));
    editor->preparePredefined(*LabelStockAt(0), LabelRowsChoice::TwoRows, LabelIncludeChoice::Nothing);
    QVERIFY(file.editor().isInserting());
    file.cancelRecord();
    QCOMPARE(m_fixture.client(names), QStringList{QStringLiteral("MINE|Shelf")});
    // No question was put to the user during either save.
    QVERIFY(user.requests().isEmpty());
}

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstLabelFormats)
#include "tst_labelformats.moc"
