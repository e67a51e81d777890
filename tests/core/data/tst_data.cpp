// The shared data components on a fresh SQLite data folder: the cursors' tables and orders, the item's
// transactions following the item, the password handlers (the stored bytes read back with sqlite3), the
// category code display, a new purchase order's dates, the memory tables and the item picture.
#include "DatabaseClients.h"
#include "ItemPicture.h"
#include "MemoryTables.h"
#include "ProgramSettings.h"
#include "Schema.h"
#include "TData.h"
#include "TRAWPrinter.h"
#include "dUtils06.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Runs the shared data module against a database made afresh for every test. init() connects a new
// TData to an empty temporary folder, each test creates just the tables it needs and works through
// the module's own cursors, and cleanup() takes both down again. Tests therefore leave no rows
// behind for one another and need no fixed order.
class TstData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void cursors_data();
    void cursors();
    void itemTransactionsFollowTheItem();
    void passwordsStoredScrambled_data();
    void passwordsStoredScrambled();
    void categoryCode_data();
    void categoryCode();
    void newPurchaseOrder();
    void labelQueue();
    void receiptRecord();
    void itemPicture();

private:
    void create(const char* tableName);

    // Declared before m_data so that, if both are still set at destruction, the folder goes last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TData> m_data;
};

void TstData::init()
{
    // QTest calls this before every test function and every data row, so each row of a
    // table-driven test has its own database too.
    m_dir = std::make_unique<QTemporaryDir>();
    m_data = std::make_unique<TData>();
    m_data->connect(ConnectionSpec::embedded(m_dir->filePath(QStringLiteral("Dta"))));
}

void TstData::cleanup()
{
    // The data module goes first, which ends its use of the database files before the temporary
    // folder that holds them is deleted.
    m_data.reset();
    m_dir.reset();
}

void TstData::create(const char* tableName)
{
    // The layout comes from the program's own schema, so the tests run on the real fields and
    // indexes.
    const auto dictionary = GetTableDictionary(QLatin1String(tableName));
    QVERIFY(dictionary);
    m_data->dbKvel->createTable(*dictionary);
}

void TstData::cursors_data()
{
    // component is the key of a map in cursors(), so a new row here needs an entry there. order
    // holds only the leading fields expected of the index.
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("UsrFile") << "UsrFile"
                             << "KvelUsr" << QStringList { "UserName" };
    QTest::newRow("VenFile") << "VenFile"
                             << "KvelSup" << QStringList { "Code" };
    QTest::newRow("ItmFile") << "ItmFile"
                             << "KvelItm" << QStringList { "Code", "StoreNo" };
    QTest::newRow("ItmTrn") << "ItmTrn"
                            << "KvelItr" << QStringList { "Code", "StoreNo" };
    QTest::newRow("SldFile") << "SldFile"
                             << "KvelSld" << QStringList { "ReceiptNo", "StoreNo" };
    QTest::newRow("LydFile") << "LydFile"
                             << "KvelLyd" << QStringList { "ControlNo" };
    QTest::newRow("IndFile") << "IndFile"
                             << "KvelInd" << QStringList { "InvoiceNo" };
}

void TstData::cursors()
{
    QFETCH(QString, component);
    QFETCH(QString, table);
    QFETCH(QStringList, order);
    create(table.toLatin1().constData());
    const QHash<QString, Table*> byName = {
        { "UsrFile", m_data->UsrFile },
        { "VenFile", m_data->VenFile },
        { "ItmFile", m_data->ItmFile },
        { "ItmTrn", m_data->ItmTrn },
        { "SldFile", m_data->SldFile },
        { "LydFile", m_data->LydFile },
        { "IndFile", m_data->IndFile },
    };
    Table* cursor = byName.value(component);
    // value() gives a null pointer for a name that is not in the map, which would otherwise be
    // dereferenced below.
    QVERIFY(cursor);
    QCOMPARE(cursor->tableName(), table);
    QVERIFY(!cursor->active()); // closed until the log-in opens it
    cursor->open();
    const QStringList fields = cursor->indexFields();
    // Only the beginning is compared: an index on Code and StoreNo also passes when just Code is
    // asked for, while one with fewer fields than listed fails.
    QCOMPARE(fields.mid(0, order.size()), order);
}

