// The sale being entered, without a window (SaleModel.h).
#include "SaleModel.h"
#include "KvelText.h"

#include "Database.h"
#include "dUtils06.h"
#include "ExactMoney.h"
#include "ItemRules.h"
#include "ItemTables.h"
#include "SaleTables.h"
#include "SettingsFile.h"
#include "Table.h"
#include "TableLayout.h"

#include <QCoreApplication>
#include <QLocale>

using ExactMoney::mul;

namespace {

using Kvel::tr;

// Layout of the temporary table that mirrors the lines held in memory. storeLine writes the texts
// as it finds them, so the cuts made where a line is filled (description to 40, barcode to 10,
// remarks and picture to 80) must stay in step with the sizes here.
constexpr FieldRow LineFields[] = {
    { .name = SaleLineFields::RecId, .type = FieldType::Int32, .size = 10 },
    { .name = SaleLineFields::Code, .type = FieldType::ShortString, .size = 15 },
    { .name = SaleLineFields::ItemCode, .type = FieldType::ShortString, .size = 15 },
    { .name = SaleLineFields::Barcode, .type = FieldType::ShortString, .size = 10 },
    { .name = SaleLineFields::Description, .type = FieldType::ShortString, .size = 40 },
    { .name = SaleLineFields::Quantity, .type = FieldType::Double },
    { .name = SaleLineFields::RetailPrice, .type = FieldType::Currency, .size = 16 },
    { .name = SaleLineFields::DiscountRate, .type = FieldType::Currency, .size = 16 },
    { .name = SaleLineFields::Price, .type = FieldType::Currency, .size = 16 },
    { .name = SaleLineFields::Commission, .type = FieldType::Boolean },
    { .name = SaleLineFields::AddDiscount, .type = FieldType::Currency, .size = 16 },
    { .name = SaleLineFields::GSTTaxable, .type = FieldType::Boolean },
    { .name = SaleLineFields::PSTTaxable, .type = FieldType::Boolean },
    { .name = SaleLineFields::MaxDiscount, .type = FieldType::Currency, .size = 16 },
    { .name = SaleLineFields::FixedDiscount, .type = FieldType::Boolean },
    { .name = SaleLineFields::ExtAmount, .type = FieldType::Currency, .size = 16 },
    { .name = SaleLineFields::Remarks, .type = FieldType::ShortString, .size = 80 },
    { .name = SaleLineFields::Picture, .type = FieldType::ShortString, .size = 80 },
    { .name = SaleLineFields::LineOrder, .type = FieldType::Int32, .size = 10 },
};

// The line order is not unique because InsertDescriptionLine moves lines on one at a time: with
// lines at 2048 and 3072, the first is stored at 3072 while the second still stands there. RecId
// is unique, since storeLine finds the one row of a line by it.
constexpr IndexRow LineIndexes[] = {
    { .name = SaleLineFields::ByLineOrder, .unique = false, .keys = { { .field = SaleLineFields::LineOrder } } },
    { .name = SaleLineFields::ByRecId, .unique = true, .keys = { { .field = SaleLineFields::RecId } } },
};

// Each sale model has a lines table of its own on the temporary database.
QString nextLinesTableName()
{
    // The count is shared by the models of the whole process, so two open sales work on SaleDet1
    // and SaleDet2. It begins at 1 again in a new process, so the constructor may meet a table of
    // that name and drops it first.
    static int count = 0;
    return QStringLiteral("SaleDet%1").arg(++count);
}

// The gap between neighbouring lines, so that a line can be put between two others without
// renumbering. Each insertion at the same spot halves the gap (1024, 512, 256 and so on); after
// ten of them the gap is 1 and InsertDescriptionLine has to move the later lines.
constexpr qint64 LineOrderStep = 1024;

// What the line rules read of an item.
struct ItemValues {
    bool active = false;
    QString code, barcode, description1, description2, remarks, picFileName;
    ItemPrices prices;
    Currency salePrice, qtyPrice1, qtyPrice2, minDiscount, maxDiscount;
    QDate saleStart, saleEnd;
    double quantity1 = 0, quantity2 = 0, qtyMinSell = 0;
    bool gstTaxable = false, pstTaxable = false, commission = false;
    std::array<QString, 12> addDescription;
};

// Copies the values out of the current row, so a caller can go on using them after the cursor
// moves or the row is edited. The cursor must already stand on an item; the callers here read only
// after a successful seek.
ItemValues readItem(Table& t)
{
    ItemValues v;
    v.active = t.fieldByName(KvelItm::Active).asBoolean();
    v.code = t.fieldByName(KvelItm::Code).asString();
    v.barcode = t.fieldByName(KvelItm::Barcode).asString();
    v.description1 = t.fieldByName(KvelItm::Description1).asString();
    v.description2 = t.fieldByName(KvelItm::Description2).asString();
    v.remarks = t.fieldByName(KvelItm::Remarks).asString();
    v.picFileName = t.fieldByName(KvelItm::PicFileName).asString();
    v.prices = { .regularPrice = t.fieldByName(KvelItm::RegularPrice).asCurrency(),
                 .msrPrice = t.fieldByName(KvelItm::MSRPrice).asCurrency(),
                 .wholesalePrice = t.fieldByName(KvelItm::WholesalePrice).asCurrency() };
    v.salePrice = t.fieldByName(KvelItm::SalePrice).asCurrency();
    v.qtyPrice1 = t.fieldByName(KvelItm::QtyPrice1).asCurrency();
    v.qtyPrice2 = t.fieldByName(KvelItm::QtyPrice2).asCurrency();
    v.minDiscount = t.fieldByName(KvelItm::MinDiscount).asCurrency();
    v.maxDiscount = t.fieldByName(KvelItm::MaxDiscount).asCurrency();
    v.saleStart = t.fieldByName(KvelItm::SaleStart).asDate();
    v.saleEnd = t.fieldByName(KvelItm::SaleEnd).asDate();
    v.quantity1 = t.fieldByName(KvelItm::Quantity1).asFloat();
    v.quantity2 = t.fieldByName(KvelItm::Quantity2).asFloat();
    v.qtyMinSell = t.fieldByName(KvelItm::QtyMinSell).asFloat();
    v.gstTaxable = t.fieldByName(KvelItm::GSTTaxable).asBoolean();
    v.pstTaxable = t.fieldByName(KvelItm::PSTTaxable).asBoolean();
    v.commission = t.fieldByName(KvelItm::Commission).asBoolean();
    // The fields are numbered from 1 and the array from 0, so entry 0 holds additional description
    // 1. The settings arrays read in AddDescriptionLines are indexed from 0 in the same way.
    for (int k = 0; k < 12; ++k)
        v.addDescription[k] = t.fieldByName(KvelItm::AddDescription(k + 1)).asString();
    return v;
}

// A text that is a whole number (blanks around it allowed).
std::optional<qint64> wholeNumber(const QString& text)
{
    // Gives no value for a blank text, for one with other characters such as "12.5" or "12a", and
    // for a number too large for 64 bits. " 42 " gives 42 and "007" gives 7, so callers that show
    // the number again get it in its plain form.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// A key search on a cursor of the sale's own; a table the database does not hold finds nothing.
bool seek(Table& t, const QVariantList& key)
{
    // The test for an open table comes first, so findKey is not tried on a closed one. On success
    // the cursor stands on the row found, and the callers read or edit that row straight
    // afterwards.
    return t.active() && t.findKey(key);
}

} // namespace

// Two cursors share the lines table: storeLine searches and writes through the one by RecId, so it
// does not have to move the one by line order that DetFile() hands out. The others belong to this
// sale alone, so their position, range and filter can be changed without regard to other users of
// the tables.
struct SaleModel::Cursors {
    std::unique_ptr<Table> det; // the lines, by line order
    std::unique_ptr<Table> detById; // the lines, by RecId
    std::unique_ptr<Table> items; // KvelItm, by item code
    std::unique_ptr<Table> clients; // KvelCus, by telephone
    std::unique_ptr<Table> layaways; // KvelLay, by control code
    std::unique_ptr<Table> layawayLines; // KvelLyd
    std::unique_ptr<Table> repairs; // KvelRep, by repair number
    std::unique_ptr<Table> creditNotes; // KvelCdt, by credit number
};

// Creates the lines table, then opens the cursors on the main database and filters three of them.
// The ask function may be empty, in which case warnings are skipped and questions take their Yes
// branch; the today function is called without a test and so must be given.
SaleModel::SaleModel(Database& dbTmp, Database& dbKvel, const SaleSettings& settings, SaleAsk ask,
                     std::function<QDate()> today)
    : m_dbTmp(dbTmp)
    , m_dbKvel(dbKvel)
    , m_settings(settings)
    , m_ask(std::move(ask))
    , m_today(std::move(today))
    , m_cursors(std::make_unique<Cursors>())
{
    const QString name = nextLinesTableName();
    const TableDictionary layout = buildDictionary({ .tableName = "", .fields = LineFields, .indexes = LineIndexes });
    auto makeCursor = [&](const char* index) {
        auto t = std::make_unique<Table>(&m_dbTmp);
        t->setTableName(name);
        t->setFieldDefs(layout);
        t->setIndexName(QString::fromLatin1(index));
        return t;
    };
    // The first cursor creates the table, so it has to finish before the second cursor can open
    // the same table by its other index. A table of that name that already exists is dropped, so
    // the sale does not start with foreign rows.
    m_cursors->det = makeCursor(SaleLineFields::ByLineOrder);
    if (m_cursors->det->exists())
        m_cursors->det->deleteTable();
    m_cursors->det->createTable();
    m_cursors->det->open();
    m_cursors->detById = makeCursor(SaleLineFields::ByRecId);
    m_cursors->detById->open();
    auto own = [&](const char* table, const char* index) {
        return OpenTable(m_dbKvel, QString::fromLatin1(table), QString::fromLatin1(index), true);
    };
    m_cursors->items = own(KvelItm::TableName, KvelItm::ByItemCode);
    m_cursors->clients = own(KvelCus::TableName, KvelCus::ByClientTelephone);
    m_cursors->layaways = own(KvelLay::TableName, KvelLay::ByControlCode);
    m_cursors->layawayLines = own(KvelLyd::TableName, KvelLyd::ByControlCode);
    m_cursors->repairs = own(KvelRep::TableName, KvelRep::ByRepairNo);
    m_cursors->creditNotes = own(KvelCdt::TableName, KvelCdt::ByCreditNo);
    // A table that could not be opened is left alone; searches on it then find nothing through
    // seek.
    auto filter = [](Table& t, const QString& expression) {
        if (!t.active())
            return;
        t.setFilter(expression);
        t.setFiltered(true);
    };
    // What can be redeemed, picked up or paid on.
    filter(*m_cursors->creditNotes, QStringLiteral("CreditReceived=False and CdtAmtGiven<>0 And CdtAmtGiven <> Null"));
    filter(*m_cursors->repairs, QStringLiteral("Completed=False And Cancelled=False"));
    // This filter stays on for the life of the cursor. LayawayNoExit therefore opens a separate
    // cursor without it when it must also see completed and cancelled layaways.
    filter(*m_cursors->layaways, QStringLiteral("Completed=False And Cancelled=False"));
}

SaleModel::~SaleModel()
{
    if (m_cursors && m_cursors->det) {
        // The second cursor is released first, so that no other cursor of this model is open on
        // the table when it is closed and deleted.
        m_cursors->detById.reset();
        m_cursors->det->close();
        m_cursors->det->deleteTable();
    }
}

Table& SaleModel::DetFile()
{
    return *m_cursors->det;
}

// The store is typed as text; a blank or non-numeric one counts as store 0. The number is the
// second part of the key for items, clients, layaways and repairs, so changing StoreNo changes
// which rows are found. Credit notes are searched by number alone.
int SaleModel::storeNoValue() const
{
    return wholeNumber(StoreNo).value_or(0);
}

// Life cycle ------------------------------------------------------------------------------------------

void SaleModel::StartNewSale()
{
    // Set before anything else, because RecalcSaleTotals and the line rules return at once outside
    // entry mode.
    EntryMode = true;
    m_cursors->det->emptyTable();
    m_lines.clear();
    // Ids may start again at 1 only because the table and the list have both just been emptied.
    // With old rows left, storeLine would find the old RecId 1 and overwrite it instead of adding
    // a row.
    m_nextRecId = 1;
    SubTotal = TotalGST = TotalPST = OrderTotal = TotalCurrency1 = TotalCurrency2 = Discount = Commission = {};
    Client = {};
    Client.language = m_settings.cusLanguage;
    StoreNo = QStringLiteral("0");
    LayawayPageEnabled = true;
    Layaway = ExistingLayaway = false;
    LinesLocked = false;
    NavigatorEnabled = true;
    ClientBoxEnabled = RepairBoxEnabled = true;
    LayawayNo.clear();
    LayawayNoLookup.clear();
    Deposit = TotalDeposit = Balance = edDepositGST = edDepositPST = {};
    LayawayChange(false);
    RepairPageEnabled = true;
    clearRepair();
    PaymentType = { 0, 0, 0 };
    Amount = {};
    CreditNoRec = {};
    CreditNoGiven.clear();
    edAddDiscountPass.clear();
    edAddDiscount = edAddDiscountAmt = {};
    AddDiscountEnabled = false;
    AddDiscountBounds = {};
    SalesPerson = m_settings.userName;
    // LayawayChange has already recalculated, but that was before the repair and the payments were
    // cleared. This second run takes the totals from the cleared values. The empty line added
    // after it has no amounts and so needs no further run.
    RecalcSaleTotals();
    DetFileNewRecord();
}

// Lines -----------------------------------------------------------------------------------------------

void SaleModel::storeLine(int index)
{
    // The list in memory is the source and the table its copy: a change to a line shows in the
    // table only after this call. The row is found by RecId, edited if present and appended if
    // not, so new and changed lines take the same path. The index must be that of an existing
    // line.
    const SaleLine& l = m_lines.at(index);
    Table& t = *m_cursors->detById;
    if (t.findKey({ l.recId }))
        t.edit();
    else
        t.append();
    t.setValue(SaleLineFields::RecId, l.recId);
    t.setValue(SaleLineFields::Code, l.code);
    t.setValue(SaleLineFields::ItemCode, l.itemCode);
    t.setValue(SaleLineFields::Barcode, l.barcode);
    t.setValue(SaleLineFields::Description, l.description);
    t.setValue(SaleLineFields::Quantity, l.quantity);
    t.fieldByName(SaleLineFields::RetailPrice).setAsCurrency(l.retailPrice);
    t.fieldByName(SaleLineFields::DiscountRate).setAsCurrency(l.discountRate);
    t.fieldByName(SaleLineFields::Price).setAsCurrency(l.price);
    t.setValue(SaleLineFields::Commission, l.commission);
    t.fieldByName(SaleLineFields::AddDiscount).setAsCurrency(l.addDiscount);
    t.setValue(SaleLineFields::GSTTaxable, l.gstTaxable);
    t.setValue(SaleLineFields::PSTTaxable, l.pstTaxable);
    t.fieldByName(SaleLineFields::MaxDiscount).setAsCurrency(l.maxDiscount);
    t.setValue(SaleLineFields::FixedDiscount, l.fixedDiscount);
    // Worked out at the moment of storing, so a line has to be stored again after its price or
    // quantity changes, or the table keeps the old amount.
    t.fieldByName(SaleLineFields::ExtAmount).setAsCurrency(l.extAmount());
    t.setValue(SaleLineFields::Remarks, l.remarks);
    t.setValue(SaleLineFields::Picture, l.picture);
    t.setValue(SaleLineFields::LineOrder, l.lineOrder);
    t.post();
}

// Adds an empty line at the end and returns its index. The first line gets order 1024, the next
// 2048. RecIds come from a counter that only goes up during a sale, so the id of a deleted line is
// not given out again.
int SaleModel::DetFileNewRecord()
{
    SaleLine l;
    l.recId = m_nextRecId++;
    l.lineOrder = m_lines.isEmpty() ? LineOrderStep : m_lines.last().lineOrder + LineOrderStep;
    m_lines.append(l);
    storeLine(int(m_lines.size()) - 1);
    return int(m_lines.size()) - 1;
}

// Replaces the lines with the given ones as they are: no item is looked up, no price rule runs and
// no total is recalculated, and it works outside entry mode too. Each line is a copy that gets a
// fresh RecId and order, so the caller's ids are not kept. An empty list leaves no line at all.
void SaleModel::ShowLines(const QList<SaleLine>& lines)
{
    m_cursors->det->emptyTable();
    m_lines.clear();
    m_nextRecId = 1;
    for (SaleLine l : lines) {
        l.recId = m_nextRecId++;
        l.lineOrder = m_lines.isEmpty() ? LineOrderStep : m_lines.last().lineOrder + LineOrderStep;
        m_lines.append(l);
        storeLine(int(m_lines.size()) - 1);
    }
}

int SaleModel::AppendRevisedLine(const SaleLine& posted)
{
    // The empty line a new sale starts with takes the first posted line.
    int index = int(m_lines.size()) - 1;
    if (index < 0 || !m_lines.at(index).code.isEmpty() || !m_lines.at(index).description.isEmpty())
        index = DetFileNewRecord();
    // The flag is kept and put back at the end, so a caller that is itself loading a whole sale
    // still has it set after this line. While it is on, AddDescriptionLines adds nothing.
    const bool wasLoading = LoadingSale;
    LoadingSale = true;
    DetFileCodeChange(index, posted.code);
    SaleLine& l = line(index);
    l.description = posted.description.left(40);
    DetFileQuantityChange(index, posted.quantity);
    // The order matters. The code and quantity rules put in the item's present retail price, so
    // the posted one must follow them; the rate rule computes the price, so the posted price comes
    // after the rate. DetFilePriceChange then derives the rate from that price once more, and a
    // strict discount limit still applies.
    line(index).retailPrice = posted.retailPrice;
    DetFileDiscountRateChange(index, posted.discountRate, false);
    DetFilePriceChange(index, posted.price);
    SaleLine& done = line(index);
    done.addDiscount = posted.addDiscount;
    done.gstTaxable = posted.gstTaxable;
    done.pstTaxable = posted.pstTaxable;
    done.commission = posted.commission;
    // The code rule may have set this flag. Left on, it would make the next line to pass
    // DetFileBeforePost add description lines.
    PendingDescriptions = false;
    storeLine(index);
    LoadingSale = wasLoading;
    RecalcSaleTotals();
    return index;
}

void SaleModel::setLineDescription(int index, const QString& text)
{
    if (!EntryMode || LinesLocked)
        return;
    line(index).description = text.left(40);
    storeLine(index);
}

// The row goes first, since its RecId is read from the list entry removed next. Later lines move
// down one index, so indexes held by a caller are out of date after this call.
void SaleModel::deleteLine(int index)
{
    Table& t = *m_cursors->detById;
    if (t.findKey({ m_lines.at(index).recId }))
        t.deleteRecord();
    m_lines.removeAt(index);
    RecalcSaleTotals();
}

// A blank code empties the line. An unknown code is kept but leaves itemCode blank, which is how
// the other methods tell that no item stands behind the line. An inactive item that is declined
// clears the code and sets RestartLinePending. Otherwise the item fills the line and the price
// rules run.
void SaleModel::DetFileCodeChange(int index, const QString& code)
{
    if (!EntryMode)
        return;
    SaleLine& l = line(index);
    l.code = code.trimmed().toUpper().left(ItemCodeLength);
    if (l.code.isEmpty()) {
        l.itemCode.clear();
        l.barcode.clear();
        l.description.clear();
        l.remarks.clear();
        l.retailPrice = l.price = {};
        l.quantity = 0;
        l.gstTaxable = l.pstTaxable = l.commission = false;
        PendingDescriptions = false;
        storeLine(index);
        RecalcSaleTotals();
        return;
    }
    Table& items = *m_cursors->items;
    if (!seek(items, { l.code, storeNoValue() })) {
        l.itemCode.clear();
        storeLine(index);
        return; // refused when the line is stored
    }
    ItemValues item = readItem(items);
    if (!item.active) {
        // Only the answer N refuses the item. Without an ask function the answer is Yes, so the
        // item is activated with no question.
        const QChar answer = m_ask ? m_ask({ .caption = tr("Confirmation"),
                                             .kind = QStringLiteral("?"),
                                             .text = tr("This is not an active item. Do you wish to activate?"),
                                             .buttons = tr("&Yes &No") })
                                   : QChar('Y');
        if (answer == QChar('N')) {
            l.code.clear();
            l.itemCode.clear();
            storeLine(index);
            RestartLinePending = true;
            return;
        }
        // This changes the item table itself, at once, while the line is still being entered. The
        // cursor still stands on the row that the search above found.
        items.edit();
        items.setValue(KvelItm::Active, true);
        items.post();
        item.active = true;
    }
    l.itemCode = item.code;
    l.barcode = item.barcode.left(10);
    l.description = (m_settings.printDescription == 1 ? item.description2 : item.description1).left(40);
    // Priced first at the quantity the line has, then again at the least selling quantity, or 1 if
    // there is none. On a new line the quantity is 0, so the first pass normally takes the price
    // level and sets the line's limit and rate. If the least quantity is 6 and a break starts at
    // 6, the second pass takes the break price and keeps that limit and rate.
    quantityPriceRule(index);
    discountRateRule(index);
    const double quantity = item.qtyMinSell != 0 ? item.qtyMinSell : 1;
    if (l.quantity != quantity) {
        l.quantity = quantity;
        quantityPriceRule(index);
    }
    l.gstTaxable = item.gstTaxable;
    l.pstTaxable = item.pstTaxable;
    l.commission = item.commission;
    l.remarks = item.remarks.left(80);
    l.picture = ItemPictureFileFor(l.code, item.picFileName).left(80);
    // Only noted here; the description lines are added by DetFileBeforePost once this line is
    // stored.
    PendingDescriptions = m_settings.printDescription == 2 || m_settings.printAddDescr;
    storeLine(index);
    RecalcSaleTotals();
}

// The price a quantity takes: a quantity break wins, then a sale price below the price level, else the
// price level with the item's least discount. The line's limit is the item's maximum discount measured
// from its regular price, restated from the price level in use.
void SaleModel::quantityPriceRule(int index)
{
    SaleLine& l = line(index);
    // A line without a code, or with one not found for this store, keeps its present price and
    // rate.
    if (l.code.isEmpty() || !seek(*m_cursors->items, { l.code, storeNoValue() }))
        return;
    const ItemValues item = readItem(*m_cursors->items);
    // The second break is tested first: with breaks at 10 and 50, a quantity of 60 reaches both
    // and must take the second price. A break quantity of 0 means there is no such break. Both
    // break branches change only the retail price and keep the rate and limit the line already
    // had.
    if (item.quantity2 != 0 && l.quantity >= item.quantity2) {
        l.retailPrice = item.qtyPrice2;
    } else if (item.quantity1 != 0 && l.quantity >= item.quantity1) {
        l.retailPrice = item.qtyPrice1;
    } else {
        const Currency level = ItemRetailPrice(m_settings.retailPriceLevel, item.prices);
        const QDate today = m_today();
        // The start date may be missing, the end date may not: without a valid end there is no
        // sale. Both days count, so an item on sale until today still sells at the sale price
        // today.
        const bool onSale = (!item.saleStart.isValid() || today >= item.saleStart) && item.saleEnd.isValid()
            && today <= item.saleEnd;
        // A sale price equal to the price level does not count as a sale. When it is lower it
        // replaces the retail price, and the rate goes to 0 so that the item's least discount is
        // not taken off as well.
        if (onSale && item.salePrice < level) {
            l.retailPrice = item.salePrice;
            l.discountRate = {};
        } else {
            l.retailPrice = level;
            // With a regular price of 100, a maximum discount of 30 and a price level of 80, the
            // lowest price is 70, so the limit is 100 - 100 × 70 / 80 = 12.5, and 12.5% off 80 is
            // 70 again. A price level of 0 gives a limit of 0 and avoids the division.
            l.maxDiscount = level == Currency()
                ? Currency()
                : Currency::fromUnits(100)
                    - ExactMoney::currencyOf(mul(item.prices.regularPrice.raw(), (Currency::fromUnits(100) - item.maxDiscount).raw()),
                                             level.raw());
            l.discountRate = item.minDiscount;
        }
    }
    discountRateRule(index);
}

// The rate within its limit (the warning unless quiet), and the price from it, rounded to cents.
void SaleModel::discountRateRule(int index)
{
    SaleLine& l = line(index);
    // The limit applies only under the strict setting and not to an existing layaway, whose stored
    // rates must stand. A rate equal to the limit passes. With a retail price of 80, a limit of
    // 12.5 and a rate of 20, the rate becomes 12.5 and the price 70.00.
    if (m_settings.strictDiscount && !ExistingLayaway && l.maxDiscount < l.discountRate) {
        if (!QuietDiscountCheck && m_ask)
            m_ask({ .caption = tr("Warning"),
                    .kind = QStringLiteral("H"),
                    .text = tr("Line No") + ' ' + QString::number(l.recId) + ' ' + tr("discount exceeds allowable limit."),
                    .buttons = tr("&Ok") });
        l.discountRate = l.maxDiscount;
    }
    l.price = DiscountedPrice(l.retailPrice, l.discountRate);
}

void SaleModel::DetFileQuantityChange(int index, double quantity)
{
    if (!EntryMode)
        return;
    SaleLine& l = line(index);
    // An unchanged quantity must not reach the price rule, which would put the item's own price
    // and least discount over values typed on the line.
    if (l.quantity == quantity)
        return;
    l.quantity = quantity;
    quantityPriceRule(index);
    storeLine(index);
    RecalcSaleTotals();
}

void SaleModel::DetFileDiscountRateChange(int index, Currency rate, bool typedByUser)
{
    if (!EntryMode)
        return;
    if (rate < Currency() || rate > Currency::fromUnits(100))
        return; // the column's bounds refuse it
    SaleLine& l = line(index);
    // A typed rate marks the line as having a fixed discount and a typed 0 lifts the mark; a rate
    // set by the program leaves it alone. The mark is handed to CheckLineDiscounts when a total is
    // spread over the lines.
    if (typedByUser)
        l.fixedDiscount = rate != Currency();
    l.discountRate = rate;
    AdjustingPrice = true;
    discountRateRule(index);
    // Must be off again before the recalculation: while it is on, RecalcSaleTotals does not bring
    // the additional discount amount in line with the changed lines.
    AdjustingPrice = false;
    storeLine(index);
    RecalcSaleTotals();
}

// The given price is turned into a discount rate, and discountRateRule then computes the final
// price from that rate. A price of 60 on a retail price of 80 gives 25%; 60 on 90 gives 33.3333%,
// which rounds back to 60.00. Under the strict setting the limit can raise the price again.
void SaleModel::DetFilePriceChange(int index, Currency price)
{
    if (!EntryMode || price < Currency())
        return; // the column takes no price below 0
    SaleLine& l = line(index);
    AdjustingPrice = true;
    l.price = price;
    // A retail price of 0 cannot serve as divisor, so the line keeps the rate it had.
    if (l.retailPrice != Currency())
        l.discountRate = Currency::fromUnits(100) - ExactMoney::currencyOf(mul(price.raw(), 100 * Currency::Scale), l.retailPrice.raw());
    // A price above the retail price gives a negative rate: 100 on 80 gives -25. It is taken as 0,
    // so the rule below prices the line from the retail price without a discount.
    if (l.discountRate < Currency())
        l.discountRate = {};
    discountRateRule(index);
    AdjustingPrice = false;
    storeLine(index);
    RecalcSaleTotals();
}

// True means the line stands as stored, false that it was thrown out and a blank one took its
// index. Lines of an existing layaway are stored without any check, because their values come from
// the layaway and not from the item.
bool SaleModel::DetFileBeforePost(int index)
{
    SaleLine& l = line(index);
    if (ExistingLayaway) {
        storeLine(index);
        return true;
    }
    // A line with no item behind it, such as a description line, may carry text but no amounts, so
    // that it adds nothing to the totals.
    if (l.itemCode.isEmpty()) {
        l.retailPrice = l.price = {};
        l.quantity = 0;
        l.gstTaxable = l.pstTaxable = l.commission = false;
        l.remarks.clear();
    }
    if (l.code.trimmed().isEmpty()) {
        storeLine(index);
        return true;
    }
    // Searched again with the present store number, so an item found when the code was typed can
    // still be refused here.
    if (!seek(*m_cursors->items, { l.code, storeNoValue() })) {
        if (m_ask)
            m_ask({ .caption = QString(), .kind = QString(), .text = l.code + " - " + tr("Item does Not exist"), .buttons = QString(), .beep = true });
        // The line is cancelled and a fresh one takes its place.
        const qint64 order = l.lineOrder;
        const qint64 recId = l.recId;
        Table& t = *m_cursors->detById;
        if (t.findKey({ recId }))
            t.deleteRecord();
        // The new line takes over the line order, which keeps its place among the others, but gets
        // a RecId of its own. The old row is deleted before this, since storeLine would otherwise
        // leave it in the table beside the new one.
        SaleLine fresh;
        fresh.recId = m_nextRecId++;
        fresh.lineOrder = order;
        m_lines[index] = fresh;
        storeLine(index);
        RestartLinePending = true;
        RecalcSaleTotals();
        return false;
    }
    storeLine(index);
    if (PendingDescriptions)
        AddDescriptionLines(index);
    return true;
}

// Puts a text line after the given one and returns its index, so the caller can go on from there.
// It relies on line orders rising with the index. The new line has no amounts, so no recalculation
// is needed.
int SaleModel::InsertDescriptionLine(int afterIndex, const QString& text)
{
    SaleLine l;
    l.recId = m_nextRecId++;
    l.description = text.left(40);
    const qint64 before = m_lines.at(afterIndex).lineOrder;
    const bool last = afterIndex + 1 >= m_lines.size();
    // After the last line a neighbour two steps away is assumed, so the midpoint lands one step
    // on: after 2048 the new line gets 3072, just as DetFileNewRecord would give it.
    qint64 after = last ? before + 2 * LineOrderStep : m_lines.at(afterIndex + 1).lineOrder;
    // Two orders that differ by 1 have no whole number between them. With lines at 1024 and 1025,
    // the second and those after it move up by 1024; the new line then gets 1024 + 1025 / 2 =
    // 1536, using whole division.
    if (after - before < 2) {
        // No room left between the two: the lines after it move on.
        for (int i = afterIndex + 1; i < m_lines.size(); ++i) {
            m_lines[i].lineOrder += LineOrderStep;
            storeLine(i);
        }
        after += LineOrderStep;
    }
    l.lineOrder = before + (after - before) / 2;
    m_lines.insert(afterIndex + 1, l);
    storeLine(afterIndex + 1);
    return afterIndex + 1;
}

// Does nothing unless DetFileCodeChange asked for it, and clears the request as it starts, so the
// same item does not get its texts twice.
void SaleModel::AddDescriptionLines(int index)
{
    if (!PendingDescriptions || ExistingLayaway || LoadingSale)
        return;
    PendingDescriptions = false;
    // The descriptions of the item just entered, read by the stored line's code.
    int at = index;
    if (m_lines.at(index).code.isEmpty() || !seek(*m_cursors->items, { m_lines.at(index).code, storeNoValue() }))
        return;
    const ItemValues item = readItem(*m_cursors->items);
    // The position moves on to each line added, so the second description comes first and the
    // additional ones follow in their numbered order. An additional one needs its switch on, a
    // name in the settings and a text on the item.
    if (m_settings.printDescription == 2 && !item.description2.isEmpty())
        at = InsertDescriptionLine(at, item.description2);
    if (m_settings.printAddDescr)
        for (int k = 0; k < 12; ++k)
            if (m_settings.printAddDescrN[k] && !m_settings.descriptionN[k].isEmpty() && !item.addDescription[k].isEmpty())
                at = InsertDescriptionLine(at, item.addDescription[k]);
}

bool SaleModel::SetLineFocusable(int index) const
{
    return !m_lines.at(index).code.isEmpty();
}

// Removes the line when it has neither an item nor any description text, and returns true. After
// that the index belongs to the next line, or to none.
bool SaleModel::EndOfLines(int index, const QString& descriptionText)
{
    if (!m_lines.at(index).itemCode.isEmpty() || !descriptionText.isEmpty())
        return false;
    deleteLine(index);
    return true;
}

QString SaleModel::ItemCodeDisplayText(int index) const
{
    const QString code = m_lines.at(index).code.trimmed();
    return code.isEmpty() ? QString() : FormatItemCode(code, m_settings.catLength);
}

// Only whole quantities are shown: 3 gives "3", while 0 and 2.5 give an empty text. The stored
// quantity is not touched.
QString SaleModel::QuantityDisplayText(int index) const
{
    const double q = m_lines.at(index).quantity;
    if (q == 0 || q != std::floor(q))
        return {};
    return QString::number(qint64(q));
}

QString SaleModel::MoneyDisplayText(Currency value)
{
    return value == Currency() ? QString() : value.toString(2);
}

// Goes back to the retail price each line holds; the item is not read again, so a sale or break
// price stays in force. Lifting the fixed mark frees the line for later spreading of a total.
void SaleModel::ResetToDefaultPrices()
{
    for (int i = 0; i < m_lines.size(); ++i) {
        SaleLine& l = m_lines[i];
        l.price = l.retailPrice;
        l.discountRate = {};
        l.fixedDiscount = false;
        storeLine(i);
    }
    RecalcSaleTotals();
}

// No rate means nothing is changed. The rate goes to every line, including those with a fixed
// discount, and each line is then held to its own limit, so several lines can warn in turn.
void SaleModel::SetGlobalDiscount(std::optional<Currency> rate)
{
    if (!rate)
        return;
    for (int i = 0; i < m_lines.size(); ++i) {
        m_lines[i].discountRate = *rate;
        AdjustingPrice = true;
        discountRateRule(i);
        AdjustingPrice = false;
        storeLine(i);
    }
    RecalcSaleTotals();
}

// Takes the amount off by aiming at a lower subtotal: with a subtotal of 200 and an amount of 20,
// CheckLineDiscounts is asked for 180. It works on copies of the lines, and only those it marks as
// changed are written back and stored.
void SaleModel::SetFixedDiscount(std::optional<Currency> amount)
{
    if (!amount)
        return;
    // Held on until the lines and the repair price all have their new values, so that no
    // recalculation in between works on a half-changed sale.
    SuppressRecalc = true;
    QList<DiscountLine> lines;
    for (const SaleLine& l : std::as_const(m_lines))
        lines.append({ .recId = l.recId, .quantity = l.quantity, .price = l.price, .retailPrice = l.retailPrice,
                       .discountRate = l.discountRate, .maxDiscount = l.maxDiscount, .fixedDiscount = l.fixedDiscount });
    Currency extra = RepairPrice;
    CheckLineDiscounts(lines, extra, SubTotal - *amount, edAddDiscountAmt, m_settings.strictDiscount, m_ask);
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].changed) {
            m_lines[i].price = lines[i].price;
            m_lines[i].discountRate = lines[i].discountRate;
            storeLine(i);
        }
    RepairPrice = extra;
    SuppressRecalc = false;
    RecalcSaleTotals();
}

