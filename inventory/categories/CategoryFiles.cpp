// The rules of the category and description files.
#include "CategoryFiles.h"

#include "Dialogs.h"
#include "Schema.h"
#include "ItemRules.h"
#include "TrackerEvents.h"

#include <QCoreApplication>

namespace {

// Applies the rights, key rules and event tracking of the category and description files. The
// shared base answers permission questions from its copy of the rights, and turns down a record
// with a message and a request for focus. Each file object brings its key to trimmed upper case in
// validate, then reports posts and deletions to the tracker. Descriptions also hold a second
// cursor on the categories, which fills in description lines and proves that a new record's
// category exists. open() comes first: until then the record count shows 0 and the code list is
// empty.
bool userRight(Table& users, const char* field)
{
    return users.active() && !users.isEmpty() && users.value(QString::fromLatin1(field)).toBool();
}

QString trimmedUpper(const QVariant& v)
{
    return v.toString().trimmed().toUpper();
}

} // namespace

// Reads the record the cursor stands on, so the caller must have it on the active user. The result
// is a snapshot: a right changed in the table later is not seen until this is called again.
CategoryRights ReadCategoryRights(Table& users)
{
    return {.add = userRight(users, KvelUsr::CatAdd),
        .modify = userRight(users, KvelUsr::CatModify),
        .remove = userRight(users, KvelUsr::CatDelete),
        .reports = userRight(users, KvelUsr::CatReports)};
}

// ---- Shared -----------------------------------------------------------------------------------------

CategoryFileBase::CategoryFileBase(std::unique_ptr<Table> table, const CategoryFileSetup& setup)
    : MasterFile(*table)
    , m_table(std::move(table))
    , m_rights(setup.rights)
    , m_tracker(setup.tracker)
{
    // An empty name is not passed on, so the base class keeps its own.
    if (!setup.userName.isEmpty())
        setUserName(setup.userName);
}

QString CategoryFileBase::recordCountText() const
{
    const qint64 count = m_table->active() ? m_table->recordCount() : 0;
    return QCoreApplication::translate("Kvel", "Number of records: ") + QString::number(count);
}

QString CategoryFileBase::sortOrderText(const QString& sortedColumnCaption) const
{
    return QCoreApplication::translate("Kvel", "Sort Order: ")
        + (sortedColumnCaption.isEmpty() ? m_table->indexName() : sortedColumnCaption);
}

// Tells the user about the refusal itself, so a caller needs no message of its own; the two checks
// below work the same way.
bool CategoryFileBase::mayAdd()
{
    if (m_rights.add)
        return true;
    ShowInfo(QCoreApplication::translate("Kvel", "You do NOT have permission to add a category."));
    return false;
}

bool CategoryFileBase::mayModify()
{
    if (m_rights.modify)
        return true;
    ShowInfo(QCoreApplication::translate("Kvel", "You do NOT have permission to modify."));
    return false;
}

bool CategoryFileBase::mayDelete()
{
    if (m_rights.remove)
        return true;
    ShowInfo(QCoreApplication::translate("Kvel", "You do NOT have permission to delete."));
    return false;
}

void CategoryFileBase::newRecord()
{
    editor().setValue(QStringLiteral("UserName"), userName());
}

void CategoryFileBase::tracked(const QString& reference, const QString& extra, int code)
{
    WriteTrackerEvent(m_tracker, reference, extra, code);
}

// The constant false lets validate end in one statement, "return refuse(...)". field is the name
// of the field to focus, not of a widget.
bool CategoryFileBase::refuse(const QString& text, const QString& field)
{
    ShowDialog(tr("Error"), QStringLiteral("H"), text, tr("Ok"));
    Q_EMIT focusRequested(field);
    return false;
}

// ---- Categories -------------------------------------------------------------------------------------

CategoryFile::CategoryFile(const CategoryFileSetup& setup)
    : CategoryFileBase(OpenTable(*setup.db, QString::fromLatin1(KvelCat::TableName),
                           QString::fromLatin1(KvelCat::ByCategoryCode), false),
        setup)
{
}

void CategoryFile::open()
{
    m_table->open();
}

// A column without an index of its own, such as Description2, gives an empty string, which the
// window's header click takes as "leave the order alone".
QString CategoryFile::indexForColumn(const QString& field)
{
    if (field == QLatin1String(KvelCat::Code))
        return QString::fromLatin1(KvelCat::ByCategoryCode);
    if (field == QLatin1String(KvelCat::Description1))
        return QString::fromLatin1(KvelCat::ByCategoryDescription);
    return {};
}

