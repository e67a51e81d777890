// The rules of the supplier file.
#include "SupplierFile.h"

#include "DateTime.h"
#include "Dialogs.h"
#include "Schema.h"
#include "TrackerEvents.h"
#include "dUtils06.h"

#include <QCoreApplication>

namespace {

// Holds the supplier rules apart from the window: which tabs and actions the variant and rights
// allow, and how a supplier is found, filtered, checked, saved and deleted. SupplierFile owns the
// supplier and transaction cursors, plus an order cursor outside variant 4; open() has to run
// before they are used. Its overrides are hooks for MasterFile, which works on the supplier cursor
// and its editor(). Checks that must not disturb what the tabs show use short-lived cursors of
// their own.
bool userRight(Table& users, const char* field)
{
    // A closed or empty users' table grants nothing, since the field is read only when there is a
    // row.
    return users.active() && !users.isEmpty() && users.value(QString::fromLatin1(field)).toBool();
}

QString activeFilter()
{
    return QStringLiteral("Active=True");
}

} // namespace

SupplierRights ReadSupplierRights(Table& users)
{
    return {.details = userRight(users, KvelUsr::SupFile01),
        .monthly = userRight(users, KvelUsr::SupFile02),
        .transactions = userRight(users, KvelUsr::SupFile03),
        .orders = userRight(users, KvelUsr::SupFile04),
        .modify = userRight(users, KvelUsr::SupModify),
        .add = userRight(users, KvelUsr::SupAdd),
        .remove = userRight(users, KvelUsr::SupDelete),
        .reports = userRight(users, KvelUsr::SupReports),
        .labels = userRight(users, KvelUsr::SupLabels)};
}

// In variant 4 the three purchase tabs stay off whatever the rights say: monthly = true still
// gives monthlyTab = false. The rights to add, modify and delete are not part of the view; mayAdd,
// mayModify and mayDelete check them.
SupplierView ApplySupplierRights(int variant, const SupplierRights& rights)
{
    const bool purchasing = variant != 4;
    return {.detailsTab = rights.details,
        .monthlyTab = purchasing && rights.monthly,
        .transactionsTab = purchasing && rights.transactions,
        .ordersTab = purchasing && rights.orders,
        .reports = rights.reports,
        .labelItem = rights.labels};
}

QStringList CitySuggestions()
{
    return {QStringLiteral("Montréal"), QStringLiteral("Toronto"), QStringLiteral("Vancouver"), QStringLiteral("Ottawa"),
        QStringLiteral("Calgary"), QStringLiteral("Edmonton"), QStringLiteral("Laval")};
}

QStringList ProvinceSuggestions()
{
    return {QStringLiteral("Québec"), QStringLiteral("Ontario"), QStringLiteral("Alberta"), QStringLiteral("Manitoba"),
        QStringLiteral("British Columbia"), QStringLiteral("Saskatchewan"), QStringLiteral("Nova Scotia"),
        QStringLiteral("P.E.I."), QStringLiteral("New Brunswick"), QStringLiteral("Newfoundland")};
}

SupplierFile::SupplierFile(const SupplierFileSetup& setup)
    : SupplierFile(setup,
        OpenTable(*setup.db, QString::fromLatin1(KvelSup::TableName), QString::fromLatin1(KvelSup::BySupplierCode), false))
{
}

// Takes the cursor as a parameter because the MasterFile base is built before m_venFile and needs
// a table to refer to. Moving the pointer afterwards leaves the Table at the same address, so the
// base's reference holds.
SupplierFile::SupplierFile(const SupplierFileSetup& setup, std::unique_ptr<Table> venFile)
    : MasterFile(*venFile)
    , m_venFile(std::move(venFile))
    , m_trnFile(OpenTable(*setup.db, QString::fromLatin1(KvelItr::TableName), QString::fromLatin1(KvelItr::BySupCusCode), false))
    , m_variant(setup.variant)
    , m_rights(setup.rights)
    , m_view(ApplySupplierRights(setup.variant, setup.rights))
    , m_tracker(setup.tracker)
{
    if (m_variant != 4)
        m_posFile = OpenTable(*setup.db, QString::fromLatin1(KvelPos::TableName), QString::fromLatin1(KvelPos::BySupplierCode), false);
    if (!setup.userName.isEmpty())
        setUserName(setup.userName);
    // Every change of the name is written with each word capitalised.
    connect(&editor(), &RecordEditor::valueChanged, this, [this](const QString& field) {
        if (field.compare(QLatin1String(KvelSup::Name), Qt::CaseInsensitive) != 0)
            return;
        const QString name = editor().text(KvelSup::Name);
        const QString capitalised = CapitalizeWords(name);
        // Writing only a name that differs keeps this handler from setting itself off again
        // without end.
        if (capitalised != name)
            editor().setValue(KvelSup::Name, capitalised);
    });
}