// An index of -1, or one past the end, means no line has the focus, and the general range of 0 to
// 100 applies.
ValueBounds SaleModel::DiscountRateBounds(int focusedIndex) const
{
    if (m_settings.strictDiscount && focusedIndex >= 0 && focusedIndex < m_lines.size())
        return { .minValue = {}, .maxValue = m_lines.at(focusedIndex).maxDiscount };
    return { .minValue = {}, .maxValue = Currency::fromUnits(100) };
}

QString SaleModel::ValueValidate(const ValueBounds& bounds)
{
    return tr("Value out of bounds") + QLatin1Char('\r')
        + OutOfBoundsErrrorText(QString(), true, true, bounds.minValue.toDouble(), bounds.maxValue.toDouble(), 0);
}

// Totals ----------------------------------------------------------------------------------------------

std::array<Currency, 5> SaleModel::FooterSums() const
{
    // The sums are, in order: the GST base, the PST base, the amounts that earn commission, the
    // retail value before discounts, and the total of the lines. Callers read them by position, so
    // the order must not change.
    std::array<Currency, 5> sums {};
    for (const SaleLine& l : m_lines) {
        const Currency amount = l.extAmount();
        if (l.gstTaxable)
            sums[0] += amount;
        if (l.pstTaxable) {
            // PST is charged on the amount with GST in it. Multiplying by 100 plus the rate gives
            // cents directly: 100.00 at 5% is 100 × 105 = 10500 cents, or 105.00. An exact half
            // goes to the even cent, so 0.10 gives 10.5 and then 10 cents.
            if (m_settings.taxes.gstPstTaxable && l.gstTaxable) {
                // amount × (100 + rate) to a whole number (halves to even), divided by 100
                const ExactMoney::Decimal fed = ExactMoney::decimalOf(m_settings.taxes.fedTaxRate);
                const ExactMoney::Int128 whole = ExactMoney::roundHalfEven(
                    mul(amount.raw(), ExactMoney::add(mul(100, fed.scale), fed.digits)), mul(fed.scale, Currency::Scale));
                sums[1] += Currency::fromCents(qint64(whole));
            } else {
                sums[1] += amount;
            }
        }
        if (l.commission)
            sums[2] += amount;
        const double q = l.quantity;
        // Below this bound a double holds a whole number exactly, so the conversion to an integer
        // loses nothing.
        if (q == std::floor(q) && std::abs(q) < 1e15)
            sums[3] += l.retailPrice * qint64(q);
        sums[4] += amount;
    }
    return sums;
}

