// The table export without a database: the bytes of every format against golden files, the same files
// read back by python's csv module, dbfread and xlrd, the value texts and column layouts, the worksheet
// row limit, stopping, empty sources and file failures.
#include "BiffWriter.h"
#include "ExportFields.h"
#include "ExportFixture.h"
#include "ExportRowSource.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "TExportDataSource.h"
#include "TTableExport.h"

#include <QDir>
#include <QRandomGenerator>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include "TestTools.h"

namespace {

// exportFixture passes this day to the exporter in place of the day of the run. A dBase header
// carries a date of last update, so a comparison byte for byte with a stored file needs a fixed
// one.
const QDate FixtureFileDate(2026, 3, 4);

// A file that cannot be opened gives the same empty array as a file without content. A missing
// golden file therefore shows as a difference from the non-empty output, not as an error of its
// own.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly truncates, so an older file of that name loses its content first. The
// result is true only when write accepted every byte; the file is closed when f goes out of scope,
// before a caller reads it back.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A source that fails after 1500 records, once a part of the file is written, as a lost connection would.
class FailingSource : public MemoryRowSource {
public:
    using MemoryRowSource::MemoryRowSource;
    // Calls 1 to 1500 go through to the base class and call 1501 throws. The source must hold more
    // than 1500 records, otherwise an export can reach the end of the data before the failure
    // comes.
    bool nextRecord(QVariantList& values) override
    {
        if (++m_records > 1500)
            throw Exception(QStringLiteral("Connection lost."));
        return MemoryRowSource::nextRecord(values);
    }

private:
    // Counts calls, not records delivered, and nothing in this class sets it back, so one object
    // serves one export.
    int m_records = 0;
};

// Gives the records C1, 1 to C<count>, <count>, in the column order of CodeAndNumber. The number
// repeats the code's digits, so a record read back shows its own position; a count of 0 gives an
// empty list.
QList<QVariantList> numberedRows(int count)
{
    QList<QVariantList> rows;
    rows.reserve(count);
    for (int i = 1; i <= count; ++i)
        rows.append({QStringLiteral("C%1").arg(i), i});
    return rows;
}

// The order of these two fields must match the values that numberedRows puts in each record, since
// values are matched to fields by position.
const QList<FieldDef> CodeAndNumber = {
    {.name = "Code", .type = FieldType::ShortString, .size = 10},
    {.name = "Number", .type = FieldType::Int32, .size = 10},
};

}  // namespace

// QtTest calls each private slot as a test, fills its table first from the slot of the same name
// ending in _data, and runs init and cleanup around every table row. Helpers such as exportFixture
// stay outside the slots section, or they would be taken for tests. Most tests write a file into
// the shared m_dir through TExportDataSource and then compare its bytes or what an independent
// reader makes of it.
class TstExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void goldenFiles_data();
    void goldenFiles();
    void readBack_data();
    void readBack();

    void fieldText_data();
    void fieldText();
    void numbersIgnoreLocale();
    void floatTextsAsPrintf();
    void datesFollowTheProgramFormat();
    void columns_data();
    void columns();
    void dbfFieldNames_data();
    void dbfFieldNames();
    void dbfLimits_data();
    void dbfLimits();

    void worksheetRowLimit();
    void gridWorksheet();
    void progressAndStop_data();
    void progressAndStop();
    void emptySourceWritesNothing();
    void failures();

private:
    QString exportFixture(ExportFormat format, const QString& name);
    // One folder for the whole run, deleted with the test object. Files of earlier tests stay in
    // it, so a test may not assume that it is empty, and tests that check for a missing file need
    // a name of their own.
    QTemporaryDir m_dir;
};

void TstExport::init()
{
    // The format settings and Qt's default locale are shared by the whole process, and several
    // expected texts depend on them. Setting both here makes a test independent of the desktop's
    // locale and of the tests run before it.
    FormatSettings() = TFormatSettings{};
    QLocale::setDefault(QLocale::c());
    QVERIFY(m_dir.isValid());
}

void TstExport::cleanup()
{
    // Restoring belongs here and not at the end of the tests that change the settings: a failed
    // QCOMPARE returns from the test function at once, while cleanup still runs.
    FormatSettings() = TFormatSettings{};
    QLocale::setDefault(QLocale::c());
}

