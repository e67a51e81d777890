/*
 * Holds one repair in memory for a window and moves it between the controls' values and the
 * tables. Loading or starting a repair fills the values, then looks up supplier and client and
 * works out the taxes; the exit handlers redo the part that a changed field affects. The public
 * Save wraps the private save, which does the transaction and throws, and turns what it throws
 * into messages. Post and CloseQuery both go through Save. The flags numberLocked, modified and
 * quietSave steer these paths, and m_shownTelephone remembers which telephone was last looked up.
 */
#include "RepairFile.h"

#include "Database.h"
#include "SqlDialect.h"
#include "DateText.h"
#include "DateTime.h"
#include "FormatSettings.h"
#include "LabelQueue.h"
#include "SaleReceipt.h"
#include "dUtils06.h"
#include "DialogText.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "PostingSupport.h"
#include "RepairTicket.h"
#include "ProgramRules.h"
#include "ProgramSettings.h"
#include "SaleLogin.h"
#include "Schema.h"
#include "TData.h"
#include "Table.h"
#include "Tracker.h"
#include "TrackerEvents.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Turns the narrow table and field name constants into the QString that the table calls take.
QString f(const char* name)
{
    return QString::fromLatin1(name);
}

// Yes, in the language of the dialog ("&Yes" answers Y, "&Oui" answers O).
bool answeredYes(QChar answer, const QString& buttons)
{
    // The first caption is taken as the yes button, so callers must list it first. Comparing with
    // the letter of the translated caption keeps the test right in either language.
    return answer == ButtonAnswer(DialogButtons(buttons).value(0));
}

// A null column becomes an invalid QDate, which the rest of the class reads as "no date".
QDate dateOf(const QVariant& v)
{
    return v.isNull() ? QDate() : v.toDate();
}

// The reverse of dateOf: an invalid date is written as null, so clearing a date box clears the
// column.
QVariant dateValue(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

}  // namespace

RepairFile::RepairFile(TData& data, RepairContext context)
    : m_data(data), m_db(*data.dbKvel), m_ctx(std::move(context))
{
}

RepairFile::~RepairFile() = default;

// Each call opens a separate Table on the given index and hands it to the caller, who owns it.
// Methods can therefore search and step through a table without moving a position that another
// method relies on.
std::unique_ptr<Table> RepairFile::cursor(const char* table, const char* index) const
{
    auto t = OpenTable(m_db, f(table), f(index), false);
    t->open();
    return t;
}

QString RepairFile::caption() const
{
    // The lock decides the caption, so a number typed for a new repair does not show here until a
    // save succeeds.
    return numberLocked ? tr("Repair No ") + values.repairNo : tr("Enter New Repair");
}

bool RepairFile::mayDelete() const
{
    return PostingSupport::userMay(m_data, "RepDelete");
}

// Every flag and all three groups of fields are reset, so nothing of the repair held before leaks
// into the new one. With the telephone empty, ShowClient makes no client search and only fetches
// the default language.
void RepairFile::NewRepair(int storeNo)
{
    values = {};
    values.storeNo = storeNo;
    values.salesPerson = Settings().userName;
    client = {};
    supplier = {};
    numberLocked = false;
    modified = false;
    newRecord = false;
    quietSave = false;
    m_shownTelephone.clear();
    ShowClient();
    Recalculate();
}

// Text that is not a whole number counts as "not there" and shows no message; save is the one that
// refuses it.
bool RepairFile::repairExists(const QString& repairNo, int storeNo) const
{
    bool ok = false;
    const int number = repairNo.trimmed().toInt(&ok);
    if (!ok)
        return false;
    auto repairs = cursor(KvelRep::TableName, KvelRep::ByRepairNo);
    return repairs->findKey({number, storeNo});
}

