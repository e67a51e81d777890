// The system settings on a real database (SQLite, or PostgreSQL in the _pg build), read back with the
// engine's own client: the payment ranks a save writes, "Print English Receipt", the bounds of "Maximum
// Discount", the export and import of the settings, and a save beside another workstation's counter.
#include "../exchange/ExchangeColumns.h"
#include "../exchange/ExchangeFixture.h"
#include "ExchangeFiles.h"
#include "ScriptedDialogAnswerer.h"
#include "SystemSettings.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using RankMap = QMap<int, QVariant>;

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Ranks stored by code: codes not in `ranks` take their place in code order (00 -> 1 ... 70 -> 14).
void storeRanks(TData& data, const RankMap& ranks)
{
    Table& d = *data.DefFile;
    d.edit();
    for (int i = 0; i < PaymentRanks::Count; ++i) {
        const int code = PaymentRanks::Codes().at(i);
        d.setValue(PaymentRanks::RankField(code), ranks.contains(code) ? ranks.value(code) : QVariant(i + 1));
        d.setValue(PaymentRanks::TypeField(code), QStringLiteral("Type %1").arg(code));
    }
    d.post();
}

// The stored rank of every code, in code order, as the engine's client reads it.
QList<int> storedRanks(const ExchangeFixture& f)
{
    QStringList columns;
    for (int code : PaymentRanks::Codes())
        columns << QStringLiteral("COALESCE(%1, -1)").arg(quoted(PaymentRanks::RankField(code)));
    const QString row = f.value(QStringLiteral("SELECT %1 FROM \"KvelDef\"").arg(columns.join(u',')));
    QList<int> ranks;
    for (const QString& v : row.split(u'|'))
        ranks << v.toInt();
    return ranks;
}

QString stored(const ExchangeFixture& f, const QString& field)
{
    return f.value(QStringLiteral("SELECT %1 FROM \"KvelDef\"").arg(quoted(field)));
}

// Ranks in code order after the code at rank `from` moved to rank `to`, from code order.
QList<int> movedRanks(int from, int to)
{
    QList<int> byRank;
    for (int i = 0; i < PaymentRanks::Count; ++i)
        byRank << i;  // code index at each rank
    byRank.move(from - 1, to - 1);
    QList<int> ranks(PaymentRanks::Count);
    for (int rank = 0; rank < PaymentRanks::Count; ++rank)
        ranks[byRank.at(rank)] = rank + 1;
    return ranks;
}

QList<int> codeOrder()
{
    return movedRanks(1, 1);
}

// Every field the settings file carries, as the engine's client reads them: the company's, then the
// defaults', each record's fields joined by '|'.
QStringList carriedValues(const ExchangeFixture& f)
{
    QStringList company;
    QStringList defaults;
    for (const ExchangeColumns::Column& c : ExchangeColumns::settingsFile())
        (c.source == ExchangeColumns::Source::Company ? company : defaults) << quoted(c.field);
    return {f.value(QStringLiteral("SELECT %1 FROM \"KvelCmp\"").arg(company.join(u','))),
            f.value(QStringLiteral("SELECT %1 FROM \"KvelDef\"").arg(defaults.join(u',')))};
}

// Gives every field the settings file carries a value of pattern 0 or 1; the two patterns differ in
// every field. Ranks stay a proper order: code order, or its reverse.
void storeCarried(TData& data, int pattern)
{
    Table& company = *data.CmpFile;
    Table& defaults = *data.DefFile;
    company.edit();
    defaults.edit();
    int rank = 0;
    for (const ExchangeColumns::Column& c : ExchangeColumns::settingsFile()) {
        const bool inCompany = c.source == ExchangeColumns::Source::Company;
        Table& table = inCompany ? company : defaults;
        const FieldDef& def = *table.dictionary().field(c.field);
        QVariant value;
        if (c.field.startsWith(QLatin1String("PaymentRank")))
            value = pattern == 0 ? rank + 1 : PaymentRanks::Count - rank;
        else if (def.type == FieldType::Boolean)
            value = (c.position + pattern) % 2 == 0;
        else if (isIntegerType(def.type))
            value = c.position % 90 + 1 + pattern;
        else if (def.type == FieldType::Double)
            value = c.position % 90 + pattern + 0.25;
        else
            value = QStringLiteral("P%1%2").arg(pattern).arg(c.position);
        if (c.field.startsWith(QLatin1String("PaymentRank")))
            ++rank;
        table.setValue(c.field, value);
    }
    company.post();
    defaults.post();
}

}  // namespace

