// Long runs of the posting engine on SQLite and on the test command's PostgreSQL cluster: a seeded
// random sequence of postings with the stock checker after every step; a workstation killed with
// SIGKILL while it posts, after which every posting is whole or absent; two workstations posting to
// the same items and supplier at once; and two removing the same purchase.
//
// The same executable is the other workstation when started with "--worker".
// KVEL_POSTING_SEED replays a sequence (the seed is printed at the start of each run).
#include "Exceptions.h"
#include "Posting.h"
#include "PostingFixture.h"
#include "ProgramSettings.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <QThread>
#include <cstdio>
#include <random>

using DbTest::from;
using PostingTest::q;

namespace {

// Exit codes of a worker process. Zero means the work was done; a refused removal has a code of
// its own so that twoWorkstationsRemoveOnePurchase can tell it from a worker that failed for
// another reason.
constexpr int WorkerFailed = 1;
constexpr int WorkerRefused = 3;

// The order matters: addStartingRecords gives history to A only, and
// everyWriteOfEachRoutineRollsBack takes entries 1 and 2 (B and C) for its order lines.
const QStringList ItemCodes{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
const QStringList SupplierCodes{QStringLiteral("S1"), QStringLiteral("S2")};

// The text has to be one that Currency::parse accepts, because the result is dereferenced without
// a check. The callers pass literals.
Currency money(const QString& text)
{
    return *Currency::parse(text);
}

// Where the workers find the test's database: "sqlite:<data folder>" or "pg:<database>".
QString locationOf(const DbTest::Fixture& fixture)
{
    // The engine is put in front as a prefix because the worker gets its database as one command
    // line argument. specOf takes it apart again.
    return DbTest::Engine == DatabaseEngine::SQLite ? QStringLiteral("sqlite:") + fixture.dataFolder()
                                                    : QStringLiteral("pg:") + DbTest::pgDatabaseName();
}

ConnectionSpec specOf(const QString& location)
{
    // Takes everything after the first colon, so a folder with a colon of its own survives:
    // "sqlite:C:/data" gives "C:/data".
    const QString where = location.section(QLatin1Char(':'), 1);
    if (location.startsWith(QLatin1String("sqlite:")))
        return ConnectionSpec::embedded(where);
    // The location carries only the database name. The worker asks TestCluster for the host and
    // port itself.
    return ConnectionSpec::server(TestCluster::host(), TestCluster::port(), where);
}

// The tests follow a worker by these lines, so their text is a protocol: "posting N", "posted N"
// and "ready" are searched for literally.
void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    // Standard output is a pipe here and would be buffered in blocks. Without the flush the parent
    // would wait for a line that is still in the worker, and a kill would lose the lines already
    // said.
    std::fflush(stdout);
}

// Starts a new transaction row and leaves it unposted: the Post routine called next, or an
// explicit post(), completes it. The types passed here are 1 purchase, 2 sale, 3 adjustment, 4
// count and 5 production. The amount is quantity times price and keeps the sign of the quantity,
// so -2 at 3 gives -6.
void fillRow(TData& data, const QString& code, const QDate& date, double qty, Currency price, const QString& reference,
    const QString& supplier, int type)
{
    Table& row = *data.IcTrn;
    row.append();
    row.setValue(KvelItr::Code, code);
    row.setValue(KvelItr::Date, date);
    row.setValue(KvelItr::Quantity, qty);
    row.setValue(KvelItr::Price, QVariant::fromValue(price));
    row.setValue(KvelItr::Amount, QVariant::fromValue(Currency::fromDouble(qty * price.toDouble())));
    row.setValue(KvelItr::Reference, reference);
    row.setValue(KvelItr::Supplier, supplier);
    row.setValue(KvelItr::Type, type);
}

// One lot as the history test reads it.
struct Lot {
    double qty = 0;
    // Unit cost in ten-thousandths, so 2.5 is held as 25000. Value sums divide by 10000 to get
    // back to money.
    qint64 costRaw = 0;
};

// What a step of the sequence did, for the checks after it.
struct Step {
    QString kind;        // "purchase", "adjustment", "count", "removal", "sale", "order"
    QString code;        // the item
    QString refused;     // the message when the engine refused it
    // Stays false for counts, for orders, for a removal that found no purchase and for a refused
    // step, because it is set only after the transaction has gone through.
    bool valueMoves = false;
    long double valueChange = 0;       // by the posting's own figures
    // Zero means there is no alternative, and the check then accepts valueChange alone.
    long double otherValueChange = 0;  // the alternative when a lot merged to nothing (removal)
    // How far the measured change may lie from the expected one. It grows with the quantities
    // whose unit cost the engine may have had to round.
    long double tolerance = 0;
    QString text;
};

// The random postings: purchases (returns and zero quantities among them), productions, adjustments,
// counts, removals of earlier purchases, sales as the sale posting leaves them, and purchase orders
// saved and removed. The reference of each posting is "K<number>".
class RandomPostings {
public:
    // The draws depend on the seed and on the data, since removal picks from the purchases it
    // finds. A replay therefore needs the same starting records as well as the same seed.
    RandomPostings(TData& data, quint64 seed)
        : m_data(data)
        , m_random(seed)
    {
    }

    // Reads the item's slots and stock (inside no transaction).
    std::array<Lot, 5> lots(const QString& code, double* onHand = nullptr)
    {
        // Opens a cursor of its own, so the position of the engine's ItmFile is not disturbed.
        const auto items = OpenTable(*m_data.dbKvel, QString::fromLatin1(KvelItm::TableName),
            QString::fromLatin1(KvelItm::ByItemCode), true);
        std::array<Lot, 5> lots;
        // A missing item gives five empty lots and leaves onHand as the caller set it.
        if (!items->findKey({code, 0}))
            return lots;
        // Slots are numbered from 1, the newest, to 5, the oldest, and the array from 0. Entries 3
        // and 4 are thus the two oldest lots that mergedAway looks at.
        for (int n = 1; n <= 5; ++n)
            lots[n - 1] = {items->fieldByName(KvelItm::LastQty(n)).asFloat(),
                items->fieldByName(KvelItm::LastCost(n)).asCurrency().raw()};
        if (onHand)
            *onHand = items->fieldByName(KvelItm::QtyOnHand).asFloat();
        return lots;
    }

    // The kind of the next step: removals are the steps that may be refused.
    bool nextIsRemoval()
    {
        // Draws the kind ahead of the step and keeps it for step() to use, so the test can dump
        // the database first when a removal is coming. Call it once before each step: a second
        // call would throw the first draw away. The range 62 to 79 has to match the removal branch
        // in step().
        m_next = pick(100);
        return m_next >= 62 && m_next < 80;
    }

