// A seeded random run of a shop's day (the seed is printed, and KVEL_SEED replays one): purchases through
// the engine, sales with returns, services, lines without an item and oversold lines under every stock
// setting, with and without a client, new layaways, payments and pick-ups, credit notes paid and given,
// repairs collected, and reversals of posted sales. The checker holds the books after every step.
#include "Exceptions.h"
#include "InvoiceReversal.h"
#include "Posting.h"
#include "ProgramSettings.h"
#include "SalePostingSupport.h"
#include "SaleTestBase.h"
#include "Schema.h"

#include "dUtils06.h"

#include <QRandomGenerator>
#include <QTest>

// Drives one shop through forty random steps and checks its books after each, whether the step
// went through or was refused. Each step draws an action, builds its document and sends it through
// m_shop or the posting engine. Three local lists carry state between steps: open layaways,
// receipts that can still be reversed, and credit note numbers. They decide which later actions
// are possible and which amounts those must use. A step refused for lack of stock is caught and
// the day goes on.
class TstSaleSequence : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void randomDay();

private:
    SaleShop m_shop;
};

// Qt Test calls this before the test function and cleanup after it. The fresh database has to come
// before setUp, which fills the shop kept in it.
void TstSaleSequence::init()
{
    KVEL_FRESH_DATABASE(m_shop.fixture);
    ProgramVariant = 1;
    m_shop.setUp();
}

void TstSaleSequence::cleanup()
{
    m_shop.tearDown();
}

namespace {

// The test's own record of a layaway, from which it works out later payments. paidCents starts at
// a quarter of totalCents and never goes above it.
struct OpenLayaway {
    int controlNo = 0;
    QString telephone = {};
    qint64 totalCents = 0;
    qint64 paidCents = 0;
};

// Gives the two-decimal text that documents take, with a point in every locale: 1999 becomes
// "19.99" and -5 becomes "-0.05".
QString cents(qint64 c)
{
    return QString::number(double(c) / 100.0, 'f', 2);
}

} // namespace

