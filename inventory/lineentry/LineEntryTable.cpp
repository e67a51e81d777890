// The tables behind a line-entry window (rules in the header).
#include "LineEntryTable.h"

#include "Exceptions.h"
#include "ItemTables.h"
#include "TData.h"
#include "dUtils06.h"

// Keeps the rules shared by windows that enter item lines. The constructor opens the lines table
// and two filtered cursors over one item table, one per index. Each insert, edit or delete passes
// the lock hook, while the open flag is the caller's separate answer. addNewItem() ties the parts
// together: quick entry, fresh item lists, a line in edit or insert state, then the caller's fill.
QString LineEntryTable::productFilter()
{
    return QStringLiteral("Type = 0 And StoreNo = 0");
}

LineEntryTable::LineEntryTable(TData& data, const TableDictionary& linesDictionary, std::function<bool()> locked,
                               const QString& itemFilter)
{
    m_lines = std::make_unique<Table>(data.dbTmp.get());
    m_lines->setTableName(TmpFileName());
    m_lines->setFieldDefs(linesDictionary);
    m_lines->createTable();
    m_lines->open();
    m_lines->onNewRecord = [](Table& t) { t.setValue(QString::fromLatin1(QuantityField), 1); };
    // One guard serves all three hooks. Throwing EAbort from a before-hook is what stops the
    // operation, and an owner that passes an empty function has no lock at all.
    const auto refuseWhenLocked = [locked = std::move(locked)](Table&) {
        if (locked && locked())
            throw EAbort();
    };
    m_lines->beforeInsert = refuseWhenLocked;
    m_lines->beforeEdit = refuseWhenLocked;
    m_lines->beforeDelete = refuseWhenLocked;

    const QString itemTable = QString::fromLatin1(KvelItm::TableName);
    m_items = OpenTable(*data.dbKvel, itemTable, QString::fromLatin1(KvelItm::ByItemCode), false);
    m_items->setFilter(itemFilter);
    m_items->setFiltered(true);
    m_items->open();
    m_itemsByBarcode = OpenTable(*data.dbKvel, itemTable, QString::fromLatin1(KvelItm::ByBarcode), false);
    m_itemsByBarcode->setFilter(itemFilter);
    m_itemsByBarcode->setFiltered(true);
    m_itemsByBarcode->open();
}

LineEntryTable::~LineEntryTable()
{
    // The handlers belong to the owner. Clearing them first means neither close() nor
    // deleteTable() can run them while this object is going away.
    m_lines->beforePost = {};
    m_lines->afterPost = {};
    m_lines->close();
    m_lines->deleteTable();
}

namespace {

bool editing(const Table& t)
{
    return t.state() == TableState::Edit || t.state() == TableState::Insert;
}

}  // namespace

void LineEntryTable::enterLines(bool open)
{
    // A first line still being typed may not count as a row yet, so the state is tested too;
    // entering the grid again must not append over it.
    if (open && m_lines->isEmpty() && !editing(*m_lines))
        m_lines->append();
}

bool LineEntryTable::lineFocusable() const
{
    const QString code = m_lines->value(QString::fromLatin1(ItemCodeField)).toString();
    return !code.trimmed().isEmpty() && m_items->locate(QString::fromLatin1(KvelItm::Code), {code});
}

void LineEntryTable::dropEmptyPendingLine()
{
    // Only an inserted line is given up. An existing line whose code was blanked during an edit
    // stays in edit state.
    if (m_lines->state() == TableState::Insert && m_lines->value(QString::fromLatin1(CodeField)).toString().trimmed().isEmpty())
        m_lines->cancel();
}

void LineEntryTable::refreshItems()
{
    m_items->refresh();
    m_itemsByBarcode->refresh();
}

std::optional<QString> LineEntryTable::addNewItem(bool open, const QString& text, const QuickEntry& quickEntry,
                                                  const std::function<void(const QString& code)>& fill)
{
    if (!open || !quickEntry)
        return std::nullopt;
    const std::optional<QString> entered = quickEntry(text);
    // Done before the answer is looked at, so the lists are current even when quick entry returned
    // nothing, and fill can find the new item.
    refreshItems();
    if (!entered || entered->isEmpty())
        return std::nullopt;
    if (!editing(*m_lines)) {
        if (m_lines->isEmpty())
            m_lines->append();
        else
            m_lines->edit();
    }
    fill(*entered);
    return entered;
}
