// The shop of the sale posting tests.
#include "SaleTestBase.h"

#include "InvoiceReversal.h"
#include "ProgramSettings.h"
#include "SaleLines.h"
#include "SalePostingSupport.h"
#include "Schema.h"

#include <algorithm>

using DbTest::from;

namespace {

// Quotes a column name the way the current engine wants it, as the same SQL text is run on SQLite
// and on PostgreSQL.
QString q(const QString& name)
{
    return SqlDialect::quote(name);
}

// Builds an SQL sum over numbered columns, from first to last inclusive. The number is padded with
// zeros to the given digits: "LastQty" with 1 to 5 gives LastQty1 to LastQty5, while "MQtySold1"
// with 1 to 12 and two digits gives MQtySold101 to MQtySold112. COALESCE is needed because a
// single NULL column would turn the whole sum into NULL.
QString sumOf(const QString& alias, const QString& stem, int first, int last, int digits = 1)
{
    QStringList parts;
    for (int n = first; n <= last; ++n)
        parts << QStringLiteral("COALESCE(%1.%2,0)").arg(alias, q(stem + QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0'))));
    return QLatin1Char('(') + parts.join(QLatin1String(" + ")) + QLatin1Char(')');
}

// Money is read from the database as a whole number of ten-thousandths, so 125000 becomes "12.5".
// The result is text that money() can take again.
QString moneyText(qint64 raw)
{
    return QString::number(double(raw) / 10000.0, 'g', 15);
}

} // namespace

// The text must be an amount that Currency::parse() accepts, as its result is dereferenced
// directly.
Currency money(const QString& text)
{
    return *Currency::parse(text);
}

// The order matters: the tables are created through db before attach() opens them, and the
// settings row and the user row are added after that. Those two rows stay current, and
// setVerification() and setRight() edit them without looking them up.
void SaleShop::setUp()
{
    db = fixture.open();
    for (const TnxcgTableInfo& info : TableInfo)
        db->createTable(info.build(), QString::fromLatin1(info.tableName.data(), qsizetype(info.tableName.size())));
    attach(fixture.spec());
    data->DefFile->append();
    data->DefFile->setValue(KvelDef::UpdateTracker, true);
    data->DefFile->post();
    data->UsrFile->append();
    data->UsrFile->setValue(KvelUsr::UserName, QStringLiteral("ADMIN"));
    data->UsrFile->setValue(KvelUsr::ItmModify, true);
    data->UsrFile->post();
    // These carry results and choices from one posting to another, so each shop resets them before
    // its first sale.
    SaveConfirmed = false;
    AutoPosting = false;
    ShortStockItems.clear();
    refreshes = 0;
    // The callback holds this shop's address, which is why tearDown() takes it away before
    // anything else.
    SetSalePostingRefresh([this] { ++refreshes; });
}

// Connects a fresh TData to a database whose tables already exist, so it can also be used on a
// shop that has been filled before. The sale lines are not part of that database: they get a table
// of their own in data->dbTmp, created anew here.
void SaleShop::attach(const ConnectionSpec& spec)
{
    data = std::make_unique<TData>();
    data->connect(spec);
    for (Table* t : {data->DefFile, data->UsrFile, data->ItmFile, data->IcTrn, data->VenFile, data->CusFile,
             data->LayFile, data->LydFile, data->CdtFile, data->RepFile, data->SalFile, data->SldFile})
        t->open();
    // With a filled database this makes the settings row and the user row current. In setUp() both
    // tables are still empty, and the rows appended there take that place.
    data->DefFile->first();
    data->UsrFile->first();
    lines = std::make_unique<Table>(data->dbTmp.get());
    // Takes the field definitions of the sale lines but a table name of its own. sell() fills this
    // table and hands it to PostSale() in place of the lines on the screen.
    TableDictionary defs = SaleLines::dictionary();
    defs.tableName = QStringLiteral("ScreenLines");
    lines->setTableName(defs.tableName);
    lines->setFieldDefs(defs);
    lines->createTable();
    lines->open();
}

// Takes things down in the reverse order of their making: the callback that points here, the line
// table that lives in data->dbTmp, the connections in data, and last the database itself.
void SaleShop::tearDown()
{
    SetSalePostingRefresh({});
    lines.reset();
    data.reset();
    db.reset();
}

void SaleShop::addItem(const QString& code, const QString& slotText, const QString& recentCost, int type)
{
    Table& items = *data->ItmFile;
    items.append();
    items.setValue(KvelItm::Code, code);
    items.setValue(KvelItm::StoreNo, 0);
    items.setValue(KvelItm::Type, type);
    items.setValue(KvelItm::RecentCost, QVariant::fromValue(money(recentCost)));
    double stock = 0;
    int n = 0;
    for (const QString& part : slotText.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        ++n;
        const double qty = part.section(QLatin1Char('@'), 0, 0).toDouble();
        items.setValue(KvelItm::LastQty(n), qty);
        items.setValue(KvelItm::LastPurQty(n), qty);
        items.setValue(KvelItm::LastCost(n), QVariant::fromValue(money(part.section(QLatin1Char('@'), 1))));
        items.setValue(KvelItm::LastRefer(n), QStringLiteral("R%1").arg(n));
        items.setValue(KvelItm::LastSupplier(n), QStringLiteral("SUP"));
        // The day is the lot number, so lot 1 is the oldest and the dates rise with the lots.
        items.setValue(KvelItm::LastDate(n), QDate(2020, 1, n));
        stock += qty;
    }
    // Summed from the lots rather than passed in, so a new item already meets the first rule of
    // checkBooks().
    items.setValue(KvelItm::QtyOnHand, stock);
    items.post();
}

// Leaves the sales and order totals unset. checkBooks() reads a missing total as 0, which fits a
// client who has not bought anything yet.
void SaleShop::addClient(const QString& telephone, const QString& name)
{
    Table& clients = *data->CusFile;
    clients.append();
    clients.setValue(KvelCus::Telephone1, telephone);
    clients.setValue(KvelCus::StoreNo, 0);
    clients.setValue(KvelCus::Name, name);
    clients.post();
}

void SaleShop::addRepair(int repairNo)
{
    Table& repairs = *data->RepFile;
    repairs.append();
    repairs.setValue(KvelRep::RepairNo, repairNo);
    repairs.setValue(KvelRep::StoreNo, 0);
    repairs.setValue(KvelRep::RepairStr, QString::number(repairNo));
    repairs.post();
}

// Writes only the header, without lines or deposits. checkBooks() accepts that: with no open line
// the layaway does not count in the client's orders, and with slot 1 empty its completed mark is
// not compared.
void SaleShop::addLayaway(int controlNo, const QString& telephone, const QString& subTotal, const QString& gst,
    const QString& pst)
{
    Table& layaways = *data->LayFile;
    layaways.append();
    layaways.setValue(KvelLay::ControlNo, controlNo);
    layaways.setValue(KvelLay::StoreNo, 0);
    layaways.setValue(KvelLay::ControlStr, QString::number(controlNo));
    layaways.setValue(KvelLay::Telephone, telephone);
    layaways.setValue(KvelLay::SubTotal, QVariant::fromValue(money(subTotal)));
    layaways.setValue(KvelLay::TotalGST, QVariant::fromValue(money(gst)));
    layaways.setValue(KvelLay::TotalPST, QVariant::fromValue(money(pst)));
    layaways.post();
}

void SaleShop::setVerification(int setting)
{
    data->DefFile->edit();
    data->DefFile->setValue(KvelDef::QtyVerification, setting);
    data->DefFile->post();
}

// The right is named by its column in the user table, and the change applies to the current user
// row.
void SaleShop::setRight(const char* right, bool on)
{
    data->UsrFile->edit();
    data->UsrFile->setValue(QString::fromLatin1(right), on);
    data->UsrFile->post();
}

// Finds the item by code in store 0; if it is missing, the test is marked failed and nothing is
// changed. The field is set alone, with nothing else brought into line, so a new QtyOnHand without
// matching lots makes checkBooks() report the item.
void SaleShop::setItem(const QString& code, const char* field, const QVariant& value)
{
    QVERIFY(data->ItmFile->findKey({code, 0}));
    data->ItmFile->edit();
    data->ItmFile->setValue(QString::fromLatin1(field), value);
    data->ItmFile->post();
}

// Plays one whole sale: fills the line table, then writes the header and posts within one
// transaction, so both belong to the same unit of work. It returns the receipt number of the new
// header, or 0 if the header was never written.
qint64 SaleShop::sell(const SaleDoc& doc)
{
    // Lines left from the previous sale would otherwise be posted again with this one.
    lines->emptyTable();
    lines->refresh();
    for (const SaleLine& l : doc.lines) {
        lines->append();
        lines->setValue(SaleLines::Code, l.code);
        lines->setValue(SaleLines::Description, QString(QStringLiteral("Item ") + l.code));
        lines->setValue(SaleLines::RetailPrice, QVariant::fromValue(money(l.price)));
        lines->setValue(SaleLines::Quantity, l.qty);
        // Retail price and selling price are the same here, so a reduction shows only in
        // AddDiscount.
        lines->setValue(SaleLines::Price, QVariant::fromValue(money(l.price)));
        lines->setValue(SaleLines::AddDiscount, QVariant::fromValue(money(l.addDiscount)));
        lines->post();
    }
    lines->first();
    // The order total is always derived: 100.00 with 5.00 and 9.98 of tax gives 114.98. The
    // deposit is passed beside it and not taken off.
    const SaleAmounts amounts{.subTotal = money(doc.subTotal), .totalGst = money(doc.gst), .totalPst = money(doc.pst),
        .orderTotal = money(doc.subTotal) + money(doc.gst) + money(doc.pst), .changeDue = money(doc.changeDue),
        .deposit = money(doc.deposit)};
    qint64 receiptNo = 0;
    SalePostingTransaction(*data, [&] {
        Table& h = *data->SalFile;
        h.append();
        h.setValue(KvelSal::Date, doc.date);
        h.setValue(KvelSal::StoreNo, 0);
        h.setValue(KvelSal::Telephone, doc.telephone);
        h.setValue(KvelSal::TransType, doc.kind);
        h.setValue(KvelSal::ControlNo, doc.controlNo);
        h.setValue(KvelSal::RepairNo, doc.repairNo);
        h.setValue(KvelSal::SubTotal, QVariant::fromValue(amounts.subTotal));
        h.setValue(KvelSal::TotalGST, QVariant::fromValue(amounts.totalGst));
        h.setValue(KvelSal::TotalPST, QVariant::fromValue(amounts.totalPst));
        h.setValue(KvelSal::Deposit, QVariant::fromValue(amounts.deposit));
        // A payment slot with a note number becomes type 1 with its amount and note; the others
        // get type 0 and no amount. The fields count from 1 and the arrays from 0. checkBooks()
        // later counts the notes paid by this same type 1.
        for (int k = 1; k <= 3; ++k) {
            const bool note = !doc.creditRec[k - 1].isEmpty();
            h.setValue(KvelSal::PaymentType(k), note ? 1 : 0);
            if (note) {
                h.setValue(KvelSal::PayReceived(k), QVariant::fromValue(money(doc.creditPaid[k - 1])));
                h.setValue(KvelSal::CreditNoteRec(k), doc.creditRec[k - 1]);
            }
        }
        h.setValue(KvelSal::CreditNoteGiven, doc.creditGiven);
        h.post();
        // The number is never set above, so it can be read only once the header has been posted.
        // PostSale() is not told it either: it receives just data, with SalFile standing on the
        // new header.
        receiptNo = h.fieldByName(KvelSal::ReceiptNo).asInteger();
        PostSale(doc.kind, *lines, amounts, *data);
    });
    return receiptNo;
}

// ReverseInvoice() is given the total but no receipt number, so SalFile must be put on the sale
// before the transaction starts.
void SaleShop::reverse(qint64 receiptNo, const QString& orderTotal)
{
    if (!data->SalFile->findKey({receiptNo, 0}))
        QTest::qFail("no such sale", __FILE__, __LINE__);
    SalePostingTransaction(*data, [&] { ReverseInvoice(money(orderTotal), *data); });
}

// Reads the stored lines back in line order as SaleLine values, with the amounts turned into text
// again, so they can go straight into the next SaleDoc.
QList<SaleLine> SaleShop::layawayLines(int controlNo) const
{
    QList<SaleLine> result;
    // The control number is an integer and cannot join the arg() call that takes several strings,
    // so the placeholders are filled in three steps: %1 to %6, then %7, then %8.
    for (const QString& row : rows(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 = %7 ORDER BY %8")
                                       .arg(q(KvelLyd::ItemCode), q(KvelLyd::Quantity), q(KvelLyd::Price),
                                           q(KvelLyd::AddDiscount), from(KvelLyd::TableName), q(KvelLyd::ControlNo))
                                       .arg(controlNo)
                                       .arg(q(KvelLyd::LineNo)))) {
        const QStringList v = row.split(QLatin1Char('|'));
        result << SaleLine{.code = v.value(0), .qty = v.value(1).toDouble(), .price = moneyText(v.value(2).toLongLong()),
            .addDiscount = moneyText(v.value(3).toLongLong())};
    }
    return result;
}

// Takes the first row of the result as a number. No row gives 0 as well, so a 0 does not prove
// that the row exists.
double SaleShop::number(const QString& sql) const
{
    return rows(sql).value(0).toDouble();
}

// Returns the value as the database prints it, so money comes as ten-thousandths: 12.50 reads
// "125000". An unknown code gives an empty text.
QString SaleShop::itemValue(const QString& code, const QString& field) const
{
    return rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '%4'")
                    .arg(q(field), from(KvelItm::TableName), q(KvelItm::Code), code))
        .value(0);
}

QString SaleShop::slotsOf(const QString& code) const
{
    QStringList columns;
    for (int n = 1; n <= 5; ++n)
        columns << q(KvelItm::LastQty(n)) << q(KvelItm::LastCost(n)) << q(KvelItm::LastSupplier(n));
    const QStringList v = rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '%4'")
                                   .arg(columns.join(u','), from(KvelItm::TableName), q(KvelItm::Code), code))
                              .value(0)
                              .split(QLatin1Char('|'));
    QStringList slots;
    for (int n = 0; n < 5; ++n) {
        // The columns were asked for in groups of three, so lot n, counted from 0 here, starts at
        // 3 * n with quantity, cost and supplier.
        const double qty = v.value(3 * n).toDouble();
        if (qty != 0)
            slots << QStringLiteral("%1@%2:%3").arg(QString::number(qty, 'g', 15), moneyText(v.value(3 * n + 1).toLongLong()),
                v.value(3 * n + 2));
    }
    return slots.join(u' ');
}