QStringList CategoryFile::keyFields() const
{
    return {QString::fromLatin1(KvelCat::Code)};
}

QString CategoryFile::notSavedText() const
{
    return QCoreApplication::translate("Kvel", "Record is not saved.");
}

QString CategoryFile::closeNotSavedText() const
{
    return QCoreApplication::translate("Kvel", "Category record is not saved.");
}

bool CategoryFile::validate()
{
    const QString code = trimmedUpper(editor().value(KvelCat::Code));
    if (code.isEmpty())
        return refuse(QCoreApplication::translate("Kvel", "Category Code cannot be empty."), KvelCat::Code);
    // Written back only when it differs, so a code already in its final form does not touch the
    // editor. " ab1 " becomes "AB1" here, and the look-up below uses that same form.
    if (editor().text(KvelCat::Code) != code)
        editor().setValue(KvelCat::Code, code);
    // Limited to new records, because a stored record would find itself under its own key and be
    // refused.
    if (entryMode() && keyStored({code}))
        return refuse(QCoreApplication::translate("Kvel", "Category %1 already exists.").arg(code), KvelCat::Code);
    return true;
}

// The unnamed last argument is ignored, so automatic posts are tracked too, unlike automatic
// deletions.
void CategoryFile::afterPost(Table& table, bool inserting, bool)
{
    tracked(table.value(KvelCat::Code).toString(), {},
        inserting ? TrackerEvent::CategoryAdded : TrackerEvent::CategoryModified);
}

// The code comes from key, in keyFields order, because the cursor need not stand on the deleted
// record any more.
void CategoryFile::afterDeleteWrite(Table&, const QVariantList& key, bool autoPosting)
{
    if (!autoPosting)
        tracked(key.value(0).toString(), {}, TrackerEvent::CategoryDeleted);
}

// ---- Descriptions -----------------------------------------------------------------------------------

DescriptionFile::DescriptionFile(const CategoryFileSetup& setup)
    : CategoryFileBase(OpenTable(*setup.db, QString::fromLatin1(KvelDes::TableName),
                           QString::fromLatin1(KvelDes::ByCategory), false),
        setup)
    , m_catLook(OpenTable(*setup.db, QString::fromLatin1(KvelCat::TableName),
          QString::fromLatin1(KvelCat::ByCategoryCode), false))
{
}

DescriptionFile::~DescriptionFile() = default;

// Both cursors are needed: with the look-up closed, categoryCodes returns an empty list.
void DescriptionFile::open()
{
    m_table->open();
    m_catLook->open();
}

QString DescriptionFile::indexForColumn(const QString& field)
{
    if (field == QLatin1String(KvelDes::Category))
        return QString::fromLatin1(KvelDes::ByCategory);
    if (field == QLatin1String(KvelDes::Description1))
        return QString::fromLatin1(KvelDes::ByCategoryDescription);
    if (field == QLatin1String(KvelDes::SubCategory))
        return QString::fromLatin1(KvelDes::BySubCategory);
    return {};
}

QStringList DescriptionFile::additionalCaptions() const
{
    QStringList captions;
    Table* defaults = m_tracker.defaults;
    const bool has = defaults && defaults->active() && !defaults->isEmpty();
    // The list has AddDescriptionCount entries even without a defaults record, when they are empty
    // strings. Position n - 1 therefore belongs to Description(n), and callers can index it
    // without checking the size.
    for (int n = 1; n <= AddDescriptionCount; ++n)
        captions << (has ? defaults->value(KvelDef::Description(n)).toString() : QString());
    return captions;
}

QStringList DescriptionFile::categoryCodes() const
{
    QStringList codes;
    if (!m_catLook->active())
        return codes;
    const qint64 count = m_catLook->recordCount();
    // Reads in blocks of 256 rows: 600 categories take three reads, from rows 0, 256 and 512, the
    // last one finding 88. The code order is that of the cursor's index.
    for (qint64 first = 0; first < count; first += 256)
        for (const QVariantList& row : m_catLook->readRows(first, 256, {QString::fromLatin1(KvelCat::Code)}))
            codes << row.value(0).toString();
    return codes;
}

