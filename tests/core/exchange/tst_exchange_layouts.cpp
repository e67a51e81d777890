// Every field of the three exchange files in its place and form: the records are filled with a value of
// its own in every field, the file is written, read back by python3's csv, and each field is compared
// with the text that the hand-written table of ExchangeColumns.h and the value give. Booleans take a
// different pattern in each record, so that two Boolean fields that changed places show.
#include "ExchangeColumns.h"
#include "ExchangeFiles.h"
#include "ExchangeFixture.h"
#include "ScriptedDialogAnswerer.h"
#include "TestTools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace ExchangeColumns;

namespace {

// Records per file: seven give every Boolean field of the settings (positions below 128) a pattern of
// its own.
constexpr int Records = 7;

// A value for a field of a record, unlike any other field's or record's, and the text the file carries
// for it.
struct Sample {
    QVariant value;
    QString text;
};

Sample sampleFor(const FieldDef& def, const Column& column, int record)
{
    // Small enough for the narrowest integer field: position 120 with record 6 gives 126, within a
    // signed byte. It differs between the fields of one record, but position 4 in record 2 and
    // position 5 in record 1 both give 6.
    const int n = column.position + record;
    // Different for every pair of position and record as long as there are at most 8 records, as
    // each position has a block of eight numbers.
    const int unique = column.position * 8 + record;
    // Base 36 keeps the tag short: the largest number, 120 * 8 + 6 = 966, becomes "FQU".
    const QString tag = QStringLiteral("F") + QString::number(unique, 36).toUpper();
    switch (def.type) {
    case FieldType::Boolean: {
        // Record r shows bit r of the position. Position 5, binary 101, is true in records 0 and 2
        // and false in the others. Two different positions below 128 differ in one of the seven
        // bits at least.
        const bool on = (column.position >> record) & 1;
        if (column.form == Form::UpperBoolean)
            return {on, on ? QStringLiteral("TRUE") : QStringLiteral("FALSE")};
        return {on, on ? QStringLiteral("True") : QStringLiteral("False")};
    }
    case FieldType::Byte:
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
        return {n, QString::number(n)};
    case FieldType::Double:
        switch (column.form) {
        case Form::Whole:
            // The stored value has a fraction that the file must drop. At .25, cutting off and
            // rounding give the same number.
            return {n + 0.25, QString::number(n)};
        case Form::TwoDecimals:
            return {n + 0.25, QString::number(n) + QStringLiteral(".25")};
        case Form::TextForm:
            // One decimal only: this form writes the number as it is and must not fill it up to
            // two decimals.
            return {n + 0.5, QString::number(n) + QStringLiteral(".5")};
        default:  // a number kept as text: a barcode's value
            return {4000000.0 + unique, QString::number(4000000 + unique)};
        }
    case FieldType::Currency:
        return {QVariant::fromValue(Currency::fromCents(qint64(n) * 100 + 25)), QString::number(n) + QStringLiteral(".25")};
    case FieldType::Date: {
        // Position 1 in record 0 gives 8 days after 1 January 2024, the 9th, and the text "45300",
        // the days since 30 December 1899.
        const QDate date = QDate(2024, 1, 1).addDays(unique);
        return {date, QString::number(QDate(1899, 12, 30).daysTo(date))};
    }
    case FieldType::BlobMemo:
        // A line break inside a memo would end the record, so the file carries the two control
        // characters in its place. The literal is in two parts because "\x01e" would be read as
        // one hexadecimal escape.
        return {QString(tag + QStringLiteral("\r\nend")), QString(tag + QStringLiteral("\x02\x01" "end"))};
    default: {
        // Texts with room for it carry a letter of the upper half of the code page.
        const QString text = def.size >= 8 ? QStringLiteral("\u00E9") + tag : tag;
        return {text, text};
    }
    }
}

// The file as python3's csv reads it: rows of fields, and whether every line ends with CR LF.
struct CsvFile {
    QList<QStringList> rows;
    bool crLfOnly = false;
};

// An independent reader checks the file, so an error shared by the program's own writer and reader
// cannot hide. Quotes have no special meaning, and newline='' keeps Python from changing the line
// ends. The counts of CR, LF and CR LF must agree, so a lone CR or LF shows.
CsvFile readByPython(const QString& fileName)
{
    const TestTools::ToolRun read = TestTools::python(
        QStringLiteral("import csv, json, sys\n"
                       "raw = open(sys.argv[1], 'rb').read()\n"
                       "with open(sys.argv[1], encoding='cp1252', newline='') as f:\n"
                       "    rows = list(csv.reader(f, delimiter='\\t', quoting=csv.QUOTE_NONE, strict=True))\n"
                       "crlf = raw.endswith(b'\\r\\n') and raw.count(b'\\n') == raw.count(b'\\r\\n') == raw.count(b'\\r')\n"
                       "json.dump({'rows': rows, 'crlf': crlf}, sys.stdout)\n"),
        {fileName});
    CsvFile file;
    // A failed run returns its failure text as the only row, so the caller's comparison of the
    // first line prints it.
    if (!read.ok) {
        file.rows.append({read.failure});
        return file;
    }
    const QJsonObject json = QJsonDocument::fromJson(read.out).object();
    for (const QJsonValue& row : json.value(QStringLiteral("rows")).toArray()) {
        QStringList fields;
        for (const QJsonValue& field : row.toArray())
            fields.append(field.toString());
        file.rows.append(fields);
    }
    file.crLfOnly = json.value(QStringLiteral("crlf")).toBool();
    return file;
}

// The fields of a record that differ from what the table expects, one line each.
QStringList differences(const QString& what, const QStringList& fields, const QList<Column>& columns, const QStringList& expected)
{
    QStringList lines;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString got = i < fields.size() ? fields.at(i) : QStringLiteral("<none>");
        // The last three texts go into one arg() call, which replaces them together. A "%"
        // followed by a digit in a value is then not taken for a place marker.
        if (got != expected.at(i))
            lines.append(QStringLiteral("%1, field %2 (%3): '%4' instead of '%5'")
                             .arg(what)
                             .arg(columns.at(i).position)
                             .arg(columns.at(i).field, got, expected.at(i)));
    }
    return lines;
}

