// A process saving and deleting clients, killed with SIGKILL at random moments, many times, on the
// embedded engine: the data file stays sound (sqlite3's integrity_check), the changed client is either
// as it was before a save or as the save left it, and every save and delete is there with its tracker
// row or not at all.
#include "ClientFile.h"
#include "DatabaseClients.h"
#include "KilledChildRuns.h"
#include "ProgramSettings.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

std::unique_ptr<Table> openTable(Database& db, const char* table, const char* index = SequentialAccessIndex)
{
    return OpenTable(db, QString::fromLatin1(table), QString::fromLatin1(index), true);
}

void addRow(Table& t, const QVariantMap& values)
{
    t.append();
    for (auto it = values.begin(); it != values.end(); ++it)
        t.setValue(it.key(), it.value());
    t.post();
}

void createData(const QString& folder)
{
    Database db(ConnectionSpec::embedded(folder));
    for (const auto& dict : {KvelCus::dictionary(), KvelSal::dictionary(), KvelLay::dictionary(), KvelRep::dictionary(),
             KvelDef::dictionary(), KvelUsr::dictionary(), KvelTrk::dictionary()})
        db.createTable(dict);
    addRow(*openTable(db, KvelDef::TableName), {{KvelDef::UpdateTracker, true}});
    addRow(*openTable(db, KvelUsr::TableName), {{KvelUsr::UserName, "ADMIN"}});
    addRow(*openTable(db, KvelCus::TableName), {{KvelCus::Telephone1, "5145550001"}, {KvelCus::StoreNo, 0},
                                                   {KvelCus::Name, "Marie Roy"}, {KvelCus::City, "C0"}});
}

// The child: changes the first client's city to C1, C2, ... and adds and deletes a client each round,
// until it is killed.
int runChild(const QString& folder)
{
    Database db(ConnectionSpec::embedded(folder));
    auto defaults = openTable(db, KvelDef::TableName);
    auto users = openTable(db, KvelUsr::TableName);
    auto tracker = openTable(db, KvelTrk::TableName);
    ClientRights rights;
    rights.add = rights.modify = rights.remove = true;
    ClientFile file({.db = &db, .variant = 1, .rights = rights,
        .tracker = {.defaults = defaults.get(), .users = users.get(), .tracker = tracker.get()}, .userName = "ADMIN"});
    file.open();
    ScriptedDialogAnswerer user;
    const int start = file.editor().text(KvelCus::City).mid(1).toInt();
    for (int round = start + 1;; ++round) {
        file.locateClient(QStringLiteral("5145550001"), 0);
        file.editor().setValue(KvelCus::City, QStringLiteral("C%1").arg(round));
        file.postRecord();
        file.insertRecord();
        file.editor().setValue(KvelCus::Telephone1, QStringLiteral("9%1").arg(round, 9, 10, QLatin1Char('0')));
        file.editor().setValue(KvelCus::Name, QStringLiteral("client %1").arg(round));
        file.postRecord();
        file.deleteRecord();
    }
}

} // namespace

class TstClientKill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedAtRandomMoments();
};

void TstClientKill::killedAtRandomMoments()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Dta"));
    QDir().mkpath(folder);
    createData(folder);
    const QString file = folder + QStringLiteral("/Kvel.db");
    QVERIFY(QFile::exists(file));
    auto rows = [&](const QString& sql) { return DatabaseClients::sqlite(file, sql); };
    int lastCity = 0;
    KilledChildRuns runs;
    for (int run = 0; run < 12; ++run) {
        KilledChild child;
        QVERIFY2(child.forwardErrors().start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), folder}),
            child.told());
        // Even runs are killed at a random moment after the start, however far it got; odd runs once a
        // save of this run is in, however long a loaded machine takes over it.
        if (run % 2 == 1)
            QVERIFY2(child.waitUntil([&] {
                return rows(QStringLiteral("SELECT COUNT(*) FROM \"KvelTrk\" WHERE \"Code\" = 202")).value(0).toInt() > lastCity;
            }), child.told());
        QVERIFY2(child.killAfter(runs.ms(run % 2 == 1 ? 0 : 150, 749)), child.told());
        QCOMPARE(rows(QStringLiteral("PRAGMA integrity_check")), QStringList {"ok"});
        // The client's city is the one its last 202 row tells of (C0 before any).
        const int modified = rows(QStringLiteral("SELECT COUNT(*) FROM \"KvelTrk\" WHERE \"Code\" = 202")).value(0).toInt();
        const QString city = rows(QStringLiteral("SELECT \"City\" FROM \"KvelCus\" WHERE \"Telephone1\" = '5145550001'")).value(0);
        QCOMPARE(city, QStringLiteral("C%1").arg(modified));
        QVERIFY(modified >= lastCity);
        lastCity = modified;
        // Every added client is there with its 201 row, or gone with its 201 and 203 rows.
        const QStringList present = rows(QStringLiteral("SELECT \"Telephone1\" FROM \"KvelCus\" WHERE \"Telephone1\" <> '5145550001'"));
        const QStringList added = rows(QStringLiteral("SELECT \"Reference\" FROM \"KvelTrk\" WHERE \"Code\" = 201 ORDER BY \"TransNo\""));
        const QStringList deleted = rows(QStringLiteral("SELECT \"Reference\" FROM \"KvelTrk\" WHERE \"Code\" = 203 ORDER BY \"TransNo\""));
        for (const QString& t : present)
            QVERIFY2(added.contains(t) && !deleted.contains(t), qPrintable(t));
        for (const QString& t : deleted)
            QVERIFY2(added.contains(t) && !present.contains(t), qPrintable(t));
        for (const QString& t : added)
            QVERIFY2(present.contains(t) != deleted.contains(t), qPrintable(t));
        // A killed round leaves at most its own client; the next rounds never touch it.
        QVERIFY(present.size() <= run + 1);
    }
    QVERIFY2(lastCity > 0, "the child saved nothing before it was killed");
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        SaveConfirmed = AutoPosting = false;
        return runChild(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TstClientKill test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_clientkill.moc"
