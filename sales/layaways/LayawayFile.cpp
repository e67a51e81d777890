// The rules of the layaway file.
#include "LayawayFile.h"

#include "Dialogs.h"
#include "ExactMoney.h"
#include "Exceptions.h"
#include "KvelText.h"
#include "Posting.h"
#include "PostingSupport.h"
#include "ProgramSettings.h"
#include "RecordRules.h"
#include "SalePostingSupport.h"
#include "Schema.h"
#include "TData.h"
#include "Table.h"
#include "TrackerEvents.h"

#include <optional>

using Kvel::tr;

namespace {

// Holds the layaway table with its lines and a client look-up, works out the amounts of the
// current layaway, and cancels, activates or deletes it. open() must come first: it filters on the
// active layaways and opens the tables the constructor leaves closed. The lines follow the layaway
// cursor through a master link, and layawayChanged tells the window to show the record again.
// DeleteLayaway and CancelActivateLayaway ask the user, then go through change(), which reads the
// layaway again on a second cursor inside a transaction, lets giveBack() correct items and client,
// and has showAgain() place the window's cursor.
QString f(const char* name)
{
    return QString::fromLatin1(name);
}

QString activeFilter()
{
    return QStringLiteral("Completed=False and Cancelled=False");
}

// Without an active, filled users table the answer is false, so rights are withheld when no user
// record can be read.
bool userRight(Table& users, const char* field)
{
    return users.active() && !users.isEmpty() && users.value(f(field)).toBool();
}

Currency moneyOf(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.value<Currency>() : Currency();
}

// The item post of rule (5): both flags set for the post, both as they were afterwards.
void postItem(Table& items)
{
    // Must be declared before the two assignments: it keeps the values found at this point, and
    // its destructor restores them even when post() throws.
    SalePosting::FlagsKept kept;
    SaveConfirmed = true;
    AutoPosting = true;
    items.post();
}

// The delete rule of a layaway, refused without the right: said once the transaction is rolled back.
class DeleteRefused : public EAbort {
};

} // namespace

LayawayRights ReadLayawayRights(Table& users)
{
    return {.cancel = userRight(users, KvelUsr::LayCancel),
        .reports = userRight(users, KvelUsr::LayReports),
        .remove = userRight(users, KvelUsr::LayDelete),
        .modifyItem = userRight(users, KvelUsr::ItmModify),
        .itemFile = userRight(users, KvelUsr::ItmFile)};
}

LayawayAmounts LayawayAmountsOf(const QVariantList& v)
{
    const Currency total = SaleGrandTotal(moneyOf(v.value(0)), moneyOf(v.value(1)), moneyOf(v.value(2)));
    // Deposits 1 to 9 go to places 0 to 8 and Deposit0 to place 9; in the list they stand at 3 to
    // 11 and at 12. A list that is too short yields invalid values, which count as zero.
    std::array<Currency, 10> deposits {};
    for (int k = 1; k <= 9; ++k)
        deposits[size_t(k - 1)] = moneyOf(v.value(2 + k));
    deposits[9] = moneyOf(v.value(12));
    const Currency payments = LayawayDepositTotal(deposits);
    return {.total = total, .payments = payments, .balance = total - payments};
}

