// The company record and the stores list as the company window edits them, on SQLite or on the
// PostgreSQL test cluster, with what is stored read back by the engine's own client (sqlite3 / psql)
// and the store file read by python3.
#include "../exchange/ExchangeFixture.h"
#include "CompanyProfile.h"
#include "ExchangeFiles.h"
#include "ProgramSettings.h"
#include "ScriptedDialogAnswerer.h"
#include "StoreList.h"
#include "TestTools.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

namespace {

// The column goes in double quotes so that PostgreSQL keeps its mixed case. There is no WHERE
// because the company table holds one record, which ratesCancelledOrApplied checks with a COUNT.
QString companyValue(const ExchangeFixture& f, const QString& column)
{
    return f.value(QStringLiteral("SELECT \"%1\" FROM \"KvelCmp\"").arg(column));
}

// Gives one string per stored row, such as "5|East". Sorting by number makes the result
// independent of the order of inserts, and the name as second key would keep two rows with the
// same number in a fixed order.
QStringList storedStores(const ExchangeFixture& f)
{
    return f.query(QStringLiteral("SELECT \"StoreNo\", \"StoreName\" FROM \"KvelStr\" ORDER BY \"StoreNo\", \"StoreName\""));
}

// The stores python3's csv reads from a store file: number and name per record.
QStringList storesInFile(const QString& fileName)
{
    // Tabs separate the fields and QUOTE_NONE takes quote marks as plain text. The first two lines
    // are skipped with rows[2:], so the output starts at the first store, for example "5|East".
    const TestTools::ToolRun run = TestTools::python(QStringLiteral(
        "import csv,sys\n"
        "rows=list(csv.reader(open(sys.argv[1],encoding='cp1252',newline=''),delimiter='\\t',quoting=csv.QUOTE_NONE))\n"
        "for r in rows[2:]: print(r[0]+'|'+r[1])\n"), {fileName});
    // The failure text comes back as the single entry, so the caller's QCOMPARE fails and prints
    // it as the actual value.
    if (!run.ok)
        return {run.failure};
    // print ends the last line with a newline too; SkipEmptyParts drops the empty piece after it.
    return QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts);
}

// Gives an empty string when nothing was asked, because constLast() may not be called on an empty
// list.
QString lastText(const ScriptedDialogAnswerer& user)
{
    return user.requests().isEmpty() ? QString() : user.requests().constLast().text;
}

} // namespace

// The tests edit through CompanyProfile or StoreList and judge the result by what companyValue and
// storedStores read back. Tests run by a table of cases share m_shared; the others build an
// ExchangeFixture of their own and may leave it in whatever state they like.
class TstCompany : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void ratesCancelledOrApplied();
    void newNameReachesDisplayNameAndInfoAddress();
    void otherPostsKeepTheUnsavedEdits();
    void logo();
    void storeChecks_data();
    void storeChecks();
    void movesSaveTheStoreFirst();
    void exportStores_data();
    void exportStores();
    void importShowsTheStoresAtOnce();
    void storeDelete_data();
    void storeDelete();
    void conflictAskedWithNoTransaction_data();
    void conflictAskedWithNoTransaction();
    // reset() on an empty pointer does nothing, so a run that selects only tests with their own
    // fixture ends here without trouble.
    void cleanupTestCase() { m_shared.reset(); }

private:
    // One data folder for the rows of a table of cases (a new database per row is slow on the server),
    // its stores back to 5 "East" and 7 "West" for each row.
    ExchangeFixture& sharedWithTwoStores()
    {
        // Built on first use, so a run without the table tests does not pay for it.
        if (!m_shared)
            m_shared = std::make_unique<ExchangeFixture>();
        // An earlier row may have left other stores, such as "99|Far". Only the stores are put
        // back: changes to the company record, like the rate of 6 that
        // conflictAskedWithNoTransaction writes, stay for the rows that follow.
        m_shared->data->StrFile->emptyTable();
        m_shared->data->StrFile->refresh();
        m_shared->addStore(5, QStringLiteral("East"));
        m_shared->addStore(7, QStringLiteral("West"));
        // The file written by the "Ok" row of exportStores would otherwise still be there for the
        // "Cancel" row, which expects none. Removing a file that does not exist merely returns
        // false.
        QFile::remove(m_shared->file(QStringLiteral("StrExp.txt")));
        return *m_shared;
    }

    // Null until sharedWithTwoStores() is first called. The reference that method hands out stays
    // valid until cleanupTestCase.
    std::unique_ptr<ExchangeFixture> m_shared;
};