// Copies the record the cursor stands on into values, so the caller must have found the row first.
// Supplier, client and totals are not touched here; LoadRepair derives them afterwards.
void RepairFile::fromRecord(Table& r)
{
    const auto text = [&](const char* field) { return r.value(f(field)).toString(); };
    const auto flag = [&](const char* field) { return r.value(f(field)).toBool(); };
    values.repairNo = QString::number(r.value(f(KvelRep::RepairNo)).toLongLong());
    values.storeNo = r.value(f(KvelRep::StoreNo)).toInt();
    values.dateEntered = r.value(f(KvelRep::DateEntered)).toDateTime();
    values.datePromised = dateOf(r.value(f(KvelRep::DatePromised)));
    values.description = text(KvelRep::Description);
    // Money goes through asCurrency here and setAsCurrency in save, so it stays a Currency both
    // ways instead of passing through a general variant.
    values.price = r.fieldByName(f(KvelRep::Price)).asCurrency();
    values.estimation = flag(KvelRep::Estimation);
    values.gstTaxable = flag(KvelRep::GSTTaxable);
    values.pstTaxable = flag(KvelRep::PSTTaxable);
    values.commission = flag(KvelRep::Commission);
    values.completed = flag(KvelRep::Completed);
    values.cancelled = flag(KvelRep::Cancelled);
    values.telephone = text(KvelRep::Telephone);
    values.suppCode = text(KvelRep::SuppCode);
    values.dateSent = dateOf(r.value(f(KvelRep::DateSent)));
    values.dateReceived = dateOf(r.value(f(KvelRep::DateReceived)));
    values.cost = r.fieldByName(f(KvelRep::Cost)).asCurrency();
    values.suppNotes = text(KvelRep::SuppNotes);
    const QVariant receipt = r.value(f(KvelRep::ReceiptNo));
    // The receipt number is read as a double and cut to a whole number, so 1234567.0 shows as
    // "1234567" without decimals or exponent. A null stays empty, because "0" would look like a
    // sale.
    values.transNo = receipt.isNull() ? QString() : QString::number(qint64(receipt.toDouble()));
    values.salesPerson = text(KvelRep::UserName);
}

bool RepairFile::LoadRepair(const QString& repairNo, int storeNo)
{
    bool ok = false;
    const int number = repairNo.trimmed().toInt(&ok);
    auto repairs = cursor(KvelRep::TableName, KvelRep::ByRepairNo);
    // Nothing has been changed yet at this point, so a repair that cannot be found leaves the one
    // held before as it was.
    if (!ok || !repairs->findKey({number, storeNo})) {
        ShowDialog(tr("Information"), QStringLiteral("I"), tr("Can not locate the Repair."), tr("&Ok"));
        return false;
    }
    values = {};
    fromRecord(*repairs);
    numberLocked = true;
    // ShowClient keeps the old fields when a telephone is not on file. Without this reset the
    // previous repair's client would appear beside this one.
    client = {};
    m_shownTelephone.clear();
    ShowSupplier();
    ShowClient();
    Recalculate();
    // Cleared only after the lookups and the totals, so that a freshly loaded repair does not ask
    // to be saved on closing.
    modified = false;
    newRecord = false;
    quietSave = false;
    return true;
}

// Reads only what a sale can change. Everything typed but not saved, and the modified flag, stay
// as they are; when the repair is not found, nothing is changed.
bool RepairFile::RefreshState()
{
    bool ok = false;
    const int number = values.repairNo.trimmed().toInt(&ok);
    auto repairs = cursor(KvelRep::TableName, KvelRep::ByRepairNo);
    if (!ok || !repairs->findKey({number, values.storeNo}))
        return false;
    values.completed = repairs->value(f(KvelRep::Completed)).toBool();
    values.cancelled = repairs->value(f(KvelRep::Cancelled)).toBool();
    const QVariant receipt = repairs->value(f(KvelRep::ReceiptNo));
    values.transNo = receipt.isNull() ? QString() : QString::number(qint64(receipt.toDouble()));
    return true;
}

void RepairFile::Recalculate()
{
    Currency gst, pst;
    // The estimation is the only amount handed over; the other amounts are zero. With a price of
    // 100.00 and taxes of 5.00 and 8.00, orderTotal becomes 113.00.
    ComputeSaleTaxes(gst, pst, values.gstTaxable, Currency(), Currency(), Currency(), Currency(), values.price,
                     values.pstTaxable);
    totalGst = gst;
    totalPst = pst;
    orderTotal = values.price + gst + pst;
}

