// The item file's rules (in the header).
#include "ItemFileLogic.h"

#include "Dialogs.h"
#include "FieldValue.h"
#include "ItemRules.h"
#include "ProgramSettings.h"
#include "Schema.h"
#include "SettingsFile.h"
#include "TData.h"
#include "Table.h"
#include "Tracker.h"
#include "dUtils06.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {

constexpr int LabelsVariant = 4;
constexpr int ProductType = 0;
constexpr int ServiceType = 1;
constexpr double DiscountLimit = 100.0;
constexpr int PercentBounds = 3;

QString f(const char* name)
{
    return QLatin1String(name);
}

// The cursors of the window, by their place in m_tables.
enum Cursor { ItmFileCursor, ItmTrnCursor, ItmLayCursor, ItmPosCursor, CatLookCursor, DesLookCursor, VenLookCursor };

// Another workstation saved the item after this edit began.
struct ConflictFound {
    QString userName;
    QDateTime when;
};

QStringList numbered(const NumberedField& stem, int count)
{
    QStringList names;
    for (int n = 1; n <= count; ++n)
        names << stem(n);
    return names;
}

} // namespace

const QStringList& ItemEditedFields()
{
    static const QStringList fields = [] {
        QStringList list { f(KvelItm::Code), f(KvelItm::StoreNo), f(KvelItm::Type), f(KvelItm::Description1),
            f(KvelItm::Description2), f(KvelItm::Category1), f(KvelItm::Category2), f(KvelItm::RegularPrice),
            f(KvelItm::MSRPrice), f(KvelItm::WholesalePrice), f(KvelItm::SalePrice), f(KvelItm::SaleStart),
            f(KvelItm::SaleEnd), f(KvelItm::Quantity1), f(KvelItm::QtyPrice1), f(KvelItm::Quantity2),
            f(KvelItm::QtyPrice2), f(KvelItm::RecentCost), f(KvelItm::Supplier), f(KvelItm::ItemUnit),
            f(KvelItm::SubCategory), f(KvelItm::Location), f(KvelItm::Weight), f(KvelItm::MaxDiscount),
            f(KvelItm::MinDiscount), f(KvelItm::MaximumQty), f(KvelItm::MinimumQty), f(KvelItm::QtyMinSell),
            f(KvelItm::PointRate), f(KvelItm::Notes), f(KvelItm::Remarks), f(KvelItm::Active),
            f(KvelItm::GSTTaxable), f(KvelItm::PSTTaxable), f(KvelItm::Commission), f(KvelItm::Oversell),
            f(KvelItm::PrintLabels), f(KvelItm::PicFileName) };
        list << numbered(KvelItm::AddDescription, AddDescriptionCount);
        return list;
    }();
    return fields;
}

const QStringList& ItemDuplicatedFields()
{
    static const QStringList fields = [] {
        QStringList list { f(KvelItm::GSTTaxable), f(KvelItm::PSTTaxable), f(KvelItm::Commission),
            f(KvelItm::Description1), f(KvelItm::Description2), f(KvelItm::Remarks), f(KvelItm::ItemUnit),
            f(KvelItm::Location), f(KvelItm::Category1), f(KvelItm::Category2) };
        list << numbered(KvelItm::AddDescription, AddDescriptionCount);
        list << QStringList { f(KvelItm::RegularPrice), f(KvelItm::SalePrice), f(KvelItm::QtyPrice1),
            f(KvelItm::QtyPrice2), f(KvelItm::MinimumQty), f(KvelItm::MaximumQty), f(KvelItm::MinDiscount),
            f(KvelItm::MaxDiscount), f(KvelItm::QtyMinSell), f(KvelItm::Quantity1), f(KvelItm::Quantity2) };
        return list;
    }();
    return fields;
}

// The record being entered or changed: its values by field number as the user left them, the values
// read when the edit began, and the fields the user changed.
struct ItemFileLogic::Edit {
    bool inserting = false;
    Bookmark bookmark = {}; // the record changed, or where the cursor stood before a new one
    QVariantList values = {};
    QVariantList original = {};
    QSet<int> changed = {};
};

