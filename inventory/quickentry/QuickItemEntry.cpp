// The quick item entry's rules (in the header).
#include "QuickItemEntry.h"

#include "Database.h"
#include "DialogText.h"
#include "Dialogs.h"
#include "ItemCodeProposal.h"
#include "ProgramSettings.h"
#include "Schema.h"
#include "TData.h"
#include "Table.h"
#include "Tracker.h"
#include "TrackerEvents.h"

#include <QDateTime>

namespace {

QString f(const char* name)
{
    return QLatin1String(name);
}

// Written as the Type of each item that save() adds.
constexpr int ProductType = 0;

// A price shown to the cent is 0: at most half a cent either way (halves to even).
bool roundsToZeroCents(Currency value)
{
    // The raw value counts ten-thousandths, so 50 is 0.0050 and still shows as 0.00, while 51 is
    // 0.0051 and shows as 0.01.
    return value.raw() >= -50 && value.raw() <= 50;
}

}  // namespace

// Places the entry under the cell when it fits there, otherwise above it, with a gap of 2 either
// way (351 is 349 plus 2). On a screen from 0 to 768 with a cell 20 high, a cell at 300 leaves 448
// below and gives 322; a cell at 500 leaves 248 and gives 149. Exactly 349 left counts as too
// little.
int QuickEntryTop(int cellTop, int cellHeight, int screenTop, int screenHeight)
{
    constexpr int RoomNeeded = 349;
    const int below = screenTop + screenHeight - cellHeight - cellTop;
    return below > RoomNeeded ? cellTop + cellHeight + 2 : cellTop - 351;
}

// dbKvel is dereferenced here, so the database must exist before the entry is made.
QuickItemEntry::QuickItemEntry(TData& data, QuickEntryContext context)
    : m_data(data), m_db(*data.dbKvel), m_ctx(std::move(context))
{
}

QuickItemEntry::~QuickItemEntry() = default;

// Each call opens a table of its own, owned by the caller, so searching or moving in it does not
// disturb a cursor held elsewhere.
std::unique_ptr<Table> QuickItemEntry::cursor(const char* table, const char* index) const
{
    auto t = OpenTable(m_db, f(table), f(index), false);
    t->open();
    return t;
}

// Reads the first row of the defaults anew on each call. With no row the result is an invalid
// QVariant, which callers turn into false or 0.
QVariant QuickItemEntry::defaultsValue(const char* field) const
{
    auto defaults = cursor(KvelDef::TableName, SequentialAccessIndex);
    defaults->first();
    return defaults->isEmpty() ? QVariant() : defaults->value(f(field));
}

// Sets just the five flags and leaves the other values alone. Oversell starts as false without
// consulting the defaults.
void QuickItemEntry::FormCreate()
{
    values.gstTaxable = defaultsValue(KvelDef::ItmGSTTaxable).toBool();
    values.pstTaxable = defaultsValue(KvelDef::ItmPSTTaxable).toBool();
    values.commission = defaultsValue(KvelDef::ItmCommission).toBool();
    values.printLabel = defaultsValue(KvelDef::PrintItmLabels).toBool();
    values.oversell = false;
}

// Anything but 1 or 2, a missing defaults row included, falls back to 0, the regular price.
int QuickItemEntry::retailLevel() const
{
    const int level = defaultsValue(KvelDef::RetailPrice).toInt();
    return level == 1 || level == 2 ? level : 0;
}

// Picks the entered price that counts as retail. BtnOkClick() tests it for zero and save() copies
// it into prices left at zero, so both must see the same choice.
Currency QuickItemEntry::retailPrice() const
{
    switch (retailLevel()) {
    case 1:
        return values.msrPrice;
    case 2:
        return values.wholesalePrice;
    default:
        return values.regPrice;
    }
}

// One cursor serves the three captions; going through defaultsValue() would open the table again
// for each.
QStringList QuickItemEntry::priceCaptions() const
{
    auto defaults = cursor(KvelDef::TableName, SequentialAccessIndex);
    defaults->first();
    QStringList captions;
    for (const char* field : {KvelDef::DescPrice1, KvelDef::DescPrice2, KvelDef::DescPrice3})
        captions << defaults->value(f(field)).toString();
    return captions;
}