// A QSKIP in initTestCase skips the whole class, so no test has to check for the database or for
// python3 itself. An empty reason means the database can be used.
void TstCompany::initTestCase()
{
    if (const QString why = LoginTestDatabase::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    KVEL_SKIP_WITHOUT_TOOL("python3");
}

void TstCompany::ratesCancelledOrApplied()
{
    ExchangeFixture f;
    // The starting rates are posted before CompanyProfile is built, so its editor begins from 5
    // and 9.975.
    f.data->CmpFile->edit();
    f.data->CmpFile->setValue(KvelCmp::FedTaxRate, 5.0);
    f.data->CmpFile->setValue(KvelCmp::ProvTaxRate, 9.975);
    f.data->CmpFile->post();
    CompanyProfile company(*f.data->CmpFile);

    company.editor().setValue(QStringLiteral("FedTaxRate"), 7.0);
    company.editor().setValue(QStringLiteral("ProvTaxRate"), 8.0);
    QVERIFY(company.isModified());
    // The typed rates live in the editor of CompanyProfile. The shared cursor stays in Browse, so
    // a post by other code has nothing of this window to write.
    QCOMPARE(f.data->CmpFile->state(), TableState::Browse);
    company.cancel();
    QCOMPARE(f.query(QStringLiteral("SELECT \"FedTaxRate\", \"ProvTaxRate\" FROM \"KvelCmp\"")), QStringList({"5|9.975"}));
    // Cancel has to put the editor back as well as leave the database alone: 7 was typed and 5 is
    // shown again.
    QCOMPARE(company.editor().value(QStringLiteral("FedTaxRate")).toDouble(), 5.0);

    // Apply, then Cancel of a later change: the applied rates stay.
    company.editor().setValue(QStringLiteral("FedTaxRate"), 6.5);
    company.editor().setValue(QStringLiteral("ProvTaxRate"), 7.25);
    QVERIFY(company.apply());
    // This change comes after Apply, so Cancel may undo it but must go back to 6.5, not to the 5
    // the test began with.
    company.editor().setValue(QStringLiteral("FedTaxRate"), 1.0);
    company.cancel();
    QCOMPARE(f.query(QStringLiteral("SELECT \"FedTaxRate\", \"ProvTaxRate\" FROM \"KvelCmp\"")), QStringList({"6.5|7.25"}));
    // The shared cursor has to show the applied rate too, though this test does not refresh it.
    QCOMPARE(f.data->CmpFile->value(KvelCmp::FedTaxRate).toDouble(), 6.5);
    // Apply must change the record in place; an insert would make the count 2.
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM \"KvelCmp\"")), QStringLiteral("1"));
}

void TstCompany::newNameReachesDisplayNameAndInfoAddress()
{
    ExchangeFixture f;
    // CompanyDisplayName is global and may hold a value from elsewhere; the known start makes the
    // later comparison prove a change.
    CompanyDisplayName = QStringLiteral("Shop");
    CompanyProfile company(*f.data->CmpFile);
    ScriptedDialogAnswerer user;
    // Message boxes are acknowledged by the script, so the refusal below does not wait for a user.
    user.setAcknowledgeMessages(true);

    // A blank name is refused: nothing written, the typed rate kept, the name box asked for.
    QStringList focused;
    // Connected before the refused Apply, so the list holds the fields asked for by that call.
    connect(&company, &CompanyProfile::focusRequested, this, [&](const QString& field) { focused << field; });
    // Three spaces are not an empty string, so this passes only if the check ignores blanks.
    company.editor().setValue(QStringLiteral("CompanyName"), QStringLiteral("   "));
    company.editor().setValue(QStringLiteral("FedTaxRate"), 4.0);
    QVERIFY(!company.apply());
    QCOMPARE(lastText(user), QStringLiteral("Company name cannot be empty."));
    QCOMPARE(focused, QStringList({"CompanyName"}));
    QVERIFY(company.editor().isEditing());
    QCOMPARE(company.editor().value(QStringLiteral("FedTaxRate")).toDouble(), 4.0);
    QCOMPARE(companyValue(f, QStringLiteral("CompanyName")), QStringLiteral("Shop"));

    // The accented letters and the ampersand have to survive both the database and Encrypt
    // unchanged.
    const QString name = QString::fromUtf8("Quincaillerie Côté & Fils");
    int savedSignals = 0;
    connect(&company, &CompanyProfile::saved, this, [&] { ++savedSignals; });
    // The edit that the refusal left open is corrected and applied again, as a user would do it.
    company.editor().setValue(QStringLiteral("CompanyName"), name);
    QVERIFY(company.apply());
    QCOMPARE(savedSignals, 1);
    QCOMPARE(CompanyDisplayName, name);
    QCOMPARE(companyValue(f, QStringLiteral("CompanyName")), name);
    // Comparing with a fresh Encrypt(true, name) works only as long as equal input gives equal
    // output. The next line checks the way back, so the stored text can be turned into the name
    // again.
    QCOMPARE(companyValue(f, QStringLiteral("InfoAddress")), Encrypt(true, name));
    QCOMPARE(Encrypt(false, companyValue(f, QStringLiteral("InfoAddress"))), name);
}