ItemFileLogic::ItemFileLogic(TData& data, ItemFileContext context, QObject* parent)
    : QObject(parent)
    , m_data(data)
    , m_db(*data.dbKvel)
    , m_ctx(std::move(context))
    , m_policy(ApplyItemRights(m_ctx.variant, m_ctx.rights))
    , m_mode(ApplyModifyRight(m_ctx.rights))
{
    const struct {
        const char* table;
        const char* index;
    } cursors[] = {
        { KvelItm::TableName, KvelItm::ByItemCode },
        { KvelItr::TableName, KvelItr::ByItemCode },
        { KvelLyd::TableName, KvelLyd::ByItemCode },
        { KvelPod::TableName, KvelPod::ByItemCode },
        { KvelCat::TableName, KvelCat::ByCategoryCode },
        { KvelDes::TableName, KvelDes::ByCategory },
        { KvelSup::TableName, KvelSup::BySupplierCode },
    };
    for (size_t i = 0; i < m_tables.size(); ++i)
        m_tables[i] = OpenTable(m_db, f(cursors[i].table), f(cursors[i].index), false);
    m_tables[DesLookCursor]->setMasterSource(m_tables[CatLookCursor].get(), f(KvelCat::Code));
    m_defaults = OpenTable(m_db, f(KvelDef::TableName), f(SequentialAccessIndex), false);
    m_lookup = OpenTable(m_db, f(KvelItm::TableName), f(KvelItm::ByItemCode), false);
}

ItemFileLogic::~ItemFileLogic()
{
    // The detail list goes before its master.
    m_tables[DesLookCursor].reset();
}

void ItemFileLogic::open()
{
    itmTrn().open();
    if (m_policy.orderTables) {
        itmLay().open();
        itmPos().open();
    }
    catLook().open();
    desLook().open();
    itmFile().open();
    if (m_policy.supplierList)
        venLook().open();
    m_defaults->open();
    m_defaults->first();
    m_lookup->open();
    itmFile().afterScroll = [this](Table&) {
        if (!m_edit)
            Q_EMIT recordShown();
    };
    Q_EMIT recordShown();
}

Table& ItemFileLogic::table(int which) const
{
    return *m_tables[size_t(which)];
}

Table& ItemFileLogic::itmFile() const { return table(ItmFileCursor); }
Table& ItemFileLogic::itmTrn() const { return table(ItmTrnCursor); }
Table& ItemFileLogic::itmLay() const { return table(ItmLayCursor); }
Table& ItemFileLogic::itmPos() const { return table(ItmPosCursor); }
Table& ItemFileLogic::catLook() const { return table(CatLookCursor); }
Table& ItemFileLogic::desLook() const { return table(DesLookCursor); }
Table& ItemFileLogic::venLook() const { return table(VenLookCursor); }

QVariant ItemFileLogic::defaultsValue(const char* field) const
{
    if (!m_defaults->active() || m_defaults->isEmpty())
        return {};
    return m_defaults->value(f(field));
}

int ItemFileLogic::catLength() const { return defaultsValue(KvelDef::CatLength).toInt(); }
int ItemFileLogic::itemLength() const { return defaultsValue(KvelDef::ItemLength).toInt(); }
int ItemFileLogic::retailPriceLevel() const { return defaultsValue(KvelDef::RetailPrice).toInt(); }

QStringList ItemFileLogic::priceCaptions() const
{
    return { defaultsValue(KvelDef::DescPrice1).toString(), defaultsValue(KvelDef::DescPrice2).toString(),
        defaultsValue(KvelDef::DescPrice3).toString() };
}

QStringList ItemFileLogic::descriptionCaptions() const
{
    QStringList captions;
    for (int n = 1; n <= AddDescriptionCount; ++n)
        captions << (m_defaults->active() && !m_defaults->isEmpty()
                         ? m_defaults->value(KvelDef::Description(n)).toString()
                         : QString());
    return captions;
}

