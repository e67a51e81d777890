// The exchange files: value forms, file names, the golden bytes of the three files (read back by
// python3's csv as well), the questions before writing, and what a failed write leaves behind.
#include "ExchangeFileIO.h"
#include "ExchangeFiles.h"
#include "ExchangeFixture.h"
#include "ExchangeLayouts.h"
#include "ItemFileReader.h"
#include "ScriptedDialogAnswerer.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#include "TestTools.h"

using namespace Exchange;

namespace {

// The transfer window's lines as the item file reads them.
std::unique_ptr<Table> transferLines(TData& data, const QList<std::tuple<QString, Currency, int>>& lines)
{
    TableDictionary d;
    d.tableName = QStringLiteral("Lines");
    d.fields = {
        FieldDef {.name = QStringLiteral("RecID"), .type = FieldType::AutoInc, .size = 10},
        FieldDef {.name = QStringLiteral("ItemCode"), .type = FieldType::ShortString, .size = 15},
        FieldDef {.name = QStringLiteral("Cost"), .type = FieldType::Currency, .size = 16},
        FieldDef {.name = QStringLiteral("Quantity"), .type = FieldType::Int32, .size = 10},
    };
    // The table lives in the fixture's temporary database, so it depends on data and must be
    // destroyed before it. Callers declare the fixture first, and C++ then destroys the table
    // first.
    auto table = std::make_unique<Table>(data.dbTmp.get());
    table->setTableName(TmpFileName());
    table->setFieldDefs(d);
    table->createTable();
    table->open();
    for (const auto& [code, cost, quantity] : lines) {
        // RecID is left to the table's automatic numbering. The golden test expects the records in
        // the order in which the lines are appended here.
        table->append();
        table->setValue(QStringLiteral("ItemCode"), code);
        table->setValue(QStringLiteral("Cost"), QVariant::fromValue(cost));
        table->setValue(QStringLiteral("Quantity"), quantity);
        table->post();
    }
    return table;
}

// Adds one item under the key of code and store number. Fields not named in values stay as
// append() leaves them, which lets the tests see how empty fields are written.
void addItem(Table& items, const QString& code, int storeNo, const QVariantMap& values)
{
    items.append();
    items.setValue(KvelItm::Code, code);
    items.setValue(KvelItm::StoreNo, storeNo);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        items.setValue(it.key(), it.value());
    items.post();
}

// The two items of the golden item file, and the same code in store 1 (never written).
void addGoldenItems(TData& data)
{
    Table& items = *data.ItmFile;
    // Raw amounts are ten-thousandths: 99950 is 9.995 and 71250 is 7.125. Both lie halfway between
    // two cents, so the file shows the rounding to even: 10.00 and 7.12.
    addItem(items, QStringLiteral("A-100"), 0,
            {{KvelItm::Description1, QStringLiteral("Widget")},
             {KvelItm::Barcode, QStringLiteral("12345678")},
             {KvelItm::BarcodeVal, 12345678.0},
             {KvelItm::RegularPrice, QVariant::fromValue(Currency::fromCents(1250))},
             {KvelItm::MSRPrice, QVariant::fromValue(Currency::fromUnits(15))},
             {KvelItm::WholesalePrice, QVariant::fromValue(Currency::fromRaw(99950))},
             {KvelItm::Description2, QStringLiteral("Blue")},
             {KvelItm::Category1, QStringLiteral("A")},
             {KvelItm::Type, 0},
             {KvelItm::MinimumQty, 2.5},
             {KvelItm::MaximumQty, 10.0},
             {KvelItm::MaxDiscount, 12.345},
             {KvelItm::SalePrice, QVariant::fromValue(Currency::fromRaw(112500))},
             {KvelItm::SaleStart, QDate(2024, 1, 15)},
             {KvelItm::Quantity1, 5.0},
             {KvelItm::QtyPrice1, QVariant::fromValue(Currency::fromUnits(11))},
             {KvelItm::GSTTaxable, true},
             {KvelItm::PrintLabels, true},
             {KvelItm::Weight, 1.5},
             {KvelItm::Supplier, QStringLiteral("SUP1")},
             {KvelItm::QtyMinSell, 1.0},
             {KvelItm::AddDescription(1), QStringLiteral("Extra")},
             {KvelItm::AddDescription(12), QStringLiteral("Last")},
             {KvelItm::PicFileName, QStringLiteral("a100.jpg")},
             {KvelItm::Notes, QStringLiteral("Line one\r\nLine two")},
             {KvelItm::RecentCost, QVariant::fromValue(Currency::fromRaw(71250))}});
    // This item covers the awkward text: accented letters for the code page, and a TAB that would
    // split the record if it were written as it is. Its sale end is day number 1, the date nearest
    // to the 0 that means no date, and its sale start is left empty.
    addItem(items, QStringLiteral("B-200"), 0,
            {{KvelItm::Description1, QString::fromUtf8("Café crème")},
             {KvelItm::Remarks, QStringLiteral("left\tright")},
             {KvelItm::Type, 0},
             {KvelItm::SaleEnd, QDate(1899, 12, 31)}});
    addItem(items, QStringLiteral("A-100"), 1, {{KvelItm::Description1, QStringLiteral("Other store")}});
}

// The golden files are read from the source tree, so an update run changes the files there.
QString golden(const QString& name)
{
    return TestTools::sourcePath("/tests/core/exchange/golden/") + name;
}

// The golden bytes of a file. KVEL_UPDATE_GOLDEN=1 writes the file's bytes as the new golden file (to be
// checked by hand before it is kept).
QByteArray goldenBytes(const QString& name, const QString& written)
{
    // In an update run the new bytes are read straight back below, so the comparison passes
    // whatever the export wrote. It proves something again only when the variable is unset.
    if (qEnvironmentVariableIntValue("KVEL_UPDATE_GOLDEN") == 1)
        writeBytes(golden(name), fileBytes(written));
    return fileBytes(golden(name));
}

// What python3's csv reads: per record its field count and the fields asked for, '|'-joined.
QStringList pythonCsv(const QString& fileName, const QList<int>& fields)
{
    QStringList picks;
    for (int f : fields)
        picks << QString::number(f);
    const QString script = QStringLiteral(
        "import csv,sys\n"
        "rows=list(csv.reader(open(sys.argv[1],encoding='cp1252',newline=''),delimiter='\\t',quoting=csv.QUOTE_NONE))\n"
        "print(rows[0][0]); print(rows[1][0])\n"
        "for r in rows[2:]: print('|'.join([str(len(r))]+[r[i] for i in [%1]]))\n")
                               .arg(picks.join(u','));
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, fileName});
    // A failure comes back as a one-element list, so the caller's comparison fails and shows
    // python's own error text.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {QStringLiteral("python3 failed: ") + QString::fromUtf8(p.readAllStandardError())};
    // The output ends with a line feed, which would otherwise add an empty last element to the
    // list.
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