class TstSysSetup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void ranks_data();
    void ranks();
    void printEnglishReceipt_data();
    void printEnglishReceipt();
    void maxDiscount_data();
    void maxDiscount();
    void exportImportRoundTrip();
    void otherWorkstationCounterKept();
    void importBesidePendingEdit_data();
    void importBesidePendingEdit();

private:
    std::unique_ptr<ExchangeFixture> m_fixture;
};

void TstSysSetup::initTestCase()
{
    if (const QString why = LoginTestDatabase::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    m_fixture = std::make_unique<ExchangeFixture>();
}

// Every test starts from a new defaults record.
void TstSysSetup::init()
{
    Table& defaults = *m_fixture->data->DefFile;
    defaults.emptyTable();
    defaults.insert();
    defaults.post();
}

void TstSysSetup::cleanupTestCase()
{
    m_fixture.reset();
}

void TstSysSetup::ranks_data()
{
    QTest::addColumn<RankMap>("initial");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<QString>("moves");   // U "Move Up", D "Move Dn"
    QTest::addColumn<bool>("save");       // OK, else Cancel
    QTest::addColumn<QList<int>>("ranks");  // stored afterwards, in code order
    QTest::addColumn<bool>("upEnabled");
    QTest::addColumn<bool>("downEnabled");

    QTest::newRow("rank 1 moved down twice") << RankMap() << 0 << "DD" << true << movedRanks(1, 3) << true << true;
    QTest::newRow("rank 5 moved up to the top") << RankMap() << 4 << "UUUUU" << true << movedRanks(5, 1) << false << true;
    QTest::newRow("rank 14 cannot go down") << RankMap() << 13 << "D" << true << codeOrder() << true << false;
    QTest::newRow("Cancel after moves") << RankMap() << 0 << "DDD" << false << codeOrder() << false << true;
    // Code 05 repeats rank 1, code 07 holds 0 and code 60 holds 20: the codes without a row take the
    // empty rows in code order, PaymentRank00 keeps 1, and the save leaves 14 distinct ranks.
    QTest::newRow("stored repeat, 0 and 20") << RankMap {{5, 1}, {7, 0}, {60, 20}} << 0 << "" << true << codeOrder()
                                             << false << true;
    QTest::newRow("stored null ranks") << RankMap {{0, QVariant()}, {1, QVariant()}, {4, 1}} << 0 << "" << true
                                       << QList<int> {2, 5, 3, 4, 1, 6, 7, 8, 9, 10, 11, 12, 13, 14} << false << true;
}

void TstSysSetup::ranks()
{
    QFETCH(RankMap, initial);
    QFETCH(int, startRow);
    QFETCH(QString, moves);
    QFETCH(bool, save);
    QFETCH(QList<int>, ranks);
    QFETCH(bool, upEnabled);
    QFETCH(bool, downEnabled);

    ExchangeFixture& f = *m_fixture;
    storeRanks(*f.data, initial);
    const QList<int> before = storedRanks(f);
    SystemSettings settings(*f.data);
    int refreshes = 0;
    settings.setRefreshNotifier([&] { ++refreshes; });
    settings.SetCurrentRank(startRow);
    for (QChar move : moves)
        move == u'U' ? settings.MoveUp() : settings.MoveDown();
    if (save) {
        QVERIFY(settings.Save());
        QCOMPARE(refreshes, 1);
        QCOMPARE(storedRanks(f), ranks);
    } else {
        settings.Cancel();
        QCOMPARE(storedRanks(f), before);
        QCOMPARE(settings.ranks().current(), 0);
    }
    QCOMPARE(settings.ranks().canMoveUp(), upEnabled);
    QCOMPARE(settings.ranks().canMoveDown(), downEnabled);
    // The list as the window shows it: the description of each row is its code's name.
    for (int row = 0; row < PaymentRanks::Count; ++row)
        QCOMPARE(settings.ranks().rows().at(row).description,
                 QStringLiteral("Type %1").arg(settings.ranks().rows().at(row).code));
    // The program's cursor was never left in edit mode.
    QCOMPARE(f.data->DefFile->state(), TableState::Browse);
}

void TstSysSetup::printEnglishReceipt_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QStringList>("names");  // types 00, 01 and 05 stored afterwards
    QTest::newRow("English, Cancel") << true << false << QStringList {"Type 0", "Type 1", "Type 5"};
    QTest::newRow("English, OK") << true << true << QStringList {"Cash", "Credit Note", "Debit Card"};
    QTest::newRow("French, OK") << false << true << QStringList {"Comptant", "Note de Credit", "Carte Debit"};
}