// Exports the four fixture records in the given format and returns the path of the file, or an
// empty string when ExportExecute reports that it wrote nothing. Exceptions pass through to the
// test.
QString TstExport::exportFixture(ExportFormat format, const QString& name)
{
    // The exporter is given only a pointer to this object. Declared before the exporter, it is
    // destroyed after it.
    MemoryRowSource source(ExportFixture::fields(), ExportFixture::rows());
    TExportDataSource exporter;
    exporter.DataSet = &source;
    exporter.ExportFile = m_dir.filePath(name);
    exporter.ExportType = format;
    exporter.FileDate = FixtureFileDate;
    if (!exporter.ExportExecute())
        return {};
    return exporter.ExportFile;
}

void TstExport::goldenFiles_data()
{
    ExportFixture::addGoldenFormats();
}

void TstExport::goldenFiles()
{
    QFETCH(ExportFormat, format);
    QFETCH(QString, golden);
    const QString file = exportFixture(format, golden);
    QVERIFY(!file.isEmpty());
    const QByteArray actual = readFile(file);
    const QByteArray expected = readFile(TestTools::sourcePath("/tests/labels/export/fixtures/") + golden);
    // A plain comparison instead of QCOMPARE, because the new output has to be saved before the
    // test ends. It goes to the build folder, as m_dir disappears with the run, and the two files
    // can then be compared with other tools.
    if (actual != expected) {
        const QString kept = TestTools::binaryPath("/actual-") + golden;
        writeFile(kept, actual);
        QFAIL(qPrintable(QStringLiteral("%1 differs from its golden file; written to %2").arg(golden, kept)));
    }
}