// Fields are numbered from 1 and the list from 0, so the caption of description 1 is at index 0.
QStringList QuickItemEntry::descriptionCaptions() const
{
    auto defaults = cursor(KvelDef::TableName, SequentialAccessIndex);
    defaults->first();
    QStringList captions;
    for (int n = 1; n <= QuickAddDescriptionCount; ++n)
        captions << defaults->value(KvelDef::Description(n)).toString();
    return captions;
}

QString QuickItemEntry::addRefusal()
{
    return tr("You do NOT have permission to add an item.");
}

// Shows the refusal itself when the right is missing, so a caller only has to stop.
bool QuickItemEntry::mayAdd() const
{
    if (m_ctx.itmAdd)
        return true;
    ShowInfo(addRefusal());
    return false;
}

// Store 0 is the row save() writes; the same code under another store number alone does not count
// as existing.
bool QuickItemEntry::itemExists(const QString& code) const
{
    auto items = cursor(KvelItm::TableName, KvelItm::ByItemCode);
    return items->locate(QStringLiteral("Code;StoreNo"), {code, 0});
}

// Copies an existing item into the values as a starting point. An unknown code leaves them
// untouched, and the supplier code is not copied, so it keeps what it held.
void QuickItemEntry::loadItem(const QString& code)
{
    auto items = cursor(KvelItm::TableName, KvelItm::ByItemCode);
    if (!items->locate(QStringLiteral("Code;StoreNo"), {code, 0}))
        return;
    const auto text = [&](const char* field) { return items->value(f(field)).toString(); };
    const auto money = [&](const char* field) { return items->fieldByName(f(field)).asCurrency(); };
    values.code = text(KvelItm::Code);
    values.description1 = text(KvelItm::Description1);
    values.description2 = text(KvelItm::Description2);
    values.category1 = text(KvelItm::Category1);
    values.category2 = text(KvelItm::Category2);
    values.regPrice = money(KvelItm::RegularPrice);
    values.msrPrice = money(KvelItm::MSRPrice);
    values.wholesalePrice = money(KvelItm::WholesalePrice);
    values.maxLevel = items->value(f(KvelItm::MaximumQty)).toDouble();
    values.minLevel = items->value(f(KvelItm::MinimumQty)).toDouble();
    values.gstTaxable = items->value(f(KvelItm::GSTTaxable)).toBool();
    values.pstTaxable = items->value(f(KvelItm::PSTTaxable)).toBool();
    values.commission = items->value(f(KvelItm::Commission)).toBool();
    values.printLabel = items->value(f(KvelItm::PrintLabels)).toBool();
    values.oversell = items->value(f(KvelItm::Oversell)).toBool();
    for (int n = 1; n <= QuickAddDescriptionCount; ++n)
        values.addDescriptions[size_t(n - 1)] = items->value(KvelItm::AddDescription(n)).toString();
}

// True means the code is already taken. An open but empty ItmFile answers without a search; if it
// is null or closed, the search still runs.
bool QuickItemEntry::ItemCodeExit()
{
    if (m_data.ItmFile && m_data.ItmFile->active() && m_data.ItmFile->isEmpty())
        return false;
    return itemExists(values.code);
}

// Fills the descriptions from the most specific match: first the pair of categories, then the
// first category alone. With neither found, nothing changes.
void QuickItemEntry::BtnUpdateClick()
{
    auto descriptions = cursor(KvelDes::TableName, KvelDes::ByCategory);
    if (descriptions->findKey({values.category1, values.category2})) {
        values.description1 = descriptions->value(f(KvelDes::Description1)).toString();
        values.description2 = descriptions->value(f(KvelDes::Description2)).toString();
        for (int n = 1; n <= QuickAddDescriptionCount; ++n)
            values.addDescriptions[size_t(n - 1)] = descriptions->value(KvelDes::AddDescription(n)).toString();
        return;
    }
    // The category row supplies just the two main descriptions, so the additional ones stay as
    // entered.
    auto categories = cursor(KvelCat::TableName, KvelCat::ByCategoryCode);
    if (!categories->findKey({values.category1}))
        return;
    values.description1 = categories->value(f(KvelCat::Description1)).toString();
    values.description2 = categories->value(f(KvelCat::Description2)).toString();
}