    // Performs one random posting and reports what it should have done to the item's value. An
    // engine refusal comes back in the result instead of as an exception. The killed worker
    // ignores the result and simply goes on to the next number.
    Step step(int number)
    {
        Step s;
        s.code = ItemCodes[pick(ItemCodes.size())];
        const QString reference = QStringLiteral("K%1").arg(number);
        // Offsets 0 to 359 give 1 January to 25 December 2024. Postings are not made in date
        // order, so a count can be dated after a purchase that was posted later.
        const QDate date = QDate(2024, 1, 1).addDays(pick(360));
        // Uses the kind drawn by nextIsRemoval() and clears it, or draws one now if there is none.
        // The early draw comes before the item and date, the late one after them, so the same seed
        // gives a different sequence in the test process and in a worker. Out of 100, the shares
        // are 40 purchases, 12 adjustments, 10 counts, 18 removals, 12 sales and 8 orders.
        const int kind = m_next >= 0 ? std::exchange(m_next, -1) : pick(100);
        try {
            if (kind < 40)
                purchase(s, reference, date);
            else if (kind < 52)
                adjustment(s, reference, date);
            else if (kind < 62)
                count(s, reference, date);
            else if (kind < 80)
                removal(s);
            else if (kind < 92)
                sale(s, reference, date);
            else
                order(s, number);
        } catch (const Exception& e) {
            // The helpers set kind and, before they post, text, so a refused step can still be
            // described in the failure message. The "test:" exceptions thrown by the helpers land
            // here too and fail the run, as they do not match the one refusal the test allows.
            s.refused = e.message();
        }
        return s;
    }

private:
    // Gives 0 to n - 1, so n must be at least 1. removal() returns before picking when its list is
    // empty.
    int pick(qsizetype n) { return int(std::uniform_int_distribution<qsizetype>(0, n - 1)(m_random)); }

    double quantity()
    {
        // Zero is a legal quantity and is drawn on purpose. 0.1 and 0.2 have no exact binary form,
        // so sums of them leave small remainders, which is why quantities are compared with a
        // margin.
        static const double Quantities[] = {0, 1, 2, 3, 5, 10, 0.5, 0.1, 0.2, 2.75, 12};
        return Quantities[pick(std::size(Quantities))];
    }

    Currency price()
    {
        // 0.0001 is the smallest unit a cost can hold, and 3.3333 uses all four decimals, so
        // averaging lots at these costs brings out the rounding.
        static const char* Prices[] = {"1", "2", "2.5", "3.3333", "0.0001", "7.77"};
        return money(QString::fromLatin1(Prices[pick(std::size(Prices))]));
    }

    // The value the two oldest lots lose when a push merges them to nothing.
    static long double mergedAway(const std::array<Lot, 5>& l)
    {
        // Two empty slots carry no value, whatever cost they still show.
        if (l[3].qty == 0 && l[4].qty == 0)
            return 0;
        // When a quantity is left, the merged lot can carry the value at an average cost, and only
        // rounding is lost. The tolerance of the step covers that.
        if (std::fabs(l[3].qty + l[4].qty) > 1e-9)
            return 0;
        // With quantities that cancel out there is no lot left to hold the value. For 2 at 3 and
        // -2 at 1 the lots were worth 6 - 2 = 4, so the result is -4.
        return -((long double)l[3].qty * l[3].costRaw + (long double)l[4].qty * l[4].costRaw) / 10000.0L;
    }

    // Posts a purchase, a return or a production, and works out from the lots as they were before
    // how far the item's value should move.
    void purchase(Step& s, const QString& reference, const QDate& date)
    {
        // One in five is a production: type 5, no supplier, and PostPurchase called with false.
        const bool production = pick(5) == 0;
        double qty = quantity();
        // A quarter of the purchases become returns by negating the quantity. Productions keep
        // theirs positive or zero.
        const int sign = pick(4);
        if (sign == 0 && !production)
            qty = -qty;
        Currency p = price();
        // A return mostly at the cost of a lot the history holds.
        double onHand = 0;
        // Read before the posting, because the expected change depends on the lots and stock the
        // engine is about to alter.
        const std::array<Lot, 5> before = lots(s.code, &onHand);
        // Two returns in three aim at the cost of one of the five slots, so that the engine finds
        // lots to take from. A slot with no cost leaves the random price in place.
        if (qty < 0 && pick(3) > 0) {
            const Lot& lot = before[pick(5)];
            if (lot.costRaw != 0)
                p = Currency::fromRaw(lot.costRaw);
        }
        const QString supplier = production ? QString() : QStringList{QString(), SupplierCodes[0], SupplierCodes[1]}[pick(3)];
        s.kind = production ? QStringLiteral("production") : QStringLiteral("purchase");
        s.text = QStringLiteral("%1 %2 %3 x %4 %5 %6").arg(s.kind, s.code).arg(qty).arg(p.toString(), supplier, date.toString(Qt::ISODate));
        PostingTransaction(m_data, [&] {
            fillRow(m_data, s.code, date, qty, p, reference, supplier, production ? 5 : 1);
            PostPurchase(!production, m_data);
        });
        s.valueMoves = true;
        const long double pv = (long double)p.raw() / 10000.0L;
        s.valueChange = (long double)qty * pv;
        // A merged cost is rounded to four decimals and can be off by 0.00005 a unit, which the
        // quantities involved multiply. With 2 and 3 in the oldest slots and 5 bought, the margin
        // is 0.00005 x (2 + 3 + 5 + 1) = 0.00055.
        s.tolerance = 0.00005L * (std::fabs(before[3].qty) + std::fabs(before[4].qty) + std::fabs(qty) + 1) + 1e-9L;
        // The posting is reckoned as a new lot pushed into the history when it is not a return, or
        // when the stock was already further below zero than the return takes: with -5 on hand, a
        // return of 2 goes this way since -5 < -2.
        if (qty >= 0 || onHand < qty) {
            s.valueChange += mergedAway(before);
        } else {
            // Taken back from the lots at the price; a rest that empties the oldest lot takes its value.
            double rest = -qty;
            std::array<Lot, 5> l = before;
            // Walks from the newest lot to the oldest and takes only from lots at exactly the
            // return's price. A negative lot at that price adds to the rest: with 2 still to take
            // and a lot of -3, the lot becomes 0 and the rest 5.
            for (Lot& lot : l) {
                if (rest <= 1e-12 || lot.costRaw != p.raw())
                    continue;
                const double taken = std::min(lot.qty, rest);
                if (lot.qty > rest)
                    rest = 0;
                else
                    rest -= lot.qty;
                lot.qty -= taken;
            }
            // Applies when what is left to take is just what the oldest lot holds, which then goes
            // out at its own cost. Returning 5 at 2 with 3 held at 2 leaves 2; if the oldest lot
            // is 2 at 1, the change is -3 x 2 - 2 x 1 = -8 instead of -10. In other cases quantity
            // times price stands.
            if (rest > 1e-12 && std::fabs(l[4].qty - rest) < 1e-9)
                s.valueChange = (long double)(qty + rest) * pv - (long double)l[4].qty * l[4].costRaw / 10000.0L;
        }
    }

