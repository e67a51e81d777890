// The production entry (rules in the header). Like the window, its texts are the shop's English ones.
#include "ProductionEntry.h"

#include "Dialogs.h"
#include "Dictionary.h"
#include "ExactMoney.h"
#include "ProductionPosting.h"
#include "Schema.h"
#include "TData.h"
#include "Table.h"
#include "dUtils06.h"

#include <cmath>

namespace {

using namespace ProDataFields;

// The structure of the memory table that holds the component lines. Quantity is an Int32, so a
// line can hold whole pieces only, and every reader in this file takes it back with toLongLong.
TableDictionary linesDictionary()
{
    TableDictionary d;
    d.tableName = QStringLiteral("ProData");
    d.fields = {
        FieldDef{.name = RecID, .type = FieldType::AutoInc, .size = 10},
        FieldDef{.name = Item, .type = FieldType::ShortString, .size = 15},
        FieldDef{.name = Code, .type = FieldType::ShortString, .size = 15},
        FieldDef{.name = Description, .type = FieldType::ShortString, .size = 40},
        FieldDef{.name = Quantity, .type = FieldType::Int32, .size = 10},
        FieldDef{.name = TotalCost, .type = FieldType::Currency, .size = 16},
    };
    return d;
}

bool editing(const Table& t)
{
    return t.state() == TableState::Edit || t.state() == TableState::Insert;
}

// A cost read from the lines may come as a Currency or as its raw integer. The raw form counts
// ten-thousandths, so 125000 becomes 12.5; reading it as a plain number would make the cost 10,000
// times too large.
Currency currencyValue(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>();
    return Currency::fromRaw(v.toLongLong());
}

} // namespace

// Builds the lines' own temporary table and two cursors on the items. The hooks on the lines
// capture this, which is why the object must not be copied.
ProductionEntry::ProductionEntry(TData& data)
    : m_data(data)
    , m_defaults(ReadEntryDefaults(data))
{
    m_lines = std::make_unique<Table>(data.dbTmp.get());
    m_lines->setTableName(TmpFileName());
    m_lines->setFieldDefs(linesDictionary());
    m_lines->createTable();
    m_lines->open();
    m_lines->onNewRecord = [](Table& t) { t.setValue(Quantity, 0); };
    m_lines->beforePost = [this](Table& t) { beforePost(t); };

    const QString items = QString::fromLatin1(KvelItm::TableName);
    m_items = OpenTable(*data.dbKvel, items, QString::fromLatin1(KvelItm::ByItemCode), false);
    // Only the drop-down's cursor is filtered to active items. The cost cursor opened below is
    // not, so beforePost has to test Active itself.
    m_items->setFilter(QStringLiteral("Active = True"));
    m_items->setFiltered(true);
    m_items->open();
    // The lines' items and costs are read from a cursor of their own: the item window's stays where it
    // is, and the list's follows the drop-down.
    m_costItems = OpenTable(*data.dbKvel, items, QString::fromLatin1(KvelItm::ByItemCode), true);
}

ProductionEntry::~ProductionEntry()
{
    if (m_lines) {
        // The hook can throw EAbort and uses this object, so it is taken off before anything in
        // the closing of the table could run it. The table is closed before its file is deleted.
        m_lines->beforePost = {};
        m_lines->close();
        m_lines->deleteTable();
    }
}

// Starts the entry from the item's row. The lines are empty because the constructor made a new
// table; nothing here clears m_lines.
void ProductionEntry::enterProduction(Table& items)
{
    m_code = items.fieldByName(KvelItm::Code).asString();
    description = items.fieldByName(KvelItm::Description1).asString();
    dateText = EntryDateText(QDate::currentDate());
    reference.clear();
    quantity = 0;
    // Zeroed explicitly, since calculateUnitCost keeps the earlier unit cost for as long as the
    // quantity is 0.
    m_unitCost = Currency();
    m_totalCost = Currency();
}

QString ProductionEntry::shownCode() const
{
    return EntryItemCode(m_code, m_defaults.catLength);
}