bool runCommand(const QString& program, const QStringList& args)
{
    // True means the program started, ended by itself within 30 seconds and returned 0. A program
    // that cannot be started gives false as well.
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. Tests that need data build their own ExchangeFixture, so no records or
// files pass from one to the next. The format settings and the folder chooser belong to the whole
// process, which is why cleanup() resets them.
class TstExchange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void valueForms_data();
    void valueForms();
    void valuesReadBack_data();
    void valuesReadBack();
    void itemFileNames_data();
    void itemFileNames();

    void itemFileGolden();
    void existingItemFile_data();
    void existingItemFile();
    void missingItemStopsTheFile();
    void storesGolden();
    void settingsGolden();
    void storePasswordsEveryBytePair();

    void folderQuestions_data();
    void folderQuestions();
    void openingChecks_data();
    void openingChecks();
    void storeImportStopsAtEmptyLine();
    void settingsImportIsOneTransaction();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
};

void TstExchange::initTestCase()
{
    // The messages of the opening checks carry the application name as their caption, and
    // openingChecks_data() expects this one.
    QCoreApplication::setApplicationName(QStringLiteral("KvelLbl"));
    FormatSettings() = TFormatSettings();
}

// Runs after every row, also after a failed one. settingsGolden() leaves a comma as decimal
// separator, and folderQuestions() leaves a chooser that refers to its own local variables, so
// neither may reach the next test.
void TstExchange::cleanup()
{
    SetFolderChooser({});
    FormatSettings() = TFormatSettings();
}

// The enumerations travel as int columns, and valueForms() casts them back. Raw money is in
// ten-thousandths, so money(125000) is 12.50.
void TstExchange::valueForms_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    const auto money = [](qint64 raw) { return QVariant::fromValue(Currency::fromRaw(raw)); };
    const int two = int(ValueForm::TwoDecimals), whole = int(ValueForm::Whole), least = int(ValueForm::AtLeastTwo);
    const int cur = int(FieldType::Currency), dbl = int(FieldType::Double);
    QTest::newRow("price 12.5") << two << cur << money(125000) << "12.50";
    // Raw 1250 is 0.125, exactly between 0.12 and 0.13; the even last digit wins. The quantity
    // rows show the same rule for whole numbers: 2.5 gives 2, while 3.5 gives 4.
    QTest::newRow("money half cent to even") << two << cur << money(1250) << "0.12";
    QTest::newRow("negative cost") << two << cur << money(-30000) << "-3.00";
    // Rounding -0.001 to two decimals must not leave a minus sign before the zero.
    QTest::newRow("tiny negative is zero") << two << dbl << QVariant(-0.001) << "0.00";
    QTest::newRow("quantity 2") << whole << dbl << QVariant(2.0) << "2";
    QTest::newRow("quantity 2.5 to even") << whole << dbl << QVariant(2.5) << "2";
    QTest::newRow("quantity 3.5 to even") << whole << dbl << QVariant(3.5) << "4";
    QTest::newRow("null number") << two << dbl << QVariant() << "0.00";
    // AtLeastTwo pads but does not cut: 5 becomes 5.00 and 7.5 becomes 7.50, while 9.975 keeps its
    // third decimal. With TwoDecimals a tax rate would change on its way through the file.
    QTest::newRow("rate 9.975 kept") << least << dbl << QVariant(9.975) << "9.975";
    QTest::newRow("ratio 1.6667 kept") << least << dbl << QVariant(1.6667) << "1.6667";
    QTest::newRow("rate 5 two decimals") << least << dbl << QVariant(5.0) << "5.00";
    QTest::newRow("rate 7.5") << least << dbl << QVariant(7.5) << "7.50";
    QTest::newRow("empty date") << int(ValueForm::DayNumber) << int(FieldType::Date) << QVariant(QDate()) << "0";
    // Day 0 is 30 December 1899, so 15 January 2024 is 45306 and the day before day 0 is -1. An
    // empty date is written as 0 too.
    QTest::newRow("date") << int(ValueForm::DayNumber) << int(FieldType::Date) << QVariant(QDate(2024, 1, 15)) << "45306";
    QTest::newRow("day before day zero") << int(ValueForm::DayNumber) << int(FieldType::Date) << QVariant(QDate(1899, 12, 29))
                                         << "-1";
    QTest::newRow("TRUE") << int(ValueForm::UpperBoolean) << int(FieldType::Boolean) << QVariant(true) << "TRUE";
    QTest::newRow("FALSE for null") << int(ValueForm::UpperBoolean) << int(FieldType::Boolean) << QVariant() << "FALSE";
    QTest::newRow("True") << int(ValueForm::TextForm) << int(FieldType::Boolean) << QVariant(true) << "True";
    QTest::newRow("integer") << int(ValueForm::TextForm) << int(FieldType::Int8) << QVariant(-7) << "-7";
    QTest::newRow("float text form") << int(ValueForm::TextForm) << dbl << QVariant(2.5) << "2.5";
    // Each character is replaced by one blank, so the pair of carriage return and line feed leaves
    // two.
    QTest::newRow("TAB and breaks become blanks") << int(ValueForm::Text) << int(FieldType::ShortString)
                                                  << QVariant("a\tb\r\nc") << "a b  c";
    // A memo keeps its line breaks: carriage return becomes byte 2 and line feed byte 1, so the
    // record stays on one line and the reader can restore them. A TAB becomes a blank and is lost.
    QTest::newRow("memo") << int(ValueForm::Memo) << int(FieldType::BlobMemo) << QVariant("one\r\ntwo\tthree")
                          << QStringLiteral("one\x02\x01two three");
}