void TstExport::readBack_data()
{
    // Each expected line is what the reader prints, records being Python lists. Of the fixture's
    // 13 fields, the csv, tab, fixed and excel rows show 11, without Notes and Picture; the dbase
    // row shows 12, with Notes as a text column of 254.
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QStringList>("readerArguments");
    QTest::addColumn<QStringList>("expected");

    // The first line holds the field names, which the tab and fixed rows do not have. Every value
    // comes back as text and a null as ''. The \t and \n in the last record are Python's notation:
    // the value kept its real TAB and line break.
    QTest::newRow("csv") << ExportFormat::Csv << "csv" << QStringList()
        << QStringList{
               "['Code', 'Description', 'Active', 'Qty', 'Count', 'Id', 'Price', 'Weight', 'Sold', 'At', 'Stamp']",
               "['A1', 'Plain item', 'True', '5', '1234', '1', '12.5', '1.25', '3/4/2026', '13:05:09', "
               "'3/4/2026 13:05:09']",
               "['a\"b,c', 'Café crème', 'False', '-7', '-42', '2', '0.0001', '-3.5', '12/31/1999', '00:00:00', "
               "'12/31/1999 23:59:59']",
               "['', '', '', '', '', '3', '', '', '', '', '']",
               "['x\\ty\\nz', '12345678901234567890', 'True', '-32768', '2147483647', '4', '1234567891.2345', "
               "'0.3', '1/1/2000', '23:59:59', '1/1/2000 00:00:00']",
           };
    // TAB and line breaks inside values become blanks, so every record stays on its line.
    QTest::newRow("tab") << ExportFormat::TabText << "tab" << QStringList()
        << QStringList{
               "['A1', 'Plain item', 'True', '5', '1234', '1', '12.5', '1.25', '3/4/2026', '13:05:09', "
               "'3/4/2026 13:05:09', '']",
               "['a\"b,c', 'Café crème', 'False', '-7', '-42', '2', '0.0001', '-3.5', '12/31/1999', '00:00:00', "
               "'12/31/1999 23:59:59', '']",
               "['', '', '', '', '', '3', '', '', '', '', '', '']",
               "['x y z', '12345678901234567890', 'True', '-32768', '2147483647', '4', '1234567891.2345', "
               "'0.3', '1/1/2000', '23:59:59', '1/1/2000 00:00:00', '']",
           };
    // The widths a reader of the fixed-width file is told: the field's size, or its type's width.
    QTest::newRow("fixed") << ExportFormat::FixedText << "fixed"
        << QStringList{"8,20,5,6,11,10,16,16,10,8,20"}
        << QStringList{
               "['A1      ', 'Plain item          ', 'True ', '     5', '       1234', '         1', "
               "'            12.5', '            1.25', '3/4/2026  ', '13:05:09', '3/4/2026 13:05:09   ']",
               "['a\"b,c   ', 'Café crème          ', 'False', '    -7', '        -42', '         2', "
               "'          0.0001', '            -3.5', '12/31/1999', '00:00:00', '12/31/1999 23:59:59 ']",
               "['        ', '                    ', '     ', '      ', '           ', '         3', "
               "'                ', '                ', '          ', '        ', '                    ']",
               "['x y z   ', '12345678901234567890', 'True ', '-32768', ' 2147483647', '         4', "
               "' 1234567891.2345', '             0.3', '1/1/2000  ', '23:59:59', '1/1/2000 00:00:00   ']",
           };
    // A null number or Boolean is read as None, a null text as ''. PRICE is declared with 2
    // decimals, yet 0.0001 and 1234567891.2345 come back whole because the column holds the longer
    // text. QTY is 6 wide, one more than the field's size of 5, which leaves room for -32768.
    QTest::newRow("dbase") << ExportFormat::Dbase << "dbf" << QStringList()
        << QStringList{
               "fields: CODE/C/8/0 DESCRIPTIO/C/20/0 ACTIVE/L/1/0 QTY/N/6/0 COUNT/N/11/0 ID/N/10/0 "
               "PRICE/N/16/2 WEIGHT/N/16/2 SOLD/C/10/0 AT/C/8/0 STAMP/C/20/0 NOTES/C/254/0",
               "count: 4",
               "['A1', 'Plain item', True, 5, 1234, 1, 12.5, 1.25, '3/4/2026', '13:05:09', '3/4/2026 13:05:09', "
               "'First line\\r\\nSecond line']",
               "['a\"b,c', 'Café crème', False, -7, -42, 2, 0.0001, -3.5, '12/31/1999', '00:00:00', "
               "'12/31/1999 23:59:59', 'Say \"hi\", then\\nleave']",
               "['', '', None, None, None, 3, None, None, '', '', '', '']",
               "['x\\ty\\nz', '12345678901234567890', True, -32768, 2147483647, 4, 1234567891.2345, 0.3, "
               "'1/1/2000', '23:59:59', '1/1/2000 00:00:00', '']",
           };
    // The prefix t: marks a text cell and n: a number. Id, an AutoInc field, is written as text
    // although the other integers are numbers, and a null in a numeric column becomes 0.0. Weight
    // keeps 0.30000000000000004 because the cell holds the double itself, where the text formats
    // write 15 digits and so 0.3.
    QTest::newRow("excel") << ExportFormat::Excel << "xls" << QStringList()
        << QStringList{
               "rows: 5 cols: 11",
               "0: t:'Code' | t:'Description' | t:'Active' | t:'Qty' | t:'Count' | t:'Id' | t:'Price' | "
               "t:'Weight' | t:'Sold' | t:'At' | t:'Stamp'",
               "1: t:'A1' | t:'Plain item' | t:'True' | n:5.0 | n:1234.0 | t:'1' | n:12.5 | n:1.25 | "
               "t:'3/4/2026' | t:'13:05:09' | t:'3/4/2026 13:05:09'",
               "2: t:'a\"b,c' | t:'Café crème' | t:'False' | n:-7.0 | n:-42.0 | t:'2' | n:0.0001 | n:-3.5 | "
               "t:'12/31/1999' | t:'00:00:00' | t:'12/31/1999 23:59:59'",
               "3: t:'' | t:'' | t:'' | n:0.0 | n:0.0 | t:'3' | n:0.0 | n:0.0 | t:'' | t:'' | t:''",
               "4: t:'x\\ty\\nz' | t:'12345678901234567890' | t:'True' | n:-32768.0 | n:2147483647.0 | t:'4' | "
               "n:1234567891.2345 | n:0.30000000000000004 | t:'1/1/2000' | t:'23:59:59' | t:'1/1/2000 00:00:00'",
           };
}

void TstExport::readBack()
{
    QFETCH(ExportFormat, format);
    QFETCH(QString, reader);
    QFETCH(QStringList, readerArguments);
    QFETCH(QStringList, expected);
    const QString file = exportFixture(format, QStringLiteral("readback") + ExportFileExtension(format));
    QVERIFY(!file.isEmpty());
    // The namespace has to be written out: inside the class, the bare name would find this slot,
    // which takes no arguments.
    QCOMPARE(ExportFixture::readBack(reader, file, readerArguments), expected);
}

