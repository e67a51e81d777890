// tools/seed-sales.sh on a fresh folder: the shop it promises, read back with sqlite3, the money checked
// with Python's decimal module; a second run on the same folder changes nothing.
#include "DatabaseClients.h"
#include "TestTools.h"

#include <QTemporaryDir>
#include <QtTest>

// Seeds a shop once by running the script, then checks the resulting database through queries that
// change nothing. initTestCase keeps the database path in m_file, and the other tests read through
// sql(), so they all depend on it having succeeded. rows_data supplies the query and expected rows
// for each run of rows(), while moneyAddsUp passes the stored amounts to Python for separate
// arithmetic. secondRunChangesNothing calls seed() again with the same folder.
class TstSeedSales : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void rows_data();
    void rows();
    void moneyAddsUp();
    void integrity();
    void secondRunChangesNothing();

private:
    QStringList sql(const QString& query) const { return DatabaseClients::sqlite(m_file, query); }
    TestTools::ToolRun seed() const;

    QTemporaryDir m_dir;
    QString m_file;
    QByteArray m_out;
};

TestTools::ToolRun TstSeedSales::seed() const
{
    // The script inherits the whole environment, with the build folder added so that it can find
    // the programs under test.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KVEL_BUILD_DIR"), TestTools::binaryPath());
    // The path is the same at each call, which is what makes the second run meet the first one's
    // shop.
    return TestTools::run(TestTools::sourcePath("/tools/seed-sales.sh"), { m_dir.path() + QStringLiteral("/shop") },
        {}, env);
}

void TstSeedSales::initTestCase()
{
    // sql() runs sqlite3 in nearly every test, and moneyAddsUp needs python3.
    KVEL_SKIP_WITHOUT_TOOL("sqlite3");
    KVEL_SKIP_WITHOUT_TOOL("python3");
    QVERIFY(m_dir.isValid());
    const TestTools::ToolRun r = seed();
    QVERIFY2(r.ok, qPrintable(r.failure));
    m_out = r.out;
    m_file = m_dir.path() + QStringLiteral("/shop/Dta/Kvel.db");
    QVERIFY(QFile::exists(m_file));
    QVERIFY2(m_out.contains("Clerk: CLERK  password: clerk48"), m_out.constData());
}

void TstSeedSales::rows_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    // Each call adds one named case, so a failure is reported under that name.
    auto row = [](const char* name, const char* query, QStringList expected) {
        QTest::newRow(name) << QString::fromLatin1(query) << expected;
    };
    // The clerk's stored password is scrambled, and unscrambles (the same routine) to the printed one.
    row("clerk", "SELECT UserName, OpenDrawer, ItmFile, ItmAdd, Password <> 'clerk48' FROM KvelUsr WHERE UserName = 'CLERK'",
        { "CLERK|1|1|0|1" });
    row("administrator", "SELECT count(*) FROM KvelUsr WHERE UserName = 'Administrator'", { "1" });
    // Sold one, took one back, one on layaway.
    row("items", "SELECT Code, QtyOnHand, COALESCE(QtyLayAway, 0) FROM KvelItm ORDER BY Code",
        { "RING100|10.0|1.0", "WATCH200|5.0|0" });
    row("client once", "SELECT count(*), Name FROM KvelCus WHERE Telephone1 = '5145550100'", { "1|MARIE TREMBLAY" });
    row("client in the shop's language", "SELECT c.Language, d.CusLanguage FROM KvelCus c, KvelDef d WHERE c.Telephone1 = '5145550100'", { "1|1" });
    // Empty values leave adjacent separators: in "1|1|0||||1" the control, credit note and repair
    // numbers are all empty. The last column is 1 when the sale is dated today in local time.
    row("sales", "SELECT ReceiptNo, CAST(DayReceiptNo AS INTEGER), TransType, ControlNo, CreditNoteGiven, RepairNo, date(Date) = date('now', 'localtime') "
                 "FROM KvelSal ORDER BY ReceiptNo",
        { "1|1|0||||1", "2|2|0||1||1", "3|3|1|1|||1", "4|4|2|1|||1", "5|5|0|||2|1" });
    row("sale lines", "SELECT CAST(ReceiptNo AS INTEGER), ItemCode, Quantity, Price FROM KvelSld ORDER BY ReceiptNo",
        { "1|RING100|1.0|1000000", "2|RING100|-1.0|1000000" });
    // Amounts are stored times 10000, so 1149800 is 114.98, the total of the return posted as
    // receipt 2.
    row("credit note", "SELECT CreditNo, CdtAmtGiven, CreditReceived, ReceiptNo FROM KvelCdt", { "1|1149800|0|2.0" });
    // Deposits of 20.00 and 30.00, made by receipts 3 and 4, whose sales carry control number 1 in
    // the case above.
    row("layaway", "SELECT ControlNo, Deposit1, Deposit2, TransNo1, TransNo2, Completed FROM KvelLay",
        { "1|200000|300000|3.0|4.0|0" });
    row("layaway lines", "SELECT ControlNo, ItemCode, Quantity, Completed FROM KvelLyd", { "1|RING100|1.0|0" });
    // Repair 2 names receipt 5, and sale 5 names repair 2, so the link is checked from both ends.
    row("repairs", "SELECT RepairNo, Completed, COALESCE(ReceiptNo, 0) FROM KvelRep ORDER BY RepairNo",
        { "1|0|0", "2|1|5.0" });
    row("tracker", "SELECT Code, count(*) FROM KvelTrk WHERE Code IN (501, 705, 801, 802) GROUP BY Code ORDER BY Code",
        { "501|5", "705|1", "801|1", "802|2" });
}

