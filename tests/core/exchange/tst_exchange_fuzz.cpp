// The exchange readers against bad files: a table of files a user or another program might leave in the
// export folder, then valid files cut at every byte and seeded random mutations. Nothing may crash (the
// test is also built with -fsanitize=address,undefined by tools/sanitize-exchange.sh); every refusal names
// the file; the database is left as it was, or holds exactly what the file says.
#include "ExchangeFileIO.h"
#include "ExchangeFiles.h"
#include "ExchangeFixture.h"
#include "ExchangeLayouts.h"
#include "ItemFileReader.h"
#include "OtherUser.h"
#include "ScriptedDialogAnswerer.h"

#include <QDir>
#include <QMap>
#include <QRandomGenerator>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Two head lines, then three records. Between them they hold bytes above 0x7F in the sixth field,
// a control character in the notes, empty fields, and an eighth field in the second record, so the
// cuts and mutations pass through all of these.
const QByteArray ValidStores = "Head\r\n4.1000\r\n"
                               "1\tOne\t10.0.0.1\t5145551111\t0\t\xD1\xE8\tFirst\x01note\r\n"
                               "2\tTwo\t\t\t3\t\t\tPZ:E3C4C74F0A\r\n"
                               "35\tThirty-five\thost:16001\t\t1\t\xF3\xD8\xC8\tlast\r\n";

// Builds the record from the reader's own layout, so it follows any change there. Each field gets
// the same short value for its type. The lookup result is used unchecked: every field of the
// layout must exist in its dictionary.
QByteArray validSettings()
{
    QByteArray record;
    const TableDictionary company = KvelCmp::dictionary();
    const TableDictionary defaults = KvelDef::dictionary();
    for (const Exchange::ExchangeField& f : Exchange::SettingsFileLayout()) {
        const FieldDef* def = (f.source == Exchange::ValueSource::Company ? company : defaults).field(f.field);
        if (def->type == FieldType::Boolean)
            record += "True";
        else if (def->type == FieldType::ShortString)
            record += "T";
        else if (def->type == FieldType::Double)
            record += "1.25";
        else
            record += "3";
        // The TAB follows every field, the last one too, so the record ends in "True", TAB, CR LF.
        // settingsCutAtEveryByte() counts back from that ending.
        record += '\t';
    }
    return "Head\r\n4.1000\r\n" + record + "\r\n";
}

// The file a refusal message names, as the message shows it.
bool namesFile(const QString& message, const QString& fileName)
{
    // The message shows the path with the platform's separators, so the name is converted before
    // the search.
    return message.contains(QDir::toNativeSeparators(fileName), Qt::CaseInsensitive);
}

// What one import run showed from outside: its return value and the requests it made to the user.
struct Import {
    bool done = false;
    QString message;  // the last message shown
    int questions = 0;
};

// Runs a real import with a scripted user, who presses 'O' for the question and acknowledges the
// messages after it. It reads whichever file of the fixed name lies in the fixture's export
// folder, so the caller must write that file first.
Import runImport(ExchangeFixture& f, bool settings)
{
    ScriptedDialogAnswerer user;
    user.press('O');
    user.setAcknowledgeMessages(true);
    Import result;
    result.done = settings ? ImportSettings(*f.data, f.exportDir()) : ImportStores(*f.data, f.exportDir());
    // The first request is taken to be the question answered with 'O'. The message is therefore
    // filled only when a second request came, and it stays empty after a run that showed nothing
    // more.
    result.questions = int(user.requests().size());
    if (user.requests().size() > 1)
        result.message = user.requests().last().text;
    return result;
}

// The records of a store file that an import takes, as the export writes them: lines up to the first
// empty one, with CR LF.
QByteArray expectedRecords(const QByteArray& file)
{
    // A file that ends with LF gives an empty last piece on splitting. It is no line of the file,
    // so it is dropped before the lines are walked.
    QList<QByteArray> lines = file.split('\n');
    if (file.endsWith('\n'))
        lines.removeLast();
    QByteArray records;
    // Starts at 2 to pass over the head and version lines. A shorter file gives no records.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        // The CR is already off, so a line of CR LF alone counts as empty too. For the lines
        // "1...", "", "2..." only the first record is returned.
        if (line.isEmpty())
            break;
        records += line + "\r\n";
    }
    return records;
}