void TstExport::fieldText_data()
{
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("true") << FieldType::Boolean << QVariant(true) << "True";
    QTest::newRow("false") << FieldType::Boolean << QVariant(false) << "False";
    QTest::newRow("null") << FieldType::Int32 << QVariant() << "";
    QTest::newRow("negative integer") << FieldType::Int32 << QVariant(qint64(-17)) << "-17";
    // Money is given in ten-thousandths: 30000 is 3.0000 and loses its zeros and point, -12300 is
    // -1.2300 and becomes -1.23.
    QTest::newRow("money whole") << FieldType::Currency << ExportFixture::money(30000) << "3";
    QTest::newRow("money cents") << FieldType::Currency << ExportFixture::money(-12300) << "-1.23";
    // A Currency field may also receive a plain double. 2.50005 is 25000.5 ten-thousandths, and
    // the expected 2.5 shows that the half is not rounded up to 2.5001.
    QTest::newRow("money as double") << FieldType::Currency << QVariant(2.50005) << "2.5";
    QTest::newRow("float") << FieldType::Double << QVariant(1234567.125) << "1234567.125";
    QTest::newRow("date") << FieldType::Date << QVariant(QDate(2026, 12, 5)) << "12/5/2026";
    QTest::newRow("afternoon") << FieldType::Time << QVariant(QTime(15, 4, 0)) << "15:04:00";
    // A time that is none (read from a damaged record) writes nothing rather than a wrong time.
    QTest::newRow("invalid time") << FieldType::Time << QVariant(QTime(25, 61, 0)) << "";
    // The expected text follows the constant, so the limit may change without touching this row as
    // long as it does not exceed the 1500 characters supplied.
    QTest::newRow("long text cut") << FieldType::BlobMemo << QVariant(QString(1500, QLatin1Char('x')))
                                   << QString(MaxFieldTextLength, QLatin1Char('x'));
}

void TstExport::fieldText()
{
    QFETCH(FieldType, type);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(GetFieldText(FieldDef{.name = "F", .type = type, .size = 250}, value), expected);
}

void TstExport::numbersIgnoreLocale()
{
    // A French desktop writes decimal commas on screen; the files keep '.' so that they read back.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::Canada));
    // The program's own separators are changed along with Qt's default locale, since a comma could
    // reach the file by either way.
    FormatSettings().decimalSeparator = QLatin1Char(',');
    FormatSettings().thousandSeparator = QLatin1Char(' ');
    const FieldDef weight{.name = "Weight", .type = FieldType::Double, .size = 10, .decimals = 2};
    const FieldDef price{.name = "Price", .type = FieldType::Currency, .size = 16};
    QCOMPARE(GetFieldText(weight, 1234.5), QStringLiteral("1234.5"));
    QCOMPARE(GetFieldText(price, ExportFixture::money(12345000)), QStringLiteral("1234.5"));
    // The dBase column of a float is 16 wide whatever the field's size, here 10, so the five
    // characters of -0.25 follow eleven blanks.
    QCOMPARE(FormatDbfField(weight, -0.25), QStringLiteral("           -0.25"));
}

void TstExport::floatTextsAsPrintf()
{
    // Float texts are printf's "%.15g" in the C locale, for chosen values and for many drawn at random
    // over the whole range, decimal fractions of money and quantities included.
    QList<double> values = {0.0, -0.0, 1.0, -1.0, 0.1, 0.1 + 0.2, 1e-5, 1.5e-5, 0.0001, 0.00012345, 1e14, 1e15,
                            123456789012345.0, 1234567890123456.0, 999999999999999.0, 9.999999999999999e14,
                            1e100, -1.5e300, 5e-324, 1.7976931348623157e308, 2.5, 100.0, 1234.5678, 1.0 / 3};
    // The fixed seed draws the same values on every run, so a value that fails once can be found
    // again.
    QRandomGenerator random(1108);
    for (int i = 0; i < 20000; ++i) {
        // Gives amounts with two decimals from -100000.00 to 99999.99.
        values.append(double(random.bounded(-10000000, 10000000)) / 100.0);
        // Taking 64 random bits as a double spreads the values over all exponents, very small and
        // very large ones included, which drawing from a numeric range would hardly do.
        quint64 bits = random.generate64();
        double any;
        // Copying the bytes is the defined way to reinterpret them; reading the integer through a
        // double pointer would break the language's aliasing rules.
        std::memcpy(&any, &bits, sizeof any);
        // Bit patterns with the highest exponent are infinities or NaN, not numbers, and are left
        // out.
        if (std::isfinite(any))
            values.append(any);
    }
    const FieldDef weight{.name = "Weight", .type = FieldType::Double, .size = 10, .decimals = 2};
    for (double v : values) {
        // The longest such text has 22 characters: sign, 15 digits, point and an exponent such as
        // e-308. 64 bytes leave ample room for it and the closing zero.
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.15g", v);
        // Both ways to a field's text are checked against the same string. AppendFieldText adds to
        // what the buffer holds, so each value needs a new, empty one.
        QByteArray appended;
        AppendFieldText(appended, weight, v);
        QCOMPARE(appended, QByteArray(expected));
        QCOMPARE(GetFieldText(weight, v), QString::fromLatin1(expected));
    }
}