// In a layaway the client pays only the deposit now, so the payment lines, the change and the
// credit notes are all measured against the deposit instead of the order total.
Currency SaleModel::AmountDue() const
{
    return Layaway ? Deposit : OrderTotal;
}

// Every change to a line, a discount, a repair or a deposit ends here. The order is fixed: the
// additional discount from the lines, the subtotal, the taxes, the order total, and last the
// payments and deposit limits that depend on it. It does nothing while a method holds
// SuppressRecalc, which must then call it after letting go.
void SaleModel::RecalcSaleTotals()
{
    if (SuppressRecalc || !EntryMode)
        return;
    // After the lines' sums: a rate of additional discount makes its amount follow the lines.
    if (edAddDiscount != Currency() && !AdjustingPrice)
        addDiscountRateRule();
    const auto sums = FooterSums();
    const Currency linesTotal = ExactMoney::dollarValue(sums[4]);
    SubTotal = linesTotal + RepairPrice - edAddDiscountAmt;
    // An existing layaway keeps the taxes stored with it; they are not worked out again from the
    // lines.
    if (!ExistingLayaway) {
        const SaleTaxes taxes = ComputeSaleTaxes({ .gstBase = ExactMoney::dollarValue(sums[0]),
                                                   .pstBase = ExactMoney::dollarValue(sums[1]),
                                                   .linesTotal = linesTotal,
                                                   .discount = edAddDiscountAmt,
                                                   .extraAmount = RepairPrice,
                                                   .gstTaxable = RepGSTTaxable,
                                                   .pstTaxable = RepPSTTaxable },
                                                 m_settings.taxes);
        TotalGST = taxes.gst;
        TotalPST = taxes.pst;
    }
    OrderTotal = SubTotal + TotalGST + TotalPST;
    // The total divided by the rate: 100.00 at a rate of 1.25 is 80.00. A rate of 0 means the
    // currency is not in use and gives 0 instead of a division by zero.
    auto inOther = [&](Currency rate) {
        return rate == Currency() ? Currency() : ExactMoney::dollarValue(mul(OrderTotal.raw(), Currency::Scale), mul(rate.raw(), Currency::Scale));
    };
    TotalCurrency1 = inOther(m_settings.rates.currRate1);
    TotalCurrency2 = inOther(m_settings.rates.currRate2);
    // The whole amount due is offered on the first payment line; its rule balances the others.
    Amount[0] = AmountDue();
    // Called directly and not through setAmount, which would stop at an unchanged amount. The rule
    // must run each time, as it also refreshes the change due and the state of the credit notes.
    // Amounts on the payment lines are balanced anew by this.
    runAmountRule(0);
    Discount = ExactMoney::dollarValue(sums[3]) - linesTotal;
    Commission = ExactMoney::dollarValue(sums[2]);
    DepositEnabled = OrderTotal - TotalDeposit != Currency();
    if (Layaway)
        setDepositBounds();
}