// Source::Line has no dictionary and would fall through to the item table, so callers must sort
// those columns out first.
TableDictionary dictionaryOf(Source source)
{
    switch (source) {
    case Source::Company:
        return KvelCmp::dictionary();
    case Source::Defaults:
        return KvelDef::dictionary();
    case Source::Store:
        return KvelStr::dictionary();
    default:
        return KvelItm::dictionary();
    }
}

// The transfer window's lines: item code, cost and quantity.
std::unique_ptr<Table> transferLines(TData& data)
{
    // Only the columns that the test fills, and a record number. The names ItemCode, Cost and
    // Quantity are those the test sets by name later.
    TableDictionary d;
    d.tableName = QStringLiteral("Lines");
    d.fields = {
        FieldDef{.name = QStringLiteral("RecID"), .type = FieldType::AutoInc, .size = 10},
        FieldDef{.name = QStringLiteral("ItemCode"), .type = FieldType::ShortString, .size = 15},
        FieldDef{.name = QStringLiteral("Cost"), .type = FieldType::Currency, .size = 16},
        FieldDef{.name = QStringLiteral("Quantity"), .type = FieldType::Int32, .size = 10},
    };
    // The table keeps a plain pointer to the temporary database, so it must be destroyed before
    // the TData it came from.
    auto table = std::make_unique<Table>(data.dbTmp.get());
    table->setTableName(TmpFileName());
    table->setFieldDefs(d);
    table->createTable();
    table->open();
    return table;
}

}  // namespace

// The first test checks the hand-written tables, on which the others rest. Those fill the database
// with samples, export through the program, read the file by Python and compare it with the texts
// noted while filling.
class TstExchangeLayouts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void tablesAreWhole_data();
    void tablesAreWhole();
    void itemFileFields();
    void storeFileFields();
    void settingsFileFields();
};

void TstExchangeLayouts::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("KvelLbl"));
    // Back to the default formats, so the expected number texts do not depend on settings made
    // earlier.
    FormatSettings() = TFormatSettings();
}

