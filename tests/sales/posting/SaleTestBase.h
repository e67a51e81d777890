// A shop on a database of its own with every table of the program, for the sale posting tests: items
// with a purchase history, clients, layaways, repairs, sales saved and posted as the sale screen does,
// dumps of every table by the engine's own client, and a checker in plain SQL that holds the items,
// the sales, the layaways, the clients and the credit notes against each other.
#pragma once

#include "DbTestFixture.h"
#include "SalePosting.h"
#include "TData.h"

#include <QStringList>
#include <memory>

Currency money(const QString& text);

struct SaleLine {
    QString code = {};
    double qty = 1;
    QString price = QStringLiteral("10");
    QString addDiscount = QStringLiteral("0");
};

// A sale as the sale screen saves it; amounts as text. Credit notes paid: number and amount by payment.
struct SaleDoc {
    int kind = SaleKind::Sale;
    QString telephone = {};
    QString controlNo = {};
    QString repairNo = {};
    QList<SaleLine> lines = {};
    QString subTotal = QStringLiteral("0");
    QString gst = QStringLiteral("0");
    QString pst = QStringLiteral("0");
    QString changeDue = QStringLiteral("0");
    QString deposit = QStringLiteral("0");
    std::array<QString, 3> creditRec = {};
    std::array<QString, 3> creditPaid = {};
    QString creditGiven = {};
    QDateTime date = QDateTime(QDate(2024, 3, 15), QTime(10, 0));
};

class SaleShop {
public:
    // A fresh database; false (with the test marked) when it cannot be made.
    void setUp();
    // Connects to a shop that another process made (the cursors and the screen's lines only).
    void attach(const ConnectionSpec& spec);
    void tearDown();

    void addItem(const QString& code, const QString& slots = {}, const QString& recentCost = QStringLiteral("3"),
        int type = 0);
    void addClient(const QString& telephone, const QString& name = QStringLiteral("Client"));
    void addRepair(int repairNo);
    // A new layaway header as the sale screen saves it before posting kind 1 (totals of the lines).
    void addLayaway(int controlNo, const QString& telephone, const QString& subTotal, const QString& gst = QStringLiteral("0"),
        const QString& pst = QStringLiteral("0"));
    void setVerification(int setting);
    void setRight(const char* right, bool on);
    void setItem(const QString& code, const char* field, const QVariant& value);

    // Saves the header and posts the sale in one posting transaction; gives the receipt number.
    qint64 sell(const SaleDoc& doc);
    // Makes the receipt current and reverses it with its order total.
    void reverse(qint64 receiptNo, const QString& orderTotal);
    // The lines of a layaway as the sale screen loads them for a payment or pick-up.
    QList<SaleLine> layawayLines(int controlNo) const;

    double number(const QString& sql) const;
    QStringList rows(const QString& sql) const { return fixture.client(sql); }
    QString itemValue(const QString& code, const QString& field) const;
    QString slotsOf(const QString& code) const; // "qty@cost:supplier" newest first, empty slots left out
    QStringList dump() const;                   // every table, rows sorted
    void checkBooks() const;

    DbTest::Fixture fixture;
    std::unique_ptr<Database> db;
    std::unique_ptr<TData> data;
    std::unique_ptr<Table> lines; // the sale screen's memory table
    int refreshes = 0;
};
