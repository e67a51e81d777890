// Two workstations saving into one database, each its own process: the first one's save meets a change
// made meanwhile and asks whether to write over it; while that question is open the second workstation
// saves another record and the same record without waiting, and the first one's answer is applied
// after. A lock held longer than the connection's wait ends with the user's message and nothing
// written. What is stored is read back with the engine's own client (sqlite3, psql).
//
// The same executable is the second workstation when started with "--workstation".
#include "../db/TableFixture.h"
#include "DatabaseClients.h"
#include "DialogSeam.h"
#include "Dialogs.h"
#include "MasterFile.h"
#include "ProgramSettings.h"
#include "TestEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int OutcomeSaved = 0;
constexpr int OutcomeInUse = 3;
constexpr int OutcomeConflict = 4;

const Backend StationBackend = TestOnPostgres() ? Backend::Postgres : Backend::SqliteFile;

TableDictionary shelvesDict()
{
    TableDictionary d;
    d.tableName = QStringLiteral("Shelves");
    d.fields = {
        {.name = "Code", .type = FieldType::ShortString, .size = 10},
        {.name = "Name", .type = FieldType::ShortString, .size = 30},
        {.name = "UserName", .type = FieldType::ShortString, .size = 20},
        {.name = "DateModified", .type = FieldType::DateTime},
    };
    d.indexes = {{.name = "By Code", .unique = true, .keys = {{.field = "Code"}}}};
    return d;
}

ConnectionSpec stationSpec(const QString& folder, int lockWaitMs)
{
    ConnectionSpec spec = StationBackend == Backend::Postgres ? postgresSpec() : ConnectionSpec::embedded(folder);
    spec.lockWaitMs = lockWaitMs;
    return spec;
}

// The second workstation: edits one field of one record through the record kit and saves it.
// Exit code: OutcomeSaved, OutcomeInUse (the message on standard output), OutcomeConflict, 1 otherwise.
int workstation(const QStringList& args)
{
    const QString folder = args.at(0), table = args.at(1), code = args.at(2), field = args.at(3), value = args.at(4);
    Database db(stationSpec(folder, args.at(5).toInt()));
    const std::unique_ptr<Table> shelves = OpenTable(db, table, QStringLiteral("By Code"), true);
    if (!shelves->findKey({code}))
        return 1;
    RecordEditor editor(*shelves);
    editor.setValue(field, value);
    try {
        return editor.save() == RecordEditor::SaveResult::Saved ? OutcomeSaved : OutcomeConflict;
    } catch (const ERecordInUse& e) {
        QTextStream(stdout) << e.message();
        return OutcomeInUse;
    }
}

struct StationRun {
    int exitCode = -1;
    qint64 elapsedMs = 0;
    QString out;
};

class ShelfFile : public MasterFile {
public:
    using MasterFile::MasterFile;

protected:
    QStringList keyFields() const override { return {QStringLiteral("Code")}; }
    QString notSavedText() const override { return QStringLiteral("Shelf record is not saved."); }
};

// The first workstation's user: notes whether a transaction was open at each question, lets the test
// act while the question is open, and answers Yes.
class StationUser : public DialogAnswerer {
public:
    explicit StationUser(Database& db)
        : m_db(db)
        , m_scope(this)
    {
    }
    DialogReply answer(const DialogRequest& request) override
    {
        requests << request;
        inTransaction << m_db.inTransaction();
        if (whileAsked)
            whileAsked(int(requests.size()));
        return DialogReply::pressed(request.buttonFor(u'Y'));
    }
    std::function<void(int question)> whileAsked;
    QList<DialogRequest> requests;
    QList<bool> inTransaction;

private:
    Database& m_db;
    ScopedDialogAnswerer m_scope;
};

} // namespace

class TstSaveWorkstations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void othersSaveWhileTheQuestionIsOpen();
    void heldLockEndsWithTheMessage_data();
    void heldLockEndsWithTheMessage();
    void lockWaitIsBounded();

private:
    // Starts the second workstation and waits for it (at most a minute).
    StationRun otherStation(const QString& code, const QString& field, const QString& value, int lockWaitMs);
    QStringList storedRows();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_db;
    QString m_table;
    std::unique_ptr<Table> m_shelves;
};

void TstSaveWorkstations::init()
{
    if (StationBackend == Backend::Postgres)
        KVEL_REQUIRE_CLUSTER();
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<Database>(stationSpec(m_dir->path(), DefaultLockWaitMs));
    m_table = QStringLiteral("t%1_shelves").arg(QCoreApplication::applicationPid());
    if (m_db->tableExists(m_table))
        m_db->dropTable(m_table);
    m_db->createTable(shelvesDict(), m_table);
    m_shelves = OpenTable(*m_db, m_table, QStringLiteral("By Code"), true);
    for (const auto& [code, name] : {std::pair {"ACME", "Acme"}, std::pair {"BOLT", "Bolt"}}) {
        m_shelves->append();
        m_shelves->setValue("Code", code);
        m_shelves->setValue("Name", name);
        m_shelves->post();
    }
    m_shelves->first();
    SaveConfirmed = false;
    AutoPosting = false;
}

void TstSaveWorkstations::cleanup()
{
    m_shelves.reset();
    if (m_db) {
        if (m_db->inTransaction())
            m_db->rollback();
        if (m_db->tableExists(m_table))
            m_db->dropTable(m_table);
    }
    m_db.reset();
    m_dir.reset();
}

