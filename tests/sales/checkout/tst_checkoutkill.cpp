// A till killed at random moments while it posts and revises sales: on both engines every sale is whole
// (its header with its line, or a revised header blanked with no line, or nothing), the stock agrees
// with the lines, no two sales share a day's number, and SQLite's file passes its integrity check. The
// test executable is its own child: with KVEL_CHECKOUT_CHILD set it posts instead of testing.
#include "DbTestFixture.h"
#include "DialogSeam.h"
#include "KilledChildRuns.h"
#include "ProgramSettings.h"
#include "SaleCheckout.h"
#include "SaleModel.h"
#include "SaleModes.h"
#include "Schema.h"
#include "TData.h"

#include <QProcess>
#include <QtTest>

namespace {

QString q(const char* name)
{
    return SqlDialect::quote(QString::fromLatin1(name));
}

// Yes to every question, the first button to anything else.
class YesAnswerer : public DialogAnswerer {
public:
    DialogReply answer(const DialogRequest& request) override
    {
        const int yes = request.buttonFor(QLatin1Char('Y'));
        return DialogReply::pressed(yes > 0 ? yes : 1);
    }
};

void openTables(TData& data)
{
    for (Table* t : { data.CmpFile, data.DefFile, data.UsrFile, data.ItmFile, data.IcTrn, data.CusFile, data.LayFile,
             data.LydFile, data.CdtFile, data.RepFile, data.SalFile, data.SldFile, data.VYRTrk })
        t->open();
    data.CmpFile->first();
    data.DefFile->first();
    data.UsrFile->first();
}

std::unique_ptr<SaleModel> newSale(TData& data)
{
    SaleSettings s;
    s.taxes = { .fedTaxRate = 5, .provTaxRate = 0, .gstPstTaxable = false };
    s.userName = QStringLiteral("Administrator");
    auto sale = std::make_unique<SaleModel>(*data.dbTmp, *data.dbKvel, s, [](const SaleMessage&) { return QChar(u'Y'); });
    sale->StartNewSale();
    sale->SalesPerson = QStringLiteral("Administrator");
    return sale;
}

void enter(SaleModel& sale, double quantity)
{
    int i = int(sale.lines().size()) - 1;
    if (i < 0 || !sale.lines().at(i).code.isEmpty())
        i = sale.DetFileNewRecord();
    sale.DetFileCodeChange(i, QStringLiteral("PIN"));
    sale.DetFileQuantityChange(i, quantity);
    sale.DetFileBeforePost(i);
}

std::unique_ptr<SaleCheckout> checkout(SaleModel& sale, TData& data, SaleCheckoutHooks hooks = {})
{
    SaleCheckoutSettings settings;
    settings.print.receiptPrinter = QStringLiteral("/dev/null");
    settings.userName = QStringLiteral("Administrator");
    hooks.saleLogin = [] { return 1; };
    return std::make_unique<SaleCheckout>(sale, data, settings, hooks);
}

// The child: sales of two pins to one client, every third one revised to one pin and posted again.
int runChild()
{
    ProgramVariant = 3;
    YesAnswerer yes;
    ScopedDialogAnswerer scope(&yes);
    DbTest::Fixture fixture;
    TData data;
    const QString folder = qEnvironmentVariable("KVEL_CHECKOUT_CHILD_DIR");
    data.connect(folder.isEmpty() ? fixture.spec() : ConnectionSpec::embedded(folder));
    openTables(data);
    auto sale = newSale(data);
    auto till = checkout(*sale, data);
    QTextStream out(stdout);
    // With a count: that many sales, no revision; a posting that found the other till busy is posted
    // again from the sale as entered.
    const int count = qEnvironmentVariableIntValue("KVEL_CHECKOUT_CHILD_COUNT");
    bool entered = false;
    for (int i = 1, posted = 0;; ++i) {
        if (!entered) {
            enter(*sale, 2);
            sale->TelephoneChange(QStringLiteral("5550001"));
            entered = true;
        }
        if (!till->BtnPostClick())
            continue;
        entered = false;
        out << "posted" << Qt::endl;
        if (count > 0) {
            if (++posted == count)
                return 0;
            continue;
        }
        if (i % 3 != 0)
            continue;
        data.SalFile->last();
        const PostedSaleHeader shown = ReadPostedSale(*data.SalFile);
        std::unique_ptr<SaleModel> revised;
        std::unique_ptr<SaleCheckout> revisedTill;
        SaleCheckoutHooks hooks;
        hooks.newRevisionWindow = [&](const PostedSaleHeader&) -> SaleCheckout* {
            revised = newSale(data);
            enter(*revised, 1);
            revised->TelephoneChange(QStringLiteral("5550001"));
            revisedTill = checkout(*revised, data);
            return revisedTill.get();
        };
        auto view = checkout(*newSale(data), data, hooks);
        if (view->BtnEditClick(shown) && revisedTill->BtnPostClick())
            out << "revised" << Qt::endl;
    }
}

} // namespace