// Works backwards from a total with taxes to the estimation before taxes. The current price and
// taxes serve as the proportions to scale, so they must belong together when this is called.
void RepairFile::EstimationTotalExit(Currency typed)
{
    Currency lines;
    Currency extra = values.price;
    Currency gst = totalGst;
    Currency pst = totalPst;
    // A zero estimation has no proportions to scale. The nominal amount and its taxes supply them,
    // and it never reaches values.price.
    if (extra.raw() == 0) {
        extra = Currency::fromUnits(1000);
        ComputeSaleTaxes(gst, pst, values.gstTaxable, Currency(), Currency(), Currency(), Currency(), extra,
                         values.pstTaxable);
    }
    ComputeDiscountedTaxes(lines, extra, gst, pst, Currency(), typed, Currency(), Currency(), values.gstTaxable,
                           values.pstTaxable);
    totalGst = gst;
    totalPst = pst;
    // What is left of the typed total after the scaled taxes is the estimation: 113.00 typed with
    // taxes of 5.00 and 8.00 gives 100.00. Recalculate then derives the taxes and total from that
    // price, as for any other change.
    values.price = typed - gst - pst;
    Recalculate();
    modified = true;
}

void RepairFile::ShowClient()
{
    auto clients = cursor(KvelCus::TableName, KvelCus::ByClientTelephone);
    const QString telephone = values.telephone.trimmed();
    // The key includes the store, so a client of another store with the same telephone is not
    // found and the fields open for a new one.
    if (!telephone.isEmpty() && clients->findKey({telephone, values.storeNo})) {
        const auto text = [&](const char* field) { return clients->value(f(field)).toString(); };
        client.name = text(KvelCus::Name);
        client.address1 = text(KvelCus::Address1);
        client.address2 = text(KvelCus::Address2);
        client.city = text(KvelCus::City);
        client.province = text(KvelCus::Province);
        client.postCode = text(KvelCus::PostCode);
        client.telephone1 = text(KvelCus::Telephone1);
        client.telephone2 = text(KvelCus::Telephone2);
        client.telExt1 = text(KvelCus::TelExt1);
        client.telExt2 = text(KvelCus::TelExt2);
        client.cellNumber = text(KvelCus::CellNumber);
        client.faxNumber = text(KvelCus::FaxNumber);
        client.email = text(KvelCus::Email);
        client.region = text(KvelCus::Region);
        client.language = clients->value(f(KvelCus::Language)).toInt();
        for (int n = 1; n <= 4; ++n)
            client.mailDates[size_t(n - 1)] = dateOf(clients->value(KvelCus::MailDate(n)));
        client.onFile = true;
    } else {
        // Opened for a new client: what the fields held stays.
        client.onFile = false;
        // The language is the exception to the fields that stay: it goes back to the default of
        // the defaults record.
        auto defaults = cursor(KvelDef::TableName, SequentialAccessIndex);
        defaults->first();
        client.language = defaults->value(f(KvelDef::CusLanguage)).toInt();
    }
    // Remembered whether or not a client was found, so that leaving the field again unchanged does
    // not repeat the search or mark the repair modified.
    m_shownTelephone = telephone;
}

void RepairFile::TelephoneExit()
{
    if (values.telephone.trimmed() == m_shownTelephone)
        return;
    modified = true;
    // Set before the lookup: a client on file replaces it with the stored number, while a new
    // client keeps what was typed.
    client.telephone1 = values.telephone.trimmed();
    ShowClient();
}

void RepairFile::ShowSupplier()
{
    // Emptied first, so that both early returns leave no supplier of an earlier code on show.
    supplier = {};
    const QString code = values.suppCode.trimmed();
    if (code.isEmpty())
        return;
    auto suppliers = cursor(KvelSup::TableName, KvelSup::BySupplierCode);
    if (!suppliers->locate(f(KvelSup::Code), {code}))
        return;
    const auto text = [&](const char* field) { return suppliers->value(f(field)).toString(); };
    supplier.name = text(KvelSup::Name);
    supplier.address1 = text(KvelSup::Address1);
    supplier.address2 = text(KvelSup::Address2);
    supplier.city = text(KvelSup::City);
    supplier.province = text(KvelSup::Province);
    supplier.postCode = text(KvelSup::PostCode);
    supplier.telephone1 = text(KvelSup::Telephone1);
    supplier.telephone2 = text(KvelSup::Telephone2);
    supplier.email = text(KvelSup::Email);
    supplier.notes = text(KvelSup::Notes);
}