// The window holds an unsaved rate while other code posts through the same shared company cursor and
// another program changes the record: neither writes the unsaved rate, and Apply keeps all of it.
void TstCompany::otherPostsKeepTheUnsavedEdits()
{
    ExchangeFixture f;
    Table& shared = *f.data->CmpFile;
    shared.edit();
    shared.setValue(KvelCmp::FedTaxRate, 5.0);
    shared.post();
    CompanyProfile company(*f.data->CmpFile);
    company.editor().setValue(QStringLiteral("FedTaxRate"), 12.0);

    // A post through the shared cursor while the window holds 12 unsaved: GSTNumber is written and
    // the stored rate has to stay 5.
    shared.edit();
    shared.setValue(KvelCmp::GSTNumber, QStringLiteral("R-100"));
    shared.post();
    // This statement goes round the program's own cursors, so the window can learn of the new
    // address only by reading the record again.
    f.query(QStringLiteral("UPDATE \"KvelCmp\" SET \"Address1\" = '12 rue Principale'"));
    // value(0) gives an empty string if the query returned no row, so the comparison fails instead
    // of indexing past the end.
    QCOMPARE(f.query(QStringLiteral("SELECT \"FedTaxRate\", \"GSTNumber\" FROM \"KvelCmp\"")).value(0),
             QStringLiteral("5|R-100"));

    // The refresh has to merge field by field: Address1 was not touched here and takes the stored
    // text, while the typed 12 stays.
    company.refreshData();
    QCOMPARE(company.editor().value(QStringLiteral("Address1")).toString(), QStringLiteral("12 rue Principale"));
    QCOMPARE(company.editor().value(QStringLiteral("FedTaxRate")).toDouble(), 12.0);
    QVERIFY(company.apply());
    // One value from each writer: 12 from this window, R-100 from the shared cursor and the
    // address from the outside statement. An Apply that wrote back the whole record as first read
    // would lose the last two.
    QCOMPARE(f.query(QStringLiteral("SELECT \"FedTaxRate\", \"GSTNumber\", \"Address1\" FROM \"KvelCmp\"")),
             QStringList({"12|R-100|12 rue Principale"}));
}

void TstCompany::logo()
{
    ExchangeFixture f;
    QTemporaryDir dir;
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    // QImage::save picks the PNG format from the file name's suffix.
    QVERIFY(picture.save(png));
    QFile file(png);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The suffix says picture but the content is text, so loadLogoFile has to judge by the content
    // to refuse it.
    const QString text = dir.filePath(QStringLiteral("notes.png"));
    writeBytes(text, "not a picture");

    CompanyProfile company(*f.data->CmpFile);
    QVERIFY_THROWS_EXCEPTION(Exception, company.loadLogoFile(text));
    QVERIFY_THROWS_EXCEPTION(Exception, company.loadLogoFile(dir.filePath(QStringLiteral("missing.png"))));
    // Neither refused file may leave the record in edit, or the window would count as changed with
    // nothing changed.
    QVERIFY(!company.editor().isEditing());
    company.loadLogoFile(png);
    QVERIFY(company.apply());
    // The picture is read as hex text so that it comes through the command line client unharmed.
    // SQLite's hex() gives capitals and QByteArray::toHex() small letters, hence lower().
    const QString hex = f.postgres() ? QStringLiteral("SELECT encode(\"CompanyLogo\", 'hex') FROM \"KvelCmp\"")
                                     : QStringLiteral("SELECT lower(hex(\"CompanyLogo\")) FROM \"KvelCmp\"");
    // The comparison is with the bytes of the file, so the logo must be stored as it was read and
    // not encoded again.
    QCOMPARE(f.value(hex), QString::fromLatin1(bytes.toHex()));

    company.clearLogo();
    QVERIFY(company.apply());
    // A cleared logo is stored as NULL; a value of zero length would not be counted here.
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM \"KvelCmp\" WHERE \"CompanyLogo\" IS NULL")), QStringLiteral("1"));
}