void TstExport::datesFollowTheProgramFormat()
{
    // The same day in two date formats, one after the other: no text of the first format comes back.
    const FieldDef sold{.name = "Sold", .type = FieldType::Date};
    const FieldDef stamp{.name = "Stamp", .type = FieldType::DateTime};
    const QDate day(2026, 12, 5);
    QCOMPARE(GetFieldText(sold, day), QStringLiteral("12/5/2026"));
    // In this format mm stands for the month, as the expected 2026-12-05 shows; in the format
    // strings of Qt's own QDate::toString it would mean minutes.
    FormatSettings().shortDateFormat = QStringLiteral("yyyy-mm-dd");
    QCOMPARE(GetFieldText(sold, day), QStringLiteral("2026-12-05"));
    // The date part of a DateTime field follows the same setting, so the change has to show here
    // too.
    QCOMPARE(GetFieldText(stamp, QDateTime(day, QTime(7, 8, 9))), QStringLiteral("2026-12-05 07:08:09"));
    FormatSettings().shortDateFormat = TFormatSettings{}.shortDateFormat;
    QCOMPARE(GetFieldText(sold, day), QStringLiteral("12/5/2026"));
    // Another day must get its own text, not the one just produced. 1024 days are 731 to 5
    // December 2028, which includes a leap day, and 293 more to 24 September 2029.
    QCOMPARE(GetFieldText(sold, day.addDays(1024)), QStringLiteral("9/24/2029"));
}

void TstExport::columns_data()
{
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<QString>("dbase");
    // The two expected texts also fix the column widths. A Boolean takes 5 characters in the
    // fixed-width file and 1 in dBase, and a null fills that width with blanks so that the
    // following columns keep their place.
    QTest::newRow("true") << FieldType::Boolean << QVariant(true) << "True " << "T";
    QTest::newRow("false") << FieldType::Boolean << QVariant(false) << "False" << "F";
    QTest::newRow("null Boolean") << FieldType::Boolean << QVariant() << "     " << " ";
    QTest::newRow("small integer right") << FieldType::Int16 << QVariant(42) << "    42" << "    42";
    QTest::newRow("small integer's lowest") << FieldType::Int16 << QVariant(-32768) << "-32768" << "-32768";
    QTest::newRow("byte's highest") << FieldType::Byte << QVariant(255) << "  255" << "  255";
    QTest::newRow("auto-increment right") << FieldType::AutoInc << QVariant(7) << "         7" << "         7";
    // Of these rows only this one takes its width from the size of 6 set in columns(); the others
    // show the width of their type, such as 5 for Byte and 10 for AutoInc.
    QTest::newRow("text left, cut") << FieldType::ShortString << QVariant("abcdefgh") << "abcdef" << "abcdef";
    // A memo has no useful size of its own: it fills 40 characters in the fixed-width file (4 +
    // 36) and 254 in dBase (4 + 250).
    QTest::newRow("memo") << FieldType::BlobMemo << QVariant("note") << "note" + QString(36, QLatin1Char(' '))
                          << "note" + QString(250, QLatin1Char(' '));
    // Numbers wider than their column: decimals go first; a whole part that does not fit shows stars,
    // never a cut number.
    QTest::newRow("float loses decimals") << FieldType::Double << QVariant(-123456789.012345678)
                                          << "-123456789.01235" << "-123456789.01235";
    // The amount is -123456789012.3456, 18 characters for a column of 16. Two decimals have to go,
    // and .3456 is rounded to .35.
    QTest::newRow("money loses decimals") << FieldType::Currency << ExportFixture::money(-1234567890123456)
                                          << "-123456789012.35" << "-123456789012.35";
    // The 18 digits of the whole part do not fit in 16 characters, so the exponent form is used
    // with as many digits as fit: 12 characters for 1.2345678901 and 4 for e+17.
    QTest::newRow("huge float") << FieldType::Double << QVariant(123456789012345678.0) << "1.2345678901e+17"
                                << "1.2345678901e+17";
    // One above the lowest 64-bit value, which cannot be written as a plain literal. The amount is
    // -922337203685477.5807; rounded to no decimals it fills the 16 characters exactly.
    QTest::newRow("huge money") << FieldType::Currency << ExportFixture::money(-9223372036854775807)
                                << "-922337203685478" << "-922337203685478";
}