bool QuickItemEntry::nextCode()
{
    const ItemCodeProposal proposal = GenerateItemCode(m_db, values.code.trimmed(),
        defaultsValue(KvelDef::CatLength).toInt(), defaultsValue(KvelDef::ItemLength).toInt(), ItemCodeSearch::NoSearch);
    // Taken before the refusal is checked, so a refused proposal can still change the category
    // while the code stays as it was.
    if (!proposal.category.isEmpty())
        values.category1 = proposal.category;
    if (!proposal.refusal.isEmpty()) {
        ShowDialog(tr("Sorry...."), QStringLiteral("H"), proposal.refusal, tr("Ok"));
        return false;
    }
    values.code = proposal.code;
    return true;
}

// An empty code returns before a table is opened; an unknown one gives an empty name too.
QString QuickItemEntry::supplierName(const QString& code) const
{
    if (code.isEmpty())
        return {};
    auto suppliers = cursor(KvelSup::TableName, KvelSup::BySupplierCode);
    return suppliers->locate(f(KvelSup::Code), {code}) ? suppliers->value(f(KvelSup::Name)).toString() : QString();
}

QStringList QuickItemEntry::categoryCodes() const
{
    QStringList codes;
    auto categories = cursor(KvelCat::TableName, KvelCat::ByCategoryCode);
    for (categories->first(); !categories->eof(); categories->next())
        codes << categories->value(f(KvelCat::Code)).toString();
    return codes;
}

// Equal start and end keys narrow the index to one category, so the loop meets only its rows. A
// category without rows gives an empty list.
QStringList QuickItemEntry::subCategoryCodes(const QString& category) const
{
    QStringList codes;
    auto descriptions = cursor(KvelDes::TableName, KvelDes::ByCategory);
    descriptions->setRange({category}, {category});
    for (descriptions->first(); !descriptions->eof(); descriptions->next())
        codes << descriptions->value(f(KvelDes::SubCategory)).toString();
    return codes;
}

// Each pair holds the code first and the name second.
QList<std::pair<QString, QString>> QuickItemEntry::suppliers() const
{
    QList<std::pair<QString, QString>> list;
    auto suppliers = cursor(KvelSup::TableName, KvelSup::BySupplierCode);
    for (suppliers->first(); !suppliers->eof(); suppliers->next())
        list.append({suppliers->value(f(KvelSup::Code)).toString(), suppliers->value(f(KvelSup::Name)).toString()});
    return list;
}

// Checks run from refusals to questions, and nothing is written until all have passed. True is
// returned only after the save has committed.
bool QuickItemEntry::BtnOkClick()
{
    if (!mayAdd())
        return false;
    if (values.code.trimmed().isEmpty()) {
        ShowDialog(tr("Error"), QStringLiteral("H"), tr("Item code can not blank"), tr("Ok"));
        return false;
    }
    // Yes is the second button, in whatever language its letter is.
    const auto goOn = [](const QString& firstLine) {
        const QString buttons = tr("&No &Yes");
        const QChar answer = ShowDialog(tr("Warning"), QStringLiteral("?"),
            firstLine + QLatin1Char('\r') + tr("Do you wish to Continue?"), buttons);
        // The answer is compared with the letter derived from the translated button text, so a
        // translation can change that letter without touching this test.
        return answer == ButtonAnswer(DialogButtons(buttons).value(1));
    };
    // Only the price chosen as retail is tested: at level 1 an MSR price of 0 asks the question
    // even if the regular price is 10.00.
    if (roundsToZeroCents(retailPrice()) && !goOn(tr("Retail price is zero.")))
        return false;
    if (values.description1.isEmpty() && !goOn(tr("No description is entered.")))
        return false;
    // save() has already rolled back when the exception arrives here, so showing the message is
    // enough; the entered values remain for another try.
    try {
        save();
    } catch (const Exception& e) {
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message(), tr("&Ok"));
        return false;
    }
    // The save went through a separate table, so the shared ItmFile is refreshed to pick up the
    // new row.
    if (m_data.ItmFile && m_data.ItmFile->active())
        m_data.ItmFile->refresh();
    if (m_ctx.refreshNotice)
        m_ctx.refreshNotice();
    return true;
}