// A deposit may be negative, down to giving back all that was paid, and may not exceed what is
// still owed. With a total of 500 and 200 paid, it can run from -200 to 300.
void SaleModel::setDepositBounds()
{
    DepositBounds = { .minValue = -TotalDeposit, .maxValue = OrderTotal - TotalDeposit };
}

// Spreads a typed subtotal over the lines and the repair price. The typed figure is only the
// target: the final recalculation takes SubTotal from the lines as they came out.
void SaleModel::SubTotalExit(Currency typed)
{
    if (!EntryMode || typed == SubTotal)
        return;
    SuppressRecalc = true;
    QList<DiscountLine> lines;
    for (const SaleLine& l : std::as_const(m_lines))
        lines.append({ .recId = l.recId, .quantity = l.quantity, .price = l.price, .retailPrice = l.retailPrice,
                       .discountRate = l.discountRate, .maxDiscount = l.maxDiscount, .fixedDiscount = l.fixedDiscount });
    Currency extra = RepairPrice;
    CheckLineDiscounts(lines, extra, typed, edAddDiscountAmt, m_settings.strictDiscount, m_ask);
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].changed) {
            m_lines[i].price = lines[i].price;
            m_lines[i].discountRate = lines[i].discountRate;
            storeLine(i);
        }
    RepairPrice = extra;
    SuppressRecalc = false;
    RecalcSaleTotals();
}