void TstExport::columns()
{
    QFETCH(FieldType, type);
    QFETCH(QVariant, value);
    QFETCH(QString, fixed);
    QFETCH(QString, dbase);
    const FieldDef field{.name = "F", .type = type, .size = 6};
    QCOMPARE(FormatFixedField(field, value), fixed);
    QCOMPARE(FormatDbfField(field, value), dbase);
}

void TstExport::dbfFieldNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");
    // Both names are cut to the ten characters DESCRIPTIO. The first keeps them, and the second
    // gives up its last character for a counter.
    QTest::newRow("two descriptions") << QStringList{"DescriptionA", "DescriptionB"}
                                      << QStringList{"DESCRIPTIO", "DESCRIPTI1"};
    QTest::newRow("short names kept") << QStringList{"Code", "qty"} << QStringList{"CODE", "QTY"};
    // All eleven names shorten to ADDDESCRIP. The first keeps that, the second to tenth get the
    // counters 1 to 9 in the last position, and the eleventh needs two positions, so one more
    // letter goes: ADDDESCR10.
    QStringList many, manyExpected{"ADDDESCRIP"};
    for (int i = 1; i <= 11; ++i)
        many.append(QStringLiteral("AddDescription%1").arg(i));
    for (int i = 1; i <= 9; ++i)
        manyExpected.append(QStringLiteral("ADDDESCRI%1").arg(i));
    manyExpected.append(QStringLiteral("ADDDESCR10"));
    QTest::newRow("counter of two digits") << many << manyExpected;
    // DescriptionA takes DESCRIPTIO unchanged. For DescriptionB the counter 1 would give
    // DESCRIPTI1, which the first field already has, so it moves on to 2.
    QTest::newRow("counter skips a name in use") << QStringList{"DESCRIPTI1", "DescriptionA", "DescriptionB"}
                                                 << QStringList{"DESCRIPTI1", "DESCRIPTIO", "DESCRIPTI2"};
}

void TstExport::dbfFieldNames()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    QList<FieldDef> fields;
    for (const QString& n : names)
        fields.append(FieldDef{.name = n, .type = FieldType::ShortString, .size = 5});
    QCOMPARE(TDbfExport::DbfFieldNames(fields), expected);
}

void TstExport::dbfLimits_data()
{
    // Text fields of the given sizes; the record is one byte longer than their sum.
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<QString>("refusal"); // empty: written and read back whole
    QTest::newRow("128 fields") << QList<int>(128, 2) << "";
    // The record would be only 2 * 129 + 1 = 259 bytes long, so the number of fields alone causes
    // the refusal.
    QTest::newRow("129 fields") << QList<int>(129, 2)
                                << "A dBase file holds at most 128 fields; this table has 129. Choose another export "
                                   "type.";
    // The list holds fifteen sizes of 255 and one of 174: 3825 + 174 + 1 = 4000, just within the
    // limit. The next row adds one character and is refused. With braces, QList<int>{15, 255}
    // would instead hold those two numbers.
    QTest::newRow("records of 4000") << (QList<int>(15, 255) << 174) << "";
    QTest::newRow("records of 4001") << (QList<int>(15, 255) << 175)
                                     << "A dBase record holds at most 4000 characters; the records of this table "
                                        "need 4001. Choose another export type.";
}