    // Replaces the five lots with random ones. About a third of the slots are set to zero, and one
    // in six of the others is negated.
    void adjustment(Step& s, const QString& reference, const QDate& date)
    {
        std::array<double, 5> qty;
        std::array<Currency, 5> cost;
        for (int n = 0; n < 5; ++n) {
            qty[n] = pick(3) == 0 ? 0 : quantity() * (pick(6) == 0 ? -1 : 1);
            cost[n] = price();
        }
        s.kind = QStringLiteral("adjustment");
        s.text = QStringLiteral("adjustment %1 %2 %3 %4 %5 %6").arg(s.code).arg(qty[0]).arg(qty[1]).arg(qty[2]).arg(qty[3]).arg(qty[4]);
        PostingTransaction(m_data, [&] {
            fillRow(m_data, s.code, date, 0, {}, reference, QString(), 3);
            PostAdjustment(qty, cost, m_data);
        });
        s.valueMoves = true;
        // fillRow left this amount at zero, so what is read here is the figure the engine put on
        // the row. It relies on IcTrn still standing on the posted row. The test then compares
        // that figure with the movement of the history.
        s.valueChange = (long double)m_data.IcTrn->fieldByName(KvelItr::Amount).asCurrency().raw() / 10000.0L;
        s.tolerance = 0.00005L + 1e-9L;
    }

    // No value change is forecast. The main test exempts the counted item from the value check but
    // still runs the stock checker.
    void count(Step& s, const QString& reference, const QDate& date)
    {
        const double counted = quantity();
        s.kind = QStringLiteral("count");
        s.text = QStringLiteral("count %1 %2 on %3").arg(s.code).arg(counted).arg(date.toString(Qt::ISODate));
        PostingTransaction(m_data, [&] {
            fillRow(m_data, s.code, date, counted, price(), reference, QString(), 4);
            PostPhysicalCount(m_data);
        });
    }

    // An earlier purchase of the item, taken out as the purchase revision does it.
    void removal(Step& s)
    {
        s.kind = QStringLiteral("removal");
        const auto viewer = OpenTable(*m_data.dbKvel, QString::fromLatin1(KvelItr::TableName),
            QString::fromLatin1(KvelItr::ByItemCode), true);
        viewer->setRange({s.code, 0}, {s.code, 0});
        QList<qint64> purchases;
        for (viewer->first(); !viewer->eof(); viewer->next()) {
            // Only type 1 rows qualify, returns among them. Productions, adjustments, counts and
            // sales are left alone.
            if (viewer->fieldByName(KvelItr::Type).asInteger() == 1)
                purchases << viewer->fieldByName(KvelItr::InvTransNo).asInteger();
        }
        // Nothing was posted, so valueMoves stays false and the test checks that no value moved.
        // The step still counts as a removal in the tally.
        if (purchases.isEmpty()) {
            s.text = QStringLiteral("removal %1: no purchase").arg(s.code);
            return;
        }
        viewer->cancelRange();
        // The cursor has to stand on the chosen row, because RemovePurchase gets the viewer itself
        // and no number.
        const qint64 number = purchases[pick(purchases.size())];
        if (!viewer->locate(QString::fromLatin1(KvelItr::InvTransNo), {number}))
            throw Exception(QStringLiteral("test: row %1 not found").arg(number));
        const double qty = viewer->fieldByName(KvelItr::Quantity).asFloat();
        const Currency p = viewer->fieldByName(KvelItr::Price).asCurrency();
        s.text = QStringLiteral("removal %1 of row %2 (%3 x %4 on %5)")
                     .arg(s.code)
                     .arg(number)
                     .arg(qty)
                     .arg(p.toString(), viewer->fieldByName(KvelItr::Date).asDate().toString(Qt::ISODate));
        const std::array<Lot, 5> before = lots(s.code);
        PostingTransaction(m_data, [&] { RemovePurchase(*viewer, m_data); });
        s.valueMoves = true;
        // Taking out a purchase reverses its own value. For a return the quantity is negative, so
        // removing -2 at 3 raises the value by 6.
        s.valueChange = -(long double)qty * p.raw() / 10000.0L;
        // Taking a purchase out may or may not push a lot and merge the two oldest. If they cancel
        // each other, the value can differ by what they held, so the check accepts either figure.
        // If they do not, both figures are the same.
        s.otherValueChange = s.valueChange + mergedAway(before);
        s.tolerance = 0.00005L * (std::fabs(before[3].qty) + std::fabs(before[4].qty) + 1) + 1e-9L;
    }

    // A sale as the sale posting leaves it: taken from the newest lot, with its row.
    void sale(Step& s, const QString& reference, const QDate& date)
    {
        const double sold = quantity();
        s.kind = QStringLiteral("sale");
        s.text = QStringLiteral("sale %1 %2").arg(s.code).arg(sold);
        const std::array<Lot, 5> before = lots(s.code);
        PostingTransaction(m_data, [&] {
            Table& items = *m_data.ItmFile;
            if (!items.findKey({s.code, 0}))
                throw Exception(QStringLiteral("test: no item"));
            items.edit();
            // Stock and newest lot go down by the same quantity, so the lots still add up to the
            // stock. Neither stops at zero: selling 5 from a newest lot of 2 leaves -3 there.
            items.setValue(KvelItm::QtyOnHand, items.fieldByName(KvelItm::QtyOnHand).asFloat() - sold);
            items.setValue(KvelItm::LastQty(1), items.fieldByName(KvelItm::LastQty(1)).asFloat() - sold);
            items.post();
            // The selling price of 9 plays no part in the value check, as stock leaves at the cost
            // of the newest lot.
            fillRow(m_data, s.code, date, sold, money(QStringLiteral("9")), reference, QString(), 2);
            m_data.IcTrn->post();
        });
        s.valueMoves = true;
        s.valueChange = -(long double)sold * before[0].costRaw / 10000.0L;
        // No cost is recalculated, so there is only floating-point noise to allow for.
        s.tolerance = 1e-6L;
    }