void TstSaleSequence::randomDay()
{
    const quint32 seed = qEnvironmentVariableIsSet("KVEL_SEED") ? quint32(qEnvironmentVariableIntValue("KVEL_SEED"))
                                                                 : QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    // The choices of the day all come from this one generator, so adding, removing or moving a
    // draw changes what an earlier seed replays.
    QRandomGenerator rnd(seed);
    const QStringList codes{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("S")};
    m_shop.addItem(QStringLiteral("A"), QStringLiteral("5@2 3@1.5"));
    m_shop.addItem(QStringLiteral("B"), QStringLiteral("2@7.25"), QStringLiteral("7.5"));
    m_shop.addItem(QStringLiteral("C"), {}, QStringLiteral("0.3333"));
    m_shop.addItem(QStringLiteral("S"), {}, QStringLiteral("0"), 1);
    // B alone gets the item's own oversell flag, so the same shortage can meet different rules
    // depending on the item.
    m_shop.setItem(QStringLiteral("B"), KvelItm::Oversell, true);
    const QStringList clients{QString(), QStringLiteral("5550001"), QStringLiteral("5550002")};
    m_shop.addClient(clients[1]);
    m_shop.addClient(clients[2]);
    for (int r = 1; r <= 3; ++r)
        m_shop.addRepair(r);
    m_shop.data->VenFile->append();
    m_shop.data->VenFile->setValue(KvelSup::Code, QStringLiteral("SUP"));
    m_shop.data->VenFile->post();

    QList<OpenLayaway> layaways;
    QList<QPair<qint64, QString>> sales; // receipt and order total of the live sales with lines
    QList<int> notes;
    int nextControl = 100;
    int nextNote = 500;
    // Builds 1 to most lines. A pick equal to codes.size() gives a line without an item. One
    // quantity in six is a return of 1 or 2; the others run from 0 to 4.5, so a zero quantity is
    // possible too.
    auto randomLines = [&](int most) {
        QList<SaleLine> lines;
        const int n = 1 + int(rnd.bounded(most));
        for (int i = 0; i < n; ++i) {
            const int pick = int(rnd.bounded(codes.size() + 1));
            const double qty = rnd.bounded(6) == 0 ? -double(1 + rnd.bounded(2)) : double(rnd.bounded(5)) + (rnd.bounded(4) == 0 ? 0.5 : 0);
            lines << SaleLine{.code = pick < codes.size() ? codes[pick] : QString(), .qty = qty,
                .price = cents(100 + rnd.bounded(2000)), .addDiscount = rnd.bounded(3) == 0 ? QStringLiteral("0.37") : QStringLiteral("0")};
        }
        return lines;
    };
    // Adds up the lines in whole cents; raw() is divided by 100 to get there. Two at 3.10 less
    // 0.37 give 620 - 37 = 583. The discount is taken off returns as well, so one returned at that
    // price gives -310 - 37 = -347, and a subtotal can be negative.
    auto subTotalOf = [](const QList<SaleLine>& lines) {
        qint64 c = 0;
        for (const SaleLine& l : lines)
            c += DollarValue(l.qty * money(l.price).toDouble()).raw() / 100 - money(l.addDiscount).raw() / 100;
        return c;
    };

    QMap<QString, int> tally;
    for (int step = 0; step < 40; ++step) {
        // This list is not local to the step, so it is emptied before the next one starts.
        ShortStockItems.clear();
        const int what = int(rnd.bounded(7));
        const QString client = clients[rnd.bounded(clients.size())];
        QString done;
        try {
            if (what == 0) {
                // The bound of 3 leaves out S, the last code, so purchases are made only for A, B
                // and C.
                const QString code = codes[rnd.bounded(3)];
                PostingTransaction(*m_shop.data, [&] {
                    Table& row = *m_shop.data->IcTrn;
                    row.append();
                    row.setValue(KvelItr::Code, code);
                    row.setValue(KvelItr::Date, QDate(2024, 1 + rnd.bounded(12), 3));
                    row.setValue(KvelItr::Quantity, double(1 + rnd.bounded(6)));
                    row.setValue(KvelItr::Price, QVariant::fromValue(money(cents(50 + rnd.bounded(900)))));
                    row.setValue(KvelItr::Type, 1);
                    row.setValue(KvelItr::Supplier, QStringLiteral("SUP"));
                    // PostPurchase is given no row: the purchase reaches it as the record just
                    // filled in IcTrn, inside the same transaction.
                    PostPurchase(true);
                });
                done = QStringLiteral("purchase of ") + code;
            } else if (what <= 2) {
                m_shop.setVerification(int(rnd.bounded(4)));
                m_shop.setRight(KvelUsr::AllowOversell, rnd.bounded(2) == 0);
                SaleDoc doc{.telephone = client, .lines = randomLines(4)};
                const qint64 sub = subTotalOf(doc.lines);
                doc.subTotal = cents(sub);
                // Tax is a twentieth of the subtotal with the fraction of a cent dropped: 1999
                // gives 99. The total kept for a reversal repeats this same division, 1999 + 99 =
                // 20.98, and the two must stay alike.
                doc.gst = cents(sub / 20);
                if (!notes.isEmpty() && rnd.bounded(3) == 0) {
                    // One slot of the three gets a note number while all three get an amount, so
                    // amounts without a note are covered too.
                    doc.creditRec[int(rnd.bounded(3))] = QString::number(notes[rnd.bounded(notes.size())]);
                    for (int k = 0; k < 3; ++k)
                        doc.creditPaid[k] = QStringLiteral("1.25");
                }
                // The new number joins the list after the paying note was chosen, so a sale cannot
                // be paid with the note it gives.
                if (rnd.bounded(3) == 0) {
                    doc.creditGiven = QString::number(++nextNote);
                    doc.changeDue = QStringLiteral("0.40");
                    notes << nextNote;
                }
                if (rnd.bounded(4) == 0)
                    doc.repairNo = QString::number(1 + rnd.bounded(3));
                const qint64 receipt = m_shop.sell(doc);
                sales << qMakePair(receipt, cents(sub + sub / 20));
                done = QStringLiteral("sale %1").arg(receipt);
            } else if (what == 3) {
                const QList<SaleLine> lines = randomLines(3);
                // Returns or discounts can bring the lines to zero or below, so the total is held
                // at 1.00 or more and the deposit is at least 0.25.
                qint64 sub = std::max<qint64>(subTotalOf(lines), 100);
                const OpenLayaway l{.controlNo = ++nextControl, .telephone = client, .totalCents = sub, .paidCents = sub / 4};
                m_shop.addLayaway(l.controlNo, client, cents(sub));
                m_shop.sell({.kind = SaleKind::NewLayaway, .telephone = client, .controlNo = QString::number(l.controlNo),
                    .lines = lines, .subTotal = cents(sub), .deposit = cents(l.paidCents)});
                // Reached only when the sale did not throw, so a refused layaway is never paid or
                // picked up later.
                layaways << l;
                done = QStringLiteral("layaway %1").arg(l.controlNo);
            } else if (what == 4 && !layaways.isEmpty()) {
                OpenLayaway& l = layaways[rnd.bounded(layaways.size())];
                // A payment stops at the balance: with 1001 owed and 250 paid, a draw of 800 pays
                // 751. A layaway already paid up gets a payment of 0.00.
                const qint64 pay = std::min<qint64>(l.totalCents - l.paidCents, 1 + rnd.bounded(800));
                m_shop.sell({.kind = SaleKind::LayawayPayment, .telephone = l.telephone, .controlNo = QString::number(l.controlNo),
                    .deposit = cents(pay)});
                l.paidCents += pay;
                done = QStringLiteral("payment on %1").arg(l.controlNo);
            } else if (what == 5 && !layaways.isEmpty()) {
                // An earlier sale step may have left another stock setting, and the layaway is
                // taken off the list before its pick-up is posted, so the setting is put back to 0
                // first.
                m_shop.setVerification(0);
                const int at = int(rnd.bounded(layaways.size()));
                const OpenLayaway l = layaways.takeAt(at);
                const qint64 receipt = m_shop.sell({.kind = SaleKind::LayawayPickup, .telephone = l.telephone,
                    .controlNo = QString::number(l.controlNo), .lines = m_shop.layawayLines(l.controlNo),
                    .subTotal = cents(l.totalCents), .deposit = cents(l.totalCents - l.paidCents)});
                // No tax is set on the pick-up document, so the layaway total alone is the order
                // total a reversal has to give.
                sales << qMakePair(receipt, cents(l.totalCents));
                done = QStringLiteral("pick-up of %1").arg(l.controlNo);
            } else if (!sales.isEmpty()) {
                // Taking the receipt off the list keeps a sale from being reversed twice.
                const auto [receipt, total] = sales.takeAt(rnd.bounded(sales.size()));
                m_shop.reverse(receipt, total);
                done = QStringLiteral("reversal of %1").arg(receipt);
            }
        } catch (const Exception& e) {
            // Only the stock rules may refuse a step of this day.
            QVERIFY2(e.message().endsWith(QLatin1String(" - Not enough quantity in stock.")), qPrintable(e.message()));
            done = e.message();
        }
        ++tally[done.section(QLatin1Char(' '), 0, 0)];
        m_shop.checkBooks();
        // A failed check inside checkBooks returns only from that function, so the failure is
        // looked up here to stop the day at the first bad step.
        if (QTest::currentTestFailed()) {
            qWarning("step %d (%s) with seed %u", step, qPrintable(done), seed);
            return;
        }
    }
    QStringList counts;
    for (auto it = tally.cbegin(); it != tally.cend(); ++it)
        counts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    qInfo("%s", qPrintable(counts.join(QLatin1String(", "))));
}

// The test runs without a GUI application. The moc include below is needed because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TstSaleSequence)
#include "tst_salesequence.moc"