QString ItemFileLogic::itemCodeEditMask() const
{
    return ItemCodeEditMask(catLength());
}

std::unique_ptr<Table> ItemFileLogic::cursor(const char* table, const char* index) const
{
    return OpenTable(m_db, f(table), f(index), true);
}

// ---- The record shown ------------------------------------------------------------------------------

bool ItemFileLogic::hasRecord() const
{
    return m_edit || (itmFile().active() && !itmFile().isEmpty());
}

QVariant ItemFileLogic::value(const QString& field) const
{
    if (m_edit) {
        const int index = itmFile().dictionary().fieldIndex(field);
        return index < 0 ? QVariant() : m_edit->values.value(index);
    }
    if (!itmFile().active() || itmFile().isEmpty())
        return {};
    return itmFile().value(field);
}

bool ItemFileLogic::isEditing() const
{
    return bool(m_edit);
}

bool ItemFileLogic::isInserting() const
{
    return m_edit && m_edit->inserting;
}

void ItemFileLogic::setMode(const ItemEditMode& mode)
{
    m_mode = mode;
    Q_EMIT modeChanged();
}

void ItemFileLogic::beginEdit()
{
    if (m_edit)
        return;
    Table& t = itmFile();
    auto edit = std::make_unique<Edit>();
    edit->bookmark = t.bookmark();
    for (const FieldDef& def : t.dictionary().fields)
        edit->values << t.value(def.name);
    edit->original = edit->values;
    m_edit = std::move(edit);
}

void ItemFileLogic::dropEdit()
{
    m_edit.reset();
}

void ItemFileLogic::checkBounds(const QString& field, const QVariant& value) const
{
    const bool discount = field.compare(f(KvelItm::MaxDiscount), Qt::CaseInsensitive) == 0
        || field.compare(f(KvelItm::MinDiscount), Qt::CaseInsensitive) == 0;
    if (!discount || !value.isValid())
        return;
    const double percent = value.toDouble();
    if (percent >= 0 && percent <= DiscountLimit)
        return;
    const QString name = field.compare(f(KvelItm::MaxDiscount), Qt::CaseInsensitive) == 0 ? tr("Max. Disc")
                                                                                          : tr("Min. Disc");
    throw Exception(tr("Value out of bounds") + QLatin1Char('\r')
        + OutOfBoundsErrrorText(name, true, true, 0, DiscountLimit, PercentBounds));
}

void ItemFileLogic::setFieldValue(const QString& field, const QVariant& value)
{
    const TableDictionary& dict = itmFile().dictionary();
    const int index = dict.fieldIndex(field);
    if (index < 0)
        throw Exception(tr("Field '%1' not found").arg(field));
    QVariant given = value;
    if (field.compare(f(KvelItm::Code), Qt::CaseInsensitive) == 0)
        given = value.toString().toUpper();
    const QVariant converted = ConvertToFieldType(dict.fields[index], given);
    checkBounds(field, converted);
    if (!m_edit) {
        if (!hasRecord()) {
            if (!insertItem())
                return;
        } else {
            beginEdit();
        }
    }
    m_edit->values[index] = converted;
    m_edit->changed.insert(index);
}

// ---- New items ---------------------------------------------------------------------------------------