// Every row and field of a table, read through a cursor of its own (quicker than the client for the
// generated batches, which run the import hundreds of times).
QList<QVariantList> snapshot(ExchangeFixture& f, const char* tableName)
{
    // Opening the table anew reads what is stored, not what the data module's own table object
    // holds at the moment.
    auto table = OpenTable(*f.data->dbKvel, QString::fromLatin1(tableName), QString::fromLatin1(SequentialAccessIndex), true);
    QStringList fields;
    for (const FieldDef& d : table->dictionary().fields)
        fields << d.name;
    return table->readRows(0, int(table->recordCount()), fields);
}

// The stores an import of a file's records leaves, as "number|name|IP|telephone|price code|notes": each
// number holds the values of the last record that gave it.
QStringList expectedStoreRows(const QByteArray& file)
{
    // The map does two jobs: a later record with the same number replaces the earlier one, and
    // values() come out by ascending number, the order in which storedStoreRows() reads the table.
    QMap<int, QString> rows;
    for (const QByteArray& line : expectedRecords(file).split('\n')) {
        // Splitting at LF leaves the CR on each record and an empty piece after the last one. The
        // CR is cut off here, and the empty piece has a single field, so the size check skips it.
        const QList<QByteArray> fields = line.chopped(line.endsWith('\r') ? 1 : 0).split('\t');
        if (fields.size() < 7)
            continue;
        const int number = fields.at(0).toInt();
        // Numbers go through toInt() and back, so an empty price code compares as 0, and the notes
        // go through StrToMemo() as stored text. The sixth field, at index 5, is left out here and
        // in storedStoreRows().
        rows.insert(number, QStringList({QString::number(number), CodePage::fromWindows1252(fields.at(1)),
                                         CodePage::fromWindows1252(fields.at(2)), CodePage::fromWindows1252(fields.at(3)),
                                         QString::number(fields.at(4).toInt()),
                                         StrToMemo(CodePage::fromWindows1252(fields.at(6)))})
                                .join(u'|'));
    }
    return rows.values();
}

// Gives the stored rows in the same form as expectedStoreRows(), so the two lists compare
// directly. The fields and their order must stay in step with that function. The limit of 1000
// rows is far above what the small test files can create.
QStringList storedStoreRows(ExchangeFixture& f)
{
    auto stores = OpenTable(*f.data->dbKvel, QString::fromLatin1(KvelStr::TableName),
                            QString::fromLatin1(KvelStr::StoreNumber), true);
    QStringList rows;
    for (const QVariantList& row : stores->readRows(0, 1000, {KvelStr::StoreNo, KvelStr::StoreName, KvelStr::StoreIP,
                                                             KvelStr::Telephone, KvelStr::PriceCode, KvelStr::StoreNotes})) {
        QStringList texts;
        for (const QVariant& v : row)
            texts << v.toString();
        rows << texts.join(u'|');
    }
    return rows;
}

// Clears the stores after an accepted import. Without this the next import would add to old rows,
// and the comparison with the file alone would fail. The refresh makes the data module's table
// object notice that its rows are gone.
void emptyStores(ExchangeFixture& f)
{
    f.data->dbKvel->emptyTable(QString::fromLatin1(KvelStr::TableName));
    f.data->StrFile->refresh();
}

}  // namespace

// Qt Test runs the private slots in order, initTestCase() first, and calls badFiles() once for
// each row of badFiles_data(). Every test builds its own fixture, so no test sees the files or
// rows of another.
class TstExchangeFuzz : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void badFiles_data();
    void badFiles();
    void storesCutAtEveryByte();
    void settingsCutAtEveryByte();
    void seededMutations();
};

void TstExchangeFuzz::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("KvelLbl"));
}

