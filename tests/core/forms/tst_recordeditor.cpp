// The record a window edits: only the changed fields are written, a save by another workstation in
// between is noticed (and written over only when allowed), a failed save keeps what was typed, and a
// refresh keeps the typed fields. On an SQLite file and on PostgreSQL, with a second connection as the
// other workstation.
#include "../db/TableFixture.h"
#include "RecordEditor.h"

#include <QSignalSpy>

namespace {

TableDictionary suppliersDict()
{
    TableDictionary d;
    d.tableName = QStringLiteral("Suppliers");
    d.fields = {
        {.name = "Code", .type = FieldType::ShortString, .size = 10, .required = true},
        {.name = "Name", .type = FieldType::ShortString, .size = 30},
        {.name = "City", .type = FieldType::ShortString, .size = 20},
        {.name = "Ratio", .type = FieldType::Double},
        {.name = "UserName", .type = FieldType::ShortString, .size = 20, .defaultValue = QStringLiteral("nobody")},
    };
    d.indexes = {{.name = "By Code", .unique = true, .keys = {{.field = "Code", .compare = KeyCompare::NoCaseStringSort}}}};
    return d;
}

// Two workstations on one database: `db` with the window's cursor, `other` for the other one.
struct Stations {
    explicit Stations(Backend backend)
    {
        if (backend == Backend::Postgres) {
            db = std::make_unique<Database>(postgresSpec());
            other = std::make_unique<Database>(postgresSpec());
        } else {
            db = std::make_unique<Database>(ConnectionSpec::embedded(dir.path()));
            other = std::make_unique<Database>(ConnectionSpec::embedded(dir.path()));
        }
        static int serial = 0;
        name = QStringLiteral("t%1_%2_sup").arg(QCoreApplication::applicationPid()).arg(++serial);
        db->createTable(suppliersDict(), name);
        table = OpenTable(*db, name, QStringLiteral("By Code"), true);
        for (const auto& [code, supplierName] : {std::pair {"ACME", "Acme"}, std::pair {"BOLT", "Bolt Inc"}}) {
            table->append();
            table->setValue("Code", code);
            table->setValue("Name", supplierName);
            table->setValue("City", "Laval");
            table->post();
        }
        table->first();
    }
    ~Stations()
    {
        table.reset();
        if (db->inTransaction())
            db->rollback();
        db->dropTable(name);
    }
    // The other workstation saves values into the record of code.
    void otherSaves(const QString& code, const QVariantMap& values)
    {
        auto t = OpenTable(*other, name, QStringLiteral("By Code"), true);
        QVERIFY(t->findKey({code}));
        t->edit();
        for (auto it = values.begin(); it != values.end(); ++it)
            t->setValue(it.key(), it.value());
        t->post();
    }
    QVariant stored(const QString& code, const QString& field)
    {
        auto t = OpenTable(*other, name, QStringLiteral("By Code"), true);
        return t->findKey({code}) ? t->value(field) : QVariant();
    }

    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<Database> other;
    QString name;
    std::unique_ptr<Table> table;
};

void addStationRows()
{
    QTest::addColumn<Backend>("backend");
    QTest::newRow("sqlite file") << Backend::SqliteFile;
    QTest::newRow("postgres") << Backend::Postgres;
}

} // namespace

class TstRecordEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesOnlyChangedFields_data() { addStationRows(); }
    void writesOnlyChangedFields();
    void conflictAsksAndKeepsEditing_data() { addStationRows(); }
    void conflictAsksAndKeepsEditing();
    void failedSaveKeepsTypedValues_data() { addStationRows(); }
    void failedSaveKeepsTypedValues();
    void refreshKeepsTypedFields_data() { addStationRows(); }
    void refreshKeepsTypedFields();
    void anotherSaveWhileAskedAsksAgain_data() { addStationRows(); }
    void anotherSaveWhileAskedAsksAgain();
    void callersTransactionGetsTheConflict_data() { addStationRows(); }
    void callersTransactionGetsTheConflict();
    void insertAndCancel();
};

void TstRecordEditor::writesOnlyChangedFields()
{
    QFETCH(Backend, backend);
    SKIP_WITHOUT_BACKEND(backend);
    Stations s(backend);
    RecordEditor editor(*s.table);
    QCOMPARE(editor.text("Code"), QStringLiteral("ACME"));
    editor.setValue("Name", "Acme Tools");
    QCOMPARE(editor.state(), RecordEditor::State::Edit);
    QCOMPARE(s.table->state(), TableState::Browse); // the cursor holds nothing half-typed
    QCOMPARE(s.stored("ACME", "Name").toString(), QStringLiteral("Acme"));

    s.otherSaves("ACME", {{"City", "Montréal"}});
    int hooks = 0;
    QCOMPARE(editor.save({}, {.beforePost = [&](Table& t) { ++hooks; t.setValue("Ratio", 1.25); },
                              .afterPost = [&](Table&) { ++hooks; }}),
        RecordEditor::SaveResult::Saved);
    QCOMPARE(hooks, 2);
    QCOMPARE(editor.state(), RecordEditor::State::Browse);
    QCOMPARE(s.stored("ACME", "Name").toString(), QStringLiteral("Acme Tools"));
    QCOMPARE(s.stored("ACME", "City").toString(), QStringLiteral("Montréal")); // not written back
    QCOMPARE(s.stored("ACME", "Ratio").toDouble(), 1.25);
    QCOMPARE(editor.text("City"), QStringLiteral("Montréal"));
    QVERIFY(!s.db->inTransaction());
}