bool ItemFileLogic::insertItem()
{
    if (!m_ctx.rights.itmAdd) {
        ShowInfo(tr("You do NOT have permission to add an item."));
        setMode(ApplyModifyRight(m_ctx.rights));
        return false;
    }
    if (!leaveRecord())
        return false;
    Table& t = itmFile();
    auto edit = std::make_unique<Edit>();
    edit->inserting = true;
    edit->bookmark = t.bookmark();
    const TableDictionary& dict = t.dictionary();
    for (const FieldDef& def : dict.fields)
        edit->values << (def.defaultValue.isValid() ? ConvertToFieldType(def, def.defaultValue) : QVariant());
    m_defaults->first();
    const auto set = [&](const char* field, const QVariant& v) {
        const int index = dict.fieldIndex(f(field));
        edit->values[index] = ConvertToFieldType(dict.fields[index], v);
    };
    set(KvelItm::Active, true);
    set(KvelItm::Type, ProductType);
    set(KvelItm::UserName, m_ctx.userName);
    set(KvelItm::PSTTaxable, defaultsValue(KvelDef::ItmPSTTaxable).toBool());
    set(KvelItm::GSTTaxable, defaultsValue(KvelDef::ItmGSTTaxable).toBool());
    set(KvelItm::Commission, defaultsValue(KvelDef::ItmCommission).toBool());
    set(KvelItm::PrintLabels, defaultsValue(KvelDef::PrintItmLabels).toBool());
    set(KvelItm::Oversell, false);
    set(KvelItm::MaxDiscount, defaultsValue(KvelDef::MaxDiscount));
    set(KvelItm::MinimumQty, defaultsValue(KvelDef::MinimumQty));
    set(KvelItm::MaximumQty, defaultsValue(KvelDef::MaximumQty));
    set(KvelItm::PointRate, defaultsValue(KvelDef::ItmPointRate));
    m_edit = std::move(edit);
    setMode(EnableItemEditing());
    Q_EMIT recordShown();
    return true;
}

bool ItemFileLogic::itemCodeExit()
{
    if (!isInserting() || itmFile().isEmpty())
        return false;
    const QString code = value(f(KvelItm::Code)).toString().trimmed();
    const int storeNo = value(f(KvelItm::StoreNo)).toInt();
    if (m_lookup->findKey({ code, storeNo })) {
        const bool active = m_lookup->value(f(KvelItm::Active)).toBool();
        dropEdit();
        if (!active && m_filterOn)
            setFilterOn(false);
        itmFile().locate(QStringLiteral("Code;StoreNo"), { code, storeNo });
        setMode(ApplyModifyRight(m_ctx.rights));
        SaveConfirmed = false;
        Q_EMIT recordShown();
        return true;
    }
    const int catChars = catLength();
    if (catChars > 0) {
        auto categories = cursor(KvelCat::TableName, KvelCat::ByCategoryCode);
        if (categories->findKey({ code.left(catChars) }))
            setFieldValue(f(KvelItm::Category1), categories->value(f(KvelCat::Code)));
    }
    const QString bmp = code + QStringLiteral(".BMP");
    const bool bmpExists = !m_ctx.pictureDir.isEmpty() && QFileInfo::exists(QDir(m_ctx.pictureDir).filePath(bmp));
    setFieldValue(f(KvelItm::PicFileName), bmpExists ? bmp : code + QStringLiteral(".JPG"));
    Q_EMIT recordShown();
    return false;
}

std::optional<ProposedItemCode> ItemFileLogic::itemCodeButtonClick(const QString& editorText)
{
    if (!isInserting())
        return std::nullopt;
    const ItemCodeProposal proposal
        = GenerateItemCode(m_db, editorText.trimmed(), catLength(), itemLength(), ItemCodeSearch::SkipExisting);
    if (!proposal.category.isEmpty())
        setFieldValue(f(KvelItm::Category1), proposal.category);
    if (!proposal.refusal.isEmpty()) {
        ShowDialog(tr("Sorry...."), QStringLiteral("H"), proposal.refusal, tr("Ok"));
        return std::nullopt;
    }
    if (proposal.rangeWasEmpty)
        setFieldValue(f(KvelItm::Code), proposal.code);
    Q_EMIT recordShown();
    return ProposedItemCode { .code = proposal.code, .typed = !proposal.rangeWasEmpty };
}

bool ItemFileLogic::duplicate()
{
    if (!hasRecord())
        return false;
    QVariantList copied;
    for (const QString& field : ItemDuplicatedFields())
        copied << value(field);
    if (!insertItem())
        return false;
    const TableDictionary& dict = itmFile().dictionary();
    for (int i = 0; i < ItemDuplicatedFields().size(); ++i) {
        const int index = dict.fieldIndex(ItemDuplicatedFields().at(i));
        m_edit->values[index] = copied.at(i);
        m_edit->changed.insert(index);
    }
    Q_EMIT recordShown();
    return true;
}