class TstCheckoutKill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedTillLeavesWholeSales();
    void twoTillsNeverShareADayNumber();

private:
    void makeShop();
    QStringList rows(const QString& sql) const { return m_fixture.client(sql); }
    void checkBooks() const;

    DbTest::Fixture m_fixture;
};

void TstCheckoutKill::checkBooks() const
{
    const QString sal = DbTest::from(KvelSal::TableName), sld = DbTest::from(KvelSld::TableName);
    // A live sale holds its one line; a reversed one waiting for its new posting has none.
    const QStringList broken = rows(QStringLiteral("SELECT s.%1 FROM %2 s WHERE (SELECT COUNT(*) FROM %3 d WHERE d.%4 = s.%1) <> "
                                                   "CASE WHEN s.%5 IS NULL THEN 0 ELSE 1 END")
                                        .arg(q(KvelSal::ReceiptNo), sal, sld, q(KvelSld::ReceiptNo), q(KvelSal::TransType)));
    QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("sales not whole: ") + broken.join(u',')));
    // The stock moved by exactly the lines on file.
    const QStringList stock = rows(QStringLiteral("SELECT i.%1 + COALESCE((SELECT SUM(d.%2) FROM %3 d), 0) FROM %4 i")
                                       .arg(q(KvelItm::QtyOnHand), q(KvelSld::Quantity), sld, DbTest::from(KvelItm::TableName)));
    QCOMPARE(stock.value(0).toDouble(), 1000.0);
    // The day's numbers are never shared (a reversed header waiting for its new posting has none).
    QCOMPARE(rows(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL GROUP BY %1 HAVING COUNT(*) > 1").arg(q(KvelSal::DayReceiptNo), sal)), QStringList());
    // One client, made once.
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(DbTest::from(KvelCus::TableName))).value(0).toInt(), 1);
    if (DbTest::Engine == DatabaseEngine::SQLite)
        QCOMPARE(rows(QStringLiteral("PRAGMA integrity_check")), QStringList { QStringLiteral("ok") });
}