QList<std::pair<QString, QString>> RepairFile::supplierPage(const QString& from, int count) const
{
    QList<std::pair<QString, QString>> page;
    if (count <= 0)
        return page;
    auto suppliers = cursor(KvelSup::TableName, KvelSup::BySupplierCode);
    // The start is put in upper case, so "ab" and "AB" open the same page. A page shorter than
    // count means the end of the table was reached.
    suppliers->findNearest({from.toUpper()});
    for (; !suppliers->eof() && page.size() < count; suppliers->next())
        page.append({suppliers->value(f(KvelSup::Code)).toString(), suppliers->value(f(KvelSup::Name)).toString()});
    return page;
}

// Only proposes a number and reserves nothing: another workstation may store it first, which save
// finds out under its lock.
QString RepairFile::nextFreeRepairNo() const
{
    auto defaults = cursor(KvelDef::TableName, SequentialAccessIndex);
    defaults->first();
    const qint64 start = defaults->value(f(KvelDef::LastRepairNo)).toLongLong() + 1;
    // The first number from start on that the store has not used: start itself, or the first used one
    // whose successor is free. The repair number's index answers both without walking the numbers.
    const QString table = SqlDialect::quote(f(KvelRep::TableName));
    const QString number = SqlDialect::quote(f(KvelRep::RepairNo));
    const QString store = SqlDialect::quote(f(KvelRep::StoreNo));
    QSqlQuery query(m_db.connection());
    query.setForwardOnly(true);
    // With LastRepairNo at 41, start is 42. If 42 is unused, the answer is 42. If 42, 43 and 45
    // are used, the smallest used number from 42 on with a free successor is 43, and the answer is
    // 44.
    query.prepare(QStringLiteral("SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM %1 WHERE %2 = ? AND %3 = ?) THEN ? "
                                 "ELSE (SELECT MIN(r.%2) + 1 FROM %1 r WHERE r.%3 = ? AND r.%2 >= ? AND NOT EXISTS "
                                 "(SELECT 1 FROM %1 n WHERE n.%2 = r.%2 + 1 AND n.%3 = ?)) END")
                      .arg(table, number, store));
    // The values must follow the question marks in order: number and store of the first test, the
    // result if free, then store, lowest number and the store of the successor test.
    for (const QVariant& value : {QVariant(start), QVariant(values.storeNo), QVariant(start), QVariant(values.storeNo),
                                  QVariant(start), QVariant(values.storeNo)})
        query.addBindValue(value);
    // The SELECT has no table of its own and so gives exactly one row; having none can only mean
    // an error.
    if (!query.exec() || !query.next())
        throw EDatabaseError(query.lastError().text());
    return QString::number(query.value(0).toLongLong());
}

bool RepairFile::RepairNoExit()
{
    modified = true;
    // A locked number is the repair's own and would be found in the table, so it is not checked.
    if (numberLocked || !repairExists(values.repairNo, values.storeNo))
        return true;
    ShowDialog(tr("Information"), QStringLiteral("I"), tr("Repair No Exist."), tr("&Ok"));
    values.repairNo = nextFreeRepairNo();
    return false;
}

namespace {
// A new repair's number was stored meanwhile by another workstation.
struct NumberTaken {};
}  // namespace