void TstExport::dbfLimits()
{
    QFETCH(QList<int>, sizes);
    QFETCH(QString, refusal);
    QList<FieldDef> fields;
    QVariantList row;
    for (int i = 0; i < sizes.size(); ++i) {
        fields.append({.name = QStringLiteral("F%1").arg(i), .type = FieldType::ShortString, .size = sizes[i]});
        // The value is cut to the field's size here, so that it can be compared as it stands after
        // reading: with a size of 2, v10 becomes v1.
        row.append(QStringLiteral("v%1").arg(i).left(sizes[i]));
    }
    MemoryRowSource source(fields, {row, row});
    TExportDataSource exporter;
    exporter.DataSet = &source;
    // Each table row writes to a file named after its tag. Otherwise the file of an accepted row
    // could still be there when a refused row checks that none exists.
    exporter.ExportFile = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".dbf"));
    exporter.ExportType = ExportFormat::Dbase;
    if (!refusal.isEmpty()) {
        try {
            exporter.ExportExecute();
            QFAIL("no refusal");
        } catch (const Exception& e) {
            QCOMPARE(e.message(), refusal);
        }
        // A refusal must come without leaving a partial file under the export's name.
        QVERIFY(!QFile::exists(exporter.ExportFile));
        return;
    }
    QVERIFY(exporter.ExportExecute());
    const QStringList lines = ExportFixture::readBack(QStringLiteral("dbf"), exporter.ExportFile);
    // One line with the fields, one with the count, and the two records.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0).count(QLatin1Char('/')), 3 * sizes.size()); // name/type/length/decimals each
    QCOMPARE(lines.at(1), QStringLiteral("count: 2"));
    QStringList texts;
    // Builds the list as Python prints it, ['v0', 'v1', ...]. The values contain no quotes or
    // backslashes, so nothing has to be escaped.
    for (const QVariant& v : row)
        texts.append(QLatin1Char('\'') + v.toString() + QLatin1Char('\''));
    const QString record = QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
    QCOMPARE(lines.at(2), record);
    QCOMPARE(lines.at(3), record);
}

void TstExport::worksheetRowLimit()
{
    MemoryRowSource source(CodeAndNumber, numberedRows(70000));
    TExportDataSource exporter;
    exporter.DataSet = &source;
    exporter.ExportFile = m_dir.filePath(QStringLiteral("big.xls"));
    exporter.ExportType = ExportFormat::Excel;
    QVERIFY(exporter.ExportExecute());
    // With the title row, 65534 records make the 65535 rows that the reader reports. The other
    // 4466 are counted as left out, and reaching the limit does not count as being stopped.
    QCOMPARE(exporter.summary().recordsWritten, 65534);
    QCOMPARE(exporter.summary().recordsLeftOut, 70000 - 65534);
    QCOMPARE(exporter.summary().stopped, false);
    // With the extra argument the reader's lines are the sheet's size, the titles and the last
    // row, enough to show that the last record kept is C65534.
    QCOMPARE(ExportFixture::readBack(QStringLiteral("xls"), exporter.ExportFile, {QStringLiteral("1")}),
             (QStringList{"rows: 65535 cols: 2", "0: t:'Code' | t:'Number'", "65534: t:'C65534' | n:65534.0"}));
}

void TstExport::gridWorksheet()
{
    // The grid hands over titles and values; a column is numeric by its values, nulls included.
    const QString file = m_dir.filePath(QStringLiteral("grid.xls"));
    // Qty starts with a null and Price ends with one, so the type of a column cannot be taken from
    // its first or last row alone. The nulls then come out as 0.0, and the Boolean column as text.
    const QList<QVariantList> rows = {
        {QVariant(), "first", ExportFixture::money(199000), true},
        {3, "second", QVariant(), false},
    };
    const BiffWorksheetResult result
        = WriteBiffWorksheet(file, {QStringLiteral("Qty"), QStringLiteral("Item"), QStringLiteral("Price"),
                                    QStringLiteral("Taxable")},
                             rows);
    // Counts the records without the title row, so the sheet has 3 rows for a result of 2.
    QCOMPARE(result.rowsWritten, 2);
    QCOMPARE(result.rowsLeftOut, 0);
    QCOMPARE(ExportFixture::readBack(QStringLiteral("xls"), file),
             (QStringList{"rows: 3 cols: 4", "0: t:'Qty' | t:'Item' | t:'Price' | t:'Taxable'",
                          "1: n:0.0 | t:'first' | n:19.9 | t:'True'", "2: n:3.0 | t:'second' | n:0.0 | t:'False'"}));
}

void TstExport::progressAndStop_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("dbase") << ExportFormat::Dbase << "dbf"
                           << QStringList{"fields: CODE/C/10/0 NUMBER/N/11/0", "count: 3", "['C1', 1]",
                                          "['C2', 2]", "['C3', 3]"};
    QTest::newRow("excel") << ExportFormat::Excel << "xls"
                           << QStringList{"rows: 4 cols: 2", "0: t:'Code' | t:'Number'", "1: t:'C1' | n:1.0",
                                          "2: t:'C2' | n:2.0", "3: t:'C3' | n:3.0"};
    QTest::newRow("csv") << ExportFormat::Csv << "csv"
                         << QStringList{"['Code', 'Number']", "['C1', '1']", "['C2', '2']", "['C3', '3']"};
}