void ItemFileLogic::updateDescription(const QString& category, const QString& subCategory)
{
    auto descriptions = cursor(KvelDes::TableName, KvelDes::ByCategory);
    if (descriptions->findKey({ category, subCategory })) {
        QStringList fields { f(KvelItm::Description1), f(KvelItm::Description2) };
        fields << numbered(KvelItm::AddDescription, AddDescriptionCount);
        for (const QString& field : fields)
            setFieldValue(field, descriptions->value(field));
    } else {
        auto categories = cursor(KvelCat::TableName, KvelCat::ByCategoryCode);
        if (!categories->findKey({ category }))
            return;
        setFieldValue(f(KvelItm::Description1), categories->value(f(KvelCat::Description1)));
        setFieldValue(f(KvelItm::Description2), categories->value(f(KvelCat::Description2)));
    }
    Q_EMIT recordShown();
}

// ---- Saving ------------------------------------------------------------------------------------------

std::optional<std::pair<QString, QVariant>> ItemFileLogic::conflictWith(Table& fresh) const
{
    QStringList watched = ItemEditedFields();
    watched << f(KvelItm::UserName) << f(KvelItm::DateModified);
    const TableDictionary& dict = itmFile().dictionary();
    for (const QString& field : watched) {
        const int index = dict.fieldIndex(field);
        if (fresh.value(field) != m_edit->original.value(index))
            return std::make_pair(fresh.value(f(KvelItm::UserName)).toString(), fresh.value(f(KvelItm::DateModified)));
    }
    return std::nullopt;
}

void ItemFileLogic::writeItem(bool overwrite, bool autoPosting, bool& inserted, QString& savedCode)
{
    Table& t = itmFile();
    const TableDictionary& dict = t.dictionary();
    const Edit& e = *m_edit;
    inserted = e.inserting;
    savedCode = e.values.value(dict.fieldIndex(f(KvelItm::Code))).toString().trimmed();
    TransactionGuard transaction(m_db);
    try {
        if (e.inserting) {
            t.append();
            for (int i = 0; i < dict.fields.size(); ++i)
                if (dict.fields[i].type != FieldType::AutoInc)
                    t.setValue(dict.fields[i].name, e.values[i]);
        } else {
            // Read again inside the transaction: on the server the record stays locked until the commit.
            if (!t.gotoBookmark(e.bookmark))
                throw Exception(tr("The item was deleted by another user."));
            t.edit();
            if (!overwrite) {
                if (const auto other = conflictWith(t))
                    throw ConflictFound { other->first, other->second.toDateTime() };
            }
            for (int index : e.changed)
                t.setValue(dict.fields[index].name, e.values[index]);
        }
        t.setValue(f(KvelItm::Code), savedCode);
        t.setValue(f(KvelItm::UserName), m_ctx.userName);
        t.setValue(f(KvelItm::DateModified), QDateTime::currentDateTime());
        if (t.value(f(KvelItm::BarcodeVal)).toDouble() == 0) {
            if (!m_barcodes)
                m_barcodes = std::make_unique<BarcodeNumbering>(m_db);
            const qint64 number = m_barcodes->next();
            t.setValue(f(KvelItm::BarcodeVal), double(number));
            t.setValue(f(KvelItm::Barcode), QString::number(number));
        }
        t.post();
        if (!autoPosting)
            WriteTrackerEvent({ .defaults = m_data.DefFile, .users = m_data.UsrFile, .tracker = m_data.VYRTrk },
                savedCode, {}, inserted ? TrackerEvent::ItemAdded : TrackerEvent::ItemModified);
        transaction.commit();
    } catch (...) {
        // The rollback leaves the cursor on rows that were never stored: back to where the edit began.
        t.cancel();
        transaction.rollback();
        if (!t.gotoBookmark(e.bookmark))
            t.refresh();
        throw;
    }
}