void TstSeedSales::rows()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    QCOMPARE(sql(query), expected);
}

void TstSeedSales::moneyAddsUp()
{
    // Each layaway deposit's parts add up to the deposit; the layaway transactions' Deposit is the running
    // sum and Balance what is left of the order's total; every plain sale's amounts add to what it owes.
    const QStringList rows = sql(QStringLiteral(
        "SELECT TransType, SubTotal, TotalGST, TotalPST, LaySubTotal, LayTotalGST, LayTotalPST, Deposit, Balance, "
        "PayReceived1 FROM KvelSal ORDER BY ReceiptNo"));
    // Decimal keeps the cents exact, and an empty column counts as 0. A failed assert ends Python
    // with an error, which makes r.ok false and puts its message in the failure.
    const TestTools::ToolRun r = TestTools::python(QStringLiteral(R"(
import sys
from decimal import Decimal as D
rows = [l.split('|') for l in sys.stdin.read().split('\n') if l]
m = lambda t: D(t or '0') / 10000
deposits = D(0)
out = []
for r in rows:
    kind = int(r[0])
    sub, gst, pst, lsub, lgst, lpst, dep, bal, paid = map(m, r[1:])
    if kind in (1, 2):
        this = sub + gst + pst
        deposits += this
        assert this == paid, (this, paid)
        assert dep == deposits, (dep, deposits)
        assert bal == lsub + lgst + lpst - deposits, bal
        out.append(str(bal))
    else:
        out.append(str(sub + gst + pst))
print(' '.join(out))
)"),
        {}, rows.join(QLatin1Char('\n')).toUtf8());
    QVERIFY2(r.ok, qPrintable(r.failure));
    // Receipts 1 and 2 cancel out at 114.98. The layaway then shows its balances: 114.98 - 20.00 =
    // 94.98, and less another 30.00, 64.98. The last figure is the repair sale.
    QCOMPARE(QString::fromUtf8(r.out).trimmed(), QStringLiteral("114.98 -114.98 94.98 64.98 51.74"));
}

void TstSeedSales::integrity()
{
    QCOMPARE(sql(QStringLiteral("PRAGMA integrity_check")), QStringList { QStringLiteral("ok") });
}

void TstSeedSales::secondRunChangesNothing()
{
    // UNION ALL keeps both counts as separate rows even when they are equal.
    const QStringList before = sql(QStringLiteral("SELECT count(*) FROM KvelSal UNION ALL SELECT count(*) FROM KvelCus"));
    const TestTools::ToolRun r = seed();
    // The script has to refuse with a failing exit, not merely leave the data alone.
    QVERIFY(!r.ok);
    QVERIFY2(r.err.contains("already holds sales"), r.err.constData());
    QCOMPARE(sql(QStringLiteral("SELECT count(*) FROM KvelSal UNION ALL SELECT count(*) FROM KvelCus")), before);
}

// No window is needed, so the test runs on a core application without a display.
QTEST_GUILESS_MAIN(TstSeedSales)
#include "tst_seedsales.moc"