void TstCompany::storeChecks_data()
{
    QTest::addColumn<int>("editRow");       // -1: a new store, else the stored store of that number
    QTest::addColumn<QVariant>("storeNo");  // invalid: left as it is
    QTest::addColumn<QString>("storeName"); // null: left as it is
    QTest::addColumn<QString>("message");   // empty: saved
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QStringList>("stored");

    // The refused rows expect this list: a refusal may change nothing in the database.
    const QStringList before {"5|East", "7|West"};
    QTest::newRow("no number") << -1 << QVariant() << "North" << "Store number cannot be empty." << "StoreNo" << before;
    // QVariant(QString()) is a valid variant holding a null string, so storeChecks does set it and
    // clears the number. A plain QVariant() would leave the 7 in place.
    QTest::newRow("number cleared") << 7 << QVariant(QString()) << QString() << "Store number cannot be empty."
                                    << "StoreNo" << before;
    // The literal "" becomes an empty QString that is not null, so the name is really set to
    // empty; QString() would mean that it is left alone.
    QTest::newRow("no name") << -1 << QVariant(3) << "" << "Store name cannot be empty." << "StoreName" << before;
    QTest::newRow("blank name") << 5 << QVariant() << "   " << "Store name cannot be empty." << "StoreName" << before;
    // This row and the next two hold the edges of the range: 100 is refused, 99 and 0 are saved.
    // Zero must count as a number, not as an empty box.
    QTest::newRow("100") << -1 << QVariant(100) << "Far" << "Store number must be between 0 and 99." << "StoreNo" << before;
    QTest::newRow("99") << -1 << QVariant(99) << "Far" << "" << "" << QStringList {"5|East", "7|West", "99|Far"};
    QTest::newRow("0") << -1 << QVariant(0) << "Head Office" << "" << ""
                       << QStringList {"0|Head Office", "5|East", "7|West"};
    QTest::newRow("two stores with one number")
        << -1 << QVariant(5) << "Dup" << "Store number 5 is already used by \"East\"." << "StoreNo" << before;
    QTest::newRow("renumbered onto another") << 7 << QVariant(5) << QString()
                                             << "Store number 5 is already used by \"East\"." << "StoreNo" << before;
    // The search for a store with the same number must leave out the record being edited, or store
    // 5 would collide with itself.
    QTest::newRow("renamed, same number") << 5 << QVariant() << "East End" << "" << ""
                                          << QStringList {"5|East End", "7|West"};
    // The record itself is renumbered: 8 appears and 7 is gone, with no copy left behind.
    QTest::newRow("renumbered to a free one") << 7 << QVariant(8) << QString() << "" << ""
                                              << QStringList {"5|East", "8|West"};
}