void TstExchange::valueForms()
{
    QFETCH(int, form);
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    const FieldDef def {.name = QStringLiteral("F"), .type = FieldType(type), .size = 40};
    QCOMPARE(ValueText(value, def, ValueForm(form)), text);
}

// A row expects either a value or a refusal. An empty refusal means that the text must be read;
// otherwise the refusal is the exact message of the conversion error.
void TstExchange::valuesReadBack_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("refusal");
    const int form = int(ValueForm::TextForm);
    QTest::newRow("store 70000") << form << int(FieldType::Int16) << 5 << "70000" << QVariant()
                                 << "'70000' does not fit this field (-32768 to 32767).";
    QTest::newRow("store x") << form << int(FieldType::Int16) << 5 << "x" << QVariant() << "'x' is not a whole number.";
    QTest::newRow("price code 256") << form << int(FieldType::Byte) << 3 << "256" << QVariant()
                                    << "'256' does not fit this field (0 to 255).";
    QTest::newRow("Boolean Yes") << form << int(FieldType::Boolean) << 0 << "Yes" << QVariant() << "'Yes' is not True or False.";
    QTest::newRow("Boolean any case") << form << int(FieldType::Boolean) << 0 << "fALSE" << QVariant(false) << "";
    // An empty text gives an empty variant, not 0, so a missing number stays distinct from a zero.
    QTest::newRow("empty integer is none") << form << int(FieldType::Int8) << 3 << "" << QVariant() << "";
    // This row and the next stand on both sides of the limit: with size 5, six characters are
    // refused and five are taken. A text that is too long is not shortened.
    QTest::newRow("text too long") << form << int(FieldType::ShortString) << 5 << "abcdef" << QVariant()
                                   << "The text is longer than 5 characters.";
    QTest::newRow("text that fits") << form << int(FieldType::ShortString) << 5 << "abcde" << QVariant("abcde") << "";
    QTest::newRow("float with a point") << form << int(FieldType::Double) << 0 << "2.5" << QVariant(2.5) << "";
    QTest::newRow("rate with any decimals") << int(ValueForm::AtLeastTwo) << int(FieldType::Double) << 0 << "9.975"
                                            << QVariant(9.975) << "";
    QTest::newRow("rate with a comma") << int(ValueForm::AtLeastTwo) << int(FieldType::Double) << 0 << "9,975"
                                       << QVariant() << "'9,975' is not a number.";
    QTest::newRow("UPPER Boolean") << int(ValueForm::UpperBoolean) << int(FieldType::Boolean) << 0 << "TRUE"
                                   << QVariant(true) << "";
    // The counterpart of the empty date that is written as 0: day number 0 reads back as no date.
    QTest::newRow("day number 0") << int(ValueForm::DayNumber) << int(FieldType::Date) << 0 << "0" << QVariant() << "";
    QTest::newRow("day number text") << int(ValueForm::DayNumber) << int(FieldType::Date) << 0 << "1/2/2024"
                                     << QVariant() << "'1/2/2024' is not a day number.";
    QTest::newRow("money") << int(ValueForm::TwoDecimals) << int(FieldType::Currency) << 16 << "-12.50"
                           << QVariant::fromValue(Currency::fromCents(-1250)) << "";
}

