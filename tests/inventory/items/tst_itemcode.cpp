// The item code proposal and the internal barcode numbering on a real item table: SQLite, or (run
// as its _pg twin) a database of its own on the test cluster. Stored rows are read back with
// the engine's own client.
#include "ItemCodeProposal.h"
#include "ItemTestDatabase.h"

#include <QtTest>

namespace {

// "CODE" or "CODE@store" items to store before a case.
void addItems(ItemTest::ItemDatabase& db, const QStringList& codes)
{
    for (const QString& code : codes) {
        // A plain "AB0003" gives one part and goes to store 0, while "AB0005@3" gives "AB0005" and
        // "3", so the sign cannot itself be part of a stored code here.
        const QStringList parts = code.split(u'@');
        db.add(KvelItm::TableName,
            { { KvelItm::Code, parts.first() }, { KvelItm::StoreNo, parts.size() > 1 ? parts.at(1).toInt() : 0 } });
    }
}

} // namespace

// One database is created for the whole run and shared through db. Qt Test calls init() before
// each data row as well as before each plain test, so rows can store the same codes again without
// a key violation.
class TstItemCode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void zeroPadNumber_data();
    void zeroPadNumber();
    void proposal_data();
    void proposal();
    void barcodeNumbering_data();
    void barcodeNumbering();
    void barcodeNumberGivenBackByRollback();

private:
    ItemTest::ItemDatabase db;
};

void TstItemCode::initTestCase()
{
    // The macro leaves the calling function on a skip or a failure, so it has to stand directly in
    // the test function. When the engine is not there, Qt Test then skips the remaining tests too.
    ITEM_TEST_DATABASE(db, 4);
}

void TstItemCode::init()
{
    // This also puts LastBarcodeNo back to the log-in's value, on which
    // barcodeNumberGivenBackByRollback relies when it expects 10000001 first.
    db.clean();
}

void TstItemCode::zeroPadNumber_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("padded") << qint64(5) << 4 << "0005";
    QTest::newRow("exact width") << qint64(1234) << 4 << "1234";
    // The width is a minimum, never a limit: five digits asked for in three places are not cut.
    QTest::newRow("wider number comes back whole") << qint64(12345) << 3 << "12345";
    QTest::newRow("width 0") << qint64(7) << 0 << "7";
    QTest::newRow("negative width") << qint64(7) << -3 << "7";
    // This is 2 to the power of 53 plus 1, which a double cannot hold, so a detour through
    // floating point would end in 992. Sixteen digits in twenty places take four zeros.
    QTest::newRow("large") << qint64(9007199254740993) << 20 << "00009007199254740993";
}

void TstItemCode::zeroPadNumber()
{
    QFETCH(qint64, value);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(ZeroPadNumber(value, width), expected);
}

void TstItemCode::proposal_data()
{
    QTest::addColumn<QStringList>("codes"); // stored items, "CODE" or "CODE@store"
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<int>("catLength");
    QTest::addColumn<int>("itemLength");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("skipExisting");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("refusal");

    const QString alpha = QStringLiteral("An alpha character does not allow arithmetic calculations.");
    const QString tooLong = QStringLiteral("The next item code would be longer than 15 characters.");
    const QStringList none;
    // The digits fill what the prefix leaves of the item length: 6 - 2 = 4 places, so counting
    // starts at 0001.
    QTest::newRow("no code with the prefix") << none << none << 0 << 6 << "AB" << true << "AB0001" << "" << "";
    QTest::newRow("highest code counts, not the first gap")
        << QStringList { "AB0007", "AB0009", "AC0001" } << none << 0 << 6 << "AB" << true << "AB0010" << "" << "";
    // Codes compare as text, so "AB99" is higher than "AB0100". 99 + 1 gives AB0100, which is
    // taken, and the search goes one further to AB0101.
    QTest::newRow("item window passes over an existing code")
        << QStringList { "AB99", "AB0100" } << none << 0 << 6 << "AB" << true << "AB0101" << "" << "";
    // The same stored codes without the search: the proposal is simply the highest plus one, even
    // though an item already has it.
    QTest::newRow("quick entry does not search")
        << QStringList { "AB99", "AB0100" } << none << 0 << 6 << "AB" << false << "AB0100" << "" << "";
    // "ABX1" sorts after "AB0001" and its tail "X1" is no number, so the proposal is refused
    // instead of falling back to the lower code.
    QTest::newRow("letter in the highest code's tail")
        << QStringList { "AB0001", "ABX1" } << none << 0 << 6 << "AB" << true << "" << "" << alpha;
    // Nothing is left for padding (6 - 6 = 0), so 7 + 1 is appended as a bare 8.
    QTest::newRow("prefix as long as the codes") << QStringList { "ABCDEF7" } << none << 0 << 6 << "ABCDEF" << true
                                                 << "ABCDEF8" << "" << "";
    // The places left are negative here, 4 - 6 = -2, and count as no padding, as in ZeroPadNumber.
    QTest::newRow("prefix longer than the codes, none yet") << none << none << 0 << 4 << "ABCDEF" << true
                                                            << "ABCDEF1" << "" << "";
    // An empty tail counts as zero, so the first number follows.
    QTest::newRow("the prefix itself is the highest code")
        << QStringList { "AB" } << none << 0 << 6 << "AB" << true << "AB0001" << "" << "";
    QTest::newRow("other stores count") << QStringList { "AB0003", "AB0005@3" } << none << 0 << 6 << "AB" << true
                                        << "AB0006" << "" << "";
    // Padding to 99 characters would break the limit of fifteen; a refusal leaves the code empty.
    QTest::newRow("padded past fifteen characters") << none << none << 0 << 99 << "AB" << true << "" << "" << tooLong;
    // The nines already fill the code, and adding one carries into one more digit.
    QTest::newRow("counting past fifteen characters")
        << QStringList { "AB9999999999999" } << none << 0 << 15 << "AB" << true << "" << "" << tooLong;
    // The category is the first two characters, "TO", although the prefix has three. The number
    // still starts after the whole prefix: 5 - 3 = 2 places, 01 + 1 = 02.
    QTest::newRow("category part of the prefix") << QStringList { "TOO01" } << QStringList { "TO", "TOY" } << 2 << 5
                                                 << "TOO" << true << "TOO02" << "TO" << "";
    // The category part of "TOY" is "TO", and no such category is stored. The longer "TOY" is not
    // taken in its place.
    QTest::newRow("category only when its code is the part") << none << QStringList { "TOY" } << 2 << 5 << "TOY"
                                                             << true << "TOY01" << "" << "";
}