ItemSaveResult ItemFileLogic::save(ItemSaveOrigin origin)
{
    if (!m_edit)
        return {};
    const bool confirmed = origin != ItemSaveOrigin::Move || SaveConfirmed;
    const bool autoPosting = AutoPosting;
    SaveConfirmed = false;
    AutoPosting = false;

    if (value(f(KvelItm::Code)).toString().trimmed().isEmpty()) {
        ShowDialog(tr("Error"), QStringLiteral("H"), tr("Item code can not blank"), tr("Ok"));
        setMode(EnableItemEditing());
        return { .outcome = SaveOutcome::Failed };
    }
    const bool inserting = m_edit->inserting;
    setMode(ApplyModifyRight(m_ctx.rights));
    if (!inserting && !m_ctx.rights.itmModify && !autoPosting) {
        cancelEdit();
        ShowInfo(tr("You do NOT have permission to modify an item."));
        return { .outcome = SaveOutcome::Refused };
    }
    if (!inserting && !confirmed
        && ShowDialog(tr("Confirmation"), QStringLiteral("?"),
               tr("Item record is not saved.") + QLatin1Char('\r') + tr("Do you wish to save?"), tr("&Yes &No"))
            == QLatin1Char('N')) {
        cancelEdit();
        return { .outcome = SaveOutcome::Declined };
    }

    bool overwrite = false;
    bool inserted = false;
    QString savedCode;
    for (;;) {
        try {
            writeItem(overwrite, autoPosting, inserted, savedCode);
            break;
        } catch (const ConflictFound& other) {
            const QString when = QLocale().toString(other.when, QLocale::ShortFormat);
            const QChar answer = ShowDialog(tr("Warning"), QStringLiteral("?"),
                tr("This item was saved by %1 on %2 while you were changing it.").arg(other.userName, when)
                    + QLatin1Char('\r') + tr("Do you wish to write over those changes?"),
                tr("&Yes &No"));
            if (answer == QLatin1Char('N'))
                return { .outcome = SaveOutcome::KeptEditing };
            overwrite = true;
        } catch (const EAbort&) {
            if (inserting)
                setMode(EnableItemEditing());
            return { .outcome = SaveOutcome::Failed };
        } catch (const Exception& e) {
            if (inserting)
                setMode(EnableItemEditing());
            ShowDialog(tr("Error"), QStringLiteral("H"), e.message(), tr("&Ok"));
            return { .outcome = SaveOutcome::Failed };
        }
    }
    const int type = value(f(KvelItm::Type)).toInt();
    dropEdit();
    setMode(ApplyModifyRight(m_ctx.rights));
    Q_EMIT recordShown();
    if (m_ctx.broadcastRefresh)
        m_ctx.broadcastRefresh();
    return { .outcome = SaveOutcome::Saved,
        .enterPurchase = inserted && m_ctx.variant != LabelsVariant && type == ProductType };
}

void ItemFileLogic::cancelEdit()
{
    const bool had = bool(m_edit);
    dropEdit();
    setMode(ApplyModifyRight(m_ctx.rights));
    if (had)
        Q_EMIT recordShown();
}

bool ItemFileLogic::leaveRecord()
{
    if (!m_edit)
        return true;
    const SaveOutcome outcome = save(ItemSaveOrigin::Move).outcome;
    return outcome == SaveOutcome::Saved || outcome == SaveOutcome::Declined || outcome == SaveOutcome::NothingToSave;
}

// ---- Deleting ----------------------------------------------------------------------------------------

bool ItemFileLogic::confirmDelete()
{
    const QString code = value(f(KvelItm::Code)).toString();
    const int storeNo = value(f(KvelItm::StoreNo)).toInt();
    const auto has = [&](const char* table, const char* index) {
        auto lines = cursor(table, index);
        lines->setRange({ code, storeNo }, { code, storeNo });
        return !lines->isEmpty();
    };
    const auto ask = [](const QString& firstLine) {
        return ShowDialog(tr("Warning"), QStringLiteral("?"),
                   firstLine + QLatin1Char('\r') + tr("KVEL recommends you to deactivate the item instead of deleting.")
                       + QLatin1Char('\r') + tr("Do you still wish to delete the item?"),
                   tr("&Yes &No"))
            != QLatin1Char('N');
    };
    if (has(KvelItr::TableName, KvelItr::ByItemCode) && !ask(tr("Item has transactions.")))
        return false;
    if (m_db.tableExists(f(KvelPod::TableName)) && has(KvelPod::TableName, KvelPod::ByItemCode)
        && !ask(tr("Item has outstanding purchase orders.")))
        return false;
    return true;
}