// Works back from a typed total: the taxes and the repair price are scaled to it, and what is left
// after the taxes is the subtotal to spread. A total of 113 with taxes scaled to 5 and 8 leaves
// 100 for the lines. The closing recalculation takes the taxes from the adjusted lines again,
// except in an existing layaway, which keeps the scaled ones.
void SaleModel::OrderTotalExit(Currency typed)
{
    if (!EntryMode || typed == OrderTotal)
        return;
    SuppressRecalc = true;
    const auto sums = FooterSums();
    const SaleTotals scaled = ComputeDiscountedTaxes({ .sale = { .linesTotal = sums[4], .extraAmount = RepairPrice, .gst = TotalGST, .pst = TotalPST },
                                                       .discount = edAddDiscountAmt,
                                                       .targetTotal = typed,
                                                       .gstBase = sums[0],
                                                       .pstBase = sums[1],
                                                       .gstTaxable = RepGSTTaxable,
                                                       .pstTaxable = RepPSTTaxable },
                                                     m_settings.taxes);
    TotalGST = scaled.gst;
    TotalPST = scaled.pst;
    RepairPrice = scaled.extraAmount;
    OrderTotal = typed;
    SubTotal = OrderTotal - TotalGST - TotalPST;
    QuietDiscountCheck = true;
    QList<DiscountLine> lines;
    for (const SaleLine& l : std::as_const(m_lines))
        lines.append({ .recId = l.recId, .quantity = l.quantity, .price = l.price, .retailPrice = l.retailPrice,
                       .discountRate = l.discountRate, .maxDiscount = l.maxDiscount, .fixedDiscount = l.fixedDiscount });
    Currency extra = RepairPrice;
    CheckLineDiscounts(lines, extra, SubTotal, edAddDiscountAmt, m_settings.strictDiscount, m_ask);
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].changed) {
            m_lines[i].price = lines[i].price;
            m_lines[i].discountRate = lines[i].discountRate;
            storeLine(i);
        }
    RepairPrice = extra;
    QuietDiscountCheck = false;
    SuppressRecalc = false;
    RecalcSaleTotals();
}

// Additional discount ---------------------------------------------------------------------------------