// Does the whole save or throws; it shows no message itself, so that no dialog waits while the
// defaults record is locked. Members change only after the commit, which leaves the typed values
// intact for another try.
void RepairFile::save()
{
    bool ok = false;
    // The number is stored as an integer, so "007" is saved as 7.
    const int number = values.repairNo.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(tr("'%1' is not a valid repair number.").arg(values.repairNo));

    TransactionGuard guard(m_db);
    auto defaults = cursor(KvelDef::TableName, SequentialAccessIndex);
    auto repairs = cursor(KvelRep::TableName, KvelRep::ByRepairNo);
    auto clients = cursor(KvelCus::TableName, KvelCus::ByClientTelephone);
    try {
        // The defaults record is locked first, so that two workstations numbering repairs take turns.
        defaults->first();
        defaults->edit();
        // Looked up only once the defaults record is held. Checking earlier would let two
        // workstations both see the number as free.
        const bool found = repairs->findKey({number, values.storeNo});
        if (found && !numberLocked)
            throw NumberTaken {};
        const QDateTime now = QDateTime::currentDateTime();
        // A locked repair that is no longer in the table counts as new here and is inserted again
        // under its number.
        const bool inserted = !found;
        if (inserted) {
            repairs->append();
            repairs->setValue(f(KvelRep::RepairNo), number);
            repairs->setValue(f(KvelRep::RepairStr), QString::number(number));
            repairs->setValue(f(KvelRep::StoreNo), values.storeNo);
            repairs->setValue(f(KvelRep::DateEntered), now);
        } else {
            repairs->edit();
        }
        // Completed, Cancelled and ReceiptNo are left out on purpose of this list of writes: the
        // values held may be older than what a sale has stored since.
        const auto set = [&](const char* field, const QVariant& value) { repairs->setValue(f(field), value); };
        set(KvelRep::DatePromised, dateValue(values.datePromised));
        repairs->fieldByName(f(KvelRep::Price)).setAsCurrency(values.price);
        set(KvelRep::Estimation, values.estimation);
        set(KvelRep::GSTTaxable, values.gstTaxable);
        set(KvelRep::PSTTaxable, values.pstTaxable);
        set(KvelRep::Commission, values.commission);
        set(KvelRep::Description, values.description);
        set(KvelRep::Telephone, values.telephone.trimmed());
        set(KvelRep::SuppCode, values.suppCode.trimmed());
        set(KvelRep::DateSent, dateValue(values.dateSent));
        set(KvelRep::DateReceived, dateValue(values.dateReceived));
        repairs->fieldByName(f(KvelRep::Cost)).setAsCurrency(values.cost);
        set(KvelRep::SuppNotes, values.suppNotes);
        set(KvelRep::UserName, PostingSupport::activeUserName(m_data));
        set(KvelRep::DateModified, now);
        repairs->post();
        const TrackerTables tracker {.defaults = m_data.DefFile, .users = m_data.UsrFile, .tracker = m_data.VYRTrk};
        WriteTrackerEvent(tracker, QString::number(number), {},
                          inserted ? TrackerEvent::RepairCreated : TrackerEvent::RepairModified);

        // A telephone not on file: its client is added, in the repair's store, so that the next save
        // finds it.
        const QString telephone = values.telephone.trimmed();
        // A client already on file is not updated; the client fields reach the table only when a
        // new client is added.
        if (!telephone.isEmpty() && !clients->findKey({telephone, values.storeNo})) {
            clients->append();
            const auto put = [&](const char* field, const QVariant& value) { clients->setValue(f(field), value); };
            put(KvelCus::Name, client.name);
            put(KvelCus::Address1, client.address1);
            put(KvelCus::Address2, client.address2);
            put(KvelCus::City, client.city);
            put(KvelCus::Province, client.province);
            put(KvelCus::PostCode, client.postCode);
            // The repair's own telephone is stored, not the client field, because the lookup above
            // searches by it.
            put(KvelCus::Telephone1, telephone);
            put(KvelCus::Telephone2, client.telephone2);
            put(KvelCus::TelExt1, client.telExt1);
            put(KvelCus::TelExt2, client.telExt2);
            put(KvelCus::CellNumber, client.cellNumber);
            put(KvelCus::FaxNumber, client.faxNumber);
            put(KvelCus::Email, client.email);
            put(KvelCus::Region, client.region);
            put(KvelCus::Language, client.language);
            for (int n = 1; n <= 4; ++n)
                clients->setValue(KvelCus::MailDate(n), dateValue(client.mailDates[size_t(n - 1)]));
            put(KvelCus::Active, true);
            put(KvelCus::DateEntered, QDate::currentDate());
            put(KvelCus::LastInvDate, QVariant());
            put(KvelCus::PrintLabels, defaults->value(f(KvelDef::PrintCusLabels)).toBool());
            put(KvelCus::PointSystem, defaults->value(f(KvelDef::CusPointSystem)).toBool());
            put(KvelCus::UserName, PostingSupport::activeUserName(m_data));
            put(KvelCus::DateModified, now);
            put(KvelCus::StoreNo, values.storeNo);
            clients->post();
            WriteTrackerEvent(tracker, telephone, {}, TrackerEvent::ClientAdded);
        }

        if (inserted) {
            // The number just stored, typed or proposed, becomes the point from which the next
            // free number is sought.
            defaults->setValue(f(KvelDef::LastRepairNo), number);
            defaults->post();
        } else {
            // For an existing repair the edit served only as a lock, so it is dropped without
            // writing.
            defaults->cancel();
        }
        guard.commit();
        newRecord = inserted;
        if (inserted)
            values.dateEntered = now;
        values.salesPerson = PostingSupport::activeUserName(m_data);
    } catch (...) {
        // Open edits are dropped before the rollback, so no cursor is left with a half-written
        // record. The exception then goes on to Save, which chooses the message.
        for (Table* t : {repairs.get(), clients.get(), defaults.get()})
            if (t->state() == TableState::Insert || t->state() == TableState::Edit)
                t->cancel();
        guard.rollback();
        throw;
    }
}