QString DollarText(Currency amount)
{
    const Currency c = ExactMoney::dollarValue(amount);
    // raw() counts ten-thousandths, so -2.50 is -25000 and becomes -250 hundredths, shown as
    // "-$2.50". The sign is taken after this division, so an amount that ends up as zero
    // hundredths never shows a minus.
    qint64 hundredths = c.raw() / 100;
    const bool negative = hundredths < 0;
    if (negative)
        hundredths = -hundredths;
    return (negative ? QStringLiteral("-$") : QStringLiteral("$")) + QString::number(hundredths / 100) + u'.'
        + QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

LayawayAmounts LayawayAmountsOf(Table& layaway)
{
    const Currency total = SaleGrandTotal(layaway);
    const Currency payments = LayawayDepositTotal(layaway);
    return {.total = total, .payments = payments, .balance = total - payments};
}

LayawayFile::LayawayFile(const LayawayFileSetup& setup)
    : LayawayFile(setup, OpenTable(*setup.data->dbKvel, f(KvelLay::TableName), f(KvelLay::ByControlCode), false))
{
}

// The public constructor makes the layaway table first and delegates here, because the base class
// needs a reference to it before any member exists. Moving the pointer into m_layFile afterwards
// leaves the table itself in place, so the base's reference stays good.
LayawayFile::LayawayFile(const LayawayFileSetup& setup, std::unique_ptr<Table> layFile)
    : MasterFile(*layFile)
    , m_layFile(std::move(layFile))
    , m_lydFile(OpenTable(*setup.data->dbKvel, f(KvelLyd::TableName), f(KvelLyd::ByControlCode), false))
    , m_clients(OpenTable(*setup.data->dbKvel, f(KvelCus::TableName), f(KvelCus::ByClientTelephone), false))
    , m_data(*setup.data)
    , m_variant(setup.variant)
    , m_rights(setup.rights)
    , m_refresh(setup.refresh)
{
    // Ties the lines to the current layaway by number and store together; the number alone would
    // mix layaways of different stores.
    m_lydFile->setMasterSource(m_layFile.get(), QStringLiteral("ControlNo;StoreNo"));
    connect(m_layFile.get(), &Table::recordChanged, this, &LayawayFile::layawayChanged);
}

LayawayFile::~LayawayFile() = default;

void LayawayFile::open()
{
    // The filter is set before the table is opened, so the cursor starts on an active layaway and
    // no completed one is shown first.
    m_layFile->setFilter(activeFilter());
    m_layFile->setFiltered(true);
    m_filterOn = true;
    m_layFile->open();
    m_lydFile->open();
    if (m_clients->exists())
        m_clients->open();
    Q_EMIT layawayChanged();
}

bool LayawayFile::hasLayaway() const
{
    return m_layFile->active() && !m_layFile->isEmpty();
}

qint64 LayawayFile::controlNo() const
{
    return hasLayaway() ? m_layFile->value(f(KvelLay::ControlNo)).toLongLong() : 0;
}

int LayawayFile::storeNo() const
{
    return hasLayaway() ? m_layFile->value(f(KvelLay::StoreNo)).toInt() : 0;
}

LayawayAmounts LayawayFile::amounts() const
{
    if (!hasLayaway())
        return {};
    return LayawayAmountsOf(*m_layFile);
}

LayawayClient LayawayFile::client() const
{
    LayawayClient c;
    // open() skips the client table when it does not exist, so a closed table is a normal case
    // here and gives an empty client with found false.
    if (!hasLayaway() || !m_clients->active())
        return c;
    const QString telephone = m_layFile->value(f(KvelLay::Telephone)).toString();
    if (!m_clients->findKey({telephone, storeNo()}))
        return c;
    c.found = true;
    for (const char* field : {KvelCus::Name, KvelCus::Address1, KvelCus::Address2, KvelCus::City, KvelCus::Province,
             KvelCus::PostCode, KvelCus::Telephone1, KvelCus::TelExt1, KvelCus::Telephone2, KvelCus::TelExt2,
             KvelCus::CellNumber, KvelCus::FaxNumber, KvelCus::Email, KvelCus::Region, KvelCus::Language})
        c.fields.insert(f(field), m_clients->value(f(field)));
    return c;
}

QString LayawayFile::transNo(int k) const
{
    if (!hasLayaway() || k < 1 || k > DepositSlots)
        return {};
    const QVariant v = m_layFile->value(KvelLay::TransNo(k));
    if (v.isNull() || !v.isValid() || v.toDouble() == 0)
        return {};
    // Fixed notation without decimals keeps long numbers whole: 1234567 would otherwise come out
    // as 1.23457e+06.
    return QString::number(v.toDouble(), 'f', 0);
}

bool LayawayFile::mayCancel() const
{
    return hasLayaway() && !m_layFile->value(f(KvelLay::Completed)).toBool();
}

QString LayawayFile::filterText() const
{
    return m_filterOn ? tr("Active Layaways only") : tr("All Layaways");
}

// Gives the index that sorts by a grid column; an empty name means that the column has none.
QString LayawayFile::indexForColumn(const QString& field)
{
    if (field == f(KvelLay::ControlNo))
        return f(KvelLay::ByControlCode);
    if (field == f(KvelLay::ReceiptNo))
        return f(KvelLay::ByReceiptNo);
    if (field == f(KvelLay::Telephone))
        return f(KvelLay::ByClientTelephone);
    return {};
}

void LayawayFile::setFilterOn(bool on)
{
    // The key is noted before the filter changes, since the current record may drop out of view
    // with it.
    const std::optional<std::pair<qint64, int>> current
        = hasLayaway() ? std::optional(std::pair(controlNo(), storeNo())) : std::nullopt;
    m_filterOn = on;
    m_layFile->setFilter(on ? activeFilter() : QString());
    m_layFile->setFiltered(on);
    // Stays on the same layaway if it is still visible. Switching the filter on while a cancelled
    // layaway is current hides that one, so the cursor goes to the first active layaway.
    if (!current || !m_layFile->locate(QStringLiteral("ControlNo;StoreNo"), {current->first, current->second}))
        m_layFile->first();
    Q_EMIT navigatorStateChanged();
    Q_EMIT layawayChanged();
}

bool LayawayFile::LocateLayaway(qint64 number, int store, bool clearFilter)
{
    // The filter goes off before the search, because a completed or cancelled layaway cannot be
    // located behind it. It stays off even when the layaway is not found.
    if (clearFilter && m_filterOn)
        setFilterOn(false);
    if (!m_layFile->locate(QStringLiteral("ControlNo;StoreNo"), {number, store})) {
        ShowInfo(tr("Layaway not found"));
        return false;
    }
    Q_EMIT navigatorStateChanged();
    Q_EMIT layawayChanged();
    return true;
}

LayawayChange LayawayFile::DeleteLayaway()
{
    if (!hasLayaway())
        return LayawayChange::Unchanged;
    if (ShowDialog(tr("Confirmation"), QStringLiteral("?"), tr("Are you sure to delete?"), tr("&Yes &No")) != u'Y')
        return LayawayChange::Declined;
    // For a delete the second argument has no effect: change() skips its comparison of the flags,
    // and giveBack() tests removing before cancelling.
    return change(true, false);
}

LayawayChange LayawayFile::CancelActivateLayaway()
{
    if (!mayCancel())
        return LayawayChange::Unchanged;
    // Read once before the question, so that the question asked and the change made agree;
    // change() compares this value with the stored record.
    const bool wasCancelled = m_layFile->value(f(KvelLay::Cancelled)).toBool();
    const QString question
        = wasCancelled ? tr("Are you sure to activate this layaway?") : tr("Are you sure to cancel this layaway?");
    if (ShowDialog(tr("Confirmation"), QStringLiteral("?"), question, tr("&Yes &No")) != u'Y')
        return LayawayChange::Declined;
    return change(false, wasCancelled);
}

// Rule (3) for the lines of the layaway read again: cancelling or removing gives the open lines back,
// activating takes the completed ones again.
void LayawayFile::giveBack(Table& layaway, bool removing, bool cancelling)
{
    const qint64 number = layaway.value(f(KvelLay::ControlNo)).toLongLong();
    const int store = layaway.value(f(KvelLay::StoreNo)).toInt();
    const bool active = !layaway.value(f(KvelLay::Completed)).toBool() && !layaway.value(f(KvelLay::Cancelled)).toBool();
    // Only the delete of a completed or cancelled layaway gives nothing back; its lines are still
    // deleted below.
    const bool giving = removing ? active : true;
    Table& items = *m_data.ItmFile;
    SalePosting::ensureOpen(items);

    const std::unique_ptr<Table> lines = OpenTable(*m_data.dbKvel, f(KvelLyd::TableName), f(KvelLyd::ByControlCode), true);
    lines->setRange({number, store}, {number, store});
    lines->first();
    while (!lines->eof()) {
        const bool open = !lines->value(f(KvelLyd::Completed)).toBool();
        // Cancelling and removing act on the open lines, activating on the completed ones.
        const bool touches = giving && (removing || cancelling ? open : !open);
        const QString code = lines->value(f(KvelLyd::ItemCode)).toString();
        if (touches && !code.trimmed().isEmpty()) {
            // The items table is shared with other windows and may hold an unfinished edit, which
            // has to be settled before findKey() moves the cursor.
            PostingSupport::dropPendingChange(items, m_rights.modifyItem);
            if (items.findKey({code, store})) {
                items.edit();
                const double q = lines->fieldByName(f(KvelLyd::Quantity)).asFloat();
                // With a line quantity of 3, a QtyLayAway of 10 becomes 7 on a cancel or delete,
                // and 10 again on activation.
                SalePosting::addToFloat(items, f(KvelItm::QtyLayAway), removing || cancelling ? -q : q);
                postItem(items);
            }
        }
        if (removing) {
            lines->deleteRecord(); // the next line becomes current
            continue;
        }
        if (touches) {
            lines->edit();
            // This flag decides which lines the next change touches: a cancel completes the open
            // lines, an activation reopens the completed ones, so the same goods are not moved
            // twice in one direction.
            lines->fieldByName(f(KvelLyd::Completed)).setAsBoolean(cancelling);
            lines->post();
        }
        lines->next();
    }

    if (!giving)
        return;
    Table& clients = *m_data.CusFile;
    SalePosting::ensureOpen(clients);
    if (clients.findKey({layaway.value(f(KvelLay::Telephone)).toString(), store})) {
        clients.edit();
        const Currency total = SaleGrandTotal(layaway);
        // The client's total moves by the whole layaway total, not by its balance: with a total of
        // 113.00, TotalOrders of 500.00 goes to 387.00 on a cancel.
        PostingSupport::addToCurrency(clients, f(KvelCus::TotalOrders), removing || cancelling ? -total : total);
        clients.post();
    }
}

LayawayChange LayawayFile::change(bool removing, bool wasCancelled)
{
    // The key is copied now because the refresh at the end may move the window's cursor, and
    // showAgain() needs the old place.
    const qint64 number = controlNo();
    const int store = storeNo();
    LayawayChange outcome = LayawayChange::Done;
    QString refusal;
    try {
        PostingTransaction(m_data,
            [&] {
                // Rule (2): the layaway as it is now, locked for the length of the change.
                const std::unique_ptr<Table> layaway
                    = OpenTable(*m_data.dbKvel, f(KvelLay::TableName), f(KvelLay::ByControlCode), true);
                if (!layaway->findKey({number, store})) {
                    outcome = LayawayChange::Unchanged;
                    return;
                }
                layaway->edit();
                // If the window showed an active layaway (wasCancelled false) and another
                // workstation has cancelled it since, Cancelled now reads true, the two differ,
                // and the change ends as Unchanged before giveBack() writes anything.
                if (!removing
                    && (layaway->value(f(KvelLay::Completed)).toBool()
                        || layaway->value(f(KvelLay::Cancelled)).toBool() != wasCancelled)) {
                    layaway->cancel();
                    outcome = LayawayChange::Unchanged;
                    return;
                }
                giveBack(*layaway, removing, !wasCancelled);
                if (removing) {
                    layaway->cancel();
                    if (!m_rights.remove) {
                        refusal = tr("You do NOT have permission to delete.");
                        // giveBack() has already written by now, so the refusal must leave by an
                        // exception: a plain return would let the transaction keep those changes.
                        throw DeleteRefused();
                    }
                    layaway->deleteRecord();
                } else {
                    layaway->fieldByName(f(KvelLay::Cancelled)).setAsBoolean(!wasCancelled);
                    layaway->post();
                }
                PostingSupport::writeTracker(m_data, QString::number(number), {},
                    removing ? TrackerEvent::LayawayDeleted : TrackerEvent::LayawayCancelled);
            },
            {m_layFile.get(), m_lydFile.get(), m_data.CusFile, m_data.DefFile, m_data.VYRTrk});
    } catch (const Exception& e) {
        if (!refusal.isEmpty())
            ShowInfo(refusal);
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message() + u'\r' + tr("Layaway not deleted."), tr("&Ok"));
        outcome = LayawayChange::Failed;
    }
    // Runs after success, failure and an unchanged layaway alike, so the window drops whatever
    // outdated record it was showing.
    showAgain(number, store);
    if (m_refresh)
        m_refresh();
    return outcome;
}

void LayawayFile::showAgain(qint64 number, int store)
{
    m_layFile->refresh();
    // After a delete the record cannot be located and the cursor stays where the refresh left it;
    // only when that is past the end does it step back to the last layaway.
    if (!m_layFile->locate(QStringLiteral("ControlNo;StoreNo"), {number, store}) && m_layFile->eof())
        m_layFile->last();
    m_lydFile->refresh();
    Q_EMIT navigatorStateChanged();
    Q_EMIT layawayChanged();
}

void LayawayFile::refreshData()
{
    // A refresh may arrive before open(), so closed tables are passed over.
    if (m_layFile->active())
        m_layFile->refresh();
    if (m_lydFile->active())
        m_lydFile->refresh();
    Q_EMIT navigatorStateChanged();
    Q_EMIT layawayChanged();
}

QStringList LayawayFile::keyFields() const
{
    return {f(KvelLay::ControlNo), f(KvelLay::StoreNo)};
}

QString LayawayFile::notSavedText() const
{
    return tr("Layaway record is not saved.");
}
