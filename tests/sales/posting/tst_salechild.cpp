// Sale postings in processes of their own: a child selling and reversing killed at random moments leaves
// every sale whole or absent, and two children selling the same items to one client at once lose no
// update. The test executable is its own child: with KVEL_SALE_CHILD set it posts sales instead of testing.
#include "Exceptions.h"
#include "InvoiceReversal.h"
#include "ProgramSettings.h"
#include "SalePostingSupport.h"
#include "SaleTestBase.h"
#include "Schema.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

namespace {

QString q(const QString& name)
{
    return SqlDialect::quote(name);
}

const QStringList Codes{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};

// The child: `count` sales of one of each item to the client, each third one reversed when asked;
// a sale that finds the database busy is tried again. Prints each receipt posted.
int runChild()
{
    ProgramVariant = 1;
    SaleShop shop;
    const QString folder = qEnvironmentVariable("KVEL_SALE_CHILD_DIR");
    shop.attach(folder.isEmpty() ? shop.fixture.spec() : ConnectionSpec::embedded(folder));
    const int count = qEnvironmentVariableIntValue("KVEL_SALE_CHILD");
    const bool reverse = qEnvironmentVariableIsSet("KVEL_SALE_CHILD_REVERSE");
    QTextStream out(stdout);
    for (int i = 1; i <= count; ++i) {
        SaleDoc doc{.telephone = QStringLiteral("5550001"), .subTotal = QStringLiteral("6")};
        for (const QString& code : Codes)
            doc.lines << SaleLine{.code = code, .qty = 1, .price = QStringLiteral("2")};
        for (int attempt = 0;; ++attempt) {
            try {
                const qint64 receipt = shop.sell(doc);
                out << "posted " << receipt << Qt::endl;
                if (reverse && i % 3 == 0) {
                    shop.reverse(receipt, QStringLiteral("6"));
                    out << "reversed " << receipt << Qt::endl;
                }
                break;
            } catch (const ERecordInUse&) {
                if (attempt > 50)
                    return 3;
            } catch (const std::exception& e) {
                out << "failed " << e.what() << Qt::endl;
                return 1;
            }
        }
    }
    return 0;
}

} // namespace

class TstSaleChild : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void killedChildLeavesWholeSales();
    void twoProcessesSellToOneClient();

private:
    QProcess* child(int count, bool reverse);
    void checkWholeSales() const;

    SaleShop m_shop;
    std::vector<std::unique_ptr<QProcess>> m_children;
};

void TstSaleChild::init()
{
    KVEL_FRESH_DATABASE(m_shop.fixture);
    ProgramVariant = 1;
    m_shop.setUp();
    m_shop.addItem(QStringLiteral("A"), QStringLiteral("500@2"));
    m_shop.addItem(QStringLiteral("B"), QStringLiteral("2@1"));
    m_shop.addItem(QStringLiteral("C"), {}, QStringLiteral("0"), 1);
    m_shop.addClient(QStringLiteral("5550001"));
}

void TstSaleChild::cleanup()
{
    for (auto& p : m_children) {
        p->kill();
        p->waitForFinished();
    }
    m_children.clear();
    m_shop.tearDown();
}

QProcess* TstSaleChild::child(int count, bool reverse)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KVEL_SALE_CHILD"), QString::number(count));
    if (reverse)
        env.insert(QStringLiteral("KVEL_SALE_CHILD_REVERSE"), QStringLiteral("1"));
    if (DbTest::Engine == DatabaseEngine::SQLite)
        env.insert(QStringLiteral("KVEL_SALE_CHILD_DIR"), m_shop.fixture.dataFolder());
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(), {});
    m_children.push_back(std::move(p));
    return m_children.back().get();
}

// Every sale of the children is whole: a header with its three lines, or nothing; a reversed one has
// no lines left and its money blanked.
void TstSaleChild::checkWholeSales() const
{
    const QStringList broken = m_shop.rows(
        QStringLiteral("SELECT s.%1 FROM %2 s WHERE (SELECT COUNT(*) FROM %3 d WHERE d.%4 = s.%1) <> "
                       "CASE WHEN s.%5 IS NULL THEN 0 ELSE 3 END")
            .arg(q(KvelSal::ReceiptNo), DbTest::from(KvelSal::TableName), DbTest::from(KvelSld::TableName), q(KvelSld::ReceiptNo),
                q(KvelSal::TransType)));
    QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("sales not whole: ") + broken.join(u',')));
    m_shop.checkBooks();
}

void TstSaleChild::killedChildLeavesWholeSales()
{
    QRandomGenerator rnd(QRandomGenerator::global()->generate());
    const QString countSales = QStringLiteral("SELECT COUNT(*) FROM %1").arg(DbTest::from(KvelSal::TableName));
    for (int run = 0; run < 6; ++run) {
        const double before = m_shop.number(countSales);
        QProcess* p = child(100000, true);
        QVERIFY(p->waitForStarted());
        // The child is killed while it posts, however long a loaded machine takes to start it: once its
        // first sale is in, at a random moment of the sales that follow.
        QElapsedTimer started;
        started.start();
        while (m_shop.number(countSales) == before && started.elapsed() < 120000)
            QTest::qWait(20);
        QTest::qWait(int(rnd.bounded(400)));
        p->kill();
        QVERIFY(p->waitForFinished());
        QCOMPARE(p->exitStatus(), QProcess::CrashExit);
        checkWholeSales();
    }
    // The children got somewhere before they were killed.
    QVERIFY(m_shop.number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(DbTest::from(KvelSal::TableName))) > 0);
}

void TstSaleChild::twoProcessesSellToOneClient()
{
    constexpr int Sales = 12;
    QProcess* one = child(Sales, false);
    QProcess* two = child(Sales, true);
    for (QProcess* p : {one, two}) {
        QVERIFY(p->waitForFinished(600000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
    const QString output = QString::fromUtf8(one->readAllStandardOutput() + two->readAllStandardOutput());
    QCOMPARE(output.count(QLatin1String("posted ")), 2 * Sales);
    QCOMPARE(output.count(QLatin1String("reversed ")), Sales / 3);
    // One header per receipt, every one of them there.
    QCOMPARE(m_shop.number(QStringLiteral("SELECT COUNT(DISTINCT %1) FROM %2").arg(q(KvelSal::ReceiptNo), DbTest::from(KvelSal::TableName))),
        double(2 * Sales));
    // No update lost: the client holds the live sales, the items what they sold.
    const int live = 2 * Sales - Sales / 3;
    QCOMPARE(m_shop.number(QStringLiteral("SELECT %1 FROM %2").arg(q(KvelCus::TotalInvoice), DbTest::from(KvelCus::TableName))),
        double(live) * 60000.0);
    QCOMPARE(m_shop.itemValue(QStringLiteral("A"), KvelItm::QtyOnHand).toDouble(), 500.0 - live);
    QCOMPARE(m_shop.itemValue(QStringLiteral("C"), KvelItm::TotalQtySold).toDouble(), double(live));
    checkWholeSales();
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("KVEL_SALE_CHILD")) {
        QCoreApplication app(argc, argv);
        return runChild();
    }
    QCoreApplication app(argc, argv);
    TstSaleChild test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_salechild.moc"
