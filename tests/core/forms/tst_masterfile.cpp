// The master-file pattern: the save question by origin, refused rights and checks, the jump to a
// stored key, the close question, deletes, conflicts with another workstation, and what each leaves in
// the table, in the log written with it and in the refresh notices.
#include "../db/TableFixture.h"
#include "Dialogs.h"
#include "MasterFile.h"
#include "ProgramSettings.h"
#include "ScriptedDialogAnswerer.h"

#include <QSignalSpy>

namespace {

TableDictionary shelvesDict()
{
    TableDictionary d;
    d.tableName = QStringLiteral("Shelves");
    d.fields = {
        {.name = "Code", .type = FieldType::ShortString, .size = 10},
        {.name = "Description1", .type = FieldType::ShortString, .size = 30},
        {.name = "Active", .type = FieldType::Boolean, .defaultValue = true},
        {.name = "UserName", .type = FieldType::ShortString, .size = 20},
        {.name = "DateModified", .type = FieldType::DateTime},
    };
    d.indexes = {{.name = "By Code", .unique = true, .keys = {{.field = "Code", .compare = KeyCompare::NoCaseStringSort}}}};
    return d;
}

TableDictionary logDict()
{
    TableDictionary d;
    d.tableName = QStringLiteral("Log");
    d.fields = {{.name = "Event", .type = FieldType::ShortString, .size = 40}};
    return d;
}

// A window's rules over the shelves table: rights, a blank-code check, and a log row written with every
// save and delete (as the tracker is).
class ShelfFile : public MasterFile {
public:
    ShelfFile(Table& shelves, Table& log)
        : MasterFile(shelves)
        , m_log(log)
    {
        setUserName(QStringLiteral("Clerk"));
        setRefreshNotifier([this] { ++refreshes; });
    }
    bool canAdd = true, canModify = true, canDelete = true;
    bool failLog = false;
    int refreshes = 0;

protected:
    QStringList keyFields() const override { return {QStringLiteral("Code")}; }
    QString notSavedText() const override { return QStringLiteral("Shelf record is not saved."); }
    QString closeNotSavedText() const override { return QStringLiteral("Shelf file is not saved."); }
    bool mayAdd() override { return canAdd || (ShowInfo(QStringLiteral("no add")), false); }
    bool mayModify() override { return canModify || (ShowInfo(QStringLiteral("no modify")), false); }
    bool mayDelete() override { return canDelete || (ShowInfo(QStringLiteral("no delete")), false); }
    void newRecord() override { editor().setValue(QStringLiteral("Description1"), QStringLiteral("new shelf")); }
    bool validate() override
    {
        if (!editor().text(QStringLiteral("Code")).trimmed().isEmpty())
            return true;
        ShowDialog(QStringLiteral("Error"), QStringLiteral("H"), QStringLiteral("Code cannot be empty."), QStringLiteral("Ok"));
        Q_EMIT focusRequested(QStringLiteral("Code"));
        return false;
    }
    void afterPost(Table& t, bool inserting, bool autoPosting) override
    {
        writeLog((inserting ? QStringLiteral("added ") : QStringLiteral("changed ")) + t.value("Code").toString()
            + (autoPosting ? QStringLiteral(" auto") : QString()));
    }
    void afterDeleteWrite(Table&, const QVariantList& key, bool) override { writeLog(QStringLiteral("deleted ") + key.value(0).toString()); }

private:
    void writeLog(const QString& text)
    {
        if (failLog)
            throw Exception(QStringLiteral("Log is full."));
        m_log.append();
        m_log.setValue(QStringLiteral("Event"), text);
        m_log.post();
    }
    Table& m_log;
};

struct Fixture {
    Fixture()
        : tdb(Backend::SqliteFile)
    {
        shelvesName = tdb.create(shelvesDict());
        shelves = tdb.open(shelvesName, QStringLiteral("By Code"));
        log = tdb.open(tdb.create(logDict()), QString::fromLatin1(SequentialAccessIndex));
        for (const char* code : {"A1", "B2", "C3"}) {
            shelves->append();
            shelves->setValue("Code", code);
            shelves->setValue("Description1", QString(QStringLiteral("shelf ") + QLatin1String(code)));
            shelves->post();
        }
        shelves->first();
        file = std::make_unique<ShelfFile>(*shelves, *log);
        SaveConfirmed = false;
        AutoPosting = false;
    }
    QString stored(const QString& code, const QString& field)
    {
        auto t = OpenTable(tdb.db(), shelvesName, QStringLiteral("By Code"), true);
        return t->findKey({code}) ? t->value(field).toString() : QStringLiteral("<none>");
    }
    QStringList logRows()
    {
        QStringList rows;
        for (log->first(); !log->eof(); log->next())
            rows << log->value("Event").toString();
        return rows;
    }
    TestDatabase tdb;
    QString shelvesName;
    std::unique_ptr<Table> shelves;
    std::unique_ptr<Table> log;
    std::unique_ptr<ShelfFile> file;
};

} // namespace

class TstMasterFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveByOrigin_data();
    void saveByOrigin();
    void confirmationNeverCarriesOver();
    void refusedRightDropsTheEdit();
    void moveSettlesTheEdit();
    void entryModeAndKeyJump();
    void closeQuestion();
    void deletes();
    void otherWorkstationSavedMeanwhile();
};

void TstMasterFile::saveByOrigin_data()
{
    QTest::addColumn<SaveOrigin>("origin");
    QTest::addColumn<bool>("presetConfirmed");
    QTest::addColumn<QString>("answer");  // to the question, when one is asked
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("stored");
    QTest::newRow("post button asks nothing") << SaveOrigin::PostButton << false << "" << int(MasterFile::SaveOutcome::Saved) << "edited";
    QTest::newRow("yes to the close question asks nothing") << SaveOrigin::CloseQuestionYes << false << "" << int(MasterFile::SaveOutcome::Saved) << "edited";
    QTest::newRow("move, yes") << SaveOrigin::Move << false << "Y" << int(MasterFile::SaveOutcome::Saved) << "edited";
    QTest::newRow("move, no") << SaveOrigin::Move << false << "N" << int(MasterFile::SaveOutcome::Discarded) << "shelf A1";
    QTest::newRow("move after code confirmed") << SaveOrigin::Move << true << "" << int(MasterFile::SaveOutcome::Saved) << "edited";
}

void TstMasterFile::saveByOrigin()
{
    QFETCH(SaveOrigin, origin);
    QFETCH(bool, presetConfirmed);
    QFETCH(QString, answer);
    QFETCH(int, outcome);
    QFETCH(QString, stored);
    Fixture f;
    ScriptedDialogAnswerer user;
    if (!answer.isEmpty())
        user.press(answer.at(0));
    f.file->editor().setValue("Description1", "edited");
    SaveConfirmed = presetConfirmed;
    QCOMPARE(int(f.file->save(origin)), outcome);
    QCOMPARE(user.requests().size(), answer.isEmpty() ? 0 : 1);
    if (!answer.isEmpty()) {
        QCOMPARE(user.requests()[0].caption, QStringLiteral("Confirmation"));
        QCOMPARE(user.requests()[0].lines(), (QStringList {"Shelf record is not saved.", "Do you wish to save?"}));
    }
    QCOMPARE(f.stored("A1", "Description1"), stored);
    const bool saved = outcome == int(MasterFile::SaveOutcome::Saved);
    QCOMPARE(f.logRows(), saved ? QStringList {"changed A1"} : QStringList {});
    QCOMPARE(f.file->refreshes, saved ? 1 : 0);
    QCOMPARE(f.stored("A1", "UserName"), saved ? QStringLiteral("Clerk") : QString());
    QVERIFY(!f.file->isEditing());
    QVERIFY(!SaveConfirmed);
}