void TstSysSetup::printEnglishReceipt()
{
    QFETCH(bool, english);
    QFETCH(bool, save);
    QFETCH(QStringList, names);
    ExchangeFixture& f = *m_fixture;
    storeRanks(*f.data, {});
    SystemSettings settings(*f.data);
    settings.PrintEnglishReceiptChanged(english);
    // The list keeps the names it was opened with.
    QCOMPARE(settings.ranks().rows().at(0).description, QStringLiteral("Type 0"));
    if (save)
        QVERIFY(settings.Save());
    else
        settings.Cancel();
    QCOMPARE(QStringList({stored(f, QStringLiteral("PaymentType00")), stored(f, QStringLiteral("PaymentType01")),
                          stored(f, QStringLiteral("PaymentType05"))}),
             names);
    const QString flag = f.value(QStringLiteral("SELECT CASE WHEN \"PrintEngReceipt\" THEN 1 ELSE 0 END FROM \"KvelDef\""));
    QCOMPARE(flag, save && english ? QStringLiteral("1") : QStringLiteral("0"));
}

void TstSysSetup::maxDiscount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    QTest::newRow("101") << "101" << false;
    QTest::newRow("100.01") << "100.01" << false;
    QTest::newRow("-1") << "-1" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("100") << "100" << true;
    QTest::newRow("0") << "0" << true;
    QTest::newRow("12.5") << "12.5" << true;
}

void TstSysSetup::maxDiscount()
{
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    ExchangeFixture& f = *m_fixture;
    SystemSettings settings(*f.data);
    settings.defaults().setValue(QStringLiteral("MaxDiscount"), 20);
    const QString bounds = QStringLiteral("Value out of bounds\r") + OutOfBoundsErrrorText(QString(), true, true, 0, 100, 0);
    try {
        settings.defaults().setValue(QStringLiteral("MaxDiscount"), typed);
        QVERIFY(taken);
        QCOMPARE(settings.defaults().value(QStringLiteral("MaxDiscount")).toDouble(), typed.toDouble());
    } catch (const Exception& e) {
        QVERIFY(!taken);
        QCOMPARE(e.message(), bounds);
        QCOMPARE(settings.defaults().value(QStringLiteral("MaxDiscount")).toDouble(), 20.0);
    }
    QVERIFY(settings.Save());
    QCOMPARE(stored(f, QStringLiteral("MaxDiscount")).toDouble(), taken ? typed.toDouble() : 20.0);
}

void TstSysSetup::exportImportRoundTrip()
{
    ExchangeFixture& f = *m_fixture;
    storeCarried(*f.data, 0);
    storeRanks(*f.data, {});
    SystemSettings settings(*f.data);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);

    // Unsaved changes are saved before the export writes the stored settings.
    settings.defaults().setValue(QStringLiteral("TopMsg1"), QStringLiteral("Welcome"));
    settings.defaults().setValue(QStringLiteral("MaxDiscount"), 35);
    settings.defaults().setValue(QStringLiteral("CurrRate1"), 1.3725);
    settings.SetCurrentRank(0);
    settings.MoveDown();
    user.press(u'O');
    QVERIFY(settings.ExportSystemData(f.exportDir()));
    QVERIFY(QFile::exists(f.file(QStringLiteral("DefExp.txt"))));
    QCOMPARE(stored(f, QStringLiteral("TopMsg1")), QStringLiteral("Welcome"));
    const QByteArray exported = fileBytes(f.file(QStringLiteral("DefExp.txt")));
    const QStringList exportedValues = carriedValues(f);

    // A cancelled folder question writes nothing.
    writeBytes(f.file(QStringLiteral("DefExp.txt")), "old");
    user.press(u'C');
    QVERIFY(!settings.ExportSystemData(f.exportDir()));
    QCOMPARE(fileBytes(f.file(QStringLiteral("DefExp.txt"))), QByteArray("old"));
    writeBytes(f.file(QStringLiteral("DefExp.txt")), exported);

    // Other values saved, then the file imported: the window and the record show the exported values.
    settings.defaults().setValue(QStringLiteral("TopMsg1"), QStringLiteral("Changed"));
    settings.defaults().setValue(QStringLiteral("MaxDiscount"), 50);
    settings.MoveDown();
    QVERIFY(settings.Save());
    QCOMPARE(stored(f, QStringLiteral("TopMsg1")), QStringLiteral("Changed"));
    // Every other carried value changed as well, behind the window.
    storeCarried(*f.data, 1);
    QVERIFY(carriedValues(f) != exportedValues);
    int refreshes = 0;
    settings.setRefreshNotifier([&] { ++refreshes; });
    user.press(u'O');
    QVERIFY(settings.ImportSystemData(f.exportDir()));
    QCOMPARE(refreshes, 1);
    QCOMPARE(stored(f, QStringLiteral("TopMsg1")), QStringLiteral("Welcome"));
    QCOMPARE(stored(f, QStringLiteral("MaxDiscount")).toDouble(), 35.0);
    QCOMPARE(stored(f, QStringLiteral("CurrRate1")).toDouble(), 1.3725);
    QCOMPARE(storedRanks(f), movedRanks(1, 2));
    // Every field the file carries holds its exported value again.
    QCOMPARE(carriedValues(f), exportedValues);
    QCOMPARE(settings.defaults().value(QStringLiteral("TopMsg1")).toString(), QStringLiteral("Welcome"));
    QVERIFY(!settings.isModified());
    QCOMPARE(settings.ranks().rows().at(0).code, 1);
    QCOMPARE(settings.ranks().rows().at(1).code, 0);
    QCOMPARE(user.unexpected(), 0);
}