void TstExport::progressAndStop()
{
    // Stopped after the third of eight records: the file is complete with three, the dBase count too.
    QFETCH(ExportFormat, format);
    QFETCH(QString, reader);
    QFETCH(QStringList, expected);
    MemoryRowSource source(CodeAndNumber, numberedRows(8));
    TExportDataSource exporter;
    exporter.DataSet = &source;
    exporter.ExportFile = m_dir.filePath(QStringLiteral("stopped") + ExportFileExtension(format));
    exporter.ExportType = format;
    QList<QPair<int, qint64>> calls;
    // Returning false asks the export to stop. The call for record 3 does so after that record has
    // been taken, which is why three records are expected and not two.
    exporter.OnExportProgress = [&](int percent, qint64 recordNo) {
        calls.append({percent, recordNo});
        return recordNo < 3;
    };
    // A stopped export still returns true, since it leaves a usable file; only the summary tells
    // it from a full one.
    QVERIFY(exporter.ExportExecute());
    // The percentages are cut, not rounded: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives
    // 37. No call may follow the one that returned false.
    QCOMPARE(calls, (QList<QPair<int, qint64>>{{12, 1}, {25, 2}, {37, 3}}));
    QCOMPARE(exporter.summary().recordsWritten, 3);
    QCOMPARE(exporter.summary().stopped, true);
    QCOMPARE(ExportFixture::readBack(reader, exporter.ExportFile), expected);
}

void TstExport::emptySourceWritesNothing()
{
    const QString existing = m_dir.filePath(QStringLiteral("empty.csv"));
    // The file exists beforehand because an export that opened its target before finding the first
    // record would empty it, which the comparison below would show.
    QVERIFY(writeFile(existing, "kept"));
    MemoryRowSource source(CodeAndNumber, {});
    TExportDataSource exporter;
    exporter.DataSet = &source;
    exporter.ExportFile = existing;
    QVERIFY(!exporter.ExportExecute());
    QCOMPARE(readFile(existing), QByteArray("kept"));

    // DataSet is left unset here. That counts as nothing to export: the result is false, without
    // an exception and without a file.
    TExportDataSource noSource;
    noSource.ExportFile = m_dir.filePath(QStringLiteral("none.csv"));
    QVERIFY(!noSource.ExportExecute());
    QVERIFY(!QFile::exists(noSource.ExportFile));
}

void TstExport::failures()
{
    // A folder that does not exist: the user reads which file could not be made.
    {
        MemoryRowSource source(CodeAndNumber, numberedRows(2));
        TExportDataSource exporter;
        exporter.DataSet = &source;
        exporter.ExportFile = m_dir.filePath(QStringLiteral("missing/items.csv"));
        try {
            exporter.ExportExecute();
            QFAIL("no exception");
        } catch (const Exception& e) {
            // Only the beginning is compared, since this test leaves the text after the line break
            // open. The full message is printed if the check fails.
            QVERIFY2(e.message().startsWith(QStringLiteral("Cannot create file \"%1\".\n").arg(exporter.ExportFile)),
                     qPrintable(e.message()));
        }
    }
    // The source fails half-way: the older file of that name stays as it was, and nothing else is left.
    {
        const QString file = m_dir.filePath(QStringLiteral("items.dbf"));
        // The golden-file test may have left an items.dbf in the same folder; writing it anew
        // gives a known content to compare with afterwards.
        QVERIFY(writeFile(file, "older export"));
        // Taken after the older file is written and before the export starts, so the list includes
        // whatever earlier tests left, and only a file added or removed by the failed export makes
        // a difference.
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
        // With 2500 records the failure at call 1501 comes well before the end of the data.
        FailingSource source(CodeAndNumber, numberedRows(2500));
        TExportDataSource exporter;
        exporter.DataSet = &source;
        exporter.ExportFile = file;
        exporter.ExportType = ExportFormat::Dbase;
        QVERIFY_THROWS_EXCEPTION(Exception, exporter.ExportExecute());
        QCOMPARE(readFile(file), QByteArray("older export"));
        // An unfinished file left under another name would appear here as an extra entry.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
    }
}

// Starts the tests with a QCoreApplication, so they need no display. The moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstExport)
#include "tst_export.moc"