void SaleModel::AddDiscountPassChange(const QString& text)
{
    // One password opens the additional discount up to the limit in the settings, the other up to
    // 100. An empty second password in the settings switches that level off. A text that matches
    // neither leaves the bounds and the enabled state as they are.
    edAddDiscountPass = text;
    if (text == m_settings.addDiscountPass)
        AddDiscountBounds = { .minValue = {}, .maxValue = m_settings.maxAddDiscount };
    else if (!m_settings.addFullDiscountPass.isEmpty() && text == m_settings.addFullDiscountPass)
        AddDiscountBounds = { .minValue = {}, .maxValue = Currency::fromUnits(100) };
    else
        return;
    AddDiscountEnabled = true;
}

void SaleModel::addDiscountRateRule()
{
    AdjustingPrice = true;
    // The additional discount is a share of the lines alone, without the repair price: 7.5% of
    // lines worth 200.00 is 15.00. The divisor holds the 100 of the percentage and the scale of
    // both factors.
    const Currency linesTotal = ExactMoney::dollarValue(FooterSums()[4]);
    edAddDiscountAmt = ExactMoney::dollarValue(mul(linesTotal.raw(), edAddDiscount.raw()), mul(100, mul(Currency::Scale, Currency::Scale)));
    AdjustingPrice = false;
}

void SaleModel::AddDiscountRateChange(Currency rate)
{
    if (AdjustingPrice || !AddDiscountEnabled || rate < AddDiscountBounds.minValue || rate > AddDiscountBounds.maxValue)
        return; // outside its bounds the editor refuses the rate
    edAddDiscount = rate;
    // Needed although RecalcSaleTotals applies the same rule: that one skips a rate of 0, so
    // without this call going back to 0 would leave the old amount in place.
    addDiscountRateRule();
    RecalcSaleTotals();
}

void SaleModel::AddDiscountAmtChange(Currency amount)
{
    if (AdjustingPrice || !AddDiscountEnabled)
        return;
    AdjustingPrice = true;
    const Currency linesTotal = ExactMoney::dollarValue(FooterSums()[4]);
    if (linesTotal == Currency()) {
        edAddDiscount = {};
    } else {
        // rate to four decimals, then the amount again from the rounded rate
        edAddDiscount = ExactMoney::currencyOf(mul(amount.raw(), 100 * Currency::Scale), linesTotal.raw());
    }
    edAddDiscountAmt = ExactMoney::dollarValue(mul(linesTotal.raw(), edAddDiscount.raw()), mul(100, mul(Currency::Scale, Currency::Scale)));
    AdjustingPrice = false;
    RecalcSaleTotals();
}


// Deposit ---------------------------------------------------------------------------------------------

bool SaleModel::DepositChange(Currency deposit)
{
    // False means the deposit was refused, outside entry mode or beyond its bounds; an unchanged
    // deposit is accepted with nothing to do. A new one becomes the amount due, so the payments
    // are balanced again, and then the taxes contained in it are split off.
    if (!EntryMode)
        return false;
    if (Layaway && (deposit < DepositBounds.minValue || deposit > DepositBounds.maxValue))
        return false;
    if (deposit == Deposit)
        return true;
    Deposit = deposit;
    RecalcSaleTotals();
    const TaxIncludedSplit split = SplitTaxIncludedAmount(Deposit, m_settings.taxes);
    edDepositGST = split.gst;
    edDepositPST = split.pst;
    return true;
}

// Payments --------------------------------------------------------------------------------------------

Currency SaleModel::paymentRate(int index) const
{
    return PaymentCurrencyRate(PaymentType[index], m_settings.rates);
}

void SaleModel::setAmount(int index, Currency amount)
{
    // This ends the chain between the payment lines: setting one runs its rule, which sets another
    // through this method, and so on until an amount comes out unchanged.
    if (Amount[index] == amount)
        return;
    Amount[index] = amount;
    runAmountRule(index);
}

// The balance of the amount due, less the lines given, at the rate of the line that takes it: a
// foreign-currency line receives it in its own money, rounded to cents (a rate of 0: as it is).
static Currency balanceOn(Currency due, const std::array<Currency, 3>& amounts, const std::array<Currency, 3>& rates, int taker)
{
    // The amount due is multiplied by the scale to match the products of amount and rate taken
    // from it. With 100 due and 40 paid at a rate of 1, a line at 1.25 takes 60 / 1.25 = 48.00.
    ExactMoney::Int128 rest = mul(due.raw(), Currency::Scale);
    for (int i = 0; i < 3; ++i)
        if (i != taker)
            rest = ExactMoney::add(rest, -mul(amounts[i].raw(), rates[i].raw()));
    const Currency rate = rates[taker];
    if (rate == Currency())
        return ExactMoney::dollarValue(rest, mul(Currency::Scale, Currency::Scale));
    return ExactMoney::dollarValue(rest, mul(rate.raw(), Currency::Scale));
}

void SaleModel::runAmountRule(int index)
{
    if (SuppressRecalc)
        return;
    const Currency due = AmountDue();
    const std::array<Currency, 3> rates = { paymentRate(0), paymentRate(1), paymentRate(2) };
    auto balanceTo = [&](int taker) {
        const Currency value = balanceOn(due, Amount, rates, taker);
        // Nothing is left for this line to pay, so its type goes back to 0 and its amount to
        // nothing. When the amount due is zero or negative, as in a refund, a negative balance is
        // a real value and is kept.
        if (value <= Currency() && due > Currency()) {
            PaymentType[taker] = 0;
            setAmount(taker, {});
        } else {
            setAmount(taker, value);
        }
    };
    // The first line passes the rest to the second, and the second to the third. A credit note
    // line is stepped over because its amount comes from the note: the first then passes to the
    // third, and the second back to the first. The third line passes nothing on.
    if (index == 0)
        balanceTo(PaymentType[1] == CreditNotePaymentType ? 2 : 1);
    else if (index == 1)
        balanceTo(PaymentType[2] == CreditNotePaymentType ? 0 : 2);
    updateChangeDue();
    creditNoteRule(0);
}

void SaleModel::updateChangeDue()
{
    ChangeDue = ComputeChangeDue(Layaway, PaymentType[0], PaymentType[1], OrderTotal, Deposit, Amount[0], Amount[1],
                                 Amount[2], PaymentType[2], m_settings.rates);
}

void SaleModel::AmountChange(int line, Currency amount, bool typedByUser)
{
    if (!EntryMode || line < 1 || line > 3)
        return;
    // A repeated amount is ignored when the program sets it. When the user typed it, the rule
    // still runs and PoleLinePending is set.
    if (Amount[line - 1] == amount && !typedByUser)
        return;
    Amount[line - 1] = amount;
    runAmountRule(line - 1);
    if (typedByUser)
        PoleLinePending = true;
}

void SaleModel::OrderTotalKeyEnter()
{
    TotalEntered = true;
}

bool SaleModel::OrderTotalEnter()
{
    // The mark left by OrderTotalKeyEnter is good for one use: it is read and cleared here, so a
    // later entry by other means gets false.
    const bool toPayments = TotalEntered;
    TotalEntered = false;
    return toPayments;
}

// A text that is not a whole number, or a note that is not found, is worth 0 and raises no
// message.
Currency SaleModel::creditNoteAmount(const QString& creditNo) const
{
    const std::optional<qint64> number = wholeNumber(creditNo);
    if (!number)
        return {};
    Table& notes = *m_cursors->creditNotes;
    if (!seek(notes, { *number }))
        return {};
    return notes.fieldByName(KvelCdt::CdtAmtGiven).asCurrency();
}

// A choice of 1 to 3 names the line whose note was just picked, and its amount is then taken from
// the note. With 0 only the visible and enabled states, the change and the number of a new note
// are refreshed. The calls nested through setAmount pass 0, so the note is not loaded over and
// over.
void SaleModel::creditNoteRule(int fromChoice)
{
    const Currency due = AmountDue();
    for (int i = 0; i < 3; ++i)
        CreditNoRecVisible[i] = PaymentType[i] == CreditNotePaymentType && due > Currency();
    if (!EntryMode)
        return;
    for (int i = 0; i < 3; ++i)
        AmountEnabled[i] = !(PaymentType[i] == CreditNotePaymentType && due > Currency());
    if (due > Currency() && fromChoice >= 1 && fromChoice <= 3) {
        const QString& note = CreditNoRec[fromChoice - 1];
        setAmount(fromChoice - 1, note.isEmpty() ? Currency() : creditNoteAmount(note));
    }
    if (!SuppressRecalc)
        updateChangeDue();
    // A new note is due when the first line pays by credit note and is either negative or leaves
    // change above a tiny tolerance. It is numbered one past the last: after 41 comes 42. The
    // setting is only read here, so the number is proposed again until the setting moves on.
    CreditNoGiven.clear();
    if (PaymentType[0] == CreditNotePaymentType
        && (Amount[0] < Currency() || ChangeDue > Currency::fromRaw(10)))
        CreditNoGiven = QString::number(m_settings.lastCreditNo + 1);
}

void SaleModel::PaymentTypeChange(int line, int paymentType)
{
    if (line < 1 || line > 3 || PaymentType[line - 1] == paymentType)
        return;
    PaymentType[line - 1] = paymentType;
    // Passing 0 means the switch to a credit note does not fetch an amount yet; that happens when
    // a note is chosen or when the line is left.
    creditNoteRule(0);
}