void ItemFileLogic::blankTransactions(const QString& code, int storeNo)
{
    auto lines = cursor(KvelItr::TableName, KvelItr::ByItemCode);
    lines->setRange({ code, storeNo }, { code, storeNo });
    for (lines->first(); !lines->isEmpty(); lines->first()) {
        lines->edit();
        lines->setValue(f(KvelItr::Code), QStringLiteral(""));
        lines->post();
    }
}

bool ItemFileLogic::deleteItem()
{
    if (isInserting()) {
        cancelEdit();
        return true;
    }
    if (!hasRecord())
        return false;
    if (!m_ctx.rights.itmDelete) {
        ShowInfo(tr("You do NOT have permission to delete."));
        return false;
    }
    dropEdit();
    if (m_ctx.variant != LabelsVariant && !confirmDelete())
        return false;
    Table& t = itmFile();
    const QString code = t.value(f(KvelItm::Code)).toString();
    const int storeNo = t.value(f(KvelItm::StoreNo)).toInt();
    const Bookmark where = t.bookmark();
    const bool autoPosting = AutoPosting;
    try {
        TransactionGuard transaction(m_db);
        try {
            blankTransactions(code, storeNo);
            t.deleteRecord();
            if (!autoPosting)
                WriteTrackerEvent({ .defaults = m_data.DefFile, .users = m_data.UsrFile, .tracker = m_data.VYRTrk },
                    code, {}, TrackerEvent::ItemDeleted);
            transaction.commit();
        } catch (...) {
            transaction.rollback();
            if (!t.gotoBookmark(where))
                t.refresh();
            throw;
        }
    } catch (const Exception& e) {
        setMode(ApplyModifyRight(m_ctx.rights));
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message() + QLatin1Char('\r') + tr("Request is not processed."),
            tr("&Ok"));
        Q_EMIT recordShown();
        return false;
    }
    setMode(ApplyModifyRight(m_ctx.rights));
    Q_EMIT recordShown();
    if (m_ctx.broadcastRefresh)
        m_ctx.broadcastRefresh();
    return true;
}

// ---- Browsing ----------------------------------------------------------------------------------------

void ItemFileLogic::setFilterOn(bool on)
{
    if (on == m_filterOn || !leaveRecord())
        return;
    Table& t = itmFile();
    const QVariant code = value(f(KvelItm::Code));
    const QVariant storeNo = value(f(KvelItm::StoreNo));
    t.setFilter(on ? QStringLiteral("Active=True") : QString());
    t.setFiltered(on);
    m_filterOn = on;
    if (code.isValid())
        t.locate(QStringLiteral("Code;StoreNo"), { code, storeNo });
    Q_EMIT recordShown();
}

void ItemFileLogic::selectIndex(const QString& indexName)
{
    if (indexName.isEmpty() || itmFile().indexName() == indexName)
        return;
    itmFile().setIndexName(indexName);
    Q_EMIT recordShown();
}

QString ItemFileLogic::IndexForColumn(const QString& field)
{
    if (field.compare(f(KvelItm::Code), Qt::CaseInsensitive) == 0)
        return f(KvelItm::ByItemCode);
    if (field.compare(f(KvelItm::Description1), Qt::CaseInsensitive) == 0)
        return f(KvelItm::ByItemDescription);
    if (field.compare(f(KvelItm::Barcode), Qt::CaseInsensitive) == 0)
        return f(KvelItm::ByBarcode);
    return {};
}