bool RepairFile::Save()
{
    // An empty number is filled in just before storing, so a new repair can be saved without
    // typing one.
    if (values.repairNo.trimmed().isEmpty() && !numberLocked)
        values.repairNo = nextFreeRepairNo();
    try {
        save();
    } catch (const NumberTaken&) {
        ShowDialog(tr("Information"), QStringLiteral("I"), tr("Repair No Exist."), tr("&Ok"));
        values.repairNo = nextFreeRepairNo();
        return false;
    } catch (const Exception& e) {
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message() + QLatin1Char('\r') + tr("Repair is not saved."),
                   tr("&Ok"));
        return false;
    } catch (const std::exception& e) {
        ShowDialog(tr("Error"), QStringLiteral("H"),
                   QString::fromLocal8Bit(e.what()) + QLatin1Char('\r') + tr("Repair is not saved."), tr("&Ok"));
        return false;
    }
    // From here on the repair is an existing one, and the next save updates its record instead of
    // refusing the number as taken.
    numberLocked = true;
    if (m_ctx.refreshNotice)
        m_ctx.refreshNotice();
    if (!quietSave)
        ShowDialog(tr("Confirmation"), QStringLiteral("?"), tr("Repair successfuly saved."), tr("&Ok"));
    // Silence lasts for one successful save. The failure paths above return before this line, so
    // Post clears the flag itself.
    quietSave = false;
    modified = false;
    m_shownTelephone.clear();
    ShowSupplier();
    // Reads the client back from the table, so one just added now shows as on file.
    ShowClient();
    return true;
}

bool RepairFile::Delete()
{
    const QString buttons = tr("&Yes &No");
    if (!answeredYes(ShowDialog(tr("Confirmation"), QStringLiteral("?"), tr("Are you sure to delete?"), buttons),
                     buttons))
        return false;
    // The menu's command is always there: the right is checked here as for the button.
    if (!mayDelete()) {
        ShowDialog(tr("Information"), QStringLiteral("I"), tr("You do NOT have permission to delete."), tr("&Ok"));
        return false;
    }
    bool ok = false;
    const int number = values.repairNo.trimmed().toInt(&ok);
    try {
        // The deletion and its tracker event are committed together; if either throws, both are
        // rolled back before the outer handler shows the message.
        TransactionGuard guard(m_db);
        auto repairs = cursor(KvelRep::TableName, KvelRep::ByRepairNo);
        try {
            if (ok && repairs->findKey({number, values.storeNo}))
                repairs->deleteRecord();
            WriteTrackerEvent({.defaults = m_data.DefFile, .users = m_data.UsrFile, .tracker = m_data.VYRTrk},
                              values.repairNo.trimmed(), {}, TrackerEvent::RepairDeleted);
            guard.commit();
        } catch (...) {
            guard.rollback();
            throw;
        }
    } catch (const Exception& e) {
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message(), tr("&Ok"));
        return false;
    }
    modified = false;
    if (m_ctx.refreshNotice)
        m_ctx.refreshNotice();
    return true;
}

bool RepairFile::Post()
{
    // The save comes first because the pickup gets only the repair number. If the pickup does not
    // start, false is returned but the repair remains saved.
    quietSave = true;
    if (!Save()) {
        quietSave = false;
        return false;
    }
    if (!m_ctx.startPickup)
        return false;
    return m_ctx.startPickup(values.repairNo);
}

