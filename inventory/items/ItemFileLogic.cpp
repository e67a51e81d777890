// The item file's rules (in the header).
#include "ItemFileLogic.h"

#include "Database.h"
#include "Dialogs.h"
#include "ItemRules.h"
#include "ProgramSettings.h"
#include "Schema.h"
#include "SettingsFile.h"
#include "SqlDialect.h"
#include "TData.h"
#include "Table.h"
#include "Tracker.h"
#include "dUtils06.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

// Keeps the item file: a MasterFile over the item cursor supplies the course of inserting, saving,
// jumping and deleting, and the overrides here add permissions, defaults, barcode numbers, tracker
// events and the clearing of an item's transactions. Further cursors hold the item's lines and the
// lookup tables, while short-lived ones answer single questions without moving them. The
// constructor only creates the long-lived cursors, so open() must run before they are read. What
// the user may see and do comes from the context's variant and rights.
Q_LOGGING_CATEGORY(lcItemFile, "kvel.inventory.items")

namespace {

// In this variant a new item does not lead on to a purchase, and a delete skips the questions
// about transactions and orders.
constexpr int LabelsVariant = 4;
// The type given to new records; a newly saved item of this type asks for its first purchase.
constexpr int ProductType = 0;
// Items of this type are refused stock entries by entryRefusal.
constexpr int ServiceType = 1;
constexpr double DiscountLimit = 100.0;
constexpr int PercentBounds = 3;

QString f(const char* name)
{
    return QLatin1String(name);
}

// The cursors of the window, by their place in m_tables.
enum Cursor { ItmFileCursor, ItmTrnCursor, ItmLayCursor, ItmPosCursor, CatLookCursor, DesLookCursor, VenLookCursor };

// Field names numbered from 1: a count of 3 gives stem(1), stem(2) and stem(3).
QStringList numbered(const NumberedField& stem, int count)
{
    QStringList names;
    for (int n = 1; n <= count; ++n)
        names << stem(n);
    return names;
}

// Field names are compared without regard to case, so "code" and "Code" are the same field.
bool sameField(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

// The fields a duplicated item takes over, built once at first use. Code, barcode, type and stock
// costs are left out, so the copy gets its own. duplicate() reads and writes by position in this
// list, so the order must stay the same between the two passes.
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

// The base class needs the item table before any member exists, so the table is created here and
// handed to the second constructor, which takes ownership.
ItemFileLogic::ItemFileLogic(TData& data, ItemFileContext context, QObject* parent)
    : ItemFileLogic(data, std::move(context),
          OpenTable(*data.dbKvel, f(KvelItm::TableName), f(KvelItm::ByItemCode), false), parent)
{
}

// The base gets a reference to the table, and moving the pointer into m_tables afterwards leaves
// that reference valid. The policy is worked out from m_ctx, so m_ctx must stay declared ahead of
// m_policy.
ItemFileLogic::ItemFileLogic(TData& data, ItemFileContext context, std::unique_ptr<Table> items, QObject* parent)
    : MasterFile(*items, parent)
    , m_data(data)
    , m_db(*data.dbKvel)
    , m_ctx(std::move(context))
    , m_policy(ApplyItemRights(m_ctx.variant, m_ctx.rights))
{
    m_tables[ItmFileCursor] = std::move(items);
    const struct {
        int which;
        const char* table;
        const char* index;
    } cursors[] = {
        { ItmTrnCursor, KvelItr::TableName, KvelItr::ByItemCode },
        { ItmLayCursor, KvelLyd::TableName, KvelLyd::ByItemCode },
        { ItmPosCursor, KvelPod::TableName, KvelPod::ByItemCode },
        { CatLookCursor, KvelCat::TableName, KvelCat::ByCategoryCode },
        { DesLookCursor, KvelDes::TableName, KvelDes::ByCategory },
        { VenLookCursor, KvelSup::TableName, KvelSup::BySupplierCode },
    };
    // Created closed; open() decides which of them are really opened.
    for (const auto& c : cursors)
        m_tables[size_t(c.which)] = OpenTable(m_db, f(c.table), f(c.index), false);
    m_defaults = OpenTable(m_db, f(KvelDef::TableName), f(SequentialAccessIndex), false);
    // A second cursor on the items, without the window's filter, so that keys can be sought
    // without moving the current record.
    m_lookup = OpenTable(m_db, f(KvelItm::TableName), f(KvelItm::ByItemCode), false);
    if (!m_ctx.userName.isEmpty())
        setUserName(m_ctx.userName);
    // Checks the discount percentages as they are entered.
    editor().setValueCheck([this](const QString& field, const QVariant& typed) { checkBounds(field, typed); });
    connect(this, &MasterFile::saved, this, [this](bool inserted) {
        // Only a newly added product goes on to a purchase; saving a change to an existing item
        // does not.
        if (inserted && m_ctx.variant != LabelsVariant && value(f(KvelItm::Type)).toInt() == ProductType)
            Q_EMIT enterPurchaseRequested();
    });
}

ItemFileLogic::~ItemFileLogic() = default;

// Opens the tables that the policy allows. Order tables and suppliers may stay closed, which is
// why refreshData and limitLines ask active() before they touch a table.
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
}

// The number must be one of the Cursor values, as it is not checked.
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

// A record being entered is open for editing whatever the modify right says; an existing one
// follows that right.
ItemEditMode ItemFileLogic::mode() const
{
    return entryMode() ? EnableItemEditing() : ApplyModifyRight(m_ctx.rights);
}

// An invalid value stands for defaults that are closed or empty. The callers' conversions turn it
// into 0, false or an empty text, so a category length of 0 simply switches the category steps
// off.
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

// Returns AddDescriptionCount texts in every case, empty ones when the defaults cannot be read, so
// positions can be relied on.
QStringList ItemFileLogic::descriptionCaptions() const
{
    QStringList captions;
    const bool read = m_defaults->active() && !m_defaults->isEmpty();
    for (int n = 1; n <= AddDescriptionCount; ++n)
        captions << (read ? m_defaults->value(KvelDef::Description(n)).toString() : QString());
    return captions;
}

QString ItemFileLogic::itemCodeEditMask() const
{
    return ItemCodeEditMask(catLength());
}

// An opened cursor of the caller's own, closed when it goes out of scope. Lookups through it leave
// the window's cursors where they are.
std::unique_ptr<Table> ItemFileLogic::cursor(const char* table, const char* index) const
{
    return OpenTable(m_db, f(table), f(index), true);
}

// ---- The record ------------------------------------------------------------------------------------

void ItemFileLogic::checkBounds(const QString& field, const QVariant& value) const
{
    // Chooses the field's name in the message as well as taking part in the test below.
    const bool maximum = sameField(field, KvelItm::MaxDiscount);
    // Other fields and cleared values pass unchecked.
    if ((!maximum && !sameField(field, KvelItm::MinDiscount)) || !value.isValid())
        return;
    const double percent = value.toDouble();
    // Both ends are allowed: 0 and 100 pass, 100.5 and -1 do not.
    if (percent >= 0 && percent <= DiscountLimit)
        return;
    throw Exception(tr("Value out of bounds") + QLatin1Char('\r')
        + OutOfBoundsErrrorText(maximum ? tr("Max. Disc") : tr("Min. Disc"), true, true, 0, DiscountLimit,
            PercentBounds));
}

// Item codes are put in capitals on their way into the record; other values go in as they are.
void ItemFileLogic::setFieldValue(const QString& field, const QVariant& value)
{
    if (sameField(field, KvelItm::Code))
        editor().setValue(field, value.toString().toUpper());
    else
        editor().setValue(field, value);
}

// EAbort means that the insertion was called off, and becomes false; other exceptions go on to the
// caller.
bool ItemFileLogic::insertItem()
{
    try {
        insertRecord();
        return true;
    } catch (const EAbort&) {
        return false;
    }
}

// The order counts: keyStored and afterDeleteWrite take the code from place 0, and keyStored the
// store from place 1.
QStringList ItemFileLogic::keyFields() const
{
    return { f(KvelItm::Code), f(KvelItm::StoreNo) };
}

QString ItemFileLogic::notSavedText() const
{
    return tr("Item record is not saved.");
}

bool ItemFileLogic::mayAdd()
{
    if (m_ctx.rights.itmAdd)
        return true;
    ShowInfo(tr("You do NOT have permission to add an item."));
    return false;
}

// Fills a new record from the defaults record. A missing default leaves the yes/no fields at
// false.
void ItemFileLogic::newRecord()
{
    // Returns to the defaults record before its values are taken.
    m_defaults->first();
    RecordEditor& e = editor();
    e.setValue(f(KvelItm::Active), true);
    e.setValue(f(KvelItm::Type), ProductType);
    e.setValue(f(KvelItm::UserName), userName());
    e.setValue(f(KvelItm::PSTTaxable), defaultsValue(KvelDef::ItmPSTTaxable).toBool());
    e.setValue(f(KvelItm::GSTTaxable), defaultsValue(KvelDef::ItmGSTTaxable).toBool());
    e.setValue(f(KvelItm::Commission), defaultsValue(KvelDef::ItmCommission).toBool());
    e.setValue(f(KvelItm::PrintLabels), defaultsValue(KvelDef::PrintItmLabels).toBool());
    e.setValue(f(KvelItm::Oversell), false);
    e.setValue(f(KvelItm::MaxDiscount), defaultsValue(KvelDef::MaxDiscount));
    e.setValue(f(KvelItm::MinimumQty), defaultsValue(KvelDef::MinimumQty));
    e.setValue(f(KvelItm::MaximumQty), defaultsValue(KvelDef::MaximumQty));
    e.setValue(f(KvelItm::PointRate), defaultsValue(KvelDef::ItmPointRate));
}

bool ItemFileLogic::mayModify()
{
    if (m_ctx.rights.itmModify)
        return true;
    ShowInfo(tr("You do NOT have permission to modify an item."));
    return false;
}

// A code of nothing but spaces counts as blank. The user is told and sent back to the code field.
bool ItemFileLogic::validate()
{
    if (!value(f(KvelItm::Code)).toString().trimmed().isEmpty())
        return true;
    ShowDialog(tr("Error"), QStringLiteral("H"), tr("Item code can not blank"), tr("Ok"));
    Q_EMIT focusRequested(f(KvelItm::Code));
    return false;
}

void ItemFileLogic::stamp()
{
    // Codes are stored without outer spaces, as itemCodeExit also trims them before seeking.
    editor().setValue(f(KvelItm::Code), value(f(KvelItm::Code)).toString().trimmed());
    MasterFile::stamp();
}

// Gives the item an internal barcode number when it has none. This concerns changed records too:
// an older item without a number gets one at its next save, and a number once given is kept.
// BarcodeNumbering needs the save's transaction, so this step must stay inside it.
void ItemFileLogic::beforePost(Table& t, bool)
{
    // An empty field converts to 0 and so counts as having no number.
    if (t.value(f(KvelItm::BarcodeVal)).toDouble() != 0)
        return;
    // The numbering's two cursors are opened at the first item that needs a number, then kept for
    // later saves.
    if (!m_barcodes)
        m_barcodes = std::make_unique<BarcodeNumbering>(m_db);
    const qint64 number = m_barcodes->next();
    // The number is stored twice, as a value and as text; the text is what BarcodeNumbering seeks
    // when it passes over numbers in use.
    t.setValue(f(KvelItm::BarcodeVal), double(number));
    t.setValue(f(KvelItm::Barcode), QString::number(number));
}

void ItemFileLogic::writeTrackerEvent(const QString& code, int event)
{
    WriteTrackerEvent({ .defaults = m_data.DefFile, .users = m_data.UsrFile, .tracker = m_data.VYRTrk }, code, {},
        event);
}

// Records the save with the tracker, except for automatic posts.
void ItemFileLogic::afterPost(Table& t, bool inserting, bool autoPosting)
{
    if (!autoPosting)
        writeTrackerEvent(t.value(f(KvelItm::Code)).toString(),
            inserting ? TrackerEvent::ItemAdded : TrackerEvent::ItemModified);
}

// ---- Codes -------------------------------------------------------------------------------------------

void ItemFileLogic::beforeJump(const QVariantList& key)
{
    // The filter hides inactive items, so a jump to one could not land on it. The filter is taken
    // off first, and only when the target exists and is inactive.
    if (m_filterOn && m_lookup->findKey(key) && !m_lookup->value(f(KvelItm::Active)).toBool())
        setFilterOn(false);
}

// A typed code finds its item whatever the case of either. The item-code order compares codes as they
// are, so a code of plain characters is sought as each of its spellings in upper and lower case, one
// seek apiece; a code with more letters than that, or other characters, is searched for through the
// table as every master file does.
bool ItemFileLogic::keyStored(const QVariantList& key)
{
    constexpr int MostLettersSpelled = 8; // 256 seeks at most
    QString spelled = key.value(0).toString();
    QList<int> letters;
    for (int i = 0; i < spelled.size(); ++i) {
        const char16_t c = spelled.at(i).unicode();
        // A character beyond the plain range, such as an accented letter, leaves the work to the
        // base class's search.
        if (c > 0x7e)
            return MasterFile::keyStored(key);
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            letters << i;
    }
    if (letters.size() > MostLettersSpelled)
        return MasterFile::keyStored(key);
    // Each bit of the counter sets one letter to lower case. For "AB1" the tries are "AB1", "aB1",
    // "Ab1" and "ab1"; all capitals come first, the form setFieldValue stores. A code without
    // letters takes a single seek.
    for (quint32 lower = 0; lower < (1u << letters.size()); ++lower) {
        for (int b = 0; b < letters.size(); ++b) {
            const QChar c = spelled.at(letters.at(b));
            spelled[letters.at(b)] = (lower >> b) & 1u ? c.toLower() : c.toUpper();
        }
        // The store number stays part of the key, so the same code in another store does not
        // match.
        if (m_lookup->findKey({ spelled, key.value(1) }))
            return true;
    }
    return false;
}

// Called when the user leaves the code field of a new record. True means that the code already
// exists and the window has moved to that item; false means that entry goes on, with the category
// and picture name filled in.
bool ItemFileLogic::itemCodeExit()
{
    if (!entryMode())
        return false;
    const QString code = value(f(KvelItm::Code)).toString().trimmed();
    const int storeNo = value(f(KvelItm::StoreNo)).toInt();
    if (jumpToExistingKey({ code, storeNo }))
        return true;
    const int catChars = catLength();
    if (catChars > 0) {
        auto categories = cursor(KvelCat::TableName, KvelCat::ByCategoryCode);
        // With a category length of 3, the code "ABC123" looks for category "ABC"; without a match
        // the field keeps its value.
        if (categories->findKey({ code.left(catChars) }))
            setFieldValue(f(KvelItm::Category1), categories->value(f(KvelCat::Code)));
    }
    const QString bmp = code + QStringLiteral(".BMP");
    const bool bmpExists = !m_ctx.pictureDir.isEmpty() && QFileInfo::exists(QDir(m_ctx.pictureDir).filePath(bmp));
    // The bitmap is named only if it exists in the picture folder; otherwise the JPG name is
    // stored without looking for the file.
    setFieldValue(f(KvelItm::PicFileName), bmpExists ? bmp : code + QStringLiteral(".JPG"));
    return false;
}

// Proposes the next code for the prefix in the editor. Nothing is returned outside entry mode or
// when the proposal is refused.
std::optional<ProposedItemCode> ItemFileLogic::itemCodeButtonClick(const QString& editorText)
{
    if (!entryMode())
        return std::nullopt;
    const ItemCodeProposal proposal
        = GenerateItemCode(m_db, editorText.trimmed(), catLength(), itemLength(), ItemCodeSearch::SkipExisting);
    // Set ahead of the refusal test, so a category that was found is kept even without a code.
    if (!proposal.category.isEmpty())
        setFieldValue(f(KvelItm::Category1), proposal.category);
    if (!proposal.refusal.isEmpty()) {
        ShowDialog(tr("Sorry...."), QStringLiteral("H"), proposal.refusal, tr("Ok"));
        return std::nullopt;
    }
    // The first code of a prefix goes straight into the record. A code that follows existing ones
    // is only returned, marked as typed, for the caller to put in.
    if (proposal.rangeWasEmpty)
        setFieldValue(f(KvelItm::Code), proposal.code);
    return ProposedItemCode { .code = proposal.code, .typed = !proposal.rangeWasEmpty };
}

bool ItemFileLogic::duplicate()
{
    if (!hasRecord())
        return false;
    // The values are taken before the insertion, since value() reads the new record afterwards.
    QVariantList copied;
    for (const QString& field : ItemDuplicatedFields())
        copied << value(field);
    if (!insertItem())
        return false;
    // Written after the insertion, so the copied values replace any defaults it set for these
    // fields.
    for (int i = 0; i < ItemDuplicatedFields().size(); ++i)
        editor().setValue(ItemDuplicatedFields().at(i), copied.at(i));
    return true;
}

// Looks first for a description of the category and subcategory together, then falls back on the
// category's own two lines. If neither is found, the item's texts stay as they are.
void ItemFileLogic::updateDescription(const QString& category, const QString& subCategory)
{
    auto descriptions = cursor(KvelDes::TableName, KvelDes::ByCategory);
    if (descriptions->findKey({ category, subCategory })) {
        QStringList fields { f(KvelItm::Description1), f(KvelItm::Description2) };
        fields << numbered(KvelItm::AddDescription, AddDescriptionCount);
        // The item's field names are used to read the other table, so both must name these columns
        // alike.
        for (const QString& field : fields)
            editor().setValue(field, descriptions->value(field));
        return;
    }
    auto categories = cursor(KvelCat::TableName, KvelCat::ByCategoryCode);
    if (!categories->findKey({ category }))
        return;
    editor().setValue(f(KvelItm::Description1), categories->value(f(KvelCat::Description1)));
    editor().setValue(f(KvelItm::Description2), categories->value(f(KvelCat::Description2)));
}

// ---- Deleting ----------------------------------------------------------------------------------------

bool ItemFileLogic::mayDelete()
{
    if (!m_ctx.rights.itmDelete) {
        ShowInfo(tr("You do NOT have permission to delete."));
        return false;
    }
    // The labels variant asks nothing further; the others go through confirmDelete.
    return m_ctx.variant == LabelsVariant || confirmDelete();
}

// Asks once for transactions and once for purchase orders, each only if the item has such lines. A
// single No stops the delete.
bool ItemFileLogic::confirmDelete()
{
    const QString code = value(f(KvelItm::Code)).toString();
    const int storeNo = value(f(KvelItm::StoreNo)).toInt();
    const auto has = [&](const char* table, const char* index) {
        // A table the database does not have counts as holding no lines.
        if (!m_db.tableExists(f(table)))
            return false;
        auto lines = cursor(table, index);
        // The same key at both ends limits the cursor to this code in this store.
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
    // Layaway lines do not stop a delete.
    if (has(KvelItr::TableName, KvelItr::ByItemCode) && !ask(tr("Item has transactions.")))
        return false;
    if (has(KvelPod::TableName, KvelPod::ByItemCode) && !ask(tr("Item has outstanding purchase orders.")))
        return false;
    return true;
}

void ItemFileLogic::beforeDeleteWrite(Table& t)
{
    // The item's own transactions, by its code and store, keep their rows with an empty code: one
    // statement, inside the delete's transaction. An item without a code has nothing to clear (its
    // transactions cannot be told from the ones already cleared).
    const QString code = t.value(f(KvelItm::Code)).toString();
    if (code.isEmpty() || !m_db.tableExists(f(KvelItr::TableName)))
        return;
    const TableDictionary lines = KvelItr::dictionary();
    const FieldDef& codeField = *lines.field(f(KvelItr::Code));
    const FieldDef& storeField = *lines.field(f(KvelItr::StoreNo));
    const SqlDialect& dialect = m_db.dialect();
    QSqlQuery clear(m_db.connection());
    // Prepared on the database's own connection, so that the update belongs to the running
    // transaction. The code column appears twice in the statement, once to be set and once to be
    // matched.
    const bool prepared = clear.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ? AND %3 = ?")
                                            .arg(SqlDialect::quote(f(KvelItr::TableName)), SqlDialect::quote(codeField.name),
                                                SqlDialect::quote(storeField.name)));
    if (prepared) {
        // The binding order follows the question marks: the new code, the old code, the store.
        clear.addBindValue(dialect.toStorage(codeField, QStringLiteral("")));
        clear.addBindValue(dialect.toStorage(codeField, code));
        clear.addBindValue(dialect.toStorage(storeField, t.value(f(KvelItm::StoreNo))));
    }
    if (!prepared || !clear.exec()) {
        qCWarning(lcItemFile) << clear.lastQuery() << clear.lastError().text();
        // A wait for another user's lock is reported as a record in use, apart from other database
        // errors. Either exception stops the delete.
        if (IsLockWait(clear.lastError()))
            throw ERecordInUse();
        throw EDatabaseError(tr("Table '%1' cannot be written.").arg(f(KvelItr::TableName)));
    }
    // The statement went around the Table class, so the change has to be announced here.
    m_db.notifyChanged(f(KvelItr::TableName));
}

void ItemFileLogic::afterDeleteWrite(Table&, const QVariantList& key, bool autoPosting)
{
    // The code comes from the key, since the record itself has been deleted.
    if (!autoPosting)
        writeTrackerEvent(key.value(0).toString(), TrackerEvent::ItemDeleted);
}

// Marks the time of the delete for showFailure. The mark is taken off on the way out through an
// exception too, or later failures would be worded as failed deletes.
void ItemFileLogic::deleteRecord()
{
    m_deleting = true;
    try {
        MasterFile::deleteRecord();
    } catch (...) {
        m_deleting = false;
        throw;
    }
    m_deleting = false;
}

bool ItemFileLogic::deleteItem()
{
    try {
        deleteRecord();
        return true;
    } catch (const EAbort&) {
        return false;
    }
}

// A failure during a delete gets a second line saying that the request was not carried out.
void ItemFileLogic::showFailure(const QString& message)
{
    if (m_deleting)
        MasterFile::showFailure(message + QLatin1Char('\r') + tr("Request is not processed."));
    else
        MasterFile::showFailure(message);
}

// ---- Browsing ----------------------------------------------------------------------------------------

void ItemFileLogic::setFilterOn(bool on)
{
    // Nothing happens if the filter already stands that way or the current record cannot be left.
    if (on == m_filterOn || !leaveRecord())
        return;
    Table& t = itmFile();
    // Remembered before the filter changes, as that can move the cursor.
    const QVariant code = value(f(KvelItm::Code));
    const QVariant storeNo = value(f(KvelItm::StoreNo));
    t.setFilter(on ? QStringLiteral("Active=True") : QString());
    t.setFiltered(on);
    m_filterOn = on;
    // Goes back to the same item. There is no code to seek when no record was current, and an
    // inactive item is not found once the filter is on.
    if (code.isValid())
        t.locate(QStringLiteral("Code;StoreNo"), { code, storeNo });
    Q_EMIT statusChanged();
}

void ItemFileLogic::selectIndex(const QString& indexName)
{
    // An empty name, which IndexForColumn gives for a column without an index, leaves the order
    // alone.
    if (indexName.isEmpty() || itmFile().indexName() == indexName)
        return;
    itmFile().setIndexName(indexName);
    Q_EMIT statusChanged();
}

QString ItemFileLogic::IndexForColumn(const QString& field)
{
    if (sameField(field, KvelItm::Code))
        return f(KvelItm::ByItemCode);
    if (sameField(field, KvelItm::Description1))
        return f(KvelItm::ByItemDescription);
    if (sameField(field, KvelItm::Barcode))
        return f(KvelItm::ByBarcode);
    return {};
}

// Without a store number, the first item found with the code is taken, whichever store it belongs
// to.
bool ItemFileLogic::locateItem(const QString& code, std::optional<int> storeNo)
{
    if (!leaveRecord())
        return false;
    return storeNo ? itmFile().locate(QStringLiteral("Code;StoreNo"), { code, *storeNo })
                   : itmFile().locate(f(KvelItm::Code), { code });
}

// Closed tables are passed over, and the base class refreshes last.
void ItemFileLogic::refreshData()
{
    m_defaults->first();
    for (int which : { ItmTrnCursor, ItmLayCursor, ItmPosCursor, CatLookCursor, VenLookCursor })
        if (table(which).active())
            table(which).refresh();
    MasterFile::refreshData();
}

void ItemFileLogic::limitLines()
{
    if (!hasRecord())
        return;
    // One key serves the three line tables, whose indexes are by item code.
    const QVariantList key { value(f(KvelItm::Code)).toString(), value(f(KvelItm::StoreNo)).toInt() };
    for (int which : { ItmTrnCursor, ItmLayCursor, ItmPosCursor }) {
        Table& lines = table(which);
        if (!lines.active())
            continue;
        // Equal bounds leave just the current item's lines, and the cursor then stands on the last
        // of them.
        lines.setRange(key, key);
        lines.last();
    }
}

bool ItemFileLogic::purchaseOrderExists(double poNumber, int storeNo) const
{
    if (!m_db.tableExists(f(KvelPos::TableName)))
        return false;
    auto orders = cursor(KvelPos::TableName, KvelPos::ByPONumber);
    return orders->locate(QStringLiteral("PONumber;StoreNo"), { poNumber, storeNo });
}

// Works out the figures shown for the current item; without a record they keep their initial
// values.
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
    // The slots are numbered from 1 in the field names and from 0 in the arrays.
    for (int slot = 1; slot <= CostSlots; ++slot) {
        quantities[size_t(slot - 1)] = value(KvelItm::LastQty(slot)).toDouble();
        costs[size_t(slot - 1)] = money(KvelItm::LastCost(slot));
        // A quantity of 3 at a cost of 2.50 gives a slot total of 7.50, which also goes into the
        // total cost.
        d.slotTotals[size_t(slot - 1)]
            = Currency::fromDouble(quantities[size_t(slot - 1)] * costs[size_t(slot - 1)].toDouble());
        d.totalCost += d.slotTotals[size_t(slot - 1)];
        d.totalQuantity += quantities[size_t(slot - 1)];
    }
    d.averageCost = AverageLastCost(quantities, costs);
    const double sold = value(f(KvelItm::TotalQtySold)).toDouble();
    // Guards the divisions against a sold quantity of zero or next to it. The absolute value lets
    // a negative quantity through.
    if (std::fabs(sold) > 0.0001) {
        // The field holds a sum over the quantity sold: 50.00 over 20 sold gives an average of
        // 2.50.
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
    return tr("Sort Order: ")
        + (sortedColumnCaption.isEmpty() ? tr(itmFile().indexName().toUtf8().constData()) : sortedColumnCaption);
}

QString ItemFileLogic::pictureFile() const
{
    if (!hasRecord())
        return {};
    return ItemPictureFileFor(value(f(KvelItm::Code)).toString(), value(f(KvelItm::PicFileName)).toString());
}

// Appends one row for the current item to the caller's table, so calling it twice queues the item
// twice.
void ItemFileLogic::queueLabel(Table& lblTmp) const
{
    if (!hasRecord())
        return;
    lblTmp.append();
    lblTmp.setValue(QStringLiteral("Code"), value(f(KvelItm::Code)).toString());
    lblTmp.setValue(QStringLiteral("Storno"), value(f(KvelItm::StoreNo)).toInt());
    lblTmp.post();
}

// The reason why the entry is not allowed, or an empty text if it is. The right is tested first,
// then the type, then the store, and the first obstacle found is the one reported.
QString ItemFileLogic::entryRefusal(ItemEntry entry) const
{
    if (entry == ItemEntry::Purchase && !m_ctx.rights.itmTrans[0])
        return tr("Sorry") + QLatin1Char('\r') + tr("You are not allowed to enter transactions.");
    if (value(f(KvelItm::Type)).toInt() == ServiceType)
        return tr("Only product transactions are allowed.");
    // Store 0 is the main office here; an empty store number also converts to 0 and passes.
    if (value(f(KvelItm::StoreNo)).toInt() != 0)
        return tr("Only Main Office transactions are allowed.");
    return {};
}
