// Layaway changes in processes of their own: a workstation cancelling, activating and deleting layaways
// killed at random moments leaves whole layaways and books that hold (and, on SQLite, a sound file);
// two workstations at once, one paying layaways off while the other cancels them, keep the books. The
// test executable is its own child: with KVEL_LAYAWAY_CHILD set it works instead of testing.
#include "Exceptions.h"
#include "KilledChildRuns.h"
#include "LayawayFile.h"
#include "ProgramSettings.h"
#include "SalePostingSupport.h"
#include "SaleTestBase.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"

#include <QProcess>
#include <QTest>
#include <QThread>

namespace {

QString q(const QString& name)
{
    return SqlDialect::quote(name);
}

const QString Phone = QStringLiteral("5550001");

// A new layaway of 2 A and 1 B for 30 + 1.50, 10 paid down.
void newLayaway(SaleShop& shop, int controlNo)
{
    shop.addLayaway(controlNo, Phone, QStringLiteral("30"), QStringLiteral("1.50"));
    shop.sell({.kind = SaleKind::NewLayaway, .telephone = Phone, .controlNo = QString::number(controlNo),
        .lines = {{.code = QStringLiteral("A"), .qty = 2}, {.code = QStringLiteral("B"), .qty = 1}},
        .subTotal = QStringLiteral("30"), .gst = QStringLiteral("1.50"), .deposit = QStringLiteral("10")});
}

// Runs a step again while another workstation holds the database.
template<typename Step>
bool retried(Step step)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        try {
            step();
            return true;
        } catch (const ERecordInUse&) {
            QThread::msleep(20);
        }
    }
    return false;
}

// The children:
//  "cycle": new layaways from the number given on, each cancelled, activated, cancelled again or
//           deleted by turns, forever;
//  "cancel": layaways 1..n cancelled;  "pay": layaways 1..n paid off with a last payment.
int runChild()
{
    ProgramVariant = 1;
    SaleShop shop;
    const QString folder = qEnvironmentVariable("KVEL_LAYAWAY_CHILD_DIR");
    shop.attach(folder.isEmpty() ? shop.fixture.spec() : ConnectionSpec::embedded(folder));
    const QString mode = qEnvironmentVariable("KVEL_LAYAWAY_CHILD");
    const int number = qEnvironmentVariableIntValue("KVEL_LAYAWAY_CHILD_N");
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    LayawayFile file(LayawayFileSetup {.data = shop.data.get(), .variant = 1, .rights = ReadLayawayRights(*shop.data->UsrFile)});
    file.open();
    QTextStream out(stdout);
    auto change = [&](int controlNo, bool removing) {
        file.refreshData();
        if (!file.LocateLayaway(controlNo, 0, true))
            return LayawayChange::Unchanged;
        user.press('Y');
        return removing ? file.DeleteLayaway() : file.CancelActivateLayaway();
    };
    if (mode == QLatin1String("cycle")) {
        for (int n = number;; ++n) {
            if (!retried([&] { newLayaway(shop, n); }))
                return 3;
            for (int step = 0; step <= n % 4; ++step)
                if (change(n, step == 3) == LayawayChange::Failed)
                    return 1;
            out << "layaway " << n << Qt::endl;
        }
    }
    for (int n = 1; n <= number; ++n) {
        if (mode == QLatin1String("cancel")) {
            const LayawayChange c = change(n, false);
            if (c == LayawayChange::Failed)
                return 1;
            out << (c == LayawayChange::Done ? "cancelled " : "left ") << n << Qt::endl;
        } else {
            const bool paid = retried([&] {
                shop.sell({.kind = SaleKind::LayawayPayment, .telephone = Phone, .controlNo = QString::number(n),
                    .deposit = QStringLiteral("21.50")});
            });
            if (!paid)
                return 3;
            out << "paid " << n << Qt::endl;
        }
    }
    return 0;
}

} // namespace

class TstLayawayChild : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void killedWorkstationKeepsTheBooks();
    void payingOffWhileCancelling();

private:
    QProcess* child(const QString& mode, int number);
    void checkAll() const;

    SaleShop m_shop;
    std::vector<std::unique_ptr<QProcess>> m_children;
};

void TstLayawayChild::init()
{
    KVEL_FRESH_DATABASE(m_shop.fixture);
    ProgramVariant = 1;
    m_shop.setUp();
    m_shop.setRight(KvelUsr::LayDelete, true);
    m_shop.setRight(KvelUsr::LayCancel, true);
    m_shop.addItem(QStringLiteral("A"), QStringLiteral("500@2"));
    m_shop.addItem(QStringLiteral("B"), QStringLiteral("50@1"));
    m_shop.addClient(Phone);
}

