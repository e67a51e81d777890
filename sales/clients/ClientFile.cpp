// The rules of the client file.
#include "ClientFile.h"

#include "DateTime.h"
#include "Dialogs.h"
#include "Schema.h"
#include "TrackerEvents.h"
#include "dUtils06.h"


namespace {

// A closed or empty users table grants nothing: the right reads false, so without a user record
// every tab and action that depends on a right is off.
bool userRight(Table& users, const char* field)
{
    return users.active() && !users.isEmpty() && users.value(QString::fromLatin1(field)).toBool();
}

QString activeFilter()
{
    return QStringLiteral("Active=True");
}

QString field(const char* name)
{
    return QString::fromLatin1(name);
}

// The telephone as the key holds it: the text without trailing blanks.
QString telephoneKey(const QString& text)
{
    // Blanks at the end alone are cut: "5551234  " gives "5551234", while a leading blank stays
    // and makes a different key. Text of nothing but blanks gives "", which the callers take as no
    // telephone.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

} // namespace

ClientRights ReadClientRights(Table& users)
{
    return {.details = userRight(users, KvelUsr::CusFile01),
        .statistics = userRight(users, KvelUsr::CusFile02),
        .monthly = userRight(users, KvelUsr::CusFile03),
        .transactions = userRight(users, KvelUsr::CusFile04),
        .layaways = userRight(users, KvelUsr::CusFile05),
        .modify = userRight(users, KvelUsr::CusModify),
        .add = userRight(users, KvelUsr::CusAdd),
        .remove = userRight(users, KvelUsr::CusDelete),
        .reports = userRight(users, KvelUsr::CusReports),
        .labels = userRight(users, KvelUsr::CusLabels)};
}

ClientView ApplyClientRights(int variant, const ClientRights& rights)
{
    return {.detailsTab = rights.details,
        .statisticsTab = rights.statistics,
        .monthlyTab = rights.monthly,
        .transactionsTab = rights.transactions,
        .layawaysTab = rights.layaways && variant != 3,
        .repairsTab = true,
        .reports = rights.reports,
        .labelItem = rights.labels,
        .panelsEnabled = rights.modify,
        .storeNo = variant == 3};
}

bool LayawayNeedsClearFilter(bool completed, bool cancelled)
{
    return completed || cancelled;
}

// The client table is made before the delegated constructor runs, because the base class needs a
// reference to it and bases are initialised before any member.
ClientFile::ClientFile(const ClientFileSetup& setup)
    : ClientFile(setup, OpenTable(*setup.db, field(KvelCus::TableName), field(KvelCus::ByClientTelephone), false))
{
}

ClientFile::ClientFile(const ClientFileSetup& setup, std::unique_ptr<Table> cusFile)
    : MasterFile(*cusFile)
    , m_cusFile(std::move(cusFile))
    , m_cusTrn(OpenTable(*setup.db, field(KvelSal::TableName), field(KvelSal::ByClientTelephone), false))
    , m_cusLay(OpenTable(*setup.db, field(KvelLay::TableName), field(KvelLay::ByClientTelephone), false))
    , m_cusRep(OpenTable(*setup.db, field(KvelRep::TableName), field(KvelRep::ByTelephoneNo), false))
    , m_variant(setup.variant)
    , m_rights(setup.rights)
    , m_view(ApplyClientRights(setup.variant, setup.rights))
    , m_tracker(setup.tracker)
{
    if (!setup.userName.isEmpty())
        setUserName(setup.userName);
    // Every change of the name is written with each word capitalised.
    connect(&editor(), &RecordEditor::valueChanged, this, [this](const QString& changed) {
        // The signal comes for whichever field changed; the names are compared without regard to
        // case.
        if (changed.compare(field(KvelCus::Name), Qt::CaseInsensitive) != 0)
            return;
        const QString name = editor().text(KvelCus::Name);
        const QString capitalised = CapitalizeWords(name);
        // Writing only a name that differs ends the recursion: should setValue signal the change
        // again, the second pass finds the name already capitalised and writes nothing.
        if (capitalised != name)
            editor().setValue(KvelCus::Name, capitalised);
    });
}

ClientFile::~ClientFile() = default;

void ClientFile::open()
{
    // All four tables are opened before the first Show call: showHistory returns at once for a
    // closed table, and the key it limits to is read from the current client.
    m_cusTrn->open();
    m_cusLay->open();
    m_cusRep->open();
    m_cusFile->open();
    // The histories only ever show one client's rows: they start on the first client's, the sales on
    // the last one, rather than on the whole of the shop's.
    ShowClientSales();
    ShowClientLayaways();
    ShowClientRepairs();
}

QString ClientFile::currentTelephone() const
{
    return telephoneKey(editor().text(KvelCus::Telephone1));
}

int ClientFile::currentStore() const
{
    return editor().value(KvelCus::StoreNo).toInt();
}

bool ClientFile::TelephoneExit(const QString& telephone)
{
    const QString key = telephoneKey(telephone);
    if (key.isEmpty())
        return false;
    // Store 0 is what newRecord gives a new client, so the key sought is the one the new row would
    // get.
    return jumpToExistingKey({key, 0});
}

// Reads through a cursor of its own, so the window's position, order and filter stay as they are.
// A key that is not on file gives false, just like an inactive client.
bool ClientFile::storedActive(const QVariantList& key)
{
    const std::unique_ptr<Table> look
        = OpenTable(*m_cusFile->database(), m_cusFile->tableName(), field(KvelCus::ByClientTelephone), true);
    return look->findKey(key) && look->value(KvelCus::Active).toBool();
}

void ClientFile::beforeJump(const QVariantList& key)
{
    // The filter has to go before the jump, or an inactive client would be out of the cursor's
    // reach. An active one passes it, so the filter then stays on.
    if (m_filterOn && !storedActive(key))
        setFilterOn(false);
}

bool ClientFile::keyStored(const QVariantList& key)
{
    // Telephones are digits: the key is sought exactly, on its unique index, whatever the window's order.
    const std::unique_ptr<Table> look
        = OpenTable(*m_cusFile->database(), m_cusFile->tableName(), field(KvelCus::ByClientTelephone), true);
    // This cursor has no filter set, so an inactive client counts as on file even while the window
    // hides it.
    return look->findKey(key);
}

bool ClientFile::moveToClient(const QVariantList& key)
{
    // findKey searches the index in force, so it fits this key only in telephone order. When the
    // list is sorted by name, the client is located by its field names instead.
    if (m_cusFile->indexName() == QLatin1String(KvelCus::ByClientTelephone))
        return m_cusFile->findKey(key);
    return m_cusFile->locate(keyFields().join(u';'), key);
}

bool ClientFile::locateClient(const QString& telephone, int storeNo)
{
    const QString key = telephoneKey(telephone);
    if (key.isEmpty() || !m_cusFile->active())
        return false;
    // Checked before the record is left: for a telephone not on file the call returns false with a
    // pending edit untouched.
    if (!keyStored({key, storeNo}))
        return false;
    // A record that can't be left aborts the call instead of returning false, since false tells
    // the caller that no such client is on file.
    if (!leaveRecord())
        throw EAbort();
    if (m_filterOn && !storedActive({key, storeNo}))
        setFilterOn(false);
    moveToClient({key, storeNo});
    Q_EMIT navigatorStateChanged();
    return true;
}

void ClientFile::setFilterOn(bool on)
{
    if (!leaveRecord())
        throw EAbort();
    // The key is taken before the filter changes, because changing it can move the cursor to
    // another row.
    const QVariantList key {currentTelephone(), currentStore()};
    const bool hadClient = !m_cusFile->isEmpty();
    const bool was = m_filterOn;
    try {
        m_cusFile->setFilter(on ? activeFilter() : QString());
        m_cusFile->setFiltered(on);
        // Set after both table calls have succeeded, so the flag never claims a filter the table
        // refused.
        m_filterOn = on;
    } catch (...) {
        // On failure the former filter is put back to agree with the unchanged m_filterOn, and the
        // exception goes on to the caller.
        m_cusFile->setFilter(was ? activeFilter() : QString());
        m_cusFile->setFiltered(was);
        throw;
    }
    // A client that the new filter hides can't be found again, so the first row is shown:
    // switching to active clients while on an inactive one lands on the first active client. With
    // no client before, there is no key to return to.
    if (!hadClient || !moveToClient(key))
        m_cusFile->first();
    Q_EMIT navigatorStateChanged();
}

QString ClientFile::filterText() const
{
    return m_filterOn ? tr("Active Clients only") : tr("All Clients");
}

QString ClientFile::indexForColumn(const QString& column)
{
    if (column == QLatin1String(KvelCus::Telephone1))
        return field(KvelCus::ByClientTelephone);
    if (column == QLatin1String(KvelCus::Name))
        return field(KvelCus::ByClientName);
    return {};
}

QString ClientFile::columnForIndex(const QString& indexName)
{
    // Every index name other than the name index, an unknown one included, answers with the
    // telephone column.
    if (indexName == QLatin1String(KvelCus::ByClientName))
        return field(KvelCus::Name);
    return field(KvelCus::Telephone1);
}

int ClientFile::reportCodeFor(int tag)
{
    // Tags and report codes overlap without agreeing: tag 3030 (DetailedReport) asks for report
    // 3021, while report 3030 belongs to tag 3020 (WorkSheet). Never pass a tag on as a report
    // code.
    switch (tag) {
    case ClientAction::GeneralList: return 3010;
    case ClientAction::WorkSheet: return 3030;
    case ClientAction::DetailedReport: return 3021;
    case ClientAction::HistoryReport: return 3051;
    default: return 0;
    }
}

void ClientFile::queueLabel(Table& labelQueue) const
{
    const QVariant telephone = editor().value(KvelCus::Telephone1);
    labelQueue.append();
    // A null telephone is queued as empty text, and the row is added all the same. The telephone
    // goes in as the editor holds it, without the trimming of currentTelephone.
    labelQueue.setValue(QStringLiteral("Code"), telephone.isNull() ? QString() : telephone.toString());
    labelQueue.post();
}

QVariantList ClientFile::historyKey() const
{
    // Telephone first, then store: the order of the range set on each history. The values are the
    // editor's own, untrimmed, and showsCurrentClient compares them in the same form.
    return {editor().value(KvelCus::Telephone1), editor().value(KvelCus::StoreNo)};
}

void ClientFile::showHistory(Table& table, History history)
{
    if (!table.active())
        return;
    QVariantList& shown = m_historyShown[size_t(history)];
    const QVariantList key = historyKey();
    // Until the range is set and the cursor on its last row, the history is no client's.
    shown.clear();
    // With the same key as lower and upper bound, the range holds this one client's rows.
    table.setRange(key, key);
    table.last();
    // Noted last: if setting the range or moving the cursor throws, the entry stays empty and
    // showsCurrentClient answers false, so the history gets limited again.
    shown = key;
}

void ClientFile::ShowClientSales()
{
    showHistory(*m_cusTrn, History::Sales);
}

void ClientFile::ShowClientLayaways()
{
    showHistory(*m_cusLay, History::Layaways);
}

void ClientFile::ShowClientRepairs()
{
    showHistory(*m_cusRep, History::Repairs);
}

bool ClientFile::showsCurrentClient(History history) const
{
    // The order must follow the History enum, whose value indexes both this array and
    // m_historyShown.
    const Table* tables[] = {m_cusTrn.get(), m_cusLay.get(), m_cusRep.get()};
    const size_t at = size_t(history);
    // An empty entry means the history was not limited successfully. Editing the telephone or
    // store changes historyKey, so a history limited before the edit no longer counts as the
    // current client's.
    return tables[at]->active() && !m_historyShown[at].isEmpty() && m_historyShown[at] == historyKey();
}

std::optional<SaleToOpen> ClientFile::saleToOpen() const
{
    if (!m_cusTrn->active() || m_cusTrn->isEmpty())
        return std::nullopt;
    return SaleToOpen {m_cusTrn->value(KvelSal::ReceiptNo).toString(), m_cusTrn->value(KvelSal::StoreNo).toInt()};
}

std::optional<LayawayToOpen> ClientFile::layawayToOpen() const
{
    if (!m_cusLay->active() || m_cusLay->isEmpty())
        return std::nullopt;
    // The filter flag comes from the row itself: completed or cancelled gives true, an open
    // layaway false.
    return LayawayToOpen {m_cusLay->value(KvelLay::ControlNo).toLongLong(), m_cusLay->value(KvelLay::StoreNo).toInt(),
        LayawayNeedsClearFilter(m_cusLay->value(KvelLay::Completed).toBool(), m_cusLay->value(KvelLay::Cancelled).toBool())};
}

std::optional<RepairToOpen> ClientFile::repairToOpen() const
{
    if (!m_cusRep->active() || m_cusRep->isEmpty())
        return std::nullopt;
    return RepairToOpen {m_cusRep->value(KvelRep::RepairNo).toString().trimmed(), m_cusRep->value(KvelRep::StoreNo).toInt()};
}

void ClientFile::refreshData()
{
    // The ranges are not set anew here. If another client is current after the refresh,
    // showsCurrentClient reports the histories as out of date.
    for (Table* t : {m_cusTrn.get(), m_cusLay.get(), m_cusRep.get()})
        if (t->active())
            t->refresh();
    MasterFile::refreshData();
}

QStringList ClientFile::keyFields() const
{
    // The order is relied on elsewhere: moveToClient pairs these names with {telephone, store}
    // keys, and afterDeleteWrite reads the telephone as the key's first value.
    return {field(KvelCus::Telephone1), field(KvelCus::StoreNo)};
}

QString ClientFile::notSavedText() const
{
    return tr("Client record is not saved.");
}

bool ClientFile::mayAdd()
{
    if (m_rights.add)
        return true;
    ShowInfo(tr("You do NOT have permission to add a client."));
    return false;
}

void ClientFile::newRecord()
{
    Table* defaults = m_tracker.defaults;
    // The defaults table is optional. When it is missing, closed or empty, the language, label and
    // point system fields are not set here.
    const bool hasDefaults = defaults && defaults->active() && !defaults->isEmpty();
    RecordEditor& e = editor();
    e.setValue(KvelCus::Active, true);
    if (hasDefaults) {
        e.setValue(KvelCus::Language, defaults->value(KvelDef::CusLanguage));
        e.setValue(KvelCus::PrintLabels, defaults->value(KvelDef::PrintCusLabels));
        e.setValue(KvelCus::PointSystem, defaults->value(KvelDef::CusPointSystem));
    }
    e.setValue(KvelCus::StoreNo, 0);
    e.setValue(KvelCus::DateEntered, QDate::currentDate());
    // An empty QVariant clears the date: a new client has no last invoice yet.
    e.setValue(KvelCus::LastInvDate, QVariant());
    e.setValue(KvelCus::UserName, userName());
    e.setValue(KvelCus::DateModified, DateTimeConv::toDateTime(DateTimeConv::now()));
}

bool ClientFile::mayModify()
{
    if (m_rights.modify)
        return true;
    ShowInfo(tr("You do NOT have permission to modify a client."));
    return false;
}

bool ClientFile::validate()
{
    const QString telephone = currentTelephone();
    // currentTelephone has already cut trailing blanks, so a telephone typed as blanks is refused
    // like an empty one, and the focus is asked back to its field.
    if (telephone.trimmed().isEmpty()) {
        ShowDialog(tr("Error"), QStringLiteral("H"), tr("Client Telephone can not blank"), tr("Ok"));
        Q_EMIT focusRequested(field(KvelCus::Telephone1));
        return false;
    }
    // The telephone is stored in the form lookups use: "5551234 " becomes "5551234", or
    // telephoneKey would build a key that does not match the row.
    if (editor().text(KvelCus::Telephone1) != telephone)
        editor().setValue(KvelCus::Telephone1, telephone);
    return true;
}

void ClientFile::afterPost(Table& table, bool inserting, bool autoPosting)
{
    // Automatic posts leave no tracker event; the others are told apart as added or modified by
    // whether the row was being inserted.
    if (!autoPosting)
        WriteTrackerEvent(m_tracker, table.value(KvelCus::Telephone1).toString(), {},
            inserting ? TrackerEvent::ClientAdded : TrackerEvent::ClientModified);
}

bool ClientFile::askDeleteAnyway(const QString& firstLine, const QString& buttons)
{
    const QString text = firstLine + u'\r' + tr("KVEL recommends you to deactivate the client instead of deleting.") + u'\r'
        + tr("Do you still wish to delete the client?");
    // Any answer other than Y, whatever the button order, keeps the client.
    return ShowDialog(tr("Warning"), QStringLiteral("?"), text, buttons) == u'Y';
}

bool ClientFile::mayDelete()
{
    if (!m_rights.remove) {
        ShowInfo(tr("You do NOT have permission to delete."));
        return false;
    }
    // The histories may still be limited to a client shown earlier. They are limited to the
    // current one first, so that the isEmpty tests below speak of the client about to be deleted.
    ShowClientSales();
    ShowClientLayaways();
    ShowClientRepairs();
    // Each question can stop the deletion by itself: a client with both sales and layaways is
    // deleted only after two Yes answers. A closed or empty history asks nothing.
    if (m_cusTrn->active() && !m_cusTrn->isEmpty()
        && !askDeleteAnyway(tr("Client has sale transactions."), tr("&Yes &No")))
        return false;
    if (m_cusLay->active() && !m_cusLay->isEmpty()
        && !askDeleteAnyway(tr("Client has outstanding Layaways."), tr("&No &Yes")))
        return false;
    return true;
}

void ClientFile::afterDeleteWrite(Table&, const QVariantList& key, bool autoPosting)
{
    // The telephone comes from the key handed in, as the deleted row can no longer be read for it.
    if (!autoPosting)
        WriteTrackerEvent(m_tracker, key.value(0).toString(), {}, TrackerEvent::ClientDeleted);
}