// Checks a line and completes it just before it is stored. A refusal is noted in m_refusal and the
// store is stopped by EAbort; RestartLine later reads the note to decide what becomes of the line.
void ProductionEntry::beforePost(Table& lines)
{
    const QString item = lines.value(Item).toString().trimmed().toUpper();
    if (item.isEmpty()) {
        ShowMessage(QStringLiteral("You must select an item code."));
        m_refusal = Refusal::Cancel;
    } else if (item == m_code.trimmed()) {
        ShowMessage(QStringLiteral("%s is not a valid item.").replace(QLatin1String("%s"), m_code.trimmed()));
        m_refusal = Refusal::Cancel;
    } else if (!m_costItems->findKey({item, 0}) || !m_costItems->fieldByName(KvelItm::Active).asBoolean()) {
        // No active item of that code: a stored line goes, a new one is given up.
        m_refusal = Refusal::Drop;
    }
    if (m_refusal != Refusal::None) {
        // The table is still inside its post here, so the handler may only arrange for RestartLine
        // to run later, not cancel or delete the line itself.
        if (onRestartLine)
            onRestartLine();
        throw EAbort();
    }
    if (item != lines.value(Item).toString())
        lines.setValue(Item, item);
    // The cost cursor still stands on the item that findKey found in the checks above, so the code
    // and description come from that row.
    lines.setValue(Code, m_costItems->value(QString::fromLatin1(KvelItm::Code)));
    lines.setValue(Description, m_costItems->value(QString::fromLatin1(KvelItm::Description1)));
    // Set right before the cost is worked out, so that a quantity of -3 is stored as 0 and costed
    // as 0.
    if (lines.value(Quantity).toLongLong() < 0)
        lines.setValue(Quantity, 0);
    lines.setValue(TotalCost, QVariant::fromValue(lineCost(item, double(lines.value(Quantity).toLongLong()))));
}

// Settles a refused line. A new line is cancelled and a blank one appended; a stored line goes
// back to its stored values, and is deleted as well when the refusal was Drop. The refusal is
// cleared first, so it counts once even if the line is no longer being edited.
void ProductionEntry::RestartLine()
{
    const Refusal refusal = std::exchange(m_refusal, Refusal::None);
    if (!editing(*m_lines))
        return;
    // Read before cancel, which ends the Edit or Insert state that tells a stored line from a new
    // one.
    const bool stored = m_lines->state() == TableState::Edit;
    m_lines->cancel();
    if (stored && refusal == Refusal::Drop)
        m_lines->deleteRecord();
    else if (!stored)
        m_lines->append();
    calculateUnitCost();
}

// A first line still being typed counts as present, so coming back to the grid does not start a
// second one.
void ProductionEntry::EnterLines()
{
    if (m_lines->isEmpty() && !editing(*m_lines))
        m_lines->append();
}

// Moves the cost cursor to the item and prices the quantity from its five slots. If the slots
// cover 6 of 10 pieces for 12.00 and the recent cost is 2.50, the line costs 12.00 + 4 x 2.50 =
// 22.00. Whether the item is active is not tested here.
Currency ProductionEntry::lineCost(const QString& itemCode, double qty) const
{
    if (!m_costItems->findKey({itemCode, 0}))
        return Currency();
    SlotStock slots;
    for (int n = 1; n <= 5; ++n) {
        // The item's slot fields are numbered 1 to 5, the arrays 0 to 4.
        slots.qty[size_t(n - 1)] = m_costItems->fieldByName(KvelItm::LastQty(n)).asFloat();
        slots.cost[size_t(n - 1)] = m_costItems->fieldByName(KvelItm::LastCost(n)).asCurrency();
    }
    const SlotTaking taking = TakeFromSlots(slots, std::max(qty, 0.0), SlotCostRounding::Exact);
    return taking.cost + EntryExtension(taking.shortfall, m_costItems->fieldByName(KvelItm::RecentCost).asCurrency());
}