void TstCheckoutKill::makeShop()
{
    {
        auto db = m_fixture.open();
        for (const TnxcgTableInfo& info : TableInfo)
            db->createTable(info.build(), QString::fromLatin1(info.tableName.data(), qsizetype(info.tableName.size())));
        TData data;
        data.connect(m_fixture.spec());
        openTables(data);
        data.CmpFile->append();
        data.CmpFile->setValue(KvelCmp::CompanyName, QStringLiteral("TEST SHOP"));
        data.CmpFile->setValue(KvelCmp::FedTaxRate, 5.0);
        data.CmpFile->post();
        data.DefFile->append();
        data.DefFile->setValue(KvelDef::UpdateTracker, true);
        data.DefFile->post();
        data.UsrFile->append();
        data.UsrFile->setValue(KvelUsr::UserName, QStringLiteral("Administrator"));
        data.UsrFile->setValue(KvelUsr::ItmModify, true);
        data.UsrFile->post();
        Table& items = *data.ItmFile;
        items.append();
        items.setValue(KvelItm::Code, QStringLiteral("PIN"));
        items.setValue(KvelItm::StoreNo, 0);
        items.setValue(KvelItm::Description1, QStringLiteral("PIN"));
        items.setValue(KvelItm::Active, true);
        items.setValue(KvelItm::GSTTaxable, true);
        items.setValue(KvelItm::MaxDiscount, 100);
        items.setValue(KvelItm::RegularPrice, QVariant::fromValue(*Currency::parse(QStringLiteral("12.50"))));
        items.setValue(KvelItm::LastQty(1), 1000.0);
        items.setValue(KvelItm::LastPurQty(1), 1000.0);
        items.setValue(KvelItm::LastCost(1), QVariant::fromValue(*Currency::parse(QStringLiteral("4"))));
        items.setValue(KvelItm::QtyOnHand, 1000.0);
        items.post();
    }
}

void TstCheckoutKill::twoTillsNeverShareADayNumber()
{
    KVEL_FRESH_DATABASE(m_fixture);
    makeShop();
    constexpr int Sales = 10;
    std::vector<std::unique_ptr<QProcess>> tills;
    for (int k = 0; k < 2; ++k) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KVEL_CHECKOUT_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("KVEL_CHECKOUT_CHILD_COUNT"), QString::number(Sales));
        if (DbTest::Engine == DatabaseEngine::SQLite)
            env.insert(QStringLiteral("KVEL_CHECKOUT_CHILD_DIR"), m_fixture.dataFolder());
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), {});
        tills.push_back(std::move(p));
    }
    for (auto& p : tills) {
        QVERIFY(p->waitForFinished(600000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
    const QString sal = DbTest::from(KvelSal::TableName);
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(DISTINCT %1), MIN(%1), MAX(%1) FROM %2").arg(QStringLiteral("CAST(%1 AS INTEGER)").arg(q(KvelSal::DayReceiptNo)), sal)),
        QStringList { QStringLiteral("%1|1|%1").arg(2 * Sales) });
    checkBooks();
}

void TstCheckoutKill::killedTillLeavesWholeSales()
{
    KVEL_FRESH_DATABASE(m_fixture);
    makeShop();
    const QString countSales = QStringLiteral("SELECT COUNT(*) FROM %1").arg(DbTest::from(KvelSal::TableName));
    KilledChildRuns runs;
    QByteArray output;
    for (int run = 0; run < 8; ++run) {
        const int before = rows(countSales).value(0).toInt();
        KilledChild p;
        QMap<QString, QString> env {{QStringLiteral("KVEL_CHECKOUT_CHILD"), QStringLiteral("1")}};
        if (DbTest::Engine == DatabaseEngine::SQLite)
            env.insert(QStringLiteral("KVEL_CHECKOUT_CHILD_DIR"), m_fixture.dataFolder());
        p.setEnvironment(env).forwardErrors();
        QVERIFY2(p.start(QCoreApplication::applicationFilePath()), p.told());
        // Killed once its first sale is in, however long a loaded machine takes, at a random moment after;
        // odd runs once its first revision is in, so that the runs get as far as revising on a slow machine.
        QVERIFY2(p.waitUntil([&] { return rows(countSales).value(0).toInt() != before; }), p.told());
        if (run % 2 == 1)
            QVERIFY2(p.waitForOutput("revised\n"), p.told());
        QVERIFY2(p.killAfter(runs.ms(0, 599)), p.told());
        output += p.said();
        checkBooks();
        if (QTest::currentTestFailed())
            return;
    }
    // The children got as far as revising.
    QVERIFY2(output.contains("revised"), output.constData());
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("KVEL_CHECKOUT_CHILD"))
        return runChild();
    TstCheckoutKill test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_checkoutkill.moc"