void TstExchange::valuesReadBack()
{
    QFETCH(int, form);
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    QFETCH(QString, refusal);
    const FieldDef def {.name = QStringLiteral("F"), .type = FieldType(type), .size = size};
    // All outcomes are covered. A value where a refusal was expected fails on QVERIFY2, a wrong
    // refusal fails on its text, and an unexpected refusal fails because its message is compared
    // with an empty string.
    try {
        const QVariant read = ReadValue(text, def, ValueForm(form));
        QVERIFY2(refusal.isEmpty(), "the value was taken");
        QCOMPARE(read, value);
    } catch (const EConvertError& e) {
        QCOMPARE(e.message(), refusal);
    }
}

// Store 0 has the extension txt, the others a d and the store number in at least two digits: 7
// gives d07, and 123 is kept whole as d123. A slash at the end of the folder is not doubled, and
// an empty folder gives the bare name, not a path from the root.
void TstExchange::itemFileNames_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("storeNo");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("store 0") << "/x" << 0 << "/x/ItemExp.txt";
    QTest::newRow("store 1") << "/x/" << 1 << "/x/ItemExp.d01";
    QTest::newRow("store 7") << "/x" << 7 << "/x/ItemExp.d07";
    QTest::newRow("store 12") << "/x" << 12 << "/x/ItemExp.d12";
    QTest::newRow("store 123") << "/x" << 123 << "/x/ItemExp.d123";
    QTest::newRow("no folder") << "" << 7 << "ItemExp.d07";
}

void TstExchange::itemFileNames()
{
    QFETCH(QString, folder);
    QFETCH(int, storeNo);
    QFETCH(QString, fileName);
    QCOMPARE(ItemFileName(folder, storeNo), fileName);
}

void TstExchange::itemFileGolden()
{
    ExchangeFixture f;
    addGoldenItems(*f.data);
    // A-100 stands on two lines with different quantities, so the file must hold one record for
    // each line and not one for each item. The zero and the negative quantity must be written as
    // well.
    auto lines = transferLines(*f.data, {{QStringLiteral("A-100"), Currency::fromRaw(71250), 3},
                                         {QStringLiteral("B-200"), Currency(), 0},
                                         {QStringLiteral("A-100"), Currency::fromRaw(71250), -2}});
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QVERIFY(ExportTransferItems(*f.data, *lines, 7, f.exportDir()));
    const QString file = f.file(QStringLiteral("ItemExp.d07"));
    QCOMPARE(fileBytes(file), goldenBytes(QStringLiteral("ItemExp.d07"), file));
    // The TAB of B-200's remarks was written as a blank, and the user was told.
    QCOMPARE(user.requests().size(), 1);
    // The message ends with the codes of the changed items. The line break in A-100's notes is not
    // counted as a change, since the memo form preserves it.
    QVERIFY(user.requests().at(0).text.endsWith(QStringLiteral(";B-200")));

    // An independent reader sees 51 fields a record, the values in their places.
    QCOMPARE(pythonCsv(file, {0, 1, 2, 5, 6, 13, 17, 23, 24, 29, 30, 50}),
             QStringList({"Main Street", "4.1300",
                          "51|3|7.12|A-100|Widget|12.50|0|2|45306|0|TRUE|FALSE|Line one\x02\x01Line two",
                          QString::fromUtf8("51|0|0.00|B-200|Café crème|0.00|0|0|0|1|FALSE|FALSE|"),
                          "51|-2|7.12|A-100|Widget|12.50|0|2|45306|0|TRUE|FALSE|Line one\x02\x01Line two"}));

    // The reader takes back what was written, at the file's precision.
    const ItemFile read = ReadItemFile(file);
    QCOMPARE(read.location, QStringLiteral("Main Street"));
    QCOMPARE(read.records.size(), 3);
    const QVariantList& first = read.records.at(0);
    QCOMPARE(first.at(0).toInt(), 3);
    QCOMPARE(first.at(1).value<Currency>(), Currency::fromCents(712));  // 7.125, halves to even
    QCOMPARE(first.at(8).value<Currency>(), Currency::fromCents(1000));  // 9.995, halves to even
    QCOMPARE(first.at(23).toDate(), QDate(2024, 1, 15));
    // Bytes 2 and 1 have become the line break again, so the notes come back exactly as they were
    // stored.
    QCOMPARE(first.at(50).toString(), QStringLiteral("Line one\r\nLine two"));
    // Day number 1 must come back as a date, unlike 0.
    QCOMPARE(read.records.at(1).at(24).toDate(), QDate(1899, 12, 31));
}

// Closing the box shares its golden file with Append, so it must do exactly what Append does. Only
// Cancel leaves the file alone and makes the export return false.
void TstExchange::existingItemFile_data()
{
    QTest::addColumn<QChar>("answer");  // '\0' closes the question
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("expected");  // golden file, or "old"
    QTest::newRow("Overwrite") << QChar('O') << true << "ItemExp.txt";
    QTest::newRow("Append") << QChar('A') << true << "ItemExp.appended";
    QTest::newRow("closed: Append") << QChar() << true << "ItemExp.appended";
    QTest::newRow("Cancel") << QChar('C') << false << "old";
}