StationRun TstSaveWorkstations::otherStation(const QString& code, const QString& field, const QString& value,
                                             int lockWaitMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--workstation"), m_dir->path(), m_table, code,
                                                      field, value, QString::number(lockWaitMs)});
    StationRun run;
    if (!p.waitForStarted() || !p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        run.elapsedMs = clock.elapsed();
        return run;
    }
    run.elapsedMs = clock.elapsed();
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    return run;
}

QStringList TstSaveWorkstations::storedRows()
{
    const QString sql = QStringLiteral("SELECT \"Code\", \"Name\" FROM \"%1\" ORDER BY \"Code\"").arg(m_table);
    if (StationBackend == Backend::Postgres)
        return DatabaseClients::psql(postgresSpec().databaseName, sql);
    return DatabaseClients::sqlite(QDir(m_dir->path()).filePath(QStringLiteral("Kvel.db")), sql);
}

void TstSaveWorkstations::othersSaveWhileTheQuestionIsOpen()
{
    ShelfFile file(*m_shelves);
    StationUser user(*m_db);
    file.editor().setValue("Name", "Mine");

    // Changed meanwhile at the other workstation.
    QCOMPARE(otherStation("ACME", "Name", "Theirs", DefaultLockWaitMs).exitCode, OutcomeSaved);

    QList<StationRun> runs;
    user.whileAsked = [&](int question) {
        if (question != 1)
            return;
        // The question is open: another record, then the very record, are saved there without waiting.
        runs << otherStation("BOLT", "Name", "Bolt Two", DefaultLockWaitMs);
        runs << otherStation("ACME", "Name", "Second", DefaultLockWaitMs);
    };
    QCOMPARE(file.save(SaveOrigin::PostButton), MasterFile::SaveOutcome::Saved);

    QCOMPARE(runs.size(), 2);
    for (const StationRun& run : std::as_const(runs)) {
        QCOMPARE(run.exitCode, OutcomeSaved);
        QVERIFY2(run.elapsedMs < DefaultLockWaitMs / 2, qPrintable(QString::number(run.elapsedMs)));
    }
    // Yes to the first question met the second save of the record: asked again, then written over.
    QCOMPARE(user.requests.size(), 2);
    for (const DialogRequest& r : std::as_const(user.requests)) {
        QCOMPARE(r.caption, QStringLiteral("Warning"));
        QVERIFY2(r.text.contains(QStringLiteral("saved by another user while you were changing it")), qPrintable(r.text));
    }
    QCOMPARE(user.inTransaction, (QList<bool> {false, false}));
    QVERIFY(!m_db->inTransaction());
    QCOMPARE(storedRows(), (QStringList {"ACME|Mine", "BOLT|Bolt Two"}));
    QVERIFY(!file.isEditing());
}

void TstSaveWorkstations::heldLockEndsWithTheMessage_data()
{
    QTest::addColumn<QString>("held");   // the record the first workstation holds locked
    QTest::addColumn<QString>("saved");  // the record the other one saves
    QTest::addColumn<int>("outcome");
    // SQLite locks the whole file for a writer; the server only the row.
    QTest::newRow("same record") << "ACME" << "ACME" << OutcomeInUse;
    if (StationBackend == Backend::Postgres)
        QTest::newRow("another record") << "ACME" << "BOLT" << OutcomeSaved;
    else
        QTest::newRow("another record") << "ACME" << "BOLT" << OutcomeInUse;
}

void TstSaveWorkstations::heldLockEndsWithTheMessage()
{
    QFETCH(QString, held);
    QFETCH(QString, saved);
    QFETCH(int, outcome);
    constexpr int Wait = 1500;

    // A write transaction left open on the first workstation (a posting that takes long).
    m_db->startTransaction();
    QVERIFY(m_shelves->findKey({held}));
    m_shelves->edit();
    m_shelves->setValue("Name", "Held");
    m_shelves->post();

    const StationRun run = otherStation(saved, "Name", "Other", Wait);
    QCOMPARE(run.exitCode, outcome);
    if (outcome == OutcomeInUse) {
        QCOMPARE(run.out, QStringLiteral("The record is in use at another workstation. Try again in a moment."));
        QVERIFY2(run.elapsedMs >= Wait && run.elapsedMs < Wait + 10000, qPrintable(QString::number(run.elapsedMs)));
    }
    m_db->rollback();
    const QString bolt = outcome == OutcomeSaved ? QStringLiteral("BOLT|Other") : QStringLiteral("BOLT|Bolt");
    QCOMPARE(storedRows(), (QStringList {"ACME|Acme", bolt}));
}

// The wait each connection is given, as the engine reports it.
void TstSaveWorkstations::lockWaitIsBounded()
{
    QSqlQuery q(m_db->connection());
    if (StationBackend == Backend::Postgres) {
        QVERIFY(q.exec(QStringLiteral("SHOW lock_timeout")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("10s"));
    } else {
        QVERIFY(q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next());
        QCOMPARE(q.value(0).toInt(), DefaultLockWaitMs);
    }
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 8 && args.at(1) == QLatin1String("--workstation")) {
        try {
            return workstation(args.mid(2));
        } catch (const Exception& e) {
            qWarning("%s", e.what());
            return 1;
        }
    }
    TstSaveWorkstations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_saveworkstations.moc"
