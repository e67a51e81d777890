// Two workstations posting to one record: two processes each add 1 to the same item's quantity many
// times, each time inside a transaction; no increment may be lost. The same executable is the
// workstation when started with "--workstation <table> <count>".
#include "TableFixture.h"

#include <QProcess>

namespace {

// Per process, so two stations starting from 0 must end at 2 * 150 = 300.
constexpr int Increments = 150;

TableDictionary counterDict()
{
    TableDictionary d;
    d.tableName = QStringLiteral("Counter");
    d.fields = {{.name = "Code", .type = FieldType::ShortString, .size = 10, .required = true},
                {.name = "Qty", .type = FieldType::Int32, .size = 10}};
    d.indexes = {{.name = "By Code", .unique = true, .keys = {{.field = "Code"}}}};
    return d;
}

// The result becomes the process's exit code: 0 when every increment was committed, 2 when the row
// is not found; main returns 1 for an exception.
int workstation(const QString& tableName, int count)
{
    Database db(postgresSpec());
    auto t = OpenTable(db, tableName, QStringLiteral("By Code"), true);
    for (int i = 0; i < count; ++i) {
        db.startTransaction();
        if (!t->findKey({QStringLiteral("ITEM")}))
            return 2;
        t->edit();
        // The sum uses the quantity read inside this transaction. Were both processes to read 41
        // here, both would write 42 and one increment would be lost.
        t->setValue(QStringLiteral("Qty"), t->value(QStringLiteral("Qty")).toLongLong() + 1);
        t->post();
        db.commit();
    }
    return 0;
}

}  // namespace

class TstTablePgLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoWorkstationsLoseNoUpdate();
};

void TstTablePgLock::twoWorkstationsLoseNoUpdate()
{
    KVEL_REQUIRE_CLUSTER();
    TestDatabase tdb(Backend::Postgres);
    const QString name = tdb.create(counterDict());
    auto t = tdb.open(name, "By Code");
    // The row has to exist before a station starts, or its first findKey fails.
    t->append();
    t->setValue("Code", "ITEM");
    t->setValue("Qty", 0);
    t->post();

    QList<QProcess*> stations;
    // Both are started before either is waited for, so that their transactions can overlap.
    for (int i = 0; i < 2; ++i) {
        auto* p = new QProcess(this);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--workstation"), name, QString::number(Increments)});
        QVERIFY(p->waitForStarted());
        stations << p;
    }
    for (QProcess* p : stations) {
        QVERIFY(p->waitForFinished(120000));
        // Checked first, since the exit code means nothing after a crash.
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
    // This cursor last held the Qty of 0 it posted itself; the stations wrote through other
    // connections.
    t->refresh();
    QCOMPARE(t->value("Qty").toLongLong(), qint64(2 * Increments));
}

int main(int argc, char** argv)
{
    // Handled before QTest sees the arguments, as it would reject the unknown option.
    if (argc == 4 && QByteArray(argv[1]) == "--workstation") {
        QCoreApplication app(argc, argv);
        try {
            return workstation(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
        } catch (const Exception& e) {
            qWarning("%s", e.what());
            return 1;
        }
    }
    QCoreApplication app(argc, argv);
    TstTablePgLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_table_pglock.moc"