void TstExchange::existingItemFile()
{
    QFETCH(QChar, answer);
    QFETCH(bool, written);
    QFETCH(QString, expected);
    ExchangeFixture f;
    addGoldenItems(*f.data);
    auto lines = transferLines(*f.data, {{QStringLiteral("A-100"), Currency::fromUnits(7), 1}});
    const QString file = f.file(QStringLiteral("ItemExp.txt"));
    // The location differs from the fixture's Main Street, so the golden bytes also show which
    // opening lines the file ends up with. The version is that of the item file.
    const QByteArray old = "Old Street\r\n4.1300\r\nold record\r\n";
    writeBytes(file, old);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // A null character cannot be pressed, so it stands for closing the question without a button.
    if (answer.isNull())
        user.closeBox();
    else
        user.press(answer);
    QCOMPARE(ExportTransferItems(*f.data, *lines, 0, f.exportDir()), written);
    QCOMPARE(user.requests().at(0).caption, QStringLiteral("Confirmation"));
    QCOMPARE(user.requests().at(0).text, QStringLiteral("File %1 already exists.;").arg(file));
    // The letters that the tests press are those after the ampersand: O, A and C here.
    QCOMPARE(user.requests().at(0).buttons, QStringList({"&Overwrite", "&Append", "&Cancel"}));
    QCOMPARE(fileBytes(file), expected == QLatin1String("old") ? old : goldenBytes(expected, file));
}

void TstExchange::missingItemStopsTheFile()
{
    ExchangeFixture f;
    addGoldenItems(*f.data);
    // A-100 of store 1 exists, but an item file carries store 0's items only.
    f.data->ItmFile->findKey({QStringLiteral("A-100"), 0});
    // findKey() has placed the cursor on store 0's A-100, and deleteRecord() removes the record at
    // the cursor. Store 1's record of the same code remains as the tempting wrong match.
    f.data->ItmFile->deleteRecord();
    // The good line comes first, so the export fails when it has already accepted a record. The
    // blank after A-100 has to show up in the message, which therefore has two blanks before the
    // hyphen.
    auto lines = transferLines(*f.data, {{QStringLiteral("B-200"), Currency(), 1}, {QStringLiteral("A-100 "), Currency(), 1}});
    ScriptedDialogAnswerer user;
    QVERIFY_THROWS_EXCEPTION(Exception, ExportTransferItems(*f.data, *lines, 3, f.exportDir()));
    // The check above has proved that the export raises; this second run is for the text. Had the
    // first run left a file behind, this one would meet it and ask about it, and the count of
    // requests at the end would not be 0.
    try {
        ExportTransferItems(*f.data, *lines, 3, f.exportDir());
    } catch (const Exception& e) {
        QCOMPARE(e.message(), QStringLiteral("A-100  - Item does not exist."));
    }
    QVERIFY(!QFile::exists(f.file(QStringLiteral("ItemExp.d03"))));
    QCOMPARE(user.requests().size(), 0);
}

void TstExchange::storesGolden()
{
    ExchangeFixture f;
    // The stores are added as 123, 0 and 7, while the file must list them by number as 0, 7 and
    // 123. The TAB in this name causes the first of the two messages. The fixture sets the price
    // code to the number modulo 4, so 123 and 7 both give 3.
    f.addStore(123, QStringLiteral("Far\tAway"), QStringLiteral("secret"), QStringLiteral("Open late\r\nClosed Monday"));
    f.addStore(0, QStringLiteral("Head Office"), QString::fromUtf8("café!"));
    f.addStore(7, QStringLiteral("Seventh"));
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QVERIFY(ExportStores(*f.data, f.exportDir()));
    const QString file = f.file(QStringLiteral("StrExp.txt"));
    QCOMPARE(fileBytes(file), goldenBytes(QStringLiteral("StrExp.txt"), file));
    QCOMPARE(user.requests().size(), 2);
    QVERIFY(user.requests().at(0).text.endsWith(QStringLiteral(";Store 123")));
    QCOMPARE(user.requests().at(1).text, QStringLiteral("Exporting successfully completed."));
    // "café!" scrambles to a line feed among others, so its password travels in hexadecimal in an eighth
    // field; "secret" scrambles to bytes above 127 only.
    QCOMPARE(pythonCsv(file, {0, 1, 4, 5, 6}),
             QStringList({"Main Street", "4.1000", "8|0|Head Office|0||", "7|7|Seventh|3||",
                          QString::fromUtf8("7|123|Far Away|3|óØÈÕ×Ù|Open late\x02\x01" "Closed Monday")}));
    // The two TABs enclose the empty notes, and the hexadecimal text follows as the eighth field.
    // The other stores have seven fields, so the eighth appears only where a password needs it.
    QVERIFY(fileBytes(file).contains("\t\tPZ:E3C4C74F0A\r\n"));
}