void TstData::itemTransactionsFollowTheItem()
{
    create(KvelItm::TableName);
    create(KvelItr::TableName);
    Table& items = *m_data->ItmFile;
    // Two cursors work on the same transaction table: IcTrn enters the rows freely, and ItmTrn
    // further down shows only those of the current item.
    Table& trans = *m_data->IcTrn;
    items.open();
    trans.open();
    // The counts differ, 2 and 1, so that a detail cursor that failed to follow the item would
    // show up in the record count.
    for (const auto& [code, count] : { std::pair { "A100", 2 }, std::pair { "B200", 1 } }) {
        items.append();
        items.setValue(QLatin1String(KvelItm::Code), QLatin1String(code));
        items.setValue(QLatin1String(KvelItm::StoreNo), 1);
        items.post();
        for (int i = 0; i < count; ++i) {
            trans.append();
            trans.setValue(QLatin1String(KvelItr::Code), QLatin1String(code));
            trans.setValue(QLatin1String(KvelItr::StoreNo), 1);
            trans.setValue(QLatin1String(KvelItr::Quantity), i + 1);
            trans.post();
        }
    }
    // Another store's transaction of A100 is not the item's.
    trans.append();
    // The table now holds four transactions, three of them with code A100. The detail must show
    // two, which proves that it is tied by store as well as by code.
    trans.setValue(QLatin1String(KvelItr::Code), QStringLiteral("A100"));
    trans.setValue(QLatin1String(KvelItr::StoreNo), 2);
    trans.post();

    Table& detail = *m_data->ItmTrn;
    detail.open();
    items.first();
    QCOMPARE(items.value(QLatin1String(KvelItm::Code)).toString(), QStringLiteral("A100"));
    QCOMPARE(detail.recordCount(), 2);
    // Moving the item is all that is done here. The detail cursor has to follow without being
    // reopened or refreshed.
    items.next();
    QCOMPARE(detail.recordCount(), 1);
    QCOMPARE(detail.value(QLatin1String(KvelItr::Code)).toString(), QStringLiteral("B200"));
}

void TstData::passwordsStoredScrambled_data()
{
    QTest::addColumn<QString>("typed");
    // SQLite's hex() writes capital digits, so the expected text has to be in capitals too.
    QTest::addColumn<QByteArray>("storedHex"); // UTF-8 of the scrambled text, as sqlite3 reads it
    QTest::newRow("letters and digit") << "abc1" << QByteArray("C3A1C3A2C3A3C2B1");
    QTest::newRow("accented") << QStringLiteral("\u00e9t\u00e9") << QByteArray("69C3B469");
    QTest::newRow("empty") << "" << QByteArray("");
}

void TstData::passwordsStoredScrambled()
{
    QFETCH(QString, typed);
    create(KvelUsr::TableName);
    Table& users = *m_data->UsrFile;
    // The pair of handlers works on the field's text: the set handler scrambles what is typed, the
    // get handler turns it back for the reader.
    users.setGetTextHandler(QLatin1String(KvelUsr::Password), &TData::UsrFilePasswordGetText);
    users.setSetTextHandler(QLatin1String(KvelUsr::Password), &TData::UsrFilePasswordSetText);
    users.open();
    users.append();
    users.setValue(QLatin1String(KvelUsr::UserName), QStringLiteral("MARIE"));
    // setText() goes through the set handler, whereas setValue(), used for the name above, stores
    // its value directly. A password written with setValue() would not be scrambled.
    users.fieldByName(QLatin1String(KvelUsr::Password)).setText(typed);
    users.post();

    // value() bypasses the get handler and so returns the scrambled form that is really held in
    // the record.
    QCOMPARE(users.value(QLatin1String(KvelUsr::Password)).toString(), Encrypt(true, typed));
    // The row is read outside the program's own connection, so the record must have reached the
    // file by the time post() returns. QTEST takes the expected value straight from the data
    // column, which is why it is not fetched above.
    QTEST(
        DatabaseClients::single(DatabaseClients::sqlite(m_dir->filePath(QStringLiteral("Dta/Kvel.db")),
                                                        QStringLiteral("SELECT hex(Password) FROM KvelUsr")))
            .toLatin1(),
        "storedHex");
    users.first();
    // Both the text for display and the text for editing must come back as typed.
    QCOMPARE(users.fieldByName(QLatin1String(KvelUsr::Password)).displayText(), typed);
    QCOMPARE(users.fieldByName(QLatin1String(KvelUsr::Password)).text(), typed);
}