void TstCompany::storeChecks()
{
    QFETCH(int, editRow);
    QFETCH(QVariant, storeNo);
    QFETCH(QString, storeName);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QStringList, stored);

    ExchangeFixture& f = sharedWithTwoStores();
    // Built after the stores were put back, so that the list opens on those two and not on the
    // rows of an earlier case.
    StoreList stores(*f.data->dbKvel);
    QStringList focused;
    connect(&stores, &StoreList::focusRequested, this, [&](const QString& field) { focused << field; });
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);

    if (editRow < 0) {
        stores.insertRecord();
        // insertRecord() itself asks for the number box. The list is cleared afterwards so that it
        // holds just the requests made by the post.
        QCOMPARE(focused, QStringList({"StoreNo"}));
        focused.clear();
    } else {
        // findKey moves the list's own cursor, and the editor then changes the store found there.
        QVERIFY(stores.table().findKey({editRow}));
    }
    if (storeNo.isValid())
        stores.editor().setValue(QStringLiteral("StoreNo"), storeNo);
    if (!storeName.isNull())
        stores.editor().setValue(QStringLiteral("StoreName"), storeName);

    if (message.isEmpty()) {
        stores.postRecord();
        QVERIFY(!stores.isEditing());
        QCOMPARE(user.requests().size(), 0);
    } else {
        // The user is told first and EAbort then stops the caller; hence one request besides the
        // exception.
        QVERIFY_THROWS_EXCEPTION(EAbort, stores.postRecord());
        QCOMPARE(user.requests().size(), 1);
        QCOMPARE(user.requests().at(0).caption, QStringLiteral("Error"));
        QCOMPARE(user.requests().at(0).text, message);
        QCOMPARE(focused, QStringList({focus}));
        // Still in edit with what was typed.
        QVERIFY(stores.isEditing());
        if (!storeName.isNull())
            QCOMPARE(stores.editor().text(QStringLiteral("StoreName")), storeName);
    }
    // Read for refused rows as well, where the list has to be unchanged.
    QCOMPARE(storedStores(f), stored);
}

void TstCompany::movesSaveTheStoreFirst()
{
    ExchangeFixture f;
    f.addStore(5, QStringLiteral("East"));
    f.addStore(7, QStringLiteral("West"));
    StoreList stores(*f.data->dbKvel);
    // Without this right deleteRecord() refuses, as the second row of storeDelete shows.
    stores.setDeleteRight(true);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);

    stores.first();
    stores.editor().setValue(QStringLiteral("StoreName"), QStringLiteral("East Side"));
    // next() posts the changed name before it moves, so afterwards the cursor is on 7 and store 5
    // is already stored as "East Side".
    stores.next();
    QCOMPARE(stores.table().value(KvelStr::StoreNo).toInt(), 7);
    QVERIFY(!stores.isEditing());
    QCOMPARE(storedStores(f), QStringList({"5|East Side", "7|West"}));

    // A new store without a name stops the move and stays as typed.
    stores.insertRecord();
    stores.editor().setValue(QStringLiteral("StoreNo"), 9);
    // Moving and inserting both try to save first. The missing name makes each of them throw
    // before the cursor leaves the new record, so the typed 9 is kept.
    QVERIFY_THROWS_EXCEPTION(EAbort, stores.first());
    QVERIFY_THROWS_EXCEPTION(EAbort, stores.insertRecord());
    QVERIFY(stores.editor().isInserting());
    QCOMPARE(stores.editor().value(QStringLiteral("StoreNo")).toInt(), 9);
    QCOMPARE(lastText(user), QStringLiteral("Store name cannot be empty."));
    // Delete on a new store drops it; the stored ones stay.
    stores.deleteRecord();
    QVERIFY(!stores.isEditing());
    QCOMPARE(storedStores(f), QStringList({"5|East Side", "7|West"}));
    stores.first();
    stores.deleteRecord();
    QCOMPARE(storedStores(f), QStringList({"7|West"}));
}

// chooserPicks matters just for the answer S. After O or C the folder picker is not needed, so its
// value there is a filler.
void TstCompany::exportStores_data()
{
    QTest::addColumn<QChar>("answer");          // to "Select Export Directory"
    QTest::addColumn<bool>("chooserPicks");     // the folder picker, after "&Select"
    QTest::addColumn<QString>("where");         // "export", "chosen" or "" (nothing written)

    QTest::newRow("Ok") << QChar(u'O') << false << "export";
    QTest::newRow("Cancel") << QChar(u'C') << false << "";
    QTest::newRow("Select, picked") << QChar(u'S') << true << "chosen";
    QTest::newRow("Select, cancelled") << QChar(u'S') << false << "";
}