void TstRecordEditor::conflictAsksAndKeepsEditing()
{
    QFETCH(Backend, backend);
    SKIP_WITHOUT_BACKEND(backend);
    Stations s(backend);
    RecordEditor editor(*s.table);
    editor.setWatchedFields({"UserName"});
    editor.setValue("Name", "Mine");

    // A changed field saved by the other workstation.
    s.otherSaves("ACME", {{"Name", "Theirs"}});
    QList<SaveConflict> asked;
    QList<bool> lockedWhenAsked;
    QCOMPARE(editor.save([&](const SaveConflict& c) { asked << c; lockedWhenAsked << s.db->inTransaction(); return false; }),
        RecordEditor::SaveResult::Conflict);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].fields, QStringList {"Name"});
    QCOMPARE(asked[0].original.value("Name").toString(), QStringLiteral("Acme"));
    QCOMPARE(asked[0].stored.value("Name").toString(), QStringLiteral("Theirs"));
    QCOMPARE(s.stored("ACME", "Name").toString(), QStringLiteral("Theirs"));
    QCOMPARE(editor.state(), RecordEditor::State::Edit);
    QCOMPARE(editor.text("Name"), QStringLiteral("Mine"));
    QVERIFY(!s.db->inTransaction());

    // A watched field, not changed here: still a save in between.
    s.otherSaves("ACME", {{"UserName", "Bob"}});
    QCOMPARE(editor.save([&](const SaveConflict& c) { asked << c; lockedWhenAsked << s.db->inTransaction(); return true; }),
        RecordEditor::SaveResult::Saved);
    QCOMPARE(asked.last().fields, (QStringList {"Name", "UserName"}));
    QCOMPARE(lockedWhenAsked, (QList<bool> {false, false})); // asked with no transaction open
    QCOMPARE(s.stored("ACME", "Name").toString(), QStringLiteral("Mine"));
    QCOMPARE(s.stored("ACME", "UserName").toString(), QStringLiteral("Bob"));

    // Without a save in between nothing is asked.
    editor.setValue("City", "Laval-Ouest");
    QCOMPARE(editor.save([&](const SaveConflict&) { QTest::qFail("asked", __FILE__, __LINE__); return false; }),
        RecordEditor::SaveResult::Saved);
}

void TstRecordEditor::failedSaveKeepsTypedValues()
{
    QFETCH(Backend, backend);
    SKIP_WITHOUT_BACKEND(backend);
    Stations s(backend);
    RecordEditor editor(*s.table);

    // A new record whose key is taken.
    editor.insert();
    editor.setValue("Code", "bolt");
    editor.setValue("Name", "Second Bolt");
    QVERIFY_THROWS_EXCEPTION(EKeyViolation, editor.save());
    QCOMPARE(editor.state(), RecordEditor::State::Insert);
    QCOMPARE(editor.text("Code"), QStringLiteral("bolt"));
    QCOMPARE(editor.text("Name"), QStringLiteral("Second Bolt"));
    QCOMPARE(s.table->recordCount(), 2);
    QVERIFY(!s.db->inTransaction());
    editor.setValue("Code", "CLIP");
    QCOMPARE(editor.save(), RecordEditor::SaveResult::Saved);
    QCOMPARE(s.table->value("Code").toString(), QStringLiteral("CLIP"));
    QCOMPARE(s.stored("CLIP", "UserName").toString(), QStringLiteral("nobody")); // the default went in

    // A failure after the row was written undoes the row.
    s.table->findKey({"ACME"});
    editor.setValue("Name", "Never");
    QVERIFY_THROWS_EXCEPTION(Exception, editor.save({}, {.afterPost = [](Table&) { throw Exception("tracker full"); }}));
    QCOMPARE(s.stored("ACME", "Name").toString(), QStringLiteral("Acme"));
    QCOMPARE(editor.text("Name"), QStringLiteral("Never"));
    QCOMPARE(editor.state(), RecordEditor::State::Edit);

    // A number that is no number is refused before anything changes.
    QVERIFY_THROWS_EXCEPTION(EConvertError, editor.setValue("Ratio", "abc"));
}