    // A purchase order saved with its lines (as the order window saves one) and then removed.
    void order(Step& s, int number)
    {
        // An order moves neither stock nor value, so valueMoves stays false and the test requires
        // the item's value to be unchanged.
        s.kind = QStringLiteral("order");
        const QString supplier = SupplierCodes[pick(SupplierCodes.size())];
        const Currency amount = price();
        const double qty = quantity();
        s.text = QStringLiteral("order %1 of %2 %3 from %4").arg(number).arg(qty).arg(s.code, supplier);
        // Header, line, the item's ordered quantity and the supplier's order total are saved in
        // one transaction. A kill between these writes would otherwise leave totals that do not
        // match the open orders.
        PostingTransaction(m_data, [&] {
            Table& headers = *m_data.PosFile;
            headers.append();
            headers.setValue(KvelPos::PONumber, double(number));
            headers.setValue(KvelPos::StoreNo, 0);
            headers.setValue(KvelPos::SuppCode, supplier);
            headers.setValue(KvelPos::Amount, QVariant::fromValue(amount));
            headers.post();
            Table& lines = *m_data.PodFile;
            lines.append();
            lines.setValue(KvelPod::PONumber, double(number));
            lines.setValue(KvelPod::StoreNo, 0);
            lines.setValue(KvelPod::LineNo, 1.0);
            lines.setValue(KvelPod::ItemCode, s.code);
            lines.setValue(KvelPod::Quantity, qty);
            lines.post();
            Table& items = *m_data.ItmFile;
            items.findKey({s.code, 0});
            items.edit();
            items.setValue(KvelItm::QtyOrdered, items.fieldByName(KvelItm::QtyOrdered).asFloat() + qty);
            items.post();
            Table& suppliers = *m_data.VenFile;
            suppliers.findKey({supplier, 0});
            suppliers.edit();
            suppliers.setValue(KvelSup::TotalOrders,
                QVariant::fromValue(suppliers.fieldByName(KvelSup::TotalOrders).asCurrency() + amount));
            suppliers.post();
        });
        // Every other order stays open for a while.
        if (number % 2 == 0) {
            // Even step numbers remove their order at once, and half the time the oldest open one
            // goes too. Order 7 stays open, for instance; order 10 is removed straight away and
            // may take 7 with it.
            PostingTransaction(m_data, [&] { RemovePurchaseOrder(QString::number(number), QStringLiteral("0"), m_data); });
            if (m_open.size() > 0 && pick(2) == 0) {
                const int older = m_open.takeFirst();
                PostingTransaction(m_data, [&] { RemovePurchaseOrder(QString::number(older), QStringLiteral("0"), m_data); });
            }
        } else {
            m_open << number;
        }
    }

    TData& m_data;
    std::mt19937_64 m_random;
    // Numbers of orders still open, oldest first. The list lives only in this object, so orders
    // left open by a killed worker are not removed by the next one.
    QList<int> m_open;
    // The kind drawn ahead by nextIsRemoval(), or -1 when there is none.
    int m_next = -1;
};

// The items and suppliers every run starts from: A with a history of two lots (in step with a row of
// long ago), B and C empty.
void addStartingRecords(TData& data)
{
    Table& items = *data.ItmFile;
    for (const QString& code : ItemCodes) {
        items.append();
        items.setValue(KvelItm::Code, code);
        items.setValue(KvelItm::StoreNo, 0);
        // 5 at 1 and 3 at 2, with 8 on hand to match the sum of the lots.
        if (code == QLatin1String("A")) {
            items.setValue(KvelItm::LastQty(1), 5.0);
            items.setValue(KvelItm::LastCost(1), QVariant::fromValue(money(QStringLiteral("1"))));
            items.setValue(KvelItm::LastPurQty(1), 5.0);
            items.setValue(KvelItm::LastQty(2), 3.0);
            items.setValue(KvelItm::LastCost(2), QVariant::fromValue(money(QStringLiteral("2"))));
            items.setValue(KvelItm::LastPurQty(2), 3.0);
            items.setValue(KvelItm::QtyOnHand, 8.0);
        }
        items.post();
    }
    // This row of 8 accounts for A's opening stock. It is written directly and not by a posting
    // routine, so checkPostingsWhole leaves out the reference START.
    fillRow(data, QStringLiteral("A"), QDate(2020, 1, 1), 8, {}, QStringLiteral("START"), QString(), 3);
    data.IcTrn->post();
    for (const QString& code : SupplierCodes) {
        data.VenFile->append();
        data.VenFile->setValue(KvelSup::Code, code);
        data.VenFile->setValue(KvelSup::StoreNo, 0);
        data.VenFile->post();
    }
}

// With KVEL_POSTING_SEED set, each run adds its number to it: 100 gives run 3 the seed 103. To
// repeat a run on its own seed, set the printed seed less the run number. Without the variable, or
// if it is not a number, two random draws fill the 64 bits.
quint64 seedFor(int run)
{
    bool given = false;
    const quint64 seed = qEnvironmentVariable("KVEL_POSTING_SEED").toULongLong(&given);
    return given ? seed + quint64(run) : std::random_device{}() ^ (quint64(std::random_device{}()) << 32);
}

// The workers, each on its own connection.
int worker(const QStringList& args)
{
    // A worker is a process of its own and does not get the globals the test has set, so it
    // repeats what initTestCase does.
    ProgramVariant = 1;
    const QString work = args.value(0);
    TData data;
    try {
        PostingTest::openDatabase(data, specOf(args.value(1)));
        if (work == QLatin1String("sequence")) {
            // Posts until killed, saying where it is.
            RandomPostings postings(data, args.value(2).toULongLong());
            // The loop has no end: the parent kills the process. The starting number continues
            // from earlier runs so that references are not used twice.
            for (int n = args.value(3).toInt();; ++n) {
                // The pair of lines around the step tells the parent whether the kill hit a
                // posting: a last line of "posting N" with no "posted N" means it was in flight.
                say(QStringLiteral("posting %1").arg(n));
                postings.step(n);
                say(QStringLiteral("posted %1").arg(n));
            }
        }
        if (work == QLatin1String("mix")) {
            // Purchases, counts and removals of its own purchases on both items, in the order given.
            const QString tag = args.value(2);
            QStringList codes = args.value(3).split(QLatin1Char(','));
            const int rounds = args.value(4).toInt();
            for (int round = 1; round <= rounds; ++round) {
                for (const QString& code : std::as_const(codes)) {
                    PostingTransaction(data, [&] {
                        // Quantities run 2, 3, 1 and repeat. The remainder by 28 keeps the day
                        // between 1 and 28, so the date is valid for any number of rounds.
                        fillRow(data, code, QDate(2024, 6, 1 + round % 28), round % 3 + 1, money(QStringLiteral("2.5")),
                            QStringLiteral("%1-%2").arg(tag).arg(round), SupplierCodes[0], 1);
                        PostPurchase(true, data);
                    });
                    if (round % 4 == 0) {
                        PostingTransaction(data, [&] {
                            // The count is dated 1 January, before the June purchases. A count on
                            // or after a purchase would block its removal further down.
                            fillRow(data, code, QDate(2024, 1, 1), round, money(QStringLiteral("1")), tag, QString(), 4);
                            PostPhysicalCount(data);
                        });
                    }
                    if (round % 3 == 0) {
                        const auto viewer = OpenTable(*data.dbKvel, QString::fromLatin1(KvelItr::TableName),
                            QString::fromLatin1(KvelItr::ByItemCode), true);
                        // Rounds 3, 6, 9 and so on take out the purchase of the round before. Both
                        // item and reference are needed, as the same reference is used for each
                        // item; the tag keeps one worker off the other's rows.
                        if (!viewer->locate(QStringLiteral("Code;Reference"), {code, QStringLiteral("%1-%2").arg(tag).arg(round - 1)}))
                            throw Exception(QStringLiteral("own purchase not found"));
                        PostingTransaction(data, [&] { RemovePurchase(*viewer, data); });
                    }
                }
                // The items change order after every round, so the two workers meet them both in
                // the same and in opposite orders.
                std::reverse(codes.begin(), codes.end());
            }
            return 0;
        }
        if (work == QLatin1String("remove")) {
            // Stands on the purchase, says so, and removes it when told to go.
            const auto viewer = OpenTable(*data.dbKvel, QString::fromLatin1(KvelItr::TableName),
                QString::fromLatin1(KvelItr::ByItemCode), true);
            // The cursor is placed before "ready" is said, so both workers already stand on the
            // row when the first removal happens.
            if (!viewer->locate(QString::fromLatin1(KvelItr::InvTransNo), {args.value(2).toLongLong()}))
                return WorkerFailed;
            say(QStringLiteral("ready"));
            QTextStream in(stdin);
            if (in.readLine() != QLatin1String("go"))
                return WorkerFailed;
            try {
                PostingTransaction(data, [&] { RemovePurchase(*viewer, data); });
            } catch (const Exception& e) {
                // The parent has already read "ready", so this message is all that is left on
                // standard output for it to compare.
                say(e.message());
                return WorkerRefused;
            }
            return 0;
        }
    } catch (const Exception& e) {
        // Goes to standard output, which the tests include in their failure text.
        say(QStringLiteral("failed: ") + e.message());
    }
    return WorkerFailed;
}

} // namespace

