// The registry of the till's windows: each opener given back is the one registered, kinds of sale
// action do not stand in for one another, clearing forgets them, and an unregistered window is told as
// "Module Not Available." through the dialog seam.
#include "SaleWindowLinks.h"
#include "ScriptedDialogAnswerer.h"

#include <QtTest>

// Registers small lambdas that count or record their calls, fetches them back through the matching
// getters and calls them, so the pairing of the two and the order of the arguments are both
// checked. The registry is shared by the tests and outlives each of them, so every test starts by
// having it cleared. An opener nobody registered comes back as a value that tests false.
class TstSaleLinks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. Some lambdas capture a test's
    // locals by reference, so they must be gone before the next test could fetch them.
    void init() { ClearSaleWindowLinks(); }
    void nothingRegisteredAtFirst();
    void registeredOpenersAreCalled();
    void saleActionsByKind_data();
    void saleActionsByKind();
    void clearForgets();
    void moduleNotAvailable();
};

void TstSaleLinks::nothingRegisteredAtFirst()
{
    QVERIFY(!PostedSaleWindow());
    QVERIFY(!RepairSaleWindow());
    QVERIFY(!ClientWindow());
    QVERIFY(!LayawayFileWindow());
    QVERIFY(!RepairWindow());
    for (auto kind : {SaleActionKind::Post, SaleActionKind::PrintReceipt, SaleActionKind::Revise,
             SaleActionKind::OpenDrawer})
        QVERIFY(!SaleActionFor(kind));
}

void TstSaleLinks::registeredOpenersAreCalled()
{
    QStringList calls;
    // Answers true for receipt 12 alone, so the calls with 12 and 13 below show that the opener's
    // own result reaches the caller.
    RegisterPostedSaleOpener([&](const QString& receiptNo, int storeNo) {
        calls << QStringLiteral("sale %1/%2").arg(receiptNo).arg(storeNo);
        return receiptNo == QLatin1String("12");
    });
    RegisterRepairSaleStarter([&](QWidget*, const QString& repairNo) {
        calls << QStringLiteral("repair sale %1").arg(repairNo);
        return false;
    });
    RegisterClientOpener([&](QWidget*, const QString& telephone, int storeNo) {
        calls << QStringLiteral("client %1/%2").arg(telephone).arg(storeNo);
    });
    RegisterLayawayOpener([&](QWidget*, qint64 controlNo, int storeNo) {
        calls << QStringLiteral("layaway %1/%2").arg(controlNo).arg(storeNo);
    });
    RegisterRepairOpener([&](QWidget*, const QString& repairNo, int storeNo) {
        calls << QStringLiteral("repair %1/%2").arg(repairNo).arg(storeNo);
    });

    QVERIFY(PostedSaleWindow()(QStringLiteral("12"), 3));
    QVERIFY(!PostedSaleWindow()(QStringLiteral("13"), 0));
    QVERIFY(!RepairSaleWindow()(nullptr, QStringLiteral("R7")));
    ClientWindow()(nullptr, QStringLiteral("5145550000"), 2);
    // 4000000001 is above the signed 32-bit limit of 2147483647, so a control number narrowed to
    // int on its way would show up in the recorded text.
    LayawayFileWindow()(nullptr, 4000000001LL, 2);
    RepairWindow()(nullptr, QStringLiteral("R7"), 1);
    QCOMPARE(calls,
        QStringList({"sale 12/3", "sale 13/0", "repair sale R7", "client 5145550000/2", "layaway 4000000001/2",
            "repair R7/1"}));
}

void TstSaleLinks::saleActionsByKind_data()
{
    QTest::addColumn<SaleActionKind>("kind");
    QTest::newRow("post") << SaleActionKind::Post;
    QTest::newRow("print receipt") << SaleActionKind::PrintReceipt;
    QTest::newRow("revise") << SaleActionKind::Revise;
    QTest::newRow("open drawer") << SaleActionKind::OpenDrawer;
}

void TstSaleLinks::saleActionsByKind()
{
    QFETCH(SaleActionKind, kind);
    int called = 0;
    RegisterSaleAction(kind, [&](QWidget*) { ++called; });
    // init() has cleared the registry, so just this row's kind may be set. In the "revise" row,
    // Revise must test true and the three others false.
    for (auto other : {SaleActionKind::Post, SaleActionKind::PrintReceipt, SaleActionKind::Revise,
             SaleActionKind::OpenDrawer})
        QCOMPARE(bool(SaleActionFor(other)), other == kind);
    SaleActionFor(kind)(nullptr);
    QCOMPARE(called, 1);
}

void TstSaleLinks::clearForgets()
{
    RegisterPostedSaleOpener([](const QString&, int) { return true; });
    RegisterSaleAction(SaleActionKind::Revise, [](QWidget*) {});
    RegisterClientOpener([](QWidget*, const QString&, int) {});
    ClearSaleWindowLinks();
    QVERIFY(!PostedSaleWindow());
    QVERIFY(!SaleActionFor(SaleActionKind::Revise));
    QVERIFY(!ClientWindow());
}

void TstSaleLinks::moduleNotAvailable()
{
    // The answerer has to exist before ModuleNotAvailable() is called, so that the request ends up
    // in its list.
    ScriptedDialogAnswerer answers;
    answers.setAcknowledgeMessages(true);
    ModuleNotAvailable();
    QCOMPARE(answers.requests().size(), 1);
    QCOMPARE(answers.requests().first().text, QStringLiteral("Module Not Available."));
    QCOMPARE(answers.requests().first().dlgType, QStringLiteral("I"));
    QCOMPARE(answers.requests().first().buttons, QStringList({"Ok"}));
    QCOMPARE(answers.unexpected(), 0);
}

QTEST_GUILESS_MAIN(TstSaleLinks)
#include "tst_salelinks.moc"
