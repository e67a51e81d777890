// A small shop to try the till on: the program's tables in a program folder as a variant-3 log-in makes
// them, a clerk, two items with stock, a client and that client's sales posted by the sale posting:
// a plain cash sale, a return giving a credit note, a layaway of two deposits, an open repair and a
// completed repair picked up by a sale.
//
//     KvelSeedSales <program folder>
//
// The folder gets "Dta/Kvel.db"; the clerk's name and password are printed. A folder that already holds
// sales is left alone.
#include "DatabaseVerifier.h"
#include "DialogSeam.h"
#include "LoginTables.h"
#include "PostingSupport.h"
#include "ProgramSettings.h"
#include "SaleLines.h"
#include "SalePosting.h"
#include "SalePostingSupport.h"
#include "SaleSupport.h"
#include "Schema.h"
#include "SettingsFile.h"
#include "TData.h"
#include "TrackerEvents.h"
#include "dUtils06.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <cstdio>

namespace {

// The same constants are stored by shop() and printed by main(), so the log-in shown at the end is
// the one that was written.
constexpr char ClerkName[] = "CLERK";
constexpr char ClerkPassword[] = "clerk48";
// This number links the demo data: the client record, both repairs, each sale header and the
// layaway header carry it, so changing it here changes them all together.
constexpr char ClientTelephone[] = "5145550100";
constexpr char SoldItem[] = "RING100";
constexpr char OtherItem[] = "WATCH200";
// Rates are in percent. They go into the company record, each sale header and the deposit split,
// but the tax amounts in sales() are typed by hand: 9.975 % of 100 is 9.975, entered there as
// 9.98. A change of rate means working those amounts out again.
constexpr double GstRate = 5;
constexpr double PstRate = 9.975;

// The parse result is used unchecked, so the text must be an amount that Currency::parse accepts;
// the callers here pass plain literals.
Currency money(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// Keeps the value a Currency inside the QVariant, so an amount reaches setValue without passing
// through a double.
QVariant cash(Currency c)
{
    return QVariant::fromValue(c);
}

// Answers the creation questions of the verification with "All" (or Yes), anything else with its first
// button, and prints what it was asked.
class SeedAnswerer : public DialogAnswerer {
public:
    // Lets the verification run with nobody at the keyboard. Only the fall-back prints its
    // question; one answered by letter passes silently.
    DialogReply answer(const DialogRequest& request) override
    {
        // A is tried before Y, so a question offering both gets the answer that covers the rest as
        // well. A result of zero or less from buttonFor counts as no such button.
        for (QChar letter : { QLatin1Char('A'), QLatin1Char('Y') }) {
            if (const int b = request.buttonFor(letter); b > 0)
                return DialogReply::pressed(b);
        }
        std::fprintf(stderr, "%s\n", qPrintable(request.text));
        return DialogReply::pressed(1);
    }
};

// The data module's cursors by the names the verification knows them by.
TableComponents components(TData& data)
{
    // The function returned keeps a reference to data, so data must outlive it. The list is built
    // anew on each call and therefore gives the cursors as they are at that moment; a name not in
    // it yields nullptr.
    return [&data](std::string_view name) -> Table* {
        const std::pair<std::string_view, Table*> tables[] = {
            { "VYRTrk", data.VYRTrk }, { "CmpFile", data.CmpFile }, { "DefFile", data.DefFile },
            { "UsrFile", data.UsrFile }, { "TimFile", data.TimFile }, { "StrFile", data.StrFile },
            { "CusFile", data.CusFile }, { "ClbFile", data.ClbFile }, { "VenFile", data.VenFile },
            { "SlbFile", data.SlbFile }, { "ItmFile", data.ItmFile }, { "IcTrn", data.IcTrn },
            { "IlbFile", data.IlbFile }, { "CatFile", data.CatFile }, { "DesFile", data.DesFile },
            { "LayFile", data.LayFile }, { "LydFile", data.LydFile }, { "CdtFile", data.CdtFile },
            { "RepFile", data.RepFile }, { "RlbFile", data.RlbFile }, { "SalFile", data.SalFile },
            { "SldFile", data.SldFile }, { "PosFile", data.PosFile }, { "PodFile", data.PodFile },
            { "InvFile", data.InvFile }, { "IndFile", data.IndFile },
        };
        for (const auto& [n, t] : tables) {
            if (n == name)
                return t;
        }
        return nullptr;
    };
}

// One sale as the sale screen hands it to the posting.
struct SeedSale {
    // sales() fills this struct with designated initialisers, which must follow the order of
    // declaration, so moving a field here can stop those calls from compiling.
    int kind = SaleKind::Sale;
    // A return is a negative quantity at the ordinary positive price.
    QList<std::pair<QString, double>> lines; // item code, quantity (at the item's price)
    // These are the amounts of the whole order, for layaways too; post() works out the share that
    // belongs to a deposit.
    Currency orderSubTotal, orderGst, orderPst;
    // Only the deposit made with this posting; post() adds depositsBefore to get the running
    // total.
    Currency deposit; // layaway kinds
    Currency depositsBefore; // layaway kinds 2 and 3
    Currency paid; // cash tendered
    QString controlNo, creditGiven, repairNo;
    Currency repairPrice, repairCost;
    QString repairDescription;
};

// shop() must run before sales(), because the postings look up its items and refer to its client,
// repairs and layaway counter settings. The object keeps a reference to the data module, which
// must outlive it.
class Seeder {
public:
    explicit Seeder(TData& data)
        : m_data(data)
        , m_lines(data.dbTmp.get())
    {
        // The lines table takes the field layout of the till's own sale lines but a name of its
        // own, in the temporary database. Name and fields have to be set before createTable(), and
        // the table stays open for all the postings.
        TableDictionary defs = SaleLines::dictionary();
        defs.tableName = QStringLiteral("SeedLines");
        m_lines.setTableName(defs.tableName);
        m_lines.setFieldDefs(defs);
        m_lines.createTable();
        m_lines.open();
    }

    void shop()
    {
        // The company and defaults records are edited in place, not appended, so this counts on
        // the verification having left a row in each table.
        Table& company = *m_data.CmpFile;
        company.first();
        company.edit();
        company.setValue(KvelCmp::CompanyName, QStringLiteral("KVEL DEMO SHOP"));
        company.setValue(KvelCmp::FedTaxRate, GstRate);
        company.setValue(KvelCmp::ProvTaxRate, PstRate);
        company.post();

        Table& defaults = *m_data.DefFile;
        defaults.first();
        defaults.edit();
        defaults.setValue(KvelDef::UpdateTracker, true);
        defaults.post();

        Table& users = *m_data.UsrFile;
        users.append();
        users.setValue(KvelUsr::UserName, QString::fromLatin1(ClerkName));
        users.setValue(KvelUsr::Password, Encrypt(true, QString::fromLatin1(ClerkPassword)));
        // Going through the dictionary gives each Boolean field of the user an explicit false,
        // including one added to the table later. The rights granted below must come after this
        // loop, or it would clear them again.
        for (const FieldDef& field : users.dictionary().fields) {
            if (field.type == FieldType::Boolean)
                users.setValue(field.name, false);
        }
        for (const char* right : { KvelUsr::OpenDrawer, KvelUsr::ItmFile })
            users.setValue(QString::fromLatin1(right), true);
        users.post();
        // The postings act as the administrator, who made the shop.
        users.first();
        // Appending the clerk moved the cursor, so the search starts again from the first row.
        // What counts is where the cursor stops: it must be left on the administrator when sales()
        // runs.
        while (!users.eof() && users.fieldByName(KvelUsr::UserName).asString() != QLatin1String("Administrator"))
            users.next();

        addItem(SoldItem, "GOLD RING", money("100"), 10, money("40"));
        addItem(OtherItem, "STEEL WATCH", money("250"), 5, money("120"));

        Table& clients = *m_data.CusFile;
        clients.append();
        clients.setValue(KvelCus::Telephone1, QString::fromLatin1(ClientTelephone));
        clients.setValue(KvelCus::StoreNo, 0);
        clients.setValue(KvelCus::Name, QStringLiteral("MARIE TREMBLAY"));
        clients.setValue(KvelCus::Address1, QStringLiteral("12 RUE PRINCIPALE"));
        clients.setValue(KvelCus::City, QStringLiteral("MONTREAL"));
        clients.setValue(KvelCus::Province, QStringLiteral("QC"));
        clients.setValue(KvelCus::Active, true);
        // A client starts with the shop's default language, as one added at the till or in the client
        // file does.
        clients.setValue(KvelCus::Language, defaults.fieldByName(KvelDef::CusLanguage).value());
        clients.setValue(KvelCus::DateEntered, QDate::currentDate());
        clients.post();

        // Repair 2 must agree with the last posting in sales(), which repeats its number, price,
        // cost and description as literals.
        addRepair(1, QStringLiteral("RING RESIZE"), money("35"), money("10"), false);
        addRepair(2, QStringLiteral("WATCH BATTERY"), money("45"), money("8"), true);
    }

    void sales()
    {
        // One piece comes to 100 + 5 + 9.98 = 114.98. The first sale tenders 120, so post() works
        // out 5.02 of change.
        const Currency price = money("100");
        const Currency gst = money("5"), pst = money("9.98");
        // A plain cash sale.
        post({ .kind = SaleKind::Sale, .lines = { { SoldItem, 1 } }, .orderSubTotal = price, .orderGst = gst,
            .orderPst = pst, .paid = money("120") });
        // The item brought back: its amount given as a credit note.
        post({ .kind = SaleKind::Sale, .lines = { { SoldItem, -1 } }, .orderSubTotal = -price, .orderGst = -gst,
            .orderPst = -pst, .creditGiven = QString::number(counter(KvelDef::LastCreditNo) + 1) });
        // A layaway of the item: the first deposit, then a second one.
        const QString controlNo = QString::number(counter(KvelDef::LastLayawayNo) + 1);
        // The control number was worked out once, before this posting, and is used again for the
        // second deposit, which ties both to one layaway. After this deposit the balance is 114.98
        // - 20 = 94.98.
        post({ .kind = SaleKind::NewLayaway, .lines = { { SoldItem, 1 } }, .orderSubTotal = price, .orderGst = gst,
            .orderPst = pst, .deposit = money("20"), .paid = money("20"), .controlNo = controlNo });
        // depositsBefore must equal the deposit posted above. The header then shows 50 deposited
        // in all and a balance of 64.98.
        post({ .kind = SaleKind::LayawayPayment, .lines = { { SoldItem, 1 } }, .orderSubTotal = price,
            .orderGst = gst, .orderPst = pst, .deposit = money("30"), .depositsBefore = money("20"),
            .paid = money("30"), .controlNo = controlNo });
        // The completed repair picked up (repair 1 stays open).
        post({ .kind = SaleKind::Sale, .orderSubTotal = money("45"), .orderGst = money("2.25"),
            .orderPst = money("4.49"), .paid = money("51.74"), .repairNo = QStringLiteral("2"),
            .repairPrice = money("45"), .repairCost = money("8"), .repairDescription = QStringLiteral("WATCH BATTERY") });
    }

private:
    // Gives the last number used, so callers add 1 for the next. The refresh matters because
    // postings made since the previous read may have moved the counter.
    qint64 counter(const char* field)
    {
        m_data.DefFile->refresh();
        m_data.DefFile->first();
        return m_data.DefFile->fieldByName(QString::fromLatin1(field)).asInteger();
    }

    // The whole stock is entered as a single purchase in slot 1, and QtyOnHand gets the same
    // figure so that the two agree: for the ring, 10 pieces at a cost of 40.
    void addItem(const char* code, const char* description, Currency price, double stock, Currency cost)
    {
        Table& items = *m_data.ItmFile;
        items.append();
        items.setValue(KvelItm::Code, QString::fromLatin1(code));
        items.setValue(KvelItm::StoreNo, 0);
        items.setValue(KvelItm::Description1, QString::fromLatin1(description));
        items.setValue(KvelItm::Type, 0);
        items.setValue(KvelItm::Active, true);
        items.setValue(KvelItm::GSTTaxable, true);
        items.setValue(KvelItm::PSTTaxable, true);
        items.setValue(KvelItm::RegularPrice, cash(price));
        items.setValue(KvelItm::RecentCost, cash(cost));
        items.setValue(KvelItm::LastQty(1), stock);
        items.setValue(KvelItm::LastPurQty(1), stock);
        items.setValue(KvelItm::LastCost(1), cash(cost));
        items.setValue(KvelItm::LastRefer(1), QStringLiteral("INV-1"));
        items.setValue(KvelItm::LastSupplier(1), QStringLiteral("GOLDCO"));
        items.setValue(KvelItm::LastDate(1), QDate::currentDate().addDays(-30));
        items.setValue(KvelItm::QtyOnHand, stock);
        items.post();
    }

    // A finished repair differs only in having DateReceived filled. Completed starts false for
    // both, so repair 2 is not yet marked completed when its sale is posted.
    void addRepair(int repairNo, const QString& description, Currency price, Currency cost, bool done)
    {
        Table& repairs = *m_data.RepFile;
        repairs.append();
        repairs.setValue(KvelRep::RepairNo, repairNo);
        repairs.setValue(KvelRep::StoreNo, 0);
        repairs.setValue(KvelRep::RepairStr, QString::number(repairNo));
        repairs.setValue(KvelRep::Telephone, QString::fromLatin1(ClientTelephone));
        repairs.setValue(KvelRep::DateEntered, QDate::currentDate().addDays(-7));
        repairs.setValue(KvelRep::DatePromised, QDate::currentDate());
        repairs.setValue(KvelRep::Description, description);
        repairs.setValue(KvelRep::Price, cash(price));
        repairs.setValue(KvelRep::Cost, cash(cost));
        repairs.setValue(KvelRep::GSTTaxable, true);
        repairs.setValue(KvelRep::PSTTaxable, true);
        if (done)
            repairs.setValue(KvelRep::DateReceived, QDate::currentDate());
        repairs.setValue(KvelRep::Completed, false);
        repairs.post();
    }

    // The sale's header, a new layaway's header and the posting, in one transaction, as the till does.
    void post(const SeedSale& s)
    {
        // The one lines table serves every sale, so the previous sale's lines must go first. The
        // repair pick-up has no lines and is posted with the table empty.
        m_lines.emptyTable();
        m_lines.refresh();
        for (const auto& [code, qty] : s.lines) {
            Table& items = *m_data.ItmFile;
            // The key is the item code with store 0, as addItem() writes them. A line may only
            // name an item made by shop(), since its price and description are read from the row
            // found here.
            items.findKey({ code, 0 });
            const Currency price = items.fieldByName(KvelItm::RegularPrice).asCurrency();
            m_lines.append();
            m_lines.setValue(SaleLines::Code, code);
            m_lines.setValue(SaleLines::Description, items.fieldByName(KvelItm::Description1).asString());
            m_lines.setValue(SaleLines::RetailPrice, cash(price));
            m_lines.setValue(SaleLines::Price, cash(price));
            m_lines.setValue(SaleLines::Quantity, qty);
            m_lines.setValue(SaleLines::AddDiscount, cash(Currency()));
            m_lines.setValue(SaleLines::GSTTaxable, true);
            m_lines.setValue(SaleLines::PSTTaxable, true);
            m_lines.post();
        }
        // Appending leaves the cursor on the last line; the posting is handed the table standing
        // on the first.
        m_lines.first();

        const Currency orderTotal = s.orderSubTotal + s.orderGst + s.orderPst;
        // Every kind other than a plain sale is treated as a layaway, where the customer owes the
        // deposit now and not the order total.
        const bool layaway = s.kind != SaleKind::Sale;
        const Currency owed = layaway ? s.deposit : orderTotal;
        // The test for a negative amount owed is for returns: with -114.98 owed and nothing paid,
        // paid is the larger, and without the test 114.98 of change would be recorded on top of
        // the credit note.
        const Currency change = s.paid > owed && owed >= Currency() ? s.paid - owed : Currency();
        // A deposit is taken as including its own taxes and is divided into net, GST and PST. For
        // a plain sale the deposit is zero and the result goes unused.
        const TaxIncludedSplit split
            = SplitTaxIncludedAmount(s.deposit, TaxRates{ .fedTaxRate = GstRate, .provTaxRate = PstRate });

        SalePostingTransaction(m_data, [&] {
            const QDateTime now = QDateTime::currentDateTime();
            Table& h = *m_data.SalFile;
            h.append();
            h.setValue(KvelSal::Date, now);
            h.setValue(KvelSal::StoreNo, 0);
            // Counts from 1 within this run, so the five postings of sales() get 1 to 5.
            h.setValue(KvelSal::DayReceiptNo, ++m_dayReceiptNo);
            h.setValue(KvelSal::Telephone, QString::fromLatin1(ClientTelephone));
            h.setValue(KvelSal::TransType, s.kind);
            h.setValue(KvelSal::AddDiscount, cash(Currency()));
            // For a layaway these three fields hold the split of today's deposit, while the full
            // order goes into the Lay fields below.
            h.setValue(KvelSal::SubTotal, cash(layaway ? split.net : s.orderSubTotal));
            h.setValue(KvelSal::TotalGST, cash(layaway ? split.gst : s.orderGst));
            h.setValue(KvelSal::TotalPST, cash(layaway ? split.pst : s.orderPst));
            h.setValue(KvelSal::ControlNo, s.controlNo);
            if (layaway) {
                h.setValue(KvelSal::LaySubTotal, cash(s.orderSubTotal));
                h.setValue(KvelSal::LayTotalGST, cash(s.orderGst));
                h.setValue(KvelSal::LayTotalPST, cash(s.orderPst));
                // Both figures are cumulative: they include the earlier deposits as well as this
                // one.
                h.setValue(KvelSal::Deposit, cash(s.depositsBefore + s.deposit));
                h.setValue(KvelSal::Balance, cash(orderTotal - s.depositsBefore - s.deposit));
            }
            // All the money goes into the first payment; the other two get a type but no amount.
            h.setValue(KvelSal::PayReceived(1), cash(s.paid));
            h.setValue(KvelSal::PaymentType(1), 0);
            h.setValue(KvelSal::PaymentType(2), 0);
            h.setValue(KvelSal::PaymentType(3), 0);
            h.setValue(KvelSal::CreditNoteGiven, s.creditGiven);
            h.setValue(KvelSal::CurrRate1, cash(Currency::fromUnits(1)));
            h.setValue(KvelSal::CurrRate2, cash(Currency::fromUnits(1)));
            h.setValue(KvelSal::GSTRate, GstRate);
            h.setValue(KvelSal::PSTRate, PstRate);
            h.setValue(KvelSal::RepairNo, s.repairNo);
            h.setValue(KvelSal::RepairPrice, cash(s.repairPrice));
            h.setValue(KvelSal::RepairCost, cash(s.repairCost));
            h.setValue(KvelSal::RepDescription, s.repairDescription);
            // The repair is taxed only when the sale has one, so an empty repair number clears
            // both flags.
            h.setValue(KvelSal::RepGSTTaxable, !s.repairNo.isEmpty());
            h.setValue(KvelSal::RepPSTTaxable, !s.repairNo.isEmpty());
            // Layaway postings carry no commission amount. A return carries a negative one, -100
            // here, which offsets the sale it reverses.
            h.setValue(KvelSal::Commission, cash(s.kind == SaleKind::Sale ? s.orderSubTotal : Currency()));
            h.setValue(KvelSal::UserName, QStringLiteral("Administrator"));
            h.post();
            // The receipt number is not set by this code, so it is read back only once the header
            // has been posted; the tracker entry and the layaway header both need it.
            const qint64 receiptNo = h.fieldByName(KvelSal::ReceiptNo).asInteger();
            PostingSupport::writeTracker(m_data, QString::number(receiptNo), {}, TrackerEvent::SaleCreated);
            // Only the first deposit creates a layaway header; a later payment refers to the
            // existing one through its control number.
            if (s.kind == SaleKind::NewLayaway) {
                Table& l = *m_data.LayFile;
                l.append();
                l.setValue(KvelLay::ControlNo, s.controlNo.toLongLong());
                l.setValue(KvelLay::StoreNo, 0);
                l.setValue(KvelLay::ControlStr, s.controlNo);
                l.setValue(KvelLay::ReceiptNo, receiptNo);
                l.setValue(KvelLay::Telephone, QString::fromLatin1(ClientTelephone));
                l.setValue(KvelLay::AddDiscount, cash(Currency()));
                // Here the full order amounts are stored, not the deposit's split as in the sale
                // header.
                l.setValue(KvelLay::SubTotal, cash(s.orderSubTotal));
                l.setValue(KvelLay::TotalGST, cash(s.orderGst));
                l.setValue(KvelLay::TotalPST, cash(s.orderPst));
                l.setValue(KvelLay::Completed, false);
                l.setValue(KvelLay::UserName, QStringLiteral("Administrator"));
                l.post();
                PostingSupport::writeTracker(m_data, s.controlNo, {}, TrackerEvent::LayawayCreated);
            }
            // PostSale receives neither a receipt number nor a header, only the data module, so
            // the sale header and any new layaway header must be posted before this call.
            PostSale(s.kind, m_lines,
                SaleAmounts{ .subTotal = s.orderSubTotal, .totalGst = s.orderGst, .totalPst = s.orderPst,
                    .orderTotal = orderTotal, .changeDue = change, .deposit = s.deposit },
                m_data);
        });
    }

    TData& m_data;
    Table m_lines;
    int m_dayReceiptNo = 0;
};

} // namespace

// Returns 0 when the shop was seeded, 2 for a wrong number of arguments and 1 for every other way
// of stopping.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: KvelSeedSales <program folder>\n";
        return 2;
    }
    // A relative folder is made absolute once, so the paths built from it and the messages all
    // name the same place.
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(folder + QStringLiteral("/Dta"))) {
        err << "cannot make " << folder << "/Dta\n";
        return 1;
    }
    // The environment variable is set before the program folder is resolved, and folder and
    // variant are both in place before TData is built. Keep this order when adding start-up steps.
    qputenv("KVEL_HOME", folder.toLocal8Bit());
    ProgramFolder = ResolveProgramFolder(QCoreApplication::applicationDirPath());
    ProgramVariant = 3;
    try {
        TData data;
        data.connect(ConnectionSpec::embedded(folder + QStringLiteral("/Dta")));
        // Declared before the scope that installs it, so it is destroyed after that scope has
        // ended and the dialogs never hold a dead answerer.
        SeedAnswerer answers;
        ScopedDialogAnswerer scope(&answers);
        VerificationFlags flags;
        DatabaseVerifier verifier(*data.dbKvel, components(data), 3, flags);
        // The password handlers are hooked in through this callback, which must be assigned before
        // Verify() runs.
        verifier.usersOpened = [](Table& usrFile) {
            usrFile.setGetTextHandler(QString::fromLatin1(KvelUsr::Password), &TData::UsrFilePasswordGetText);
            usrFile.setSetTextHandler(QString::fromLatin1(KvelUsr::Password), &TData::UsrFilePasswordSetText);
        };
        if (!verifier.Verify()) {
            err << "the tables could not be made\n";
            return 1;
        }
        // Opens whichever of these tables the verification left closed; the sales count below and
        // the seeding both need them open.
        for (Table* t : { data.LayFile, data.LydFile, data.CdtFile, data.RepFile, data.SalFile, data.SldFile,
                 data.CusFile, data.VYRTrk }) {
            if (!t->active())
                t->open();
        }
        // This check has to come before shop(), which appends its clerk, items, client and repairs
        // without looking for existing ones.
        if (data.SalFile->recordCount() > 0) {
            err << folder << " already holds sales: nothing done\n";
            return 1;
        }
        Seeder seeder(data);
        seeder.shop();
        seeder.sales();
        out << "Seeded " << folder << "\n";
        out << "Clerk: " << ClerkName << "  password: " << ClerkPassword << "\n";
        out << "Administrator: no password\n";
        out << "Client telephone: " << ClientTelephone << "\n";
        return 0;
    } catch (const Exception& e) {
        // Both handlers print the message and fall through to the return of 1. The success text is
        // written only after sales() has finished, so a failed run never prints the log-in.
        err << e.message() << "\n";
    } catch (const std::exception& e) {
        err << e.what() << "\n";
    }
    return 1;
}