// Each row gives the importer to run, the bytes of the file and a part of the message expected.
// The words in angle brackets are not contents: badFiles() compares them and makes a special file
// instead.
void TstExchangeFuzz::badFiles_data()
{
    QTest::addColumn<bool>("settings");
    QTest::addColumn<QByteArray>("bytes");  // "<fifo>", "<folder>", "<unreadable>", "<sparse>": made so
    QTest::addColumn<QString>("reason");    // the message's text besides the file's name
    const QByteArray head = "Head\r\n4.1000\r\n";
    // A name of 61 characters, one more than the 60 that the message allows.
    QByteArray longName = head + "1\t" + QByteArray(61, 'n') + "\t\t\t0\t\t\r\n";
    QByteArray yes = validSettings();
    // The TAB is part of the pattern, so only whole values are replaced and the number of fields
    // stays right. The refusal must then come from the value itself.
    yes.replace("True\t", "Yes\t");
    QTest::newRow("empty") << false << QByteArray() << "External file is empty.";
    QTest::newRow("one line") << false << QByteArray("Head\r\n") << "NOT compatible";
    QTest::newRow("wrong version") << false << QByteArray("Head\r\n4.1300\r\n") << "NOT compatible";
    QTest::newRow("version with blanks") << true << QByteArray("Head\r\n4.1000 \r\n") << "NOT compatible";
    QTest::newRow("UTF-8 byte-order mark") << false << "\xEF\xBB\xBF" + ValidStores << "byte-order mark";
    // The length is given because the bytes hold NULs. Without it QByteArray would stop at the
    // first one and the row would test a shorter file.
    QTest::newRow("UTF-16 byte-order mark") << false << QByteArray("\xFF\xFEH\0e\0", 6) << "byte-order mark";
    QTest::newRow("UTF-16 without mark") << true << QByteArray("H\0e\0a\0d\0\r\0\n\0", 12) << "NUL byte";
    QTest::newRow("UTF-8 text") << false << head + "1\tCaf\xC3\xA9\t\t\t0\t\t\r\n" << "Line 3, field 2";
    QTest::newRow("lone CR") << false << QByteArray("Head\r4.1000\r1\tOne\t\t\t0\t\t\r") << "carriage return";
    QTest::newRow("short record") << false << head + "1\tOne\t\t\t0\r\n" << "Line 3 of";
    QTest::newRow("long record") << false << head + "1\tOne\t\t\t0\t\t\tPZ:41\textra\r\n" << "9 fields instead of 7";
    QTest::newRow("eighth field not hexadecimal") << false << head + "1\tOne\t\t\t0\t\t\tPZ:4G\r\n" << "Line 3, field 8";
    QTest::newRow("store x") << false << head + "x\tOne\t\t\t0\t\t\r\n" << "'x' is not a whole number.";
    // A correct whole number, so it is the range that must refuse it and not the check of the
    // digits.
    QTest::newRow("store 70000") << false << head + "70000\tOne\t\t\t0\t\t\r\n" << "'70000' does not fit";
    QTest::newRow("store without name") << false << head + "4\t\t\t\t0\t\t\r\n" << "Store name cannot be empty.";
    QTest::newRow("name too long") << false << longName << "longer than 60 characters";
    QTest::newRow("NUL byte") << false << head + QByteArray("1\tO\0e\t\t\t0\t\t\r\n", 13) << "Line 3";
    QTest::newRow("Boolean Yes") << true << yes << "'Yes' is not True or False.";
    // Two values with a TAB after each split into three pieces, hence the 3 in the message.
    QTest::newRow("settings short") << true << head + "a\tb\t\r\n" << "The record has 3 fields instead of 120.";
    QTest::newRow("settings missing") << true << head << "The settings record is missing.";
    QTest::newRow("a FIFO") << false << QByteArray("<fifo>") << "not a regular file";
    QTest::newRow("a folder") << true << QByteArray("<folder>") << "folder";
    QTest::newRow("no read permission") << false << QByteArray("<unreadable>") << "Permission denied";
    QTest::newRow("300 MB sparse") << true << QByteArray("<sparse>") << "larger than 256 MB";
}