void TstLayawayChild::cleanup()
{
    for (auto& p : m_children) {
        p->kill();
        p->waitForFinished();
    }
    m_children.clear();
    m_shop.tearDown();
}

QProcess* TstLayawayChild::child(const QString& mode, int number)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KVEL_LAYAWAY_CHILD"), mode);
    env.insert(QStringLiteral("KVEL_LAYAWAY_CHILD_N"), QString::number(number));
    if (DbTest::Engine == DatabaseEngine::SQLite)
        env.insert(QStringLiteral("KVEL_LAYAWAY_CHILD_DIR"), m_shop.fixture.dataFolder());
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(), {});
    m_children.push_back(std::move(p));
    return m_children.back().get();
}

// The file sound (SQLite), the sale posting's checker, and no line without its layaway.
void TstLayawayChild::checkAll() const
{
    if (DbTest::Engine == DatabaseEngine::SQLite)
        QCOMPARE(m_shop.rows(QStringLiteral("PRAGMA integrity_check")), QStringList {QStringLiteral("ok")});
    m_shop.checkBooks();
    const QStringList loose = m_shop.rows(
        QStringLiteral("SELECT d.%1 FROM %2 d WHERE NOT EXISTS (SELECT 1 FROM %3 l WHERE l.%1 = d.%1 AND l.%4 = d.%4)")
            .arg(q(KvelLyd::ControlNo), DbTest::from(KvelLyd::TableName), DbTest::from(KvelLay::TableName), q(KvelLyd::StoreNo)));
    QVERIFY2(loose.isEmpty(), qPrintable(QStringLiteral("lines without their layaway: ") + loose.join(u',')));
}

void TstLayawayChild::killedWorkstationKeepsTheBooks()
{
    KilledChildRuns runs;
    const QString changes = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IN (803, 804)")
                                .arg(DbTest::from(KvelTrk::TableName), q(KvelTrk::Code));
    for (int run = 0; run < 8; ++run) {
        const double before = m_shop.number(changes);
        KilledChild p;
        QMap<QString, QString> env {{QStringLiteral("KVEL_LAYAWAY_CHILD"), QStringLiteral("cycle")},
            {QStringLiteral("KVEL_LAYAWAY_CHILD_N"), QString::number(1000 * (run + 1))}};
        if (DbTest::Engine == DatabaseEngine::SQLite)
            env.insert(QStringLiteral("KVEL_LAYAWAY_CHILD_DIR"), m_shop.fixture.dataFolder());
        p.setEnvironment(env).forwardErrors();
        QVERIFY2(p.start(QCoreApplication::applicationFilePath()), p.told());
        // Killed once its first change is in, at a random moment of the changes that follow.
        QVERIFY2(p.waitUntil([&] { return m_shop.number(changes) != before; }), p.told());
        QVERIFY2(p.killAfter(runs.ms(0, 599)), p.told());
        checkAll();
    }
    QVERIFY(m_shop.number(changes) > 8);
}

void TstLayawayChild::payingOffWhileCancelling()
{
    constexpr int Layaways = 12;
    for (int n = 1; n <= Layaways; ++n)
        newLayaway(m_shop, n);
    QProcess* paying = child(QStringLiteral("pay"), Layaways);
    QProcess* cancelling = child(QStringLiteral("cancel"), Layaways);
    for (QProcess* p : {paying, cancelling}) {
        QVERIFY(p->waitForFinished(600000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
    const QString output = QString::fromUtf8(paying->readAllStandardOutput() + cancelling->readAllStandardOutput());
    QCOMPARE(output.count(QLatin1String("paid ")), Layaways);
    QCOMPARE(output.count(QLatin1String("cancelled ")) + output.count(QLatin1String("left ")), Layaways);
    // A layaway paid off before its cancel came stays whole; one cancelled first gave its goods back once.
    const double held = m_shop.itemValue(QStringLiteral("A"), KvelItm::QtyLayAway).toDouble();
    const double cancelled = output.count(QLatin1String("cancelled "));
    QCOMPARE(held, 2.0 * (Layaways - cancelled));
    checkAll();
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("KVEL_LAYAWAY_CHILD"))
        return runChild();
    TstLayawayChild test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_layawaychild.moc"