double ProductionEntry::linesQuantity() const
{
    double sum = 0;
    for (const QVariantList& row : m_lines->readRows(0, int(m_lines->recordCount()), {Quantity}))
        sum += double(row.value(0).toLongLong());
    return sum;
}

Currency ProductionEntry::linesCost() const
{
    Currency sum;
    for (const QVariantList& row : m_lines->readRows(0, int(m_lines->recordCount()), {TotalCost}))
        sum += currencyValue(row.value(0));
    return sum;
}

// Walks all the lines and stores each cost anew. It does nothing while a line is being edited, as
// moving the cursor would disturb the user's typing.
void ProductionEntry::refreshLineCosts()
{
    if (editing(*m_lines))
        return;
    m_items->refresh();
    // Only the cost changes, so the checks are taken off for the walk; otherwise an item made
    // inactive since would have its line refused halfway. Both ways out put the hook back.
    const auto hook = std::exchange(m_lines->beforePost, {});
    const Bookmark here = m_lines->bookmark();
    try {
        for (m_lines->first(); !m_lines->eof(); m_lines->next()) {
            m_lines->edit();
            m_lines->setValue(TotalCost, QVariant::fromValue(lineCost(m_lines->value(Item).toString().trimmed(),
                                             double(m_lines->value(Quantity).toLongLong()))));
            m_lines->post();
        }
    } catch (...) {
        // A line left half edited is cancelled before the error goes on, so the table is not left
        // in Edit state.
        if (editing(*m_lines))
            m_lines->cancel();
        m_lines->beforePost = hook;
        throw;
    }
    m_lines->beforePost = hook;
    m_lines->gotoBookmark(here);
    calculateUnitCost();
}

// For lines costing 10.00 and a quantity of 3 the unit cost is 3.3333 and the total 9.9999: the
// total follows the rounded unit cost and can differ from linesCost.
void ProductionEntry::calculateUnitCost()
{
    if (quantity != 0)
        m_unitCost = EntryUnitCost(linesCost(), quantity);
    m_totalCost = EntryExtension(quantity, m_unitCost);
}

EntryPostResult ProductionEntry::post(const PostingNotice& notice)
{
    // A new line still without a code is dropped rather than refused.
    if (m_lines->state() == TableState::Insert && m_lines->value(Item).toString().trimmed().isEmpty())
        m_lines->cancel();
    if (editing(*m_lines)) {
        // beforePost may refuse the pending line. The post has unwound by the time EAbort is
        // caught, so the line can be restarted at once and the posting goes on with the others.
        try {
            m_lines->post();
        } catch (const EAbort&) {
            RestartLine();
        }
    }
    calculateUnitCost();
    // The question is put only when the date is valid, so the user is not asked about the quantity
    // of an entry whose date is wrong.
    if (quantity == 0 && EntryDate(dateText).isValid()
        && ShowDialog(QStringLiteral("Warning"), QStringLiteral("?"),
               QStringLiteral("No production quantity is entered.") + QLatin1Char('\r')
                   + QStringLiteral("Do you wish to continue?"),
               QStringLiteral("&Yes &No"))
            != QLatin1Char('Y'))
        return EntryPostResult::Declined;

    EntryPosting posting{.dateText = dateText, .notice = notice};
    posting.recompute = [this] { calculateUnitCost(); };
    // The production is put together inside the work, so it takes the unit cost as the latest
    // recompute left it. The lines hand over item, description and quantity, not the cost shown
    // for them.
    posting.work = [this](const QDate& date) {
        Production production{.date = date,
            .reference = reference,
            .productCode = m_code,
            .productDescription = description,
            .quantity = quantity,
            .unitCost = m_unitCost};
        for (const QVariantList& row :
            m_lines->readRows(0, int(m_lines->recordCount()), {Item, Description, Quantity}))
            production.lines.push_back({.code = row.value(0).toString(),
                .description = row.value(1).toString(),
                .quantity = double(row.value(2).toLongLong())});
        PostProduction(production, m_data);
    };
    return RunEntryPosting(m_data, posting);
}