void TstData::categoryCode_data()
{
    // catLength is the number of leading characters set apart by a dash: with 3, ABCDEF is shown
    // as ABC-DEF.
    QTest::addColumn<int>("catLength");
    QTest::addColumn<QVariant>("code");
    QTest::addColumn<QString>("shown");
    QTest::newRow("3") << 3 << QVariant(QStringLiteral("ABCDEF")) << "ABC-DEF";
    QTest::newRow("5") << 5 << QVariant(QStringLiteral("1234567")) << "12345-67";
    // The code has only six characters, so a length of 15 leaves nothing to put after a dash.
    QTest::newRow("15 unchanged") << 15 << QVariant(QStringLiteral("ABCDEF")) << "ABCDEF";
    // A length of 0 means no division, and not a dash in front of the code.
    QTest::newRow("0 unchanged") << 0 << QVariant(QStringLiteral("ABCDEF")) << "ABCDEF";
    QTest::newRow("null shows nothing") << 3 << QVariant() << "";
}

void TstData::categoryCode()
{
    QFETCH(int, catLength);
    QFETCH(QVariant, code);
    create(KvelDef::TableName);
    create(KvelItr::TableName);
    // The handler is given no length by its caller, so the defaults record must be in place before
    // the code is displayed.
    Table& defaults = *m_data->DefFile;
    defaults.open();
    defaults.append();
    defaults.setValue(QLatin1String(KvelDef::CatLength), catLength);
    defaults.post();

    Table& trans = *m_data->IcTrn;
    trans.open();
    trans.append();
    trans.setValue(QLatin1String(KvelItr::Code), QStringLiteral("X")); // required; replaced below
    trans.post();
    // The code under test is only put into the edit buffer and never posted. That lets the null
    // row through although the field is required, and cancel() at the end discards it.
    trans.edit();
    trans.setValue(QLatin1String(KvelItr::Code), code);
    TData* data = m_data.get();
    // CategoryCodeGetText needs the data module it belongs to, so it is wrapped in a lambda,
    // unlike the password handlers. The captured pointer stays valid until cleanup().
    trans.setGetTextHandler(QLatin1String(KvelItr::Code),
        [data](const Table& t, const QString& f, bool display) { return data->CategoryCodeGetText(t, f, display); });
    QTEST(trans.fieldByName(QLatin1String(KvelItr::Code)).displayText(), "shown");
    // This handler adds no dash: it gives the code as it is, and an empty text for null.
    QCOMPARE(TData::NullAsEmptyGetText(trans, QLatin1String(KvelItr::Code), true), code.toString());
    trans.cancel();
}

void TstData::newPurchaseOrder()
{
    create(KvelPos::TableName);
    Table& orders = *m_data->PosFile;
    orders.open();
    // insert() alone must fill in the dates. Nothing is set by the test, and the order is
    // cancelled without being posted.
    orders.insert();
    QCOMPARE(orders.value(QLatin1String(KvelPos::Date)).toDate(), QDate::currentDate());
    QCOMPARE(orders.value(QLatin1String(KvelPos::Delivery)).toDate(), QDate::currentDate());
    QCOMPARE(orders.fieldByName(QLatin1String(KvelPos::SuppCode)).asString(), QString());
    orders.cancel();
}