void TstRecordEditor::refreshKeepsTypedFields()
{
    QFETCH(Backend, backend);
    SKIP_WITHOUT_BACKEND(backend);
    Stations s(backend);
    RecordEditor editor(*s.table);
    editor.setValue("Name", "Typed");
    s.otherSaves("ACME", {{"Name", "Theirs"}, {"City", "Québec"}});
    QSignalSpy shown(&editor, &RecordEditor::valuesChanged);
    editor.refreshUnchanged();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(editor.text("City"), QStringLiteral("Québec"));
    QCOMPARE(editor.text("Name"), QStringLiteral("Typed"));
    QCOMPARE(editor.changedFields(), QStringList {"Name"});
    // The typed field still knows what it began with.
    bool asked = false;
    QCOMPARE(editor.save([&](const SaveConflict&) { asked = true; return false; }), RecordEditor::SaveResult::Conflict);
    QVERIFY(asked);
}

// Yes to the question redoes the save, which meets the save the other workstation made while the
// question was open: asked again, with what is stored now.
void TstRecordEditor::anotherSaveWhileAskedAsksAgain()
{
    QFETCH(Backend, backend);
    SKIP_WITHOUT_BACKEND(backend);
    Stations s(backend);
    RecordEditor editor(*s.table);
    editor.setValue("Name", "Mine");
    s.otherSaves("ACME", {{"Name", "Theirs"}});
    QStringList shown;
    const auto answer = [&](const SaveConflict& c) {
        shown << c.stored.value("Name").toString();
        if (shown.size() == 1)
            s.otherSaves("ACME", {{"Name", "Again"}});
        return shown.size() < 3;
    };
    QCOMPARE(editor.save(answer), RecordEditor::SaveResult::Saved);
    QCOMPARE(shown, (QStringList {"Theirs", "Again"}));
    QCOMPARE(s.stored("ACME", "Name").toString(), QStringLiteral("Mine"));

    // No to the second question: nothing written, still editing with what was typed.
    editor.setValue("Name", "Mine 2");
    s.otherSaves("ACME", {{"Name", "Theirs 2"}});
    shown.clear();
    QCOMPARE(editor.save([&](const SaveConflict& c) {
        shown << c.stored.value("Name").toString();
        if (shown.size() == 1)
            s.otherSaves("ACME", {{"Name", "Again 2"}});
        return shown.size() == 1;
    }),
        RecordEditor::SaveResult::Conflict);
    QCOMPARE(shown, (QStringList {"Theirs 2", "Again 2"}));
    QCOMPARE(s.stored("ACME", "Name").toString(), QStringLiteral("Again 2"));
    QCOMPARE(editor.text("Name"), QStringLiteral("Mine 2"));
    QVERIFY(!s.db->inTransaction());
}

// Inside the caller's transaction the editor never asks: it reports the conflict, the caller rolls
// back, asks, accepts it and saves again.
void TstRecordEditor::callersTransactionGetsTheConflict()
{
    QFETCH(Backend, backend);
    SKIP_WITHOUT_BACKEND(backend);
    Stations s(backend);
    RecordEditor editor(*s.table);
    editor.setValue("City", "Mine");
    s.otherSaves("ACME", {{"City", "Theirs"}});

    s.db->startTransaction();
    bool asked = false;
    QCOMPARE(editor.save([&](const SaveConflict&) { asked = true; return true; }), RecordEditor::SaveResult::Conflict);
    QVERIFY(!asked);
    QVERIFY(s.db->inTransaction()); // the caller's, still open
    QCOMPARE(editor.lastConflict().fields, QStringList {"City"});
    QCOMPARE(editor.lastConflict().stored.value("City").toString(), QStringLiteral("Theirs"));
    s.db->rollback();
    QCOMPARE(s.stored("ACME", "City").toString(), QStringLiteral("Theirs"));

    editor.acceptConflict(editor.lastConflict());
    s.db->startTransaction();
    QCOMPARE(editor.save(), RecordEditor::SaveResult::Saved);
    s.db->commit();
    QCOMPARE(s.stored("ACME", "City").toString(), QStringLiteral("Mine"));
    QVERIFY(editor.lastConflict().fields.isEmpty());
}

void TstRecordEditor::insertAndCancel()
{
    Stations s(Backend::SqliteFile);
    RecordEditor editor(*s.table);
    QSignalSpy states(&editor, &RecordEditor::stateChanged);
    editor.insert();
    QCOMPARE(editor.text("UserName"), QStringLiteral("nobody"));
    QVERIFY(editor.changedFields().isEmpty());
    editor.setValue("Code", "ZED");
    editor.cancel();
    QCOMPARE(editor.state(), RecordEditor::State::Browse);
    QCOMPARE(editor.text("Code"), QStringLiteral("ACME"));
    QCOMPARE(states.size(), 2);
    QCOMPARE(s.table->recordCount(), 2);
}

QTEST_GUILESS_MAIN(TstRecordEditor)
#include "tst_recordeditor.moc"