bool RepairFile::CloseQuery()
{
    if (!modified)
        return true;
    const QString buttons = tr("&Yes &No");
    const QChar answer = ShowDialog(tr("Confirmation"), QStringLiteral("?"),
                                    tr("Repair has not been saved.") + QLatin1Char('\r') + tr("Do you wish to Save?"),
                                    buttons);
    // Answering no lets the window close and gives up the changes.
    if (!answeredYes(answer, buttons))
        return true;
    // A failed save, or a number that turned out to be taken, answers false and keeps the window
    // open.
    return Save();
}

void RepairFile::FormClose()
{
    if (m_data.UsrFile)
        EndSalesPersonLogin(*m_data.UsrFile);
}

// Gathers the texts from the client and supplier fields as now held. RepairInfo and the printed
// form both use it, so they show the same values.
TemplateForms::RepairInfo RepairFile::repairInfo() const
{
    return {.companyDisplayName = CompanyDisplayName,
            .clientName = client.name,
            .supplierName = supplier.name,
            .supplierAddress1 = supplier.address1,
            .supplierAddress2 = supplier.address2,
            .supplierCity = supplier.city,
            .supplierProvince = supplier.province,
            .supplierPostCode = supplier.postCode,
            .supplierTelephone = supplier.telephone1,
            .supplierEmail = supplier.email,
            .supplierNotes = supplier.notes};
}

QString RepairFile::RepairInfo(int info) const
{
    return TemplateForms::RepairInfoText(repairInfo(), info);
}

bool RepairFile::PrintRepair(const QString& programFolder, ReceiptPrinter& ticketPrinter, int printerWidth)
{
    const QString form = Settings().repairForm;
    if (form.isEmpty()) {
        PrintRepairTicket(ticketPrinter, printerWidth, m_db, values.repairNo, QString::number(values.storeNo), true);
        return true;
    }
    // The form reads the repair from the table, so changes not yet saved to the repair do not
    // appear on it, while the texts from repairInfo are those in memory.
    auto repairs = cursor(KvelRep::TableName, KvelRep::ByRepairNo);
    return TemplateForms::PreviewRepairForm(programFolder, form, *repairs, values.repairNo.trimmed().toInt(),
                                            values.storeNo, *m_data.CmpFile, *m_data.DefFile, repairInfo())
        == TemplateForms::Outcome::Shown;
}

bool RepairFile::ReadTypedDate(const QString& text, QDate& date)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty()) {
        date = QDate();
        return true;
    }
    const TDateTime value = DateStringToDateTime(FormatSettings().shortDateFormat, typed);
    // A value of 0 is the sign that the text could not be read as a date in the short format.
    if (value == 0) {
        ShowDialog(tr("Error"), QStringLiteral("H"), tr("'%1' is not a valid date").arg(typed), tr("&Ok"));
        return false;
    }
    date = DateTimeConv::toDate(value);
    return true;
}

bool RepairFile::ReadTypedMoney(const QString& text, Currency& amount)
{
    const TFormatSettings& fs = FormatSettings();
    QString typed = text.trimmed();
    // The currency sign and thousand separators are removed before parsing: with "$", "," and "."
    // as settings, "$1,234.50" becomes "1234.50". The message still quotes the text as typed.
    typed.remove(fs.currencyString);
    typed.remove(fs.thousandSeparator);
    typed = typed.trimmed();
    if (typed.isEmpty()) {
        amount = Currency();
        return true;
    }
    const auto value = Currency::parse(typed, fs.decimalSeparator);
    if (!value) {
        ShowDialog(tr("Error"), QStringLiteral("H"), tr("'%1' is not a valid currency value").arg(text.trimmed()),
                   tr("&Ok"));
        return false;
    }
    amount = *value;
    return true;
}

QString RepairFile::ShownDate(const QDate& date)
{
    return date.isValid() ? DateText::format(FormatSettings().shortDateFormat, DateTimeConv::fromDate(date)) : QString();
}

QString RepairFile::ShownMoney(Currency amount)
{
    return ReceiptFormat::money(amount);
}

void RepairFile::QueueRepairLabel()
{
    // The queue table is shared through TData: it is opened on first use and left open, and each
    // call adds one more row.
    Table& queue = *m_data.LblTmp;
    if (!queue.active())
        queue.open();
    queue.append();
    queue.setValue(f(LblTmpField::Code), values.repairNo.trimmed());
    queue.post();
}