void TstExchangeFuzz::badFiles()
{
    QFETCH(bool, settings);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    ExchangeFixture f;
    // A store from before the import, so that a refusal which had already cleared or changed the
    // table would show.
    f.addStore(9, QStringLiteral("Kept"));
    const QString file = f.file(settings ? QStringLiteral("DefExp.txt") : QStringLiteral("StrExp.txt"));
    if (bytes == "<fifo>") {
        // Opening a FIFO for reading normally waits until somebody opens it for writing. Nobody
        // does here, so an importer that opened it without looking at its kind first would hang
        // the test.
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (bytes == "<folder>") {
        QVERIFY(QDir().mkdir(file));
    } else if (bytes == "<sparse>") {
        QFile sparse(file);
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        // Only the size is set and nothing is written, so on a file system with sparse files this
        // takes hardly any disk space.
        QVERIFY(sparse.resize(qint64(300) * 1024 * 1024));
    } else if (bytes == "<unreadable>") {
        // Read as another user (root reads past permission bits): the folder lets everyone in, the
        // file lets its owner write it and nobody read it.
        writeBytes(file, ValidStores);
        QVERIFY(QFile::setPermissions(f.exportDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                         | QFileDevice::ExeGroup | QFileDevice::ExeOther));
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
    } else {
        writeBytes(file, bytes);
    }
    const QString stores = QStringLiteral("SELECT * FROM KvelStr ORDER BY StoreNo");
    const QString defaults = QStringLiteral("SELECT * FROM KvelDef");
    // Taken after the store is added and before the import, with the same two queries as at the
    // end. The stores are sorted, so the order of rows cannot make a difference.
    const QStringList before = f.query(stores) + f.query(defaults);
    // The lambda limits the life of the other user's object to the import. It is gone before the
    // checks below query the database again.
    const Import import = [&] {
        if (bytes != "<unreadable>")
            return runImport(f, settings);
        const AsOtherUser clerk;
        return runImport(f, settings);
    }();
    QVERIFY(!import.done);
    QVERIFY2(import.message.contains(reason), qPrintable(import.message));
    QVERIFY2(namesFile(import.message, file), qPrintable(import.message));
    QCOMPARE(f.query(stores) + f.query(defaults), before);
}

// Each length from 0 to the whole file has two permitted outcomes: an import that leaves just the
// records of the shortened file, or a refusal that names the file and leaves no store.
void TstExchangeFuzz::storesCutAtEveryByte()
{
    ExchangeFixture f;
    const QString file = f.file(QStringLiteral("StrExp.txt"));
    int imported = 0;
    for (qsizetype cut = 0; cut <= ValidStores.size(); ++cut) {
        const QByteArray bytes = ValidStores.left(cut);
        writeBytes(file, bytes);
        const Import import = runImport(f, false);
        if (import.done) {
            ++imported;
            QCOMPARE(storedStoreRows(f), expectedStoreRows(bytes));
            emptyStores(f);
        } else {
            QVERIFY2(namesFile(import.message, file), qPrintable(QStringLiteral("cut %1: %2").arg(cut).arg(import.message)));
            // The table was empty before this run, because each accepted cut is followed by
            // emptyStores(). A refusal must therefore leave it empty.
            QCOMPARE(storedStoreRows(f), QStringList());
        }
    }
    // Cuts at the line ends and inside the last field of a record import what stands before them.
    QVERIFY(imported > 10);
}

void TstExchangeFuzz::settingsCutAtEveryByte()
{
    ExchangeFixture f;
    const QString file = f.file(QStringLiteral("DefExp.txt"));
    const QByteArray valid = validSettings();
    int imported = 0;
    for (qsizetype cut = 0; cut <= valid.size(); ++cut) {
        // Taken anew for each cut, since an accepted one changes the settings and they are not put
        // back.
        const QList<QVariantList> before = snapshot(f, KvelCmp::TableName) + snapshot(f, KvelDef::TableName);
        writeBytes(file, valid.left(cut));
        const Import import = runImport(f, true);
        if (import.done) {
            ++imported;
            QCOMPARE(f.data->CmpFile->value(KvelCmp::GSTNumber).toString(), QStringLiteral("T"));
            QCOMPARE(f.data->CmpFile->value(KvelCmp::FedTaxRate).toDouble(), 1.25);
            QCOMPARE(f.data->DefFile->value(KvelDef::TopMsg(1)).toString(), QStringLiteral("T"));
            // The last value is whole down to "True" without its TAB; cut away after the TAB before it, none.
            QCOMPARE(f.data->DefFile->value(KvelDef::PrintDateCode), cut >= valid.size() - 3 ? QVariant(true) : QVariant());
        } else {
            QVERIFY2(namesFile(import.message, file), qPrintable(import.message));
            QCOMPARE(snapshot(f, KvelCmp::TableName) + snapshot(f, KvelDef::TableName), before);
        }
    }
    // The record is whole only with its last field's TAB, or with the last field cut short.
    QVERIFY(imported >= 1);
}

void TstExchangeFuzz::seededMutations()
{
    ExchangeFixture f;
    // The fixed seed gives the same mutations on every run, so a failure can be repeated. An added
    // or removed draw changes all files after it.
    QRandomGenerator random(20240315);
    // Pieces with a meaning to the readers: separators, marks, a sign, a number too large. The NUL
    // is built by length, as a "\0" literal would give an empty array.
    const QByteArray specials[] = {"\t", "\r", "\n", "\r\n", QByteArray(1, '\0'), "\xEF\xBB\xBF", "\xC3\xA9", "-", "9999999",
                                   "PZ:", "\x01", "\xFF"};
    struct Source {
        QString name;
        QByteArray bytes;
        int kind;  // 0 stores, 1 settings, 2 item file
    };
    QByteArray item = "Loc\r\n4.1300\r\n";
    for (int i = 0; i < 3; ++i) {
        QByteArrayList record;
        for (const Exchange::ExchangeField& field : Exchange::ItemFileLayout()) {
            switch (field.form) {
            case Exchange::ValueForm::Whole:
                record << "3";
                break;
            case Exchange::ValueForm::TwoDecimals:
                record << "7.12";
                break;
            case Exchange::ValueForm::DayNumber:
                record << "45306";
                break;
            case Exchange::ValueForm::UpperBoolean:
                record << "TRUE";
                break;
            default:
                record << "12345";  // a text, or BarcodeVal's number
                break;
            }
        }
        item += record.join('\t') + "\r\n";
    }
    // The unchanged item file must be read as three records first. Otherwise the refusals counted
    // below could come from a faulty sample and not from the mutations.
    QVERIFY(ReadItemFile([&] {
                const QString name = f.file(QStringLiteral("ItemExp.txt"));
                writeBytes(name, item);
                return name;
            }())
                .records.size()
            == 3);
    const Source sources[] = {{QStringLiteral("StrExp.txt"), ValidStores, 0},
                              {QStringLiteral("DefExp.txt"), validSettings(), 1},
                              {QStringLiteral("ItemExp.txt"), item, 2}};
    int refused = 0;
    for (const Source& source : sources) {
        const QString file = f.file(source.name);
        for (int round = 0; round < 300; ++round) {
            QByteArray bytes = source.bytes;
            const int changes = 1 + int(random.bounded(4));
            // Removals can use up a short file. The loop then stops, because an empty array has no
            // position to draw.
            for (int c = 0; c < changes && !bytes.isEmpty(); ++c) {
                const qsizetype at = random.bounded(int(bytes.size()));
                switch (random.bounded(4)) {
                case 0:
                    bytes[at] = char(random.bounded(256));
                    break;
                case 1:
                    bytes.insert(at, specials[random.bounded(int(std::size(specials)))]);
                    break;
                case 2:
                    // Takes away 1 to 8 bytes. QByteArray stops at the end of the array when fewer
                    // are left.
                    bytes.remove(at, 1 + random.bounded(8));
                    break;
                default:
                    // Repeats up to 19 bytes in front of themselves, which can double a TAB, a
                    // line end or part of a field. A length of 0 changes nothing.
                    bytes.insert(at, bytes.mid(at, random.bounded(20)));
                    break;
                }
            }
            writeBytes(file, bytes);
            if (source.kind == 2) {
                try {
                    // The item file is only read, not imported, so there is no table to compare.
                    // Any exception other than EExchangeFileError is not caught here and fails the
                    // test.
                    ReadItemFile(file);
                } catch (const EExchangeFileError& e) {
                    ++refused;
                    QVERIFY2(namesFile(e.message(), file), qPrintable(e.message()));
                }
                continue;
            }
            const char* table = source.kind == 0 ? KvelStr::TableName : KvelDef::TableName;
            const QList<QVariantList> before = snapshot(f, table) + snapshot(f, KvelCmp::TableName);
            const Import import = runImport(f, source.kind == 1);
            if (!import.done) {
                ++refused;
                QVERIFY2(namesFile(import.message, file), qPrintable(import.message));
                QCOMPARE(snapshot(f, table) + snapshot(f, KvelCmp::TableName), before);
            } else if (source.kind == 0) {
                // Accepted mutations are compared row by row for stores. Accepted settings stay in
                // place and become the starting state of the next round.
                QCOMPARE(storedStoreRows(f), expectedStoreRows(bytes));
                emptyStores(f);
            }
        }
    }
    // Of the 900 files more than 100 must be refused, so the test cannot pass with mutations that
    // hardly ever reach the refusals.
    QVERIFY(refused > 100);
}

QTEST_GUILESS_MAIN(TstExchangeFuzz)
#include "tst_exchange_fuzz.moc"