// Normalizes the code, copies the category's two description lines over those in the record, then
// tries the full key. The result is that of SubCategoryExit, so false does not mean that the
// category was rejected.
bool DescriptionFile::CategoryChange(const QString& category)
{
    const QString code = category.trimmed().toUpper();
    if (code.isEmpty() || !editor().isEditing())
        return false;
    if (editor().text(KvelDes::Category) != code)
        editor().setValue(KvelDes::Category, code);
    // An unknown category leaves the description lines as they are and gives no message here;
    // validate refuses it when a new record is saved.
    if (m_catLook->locate(QString::fromLatin1(KvelCat::Code), {code}, LocateOptions {.caseInsensitive = true})) {
        editor().setValue(KvelDes::Description1, m_catLook->value(KvelCat::Description1));
        editor().setValue(KvelDes::Description2, m_catLook->value(KvelCat::Description2));
    }
    return SubCategoryExit();
}

// CategoryChange ends here as well, so a stored pair is found whichever of the two parts is
// entered last. With one part still empty there is no key to look for.
bool DescriptionFile::SubCategoryExit()
{
    const QString category = trimmedUpper(editor().value(KvelDes::Category));
    const QString sub = trimmedUpper(editor().value(KvelDes::SubCategory));
    if (!entryMode() || category.isEmpty() || sub.isEmpty())
        return false;
    return jumpToExistingKey({category, sub});
}

void DescriptionFile::refreshData()
{
    // The base class does not know the look-up cursor, so it is refreshed here, provided it is
    // open.
    if (m_catLook->active())
        m_catLook->refresh();
    CategoryFileBase::refreshData();
}

QStringList DescriptionFile::keyFields() const
{
    // The order matters: validate and SubCategoryExit pass their keys as category, then
    // sub-category, and afterDeleteWrite reads positions 0 and 1 that way.
    return {QString::fromLatin1(KvelDes::Category), QString::fromLatin1(KvelDes::SubCategory)};
}

QString DescriptionFile::notSavedText() const
{
    return QCoreApplication::translate("Kvel", "Record is not saved.");
}

QString DescriptionFile::closeNotSavedText() const
{
    return QCoreApplication::translate("Kvel", "Description record is not saved.");
}

// Checks that both parts are filled before writing either back, so a refusal for an empty part
// leaves the typed values unchanged.
bool DescriptionFile::validate()
{
    const QString category = trimmedUpper(editor().value(KvelDes::Category));
    const QString sub = trimmedUpper(editor().value(KvelDes::SubCategory));
    if (category.isEmpty())
        return refuse(QCoreApplication::translate("Kvel", "Category Code cannot be empty."), KvelDes::Category);
    if (sub.isEmpty())
        return refuse(QCoreApplication::translate("Kvel", "Sub-category cannot be empty."), KvelDes::SubCategory);
    if (editor().text(KvelDes::Category) != category)
        editor().setValue(KvelDes::Category, category);
    if (editor().text(KvelDes::SubCategory) != sub)
        editor().setValue(KvelDes::SubCategory, sub);
    // Stored records skip both look-ups, so one whose category has since been deleted can still be
    // edited.
    if (!entryMode())
        return true;
    if (!m_catLook->locate(QString::fromLatin1(KvelCat::Code), {category}, LocateOptions {.caseInsensitive = true}))
        return refuse(QCoreApplication::translate("Kvel", "Category %1 does not exist.").arg(category), KvelDes::Category);
    // The numbers in the text choose the arguments, not their order: category "AB" and
    // sub-category "01" give "Sub-category 01 of category AB already exists."
    if (keyStored({category, sub}))
        return refuse(QCoreApplication::translate("Kvel", "Sub-category %2 of category %1 already exists.").arg(category, sub),
            KvelDes::SubCategory);
    return true;
}

void DescriptionFile::afterPost(Table& table, bool inserting, bool)
{
    tracked(table.value(KvelDes::Category).toString(), table.value(KvelDes::SubCategory).toString(),
        inserting ? TrackerEvent::DescriptionAdded : TrackerEvent::DescriptionModified);
}

void DescriptionFile::afterDeleteWrite(Table&, const QVariantList& key, bool autoPosting)
{
    if (!autoPosting)
        tracked(key.value(0).toString(), key.value(1).toString(), TrackerEvent::DescriptionDeleted);
}