// Each test function gets a new database, connection and TData from init(), and cleanup() takes
// them down again after stopping the workers. The tests look at results through the fixture's
// client as well as through the engine's own tables.
class TstPostingRuns : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void randomSequenceKeepsTheBooks();
    void killedWorkstationLeavesWholePostings();
    void twoWorkstationsPostToTheSameItems();
    void twoWorkstationsRemoveOnePurchase();
    void everyWriteOfEachRoutineRollsBack_data();
    void everyWriteOfEachRoutineRollsBack();

private:
    void checkBooks();
    // Every posting whole or absent: the references of the tracker's added events (less the removed
    // ones) are those of the rows of purchases, adjustments and counts.
    void checkPostingsWhole();
    QProcess* startWorker(const QStringList& args);

    DbTest::Fixture m_fixture;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TData> m_data;
    // Owns the worker processes. The pointers handed out by startWorker() are valid until
    // cleanup().
    std::vector<std::unique_ptr<QProcess>> m_workers;
};

void TstPostingRuns::initTestCase()
{
    ProgramVariant = 1;
}

void TstPostingRuns::init()
{
    KVEL_FRESH_DATABASE(m_fixture);
    m_db = m_fixture.open();
    m_data = std::make_unique<TData>();
    PostingTest::prepareDatabase(*m_db, *m_data, m_fixture.spec());
    addStartingRecords(*m_data);
    // These are globals that outlive a test function, and everyWriteOfEachRoutineRollsBack changes
    // SaveConfirmed, so each test sets them anew.
    SaveConfirmed = false;
    AutoPosting = false;
}

void TstPostingRuns::cleanup()
{
    // A failed check returns from the test early and can leave workers running. They are killed
    // and waited for here so that none still holds the database when the next test prepares its
    // own.
    for (auto& w : m_workers) {
        if (w->state() != QProcess::NotRunning) {
            w->kill();
            w->waitForFinished();
        }
    }
    m_workers.clear();
    // TData works on the connection, so it goes first.
    m_data.reset();
    m_db.reset();
}

// A failed check normally returns from this helper only: the test is marked as failed, but the
// caller carries on with its next line.
void TstPostingRuns::checkBooks()
{
    const QStringList faults = PostingTest::stockFaults(m_fixture);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TstPostingRuns::checkPostingsWhole()
{
    // Picks the posting's reference out of the event's description: "Reference K12," gives K12.
    static const QRegularExpression referenceText(QStringLiteral("Reference (\\S+),"));
    QStringList added, removed;
    for (const QString& line : m_fixture.client(QStringLiteral("SELECT %1, %2, %3 FROM %4")
                                                    .arg(q("Code"), q("Reference"), q("Description"), from(KvelTrk::TableName)))) {
        const QStringList v = line.split(QLatin1Char('|'));
        // The event's own Reference column is matched against the item code, so a posting reads "B
        // K12", the same form as the rows below.
        const QString posting = v.value(1) + QLatin1Char(' ') + referenceText.match(v.value(2)).captured(1);
        (v.value(0) == QLatin1String("416") ? removed : added) << posting;
    }
    // Each removal cancels one addition. What is left should be the postings whose rows still
    // exist.
    for (const QString& posting : std::as_const(removed))
        QVERIFY2(added.removeOne(posting), qPrintable(QStringLiteral("removed %1, never added").arg(posting)));
    QStringList rows;
    // Sales, type 2, are left out because the test writes them itself without a tracker event.
    for (const QString& line : m_fixture.client(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 IN (1, 3, 4, 5) AND %2 <> 'START'")
                                                    .arg(q("Code"), q("Reference"), from(KvelItr::TableName), q("Type"))))
        rows << QString(line).replace(QLatin1Char('|'), QLatin1Char(' '));
    // The queries ask for no order, so both lists are sorted first. Duplicates are kept, so a
    // posting recorded twice shows up as well as a lost one.
    added.sort();
    rows.sort();
    QCOMPARE(added, rows);
}

QProcess* TstPostingRuns::startWorker(const QStringList& args)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::SeparateChannels);
    // Starts this same executable, and main() turns to worker() on the switch. The call does not
    // wait for the process to be running.
    p->start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--worker")} + args);
    m_workers.push_back(std::move(p));
    return m_workers.back().get();
}