void TstData::labelQueue()
{
    // The queue needs no create(): it lives in the module's second database, dbTmp, and is ready
    // once init() has connected.
    Table& queue = *m_data->LblTmp;
    QCOMPARE(queue.database(), m_data->dbTmp.get());
    const TableDictionary& layout = queue.dictionary();
    // The field is named Storno but labelled StoreNo, so code must look it up by the first
    // spelling.
    QCOMPARE(layout.field(QStringLiteral("Storno"))->label, QStringLiteral("StoreNo"));
    QCOMPARE(layout.field(QStringLiteral("Code"))->size, 20);
    QCOMPARE(layout.field(QStringLiteral("Line8"))->size, 80);
    QCOMPARE(layout.field(QStringLiteral("Image"))->size, 100);
    queue.open();
    for (const char* code : { "A100", "B200" }) {
        queue.append();
        queue.setValue(QStringLiteral("Code"), QLatin1String(code));
        queue.post();
    }
    queue.first();
    QCOMPARE(queue.value(QStringLiteral("Code")).toString(), QStringLiteral("A100"));
    QCOMPARE(queue.value(QStringLiteral("Storno")).toInt(), 0);
    // The test never sets RecID, so the table numbers the rows itself, and a later row must have
    // the higher number.
    const qint64 firstId = queue.value(QStringLiteral("RecID")).toLongLong();
    queue.next();
    QVERIFY(queue.value(QStringLiteral("RecID")).toLongLong() > firstId);
    queue.close();
    QVERIFY(!m_data->dbKvel->tableExists(QStringLiteral("LblTmp"))); // memory only
}

void TstData::receiptRecord()
{
    Table& receipt = *m_data->TmpRec;
    // The table is there without having been created or opened by the test.
    QVERIFY(receipt.exists());
    const TableDictionary& layout = receipt.dictionary();
    // The first and last names pin the two ends of the field order, and the sizes below the room a
    // printed line has.
    QCOMPARE(layout.fields.first().name, QStringLiteral("CopyMessage"));
    QCOMPARE(layout.fields.last().name, QStringLiteral("CompanyAddress"));
    QCOMPARE(layout.field(QStringLiteral("CompanyAddress"))->size, 250);
    QCOMPARE(layout.field(QStringLiteral("BottomMsg6"))->size, 40);
    QCOMPARE(layout.field(QStringLiteral("PaymentType3"))->size, 30);
    QCOMPARE(layout.field(QStringLiteral("Amount2"))->type, FieldType::Currency);
    // A copy of its layout for a receipt printed while another is being filled.
    const std::unique_ptr<Table> copy = CreateTempTableLike(receipt);
    // The copy comes back already open and belongs to the caller, who drops it by letting the
    // pointer go.
    QVERIFY(copy->active());
    QCOMPARE(copy->dictionary(), layout);
}

void TstData::itemPicture()
{
    create(KvelItm::TableName);
    const QString picture = m_dir->filePath(QStringLiteral("A100.JPG"));
    QFile f(picture);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("jpeg");
    f.close();
    // The look-up takes its folder from the program settings and not from the record, so this must
    // be set before ItemPictureFile() is called.
    Settings().pictureDir = m_dir->path();
    Table& items = *m_data->ItmFile;
    items.open();
    items.append();
    // The trailing space is deliberate: the file is called A100.JPG, so the code has to be trimmed
    // before the file name is built from it.
    items.setValue(QLatin1String(KvelItm::Code), QStringLiteral("A100 "));
    items.post();
    QCOMPARE(ItemPictureFile(items), picture);
    // Apart from the picture, the module must hold two separate printer objects, so that output
    // for one does not go to the other.
    QVERIFY(m_data->Prn && m_data->Pole && m_data->Prn != m_data->Pole);
}

QTEST_GUILESS_MAIN(TstData)
#include "tst_data.moc"