QStringList SaleModel::CreditNotesOffered(int line) const
{
    QStringList offered;
    Table& notes = *m_cursors->creditNotes;
    if (!notes.active())
        return offered;
    // Walks the filtered notes and leaves out those picked on the other two lines; the line's own
    // note stays in its list. The walk moves the shared cursor, which does no harm because
    // creditNoteAmount searches again each time.
    for (notes.first(); !notes.eof(); notes.next()) {
        const QString number = notes.fieldByName(KvelCdt::CreditNo).asString();
        bool taken = false;
        for (int i = 0; i < 3; ++i)
            if (i != line - 1 && CreditNoRec[i] == number)
                taken = true;
        if (!taken)
            offered << number;
    }
    return offered;
}

void SaleModel::CreditNoteChange(int line, const QString& creditNo)
{
    if (line < 1 || line > 3)
        return;
    const QString number = creditNo.trimmed();
    // A note is redeemed on one line only.
    for (int i = 0; i < 3; ++i)
        if (i != line - 1 && !number.isEmpty() && CreditNoRec[i] == number)
            return;
    CreditNoRec[line - 1] = number;
    // A blank number also comes this far and sets the line's amount to 0. A note already used on
    // another line has been turned away above without a message.
    creditNoteRule(line);
}

void SaleModel::PaymentTypeExit(int line)
{
    if (!EntryMode || line < 1 || line > 3)
        return;
    // Balancing or typing may have changed the amount of a credit note line, so it is set back to
    // the worth of its note when the line is left.
    if (AmountDue() > Currency() && PaymentType[line - 1] == CreditNotePaymentType) {
        const QString& note = CreditNoRec[line - 1];
        setAmount(line - 1, note.isEmpty() ? Currency() : creditNoteAmount(note));
    }
}

void SaleModel::AmountExit()
{
    if (!EntryMode)
        return;
    // The case is a note on the first line that does not cover the amount due, while the other
    // payments more than make up for it: with 100 due, a note of 60 and 50 in cash, 10 is left as
    // change.
    if (!(PaymentType[0] == CreditNotePaymentType && AmountDue() > Amount[0] && ChangeDue > Currency()))
        return;
    const QChar answer = m_ask ? m_ask({ .caption = tr("Warning"),
                                         .kind = QStringLiteral("?"),
                                         .text = tr("The change due will be given to the client by a credit note.") + '\r'
                                             + tr("Would you like to give cash instead of a credit note?"),
                                         .buttons = tr("&Yes &No") })
                               : QChar('Y');
    if (answer == QChar('N'))
        return;
    // The two payments change places with the rule held off, so that no balancing happens halfway.
    // With the note no longer on the first line, creditNoteRule gives out no new note and the
    // change is paid in cash. The second amount is not set here; the closing call takes it from
    // the note.
    SuppressRecalc = true;
    PaymentType[0] = PaymentType[1];
    PaymentType[1] = CreditNotePaymentType;
    CreditNoRec[1] = CreditNoRec[0];
    CreditNoRec[0].clear();
    Amount[0] = Amount[1];
    SuppressRecalc = false;
    // The note now sits on the second line with its own amount.
    creditNoteRule(2);
}

// Client ----------------------------------------------------------------------------------------------

void SaleModel::TelephoneChange(const QString& telephone)
{
    Client.telephone = telephone;
    Table& c = *m_cursors->clients;
    // The search uses the present store number, so StoreNo must be set first. If a client on file
    // is shown and an unknown number follows, the details are cleared; if that new client's name
    // is then typed and the number corrected to another unknown one, the name stays.
    if (!seek(c, { telephone, storeNoValue() })) {
        // A client shown for the telephone before is not the new one: its details go, so posting does not
        // store them as the new client's. What was typed for a new client stays.
        if (!Client.detailsEditable) {
            Client = {};
            Client.telephone = telephone;
            Client.language = m_settings.cusLanguage;
        }
        Client.telephone1 = telephone;
        Client.detailsEditable = true;
        return;
    }
    auto text = [&](const char* field) { return c.fieldByName(QString::fromLatin1(field)).asString(); };
    Client.custName = text(KvelCus::Name);
    Client.address1 = text(KvelCus::Address1);
    Client.address2 = text(KvelCus::Address2);
    Client.city = text(KvelCus::City);
    Client.province = text(KvelCus::Province);
    Client.postCode = text(KvelCus::PostCode);
    Client.telephone1 = text(KvelCus::Telephone1);
    Client.telephone2 = text(KvelCus::Telephone2);
    Client.ext1 = text(KvelCus::TelExt1);
    Client.ext2 = text(KvelCus::TelExt2);
    Client.cellNumber = text(KvelCus::CellNumber);
    Client.faxNumber = text(KvelCus::FaxNumber);
    Client.email = text(KvelCus::Email);
    Client.region = text(KvelCus::Region);
    Client.remarks = text(KvelCus::Remarks);
    Client.language = int(c.fieldByName(KvelCus::Language).asInteger());
    for (int k = 0; k < 4; ++k)
        Client.mailDate[k] = c.fieldByName(KvelCus::MailDate(k + 1)).asString();
    // Marks the details as read from the file, which is what lets the next unknown telephone clear
    // them.
    Client.detailsEditable = false;
}

QStringList SaleModel::CityList()
{
    return { QStringLiteral("Montréal"), QStringLiteral("Toronto"), QStringLiteral("Vancouver"), QStringLiteral("Ottawa"),
             QStringLiteral("Calgary"), QStringLiteral("Edmonton"), QStringLiteral("Laval") };
}

QStringList SaleModel::ProvinceList()
{
    return { QStringLiteral("Alberta"), QStringLiteral("British Colombia"), QStringLiteral("Manitoba"),
             QStringLiteral("New Brunswick"), QStringLiteral("Newfoundland"), QStringLiteral("Nova Scotia"),
             QStringLiteral("Ontario"), QStringLiteral("P.E.I."), QStringLiteral("Québec"), QStringLiteral("Saskatchewan") };
}

QStringList SaleModel::LanguageList()
{
    return { QString(), tr("English"), tr("French") };
}

// Layaway ---------------------------------------------------------------------------------------------

void SaleModel::LayawayChange(bool checked)
{
    // Set first, since the recalculation at the end reads it to choose between the deposit and the
    // order total. Turning the layaway on proposes the number after the last one and a deposit of
    // 0; turning it off drops the additional discount together with its password.
    Layaway = checked;
    if (checked) {
        LayawayNo = QString::number(m_settings.lastLayawayNo + 1);
        if (EntryMode) {
            DepositEnabled = OrderTotal - TotalDeposit != Currency();
            setDepositBounds();
            Deposit = {};
        }
    } else {
        ExistingLayaway = false;
        edAddDiscountPass.clear();
        edAddDiscount = edAddDiscountAmt = {};
        AddDiscountBounds = {};
    }
    // A sale holds either a layaway or a repair; cxGroupBox8Exit closes the layaway page in the
    // opposite case.
    RepairPageEnabled = !checked;
    if (EntryMode)
        RecalcSaleTotals();
}

// False refuses a text that is not a number and leaves LayawayNo as it was; a blank is accepted.
// The search serves to place the cursor, from which ExistingLayawayChange later reads the
// additional discount.
bool SaleModel::LayawayNoChange(const QString& text)
{
    if (!text.trimmed().isEmpty() && !wholeNumber(text))
        return false;
    LayawayNo = text.trimmed();
    if (const std::optional<qint64> number = wholeNumber(LayawayNo))
        seek(*m_cursors->layaways, { *number, storeNoValue() });
    return true;
}

void SaleModel::LayawayNoExit()
{
    const std::optional<qint64> number = wholeNumber(LayawayNo);
    if (!number)
        return;
    // A cursor without the filter, because a number used by a completed or cancelled layaway is
    // taken as well. Such a layaway is only reported; an open one can be continued.
    auto all = OpenTable(m_dbKvel, KvelLay::TableName, KvelLay::ByControlCode, true);
    if (!seek(*all, { *number, storeNoValue() }))
        return;
    const bool closed = all->fieldByName(KvelLay::Completed).asBoolean() || all->fieldByName(KvelLay::Cancelled).asBoolean();
    if (closed) {
        if (m_ask)
            m_ask({ .caption = tr("Error"), .kind = QStringLiteral("H"), .text = tr("Layaway  exist."), .buttons = tr("Ok") });
        return;
    }
    const QChar answer = m_ask ? m_ask({ .caption = tr("Error"),
                                         .kind = QStringLiteral("?"),
                                         .text = tr("Layaway  exist.") + '\r' + tr("Do you wish to continue?"),
                                         .buttons = tr("&Yes &No") })
                               : QChar('Y');
    if (answer != QChar('Y'))
        return;
    // The flag must be on before the layaway is loaded: it keeps discountRateRule from cutting the
    // stored rates and RecalcSaleTotals from replacing the stored taxes.
    ExistingLayaway = true;
    ExistingLayawayChange(true);
    LayawayNoLookupChange(QString::number(*number));
}

