// Shared set-up of the receiving tests: every table of the program on the engine of the executable, a
// shop of items, suppliers and saved orders whose totals agree, a receipt over it, and the printer
// writing into memory. The posting tests' checker holds the books after each posting.
#pragma once

#include "../posting/PostingFixture.h"
#include "dUtils06.h"
#include "MemoryTransport.h"
#include "PurchaseReceiving.h"
#include "RawPrintSettings.h"
#include "ScriptedDialogAnswerer.h"
#include "TRAWPrinter.h"

#include <QTest>

namespace ReceivingTest {

// Takes only text that Currency::parse accepts: the result is dereferenced directly, so a bad
// literal has no error path.
inline Currency money(const QString& text)
{
    return *Currency::parse(text);
}

// One line of a saved order. The price stays text so that money() parses it as a decimal; {"A", 5,
// "4"} is five of A at 4.00, worth 20.00.
struct OrderLine {
    QString item;
    double quantity = 0;
    QString price;
};

// Holds one database, its open tables, a printer that writes to memory and the receipt under test.
// Tests fill it with the add methods, type lines into receipt(), call post() and read the rows
// back through the fixture's client.
class Shop {
public:
    // A new database with every table, or (existing) the one the fixture holds.
    explicit Shop(DbTest::Fixture& fixture, bool existing = false)
        : m_fixture(fixture)
    {
        db = fixture.open();
        data = std::make_unique<TData>();
        if (existing) {
            PostingTest::openDatabase(*data, fixture.spec());
        } else {
            PostingTest::prepareDatabase(*db, *data, fixture.spec());
            // Granted on a new database only; over an existing one the saved rights stay as they
            // are. A test of the refusal takes the right away again with setRight.
            setRight(KvelUsr::AllowReturn, true);
        }
        // Opened on the connection of data, so the Shop writes its orders over the same connection
        // that the receipt works on.
        orders = OpenTable(*data->dbKvel, QString::fromLatin1(KvelPos::TableName), QString::fromLatin1(KvelPos::ByPONumber), true);
        orderLines = OpenTable(*data->dbKvel, QString::fromLatin1(KvelPod::TableName), QString::fromLatin1(KvelPod::ByPONumber), true);
        printer.setTransportFactory(MemoryTransport::factory(log));
        settings.receiptPrinter = QStringLiteral("Receipts");
    }

    // Changes the first row of the users table, so the database must already hold a user.
    void setRight(const char* right, bool on)
    {
        Table& users = *data->UsrFile;
        users.first();
        users.edit();
        users.setValue(QString::fromLatin1(right), on);
        users.post();
    }

    void setDefault(const char* field, const QVariant& value)
    {
        Table& defaults = *data->DefFile;
        defaults.first();
        defaults.edit();
        defaults.setValue(QString::fromLatin1(field), value);
        defaults.post();
    }

    void addItem(const QString& code, const QString& retail, const QString& recentCost = QStringLiteral("0"),
        const QString& barcode = {}, int type = 0)
    {
        Table& items = *data->ItmFile;
        items.append();
        items.setValue(KvelItm::Code, code);
        items.setValue(KvelItm::StoreNo, 0);
        items.setValue(KvelItm::Type, type);
        items.setValue(KvelItm::Description1, QString(QStringLiteral("Item ") + code));
        items.setValue(KvelItm::RegularPrice, QVariant::fromValue(money(retail)));
        items.setValue(KvelItm::RecentCost, QVariant::fromValue(money(recentCost)));
        // Without a barcode the field is left unset instead of being stored as empty text.
        if (!barcode.isEmpty())
            items.setValue(KvelItm::Barcode, barcode);
        items.post();
    }

    // A ratio of 0 is a real case: a retail receipt from such a supplier gets a cost of 0.00.
    void addSupplier(const QString& code, const QString& name, double ratio = 0)
    {
        Table& suppliers = *data->VenFile;
        suppliers.append();
        suppliers.setValue(KvelSup::Code, code);
        suppliers.setValue(KvelSup::StoreNo, 0);
        suppliers.setValue(KvelSup::Name, name);
        suppliers.setValue(KvelSup::PriceCostRatio, ratio);
        suppliers.post();
    }