void TstExchange::settingsGolden()
{
    ExchangeFixture f;
    Table& company = *f.data->CmpFile;
    company.edit();
    company.setValue(KvelCmp::FedTaxRate, 5.0);
    // Three decimals here and four in the ratio below show that neither value is cut to two on
    // export.
    company.setValue(KvelCmp::ProvTaxRate, 9.975);
    company.setValue(KvelCmp::GSTNumber, QStringLiteral("123456789RT"));
    company.post();
    Table& defaults = *f.data->DefFile;
    defaults.edit();
    defaults.setValue(KvelDef::DefPriceCostRatio, 1.6667);
    defaults.setValue(KvelDef::MinimumQty, 2.5);
    defaults.setValue(KvelDef::CatLength, 3);
    defaults.setValue(KvelDef::TopMsg(1), QStringLiteral("Thank you"));
    defaults.setValue(KvelDef::PaymentType(0), QStringLiteral("Cash"));
    defaults.setValue(KvelDef::PaymentRank(0), 1);
    defaults.setValue(KvelDef::CurrRate1, 1.35);
    defaults.post();
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QVERIFY(ExportSettings(*f.data, f.exportDir()));
    const QString file = f.file(QStringLiteral("DefExp.txt"));
    QCOMPARE(fileBytes(file), goldenBytes(QStringLiteral("DefExp.txt"), file));
    // 120 fields, each followed by a TAB: python sees a 121st, empty.
    QCOMPARE(pythonCsv(file, {0, 2, 3, 4, 9, 12, 45, 46, 75, 90, 107, 120}),
             QStringList({"Main Street", "4.1000", "121|123456789RT|5.00|9.975|True|3|2.5|1.6667|Thank you|Cash|1|1.35|"}));

    // With a comma as the program's decimal separator the quantities are written with it, and read back.
    FormatSettings().decimalSeparator = QLatin1Char(',');
    QVERIFY(ExportSettings(*f.data, f.exportDir()));
    // Field 12, the minimum quantity, follows the program's separator and becomes 2,5, while field
    // 14 keeps its point. The two kinds of number must be read by their own rules.
    QCOMPARE(pythonCsv(file, {12, 14}), QStringList({"Main Street", "4.1000", "121|2,5|0.00"}));
    // The stored quantity is cleared first, so the 2.5 found at the end can only come from the
    // import.
    defaults.edit();
    defaults.setValue(KvelDef::MinimumQty, 0.0);
    defaults.post();
    user.press('O');
    QVERIFY(ImportSettings(*f.data, f.exportDir()));
    // The engine's client reads the stored number without the program's format settings, so the
    // comma does not appear here.
    QCOMPARE(f.value(QStringLiteral("SELECT MinimumQty FROM KvelDef")), QStringLiteral("2.5"));
}

void TstExchange::storePasswordsEveryBytePair()
{
    // Every two-byte password, written into a store record and read back from its fields.
    for (int a = 0; a < 256; ++a) {
        // The 65,536 pairs include TAB, carriage return, line feed and the zero byte, alone and in
        // each combination of two.
        for (int b = 0; b < 256; ++b) {
            const QString password = CodePage::fromWindows1252(QByteArray {char(a), char(b)});
            const PasswordFields fields = ScrambledPasswordFields(password);
            // The record is put together by hand in the layout of the stores file: the password is
            // field 6, the notes are field 7, and field 8 is added only when the scrambled
            // password needs it.
            const QByteArray line = "1\tName\t\t\t0\t" + CodePage::toWindows1252(fields.field6) + "\tnotes"
                + (fields.field8.isEmpty() ? QByteArray() : "\t" + CodePage::toWindows1252(fields.field8));
            // Five TABs precede the password and one precedes the notes, which makes six, or seven
            // with the eighth field. One more would mean that a password byte had split the
            // record, and a line break would have ended it early.
            QVERIFY2(!line.contains('\r') && !line.contains('\n') && line.count('\t') == (fields.field8.isEmpty() ? 6 : 7),
                     qPrintable(QStringLiteral("bytes %1 %2").arg(a).arg(b)));
            const QStringList read = RecordFields(line, QStringLiteral("StrExp.txt"), 3, 6);
            // The list counts from 0, so fields 6 and 8 are at 5 and 7. Without an eighth field an
            // empty text is passed in its place.
            const QString back = UnscrambledPassword(read.at(5), read.size() > 7 ? read.at(7) : QString());
            if (back != password)
                QFAIL(qPrintable(QStringLiteral("bytes %1 %2 came back changed").arg(a).arg(b)));
        }
    }
}

// The chooser's result matters only after Select: if it is cancelled, the whole question counts as
// cancelled and the start folder is not used instead.
void TstExchange::folderQuestions_data()
{
    QTest::addColumn<QChar>("answer");
    QTest::addColumn<bool>("chooserChooses");
    QTest::addColumn<QString>("folder");  // "-": nothing
    QTest::newRow("Ok keeps the folder") << QChar('O') << false << "/start";
    QTest::newRow("Cancel") << QChar('C') << false << "-";
    QTest::newRow("closed: Cancel") << QChar() << false << "-";
    QTest::newRow("Select") << QChar('S') << true << "/chosen";
    QTest::newRow("Select cancelled") << QChar('S') << false << "-";
}