SupplierFile::~SupplierFile() = default;

void SupplierFile::open()
{
    if (m_posFile)
        m_posFile->open();
    m_trnFile->open();
    m_venFile->open();
}

QString SupplierFile::currentCode() const
{
    return editor().text(KvelSup::Code).trimmed();
}

// The typed code is trimmed and put in capitals, as validate() stores it: " ab1 " is looked up as
// {AB1, 0}, where 0 is the store number. A blank code looks for nothing and returns false.
bool SupplierFile::VenCodeExit(const QString& code)
{
    const QString c = code.trimmed().toUpper();
    if (c.isEmpty())
        return false;
    return jumpToExistingKey({c, 0});
}

// With the filter on, m_venFile does not reach an inactive supplier, so the jump would miss it. A
// second, unfiltered cursor looks the key up, and the filter is dropped only when that supplier
// exists and is inactive.
void SupplierFile::beforeJump(const QVariantList& key)
{
    if (!m_filterOn)
        return;
    const std::unique_ptr<Table> look = OpenTable(*m_venFile->database(), m_venFile->tableName(),
        QString::fromLatin1(KvelSup::BySupplierCode), true);
    if (look->findKey(key) && !look->value(KvelSup::Active).toBool())
        setFilterOn(false);
}

void SupplierFile::setFilterOn(bool on)
{
    // Leaving the record comes first: a refusal throws before anything has changed, so m_filterOn
    // and the table's filter stay in step.
    if (!leaveRecord())
        throw EAbort();
    // Read before the filter changes, because filtering can move the cursor; the code then leads
    // back to the same supplier.
    const QString code = currentCode();
    m_filterOn = on;
    m_venFile->setFilter(on ? activeFilter() : QString());
    m_venFile->setFiltered(on);
    if (!code.isEmpty())
        m_venFile->locate(QString::fromLatin1(KvelSup::Code), {code}, LocateOptions {.caseInsensitive = true});
    else
        m_venFile->first();
    Q_EMIT navigatorStateChanged();
}

QString SupplierFile::filterText() const
{
    return m_filterOn ? QCoreApplication::translate("Kvel", "Active Suppliers only")
                      : QCoreApplication::translate("Kvel", "All Suppliers");
}

QString SupplierFile::indexForColumn(const QString& field)
{
    if (field == QLatin1String(KvelSup::Code))
        return QString::fromLatin1(KvelSup::BySupplierCode);
    if (field == QLatin1String(KvelSup::Name))
        return QString::fromLatin1(KvelSup::BySupplierName);
    return {};
}

// The single-supplier tags differ from the report they ask for: 4020 gives 4021 and 4220 gives
// 4221, while 4010 stays 4010.
int SupplierFile::reportCodeFor(int tag)
{
    switch (tag) {
    case SupplierAction::ListReport: return 4010;
    case SupplierAction::DetailedReport: return 4021;
    case SupplierAction::TransactionsReport: return 4221;
    default: return 0;
    }
}

void SupplierFile::queueLabel(Table& labelQueue) const
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    labelQueue.append();
    labelQueue.setValue(QStringLiteral("Code"), code);
    labelQueue.post();
}

// The same key at both ends leaves just the rows of this supplier and store. The key comes from
// the editor, so it follows the record being shown.
void SupplierFile::limitTransactions()
{
    const QVariantList key {editor().value(KvelSup::Code), editor().value(KvelSup::StoreNo)};
    m_trnFile->setRange(key, key);
    m_trnFile->last();
}

void SupplierFile::limitOrders()
{
    if (!m_posFile || !m_posFile->active())
        return;
    const QVariantList key {editor().value(KvelSup::Code), editor().value(KvelSup::StoreNo)};
    m_posFile->setRange(key, key);
    m_posFile->last();
}

void SupplierFile::refreshData()
{
    if (m_posFile && m_posFile->active())
        m_posFile->refresh();
    if (m_trnFile->active())
        m_trnFile->refresh();
    MasterFile::refreshData();
}

// The order counts: VenCodeExit passes {code, store} and afterDeleteWrite takes the code from
// position 0.
QStringList SupplierFile::keyFields() const
{
    return {QString::fromLatin1(KvelSup::Code), QString::fromLatin1(KvelSup::StoreNo)};
}

QString SupplierFile::notSavedText() const
{
    return QCoreApplication::translate("Kvel", "Supplier record is not saved.");
}

bool SupplierFile::mayAdd()
{
    if (m_rights.add)
        return true;
    ShowInfo(QCoreApplication::translate("Kvel", "You do NOT have permission to add a vendor."));
    return false;
}