// Purchases, returns, zero quantities, productions, adjustments, counts, removals (of lots untouched,
// partly sold, merged away or blocked by a count), sales and orders in a random order: after every
// step the books are in step, the history's value moved by the posting's own figures, and a refused
// step changed nothing.
void TstPostingRuns::randomSequenceKeepsTheBooks()
{
    const quint64 seed = seedFor(0);
    const int steps = qEnvironmentVariableIsSet("KVEL_POSTING_STEPS") ? qEnvironmentVariableIntValue("KVEL_POSTING_STEPS")
                                                                       : (DbTest::Engine == DatabaseEngine::SQLite ? 150 : 100);
    qInfo("seed %llu (KVEL_POSTING_SEED=%llu replays it), %d steps", seed, seed, steps);
    RandomPostings postings(*m_data, seed);
    QMap<QString, int> kinds;
    for (int n = 1; n <= steps; ++n) {
        const QMap<QString, long double> before = PostingTest::historyValues(m_fixture);
        // Has to come before step(), which uses the kind drawn here. The dump is taken only for
        // removals, as a refusal of another kind fails the test before dumpBefore is looked at.
        const QStringList dumpBefore = postings.nextIsRemoval() ? PostingTest::dump(m_fixture) : QStringList();
        const Step s = postings.step(n);
        const QString where = QStringLiteral("step %1 (seed %2): %3").arg(n).arg(seed).arg(s.text);
        if (!s.refused.isEmpty()) {
            // Only a count on or after the purchase refuses a removal.
            QVERIFY2(s.kind == QLatin1String("removal") && s.refused == s.code + QStringLiteral(" - Correction Exist."),
                qPrintable(where + QStringLiteral(" refused: ") + s.refused));
            QVERIFY2(PostingTest::dump(m_fixture) == dumpBefore, qPrintable(where + QStringLiteral(" changed the data")));
            ++kinds[QStringLiteral("removal refused")];
            continue;
        }
        ++kinds[s.kind];
        const QStringList faults = PostingTest::stockFaults(m_fixture);
        QVERIFY2(faults.isEmpty(), qPrintable(where + QLatin1Char('\n') + faults.join(QLatin1Char('\n'))));
        if (s.kind == QLatin1String("purchase") || s.kind == QLatin1String("production")) {
            const QStringList slots = PostingTest::historyFaults(m_fixture, s.code);
            QVERIFY2(slots.isEmpty(), qPrintable(where + QLatin1Char('\n') + slots.join(QLatin1Char('\n'))));
        }
        const QMap<QString, long double> after = PostingTest::historyValues(m_fixture);
        for (const QString& c : ItemCodes) {
            const long double change = after.value(c) - before.value(c);
            // Items the step did not name must keep their value, and so must the named one when no
            // movement was announced. A counted item is the exception.
            if (c != s.code || !s.valueMoves) {
                if (c != s.code || s.kind != QLatin1String("count"))
                    QVERIFY2(std::fabs(double(change)) < 1e-6, qPrintable(where + QStringLiteral(": value of %1 moved").arg(c)));
                continue;
            }
            // The second figure is tried only when a removal supplied one.
            const bool near = std::fabs(double(change - s.valueChange)) <= double(s.tolerance)
                || (s.otherValueChange != 0 && std::fabs(double(change - s.otherValueChange)) <= double(s.tolerance));
            QVERIFY2(near, qPrintable(where + QStringLiteral(": value moved by %1, the posting by %2")
                                                .arg(double(change), 0, 'f', 6)
                                                .arg(double(s.valueChange), 0, 'f', 6)));
        }
    }
    qInfo() << "steps by kind:" << kinds;
    // The sequence reached every kind of step.
    for (const char* kind : {"purchase", "production", "adjustment", "count", "removal", "sale", "order"})
        QVERIFY2(kinds.value(QString::fromLatin1(kind)) > 0, kind);
    checkPostingsWhole();
}

// A workstation posting a random sequence is killed at a random moment, many times over: the database
// passes its integrity check, the books are in step, and every posting is whole or absent.
void TstPostingRuns::killedWorkstationLeavesWholePostings()
{
    const int runs = DbTest::Engine == DatabaseEngine::SQLite ? 12 : 8;
    std::mt19937 moments(std::random_device{}());
    m_data->disconnect();
    // Number of the next posting, carried across the runs because they share one database.
    int next = 1;
    int inFlight = 0; // runs killed between "posting" and "posted"
    for (int run = 1; run <= runs; ++run) {
        const quint64 seed = seedFor(run);
        // Neither the number of postings nor the delay comes from the seed, so a replay repeats
        // the postings but not the moment of the kill.
        const int postingsBefore = std::uniform_int_distribution<int>(1, 25)(moments);
        const int delayUs = std::uniform_int_distribution<int>(0, 20000)(moments);
        qInfo("run %d: seed %llu, killed %d us after posting %d", run, seed, delayUs, next + postingsBefore - 1);
        QProcess* child = startWorker({QStringLiteral("sequence"), locationOf(m_fixture), QString::number(seed), QString::number(next)});
        QVERIFY(child->waitForStarted());
        QByteArray said;
        // With next at 10 and 3 postings to wait for, the mark is "posted 12". The newline keeps
        // "posted 1" from matching "posted 12".
        const QByteArray mark = QStringLiteral("posted %1\n").arg(next + postingsBefore - 1).toLatin1();
        QElapsedTimer clock;
        clock.start();
        // Ends when the mark arrives, when the worker stops by itself, or after a minute. The
        // check below tells the first case from the others.
        while (!said.contains(mark) && child->state() == QProcess::Running && clock.elapsed() < 60000) {
            child->waitForReadyRead(100);
            said += child->readAllStandardOutput();
        }
        QVERIFY2(said.contains(mark), qPrintable(QString::fromUtf8(said + child->readAllStandardError())));
        QThread::usleep(delayUs);
        child->kill();
        QVERIFY(child->waitForFinished());
        // Shows that the worker was really killed and had not ended by itself during the delay.
        QCOMPARE(child->exitStatus(), QProcess::CrashExit);
        // What the worker said between the mark and the kill is still in the pipe, and it decides
        // which posting was in flight.
        said += child->readAllStandardOutput();
        // The next run goes on from the number after the last one started.
        if (said.trimmed().split('\n').last().startsWith("posting "))
            ++inFlight;
        static const QRegularExpression started(QStringLiteral("^posting (\\d+)$"), QRegularExpression::MultilineOption);
        // Goes past the highest number started, finished or not. If the last line was "posting
        // 17", the next run begins at 18, since 17 may have been committed and its reference would
        // otherwise appear twice.
        for (auto it = started.globalMatch(QString::fromLatin1(said)); it.hasNext();)
            next = std::max(next, it.next().captured(1).toInt() + 1);

        if (DbTest::Engine == DatabaseEngine::SQLite)
            QCOMPARE(m_fixture.client(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
        checkBooks();
        checkPostingsWhole();
    }
    qInfo("%d of %d runs killed with a posting in flight", inFlight, runs);
    // If no kill fell inside a posting, the runs have said nothing about interrupted ones, so that
    // counts as a failure.
    QVERIFY(inFlight > 0);
}

// Two workstations post purchases, counts and removals of their purchases to the same two items and
// supplier, in opposite orders: neither fails, and no movement is lost.
void TstPostingRuns::twoWorkstationsPostToTheSameItems()
{
    const int rounds = 24;
    QProcess* first = startWorker({QStringLiteral("mix"), locationOf(m_fixture), QStringLiteral("W1"), QStringLiteral("B,C"), QString::number(rounds)});
    QProcess* second = startWorker({QStringLiteral("mix"), locationOf(m_fixture), QStringLiteral("W2"), QStringLiteral("C,B"), QString::number(rounds)});
    for (QProcess* w : {first, second}) {
        QVERIFY(w->waitForFinished(240000));
        QVERIFY2(w->exitStatus() == QProcess::NormalExit && w->exitCode() == 0,
            qPrintable(QString::fromUtf8(w->readAllStandardOutput() + w->readAllStandardError())));
    }
    // Each workstation bought round % 3 + 1 in every round of each item and removed every third
    // round's predecessor.
    double bought = 0;
    for (int round = 1; round <= rounds; ++round) {
        // Leaves out rounds 2, 5, ... 23, which the following round removes. Each group of three
        // rounds keeps 2 + 1 = 3, so 24 rounds give 24 for one worker and one item.
        if ((round + 1) % 3 != 0)
            bought += round % 3 + 1;
    }
    for (const QString& code : {QStringLiteral("B"), QStringLiteral("C")}) {
        QCOMPARE(m_fixture.client(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '%4'")
                                      .arg(q("TotalQtyBought"), from(KvelItm::TableName), q("Code"), code))
                     .value(0)
                     .toDouble(),
            2 * bought);
    }
    // Two workers and two items make four times the quantity. The column is read as raw
    // ten-thousandths: 4 x 24 x 2.5 x 10000 = 2400000.
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 'S1'").arg(q("TotalInvoice"), from(KvelSup::TableName), q("Code"))),
        QStringList{QString::number(qint64(4 * bought * 2.5 * 10000))});
    checkBooks();
    checkPostingsWhole();
}

// Two workstations stand on the same purchase and remove it at once: one does, the other is told the
// row is gone and changes nothing.
void TstPostingRuns::twoWorkstationsRemoveOnePurchase()
{
    PostingTransaction(*m_data, [&] {
        fillRow(*m_data, QStringLiteral("B"), QDate(2024, 3, 3), 10, money(QStringLiteral("2")), QStringLiteral("K1"),
            SupplierCodes[0], 1);
        PostPurchase(true, *m_data);
    });
    // Relies on IcTrn still standing on the row just posted.
    const qint64 number = m_data->IcTrn->fieldByName(KvelItr::InvTransNo).asInteger();
    QList<QProcess*> workers;
    for (int i = 0; i < 2; ++i)
        workers << startWorker({QStringLiteral("remove"), locationOf(m_fixture), QString::number(number)});
    // Both workers have to be ready before either is told to go. Otherwise one could finish before
    // the other had found the row.
    for (QProcess* w : workers) {
        QByteArray said;
        while (!said.contains("ready\n") && w->state() != QProcess::NotRunning && w->waitForReadyRead(60000))
            said += w->readAllStandardOutput();
        QVERIFY2(said.contains("ready\n"), qPrintable(QString::fromUtf8(said + w->readAllStandardError())));
    }
    for (QProcess* w : workers)
        w->write("go\n");
    QList<int> outcomes;
    QString refusal;
    for (QProcess* w : workers) {
        QVERIFY(w->waitForFinished(60000));
        QCOMPARE(w->exitStatus(), QProcess::NormalExit);
        outcomes << w->exitCode();
        if (w->exitCode() == WorkerRefused)
            refusal = QString::fromUtf8(w->readAllStandardOutput()).trimmed();
    }
    // Either worker may win, so the codes are sorted and compared as a pair.
    std::sort(outcomes.begin(), outcomes.end());
    QCOMPARE(outcomes, (QList<int>{0, WorkerRefused}));
    QCOMPARE(refusal, QStringLiteral("Transaction No - %1\rInventory Transaction does not exist.").arg(number));
    // Taken out once.
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT COALESCE(%1, 0), COALESCE(%2, 0) FROM %3 WHERE %4 = 'B'")
                                  .arg(q("QtyOnHand"), q("TotalQtyBought"), from(KvelItm::TableName), q("Code")))
                 .value(0)
                 .replace(QLatin1String(".0"), QString()),
        QStringLiteral("0|0"));
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT COALESCE(%1, 0) FROM %2 WHERE %3 = 'S1'")
                                  .arg(q("TotalInvoice"), from(KvelSup::TableName), q("Code"))),
        QStringList{QStringLiteral("0")});
    // Code 416 marks a removal event, and the refused worker must not have left one.
    QCOMPARE(m_fixture.client(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 416").arg(from(KvelTrk::TableName), q("Code"))),
        QStringList{QStringLiteral("1")});
    checkBooks();
    checkPostingsWhole();
}