void TstExchange::folderQuestions()
{
    QFETCH(QChar, answer);
    QFETCH(bool, chooserChooses);
    QFETCH(QString, folder);
    // The chooser receives the folder to start from and replaces it with the chosen one. It
    // refuses any other start folder, so the Select row fails if the question does not hand its
    // own folder on.
    SetFolderChooser([&](QString& f) {
        if (f != QLatin1String("/start"))
            return false;
        if (chooserChooses)
            f = QStringLiteral("/chosen");
        return chooserChooses;
    });
    for (bool exporting : {true, false}) {
        ScriptedDialogAnswerer user;
        // Each pass has a new answerer, so request 0 below is the question of this pass.
        answer.isNull() ? user.closeBox() : user.press(answer);
        const std::optional<QString> got = exporting ? AskExportFolder(QStringLiteral("/start"))
                                                     : AskImportFolder(QStringLiteral("/start"));
        // An empty optional means that no folder was agreed on; the hyphen stands for it in the
        // rows.
        QCOMPARE(got.value_or(QStringLiteral("-")), folder);
        const DialogRequest& asked = user.requests().at(0);
        QCOMPARE(asked.caption, exporting ? QStringLiteral("Select Export Directory") : QStringLiteral("Select Import Directory"));
        QCOMPARE(asked.text, exporting ? QStringLiteral("Would you like to export to /start right away?")
                                       : QStringLiteral("Import from /start?"));
        QCOMPARE(asked.buttons, QStringList({"&Ok", "&Cancel", "&Select"}));
    }
}

// The test puts the full file name in place of %1. Failures of the file as a whole carry the
// application name as caption, failures in a record carry Error and name the line.
void TstExchange::openingChecks_data()
{
    QTest::addColumn<QByteArray>("bytes");  // "-": no file
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    QTest::newRow("missing") << QByteArray("-") << "No such file or directory;%1" << "KvelLbl";
    QTest::newRow("empty") << QByteArray() << "External file is empty.;%1" << "KvelLbl";
    QTest::newRow("one line") << QByteArray("Loc\r\n") << "External file is NOT compatible with current version.;%1"
                              << "KvelLbl";
    // 4.1300 is the version of the item file, while the stores file needs 4.1000. A file of the
    // other kind is refused by its second line.
    QTest::newRow("item file version") << QByteArray("Loc\r\n4.1300\r\n")
                                       << "External file is NOT compatible with current version.;%1" << "KvelLbl";
    QTest::newRow("short record") << QByteArray("Loc\r\n4.1000\r\n5\tFive\r\n")
                                  << "Line 3 of %1:;The record has 2 fields instead of 7.;Request is not processed."
                                  << "Error";
    QTest::newRow("bad store number") << QByteArray("Loc\r\n4.1000\r\n1\tOne\t\t\t0\t\t\nx\tEx\t\t\t0\t\t\r\n")
                                      << "Line 4, field 1 of %1:;'x' is not a whole number.;Request is not processed."
                                      << "Error";
}

void TstExchange::openingChecks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    ExchangeFixture f;
    f.addStore(5, QStringLiteral("Five"));
    const QString file = f.file(QStringLiteral("StrExp.txt"));
    if (bytes != "-")
        writeBytes(file, bytes);
    // Store 5 is the only row, and it must be the only one after the refused import, under its old
    // name.
    const QStringList before = f.query(QStringLiteral("SELECT StoreNo, StoreName FROM KvelStr"));
    ScriptedDialogAnswerer user;
    user.press('O');
    user.setAcknowledgeMessages(true);
    QVERIFY(!ImportStores(*f.data, f.exportDir()));
    // The first request is the question about the folder, the second the refusal.
    QCOMPARE(user.requests().size(), 2);
    QCOMPARE(user.requests().at(1).caption, caption);
    QCOMPARE(user.requests().at(1).text, message.arg(file));
    QCOMPARE(f.query(QStringLiteral("SELECT StoreNo, StoreName FROM KvelStr")), before);
}

void TstExchange::storeImportStopsAtEmptyLine()
{
    ExchangeFixture f;
    const QString file = f.file(QStringLiteral("strexp.TXT"));  // another case than the name asked for
    writeBytes(file, "Loc\r\n4.1000\r\n1\tOne\t\t\t0\t\t\r\n2\tTwo\t\t\t1\t\t\r\n\r\n3\tThree\t\t\t0\t\t\r\n\r\n");
    ScriptedDialogAnswerer user;
    user.press('O');
    user.setAcknowledgeMessages(true);
    // Stopping early still counts as success: the two stores before the empty line are kept, and
    // the message tells the user about the rest.
    QVERIFY(ImportStores(*f.data, f.exportDir()));
    QCOMPARE(f.query(QStringLiteral("SELECT StoreNo, StoreName, PriceCode FROM KvelStr ORDER BY StoreNo")),
             QStringList({"1|One|0", "2|Two|1"}));
    QCOMPARE(user.requests().last().text,
             QStringLiteral("Line 5 is empty: the import stopped there, and the 1 lines after it were not read.;%1")
                 .arg(file));
}