// Language, label printing and price/cost ratio come from the defaults record; they are not set
// here when that table is missing, closed or empty.
void SupplierFile::newRecord()
{
    Table* defaults = m_tracker.defaults;
    const bool hasDefaults = defaults && defaults->active() && !defaults->isEmpty();
    RecordEditor& e = editor();
    e.setValue(KvelSup::Active, true);
    if (hasDefaults) {
        e.setValue(KvelSup::Language, defaults->value(KvelDef::SupLanguage));
        e.setValue(KvelSup::PrintLabels, defaults->value(KvelDef::PrintSupLabels));
        e.setValue(KvelSup::PriceCostRatio, defaults->value(KvelDef::DefPriceCostRatio));
    }
    e.setValue(KvelSup::DateEntered, QDate::currentDate());
    e.setValue(KvelSup::LastInvDate, QVariant());
    e.setValue(KvelSup::UserName, userName());
    e.setValue(KvelSup::DateModified, DateTimeConv::toDateTime(DateTimeConv::now()));
}

bool SupplierFile::mayModify()
{
    if (m_rights.modify)
        return true;
    ShowInfo(QCoreApplication::translate("Kvel", "You do NOT have permission to modify."));
    return false;
}

// Normalises as well as checks: a code typed as " ab1" is written back as "AB1", and the postal
// code is put in capitals. An empty code ends the check before the postal code is touched.
bool SupplierFile::validate()
{
    const QString code = editor().text(KvelSup::Code).trimmed().toUpper();
    if (code.isEmpty()) {
        ShowDialog(QCoreApplication::translate("Kvel", "Error"), QStringLiteral("H"),
            QCoreApplication::translate("Kvel", "Supplier Code cannot be empty."), QCoreApplication::translate("Kvel", "Ok"));
        Q_EMIT focusRequested(QString::fromLatin1(KvelSup::Code));
        return false;
    }
    if (editor().text(KvelSup::Code) != code)
        editor().setValue(KvelSup::Code, code);
    const QString postCode = editor().text(KvelSup::PostCode);
    if (postCode != postCode.toUpper())
        editor().setValue(KvelSup::PostCode, postCode.toUpper());
    return true;
}

// Automatic posting writes no tracker event; otherwise inserting decides between added and
// modified.
void SupplierFile::afterPost(Table& table, bool inserting, bool autoPosting)
{
    if (!autoPosting)
        WriteTrackerEvent(m_tracker, table.value(KvelSup::Code).toString(), {},
            inserting ? TrackerEvent::SupplierAdded : TrackerEvent::SupplierModified);
}

bool SupplierFile::askDeleteAnyway(const QString& firstLine)
{
    const QString text = firstLine + u'\r'
        + QCoreApplication::translate("Kvel", "KVEL recommends you to deactivate the supplier instead of deleting.") + u'\r'
        + QCoreApplication::translate("Kvel", "Do you still wish to delete the supplier?");
    return ShowDialog(QCoreApplication::translate("Kvel", "Warning"), QStringLiteral("?"), text,
               QCoreApplication::translate("Kvel", "&Yes &No"))
        != u'N';
}

// The right is checked first. A supplier with both transactions and open orders needs two
// confirmations, and one refusal ends the deletion.
bool SupplierFile::mayDelete()
{
    if (!m_rights.remove) {
        ShowInfo(QCoreApplication::translate("Kvel", "You do NOT have permission to delete."));
        return false;
    }
    const QVariantList key {m_venFile->value(KvelSup::Code), m_venFile->value(KvelSup::StoreNo)};
    // A separate cursor, so the range set here does not disturb m_trnFile, which the Transactions
    // tab shows.
    const std::unique_ptr<Table> transactions = OpenTable(*m_venFile->database(), QString::fromLatin1(KvelItr::TableName),
        QString::fromLatin1(KvelItr::BySupCusCode), true);
    transactions->setRange(key, key);
    if (!transactions->isEmpty()
        && !askDeleteAnyway(QCoreApplication::translate("Kvel", "Supplier has purchase transactions.")))
        return false;
    if (m_posFile && m_posFile->active()) {
        const std::unique_ptr<Table> orders = OpenTable(*m_venFile->database(), QString::fromLatin1(KvelPos::TableName),
            QString::fromLatin1(KvelPos::BySupplierCode), true);
        orders->setRange(key, key);
        if (!orders->isEmpty()
            && !askDeleteAnyway(QCoreApplication::translate("Kvel", "Supplier has outstanding purchase orders.")))
            return false;
    }
    return true;
}

// The code comes from the key passed in, because the supplier's row has already been deleted.
void SupplierFile::afterDeleteWrite(Table&, const QVariantList& key, bool autoPosting)
{
    if (!autoPosting)
        WriteTrackerEvent(m_tracker, key.value(0).toString(), {}, TrackerEvent::SupplierDeleted);
}