    // A saved order whose header, supplier and items agree; extra is what the header holds beyond its
    // lines.
    void addOrder(int number, const QString& supplier, const QList<OrderLine>& lines,
        const QString& extra = QStringLiteral("0"))
    {
        // The header starts at extra and gains each line below. Lines worth 20.00 and 4.00 with
        // extra 1.50 give a header of 25.50, so 1.50 remains once both lines are received.
        Currency amount = money(extra);
        int lineNo = 0;
        for (const OrderLine& l : lines) {
            orderLines->append();
            orderLines->setValue(KvelPod::PONumber, double(number));
            orderLines->setValue(KvelPod::StoreNo, 0);
            orderLines->setValue(KvelPod::LineNo, double(++lineNo));
            orderLines->setValue(KvelPod::ItemCode, l.item);
            orderLines->setValue(KvelPod::Quantity, l.quantity);
            orderLines->setValue(KvelPod::Price, QVariant::fromValue(money(l.price)));
            orderLines->post();
            amount += DollarValue(money(l.price).toDouble() * l.quantity);
            Table& items = *data->ItmFile;
            // QVERIFY returns from addOrder only: the test is marked as failed but its caller goes
            // on, with an order that has lines and no header. Add items and the supplier before
            // the order.
            QVERIFY(items.findKey({l.item, 0}));
            items.edit();
            // Added to what is there, so several orders of one item sum up: orders of 5 and 3
            // leave 8 on order.
            items.setValue(KvelItm::QtyOrdered, items.fieldByName(KvelItm::QtyOrdered).asFloat() + l.quantity);
            items.post();
        }
        orders->append();
        orders->setValue(KvelPos::PONumber, double(number));
        orders->setValue(KvelPos::StoreNo, 0);
        orders->setValue(KvelPos::SuppCode, supplier);
        orders->setValue(KvelPos::Date, QDate(2024, 3, 1));
        orders->setValue(KvelPos::Amount, QVariant::fromValue(amount));
        orders->post();
        Table& suppliers = *data->VenFile;
        QVERIFY(suppliers.findKey({supplier, 0}));
        suppliers.edit();
        // The supplier's open orders grow by the whole header amount, extra included, so that the
        // totals agree before a receipt touches them.
        suppliers.setValue(KvelSup::TotalOrders,
            QVariant::fromValue(suppliers.fieldByName(KvelSup::TotalOrders).asCurrency() + amount));
        suppliers.post();
    }

    // Built on first use and kept, so a test sets up, types and posts on one object. After
    // newReceipt() the next call builds another, and references taken earlier are no longer valid.
    PurchaseReceiving& receipt()
    {
        if (!m_receipt)
            m_receipt = std::make_unique<PurchaseReceiving>(*data);
        return *m_receipt;
    }
    void newReceipt() { m_receipt.reset(); }

    // Types a line as the grid stores it.
    void typeLine(const QString& code, int quantity, const QString& cost = {})
    {
        Table& lines = receipt().TrnData();
        lines.append();
        // The code goes first, because setting it fills in the item's own cost; a typed cost set
        // before it would be overwritten.
        receipt().SetLineCode(code);
        lines.setValue(PurchaseLineFields::Quantity, quantity);
        if (!cost.isEmpty())
            lines.setValue(PurchaseLineFields::Cost, QVariant::fromValue(money(cost)));
        lines.post();
    }

    // Posts with "Above information is correct?" answered Yes and the ticket declined.
    ReceivingPostResult post(ScriptedDialogAnswerer& user)
    {
        // The answers are queued before the call, since Post asks its questions while it runs.
        user.press('Y').press('N');
        return receipt().Post(printer, settings);
    }

    QString one(const QString& sql) const { return DatabaseClients::single(m_fixture.client(sql)); }
    // Gives the stored text for store 0. Currencies come back in ten-thousandths and need stored()
    // before a comparison. The code goes into the SQL as it is, so it must hold no quote.
    QString itemValue(const QString& code, const char* field) const
    {
        return one(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '%4' AND %5 = 0")
                       .arg(PostingTest::q(field), DbTest::from(KvelItm::TableName), PostingTest::q("Code"), code,
                           PostingTest::q("StoreNo")));
    }
    // A fault marks the test as failed but returns only from here, so the calling test runs on to
    // its next check.
    void checkBooks() const
    {
        const QStringList faults = PostingTest::stockFaults(m_fixture);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    DbTest::Fixture& m_fixture;
    // Members are destroyed in reverse order, so the two tables close before data, whose
    // connection they use.
    std::unique_ptr<Database> db;
    std::unique_ptr<TData> data;
    std::unique_ptr<Table> orders, orderLines;
    MemoryPrinterLog log;
    TRAWPrinter printer;
    RawPrintSettings settings;

private:
    // Declared last and so destroyed first: the receipt is built on *data, which must outlive it.
    std::unique_ptr<PurchaseReceiving> m_receipt;
};

}  // namespace ReceivingTest