void TstItemCode::proposal()
{
    QFETCH(QStringList, codes);
    QFETCH(QStringList, categories);
    QFETCH(int, catLength);
    QFETCH(int, itemLength);
    QFETCH(QString, prefix);
    QFETCH(bool, skipExisting);
    QFETCH(QString, expected);
    QFETCH(QString, category);
    QFETCH(QString, refusal);

    addItems(db, codes);
    for (const QString& c : categories)
        db.add(KvelCat::TableName, { { KvelCat::Code, c } });

    const ItemCodeProposal p = GenerateItemCode(*db.data->dbKvel, prefix, catLength, itemLength,
        skipExisting ? ItemCodeSearch::SkipExisting : ItemCodeSearch::NoSearch);
    QCOMPARE(p.code, expected);
    QCOMPARE(p.category, category);
    QCOMPARE(p.refusal, refusal);
    QVERIFY(p.code.size() <= 15);
}

void TstItemCode::barcodeNumbering_data()
{
    QTest::addColumn<int>("lastBarcodeNo");
    QTest::addColumn<QStringList>("taken"); // barcodes items already carry
    QTest::addColumn<qint64>("expected");   // 0: refused
    QTest::newRow("next after the counter") << 10000000 << QStringList() << qint64(10000001);
    QTest::newRow("numbers items carry are passed over")
        << 10000000 << QStringList { "10000001", "10000002" } << qint64(10000003);
    QTest::newRow("the last number") << 99999998 << QStringList() << qint64(99999999);
    QTest::newRow("no number left") << 99999999 << QStringList() << qint64(0);
    // 99999998 and 99999999 are both carried by items, so the search runs out of numbers and
    // refuses instead of going on to nine digits.
    QTest::newRow("passing over into the end") << 99999997 << QStringList { "99999998", "99999999" } << qint64(0);
}

void TstItemCode::barcodeNumbering()
{
    QFETCH(int, lastBarcodeNo);
    QFETCH(QStringList, taken);
    QFETCH(qint64, expected);

    db.setDefaults({ { KvelDef::LastBarcodeNo, lastBarcodeNo } });
    int n = 0;
    // The counter n keeps the item codes apart (T1, T2), and the barcode is stored both as text
    // and as a number, the way a saved item carries it.
    for (const QString& barcode : taken)
        db.add(KvelItm::TableName,
            { { KvelItm::Code, QStringLiteral("T%1").arg(++n) }, { KvelItm::Barcode, barcode },
                { KvelItm::BarcodeVal, barcode.toDouble() } });

    BarcodeNumbering numbering(*db.data->dbKvel);
    // The new counter value is written inside the caller's transaction, so the guard has to exist
    // before next() is called and decides whether the number is kept.
    TransactionGuard transaction(*db.data->dbKvel);
    if (expected == 0) {
        QVERIFY_THROWS_EXCEPTION(Exception, numbering.next());
        transaction.rollback();
        // A refusal must not move the counter, so the client still reads the starting value.
        QCOMPARE(db.one(QStringLiteral("SELECT \"LastBarcodeNo\" FROM %1").arg(db.from(KvelDef::TableName))),
            QString::number(lastBarcodeNo));
        return;
    }
    QCOMPARE(numbering.next(), expected);
    transaction.commit();
    // The client has a connection of its own and sees the counter only because the commit came
    // first.
    QCOMPARE(db.one(QStringLiteral("SELECT \"LastBarcodeNo\" FROM %1").arg(db.from(KvelDef::TableName))),
        QString::number(expected));
}

void TstItemCode::barcodeNumberGivenBackByRollback()
{
    // One numbering object serves both transactions, so the repeated number also shows that it
    // keeps no count of its own past a rollback.
    BarcodeNumbering numbering(*db.data->dbKvel);
    {
        TransactionGuard transaction(*db.data->dbKvel);
        QCOMPARE(numbering.next(), qint64(10000001));
        // No commit: the save failed after the number was given out.
    }
    TransactionGuard transaction(*db.data->dbKvel);
    QCOMPARE(numbering.next(), qint64(10000001));
    transaction.commit();
    QCOMPARE(db.one(QStringLiteral("SELECT \"LastBarcodeNo\" FROM %1").arg(db.from(KvelDef::TableName))), "10000001");
}

QTEST_GUILESS_MAIN(TstItemCode)
#include "tst_itemcode.moc"