bool ItemFileLogic::locateItem(const QString& code, std::optional<int> storeNo)
{
    if (!leaveRecord())
        return false;
    const bool found = storeNo ? itmFile().locate(QStringLiteral("Code;StoreNo"), { code, *storeNo })
                               : itmFile().locate(f(KvelItm::Code), { code });
    Q_EMIT recordShown();
    return found;
}

void ItemFileLogic::refreshData()
{
    m_defaults->first();
    for (int which : { ItmFileCursor, ItmTrnCursor, ItmLayCursor, ItmPosCursor, CatLookCursor, VenLookCursor }) {
        if (table(which).active())
            table(which).refresh();
    }
    Q_EMIT recordShown();
}

void ItemFileLogic::limitLines()
{
    if (!hasRecord())
        return;
    const QVariantList key { value(f(KvelItm::Code)).toString(), value(f(KvelItm::StoreNo)).toInt() };
    for (int which : { ItmTrnCursor, ItmLayCursor, ItmPosCursor }) {
        Table& lines = table(which);
        if (!lines.active())
            continue;
        lines.setRange(key, key);
        lines.last();
    }
}

ItemDetails ItemFileLogic::details() const
{
    ItemDetails d;
    if (!hasRecord())
        return d;
    const auto money = [this](const QString& field) { return value(field).value<Currency>(); };
    d.retailPrice = ItemRetailPrice(retailPriceLevel(),
        { .regularPrice = money(f(KvelItm::RegularPrice)),
            .msrPrice = money(f(KvelItm::MSRPrice)),
            .wholesalePrice = money(f(KvelItm::WholesalePrice)) });
    std::array<double, CostSlots> quantities {};
    std::array<Currency, CostSlots> costs {};
    for (int slot = 1; slot <= CostSlots; ++slot) {
        quantities[slot - 1] = value(KvelItm::LastQty(slot)).toDouble();
        costs[slot - 1] = money(KvelItm::LastCost(slot));
        d.slotTotals[slot - 1] = Currency::fromDouble(quantities[slot - 1] * costs[slot - 1].toDouble());
        d.totalCost += d.slotTotals[slot - 1];
        d.totalQuantity += quantities[slot - 1];
    }
    d.averageCost = AverageLastCost(quantities, costs);
    const double sold = value(f(KvelItm::TotalQtySold)).toDouble();
    if (std::fabs(sold) > 0.0001) {
        d.averagePrice = Currency::fromDouble(money(f(KvelItm::TotalAvgPrice)).toDouble() / sold);
        d.averageSaleCost = Currency::fromDouble(money(f(KvelItm::TotalAvgCost)).toDouble() / sold);
    }
    return d;
}

QString ItemFileLogic::filterStatusText() const
{
    return m_filterOn ? tr("Active Items only") : tr("All Items");
}

QString ItemFileLogic::sortStatusText(const QString& sortedColumnCaption) const
{
    return tr("Sort Order: ") + (sortedColumnCaption.isEmpty() ? itmFile().indexName() : sortedColumnCaption);
}

QString ItemFileLogic::pictureFile() const
{
    if (!hasRecord())
        return {};
    return ItemPictureFileFor(value(f(KvelItm::Code)).toString(), value(f(KvelItm::PicFileName)).toString());
}

void ItemFileLogic::queueLabel(Table& lblTmp) const
{
    if (!hasRecord())
        return;
    lblTmp.append();
    lblTmp.setValue(QStringLiteral("Code"), value(f(KvelItm::Code)).toString());
    lblTmp.setValue(QStringLiteral("Storno"), value(f(KvelItm::StoreNo)).toInt());
    lblTmp.post();
}

QString ItemFileLogic::entryRefusal(ItemEntry entry) const
{
    if (entry == ItemEntry::Purchase && !m_ctx.rights.itmTrans[0])
        return tr("Sorry") + QLatin1Char('\r') + tr("You are not allowed to enter transactions.");
    if (value(f(KvelItm::Type)).toInt() == ServiceType)
        return tr("Only product transactions are allowed.");
    if (value(f(KvelItm::StoreNo)).toInt() != 0)
        return tr("Only Main Office transactions are allowed.");
    return {};
}