// Checking it locks the lines and closes the additional discount for typing. Unchecking restores
// the current user as sales person and clears the additional discount, but leaves the loaded lines
// in the sale.
void SaleModel::ExistingLayawayChange(bool checked)
{
    ExistingLayaway = checked;
    // Unchecked, the lines can be changed again, so the navigator's buttons come back.
    NavigatorEnabled = !checked;
    LinesLocked = checked;
    if (checked) {
        if (m_cursors->layaways->active() && !m_cursors->layaways->eof() && !m_cursors->layaways->isEmpty())
            edAddDiscountAmt = m_cursors->layaways->fieldByName(KvelLay::AddDiscount).asCurrency();
        AddDiscountBounds = { .minValue = {}, .maxValue = Currency::fromUnits(100) };
        AddDiscountEnabled = false; // an existing layaway's amounts cannot be changed
    } else {
        SalesPerson = m_settings.userName;
        edAddDiscountPass.clear();
        edAddDiscount = edAddDiscountAmt = {};
        AddDiscountBounds = {};
        if (EntryMode)
            RecalcSaleTotals();
    }
}

// Loads an open layaway of this store into the sale; without the layaway option, or when nothing
// is found, only the looked-up number changes. The lines come first, then the totals, the client
// and the deposits, and a single recalculation closes the load.
void SaleModel::LayawayNoLookupChange(const QString& controlNo)
{
    const std::optional<qint64> number = wholeNumber(controlNo);
    LayawayNoLookup = number ? QString::number(*number) : QString();
    if (!Layaway || !number)
        return;
    Table& lay = *m_cursors->layaways;
    if (!seek(lay, { *number, storeNoValue() }))
        return;
    ClientBoxEnabled = RepairBoxEnabled = false;
    // The layaway's lines through the line rules, their stored values last.
    SuppressRecalc = true;
    m_cursors->det->emptyTable();
    m_lines.clear();
    Table& lyd = *m_cursors->layawayLines;
    // The same key at both ends narrows the cursor to the lines of this one layaway. The range is
    // cancelled after the loop, so that it does not limit a later use of the cursor.
    lyd.setRange({ *number, storeNoValue() }, { *number, storeNoValue() });
    for (lyd.first(); !lyd.eof(); lyd.next()) {
        const int i = DetFileNewRecord();
        // The code rule fills what is not read from the layaway line, such as the barcode, the
        // remarks and the discount limit. The stored values then go over the item's present ones,
        // so the client keeps the agreed price. The code is set again too, since the rule clears
        // it when an inactive item is declined.
        DetFileCodeChange(i, lyd.fieldByName(KvelLyd::ItemCode).asString());
        SaleLine& l = line(i);
        l.code = lyd.fieldByName(KvelLyd::ItemCode).asString();
        l.description = lyd.fieldByName(KvelLyd::Description).asString();
        l.quantity = lyd.fieldByName(KvelLyd::Quantity).asFloat();
        l.retailPrice = lyd.fieldByName(KvelLyd::RegularPrice).asCurrency();
        l.discountRate = lyd.fieldByName(KvelLyd::DiscountRate).asCurrency();
        l.price = lyd.fieldByName(KvelLyd::Price).asCurrency();
        l.addDiscount = lyd.fieldByName(KvelLyd::AddDiscount).asCurrency();
        l.gstTaxable = lyd.fieldByName(KvelLyd::GSTTaxable).asBoolean();
        l.pstTaxable = lyd.fieldByName(KvelLyd::PSTTaxable).asBoolean();
        l.commission = lyd.fieldByName(KvelLyd::Commission).asBoolean();
        storeLine(i);
    }
    lyd.cancelRange();
    PendingDescriptions = false;
    const QString user = lay.fieldByName(KvelLay::UserName).asString();
    if (!user.isEmpty())
        SalesPerson = user;
    SubTotal = lay.fieldByName(KvelLay::SubTotal).asCurrency();
    TotalGST = lay.fieldByName(KvelLay::TotalGST).asCurrency();
    TotalPST = lay.fieldByName(KvelLay::TotalPST).asCurrency();
    OrderTotal = SubTotal + TotalGST + TotalPST;
    edAddDiscountAmt = lay.fieldByName(KvelLay::AddDiscount).asCurrency();
    const Currency linesTotal = ExactMoney::dollarValue(FooterSums()[4]);
    // The rate is worked back from the stored amount: 15.00 on lines of 200.00 is 7.5. Lines worth
    // nothing give a rate of 0 and no division.
    edAddDiscount = linesTotal == Currency()
        ? Currency()
        : ExactMoney::currencyOf(mul(edAddDiscountAmt.raw(), 100 * Currency::Scale), linesTotal.raw());
    AddDiscountBounds = { .minValue = {}, .maxValue = Currency::fromUnits(100) };
    // Also sets the repair price to 0, which RecalcSaleTotals would otherwise add to the layaway's
    // subtotal.
    clearRepair();
    TelephoneChange(lay.fieldByName(KvelLay::Telephone).asString());
    LayawayDeposits[0] = lay.fieldByName(KvelLay::Deposit0).asCurrency();
    for (int k = 1; k <= 9; ++k)
        LayawayDeposits[k] = lay.fieldByName(KvelLay::Deposit(k)).asCurrency();
    // Rearranged for LayawayDepositTotal: deposits 1 to 9 go to places 0 to 8, and deposit 0 goes
    // last.
    std::array<Currency, 10> ordered;
    for (int k = 1; k <= 9; ++k)
        ordered[k - 1] = LayawayDeposits[k];
    ordered[9] = LayawayDeposits[0];
    TotalDeposit = LayawayDepositTotal(ordered);
    Balance = OrderTotal - TotalDeposit;
    if (EntryMode) {
        DepositEnabled = ExactMoney::dollarValue(Balance) != Currency();
        DepositBounds = { .minValue = -ExactMoney::dollarValue(TotalDeposit), .maxValue = ExactMoney::dollarValue(Balance) };
        Deposit = {};
    }
    // Has to be lifted before the recalculation, which returns at once while it is on. The change
    // due is then updated by itself, because outside entry mode the recalculation does not run.
    SuppressRecalc = false;
    if (EntryMode)
        RecalcSaleTotals();
    updateChangeDue();
}

// Repair ----------------------------------------------------------------------------------------------

void SaleModel::clearRepair()
{
    // The tax and commission marks go back to their settings and not to false. The totals are not
    // touched, so the caller recalculates afterwards.
    RepairNo.clear();
    RepairNoLookup.clear();
    RepairPrice = RepairCost = {};
    RepGSTTaxable = m_settings.repGSTTaxable;
    RepPSTTaxable = m_settings.repPSTTaxable;
    RepCommission = m_settings.repCommission;
    RepairDescription.clear();
    RepairDescription2.clear();
}

// A repair enters the sale through RepairPrice and its tax marks, not as a line. Its client is
// looked up by telephone as if typed. A number that is blank, invalid or not found clears both the
// repair and the client's telephone.
void SaleModel::RepairNoLookupChange(const QString& repairNo)
{
    if (!EntryMode)
        return;
    const std::optional<qint64> number = wholeNumber(repairNo);
    Table& rep = *m_cursors->repairs;
    if (number && seek(rep, { *number, storeNoValue() })) {
        RepGSTTaxable = rep.fieldByName(KvelRep::GSTTaxable).asBoolean();
        RepPSTTaxable = rep.fieldByName(KvelRep::PSTTaxable).asBoolean();
        RepairPrice = rep.fieldByName(KvelRep::Price).asCurrency();
        RepairCost = rep.fieldByName(KvelRep::Cost).asCurrency();
        TelephoneChange(rep.fieldByName(KvelRep::Telephone).asString());
        RepairDescription = rep.fieldByName(KvelRep::Description).asString();
        RepairDescription2 = rep.fieldByName(KvelRep::SuppNotes).asString();
        RepairNoLookup = QString::number(*number);
    } else {
        clearRepair();
        TelephoneChange(QString());
    }
    // Takes the number in its plain form, so " 012" becomes "12", or a blank when no repair was
    // found.
    RepairNo = RepairNoLookup;
    RecalcSaleTotals();
}

void SaleModel::RepairPriceChange(Currency price)
{
    if (price == RepairPrice)
        return;
    RepairPrice = price;
    RecalcSaleTotals();
}

void SaleModel::RepairFlagsChange(bool gst, bool pst, bool commission)
{
    RepGSTTaxable = gst;
    RepPSTTaxable = pst;
    RepCommission = commission;
    RecalcSaleTotals();
}

void SaleModel::cxGroupBox8Exit()
{
    // The layaway page is open only while the sale has no repair price and no repair number, typed
    // or looked up.
    LayawayPageEnabled = RepairPrice == Currency() && RepairNo.isEmpty() && RepairNoLookup.isEmpty();
}