// A trigger made with the engine's own client refuses the Nth write to the tables the engine
// writes, for N = 1, 2, ... until the routine gets through: each time nothing is left of it (the dump
// as before), no refresh runs, the flags and the cursors are as before.
void TstPostingRuns::everyWriteOfEachRoutineRollsBack_data()
{
    QTest::addColumn<QString>("routine");
    // The fewest writes the routine must be seen to make. Without it the test would pass if the
    // triggers did not fire at all.
    QTest::addColumn<int>("leastWrites");
    QTest::newRow("purchase") << "purchase" << 4;
    QTest::newRow("return") << "return" << 4;
    QTest::newRow("adjustment") << "adjustment" << 3;
    QTest::newRow("physical count") << "count" << 3;
    QTest::newRow("removal") << "removal" << 4;
    QTest::newRow("order removal") << "order" << 5;
}

void TstPostingRuns::everyWriteOfEachRoutineRollsBack()
{
    QFETCH(QString, routine);
    QFETCH(int, leastWrites);
    // The purchase to remove, and an order of two lines.
    PostingTransaction(*m_data, [&] {
        fillRow(*m_data, QStringLiteral("B"), QDate(2024, 3, 3), 10, money(QStringLiteral("2")), QStringLiteral("K1"),
            SupplierCodes[0], 1);
        PostPurchase(true, *m_data);
    });
    const qint64 purchaseNo = m_data->IcTrn->fieldByName(KvelItr::InvTransNo).asInteger();
    PostingTransaction(*m_data, [&] {
        m_data->PosFile->append();
        m_data->PosFile->setValue(KvelPos::PONumber, 7.0);
        m_data->PosFile->setValue(KvelPos::StoreNo, 0);
        m_data->PosFile->setValue(KvelPos::SuppCode, SupplierCodes[1]);
        m_data->PosFile->setValue(KvelPos::Amount, QVariant::fromValue(money(QStringLiteral("30"))));
        m_data->PosFile->post();
        for (int line = 1; line <= 2; ++line) {
            m_data->PodFile->append();
            m_data->PodFile->setValue(KvelPod::PONumber, 7.0);
            m_data->PodFile->setValue(KvelPod::StoreNo, 0);
            m_data->PodFile->setValue(KvelPod::LineNo, double(line));
            m_data->PodFile->setValue(KvelPod::ItemCode, ItemCodes[line]);
            m_data->PodFile->setValue(KvelPod::Quantity, 3.0);
            m_data->PodFile->post();
            m_data->ItmFile->findKey({ItemCodes[line], 0});
            m_data->ItmFile->edit();
            m_data->ItmFile->setValue(KvelItm::QtyOrdered, 3.0);
            m_data->ItmFile->post();
        }
        m_data->VenFile->findKey({SupplierCodes[1], 0});
        m_data->VenFile->edit();
        m_data->VenFile->setValue(KvelSup::TotalOrders, QVariant::fromValue(money(QStringLiteral("30"))));
        m_data->VenFile->post();
    });
    checkBooks();

    const QStringList tables{QString::fromLatin1(KvelItm::TableName), QString::fromLatin1(KvelItr::TableName),
        QString::fromLatin1(KvelSup::TableName), QString::fromLatin1(KvelTrk::TableName),
        QString::fromLatin1(KvelPos::TableName), QString::fromLatin1(KvelPod::TableName)};
    // A single row: n counts the writes of the current attempt and fail_at is the one to refuse.
    QStringList setUp{QStringLiteral("CREATE TABLE write_count (n INTEGER, fail_at INTEGER)"),
        QStringLiteral("INSERT INTO write_count VALUES (0, 0)")};
    if (DbTest::Engine == DatabaseEngine::SQLite) {
        for (const QString& table : tables) {
            // SQLite triggers take one event each, so every table gets three.
            for (const char* event : {"INSERT", "UPDATE", "DELETE"})
                setUp << QStringLiteral("CREATE TRIGGER \"fail_%1_%2\" BEFORE %2 ON %3 BEGIN "
                                        "UPDATE write_count SET n = n + 1; "
                                        "SELECT RAISE(ABORT, 'write refused') WHERE (SELECT n = fail_at FROM write_count); END")
                             .arg(table, QLatin1String(event), SqlDialect::quote(table));
        }
        QCOMPARE(m_fixture.client(setUp.join(QLatin1String(";\n")) + QLatin1Char(';')), QStringList());
    } else {
        // Counts and compares in one statement. The function returns COALESCE(NEW, OLD) because a
        // BEFORE trigger that returns null makes PostgreSQL skip the row, and NEW is null for a
        // delete.
        setUp << QStringLiteral("CREATE FUNCTION fail_write() RETURNS trigger AS $$ DECLARE c write_count; BEGIN "
                                "UPDATE write_count SET n = n + 1 RETURNING * INTO c; "
                                "IF c.n = c.fail_at THEN RAISE EXCEPTION 'write refused'; END IF; "
                                "RETURN COALESCE(NEW, OLD); END $$ LANGUAGE plpgsql");
        for (const QString& table : tables)
            setUp << QStringLiteral("CREATE TRIGGER fail_write BEFORE INSERT OR UPDATE OR DELETE ON %1 FOR EACH ROW EXECUTE FUNCTION fail_write()")
                         .arg(SqlDialect::quote(table));
        QVERIFY(DatabaseClients::runPsql(DbTest::pgDatabaseName(), setUp).ok);
    }

    int refreshes = 0;
    SetPostingRefresh([&] { ++refreshes; });
    // One attempt at the routine under test. It is repeated unchanged for each refused write, so
    // it depends on the previous attempt having left nothing behind.
    auto post = [&] {
        if (routine == QLatin1String("removal")) {
            const auto viewer = OpenTable(*m_data->dbKvel, QString::fromLatin1(KvelItr::TableName),
                QString::fromLatin1(KvelItr::ByItemCode), true);
            QVERIFY(viewer->locate(QString::fromLatin1(KvelItr::InvTransNo), {purchaseNo}));
            PostingTransaction(*m_data, [&] { RemovePurchase(*viewer, *m_data); });
            return;
        }
        PostingTransaction(*m_data, [&] {
            if (routine == QLatin1String("purchase") || routine == QLatin1String("return")) {
                const bool back = routine == QLatin1String("return");
                // The return of 2 at 1 matches A's newest lot, 5 at 1. The purchase at 3 matches
                // no lot and is a new one.
                fillRow(*m_data, QStringLiteral("A"), QDate(2024, 8, 8), back ? -2 : 5, money(back ? QStringLiteral("1") : QStringLiteral("3")),
                    QStringLiteral("K2"), SupplierCodes[0], 1);
                PostPurchase(true, *m_data);
            } else if (routine == QLatin1String("adjustment")) {
                fillRow(*m_data, QStringLiteral("A"), QDate(2024, 8, 8), 0, {}, QStringLiteral("K2"), QString(), 3);
                PostAdjustment({4, 0, 2, 0, 0}, {money(QStringLiteral("1")), {}, money(QStringLiteral("5")), {}, {}}, *m_data);
            } else if (routine == QLatin1String("count")) {
                fillRow(*m_data, QStringLiteral("A"), QDate(2024, 8, 8), 6, money(QStringLiteral("1.5")), QStringLiteral("K2"), QString(), 4);
                PostPhysicalCount(*m_data);
            } else {
                RemovePurchaseOrder(QStringLiteral("7"), QStringLiteral("0"), *m_data);
            }
        });
    };
    const QString counter = QStringLiteral("UPDATE write_count SET n = 0, fail_at = %1");
    int failAt = 1;
    for (;; ++failAt) {
        // Stops the loop if the attempts keep failing, which would otherwise go on for ever.
        QVERIFY(failAt < 50);
        m_fixture.client(counter.arg(failAt));
        // Taken after the counter has been reset, so that change is not mistaken for one made by
        // the routine.
        const QStringList before = PostingTest::dump(m_fixture);
        SaveConfirmed = true;
        AutoPosting = false;
        QString failure;
        try {
            post();
        } catch (const Exception& e) {
            failure = e.message();
        }
        // No failure means the routine made fewer than failAt writes and has gone through, so the
        // loop is done.
        if (failure.isEmpty())
            break;
        const QString where = QStringLiteral("write %1: ").arg(failAt);
        // The failure has to be the trigger's own. Another error would mean the write meant to be
        // refused was not what stopped the routine.
        QVERIFY2(failure.contains(QLatin1String("write refused")), qPrintable(where + failure));
        QVERIFY2(PostingTest::dump(m_fixture) == before, qPrintable(where + QStringLiteral("changed the data")));
        QCOMPARE(refreshes, 0);
        QVERIFY(SaveConfirmed);
        QVERIFY(!AutoPosting);
        QVERIFY(!m_data->dbKvel->inTransaction());
        // A cursor left in edit or append state would carry a half-filled row into the next
        // attempt.
        for (Table* t : {m_data->ItmFile, m_data->IcTrn, m_data->VenFile})
            QCOMPARE(t->state(), TableState::Browse);
    }
    // The callback refers to the local counter, so it is taken out once the attempts are over.
    SetPostingRefresh({});
    // Every write was refused once before the routine got through.
    QVERIFY2(failAt - 1 >= leastWrites, qPrintable(QStringLiteral("%1 writes").arg(failAt - 1)));
    // Only the attempt that went through may refresh, and once. Removing an order does not refresh
    // at all.
    QCOMPARE(refreshes, routine == QLatin1String("order") ? 0 : 1);
    checkBooks();
    checkPostingsWhole();
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Has to be decided before QTest sees the arguments, as a worker must not run the tests.
    // mid(2) drops the program name and the switch, so the job comes first in the list.
    if (argc > 1 && qstrcmp(argv[1], "--worker") == 0)
        return worker(app.arguments().mid(2));
    TstPostingRuns test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_posting_runs.moc"