void TstCompany::exportStores()
{
    QFETCH(QChar, answer);
    QFETCH(bool, chooserPicks);
    QFETCH(QString, where);

    ExchangeFixture& f = sharedWithTwoStores();
    QTemporaryDir chosen;
    // The chooser is set for the whole program and this lambda holds references to locals of the
    // test, so it has to be taken out again before the test returns.
    Exchange::SetFolderChooser([&](QString& folder) {
        if (!chooserPicks)
            return false;
        folder = chosen.path();
        return true;
    });
    StoreList stores(*f.data->dbKvel);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // Queued before the export starts, since the question is asked and answered inside
    // exportStores().
    user.press(answer);

    // The store being typed goes into the file: it is saved first.
    stores.last();
    stores.editor().setValue(QStringLiteral("StoreName"), QStringLiteral("West End"));
    stores.exportStores(*f.data, f.exportDir());
    Exchange::SetFolderChooser({});

    QCOMPARE(user.requests().at(0).caption, QStringLiteral("Select Export Directory"));
    QCOMPARE(user.requests().at(0).text,
             QStringLiteral("Would you like to export to %1 right away?").arg(f.exportDir()));
    // Holds for the "Cancel" row too: the typed name is saved before the question, so declining
    // the export does not take the save back.
    QCOMPARE(storedStores(f), QStringList({"5|East", "7|West End"}));
    const QString inExport = f.file(QStringLiteral("StrExp.txt"));
    const QString inChosen = QDir(chosen.path()).filePath(QStringLiteral("StrExp.txt"));
    // The two checks together prove the place: for "chosen" the file must be missing from the
    // export folder, and for an empty value from both.
    QCOMPARE(QFile::exists(inExport), where == QStringLiteral("export"));
    QCOMPARE(QFile::exists(inChosen), where == QStringLiteral("chosen"));
    if (!where.isEmpty())
        QCOMPARE(storesInFile(where == QStringLiteral("export") ? inExport : inChosen),
                 QStringList({"5|East", "7|West End"}));

    // A store that may not be saved stops the export before any question.
    ScriptedDialogAnswerer again;
    again.setAcknowledgeMessages(true);
    stores.insertRecord();
    stores.editor().setValue(QStringLiteral("StoreName"), QStringLiteral("Nowhere"));
    QVERIFY(!stores.exportStores(*f.data, f.exportDir()));
    QCOMPARE(again.requests().size(), 1);
    QCOMPARE(again.requests().at(0).text, QStringLiteral("Store number cannot be empty."));
}

void TstCompany::importShowsTheStoresAtOnce()
{
    ExchangeFixture from;
    from.addStore(3, QStringLiteral("Lakeside"));
    from.addStore(12, QStringLiteral("Uptown"));
    {
        // The inner block ends this answerer before the one for the import is set up.
        ScriptedDialogAnswerer user;
        user.setAcknowledgeMessages(true);
        QVERIFY(ExportStores(*from.data, from.exportDir()));
    }

    ExchangeFixture to;
    to.addStore(5, QStringLiteral("East"));
    StoreList stores(*to.data->dbKvel);
    int refreshes = 0;
    stores.setRefreshNotifier([&] { ++refreshes; });
    // Reads the list before the import, so the stores shown at the end cannot come from a late
    // first opening.
    QCOMPARE(stores.table().recordCount(), 1);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    user.press(u'O');
    QVERIFY(stores.importStores(*to.data, from.exportDir()));
    QCOMPARE(refreshes, 1);
    // The import adds to the stores already there: 5 stays between 3 and 12. StoreNo sorts as a
    // number; as text, 12 would come first.
    QCOMPARE(storedStores(to), QStringList({"3|Lakeside", "5|East", "12|Uptown"}));
    QStringList shown;
    // Walks the cursor that was open before the import and is not reopened by the test, so the new
    // stores must have reached it.
    for (stores.first(); !stores.table().eof(); stores.next())
        shown << stores.table().value(KvelStr::StoreName).toString();
    QCOMPARE(shown, QStringList({"Lakeside", "East", "Uptown"}));
}

void TstCompany::storeDelete_data()
{
    QTest::addColumn<bool>("right");      // the active user's "SetCompany"
    QTest::addColumn<bool>("failWrite");  // the engine refuses the delete
    QTest::addColumn<QString>("told");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("with the right") << true << false << "" << QStringList({"7|West"});
    QTest::newRow("without the right") << false << false << "You do NOT have permission to delete."
                                       << QStringList({"5|East", "7|West"});
    // The right is given here, so the permission check passes and the refusal comes from the
    // delete itself.
    QTest::newRow("refused by the database") << true << true << "" << QStringList({"5|East", "7|West"});
}