void TstMasterFile::confirmationNeverCarriesOver()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // The post button with nothing edited leaves nothing behind.
    f.file->postRecord();
    // A save refused by a check clears a confirmation given before it.
    f.file->insertRecord();
    SaveConfirmed = true;
    AutoPosting = true;
    QCOMPARE(f.file->save(SaveOrigin::Move), MasterFile::SaveOutcome::Refused);
    QVERIFY(!SaveConfirmed && !AutoPosting);
    QVERIFY(f.file->entryMode());
    f.file->cancelRecord();
    // So the next change saved by a move is asked about.
    f.file->editor().setValue("Description1", "x");
    user.press('N');
    QCOMPARE(f.file->save(SaveOrigin::Move), MasterFile::SaveOutcome::Discarded);
    QCOMPARE(user.requests().last().lines().first(), QStringLiteral("Shelf record is not saved."));
    QVERIFY(f.logRows().isEmpty());
}

void TstMasterFile::refusedRightDropsTheEdit()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    f.file->canModify = false;
    f.file->editor().setValue("Description1", "sneaky");
    QCOMPARE(f.file->save(SaveOrigin::PostButton), MasterFile::SaveOutcome::Discarded);
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests()[0].text, QStringLiteral("no modify"));
    QCOMPARE(f.stored("A1", "Description1"), QStringLiteral("shelf A1"));
    QVERIFY(f.logRows().isEmpty());
    QCOMPARE(f.file->refreshes, 0);
    // Code that saves by itself passes the right (and confirms, so nothing is asked).
    f.file->editor().setValue("Description1", "posted");
    AutoPosting = true;
    SaveConfirmed = true;
    QCOMPARE(f.file->save(SaveOrigin::Program), MasterFile::SaveOutcome::Saved);
    QCOMPARE(f.logRows(), QStringList {"changed A1 auto"});
}

void TstMasterFile::moveSettlesTheEdit()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // No: the changes go, the move goes ahead.
    f.file->editor().setValue("Description1", "dropped");
    user.press('N');
    f.file->next();
    QCOMPARE(f.shelves->value("Code").toString(), QStringLiteral("B2"));
    QCOMPARE(f.stored("A1", "Description1"), QStringLiteral("shelf A1"));
    // Yes: saved, then moved; a grid's move (by row number) asks as well.
    f.file->editor().setValue("Description1", "kept");
    user.press('Y');
    QVERIFY(f.shelves->moveToRow(2));
    QCOMPARE(f.stored("B2", "Description1"), QStringLiteral("kept"));
    QCOMPARE(f.shelves->value("Code").toString(), QStringLiteral("C3"));
    // A new record that cannot be saved stops the move and stays as typed.
    f.file->insertRecord();
    f.file->editor().setValue("Description1", "no code yet");
    QVERIFY_THROWS_EXCEPTION(EAbort, f.file->first());
    QVERIFY(f.file->entryMode());
    QCOMPARE(f.file->editor().text("Description1"), QStringLiteral("no code yet"));
    QCOMPARE(user.requests().last().text, QStringLiteral("Code cannot be empty."));
    // Once it has a code it is saved by the move, without a question.
    const int asked = int(user.requests().size());
    f.file->editor().setValue("Code", "D4");
    f.file->first();
    QCOMPARE(user.requests().size(), asked);
    QCOMPARE(f.stored("D4", "Description1"), QStringLiteral("no code yet"));
    QCOMPARE(f.shelves->value("Code").toString(), QStringLiteral("A1"));
}

void TstMasterFile::entryModeAndKeyJump()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QSignalSpy modes(f.file.get(), &MasterFile::modeChanged);
    QSignalSpy focus(f.file.get(), &MasterFile::focusRequested);
    f.file->insertRecord();
    QVERIFY(f.file->entryMode());
    QCOMPARE(modes.last().at(0).toBool(), true);
    QCOMPARE(focus.last().at(0).toString(), QStringLiteral("Code"));
    QCOMPARE(f.file->editor().text("Description1"), QStringLiteral("new shelf"));
    QVERIFY(f.file->editor().value("Active").toBool());

    QVERIFY(!f.file->jumpToExistingKey({"Z9"}));
    QVERIFY(f.file->entryMode());
    SaveConfirmed = true;
    QVERIFY(f.file->jumpToExistingKey({"c3"}));
    QVERIFY(!f.file->entryMode());
    QVERIFY(!SaveConfirmed);
    QCOMPARE(f.shelves->value("Code").toString(), QStringLiteral("C3"));
    QCOMPARE(f.shelves->recordCount(), 3);

    f.file->canAdd = false;
    QVERIFY_THROWS_EXCEPTION(EAbort, f.file->insertRecord());
    QVERIFY(!f.file->entryMode());
    QCOMPARE(user.requests().last().text, QStringLiteral("no add"));
}