void TstSysSetup::otherWorkstationCounterKept()
{
    ExchangeFixture& f = *m_fixture;
    storeRanks(*f.data, {});
    Table& shared = *f.data->DefFile;
    shared.edit();
    shared.setValue(QStringLiteral("LastBarcodeNo"), 100);
    shared.setValue(QStringLiteral("TopMsg1"), QStringLiteral("Old message"));
    shared.post();

    SystemSettings settings(*f.data);
    settings.defaults().setValue(QStringLiteral("TopMsg1"), QStringLiteral("Unsaved message"));

    // This program posts a counter through the shared cursor (an item save): the window's unsaved
    // message does not go with it.
    shared.edit();
    shared.setValue(QStringLiteral("LastBarcodeNo"), 101);
    shared.post();
    QCOMPARE(stored(f, QStringLiteral("TopMsg1")), QStringLiteral("Old message"));
    QCOMPARE(stored(f, QStringLiteral("LastBarcodeNo")), QStringLiteral("101"));

    // Another workstation raises the counter again (the engine's client, a second process).
    f.query(QStringLiteral("UPDATE \"KvelDef\" SET \"LastBarcodeNo\" = 250"));
    QCOMPARE(stored(f, QStringLiteral("LastBarcodeNo")), QStringLiteral("250"));

    // Apply keeps both: the message typed here and the counter saved there.
    QVERIFY(settings.Save());
    QCOMPARE(stored(f, QStringLiteral("TopMsg1")), QStringLiteral("Unsaved message"));
    QCOMPARE(stored(f, QStringLiteral("LastBarcodeNo")), QStringLiteral("250"));
    QCOMPARE(shared.value(QStringLiteral("LastBarcodeNo")).toInt(), 250);
}

void TstSysSetup::importBesidePendingEdit_data()
{
    QTest::addColumn<QString>("table"); // the shared cursor another window left in edit
    QTest::addColumn<QString>("field"); // the field it holds half typed
    QTest::newRow("company record") << "KvelCmp" << "CompanyName";
    QTest::newRow("defaults record") << "KvelDef" << "TopMsg2";
}

// Another window has a pending edit on the program's shared cursor: the import writes through cursors
// of its own, so the half-typed value is neither written nor dropped.
void TstSysSetup::importBesidePendingEdit()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    ExchangeFixture& f = *m_fixture;
    storeRanks(*f.data, {});
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    Table& defaults = *f.data->DefFile;
    defaults.edit();
    defaults.setValue(QStringLiteral("TopMsg1"), QStringLiteral("Exported"));
    defaults.post();
    user.press(u'O');
    QVERIFY(ExportSettings(*f.data, f.exportDir()));
    defaults.edit();
    defaults.setValue(QStringLiteral("TopMsg1"), QStringLiteral("Before import"));
    defaults.post();

    Table& shared = table == QLatin1String("KvelCmp") ? *f.data->CmpFile : defaults;
    const QString before = f.value(QStringLiteral("SELECT %1 FROM %2").arg(quoted(field), quoted(table)));
    shared.edit();
    shared.setValue(field, QStringLiteral("Half typed"));

    SystemSettings settings(*f.data);
    user.press(u'O');
    QVERIFY(settings.ImportSystemData(f.exportDir()));
    QCOMPARE(stored(f, QStringLiteral("TopMsg1")), QStringLiteral("Exported"));
    QCOMPARE(f.value(QStringLiteral("SELECT %1 FROM %2").arg(quoted(field), quoted(table))), before);
    QCOMPARE(shared.state(), TableState::Edit);
    QCOMPARE(shared.value(field).toString(), QStringLiteral("Half typed"));
    QCOMPARE(user.unexpected(), 0);
    shared.cancel();
    QCOMPARE(f.value(QStringLiteral("SELECT %1 FROM %2").arg(quoted(field), quoted(table))), before);
}

QTEST_GUILESS_MAIN(TstSysSetup)
#include "tst_syssetup.moc"