// Rule 2: the record as OK fills it and as the save stamps it, in one transaction.
void QuickItemEntry::save()
{
    const int level = retailLevel();
    const Currency retail = retailPrice();
    // A price left at zero takes the retail price; the retail level itself is kept as entered. At
    // level 1 with regular 0, MSR 20.00 and wholesale 12.00, the row gets 20.00, 20.00 and 12.00.
    const auto price = [&](Currency typed, int itsLevel) { return level == itsLevel || typed.raw() != 0 ? typed : retail; };

    // Begun before the append so that the rollback below covers the post.
    TransactionGuard guard(m_db);
    auto items = OpenTable(m_db, f(KvelItm::TableName), f(KvelItm::ByItemCode), false);
    items->open();
    BarcodeNumbering barcodes(m_db);
    try {
        items->append();
        const auto set = [&](const char* field, const QVariant& value) { items->setValue(f(field), value); };
        set(KvelItm::Code, values.code);
        set(KvelItm::StoreNo, 0);
        set(KvelItm::Description1, values.description1);
        set(KvelItm::Description2, values.description2);
        set(KvelItm::Category1, values.category1);
        set(KvelItm::Category2, values.category2);
        // The second argument is the field's own level and must match the cases in retailPrice():
        // 0 regular, 1 MSR, 2 wholesale.
        items->fieldByName(f(KvelItm::RegularPrice)).setAsCurrency(price(values.regPrice, 0));
        items->fieldByName(f(KvelItm::MSRPrice)).setAsCurrency(price(values.msrPrice, 1));
        items->fieldByName(f(KvelItm::WholesalePrice)).setAsCurrency(price(values.wholesalePrice, 2));
        set(KvelItm::MaximumQty, values.maxLevel);
        set(KvelItm::MinimumQty, values.minLevel);
        set(KvelItm::Active, true);
        set(KvelItm::Type, ProductType);
        set(KvelItm::GSTTaxable, values.gstTaxable);
        set(KvelItm::PSTTaxable, values.pstTaxable);
        set(KvelItm::Commission, values.commission);
        set(KvelItm::PrintLabels, values.printLabel);
        set(KvelItm::Oversell, values.oversell);
        set(KvelItm::MaxDiscount, defaultsValue(KvelDef::MaxDiscount));
        set(KvelItm::PointRate, defaultsValue(KvelDef::ItmPointRate));
        for (int n = 1; n <= QuickAddDescriptionCount; ++n)
            items->setValue(KvelItm::AddDescription(n), values.addDescriptions[size_t(n - 1)]);
        // Without a supplier the field is left as the append made it, rather than set to an empty
        // text.
        if (!values.suppCode.isEmpty())
            set(KvelItm::Supplier, values.suppCode);
        // As every item save stamps it.
        SaveConfirmed = false;
        AutoPosting = false;
        // The trimmed code replaces the one set above and also goes to the tracker, so " A100 " is
        // stored and logged as "A100".
        const QString code = values.code.trimmed();
        set(KvelItm::Code, code);
        set(KvelItm::UserName, m_ctx.userName);
        set(KvelItm::DateModified, QDateTime::currentDateTime());
        // One number fills both barcode fields, as a double and as text, so they must be set
        // together.
        const qint64 number = barcodes.next();
        set(KvelItm::BarcodeVal, double(number));
        set(KvelItm::Barcode, QString::number(number));
        items->post();
        // Written after the post but before the commit, so an exception here also undoes the item.
        WriteTrackerEvent({.defaults = m_data.DefFile, .users = m_data.UsrFile, .tracker = m_data.VYRTrk}, code, {},
                          TrackerEvent::ItemAdded);
        guard.commit();
    } catch (...) {
        // The row is still in insert state only if the failure came before the post finished;
        // after that there is nothing to cancel.
        if (items->state() == TableState::Insert)
            items->cancel();
        guard.rollback();
        // Passed on so that BtnOkClick() can show the message and return false.
        throw;
    }
}