void TstMasterFile::closeQuestion()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QVERIFY(f.file->closeQuery()); // nothing edited: nothing asked
    QCOMPARE(user.requests().size(), 0);

    f.file->editor().setValue("Description1", "closing");
    user.press('N');
    QVERIFY(f.file->closeQuery());
    QCOMPARE(user.requests()[0].lines().first(), QStringLiteral("Shelf file is not saved."));
    QCOMPARE(f.stored("A1", "Description1"), QStringLiteral("shelf A1"));

    // Yes saves without a second question; a save refused keeps the window open, in entry mode.
    f.file->insertRecord();
    user.press('Y');
    QVERIFY(!f.file->closeQuery());
    QVERIFY(f.file->entryMode());
    f.file->editor().setValue("Code", "E5");
    user.press('Y');
    QVERIFY(f.file->closeQuery());
    QCOMPARE(f.stored("E5", "Description1"), QStringLiteral("new shelf"));
    QCOMPARE(f.logRows(), QStringList {"added E5"});
}

void TstMasterFile::deletes()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    f.file->canDelete = false;
    QVERIFY_THROWS_EXCEPTION(EAbort, f.file->deleteRecord());
    QCOMPARE(f.shelves->recordCount(), 3);

    f.file->canDelete = true;
    f.file->failLog = true;
    QVERIFY_THROWS_EXCEPTION(EAbort, f.file->deleteRecord());
    QCOMPARE(user.requests().last().caption, QStringLiteral("Error"));
    QCOMPARE(user.requests().last().text, QStringLiteral("Log is full."));
    QCOMPARE(f.stored("A1", "Code"), QStringLiteral("A1"));
    QCOMPARE(f.shelves->value("Code").toString(), QStringLiteral("A1"));
    QCOMPARE(f.file->refreshes, 0);

    f.file->failLog = false;
    f.file->deleteRecord();
    QCOMPARE(f.stored("A1", "Code"), QStringLiteral("<none>"));
    QCOMPARE(f.logRows(), QStringList {"deleted A1"});
    QCOMPARE(f.file->refreshes, 1);
}

void TstMasterFile::otherWorkstationSavedMeanwhile()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    f.file->editor().setValue("Description1", "mine");
    {
        Database other(f.tdb.db().spec());
        auto t = OpenTable(other, f.shelvesName, QStringLiteral("By Code"), true);
        QVERIFY(t->findKey({"A1"}));
        t->edit();
        t->setValue("UserName", "Bob");
        t->setValue("DateModified", QDateTime(QDate(2026, 3, 4), QTime(15, 30)));
        t->post();
    }
    user.press('N');
    QCOMPARE(f.file->save(SaveOrigin::PostButton), MasterFile::SaveOutcome::Refused);
    QCOMPARE(user.requests()[0].caption, QStringLiteral("Warning"));
    QCOMPARE(user.requests()[0].lines().size(), 2);
    QVERIFY2(user.requests()[0].lines()[0].startsWith(QStringLiteral("Bob saved this record at ")), qPrintable(user.requests()[0].text));
    QVERIFY(f.file->isEditing());
    QCOMPARE(f.stored("A1", "Description1"), QStringLiteral("shelf A1"));
    user.press('Y');
    QCOMPARE(f.file->save(SaveOrigin::PostButton), MasterFile::SaveOutcome::Saved);
    QCOMPARE(f.stored("A1", "Description1"), QStringLiteral("mine"));
    QCOMPARE(f.stored("A1", "UserName"), QStringLiteral("Clerk"));
}

QTEST_GUILESS_MAIN(TstMasterFile)
#include "tst_masterfile.moc"