void TstExchangeLayouts::tablesAreWhole_data()
{
    QTest::addColumn<int>("file");
    QTest::addColumn<int>("fields");
    QTest::newRow("ItemExp") << 0 << 51;
    QTest::newRow("StrExp") << 1 << 7;
    QTest::newRow("DefExp") << 2 << 120;
}

// The hand-written tables themselves: positions 1 to n in order, each a field of its table.
void TstExchangeLayouts::tablesAreWhole()
{
    QFETCH(int, file);
    QFETCH(int, fields);
    const QList<Column>& columns = file == 0 ? ExchangeColumns::itemFile() : file == 1 ? ExchangeColumns::storeFile() : ExchangeColumns::settingsFile();
    QCOMPARE(columns.size(), fields);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const Column& c = columns.at(i);
        // Samples are made from the position while differences() compares by index. The two agree
        // only if position is index plus one throughout.
        QCOMPARE(c.position, int(i + 1));
        if (c.source != Source::Line)
            QVERIFY2(dictionaryOf(c.source).field(c.field), qPrintable(c.field));
    }
}

void TstExchangeLayouts::itemFileFields()
{
    KVEL_SKIP_WITHOUT_TOOL("python3");
    ExchangeFixture f;
    // Declared after the fixture, so it is destroyed before the database it uses.
    auto lines = transferLines(*f.data);
    const TableDictionary items = KvelItm::dictionary();
    QList<QStringList> expected;
    for (int record = 0; record < Records; ++record) {
        QStringList texts;
        Table& item = *f.data->ItmFile;
        item.append();
        item.setValue(KvelItm::StoreNo, 0);
        lines->append();
        for (const Column& c : ExchangeColumns::itemFile()) {
            if (c.source == Source::Line) {
                // Columns of the transfer line are in no dictionary, so a definition with just the
                // type is made up: Cost as currency, the rest as whole numbers.
                const FieldDef def{.name = c.field, .type = c.field == QLatin1String("Cost") ? FieldType::Currency : FieldType::Int32};
                const Sample s = sampleFor(def, c, record);
                lines->setValue(c.field, s.value);
                texts << s.text;
                continue;
            }
            const Sample s = sampleFor(*items.field(c.field), c, record);
            item.setValue(c.field, s.value);
            // The line refers to its item by code, so the item's sample code goes into both
            // tables.
            if (c.field == QLatin1String("Code"))
                lines->setValue(QStringLiteral("ItemCode"), s.value);
            texts << s.text;
        }
        item.post();
        lines->post();
        expected << texts;
    }
    // The same code in another store is never what the file carries.
    f.data->ItmFile->append();
    // Index 2 is the third column, the code of the first record. The text can serve as value
    // because text samples are the same in both. If the export found this item, its description
    // would show as a difference.
    f.data->ItmFile->setValue(KvelItm::Code, expected.at(0).at(2));
    f.data->ItmFile->setValue(KvelItm::StoreNo, 1);
    f.data->ItmFile->setValue(KvelItm::Description1, QStringLiteral("Other store"));
    f.data->ItmFile->post();

    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // The 7 comes back in the extension of the file, "d07", read below.
    QVERIFY(ExportTransferItems(*f.data, *lines, 7, f.exportDir()));
    QCOMPARE(user.requests().size(), 0);
    const CsvFile file = readByPython(f.file(QStringLiteral("ItemExp.d07")));
    QCOMPARE(file.rows.value(0), QStringList(QStringLiteral("Main Street")));
    QCOMPARE(file.rows.value(1), QStringList(QStringLiteral("4.1300")));
    QVERIFY(file.crLfOnly);
    // Must stand before the loop, which takes rows by at() and would stop the program on a missing
    // one.
    QCOMPARE(file.rows.size(), 2 + Records);
    QStringList wrong;
    for (int record = 0; record < Records; ++record) {
        const QStringList& fields = file.rows.at(2 + record);
        QCOMPARE(fields.size(), 51);
        // Differences of all records are gathered and shown together, so one run shows every
        // misplaced field.
        wrong << differences(QStringLiteral("record %1").arg(record + 1), fields, ExchangeColumns::itemFile(), expected.at(record));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

void TstExchangeLayouts::storeFileFields()
{
    KVEL_SKIP_WITHOUT_TOOL("python3");
    ExchangeFixture f;
    const TableDictionary stores = KvelStr::dictionary();
    // The file must be sorted by store number whatever the order of entry. The map sorts the
    // expected records in the same way.
    QMap<int, QStringList> expected;  // by store number, the order of the file
    // Entered out of order.
    for (int record : {2, 0, 5, 1, 6, 3, 4}) {
        Table& store = *f.data->StrFile;
        store.append();
        QStringList texts;
        for (const Column& c : ExchangeColumns::storeFile()) {
            Sample s = sampleFor(*stores.field(c.field), c, record);
            // The table gets the plain sample, while the file must carry what Puzzle() makes of
            // it. A TAB or line end in that text would break the record apart, hence the check
            // that the sample gives none.
            if (c.field == QLatin1String("Password")) {
                s.text = Puzzle(true, s.value.toString());
                QVERIFY2(std::none_of(s.text.cbegin(), s.text.cend(), [](QChar ch) { return ch.unicode() < 32; }),
                         "the scrambled sample password holds a control character");
            }
            store.setValue(c.field, s.value);
            texts << s.text;
        }
        store.post();
        expected.insert(texts.at(0).toInt(), texts);
    }

    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QVERIFY(ExportStores(*f.data, f.exportDir()));
    const CsvFile file = readByPython(f.file(QStringLiteral("StrExp.txt")));
    QCOMPARE(file.rows.value(0), QStringList(QStringLiteral("Main Street")));
    QCOMPARE(file.rows.value(1), QStringList(QStringLiteral("4.1000")));
    QVERIFY(file.crLfOnly);
    QCOMPARE(file.rows.size(), 2 + Records);
    QStringList wrong;
    const QList<QStringList> inOrder = expected.values();
    for (int record = 0; record < Records; ++record) {
        const QStringList& fields = file.rows.at(2 + record);
        QCOMPARE(fields.size(), 7);
        wrong << differences(QStringLiteral("record %1").arg(record + 1), fields, ExchangeColumns::storeFile(), inOrder.at(record));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

void TstExchangeLayouts::settingsFileFields()
{
    KVEL_SKIP_WITHOUT_TOOL("python3");
    ExchangeFixture f;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    const TableDictionary company = KvelCmp::dictionary();
    const TableDictionary defaults = KvelDef::dictionary();
    // There is one settings record, so the seven patterns are written one after the other: each
    // round edits it, exports it and reads the file again.
    for (int record = 0; record < Records; ++record) {
        Table& cmp = *f.data->CmpFile;
        Table& def = *f.data->DefFile;
        cmp.edit();
        def.edit();
        QStringList expected;
        for (const Column& c : ExchangeColumns::settingsFile()) {
            const bool fromCompany = c.source == Source::Company;
            const Sample s = sampleFor(*(fromCompany ? company : defaults).field(c.field), c, record);
            (fromCompany ? cmp : def).setValue(c.field, s.value);
            expected << s.text;
        }
        // Both tables are posted before the export, so that it finds the values of this round.
        cmp.post();
        def.post();

        QVERIFY(ExportSettings(*f.data, f.exportDir()));
        const CsvFile file = readByPython(f.file(QStringLiteral("DefExp.txt")));
        QCOMPARE(file.rows.value(0), QStringList(QStringLiteral("Main Street")));
        QCOMPARE(file.rows.value(1), QStringList(QStringLiteral("4.1000")));
        QVERIFY(file.crLfOnly);
        // Head, version and one record. Each round writes the same file name, so an export that
        // added to the old file would fail here.
        QCOMPARE(file.rows.size(), 3);
        // A TAB after every field, the last one included: csv sees a 121st, empty.
        const QStringList& fields = file.rows.at(2);
        QCOMPARE(fields.size(), 121);
        QCOMPARE(fields.last(), QString());
        const QStringList wrong = differences(QStringLiteral("pattern %1").arg(record), fields, ExchangeColumns::settingsFile(), expected);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }
}

QTEST_GUILESS_MAIN(TstExchangeLayouts)
#include "tst_exchange_layouts.moc"