void TstExchange::settingsImportIsOneTransaction()
{
    ExchangeFixture f;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    Table& company = *f.data->CmpFile;
    company.edit();
    company.setValue(KvelCmp::FedTaxRate, 7.0);
    company.post();
    QVERIFY(ExportSettings(*f.data, f.exportDir()));
    // The file now holds a rate of 7 and the table a rate of 1, so the stored rate tells whether
    // the import was kept.
    company.edit();
    company.setValue(KvelCmp::FedTaxRate, 1.0);
    company.post();

    // The engine refuses the defaults record: the company record, written before it, is not kept either.
    QSqlQuery refuse(f.data->dbKvel->connection());
    // The trigger aborts every update of KvelDef with this text, which the expected message
    // repeats after the table's name.
    QVERIFY(refuse.exec(QStringLiteral("CREATE TRIGGER refuse_defaults BEFORE UPDATE ON \"KvelDef\" "
                                       "BEGIN SELECT RAISE(ABORT, 'Defaults refused.'); END")));
    user.press('O');
    QVERIFY(!ImportSettings(*f.data, f.exportDir()));
    QCOMPARE(user.requests().last().text,
             QStringLiteral("Table 'KvelDef' cannot be written.: Defaults refused.;Request is not processed."));
    // The rate is checked in the database and in the open cursor, since undoing the transaction
    // alone would not correct a value the cursor still holds. Browse means that no edit is left
    // pending.
    QCOMPARE(f.value(QStringLiteral("SELECT FedTaxRate FROM KvelCmp")), QStringLiteral("1"));
    QCOMPARE(company.value(KvelCmp::FedTaxRate).toDouble(), 1.0);
    QCOMPARE(company.state(), TableState::Browse);

    // With the trigger gone the same file is imported in full, so the refused attempt has left
    // nothing behind that blocks the next one.
    QVERIFY(refuse.exec(QStringLiteral("DROP TRIGGER refuse_defaults")));
    user.press('O');
    QVERIFY(ImportSettings(*f.data, f.exportDir()));
    QCOMPARE(f.value(QStringLiteral("SELECT FedTaxRate FROM KvelCmp")), QStringLiteral("7"));
}

void TstExchange::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("read-only folder") << "read-only";
    QTest::newRow("full file system") << "full";
    QTest::newRow("file size limit") << "limit";
}

void TstExchange::failedWriteKeepsOldFile()
{
    QFETCH(QString, failure);
    ExchangeFixture f;
    addGoldenItems(*f.data);
    QList<std::tuple<QString, Currency, int>> many;
    // A record of 51 fields has 50 TABs, so 2000 records need at least 100,000 bytes. That exceeds
    // both the 64 KiB file system and the 16 KiB limit used below.
    for (int i = 0; i < 2000; ++i)
        many.append({QStringLiteral("A-100"), Currency::fromUnits(i), i});
    auto lines = transferLines(*f.data, many);

    QTemporaryDir mountPoint;
    QString folder = f.exportDir();
    const QByteArray old = "Old Street\r\n4.1300\r\nold record\r\n";
    bool mounted = false;
    if (failure != QLatin1String("limit")) {
        // Root ignores permissions: a small file system of our own stands in for the folder.
        if (geteuid() == 0) {
            mounted = runCommand(QStringLiteral("mount"),
                                 {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=64k"),
                                  QStringLiteral("tmpfs"), mountPoint.path()});
            if (!mounted)
                QSKIP("This system does not let the test mount a small file system.");
            folder = mountPoint.path();
        }
    }
    const QString file = ItemFileName(folder, 0);
    // The old file must be in place before the folder is made read-only or filled, because it
    // could not be written afterwards.
    writeBytes(file, old);
    if (failure == QLatin1String("read-only")) {
        // Mounted means that the test runs as root, so the file system itself is made read-only.
        // Otherwise the folder loses its write permission but keeps the execute permission,
        // without which the old file could not be reached.
        if (mounted)
            QVERIFY(runCommand(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), folder}));
        else
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    } else if (failure == QLatin1String("full")) {
        if (!mounted)
            QSKIP("Filling a file system needs a small one of the test's own (root).");
        // Of the 64 KiB at most 4 remain, far less than the export needs.
        writeBytes(folder + QStringLiteral("/filler"), QByteArray(60 * 1024, 'x'));
    }

    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // The old file exists, so the export first asks what to do with it; Overwrite is the answer
    // that puts it at risk.
    user.press('O');
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    if (failure == QLatin1String("limit")) {
        // The default action of this signal ends the process. Once it is ignored, a write beyond
        // the limit fails with an error that the export can report.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise
        // the soft one again afterwards.
        small.rlim_cur = 16 * 1024;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    bool written = false;
    QString error;
    // The exception is held back so that the limit is restored before the checks, which leave the
    // function as soon as one fails.
    try {
        written = ExportTransferItems(*f.data, *lines, 0, folder);
    } catch (const Exception& e) {
        error = e.message();
    }
    setrlimit(RLIMIT_FSIZE, &saved);

    QVERIFY(!written);
    QCOMPARE(fileBytes(file), old);
    // The failure is reported with the system's text and the file, by a message or the exception.
    const QString shown = error.isEmpty() && user.requests().size() > 1 ? user.requests().at(1).text : error;
    QVERIFY2(shown.contains(file), qPrintable(shown));
    QVERIFY(LastIOError != 0);
    // Without write permission the temporary folder's contents could not be removed when the
    // fixture is destroyed.
    if (failure == QLatin1String("read-only") && !mounted)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Unmounted here because mountPoint removes its folder when the function ends, which fails
    // while a file system is mounted on it.
    if (mounted)
        runCommand(QStringLiteral("umount"), {mountPoint.path()});
}

// The main function creates a QCoreApplication, so the tests need no display; the answerer takes
// the place of the dialogs. The moc file is included below because the class with Q_OBJECT is
// declared in a source file.
QTEST_GUILESS_MAIN(TstExchange)
#include "tst_exchange.moc"