void TstCompany::storeDelete()
{
    QFETCH(bool, right);
    QFETCH(bool, failWrite);
    QFETCH(QString, told);
    QFETCH(QStringList, left);
    ExchangeFixture& f = sharedWithTwoStores();
    StoreList stores(*f.data->dbKvel);
    stores.setDeleteRight(right);
    int refreshes = 0;
    stores.setRefreshNotifier([&] { ++refreshes; });
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    stores.first();
    // An unsaved name is pending when Delete is pressed. The refused rows still expect "5|East",
    // so a delete that saved "East typed" first would be caught.
    stores.editor().setValue(QStringLiteral("StoreName"), QStringLiteral("East typed"));
    // The exception thrown from the hook stands in for an error of the engine and needs no second
    // connection holding a lock.
    if (failWrite)
        stores.table().beforeDelete = [](Table&) { throw EDatabaseError(QStringLiteral("Store is locked.")); };

    // One store left of the two means that the delete is expected to succeed.
    const bool deleted = left.size() == 1;
    if (deleted)
        stores.deleteRecord();
    else
        QVERIFY_THROWS_EXCEPTION(EAbort, stores.deleteRecord());
    QCOMPARE(storedStores(f), left);
    // The notifier must run once for a delete that was done and not at all for one that was
    // refused.
    QCOMPARE(refreshes, deleted ? 1 : 0);
    // After a failure the transaction has to be rolled back, or the next row would work inside it
    // on the shared database.
    QVERIFY(!f.data->dbKvel->inTransaction());
    if (!told.isEmpty())
        QCOMPARE(lastText(user), told);
    if (failWrite)
        QCOMPARE(lastText(user), QStringLiteral("Store is locked."));
    // A refused delete leaves the cursor on the store it was meant for.
    if (!deleted)
        QCOMPARE(stores.table().value(KvelStr::StoreNo).toInt(), 5);
}

void TstCompany::conflictAskedWithNoTransaction_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("company record") << "company";
    QTest::newRow("store") << "store";
}

// Another workstation saved the record being changed: the question is asked with no transaction open,
// and Yes writes over.
void TstCompany::conflictAskedWithNoTransaction()
{
    QFETCH(QString, window);
    ExchangeFixture& f = sharedWithTwoStores();
    // Answers Yes and notes, at the moment of the question, whether the database has a transaction
    // open. A check after the save could not tell, as the transaction would be finished by then.
    struct User : DialogAnswerer {
        explicit User(Database& db) : db(db), scope(this) {}
        DialogReply answer(const DialogRequest& r) override
        {
            asked << r.caption;
            inTransaction << db.inTransaction();
            return DialogReply::pressed(r.buttonFor(u'Y'));
        }
        Database& db;
        ScopedDialogAnswerer scope;
        QStringList asked;
        QList<bool> inTransaction;
    } user(*f.data->dbKvel);

    if (window == QLatin1String("company")) {
        CompanyProfile company(*f.data->CmpFile);
        // The change begins before the outside update, so the editor still holds the record as it
        // was read and the save finds a different one.
        company.editor().setValue(QStringLiteral("FedTaxRate"), 6.0);
        f.query(QStringLiteral("UPDATE \"KvelCmp\" SET \"FedTaxRate\" = 4"));
        QVERIFY(company.apply());
        QCOMPARE(companyValue(f, QStringLiteral("FedTaxRate")).toDouble(), 6.0);
    } else {
        StoreList stores(*f.data->dbKvel);
        stores.first();
        stores.editor().setValue(QStringLiteral("StoreName"), QStringLiteral("East Mine"));
        // Changes the very field being edited, so one of the two names has to give way; Yes keeps
        // "East Mine".
        f.query(QStringLiteral("UPDATE \"KvelStr\" SET \"StoreName\" = 'East Theirs' WHERE \"StoreNo\" = 5"));
        QVERIFY(stores.save());
        QCOMPARE(storedStores(f), QStringList({"5|East Mine", "7|West"}));
    }
    QCOMPARE(user.asked, QStringList {"Warning"});
    // A transaction left open while the user thinks could hold locks that stop other workstations.
    // One entry also means that the question was asked once.
    QCOMPARE(user.inTransaction, QList<bool> {false});
}

QTEST_MAIN(TstCompany)
#include "tst_company.moc"