QStringList SaleShop::dump() const
{
    // One client run for all tables: a marker row, then the table's rows.
    QStringList statements;
    for (const TnxcgTableInfo& info : TableInfo) {
        const QString table = QString::fromLatin1(info.tableName.data(), qsizetype(info.tableName.size()));
        // The marker is selected even for an empty table, so each table shows up in the dump.
        statements << QStringLiteral("SELECT '#%1'").arg(table) << QStringLiteral("SELECT * FROM %1").arg(from(table));
    }
    QStringList out;
    if (DbTest::Engine == DatabaseEngine::SQLite) {
        out = rows(statements.join(QLatin1String(";\n")));
    } else {
        const TestTools::ToolRun r = DatabaseClients::runPsql(DbTest::pgDatabaseName(), statements);
        if (!r.ok)
            QTest::qFail("psql failed", __FILE__, __LINE__);
        out = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QStringList all;
    QStringList tableRows;
    // Sorts the rows of one table before adding them, because a SELECT without ORDER BY promises
    // no order and two dumps of the same data must compare equal.
    auto flush = [&] {
        std::sort(tableRows.begin(), tableRows.end());
        all << tableRows;
        tableRows.clear();
    };
    for (const QString& line : out) {
        // A marker is known only by its first character. It closes the table before it; at the
        // first marker there is nothing collected yet and flush() adds nothing.
        if (line.startsWith(QLatin1Char('#'))) {
            flush();
            all << line;
        } else {
            tableRows << line;
        }
    }
    // No marker follows the last table, so its rows are added here.
    flush();
    return all;
}

// The books in step:
//  (1) an item's stock is the sum of its lots; its quantity sold the sum of its months and of its sale
//      rows; its cost of goods and sales totals the sums of its sale rows' Cost and Amount; its quantity
//      on layaway the sum of the open layaway lines;
//  (2) a sale has one sale row per line with an item code, and its lines carry the rows' cost;
//  (3) a client's sales are the sum of its months and of its sales, its orders the sum of its layaways
//      not yet picked up;
//  (4) a layaway's deposits fill the slots in order, Deposit0 only behind nine; it is completed exactly
//      when its deposits pay its total;
//  (5) every credit-note row belongs to a sale, and a live sale has one row per note paid and given.
void SaleShop::checkBooks() const
{
    // Each query below selects the keys of the records that break a rule, so an empty result means
    // the rule holds and the message names the offenders. The first broken rule ends the check.
    const QString itm = from(KvelItm::TableName), itr = from(KvelItr::TableName), sal = from(KvelSal::TableName),
                  sld = from(KvelSld::TableName), lay = from(KvelLay::TableName), lyd = from(KvelLyd::TableName),
                  cdt = from(KvelCdt::TableName), cus = from(KvelCus::TableName);
    // The first argument puts "%1" back in place of itself, so the finished text still has one
    // open placeholder. It is filled later with Quantity, Cost or Amount.
    const QString saleRows = QStringLiteral("(SELECT COALESCE(SUM(r.%1),0) FROM %2 r WHERE r.%3 = i.%3 AND r.%4 = i.%4 AND r.%5 = 2)")
                                 .arg(QStringLiteral("%1"), itr, q(KvelItr::Code), q(KvelItr::StoreNo), q(KvelItr::Type));
    // A line whose Completed is NULL counts as open. The lines are matched by item code alone,
    // whereas the sale rows above are matched by store too.
    const QString openLayaway = QStringLiteral("(SELECT COALESCE(SUM(l.%1),0) FROM %2 l WHERE l.%3 = i.%4 AND NOT COALESCE(l.%5, FALSE))")
                                    .arg(q(KvelLyd::Quantity), lyd, q(KvelLyd::ItemCode), q(KvelItm::Code), q(KvelLyd::Completed));
    const QString col = QStringLiteral("COALESCE(i.%1,0)");
    // Quantities are compared with a tolerance of 0.00005, costs and amounts exactly. An item with
    // 8 in stock that sells 2 for the first time must show lots adding up to 6, and months and
    // sale rows adding up to 2 each. TotalAvgCost and TotalAvgPrice are held against sums, so they
    // are running totals here, not averages.
    const QStringList items = rows(
        QStringLiteral("SELECT i.%1 FROM %2 i WHERE ABS(%3 - %4) > 0.00005 OR ABS(%5 - %6) > 0.00005 OR ABS(%5 - %7) > 0.00005 "
                       "OR %8 <> %9 OR %10 <> %11 OR ABS(%12 - %13) > 0.00005")
            .arg(q(KvelItm::Code), itm, col.arg(q(KvelItm::QtyOnHand)), sumOf(QStringLiteral("i"), QStringLiteral("LastQty"), 1, 5),
                col.arg(q(KvelItm::TotalQtySold)), sumOf(QStringLiteral("i"), QStringLiteral("MQtySold1"), 1, 12, 2),
                saleRows.arg(q(KvelItr::Quantity)), col.arg(q(KvelItm::TotalAvgCost)), saleRows.arg(q(KvelItr::Cost)))
            .arg(col.arg(q(KvelItm::TotalAvgPrice)), saleRows.arg(q(KvelItr::Amount)), col.arg(q(KvelItm::QtyLayAway)),
                openLayaway));
    QVERIFY2(items.isEmpty(), qPrintable(QStringLiteral("items out of step: ") + items.join(u',')));

    // A line whose item code is NULL, empty or only spaces moves no stock and needs no sale row,
    // so it is left out of both the count and the cost.
    const QString coded = QStringLiteral("d.%1 = s.%1 AND d.%2 = s.%2 AND TRIM(COALESCE(d.%3,'')) <> ''")
                              .arg(q(KvelSld::ReceiptNo), q(KvelSld::StoreNo), q(KvelSld::ItemCode));
    const QString ofSale = QStringLiteral("r.%1 = s.%2 AND r.%3 = 2").arg(q(KvelItr::ReceiptNo), q(KvelSal::ReceiptNo), q(KvelItr::Type));
    const QStringList sales = rows(
        QStringLiteral("SELECT s.%1 FROM %2 s WHERE (SELECT COUNT(*) FROM %3 d WHERE %4) <> (SELECT COUNT(*) FROM %5 r WHERE %6) "
                       "OR (SELECT COALESCE(SUM(d.%7),0) FROM %3 d WHERE %4) <> (SELECT COALESCE(SUM(r.%8),0) FROM %5 r WHERE %6)")
            .arg(q(KvelSal::ReceiptNo), sal, sld, coded, itr, ofSale, q(KvelSld::Cost), q(KvelItr::Cost)));
    QVERIFY2(sales.isEmpty(), qPrintable(QStringLiteral("sales out of step: ") + sales.join(u',')));
    // The query before starts from the sales and cannot see a row whose sale is gone, so the
    // opposite direction is checked as well.
    const QStringList orphans = rows(QStringLiteral("SELECT r.%1 FROM %2 r WHERE r.%3 = 2 AND NOT EXISTS (SELECT 1 FROM %4 s WHERE s.%5 = r.%1)")
                                         .arg(q(KvelItr::ReceiptNo), itr, q(KvelItr::Type), sal, q(KvelSal::ReceiptNo)));
    QVERIFY2(orphans.isEmpty(), qPrintable(QStringLiteral("sale rows without a sale: ") + orphans.join(u',')));

    const QString saleTotal = QStringLiteral("COALESCE(s.%1,0) + COALESCE(s.%2,0) + COALESCE(s.%3,0)")
                                  .arg(q(KvelSal::SubTotal), q(KvelSal::TotalGST), q(KvelSal::TotalPST));
    const QString layTotal = QStringLiteral("COALESCE(l.%1,0) + COALESCE(l.%2,0) + COALESCE(l.%3,0)")
                                 .arg(q(KvelLay::SubTotal), q(KvelLay::TotalGST), q(KvelLay::TotalPST));
    // Only sales of type 0 and 3 count for the client; one whose type is NULL drops out too. For
    // the orders, a single open line is enough to count the layaway's whole total, taxes included.
    const QStringList clients = rows(
        QStringLiteral("SELECT c.%1 FROM %2 c WHERE COALESCE(c.%3,0) <> %4 "
                       "OR COALESCE(c.%3,0) <> (SELECT COALESCE(SUM(%5),0) FROM %6 s WHERE s.%7 = c.%1 AND s.%8 IN (0, 3)) "
                       "OR COALESCE(c.%9,0) <> (SELECT COALESCE(SUM(%10),0) FROM %11 l WHERE l.%12 = c.%1 AND EXISTS "
                       "(SELECT 1 FROM %13 d WHERE d.%14 = l.%14 AND NOT COALESCE(d.%15, FALSE)))")
            .arg(q(KvelCus::Telephone1), cus, q(KvelCus::TotalInvoice), sumOf(QStringLiteral("c"), QStringLiteral("MSales1"), 1, 12, 2),
                saleTotal, sal, q(KvelSal::Telephone), q(KvelSal::TransType), q(KvelCus::TotalOrders))
            .arg(layTotal, lay, q(KvelLay::Telephone), lyd, q(KvelLyd::ControlNo), q(KvelLyd::Completed)));
    QVERIFY2(clients.isEmpty(), qPrintable(QStringLiteral("clients out of step: ") + clients.join(u',')));

    QStringList gaps;
    QStringList deposits;
    // Either a transaction number or a deposit marks a slot as used, so a slot with a number and a
    // deposit of 0 is no gap.
    auto filled = [](int k) {
        return QStringLiteral("(COALESCE(l.%1,0) <> 0 OR COALESCE(l.%2,0) <> 0)").arg(q(KvelLay::TransNo(k)), q(KvelLay::Deposit(k)));
    };
    // Comparing neighbours is enough to find any hole. With slots 1, 2 and 4 used, the pair 3 and
    // 4 breaks the rule.
    for (int k = 1; k < 9; ++k)
        gaps << QStringLiteral("(NOT %1 AND %2)").arg(filled(k), filled(k + 1));
    gaps << QStringLiteral("(COALESCE(l.%1,0) <> 0 AND NOT %2)").arg(q(KvelLay::Deposit0), filled(9));
    // The sum includes Deposit0. A total of 114.98 is paid by deposits of 50.00 and 64.98; the
    // match must be exact.
    const QString paid = QStringLiteral("(%1) = %2").arg(layTotal, sumOf(QStringLiteral("l"), QStringLiteral("Deposit"), 0, 9));
    // The completed mark is compared only once slot 1 is used, so a layaway without deposits
    // passes whatever its mark.
    const QStringList layaways = rows(
        QStringLiteral("SELECT l.%1 FROM %2 l WHERE %3 OR (%4 AND COALESCE(l.%5, FALSE) <> (%6))")
            .arg(q(KvelLay::ControlNo), lay, gaps.join(QLatin1String(" OR ")), filled(1), q(KvelLay::Completed), paid));
    QVERIFY2(layaways.isEmpty(), qPrintable(QStringLiteral("layaways out of step: ") + layaways.join(u',')));

    const QStringList loose = rows(QStringLiteral("SELECT n.%1 FROM %2 n WHERE NOT EXISTS (SELECT 1 FROM %3 s WHERE s.%4 = n.%5)")
                                       .arg(q(KvelCdt::CreditNo), cdt, sal, q(KvelSal::ReceiptNo), q(KvelCdt::ReceiptNo)));
    QVERIFY2(loose.isEmpty(), qPrintable(QStringLiteral("credit notes without a sale: ") + loose.join(u',')));
    // Adds up to between 0 and 3 notes per sale. PayReceived is in ten-thousandths, so a payment
    // must be above 0.001 to count as a note.
    QStringList notesPaid;
    for (int k = 1; k <= 3; ++k)
        notesPaid << QStringLiteral("CASE WHEN s.%1 = 1 AND s.%2 > 10 THEN 1 ELSE 0 END").arg(q(KvelSal::PaymentType(k)), q(KvelSal::PayReceived(k)));
    const QString ofNote = QStringLiteral("n.%1 = s.%2").arg(q(KvelCdt::ReceiptNo), q(KvelSal::ReceiptNo));
    // Sales whose type is NULL are not counted as live and are skipped. Paid and given notes share
    // one table and are told apart by which of the two amounts is filled in.
    const QStringList notes = rows(
        QStringLiteral("SELECT s.%1 FROM %2 s WHERE s.%3 IS NOT NULL AND ("
                       "(SELECT COUNT(*) FROM %4 n WHERE %5 AND n.%6 IS NOT NULL) <> %7 OR "
                       "(SELECT COUNT(*) FROM %4 n WHERE %5 AND n.%8 IS NOT NULL) <> CASE WHEN TRIM(COALESCE(s.%9,'')) <> '' THEN 1 ELSE 0 END)")
            .arg(q(KvelSal::ReceiptNo), sal, q(KvelSal::TransType), cdt, ofNote, q(KvelCdt::CdtAmtReceived),
                notesPaid.join(QLatin1String(" + ")), q(KvelCdt::CdtAmtGiven), q(KvelSal::CreditNoteGiven)));
    QVERIFY2(notes.isEmpty(), qPrintable(QStringLiteral("credit notes out of step: ") + notes.join(u',')));
}
